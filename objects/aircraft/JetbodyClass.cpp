/*
 * Builds one aircraft from its creation record and type, and does its per-frame model, sound and
 * view work. DoInitialize links the shared flight state first, then places the aircraft, creates
 * its components with their systems, and only afterwards sets fuel, ammunition, weapon selection
 * and mass, which depend on those systems. Most later work walks the systems and picks the kinds
 * it needs by dynamic_cast. Per-frame methods read the flight state that the step and the systems
 * leave behind.
 */
#include "JetbodyClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "AircraftComponent.h"
#include "AircraftModule.h"
#include "FlightModel.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "Position2Class.h"
#include "Shell.h"
#include "TypeList.h"
#include "interfaces/avn.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/snd.h"
#include "interfaces/vmg.h"
#include "interfaces/weapons.h"
#include "interfaces/wld.h"
#include "systems/AircraftSystems.h"
#include "systems/EquipmentSystems.h"
#include "weapons/AircraftGuns.h"
#include "weapons/AircraftWeapons.h"
#include "weapons/StationAccess.h"

namespace {

// The sound each slot plays, of the type's sounds.
constexpr int kSlotSounds[ACFT_SLOT_COUNT] = {SOUND_ENGINE, SOUND_AFTERBURNER, SOUND_DAMAGED_ENGINE,
                                              SOUND_GEAR,   SOUND_FLAPS,       SOUND_AIRBRAKES};

}  // namespace

JetbodyClass::JetbodyClass(int typeIndex) : m_TypeIndex(typeIndex) { m_AI.LinkStep(&m_StepContext); }

JetbodyClass::~JetbodyClass() {
  // The components' systems point into the flight state: they go first.
  for (int i = 0; i < GetComponentCount(); ++i) delete GetComponent(i);
  m_Components.Free();
  m_State.flightState = nullptr;
}

// The result goes out as a void pointer, so each member is first cast to the base class the caller
// will cast back to. The kinds that are refused by name return null here and do not reach the base
// class, whose answer could differ.
int JetbodyClass::GetInterface(int kind, void** out) {
  if (!out) return 0;
  switch (kind) {
    case OBJECT_KIND_FACTORY: *out = g_JetbodyClassObject; return *out != nullptr;
    case OBJECT_KIND_INFO: *out = static_cast<ObjectInfoClass*>(&m_AircraftInfo); return 1;
    case OBJECT_KIND_COMBAT: *out = static_cast<ObjectCombatClass*>(&m_AircraftCombat); return 1;
    case OBJECT_KIND_SIGNATURE: *out = static_cast<ObjectSignatureClass*>(&m_AircraftSignature); return 1;
    case OBJECT_KIND_PLAYER: *out = static_cast<ObjectPlayerClass*>(&m_AircraftPlayer); return 1;
    case OBJECT_KIND_OBJECT: *out = static_cast<BaseObjectClass*>(this); return 1;
    case OBJECT_KIND_ORDERS: *out = static_cast<ObjectOrdersClass*>(&m_AircraftOrders); return 1;
    case OBJECT_KIND_NET_SYNC: *out = static_cast<ObjectNetSyncClass*>(&m_AircraftNetSync); return 1;
    case OBJECT_KIND_PLAYER_VIEW: *out = static_cast<PlayerViewClass*>(&m_AircraftView); return 1;
    case OBJECT_KIND_MOUNT:
    case OBJECT_KIND_FORMATION:
    case OBJECT_KIND_HEIGHT:
    case OBJECT_KIND_WEAPON: *out = nullptr; return 0;
    default: return InputObjectClass::GetInterface(kind, out);
  }
}

int JetbodyClass::LevelFor(const JetbodyClass* a) {
  // Only a player's aircraft that is not held off follows the flight-model option; all others run
  // at level 1.
  const uint32_t status = a->m_State.status;
  if (!(status & STATUS_PLAYER) || (status & STATUS_PLAYER_HELD_OFF)) return 1;
  return std::clamp(g_Jetbody.options.flightModel, 0, 2);
}

// ---- initialisation ------------------------------------------------------------------------------

