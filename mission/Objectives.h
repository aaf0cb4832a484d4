// The objective evaluators of the mission status entries: each flight or ground group's entry
// owns one, chosen by its mission type at mission start. It decides the entry's status while
// the mission runs (0 undecided, 1 succeeded, 2 failed), settles it at the end, rates it (0
// failed, 1 partial, 2 success, 3 outstanding) and names the objects that are its targets.
#pragma once
#include <cstdint>

#include "interfaces/missiondata.h"

class FlightObjectiveClass {
 public:
  virtual void Attach(MissionStatusClass* status, MissionStatusEntry* entry);
  virtual void Evaluate() = 0;
  virtual void Finalize() = 0;
  virtual int GetRating();
  virtual int IsTarget(int objectId) { return 0; }
  virtual int GetTargetCount() { return 0; }
  virtual int GetTargetID(int n) { return -1; }
  virtual int GetKind() = 0;
  virtual ~FlightObjectiveClass() = default;

 protected:
  // The group's live members into the entry; an undecided entry without any fails. False when
  // the status is decided already.
  bool CountLive();
  // At the end: the live count, each member's damage state, and members the event log lost.
  void CountAtEnd();
  MissionStatusEntry* Target() const;
  void Decide(int status) {
    m_Entry->m_Status = static_cast<int16_t>(status);
    m_Entry->m_Decided = 1;
  }
  int IsTargetMember(int objectId) const;
  int TargetStartCount() const;
  int TargetMember(int n) const;
  // Below its start count and reduced to the threshold's share.
  static bool Reduced(const MissionStatusEntry* e, int threshold);

  MissionStatusClass* m_Status = nullptr;
  MissionStatusEntry* m_Entry = nullptr;
};

// Kinds: 1 survive, 2 destroy, 3 defend, 4 strike, 5 escort, 6 area targets, 7 reach. The
// player's flight gets the player classes for SWEEP and CAP (air kills), ARMED_RECON and CAS
// (ground kills); SCRIPTED gets none (null).
FlightObjectiveClass* msnCreateFlightObjective(int missionType, int isPlayerFlight);
// Ground groups: reach when their mission flags have bit 0 and they have waypoints, else
// survive.
FlightObjectiveClass* msnCreateGroundObjective(int reach);
// The group interface's live count of an object id; -1 without one.
int msnGroupLiveCount(int groupId);
