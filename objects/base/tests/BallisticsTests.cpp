// Weapon ballistics against closed forms (vacuum fall, the drag bands) on a fake environment.
#include <gtest/gtest.h>

#include <cmath>

#include "Ballistics.h"
#include "NullFakes.h"
#include "ObjectWorld.h"

namespace {

// Density is the same at every altitude, and its default of 0 gives a vacuum. Each set raises
// depth and each restore lowers it, so depth is 0 when the calls are paired; sets only grows and
// tells whether the atmosphere was moved at all.
class FakeENV final : public NullENV {
 public:
  float envGetAirDensity(float) override { return density; }
  float envGetCurrentAirDensity() override { return density; }
  float envGetCurrentInverseSpeedOfSound() override { return 1.0f / 340.0f; }
  void envSetAtmosphereAltitude(float) override { ++depth, ++sets; }
  void envRestoreAtmosphereAltitude() override { --depth; }
  float density = 0.0f;
  int depth = 0, sets = 0;
};

class BallisticsTest : public ::testing::Test {
 protected:
  // The bomb has no motor times, so a test that wants thrust copies it and fills in the boost or
  // sustain fields. The world holds a pointer to this fixture's env, which is why TearDown clears
  // it.
  void SetUp() override {
    g_ObjWorld = {};
    g_ObjWorld.env = &env;
    g_ObjWorld.gravity = 9.81f;
    bomb = {};
    bomb.mass = 250.0f;
    bomb.referenceArea = 0.1f;
    bomb.subsonicDrag = 0.3f;
    bomb.supersonicDrag = 0.9f;
    bomb.missile.liftCoefficient = 1.0f;
    bomb.guidance.maneuverLimit = 20.0f;
  }
  void TearDown() override { g_ObjWorld = {}; }
  FakeENV env;
  WeaponTypeRecord bomb;
};

// Without air the drag values of the bomb must not matter. For 100 m/s level from 1000 m the fall
// takes sqrt(2000 / 9.81) = 14.28 s, which gives 1428 m; the 2 % margin leaves room for stepwise
// integration.
TEST_F(BallisticsTest, VacuumBombLandsAtTheClosedFormRange) {
  struct Case {
    float vx, vy, vz, height;
  } cases[] = {{100, 0, 0, 1000}, {250, 0, 0, 300}, {60, 80, 0, 5000}, {0, 200, -20, 2000}, {150, 0, 30, 800}};
  for (const Case& c : cases) {
    VectorClass v{c.vx, c.vy, c.vz};
    float out[2] = {-1, -1};
    // Both heights are raised by 50 m, so a result that used the release height alone instead of
    // the difference would miss the range.
    balBombImpactOffset(out, c.height + 50.0f, 50.0f, &v, &bomb);
    // h + vz t - g t^2 / 2 = 0
    double g = 9.81, t = (c.vz + std::sqrt(double(c.vz) * c.vz + 2 * g * c.height)) / g;
    double range = std::hypot(c.vx, c.vy) * t;
    EXPECT_NEAR(range, std::hypot(out[0], out[1]), 0.02 * range) << c.height;
    EXPECT_NEAR(std::atan2(c.vy, c.vx), std::atan2(out[1], out[0]), 1e-4) << c.height;
    // With no sideways speed the sideways offset must be exactly 0, not merely small.
    if (c.vy == 0.0f) {
      EXPECT_EQ(0.0f, out[1]);
    }
  }
}

TEST_F(BallisticsTest, DragShortensTheRange) {
  VectorClass v{100, 0, 0};
  float vacuum[2], air[2];
  balBombImpactOffset(vacuum, 1000, 0, &v, &bomb);
  // The same 1428 m as in the closed-form case; it anchors the comparison with the run in air.
  EXPECT_NEAR(1428.0f, vacuum[0], 0.02f * 1428.0f);
  env.density = 1.225f;
  balBombImpactOffset(air, 1000, 0, &v, &bomb);
  EXPECT_LT(air[0], vacuum[0]);
  // A lower bound as well, so that drag which stops the bomb almost at once does not pass as a
  // shorter range.
  EXPECT_GT(air[0], 0.5f * vacuum[0]);
}

TEST_F(BallisticsTest, ReleaseAtOrBelowTheTargetGivesNoOffset) {
  VectorClass v{100, 50, -10}, e{1, 0, 0};
  WeaponTypeRecord rocket = bomb;
  rocket.missile.boostDuration = 2.0f;
  rocket.missile.boostThrust = 10.0f;
  // Level with the target, just below it and absurdly far below it. The outputs start at 7, so the
  // zeros have to be written by the functions and cannot be left over.
  for (float a : {500.0f, 499.0f, -1e30f}) {
    float out[2] = {7, 7};
    balBombImpactOffset(out, a, 500.0f, &v, &bomb);
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_EQ(0.0f, out[1]);
    out[0] = out[1] = 7;
    balPoweredImpactOffset(out, a, 500.0f, &v, &rocket, &e);
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_EQ(0.0f, out[1]);
  }
  EXPECT_EQ(0, env.sets) << "the atmosphere is not moved for a release below the target";
}

TEST_F(BallisticsTest, DragIsContinuousAcrossTheMachBands) {
  WeaponTypeRecord w = bomb;
  const float ss = balSupersonicDrag(&w, 0.0);
  const float eps = 1e-4f;
  // Each band edge is approached from both sides; a gap between neighbouring formulas larger than
  // 0.001 would show here.
  for (float m : {0.8f, 1.0f, 1.2f}) {
    EXPECT_NEAR(balDragCoefficient(0, m - eps, &w), balDragCoefficient(0, m + eps, &w), 1e-3f) << m;
    EXPECT_NEAR(balDragCoefficientPowered(0, m - eps, &w), balDragCoefficientPowered(0, m + eps, &w), 1e-3f) << m;
  }
  EXPECT_FLOAT_EQ(w.subsonicDrag, balDragCoefficient(0, 0.8f, &w));
  EXPECT_NEAR(0.8643f * ss, balDragCoefficient(0, 1.0f, &w), 1e-6f);
  EXPECT_NEAR(0.864f * ss, balDragCoefficient(0, 1.2001f, &w), 1e-3f);
  EXPECT_NEAR(0.561f * ss, balDragCoefficient(0, 2.0f, &w), 1e-3f);
  // With the powered variant the coefficient at Mach 0.5 is lower by 0.0771, so 0.3 becomes about
  // 0.223.
  EXPECT_NEAR(w.subsonicDrag - 0.5714f * 0.135f, balDragCoefficientPowered(0, 0.5f, &w), 1e-6f);
  // The supersonic coefficient grows with altitude only above its sea-level value, up to 5.
  EXPECT_FLOAT_EQ(w.supersonicDrag, balSupersonicDrag(&w, 1.0));
  EXPECT_GT(balSupersonicDrag(&w, 20000.0), w.supersonicDrag);
  // An extreme altitude reaches the cap, so the growth with height cannot run away.
  EXPECT_FLOAT_EQ(5.0f, balSupersonicDrag(&w, 1e6));
}

TEST_F(BallisticsTest, ManeuverLimitIsTheSmallerOfLiftAndLoad) {
  // 2 x 1 x 0.1 x q x 1 against 9.81 x 20
  EXPECT_FLOAT_EQ(2.0f * 0.1f * 500.0f, balManeuverLimit(500.0f, 1.0f, &bomb));
  EXPECT_FLOAT_EQ(9.81f * 20.0f, balManeuverLimit(5000.0f, 1.0f, &bomb));
}

TEST_F(BallisticsTest, PoweredWithoutMotorPhasesIsABombWithMachDrag) {
  env.density = 1.0f;
  VectorClass v{200, 0, 0}, e{1, 0, 0};
  float bombOut[2], poweredOut[2];
  balBombImpactOffset(bombOut, 2000, 0, &v, &bomb);
  balPoweredImpactOffset(poweredOut, 2000, 0, &v, &bomb, &e);
  EXPECT_NEAR(bombOut[0], poweredOut[0], 1e-3f * bombOut[0]);
  EXPECT_EQ(0, env.depth) << "every positioning of the atmosphere is restored";
  // One positioning from each of the two calls; the boosted run comes after this count.
  EXPECT_EQ(2, env.sets);
  // A boost along the flight carries the weapon farther.
  WeaponTypeRecord rocket = bomb;
  rocket.missile.boostDuration = 3.0f;
  rocket.missile.boostThrust = 5.0f;
  float boosted[2];
  balPoweredImpactOffset(boosted, 2000, 0, &v, &rocket, &e);
  EXPECT_GT(boosted[0], poweredOut[0] + 100.0f);
}

// Gravity pulls the weapon below its line of flight even with the motor burning, so the elevation
// to a target at release height must be negative, yet no steeper than half a radian.
TEST_F(BallisticsTest, AimElevationAtTheSameHeightFallsBelowTheLine) {
  WeaponTypeRecord rocket = bomb;
  rocket.missile.ignitionDelay = 0.3f;
  rocket.missile.boostDuration = 1.5f;
  rocket.missile.boostThrust = 8.0f;
  rocket.missile.sustainDuration = 4.0f;
  rocket.missile.sustainThrust = 2.0f;
  VectorClass v{150, 150, 0}, d{1, 1, 0};
  float angle = balAimElevation(1000, 1000, 2000, &v, &rocket, &d);
  EXPECT_LT(angle, 0.0f);
  EXPECT_GT(angle, -0.5f);
  // A bomb from 1000 m toward a point 500 m ahead: the line to where it lands (1428 m out)
  // is atan(1000 / 1428) below the horizontal, measured toward the landing point.
  VectorClass level{100, 0, 0};
  float bombAngle = balAimElevation(1000, 0, 3000, &level, &bomb, &level);
  // About -0.611 radians; it rests on the same vacuum fall of 1428 m as the range tests.
  EXPECT_NEAR(-std::atan2(1000.0, 1428.0), bombAngle, 0.02);
}

TEST_F(BallisticsTest, MotorTimesBeyondTheStepRangeAreClamped) {
  // Step counts come from times x rate; times far beyond the integer range (or NaN) must
  // clamp to the phase's most steps rather than convert out of range.
  VectorClass v{200, 0, 0}, e{1, 0, 0};
  // 3e9 is already above the largest 32-bit int, 2147483647.
  for (float t : {3e9f, 1e30f, std::nanf("")}) {
    WeaponTypeRecord w = bomb;
    w.missile.boostDuration = t;
    w.missile.sustainDuration = t;
    float out[2];
    balPoweredImpactOffset(out, 1000, 0, &v, &w, &e);
    float angle = balAimElevation(1000, 0, 3000, &v, &w, &e);
    // Finite results are asked for only with 3e9. For 1e30 and NaN, for which this comparison is
    // false, it is enough that both calls return.
    if (t < 1e10f) {
      EXPECT_TRUE(std::isfinite(out[0])) << t;
      EXPECT_TRUE(std::isfinite(angle)) << t;
    }
  }
}

}  // namespace
