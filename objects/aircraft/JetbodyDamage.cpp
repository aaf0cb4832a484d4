// How an aircraft is hurt: hits along the side's component order, blasts, collisions with other
// objects and mission targets, the airframe against the ground and the water, crashes, coming
// to rest outside an airfield, the warnings of missiles and radars, and the destruction report.
#include <algorithm>
#include <cmath>

#include "AircraftComponent.h"
#include "AircraftModule.h"
#include "DamageEffects.h"
#include "FlightModel.h"
#include "ForceFeedback.h"
#include "JetbodyClass.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "Position2Class.h"
#include "VectorMath.h"
#include "interfaces/msn.h"
#include "interfaces/pts.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"
#include "interfaces/weapons.h"
#include "systems/AircraftSystems.h"

namespace {

// The bits of the aircraft's missile-warning word.
constexpr int kInfraredWarning = 2;
// Two separate bits, so a heat-seeking and a radar-guided missile can be flagged in
// m_MissileWarning at the same time: 2 | 4 = 6.
constexpr int kRadarWarning = 4;

// Matches by the address of the type's data entry, not by index, so the instance order need not
// follow the type's component table. Returns null when no instance uses that entry, which callers
// must check.
AircraftComponentClass* componentOfData(const JetbodyClass* a, const AircraftComponentDataClass* d) {
  for (int i = 0; i < a->GetComponentCount(); ++i) {
    auto* c = static_cast<AircraftComponentClass*>(a->GetComponent(i));
    if (c->Data() == d) return c;
  }
  return nullptr;
}

// A null type counts as having no receiver, so callers can pass m_Type unchecked.
bool hasWarningReceiver(const AircraftTypeClass* t) { return t && (t->detection.flags & DETECT_RADAR_WARNING); }

}  // namespace

// ---- attacker bookkeeping and hit chance --------------------------------------------------------------

void JetbodyClass::AttackerBookkeeping(int attackerId, int attackerWeapon) {
  // Runs ahead of the invulnerability checks in ApplyHit and _ApplyBlastDamage, so an attacker is
  // recorded, and an AI pilot turns on it, even when no damage follows. Damage done by the
  // aircraft to itself clears the killer instead of crediting it.
  m_ExtraAttackerValue = 0;
  if (attackerId != m_ID) {
    m_KillerID = attackerId;
    m_KillerWeapon = attackerWeapon;
    if (!IsPlayersAircraft()) m_AI.ChangeTarget(attackerId, 1);
  } else {
    m_KillerID = -1;
  }
}

// Decides whether a hit on the player's aircraft does damage. At enemySkill 0 or below about half
// of the hits count, at 1 about nine in ten, above that all of them. Aircraft with the netObject
// flag skip the roll, so chance never drops a hit there.
int JetbodyClass::HitCounts() {
  if (m_Flags & g_ObjWorld.flags.netObject) return 1;
  if (IsPlayersAircraft()) {
    const int skill = g_Jetbody.options.enemySkill;
    return skill <= 0 ? rndPercentChance(50) : skill == 1 ? rndPercentChance(90) : 1;
  }
  // The AI's forced-best skill object halves the hits; until the AI pilots bring it, every hit counts.
  return 1;
}

// ---- hits and blasts ---------------------------------------------------------------------------------

