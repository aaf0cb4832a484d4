// The mission's result: the classification of destroyed objects, the per-aircraft results of
// the player's flight, the result and score, promotion and medals, the bail-out outcome, and the
// pilot record's update after the debrief.
#include <algorithm>
#include <cstring>

#include "MissionResults.h"

#include "MissionControl.h"
#include "MissionGlobals.h"
#include "Objectives.h"
#include "PercentChance.h"
#include "PilotRecord.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/obj.h"

namespace {

// The balloon bit of the target types.
constexpr int kBalloonType = 0x100;

}  // namespace

// The encoded target whose object is the id; -1 none.
static int findTargetOfObject(MissionWorldClass& world, int objectId) {
  // Without this early exit, an id of -1 would match a target whose own m_ObjectId is -1.
  if (objectId == -1) return -1;
  for (int a = 0; a < world.GetTargetAreaCount(); ++a) {
    // A null area ends the inner loop at once, and the search goes on with the next area.
    const TargetAreaClass* area = world.GetTargetArea(a);
    for (int n = 0; area && n < area->GetTargetCount(); ++n)
      if (area->GetTarget(n)->m_ObjectId == objectId) return MissionWorldClass::EncodeTarget(a, n);
  }
  return -1;
}

// The relation is compared with the result of msnCompareSides: the hostile test passes 0 and the
// friendly test passes 1. Ground groups follow the flights in the status entries, so group g is
// asked about as entry m_FirstGroundEntry + g.
int MissionResultsClass::IsGroundGroupMember(int objectId, int sideBits, int relation) {
  for (int g = 0; g < m_Data.m_GroundGroups.GetCount(); ++g) {
    GroundMissionClass* group = m_Core.GetGroundMission(g);
    if (group && m_Core.msnCompareSides(group->m_Alignment, sideBits) == relation &&
        m_Core.msnIsFlightMember(objectId, m_Status.m_FirstGroundEntry + g))
      return 1;
  }
  return 0;
}

// Flights that are not parked are tested first, then balloon targets if the mission counts them as
// air. Parked aircraft are left to IsHostileGroundObject, so one kill never counts as both.
int MissionResultsClass::IsHostileAirObject(int objectId, int sideBits) {
  if (objectId == -1) return 0;
  // The index f serves both the flight list and the status entries, so the loop stops at the
  // shorter of the two.
  for (int f = 0; f < m_Data.m_Flights.GetCount() && f < m_Status.m_EntryCount; ++f) {
    AircraftMissionClass* flight = m_Core.GetAircraftMission(f);
    if (flight && !(flight->m_Flags & FLIGHT_PARKED) && m_Core.msnCompareSides(flight->m_Alignment, sideBits) == 0 &&
        m_Core.msnIsFlightMember(objectId, f))
      return 1;
  }
  // With the switch off, a hostile balloon is not an air kill here; the caller's next test,
  // IsHostileGroundObject, then takes it as a ground target.
  if (!m_Status.m_CountBalloonsAsAir) return 0;
  int target = findTargetOfObject(m_World, objectId);
  return target != -1 && m_Core.Targets().IsTargetAreaHostile(target, sideBits) &&
         m_Core.Targets().TestTargetFlags(target, kBalloonType);
}

// Accepts parked aircraft of hostile flights, members of hostile ground groups and targets in
// hostile areas. The target test does not look at the type, so a balloon passes here too; callers
// must ask IsHostileAirObject first.
int MissionResultsClass::IsHostileGroundObject(int objectId, int sideBits) {
  if (objectId == -1) return 0;
  for (int f = 0; f < m_Data.m_Flights.GetCount() && f < m_Status.m_EntryCount; ++f) {
    AircraftMissionClass* flight = m_Core.GetAircraftMission(f);
    if (flight && (flight->m_Flags & FLIGHT_PARKED) && m_Core.msnCompareSides(flight->m_Alignment, sideBits) == 0 &&
        m_Core.msnIsFlightMember(objectId, f))
      return 1;
  }
  if (IsGroundGroupMember(objectId, sideBits, 0)) return 1;
  int target = findTargetOfObject(m_World, objectId);
  return target != -1 && m_Core.Targets().IsTargetAreaHostile(target, sideBits);
}

