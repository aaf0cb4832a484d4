// The shipped campaign, Coast War, run turn by turn as the campaign screens run it: a new
// campaign, then for each turn the next mission, the mission's status as the flight reports it
// (through MSN's status record), the result and the update that saves the campaign. A second
// engine loads the save of the tenth turn and must run on exactly as the first did.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "CampaignGlobals.h"
#include "CampaignTestSupport.h"
#include "GroundUnit.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "SampleWorld.h"
#include "StrategicNode.h"
#include "interfaces/groundunit.h"

namespace {

constexpr int kTurns = 20;
constexpr int kReloadAfter = 10;

// What the flight reports of a turn's mission, by turn: the mission's rating, the player
// flight's status word and value. Middling days, so that neither side takes the other's base
// within the twenty turns (the sample's front is three nodes deep).
struct FlownMission {
  int rating;
  int status;
  int value;
};

FlownMission flownOn(int turn) {
  static const FlownMission kCycle[] = {{1, 2, 40}, {2, 1, 60}, {1, 2, 40}, {2, 1, 60}, {1, 1, 50}};
  return kCycle[turn % 5];
}

class CampaignRunTest : public ::testing::Test, protected SampleWorld {
 protected:
  CampaignRunTest() : SampleWorld("campaignrun") {}
  void SetUp() override {
    setenv("KESH_RANDOM_SEED", "1975", 1);
    StartWorld();
    if (HasFatalFailure()) return;
    mmg.campaigns = KESH_DATA_DIR "/Campaigns";
    std::filesystem::copy_file(KESH_DATA_DIR "/PilotData/SquadronList.ini", mmg.pilots + "/SquadronList.ini");
    NewEngine();
  }
  void TearDown() override {
    if (engine) engine->ShutDown();
    engine.reset();
    StopWorld();
    unsetenv("KESH_RANDOM_SEED");
  }
  void NewEngine() {
    if (engine) engine->ShutDown();
    engine = std::make_unique<CampaignEngineClass>();
    engine->Initialise();
    ASSERT_EQ(1, engine->cpeBuildCampaignList());
  }
  void StartCoastWar() {
    const CampaignHeader h = campaigntest::CoastWarHeader();
    engine->cmpStartNewCamapign(&h);
    engine->cpeSetSaveFileName("CoastRun");
  }
  int Turn(int turn) {
    const FlownMission m = flownOn(turn);
    return campaigntest::RunTurn(*engine, m.rating, m.status, m.value, 1800 + 60.0f * turn);
  }

