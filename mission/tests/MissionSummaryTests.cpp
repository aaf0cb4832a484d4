// The mission summary from the summary table and its text lines, served by a text table of the
// test's own (as the text manager answers: a define it lacks is copied itself and answers 0),
// and the briefing fields of a flight made in code.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DateClass.h"
#include "MissionWords.h"
#include "RunTestSupport.h"

namespace {

using namespace missiontest;

class SummaryTexts final : public NullTXT {
 public:
  int txtLoadTextFile(const char* name) override {
    loaded.emplace_back(name ? name : "");
    ++users;
    return 1;
  }
  void txtUnloadTextFile(const char*) override { --users; }
  int txtCopyText(const char* file, const char* define, char* buffer, int length) override {
    auto it = texts.find(define ? define : "");
    strCopy(buffer, it == texts.end() ? define : it->second.c_str(), length);
    return it != texts.end();
  }
  void txtFormatDate(const DateClass* d, char* buffer, int length, int style) override {
    std::snprintf(buffer, static_cast<size_t>(length), "style %d: %d.%d.%d", style, d->m_Day, d->m_Month, d->m_Year);
  }
  std::map<std::string, std::string> texts;
  std::vector<std::string> loaded;
  int users = 0;
};

class SummaryTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    g_Mission.txt = &texts;
  }
  void TearDown() override {
    g_Mission.txt = nullptr;
    RunTest::TearDown();
  }
  // The layout table as MissionControl.ini's MissionSummary file gives it.
  void Table(const std::string& text) {
    Write("MissionSummary.ini", text);
    const_cast<MissionSummaryTableClass&>(manager->SummaryTable()).Load(dir.File("MissionSummary.ini").c_str());
  }
  // The player's flight of a mission type, its objective the flight "KORPPI".
  void Mission(int type) {
    AircraftMissionClass* player = AddFlight(2, kFriendly, type);
    player->m_Objective = 1;
    player->m_TargetArea = -1;
    strCopy(AddFlight(2, kEnemy)->m_Name, "KORPPI", MISSION_NAME_SIZE);
    manager->Data().m_PlayerFlight = 0;
    manager->Data().m_PlayerPosition = 0;
  }
  std::string Summary() { return manager->Data().m_Summary; }
  SummaryTexts texts;
};

TEST_F(SummaryTest, EachLineByItsVariationOnceAMission) {
  Table("[SWEEP]\nNumLines=4\nObjectiveFlight=3\nNumVariation[1]=1\nNumVariation[2]=2\nNumVariation[3]=1\n"
        "NumVariation[4]=3\n");
  texts.texts = {{"MSN_OBJ_SWEEP_1_1", "Sweep the sky."},
                 {"MSN_OBJ_SWEEP_2_1", "Engage what you meet."},
                 {"MSN_OBJ_SWEEP_2_2", "Keep the sky clear."},
                 {"MSN_OBJ_SWEEP_3_1", "Watch for %s on the way."}};
  Mission(MISSION_SWEEP);
  manager->Summary().Build(manager->SummaryInput(), 1);
  // One variation is _1 whatever the draw; 1 modulo 2 is the second; the fourth line's define
  // is missing: an empty line, not the define shown to the player.
  EXPECT_EQ("Sweep the sky.  Keep the sky clear.  Watch for KORPPI on the way.  ", Summary());
  EXPECT_EQ((std::vector<std::string>{"MissionSummary.str"}), texts.loaded);
  EXPECT_EQ(0, texts.users) << "the text file is unloaded again";
  const MissionSummaryEntry* e = manager->SummaryTable().GetEntry(MISSION_SWEEP);
  ASSERT_TRUE(e);
  EXPECT_EQ((std::vector<int>{0, 1, 0, 1}), std::vector<int>(e->lineValues, e->lineValues + 4));
  // A second build in the mission changes nothing, through MSN neither.
  texts.texts["MSN_OBJ_SWEEP_1_1"] = "Changed.";
  manager->Summary().Build(manager->SummaryInput(), 0);
  EXPECT_EQ(1, manager->msnBuildMissionSummary());
  EXPECT_EQ("Sweep the sky.  Keep the sky clear.  Watch for KORPPI on the way.  ", Summary());
  // A new mission builds again.
  manager->Summary().Reset();
  manager->Summary().Build(manager->SummaryInput(), 0);
  EXPECT_EQ("Changed.  Engage what you meet.  Watch for KORPPI on the way.  ", Summary());
}