void JetbodyClass::DoInitialize(const void* record) {
  InputObjectClass::DoInitialize(record);
  const auto* r = static_cast<const AircraftCreationRecord*>(record);
  m_Flight = {};
  m_Flight.controls = m_ControlValues;
  m_Flight.controlCount = m_ControlValueCount;
  m_Flight.flightControl = &m_FlightControl;
  m_Flight.commands = &m_Commands;
  m_Flight.selectedStation = &m_SelectedStation;
  m_Flight.activeTankGroup = 0;
  // The components receive m_State when they are built, so the flight state and the pointers in it
  // must be in place before CreateComponents.
  m_State.flightState = &m_Flight;
  m_SmokeHandle = -1;
  m_LowFuelTold = 0;
  m_BlackoutLevel = 0.0f;
  m_LastLoadFactor = 1.0f;
  if (r) {
    m_RecordValues[0] = r->values[0];
    m_RecordValues[1] = r->values[1];
  }
  m_Body.rateLimits = {12.566371f, 31.415926f, 6.2831855f};

  AircraftTypeInfo* info = nullptr;
  // Without a record or a type the setup ends here: m_Type is not set, no components are built and
  // EnterWorld is not called. Methods that may still run on such an object have to test m_Type.
  if (!r || !g_JetbodyTypeList.GetType(m_TypeIndex, &info) || !info) {
    shellPrintf("Jetbody: aircraft %d has no type (index %d); it is not simulated", m_ID, m_TypeIndex);
    return;
  }
  const AircraftTypeClass* type = static_cast<const AircraftTypeClass*>(info);
  m_Type = type;
  m_Flight.type = type;
  m_FlightControl.Init(&m_State, &type->flightControl);

  GFXInterface* gfx = g_ObjWorld.gfx;
  if (gfx && type->modelId != -1) m_State.model = gfx->gfxCreateModelInstanceEx(type->modelId, r->textureSet, r->textureKey);
  if (ModelClass* model = m_State.model) {
    model->SetNodeTreeState(0, MODEL_NODE_DRAWN);
    model->SetCastShadow(g_Jetbody.options.shadow);
  }

  if (r->groundStart)
    StartOnGround(r);
  else
    m_Flight.flags |= FLIGHT_AIRBORNE | FLIGHT_RETRACT_GEAR;

  std::memcpy(m_Flight.loadout, r->loadout, sizeof m_Flight.loadout);
  m_Flight.activeTankGroup = type->highestFuelTankId;
  m_GunGroups = type->highestGunGroup;
  m_AfterburnerPresent = (type->typeFlags & TYPE_AFTERBURNER) ? 1 : 0;

  // The stations publish their loads into the selections as they are built.
  m_Commands = AircraftCommandState();
  CreateComponents();
  // Drop tanks form one more group above the type's own, so a highest id of 2 becomes 3.
  // SetFuelPercent starts at this group and must therefore run later.
  if (m_Flight.flags & FLIGHT_DROP_TANKS) ++m_Flight.activeTankGroup;
  // Clears the selection after the stations are built, so that the selection calls further down
  // start from none.
  m_SelectedStation = -1;
  m_GunGroups = -1;
  m_FlightControl.UpdatePowerLimit();

  BaseObjectClass* commander = nullptr;
  if (r->controllerValue > 0 && g_ObjWorld.obj) commander = g_ObjWorld.obj->objGetObject(r->controllerValue);
  AttachController(&m_AI, commander);
  AttachCockpit(&m_Cockpit, &type->cockpit);
  m_Radar.Start(&m_State, &type->detection);
  ForwardToCockpit(m_State.model);
  m_AI.SetFlightPhase(r->groundStart ? FLIGHT_PHASE_PARKED : FLIGHT_PHASE_AIRBORNE);

  SetFuelPercent(r->fuelPercent);
  SetAmmoPercent(r->ammoPercent);
  LinkGunnerGuns();

  m_SoundSlotCount = ACFT_SLOT_GUN_FIRST + ACFT_GUN_SOUND_SLOTS;
  for (int s = 0; s < ACFT_SLOT_COUNT; ++s) m_State.sounds[s].soundId = type->sound.ids[kSlotSounds[s]];
  // The slots play only within the reach of the type's loudest engine or gun sound.
  m_NearSoundDistance = type->sound.audibleRangeSquared;
  UpdateDerivedState();
  UpdateWeaponSelection();
  MarkGunPods();
  // An aircraft starting in the air tries a store of class 1 first, and class 2 only when that
  // selection fails.
  if (!r->groundStart && AfterSelection(SelectStoreByClass(1, 1), 1) != 1) AfterSelection(SelectStoreByClass(2, 1), 2);

  if (r->parked) {
    if (WLDInterface* wld = g_ObjWorld.wld) {
      MatrixClass ground, turned;
      const Position2Class at{m_Body.position.x, m_Body.position.y};
      wld->wldGetGroundOrientation(&at, r->heading, &ground);
      // A parked aircraft takes the slope of the ground under it, with the type's resting pitch
      // added on top. This replaces the level attitude StartOnGround gave it, and m_LastHeading is
      // read only afterwards.
      fmatRotateAboutX(&ground, &turned, type->groundPitch);
      m_Body.SetOrientation(turned);
    }
    ShutDown(1, 1);
    m_Parked = 1;
  }
  m_LastHeading = m_Body.angles.y;
  // Has to follow SetFuelPercent, because the fuel in the tanks is part of the mass.
  EstimateMass();
  EnterWorld();
  m_GroundRadius = -m_Extents.minimum.z;
}

