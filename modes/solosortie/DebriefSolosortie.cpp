#include "DebriefSolosortie.h"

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
      if (m_Owner) m_Owner->msnUpdatePilotRecords();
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
  int y = m_Right[1];
  auto right = [&](const char* text) {
    m_Text->AddTextAt(text, m_Right[0], y, left);
    y += line;
  };
  right(m_Data->m_Name);
  y += line;
  TimeClass time;
  time.AddSeconds(static_cast<int>(m_Status->m_EndMissionTime));
  char text[2048] = "";
  if (g_Mission.txt) g_Mission.txt->txtFormatTime(&time, text, sizeof text, 4);
  right(text);
  text[0] = 0;
  BuildObjectiveText(text, sizeof text);
  right(text);
  char define[64];
  std::snprintf(define, sizeof define, "TXT_MENU_MISSION_RATING_%d", m_Status->m_Result);
  const char* rating = g_Mission.txt ? g_Mission.txt->txtGetText("MenuText.str", define) : nullptr;
  right(rating ? rating : define);
  std::snprintf(text, sizeof text, "%d", m_Status->m_Score);
  right(text);
  text[0] = 0;
  BuildSummaryText(text, sizeof text, 1);
  right(text);
  int ly = m_Left[1];
  for (int label : {12, 14, 19, 15, 16, 17, 18}) {
    m_Text->AddTextAt(TableText(kOutcome, label), m_Left[0], ly, left);
    ly += line;
  }
}
