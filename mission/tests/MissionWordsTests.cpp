// The word tables of the mission files: a reader looks the key's text up without regard to
// case, and an empty or unknown text gives the table's fallback.
#include <gtest/gtest.h>

#include "IniFile.h"
#include "MissionTestSupport.h"
#include "MissionWords.h"

namespace {

using missiontest::MissionTest;

using Reader = int (*)(IniFileClass*, const char*, const char*);

// One row of the reader test. The name becomes the suffix of the generated test, so it must be
// unique and hold only letters, digits or underscores. All readers share one signature, which lets
// a single test body serve every word table.
struct WordCase {
  const char* name;
  Reader reader;
  const char* text;  // null: the key is missing
  int expected;
};

// MissionTest's SetUp starts the core services before the body creates its IniFileClass; the
// parameter interface supplies the row.
class MissionWordTest : public MissionTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(MissionWordTest, ReadsTheWordOrTheFallback) {
  IniFileClass ini("words.ini", 0, 1, 4096);
  // A null text leaves the key unset, while "" is still written, so a missing key and an empty
  // value stay separate cases.
  if (GetParam().text) ini.SetString("S", "Key", GetParam().text);
  EXPECT_EQ(GetParam().expected, GetParam().reader(&ini, "S", "Key"));
}

// The fallback belongs to the table and is not 0 throughout: an empty or unknown skill reads as 1,
// while an unknown mission type reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Words, MissionWordTest,
    ::testing::Values(WordCase{"MissionTypeLowerCase", msnReadMissionType, "strike", 4},
                      WordCase{"MissionTypeLast", msnReadMissionType, "SPECIAL_ATTACK", 20},
                      WordCase{"MissionTypeUnknown", msnReadMissionType, "PATROL", 0},
                      WordCase{"SubTypeMissing", msnReadMissionSubType, nullptr, 0},
                      WordCase{"SubType", msnReadMissionSubType, "Recon_BDA", 6},
                      WordCase{"SkillEmpty", msnReadSkill, "", 1},
                      WordCase{"SkillUnknown", msnReadSkill, "VETERAN", 1},
                      WordCase{"SkillPoor", msnReadSkill, "poor", 2},
                      WordCase{"WeatherMissingIsRandom", msnReadWeatherType, nullptr, 0},
                      WordCase{"WeatherInclement", msnReadWeatherType, "INCLEMENT", 5},
                      WordCase{"WaypointTypeTouchdown", msnReadWaypointType, "LAND_TOUCHDOWN", 9},
                      WordCase{"WaypointTypeUnknown", msnReadWaypointType, "LOITER", 0},
                      WordCase{"WaypointCommandAmbush", msnReadWaypointCommand, "ambush", 6},
                      WordCase{"RouteTypeTruck", msnReadRouteType, "TRUCK", 2},
                      WordCase{"RouteTypeUnknown", msnReadRouteType, "ROAD", 0}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

// The expected value is a mask with one bit set, or 0 for no match; it is unsigned because INVALID
// takes the top bit, 0x80000000.
struct BitCase {
  const char* text;
  uint32_t bit;
};

TEST(TargetTypeBits, ComeFromTheFirstTableElseFromTheOlderKinds) {
  const BitCase cases[] = {
      {"SAM_RADAR", 0x20},   {"sam_launcher", 0x40},  {"FACTORY", 0},        {"OIL_REFINERY", 0x200000},
      {"BRIDGE", 0x1000000}, {"INVALID", 0x80000000}, {"", 0},               {"LARGE_RUNWAY", 0x1},
      {"WINDSOCK", 0x2000000},
      // The older kinds map by their own table, not by the likeness of the words.
      {"COMMAND_BUILDING", 0x10000}, {"COMM_BUILDING", 0x20000}, {"HANGAR", 0x100000},
      {"NAVAL_BASE", 0x4000000},     {"NUCLEAR_WEAPONS_PLANT", 0x40000},
  };
  // EXPECT lets the loop go on after a mismatch, and the streamed text tells which row failed.
  for (const BitCase& c : cases) EXPECT_EQ(c.bit, msnTargetTypeBit(c.text)) << c.text;
}

TEST(TargetTypeBits, EmptyIndexesOfTheTableMatchNothing) {
  // Index 4 of the table is empty: an empty word must not meet it.
  EXPECT_EQ(0u, msnTargetTypeBit(""));
  EXPECT_EQ(0, msnOldTargetKindIndex("NO_SUCH_KIND"));
  // This index is no shift count for the bit: HANGAR is index 10 here, yet its bit above is
  // 0x100000, which is 1 << 20.
  EXPECT_EQ(10, msnOldTargetKindIndex("hangar"));
}

TEST(MissionWords, GiveTheirWordsBackForDisplay) {
  EXPECT_STREQ("BALLOON_BUSTING", msnMissionTypeWord(17));
  EXPECT_STREQ("CAS_DEFENSIVE", msnMissionSubTypeWord(4));
  // SPECIAL_ATTACK reads as 20, so 21 is just past the last type; out of range gives null, not a
  // fallback word.
  EXPECT_EQ(nullptr, msnMissionTypeWord(21));
  EXPECT_EQ(nullptr, msnSkillWord(-1));
}

}  // namespace
