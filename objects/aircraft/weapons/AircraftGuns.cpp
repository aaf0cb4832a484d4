/*
 * Fires an aircraft's guns round by round, both those fixed in the airframe and those aimed by a
 * gunner. On construction a gun looks up its type by name, loads its ammunition and tries to claim
 * a looping sound slot. Update then settles reload and trigger, counts down to the next round and
 * creates bullets at the muzzle through the object manager; the fixed gun adds jams, recoil, shell
 * cases and animation. UpdateModel turns the state Update left into sound and, for fixed guns,
 * into light, poses and force feedback. A flexible gun does nothing in Update until LinkGunner has
 * found its gunner.
 */
#include "AircraftGuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AircraftModule.h"
#include "FlightModel.h"
#include "ForceFeedback.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "interfaces/gfx.h"
#include "interfaces/msn.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/weapons.h"
#include "systems/AircraftSystems.h"
#include "systems/EquipmentSystems.h"

namespace {

// Shared by the fixed and the flexible constructors, which pass it to each gun's tracer sequence.
int s_RoundCounter = 0;

// Seconds to the next round, large enough to mean none is coming. RoundInterval returns it for a
// stopped propeller and RollJam sets it to end the firing loop.
constexpr float kNoRound = 999.0f;
// Ammunition of the guns counts as three times the rounds' mass (belts, links, cases).
constexpr float kAmmoMassFactor = 3.05f;

bool isPlayer(const ObjectStateBlock* owner) { return owner && (owner->status & STATUS_PLAYER); }

// -1 stands for no object and goes into bullet and event records as such.
int ownId(const ObjectStateBlock* owner) { return owner && owner->object ? owner->object->GetID() : -1; }

bool isRemote(const ObjectStateBlock* owner) { return owner && owner->object && objIsRemote(owner->object); }

// The looping sound slot of the owner that a gun sound plays on: the first free one or the one
// that already plays the same sound; -1 when all three play others.
int16_t claimSoundSlot(ObjectStateBlock* owner, const GunTypeRecord* type) {
  // A sound that is not looped needs no slot; playOnce starts it for each frame that fires.
  if (!owner || !type || !type->loopedSound) return -1;
  for (int i = 0; i < ACFT_GUN_SOUND_SLOTS; ++i) {
    SoundSlotClass& slot = owner->sounds[ACFT_SLOT_GUN_FIRST + i];
    if (slot.soundId == -1 || slot.soundId == type->firingSoundId) {
      slot.soundId = type->firingSoundId;
      return static_cast<int16_t>(ACFT_SLOT_GUN_FIRST + i);
    }
  }
  return -1;
}

// The next place in a tracer sequence; 1 when that round is a tracer.
// A round is due when the timer runs out while firing, or at a new pull once it has.
bool roundDue(float& timer, bool firing, bool wasFiring, float dt) {
  // With no time left only a fresh pull counts. Example with interval 0.05 and frames of 0.02: the
  // pull fires and leaves 0.05, then 0.03, 0.01 and -0.01, where a round is due; the firing loop
  // adds 0.05 to that remainder, giving 0.04, so the rate does not drift with the frame length.
  if (!(timer > 0.0f)) return firing && !wasFiring;
  timer -= dt;
  return timer <= 0.0f && firing;
}

// The muzzle flash's time runs down; 1 while it still shows.
bool flashRunning(float& timer, int32_t& handle, float dt) {
  // The effect handle is kept from frame to frame while the flash runs and dropped to -1 in the
  // frame where the time falls below zero.
  if (!(timer > 0.0f)) return false;
  timer -= dt;
  if (timer >= 0.0f) return true;
  timer = 0.0f;
  handle = -1;
  return false;
}

void flashAt(int* handle, const GunTypeRecord* type, const PositionClass& at, const VectorClass& velocity,
             const VectorClass& direction) {
  PTSInterface* pts = g_ObjWorld.pts;
  if (!pts || type->firingEffectId < 0) return;
  ParticleEffectParams p{};
  p.position[0] = at.x, p.position[1] = at.y, p.position[2] = at.z;
  p.velocity[0] = velocity.x, p.velocity[1] = velocity.y, p.velocity[2] = velocity.z;
  VectorClass d = direction;
  const float len = d.Length();
  // A direction of almost no length is passed on as it is, since dividing by its length would give
  // infinite or undefined components.
  if (len > 1.1920929e-7f) d = d * (1.0f / len);
  p.direction[0] = d.x, p.direction[1] = d.y, p.direction[2] = d.z;
  p.size = 1.0f;
  pts->ptsCreateEffect(handle, type->firingEffectId, &p, 0.0f);
}

// Looped sounds are left to UpdateModel, which feeds them through the claimed slot instead.
void playOnce(const GunTypeRecord* type, const PositionClass& at) {
  if (type->loopedSound || type->firingSoundId < 0 || !g_ObjWorld.snd) return;
  int channel = -1;
  g_ObjWorld.snd->sndPlaySound3D(&channel, type->firingSoundId, &at, 0);
}

// A burst's event: logged at its start, replaced with its round count at its end.
int logBurst(const ObjectStateBlock* owner, int entry, int16_t counts, int rounds, int typeIndex, int flag) {
  MSNInterface* msn = g_ObjWorld.msn;
  // For a remote aircraft nothing is logged. The -1 becomes the gun's event entry, and the check
  // for an entry at the end of the burst then skips the update too.
  if (!msn || isRemote(owner)) return -1;
  MissionEventRecord e{};
  e.kind = MISSION_EVENT_GUN_BURST;
  e.value16 = counts;
  e.mergeFlag = counts;
  e.count = static_cast<int16_t>(rounds);
  e.actorId = ownId(owner);
  e.objectId = -1;
  e.value = typeIndex;
  e.further[0] = flag;
  e.further[1] = -1;
  e.extra = -1;
  // A negative entry adds a new event and returns its index; otherwise the given one is replaced
  // and -1 tells the caller that no burst is open.
  if (entry < 0) return msn->msnAddEventLogEntry(&e);
  msn->msnUpdateEventLogEntry(entry, &e);
  return -1;
}

BulletCreationRecord bulletRecord(int typeIndex, const PositionClass& at, const VectorClass& velocity,
                                  const VectorClass& direction, int shooter) {
  // The tracer mark stays zero here; the firing loops set it for each round before they create the
  // bullet.
  BulletCreationRecord r{};
  r.gunTypeIndex = typeIndex;
  r.position[0] = at.x, r.position[1] = at.y, r.position[2] = at.z;
  r.shooterVelocity[0] = velocity.x, r.shooterVelocity[1] = velocity.y, r.shooterVelocity[2] = velocity.z;
  r.direction[0] = direction.x, r.direction[1] = direction.y, r.direction[2] = direction.z;
  r.shooterId = shooter;
  return r;
}

// A case thrown from the ejection point at the point's own velocity plus the ejection velocity.
ShellCaseCreationRecord shellRecord(const ObjectStateBlock* owner, const VectorClass& point, const VectorClass& eject,
                                    const VectorClass& direction, const GunTypeRecord* type) {
  // The owner's body must exist; FixedGunClass::Update has checked it before it gets here.
  ShellCaseCreationRecord r{};
  const RigidBodyClass* body = owner->body;
  PositionClass at;
  body->BodyToWorldPoint(at, point);
  VectorClass local, world;
  body->GetBodyPointVelocity(local, point);
  // Point velocity and ejection velocity are both in body axes, so they are added first and turned
  // to world axes together.
  body->BodyToWorldVector(world, local + eject);
  VectorClass d = direction;
  const float len = d.Length();
  if (len > 1.1920929e-7f) d = d * (1.0f / len);
  r.position[0] = at.x, r.position[1] = at.y, r.position[2] = at.z;
  r.direction[0] = d.x, r.direction[1] = d.y, r.direction[2] = d.z;
  r.velocity[0] = world.x, r.velocity[1] = world.y, r.velocity[2] = world.z;
  r.calibre = type->caseCalibre;
  return r;
}

void submitFlashLight(const GunTypeRecord* type, float flashTimer, const ObjectStateBlock* owner,
                      const VectorClass& lightPosition) {
  LightClass* light = g_ObjWorld.light;
  if (!type->flashLight || !(type->flashRange > 0.0f) || !light || !owner->body) return;
  LightData* data = nullptr;
  light->GetData(&data);
  if (!data) return;
  // The light fades from full to half strength as the flash timer runs down, and a higher
  // lightLevel dims it further. Example: 0.025 left of 0.05 gives (0.5 + 1) * 0.5 = 0.75, and a
  // lightLevel of 1 halves that to 0.375.
  const float k = (type->flashTime > 0.0f ? flashTimer / type->flashTime + 1.0f : 1.0f) * 0.5f *
                  (1.0f - g_Jetbody.lightLevel * 0.5f);
  VectorClass offset;
  owner->body->BodyToWorldVector(offset, lightPosition);
  const VectorClass at = owner->cameraRelative + offset;
  // The data belongs to the light and is written in place, so Submit must come after the last of
  // these writes.
  for (int i = 0; i < 3; ++i) data->diffuse[i] = type->flashColour[i] * k;
  data->position[0] = at.x, data->position[1] = at.y, data->position[2] = at.z;
  data->range = type->flashRange;
  light->Submit();
}

}  // namespace