// Texts from data go through printf only as the format of the one name they are given.
TEST_F(SummaryTest, AFormatOtherThanOneNameStaysText) {
  Table("[CAP]\nNumLines=2\nObjectiveFlight=2\nNumVariation[1]=1\nNumVariation[2]=1\n");
  Mission(MISSION_CAP);
  struct Case {
    const char* first;
    const char* second;
    const char* summary;
  } cases[] = {
      {"Patrol over %s.", "Stop %s.", "Patrol over .  Stop KORPPI."},
      {"Patrol %s at %d.", "Stop %s and %s.", "Patrol %s at %d.  Stop %s and %s."},
      {"Patrol %n.", "Stop %d%%.", "Patrol %n.  Stop %d%%."},
      {"Full power.", "Stop %-8s!", "Full power.  Stop KORPPI  !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    texts.texts = {{"MSN_OBJ_CAP_1_1", c.first}, {"MSN_OBJ_CAP_2_1", c.second}};
    manager->Summary().Reset();
    manager->Summary().Build(manager->SummaryInput(), -1);
    EXPECT_EQ(c.summary, Summary());
  }
  EXPECT_TRUE(Logged("...MissionSummary.str MSN_OBJ_CAP_1_1 is not a format of one name; used as it stands."));
}

TEST_F(SummaryTest, NoSummaryForAScriptedMissionOrWithoutItsLayout) {
  Table("[SCRIPTED]\nNumLines=1\nNumVariation[1]=1\n");
  texts.texts = {{"MSN_OBJ_SCRIPTED_1_1", "Scripted."}, {"MSN_OBJ_STRIKE_1_1", "Strike."}};
  Mission(MISSION_SCRIPTED);
  strCopy(manager->Data().m_Summary, "The mission's own.", MISSION_SUMMARY_SIZE);
  manager->Summary().Build(manager->SummaryInput(), 0);
  EXPECT_EQ("The mission's own.", Summary());
  manager->GetAircraftMission(0)->m_MissionType = MISSION_STRIKE;
  manager->Summary().Reset();
  manager->Summary().Build(manager->SummaryInput(), 0);
  EXPECT_EQ("", Summary()) << "no layout entry for STRIKE: an empty summary";
}

// The briefing's names and places of the player's flight.
TEST_F(SummaryTest, BriefingFieldsOfThePlayersFlight) {
  Mission(MISSION_SWEEP);
  strCopy(manager->Data().m_Name, "Dawn Patrol", sizeof manager->Data().m_Name);
  manager->Data().m_Header.m_StartDate.Set(1972, 6, 15);
  strCopy(manager->Data().m_Header.m_MissionMap, "HARJURANTA", KESH_MAX_PATH);
  strCopy(manager->Data().m_Summary, "Sweep the sky.", MISSION_SUMMARY_SIZE);
  BriefingFieldsRecord r;
  manager->Summary().FillBriefingFields(manager->SummaryInput(), &r);
  EXPECT_STREQ("Dawn Patrol", r.missionName);
  EXPECT_STREQ("Tiira full", r.aircraftName) << "the type list's full name of the player's type";
  EXPECT_STREQ("style 6: 15.6.1972", r.date);
  EXPECT_STREQ(", ", r.departure) << "no home area: both names empty";
  EXPECT_STREQ("", r.squadron);
  EXPECT_STREQ("HARJURANTA", r.headerTexts[1]);
  EXPECT_STREQ("Sweep the sky.", r.headerTexts[2]);
}

}  // namespace
