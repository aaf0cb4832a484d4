// The cooperative mission's session block and game messages: what the host publishes to every
// peer (through netSetSessionData / netSendSessionData), what the cooperative set-up screen fills
// through msnGetMissionData's mode-data pointer. Its game messages are the multiplayer
// modes' (interfaces/multiplayer.h).
// Integers are 32-bit little-endian on the wire; the block is sent as it lies in memory.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int COOP_FLIGHTS = 4;
constexpr int COOP_FLIGHT_SIZE = 4;
constexpr int COOP_SLOTS = COOP_FLIGHTS * COOP_FLIGHT_SIZE;  // slot = flight x 4 + position
constexpr int COOP_NAME_SIZE = 64;

struct CoopSessionBlock {
  char missionMap[260];              // the terrain name
  int32_t startTime[4];              // hour, minute, second, day carry
  int32_t startDate[3];              // year, month, day
  float contrailAlt;
  int32_t reserved[2];               // always 0
  int32_t targetArea;                // -1 until the host has chosen it
  int32_t targetId;                  // encoded target id inside that area
  int32_t missionType;               // flight 1's mission-type word index
  char aircraftTypes[COOP_FLIGHTS][COOP_NAME_SIZE];
  char friendlyNation[COOP_NAME_SIZE];
  char enemyNation[COOP_NAME_SIZE];
  int32_t slots[COOP_SLOTS];         // the network player id of each aircraft, 0 for an AI one
  int32_t callsigns[COOP_FLIGHTS];   // -1 when callsigns are off
  int32_t homeBases[COOP_FLIGHTS];   // target area of each flight's base
  int32_t ready;                     // 0 while not filled, 1 once the host has filled it
};
static_assert(sizeof(CoopSessionBlock) == 796);
static_assert(offsetof(CoopSessionBlock, startTime) == 260 && offsetof(CoopSessionBlock, startDate) == 276);
static_assert(offsetof(CoopSessionBlock, contrailAlt) == 288 && offsetof(CoopSessionBlock, targetArea) == 300);
static_assert(offsetof(CoopSessionBlock, targetId) == 304 && offsetof(CoopSessionBlock, missionType) == 308);
static_assert(offsetof(CoopSessionBlock, aircraftTypes) == 312 && offsetof(CoopSessionBlock, friendlyNation) == 568);
static_assert(offsetof(CoopSessionBlock, enemyNation) == 632 && offsetof(CoopSessionBlock, slots) == 696);
static_assert(offsetof(CoopSessionBlock, callsigns) == 760 && offsetof(CoopSessionBlock, homeBases) == 776);
static_assert(offsetof(CoopSessionBlock, ready) == 792);

// ModeParameterBlock::m_Step for the cooperative mode (a null block is the start).
enum CoopPrepareStep : int32_t {
  COOP_PREPARE_START = 0,   // the host starts the flight: every peer builds the mission
  COOP_PREPARE_SET_UP = 1,  // the set-up screen opens: the block is filled and published
};