void acftResetTracerCounter() { s_RoundCounter = 0; }

// `out` must not be null. It is cleared first and again on failure, so a result of -1 comes with a
// null record, also when the name is found but has no record.
int acftFindGunType(const char* name, GunTypeRecord** out) {
  *out = nullptr;
  auto* list = static_cast<GunroundTypeListClass*>(g_ObjWorld.bulletTypes);
  if (!list || !name || !name[0]) return -1;
  const int index = list->FindIndex(name);
  if (index < 0 || !list->GetType(index, out) || !*out) {
    *out = nullptr;
    return -1;
  }
  return index;
}

// ---- fixed guns -----------------------------------------------------------------------------------------

FixedGunClass::FixedGunClass(const FixedGunDataClass* record, ObjectStateBlock* owner, int podStation)
    : SystemClass(record, owner), m_Record(record), m_PodStation(podStation) {
  // Without a record the type stays unset, and Update and UpdateForces return early.
  if (!record) return;
  GunTypeRecord* type = nullptr;
  m_TypeIndex = acftFindGunType(record->gunTypeName, &type);
  m_Type = type;
  // A gun of unknown type is still built and loaded; Update and UpdateModel return early because
  // m_Type is null.
  if (!m_Type) shellPrintf("Jetbody: gun type \"%s\" is not in the gun list; the gun stays idle", record->gunTypeName);
  else if (record->controlIndex < 0)
    shellPrintf("Jetbody: the gun of type \"%s\" has no bound InputName; it stays idle", record->gunTypeName);
  m_Fire.ammo = record->ammunition;
  m_Fire.tracers.Start(record->tracerLoading, s_RoundCounter);
  m_Reloads = record->reloads;
  m_Fire.soundSlot = claimSoundSlot(owner, m_Type);
  if (AircraftFlightState* f = acftFlightState(owner)) {
    // Set whether or not the type was found, so the flags tell that a gun is fitted and not that
    // it can fire.
    f->flags |= FLIGHT_FIXED_GUNS;
    f->weaponWord |= WEAPON_GUNS;
  }
}

