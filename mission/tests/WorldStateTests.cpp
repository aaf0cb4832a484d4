// The mission world's state (date, reset and repair, counts), its target ids and its searches,
// on a small target file of the test's own.
#include <gtest/gtest.h>

#include <cmath>

#include "MissionTestSupport.h"
#include "MissionWords.h"
#include "MissionWorld.h"

namespace {

using missiontest::kEnemy;
using missiontest::kFriendly;
using missiontest::ScriptedRND;

// The target file refers to these types by Name, while the code numbers them from zero in file
// order, so Shed, TargetType002, has type index 1. A key left out matters too: Runway has no
// MaxVisibleDist and its visible distance reads as 0, and Shed has no StartDetectChance and stays
// undetected.
const char* const kTypes =
    "[TargetType001]\nName=Runway\nTargetType=LARGE_RUNWAY\n"
    "[TargetType002]\nName=Shed\nTargetType=WAREHOUSE\nTargetValue=30\nRepairRate=0\nMaxVisibleDist=900\n"
    "[TargetType003]\nName=Radar\nTargetType=SAM_RADAR\nTargetValue=40\nStartDetectChance=100\n"
    "[TargetType004]\nName=Launcher\nTargetType=SAM_LAUNCHER\nTargetValue=40\nStartDetectChance=100\n"
    "[TargetType005]\nName=Gun\nTargetType=AAA\nTargetValue=20\nStartDetectChance=100\n"
    "StartIdentifiedChance=50\n"
    "[TargetType006]\nName=Depot\nTargetType=WAREHOUSE\nTargetValue=50\nRepairRate=2\nActiveYear=1975\n";

// Areas and targets are numbered from 1 here but from 0 in the tests: Base, Site and Town are
// areas 0, 1 and 2, and Site's Target[006], the depot, is Target(1, 5). Inserting or reordering
// entries shifts the indices used throughout the tests.
const char* const kTargets =
    "[TargetArea001]\nName=Base\nPosition=24000,20000\nAlignment=FRIENDLY\nAirfieldDataFile=Base.ini\n"
    "Target[001].Type=Runway\nTarget[001].Heading=90\nTarget[002].Type=Shed\nTarget[002].Offset=100,-300\n"
    "[TargetArea002]\nName=Site\nPosition=40000,20000\nAlignment=ENEMY\nLocation=2\n"
    // Radar, shed, launcher: the launcher belongs to the radar's site. Gun, launcher: its own.
    "Target[001].Type=Radar\nTarget[002].Type=Shed\nTarget[003].Type=Launcher\nTarget[004].Type=Gun\n"
    "Target[005].Type=Launcher\nTarget[006].Type=Depot\nTarget[006].Offset=50,0\n"
    "Target[007].Type=Shed\nTarget[007].InactiveDate=1/1/1972\n"
    "[TargetArea003]\nName=Town\nPosition=26000,21000\nAlignment=FRIENDLY\nActiveDate=1/1/1980\n"
    "Target[001].Type=Shed\n";

// This heading of 0 is combined with the runway target's heading of 90 in kTargets, which is why
// the tests expect an east-west runway.
const char* const kBase = "[Runway001]\nHeading=0\nLength=2000\nWidth=60\n";

// The line runs from y=0 to y=64000 between Base (x=24000) and Site (x=40000). The side test
// repeats these four points by hand, so both places must change together.
const char* const kFront =
    "[FrontLine]\nFriendlyBase=Base\nEnemyBase=Site\n"
    "Position[001]=30000,0\nPosition[002]=31000,20000\nPosition[003]=29000,40000\nPosition[004]=32000,64000\n";

// Shed and Depot are both of type WAREHOUSE, so a search with this mask matches either of them.
const int kWarehouse = static_cast<int>(msnTargetTypeBit("WAREHOUSE"));

// Builds a fresh world from the four texts above for each test. No mission date is set here, so
// each test calls SetMissionDate before it looks at presence, detection or counts.
class WorldStateTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    Write("Types.ini", kTypes);
    Write("Targets.ini", kTargets);
    Write("Base.ini", kBase);
    Write("Front.ini", kFront);
    // The files must be written before this point, because LoadTerrainTargets reads them through
    // the names registered here.
    ter.SetFiles(dir.Path(), "Targets.ini", "Types.ini", "Front.ini");
    world.LoadTerrainTargets("Test");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use areas 0 to 2
    // without checking for null.
    ASSERT_EQ(3, world.GetTargetAreaCount());
  }
  // The arrays go back to the memory manager while it still runs.
  void TearDown() override {
    world.FreeTargetData();
    world.ReleaseSpareBlocks();
    MissionTest::TearDown();
  }
  // Date(1976) means 1 January 1976: after the depot's 1975 start and the second Site shed's 1972
  // end, but before Town's start in 1980.
  static DateClass Date(int year, int month = 1, int day = 1) { return DateClass{}.Set(year, month, day); }
  TargetClass* Target(int area, int n) { return world.GetTargetArea(area)->GetTarget(n); }
  MissionWorldClass world;
};

