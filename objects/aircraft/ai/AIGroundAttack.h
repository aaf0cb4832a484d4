// The AI pilot's attack runs against ground targets: route and level bombing, dive bombing, the
// rocket run, the strafe and the two guided-missile runs. The pilot's state machine enters and
// flies them; a run steers through the pilot's set points and keeps only its own geometry.
#pragma once
#include <cstdint>

#include "PositionClass.h"
#include "VectorClass.h"

class AircraftAIClass;
struct AttackProfileDataClass;

class AIGroundAttackClass {
 public:
  explicit AIGroundAttackClass(AircraftAIClass& pilot) : ai(pilot) {}
  AIGroundAttackClass(const AIGroundAttackClass&) = delete;
  AIGroundAttackClass& operator=(const AIGroundAttackClass&) = delete;

  int EnterLevelBombing(const void* argument);
  void StepLevelBombing();
  int EnterRouteBombing(const void* argument);
  void StepRouteBombing();
  int EnterDiveBombing(const void* argument);
  void StepDiveBombing();
  int EnterGroundRun(int state);  // the rocket run and the strafe
  void StepGroundRun(int state);
  int EnterMissileRun(int state);  // the anti-radar and the guided missile runs
  void StepMissileRun(int state);

 private:
  struct StrikeGeometry {
    PositionClass target{0.0, 0.0, 0.0};
    float dx = 0, dy = 0, r2 = 0, horizontal = 0;  // to the target, horizontal
    float bearing = 0, e = 0;                      // bearing and heading error
    float h = 0;                                   // height above the target
    float o = 0;                                   // the roll-in distance squared
    bool pointed = false;
  };
  const AttackProfileDataClass& AttackProfile(int index) const;
  int StrikePoint(PositionClass* out);
  int StrikeStart(uint32_t capability, const AttackProfileDataClass& profile, StrikeGeometry* g);
  void StrikeRadio(int message);
  void StrikeExtend(const StrikeGeometry& g, float factor, double height);
  float LevelReleaseTimer(float horizontal, float fallHeight, float interval);
  void EndPass();
  void TurnNoseTowards(const VectorClass& aim, float rate);
  float RocketElevation(float horizontal, float height) const;

  AircraftAIClass& ai;
  float m_LastLateral = 0.0f;  // the ground runs: the aim's side of the weapon line last frame
};
