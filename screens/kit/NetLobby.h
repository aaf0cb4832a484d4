// What the multiplayer screens share besides the status and chat routines (modes/multiplayer):
// the player colours, the launch routines that hand a session over to its mode, and the chat
// entry.
#pragma once

#include <atomic>
#include <cstdint>

class EditFieldItemClass;
class ListClass;
class ListFieldItemClass;
class StaticTextItemClass;
class MNUInterface;
class NETInterface;
class TXTInterface;
class TextAreaItemClass;
struct DeviceEventClass;
struct SessionInfo;

constexpr int kNetPlayerColours = 16;
// 0xFFRRGGBB of a colour index (clamped to the table).
uint32_t lobbyPlayerColor(int index);

// "Netsortie" for a cooperative mission, else "Netduel", in the mission manager.
void lobbySetMissionMode(int gameType);
// The session's 12-byte extra block from the options' gameplay choices.
void lobbyFillGameplayOptions(uint8_t block[12]);
// The host marks itself ready for the joiners; a joiner waits for that (at most `polls` waits of
// 100 ms, pumping the layer) and then checks the aircraft list with the host. 1 when done.
int lobbySyncObjectData(NETInterface* net, int isHost, int polls = 100);
class JetbodyTypeListClass;
// The lobbies' year list: from the earliest service start to the latest service (or export) end
// of the types with a cockpit, the start raised to startLimit and the end lowered to endLimit
// when those are set (0 none). An open end (9999) names no year.
void lobbyYearRange(JetbodyTypeListClass* types, int startLimit, int endLimit, int* first, int* last);

// Back to the local data files: the network cache is switched off.
void lobbyReloadLocalTypes();

class IniFileClass;
// Leaving a lobby: the session is left; a game started from a lobby program ends the menus
// (result 2), else the local type files come back and the menu goes back a screen. 1 when
// posted.
int lobbyLeaveSession(NETInterface* net, MNUInterface* mnu, int lobbyLaunched);
// A lobby's way back: through the connect screen to the main menu ([Navigation] MainMenu and
// ConnectScreen of the screen's definition).
void lobbyPushNavigation(MNUInterface* mnu, IniFileClass* screenIni);

// A key that types a character while the chat entry lacks the focus: the focus goes to the entry
// and the key with it. 1 when it went there.
int lobbyTypeIntoChat(MNUInterface* mnu, TXTInterface* txt, const DeviceEventClass* event, int entryId);
// The entry's line goes to everyone in the session and the area shows it at once; the entry is
// emptied.
void lobbySendChatEntry(NETInterface* net, EditFieldItemClass* entry, TextAreaItemClass* area, int rows);

// A lobby's session-data-changed flag: the layer's session handler (its own thread) only marks
// it; the screen reads and clears it under the same spin word.
class LobbySessionFlag {
 public:
  void Lock(int sleepMs);
  void Unlock() { m_Word.exchange(0); }
  void Mark(int sleepMs) {
    Lock(sleepMs);
    m_Changed = 1;
    Unlock();
  }
  int m_Changed = 0;  // read and written under the lock

 private:
  std::atomic<int> m_Word{0};
};

// The host's block of `size` bytes from the layer (which copies out as much as the host set).
void lobbyReadSessionBlock(NETInterface* net, void* block, int size);
// The lobby's map list shows the host's map: selected when it is valid here (its files match
// the host's), else as "*name*" (added once, id -1). 1 when valid.
int lobbyShowHostMap(ListFieldItemClass* list, ListClass* ids, const char* map);
// The year list first..last ("%d").
void lobbyFillYears(ListFieldItemClass* list, int first, int last);

// What the lobby warns of: -1 none (both valid), 1 the aircraft data, 2 the map's files,
// 3 a map not installed here.
struct LobbyWarning {
  int code = -1;
  int shown = 0;
};
// Shows (or hides) the warning in the text item (texts of MenuText.str) for the two checks; a
// code already shown is not shown again. `who` names the screen in the log.
void lobbyShowWarning(StaticTextItemClass* item, TXTInterface* txt, int mapValid, int aircraftValid,
                      const char* map, LobbyWarning* state, const char* who);

// The define of the message a failed join shows for a connect status.
const char* joinErrorDefine(int connectStatus);
