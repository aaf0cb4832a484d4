/*
 * Translates between words of the mission data files and the numbers used in the code. For the
 * plain enumerations a word's position in its table is its value: the readers fetch a key's text
 * and search the table, and the word functions index it the other way. Target types differ in that
 * they become single bits, looked up first in the current table and then in an older one with its
 * own list of bits. The tables are constant and nothing is kept between calls.
 */
#include "MissionWords.h"

#include "IniFile.h"
#include "Text.h"

namespace {

// The order has to follow WeatherWord, because the index found is returned as the enum value. The
// same holds for the tables below and their enums.
const char* const kWeatherWords[] = {"RANDOM", "CLEAR", "SCATTERED", "BROKEN", "OVERCAST", "INCLEMENT"};
// These words also become part of the defines that the mission summary looks up, so a changed
// spelling changes both what is read from data files and which summary lines are found.
const char* const kMissionTypeWords[] = {
    "SWEEP",    "CAP",       "INTERCEPT", "ESCORT",      "STRIKE",       "CAS",      "SEAD",
    "ARMED_RECON", "ANTI_SHIP", "ANTI_SUB", "FAC",       "RECON",        "TRANSPORT", "AIR_ASSAULT",
    "TRANSFER", "TRAINING",  "SCRIPTED",  "BALLOON_BUSTING", "BALLOON_DEFENSE", "PRECISION_STRIKE",
    "SPECIAL_ATTACK"};
const char* const kSubTypeWords[] = {"NORMAL", "SCRAMBLE", "AMBUSH", "SEAD_ESCORT", "CAS_DEFENSIVE", "ESCORT_SHIP",
                                     "RECON_BDA"};
const char* const kWaypointTypeWords[] = {"WAYPOINT", "INITIAL_POINT", "OBJECTIVE_POINT", "MARSHAL_POINT", "TAXI",
                                          "TAKEOFF",  "DEPART",        "APPROACH",        "LAND_LINEUP",
                                          "LAND_TOUCHDOWN"};
// AMBUSH is also a sub-type word. Each reader searches only its own table, so here it gives 6 and
// as a sub-type 2.
const char* const kWaypointCommandWords[] = {"NONE",           "WAYPOINT",        "ATTACK_OBJECT", "ATTACK_POSITION",
                                             "DEFEND_OBJECT", "DEFEND_POSITION", "AMBUSH"};
const char* const kSkillWords[] = {"EXCELLENT", "NORMAL", "POOR"};
const char* const kRouteTypeWords[] = {"INVALID", "SHIPPING", "TRUCK", "TRAIN", "GROUND_ATTACK"};

// These checks catch a word added to or dropped from only one side. They compare counts, so two
// words swapped within a table would pass.
static_assert(sizeof kWeatherWords / sizeof *kWeatherWords == WEATHER_WORDS);
static_assert(sizeof kMissionTypeWords / sizeof *kMissionTypeWords == MISSION_TYPE_WORDS);
static_assert(sizeof kSubTypeWords / sizeof *kSubTypeWords == SUBTYPE_WORDS);
static_assert(sizeof kWaypointTypeWords / sizeof *kWaypointTypeWords == WAYPOINT_TYPE_WORDS);
static_assert(sizeof kWaypointCommandWords / sizeof *kWaypointCommandWords == WAYPOINT_COMMAND_WORDS);
static_assert(sizeof kSkillWords / sizeof *kSkillWords == SKILL_WORDS);
static_assert(sizeof kRouteTypeWords / sizeof *kRouteTypeWords == ROUTE_TYPE_WORDS);

// Index 0 stands for the bit 0x80000000; index n for 1 << (n - 1). Empty entries match nothing.
const char* const kTargetTypeWords[32] = {
    "INVALID", "LARGE_RUNWAY", "MEDIUM_RUNWAY", "SMALL_RUNWAY", "",       "EW_RADAR", "SAM_RADAR", "SAM_LAUNCHER",
    "AAA",     "BALLOON",      "HELI_PAD",      "TOWER",        "",       "CITY",     "",          "",
    "COMMAND", "COMM",         "INDUSTRY",      "POWER",        "BASE",   "POL",      "",          "SUPPLYTRANSPORTATION",
    "",        "BRIDGE",       "WINDSOCK",      "MISC",         "",       "",         "",          ""};

// Reached only by words that the current table lacks. Words in both, such as LARGE_RUNWAY or
// BRIDGE, are answered there, which is why their entries in the bit table below can be 0.
const char* const kOldTargetKinds[] = {
    "INVALID",       "CITY_BUILDING",         "COMMAND_BUILDING",         "COMM_BUILDING",
    "POWER_PLANT",   "NUCLEAR_POWER_PLANT",   "LARGE_RUNWAY",             "MEDIUM_RUNWAY",
    "SMALL_RUNWAY",  "TOWER",                 "HANGAR",                   "EW_RADAR",
    "SAM_RADAR",     "SAM_LAUNCHER",          "AAA",                      "OIL_REFINERY",
    "WEAPON_FACTORY", "VEHICLE_FACTORY",      "AIRCRAFT_FACTORY",         "CHEMICAL_WEAPONS_PLANT",
    "BIOLOGICAL_WEAPONS_PLANT", "NUCLEAR_WEAPONS_PLANT", "WAREHOUSE",     "AMMO_STORAGE",
    "FUEL_STORAGE",  "RAIL_STATION",          "BRIDGE",                   "HARBOR",
    "ARMY_BASE",     "NAVAL_BASE",            "WINDSOCK",                 "MISC"};

// The bit each older kind maps to. The table, not the likeness of the words, decides:
// COMMAND_BUILDING gives the bit of COMM.
const uint32_t kOldTargetKindBits[] = {
    0,        0x1000,   0x10000,  0x20000,  0x80000,   0x80000,   0,         0,
    0,        0,        0x100000, 0,        0,         0,         0,         0x200000,
    0x40000,  0x40000,  0x40000,  0x40000,  0x40000,   0x40000,   0x1000000, 0x1000000,
    0x1000000, 0x2000000, 0,      0x4000000, 0x100000, 0x4000000, 0,         0};
// An index found in the first table is used directly in the second, so both need the same length
// and order.
static_assert(sizeof kOldTargetKinds / sizeof *kOldTargetKinds == 32);
static_assert(sizeof kOldTargetKindBits / sizeof *kOldTargetKindBits == 32);

// The first match wins. The fallback is returned both for an empty text and for an unknown word,
// so a caller that must notice a failure passes a value outside the table, such as -1.
int findWord(const char* const* table, int count, const char* text, int fallback) {
  if (strIsEmpty(text)) return fallback;
  for (int i = 0; i < count; ++i)
    if (table[i][0] && strEqual(text, table[i], 0)) return i;
  return fallback;
}

// The range test lets callers pass numbers straight from mission data. The summary builder uses
// the null to detect a sub-type without a word.
const char* wordAt(const char* const* table, int count, int index) {
  return index >= 0 && index < count ? table[index] : nullptr;
}

// A null ini, a missing key and an empty value all leave the text empty and end in the fallback.
int readWord(IniFileClass* ini, const char* section, const char* key, const char* const* table, int count,
             int fallback) {
  char text[64] = "";
  if (ini) ini->GetString(section, key, "", text, sizeof text);
  return findWord(table, count, text, fallback);
}

// Expands to two arguments, the table and its length. It needs the array itself: given a pointer,
// sizeof would measure the pointer and the count would be wrong.
#define KESH_WORD_TABLE(table) table, static_cast<int>(sizeof table / sizeof *table)

}  // namespace

