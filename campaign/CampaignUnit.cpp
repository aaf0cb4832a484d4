/*
 * Carries a campaign unit from start values drawn from its definition, through the day it enters
 * or leaves the campaign, to the changes of each turn. ComputeMissionLosses sets the losses,
 * CheckDestroyed compares them with the strength, and EndTurn takes them off and steps the other
 * values, so they have to run in that order. Intelligence gained meanwhile gathers in
 * m_IntelligenceThisTurn and counts only after EndTurn; ComputeMissionLosses resets it, so it must
 * come before any RaiseIntelligence call.
 */
#include "CampaignUnit.h"

#include <algorithm>
#include <cmath>

#include "CampaignEngine.h"
#include "CampaignGlobals.h"
#include "GenerationMath.h"
#include "Shell.h"
#include "Text.h"
#include "common/PercentChance.h"

namespace {

int clampPercent(int v) { return v <= 0 ? 0 : v >= 100 ? 100 : v; }

int compareSides(int a, int b) { return g_CampaignEngine ? g_CampaignEngine->msnCompareSides(a, b) : 2; }

int areaFlags(int area) { return g_CampaignEngine ? g_CampaignEngine->msnGetTargetAreaFlags(area) : 0; }

}  // namespace

CampaignUnitClass::CampaignUnitClass(const UnitDefinition* d) : m_Definition(d) {
  if (!d) return;
  m_Strength = d->startStrength;
  // The spread is drawn in this order: morale, experience, supply, intelligence.
  m_Morale = RandomizeStartValue(d->morale);
  m_Experience = RandomizeStartValue(d->experience);
  m_Supply = RandomizeStartValue(d->supply);
  m_Intelligence = RandomizeStartValue(d->intelligence);
  m_IntelligenceThisTurn = m_Intelligence;
  m_Location = d->baseArea;
  strCopy(m_Texture, d->defaultTexture, sizeof m_Texture);
}

int16_t CampaignUnitClass::RandomizeStartValue(int v) {
  return static_cast<int16_t>(clampPercent(v + mathRandomInt(10) - 5));
}

// A step counts in full at 25 and less the higher the value: at 50 a step of 10 adds 5, at 10 it
// adds 25. Below 2 it is added as it is, which also keeps 0 from being a divisor.
int CampaignUnitClass::StepValue(int a, float b) {
  const int v = a < 2 ? a + mathRoundToInt(b) : mathRoundToInt(static_cast<float>(a) + 25.0f / static_cast<float>(a) * b);
  return clampPercent(v);
}

int CampaignUnitClass::PercentOfMaximum(int value) const {
  const int maximum = GetMaximum();
  return maximum > 0 ? value * 100 / maximum : 0;
}

DateClass CampaignUnitClass::GetLatestStartDate() const {
  DateClass d;
  if (m_Definition) m_Definition->startDate.AddDaysTo(d, m_Definition->startDateDeviation);
  return d;
}

int CampaignUnitClass::GetMissing() const { return m_Active ? GetMaximum() - m_Strength : 0; }

// Losses above 0 are required, so a unit at strength 0 that lost nothing isn't marked destroyed.
// The strength itself is left for EndTurn to reduce.
int CampaignUnitClass::CheckDestroyed() {
  if (m_Operational) {
    m_Destroyed = 0;
    if (m_Losses > 0 && m_Losses >= m_Strength) {
      m_Operational = 0;
      m_Destroyed = 1;
    }
  }
  return m_Operational;
}

void CampaignUnitClass::Retire() {
  m_Gone = 1;
  m_Active = m_Operational = m_Destroyed = 0;
  m_Location = -1;
}

int CampaignUnitClass::RaiseIntelligence(int amount, int exact) {
  if (!exact) amount = mathRoundToInt(cmpScaleByLength(static_cast<float>(amount)));
  const int raised = m_IntelligenceThisTurn + amount;
  m_IntelligenceThisTurn = static_cast<int16_t>(std::min(raised, 100));
  return raised > 100 ? 100 : amount;
}

// The less is known, the larger the guess, up to twice the strength, then rounded up to a step of
// 20. Strength 16 at intelligence 50 gives 24 and shows as 40; the result stops at 100.
int CampaignUnitClass::EstimatedStrength() const {
  const float seen = (m_Strength + (100 - m_Intelligence) * m_Strength * 0.01f) * 0.05f;
  const int estimate = static_cast<int>(std::ceil(seen)) * 20;
  return estimate <= 0 ? 0 : estimate > 96 ? 100 : estimate;
}

int CampaignUnitClass::Activate() {
  m_Active = m_Operational = 1;
  return 1;
}

void CampaignUnitClass::DailyUpdate(const DateClass& date) {
  if (m_Gone || !m_Definition) return;
  if (!m_Active && !m_Destroyed) {
    DateClass start;
    // The start is drawn anew on each call, so the day can't be known beforehand. A failed chance
    // retires the unit, while one whose area isn't on its side stays inactive and is tried again
    // at the next call.
    m_Definition->startDate.AddDaysTo(start, mathRandomInt(m_Definition->startDateDeviation));
    if (date >= start) {
      if (!rndPercentChance(m_Definition->randomChance)) {
        Retire();
      } else if (compareSides(areaFlags(m_Location), GetSide()) != 1) {
        shellPrintf("** Unit %s is starting in enemy area!", GetName());
      } else {
        m_Active = m_Operational = 1;
      }
    }
  }
  if (m_Active && m_Definition->hasRetireDate && date >= m_Definition->retireDate) Retire();
}