FixedGunClass::~FixedGunClass() {
  m_Record = nullptr;
  m_Type = nullptr;
}

const char* FixedGunClass::GetGunTypeName() { return m_Type ? m_Type->name : nullptr; }

int FixedGunClass::IsGroupSelected() const {
  const AircraftFlightState* f = acftFlightState(m_Owner);
  const int group = m_Record ? m_Record->gunGroup : -1;
  if (group < 0 || group > 31) return 0;
  // Without a command state the mask is -1, which has all bits set, so groups 0 to 31 count as
  // selected. Example: mask 5 is binary 101, so group 2 is selected and group 1 is not. The range
  // check above keeps the shift within 32 bits.
  const int32_t mask = f && f->commands ? f->commands->gunMask : -1;
  return (static_cast<uint32_t>(mask) >> group) & 1u;
}

void FixedGunClass::Reload() {
  // The rounds still loaded are given up, because Update reloads only an empty gun. The jam is
  // cleared as well, since a jammed gun skips the reload branch.
  m_Fire.ammo = 0;
  m_GunFlags &= ~(GUNSTATE_JAMMED | GUNSTATE_HARD_JAM | GUNSTATE_UNJAM_TRIED);
  m_GunFlags |= GUNSTATE_RELOAD_REQUESTED;
}

// Takes the percentage of the rounds now loaded, not of the full load, and truncates: 50 applied
// twice to 200 leaves 50, and 25 applied to 3 leaves 0.
void FixedGunClass::SetAmmoPercent(int percent) { m_Fire.ammo = static_cast<int16_t>(m_Fire.ammo * percent / 100); }

