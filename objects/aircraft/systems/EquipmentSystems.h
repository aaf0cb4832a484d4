// The aircraft's equipment and crew: the ECM jammer, the decoy dispenser, the laser designator
// and EO camera, the animated parts, and the pilot and gunner stations. Each keeps the slot
// order of SystemClass and joins the lists its slots 8 to 11 name.
#pragma once
#include <cstdint>

#include "AircraftType.h"
#include "ComponentClass.h"
#include "FlightModel.h"
#include "FlightState.h"

class ModelClass;

class EcmJammerClass : public SystemClass {
 public:
  EcmJammerClass(const EcmJammerDataClass* record, ObjectStateBlock* owner);
  void Update() override;
  int InUpdateList() override { return 1; }
  void Disable(int detach, int send) override;
  virtual int GetJammerType() { return m_Record->kind; }
  virtual float GetJammerStrength() { return m_Record->strength; }

 private:
  const EcmJammerDataClass* m_Record;
  float m_Timer = 0.0f;
};

class DecoyDispenserClass : public SystemClass {
 public:
  DecoyDispenserClass(const DecoyDispenserDataClass* record, ObjectStateBlock* owner);
  void Update() override;
  int InUpdateList() override { return 1; }
  // kind 0 a flare, 1 chaff; answers the decoy's id (-1 none).
  virtual int Release(int kind);

  int GetChaffLeft() const { return m_Chaff; }
  int GetFlaresLeft() const { return m_Flares; }

 private:
  const DecoyDispenserDataClass* m_Record;
  int16_t m_Chaff, m_Flares;
  float m_Timer;
  int16_t m_ChaffSalvo = 0, m_FlareSalvo = 0;
};

// The designator and the camera announce their sensor and hand out its camera data.
class SensorSystemClass : public SystemClass {
 public:
  SensorSystemClass(const SensorSystemDataClass* record, ObjectStateBlock* owner, uint32_t presentBit);
  void Disable(int detach, int send) override;
  virtual const CameraDataClass* GetCameraData() { return m_Active ? &m_Record->camera : nullptr; }
  // SYSFLAG_CAMERA or SYSFLAG_DESIGNATOR: which sensor it is.
  uint32_t GetPresentBit() const { return m_PresentBit; }

 private:
  const SensorSystemDataClass* m_Record;
  uint32_t m_PresentBit;
};

class AnimationSystemClass : public SystemClass {
 public:
  AnimationSystemClass(const AnimationDataClass* record, ObjectStateBlock* owner);
  void UpdateModel() override;
  int InModelList() override { return 1; }

  float GetPosition() const { return m_Position01; }
  float GetTarget() const { return m_Target; }
  int IsMoving() const { return m_Moving; }

 private:
  const AnimationDataClass* m_Record;
  float m_Position01;
  float m_Target;
  int m_Moving = 0;
};

// Pitch and yaw of a head or a turret, slewed toward targets within limits (the crew's own
// rules; the base's TurretAnglesClass slews ground turrets, with the reference on pitch).
struct CrewAnglesClass {
  float pitch = 0.0f, yaw = 0.0f;
  // Each answers 1 when the target is reached.
  int SlewPitch(float target, float step, float min, float max);
  int SlewYawLimited(float target, float step, float min, float max, float reference);
  int SlewYawCentered(float target, float step, float min, float max);
  int SlewYawFree(float target, float step);
};

class CrewStationClass : public SystemClass, public AircraftStepInput {
 public:
  CrewStationClass(const CrewSeatDataClass* record, ObjectStateBlock* owner);
  // The crew member's mass at the station, each step.
  void UpdateForces() override;
  int InForceList() override { return 1; }
  int InUpdateList() override { return 1; }
  int InModelList() override { return 1; }
  // A parked aircraft's crew is away: no figure in the seat, no gunner in the turret.
  virtual void SetCrewAway(int away) { m_Away = away != 0; }
  int IsCrewAway() const { return m_Away; }

