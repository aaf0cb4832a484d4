// Bounds, point collisions, lines of sight, ground heights and height providers.
#include <cmath>

#include "Position2Class.h"
#include "WorldFixture.h"

namespace globe_test {
namespace {

// The terrain is flat, 200 km square with its ground at 100 m, laid over the base set-up. The
// limits expected below follow from these numbers and the arguments of wldSetWorldBounds.
class BoundsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    peers.ter.sizeX = peers.ter.sizeY = 200000.0f;
    peers.ter.base = 100.0;
  }
};

// The points lie off the terrain and far under the ground, yet queries and clamps answer 1 until
// wldSetWorldBounds has been called. The centre query leaves its argument as it was, which is why
// x still holds 1.
TEST_F(BoundsTest, WithoutBoundsEverythingIsInsideAndNothingClamped) {
  Position2Class p2{-5.0, 1e7};
  PositionClass p3{-5.0, 1e7, -1000.0};
  EXPECT_EQ(1, world.wldIsInsideBounds2D(&p2));
  EXPECT_EQ(1, world.wldClampToBounds2D(&p2));
  EXPECT_EQ(1, world.wldIsInsideBounds3D(&p3));
  EXPECT_EQ(1, world.wldClampToBounds3D(&p3));
  EXPECT_DOUBLE_EQ(-5.0, p2.x);
  PositionClass centre{1.0, 2.0, 3.0};
  world.wldGetWorldCenter(&centre);
  EXPECT_DOUBLE_EQ(1.0, centre.x);
}

struct Inside2DCase {
  double x, y;
  int inside;
};

// A border of 10,000 m on 200,000 m leaves 10,000 to 190,000 on both axes. The limits themselves
// are inside: 190,000 passes and 190,000.5 fails.
TEST_F(BoundsTest, TheRectangleIsTheTerrainLessTheBorder) {
  world.wldSetWorldBounds(10000.0f, 15000.0f, 20.0f);
  const Inside2DCase cases[] = {{5000.0, 100000.0, 0},   {10000.0, 10000.0, 1}, {190000.0, 190000.0, 1},
                                {190000.5, 100000.0, 0}, {100000.0, 9999.0, 0}, {100000.0, 100000.0, 1}};
  for (const Inside2DCase& c : cases) {
    Position2Class p{c.x, c.y};
    EXPECT_EQ(c.inside, world.wldIsInsideBounds2D(&p)) << c.x << ", " << c.y;
    // The clamp returns whether the point was inside before the move, so it shares the expected
    // value. It must come after the query because it changes p.
    EXPECT_EQ(c.inside, world.wldClampToBounds2D(&p));
    EXPECT_TRUE(p.x >= 10000.0 && p.x <= 190000.0 && p.y >= 10000.0 && p.y <= 190000.0);
  }
  PositionClass centre{};
  world.wldGetWorldCenter(&centre);
  EXPECT_DOUBLE_EQ(100000.0, centre.x);
  EXPECT_DOUBLE_EQ(100000.0, centre.y);
  // The centre height is half the ceiling, 15,000 / 2, with no share for the ground or the
  // clearance.
  EXPECT_DOUBLE_EQ(7500.0, centre.z);
}

struct Inside3DCase {
  double z;
  int inside;
  double clamped;
};

