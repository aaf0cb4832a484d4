// AircraftComponentClass: a damage component of an aircraft with its aerodynamics. Each step it
// finds the local flow at its centre, turns its coefficients into a force and a moment on the
// rigid body, feeds the flight control's lift and drag sums, publishes the flow to its systems
// through its aircraft's step context and runs their force step. It also keeps the contrail or vortex emitter of its tip and takes
// overload damage past its load limit.
#pragma once
#include "AircraftType.h"
#include "ComponentClass.h"
#include "FlightModel.h"
#include "interfaces/obj.h"

class EngineClass;
class PropEngineClass;
class HighLiftDeviceClass;
class ControlSurfaceClass;
struct AircraftFlightState;

enum AeroClass : int { AERO_NONE = 0, AERO_COEFFICIENTS = 1, AERO_STALL = 2, AERO_DOWNWASH = 3 };

class AircraftComponentClass : public ComponentClass {
 public:
  // The step context is its aircraft's, which outlives it; it links its systems to it.
  AircraftComponentClass(const AircraftComponentDataClass* data, ObjectStateBlock* owner, AircraftStepContext* step);
  ~AircraftComponentClass() override;

  // The aerodynamics, then the systems' force step.
  void UpdateForces() override { ComputeAerodynamics(); }
  void Update() override;
  void UpdateSystems() override;
  void Destroy(int detach, int send) override;
  int TakeBlast(const VectorClass* centre, int side, float energy, float radiusSquared, int first) override;
  void OnDestroyed() override;

  virtual void ComputeAerodynamics();
  // Once for a component with a parent, right after it is made.
  virtual void Attach();
  // 1 when the other object's point test takes one of the collision points.
  virtual int TouchesObject(ObjectCombatClass* other);
  // The collision points against the ground (near it) and the mission targets.
  virtual void CheckCollisionPoints();
  // The ground's impact on the airframe.
  virtual void TakeImpact(float damage);
  // Keeps the engine whose wash at the centre is strongest as the induced-flow source.
  virtual void OfferInducedFlow(PropEngineClass* engine);

  int GetAeroClass() const { return m_AeroClass; }
  float GetLastAlpha() const { return m_LastAlpha; }
  float GetMaxDepth() const { return m_MaxDepth; }
  const AircraftComponentDataClass* Data() const { return m_AircraftData; }
  // The last step's force and moment (body axes), as the trace shows them.
  const VectorClass& GetForce() const { return m_Force; }
  const VectorClass& GetMoment() const { return m_Moment; }
  float GetLiftCoefficient() const { return m_Cl; }
  float GetDragCoefficient() const { return m_Cd; }

 private:
  // The flow at the component into the step context; answers the low-speed scale.
  float ComputeFlow(AircraftFlightState* f, int simplified);
  void ComputeCoefficients(AircraftFlightState* f, int simplified, float lowSpeedScale);
  void UpdateEmitter(AircraftFlightState* f);
  void UpdateOverload(AircraftFlightState* f);
  void WriteTrace(int index) const;

  AircraftStepContext* m_Step;
  int m_AeroClass = AERO_NONE;
  float m_LastAlpha = 0.0f;
  int m_EmitterHandle = -1;
  float m_MaxDepth = 0.0f;
  float m_OverloadTimer = 0.0f;
  VectorClass m_VortexPoint = {0.0f, 0.0f, 0.0f};
  PropEngineClass* m_InducedSource = nullptr;
  float m_InducedStrength = 0.0f;
  const AircraftComponentDataClass* m_AircraftData;
  VectorClass m_Force = {0.0f, 0.0f, 0.0f}, m_Moment = {0.0f, 0.0f, 0.0f};
  float m_Cl = 0.0f, m_Cd = 0.0f;
  int m_FlapCount = 0;
  ControlSurfaceClass* m_ControlSurface = nullptr;  // a moving surface's own
  // Last: a step reads only the first m_FlapCount, most often none.
  static constexpr int kMaxFlaps = 8;
  HighLiftDeviceClass* m_Flaps[kMaxFlaps] = {};
};
