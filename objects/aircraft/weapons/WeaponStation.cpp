/*
 * Runs one weapon station of an aircraft from loading to release. Load reads the station's loadout
 * entry, creates the stores and any rack, pod or tank as mounted objects, and gives some pods a
 * system of their own. Each Update then moves the bay doors, finds a target for the selected
 * station and releases or jettisons, while UpdateForces adds the mass and drag of what still hangs
 * there. The loadout bytes and the station table belong to the aircraft's flight state, so release
 * and jettison write the new count and state back to them. Stores leave from the end of m_Items.
 */
#include "WeaponStation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "AircraftGuns.h"
#include "Ballistics.h"
#include "DamageData.h"
#include "AircraftModule.h"
#include "Commands.h"
#include "FlightModel.h"
#include "ForceFeedback.h"
#include "IrGrowlTone.h"
#include "JetbodyClass.h"
#include "ObjectAIClass.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "interfaces/avn.h"
#include "interfaces/gfx.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/ter.h"
#include "interfaces/weapons.h"
#include "systems/AircraftSystems.h"
#include "systems/EquipmentSystems.h"

namespace {

RocketunitTypeListClass* weaponList() { return static_cast<RocketunitTypeListClass*>(g_ObjWorld.missileTypes); }

// Null for a missing list, a negative index or a type the list does not give, so a bad index in a
// loadout reads as no store.
const WeaponTypeRecord* weaponType(int index) {
  WeaponTypeRecord* r = nullptr;
  RocketunitTypeListClass* list = weaponList();
  if (!list || index < 0 || !list->GetType(index, &r)) return nullptr;
  return r;
}

// Null for a negative id or without an object interface. The cast from void* is unchecked, so T
// must be the interface that belongs to kind; p starts as null so that a request that sets nothing
// also gives null.
template <class T>
T* objectInterface(int id, int kind) {
  void* p = nullptr;
  if (id < 0 || !g_ObjWorld.obj) return nullptr;
  g_ObjWorld.obj->objGetObjectInterface(id, kind, &p);
  return static_cast<T*>(p);
}

bool isPlayer(const ObjectStateBlock* owner) { return owner && (owner->status & STATUS_PLAYER); }

int ownId(const ObjectStateBlock* owner) { return owner && owner->object ? owner->object->GetID() : -1; }

// The AI pilot keeps no skill level yet: every AI pilot flies as a Regular (2).
int aiSkill(const ObjectStateBlock*) { return 2; }

// The AI's current target of the aircraft (the player's designation for the player's).
int aiTarget(const ObjectStateBlock* owner) {
  if (!owner) return -1;
  // The controller's answer is final, even when it is -1; the combat interface is asked only for
  // an aircraft without a controller.
  if (owner->controller) return owner->controller->GetTargetID();
  auto* combat = owner->object ? objectInterface<ObjectCombatClass>(owner->object->GetID(), OBJECT_KIND_COMBAT) : nullptr;
  return combat ? combat->GetTargetID() : -1;
}

// An active object without a combat interface counts as alive, since nothing can say that it was
// destroyed.
bool alive(int id) {
  BaseObjectClass* o = id >= 0 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr;
  if (!o || !o->IsActive()) return false;
  auto* combat = objectInterface<ObjectCombatClass>(id, OBJECT_KIND_COMBAT);
  return !combat || combat->IsAlive();
}

// A mask of 0 gives false, as does an id of -1, so callers may pass a target that was not found.
bool hasFlag(int id, int mask) {
  BaseObjectClass* o = id >= 0 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr;
  return o && mask && (o->GetFlags() & mask);
}

// The rows are right, forward and up, with the angles in radians. Zero angles give the identity; a
// yaw of 90 degrees makes forward (1, 0, 0) and right (0, -1, 0). The roll comes last, about the
// forward axis, so it never changes where the store points.
MatrixClass orientationOf(const VectorClass& angles, float extraRoll) {
  // Yaw, pitch, roll of the station in the aircraft's axes.
  MatrixClass m;
  const float cy = std::cos(angles.x), sy = std::sin(angles.x);
  const float cp = std::cos(angles.y), sp = std::sin(angles.y);
  const float r = angles.z + extraRoll;
  const float cr = std::cos(r), sr = std::sin(r);
  const VectorClass forward{sy * cp, cy * cp, sp};
  const VectorClass right0{cy, -sy, 0.0f};
  const VectorClass up0{-sy * sp, -cy * sp, cp};
  const VectorClass right = right0 * cr + up0 * sr;
  const VectorClass up = up0 * cr - right0 * sr;
  m.row[0] = right;
  m.row[1] = forward;
  m.row[2] = up;
  return m;
}

// Bombs leave pushed by the ejector; missiles and rockets slide off their rails. By kind: the
// rocket bit of the type flags is also the air-to-ground selection class, which every bomb has.
bool railLaunched(const WeaponTypeRecord* t) {
  return t && (t->storeKind == STORE_MISSILE || t->storeKind == STORE_ROCKET_POD);
}

}  // namespace

// The capability bit of a store, which Load ORs into the aircraft's weapon word. It is 0 for null,
// for guidance outside the tested values and for kinds without a class, such as a rack. Publish
// narrows it to 16 bits, so a new class has to fit there too.
int acftStationWeaponClass(const WeaponTypeRecord* t) {
  if (!t) return 0;
  switch (t->storeKind) {
    case STORE_UNGUIDED: return CAPABILITY_BOMBS;
    case STORE_ROCKET_POD: return CAPABILITY_ROCKETS;
    case STORE_MISSILE: {
      const int seeker = t->guidance.guidanceType;
      // A missile without guidance is aimed and counted like a rocket, so it shares the rockets'
      // bit.
      if (seeker == GUIDANCE_NONE) return CAPABILITY_ROCKETS;
      if (seeker >= 2 && seeker <= 8) return CAPABILITY_GUIDED_GROUND;
      if (seeker == GUIDANCE_GROUND_SEEKER) return CAPABILITY_ANTI_RADAR;
      if (seeker == GUIDANCE_HEAT)
        return (t->missile.guidanceFlags & GUIDANCE_FLAG_ALL_ASPECT) ? CAPABILITY_ALL_ASPECT_IR : CAPABILITY_REAR_IR;
      if (seeker >= GUIDANCE_SEMI_ACTIVE && seeker <= GUIDANCE_ACTIVE_RADAR) return CAPABILITY_RADAR_MISSILES;
      return 0;
    }
    default: return 0;
  }
}

