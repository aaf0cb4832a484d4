// The flight probe's part for the cockpit's avionics (called from FlightProbeModule.cpp):
// - at every screenshot key, for the frame the picture shows: where the cockpit camera puts the
//   directions 10 and 5 degrees above, level with and 5 degrees below the eye straight ahead, and
//   where a release of the selected store (in the air's drag) would come down; the player's place,
//   height, velocity and angles; every aircraft's place and side; the radar's mode and lock;
// - each frame, an object's radar state or target toward someone as it changes.
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "FlightProbeAvionics.h"
#include "Borrowed.h"
#include "FlightProbeWrite.h"
#include "Shell.h"
#include "interfaces/aircraft.h"
#include "interfaces/avn.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"
#include "interfaces/vmg.h"
#include "interfaces/weapons.h"

namespace {

// Once a frame this checks that the current camera is the main one, logs what a screenshot key
// asks for, reports radar changes, and last projects the sight lines and a simulated store fall
// through the cockpit camera. The key's picture shows the frame before, so logging reads the sight
// kept in g.last and has to run ahead of the new measurement. The enumeration callbacks get no
// context of their own and share the state through g, which e2eAvionicsBegin must reset before a
// flight's first frame.
constexpr double kDegrees = 57.29578;

// What one frame showed, kept for the screenshot key of the next.
struct Sight {
  // Set once the player's motion was read; while it is 0 no player, elevation or fall record is
  // written.
  int valid = 0;
  float lod = 0;
  // Index 0 to 3 stands for 10, 5, 0 and -5 degrees; measure and logShot each hold that table, so
  // change both together.
  int column[4] = {}, row[4] = {};
  // Set apart from valid, since a sight can be good with no fall to report, as with the player at
  // ground height.
  int fall = 0;
  double fallHeight = 0, fallRange = 0, drag = 0;
  int impactColumn = 0, impactRow = 0;
  PositionClass player{};
  // Angles are in radians: x pitch, y heading, z roll.
  VectorClass velocity{}, angles{};
  double ground = 0;
};

struct State {
  int shots = 0;
  // logShot and logEmitter read last, while measure fills now.
  Sight last, now;
  std::map<int, std::array<int, 3>> radars;  // object: state, target, reaching the player
  int friendlyFlag = 0, frame = 0, playerId = -1;
  PositionClass playerAt{};
} g;

double groundAt(TERInterface* ter, double x, double y) {
  // The higher of land and water counts, never below 0: a sea bed at -40 with water at 0 gives 0.
  return std::fmax(0.0, std::fmax(ter->terGetHeight(x, y), ter->terGetWaterHeight(x, y)));
}

// The selected store's drag factor (per metre: the deceleration over the speed squared) in air
// of the given density; 0 without a store.
double storeDrag(BaseObjectClass* player, double density) {
  void* p = nullptr;
  if (!player->GetInterface(OBJECT_KIND_INFO, &p) || !p) return 0;
  void* item = nullptr;
  if (!static_cast<ObjectInfoClass*>(p)->GetObjectValue(ACFT_ITEM_SELECTED_STORE, &item) || !item) return 0;
  void* info = nullptr;
  if (!static_cast<BaseObjectClass*>(item)->GetInterface(OBJECT_KIND_INFO, &info) || !info) return 0;
  void* record = nullptr;
  static_cast<ObjectInfoClass*>(info)->GetTypeRecord(&record);
  auto* type = static_cast<const WeaponTypeRecord*>(record);
  // Keeps the division below from a zero or negative mass; the store then falls without drag.
  if (!type || !(type->mass > 0)) return 0;
  // With density 1.2, drag 0.2, area 0.05 and mass 250 this gives 0.000024 per metre, so a store
  // at 200 m/s loses 0.96 m/s each second.
  return 0.5 * density * type->subsonicDrag * type->referenceArea / type->mass;
}

// Is the camera the one the view manager puts at the eye (not the TV's, not the mirror's)?
bool isMainCamera(CameraClass* camera, VMGInterface* vmg) {
  PositionClass eye{}, view{};
  camera->GetPosition(&eye);
  vmg->vmgGetViewPosition(&view);
  MatrixClass a = MatrixClass::Identity(), b = MatrixClass::Identity();
  camera->GetOrientation(&a);
  vmg->vmgGetViewOrientation(&b);
  const double d = std::fabs(eye.x - view.x) + std::fabs(eye.y - view.y) + std::fabs(eye.z - view.z);
  const double dot = a.row[1].x * b.row[1].x + a.row[1].y * b.row[1].y + a.row[1].z * b.row[1].z;
  // Row 1 is the forward axis, and 0.9999 allows about 0.8 degrees between the two. Roll about
  // that axis is not compared.
  return d < 0.05 && dot > 0.9999;
}

void measure(CameraClass* camera, BaseObjectClass* player, TERInterface* ter, ENVInterface* env) {
  Sight& s = g.now;
  // Cleared first, so that an early return leaves an invalid sight instead of the previous frame's
  // numbers.
  s = Sight{};
  void* m = nullptr;
  if (!player->GetInterface(OBJECT_KIND_MOTION, &m) || !m) return;
  auto* motion = static_cast<ObjectMotionClass*>(m);
  motion->GetPosition(&s.player);
  motion->GetVelocity(&s.velocity);
  motion->GetAngles(&s.angles);
  s.ground = groundAt(ter, s.player.x, s.player.y);
  s.valid = 1;
  s.lod = camera->GetLodFactor();
  PositionClass eye{};
  MatrixClass turn = MatrixClass::Identity();
  camera->GetPosition(&eye);
  camera->GetOrientation(&turn);
  auto at = [&](const PositionClass& p, int* column, int* row) {
    VectorClass v{};
    camera->ProjectWorldPoint(&v, &p);
    *column = int(std::lround(v.x));
    *row = int(std::lround(v.z));
  };
  // Only the level part of the forward axis is used, so the elevations count from the true
  // horizontal however far the camera is pitched.
  const double fx = turn.row[1].x, fy = turn.row[1].y, length = std::sqrt(fx * fx + fy * fy);
  // Looking straight up or down there is no heading to normalise; the columns and rows then stay
  // 0.
  if (length > 1e-3) {
    const int degrees[4] = {10, 5, 0, -5};
    for (int i = 0; i < 4; ++i) {
      const double e = degrees[i] / kDegrees, d = 1e4;
      // A point 10 km off along the elevation: at 10 degrees it lies 9848 m out and 1736 m above
      // the eye.
      PositionClass p{eye.x + fx / length * std::cos(e) * d, eye.y + fy / length * std::cos(e) * d,
                      eye.z + std::sin(e) * d};
      at(p, &s.column[i], &s.row[i]);
    }
  }
  // The store's fall from the jet's centre, stepped finely: gravity and a drag along the
  // velocity, in the air's density at half the height.
  const double h = s.player.z - s.ground, gravity = env ? env->envGetGravity() : 9.81;
  // Leaves fall at 0 but the sight valid, so the player and elevation records are still written.
  if (!(h > 0) || !(gravity > 0)) return;
  s.drag = storeDrag(player, env ? env->envGetAirDensity(float(s.ground + h * 0.5)) : 1.2);
  double x = 0, y = 0, z = h, vx = s.velocity.x, vy = s.velocity.y, vz = s.velocity.z;
  const double dt = 0.002;
  // The step limit ends the loop after 400 s of simulated fall at the latest.
  for (int i = 0; i < 200000 && z > 0; ++i) {
    const double speed = std::sqrt(vx * vx + vy * vy + vz * vz), k = s.drag * speed;
    // The position moves by the velocity from the step's start; the new velocity counts from the
    // next step.
    const double nx = x + vx * dt, ny = y + vy * dt, nz = z + vz * dt;
    vx -= k * vx * dt;
    vy -= k * vy * dt;
    // vz is negative on the way down, so the drag term takes away from gravity: at -100 m/s with k
    // 0.002 the pull is 9.61 instead of 9.81.
    vz -= (gravity + k * vz) * dt;
    if (nz <= 0) {
      // The share of the last step above the surface: from 0.3 m to -0.1 m it is 0.75, and x and y
      // move by that much of the step.
      const double f = z / (z - nz);
      x += (nx - x) * f, y += (ny - y) * f, z = 0;
      break;
    }
    x = nx, y = ny, z = nz;
  }
  // x and y are offsets from the player; the surface is taken as level at the height below him.
  PositionClass impact{s.player.x + x, s.player.y + y, s.ground};
  at(impact, &s.impactColumn, &s.impactRow);
  s.fall = 1;
  s.fallHeight = h;
  s.fallRange = std::hypot(x, y);
}

int logAircraft(BaseObjectClass* object, ObjectEnumerationRecord*) {
  void *motion = nullptr, *info = nullptr;
  if (!object || !object->GetInterface(OBJECT_KIND_MOTION, &motion) || !motion ||
      !object->GetInterface(OBJECT_KIND_INFO, &info) || !info)
    return 0;
  PositionClass p{};
  static_cast<ObjectMotionClass*>(motion)->GetPosition(&p);
  // Needs g.friendlyFlag, which logShot looks up before it starts the enumeration.
  const int friendly = (object->GetFlags() & g.friendlyFlag) != 0;
  e2eProbeWrite(ProbeLine("shot-aircraft")
                    .add("n", g.shots)
                    .add("id", object->GetID())
                    .add("x_m", p.x, 1)
                    .add("y_m", p.y, 1)
                    .add("z_m", p.z, 1)
                    .add("heading_deg", static_cast<ObjectInfoClass*>(info)->GetHeading() * kDegrees, 2)
                    .add("friendly", bool(friendly)));
  return 0;
}

int logEmitter(BaseObjectClass* object, ObjectEnumerationRecord*);

void logShot(OBJInterface* obj, AVNInterface* avn) {
  // Every record of one picture carries this number, counted from 1 in each flight.
  ++g.shots;
  const Sight& s = g.last;
  if (s.valid) {
    // The 720 added to the heading keeps fmod's result from going negative: -30 degrees becomes
    // 690 and then 330.
    e2eProbeWrite(ProbeLine("shot-player")
                      .add("n", g.shots)
                      .add("x_m", s.player.x, 1)
                      .add("y_m", s.player.y, 1)
                      .add("z_m", s.player.z, 1)
                      .add("ground_m", s.ground, 1)
                      .add("vx_mps", s.velocity.x, 2)
                      .add("vy_mps", s.velocity.y, 2)
                      .add("vz_mps", s.velocity.z, 2)
                      .add("pitch_deg", s.angles.x * kDegrees, 3)
                      .add("heading_deg", std::fmod(s.angles.y * kDegrees + 720.0, 360.0), 3)
                      .add("roll_deg", s.angles.z * kDegrees, 3));
    e2eProbeWrite(ProbeLine("shot-lod").add("n", g.shots).add("factor", s.lod, 4));
    const int degrees[4] = {10, 5, 0, -5};
    for (int i = 0; i < 4; ++i) {
      e2eProbeWrite(ProbeLine("shot-elevation")
                        .add("n", g.shots)
                        .add("elevation_deg", degrees[i])
                        .add("column_px", s.column[i])
                        .add("row_px", s.row[i]));
    }
    if (s.fall) {
      e2eProbeWrite(ProbeLine("shot-fall")
                        .add("n", g.shots)
                        .add("height_m", s.fallHeight, 1)
                        .addGeneral("drag_per_m", s.drag, 3)
                        .add("range_m", s.fallRange, 1)
                        .add("column_px", s.impactColumn)
                        .add("row_px", s.impactRow));
    }
  }
  if (avn) {
    // Mode, lock and the aircraft below are read at the key's own frame, not kept from the one
    // before. A target is asked for in mode 3 alone; other modes log -1.
    e2eProbeWrite(ProbeLine("shot-radar")
                      .add("n", g.shots)
                      .add("mode", avn->avnGetRadarMode())
                      .add("locked", avn->avnGetRadarMode() == 3 ? avn->avnGetLockedTargetID() : -1));
  }
  ObjectEnumerationRecord every{};
  every.mode = 0;
  every.groupId = obj->objGetGroupID("AircraftGroup");
  g.friendlyFlag = obj->objGetNamedValue("FRIENDLY");
  every.callback = &logAircraft;
  if (every.groupId != -1) obj->objEnumerateObjects(0, 1, &every);
  for (const char* group : {"AircraftGroup", "LandunitGroup"}) {
    ObjectEnumerationRecord emitters{};
    emitters.mode = 0;
    emitters.groupId = obj->objGetGroupID(group);
    emitters.callback = &logEmitter;
    // The emitters are measured against the player's place in g.last, so they need a valid sight.
    if (emitters.groupId != -1 && s.valid) obj->objEnumerateObjects(0, 1, &emitters);
  }
}

// At a screenshot key: each radar's state, target and strength at the player.
int logEmitter(BaseObjectClass* object, ObjectEnumerationRecord*) {
  void* p = nullptr;
  // The player's own radar is passed over by its ID, which e2eAvionicsFrame sets before any
  // logging.
  if (!object || object->GetID() == g.playerId || !object->GetInterface(OBJECT_KIND_SIGNATURE, &p) || !p) return 0;
  auto* signature = static_cast<ObjectSignatureClass*>(p);
  const int state = signature->GetRadarState();
  if (state == 0) return 0;
  PositionClass at{};
  signature->GetRadarPosition(&at, &g.last.player);
  e2eProbeWrite(ProbeLine("shot-emitter")
                    .add("n", g.shots)
                    .add("id", object->GetID())
                    .add("x_m", at.x, 1)
                    .add("y_m", at.y, 1)
                    .add("state", state)
                    .add("target", signature->GetRadarTargetID())
                    .add("strength", signature->GetRadarStrengthAt(&g.last.player, 1), 2));
  return 0;
}

int watchRadar(BaseObjectClass* object, ObjectEnumerationRecord*) {
  void* p = nullptr;
  if (!object || !object->GetInterface(OBJECT_KIND_SIGNATURE, &p) || !p) return 0;
  auto* signature = static_cast<ObjectSignatureClass*>(p);
  // The third value is kept as 0 or 1, not as the strength itself, so a signal that merely grows
  // or fades is no change. For the player's own aircraft it is 0.
  const std::array<int, 3> now{signature->GetRadarState(), signature->GetRadarTargetID(),
                               object->GetID() != g.playerId && signature->GetRadarStrengthAt(&g.playerAt, 1) > 0.0f};
  auto it = g.radars.find(object->GetID());
  // An object first met with its radar at state 0 is stored without a record. After that any
  // difference in the three values is logged, a return to state 0 included.
  if (it == g.radars.end() ? now[0] != 0 : it->second != now) {
    e2eProbeWrite(ProbeLine("radar-change")
                      .add("id", object->GetID())
                      .add("state", now[0])
                      .add("target", now[1])
                      .add("reaching", bool(now[2]))
                      .add("frame", g.frame));
  }
  g.radars[object->GetID()] = now;
  return 0;
}

}  // namespace

