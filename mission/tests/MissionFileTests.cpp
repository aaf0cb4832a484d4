// Mission files loaded into the mission manager's mission data.
#include <gtest/gtest.h>

#include <cmath>

#include "ManagerTestSupport.h"
#include "MissionWords.h"

namespace {

using missiontest::kEnemy;
using missiontest::kFriendly;
using missiontest::writeFile;

// Two flights of the sample type, a FAC flight and a ground group, over a small target file.
const char* const kMission = R"(
[MissionHeader]
AircraftType=tiira
MissionMap=testmap
StartTime=23:59:30
StartDate=6/15/1972
MissionType=cas
MissionSummary=Two pairs over the coast.
[MissionData]
PlayerMissionID=1
PlayerPositionID=2
MissionNumber=7
AdjustBaseWaypoint=TRUE
FriendlyAirActivity=3
AmbientSound=Wind
MissionScript=Test.MSR
[Weather]
WeatherType=BROKEN
WeatherAlt=3000
HighLayerAlt=9000
StartWindDirection=90
StartWindSpeed=5
[AircraftMission001]
AircraftType=Tiira
Name=Blue One
Alignment=FRIENDLY
MissionType=CAS
Size=2
Position=20000,20000,1000
Heading=90
Speed=200
AircraftNumber=98
Aircraft[02].KillMarking=3
Squadron=HavK 21
TargetArea=Depot
Waypoint[01].Position=22000,20000,1000
Waypoint[02].Position=26000,20000,1000
Waypoint[02].Speed=100
Waypoint[02].Objective=TRUE
Waypoint[02].GotoWaypoint=9
Waypoint[03].Position=30000,20000,1000
Waypoint[03].Command=INITIAL_POINT
Waypoint[03].GotoWaypoint=1
StartWaypoint=99
[AircraftMission002]
AircraftType=Kestrel
Name=red one
Alignment=ENEMY
MissionType=STRIKE
TargetArea=2
ObjectiveID=3
Size=32
Position=40000,20000,2000
[AircraftMission003]
AircraftType=Unknown
Size=4
[AircraftMission004]
AircraftType=Tiira
Name=Spotter
Alignment=FRIENDLY
MissionType=FAC
TargetAreaID=1
[AircraftMission006]
AircraftType=Tiira
Name=Never read
[GroundMission001]
LandunitType=Fieldtruck
Name=Convoy
Size=3
Alignment=ENEMY
ObjectNumber=4
Waypoint[01].Position=1,2,0
Waypoint[01].Command=attack_position
[GroundMission002]
LandunitType=Patrolboat
Shipunit=TRUE
MobileObject=FALSE
ShipNumber=12
ObjectNumber=40
[GroundMission003]
LandunitType=NoSuchType
[GroundMission004]
LandunitType=Fieldtruck
Size=0
[Callsign]
GroundCallsignID=3
)";

// Areas count from 1 in the file and from 0 in the mission data, so Depot, area 2, appears as
// index 1 in the tests below.
const char* const kTargets = R"(
[TargetArea001]
Name=Base
Position=24000,20000
[TargetArea002]
Name=Depot
Position=40000,20000
[TargetArea003]
Name=Town
Position=26000,21000
)";

// Each test starts with the target file, the squadron list, a started manager and Test.MSN in
// place, but with nothing loaded: the test chooses when to load and under what name.
class MissionFileTest : public missiontest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    Write("Targets.ini", kTargets);
    ter.SetFiles(dir.Path(), "Targets.ini", "", "");
    // The squadron list is read at the manager's init, so it must be written before Start.
    // Test.MSN can follow, since it is read when a mission is loaded.
    writeFile(mmg.pilots + "/SquadronList.ini", "[Squadron001]\nName=HavK 11\n[Squadron002]\nName=HavK 21\n");
    Start("[MissionControl]\n[Waypoint]\nTaxiTime=40\n");
    WriteMission("Test.MSN", kMission);
  }
  MissionDataClass& Data() { return manager->Data(); }
  // The index counts from 0: Flight(0) is section AircraftMission001.
  AircraftMissionClass* Flight(int n) { return manager->GetAircraftMission(n); }
  // The test mission with some lines replaced or added.
  void LoadVariant(const std::string& from, const std::string& to, const char* name = "Variant") {
    // Each variant starts again from the unchanged mission text, so changes from earlier calls
    // don't add up.
    std::string text = kMission;
    size_t at = text.find(from);
    // A failed assertion leaves this helper, not the calling test. The variant then isn't loaded
    // and the mission of the previous load stays in place.
    ASSERT_NE(std::string::npos, at) << from;
    // Just the first match is replaced, so a text that occurs in several sections must be given
    // long enough to single out the wanted one.
    text.replace(at, from.size(), to);
    WriteMission(std::string(name) + ".MSN", text);
    manager->msnLoadMission(name);
  }
};

