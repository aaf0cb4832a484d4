// The take-off and landing states (AITakeoffLanding.h). Close to the ground the pilot helps the
// flight model by moving the body directly.
#include <algorithm>
#include <cmath>

#include "AircraftAIClass.h"
#include "AircraftType.h"
#include "Position2Class.h"
#include "FlightControl.h"
#include "FlightState.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "interfaces/env.h"
#include "interfaces/groundunit.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/rnd.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDeg = 0.017453292f;
constexpr float kKnot = 0.514444f;
constexpr int kRoleBomber = 2, kRoleTransport = 3;
constexpr float kFlareHeight = 12.0f;   // m of the wheels above the runway where the flare begins
constexpr float kTouchdownSink = 1.0f;  // m/s asked for as the wheels meet the runway
constexpr float kFlarePitchForSink = 0.06f;  // rad of pitch per m/s of sink beyond the flare's
constexpr float kFlarePitchRate = 0.06f;    // rad/s the flare's pitch builds per m/s of that sink

float clampf(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

// A quotient whose divisor is under a small size: the leg counts as flown (or the ratio as the
// given value), so that no infinity reaches the controls.
float ratio(float a, float b, float otherwise) { return std::fabs(b) >= 1.0f ? a / b : otherwise; }

// Braking on the landing roll when an aircraft stands ahead: the wheels at their best on a dry
// runway; the roll asks for the nominal figure and looks out that far.
constexpr float kRollBrakingLimit = 0.6f * 9.81f;
constexpr float kRollBrakingNominal = 3.0f;
constexpr float kRollStopShort = 60.0f;  // m kept to the one ahead

// The nearest body ahead on the landing roll's line: anything that moves and is not a formation
// (a flight answers its lead's place), within the roll's width and near the runway's height.
// Asleep aircraft count: one that has stopped on the runway is what the roll looks out for.
struct RollLookOut {
  ObjectEnumerationRecord record;
  BaseObjectClass* self;
  PositionClass at;
  float sinH, cosH;
  double gap;   // along the heading, m
  float speed;  // its velocity along the heading
};

int rollLookOutCallback(BaseObjectClass* object, ObjectEnumerationRecord* record) {
  auto* s = reinterpret_cast<RollLookOut*>(record);
  if (object == s->self) return 0;
  void* p = nullptr;
  if (object->GetInterface(OBJECT_KIND_FORMATION, &p) && p) return 0;
  p = nullptr;
  if (!object->GetInterface(OBJECT_KIND_MOTION, &p) || !p) return 0;
  auto* motion = static_cast<ObjectMotionClass*>(p);
  PositionClass pos;
  motion->GetPosition(&pos);
  const double dx = pos.x - s->at.x, dy = pos.y - s->at.y;
  const double along = dx * s->sinH + dy * s->cosH, across = dx * s->cosH - dy * s->sinH;
  if (!(along > 0.0) || along >= s->gap || std::fabs(across) > 30.0 || std::fabs(pos.z - s->at.z) > 20.0) return 0;
  VectorClass v{0, 0, 0};
  motion->GetVelocity(&v);
  s->gap = along;
  s->speed = v.x * s->sinH + v.y * s->cosH;
  return 0;
}

}  // namespace

// The runway direction under a point, turned to the own heading's side; the fallback off a
// runway (the mission answers -1 there, which is no heading).
static float runwayHeadingAt(const PositionClass& at, float ownHeading, float fallback) {
  if (!g_ObjWorld.msn) return fallback;
  Position2Class p{at.x, at.y};
  const float h = g_ObjWorld.msn->msnGetRunwayHeadingAt(&p);
  if (h == -1.0f || !std::isfinite(h)) return fallback;
  return std::fabs(mathWrapAnglePi(h - ownHeading)) > 0.5f * kPi ? mathWrapAnglePi(h + kPi) : h;
}

// ---- parked, taxi, line-up ---------------------------------------------------------------------------------

int AITakeoffLandingClass::TakeDeckSpot() {
  WLDInterface* wld = g_ObjWorld.wld;
  const PositionClass& p = ai.m_Owner->body->position;
  void* provider = nullptr;
  if (!wld || !wld->wldIsOverHeightProvider(p.x, p.y) || !wld->wldGetProviderObject(&provider) || !provider)
    return NO_DECK;
  ai.m_HomeObject = static_cast<BaseObjectClass*>(provider);
  int spot = -1;
  ObjectOrdersClass* deck = ai.OrdersOf(ai.m_HomeObject);
  if (!deck || !deck->GiveOrder(SHIP_CMD_RESERVE_CATAPULT, ai.Own() ? ai.Own()->GetID() : -1, reinterpret_cast<intptr_t>(&spot)) || spot < 0)
    return DECK_FULL;
  ai.m_ParkingId = spot;
  return DECK_SPOT;
}

BaseObjectClass* AITakeoffLandingClass::DeckSpot(int* spot) {
  *spot = -1;
  if (!(ai.m_HomeObject && ai.m_ParkingId >= 0) && TakeDeckSpot() != DECK_SPOT) return nullptr;
  *spot = ai.m_ParkingId;
  return ai.m_HomeObject;
}

int AITakeoffLandingClass::EnterParked(const void*) {
  if (ai.Airborne()) return 0;
  // A think on the deck during the launch (a fighter told to engage, say) keeps the catapult:
  // parking anew asked the deck for a second spot, slept without one and froze the aircraft on
  // its stroke with the first catapult still reserved.
  if (ai.m_State == STATE_CATAPULT && ai.m_HomeObject && ai.m_ParkingId >= 0) return 2;
  if (!(ai.m_State == STATE_PARKED && ai.m_HomeObject && ai.m_ParkingId >= 0) && TakeDeckSpot() == DECK_FULL) ai.Sleep();
  if (ai.m_State != STATE_PARKED) {
    ai.m_GoalPosition = ai.m_Owner->body->position;
    ai.m_GoalHeading = ai.Heading();
    ai.Command(ORDER_BRAKES_SET);
    ai.Command(ORDER_FLAPS_18);
  }
  ai.m_StepDone = 1;
  return 1;
}

void AITakeoffLandingClass::StepParked() {
  for (int i = 0; i < 4; ++i) ai.Control(i) = 0.0f;
  if ((!ai.m_HomeObject || ai.Airborne()) && ai.HorizontalDistance(ai.m_Owner->body->position, ai.m_GoalPosition) > 10.0f) {
    ai.EnterState(STATE_TAXI, nullptr, 1);
    return;
  }
  if (ai.m_Flags & AI_TAKEOFF_CLEARANCE) ai.EnterState(STATE_TAKEOFF_ROLL, nullptr, 1);
}