void JetbodyClass::EstimateMass() {
  float mass = 0.0f;
  // Entries with a negative index are skipped, as in CreateComponents, so parts that are not built
  // add no mass.
  for (int i = 0; i < m_Type->componentCount; ++i)
    if (m_Type->components[i].index >= 0) mass += m_Type->components[i].mass;
  ForEachSystem([&](SystemClass* s) {
    if (auto* t = dynamic_cast<FuelTankClass*>(s)) mass += t->GetFuel();
  });
  // Written as a negated test so that a NaN sum falls back to the empty mass as well as zero does.
  if (!(mass > 0.0f)) mass = m_Type->emptyMass;
  m_Body.SetMass(mass);
  m_Body.SetInertia(m_Type->inertiaPerMass * mass);
  m_State.massSum = mass;
}

void JetbodyClass::StartOnGround(const AircraftCreationRecord* r) {
  const AircraftTypeClass* type = m_Type;
  m_Flight.flags |= FLIGHT_ON_GROUND;
  m_Flight.systemFlags |= SYSFLAG_START_COMPRESSED;
  if (g_Jetbody.options.weaponEffectiveness > 1) m_Flight.flags |= FLIGHT_WEAPONS_SAFE;
  WLDInterface* wld = g_ObjWorld.wld;
  // Without a world interface the ground is taken to be at height 0.
  const double ground = wld ? wld->wldGetGroundHeight(m_Body.position.x, m_Body.position.y) : 0.0;
  m_Body.position.z = ground + type->groundHeight;
  m_Body.SetAngles({type->groundPitch, r->heading, 0.0f});
  m_Body.SetBodyVelocity({0.0f, r->forwardSpeed, 0.0f});
  if (type->typeFlags & TYPE_RETRACTABLE_GEAR) m_Flight.flags |= FLIGHT_GEAR_DOWN;
  if (type->typeFlags & TYPE_GEAR_BRAKES) m_Flight.flags |= FLIGHT_WHEEL_BRAKES;
  // Both counts start equal, so UpdateSounds does not take the wheels already on the ground for a
  // touchdown.
  m_Flight.wheelsOnGround = m_Flight.lastWheelsOnGround = type->gearContactCount;
  // The take-off flaps, one step of the flap handler at a time, standing still.
  if (type->typeFlags & TYPE_MANUAL_FLAPS) {
    const int setting = m_FlightControl.GetFlapSetting(m_Flight.flags & FLIGHT_ON_HOST ? 2 : 1);
    const float airspeed = m_Flight.airspeed;
    // The flap handler sees zero airspeed even when the record gives a forward speed; the real
    // value is put back after the loop. At most two flap steps are made, whatever the setting.
    m_Flight.airspeed = 0.0f;
    for (int i = 0; i < setting && i < 2; ++i) Flaps(1);
    m_Flight.airspeed = airspeed;
    // Leaves the flap sound idle, whatever state the handler put it in, since these flaps were set
    // before the flight began.
    m_State.sounds[ACFT_SLOT_FLAPS].state = SOUND_SLOT_IDLE;
  }
}