void e2eAvionicsBegin() { g = State{}; }

void e2eAvionicsFrame(int frame, int shotKey) {
  Borrowed<OBJInterface> obj("OBJ");
  Borrowed<GFXInterface> gfx("GFX");
  Borrowed<VMGInterface> vmg("VMG");
  if (!obj.get() || !gfx.get() || !vmg.get()) return;
  CameraClass* camera = gfx->gfxGetCurrentCamera();
  const int id = obj->objGetPlayerObjectID();
  BaseObjectClass* player = id != -1 ? obj->objGetObject(id) : nullptr;
  // The other passes' cameras (TV, mirror) begin frames of the objects too.
  if (!camera || !player || !isMainCamera(camera, vmg.get())) return;
  // Set ahead of logShot and the radar walk, whose callbacks compare against it.
  g.playerId = id;
  void* motion = nullptr;
  // Today's place, for watchRadar; the screenshot records use the one in g.last instead.
  if (player->GetInterface(OBJECT_KIND_MOTION, &motion) && motion)
    static_cast<ObjectMotionClass*>(motion)->GetPosition(&g.playerAt);
  // Must stay before measure below, which replaces the sight that belongs to the picture.
  if (shotKey) {
    Borrowed<AVNInterface> avn("AVN");
    logShot(obj.get(), avn.get());
  }
  g.frame = frame;
  for (const char* group : {"AircraftGroup", "LandunitGroup"}) {
    ObjectEnumerationRecord every{};
    every.mode = 0;
    every.groupId = obj->objGetGroupID(group);
    every.callback = &watchRadar;
    if (every.groupId != -1) obj->objEnumerateObjects(0, 1, &every);
  }
  Borrowed<TERInterface> ter("TER");
  Borrowed<ENVInterface> env("ENV");
  // In an outside view nothing is measured, and g.last keeps the sight of the last cockpit frame.
  if (ter && vmg->vmgIsCockpitView()) {
    measure(camera, player, ter.get(), env.get());
    g.last = g.now;
  }
}