WeaponStationClass::WeaponStationClass(const WeaponStationDataClass* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Record(record) {
  std::fill(std::begin(m_Items), std::end(m_Items), -1);
  if (record) m_Position = record->attachmentPosition;
  // Loading comes last because it reads the record and places the stores on the owner's body; the
  // owner's flight state, loadout and body have to be there before the station is constructed.
  Load();
}

WeaponStationClass::~WeaponStationClass() { Unload(); }

int WeaponStationClass::InModelList() {
  // An internal station with a door animation must stay in the model list even when it is empty,
  // because UpdateModel moves its doors. Otherwise the attached system decides.
  if (m_Record && m_Record->stationType == STATION_INTERNAL && m_Record->bombBayAnimationIndex >= 0) return 1;
  return m_System ? m_System->InModelList() : 0;
}

// ---- loading ------------------------------------------------------------------------------------------------

void WeaponStationClass::WriteEntry(int storeType, int rackType, int count, int state) {
  AircraftFlightState* f = acftFlightState(m_Owner);
  const int i = GetStationIndex();
  // A station with a bad index is still constructed and merely loads nothing, so each access to
  // the tables tests the index again.
  if (!f || i < 0 || i >= ACFT_MAX_STATIONS) return;
  LoadoutStationClass e{storeType, rackType, static_cast<int16_t>(count), static_cast<int16_t>(state)};
  // The loadout is a plain byte array, so entries are copied in and out whole instead of being
  // reached through a cast pointer.
  std::memcpy(f->loadout + i * sizeof e, &e, sizeof e);
}

int WeaponStationClass::GetEntryState() const {
  const AircraftFlightState* f = acftFlightState(m_Owner);
  const int i = GetStationIndex();
  if (!f || i < 0 || i >= ACFT_MAX_STATIONS) return 0;
  LoadoutStationClass e;
  std::memcpy(&e, f->loadout + i * sizeof e, sizeof e);
  return e.m_Value;
}

// Changes only the state of the loadout entry, and its count when the state is 0; the types must
// have been written by WriteEntry. For a state other than 0 the station table receives the present
// m_StoreType, so that member has to be right before the call. State 0 publishes a null store
// whatever m_StoreType holds.
void WeaponStationClass::Publish(int state) {
  AircraftFlightState* f = acftFlightState(m_Owner);
  const int i = GetStationIndex();
  if (!f || i < 0 || i >= ACFT_MAX_STATIONS) return;
  LoadoutStationClass e;
  std::memcpy(&e, f->loadout + i * sizeof e, sizeof e);
  e.m_Value = static_cast<int16_t>(state);
  if (state == 0) e.m_Quantity = 0;
  std::memcpy(f->loadout + i * sizeof e, &e, sizeof e);
  if (AircraftCommandState* c = f->commands) {
    StationSelectionClass& s = c->stations[i];
    s.state = static_cast<int16_t>(state);
    s.store = state ? m_StoreType : nullptr;
    s.weaponClass = static_cast<int16_t>(state ? acftStationWeaponClass(m_StoreType) : 0);
  }
}

// The offset is in body axes: it gives the world point of creation and is then the mount's own
// offset, so both agree from the start. The result is -1 when nothing can be made; an object
// without a mount interface is returned as it is, unmounted. UpdateMounted comes last so that it
// works from the carrier, offset and orientation just set.
int WeaponStationClass::CreateStore(int typeIndex, const VectorClass& offset, const MatrixClass& orientation,
                                    int shown) {
  OBJInterface* obj = g_ObjWorld.obj;
  if (!obj || g_Jetbody.missileClass < 0 || !m_Owner || !m_Owner->body) return -1;
  MissileCreationRecord r{};
  r.typeIndex = typeIndex;
  r.modelId = -1;
  r.launcherId = ownId(m_Owner);
  PositionClass at;
  m_Owner->body->BodyToWorldPoint(at, offset);
  r.position[0] = at.x, r.position[1] = at.y, r.position[2] = at.z;
  r.sourceId = -1;
  const int id = obj->objCreateObject(g_Jetbody.missileClass, g_Jetbody.missileGroup, &r);
  auto* mount = objectInterface<ObjectMountClass>(id, OBJECT_KIND_MOUNT);
  if (!mount) return id;
  mount->SetCarrier(m_Owner->object);
  mount->SetMountOffset(&offset);
  mount->SetMountOrientation(&orientation);
  mount->SetShown(shown);
  mount->SetMounted(1);
  mount->UpdateMounted();
  return id;
}

void WeaponStationClass::MakeSystem(SystemDataClass* record) {
  if (!record) return;
  record->centre = m_Record->attachmentPosition;
  record->boxMax = m_Record->attachmentPosition + VectorClass{0.3f, m_HalfLength, 0.3f};
  record->boxMin = m_Record->attachmentPosition - VectorClass{0.3f, m_HalfLength, 0.6f};
  record->radius = std::max(0.3f, m_HalfLength);
  record->structurePoints = 1.0f;
  m_SystemRecord = record;
  m_System = SystemClass::CreateByType(record, m_Owner);
  if (m_System) m_System->SetIndices(-1, GetComponentIndex());
  if (auto* input = dynamic_cast<AircraftStepInput*>(m_System)) input->LinkStep(LinkedStep());
}

// Passes the step on to a system that is already attached; MakeSystem does the same for one made
// later, so linking and loading may come in either order.
void WeaponStationClass::LinkStep(const AircraftStepContext* step) {
  AircraftStepInput::LinkStep(step);
  if (auto* input = dynamic_cast<AircraftStepInput*>(m_System)) input->LinkStep(step);
}

// Hangs the stores in one of three ways: one directly on the station, several on a rack's
// positions, or several at the bay's own positions. m_Count ends as the number really created,
// which can be less than count, and Load writes that number back to the entry.
void WeaponStationClass::LoadStores(const WeaponTypeRecord* rack, int rackIndex, int count) {
  const WeaponStationDataClass* d = m_Record;
  const bool missile = m_StoreType->storeKind == STORE_MISSILE;
  const MatrixClass orientation = orientationOf(d->attachmentAngles, missile ? d->missileRollAngle : 0.0f);
  m_StoreOrientation = orientation;
  const VectorClass base = d->attachmentPosition - VectorClass{0.0f, 0.0f, m_HalfLength > 0.0f ? 0.0f : 0.0f};
  // Lowers a store by half its diameter so that its upper side, not its centre, meets the
  // attachment point: a diameter of 0.4 lowers it by 0.2.
  const VectorClass drop{0.0f, 0.0f, -std::max(0.0f, m_StoreType->diameter * 0.5f)};
  auto place = [&](const VectorClass& at) {
    // Guards the fixed arrays m_Items and m_Offsets.
    if (m_Count >= STATION_MAX_STORES) return;
    const int id = CreateStore(m_StoreIndex, at, orientation, 1);
    if (id < 0) return;  // a store that cannot be made is skipped
    m_Offsets[m_Count] = at;
    m_Items[m_Count++] = id;
  };
  // A single store hangs straight on the station even when the entry names a rack. No rack object
  // is made then, and m_CarrierId stays -1, which also keeps the rack's mass and drag out of
  // UpdateForces.
  if (count == 1) {
    place(base + drop);
  } else if (rack) {
    m_CarrierOffset = base;
    m_CarrierOrientation = orientationOf(d->attachmentAngles, 0.0f);
    m_CarrierId = CreateStore(rackIndex, base, m_CarrierOrientation, 1);
    const bool right = d->attachmentPosition.x > 0.0f;
    const int slots = std::min(rack->rack.positionCount, RACK_POSITIONS);
    // A slot that is skipped does not use up a store; the loop goes on until count stores hang or
    // the slots run out.
    for (int k = 0; k < slots && m_Count < count; ++k) {
      VectorClass p{rack->rack.positions[k][0], rack->rack.positions[k][1], rack->rack.positions[k][2]};
      // Rack positions are given for the left side and mirrored on the right. A slot at x = -0.3
      // lies outside on a left station; on a right one it becomes +0.3, outside again. A slot at x
      // = 0 is neither inside nor outside and passes both flags.
      if (right) p.x = -p.x;
      const bool outside = right ? p.x > 0.0f : p.x < 0.0f;
      const bool inside = right ? p.x < 0.0f : p.x > 0.0f;
      if ((d->flags & STATION_RACK_OUTSIDE_ONLY) && inside) continue;
      if ((d->flags & STATION_RACK_INSIDE_ONLY) && outside) continue;
      place(base + p + drop);
    }
  } else if (d->stationType == STATION_INTERNAL) {
    // The limit is the lower of the entry's count and the record's own number of positions, which
    // is itself held to the size of the position array.
    const int n = std::min<int>(count, std::clamp<int>(d->weaponCount, 0, ACFT_MAX_STATION_WEAPONS));
    for (int k = 0; k < n; ++k) place(d->weaponPositions[k] + drop);
  }
  // Several stores on an external station without a rack: none are placed.
}

// Hangs a pod or tank as the carrier and then gives it its contents. A rocket pod turns
// m_StoreType and m_StoreIndex into those of its rocket and fills m_Items; the other kinds leave
// m_Count at 0 and work through an attached system. m_CarrierType therefore keeps the type that
// was really hung on the station.
void WeaponStationClass::LoadCarrier(int typeIndex) {
  const WeaponStationDataClass* d = m_Record;
  const WeaponTypeRecord* t = m_StoreType;
  const MatrixClass orientation = orientationOf(d->attachmentAngles, 0.0f);
  const VectorClass at = d->attachmentPosition - VectorClass{0.0f, 0.0f, std::max(0.0f, t->diameter * 0.5f)};
  m_CarrierOffset = at;
  m_CarrierOrientation = m_StoreOrientation = orientation;
  m_CarrierId = CreateStore(typeIndex, at, orientation, 1);
  m_CarrierType = t;
  AircraftFlightState* f = acftFlightState(m_Owner);
  switch (t->storeKind) {
    case STORE_ROCKET_POD: {
      // The pod's rockets are its items, hidden inside it.
      const WeaponTypeRecord* rocket = weaponType(t->pod.rocketIndex);
      if (!rocket) break;
      m_StoreType = rocket;
      m_StoreIndex = t->pod.rocketIndex;
      // The round count comes from type data and is held to the size of m_Items.
      const int n = std::clamp(t->pod.roundCount, 0, STATION_MAX_STORES);
      for (int k = 0; k < n; ++k) {
        // When there are more rounds than tubes they share them: round ROCKET_POD_TUBES lies in
        // tube 0 again.
        const int tube = k % ROCKET_POD_TUBES;
        const VectorClass p = at + VectorClass{t->pod.tubes[tube][0], t->pod.tubes[tube][1], t->pod.tubes[tube][2]};
        const int id = CreateStore(m_StoreIndex, p, orientation, g_Jetbody.options.objectDetail > 0 ? 0 : 0);
        if (id < 0) continue;
        m_Offsets[m_Count] = p;
        m_Items[m_Count++] = id;
      }
      break;
    }
    case STORE_GUN_POD: {
      auto* g = new (std::nothrow) FixedGunDataClass;
      // If the allocation fails, the pod still hangs there with its mass and drag, but without a
      // gun.
      if (!g) break;
      g->type = SYS_FIXED_GUN;
      std::snprintf(g->gunTypeName, sizeof g->gunTypeName, "%s", t->gunPod.gunName);
      g->tracerLoading = 6;
      g->gunGroup = d->groupIndex + 1;
      g->controlIndex = 12;  // the primary trigger
      g->ammunition = 500;
      g->muzzlePosition = at + VectorClass{0.0f, t->length * 0.5f, 0.0f};
      g->aimDirection = orientation.row[1];
      MakeSystem(g);
      if (auto* gun = dynamic_cast<FixedGunClass*>(m_System)) gun->SetPodStation(GetStationIndex());
      break;
    }
    case STORE_SENSOR_POD: {
      // The kind picks the system: 0 to 2 a jammer that is told the kind, 3 a dispenser with 30
      // flares and 30 chaff, 4 a laser designator, 6 and 7 a camera. Another kind, such as 5, is
      // carried with no system at all.
      const int kind = t->sensorPod.podKind;
      if (kind >= 0 && kind <= 2) {
        auto* j = new (std::nothrow) EcmJammerDataClass;
        if (j) j->type = SYS_ECM_JAMMER, j->kind = kind, j->strength = 1.0f;
        MakeSystem(j);
      } else if (kind == 3) {
        auto* c = new (std::nothrow) DecoyDispenserDataClass;
        if (c) c->type = SYS_DECOY_DISPENSER, c->ejectPosition = at, c->flares = 30, c->chaff = 30;
        MakeSystem(c);
      } else if (kind == 4 || kind == 6 || kind == 7) {
        auto* s = new (std::nothrow) SensorSystemDataClass;
        if (s) s->type = kind == 4 ? SYS_LASER_DESIGNATOR : SYS_EO_CAMERA;
        MakeSystem(s);
      }
      break;
    }
    case STORE_DROP_TANK: {
      auto* tank = new (std::nothrow) FuelTankDataClass;
      if (!tank) break;
      tank->type = SYS_FUEL_TANK;
      tank->capacity = t->tank.contentMass;
      tank->internal = 0;
      // One above the type's highest tank id, so that it cannot be taken for a built-in tank: a
      // highest id of 3 gives 4. Without a type it is 1.
      tank->tankIndex = static_cast<int16_t>(f && f->type ? f->type->highestFuelTankId + 1 : 1);
      MakeSystem(tank);
      if (f) f->flags |= FLIGHT_DROP_TANKS;
      break;
    }
    default: break;
  }
}

// Builds the station from its loadout entry. It overwrites m_Count and m_CarrierId without
// removing anything, so it may run only on a new station or after Unload; otherwise the old
// objects would stay in the world with nobody holding their ids.
void WeaponStationClass::Load() {
  m_Count = 0;
  m_CarrierId = -1;
  m_StoreType = m_CarrierType = nullptr;
  m_StoreIndex = m_CarrierIndex = -1;
  m_TargetId = -1;
  m_Ready = m_LockReady = 0;
  m_MaskBits = 0;
  const WeaponStationDataClass* d = m_Record;
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!d || !f) return;
  const int i = d->stationIndex;
  if (i < 0 || i >= ACFT_MAX_STATIONS) {
    shellPrintf("Jetbody: a weapon station's StationID %d is outside 1..32; it loads nothing", i + 1);
    return;
  }
  LoadoutStationClass e;
  std::memcpy(&e, f->loadout + i * sizeof e, sizeof e);
  // A negative type is an ordinary empty station: it returns without a message and leaves the
  // entry as it is.
  if (e.m_WeaponType < 0) return;
  if (e.m_Quantity < 1 || e.m_Quantity > STATION_MAX_COUNT) {
    shellPrintf("Jetbody: station %d: a count of %d loads nothing", i + 1, e.m_Quantity);
    WriteEntry(-1, -1, 0, 0);
    return;
  }
  const WeaponTypeRecord* store = weaponType(e.m_WeaponType);
  const WeaponTypeRecord* rack = e.m_RackType >= 0 ? weaponType(e.m_RackType) : nullptr;
  // A bad rack clears the store along with it; the store is not hung without its rack.
  if (!store || (e.m_RackType >= 0 && (!rack || rack->storeKind != STORE_RACK))) {
    shellPrintf("Jetbody: station %d: a store or rack type not in the weapon list is cleared", i + 1);
    WriteEntry(-1, -1, 0, 0);
    Publish(0);
    return;
  }
  // These must be set before anything is placed: LoadStores reads the type and its index, and
  // MakeSystem reads the half length.
  m_StoreType = store;
  m_StoreIndex = e.m_WeaponType;
  m_HalfLength = store->length * 0.5f;
  m_ReleaseInterval = store->releaseInterval;
  m_Orientation = orientationOf(d->attachmentAngles, 0.0f);
  if (store->storeKind == STORE_UNGUIDED || store->storeKind == STORE_MISSILE) {
    if (rack) m_CarrierType = rack, m_CarrierIndex = e.m_RackType;
    LoadStores(rack, e.m_RackType, e.m_Quantity);
    // The count and the entry follow the stores placed.
    if (m_Count == 0) {
      m_StoreType = nullptr;
      WriteEntry(-1, -1, 0, 0);
      Publish(0);
      return;
    }
    WriteEntry(e.m_WeaponType, e.m_RackType, m_Count, 1);
  } else {
    m_CarrierIndex = e.m_WeaponType;
    LoadCarrier(e.m_WeaponType);
    // A rocket pod is entered under the pod's type but with the number of its rockets; any other
    // carrier counts as 1.
    WriteEntry(e.m_WeaponType, -1, store->storeKind == STORE_ROCKET_POD ? m_Count : 1, 1);
  }
  // Rearm compares with this count and loads it again. It is 0 for tanks, gun pods and sensor
  // pods.
  m_LoadedCount = m_Count;
  // Taken after loading, when m_StoreType may have become the pod's rocket, so a rocket pod is
  // classed by what it fires. A gun pod adds the guns' bit through its attached system.
  m_MaskBits = acftStationWeaponClass(m_StoreType);
  if (m_System && dynamic_cast<FixedGunClass*>(m_System)) m_MaskBits |= CAPABILITY_GUNS;
  f->weaponWord |= m_MaskBits;
  if (d->nodeId != -1 && m_Owner->model) m_Owner->model->SetNodeVisible(d->nodeId, 1), m_HasPylon = 1;
  Publish(1);
  // Last, because it copies the offsets at which the stores were placed.
  BeginPylonGeometry();
}

