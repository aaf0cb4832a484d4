// The interfaces others read an aircraft through: its values by id, its combat answers and its
// signatures. The shapes, the detection mark and the kills are the game object's.
#include <cmath>

#include "AircraftModule.h"
#include "AvionicsBinding.h"
#include "TypeList.h"
#include "JetbodyClass.h"
#include "weapons/AircraftWeapons.h"
#include "ObjectWorld.h"
#include "Position2Class.h"
#include "interfaces/avn.h"
#include "interfaces/msn.h"
#include "interfaces/weapons.h"
#include "systems/AircraftSystems.h"
#include "systems/EquipmentSystems.h"
#include "weapons/AircraftGuns.h"
#include "weapons/StationAccess.h"
#include "weapons/WeaponStation.h"

// Each table hands interface queries back to the aircraft that owns it, so a caller holding one
// table can reach the others through it without knowing the aircraft class. A new table class
// needs its own line below.
#define JETBODY_TABLE_GET_INTERFACE(Name) \
  int Name::GetInterface(int kind, void** out) { return m_Owner->GetInterface(kind, out); }
JETBODY_TABLE_GET_INTERFACE(JetbodyInfoTable)
JETBODY_TABLE_GET_INTERFACE(JetbodyCombatTable)
JETBODY_TABLE_GET_INTERFACE(JetbodySignatureTable)
JETBODY_TABLE_GET_INTERFACE(JetbodyPlayerTable)
JETBODY_TABLE_GET_INTERFACE(JetbodyOrdersTable)
JETBODY_TABLE_GET_INTERFACE(JetbodyNetSyncTable)
JETBODY_TABLE_GET_INTERFACE(JetbodyViewTable)

// ---- the player control switch ----------------------------------------------------------------

void JetbodyPlayerTable::SetPlayerControlled(int on) {
  // The avionics of the type are loaded before avnAttach hands the aircraft over. Only a type with
  // a cockpit is attached, while the cockpit weapons are set up either way.
  JetbodyClass* a = m_Owner;
  if (on) {
    acftLoadAvionics(&g_JetbodyTypeList, a->m_TypeIndex);
    if (a->m_Type && a->m_Type->hasCockpit && g_Jetbody.avn) g_Jetbody.avn->avnAttach(a);
    acftAttachCockpitWeapons(a->m_Type, &a->m_State);
  } else if (a->m_State.status & STATUS_PLAYER) {
    // Attaching null drops whatever aircraft the avionics hold, so this runs only while this
    // aircraft still carries STATUS_PLAYER. Without that test, switching off an AI aircraft would
    // take the avionics from the one being flown. The bit is read before the inner table gets the
    // call below.
    if (g_Jetbody.avn) g_Jetbody.avn->avnAttach(nullptr);
    a->m_Cockpit.ReleaseModel();
  }
  a->m_PlayerTable.SetPlayerControlled(on);
  // This stands last so that the bit ends up clear whatever the inner switch did to it: the
  // cockpit stays set up while the AI flies.
  if (on && g_Jetbody.options.forceAIPilot) a->m_State.status &= ~STATUS_PLAYER;
}

int JetbodyPlayerTable::IsPlayerControlled() { return m_Owner->m_PlayerTable.IsPlayerControlled(); }
int JetbodyPlayerTable::HandleControlEvent(int controlId, int ignored) {
  return m_Owner->m_PlayerTable.HandleControlEvent(controlId, ignored);
}
float JetbodyPlayerTable::GetControlValue(int index) { return m_Owner->m_PlayerTable.GetControlValue(index); }
void JetbodyPlayerTable::SetControlValue(int index, float value) { m_Owner->m_PlayerTable.SetControlValue(index, value); }

// ---- values -------------------------------------------------------------------------------------

const char* JetbodyInfoTable::GetTypeName() { return m_Owner->m_InfoTable.GetTypeName(); }

const char* JetbodyInfoTable::GetFullName() { return m_Owner->m_Type ? m_Owner->m_Type->fullName : nullptr; }

// The caller gets the type record itself with its const cast away, not a copy, so a write through
// it would change the aircraft's type data. The answer is null for an aircraft without a type.
void JetbodyInfoTable::GetTypeRecord(void** out) {
  if (out) *out = const_cast<AircraftTypeClass*>(m_Owner->m_Type);
}

