/*
 * Runs the multiplayer hangar: Update polls the network layer, refreshes the players and chat, and
 * keeps the launch button in step with the host flag. InitMenuCode must come first, since it
 * fetches the interfaces and, through WriteSummary, decides m_CanFly, which both EnableLaunch and
 * InputEvent depend on. The screen is left for flight by two paths that both end in Post(0, 1):
 * the host's press in InputEvent, and the start flag that Update sees on the other machines.
 * Either path sets m_Launched, after which Update does nothing more.
 */
#include "NetBayPage.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "Borrowed.h"
#include "Dir.h"
#include "FlightSummary.h"
#include "IniFile.h"
#include "MultiplayerStatus.h"
#include "NetLobby.h"
#include "PickLists.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/menuitems.h"
#include "interfaces/missiondata.h"
#include "interfaces/mmg.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/txt.h"
#include "interfaces/types.h"

namespace {

constexpr const char* kSummary = "MissionSummary.str";

enum Item : int {
  ITEM_LEAVE = 1,
  ITEM_SUMMARY = 2,
  ITEM_SESSION = 3,
  ITEM_DATE = 4,
  ITEM_LAUNCH = 9,
  ITEM_LEAVE_TOO = 10,
  ITEM_CHAT = 11,
  ITEM_CHAT_ENTRY = 12,
  ITEM_PLAYERS = 13,
};

// The layer's callbacks run on its threads: the host flag is read under this word.
std::atomic<int> g_HostLock{0};

// 1 when the mission manager flies the network mode of the session.
int networkModeSelected() {
  Borrowed<MMGInterface> mmg("MMG");
  char mode[64] = "";
  if (mmg) mmg->mmgGetMissionMode(mode, sizeof mode);
  return strEqual(mode, "Netduel", 0) || strEqual(mode, "Netsortie", 0);
}

}  // namespace