// ---- moving and rotating pylons ------------------------------------------------------------------

// Where the pylon node is now and how it is turned, in body axes from the centre of gravity.
bool WeaponStationClass::PylonPose(VectorClass* at, MatrixClass* axes) const {
  ModelClass* model = m_Owner ? m_Owner->model : nullptr;
  const RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr;
  // False means that there is no pose to follow, and the callers then leave the stores where they
  // are.
  if (!model || !body || m_Record->nodeId == -1) return false;
  VectorClass offset{}, local{};
  model->GetNodeOffset(m_Record->nodeId, &offset);
  body->WorldToBodyVector(local, offset);
  // The model's origin lies at the type's centre of gravity taken back.
  const AircraftFlightState* f = acftFlightState(m_Owner);
  *at = f && f->type ? local - f->type->cgPosition : local;
  MatrixClass world = MatrixClass::Identity();
  model->GetNodeWorldOrientation(m_Record->nodeId, &world);
  // The node's axes are brought from the world into body axes, so the attitude of the aircraft
  // drops out and only the pylon's own turning is left.
  for (int i = 0; i < 3; ++i) body->WorldToBodyVector(axes->row[i], world.row[i]);
  return true;
}

// Remembers the pylon's pose and the stores' offsets as loaded. UpdateSystem starts from these
// each time and not from the last frame's result, so rounding does not add up over a flight.
void WeaponStationClass::BeginPylonGeometry() {
  m_PylonGeometry = 0;
  if (!(m_Record->flags & STATION_MOVING_PYLON) || (m_Count == 0 && m_CarrierId < 0)) return;
  if (!PylonPose(&m_PylonBase, &m_PylonBaseAxes)) return;
  std::copy(std::begin(m_Offsets), std::end(m_Offsets), std::begin(m_LoadedOffsets));
  m_PylonGeometry = 1;
}

