// What the two multiplayer lobbies (the cooperative mission and the dogfight) do alike: the
// session's opening and closing around the layer's session handler, the chat and the player
// list, the host's map, and the warning of a player whose data differs from the host's.
#pragma once

#include <initializer_list>

#include "List.h"
#include "NetLobby.h"
#include "ScreenHandlerBase.h"
#include "interfaces/net.h"

class IniFileClass;
class ListFieldItemClass;
class TXTInterface;
class TextAreaItemClass;

class NetLobbyScreenClass : public ScreenHandlerBaseClass {
 public:
  void SetOptions(IniFileClass* options) { m_Options = options; }

 protected:
  // NET and TXT, the session handler, the chat emptied, this player not ready, the host flag
  // (also the one at the start) and the lobby-launched flag; the checks and warning cleared.
  void OpenSession(NetSessionHandler handler, LobbySessionFlag* flag);
  // The chat area with its lines, the entry emptied, and the player list.
  void OpenChat(int chatId, int entryId, int playersId, int showScores);
  // The map list (hidden terrains only with all) showing the host's map: the host selects it,
  // a client checks his aircraft list and the map's files with the host.
  void OpenMaps(int listId, int all, const char* map);
  // A client's map list follows the host's map.
  void ValidateMap(int listId, const char* map);
  // The host's pick of the map list into map (size bytes); 1 when there is one.
  int HostPicksMap(int listId, char* map, int size);
  // The warning in its text item, and hidden while the menu shows an item's info.
  void ShowWarning(int itemId, const char* who);
  void HideWarningUnderInfo(int itemId);
  // A typed character goes to the chat entry; a leave button leaves. 1 when handled; *pressed
  // gets the button otherwise.
  int LobbyInput(const DeviceEventClass* event, int entryId, int leave, int leaveToo, int* pressed);
  void SendChat(int entryId);
  // The handler removed, the id lists freed under the flag's lock, the screen closed and NET
  // and TXT given back.
  int CloseSession(LobbySessionFlag* flag, std::initializer_list<ListClass*> lists);

  ListFieldItemClass* List(int id) const;

  IniFileClass* m_Options = nullptr;
  NETInterface* m_Net = nullptr;
  TXTInterface* m_Txt = nullptr;
  TextAreaItemClass* m_Chat = nullptr;
  TextAreaItemClass* m_Players = nullptr;
  int m_ChatRows = 0;
  int m_Host = 0, m_HostAtStart = 0;
  int m_MapValid = 0, m_AircraftValid = 0;
  int m_LobbyLaunched = 0;
  LobbyWarning m_Warning;
  char m_LastMap[260] = {};
  ListClass m_MapIds;
};