int AITakeoffLandingClass::EnterTaxi(const void*) {
  if (ai.Airborne()) return 0;
  if (ai.m_HomeObject) return EnterParked(nullptr) ? 2 : 0;
  ai.Command(ORDER_BRAKES_RELEASE);
  ai.Command(ORDER_FLAPS_18);
  ai.m_StepDone = 1;
  return 1;
}

// Taxi throttle by speed bands, the same on the ground and on a deck.
static void taxiThrottle(float& throttle, float speed) {
  if (speed < 1.0f * kKnot) throttle = 0.6f;
  else if (speed > 8.0f * kKnot) throttle = 0.0f;
  else if (speed < 5.0f * kKnot) throttle = 0.4f;
}

// Between 3 and 20 knots the heading turns towards the bearing by at most 5 degrees a second;
// the answer is the rudder input (the error limited, or the limit's sign), 0 once aligned.
static float taxiSteer(float& heading, float bearing, float speed, float dt, float limit, bool fixed) {
  if (!(speed > 3.0f * kKnot && speed < 20.0f * kKnot)) return 0.0f;
  const float e = mathWrapAnglePi(bearing - heading);
  const float step = 5.0f * kDeg * dt;
  heading += clampf(e, -step, step);
  if (std::fabs(e) < step) return 0.0f;
  return fixed ? std::copysign(limit, e) : clampf(e, -limit, limit);
}

void AITakeoffLandingClass::StepTaxi() {
  RigidBodyClass& b = *ai.m_Owner->body;
  ai.Control(0) = ai.Control(1) = 0.0f;
  const float speed = std::fabs(b.bodyVelocity.y);
  taxiThrottle(ai.Control(3), speed);
  VectorClass angles = b.angles;
  ai.Control(2) = taxiSteer(angles.y, ai.BearingTo(ai.m_GoalPosition), speed, ai.FrameTime(), 0.5f, false);
  b.SetAngles(angles);
  VectorClass v = b.bodyVelocity;
  v.x = 0.0f;
  b.SetBodyVelocity(v);
  ai.SetTaxiSpeed(7.0f * kKnot, 7.0f * kKnot);
  if (ai.HorizontalDistance(b.position, ai.m_GoalPosition) < 10.0f) ai.EnterState(STATE_LINE_UP, nullptr, 1);
}

int AITakeoffLandingClass::EnterLineUp(const void*) {
  if (ai.Airborne()) return 0;
  if (!(ai.m_Flags & AI_TAKEOFF_CLEARANCE)) {
    ai.Command(ORDER_BRAKES_SET);
    ai.Command(ORDER_FLAPS_18);
  }
  ai.m_StepDone = 1;
  return 1;
}

void AITakeoffLandingClass::StepLineUp() {
  RigidBodyClass& b = *ai.m_Owner->body;
  ai.Control(3) = ai.Control(1) = ai.Control(0) = 0.0f;
  VectorClass angles = b.angles;
  const float d = mathWrapAnglePi(ai.m_GoalHeading - angles.y);
  const float step = 10.0f * kDeg * ai.FrameTime();
  angles.y += clampf(d, -step, step);
  b.SetAngles(angles);
  ai.Control(2) = std::fabs(d) < step ? 0.0f : std::copysign(clampf(std::fabs(d), 0.2f, 1.0f), d);
  VectorClass v = b.bodyVelocity;
  v.x = 0.0f;
  b.SetBodyVelocity(v);
  if (std::fabs(d) < 0.2f * kDeg)
    ai.EnterState((ai.m_Flags & AI_TAKEOFF_CLEARANCE) ? STATE_TAKEOFF_ROLL : STATE_PARKED, nullptr, 1);
}

// ---- take-off ------------------------------------------------------------------------------------------------

int AITakeoffLandingClass::EnterTakeoffRoll(const void*) {
  if (ai.Airborne()) return 0;
  // On a deck without a spot (the player's jet handed to its pilot there, who never parked it)
  // the roll would run off the bow: a catapult is asked for first, and without one it waits.
  if (!(ai.m_HomeObject && ai.m_ParkingId >= 0) && TakeDeckSpot() == DECK_FULL) return 0;
  if (ai.m_HomeObject && ai.m_ParkingId >= 0) return ai.EnterState(STATE_CATAPULT, nullptr, 0) ? 2 : 0;
  if (!ai.IsPlayer()) {
    ai.m_Radar.SetMode(0);
    ai.ClearTarget();
  }
  ai.m_GoalHeading = runwayHeadingAt(ai.m_Owner->body->position, ai.Heading(), ai.Heading());
  ai.m_GoalSpeed = ai.m_FC->GetClimbSpeed() * ai.TasFactor();
  ai.m_ThrottleFactor = 1.0f;
  ai.Command(ORDER_FLAPS_18);
  ai.m_Flags &= ~AI_STEER;
  ai.m_StepDone = 1;
  return 1;
}

void AITakeoffLandingClass::StepTakeoffRoll() {
  RigidBodyClass& b = *ai.m_Owner->body;
  ai.Control(3) = std::min(1.0f, ai.Control(3) + 0.25f * ai.FrameTime());
  ai.Control(0) = ai.Control(1) = ai.Control(2) = 0.0f;
  VectorClass angles = b.angles;
  if (ai.IsPlayer()) {
    const float step = 5.0f * kDeg * ai.FrameTime();
    angles.y += clampf(mathWrapAnglePi(ai.m_GoalHeading - angles.y), -step, step);
  } else {
    angles.y = ai.m_GoalHeading;
  }
  b.SetAngles(angles);
  VectorClass v = b.bodyVelocity;
  v.x = 0.0f;
  b.SetBodyVelocity(v);
  ai.Command(ORDER_AIRBRAKE_IN);
  ai.Command(ORDER_BRAKES_RELEASE);
  if (ai.StepAirborne()) return;
  if (ai.Speed() >= 1.2f * ai.m_FC->GetStallSpeed()) ai.EnterState(STATE_ROTATE, nullptr, 1);
}

int AITakeoffLandingClass::EnterRotate(const void*) { return ai.Airborne() ? 0 : 1; }

