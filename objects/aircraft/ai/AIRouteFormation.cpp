// The travel states (AIRouteFormation.h): straight at the goal values, the flight's route on
// time, the slot on a leader in formation, the dash home and the loiter circle.
#include <algorithm>
#include <cmath>

#include "AircraftAIClass.h"
#include "AircraftType.h"
#include "FlightControl.h"
#include "FlightState.h"
#include "FlightTrace.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kDeg = 0.017453292f;
constexpr int kRoleBomber = 2, kRoleTransport = 3;

float clampf(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

// The speed a wingman closes on its slot at, by the slot's distance ahead (negative behind):
// a tenth of the distance a second, at most 40 m/s towards a slot ahead and 20 m/s back.
// How far along the leader's track a wingman far off its slot aims: long enough for the
// sideways closing (look-ahead / speed, 25 s at 180 m/s) to be well over twice as slow as the
// heading loop through the bank (some 10 s), so it does not swing through the slot line. At
// 3000 m two wingmen joining from either side each swung 25 m past their lines, towards the other.
constexpr float kTrackLookAhead = 4500.0f;

// The limits are reached 400 m behind the slot and 200 m past it; 100 m behind it gives 10 m/s,
// and at the slot the result is zero.
float ClosingSpeed(float ahead) { return clampf(0.1f * ahead, -20.0f, 40.0f); }

// A snapshot of the leader for one step. The zero defaults stay wherever the leader lacks an
// interface.
struct LeaderView {
  PositionClass position{0, 0, 0};
  VectorClass velocity{0, 0, 0};
  VectorClass angles{0, 0, 0};
  float speed = 0.0f;
  float afterburner = 0.0f;  // above 0 while it flies on afterburner
  float heightAboveGround = 0.0f;
};

// The leader must not be null; the formation methods test m_Linked before they call this.
LeaderView viewOf(BaseObjectClass* leader) {
  LeaderView v;
  void* p = nullptr;
  if (leader->GetInterface(OBJECT_KIND_MOTION, &p) && p) {
    auto* m = static_cast<ObjectMotionClass*>(p);
    m->GetPosition(&v.position);
    m->GetVelocity(&v.velocity);
    m->GetAngles(&v.angles);
  }
  // Cleared so that the pointer from the motion query cannot pass the second test.
  p = nullptr;
  if (leader->GetInterface(OBJECT_KIND_INFO, &p) && p) {
    auto* info = static_cast<ObjectInfoClass*>(p);
    v.speed = info->GetSpeed();
    v.afterburner = info->GetValue(ACFT_VALUE_AFTERBURNER);
    v.heightAboveGround = info->GetValue(1);
  } else {
    // Height above ground stays 0 here, which StepFormation reads as unknown.
    v.speed = v.velocity.Length();
  }
  return v;
}

}  // namespace

// ---- straight -------------------------------------------------------------------------------------------

void AIRouteFormationClass::StepStraight() {
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 0);
  ai.SetRoll(-ai.Roll());
  ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
  ai.SetRudder();
}

// ---- the route ------------------------------------------------------------------------------------------

