// The AI pilot on and near the ground: parking, taxi, line-up, the take-off roll, rotation, the
// catapult and the climb-out; the landing pattern (approach with holding positions, final on
// the glide path, the landing roll); the collision turn-away and the fall after fatal damage.
// Close to the ground the pilot helps the flight model by moving the body directly.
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

int AircraftAIClass::TakeDeckSpot() {
  WLDInterface* wld = g_ObjWorld.wld;
  const PositionClass& p = m_Owner->body->position;
  void* provider = nullptr;
  if (!wld || !wld->wldIsOverHeightProvider(p.x, p.y) || !wld->wldGetProviderObject(&provider) || !provider)
    return NO_DECK;
  m_HomeObject = static_cast<BaseObjectClass*>(provider);
  int spot = -1;
  ObjectOrdersClass* deck = OrdersOf(m_HomeObject);
  if (!deck || !deck->GiveOrder(SHIP_CMD_RESERVE_CATAPULT, Own() ? Own()->GetID() : -1, reinterpret_cast<intptr_t>(&spot)) || spot < 0)
    return DECK_FULL;
  m_ParkingId = spot;
  return DECK_SPOT;
}

BaseObjectClass* AircraftAIClass::DeckSpot(int* spot) {
  *spot = -1;
  if (!(m_HomeObject && m_ParkingId >= 0) && TakeDeckSpot() != DECK_SPOT) return nullptr;
  *spot = m_ParkingId;
  return m_HomeObject;
}

int AircraftAIClass::EnterParked(const void*) {
  if (Airborne()) return 0;
  // A think on the deck during the launch (a fighter told to engage, say) keeps the catapult:
  // parking anew asked the deck for a second spot, slept without one and froze the aircraft on
  // its stroke with the first catapult still reserved.
  if (m_State == STATE_CATAPULT && m_HomeObject && m_ParkingId >= 0) return 2;
  if (!(m_State == STATE_PARKED && m_HomeObject && m_ParkingId >= 0) && TakeDeckSpot() == DECK_FULL) Sleep();
  if (m_State != STATE_PARKED) {
    m_GoalPosition = m_Owner->body->position;
    m_GoalHeading = Heading();
    Command(ORDER_BRAKES_SET);
    Command(ORDER_FLAPS_18);
  }
  m_StepDone = 1;
  return 1;
}

void AircraftAIClass::StepParked() {
  for (int i = 0; i < 4; ++i) Control(i) = 0.0f;
  if ((!m_HomeObject || Airborne()) && HorizontalDistance(m_Owner->body->position, m_GoalPosition) > 10.0f) {
    EnterState(STATE_TAXI, nullptr, 1);
    return;
  }
  if (m_Flags & AI_TAKEOFF_CLEARANCE) EnterState(STATE_TAKEOFF_ROLL, nullptr, 1);
}