int FixedGunClass::TryUnjam() {
  if (!(m_GunFlags & GUNSTATE_JAMMED) || !m_Type) return 0;
  if (!rndPercentChance(m_Type->reliability)) return 0;
  // The first try that gets past the reliability draw, and each try on a hard jam, must also pass
  // a 25 percent draw. With reliability 96 that is about 24 percent; later tries on an ordinary
  // jam need the 96 percent alone.
  const bool second = !(m_GunFlags & GUNSTATE_UNJAM_TRIED) || (m_GunFlags & GUNSTATE_HARD_JAM);
  m_GunFlags |= GUNSTATE_UNJAM_TRIED;
  if (second && !rndPercentChance(25)) return 0;
  m_GunFlags &= ~(GUNSTATE_JAMMED | GUNSTATE_HARD_JAM | GUNSTATE_UNJAM_TRIED);
  return 1;
}

void FixedGunClass::UpdateForces() {
  if (!m_Type || StepContext().level < 2 || m_Fire.ammo <= 0) return;
  // The mass shrinks as rounds are fired: 100 rounds of 0.36 add 100 * 0.36 * 3.05 = 109.8 at the
  // gun's position.
  acftAddPointMass(StepContext(), m_Owner, m_Position, m_Fire.ammo * m_Type->roundMass * kAmmoMassFactor);
}

float FixedGunClass::RoundInterval() const {
  const float interval = m_Type->shotInterval;
  if (!(m_Record->flags & GUN_SYNCHRONIZED)) return interval;
  const AircraftFlightState* f = acftFlightState(m_Owner);
  // The first engine of the aircraft drives the synchronisation gear.
  EngineClass* engine = f && f->engines.count > 0 ? f->engines.engines[0] : nullptr;
  const float omega = engine ? engine->GetPropSpeed() : 0.0f;
  // Tested before the player and option checks, so a synchronised gun stays silent behind a
  // stopped propeller, or without an engine, for other aircraft too.
  if (!(omega > 0.0f)) return kNoRound;
  if (!isPlayer(m_Owner) || g_Jetbody.options.weaponEffectiveness <= 1) return interval;
  const float beat = 6.2831853f / omega;
  // Rounds may leave only once per propeller turn, so the interval is rounded up to whole turns.
  // Example: a turn of 0.05 and an interval of 0.06 give ceil(1.2) = 2 turns, or 0.1. A turn
  // longer than the interval sets the pace itself.
  return beat >= interval ? beat : std::ceil(interval / beat) * beat;
}

void FixedGunClass::TellJam() const {
  if (!isPlayer(m_Owner)) return;
  acftTellName(TEXT_GUN_JAMMED, m_Type->name);
}

int FixedGunClass::RollJam() {
  const JetbodyOptions& o = g_Jetbody.options;
  // Only the player's gun can jam, and not in the first two rounds of a burst or with ten rounds
  // or fewer left. burstRounds is raised after this call, so it counts the rounds before the
  // present one.
  if (!isPlayer(m_Owner) || o.weaponEffectiveness <= 0 || o.ammoUsage <= 0 || m_Fire.burstRounds <= 1 || m_Fire.ammo <= 10)
    return 0;
  const int d = 100 - m_Type->reliability;
  // A jam must pass two draws. This first one uses the type's unreliability alone, 4 percent for a
  // reliability of 96.
  if (!rndPercentChance(d)) return 0;
  float e = static_cast<float>(d);
  bool applies = false;
  if (m_FiringTime > 2.0f) {
    e += (m_FiringTime - 2.0f) * 10.0f;
    applies = true;
  }
  float s = 0.0f;
  if (m_Fire.burstRounds > 10) {
    s = (m_Fire.burstRounds - 10) * 0.005f;
    if (o.weaponEffectiveness >= 2) s *= 2.0f;
    if (m_Record->flags & GUN_SYNCHRONIZED) s *= 2.0f;
    applies = true;
  }
  const AircraftFlightState* f = acftFlightState(m_Owner);
  const float g = f ? f->loadFactor : 1.0f;
  if (g > 3.0f) {
    s += (g - 3.0f) * 0.2f;
    applies = true;
  } else if (g < -1.0f) {
    s += -(g + 1.0f) * 0.25f;
    applies = true;
  }
  // Without long firing, a long burst or high load there is no jam. Example for reliability 96: 3
  // seconds of fire make e = 4 + 10 = 14; 30 rounds at effectiveness 2 give s = 0.2 without
  // synchronisation and a load of 4 adds 0.2, so the second chance is 14 * 1.4 = 19.6, cut to 19
  // percent.
  if (!applies || !rndPercentChance(static_cast<int>(e * (s + 1.0f)))) return 0;
  m_GunFlags |= GUNSTATE_JAMMED;
  if (f) acftFlightState(m_Owner)->weaponWord |= WEAPON_GUN_JAMMED;
  TellJam();
  if (o.weaponEffectiveness > 1 && rndPercentChance(10)) m_GunFlags |= GUNSTATE_HARD_JAM;
  // Ends the firing loop at this round; Update sets the timer back to 0 next frame, when it sees
  // that firing has stopped.
  m_Fire.nextRound = kNoRound;
  return 1;
}

