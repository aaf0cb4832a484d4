// The AI pilot's travel states: straight at the goal values, the flight's route on time, the
// slot on a leader in formation, the dash home and the loiter circle. The pilot's state machine
// enters and flies them; they steer through the pilot's set points and keep what the formation
// slot remembers.
#pragma once

class AircraftAIClass;

class AIRouteFormationClass {
 public:
  explicit AIRouteFormationClass(AircraftAIClass& pilot) : ai(pilot) {}
  AIRouteFormationClass(const AIRouteFormationClass&) = delete;
  AIRouteFormationClass& operator=(const AIRouteFormationClass&) = delete;

  void StepStraight();
  int GotoWaypointAction(const void* argument);
  void StepWaypoint();
  int EnterFormation(const void* argument);
  void StepFormation();
  int EnterReturn(const void* argument);
  void StepReturn();
  int EnterLoiter(const void* argument);
  void StepLoiter();

  // The slot error in the leader's axes (right, ahead), m.
  float SlotErrorX() const { return m_SlotErrorX; }
  float SlotErrorY() const { return m_SlotErrorY; }

 private:
  void AdvanceWaypointLate();

  AircraftAIClass& ai;
  float m_SlotErrorX = 0.0f, m_SlotErrorY = 0.0f;
  float m_VelocitySlewTimer = 0.0f;  // seconds in formation, ramps the velocity slew in
};
