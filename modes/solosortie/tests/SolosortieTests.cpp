// The single-mission mode on the sample data: the preparation's date, time, activity and
// nation rules, refusals of a block that cannot be flown, missions of each type generated from
// fixed seeds (every flight with a type, a base and a route; the independent validator of
// tests/support on the whole mission), and the debrief's ways on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "DebriefSolosortie.h"
#include "MissionValidator.h"
#include "MissionWorld.h"
#include "Position2Class.h"
#include "TestTemp.h"
#include "MissionWords.h"
#include "RecordingMnu.h"
#include "SampleWorldTest.h"
#include "SolosortieControl.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/weapons.h"

namespace {

class TestSolosortie : public SolosortieControlClass {
 public:
  using SolosortieControlClass::ResetStatus;
  // A pilot record that cannot be saved while set.
  int msnUpdatePilotRecords() override { return recordFails ? 0 : SolosortieControlClass::msnUpdatePilotRecords(); }
  bool recordFails = false;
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
  // The sample's armour and trucks serve the friendly nation of the close support's groups.
  void AlliedArmourAndTrucks() {
    for (int i = 0; g_Mission.groundTypes && i < g_Mission.groundTypes->GetCount(); ++i) {
      LandunitTypeClass* t = nullptr;
      if (g_Mission.groundTypes->GetType(i, &t) && t &&
          (t->mission.role == LANDUNIT_TANK || t->mission.role == LANDUNIT_TRANSPORT))
        strCopy(t->mission.nationName, "ALLIED", sizeof t->mission.nationName);
    }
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
        // Parked aircraft stand at their airfield without a route.
        if (!(f->m_Flags & FLIGHT_PARKED)) {
          EXPECT_GT(f->m_WaypointCount, 0) << what << " flight " << n;
        }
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

// A patrol is flown over a friendly area of the patrol's kinds other than the base it starts
// from: on the sample, the radio station; the enemy's sweep comes for it.
TEST_F(SolosortieTest, ACapPatrolsTheSamplesRadioStationAgainstAnEnemySweep) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    ModeParameterBlock b = Block(MISSION_CAP);
    PrepareWithSeed(b, seed);
    const int radio = manager->World().FindTargetAreaByName("Kallio Radio");
    ASSERT_GE(radio, 0);
    AircraftMissionClass* p = manager->GetAircraftMission(0);
    ASSERT_TRUE(p) << seed << "\n" << Log();
    EXPECT_EQ(MISSION_CAP, p->m_MissionType) << seed;
    EXPECT_EQ(radio, p->m_TargetArea) << seed;
    EXPECT_NE(p->m_HomeArea, p->m_TargetArea) << seed;
    AircraftMissionClass* enemy = manager->GetAircraftMission(p->m_Objective);
    ASSERT_TRUE(enemy) << seed << " objective " << p->m_Objective << "\n" << Log();
    EXPECT_EQ(MISSION_SWEEP, enemy->m_MissionType) << seed;
    EXPECT_EQ(0, manager->msnCompareSides(p->m_Alignment, enemy->m_Alignment)) << seed;
  }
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

using DestinationMnu = screentest::NavigationMnu;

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
  // A record that cannot be saved keeps the player on the debrief, told why; Continue tries again.
  DebriefSolosortieClass debrief(manager.get());
  ASSERT_EQ(1, debrief.InitMenuCode());
  manager->Status().m_Medals = 0;
  mnu.posts.clear();
  mnu.activated = 5;
  manager->recordFails = true;
  EXPECT_EQ(1, debrief.InputEvent(&release));
  EXPECT_TRUE(mnu.posts.empty());
  ASSERT_EQ(1u, mnu.boxes.size());
  EXPECT_EQ("The pilot record could not be saved. Continue tries again.", mnu.boxes[0]);
  manager->recordFails = false;
  EXPECT_EQ(1, debrief.InputEvent(&release));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, -1}}), mnu.posts);
  debrief.ExitMenuCode();
  core.interfaces.ifmUnregisterInterface("MNU");
}

}  // namespace

// ---- the builders on the sample and their choices -------------------------------------------

