#include "DebriefSolosortie.h"

#include <algorithm>
#include <cstdio>

#include "IniFile.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "Shell.h"
#include "TimeClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/menuitems.h"
#include "interfaces/txt.h"

namespace {
constexpr const char* kOutcome = "Outcomepage.str";
}

int DebriefSolosortieClass::InitMenuCode() {
  int result = DebriefClass::InitMenuCode();
  const struct {
    const char* key;
    char* out;
  } names[] = {{"Solosortiepage", m_Setup}, {"Baypage", m_Hangar}, {"MainMenu", m_Main}, {"Honorpage", m_Award}};
  for (const auto& n : names) {
    n.out[0] = 0;
    if (m_Ini) m_Ini->GetString("Navigation", n.key, "", n.out, KESH_MAX_PATH);
  }
  CreateStatsPanel();
  CreateEventPanel();
  // The objective page is not offered: its button goes and the pages stop at 8.
  void* item = nullptr;
  if (Mnu() && Mnu()->mnuGetItemInterface(9, MENU_KIND_ITEM, &item) && item)
    static_cast<MenuItemClass*>(item)->SetActive(0);
  m_LastPage = 8;
  Update();
  return result;
}

int DebriefSolosortieClass::InputEvent(const DeviceEventClass* event) {
  const int b = GetPressedButton(event);
  if (b <= 0 || !Mnu()) return b;
  MNUInterface* mnu = Mnu();
  switch (b) {
    case 1: mnu->mnuPostMessage(2, 1); break;
    case 4: {
      // Back to the hangar: the targets stand as they did when the mission started.
      MissionDataClass* d = m_Owner ? &m_Owner->Data() : nullptr;
      const char* picture =
          d && g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetHangarPath(d->m_AircraftType) : nullptr;
      if (picture && *picture) mnu->mnuSetMenuBackground(picture);
      mnu->mnuSetRememberMenu(0);
      mnu->mnuClearHistory();
      mnu->mnuPushHistory("Solosortiepage");
      if (m_Owner) m_Owner->RestoreTargetSnapshot();
      mnu->mnuSetDefaultDestination(m_Hangar);
      mnu->mnuPostMessage(3, -1);
      break;
    }
    case 5: {
      // A record that could not be saved keeps the player here: Continue tries again.
      if (m_Owner && !m_Owner->msnUpdatePilotRecords()) {
        TellPlayer("TXT_OUTCOME_RECORD_NOT_SAVED", "The pilot record could not be saved. Continue tries again.");
        break;
      }
      mnu->mnuSetRememberMenu(0);
      mnu->mnuClearHistory();
      mnu->mnuPushHistory(m_Main);
      const bool award = m_Status && m_Status->m_Medals != 0;
      if (award && m_Owner) m_Owner->msnSetNextScreen(m_Setup);
      mnu->mnuSetDefaultDestination(award ? m_Award : m_Setup);
      mnu->mnuPostMessage(3, -1);
      break;
    }
    default: return b;
  }
  return 1;
}

void DebriefSolosortieClass::Refresh() {
  switch (GetPage()) {
    case 6: ShowResultsPage(); break;
    case 7: ShowStatsPanel(); break;
    case 8: ShowEventPanel(); break;
    default: break;
  }
  DebriefClass::Refresh();
}

void DebriefSolosortieClass::ShowResultsPage() {
  if (m_Title) m_Title->SetText(TableText(kOutcome, 20));
  if (!m_Text || !m_Data || !m_Status) return;
  const int left = DSP_ALIGN_LEFT;
  const int line = m_Text->GetLineHeight();
  // Values go down the right column, each as many lines as it wraps to (an empty one keeps its
  // row), so the labels beside them stay on their rows.
  int y = m_Right[1];
  auto value = [&](const char* text) {
    y += std::max(1, m_Text->AddTextAt(text, m_Right[0], y, left)) * line;
  };
  value(m_Data->m_Name);
  value(m_Data->m_Summary);
  y += line;
  const int timeRow = y;
  TimeClass time;
  time.AddSeconds(static_cast<int>(m_Status->m_EndMissionTime));
  char text[4096] = "";
  if (g_Mission.txt) g_Mission.txt->txtFormatTime(&time, text, sizeof text, 4);
  value(text);
  text[0] = 0;
  BuildObjectiveText(text, sizeof text);
  value(text);
  const int ratingRow = y;
  // The ratings are the debrief's own texts, as the campaign's debrief has them.
  char define[64];
  std::snprintf(define, sizeof define, "TXT_MENU_MISSION_RATING_%d", m_Status->m_Result);
  const char* rating = g_Mission.txt ? g_Mission.txt->txtGetText(kOutcome, define) : nullptr;
  value(rating ? rating : define);
  std::snprintf(text, sizeof text, "%d", m_Status->m_Score);
  value(text);
  y += line;
  const int summaryRow = y;
  text[0] = 0;
  BuildSummaryText(text, sizeof text, 1);
  value(text);
  // Each label beside its value's first row, in the label column.
  const struct {
    int label, row;
  } labels[] = {{12, m_Right[1]}, {14, m_Right[1] + line}, {19, timeRow},    {15, timeRow + line},
                {16, ratingRow},  {17, ratingRow + line},  {18, summaryRow}};
  for (const auto& l : labels)
    m_Text->AddTextAt(TableText(kOutcome, l.label), m_Left[0], m_Left[1] + l.row - m_Right[1], left);
}
