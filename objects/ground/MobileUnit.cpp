/*
 * Steers and moves the units that drive or sail. The controllers turn a route, a leader or a
 * target into a desired heading and speed in the unit's UnitMovementState, and MoveStep brings the
 * body toward them within the type's limits each frame. MoveStep reports back through UNIT_HALTED
 * in the unit's link flags, which the controllers, sounds, visibility and sync rate read. Headings
 * are radians measured from +y toward +x, hence atan2(dx, dy) and forward = (sin, cos). A frame
 * must run the controller before the movement step, or the movement follows the previous frame's
 * wishes.
 */
#include "MobileUnit.h"

#include <cmath>
#include <new>

#include "DamageEffects.h"
#include "IniFile.h"
#include "LandunitTypeList.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "Position2Class.h"
#include "Shell.h"
#include "UnitModule.h"
#include "UnitProfile.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/groundunit.h"
#include "interfaces/missiondata.h"
#include "interfaces/pts.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

MobileUnitSettings g_MobileSettings = {0.0f, 0.0f};

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
// The most a flight deck adds to the ground height anywhere, metres.
constexpr float kDeckProviderHeight = 20.84f;

float wrapPi(float a) { return mathWrapAnglePi(a); }

// Null when there is no object or it doesn't offer the interface, so callers test one pointer for
// both cases.
template <class T>
T* interfaceOf(BaseObjectClass* o, int kind) {
  void* p = nullptr;
  return o && o->GetInterface(kind, &p) ? static_cast<T*>(p) : nullptr;
}

// Turns a heading toward the desired one by at most step; 1 when it turned.
int turnToward(float* heading, float desired, float step) {
  // Wrapping the difference picks the shorter way round: from 170 to -170 degrees the raw -340
  // becomes +20. Desired headings may therefore be stored unwrapped, as several controller steps
  // do.
  float d = wrapPi(desired - *heading);
  // Written as a negated test so that a NaN difference also counts as no turn.
  if (!(std::fabs(d) > kEpsilon)) return 0;
  *heading += std::fabs(d) <= step ? d : (d > 0.0f ? step : -step);
  return 1;
}

}  // namespace

// ---- controller -------------------------------------------------------------------------------------

void ShipunitAIClass::Init(ObjectStateBlock* owner, BaseObjectClass* commander) {
  LandunitAIClass::Init(owner, commander);
  m_DeckBusy = 0;
  // The wind is sampled here, and the run keeps this heading. Without an environment the wind
  // direction counts as 0, which gives a heading of pi.
  m_IntoWind = (g_ObjWorld.env ? g_ObjWorld.env->envGetWindDirection() : 0.0f) + kPi;
}

// The cast holds only while this controller's owner is a MobileUnitClass. Unit() and Movement()
// can be null, so the steps test them first.
MobileUnitClass* ShipunitAIClass::Unit() const { return static_cast<MobileUnitClass*>(unitOf(m_Owner)); }
UnitMovementState* ShipunitAIClass::Movement() const { return Unit() ? &Unit()->Movement() : nullptr; }
int ShipunitAIClass::Halted() const { return m_UnitLink && (m_UnitLink->flags & UNIT_HALTED); }

// Levels 0 to 3 are shares of the off-road maximum, and others are clamped: with a maximum of 12
// m/s, level 2 asks for about 8 m/s. Without a type the desired speed stays as it was.
void ShipunitAIClass::SetSpeedLevel(int level) {
  MobileUnitClass* u = Unit();
  if (!u || !u->Type()) return;
  static const float kShare[4] = {0.0f, 0.333f, 0.667f, 1.0f};
  level = level < 0 ? 0 : (level > 3 ? 3 : level);
  u->Movement().desiredSpeed = u->Type()->movement.maxOffRoadSpeed * kShare[level];
}

void ShipunitAIClass::ChangeDeckBusy(int busy) {
  m_DeckBusy += busy ? 1 : -1;
  if (m_DeckBusy > 0) {
    SetMode(1, 0);
    m_Engaging = 1;
  }
}

