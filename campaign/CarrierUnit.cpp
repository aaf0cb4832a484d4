/*
 * Puts a carrier on station on the days its tours cover and carries it through a turn. DailyUpdate
 * sets the active flag from the tour dates. FillGroundMission turns the unit into a one-ship group
 * and keeps that group's index in m_Mission, where ComputeMissionLosses later finds the result
 * entry. ComputeMissionLosses must run before EndTurn, because it starts the intelligence value
 * that EndTurn commits.
 */
#include "CarrierUnit.h"

#include <algorithm>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignGlobals.h"
#include "common/PercentChance.h"

namespace {

// The ship flags of a carrier's group.
constexpr int kCarrierShipFlags = 0x12;

}  // namespace

CampaignCarrierUnitClass::CampaignCarrierUnitClass(const CarrierUnitDefinition* d)
    : CampaignUnitClass(d), m_CarrierDefinition(d) {
  if (!d) return;
  m_Type = d->type;
  if (g_CampaignEngine) m_TextureSet = g_CampaignEngine->FindGroundTextureSet(m_Type, m_Texture, d->nation);
}

void CampaignCarrierUnitClass::DailyUpdate(const DateClass& date) {
  const CarrierUnitDefinition* d = m_CarrierDefinition;
  if (!d || d->tourCount <= 0) {
    CampaignUnitClass::DailyUpdate(date);
    return;
  }
  // Whether the carrier comes to this war at all is drawn once.
  if (m_TourState == TOURS_UNDECIDED) m_TourState = rndPercentChance(d->randomChance) ? TOURS_SERVING : TOURS_NEVER;
  if (m_TourState == TOURS_SERVING) {
    // Starts at the stored tour, so earlier ones are not looked at again. The break on the first
    // later start relies on tours listed in date order; both end days count as served.
    for (int t = std::max(m_CurrentTour, 0); t < d->tourCount; ++t) {
      if (d->tourStart[t] > date) break;
      if (d->tourEnd[t] >= date) {
        m_CurrentTour = t;
        m_Active = m_Operational = 1;
        // Lifts the mark a gap between tours leaves, so the ship can return.
        m_Destroyed = 0;
        return;
      }
    }
  }
  // Between tours, or never: off station for the day.
  m_Destroyed = 1;
  m_Active = m_Operational = 0;
}

void CampaignCarrierUnitClass::ComputeMissionLosses(const MissionStatusClass* result, int, int) {
  m_Operational = m_Active;
  BeginIntelligence();
  if (!m_Active) return;
  if (result && result->m_Entries && m_Mission >= 0 && m_Mission < result->m_EntryCount) {
    const MissionStatusEntry& e = result->m_Entries[m_Mission];
    // Clamped so that a live count above the start gives no negative losses.
    m_Losses = static_cast<int16_t>(std::max(0, e.m_StartMembers - e.m_LiveMembers));
  }
  // A carrier without a move target whose area is not friendly loses its pending type and its
  // operational flag.
  if (m_MoveTarget < 0 && g_CampaignEngine && g_CampaignEngine->msnCompareSides(g_CampaignEngine->msnGetTargetAreaFlags(m_Location), GetSide()) != 1) {
    m_PendingType = -1;
    m_Operational = 0;
  }
}

void CampaignCarrierUnitClass::EndTurn(int* pool, int percentage, int forceSupply, int forceMorale, int) {
  if (m_PendingType >= 0) m_Type = m_PendingType;
  // Passes 1 for the refill whatever the caller asked.
  CampaignUnitClass::EndTurn(pool, percentage, forceSupply, forceMorale, 1);
  CommitIntelligence();
}

void CampaignCarrierUnitClass::Print(FILE* out) const {
  if (!out || !m_CarrierDefinition || !m_CarrierDefinition->name[0]) return;
  fprintf(out, "%26s(%d)\n", GetName(), m_Active);
}

void CampaignCarrierUnitClass::FillGroundMission(GroundMissionClass* group) {
  if (!group) return;
  group->m_GroundType = m_Type;
  group->m_Alignment = GetSide();
  group->m_Nation = static_cast<int16_t>(
      g_CampaignEngine ? g_CampaignEngine->msnGetNationIdAtMissionDate(GetNationId()) : GetNationId());
  group->m_Flags = kCarrierShipFlags;
  group->m_Size = 1;
  group->m_TextureSet = static_cast<int16_t>(m_TextureSet);
  group->m_ObjectNumber = static_cast<int16_t>(GetCarrierNumber());
  group->m_GroupValue = group->m_Unused = -1;
  m_Mission = group->m_StatusIndex;
}

int CampaignCarrierUnitClass::AddSquadron(CampaignAirUnitClass* squadron) {
  if (squadron && std::find(m_Squadrons.begin(), m_Squadrons.end(), squadron) == m_Squadrons.end())
    m_Squadrons.push_back(squadron);
  return 1;
}
