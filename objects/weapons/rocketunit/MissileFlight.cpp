// A launched missile's step: motor phases, forces in free and steered flight, integration,
// collision, the air-burst fuze, the warhead's blast and bomblets, and the impact effects.
#include <cmath>
#include <cstring>

#include "Ballistics.h"
#include "Position2Class.h"
#include "DamageData.h"
#include "Missile.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "Rocketunit.h"
#include "Seekers.h"
#include "Shell.h"
#include "WeaponModule.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

namespace {

// The rows are the body's axes in world terms, so the dot products give the parts along them.
// toWorld undoes this as long as the rows are at right angles and of unit length.
VectorClass toBody(const MatrixClass& m, const VectorClass& v) { return {m.row[0].Dot(v), m.row[1].Dot(v), m.row[2].Dot(v)}; }
VectorClass toWorld(const MatrixClass& m, const VectorClass& v) {
  return m.row[0] * v.x + m.row[1] * v.y + m.row[2] * v.z;
}

}  // namespace

// One step of flight, in an order that matters. The motor sets the phase flags that choose the
// drag, guidance comes before the forces because they depend on MSF_STEERED, and the collision
// test needs the positions before and after integration. The carrier and target checks come before
// the early return, so they run for a mounted missile too.
void MissileClass::Update(float dt) {
  // A carrier that is gone (not merely asleep) leaves the missile without one.
  if (carrierId != -1) {
    BaseObjectClass* c = Carrier();
    if (c && !c->IsActive() && !(c->GetFlags() & g_ObjWorld.flags.asleep)) carrier = nullptr, carrierId = -1;
  }
  if (targetId != -1 && !(targetId & TARGET_REFERENCE_BIT)) {
    BaseObjectClass* t = Target();
    if (!t || !t->IsActive()) target = nullptr, targetId = -1;
  }
  // Written as a negated comparison, the test also turns away a dt that is not a number.
  if (!m_Active || mounted || !(dt > 0.0f) || !type) return;
  flightTime += dt;
  ENVInterface* env = g_ObjWorld.env;
  // Density and speed of sound are read for this altitude until the restore below, so nothing in
  // between may return from Update.
  if (env) env->envSetAtmosphereAltitude(static_cast<float>(body.position.z));
  if (type->storeKind == STORE_MISSILE) MotorStep(dt);
  // The motor step can end the flight at the time limit, so m_Active is tested again here and
  // before the forces.
  if (m_Active && IsGuided()) GuidanceStep(dt);
  if (m_Active) {
    PositionClass old = body.position;
    if (!IsRemoteObject()) {
      AerodynamicForces();
    } else {
      // A remote copy drops the thrust MotorStep has just added and gets no drag; worldForce is
      // left alone. It tests no collisions either, as its impact arrives through ReceiveMessage.
      body.bodyForce = body.bodyMoment = {0.0f, 0.0f, 0.0f};
    }
    body.IntegrateDefault(dt);
    if (type->storeKind == STORE_MISSILE) MotorEffects();
    if (!IsRemoteObject()) CheckCollision(old);
  }
  if (env) env->envRestoreAtmosphereAltitude();
  // Reached once per flight, because from the next step on Update returns early for the inactive
  // missile.
  if (!m_Active) EndOfFlight();
}

// ---- motor ---------------------------------------------------------------------------------