// The lowest allowed height is ground plus clearance, 100 + 20 = 120 m, so 119 is lifted to 120
// while 121 stays. The ceiling itself counts as inside.
TEST_F(BoundsTest, TheCeilingAndTheClearanceAboveGroundBoundHeight) {
  // Ground at 100 m, clearance 20 m, ceiling 15,000 m.
  world.wldSetWorldBounds(10000.0f, 15000.0f, 20.0f);
  const Inside3DCase cases[] = {{15001.0, 0, 15000.0}, {15000.0, 1, 15000.0}, {121.0, 1, 121.0},
                                {119.0, 0, 120.0},     {-50.0, 0, 120.0}};
  for (const Inside3DCase& c : cases) {
    PositionClass p{50000.0, 50000.0, c.z};
    EXPECT_EQ(c.inside, world.wldIsInsideBounds3D(&p)) << c.z;
    EXPECT_EQ(c.inside, world.wldClampToBounds3D(&p)) << c.z;
    EXPECT_NEAR(c.clamped, p.z, 1e-3) << c.z;
  }
  // A height of 500 m is allowed here, so x alone makes the 3D test fail, and the clamp moves it
  // to the border.
  PositionClass outside{5000.0, 50000.0, 500.0};
  EXPECT_EQ(0, world.wldIsInsideBounds3D(&outside));
  EXPECT_EQ(0, world.wldClampToBounds3D(&outside));
  EXPECT_DOUBLE_EQ(10000.0, outside.x);
}

// Each step adds a hit that outranks the one before: kind 3 is the ground, 2 a target and 1 an
// object. Kind 0 with id -1 means nothing was hit.
TEST_F(WorldTest, APointCollidesWithObjectsTargetsAndGroundInThatOrder) {
  world.wldCreateGrid(16, 8, 4);
  peers.ter.base = 200.0;
  CollisionResult out{};
  PositionClass above{50000.0, 20000.0, 201.0}, below{50000.0, 20000.0, 199.0};
  EXPECT_EQ(0, world.wldCheckPointCollision(&above, &out, -1));
  EXPECT_EQ(0, out.kind);
  EXPECT_EQ(-1, out.id);
  EXPECT_EQ(1, world.wldCheckPointCollision(&below, &out, -1));
  EXPECT_EQ(3, out.kind);
  EXPECT_DOUBLE_EQ(199.0, out.point[2]);

  // The point is one metre clear of the ground, so the hit can come from the target alone.
  peers.msn.targetAt = 0x10003;
  EXPECT_EQ(1, world.wldCheckPointCollision(&above, &out, -1));
  EXPECT_EQ(2, out.kind);
  EXPECT_EQ(0x10003, out.id);

  // An object across the cell edge from the point holds it.
  Add(7, {49999.0, 20000.0, 201.0}, 10.0f);
  // The object's centre is 2 m away and its radius is 10 m, so it must be found although its
  // centre lies in the neighbouring cell.
  PositionClass edge{50001.0, 20000.0, 201.0};
  EXPECT_EQ(1, world.wldCheckPointCollision(&edge, &out, -1));
  EXPECT_EQ(1, out.kind);
  EXPECT_EQ(7, out.id);
  EXPECT_DOUBLE_EQ(50001.0, out.point[0]);
  // The last argument names an object to ignore: with 7 left out, the target behind it is
  // reported.
  EXPECT_EQ(1, world.wldCheckPointCollision(&edge, &out, 7));
  EXPECT_EQ(2, out.kind);
}

// The result is filled with recognisable values first, so unchanged fields prove that a line
// blocked by clouds writes nothing. A clear line leaves them alone too.
TEST_F(WorldTest, CloudsBlockTheLineOfSightWithoutTouchingTheResult) {
  PositionClass a{1000.0, 1000.0, 3000.0}, b{5000.0, 1000.0, 9000.0};
  CollisionResult out{7, 8, {1.0, 2.0, 3.0}};
  peers.env.clear = 0;  // an overcast deck between the points
  EXPECT_EQ(0, world.wldGetLineOfSight(&a, &b, 1, &out));
  EXPECT_EQ(7, out.kind);
  EXPECT_EQ(8, out.id);
  EXPECT_DOUBLE_EQ(3.0, out.point[2]);
  EXPECT_EQ(0, world.wldIsLineOfSightClear(&a, &b, 1));
  // Not asked to look at clouds: the terrain alone decides.
  EXPECT_EQ(1, world.wldGetLineOfSight(&a, &b, 0, &out));
  EXPECT_EQ(1, world.wldIsLineOfSightClear(&a, &b, 0));
  EXPECT_EQ(7, out.kind);
}

