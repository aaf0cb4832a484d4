// Campaign units and ground units on small graphs with scripted random numbers: each test that
// depends on a draw names it (its place in the script). The value step, the start spread, the
// estimate the enemy makes, activation by date and chance, the turn's end, attacks, combat in a
// lost area and retreats.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CampaignForce.h"
#include "CampaignTestSupport.h"
#include "GroundUnit.h"
#include "StrategicNode.h"

namespace {

using campaigntest::CampaignTest;
using campaigntest::Graph;
using campaigntest::kEnemy;
using campaigntest::kFriendly;
using missiontest::ScriptedRND;

// BLUE on the west column, RED on the east one, 10 km apart; bases behind each.
const Graph kLine = {"line",
                     {{"Wb", -10, 10, true}, {"W1", 0, 0, true}, {"W2", 0, 10, true}, {"W3", 0, 20, true},
                      {"E1", 10, 0, false}, {"E2", 10, 10, false}, {"E3", 10, 20, false}, {"Eb", 20, 10, false}},
                     {{"Wb", "W1"}, {"Wb", "W2"}, {"Wb", "W3"}, {"W1", "W2"}, {"W2", "W3"}, {"W1", "E1"}, {"W2", "E2"},
                      {"W3", "E3"}, {"E1", "E2"}, {"E2", "E3"}, {"Eb", "E1"}, {"Eb", "E2"}, {"Eb", "E3"}},
                     {{5, -30}, {5, 50}},
                     "Wb",
                     "Eb"};

// The extra keys first: the first of two equal keys counts.
std::string groundUnit(int n, const char* name, int force, const char* area, const std::string& extra = "") {
  char s[512];
  snprintf(s, sizeof s,
           "UnitName=%s\r\nForceID=%d\r\nBaseArea=%s\r\nLandunitType=Rynnakko\r\nMaxObjects=10\r\n"
           "Experience=50\r\nMorale=50\r\nSupply=50\r\nIntelligence=50\r\n",
           name, force, area);
  char section[32];
  snprintf(section, sizeof section, "[GroundUnit%03d]\r\n", n);
  return section + extra + s;
}

class UnitTest : public CampaignTest {
 protected:
  CampaignGroundUnitClass* Ground(int force, int unit) { return engine->GetForce(force)->GetGroundUnit(unit); }
  // A unit put in play on its node as the day begins, its values as given.
  void Place(CampaignGroundUnitClass* u, int strength, int supply, int morale, int experience, int intelligence) {
    u->m_Active = u->m_Operational = 1;
    u->m_OffensivePeriod = 1;
    u->m_Strength = static_cast<int16_t>(strength);
    u->m_Supply = static_cast<int16_t>(supply);
    u->m_Morale = static_cast<int16_t>(morale);
    u->m_Experience = static_cast<int16_t>(experience);
    u->m_Intelligence = u->m_IntelligenceThisTurn = static_cast<int16_t>(intelligence);
    ASSERT_EQ(1, u->TakeNode(engine->_FindNodeByArea(u->m_Location))) << u->GetName();
  }
};

TEST(UnitValues, StepValueSlowsAsTheValueGrows) {
  const struct {
    int a;
    float b;
    int expected;
  } cases[] = {{50, 10, 55}, {90, 10, 93}, {1, 3.4f, 4}, {0, -3, 0}, {99, 10, 100}, {10, -50, 0}, {25, 4, 29}, {2, 1, 15}};
  for (const auto& c : cases) EXPECT_EQ(c.expected, CampaignUnitClass::StepValue(c.a, c.b)) << c.a << ", " << c.b;
}

TEST_F(UnitTest, StartValuesSpreadByOneDrawEach) {
  // The spread is the draw of 10 less 5, in the order morale, experience, supply, intelligence.
  ScriptedRND rnd({0.0f, 0.95f, 0.55f, 0.3f});
  Build(kLine, groundUnit(1, "Tanks", 1, "W2", "Experience=98\r\nSupply=3\r\nMorale=40\r\nIntelligence=0\r\n"));
  const CampaignGroundUnitClass* u = Ground(0, 0);
  EXPECT_EQ(35, u->m_Morale) << "draw 1: 0";
  EXPECT_EQ(100, u->m_Experience) << "draw 2: 9, 98 + 4 held to 100";
  EXPECT_EQ(3, u->m_Supply) << "draw 3: 5";
  EXPECT_EQ(0, u->m_Intelligence) << "draw 4: 3, 0 - 2 held to 0";
  EXPECT_EQ(u->m_Intelligence, u->m_IntelligenceThisTurn);
  EXPECT_EQ(4, rnd.draws);
}

// Strength rounded up to steps of 20 when fully known, up to twice that when not at all.
TEST_F(UnitTest, TheEnemyEstimatesStrengthInStepsOf20) {
  Build(kLine, groundUnit(1, "Tanks", 1, "W2"));
  CampaignGroundUnitClass* u = Ground(0, 0);
  const struct {
    int strength, intelligence, estimate;
  } cases[] = {{10, 100, 20}, {10, 0, 20}, {21, 100, 40}, {30, 0, 60}, {47, 100, 60}, {48, 0, 100}, {0, 0, 0}};
  for (const auto& c : cases) {
    u->m_Strength = static_cast<int16_t>(c.strength);
    u->m_Intelligence = static_cast<int16_t>(c.intelligence);
    EXPECT_EQ(c.estimate, u->EstimatedStrength()) << c.strength << " at " << c.intelligence;
  }
}

TEST_F(UnitTest, IntelligenceRisesByTheCampaignLengthUnlessExactAndStopsAt100) {
  Build(kLine, groundUnit(1, "Tanks", 1, "W2"));
  CampaignGroundUnitClass* u = Ground(0, 0);
  const struct {
    int length, amount, exact, from, raised, answer;
  } cases[] = {{CAMPAIGN_NORMAL, 10, 0, 50, 60, 10}, {CAMPAIGN_SHORT, 10, 0, 50, 70, 20}, {CAMPAIGN_LONG, 15, 0, 50, 58, 8},
               {CAMPAIGN_SHORT, 10, 1, 50, 60, 10}, {CAMPAIGN_NORMAL, 30, 0, 90, 100, 100}};
  for (const auto& c : cases) {
    engine->Header().length = c.length;
    u->m_IntelligenceThisTurn = static_cast<int16_t>(c.from);
    EXPECT_EQ(c.answer, u->RaiseIntelligence(c.amount, c.exact)) << c.length << " " << c.amount;
    EXPECT_EQ(c.raised, u->m_IntelligenceThisTurn) << c.length << " " << c.amount;
  }
}

TEST_F(UnitTest, AUnitAppearsByItsDateAndChanceOrNeverAndWaitsOutsideEnemyAreas) {
  Build(kLine, groundUnit(1, "Unlucky", 1, "W1", "StartDate=4/12/1975\r\nRandomChance=60\r\n") +
                   groundUnit(2, "Lucky", 1, "W2", "StartDate=4/12/1975\r\nRandomChance=60\r\n") +
                   groundUnit(3, "Behind lines", 1, "E1", "StartDate=4/12/1975\r\n") +
                   groundUnit(4, "Later", 1, "W3", "StartDate=4/20/1975\r\nStartDateDeviation=10\r\n"));
  const DateClass day = engine->CampaignDate();
  {
    // Per unit: the deviation's draw, then (once the date is reached) the chance's draw of 100.
    ScriptedRND rnd({0.0f, 0.61f, 0.0f, 0.6f, 0.0f, 0.0f});
    for (int i = 0; i < 4; ++i) Ground(0, i)->CampaignUnitClass::DailyUpdate(day);
    EXPECT_EQ(6, rnd.draws) << "a chance of 100 draws nothing; the later unit draws only its deviation";
  }
  EXPECT_EQ(1, Ground(0, 0)->m_Gone) << "draw 2: 61 of 100 fails the 60 chance: never appears";
  EXPECT_EQ(1, Ground(0, 1)->m_Active) << "draw 4: 60 succeeds";
  EXPECT_EQ(0, Ground(0, 2)->m_Active) << "in RED's area";
  EXPECT_EQ(0, Ground(0, 2)->m_Gone) << "it waits";
  EXPECT_TRUE(Logged("** Unit Behind lines is starting in enemy area!"));
  EXPECT_EQ(0, Ground(0, 3)->m_Active);
  // Once the area is BLUE's the waiting unit comes the next day.
  engine->World().SetTargetAreaAlignment(Area("E1"), kFriendly);
  DateClass next = day;
  next.NextDay();
  ScriptedRND rnd({0.0f});
  Ground(0, 2)->CampaignUnitClass::DailyUpdate(next);
  EXPECT_EQ(1, Ground(0, 2)->m_Active);
}

TEST_F(UnitTest, ASupplyOf25NeverAttacksAnd26May) {
  Build(kLine, groundUnit(1, "Tanks", 1, "W2") + groundUnit(2, "Foes", 2, "E2"));
  CampaignGroundUnitClass* u = Ground(0, 0);
  CampaignGroundUnitClass* foe = Ground(1, 0);
  ScriptedRND rnd({0.0f});
  Place(foe, 10, 50, 50, 50, 50);
  const struct {
    int supply, strength, attacks;
  } cases[] = {{25, 10, 0}, {26, 10, 1}, {80, 2, 0}, {80, 3, 1}};
  for (const auto& c : cases) {
    u->LeaveNode();
    Place(u, c.strength, c.supply, 50, 50, 50);
    // Distance 2 from the far base: the objective is not in reach of minimum distance 0 alone.
    const int w = u->ChooseAttackTarget(0);
    EXPECT_EQ(c.attacks, w != 0) << "supply " << c.supply << ", strength " << c.strength;
    EXPECT_EQ(c.attacks ? Area("E2") : -1, u->m_AttackTarget);
  }
}

TEST_F(UnitTest, AUnitWithoutAMaximumNeitherAttacksNorDividesByZero) {
  Build(kLine, groundUnit(1, "Paper", 1, "W2", "MaxObjects=0\r\n") + groundUnit(2, "Foes", 2, "E2"));
  CampaignGroundUnitClass* u = Ground(0, 0);
  ScriptedRND rnd({0.5f});
  Place(u, 8, 80, 50, 50, 50);
  Place(Ground(1, 0), 10, 50, 50, 50, 50);
  EXPECT_EQ(0, u->ChooseAttackTarget(0));
  EXPECT_EQ(0, u->PercentOfMaximum(5));
  int pool = 10;
  u->m_Losses = 3;
  u->EndTurn(&pool, 100, 80, 80, 1);
  EXPECT_EQ(5, u->m_Strength) << "the losses are taken";
  GroundMissionClass group{};
  u->m_Active = 1;
  u->FillMissionRecord(&group, 100);
  EXPECT_EQ(5, group.m_Size) << "its own count: no share of a maximum it does not have";
}

// A unit whose area was taken this turn, beside a RED unit: more than six times its combat value
// destroys it without a retreat roll; five times lets it roll its supply chance and retreat. The
// script: the odds' chance fails (99), then the smaller loss and the exposure draw 0.
TEST_F(UnitTest, AUnitInALostAreaFacingMoreThanSixTimesItsStrengthIsDestroyed) {
  const struct {
    int enemyExperience;
    int destroyed, draws;
  } cases[] = {{65, 1, 3}, {50, 0, 8}};
  for (const auto& c : cases) {
    Build(kLine, groundUnit(1, "Small", 1, "W2") + groundUnit(2, "Big", 2, "E2"));
    CampaignGroundUnitClass* small = Ground(0, 0);
    ScriptedRND rnd({0.99f, 0.0f, 0.0f, 0.5f, 0.0f});
    Place(small, 2, 90, 100, 50, 100);               // combat value 0.5 (1 effective x 50%)
    Place(Ground(1, 0), 10, 50, 100, c.enemyExperience, 100);  // 5 x 65% = 3.25, or 2.5
    engine->World().SetTargetAreaAlignment(Area("W2"), kEnemy);
    Refresh();
    rnd.draws = 0;
    small->GetUnitResult(nullptr, 1, 100, 0);
    EXPECT_EQ(c.destroyed, small->m_Destroyed) << "enemy experience " << c.enemyExperience;
    // At odds of 5: the supply chance, the way back, and the retreat's three costs.
    EXPECT_EQ(c.draws, rnd.draws) << "enemy experience " << c.enemyExperience << ": the 6.5 odds roll no retreat";
  }
}

// Facing an equal enemy in its lost area, the unit rolls its retreat: with no neighbour of its
// own to go to it stops fighting and leaves the campaign at the end of the turn.
TEST_F(UnitTest, ARetreatWithNowhereToGoEndsTheUnit) {
  Build(kLine, groundUnit(1, "Cut off", 1, "W1") + groundUnit(2, "Foes", 2, "E1"));
  CampaignGroundUnitClass* u = Ground(0, 0);
  ScriptedRND rnd({0.0f});
  Place(u, 10, 50, 50, 50, 50);
  Place(Ground(1, 0), 10, 50, 50, 50, 50);
  for (const char* a : {"W1", "W2", "Wb"}) engine->World().SetTargetAreaAlignment(Area(a), kEnemy);
  engine->_TakeAlignmentSnapshot();
  Refresh();
  u->GetUnitResult(nullptr, 1, 100, 0);
  EXPECT_EQ(0, u->m_Operational) << "no neighbour of its side";
  int pool = 0;
  u->EndTurn(&pool, 0, 50, 50, 1);
  EXPECT_EQ(0, u->m_Active);
  EXPECT_EQ(1, u->m_Gone);
}

// Without a mission the experience step is 2.0, doubled on a short campaign.
TEST_F(UnitTest, TheExperienceStepFollowsTheCampaignLength) {
  Build(kLine, groundUnit(1, "Tanks", 1, "W2"));
  CampaignGroundUnitClass* u = Ground(0, 0);
  const struct {
    int length, experience;
  } cases[] = {{CAMPAIGN_SHORT, 52}, {CAMPAIGN_NORMAL, 51}, {CAMPAIGN_LONG, 51}};
  for (const auto& c : cases) {
    engine->Header().length = c.length;
    ScriptedRND rnd({0.0f});
    Place(u, 10, 50, 50, 50, 50);
    int pool = 0;
    u->EndTurn(&pool, 0, 50, 50, 0);
    EXPECT_EQ(c.experience, u->m_Experience) << "length " << c.length;
  }
}

TEST_F(UnitTest, PrintWritesTheUnitsLine) {
  Build(kLine, groundUnit(1, "Tanks", 1, "W2"));
  CampaignGroundUnitClass* u = Ground(0, 0);
  ScriptedRND rnd({0.0f});
  Place(u, 10, 60, 70, 80, 90);
  const std::string path = testTempPath("print.txt");
  FILE* out = std::fopen(path.c_str(), "w");
  u->Print(out);
  u->m_Active = 0;
  u->Print(out);
  std::fclose(out);
  EXPECT_EQ("                     Tanks(1 0) LOC:" + std::string(Area("W2") < 10 ? "00" : "0") + std::to_string(Area("W2")) +
                "(  -1) STR:010 SUP:060 MOR:070 EXP:080 INT:090\n                     Tanks(0)\n",
            missiontest::readFile(path));
}

}  // namespace