TEST_F(MissionFileTest, TheHeaderAndMissionDataAreRead) {
  // The file is Test.MSN and the name is given in lower case, so the lookup doesn't depend on
  // case. The stored mission name keeps the case of the caller.
  manager->msnLoadMission("test");
  const MissionHeaderClass& h = Data().m_Header;
  EXPECT_EQ(MISSION_MODE_SINGLE, h.m_Mode);
  // Type and map names are put in upper case when read, so the file's tiira and testmap come out
  // as TIIRA and TESTMAP.
  EXPECT_STREQ("TIIRA", h.m_AircraftType);
  EXPECT_STREQ("TESTMAP", h.m_MissionMap);
  EXPECT_EQ(23, h.m_StartTime.m_Hour);
  EXPECT_EQ((DateClass{}.Set(1972, 6, 15)), h.m_StartDate);
  EXPECT_EQ(MISSION_CAS, h.m_MissionType);
  ASSERT_NE(nullptr, h.m_Summary);
  EXPECT_STREQ("Two pairs over the coast.", h.m_Summary);
  EXPECT_STREQ("test", Data().m_Name) << "the file title of the name as given";
  EXPECT_EQ(0, Data().m_AircraftType);
  // The player's flight and position are written from 1 and kept from 0: PlayerMissionID=1 is
  // flight 0 and PlayerPositionID=2 is position 1.
  EXPECT_EQ(0, Data().m_PlayerFlight);
  EXPECT_EQ(1, Data().m_PlayerPosition);
  EXPECT_EQ(7, Data().m_MissionNumber);
  EXPECT_EQ(1, Data().m_AdjustBaseWaypoint);
  EXPECT_EQ(0, Data().m_Generated);
  // A callsign number is lowered by one too, so GroundCallsignID=3 becomes 2. The FAC callsign has
  // no key in the file and stays 0.
  EXPECT_EQ(2, Data().m_GroundCallsign);
  EXPECT_EQ(0, Data().m_FacCallsign);
  EXPECT_STREQ("Test.MSR", manager->Script().GetFile());
  EXPECT_STREQ("TESTMAP", manager->msnGetMissionMap());
  EXPECT_EQ(3, manager->World().GetTargetAreaCount()) << "the terrain's targets are loaded";
  // Loading has to select the terrain before the target areas are read, because the areas come
  // from that terrain's files.
  EXPECT_EQ("TESTMAP", ter.selected.back());
  EXPECT_EQ(kFriendly, manager->msnGetPlayerSide());
  EXPECT_EQ(1, manager->msnStartMission());
}

TEST_F(MissionFileTest, FixedWeatherIsReadAndRandomWeatherIsDrawnFromTheClimate) {
  manager->msnLoadMission("Test");
  // The stored weather type is one lower than the WEATHER_ constant, so the two must not be
  // compared directly.
  EXPECT_EQ(WEATHER_BROKEN - 1, Data().m_WeatherType);
  EXPECT_FLOAT_EQ(3000.0f, Data().m_WeatherAlt);
  EXPECT_FLOAT_EQ(0.0f, Data().m_HighLayerAlt) << "read only with a high layer";
  // The file gives the wind direction in degrees and the data keeps radians: 90 becomes pi/2.
  EXPECT_NEAR(M_PI / 2, Data().m_StartWindDirection, 1e-6);

  LoadVariant("WeatherType=BROKEN", "WeatherType=RANDOM");
  EXPECT_EQ(WEATHER_CLEAR - 1, Data().m_WeatherType) << "the test terrain's climate has no cloud at all";
  // The condition is turned into a number for the comparison: a high layer altitude above 0 gives
  // the expected 0, anything else gives 1 and fails.
  EXPECT_FLOAT_EQ(0.0f, Data().m_HighLayerAlt > 0 ? 0.0f : 1.0f) << "drawn, not read";
  EXPECT_GE(Data().m_WeatherThickness, 200.0f) << "clear skies draw a thickness above 200 m";
  // The wind is kept in metres per second, so the limit of 5 knots is about 2.57 here.
  EXPECT_LE(Data().m_StartWindSpeed, 5 * 0.514444f) << "and at most 5 knots of wind";

  LoadVariant("WeatherType=BROKEN", "WeatherType=BROKEN\nHasHighLayer=TRUE");
  // The same HighLayerAlt=9000 that was ignored above now counts, since HasHighLayer switches the
  // key on.
  EXPECT_FLOAT_EQ(9000.0f, Data().m_HighLayerAlt);
}