int MissionResultsClass::IsFriendlyObject(int objectId, int sideBits) {
  if (objectId == -1) return 0;
  for (int f = 0; f < m_Data.m_Flights.GetCount(); ++f) {
    AircraftMissionClass* flight = m_Core.GetAircraftMission(f);
    if (flight && m_Core.msnCompareSides(flight->m_Alignment, sideBits) == 1 && m_Core.msnIsFlightMember(objectId, f)) return 1;
  }
  if (IsGroundGroupMember(objectId, sideBits, 1)) return 1;
  int target = findTargetOfObject(m_World, objectId);
  // The low 16 bits of an encoded target hold the area index; a missing target gives a null area
  // and so the answer 0.
  const TargetAreaClass* area = target != -1 ? m_World.GetTargetArea(target & 0xFFFF) : nullptr;
  return area && m_Core.msnCompareSides(area->m_Alignment, sideBits) == 1;
}

// Returns a value from 0 to 3 that ComputeResults stores as the member's m_State, where 0 is the
// one state that counts as returned. A target near the landing point decides without chance: 0 in
// a friendly area, otherwise 3. Failing that, the side of the front line and the nearest area
// choose the odds.
int MissionResultsClass::BailOutOutcome(int sideBits, const Position2Class& position) {
  int target = m_Core.msnFindTargetNear(&position, 1);
  if (target != -1) {
    const TargetAreaClass* area = m_World.GetTargetArea(target & 0xFFFF);
    return area && m_Core.msnCompareSides(area->m_Alignment, sideBits) == 1 ? 0 : 3;
  }
  int nearest = m_World.FindNearestTargetAreaToPosition(0x3FFFFFFF, -1, position);
  const TargetAreaClass* area = m_World.GetTargetArea(nearest);
  bool hostile = area && m_Core.msnCompareSides(area->m_Alignment, sideBits) == 0;
  if (m_World.IsOnSideOfFrontLine(sideBits, position) == 1) {
    // On the pilot's own side with no hostile area nearest, the odds are 20% for 1 and 80% for 0.
    // With a hostile area nearest they are 50% for 0, 30% for 2 (60% of the remaining half) and
    // 20% for 1.
    if (!hostile) return rndPercentChance(20) ? 1 : 0;
    if (!rndPercentChance(50)) return 0;
    return rndPercentChance(60) ? 2 : 1;
  }
  // Away from the own side, 0 is no longer possible. A hostile or missing nearest area gives 50%
  // for 3, 30% for 2 and 20% for 1; any other area gives 50% for 1, 30% for 3 and 20% for 2.
  if (!area || hostile) {
    if (rndPercentChance(50)) return 3;
    return rndPercentChance(60) ? 2 : 1;
  }
  if (rndPercentChance(50)) return 1;
  return rndPercentChance(60) ? 3 : 2;
}

