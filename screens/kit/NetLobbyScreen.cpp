/*
 * Carries a lobby screen through its session: OpenSession fetches the interfaces and the host
 * flag, OpenChat and OpenMaps fill the items, and CloseSession undoes it. OpenSession has to come
 * before OpenMaps, which chooses between the host's and the client's path by m_Host. The validity
 * flags and m_LastMap are set by the map methods and read by ShowWarning, which turns them into
 * the visible warning.
 */
#include "NetLobbyScreen.h"

#include "Borrowed.h"
#include "IniFile.h"
#include "MultiplayerStatus.h"
#include "SetupLists.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/menuitems.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"

ListFieldItemClass* NetLobbyScreenClass::List(int id) const { return Item<ListFieldItemClass>(id, MENU_KIND_LIST_FIELD); }

void NetLobbyScreenClass::OpenSession(NetSessionHandler handler, LobbySessionFlag* flag) {
  m_MapValid = m_AircraftValid = 0;
  m_Warning = {};
  m_LastMap[0] = 0;
  shellGetInterface("NET", &m_Net);
  shellGetInterface("TXT", &m_Txt);
  // The flag is cleared before the handler is installed, so a change that the new handler marks is
  // not wiped out.
  flag->Lock(50);
  flag->m_Changed = 0;
  flag->Unlock();
  if (m_Net) {
    m_Net->netSetSessionHandler(handler);
    m_Net->netClearChatMessages();
    m_Net->netSetReady(0);
  }
  m_Host = m_Net ? m_Net->netIsHost() : 0;
  m_HostAtStart = m_Host;
  // SetOptions has to be called before this, otherwise the lobby-launched flag is 0 and leaving
  // goes back a screen.
  m_LobbyLaunched = m_Options ? m_Options->GetBool("MultiplayerOptions", "LobbyLaunched", 0) : 0;
}

void NetLobbyScreenClass::OpenChat(int chatId, int entryId, int playersId, int showScores) {
  mpResetRefreshCounters();
  m_Chat = Item<TextAreaItemClass>(chatId, MENU_KIND_TEXT_AREA);
  m_ChatRows = m_Chat ? m_Chat->GetVisibleLines() : 0;
  mpShowChatList(m_Chat, m_ChatRows, 0);
  if (auto* entry = Item<EditFieldItemClass>(entryId, MENU_KIND_EDIT_FIELD)) entry->Clear();
  m_Players = Item<TextAreaItemClass>(playersId, MENU_KIND_TEXT_AREA);
  mpShowPlayerStatusList(m_Players, 0, showScores, -1);
}

void NetLobbyScreenClass::OpenMaps(int listId, int all, const char* map) {
  if (ListFieldItemClass* maps = List(listId)) {
    maps->Clear();
    // Rows and ids are emptied together, since a row's id is found by its position.
    m_MapIds.RemoveAll();
    ListTerrains(maps, &m_MapIds, all);
  }
  if (m_Host) {
    SelectTerrain(List(listId), &m_MapIds, map);
    if (Borrowed<TERInterface> ter("TER"); ter) ter->terSelectTerrain(map);
    // The host's own data is the measure, so both checks pass without asking the layer and no
    // warning arises.
    m_MapValid = m_AircraftValid = 1;
    strCopy(m_LastMap, map, sizeof m_LastMap);
  } else {
    m_AircraftValid = ValidateAircraftList();
    ValidateMap(listId, map);
  }
}

void NetLobbyScreenClass::ValidateMap(int listId, const char* map) {
  m_MapValid = lobbyShowHostMap(List(listId), &m_MapIds, map);
  strCopy(m_LastMap, map, sizeof m_LastMap);
}

int NetLobbyScreenClass::HostPicksMap(int listId, char* map, int size) {
  ListFieldItemClass* list = List(listId);
  char name[260] = "";
  // A client, or a list without a valid pick, leaves map untouched.
  if (!m_Host || GetSelectedTerrain(list, &m_MapIds, name, sizeof name) < 0) return 0;
  strCopy(map, name, size);
  SelectTerrain(list, &m_MapIds, name);
  strCopy(m_LastMap, name, sizeof m_LastMap);
  if (Borrowed<TERInterface> ter("TER"); ter) ter->terSelectTerrain(name);
  return 1;
}

void NetLobbyScreenClass::ShowWarning(int itemId, const char* who) {
  lobbyShowWarning(Item<StaticTextItemClass>(itemId, MENU_KIND_STATIC_TEXT), m_Txt, m_MapValid, m_AircraftValid, m_LastMap,
                   &m_Warning, who);
}

// ShowWarning acts only on a changed code, so visibility is set here. m_Warning.shown keeps its
// value while the item is hidden, which brings the warning back once the info is gone.
void NetLobbyScreenClass::HideWarningUnderInfo(int itemId) {
  if (auto* warning = Item<StaticTextItemClass>(itemId, MENU_KIND_STATIC_TEXT))
    warning->SetActive(m_Warning.shown && !(Mnu() && Mnu()->mnuIsInfoShown()));
}

int NetLobbyScreenClass::LobbyInput(const DeviceEventClass* event, int entryId, int leave, int leaveToo, int* pressed) {
  *pressed = 0;
  if (!event || !Mnu()) return 0;
  // Chat comes before the buttons, so a typed character is not also taken as a button press.
  if (lobbyTypeIntoChat(Mnu(), m_Txt, event, entryId)) return 1;
  const int id = GetPressedButton(event);
  if (id == leave || id == leaveToo) return lobbyLeaveSession(m_Net, Mnu(), m_LobbyLaunched);
  *pressed = id;
  return 0;
}

void NetLobbyScreenClass::SendChat(int entryId) {
  lobbySendChatEntry(m_Net, Item<EditFieldItemClass>(entryId, MENU_KIND_EDIT_FIELD), m_Chat, m_ChatRows);
}

// The handler is removed first so that no new marks are asked for, and the lists are then emptied
// under the lock. The caller must not hold the flag's lock, as Lock would wait for itself.
int NetLobbyScreenClass::CloseSession(LobbySessionFlag* flag, std::initializer_list<ListClass*> lists) {
  if (m_Net) m_Net->netSetSessionHandler(nullptr);
  flag->Lock(50);
  m_MapIds.RemoveAll();
  for (ListClass* ids : lists) ids->RemoveAll();
  flag->Unlock();
  int result = ScreenHandlerBaseClass::ExitMenuCode();
  if (m_Txt) shellReleaseInterface("TXT", &m_Txt);
  if (m_Net) shellReleaseInterface("NET", &m_Net);
  // Both items came from the screen that was just closed, so the pointers are dropped with it.
  m_Chat = m_Players = nullptr;
  return result;
}
