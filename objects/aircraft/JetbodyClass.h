// JetbodyClass: one aircraft of a flight. A player-capable game object built from its type's
// damage components and their systems, with a flight state the systems share, a flight-control
// object, an AI pilot and the interfaces others read it through. Its step runs the controller,
// the components' forces, the motion and the flight-control object in a fixed order.
#pragma once
#include <cstdint>

#include "AircraftCockpit.h"
#include "AircraftRadar.h"

#include "AircraftType.h"
#include "Commands.h"
#include "ComponentClass.h"
#include "FlightControl.h"
#include "FlightModel.h"
#include "FlightState.h"
#include "InputObjectClass.h"
#include "OrdersForwardingTable.h"
#include "ai/AircraftAIClass.h"

class JetbodyClass;
class SystemClass;

#define JETBODY_TABLE_HEAD(Name)                             \
  explicit Name(JetbodyClass* owner) : m_Owner(owner) {}     \
  int GetInterface(int kind, void** out) override;           \
  JetbodyClass* m_Owner

class JetbodyInfoTable final : public ObjectInfoClass {
 public:
  JETBODY_TABLE_HEAD(JetbodyInfoTable);
  const char* GetTypeName() override;
  const char* GetFullName() override;
  int GetInfoCode() override { return -1; }
  void GetTypeRecord(void** out) override;
  float GetSpeed() override;
  float GetHeading() override;
  float GetValue(int id) override;
  int GetState(int id) override;
  int GetFlagValue(int id) override { return 0; }
  int GetObjectValue(int id, void** out) override;
  static const WeaponTypeRecord* SelectedStoreType(const JetbodyClass* aircraft);
};

class JetbodyCombatTable final : public ObjectCombatClass {
 public:
  JETBODY_TABLE_HEAD(JetbodyCombatTable);
  int IsAlive() override;
  float GetRadius() override;
  int IsPointInside(const PositionClass* point) override;
  int IntersectSegment(const PositionClass* p0, const PositionClass* p1, PositionClass* hit) override;
  int HitsSegment(const PositionClass* p0, const PositionClass* p1) override;
  int ReportCollision(int otherId, float distance, int flag) override;
  void NotifyKilledBy(int killerId) override;
  void ClearTarget() override;
  int GetTargetID() override;
  float GetTargetValue() override;
};

class JetbodySignatureTable final : public ObjectSignatureClass {
 public:
  JETBODY_TABLE_HEAD(JetbodySignatureTable);
  void GetCenter(PositionClass* out) override;
  void GetTopPoint(PositionClass* out) override;
  void GetApparentPosition(PositionClass* out, const PositionClass* viewer) override;
  void GetRadarPosition(PositionClass* out, const PositionClass*) override { GetCenter(out); }
  float GetVisibleDistance() override;
  float GetMaxVisibleDistance() override { return GetVisibleDistance(); }
  float GetHeatSignature(const PositionClass* at) override;
  float GetRadarCrossSection(const PositionClass* from) override;
  float GetRadarStrengthAt(const PositionClass* at, int lineOfSight) override;
  int GetRadarState() override;
  int GetRadarTargetID() override;
  float GetSignature12() override { return 0.0f; }
  float GetSignature13() override { return 0.0f; }
  float GetSignature14() override { return 0.0f; }
  // The radar's state (a network copy's, say), as AircraftRadarClass::SetState takes it.
  void SetRadarMode(int state) override;
  void SetRadarTarget(int id) override;
  void NotifyRadarContact(int observerId, int level) override;
  void MarkDetected() override;
  int GetDetectedPosition(PositionClass* out) override;
  int IsJamming() override;
  // The noise jammers' strength toward a searching radar at the point, while they jam.
  float GetJammingToward(const PositionClass*) override;
  // The deceptive jammers' strength against a tracking radar, while they jam.
  float GetJammingStrength(BaseObjectClass*) override;
  void SetSignature23(intptr_t, intptr_t, intptr_t) override {}
  void SetSignature24(intptr_t, intptr_t, intptr_t) override {}
};

// The player control switch: the object base's, then the aircraft's own options.
class JetbodyPlayerTable final : public ObjectPlayerClass {
 public:
  JETBODY_TABLE_HEAD(JetbodyPlayerTable);
  void SetPlayerControlled(int on) override;
  int IsPlayerControlled() override;
  int HandleControlEvent(int controlId, int ignored) override;
  float GetControlValue(int index) override;
  void SetControlValue(int index, float value) override;
};

// Orders and threats: the aircraft's own order codes, the rest the game object's.
class JetbodyOrdersTable final : public OrdersForwardingTable {
 public:
  JETBODY_TABLE_HEAD(JetbodyOrdersTable);
  int GiveOrder(int type, int value) override { return OrdersForwardingTable::GiveOrder(type, value); }
  int GiveOrder(int order, int targetId, intptr_t data) override;
  int ChangeThreat(int id, int force) override;

 private:
  ObjectOrdersClass& Base() override;
};

