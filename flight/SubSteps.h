// How a frame's simulation time is cut into sub-steps.
#pragma once
#include <cmath>

// Calls step(h) for each sub-step of s seconds and answers their number: whole steps of
// deltaT, the remainder added to the last one, so no step is shorter than deltaT unless the
// whole frame is (then it is one step of its own length). Nothing for s <= 0.
template <class Step>
int fltRunSubSteps(float s, float deltaT, Step&& step) {
  if (!(s > 0.0f)) return 0;
  // The count is taken from the quotient, never by subtracting steps one by one: float
  // steps do not add up exactly (0.8 s at 0.1 s must be eight steps, not seven and a bit).
  constexpr double kStepEpsilon = 1e-4;  // of one step
  constexpr double kMaxSteps = 1 << 20;  // keeps a tiny DeltaT from data within an int
  double quotient = deltaT > 0.0f ? static_cast<double>(s) / deltaT + kStepEpsilon : 0.0;
  int n = static_cast<int>(std::floor(std::fmin(quotient, kMaxSteps)));
  if (n < 2) {
    step(s);
    return 1;
  }
  for (int i = 0; i < n - 1; ++i) step(deltaT);
  double last = static_cast<double>(s) - static_cast<double>(deltaT) * (n - 1);
  step(static_cast<float>(last));
  return n;
}