int ShipunitAIClass::Hold() {
  UnitMovementState* m = Movement();
  if (!m) return 0;
  SetSpeedLevel(0);
  m->desiredHeading = Unit()->Heading();
  return 1;
}

int ShipunitAIClass::SteerForWaypoint() {
  UnitMovementState* m = Movement();
  ObjectOrdersClass* route = m_CommanderOrders;
  if (!m || !route) return 0;
  int index = route->GetCurrentWaypoint(), count = route->GetWaypointCount();
  void* p = nullptr;
  // An index outside the route, a -1 result or a null waypoint all end in the stop below, where
  // the unit keeps its present heading.
  if (index >= 0 && index < count && route->GetWaypoint(index, &p) != -1 && p) {
    const auto* w = static_cast<const MissionWaypointClass*>(p);
    m->desiredHeading = GetBearingToPoint(&w->m_Position);
    if (w->m_Speed > 0.0f)
      m->desiredSpeed = w->m_Speed;
    else
      SetSpeedLevel(2);
  } else {
    m->desiredSpeed = 0.0f;
    m->desiredHeading = Unit()->Heading();
  }
  return 1;
}

int ShipunitAIClass::FollowRoute() {
  Stop();
  UnitMovementState* m = Movement();
  if (!m) return 0;
  // Flights that want the deck come before the route: the ship runs into the wind at full speed
  // until the count is back to 0.
  if (m_DeckBusy > 0) {
    SetSpeedLevel(3);
    m->desiredHeading = m_IntoWind;
    return 1;
  }
  return SteerForWaypoint();
}

int VehicleunitAIClass::FollowRoute() {
  Stop();
  return SteerForWaypoint();
}

// The leader is written even on failure, the point only on success.
int ShipunitAIClass::StationPoint(PositionClass* out, BaseObjectClass** leader) {
  *leader = m_Linked;
  ObjectMotionClass* motion = m_Linked ? MotionOf(m_Linked) : nullptr;
  if (!motion || !m_LinkedOrders) return 0;
  PositionClass p{};
  motion->GetPosition(&p);
  // The offset (right, forward) turned by the route heading the leader reports.
  float h = m_LinkedOrders->GetRouteFloat();
  // Example: with a route heading of 90 degrees (s = 1, c = 0) and an offset of 0 right, -100
  // forward, x changes by -100 and y by 0, so the station lies 100 m behind an eastbound leader.
  float s = std::sin(h), c = std::cos(h);
  p.x += m_GoalPoint.x * c + m_GoalPoint.y * s;
  p.y += -m_GoalPoint.x * s + m_GoalPoint.y * c;
  *out = p;
  return 1;
}

// Closes on the station by distance. Under 10 m the unit counts as on station and copies the
// leader, which lets StationStep take over the fine corrections; farther out the flag is cleared
// and a bearing to the station is steered.
int ShipunitAIClass::FollowLeader() {
  Stop();
  UnitMovementState* m = Movement();
  PositionClass station{};
  BaseObjectClass* leader = nullptr;
  if (!m || !StationPoint(&station, &leader)) return 0;
  MobileUnitClass* u = Unit();
  ObjectInfoClass* info = interfaceOf<ObjectInfoClass>(leader, OBJECT_KIND_INFO);
  float leaderHeading = info ? info->GetHeading() : u->Heading();
  float leaderSpeed = info ? info->GetSpeed() : 0.0f;
  double ex = station.x - u->Position().x, ey = station.y - u->Position().y;
  double d2 = ex * ex + ey * ey;
  if (d2 < 100.0) {
    m_StateFlags |= UNIT_AI_ON_STATION;
    if (!Halted()) m->desiredHeading = leaderHeading;
    m->desiredSpeed = leaderSpeed;
    return 1;
  }
  m_StateFlags &= ~UNIT_AI_ON_STATION;
  float h;
  // A halted unit takes the direct bearing; a moving one steers an intercept, with the station
  // given as an offset from the leader's position.
  if (Halted()) {
    h = static_cast<float>(std::atan2(ex, ey));
  } else {
    const float offset[2] = {static_cast<float>(station.x - unitPositionOf(leader).x),
                             static_cast<float>(station.y - unitPositionOf(leader).y)};
    h = GetInterceptBearingWithOffset(leader, offset);
  }
  // From 100 m out, or with the station ahead as seen along the leader's heading, the unit goes at
  // full speed. Nearer, a station that lies back is approached slowly if it is within 90 degrees
  // of the bow; otherwise the unit stops and lines up with the leader rather than turning round.
  if (d2 >= 10000.0 || std::fabs(wrapPi(h - leaderHeading)) < kHalfPi) {
    SetSpeedLevel(3);
    m->desiredHeading = h;
  } else if (std::fabs(wrapPi(h - u->Heading())) < kHalfPi) {
    SetSpeedLevel(1);
    m->desiredHeading = h;
  } else {
    SetSpeedLevel(0);
    m->desiredHeading = leaderHeading;
  }
  return 1;
}

