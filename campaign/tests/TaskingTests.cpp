// The day's tasking: a new flight's size by its formation and whether there is an attacker, a
// strike at an air-defence target flown as SEAD, and the surprised defender's scrambles at Low.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AirUnit.h"
#include "CampaignForce.h"
#include "CampaignTestSupport.h"
#include "GroundUnit.h"
#include "LoadoutBuilder.h"
#include "MissionWords.h"

namespace {

using campaigntest::CampaignTest;
using campaigntest::Graph;
using missiontest::ScriptedRND;

// E1 holds a radar: the only target of the enemy's front area.
const Graph kRadarGraph = {"radar",
                           {{"Wb", -10, 10, true}, {"W1", 0, 0, true, "Runway"}, {"E1", 10, 0, false, "Radar"},
                            {"Eb", 20, 10, false}},
                           {{"Wb", "W1"}, {"W1", "E1"}, {"Eb", "E1"}},
                           {{5, -30}, {5, 30}},
                           "Wb",
                           "Eb"};

std::string squadron(int n, int force, const char* base, const char* type, const std::string& keys) {
  return "[AirUnit00" + std::to_string(n) + "]\r\nUnitName=Sq" + std::to_string(n) + "\r\nForceID=" +
         std::to_string(force) + "\r\nBaseArea=" + base + "\r\nAircraftType=" + type +
         "\r\nMaxAircraft=12\r\nStartAircraft=12\r\nMaxPilots=14\r\nStartNumber=1\r\nSupply=100\r\n" + keys;
}

class TaskingTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    // Pari: pairs (default 2, level 2 holds 2); Neliko: fours (default 4, level 2 holds 2).
    Write("Flight/Formations.ini",
          "[FormationType001]\r\nName=Column\r\n"
          "[FormationType002]\r\nName=Pari\r\nBaseLevel=3\r\nLevel[01].Name=Group\r\nLevel[01].Size=2\r\n"
          "Level[02].Name=Flight\r\nLevel[02].Size=2\r\nLevel[03].Name=Element\r\nLevel[03].Size=2\r\n"
          "[FormationType003]\r\nName=Neliko\r\nBaseLevel=2\r\nLevel[01].Name=Group\r\nLevel[01].Size=2\r\n"
          "Level[02].Name=Flight\r\nLevel[02].Size=2\r\nLevel[03].Name=Element\r\nLevel[03].Size=2\r\n");
  }
  int Formation(const char* name) { return engine->Formations().FindFormation(name); }
  std::vector<int> Types() {
    std::vector<int> types;
    for (int n = 0; n < engine->Data().m_Flights.GetCount(); ++n) types.push_back(engine->GetAircraftMission(n)->m_MissionType);
    return types;
  }
};

// The size a request of s aircraft takes by the formation's default size b and its level-2 size
// a, with draws that always pass (0) or always fail (0.99).
TEST_F(TaskingTest, AFlightsSizeFollowsItsFormationAndTheAttacker) {
  ScriptedRND rnd({0.0f});
  Build(campaigntest::kFieldsGraph);
  const struct {
    const char* formation;
    int size, attacker;
    float draw;
    int expected;
  } cases[] = {
      {"Pari", 5, 1, 0.0f, 2},     // 5 / 2 = 2: b with chance 40
      {"Pari", 5, 1, 0.99f, 4},    // else 2b
      {"Pari", 9, 1, 0.0f, 4},     // 9 / 2 above 3: 2b with chance 50
      {"Pari", 9, 1, 0.99f, 8},    // else 3b with chance 60, else 4b
      {"Pari", 5, 0, 0.0f, 2},     // no attacker: b
      {"Neliko", 3, 1, 0.0f, 2},   // 3 / 4 = 0, not below a: a
      {"Neliko", 5, 0, 0.0f, 2},   // 5 / 4 = 1 without an attacker: a with chance 60
      {"Neliko", 5, 0, 0.99f, 4},  // else b
      {"Neliko", 5, 1, 0.0f, 4},   // with an attacker: b
      {"Pari", 2, 1, 0.0f, 2},     // below 3 as asked
  };
  for (const auto& c : cases) {
    rnd.fractions = {c.draw};
    engine->SetInitiativeForce(c.attacker ? 0 : -1);
    AircraftMissionClass f{};
    f.m_Nation = -1;
    f.m_AircraftType = -1;
    f.m_Formation = static_cast<int16_t>(Formation(c.formation));
    ASSERT_GE(f.m_Formation, 0) << c.formation;
    f.m_Size = static_cast<int16_t>(c.size);
    engine->_SizeFlightByFormation(&f);
    EXPECT_EQ(c.expected, f.m_Size) << c.formation << " " << c.size << " attacker " << c.attacker << " draw " << c.draw;
  }
}