TEST_F(MissionFileTest, FlightsKeepTheirSectionNumbersAndStopAtTheFirstGap) {
  manager->msnLoadMission("Test");
  ASSERT_EQ(4, Data().m_Flights.GetCount()) << "section 006 follows a gap";
  // The place is kept so that later flights don't move up: other parts of the file refer to
  // flights by section number. A reader must therefore expect entries whose aircraft type is -1.
  EXPECT_EQ(0, Flight(2)->m_Size) << "an unknown type keeps its place with the defaults";
  EXPECT_EQ(-1, Flight(2)->m_AircraftType);
  EXPECT_STREQ("BLUE ONE", Flight(0)->m_Name);
  EXPECT_STREQ("RED ONE", Flight(1)->m_Name);
  EXPECT_EQ(kEnemy, Flight(1)->m_Alignment);
  EXPECT_EQ(100, Flight(0)->m_RandomChance);
  EXPECT_EQ(50, Flight(0)->m_RatingForSuccess);
  EXPECT_EQ(0, Flight(0)->m_Formation) << "a formation not in the list is formation 0";
  // Unlike flights and areas, a squadron keeps its number from 1: HavK 21 is the second in the
  // list and is stored as 2.
  EXPECT_EQ(2, Flight(0)->m_Squadron) << "a squadron by its name in the squadron list";
  EXPECT_NEAR(M_PI / 2, Flight(0)->m_Heading, 1e-6);
  EXPECT_EQ(SKILL_NORMAL, Flight(0)->m_TrainingStandard);
  EXPECT_EQ(0, Flight(0)->m_TextureSet);
}

// A waypoint without a Size takes MissionControl.ini's size for flights or for ground groups
// (a radius of 0 is never reached); a Size given, 0 included, stands.
TEST_F(MissionFileTest, AWaypointWithoutASizeTakesTheMissionControlSize) {
  // This ends the first manager and makes a new one that reads the new waypoint sizes at its init.
  // The mission and target files written in SetUp are still there for the load that follows.
  Start("[MissionControl]\n[Waypoint]\nAircraftWaypointSize=1500\nLandunitWaypointSize=200\n");
  LoadVariant("Waypoint[03].Position=30000,20000,1000", "Waypoint[03].Position=30000,20000,1000\nWaypoint[03].Size=300");
  // This pointer belongs to the mission just loaded. After the next load the flight is asked for
  // again, since the list has been filled anew.
  AircraftMissionClass* f = Flight(0);
  ASSERT_EQ(3, f->m_WaypointCount);
  EXPECT_FLOAT_EQ(1500.0f, f->m_Waypoints[0].m_Size);
  EXPECT_FLOAT_EQ(300.0f, f->m_Waypoints[2].m_Size);
  GroundMissionClass* convoy = manager->GetGroundMission(0);
  ASSERT_NE(nullptr, convoy);
  ASSERT_EQ(1, convoy->m_WaypointCount);
  EXPECT_FLOAT_EQ(200.0f, convoy->m_Waypoints[0].m_Size);
  LoadVariant("Waypoint[01].Position=22000,20000,1000", "Waypoint[01].Position=22000,20000,1000\nWaypoint[01].Size=0");
  EXPECT_FLOAT_EQ(0.0f, Flight(0)->m_Waypoints[0].m_Size) << "a Size given stands";
}

