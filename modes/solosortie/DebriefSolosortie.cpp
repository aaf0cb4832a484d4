/*
 * Runs the debrief menu of a single mission on top of the shared debrief class. The start-up code
 * reads the names of the screens that can follow and builds the panels before the first update.
 * Button presses then become menu messages, with the history and default destination set before
 * the message that leaves the page. Each refresh shows the panel of the current page before the
 * base class draws its part.
 */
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
  ReadNavigation({{"Solosortiepage", m_Setup}, {"Baypage", m_Hangar}, {"MainMenu", m_Main}, {"Honorpage", m_Award}});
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

// Returns 1 for a button handled here, even if saving failed, and otherwise the button's own
// number for the caller.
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
      RestartHistory("Solosortiepage");
      if (m_Owner) m_Owner->RestoreTargetSnapshot();
      mnu->mnuSetDefaultDestination(m_Hangar);
      mnu->mnuPostMessage(3, -1);
      break;
    }
    case 5: {
      // A record that could not be saved keeps the player here.
      if (!RecordMission()) break;
      RestartHistory(m_Main);
      const bool award = m_Status && m_Status->m_Medals != 0;
      // The award screen comes in between, so the set-up screen is handed to the owner as the one
      // after it.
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
