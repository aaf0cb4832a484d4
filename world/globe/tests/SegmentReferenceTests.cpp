// Segment collisions against random boxes and spheres, checked against a brute-force search
// over every object that ignores the grid.
#include <random>

#include "WorldFixture.h"

namespace globe_test {
namespace {

class SegmentReferenceTest : public WorldTest {
 protected:
  // The hit nearest b over all objects, as the grid search must find it.
  bool Reference(const PositionClass& a, const PositionClass& b, int ignoreId, int* id, PositionClass* point) {
    bool found = false;
    double best = 0.0;
    for (const auto& o : objects) {
      PositionClass hit;
      if (o->GetID() == ignoreId || !o->IsActive() || !o->Intersect(a, b, &hit)) continue;
      const double d = (hit.x - b.x) * (hit.x - b.x) + (hit.y - b.y) * (hit.y - b.y) + (hit.z - b.z) * (hit.z - b.z);
      if (!found || d < best) {
        found = true;
        best = d;
        *id = o->GetID();
        *point = hit;
      }
    }
    return found;
  }
};

TEST_F(SegmentReferenceTest, RandomBoxesAndSpheresAgreeWithBruteForce) {
  // 8 x 8 cells of 100 m: objects of up to 40 m often straddle an edge, and segments of up
  // to 400 m cross several cells.
  peers.ter.sizeX = peers.ter.sizeY = 800.0f;
  peers.ter.base = -1000.0;  // the ground never answers
  world.wldCreateGrid(8, 8, 0);
  std::mt19937 rng(20261219);
  std::uniform_real_distribution<double> coord(0.0, 800.0), height(0.0, 60.0), size(2.0, 40.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 120; ++i) {
    FakeObject* o = Add(i + 1, {coord(rng), coord(rng), height(rng)}, 0.0f);
    if (i % 2) {
      o->shape = FakeObject::BOX;
      o->halfExtent = {float(size(rng) * 0.5), float(size(rng) * 0.5), float(size(rng) * 0.5)};
      o->radius = o->halfExtent.Length();
    } else {
      o->radius = float(size(rng) * 0.5);
    }
    if (i % 11 == 5) o->SetActive(0);
  }
  int hits = 0, checked = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const PositionClass a{coord(rng), coord(rng), height(rng)};
    const double len = 400.0 * unit(rng);
    const double th = 6.283185307179586 * unit(rng);
    const PositionClass b{a.x + len * std::cos(th), a.y + len * std::sin(th), height(rng)};
    const int ignore = trial % 3 == 0 ? 1 + trial % 120 : -1;
    int refId = -1;
    PositionClass refPoint{};
    const bool expected = Reference(a, b, ignore, &refId, &refPoint);
    CollisionResult out{};
    const int got = world.wldCheckSegmentCollision(&a, &b, &out, ignore);
    ++checked;
    ASSERT_EQ(expected ? 1 : 0, got) << "trial " << trial;
    if (!expected) {
      EXPECT_EQ(0, out.kind);
      continue;
    }
    ++hits;
    ASSERT_EQ(1, out.kind) << "trial " << trial;
    EXPECT_EQ(refId, out.id) << "trial " << trial;
    EXPECT_DOUBLE_EQ(refPoint.x, out.point[0]);
    EXPECT_DOUBLE_EQ(refPoint.y, out.point[1]);
    EXPECT_DOUBLE_EQ(refPoint.z, out.point[2]);
  }
  // The draw must exercise both answers.
  EXPECT_GT(hits, 200);
  EXPECT_LT(hits, checked - 200);
}

TEST_F(SegmentReferenceTest, AnObjectJustAcrossACellEdgeIsHit) {
  world.wldCreateGrid(16, 8, 4);  // 10,000 m cells in x
  Add(3, {9995.0, 2000.0, 100.0}, 20.0f);
  // Both ends in the next cell; the segment grazes the sphere's far side.
  const PositionClass a{10010.0, 1900.0, 100.0}, b{10010.0, 2100.0, 100.0};
  CollisionResult out{};
  EXPECT_EQ(1, world.wldCheckSegmentCollision(&a, &b, &out, -1));
  EXPECT_EQ(1, out.kind);
  EXPECT_EQ(3, out.id);
  // The entry nearest b.
  EXPECT_GT(out.point[1], 2000.0);
}

}  // namespace
}  // namespace globe_test