// A vector of the stores' frame as the pylon has turned since loading.
VectorClass WeaponStationClass::Turned(const VectorClass& v, const MatrixClass& now) const {
  // The dot products are the parts of v along the pylon's axes at loading; the same parts are then
  // laid along its present axes. If forward now points where right did, a vector along the old
  // forward comes out along the old right. Unchanged axes give v back.
  return now.row[0] * v.Dot(m_PylonBaseAxes.row[0]) + now.row[1] * v.Dot(m_PylonBaseAxes.row[1]) +
         now.row[2] * v.Dot(m_PylonBaseAxes.row[2]);
}

// After the model is posed: the stores and the carrier follow the pylon node, turning with it
// on a rotating pylon.
void WeaponStationClass::UpdateSystem() {
  VectorClass now{};
  MatrixClass axes;
  if (!m_PylonGeometry || !PylonPose(&now, &axes)) return;
  // The mask may hold more than one bit, and all of them must be set for the pylon to count as
  // rotating.
  const bool turns = (m_Record->flags & STATION_ROTATING_PYLON) == STATION_ROTATING_PYLON;
  auto follow = [&](int id, const VectorClass& loaded, const MatrixClass& orientation) {
    // A pylon that only moves shifts the store by its own shift: from (2, 0, 0) to (2, 0.5, 0) a
    // store loaded at (2, 1, 0) goes to (2, 1.5, 0). A rotating one swings the store's distance
    // from the pylon as well.
    const VectorClass at = turns ? now + Turned(loaded - m_PylonBase, axes) : loaded + (now - m_PylonBase);
    if (auto* mount = objectInterface<ObjectMountClass>(id, OBJECT_KIND_MOUNT)) {
      mount->SetMountOffset(&at);
      if (turns) {
        MatrixClass m;
        for (int i = 0; i < 3; ++i) m.row[i] = Turned(orientation.row[i], axes);
        mount->SetMountOrientation(&m);
      }
      mount->UpdateMounted();
    }
    // Returned even without a mount, because m_Offsets also serves the release point and the
    // ground test.
    return at;
  };
  for (int k = 0; k < m_Count; ++k) m_Offsets[k] = follow(m_Items[k], m_LoadedOffsets[k], m_StoreOrientation);
  // The result is not kept: m_CarrierOffset has to remain the loaded offset from which the next
  // frame starts.
  if (m_CarrierId >= 0) follow(m_CarrierId, m_CarrierOffset, m_CarrierOrientation);
}

// Removes the objects and the attached system but leaves the loadout entry and the published state
// alone; a station that lives on needs a new entry or another Load. A second call finds nothing
// left to remove.
void WeaponStationClass::Unload() {
  OBJInterface* obj = g_ObjWorld.obj;
  for (int k = 0; k < m_Count; ++k)
    if (obj && m_Items[k] >= 0) obj->objRemoveObject(m_Items[k]);
  if (obj && m_CarrierId >= 0) obj->objRemoveObject(m_CarrierId);
  std::fill(std::begin(m_Items), std::end(m_Items), -1);
  m_Count = 0;
  m_CarrierId = -1;
  delete m_System;
  m_System = nullptr;
  delete m_SystemRecord;
  m_SystemRecord = nullptr;
}

int WeaponStationClass::Rearm() {
  // A station with its full count is left alone. Pods and tanks without items have a loaded count
  // of 0 and so are exchanged for fresh ones each time; a station that never held anything fails
  // the test of m_StoreIndex below.
  if (!m_Record || (m_Count >= m_LoadedCount && m_LoadedCount > 0)) return 0;
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return 0;
  const int i = GetStationIndex();
  if (i < 0 || i >= ACFT_MAX_STATIONS || m_StoreIndex < 0) return 0;
  // While a pod is carried, m_StoreIndex may name the rocket inside it, so the carrier's index is
  // the one to load again. With a rack the store itself is meant, and the rack goes into its own
  // field. m_StoreIndex outlives the last release, so an empty station still knows its store.
  const int store = m_CarrierIndex >= 0 && m_CarrierType && m_CarrierType->storeKind != STORE_RACK ? m_CarrierIndex
                                                                                                  : m_StoreIndex;
  const int rack = m_CarrierType && m_CarrierType->storeKind == STORE_RACK ? m_CarrierIndex : -1;
  const int count = m_LoadedCount > 0 ? m_LoadedCount : 1;
  Unload();
  WriteEntry(store, rack, count, 1);
  Load();
  return m_Count > 0 || m_CarrierId >= 0;
}

// ---- mass, drag, doors ---------------------------------------------------------------------------------

float WeaponStationClass::DragArea(const WeaponTypeRecord* t) const {
  // The player's jet feels a store's drag rise through the transonic; AI jets keep the
  // subsonic figure, which is cheaper and flies them the same.
  const AircraftFlightState* f = acftFlightState(m_Owner);
  if (!isPlayer(m_Owner) || !f || !m_Owner->body) return t->referenceArea * t->subsonicDrag;
  return t->referenceArea * balDragCoefficient(m_Owner->body->position.z, f->mach, t);
}

