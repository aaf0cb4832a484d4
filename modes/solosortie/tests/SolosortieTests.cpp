// The single-mission mode on the sample data: the preparation's date, time, activity and
// nation rules, refusals of a block that cannot be flown, missions of each type generated from
// fixed seeds (every flight with a type, a base and a route; the independent validator of
// tests/support on the whole mission), and the debrief's ways on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "DebriefSolosortie.h"
#include "MissionValidator.h"
#include "MissionWords.h"
#include "RecordingMnu.h"
#include "SampleWorldTest.h"
#include "SolosortieControl.h"
#include "interfaces/aircraft.h"
#include "interfaces/weapons.h"

namespace {

class TestSolosortie : public SolosortieControlClass {
 public:
  using SolosortieControlClass::ResetStatus;
};

// Python's calendar.monthrange(y, m)[1] for the years drawn here.
int pythonDaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

class SolosortieTest : public SampleWorldTest<TestSolosortie> {
 protected:
  ModeParameterBlock Block(int missionType, int year = 1972) {
    ModeParameterBlock b{};
    b.m_Header.m_MissionType = static_cast<int16_t>(missionType);
    strCopy(b.m_Header.m_AircraftType, "Tiira", sizeof b.m_Header.m_AircraftType);
    strCopy(b.m_Header.m_MissionMap, "Harjuranta", sizeof b.m_Header.m_MissionMap);
    b.m_Header.m_StartDate.m_Year = year;
    b.m_Header.m_StartDate.m_Month = b.m_Header.m_StartDate.m_Day = 0;
    b.m_Header.m_PlayerNationId = -1;
    return b;
  }
  void PrepareWithSeed(ModeParameterBlock& b, unsigned seed) {
    setenv("KESH_RANDOM_SEED", std::to_string(seed).c_str(), 1);
    manager->msnPrepareMission(&b);
    unsetenv("KESH_RANDOM_SEED");
  }
  const AircraftTypeInfo* Tiira() {
    AircraftTypeInfo* t = nullptr;
    int i = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->FindIndex("Tiira") : -1;
    if (i < 0 || !g_Mission.aircraftTypes->GetType(i, &t)) return nullptr;
    return t;
  }
  std::vector<std::string> Validate() {
    missioncheck::Lists lists;
    lists.terrain = ter;
    lists.aircraft = g_Mission.aircraftTypes;
    lists.ground = g_Mission.groundTypes;
    lists.weapons = static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes);
    std::vector<const AircraftMissionClass*> flights;
    std::vector<const GroundMissionClass*> groups;
    for (int n = 0; AircraftMissionClass* f = manager->GetAircraftMission(n); ++n) flights.push_back(f);
    for (int n = 0; GroundMissionClass* g = manager->GetGroundMission(n); ++n) groups.push_back(g);
    return missioncheck::MissionValidator(lists).Check(flights, groups);
  }
};

TEST_F(SolosortieTest, TheModeFileGivesTheTargetValuesAndTheYears) {
  IniFileClass* ini = manager->msnGetModeIni();
  ASSERT_TRUE(ini && !ini->IsNew()) << "Solosortie.ini in the mission data folder";
  EXPECT_EQ(1970, ini->GetInt("Years", "PeriodStart", 0));
}

// A year of the block is kept; the service start year never gives a month before the start
// month, nor a day on or before the start day in it; every day exists in its month.
TEST_F(SolosortieTest, DatesKeepTheYearAndStayInServiceAndInTheCalendar) {
  const AircraftTypeInfo* t = Tiira();
  ASSERT_TRUE(t);
  AircraftTypeInfo type = *t;
  type.mission.serviceStart.Set(1969, 5, 20);
  type.mission.serviceEnd.Set(1995, 3, 10);
  for (int i = 0; i < 400; ++i) {
    DateClass asked;
    asked.m_Year = i % 2 ? 1969 : 1995;
    asked.m_Month = asked.m_Day = 0;
    DateClass d = manager->PickMissionDate(asked, type);
    ASSERT_EQ(asked.m_Year, d.m_Year);
    ASSERT_GE(d.m_Month, 1);
    ASSERT_LE(d.m_Month, 12);
    ASSERT_GE(d.m_Day, 1);
    ASSERT_LE(d.m_Day, pythonDaysInMonth(d.m_Year, d.m_Month)) << d.m_Year << "-" << d.m_Month;
    if (d.m_Year == 1969) {
      ASSERT_GE(d.m_Month, 5);
      if (d.m_Month == 5) {
        ASSERT_GT(d.m_Day, 20);
      }
    } else {
      ASSERT_LE(d.m_Month, 3);
      if (d.m_Month == 3) {
        ASSERT_LT(d.m_Day, 10);
      }
    }
  }
  // A month of the block keeps it and draws the day.
  DateClass asked;
  asked.m_Year = 1972, asked.m_Month = 2, asked.m_Day = 0;
  std::set<int> days;
  for (int i = 0; i < 300; ++i) days.insert(manager->PickMissionDate(asked, type).m_Day);
  EXPECT_EQ(1, *days.begin());
  EXPECT_EQ(29, *days.rbegin()) << "February 1972 has 29 days (Python's calendar)";
}