TEST_F(WorldStateTest, TheDateDecidesPresenceDetectionActivityAndTheCounts) {
  {
    // Every roll a hit: detected, and identified where the type gives a chance.
    ScriptedRND rnd({0.0f});
    // Detection is rolled during this call, so the scripted rolls need to live only as long as
    // this block.
    world.SetMissionDate(Date(1974, 6, 1));
  }
  TargetAreaClass* site = world.GetTargetArea(1);
  EXPECT_EQ(1, site->m_Active);
  EXPECT_EQ(0, world.GetTargetArea(2)->m_Active) << "Town starts in 1980";
  EXPECT_EQ(0, Target(1, 5)->m_Present) << "the depot's type comes in 1975";
  EXPECT_EQ(0, Target(1, 6)->m_Present) << "inactive from 1972";
  // The radar has a detection chance but no StartIdentifiedChance, so even a perfect roll stops at
  // 1. The gun below has both and reaches 2.
  EXPECT_EQ(1, Target(1, 0)->m_Detection);
  EXPECT_EQ(2, Target(1, 3)->m_Detection);
  EXPECT_EQ(0, Target(1, 1)->m_Detection) << "no chance, no roll that counts";
  EXPECT_EQ(kEnemy, site->m_Alignment);
  EXPECT_EQ(1, site->m_SupplyCounter);
  // Radar, launcher, gun, launcher: four air defences, one radar, two SAM sites, one AAA.
  EXPECT_EQ(4, site->m_IntactAirDefenses);
  EXPECT_EQ(1, site->m_Radars);
  EXPECT_EQ(2, site->m_DetectedSams);
  EXPECT_EQ(1, site->m_DetectedAaa);
  EXPECT_EQ(3, world.GetAirDefenseThreat(1)) << "two SAM sites";
  // There is no area 7; an invalid index answers 1 here.
  EXPECT_EQ(1, world.GetAirDefenseThreat(7));
  EXPECT_EQ(4, world.GetAirDefenseCount(1));
  EXPECT_EQ(1, world.HasAirDefenseTargets(1));
  EXPECT_EQ(0, world.HasAirDefenseTargets(0));
  // The depot is absent in 1974, so the WAREHOUSE bit comes from the shed that is still present.
  EXPECT_EQ(TARGET_SAM_RADAR | TARGET_SAM_LAUNCHER | TARGET_AAA | msnTargetTypeBit("WAREHOUSE"), site->m_TypeBits);
  EXPECT_EQ(4, world.m_ShownFrontLine.GetCount()) << "the shown front line is a copy of the one read";
}

