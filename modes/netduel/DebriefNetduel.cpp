/*
 * Fills the one result page shown after a dogfight. InitMenuCode reads the positions from the ini
 * section, counts the local pilot's logged weapon events for the statistics panel and sets page 6;
 * from then on Refresh rebuilds that page. Kills and losses come from the session status kept by
 * the multiplayer layer, the weapon figures from the mission's event log.
 */
#include "DebriefNetduel.h"

#include <cstdio>

#include "IniFile.h"
#include "IniValues.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MultiplayerStatus.h"
#include "Text.h"
#include "TextFormat.h"
#include "interfaces/menuitems.h"
#include "interfaces/net.h"
#include "interfaces/txt.h"

namespace {
constexpr const char* kSection = "DogfightDebrief";
constexpr const char* kMenuText = "MenuText.str";
constexpr NetDebriefLayout kLayout{kSection, "DogfightScreen", -1, false};

// Falls back to the English words when the text interface is absent or the entry is missing or
// empty.
const char* menuText(const char* define, const char* english) {
  const char* t = g_Mission.txt ? g_Mission.txt->txtGetText(kMenuText, define) : nullptr;
  return t && *t ? t : english;
}
}  // namespace

// 7 kills and 2 losses give "3.5", 0 and 3 give "0.0". Losses are tested first because they are
// the divisor.
std::string netduelRatio(int kills, int losses) {
  if (losses <= 0) return "";
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.1f", double(kills) / double(losses));
  return ratio;
}

DebriefNetduelClass::DebriefNetduelClass(MissionControlClass* owner) : NetDebriefClass(owner, kLayout) {}

int DebriefNetduelClass::InitMenuCode() {
  int result = NetDebriefClass::InitMenuCode();
  m_ScoresLeft = iniGetIntPair(m_Ini, kSection, "ScoresLeftPosition");
  m_ScoresRight = iniGetIntPair(m_Ini, kSection, "ScoresRightPosition");
  m_WeaponTitleOffset = m_Ini ? m_Ini->GetInt(kSection, "WeaponStatsTitleOffset", 0) : 0;
  CreateStatsPanel(kSection);
  CountOwnWeapons();
  // Refresh draws the results for page 6 only, so this number and the test there must change
  // together.
  SetPages(6, 6);
  Update();
  return result;
}

// The mode logs only its own pilot's acts, each aircraft of his (one per respawn) alike.
void DebriefNetduelClass::CountOwnWeapons() {
  if (!m_Stats) return;
  // Starts from an empty list, so a second call doesn't count the events twice.
  m_Stats->pilots.clear();
  DebriefPilotEntry pilot;
  char name[64] = "";
  if (m_Net) m_Net->netGetPlayerName(name, sizeof name);
  pilot.name = name;
  if (m_Status && m_Status->m_Events)
    for (int n = 0; n < m_Status->m_EventCount; ++n) CountWeaponEvent(&pilot, m_Status->m_Events[n]);
  m_Stats->pilots.push_back(pilot);
}

void DebriefNetduelClass::Refresh() {
  if (GetPage() == 6) ShowResultPage();
  DebriefClass::Refresh();
}

void DebriefNetduelClass::ShowResultPage() {
  if (m_Title) m_Title->SetText(TableText("Outcomepage.str", 20));
  if (!m_Text) return;
  m_Text->Clear();
  const int line = m_Text->GetLineHeight();
  const int left = DSP_ALIGN_LEFT;
  char session[260] = "";
  if (m_Net) m_Net->netGetSessionName(session, sizeof session);
  m_Text->AddTextAt(session, m_ScoresLeft[0], m_ScoresLeft[1], left);
  MpPlayerStatus s;
  mpGetLocalPlayerStatus(&s);
  char kills[16], losses[16];
  std::snprintf(kills, sizeof kills, "%d", int(s.kills));
  std::snprintf(losses, sizeof losses, "%d", int(s.losses));
  std::string ratio = netduelRatio(s.kills, s.losses);
  char shown[128];
  // A ratio of 3.5 shows as "3.5 : 1". A loaded format that strFormatChecked refuses for two
  // strings gives way to the built-in one.
  if (ratio.empty())
    strCopy(shown, menuText("TXT_MENU_NA", "n/a"), sizeof shown);
  else if (!strFormatChecked(shown, sizeof shown, menuText("TXT_MENU_RATIO_FORMAT", "%s : %s"), "ss", ratio.c_str(), "1"))
    std::snprintf(shown, sizeof shown, "%s : 1", ratio.c_str());
  const struct {
    const char* define;
    const char* english;
    const char* value;
  } rows[] = {{"TXT_MENU_PILOTKILLSTEXT", "Kills", kills},
              {"TXT_MENU_PILOTSHOTDOWNTEXT", "Times shot down", losses},
              {"TXT_MENU_PILOTRATIOTEXT", "Kill ratio", shown}};
  // Row 0 holds the session name. With a top of 100 and lines of 20 the rows stand at 120, 140 and
  // 160; row is then 4, so the panel starts at 200 plus its offset, with one line left blank.
  int row = 1;
  for (const auto& r : rows) {
    m_Text->AddTextAt(menuText(r.define, r.english), m_ScoresLeft[0], m_ScoresLeft[1] + row * line, left);
    m_Text->AddTextAt(r.value, m_ScoresRight[0], m_ScoresRight[1] + row * line, left);
    ++row;
  }
  ShowStatsPanel(m_ScoresLeft[1] + (row + 1) * line + m_WeaponTitleOffset);
  // The statistics panel titles the page as its own; the page is the debrief's.
  if (m_Title) m_Title->SetText(TableText("Outcomepage.str", 20));
}