float JetbodyInfoTable::GetSpeed() { return m_Owner->m_State.forwardSpeed; }
float JetbodyInfoTable::GetHeading() { return m_Owner->m_State.heading; }

// An unknown id answers 0, which a caller cannot tell from a real value of 0.
float JetbodyInfoTable::GetValue(int id) {
  const JetbodyClass* a = m_Owner;
  const AircraftFlightState& f = a->m_Flight;
  const RigidBodyClass& body = a->m_Body;
  switch (id) {
    case ACFT_VALUE_ALTITUDE: return f.altitude;
    case ACFT_VALUE_HEIGHT_ABOVE_GROUND: return f.heightAboveGround;
    case ACFT_VALUE_MACH: return f.mach;
    case ACFT_VALUE_AIRSPEED: return f.airspeed;
    // The control slots are pitch 0, roll 1, yaw 2 and throttle 3. The ids here depend on that
    // order.
    case ACFT_VALUE_THROTTLE: return acftControl(&f, 3);
    case ACFT_VALUE_PITCH_INPUT: return acftControl(&f, 0);
    case ACFT_VALUE_ROLL_INPUT: return acftControl(&f, 1);
    case ACFT_VALUE_YAW_INPUT: return acftControl(&f, 2);
    case ACFT_VALUE_THRUST: return a->m_FlightControl.m_LastThrust;
    case ACFT_VALUE_DRAG: return a->m_FlightControl.m_LastDrag;
    case ACFT_VALUE_LIFT: return a->m_FlightControl.m_LastLift;
    case ACFT_VALUE_ALPHA: return f.alpha;
    case ACFT_VALUE_SIDESLIP: return f.beta;
    case ACFT_VALUE_LOAD_FACTOR: return f.loadFactor;
    case ACFT_VALUE_MASS: return body.mass;
    case ACFT_VALUE_INERTIA_X: return body.inertia.x;
    case ACFT_VALUE_INERTIA_Y: return body.inertia.y;
    case ACFT_VALUE_INERTIA_Z: return body.inertia.z;
    case ACFT_VALUE_FORCE_PER_MASS: return f.stepValue;
    case ACFT_VALUE_FUEL: return f.fuelQuantity;
    case ACFT_VALUE_BLACKOUT: return a->m_BlackoutLevel;
    // The throttle must be strictly above the normal maximum: with a maximum of 0.8, a throttle of
    // 0.8 answers 0 and one of 0.81 answers 1. An engine set without an afterburner answers 0 at
    // full throttle too.
    case ACFT_VALUE_AFTERBURNER:
      return a->m_FlightControl.m_HasAfterburner && acftControl(&f, 3) > a->m_FlightControl.GetMaxNormalThrottle() ? 1.0f : 0.0f;
    case ACFT_VALUE_WEAPON_MAX_RANGE: return a->m_MaxRange;
    case ACFT_VALUE_WEAPON_MIN_RANGE: return a->m_MinRange;
    // The amount counts only while a direction bit is set; a value left over without one reads as
    // 0.
    case ACFT_VALUE_DEPARTURE: return (f.departure & DEPART_DIRECTION) ? f.departureAmount : 0.0f;
    case ACFT_VALUE_STALL: return f.stallValue;
    default: return 0.0f;
  }
}

namespace {

// The stores hung on the working stations whose store type passes the test.
template <class Wanted>
int storesLeft(const JetbodyClass* a, Wanted wanted) {
  int n = 0;
  a->ForEachSystem([&](SystemClass* s) {
    auto* station = dynamic_cast<WeaponStationClass*>(s);
    // The store type is asked only of an active station, and a null type is skipped, so the test
    // can take its record by reference. With two stations of 2 heat missiles and one of 4 bombs,
    // the test for all stores sums 8, the heat missile test 4 and the bomb test 4.
    const WeaponTypeRecord* type = station && station->IsActive() ? station->GetStoreType() : nullptr;
    if (type && wanted(*type)) n += station->GetStoreCount();
  });
  return n;
}

}  // namespace

