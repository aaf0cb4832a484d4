// How a guided store gets, keeps and loses its target, how it steers, when its fuzes fire and
// when it destroys itself.
#include <algorithm>
#include <cmath>

#include "Ballistics.h"
#include "IntConversions.h"
#include "Missile.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "Rocketunit.h"
#include "Seekers.h"
#include "WeaponModule.h"
#include "interfaces/aircraft.h"
#include "interfaces/avn.h"
#include "interfaces/env.h"
#include "interfaces/msn.h"
#include "interfaces/ter.h"

namespace {

constexpr float kDegrees = 0.017453292f;

// The rows of the matrix are the body's right, forward and up axes in world terms, so three dot
// products give the body components. toWorld is the inverse only while the rows stay orthonormal,
// which SetBodyAxes restores after each turn.
VectorClass toBody(const MatrixClass& m, const VectorClass& v) { return {m.row[0].Dot(v), m.row[1].Dot(v), m.row[2].Dot(v)}; }
VectorClass toWorld(const MatrixClass& m, const VectorClass& v) {
  return m.row[0] * v.x + m.row[1] * v.y + m.row[2] * v.z;
}
VectorClass cross(const VectorClass& a, const VectorClass& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Subtracts first and narrows to float afterwards, so the offset between two distant world
// positions keeps its precision.
VectorClass between(const PositionClass& from, const PositionClass& to) {
  return {float(to.x - from.x), float(to.y - from.y), float(to.z - from.z)};
}
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

float MissileClass::ForwardSpeed() const { return body.bodyVelocity.y; }

// Looks the id up in the object world instead of using the cached target pointer. A mission
// reference is no object, so it carries no flags and yields 0, as does an empty mask.
int MissileClass::TargetCarries(int mask) const {
  BaseObjectClass* t = targetId != -1 && !(targetId & TARGET_REFERENCE_BIT) && g_ObjWorld.obj
                           ? g_ObjWorld.obj->objGetObject(targetId)
                           : nullptr;
  return t && mask && (t->GetFlags() & mask);
}

// Besides the id and pointer this resets what was measured against the old target: the next
// steering ramps up from zero, and proportional navigation takes a new first line of sight. The
// state flags stay as they are, so a terminal or fuze roll already made remains made.
void MissileClass::LoseTarget() {
  target = nullptr;
  targetId = -1;
  offBoresightTime = 0.0f;
  rampTime = 0.0f;
  lineFresh = 0;
}

// Goes further than LoseTarget, which leaves MSF_GUIDED set so that a seeker can go on searching.
void MissileClass::StopGuiding() {
  LoseTarget();
  state &= ~(MSF_GUIDED | MSF_STEERED);
}

// ---- steering ------------------------------------------------------------------------------

float MissileClass::ManeuverAcceleration(float dt) {
  // Not a plain query: each call during the ramp advances rampTime by dt, so a step must call it
  // once at most. The first call after a reset returns 0, because rampTime is read before it
  // grows.
  float g = g_ObjWorld.gravity;
  if (type->storeKind == STORE_MISSILE) {
    ENVInterface* env = g_ObjWorld.env;
    float v = ForwardSpeed(), rho = env ? env->envGetCurrentAirDensity() : 0.0f;
    float a = balManeuverLimit(0.5f * rho * v * v, body.mass > 0.0f ? 1.0f / body.mass : 0.0f, type);
    // A missile gets its full limit after one second: with rampTime at 0.25 it may use a quarter.
    // The low-maneuver flag is considered only after the ramp, so the ramp itself cannot raise it.
    if (rampTime < 1.0f) {
      a *= rampTime;
      rampTime += dt;
    } else if (a < 2.0f * g) {
      state |= MSF_LOW_MANEUVER;
    }
    return a;
  }
  // Other stores have a fixed limit in multiples of gravity, reached over two seconds, so rampTime
  // 0.5 gives a quarter.
  float a = g * guidance->maneuverLimit;
  if (rampTime < 2.0f) {
    a *= rampTime * 0.5f;
    rampTime += dt;
  }
  return a;
}

// The body turned in its own axes: first by heading (right positive), then by pitch (up).
void MissileClass::TurnBody(float heading, float pitch) {
  float sh = std::sin(heading), ch = std::cos(heading), sp = std::sin(pitch), cp = std::cos(pitch);
  VectorClass forward{sh * cp, ch * cp, sp}, right{ch, -sh, 0.0f};
  SetBodyAxes(right, forward);
}

// Both vectors are given in the present body axes. The third row comes from right cross forward,
// which keeps the frame right-handed, and orthonormalizing stops rounding errors from building up
// over many steps.
void MissileClass::SetBodyAxes(const VectorClass& right, const VectorClass& forward) {
  const MatrixClass& m = body.orientation;
  MatrixClass turned;
  turned.row[0] = toWorld(m, right);
  turned.row[1] = toWorld(m, forward);
  turned.row[2] = cross(turned.row[0], turned.row[1]);
  fmatOrthonormalize(&turned);
  body.SetOrientation(turned);
  // Steering sets the attitude directly, so any spin left from before would add to the turn. The
  // turn leaves the world velocity alone but changes its components along the body axes, so it is
  // set again only after the orientation is final.
  body.angularVelocity = {0.0f, 0.0f, 0.0f};
  body.SetVelocity(body.velocity);
}

int MissileClass::Pursue(const VectorClass& direction, float dt, float limitToGravity, int* reached) {
  // Cleared before the early return below, so the caller reads a valid answer even when no turn is
  // made.
  if (reached) *reached = 0;
  float a = ManeuverAcceleration(dt);
  if (limitToGravity && a > g_ObjWorld.gravity) a = g_ObjWorld.gravity;
  if (!(a > 0.0f)) return 0;
  // The turn allowed in a step is acceleration times dt over speed: 100 m/s² at 500 m/s for 0.1 s
  // gives 0.02 rad. The floor of 1 keeps the division finite when the store hardly moves forward.
  float v = std::max(ForwardSpeed(), 1.0f);
  TurnToward(direction, dt * a / v, reached);
  return 1;
}

void MissileClass::TurnToward(const VectorClass& direction, float limit, int* reached) {
  // Works on the direction as seen from the body, where y is the nose. A zero direction leaves the
  // attitude untouched.
  VectorClass d = toBody(body.orientation, direction);
  if (d.Length() <= VECTOR_EPSILON) return;
  d.Normalize();
  // Rounding can push the cosine slightly past 1, for which acos would return NaN.
  float phi = std::acos(std::max(-1.0f, std::min(1.0f, d.y)));
  if (phi <= limit) {
    // Within the limit the nose goes exactly onto the direction. The right axis is taken
    // perpendicular to it in the body's own plane; for a direction straight up or down in body
    // axes that vector vanishes, and the x axis takes its place.
    VectorClass right{d.y, -d.x, 0.0f};
    if (right.Length() <= VECTOR_EPSILON) right = {1.0f, 0.0f, 0.0f};
    right.Normalize();
    SetBodyAxes(right, d);
    if (reached) *reached = 1;
    return;
  }
  // Too far for one step, so heading and pitch are both cut by the same fraction: a limit of 0.02
  // rad against an angle of 0.1 rad turns a fifth of the way.
  float f = limit / phi;
  float heading = std::atan2(d.x, d.y), pitch = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
  TurnBody(f * heading, f * pitch);
}

void MissileClass::LateralCommand(float ax, float az, float dt) {
  float a = ManeuverAcceleration(dt);
  if (!(a > 0.0f)) return;
  float length = std::sqrt(ax * ax + az * az);
  // Both components shrink by the same factor, so a command over the limit keeps its direction and
  // loses only strength.
  if (length > a) {
    ax *= a / length;
    az *= a / length;
  }
  float v = std::max(ForwardSpeed(), 1.0f);
  TurnBody(ax / v * dt, az / v * dt);
}

void MissileClass::ProportionalNavigation(const VectorClass& u, const VectorClass& targetVelocity, float dt) {
  if (!lineFresh) {
    // No line of sight of the last frame yet: nothing to take a rate from.
    previousLine = u;
    lineFresh = 1;
    // A zero command still runs ManeuverAcceleration, so the ramp advances on this step too.
    LateralCommand(0.0f, 0.0f, dt);
    return;
  }
  // The change of the unit line of sight per second, in body axes; dt must be above zero.
  // previousLine is replaced only after it has been used here.
  VectorClass w = toBody(body.orientation, (u - previousLine) * (1.0f / dt));
  previousLine = u;
  float c = u.Dot(body.orientation.row[1]), gimbal = guidance->cosHalfFovGimbal;
  // The gain is 0.05 outside the gimbal cone and rises linearly to 3 on the nose. With a gimbal
  // cosine of 0.5 and c at 0.75 it is 0.05 + 0.25 * 2.95 / 0.5 = 1.525. A cone of zero width would
  // divide by zero and gets 3 directly.
  float k = c < gimbal ? 0.05f : (1.0f - gimbal <= 0.0f ? 3.0f : 0.05f + (c - gimbal) * (3.0f - 0.05f) / (1.0f - gimbal));
  // Positive while the gap shrinks: a missile at 600 m/s behind a target fleeing at 200 m/s along
  // the line closes at 400.
  float closing = -(targetVelocity - body.velocity).Dot(u);
  LateralCommand(k * closing * w.x, k * closing * w.z, dt);
}

int MissileClass::Loft(const VectorClass* direction, float range, float dt) {
  // Returns 1 to go on lofting and 0 when the climb should end; the turn toward the climb angle is
  // still made on the step that ends it. It keeps its own half-second ramp on rampTime and does
  // not call ManeuverAcceleration.
  ENVInterface* env = g_ObjWorld.env;
  float v = std::max(ForwardSpeed(), 1.0f), rho = env ? env->envGetCurrentAirDensity() : 0.0f;
  float a = balManeuverLimit(0.5f * rho * v * v, body.mass > 0.0f ? 1.0f / body.mass : 0.0f, type), limit = a;
  if (rampTime < 0.5f) {
    limit = a * 2.0f * rampTime;
    rampTime += dt;
  }
  // Also guards the division by a further down, since a positive limit implies a positive a.
  if (!(limit > 0.0f)) return 1;
  const WeaponMissileData& m = type->missile;
  float theta = m.loftAngleDegrees * kDegrees, dive = m.diveAngleDegrees * kDegrees;
  VectorClass level = direction ? *direction : body.orientation.row[1];
  level.z = 0.0f;
  level.Normalize();
  VectorClass climb = level * std::cos(theta);
  climb.z = std::sin(theta);
  TurnToward(climb, dt * limit / v, nullptr);
  float turnRadius = v * v / a;
  double height = body.position.z;
  if (direction && range > 0.0f) {
    float depression = -std::asin(std::max(-1.0f, std::min(1.0f, direction->z)));
    // Leveling out of a climb at theta gains (1 - cos theta) turn radii of height. At 60 degrees
    // and a radius of 2000 m the loft therefore ends 1000 m below the loft altitude.
    if (height >= m.loftAltitude - (1.0f - std::cos(theta)) * turnRadius) return 0;
    if (depression > dive) return 0;
    // The left side is how far the target lies off a dive line starting here; the right side is
    // what the turn from climb to dive uses up, plus one second of flight. With both angles 30
    // degrees, a level target at 10000 m, a radius of 4000 m and 500 m/s, 5000 exceeds 2500 and
    // the climb goes on.
    if (range * std::sin(dive - depression) <= (1.0f - std::cos(dive + theta)) * turnRadius + v) return 0;
    return 1;
  }
  // With no target line the end depends on flight time and height alone. The radius here is that
  // of a 1 g turn, matching the gravity limit GroundSeeker puts on the dive that follows.
  float g = g_ObjWorld.gravity > 0.0f ? g_ObjWorld.gravity : 9.80665f;
  if (flightTime >= m.maxFlightTime * 0.5f) return 0;
  if (height >= m.loftAltitude - (1.0f - std::cos(theta)) * v * v / g) return 0;
  return 1;
}

// Loft while the loft flag holds (ending it clears the flag), else the given steering.
void MissileClass::Steer(const VectorClass& line, float range, const VectorClass& targetVelocity, float dt, int pn) {
  if (state & MSF_LOFT) {
    // On the step where the loft ends, no other steering follows; pursuit or navigation starts
    // with the next one.
    if (!Loft(&line, range, dt)) state &= ~MSF_LOFT;
  } else if (pn) {
    ProportionalNavigation(line, targetVelocity, dt);
  } else {
    Pursue(line, dt, 0, nullptr);
  }
  state |= MSF_STEERED;
}

// ---- fuzes -----------------------------------------------------------------------------------

// The terminal roll and the proximity fuze; 0 when the missile burst (it is inactive then).
int MissileClass::TerminalAndFuze(float range, float speedFactor, int chance, int seeker, const VectorClass& line,
                                  const VectorClass& targetVelocity, float dt) {
  float v = ForwardSpeed();
  // Rolled once, when the target is less than speedFactor seconds of flight away: a factor of 2.5
  // at 400 m/s means 1000 m. A failed roll drops the target but still returns 1, so a caller that
  // goes on using the target has to check it again.
  if (!(state & MSF_TERMINAL_ROLLED) && range < speedFactor * v) {
    state |= MSF_TERMINAL_ROLLED;
    if (!rndPercentChance(chance)) {
      LoseTarget();
      return 1;
    }
  }
  BaseObjectClass* t = Target();
  bool reference = targetId != -1 && (targetId & TARGET_REFERENCE_BIT);
  if (!t && !reference) return 1;
  // The target's own radius extends the reach, so the fuze works from the edge of a large object
  // and not from its center. A mission reference adds nothing.
  float reach = warhead ? warhead->fuzeDistance : 0.0f;
  if (t)
    if (auto* combat = wpnInterface<ObjectCombatClass>(t, OBJECT_KIND_COMBAT)) reach += combat->GetRadius();
  // Within reach now, or passing within it before the next step: at a closing speed of
  // hundreds of metres a second one step may carry the missile from outside its reach past.
  bool inside = range <= reach;
  VectorClass d = line * range;
  float when = 0.0f;
  if (!inside) {
    VectorClass closing = targetVelocity - body.velocity;
    float c2 = closing.Dot(closing);
    // Time of closest approach under constant velocities: 30 m ahead, closing at 600 m/s, gives
    // 0.05 s, which counts if dt is at least that long. Without relative motion the -1 rules a
    // pass out.
    when = c2 > 0.0f ? -d.Dot(closing) / c2 : -1.0f;
    inside = when > 0.0f && when <= dt && (d + closing * when).Length() <= reach;
    if (inside) d = d + closing * when;
  }
  // The fuze gets one roll for a target, and only once the missile is within reach; the seekers
  // clear the flag when their search takes a new target.
  if (!inside || (state & MSF_FUZE_ROLLED)) return 1;
  // A seeker drawn off by a decoy or the sun does not set off the fuze. PointHoming passes 0 as
  // seeker and skips this test.
  if (seeker && (state & (MSF_ON_SUN | MSF_DECOYED))) return 1;
  state |= MSF_FUZE_ROLLED;
  int fuzeChance = guidance->hitChance;
  // Each second spent outside the gimbal cone costs 50 points, so 0.4 s turns a chance of 80 into
  // 60.
  if (seeker == GUIDANCE_HEAT) fuzeChance -= objTruncToInt(offBoresightTime * 50.0f);
  // On the easy and medium settings a failed roll is overruled and the missile bursts anyway.
  if (!rndPercentChance(fuzeChance) && !(state & (MSF_EASY | MSF_MEDIUM))) return 1;
  // Where the two come closest in this step, then a random part of the way to the target.
  float f = objRandomFloat(0.5f);
  VectorClass moved = body.velocity * when + d * f;
  body.position = {body.position.x + moved.x, body.position.y + moved.y, body.position.z + moved.z};
  if (reference)
    TargetHit(targetId, body.position);
  else
    ObjectHit(targetId, body.position);
  m_Active = 0;
  return 0;
}

// ---- the guidance kinds ------------------------------------------------------------------------

void MissileClass::GuidanceStep(float dt) {
  // Both flags describe the present step only and are earned again below. Decoy relies on this, as
  // it acts only on a missile that was steered.
  state &= ~(MSF_LOW_MANEUVER | MSF_STEERED);
  float delay = guidance->guidanceDelay;
  // Easier settings shorten the wait: a delay of 2 s becomes 1 s on easy and 1.5 s on medium.
  bool guiding = flightTime > delay || ((state & MSF_EASY) && flightTime > 0.5f * delay) ||
                 ((state & MSF_MEDIUM) && flightTime > 0.75f * delay);
  if (!guiding) {
    // A lofting missile may start its climb before guidance begins, but not before its motor has
    // had time to ignite. This already fixes the aim point, as ChooseAimPoint runs only once.
    if ((state & MSF_LOFT) && type->storeKind == STORE_MISSILE && flightTime > type->missile.ignitionDelay)
      AimPointFlight(dt);
    return;
  }
  // Remote objects stop here, so the searches, random rolls and fuzes below are run for local ones
  // only.
  if (IsRemoteObject()) return;
  int g = guidance->guidanceType;
  bool missile = type->storeKind == STORE_MISSILE;
  if (g == GUIDANCE_COMMAND) {
    CommandGuidance(dt);
  } else if (g == 7 || g == 8) {
    AimPointFlight(dt);
  } else if (g == GUIDANCE_GROUND_SEEKER) {
    if (missile) GroundSeeker(dt);
  } else if (g == GUIDANCE_HEAT) {
    if (missile) HeatSeeker(dt);
  } else if (g >= GUIDANCE_SEMI_ACTIVE && g <= GUIDANCE_ACTIVE_RADAR) {
    if (missile) Radar(dt);
  } else {
    // The remaining kinds home on the center of an object, or on the position of a mission
    // reference raised by 2. If neither can be found, or the point has left the view, guidance
    // ends.
    BaseObjectClass* t = Target();
    PositionClass p{};
    bool have = false;
    if (t) {
      if (auto* sig = wpnInterface<ObjectSignatureClass>(t, OBJECT_KIND_SIGNATURE)) {
        sig->GetCenter(&p);
        have = true;
      }
    } else if (targetId != -1 && (targetId & TARGET_REFERENCE_BIT) && g_ObjWorld.msn &&
               g_ObjWorld.msn->msnGetTargetPosition(targetId, &p)) {
      p.z += 2.0;
      have = true;
    }
    if (!have || !PointHoming(p, t, dt)) {
      if (m_Active) StopGuiding();
    }
  }
}

// Returns 0 only when the point can no longer be followed, which makes the caller drop the target.
// A burst, a wait without steering and a normal step all return 1.
int MissileClass::PointHoming(const PositionClass& p, BaseObjectClass* object, float dt) {
  VectorClass d = between(body.position, p);
  float range = d.Length();
  if (!(range > VECTOR_EPSILON)) return 1;
  VectorClass u = d * (1.0f / range);
  bool missile = type->storeKind == STORE_MISSILE;
  float horizontal2 = d.x * d.x + d.y * d.y;
  // True when the point is under the store and no farther out than four times the height
  // difference, such as 400 m out and 100 m down. A falling store that is no missile waits without
  // steering or fuze until this holds, except on easy.
  bool below = d.z <= 0.0f && horizontal2 * 0.0625f <= d.z * d.z;
  if (!(body.velocity.z > 0.0f || (state & MSF_EASY) || missile || below)) return 1;
  float rmax = guidance->maxRange;
  VectorClass objectVelocity{0.0f, 0.0f, 0.0f};
  if (auto* motion = wpnInterface<ObjectMotionClass>(object, OBJECT_KIND_MOTION)) motion->GetVelocity(&objectVelocity);
  if (range <= rmax || (state & (MSF_EASY | MSF_MEDIUM))) {
    if (!TerminalAndFuze(range, 2.5f, guidance->hitChance, 0, u, objectVelocity, dt)) return 1;
  }
  const VectorClass& forward = body.orientation.row[1];
  float v = ForwardSpeed();
  // In a dive at a point more than five seconds off and below the nose, the aim is raised to
  // stretch the path. At half the maximum range k is 0.5, so the drop is scaled by 0.8 for a
  // missile and 0.7 otherwise; it nears 1 as the range shrinks.
  if (forward.z < 0.0f && range > 5.0f * v && u.z < forward.z && rmax > 0.0f) {
    float k = 1.0f - range / rmax;
    k = missile ? 0.4f * k + 0.6f : 0.6f * k + 0.4f;
    u = {d.x, d.y, k * d.z};
    u.Normalize();
  }
  float c = u.Dot(forward);
  // Beyond a quarter of the maximum range anything ahead may be followed, which gives time to
  // turn; closer in, the point must lie inside the gimbal cone.
  if (c >= guidance->cosHalfFovGimbal || (c > 0.0f && range > 0.25f * rmax) || (state & MSF_EASY)) {
    VectorClass still{0.0f, 0.0f, 0.0f};
    Steer(u, range, still, dt, 0);
    return 1;
  }
  return 0;
}

void MissileClass::CommandGuidance(float dt) {
  BaseObjectClass* c = Carrier();
  bool reference = targetId != -1 && (targetId & TARGET_REFERENCE_BIT);
  // An object stays designated only while the carrier is active and its orders still name the same
  // target, so losing the carrier or switching its target ends the guidance. A mission reference
  // needs no carrier.
  auto* orders = c && c->IsActive() ? wpnInterface<ObjectOrdersClass>(c, OBJECT_KIND_ORDERS) : nullptr;
  bool designated = reference || (orders && orders->GetTargetID() == targetId && targetId != -1);
  PositionClass p{};
  bool have = false;
  if (designated) {
    if (BaseObjectClass* t = Target()) {
      if (auto* sig = wpnInterface<ObjectSignatureClass>(t, OBJECT_KIND_SIGNATURE)) {
        sig->GetCenter(&p);
        have = true;
      }
    } else if (reference && g_ObjWorld.msn && g_ObjWorld.msn->msnGetTargetPosition(targetId, &p)) {
      p.z += 2.0;
      have = true;
    }
  }
  if (!have || !PointHoming(p, Target(), dt)) {
    if (m_Active) StopGuiding();
  }
}

// Draws a direction and a distance for the miss. On realistic, a draw above 93 adds two radii and
// one from 51 to 93 adds one: radius 10, first distance 4 and draw 60 make 14.
void MissileClass::RandomAimOffset() {
  float a = objRandomFloat(OBJ_TWO_PI);
  aimCos = std::cos(a);
  aimSin = std::sin(a);
  float r = guidance ? guidance->aimErrorRadius : 0.0f;
  aimOffset = (state & MSF_EASY) ? 0.0f : objRandomFloat(r);
  if (state & MSF_REALISTIC) {
    int draw = wpnRandomInt(100);
    if (draw > 93)
      aimOffset += 2.0f * r;
    else if (draw > 50)
      aimOffset += r;
  }
  aimOffsetFirst = aimOffset;
}

void MissileClass::ChooseAimPoint() {
  // The point is fixed once and does not follow a target that moves later. Repeated calls are
  // harmless because of the flag, which also keeps the random offset from being drawn anew each
  // step.
  if (state & MSF_AIM_POINT) return;
  state |= MSF_AIM_POINT;
  RandomAimOffset();
  aimPoint.targetReference = targetId != -1 && (targetId & TARGET_REFERENCE_BIT) ? targetId : 0;
  PositionClass p{};
  BaseObjectClass* t = Target();
  auto* motion = wpnInterface<ObjectMotionClass>(t, OBJECT_KIND_MOTION);
  // Tried in order: the object's position, the mission reference, whose lookup fills p inside the
  // condition, and last a point on the terrain straight ahead.
  if (motion) {
    motion->GetPosition(&p);
  } else if (aimPoint.targetReference && g_ObjWorld.msn && g_ObjWorld.msn->msnGetTargetPosition(targetId, &p)) {
  } else {
    bool missile = type->storeKind == STORE_MISSILE;
    float ahead = missile ? type->missile.defaultAimDistance : guidance->maxRange;
    VectorClass f = body.orientation.row[1];
    f.z = 0.0f;
    f.Normalize();
    p = {body.position.x + f.x * ahead, body.position.y + f.y * ahead, 0.0};
    TERInterface* ter = g_ObjWorld.ter;
    p.z = ter ? ter->terGetHeight(p.x, p.y) : 0.0f;
    if (!missile) state |= MSF_GUIDED;
  }
  aimPoint.position[0] = p.x;
  aimPoint.position[1] = p.y;
  aimPoint.position[2] = p.z;
}

void MissileClass::AimPointFlight(float dt) {
  ChooseAimPoint();
  // The error shifts the point sideways only; its height stays that of the chosen point.
  PositionClass p{aimPoint.position[0] + aimOffset * aimCos, aimPoint.position[1] + aimOffset * aimSin,
                  aimPoint.position[2]};
  VectorClass d = between(body.position, p);
  float range = d.Length();
  d.Normalize();
  VectorClass still{0.0f, 0.0f, 0.0f};
  Steer(d, range, still, dt, 0);
}

void MissileClass::LaunchDispersion() {
  if (!guidance) return;
  RandomAimOffset();
  // The aim error becomes a small tilt for a missile or a sideways speed for other stores. An
  // offset of 10 gives e = 0.003281.
  float e = aimOffset * 0.0003281f, c = 1.0f, s = 0.0f;
  wpnNextDirection(&c, &s);
  if (type->storeKind == STORE_MISSILE) {
    VectorClass a = body.angles;
    a.x += e * c;
    a.y += e * s;
    body.SetAngles(a);
    body.SetVelocity(body.velocity);
    return;
  }
  // A store that weathercocks scales with half its forward speed once that exceeds 25: 200 m/s
  // gives 100, while 40 m/s stays at 25.
  float spread = 25.0f;
  if (type->weathercock > 0.0f && 0.5f * ForwardSpeed() > spread) spread = 0.5f * ForwardSpeed();
  VectorClass v = body.bodyVelocity;
  v.x += e * spread * c;
  body.SetBodyVelocity(v);
}

// ---- heat seeker -----------------------------------------------------------------------------

void MissileClass::HeatSeeker(float dt) {
  ENVInterface* env = g_ObjWorld.env;
  const WeaponMissileData& m = type->missile;
  // While the flag is set the missile chases the sun and returns before the search, so it takes no
  // new target. The easy and medium bits go too, which removes their help.
  if (state & MSF_ON_SUN) {
    LoseTarget();
    state &= ~(MSF_EASY | MSF_MEDIUM);
    state |= MSF_REALISTIC | MSF_STEERED;
    VectorClass sun{0.0f, 0.0f, 1.0f};
    if (env) env->envGetReferenceDirection(&sun);
    Pursue(sun, dt, 0, nullptr);
    return;
  }
  float rmax = guidance->maxRange;
  if (BaseObjectClass* t = Target()) {
    auto* sig = wpnInterface<ObjectSignatureClass>(t, OBJECT_KIND_SIGNATURE);
    bool valid = false;
    if (sig) {
      PositionClass at{};
      sig->GetApparentPosition(&at, &body.position);
      VectorClass d = between(body.position, at);
      float range = d.Length();
      valid = range > VECTOR_EPSILON && !((state & MSF_REALISTIC) && range > rmax);
      if (valid) {
        VectorClass u = d * (1.0f / range);
        VectorClass targetForward{0.0f, 1.0f, 0.0f}, targetVelocity{0.0f, 0.0f, 0.0f};
        if (auto* motion = wpnInterface<ObjectMotionClass>(t, OBJECT_KIND_MOTION)) {
          motion->GetForward(&targetForward);
          motion->GetVelocity(&targetVelocity);
        }
        // The terminal chance is the lower of the fuze-like value and what the seeker sees. From
        // straight behind, aspect 1 and a heat of 0.8 give 80; from the side aspect 0 gives 40,
        // and nose-on it falls to 0.
        int chance = guidance->hitChance - objTruncToInt(offBoresightTime * 50.0f);
        if (state & MSF_REALISTIC) {
          float aspect = targetForward.Dot(u);
          int seen = objTruncToInt((aspect + 1.0f) * 0.5f * clamp01(sig->GetHeatSignature(&body.position)) * 100.0f);
          chance = std::min(chance, seen);
        }
        if (!TerminalAndFuze(range, 2.5f, chance, GUIDANCE_HEAT, u, targetVelocity, dt)) return;
        // The terminal roll may have dropped the target although the call returned 1.
        if (!Target()) return;
        float c = u.Dot(body.orientation.row[1]);
        if (c > 0.0f) {
          // Time outside the cone is not counted during a loft, where the nose points away on
          // purpose. The total lowers the hit chance and makes both losing and switching targets
          // likelier.
          if (!(state & MSF_LOFT) && c < guidance->cosHalfFovGimbal) offBoresightTime += dt;
          // Only an all-aspect seeker leads its target by proportional navigation; others point
          // straight at it.
          Steer(u, range, targetVelocity, dt, (m.guidanceFlags & GUIDANCE_FLAG_ALL_ASPECT) != 0);
          Warnings(range, ForwardSpeed());
        } else {
          valid = false;
        }
      }
    }
    if (!valid) LoseTarget();
  }
  // Outside the realistic setting a held target ends the search. Otherwise the seeker looks around
  // once a second, even with a target.
  if (!(state & MSF_REALISTIC) && targetId != -1) return;
  searchTimer += dt;
  if (searchTimer < 1.0f) return;
  searchTimer = 0.0f;
  int penalty = objTruncToInt(offBoresightTime * 50.0f);
  int lost = -1;
  if (BaseObjectClass* t = Target()) {
    auto* info = wpnInterface<ObjectInfoClass>(t, OBJECT_KIND_INFO);
    if ((t->GetFlags() & g_ObjWorld.flags.air) && info) {
      float h = info->GetValue(ACFT_VALUE_HEIGHT_ABOVE_GROUND);
      if (h < 1000.0f) {
        auto* sig = wpnInterface<ObjectSignatureClass>(t, OBJECT_KIND_SIGNATURE);
        float s = sig ? clamp01(sig->GetHeatSignature(&body.position)) : 1.0f;
        // Low targets blend into the ground: at 500 m, heat 0.5 and resistance 60 the chance of
        // loss is 50 - 30 = 20, halved to 10 if the nose points above the horizon. Under 20 m up
        // to 50 points are added.
        float clutter = (1000.0f - h) * 0.1f - s * m.jammingResistance;
        if (body.orientation.row[1].z > 0.0f) clutter *= 0.5f;
        if (h < 20.0f) clutter += (20.0f - h) * 2.5f;
        if (rndPercentChance(objTruncToInt(clutter + static_cast<float>(penalty)))) {
          lost = targetId;
          LoseTarget();
        }
      }
    }
    if (Target() && rndPercentChance(objTruncToInt(m.jammingResistance))) return;
  }
  VectorClass look = body.orientation.row[1], sun{0.0f, 0.0f, 1.0f};
  if (env) {
    env->envGetReferenceDirection(&sun);
    // The sun inside the field of view wins over any object. The target is dropped on the next
    // step, by the branch at the top.
    if (sun.Dot(look) >= guidance->cosHalfFov) {
      state |= MSF_ON_SUN;
      return;
    }
  }
  SeekerResult found = wpnHeatSearch(type, body.position, look, lost);
  if (found.id != -1 && found.id != targetId && rndPercentChance(found.chance + penalty)) {
    target = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(found.id) : nullptr;
    // A new target resets the ramp, the off-boresight time and the fuze roll, but not the terminal
    // roll, which is not repeated.
    targetId = found.id;
    lineFresh = 0;
    rampTime = offBoresightTime = 0.0f;
    state &= ~(MSF_FUZE_ROLLED | MSF_ON_SUN);
    state |= MSF_STEERED;
  }
}

// ---- radar -----------------------------------------------------------------------------------

void MissileClass::Radar(float dt) {
  const WeaponMissileData& m = type->missile;
  int g = guidance->guidanceType;
  BaseObjectClass* t = Target();
  if (!t) {
    if (g_RocketunitFactory.list.checkSelfDetonation) {
      // Without a target searchTimer counts toward self-destruction; with one it times the ground
      // clutter check. That is why the branches that drop the target for lack of radar or view set
      // it to 0.
      searchTimer += dt;
      if (searchTimer >= g_RocketunitFactory.list.maxBallisticTime) {
        Detonate(body.position);
        Impact(IMPACT_AIR_BURST, body.position, -1);
      }
    }
    return;
  }
  auto* sig = wpnInterface<ObjectSignatureClass>(t, OBJECT_KIND_SIGNATURE);
  int penalty = 0;
  // Kinds other than active radar need the launcher's radar on this very target at each step,
  // except on easy. The player's launcher is judged by its avionics, others by their radar state,
  // where track-while-scan missiles accept 3 instead of 4.
  if (g != GUIDANCE_ACTIVE_RADAR && !(state & MSF_EASY)) {
    bool lit = false;
    BaseObjectClass* launcher = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(launcherId) : nullptr;
    MSNInterface* msn = g_ObjWorld.msn;
    if ((m_Flags & g_ObjWorld.flags.playerLaunched) && msn && launcherId == msn->msnGetPlayerObjectId()) {
      AVNInterface* avn = wpnAvionics();
      lit = avn && avn->avnGetRadarMode() >= 3 && avn->avnGetLockedTargetID() == targetId;
    } else if (auto* radar = wpnInterface<ObjectSignatureClass>(launcher, OBJECT_KIND_SIGNATURE)) {
      int needed = (m.guidanceFlags & GUIDANCE_FLAG_TWS) ? 3 : 4;
      lit = radar->GetRadarState() >= needed && radar->GetRadarTargetID() == targetId;
    }
    if (!lit) {
      // A jamming target can replace the launcher's radar as a source to home on, at a cost of 20
      // points in the terminal roll.
      if ((m.guidanceFlags & GUIDANCE_FLAG_HOME_ON_JAM) && sig && sig->IsJamming() &&
          sig->GetJammingToward(&body.position) > 0.0f) {
        penalty = -20;
      } else {
        LoseTarget();
        searchTimer = 0.0f;
        return;
      }
    }
  }
  if (!(state & MSF_EASY)) {
    if (!(t->GetFlags() & g_ObjWorld.flags.air)) {
      LoseTarget();
      searchTimer = 0.0f;
      return;
    }
    if (auto* info = wpnInterface<ObjectInfoClass>(t, OBJECT_KIND_INFO)) {
      searchTimer += dt;
      if (searchTimer >= 1.0f) {
        // Takes off one second and keeps the remainder, so the checks do not drift with the frame
        // time.
        searchTimer -= 1.0f;
        float h = info->GetValue(ACFT_VALUE_HEIGHT_ABOVE_GROUND);
        if (h < 1000.0f) {
          // At 400 m with a resistance of 30 the chance of loss is 60 - 30 = 30. At 10 m it is 69
          // plus 25 for the lowest 20 m, so 94.
          int chance = objTruncToInt((1000.0f - h) * 0.1f - m.jammingResistance);
          if (h < 20.0f) chance += objTruncToInt((20.0f - h) * 2.5f);
          if (rndPercentChance(chance)) {
            LoseTarget();
            searchTimer = 0.0f;
            return;
          }
        }
      }
    }
  }
  if (!sig) {
    LoseTarget();
    return;
  }
  PositionClass at{};
  sig->GetCenter(&at);
  VectorClass d = between(body.position, at);
  float range = d.Length();
  if (!(range > VECTOR_EPSILON)) return;
  VectorClass u = d * (1.0f / range);
  VectorClass targetVelocity{0.0f, 0.0f, 0.0f};
  if (auto* motion = wpnInterface<ObjectMotionClass>(t, OBJECT_KIND_MOTION)) motion->GetVelocity(&targetVelocity);
  if (range <= guidance->maxRange || (state & (MSF_EASY | MSF_MEDIUM))) {
    if (!TerminalAndFuze(range, 5.0f, guidance->hitChance + penalty, g, u, targetVelocity, dt)) return;
    if (!Target()) return;
  }
  float c = u.Dot(body.orientation.row[1]);
  // Realistic missiles lose a target outside the gimbal cone; the other settings keep whatever is
  // ahead.
  if (c >= guidance->cosHalfFovGimbal || (c > 0.0f && !(state & MSF_REALISTIC))) {
    Steer(u, range, targetVelocity, dt, g != GUIDANCE_SEMI_ACTIVE);
    float v = ForwardSpeed();
    if (range < 5.0f * v && !(state & (MSF_DECOYED | MSF_ON_SUN))) Warnings(range, v);
    return;
  }
  LoseTarget();
  searchTimer = 0.0f;
}

// ---- ground seeker ---------------------------------------------------------------------------

void MissileClass::GroundSeeker(float dt) {
  const WeaponMissileData& m = type->missile;
  bool randomAim = (m.guidanceFlags & GUIDANCE_FLAG_RANDOM_AIM) != 0;
  if (BaseObjectClass* t = Target()) {
    // Fixed while the target is still known, so that the missile can fly on to this point if the
    // radar there falls silent.
    if (randomAim) ChooseAimPoint();
    auto* sig = wpnInterface<ObjectSignatureClass>(t, OBJECT_KIND_SIGNATURE);
    if (sig && sig->GetRadarState()) {
      PositionClass at{};
      sig->GetRadarPosition(&at, &body.position);
      if (!PointHoming(at, t, dt) && m_Active) LoseTarget();
      return;
    }
  }
  if (randomAim && (state & MSF_AIM_POINT)) {
    AimPointFlight(dt);
    return;
  }
  if (targetId != -1) LoseTarget();
  if (state & MSF_LOFT) {
    // With no target the missile climbs, then turns down to its dive angle under at most 1 g.
    // Resetting rampTime gives the dive a gentle start, and the flag is dropped once that angle is
    // reached.
    if (!Loft(nullptr, 0.0f, dt)) {
      state &= ~MSF_LOFT;
      state |= MSF_DIVING;
      rampTime = 0.0f;
    }
  } else if (state & MSF_DIVING) {
    VectorClass level = body.orientation.row[1];
    level.z = 0.0f;
    level.Normalize();
    float dive = m.diveAngleDegrees * kDegrees;
    VectorClass down = level * std::cos(dive);
    down.z = -std::sin(dive);
    int reached = 0;
    Pursue(down, dt, 1, &reached);
    if (reached) state &= ~MSF_DIVING;
  }
  // One target taken by the search is the last: when it is lost later, no other is sought. Until
  // then the search runs once a second, or every five during a loft.
  if (targetAssigned) return;
  searchTimer += dt;
  if (searchTimer < ((state & MSF_LOFT) ? 5.0f : 1.0f)) return;
  searchTimer = 0.0f;
  SeekerResult found = wpnGroundSearch(type, body.position, body.orientation.row[1]);
  if (found.id != -1 && rndPercentChance(found.chance)) {
    target = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(found.id) : nullptr;
    targetId = found.id;
    lineFresh = 0;
    state &= ~(MSF_DIVING | MSF_FUZE_ROLLED);
    state |= MSF_STEERED;
    targetAssigned = 1;
  }
}

// ---- countermeasures and warnings ---------------------------------------------------------------

namespace {

float distanceTo(const PositionClass& from, BaseObjectClass* object) {
  auto* motion = wpnInterface<ObjectMotionClass>(object, OBJECT_KIND_MOTION);
  // A distance of 0 leaves the chance in Decoy and Jam at its full value.
  if (!motion) return 0.0f;
  PositionClass at{};
  motion->GetPosition(&at);
  return between(from, at).Length();
}

}  // namespace

void MissileClass::Decoy(int kind, int decoyId) {
  if (!type || type->storeKind != STORE_MISSILE || !guidance || !(state & MSF_STEERED) || targetId == -1) return;
  int g = guidance->guidanceType;
  bool heat = g == GUIDANCE_HEAT && kind == DECOY_FLARE;
  bool radar = g >= GUIDANCE_SEMI_ACTIVE && g <= GUIDANCE_ACTIVE_RADAR && kind == DECOY_CHAFF;
  if (!heat && !radar) return;
  float chance = 100.0f - type->missile.countermeasureResistance, rmax = guidance->maxRange;
  // Until the five-second warning the chance shrinks with distance: resistance 40 at a quarter of
  // the maximum range gives 60 * 0.75 = 45.
  if (!(state & MSF_WARNED_5S) && rmax > 0.0f) chance *= 1.0f - distanceTo(body.position, Target()) / rmax;
  if (!rndPercentChance(objTruncToInt(chance))) return;
  BaseObjectClass* decoy = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(decoyId) : nullptr;
  // A decoy that is already gone still breaks the lock, and the missile is left with no target.
  target = decoy && decoy->IsActive() ? decoy : nullptr;
  targetId = target ? decoyId : -1;
  lineFresh = 0;
  // Clearing this flag keeps a second decoy from working before the missile has been steered
  // again. MSF_DECOYED then holds back the proximity fuze of the heat and radar seekers.
  state &= ~MSF_STEERED;
  state |= MSF_DECOYED;
}

void MissileClass::Jam(float strength) {
  if (!type || !guidance || targetId == -1) return;
  int g = guidance->guidanceType;
  if (g < GUIDANCE_SEMI_ACTIVE || g > GUIDANCE_ACTIVE_RADAR) return;
  // Resistance 40 against a strength of 50 gives 60 * 0.5 = 30 before the distance is counted.
  float chance = (100.0f - type->missile.jammingResistance) * strength * 0.01f, rmax = guidance->maxRange;
  if (!(state & MSF_WARNED_5S) && rmax > 0.0f) chance *= 1.0f - distanceTo(body.position, Target()) / rmax;
  if (!rndPercentChance(objTruncToInt(chance))) return;
  // A track-while-scan missile keeps its target despite a successful roll while the launcher's
  // radar still follows it.
  if (type->missile.guidanceFlags & GUIDANCE_FLAG_TWS) {
    BaseObjectClass* launcher = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(launcherId) : nullptr;
    auto* radar = launcher && launcher->IsActive() ? wpnInterface<ObjectSignatureClass>(launcher, OBJECT_KIND_SIGNATURE)
                                                   : nullptr;
    if (radar && radar->GetRadarState() >= 3 && radar->GetRadarTargetID() == targetId) return;
  }
  LoseTarget();
  state &= ~MSF_STEERED;
}

void MissileClass::WarnTarget(int warning) {
  BaseObjectClass* t = Target();
  if (auto* orders = wpnInterface<ObjectOrdersClass>(t, OBJECT_KIND_ORDERS)) orders->ChangeThreat(m_ID, warning);
}

void MissileClass::Warnings(float range, float v) {
  // At 300 m/s the warnings are due at 1500, 1200, 900, 600 and 300 m. The first one also ends the
  // distance scaling in Decoy and Jam.
  if (!TargetCarries(g_ObjWorld.flags.air) || !(range < 5.0f * v)) return;
  if (!(state & MSF_WARNED_5S)) {
    state |= MSF_WARNED_5S;
    WarnTarget(MISSILE_WARNING_NEAR);
    return;
  }
  const struct {
    float times;
    uint32_t bit;
    int warning;
  } steps[] = {{4, MSF_WARNED_4S, MISSILE_WARNING_NEAR},
               {3, MSF_WARNED_3S, MISSILE_WARNING_CLOSE},
               {2, MSF_WARNED_2S, MISSILE_WARNING_CLOSE},
               {1, MSF_WARNED_1S, MISSILE_WARNING_CLOSE}};
  // Only the first step not yet sent is looked at, so a call sends one warning at most and they go
  // out in order, even when the range jumps past several steps at once.
  for (const auto& s : steps) {
    if (state & s.bit) continue;
    if (range < s.times * v) {
      state |= s.bit;
      WarnTarget(s.warning);
    }
    return;
  }
}