// BLUE's strike at E1, whose only target is a radar, is a SEAD, and the area gets no second
// suppression flight; RED's interceptors of the package on BLUE's surprise day fly at Low.
TEST_F(TaskingTest, AStrikeAtARadarIsASeadWithoutASuppressionFlight) {
  ScriptedRND rnd({0.0f});
  Build(kRadarGraph,
        squadron(1, 1, "W1", "Tiira", "MissionChance[STRIKE]=100\r\nMissionChance[SEAD]=100\r\nMissionChance[ESCORT]=100\r\n") +
            squadron(2, 2, "Eb", "Kestrel", "MissionChance[INTERCEPT]=100\r\nMissionChance[CAP]=100\r\n"));
  for (int f = 0; f < 2; ++f) engine->GetForce(f)->GetAirUnit(0)->Activate();
  engine->SetInitiativeForce(0);
  for (int surprise : {0, 1}) {
    engine->Data().m_Flights.DeleteAll<AircraftMissionClass>();
    engine->Data().m_GroundGroups.DeleteAll<GroundMissionClass>();
    for (int f = 0; f < 2; ++f) engine->GetForce(f)->GetAirUnit(0)->ResetMission();
    engine->SetSurpriseDay(surprise);
    engine->SetTaskingArea(Area("E1"));
    engine->SetTaskingMask(TARGET_AIR_DEFENSES);
    ASSERT_EQ(1, engine->_TaskStrikePackage(engine->GetForce(0), 0)) << Log();
    const std::vector<int> types = Types();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(MISSION_SEAD, types[0]) << "surprise " << surprise;
    EXPECT_EQ(1, std::count(types.begin(), types.end(), static_cast<int>(MISSION_SEAD))) << "surprise " << surprise;
    if (surprise) {
      for (int n = 0; n < engine->Data().m_Flights.GetCount(); ++n) {
        const AircraftMissionClass* f = engine->GetAircraftMission(n);
        EXPECT_EQ(1, f->m_AltitudeBand) << "flight " << n << " flies Low";
        if (f->m_MissionType == MISSION_INTERCEPT) {
          EXPECT_EQ(SUBTYPE_SCRAMBLE, f->m_MissionSubType);
        }
      }
    }
  }
}

// A squadron that flies nothing by its MissionChance fails every candidate's fly test and is
// sent on reconnaissance of the nearest enemy area; RED answers with a CAP of 2 against it. With
// SWEEP as its one type it sweeps (RED's CAP against the sweep to come comes first).
TEST_F(TaskingTest, ASquadronThatFliesNothingGoesOnReconnaissance) {
  const struct {
    const char* chances;
    std::vector<int> types;
  } cases[] = {{"", {MISSION_RECON, MISSION_CAP}},
               {"MissionChance[SWEEP]=100\r\n", {MISSION_CAP, MISSION_SWEEP}}};
  for (const auto& c : cases) {
    ScriptedRND rnd({0.0f});
    Build(kRadarGraph, squadron(1, 1, "W1", "Tiira", c.chances) +
                           squadron(2, 2, "Eb", "Kestrel", "MissionChance[CAP]=100\r\nMissionChance[SWEEP]=100\r\n"));
    engine->_FindPlayerUnit(engine->msnFindNationId("BLUE"), "Sq1");
    for (int f = 0; f < 2; ++f) engine->GetForce(f)->GetAirUnit(0)->Activate();
    engine->SetInitiativeForce(-1);
    engine->_TaskPlayerDay();
    EXPECT_EQ(c.types, Types()) << c.chances << Log();
    const int player = engine->GetPlayerUnit()->m_Mission;
    ASSERT_GE(player, 0) << c.chances;
    const AircraftMissionClass* f = engine->GetAircraftMission(player);
    EXPECT_STREQ("Sq1", f->m_Name);
    if (f->m_MissionType == MISSION_RECON) {
      EXPECT_EQ(Area("E1"), f->m_Objective) << "the nearest enemy area";
      EXPECT_EQ(Area("E1"), f->m_TargetArea);
      EXPECT_EQ(player, engine->GetAircraftMission(1)->m_Objective) << "RED's CAP is against the reconnaissance";
    } else {
      EXPECT_EQ(player, engine->GetAircraftMission(0)->m_Objective) << "RED's CAP is against the sweep";
    }
  }
}