int JetbodyInfoTable::GetState(int id) {
  JetbodyClass* a = m_Owner;
  const AircraftFlightState& f = a->m_Flight;
  switch (id) {
    // This answers from the held-off bit alone; STATUS_PLAYER is not consulted.
    case ACFT_STATE_FLOWN_BY_AI: return (a->m_State.status & STATUS_PLAYER_HELD_OFF) != 0;
    case ACFT_STATE_AUTOPILOT: return (f.flags & FLIGHT_AUTOPILOT) != 0;
    case ACFT_STATE_FLAPS: return (f.flags & (FLIGHT_FLAPS_1 | FLIGHT_FLAPS_2)) != 0;
    case ACFT_STATE_AIRBRAKE: return (f.flags & FLIGHT_AIRBRAKE) != 0;
    case ACFT_STATE_WHEEL_BRAKES: return (f.flags & FLIGHT_WHEEL_BRAKES) != 0;
    case ACFT_STATE_GEAR_DOWN: return (f.flags & FLIGHT_GEAR_DOWN) != 0;
    case ACFT_STATE_WHEEL_ON_GROUND: return f.wheelsOnGround > 0;
    // Only the horizontal position is looked up, so an aircraft high above the field counts as
    // over it. An area index of 0 is valid, which is why the test is against -1. Without a mission
    // interface the answer is 0.
    case ACFT_STATE_OVER_AIRFIELD: {
      MSNInterface* msn = g_ObjWorld.msn;
      const Position2Class at{a->m_Body.position.x, a->m_Body.position.y};
      return msn && msn->msnFindAirfieldAreaAt(&at) != -1 ? 1 : 0;
    }
    case ACFT_STATE_RECORD_VALUE_0: return a->m_RecordValues[0];
    case ACFT_STATE_RECORD_VALUE_1: return a->m_RecordValues[1];
    case ACFT_STATE_TANK_GROUP: return f.activeTankGroup;
    // No selected store, or one that is neither unguided nor a missile, answers -1, because 0
    // could be read as a guidance type.
    case ACFT_STATE_GUIDANCE_KIND: {
      const WeaponTypeRecord* r = SelectedStoreType(a);
      return r && (r->storeKind == STORE_UNGUIDED || r->storeKind == STORE_MISSILE) ? r->guidance.guidanceType : -1;
    }
    // The target is named only when the selected store is a heat seeker and its station holds a
    // lock. All other cases answer -1, unlike the 0 that unknown ids get.
    case ACFT_STATE_HEAT_TARGET: {
      const WeaponTypeRecord* r = SelectedStoreType(a);
      const WeaponStationClass* s = acftStationByIndex(a, a->m_SelectedStation);
      return r && r->guidance.guidanceType == GUIDANCE_HEAT && s && s->IsLocked() ? s->GetTargetId() : -1;
    }
    case ACFT_STATE_DESIGNATION: return (f.weaponWord & WEAPON_DESIGNATOR_ON) != 0;
    case ACFT_STATE_WEAPON_KIND: return a->m_WeaponKind;
    case ACFT_STATE_HAS_CAMERA: return (f.systemFlags & SYSFLAG_CAMERA) != 0;
    case ACFT_STATE_HAS_DESIGNATOR: return (f.systemFlags & SYSFLAG_DESIGNATOR) != 0;
    case ACFT_STATE_HUD_MODE: return a->m_Commands.hudMode;
    case ACFT_STATE_HAS_RADIO: return a->m_Type && (a->m_Type->typeFlags & TYPE_HAS_RADIO) ? 1 : 0;
    case ACFT_STATE_MOTION_STOPPED: return (a->m_State.status & STATUS_STOPPED) != 0;
    // The flag is stored the other way round, so a clear bit means armed.
    case ACFT_STATE_WEAPONS_ARMED: return !(f.flags & FLIGHT_WEAPONS_SAFE);
    case ACFT_STATE_PILOT_KILLED: return (f.flags & FLIGHT_PILOT_KILLED) != 0;
    case ACFT_STATE_TARGET_IN_HAND: return a->m_AI.HasTargetInHand();
    case ACFT_STATE_STORES_LEFT: return storesLeft(a, [](const WeaponTypeRecord&) { return true; });
    case ACFT_STATE_HEAT_MISSILES_LEFT:
      return storesLeft(a, [](const WeaponTypeRecord& t) {
        return t.storeKind == STORE_MISSILE && t.guidance.guidanceType == GUIDANCE_HEAT;
      });
    // This counts by range, so it relies on the order of the guidance constants: a kind inserted
    // between GUIDANCE_SEMI_ACTIVE and GUIDANCE_ACTIVE_RADAR would be counted as radar guided.
    case ACFT_STATE_RADAR_MISSILES_LEFT:
      return storesLeft(a, [](const WeaponTypeRecord& t) {
        return t.storeKind == STORE_MISSILE && t.guidance.guidanceType >= GUIDANCE_SEMI_ACTIVE &&
               t.guidance.guidanceType <= GUIDANCE_ACTIVE_RADAR;
      });
    case ACFT_STATE_BOMBS_LEFT:
      return storesLeft(a, [](const WeaponTypeRecord& t) { return t.storeKind == STORE_UNGUIDED; });
    // What the radio's status report speaks of after the missiles: whether the guns can fire.
    case ACFT_STATE_GUNS_READY: return (f.weaponWord & WEAPON_GUNS) != 0;
    // Three answers: 0 when the simpler flight models are chosen or the type has no such switch, 1
    // when it has one that is idle, and 2 while blipValue is above 0.
    case ACFT_STATE_BLIP_SWITCH:
      if (g_Jetbody.options.flightModel <= 1 || !a->m_Type || !(a->m_Type->typeFlags & TYPE_PROP_BLIP_SWITCH)) return 0;
      return f.blipValue > 0.0f ? 2 : 1;
    // 61 would run the object's world entry to read its answer, and ACFT_STATE_POINTER_SET names
    // a pointer that no data of the aircraft sets: both answer 0, as every id it does not know.
    default: return 0;
  }
}



