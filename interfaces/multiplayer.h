// The multiplayer modes' shared records and codes: the status block every player publishes
// beside his player record, the statuses the modes and the multiplayer screens give it, and
// the game messages both modes speak.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/TimeClass.h"

// The player data block of every player (netGetLocalPlayerData / netUpdateLocalPlayerData);
// it follows the 88-byte player record. Little-endian, 20 bytes.
struct MpPlayerStatus {
  int32_t reserved0;  // kept as read; the cooperative lobby's host sets 1 when he starts
  int32_t status;     // an MpStatus: an index into MultiplayerStatus.str
  int32_t flight;     // kept as read (the cooperative lobby's flight choice, 1..4)
  int32_t score;
  int16_t kills;
  int16_t losses;
};
static_assert(sizeof(MpPlayerStatus) == 20);
constexpr int MP_PLAYER_STATUS_BYTES = 20;

// The player's status, by the text it shows in MultiplayerStatus.str.
enum MpStatus : int32_t {
  MP_STATUS_NONE = 0,
  MP_STATUS_LOBBY = 1,          // on a lobby screen
  MP_STATUS_READY = 2,          // pressed fly
  MP_STATUS_FLYING = 3,
  MP_STATUS_SHOT_DOWN = 4,      // the aircraft is lost; waiting for the respawn
  MP_STATUS_DEBRIEF = 5,
  MP_STATUS_FLIGHT_CHOSEN = 6,  // the cooperative lobby: asked for a flight
  MP_STATUS_NO_FLIGHT = 7,      // the cooperative lobby: no flight asked for yet
};
static_assert(MP_STATUS_FLYING == 3 && MP_STATUS_SHOT_DOWN == 4 && MP_STATUS_DEBRIEF == 5);
static_assert(MP_STATUS_LOBBY == 1 && MP_STATUS_READY == 2 && MP_STATUS_FLIGHT_CHOSEN == 6);
static_assert(MP_STATUS_NO_FLIGHT == 7);
// The reserved word's value once the cooperative lobby's host has started the mission.
constexpr int32_t MP_COOP_STARTED = 1;

// The handler slot value netSetMessageHandler is given for the modes' handler (not read).
constexpr int MP_GAME_MESSAGE_HANDLER_SLOT = 14;

// Game messages (netBroadcastMessage); object messages (netSendObjectMessage) below.
enum MpGameMessage : int32_t {
  MP_MESSAGE_TARGET_DESTROYED = 14,  // 16 bytes: target, event value, attacker (owner, id)
  MP_MESSAGE_FLIGHT_STATUS = 15,     // 12 bytes: flight index, status word, status value
  MP_MESSAGE_PLAYER_KILLED = 16,     // 16 bytes: killer (owner, id), victim (owner, id); the dogfight
  MP_MESSAGE_EVENT = 17,             // 24 bytes: kind, first (owner, id), second (owner, id), value
  MP_MESSAGE_RADIO = 18,             // 20 bytes: sender (owner, id), receiver (owner, id), message
  MP_MESSAGE_END_MISSION = 21,       // no data: the host ended the mission
};
static_assert(MP_MESSAGE_TARGET_DESTROYED == 14 && MP_MESSAGE_FLIGHT_STATUS == 15);
static_assert(MP_MESSAGE_PLAYER_KILLED == 16);
static_assert(MP_MESSAGE_EVENT == 17 && MP_MESSAGE_RADIO == 18 && MP_MESSAGE_END_MISSION == 21);
constexpr int MP_MESSAGE_TARGET_DESTROYED_BYTES = 16;
constexpr int MP_MESSAGE_FLIGHT_STATUS_BYTES = 12;
constexpr int MP_MESSAGE_PLAYER_KILLED_BYTES = 16;

enum MpObjectMessage : int32_t {
  MP_OBJECT_MESSAGE_GUN_BURST = 0,       // 2 bytes: the 16-bit event value
  MP_OBJECT_MESSAGE_MISSILE_LAUNCH = 2,  // 12 bytes: value, the second object (owner, id)
};
static_assert(MP_OBJECT_MESSAGE_GUN_BURST == 0 && MP_OBJECT_MESSAGE_MISSILE_LAUNCH == 2);

// The dogfight's options as the host publishes them (netSetSessionData / netSendSessionData),
// from the options' [DogfightHost]. Little-endian, 324 bytes.
struct DogfightSessionBlock {
  char missionMap[260];      // MissionMap: the terrain's name
  TimeClass startTime;       // StartTime
  int16_t missionYear;       // MissionYear: the flight is on 1 January of it
  int16_t weatherType;       // WeatherType: 0 RANDOM (the host draws one), 1 CLEAR .. 5 INCLEMENT
  int32_t loadout;           // Loadout: 0 guns only, else missiles of the type's loadout too
  int32_t respawnTime;       // RespawnTime, seconds
  int32_t screenshotsDelay;  // ScreenshotsDelay, seconds
  float respawnDistance;     // RespawnDistance, metres from the centre
  float minHeight;           // MinHeight, metres
  float maxHeight;           // MaxHeight
  float heightDeviation;     // HeightDeviation
  float contrailAlt;         // ContrailAlt
  float centre[2];           // the respawn centre (x, y) the host drew
  int32_t ready;             // 1 once the host has filled the block
};
static_assert(sizeof(DogfightSessionBlock) == 324);
static_assert(offsetof(DogfightSessionBlock, startTime) == 260 && offsetof(DogfightSessionBlock, missionYear) == 276);
static_assert(offsetof(DogfightSessionBlock, weatherType) == 278 && offsetof(DogfightSessionBlock, loadout) == 280);
static_assert(offsetof(DogfightSessionBlock, respawnTime) == 284 && offsetof(DogfightSessionBlock, screenshotsDelay) == 288);
static_assert(offsetof(DogfightSessionBlock, respawnDistance) == 292 && offsetof(DogfightSessionBlock, minHeight) == 296);
static_assert(offsetof(DogfightSessionBlock, maxHeight) == 300 && offsetof(DogfightSessionBlock, heightDeviation) == 304);
static_assert(offsetof(DogfightSessionBlock, contrailAlt) == 308 && offsetof(DogfightSessionBlock, centre) == 312);
static_assert(offsetof(DogfightSessionBlock, ready) == 320);
