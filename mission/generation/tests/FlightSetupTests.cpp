// Flight and ground-group set-up: areas, placement, callsigns, bands, sizes, air starts.
#include <gtest/gtest.h>

#include <set>

#include "GenerationTestSupport.h"

namespace {

using namespace missiontest;

// Tests refer to the areas by index in the order they are made: 0 and 1 are the friendly
// airfields, 2 is the town and 3 is the enemy airfield.
class FlightSetupTest : public GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    StartGeneration();
    // Two friendly airfields west and east, a town in the middle, an enemy airfield far north.
    MakeWorld({{0, 0, true}, {40000, 0, true}, {20000, 1000, false}, {20000, 80000, true}});
    // Alignment is set after MakeWorld because the area must exist first.
    manager->World().GetTargetArea(3)->m_Alignment = kEnemy;
  }
};

TEST_F(FlightSetupTest, TargetAreasComeFromTheObjectiveWaypointElseThePosition) {
  AircraftMissionClass* f = nullptr;
  AddFlight(&f);
  // The position lies 1 km from area 1 while the objective lies near area 2, so the result shows
  // which of the two was used.
  f->m_Position = PositionClass(39000, 0, 0);
  SetRoute(f, {{WP_WAYPOINT, {1000, 0, 0}}, {WP_OBJECTIVE_POINT, {21000, 2000, 0}}});
  f->m_Waypoints[1].m_Flags = WAYPOINT_OBJECTIVE;
  manager->Generator().FindAircraftMissionTargetArea(f);
  EXPECT_EQ(2, f->m_TargetArea);
  // The area has to be reset to -1, since an area already given would be kept and the second
  // search would prove nothing.
  f->m_TargetArea = -1;
  f->m_Waypoints[1].m_Flags = 0;
  manager->Generator().FindAircraftMissionTargetArea(f);
  EXPECT_EQ(1, f->m_TargetArea) << "nearest the position, of any kind";
  f->m_TargetArea = 3;
  manager->Generator().FindAircraftMissionTargetArea(f);
  EXPECT_EQ(3, f->m_TargetArea) << "a given area stays";
}

TEST_F(FlightSetupTest, BasesAreTheFlightsOwnAirfieldsNearestItsStartAndItsLanding) {
  // The last case takes off 1 km from the enemy airfield and equally far from both friendly ones,
  // so it shows that the enemy field is passed over and that the tie goes to area 0.
  struct Case {
    const char* what;
    int flags;
    std::vector<std::pair<int, PositionClass>> route;
    int home, landing;
  } cases[] = {
      {"ground start: home by the position, landing by the last waypoint", FLIGHT_START_ON_GROUND,
       {{WP_TAKEOFF, {0, 0, 0}}, {WP_LAND_TOUCHDOWN, {39000, 0, 0}}}, 0, 1},
      {"air start from a take-off waypoint", 0, {{WP_TAKEOFF, {38000, 0, 0}}, {WP_WAYPOINT, {0, 0, 0}}}, 1, 1},
      {"neither: both by the position", 0, {{WP_WAYPOINT, {0, 0, 0}}}, 0, 0},
      {"only a landing", 0, {{WP_WAYPOINT, {0, 0, 0}}, {WP_APPROACH, {41000, 0, 0}}}, 1, 1},
      {"the enemy airfield is not ours", 0, {{WP_TAKEOFF, {20000, 79000, 0}}}, 0, 0},
  };
  for (const Case& c : cases) {
    AircraftMissionClass* f = nullptr;
    AddFlight(&f);
    f->m_Flags = c.flags;
    // The position is always nearest area 0, so a home of 1 can come only from the route.
    f->m_Position = PositionClass(2000, 0, 0);
    SetRoute(f, c.route);
    manager->Generator().FindAircraftMissionBases(f);
    EXPECT_EQ(c.home, f->m_HomeArea) << c.what;
    EXPECT_EQ(c.landing, f->m_LandingArea) << c.what;
  }
  AircraftMissionClass* carrier = nullptr;
  AddFlight(&carrier);
  carrier->m_Flags = FLIGHT_CARRIER_BASED;
  // The carrier flight has neither a route nor a set position here; its flag alone must stop the
  // search.
  manager->Generator().FindAircraftMissionBases(carrier);
  EXPECT_EQ(-1, carrier->m_HomeArea) << "carrier flights keep no airfield";
}

}  // namespace