TEST_F(WorldStateTest, AResetRepairsByRateAndClearsWhatIsNotDestroyed) {
  ScriptedRND rnd({0.0f});
  world.SetMissionDate(Date(1976));
  TargetClass* runway = Target(0, 0);
  TargetClass* shed = Target(0, 1);
  TargetClass* depot = Target(1, 5);
  TargetClass* gun = Target(1, 3);
  runway->m_Damage = 100;
  shed->m_Damage = 100;   // RepairRate 0: never repaired
  depot->m_Damage = 120;  // RepairRate 2: 2 x 30 s x 100 = 6000 a reset
  gun->m_Damage = 40;
  world.ResetTargetAreas(30.0f, Date(1976));
  EXPECT_EQ(0, runway->m_Damage) << "runways are never left damaged";
  EXPECT_EQ(100, shed->m_Damage);
  // A progress of 0 marks a target still destroyed and gaining nothing, while -1 means that no
  // repair is under way. The gun, at 40, was only damaged, so it is cleared at once and goes to
  // -1.
  EXPECT_EQ(0, shed->m_RepairProgress);
  EXPECT_EQ(120, depot->m_Damage);
  EXPECT_EQ(6000, depot->m_RepairProgress);
  EXPECT_EQ(0, gun->m_Damage);
  EXPECT_EQ(-1, gun->m_RepairProgress);
  world.ResetTargetAreas(30.0f, Date(1976));
  // The second reset adds another 6000, and 12000 exceeds the limit.
  EXPECT_EQ(0, depot->m_Damage) << "past 10000 the target stands again";
  EXPECT_EQ(-1, depot->m_RepairProgress);
  EXPECT_EQ(0, shed->m_RepairProgress);
  world.ResetTargetAreas(30.0f, Date(1976));
  // The counter starts at 1 when the date is set, so three resets bring it to 4; the fourth,
  // below, would give 5 without the cap.
  EXPECT_EQ(4, world.GetTargetArea(1)->m_SupplyCounter) << "at most 4";
  world.ResetTargetAreas(30.0f, Date(1976));
  EXPECT_EQ(4, world.GetTargetArea(1)->m_SupplyCounter);
}

TEST_F(WorldStateTest, TargetIdsReadOnlyTheirIndexBitsAndInvalidIdsGiveTheNeutralAnswers) {
  world.SetMissionDate(Date(1976));
  const int shed = MissionWorldClass::EncodeTarget(0, 1);
  EXPECT_EQ(Target(0, 1), world.GetTarget(shed));
  EXPECT_EQ(Target(0, 1), world.GetTarget(shed & ~0x40000000)) << "bit 30 is not read";
  PositionClass p;
  ASSERT_EQ(1, world.GetTargetPosition(shed, &p));
  // The shed follows the runway (heading 90): its offset was turned into terrain axes.
  EXPECT_NEAR(24000 + Target(0, 1)->m_OffsetX, p.x, 1e-6);
  EXPECT_FLOAT_EQ(900.0f, world.GetTargetVisibleDistance(shed));
  EXPECT_FLOAT_EQ(0.0f, world.GetTargetVisibleDistance(MissionWorldClass::EncodeTarget(0, 0)));
  EXPECT_EQ(1, world.GetTargetTypeIndex(shed));
  Target(0, 1)->m_Damage = 30;
  // Damage maps to coarse states: 30 gives 1, 99 still gives 2, and only 100, destroyed, gives 4.
  EXPECT_EQ(1, world.GetTargetDamageState(shed));
  Target(0, 1)->m_Damage = 99;
  EXPECT_EQ(2, world.GetTargetDamageState(shed));
  Target(0, 1)->m_Damage = 100;
  EXPECT_EQ(4, world.GetTargetDamageState(shed));
  EXPECT_EQ(0, world.GetTargetPosition(shed, &p)) << "destroyed";
  // Three ways to be invalid: no id at all, a target index past the end of an existing area, and
  // an area that does not exist.
  for (int bad : {-1, MissionWorldClass::EncodeTarget(0, 9), MissionWorldClass::EncodeTarget(9, 0)}) {
    EXPECT_EQ(nullptr, world.GetTarget(bad));
    EXPECT_EQ(nullptr, world.GetTargetName(bad));
    EXPECT_EQ(0, world.GetTargetPosition(bad, &p));
    EXPECT_EQ(0, world.GetTargetDamageState(bad));
    EXPECT_EQ(-1, world.GetTargetTypeIndex(bad));
    EXPECT_FLOAT_EQ(0.0f, world.GetTargetVisibleDistance(bad));
  }
  // A missing area answers -1, which keeps it apart from an existing area with no matching
  // targets.
  EXPECT_EQ(-1, world.CountTargetsOfType(7, -1));
  EXPECT_EQ(nullptr, world.GetTargetAreaName(7, 0));
}

