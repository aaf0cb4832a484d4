// The weapons of a unit's components: guns that fire while their turret pulls the trigger,
// missile rails that carry one missile each and launch it on the missile trigger, and gunner
// stations that search, pick targets and aim their guns without the AI.
#include <cmath>
#include <cstring>

#include "DetectSystem.h"
#include "ObjectAIClass.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "Text.h"
#include "UnitModule.h"
#include "UnitObject.h"
#include "UnitSystems.h"
#include "interfaces/gfx.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/weapons.h"
#include "interfaces/wld.h"

namespace {

// Limit for the difference between a gunner's actual and wanted angle, tested for pitch and yaw
// separately; both must be inside it before the trigger is set.
constexpr float kFireWindow = 0.034906585f;  // 2 degrees
// Highest gunner accuracy level. The level indexes g_Unit.leadAmount and g_Unit.aimOffset, so both
// tables need entries 0 to 9.
constexpr int kMaxLevel = 9;
constexpr int kFirstGunSoundSlot = 2;
constexpr int kLastGunSoundSlot = 4;

// The mission interface can be null, so callers test the result before they log events or create
// objects through it.
MSNInterface* msn() { return g_ObjWorld.msn; }

// A point of a turret's part: the pitch pivot (turned by the yaw when the turret pitches a node
// of its own), the yaw pivot, and the part's offset turned by yaw and pitch; in body axes.
VectorClass turretPoint(const TurretClass* t, const float yawPivot[3], const float pitchOffset[3],
                        const float offset[3], int pitchTurns) {
  VectorClass pivot{yawPivot[0], yawPivot[1], yawPivot[2]};
  VectorClass pitch{pitchOffset[0], pitchOffset[1], pitchOffset[2]};
  // The pitch pivot rides on the part that yaws, so its offset takes the yaw but no pitch. Left
  // unturned, the muzzle would stay beside the hull's old heading as the turret swings.
  if (pitchTurns) pitch = unitTurretToBody(unitTurretFrame(t->yaw, 0.0f), pitch);
  return pivot + pitch + unitTurretToBody(unitTurretFrame(t->yaw, t->pitch), {offset[0], offset[1], offset[2]});
}

}  // namespace

// ---- guns ---------------------------------------------------------------------------------------------------

