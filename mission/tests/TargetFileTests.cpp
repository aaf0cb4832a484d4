// The terrain's target files read into the mission world, and the target file written back.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

#include <sanitizer/asan_interface.h>

#include "BlockArray.h"
#include "MissionTestSupport.h"
#include "MissionWords.h"
#include "MissionWorld.h"
#include "Os.h"

namespace {

using missiontest::kEnemy;
using missiontest::kFriendly;

// Each type is there for its own branch of the type reader: the runway for the scaled view
// distance, the hangar for a detail level and an animation with a time of 0, the flak for a type
// that a ground object stands for, the road for a flat type with values the reader must replace.
// The tests index the types from 0 in this order, so GetTargetType(3) is the road.
const char* const kTypes = R"(
[TargetType001]
Name=Runway
FullName=Main runway
ModelName=RunwayModel
TargetType=LARGE_RUNWAY
MaxVisibleDist=1000
[TargetType002]
Name=Hangar
FullName=Aircraft hangar
ModelName=HangarModel
TargetType=HANGAR
DetailLevel=2
DamagePoint=2
AnimationID=2
AnimationTime=0
CollisionMesh=HangarMesh
[TargetType003]
Name=Flak
TargetType=AAA
UseLandunit=TRUE
LandunitType=FlakGun
DamagePoint=5
DamagedModel=FlakWreck
AnimationID=3
Effect=Smoke
[TargetType004]
Name=Road
TargetType=MISC
FlatObject=TRUE
CollisionMesh=RoadMesh
DamagePoint=0
MaxVisibleDist=nan
)";

// The sections count from 1 and the tests from 0: Base is area 0, Depot 1 and Town 2. The depot
// has no Target[003], which cuts its list short, and the town's only target names a type that
// kTypes does not have. Only Base names an airfield file, so only its targets are turned into a
// runway's frame.
const char* const kTargets =
    "; edited in the game\r\n"
    "[TargetArea001]\r\n"
    "Name=Base\r\n"
    "Position=24000,20000\r\n"
    "Location=2\r\n"
    "Alignment=FRIENDLY\r\n"
    "Nation=BLUE\r\n"
    "AirfieldDataFile=Base.ini\r\n"
    "NumSquadrons=2\r\n"
    "Target[001].Type=Runway\r\n"
    "Target[001].Heading=90\r\n"
    "Target[002].Type=Hangar\r\n"
    "Target[002].Offset=100,0\r\n"
    "Target[002].Heading=10\r\n"
    "Target[002].RandomChance=75\r\n"
    "Target[002].InactiveYear=1980\r\n"
    "[TargetArea002]\r\n"
    "Name=Depot\r\n"
    "Position=40000,20000\r\n"
    "Alignment=ENEMY\r\n"
    "ActiveDate=06/01/1970\r\n"
    "Target[001].Type=Hangar\r\n"
    "Target[001].ActiveDate=03/15/1971\r\n"
    "Target[002].Type=Flak\r\n"
    "Target[004].Type=Hangar\r\n"
    "Target[005].Type=Hangar\r\n"
    "[TargetArea003]\r\n"
    "Name=Town\r\n"
    "Position=26000,21000\r\n"
    "Target[001].Type=Castle\r\n"
    "Target[001].Offset=5,5\r\n";

// Base names this file in its AirfieldDataFile key. The heading is 0 here and 90 on the runway
// target, so a test can tell which of the two the airfield took.
const char* const kBase = R"(
[Runway001]
Heading=0
Length=4000
Width=60
[Heading09]
DRMModel=Strip09
)";

// EndShow is left out and EnemyBase is written in lower case on purpose. Route001 has three
// positions and two known ends, while Route002 has a single position, too few for a usable route.
const char* const kFront = R"(
[FrontLine]
FriendlyBase=Base
EnemyBase=depot
Position[001]=30000,0
Position[002]=30000,64000
Position[003]=31000,64000
StartShow=2
[Route001]
RouteType=TRUCK
StartArea=Depot
EndArea=Town
RoutePosition[001]=40000,20000
RoutePosition[002]=30000,20500
RoutePosition[003]=26000,21000
[Route002]
RouteType=SHIPPING
StartArea=Base
RoutePosition[001]=1,1
)";