// The front-line crossings counted again by solving each pair of segments for its parameters.
int crossingsBySolving(const Position2Class& a, const Position2Class& b, const std::vector<Position2Class>& line) {
  int n = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Position2Class& c = line[i];
    const Position2Class& d = line[i + 1];
    double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    // The cross product of the two directions is zero when they are parallel, and dividing by it
    // would then be meaningless.
    double den = rx * sy - ry * sx;
    if (den == 0) continue;
    double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
    double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
    // Here t runs along a to b and u along the front segment. Leaving out u=1 makes a crossing at
    // a shared point count for one segment, not both. From (45000,30000) to Base, the second
    // segment gives t=0.68 and u=0.16: one crossing.
    if (t > 0 && t < 1 && u >= 0 && u < 1) ++n;
  }
  return n;
}

TEST_F(WorldStateTest, TheFrontLineSideTestAgreesWithAnIndependentCrossingCount) {
  world.SetMissionDate(Date(1976));
  std::vector<Position2Class> line = {{30000, 0}, {31000, 20000}, {29000, 40000}, {32000, 64000}};
  const Position2Class friendlyBase = world.GetTargetArea(0)->m_Position;
  const Position2Class enemyBase = world.GetTargetArea(1)->m_Position;
  int checked = 0;
  for (double x = 1000.5; x < 64000; x += 3700.25)
    for (double y = 999.75; y < 64000; y += 4100.5) {
      Position2Class p{x, y};
      // An even number of crossings on the way to a side's own base means the point lies on that
      // side; an odd number means it lies across the line.
      EXPECT_EQ(crossingsBySolving(p, friendlyBase, line) % 2 == 0 ? 1 : 0, world.IsOnSideOfFrontLine(kFriendly, p))
          << x << "," << y;
      EXPECT_EQ(crossingsBySolving(p, enemyBase, line) % 2 == 0 ? 1 : 0, world.IsOnSideOfFrontLine(kEnemy, p))
          << x << "," << y;
      ++checked;
    }
  // The steps give 18 x values and 16 y values, 288 points, so this fails if the loops stop
  // covering the map.
  EXPECT_GT(checked, 200);
  EXPECT_EQ(1, world.IsOnSideOfFrontLine(kFriendly, {20000, 30000}));
  EXPECT_EQ(0, world.IsOnSideOfFrontLine(kFriendly, {45000, 30000}));
  EXPECT_EQ(2, world.IsOnSideOfFrontLine(missiontest::kNeutral, {20000, 30000}));
  // A line of one point crosses nothing and answers 0.
  while (world.m_ShownFrontLine.GetCount() > 1) {
    world.m_ShownFrontLine.Last();
    // The point is deleted before its entry is removed, since afterwards GetCurrent would no
    // longer lead to it.
    delete static_cast<Position2Class*>(world.m_ShownFrontLine.GetCurrent());
    world.m_ShownFrontLine.RemoveCurrent();
  }
  EXPECT_EQ(0, world.IsOnSideOfFrontLine(kFriendly, {20000, 30000}));
}

