// The grid: cells of points, handles, growth, and collisions between the objects of cells.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "WorldFixture.h"

namespace globe_test {
namespace {

using globe::WorldGridClass;

struct CellCase {
  double x, y;
  int cell;
};

TEST_F(WorldTest, CellOfAPointTruncatesTowardsZero) {
  // 16 x 8 cells over 160,000 x 40,000 m: 10,000 m by 5,000 m cells.
  world.wldCreateGrid(16, 8, 4);
  const CellCase cases[] = {
      {15000.0, 35000.0, 1 + 7 * 16}, {-0.5, 100.0, 0},   {0.0, 0.0, 0},         {159999.0, 39999.0, 127},
      {160000.0, 100.0, -1},          {-10001.0, 0.0, -1}, {100.0, 40000.0, -1}, {1e300, 0.0, -1},
  };
  for (const CellCase& c : cases) EXPECT_EQ(c.cell, world.Grid().CellOf(c.x, c.y)) << c.x << ", " << c.y;
  EXPECT_DOUBLE_EQ(0.0001, world.Grid().ScaleX());
  EXPECT_DOUBLE_EQ(0.0002, world.Grid().ScaleY());
}

TEST_F(WorldTest, AGridTooLargeForTheHandleIsRefused) {
  world.wldCreateGrid(256, 256, 4);  // 65536 cells: the last would read as "no cell"
  EXPECT_FALSE(world.Grid().Exists());
  world.wldCreateGrid(255, 257, 4);
  EXPECT_TRUE(world.Grid().Exists());
  world.wldCreateGrid(0, 8, 4);
  EXPECT_FALSE(world.Grid().Exists());
}

TEST_F(WorldTest, ZeroCapacityCellsStartAtEightAndDouble) {
  world.wldCreateGrid(16, 8, 0);
  std::vector<int> capacities;
  for (int i = 0; i < 17; ++i) {
    Add(i + 1, {100.0, 100.0, 0.0}, 1.0f);
    capacities.push_back(world.Grid().Cell(0).capacity);
  }
  EXPECT_EQ(8, capacities[0]);
  EXPECT_EQ(8, capacities[7]);
  EXPECT_EQ(16, capacities[8]);
  EXPECT_EQ(32, capacities[16]);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(i << 16, handles[i]);
}

TEST_F(WorldTest, MovingWithinACellKeepsTheHandleAndMovingOutEmptiesTheSlot) {
  world.wldCreateGrid(16, 8, 4);
  FakeObject* a = Add(1, {100.0, 100.0, 0.0}, 1.0f);
  Add(2, {200.0, 100.0, 0.0}, 1.0f);
  Add(3, {300.0, 100.0, 0.0}, 1.0f);
  const int before = handles[1];
  PositionClass inside{900.0, 900.0, 0.0};
  EXPECT_EQ(before, world.wldUpdateObjectCell(objects[1].get(), &inside, &handles[1]));
  EXPECT_EQ(before, handles[1]);
  EXPECT_EQ(3, world.Grid().Cell(0).freeHint);

  PositionClass east{15000.0, 100.0, 0.0};
  EXPECT_EQ(1 | (0 << 16), world.wldUpdateObjectCell(objects[1].get(), &east, &handles[1]));
  EXPECT_EQ(nullptr, world.Grid().Cell(0).objects[1]);
  EXPECT_EQ(1, world.Grid().Cell(0).freeHint);
  // The emptied slot is the next one filled; the others keep theirs.
  Add(4, {400.0, 100.0, 0.0}, 1.0f);
  EXPECT_EQ(1 << 16, handles[3]);
  EXPECT_EQ(a, world.Grid().Cell(0).objects[0]);
}

TEST_F(WorldTest, LeavingTheGridAnswersNoHandle) {
  world.wldCreateGrid(16, 8, 4);
  Add(1, {100.0, 100.0, 0.0}, 1.0f);
  PositionClass outside{-50000.0, 100.0, 0.0};
  EXPECT_EQ(-1, world.wldUpdateObjectCell(objects[0].get(), &outside, &handles[0]));
  EXPECT_EQ(-1, handles[0]);
  EXPECT_EQ(nullptr, world.Grid().Cell(0).objects[0]);
  // Removing an object in no cell answers the cell part of -1, as callers expect.
  EXPECT_EQ(0xffff, world.wldRemoveObject(objects[0].get(), &handles[0]));
}

TEST_F(WorldTest, HandlesNeverAliasAndAFullCellAnswersNoHandle) {
  world.wldCreateGrid(1, 1, 0);
  std::vector<BaseObjectClass> many(WorldGridClass::kMaxSlots + 1);
  std::set<int> seen;
  PositionClass p{10.0, 10.0, 0.0};
  for (int i = 0; i < WorldGridClass::kMaxSlots; ++i) {
    int h = -1;
    ASSERT_GE(world.wldUpdateObjectCell(&many[i], &p, &h), 0) << i;
    ASSERT_TRUE(seen.insert(h).second) << "slot " << i << " aliases an earlier handle";
    ASSERT_EQ(i, WorldGridClass::SlotPart(h));
  }
  int h = -1;
  EXPECT_EQ(-1, world.wldUpdateObjectCell(&many.back(), &p, &h));
  EXPECT_EQ(-1, h);
}

TEST_F(WorldTest, AHandleOfAnEarlierGridIsFiledAgain) {
  world.wldCreateGrid(16, 8, 4);
  Add(1, {100.0, 100.0, 0.0}, 1.0f);
  world.wldDestroyGrid();
  world.wldCreateGrid(16, 8, 4);
  EXPECT_EQ(0, world.wldUpdateObjectCell(objects[0].get(), &objects[0]->position, &handles[0]));
  EXPECT_EQ(objects[0].get(), world.Grid().Cell(0).objects[0]);
}

TEST_F(WorldTest, ObjectsAcrossACellEdgeCollide) {
  world.wldCreateGrid(16, 8, 4);
  // 1 m either side of the edge between cells 0 and 1, and across the row edge too.
  FakeObject* a = Add(1, {9999.0, 4999.0, 0.0}, 5.0f);
  FakeObject* b = Add(2, {10001.0, 5001.0, 0.0}, 5.0f);
  FakeObject* c = Add(3, {9999.0, 5001.0, 0.0}, 5.0f);
  a->accept = b->accept = 1;
  world.wldUpdate(0.01f);
  ASSERT_EQ(2u, a->reports.size());
  EXPECT_EQ(1u, b->reports.size());  // c refuses before b is asked about it
  EXPECT_EQ(2u, c->reports.size());
  for (const ReportCall& r : a->reports) {
    EXPECT_EQ(1, r.touching);
    EXPECT_FLOAT_EQ(r.otherId == 2 ? 8.0f : 4.0f, r.distanceSquared);
  }
  // a and b both accepted: each killed by the other, once.
  EXPECT_EQ(std::vector<int>{2}, a->killedBy);
  EXPECT_EQ(std::vector<int>{1}, b->killedBy);
  EXPECT_TRUE(c->killedBy.empty());
  EXPECT_EQ(1, a->clearTargetCalls);
}

// The step walks only cells that hold something: pairs in cells far into the grid (past the
// first 64) still meet, across a row edge too, and an event in a cell without objects still
// finishes; a cell a move left empty pairs the object that comes back into its old slot.
TEST_F(WorldTest, TheStepReachesEveryCellThatHoldsSomething) {
  world.wldCreateGrid(16, 8, 4);  // cells of 10000 x 5000 m
  struct PairCase {
    PositionClass a, b;
  };
  const PairCase cases[] = {{{159999.0, 19999.0, 0.0}, {159999.0, 20001.0, 0.0}},   // cells 63 and 79
                            {{149999.0, 39000.0, 0.0}, {150001.0, 39000.0, 0.0}},   // cells 126 and 127
                            {{5000.0, 1000.0, 0.0}, {5002.0, 1000.0, 0.0}}};        // both in cell 0
  for (const PairCase& c : cases) {
    SetUp();
    world.wldCreateGrid(16, 8, 4);
    objects.clear();
    handles.clear();
    FakeObject* a = Add(1, c.a, 5.0f);
    FakeObject* b = Add(2, c.b, 5.0f);
    world.wldUpdate(0.01f);
    EXPECT_EQ(1u, a->reports.size()) << c.a.x << ", " << c.a.y;
    EXPECT_EQ(1, a->clearTargetCalls);
    EXPECT_EQ(1, b->clearTargetCalls);
    // Out for a step, which leaves its cell empty, and back into its emptied slot.
    b->position = {c.b.x + 30000.0, c.b.y, 0.0};
    world.wldUpdateObjectCell(b, &b->position, &handles[1]);
    world.wldUpdate(0.01f);
    EXPECT_EQ(1u, a->reports.size());
    b->position = c.b;
    world.wldUpdateObjectCell(b, &b->position, &handles[1]);
    const int cleared = b->clearTargetCalls;
    world.wldUpdate(0.01f);
    EXPECT_EQ(2u, a->reports.size()) << c.a.x << ", " << c.a.y;
    EXPECT_EQ(cleared + 1, b->clearTargetCalls) << c.b.x << ", " << c.b.y;
  }
  WorldEvent e = MakeEvent(95000.0, 32000.0, 0.0, 10.0f);  // cell 105, never held an object
  world.wldAddEvent(&e);
  world.wldUpdate(0.01f);
  ASSERT_EQ(1u, peers.msn.blasts.size());
  EXPECT_FLOAT_EQ(100.0f, peers.msn.blasts[0].radiusSquared);
}

TEST_F(WorldTest, PairsAreAskedInOrderAndSkippedWhenBothAreDead) {
  world.wldCreateGrid(16, 8, 4);
  FakeObject* a = Add(1, {100.0, 100.0, 0.0}, 5.0f);
  FakeObject* b = Add(2, {120.0, 100.0, 0.0}, 5.0f);
  FakeObject* dead1 = Add(3, {5000.0, 100.0, 0.0}, 5.0f);
  FakeObject* dead2 = Add(4, {5001.0, 100.0, 0.0}, 5.0f);
  dead1->alive = dead2->alive = 0;
  b->accept = 1;  // a refuses, so b is never asked about a
  world.wldUpdate(0.01f);
  ASSERT_EQ(3u, a->reports.size());  // b, and the two dead ones (a is alive)
  EXPECT_EQ(2, a->reports[0].otherId);
  EXPECT_EQ(0, a->reports[0].touching);
  EXPECT_FLOAT_EQ(400.0f, a->reports[0].distanceSquared);
  EXPECT_TRUE(b->reports.size() == 2u);  // only the dead ones, which refuse
  ASSERT_EQ(1u, dead1->reports.size());  // only after b accepted; never about dead2
  EXPECT_EQ(2, dead1->reports[0].otherId);
  EXPECT_TRUE(a->killedBy.empty());
}

// A kill that takes an object out of the grid and files another into its slot: the rest of
// that slot's pairs are the newcomer's.
TEST_F(WorldTest, ASlotRefilledByAKillPairsItsNewObject) {
  world.wldCreateGrid(16, 8, 4);
  FakeObject* a = Add(1, {100.0, 100.0, 0.0}, 5.0f);
  FakeObject* b = Add(2, {120.0, 100.0, 0.0}, 5.0f);
  FakeObject* c = Add(3, {140.0, 100.0, 0.0}, 5.0f);
  a->accept = b->accept = 1;
  FakeObject* newcomer = nullptr;
  a->onKilled = [&] {
    world.wldRemoveObject(a, &handles[0]);
    newcomer = Add(9, {130.0, 100.0, 0.0}, 5.0f);
  };
  world.wldUpdate(0.01f);
  ASSERT_NE(nullptr, newcomer);
  ASSERT_EQ(1u, a->reports.size());
  EXPECT_EQ(2, a->reports[0].otherId);
  ASSERT_EQ(1u, newcomer->reports.size()) << "the newcomer took the slot and its later pairs";
  EXPECT_EQ(3, newcomer->reports[0].otherId);
  ASSERT_EQ(2u, b->reports.size());  // told of a, which accepted, then its own pair with c
  EXPECT_EQ(1, b->reports[0].otherId);
  EXPECT_EQ(3, b->reports[1].otherId);
  ASSERT_EQ(1u, c->reports.size());
  EXPECT_EQ(2, c->reports[0].otherId);
}

// The pair walk as first written, on a model of the objects: every cell in order, each slot
// against the later slots of its cell, then against every slot of the cell's later
// neighbours, each object's state read afresh at every pair, so that what a kill changes
// reaches the pairs after it.
struct ModelObject {
  int id = -1;
  bool active = true, motion = true, combat = true;
  int alive = 1, accept = 0;
  int onKilled = 0;  // 1: dies, 2: leaves the simulation
  PositionClass p{0.0, 0.0, 0.0};
  float radius = 0.0f;
};

std::vector<PairCall> referenceWalk(const WorldGridClass& grid, std::map<const BaseObjectClass*, ModelObject>& model) {
  std::vector<PairCall> log;
  auto kill = [&](ModelObject& o, int killer) {
    log.push_back({o.id, killer, 0.0f, 0, true});
    if (o.onKilled == 1) o.alive = 0;
    if (o.onKilled == 2) o.active = false;
  };
  auto pair = [&](const BaseObjectClass* first, const BaseObjectClass* second) {
    if (!first || !second) return;
    ModelObject& a = model.at(first);
    ModelObject& b = model.at(second);
    if (!a.active || !a.motion || !a.combat || !b.active || !b.motion || !b.combat) return;
    if (!a.alive && !b.alive) return;
    const double dx = a.p.x - b.p.x, dy = a.p.y - b.p.y, dz = a.p.z - b.p.z;
    const double d2 = dx * dx + dy * dy + dz * dz, reach = double(a.radius) + b.radius;
    const int touching = d2 < reach * reach;
    log.push_back({a.id, b.id, float(d2), touching, false});
    if (!a.accept) return;
    log.push_back({b.id, a.id, float(d2), touching, false});
    if (!b.accept) return;
    kill(a, b.id);
    kill(b, a.id);
  };
  for (int c = 0; c < grid.CellCount(); ++c) {
    const auto& here = grid.Cell(c).objects;
    int later[4];
    const int n = grid.LaterNeighbours(c, later);
    for (size_t i = 0; i < here.size(); ++i) {
      for (size_t j = i + 1; j < here.size(); ++j) pair(here[i], here[j]);
      for (int k = 0; k < n; ++k)
        for (const BaseObjectClass* other : grid.Cell(later[k]).objects) pair(here[i], other);
    }
  }
  return log;
}

// 512 objects crowded over 16 cells, some dead, some refusing, some without interfaces, some
// leaving the simulation or dying when killed, and holes in the cells: two steps, the
// second after a quarter moved, give the calls of the walk as first written, in its order.
TEST_F(WorldTest, FiveHundredTwelveObjectsPairAsTheFirstWalkDid) {
  world.wldCreateGrid(16, 8, 4);  // cells of 10000 x 5000 m
  std::mt19937 rng(62);
  auto within = [&](double lo, double hi) { return lo + (hi - lo) * double(rng() % 100000) / 100000.0; };
  std::vector<PairCall> log;
  for (int id = 1; id <= 512; ++id) {
    FakeObject* o = Add(id, {within(20000, 60000), within(5000, 25000), within(0, 3000)},
                        float(within(50, 550)));
    o->pairLog = &log;
    o->alive = id % 9 != 0;
    o->accept = id % 3 == 0;
    o->hasCombat = id % 31 != 0;
    o->hasMotion = id % 37 != 0;
    if (id % 29 == 0) o->SetActive(0);
    if (id % 4 == 0) o->onKilled = [o] { o->alive = 0; };
    if (id % 10 == 0) o->onKilled = [o] { o->SetActive(0); };
  }
  for (int k = 5; k < 512; k += 47) world.wldRemoveObject(objects[k].get(), &handles[k]);
  auto modelOf = [&] {
    std::map<const BaseObjectClass*, ModelObject> model;
    for (const auto& o : objects) {
      ModelObject& m = model[o.get()];
      m.id = o->GetID();
      m.active = o->IsActive() != 0, m.motion = o->hasMotion, m.combat = o->hasCombat;
      m.alive = o->alive, m.accept = o->accept;
      m.onKilled = m.id % 10 == 0 ? 2 : m.id % 4 == 0 ? 1 : 0;
      m.p = o->position, m.radius = o->radius;
    }
    return model;
  };
  for (int step = 0; step < 2; ++step) {
    auto model = modelOf();
    const std::vector<PairCall> expected = referenceWalk(world.Grid(), model);
    log.clear();
    world.wldUpdate(0.01f);
    ASSERT_GT(expected.size(), 5000u);
    EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](const PairCall& c) { return c.killed; }), 10);
    ASSERT_EQ(expected.size(), log.size()) << "step " << step;
    EXPECT_TRUE(expected == log) << "step " << step;
    // A quarter moves, back into the simulation and alive, some into emptied slots.
    for (size_t k = 0; k < objects.size(); k += 4) {
      FakeObject* o = objects[k].get();
      o->position = {within(20000, 60000), within(5000, 25000), within(0, 3000)};
      o->alive = 1;
      o->SetActive(1);
      world.wldUpdateObjectCell(o, &o->position, &handles[k]);
    }
  }
}