// The line drops from 100 to -100 m through ground at 0, hence the hit height of 0. Unlike a
// cloud, the ground fills in the result.
TEST_F(WorldTest, TheGroundBlocksTheLineOfSightAtItsHitPoint) {
  PositionClass a{1000.0, 1000.0, 100.0}, b{1000.0, 1000.0, -100.0};
  CollisionResult out{};
  EXPECT_EQ(0, world.wldGetLineOfSight(&a, &b, 1, &out));
  EXPECT_EQ(3, out.kind);
  EXPECT_EQ(-1, out.id);
  EXPECT_NEAR(0.0, out.point[2], 1e-9);
  EXPECT_EQ(0, world.wldIsLineOfSightClear(&a, &b, 1));
}

// The sloping segment falls 100 m over 100 m of y, so it meets the ground halfway, at y = 1050.
// Reversing the ends yields the same entry point, and a target on the segment then takes
// precedence over the ground.
TEST_F(WorldTest, SegmentsFallBackToTargetsThenGround) {
  world.wldCreateGrid(16, 8, 4);
  PositionClass a{1000.0, 1000.0, 50.0}, b{1000.0, 1100.0, 50.0}, down{1000.0, 1100.0, -50.0};
  CollisionResult out{};
  EXPECT_EQ(0, world.wldCheckSegmentCollision(&a, &b, &out, -1));
  EXPECT_EQ(0, out.kind);
  EXPECT_EQ(1, world.wldCheckSegmentCollision(&a, &down, &out, -1));
  EXPECT_EQ(3, out.kind);
  EXPECT_NEAR(0.0, out.point[2], 1e-9);
  // A step that ended under the ground (the new end first): where it went in, not its end.
  EXPECT_EQ(1, world.wldCheckSegmentCollision(&down, &a, &out, -1));
  EXPECT_EQ(3, out.kind);
  EXPECT_NEAR(0.0, out.point[2], 1e-9);
  EXPECT_NEAR(1050.0, out.point[1], 1e-9);
  peers.msn.targetOnSegment = 42;
  peers.msn.targetHit = {1000.0, 1050.0, 50.0};
  EXPECT_EQ(1, world.wldCheckSegmentCollision(&a, &down, &out, -1));
  EXPECT_EQ(2, out.kind);
  EXPECT_EQ(42, out.id);
  EXPECT_DOUBLE_EQ(1050.0, out.point[1]);
}

class ProviderTest : public WorldTest {
 protected:
  // Registers a fake deck reaching 20 m either side of x and 150 m either side of y. A ground
  // query over it returns height, while maxHeight feeds the largest provider height.
  FakeObject* Deck(int id, double x, double y, float height, float maxHeight) {
    FakeObject* o = Add(id, {x, y, 0.0}, 100.0f);
    o->isProvider = true;
    o->deckHalfX = 20.0;
    o->deckHalfY = 150.0;
    o->deckHeight = height;
    o->deckMaxHeight = maxHeight;
    world.wldAddHeightProvider(o);
    return o;
  }
};