namespace {

TEST_F(FlightSetupTest, AltitudeBandsFollowTheMissionTypeRoleAndCeiling) {
  struct Case {
    const char* what;
    int mission, role, size;
    float ceiling;
    std::set<int> allowed;
  } cases[] = {
      {"a strike of a role other than 2 always ends low", MISSION_STRIKE, AIRCRAFT_ATTACK, 4, 15000, {ALTITUDE_LOW}},
      {"CAS of a fighter", MISSION_CAS, AIRCRAFT_FIGHTER, 2, 15000, {ALTITUDE_LOW}},
      {"a sweep below the High altitude stays normal", MISSION_SWEEP, AIRCRAFT_FIGHTER, 2, 5000, {ALTITUDE_NORMAL}},
      {"a sweep may go high", MISSION_SWEEP, AIRCRAFT_FIGHTER, 2, 30000, {ALTITUDE_NORMAL, ALTITUDE_HIGH}},
      {"a bomber's strike", MISSION_STRIKE, AIRCRAFT_BOMBER, 4, 30000,
       {ALTITUDE_NORMAL, ALTITUDE_HIGH, ALTITUDE_VERY_HIGH}},
      {"an escort", MISSION_ESCORT, AIRCRAFT_FIGHTER, 2, 30000, {ALTITUDE_NORMAL}},
  };
  // The seed is fixed so that the random choices, and with them the sets compared below, repeat
  // from run to run.
  g_Shell.rnd->rndSetSeed(3);
  for (const Case& c : cases) {
    // The flights share type 0 of the fixture, so role and ceiling are set anew for each case.
    aircraftTypes.types[0]->mission.aircraftRole = static_cast<int16_t>(c.role);
    aircraftTypes.types[0]->flightControl.ceiling = c.ceiling;
    std::set<int> seen;
    // Bands are drawn at random, so 200 flights give each allowed band ample chance to appear.
    for (int i = 0; i < 200; ++i) {
      AircraftMissionClass* f = nullptr;
      AddFlight(&f);
      f->m_MissionType = static_cast<int16_t>(c.mission);
      f->m_Size = static_cast<int16_t>(c.size);
      manager->Generator().ChooseAltitudeBand(f);
      seen.insert(f->m_AltitudeBand);
    }
    // Comparing whole sets checks both directions: no other band may appear, and every allowed one
    // must.
    EXPECT_EQ(c.allowed, seen) << c.what;
  }
}

TEST_F(FlightSetupTest, FlightsSharingAnAirfieldStartInTheAirStackedAboveLow) {
  // The player and three flights from airfield 0, one from airfield 1.
  std::vector<AircraftMissionClass*> flights;
  // Flights 0, 1 and 3 share airfield 0, and flights 2 and 4 share airfield 1. Flight 0 becomes
  // the player.
  for (int home : {0, 0, 1, 0, 1}) {
    AircraftMissionClass* f = nullptr;
    AddFlight(&f);
    f->m_HomeArea = home;
    f->m_Flags |= FLIGHT_START_ON_GROUND;
    SetRoute(f, {{WP_TAXI, {0, 0, 0}}, {WP_TAKEOFF, {0, 0, 0}}, {WP_DEPART, {0, 0, 1000}}, {WP_WAYPOINT, {0, 9, 3000}}});
    // Only the departure point is given this speed, so finding 150 on the taxi and take-off
    // waypoints later shows that it was carried back to them.
    f->m_Waypoints[2].m_Speed = 150;
    flights.push_back(f);
  }
  manager->Data().m_PlayerFlight = 0;
  manager->Generator().SeparateSharedBases();
  EXPECT_TRUE(flights[0]->m_Flags & FLIGHT_START_ON_GROUND) << "the player keeps the runway";
  EXPECT_TRUE(flights[2]->m_Flags & FLIGHT_START_ON_GROUND) << "first from its field";
  EXPECT_FALSE(flights[4]->m_Flags & FLIGHT_START_ON_GROUND) << "second from field 1";
  EXPECT_DOUBLE_EQ(600, flights[1]->m_Waypoints[0].m_Position.z) << "Low";
  // Flight 3 is the second one moved from its field, so it sits one step of 300 above flight 1.
  EXPECT_DOUBLE_EQ(900, flights[3]->m_Waypoints[0].m_Position.z) << "Low + StackAltDiff";
  // The stack starts again for each airfield: flight 4 is the first one moved from field 1 and
  // gets 600, not a third level.
  EXPECT_DOUBLE_EQ(600, flights[4]->m_Waypoints[2].m_Position.z);
  for (int i = 0; i <= 2; ++i) {
    EXPECT_EQ(WP_WAYPOINT, flights[1]->m_Waypoints[i].m_Type) << i;
    EXPECT_FLOAT_EQ(150, flights[1]->m_Waypoints[i].m_Speed) << "the first air waypoint's speed";
  }
  // Waypoint 3 was already in the air at 3000 and must not be pulled down to the stack.
  EXPECT_DOUBLE_EQ(3000, flights[1]->m_Waypoints[3].m_Position.z) << "the rest stays";
  // The aircraft entries carry their own ground-start mark, which must be cleared along with the
  // flight's flag.
  EXPECT_EQ(0, flights[1]->m_Aircraft[0].groundStart);
}

TEST_F(FlightSetupTest, RatingsGroupsAndElementsFollowTheirTables) {
  // The expected rating depends on more than the mission type: two CAS flights of four differ only
  // in subtype and get 25 and 40.
  struct Rating {
    int mission, subType, size, expected;
  } ratings[] = {{MISSION_STRIKE, 0, 4, 100}, {MISSION_CAS, SUBTYPE_CAS_DEFENSIVE, 4, 25}, {MISSION_CAS, 0, 4, 40},
                 {MISSION_SEAD, 0, 3, 6},     {MISSION_ANTI_SHIP, 0, 4, 1},              {MISSION_TRAINING, 0, 2, 0},
                 {MISSION_CAP, 0, 2, 50}};
  for (const Rating& r : ratings) {
    AircraftMissionClass* f = nullptr;
    AddFlight(&f);
    f->m_MissionType = static_cast<int16_t>(r.mission);
    f->m_MissionSubType = static_cast<int16_t>(r.subType);
    f->m_Size = static_cast<int16_t>(r.size);
    manager->Generator().SetDefaultRatingForSuccess(f);
    EXPECT_EQ(r.expected, f->m_RatingForSuccess) << r.mission;
  }
  // Elements are whole groups of the second argument and a remainder is dropped, so five aircraft
  // in twos make 2.
  EXPECT_EQ(1, MissionGeneratorClass::FormationElementCount(2, 2));
  EXPECT_EQ(2, MissionGeneratorClass::FormationElementCount(5, 2));
  EXPECT_EQ(3, MissionGeneratorClass::FormationElementCount(6, 2));
  g_Shell.rnd->rndSetSeed(11);
  std::set<int> three, two, one;
  // Enough draws that every possible multiple turns up, since the sets below must match exactly.
  for (int i = 0; i < 300; ++i) {
    three.insert(manager->Generator().RandomGroupMultiple(3, 2, 5));
    two.insert(manager->Generator().RandomGroupMultiple(2, 2, 5));
    one.insert(manager->Generator().RandomGroupMultiple(1, 2, 5));
  }
  // With 3 as the first argument the result is two to four times the second one. With 2 it is one
  // or two times the second, and with 1 it is one or two times the third.
  EXPECT_EQ((std::set<int>{4, 6, 8}), three);
  EXPECT_EQ((std::set<int>{2, 4}), two);
  EXPECT_EQ((std::set<int>{5, 10}), one);
}

TEST_F(FlightSetupTest, AGroundAttackStandsBackFromTheAreaAndDrivesAtIt) {
  groundTypes.names = {"Tank"};
  LandunitTypeClass* tank = nullptr;
  groundTypes.GetType(0, &tank);
  // Set to a value the test can recognise, as the group's speed is expected to come from its type.
  tank->movement.maxRoadSpeed = 12;
  GroundMissionClass g{};
  g.m_GroundType = 0;
  // Larger than a group may be, so the test can see the size being cut down.
  g.m_Size = 40;
  // The group starts 19 km north of the town, so standing back from the area means moving further
  // north.
  g.m_Position = PositionClass(20000, 20000, 5);
  g.m_Alignment = kFriendly;
  int index = manager->Generator().AddGroundMission(g, 2, 4, 1);  // at the town (20 km, 1 km)
  ASSERT_EQ(0, index);
  GroundMissionClass* added = manager->GetGroundMission(0);
  EXPECT_NEAR(20000, added->m_Position.x, 1e-6);
  // The group moves from 20000 to 22000, a stand-off of 2 km.
  EXPECT_NEAR(22000, added->m_Position.y, 1e-6) << "GroundAttackDist back from the start, away from the area";
  // Heading 0 points toward +y, so half a turn faces the town.
  EXPECT_NEAR(M_PI, added->m_Heading, 1e-6) << "facing south to the area";
  EXPECT_EQ(2, added->m_WaypointCount);
  // The waypoint keeps the original position, so the group drives forward from where it now
  // stands.
  EXPECT_DOUBLE_EQ(20000, added->m_Waypoints[1].m_Position.y) << "both at the old position";
  EXPECT_EQ(1, added->m_Objective);
  EXPECT_FLOAT_EQ(12, added->m_Speed);
  EXPECT_LE(added->m_Size, 31) << "sized within the formation, never 40";
  EXPECT_GE(added->m_Size, 1);
  GroundMissionClass none{};
  // The list holds a single type, so index 5 does not exist; the call must return -1 and log the
  // reason.
  none.m_GroundType = 5;
  EXPECT_EQ(-1, manager->Generator().AddGroundMission(none, 2, 4, 1));
  EXPECT_TRUE(Logged("Invalid LandunitType"));
}

}  // namespace