TEST_F(SolosortieTest, PeriodStartInsideTheServiceYearsIsTheYearInAboutTwentyFourOfTwentyFive) {
  const AircraftTypeInfo* t = Tiira();
  ASSERT_TRUE(t);
  AircraftTypeInfo type = *t;
  type.mission.serviceStart.Set(1960, 1, 1);
  type.mission.serviceEnd.Set(1990, 1, 1);
  std::map<int, int> years;
  const int draws = 2500;
  DateClass open;
  open.m_Year = open.m_Month = open.m_Day = 0;
  for (int i = 0; i < draws; ++i) ++years[manager->PickMissionDate(open, type).m_Year];
  // 24/25 + 1/25 x 1/50 x 1/10 of PeriodStart 1970: 96.0 percent; four standard deviations.
  EXPECT_NEAR(0.9601, years[1970] / double(draws), 4 * 0.0039);
  EXPECT_GT(years[1971], 0);
  for (const auto& [year, count] : years) EXPECT_TRUE(year >= 1970 && year < 1980) << year;
}

TEST_F(SolosortieTest, TimesActivitiesAndTheNationWrittenBack) {
  bool carried = false;
  for (int i = 0; i < 200; ++i) {
    TimeClass t = SolosortieControlClass::PickStartTimeForChoice(7);
    EXPECT_GE(t.m_Hour * 60 + t.GetDays() * 24 * 60, 17 * 60);
    carried = carried || t.GetDays() == 1;
    TimeClass dawn = SolosortieControlClass::PickStartTimeForChoice(1);
    EXPECT_EQ(6, dawn.m_Hour);
    const int level = SolosortieControlClass::ResolveActivityLevel(0);
    EXPECT_TRUE(level == 1 || level == 2) << level;
  }
  EXPECT_TRUE(carried) << "choice 7 reaches past midnight";
  EXPECT_EQ(3, SolosortieControlClass::ResolveActivityLevel(3));

  ModeParameterBlock b = Block(MISSION_SWEEP);
  b.m_Header.m_PlayerNationId = 4711;  // no nation has it: the aircraft's own is used
  PrepareWithSeed(b, 7);
  ASSERT_NE(-1, b.m_Header.m_PlayerNationId);
  EXPECT_NE(4711, b.m_Header.m_PlayerNationId);
  EXPECT_EQ(b.m_Header.m_PlayerNationId, manager->Data().m_Header.m_PlayerNationId);
  EXPECT_EQ(MISSION_MODE_SINGLE, manager->Data().m_Header.m_Mode);
  EXPECT_EQ(1972, manager->Data().m_Header.m_StartDate.m_Year);
}

TEST_F(SolosortieTest, ABlockThatCannotBeFlownIsRefusedAndTheStartAnswersZero) {
  ModeParameterBlock unknown = Block(MISSION_SWEEP);
  strCopy(unknown.m_Header.m_AircraftType, "Nosuchjet", sizeof unknown.m_Header.m_AircraftType);
  manager->msnPrepareMission(&unknown);
  EXPECT_TRUE(Logged("\"Nosuchjet\" is not in the type list")) << Log();
  EXPECT_EQ(0, manager->Data().m_Flights.GetCount());
  EXPECT_EQ(0, manager->msnStartMission());
  manager->msnPrepareMission(nullptr);
  EXPECT_TRUE(Logged("no parameter block"));
  EXPECT_EQ(0, manager->msnStartMission());
}

// Missions of each type from fixed seeds: a player's flight first, every flight with a type,
// a home base and a route, and the whole mission as the validator checks a mission file.
TEST_F(SolosortieTest, GeneratedMissionsByTypeAndSeedAreWholeMissions) {
  const int types[] = {MISSION_SWEEP, MISSION_CAP,  MISSION_INTERCEPT, MISSION_ESCORT,
                       MISSION_STRIKE, MISSION_SEAD, MISSION_RECON};
  std::map<int, int> playerTypes;
  for (int type : types)
    for (unsigned seed = 1; seed <= 12; ++seed) {
      ModeParameterBlock b = Block(type);
      PrepareWithSeed(b, seed * 7919u);
      const std::string what = "type " + std::to_string(type) + " seed " + std::to_string(seed);
      MissionDataClass& d = manager->Data();
      ASSERT_GE(d.m_Flights.GetCount(), 1) << what << "\n" << Log();
      AircraftMissionClass* player = manager->GetAircraftMission(0);
      ++playerTypes[player->m_MissionType];
      EXPECT_EQ(1, manager->HasValidMission()) << what;
      for (int n = 0; AircraftMissionClass* f = manager->GetAircraftMission(n); ++n) {
        EXPECT_GE(f->m_AircraftType, 0) << what << " flight " << n;
        EXPECT_GE(f->m_HomeArea, 0) << what << " flight " << n;
        EXPECT_GT(f->m_WaypointCount, 0) << what << " flight " << n;
        EXPECT_GE(f->m_Size, 1) << what << " flight " << n;
        EXPECT_LE(f->m_Size, MISSION_UNITS) << what << " flight " << n;
      }
      if (player->m_MissionType == MISSION_RECON) {
        EXPECT_EQ(2, player->m_Size) << what;
      }
      for (const std::string& fault : Validate()) ADD_FAILURE() << what << ": " << fault;
      EXPECT_STRNE("", d.m_Name) << what;
    }
  EXPECT_GT(playerTypes[MISSION_SWEEP] + playerTypes[MISSION_CAP] + playerTypes[MISSION_INTERCEPT], 0);
}