// Works in a fixed order: damage sets the members' first state, the events change it and add the
// kills, then come rating, score, promotion and medals. The kill counters are added to and not
// cleared here, so they must start at zero for the mission.
void MissionResultsClass::ComputeResults(const MissionResultsInput& in) {
  MissionStatusClass& s = m_Status;
  s.m_Result = 2;
  s.m_Score = 0;
  AircraftMissionClass* flight = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  MissionStatusEntry* entry = m_Core.GetEntry(m_Data.m_PlayerFlight);
  int sum = 0;
  int p = m_Data.m_PlayerPosition;
  if (flight && entry) {
    int members = std::min<int>(entry->m_StartMembers, MISSION_ENTRY_MEMBERS);
    for (int i = 0; i < members; ++i) {
      PlayerMemberRecord& m = s.m_PlayerMembers[i];
      m.m_DamageState = entry->m_MemberStates[i];
      // A state already set to something other than fit is kept; only the damage value is
      // refreshed.
      if (m.m_State != PILOT_FIT) continue;
      // Damage above 3 kills outright. From 1 to 3 the chance of a wound is ten percent per step,
      // so damage 2 gives 20%.
      if (m.m_DamageState > 3) {
        m.m_State = PILOT_KILLED;
      } else if (m.m_DamageState >= 1 && rndPercentChance(10 * m.m_DamageState)) {
        m.m_State = PILOT_WOUNDED;
      }
    }
    int side = flight->m_Alignment;
    // The event count is held to the capacity so that the loop stays inside the event array.
    int events = std::min<int>(s.m_EventCount, s.m_EventCapacity);
    for (int n = 0; s.m_Events && n < events; ++n) {
      const MissionEventRecord& r = s.m_Events[n];
      for (int i = 0; i < members; ++i) {
        // The test for -1 keeps an event without an actor from matching a member slot whose id is
        // -1.
        if (entry->m_MemberIds[i] != r.actorId || r.actorId == -1) continue;
        PlayerMemberRecord& m = s.m_PlayerMembers[i];
        if (r.kind == MISSION_EVENT_DESTROYED) {
          // The order matters, since the first class that fits takes the kill. Each member's kills
          // are counted, but only those of the player's position p feed the sum: two air kills and
          // one friendly kill give 200 - 100 = 100.
          if (IsHostileAirObject(r.objectId, side)) {
            ++m.m_AirKills;
            if (i == p) sum += 100;
          } else if (IsHostileGroundObject(r.objectId, side)) {
            ++m.m_GroundKills;
            if (i == p) sum += 50;
          } else if (IsFriendlyObject(r.objectId, side)) {
            ++m.m_FriendlyKills;
            if (i == p) sum -= 100;
          }
        } else if (r.kind == MISSION_EVENT_TARGET_DESTROYED) {
          // For this kind of event, objectId holds an encoded target and not an object id, so it
          // goes straight to the target calls.
          if (m_Core.Targets().IsTargetAreaHostile(r.objectId, side)) {
            ++m.m_TargetKills;
            const TargetClass* t = m_World.GetTarget(r.objectId);
            if (i == p && t && t->m_Type) sum += t->m_Type->m_TargetValue;
          }
        } else if (r.kind == MISSION_EVENT_AIRCRAFT_LOST) {
          // Events are applied in array order and overwrite the state, so a later bail-out event
          // replaces the killed state set here.
          m.m_State = PILOT_KILLED;
        } else if (r.kind == MISSION_EVENT_LEFT_AIRCRAFT) {
          m.m_State = static_cast<int16_t>(BailOutOutcome(side, Position2Class{r.x, r.y}));
        }
      }
    }
    if (entry->m_Objective) s.m_Result = static_cast<int16_t>(entry->m_Objective->GetRating());
  }
  // The script's rating replaces the evaluator's, and its score is added to the mission's.
  if (m_Script.HasPlayerRating()) s.m_Result = static_cast<int16_t>(m_Script.GetPlayerRating());
  int score = s.m_Result == 2 ? 1000 : s.m_Result == 3 ? 2000 : 0;
  // A result of 1 or less keeps three quarters of the sum, cut toward zero: 150 becomes 112, and a
  // penalty of -100 becomes -75. With result 2 the same 150 gives 1000 + 150 = 1150 before the
  // script's score is added.
  score += s.m_Result > 1 ? sum : static_cast<int>(sum * 0.75);
  score += m_Script.GetPlayerScore();
  // The score is stored in 16 bits; the clamp makes 40000 into 32767 where the cast alone would
  // wrap to a negative number.
  s.m_Score = static_cast<int16_t>(std::clamp(score, -32768, 32767));
  s.m_Medals = 0;
  s.m_Promoted = 0;

  // Result and score stand even without a valid player position; promotion and medals were cleared
  // just above and stay so.
  if (p < 0 || p >= MISSION_UNITS) return;
  const PlayerMemberRecord& player = s.m_PlayerMembers[p];
  PilotRecordClass record;
  pltLoadRecord(&record);
  int rank = record.m_Rank;
  // The rank limits keep the table index, rank + 1, within 0 to 9.
  if (player.m_State == 0 && s.m_Result > 1 && rank >= -1 && rank <= 8) {
    // Rank r looks at pair r + 2 of the promotion table (SR%03d and MR%03d from 1).
    int pair = rank + 1;
    // The record does not hold this mission yet, so its one mission and its score are added for
    // the comparison. Both thresholds must be met.
    if (record.m_Missions + 1 >= m_Settings.promotion[pair][1] &&
        s.m_Score + record.m_TotalScore >= m_Settings.promotion[pair][0])
      s.m_Promoted = 1;
  }
  if (in.playerNation && (player.m_State == 0 || player.m_State == 1 || player.m_State == 4)) {
    MedalMissionResult mission;
    mission.rating = s.m_Result;
    mission.score = s.m_Score;
    mission.pilotState = player.m_State;
    mission.airKills = player.m_AirKills;
    mission.groundKills = player.m_GroundKills;
    mission.targetKills = player.m_TargetKills;
    MedalAward award;
    in.playerNation->CheckMedalAwards(&award, mission, &record);
    s.m_Medals = static_cast<int32_t>(award.awarded);
    // The texts are kept for FillAwardEntry, which UpdatePilotRecords calls only when m_Medals is
    // not 0.
    m_MedalText = award.text;
    m_MedalCitation = award.citation;
    m_MedalImage = award.image;
    m_MedalBackground = award.background;
  }
  pltFreeRecordLists(&record);
}