// Every object filed within the radius of the point's ground track is answered, by ascending
// id whatever the order they were filed in, and nothing from a cell that lies farther off.
TEST_F(WorldTest, ObjectsNearAPointComeByIdFromTheCellsWithinTheRadius) {
  world.wldCreateGrid(16, 8, 4);  // cells 10,000 x 5,000 m
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(-900.0, 160000.0), y(-900.0, 40000.0);
  std::vector<int> ids(600);
  for (int i = 0; i < 600; ++i) ids[i] = 3 * i + 1;
  std::shuffle(ids.begin(), ids.end(), rng);
  for (int id : ids) Add(id, {x(rng), y(rng), 1000.0}, 5.0f);
  // The extent of a cell, the first row and column with what is truncated into them.
  auto cellDistance = [](double px, double py, const PositionClass& o) {
    const int cx = o.x < 0.0 ? 0 : int(o.x / 10000.0), cy = o.y < 0.0 ? 0 : int(o.y / 5000.0);
    const double x0 = cx == 0 ? -10000.0 : cx * 10000.0, x1 = (cx + 1) * 10000.0;
    const double y0 = cy == 0 ? -5000.0 : cy * 5000.0, y1 = (cy + 1) * 5000.0;
    const double dx = std::max({x0 - px, 0.0, px - x1}), dy = std::max({y0 - py, 0.0, py - y1});
    return std::sqrt(dx * dx + dy * dy);
  };
  struct NearCase {
    double x, y;
    float radius;
  };
  const NearCase cases[] = {{50000.0, 20000.0, 3000.0}, {-500.0, -500.0, 12000.0}, {159000.0, 39000.0, 22000.0},
                            {80000.0, 2500.0, 0.0},     {-30000.0, 100.0, 25000.0}, {-30000.0, 100.0, 1000.0},
                            {5000.0, 5000.0, 1e9f}};
  for (const NearCase& c : cases) {
    std::vector<BaseObjectClass*> out(700, nullptr);
    const PositionClass at{c.x, c.y, 5000.0};
    const int n = world.wldGetObjectsNear(&at, c.radius, out.data(), 700);
    ASSERT_GE(n, 0);
    std::set<int> answered;
    for (int i = 0; i < n; ++i) {
      answered.insert(out[i]->GetID());
      if (i > 0) {
        EXPECT_LT(out[i - 1]->GetID(), out[i]->GetID());
      }
    }
    for (const auto& o : objects) {
      const double dx = o->position.x - c.x, dy = o->position.y - c.y;
      const bool within = std::sqrt(dx * dx + dy * dy) <= c.radius;
      const bool cellWithin = cellDistance(c.x, c.y, o->position) <= c.radius;
      if (within) {
        EXPECT_TRUE(answered.count(o->GetID())) << o->GetID() << " near " << c.x << ", " << c.y;
      }
      EXPECT_EQ(cellWithin, answered.count(o->GetID()) == 1) << o->GetID() << " near " << c.x << ", " << c.y;
    }
  }
  // Fewer places than objects: the count is all of them, the places get the lowest ids.
  std::vector<BaseObjectClass*> few(3, nullptr);
  const PositionClass centre{80000.0, 20000.0, 0.0};
  EXPECT_EQ(600, world.wldGetObjectsNear(&centre, 1e9f, few.data(), 3));
  EXPECT_EQ(1, few[0]->GetID());
  EXPECT_EQ(7, few[2]->GetID());
  // An emptied slot is not answered; without a grid the caller is told to walk the manager.
  PositionClass away{1e7, 0.0, 0.0};
  world.wldUpdateObjectCell(objects[0].get(), &away, &handles[0]);
  EXPECT_EQ(599, world.wldGetObjectsNear(&centre, 1e9f, nullptr, 0));
  world.wldDestroyGrid();
  EXPECT_EQ(-1, world.wldGetObjectsNear(&centre, 1e9f, few.data(), 3));
}

}  // namespace
}  // namespace globe_test
