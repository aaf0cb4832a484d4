/*
 * Runs the host-game popup: it fills the fields from the pilot record and the stored options, then
 * turns the player's choices into a network session. InitMenuCode borrows the TXT and NET
 * interfaces that the other methods use, and ExitMenuCode gives them back. A press on the create
 * button goes through InputEvent to Host, which stores the choices and asks the network for the
 * game. On success the screen for the chosen game type becomes the next destination; on failure
 * the player is told and the popup leaves the same way as on a cancel.
 */
#include "LobbyDialog.h"

#include <algorithm>
#include <cstdio>

#include "IniFile.h"
#include "NetLobby.h"
#include "PilotRecord.h"
#include "Shell.h"
#include "Text.h"
#include "TextFormat.h"
#include "interfaces/menuitems.h"
#include "interfaces/net.h"
#include "interfaces/txt.h"
#include "interfaces/types.h"

namespace {

constexpr const char* kTexts = "Joinpage.str";
constexpr const char* kSection = "Multiplayer";

enum Item : int {
  ITEM_CREATE = 1,
  ITEM_CANCEL = 2,
  ITEM_NAME = 3,
  ITEM_SESSION_TYPE = 4,
  ITEM_PASSWORD = 5,
  ITEM_GAME_TYPE = 6,
  ITEM_MAX_PLAYERS = 7,
};
constexpr int kPrivate = 1;

}  // namespace

// The clamp keeps an out-of-range options value inside the list: 8 gives entry 6, 1 gives entry 0
// and 40 gives entry 14, the last one.
int hostMaxPlayersEntry(int maxPlayers) { return std::clamp(maxPlayers, 2, 16) - 2; }

// Returns the define itself when no text is found, so a label is not left blank.
std::string LobbyDialogClass::Text(const char* define) const {
  char text[1024] = "";
  if (m_Txt) m_Txt->txtCopyText(kTexts, define, text, sizeof text);
  return text[0] ? text : define;
}

int LobbyDialogClass::InitMenuCode() {
  int result = ScreenHandlerBaseClass::InitMenuCode();
  shellGetInterface("TXT", &m_Txt);
  shellGetInterface("NET", &m_Net);
  if (m_Txt) m_Txt->txtLoadTextFile(kTexts);
  PilotRecordClass record;
  pltReadRecordHeader(&record);
  char name[260];
  // The table's text takes the callsign as its one text; a text with other conversions is not used.
  if (!strFormatChecked(name, sizeof name, Text("TXT_MENU_NEW_GAMENAME_FORMAT").c_str(), "s", record.m_Callsign))
    std::snprintf(name, sizeof name, "%s's game", record.m_Callsign);
  // The lobby is left while the popup is open; Cancel enters it again.
  if (m_Net) m_Net->netLeaveLobby();
  if (auto* edit = Item<EditFieldItemClass>(ITEM_NAME, MENU_KIND_EDIT_FIELD)) edit->SetText(name);
  // Clamped because the value is used directly as a list entry, and the list has only entries 0
  // and 1.
  m_SessionType = m_Options ? std::clamp(m_Options->GetInt(kSection, "SessionType", 0), 0, 1) : 0;
  if (auto* list = Item<ListFieldItemClass>(ITEM_SESSION_TYPE, MENU_KIND_LIST_FIELD)) {
    list->Clear();
    list->AddString(Text("TXT_MENU_SESSION_PUBLIC").c_str());
    list->AddString(Text("TXT_MENU_SESSION_PRIVATE").c_str());
    list->SetSelection(m_SessionType);
  }
  // The password is typed afresh: it is never kept in the options.
  if (auto* edit = Item<EditFieldItemClass>(ITEM_PASSWORD, MENU_KIND_EDIT_FIELD)) {
    edit->SetText("");
    edit->SetEnabled(m_SessionType == kPrivate);
  }
  m_GameType = m_Options ? std::clamp(m_Options->GetInt(kSection, "GameType", 0), 0, 1) : 0;
  if (auto* list = Item<ListFieldItemClass>(ITEM_GAME_TYPE, MENU_KIND_LIST_FIELD)) {
    list->Clear();
    list->AddString(Text("TXT_MENU_TYPE_DOGFIGHT").c_str());
    list->AddString(Text("TXT_MENU_TYPE_MISSION").c_str());
    list->SetSelection(m_GameType);
  }
  if (auto* list = Item<ListFieldItemClass>(ITEM_MAX_PLAYERS, MENU_KIND_LIST_FIELD)) {
    list->Clear();
    // Host adds 2 to the chosen entry, so the list must start at 2 and have no gaps.
    for (int i = 2; i <= 16; ++i) {
      char n[8];
      std::snprintf(n, sizeof n, "%d", i);
      list->AddString(n);
    }
    list->SetSelection(hostMaxPlayersEntry(m_Options ? m_Options->GetInt(kSection, "MaxPlayers", 8) : 8));
  }
  if (IniFileClass* ini = ScreenIni(0)) {
    char screen[260] = "";
    ini->GetString("Navigation", "DogfightScreen", "", screen, sizeof screen);
    m_DogfightScreen = screen;
    ini->GetString("Navigation", "MissionScreen", "", screen, sizeof screen);
    m_MissionScreen = screen;
  }
  return result;
}

