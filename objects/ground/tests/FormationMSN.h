// The mission manager of the formation tests and benchmark: it creates objects through the
// object manager, keeps the mission time, answers the formation queries from a table the test
// writes and the sides as the mission does, by the objects' ENEMY flag (a group's own units are
// no enemies to each other).
#pragma once
#include <array>
#include <vector>

#include "WeaponWorld.h"

class FormationMSN final : public weapontest::FakeMSN {
 public:
  struct Formation {
    std::vector<std::array<int16_t, 4>> positions;  // per object: the unit index on each level
    std::vector<std::array<float, 3>> offsets;      // per object: right, forward, up from the lead
    int sizes[3] = {1, 1, 1};                       // msnGetFormationSize by level
  };
  int msnCreateObject(int classId, int groupId, void* record) override {
    return obj ? obj->objCreateObject(classId, groupId, record) : -1;
  }
  float msnGetMissionTime() override { return time; }
  void msnGetFormationOffset(int f, int n, const int16_t*, float out[3]) override {
    out[0] = out[1] = out[2] = 0.0f;
    if (f < 0 || f >= int(formations.size()) || n < 0 || n >= int(formations[size_t(f)].offsets.size())) return;
    for (int k = 0; k < 3; ++k) out[k] = formations[size_t(f)].offsets[size_t(n)][size_t(k)];
  }
  int msnGetFormationSize(int f, int level) override {
    return f >= 0 && f < int(formations.size()) && level >= 0 && level < 3 ? formations[size_t(f)].sizes[level] : 1;
  }
  const int16_t* msnGetFormationPosition(int f, int n) override {
    if (f < 0 || f >= int(formations.size()) || n < 0 || n >= int(formations[size_t(f)].positions.size())) return nullptr;
    return formations[size_t(f)].positions[size_t(n)].data();
  }
  int msnGetObjectOpposingSide(BaseObjectClass* o) override { return o && (o->GetFlags() & enemy) ? friendly : enemy; }
  int msnGetRelationById(int a, int b) override {
    BaseObjectClass *x = obj ? obj->objGetObject(a) : nullptr, *y = obj ? obj->objGetObject(b) : nullptr;
    if (!x || !y) return 2;
    return (x->GetFlags() & enemy) == (y->GetFlags() & enemy) ? 1 : 0;
  }
  // The side flags, from the object manager's names.
  void SetSides(OBJInterface* manager) {
    obj = manager;
    friendly = manager->objGetNamedValue("FRIENDLY");
    enemy = manager->objGetNamedValue("ENEMY");
  }
  OBJInterface* obj = nullptr;
  int friendly = 0, enemy = 0;
  float time = 0.0f;
  std::vector<Formation> formations;
};