int AIRouteFormationClass::GotoWaypointAction(const void*) {
  // Sets the limits, the throttle ceiling and the goals for the leg; StepWaypoint calls it again
  // whenever the flight's waypoint index differs from the aircraft's own.
  const AIDataClass& a = *ai.m_AIData;
  ai.m_MaxPitch = a.maxPitchForAltitude;
  ai.m_MaxRoll = a.maxRollForHeading;
  ai.m_Flags |= AI_STEER;
  ai.m_StepDone = 0;
  const float oldGoalSpeed = ai.m_GoalSpeed;
  const float tas = ai.TasFactor();
  const float speed = ai.Speed();
  // The speeds from the flight control are multiplied by the TAS factor so that they compare with
  // Speed().
  const float lowSpeed = 1.4f * ai.m_FC->GetStallSpeed() * tas;
  const float econ = std::min(0.8f * ai.m_FC->GetClimbSpeed(), 0.6f * ai.m_FC->GetCruiseSpeed()) * tas;
  const float maxSpeed = ai.m_FC->GetMaxSpeedSL() * tas;
  if (speed <= lowSpeed || (ai.m_Air->flags & FLIGHT_ON_HOST)) {
    ai.m_ThrottleFactor = 1.0f;
  } else {
    ai.m_ThrottleFactor = ai.m_FC->GetMaxNormalThrottle();
    // An aircraft that follows nobody but has a partner gives up a tenth of its throttle limit
    // above the economical speed, which leaves the partner some thrust to keep up with.
    if (!ai.m_Linked && ai.m_Partner && speed > econ) ai.m_ThrottleFactor *= 0.9f;
  }
  const float height = ai.Height();
  const float vz = ai.m_Owner->body->velocity.z;
  if (height < 250.0f && vz < 10.0f) {
    // Close to the ground the pitch limit gets an allowance that fades to nothing at 250 m height,
    // at 10 m/s of climb and towards a vertical nose. At 125 m, climbing at 5 m/s with a level
    // nose, a quarter of it remains.
    float o = std::max(4.0f * kDeg, (a.maxPitchCombat - a.maxPitchForAltitude) * 0.5f);
    if (vz > 0.0f) o *= 1.0f - 0.1f * vz;
    const float pitch = ai.Pitch();
    ai.m_MaxPitch += o * (pitch > 0.0f ? 1.0f - pitch * 2.0f / kPi : 1.0f) * (1.0f - 0.004f * height);
  }
  // Fetched before m_Waypoint is read, so the goals below come from the current waypoint.
  if (ai.m_CommanderOrders) ai.FetchWaypoints();
  if (ai.m_Waypoint) {
    const MissionWaypointClass& w = *ai.m_Waypoint;
    ai.m_GoalPosition = w.m_Position;
    ai.m_GoalHeading = ai.BearingTo(ai.m_GoalPosition);
    ai.m_GoalAltitude = static_cast<float>(w.m_Position.z);
    ai.m_GoalSpeed = w.m_Speed > 0.0f ? w.m_Speed : ai.m_FC->GetCruiseSpeed() * tas;
    if ((w.m_Flags & WAYPOINT_TIMED) && w.m_ArrivalTime > 0.0f && g_ObjWorld.msn) {
      const float left = w.m_ArrivalTime - g_ObjWorld.msn->msnGetMissionTime();
      const float distance = ai.HorizontalDistance(ai.m_GoalPosition, ai.m_Owner->body->position);
      // The speed that covers the remaining distance in the remaining time: 18000 m with 100 s
      // left asks for 180 m/s. With a second or less left the division is skipped and the
      // waypoint's own speed stands. The inner max keeps the upper limit from falling below the
      // lower one.
      if (left > 1.0f) ai.m_GoalSpeed = clampf(distance / left, lowSpeed, std::max(lowSpeed, maxSpeed));
      if (left < -300.0f && !ai.m_Linked && ai.m_CommanderOrders) AdvanceWaypointLate();
      if (g_FlightTrace.IsWriting() && ai.IsPlayer())
        g_FlightTrace.Printf("_GotoWaypointAction:\t%5.2f\t%5.2f\t%5.2f\t%5.2f\n", w.m_ArrivalTime, left, distance,
                             ai.m_GoalSpeed);
    }
  }
  // A climb of over 1000 m begun slowly, with much more speed wanted, overrides the reduced
  // throttle limit set above.
  if (ai.m_GoalPosition.z > ai.Altitude() + 1000.0 && ai.m_GoalSpeed > speed + 50.0f && speed < 0.8f * econ)
    ai.m_ThrottleFactor = 1.0f;
  // Below 150 m above ground the goal is raised by the missing height: at 100 m both values go up
  // by 50 m.
  if (height < 150.0f) {
    ai.m_GoalPosition.z += 150.0f - height;
    ai.m_GoalAltitude += 150.0f - height;
  }
  const float s = ai.m_GoalSpeed - speed;
  // While speed is still to be gained the climb is held flat, so that thrust goes into
  // acceleration. A lack of 50 m/s leaves 0.625 of the pitch limit, 100 m/s or more a quarter.
  if (height > 500.0f && s > 0.0f) ai.m_MaxPitch *= s < 100.0f ? 1.0f - 0.0075f * s : 0.25f;
  // On the route already, the goal moves only three tenths of the way per call, so a new demand
  // does not jerk the throttle: 200 m/s with 250 m/s wanted gives 215. Coming from another state,
  // the new speed is taken at once.
  if (ai.m_State == STATE_WAYPOINT) ai.m_GoalSpeed = 0.3f * ai.m_GoalSpeed + 0.7f * oldGoalSpeed;
  ai.SetSpeed(ai.m_GoalSpeed - speed, 0);
  ai.m_PitchCorrection *= 0.1f;
  return ai.m_Waypoint ? 1 : 0;
}

// More than 300 s late: the point is given up for the next one, without the flight's check.
void AIRouteFormationClass::AdvanceWaypointLate() {
  // The last waypoint is never given up, however late. The fetch must follow the index change so
  // that the waypoint pointers match it.
  if (ai.m_WaypointIndex < ai.WaypointCount() - 1) {
    ai.SetWaypointIndexAnnounced(ai.m_WaypointIndex + 1);
    ai.FetchWaypoints();
  }
}

