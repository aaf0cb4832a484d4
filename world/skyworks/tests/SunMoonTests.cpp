// Where date, time and latitude put the sun and moon.
#include <gtest/gtest.h>

#include <cmath>

#include "Celestial.h"

namespace {

using skyworks::CelestialFrameClass;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

CelestialFrameClass Frame(float latitude, float tilt = 23.5f) {
  CelestialFrameClass f;
  f.SetLatitude(latitude);
  f.SetInclination(tilt);
  return f;
}

TEST(SunDirection, StandsWhereTheModelPutsIt) {
  CelestialFrameClass f = Frame(34.0f);
  f.Compute(1, 12 * 3600);
  VectorClass s = f.GetSunDirection();
  EXPECT_NEAR(s.x, 0.001f, 0.002f);
  EXPECT_NEAR(s.y, -0.843f, 0.002f);  // due south
  EXPECT_NEAR(s.z, 0.537f, 0.002f);   // 32.5 degrees up
  EXPECT_NEAR(s.Length(), 1.0f, 1e-5f);
  f.Compute(1, 0);
  EXPECT_NEAR(f.GetSunDirection().z, -0.983f, 0.002f);
  f.Compute(182, 12 * 3600);
  EXPECT_NEAR(f.GetSunDirection().z, 0.983f, 0.002f);
  f.Compute(1, 6 * 3600);
  EXPECT_GT(f.GetSunDirection().x, 0.5f);  // east, below the horizon in winter
  EXPECT_LT(f.GetSunDirection().z, 0.0f);
}

// NOAA Global Monitoring Laboratory, "General Solar Position Calculations": the
// fractional-year series for declination and the equation of time, at longitude 0
// (so the model's clock is mean solar time). Answers east, north, up.
VectorClass NoaaSun(int dayOfYear, double hours, double latitude) {
  double g = 2 * kPi / 365 * (dayOfYear - 1 + (hours - 12) / 24);
  double eqtime = 229.18 * (0.000075 + 0.001868 * cos(g) - 0.032077 * sin(g) - 0.014615 * cos(2 * g) -
                            0.040849 * sin(2 * g));
  double decl = 0.006918 - 0.399912 * cos(g) + 0.070257 * sin(g) - 0.006758 * cos(2 * g) + 0.000907 * sin(2 * g) -
                0.002697 * cos(3 * g) + 0.00148 * sin(3 * g);
  double trueSolarMinutes = hours * 60 + eqtime;
  double ha = (trueSolarMinutes / 4 - 180) * kRad;
  double lat = latitude * kRad;
  double east = -cos(decl) * sin(ha);
  double north = sin(decl) * cos(lat) - cos(decl) * cos(ha) * sin(lat);
  double up = sin(lat) * sin(decl) + cos(lat) * cos(decl) * cos(ha);
  return {static_cast<float>(east), static_cast<float>(north), static_cast<float>(up)};
}

double AngleDegrees(const VectorClass& a, const VectorClass& b) {
  double c = a.Dot(b) / (a.Length() * b.Length());
  return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) / kRad;
}

// The model keeps a circular orbit with its solstice on 31 December and no equation
// of time: against NOAA's series it is good to the 10 days of solstice offset
// (up to 4 degrees of declination) plus the equation of time (up to 4 degrees of
// hour angle), and much closer at the solstices.
TEST(SunDirection, AgreesWithTheNoaaSolarPositionWithinTheModelsAccuracy) {
  for (float latitude : {-45.0f, 0.0f, 34.0f, 60.0f}) {
    CelestialFrameClass f = Frame(latitude, 23.44f);
    double worst = 0;
    for (int day = 1; day <= 365; day += 7) {
      for (int hour = 0; hour < 24; hour += 3) {
        f.Compute(day, hour * 3600);
        double error = AngleDegrees(f.GetSunDirection(), NoaaSun(day, hour, latitude));
        worst = std::fmax(worst, error);
      }
    }
    EXPECT_LT(worst, 5.5) << "latitude " << latitude;
  }
  // Near the solstices the declination hardly moves and the equation of time is small.
  for (int day : {172, 355}) {
    CelestialFrameClass f = Frame(34.0f, 23.44f);
    f.Compute(day, 12 * 3600);
    EXPECT_LT(AngleDegrees(f.GetSunDirection(), NoaaSun(day, 12, 34.0)), 1.5) << day;
  }
}