void ShipunitAIClass::StationStep() {
  UnitMovementState* m = Movement();
  PositionClass station{};
  BaseObjectClass* leader = nullptr;
  if (!m) return;
  // With the leader or its orders gone there is no station, so the flag and the task are both
  // dropped.
  if (!StationPoint(&station, &leader)) {
    m_StateFlags &= ~UNIT_AI_ON_STATION;
    SetTask(TASK_NONE, -1);
    return;
  }
  if (!(m_StateFlags & UNIT_AI_ON_STATION) || Halted()) return;
  MobileUnitClass* u = Unit();
  ObjectInfoClass* info = interfaceOf<ObjectInfoClass>(leader, OBJECT_KIND_INFO);
  float heading = info ? info->GetHeading() : u->Heading();
  float speed = info ? info->GetSpeed() : 0.0f;
  double ex = station.x - u->Position().x, ey = station.y - u->Position().y;
  if (ex * ex + ey * ey < 100.0) {
    // The along-track error in the ship's axes: ahead of the ship positive.
    float h = u->Heading();
    float along = static_cast<float>(ex * std::sin(h) + ey * std::cos(h));
    // Each metre of error changes the speed by 5 percent: behind a leader at 10 m/s, a station 4 m
    // ahead gives 12 m/s and one 4 m astern 8 m/s. The 10 m limit above keeps the factor between
    // 0.5 and 1.5.
    speed *= 1.0f + 0.05f * along;
  }
  m->desiredHeading = heading;
  m->desiredSpeed = speed;
}

void ShipunitAIClass::RouteStep() {
  ObjectOrdersClass* route = m_CommanderOrders;
  // Steers anew only when the commander's waypoint differs from the local one; the bearing is not
  // refreshed on each step between changes.
  if (route && route->GetCurrentWaypoint() != m_LocalWaypoint) FollowRoute();
}

int ShipunitAIClass::Engage(int targetId) {
  if (!LandunitAIClass::Engage(targetId)) return 0;
  UnitMovementState* m = Movement();
  MobileUnitClass* u = Unit();
  if (!m || !u) return 1;
  BaseObjectClass* t = m_Target;
  ObjectInfoClass* info = interfaceOf<ObjectInfoClass>(t, OBJECT_KIND_INFO);
  // A target without the info interface gets role -1 and is treated as no warship: the ship holds
  // its heading at level 2.
  int role = info ? info->GetState(UNIT_STATE_ROLE) : -1;
  int ground = t && (t->GetFlags() & g_ObjWorld.flags.ground);
  if (!ground || (role != LANDUNIT_WARSHIP && role != LANDUNIT_PATROL_BOAT)) {
    SetSpeedLevel(2);
    m->desiredHeading = u->Heading();
    return 1;
  }
  PositionClass at = unitPositionOf(t);
  double dx = at.x - u->Position().x, dy = at.y - u->Position().y;
  // g grows with the squared distance, so the bounds 0.0625 and 0.5625 lie at a quarter and three
  // quarters of the distance where g is 1. Beyond 1 the ship heads straight in, then 60, 90 and
  // 120 degrees off the bearing as it gets nearer. A range of 1 or less gives 0, the nearest case.
  float g = m_EngageRange > 1.0f ? static_cast<float>(dx * dx + dy * dy) * m_EngageRangeInverse : 0.0f;
  float bearing = static_cast<float>(std::atan2(dx, dy));
  float f = wrapPi(bearing - u->Heading());
  int level;
  float offset;
  if (g > 1.0f) {
    level = 3, offset = 0.0f;
  } else if (g < 0.0625f) {
    level = 2, offset = 2.0943952f;
  } else if (g > 0.5625f) {
    level = 3, offset = 1.0471976f;
  } else {
    level = 2, offset = 1.5707964f;
  }
  // Takes the side that needs the smaller turn: with the target 90 degrees to the right, an offset
  // of -60 means turning 30 degrees, while +60 would mean 150.
  if (offset != 0.0f && f > 0.0f) offset = -offset;
  if (u->Type() && u->Type()->mission.role == LANDUNIT_PATROL_BOAT) {
    level = 3;
    if (m_Linked && !rndPercentChance(70)) offset += objRandomFloat(1.0471976f) - 0.5235988f;
  }
  m->desiredHeading = bearing + offset;
  SetSpeedLevel(level);
  return 1;
}