void AITakeoffLandingClass::StepRotate() {
  RigidBodyClass& b = *ai.m_Owner->body;
  ai.Control(3) = 1.0f;
  ai.SetRoll(-ai.Roll());
  ai.Control(2) = 0.0f;
  ai.Command(ORDER_AIRBRAKE_IN);
  ai.Command(ORDER_BRAKES_RELEASE);
  const float a = ai.m_AIData->takeOffRotationAngle;
  ai.m_GoalPitch = a + std::min(a, (ai.Speed() - ai.m_FC->GetStallSpeed()) * 0.4f * kDeg);
  ai.SetPitch(ai.m_GoalPitch - ai.Pitch());
  VectorClass angles = b.angles;
  const float step = kDeg * ai.FrameTime();
  angles.y += clampf(mathWrapAnglePi(ai.m_GoalHeading - angles.y), -step, step);
  b.SetAngles(angles);
  VectorClass v = b.bodyVelocity;
  v.x = 0.0f;
  b.SetBodyVelocity(v);
  ai.StepAirborne();
}

int AITakeoffLandingClass::EnterCatapult(const void*) {
  if (!ai.m_HomeObject) return 0;
  ObjectOrdersClass* deck = ai.OrdersOf(ai.m_HomeObject);
  if (ai.m_State != STATE_CATAPULT && deck) {
    ShipCatapultRecord ready{};
    ready.catapultId = ai.m_ParkingId;
    ready.request = CATAPULT_REQUEST_WAIT;
    deck->GiveOrder(SHIP_CMD_READY_CATAPULT, ai.Own() ? ai.Own()->GetID() : -1, reinterpret_cast<intptr_t>(&ready));
    // Held until the stroke: an aircraft that came here without parking first would roll on
    // its own thrust while the catapult gets ready.
    ai.Command(ORDER_BRAKES_SET);
  }
  if (!ai.IsPlayer()) {
    ai.m_Radar.SetMode(0);
    ai.ClearTarget();
  }
  ai.m_GoalSpeed = ai.m_FC->GetClimbSpeed() * ai.TasFactor();
  ai.m_ThrottleFactor = 1.0f;
  ai.Command(ORDER_FLAPS_18);
  ai.m_Flags &= ~AI_STEER;
  ai.m_StepDone = 1;
  if (ai.m_State != STATE_CATAPULT) ai.m_Phase = 0;  // a think's re-entry keeps the launch's progress
  return 1;
}

void AITakeoffLandingClass::StepCatapult() {
  RigidBodyClass& b = *ai.m_Owner->body;
  ObjectOrdersClass* deck = ai.m_HomeObject ? ai.OrdersOf(ai.m_HomeObject) : nullptr;
  if (deck && ai.m_ParkingId >= 0 && ai.m_Phase == 0) {
    const int ownId = ai.Own() ? ai.Own()->GetID() : -1;
    int catapult = ai.m_ParkingId;
    const int state = deck->GiveOrder(SHIP_CMD_CATAPULT_STATE, ownId, reinterpret_cast<intptr_t>(&catapult));
    ShipCatapultRecord launch{};
    launch.catapultId = ai.m_ParkingId;
    if (state == CATAPULT_LAUNCHING && deck->GiveOrder(SHIP_CMD_CATAPULT_PUSH, ownId, reinterpret_cast<intptr_t>(&launch))) {
      // The deck's heading first, so that the push along the shuttle's stroke is taken into
      // the axes the body then has.
      if (std::isfinite(launch.launchHeading)) {
        float heading = std::fmod(launch.launchHeading, 2.0f * kPi);
        if (heading < 0.0f) heading += 2.0f * kPi;
        ai.m_Owner->heading = heading;
        ai.m_GoalHeading = heading;
        VectorClass angles = b.angles;
        angles.y = heading;
        b.SetAngles(angles);
      }
      // The shuttle's acceleration on the aircraft's whole mass, and a tenth more; an aircraft
      // that sits on its host (the player's jet) is carried by its own host step instead.
      const float mass = ai.m_Owner->massSum > 0.0f ? ai.m_Owner->massSum : b.mass;
      const VectorClass world{launch.acceleration[0], launch.acceleration[1], launch.acceleration[2]};
      VectorClass body;
      b.WorldToBodyVector(body, world);
      const float push = 1.1f * mass;
      if (!(ai.m_Air->flags & FLIGHT_ON_HOST) && std::isfinite(body.x) && std::isfinite(body.y) && std::isfinite(body.z))
        b.AddForce({body.x * push, body.y * push, body.z * push}, {0.0f, 0.0f, 0.0f});
      ai.Command(ORDER_BRAKES_RELEASE);
    } else if (state == CATAPULT_RETURNING) {
      ai.m_Phase = 1;
    }
  }
  ai.Control(3) = 1.0f;
  ai.Control(0) = ai.Control(1) = ai.Control(2) = 0.0f;
  ai.Command(ORDER_AIRBRAKE_IN);
  if (ai.m_Phase == 1 || !deck) ai.StepAirborne();
}

int AITakeoffLandingClass::EnterClimbOut(const void*) {
  if (ai.m_Owner->damageState >= 2 && !ai.IsPlayer()) return ai.EnterState(STATE_DESTROYED, nullptr, 0) ? 2 : 0;
  ai.SaveResumeState();
  ai.m_MaxPitch = ai.m_AIData->maxPitchForAltitude;
  ai.m_MaxRoll = ai.m_AIData->maxRollForHeading;
  ai.m_GoalSpeed = ai.m_FC->GetMaxSpeedSL() * ai.TasFactor();
  ai.m_ThrottleFactor = 1.0f;
  ai.m_StepDone = 0;
  ai.m_GoalPitch = ai.m_AIData->maxPitchForAltitude;
  if (g_ObjWorld.ter) {
    const RigidBodyClass& b = *ai.m_Owner->body;
    const double ahead = ai.m_ThinkPeriod;
    const double x = b.position.x + b.velocity.x * ahead, y = b.position.y + b.velocity.y * ahead;
    const float rise = g_ObjWorld.ter->terGetElevation(x, y) - g_ObjWorld.ter->terGetElevation(b.position.x, b.position.y);
    const float distance = static_cast<float>(std::hypot(b.velocity.x * ahead, b.velocity.y * ahead));
    if (rise > 0.0f) ai.m_GoalPitch = std::max(ai.m_GoalPitch, std::atan2(rise, distance) + 15.0f * kDeg);
  }
  ai.Command(ORDER_FLAPS_18);
  return 1;
}