TEST_F(MissionFileTest, TargetAreasResolveByNameThenNumberThenTargetAreaID) {
  manager->msnLoadMission("Test");
  EXPECT_EQ(1, Flight(0)->m_TargetArea) << "by name";
  // No area is named 2, so the text falls through to the number and gives index 1.
  EXPECT_EQ(1, Flight(1)->m_TargetArea) << "the number 2";
  EXPECT_EQ(0, Flight(3)->m_TargetArea) << "TargetAreaID 1";
  LoadVariant("TargetArea=Depot", "TargetArea=3");
  EXPECT_EQ(2, Flight(0)->m_TargetArea);
  // A TargetArea of 0 names no area and is no valid number, so the search goes on to TargetAreaID,
  // where 3 gives index 2.
  LoadVariant("TargetArea=Depot", "TargetArea=0\nTargetAreaID=3");
  EXPECT_EQ(2, Flight(0)->m_TargetArea);
}

TEST_F(MissionFileTest, WaypointsTakeTheirKeysAndTheFlightsDefaults) {
  manager->msnLoadMission("Test");
  AircraftMissionClass* f = Flight(0);
  ASSERT_EQ(3, f->m_WaypointCount);
  EXPECT_FLOAT_EQ(200.0f, f->m_Waypoints[0].m_Speed) << "the flight's speed without a Speed key";
  EXPECT_FLOAT_EQ(100.0f, f->m_Waypoints[1].m_Speed);
  EXPECT_EQ(WAYPOINT_OBJECTIVE, f->m_Waypoints[1].m_Flags);
  // GotoWaypoint counts from 1. With three waypoints 9 has no target and becomes -1, while 1
  // becomes index 0.
  EXPECT_EQ(-1, f->m_Waypoints[1].m_Goto) << "a go-to off the route";
  EXPECT_EQ(0, f->m_Waypoints[2].m_Goto);
  EXPECT_EQ(WP_INITIAL_POINT, f->m_Waypoints[2].m_Type);
  // A start past the end is pulled back to the last of the three waypoints, index 2, instead of
  // being refused.
  EXPECT_EQ(2, f->m_StartWaypoint) << "99 is the last waypoint";
  // Arrival times from the flight's position: 2000 m at 200 m/s, 4000 m at 100 m/s, 4000 m at 200.
  EXPECT_FLOAT_EQ(10.0f, f->m_Waypoints[0].m_ArrivalTime);
  // Times add up along the route: 10 s for the first leg, then 10 + 40 = 50, then 50 + 20 = 70. A
  // leg uses the speed of the waypoint it leads to.
  EXPECT_FLOAT_EQ(50.0f, f->m_Waypoints[1].m_ArrivalTime);
  EXPECT_FLOAT_EQ(70.0f, f->m_Waypoints[2].m_ArrivalTime);

  LoadVariant("StartWaypoint=99", "StartWaypoint=0");
  EXPECT_EQ(0, Flight(0)->m_StartWaypoint);
  // Waypoint reading ends at the first number without a position, so waypoint 03 is lost although
  // its keys are still in the file.
  LoadVariant("Waypoint[02].Position=26000,20000,1000", "");
  EXPECT_EQ(1, Flight(0)->m_WaypointCount) << "waypoint 02 missing leaves one";
  EXPECT_EQ(0, Flight(0)->m_StartWaypoint) << "StartWaypoint is read only with three or more";

  std::string many;
  // Numbers 4 to 20 follow on from the three in the file without a gap, so it is the limit of the
  // array that ends the reading. The key needs two digits, hence %02d.
  for (int i = 4; i <= 20; ++i) {
    char line[64];
    snprintf(line, sizeof line, "Waypoint[%02d].Position=1,1,1\n", i);
    many += line;
  }
  LoadVariant("StartWaypoint=99", many);
  EXPECT_EQ(MISSION_WAYPOINTS, Flight(0)->m_WaypointCount);
}