int VehicleunitAIClass::Engage(int targetId) {
  if (!LandunitAIClass::Engage(targetId)) return 0;
  UnitMovementState* m = Movement();
  MobileUnitClass* u = Unit();
  if (!m || !u) return 1;
  BaseObjectClass* t = m_Target;
  if (!t || !(t->GetFlags() & g_ObjWorld.flags.ground)) {
    SetSpeedLevel(0);
    m->desiredHeading = u->Heading();
    return 1;
  }
  PositionClass at = unitPositionOf(t);
  float bearing = static_cast<float>(std::atan2(at.x - u->Position().x, at.y - u->Position().y));
  // A halted vehicle with the target in its front half stays as it is; otherwise it turns toward
  // the target.
  if (!Halted() || std::fabs(wrapPi(bearing - u->Heading())) > kHalfPi)
    m->desiredHeading = bearing;
  else
    m->desiredHeading = u->Heading();
  // Without a route to advance on, the vehicle fights from where it stands.
  if (!m_CommanderOrders || m_CommanderOrders->GetWaypointCount() <= 0) {
    SetSpeedLevel(0);
    return 1;
  }
  // No weapon reads as out of range, so the vehicle closes at full speed. In range it stops until
  // the gun trigger is set, then creeps at level 1, 30 degrees to either side of the heading
  // chosen above.
  WeaponSystemClass* w = Weapon();
  int first = w ? w->inRange : 0, second = w ? w->gunTrigger : 0;
  if (!first) {
    SetSpeedLevel(3);
  } else if (!second) {
    SetSpeedLevel(0);
  } else {
    SetSpeedLevel(1);
    m->desiredHeading += rndPercentChance(50) ? 0.5235988f : -0.5235988f;
  }
  return 1;
}

// ---- the moving unit ------------------------------------------------------------------------------

int MobileUnitClass::GetInterface(int kind, void** out) { return UnitObjectClass::GetInterface(kind, out); }

void MobileUnitClass::DoInitialize(const void* record) {
  // Reset before InitUnit, so a unit whose setup fails is left with no old movement state.
  m_Movement = UnitMovementState();
  if (!InitUnit(record, m_AIPointer, &m_UnitLink)) return;
  // Starting from the unit's own speed and heading keeps the first step from braking it or turning
  // it toward heading 0.
  m_Movement.desiredSpeed = Speed();
  m_Movement.desiredHeading = Heading();
}

void MobileUnitClass::UpdateSounds() {
  // Set before the base call, so that the base update already sees it this frame.
  if (m_Link && !(m_Link->flags & UNIT_HALTED)) m_State.sounds[1].state = 4;
  UnitObjectClass::UpdateSounds();
}

float MobileUnitClass::SurfaceHeight(double x, double y, int onWater) const {
  TERInterface* ter = g_ObjWorld.ter;
  // Without terrain the unit keeps its present height.
  if (!ter) return static_cast<float>(m_Body.position.z);
  return onWater ? ter->terGetWaterHeight(x, y) : ter->terGetHeight(x, y);
}