// With collisions on, a store that drags along the ground is torn off with everything on the
// station.
bool WeaponStationClass::StoreTouchesGround() const {
  TERInterface* ter = g_ObjWorld.ter;
  if (!ter || !m_Owner->body || (m_Count == 0 && m_CarrierId < 0)) return false;
  const RigidBodyClass& body = *m_Owner->body;
  auto below = [&](const VectorClass& offset, float radius) {
    PositionClass at;
    body.BodyToWorldPoint(at, offset);
    // Compares the underside with the terrain: a store of diameter 0.4 whose centre is 0.15 above
    // the ground is 0.05 below it and touches.
    return at.z - radius < ter->terGetHeight(at.x, at.y);
  };
  for (int k = 0; k < m_Count; ++k)
    if (below(m_Offsets[k], m_StoreType ? m_StoreType->diameter * 0.5f : 0.0f)) return true;
  if (m_CarrierId >= 0 && m_CarrierType) {
    const float r = std::max(0.0f, m_CarrierType->diameter * 0.5f);
    // The carrier hangs half its diameter below the attachment point, so the height tested is a
    // full diameter below it when the aircraft is level.
    if (below(m_Record->attachmentPosition - VectorClass{0.0f, 0.0f, r}, r)) return true;
  }
  return false;
}

// Adds the station's load at a single point, m_Position, wherever the separate stores hang. The
// ground test comes first, so that stores torn off in this frame no longer weigh or drag.
void WeaponStationClass::UpdateForces() {
  if (!m_Record || !m_Owner) return;
  if (isPlayer(m_Owner) && g_Jetbody.options.collision > 1 && StoreTouchesGround()) {
    Jettison(1);
    m_Owner->status |= STATUS_EXTENTS_DIRTY;
  }
  float mass = m_HasPylon ? m_Record->pylonMass : 0.0f;
  float area = m_HasPylon ? m_Record->pylonDragArea : 0.0f;
  // Pods and tanks without items have m_Count 0 and are counted only as the carrier below, not
  // twice. A pylon of 50, two stores of 200 and a rack of 80 give 530.
  if (m_StoreType && m_Count > 0) {
    mass += m_Count * m_StoreType->fullMass;
    // Stores inside a closed bay make no drag.
    if (m_Record->stationType != STATION_INTERNAL || m_DoorPosition > 0.0f) area += m_Count * DragArea(m_StoreType);
  }
  if (m_CarrierType && m_CarrierId >= 0) {
    mass += m_CarrierType->fullMass;
    area += DragArea(m_CarrierType);
  }
  if (mass > 0.0f) acftAddPointMass(StepContext(), m_Owner, m_Position, mass);
  if (area > 0.0f) acftAddPointDrag(StepContext(), m_Owner, m_Position, area, 1);
  if (m_System && m_System->IsActive() && m_System->InForceList()) m_System->UpdateForces();
}

// The door position runs from 0 to 2, while UpdateModel stops the animation at 1. With an opening
// time of 1.5 seconds the doors look open after 1.5 seconds and stores may leave after 3.
bool WeaponStationClass::ReleasePossible() const {
  return m_Record->stationType != STATION_INTERNAL || m_DoorPosition >= 2.0f;
}

// Relies on Update's tests of the record, the owner and the flight state. Automatic doors follow
// the release demand of this station alone; the others follow the aircraft's bomb bay flag, which
// the player's aircraft has set elsewhere and the AI's sets here.
void WeaponStationClass::UpdateDoors(float dt) {
  const WeaponStationDataClass* d = m_Record;
  AircraftFlightState* f = acftFlightState(m_Owner);
  const bool selected = f->selectedStation && *f->selectedStation == d->stationIndex;
  bool open;
  if (d->flags & STATION_AUTOMATIC_DOORS) {
    open = selected && m_Count > 0 && (f->flags & FLIGHT_RELEASE_HELD);
  } else {
    if (!isPlayer(m_Owner)) {
      if (selected && m_Count > 0 && (f->flags & FLIGHT_RELEASE_HELD)) f->flags |= FLIGHT_BOMB_BAY;
      else if (!(f->flags & FLIGHT_RIPPLE_PENDING) && (!selected || m_Count == 0)) f->flags &= ~FLIGHT_BOMB_BAY;
    }
    open = (f->flags & FLIGHT_BOMB_BAY) != 0;
  }
  const float was = m_DoorPosition;
  if (open) {
    // A time of 0 opens the doors at once and keeps the division from being by zero; closing works
    // the same way.
    m_DoorPosition = d->bombBayOpenTime > 0.0f ? std::min(2.0f, m_DoorPosition + dt / d->bombBayOpenTime) : 2.0f;
  } else {
    m_DoorPosition = d->bombBayCloseTime > 0.0f ? std::max(0.0f, m_DoorPosition - dt / d->bombBayCloseTime) : 0.0f;
  }
  const int exposed = m_DoorPosition > 0.0f;
  // Stores in the bay are shown only while the doors are off their closed stop, and the mounts are
  // told only when that changes.
  if (exposed != m_Exposed && was != m_DoorPosition) {
    m_Exposed = static_cast<int16_t>(exposed);
    for (int k = 0; k < m_Count; ++k)
      if (auto* mount = objectInterface<ObjectMountClass>(m_Items[k], OBJECT_KIND_MOUNT)) mount->SetShown(exposed);
  }
  if (!isPlayer(m_Owner) && selected && m_Count > 0 && m_DoorPosition < 2.0f) f->weaponWord |= WEAPON_WAITING_FOR_DOORS;
}

void WeaponStationClass::UpdateModel() {
  if (m_System && m_System->IsActive() && m_System->InModelList()) m_System->UpdateModel();
  const int index = m_Record ? m_Record->bombBayAnimationIndex : -1;
  if (!m_Owner || m_Record->stationType != STATION_INTERNAL || index < 0 || index >= OBJECT_MAX_ANIMATIONS) return;
  m_Owner->animationPositions[index] = std::clamp(m_DoorPosition, 0.0f, 1.0f);
  m_Owner->animationFlags[index] = 1;
}

// ---- targets ----------------------------------------------------------------------------------------------