// Needs ComputeResults to have run, since it reads the result, score, member counts, promotion and
// medals from the status. Returns 0 only when the save fails, and 1 when the mission is counted or
// there is nothing to count.
int MissionResultsClass::UpdatePilotRecords(const MissionResultsInput& in) {
  // The debrief may come back to the record: the mission is counted once.
  if (m_PlayerFlightCounted) {
    shellPrintf("...the mission is already in the pilot record; not counted again.");
    return 1;
  }
  MissionStatusClass& s = m_Status;
  int p = m_Data.m_PlayerPosition;
  // Without a pilot there is no record to keep the mission in, and nothing to try again.
  if (p < 0 || p >= MISSION_UNITS || !pltHasCurrentPilotFile()) return 1;
  PilotRecordClass record;
  pltLoadRecord(&record);
  ++record.m_Missions;
  if (s.m_Result > 1) ++record.m_Successes;
  const PlayerMemberRecord& m = s.m_PlayerMembers[p];
  record.m_AirKills = static_cast<int16_t>(record.m_AirKills + m.m_AirKills);
  record.m_GroundKills = static_cast<int16_t>(record.m_GroundKills + m.m_GroundKills);
  record.m_TargetKills = static_cast<int16_t>(record.m_TargetKills + m.m_TargetKills);
  record.m_FriendlyKills = static_cast<int16_t>(record.m_FriendlyKills + m.m_FriendlyKills);
  record.m_TotalScore += s.m_Score;
  record.m_CareerScore += s.m_Score;
  if (m.m_State != 0) ++record.m_NotReturned;
  // Seconds carry into minutes and minutes into hours: 50 stored seconds plus a flight of 75.9
  // make 125, which leaves 5 seconds and carries 2 minutes.
  int seconds = record.m_Seconds + static_cast<int>(in.playerFlightTime);
  int minutes = record.m_Minutes + seconds / 60;
  record.m_Seconds = static_cast<int16_t>(seconds % 60);
  record.m_Minutes = static_cast<int16_t>(minutes % 60);
  record.m_Hours = static_cast<int16_t>(record.m_Hours + minutes / 60);
  // The rank changes only here; until then the promotion is just a flag in the status.
  if (s.m_Promoted) ++record.m_Rank;

  PilotServiceEntry* service = nullptr;
  if (in.playerNation) {
    strCopy(record.m_Service, in.playerNation->m_Name.c_str(), sizeof record.m_Service);
    for (PilotServiceEntry& e : record.m_Services)
      if (strEqual(e.name, in.playerNation->m_Name.c_str(), 0)) service = &e;
    if (!service) {
      if (record.m_Services.size() < PILOT_MAX_SERVICES) {
        PilotServiceEntry fresh{};
        strCopy(fresh.name, in.playerNation->m_Name.c_str(), sizeof fresh.name);
        record.m_Services.push_back(fresh);
        // The pointer must name the stored entry, because the local copy ends with this block and
        // later changes to it would not reach the record.
        service = &record.m_Services.back();
      } else {
        shellPrintf("...the pilot record holds %d services already; %s is not added.", PILOT_MAX_SERVICES,
                    in.playerNation->m_Name.c_str());
      }
    }
    if (service) {
      service->totalScore += s.m_Score;
      ++service->missions;
      if (s.m_Result > 1) ++service->successes;
    }
  }
  // Without a type table or a name, the record keeps its previous last aircraft.
  const char* type = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetName(in.playerAircraftType) : nullptr;
  if (type) strCopy(record.m_LastAircraft, type, sizeof record.m_LastAircraft);
  if (s.m_Medals != 0) {
    if (record.m_Awards.size() < PILOT_MAX_AWARDS) {
      PilotAwardEntry award{};
      FillAwardEntry(in, award);
      record.m_Awards.push_back(award);
    } else {
      shellPrintf("...the pilot record holds %d awards already; the medal is not added.", PILOT_MAX_AWARDS);
    }
    // The medal bits are added to the service even when the award list is full and the entry
    // itself was dropped.
    if (service) service->medals |= static_cast<uint32_t>(s.m_Medals);
  }
  // Counted only once it is on the disk: a failed save leaves the file as it was, and the
  // next call counts the mission again from it.
  if (!pltSaveRecord(&record)) {
    shellPrintf("...the pilot record could not be saved; the mission is not counted yet.");
    return 0;
  }
  m_PlayerFlightCounted = 1;
  return 1;
}

