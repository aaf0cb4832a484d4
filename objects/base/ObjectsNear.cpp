#include "ObjectsNear.h"

#include <algorithm>
#include <vector>

#include "ObjectWorld.h"
#include "interfaces/wld.h"

namespace {

// The ids of a group's members up to the highest id the manager held when they were learnt.
// A group is fixed when an object is made and ids are never given again, so what was learnt
// stays true; only a newer id needs the group walked again.
struct GroupIds {
  int group = -1;
  int highest = 0;
  std::vector<int> members;  // ascending, as the manager walks
};

struct IdWalk {
  ObjectEnumerationRecord r;
  std::vector<int>* ids;
};

int collectId(BaseObjectClass* o, ObjectEnumerationRecord* r) {
  reinterpret_cast<IdWalk*>(r)->ids->push_back(o->GetID());
  return 0;
}

struct NearState {
  OBJInterface* obj = nullptr;
  std::vector<GroupIds> groups;
} s_State;

void walkIds(OBJInterface* obj, int group, std::vector<int>* ids) {
  ids->clear();
  IdWalk w{};
  w.r.mode = 0;
  w.r.groupId = group;
  w.r.callback = collectId;
  w.ids = ids;
  obj->objEnumerateObjects(0, 1, &w.r);
}

bool inGroup(OBJInterface* obj, int group, int id) {
  if (group == -1) return true;
  if (s_State.obj != obj) {
    s_State.groups.clear();
    s_State.obj = obj;
  }
  GroupIds* g = nullptr;
  for (GroupIds& k : s_State.groups)
    if (k.group == group) g = &k;
  if (!g) {
    s_State.groups.push_back({group, 0, {}});
    g = &s_State.groups.back();
  }
  if (id > g->highest) {
    std::vector<int> all;
    walkIds(obj, -1, &all);
    g->highest = all.empty() ? 0 : all.back();
    walkIds(obj, group, &g->members);
  }
  return std::binary_search(g->members.begin(), g->members.end(), id);
}

}  // namespace

void objWalkNearReset() { s_State = {}; }

int objWalkNear(ObjectEnumerationRecord* r, const PositionClass& centre, float radius) {
  OBJInterface* obj = g_ObjWorld.obj;
  if (!obj || !r) return -1;
  WLDInterface* wld = g_ObjWorld.wld;
  // A search asks often and finds few: no allocation unless many are near.
  constexpr int kLocal = 64;
  BaseObjectClass* local[kLocal];
  std::vector<BaseObjectClass*> more;
  BaseObjectClass** near = local;
  int n = wld ? wld->wldGetObjectsNear(&centre, radius, local, kLocal) : -1;
  if (n < 0) return obj->objEnumerateObjects(0, 1, r);
  if (n > kLocal) {
    more.resize(static_cast<size_t>(n));
    near = more.data();
    n = std::min(n, wld->wldGetObjectsNear(&centre, radius, near, n));
  }
  for (int i = 0; i < n; ++i) {
    BaseObjectClass* o = near[i];
    if ((o->GetFlags() & r->flagMask) != r->flagMask) continue;
    const int id = o->GetID();
    if (!inGroup(obj, r->groupId, id)) continue;
    if (r->callback && r->callback(o, r) == 1) return id;
  }
  return -1;
}