void WeaponStationClass::AcquireTarget() {
  // Settles three things for the store about to leave: m_TargetId, m_Ready, which lets Update
  // release it, and m_LockReady, which LaunchSucceeds reads. A store without guidance is ready
  // with no target; a heat seeker is ready with whatever RunInfraredSeeker has found.
  const WeaponTypeRecord* t = m_StoreType;
  const int seeker = t ? int(t->guidance.guidanceType) : int(GUIDANCE_NONE);
  if (!t || (t->storeKind != STORE_UNGUIDED && t->storeKind != STORE_MISSILE) || seeker == GUIDANCE_NONE) {
    m_Ready = 1;
    m_TargetId = -1;
    m_LockReady = 0;
    return;
  }
  if (seeker == GUIDANCE_HEAT) {
    m_Ready = 1;  // the seeker keeps its own target
    return;
  }
  AVNInterface* avn = isPlayer(m_Owner) ? g_Jetbody.avn : nullptr;
  int target = -1;
  if (seeker >= GUIDANCE_SEMI_ACTIVE && seeker <= GUIDANCE_ACTIVE_RADAR) {
    // The player's radar missiles take the radar's locked target, and only in radar mode 3; at
    // weapon effectiveness 0 the designated target will do instead. An AI aircraft's target must
    // carry the air flag.
    if (isPlayer(m_Owner)) {
      if (avn && avn->avnGetRadarMode() == 3) target = avn->avnGetLockedTargetID();
      if (target < 0 && g_Jetbody.options.weaponEffectiveness == 0) target = aiTarget(m_Owner);
    } else if (const int ai = aiTarget(m_Owner); hasFlag(ai, g_ObjWorld.flags.air)) {
      target = ai;
    }
  } else {
    // Other guidance takes the aircraft's own target first, and for the player the avionics'
    // designated target second.
    target = aiTarget(m_Owner);
    if (target < 0 && avn) target = avn->avnGetDesignatedTargetID(0);
  }
  m_TargetId = target;
  // A ground seeker may leave without a target; every other kind that gets here needs one.
  m_Ready = target >= 0 || seeker == GUIDANCE_GROUND_SEEKER;
  m_LockReady = target >= 0 ? 1 : 0;
  if (target >= 0 && isPlayer(m_Owner) && g_Jetbody.options.weaponEffectiveness > 1 &&
      seeker >= GUIDANCE_SEMI_ACTIVE && !(avn && avn->avnIsBoresightMode())) {
    // Outside the seeker's reach a realistic lock drops the target.
    auto* motion = objectInterface<ObjectMotionClass>(target, OBJECT_KIND_MOTION);
    PositionClass at{};
    if (motion) motion->GetPosition(&at);
    const PositionClass& own = m_Owner->body->position;
    const double dx = at.x - own.x, dy = at.y - own.y, dz = at.z - own.z;
    const double d2 = dx * dx + dy * dy + dz * dz;
    const double maxRange = t->guidance.maxRange;
    // Squares are compared, which needs no root: a range of 20000 is tested as 400000000. A target
    // exactly at the limit is already out of reach, and one without a position is dropped too.
    if (!motion || d2 >= maxRange * maxRange) {
      m_TargetId = -1;
      m_Ready = 0;
      m_LockReady = 0;
    }
  }
}

// Keeps the heat seeker's target from frame to frame. check comes true about once a second and
// paces the AI's lock, the test of a lock already held and a new lock from the search. The
// player's tone is asked for on every pass, because a request does not last beyond its frame.
void WeaponStationClass::RunInfraredSeeker(float dt) {
  const int store = GetNextStoreId();
  RocketunitTypeListClass* list = weaponList();
  if (store < 0 || !list) return;
  bool check = false;
  m_LockTimer += dt;
  if (m_LockTimer >= 1.0f) {
    m_LockTimer = 0.0f;
    check = true;
  }
  // A dead target is dropped at once, without waiting for the next check, and the second starts
  // again.
  if (m_TargetId >= 0 && !alive(m_TargetId)) {
    m_TargetId = -1;
    m_LockReady = 0;
    m_LockTimer = 0.0f;
  }
  BaseObjectClass* launcher = m_Owner->object;
  if (!isPlayer(m_Owner)) {
    if (!check) return;
    // The AI's lock is taken away and has to be earned again at each check. The last argument of
    // the test is nonzero only for a target other than the one held before.
    const int previous = m_TargetId;
    m_TargetId = -1;
    m_LockReady = 0;
    const int target = aiTarget(m_Owner);
    if (target >= 0 && list->CheckSeekerTarget(launcher, m_StoreIndex, target, target != previous)) {
      m_TargetId = target;
      m_LockReady = 1;
      m_LockTimer = 0.0f;
    }
    return;
  }
  AircraftFlightState* f = acftFlightState(m_Owner);
  // With the weapons safe the tone is requested at volume 0 and the seeker rests; a target already
  // held is kept.
  if (f->flags & FLIGHT_WEAPONS_SAFE) {
    g_GrowlTone.Request(GROWL_TONE_SEARCH, 0);
    return;
  }
  const int strict = g_Jetbody.options.weaponEffectiveness > 1;
  if (m_TargetId < 0) {
    const int designated = aiTarget(m_Owner);
    // At effectiveness 0 the designated target is tried in every frame; at the higher levels a new
    // target has to wait for check.
    if (g_Jetbody.options.weaponEffectiveness == 0 && designated >= 0 &&
        list->CheckSeekerTarget(launcher, m_StoreIndex, designated, 0)) {
      m_TargetId = designated;
    } else if (check) {
      AVNInterface* avn = g_Jetbody.avn;
      const uint32_t flags = m_StoreType->missile.guidanceFlags;
      int wanted = -1;
      if ((flags & 0x80) && avn && avn->avnGetRadarMode() == 3) wanted = avn->avnGetLockedTargetID();
      else if (flags & 0x40) wanted = designated;
      if (wanted >= 0 && list->CheckSeekerTarget(launcher, m_StoreIndex, wanted, strict)) m_TargetId = wanted;
    }
  } else if (check && !list->CheckSeekerTarget(launcher, m_StoreIndex, m_TargetId, 0)) {
    m_TargetId = -1;
    m_LockReady = 0;
  }
  if (m_TargetId >= 0) {
    m_LockReady = 1;
    g_GrowlTone.Request(GROWL_TONE_LOCK, 100);
    return;
  }
  VectorClass forward = m_Owner->body->orientation.row[1];
  int best = -1, strength = 0;
  const int found = list->FindSeekerTarget(launcher, m_StoreIndex, &forward, &best, &strength);
  // The growl rises with the signal: strength 30 gives 70, strength 75 would give 115 and is held
  // at 100, and with nothing in view it stays at 40.
  const int volume = found && best >= 0 ? std::clamp(strength + 40, 0, 100) : 40;
  if (check && found && best >= 0) {
    // Up to effectiveness 1 the best target is locked at once. Above that its strength is the
    // chance in percent at each check, so a strength of 30 locks at about three checks in ten.
    if (g_Jetbody.options.weaponEffectiveness <= 1 || rndPercentChance(strength)) m_TargetId = best;
    m_LockTimer = 0.0f;
  }
  if (m_TargetId >= 0) {
    m_LockReady = 1;
    g_GrowlTone.Request(GROWL_TONE_LOCK, 100);
  } else {
    g_GrowlTone.Request(GROWL_TONE_SEARCH, volume);
  }
}

// Decides whether the store keeps its target, not whether it leaves: on 0 ReleaseOne still lets it
// go, with target -1. Stores without guidance pass, and so does a player's store that has a target
// at effectiveness below 2.
int WeaponStationClass::LaunchSucceeds() {
  const WeaponTypeRecord* t = m_StoreType;
  if (!t || t->guidance.guidanceType == GUIDANCE_NONE || (t->storeKind != STORE_UNGUIDED && t->storeKind != STORE_MISSILE))
    return 1;
  if (m_TargetId < 0) return 0;
  if (!isPlayer(m_Owner)) return aiSkill(m_Owner) >= 4 || rndPercentChance(t->guidance.lockChance);
  const JetbodyOptions& o = g_Jetbody.options;
  if (o.weaponEffectiveness < 2) return 1;
  if (!m_LockReady || !rndPercentChance(t->guidance.lockChance)) return 0;
  const AircraftFlightState* f = acftFlightState(m_Owner);
  const float excess = f ? f->loadFactor - t->guidance.maneuverLimit : 0.0f;
  // Pulling harder than the limit spoils the launch more often: at a load factor of 7.5 with a
  // limit of 6 the excess is 1.5 and the chance of failure 62 percent. A limit of 0 turns the test
  // off.
  if (t->guidance.maneuverLimit > 0.0f && excess > 0.0f && rndPercentChance(static_cast<int>(25 + 25 * excess))) return 0;
  if (t->storeKind == STORE_MISSILE && t->missile.minRange > 0.0f) {
    auto* motion = objectInterface<ObjectMotionClass>(m_TargetId, OBJECT_KIND_MOTION);
    if (motion) {
      PositionClass at{};
      motion->GetPosition(&at);
      const PositionClass& own = m_Owner->body->position;
      const double dx = at.x - own.x, dy = at.y - own.y, dz = at.z - own.z;
      const double d2 = dx * dx + dy * dy + dz * dz, r2 = double(t->missile.minRange) * t->missile.minRange;
      // Inside the minimum range the chance falls with the square of the distance: at half the
      // range d2 / r2 is 0.25, which gives 43 percent, and right at the launcher it is 25.
      if (d2 < r2) return rndPercentChance(static_cast<int>(25 + 75 * d2 / r2));
    }
  }
  return 1;
}