TEST(SunDirection, LatitudeAndTiltTakeEffectAtTheNextComputation) {
  CelestialFrameClass f = Frame(0.0f, 0.0f);
  f.Compute(100, 12 * 3600);
  EXPECT_NEAR(f.GetSunDirection().z, 1.0f, 1e-5f);  // equator, no tilt: overhead at noon
  f.SetLatitude(90.0f);
  EXPECT_NEAR(f.GetSunDirection().z, 1.0f, 1e-5f);
  f.Compute(100, 12 * 3600);
  EXPECT_NEAR(f.GetSunDirection().z, 0.0f, 1e-5f);  // pole: on the horizon
}

TEST(MoonDirection, OppositeTheSunAtFullMoon) {
  CelestialFrameClass f = Frame(34.0f);
  f.SetMoonPhase(0.5f);
  f.Compute(30, 0);
  VectorClass sum = f.GetSunDirection() + f.GetMoonDirection();
  EXPECT_NEAR(sum.Length(), 0.0f, 1e-5f);
  f.SetMoonPhase(0.0f);
  f.Compute(30, 0);
  EXPECT_NEAR(AngleDegrees(f.GetSunDirection(), f.GetMoonDirection()), 0.0, 0.05);
}

// Days from 6 January 2000, as Python's datetime (date.toordinal) counts them.
TEST(DayNumber, CountsTrueDaysAcrossMonthsYearsAndLeapDays) {
  struct {
    int y, m, d, days;
  } cases[] = {{2000, 1, 6, 0},        {2000, 2, 29, 54},     {2000, 3, 1, 55},     {2001, 1, 1, 361},
               {1999, 12, 31, -6},     {2024, 2, 29, 8820},   {2026, 12, 19, 9844}, {1600, 3, 1, -146042},
               {1900, 3, 1, -36470},   {1583, 1, 1, -152311}};
  DateClass ref;
  ref.Set(2000, 1, 6);
  for (const auto& c : cases) {
    DateClass d;
    d.Set(c.y, c.m, c.d);
    EXPECT_EQ(skyworks::dateDayNumber(d) - skyworks::dateDayNumber(ref), c.days) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(MoonPhase, IsNewOnTheReferenceDateWithNoDiscAndNoLight) {
  DateClass newMoon;
  newMoon.Set(2000, 1, 6);
  skyworks::MoonPhaseResult r = skyworks::moonPhase(newMoon, newMoon, 29, 0.15f);
  EXPECT_FLOAT_EQ(r.phase, 1.0f);  // 1 and 0 are the same new moon
  EXPECT_EQ(r.index, 29);          // no disc
  EXPECT_FLOAT_EQ(r.moonLight, 0.0f);
}

// The phase falls by one step a day, before and after the reference, across month
// ends, year ends and leap days: a field-by-field difference would jump there.
TEST(MoonPhase, StepsOneDayAtATimeWithoutJumps) {
  DateClass newMoon;
  newMoon.Set(2000, 1, 6);
  DateClass d;
  d.Set(1999, 10, 1);
  float previous = skyworks::moonPhase(d, newMoon, 29, 1.0f).phase;
  for (int i = 0; i < 1200; ++i) {
    d.NextDay();
    float phase = skyworks::moonPhase(d, newMoon, 29, 1.0f).phase;
    float step = std::fmod(previous - phase + 1.0f, 1.0f);
    if (step > 0.999f) step -= 1.0f;
    EXPECT_NEAR(step, 1.0f / 29.0f, 1e-4f) << d.m_Year << "-" << d.m_Month << "-" << d.m_Day;
    previous = phase;
  }
}

TEST(MoonPhase, FullMoonHalfACycleAwayGivesTheMostLight) {
  DateClass newMoon, date;
  newMoon.Set(2000, 1, 6);
  date.Set(2000, 3, 1);  // 55 days: 1 cycle + 26 days
  skyworks::MoonPhaseResult r = skyworks::moonPhase(date, newMoon, 29, 0.2f);
  EXPECT_NEAR(r.phase, 1.0f - 26.0f / 29.0f, 1e-5f);
  EXPECT_NEAR(r.moonLight, 2.0f * (3.0f / 29.0f) * 0.2f, 1e-5f);
  date.Set(1999, 12, 31);  // 6 days before: measured backwards
  r = skyworks::moonPhase(date, newMoon, 29, 0.2f);
  EXPECT_NEAR(r.phase, 6.0f / 29.0f, 1e-5f);
  date = newMoon;
  date.AddDays(14);
  r = skyworks::moonPhase(date, newMoon, 28, 0.2f);
  EXPECT_NEAR(r.phase, 0.5f, 1e-6f);
  EXPECT_NEAR(r.moonLight, 0.2f, 1e-6f);
  EXPECT_EQ(r.index, 14);
}

}  // namespace
