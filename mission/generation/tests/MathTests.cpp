// The map-vector and number routines of mission generation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GenerationMath.h"
#include "List.h"
#include "MissionTestSupport.h"
#include "ObjectVectorMath.h"

namespace {

using missiontest::MissionTest;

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
  EXPECT_DOUBLE_EQ(0.0, (Position2Class{0, 0}).Heading());
  EXPECT_DOUBLE_EQ(std::atan2(4.0, 3.0), (Position2Class{3, 4}).Heading());
  PositionClass p(0, 0, 2);
  p.Normalize();
  EXPECT_DOUBLE_EQ(1.0, p.z);
  PositionClass sum = PositionClass::Add(PositionClass(1, 2, 3), PositionClass::ScalarMul(2, PositionClass(1, 1, 1)));
  EXPECT_DOUBLE_EQ(5.0, sum.z);
}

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

class GenerationMathWithCore : public MissionTest {};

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

TEST_F(GenerationMathWithCore, WrappingANonFiniteAngleGivesZeroAndAHugeOneComesBackAtOnce) {
  EXPECT_EQ(0.0f, mathWrapAnglePi(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(0.0f, mathWrapAnglePi(std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(Logged("not a number"));
  float big = 1e9f;
  float w = mathWrapAnglePi(big);
  EXPECT_GT(w, -3.1416f);
  EXPECT_LT(w, 3.1416f);
  EXPECT_NEAR(0.0, std::remainder(static_cast<double>(big) - w, 2 * M_PI), 1e-3) << "whole turns removed";
  EXPECT_FLOAT_EQ(1.0f, mathWrapAnglePi(1.0f)) << "inside: unchanged";
  EXPECT_NEAR(-3.0f + 6.2831855f - 6.2831855f, mathWrapAnglePi(-3.0f), 1e-6);
  EXPECT_NEAR(4.0f - 6.2831855f, mathWrapAnglePi(4.0f), 1e-6);
}

}  // namespace