void JetbodyClass::CreateComponents() {
  const AircraftTypeClass* type = m_Type;
  // Parts without a parent are built in the first pass and children in the second, so a child can
  // be listed before its root part in the type's table. Among children the table order holds, so a
  // child of another child should come after it.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < type->componentCount; ++i) {
      const AircraftComponentDataClass* d = &type->components[i];
      const bool child = d->parentIndex != -1;
      if (d->index < 0 || d->index >= ACFT_MAX_COMPONENTS || child != (pass == 1)) continue;
      auto* c = new (std::nothrow) AircraftComponentClass(d, &m_State, &m_StepContext);
      if (!c || !AddComponent(c)) continue;
      m_State.attached[d->index] = 1;
      if (child) c->Attach();
    }
  }
  // Each lifting part takes the wash of the propeller it sits behind.
  ForEachSystem([&](SystemClass* s) {
    // Runs after both passes, so every propeller is offered to all the parts, including those
    // built after its own.
    if (auto* prop = dynamic_cast<PropEngineClass*>(s))
      for (int i = 0; i < GetComponentCount(); ++i)
        static_cast<AircraftComponentClass*>(GetComponent(i))->OfferInducedFlow(prop);
  });
}

void JetbodyClass::ReleaseResources() {
  InputObjectClass::ReleaseResources();
  // From here on UpdateViewShake returns at once, UpdateSounds stops before the type's one-shot
  // sounds, and UpdateWeaponSelection accepts no station.
  m_Type = nullptr;
}

// ---- fuel, ammunition, gunners ------------------------------------------------------------------

void JetbodyClass::SetFuelPercent(int percent) {
  percent = std::clamp(percent, 0, 100);
  float internal = 0.0f, carried = 0.0f;
  ForEachSystem([&](SystemClass* s) {
    if (auto* t = dynamic_cast<FuelTankClass*>(s)) internal += t->GetCapacity();
    if (auto* station = dynamic_cast<WeaponStationClass*>(s)) carried += station->GetTankCapacity();
  });
  const float full = internal + carried;
  // The reserve is 30 percent of the internal capacity alone, and it is set before the early
  // return so that full tanks have one too.
  m_Flight.reserveFuel = 0.3f * internal;
  if (percent > 99) return;
  // Tanks are taken as full, and this is the amount to remove. With 1000 internal and 500 carried,
  // 60 percent removes 0.4 * 1500 = 600, from the highest group downwards.
  float left = (100 - percent) * 0.01f * full;
  FuelTankClass* tanks[64];
  for (int group = m_Flight.activeTankGroup; group >= 0 && left > 0.0f; --group) {
    int n = 0;
    // The group's tanks, the drop tanks the stations carry among them.
    acftForEachSystemAndPod(this, [&](SystemClass* s) {
      auto* t = dynamic_cast<FuelTankClass*>(s);
      if (t && t->GetTankId() == group && n < 64) tanks[n++] = t;
    });
    // A group without tanks takes nothing: the rest goes on to the next lower group.
    if (n == 0) continue;
    float given = 0.0f;
    // The amount left stays the same while a group is asked, so every tank gets the same request
    // along with the number of tanks sharing it. What the group could not give passes to the next
    // lower one.
    for (int i = 0; i < n; ++i) given += tanks[i]->DrawFuel(left, n);
    left -= given;
  }
}

void JetbodyClass::SetAmmoPercent(int percent) {
  percent = std::clamp(percent, 0, 100);
  ForEachSystem([&](SystemClass* s) {
    if (auto* gun = dynamic_cast<FixedGunClass*>(s)) gun->SetAmmoPercent(percent);
    else if (auto* flexible = dynamic_cast<FlexibleGunClass*>(s)) flexible->SetAmmoPercent(percent);
  });
}

void JetbodyClass::LinkGunnerGuns() {
  // LinkGunner needs the complete list, so all systems are collected before the first gun is
  // linked. The array lives only until this method returns.
  std::vector<SystemClass*> systems;
  ForEachSystem([&](SystemClass* s) { systems.push_back(s); });
  for (SystemClass* s : systems)
    if (auto* gun = dynamic_cast<FlexibleGunClass*>(s)) gun->LinkGunner(systems.data(), int(systems.size()));
}

