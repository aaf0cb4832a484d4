// The flight probe's view of the player's own doings, for the runs that drive him by his keys:
// - where the player starts: place, heading and speed at the first frame he is there;
// - the player's gear and flaps as the aircraft answers them, at the first frame and whenever
//   they change, with the probe's frame count (frame 1 is the flight's first);
// - the mission's event log as the real mode keeps it: each entry when it appears and again when
//   its producer replaces it (a gun burst's count at the burst's end), with the flight's time
//   from the first frame (the object manager's trace's clock, within a frame);
// - with the word `duel` in KESH_E2E_FIGHT, a staged gun line: once another player's aircraft
//   has flown here for 10 frames and the player's gun trigger is down, the player is held 100 m
//   behind it on its nose's line, at its velocity, for 200 frames or until it is gone (the run's
//   burst, however late the run lets him fire); then he flies on level at his height, heading and
//   speed from before the hold, not in the other's tumble;
// - with the word `strafe`, a staged gun pass: from frame 10 the player is held 300 m short of
//   the nearest ground object of the target area around him, 25 m above it, on the line of his
//   start heading, nose on it and flying at 120 m/s, for 150 frames or until it is gone; then
//   let go level on his start heading.
#include <cmath>
#include <cstring>
#include <vector>

#include "Borrowed.h"
#include "FlightProbeWrite.h"
#include "Shell.h"
#include "MatrixClass.h"
#include "Position2Class.h"
#include "VectorClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/ctl.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "shell/Switches.h"