void JetbodyClass::ApplyHit(const VectorClass* impact, const VectorClass* from, float energy, int attackerId,
                            int attackerWeapon) {
  AttackerBookkeeping(attackerId, attackerWeapon);
  if ((m_State.status & STATUS_INVULNERABLE) || !m_Type || !impact || !from) return;
  // The clamp keeps the side a valid index into componentOrder whatever the direction test
  // returns.
  const int side = std::clamp(dmgArmorSideOfDirection(from), 0, ORDER_TABLE_COUNT - 1);
  const int before = m_State.damageState;
  RaiseDamageState(DAMAGE_LIGHT);
  // The list names the type's components in the order a hit from this side meets them and ends at
  // the first negative entry. The energy left after one part goes on to the next: with the order
  // 3, 0, -1 and energy 100, if part 3 leaves 40, part 0 is struck with 40.
  const int16_t* order = m_Type->componentOrder[side];
  // Rolled once per hit, before the loop, so one shot cannot count for one component and fail for
  // the next.
  const bool counts = HitCounts() != 0;
  for (int k = 0; k < ACFT_MAX_COMPONENTS && order[k] >= 0; ++k) {
    if (order[k] >= m_Type->componentCount) continue;
    AircraftComponentClass* c = componentOfData(this, &m_Type->components[order[k]]);
    if (!c || !c->IsActive() || !c->IsHitBy(impact, from)) continue;
    if (!counts) {
      // The hit only shows on the first part it would have struck.
      c->DamageNodes();
      break;
    }
    energy = c->TakeHit(impact, from, side, energy);
    // Written as a negated comparison so that a NaN energy also ends the loop.
    if (!(energy > 0.0f)) break;
  }
  // RaiseDamageState and the components can both alter the damage state. Any change since the
  // start lifts the shut-down flag, so before must be read ahead of the first raise.
  if (m_State.damageState != before) m_Flight.flags &= ~FLIGHT_SHUT_DOWN;
}

// Unlike ApplyHit, this reaches every active component, not a chain along one line, and makes no
// HitCounts roll. The centre is an offset from the aircraft, as its squared length is used
// directly as the distance.
void JetbodyClass::_ApplyBlastDamage(const VectorClass* centre, float energy, float radiusSquared, int attackerId,
                                     int attackerWeapon) {
  AttackerBookkeeping(attackerId, attackerWeapon);
  if ((m_State.status & STATUS_INVULNERABLE) || !m_Type || !centre) return;
  const int before = m_State.damageState;
  RaiseDamageState(DAMAGE_LIGHT);
  const int side = std::clamp(dmgArmorSideOfDirection(centre), 0, ORDER_TABLE_COUNT - 1);
  const int first = m_Type->componentOrder[side][0];
  for (int i = 0; i < GetComponentCount(); ++i) {
    auto* c = static_cast<AircraftComponentClass*>(GetComponent(i));
    if (!c->IsActive()) continue;
    // Only the component that heads the order for the side facing the blast is passed as first.
    // The range check comes before the table access because an empty order starts with a negative
    // entry.
    const bool isFirst = first >= 0 && first < m_Type->componentCount && c->Data() == &m_Type->components[first];
    c->TakeBlast(centre, side, energy, radiusSquared, isFirst);
  }
  if (IsPlayersAircraft()) {
    // The push: at most the aircraft's mass in newtons per metre of offset.
    const VectorClass o = *centre;
    // The floor of 1 avoids a division by zero for a blast at the aircraft's own origin. With
    // energy 80000 and offset (3, 4, 0), d2 is 25 and the quotient 3200; a mass of 10000 does not
    // limit it, so the force is (-9600, -12800, 0), away from the blast.
    const float d2 = std::max(o.Dot(o), 1.0f);
    const float k = std::min(m_Body.mass, energy / d2);
    m_Body.AddForce(o * -k, o);
  }
  if (m_State.damageState != before) m_Flight.flags &= ~FLIGHT_SHUT_DOWN;
}

// ---- collisions with objects --------------------------------------------------------------------------