void FixedGunClass::LogBurst(bool start) {
  const int flag = m_Record->controlIndex != 12 ? 1 : 0;
  if (start) {
    m_Fire.eventEntry = logBurst(m_Owner, -1, 1, 1, m_TypeIndex, flag);
    return;
  }
  if (m_Fire.eventEntry >= 0) logBurst(m_Owner, m_Fire.eventEntry, 1, m_Fire.burstRounds - 1, m_TypeIndex, flag);
  m_Fire.eventEntry = -1;
}

void FixedGunClass::Update() {
  if (!m_Type || !m_Record || !m_Owner || !m_Owner->body) return;
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return;
  const float dt = m_Owner->frameTime;
  // The flags are kept before GUNSTATE_FIRING is cleared, because the start and end of a burst are
  // found by comparing the two frames.
  const uint32_t previous = m_GunFlags;
  const bool hadAmmo = m_Fire.ammo > 0;
  const bool burstRan = m_Fire.burstRounds > 0;
  m_GunFlags &= ~GUNSTATE_FIRING;

  // A jammed gun neither reloads nor answers the trigger until TryUnjam or Reload clears the flag.
  if (!(m_GunFlags & GUNSTATE_JAMMED)) {
    if (m_Fire.ammo < 1 && m_Reloads > 0) {
      // The player has to ask for a reload; for other aircraft the timer starts as soon as the gun
      // is empty.
      if ((m_GunFlags & GUNSTATE_RELOAD_REQUESTED) || !isPlayer(m_Owner)) {
        m_ReloadTimer += dt;
        if (m_ReloadTimer > m_Record->reloadTime) {
          m_ReloadTimer = 0.0f;
          --m_Reloads;
          m_Fire.ammo = m_Record->ammunition;
          m_GunFlags &= ~(GUNSTATE_RELOAD_REQUESTED | GUNSTATE_FIRING);
          f->weaponWord &= ~WEAPON_RELOADING;
        }
      }
    } else if (m_Fire.ammo >= 1 && !(f->flags & FLIGHT_WEAPONS_SAFE)) {
      // Firing needs a bound control, a selected gun group and a control value above zero.
      if (m_Record->controlIndex >= 0 && IsGroupSelected() && acftControl(f, m_Record->controlIndex) > 0.0f)
        m_GunFlags |= GUNSTATE_FIRING;
      if (m_GunFlags & GUNSTATE_FIRING) m_FiringTime += dt;
    }
  }

  // Worked out before the burst is closed below, so a propeller that stops while the trigger is
  // held ends the burst in this same frame.
  const float t = RoundInterval();
  if (t >= kNoRound) m_GunFlags &= ~GUNSTATE_FIRING;
  const bool firing = (m_GunFlags & GUNSTATE_FIRING) != 0;
  const bool wasFiring = (previous & GUNSTATE_FIRING) != 0;

  if (wasFiring && !firing) {
    if (burstRan) LogBurst(false);
    m_Fire.burstRounds = 0;
    // A released trigger forgets the remaining interval, so the next pull fires at once.
    m_Fire.nextRound = 0.0f;
    m_FiringTime = 0.0f;
  }

  // Both timers are run here, before the test that joins them; calling them inside that test would
  // stop the flash timer in the frames where a round is due.
  const bool due = roundDue(m_Fire.nextRound, firing, wasFiring, dt);
  const bool flashRuns = flashRunning(m_Fire.flash, m_Fire.flashHandle, dt);

  if (due || flashRuns) {
    RigidBodyClass* body = m_Owner->body;
    // Worked out again while only the flash runs, so that the flash follows the moving aircraft.
    body->BodyToWorldPoint(m_Fire.muzzle, m_Record->muzzlePosition);
    body->BodyToWorldVector(m_Direction, m_Record->aimDirection);
    flashAt(&m_Fire.flashHandle, m_Type, m_Fire.muzzle, body->velocity, m_Direction);
  }

  if (due) {
    RigidBodyClass* body = m_Owner->body;
    const int startRounds = m_Fire.burstRounds;
    // One record serves all rounds of this frame; they start at the same muzzle point and differ
    // only in their tracer mark.
    BulletCreationRecord bullet = bulletRecord(m_TypeIndex, m_Fire.muzzle, body->velocity, m_Direction, ownId(m_Owner));
    const bool shells = g_Jetbody.options.effectsDetail > 0 && (m_Record->flags & GUN_EJECT_SHELLS);
    ShellCaseCreationRecord shell{};
    if (shells) shell = shellRecord(m_Owner, m_Record->ejectPosition, m_Record->ejectVelocity, m_Direction, m_Type);
    // The ammoUsage option applies to the player alone. Other aircraft spend a round per shot; for
    // the player 1 spends every second one and 0 none.
    const int usage = isPlayer(m_Owner) ? g_Jetbody.options.ammoUsage : 2;
    // Makes up for frames longer than the interval. Example with interval 0.05 and frames of 0.12:
    // the pull fires one round and leaves 0.05; the next frame starts at -0.07 and fires two,
    // ending at 0.03.
    while (m_Fire.nextRound <= 0.0f && m_Fire.ammo >= 1) {
      const int jammed = RollJam();
      m_Fire.nextRound += t;
      if (usage >= 2) {
        --m_Fire.ammo;
      } else if (usage == 1) {
        m_HalfRound ^= 1;
        if (m_HalfRound) --m_Fire.ammo;
      }
      ++m_Fire.burstRounds;
      bullet.tracer = m_Fire.tracers.Next();
      // The round that jams has used its ammunition and its place in the tracer sequence, but no
      // bullet, recoil or case comes from it.
      if (jammed) break;
      if (OBJInterface* obj = g_ObjWorld.obj) obj->objCreateObject(m_Type->classId, m_Type->groupId, &bullet);
      if (isPlayer(m_Owner) && StepContext().level > 0) {
        const float magnitude = objRandomFloat(m_Type->roundMass * m_Type->muzzleSpeed * 100.0f);
        // Recoil pushes against the aim direction at the muzzle, so a gun off the centre line also
        // turns the aircraft. For mass 0.36 and speed 800 the random draw is given 0.36 * 800 *
        // 100 = 28800.
        body->AddForce(m_Record->aimDirection * -magnitude, m_Record->muzzlePosition);
      }
      if (shells && g_ObjWorld.obj && g_ObjWorld.shellClass >= 0)
        g_ObjWorld.obj->objCreateObject(g_ObjWorld.shellClass, g_ObjWorld.shellGroup, &shell);
      if (!(t > 0.0f)) break;  // a type without an interval fires one round a frame
    }
    m_Fire.flash = m_Type->flashTime;
    playOnce(m_Type, m_Fire.muzzle);
    // The event is opened after the loop and only when the burst had no rounds before this frame,
    // so a burst gets one entry.
    if (startRounds == 0 && m_Fire.burstRounds > 0) LogBurst(true);
  }

  if (m_Fire.ammo > 0) f->weaponWord |= WEAPON_GUNS;
  // Raised only in the frame in which firing uses up the last round; a gun that was already empty
  // at the start of Update does not raise it again.
  if (hadAmmo && m_Fire.ammo <= 0) f->weaponWord |= WEAPON_GUNS_EMPTY;
  Animate(firing, dt);
}