void AITakeoffLandingClass::StepClimbOut() {
  const float before = ai.Control(0);
  ai.SetRoll(-ai.Roll());
  const float roll = std::fabs(ai.Roll());
  ai.SetPitch(roll < 1.0f ? (ai.m_GoalPitch - ai.Pitch()) * (1.0f - roll) : 0.0f);
  const float vz = ai.m_Owner->body->velocity.z;
  if (ai.Pitch() < 0.0f && vz < 0.0f && ai.m_Air->alpha < 0.5f * ai.m_AIData->maxAlpha)
    ai.SetSpeed(-ai.Speed(), 1);
  else
    ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 0);
  ai.m_PitchCorrection = 0.0f;
  ai.SetRudder();
  if (before > 0.0f) ai.Control(0) -= before;
}

// ---- approach ------------------------------------------------------------------------------------------------

// The landing object the flight names; null for an airfield landing.
static BaseObjectClass* landingObject(ObjectOrdersClass* flight, int* answered) {
  *answered = 0;
  if (!flight) return nullptr;
  int id = -1;
  if (!flight->GiveOrder(FLIGHT_CMD_CARRIER, 0, reinterpret_cast<intptr_t>(&id))) return nullptr;
  *answered = 1;
  return id != -1 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr;
}

int AITakeoffLandingClass::EnterApproach(const void*) {
  if (ai.m_State != STATE_APPROACH) {
    // The holding position the approach order moved the goal out for; setting it to 0 here
    // flew every aircraft of a flight as the first, at the first's height and speed.
    ai.m_Phase = static_cast<int16_t>(std::max(0, HoldingPosition()));
    ai.m_TargetTimer = 0.0f;
  }
  if (!ai.IsPlayer()) {
    ai.m_Radar.SetMode(0);
    ai.ClearTarget();
  }
  ai.m_MaxPitch = ai.m_AIData->maxPitchForAltitude;
  ai.m_Flags |= AI_STEER;
  ai.m_StepDone = 1;
  ai.m_MaxRoll = 0.5235988f;
  ai.m_ThrottleFactor = ai.HasAfterburner() ? ai.m_FC->GetMaxNormalThrottle() : 1.0f;
  if (g_ObjWorld.env && g_ObjWorld.env->envGetLightLevel() < 0.25f) ai.Command(ORDER_LIGHTS_ON);
  if (!ai.m_Waypoint) {
    const int count = ai.WaypointCount();
    ai.m_Waypoint = ai.Waypoint(count - 2);
    ai.m_PrevWaypoint = ai.Waypoint(count - 3);
    if (ai.m_Waypoint) ai.m_GoalPosition = ai.m_Waypoint->m_Position;
  }
  int answered = 0;
  BaseObjectClass* ship = landingObject(ai.m_CommanderOrders, &answered);
  if (answered) {
    if (!ship) {
      ai.Sleep();
    } else {
      if (!(ai.m_Air->flags & FLIGHT_JETTISON)) ai.Command(ORDER_JETTISON);
      ObjectOrdersClass* orders = ai.OrdersOf(ship);
      ObjectMotionClass* motion = ai.MotionOf(ship);
      if (orders && motion && ai.m_Waypoint) {
        float h = 0.0f;
        if (orders->GiveOrder(SHIP_CMD_LAND_HEADING, 0, reinterpret_cast<intptr_t>(&h))) ai.m_GoalHeading = h;
        PositionClass T{0, 0, 0};
        orders->GiveOrder(SHIP_CMD_LANDING_AIM_POINT, 0, reinterpret_cast<intptr_t>(&T));
        VectorClass sv{0, 0, 0};
        motion->GetVelocity(&sv);
        const float a = ai.HorizontalDistance(ai.m_Waypoint->m_Position, T);
        const float t = ratio(a, ai.Speed(), 0.0f);
        T.x += sv.x * t;
        T.y += sv.y * t;
        const double lz = ai.m_Waypoint->m_Position.z;
        PositionClass S{T.x - a * std::sin(h), T.y - a * std::cos(h), lz + sv.Length() * ratio(float(lz), a, 0.0f) * t};
        ai.m_GoalPosition = ai.m_Waypoint->m_Position;
        OffsetGoalForHolding(T, S, 0.0f);
      }
    }
  }
  if (ai.m_Linked && !ai.IsPlayer()) ai.TellFlight(AI_MSG_RETHINK, -1);
  return 1;
}

int AITakeoffLandingClass::HoldingPosition() {
  void* group = nullptr;
  if (!ai.m_Commander || !ai.Own() || !ai.m_Commander->GetInterface(OBJECT_KIND_FORMATION, &group) || !group) return 0;
  return static_cast<FormationGroupClass*>(group)->GetMemberRank(ai.Own()->GetID());
}

void AITakeoffLandingClass::OffsetGoalForHolding(const PositionClass& from, const PositionClass& to, float extra) {
  ai.m_Phase = 0;
  const int index = HoldingPosition();
  if (index == -1) return;
  ai.m_Phase = static_cast<int16_t>(index);
  double nx = from.x - to.x, ny = from.y - to.y, nz = from.z - to.z;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length < 1.0) return;
  nx /= length;
  ny /= length;
  nz = nz / length * 0.2;
  const double out = (index + extra) * 2000.0;
  ai.m_GoalPosition.x -= nx * out;
  ai.m_GoalPosition.y -= ny * out;
  ai.m_GoalPosition.z -= nz * out;
}

