// FlightControlClass: the handling figures of an aircraft for its AI pilot and player aids, its
// power limit, and the sums the flight model adds to each step (lift, drag, thrust, the pitch
// surfaces' moment). Its step after the motion moves the trim and learns the throttle for level
// flight; its dampers steady the control inputs before the components run.
#pragma once
#include "interfaces/aircraft.h"

struct ObjectStateBlock;
struct AircraftFlightState;

class FlightControlClass {
 public:
  void Init(ObjectStateBlock* owner, const FlightControlDataClass* data);
  // The smallest maximum dry throttle of the afterburning engines.
  void UpdatePowerLimit();

  float GetStallSpeed() const { return m_StallSpeed; }
  float GetLandingSpeed() const { return m_Data->landingSpeedFactor * m_StallSpeed; }
  float GetMaxSpeedSL() const { return m_Data->maxSpeedSeaLevel; }
  float GetCruiseSpeed() const { return m_Data->cruiseSpeed; }
  float GetClimbSpeed() const { return m_Data->climbSpeed; }
  float GetCornerSpeed() const { return m_Data->cornerSpeed; }
  float GetMachLimit() const { return m_Data->machLimit; }
  float GetMaxG() const { return m_Data->maxG; }
  // 0 when the type has none: no ceiling cuts its thrust.
  float GetCeiling() const { return m_Data->ceiling; }
  float GetMaxNormalThrottle() const;
  float GetGunBoresightAngle() const { return m_Data->gunBoresightAngle; }
  float GetRocketBoresightAngle() const { return m_Data->rocketBoresightAngle; }
  // 1 take-off, 2 catapult, any other kind landing.
  int GetFlapSetting(int kind) const;

  // The step after the motion: the sums become the last step's, the level-flight throttle and
  // the trim move, the lift slope is learnt.
  void Step(int level, int isPlayer, int autopilot);
  // Before the components: trim and damping added to the control inputs.
  void ApplyDampers(int level);

  const FlightControlDataClass* m_Data = nullptr;
  ObjectStateBlock* m_Owner = nullptr;
  float m_LiftSum = 0.0f, m_DragSum = 0.0f, m_ThrustSum = 0.0f;
  float m_FirstMoment = 0.0f, m_PitchMomentSum = 0.0f, m_LastMoment = 0.0f;
  float m_CruiseThrottle = 0.65f;
  float m_ThrottlePerThrust = 0.0f;
  float m_PowerLimit = 1.0f;
  float m_LastLift = 0.0f, m_LastDrag = 0.0f, m_LastThrust = 0.0f;
  float m_LiftPerAlpha = 0.0f;
  float m_StallSpeed = 0.0f;
  float m_KeptStall = 0.0f;
  float m_Trim = 0.0f, m_TrimTarget = 0.0f;  // in pitch input units
  float m_LevelThrottle = 0.0f;
  int m_HasAfterburner = 0;
};
