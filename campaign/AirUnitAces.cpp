// A squadron's aces: the known aces of its definition, the player listed among them, what the
// others do in a mission (kills, losses, ejections from the event log) and the new aces the
// squadron's kills bring.
#include <algorithm>
#include <cstring>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "CampaignGlobals.h"
#include "GenerationMath.h"
#include "MissionGlobals.h"
#include "Nations.h"
#include "PilotRecord.h"
#include "Text.h"
#include "common/PercentChance.h"

namespace {

NationClass* nationOf(int nationId) {
  return g_CampaignEngine ? g_CampaignEngine->Nations().GetNation(nationId) : nullptr;
}

// Air kills that make a pilot an ace.
constexpr int kAceKills = 5;

}  // namespace

// The new experience comes from bands of the old value: the higher the band, the less a mission
// adds, and from 80 on only kills raise it. At 50, with status 1 and 2 kills, the gain is 2 + 1 +
// 1 and the result 54.
int cmpExperienceAfterMission(int x, int status, int kills) {
  const int flown = status != 2 ? 1 : 0;
  // This cap holds for the bands below 80, so one mission cannot take such a pilot past 84: 79
  // with 10 kills would reach 90 and stops at 84.
  int gain = 0, cap = 84;
  if (x >= 96) {
    // From 90 on a mission adds one point at most, and from 96 on it takes two kills to earn it.
    gain = kills >= 2 ? 1 : 0;
    cap = 100;
  } else if (x >= 90) {
    gain = std::min(kills, 1);
    cap = 100;
  } else if (x >= 80) {
    gain = kills;
    // The cap lies just inside the next band: 85 with 9 kills ends at 91, not 94.
    cap = 91;
  } else if (x >= 60) {
    gain = kills + flown;
  } else if (x >= 40) {
    gain = kills + flown + 1;
  } else if (x >= 20) {
    gain = mathRandomInt(2) + 2 + kills + flown;
  } else {
    gain = mathRandomInt(4) + 4 + kills + flown;
  }
  const int result = std::min(x + gain, cap);
  return result > 0 ? result : 0;
}

// Random pilots with generated careers come first, then the definition's values are written over
// them, so GenerateCareers has to run before the loop. Without a definition or known aces the list
// stays as it is.
void CampaignAirUnitClass::CreateKnownAces() {
  const AirUnitDefinition* d = m_AirDefinition;
  const int count = d ? std::clamp<int>(d->knownAceCount, 0, CAMPAIGN_KNOWN_ACES) : 0;
  if (count == 0) return;
  m_Aces.CreateRandomPilots(nationOf(d->nation), count, 1);
  m_Aces.GenerateCareers(100, 100, 1);
  for (int j = 0; j < count && j < m_Aces.GetCount(); ++j) {
    PilotClass* pilot = nullptr;
    m_Aces.GetAt(j, &pilot);
    const KnownAceRecord& a = d->knownAces[j];
    PilotInfo& info = pilot->m_Info;
    // The random names go whole: a save keeps the fields as they stand.
    std::memset(info.lastName, 0, sizeof info.lastName);
    std::memset(info.firstName, 0, sizeof info.firstName);
    strCopy(info.lastName, a.lastName, sizeof info.lastName);
    strCopy(info.firstName, a.firstName, sizeof info.firstName);
    info.rank = a.rank;
    info.missions = a.missions;
    info.airKills = a.airKills;
    info.groundKills = a.groundKills;
    info.experience = a.experience;
    info.fatigue = a.fatigue;
    // ApplyAceResults and ApplyAircraftToMission pass over an ace until his status is PILOT_FIT.
    info.status = PILOT_NOT_ARRIVED;
    pilot->SetSkillValue(std::clamp<int>(a.skillLevel, 0, 100));
    pilot->SetMoraleA(std::clamp<int>(a.morale, 0, 100));
    pilot->SetMoraleB(std::clamp<int>(a.morale, 0, 100));
    // The id is the ace's place in the definition plus 1, and KnownAce uses it to find the record
    // again. The sort below changes places in the list, not ids, so the link holds.
    pilot->m_Id = j + 1;
  }
  m_Aces.SortByAirKills();
}