// A mercenary's flight of four, each aircraft loaded with two 400-unit bombs, is armed within
// half the squadron's funds: as many as that pays for, and two unarmed aircraft for nothing when
// it pays for fewer than two.
TEST_F(TaskingTest, AMercenaryFliesWhatHalfItsFundsPayFor) {
  const struct {
    float funds;
    int size;
    float cost;
    int armed;
  } cases[] = {{0, 2, 0, 0}, {3000, 2, 0, 0}, {4000, 2, 1600, 1}, {100000, 4, 3200, 1}};
  for (const auto& c : cases) {
    ScriptedRND rnd({0.0f});
    Build(campaigntest::kFieldsGraph,
          squadron(1, 1, "W1", "Tiira", "MercenaryUnit=TRUE\r\nSupply[001].WeaponType=Pommi250\r\nSupply[001].Quantity=24\r\n"));
    weaponTypes.Record(1).unitPrice = 400;
    ASSERT_NE(nullptr, LoadoutBuilderClass::WeaponType(1));
    ASSERT_FLOAT_EQ(400, LoadoutBuilderClass::WeaponType(1)->unitPrice);
    engine->_FindPlayerUnit(engine->msnFindNationId("BLUE"), "Sq1");
    CampaignAirUnitClass* unit = engine->GetPlayerUnit();
    unit->Activate();
    unit->SetFunds(c.funds);
    auto flight = std::make_unique<AircraftMissionClass>();
    engine->InitAircraftMission(flight.get());
    flight->m_AircraftType = unit->GetType();
    flight->m_Size = 4;
    flight->m_Stations[0] = LoadoutStationClass{1, -1, 2, 0};
    engine->_ArmFlight(flight.get(), 1, unit);
    EXPECT_EQ(c.size, flight->m_Size) << c.funds;
    EXPECT_FLOAT_EQ(c.cost, engine->GetMissionWeaponCost()) << c.funds;
    for (int a = 0; a < flight->m_Size; ++a) {
      const LoadoutStationClass s = flight->m_Aircraft[a].GetStation(0);
      EXPECT_EQ(c.armed ? 1 : -1, s.m_WeaponType) << c.funds << " aircraft " << a;
      EXPECT_EQ(c.armed ? 2 : 0, std::max<int>(s.m_Quantity, 0)) << c.funds << " aircraft " << a;
    }
  }
}

// The enemy's reaction to the player's flight: up to n flights of 2 in each of two batches, n by
// the objective's side and RED's supply, the second batch one flight even when n is 0; the marks
// where each batch began, every flight at the chance max(20 + 30 x difficulty, supply).
TEST_F(TaskingTest, TheReactionComesInBatchesAndTheSecondNeverEmpty) {
  const struct {
    const char* objective;
    int supply;
    std::vector<int> types;
    int marks[3];
  } cases[] = {{"W1", 0, {MISSION_SWEEP}, {0, 0, 1}},
               {"E1", 60, std::vector<int>(6, MISSION_CAP), {0, 3, 6}}};
  for (const auto& c : cases) {
    ScriptedRND rnd({0.99f});  // every supply check fails: no reconnaissance, no sweeps, no home defence
    std::string red;
    for (int n = 2; n <= 7; ++n)
      red += squadron(n, 2, "Eb", "Kestrel", "MissionChance[CAP]=100\r\nMissionChance[SWEEP]=100\r\n");
    Build(kRadarGraph, squadron(1, 1, "W1", "Tiira", "MissionChance[CAP]=100\r\n") + red);
    engine->_FindPlayerUnit(engine->msnFindNationId("BLUE"), "Sq1");
    for (int f = 0; f < 2; ++f)
      for (int u = 0; u < engine->GetForce(f)->GetAirUnitCount(); ++u) engine->GetForce(f)->GetAirUnit(u)->Activate();
    engine->GetForce(0)->m_Supply = 50;
    engine->GetForce(1)->m_Supply = c.supply;
    engine->SetInitiativeForce(-1);
    engine->SetPlayerObjectiveArea(Area(c.objective));
    engine->_TaskAreaReaction();
    EXPECT_EQ(c.types, Types()) << c.objective << Log();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.marks[k], engine->GetReactionMarks()[k]) << c.objective << " mark " << k + 1;
    for (int n = 0; n < engine->Data().m_Flights.GetCount(); ++n)
      EXPECT_EQ(std::max(20, c.supply), engine->GetAircraftMission(n)->m_RandomChance) << c.objective;
  }
}

