// The aircraft's system classes of this module's flight model: control surfaces, high-lift
// devices and airbrakes; jet, propeller and rocket engines with thrust vectoring, and the
// reaction-control thrusters; landing gear, arrester hook and lights; and the fuel tanks. Each
// keeps the slot order of SystemClass and joins the lists its slots 8 to 11 name.
#pragma once
#include <cstdint>

#include "AircraftType.h"
#include "ComponentClass.h"
#include "DamageData.h"
#include "FlightModel.h"
#include "FlightState.h"
#include "PositionClass.h"

struct AircraftFlightState;
struct ParticleEffectParams;

// The system factory of the aircraft module: a new system for a record, null for the types
// without a class here.
SystemClass* acftCreateSystem(const SystemDataClass* record, ObjectStateBlock* owner);

// ---- control surfaces, high-lift devices, airbrakes -------------------------------------------

class ControlSurfaceClass : public MovingPartClass, public AircraftStepInput {
 public:
  ControlSurfaceClass(const ControlSurfaceDataClass* record, ObjectStateBlock* owner);
  void UpdateForces() override;
  void UpdateModel() override;
  int InForceList() override { return 1; }
  int InModelList() override { return 1; }
  void Disable(int detach, int send) override;
  float TakeHit(int side, float energy) override;
  void TakeBlast(const VectorClass* centre, float energy, float radiusSquared) override;
  // Radians.
  virtual float GetDeflectionAngle() { return m_Record->largestDeflection * m_Deflection; }
  virtual float GetMaxDeflection() { return m_Record->largestDeflection; }

  float GetCommand() const { return m_Command; }
  float GetDeflection() const { return m_Deflection; }

 protected:
  const ControlSurfaceDataClass* m_Record;
  float m_Command = 0.0f;     // in units of the largest deflection
  float m_Deflection = 0.0f;  // the command after the gear-down scale
};

class HighLiftDeviceClass : public MovingPartClass, public AircraftStepInput {
 public:
  HighLiftDeviceClass(const HighLiftDeviceDataClass* record, ObjectStateBlock* owner);
  void UpdateForces() override;
  void UpdateModel() override;
  int InForceList() override { return 1; }
  int InModelList() override { return 1; }
  void Disable(int detach, int send) override;
  virtual float GetDeflectionAngle() { return m_Record->largestDeflection * m_Travel; }
  virtual int IsDeployed() { return m_Deployed; }
  virtual float GetStallAlphaShift() { return m_Record->deltaStallAlpha * m_Travel; }
  virtual float GetAreaFactor() { return (m_Record->areaRatio - 1.0f) * m_Travel + 1.0f; }

  float GetPosition() const { return m_Travel; }
  float GetTarget() const { return m_Target; }

 protected:
  // The deployment the method asks for.
  float ChooseTarget(const AircraftFlightState* f) const;

  const HighLiftDeviceDataClass* m_Record;
  float m_Travel = 0.0f;  // deployment in units of the largest deflection
  float m_Target = 0.0f;
  int m_Deployed = 0;
};

class AirbrakeClass : public MovingPartClass, public AircraftStepInput {
 public:
  AirbrakeClass(const AirbrakeDataClass* record, ObjectStateBlock* owner);
  void UpdateForces() override;
  void UpdateModel() override;
  int InForceList() override { return 1; }
  int InModelList() override { return 1; }
  void Disable(int detach, int send) override;

  float GetPosition() const { return m_Travel; }

 protected:
  const AirbrakeDataClass* m_Record;
  float m_Travel = 0.0f;  // 0 closed .. 1 open
};

// ---- engines ---------------------------------------------------------------------------------

class ThrustVectorClass {
 public:
  explicit ThrustVectorClass(const EngineDataClass* record);
  void Update(const AircraftFlightState* f, float dt);
  // Recomputes the direction, the arm and the exhaust position for a deflection.
  void SetDeflection(float deflection);
  // A moment in nozzle axes onto the aircraft's moment sum.
  void AddMoment(RigidBodyClass* body, const VectorClass& moment) const;