void MobileUnitClass::Orient(float heading, float speed, float roughness, int onWater) {
  MatrixClass m = MatrixClass::Identity();
  if (WLDInterface* wld = g_ObjWorld.wld) {
    Position2Class at{m_Body.position.x, m_Body.position.y};
    wld->wldGetGroundOrientation(&at, heading, &m);
  } else {
    m = MatrixClass::Identity();
  }
  const UnitMovementDataClass& d = m_Type->movement;
  if (m_State.cameraDistanceSquared < g_MobileSettings.detailDistanceSquared && (onWater || d.suspensionConstant > 0.0f)) {
    // The bow (or the body) rises and falls on the surface, springing back on the suspension.
    float previous = m_Body.orientation.row[1].z;
    float dt = m_State.frameTime;
    float random = objRandomFloat(2.0f) - 1.0f;
    // The rate integrates the gap between surface and nose plus noise that grows with speed.
    // Without noise, a surface slope of 0.10, a nose at 0.06, a constant of 5 and dt 0.1 add 0.02
    // to the rate; from rest the nose then moves to 0.062.
    m_Movement.rate += (random * roughness * speed + (m.row[1].z - previous)) * d.suspensionConstant * dt;
    m.row[1].z = previous + m_Movement.rate * dt;
    // Changing one component spoils the unit length and right angles of the axes, so they are
    // restored before the matrix is used.
    fmatOrthonormalize(&m);
  }
  m_Body.SetOrientation(m);
  // Speed() reads this value back on the next step, so the body itself carries the speed between
  // frames.
  m_Body.SetBodyVelocity({0.0f, speed, 0.0f});
  m_Body.velocity = m.row[1] * speed;
}

void MobileUnitClass::FeedEmitter(const PositionClass& at, float) {
  const UnitMovementDataClass& d = m_Type->movement;
  PTSInterface* pts = g_ObjWorld.pts;
  if (!pts || d.emitterId == -1) return;
  // Starts from the shared defaults, so that fields not set below still hold values.
  ParticleEffectParams e = g_ObjWorld.particle;
  e.position[0] = at.x;
  e.position[1] = at.y;
  e.position[2] = at.z;
  e.velocity[0] = m_Body.velocity.x;
  e.velocity[1] = m_Body.velocity.y;
  e.velocity[2] = m_Body.velocity.z;
  e.direction[0] = 0.0f;
  e.direction[1] = Heading();
  e.direction[2] = 0.0f;
  e.size = d.emitterSize;
  if (d.flags & UNIT_MOVEMENT_USE_EFFECT)
    pts->ptsCreateEffect(&m_Movement.effectHandle, d.emitterId, &e, 0.0f);
  else
    pts->ptsUpdateEmitter(&m_Movement.effectHandle, d.emitterId, &e, 0.0f);
}