void MissileClass::MotorStep(float dt) {
  const WeaponMissileData& m = type->missile;
  state &= ~(MSF_BOOSTING | MSF_SUSTAINING);
  // With a delay of 0.5, a boost of 2 and a sustain of 4 seconds, the boost runs from 0.5 to 2.5
  // and the sustain to 6.5. A sustain time of 0 goes straight from boost to burnt out.
  float ignition = m.ignitionDelay, boostEnd = ignition + m.boostDuration, sustainEnd = boostEnd + m.sustainDuration;
  SNDInterface* snd = g_ObjWorld.snd;
  if (flightTime > ignition) {
    state |= MSF_IGNITED;
    if (flightTime < boostEnd) {
      state |= MSF_BOOSTING;
      // The sustain phase tests the same flag, so after a boost sound the sustain sound is not
      // started; it is for motors that skip the boost.
      if (!(state & MSF_MOTOR_SOUND)) {
        state |= MSF_MOTOR_SOUND;
        int channel = -1;
        if (snd && m.boostSoundId != -1) snd->sndPlaySound3D(&channel, m.boostSoundId, &body.position, 0);
      }
      // Thrust is given in multiples of the weight: 20 with a weight of 900 adds 18000 along the
      // forward axis. It is added because AerodynamicForces puts its share into the same sum.
      body.bodyForce.y += m.boostThrust * weight;
    } else {
      if (state & MSF_BOOSTER_ATTACHED) {
        // Cleared before the call, so separation is tried once even when the model has no part to
        // detach.
        state &= ~MSF_BOOSTER_ATTACHED;
        SeparateBooster();
      }
      if (flightTime < sustainEnd) {
        state |= MSF_SUSTAINING;
        if (!(state & MSF_MOTOR_SOUND)) {
          state |= MSF_MOTOR_SOUND;
          int channel = -1;
          if (snd && m.sustainSoundId != -1) snd->sndPlaySound3D(&channel, m.sustainSoundId, &body.position, 0);
        }
        body.bodyForce.y += m.sustainThrust * weight;
      } else if (IsGuided() && (state & MSF_LOW_MANEUVER)) {
        // Burnt out and too slow to turn: it coasts.
        target = nullptr;
        targetId = -1;
        // Without MSF_GUIDED Update stops calling GuidanceStep, and without MSF_STEERED the forces
        // take the free-flight branch, which puts the weight back into worldForce.
        state &= ~(MSF_GUIDED | MSF_STEERED);
      }
    }
  }
  // At the time limit the missile bursts where it is. Detonate alone does not end the flight;
  // Impact does, through PlayImpact.
  if (flightTime >= m.maxFlightTime && !IsRemoteObject() && m_Active) {
    Detonate(body.position);
    Impact(IMPACT_AIR_BURST, body.position, -1);
  }
}

void MissileClass::SeparateBooster() {
  ModelClass* part = model ? model->DetachNode(type->missile.boosterNode) : nullptr;
  if (!part) return;
  // The record belongs to the type list and is filled again for each booster, so fields not set
  // here keep what the list holds.
  DebrisDataClass& data = g_RocketunitFactory.list.boosterDebris;
  DebrisCreationRecord& r = data.record;
  const float* n = type->missile.nozzle;
  VectorClass nozzle = toWorld(body.orientation, {n[0], n[1], n[2]});
  r.part = part;
  r.position[0] = body.position.x + nozzle.x;
  r.position[1] = body.position.y + nozzle.y;
  r.position[2] = body.position.z + nozzle.z;
  // The booster is pushed from the missile's centre toward the nozzle, on top of the missile's own
  // velocity, so a nozzle at the tail sends it backward relative to the missile.
  VectorClass out = nozzle;
  out.Normalize();
  VectorClass v = body.velocity + out * data.velocity;
  fvecAddRandomDeviation(&v, data.velocity, data.velocityDeviation);
  r.velocity[0] = v.x;
  r.velocity[1] = v.y;
  r.velocity[2] = v.z;
  MatrixClass m = MatrixClass::Identity();
  part->GetOrientation(&m);
  VectorClass a{};
  fvecSetAnglesFromMatrix(&a, &m);
  r.angles[0] = a.x;
  r.angles[1] = a.y;
  r.angles[2] = a.z;
  r.angularRates[0] = body.angularVelocity.x;
  r.angularRates[1] = body.angularVelocity.z;
  r.angularRates[2] = body.angularVelocity.y;
  data.RandomizeSpin();
  r.trailEffectId = -1;
  r.sourceObjectId = m_ID;
  int id = g_ObjWorld.obj ? g_ObjWorld.obj->objCreateObject(data.classId, data.groupId, &r) : -1;
  // When no debris object was made to take the detached part, it still belongs to this method and
  // has to be released here.
  if (id == -1 && g_ObjWorld.gfx) g_ObjWorld.gfx->gfxReleaseModelInstance(&part);
}

