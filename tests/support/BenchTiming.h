// Timing for benchmarks that interleave their subject with a reference in one
// run and report the medians.
#pragma once
#include <algorithm>
#include <chrono>
#include <vector>

inline double benchMedian(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times.empty() ? 0 : times[times.size() / 2];
}

template <class Work>
double benchMilliseconds(Work work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