namespace {

struct PlayerProbe {
  int frames = 0, started = 0, gear = -1, flaps = -1;
  int duel = 0, copyId = -1, copyFrames = 0, placed = 0, released = 0;
  // The player's flight just before the hold, taken up again after it.
  PositionClass before{};
  VectorClass beforeVelocity{}, beforeAngles{};
  MatrixClass beforeTurn{};
  int strafe = 0, groundId = -1, strafed = 0;
  double startHeading = 0;
  static constexpr int kStrafeFrom = 10, kStrafeFrames = 150;
  static constexpr double kShort = 300.0, kAbove = 25.0, kPassSpeed = 120.0;
  static constexpr int kHeldFrames = 200;
  static constexpr double kBehind = 100.0;  // metres: a round takes 3 frames to it
  float missionStart = 0;
  std::vector<MissionEventRecord> seen;
} g_Probe;

void logEvent(const char* how, int index, const MissionEventRecord& e) {
  e2eProbeWrite(ProbeLine("log-event")
                    .add("index", index)
                    .add("how", how)
                    .add("kind", e.kind)
                    .add("by", e.actorId)
                    .add("on", e.objectId)
                    .add("count", e.count)
                    .add("type", e.value)
                    .add("ids", std::vector<int>{e.further[0], e.further[1]})
                    .add("time_s", e.time - g_Probe.missionStart, 2));
}

bool sameEvent(const MissionEventRecord& a, const MissionEventRecord& b) {
  return a.kind == b.kind && a.count == b.count && a.actorId == b.actorId && a.objectId == b.objectId &&
         a.value == b.value && a.further[0] == b.further[0] && a.further[1] == b.further[1];
}

void watchEvents() {
  Borrowed<MSNInterface> msn("MSN");
  MissionStatusClass* status = nullptr;
  if (!msn || !msn->msnGetMissionStatus(&status) || !status || !status->m_Events) return;
  const int count = status->m_EventCount < 0 ? 0 : status->m_EventCount;
  for (int i = 0; i < count; ++i) {
    const MissionEventRecord& e = status->m_Events[i];
    if (size_t(i) >= g_Probe.seen.size()) {
      g_Probe.seen.push_back(e);
      logEvent("logged", i, e);
    } else if (!sameEvent(g_Probe.seen[size_t(i)], e)) {
      g_Probe.seen[size_t(i)] = e;
      logEvent("updated", i, e);
    }
  }
}

void watchPlayer() {
  Borrowed<OBJInterface> obj("OBJ");
  void *p = nullptr, *motion = nullptr;
  const int id = obj ? obj->objGetPlayerObjectID() : -1;
  if (id == -1 || !obj->objGetObjectInterface(id, OBJECT_KIND_INFO, &p) || !p) return;
  auto* info = static_cast<ObjectInfoClass*>(p);
  if (!g_Probe.started && obj->objGetObjectInterface(id, OBJECT_KIND_MOTION, &motion) && motion) {
    g_Probe.started = 1;
    g_Probe.startHeading = info->GetHeading();
    PositionClass at{};
    VectorClass v{};
    static_cast<ObjectMotionClass*>(motion)->GetPosition(&at);
    static_cast<ObjectMotionClass*>(motion)->GetVelocity(&v);
    e2eProbeWrite(ProbeLine("player-start")
                      .add("id", id)
                      .add("x_m", at.x, 1)
                      .add("y_m", at.y, 1)
                      .add("z_m", at.z, 1)
                      .add("heading_deg", info->GetHeading() * 57.29578, 1)
                      .add("speed_mps", std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1)
                      .add("frame", g_Probe.frames));
  }
  const int gear = info->GetState(ACFT_STATE_GEAR_DOWN), flaps = info->GetState(ACFT_STATE_FLAPS);
  if (gear != g_Probe.gear || flaps != g_Probe.flaps) {
    e2eProbeWrite(ProbeLine("player-gear").add("gear", gear).add("flaps", flaps).add("frame", g_Probe.frames));
  }
  g_Probe.gear = gear;
  g_Probe.flaps = flaps;
}

template <class T>
T* kindOf(OBJInterface* obj, int id, int kind) {
  void* p = nullptr;
  return obj->objGetObjectInterface(id, kind, &p) ? static_cast<T*>(p) : nullptr;
}

struct CopyWalk : ObjectEnumerationRecord {
  int found = -1;
  static int Take(BaseObjectClass* object, ObjectEnumerationRecord* record) {
    if (!object || !object->IsActive()) return 0;
    static_cast<CopyWalk*>(record)->found = object->GetID();
    return 1;
  }
};

// The other player's aircraft as this program has it (a network copy): the player's aircraft
// goes behind it, aligned with its flight path, so that a burst from the nose meets it.
// The player's jet put where a hold wants it, all four of its motion's parts at once.
void putPlayer(ObjectMotionClass* own, const MatrixClass& turn, const VectorClass& angles, const PositionClass& at,
               const VectorClass& velocity) {
  own->SetOrientation(&turn);
  own->SetAngles(&angles);
  own->SetPosition(&at);
  own->SetVelocity(&velocity);
}

void releaseDuel(OBJInterface* obj, int player) {
  g_Probe.released = 1;
  auto* own = kindOf<ObjectMotionClass>(obj, player, OBJECT_KIND_MOTION);
  if (!own) return;
  PositionClass at{};
  own->GetPosition(&at);
  at.z = g_Probe.before.z;
  putPlayer(own, g_Probe.beforeTurn, g_Probe.beforeAngles, at, g_Probe.beforeVelocity);
  e2eProbeWrite(ProbeLine("duel-release").add("player", player).add("z_m", at.z, 0).add("frame", g_Probe.frames));
}

void stageDuel() {
  if (!g_Probe.duel || g_Probe.released) return;
  Borrowed<OBJInterface> obj("OBJ");
  if (!obj) return;
  const int player = obj->objGetPlayerObjectID();
  if (player == -1) return;
  if (g_Probe.placed >= PlayerProbe::kHeldFrames) return releaseDuel(obj.get(), player);
  if (g_Probe.copyId == -1) {
    CopyWalk w{};
    // Copies are made ungrouped: every object that flies and is another's.
    w.mode = 0;
    w.groupId = -1;
    w.flagMask = obj->objGetNamedValue("AIR") | obj->objGetNamedValue("REMOTEOBJECT");
    w.callback = &CopyWalk::Take;
    obj->objEnumerateObjects(0, 1, &w);
    g_Probe.copyId = w.found;
    g_Probe.copyFrames = 0;
    return;
  }
  // Its first states have come by then: it flies at its owner's velocity.
  if (++g_Probe.copyFrames < 10) return;
  if (!g_Probe.placed) {
    Borrowed<CTLInterface> ctl("CTL");
    if (!ctl || !ctl->ctlIsControlDown(ctl->ctlGetControlId("GUN_TRIGGER_1"))) return;
  }
  auto* copy = kindOf<ObjectMotionClass>(obj.get(), g_Probe.copyId, OBJECT_KIND_MOTION);
  auto* own = kindOf<ObjectMotionClass>(obj.get(), player, OBJECT_KIND_MOTION);
  if (!copy || !own) {
    // Gone (shot down): the player flies on by himself.
    if (g_Probe.placed) g_Probe.placed = PlayerProbe::kHeldFrames;
    g_Probe.copyId = -1;
    return;
  }
  PositionClass at{};
  VectorClass v{}, angles{};
  MatrixClass turn{};
  copy->GetPosition(&at);
  copy->GetVelocity(&v);
  copy->GetOrientation(&turn);
  copy->GetAngles(&angles);
  const double speed = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  if (speed < 1.0) return;
  // Along its nose, not its path: at the same velocity a round moves, seen from the target,
  // along the shooter's nose alone.
  VectorClass nose{};
  copy->GetForward(&nose);
  const double n = std::sqrt(double(nose.x) * nose.x + double(nose.y) * nose.y + double(nose.z) * nose.z);
  if (n < 0.5) return;
  const double back = PlayerProbe::kBehind / n;
  PositionClass behind{at.x - nose.x * back, at.y - nose.y * back, at.z - nose.z * back};
  if (!g_Probe.placed) {
    own->GetPosition(&g_Probe.before);
    own->GetVelocity(&g_Probe.beforeVelocity);
    own->GetAngles(&g_Probe.beforeAngles);
    own->GetOrientation(&g_Probe.beforeTurn);
  }
  putPlayer(own, turn, angles, behind, v);
  if (g_Probe.placed++) return;
  e2eProbeWrite(ProbeLine("duel")
                    .add("player", player)
                    .add("behind_m", PlayerProbe::kBehind, 0)
                    .add("aircraft", g_Probe.copyId)
                    .add("x_m", at.x, 1)
                    .add("y_m", at.y, 1)
                    .add("z_m", at.z, 1)
                    .add("speed_mps", speed, 1)
                    .add("frame", g_Probe.frames));
}

// The target area's ground object nearest the player: a gun of a target area, not a mission
// group's.
int nearestTargetObject(OBJInterface* obj, MSNInterface* msn, const PositionClass& from) {
  Position2Class at{from.x, from.y};
  const int area = msn->msnFindNearestTargetArea(&at, -1);
  int best = -1;
  double bestDistance = 0;
  const int count = area == -1 ? 0 : msn->msnCountTargetsOfType(area, -1);
  for (int n = 0; n < count; ++n) {
    // Targets the terrain draws answer -1.
    const int id = msn->msnGetNthTargetObjectId(area, -1, n);
    auto* motion = id == -1 ? nullptr : kindOf<ObjectMotionClass>(obj, id, OBJECT_KIND_MOTION);
    if (!motion) continue;
    PositionClass p{};
    motion->GetPosition(&p);
    const double d = std::hypot(p.x - from.x, p.y - from.y);
    if (best == -1 || d < bestDistance) best = id, bestDistance = d;
  }
  return best;
}

void stageStrafe() {
  if (!g_Probe.strafe || g_Probe.frames < PlayerProbe::kStrafeFrom || g_Probe.strafed >= PlayerProbe::kStrafeFrames)
    return;
  Borrowed<OBJInterface> obj("OBJ");
  Borrowed<MSNInterface> msn("MSN");
  if (!obj || !msn) return;
  const int player = obj->objGetPlayerObjectID();
  auto* own = player == -1 ? nullptr : kindOf<ObjectMotionClass>(obj.get(), player, OBJECT_KIND_MOTION);
  if (!own) return;
  if (g_Probe.groundId == -1) {
    PositionClass at{};
    own->GetPosition(&at);
    g_Probe.groundId = nearestTargetObject(obj.get(), msn.get(), at);
    if (g_Probe.groundId == -1) {
      g_Probe.strafed = PlayerProbe::kStrafeFrames;
      e2eProbeWrite(ProbeLine("strafe-none").add("frame", g_Probe.frames));
      return;
    }
  }
  auto* ground = kindOf<ObjectMotionClass>(obj.get(), g_Probe.groundId, OBJECT_KIND_MOTION);
  BaseObjectClass* object = obj->objGetObject(g_Probe.groundId);
  const double h = g_Probe.startHeading;
  PositionClass aim{}, from{};
  const bool gone = !ground || !object || !object->IsActive() || ++g_Probe.strafed >= PlayerProbe::kStrafeFrames;
  if (gone) {
    // Let go level where he is, nose on the start heading, so that he flies on by himself.
    g_Probe.strafed = PlayerProbe::kStrafeFrames;
    own->GetPosition(&from);
    aim = PositionClass{from.x + std::sin(h), from.y + std::cos(h), from.z};
    e2eProbeWrite(ProbeLine("strafe-release").add("player", player).add("frame", g_Probe.frames));
  } else {
    ground->GetPosition(&aim);
    aim.z += 1.0;
    from = PositionClass{aim.x - std::sin(h) * PlayerProbe::kShort, aim.y - std::cos(h) * PlayerProbe::kShort,
                         aim.z + PlayerProbe::kAbove};
  }
  // Rows right, forward, up: the nose on the aim point, wings level.
  const double fx = aim.x - from.x, fy = aim.y - from.y, fz = aim.z - from.z;
  const double n = std::sqrt(fx * fx + fy * fy + fz * fz), flat = std::hypot(fx, fy);
  const VectorClass f{float(fx / n), float(fy / n), float(fz / n)};
  const VectorClass r{float(fy / flat), float(-fx / flat), 0.0f};
  const VectorClass u{r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};
  const MatrixClass turn{{r, f, u}};
  const VectorClass angles{float(std::asin(f.z)), float(std::atan2(fx, fy)), 0.0f};
  const VectorClass v{float(f.x * PlayerProbe::kPassSpeed), float(f.y * PlayerProbe::kPassSpeed),
                      float(f.z * PlayerProbe::kPassSpeed)};
  putPlayer(own, turn, angles, from, v);
  if (gone || g_Probe.strafed > 1) return;
  e2eProbeWrite(ProbeLine("strafe")
                    .add("player", player)
                    .add("short_m", PlayerProbe::kShort, 0)
                    .add("object", g_Probe.groundId)
                    .add("x_m", aim.x, 1)
                    .add("y_m", aim.y, 1)
                    .add("z_m", aim.z, 1)
                    .add("frame", g_Probe.frames));
}

}  // namespace

void e2eProbePlayerBegin() {
  g_Probe = PlayerProbe{};
  const char* fight = switchText(KeshSwitch::E2eFight);
  g_Probe.duel = fight && std::strstr(fight, "duel") != nullptr;
  g_Probe.strafe = fight && std::strstr(fight, "strafe") != nullptr;
}

void e2eProbePlayerFrame() {
  if (++g_Probe.frames == 1) {
    Borrowed<MSNInterface> msn("MSN");
    g_Probe.missionStart = msn ? msn->msnGetMissionTime() : 0;
  }
  watchPlayer();
  watchEvents();
  stageDuel();
  stageStrafe();
}

// What the last frame logged, before the mission's end adds its own entry.
void e2eProbePlayerEnd() { watchEvents(); }
