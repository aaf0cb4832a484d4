// Timing for benchmarks that interleave their subject with a reference in one
// run and report the medians.
#pragma once
#include <algorithm>
#include <chrono>
#include <ctime>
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

// The calling thread's processor time for the work: on a shared machine, the time the
// scheduler gave to other processes meanwhile is not counted.
template <class Work>
double benchCpuMilliseconds(Work work) {
  timespec start, end;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  work();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) * 1e-6;
}
