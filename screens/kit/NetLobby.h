// What the multiplayer screens share besides the status and chat routines (modes/multiplayer):
// the player colours, the launch routines that hand a session over to its mode, and the chat
// entry.
#pragma once

#include <cstdint>

class EditFieldItemClass;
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

// The define of the message a failed join shows for a connect status.
const char* joinErrorDefine(int connectStatus);
