/*
 * Fills the hangar screen when it opens and turns its buttons into menu messages. InitMenuCode
 * gets its interfaces from the shell and gives them back before it returns, so InputEvent works
 * from m_HasFlight alone. The order inside matters: a named mode is selected and a sortie prepared
 * first, then the summary is built, and after that the mission data is read and written to the
 * items.
 */
#include "BayPage.h"

#include <cstdio>
#include <cstring>

#include "Dir.h"
#include "FlightSummary.h"
#include "IniFile.h"
#include "PickLists.h"
#include "PilotRecord.h"
#include "PilotRoster.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/menuitems.h"
#include "interfaces/missiondata.h"
#include "interfaces/mmg.h"
#include "interfaces/msn.h"
#include "interfaces/txt.h"
#include "interfaces/types.h"

namespace {

constexpr const char* kTable = "MissionSummary.str";

// The mode the definition names, in force before the sortie is prepared; 1 when it is.
bool selectMode(const char* mode) {
  MMGInterface* mmg = nullptr;
  if (!shellGetInterface("MMG", &mmg) || !mmg) return false;
  // The mode is read back after the selection, so a refusal shows as a different name; the caller
  // goes on with the mode that stays.
  mmg->mmgSelectMissionMode(mode);
  char now[64] = "";
  mmg->mmgGetMissionMode(now, sizeof now);
  shellReleaseInterface("MMG", &mmg);
  if (strEqual(now, mode, 0)) return true;
  shellPrintf("Baypage: mission mode %s refused, %s stays", mode, now);
  return false;
}

}  // namespace

int BayPageClass::InitMenuCode() {
  int result = ScreenHandlerBaseClass::InitMenuCode();
  m_HasFlight = false;
  char mode[64] = "";
  if (IniFileClass* ini = ScreenIni(0)) ini->GetString("Navigation", "MissionMode", "", mode, sizeof mode);
  // Without a MissionMode entry the text stays empty: no mode is selected, no sortie is prepared,
  // and the summary below describes the mission as it already stands.
  if (mode[0]) {
    selectMode(mode);
    // A first flight is recorded: some pilot is current.
    pltEnsureCurrentPilot();
  }
  MSNInterface* msn = nullptr;
  shellGetInterface("MSN", &msn);
  TXTInterface* txt = nullptr;
  shellGetInterface("TXT", &txt);
  if (msn) {
    if (mode[0]) msn->msnPrepareMission(nullptr);
    msn->msnBuildMissionSummary();
  }
  MissionDataClass* data = nullptr;
  if (msn) msn->msnGetMissionData(&data);
  const AircraftMissionClass* flight = nullptr;
  // A negative index means no player flight; SeekIndex must succeed before GetCurrent, which reads
  // the entry the seek stopped at.
  if (data && data->m_PlayerFlight >= 0 && data->m_Flights.SeekIndex(data->m_PlayerFlight))
    flight = static_cast<const AircraftMissionClass*>(data->m_Flights.GetCurrent());
  m_HasFlight = flight != nullptr;
  // The summary's table lies in the mission-control folder, not among the menus.
  if (txt) {
    char folder[KESH_MAX_PATH] = "";
    MMGInterface* mmg = nullptr;
    if (shellGetInterface("MMG", &mmg) && mmg) {
      mmg->mmgGetMissionControlDirectory(folder, sizeof folder);
      shellReleaseInterface("MMG", &mmg);
    }
    // Remembers whether the directory was pushed, so that the pop below matches it; with no folder
    // the table is loaded from the current one.
    bool pushed = folder[0] && dirPush();
    if (pushed) dirChange(folder);
    txt->txtLoadTextFile(kTable);
    if (pushed) dirPop();
  }
  if (data) {
    if (auto* name = Item<StaticTextItemClass>(3, MENU_KIND_STATIC_TEXT)) name->SetText(data->m_Name);
    char label[128] = "", date[128] = "", line[300];
    if (txt) {
      txt->txtCopyText(kTable, "TXT_MENU_DATE", label, sizeof label);
      txt->txtFormatDate(&data->m_Header.m_StartDate, date, sizeof date, 0);
    }
    // Label and date hold at most 127 characters each, so with the space and the end mark 256 of
    // the 300 bytes are used.
    snprintf(line, sizeof line, "%s %s", label, date);
    if (auto* when = Item<StaticTextItemClass>(4, MENU_KIND_STATIC_TEXT)) when->SetText(line);
  }
  if (flight) {
    int right = 0;
    // A definition of its own file first, else the start-up file that holds the sample's.
    IniFileClass* ini = ScreenIni(1);
    if (!ini) ini = ScreenIni(0);
    if (ini) right = ini->GetInt("SummaryText", "RightColPosition", 0);
    kitWriteFlightSummary(Item<TextAreaItemClass>(2, MENU_KIND_TEXT_AREA), right, *data, *flight, txt,
                          msnGetAircraftClass());
  } else {
    shellPrintf("Baypage: the mission has no player flight; nothing to fly");
  }
  if (txt) {
    txt->txtUnloadTextFile(kTable);
    shellReleaseInterface("TXT", &txt);
  }
  if (msn) shellReleaseInterface("MSN", &msn);
  return result;
}

int BayPageClass::InputEvent(const DeviceEventClass* event) {
  int id = GetPressedButton(event);
  // Buttons 1 and 10 are answered before the flight test, so both still work when there is nothing
  // to fly.
  if (id == 1) return Post(2, 1);
  if (id == 10) return Post(4, 0);
  // Without a player flight neither fly nor the screens before it (the briefing's own fly) lead
  // anywhere: the player is told and stays here.
  if (id > 0 && !m_HasFlight) {
    RefuseNoFlight();
    return 0;
  }
  if (id == 9) return Post(0, 1);
  return id > 0 ? Post(3, id) : 0;
}

void BayPageClass::RefuseNoFlight() {
  const char* english = "No mission with a flight for the player could be made from these choices.";
  char text[512] = "";
  TXTInterface* txt = nullptr;
  if (shellGetInterface("TXT", &txt) && txt) {
    txt->txtCopyText("MenuText.str", "TXT_MENU_NO_PLAYER_FLIGHT", text, sizeof text);
    shellReleaseInterface("TXT", &txt);
  }
  shellPrintf("Baypage: fly refused: the mission has no player flight");
  // The English text stands in when the text interface is absent or the lookup leaves the buffer
  // empty.
  if (Mnu()) Mnu()->mnuMessageBox(text[0] ? text : english, 2);
}