TEST_F(MissionFileTest, TheAircraftEntriesComeFromTheFlight) {
  manager->msnLoadMission("Test");
  AircraftMissionClass* blue = Flight(0);
  const MissionAircraftEntry& second = blue->m_Aircraft[1];
  EXPECT_EQ(0, second.typeIndex);
  // The flight's AircraftNumber is the first aircraft's number and the others count on from it:
  // 98, 99, then 0. The third entry is numbered although the flight's size is 2.
  EXPECT_EQ(98, blue->m_Aircraft[0].textureKey[2]);
  EXPECT_EQ(99, second.textureKey[2]);
  EXPECT_EQ(0, blue->m_Aircraft[2].textureKey[2]) << "aircraft numbers wrap at 100";
  EXPECT_EQ(3, second.textureKey[3]) << "a per-aircraft kill marking";
  // An entry combines the flight's side with the flag for aircraft, and no other bit is set.
  EXPECT_EQ(kFriendly | g_Mission.flags.air, second.flags);
  EXPECT_DOUBLE_EQ(1000.0, second.position[2]);
  EXPECT_EQ(100, second.fuelPercent);
  EXPECT_EQ(6, second.m_TracerMixRatio);
  EXPECT_EQ(-1, second.GetStation(0).m_WeaponType);
  // Each entry knows its own index in the flight, counted from 0.
  EXPECT_EQ(1, second.m_OwnIndex);
  EXPECT_EQ(31, Flight(1)->m_Size) << "32 aircraft are placed as 31";
}

TEST_F(MissionFileTest, MissionTypesAdjustTheObjective) {
  manager->msnLoadMission("Test");
  // A strike's objective is the encoded target: area in the low bits, the target above it.
  EXPECT_EQ(0x40000000 | (2 << 16) | 1, Flight(1)->m_Objective);
  LoadVariant("ObjectiveID=3", "ObjectiveID=301");
  // Target 301 is index 300, or 0x12C, which needs more than eight bits. Its low byte 0x2C goes to
  // bits 16 to 23 and the remaining 1 to bit 24, which turns 0x40 into 0x41: the result is
  // 0x412C0001.
  EXPECT_EQ(static_cast<int32_t>(0x41000000u | (300 & 0xFF) << 16 | 1), Flight(1)->m_Objective);
  LoadVariant("MissionType=STRIKE", "MissionType=BALLOON_BUSTING");
  EXPECT_EQ(1, Flight(1)->m_Objective);
  LoadVariant("MissionType=STRIKE", "MissionType=SEAD\nRatingForSuccess=50");
  // For SEAD the objective is a count of air defences in the area and not an encoded target, so an
  // area without guns gives 0.
  EXPECT_EQ(0, Flight(1)->m_Objective) << "no air defences are placed yet";
}

// Each side's air-defence activity from the file wakes or silences its areas' guns before the
// flights are read, so a SEAD flight counts only the guns left awake.
TEST_F(MissionFileTest, EachSideTakesItsAirDefenceActivityFromTheFile) {
  // The target types are needed to make a gun of each Target entry, and the type AAA is what makes
  // it count as air defence.
  Write("Types.ini", "[TargetType001]\nName=Gun\nTargetType=AAA\n");
  Write("Targets.ini",
        "[TargetArea001]\nName=Base\nPosition=24000,20000\nAlignment=FRIENDLY\nTarget[001].Type=Gun\n"
        "[TargetArea002]\nName=Depot\nPosition=40000,20000\nAlignment=ENEMY\nTarget[001].Type=Gun\n"
        "Target[002].Type=Gun\nTarget[002].Offset=50,0\n");
  ter.SetFiles(dir.Path(), "Targets.ini", "Types.ini", "");
  // Flight 2 is an enemy flight sent to Depot, an enemy area, so the enemy level decides its
  // objective. With both guns awake the objective is 2, and a rating of 50 percent makes that 1
  // gun for success. Level 1 wakes the two guns just as level 3 does.
  const struct {
    int friendly, enemy;
    int basePresent, depotPresent, objective, rating;
    bool airDefenceFlag;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, false},
      {3, 0, 1, 0, 0, 0, false},
      {0, 3, 0, 2, 2, 1, true},
      {2, 1, 1, 2, 2, 1, true},
  };
  for (const auto& c : cases) {
    const std::string levels = "FriendlyAirDefenseActivity=" + std::to_string(c.friendly) +
                               "\nEnemyAirDefenseActivity=" + std::to_string(c.enemy) + "\n";
    std::string text = kMission;
    // The lengths 18 and 22 are those of the texts searched for, the second with its line break.
    // They must change together with the texts, or the replacement would cut into the next line.
    text.replace(text.find("MissionType=STRIKE"), 18, "MissionType=SEAD\nRatingForSuccess=50");
    text.replace(text.find("FriendlyAirActivity=3\n"), 22, levels);
    WriteMission("Sead.MSN", text);
    manager->msnLoadMission("Sead");
    const std::string where = levels;
    MissionWorldClass& world = manager->World();
    ASSERT_EQ(2, world.GetTargetAreaCount()) << where;
    EXPECT_EQ(c.basePresent, world.GetTargetArea(0)->GetTarget(0)->m_Present) << where;
    // The sum over Depot's two guns shows how many are awake, so waking one of them would not pass
    // for two.
    EXPECT_EQ(c.depotPresent,
              world.GetTargetArea(1)->GetTarget(0)->m_Present + world.GetTargetArea(1)->GetTarget(1)->m_Present)
        << where;
    EXPECT_EQ(c.objective, Flight(1)->m_Objective) << where;
    EXPECT_EQ(c.rating, Flight(1)->m_RatingForSuccess) << where;
    // The flag follows the count: it is set for this flight when its area has at least one gun
    // awake, and clear when the objective is 0.
    EXPECT_EQ(c.airDefenceFlag, (Flight(1)->m_Flags & FLIGHT_AREA_AIR_DEFENSES) != 0) << where;
  }
}