// ---- release ----------------------------------------------------------------------------------------------

VectorClass WeaponStationClass::StoreOffset(int index) const { return m_Offsets[index]; }

// Moves the selection on only when this station is the selected one. The search goes upward,
// continues at 0 after the last index and takes the first station in state 2; when there is none,
// the selection stays here.
void WeaponStationClass::SelectNextStation() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f || !f->commands || !f->selectedStation || *f->selectedStation != GetStationIndex()) return;
  const int here = GetStationIndex();
  for (int k = 1; k < ACFT_MAX_STATIONS; ++k) {
    const int n = (here + k) % ACFT_MAX_STATIONS;
    if (f->commands->stations[n].state == 2) {
      *f->selectedStation = static_cast<int16_t>(n);
      return;
    }
  }
}

// Needs m_Count above 0 and a store type, which Update has tested. The last store goes first, so
// the remaining ones keep their places in m_Items, m_Offsets and m_LoadedOffsets.
void WeaponStationClass::ReleaseOne() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  RigidBodyClass* body = m_Owner->body;
  const int index = m_Count - 1;
  const int id = m_Items[index];
  const VectorClass offset = StoreOffset(index);
  const WeaponTypeRecord* t = m_StoreType;
  VectorClass eject{0.0f, 0.0f, 0.0f};
  if (!railLaunched(t)) {
    eject = m_Record->ejectVelocity;
    // The scatter grows with the distance from the aircraft's axes: an ejection speed of 4 along y
    // and an offset of 3 along x make the argument 0.06.
    eject.x += objRandomFloat(0.005f * std::fabs(m_Record->ejectVelocity.y * offset.x));
    eject.z += objRandomFloat(0.005f * std::fabs(m_Record->ejectVelocity.y * offset.z));
  }
  VectorClass worldEject;
  body->BodyToWorldVector(worldEject, eject);
  const VectorClass velocity = body->velocity + worldEject;
  const int passes = LaunchSucceeds();
  const int target = passes ? m_TargetId : -1;

  const int remote = m_Owner->object && objIsRemote(m_Owner->object);
  const int playerObject = hasFlag(ownId(m_Owner), g_ObjWorld.flags.playerObject);
  NETInterface* net = g_ObjWorld.net;
  const bool networkPlayer = net && net->netIsPlayerObject(ownId(m_Owner));
  // Decides whether the store flies on here. Bombs and rockets do, and so does a missile of an
  // aircraft with the player flag. For other aircraft that are not network players, the missile
  // flies if its target has that flag or the aircraft is not remote. Otherwise the local store is
  // removed and the event below reports store -1.
  const bool launch = t->storeKind != STORE_MISSILE || playerObject ||
                      (!networkPlayer && (hasFlag(target, g_ObjWorld.flags.playerObject) || !remote));
  // A semi-active missile rides the radar's single-target track from the launch on.
  if (t->guidance.guidanceType == GUIDANCE_SEMI_ACTIVE || t->guidance.guidanceType == GUIDANCE_SEMI_ACTIVE_PN)
    if (auto* jet = dynamic_cast<JetbodyClass*>(m_Owner->object);
        jet && jet->Radar().GetMode() == AIRCRAFT_RADAR_TRACK_WHILE_SCAN)
      jet->Radar().SetMode(AIRCRAFT_RADAR_SINGLE_TARGET);
  int storeId = id;
  if (auto* mount = objectInterface<ObjectMountClass>(id, OBJECT_KIND_MOUNT); mount && launch) {
    // The order counts: the store is shown and placed while still mounted, gets its target, is let
    // go, and only then receives the aircraft's velocity with the ejection added.
    mount->SetShown(1);
    mount->UpdateMounted();
    if (auto* guidance = objectInterface<WeaponGuidanceClass>(id, OBJECT_KIND_WEAPON)) guidance->SetTarget(target);
    mount->SetMounted(0);
    if (auto* motion = objectInterface<ObjectMotionClass>(id, OBJECT_KIND_MOTION)) motion->SetVelocity(&velocity);
    if (net && t->storeKind == STORE_MISSILE && g_ObjWorld.msn) {
      // Describes the missile to the mission as it leaves: its type by index and by name, its
      // place in the world, its velocity turned back into body axes, and the local store as its
      // source.
      MissileCreationRecord r{};
      r.typeIndex = m_StoreIndex;
      r.typeNameSet = 1;
      std::snprintf(r.typeName, sizeof r.typeName, "%s", t->name);
      r.modelId = -1;
      r.launcherId = ownId(m_Owner);
      PositionClass at;
      body->BodyToWorldPoint(at, offset);
      r.position[0] = at.x, r.position[1] = at.y, r.position[2] = at.z;
      VectorClass local;
      body->WorldToBodyVector(local, velocity);
      r.bodyVelocity[0] = local.x, r.bodyVelocity[1] = local.y, r.bodyVelocity[2] = local.z;
      r.angles[0] = body->angles.x, r.angles[1] = body->angles.y, r.angles[2] = body->angles.z;
      r.playerId = net->netGetLocalPlayerId();
      r.sourceId = id;
      g_ObjWorld.msn->msnCreateObject(g_Jetbody.missileClass, g_Jetbody.missileGroup, &r);
    }
  } else {
    if (g_ObjWorld.obj && id >= 0) g_ObjWorld.obj->objRemoveObject(id);
    storeId = -1;
  }
  if (MSNInterface* msn = g_ObjWorld.msn) {
    MissionEventRecord e{};
    e.kind = MISSION_EVENT_MISSILE_LAUNCH;
    e.value16 = 0;
    e.mergeFlag = 0;
    e.count = 1;
    e.actorId = ownId(m_Owner);
    // The target is -1 here when the launch failed its test, even though the station had one.
    e.objectId = target;
    e.value = m_StoreIndex;
    e.further[0] = GetStationIndex();
    e.further[1] = storeId;
    e.extra = -1;
    msn->msnAddEventLogEntry(&e);
  }
  if (isPlayer(m_Owner)) {
    g_ForceFeedback.StartWeaponRelease();
    // A store that leaves is hard to see go: the pilot is told.
    acftTellName(TEXT_STORE_AWAY, t->fullName);
  }
  m_Items[index] = -1;
  --m_Count;
  AircraftCommandState* c = f->commands;
  const int state = m_Count > 0 ? 2 : 0;
  LoadoutStationClass e;
  // The entry is read back for its types, since for a rocket pod it names the pod while
  // m_StoreIndex names the rocket. The types are cleared only with the last store.
  std::memcpy(&e, f->loadout + GetStationIndex() * sizeof e, sizeof e);
  WriteEntry(m_Count > 0 ? e.m_WeaponType : -1, m_Count > 0 ? e.m_RackType : -1, m_Count, state);
  Publish(state);
  // One demand releases one store. With ripples left to drop and a type that allows them, the
  // pending flag carries the series on; otherwise the timer holds back the next release until it
  // has run down to 0.
  f->flags &= ~FLIGHT_RELEASE_HELD;
  if (c && c->rippleCount > 0 && (t->typeFlags & STORE_RIPPLE)) f->flags |= FLIGHT_RIPPLE_PENDING;
  else if (c) c->rippleTimer = m_ReleaseInterval;
  if (m_Count == 0) {
    // Cleared only after Publish and the ripple test; until then the type is still needed.
    m_StoreType = nullptr;
    SelectNextStation();
  }
}

