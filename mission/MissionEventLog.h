// MissionEventLogClass: the running mission's event log in the status (capacity MaxEventLog).
// It logs the events the debrief and scoring read, merges a repeat of the last one within a
// minute, and tallies the player's air and ground kills.
#pragma once
#include "MissionResults.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"

// What one logged event reads of the running mission.
struct MissionEventLogInput {
  float missionTime = 0;  // seconds
  int playerFlight = -1;  // the player flight's status entry
  int playerObjectId = -1;
  int playerSide = 0;
};

class MissionEventLogClass {
 public:
  // members answers whether an object belongs to a status entry (the core's msnIsFlightMember);
  // results classifies what the player destroyed.
  MissionEventLogClass(MSNInterface& members, MissionStatusClass& status, MissionResultsClass& results)
      : m_Members(members), m_Status(status), m_Results(results) {}
  MissionEventLogClass(const MissionEventLogClass&) = delete;
  MissionEventLogClass& operator=(const MissionEventLogClass&) = delete;

  // 1 when the log keeps this kind of record: the losses always, the shots and hits only of the
  // player flight.
  int IsLogged(const MissionEventRecord& record, const MissionEventLogInput& in);
  // The entry's index, or -1 when the record is not logged or the log is full.
  int Add(const MissionEventRecord& record, const MissionEventLogInput& in);
  // Only a record that was logged: an index past the count would hand out stale memory.
  void Update(int index, const MissionEventRecord& record);

 private:
  MSNInterface& m_Members;
  MissionStatusClass& m_Status;
  MissionResultsClass& m_Results;
};