TEST_F(MissionFileTest, TheFriendlyForwardAirControllerServesACasPlayer) {
  manager->msnLoadMission("Test");
  // Spotter, in section 004, is the FAC flight, so both fields hold index 3.
  EXPECT_EQ(3, Data().m_FacFlight);
  EXPECT_EQ(3, Data().m_CasControllerFlight);
  // The player moves to the enemy flight in section 002. Spotter is still in the list, but its
  // side no longer matches, so both fields fall back to -1.
  LoadVariant("PlayerMissionID=1", "PlayerMissionID=2\nPlayerPositionID=1");
  EXPECT_EQ(-1, Data().m_FacFlight) << "no FAC flight for the enemy side";
  EXPECT_EQ(-1, Data().m_CasControllerFlight);
}

TEST_F(MissionFileTest, WithoutNationsOrCallsignsEveryFlightGoesWithoutACallsign) {
  manager->msnLoadMission("Test");
  // Flight 2 is left out because its aircraft type is unknown: it is a placeholder and not a
  // flight that looked for a callsign.
  for (int n : {0, 1, 3}) {
    EXPECT_EQ(-1, Flight(n)->m_CallsignNumber);
    EXPECT_TRUE(Flight(n)->m_Flags & FLIGHT_NO_CALLSIGN);
  }
}

TEST_F(MissionFileTest, GroundGroupsThatCannotBeReadAreLeftOut) {
  manager->msnLoadMission("Test");
  // Section 003 has an unknown type and 004 has no members, and both are dropped without keeping a
  // place. Unlike flights, a group's index therefore doesn't have to follow its section number.
  ASSERT_EQ(2, Data().m_GroundGroups.GetCount());
  GroundMissionClass* convoy = manager->GetGroundMission(0);
  EXPECT_EQ(0, convoy->m_GroundType);
  // A group is mobile unless MobileObject says otherwise. The boat turns it off, which leaves it
  // with the ship flag alone.
  EXPECT_EQ(GROUP_MOBILE, convoy->m_Flags);
  EXPECT_EQ(4, convoy->m_ObjectNumber);
  EXPECT_EQ(3, convoy->m_Size);
  EXPECT_EQ(CMD_ATTACK_POSITION, convoy->m_Waypoints[0].m_Type);
  // The read places the members on the group's formation: each names the group's type (the
  // formation makes no object of an entry without one) and numbers on from the group's number.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(0, convoy->m_Objects[i].typeIndex) << i;
    // With ObjectNumber=4 the three members are numbered 4, 5 and 6.
    EXPECT_EQ(4 + i, convoy->m_Objects[i].objectNumber) << i;
    EXPECT_STREQ(convoy->m_Name, convoy->m_Objects[i].typeName) << i;
  }
  EXPECT_EQ(-1, convoy->m_Objects[3].typeIndex) << "past the group's size";
  GroundMissionClass* boat = manager->GetGroundMission(1);
  EXPECT_EQ(GROUP_SHIP, boat->m_Flags);
  // The boat has both keys, ShipNumber=12 and ObjectNumber=40, and for a ship the first one wins.
  EXPECT_EQ(12, boat->m_ObjectNumber) << "a ship's number before ObjectNumber";
}