void MissileClass::MotorEffects() {
  PTSInterface* pts = g_ObjWorld.pts;
  if (!pts) return;
  const WeaponMissileData& m = type->missile;
  VectorClass nozzle = toWorld(body.orientation, {m.nozzle[0], m.nozzle[1], m.nozzle[2]});
  ParticleEffectParams p = wpnEffectAt({body.position.x + nozzle.x, body.position.y + nozzle.y, body.position.z + nozzle.z});
  p.direction[0] = body.angles.x;
  p.direction[1] = body.angles.y;
  p.direction[2] = body.angles.z;
  // MotorStep does not clear MSF_IGNITED, so the smoke goes on after burnout, while the flames
  // follow their phases. Boost and sustain exclude each other within a step and can share one
  // handle. The handles are members so that they last from step to step.
  if ((state & MSF_IGNITED) && m.smokeTrailId != -1) pts->ptsCreateEffect(&trailHandle, m.smokeTrailId, &p, 0.0f);
  if ((state & MSF_BOOSTING) && m.boostFlameId != -1) pts->ptsCreateEffect(&flameHandle, m.boostFlameId, &p, 0.0f);
  if ((state & MSF_SUSTAINING) && m.sustainFlameId != -1)
    pts->ptsCreateEffect(&flameHandle, m.sustainFlameId, &p, 0.0f);
}

// ---- forces --------------------------------------------------------------------------------

void MissileClass::AerodynamicForces() {
  ENVInterface* env = g_ObjWorld.env;
  float density = env ? env->envGetCurrentAirDensity() : 0.0f;
  const VectorClass& v = body.velocity;
  // Dynamic pressure: density 1.2 at speed 300 gives 0.5 * 1.2 * 90000 = 54000. Without the
  // environment interface the density is 0, and so is the drag.
  float q = 0.5f * density * v.Dot(v);
  float cd;
  if (state & MSF_SUBSONIC_DRAG) {
    cd = type->subsonicDrag;
  } else {
    // Mach number from the forward speed alone: 272 with a speed of sound of 340 gives 0.8.
    float mach = body.bodyVelocity.y * (env ? env->envGetCurrentInverseSpeedOfSound() : 0.0f);
    // An unguided store slowed to Mach 0.8 keeps the subsonic drag for the rest of its fall.
    if (!IsGuided() && mach <= 0.8f) state |= MSF_SUBSONIC_DRAG;
    double height = body.position.z;
    cd = (state & (MSF_BOOSTING | MSF_SUSTAINING)) ? balDragCoefficientPowered(height, mach, type)
                                                   : balDragCoefficient(height, mach, type);
  }
  // Negative, so that it acts against the motion. A coefficient of 0.3, an area of 0.02 and a
  // pressure of 54000 give -324.
  float drag = -cd * type->referenceArea * q;
  if (!(state & MSF_STEERED)) {
    // Free flight: drag along the velocity, and the body turns into the wind. At rest there is
    // no direction and no aerodynamic force.
    VectorClass u = body.bodyVelocity;
    if (u.Length() > VECTOR_EPSILON) {
      u.Normalize();
      body.bodyForce = body.bodyForce + u * drag;
      const VectorClass& w = body.angularVelocity;
      float cw = type->weathercock, damping = type->rateDamping;
      // Nose below the path (u.z > 0) pitches up, nose left of it (u.x > 0) yaws right; the
      // rates are damped.
      body.bodyMoment = body.bodyMoment + VectorClass{-w.x * damping + u.z * cw * q, 0.0f, -w.z * damping - u.x * cw * q};
    }
    // Needed after steered flight, which zeroed worldForce, and on the first free step of a guided
    // missile, which starts without the weight.
    if (!(state & MSF_WORLD_WEIGHT)) {
      body.worldForce = g_ObjWorld.gravityVector * body.mass;
      state |= MSF_WORLD_WEIGHT;
    }
    return;
  }
  // Steered: the guidance turns the body itself; along the body the weight and the drag act,
  // across it the sideslip is damped out at 10 per second.
  body.worldForce = {0.0f, 0.0f, 0.0f};
  state &= ~MSF_WORLD_WEIGHT;
  VectorClass f = toBody(body.orientation, g_ObjWorld.gravityVector * body.mass);
  // Of the turned weight only the forward part survives, since the next two lines replace the
  // sideways and vertical parts. A steered missile therefore does not sag under its weight. With
  // mass 90, a sideslip of 2 is met by a force of -1800.
  f.y += drag;
  f.x = -10.0f * body.mass * body.bodyVelocity.x;
  f.z = -10.0f * body.mass * body.bodyVelocity.z;
  body.bodyForce = body.bodyForce + f;
}

