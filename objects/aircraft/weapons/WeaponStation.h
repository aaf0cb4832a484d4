// A weapon station of the aircraft: a pylon, rail, recessed mount or internal bay. It takes its
// load from the aircraft's loadout, hangs real store objects of the missile module on the
// aircraft (one store, several on a rack, several in a bay), turns tanks and pods into systems
// of the aircraft, adds their mass and drag, works the bay doors, acquires targets for guided
// stores and releases, launches or jettisons them.
#pragma once
#include <cstdint>

#include "AircraftType.h"
#include "Commands.h"
#include "ComponentClass.h"
#include "FlightModel.h"
#include "FlightState.h"
#include "MatrixClass.h"
#include "VectorClass.h"

struct WeaponTypeRecord;

constexpr int STATION_MAX_STORES = 32;
constexpr int STATION_MAX_COUNT = 31;

// Capability bits of the weapon word (also the station weapon classes of the selections).
enum StationCapability : uint32_t {
  CAPABILITY_GUNS = 0x1,
  CAPABILITY_ROCKETS = 0x2,
  CAPABILITY_BOMBS = 0x4,
  CAPABILITY_REAR_IR = 0x8,
  CAPABILITY_ALL_ASPECT_IR = 0x10,
  CAPABILITY_RADAR_MISSILES = 0x20,
  CAPABILITY_ANTI_RADAR = 0x40,
  CAPABILITY_GUIDED_GROUND = 0x80,
  WEAPON_WAITING_FOR_DOORS = 0x8000,
  WEAPON_DESIGNATOR_ON = 0x40000,
};
// The air-to-air missiles among them.
constexpr uint32_t CAPABILITY_MISSILES = CAPABILITY_REAR_IR | CAPABILITY_ALL_ASPECT_IR | CAPABILITY_RADAR_MISSILES;
static_assert(CAPABILITY_MISSILES == 0x38);

// The station weapon class of a store type (0 for none).
int acftStationWeaponClass(const WeaponTypeRecord* store);

class WeaponStationClass : public SystemClass, public RearmableStationClass, public AircraftStepInput {
 public:
  WeaponStationClass(const WeaponStationDataClass* record, ObjectStateBlock* owner);
  ~WeaponStationClass() override;
  void UpdateForces() override;  // mass and drag
  void Update() override;
  void UpdateModel() override;   // the bay doors' animation
  int InForceList() override { return 1; }
  int InUpdateList() override { return 1; }
  int InModelList() override;
  int InSystemList() override { return m_PylonGeometry; }
  void UpdateSystem() override;  // moving and rotating pylons carry their stores
  void Disable(int detach, int send) override;
  void Remove() override;  // marks every store removed
  int Rearm() override;
  // And the store's own system (a gun pod, a jammer, a tank).
  void LinkStep(const AircraftStepContext* step) override;

  // Every store and the carrier leave; with effect they may show it.
  void Jettison(int withEffect);

  int GetStationIndex() const { return m_Record ? m_Record->stationIndex : -1; }
  int GetStoreCount() const { return m_Count; }
  const WeaponTypeRecord* GetStoreType() const { return m_StoreType; }
  const WeaponTypeRecord* GetCarrierType() const { return m_CarrierType; }
  // The object id of a store (0 .. count - 1; the last leaves first), -1 none.
  int GetStoreId(int index) const { return index >= 0 && index < m_Count ? m_Items[index] : -1; }
  int GetNextStoreId() const { return GetStoreId(m_Count - 1); }
  // Where store index hangs now, body axes.
  VectorClass StoreOffset(int index) const;
  int GetCarrierId() const { return m_CarrierId; }
  SystemClass* GetAttachedSystem() const { return m_System; }
  float GetDoorPosition() const { return m_DoorPosition; }
  int GetTargetId() const { return m_TargetId; }
  int IsReady() const { return m_Ready; }
  int IsLocked() const { return m_LockReady; }
  uint32_t GetCapabilityBits() const { return m_MaskBits; }
  float GetTankFuel() const;
  float GetTankCapacity() const;
  int GetDecoyCount(int flares) const;
  // The loadout entry's state: 0 empty, 1 loaded, 2 of the selected store type.
  int GetEntryState() const;

 private:
  void Load();
  void Unload();
  // A store object at the body point with the orientation; its id, -1 when refused.
  int CreateStore(int typeIndex, const VectorClass& offset, const MatrixClass& orientation, int shown);
  void LoadStores(const WeaponTypeRecord* rack, int rackIndex, int count);
  void LoadCarrier(int typeIndex);
  void MakeSystem(SystemDataClass* record);
  void Publish(int state);
  void WriteEntry(int storeType, int rackType, int count, int state);
  void UpdateDoors(float dt);
  void AcquireTarget();
  void RunInfraredSeeker(float dt);
  int LaunchSucceeds();
  void ReleaseOne();
  void SelectNextStation();
  bool ReleasePossible() const;
  float DragArea(const WeaponTypeRecord* t) const;
  bool StoreTouchesGround() const;
  void ThrowOff(int storeId, const VectorClass& offset);
  bool PylonPose(VectorClass* at, MatrixClass* axes) const;
  void BeginPylonGeometry();
  VectorClass Turned(const VectorClass& v, const MatrixClass& now) const;

  const WeaponStationDataClass* m_Record;
  const WeaponTypeRecord* m_StoreType = nullptr;
  const WeaponTypeRecord* m_CarrierType = nullptr;
  int m_StoreIndex = -1, m_CarrierIndex = -1;
  SystemClass* m_System = nullptr;
  SystemDataClass* m_SystemRecord = nullptr;
  float m_DoorPosition = 0.0f;
  int16_t m_HasPylon = 0;
  int16_t m_Count = 0;
  // What each step reads stays ahead of the stores' arrays, in the object's first lines.
  int32_t m_CarrierId = -1;
  uint32_t m_MaskBits = 0;
  int16_t m_Ready = 0;
  int16_t m_LockReady = 0;
  int16_t m_LoadedCount = 0;
  int16_t m_Exposed = 0;
  int32_t m_TargetId = -1;
  float m_LockTimer = 0.0f;
  float m_HalfLength = 0.0f;
  float m_ReleaseInterval = 0.0f;
  int32_t m_Items[STATION_MAX_STORES];
  VectorClass m_Offsets[STATION_MAX_STORES];
  MatrixClass m_Orientation;
  // Moving and rotating pylons: the node's pose and the stores' places as loaded.
  int16_t m_PylonGeometry = 0;
  VectorClass m_PylonBase{};
  MatrixClass m_PylonBaseAxes = MatrixClass::Identity();
  VectorClass m_LoadedOffsets[STATION_MAX_STORES];
  VectorClass m_CarrierOffset{};
  MatrixClass m_StoreOrientation = MatrixClass::Identity(), m_CarrierOrientation = MatrixClass::Identity();
};