TEST_F(WorldStateTest, AirfieldsCoverTheirRunwayRectanglesAndSearchesTakeTheNearest) {
  world.SetMissionDate(Date(1976));
  const TargetAreaClass* base = world.GetTargetArea(0);
  ASSERT_NE(nullptr, base->m_Airfield);
  ASSERT_EQ(1, base->m_Airfield->m_RunwayCount);
  // The runway runs east-west (heading 90): its rectangle reaches 2000 m either way along x and
  // 60 m across, inside the area's radius (the runway's own extent and 5 m).
  EXPECT_FLOAT_EQ(1005.0f, base->m_Radius);
  // An alignment of -1 accepts a field of any side. The point is 900 m along the runway and 50 m
  // across; the next one swaps these and falls outside the 60 m.
  EXPECT_EQ(0, world.FindAirfieldAreaAt({24000 + 900, 20000 + 50}, -1));
  EXPECT_EQ(-1, world.FindAirfieldAreaAt({24000 + 50, 20000 + 900}, -1));
  EXPECT_EQ(-1, world.FindAirfieldAreaAt({24000 + 1500, 20000}, -1)) << "beyond the area's radius";
  EXPECT_EQ(-1, world.FindAirfieldAreaAt({24000 + 900, 20000}, kEnemy)) << "not an enemy field";
  // The value on a runway is its heading in radians: 90 degrees is pi/2. Away from any airfield
  // element it is -1.
  EXPECT_NEAR(M_PI / 2, world.GetAirfieldElementValueAt({24000 - 900, 20000}), 1e-4);
  EXPECT_FLOAT_EQ(-1.0f, world.GetAirfieldElementValueAt({30000, 30000}));
  EXPECT_EQ(2, world.FindNearestTargetArea({26500, 21000}, -1)) << "inactive areas too";
  EXPECT_EQ(2, world.FindNearestTargetArea({26500, 21000}, kFriendly));
  EXPECT_EQ(1, world.FindNearestTargetArea({26500, 21000}, kEnemy));
  // Destroyed targets are found; the position is written.
  Target(1, 5)->m_Damage = 100;
  PositionClass at;
  // The depot stands at 40000+50, 10 m from the search point, while Site's sheds at 40000 are 60 m
  // away.
  EXPECT_EQ(MissionWorldClass::EncodeTarget(1, 5), world.FindNearestTarget(kWarehouse, {40060, 20000, 0}, &at));
  EXPECT_NEAR(40050, at.x, 1e-6);
  // A destroyed target under repair counts in the divisor only.
  Target(1, 5)->m_RepairProgress = 10;
  Target(1, 1)->m_Damage = 40;
  // Shed 40 plus nothing for the depot, over two targets, is 20. Once the depot is no longer under
  // repair its 100 counts: (40+100)/2 = 70. The shed inactive since 1972 is in neither sum nor
  // divisor.
  EXPECT_EQ(20, world.GetAverageTargetDamage(1, kWarehouse));
  Target(1, 5)->m_RepairProgress = -1;
  EXPECT_EQ(70, world.GetAverageTargetDamage(1, kWarehouse));
  EXPECT_EQ(1, world.CountTargetsOfType(1, kWarehouse)) << "the destroyed depot is not counted";
}

TEST_F(WorldStateTest, TargetPicksTakeAirDefencesOnlyWhenAskedForThemAlone) {
  world.SetMissionDate(Date(1976));
  for (float draw : {0.0f, 0.3f, 0.6f, 0.99f}) {
    ScriptedRND rnd({draw});
    EXPECT_EQ(-1, world.PickTargetInArea(1, 0xF8, 0)) << "0xF8 holds the air defences' bits but never picks them";
    // Mixed with another type, the air defence bits are ignored and the pick falls on a warehouse.
    int id = world.PickTargetInArea(1, kWarehouse | 0xF8, 0);
    ASSERT_NE(-1, id);
    EXPECT_EQ(0u, static_cast<uint32_t>(world.GetTarget(id)->m_Type->m_TypeBit) & TARGET_AIR_DEFENSES) << draw;
    id = world.PickTargetInArea(1, TARGET_AIR_DEFENSES, 0);
    ASSERT_NE(-1, id);
    EXPECT_NE(0u, static_cast<uint32_t>(world.GetTarget(id)->m_Type->m_TypeBit) & TARGET_AIR_DEFENSES) << draw;
  }
  // The last argument is a minimum value, and the warehouses here are worth 30 and 50.
  EXPECT_EQ(-1, world.PickTargetInArea(1, kWarehouse, 60)) << "no target is worth 60";
  // A snapshot of other counts copies nothing, and the counts are taken again.
  TargetSnapshotClass empty;
  Target(1, 0)->m_Damage = 100;
  // The radar stays destroyed because nothing is copied back, and the recount drops Site's air
  // defences from 4 to 3.
  world.RestoreSnapshot(&empty);
  EXPECT_EQ(3, world.GetAirDefenseCount(1));
}

}  // namespace