void JetbodyClass::SetKilledBy(const VectorClass* offset, int objectId) {
  OBJInterface* obj = g_ObjWorld.obj;
  BaseObjectClass* other = obj && objectId != m_ID ? obj->objGetObject(objectId) : nullptr;
  if (!other || !other->IsActive()) return;
  void* p = nullptr;
  if (other->GetInterface(OBJECT_KIND_HEIGHT, &p) && p &&
      static_cast<ObjectHeightProviderClass*>(p)->IsPointWithin(m_Body.position.x, m_Body.position.y))
    return;  // a deck carries the aircraft
  if (!(m_State.status & STATUS_INVULNERABLE)) {
    void* combat = nullptr;
    other->GetInterface(OBJECT_KIND_COMBAT, &combat);
    if (combat) {
      const bool player = IsPlayersAircraft();
      const int collision = g_Jetbody.options.collision;
      for (int i = 0; i < GetComponentCount(); ++i) {
        auto* c = static_cast<AircraftComponentClass*>(GetComponent(i));
        if (!c->IsActive() || !c->TouchesObject(static_cast<ObjectCombatClass*>(combat))) continue;
        // With collisions at 1 or lower, the player's components rated 4 or more are not destroyed
        // by the touch; only their landing gear is checked against the object. Lower-rated
        // components, and those of AI aircraft, are destroyed outright.
        if (player && c->Data()->damageRating >= 4 && collision <= 1) {
          for (int s = 0; s < c->GetSystemCount(); ++s)
            if (auto* gear = dynamic_cast<LandingGearClass*>(c->GetSystem(s)))
              gear->CheckCollision(&m_Body.position, static_cast<ObjectCombatClass*>(combat));
        } else {
          c->Destroy(1, 1);
        }
      }
    }
    RaiseDamageState(DAMAGE_LIGHT);
  }
  (void)offset;
  // Set for an invulnerable aircraft too, since only the damage above depends on that status. The
  // weapon is -1 because a collision involves none.
  m_KillerID = objectId;
  m_KillerWeapon = -1;
  m_ExtraAttackerValue = 0;
}

// Does two jobs: it remembers the object with the smallest value so far in m_TargetId and
// m_TargetValue, and, if test is set, reports whether a component touches the other object. It
// does no damage itself. With 50 stored, a call with value 80 and test 0 returns before any
// lookup.
int JetbodyClass::CheckContact(int objectId, float value, int test) {
  // The world reports every pair near each other each step, most neither touching nor nearer
  // than the nearest so far: those change nothing, so the other is not looked up.
  const bool nearer = m_TargetId == -1 || value < m_TargetValue;
  if (!nearer && !test) return 0;
  OBJInterface* obj = g_ObjWorld.obj;
  BaseObjectClass* other = obj ? obj->objGetObject(objectId) : nullptr;
  if (!other || !other->IsActive()) return 0;
  if (nearer) {
    m_TargetId = objectId;
    m_TargetValue = value;
  }
  if (!test) return 0;
  MSNInterface* msn = g_ObjWorld.msn;
  const int relation = msn ? msn->msnGetRelation(other, this) : 0;
  const int collision = g_Jetbody.options.collision;
  if (IsPlayersAircraft()) {
    // At collision 0 the player's aircraft touches nothing, at 1 only objects whose relation is 0,
    // and from 2 on everything.
    if (collision < 1 || (collision == 1 && relation != 0)) return 0;
  } else if (relation != 0 && !(collision >= 2 && (other->GetFlags() & g_ObjWorld.flags.playerObject))) {
    return 0;
  }
  void* combat = nullptr;
  other->GetInterface(OBJECT_KIND_COMBAT, &combat);
  if (!combat) return 0;
  for (int i = 0; i < GetComponentCount(); ++i) {
    auto* c = static_cast<AircraftComponentClass*>(GetComponent(i));
    if (c->IsActive() && c->TouchesObject(static_cast<ObjectCombatClass*>(combat))) return 1;
  }
  return 0;
}

// ---- warnings ----------------------------------------------------------------------------------------

int JetbodyClass::NotifyAttack(int attackerId, int count) {
  OBJInterface* obj = g_ObjWorld.obj;
  BaseObjectClass* missile = obj ? obj->objGetObject(attackerId) : nullptr;
  if (!IsPlayersAircraft() && missile && missile->IsActive() && (missile->GetFlags() & g_ObjWorld.flags.missile)) {
    void* p = nullptr;
    missile->GetInterface(OBJECT_KIND_INFO, &p);
    // Without an info interface the seeker is -1, which matches neither branch below, so the
    // missile is handled as an ordinary threat.
    const int seeker = p ? static_cast<ObjectInfoClass*>(p)->GetState(MISSILE_STATE_GUIDANCE_TYPE) : -1;
    if (seeker == GUIDANCE_HEAT) {
      // With a count of 1 or less the pilot must notice the missile himself; a higher count skips
      // that test. No receiver helps here, whereas in the radar case below having one replaces the
      // noticing.
      if (count <= 1 && !m_AI.NoticesMissile(attackerId)) return 0;
      m_MissileWarning |= kInfraredWarning;
      return m_AI.MissileWarning(attackerId);
    }
    if (seeker >= GUIDANCE_SEMI_ACTIVE && seeker <= GUIDANCE_ACTIVE_RADAR) {
      if (count <= 1 && !hasWarningReceiver(m_Type) && !m_AI.NoticesMissile(attackerId)) return 0;
      m_MissileWarning |= kRadarWarning;
      return m_AI.MissileWarning(attackerId);
    }
  }
  return m_OrdersTable.ChangeThreat(attackerId, count);
}