void FixedGunClass::Animate(bool firing, float dt) {
  if (m_Record->portAnimationIndex >= 0) {
    const float rate = m_Record->portAnimationTime > 0.0f ? 1.0f / m_Record->portAnimationTime : 1.0f;
    const float old = m_PortPosition;
    // The port moves towards 1 while firing and back to 0 afterwards. With a time of 0.5 the rate
    // is 2 a second, or 0.02 in a frame of 0.01.
    m_PortPosition = std::clamp(m_PortPosition + (firing ? rate : -rate) * dt, 0.0f, 1.0f);
    if (m_PortPosition != old) m_GunFlags |= GUNSTATE_PORT_CHANGED;
  }
  if (m_Record->fireAnimationIndex >= 0 && (firing || m_FirePhase > 0.0f)) {
    m_FirePhase += m_Type->fireAnimationRate * dt;
    // While firing the phase wraps, 1.2 becoming 0.2. After release the cycle runs on to its end
    // and then rests at 0, so the animation does not stop halfway.
    if (m_FirePhase > 1.0f) m_FirePhase = firing ? m_FirePhase - std::floor(m_FirePhase) : 0.0f;
    m_GunFlags |= GUNSTATE_FIRE_CHANGED;
  }
}

void FixedGunClass::UpdateModel() {
  if (!m_Type || !m_Record || !m_Owner) return;
  const bool firing = (m_GunFlags & GUNSTATE_FIRING) != 0;
  // Guns in a pod do not drive the force feedback. The state is passed on when it is false too, so
  // that the end of firing is reported.
  if (isPlayer(m_Owner) && m_PodStation < 0) g_ForceFeedback.GunFire(firing);
  if (firing && m_Fire.soundSlot >= 0) {
    SoundSlotClass& slot = m_Owner->sounds[m_Fire.soundSlot];
    slot.state = SOUND_SLOT_PLAY;
    ++slot.sampleCount;
    // Guns that share a slot add their muzzle positions here, and the count beside the sum allows
    // a mean position to be formed.
    slot.offsetSum = slot.offsetSum + m_Record->muzzlePosition;
  }
  if (m_Fire.flash > 0.0f) submitFlashLight(m_Type, m_Fire.flash, m_Owner, m_Record->lightPosition);
  auto pose = [&](uint32_t bit, int index, float value) {
    if (!(m_GunFlags & bit)) return;
    // Cleared even when the index is unusable, so each change is handed over once; the range check
    // then keeps the write inside the animation arrays.
    m_GunFlags &= ~bit;
    if (index < 0 || index >= OBJECT_MAX_ANIMATIONS) return;
    m_Owner->animationPositions[index] = value;
    m_Owner->animationFlags[index] = 1;
  };
  pose(GUNSTATE_PORT_CHANGED, m_Record->portAnimationIndex, m_PortPosition);
  pose(GUNSTATE_FIRE_CHANGED, m_Record->fireAnimationIndex, m_FirePhase);
  pose(GUNSTATE_RELOAD_CHANGED, m_Record->reloadAnimationIndex, m_ReloadPosition);
}