int MobileUnitClass::MoveStep(float dt, int onWater) {
  const UnitMovementDataClass& d = m_Type->movement;
  UnitMovementState& mv = m_Movement;
  float heading = Heading();
  // The stop flag overrides the controller on each step: desired speed 0 and no turn. The unit
  // still slows by its deceleration instead of stopping dead.
  if (m_Link->flags & UNIT_MOVEMENT_STOPPED) {
    mv.desiredSpeed = 0.0f;
    mv.desiredHeading = heading;
  }
  const int turned = turnToward(&heading, mv.desiredHeading, d.turnRate * dt);
  float speed = Speed();
  // Controllers work from the off-road maximum, but a waypoint speed can be higher; the road
  // maximum is the final cap.
  float desired = mv.desiredSpeed < d.maxRoadSpeed ? mv.desiredSpeed : d.maxRoadSpeed;
  if (desired > speed + kEpsilon) {
    // dv = P dt / (v m): at rest the speed counts 1 m/s and a massless type 1 kg, so the first
    // step is finite; without power there is nothing to speed up with.
    if (d.powerAvailable > 0.0f) {
      float v = speed > 1.0f ? speed : 1.0f;
      float mass = m_Body.mass > 1.0f ? m_Body.mass : 1.0f;
      // Example: 200000 W at 10 m/s with 20000 kg over 0.1 s adds 0.1 m/s.
      speed += dt * d.powerAvailable / (v * mass);
      if (speed > desired) speed = desired;
    }
  } else if (desired < speed - kEpsilon) {
    speed -= d.maxDeceleration * dt;
    if (speed < desired) speed = desired;
  }
  const int moving = speed > kEpsilon;
  if (moving) {
    VectorClass forward{std::sin(heading), std::cos(heading), 0.0f};
    // On land the step follows the nose as it was oriented before this frame's turn, so a slope
    // shortens the horizontal distance covered.
    if (!onWater) forward = m_Body.orientation.row[1];
    PositionClass& p = m_Body.position;
    p.x += forward.x * speed * dt;
    p.y += forward.y * speed * dt;
    Position2Class flat{p.x, p.y};
    // Clamped before the height is looked up, so that the height belongs to the final position.
    if (WLDInterface* wld = g_ObjWorld.wld) wld->wldClampToBounds2D(&flat);
    p.x = flat.x;
    p.y = flat.y;
    p.z = SurfaceHeight(p.x, p.y, onWater);
  }
  // A unit turning on the spot is oriented too, at speed 0, though the function still returns 0
  // for it.
  if (turned || moving) {
    Orient(heading, moving ? speed : 0.0f, g_MobileSettings.roughness, onWater);
    UpdateDerivedState();
  }
  if (!moving) {
    m_Link->flags |= UNIT_HALTED;
    // Dropping the handle makes the next start pass -1 to the particle system instead of the old
    // effect.
    mv.effectHandle = -1;
    return 0;
  }
  PositionClass at{};
  const float* e = d.emitterPosition;
  m_Body.BodyToWorldPoint(at, {e[0], e[1], e[2]});
  // The wake is tied to the water surface, not to the pitching hull.
  if (onWater) at.z = SurfaceHeight(at.x, at.y, 1) + e[2];
  FeedEmitter(at, dt);
  m_Link->flags &= ~UNIT_HALTED;
  return 1;
}

float mobileVisibleDistance(UnitObjectClass* unit, float maxVisible) {
  UnitLinkClass* link = unit->Link();
  // Tested first, so a halted unit that has fired still gets the factor 4. A unit without a link
  // counts as moving.
  if (link && (link->flags & UNIT_GUN_HAS_FIRED)) return 4.0f * maxVisible;
  return link && (link->flags & UNIT_HALTED) ? maxVisible : 2.0f * maxVisible;
}

// ---- vehicles -------------------------------------------------------------------------------------

VehicleunitClass::VehicleunitClass() { m_AIPointer = &m_AI; }

float VehicleunitClass::SyncPriority() {
  UnitLinkClass* link = Link();
  return link && (link->flags & UNIT_HALTED) ? 10.0f : 5.0f;
}

void VehicleunitClass::Update(float dt) {
  if (!m_State.model) return;
  // Orient reads the frame time from here, so it must be set before MoveStep.
  m_State.frameTime = dt;
  if (dt > 0.0f && m_Type) {
    if (g_UnitProfile.on) ++g_UnitProfile.steps;
    m_Detect.Update();
    UpdateController();
    m_Weapon.Update();
    UpdateComponents();
    if (m_Type->mission.role == LANDUNIT_BALLOON) {
      // A balloon does not drive.
    } else if (IsRemoteUnit()) {
      // A remote unit isn't driven by MoveStep here; only its world cell is brought in line with
      // its position.
      if (WLDInterface* wld = g_ObjWorld.wld) wld->wldUpdateObjectCell(this, &m_Body.position, &m_WorldCell);
    } else if (MoveStep(dt, 0)) {
      if (WLDInterface* wld = g_ObjWorld.wld) wld->wldUpdateObjectCell(this, &m_Body.position, &m_WorldCell);
    }
    // Cleared last, after the controller and the weapon have run for this frame.
    m_AI.ResetWeaponFlags();
  }
  // Runs even when dt is 0, as long as there is a model.
  UpdateDamageState();
}