// Ids count from 1 and the table from 0: id 3 gives knownAces[2]. The table's size is checked
// besides the definition's count, just as CreateKnownAces clamps that count.
const KnownAceRecord* CampaignAirUnitClass::KnownAce(const PilotClass& pilot) const {
  if (!m_AirDefinition || pilot.m_Id < 1 || pilot.m_Id > m_AirDefinition->knownAceCount ||
      pilot.m_Id > CAMPAIGN_KNOWN_ACES)
    return nullptr;
  return &m_AirDefinition->knownAces[pilot.m_Id - 1];
}

int CampaignAirUnitClass::CountAces(int fitOnly) const {
  int n = 0;
  for (int i = 0; i < m_Aces.GetCount(); ++i) {
    PilotClass* ace = GetAce(i);
    if (!fitOnly || ace->m_Info.status == PILOT_FIT || ace->m_Info.status == PILOT_WOUNDED) ++n;
  }
  return n;
}

// Gives the roster's own pilot, not a copy: UpdateAceList and ApplyAceResults change the list
// through it. The loops in this file use the result unchecked, so their index must stay below
// GetCount.
PilotClass* CampaignAirUnitClass::GetAce(int index) const {
  PilotClass* ace = nullptr;
  m_Aces.GetAt(index, &ace);
  return ace;
}

void CampaignAirUnitClass::UpdateAceList(const PilotRosterClass& roster) {
  m_Aces.RemoveFlagged();
  for (int n = 0; n < roster.GetCount(); ++n) {
    PilotClass* pilot = nullptr;
    roster.GetAt(n, &pilot);
    if (!pilot) continue;
    // A pilot with an id only refreshes an ace already listed; when no ace has that id, nothing is
    // added.
    if (pilot->m_Id >= 0) {
      for (int a = 0; a < m_Aces.GetCount(); ++a)
        if (PilotClass* ace = GetAce(a); ace->m_Id == pilot->m_Id) {
          const int id = ace->m_Id;
          *ace = *pilot;
          ace->m_Id = id;
          ace->m_Remove = 0;
        }
    } else if (pilot->m_Info.status == PILOT_FIT && pilot->m_Info.airKills >= kAceKills) {
      // The roster's pilot takes the id too, so that the next update finds its ace.
      pilot->m_Id = m_NextPilotId++;
      m_Aces.AddCopy(*pilot);
    }
  }
  m_Aces.SortByAirKills();
}

void CampaignAirUnitClass::AddPlayerAce() {
  PilotInfo summary{};
  pltGetPilotSummary(&summary);
  if (summary.airKills < kAceKills) return;
  PilotClass player(summary);
  // UpdateAceList drops the entry by this flag. Two calls without that update between them would
  // list the player twice.
  player.m_Remove = 1;
  player.m_Nation = nationOf(GetNationId());
  m_Aces.AddCopy(player);
  m_Aces.SortByAirKills();
}

// Results are stored by place in m_Aces, so the list must keep its order from this call until
// ApplyAceResults has read them. The squadron's own kill totals grow here at once, those of the
// aces only there.
void CampaignAirUnitClass::ProcessMissionEvents(const MissionStatusClass* q) {
  if (m_Player || !q || !q->m_Entries || m_Mission < 0 || m_Mission >= q->m_EntryCount || !g_CampaignEngine) return;
  CampaignEngineClass& engine = *g_CampaignEngine;
  const MissionStatusEntry& e = q->m_Entries[m_Mission];
  const int members = std::clamp<int>(e.m_StartMembers, 0, MISSION_ENTRY_MEMBERS);
  const int aces = std::min(m_Aces.GetCount(), CAMPAIGN_SLOTS);
  // The ace flying each position, -1 for another pilot.
  int flying[MISSION_ENTRY_MEMBERS];
  std::fill(std::begin(flying), std::end(flying), -1);
  for (int a = 0; a < aces; ++a) {
    m_AceResults[a] = AceResult{};
    const int k = GetAce(a)->m_FlightPosition;
    if (k < 0 || k >= members) continue;
    flying[k] = a;
    // This is a first verdict from the member's state. A loss or ejection in the log below
    // replaces it, and the last such event stands.
    if (e.m_MemberStates[k] > 3) m_AceResults[a].status = PILOT_KILLED;
  }
  const int side = GetSide();
  int others = 0;
  for (int n = 0; n < q->m_EventCount && q->m_Events && n < q->m_EventCapacity; ++n) {
    const MissionEventRecord& ev = q->m_Events[n];
    int k = -1;
    for (int m = 0; m < members && k < 0; ++m)
      if (e.m_MemberIds[m] != -1 && e.m_MemberIds[m] == ev.actorId) k = m;
    if (k < 0) continue;
    // Null means another pilot flew the position: his kills still count for the squadron, and his
    // air kills also feed the chance of a new ace.
    AceResult* r = flying[k] >= 0 ? &m_AceResults[flying[k]] : nullptr;
    switch (ev.kind) {
      case MISSION_EVENT_DESTROYED:
        if (engine.Results().IsHostileAirObject(ev.objectId, side)) {
          ++m_AirKills;
          if (r)
            ++r->airKills;
          else
            ++others;
        } else if (engine.Results().IsHostileGroundObject(ev.objectId, side)) {
          ++m_GroundKills;
          if (r) ++r->groundKills;
        }
        break;
      case MISSION_EVENT_TARGET_DESTROYED:
        if (engine.Targets().IsTargetAreaHostile(ev.objectId, side)) {
          ++m_GroundKills;
          if (r) ++r->groundKills;
        }
        break;
      case MISSION_EVENT_AIRCRAFT_LOST:
        if (r) r->status = PILOT_KILLED;
        break;
      case MISSION_EVENT_LEFT_AIRCRAFT:
        if (r) r->status = static_cast<int16_t>(engine.Results().BailOutOutcome(side, Position2Class{ev.x, ev.y}));
        break;
      default: break;
    }
  }
  const CampaignForceClass* force = engine.GetForce(GetForceIndex());
  // Two air kills by other pilots at experience 70 give 10 + 70 - 60 = 20 percent. The flag is
  // only raised here, never cleared.
  if (others > 0 && force && force->AllowsRandomAces() && rndPercentChance(5 * others + m_Experience - 60)) m_NewAce = 1;
}