// The store type of the selected station while it holds stores of the selected type.
const WeaponTypeRecord* JetbodyInfoTable::SelectedStoreType(const JetbodyClass* a) {
  const int i = a->m_SelectedStation;
  // The index is checked before the array is read, since the selected station can lie outside it.
  // The null returned here becomes -1 in the guidance and heat target states.
  if (i < 0 || i >= ACFT_MAX_STATIONS) return nullptr;
  const StationSelectionClass& s = a->m_Commands.stations[i];
  return s.state == 2 ? s.store : nullptr;
}

namespace {

// The camera data of the first working sensor of the kind, on the aircraft or in a pod.
const CameraDataClass* sensorData(const JetbodyClass* a, uint32_t bit) {
  const CameraDataClass* found = nullptr;
  acftForEachSystemAndPod(a, [&](SystemClass* s) {
    auto* sensor = dynamic_cast<SensorSystemClass*>(s);
    // The walk cannot be stopped early, so the test on found keeps the first hit. A matching
    // sensor without camera data leaves found null, and the next one gets its chance.
    if (!found && sensor && sensor->GetPresentBit() == bit) found = sensor->GetCameraData();
  });
  return found;
}

// The summed strength of the working jammers of the kinds: noise and dual-mode ones against a
// search, deceptive and dual-mode ones against a track.
float jammerStrength(const JetbodyClass* a, bool track) {
  float sum = 0.0f;
  acftForEachSystemAndPod(a, [&](SystemClass* s) {
    auto* j = dynamic_cast<EcmJammerClass*>(s);
    if (!j || !j->IsActive()) return;
    const int kind = j->GetJammerType();
    // Dual-mode jammers count on both sides. With a dual-mode jammer of 10, a noise one of 5 and a
    // deceptive one of 3, the sum is 15 against a search and 13 against a track.
    if (kind == JAMMER_DUAL_MODE || kind == (track ? JAMMER_DECEPTIVE : JAMMER_NOISE)) sum += j->GetJammerStrength();
  });
  return sum;
}

}  // namespace