// One way to spoil the sample mission: the text to replace, its replacement and the reason
// expected in the log. The name becomes part of the test's name, so it may hold letters, digits
// and underscores but no spaces.
struct Refusal {
  const char* name;
  const char* from;
  const char* to;
  const char* reason;
};

class MissionRefusalTest : public MissionFileTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(MissionRefusalTest, IsLoggedAndLeavesNoMissionToStart) {
  // A good mission is loaded first, so the checks below show that a refusal also clears what was
  // there, and not merely that nothing was added.
  manager->msnLoadMission("Test");
  ASSERT_EQ(1, manager->HasValidMission());
  LoadVariant(GetParam().from, GetParam().to, "Bad");
  EXPECT_TRUE(Logged(std::string("...mission Bad refused: ") + GetParam().reason)) << GetParam().reason;
  EXPECT_EQ(0, manager->HasValidMission());
  EXPECT_EQ(0, Data().m_Flights.GetCount());
  EXPECT_STREQ("", manager->msnGetMissionMap());
  EXPECT_EQ(0, manager->msnStartMission());
}

// Renaming section 001 puts the gap at the very start, so no flight is read at all. Number 5 is
// past the four flights, and number 3 exists but has no aircraft type. Position 3 exceeds the
// flight's size of 2, and position 0 is below the first.
INSTANTIATE_TEST_SUITE_P(
    Missions, MissionRefusalTest,
    ::testing::Values(Refusal{"NoFlight", "[AircraftMission001]", "[NoMission001]", "it has no flight"},
                      Refusal{"PlayerFlightPastTheList", "PlayerMissionID=1", "PlayerMissionID=5",
                              "PlayerMissionID names no flight with an aircraft type"},
                      Refusal{"PlayerFlightUntyped", "PlayerMissionID=1", "PlayerMissionID=3",
                              "PlayerMissionID names no flight with an aircraft type"},
                      Refusal{"PlayerPositionOutside", "PlayerPositionID=2", "PlayerPositionID=3",
                              "PlayerPositionID lies outside the player's flight"},
                      Refusal{"PlayerPositionNegative", "PlayerPositionID=2", "PlayerPositionID=0",
                              "PlayerPositionID lies outside the player's flight"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(MissionFileTest, NamesThatLeaveTheirFoldersAreRefused) {
  // The four names hold a parent folder, a folder, a drive and nothing at all. Test.MSN does
  // exist, so the refusal comes from the form of the name and not from a missing file.
  for (const char* name : {"..\\Test", "Missions/Test", "C:Test", ""}) {
    manager->msnLoadMission(name);
    EXPECT_EQ(0, manager->HasValidMission()) << name;
  }
  EXPECT_TRUE(Logged("...mission ..\\Test refused: not a mission name in the missions folder!"));
  LoadVariant("MissionScript=Test.MSR", "MissionScript=..\\Other\\Test.MSR");
  // A bad script name costs the mission its script, not its validity: the field is left empty, a
  // line is logged and loading goes on. The ambient sound below is treated in the same way.
  EXPECT_EQ(1, manager->HasValidMission());
  EXPECT_STREQ("", manager->Script().GetFile());
  EXPECT_TRUE(Logged("MissionScript=..\\Other\\Test.MSR names a file outside its folder"));
  LoadVariant("AmbientSound=Wind", "AmbientSound=../../x.wav");
  EXPECT_EQ(1, manager->HasValidMission());
  EXPECT_TRUE(Logged("AmbientSound=../../x.wav names a file outside its folder"));
  // A summary that is no plain name is never looked for as a file: it stays the mission's text.
  const std::string outside = std::filesystem::absolute(mmg.missions + "/Brief.txt").string();
  // The file is really written, so a summary left as plain text shows that the path was rejected
  // by its form and not because nothing was found there.
  writeFile(outside, "text");
  for (const std::string& summary : {outside, std::string("..\\Missions\\Brief.txt")}) {
    LoadVariant("MissionSummary=Two pairs over the coast.", "MissionSummary=" + summary);
    ASSERT_NE(nullptr, Data().m_Header.m_Summary);
    EXPECT_EQ(summary, Data().m_Header.m_Summary);
  }
}

TEST_F(MissionFileTest, AHeaderReadAloneLeavesTheLoadedMissionAlone) {
  manager->msnLoadMission("Test");
  WriteMission("Other.MSN", "[MissionHeader]\nMissionMap=elsewhere\nMissionSummary=Another text.\n");
  // The header is the caller's own. Its summary must be kept apart from that of the loaded
  // mission, which is compared again after the call.
  MissionHeaderClass header{};
  EXPECT_EQ(1, manager->msnReadMissionHeader("Other", &header));
  EXPECT_STREQ("ELSEWHERE", header.m_MissionMap);
  EXPECT_STREQ("Another text.", header.m_Summary);
  EXPECT_STREQ("Two pairs over the coast.", Data().m_Header.m_Summary);
  EXPECT_STREQ("TESTMAP", manager->msnGetMissionMap());
  // A file that can't be found is reported by the return value 0.
  EXPECT_EQ(0, manager->msnReadMissionHeader("Missing", &header));
}

TEST_F(MissionFileTest, ASummaryThatNamesAFileLeavesTheTextToTheSummaryBuilder) {
  writeFile(mmg.missions + "/Brief.txt", "text");
  LoadVariant("MissionSummary=Two pairs over the coast.", "MissionSummary=Brief.txt");
  // The pointer is set but the text is empty, which tells a summary held in a file from a missing
  // one. The file must exist in the missions folder before the mission is loaded.
  ASSERT_NE(nullptr, Data().m_Header.m_Summary);
  EXPECT_STREQ("", Data().m_Header.m_Summary);
}

// One leg, measured from the origin to a waypoint of the given type and speed.
struct LegCase {
  const char* name;
  int type;
  float speed;
  double distance;  // metres from the previous point
  float expected;   // seconds
};

TEST_F(MissionFileTest, LegTimesFollowTheWaypointType) {
  // TaxiTime 40 (the test's control file); the other waypoint values default to 0.
  const LegCase cases[] = {
      {"Plain", WP_WAYPOINT, 100, 5000, 50},        {"SlowAsOneMetrePerSecond", WP_WAYPOINT, 0.5f, 30, 30},
      {"Approach", WP_APPROACH, 50, 1000, 20},      {"Taxi", WP_TAXI, 100, 5000, 40},
      {"TakeoffAddsNothingMore", WP_TAKEOFF, 10, 99999, 40}, {"DepartWithoutClimbDistance", WP_DEPART, 10, 500, 0},
  };
  for (const LegCase& c : cases) {
    MissionWaypointClass w{};
    w.m_Type = static_cast<int16_t>(c.type);
    w.m_Speed = c.speed;
    // The waypoint lies 500 m above the start, and the height must not count. With it, the plain
    // leg would be about 5025 m long and take 50.25 s.
    w.m_Position = PositionClass(c.distance, 0, 500);
    EXPECT_FLOAT_EQ(c.expected, manager->GetLegTime(w, PositionClass(0, 0, 0))) << c.name;
  }
}

TEST_F(MissionFileTest, AFlightThatStartsAtItsTakeoffHasNoLegFromItsPosition) {
  AircraftMissionClass flight;
  // The defaults have to be filled in before the test sets its own values, since the time
  // calculation also reads fields that are not set here.
  manager->InitAircraftMission(&flight);
  // The 90 km to the takeoff point would show up as a long first leg if it were counted. The
  // takeoff takes the taxi time of 40 s alone.
  flight.m_Position = PositionClass(90000, 0, 0);
  flight.m_WaypointCount = 2;
  flight.m_Waypoints[0].m_Type = WP_TAKEOFF;
  flight.m_Waypoints[1].m_Position = PositionClass(0, 3000, 0);
  flight.m_Waypoints[1].m_Speed = 150;
  manager->ComputeAircraftMissionWaypointTimes(&flight);
  EXPECT_FLOAT_EQ(40.0f, flight.m_Waypoints[0].m_ArrivalTime);
  // The second leg starts at the takeoff waypoint and not at the flight's position: 3000 m at 150
  // m/s is 20 s, added to the 40 before it.
  EXPECT_FLOAT_EQ(60.0f, flight.m_Waypoints[1].m_ArrivalTime);
}

}  // namespace
