// AircraftAIClass: the aircraft's AI pilot, the controller of every aircraft. For now only the
// operations the aircraft calls, answering as a pilot that does nothing: the AI pilot's flying,
// thinking, orders and targeting come later in their own place.
#pragma once
#include <cstdint>

#include "ObjectAIClass.h"

// Flight phases the aircraft asks and sets.
enum AircraftFlightPhase : int {
  FLIGHT_PHASE_PARKED = 0,
  FLIGHT_PHASE_TAKEOFF = 1,
  FLIGHT_PHASE_AIRBORNE = 2,
};

// Messages the aircraft sends its pilot.
enum AircraftPilotMessage : int {
  PILOT_MESSAGE_RADAR_SEARCH = 48,
  PILOT_MESSAGE_MISSILE = 50,
  PILOT_MESSAGE_RADAR_LOCK = 51,
  PILOT_MESSAGE_LOW_FUEL = 61,
  PILOT_MESSAGE_ON_HOST = 74,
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
  // The orders the aircraft passes on (code, value, pointer-sized data); the answer goes back.
  virtual int HandleMessage(int, int, intptr_t) { return 0; }
  virtual void BeginOrder(int, int) {}
  virtual void ThinkNow() {}
  // The target selections of the player's commands.
  virtual void SelectAirTarget(int, int, int) {}
  virtual void SelectGroundTarget(int, int, int) {}
  virtual void SelectTargetAhead(int, int, int) {}
  virtual void SelectTarget(int) {}
  // Whether the pilot notices an incoming missile.
  virtual int NoticesMissile() { return 0; }
  // The kind of a waypoint of the route, -1 without a route.
  virtual int GetWaypointKind(int) { return -1; }
  virtual void SetWaypointIndexNotify(int index) { SetCurrentWaypoint(index); }

 protected:
  int m_FlightPhase = FLIGHT_PHASE_PARKED;
};