const char* msnWeatherWord(int i) { return wordAt(KESH_WORD_TABLE(kWeatherWords), i); }
const char* msnMissionTypeWord(int i) { return wordAt(KESH_WORD_TABLE(kMissionTypeWords), i); }
const char* msnMissionSubTypeWord(int i) { return wordAt(KESH_WORD_TABLE(kSubTypeWords), i); }
const char* msnWaypointTypeWord(int i) { return wordAt(KESH_WORD_TABLE(kWaypointTypeWords), i); }
const char* msnWaypointCommandWord(int i) { return wordAt(KESH_WORD_TABLE(kWaypointCommandWords), i); }
const char* msnSkillWord(int i) { return wordAt(KESH_WORD_TABLE(kSkillWords), i); }
const char* msnRouteTypeWord(int i) { return wordAt(KESH_WORD_TABLE(kRouteTypeWords), i); }

int msnReadWeatherType(IniFileClass* ini, const char* s, const char* k) {
  return readWord(ini, s, k, KESH_WORD_TABLE(kWeatherWords), WEATHER_RANDOM);
}
// A misspelled or missing mission type reads as SWEEP, with nothing to tell it from a written
// SWEEP.
int msnReadMissionType(IniFileClass* ini, const char* s, const char* k) {
  return readWord(ini, s, k, KESH_WORD_TABLE(kMissionTypeWords), MISSION_SWEEP);
}
int msnReadMissionSubType(IniFileClass* ini, const char* s, const char* k) {
  return readWord(ini, s, k, KESH_WORD_TABLE(kSubTypeWords), SUBTYPE_NORMAL);
}
int msnReadWaypointType(IniFileClass* ini, const char* s, const char* k) {
  return readWord(ini, s, k, KESH_WORD_TABLE(kWaypointTypeWords), WP_WAYPOINT);
}
// The fallback is NONE, not the WAYPOINT command, although a missing waypoint type does read as
// WAYPOINT.
int msnReadWaypointCommand(IniFileClass* ini, const char* s, const char* k) {
  return readWord(ini, s, k, KESH_WORD_TABLE(kWaypointCommandWords), CMD_NONE);
}
// The fallback is the middle entry, 1, because index 0 is EXCELLENT.
int msnReadSkill(IniFileClass* ini, const char* s, const char* k) {
  return readWord(ini, s, k, KESH_WORD_TABLE(kSkillWords), SKILL_NORMAL);
}
int msnReadRouteType(IniFileClass* ini, const char* s, const char* k) {
  return readWord(ini, s, k, KESH_WORD_TABLE(kRouteTypeWords), ROUTE_INVALID);
}