int AircraftAIClass::EnterTaxi(const void*) {
  if (Airborne()) return 0;
  if (m_HomeObject) return EnterParked(nullptr) ? 2 : 0;
  Command(ORDER_BRAKES_RELEASE);
  Command(ORDER_FLAPS_18);
  m_StepDone = 1;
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

void AircraftAIClass::StepTaxi() {
  RigidBodyClass& b = *m_Owner->body;
  Control(0) = Control(1) = 0.0f;
  const float speed = std::fabs(b.bodyVelocity.y);
  taxiThrottle(Control(3), speed);
  VectorClass angles = b.angles;
  Control(2) = taxiSteer(angles.y, BearingTo(m_GoalPosition), speed, FrameTime(), 0.5f, false);
  b.SetAngles(angles);
  VectorClass v = b.bodyVelocity;
  v.x = 0.0f;
  b.SetBodyVelocity(v);
  SetTaxiSpeed(7.0f * kKnot, 7.0f * kKnot);
  if (HorizontalDistance(b.position, m_GoalPosition) < 10.0f) EnterState(STATE_LINE_UP, nullptr, 1);
}

int AircraftAIClass::EnterLineUp(const void*) {
  if (Airborne()) return 0;
  if (!(m_Flags & AI_TAKEOFF_CLEARANCE)) {
    Command(ORDER_BRAKES_SET);
    Command(ORDER_FLAPS_18);
  }
  m_StepDone = 1;
  return 1;
}

void AircraftAIClass::StepLineUp() {
  RigidBodyClass& b = *m_Owner->body;
  Control(3) = Control(1) = Control(0) = 0.0f;
  VectorClass angles = b.angles;
  const float d = mathWrapAnglePi(m_GoalHeading - angles.y);
  const float step = 10.0f * kDeg * FrameTime();
  angles.y += clampf(d, -step, step);
  b.SetAngles(angles);
  Control(2) = std::fabs(d) < step ? 0.0f : std::copysign(clampf(std::fabs(d), 0.2f, 1.0f), d);
  VectorClass v = b.bodyVelocity;
  v.x = 0.0f;
  b.SetBodyVelocity(v);
  if (std::fabs(d) < 0.2f * kDeg)
    EnterState((m_Flags & AI_TAKEOFF_CLEARANCE) ? STATE_TAKEOFF_ROLL : STATE_PARKED, nullptr, 1);
}

// ---- take-off ------------------------------------------------------------------------------------------------

int AircraftAIClass::EnterTakeoffRoll(const void*) {
  if (Airborne()) return 0;
  // On a deck without a spot (the player's jet handed to its pilot there, who never parked it)
  // the roll would run off the bow: a catapult is asked for first, and without one it waits.
  if (!(m_HomeObject && m_ParkingId >= 0) && TakeDeckSpot() == DECK_FULL) return 0;
  if (m_HomeObject && m_ParkingId >= 0) return EnterState(STATE_CATAPULT, nullptr, 0) ? 2 : 0;
  if (!IsPlayer()) {
    m_Radar.SetMode(0);
    ClearTarget();
  }
  m_GoalHeading = runwayHeadingAt(m_Owner->body->position, Heading(), Heading());
  m_GoalSpeed = m_FC->GetClimbSpeed() * TasFactor();
  m_ThrottleFactor = 1.0f;
  Command(ORDER_FLAPS_18);
  m_Flags &= ~AI_STEER;
  m_StepDone = 1;
  return 1;
}

void AircraftAIClass::StepTakeoffRoll() {
  RigidBodyClass& b = *m_Owner->body;
  Control(3) = std::min(1.0f, Control(3) + 0.25f * FrameTime());
  Control(0) = Control(1) = Control(2) = 0.0f;
  VectorClass angles = b.angles;
  if (IsPlayer()) {
    const float step = 5.0f * kDeg * FrameTime();
    angles.y += clampf(mathWrapAnglePi(m_GoalHeading - angles.y), -step, step);
  } else {
    angles.y = m_GoalHeading;
  }
  b.SetAngles(angles);
  VectorClass v = b.bodyVelocity;
  v.x = 0.0f;
  b.SetBodyVelocity(v);
  Command(ORDER_AIRBRAKE_IN);
  Command(ORDER_BRAKES_RELEASE);
  if (StepAirborne()) return;
  if (Speed() >= 1.2f * m_FC->GetStallSpeed()) EnterState(STATE_ROTATE, nullptr, 1);
}

int AircraftAIClass::EnterRotate(const void*) { return Airborne() ? 0 : 1; }

void AircraftAIClass::StepRotate() {
  RigidBodyClass& b = *m_Owner->body;
  Control(3) = 1.0f;
  SetRoll(-Roll());
  Control(2) = 0.0f;
  Command(ORDER_AIRBRAKE_IN);
  Command(ORDER_BRAKES_RELEASE);
  const float a = m_AIData->takeOffRotationAngle;
  m_GoalPitch = a + std::min(a, (Speed() - m_FC->GetStallSpeed()) * 0.4f * kDeg);
  SetPitch(m_GoalPitch - Pitch());
  VectorClass angles = b.angles;
  const float step = kDeg * FrameTime();
  angles.y += clampf(mathWrapAnglePi(m_GoalHeading - angles.y), -step, step);
  b.SetAngles(angles);
  VectorClass v = b.bodyVelocity;
  v.x = 0.0f;
  b.SetBodyVelocity(v);
  StepAirborne();
}

int AircraftAIClass::EnterCatapult(const void*) {
  if (!m_HomeObject) return 0;
  ObjectOrdersClass* deck = OrdersOf(m_HomeObject);
  if (m_State != STATE_CATAPULT && deck) {
    ShipCatapultRecord ready{};
    ready.catapultId = m_ParkingId;
    ready.request = CATAPULT_REQUEST_WAIT;
    deck->GiveOrder(SHIP_CMD_READY_CATAPULT, Own() ? Own()->GetID() : -1, reinterpret_cast<intptr_t>(&ready));
    // Held until the stroke: an aircraft that came here without parking first would roll on
    // its own thrust while the catapult gets ready.
    Command(ORDER_BRAKES_SET);
  }
  if (!IsPlayer()) {
    m_Radar.SetMode(0);
    ClearTarget();
  }
  m_GoalSpeed = m_FC->GetClimbSpeed() * TasFactor();
  m_ThrottleFactor = 1.0f;
  Command(ORDER_FLAPS_18);
  m_Flags &= ~AI_STEER;
  m_StepDone = 1;
  if (m_State != STATE_CATAPULT) m_Phase = 0;  // a think's re-entry keeps the launch's progress
  return 1;
}

void AircraftAIClass::StepCatapult() {
  RigidBodyClass& b = *m_Owner->body;
  ObjectOrdersClass* deck = m_HomeObject ? OrdersOf(m_HomeObject) : nullptr;
  if (deck && m_ParkingId >= 0 && m_Phase == 0) {
    const int ownId = Own() ? Own()->GetID() : -1;
    int catapult = m_ParkingId;
    const int state = deck->GiveOrder(SHIP_CMD_CATAPULT_STATE, ownId, reinterpret_cast<intptr_t>(&catapult));
    ShipCatapultRecord launch{};
    launch.catapultId = m_ParkingId;
    if (state == CATAPULT_LAUNCHING && deck->GiveOrder(SHIP_CMD_CATAPULT_PUSH, ownId, reinterpret_cast<intptr_t>(&launch))) {
      // The deck's heading first, so that the push along the shuttle's stroke is taken into
      // the axes the body then has.
      if (std::isfinite(launch.launchHeading)) {
        float heading = std::fmod(launch.launchHeading, 2.0f * kPi);
        if (heading < 0.0f) heading += 2.0f * kPi;
        m_Owner->heading = heading;
        m_GoalHeading = heading;
        VectorClass angles = b.angles;
        angles.y = heading;
        b.SetAngles(angles);
      }
      // The shuttle's acceleration on the aircraft's whole mass, and a tenth more; an aircraft
      // that sits on its host (the player's jet) is carried by its own host step instead.
      const float mass = m_Owner->massSum > 0.0f ? m_Owner->massSum : b.mass;
      const VectorClass world{launch.acceleration[0], launch.acceleration[1], launch.acceleration[2]};
      VectorClass body;
      b.WorldToBodyVector(body, world);
      const float push = 1.1f * mass;
      if (!(m_Air->flags & FLIGHT_ON_HOST) && std::isfinite(body.x) && std::isfinite(body.y) && std::isfinite(body.z))
        b.AddForce({body.x * push, body.y * push, body.z * push}, {0.0f, 0.0f, 0.0f});
      Command(ORDER_BRAKES_RELEASE);
    } else if (state == CATAPULT_RETURNING) {
      m_Phase = 1;
    }
  }
  Control(3) = 1.0f;
  Control(0) = Control(1) = Control(2) = 0.0f;
  Command(ORDER_AIRBRAKE_IN);
  if (m_Phase == 1 || !deck) StepAirborne();
}

int AircraftAIClass::EnterClimbOut(const void*) {
  if (m_Owner->damageState >= 2 && !IsPlayer()) return EnterState(STATE_DESTROYED, nullptr, 0) ? 2 : 0;
  SaveResumeState();
  m_MaxPitch = m_AIData->maxPitchForAltitude;
  m_MaxRoll = m_AIData->maxRollForHeading;
  m_GoalSpeed = m_FC->GetMaxSpeedSL() * TasFactor();
  m_ThrottleFactor = 1.0f;
  m_StepDone = 0;
  m_GoalPitch = m_AIData->maxPitchForAltitude;
  if (g_ObjWorld.ter) {
    const RigidBodyClass& b = *m_Owner->body;
    const double ahead = m_ThinkPeriod;
    const double x = b.position.x + b.velocity.x * ahead, y = b.position.y + b.velocity.y * ahead;
    const float rise = g_ObjWorld.ter->terGetElevation(x, y) - g_ObjWorld.ter->terGetElevation(b.position.x, b.position.y);
    const float distance = static_cast<float>(std::hypot(b.velocity.x * ahead, b.velocity.y * ahead));
    if (rise > 0.0f) m_GoalPitch = std::max(m_GoalPitch, std::atan2(rise, distance) + 15.0f * kDeg);
  }
  Command(ORDER_FLAPS_18);
  return 1;
}

void AircraftAIClass::StepClimbOut() {
  const float before = Control(0);
  SetRoll(-Roll());
  const float roll = std::fabs(Roll());
  SetPitch(roll < 1.0f ? (m_GoalPitch - Pitch()) * (1.0f - roll) : 0.0f);
  const float vz = m_Owner->body->velocity.z;
  if (Pitch() < 0.0f && vz < 0.0f && m_Air->alpha < 0.5f * m_AIData->maxAlpha)
    SetSpeed(-Speed(), 1);
  else
    SetSpeed(m_GoalSpeed - Speed(), 0);
  m_PitchCorrection = 0.0f;
  SetRudder();
  if (before > 0.0f) Control(0) -= before;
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

int AircraftAIClass::EnterApproach(const void*) {
  if (m_State != STATE_APPROACH) {
    // The holding position the approach order moved the goal out for; setting it to 0 here
    // flew every aircraft of a flight as the first, at the first's height and speed.
    m_Phase = static_cast<int16_t>(std::max(0, HoldingPosition()));
    m_TargetTimer = 0.0f;
  }
  if (!IsPlayer()) {
    m_Radar.SetMode(0);
    ClearTarget();
  }
  m_MaxPitch = m_AIData->maxPitchForAltitude;
  m_Flags |= AI_STEER;
  m_StepDone = 1;
  m_MaxRoll = 0.5235988f;
  m_ThrottleFactor = HasAfterburner() ? m_FC->GetMaxNormalThrottle() : 1.0f;
  if (g_ObjWorld.env && g_ObjWorld.env->envGetLightLevel() < 0.25f) Command(ORDER_LIGHTS_ON);
  if (!m_Waypoint) {
    const int count = WaypointCount();
    m_Waypoint = Waypoint(count - 2);
    m_PrevWaypoint = Waypoint(count - 3);
    if (m_Waypoint) m_GoalPosition = m_Waypoint->m_Position;
  }
  int answered = 0;
  BaseObjectClass* ship = landingObject(m_CommanderOrders, &answered);
  if (answered) {
    if (!ship) {
      Sleep();
    } else {
      if (!(m_Air->flags & FLIGHT_JETTISON)) Command(ORDER_JETTISON);
      ObjectOrdersClass* orders = OrdersOf(ship);
      ObjectMotionClass* motion = MotionOf(ship);
      if (orders && motion && m_Waypoint) {
        float h = 0.0f;
        if (orders->GiveOrder(SHIP_CMD_LAND_HEADING, 0, reinterpret_cast<intptr_t>(&h))) m_GoalHeading = h;
        PositionClass T{0, 0, 0};
        orders->GiveOrder(SHIP_CMD_LANDING_AIM_POINT, 0, reinterpret_cast<intptr_t>(&T));
        VectorClass sv{0, 0, 0};
        motion->GetVelocity(&sv);
        const float a = HorizontalDistance(m_Waypoint->m_Position, T);
        const float t = ratio(a, Speed(), 0.0f);
        T.x += sv.x * t;
        T.y += sv.y * t;
        const double lz = m_Waypoint->m_Position.z;
        PositionClass S{T.x - a * std::sin(h), T.y - a * std::cos(h), lz + sv.Length() * ratio(float(lz), a, 0.0f) * t};
        m_GoalPosition = m_Waypoint->m_Position;
        OffsetGoalForHolding(T, S, 0.0f);
      }
    }
  }
  if (m_Linked && !IsPlayer()) TellFlight(AI_MSG_RETHINK, -1);
  return 1;
}

int AircraftAIClass::HoldingPosition() {
  void* group = nullptr;
  if (!m_Commander || !Own() || !m_Commander->GetInterface(OBJECT_KIND_FORMATION, &group) || !group) return 0;
  return static_cast<FormationGroupClass*>(group)->GetMemberRank(Own()->GetID());
}

void AircraftAIClass::OffsetGoalForHolding(const PositionClass& from, const PositionClass& to, float extra) {
  m_Phase = 0;
  const int index = HoldingPosition();
  if (index == -1) return;
  m_Phase = static_cast<int16_t>(index);
  double nx = from.x - to.x, ny = from.y - to.y, nz = from.z - to.z;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length < 1.0) return;
  nx /= length;
  ny /= length;
  nz = nz / length * 0.2;
  const double out = (index + extra) * 2000.0;
  m_GoalPosition.x -= nx * out;
  m_GoalPosition.y -= ny * out;
  m_GoalPosition.z -= nz * out;
}

void AircraftAIClass::StepApproach() {
  const RigidBodyClass& b = *m_Owner->body;
  const float tas = TasFactor();
  const float speed = Speed();
  const PositionClass prev = m_PrevWaypoint ? m_PrevWaypoint->m_Position : b.position;
  const float d1 = HorizontalDistance(b.position, m_GoalPosition);
  const float d2 = HorizontalDistance(m_GoalPosition, prev);
  // Without a leg to fly in, the aircraft counts as at its goal.
  const float q = ratio(d1, d2, 0.0f);
  const float o = 1.2f * m_FC->GetLandingSpeed() * tas;
  const float u = m_FC->GetCruiseSpeed() * tas;
  const float B = std::min(m_FC->GetCornerSpeed() * tas, o);
  const int k = m_Phase;
  const float D = k > 0 ? 0.3f + 0.05f * k : 0.3f;
  const float H = D + 0.4f;
  const float goalZ = static_cast<float>(m_GoalPosition.z);
  if (d1 < d2) {
    m_GoalAltitude = goalZ + (static_cast<float>(prev.z) - goalZ) * q;
    m_GoalSpeed = q > H ? B : (q > D ? o + (q - D) * (B - o) : o);
  } else {
    m_GoalAltitude = static_cast<float>(prev.z);
    m_GoalSpeed = u;
  }
  if (k > 0) {
    m_GoalAltitude += 25.0f * k;
    m_GoalSpeed -= 5.0f * kKnot * k;
  }
  m_GoalHeading = BearingTo(m_GoalPosition);
  const float e = m_GoalAltitude - Altitude();
  const float h = mathWrapAnglePi(m_GoalHeading - Heading());
  if (std::fabs(h) < 30.0f * kDeg) {
    SetAltitude(q > 1.0f ? 0.0f : 2.0f * (1.0f - q) * e, 0.0f);
  } else {
    SetAltitude(0.0f, 0.0f);
    m_GoalSpeed = B;
    m_TargetTimer = 0.0f;
  }
  if (q < 1.0f) {
    if (e < 100.0f && q < H) m_GoalSpeed = o;
    else if (e >= 100.0f && b.velocity.z < 0.0f && q > D) m_GoalSpeed += 5.0f * kKnot;
  }
  m_GoalSpeed = std::min(std::max(m_GoalSpeed, o), std::max(u, o));
  SetSpeed(m_GoalSpeed - speed, 1);
  SetHeading(h);
  const float k2 = std::min(1.0f, ratio(speed, d1, 1.0f));
  const float r = k2 * (goalZ - Altitude()) - b.bodyVelocity.z;
  if (std::fabs(r) > 3.0f * kKnot * FrameTime()) {
    float& throttle = Control(3);
    if (r < 0.0f && b.bodyVelocity.z > 0.0f && Pitch() > 0.0f)
      throttle = 0.0f;
    else if (r >= 0.0f && Pitch() > 0.0f)
      throttle = clampf(throttle + Pitch(), 0.0f, m_ThrottleFactor);
  }
  ApplyPitchCorrection();

  float turn = 0.5f * kPi;
  bool clear = true;
  if (m_CommanderOrders && !(m_Flags & AI_RETURNING) && Own()) {
    int other = -1;
    if (m_CommanderOrders->GiveOrder(FLIGHT_CMD_MEMBER_AHEAD, Own()->GetID(), reinterpret_cast<intptr_t>(&other)) && other != -1) {
      BaseObjectClass* o2 = FindObject(other);
      ObjectOrdersClass* oo = OrdersOf(o2);
      if (o2 && o2->IsActive() && oo && oo->GetOrder() == AI_ORDER_APPROACH) clear = false;
    }
  }
  if (MissionWaypointClass* next = Waypoint(m_WaypointIndex + 1))
    turn = std::fabs(mathWrapAnglePi(BearingTo(next->m_Position) - Heading()));
  if (q < D) {
    const bool big = Role() == kRoleBomber || Role() == kRoleTransport;
    const float T = std::max(1000.0f, 0.102f * 1.05f * speed * speed * turn * (big ? 1.8f : 1.0f));
    const float N = big ? 750.0f : 250.0f;
    if ((clear && d1 < T) || d1 < N) {
      BeginOrder(AI_ORDER_LAND, 0);
      EnterState(STATE_FINAL, nullptr, 1);
    }
  }
}

// ---- final -----------------------------------------------------------------------------------------------------

// The flare's pitch goal: built up while the sink is faster than asked and let down while
// slower (sinkError > 0: sinking too fast), within [lo, hi].
float AircraftAIClass::FlarePitch(float sinkError, float lo, float hi) {
  m_FlarePitch = clampf(m_FlarePitch + kFlarePitchRate * sinkError * FrameTime(), lo, hi);
  return clampf(m_FlarePitch + kFlarePitchForSink * sinkError, lo, hi);
}

int AircraftAIClass::EnterFinal(const void*) {
  if (m_State != STATE_FINAL) {
    m_Phase = 0;
    m_TargetTimer = 0.0f;
    m_Flaring = false;
  }
  if (!IsPlayer()) {
    m_Radar.SetMode(0);
    ClearTarget();
  }
  if (!m_Waypoint || !m_PrevWaypoint) {
    const int count = WaypointCount();
    m_Waypoint = Waypoint(count - 1);
    m_PrevWaypoint = Waypoint(count - 2);
  }
  if (!m_Waypoint || !m_PrevWaypoint) return 0;
  const PositionClass& T = m_Waypoint->m_Position;
  const PositionClass& P = m_PrevWaypoint->m_Position;
  // Off a runway the final flies the leg from the line-up to the touchdown point.
  const float leg = static_cast<float>(std::atan2(T.x - P.x, T.y - P.y));
  int answered = 0;
  BaseObjectClass* ship = m_CommanderOrders ? landingObject(m_CommanderOrders, &answered) : nullptr;
  if (m_CommanderOrders && !answered) {
    m_GoalHeading = runwayHeadingAt(T, Heading(), leg);
  } else if (ship) {
    float h = 0.0f;
    if (ObjectOrdersClass* orders = OrdersOf(ship))
      if (orders->GiveOrder(SHIP_CMD_LAND_HEADING, 0, reinterpret_cast<intptr_t>(&h))) m_GoalHeading = h;
  } else {
    m_GoalHeading = leg;
  }
  m_GoalPitch = std::atan2(static_cast<float>(T.z - P.z), HorizontalDistance(T, P));
  m_Flags &= ~AI_STEER;
  m_MaxPitch = m_AIData->maxPitchForAltitude;
  m_MaxRoll = 0.7853982f;
  m_StepDone = 1;
  m_DeckFlag = 0;
  m_ThrottleFactor = HasAfterburner() ? m_FC->GetMaxNormalThrottle() : 1.0f;
  return 1;
}

void AircraftAIClass::StepFinal() {
  if (!m_Waypoint || !m_PrevWaypoint) {
    EnterState(STATE_STRAIGHT, nullptr, 1);
    return;
  }
  const AIDataClass& A = *m_AIData;
  RigidBodyClass& b = *m_Owner->body;
  const float tas = TasFactor();
  const float speed = Speed();
  PositionClass T = m_Waypoint->m_Position;
  PositionClass P = m_PrevWaypoint->m_Position;
  float w0 = m_GoalHeading;
  float dist = HorizontalDistance(b.position, T);
  int answered = 0;
  BaseObjectClass* ship = landingObject(m_CommanderOrders, &answered);
  if (answered) Command(ORDER_HOOK_DOWN);
  if (ship) {
    const float t = ratio(dist, speed, 0.0f);
    ObjectOrdersClass* orders = OrdersOf(ship);
    ObjectMotionClass* motion = MotionOf(ship);
    if (orders && motion) {
      orders->GiveOrder(SHIP_CMD_LANDING_AIM_POINT, 0, reinterpret_cast<intptr_t>(&T));
      VectorClass sv{0, 0, 0};
      motion->GetVelocity(&sv);
      T.x += sv.x * t;
      T.y += sv.y * t;
      float w = 0.0f;
      if (orders->GiveOrder(SHIP_CMD_LAND_HEADING, 0, reinterpret_cast<intptr_t>(&w))) {
        const float L0 = HorizontalDistance(m_Waypoint->m_Position, m_PrevWaypoint->m_Position);
        w0 = w;
        P.x = T.x - L0 * std::sin(w);
        P.y = T.y - L0 * std::cos(w);
      }
      m_DeckFlag = 1;
      dist = HorizontalDistance(b.position, T);
    }
  }
  const float dx = static_cast<float>(T.x - P.x), dy = static_cast<float>(T.y - P.y);
  const float L = std::hypot(dx, dy);
  const float r = ratio(dist, L, 0.0f);
  const float o = m_FC->GetLandingSpeed() * tas;
  m_GoalAltitude = static_cast<float>(T.z + (P.z - T.z) * r);
  float e = m_GoalAltitude - Altitude();
  m_GoalSpeed = dist >= L ? 1.1f * o : (r > 0.5f ? o * (1.0f + 0.2f * (r - 0.5f)) : o);
  float v = m_GoalSpeed - speed;
  const float c = UpZ();
  float V = 0.0f;
  const float height = Height();
  if (c <= 0.0f) {
    SetRoll(-Roll());
    SetPitch(0.0f);
    Control(2) = Control(3) = 0.0f;
    m_TargetTimer = 0.0f;
  } else {
    const float delta = std::fabs(mathWrapAnglePi(BearingTo(T) - w0));
    float aim;
    if (delta < 0.008726646f) {
      m_GoalPosition = T;
      aim = w0;
    } else {
      const float k = std::min(10.0f * delta, 0.2f) + 0.7f;
      m_GoalPosition.x = T.x - dx * k * r;
      m_GoalPosition.y = T.y - dy * k * r;
      m_GoalPosition.z = m_GoalAltitude;
      aim = BearingTo(m_GoalPosition);
    }
    float h = mathWrapAnglePi(aim - Heading());
    if (m_Phase == 0) {
      m_TargetTimer = 0.0f;
      if (std::fabs(h) < 30.0f * kDeg) m_Phase = 1;
    }
    if (m_Phase == 2 || ((m_Phase == 1 || m_Phase == 3) && std::fabs(h) > 90.0f * kDeg)) {
      if (m_Phase != 3) m_Phase = 2;
      h = 0.0f;
      m_GoalAltitude = 0.0f;
      m_GoalSpeed = o;
      v = m_GoalSpeed - speed;
      e = m_GoalAltitude - Altitude();
    }
    SetHeading(h);
    const float levelA = LevelAlpha(0.17453292f, 0.10471976f);
    float theta = levelA;
    if (r < 1.0f) theta = std::max(theta, 0.9f * m_Type->fullMaxAlpha);
    const float S = e < 0.0f ? theta + m_GoalPitch : theta;
    float U = m_GoalPitch - 0.06981317f;
    float C = theta;
    const float slope = ratio(static_cast<float>(P.z - T.z), L, 0.0f);
    // The flare: over the last kFlareHeight above the wheels the sink asked for shrinks from
    // the glide path's to kTouchdownSink. The near-ground bit alone came only with the
    // wheels at the runway, so the path's full sink reached the gear.
    const float wheels = height - m_Type->groundHeight;
    const bool flare = wheels < kFlareHeight;
    float sinkGoal = slope * m_GoalSpeed;
    if (flare) sinkGoal = kTouchdownSink + (sinkGoal - kTouchdownSink) * std::max(0.0f, wheels) / kFlareHeight;
    const float G = -sinkGoal - b.velocity.z;
    V = m_FC->m_CruiseThrottle - 0.1f;
    const float pitch = Pitch();
    float d;
    const bool manoeuvring = m_Phase == 0 || std::fabs(Roll()) > 5.0f * kDeg;
    if (manoeuvring) {
      SetSpeed(v, 0);
      V = Control(3);
      C = e < -25.0f ? 0.0f : A.maxAlpha;
      d = e * A.pitchForAltitude - G * A.pitchForVerticalVelocity + S;
      if (h * Roll() > 0.0f) m_PitchCorrection += (1.0f - c) * A.pitchForRoll;
      U = pitch > 0.0f ? -pitch : 0.0f;
      m_TargetTimer = 0.0f;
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
          C = m_GoalPitch;
          d += 0.5f * K;
          U += A.minPitchForAltitude;
        } else {
          if (pitch > 0.0f && V < -1.0f) d += 0.1f * K;
          C = e < -10.0f ? m_GoalPitch : 0.0f;
        }
        if ((m_FC->m_CruiseThrottle < 0.25f || e < -25.0f) && m_TargetTimer >= 1.0f && V < -4.0f) Command(ORDER_AIRBRAKE_OUT);
      } else if (low || V >= 0.04f) {
        Command(ORDER_AIRBRAKE_IN);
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
      const bool nearGround = (m_Air->flags & FLIGHT_NEAR_GROUND) || flare;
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
    SetPitch((d - pitch) / c);
    ApplyPitchCorrection();
    Control(2) = clampf(mathWrapAnglePi(w0 - Heading()), -1.0f, 1.0f);
    Control(3) = V <= 0.0f ? 0.0f : std::min(V, m_ThrottleFactor);
  }
  if (m_Owner->damageState <= 2) {
    float R = 5.0f * r + 2.0f;
    const bool glidePath = m_Phase == 1 && std::fabs(Roll()) <= 5.0f * kDeg && c > 0.0f;
    if (glidePath) {
      if (m_Owner->damageState <= 1) R = std::fabs(e);
      m_TargetTimer += FrameTime();
      if (m_TargetTimer < 20.0f) R *= 0.05f * m_TargetTimer;
      if (height < 20.0f) R *= 0.05f * height;
      SlewPosition({T.x - dx * r, T.y - dy * r, m_GoalAltitude}, R, 1);
    } else {
      SettleHeight(m_GoalAltitude, R);
    }
  }
  const float tooFast = std::fabs(v);
  SetTaxiSpeed(m_GoalSpeed, !IsPlayer() && v < 0.0f ? std::max(2.0f, tooFast) : 2.0f);
  Command(ORDER_BRAKES_RELEASE);
  if (dist < 500.0f && m_Phase == 2) m_Phase = 3;
  else if (dist >= 500.0f && m_Phase == 3) Sleep();
  if (m_DeckFlag) {
    if (g_ObjWorld.wld && g_ObjWorld.wld->wldIsOverHeightProvider(b.position.x, b.position.y))
      EnterState(STATE_LANDING_ROLL, nullptr, 1);
  } else if ((m_Phase >= 2 || dist < 500.0f) && height < m_Type->groundHeight + 5.0f) {
    EnterState(STATE_LANDING_ROLL, nullptr, 1);
  }
}

// ---- landing roll ---------------------------------------------------------------------------------------------

int AircraftAIClass::EnterLandingRoll(const void*) {
  const bool fresh = m_State != STATE_LANDING_ROLL;
  if (fresh) {
    m_Phase = 0;
    m_GoalHeading = Heading();
    m_GoalSpeed = 0.0f;
    m_GoalAltitude = m_Type->groundHeight + (m_Waypoint ? static_cast<float>(m_Waypoint->m_Position.z) : Altitude() - Height());
  }
  int answered = 0;
  BaseObjectClass* ship = landingObject(m_CommanderOrders, &answered);
  if (ship) {
    void* p = nullptr;
    if (ship->GetInterface(OBJECT_KIND_HEIGHT, &p) && p) {
      PositionClass sp{0, 0, 0};
      if (ObjectMotionClass* motion = MotionOf(ship)) motion->GetPosition(&sp);
      m_GoalAltitude = static_cast<ObjectHeightProviderClass*>(p)->GetHeightAt(sp.x, sp.y) + m_Type->groundHeight;
    }
    float h = 0.0f;
    if (ObjectOrdersClass* orders = OrdersOf(ship))
      if (orders->GiveOrder(SHIP_CMD_LAND_HEADING, 0, reinterpret_cast<intptr_t>(&h))) m_GoalHeading = h;
  } else if (!answered && fresh) {
    m_GoalHeading = runwayHeadingAt(m_Owner->body->position, Heading(), Heading());
  }
  return 1;
}

// The braking the landing roll needs to stop short of a slower aircraft ahead on its line, 0
// while the nominal braking stops it in time; at most the wheels' limit.
float AircraftAIClass::RollBrakingAhead(float speed) {
  if (!g_ObjWorld.obj || !(speed > 1.0f)) return 0.0f;
  RollLookOut s{};
  s.record.mode = 0;
  s.record.groupId = -1;
  s.record.callback = rollLookOutCallback;
  s.self = Own();
  s.at = m_Owner->body->position;
  s.sinH = std::sin(m_GoalHeading);
  s.cosH = std::cos(m_GoalHeading);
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

void AircraftAIClass::StepLandingRoll() {
  RigidBodyClass& b = *m_Owner->body;
  int answered = 0;
  BaseObjectClass* ship = landingObject(m_CommanderOrders, &answered);
  const int wheels = m_Air->wheelsOnGround;
  const float speed = Speed();
  if (!ship && wheels > 0 && !IsPlayer() && g_ObjWorld.msn) {
    Position2Class p{b.position.x, b.position.y};
    if (g_ObjWorld.msn->msnFindAirfieldAreaAt(&p) == -1) {
      Sleep();
      return;
    }
  }
  const float groundPitch = m_Type->groundPitch;
  if (m_Phase <= 2) {
    // Looking out along the runway: an aircraft that stopped ahead (an earlier lander asleep
    // where it stopped) is one the roll would run into.
    const float brake = ship ? 0.0f : RollBrakingAhead(speed);
    if (!ship) {
      b.SetAngles({b.angles.x, m_GoalHeading, 0.0f});
      VectorClass v = b.bodyVelocity;
      v.x = 0.0f;
      b.SetBodyVelocity(v);
    }
    // The brakes go on at every touch: a bounce lifts the wheels, leaving the ground lets the
    // brakes off, and set at the first touch alone they stayed off for the rest of the roll.
    if (wheels > 0) Command(ORDER_BRAKES_SET);
    float g;
    if (m_Phase == 2) {
      g = groundPitch;
    } else if (m_Phase == 1) {
      // The nose wheel comes down: held 5 degrees up, a soft touchdown kept the nose off the
      // runway and the brakes weak for a minute, and the aircraft rolled off the far end.
      g = groundPitch;
      if (wheels >= m_Type->gearContactCount) m_Phase = 2;
    } else {
      if (wheels >= 2) {
        m_Phase = 1;
        g = groundPitch + 5.0f * kDeg;
      } else {
        const float over = Height() - m_Type->groundHeight;
        float g0 = (!ship && over > 0.0f ? groundPitch + over * 5.0f * kDeg : groundPitch + 5.0f * kDeg) + 0.12217305f;
        const float stall = m_FC->GetStallSpeed();
        g = stall > 0.0f ? g0 * speed / stall : g0;
        g = clampf(g, 0.0f, groundPitch + 0.43633232f);
      }
    }
    // Still in the air after the final's flare: the flare goes on down to the wheels, the
    // pitch answering the sink (the goal above fell with the height under the attitude that
    // holds the jet up and dropped it onto its gear, or held the nose high and floated it).
    if (m_Phase == 0 && wheels == 0 && m_Flaring && !ship)
      g = FlarePitch(-kTouchdownSink - b.velocity.z, groundPitch, groundPitch + 0.43633232f);
    SetPitch(g - Pitch());
    Control(3) = Control(1) = 0.0f;
    if (wheels == 0) SettleHeight(m_GoalAltitude, 0.1f);
    // With one ahead the wheels brake as hard as the stop short of it asks.
    if (brake > 0.0f && wheels > 0) {
      VectorClass v = b.bodyVelocity;
      v.y = std::max(0.0f, v.y - brake * FrameTime());
      b.SetBodyVelocity(v);
    }
    if (b.velocity.z > 0.0f) {
      VectorClass v = b.velocity;
      v.z *= 0.6f;
      b.SetVelocity(v);
    }
    Command(ship ? ORDER_HOOK_DOWN : ORDER_AIRBRAKE_OUT);
    if (m_Phase == 2) {
      if (IsPlayer()) {
        if (speed < 8.0f * kKnot) {
          m_Phase = 3;
          const float ahead = ship ? 60.0f : 500.0f;
          m_ClearPoint = {b.position.x + ahead * std::sin(m_GoalHeading), b.position.y + ahead * std::cos(m_GoalHeading),
                          b.position.z};
        }
      } else {
        float shipSpeed = 0.0f;
        void* p = nullptr;
        if (ship && ship->GetInterface(OBJECT_KIND_INFO, &p) && p) shipSpeed = static_cast<ObjectInfoClass*>(p)->GetSpeed();
        if (speed < shipSpeed + 2.0f) {
          m_Phase = 4;
          // Asleep it is no longer stepped: it stops here (or moves with the ship) rather
          // than keep its last creep in its velocity.
          if (ship) {
            VectorClass v{0, 0, 0};
            if (ObjectMotionClass* motion = MotionOf(ship)) motion->GetVelocity(&v);
            b.SetVelocity(v);
          } else {
            b.SetBodyVelocity({0.0f, 0.0f, 0.0f});
          }
          Sleep();
        }
      }
    }
    return;
  }
  if (m_Phase == 3) {
    Command(ORDER_AIRBRAKE_IN);
    Command(ORDER_BRAKES_RELEASE);
    Command(ORDER_HOOK_UP);
    Control(1) = Control(0) = 0.0f;
    const float rel = std::fabs(b.bodyVelocity.y);
    taxiThrottle(Control(3), rel);
    VectorClass angles = b.angles;
    Control(2) = taxiSteer(angles.y, BearingTo(m_ClearPoint), rel, FrameTime(), 0.2f, true);
    angles.z = 0.0f;
    b.SetAngles(angles);
    const double ddx = m_ClearPoint.x - b.position.x, ddy = m_ClearPoint.y - b.position.y;
    if (ddx * ddx + ddy * ddy < 100.0) m_Phase = 4;
    return;
  }
  Command(ORDER_BRAKES_SET);
  Control(3) = Control(2) = 0.0f;
  if (!ship && speed < 2.0f) b.SetBodyVelocity({0.0f, 0.0f, 0.0f});
}

// ---- collision avoidance and the fall --------------------------------------------------------------------------

void AircraftAIClass::StepCollisionAvoidance() {
  BaseObjectClass* other = FindObject(m_NearestId);
  const RigidBodyClass& b = *m_Owner->body;
  if (other && other->IsActive()) {
    PositionClass op{0, 0, 0};
    VectorClass ov{0, 0, 0};
    if (ObjectMotionClass* motion = MotionOf(other)) {
      motion->GetPosition(&op);
      motion->GetVelocity(&ov);
    }
    // As far as the guard looked: at the speed the two close at, not the own speed alone
    // (that let the state end at once for an aircraft met head-on).
    const VectorClass rv{ov.x - b.velocity.x, ov.y - b.velocity.y, ov.z - b.velocity.z};
    const float c = std::max(Speed(), rv.Length()) * (std::max(m_ThinkPeriod, 2.0f) + 2.0f);
    const double dx = op.x - b.position.x, dy = op.y - b.position.y, dz = op.z - b.position.z;
    const double d2 = dx * dx + dy * dy + dz * dz;
    const double ahead = dx * b.velocity.x + dy * b.velocity.y + dz * b.velocity.z;
    if (double(c) * c > d2 && ahead > 0.0) {
      SetAltitude(dz > 0.0 ? -c * 0.5f : c * 0.5f, 0.0f);
      VectorClass body;
      b.WorldToBodyVector(body, {static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz)});
      const float bank = body.x > 0.0f ? -1.0471976f : 1.0471976f;
      SetRoll(bank - Roll());
      float otherSpeed = 0.0f;
      void* p = nullptr;
      if (other->GetInterface(OBJECT_KIND_INFO, &p) && p) otherSpeed = static_cast<ObjectInfoClass*>(p)->GetSpeed();
      SetSpeed(std::min(m_GoalSpeed, otherSpeed) - Speed(), 0);
      SetRudder();
      return;
    }
  }
  SetSpeed(0.0f, 0);
  SetAltitude(0.0f, 0.0f);
  SetRoll(-Roll());
  SetRudder();
  const int resume = m_ResumeState == STATE_COLLISION_AVOIDANCE ? STATE_STRAIGHT : m_ResumeState;
  EnterState(resume, nullptr, 1);
}

int AircraftAIClass::EnterDestroyed(const void*) {
  if (!IsPlayer()) {
    m_Radar.SetMode(0);
    ClearTarget();
  }
  m_Flags &= ~AI_STEER;
  m_MaxPitch = m_MaxRoll = 1.5707964f;
  m_StepDone = 1;
  if (m_State == STATE_DESTROYED) return 1;
  m_TurnAngle = objRandomFloat(1.0f) + 0.5f;
  if (m_Owner->body->angularAcceleration.y > 0.0f) m_TurnAngle = -m_TurnAngle;
  m_GoalPitch = -0.5235988f;
  return 1;
}

void AircraftAIClass::StepDestroyed() {
  Control(1) = m_TurnAngle;
  SetPitch(m_GoalPitch - Pitch());
  Control(3) = 0.0f;
}