void AITakeoffLandingClass::StepApproach() {
  const RigidBodyClass& b = *ai.m_Owner->body;
  const float tas = ai.TasFactor();
  const float speed = ai.Speed();
  const PositionClass prev = ai.m_PrevWaypoint ? ai.m_PrevWaypoint->m_Position : b.position;
  const float d1 = ai.HorizontalDistance(b.position, ai.m_GoalPosition);
  const float d2 = ai.HorizontalDistance(ai.m_GoalPosition, prev);
  // Without a leg to fly in, the aircraft counts as at its goal.
  const float q = ratio(d1, d2, 0.0f);
  const float o = 1.2f * ai.m_FC->GetLandingSpeed() * tas;
  const float u = ai.m_FC->GetCruiseSpeed() * tas;
  const float B = std::min(ai.m_FC->GetCornerSpeed() * tas, o);
  const int k = ai.m_Phase;
  const float D = k > 0 ? 0.3f + 0.05f * k : 0.3f;
  const float H = D + 0.4f;
  const float goalZ = static_cast<float>(ai.m_GoalPosition.z);
  if (d1 < d2) {
    ai.m_GoalAltitude = goalZ + (static_cast<float>(prev.z) - goalZ) * q;
    ai.m_GoalSpeed = q > H ? B : (q > D ? o + (q - D) * (B - o) : o);
  } else {
    ai.m_GoalAltitude = static_cast<float>(prev.z);
    ai.m_GoalSpeed = u;
  }
  if (k > 0) {
    ai.m_GoalAltitude += 25.0f * k;
    ai.m_GoalSpeed -= 5.0f * kKnot * k;
  }
  ai.m_GoalHeading = ai.BearingTo(ai.m_GoalPosition);
  const float e = ai.m_GoalAltitude - ai.Altitude();
  const float h = mathWrapAnglePi(ai.m_GoalHeading - ai.Heading());
  if (std::fabs(h) < 30.0f * kDeg) {
    ai.SetAltitude(q > 1.0f ? 0.0f : 2.0f * (1.0f - q) * e, 0.0f);
  } else {
    ai.SetAltitude(0.0f, 0.0f);
    ai.m_GoalSpeed = B;
    ai.m_TargetTimer = 0.0f;
  }
  if (q < 1.0f) {
    if (e < 100.0f && q < H) ai.m_GoalSpeed = o;
    else if (e >= 100.0f && b.velocity.z < 0.0f && q > D) ai.m_GoalSpeed += 5.0f * kKnot;
  }
  ai.m_GoalSpeed = std::min(std::max(ai.m_GoalSpeed, o), std::max(u, o));
  ai.SetSpeed(ai.m_GoalSpeed - speed, 1);
  ai.SetHeading(h);
  const float k2 = std::min(1.0f, ratio(speed, d1, 1.0f));
  const float r = k2 * (goalZ - ai.Altitude()) - b.bodyVelocity.z;
  if (std::fabs(r) > 3.0f * kKnot * ai.FrameTime()) {
    float& throttle = ai.Control(3);
    if (r < 0.0f && b.bodyVelocity.z > 0.0f && ai.Pitch() > 0.0f)
      throttle = 0.0f;
    else if (r >= 0.0f && ai.Pitch() > 0.0f)
      throttle = clampf(throttle + ai.Pitch(), 0.0f, ai.m_ThrottleFactor);
  }
  ai.ApplyPitchCorrection();

  float turn = 0.5f * kPi;
  bool clear = true;
  if (ai.m_CommanderOrders && !(ai.m_Flags & AI_RETURNING) && ai.Own()) {
    int other = -1;
    if (ai.m_CommanderOrders->GiveOrder(FLIGHT_CMD_MEMBER_AHEAD, ai.Own()->GetID(), reinterpret_cast<intptr_t>(&other)) && other != -1) {
      BaseObjectClass* o2 = ai.FindObject(other);
      ObjectOrdersClass* oo = ai.OrdersOf(o2);
      if (o2 && o2->IsActive() && oo && oo->GetOrder() == AI_ORDER_APPROACH) clear = false;
    }
  }
  if (MissionWaypointClass* next = ai.Waypoint(ai.m_WaypointIndex + 1))
    turn = std::fabs(mathWrapAnglePi(ai.BearingTo(next->m_Position) - ai.Heading()));
  if (q < D) {
    const bool big = ai.Role() == kRoleBomber || ai.Role() == kRoleTransport;
    const float T = std::max(1000.0f, 0.102f * 1.05f * speed * speed * turn * (big ? 1.8f : 1.0f));
    const float N = big ? 750.0f : 250.0f;
    if ((clear && d1 < T) || d1 < N) {
      ai.BeginOrder(AI_ORDER_LAND, 0);
      ai.EnterState(STATE_FINAL, nullptr, 1);
    }
  }
}

// ---- final -----------------------------------------------------------------------------------------------------

// The flare's pitch goal: built up while the sink is faster than asked and let down while
// slower (sinkError > 0: sinking too fast), within [lo, hi].
float AITakeoffLandingClass::FlarePitch(float sinkError, float lo, float hi) {
  m_FlarePitch = clampf(m_FlarePitch + kFlarePitchRate * sinkError * ai.FrameTime(), lo, hi);
  return clampf(m_FlarePitch + kFlarePitchForSink * sinkError, lo, hi);
}

int AITakeoffLandingClass::EnterFinal(const void*) {
  if (ai.m_State != STATE_FINAL) {
    ai.m_Phase = 0;
    ai.m_TargetTimer = 0.0f;
    m_Flaring = false;
  }
  if (!ai.IsPlayer()) {
    ai.m_Radar.SetMode(0);
    ai.ClearTarget();
  }
  if (!ai.m_Waypoint || !ai.m_PrevWaypoint) {
    const int count = ai.WaypointCount();
    ai.m_Waypoint = ai.Waypoint(count - 1);
    ai.m_PrevWaypoint = ai.Waypoint(count - 2);
  }
  if (!ai.m_Waypoint || !ai.m_PrevWaypoint) return 0;
  const PositionClass& T = ai.m_Waypoint->m_Position;
  const PositionClass& P = ai.m_PrevWaypoint->m_Position;
  // Off a runway the final flies the leg from the line-up to the touchdown point.
  const float leg = static_cast<float>(std::atan2(T.x - P.x, T.y - P.y));
  int answered = 0;
  BaseObjectClass* ship = ai.m_CommanderOrders ? landingObject(ai.m_CommanderOrders, &answered) : nullptr;
  if (ai.m_CommanderOrders && !answered) {
    ai.m_GoalHeading = runwayHeadingAt(T, ai.Heading(), leg);
  } else if (ship) {
    float h = 0.0f;
    if (ObjectOrdersClass* orders = ai.OrdersOf(ship))
      if (orders->GiveOrder(SHIP_CMD_LAND_HEADING, 0, reinterpret_cast<intptr_t>(&h))) ai.m_GoalHeading = h;
  } else {
    ai.m_GoalHeading = leg;
  }
  ai.m_GoalPitch = std::atan2(static_cast<float>(T.z - P.z), ai.HorizontalDistance(T, P));
  ai.m_Flags &= ~AI_STEER;
  ai.m_MaxPitch = ai.m_AIData->maxPitchForAltitude;
  ai.m_MaxRoll = 0.7853982f;
  ai.m_StepDone = 1;
  m_DeckFlag = 0;
  ai.m_ThrottleFactor = ai.HasAfterburner() ? ai.m_FC->GetMaxNormalThrottle() : 1.0f;
  return 1;
}

