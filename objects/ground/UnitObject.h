// UnitObjectClass: what ground, naval and mobile units share on top of the game object: the
// type record, the detect and weapon systems, the unit link, hits in the type's hit order, the
// interfaces others ask, and the network sync. LandunitClass: the static ground unit with its
// AI, placed on the ground (or floating as a balloon), leaving a wreck when destroyed.
#pragma once
#include <cstdint>

#include "ComponentClass.h"
#include "DetectSystem.h"
#include "GameObjectClass.h"
#include "LandunitAI.h"
#include "OrdersForwardingTable.h"
#include "Turret.h"
#include "interfaces/groundunit.h"

// The kinds a unit answers that the game object answers otherwise.
class UnitObjectClass;

class UnitInfoTable final : public ObjectInfoClass {
 public:
  explicit UnitInfoTable(UnitObjectClass* owner) : m_Owner(owner) {}
  int GetInterface(int kind, void** out) override;
  const char* GetTypeName() override;
  const char* GetFullName() override;
  int GetInfoCode() override;
  void GetTypeRecord(void** out) override;
  float GetSpeed() override;
  float GetHeading() override;
  float GetValue(int id) override;
  // The role (0 when the flag is set).
  int GetState(int flag) override;
  int GetFlagValue(int id) override;
  int GetObjectValue(int id, void** out) override;

 private:
  UnitObjectClass* m_Owner;
};

class UnitDamageTable final : public ObjectDamageClass {
 public:
  explicit UnitDamageTable(UnitObjectClass* owner) : m_Owner(owner) {}
  int GetInterface(int kind, void** out) override;
  int GetDamageState() override;
  void SetDamageState(int state) override;
  // Destroys the unit at its next damage step.
  void MarkRemoved() override;
  int ApplyHitWorld(const PositionClass* impact, const PositionClass* from, float energy, int attackerId,
                    int attackerWeapon) override;
  int ApplyBlastWorld(const PositionClass* centre, float energy, float radiusSquared, int attackerId,
                      int attackerWeapon, int extra) override;
  int IsInvulnerable() override;
  void SetInvulnerable(int on) override;
  int GetKillerID() override;

 private:
  UnitObjectClass* m_Owner;
};

class UnitOrdersTable final : public OrdersForwardingTable {
 public:
  explicit UnitOrdersTable(UnitObjectClass* owner) : m_Owner(owner) {}
  int GetInterface(int kind, void** out) override;
  int GiveOrder(int type, int value) override { return OrdersForwardingTable::GiveOrder(type, value); }
  // The unit's commands (UnitCommand).
  int GiveOrder(int code, int argument, intptr_t data) override;

 private:
  ObjectOrdersClass& Base() override;
  UnitObjectClass* m_Owner;
};

class UnitSignatureTable final : public ObjectSignatureClass {
 public:
  explicit UnitSignatureTable(UnitObjectClass* owner) : m_Owner(owner) {}
  int GetInterface(int kind, void** out) override;
  void GetCenter(PositionClass* out) override;
  void GetTopPoint(PositionClass* out) override;
  void GetApparentPosition(PositionClass* out, const PositionClass* viewer) override;
  void GetRadarPosition(PositionClass* out, const PositionClass* viewer) override;
  float GetVisibleDistance() override;
  float GetMaxVisibleDistance() override;
  float GetHeatSignature(const PositionClass* at) override;
  float GetRadarCrossSection(const PositionClass* from) override;
  float GetRadarStrengthAt(const PositionClass* at, int lineOfSight) override;
  int GetRadarState() override;
  int GetRadarTargetID() override;
  float GetSignature12() override;
  float GetSignature13() override;
  float GetSignature14() override;
  void SetRadarMode(int number) override;
  void SetRadarTarget(int id) override;
  void NotifyRadarContact(int observerId, int level) override;
  void MarkDetected() override;
  int GetDetectedPosition(PositionClass* out) override;
  int IsJamming() override;
  float GetJammingToward(const PositionClass* at) override;
  float GetJammingStrength(BaseObjectClass* observer) override;
  void SetSignature23(intptr_t a, intptr_t b, intptr_t c) override;
  // A jammer's work on the unit's radar: (jammer id, code).
  void SetSignature24(intptr_t jammerId, intptr_t code, intptr_t unused) override;

 private:
  ObjectSignatureClass& Base();
  UnitObjectClass* m_Owner;
};

class UnitNetSyncTable final : public ObjectNetSyncClass {
 public:
  explicit UnitNetSyncTable(UnitObjectClass* owner) : m_Owner(owner) {}
  int GetInterface(int kind, void** out) override;
  void HandleNetMessage(int code, const void* data, int length, int senderPlayerId) override;
  int GetNetState2() override { return 0; }
  int GetNetState3(void*) override { return 0; }
  void SetNetState4(const void*) override {}
  int GetSyncRecordLength() override;
  int BuildSyncRecord(void* buffer) override;
  void ApplySyncRecord(const void* data, int length, int senderPlayerId) override;
  void MakeNetObject() override;
  void MakeRemoteObject() override;
  float GetSendInterval() override;