// The files are written afresh for each test, but the world is left unloaded, so a test can still
// change a file, a file name or the view scale before it calls LoadTerrainTargets.
class TargetFileTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    // FlakGun stands second, so a type with LandunitType=FlakGun must come out with ground type 1.
    groundTypes.names = {"Truck", "FlakGun"};
    Write("Types.ini", kTypes);
    Write("Targets.ini", kTargets);
    Write("Base.ini", kBase);
    Write("Front.ini", kFront);
    // The order is folder, target file, type file, front line file. Base.ini is not passed because
    // the target file names it.
    ter.SetFiles(dir.Path(), "Targets.ini", "Types.ini", "Front.ini");
  }
  // The arrays go back to the memory manager while it still runs; pending edits are dropped.
  void TearDown() override {
    // FreeTargetData writes pending edits to the target file before it frees the data, so the flag
    // has to be cleared ahead of it.
    world.m_Changed = 0;
    world.FreeTargetData();
    // FreeTargetData only sets the blocks aside for the next load, so they need this second call
    // to be given back.
    world.ReleaseSpareBlocks();
    MissionTest::TearDown();
  }
  // The fixture's members are destroyed after TearDown, when the memory manager has stopped, so
  // TearDown must leave this world without blocks.
  MissionWorldClass world;
};

TEST_F(TargetFileTest, TypesTakeTheirKeysAndDefaults) {
  // Set before the load, since the loaded type already holds the scaled distance: 1000 x 2 = 2000.
  world.m_ViewScale = 2.0f;
  world.LoadTerrainTargets("Test");
  ASSERT_EQ(4, world.GetTargetTypeCount());
  TargetTypeClass* runway = world.GetTargetType(0);
  EXPECT_STREQ("Main runway", runway->m_FullName);
  EXPECT_EQ(0x1, runway->m_TypeBit);
  EXPECT_FLOAT_EQ(2000.0f, runway->m_MaxVisibleDist) << "scaled by the view-distance scale";
  EXPECT_EQ(TARGET_TYPE_COLLIDABLE, runway->m_Flags) << "collidable unless flat";
  EXPECT_EQ(-1, runway->m_ModelId);
  EXPECT_EQ(-1, runway->m_Animation);

  TargetTypeClass* hangar = world.GetTargetType(1);
  EXPECT_EQ(0x100000, hangar->m_TypeBit) << "an older target kind";
  EXPECT_EQ(TARGET_TYPE_DETAIL_2 | TARGET_TYPE_COLLIDABLE, hangar->m_Flags);
  EXPECT_EQ(-1, hangar->m_Animation) << "an animation time of 0 gives no animation";
  EXPECT_FLOAT_EQ(0.0f, hangar->m_AnimationRate);
  // DamagePoint=2 gives about 1.19e-8, so the tolerance has to lie far below that to mean
  // anything.
  EXPECT_NEAR(1.0 / (2 * 4.2e7), hangar->m_DamageFactor, 1e-15);
  EXPECT_STREQ("HangarMesh", hangar->m_CollisionMesh);

  // A type that a ground object stands for reads none of the damage, model, animation or
  // effect keys, and names its ground type.
  TargetTypeClass* flak = world.GetTargetType(2);
  // The section does hold DamagePoint, DamagedModel, AnimationID and Effect, so the empty values
  // below show that the keys were skipped, not that they were absent.
  EXPECT_EQ(TARGET_TYPE_GROUND_OBJECT | TARGET_TYPE_COLLIDABLE, flak->m_Flags);
  EXPECT_EQ(1, flak->m_GroundType);
  EXPECT_STREQ("", flak->m_DamagedModel);
  EXPECT_STREQ("", flak->m_Effect);
  EXPECT_EQ(-1, flak->m_Animation);
  EXPECT_FLOAT_EQ(0.0f, flak->m_DamageFactor);

  TargetTypeClass* road = world.GetTargetType(3);
  EXPECT_EQ(TARGET_TYPE_FLAT, road->m_Flags);
  EXPECT_STREQ("", road->m_CollisionMesh) << "read only for collidable types";
  EXPECT_FLOAT_EQ(0.0f, road->m_MaxVisibleDist) << "a number that is not finite takes the default";
  // The 0 is replaced by 1, which gives 1 / 4.2e7, about 2.38e-8.
  EXPECT_NEAR(1.0 / 4.2e7, road->m_DamageFactor, 1e-15) << "a damage point of 0 would divide by zero";
  EXPECT_TRUE(Logged("DamagePoint=0 must be above 0"));
}