// The provider that answered last is tried first, so after a hit on the second deck the next query
// nearby finishes without calling the first.
TEST_F(ProviderTest, ACoveringDeckGivesTheHeightAndIsAskedFirstNextTime) {
  peers.ter.base = -2.0;
  FakeObject* first = Deck(1, 1000.0, 1000.0, 18.0f, 20.84f);
  FakeObject* second = Deck(2, 5000.0, 1000.0, 12.0f, 15.0f);
  world.wldAddHeightProvider(second);  // listed once
  EXPECT_FLOAT_EQ(20.84f, world.wldGetMaxProviderHeight());

  EXPECT_FLOAT_EQ(12.0f, world.wldGetGroundHeight(5000.0, 1010.0));
  void* object = nullptr;
  EXPECT_EQ(1, world.wldGetProviderObject(&object));
  EXPECT_EQ(second, object);
  // The counters are cleared so that they show the next query alone.
  first->coverCalls = second->coverCalls = 0;
  EXPECT_FLOAT_EQ(12.0f, world.wldGetGroundHeight(5005.0, 1020.0));
  EXPECT_EQ(0, first->coverCalls);
  EXPECT_EQ(1, second->coverCalls);

  // The deck's own normal (a heeling ship) is passed on.
  first->deckNormal = {0.0f, 0.28f, 0.96f};
  VectorClass normal{};
  EXPECT_FLOAT_EQ(18.0f, world.wldGetGroundHeightEx(1000.0, 1000.0, &normal));
  EXPECT_FLOAT_EQ(0.28f, normal.y);
  EXPECT_FLOAT_EQ(0.96f, normal.z);
  // y = 900 is 100 m from the deck's centre, within its half length of 150.
  EXPECT_EQ(1, world.wldIsOverHeightProvider(1000.0, 900.0));

  // Open water: the terrain, and no provider object any more.
  EXPECT_FLOAT_EQ(-2.0f, world.wldGetGroundHeight(3000.0, 3000.0));
  EXPECT_EQ(0, world.wldIsOverHeightProvider(3000.0, 3000.0));
  // A non-null value goes in first, so the null afterwards must have been written by the failed
  // query.
  object = first;
  EXPECT_EQ(0, world.wldGetProviderObject(&object));
  EXPECT_EQ(nullptr, object);
}

// Removal also clears the remembered provider, and the ground is the terrain at 0 again. The
// largest height is not worked out anew: it stays 20.84 with no deck left.
TEST_F(ProviderTest, ARemovedDeckIsForgottenButTheLargestHeightStays) {
  FakeObject* deck = Deck(1, 1000.0, 1000.0, 18.0f, 20.84f);
  EXPECT_EQ(1, world.wldIsOverHeightProvider(1000.0, 1000.0));
  world.wldRemoveHeightProvider(deck);
  EXPECT_FLOAT_EQ(0.0f, world.wldGetGroundHeight(1000.0, 1000.0));
  void* object = nullptr;
  EXPECT_EQ(0, world.wldGetProviderObject(&object));
  EXPECT_FLOAT_EQ(20.84f, world.wldGetMaxProviderHeight());
  // An object without a provider interface is never listed.
  FakeObject* plain = Add(2, {1000.0, 1000.0, 0.0}, 10.0f);
  world.wldAddHeightProvider(plain);
  EXPECT_EQ(0, world.wldIsOverHeightProvider(1000.0, 1000.0));
}

// The rows are right, forward and up. A slope of 0.1 gives the right vector (1, 0, 0.1) a length
// of sqrt(1.01), hence the factor k, about 0.995.
TEST_F(WorldTest, GroundOrientationFollowsTheSlope) {
  // Rising 0.1 m per metre to the east; heading north, so right is east.
  peers.ter.slopeX = 0.1;
  Position2Class p{1000.0, 1000.0};
  MatrixClass m{};
  world.wldGetGroundOrientation(&p, 0.0f, &m);
  const float k = 1.0f / std::sqrt(1.01f);
  EXPECT_NEAR(k, m.row[0].x, 1e-5);
  EXPECT_NEAR(0.1f * k, m.row[0].z, 1e-5);
  EXPECT_NEAR(1.0f, m.row[1].y, 1e-5);
  EXPECT_NEAR(0.0f, m.row[1].z, 1e-5);
  EXPECT_NEAR(-0.1f * k, m.row[2].x, 1e-5);
  EXPECT_NEAR(k, m.row[2].z, 1e-5);
  // Heading east: forward climbs.
  world.wldGetGroundOrientation(&p, static_cast<float>(M_PI / 2), &m);
  // Forward now runs up the slope and takes the values right had before, while right points south
  // along level ground.
  EXPECT_NEAR(0.1f * k, m.row[1].z, 1e-4);
  EXPECT_NEAR(k, m.row[1].x, 1e-4);
  EXPECT_NEAR(0.0f, m.row[0].z, 1e-4);
}

}  // namespace
}  // namespace globe_test