// The award as the mission gives it: the medal, the pilot, the nation, the aircraft, the areas,
// the date, and the medal's citation, picture and background for the medal screens.
void MissionResultsClass::FillAwardEntry(const MissionResultsInput& in, PilotAwardEntry& award) {
  // The four medal texts are those ComputeResults stored. Every copy is limited to the size of its
  // field, and a nation, aircraft or area that cannot be found leaves its field as the caller
  // cleared it.
  strCopy(award.medalName, m_MedalText.c_str(), sizeof award.medalName);
  strCopy(award.citation, m_MedalCitation.c_str(), sizeof award.citation);
  strCopy(award.image, m_MedalImage.c_str(), sizeof award.image);
  strCopy(award.background, m_MedalBackground.c_str(), sizeof award.background);
  char first[64] = {}, last[64] = {};
  int rank = 0;
  pltGetPilotName(first, last, &rank, sizeof first);
  // The space goes in only when both names are present, so a single name gets no stray blank.
  std::string pilot = std::string(first) + (first[0] && last[0] ? " " : "") + last;
  strCopy(award.pilotName, pilot.c_str(), sizeof award.pilotName);
  if (in.playerNation) strCopy(award.nationName, in.playerNation->m_Name.c_str(), sizeof award.nationName);
  const char* type = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetFullName(in.playerAircraftType) : nullptr;
  if (type) strCopy(award.aircraftName, type, sizeof award.aircraftName);
  if (AircraftMissionClass* flight = m_Core.GetAircraftMission(m_Data.m_PlayerFlight)) {
    if (const TargetAreaClass* a = m_World.GetTargetArea(flight->m_TargetArea))
      strCopy(award.targetArea, a->m_Name, sizeof award.targetArea);
    if (const TargetAreaClass* a = m_World.GetTargetArea(flight->m_HomeArea))
      strCopy(award.homeArea, a->m_Name, sizeof award.homeArea);
  }
  DateClass date;
  m_Core.msnGetCurrentDate(&date);
  snprintf(award.date, sizeof award.date, "%02d/%02d/%04d", date.m_Month, date.m_Day, date.m_Year);
}
