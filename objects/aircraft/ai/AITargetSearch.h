// The AI pilot's target searches: the search over the object manager's groups for a target of
// the flight's mission, around the aircraft or near a given object; the player's selections
// (the next air or ground target, the one ahead) and the memory of the player's target; the
// review of the target against the radar's and the second target. They set the pilot's target.
#pragma once

class AircraftAIClass;
class BaseObjectClass;

class AITargetSearchClass {
 public:
  explicit AITargetSearchClass(AircraftAIClass& pilot) : ai(pilot) {}
  AITargetSearchClass(const AITargetSearchClass&) = delete;
  AITargetSearchClass& operator=(const AITargetSearchClass&) = delete;

  void FindTarget();
  void FindTargetAround(int withGround);
  void FindTargetNear(BaseObjectClass* object, int kind);
  // The target selections of the player's commands.
  int SelectAirTarget(int direction, int a, int b);
  int SelectGroundTarget(int direction, int a, int b);
  int SelectTargetAhead(int withFilter, int air, int ground);
  void UpdatePlayerTargetMemory();
  // The target weighed against the radar's and the second target; 1 when the radar holds it.
  int ReviewTargets();

 private:
  int SelectPlayerTarget(int air, int direction, int a, int b);
  int IsTargetInView(BaseObjectClass* object);
  void TakeFlightTarget();

  AircraftAIClass& ai;
};