// ---- collision and the air-burst fuze ---------------------------------------------------------

void MissileClass::CheckCollision(const PositionClass& old) {
  WLDInterface* wld = g_ObjWorld.wld;
  TERInterface* ter = g_ObjWorld.ter;
  CollisionResult hit{};
  // The whole path of the step is tested and not just its end: at speed 900 and a step of 0.02
  // seconds that is 18 units, enough to pass through a thin object.
  if (!wld || !wld->wldCheckSegmentCollision(&body.position, &old, &hit, launcherId)) {
    bool store = type->storeKind == STORE_UNGUIDED || type->storeKind == STORE_MISSILE;
    if (store && (state & MSF_AIR_BURST_ARMED) && body.velocity.z < 0.0f && ter && warhead &&
        body.position.z - ter->terGetElevation(body.position.x, body.position.y) < 500.0) {
      // The fuze works only on a clear path, while falling and less than 500 above the terrain
      // elevation, so a larger fuze distance gains nothing. With 150 it fires in the first step
      // that ends below 150, which may be somewhat lower than 150.
      float h = static_cast<float>(body.position.z - ter->terGetHeight(body.position.x, body.position.y));
      if (h < warhead->fuzeDistance) {
        Submunitions(h);
        Impact(IMPACT_AIR_BURST, body.position, -1);
      }
    }
    return;
  }
  PositionClass at{hit.point[0], hit.point[1], hit.point[2]};
  auto shift = [&] {
    // Moves the hit point a small random share of the way to where the step ended, so a little
    // further along the path. A share of 0.05 with 10 left to go moves it by 0.5.
    double f = objRandomFloat(0.1f);
    at = {at.x + (body.position.x - at.x) * f, at.y + (body.position.y - at.y) * f, at.z + (body.position.z - at.z) * f};
  };
  // Kinds 1 and 2 come with an id and are logged through Hit. Kind 3 is the ground, which may be
  // water, and the rest burst as a hit on an object without an id.
  switch (hit.kind) {
    case 1:
      shift();
      ObjectHit(hit.id, at);
      break;
    case 2:
      shift();
      TargetHit(hit.id, at);
      break;
    case 3: {
      Detonate(at);
      int kind = !effects ? IMPACT_NONE : (ter && ter->terIsWater(at.x, at.y)) ? IMPACT_WATER : IMPACT_GROUND;
      Impact(kind, at, -1);
      break;
    }
    default:
      Detonate(at);
      Impact(IMPACT_OBJECT, at, -1);
      break;
  }
  m_Active = 0;
}

// ---- the warhead -------------------------------------------------------------------------------

namespace {

void addBlast(const PositionClass& at, float energy, float radius, float lifetime, int weapon, int attacker, int effect,
              int sound, int kind) {
  wpnAddBlast(at, energy, radius, lifetime, weapon, attacker, -1, effect, sound, kind);
}

}  // namespace

