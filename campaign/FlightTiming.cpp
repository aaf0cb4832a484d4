// The day's flights timed around the player's objective time: the enemy's reaction in its
// batches, escorts and interceptions against their flights, every other by its type.
#include "AirUnit.h"
#include "CampaignEngine.h"
#include "GenerationMath.h"
#include "MissionWords.h"
#include "interfaces/missiondata.h"

// Computes the player's waypoint times before reading the objective time, then derives the other
// flights' times from that one value. Without a player flight nothing is scheduled.
void CampaignEngineClass::_ScheduleFlights() {
  const int playerIndex = m_Data.m_PlayerFlight;
  AircraftMissionClass* player = GetAircraftMission(playerIndex);
  if (!player) return;
  const MissionWaypointSettings& w = m_Settings.waypoint;
  ComputeAircraftMissionWaypointTimes(player);
  float f = Generator().GetAircraftMissionObjectiveTime(playerIndex);
  if (player->m_MissionType == MISSION_INTERCEPT) f += w.ipTime + w.arrivalTimeDiff;
  m_PlayerMissionType = player->m_MissionType;
  const int playerType = player->m_MissionType, playerSubType = player->m_MissionSubType;
  const int playerObjective = player->m_Objective, playerAlignment = player->m_Alignment;
  // Patrols of the player's side are counted from zero, the others from a random start, so the two
  // sides do not stagger in step.
  int c1 = 0, c2 = mathRandomInt(2);
  const int* mark = m_ReactionMarks;
  const float surpriseShift = m_SurpriseDay ? w.ipTime + w.arrivalTimeDiff : 0.0f;
  for (int k = 0; k < m_Data.m_Flights.GetCount(); ++k) {
    if (k == playerIndex) continue;
    const AircraftMissionClass* flight = GetAircraftMission(k);
    if (!flight) continue;
    float t = f;
    // A negative first mark means no reaction. The second batch is spaced 300 apart, beginning at
    // f + 300 for the flight at mark[1].
    if (mark[0] >= 0 && k >= mark[0] && k <= mark[2] + 1) {
      // The reaction: the first batch before the player arrives, the second after, then one
      // flight at the start and one about when the player is home again.
      if (k < mark[1]) t = f - static_cast<float>(k - mark[0] - 1) * 300;
      else if (k < mark[2]) t = f + static_cast<float>(k - mark[1] + 1) * 300;
      else if (k == mark[2]) t = mathRandomFloat(120);
      else t = 2 * f - mathRandomFloat(120);
      t += surpriseShift;
    } else if (playerType == MISSION_ESCORT && k == playerObjective) {
      // The player is the escort here, so the escorted flight goes first, mirroring the escort
      // case below.
      t = f - w.escortTimeDiff;
    } else if (playerType == MISSION_INTERCEPT && k == playerObjective) {
      // Here f already includes ipTime + arrivalTimeDiff, so a surprise scramble leaves its target
      // 0.75 * ipTime after the plain objective time.
      t = m_SurpriseDay && playerSubType == SUBTYPE_SCRAMBLE ? f - (0.25f * w.ipTime + w.arrivalTimeDiff) : f;
    } else {
      // Types without a case keep t = f.
      switch (flight->m_MissionType) {
        case MISSION_SWEEP:
          t = mathRandomInt(50) == 0 || playerObjective == k ? f : f - w.arrivalTimeDiff;
          break;
        case MISSION_CAP:
        case MISSION_BALLOON_DEFENSE:
          // Patrols and balloon defence share the counters: the player's side gets f, then f plus
          // one arrivalTimeDiff, then two.
          t = f + static_cast<float>(flight->m_Alignment == playerAlignment ? c1++ : c2++) * w.arrivalTimeDiff;
          break;
        case MISSION_INTERCEPT:
          if (flight->m_MissionSubType != SUBTYPE_SCRAMBLE) t = f - (w.ipTime + w.arrivalTimeDiff);
          else if (m_SurpriseDay) t = f + (mathRandomFloat(1) + 0.5f) * w.ipTime + w.arrivalTimeDiff;
          else t = f - w.ipTime;
          break;
        case MISSION_ESCORT: t = f + w.escortTimeDiff; break;
        case MISSION_SEAD:
        case MISSION_FAC:
        case MISSION_TRANSPORT: t = f - w.arrivalTimeDiff; break;
        default: break;
      }
    }
    Generator().SetAircraftMissionSchedule(k, t);
  }
}