// Flies the leg on a straight slope between the heights of its two waypoints. The index is
// compared both before and after AdvanceWaypoint, since either the flight or that call may have
// moved on, and the goals must belong to the current point.
void AIRouteFormationClass::StepWaypoint() {
  if (ai.m_CommanderOrders && ai.m_CommanderOrders->GetCurrentWaypoint() != ai.m_WaypointIndex) GotoWaypointAction(nullptr);
  ai.AdvanceWaypoint();
  if (ai.m_CommanderOrders && ai.m_CommanderOrders->GetCurrentWaypoint() != ai.m_WaypointIndex) GotoWaypointAction(nullptr);
  const PositionClass& own = ai.m_Owner->body->position;
  // Terrain elevation under the aircraft, from its altitude less its height above ground.
  const float ground = ai.Altitude() - ai.Height();
  float a = static_cast<float>(ai.m_GoalPosition.z);
  float rate = 0.0f;
  if (ai.m_Waypoint) {
    const float goalZ = static_cast<float>(ai.m_Waypoint->m_Position.z);
    if (ai.m_PrevWaypoint) {
      float prevZ = static_cast<float>(ai.m_PrevWaypoint->m_Position.z);
      // The slope from a takeoff point starts 150 m up instead of at runway level.
      if (ai.m_PrevWaypoint->m_Type == WAYPOINT_KIND_TAKEOFF) prevZ += 150.0f;
      const float leg = ai.HorizontalDistance(ai.m_PrevWaypoint->m_Position, ai.m_Waypoint->m_Position);
      const float left = ai.HorizontalDistance(own, ai.m_Waypoint->m_Position);
      // A leg under a metre counts as flown.
      const float fraction = leg >= 1.0f ? std::min(1.0f, left / leg) : 0.0f;
      // The fraction runs from 1 at the previous point to 0 at the goal. From 1000 m to 3000 m
      // over a 20 km leg, with 5 km left, it is 0.25 and the wanted altitude 2500 m.
      a = goalZ + (prevZ - goalZ) * fraction;
      const float lo = std::min(ai.Altitude(), goalZ), hi = std::max(ai.Altitude(), goalZ);
      // On the leg's slope the climb or descent it asks for leads the altitude error: the
      // error alone trailed the slope by tens of metres, the point passed under or over.
      if (a > lo && a < hi && fraction < 1.0f) {
        const VectorClass& v = ai.m_Owner->body->velocity;
        // On that same leg 200 m/s over the ground gives 20 m/s of climb. The leg cannot be near
        // zero here: a leg under a metre makes the wanted altitude equal the goal's, which is
        // never strictly between the limits.
        rate = (goalZ - prevZ) / leg * std::hypot(v.x, v.y);
      }
      // Keeps the aircraft from moving away from the goal altitude to meet the slope: at 2800 m,
      // with the slope at 2500 m and the goal at 3000 m, it holds 2800 m until the slope catches
      // up.
      a = clampf(a, lo, hi);
    } else {
      a = goalZ;
    }
    if (ai.m_Waypoint->m_Flags & WAYPOINT_ABOVE_GROUND) a += ground;
    ai.m_GoalHeading = ai.BearingTo(ai.m_GoalPosition);
  }
  // A floor above the terrain, applied last so that it also overrides a low waypoint.
  a = std::max(a, ground + 166.67f);
  ai.SetHeading(ai.m_GoalHeading - ai.Heading());
  ai.SetAltitude(a - ai.Altitude(), rate);
  // Saved and put back, so that applying the correction leaves the stored value as it was for the
  // next step.
  const float keep = ai.m_PitchCorrection;
  ai.ApplyPitchCorrection();
  ai.m_PitchCorrection = keep;
}

// ---- formation --------------------------------------------------------------------------------------------