TEST_F(TargetFileTest, AreasReadTheirTargetsUpToTheFirstMissingNumber) {
  world.LoadTerrainTargets("Test");
  ASSERT_EQ(3, world.GetTargetAreaCount());
  EXPECT_EQ(5, world.GetTargetCount()) << "2 + 2 + 1: targets 004 and 005 of the depot follow a gap";
  EXPECT_EQ(1, world.GetAirfieldCount());

  TargetAreaClass* depot = world.GetTargetArea(1);
  ASSERT_EQ(2, depot->GetTargetCount());
  EXPECT_EQ(kEnemy, depot->m_AlignmentRead);
  EXPECT_EQ((DateClass{}.Set(1970, 6, 1)), depot->m_ActiveDate);
  EXPECT_EQ((DateClass{}.Set(9999, 12, 31)), depot->m_InactiveDate) << "no end date";
  // Locations are stored from 0: the base's Location=2 becomes 1 below, and an area without the
  // key gets -1, which cannot be taken for the first location.
  EXPECT_EQ(-1, depot->m_Location);
  EXPECT_EQ((DateClass{}.Set(1971, 3, 15)), depot->GetTarget(0)->m_ActiveDate);
  EXPECT_EQ(1, depot->GetTarget(1)->m_Index);
  // Neither target of the depot has an offset, and still the radius is 100 and not 0.
  EXPECT_FLOAT_EQ(100.0f, depot->m_Radius);

  TargetAreaClass* base = world.GetTargetArea(0);
  EXPECT_EQ(kFriendly, base->m_AlignmentRead);
  EXPECT_EQ(1, base->m_Location);
  EXPECT_EQ((DateClass{}.Set(1980, 12, 31)), base->GetTarget(1)->m_InactiveDate) << "a year alone ends on 12/31";
  EXPECT_EQ(75, base->GetTarget(1)->m_RandomChance);
  EXPECT_EQ(100, base->GetTarget(0)->m_RandomChance);

  TargetAreaClass* town = world.GetTargetArea(2);
  ASSERT_EQ(1, town->GetTargetCount());
  EXPECT_EQ(nullptr, town->GetTarget(0)->m_Type) << "an unknown type stays without a type";
  // The file gives 5,5 for this target, so a 0 here means that the offset was passed over.
  EXPECT_FLOAT_EQ(0.0f, town->GetTarget(0)->m_OffsetX) << "and nothing else of it is read";
}

