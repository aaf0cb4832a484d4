// The targets part alone over a loaded mission world: a target reference and its area number
// name the same area, and the airfield numbers and their areas map both ways.
#include <gtest/gtest.h>

#include "MissionTargets.h"
#include "MissionTestSupport.h"
#include "MissionWords.h"

namespace {

using missiontest::kEnemy;
using missiontest::kFriendly;
using missiontest::kNeutral;

const char* const kTypes =
    "[TargetType001]\nName=Runway\nTargetType=LARGE_RUNWAY\n"
    "[TargetType002]\nName=Shed\nTargetType=WAREHOUSE\n";

// Area 0 a friendly airfield, 1 an enemy depot (its shed the third target), 2 neutral.
const char* const kTargets =
    "[TargetArea001]\nName=Base\nPosition=0,0\nAlignment=FRIENDLY\nAirfieldDataFile=Base.ini\n"
    "Target[001].Type=Runway\n"
    "[TargetArea002]\nName=Depot\nPosition=40000,0\nAlignment=ENEMY\n"
    "Target[001].Type=Runway\nTarget[002].Type=Runway\nTarget[003].Type=Shed\n"
    "[TargetArea003]\nName=Village\nPosition=0,40000\nAlignment=NEUTRAL\nTarget[001].Type=Shed\n";

// Every test starts from a world that is loaded and dated, so areas already have their sides when
// the queries run.
class TargetsTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    Write("Types.ini", kTypes);
    Write("Targets.ini", kTargets);
    Write("Base.ini", "[Runway001]\nHeading=0\nLength=2000\nWidth=60\n");
    Write("Front.ini", "[FrontLine]\nPosition[001]=20000,0\nPosition[002]=20000,50000\n");
    ter.SetFiles(dir.Path(), "Targets.ini", "Types.ini", "Front.ini");
    world.LoadTerrainTargets("Test");
    // A failed ASSERT in SetUp also skips the test body, which would otherwise index areas that
    // are not there.
    ASSERT_EQ(3, world.GetTargetAreaCount());
    // The date takes the areas' sides and activity from the file.
    missiontest::ScriptedRND rnd({0.0f});
    // The scripted RND is in place during this call, so the outcome does not depend on chance.
    world.SetMissionDate(DateClass{}.Set(1976, 1, 1));
  }
  void TearDown() override {
    world.FreeTargetData();
    world.ReleaseSpareBlocks();
    MissionTest::TearDown();
  }
  MissionWorldClass world;
  NationListClass nations;
  MissionSidesClass sides{nations};
  // Members are built in the order they are declared, so this has to stay below the world and the
  // sides it is given.
  MissionTargetsClass targets{world, sides};
};

TEST_F(TargetsTest, AReferenceAndItsAreaAnswerAlike) {
  world.GetTargetArea(1)->GetTarget(2)->m_ObjectId = 77;
  const int shed = targets.FindTargetId(1, 77);
  // A reference has the bit 0x40000000, the target's index from bit 16 up and the area number
  // below: target 2 of area 1 is 0x40020001.
  EXPECT_EQ(0x40000000 | 2 << 16 | 1, shed);
  EXPECT_EQ(-1, targets.FindTargetId(1, 78)) << "no target is that object";
  // A target without an object carries -1 itself, so a search for -1 must not match it.
  EXPECT_EQ(-1, targets.FindTargetId(1, -1));
  EXPECT_EQ(-1, targets.FindTargetId(9, 77)) << "no such area";

  const int warehouse = static_cast<int>(msnTargetTypeBit("WAREHOUSE"));
  EXPECT_EQ(1, targets.TestTargetFlags(shed, warehouse));
  EXPECT_EQ(0, targets.TestTargetFlags(0x40000000 | 0 << 16 | 1, warehouse)) << "the depot's runway";

  struct Case {
    int targetOrArea, sideBits, hostile;
  } const cases[] = {
      {1, kFriendly, 1},     {shed, kFriendly, 1}, {shed, kEnemy, 0},    {0, kEnemy, 1},
      {0, kFriendly, 0},     {2, kFriendly, 0},    {2, kEnemy, 0},       {shed, kFriendly | kNeutral, 0},
      {9, kFriendly, 0},     {0x40000000 | 9, kFriendly, 0},
  };
  // A reference gets the answer of its area: the shed's rows agree with area 1. The neutral
  // village is hostile to neither side, adding the neutral bit to the asking side gives 0, and an
  // area that does not exist gives 0 in both forms.
  for (const Case& c : cases)
    EXPECT_EQ(c.hostile, targets.IsTargetAreaHostile(c.targetOrArea, c.sideBits))
        << std::hex << c.targetOrArea << " against " << c.sideBits;
}

TEST_F(TargetsTest, AirfieldsAndTheirAreasMapBothWays) {
  ASSERT_EQ(1, targets.GetAirfieldCount());
  EXPECT_EQ(0, targets.GetAirfieldID(0));
  EXPECT_EQ(0, targets.FindAirfieldIndex(0));
  // The depot has runways among its targets but no AirfieldDataFile, so runways alone do not make
  // an airfield.
  EXPECT_EQ(-1, targets.FindAirfieldIndex(1)) << "the depot has no airfield";
  EXPECT_EQ(-1, targets.GetAirfieldID(1));
  EXPECT_EQ(-1, targets.FindAirfieldIndex(-1));
  EXPECT_EQ(-1, targets.FindTargetAt(nullptr, 0)) << "a find without a position";
  // Starts with a letter in it, so the empty name below must have been written by the call.
  char name[8] = "x";
  EXPECT_EQ(0, targets.GetTargetName(0x40000000 | 5 << 16 | 1, name, sizeof name));
  EXPECT_STREQ("", name) << "no such target: an empty name";
}

}  // namespace
