// The flight probe's part for the runs that watch weapons, ground units and formations, which
// the mission's own log keeps only where the player's flight is concerned:
// - at every screenshot key, each formation group of the ground (the mission's ground groups):
//   where its lead stands, and where the camera puts each member and a point 40 m behind it
//   (where a boat's wake runs), for the picture the key takes;
// - with KESH_E2E_SHOWS_LOG=1, once a frame: a store the frame finds off its carrier (its type,
//   launcher, target and place) and its end (where it was last), and each change of a ground
//   unit's target.
#include <cmath>
#include <cstdlib>
#include <map>

#include "FlightProbeShows.h"

#include "FlightProbeWrite.h"
#include "Shell.h"
#include "interfaces/obj.h"
#include "interfaces/weapons.h"
#include "shell/Switches.h"

namespace {

template <class T>
T* kindOf(BaseObjectClass* object, int kind) {
  void* p = nullptr;
  return object && object->GetInterface(kind, &p) ? static_cast<T*>(p) : nullptr;
}

const char* typeOf(BaseObjectClass* object) {
  auto* info = kindOf<ObjectInfoClass>(object, OBJECT_KIND_INFO);
  const char* name = info ? info->GetTypeName() : nullptr;
  return name ? name : "";
}

PositionClass placeOf(BaseObjectClass* object) {
  PositionClass p{};
  if (auto* motion = kindOf<ObjectMotionClass>(object, OBJECT_KIND_MOTION)) motion->GetPosition(&p);
  return p;
}

// A walk over one group's objects, calling `each` for every object.
template <class F>
void eachOf(OBJInterface* obj, const char* group, F each) {
  struct Walk : ObjectEnumerationRecord {
    F* each;
  } walk{};
  walk.mode = 0;
  walk.groupId = obj->objGetGroupID(group);
  walk.each = &each;
  walk.callback = [](BaseObjectClass* object, ObjectEnumerationRecord* r) {
    if (object) (*static_cast<Walk*>(r)->each)(object);
    return 0;
  };
  if (walk.groupId != -1) obj->objEnumerateObjects(0, 1, &walk);
}

int g_Shots = 0, g_Frames = 0;
struct Store {
  PositionClass last;
  int seen;  // this frame
};
std::map<int, Store> g_Stores;
std::map<int, int> g_Targets;  // ground unit: the target last logged

void logFormations(OBJInterface* obj, CameraClass* camera, int shot) {
  eachOf(obj, "MarchlineGroup", [&](BaseObjectClass* group) {
    const PositionClass lead = placeOf(group);
    VectorClass s{-1.0f, -1.0f, -1.0f};
    camera->ProjectWorldPoint(&s, &lead);
    e2eProbeWrite(ProbeLine("group-lead")
                      .add("group", group->GetID())
                      .add("x_m", lead.x, 1)
                      .add("y_m", lead.y, 1)
                      .add("z_m", lead.z, 1)
                      .add("shot", shot)
                      .add("column_px", s.x, 0)
                      .add("row_px", s.z, 0));
    auto* members = kindOf<FormationGroupClass>(group, OBJECT_KIND_FORMATION);
    for (int i = 0; members && i < members->GetMemberCount(); ++i) {
      BaseObjectClass* unit = obj->objGetObject(members->GetMemberID(i));
      auto* motion = kindOf<ObjectMotionClass>(unit, OBJECT_KIND_MOTION);
      if (!motion) continue;
      PositionClass u{};
      VectorClass ahead{}, at{}, behind{};
      motion->GetPosition(&u);
      motion->GetForward(&ahead);
      const PositionClass back{u.x - 40.0 * ahead.x, u.y - 40.0 * ahead.y, u.z - 40.0 * ahead.z};
      camera->ProjectWorldPoint(&at, &u);
      camera->ProjectWorldPoint(&behind, &back);
      e2eProbeWrite(ProbeLine("group-member")
                        .add("group", group->GetID())
                        .add("member", i)
                        .add("type", typeOf(unit))
                        .add("shot", shot)
                        .add("column_px", at.x, 0)
                        .add("row_px", at.z, 0)
                        .add("behind_column_px", behind.x, 0)
                        .add("behind_row_px", behind.z, 0));
    }
  });
}

void logWeapons(OBJInterface* obj) {
  for (auto& [id, store] : g_Stores) store.seen = 0;
  eachOf(obj, "MissileGroup", [&](BaseObjectClass* missile) {
    auto* mount = kindOf<ObjectMountClass>(missile, OBJECT_KIND_MOUNT);
    if (mount && mount->IsMounted()) return;
    const PositionClass p = placeOf(missile);
    auto [at, fresh] = g_Stores.try_emplace(missile->GetID(), Store{p, 1});
    at->second = {p, 1};
    if (!fresh) return;
    auto* info = kindOf<ObjectInfoClass>(missile, OBJECT_KIND_INFO);
    e2eProbeWrite(ProbeLine("store-off")
                      .add("frame", g_Frames)
                      .add("id", missile->GetID())
                      .add("type", typeOf(missile))
                      .add("launcher", info ? info->GetState(MISSILE_STATE_LAUNCHER) : -1)
                      .add("target", info ? info->GetState(MISSILE_STATE_TARGET) : -1)
                      .add("x_m", p.x, 1)
                      .add("y_m", p.y, 1)
                      .add("z_m", p.z, 1));
  });
  for (auto it = g_Stores.begin(); it != g_Stores.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    const PositionClass& p = it->second.last;
    e2eProbeWrite(ProbeLine("store-gone")
                      .add("frame", g_Frames)
                      .add("id", it->first)
                      .add("x_m", p.x, 1)
                      .add("y_m", p.y, 1)
                      .add("z_m", p.z, 1));
    it = g_Stores.erase(it);
  }
  eachOf(obj, "LandunitGroup", [&](BaseObjectClass* unit) {
    auto* orders = kindOf<ObjectOrdersClass>(unit, OBJECT_KIND_ORDERS);
    const int target = orders ? orders->GetTargetID() : -1;
    auto [at, fresh] = g_Targets.try_emplace(unit->GetID(), -1);
    if (at->second == target) return;
    at->second = target;
    e2eProbeWrite(ProbeLine("ground-target")
                      .add("frame", g_Frames)
                      .add("id", unit->GetID())
                      .add("type", typeOf(unit))
                      .add("target", target));
  });
}

}  // namespace

void e2eShowsBeginSession() {
  g_Shots = g_Frames = 0;
  g_Stores.clear();
  g_Targets.clear();
}

void e2eShowsFrame(OBJInterface* obj, CameraClass* camera, bool shotKey) {
  ++g_Frames;
  if (!obj) return;
  // Shot001 is the loading screen's.
  if (shotKey && camera) logFormations(obj, camera, ++g_Shots + 1);
  static const bool logging = [] {
    const char* v = switchText(KeshSwitch::E2eShowsLog);
    return v && *v == '1';
  }();
  if (logging) logWeapons(obj);
}