void CampaignAirUnitClass::ApplyAceResults() {
  if (m_Player) return;
  const int aces = std::min(m_Aces.GetCount(), CAMPAIGN_SLOTS);
  for (int a = 0; a < aces; ++a) {
    PilotClass* ace = GetAce(a);
    const AceResult& r = m_AceResults[a];
    if (ace->m_Info.status == PILOT_FIT && ace->m_FlightPosition >= 0) {
      PilotInfo& info = ace->m_Info;
      info.status = r.status;
      info.airKills = static_cast<int16_t>(info.airKills + r.airKills);
      info.groundKills = static_cast<int16_t>(info.groundKills + r.groundKills);
      info.missions = static_cast<int16_t>(info.missions + 1);
      info.experience = static_cast<int16_t>(cmpExperienceAfterMission(info.experience, 1, r.airKills + r.groundKills));
    }
  }
  // Positions and results are cleared after use, so a second call would not count the mission
  // again. This loop covers the whole list, the one above only the first CAMPAIGN_SLOTS aces.
  for (int a = 0; a < m_Aces.GetCount(); ++a) GetAce(a)->m_FlightPosition = -1;
  for (AceResult& r : m_AceResults) r = AceResult{};
  m_Aces.SortByAirKills();
}

void CampaignAirUnitClass::CreateRandomAce() {
  // The career is made on a roster of its own: the others' careers stay as they are.
  PilotRosterClass career;
  career.AddNewPilots(nationOf(GetNationId()), 1);
  career.GenerateCareers(m_Morale, m_Experience, 1);
  PilotClass* ace = nullptr;
  career.GetAt(0, &ace);
  if (!ace) return;
  PilotInfo& info = ace->m_Info;
  const int before = m_Aces.GetCount();
  // The first ace gets rank 3 or 4, the second 2 or 3, and with three or more already listed it is
  // 0 or 1.
  info.rank = static_cast<int16_t>(std::max(3 - before, 0) + (rndPercentChance(50) ? 1 : 0));
  info.airKills = static_cast<int16_t>(std::max<int>(info.airKills, kAceKills));
  // The floor is 20 above the squadron's experience: at 55 a career of 60 is lifted to 75. From 80
  // on it is 100, so the sum cannot pass 100.
  if (info.experience < m_Experience + 20) info.experience = static_cast<int16_t>(m_Experience >= 80 ? 100 : m_Experience + 20);
  info.status = PILOT_FIT;
  ace->m_FlightPosition = -1;
  ace->m_Id = m_NextPilotId++;
  // The pilot belongs to the local roster, which ends with this call, so the list takes a copy.
  // The id is set before it so that the copy carries it.
  m_Aces.AddCopy(*ace);
}