 protected:
  const CrewSeatDataClass* m_Seat;
  int m_Away = 0;
};

enum CrewFlags : int {
  CREW_DEAD = 0x1,
  CREW_STILL = 0x2,
  CREW_FAR = 0x4,
  CREW_SETTLED = 0x10,
  CREW_FIRING = 0x20,
  CREW_HOLD_FIRE = 0x100,  // this check does not fire
};

// Where a pilot figure looks.
enum PilotLookMode : int16_t {
  LOOK_AHEAD = 0,
  LOOK_DOWN = 1,
  LOOK_GROUND = 2,
  LOOK_TARGET = 3,
  LOOK_VIEWER = 6,
  LOOK_SCAN_LEFT = 7,
  LOOK_SCAN_RIGHT = 8,
  LOOK_INTO_TURN = 9,
};

class PilotCockpitClass : public CrewStationClass {
 public:
  PilotCockpitClass(const CrewSeatDataClass* record, ObjectStateBlock* owner);
  ~PilotCockpitClass() override;
  void Update() override;
  // The pilot and seat figures, and the head turned where the pilot looks.
  void UpdateModel() override;
  void Disable(int detach, int send) override;
  virtual void KillPilot();
  virtual void MarkKilled();

  int GetFlags() const { return m_Flags; }
  int GetLookMode() const { return m_LookMode; }
  const CrewAnglesClass& GetHead() const { return m_Head; }
  ModelClass* GetPilotFigure() const { return m_Pilot; }

 private:
  void ChooseLook();
  void TurnHead(float dt);

  int16_t m_Flags = 0;
  int16_t m_LookMode = LOOK_AHEAD, m_PreviousLook = LOOK_AHEAD;
  float m_CheckTimer;
  CrewAnglesClass m_Head;
  ModelClass* m_Pilot = nullptr;
  ModelClass* m_SeatFigure = nullptr;
  float m_PanPitch = 0.0f, m_PanYaw = 0.0f;
};

// A gunner's network record: the station's ids, the target and (firing) the turret angles.
struct GunnerNetRecord {
  int32_t componentIndex, systemIndex;
  int32_t targetOwner, targetId;  // network reference; id -1 none
  int16_t pitch, yaw;             // firing only: radians x 32767 / pi
};

class GunnerStationClass : public CrewStationClass {
 public:
  GunnerStationClass(const GunnerStationDataClass* record, ObjectStateBlock* owner);
  void Update() override;
  void Disable(int detach, int send) override;
  virtual void Kill();
  virtual void MarkKilled();
  virtual int GetGunnerId() { return m_Record->gunnerId; }
  virtual void ApplyNetState(const GunnerNetRecord& record);
  virtual void SetTarget(const GunnerNetRecord& record);
  // The turret's nodes follow its angles; a dead gunner's canopy stands open.
  void UpdateModel() override;
  void SetCrewAway(int away) override;
  // Both angles reached.
  virtual int SlewTurret(float dt);

  int GetFlags() const { return m_Flags; }
  BaseObjectClass* GetTarget() const { return m_Target; }
  const CrewAnglesClass& GetTurret() const { return m_Turret; }
  const VectorClass& GetAimDirection() const { return m_AimDirection; }

 private:
  void Search();
  void SendState(int wasFiring, BaseObjectClass* oldTarget);

  const GunnerStationDataClass* m_Record;
  int m_Flags = 0;
  int16_t m_LookMode = 0;
  int16_t m_ShotsOwed = -1;
  int16_t m_BurstBonus = 1;
  float m_FireTimer = 0.0f;
  float m_FirePeriod = -1.0f;
  BaseObjectClass* m_Target = nullptr;
  CrewAnglesClass m_Aim;
  CrewAnglesClass m_Turret;
  VectorClass m_AimDirection = {0, 1, 0};
};
