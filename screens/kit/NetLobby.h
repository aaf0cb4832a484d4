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
// Back to the local data files: the network cache is switched off.
void lobbyReloadLocalTypes();

// A key that types a character while the chat entry lacks the focus: the focus goes to the entry
// and the key with it. 1 when it went there.
int lobbyTypeIntoChat(MNUInterface* mnu, TXTInterface* txt, const DeviceEventClass* event, int entryId);
// The entry's line goes to everyone in the session and the area shows it at once; the entry is
// emptied.
void lobbySendChatEntry(NETInterface* net, EditFieldItemClass* entry, TextAreaItemClass* area, int rows);