// BLUE's offensive on E1, held by RED's G2: the attacker's group, then the defender standing where
// the attack begins and facing E1, at least 4 and 2 strong, the defender at most 1.5 times the
// attacker; without a defender in the area only the attacker's group and the answer 0.
TEST_F(TaskingTest, AGroundBattleSetsTheDefenderWhereTheAttackBegins) {
  for (const bool defended : {true, false}) {
    ScriptedRND rnd({0.5f});
    Build(kRadarGraph,
          std::string("[GroundUnit001]\r\nUnitName=G1\r\nForceID=1\r\nBaseArea=W1\r\nLandunitType=Rynnakko\r\n"
                      "MaxObjects=12\r\nStartObjects=10\r\n") +
              "[GroundUnit002]\r\nUnitName=G2\r\nForceID=2\r\nBaseArea=" + (defended ? "E1" : "Eb") +
              "\r\nLandunitType=Rynnakko\r\nMaxObjects=12\r\nStartObjects=12\r\n");
    CampaignForceClass& blue = *engine->GetForce(0);
    CampaignGroundUnitClass& g1 = *blue.GetGroundUnit(0);
    g1.Activate();
    engine->GetForce(1)->GetGroundUnit(0)->Activate();
    g1.m_Supply = 100;
    g1.m_AttackTarget = Area("E1");
    g1.m_AttackConnection = 0;
    blue.m_OffensiveUnits[0] = 0;
    engine->SetTaskingArea(Area("E1"));
    EXPECT_EQ(defended ? 1 : 0, engine->_CreateGroundBattle(&blue)) << Log();
    ASSERT_EQ(defended ? 2 : 1, engine->Data().m_GroundGroups.GetCount());
    const GroundMissionClass* a = engine->GetGroundMission(0);
    EXPECT_STREQ("G1", a->m_Name);
    EXPECT_GE(a->m_Size, 4);
    if (!defended) continue;
    const GroundMissionClass* d = engine->GetGroundMission(1);
    EXPECT_STREQ("G2", d->m_Name);
    EXPECT_EQ(1, d->m_StatusIndex);
    EXPECT_GE(d->m_Size, 2);
    EXPECT_LE(d->m_Size, std::ceil(1.5 * a->m_Size));
    const Position2Class e1 = At("E1");
    // Facing E1: the heading is measured from north, clockwise.
    EXPECT_NEAR(std::atan2(e1.x - d->m_Position.x, e1.y - d->m_Position.y), d->m_Heading, 1e-4);
  }
}

// The player's CAP and six more flights, the reaction's marks at 1, 3 and 4: the first batch
// around the player's objective time f, the second after it, the flight at mark 3 within the
// first 120 s and the next one about 2f; an escort of another flight f + EscortTimeDiff.
TEST_F(TaskingTest, TheReactionIsTimedAroundThePlayersObjective) {
  ScriptedRND rnd({0.5f});
  Build(campaigntest::kFieldsGraph);
  const int types[] = {MISSION_CAP, MISSION_CAP, MISSION_CAP, MISSION_CAP, MISSION_CAP, MISSION_CAP, MISSION_ESCORT};
  for (int k = 0; k < 7; ++k) {
    auto* f = new AircraftMissionClass;
    engine->InitAircraftMission(f);
    f->m_MissionType = static_cast<int16_t>(types[k]);
    f->m_Objective = k == 6 ? 1 : -1;
    f->m_Speed = 200;
    f->m_Position = PositionClass(0, 0, 3000);
    f->m_WaypointCount = 1;
    MissionWaypointClass& w = f->m_Waypoints[0];
    w.m_Flags = WAYPOINT_OBJECTIVE;
    w.m_Speed = 200;
    w.m_Position = PositionClass(k == 0 ? 60000 : 0, 0, 3000);
    engine->Data().m_Flights.Append(f);
  }
  engine->Data().m_PlayerFlight = 0;
  engine->SetReactionMarks(1, 3, 4);
  engine->_ScheduleFlights();
  const float f = engine->Generator().GetAircraftMissionObjectiveTime(0);
  ASSERT_GT(f, 120.0f) << "the player's 60 km take longer than two minutes";
  const float escort = engine->Settings().waypoint.escortTimeDiff;
  const float expected[] = {f + 300, f, f + 300, 60, 2 * f - 60, f + escort};
  for (int k = 1; k < 7; ++k) EXPECT_NEAR(expected[k - 1], engine->Generator().GetAircraftMissionObjectiveTime(k), 0.01) << "flight " << k;
  EXPECT_EQ(MISSION_CAP, engine->GetLastPlayerMissionType());
}

}  // namespace