// The id decides what type the pointer has, so the caller must cast to match it. The pointer is
// cleared before the lookup and the result is 1 only when something was found, so no stale pointer
// survives a failed query.
int JetbodyInfoTable::GetObjectValue(int id, void** out) {
  if (!out) return 0;
  *out = nullptr;
  const JetbodyClass* a = m_Owner;
  switch (id) {
    case ACFT_ITEM_SELECTED_STORE: {
      // The store is known by object id, with -1 for none, and has to be turned into a pointer
      // through the object interface.
      const int store = acftSelectedStoreObject(a);
      if (store != -1 && g_ObjWorld.obj) *out = g_ObjWorld.obj->objGetObject(store);
      break;
    }
    case ACFT_ITEM_CAMERA: *out = const_cast<CameraDataClass*>(sensorData(a, SYSFLAG_CAMERA)); break;
    case ACFT_ITEM_DESIGNATOR: *out = const_cast<CameraDataClass*>(sensorData(a, SYSFLAG_DESIGNATOR)); break;
    // Only the first seat's gunsight is offered. The seat count is checked before that seat is
    // read, and the pointer leads into the type's cockpit data, not to a copy.
    case ACFT_ITEM_GUNSIGHT: {
      const CockpitFileData* file = a->m_Type ? a->m_Type->cockpit.file : nullptr;
      if (file && file->seatCount > 0 && (file->seats[0].gunsight.flags & GUNSIGHT_PRESENT))
        *out = const_cast<GunsightDataClass*>(&file->seats[0].gunsight);
      break;
    }
    case ACFT_ITEM_GUN:
      a->ForEachSystem([&](SystemClass* s) {
        auto* gun = dynamic_cast<FixedGunClass*>(s);
        // The first active gun with a gun type wins; *out itself serves as the mark that one was
        // found.
        if (!*out && gun && gun->IsActive() && gun->GetGunType()) *out = const_cast<GunTypeRecord*>(gun->GetGunType());
      });
      break;
    default: break;
  }
  return *out != nullptr;
}

// ---- combat ---------------------------------------------------------------------------------------

int JetbodyCombatTable::IsAlive() {
  const JetbodyClass* a = m_Owner;
  if (a->m_Flight.flags & FLIGHT_SHUT_DOWN) return 0;
  // With the collision option at 0, an aircraft under STATUS_PLAYER answers 0 even when undamaged,
  // so a 0 here does not prove a wreck.
  if ((a->m_State.status & STATUS_PLAYER) && g_Jetbody.options.collision == 0) return 0;
  // The comparison relies on the damage states rising in severity up to DAMAGE_DESTROYED.
  return a->m_Active && a->m_State.damageState < DAMAGE_DESTROYED;
}

float JetbodyCombatTable::GetRadius() { return m_Owner->m_CombatTable.GetRadius(); }
int JetbodyCombatTable::IsPointInside(const PositionClass* p) { return m_Owner->m_CombatTable.IsPointInside(p); }
int JetbodyCombatTable::IntersectSegment(const PositionClass* p0, const PositionClass* p1, PositionClass* hit) {
  return m_Owner->m_CombatTable.IntersectSegment(p0, p1, hit);
}
int JetbodyCombatTable::HitsSegment(const PositionClass* p0, const PositionClass* p1) {
  return m_Owner->m_CombatTable.HitsSegment(p0, p1);
}
int JetbodyCombatTable::ReportCollision(int otherId, float distance, int flag) {
  return m_Owner->CheckContact(otherId, distance, flag);
}
void JetbodySignatureTable::NotifyRadarContact(int observerId, int level) {
  m_Owner->NotifyIlluminated(observerId, level);
}
void JetbodyCombatTable::NotifyKilledBy(int killerId) { m_Owner->m_CombatTable.NotifyKilledBy(killerId); }
void JetbodyCombatTable::ClearTarget() {
  // Id and value are cleared together, so that GetTargetID and GetTargetValue agree that there is
  // no target.
  m_Owner->m_TargetId = -1;
  m_Owner->m_TargetValue = 0.0f;
}
int JetbodyCombatTable::GetTargetID() { return m_Owner->m_TargetId; }
float JetbodyCombatTable::GetTargetValue() { return m_Owner->m_TargetValue; }

// ---- signatures -------------------------------------------------------------------------------------

void JetbodySignatureTable::GetCenter(PositionClass* out) {
  if (out) *out = m_Owner->m_Body.position;
}

void JetbodySignatureTable::GetTopPoint(PositionClass* out) { m_Owner->m_SignatureTable.GetTopPoint(out); }

// A heat seeker sees the hottest jet or propeller engine toward it, else the centre.
void JetbodySignatureTable::GetApparentPosition(PositionClass* out, const PositionClass*) {
  if (!out) return;
  *out = m_Owner->m_Body.position;
  const AircraftFlightState& f = m_Owner->m_Flight;
  // Starting below zero lets an engine with a heat factor of 0 still replace the centre as the
  // apparent position.
  float best = -1.0f;
  for (int i = 0; i < f.engines.count; ++i) {
    EngineClass* e = f.engines.engines[i];
    // Rocket engines are passed over. Of two equally hot engines the first is kept, so the answer
    // does not jump between them.
    if (!e || dynamic_cast<RocketEngineClass*>(e) || e->GetHeatFactor() <= best) continue;
    best = e->GetHeatFactor();
    e->GetExhaustWorldPosition(out);
  }
}

