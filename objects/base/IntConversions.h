// Float-to-integer conversions with the results the object data was tuned on: a value
// outside the 32-bit range (or NaN) becomes the lowest integer, as the old hardware
// conversion gave, and sums of such terms saturate instead of wrapping.
#pragma once
#include <cstdint>
#include <limits>

inline int32_t objTruncToInt(float x) {
  if (!(x > -2147483904.0f && x < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

inline int32_t objSaturate(int64_t x) {
  if (x < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (x > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(x);
}