void AITakeoffLandingClass::StepFinal() {
  if (!ai.m_Waypoint || !ai.m_PrevWaypoint) {
    ai.EnterState(STATE_STRAIGHT, nullptr, 1);
    return;
  }
  const AIDataClass& A = *ai.m_AIData;
  RigidBodyClass& b = *ai.m_Owner->body;
  const float tas = ai.TasFactor();
  const float speed = ai.Speed();
  PositionClass T = ai.m_Waypoint->m_Position;
  PositionClass P = ai.m_PrevWaypoint->m_Position;
  float w0 = ai.m_GoalHeading;
  float dist = ai.HorizontalDistance(b.position, T);
  int answered = 0;
  BaseObjectClass* ship = landingObject(ai.m_CommanderOrders, &answered);
  if (answered) ai.Command(ORDER_HOOK_DOWN);
  if (ship) {
    const float t = ratio(dist, speed, 0.0f);
    ObjectOrdersClass* orders = ai.OrdersOf(ship);
    ObjectMotionClass* motion = ai.MotionOf(ship);
    if (orders && motion) {
      orders->GiveOrder(SHIP_CMD_LANDING_AIM_POINT, 0, reinterpret_cast<intptr_t>(&T));
      VectorClass sv{0, 0, 0};
      motion->GetVelocity(&sv);
      T.x += sv.x * t;
      T.y += sv.y * t;
      float w = 0.0f;
      if (orders->GiveOrder(SHIP_CMD_LAND_HEADING, 0, reinterpret_cast<intptr_t>(&w))) {
        const float L0 = ai.HorizontalDistance(ai.m_Waypoint->m_Position, ai.m_PrevWaypoint->m_Position);
        w0 = w;
        P.x = T.x - L0 * std::sin(w);
        P.y = T.y - L0 * std::cos(w);
      }
      m_DeckFlag = 1;
      dist = ai.HorizontalDistance(b.position, T);
    }
  }
  const float dx = static_cast<float>(T.x - P.x), dy = static_cast<float>(T.y - P.y);
  const float L = std::hypot(dx, dy);
  const float r = ratio(dist, L, 0.0f);
  const float o = ai.m_FC->GetLandingSpeed() * tas;
  ai.m_GoalAltitude = static_cast<float>(T.z + (P.z - T.z) * r);
  float e = ai.m_GoalAltitude - ai.Altitude();
  ai.m_GoalSpeed = dist >= L ? 1.1f * o : (r > 0.5f ? o * (1.0f + 0.2f * (r - 0.5f)) : o);
  float v = ai.m_GoalSpeed - speed;
  const float c = ai.UpZ();
  float V = 0.0f;
  const float height = ai.Height();
  if (c <= 0.0f) {
    ai.SetRoll(-ai.Roll());
    ai.SetPitch(0.0f);
    ai.Control(2) = ai.Control(3) = 0.0f;
    ai.m_TargetTimer = 0.0f;
  } else {
    const float delta = std::fabs(mathWrapAnglePi(ai.BearingTo(T) - w0));
    float aim;
    if (delta < 0.008726646f) {
      ai.m_GoalPosition = T;
      aim = w0;
    } else {
      const float k = std::min(10.0f * delta, 0.2f) + 0.7f;
      ai.m_GoalPosition.x = T.x - dx * k * r;
      ai.m_GoalPosition.y = T.y - dy * k * r;
      ai.m_GoalPosition.z = ai.m_GoalAltitude;
      aim = ai.BearingTo(ai.m_GoalPosition);
    }
    float h = mathWrapAnglePi(aim - ai.Heading());
    if (ai.m_Phase == 0) {
      ai.m_TargetTimer = 0.0f;
      if (std::fabs(h) < 30.0f * kDeg) ai.m_Phase = 1;
    }
    if (ai.m_Phase == 2 || ((ai.m_Phase == 1 || ai.m_Phase == 3) && std::fabs(h) > 90.0f * kDeg)) {
      if (ai.m_Phase != 3) ai.m_Phase = 2;
      h = 0.0f;
      ai.m_GoalAltitude = 0.0f;
      ai.m_GoalSpeed = o;
      v = ai.m_GoalSpeed - speed;
      e = ai.m_GoalAltitude - ai.Altitude();
    }
    ai.SetHeading(h);
    const float levelA = ai.LevelAlpha(0.17453292f, 0.10471976f);
    float theta = levelA;
    if (r < 1.0f) theta = std::max(theta, 0.9f * ai.m_Type->fullMaxAlpha);
    const float S = e < 0.0f ? theta + ai.m_GoalPitch : theta;
    float U = ai.m_GoalPitch - 0.06981317f;
    float C = theta;
    const float slope = ratio(static_cast<float>(P.z - T.z), L, 0.0f);
    // The flare: over the last kFlareHeight above the wheels the sink asked for shrinks from
    // the glide path's to kTouchdownSink. The near-ground bit alone came only with the
    // wheels at the runway, so the path's full sink reached the gear.
    const float wheels = height - ai.m_Type->groundHeight;
    const bool flare = wheels < kFlareHeight;
    float sinkGoal = slope * ai.m_GoalSpeed;
    if (flare) sinkGoal = kTouchdownSink + (sinkGoal - kTouchdownSink) * std::max(0.0f, wheels) / kFlareHeight;
    const float G = -sinkGoal - b.velocity.z;
    V = ai.m_FC->m_CruiseThrottle - 0.1f;
    const float pitch = ai.Pitch();
    float d;
    const bool manoeuvring = ai.m_Phase == 0 || std::fabs(ai.Roll()) > 5.0f * kDeg;
    if (manoeuvring) {
      ai.SetSpeed(v, 0);
      V = ai.Control(3);
      C = e < -25.0f ? 0.0f : A.maxAlpha;
      d = e * A.pitchForAltitude - G * A.pitchForVerticalVelocity + S;
      if (h * ai.Roll() > 0.0f) ai.m_PitchCorrection += (1.0f - c) * A.pitchForRoll;
      U = pitch > 0.0f ? -pitch : 0.0f;
      ai.m_TargetTimer = 0.0f;
    } else {
      if (pitch > 0.0f) {
        const float X = std::min(pitch / (4.0f * kDeg), 1.0f);
        V += X * (G * A.landingThrottleForVerticalSpeed + e * A.landingThrottleForAltitude);
      } else {
        const float X = std::min(std::fabs(pitch) / (8.0f * kDeg), 1.0f);
        if (G > 0.0f) V -= X * A.landingThrottleForVerticalSpeed * G;
        if (e > 0.0f) V -= X * A.landingThrottleForAltitude * e;
        if (v < 0.0f && V > 0.0f) V = 0.0f;
      }
      d = S + v * A.landingPitchForSpeed;
      const float K = e * A.pitchForAltitude - G * A.pitchForVerticalVelocity;
      const bool high = e < -10.0f || (e < -5.0f && G < 0.0f);
      const bool low = e > 10.0f || (e > 5.0f && G > 0.0f);
      if (high) {
        if (e < -25.0f) {
          C = ai.m_GoalPitch;
          d += 0.5f * K;
          U += A.minPitchForAltitude;
        } else {
          if (pitch > 0.0f && V < -1.0f) d += 0.1f * K;
          C = e < -10.0f ? ai.m_GoalPitch : 0.0f;
        }
        if ((ai.m_FC->m_CruiseThrottle < 0.25f || e < -25.0f) && ai.m_TargetTimer >= 1.0f && V < -4.0f) ai.Command(ORDER_AIRBRAKE_OUT);
      } else if (low || V >= 0.04f) {
        ai.Command(ORDER_AIRBRAKE_IN);
        if (low) {
          if (V > 2.0f || pitch < 0.0f) d += 0.1f * K;
          if (e > 10.0f) {
            C = A.maxAlpha;
            U = levelA;
          } else {
            U = 0.0f;
          }
          if (pitch < 0.0f) d -= pitch;
        }
      }
      const bool nearGround = (ai.m_Air->flags & FLIGHT_NEAR_GROUND) || flare;
      if (!nearGround) m_Flaring = false;
      if (nearGround || (low && height < 50.0f)) {
        if (nearGround) {
          // The flare pitches on the sink alone, building the pitch up while the sink is too
          // fast and letting it down while too slow: the speed's share pulled the nose high as
          // the flare began, the sink stopped metres up, and the nose sank with the speed onto
          // a firm touchdown.
          if (!m_Flaring) m_FlarePitch = pitch;
          m_Flaring = true;
          d = FlarePitch(G, levelA, A.maxAlpha + 0.13962634f);
        } else if (G > 0.0f) {
          d -= G * A.pitchForVerticalVelocity;
        }
        if (pitch < 0.0f) {
          V = 0.0f;
          d -= 2.0f * pitch * (1.0f - 0.02f * height);
        }
        if (!low) V = 0.0f;
        C = A.maxAlpha + 0.13962634f;
        U = levelA;
      }
    }
    d = std::max(std::min(d, C), U);
    ai.SetPitch((d - pitch) / c);
    ai.ApplyPitchCorrection();
    ai.Control(2) = clampf(mathWrapAnglePi(w0 - ai.Heading()), -1.0f, 1.0f);
    ai.Control(3) = V <= 0.0f ? 0.0f : std::min(V, ai.m_ThrottleFactor);
  }
  if (ai.m_Owner->damageState <= 2) {
    float R = 5.0f * r + 2.0f;
    const bool glidePath = ai.m_Phase == 1 && std::fabs(ai.Roll()) <= 5.0f * kDeg && c > 0.0f;
    if (glidePath) {
      if (ai.m_Owner->damageState <= 1) R = std::fabs(e);
      ai.m_TargetTimer += ai.FrameTime();
      if (ai.m_TargetTimer < 20.0f) R *= 0.05f * ai.m_TargetTimer;
      if (height < 20.0f) R *= 0.05f * height;
      ai.SlewPosition({T.x - dx * r, T.y - dy * r, ai.m_GoalAltitude}, R, 1);
    } else {
      ai.SettleHeight(ai.m_GoalAltitude, R);
    }
  }
  const float tooFast = std::fabs(v);
  ai.SetTaxiSpeed(ai.m_GoalSpeed, !ai.IsPlayer() && v < 0.0f ? std::max(2.0f, tooFast) : 2.0f);
  ai.Command(ORDER_BRAKES_RELEASE);
  if (dist < 500.0f && ai.m_Phase == 2) ai.m_Phase = 3;
  else if (dist >= 500.0f && ai.m_Phase == 3) ai.Sleep();
  if (m_DeckFlag) {
    if (g_ObjWorld.wld && g_ObjWorld.wld->wldIsOverHeightProvider(b.position.x, b.position.y))
      ai.EnterState(STATE_LANDING_ROLL, nullptr, 1);
  } else if ((ai.m_Phase >= 2 || dist < 500.0f) && height < ai.m_Type->groundHeight + 5.0f) {
    ai.EnterState(STATE_LANDING_ROLL, nullptr, 1);
  }
}

