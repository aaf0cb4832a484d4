// CelestialFrameClass: where date, time of day, latitude and axial tilt put the sun,
// the moon and the star sphere. MoonPhaseClass: the moon's phase and light by date.
#pragma once
#include "DateClass.h"
#include "VectorClass.h"

namespace skyworks {

// Rows; a row vector v becomes v.x * row 0 + v.y * row 1 + v.z * row 2.
struct Matrix3 {
  float m[3][3];
  static Matrix3 Identity();
  static Matrix3 RotationX(float radians);
  Matrix3 operator*(const Matrix3& o) const;
};
VectorClass operator*(const VectorClass& v, const Matrix3& m);

class CelestialFrameClass {
 public:
  CelestialFrameClass();
  void SetLatitude(float degrees);     // takes effect at the next Compute
  void SetInclination(float degrees);  // axial tilt
  // dayOfYear counts from 1 on 1 January (no leap day); seconds since midnight.
  void Compute(int dayOfYear, int seconds);
  void SetMoonPhase(float phase) { m_MoonPhase = phase; }

  const Matrix3& GetSkyRotation() const { return m_Sky; }
  const VectorClass& GetSunDirection() const { return m_Sun; }
  const VectorClass& GetMoonDirection() const { return m_Moon; }
  float GetMoonPhase() const { return m_MoonPhase; }

 private:
  Matrix3 m_Sky;
  Matrix3 m_Inclination;
  Matrix3 m_Latitude;
  VectorClass m_Sun{0.0f, 0.0f, 1.0f};
  VectorClass m_Moon{0.0f, 0.0f, 1.0f};
  float m_MoonPhase = 0.0f;  // 0 new, 0.5 full
};

// Days from a fixed origin, by DateClass's own calendar (Julian before 1582,
// Gregorian after), so differences are true day counts across months and years.
long long dateDayNumber(const DateClass& date);

struct MoonPhaseResult {
  float phase;      // 0..1; 1 (same as 0) on a new moon
  int index;        // round(count x phase): the phase texture's number
  float moonLight;  // 2 x min(phase, 1 - phase) x maximum light
};

// The phase on date, counting whole days from newMoon in a cycle of count days.
MoonPhaseResult moonPhase(const DateClass& date, const DateClass& newMoon, int count, float maxLight);

}  // namespace skyworks
