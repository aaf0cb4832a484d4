// The skill object of a mission unit's pilot or crew.
#include <algorithm>

#include "PercentChance.h"
#include "Shell.h"
#include "interfaces/missiondata.h"

namespace {

// Without the shell's random generator each draw is 0, which levelFor turns into its best result.
int draw(float x) { return g_Shell.rnd ? static_cast<int>(g_Shell.rnd->rndGetFloat(x)) : 0; }

// A lower draw earns a higher level: with standard 0, a draw of 45 gives level 3.
int levelFor(int standard, int flag, int d) {
  switch (standard) {
    case 0: return d < 10 ? 4 : d < 50 ? 3 : d < 80 ? 2 : 1;
    case 2: return d < 10 ? 3 : d < 40 ? 2 : d < 70 ? 1 : 0;
    default: return flag && d < 5 ? 4 : d < 15 ? 3 : d < 60 ? 2 : d < 90 ? 1 : 0;
  }
}

// Steps of 20 that stop at the ends: 85 becomes 100, 15 becomes 0.
int16_t raised(int v) { return static_cast<int16_t>(v >= 80 ? 100 : v + 20); }
int16_t lowered(int v) { return static_cast<int16_t>(v <= 20 ? 0 : v - 20); }

}  // namespace

void PilotSkillClass::Initialize(int standard, int rank, int flag) {
  int level = levelFor(standard, flag, draw(100.0f));
  // Rank sets a floor and does not lower a better draw.
  if (rank == 1) level = std::max(level, 2);
  if (rank >= 2) level = std::max(level, 3);
  m_SkillLevel = static_cast<int16_t>(level);
  // Level 3 with a draw of 7 gives 67; morale then draws from 33 and adds 50.
  m_SkillValue = static_cast<int16_t>(level * 20 + draw(20.0f));
  m_MoraleA = m_MoraleB = static_cast<int16_t>(draw(static_cast<float>(m_SkillValue / 2)) + 50);
}

void PilotSkillClass::SetSkillValue(int v) {
  m_SkillValue = static_cast<int16_t>(std::clamp(v, 0, 100));
  // 100 / 20 is 5, hence the upper clamp.
  m_SkillLevel = static_cast<int16_t>(std::clamp(v / 20, 0, 4));
}

void PilotSkillClass::ChangeSkillLevel(int direction) {
  // At the last level the values stay too.
  if (direction == 2 && m_SkillLevel < 4) {
    ++m_SkillLevel;
    m_SkillValue = raised(m_SkillValue);
    m_MoraleA = raised(m_MoraleA);
    m_MoraleB = raised(m_MoraleB);
  } else if (direction == 0 && m_SkillLevel > 0) {
    --m_SkillLevel;
    m_SkillValue = lowered(m_SkillValue);
    m_MoraleA = lowered(m_MoraleA);
    m_MoraleB = lowered(m_MoraleB);
  }
}

int PilotSkillClass::MoraleCheck() { return rndPercentChance(m_MoraleB); }
