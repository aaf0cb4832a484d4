// The AI pilot on and near the ground: parking (a carrier's catapult spot), taxi, line-up, the
// take-off roll, rotation, the catapult and the climb-out; the landing pattern (approach with
// holding positions, final on the glide path with its flare, the landing roll). The pilot's
// state machine enters and flies them; they steer through the pilot's set points and keep what
// the deck, the flare and the roll remember.
#pragma once

#include "PositionClass.h"

class AircraftAIClass;
class BaseObjectClass;

class AITakeoffLandingClass {
 public:
  explicit AITakeoffLandingClass(AircraftAIClass& pilot) : ai(pilot) {}
  AITakeoffLandingClass(const AITakeoffLandingClass&) = delete;
  AITakeoffLandingClass& operator=(const AITakeoffLandingClass&) = delete;

  int EnterParked(const void* argument);
  void StepParked();
  int EnterTaxi(const void* argument);
  void StepTaxi();
  int EnterLineUp(const void* argument);
  void StepLineUp();
  int EnterTakeoffRoll(const void* argument);
  void StepTakeoffRoll();
  int EnterRotate(const void* argument);
  void StepRotate();
  int EnterCatapult(const void* argument);
  void StepCatapult();
  int EnterClimbOut(const void* argument);
  void StepClimbOut();
  int EnterApproach(const void* argument);
  void StepApproach();
  int EnterFinal(const void* argument);
  void StepFinal();
  int EnterLandingRoll(const void* argument);
  void StepLandingRoll();

  // The deck under the aircraft and its catapult there (-1 without), taken now when it has none.
  BaseObjectClass* DeckSpot(int* spot);
  // The goal moved off the landing line by the aircraft's holding place in its flight.
  void OffsetGoalForHolding(const PositionClass& from, const PositionClass& to, float extra);

 private:
  // Over a ship's deck: the deck becomes the home object and a free catapult the spot.
  enum DeckSpotAnswer { NO_DECK = 0, DECK_SPOT = 1, DECK_FULL = 2 };
  int TakeDeckSpot();
  // The aircraft's place in its flight (the leader 0); -1 when it is no member, 0 without a flight.
  int HoldingPosition();
  float FlarePitch(float sinkError, float lo, float hi);
  float RollBrakingAhead(float speed);

  AircraftAIClass& ai;
  PositionClass m_ClearPoint = {0.0, 0.0, 0.0};  // the landing roll's turn-off point
  int m_DeckFlag = 0;         // the final is flown to a ship's deck
  float m_FlarePitch = 0.0f;  // the final's flare: the pitch goal the sink error has built up
  bool m_Flaring = false;
};