  std::unique_ptr<CampaignEngineClass> engine;
};

// The first day of a seeded Coast War: every flight (its type, side, squadron, size, target,
// base, objective and start time) and every ground group, as a list kept beside the test
// (checked by hand once against the tasking's rules). A change of the day's rules shows here.
TEST_F(CampaignRunTest, TheFirstDayOfASeededCampaignIsTheKeptList) {
  StartCoastWar();
  ASSERT_TRUE(engine->GetPlayerUnit()) << Log();
  engine->cmpCreateNextMission();
  EXPECT_STREQ("HavLLv 11", engine->Data().m_Name) << "the mission is named after the player's squadron";
  auto areaName = [&](int area) -> std::string {
    const TargetAreaClass* a = engine->World().GetTargetArea(area);
    return a ? a->m_Name : "-";
  };
  std::string list;
  char line[512];
  std::snprintf(line, sizeof line, "day %d/%d/%d %02d:%02d weather %d player flight %d\n", engine->CampaignDate().m_Month,
                engine->CampaignDate().m_Day, engine->CampaignDate().m_Year, engine->CampaignTime().m_Hour,
                engine->CampaignTime().m_Minute, engine->Data().m_WeatherType, engine->Data().m_PlayerFlight);
  list += line;
  for (int n = 0; n < engine->Data().m_Flights.GetCount(); ++n) {
    const AircraftMissionClass* f = engine->GetAircraftMission(n);
    const CampaignAirUnitClass* unit = engine->_FindAirUnitForFlight(n);
    std::snprintf(line, sizeof line, "flight %d %s%s %s %s size %d target %s from %s objective %d start %.0f\n", n,
                  msnMissionTypeWord(f->m_MissionType), f->m_MissionSubType ? "(sub)" : "",
                  f->m_Alignment & g_Mission.friendly ? "BLUE" : "RED", unit ? unit->GetName() : f->m_Name, f->m_Size,
                  areaName(f->m_TargetArea).c_str(), areaName(f->m_HomeArea).c_str(), f->m_Objective, f->m_StartTime);
    list += line;
  }
  for (int n = 0; n < engine->Data().m_GroundGroups.GetCount(); ++n) {
    const GroundMissionClass* g = engine->GetGroundMission(n);
    std::snprintf(line, sizeof line, "group %d %s size %d at %.0f,%.0f\n", n, g->m_Name, g->m_Size, g->m_Position.x,
                  g->m_Position.y);
    list += line;
  }
  const std::string kept = KESH_CAMPAIGN_GOLDEN "/coastwar-first-day.txt";
  std::ifstream in(kept);
  std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(expected, list) << "the kept list " << kept;
}

// The day's flights, in list order, take their callsigns from successive sets while they are
// bound for one area; a flight bound for another area starts again at the first set, and the
// counter is left at the first set. The mission data names the player's squadron.
TEST_F(CampaignRunTest, CallsignSetsStartAgainForEachTargetAreaOfTheDay) {
  StartCoastWar();
  ASSERT_TRUE(engine->GetPlayerUnit()) << Log();
  const MissionControlSettings& settings = engine->Settings();
  int resets = 0, checked = 0;
  for (int turn = 0; turn < 6; ++turn) {
    engine->cmpCreateNextMission();
    ASSERT_TRUE(settings.useCallsign);
    ASSERT_GT(settings.numCallsignSet, 1);
    ASSERT_GT(settings.callsignPerSet, 0);
    EXPECT_STREQ(engine->GetPlayerUnit()->GetName(), engine->Data().m_UnitName);
    EXPECT_EQ(0, settings.callsignSet);
    int expected = -1;
    for (int n = 0; n < engine->Data().m_Flights.GetCount(); ++n) {
      const AircraftMissionClass* f = engine->GetAircraftMission(n);
      // The airfield traffic comes after the finished flights and draws no set.
      if (f->m_MissionType == MISSION_TRANSFER || f->m_MissionType == MISSION_SCRIPTED ||
          f->m_MissionType == MISSION_TRANSPORT)
        break;
      if (n > 0 && f->m_TargetArea != engine->GetAircraftMission(n - 1)->m_TargetArea) {
        expected = 0;
        ++resets;
      }
      if (f->m_CallsignNumber < 0) continue;
      const int set = f->m_CallsignNumber / settings.callsignPerSet - 1;
      if (expected >= 0) {
        EXPECT_EQ(expected, set) << "turn " << turn << " flight " << n;
        ++checked;
      }
      expected = (set + 1) % settings.numCallsignSet;
    }
    const FlownMission m = flownOn(turn);
    campaigntest::ReportFlownMission(*engine, m.rating, m.status, m.value, 1800);
    int32_t* result = nullptr;
    engine->cmpGetCampaignResult(&result);
    if (result && result[0] != 0) break;
    engine->cmpUpdateCampaign();
  }
  std::printf("callsign sets checked on %d flights, %d areas changed\n", checked, resets);
  EXPECT_GT(resets, 0);
  EXPECT_GT(checked, resets);
}

// Balancing the player's reconnaissance against the CAP sent after it, on Coast War's own types
// and formations: a type's combat value is its combat rating (the reconnaissance jet 63, the
// CAP's 52). The player's flight forms pairs of 2 (levels 4, 2, 1), the CAP's formation 2, 1, 1.
TEST_F(CampaignRunTest, TheEnemyIsBalancedAgainstThePlayersFlightByDifficulty) {
  StartCoastWar();
  engine->cmpCreateNextMission();
  AircraftMissionClass* p = engine->GetAircraftMission(engine->Data().m_PlayerFlight);
  AircraftMissionClass* e = engine->GetAircraftMission(1);
  ASSERT_TRUE(p && e);
  ASSERT_EQ(MISSION_RECON, p->m_MissionType);
  ASSERT_EQ(MISSION_CAP, e->m_MissionType);
  ASSERT_EQ(engine->Data().m_PlayerFlight, e->m_Objective);
  AircraftTypeInfo* own = nullptr;
  AircraftTypeInfo* enemy = nullptr;
  ASSERT_TRUE(g_Mission.aircraftTypes->GetType(p->m_AircraftType, &own) && own);
  ASSERT_TRUE(g_Mission.aircraftTypes->GetType(e->m_AircraftType, &enemy) && enemy);
  ASSERT_EQ(63, own->mission.combatRating);
  ASSERT_EQ(52, enemy->mission.combatRating);
  const int pairs = p->m_Formation, cap = e->m_Formation;
  ASSERT_EQ(2, engine->Formations().GetFormationSize(pairs, 1));
  ASSERT_EQ(1, engine->Formations().GetFormationSize(cap, 1));
  struct Case {
    int difficulty, playerSize, enemySize, enemyFormation, enemyType;
    int playerAfter, enemyAfter;
  };
  // d = 2 x 63 = 126 and p = 63 S: the bounds are [p - 2d, p], [p - d, p + d] or [p, p + 2d].
  const Case cases[] = {
      {1, 2, 2, cap, e->m_AircraftType, 2, 2},    // u = 104 within [0, 252]
      {2, 2, 2, cap, e->m_AircraftType, 1, 2},    // u below 126, the CAP cannot grow: a pair less, not below 1
      {2, 2, 2, pairs, e->m_AircraftType, 2, 2},  // the CAP could grow to 4, but the player has no pair to give
      {0, 2, 8, cap, e->m_AircraftType, 2, 2},    // u = 416 above 126: 5.6 aircraft too many, 6 go
      {1, 2, 8, cap, e->m_AircraftType, 2, 4},    // above 252: 3.2 too many, 4 go
      {2, 2, 2, cap, -1, 2, 2},                   // an opponent without a type record weighs nothing
  };
  const int type = e->m_AircraftType;
  for (const Case& c : cases) {
    engine->Header().difficulty = c.difficulty;
    p->m_Size = static_cast<int16_t>(c.playerSize);
    e->m_Size = static_cast<int16_t>(c.enemySize);
    e->m_Formation = static_cast<int16_t>(c.enemyFormation);
    e->m_AircraftType = c.enemyType;
    engine->_BalanceEnemyFlight();
    EXPECT_EQ(c.playerAfter, p->m_Size) << "difficulty " << c.difficulty << " sizes " << c.playerSize << "/" << c.enemySize;
    EXPECT_EQ(c.enemyAfter, e->m_Size) << "difficulty " << c.difficulty << " sizes " << c.playerSize << "/" << c.enemySize;
  }
  e->m_AircraftType = type;
}

// Armed reconnaissance and anti-ship days: a force's trucks on a road route or its cargo ships
// on a sea route of the tasking area. The sample's only transport type is BLUE's and it has no
// cargo ship: RED can send neither, BLUE a convoy.
TEST_F(CampaignRunTest, ArmedReconAndAntiShipTargetAConvoyOrShipsOnTheAreasRoute) {
  StartCoastWar();
  engine->cmpCreateNextMission();
  MissionWorldClass& world = engine->World();
  int road = -1;
  for (int a = 0; a < world.GetTargetAreaCount() && road < 0; ++a)
    if (world.HasRoute(ROUTE_TRUCK, a)) road = a;
  ASSERT_GE(road, 0);
  engine->SetTaskingArea(road);
  const int groups = engine->Data().m_GroundGroups.GetCount();
  // Against the player (BLUE): RED has no trucks and no ships.
  EXPECT_EQ(-1, engine->_TaskPlayerOpposition(MISSION_ARMED_RECON));
  EXPECT_EQ(-1, engine->_TaskPlayerOpposition(MISSION_ANTI_SHIP));
  EXPECT_EQ(groups, engine->Data().m_GroundGroups.GetCount()) << "nothing half made";
  CampaignForceClass* blue = nullptr;
  for (int f = 0; f < engine->GetForceCount(); ++f)
    if (engine->GetForce(f)->GetSide() & g_Mission.friendly) blue = engine->GetForce(f);
  ASSERT_TRUE(blue);
  const int group = engine->_TaskRouteGroup(blue, 0);
  ASSERT_EQ(groups, group) << Log();
  const GroundMissionClass* g = engine->GetGroundMission(group);
  LandunitTypeClass* type = nullptr;
  ASSERT_TRUE(g && g_Mission.groundTypes->GetType(g->m_GroundType, &type) && type);
  EXPECT_EQ(LANDUNIT_TRANSPORT, type->mission.role);
  EXPECT_EQ(blue->GetSide(), g->m_Alignment);
  const MissionControlSettings& s = engine->Settings();
  // The drawn size, as the convoy formation holds it.
  const int holds = engine->Formations().GetFormationSize(g->m_Formation, 1);
  EXPECT_EQ(std::min(holds, s.truckConvoyBaseSize), std::min<int>(holds, g->m_Size));
  EXPECT_LE(g->m_Size, std::max(1, s.truckConvoyBaseSize + s.truckConvoySizeVariation));
  EXPECT_GT(g->m_WaypointCount, 0) << "on its road";
  EXPECT_EQ(-1, engine->_TaskRouteGroup(blue, 1));
}

// The first day's mission starts as the flight phase starts it: the flights and ground groups
// become objects of the real object manager, the player's aircraft among them, and the
// squadron's pilots sit in the player's flight.
TEST_F(CampaignRunTest, TheFirstMissionStartsWithTheSquadronsPilots) {
  missiontest::writeFile(dir.File("FormationList.ini"),
                         "[ObjectList]\r\nModule000=Echelon.dll\r\nModule001=Marchline.dll\r\n"
                         "Group000=EchelonGroup\r\nGroup001=MarchlineGroup\r\n");
  obj->objLoadObjectList(dir.File("FormationList.ini").c_str());
  NewEngine();
  core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(engine.get()), nullptr);
  StartCoastWar();
  engine->cmpCreateNextMission();
  ASSERT_EQ(1, engine->HasValidMission()) << Log();
  obj->objBeginFlight();
  EXPECT_EQ(1, engine->msnStartMission()) << Log();
  EXPECT_NE(-1, engine->msnGetPlayerObjectId());
  const AircraftMissionClass* player = engine->GetAircraftMission(engine->Data().m_PlayerFlight);
  ASSERT_TRUE(player);
  // The wingman's seat is taken by a pilot of the squadron.
  std::string wingman;
  for (int n = 0; n < engine->Roster().GetCount(); ++n) {
    PilotClass* p = nullptr;
    engine->Roster().GetAt(n, &p);
    if (p && p->m_FlightPosition == 1) wingman = p->m_Info.lastName;
  }
  bool inSquadron = false;
  for (int n = 0; n < engine->SquadronRoster().GetCount(); ++n) {
    PilotClass* p = nullptr;
    engine->SquadronRoster().GetAt(n, &p);
    inSquadron = inSquadron || (p && !wingman.empty() && wingman == p->m_Info.lastName);
  }
  EXPECT_TRUE(inSquadron) << "the wingman " << wingman << " is a pilot of the squadron";
  engine->msnEndMission();
  engine->msnCleanupMission();
  obj->objEndFlight();
  core.interfaces.ifmUnregisterInterface("MSN");
}