int LobbyDialogClass::ExitMenuCode() {
  // The table is unloaded through m_Txt, so this has to come before the interface is released.
  if (m_Txt) m_Txt->txtUnloadTextFile(kTexts);
  int result = ScreenHandlerBaseClass::ExitMenuCode();
  if (m_Net) shellReleaseInterface("NET", &m_Net);
  if (m_Txt) shellReleaseInterface("TXT", &m_Txt);
  return result;
}

void LobbyDialogClass::HandleCommand(int value) {
  if (value != ITEM_SESSION_TYPE) return;
  // A negative selection means no entry is chosen; the earlier session type then stays.
  if (auto* list = Item<ListFieldItemClass>(ITEM_SESSION_TYPE, MENU_KIND_LIST_FIELD))
    if (list->GetSelection() >= 0) m_SessionType = list->GetSelection();
  if (auto* edit = Item<EditFieldItemClass>(ITEM_PASSWORD, MENU_KIND_EDIT_FIELD)) edit->SetEnabled(m_SessionType == kPrivate);
}

int LobbyDialogClass::InputEvent(const DeviceEventClass* event) {
  if (!event || !Mnu() || event->type != 3 || event->code != 0 || (event->flags & 0xF) != 0) return 0;
  int item = Mnu()->mnuGetActivatedItem();
  if (item == ITEM_CREATE) {
    Mnu()->mnuMessageBox(Text("TXT_MENU_CREATING").c_str(), 0);
    Mnu()->mnuShowWaitCursor();
    if (Host()) {
      // Read after Host, which updates m_GameType from the list; before it the value could be the
      // one from start-up.
      const std::string& destination = m_GameType == int(NetGameType::Mission) ? m_MissionScreen : m_DogfightScreen;
      Mnu()->mnuSetDefaultDestination(destination.c_str());
      lobbySyncObjectData(m_Net, 1);
      lobbySetMissionMode(m_GameType);
      Mnu()->mnuHideWaitCursor();
      Mnu()->mnuCloseMessageBox();
      shellPrintf("Lobbydialog: hosting, game type %d, on to %s", m_GameType, destination.c_str());
      Post(3, -1);
      return 1;
    }
    // The wait cursor and the progress box go away first, so that the error box is not shown
    // beneath them.
    Mnu()->mnuHideWaitCursor();
    Mnu()->mnuCloseMessageBox();
    shellPrintf("Lobbydialog: the game could not be hosted");
    Mnu()->mnuMessageBox(Text("TXT_MENU_ERR_CREATE").c_str(), 1);
    if (m_Net) m_Net->netClearChatMessages();
    Cancel();
    return 1;
  }
  if (item == ITEM_CANCEL) {
    Cancel();
    return 1;
  }
  return 0;
}

void LobbyDialogClass::Cancel() {
  if (m_Net) m_Net->netEnterLobby();
  Post(1, 0);
}

int LobbyDialogClass::Host() {
  if (!m_Net) return 0;
  char name[260] = "", password[260] = "";
  if (auto* edit = Item<EditFieldItemClass>(ITEM_NAME, MENU_KIND_EDIT_FIELD)) edit->GetText(name, sizeof name);
  // Gives the fallback when the list is absent or has no selection, so a negative entry never
  // reaches the options or the session.
  auto selection = [this](int id, int keep) {
    auto* list = Item<ListFieldItemClass>(id, MENU_KIND_LIST_FIELD);
    int s = list ? list->GetSelection() : -1;
    return s >= 0 ? s : keep;
  };
  m_SessionType = selection(ITEM_SESSION_TYPE, m_SessionType);
  m_GameType = selection(ITEM_GAME_TYPE, m_GameType);
  // Entry 6 stands for 8 players, the same default that InitMenuCode uses.
  int entry = selection(ITEM_MAX_PLAYERS, 6);
  // The choices are stored before hosting is tried, so they are remembered even when it fails.
  if (m_Options) {
    m_Options->SetInt(kSection, "SessionType", m_SessionType);
    m_Options->SetInt(kSection, "GameType", m_GameType);
    m_Options->SetInt(kSection, "MaxPlayers", entry + 2);
  }
  // For a public game the password stays empty, even if text was typed while the type was still
  // private.
  if (m_SessionType == kPrivate)
    if (auto* edit = Item<EditFieldItemClass>(ITEM_PASSWORD, MENU_KIND_EDIT_FIELD)) edit->GetText(password, sizeof password);
  uint8_t extra[12];
  lobbyFillGameplayOptions(extra);
  SessionInfo info{};
  info.sessionName = name;
  info.password = password;
  info.passwordFlag = m_SessionType;
  info.gameType = m_GameType;
  info.maxPlayers = entry + 2;
  info.extraData = extra;
  info.extraLength = sizeof extra;
  return m_Net->netHostGame(&info);
}