void CampaignUnitClass::ComputeMissionLosses(const MissionStatusClass* result, int frontActive, int rating) {
  m_IntelligenceThisTurn = m_Intelligence;
  m_Losses = 0;
  if (!m_Active || m_Mission < 0) return;
  bool brokeOff = false;
  if (result && m_Mission < result->m_EntryCount && result->m_Entries) {
    const MissionStatusEntry& e = result->m_Entries[m_Mission];
    m_Losses = static_cast<int16_t>(std::max(0, e.m_StartMembers - e.m_LiveMembers));
    // With 8 started, 3 left and a threshold of 50, 300 < 400 counts as broken off, which lowers
    // the further losses below from 5 to 2 percent.
    brokeOff = e.m_LiveMembers * 100 < e.m_StartMembers * e.m_Threshold;
  }
  float e = !frontActive || brokeOff ? 2.0f : 5.0f;
  // Rating 100 leaves the percentage as it is and rating 50 takes 5 to 7.5. Leaving out the length
  // scaling, strength 50 then gives g = 3.75 and a draw with 3.
  e = cmpScaleByLength(e * static_cast<float>(200 - rating) * 0.01f);
  const float g = e * m_Strength * 0.01f;
  if (g >= 1) m_Losses = static_cast<int16_t>(m_Losses + mathRandomInt(mathFloorToInt(g)));
}

void CampaignUnitClass::EndTurn(int* pool, int percentage, int forceSupply, int forceMorale, int allowRefill) {
  m_Reequipped = 0;
  if (!m_Active) return;
  // Taken before any refill, to weigh old hands against the strength further down. That strength
  // still includes the losses: 10 with 4 lost and no refill takes an experience of 50 to 40.
  const int survivors = std::max(m_Strength - m_Losses, 0);
  bool moved = false;
  if (!m_Operational) {
    m_Active = 0;
    if (!m_Destroyed) m_Gone = 1;
  } else {
    if (m_MoveTarget >= 0) {
      m_IntelligenceThisTurn = static_cast<int16_t>(std::min(m_IntelligenceThisTurn + mathRandomInt(10) + 10, 100));
      m_Location = m_MoveTarget;
      m_MoveTarget = -1;
      moved = true;
    }
    if (allowRefill && pool && *pool > 0) {
      // Supply limits the refill: 10 missing at supply 60 leave room for 6.
      const int room = std::max(0, (GetMaximum() - m_Strength) * m_Supply / 100);
      if (m_PendingType >= 0) {
        if (rndPercentChance(percentage)) {
          const int n = std::min(m_Strength + room, *pool);
          *pool -= n;
          m_Strength = static_cast<int16_t>(n);
          m_Losses = 0;
          m_Type = m_PendingType;
          m_Reequipped = 1;
        }
      } else {
        int amount = 0;
        if (m_Losses > 0) {
          if (rndPercentChance(percentage - m_Losses)) amount = percentage >= 100 ? room : room * percentage / 100;
        } else {
          amount = rndPercentChance(percentage) ? room : room * percentage / 100;
        }
        amount = std::min({amount, *pool, room});
        *pool -= amount;
        m_Strength = static_cast<int16_t>(m_Strength + amount);
      }
    }
    m_PendingType = -1;
  }

  float g = m_Mission < 0 ? 2.0f : static_cast<float>(mathRandomInt(10)) + 5 + 2.0f;
  m_Experience = static_cast<int16_t>(StepValue(m_Experience, cmpScaleByLength(g)));
  // Aircraft or men new to the unit bring its experience down.
  if (m_Strength > survivors)
    m_Experience = static_cast<int16_t>(clampPercent(mathRoundToInt(
        (m_Experience + static_cast<float>(m_Experience) * survivors / m_Strength) * 0.5f)));

  // A gap upwards adds half of itself, one downwards takes off a tenth: morale 50 with a force at
  // 70 and supply 60 steps by 6 + 10 = 16 before scaling. Supply hasn't been stepped yet here.
  const int dm = forceMorale - m_Morale;
  float w = cmpScaleByLength(m_Supply * 0.1f + (dm > 0 ? dm * 0.5f : dm * 0.1f));
  if (m_Reequipped) w += mathRandomFloat(10);
  if (m_Losses > 0) w -= static_cast<float>(PercentOfMaximum(m_Losses));
  m_Morale = static_cast<int16_t>(StepValue(m_Morale, w));

  const int ds = forceSupply - m_Supply;
  float c = ds > 0 ? ds * 0.5f : ds * 0.1f;
  if (m_Mission >= 0) c -= 10;
  c = cmpScaleByLength(c);
  if (moved) c -= mathRandomFloat(10) + 10;
  m_Supply = static_cast<int16_t>(StepValue(m_Supply, c));

  // Losses come off last because the refill, experience and morale steps above work with the
  // strength that still includes them.
  if (m_Losses > 0) {
    m_Strength = static_cast<int16_t>(m_Strength - m_Losses);
    if (m_Strength <= 0) {
      m_Active = 0;
      m_Strength = 0;
    }
  }
  m_Losses = 0;
  m_Intelligence = m_IntelligenceThisTurn;
}

void CampaignUnitClass::Print(FILE* out) const {
  if (!out || !m_Definition || !m_Definition->name[0]) return;
  if (!m_Active) {
    fprintf(out, "%26s(%d)\n", GetName(), 0);
    return;
  }
  fprintf(out, "%26s(%d %d) LOC:%03d(%4d) STR:%03d SUP:%03d MOR:%03d EXP:%03d INT:%03d\n", GetName(), m_Active, m_Type,
          m_Location, m_MoveTarget, m_Strength, m_Supply, m_Morale, m_Experience, m_Intelligence);
}