namespace {

std::string generated(const char* what, int type, unsigned seed) {
  return std::string(what) + " type " + std::to_string(type) + " seed " + std::to_string(seed);
}

// Consecutive generated flights number their aircraft from the next multiple of ten above the
// previous flight's, plus a step below ten; parked flights count on from a base below 100 and
// wrap at 100. Parked aircraft stand on their airfield's spots, at most 32 and six a squadron.
TEST_F(SolosortieTest, AircraftNumbersAndParkedAircraft) {
  int parkedFlights = 0;
  for (int type : {MISSION_SWEEP, MISSION_STRIKE, MISSION_CAS})
    for (unsigned seed = 1; seed <= 10; ++seed) {
      ModeParameterBlock b = Block(type);
      PrepareWithSeed(b, seed * 104729u);
      const std::string what = generated("numbers", type, seed);
      AircraftMissionClass* previous = nullptr;
      for (int n = 0; AircraftMissionClass* f = manager->GetAircraftMission(n); ++n) {
        if (f->m_Flags & FLIGHT_PARKED) {
          ++parkedFlights;
          EXPECT_EQ(MISSION_SCRIPTED, f->m_MissionType) << what;
          EXPECT_EQ(f->m_HomeArea, f->m_LandingArea) << what;
          TargetAreaClass* area = manager->World().GetTargetArea(f->m_HomeArea);
          ASSERT_TRUE(area && area->m_Airfield) << what;
          const AirfieldClass& field = *area->m_Airfield;
          EXPECT_GE(f->m_Size, 1);
          EXPECT_LE(f->m_Size, std::min(MISSION_UNITS, 6 * field.m_NumSquadrons)) << what;
          EXPECT_TRUE(field.m_StatusEntries[0] == n || field.m_StatusEntries[1] == n) << what;
          EXPECT_EQ(area->m_Alignment, f->m_Alignment) << what;
          for (int k = 0; k < f->m_Size; ++k) {
            const MissionAircraftEntry& e = f->m_Aircraft[k];
            EXPECT_EQ((f->m_AircraftNumber + k) % 100, e.textureKey[2]) << what;
            EXPECT_EQ(1, e.parked);
            bool onSpot = false;
            const RunwayClass& runway = field.m_Runways[0];
            for (int s = 0; s < runway.m_ParkingCount; ++s)
              onSpot = onSpot || (std::fabs(e.position[0] - area->m_Position.x - runway.m_Parking[s].x) < 1e-3 &&
                                  std::fabs(e.position[1] - area->m_Position.y - runway.m_Parking[s].y) < 1e-3);
            EXPECT_TRUE(onSpot) << what << " aircraft " << k << " at " << e.position[0] << ", " << e.position[1];
          }
          continue;
        }
        ASSERT_EQ(nullptr, previous ? (previous->m_Flags & FLIGHT_PARKED ? previous : nullptr) : nullptr)
            << what << ": generated flights come before the parked ones";
        if (previous) {
          const int base = f->m_AircraftNumber - f->m_AircraftNumber % 10;
          EXPECT_GT(base, previous->m_AircraftNumber) << what << " flight " << n;
          EXPECT_LE(base, previous->m_AircraftNumber + MISSION_UNITS + 10) << what << " flight " << n;
        } else {
          EXPECT_LT(f->m_AircraftNumber, 10) << what;
        }
        previous = f;
      }
    }
  EXPECT_GT(parkedFlights, 0) << "the player's home airfield is always tried";
}

// A scramble from the player's own base: size class 1; an enemy drawn early sets the late flag,
// and then the bomber gets neither escort nor SEAD.
TEST_F(SolosortieTest, AScrambleFromTheOwnBaseAndTheLateEnemy) {
  int late = 0, early = 0;
  for (unsigned seed = 1; seed <= 24; ++seed) {
    ModeParameterBlock b = Block(MISSION_SWEEP);
    b.m_EnemyAirActivity = 1 + seed % 3;
    PrepareWithSeed(b, seed);
    const int first = manager->Data().m_Flights.GetCount();
    const int type = seed % 2 ? MISSION_INTERCEPT : MISSION_CAP;
    const int n = manager->BuildPlayerMission(type, 0, 0, g_Mission.friendly, manager->Data().m_AircraftType);
    const std::string what = generated("scramble", type, seed);
    ASSERT_EQ(first, n) << what << "\n" << Log();
    AircraftMissionClass* p = manager->GetAircraftMission(n);
    EXPECT_EQ(SUBTYPE_SCRAMBLE, p->m_MissionSubType) << what;
    if (type != MISSION_INTERCEPT) continue;
    (manager->GetLateEnemy() ? late : early) += 1;
    if (!manager->GetLateEnemy()) continue;
    for (int k = n + 1; AircraftMissionClass* f = manager->GetAircraftMission(k); ++k) {
      EXPECT_FALSE(f->m_MissionType == MISSION_ESCORT && f->m_Objective == p->m_Objective) << what;
      EXPECT_NE(MISSION_SEAD, f->m_MissionType) << what;
    }
  }
  EXPECT_GT(late, 0);
  EXPECT_GT(early, 0);
}

// The sample's ground-attack route ends at friendly Harjula: a defensive CAS against an enemy
// group coming along it, a friendly group holding the village (the sample's one tank made the
// and truck made the generic nation's, so that RED has them too; without it RED has no attacker and the flight no
// group to defend against, ObjectiveID -1). The truck route out of the
// depot makes an armed reconnaissance of its convoy. No balloons and no shipping lanes: those
// types fall back to a reconnaissance.
TEST_F(SolosortieTest, GroundGroupsOfCasAndArmedReconAndTheSamplesFallbacks) {
  AlliedArmourAndTrucks();
  for (unsigned seed = 1; seed <= 8; ++seed) {
    ModeParameterBlock b = Block(MISSION_CAS);
    PrepareWithSeed(b, seed);
    const int harjula = manager->World().FindTargetAreaByName("Harjula");
    ASSERT_GE(harjula, 0);
    const std::string what = generated("cas", MISSION_CAS, seed);
    AircraftMissionClass* p = manager->GetAircraftMission(0);
    ASSERT_TRUE(p) << what << "\n" << Log();
    ASSERT_EQ(MISSION_CAS, p->m_MissionType) << what << "\n" << Log();
    EXPECT_EQ(harjula, p->m_TargetArea);
    EXPECT_EQ(SUBTYPE_CAS_DEFENSIVE, p->m_MissionSubType) << what;
    EXPECT_EQ(0, p->m_Objective) << "the attacking group";
    ASSERT_EQ(2, manager->Data().m_GroundGroups.GetCount()) << what;
    GroundMissionClass* attacker = manager->GetGroundMission(0);
    GroundMissionClass* defender = manager->GetGroundMission(1);
    EXPECT_EQ(g_Mission.enemy, attacker->m_Alignment & g_Mission.enemy) << what;
    EXPECT_EQ(g_Mission.friendly, defender->m_Alignment & g_Mission.friendly) << what;
    EXPECT_GE(attacker->m_GroundType, 0);
    const TargetAreaClass* area = manager->World().GetTargetArea(harjula);
    EXPECT_LT(std::hypot(attacker->m_Position.x - area->m_Position.x, attacker->m_Position.y - area->m_Position.y), 8000)
        << what;
    for (const std::string& fault : Validate()) ADD_FAILURE() << what << ": " << fault;
  }
  for (unsigned seed = 1; seed <= 8; ++seed) {
    ModeParameterBlock b = Block(MISSION_ARMED_RECON);
    PrepareWithSeed(b, seed);
    const std::string what = generated("armed recon", MISSION_ARMED_RECON, seed);
    AircraftMissionClass* p = manager->GetAircraftMission(0);
    ASSERT_TRUE(p && p->m_MissionType == MISSION_ARMED_RECON) << what << "\n" << Log();
    ASSERT_EQ(1, manager->Data().m_GroundGroups.GetCount()) << what;
    EXPECT_EQ(0, p->m_Objective);
    GroundMissionClass* convoy = manager->GetGroundMission(0);
    EXPECT_GE(convoy->m_WaypointCount, 2) << "it drives the truck route";
    EXPECT_EQ(g_Mission.enemy, convoy->m_Alignment & g_Mission.enemy) << what;
    for (const std::string& fault : Validate()) ADD_FAILURE() << what << ": " << fault;
  }
  for (int type : {MISSION_ANTI_SHIP, MISSION_BALLOON_BUSTING, MISSION_BALLOON_DEFENSE}) {
    ModeParameterBlock b = Block(type);
    PrepareWithSeed(b, 5);
    AircraftMissionClass* p = manager->GetAircraftMission(0);
    ASSERT_TRUE(p) << type;
    EXPECT_TRUE(p->m_MissionType == MISSION_RECON || p->m_MissionType == MISSION_CAP) << type;
    EXPECT_EQ(1, manager->GetEnemyAirActivity()) << type;
  }
}

// The support callsigns come from the player nation's lists (BLUE's sample: three controllers,
// two ground callsigns): the controller's number and text agree, the land groups of a close
// support take the ground callsign, and the draws differ across seeds.
TEST_F(SolosortieTest, SupportCallsignsAreDrawnFromThePlayerNationsLists) {
  const char* const controllers[] = {"Torni", "Vahti", "Majakka"};
  const char* const ground[] = {"Kallio", "Kivi"};
  std::set<std::string> drawn, groundDrawn;
  AlliedArmourAndTrucks();
  for (unsigned seed = 1; seed <= 8; ++seed) {
    for (int type : {MISSION_SWEEP, MISSION_CAS}) {
      ModeParameterBlock b = Block(type);
      PrepareWithSeed(b, seed);
      const std::string what = generated("support", type, seed);
      const MissionDataClass& d = manager->Data();
      ASSERT_GE(d.m_TaccCallsign, 0) << what << "\n" << Log();
      ASSERT_LT(d.m_TaccCallsign, 3) << what;
      EXPECT_STREQ(controllers[d.m_TaccCallsign], d.m_TaccCallsignText) << what;
      drawn.insert(d.m_TaccCallsignText);
      EXPECT_GE(d.m_FacCallsign, 0) << what;
      if (type != MISSION_CAS) continue;
      ASSERT_GE(d.m_GroundCallsign, 0) << what;
      ASSERT_LT(d.m_GroundCallsign, 2) << what;
      ASSERT_GE(d.m_GroundGroups.GetCount(), 1) << what;
      for (int n = 0; GroundMissionClass* g = manager->GetGroundMission(n); ++n) {
        if (!(g->m_Flags & GROUP_SHIP)) {
          EXPECT_STREQ(ground[d.m_GroundCallsign], g->m_Name) << what << " group " << n;
        }
      }
      groundDrawn.insert(ground[d.m_GroundCallsign]);
    }
  }
  EXPECT_GT(drawn.size(), 1u) << "the controller differs across seeds";
  EXPECT_GT(groundDrawn.size(), 1u);

  // A FAC flight takes the FAC callsign as its name (upper case, as flight names are) and number.
  ModeParameterBlock b = Block(MISSION_SWEEP);
  PrepareWithSeed(b, 3);
  AircraftMissionClass* fac = manager->GetAircraftMission(0);
  ASSERT_TRUE(fac);
  fac->m_MissionType = MISSION_FAC;
  manager->AssignSupportCallsigns();
  const int number = manager->Data().m_FacCallsign;
  ASSERT_TRUE(number == 0 || number == 1) << number;
  EXPECT_STREQ(number == 0 ? "TAHTI" : "VAKKA", fac->m_Name);
  EXPECT_EQ(number, fac->m_CallsignNumber);
}

// The choice of a flight's type: a type that has the mission only as a secondary role and
// cannot fly at the start hour weighs a quarter of half, never below 1; with every airfield
// beyond every type's reach the type nearest by percent of its radius flies anyway, and a type
// of radius 0 comes last, named.
TEST_F(SolosortieTest, TypeWeightsAndTheFallbackType) {
  ModeParameterBlock b = Block(MISSION_SWEEP);
  PrepareWithSeed(b, 17);
  JetbodyTypeListClass* types = g_Mission.aircraftTypes;
  const int tiira = types->FindIndex("Tiira"), kestrel = types->FindIndex("Kestrel");
  AircraftTypeInfo *t = nullptr, *k = nullptr;
  ASSERT_TRUE(types->GetType(tiira, &t) && types->GetType(kestrel, &k));
  const int depot = manager->World().FindTargetAreaByName("Eastern Depot");
  auto record = [&](int type) {
    AircraftMissionClass r{};
    manager->InitAircraftMission(&r);
    r.m_MissionType = static_cast<int16_t>(type);
    r.m_Alignment = g_Mission.friendly;
    r.m_TargetArea = depot;
    return r;
  };
  // The player's flight took BLUE's only airfield: it is not offered again.
  const int field = manager->World().FindTargetAreaByName("Harjuranta Field");
  AircraftMissionClass taken = record(MISSION_SWEEP);
  EXPECT_EQ(0, manager->SelectFlightAircraftAndBase(&taken, 0)) << "BLUE's only airfield is taken";
  manager->World().SetAirfieldAvailability(field, 1);
  // At night a day-only type is unavailable; STRIKE is the sample types' secondary role.
  manager->Data().m_Header.m_StartTime.m_Hour = 2;
  struct Case {
    int availability, normalKm, weight;
  } cases[] = {{3, 250, 40 / 2 / 4}, {1, 250, 10 / 2 / 4}, {1, 1, 1}};
  for (const Case& c : cases) {
    t->mission.availability = static_cast<int16_t>(c.availability);
    t->mission.normalMissionRadius = static_cast<int16_t>(c.normalKm);
    AircraftMissionClass r = record(MISSION_STRIKE);
    ASSERT_EQ(1, manager->SelectFlightAircraftAndBase(&r, 0));
    EXPECT_EQ(c.weight, manager->Generator().Chooser().GetWeight(tiira)) << c.availability << " " << c.normalKm;
  }
  // Both sample types within reach of nothing: Kestrel, exported, has the smaller percentage.
  k->mission.exportedToEnemy = 1;
  k->mission.exportAvailability = 2;
  k->mission.exportStart = k->mission.serviceStart;
  k->mission.exportEnd = k->mission.serviceEnd;
  t->mission.maxMissionRadius = 1;
  k->mission.maxMissionRadius = 2;
  capture.lines.clear();
  AircraftMissionClass r = record(MISSION_SWEEP);
  ASSERT_EQ(1, manager->SelectFlightAircraftAndBase(&r, 0));
  EXPECT_EQ(kestrel, r.m_AircraftType);
  EXPECT_TRUE(Logged("no base within range was found, returning the closest aircraft")) << Log();
  k->mission.maxMissionRadius = 0;
  r = record(MISSION_SWEEP);
  ASSERT_EQ(1, manager->SelectFlightAircraftAndBase(&r, 0));
  EXPECT_EQ(tiira, r.m_AircraftType) << "a radius of 0 comes last";
  EXPECT_TRUE(Logged("Kestrel")) << Log();
}

// The parking's line distance against NumPy's cross product and norm.
TEST(ParkingLine, DistancesFromTheRouteLineAgreeWithNumpy) {
  const double cases[][4] = {{10000, 0, 3000, 4000},  {0, 20000, -5000, 7000}, {12000, 20000, 36000, 40000},
                             {1e-8, 0, 300, 400},     {-7000, 2500, 0, 0},     {3, 4, -3, -4},
                             {1.1920928955078125e-7, 0, 6, 8}};
  std::string program =
      "import numpy as np\nfor dx,dy,px,py in [";
  for (const auto& c : cases) {
    char row[160];
    std::snprintf(row, sizeof row, "(%.17g,%.17g,%.17g,%.17g),", c[0], c[1], c[2], c[3]);
    program += row;
  }
  program +=
      "]:\n d=np.array([dx,dy]); p=np.array([px,py]); n=np.linalg.norm(d)\n"
      " print(repr(float(np.linalg.norm(p) if n <= 2.0**-23 else abs(np.cross(d,p))/n)))\n";
  const std::string file = testTempPath("line.py");
  std::ofstream(file) << program;
  FILE* pipe = popen((std::string(KESH_PYTHON) + " '" + file + "'").c_str(), "r");
  ASSERT_TRUE(pipe);
  for (const auto& c : cases) {
    double expected = -1;
    ASSERT_EQ(1, fscanf(pipe, "%lf", &expected));
    const Position2Class d{c[0], c[1]}, p{c[2], c[3]};
    EXPECT_NEAR(expected, d.LineDistance(p), 1e-9 * std::max(1.0, expected)) << c[0] << "," << c[1];
  }
  EXPECT_EQ(0, pclose(pipe));
  std::remove(file.c_str());
}

}  // namespace
