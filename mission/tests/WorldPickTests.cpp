// The weighted picks of the mission world with a scripted RND. The areas lie on one east-west
// row, the front line's nearest point at x = 100 km, so every distance is a whole number of
// km and every weight below was worked out by hand from the rules; distances are chosen so
// that the weights' fractions are exact in binary.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "MissionTestSupport.h"
#include "MissionWords.h"
#include "MissionWorld.h"

namespace {

using missiontest::kEnemy;
using missiontest::kFriendly;
using missiontest::kNeutral;
using missiontest::ScriptedRND;

const char* const kTypes =
    "[TargetType001]\nName=Runway\nTargetType=LARGE_RUNWAY\n"
    "[TargetType002]\nName=Depot\nTargetType=WAREHOUSE\nTargetValue=50\n"
    "[TargetType003]\nName=Shed\nTargetType=WAREHOUSE\nTargetValue=30\n"
    "[TargetType004]\nName=Store\nTargetType=WAREHOUSE\nTargetValue=40\nStartDetectChance=100\n"
    "[TargetType005]\nName=Gun\nTargetType=AAA\nTargetValue=20\n";

// Index: 0 Field, 1 Close, 2 Near, 3 Mid, 4 Deep, 5 Far, 6 Late, 7 Mix.
const char* const kTargets =
    "[TargetArea001]\nName=Field\nPosition=0,0\nAlignment=FRIENDLY\nTarget[001].Type=Runway\n"
    "[TargetArea002]\nName=Close\nPosition=25000,0\nAlignment=ENEMY\nTarget[001].Type=Depot\n"
    "[TargetArea003]\nName=Near\nPosition=100000,0\nAlignment=ENEMY\nTarget[001].Type=Depot\n"
    "[TargetArea004]\nName=Mid\nPosition=150000,0\nAlignment=ENEMY\nTarget[001].Type=Depot\n"
    "[TargetArea005]\nName=Deep\nPosition=320000,0\nAlignment=ENEMY\nTarget[001].Type=Depot\n"
    "[TargetArea006]\nName=Far\nPosition=400000,0\nAlignment=ENEMY\nTarget[001].Type=Depot\n"
    "[TargetArea007]\nName=Late\nPosition=90000,0\nAlignment=FRIENDLY\nActiveDate=1/1/1990\n"
    "Target[001].Type=Runway\n"
    "[TargetArea008]\nName=Mix\nPosition=100000,50000\nAlignment=NEUTRAL\n"
    "Target[001].Type=Shed\nTarget[002].Type=Store\nTarget[003].Type=Shed\nTarget[004].Type=Gun\n";

const char* const kFront =
    "[FrontLine]\nPosition[001]=100000,0\nPosition[002]=100000,5000000\n"
    "[Route001]\nRouteType=TRUCK\nStartArea=Far\nEndArea=Deep\nRoutePosition[001]=400000,0\n"
    "RoutePosition[002]=320000,0\n";

const int kWarehouse = static_cast<int>(msnTargetTypeBit("WAREHOUSE"));
enum { kField, kClose, kNear, kMid, kDeep, kFar, kLate, kMix };

using Weights = std::vector<std::pair<int, int>>;

// The chooser takes the first pair whose running sum exceeds the draw of the total: drawing the
// first and the last unit of each expected weight must give that pair's value. A different
// total or order moves the draws onto other pairs.
void ExpectWeights(const std::function<int()>& pick, const Weights& expected, const char* what) {
  int total = 0;
  for (const auto& e : expected) total += e.second;
  int sum = 0;
  for (const auto& [value, weight] : expected) {
    for (int x : {sum, sum + weight - 1}) {
      ScriptedRND rnd({(static_cast<float>(x) + 0.5f) / static_cast<float>(total)});
      EXPECT_EQ(value, pick()) << what << ": draw " << x << " of " << total;
    }
    sum += weight;
  }
}

class WorldPickTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    Write("Types.ini", kTypes);
    Write("Targets.ini", kTargets);
    Write("Front.ini", kFront);
    ter.SetFiles(dir.Path(), "Targets.ini", "Types.ini", "Front.ini");
    world.LoadTerrainTargets("Test");
    ASSERT_EQ(8, world.GetTargetAreaCount());
    {
      ScriptedRND rnd({0.0f});
      world.SetMissionDate(DateClass{}.Set(1976, 1, 1));
    }
    for (int i = 0; i < world.GetTargetAreaCount(); ++i) world.GetTargetArea(i)->m_AttackValue = 100;
  }
  void TearDown() override {
    world.FreeTargetData();
    world.ReleaseSpareBlocks();
    MissionTest::TearDown();
  }
  TargetAreaClass* Area(int n) { return world.GetTargetArea(n); }
  MissionWorldClass world;
};