// Since 0 covers both INVALID and an unknown word, the result is always a valid index into the bit
// table.
int msnOldTargetKindIndex(const char* text) { return findWord(KESH_WORD_TABLE(kOldTargetKinds), text, 0); }

uint32_t msnTargetTypeBit(const char* text) {
  // The fallback of -1 keeps an unknown word apart from INVALID, which is found at index 0.
  int index = findWord(KESH_WORD_TABLE(kTargetTypeWords), text, -1);
  // INVALID has its own branch because the shift below would be by -1, which is undefined.
  if (index == 0) return TARGET_INVALID;
  // SAM_RADAR is at index 6 and gives 1 << 5 = 0x20, equal to TARGET_SAM_RADAR. The last index,
  // 31, would give bit 30, so bit 31 stays free for INVALID.
  if (index > 0) return 1u << (index - 1);
  // HARBOR is missing from the current table, stands at index 27 in the older one and gives
  // 0x4000000. An unknown or empty text lands on index 0, whose bits are 0.
  return kOldTargetKindBits[msnOldTargetKindIndex(text)];
}

// A missing key gives 0, while a written INVALID gives 0x80000000, so the two remain distinct.
uint32_t msnReadTargetTypeBit(IniFileClass* ini, const char* section, const char* key) {
  char text[64] = "";
  if (ini) ini->GetString(section, key, "", text, sizeof text);
  return msnTargetTypeBit(text);
}
