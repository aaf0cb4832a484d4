// JetbodyClass: one aircraft of a flight. A player-capable game object built from its type's
// damage components and their systems, with a flight state the systems share, a flight-control
// object, an AI pilot and the interfaces others read it through. Its step runs the controller,
// the components' forces, the motion and the flight-control object in a fixed order.
#pragma once
#include <cstdint>

#include "AircraftType.h"
#include "ComponentClass.h"
#include "FlightControl.h"
#include "FlightState.h"
#include "InputObjectClass.h"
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
};

class JetbodyCombatTable final : public ObjectCombatClass {
 public:
  JETBODY_TABLE_HEAD(JetbodyCombatTable);
  int IsAlive() override;
  float GetRadius() override;
  int IsPointInside(const PositionClass* point) override;
  int IntersectSegment(const PositionClass* p0, const PositionClass* p1, PositionClass* hit) override;
  int HitsSegment(const PositionClass* p0, const PositionClass* p1) override;
  int ReportCollision(int, float, int) override { return 0; }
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
  float GetRadarStrengthAt(const PositionClass*, int) override { return 0.0f; }
  int GetRadarState() override { return 0; }
  int GetRadarTargetID() override { return -1; }
  float GetSignature12() override { return 0.0f; }
  float GetSignature13() override { return 0.0f; }
  float GetSignature14() override { return 0.0f; }
  void SetRadarMode(int) override {}
  void SetRadarTarget(int) override {}
  void NotifyRadarContact(int, int) override {}
  void MarkDetected() override;
  int GetDetectedPosition(PositionClass* out) override;
  int IsJamming() override;
  float GetJammingToward(const PositionClass*) override { return 0.0f; }
  float GetJammingStrength(BaseObjectClass*) override { return 0.0f; }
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

class JetbodyClass : public InputObjectClass {
 public:
  // The type is the one the factory resolved for the creation record.
  explicit JetbodyClass(int typeIndex);
  ~JetbodyClass() override;

  int GetInterface(int kind, void** out) override;
  void Update(float dt) override;
  void UpdateViewState() override;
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
  float GetBlackoutLevel() const { return m_BlackoutLevel; }
  float GetForceSumPerMass() const { return m_Flight.stepValue; }
  int GetSelectedStation() const { return m_SelectedStation; }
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

  // ---- the step (FlightStep.cpp) ----
  void RunSimplifiedModel();
  void RunDeparture();
  void RunAutopilot();
  void UpdateBlackout(float loadFactor);
  void UpdateHostStep(int wasOnHost);
  void UpdateFuelState();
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
  AircraftAIClass m_AI;
  BaseObjectClass* m_Host = nullptr;
  int m_DeckSpot = -1;
  AircraftFlightState m_Flight = {};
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
};
