/*
 * Filters mission events into the status's event array and counts the player's kills there. Add
 * hands back an entry's index, which Update takes to rewrite that entry in place.
 */
#include "MissionEventLog.h"
#include "Shell.h"

int MissionEventLogClass::IsLogged(const MissionEventRecord& record, const MissionEventLogInput& in) {
  int kind = record.kind;
  // Relies on the enum order: shot and hit kinds must stay contiguous. Either party being in the
  // player flight is enough.
  if (kind >= MISSION_EVENT_GUN_BURST && kind <= MISSION_EVENT_MISSILE_HIT_TARGET)
    return m_Members.msnIsFlightMember(record.actorId, in.playerFlight) ||
           m_Members.msnIsFlightMember(record.objectId, in.playerFlight);
  return kind >= MISSION_EVENT_DESTROYED && kind <= MISSION_EVENT_AIRCRAFT_LOST;
}

int MissionEventLogClass::Add(const MissionEventRecord& record, const MissionEventLogInput& in) {
  if (!IsLogged(record, in)) return -1;
  MissionStatusClass& s = m_Status;
  int result = -1;
  bool merged = false;
  if (record.mergeFlag && s.m_EventCount > 0 && s.m_Events) {
    MissionEventRecord& last = s.m_Events[s.m_EventCount - 1];
    // A merge leaves last.time alone, so the window runs from the first event: an entry at 100 s
    // absorbs repeats before 160 s, and one at 160 s starts a new entry.
    if (in.missionTime - 60 < last.time && last.kind == record.kind && last.actorId == record.actorId &&
        last.objectId == record.objectId && last.value == record.value) {
      last.count = static_cast<int16_t>(last.count + record.count);
      result = s.m_EventCount - 1;
      merged = true;
    }
  }
  if (!merged) {
    if (s.m_Events && s.m_EventCount < s.m_EventCapacity) {
      MissionEventRecord& r = s.m_Events[s.m_EventCount];
      r = record;
      r.time = in.missionTime;
      result = s.m_EventCount++;
    } else {
      shellPrintf("Mission Event Log is FULL!");
    }
  }
  // Runs even when the record was merged or the log was full. The -1 test stops an unknown actor
  // matching an unset playerObjectId.
  if (record.kind == MISSION_EVENT_DESTROYED && record.actorId != -1 && record.actorId == in.playerObjectId) {
    if (m_Results.IsHostileAirObject(record.objectId, in.playerSide)) {
      ++s.m_PlayerAirKills;
    } else if (m_Results.IsHostileGroundObject(record.objectId, in.playerSide)) {
      ++s.m_PlayerGroundKills;
    }
  }
  return result;
}

void MissionEventLogClass::Update(int index, const MissionEventRecord& record) {
  if (!m_Status.m_Events || index < 0 || index >= m_Status.m_EventCount) return;
  MissionEventRecord& r = m_Status.m_Events[index];
  // Saved before the overwrite: the entry keeps its logged time, and counts add up, 2 and 1 giving
  // 3.
  float time = r.time;
  int count = r.count + record.count;
  r = record;
  r.time = time;
  r.count = static_cast<int16_t>(count);
}
