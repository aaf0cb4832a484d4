// AircraftAIClass: the aircraft's AI pilot, the controller of every aircraft. For now only the
// operations the aircraft's own step calls, answering as a pilot that does nothing: the AI
// pilot's flying, thinking and orders come later in their own place.
#pragma once
#include "ObjectAIClass.h"

// Flight phases the aircraft asks and sets.
enum AircraftFlightPhase : int {
  FLIGHT_PHASE_PARKED = 0,
  FLIGHT_PHASE_TAKEOFF = 1,
  FLIGHT_PHASE_AIRBORNE = 2,
};

// Messages the aircraft sends its pilot.
enum AircraftPilotMessage : int {
  PILOT_MESSAGE_LOW_FUEL = 61,
};

class AircraftAIClass : public PlayerControllerClass {
 public:
  void UpdatePlayer() override {}
  int SendMessage(int, int, int) override { return 0; }

  virtual int GetFlightPhase() { return m_FlightPhase; }
  virtual void SetFlightPhase(int phase) { m_FlightPhase = phase; }
  // The aircraft left its host or its catapult: the pilot flies on.
  virtual void ResumeAfterTakeoff() {}
  // A new target for the pilot to weigh; 0 when it keeps its own.
  virtual int ChangeTarget(int, int) { return 0; }

 protected:
  int m_FlightPhase = FLIGHT_PHASE_PARKED;
};