// The aircraft's network state: the control-state and object-state records and its events.
class JetbodyNetSyncTable final : public ObjectNetSyncClass {
 public:
  JETBODY_TABLE_HEAD(JetbodyNetSyncTable);
  void HandleNetMessage(int code, const void* data, int length, int senderPlayerId) override;
  int GetNetState2() override { return 8; }
  int GetNetState3(void* buffer) override;
  void SetNetState4(const void* data) override;
  int GetSyncRecordLength() override { return 44; }
  int BuildSyncRecord(void* buffer) override;
  void ApplySyncRecord(const void* data, int length, int senderPlayerId) override;
  void MakeNetObject() override;
  void MakeRemoteObject() override;
  float GetSendInterval() override;
};

// The cockpit view: the view-shake step, then the input object's.
class JetbodyViewTable final : public PlayerViewClass {
 public:
  JETBODY_TABLE_HEAD(JetbodyViewTable);
  void GetViewOrientation(MatrixClass* out) override;
  void GetViewPosition(PositionClass* out) override;
  void DrawCockpit(int value, int flag) override;
  void UpdateCockpitView() override;
  int GetClipDistances(float* sceneNear, float* cockpitFar, float* cockpitNear) override;
  int GetHeadLimits(const VectorClass* viewAngles, float* maxYaw, float* minYaw, float* maxPitch,
                    float* minPitch) override;
  int GetMovementLimits(VectorClass* min, VectorClass* max) override;
  int IsOpenCockpit() override;
  int IsExternalViewBlocked() override;
};

class JetbodyClass : public InputObjectClass {
 public:
  // The type is the one the factory resolved for the creation record.
  explicit JetbodyClass(int typeIndex);
  ~JetbodyClass() override;

  int GetInterface(int kind, void** out) override;
  void Update(float dt) override;
  void UpdateViewState() override;
  // Inside its cockpit or out, the player's aircraft updates the warning receiver's tone.
  void BeginCockpitView() override;
  void EndCockpitView() override;
  int IsFinished() override;
  void DoInitialize(const void* record) override;
  void ReleaseResources() override;
  void UpdateComponents() override;
  void UpdateDamageState() override;
  void IntegrateMotion() override;
  void UpdateDerivedState() override;
  void UpdateModel() override;
  void UpdateSounds() override;
  int IsPlayerControlled() override;

  // ---- commands and orders (JetbodyCommands.cpp) ----
  void HandleCommand(int id) override;
  // The command's result: 1 when it changed something. From the player's controls the refusals
  // explain themselves; from orders they do not.
  virtual int RunCommand(int id);
  virtual int RunCommandFromPlayer(int id);
  int Order(int code, int value, intptr_t data);
  // Once per step for an aircraft that is not a copy: ripple and burst release timing.
  void RunReleaseStep(float dt);
  AircraftCommandState& Commands() { return m_Commands; }

  // ---- damage, collisions and crashes (JetbodyDamage.cpp) ----
  void ApplyHit(const VectorClass* impact, const VectorClass* from, float energy, int attackerId,
                int attackerWeapon) override;
  void _ApplyBlastDamage(const VectorClass* centre, float energy, float radiusSquared, int attackerId,
                         int attackerWeapon) override;
  void SetKilledBy(const VectorClass* offset, int objectId) override;
  void ReportDestroyed() override;
  void ReportEjected();
  void Destroy() override;
  int CheckContact(int objectId, float value, int test);
  int NotifyAttack(int attackerId, int count);
  void NotifyIlluminated(int ownerId, int level);
  // The airframe against the ground and the water, after the component step near the ground.
  void UpdateGroundContact();

  // ---- view shake (ForceFeedback.cpp) ----
  // The head's motion scale and bob go to the cockpit, the effects to the joystick.
  void UpdateViewShake();

  virtual void SetFuelPercent(int percent);
  virtual void SetAmmoPercent(int percent);
  virtual void LinkGunnerGuns();

  // Engines stop and the aircraft is no longer stepped (not the player's, not while burning).
  void ShutDown(int flag, int crewAway);

  // ---- what the tests and the interfaces read ----
  const AircraftTypeClass* Type() const { return m_Type; }
  AircraftFlightState& Flight() { return m_Flight; }
  FlightControlClass& Control() { return m_FlightControl; }
  AircraftAIClass& Pilot() { return m_AI; }
  AircraftRadarClass& Radar() { return m_Radar; }
  float GetBlackoutLevel() const { return m_BlackoutLevel; }
  float GetForceSumPerMass() const { return m_Flight.stepValue; }
  int GetSelectedStation() const { return m_SelectedStation; }
  // The selected weapon as the weapon-selection update left it: kind code and range (m).
  int GetWeaponKind() const { return m_WeaponKind; }
  float GetWeaponMinRange() const { return m_MinRange; }
  float GetWeaponMaxRange() const { return m_MaxRange; }
  AircraftCockpitClass& Cockpit() { return m_Cockpit; }
  // Every system of every component, in component and list order.
  template <class F>
  void ForEachSystem(F f) const {
    for (int i = 0; i < GetComponentCount(); ++i) {
      ComponentClass* c = GetComponent(i);
      for (int s = 0; s < c->GetSystemCount(); ++s) f(c->GetSystem(s));
    }
  }
  // The flight-model level the step runs at (set by Update).
  static int LevelFor(const JetbodyClass* aircraft);

