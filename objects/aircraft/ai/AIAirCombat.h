// The AI pilot's air combat states: the maneuvers (AIAirCombat.cpp: lead pursuit, the turning
// fight, the defensive, break and hard turns, running away, the vertical reversal, missile and
// radar evasion) and the weapon attacks (AIAirAttack.cpp: the gun pass, the rocket salvo, the
// infrared and radar missile attacks). The pilot's state machine enters and flies them; they
// steer through the pilot's set points and keep only what an attack remembers.
#pragma once

#include "PositionClass.h"

class AircraftAIClass;

class AIAirCombatClass {
 public:
  explicit AIAirCombatClass(AircraftAIClass& pilot) : ai(pilot) {}
  AIAirCombatClass(const AIAirCombatClass&) = delete;
  AIAirCombatClass& operator=(const AIAirCombatClass&) = delete;

  int EnterPursuit(const void* argument);
  void StepPursuit(float leadCap);
  int EnterDogfight(const void* argument);
  void StepDogfight();
  int EnterVerticalReversal(const void* argument);
  void StepVerticalReversal();
  int EnterDefensiveTurn(const void* argument);
  void StepDefensiveTurn();
  int EnterTurn(int state, const void* argument);
  void StepBreakTurn();
  void StepHardTurn();
  int EnterRunAway(int state);
  void StepRunAway();
  int EnterMissileEvasion(const void* argument);
  void StepMissileEvasion();
  int EnterRadarEvasion(const void* argument);
  void StepRadarEvasion();

  int EnterGunAttack(const void* argument);
  void StepGunAttack();
  int EnterRocketAttack(const void* argument);
  void StepRocketAttack();
  int EnterIrAttack(int state);
  void StepRearIrAttack();
  void StepAllAspectIrAttack();
  int EnterRadarMissileAttack(const void* argument);
  void StepRadarMissileAttack();
  // Whether a missile may leave now: in the cones, in range, wings level, the timer run out and
  // fewer than two in flight.
  int MissileRule(float aimCos, float fireCos, float distance);

 private:
  // Shared pieces of the maneuvers.
  int EnterSteered(int state);
  float PitchCommand(float error) const;
  float AimElevation(const PositionClass& aim) const;
  void TryVerticalReversal(const PositionClass& aim, float pitchError);
  void BreakTurnPitchCorrection();
  float BeamHeading(const PositionClass& threat);
  // Shared pieces of the attacks.
  bool RefuseUnattackable();
  int MissileReady(float aimCos, float fireCos, float distance);  // the rule without the bank
  int KeepAttacking();
  float AttackRoll(float x, float y, float z, float fireCos, float gain, float* aimRoll);
  void LaunchMissile(float soon, float later);

  AircraftAIClass& ai;
  int m_AuxFlag = 0;    // the gun pass: the side it offsets its aim to
  int m_ShotFired = 0;  // a missile left in this engagement
};