TEST_F(WorldPickTest, AttackPicksWeighTheFrontLineAndTheNearestBase) {
  ASSERT_EQ(0, world.GetFrontLineDistance(kNear));
  ASSERT_EQ(220, world.GetFrontLineDistance(kDeep));
  Area(kNear)->m_AttackValue = 200;
  // Close: 25 km from the field, 75 km from the front: 100 + 25 = 125, doubled within a quarter
  // of nearKm. Near: 200 doubled at the front, capped at 250. Mid: 50 km from the front, 150.
  // Deep: halved beyond 200 km of the front, and at most 50 beyond nearKm. Far is beyond
  // maxKm of the field; Late's runway is not there before 1990; Mix is no enemy.
  auto pick = [&] { return world.PickTargetArea(kWarehouse, kEnemy, kFriendly, 200, 350, 0, 0); };
  ExpectWeights(pick, {{kClose, 250}, {kNear, 250}, {kMid, 150}, {kDeep, 50}}, "attack");
  // No attack value, no candidate; a route end weighs 100 whatever its value or activity.
  Area(kClose)->m_AttackValue = 0;
  Area(kDeep)->m_Active = 0;
  ExpectWeights(pick, {{kNear, 250}, {kMid, 150}}, "without Close and Deep");
  ExpectWeights([&] { return world.PickTargetArea(0, kEnemy, kFriendly, 200, 500, ROUTE_TRUCK, 0); },
                {{kDeep, 50}, {kFar, 25}}, "truck route ends");
}

TEST_F(WorldPickTest, AttackPicksOutOfRangeAnswerTheClosestOrNone) {
  struct Case {
    const char* what;
    int baseMask, maxKm, allowCarriers;
    int carrierArea;  // -1 none
    int want;
    bool logged;
  };
  const Case cases[] = {
      {"all beyond maxKm: the one nearest a base", kFriendly, 10, 0, -1, kClose, true},
      {"no base of the asked side anywhere", kEnemy, 350, 0, -1, -1, true},
      {"an enemy carrier counts as a base only when allowed", kEnemy, 10, 0, kFar, -1, true},
      {"a carrier base, allowed: the area beside it", kEnemy, 10, 1, kFar, kDeep, true},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < world.GetTargetAreaCount(); ++i) Area(i)->m_CarrierStation = static_cast<int16_t>(i == c.carrierArea);
    capture.lines.clear();
    ScriptedRND rnd({0.5f});
    EXPECT_EQ(c.want, world.PickTargetArea(kWarehouse, kEnemy, c.baseMask, 200, c.maxKm, 0, c.allowCarriers)) << c.what;
    int messages = 0;
    for (const auto& l : capture.lines) messages += l.find("no target within range was found") != std::string::npos;
    EXPECT_EQ(c.logged ? 1 : 0, messages) << c.what;
  }
}