 private:
  UnitObjectClass* m_Owner;
};

// Network messages a unit takes besides the game object's.
enum UnitNetMessage : int {
  UNIT_NETMSG_LAUNCH = 2,
  UNIT_SYNC_RECORD_SIZE = 40,
};

// The unit's components: losing any destroys the whole unit.
class UnitComponentClass : public ComponentClass {
 public:
  using ComponentClass::ComponentClass;
  void Destroy(int detach, int send) override;
};

class UnitObjectClass : public GameObjectClass {
 public:
  UnitObjectClass();
  ~UnitObjectClass() override;

  int GetInterface(int kind, void** out) override;
  // Hits in the type's hit order, highest centre first, while energy is left.
  void ApplyHit(const VectorClass* impact, const VectorClass* from, float energy, int attackerId,
                int attackerWeapon) override;

  // Ties each gun to the gunner station of its GunnerID.
  virtual void LinkGunStations();
  virtual void InitSoundSlots();
  virtual void ApplyRemoteFire(const uint8_t* record);
  virtual void ApplyRemoteCease(const uint8_t* record);
  virtual void ApplyRemoteLaunch(const uint8_t* record);
  // The unit's own update for derived units: the base step, then the damaged model once.
  virtual void UpdateUnit(float dt);

  virtual int HandleCommand(int code, int argument, intptr_t data);
  // What others see of the unit from how far (the signature's visible distance).
  virtual float VisibleDistance();
  // Seconds between the unit's network states; 0: a unit that does not move sends none.
  virtual float SyncPriority() { return 0.0f; }
  void HandleUnitNetMessage(int code, const void* data, int length, int senderPlayerId);
  int BuildSyncRecord(void* buffer);
  void ApplySyncRecord(const void* data, int length, int senderPlayerId);

  LandunitTypeClass* Type() const { return m_Type; }
  DetectSystemClass& Detect() { return m_Detect; }
  WeaponSystemClass& Weapon() { return m_Weapon; }
  UnitLinkClass* Link() const { return m_Link; }
  int CrewSkill() const { return m_CrewSkill; }
  int IsRemoteUnit() const { return IsRemote(); }
  int IsNetUnit() const;
  ObjectAIClass* Controller() { return m_State.controller; }
  // A component by its index in the type (-1 when none).
  ComponentClass* ComponentByIndex(int index) const;
  // The system of a component; null for indices outside the unit.
  SystemClass* SystemAt(int componentIndex, int systemIndex) const;

 protected:
  friend class UnitInfoTable;
  friend class UnitDamageTable;
  friend class UnitOrdersTable;
  friend class UnitSignatureTable;
  friend class UnitNetSyncTable;
  int SenderIsOwner(int senderPlayerId);
  // The unit layer's set-up from a creation record: type, model, place, components (and their
  // mass), controller, systems, sounds, world. 0 when the record names no type.
  int InitUnit(const void* record, ObjectAIClass* ai, UnitLinkClass* link);
  // On the terrain at the record's heading; a balloon at MaxAltitude above it, level.
  virtual void PlaceUnit(const LandunitCreationRecord* r);
  // The destroyed model as a wreck and the destroyed effect where the unit stands.
  void LeaveWreck();
  // The peer's network reference as a local id; -1 unless the sender owns that object.
  int AttackerOf(const uint8_t* reference, int senderPlayerId);

  LandunitTypeClass* m_Type = nullptr;
  DetectSystemClass m_Detect;
  WeaponSystemClass m_Weapon;
  UnitLinkClass* m_Link = nullptr;
  int m_CrewSkill = 0;

  UnitInfoTable m_UnitInfo{this};
  UnitDamageTable m_UnitDamage{this};
  UnitOrdersTable m_UnitOrders{this};
  UnitSignatureTable m_UnitSignature{this};
  UnitNetSyncTable m_UnitNetSync{this};
};

class LandunitClass : public UnitObjectClass {
 public:
  int GetInterface(int kind, void** out) override;
  void DoInitialize(const void* record) override;
  void Update(float dt) override;
  int IsFinished() override;

  LandunitAIClass& AI() { return m_AI; }

 private:
  void TurnIntoWind(float dt);

  LandunitAIClass m_AI;
  UnitLinkClass m_UnitLink = {};
};

// The module's class object (kind 1 of every unit), set by the factory's Initialize.
extern ObjectDLLClass* g_LandunitClassObject;