// The first day's result: the player's flight's part w (status value + 50, raised to 125 by
// rating 3, capped at 75 by rating 0, 25 more on difficulty 0) is the morale change of BLUE
// (w - 100) / 5 and of RED (100 - w) / 5 on an active front; a lost, captured or killed player
// ends the campaign; MaxMissions 0 ends it at the first result.
TEST_F(CampaignRunTest, TheResultRatesThePlayersFlightAndEndsTheCampaign) {
  const struct {
    int difficulty, rating, value, state, maxMissions;
    int code, blueMorale, redMorale;
  } cases[] = {
      {1, 3, 10, PILOT_FIT, 30, CAMPAIGN_GOES_ON, 5, -5},    // w = 125
      {0, 3, 10, PILOT_FIT, 30, CAMPAIGN_GOES_ON, 10, -10},  // w = 150
      {1, 0, 90, PILOT_FIT, 30, CAMPAIGN_GOES_ON, -5, 5},    // capped at 75
      {1, 2, 50, PILOT_KILLED, 30, CAMPAIGN_PLAYER_KILLED, 0, 0},
      {1, 2, 50, PILOT_CAPTURED, 30, CAMPAIGN_PLAYER_CAPTURED, 0, 0},
      {1, 2, 50, PILOT_MISSING, 30, CAMPAIGN_PLAYER_MISSING, 0, 0},
      {1, 2, 50, PILOT_FIT, 0, CAMPAIGN_STALLED, 0, 0},
  };
  for (const auto& c : cases) {
    NewEngine();
    StartCoastWar();
    ASSERT_TRUE(engine->GetPlayerUnit()) << Log();
    const_cast<CampaignDefinition&>(engine->Definition()).data.maxMissions = c.maxMissions;
    engine->Header().difficulty = c.difficulty;
    engine->cmpCreateNextMission();
    ASSERT_LE(0, engine->Data().m_PlayerFlight);
    campaigntest::ReportFlownMission(*engine, c.rating, 1, c.value, 1800);
    engine->Status().m_PlayerMembers[engine->Data().m_PlayerPosition].m_State = static_cast<int16_t>(c.state);
    int32_t* result = nullptr;
    engine->cmpGetCampaignResult(&result);
    ASSERT_TRUE(result);
    const std::string what = std::to_string(c.difficulty) + " " + std::to_string(c.rating) + " " + std::to_string(c.value) +
                             " " + std::to_string(c.state) + " " + std::to_string(c.maxMissions);
    EXPECT_EQ(c.code, result[0]) << what;
    if (c.code != CAMPAIGN_GOES_ON) continue;
    EXPECT_EQ(c.blueMorale, engine->GetForce(0)->m_MoraleChange) << what;
    EXPECT_EQ(c.redMorale, engine->GetForce(1)->m_MoraleChange) << what;
  }
}