 protected:
  friend class JetbodyInfoTable;
  friend class JetbodyCombatTable;
  friend class JetbodySignatureTable;
  friend class JetbodyPlayerTable;
  friend class JetbodyOrdersTable;
  friend class JetbodyNetSyncTable;
  friend class JetbodyViewTable;

  // ---- the step (FlightStep.cpp) ----
  void RunSimplifiedModel();
  void RunDeparture();
  void RunAutopilot();
  void UpdateBlackout(float loadFactor);
  void UpdateHostStep(int wasOnHost);
  void LeaveHost();
  void UpdateFuelState();
  void ReportJamming();
  void UpdateGroundProximity();
  void UpdateSmoke();
  // The mass and inertia the first step's forces see.
  void EstimateMass();

  // ---- initialisation (JetbodyClass.cpp) ----
  void StartOnGround(const AircraftCreationRecord* r);
  void CreateComponents();
  void UpdateWeaponSelection();

  JetbodyInfoTable m_AircraftInfo{this};
  JetbodyCombatTable m_AircraftCombat{this};
  JetbodySignatureTable m_AircraftSignature{this};
  JetbodyPlayerTable m_AircraftPlayer{this};
  JetbodyOrdersTable m_AircraftOrders{this};
  JetbodyNetSyncTable m_AircraftNetSync{this};
  JetbodyViewTable m_AircraftView{this};
  AircraftAIClass m_AI;
  BaseObjectClass* m_Host = nullptr;
  int m_DeckSpot = -1;        // the host's catapult id
  float m_StrokeSpeed = 0.0f;  // m/s the catapult's stroke gave over the deck's
  AircraftFlightState m_Flight = {};
  AircraftStepContext m_StepContext;  // its components hold it
  float m_BlackoutLevel = 0.0f;
  float m_LastLoadFactor = 1.0f;
  int16_t m_SelectedStation = -1;
  int16_t m_WeaponKind = 0;
  float m_MinRange = 0.0f, m_MaxRange = 0.0f;
  int m_TargetId = -1;
  float m_TargetValue = 0.0f;
  FlightControlClass m_FlightControl;
  int m_SmokeHandle = -1;
  int16_t m_RecordValues[2] = {0, 0};
  int16_t m_Parked = 0;
  int16_t m_GunGroups = 0;
  int16_t m_AfterburnerPresent = 0;
  int m_TypeIndex = -1;
  const AircraftTypeClass* m_Type = nullptr;
  float m_LastHeading = 0.0f;
  float m_GroundRadius = 0.0f;
  float m_LastReleaseInput = 0.0f;
  int m_LowFuelTold = 0;
  int m_Counter = 0;
  float m_DetectedClock = 0.0f;

  // ---- commands, damage and network state ----
  // The handlers (JetbodyCommands.cpp); each answers 1 when it changed something.
  int Flaps(int step);
  int Airbrake();
  int Gear();
  int Hook();
  int Lights();
  int Brakes();
  int DropTanks();
  int Jettison(int announce);
  int BombBay();
  int SetHudMode(int mode);
  int StepHudMode(int up);
  int StepRipple(int quantity, int up);
  // Command 14; not BaseObjectClass::Release, which frees the object.
  int WeaponRelease();
  int SelectStoreByClass(int selectionClass, int step);
  int SelectStationByClass(int weaponClass);
  int DeselectStores();
  void DeselectWeapon();
  int StepGunGroups(int up);
  void ShowGunSummary();
  void MarkGunPods();
  int Unjam();
  int Reload();
  int Countermeasure(int flare);
  int Ecm();
  int Engines();
  int Rearm();
  int Autopilot();
  int AIPilot();
  int StepWaypoint(int step);
  int TargetFromRadio(int sender);
  int TargetFromRadar();
  void TakeHost();
  void NoticeHost(int value);
  // After a selection of 1: release state cleared, the class's HUD mode (or 0).
  int AfterSelection(int result, int selectionClass);
  // Texts of the aircraft table, for the player's aircraft only.
  void Tell(int text) const;
  void TellName(int text, const char* name) const;
  void TellNumber(int text, int number) const;
  int IsPlayersAircraft() const { return (m_State.status & STATUS_PLAYER) != 0; }
  // The hit chance of the side's order, and a component collision.
  int HitCounts();
  void AttackerBookkeeping(int attackerId, int attackerWeapon);
  void Crash();
  // Over water: the splash where it met the water, and the crash; 0 elsewhere.
  int CrashIntoWater(const PositionClass& at);

  AircraftCommandState m_Commands;
  static int s_CommandFromPlayer;
  int16_t m_ExtraAttackerValue = 0;
  int m_MissileWarning = 0;  // 2 infrared, 4 radar
  AircraftCockpitClass m_Cockpit;
  AircraftRadarClass m_Radar;
};