void JetbodyClass::UpdateWeaponSelection() {
  // Kind and ranges start from zero on each call, so a case that sets no range, such as a rocket
  // pod, leaves none from the previous weapon.
  m_WeaponKind = 0;
  m_MinRange = m_MaxRange = 0.0f;
  const int i = m_SelectedStation;
  const int last = m_Type ? std::min<int>(m_Type->highestStationId, ACFT_MAX_STATIONS - 1) : -1;
  // A station number outside the type's range, including -1 for none, gives no store, and the
  // fixed guns may then be chosen below.
  const StationSelectionClass* s = i >= 0 && i <= last ? &m_Commands.stations[i] : nullptr;
  const WeaponTypeRecord* r = s && s->state == 2 ? s->store : nullptr;
  if (r && r->storeKind != STORE_GUN_POD) {
    const int seeker = r->guidance.guidanceType;
    switch (r->storeKind) {
      case STORE_MISSILE:
        // The tests run from top to bottom, and the radar seekers are one enum range from
        // semi-active to active. A seeker that matches none of them gets 5.
        m_WeaponKind = seeker == GUIDANCE_GROUND_SEEKER ? 6
                       : seeker == GUIDANCE_HEAT        ? 2
                       : seeker >= GUIDANCE_SEMI_ACTIVE && seeker <= GUIDANCE_ACTIVE_RADAR ? 3
                       : seeker == GUIDANCE_NONE        ? 7
                                                        : 5;
        m_MaxRange = r->guidance.maxRange;
        m_MinRange = r->missile.minRange;
        break;
      case STORE_ROCKET_POD: m_WeaponKind = 7; break;
      case STORE_UNGUIDED:
        // For unguided stores the range depends on height: at 1000 m it is 500 to 2000 m. It is
        // only as current as the last call of this method.
        m_MaxRange = 2.0f * m_Flight.heightAboveGround;
        m_MinRange = 0.5f * m_Flight.heightAboveGround;
        m_WeaponKind = seeker == GUIDANCE_COMMAND ? 8 : 4;
        break;
      default: m_WeaponKind = 10; break;
    }
    // A usable store takes precedence over the fixed guns, which count only when no store is
    // selected or the store is a gun pod.
    return;
  }
  if ((r && r->storeKind == STORE_GUN_POD) || (m_Flight.flags & FLIGHT_FIXED_GUNS)) {
    m_WeaponKind = 1;
    m_MaxRange = 2000.0f;
  }
}

void JetbodyClass::ShutDown(int flag, int crewAway) {
  if ((m_State.status & STATUS_PLAYER) || (m_State.status & STATUS_ON_FIRE)) return;
  bool allStopped = true;
  ForEachSystem([&](SystemClass* s) {
    auto* e = dynamic_cast<EngineClass*>(s);
    // Shutdown stands before the && so that every engine is told to stop, even after another has
    // refused. Reaction control systems are engines by class but are left out. An aircraft with no
    // engines counts as stopped.
    if (e && !dynamic_cast<ReactionControlSystemClass*>(s)) allStopped = e->Shutdown(flag) && allStopped;
    if (auto* crew = dynamic_cast<CrewStationClass*>(s)) crew->SetCrewAway(crewAway);
  });
  if (allStopped) m_Flight.flags |= FLIGHT_SHUT_DOWN;
}

// ---- per-frame work and its bases ----------------------------------------------------------------------

void JetbodyClass::UpdateViewState() {
  InputObjectClass::UpdateViewState();
  if (IsPlayersAircraft()) acftUpdateCockpitAudio(m_InsideView, 0);
  // Keeps this frame's wheel count for the touchdown test in UpdateSounds.
  m_Flight.lastWheelsOnGround = m_Flight.wheelsOnGround;
}

// The view step runs one of these every frame for the player's aircraft: the tone follows the
// emitters the receiver saw since the last frame.
void JetbodyClass::BeginCockpitView() {
  if (g_Jetbody.avn) g_Jetbody.avn->avnUpdateWarningTone();
}
void JetbodyClass::EndCockpitView() {
  if (g_Jetbody.avn) g_Jetbody.avn->avnUpdateWarningTone();
}

int JetbodyClass::IsFinished() {
  // This query also has an effect: it reports the loss when the damage state is past destroyed and
  // the death view does not hold it back.
  if (!CheckDeathView() && m_State.damageState > DAMAGE_DESTROYED) ReportDestroyed();
  return m_Active == 0;
}

int JetbodyClass::IsPlayerControlled() {
  return InputObjectClass::IsPlayerControlled() && !(m_Flight.flags & FLIGHT_PILOT_KILLED);
}