// A side has a carrier station when one of its areas, active from that year or before, has one.
TEST_F(WorldPickTest, ACarrierStationCountsForItsSideFromItsYear) {
  const struct Case {
    const char* what;
    int carrierArea, side, year, want;
  } cases[] = {
      {"none anywhere", -1, kFriendly, 1980, 0},
      {"the field's, for its side", kField, kFriendly, 1980, 1},
      {"the field's, not for the enemy", kField, kEnemy, 1980, 0},
      {"Late's from 1990", kLate, kFriendly, 1990, 1},
      {"Late's not before", kLate, kFriendly, 1989, 0},
      {"either side's bits", kClose, kFriendly | kEnemy, 1980, 1},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < world.GetTargetAreaCount(); ++i) Area(i)->m_CarrierStation = static_cast<int16_t>(i == c.carrierArea);
    EXPECT_EQ(c.want, world.HasCarrierStationForSide(c.side, c.year)) << c.what;
  }
}

TEST_F(WorldPickTest, PicksAroundAnAreaFavourTheNearAndTheFront) {
  // From the field, maxKm 400: Near at 100 km (3/4 left), Mid at 150 km (5/8 left); Close is
  // inside minKm, Deep weighs nothing after its cap of 10, Far is at maxKm.
  struct Case {
    const char* what;
    int frontMode, factor, allowCarriers;
    Weights want;
  };
  const Case cases[] = {
      // Front mode raises by 100 - f: Near 200 x 9/16 = 112.5, Mid 150 x 25/64 = 58.59.
      {"front mode", 1, 0, 0, {{kNear, 112}, {kMid, 58}}},
      // Elsewhere lowered: Near to 0 (dropped), Mid 50 x 25/64 = 19.5; Deep keeps 100 and
      // weighs 100 x (1/5)^2 = 4 (just under, in binary: 3), halved beyond nearKm.
      {"away from the front", 0, 0, 0, {{kMid, 19}, {kDeep, 1}}},
      // Supply 1 x factor 60 for 100: Near 160 x 9/16 = 90, Mid 110 x 25/64 = 42.97.
      {"by supply", 1, 60, 0, {{kNear, 90}, {kMid, 42}}},
      // Without a carrier station of their own, halved.
      {"carriers allowed", 1, 0, 1, {{kNear, 56}, {kMid, 29}}},
  };
  for (const Case& c : cases)
    ExpectWeights(
        [&] {
          return world.PickTargetAreaAround(kWarehouse, kEnemy, kField, 50, 200, 400, c.factor, 0, c.frontMode, 0,
                                            c.allowCarriers);
        },
        c.want, c.what);
  ScriptedRND rnd({0.5f});
  EXPECT_EQ(-1, world.PickTargetAreaAround(kWarehouse, kEnemy, kField, 500, 600, 700, 0, 0, 1, 0, 0));
  EXPECT_EQ(kClose, world.PickTargetAreaAround(kWarehouse, kEnemy, kField, 500, 600, 700, 0, 1, 1, 0, 0))
      << "the fallback is the nearest qualifying area, in range or not";
  EXPECT_EQ(-1, world.PickTargetAreaAround(kWarehouse, kEnemy, kField, 0, 200, 400, 0, 1, 1, 1, 0))
      << "no area has a usable airfield";
}

