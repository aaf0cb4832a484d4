#include "LookupTable1DClass.h"

#include <cmath>
#include <cstring>

#include "Shell.h"

namespace {

bool validSpacing(float deltaX) { return deltaX > 0.0f && std::isfinite(deltaX) && std::isfinite(1.0f / deltaX); }

}  // namespace

int LookupTable1DClass::Create(int count, float deltaX, float startX, const float* values) {
  Free();
  // Interpolation multiplies by 1 / DeltaX: a zero spacing would make every
  // look-up infinite or NaN, a negative one would walk the table backwards.
  if (!validSpacing(deltaX)) {
    shellPrintf("Look-up table of %d values has invalid DeltaX %g!", count, static_cast<double>(deltaX));
    return 0;
  }
  if (count <= 0) return 0;
  m_Count = count;
  m_DeltaX = deltaX;
  m_StartX = startX;
  m_InvDeltaX = 1.0f / deltaX;
  size_t bytes = static_cast<size_t>(count) * sizeof(float);
  m_pValues = static_cast<float*>(shellAlloc(bytes));
  if (!m_pValues) {
    m_Count = 0;
    return 0;
  }
  if (values)
    memcpy(m_pValues, values, bytes);
  else
    memset(m_pValues, 0, bytes);
  return 1;
}

float LookupTable1DClass::Interpolate(float x) const {
  if (!m_pValues) return m_Default;
  if (m_Count < 2) return m_pValues[0];
  const float* v = m_pValues;
  float u = x - m_StartX;
  // Kept as a float until it is known to be in range: a far x (or a NaN) must
  // not reach the integer conversion.
  float cell = std::floor(u * m_InvDeltaX);
  int last = m_Count - 1;
  int i;
  if (!(cell >= 0.0f)) {
    if (!m_Extrapolate) return v[0];
    return v[0] + m_InvDeltaX * (u * (v[1] - v[0]));
  }
  if (cell >= static_cast<float>(last)) {
    if (!m_Extrapolate) return v[last];
    i = last - 1;
  } else {
    i = static_cast<int>(cell);
  }
  return v[i] + (u - static_cast<float>(i) * m_DeltaX) * (v[i + 1] - v[i]) * m_InvDeltaX;
}

void LookupTable1DClass::Free() {
  shellFree(m_pValues);
  m_pValues = nullptr;
  m_Count = 0;
  m_DeltaX = 0.0f;
}