// Adds the warhead's blast and drops the target, but leaves m_Active alone, so callers follow it
// with Impact. Remote copies and remote launches return at once and add no blast.
void MissileClass::Detonate(const PositionClass& at) {
  if (IsRemoteObject() || remoteLaunch) return;
  if (warhead && warhead->explosiveMass > 0.0f) {
    // Energy and radius are local copies, so scaling them for the player's missiles leaves the
    // type's warhead data alone.
    float energy = warhead->explosiveMass * WEAPON_JOULES_PER_KG, radius = warhead->blastRadius;
    MSNInterface* msn = g_ObjWorld.msn;
    if (msn && launcherId != -1 && launcherId == msn->msnGetPlayerObjectId())
      wpnScaleByEffectiveness(g_Rocketunit.weaponEffectiveness, &energy, &radius);
    addBlast(at, energy, radius, 0.0f, typeIndex, launcherId, -1, -1, warhead->warheadType);
  }
  target = nullptr;
  targetId = -1;
}

// h is the height of the burst above the ground. A warhead outside the cluster range bursts as one
// charge. The early return for a count of 0 or less, or a height up to 1, comes before both are
// used as divisors.
void MissileClass::Submunitions(float h) {
  if (IsRemoteObject() || remoteLaunch || !warhead || !(warhead->explosiveMass > 0.0f)) return;
  int kind = warhead->warheadType;
  if (kind < WARHEAD_CLUSTER_FIRST || kind > WARHEAD_CLUSTER_LAST) return Detonate(body.position);
  int n = warhead->submunitionCount;
  if (n <= 0 || h <= 1.0f) return;
  float s = warhead->submunitionSpread;
  // The bomblets share the energy but not the radius: 100 kg in 50 bomblets gives each the energy
  // of 2 kg and the full blast radius.
  float energy = warhead->explosiveMass * WEAPON_JOULES_PER_KG / static_cast<float>(n), radius = warhead->blastRadius;
  MSNInterface* msn = g_ObjWorld.msn;
  if (msn && launcherId != -1 && launcherId == msn->msnGetPlayerObjectId())
    wpnScaleByEffectiveness(g_Rocketunit.weaponEffectiveness, &energy, &radius);
  int effect = effects ? effects->ids[EFFECT_GROUND_HIT] : 1;
  int sound = effects ? effects->ids[EFFECT_OBJECT_HIT_SOUND] : -1;
  const VectorClass& v = body.velocity;
  // Fall time from rest, with 0.204 standing for 2 / 9.81: a height of 100 takes about 4.5
  // seconds. If the missile is already sinking at 50, 100 / 50 = 2 is shorter and is used. The
  // centre of the pattern moves on by the horizontal velocity over that time.
  float t = std::sqrt(0.204f * h);
  if (v.z < -1.0f && h / -v.z < t) t = h / -v.z;
  double cx = body.position.x + v.x * t, cy = body.position.y + v.y * t;
  float dx = v.x * t, dy = v.y * t, d = std::sqrt(dx * dx + dy * dy);
  float w = h * s;
  TERInterface* ter = g_ObjWorld.ter;
  for (int i = 0; i < n; ++i) {
    float r = objRandomFloat(1.0f), c = 1.0f, sn = 0.0f;
    wpnNextDirection(&c, &sn);
    PositionClass at{cx, cy, 0.0};
    if (d > 1.0f) {
      // The pattern is stretched along the flight path. For h = 100, s = 0.2 and d = 200, w is 20
      // and length is (0.4 + 1) * 20 = 28, so it reaches up to 28 along the path and 20 across it.
      float ux = dx / d, uy = dy / d, length = (d * s / h + 1.0f) * w;
      at.x += r * length * sn * ux + r * w * c * -uy;
      at.y += r * length * sn * uy + r * w * c * ux;
    } else {
      // In a nearly vertical fall there is no path direction to divide out, so the pattern is a
      // circle of radius w.
      at.x += r * w * c;
      at.y += r * w * sn;
    }
    at.z = ter ? ter->terGetHeight(at.x, at.y) : 0.0f;
    // The lifetime is the fall time varied by the spread, where Detonate passes 0, so the bomblets
    // do not all share one time.
    addBlast(at, energy, radius, mathRandomVariation(t, s), typeIndex, launcherId, effect, sound, kind);
  }
  target = nullptr;
  targetId = -1;
}

