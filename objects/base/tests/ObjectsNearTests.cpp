// The walk near a point: the same objects, in the same order, as the object manager's walk
// over the objects that lie within the radius, its group and flags applied, and the groups
// learnt anew only when newer objects come.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "NullFakes.h"
#include "ObjectWorld.h"
#include "ObjectsNear.h"

namespace {

class Thing final : public BaseObjectClass {
 public:
  PositionClass at{0.0, 0.0, 0.0};
};

struct Entry {
  int id, group;
  Thing* thing;
};

// The manager's walk as the object manager does it: ascending ids, group, then flags.
class WalkingOBJ final : public NullOBJ {
 public:
  std::vector<Entry> entries;
  int walks = 0;
  int objEnumerateObjects(int, int, ObjectEnumerationRecord* r) override {
    ++walks;
    for (const Entry& e : entries) {
      if (r->groupId != -1 && e.group != r->groupId) continue;
      if ((e.thing->GetFlags() & r->flagMask) != r->flagMask) continue;
      if (r->callback && r->callback(e.thing, r) == 1) return e.id;
    }
    return -1;
  }
};

// A grid that answers exactly what lies within the radius (a real one answers more).
class NearWLD final : public NullWLD {
 public:
  std::vector<Entry>* entries = nullptr;
  bool grid = true;
  int wldGetObjectsNear(const PositionClass* c, float radius, BaseObjectClass** out, int capacity) override {
    if (!grid) return -1;
    int n = 0;
    for (const Entry& e : *entries) {
      const double dx = e.thing->at.x - c->x, dy = e.thing->at.y - c->y;
      if (dx * dx + dy * dy > double(radius) * radius) continue;
      if (n < capacity) out[n] = e.thing;
      ++n;
    }
    return n;
  }
};

struct Seen {
  ObjectEnumerationRecord r;
  std::vector<int> ids;
  int stopAt = -1;
};

int record(BaseObjectClass* o, ObjectEnumerationRecord* r) {
  auto* s = reinterpret_cast<Seen*>(r);
  s->ids.push_back(o->GetID());
  return o->GetID() == s->stopAt ? 1 : 0;
}

class ObjectsNearTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wld.entries = &obj.entries;
    g_ObjWorld = {};
    g_ObjWorld.obj = &obj;
    g_ObjWorld.wld = &wld;
    objWalkNearReset();
  }
  void TearDown() override {
    g_ObjWorld = {};
    objWalkNearReset();
  }
  void AddThings(int count, int firstId) {
    std::uniform_real_distribution<double> xy(0.0, 60000.0);
    std::uniform_int_distribution<int> group(-1, 2), flags(0, 7);
    for (int i = 0; i < count; ++i) {
      things.push_back(std::make_unique<Thing>());
      Thing* t = things.back().get();
      t->SetID(firstId + i);
      t->at = {xy(rng), xy(rng), 1000.0};
      t->SetFlags(flags(rng));
      obj.entries.push_back({firstId + i, group(rng), t});
    }
  }
  // The manager's walk, kept to the objects within the radius.
  std::vector<int> Expected(int group, int mask, const PositionClass& c, double radius) {
    std::vector<int> ids;
    for (const Entry& e : obj.entries) {
      const double dx = e.thing->at.x - c.x, dy = e.thing->at.y - c.y;
      if ((group == -1 || e.group == group) && (e.thing->GetFlags() & mask) == mask &&
          dx * dx + dy * dy <= radius * radius)
        ids.push_back(e.id);
    }
    return ids;
  }
  std::vector<int> Near(int group, int mask, const PositionClass& c, float radius, int stopAt = -1, int* found = nullptr) {
    Seen s{};
    s.r.groupId = group;
    s.r.flagMask = mask;
    s.r.callback = record;
    s.stopAt = stopAt;
    const int id = objWalkNear(&s.r, c, radius);
    if (found) *found = id;
    return s.ids;
  }

  std::mt19937 rng{11};
  WalkingOBJ obj;
  NearWLD wld;
  std::vector<std::unique_ptr<Thing>> things;
};

TEST_F(ObjectsNearTest, TheNearWalkIsTheManagersWalkWithinTheRadius) {
  AddThings(300, 1);
  struct Case {
    int group, mask;
    PositionClass at;
    float radius;
  };
  const Case cases[] = {{-1, 0, {30000, 30000, 0}, 9000}, {0, 0, {30000, 30000, 0}, 9000},
                        {1, 2, {5000, 50000, 0}, 22000},  {2, 5, {59000, 100, 0}, 40000},
                        {0, 1, {30000, 30000, 0}, 1e6f},  {1, 0, {-9e5, 0, 0}, 1000}};
  for (const Case& c : cases) {
    const std::vector<int> expected = Expected(c.group, c.mask, c.at, c.radius);
    EXPECT_EQ(expected, Near(c.group, c.mask, c.at, c.radius)) << c.group << " " << c.mask << " " << c.radius;
  }
  // Newer objects of a group are learnt when they first come near; the older answers hold.
  AddThings(50, 400);
  for (const Case& c : cases)
    EXPECT_EQ(Expected(c.group, c.mask, c.at, c.radius), Near(c.group, c.mask, c.at, c.radius));
  // A callback's 1 ends the walk with that id.
  const std::vector<int> all = Expected(-1, 0, {30000, 30000, 0}, 20000);
  ASSERT_GT(all.size(), 4u);
  int found = 0;
  const std::vector<int> upTo = Near(-1, 0, {30000, 30000, 0}, 20000, all[3], &found);
  EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + 4), upTo);
  EXPECT_EQ(all[3], found);
}

TEST_F(ObjectsNearTest, GroupsAreWalkedOnlyWhenANewerObjectComes) {
  AddThings(200, 1);
  Near(1, 0, {30000, 30000, 0}, 60000);
  const int learnt = obj.walks;
  EXPECT_GT(learnt, 0);
  for (int k = 0; k < 20; ++k) Near(1, 0, {30000, 30000, 0}, 60000);
  Near(-1, 0, {30000, 30000, 0}, 60000);
  EXPECT_EQ(learnt, obj.walks);
  AddThings(1, 500);
  obj.entries.back().group = 1;
  EXPECT_EQ(Expected(1, 0, {30000, 30000, 0}, 60000), Near(1, 0, {30000, 30000, 0}, 60000));
  EXPECT_GT(obj.walks, learnt);
}

TEST_F(ObjectsNearTest, WithoutAGridTheManagerWalksThemAll) {
  AddThings(100, 1);
  wld.grid = false;
  EXPECT_EQ(Expected(2, 1, {0, 0, 0}, 1e9), Near(2, 1, {0, 0, 0}, 10.0f));
  g_ObjWorld.wld = nullptr;
  EXPECT_EQ(Expected(0, 0, {0, 0, 0}, 1e9), Near(0, 0, {0, 0, 0}, 10.0f));
}

}  // namespace