namespace {

TEST_F(FlightSetupTest, MoreAircraftThanTaxiPointsLineUpBehindTheLastOneTwentyMetresApart) {
  AircraftMissionClass* f = nullptr;
  AddFlight(&f);
  f->m_Size = 6;
  f->m_HomeArea = 0;
  f->m_Flags |= FLIGHT_START_ON_GROUND;
  // The formation is laid out first and the ground placement then moves the aircraft onto the
  // field.
  manager->PlaceAircraftInFormation(f);
  manager->PlaceAircraftOnGround(f);
  // The fixture's field: take-off tail at (0, -900), taxi-tail points 30 and 60 m behind it,
  // 40 m to the side, all facing north.
  const MissionAircraftEntry* a = f->m_Aircraft;
  // The first aircraft takes the runway and the next two take the taxi points, which leaves three
  // for the line behind.
  EXPECT_DOUBLE_EQ(-900, a[0].position[1]);
  EXPECT_DOUBLE_EQ(40, a[1].position[0]);
  EXPECT_DOUBLE_EQ(-960, a[2].position[1]);
  for (int i = 3; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(40, a[i].position[0]) << i;
    // The line goes on from the last taxi point at -960: aircraft 3 stands at -980, 4 at -1000 and
    // 5 at -1020.
    EXPECT_NEAR(-960 - 20.0 * (i - 2), a[i].position[1], 1e-3) << i;
    EXPECT_EQ(1, a[i].groundStart);
  }
  EXPECT_TRUE(Logged("Area1 has 2 taxi points for 6 aircraft"));
  // Checks every pair once, so no two aircraft overlap wherever they were placed.
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j)
      EXPECT_GE(std::hypot(a[i].position[0] - a[j].position[0], a[i].position[1] - a[j].position[1]), 15) << i << j;
}

TEST_F(FlightSetupTest, ALoneAircraftOfALoadedMissionStaysWhereItIsButAGeneratedOneTakesTheRunway) {
  // The two passes differ only in the generated mark, so that alone decides where the aircraft
  // stands.
  for (int generated : {0, 1}) {
    manager->Data().m_Generated = static_cast<int16_t>(generated);
    AircraftMissionClass* f = nullptr;
    AddFlight(&f);
    f->m_HomeArea = 0;
    f->m_Flags |= FLIGHT_START_ON_GROUND;
    // Away from every point of the field, so an aircraft left in place cannot be mistaken for one
    // that was moved.
    f->m_Position = PositionClass(123, 456, 0);
    manager->PlaceAircraftOnGround(f);
    // The take-off tail lies at -900, while 456 is the flight's own position.
    EXPECT_DOUBLE_EQ(generated ? -900 : 456, f->m_Aircraft[0].position[1]) << generated;
  }
  AircraftMissionClass* f = nullptr;
  AddFlight(&f);
  // One more than a formation may hold, to test the upper bound from just outside it.
  f->m_Size = 32;
  manager->PlaceAircraftInFormation(f);
  EXPECT_EQ(31, f->m_Size) << "a record's 32 is placed as 31";
}

}  // namespace