// An object or a mission target hit: logged, the blast, the impact.
void MissileClass::ObjectHit(int id, const PositionClass& at) { Hit(MISSION_EVENT_MISSILE_HIT, id, at, id); }
void MissileClass::TargetHit(int reference, const PositionClass& at) {
  Hit(MISSION_EVENT_MISSILE_HIT_TARGET, reference, at, -1);
}

// id goes into the mission log, impactObject into the impact record; a mission target passes -1
// there because its reference is not an object id.
void MissileClass::Hit(int kind, int id, const PositionClass& at, int impactObject) {
  // Must come before Detonate, which clears targetId. Hitting something other than the target
  // leaves the result pending, and a guided missile then also logs a miss in EndOfFlight.
  if (id == targetId) resultPending = 0;
  if (MSNInterface* msn = g_ObjWorld.msn) {
    MissionEventRecord e{};
    e.kind = static_cast<int16_t>(kind);
    e.count = 1;
    e.actorId = launcherId;
    e.objectId = id;
    e.value = typeIndex;
    e.further[0] = m_ID;
    e.further[1] = -1;
    e.x = at.x;
    e.y = at.y;
    msn->msnAddEventLogEntry(&e);
  }
  Detonate(at);
  Impact(IMPACT_OBJECT, at, impactObject);
}

// ---- impact effects ------------------------------------------------------------------------------

void MissileClass::Impact(int kind, const PositionClass& at, int objectId) {
  // Zeroed as a whole, so the unused field is defined too when the record goes out over the net as
  // raw bytes.
  MissileImpactRecord r{};
  r.kind = kind;
  r.position[0] = at.x;
  r.position[1] = at.y;
  r.position[2] = at.z;
  r.velocity[0] = body.velocity.x;
  r.velocity[1] = body.velocity.y;
  r.velocity[2] = body.velocity.z;
  r.objectId = objectId;
  PlayImpact(r);
}

// Plays both local impacts and received ones, and ends the flight whatever the kind. Without
// effects the kind becomes IMPACT_NONE, which keeps slot at -1 and the null pointer unread.
void MissileClass::PlayImpact(MissileImpactRecord& r) {
  if (!effects) r.kind = IMPACT_NONE;
  PositionClass at{r.position[0], r.position[1], r.position[2]};
  int slot = r.kind == IMPACT_GROUND ? EFFECT_GROUND_HIT
             : r.kind == IMPACT_WATER ? EFFECT_WATER_HIT
             : r.kind == IMPACT_OBJECT ? EFFECT_OBJECT_HIT
             : r.kind == IMPACT_AIR_BURST ? EFFECT_AIR_BURST
                                          : -1;
  if (slot != -1) {
    if (g_ObjWorld.pts && effects->ids[slot] != -1) {
      ParticleEffectParams p = wpnEffectAt(at);
      p.velocity[0] = r.velocity[0];
      p.velocity[1] = r.velocity[1];
      int handle = -1;
      g_ObjWorld.pts->ptsCreateEffect(&handle, effects->ids[slot], &p, 0.0f);
    }
    // In the id table the sound of an impact stands right after its particle effect; -1 in either
    // place leaves that one out.
    if (g_ObjWorld.snd && effects->ids[slot + 1] != -1) {
      int channel = -1;
      g_ObjWorld.snd->sndPlaySound3D(&channel, effects->ids[slot + 1], &at, 0);
    }
  }
  if (r.kind == IMPACT_GROUND && effects && effects->craterType >= 1 && wpnInsideWorld(at) && g_ObjWorld.obj) {
    WreckCreationRecord crater{};
    crater.wreckType = effects->craterType;
    crater.modelId = effects->ids[EFFECT_SLOT_FIRST];
    crater.position[0] = at.x;
    crater.position[1] = at.y;
    // On the ground itself: a hit point found along a long step can lie a metre below it,
    // which buries the crater.
    crater.position[2] = g_ObjWorld.ter ? g_ObjWorld.ter->terGetHeight(at.x, at.y) : at.z;
    crater.orientation = MatrixClass::Identity();
    if (g_ObjWorld.wld) {
      Position2Class where{at.x, at.y};
      // The random heading varies the way craters lie. Without the world interface the identity
      // set above remains.
      g_ObjWorld.wld->wldGetGroundOrientation(&where, objRandomFloat(OBJ_TWO_PI), &crater.orientation);
    }
    g_ObjWorld.obj->objCreateObject(g_Rocketunit.hulkClass, g_Rocketunit.wreckGroup, &crater);
  }
  // Only a missile marked by MakeNetObject sends its impact. r is a reference, so sizeof r is the
  // size of the whole 48-byte record.
  if (g_ObjWorld.net && (m_Flags & g_ObjWorld.flags.netObject))
    g_ObjWorld.net->netSendObjectMessage(m_ID, MISSILE_NETMSG_IMPACT, sizeof r, &r);
  m_Active = 0;
}