int AIRouteFormationClass::EnterFormation(const void*) {
  // Only a fresh entry restarts the timers; entering again while in formation keeps the velocity
  // help at the strength it has reached.
  if (ai.m_State != STATE_FORMATION) {
    ai.m_TargetTimer = 0.0f;
    m_VelocitySlewTimer = 0.0f;
  }
  // Still succeeds without a leader; StepFormation then changes to straight flight.
  if (!ai.m_Linked) return 1;
  const AIDataClass& a = *ai.m_AIData;
  ai.m_MaxPitch = a.maxPitchForAltitude;
  ai.m_MaxRoll = a.maxRollForHeading;
  ai.m_Flags |= AI_STEER;
  ai.m_StepDone = 0;
  const float height = ai.Height();
  const float vz = ai.m_Owner->body->velocity.z;
  if (height < 250.0f && vz < 25.0f)
    ai.m_MaxPitch = a.maxPitchForAltitude + std::max(5.0f * kDeg, a.maxPitchCombat - a.maxPitchForAltitude) *
                                             (vz > 0.0f ? 1.0f - 0.04f * vz : 1.0f) * (1.0f - 0.004f * height);
  // No valid index equals -1, so StepWaypoint rebuilds its goals when the route is taken up again.
  ai.m_WaypointIndex = -1;
  const LeaderView leader = viewOf(ai.m_Linked);
  // An aircraft with an afterburner stays below it until the leader uses its own.
  ai.m_ThrottleFactor = ai.HasAfterburner() && !(leader.afterburner > 0.0f) ? ai.m_FC->GetMaxNormalThrottle() : 1.0f;
  const float lh = leader.angles.y;
  // Heading zero points along +y and grows towards +x. With the leader on 90 degrees, a slot 50 m
  // right and 100 m behind lies at x -100, y -50 from it.
  const float sh = std::sin(lh), ch = std::cos(lh);
  // The slot in the world: lateral along the leader's right, longitudinal along its nose.
  const double wx = leader.position.x + ai.m_GoalPoint.x * ch + ai.m_GoalPoint.y * sh;
  const double wy = leader.position.y - ai.m_GoalPoint.x * sh + ai.m_GoalPoint.y * ch;
  const double dx = wx - ai.m_Owner->body->position.x, dy = wy - ai.m_Owner->body->position.y;
  // Gives the first StepFormation an earlier error to measure the sideways drift from.
  m_SlotErrorX = static_cast<float>(dx * ch - dy * sh);
  m_SlotErrorY = static_cast<float>(dx * sh + dy * ch);
  const float d = leader.speed - ai.Speed();
  if (height > 500.0f && d > 0.0f) ai.m_MaxPitch *= d < 50.0f ? 1.0f - 0.015f * d : 0.25f;
  return 1;
}