// The exchange returns the previous value, so the loop ends only for the caller that turned 0 into
// 1; the others sleep 50 ms and try again. Without a network interface the answer is 0, so a
// nonzero m_Host implies that m_Net is set.
int NetBayPageClass::ReadHostFlag() {
  while (g_HostLock.exchange(1)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int host = m_Net ? m_Net->netIsHost() : 0;
  g_HostLock.exchange(0);
  return host;
}

// Only an allReady of exactly 1 can switch the button on. Update calls this repeatedly, so the log
// line is written only when the state differs from m_LaunchOn.
void NetBayPageClass::EnableLaunch(int allReady) {
  const int on = m_Host && allReady == 1 && m_CanFly;
  if (auto* button = Item<TextButtonItemClass>(ITEM_LAUNCH, MENU_KIND_TEXT_BUTTON)) button->SetEnabled(on);
  if (on != m_LaunchOn) shellPrintf("Netbaypage: the launch button is %s", on ? "on" : "off");
  m_LaunchOn = on;
}

int NetBayPageClass::InitMenuCode() {
  int result = ScreenHandlerBaseClass::InitMenuCode();
  if (auto* first = Item<TextButtonItemClass>(ITEM_LEAVE, MENU_KIND_TEXT_BUTTON)) first->SetEnabled(0);
  shellGetInterface("NET", &m_Net);
  shellGetInterface("TXT", &m_Txt);
  m_Host = m_Net ? m_Net->netIsHost() : 0;
  m_Launched = 0;
  // Neither on nor off, so the first EnableLaunch of each visit logs the state.
  m_LaunchOn = -1;
  mpSetLocalPlayerValue(MP_STATUS_LOBBY);
  m_Chat = Item<TextAreaItemClass>(ITEM_CHAT, MENU_KIND_TEXT_AREA);
  m_ChatRows = m_Chat ? m_Chat->GetVisibleLines() : 0;
  mpShowChatList(m_Chat, m_ChatRows, 0);
  if (auto* entry = Item<EditFieldItemClass>(ITEM_CHAT_ENTRY, MENU_KIND_EDIT_FIELD)) entry->Clear();
  m_Players = Item<TextAreaItemClass>(ITEM_PLAYERS, MENU_KIND_TEXT_AREA);
  int allReady = mpShowPlayerStatusList(m_Players, 0, 0, MP_STATUS_LOBBY);
  char name[260] = "";
  if (m_Net) m_Net->netGetSessionName(name, sizeof name);
  if (auto* text = Item<StaticTextItemClass>(ITEM_SESSION, MENU_KIND_STATIC_TEXT)) text->SetText(name);
  // Must run before EnableLaunch, which reads the m_CanFly set here.
  WriteSummary();
  EnableLaunch(allReady);
  if (m_Net) m_Net->netSetReady(0);
  lobbyPushNavigation(Mnu(), ScreenIni(0));
  return result;
}

// Decides whether the mission can be flown, then fills the date, the summary and the background.
// The decision comes before the early return, so m_CanFly is valid even when there is nothing to
// show.
void NetBayPageClass::WriteSummary() {
  m_CanFly = 0;
  Borrowed<MSNInterface> msn("MSN");
  MissionDataClass* data = nullptr;
  if (msn) msn->msnGetMissionData(&data);
  const AircraftMissionClass* flight = nullptr;
  if (data && data->m_PlayerFlight >= 0 && data->m_Flights.SeekIndex(data->m_PlayerFlight))
    flight = static_cast<const AircraftMissionClass*>(data->m_Flights.GetCurrent());
  m_CanFly = flight && networkModeSelected();
  if (!m_CanFly) shellPrintf("Netbaypage: no network mode holds a mission with a player flight; the launch stays off");
  if (!data || !flight || !m_Txt) return;
  // The summary's table lies in the mission-control folder, not among the menus.
  char folder[KESH_MAX_PATH] = "";
  if (Borrowed<MMGInterface> mmg("MMG"); mmg) mmg->mmgGetMissionControlDirectory(folder, sizeof folder);
  // Remembers whether the push succeeded, so that dirPop runs only for a matching push.
  bool pushed = folder[0] && dirPush();
  if (pushed) dirChange(folder);
  m_Txt->txtLoadTextFile(kSummary);
  if (pushed) dirPop();
  JetbodyTypeListClass* types = msnGetAircraftClass();
  // The size check guards m_Aircraft[0]; an empty flight keeps the current background.
  if (types && flight->m_Size > 0) {
    const char* hangar = types->GetHangarPath(flight->m_Aircraft[0].typeIndex);
    if (hangar && hangar[0] && fileExists(hangar, 0) && Mnu()) Mnu()->mnuSetBackgroundImage(hangar);
  }
  char label[128] = "", date[128] = "", line[300];
  m_Txt->txtCopyText(kSummary, "TXT_MENU_DATE", label, sizeof label);
  m_Txt->txtFormatDate(&data->m_Header.m_StartDate, date, sizeof date, 0);
  // Label and date hold at most 127 characters each, so with the space and the terminator 256
  // bytes are enough and the 300 of line never cut the text.
  std::snprintf(line, sizeof line, "%s %s", label, date);
  if (auto* when = Item<StaticTextItemClass>(ITEM_DATE, MENU_KIND_STATIC_TEXT)) when->SetText(line);
  IniFileClass* ini = ScreenIni(1);
  if (!ini) ini = ScreenIni(0);
  int right = ini ? ini->GetInt("SummaryText", "RightColPosition", 0) : 0;
  kitWriteFlightSummary(Item<TextAreaItemClass>(ITEM_SUMMARY, MENU_KIND_TEXT_AREA), right, *data, *flight, m_Txt, types);
  m_Txt->txtUnloadTextFile(kSummary);
}

int NetBayPageClass::ExitMenuCode() {
  int result = ScreenHandlerBaseClass::ExitMenuCode();
  if (m_Txt) shellReleaseInterface("TXT", &m_Txt);
  if (m_Net) shellReleaseInterface("NET", &m_Net);
  m_Chat = m_Players = nullptr;
  return result;
}

void NetBayPageClass::Update() {
  if (m_Launched || !m_Net) return;
  m_Net->netUpdate();
  m_Host = ReadHostFlag();
  int all = mpShowPlayerStatusList(m_Players, 1, 0, MP_STATUS_LOBBY);
  // A result of 0 leaves the button as it was; 1 may switch it on, and any other value switches it
  // off.
  if (all != 0) EnableLaunch(all);
  mpShowChatList(m_Chat, m_ChatRows, 1);
  // Only a player who is not the host reacts to the flag, because the host has already left
  // through InputEvent.
  if (!m_Host && m_Net->netGetStartFlag()) {
    mpSetLocalPlayerValue(MP_STATUS_READY);
    Post(0, 1);
    m_Launched = 1;
  }
}

int NetBayPageClass::InputEvent(const DeviceEventClass* event) {
  if (!event || !Mnu()) return 0;
  // The chat gets the event first, so a key it takes is never also treated as a button press.
  if (lobbyTypeIntoChat(Mnu(), m_Txt, event, ITEM_CHAT_ENTRY)) return 1;
  int id = GetPressedButton(event);
  if (id == ITEM_LEAVE || id == ITEM_LEAVE_TOO) return lobbyLeaveSession(m_Net, Mnu(), m_LobbyLaunched);
  if (id == ITEM_LAUNCH) {
    // The launch button is off unless this player hosts a flyable network mission.
    if (!m_Host || !m_CanFly) return 0;
    m_Net->netSetStartFlag();
    mpSetLocalPlayerValue(MP_STATUS_READY);
    m_Launched = 1;
    return Post(0, 1);
  }
  return id > 0 ? Post(3, id) : 0;
}

void NetBayPageClass::HandleCommand(int value) {
  if (value != ITEM_CHAT_ENTRY) return;
  SendChat();
}

void NetBayPageClass::SendChat() {
  lobbySendChatEntry(m_Net, Item<EditFieldItemClass>(ITEM_CHAT_ENTRY, MENU_KIND_EDIT_FIELD), m_Chat, m_ChatRows);
}
