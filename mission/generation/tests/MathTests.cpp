// The map-vector and number routines of mission generation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <limits>

#include "GenerationMath.h"
#include "List.h"
#include "MissionTestSupport.h"
#include "ObjectVectorMath.h"
#include "TestTemp.h"

namespace {

using missiontest::MissionTest;

// The expected values are |d × p| / |d|: for d = (10, 0) and p = (5, 3) that is 30 / 10 = 3, and
// for (3, 4) against (4, -3) it is 25 / 5 = 5. A d without usable length would make the division
// meaningless, so the last two rows expect the plain length of p, hypot(3, 4) = 5.
TEST(GenerationMath, LineDistanceMeasuresFromTheWholeLineThroughTheOrigin) {
  struct Case {
    Position2Class d, p;
    double expected;
  } cases[] = {
      {{10, 0}, {5, 3}, 3},       // beside the segment
      {{10, 0}, {50, -4}, 4},     // beyond its end: still the line
      {{3, 4}, {4, -3}, 5},       // perpendicular
      {{0, 0}, {3, 4}, 5},        // no direction: the distance from the origin
      {{1e-8, 0}, {3, 4}, 5},     // below the float epsilon counts as none
  };
  for (const Case& c : cases) EXPECT_NEAR(c.expected, c.d.LineDistance(c.p), 1e-9) << c.d.x << "," << c.d.y;
}

TEST(GenerationMath, VectorHelpersNormalizeOnlyWhatHasALength) {
  Position2Class v{3, 4};
  v.Normalize();
  EXPECT_DOUBLE_EQ(0.6, v.x);
  Position2Class tiny{1e-9, 0};
  tiny.Normalize();
  EXPECT_DOUBLE_EQ(1e-9, tiny.x);
  // Heading is atan2(y, x) here, counted from the x axis. Route and carrier headings in the other
  // tests count from north, with 0 along +y, so the two must not be mixed.
  EXPECT_DOUBLE_EQ(0.0, (Position2Class{0, 0}).Heading());
  EXPECT_DOUBLE_EQ(std::atan2(4.0, 3.0), (Position2Class{3, 4}).Heading());
  PositionClass p(0, 0, 2);
  p.Normalize();
  EXPECT_DOUBLE_EQ(1.0, p.z);
  PositionClass sum = PositionClass::Add(PositionClass(1, 2, 3), PositionClass::ScalarMul(2, PositionClass(1, 1, 1)));
  EXPECT_DOUBLE_EQ(5.0, sum.z);
}

// Negative halves tell the rounding rules apart: floor(x + 0.5) would turn -2.5 into -2, while
// these routines must give -3.
TEST(GenerationMath, RoundingTakesHalvesAwayFromZero) {
  struct Case {
    float x;
    int expected;
  } cases[] = {{0.5f, 1}, {-0.5f, -1}, {1.49f, 1}, {-2.5f, -3}, {2.5f, 3}, {0.0f, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, mathRoundToInt(c.x)) << c.x;
  EXPECT_EQ(3, mathRoundDouble(2.5));
  EXPECT_EQ(-3, mathRoundDouble(-2.5));
  EXPECT_EQ(-2, mathRoundDouble(-2.4));
}

// Rounding and floor against Python's decimal module on the floats' exact values: halves away
// from zero (ROUND_HALF_UP), floor (ROUND_FLOOR). The table holds the halves, the floats just
// below a half, and whole floats past 2^23 where adding 0.5 in float would round to even.
TEST(GenerationMath, RoundingAndFloorAgreeWithPythonsDecimalModule) {
  // 0.49999997f + 0.5f rounds up to 1.0f in float, and 8388609.0f + 0.5f is a tie that goes to
  // 8388610. A routine that adds a half in float therefore fails on these entries. The largest
  // values, 1e9 either way, still fit an int.
  const float values[] = {0.5f,       -0.5f,       1.5f,       -1.5f,        2.5f,        -2.5f,      0.49999997f,
                          -0.49999997f, 2.4999998f, -2.4999998f, 8388609.0f, -8388609.0f, 16777215.0f, 123456.5f,
                          -7.25f,     0.0f,        -0.0f,      1.0000001f,   -1e-30f,     1e9f,        -1e9f};
  const std::string program = testTempPath("rounding.py");
  {
    // The stream lives in its own block so that it is flushed and closed before Python opens the
    // script.
    std::ofstream py(program);
    py << "from decimal import Decimal, ROUND_HALF_UP, ROUND_FLOOR\n"
          "for h in [";
    for (float v : values) {
      char hex[64];
      // %a prints the float's exact binary value and float.fromhex reads it back unchanged, so
      // both sides round the same number. A decimal print could shift a value that sits just below
      // a half.
      std::snprintf(hex, sizeof hex, "'%a',", static_cast<double>(v));
      py << hex;
    }
    py << "]:\n"
          " d = Decimal(float.fromhex(h))\n"
          " print(int(d.to_integral_value(ROUND_HALF_UP)), int(d.to_integral_value(ROUND_FLOOR)))\n";
  }
  FILE* pipe = popen((std::string(KESH_PYTHON) + " '" + program + "'").c_str(), "r");
  ASSERT_TRUE(pipe);
  for (float v : values) {
    long long rounded = 0, floored = 0;
    // Python prints one pair per value in table order, so this loop reads in step with it. A
    // missing or malformed pair has to stop the test, or the later pairs would be compared with
    // the wrong values.
    ASSERT_EQ(2, fscanf(pipe, "%lld %lld", &rounded, &floored)) << v;
    EXPECT_EQ(rounded, mathRoundToInt(v)) << std::hexfloat << v;
    EXPECT_EQ(floored, mathFloorToInt(v)) << std::hexfloat << v;
  }
  EXPECT_EQ(0, pclose(pipe));
  std::remove(program.c_str());
  EXPECT_EQ(2.0f, mathMax(2.0f, 2.0f));
  // -0.0f and 0.0f compare equal, so the sign bit is what shows which argument came back.
  EXPECT_TRUE(std::signbit(mathMax(-0.0f, 0.0f))) << "equal values give the first";
}

class GenerationMathWithCore : public MissionTest {};

// The line runs along x = 0 from y = -100 to 100. From (10, 5) to the base the segment meets x = 0
// at y of about 4.2, one crossing, so the point is outside. From (10, 500) it passes at about 417,
// beyond the end, and zero crossings count as even.
TEST_F(GenerationMathWithCore, APolygonHoldsAPointWhenItsSegmentToTheBaseCrossesTheLineAnEvenNumberOfTimes) {
  ListClass line;
  for (Position2Class p : {Position2Class{0, -100}, Position2Class{0, 100}}) listAppendVec2Copy(line, p);
  Position2Class base{-50, 0};
  EXPECT_EQ(1, PolygonContainsPoint(line, {-10, 5}, base)) << "the base's side";
  EXPECT_EQ(0, PolygonContainsPoint(line, {10, 5}, base)) << "across the line";
  EXPECT_EQ(1, PolygonContainsPoint(line, {10, 500}, base)) << "past the line's end";
  ListClass single;
  listAppendVec2Copy(single, {0, 0});
  EXPECT_EQ(0, PolygonContainsPoint(single, {-10, 5}, base)) << "fewer than two points";
  line.DeleteAll<Position2Class>();
  single.DeleteAll<Position2Class>();
}

TEST_F(GenerationMathWithCore, RandomIntegersStayBelowTheirBound) {
  g_Shell.rnd->rndSetSeed(7);
  for (int i = 0; i < 1000; ++i) {
    int v = mathRandomInt(5);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
  }
}

// Floats near 1e9 lie 64 apart, so subtracting 2 pi again and again would leave the value
// unchanged and a loop doing so would not end. The whole turns must come off in one step.
TEST_F(GenerationMathWithCore, WrappingANonFiniteAngleGivesZeroAndAHugeOneComesBackAtOnce) {
  EXPECT_EQ(0.0f, mathWrapAnglePi(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(0.0f, mathWrapAnglePi(std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(Logged("not a number"));
  float big = 1e9f;
  float w = mathWrapAnglePi(big);
  EXPECT_GT(w, -3.1416f);
  EXPECT_LT(w, 3.1416f);
  // The wrapped angle may differ from the input by whole turns alone, so the remainder of the
  // difference by 2 pi must be close to 0.
  EXPECT_NEAR(0.0, std::remainder(static_cast<double>(big) - w, 2 * M_PI), 1e-3) << "whole turns removed";
  EXPECT_FLOAT_EQ(1.0f, mathWrapAnglePi(1.0f)) << "inside: unchanged";
  EXPECT_NEAR(-3.0f + 6.2831855f - 6.2831855f, mathWrapAnglePi(-3.0f), 1e-6);
  EXPECT_NEAR(4.0f - 6.2831855f, mathWrapAnglePi(4.0f), 1e-6);
}

}  // namespace