GunSystemClass::GunSystemClass(const GunSystemRecord* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Gun(record) {
  UnitObjectClass* unit = unitOf(owner);
  // Without a unit the turret stays null, and Update returns before it reads it.
  m_Turret = unit ? &unit->Weapon() : nullptr;
  m_Fire.ammo = record->own.maxAmmo;
  m_Fire.tracers.Start(record->own.tracerLoading, g_Unit.tracerPhase);
  const GunTypeRecord* gun = record->own.gunType;
  // A looped sound takes the first of slots 2 to 4 that is free or already holds the same sound,
  // so guns with one sound can share a slot. If slot 2 holds sound 40 and slot 3 is free, a gun
  // with sound 40 shares slot 2 and one with sound 41 takes slot 3. With all three held by other
  // sounds no slot is assigned.
  if (gun && gun->loopedSound && gun->firingSoundId != -1 && owner) {
    for (int slot = kFirstGunSoundSlot; slot <= kLastGunSoundSlot && m_Fire.soundSlot == -1; ++slot) {
      SoundSlotClass& s = owner->sounds[slot];
      if (s.soundId == -1 || s.soundId == gun->firingSoundId) {
        s.soundId = gun->firingSoundId;
        m_Fire.soundSlot = slot;
      }
    }
  }
}

// Computed from the turret's present yaw and pitch, then carried through the body's position and
// attitude, so the result holds for the current step only. The turret must not be null.
PositionClass GunSystemClass::MuzzlePosition() const {
  const UnitGunData& g = m_Gun->own;
  VectorClass body = turretPoint(m_Turret, g.yawPivot, g.pitchOffset, g.muzzleOffset, m_Turret->GetPitchNode() >= 0);
  PositionClass p{0.0, 0.0, 0.0};
  m_Owner->body->BodyToWorldPoint(p, body);
  return p;
}

MissionEventRecord GunSystemClass::BurstEvent(int count) const {
  MissionEventRecord e{};
  e.kind = MISSION_EVENT_GUN_BURST;
  e.count = static_cast<int16_t>(count);
  e.actorId = unitOf(m_Owner)->GetID();
  e.objectId = m_Turret->GetTargetID();
  e.value = m_Gun->own.gunTypeIndex;
  e.further[0] = e.further[1] = -1;
  return e;
}

// An entry that is already open is kept, so a burst has one log record however many steps it
// lasts. A remote unit writes none.
void GunSystemClass::OpenEvent() {
  if (m_Fire.eventEntry != -1 || unitOf(m_Owner)->IsRemoteUnit() || !msn()) return;
  MissionEventRecord e = BurstEvent(1);
  m_Fire.eventEntry = msn()->msnAddEventLogEntry(&e);
}

// Must run before burstRounds is reset. A burst of 12 rounds was opened with a count of 1 and adds
// 11 here, which makes 12. The entry index is dropped even when nothing could be logged, so the
// next burst opens a new record.
void GunSystemClass::CloseEvent() {
  if (m_Fire.eventEntry != -1 && !unitOf(m_Owner)->IsRemoteUnit() && msn()) {
    // The log adds this count to the one of the opening record: the burst's shots.
    MissionEventRecord e = BurstEvent(m_Fire.burstRounds - 1);
    msn()->msnUpdateEventLogEntry(m_Fire.eventEntry, &e);
  }
  m_Fire.eventEntry = -1;
}

// No bullet is created: the explosion goes straight to the world as an event near the place where
// the target will be after the shell's flight time. It measures from m_Fire.muzzle, which Update
// sets before it shoots.
void GunSystemClass::AirBurst(BaseObjectClass* target) {
  const GunTypeRecord* gun = m_Gun->own.gunType;
  UnitObjectClass* unit = unitOf(m_Owner);
  PositionClass at = unitPositionOf(target);
  float d = unitOffset(at, m_Fire.muzzle).Length();
  // The scatter s has a part that grows with distance, from the gun's accuracy, and a fixed part
  // from the turret's. With gun accuracy 90, turret accuracy 80 and distance 1000, spread is 0.019
  // and a is 0.2, so s = 20 + 19 = 39, applied to the three axes separately.
  float spread = (100.0f - gun->accuracy) * 0.0009f + 0.01f;
  float a = (100.0f - static_cast<float>(m_Turret->GetGunAccuracy())) * 0.01f;
  float s = 100.0f * a + spread * d;
  at.x += objRandomFloat(2.0f * s) - s;
  at.y += objRandomFloat(2.0f * s) - s;
  at.z += objRandomFloat(2.0f * s) - s;
  // A muzzle speed of 1 or less would give a huge or infinite flight time; such a gun is timed as
  // if its speed were 1000.
  float inverseSpeed = gun->muzzleSpeed > 1.0f ? 1.0f / gun->muzzleSpeed : 0.001f;
  float t = d * inverseSpeed;
  // Leads the target by its velocity over the flight time, stretched by up to a tenth for a turret
  // accuracy between 100 and 0. With a = 0.2 and t = 1, a target at speed 200 is led by 204.
  VectorClass v = unitVelocityOf(target) * ((0.1f * a + 1.0f) * t);
  WorldEvent e{};
  e.position[0] = at.x + v.x;
  e.position[1] = at.y + v.y;
  e.position[2] = at.z + v.z;
  e.damage = gun->explosiveMass * WEAPON_JOULES_PER_KG;
  e.radius = gun->blastRadius;
  e.lifetime = (1.0f - objRandomFloat(0.5f)) * t;
  e.attackerWeapon = m_Gun->own.gunTypeIndex + GUN_WEAPON_ID_BASE;
  e.attackerId = unit->GetID();
  e.sourceId = -1;
  e.effectId = gun->effects ? gun->effects->ids[EFFECT_AIR_BURST] : -1;
  e.soundId = gun->effects ? gun->effects->ids[EFFECT_AIR_BURST_SOUND] : -1;
  if (g_ObjWorld.wld) g_ObjWorld.wld->wldAddEvent(&e);
}

// Fires one round. An air-burst gun against a living air target adds its explosion and returns
// before the tracer sequence is advanced; any other round takes the next tracer step and becomes a
// bullet object. The gun type must not be null, which Update checks.
void GunSystemClass::Shoot(const PositionClass& muzzle, const VectorClass& direction) {
  const GunTypeRecord* gun = m_Gun->own.gunType;
  BaseObjectClass* target = m_Turret->target.Get();
  if ((gun->flags & GUN_FLAG_AIR_BURST) && target && unitIsAlive(target) && unitHasFlag(target, g_ObjWorld.flags.air)) {
    AirBurst(target);
    return;
  }
  const int tracer = m_Fire.tracers.Next();
  if (!g_ObjWorld.obj) return;
  BulletCreationRecord r{};
  r.gunTypeIndex = m_Gun->own.gunTypeIndex;
  r.position[0] = muzzle.x;
  r.position[1] = muzzle.y;
  r.position[2] = muzzle.z;
  r.direction[0] = direction.x;
  r.direction[1] = direction.y;
  r.direction[2] = direction.z;
  r.tracer = tracer;
  r.shooterId = unitOf(m_Owner)->GetID();
  g_ObjWorld.obj->objCreateObject(gun->classId, gun->groupId, &r);
}

// Runs the gun for one step: decides whether it is firing, counts down to the next round, shoots
// what is due, and then tells the AI and the turret about the state it is in.
void GunSystemClass::Update() {
  const GunTypeRecord* gun = m_Gun->own.gunType;
  if (!gun || !m_Turret) return;
  UnitObjectClass* unit = unitOf(m_Owner);
  const float dt = m_Owner->frameTime;
  int wasFiring = m_Firing;
  // While the trigger is held the burst count is refilled, so burstAmount governs what follows its
  // release. With burstAmount 5, a pull of one step that fires one round leaves 4 more to come.
  // Running out of ammunition ends the burst at once.
  if (m_Fire.ammo > 0 && m_Turret->GetGunTrigger()) {
    m_Firing = 1;
    m_BurstRemaining = m_Gun->own.burstAmount;
  } else {
    m_Firing = static_cast<int16_t>(m_Fire.ammo > 0 && m_BurstRemaining > 0);
  }
  // The step on which firing stops ends the burst. The log entry is closed first because its count
  // comes from burstRounds.
  if (wasFiring && !m_Firing) {
    if (m_Fire.eventEntry != -1) CloseEvent();
    m_Fire.burstRounds = 0;
  }
  int due = 0;
  // The timer runs below zero when a round is overdue and the loop below works that debt off. An
  // idle gun whose timer has run out subtracts nothing more, so waiting does not store up rounds.
  if (m_Fire.nextRound > 0.0f) {
    m_Fire.nextRound -= dt;
    due = m_Fire.nextRound <= 0.0f && m_Firing;
  } else {
    due = m_Firing;
  }
  int flash = 0;
  // While the flash runs, the muzzle is worked out again on steps without a shot, so that effect
  // and light follow the moving turret.
  if (m_Fire.flash > 0.0f) {
    m_Fire.flash -= dt;
    flash = m_Fire.flash >= 0.0f;
  }
  if (due || flash) {
    m_Fire.muzzle = MuzzlePosition();
    // A copy is normalised: the bullets need a direction, and the turret's own aim vector stays as
    // it was.
    VectorClass aim = m_Turret->aim;
    aim.Normalize();
    if (g_ObjWorld.pts && gun->firingEffectId != -1) {
      ParticleEffectParams p = g_ObjWorld.particle;
      p.position[0] = m_Fire.muzzle.x;
      p.position[1] = m_Fire.muzzle.y;
      p.position[2] = m_Fire.muzzle.z;
      p.direction[0] = aim.x;
      p.direction[1] = aim.y;
      p.direction[2] = aim.z;
      p.size = 1.0f;
      g_ObjWorld.pts->ptsCreateEffect(&m_Fire.flashHandle, gun->firingEffectId, &p, 0.0f);
    }
    if (due) {
      // Read before the loop, which raises burstRounds and would hide that this is the first shot
      // of the burst.
      int burstStart = m_Fire.burstRounds == 0;
      // A gun without a shot interval fires once per step rather than without end.
      const float interval = gun->shotInterval;
      // Fires as many rounds as the step has room for. With an interval of 0.05 and a step of
      // 0.12, a timer at 0.05 falls to -0.07; the first round lifts it to -0.02, the second to
      // 0.03, and the loop ends after two. The first round needs no ammunition test because due
      // implies firing, which implies ammunition.
      do {
        --m_BurstRemaining;
        ++m_Fire.burstRounds;
        m_Fire.nextRound += interval;
        --m_Fire.ammo;
        Shoot(m_Fire.muzzle, aim);
      } while (interval > 0.0f && m_Fire.nextRound <= 0.0f && m_Fire.ammo > 0);
      m_Fire.flash = gun->flashTime;
      if (!gun->loopedSound && gun->firingSoundId != -1 && g_ObjWorld.snd) {
        int channel = -1;
        g_ObjWorld.snd->sndPlaySound3D(&channel, gun->firingSoundId, &m_Fire.muzzle, 0);
      }
      // The first shot of a local unit's burst opens the log entry and also marks the unit as
      // detected: shooting gives it away.
      if (m_Fire.eventEntry == -1 && !unit->IsRemoteUnit()) {
        OpenEvent();
        unitAddFlags(unit, g_ObjWorld.flags.detected);
      }
      // Asked for once per burst. A gunner station raises its accuracy level only when this
      // request is pending, so its aim improves with bursts fired and not merely with time.
      if (burstStart) m_Turret->RequestRefine();
      if (UnitLinkClass* link = unit->Link()) link->flags |= UNIT_GUN_FIRED_FRAME | UNIT_GUN_HAS_FIRED;
    }
  }
  // Reported on steps without firing too, so the AI knows about a gun that has rounds but no
  // trigger.
  if (m_Fire.ammo > 0 && m_Owner->controller) m_Owner->controller->AddStateFlags(UNIT_AI_GUN_AVAILABLE);
  // The turret is held while the next round is still some time away; a gunner station does not
  // pull its trigger while its turret is on hold.
  m_Turret->SetHold(m_Fire.nextRound > 0.0f);
}

void GunSystemClass::UpdateModel() {
  const GunTypeRecord* gun = m_Gun->own.gunType;
  if (!gun || !(m_Fire.flash > 0.0f)) return;
  // The flash timer also times the looped sound: the slot is set to play as long as a flash is
  // running, and shots restart that timer.
  if (m_Fire.soundSlot != -1) m_Owner->sounds[m_Fire.soundSlot].state = SOUND_SLOT_PLAY;
  LightClass* light = g_ObjWorld.light;
  if (!gun->flashLight || !(gun->flashRange > 0.0f) || !light || !g_ObjWorld.camera) return;
  LightData* data = nullptr;
  light->GetData(&data);
  if (!data) return;
  // The light fades from full to half strength over the flash and is then cut off. With half the
  // flash time left the factor is (0.5 + 1) * 0.5 = 0.75, before the general dimming.
  float k = gun->flashTime > 0.0f ? (m_Fire.flash / gun->flashTime + 1.0f) * 0.5f * g_Unit.lightDim : 0.0f;
  data->range = gun->flashRange;
  data->diffuse[0] = gun->flashColour[0] * k;
  data->diffuse[1] = gun->flashColour[1] * k;
  data->diffuse[2] = gun->flashColour[2] * k;
  VectorClass at{};
  g_ObjWorld.camera->GetRelativePosition(&at, &m_Fire.muzzle);
  light->SubmitAtPosition(&at);
}

// ---- missile rails ----------------------------------------------------------------------------------------

namespace {

ObjectMountClass* mountOf(BaseObjectClass* missile) { return unitInterface<ObjectMountClass>(missile, OBJECT_KIND_MOUNT); }
WeaponGuidanceClass* guidanceOf(BaseObjectClass* missile) {
  return unitInterface<WeaponGuidanceClass>(missile, OBJECT_KIND_WEAPON);
}

int isGuidedMissile(const WeaponTypeRecord* type) { return type && type->storeKind == STORE_MISSILE; }

}  // namespace

MissileSystemClass::MissileSystemClass(const MissileSystemRecord* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Station(record) {
  // A rail without a deploy animation is ready from the start; for the others Update works the
  // flag out from the deploy fraction.
  m_Deployed = record->own.deployAnimation < 0;
  CreateMissile();
}

MissileSystemClass::~MissileSystemClass() = default;

// Creates the rail's one missile as an object of its own, mounted on the unit. When the type is
// not a missile, an interface is missing or creation fails, the rail stays empty and m_Attached is
// not set.
void MissileSystemClass::CreateMissile() {
  const UnitMissileData& s = m_Station->own;
  UnitObjectClass* unit = unitOf(m_Owner);
  OBJInterface* obj = g_ObjWorld.obj;
  if (!isGuidedMissile(s.weaponType) || !obj || !unit || g_Unit.rocketClass < 0) return;
  MissileCreationRecord r{};
  r.typeIndex = s.weaponTypeIndex;
  r.modelId = -1;
  r.launcherId = -1;
  r.playerId = 0;
  r.sourceId = -1;
  // The unit's position is just a starting place; PlaceOnRail below moves the missile to its
  // mount.
  const PositionClass& at = m_Owner->body->position;
  r.position[0] = at.x;
  r.position[1] = at.y;
  r.position[2] = at.z;
  int id = obj->objCreateObject(g_Unit.rocketClass, g_ObjWorld.missileGroup, &r);
  BaseObjectClass* missile = id != -1 ? obj->objGetObject(id) : nullptr;
  ObjectMountClass* mount = mountOf(missile);
  if (!mount) return;
  mount->SetCarrier(unit);
  mount->SetShown(s.showMissile);
  mount->SetMounted(1);
  // Must be set before PlaceOnRail, which looks the missile up through this reference and would
  // otherwise mark the rail as empty.
  m_Missile.Set(missile);
  m_Attached = 1;
  PlaceOnRail();
}

// Brings the mounted missile along with the turret. Update calls it again on each step with a
// deployed rail, since yaw, pitch and the unit itself may have changed. A missile that no longer
// offers a mount empties the rail.
void MissileSystemClass::PlaceOnRail() {
  ObjectMountClass* mount = mountOf(m_Missile.Get());
  if (!mount) {
    m_Attached = 0;
    m_Missile.Clear();
    return;
  }
  const UnitMissileData& s = m_Station->own;
  WeaponSystemClass& turret = unitOf(m_Owner)->Weapon();
  // The pitch pivot turns with the yaw if either the station or the unit's turret pitches a node
  // of its own.
  int pitchTurns = s.pitchNode >= 0 || turret.GetPitchNode() >= 0;
  VectorClass offset = turretPoint(&turret, s.yawPivot, s.pitchOffset, s.launchOffset, pitchTurns);
  MatrixClass frame = unitTurretFrame(turret.yaw, turret.pitch);
  // Offset and orientation are both set before UpdateMounted, so the missile is placed with values
  // of the same step.
  mount->SetMountOffset(&offset);
  mount->SetMountOrientation(&frame);
  mount->UpdateMounted();
}

// Compares the cosine of the angle between the missile's nose and the target with that of the half
// field of view; a larger cosine is a smaller angle. With a limit of 0.866 the target must lie
// within 30 degrees of the nose. Distance plays no part here.
int MissileSystemClass::SeekerSees(BaseObjectClass* target) {
  BaseObjectClass* missile = m_Missile.Get();
  auto* motion = unitInterface<ObjectMotionClass>(missile, OBJECT_KIND_MOTION);
  if (!motion) return 0;
  PositionClass from{};
  VectorClass forward{};
  motion->GetPosition(&from);
  motion->GetForward(&forward);
  VectorClass to = unitOffset(unitPositionOf(target), from);
  to.Normalize();
  return forward.Dot(to) > m_Station->own.weaponType->guidance.cosHalfFovGimbal;
}

// A semi-active missile needs a radar that tracks the target: the unit's own, or a data-link
// source that agrees to guide it.
int MissileSystemClass::GuidanceGranted() {
  // Cleared first, so that a source from an earlier request cannot become the carrier of this
  // launch.
  m_GuidedBy.Clear();
  int guidance = m_Station->own.weaponType->guidance.guidanceType;
  if (guidance != GUIDANCE_SEMI_ACTIVE && guidance != GUIDANCE_SEMI_ACTIVE_PN) return 1;
  UnitObjectClass* unit = unitOf(m_Owner);
  DetectSystemClass& detect = unit->Detect();
  // Granting uses up the tracking state: another rail that asks while the radar is guiding fails
  // this test and has to find a data-link source.
  if (detect.radarState == RADAR_TRACKING) {
    detect.radarState = RADAR_GUIDING;
    return 1;
  }
  BaseObjectClass* source = detect.dataLinkSource.Get();
  auto* orders = unitInterface<ObjectOrdersClass>(source, OBJECT_KIND_ORDERS);
  // The question is itself the order: a source that accepts has been told to guide. Update
  // therefore asks only after the seeker has seen the target.
  if (orders && orders->GiveOrder(UNIT_CMD_GUIDE, -1, 0)) {
    m_GuidedBy.Set(source);
    return 1;
  }
  return 0;
}

// Releases the missile from the rail and logs the launch. The target must not be null, which
// Update ensures. Without a mount nothing happens and the rail keeps its state.
void MissileSystemClass::Launch(BaseObjectClass* target) {
  UnitObjectClass* unit = unitOf(m_Owner);
  BaseObjectClass* missile = m_Missile.Get();
  ObjectMountClass* mount = mountOf(missile);
  WeaponGuidanceClass* guidance = guidanceOf(missile);
  const WeaponTypeRecord* type = m_Station->own.weaponType;
  if (!mount) return;
  int local = !unit->IsRemoteUnit();
  int playerTarget = unitHasFlag(target, g_ObjWorld.flags.playerObject);
  // On a copy of a remote unit, a guided missile against anything but a player object is taken
  // away here. An unguided one, or one aimed at a player object, is released by the copy as well.
  if (!local && type->guidance.guidanceType != GUIDANCE_NONE && !playerTarget) {
    // The owner's missile flies on the owner's machine: a copy only takes its own away.
    missile->SetRemoved(1);
  } else {
    // A launch guided over the data link flies on its source: the source's radar guides it and
    // hears when it leaves and when it ends.
    if (BaseObjectClass* source = m_GuidedBy.Get()) mount->SetCarrier(source);
    mount->SetMounted(0);
    if (guidance) guidance->SetTarget(target->GetID());
    // The missile may have been hidden while on the rail, depending on showMissile; in flight it
    // has to be visible.
    mount->SetShown(1);
    // In a network session the unit's owner also passes the launch on as a creation record that
    // carries the type's name, the motion state at release and the ids of launcher, player and
    // missile.
    if (g_ObjWorld.net && local && msn()) {
      auto* motion = unitInterface<ObjectMotionClass>(missile, OBJECT_KIND_MOTION);
      MissileCreationRecord r{};
      r.typeIndex = m_Station->own.weaponTypeIndex;
      r.typeNameSet = 1;
      strCopy(r.typeName, type->name, sizeof r.typeName);
      r.modelId = -1;
      r.launcherId = unit->GetID();
      if (motion) {
        PositionClass p{};
        VectorClass v{}, a{};
        motion->GetPosition(&p);
        motion->GetVelocity(&v);
        motion->GetAngles(&a);
        r.position[0] = p.x;
        r.position[1] = p.y;
        r.position[2] = p.z;
        VectorClass body{};
        MatrixClass m{};
        motion->GetOrientation(&m);
        // The rows of the orientation matrix are the body axes in world coordinates, so the dot
        // products turn the world velocity into body axes.
        body = {m.row[0].Dot(v), m.row[1].Dot(v), m.row[2].Dot(v)};
        r.bodyVelocity[0] = body.x;
        r.bodyVelocity[1] = body.y;
        r.bodyVelocity[2] = body.z;
        r.angles[0] = a.x;
        r.angles[1] = a.y;
        r.angles[2] = a.z;
      }
      r.playerId = g_ObjWorld.net->netGetLocalPlayerId();
      r.sourceId = missile->GetID();
      msn()->msnCreateObject(g_Unit.rocketClass, g_ObjWorld.missileGroup, &r);
    }
  }
  if (msn()) {
    MissionEventRecord e{};
    e.kind = MISSION_EVENT_MISSILE_LAUNCH;
    e.value16 = static_cast<int16_t>(local);
    e.count = 1;
    e.actorId = unit->GetID();
    e.objectId = target->GetID();
    e.value = m_Station->own.weaponTypeIndex;
    e.further[0] = missile->GetID();
    e.further[1] = -1;
    msn()->msnAddEventLogEntry(&e);
  }
  // This drops the rail's reference, not the missile, so Disable cannot remove a missile that has
  // already left.
  m_Missile.Clear();
  m_Attached = 0;
  unitAddFlags(unit, g_ObjWorld.flags.detected);
}

void MissileSystemClass::Update() {
  UnitObjectClass* unit = unitOf(m_Owner);
  const UnitMissileData& s = m_Station->own;
  const float dt = m_Owner->frameTime;
  // The rail extends while the unit is halted and folds back while it moves. With a deploy time of
  // 4 and steps of 0.1 the fraction changes by 0.025 a step, about 40 steps for the whole way. A
  // deploy time of zero switches at once and avoids the division.
  if (s.deployAnimation >= 0) {
    int halted = unit->Link() && (unit->Link()->flags & UNIT_HALTED);
    if (s.deployTime > 0.0f) {
      m_DeployFraction += (halted ? dt : -dt) / s.deployTime;
      m_DeployFraction = m_DeployFraction < 0.0f ? 0.0f : (m_DeployFraction > 1.0f ? 1.0f : m_DeployFraction);
    } else {
      m_DeployFraction = halted ? 1.0f : 0.0f;
    }
    m_Deployed = m_DeployFraction >= 1.0f;
  }
  // The missile may have ceased to exist since the last step; the flag must follow before the rail
  // is placed or launched.
  if (m_Attached && !m_Missile.Get()) {
    m_Attached = 0;
    m_Missile.Clear();
  }
  if (m_Deployed && m_Attached) PlaceOnRail();
  WeaponSystemClass& turret = unit->Weapon();
  BaseObjectClass* target = turret.target.Get();
  // The salvo value selects the rails: with a value of 2, those with missile ids up to 2 qualify.
  // A launch clears the trigger, so the next rail waits for a new one.
  if (m_Attached && m_Deployed && turret.salvoValue >= s.missileId && turret.missileTrigger && target &&
      isGuidedMissile(s.weaponType)) {
    // A remote unit's copy follows the trigger without asking seeker or radar. For a local unit
    // the seeker is tested first, because GuidanceGranted changes the radar state or orders a
    // source to guide.
    if (unit->IsRemoteUnit() || (SeekerSees(target) && GuidanceGranted())) {
      Launch(target);
      turret.settleTimer = 0.0f;
      turret.missileTrigger = 0;
    }
  }
  if (m_Attached && m_Owner->controller) m_Owner->controller->AddStateFlags(UNIT_AI_MISSILE_AVAILABLE);
}

void MissileSystemClass::UpdateModel() {
  const UnitMissileData& s = m_Station->own;
  // The animation number comes from the type's data and indexes the owner's arrays, so it is
  // checked against both ends.
  if (!m_Active || s.deployAnimation < 0 || s.deployAnimation >= OBJECT_MAX_ANIMATIONS) return;
  m_Owner->animationFlags[s.deployAnimation] = 1;
  m_Owner->animationPositions[s.deployAnimation] = m_DeployFraction;
}

void MissileSystemClass::Disable(int detach, int send) {
  BaseObjectClass* missile = m_Missile.Get();
  if (m_Active && missile) {
    if (ObjectMountClass* mount = mountOf(missile)) {
      // The missile's model goes with the debris piece; the missile itself is removed.
      if (ModelClass* part = mount->GetModelInstance()) {
        // The model is taken off the missile before the debris piece is made from it and before
        // the missile object is removed below.
        mount->SetModel(-1, nullptr);
        g_SystemDebris.SpawnFromObject(part, m_Owner, &m_Position, DEBRIS_TRAIL_NONE);
      }
    }
    missile->SetActive(0);
    if (g_ObjWorld.obj) g_ObjWorld.obj->objRemoveObject(missile->GetID());
    m_Missile.Clear();
    m_Attached = 0;
  }
  SystemClass::Disable(detach, send);
}

// ---- gunner stations ----------------------------------------------------------------------------------

GunnerSystemClass::GunnerSystemClass(const GunnerSystemRecord* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Gunner(record) {
  const UnitGunnerData& g = record->own;
  m_Turret.Reset();
  // Wanted and actual angles start equal, so the station has nothing to turn towards until a
  // target or a look direction is chosen.
  m_Turret.pitch = m_WantedPitch = g.turret.defaultPitch;
  m_Turret.yaw = m_WantedYaw = g.turret.defaultYaw;
  m_Turret.pitchNode = g.turret.pitchNode;
  // Random starting times spread the stations' shots and searches, so that units created together
  // do not all search in the same step.
  m_FireTimer = objRandomFloat(g.gunnerFireTime);
  m_SearchTimer = objRandomFloat(g.visualSearchTime);
}

PositionClass GunnerSystemClass::Viewport() const {
  const float* v = m_Gunner->own.viewportPosition;
  PositionClass p{0.0, 0.0, 0.0};
  m_Owner->body->BodyToWorldPoint(p, {v[0], v[1], v[2]});
  return p;
}

// Turns both axes towards the wanted angles by at most rate times step. An axis with a rate of
// zero is fixed and counts as done, since it could never arrive. The result is nonzero once both
// axes are done.
int GunnerSystemClass::Slew() {
  const UnitTurretData& t = m_Gunner->own.turret;
  const float dt = m_Owner->frameTime;
  int pitchDone = 1, yawDone = 1;
  if (t.pitchRate != 0.0f)
    pitchDone = unitSlewLimited(&m_Turret.pitch, m_WantedPitch, t.pitchRate * dt, t.minPitch, t.maxPitch,
                                0.5f * (t.minPitch + t.maxPitch));
  if (t.yawRate != 0.0f) {
    yawDone = t.yawLimited ? unitSlewLimited(&m_Turret.yaw, m_WantedYaw, t.yawRate * dt, t.minYaw, t.maxYaw, t.defaultYaw)
                           : unitSlewFree(&m_Turret.yaw, m_WantedYaw, t.yawRate * dt);
  }
  return pitchDone && yawDone;
}

void GunnerSystemClass::SetNodes() {
  ModelClass* model = m_Owner->model;
  const UnitTurretData& t = m_Gunner->own.turret;
  if (!model) return;
  // When one node serves both axes it gets a single combined rotation; setting yaw and pitch one
  // after the other would leave just the second.
  if (t.pitchNode >= 0 && t.pitchNode == t.yawNode) {
    MatrixClass m = unitTurretFrame(m_Turret.yaw, m_Turret.pitch);
    model->SetNodeRotation(t.pitchNode, &m);
    return;
  }
  if (t.yawNode >= 0) {
    MatrixClass m = unitTurretFrame(m_Turret.yaw, 0.0f);
    model->SetNodeRotation(t.yawNode, &m);
  }
  if (t.pitchNode >= 0) {
    MatrixClass m = unitTurretFrame(0.0f, m_Turret.pitch);
    model->SetNodeRotation(t.pitchNode, &m);
  }
}

// The walk over a group for a gunner's search; the record comes first.
struct GunnerSearchWalk {
  // The search callback receives a pointer to this member and casts it back to the whole walk,
  // which works only while it is the first one.
  ObjectEnumerationRecord r;
  GunnerSystemClass* station;
  PositionClass eye;
  int useRange;
  int best;
  float bestD2;
};

// Decides whether an object is a better target than the best so far. Its tests include height,
// range, visibility, damage and turret limits, with the line of sight last. bestD2 is written on
// success alone, so a refused object leaves the current best untouched.
int GunnerSystemClass::Candidate(BaseObjectClass* c, const PositionClass& eye, int useRange, int haveBest,
                                 float* bestD2) {
  const UnitGunnerData& g = m_Gunner->own;
  if (!c || c == m_Owner->object || !unitIsAlive(c)) return 0;
  auto* sig = unitInterface<ObjectSignatureClass>(c, OBJECT_KIND_SIGNATURE);
  PositionClass at = unitPositionOf(c);
  if (sig) sig->GetCenter(&at);
  if (!(at.z - eye.z < g.gunMaxAltitude)) return 0;
  VectorClass to = unitOffset(at, eye);
  float d2 = to.Dot(to);
  if (useRange && !(d2 < g.gunRange * g.gunRange)) return 0;
  // An object without a signature has a visible distance of zero and is refused by the next test.
  float seen = sig ? sig->GetVisibleDistance() : 0.0f;
  if (!(d2 < seen * seen)) return 0;
  if (unitHasFlag(c, g_ObjWorld.flags.air) && unitHeightAboveGround(c) < g.gunMinAltitude) return 0;
  int state = unitDamageState(c);
  if (state >= DAMAGE_DESTROYED) return 0;
  // A disabled target counts as twice as far away, as four times the squared distance is twice the
  // distance. One at 500 ranks like 1000 and loses to a working one at 900. The range test above
  // used the true distance.
  if (state == DAMAGE_DISABLED) d2 *= 4.0f;
  if (haveBest && !(d2 < *bestD2)) return 0;
  VectorClass body{};
  m_Owner->body->WorldToBodyVector(body, to);
  float pitch = 0.0f, yaw = 0.0f;
  unitAnglesOfDirection(body, &pitch, &yaw);
  const UnitTurretData& t = g.turret;
  if (pitch < t.minPitch || pitch > t.maxPitch) return 0;
  if (t.yawLimited) {
    // The yaw is wrapped near the default before it meets the limits. With limits of 150 to 210
    // degrees around 180, a yaw of -170 becomes 190 and is accepted; unwrapped it would be
    // refused.
    float y = mathWrapAngleNear(yaw, t.defaultYaw);
    if (y < t.minYaw || y > t.maxYaw) return 0;
  }
  if (g_ObjWorld.wld && !g_ObjWorld.wld->wldIsLineOfSightClear(&at, &eye, 0)) return 0;
  *bestD2 = d2;
  return 1;
}

void GunnerSystemClass::Search() {
  const UnitGunnerData& g = m_Gunner->own;
  UnitObjectClass* unit = unitOf(m_Owner);
  // Kept from before the target is cleared, to tell a new target from the same one found again.
  int last = m_Turret.target.id;
  m_Turret.target.Clear();
  m_Turret.ready = 1;
  GunnerSearchWalk w{};
  w.station = this;
  w.eye = Viewport();
  w.best = -1;
  // The unit's own sensors first: their target needs no range check.
  BaseObjectClass* detected = unit->Detect().Target();
  if (detected) {
    int air = unitHasFlag(detected, g_ObjWorld.flags.air);
    int wanted = air ? (g.targetType & UNIT_TARGET_AIR) : (g.targetType & UNIT_TARGET_GROUND);
    if (wanted && Candidate(detected, w.eye, 0, 0, &w.bestD2)) w.best = detected->GetID();
  }
  OBJInterface* obj = g_ObjWorld.obj;
  // The station's own search is a matter of chance. It competes with the sensor target through
  // bestD2, so a closer object can replace it.
  if (obj && rndPercentChance(g.independentSearchChance)) {
    w.useRange = 1;
    w.r.mode = 0;
    w.r.flagMask = (msn() ? msn()->msnGetObjectOpposingSide(unit) : 0) | g_ObjWorld.flags.targetable;
    w.r.callback = [](BaseObjectClass* o, ObjectEnumerationRecord* r) {
      auto* walk = reinterpret_cast<GunnerSearchWalk*>(r);
      if (walk->station->Candidate(o, walk->eye, 1, walk->best != -1, &walk->bestD2)) walk->best = o->GetID();
      return 0;
    };
    detectWalkTargetGroups(g.targetType, &w.r);
  }
  BaseObjectClass* found = w.best != -1 && obj ? obj->objGetObject(w.best) : nullptr;
  if (!found) return;
  m_Turret.target.Set(found);
  // The same target keeps the accuracy gained so far; a new one starts again from a small random
  // level.
  if (found->GetID() == last) return;
  m_Turret.accuracy = static_cast<int16_t>(objRandomFloat(3.0f));
  const ObjectFlagMasks& m = g_ObjWorld.flags;
  // Identification is logged once: the flag set below keeps later searches from reporting the
  // object again.
  if (!unitHasFlag(found, m.identified)) {
    if (msn()) {
      MissionEventRecord e{};
      e.kind = MISSION_EVENT_VISUAL_IDENTIFICATION;
      e.count = 1;
      e.actorId = unit->GetID();
      e.objectId = found->GetID();
      e.value = e.further[0] = e.further[1] = -1;
      msn()->msnAddEventLogEntry(&e);
    }
    unitAddFlags(found, m.detected | m.identified);
  }
}

void GunnerSystemClass::Update() {
  const UnitGunnerData& g = m_Gunner->own;
  UnitObjectClass* unit = unitOf(m_Owner);
  const float dt = m_Owner->frameTime;
  int oldTrigger = m_Turret.gunTrigger, oldTarget = m_Turret.target.id;
  // The trigger is off unless this step earns it. It is cleared before the test for an active
  // station, so a disabled one does not go on firing.
  m_Turret.gunTrigger = 0;
  if (m_Turret.target.IsSet() && !unitIsAlive(m_Turret.target.Get())) {
    m_Turret.target.Clear();
    m_Turret.lookState = LOOK_GUARD;
  }
  if (!m_Active) return;
  int searched = 0;
  if (!unit->IsRemoteUnit()) {
    m_SearchTimer += dt;
    if (m_SearchTimer > g.visualSearchTime) {
      // Subtracting the period keeps the remainder, so the average search rate does not depend on
      // the step length.
      m_SearchTimer -= g.visualSearchTime;
      Search();
      searched = 1;
    }
  }
  BaseObjectClass* target = m_Turret.target.Get();
  if (target) {
    m_FireTimer += dt;
    // Catches up on several periods in a long step; the test for a positive fire time keeps a zero
    // from looping for ever. A pending refine request gives one level at most, because the first
    // pass clears it.
    while (m_FireTimer > g.gunnerFireTime && g.gunnerFireTime > 0.0f) {
      m_FireTimer -= g.gunnerFireTime;
      if (m_Turret.refine && m_Turret.accuracy < kMaxLevel) ++m_Turret.accuracy;
      if (rndPercentChance(g.gunnerFireChance)) m_Turret.ready = 1;
      m_Turret.refine = 0;
    }
    int level = m_Turret.accuracy < 0 ? 0 : (m_Turret.accuracy > kMaxLevel ? kMaxLevel : m_Turret.accuracy);
    if (ObjectAIClass* ai = m_Owner->controller)
      ai->GetLeadAimPoint(&m_Turret.aim, target, 0.001f, g_Unit.leadAmount[level], g_Unit.aimOffset[level]);
    VectorClass body{};
    // The aim point's direction is in world axes, while the turret's angles are relative to the
    // hull, so it is turned into body axes first.
    m_Owner->body->WorldToBodyVector(body, m_Turret.aim);
    unitAnglesOfDirection(body, &m_WantedPitch, &m_WantedYaw);
    int onTarget = Slew();
    if (onTarget && !unit->IsRemoteUnit() && m_Turret.ready && !m_Turret.hold &&
        std::fabs(m_Turret.pitch - m_WantedPitch) < kFireWindow &&
        std::fabs(mathWrapAnglePi(m_Turret.yaw - m_WantedYaw)) < kFireWindow)
      m_Turret.gunTrigger = 1;
    // The ideal aim is replaced by the direction in which the barrel really points, so a gun
    // firing on this turret shoots along the barrel even while it lags behind.
    m_Owner->body->BodyToWorldVector(m_Turret.aim, unitBarrelDirection(m_Turret.yaw, m_Turret.pitch));
    m_Settled = 0;
  } else {
    if (searched) {
      if (rndPercentChance(g.lookAroundChance))
        m_Turret.lookState = turretNextLookState(m_Turret.lookState, &m_Turret.lastLookState);
      else
        m_Turret.lookState = LOOK_GUARD;
      // Subtracting the hull's angles keeps the look direction fixed to the world and not to the
      // hull. With a default yaw of 0 and a hull heading of 0.5 the wanted yaw is -0.5. LOOK_AHEAD
      // is the exception and follows the hull.
      float hullHeading = m_Owner->body->angles.y, hullPitch = m_Owner->body->angles.x;
      const UnitTurretData& t = g.turret;
      switch (m_Turret.lookState) {
        case LOOK_LEFT: m_WantedYaw = -objRandomFloat(t.maxYaw) - hullHeading; break;
        case LOOK_RIGHT: m_WantedYaw = objRandomFloat(t.maxYaw) - hullHeading; break;
        case LOOK_AHEAD: m_WantedYaw = 0.0f; break;
        default: m_WantedYaw = t.defaultYaw - hullHeading; break;
      }
      m_WantedPitch = m_Turret.lookState == LOOK_AHEAD ? 0.0f : t.defaultPitch - hullPitch;
      m_Settled = 0;
    }
    // Once the wanted angles are reached the station stops slewing until a new look direction or a
    // target resets the flag.
    if (!m_Settled) m_Settled = Slew();
  }
  if (unit->IsRemoteUnit()) {
    // A copy does not judge the trigger itself: the code above left it at 0, so the earlier value
    // is restored as long as there is a target.
    if (m_Turret.target.IsSet()) m_Turret.gunTrigger = static_cast<int16_t>(oldTrigger);
  } else if (unit->IsNetUnit() && g_ObjWorld.net &&
             (m_Turret.gunTrigger != oldTrigger || m_Turret.target.id != oldTarget)) {
    // Sent on a change of trigger or target alone, compared with the values saved at the start of
    // the step, so a steady station sends nothing from here.
    unitSendTurretEvent(m_Owner, m_ComponentIndex, m_SystemIndex, &m_Turret, m_Turret.gunTrigger, 1);
  }
}

void GunnerSystemClass::UpdateModel() {
  // A settled station leaves its nodes with the rotation last written.
  if (!m_Settled) SetNodes();
}