// ---- landing roll ---------------------------------------------------------------------------------------------

int AITakeoffLandingClass::EnterLandingRoll(const void*) {
  const bool fresh = ai.m_State != STATE_LANDING_ROLL;
  if (fresh) {
    ai.m_Phase = 0;
    ai.m_GoalHeading = ai.Heading();
    ai.m_GoalSpeed = 0.0f;
    ai.m_GoalAltitude = ai.m_Type->groundHeight + (ai.m_Waypoint ? static_cast<float>(ai.m_Waypoint->m_Position.z) : ai.Altitude() - ai.Height());
  }
  int answered = 0;
  BaseObjectClass* ship = landingObject(ai.m_CommanderOrders, &answered);
  if (ship) {
    void* p = nullptr;
    if (ship->GetInterface(OBJECT_KIND_HEIGHT, &p) && p) {
      PositionClass sp{0, 0, 0};
      if (ObjectMotionClass* motion = ai.MotionOf(ship)) motion->GetPosition(&sp);
      ai.m_GoalAltitude = static_cast<ObjectHeightProviderClass*>(p)->GetHeightAt(sp.x, sp.y) + ai.m_Type->groundHeight;
    }
    float h = 0.0f;
    if (ObjectOrdersClass* orders = ai.OrdersOf(ship))
      if (orders->GiveOrder(SHIP_CMD_LAND_HEADING, 0, reinterpret_cast<intptr_t>(&h))) ai.m_GoalHeading = h;
  } else if (!answered && fresh) {
    ai.m_GoalHeading = runwayHeadingAt(ai.m_Owner->body->position, ai.Heading(), ai.Heading());
  }
  return 1;
}

// The braking the landing roll needs to stop short of a slower aircraft ahead on its line, 0
// while the nominal braking stops it in time; at most the wheels' limit.
float AITakeoffLandingClass::RollBrakingAhead(float speed) {
  if (!g_ObjWorld.obj || !(speed > 1.0f)) return 0.0f;
  RollLookOut s{};
  s.record.mode = 0;
  s.record.groupId = -1;
  s.record.callback = rollLookOutCallback;
  s.self = ai.Own();
  s.at = ai.m_Owner->body->position;
  s.sinH = std::sin(ai.m_GoalHeading);
  s.cosH = std::cos(ai.m_GoalHeading);
  s.speed = 0.0f;
  const float reach = speed * speed / (2.0f * kRollBrakingNominal) + kRollStopShort;
  s.gap = reach;
  g_ObjWorld.obj->objEnumerateObjects(-1, 0, &s.record);
  if (!(s.gap < reach)) return 0.0f;
  const float closing = speed - std::max(0.0f, s.speed);
  if (!(closing > 0.0f)) return 0.0f;
  const float room = static_cast<float>(s.gap) - kRollStopShort;
  const float needed = room > 1.0f ? closing * closing / (2.0f * room) : kRollBrakingLimit;
  return clampf(std::max(needed, kRollBrakingNominal), kRollBrakingNominal, kRollBrakingLimit);
}