TEST_F(WorldPickTest, PicksOfAreasWithTargetsByValueOrSupply) {
  const int values[] = {0, 10, 40, 80, 100, 100, 0, 0};
  for (int i = 0; i < 8; ++i) Area(i)->m_TargetValue = static_cast<int16_t>(values[i]);
  // From the field, nearKm 120, maxKm 640: Close and Near whole; Mid 80 x 49/64 = 61.25,
  // Deep 100 x 1/2, Far 100 x 3/8 = 37.5.
  ExpectWeights([&] { return world.PickTargetAreaWithTargets(kWarehouse, 0, kEnemy, kField, 120, 640, 1); },
                {{kClose, 10}, {kNear, 40}, {kMid, 61}, {kDeep, 50}, {kFar, 37}}, "by value");
  ExpectWeights([&] { return world.PickTargetAreaWithTargets(kWarehouse, 0, kEnemy, kField, 120, 640, 0); },
                {{kClose, 25}, {kNear, 25}, {kMid, 19}, {kDeep, 12}, {kFar, 9}}, "by supply");
  ScriptedRND rnd({0.5f});
  EXPECT_EQ(-1, world.PickTargetAreaWithTargets(kWarehouse, 1, kEnemy, kField, 120, 640, 1))
      << "no depot is detected";
  // Around Near, maxKm 320, squared: Close at 75 km 10 x (49/64)^2 = 5.86, Mid at 50 km
  // 80 x (27/32)^2 = 56.95, Deep at 220 km 100 x (5/16)^2 = 9.77; Far's 0.39 drops; Near is
  // the reference itself.
  ExpectWeights([&] { return world.PickOtherTargetAreaWithTargets(kWarehouse, 0, kEnemy, kNear, 320, 1); },
                {{kClose, 5}, {kMid, 56}, {kDeep, 9}}, "other areas");
  Area(kClose)->GetTarget(0)->m_Damage = 100;
  ExpectWeights([&] { return world.PickOtherTargetAreaWithTargets(kWarehouse, 0, kEnemy, kNear, 320, 1); },
                {{kMid, 56}, {kDeep, 9}}, "a destroyed depot holds nothing to pick");
}

TEST_F(WorldPickTest, TargetPicksOfferDetectedTargetsFirstOrOnlyThoseAboveALevel) {
  const int shed1 = MissionWorldClass::EncodeTarget(kMix, 0), store = MissionWorldClass::EncodeTarget(kMix, 1),
            shed2 = MissionWorldClass::EncodeTarget(kMix, 2);
  ASSERT_EQ(1, Area(kMix)->GetTarget(1)->m_Detection);
  ExpectWeights([&] { return world.PickTargetInArea(kMix, kWarehouse, 0); }, {{store, 40}, {shed1, 30}, {shed2, 30}},
                "detected first");
  ExpectWeights([&] { return world.PickTargetInAreaMinState(kMix, kWarehouse, 0, 0); },
                {{shed1, 30}, {store, 40}, {shed2, 30}}, "list order");
  ExpectWeights([&] { return world.PickTargetInAreaMinState(kMix, kWarehouse, 0, 1); }, {{store, 40}}, "detected");
  ScriptedRND rnd({0.5f});
  EXPECT_EQ(-1, world.PickTargetInAreaMinState(kMix, kWarehouse, 0, 2));
  EXPECT_EQ(-1, world.PickTargetInAreaMinState(kMix, kWarehouse, 50, 0)) << "none worth 50";
  EXPECT_EQ(-1, world.PickTargetInAreaMinState(kMix, 0xF8, 0, 0)) << "the gun only for 0xF0 alone";
  EXPECT_EQ(MissionWorldClass::EncodeTarget(kMix, 3), world.PickTargetInAreaMinState(kMix, TARGET_AIR_DEFENSES, 0, 0));
  EXPECT_EQ(-1, world.PickTargetInAreaMinState(99, kWarehouse, 0, 0));
  // The area queries the picks stand on.
  EXPECT_EQ(1, Area(kMix)->HasTargetWithDetection(kWarehouse, 1));
  EXPECT_EQ(0, Area(kMix)->HasTargetWithDetection(kWarehouse, 2));
  Area(kMix)->GetTarget(1)->m_Damage = 100;
  EXPECT_EQ(0, Area(kMix)->HasTargetWithDetection(kWarehouse, 1)) << "destroyed";
  Area(kMix)->GetTarget(3)->m_Damage = 100;
  EXPECT_EQ(1, Area(kMix)->HasTargetOfType(TARGET_AAA, 0));
  EXPECT_EQ(0, Area(kMix)->HasTargetOfType(TARGET_AAA, 1));
  EXPECT_EQ(kNear, world.FindNearestTargetAreaToArea(kWarehouse, kEnemy, kMix, 100));
  EXPECT_EQ(-1, world.FindNearestTargetAreaToArea(kWarehouse, kEnemy, kMix, 50)) << "Near is 50 km away";
}

}  // namespace
