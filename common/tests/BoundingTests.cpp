// Boxes, spheres, the vector routines they use and the percent-chance draw.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BoundingBoxClass.h"
#include "BoundingSphereClass.h"
#include "CommonTestSupport.h"
#include "PercentChance.h"
#include "VectorMath.h"

using namespace commontest;

namespace {

// A cube with faces at -1 and 1 on each axis, so the expected fractions can be worked out by hand.
BoundingBoxClass unitBox() {
  BoundingBoxClass box;
  box.maximum = {1.0f, 1.0f, 1.0f};
  box.minimum = {-1.0f, -1.0f, -1.0f};
  return box;
}

}  // namespace

// ---- segment and line against a box ----

struct SegmentCase {
  const char* name;
  VectorClass a, b;
  int hit;           // boxIntersectsSegment
  int fractionHit;   // boxSegmentHitFraction
  float t;           // its fraction from b toward a; NAN: left untouched
};

class BoxSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(BoxSegmentTest, HitAndEntryFraction) {
  const SegmentCase& c = GetParam();
  BoundingBoxClass box = unitBox();
  EXPECT_EQ(boxIntersectsSegment(&box, &c.a, &c.b), c.hit);
  // No fraction between the ends can be -42, so finding it afterwards shows that the call wrote
  // nothing.
  float t = -42.0f;
  EXPECT_EQ(boxSegmentHitFraction(&box, &c.a, &c.b, &t), c.fractionHit);
  // NAN equals nothing, itself included, so the marker has to be found with isnan.
  if (std::isnan(c.t)) {
    EXPECT_EQ(t, -42.0f);
  } else {
    EXPECT_FLOAT_EQ(t, c.t);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxSegmentTest,
    ::testing::Values(
        // Both ends on the plane x = 1, from outside: a miss, t untouched.
        SegmentCase{"TouchesFaceFromOutside", {1, -3, 0}, {1, 3, 0}, 0, 0, NAN},
        SegmentCase{"EndExactlyOnFace", {1, 0, 0}, {0.5f, 3, 0}, 1, 1, 2.0f / 3.0f},
        SegmentCase{"SecondPointInside", {5, 0, 0}, {0, 0, 0}, 1, 1, 0.0f},
        SegmentCase{"FirstPointInside", {0, 0, 0}, {5, 0, 0}, 1, 1, 0.8f},
        SegmentCase{"CrossesThrough", {-3, 0, 0}, {3, 0, 0}, 1, 1, 1.0f / 3.0f},
        SegmentCase{"CrossesThroughReversed", {3, 0.5f, 0}, {-3, 0.5f, 0}, 1, 1, 1.0f / 3.0f},
        SegmentCase{"CrossesCorner", {-3, -3, -3}, {3, 3, 3}, 1, 1, 1.0f / 3.0f},
        SegmentCase{"PassesBeside", {-3, 2, 0}, {3, 2, 0}, 0, 0, NAN},
        SegmentCase{"SkewMiss", {-3, 0, 3}, {3, 4, -3}, 0, 0, 1.0f},
        SegmentCase{"StopsShort", {-3, 0, 0}, {-2, 0, 0}, 0, 0, NAN},
        SegmentCase{"EntersThroughY", {0, -4, 0}, {0.5f, 4, 0.5f}, 1, 1, 3.0f / 8.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxTest, LineAgainstBoxIgnoresTheEnds) {
  BoundingBoxClass box = unitBox();
  // The segment ends at x = -2, one short of the box, but the line through the same points runs on
  // into it.
  VectorClass a(-3, 0, 0), b(-2, 0, 0);
  EXPECT_EQ(boxIntersectsSegment(&box, &a, &b), 0);
  EXPECT_EQ(boxIntersectsLine(&box, &a, &b), 1);
  VectorClass c(-3, 2, 0), d(-2, 2, 0);
  EXPECT_EQ(boxIntersectsLine(&box, &c, &d), 0);
  // No direction: nothing to divide by, no hit.
  EXPECT_EQ(boxIntersectsLine(&box, &a, &a), 0);
}

// A cleared box already holds the origin, so the first point stretches it from there: after (2, 3,
// 4) it spans 0..2, 0..3 and 0..4 instead of shrinking to that point.
TEST(BoxTest, GrowingFromAClearedBoxKeepsTheOrigin) {
  BoundingBoxClass box;
  boxClear(&box);
  VectorClass p(2, 3, 4);
  boxAddPoint(&box, &p);
  VectorClass origin{};
  EXPECT_EQ(boxContainsPoint(&box, &origin), 1);
  EXPECT_EQ(boxContainsPoint(&box, &p), 1);
  // Each axis grows by itself: x goes down to -1, y up to 5, while z = 1 is already covered and
  // leaves the maximum at 4.
  VectorClass q(-1, 5, 1);
  boxAddPoint(&box, &q);
  EXPECT_FLOAT_EQ(box.minimum.x, -1);
  EXPECT_FLOAT_EQ(box.maximum.y, 5);
  EXPECT_FLOAT_EQ(box.maximum.z, 4);
  VectorClass outside(0, 5.01f, 0);
  EXPECT_EQ(boxContainsPoint(&box, &outside), 0);
}

// The three steps share one box, so the translated values build on the merged ones: maximum x goes
// from 1 to 3 by the merge and to 4 by the offset.
TEST(BoxTest, AddBoxTranslateAndTransform) {
  BoundingBoxClass box = unitBox(), other{};
  other.maximum = {3, 0, 0};
  other.minimum = {0, -2, 0};
  boxAddBox(&box, &other);
  EXPECT_FLOAT_EQ(box.maximum.x, 3);
  EXPECT_FLOAT_EQ(box.minimum.y, -2);
  VectorClass offset(1, 1, 1);
  boxTranslate(&box, &offset);
  EXPECT_FLOAT_EQ(box.maximum.x, 4);
  EXPECT_FLOAT_EQ(box.minimum.x, 0);
  // A quarter turn about z: body x (right) to world y, body y to world -x.
  MatrixClass turn;
  turn.row[0] = {0, 1, 0};
  turn.row[1] = {-1, 0, 0};
  turn.row[2] = {0, 0, 1};
  // The box is set afresh for the turn. Its x range 0..2 becomes the world y range, and its y
  // range -1..1, negated, becomes world x.
  box.maximum = {2, 1, 1};
  box.minimum = {0, -1, -1};
  boxTransform(&box, &turn);
  EXPECT_FLOAT_EQ(box.maximum.x, 1);
  EXPECT_FLOAT_EQ(box.minimum.x, -1);
  EXPECT_FLOAT_EQ(box.maximum.y, 2);
  EXPECT_FLOAT_EQ(box.minimum.y, 0);
}

// ---- spheres ----

TEST(SphereTest, ContainsPointIsACubeThenADistanceTest) {
  BoundingSphereClass s{};
  s.centre = {1, 1, 1};
  s.radius = 2;
  // edge lies exactly 2 from the centre and counts as inside. corner is 1.5 off on two axes, so it
  // is within the cube, but its distance is about 2.12 and the second test rejects it.
  VectorClass in(2, 2, 1), edge(3, 1, 1), corner(2.5f, 2.5f, 1), far(4, 1, 1);
  EXPECT_EQ(sphereContainsPoint(&s, &in), 1);
  EXPECT_EQ(sphereContainsPoint(&s, &edge), 1);
  EXPECT_EQ(sphereContainsPoint(&s, &corner), 0);
  EXPECT_EQ(sphereContainsPoint(&s, &far), 0);
}

TEST(SphereTest, FromBoxUsesTheApproximateLengthWithSixPercent) {
  BoundingBoxClass box;
  box.maximum = {4, 2, 0};
  box.minimum = {-2, 0, 0};
  BoundingSphereClass s;
  sphereFromBox(&s, &box);
  EXPECT_FLOAT_EQ(s.centre.x, 1);
  EXPECT_FLOAT_EQ(s.centre.y, 1);
  // The half sizes are 3, 1 and 0, so the approximate length is 3.28 and the radius about 3.477.
  EXPECT_FLOAT_EQ(s.radius, (0.96f * 3 + 0.4f * 1) * 1.06f);
}

// The second sphere reaches only 2 from the first one's centre, well within the radius of 10.
TEST(SphereTest, AddingASphereAlreadyInsideChangesNothing) {
  BoundingSphereClass s{}, o{};
  s.radius = 10;
  o.centre = {1, 0, 0};
  o.radius = 1;
  sphereAddSphere(&s, &o, 0);
  EXPECT_EQ(s.radius, 10);
  EXPECT_EQ(s.centre.x, 0);
}

TEST(SphereTest, RadiusOnlyNeverMovesTheCentre) {
  BoundingSphereClass s{}, o{};
  s.radius = 1;
  o.centre = {10, 0, 0};
  o.radius = 2;
  sphereAddSphere(&s, &o, 1);
  EXPECT_EQ(s.centre.x, 0);
  EXPECT_FLOAT_EQ(s.radius, 10 * 1.06f + 2);
}

TEST(SphereTest, GrowingMovesHalfwayOrTakesTheLargerSphere) {
  BoundingSphereClass s{}, o{};
  s.radius = 1;
  o.centre = {10, 0, 0};
  o.radius = 2;
  sphereAddSphere(&s, &o, 0);
  // needed is 12.6, so the new radius is the mean of 1 and 12.6, 6.8, and the centre moves 12.6 -
  // 6.8 = 5.8 toward the other sphere.
  float needed = 10 * 1.06f + 2, r = (1 + needed) * 0.5f;
  EXPECT_FLOAT_EQ(s.radius, r);
  EXPECT_FLOAT_EQ(s.centre.x, needed - r);

  // Here the added sphere swallows the first, so its centre and radius are taken over unchanged.
  BoundingSphereClass small{}, big{};
  small.radius = 1;
  big.centre = {1, 0, 0};
  big.radius = 50;
  sphereAddSphere(&small, &big, 0);
  EXPECT_EQ(small.radius, 50);
  EXPECT_EQ(small.centre.x, 1);
}

// ---- vector routines ----

struct ApproxCase {
  VectorClass v;
  float want;
};

class ApproxLengthTest : public ::testing::TestWithParam<ApproxCase> {};

TEST_P(ApproxLengthTest, SortsTheComponentsAndWeighsThem) {
  EXPECT_FLOAT_EQ(GetParam().v.ApproxLength(), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApproxLengthTest,
                         ::testing::Values(ApproxCase{{0, -5, 0}, 5.0f}, ApproxCase{{3, 0, -4}, 0.96f * 4 + 0.4f * 3},
                                           ApproxCase{{1, -3, 2}, 0.94f * 3 + 0.39f * 2 + 0.298f * 1},
                                           ApproxCase{{0, 0, 0}, 0.0f}));

TEST(VectorTest, NormalizeLeavesTinyVectorsAlone) {
  VectorClass v(3, 0, 4);
  v.Normalize();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  // 1e-8 is below VECTOR_EPSILON, so both versions must hand it back bit for bit, hence EXPECT_EQ.
  VectorClass tiny(1e-8f, 0, 0);
  tiny.Normalize();
  EXPECT_EQ(tiny.x, 1e-8f);
  tiny.NormalizeApprox();
  EXPECT_EQ(tiny.x, 1e-8f);
  // The approximate length is exact along an axis, so even NormalizeApprox gives unit length here.
  VectorClass a(0, 2, 0);
  a.NormalizeApprox();
  EXPECT_FLOAT_EQ(a.y, 1.0f);
}

TEST(VectorTest, CrossNegateAndTheTwoMatrixDirections) {
  VectorClass x(1, 0, 0), y(0, 1, 0), out;
  fvecCross(&out, &x, &y);
  EXPECT_FLOAT_EQ(out.z, 1);
  // Swapping the factors flips the sign of the product.
  VectorClass byValue = fvecCrossByValue(y, x);
  EXPECT_FLOAT_EQ(byValue.z, -1);
  fvecCross(&x, &x, &y);  // out may be an input
  EXPECT_FLOAT_EQ(x.z, 1);
  EXPECT_FLOAT_EQ(x.x, 0);
  fvecNegate(&out, &y);
  EXPECT_FLOAT_EQ(out.y, -1);
  VectorClass sum(1, 1, 1);
  fvecAddInPlace(&sum, &y);
  EXPECT_FLOAT_EQ(sum.y, 2);

  MatrixClass m;
  // The same quarter turn about z as in the box test: (2, 3, 4) becomes 2 * row 0 + 3 * row 1 + 4
  // * row 2 = (-3, 2, 4), and the row products bring it back.
  m.row[0] = {0, 1, 0};
  m.row[1] = {-1, 0, 0};
  m.row[2] = {0, 0, 1};
  VectorClass body(2, 3, 4), world, back;
  fmatMulVector(&world, &m, &body);
  EXPECT_FLOAT_EQ(world.x, -3);
  EXPECT_FLOAT_EQ(world.y, 2);
  EXPECT_FLOAT_EQ(world.z, 4);
  fmatRowsDotVector(&back, &world, &m);
  EXPECT_FLOAT_EQ(back.x, 2);
  EXPECT_FLOAT_EQ(back.y, 3);
  EXPECT_FLOAT_EQ(back.z, 4);
}

// ---- percent chance ----

namespace {

class CountingRandom final : public RNDInterface {
 public:
  void rndSetSeed(uint32_t) override {}
  uint32_t rndGetSeed() override { return 0; }
  float rndGetFloat(float x) override { return x; }
  int rndGetInt(int n) override {
    ++draws;
    return next++ % n;
  }
  int rndGetRand() override { return 0; }
  int next = 0;
  int draws = 0;
};

}  // namespace

TEST(PercentChanceTest, FiftyPercentSucceedsOn51Of100Draws) {
  CountingRandom random;
  g_Shell.rnd = &random;
  int hits = 0;
  // The draws run 0..99 and 0..50 succeed, which makes 51.
  for (int i = 0; i < 100; ++i) hits += rndPercentChance(50);
  EXPECT_EQ(hits, 51);
  random.draws = 0;
  EXPECT_EQ(rndPercentChance(100), 1);
  EXPECT_EQ(rndPercentChance(250), 1);
  EXPECT_EQ(rndPercentChance(0), 0);
  EXPECT_EQ(rndPercentChance(-3), 0);
  EXPECT_EQ(random.draws, 0);  // the ends draw nothing
  // The shell must let go of random before this local object is destroyed; the next check also
  // needs the null to show that no RND means no success.
  g_Shell.rnd = nullptr;
  EXPECT_EQ(rndPercentChance(50), 0);
}

// The screens' draws: every value below n comes, none outside it, and the shared sequence is
// never drawn from.
TEST(PercentChanceTest, ScreenDrawsCoverTheirRangeAndLeaveTheSharedNumbersAlone) {
  CountingRandom random;
  g_Shell.rnd = &random;
  for (int n : {1, 2, 7, 1000}) {
    std::vector<int> seen(size_t(n), 0);
    // Fifty draws for each possible value, so that every one of them turns up at least once.
    for (int i = 0; i < 50 * n; ++i) {
      const int r = rndScreenDraw(n);
      // ASSERT rather than EXPECT, because r indexes seen on the next line and a value out of
      // range must stop the test first.
      ASSERT_TRUE(r >= 0 && r < n) << r << " of " << n;
      ++seen[size_t(r)];
    }
    for (int v = 0; v < n; ++v) EXPECT_GT(seen[size_t(v)], 0) << v << " of " << n;
  }
  EXPECT_EQ(0, rndScreenDraw(0));
  EXPECT_EQ(0, rndScreenDraw(-4));
  // A count still at 0 after all these draws proves that rndScreenDraw left the shell's RND alone.
  EXPECT_EQ(0, random.draws);
  g_Shell.rnd = nullptr;
}