float JetbodySignatureTable::GetVisibleDistance() {
  return m_Owner->m_Type ? m_Owner->m_Type->detection.maxVisibleDistance : 0.0f;
}

float JetbodySignatureTable::GetHeatSignature(const PositionClass*) {
  const AircraftFlightState& f = m_Owner->m_Flight;
  // The sum starts at 1, so an aircraft with cold engines still has a signature. Two engines of
  // 0.5 each and a modifier of 1.5 give (1 + 0.5 + 0.5) * 1.5 = 3. The observer's position plays
  // no part.
  float heat = 1.0f;
  for (int i = 0; i < f.engines.count; ++i) {
    EngineClass* e = f.engines.engines[i];
    // Jet and propeller engines: a rocket's plume is the rocket's own.
    if (e && !dynamic_cast<RocketEngineClass*>(e)) heat += e->GetHeatFactor();
  }
  return heat * (m_Owner->m_Type ? m_Owner->m_Type->detection.heatSignatureModifier : 1.0f);
}

float JetbodySignatureTable::GetRadarCrossSection(const PositionClass*) {
  // The cross section grows with the square of the bounding radius: a radius of 10 with a modifier
  // of 1 gives 4, and a radius of 20 gives 16. It is the same from all directions.
  const float r = m_Owner->m_Sphere.radius;
  return 0.04f * (m_Owner->m_Type ? m_Owner->m_Type->detection.radarCrossSectionModifier : 1.0f) * r * r;
}

void JetbodySignatureTable::MarkDetected() { m_Owner->m_SignatureTable.MarkDetected(); }
int JetbodySignatureTable::GetDetectedPosition(PositionClass* out) { return m_Owner->m_SignatureTable.GetDetectedPosition(out); }
int JetbodySignatureTable::IsJamming() {
  return (m_Owner->m_Flight.stepFlags & (STEP_NOISE_JAMMING | STEP_DECEPTIVE_JAMMING)) != 0;
}
float JetbodySignatureTable::GetJammingToward(const PositionClass*) {
  // The step flag gates the sum, so working jammers answer 0 until noise jamming is under way. The
  // deceptive counterpart below works alike for a track.
  return (m_Owner->m_Flight.stepFlags & STEP_NOISE_JAMMING) ? jammerStrength(m_Owner, false) : 0.0f;
}
float JetbodySignatureTable::GetJammingStrength(BaseObjectClass*) {
  return (m_Owner->m_Flight.stepFlags & STEP_DECEPTIVE_JAMMING) ? jammerStrength(m_Owner, true) : 0.0f;
}

// ---- the radar, for a type that has one ------------------------------------------------------------

namespace {
// This gates the radar methods below. A type without the radar bit reads as strength 0, state 0
// and target -1, and the two setters leave its radar member untouched.
int hasRadar(const JetbodyClass* a) { return a->Type() && (a->Type()->detection.flags & DETECT_AIR_INTERCEPT_RADAR); }
}  // namespace

float JetbodySignatureTable::GetRadarStrengthAt(const PositionClass* at, int lineOfSight) {
  return hasRadar(m_Owner) ? m_Owner->m_Radar.GetTargetQuality(at, lineOfSight) : 0.0f;
}
int JetbodySignatureTable::GetRadarState() { return hasRadar(m_Owner) ? m_Owner->m_Radar.GetState() : 0; }
int JetbodySignatureTable::GetRadarTargetID() {
  if (!hasRadar(m_Owner)) return -1;
  BaseObjectClass* t = m_Owner->m_Radar.GetTarget();
  // A target that is no longer active is reported as -1, even though the radar still holds its
  // pointer.
  return t && t->IsActive() ? t->GetID() : -1;
}
void JetbodySignatureTable::SetRadarMode(int state) {
  if (hasRadar(m_Owner)) m_Owner->m_Radar.SetState(state);
}
void JetbodySignatureTable::SetRadarTarget(int id) {
  if (hasRadar(m_Owner)) m_Owner->m_Radar.SetTarget(id);
}
