// The enumeration words of the mission data files: fixed tables of upper-case words compared
// without regard to case. An empty text or a word not in a table gives the table's fallback.
#pragma once
#include <cstdint>

#include "interfaces/missiondata.h"

class IniFileClass;

enum WeatherWord : int { WEATHER_RANDOM = 0, WEATHER_CLEAR, WEATHER_SCATTERED, WEATHER_BROKEN, WEATHER_OVERCAST,
                         WEATHER_INCLEMENT, WEATHER_WORDS };
constexpr int MISSION_TYPE_WORDS = MISSION_SPECIAL_ATTACK + 1;  // MissionType
enum MissionSubTypeWord : int { SUBTYPE_NORMAL = 0, SUBTYPE_SCRAMBLE, SUBTYPE_AMBUSH, SUBTYPE_SEAD_ESCORT,
                                SUBTYPE_CAS_DEFENSIVE, SUBTYPE_ESCORT_SHIP, SUBTYPE_RECON_BDA, SUBTYPE_WORDS };
enum WaypointTypeWord : int { WP_WAYPOINT = 0, WP_INITIAL_POINT, WP_OBJECTIVE_POINT, WP_MARSHAL_POINT, WP_TAXI,
                              WP_TAKEOFF, WP_DEPART, WP_APPROACH, WP_LAND_LINEUP, WP_LAND_TOUCHDOWN,
                              WAYPOINT_TYPE_WORDS };
enum WaypointCommandWord : int { CMD_NONE = 0, CMD_WAYPOINT, CMD_ATTACK_OBJECT, CMD_ATTACK_POSITION,
                                 CMD_DEFEND_OBJECT, CMD_DEFEND_POSITION, CMD_AMBUSH, WAYPOINT_COMMAND_WORDS };
enum SkillWord : int { SKILL_EXCELLENT = 0, SKILL_NORMAL, SKILL_POOR, SKILL_WORDS };
enum RouteTypeWord : int { ROUTE_INVALID = 0, ROUTE_SHIPPING, ROUTE_TRUCK, ROUTE_TRAIN, ROUTE_GROUND_ATTACK,
                           ROUTE_TYPE_WORDS };

// Target-type bits of the TargetType word (0x80000000 for INVALID).
enum TargetTypeBits : uint32_t {
  TARGET_LARGE_RUNWAY = 0x1, TARGET_MEDIUM_RUNWAY = 0x2, TARGET_SMALL_RUNWAY = 0x4, TARGET_RUNWAYS = 0xF,
  TARGET_EW_RADAR = 0x10, TARGET_SAM_RADAR = 0x20, TARGET_SAM_LAUNCHER = 0x40, TARGET_AAA = 0x80,
  TARGET_AIR_DEFENSES = 0xF0, TARGET_BALLOON = 0x100, TARGET_FLOATING = 0x8000000, TARGET_WIND_TURNED = 0x10000000,
  TARGET_INVALID = 0x80000000u,
};

// The words of a table, for display and for matching lists: null outside the table.
const char* msnWeatherWord(int index);
const char* msnMissionTypeWord(int index);
const char* msnMissionSubTypeWord(int index);
const char* msnWaypointTypeWord(int index);
const char* msnWaypointCommandWord(int index);
const char* msnSkillWord(int index);
const char* msnRouteTypeWord(int index);

// Readers: the key's text (empty when missing) looked up in the table.
int msnReadWeatherType(IniFileClass* ini, const char* section, const char* key);
int msnReadMissionType(IniFileClass* ini, const char* section, const char* key);
int msnReadMissionSubType(IniFileClass* ini, const char* section, const char* key);
int msnReadWaypointType(IniFileClass* ini, const char* section, const char* key);
int msnReadWaypointCommand(IniFileClass* ini, const char* section, const char* key);
int msnReadSkill(IniFileClass* ini, const char* section, const char* key);
int msnReadRouteType(IniFileClass* ini, const char* section, const char* key);

// The bit of a target-type word, else of the older target-kind word; 0 for anything else.
uint32_t msnTargetTypeBit(const char* text);
uint32_t msnReadTargetTypeBit(IniFileClass* ini, const char* section, const char* key);
// Index in the older target-kind table, 0 for a word not in it.
int msnOldTargetKindIndex(const char* text);