// The reader walks each area's keys once: names count as a look-up of the printed name
// ("Target[%03d].Type", any case) would find them, repeated keys keep their first value.
TEST_F(TargetFileTest, EntryKeysAreTakenByTheirExactNamesInAnyCase) {
  // The heading is in degrees. Offset and heading are compared for target 0 only, which is
  // Target[001] wherever it stands in the section: with Target[002] written first there are still
  // two targets, and target 0 is the one with the offset of 5.
  const struct {
    const char* keys;
    int targets;
    float offsetX, heading;
    const char* why;
  } rows[] = {
      {"Target[001].Type=Hangar\nTarget[001].Offset=5,6\nTarget[001].Heading=90\n", 1, 5, 90, "plain"},
      {"TARGET[001].TYPE=Hangar\ntarget[001].offset=5,6\nTarget[001].HEADING=90\n", 1, 5, 90, "any case"},
      {"Target[1].Type=Hangar\n", 0, 0, 0, "not the printed number"},
      {"Target[0001].Type=Hangar\n", 0, 0, 0, "a fourth digit of 0 is no printed number"},
      {"Target[001].Type=Hangar\nTarget[001].Offsets=7,8\n", 1, 0, 0, "a longer field is another key"},
      {"Target[001].Type=Hangar\nTarget[001].Offset=5,6\nTarget[001].Offset=7,8\n", 1, 5, 0, "the first one"},
      {"Target[002].Type=Hangar\nTarget[001].Type=Hangar\nTarget[001].Offset=5,6\n", 2, 5, 0, "in any order"},
      {"Target[001].Type=Hangar\nTarget[001].Offset=nan,6\nTarget[001].Heading=inf\n", 1, 0, 0, "not finite: 0"},
      {"Target[001].Type=Hangar\nTarget[001].Offset=5\n", 1, 0, 0, "one part: none"},
      {"Target[001].Type=Hangar\nTarget[001]Offset=5,6\nTarget[001].=1\nTarget[]Type=x\n", 1, 0, 0,
       "malformed names are no keys of the entry"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    Write("Targets.ini", std::string("[TargetArea001]\nName=Area\nPosition=1,2\n") + r.keys);
    // Without this call the later rows would test the first row's data, as a terrain that is
    // already loaded is not read again. No edit is pending, so freeing does not write over the
    // file made just before.
    world.FreeTargetData();
    world.LoadTerrainTargets("Test");
    ASSERT_EQ(1, world.GetTargetAreaCount());
    TargetAreaClass* area = world.GetTargetArea(0);
    EXPECT_STREQ("Area", area->m_Name);
    ASSERT_EQ(r.targets, area->GetTargetCount());
    // A row that expects no targets has no target 0 to look at.
    if (!r.targets) continue;
    TargetClass* t = area->GetTarget(0);
    ASSERT_NE(nullptr, t->m_Type);
    EXPECT_FLOAT_EQ(r.offsetX, t->m_OffsetX);
    // The world holds radians: 90 degrees become about 1.5708.
    EXPECT_NEAR(r.heading * 3.14159265 / 180, t->m_Heading, 1e-5);
  }
}

// In the file the hangar's offset 100,0 and heading 10 are relative to the runway, which points to
// 90 degrees. The loaded values are relative to the area, so both must have been turned by the
// runway's heading.
TEST_F(TargetFileTest, TargetsAfterTheRunwayOfAnAirfieldAreaStandInTheRunwaysFrame) {
  world.LoadTerrainTargets("Test");
  TargetAreaClass* base = world.GetTargetArea(0);
  TargetClass* runway = base->GetTarget(0);
  TargetClass* hangar = base->GetTarget(1);
  EXPECT_NEAR(M_PI / 2, runway->m_Heading, 1e-6);
  // 100 m to the right of a runway that runs east is 100 m south of the centre.
  EXPECT_NEAR(0.0, hangar->m_OffsetX, 1e-3);
  // Headings run clockwise from north, so the right-hand side of heading h is the direction (cos
  // h, -sin h). For 90 degrees that is (0, -1), and 100 m along it give (0, -100).
  EXPECT_NEAR(-100.0, hangar->m_OffsetY, 1e-3);
  // The headings add up: 90 of the runway and 10 of the hangar.
  EXPECT_NEAR(100 * M_PI / 180, hangar->m_Heading, 1e-5);

  ASSERT_NE(nullptr, base->m_Airfield);
  AirfieldClass* airfield = base->m_Airfield;
  // This points into the area's own target list, so it is valid only as long as the target data
  // is.
  EXPECT_EQ(runway, airfield->m_ReferenceRunway);
  EXPECT_EQ(0, airfield->m_AreaIndex);
  // The town is about 2236 m away (2000 east, 1000 north) and the depot 16000 m.
  EXPECT_EQ(2, airfield->m_ParentArea) << "the nearest area without a runway: the town";
  EXPECT_EQ(2, airfield->m_NumSquadrons);
  EXPECT_NEAR(M_PI / 2, airfield->m_Runways[0].m_Heading, 1e-6) << "the runway takes the reference heading";
  EXPECT_STREQ("Strip09", airfield->m_RunwayModel);
  EXPECT_FLOAT_EQ(2005.0f, base->m_Radius) << "half the 4 km runway and 5 m";
  // The runway type sets 1000 m and the view scale is left alone in this test, so the square is
  // 1000 x 1000.
  EXPECT_FLOAT_EQ(1.0e6f, base->m_ViewDistanceSquared) << "the runway's visible distance";
}

TEST_F(TargetFileTest, TheFrontLineNamesTheBasesAndTheRoutesTheirEnds) {
  world.LoadTerrainTargets("Test");
  EXPECT_EQ(world.GetTargetArea(0), world.m_FriendlyBase);
  EXPECT_EQ(world.GetTargetArea(1), world.m_EnemyBase) << "names compare without case";
  EXPECT_EQ(3, world.m_FrontLine.GetCount());
  // StartShow=2 counts positions from 1 and is stored from 0.
  EXPECT_EQ(1, world.m_StartShow);
  EXPECT_EQ(2, world.m_EndShow) << "a missing EndShow is the last position";

  // The route that is too short stays in the list and still counts; it only loses its ends.
  ASSERT_EQ(2, world.m_Routes.GetCount());
  EXPECT_EQ(ROUTE_TRUCK, world.m_Routes.GetAt(0)->m_Type);
  // Area 2 is the town, the EndArea of Route001: a route can be found from its far end as well as
  // from its start.
  EXPECT_EQ(1, world.HasRoute(ROUTE_TRUCK, 2));
  EXPECT_EQ(0, world.HasRoute(ROUTE_TRUCK, 0));
  EXPECT_EQ(0, world.HasRoute(ROUTE_SHIPPING, 0)) << "a route of one position keeps no ends";
  EXPECT_TRUE(Logged("Route002 only has 1 positions!"));

  // From the route's end the positions run backwards.
  GroundMissionClass group{};
  // Starting at the town reverses the file's order, so the x values run 26000, 30000, 40000 and
  // the objective flag falls on the depot's end.
  ASSERT_EQ(1, world.ApplyRoute(&group, ROUTE_TRUCK, 2));
  EXPECT_EQ(3, group.m_WaypointCount);
  EXPECT_DOUBLE_EQ(26000, group.m_Waypoints[0].m_Position.x);
  EXPECT_DOUBLE_EQ(40000, group.m_Waypoints[2].m_Position.x);
  EXPECT_EQ(WAYPOINT_OBJECTIVE, group.m_Waypoints[2].m_Flags);
  EXPECT_EQ(0, group.m_Waypoints[1].m_Flags);
  EXPECT_EQ(-1, group.m_Waypoints[1].m_Goto);
  EXPECT_EQ(2, group.m_Objective);
  // The first leg goes 4000 m east and 500 m south. With east as the first argument atan2 measures
  // clockwise from north: about 1.695, or 97 degrees.
  EXPECT_NEAR(std::atan2(4000.0, -500.0), group.m_Heading, 1e-6) << "toward the second waypoint";
  // No route of this type was read, so the answer is 0 and the log names the type by its number.
  EXPECT_EQ(0, world.ApplyRoute(&group, ROUTE_TRAIN, 2));
  EXPECT_TRUE(Logged("Unable to find mission route (type 3) to TargetArea 2!"));
}

TEST_F(TargetFileTest, TheSameTerrainIsNotReadAgainAndKeepsItsEdits) {
  world.LoadTerrainTargets("Test");
  world.GetTargetArea(1)->GetTarget(0)->m_OffsetX = 12.5f;
  world.MarkChanged();
  // A second read would now find no types, so the count of 4 below proves that the file was not
  // opened again.
  Write("Types.ini", "");
  // Terrain names compare without case, so TEST is the terrain already loaded.
  world.LoadTerrainTargets("TEST");
  EXPECT_EQ(4, world.GetTargetTypeCount()) << "no second read";
  EXPECT_EQ(1, world.IsChanged()) << "the edit is still to be written";
  EXPECT_EQ(1u, ter.selected.size());
  // Another terrain frees the data: the edit is written first.
  world.LoadTerrainTargets("Other");
  // The offset was changed in memory only, so it can be in the file only if the load of the other
  // terrain saved it. Offsets are written with two decimals: 12.5 becomes 12.50.
  EXPECT_NE(std::string::npos, missiontest::readFile(Path("Targets.ini")).find("Target[001].Offset=12.50,0.00"));
}

// The hangar is the hard case for the writer, because its loaded values are in the area's frame
// and the file's are in the runway's. For the reader to get back 40,-60 and 135 degrees with a
// runway on 90, the file has to hold the offset 60,40 and the heading 45.
TEST_F(TargetFileTest, EditsWrittenBackReadAgainAsTheyWere) {
  world.LoadTerrainTargets("Test");
  TargetClass* hangar = world.GetTargetArea(0)->GetTarget(1);
  hangar->m_OffsetX = 40;
  hangar->m_OffsetY = -60;
  hangar->m_Heading = static_cast<float>(135 * M_PI / 180);
  world.MarkChanged();
  // Read before FreeTargetData, which replaces the file.
  const std::string before = missiontest::readFile(Path("Targets.ini"));
  world.FreeTargetData();
  EXPECT_EQ(0, world.IsChanged());
  EXPECT_EQ(before, missiontest::readFile(Path("Targets.ini.BAK"))) << "the backup holds the replaced file";

  // A second world has nothing in memory from the first, so what it holds can only come from the
  // written file.
  MissionWorldClass again;
  again.LoadTerrainTargets("Test");
  ASSERT_EQ(3, again.GetTargetAreaCount());
  TargetClass* read = again.GetTargetArea(0)->GetTarget(1);
  // The two decimals in the file set this tolerance.
  EXPECT_NEAR(40.0, read->m_OffsetX, 0.01);
  EXPECT_NEAR(-60.0, read->m_OffsetY, 0.01);
  EXPECT_NEAR(135 * M_PI / 180, read->m_Heading, 1e-5);
  EXPECT_EQ(75, read->m_RandomChance) << "keys the writer does not make are carried over";
  EXPECT_EQ((DateClass{}.Set(1980, 12, 31)), read->m_InactiveDate);
  EXPECT_EQ(2, again.GetTargetArea(0)->m_Airfield->m_NumSquadrons);
  EXPECT_EQ(kEnemy, again.GetTargetArea(1)->m_AlignmentRead);
  EXPECT_EQ(1, again.GetTargetArea(0)->m_Location);
  EXPECT_EQ((DateClass{}.Set(1971, 3, 15)), again.GetTargetArea(1)->GetTarget(0)->m_ActiveDate);
  // Without a type there is no type name in memory to write, so the Castle line checked below has
  // to come from the old file.
  EXPECT_EQ(nullptr, again.GetTargetArea(2)->GetTarget(0)->m_Type) << "an unknown type is left as the file has it";
  EXPECT_NE(std::string::npos, missiontest::readFile(Path("Targets.ini")).find("Target[001].Type=Castle"));
  again.m_Changed = 0;
}

// The backup's name is already taken. The save must still succeed and leave the file it has just
// replaced there, not the stale one.
TEST_F(TargetFileTest, AnOlderBackupMakesWayForTheReplacedFile) {
  Write("Targets.ini.BAK", "[Stale]\r\n");
  world.LoadTerrainTargets("Test");
  world.MarkChanged();
  const std::string before = missiontest::readFile(Path("Targets.ini"));
  ASSERT_EQ(1, world.SaveTargetAreas());
  EXPECT_EQ(before, missiontest::readFile(Path("Targets.ini.BAK")));
}

TEST_F(TargetFileTest, AWriteThatFailsLeavesTheOldFileWholeAndTheEditsPending) {
  world.LoadTerrainTargets("Test");
  world.GetTargetArea(0)->GetTarget(1)->m_OffsetX = 999;
  world.MarkChanged();
  const std::string before = missiontest::readFile(Path("Targets.ini"));
  // Makes the writes fail as they do on a full disk, so the save breaks off after edits were made
  // but before the new file is complete.
  os::osSetWriteFaults(0, ENOSPC);
  EXPECT_EQ(0, world.SaveTargetAreas());
  // Turned off again here, or the second save below would fail as well.
  os::osSetWriteFaults(0, 0);
  EXPECT_EQ(before, missiontest::readFile(Path("Targets.ini")));
  // The flag must survive the failure: the next save has no new edit behind it and succeeds only
  // on the ones still pending.
  EXPECT_EQ(1, world.IsChanged());
  EXPECT_TRUE(Logged("the edits are kept"));
  EXPECT_EQ(1, world.SaveTargetAreas());
  EXPECT_NE(before, missiontest::readFile(Path("Targets.ini")));
}

// One name climbs out with two dots and a backslash, the other is an absolute path. Each file is
// judged by itself, so the type file between them is still read.
TEST_F(TargetFileTest, FileNamesOutsideTheTerrainFolderAreRefused) {
  ter.SetFiles(dir.Path(), "..\\Targets.ini", "Types.ini", "/etc/Front.ini");
  world.LoadTerrainTargets("Test");
  EXPECT_EQ(0, world.GetTargetAreaCount());
  EXPECT_EQ(4, world.GetTargetTypeCount());
  EXPECT_TRUE(Logged("Targets=..\\Targets.ini names a file outside the terrain folder"));
  EXPECT_TRUE(Logged("FrontLine=/etc/Front.ini names a file outside the terrain folder"));
  EXPECT_EQ(0, world.SaveTargetAreas()) << "nothing to write to";
}

TEST_F(TargetFileTest, MissingFilesGiveAnEmptyWorld) {
  ter.SetFiles(dir.Path(), "None.ini", "", "Gone.ini");
  world.LoadTerrainTargets("Test");
  EXPECT_EQ(0, world.GetTargetTypeCount());
  EXPECT_EQ(0, world.GetTargetAreaCount());
  EXPECT_EQ(0, world.m_FrontLine.GetCount());
  EXPECT_EQ(nullptr, world.m_FriendlyBase);
  // The name is taken over even though nothing could be read.
  EXPECT_STREQ("Test", world.GetTerrainName());
}

// A kept block serves the next Allocate only when it fits: records come back value-initialised
// whatever the old ones held, and the sanitizer build sees the kept block as freed.
TEST(BlockArrayTest, ARecycledBlockIsReusedOnlyWhenItFitsAndComesBackCleared) {
  CoreServices core;
  // This test does not use the fixture, so it starts and stops the core services itself.
  coreInit(core);
  struct Record {
    int a;
    double b;
  };
  BlockArrayClass<Record> array;
  ASSERT_EQ(1, array.Allocate(100));
  for (int i = 0; i < 100; ++i) *array.GetAt(i) = {i + 1, 2.5};
  array.TakeNext();
  // Fetched before Recycle, since the array holds no items afterwards and the check below needs
  // the old address.
  Record* block = array.GetItems();
  array.Recycle();
  EXPECT_EQ(0, array.GetCount());
  EXPECT_EQ(nullptr, array.GetAt(0));
  EXPECT_EQ(nullptr, array.TakeNext());
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(block)) << "a stale pointer into the kept block is reported";
#endif
  // These counts sit on the edges of the reuse rule for a kept block of 100: from half of it, 50,
  // up to all of it the block is used again. At 49 it is too large for the request, at 101 too
  // small.
  const struct {
    int count;
    bool reused;
  } rows[] = {{100, true}, {60, true}, {50, true}, {49, false}, {101, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.count);
    ASSERT_EQ(1, array.Allocate(100));  // the block of 100 again
    block = array.GetItems();
    // Every record gets values other than 0, so one that the next Allocate did not clear shows up
    // in the dirty count.
    for (int i = 0; i < 100; ++i) *array.GetAt(i) = {-1, -1.0};
    array.Recycle();
    ASSERT_EQ(1, array.Allocate(r.count));
    // (A new block may come back at the freed one's address: only reuse is told apart.)
    if (r.reused) {
      EXPECT_EQ(block, array.GetItems());
    }
    EXPECT_EQ(r.count, array.GetCount());
    EXPECT_EQ(0, array.GetIndex());
    int dirty = 0;
    for (int i = 0; i < r.count; ++i) dirty += array.GetAt(i)->a != 0 || array.GetAt(i)->b != 0.0;
    EXPECT_EQ(0, dirty);
    array.Free();
  }
  // A count of 0 is answered with 0 and leaves the array empty.
  EXPECT_EQ(0, array.Allocate(0));
  EXPECT_EQ(0, array.GetCount());
  // The block must go back before the services it came from are shut down.
  array.Free();
  coreShutdown(core);
}