// Each turn's mission takes its controller, FAC and ground call signs from the player nation's
// lists, as a single mission does: the briefing's controller line names one of BLUE's
// controllers, and over a few turns more than one of them speaks.
TEST_F(CampaignRunTest, EachTurnsMissionTakesItsSupportCallsignsFromThePlayersNation) {
  StartCoastWar();
  ASSERT_TRUE(engine->GetPlayerUnit()) << Log();
  std::set<std::string> controllers;
  for (int turn = 1; turn <= 6; ++turn) {
    engine->cmpCreateNextMission();
    const MissionDataClass& d = engine->Data();
    EXPECT_GE(d.m_GroundCallsign, 0) << "turn " << turn;
    EXPECT_GE(d.m_FacCallsign, 0) << "turn " << turn;
    EXPECT_GE(d.m_TaccCallsign, 0) << "turn " << turn;
    const std::string controller = d.m_TaccCallsignText;
    EXPECT_TRUE(controller == "Torni" || controller == "Vahti" || controller == "Majakka")
        << "turn " << turn << ": " << controller;
    controllers.insert(controller);
    const FlownMission m = flownOn(turn);
    campaigntest::ReportFlownMission(*engine, m.rating, m.status, m.value, 1800 + 60.0f * turn);
    int32_t* result = nullptr;
    engine->cmpGetCampaignResult(&result);
    if (!result || result[0] != CAMPAIGN_GOES_ON) break;
    engine->cmpUpdateCampaign();
  }
  EXPECT_GE(controllers.size(), 2u);
}