// Works out where the slot is, allowing for the leader's turn, then flies one of three ways:
// holding the slot, closing on it within 2000 m and 30 degrees of heading, or a rejoin from
// farther off. The controls are set first; the slews at the end then move the body directly, with
// rates that stay zero in a rejoin.
void AIRouteFormationClass::StepFormation() {
  if (!ai.m_Linked) {
    ai.m_Flags &= ~AI_IN_SLOT;
    ai.EnterState(STATE_STRAIGHT, nullptr, 1);
    return;
  }
  const AIDataClass& a = *ai.m_AIData;
  const float g = g_ObjWorld.gravity > 0.0f ? g_ObjWorld.gravity : 9.81f;
  const float dt = ai.FrameTime();
  const float invDt = ai.InverseFrameTime();
  const float own = ai.Speed();
  const float tas = ai.TasFactor();
  const LeaderView L = viewOf(ai.m_Linked);
  const float v = L.speed;
  float phi = mathWrapAnglePi(L.angles.z);
  // Folds an inverted bank back to the upright one that pulls to the same side: 170 degrees
  // becomes 10.
  if (phi > kHalfPi) phi = kPi - phi;
  else if (phi < -kHalfPi) phi = -kPi - phi;
  const float absPhi = std::fabs(phi);
  const bool turning = absPhi > 5.0f * kDeg;

  float x = ai.m_GoalPoint.x, y = ai.m_GoalPoint.y, z = ai.m_GoalPoint.z;
  // True when the slot is on the side the leader banks towards.
  const bool inside = (x >= 0.0f && phi > 0.0f) || (x < 0.0f && phi < 0.0f);
  if (inside) {
    // An inside slot moves away along the track and down by half as much: 0.2 rad of bank at 180
    // m/s gives 36 m and 18 m.
    const float l = std::min(50.0f, absPhi * v);
    y += y < 0.0f ? -l : l;
    z -= l * 0.5f;
  }
  // Turn anticipation: the wingman flies its own arc around the leader's turn centre.
  float beta = phi;
  float omega = 0.0f;
  float slotHeading = L.angles.y, followHeading = L.angles.y;
  if (turning) {
    // The radius of a level turn: 30 degrees at 180 m/s gives about 5700 m. Above 50 degrees the
    // tangent is dropped, since it grows without limit towards 90. The turning threshold keeps it
    // from being near zero.
    const float R = absPhi > 50.0f * kDeg ? v * v / g : v * v / (g * std::tan(absPhi));
    omega = R > 1.0f ? v / R : 0.0f;
    const float radius = std::max(1.0f, inside ? R - std::fabs(x) : R + std::fabs(x));
    const float speedSq = std::max(v, own) * std::max(v, own);
    // The bank that holds the wingman's own circle at the faster of the two speeds. Outside it is
    // never less than the leader's bank, inside never more.
    float b = std::atan2(speedSq / radius, g);
    if (!inside) b = std::max(b, absPhi);
    else b = std::min(b, absPhi);
    beta = phi > 0.0f ? b : -b;
    // A trailing slot lies on the arc already flown, so its axes turn back by the arc angle and
    // the wingman's heading by twice that: 500 m behind on a 5000 m radius gives about 5.7 and
    // 11.5 degrees. The ratio test keeps asin within its domain.
    if (y < 0.0f && R > 1.0f && std::fabs(y) / R <= 1.0f) {
      float alpha = std::asin(std::fabs(y) / R);
      if (phi > 0.0f) alpha = -alpha;
      slotHeading = L.angles.y + alpha;
      followHeading = L.angles.y + 2.0f * alpha;
    }
  }
  const float sh = std::sin(slotHeading), ch = std::cos(slotHeading);
  // The slot offset in world axes, from the leader.
  const float worldOffset[2] = {x * ch + y * sh, -x * sh + y * ch};
  PositionClass slot;
  slot.x = L.position.x + worldOffset[0];
  slot.y = L.position.y + worldOffset[1];
  slot.z = L.position.z + z;
  const PositionClass& p = ai.m_Owner->body->position;
  const float hh = ai.Heading();
  const double dx = slot.x - p.x, dy = slot.y - p.y;
  // The slot error in the wingman's own axes, ex to the right and ey ahead.
  float ex = static_cast<float>(dx * std::cos(hh) - dy * std::sin(hh));
  float ey = static_cast<float>(dx * std::sin(hh) + dy * std::cos(hh));
  const float d2 = ex * ex + ey * ey;
  // Positive while the wingman drifts to the right relative to the slot: an error falling from 20
  // m to 19 m in 0.05 s gives 20 m/s.
  const float rx = -(ex - m_SlotErrorX) * invDt;
  float hz = static_cast<float>(slot.z) - ai.Altitude();
  const float eh = mathWrapAnglePi(followHeading - hh);

  float headingSlew = 0.0f, heightSlew = 0.0f, velocitySlew = 0.0f, positionSlew = 0.0f;
  float goalSpeed = ai.m_GoalSpeed;
  float bank = 0.0f;
  float verticalSlew = 0.0f;
  float H = 0.0f;
  const float lowSpeed = 1.2f * ai.m_FC->GetStallSpeed() * tas;
  const float maxSpeed = ai.m_FC->GetMaxSpeedSL() * tas;
  const bool leaderIsPlayer = g_ObjWorld.flags.playerObject && (ai.m_Linked->GetFlags() & g_ObjWorld.flags.playerObject);

  if (d2 < 4.0e6f && std::fabs(eh) < 30.0f * kDeg) {
    headingSlew = 1.0f * kDeg;
    heightSlew = 1.0f;
    velocitySlew = 4.0f;
    const bool bomber = (ai.Role() == kRoleBomber || ai.Role() == kRoleTransport) && ai.m_Owner->damageState <= 1 && !leaderIsPlayer;
    if (bomber) {
      positionSlew = 6.0f;
      if (turning) headingSlew = 2.0f * kDeg;
    }
    // The limits widen with the leader's bank, so that a steep turn can still be followed.
    const float upper = std::max(ai.m_MaxRoll, phi + a.maxRollFormation);
    const float lower = std::min(-ai.m_MaxRoll, phi - a.maxRollFormation);
    float P = 0.0f;
    // Errors within 5 m are ignored; beyond that the roll grows with the square of the excess, up
    // to 0.5 rad.
    if (ex > 5.0f) P = std::min(0.5f, (ex - 5.0f) * (ex - 5.0f) * a.formationRollForPosition);
    else if (ex < -5.0f) P = -std::min(0.5f, (ex + 5.0f) * (ex + 5.0f) * a.formationRollForPosition);
    // In a turn, a correction against the leader's bank is cut to a tenth so that it does not roll
    // the wingman out of the turn.
    if (turning && P * phi < 0.0f) P *= 0.1f;
    float c = 0.0f;
    if (std::fabs(rx) > 1.0f) {
      c = clampf(rx * a.formationRollForVelocity * (std::fabs(rx) > 5.0f ? 2.0f : 1.0f), -1.0f, 1.0f);
      // Opposite signs mean that the sideways error is growing, so the response doubles.
      if (rx * ex < 0.0f) c *= 2.0f;
      c *= absPhi > 0.5f ? 0.5f : 1.0f - absPhi;
    }
    const float S = std::min(200.0f, ey * 0.5f);
    const float u = 1.0f - clampf(std::fabs(0.04f * ex), 0.0f, 1.0f);
    // The radius that counts as in the slot is the distance flown in a frame, so that long frames
    // do not step across it, but at least 6 m. At 180 m/s and 0.05 s it is 9 m, if a quarter of
    // the sideways offset allows that much.
    float r2 = clampf(dt * own, 6.0f, std::max(6.0f, std::fabs(x) * 0.25f));
    r2 *= r2;
    if (bomber) r2 += (x * x + y * y + z * z) * omega;
    const float headingTerm = eh * a.rollForHeading;
    if (d2 < r2 && std::fabs(eh) < 5.0f * kDeg) {
      ai.m_Flags |= AI_IN_SLOT;
      H = P + headingTerm;
      bank = turning ? clampf(u * beta + H + c, lower, upper) : 0.0f;
      // Every goal here is the leader's speed and a correction: without the leader's speed
      // a slot passed by a metre would ask for the lowest speed and close the throttle.
      if (ey < 0.0f) goalSpeed = v + 10.0f * (v - own) + 4.0f * S;
      else if (std::fabs(H) < 0.5f || v < own) {
        // Holding the leader's speed alone would leave the wingman where it entered the
        // snug radius; it closes the rest at the closing speed.
        goalSpeed = v + 40.0f * (v + ClosingSpeed(ey) - own);
        verticalSlew = 0.0f;
      } else {
        goalSpeed = v + 0.1f * S;
      }
    } else {
      ai.m_Flags &= ~AI_IN_SLOT;
      if (!turning && !bomber) positionSlew = 3.0f * std::min(1.0f, (d2 - r2) * 0.0001f);
      // Shifts the steering from slot keeping to the track below; 250 m out the track has about a
      // quarter of the say, from some 500 m all of it.
      const float m = std::min(1.0f, (d2 - r2) * 0.000004f);
      // Towards the slot along the leader's track: the leader's heading turned towards the
      // slot line by the sideways error, seen over at least kTrackLookAhead. Banking by the slot's
      // bearing from the own nose chases a point moving with the leader and swings the
      // wingman across its slot, and across its neighbour's path, from far out.
      const float lateral = static_cast<float>(dx * std::cos(slotHeading) - dy * std::sin(slotHeading));
      const float along = static_cast<float>(dx * std::sin(slotHeading) + dy * std::cos(slotHeading));
      // A sideways error of 450 m turns the track by about 5.7 degrees. The absolute value keeps a
      // wingman ahead of its slot pointing the leader's way instead of turning back.
      const float track = slotHeading + std::atan2(lateral, std::max(std::fabs(along), kTrackLookAhead));
      const float toward = mathWrapAnglePi(track - hh) * a.rollForHeading;
      H = (P + headingTerm) * (1.0f - m) + toward * m;
      bank = clampf((beta + c) * (1.0f - m) + H, lower, upper);
      if (std::fabs(bank) < a.minRollHeading) bank = 0.0f;
      if (ey < 0.0f) {
        goalSpeed = v + (v - own) + 10.0f * S;
      } else if (std::fabs(bank) < 0.5f) {
        goalSpeed = d2 < 1.0e6f ? v + 2.0f * (v - own) + S * 0.5f : v + (v - own) + S;
      } else {
        goalSpeed = v;
      }
      // Outside the slot radius the goal is never slower than the leader.
      goalSpeed = std::max(goalSpeed, v);
      // EnterFormation set the limit once, so a leader lighting its afterburner later has to raise
      // it here.
      if (ai.m_ThrottleFactor < 1.0f && ai.HasAfterburner() && L.afterburner > 0.0f) ai.m_ThrottleFactor = 1.0f;
      // Far behind, the height error counts for less: half at 1000 m, nearly nothing at 2000 m.
      hz *= 1.0f - 0.0005f * ey;
    }
    verticalSlew = clampf(hz * 0.5f, -5.0f, 5.0f);
    // Within 10 m of the slot the direct help fades with the squared distance, to a quarter at 5
    // m, so that it does not jitter around the point. The velocity help keeps at least a quarter.
    if (d2 < 100.0f) {
      const float k = d2 * 0.01f;
      velocitySlew *= std::max(k, 0.25f);
      positionSlew *= k;
      verticalSlew *= k;
    }
    if (std::fabs(bank) < 0.25f) {
      const float b = std::fabs(bank);
      // Quiets small corrections and firms up larger ones: 0.02 rad becomes 0.01, while 0.1 to
      // 0.25 all become 0.25.
      const float shaped = b < 0.1f ? 25.0f * b * b : 0.25f;
      bank = std::copysign(shaped, bank);
    }
    goalSpeed = clampf(goalSpeed, lowSpeed, std::max(lowSpeed, 1.5f * maxSpeed));
    if (ai.Height() < 150.0f) {
      // A leader below 150 m lets the wingman come down to the leader's height above ground, but
      // no lower.
      const float keep = std::min(150.0f, L.heightAboveGround > 0.0f ? L.heightAboveGround : 150.0f);
      hz = std::max(hz, keep - ai.Height());
    }
    ai.SetSpeed(goalSpeed - own, 1);
    ai.SetRoll(bank - ai.Roll());
    ai.SetAltitude(hz, L.velocity.z);
    // Eases the height help out near the slot's height: 4 m off leaves 0.4.
    if (std::fabs(hz) < 10.0f) heightSlew = std::fabs(hz) * 0.1f;
    if (L.angles.x * hz > 0.0f) ai.m_PitchCorrection += L.angles.x * a.elevatorDeltaPitch;
    if (H * ai.Roll() > 0.0f) {
      const float up = ai.UpZ();
      // Makes up for the lift lost in a bank. An UpZ of 0.707 gives 1.1 times 0.414 of the
      // coefficient; at 0.5 the formula meets the fixed value used below that.
      ai.m_PitchCorrection += up > 0.5f ? 1.1f * a.pitchForRoll * (1.0f / up - 1.0f) : 1.1f * a.pitchForRoll;
    }
  } else {
    // Rejoin: towards the slot at the best speed.
    ai.m_Flags &= ~AI_IN_SLOT;
    // Past the slot it slows down, or takes climb speed if the slot is higher, and heads straight
    // for it, turning round if need be.
    if (ey < 0.0f) {
      goalSpeed = hz > 0.0f ? ai.m_FC->GetClimbSpeed() * tas : lowSpeed;
      ai.m_GoalHeading = hh + std::atan2(ex, ey);
    } else {
      goalSpeed = maxSpeed + (v - own);
      const bool climbing = hz > 0.0f;
      if ((ey > 4000.0f || (climbing && ey > 2000.0f)) &&
          (own < v || (ai.Control(3) > ai.m_ThrottleFactor && own < v + (ey > 4000.0f ? 50.0f : 25.0f))))
        ai.m_ThrottleFactor = 1.0f;
      // Behind the slot it aims to intercept the slot's place beside the moving leader.
      ai.m_GoalHeading = ai.GetInterceptBearingWithOffset(ai.m_Linked, worldOffset);
    }
    bank = 0.0f;
    ai.SetSpeed(goalSpeed - own, 0);
    ai.SetHeading(ai.m_GoalHeading - hh);
    if (ai.Height() < 150.0f) hz = std::max(hz, 150.0f - ai.Height());
    ai.SetAltitude(hz, 0.0f);
  }
  ai.m_GoalSpeed = goalSpeed;
  ai.m_TurnAngle = bank;
  ai.ApplyPitchCorrection();
  ai.Control(2) = 0.0f;
  // Kept for the next step's drift rate, so it must be stored after rx has been computed.
  m_SlotErrorX = ex;
  m_SlotErrorY = ey;
  // From damage state 2 on, the wingman has its controls alone.
  if (ai.m_Owner->damageState >= 2) return;
  // Direct help in the slot area: the heading, the height and the velocity follow the leader's.
  RigidBodyClass& body = *ai.m_Owner->body;
  if (headingSlew > 0.0f) {
    VectorClass angles = body.angles;
    // The turn is limited per frame: 1 degree a second over 0.05 s allows 0.05 degrees.
    const float turn = clampf(mathWrapAnglePi(followHeading - angles.y), -headingSlew * dt, headingSlew * dt);
    angles.y += turn;
    body.SetAngles(angles);
  }
  if (heightSlew > 0.0f) ai.SettleHeight(slot.z, heightSlew);
  m_VelocitySlewTimer += dt;
  if (velocitySlew > 0.0f) {
    // The velocity help grows to full strength over the first second in formation, so that joining
    // gives no jolt.
    const float ramp = std::min(1.0f, m_VelocitySlewTimer);
    // Turns the leader's velocity by the difference in heading, so that the help pushes along the
    // wingman's own nose and not sideways.
    const float turn = mathWrapAnglePi(body.angles.y - L.angles.y);
    const float st = std::sin(turn), ct = std::cos(turn);
    VectorClass lv = L.velocity;
    // The leader's velocity alone would hold the wingman at the leader's speed wherever it is
    // in the slot area, closing only at the position slew; a closing speed along the own nose,
    // fading as the slot comes near, lets it join.
    const float closing = ClosingSpeed(ey), across = clampf(0.1f * ex, -5.0f, 5.0f);
    const float sh = std::sin(body.angles.y), ch = std::cos(body.angles.y);
    VectorClass turned{lv.x * ct + lv.y * st + closing * sh + across * ch,
                       -lv.x * st + lv.y * ct + closing * ch - across * sh, lv.z + verticalSlew};
    ai.SlewVelocity(turned, velocitySlew * ramp, 1);
  }
  if (positionSlew > 0.0f && d2 > 1.0f) ai.SlewPosition(slot, positionSlew, 0);
}