// A load after FreeTargetData into the kept blocks reads what a new world reads, however the
// records were left; a smaller file leaves nothing of the larger one behind.
TEST_F(TargetFileTest, ASecondLoadIntoTheKeptBlocksReadsAsAFirstLoad) {
  // This has fewer areas and targets than kTargets and no airfield, so records, counts or
  // airfields left from the larger file would stand out.
  const std::string two = "[TargetArea001]\nName=Lone\nPosition=5,6\nTarget[001].Type=Road\n"
                          "[TargetArea002]\nName=Pair\nPosition=7,8\nTarget[001].Type=Hangar\n"
                          "Target[002].Type=Flak\nTarget[002].Offset=3,4\n";
  for (const std::string& second : {std::string(kTargets), two}) {
    // Both rounds start from the full kTargets: SetUp wrote it for the first, and the first round
    // writes it again for the second.
    world.LoadTerrainTargets("Test");
    for (int a = 0; a < world.GetTargetAreaCount(); ++a) {
      TargetAreaClass* area = world.GetTargetArea(a);
      // These values and the ones set on the targets below do not come from the file. A kept
      // record that was not cleared would carry them into the next load.
      area->m_Active = area->m_InPlay = 1;
      area->m_Awake = 1;
      for (int n = 0; n < area->GetTargetCount(); ++n) {
        TargetClass* t = area->GetTarget(n);
        t->m_Damage = 100;
        t->m_Marked = 1;
        t->m_ObjectId = 7;
        t->m_Height = 55;
      }
    }
    // MarkChanged was not called, so this frees the records without saving them.
    world.FreeTargetData();
    Write("Targets.ini", second);
    world.LoadTerrainTargets("Test");

    // This world has no kept blocks, which makes it the measure of a first load.
    MissionWorldClass fresh;
    fresh.LoadTerrainTargets("Test");
    ASSERT_EQ(fresh.GetTargetAreaCount(), world.GetTargetAreaCount());
    ASSERT_EQ(fresh.GetTargetCount(), world.GetTargetCount());
    ASSERT_EQ(fresh.GetAirfieldCount(), world.GetAirfieldCount());
    for (int a = 0; a < fresh.GetTargetAreaCount(); ++a) {
      const TargetAreaClass* want = fresh.GetTargetArea(a);
      const TargetAreaClass* got = world.GetTargetArea(a);
      SCOPED_TRACE(want->m_Name);
      EXPECT_STREQ(want->m_Name, got->m_Name);
      EXPECT_EQ(0, got->m_Active + got->m_InPlay + got->m_Awake);
      EXPECT_FLOAT_EQ(want->m_Radius, got->m_Radius);
      EXPECT_EQ(want->m_Airfield != nullptr, got->m_Airfield != nullptr);
      ASSERT_EQ(want->GetTargetCount(), got->GetTargetCount());
      for (int n = 0; n < want->GetTargetCount(); ++n) {
        const TargetClass* w = want->GetTarget(n);
        const TargetClass* g = got->GetTarget(n);
        // Each world has its own type list, so the pointers differ. The distance from the first
        // type gives an index that can be compared, with -1 for a target without a type.
        EXPECT_EQ(w->m_Type ? w->m_Type - fresh.GetTargetType(0) : -1, g->m_Type ? g->m_Type - world.GetTargetType(0) : -1);
        // Both worlds do the same arithmetic on the same file, so the floats must be equal to the
        // last bit.
        EXPECT_EQ(w->m_OffsetX, g->m_OffsetX);
        EXPECT_EQ(w->m_OffsetY, g->m_OffsetY);
        EXPECT_EQ(w->m_Heading, g->m_Heading);
        EXPECT_EQ(w->m_ActiveDate, g->m_ActiveDate);
        EXPECT_EQ(w->m_InactiveDate, g->m_InactiveDate);
        EXPECT_EQ(w->m_RandomChance, g->m_RandomChance);
        EXPECT_EQ(n, g->m_Index);
        EXPECT_EQ(0, g->m_Damage + g->m_Marked + g->m_Height);
        // The resting value here is -1, so clearing the record to zero is not enough.
        EXPECT_EQ(-1, g->m_ObjectId);
      }
    }
    world.FreeTargetData();
    fresh.FreeTargetData();
    // TearDown looks after the fixture's world only, so this one gives back its blocks here.
    fresh.ReleaseSpareBlocks();
  }
}

}  // namespace