  const EngineDataClass* m_Record;
  VectorClass m_Direction;
  VectorClass m_Arm;
  VectorClass m_ExhaustPosition;
  float m_NozzleAngle;
  float m_Deflection = 0.0f;
  float m_Cos, m_Sin;
};

class EngineClass : public SystemClass, public AircraftStepInput {
 public:
  EngineClass(const EngineDataClass* record, ObjectStateBlock* owner);
  ~EngineClass() override;
  int InForceList() override { return 1; }
  int InUpdateList() override { return 1; }
  int InModelList() override { return 1; }
  void OnHit() override;
  void OnBlast() override;

  virtual void SetRunning(int running) { m_Running = static_cast<int16_t>(running); }
  virtual int IsRunning() { return m_Running; }
  virtual float GetGasTemperature() { return m_GasTemperature; }
  virtual float GetFuelFlow() { return m_FuelFlow; }
  virtual float GetRPM() { return m_EngineSpeed; }
  virtual float GetManifoldPressure() { return 0.0f; }
  virtual float GetNozzlePosition() { return 0.0f; }
  virtual float GetOilPressure() { return m_OilPressure; }
  virtual int IsBurning() { return m_Fire.burning; }
  virtual int IsInletTooHot() { return 0; }
  virtual int IsAfterburnerOn() { return 0; }
  virtual float GetHeatFactor() = 0;
  virtual void GetExhaustWorldPosition(PositionClass* out);
  virtual void SetKeepEffects() { m_KeepEffects = 1; }
  virtual void Reserved35() {}
  virtual float GetPropSpeed() { return 0.0f; }
  virtual void AddOilQuantity(float amount) { m_OilQuantity += amount; }
  virtual void AddOilLossRate(float rate) { m_OilLossRate += rate; }
  // With a nonzero flag the engine stops; 1 unless it burns.
  virtual int Shutdown(int flag);
  virtual int HasAfterburner() { return 0; }
  virtual float GetMaxDryThrottle() { return 1.0f; }

  float GetThrottle() const { return m_Throttle; }
  const ThrustVectorClass* GetThrustVector() const { return m_Vector; }

 protected:
  // Mach, speed and ceiling limits on a thrust; 0 when nothing is left.
  float LimitThrust(float thrust) const;
  // Along the thrust direction at the thrust position, less a quarter per unit of damage.
  void ApplyThrust(float thrust);
  void MoveThrottle(float command, float dt);
  void UpdateAnimation();
  // The contrail of a running engine above the contrail altitude (when allowed); the exhaust's
  // world position and direction. 0 when the aircraft's own fire stops the engine's effects.
  int UpdateContrail(bool allowed, PositionClass* at, VectorClass* direction, bool* contrail);
  // The player's oil pressure and gas temperature toward their targets at the engine speed;
  // extraGas heats the gas further (a hot inlet).
  void UpdatePlayerGauges(float idleSpeed, float extraGas);
  // A gauge's target at engine speed s with idle speed i.
  static float GaugeTarget(float idle, float span, float s, float i);
  static float Approach(float value, float target, float rate, float dt);
  AircraftFlightState* Flight() const { return acftFlightState(m_Owner); }

  const EngineDataClass* m_Engine;
  int16_t m_Running = 1;
  int16_t m_KeepEffects = 0;
  float m_Throttle = 0.0f;
  FireStateClass m_Fire;
  float m_EngineSpeed = 0.0f;
  float m_GasTemperature;
  float m_OilLossRate;
  float m_OilQuantity;
  float m_OilPressure;
  float m_FuelFlow = 0.0f;
  int m_ExhaustHandle = -1;
  int m_ContrailHandle = -1;
  int m_LastExhaustEffect = -1;
  float m_AnimationPhase = 0.0f;
  ThrustVectorClass* m_Vector = nullptr;
};