// ---- return to base ------------------------------------------------------------------------------------------

int AIRouteFormationClass::EnterReturn(const void*) {
  // The goal position must be set before entry; altitude and heading are taken from it.
  ai.m_GoalSpeed = ai.m_FC->GetMaxSpeedSL() * ai.TasFactor();
  ai.m_GoalAltitude = static_cast<float>(ai.m_GoalPosition.z);
  ai.m_GoalHeading = ai.BearingTo(ai.m_GoalPosition);
  ai.m_MaxPitch = ai.m_AIData->maxPitchForAltitude;
  ai.m_MaxRoll = ai.m_AIData->maxRollForHeading;
  ai.m_StepDone = 0;
  ai.m_Flags = (ai.m_Flags & ~AI_ENGAGED) | AI_STEER;
  ai.m_ThrottleFactor = ai.m_FC->GetMaxNormalThrottle();
  return 1;
}

void AIRouteFormationClass::StepReturn() {
  ai.m_GoalHeading = ai.BearingTo(ai.m_GoalPosition);
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 0);
  ai.SetHeading(ai.m_GoalHeading - ai.Heading());
  ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
  ai.ApplyPitchCorrection();
  // The approach begins within one and a half times the larger waypoint size, with 100 m as the
  // least size: a size of 400 m gives 600 m.
  float c = ai.m_Waypoint ? std::max(100.0f, ai.m_Waypoint->m_Size) : 100.0f;
  if (ai.m_PrevWaypoint) c = std::max(c, ai.m_PrevWaypoint->m_Size);
  if (ai.HorizontalDistance(ai.m_Owner->body->position, ai.m_GoalPosition) < 1.5f * c) {
    ai.m_Flags &= ~AI_RETURNING;
    ai.BeginOrder(AI_ORDER_APPROACH, 0);
    ai.EnterState(STATE_APPROACH, nullptr, 1);
  }
}