void JetbodyClass::NotifyIlluminated(int ownerId, int level) {
  if (IsPlayersAircraft() || !hasWarningReceiver(m_Type)) return;
  MSNInterface* msn = g_ObjWorld.msn;
  // An illuminator with a non-zero relation to this aircraft causes no reaction. Without a mission
  // interface the relation is unknown and the warning goes ahead.
  if (msn && msn->msnGetRelationById(ownerId, m_ID) != 0) return;
  // Countermeasures come on at any level, even below the level 2 that makes the pilot report and
  // change target.
  if (m_Flight.weaponWord & WEAPON_ECM_PRESENT) m_Flight.stepFlags |= STEP_ECM_ON;
  if (level >= 2) {
    // The record lives on this stack frame, so the pointer passed as an integer is valid only
    // during the HandleMessage call.
    int32_t record[2] = {ownerId, level};
    m_AI.HandleMessage(PILOT_MESSAGE_RADAR_SEARCH, 0, reinterpret_cast<intptr_t>(record));
    m_AI.PlayReport(RADIO_RADAR_WARNING_REPORT);
    m_AI.ChangeTarget(ownerId, 0);
    if (level == 3) m_AI.RadarWarning(ownerId, level);
  }
}

// ---- destruction -----------------------------------------------------------------------------------------

void JetbodyClass::ReportDestroyed() {
  if (m_State.status & STATUS_REPORTED) return;
  // Set before the mission is looked up, so later calls do nothing even if no mission was there to
  // take the entry. UpdateGroundContact can therefore call this again for a wreck at rest without
  // logging a second loss.
  m_State.status |= STATUS_REPORTED;
  MSNInterface* msn = g_ObjWorld.msn;
  if (!msn) return;
  MissionEventRecord e{};
  e.kind = MISSION_EVENT_DESTROYED;
  e.count = 1;
  e.actorId = m_KillerID;
  e.objectId = m_ID;
  e.value = m_KillerWeapon;
  e.further[0] = m_Type ? m_Type->mission.combatRating : 0;
  e.further[1] = -1;
  e.x = m_Body.position.x;
  e.y = m_Body.position.y;
  msn->msnAddEventLogEntry(&e);
}

// The pilot left the aircraft: the mission scores the bail-out by where it happened. Once, as
// the eject order only sets the AI's flag again.
void JetbodyClass::ReportEjected() {
  MSNInterface* msn = g_ObjWorld.msn;
  if (!msn || m_AI.HandleMessage(ORDER_EJECTED, 0, 0)) return;
  MissionEventRecord e{};
  e.kind = MISSION_EVENT_LEFT_AIRCRAFT;
  e.count = 1;
  // Here the aircraft is the actor and there is no object, the reverse of the destruction entry,
  // where the killer acts and the aircraft is the object.
  e.actorId = m_ID;
  e.objectId = -1;
  e.value = -1;
  e.further[1] = -1;
  e.x = m_Body.position.x;
  e.y = m_Body.position.y;
  msn->msnAddEventLogEntry(&e);
}

void JetbodyClass::Destroy() {
  if (IsPlayersAircraft()) g_ForceFeedback.StartExplosion();
  InputObjectClass::Destroy();
}

// Only marks the aircraft; nothing is torn down here. UpdateGroundContact reads the same bit as
// destroyed, so callers return right after this call.
void JetbodyClass::Crash() { m_State.status |= STATUS_KILLED; }