class JetEngineClass : public EngineClass {
 public:
  JetEngineClass(const JetEngineDataClass* record, ObjectStateBlock* owner);
  void UpdateForces() override;
  void Update() override;
  void UpdateModel() override;
  float GetNozzlePosition() override { return m_Nozzle; }
  int IsInletTooHot() override { return m_InletHot; }
  int IsAfterburnerOn() override { return m_Stage > 0; }
  float GetHeatFactor() override;
  int HasAfterburner() override { return (m_Record->engineFlags & ENGINE_AFTERBURNER) != 0; }
  float GetMaxDryThrottle() override;

  int GetStage() const { return m_Stage; }
  float GetLastThrust() const { return m_LastThrust; }

 private:
  // Engine speed and nozzle from the throttle's place among the power settings.
  void UpdateThrottleSegment();

  const JetEngineDataClass* m_Record;
  float m_Nozzle = 0.0f;
  int16_t m_InletHot = 0;
  int16_t m_Segment = 0;
  int16_t m_Stage = 0;
  float m_LastThrust = 0.0f;
};

class PropEngineClass : public EngineClass {
 public:
  PropEngineClass(const PropEngineDataClass* record, ObjectStateBlock* owner);
  void UpdateForces() override;
  void Update() override;
  void UpdateModel() override;
  void Disable(int detach, int send) override;
  int ApplyDamage(float damage) override;
  float GetManifoldPressure() override { return m_ManifoldPressure; }
  float GetHeatFactor() override { return 0.5f; }
  float GetPropSpeed() override { return m_PropSpeed; }
  // The share of the disc's flow a body point lies in, 0..1.
  virtual float GetPropWashFactor(const VectorClass& point);
  // The wash velocity at a body point; 1.
  virtual int GetPropWash(VectorClass* out, const VectorClass& point);

  float GetInducedVelocity() const { return m_InducedVelocity; }

 private:
  void CheckGroundStrike();
  void SetPropNodes(int stopping);
  float WashFactor(const VectorClass& point, const VectorClass& direction, float* r, VectorClass* rel) const;
  VectorClass ThrustDirection() const;

  const PropEngineDataClass* m_Record;
  float m_ManifoldPressure = 0.0f;
  float m_PropSpeed = 0.0f;  // rad/s
  float m_BladeAngle;
  float m_LastBladeAngle;
  float m_InducedVelocity = 0.0f;
  float m_BlipTimer = 0.0f;
  float m_LastThrottle = 0.0f;
  int16_t m_Seized = 0;
  int16_t m_Struck = 0;
  int16_t m_Stopped = 0;
  int16_t m_KnockedOut = 0;
  int16_t m_Countdown = 0;
  int m_VisibleNode = -1;
};

class RocketEngineClass : public EngineClass {
 public:
  RocketEngineClass(const RocketEngineDataClass* record, ObjectStateBlock* owner);
  void UpdateForces() override;
  float GetHeatFactor() override { return 10.0f; }
};

class ReactionControlSystemClass : public SystemClass {
 public:
  ReactionControlSystemClass(const ReactionControlDataClass* record, ObjectStateBlock* owner);
  void UpdateForces() override;
  int InForceList() override { return 1; }
  int InModelList() override { return 1; }

  float GetFraction() const { return m_Fraction; }

 private:
  const ReactionControlDataClass* m_Record;
  float m_Fraction = 0.0f;
};

// ---- landing gear, arrester hook, lights --------------------------------------------------------

class LandingGearClass : public SystemClass, public AircraftStepInput {
 public:
  LandingGearClass(const LandingGearDataClass* record, ObjectStateBlock* owner);
  void UpdateForces() override;
  void UpdateModel() override;
  int InForceList() override { return 1; }
  int InModelList() override { return 1; }
  void Disable(int detach, int send) override;
  // A contact point inside the collider's shape knocks the gear out.
  virtual int CheckCollision(const PositionClass* aircraftPosition, ObjectCombatClass* collider);

