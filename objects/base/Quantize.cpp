/*
 * Converts floats to 16-bit integers and back by fixed scales, with rounding and clamping shared
 * by both packers.
 */
#include "Quantize.h"

#include <cmath>

namespace {

int16_t roundAndClamp(double v) {
  double r = std::round(v);  // half away from zero
  // Clamping comes before the cast, which is undefined for values outside the int16 range.
  if (!(r > -32768.0)) return -32768;  // NaN lands here too
  if (r > 32767.0) return 32767;
  return static_cast<int16_t>(r);
}

}  // namespace

int16_t packUnitToShort(float x) { return roundAndClamp(static_cast<double>(x) * 32767.0); }

float packShortToUnit(int16_t s) { return s * 3.0518498e-5f; }

int16_t packAngleToShort(float radians) { return roundAndClamp(static_cast<double>(radians) * 10430.06); }

float packShortToAngle(int16_t s) { return s * 9.5876727e-5f; }

int32_t packAnglePairToWord(const float angles[2]) {
  // The step through uint16_t stops sign extension: a low half of -1 becomes 0xFFFF and leaves the
  // high half alone.
  uint32_t high = static_cast<uint16_t>(packAngleToShort(angles[0]));
  uint32_t low = static_cast<uint16_t>(packAngleToShort(angles[1]));
  return static_cast<int32_t>((high << 16) | low);
}

void packAnglePairFromWord(int32_t word, float out[2]) {
  uint32_t u = static_cast<uint32_t>(word);
  out[0] = packShortToAngle(static_cast<int16_t>(u >> 16));
  out[1] = packShortToAngle(static_cast<int16_t>(u & 0xFFFFu));
}