// The shared impact-effect record: where, how fast, scale 1.
static ParticleEffectParams& impactAt(const PositionClass& at, const VectorClass& v) {
  ParticleEffectParams& p = g_ObjWorld.particle;
  // The record is shared through g_ObjWorld, so fields left by an earlier effect are cleared
  // first. The returned reference holds good only until the next user fills the record.
  p = {};
  p.position[0] = at.x;
  p.position[1] = at.y;
  p.position[2] = at.z;
  p.velocity[0] = v.x;
  p.velocity[1] = v.y;
  p.velocity[2] = v.z;
  p.size = 1.0f;
  return p;
}

// Returns 1 only when the point is over water and the aircraft has been marked as crashed. The
// splash is optional: a missing effect or particle interface does not prevent the crash.
int JetbodyClass::CrashIntoWater(const PositionClass& at) {
  TERInterface* ter = g_ObjWorld.ter;
  if (!ter || !ter->terIsWater(at.x, at.y)) return 0;
  ParticleEffectParams& p = impactAt(at, m_Body.velocity);
  const int splash = g_Jetbody.effectIds[EFFECT_WATER_SPLASH];
  if (g_ObjWorld.pts && splash >= 0) {
    int handle = -1;
    g_ObjWorld.pts->ptsCreateEffect(&handle, splash, &p, 0.0f);
  }
  Crash();
  return 1;
}

// ---- collision points and the ground ----------------------------------------------------------------------

void AircraftComponentClass::CheckCollisionPoints() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  RigidBodyClass* body = m_Owner->body;
  WLDInterface* wld = g_ObjWorld.wld;
  if (!f || !body || !wld || !m_Active) return;
  const AircraftComponentDataClass* d = m_AircraftData;
  const bool player = (m_Owner->status & STATUS_PLAYER) != 0;
  const int collision = g_Jetbody.options.collision;
  // Clear of the ground, only the player's collisions with mission targets need the points.
  if (!(f->flags & FLIGHT_NEAR_GROUND) && (!player || collision <= 0 || !g_ObjWorld.msn)) return;
  for (int i = 0; i < d->collisionPointCount && i < ACFT_MAX_COLLISION_POINTS; ++i) {
    PositionClass at;
    body->BodyToWorldPoint(at, d->collisionPoints[i]);
    // A point level with or above the body's origin is not tested against the ground.
    if ((f->flags & FLIGHT_NEAR_GROUND) && at.z < body->position.z) {
      const float depth = float(wld->wldGetGroundHeight(at.x, at.y) - at.z);
      if (depth > 0.0f) {
        m_MaxDepth = std::max(m_MaxDepth, depth);
        // Each point is weighted by its depth. Points at x 0 and x 4 with depths 1 and 3 give a
        // contactSum x of 12 and a depthSum of 4, so the contact point lies at x 3, nearer the
        // deeper one.
        f->contactSum = f->contactSum + d->collisionPoints[i] * depth;
        f->depthSum += depth;
        f->flags |= FLIGHT_GROUND_CONTACT;
        continue;
      }
    }
    MSNInterface* msn = g_ObjWorld.msn;
    if (!player || collision <= 0 || !msn) continue;
    // Tests the line from the collision point to the aircraft's origin, so a target reached
    // between the two is found even if the point itself has passed through it.
    const int target = msn->msnFindTargetOnSegment(&at, &body->position);
    if (target < 0) continue;
    const float speedSquared = body->velocity.Dot(body->velocity);
    // The target receives the component's own kinetic energy, from its mass and the speed of the
    // whole aircraft: 100 kg at 50 m/s gives 125000 J.
    msn->msnDamageTarget(target, 0.5f * speedSquared * m_Data->mass, m_Owner->object ? m_Owner->object->GetID() : -1, -1);
    if (collision > 1 || m_Data->damageRating < 4) Destroy(1, 1);
    g_ForceFeedback.StartExplosion();
    // Destroy may have deactivated this component, and its remaining points must then do no more
    // damage.
    if (!m_Active) return;
  }
}