  float GetPosition() const { return m_Travel; }
  float GetCompression() const { return m_Compression; }
  float GetSteeringAngle() const { return m_SteeringAngle; }
  float GetWheelSpin() const { return m_WheelSpin; }
  float GetPenetration() const { return m_Penetration; }
  int IsExtended() const { return m_Extended; }

 private:
  void Reset();
  VectorClass ContactPoint() const;
  // The force on the ground for a penetration e > 0.
  void Contact(float e, float lastPenetration, const VectorClass& point, int deck);
  void Relax(float dt);

  const LandingGearDataClass* m_Record;
  float m_Travel;  // 0 up .. 1 down
  float m_Compression = 0.0f, m_CompressionRate = 0.0f;
  float m_SteeringAngle = 0.0f, m_CastorRate = 0.0f;
  float m_Steering = 0.0f;
  float m_WheelAngle = 0.0f, m_WheelSpin = 0.0f;
  float m_Penetration = 0.0f;
  int16_t m_Extended;
  int16_t m_ShockState = 0;
  int16_t m_WheelChanged = 0;
  int16_t m_ShockChanged = 0;
};

class ArresterHookClass : public SystemClass, public AircraftStepInput {
 public:
  ArresterHookClass(const ArresterHookDataClass* record, ObjectStateBlock* owner);
  void UpdateForces() override;
  void UpdateModel() override;
  int InForceList() override { return 1; }
  int InModelList() override { return 1; }
  void Disable(int detach, int send) override;

  float GetPosition() const { return m_Travel; }
  int GetCatchId() const { return m_CatchId; }

 private:
  const ArresterHookDataClass* m_Record;
  float m_Travel = 0.0f;
  BaseObjectClass* m_Deck = nullptr;
  int m_CatchId = -1;
};

class LightSystemClass : public SystemClass {
 public:
  LightSystemClass(const LightDataClass* record, ObjectStateBlock* owner);
  void UpdateModel() override;
  void UpdateSystem() override;
  int InModelList() override { return 1; }
  int InSystemList() override { return (m_Record->flags & LIGHT_MOVING) != 0; }
  // One glow quad into the module's light batch and, when near, the scene light.
  virtual void DrawLight(const PositionClass* position);

  int GetState() const { return m_State; }

 private:
  const LightDataClass* m_Record;
  float m_FlashTimer = 0.0f;
  int m_State = 0;  // 0 off, 1 the dark phase of a flash, 2 lit
};

// ---- fuel ------------------------------------------------------------------------------------------

class FuelTankClass : public SystemClass, public AircraftStepInput {
 public:
  FuelTankClass(const FuelTankDataClass* record, ObjectStateBlock* owner);
  void UpdateForces() override;
  void Update() override;
  int InForceList() override { return 1; }
  int InUpdateList() override { return 1; }
  void Disable(int detach, int send) override;
  void OnHit() override;
  void OnBlast() override;
  virtual void KeepFireEffect() { m_KeepFireEffect = 1; }
  virtual int IsBurning() { return m_Fire.burning; }

  int GetTankId() const { return m_Record ? m_Record->tankIndex : -1; }
  float GetCapacity() const { return m_Record ? m_Record->capacity : 0.0f; }
  float GetFuel() const { return m_Fuel; }
  float GetLeakRate() const { return m_LeakRate; }
  // Gives amount / shares, or all it holds when that is less; answers what it gave.
  float DrawFuel(float amount, int shares);

 private:
  ParticleEffectParams WorldParams() const;

  const FuelTankDataClass* m_Record;
  FireStateClass m_Fire;
  float m_Fuel;
  float m_LeakRate = 0.0f;
  int m_FireHandle = -1;
  int m_LeakHandle = -1;
  int16_t m_KeepFireEffect = 1;
};