TEST_F(CampaignRunTest, TwentyTurnsReloadedAfterTheTenthRunOnExactlyAsTheFirst) {
  StartCoastWar();
  ASSERT_TRUE(engine->GetPlayerUnit()) << Log();
  const std::string save = mmg.pilots + "/CoastRun.SAV";
  std::vector<std::string> states;
  int lastTurn = 0, captures = 0;
  for (int turn = 1; turn <= kTurns; ++turn) {
    const int code = Turn(turn);
    captures += engine->Result().capturedArea >= 0;
    lastTurn = turn;
    states.push_back(campaigntest::DescribeCampaign(*engine));
    if (turn == kReloadAfter) {
      ASSERT_TRUE(std::filesystem::exists(save)) << Log();
      std::filesystem::copy_file(save, mmg.pilots + "/Turn10.SAV");
    }
    if (code != CAMPAIGN_GOES_ON) break;
  }
  ASSERT_GT(lastTurn, kReloadAfter) << "the campaign ran past its tenth turn";
  EXPECT_GT(captures, 0) << "the front moved";

  NewEngine();
  ASSERT_EQ(1, engine->cpeLoadCampaign("Turn10")) << Log();
  engine->cpeSetSaveFileName("CoastRun");
  EXPECT_EQ("", campaigntest::DescriptionDifference(states[kReloadAfter - 1], campaigntest::DescribeCampaign(*engine)));
  for (int turn = kReloadAfter + 1; turn <= lastTurn; ++turn) {
    Turn(turn);
    EXPECT_EQ("", campaigntest::DescriptionDifference(states[turn - 1], campaigntest::DescribeCampaign(*engine)))
        << "turn " << turn;
  }
}

}  // namespace