// ---- flexible guns --------------------------------------------------------------------------------------

FlexibleGunClass::FlexibleGunClass(const FlexibleGunDataClass* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Record(record) {
  if (!record) return;
  GunTypeRecord* type = nullptr;
  m_TypeIndex = acftFindGunType(record->gunTypeName, &type);
  m_Type = type;
  if (!m_Type) shellPrintf("Jetbody: gun type \"%s\" is not in the gun list; the gun stays idle", record->gunTypeName);
  m_Fire.ammo = record->ammunition;
  m_Fire.tracers.Start(record->tracerLoading, s_RoundCounter);
  m_Reloads = record->reloads;
  m_Fire.soundSlot = claimSoundSlot(owner, m_Type);
}

// The first gunner station with the record's gunnerId wins, and other kinds of system fail the
// cast and are passed over. Without a match m_Gunner stays null and Update does nothing.
void FlexibleGunClass::LinkGunner(SystemClass* const* systems, int count) {
  m_Gunner = nullptr;
  if (!m_Record) return;
  for (int i = 0; i < count && !m_Gunner; ++i)
    if (auto* g = dynamic_cast<GunnerStationClass*>(systems[i]); g && g->GetGunnerId() == m_Record->gunnerId)
      m_Gunner = g;
}

void FlexibleGunClass::SetAmmoPercent(int percent) { m_Fire.ammo = static_cast<int16_t>(m_Fire.ammo * percent / 100); }

void FlexibleGunClass::UpdateForces() {
  if (!m_Type || StepContext().level < 2 || m_Fire.ammo <= 0) return;
  acftAddPointMass(StepContext(), m_Owner, m_Position, m_Fire.ammo * m_Type->roundMass * kAmmoMassFactor);
}

void FlexibleGunClass::Update() {
  if (!m_Type || !m_Record || !m_Gunner || !m_Gunner->IsActive() || !m_Owner || !m_Owner->body) return;
  const float dt = m_Owner->frameTime;
  const int wasFiring = m_Firing;
  if (m_Fire.ammo < 1) {
    // Reloading needs no request here, for the player's aircraft either; it starts as soon as the
    // gun is empty.
    if (m_Reloads > 0) {
      m_ReloadTimer += dt;
      if (m_ReloadTimer > m_Record->reloadTime) {
        m_ReloadTimer = 0.0f;
        --m_Reloads;
        m_Fire.ammo = m_Record->ammunition;
      }
    }
    m_Firing = 0;
  } else if (m_Gunner->GetFlags() & CREW_FIRING) {
    m_Firing = 1;
    // Refilled in each frame the gunner fires, so after he stops the gun still shoots burstAmount
    // more rounds, if the ammunition lasts.
    m_BurstLeft = m_Record->burstAmount;
  } else {
    m_Firing = m_BurstLeft > 0 ? 1 : 0;
  }
  if (wasFiring && !m_Firing) {
    if (m_Fire.eventEntry >= 0) logBurst(m_Owner, m_Fire.eventEntry, 0, m_Fire.burstRounds - 1, m_TypeIndex, -1);
    m_Fire.eventEntry = -1;
    m_Fire.burstRounds = 0;
    // As with the fixed gun, the next burst starts without waiting out the old interval.
    m_Fire.nextRound = 0.0f;
  }
  const bool due = roundDue(m_Fire.nextRound, m_Firing, wasFiring, dt);
  const bool flashRuns = flashRunning(m_Fire.flash, m_Fire.flashHandle, dt);
  if (!due && !flashRuns) return;

  RigidBodyClass* body = m_Owner->body;
  const CrewAnglesClass& aim = m_Gunner->GetTurret();
  const float cy = std::cos(aim.yaw), sy = std::sin(aim.yaw), cp = std::cos(aim.pitch), sp = std::sin(aim.pitch);
  // Yaw turns about the body's up axis (positive to the right), pitch raises the barrel.
  auto turnYaw = [&](const VectorClass& v) { return VectorClass{v.x * cy + v.y * sy, -v.x * sy + v.y * cy, v.z}; };
  // Body axes are x right, y forward and z up: a pitch of 90 degrees turns forward (0, 1, 0) into
  // (0, 0, 1), and a yaw of 90 degrees turns it into (1, 0, 0).
  auto turnPitch = [&](const VectorClass& v) { return VectorClass{v.x, v.y * cp - v.z * sp, v.y * sp + v.z * cp}; };
  // The barrel is pitched before it is yawed, while the offset of the pitch pivot only yaws, as
  // that pivot rides on the turning mount. The other order would tilt the barrel about the wrong
  // axis.
  VectorClass local = m_Record->yawPivotPosition + turnYaw(m_Record->pitchPivotOffset) +
                      turnYaw(turnPitch(m_Record->muzzleOffset));
  // A record without pivot and muzzle offsets falls back to its fixed muzzle position.
  if (local.x == 0.0f && local.y == 0.0f && local.z == 0.0f) local = m_Record->muzzlePosition;
  body->BodyToWorldVector(m_MuzzleOffset, local);
  m_Fire.muzzle = {body->position.x + m_MuzzleOffset.x, body->position.y + m_MuzzleOffset.y, body->position.z + m_MuzzleOffset.z};
  // Used without a turn from body to world axes, so the gunner's direction has to be in world axes
  // already.
  m_Direction = m_Gunner->GetAimDirection();
  flashAt(&m_Fire.flashHandle, m_Type, m_Fire.muzzle, body->velocity, m_Direction);
  if (!due) return;

  const int startRounds = m_Fire.burstRounds;
  BulletCreationRecord bullet = bulletRecord(m_TypeIndex, m_Fire.muzzle, body->velocity, m_Direction, ownId(m_Owner));
  const float t = m_Type->shotInterval;
  // Catches up on long frames as the fixed gun does, but with a round spent per shot whatever the
  // ammunition option, and without jams, recoil or shell cases. m_BurstLeft may fall below zero
  // here; the trigger test treats that as used up.
  while (m_Fire.nextRound <= 0.0f && m_Fire.ammo > 0) {
    --m_BurstLeft;
    ++m_Fire.burstRounds;
    --m_Fire.ammo;
    m_Fire.nextRound += t;
    bullet.tracer = m_Fire.tracers.Next();
    if (OBJInterface* obj = g_ObjWorld.obj) obj->objCreateObject(m_Type->classId, m_Type->groupId, &bullet);
    if (!(t > 0.0f)) break;
  }
  m_Fire.flash = m_Type->flashTime;
  playOnce(m_Type, m_Fire.muzzle);
  if (startRounds == 0 && m_Fire.burstRounds > 0) m_Fire.eventEntry = logBurst(m_Owner, -1, 0, 1, m_TypeIndex, -1);
}

void FlexibleGunClass::UpdateModel() {
  // Only a looped sound is fed from here; a gun without a claimed slot has nothing to do.
  if (!m_Type || !m_Firing || m_Fire.soundSlot < 0 || !m_Owner) return;
  SoundSlotClass& slot = m_Owner->sounds[m_Fire.soundSlot];
  slot.state = SOUND_SLOT_PLAY;
  ++slot.sampleCount;
  slot.offsetSum = slot.offsetSum + m_Record->muzzlePosition;
}