// Types without a builder (9, 10, 19) make no player flight of their own: the reconnaissance
// fallback flies instead, with every activity level 1.
TEST_F(SolosortieTest, TypesWithoutABuilderFallBackToAReconnaissance) {
  for (int type : {MISSION_ANTI_SUB, MISSION_FAC, MISSION_PRECISION_STRIKE}) {
    ModeParameterBlock b = Block(type);
    PrepareWithSeed(b, 99);
    AircraftMissionClass* player = manager->GetAircraftMission(0);
    ASSERT_TRUE(player) << type << "\n" << Log();
    EXPECT_TRUE(player->m_MissionType == MISSION_RECON || player->m_MissionType == MISSION_CAP) << type;
    EXPECT_EQ(1, manager->GetEnemyAirActivity()) << type;
    EXPECT_EQ(1, manager->EnemyAirDefenseActivity()) << type;
  }
}

TEST_F(SolosortieTest, WithoutMissionTypeTextsTheNameIsTheAircraftsFullName) {
  ModeParameterBlock b = Block(MISSION_SWEEP);
  PrepareWithSeed(b, 3);
  ASSERT_TRUE(g_Mission.aircraftTypes);
  EXPECT_STREQ(g_Mission.aircraftTypes->GetFullName(manager->Data().m_AircraftType), manager->Data().m_Name)
      << "the test's text manager has no MissionType.str";
}

// A menu that records where the debrief sends the player.
class DestinationMnu : public screentest::RecordingMnu {
 public:
  void mnuSetDefaultDestination(const char* name) override { destination = name ? name : ""; }
  void mnuPushHistory(const char* name) override { history.push_back(name ? name : ""); }
  void mnuClearHistory() override { history.clear(); }
  std::string destination;
  std::vector<std::string> history;
};

TEST_F(SolosortieTest, ContinueAfterAnAwardLeadsToTheAwardScreenAndThenTheSetUpScreen) {
  DestinationMnu mnu;
  IniFileClass screen("", 0, 1, 4096);
  screen.SetString("Navigation", "Solosortiepage", "Solosortiepage");
  screen.SetString("Navigation", "Baypage", "Baypage");
  screen.SetString("Navigation", "MainMenu", "MainScreen");
  screen.SetString("Navigation", "Honorpage", "Honorpage");
  mnu.ini = &screen;
  mnu.AddControl(4);
  mnu.AddControl(5);
  core.interfaces.ifmRegisterInterface("MNU", static_cast<MNUInterface*>(&mnu), nullptr);
  ModeParameterBlock b = Block(MISSION_SWEEP);
  PrepareWithSeed(b, 11);
  manager->ResetStatus();
  const DeviceEventClass release{3, 1, 0, 0};
  for (int award : {1, 0}) {
    DebriefSolosortieClass debrief(manager.get());
    ASSERT_EQ(1, debrief.InitMenuCode());
    manager->Status().m_Medals = award;
    manager->msnSetNextScreen("");
    mnu.activated = 5;
    mnu.posts.clear();
    EXPECT_EQ(1, debrief.InputEvent(&release));
    char next[64] = "";
    manager->msnGetNextScreen(next, sizeof next);
    if (award) {
      EXPECT_EQ("Honorpage", mnu.destination);
      EXPECT_STREQ("Solosortiepage", next);
    } else {
      EXPECT_EQ("Solosortiepage", mnu.destination);
    }
    EXPECT_EQ((std::vector<std::string>{"MainScreen"}), mnu.history);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3, -1}}), mnu.posts);
    // The hangar: back to the set-up screen's history and the hangar.
    mnu.activated = 4;
    EXPECT_EQ(1, debrief.InputEvent(&release));
    EXPECT_EQ("Baypage", mnu.destination);
    EXPECT_EQ((std::vector<std::string>{"Solosortiepage"}), mnu.history);
    debrief.ExitMenuCode();
  }
  core.interfaces.ifmUnregisterInterface("MNU");
}

}  // namespace