void AITakeoffLandingClass::StepLandingRoll() {
  RigidBodyClass& b = *ai.m_Owner->body;
  int answered = 0;
  BaseObjectClass* ship = landingObject(ai.m_CommanderOrders, &answered);
  const int wheels = ai.m_Air->wheelsOnGround;
  const float speed = ai.Speed();
  if (!ship && wheels > 0 && !ai.IsPlayer() && g_ObjWorld.msn) {
    Position2Class p{b.position.x, b.position.y};
    if (g_ObjWorld.msn->msnFindAirfieldAreaAt(&p) == -1) {
      ai.Sleep();
      return;
    }
  }
  const float groundPitch = ai.m_Type->groundPitch;
  if (ai.m_Phase <= 2) {
    // Looking out along the runway: an aircraft that stopped ahead (an earlier lander asleep
    // where it stopped) is one the roll would run into.
    const float brake = ship ? 0.0f : RollBrakingAhead(speed);
    if (!ship) {
      b.SetAngles({b.angles.x, ai.m_GoalHeading, 0.0f});
      VectorClass v = b.bodyVelocity;
      v.x = 0.0f;
      b.SetBodyVelocity(v);
    }
    // The brakes go on at every touch: a bounce lifts the wheels, leaving the ground lets the
    // brakes off, and set at the first touch alone they stayed off for the rest of the roll.
    if (wheels > 0) ai.Command(ORDER_BRAKES_SET);
    float g;
    if (ai.m_Phase == 2) {
      g = groundPitch;
    } else if (ai.m_Phase == 1) {
      // The nose wheel comes down: held 5 degrees up, a soft touchdown kept the nose off the
      // runway and the brakes weak for a minute, and the aircraft rolled off the far end.
      g = groundPitch;
      if (wheels >= ai.m_Type->gearContactCount) ai.m_Phase = 2;
    } else {
      if (wheels >= 2) {
        ai.m_Phase = 1;
        g = groundPitch + 5.0f * kDeg;
      } else {
        const float over = ai.Height() - ai.m_Type->groundHeight;
        float g0 = (!ship && over > 0.0f ? groundPitch + over * 5.0f * kDeg : groundPitch + 5.0f * kDeg) + 0.12217305f;
        const float stall = ai.m_FC->GetStallSpeed();
        g = stall > 0.0f ? g0 * speed / stall : g0;
        g = clampf(g, 0.0f, groundPitch + 0.43633232f);
      }
    }
    // Still in the air after the final's flare: the flare goes on down to the wheels, the
    // pitch answering the sink (the goal above fell with the height under the attitude that
    // holds the jet up and dropped it onto its gear, or held the nose high and floated it).
    if (ai.m_Phase == 0 && wheels == 0 && m_Flaring && !ship)
      g = FlarePitch(-kTouchdownSink - b.velocity.z, groundPitch, groundPitch + 0.43633232f);
    ai.SetPitch(g - ai.Pitch());
    ai.Control(3) = ai.Control(1) = 0.0f;
    if (wheels == 0) ai.SettleHeight(ai.m_GoalAltitude, 0.1f);
    // With one ahead the wheels brake as hard as the stop short of it asks.
    if (brake > 0.0f && wheels > 0) {
      VectorClass v = b.bodyVelocity;
      v.y = std::max(0.0f, v.y - brake * ai.FrameTime());
      b.SetBodyVelocity(v);
    }
    if (b.velocity.z > 0.0f) {
      VectorClass v = b.velocity;
      v.z *= 0.6f;
      b.SetVelocity(v);
    }
    ai.Command(ship ? ORDER_HOOK_DOWN : ORDER_AIRBRAKE_OUT);
    if (ai.m_Phase == 2) {
      if (ai.IsPlayer()) {
        if (speed < 8.0f * kKnot) {
          ai.m_Phase = 3;
          const float ahead = ship ? 60.0f : 500.0f;
          m_ClearPoint = {b.position.x + ahead * std::sin(ai.m_GoalHeading), b.position.y + ahead * std::cos(ai.m_GoalHeading),
                          b.position.z};
        }
      } else {
        float shipSpeed = 0.0f;
        void* p = nullptr;
        if (ship && ship->GetInterface(OBJECT_KIND_INFO, &p) && p) shipSpeed = static_cast<ObjectInfoClass*>(p)->GetSpeed();
        if (speed < shipSpeed + 2.0f) {
          ai.m_Phase = 4;
          // Asleep it is no longer stepped: it stops here (or moves with the ship) rather
          // than keep its last creep in its velocity.
          if (ship) {
            VectorClass v{0, 0, 0};
            if (ObjectMotionClass* motion = ai.MotionOf(ship)) motion->GetVelocity(&v);
            b.SetVelocity(v);
          } else {
            b.SetBodyVelocity({0.0f, 0.0f, 0.0f});
          }
          ai.Sleep();
        }
      }
    }
    return;
  }
  if (ai.m_Phase == 3) {
    ai.Command(ORDER_AIRBRAKE_IN);
    ai.Command(ORDER_BRAKES_RELEASE);
    ai.Command(ORDER_HOOK_UP);
    ai.Control(1) = ai.Control(0) = 0.0f;
    const float rel = std::fabs(b.bodyVelocity.y);
    taxiThrottle(ai.Control(3), rel);
    VectorClass angles = b.angles;
    ai.Control(2) = taxiSteer(angles.y, ai.BearingTo(m_ClearPoint), rel, ai.FrameTime(), 0.2f, true);
    angles.z = 0.0f;
    b.SetAngles(angles);
    const double ddx = m_ClearPoint.x - b.position.x, ddy = m_ClearPoint.y - b.position.y;
    if (ddx * ddx + ddy * ddy < 100.0) ai.m_Phase = 4;
    return;
  }
  ai.Command(ORDER_BRAKES_SET);
  ai.Control(3) = ai.Control(2) = 0.0f;
  if (!ship && speed < 2.0f) b.SetBodyVelocity({0.0f, 0.0f, 0.0f});
}
