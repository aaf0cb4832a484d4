// The routines both multiplayer modes and the multiplayer screens compile in: the session's
// chat and the players' status lines in a text area, the local player's status record, chat
// shown in flight, and the modes' game-message handler. They reach the network layer only
// through NET (fetched per call; nothing happens without it).
#pragma once
#include <cstdint>
#include <vector>

#include "interfaces/menuitems.h"
#include "interfaces/multiplayer.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"

// The newest chat lines that fit `rows` rows of the area, the newest ending on the last row.
// Throttled: the layer is asked only every tenth call, and the area is rebuilt only when it has
// new lines. A null area only marks the lines read.
void mpShowChatList(TextAreaItemClass* area, int rows, int throttle);

// One row per player, "name (status)" in his colour, and with showScores "kills/losses (score)"
// at the right. 1 when every player has wantedStatus (also with none), -1 when one differs; 0
// when throttled away, when the throttled check found no change, or without an area.
int mpShowPlayerStatusList(TextAreaItemClass* area, int throttle, int showScores, int wantedStatus);

// One player of the session as the layer lists him, with his status record.
struct MpPlayerEntry {
  char name[64];
  uint32_t colour;
  int32_t playerId;
  MpPlayerStatus status;
};
// Every player of the session (netEnumPlayers), in the layer's order; empty without NET.
std::vector<MpPlayerEntry> mpEnumPlayers();

// The local player's status field, sent to all players.
void mpSetLocalPlayerValue(int status);

// The local status record (zeros when none was published yet, and then published); 0 without
// NET. mpSendLocalPlayerStatus writes it back and sends it.
int mpGetLocalPlayerStatus(MpPlayerStatus* out);
void mpSendLocalPlayerStatus(const MpPlayerStatus& status);

// In flight: every waiting chat line as an on-screen message in its sender's colour; the
// layer's list is emptied.
void mpShowChatMessages();

void mpSetGameMessageHandler(NetMessageHandler handler);
void mpClearGameMessageHandler();

// The type's data and loadout files checked with the host (fetched when they differ); a new
// copy of the data file is read into the type list.
void mpValidateAircraftFiles(int aircraftType);

// A gun burst this peer's aircraft fired (its start or its end): object message 0 to the
// replicas of the firing aircraft, with the burst's gun group (the event's 16-bit value at 20).
// Anything else, or a burst that came from another peer, sends nothing.
void mpForwardGunBurst(const MissionEventRecord* record);

// A chat or player colour (0xAARRGGBB; -1 for system lines) as drawing components.
void mpColourComponents(int32_t colour, float out[4]);
// The same as the text area's colour value (0x00RRGGBB).
inline uint32_t mpAreaColour(int32_t colour) { return uint32_t(colour) & 0x00FFFFFFu; }

// The two throttle counters back at their start (a new screen, or a test).
void mpResetRefreshCounters();