void MissileClass::ReceiveMessage(int code, const void* data, int length, int sender) {
  if (code != MISSILE_NETMSG_IMPACT) return;
  // Only the owner of this copy speaks for it, and only in whole, known records.
  NetObjectOwner owner = {0, -1};
  bool fromOwner = g_ObjWorld.net && g_ObjWorld.net->netGetObjectOwner(m_ID, &owner) && owner.ownerId == sender;
  MissileImpactRecord r{};
  // Copied, not cast, because the buffer need not be aligned for the doubles and PlayImpact may
  // change the record. Shorter data leaves r zeroed and is refused below; extra bytes are ignored.
  if (data && length >= static_cast<int>(sizeof r)) std::memcpy(&r, data, sizeof r);
  if (!IsRemoteObject() || !fromOwner || !data || length < static_cast<int>(sizeof r) || r.kind < IMPACT_NONE ||
      r.kind > IMPACT_AIR_BURST || !std::isfinite(r.position[0]) || !std::isfinite(r.position[1]) ||
      !std::isfinite(r.position[2])) {
    shellPrintf("Rocketunit: impact message of missile %d dropped (length %d, sender %d).", m_ID, length, sender);
    return;
  }
  // A ground hit outside the world plays nothing and leaves no crater, but PlayImpact still ends
  // the missile.
  if (r.kind == IMPACT_GROUND && !wpnInsideWorld({r.position[0], r.position[1], r.position[2]})) r.kind = IMPACT_NONE;
  PlayImpact(r);
}

// Applies to guided missiles that are not remote copies. A carrier that is still active gets the
// order matching the one given at launch.
void MissileClass::EndOfFlight() {
  if (type->storeKind != STORE_MISSILE || !guidance || guidance->guidanceType == GUIDANCE_NONE || IsRemoteObject()) return;
  BaseObjectClass* c = Carrier();
  if (c && c->IsActive())
    if (auto* orders = wpnInterface<ObjectOrdersClass>(c, OBJECT_KIND_ORDERS))
      orders->GiveOrder((c->GetFlags() & g_ObjWorld.flags.air) ? MISSILE_ORDER_AIR_ENDED : MISSILE_ORDER_GROUND_ENDED,
                        -1, 0);
  if (resultPending) {
    if (MSNInterface* msn = g_ObjWorld.msn) {
      MissionEventRecord e{};
      e.kind = MISSION_EVENT_MISSILE_MISSED;
      e.count = 1;
      // launcherId outlives the carrier, so a miss is still logged under the launcher when the
      // carrier is gone.
      e.actorId = launcherId;
      e.objectId = -1;
      e.value = typeIndex;
      e.further[0] = m_ID;
      e.further[1] = -1;
      msn->msnAddEventLogEntry(&e);
    }
    resultPending = 0;
  }
}