// ---- loiter -------------------------------------------------------------------------------------------------

int AIRouteFormationClass::EnterLoiter(const void*) {
  ai.m_MaxPitch = ai.m_AIData->maxPitchForAltitude;
  ai.m_MaxRoll = ai.m_AIData->maxRollForHeading;
  ai.m_Flags &= ~AI_STEER;
  ai.m_ThrottleFactor = ai.m_FC->GetMaxNormalThrottle();
  PositionClass point;
  // The flight writes the objective into point through the address passed; a refusal or a
  // non-finite coordinate fails the entry.
  if (!ai.TellFlight(FLIGHT_CMD_OBJECTIVE_POINT, ai.Own() ? ai.Own()->GetID() : -1, reinterpret_cast<intptr_t>(&point))) return 0;
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return 0;
  ai.m_GoalPosition = point;
  ai.m_TargetTimer = 0.0f;
  ai.m_GoalAltitude = 50.0f;
  ai.m_GoalSpeed = ai.m_FC->GetCornerSpeed() * ai.TasFactor();
  const int id = ai.TellFlight(FLIGHT_CMD_FIND_TARGET, ai.Own() ? ai.Own()->GetID() : -1);
  if (id != -1 && id != 0) {
    BaseObjectClass* o = ai.FindObject(id);
    const bool ground = o && g_ObjWorld.flags.ground && (o->GetFlags() & g_ObjWorld.flags.ground);
    // A live ground target whose relation is not 1 replaces the objective as the centre. Its
    // position is read once here, and StepLoiter does not refresh it.
    if (ai.IsLive(o) && ground && !(g_ObjWorld.msn && g_ObjWorld.msn->msnGetRelation(o, ai.Own()) == 1)) {
      void* motion = nullptr;
      if (o->GetInterface(OBJECT_KIND_MOTION, &motion) && motion)
        static_cast<ObjectMotionClass*>(motion)->GetPosition(&ai.m_GoalPosition);
    }
  }
  return 1;
}

void AIRouteFormationClass::StepLoiter() {
  const float d = ai.HorizontalDistance(ai.m_Owner->body->position, ai.m_GoalPosition);
  // Steering 45 degrees to the right of the centre keeps it on the left, so the path bends around
  // it instead of crossing it.
  ai.m_GoalHeading = ai.BearingTo(ai.m_GoalPosition) + 45.0f * kDeg;
  float goalHeight = 75.0f;
  // The height above ground rises with distance: 75 m within 500 m, 175 m at 1500 m, and 300 m
  // from 2750 m out.
  if (d > 500.0f) goalHeight += std::min(225.0f, (d - 500.0f) * 0.1f);
  ai.m_TargetTimer += ai.FrameTime();
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 0);
  ai.SetHeading(ai.m_GoalHeading - ai.Heading());
  ai.SetAltitude(goalHeight - ai.Height(), 0.0f);
  ai.ApplyPitchCorrection();
  // Below 50 m the body is also lifted directly, by one metre a second, whatever the controls
  // achieve.
  if (ai.Height() < 50.0f) ai.m_Owner->body->position.z += ai.FrameTime();
}
