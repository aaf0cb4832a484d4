#include "Celestial.h"

#include <cmath>

namespace skyworks {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kYearAngle = 0.017214207f;  // 2 pi / 365 per day
constexpr float kDayAngle = 0.000072722054f;  // 2 pi / 86400 per second
constexpr float kDegrees = 0.017453292f;

}  // namespace

Matrix3 Matrix3::Identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

Matrix3 Matrix3::RotationX(float a) {
  float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}

Matrix3 Matrix3::operator*(const Matrix3& o) const {
  Matrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  return r;
}

VectorClass operator*(const VectorClass& v, const Matrix3& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

CelestialFrameClass::CelestialFrameClass()
    : m_Sky(Matrix3::Identity()), m_Inclination(Matrix3::Identity()), m_Latitude(Matrix3::Identity()) {}

void CelestialFrameClass::SetLatitude(float degrees) { m_Latitude = Matrix3::RotationX(degrees * kDegrees); }

void CelestialFrameClass::SetInclination(float degrees) { m_Inclination = Matrix3::RotationX(degrees * kDegrees); }

void CelestialFrameClass::Compute(int dayOfYear, int seconds) {
  // Y = 0 is the model's winter solstice; D puts the sun's culmination at 12:00.
  float y = dayOfYear * kYearAngle;
  float d = seconds * kDayAngle + y - kPi;
  float c = std::cos(d), s = std::sin(d);
  Matrix3 day = {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};  // about the celestial pole, the sky's y axis
  m_Sky = day * m_Latitude;
  Matrix3 ecliptic = m_Inclination * m_Sky;
  m_Sun = VectorClass(std::sin(y), 0.0f, std::cos(y)) * ecliptic;
  float moon = y - 2.0f * kPi * m_MoonPhase;
  m_Moon = VectorClass(std::sin(moon), 0.0f, std::cos(moon)) * ecliptic;
}

long long dateDayNumber(const DateClass& date) {
  // Whole years from year 1, by the same leap rule the date itself keeps: every
  // fourth year before 1582, the Gregorian rule from then on, none at or below 0.
  long long year = date.m_Year;
  long long days;
  if (year >= 1) {
    auto gregorian = [](long long k) { return k / 4 - k / 100 + k / 400; };
    long long last = year - 1;
    long long leaps = (last < 1581 ? last : 1581) / 4;
    if (last >= 1582) leaps += gregorian(last) - gregorian(1581);
    days = 365 * last + leaps;
  } else {
    days = -365 * (1 - year);
  }
  DateClass month = date;
  for (int m = 1; m < date.m_Month; ++m) {
    month.m_Month = m;
    days += month.GetDaysInMonth();
  }
  return days + date.m_Day - 1;
}

MoonPhaseResult moonPhase(const DateClass& date, const DateClass& newMoon, int count, float maxLight) {
  MoonPhaseResult r{0.0f, 0, 0.0f};
  if (count <= 0) return r;
  // True days between the dates: a field-by-field difference jumps at month ends.
  long long n = dateDayNumber(date) - dateDayNumber(newMoon);
  double x = static_cast<double>(n < 0 ? -n : n) / count;
  double fraction = n >= 0 ? x - std::floor(x) : std::ceil(x) - x;
  r.phase = static_cast<float>(1.0 - fraction);
  r.index = static_cast<int>(std::lround(count * r.phase));
  r.moonLight = 2.0f * std::fmin(r.phase, 1.0f - r.phase) * maxLight;
  return r;
}

}  // namespace skyworks
