// 16-bit packing of unit values and angles for compact state records.
#pragma once
#include <cstdint>

// x * 32767, rounded half away from zero, clamped to the int16 range.
int16_t packUnitToShort(float x);
// s * 3.0518498e-5: a little below 1/32767, so 32767 gives just under 1.
float packShortToUnit(int16_t s);
// radians * 32767/pi, rounded and clamped like packUnitToShort.
int16_t packAngleToShort(float radians);
float packShortToAngle(int16_t s);
// High half the first angle, low half the second (its 16 bits alone).
int32_t packAnglePairToWord(const float angles[2]);
void packAnglePairFromWord(int32_t word, float out[2]);