void JetbodyClass::UpdateModel() {
  ModelClass* model = m_State.model;
  // A model that is missing or too far away skips the system updates at the end too, not just the
  // drawing.
  if (!model || !model->IsVisibleAtDistance(m_State.cameraDistanceSquared)) return;
  m_State.status |= STATUS_DRAWN;
  for (int i = 0; i < GetComponentCount(); ++i) {
    ComponentClass* c = GetComponent(i);
    if (c->IsActive()) c->UpdateModel();
  }
  // Seen from its own cockpit the aircraft's outside is not drawn.
  model->SetNodeTreeState(0, m_InsideView ? MODEL_NODE_HIDDEN : MODEL_NODE_DRAWN);
  model->SetDrawAllNodes(m_InsideView == 0);
  model->SetCastShadow(g_Jetbody.options.shadow);
  for (int i = 0; i < m_AnimationCount; ++i)
    if (m_State.animationFlags[i]) model->SetAnimationPosition(i, m_State.animationPositions[i]);
  // The model's origin is the type's centre of gravity back in model axes.
  VectorClass offset;
  // With the centre of gravity at (0, 2, 0) in model axes, the origin lies at (0, -2, 0) from the
  // body's position, before it is turned to world axes.
  const VectorClass cg = m_Type ? m_Type->cgPosition * -1.0f : VectorClass{0.0f, 0.0f, 0.0f};
  m_Body.BodyToWorldVector(offset, cg);
  const VectorClass at = m_State.cameraRelative + offset;
  model->AddToSceneWithTransform(&at, &m_Body.orientation, (m_Flags & g_ObjWorld.flags.notRendered) != 0);
  // A second pass, because UpdateSystems runs after the model has been placed in the scene, while
  // the component updates above come before it.
  for (int i = 0; i < GetComponentCount(); ++i) {
    ComponentClass* c = GetComponent(i);
    if (c->IsActive()) c->UpdateSystems();
  }
  // The aircraft the view sits in lights its cockpit.
  if (g_ObjWorld.vmg && g_ObjWorld.vmg->vmgGetViewObjectId() == m_ID && !(m_Flags & g_ObjWorld.flags.notRendered))
    m_Cockpit.LightCockpit(g_Jetbody.spotLight, g_Jetbody.cameraOrientation, g_Jetbody.lightLevel,
                           g_ObjWorld.env ? g_ObjWorld.env->envGetSunLight() : nullptr);
}

void JetbodyClass::UpdateSounds() {
  InputObjectClass::UpdateSounds();
  SNDInterface* snd = g_ObjWorld.snd;
  const SoundSlotClass& engine = m_State.sounds[ACFT_SLOT_ENGINE];
  if (snd && engine.handle != -1) {
    snd->sndSetVolume(engine.handle, std::clamp(m_Flight.engineSoundVolume, 0, 100));
    // The engine's note rises with its spool: the sample is its sound at idle.
    if (m_Flight.engineSoundPitch > 0.0f)
      snd->sndSetFrequency(engine.handle, std::clamp(int(std::lround(m_Flight.engineSoundPitch * 100.0f)), 1, 1000));
  }
  // The engine's volume and pitch need no type, but the one-shot sounds below take their ids from
  // it.
  if (!snd || !m_Type) return;
  const int32_t* ids = m_Type->sound.ids;
  // One-shots: the channel is not kept, the sound plays out by itself.
  auto once = [&](int sound, const PositionClass* at) {
    int channel = -1;
    // An id of -1 means the type has no such sound.
    if (sound == -1) return;
    if (at)
      snd->sndPlaySound3D(&channel, sound, at, 0);
    else
      snd->sndPlaySound(&channel, sound, 0);
  };
  // The touchdown: a wheel more on the ground than the last frame, not on a host's deck.
  if (m_Flight.wheelsOnGround > m_Flight.lastWheelsOnGround && !(m_Flight.flags & FLIGHT_ON_HOST))
    once(ids[SOUND_LANDING], &m_Body.position);
  // The gun's jam and its last round, heard in the aircraft the view sits in.
  if (!g_ObjWorld.vmg || g_ObjWorld.vmg->vmgGetViewObjectId() != m_ID) return;
  if (m_Flight.weaponWord & WEAPON_GUN_JAMMED) once(ids[SOUND_GUN_JAM], nullptr);
  if (m_Flight.weaponWord & WEAPON_GUNS_EMPTY) once(ids[SOUND_GUN_OUT_OF_AMMO], nullptr);
}