// Inactive components and zero or negative damage are ignored, so UpdateGroundContact can call
// this on every component.
void AircraftComponentClass::TakeImpact(float damage) {
  if (m_Active && damage > 0.0f) ApplyDamage(damage);
}

void JetbodyClass::UpdateGroundContact() {
  AircraftFlightState& f = m_Flight;
  const AircraftTypeClass* t = m_Type;
  WLDInterface* wld = g_ObjWorld.wld;
  TERInterface* ter = g_ObjWorld.ter;
  if (!t) return;
  const bool player = IsPlayersAircraft();
  const int collision = g_Jetbody.options.collision;
  const bool wheel = f.wheelsOnGround > 0;
  const bool pilotKilled = (f.flags & FLIGHT_PILOT_KILLED) != 0;
  const bool destroyed = (m_State.status & STATUS_KILLED) != 0;
  if (!(f.flags & FLIGHT_ON_HOST) && f.depthSum <= 0.0f && !wheel) f.flags &= ~(FLIGHT_ON_GROUND | FLIGHT_ON_HOST);

  // With enough wheels down, less than disabling damage and a living pilot, contact of the
  // airframe is ignored and the aircraft just rolls on its gear.
  const bool intactOnGear = m_State.damageState < DAMAGE_DISABLED && !pilotKilled && f.wheelsOnGround >= t->gearContactCount;
  if (f.depthSum <= 0.0f || intactOnGear) {
    if (!player && wheel && (m_State.damageState > DAMAGE_DISABLED || destroyed || pilotKilled)) {
      Crash();
      return;
    }
  } else {
    // The airframe itself is in the ground: where, and how deep.
    VectorClass local = f.contactSum * (1.0f / f.depthSum), offset;
    m_Body.BodyToWorldVector(offset, local);
    const PositionClass at = {m_Body.position.x + offset.x, m_Body.position.y + offset.y, m_Body.position.z + offset.z};
    const bool provider = wld && wld->wldIsOverHeightProvider(at.x, at.y);
    const float ground = ter ? ter->terGetHeight(at.x, at.y) : wld ? float(wld->wldGetGroundHeight(at.x, at.y)) : 0.0f;
    const float e = std::max(0.0f, float(ground - at.z));
    const bool full = !player || collision > 0;
    if (full) {
      impactAt(at, m_Body.velocity);
      if (!provider && CrashIntoWater(at)) return;
    }
    // Stands before the split on the collision option, so an aircraft already this badly damaged
    // crashes on contact even when the player has collisions off.
    if (m_State.damageState > DAMAGE_HEAVY || destroyed || pilotKilled) {
      Crash();
      return;
    }
    const JetbodyListSettings& s = g_ListSettings;
    if (full) {
      // The aircraft is lifted out by the full depth first; e keeps the original depth for the
      // spring and the damage below.
      m_Body.position.z += e;
      MatrixClass groundAxes;
      const Position2Class plan{at.x, at.y};
      VectorClass normal = {0.0f, 0.0f, 1.0f};
      if (wld) {
        wld->wldGetGroundOrientation(&plan, 0.0f, &groundAxes);
        normal = groundAxes.row[2];
      }
      VectorClass v;
      m_Body.GetWorldPointVelocity(v, local);
      // Positive while the contact point moves into the ground: with an upright normal and a
      // vertical speed of -5 it is 5.
      const float into = -v.Dot(normal);
      const float accel = g_ObjWorld.gravity * (s.springFactor * e + s.dampingFactor * into);
      // The factor is 1 / 9.81 and turns the acceleration into g. With maxG 8 the limit is 16 g,
      // so anything above about 157 m/s² is a crash.
      if (accel * 0.1019368f > 2.0f * t->flightControl.maxG) {
        Crash();
        return;
      }
      // Damping can make the sum negative when the point is already leaving the ground. No force
      // is applied then, as the ground can push but not pull.
      if (accel > 0.0f) {
        const float mass = m_Body.mass;
        VectorClass force = normal * (accel * mass);
        VectorClass slide = v - normal * v.Dot(normal);
        const float slideSpeed = std::sqrt(slide.Dot(slide));
        // Friction acts against the slide with a size of friction times the normal force. Dividing
        // by the speed leaves only the direction, hence the guard against a near-zero slide.
        if (slideSpeed > ACFT_TINY) force = force - slide * (s.friction * accel * mass / slideSpeed);
        VectorClass bodyForce;
        m_Body.WorldToBodyVector(bodyForce, force);
        m_Body.AddForce(bodyForce, local);
      }
      // Off the wheels and on plain terrain, depth up to maxDepth is free. With e 0.5, maxDepth
      // 0.3 and a factor of 10 the damage is 2, or 0.2 for the player at collision 1. With a wheel
      // down or on a height provider all of e counts.
      const float beyond = provider || wheel ? e : std::max(0.0f, e - s.maxDepth);
      float damage = beyond * s.collisionDamageFactor;
      if (player && collision == 1) damage *= 0.1f;
      if (damage > 0.0f)
        for (int i = 0; i < GetComponentCount(); ++i)
          static_cast<AircraftComponentClass*>(GetComponent(i))->TakeImpact(damage);
    } else {
      // The player's aircraft without collisions is set back on the ground, never crashed.
      m_Body.position.z += e;
      VectorClass velocity = m_Body.velocity;
      const bool descending = velocity.z < 0.0f;
      // A sinking aircraft bounces with 30 percent of its speed: -10 becomes 3.
      if (descending) velocity.z *= -0.3f;
      m_Body.SetVelocity(velocity);
      // An up axis with a vertical part below 0.5 means a lean of more than 60 degrees. Only then
      // is the aircraft put upright, with its rotation, moments and all but an upward force
      // removed so that it does not tip over again.
      if (!wheel && (descending || e > 0.0f) && m_Body.orientation.row[2].z < 0.5f) {
        m_Body.angularVelocity = {0.0f, 0.0f, 0.0f};
        m_Body.bodyMoment = {0.0f, 0.0f, 0.0f};
        const float up = std::max(0.0f, m_Body.bodyForce.z);
        m_Body.bodyForce = {0.0f, 0.0f, up};
        if (wld) {
          MatrixClass level, turned;
          const Position2Class plan{m_Body.position.x, m_Body.position.y};
          wld->wldGetGroundOrientation(&plan, m_Body.angles.y, &level);
          fmatRotateAboutX(&level, &turned, t->groundPitch);
          m_Body.SetOrientation(turned);
          // Set after the new orientation, because groundHeight is the height of the origin above
          // the ground in the parked attitude.
          m_Body.position.z = wld->wldGetGroundHeight(m_Body.position.x, m_Body.position.y) + t->groundHeight;
        }
      }
    }
  }

  if (f.depthSum > 0.0f || wheel) {
    f.flags |= FLIGHT_ON_GROUND;
    const float speedSquared = m_Body.velocity.Dot(m_Body.velocity);
    const JetbodyListSettings& s = g_ListSettings;
    // An AI aircraft that has come to a stop here is judged by place. Both speed limits must hold,
    // so the smaller one decides. Remote copies are left out, as they take their state from their
    // owner.
    if ((f.flags & FLIGHT_AIRBORNE) && !IsRemote() && speedSquared < s.slowdownSpeedSquared &&
        speedSquared < s.stoppedSpeedSquared && std::fabs(m_Body.angularVelocity.z) < s.stoppedRotation && !player) {
      MSNInterface* msn = g_ObjWorld.msn;
      const Position2Class plan{m_Body.position.x, m_Body.position.y};
      const int side = m_Flags & g_Jetbody.allSides;
      // A result of -1 means that no airfield area of the aircraft's side lies here. The aircraft
      // is then stopped, shut down, logged as lost and marked disabled; on such an airfield it is
      // left alone.
      if (!msn || msn->msnFindAirfieldAreaAtForSide(&plan, side) == -1) {
        StopMotion();
        ShutDown(1, 0);
        ReportDestroyed();
        RaiseDamageState(DAMAGE_DISABLED);
      }
    }
  }
}