void WeaponStationClass::Jettison(int withEffect) {
  // The jammer is switched off while it still exists; it is deleted at the end of this method.
  if (auto* jammer = dynamic_cast<EcmJammerClass*>(m_System)) jammer->Disable(0, 0);
  OBJInterface* obj = g_ObjWorld.obj;
  // Seen going: every store at the higher effects levels, the first three at the lowest.
  const int detail = g_Jetbody.options.effectsDetail;
  // How many stores are seen falling: none without the effect or at detail 0, the first three at
  // detail 1, and all of them above that. Those not shown are still removed.
  const int shown = !withEffect || detail <= 0 ? 0 : detail == 1 ? 3 : STATION_MAX_STORES;
  for (int k = 0; k < m_Count; ++k) {
    if (auto* guidance = objectInterface<WeaponGuidanceClass>(m_Items[k], OBJECT_KIND_WEAPON)) guidance->SetTarget(-1);
    if (k < shown) ThrowOff(m_Items[k], m_Offsets[k]);
    if (obj && m_Items[k] >= 0) obj->objRemoveObject(m_Items[k]);
    m_Items[k] = -1;
  }
  if (m_CarrierId >= 0 && shown > 0) ThrowOff(m_CarrierId, m_Record->attachmentPosition);
  if (obj && m_CarrierId >= 0) obj->objRemoveObject(m_CarrierId);
  m_CarrierId = -1;
  m_Count = 0;
  // The search never comes back to this station, so it can run before the state here is cleared.
  SelectNextStation();
  WriteEntry(-1, -1, 0, 0);
  Publish(0);
  m_StoreType = nullptr;
  m_CarrierType = nullptr;
  delete m_System;
  m_System = nullptr;
  delete m_SystemRecord;
  m_SystemRecord = nullptr;
}

void WeaponStationClass::Update() {
  if (!m_Record || !m_Owner || !m_Owner->body) return;
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return;
  const float dt = m_Owner->frameTime;
  if (m_Record->stationType == STATION_INTERNAL) UpdateDoors(dt);
  const bool tank = m_CarrierType && m_CarrierType->storeKind == STORE_DROP_TANK && m_CarrierId >= 0;
  // A closed bay first asks for its doors through the bomb bay flag, and the jettison goes ahead
  // in a later frame if it is still demanded. A tank that may not be jettisoned is left out of it.
  if (f->flags & FLIGHT_JETTISON) {
    if ((m_Count > 0 || m_CarrierId >= 0) && !(tank && (m_Record->flags & STATION_NO_JETTISON_TANK))) {
      if (ReleasePossible()) {
        Jettison(1);
        return;
      }
      f->flags |= FLIGHT_BOMB_BAY;
    }
  }
  if (m_Count > 0) f->weaponWord |= m_MaskBits;
  const bool selected = f->selectedStation && *f->selectedStation == m_Record->stationIndex;
  if (m_Count > 0 && m_StoreType) {
    if (m_StoreType->guidance.guidanceType == GUIDANCE_HEAT &&
        (m_StoreType->storeKind == STORE_MISSILE || m_StoreType->storeKind == STORE_UNGUIDED) && selected)
      RunInfraredSeeker(dt);
    if (selected && ReleasePossible()) {
      // A remote aircraft does not decide for itself: bit 0 of the network command releases one
      // store and is cleared as it is used, so one command cannot release two.
      if (m_Owner->object && objIsRemote(m_Owner->object)) {
        if (f->commands && (f->commands->netCommand & 0x1)) {
          f->commands->netCommand &= ~0x1u;
          ReleaseOne();
        }
      } else if (f->flags & FLIGHT_RELEASE_HELD) {
        AcquireTarget();
        // With a negative load factor while sinking, an ejected store is held back, but the demand
        // stays set and the store goes once that ends. Rail-launched stores leave regardless.
        const bool descending = f->loadFactor < 0.0f && m_Owner->body->velocity.z < 0.0f;
        if (!m_Ready) {
          // Without a usable target the demand is dropped, so a lock found later does not fire the
          // store by itself.
          f->flags &= ~FLIGHT_RELEASE_HELD;
        } else if ((!f->commands || f->commands->rippleTimer <= 0.0f) && !(descending && !railLaunched(m_StoreType))) {
          ReleaseOne();
        }
      }
    }
  } else if (tank && (f->flags & FLIGHT_DROP_TANKS_RELEASE) && !(m_Record->flags & STATION_NO_JETTISON_TANK)) {
    Jettison(0);
  }
  // The tank's jettison just above may have deleted the system, which is why the pointer is tested
  // here again.
  if (m_System && m_System->IsActive() && m_System->InUpdateList()) m_System->Update();
}

// A store's model falls away as a debris piece; the store itself is removed by the caller.
void WeaponStationClass::ThrowOff(int storeId, const VectorClass& offset) {
  auto* mount = objectInterface<ObjectMountClass>(storeId, OBJECT_KIND_MOUNT);
  ModelClass* part = mount ? mount->GetModelInstance() : nullptr;
  if (!part || !m_Owner || !m_Owner->body) return;
  // The mount gives up the model first, because the caller removes the store next while the debris
  // goes on using the part.
  mount->SetModel(-1, nullptr);
  g_SystemDebris.SpawnFromObject(part, m_Owner, &offset, DEBRIS_TRAIL_NONE);
}

void WeaponStationClass::Disable(int detach, int send) {
  // Runs before the base class's Disable and only on a station that is still active. Stores on an
  // outside station are seen falling; those in a bay only when the station is torn off.
  if (m_Active) Jettison(detach || m_Record->stationType != STATION_INTERNAL);
  ModelClass* model = m_Owner ? m_Owner->model : nullptr;
  if (m_HasPylon && model && m_Record->nodeId != -1 && detach) {
    // A pylon of its own is thrown off where it is seen; one placed from another node only hides.
    const bool thrown = m_Record->offsetReferenceNodeId == -1 && g_Jetbody.options.effectsDetail > 1 &&
                        (m_Owner->status & STATUS_DRAWN) && m_Owner->body;
    ModelClass* part = thrown ? model->DetachNode(m_Record->nodeId) : nullptr;
    if (part)
      g_SystemDebris.SpawnFromObject(part, m_Owner, &m_Record->attachmentPosition, DEBRIS_TRAIL_NONE);
    else
      model->SetNodeVisible(m_Record->nodeId, 0);
    m_HasPylon = 0;
  }
  SystemClass::Disable(detach, send);
}

void WeaponStationClass::Remove() {
  OBJInterface* obj = g_ObjWorld.obj;
  for (int k = 0; k < m_Count; ++k)
    if (obj && m_Items[k] >= 0) obj->objRemoveObject(m_Items[k]);
  if (obj && m_CarrierId >= 0) obj->objRemoveObject(m_CarrierId);
  SystemClass::Remove();
}

// Gives 0 for a station without a tank as well, since the cast fails for another system or for
// none; the capacity and decoy counts work the same way.
float WeaponStationClass::GetTankFuel() const {
  auto* t = dynamic_cast<FuelTankClass*>(m_System);
  return t ? t->GetFuel() : 0.0f;
}

float WeaponStationClass::GetTankCapacity() const {
  auto* t = dynamic_cast<FuelTankClass*>(m_System);
  return t ? t->GetCapacity() : 0.0f;
}

int WeaponStationClass::GetDecoyCount(int flares) const {
  auto* d = dynamic_cast<DecoyDispenserClass*>(m_System);
  return d ? (flares ? d->GetFlaresLeft() : d->GetChaffLeft()) : 0;
}
