// The escort state: an AI pilot stays with the aircraft it escorts (the object it was given to
// escort, or its leader once engaged) and turns on whatever threatens that aircraft most.
#include "AIShared.h"
#include "AircraftAIClass.h"
#include "AircraftType.h"
#include "FlightControl.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"

namespace {

bool isLiveAir(BaseObjectClass* o) {
  return o && o->IsActive() && g_ObjWorld.flags.air && (o->GetFlags() & g_ObjWorld.flags.air);
}

}  // namespace

int AircraftAIClass::EnterEscort(const void*) {
  BaseObjectClass* escorted = GetEscortObject();
  if (!escorted) return 0;
  const bool again = m_State == STATE_ESCORT;
  m_MaxPitch = m_AIData->maxPitchCombat;
  m_MaxRoll = m_AIData->maxRollCombat;
  m_Flags = (m_Flags | AI_STEER) & ~AI_ENGAGED;
  m_ThrottleFactor = 1.0f;
  if (HasAfterburner()) {
    ObjectInfoClass* info = aiInterface<ObjectInfoClass>(escorted, OBJECT_KIND_INFO);
    m_ThrottleFactor = std::max(m_FC->GetMaxNormalThrottle(), info ? info->GetValue(ACFT_VALUE_THROTTLE) : 0.0f);
  }
  m_StepDone = 1;
  // The escorted aircraft has dropped its stores to fight: so does its escort, unless it attacks
  // the ground itself.
  ObjectOrdersClass* orders = OrdersOf(escorted);
  if (!(m_Flags & AI_ENGAGE_GROUND) && orders && orders->GiveOrder(ORDER_JETTISONED, -1, 0))
    Command(ORDER_JETTISON);
  if (again) {
    const int threat = SelectEscortThreat(escorted);
    if (threat != -1) EngageAirTarget(threat, 1, 0, 0);
  }
  return 1;
}

int AircraftAIClass::SelectEscortThreat(BaseObjectClass* escorted) {
  ObjectOrdersClass* orders = OrdersOf(escorted);
  if (!orders) return -1;
  // The own target first: it wins a tie.
  int candidates[4] = {m_TargetID, orders->GetTargetID(), orders->GetThreatID(), -1};
  if (AircraftRadarClass* radar = m_Radar.radar) {
    BaseObjectClass* tracked = radar->GetState() >= AIRCRAFT_RADAR_TRACKING ? radar->GetTarget() : nullptr;
    if (tracked && m_Owner && m_Owner->body) {
      const PositionClass at = aiMotionOf(tracked).p, own = m_Owner->body->position;
      const double dx = at.x - own.x, dy = at.y - own.y, dz = at.z - own.z;
      if (dx * dx + dy * dy + dz * dz < m_RadarRangeSq) candidates[3] = tracked->GetID();
    }
  }
  int best = -1, bestScore = 0;
  for (int id : candidates) {
    if (id == -1) continue;
    const int score = orders->GetThreatScoreByID(id);
    if (best == -1 || score > bestScore) best = id, bestScore = score;
  }
  BaseObjectClass* threat = best != -1 ? FindObject(best) : nullptr;
  return isLiveAir(threat) && IsLive(threat) ? best : -1;
}

void AircraftAIClass::StepEscort() {
  BaseObjectClass* escorted = GetEscortObject();
  auto level = [&]() {
    SetPitch(-Pitch());
    SetRoll(-Roll());
  };
  auto giveUp = [&]() {
    level();
    m_StepDone = 0;
    EnterState(m_Linked ? STATE_FORMATION : STATE_STRAIGHT, nullptr, 1);
  };
  if (!m_Owner || !m_Owner->body || m_Owner->damageState >= DAMAGE_DISABLED || !HasAirToAirWeapons() || !escorted)
    return giveUp();
  const int threat = SelectEscortThreat(escorted);
  if (threat != -1) {
    level();
    if (!EngageAirTarget(threat, 1, 0, 0)) giveUp();
    return;
  }
  const AIObjectMotion e = aiMotionOf(escorted);
  const RigidBodyClass& body = *m_Owner->body;
  const float itsSpeed = e.v.Length();
  // Five seconds behind it, higher by skill.
  PositionClass aim{e.p.x - 5.0 * e.v.x, e.p.y - 5.0 * e.v.y, e.p.z - 5.0 * e.v.z};
  if (m_Skill > 1) aim.z += 100.0 * (m_Skill - 1);
  const VectorClass toIt{float(e.p.x - body.position.x), float(e.p.y - body.position.y), float(e.p.z - body.position.z)};
  const VectorClass& forward = body.orientation.row[1];
  const float alignment = forward.Dot(e.forward);
  float speed = itsSpeed, heading = BearingTo(aim);
  if (alignment > 0.0f) {
    // Flying its way: faster while the aim point lies far ahead, slower while it lies behind;
    // within 500 m of it the term turns round and keeps the escort off the escorted aircraft.
    VectorClass toAim{float(aim.x - body.position.x), float(aim.y - body.position.y), float(aim.z - body.position.z)};
    const float d2 = toAim.Dot(toAim), d = std::sqrt(d2);
    const float closing = d > 1.0f ? forward.Dot(toAim) / d : 0.0f;
    speed = std::max(m_GoalSpeed, itsSpeed) + std::min(m_GoalSpeed, (d2 - 250000.0f) * 0.0001f) * closing * alignment;
    // An aim point behind the escort is reached by slowing down on the escorted aircraft's
    // heading, not by turning round onto it (a circle that loses sight and height).
    if (closing < 0.0f) heading = e.angles.y;
  } else if (forward.Dot(toIt) > 0.0f) {
    // Meeting it head-on: turn in ahead of it, slowly.
    aim = {e.p.x + 5.0 * e.v.x, e.p.y + 5.0 * e.v.y, e.p.z + 5.0 * e.v.z};
    speed = 0.5f * itsSpeed;
  }
  speed = std::max(speed, 1.2f * m_FC->GetStallSpeed() * TasFactor());
  SetHeading(aiWrapPi(heading - Heading()));
  if (speed > Speed()) m_PitchCorrection = 0.0f;
  SetSpeed(speed - Speed(), 0);
  SetAltitude(float(aim.z) - Altitude(), 0.0f);
  ApplyPitchCorrection();
}
