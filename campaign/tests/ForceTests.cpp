// Campaign forces with scripted random numbers: the supply rates by the day's rating, the turn's
// changes and their limits, the initiative, counter-offensives, air raids spread over the
// squadrons, resupply and replacements by date, and the choice of the attacking units.
#include <gtest/gtest.h>

#include <string>

#include "AirUnit.h"
#include "CampaignForce.h"
#include "CampaignTestSupport.h"
#include "GroundUnit.h"

namespace {

using campaigntest::CampaignTest;
using campaigntest::Graph;
using campaigntest::kEnemy;
using campaigntest::kFriendly;
using missiontest::ScriptedRND;

const Graph kLine = {"line",
                     {{"Wb", -10, 10, true}, {"W1", 0, 0, true}, {"W2", 0, 10, true}, {"E1", 10, 0, false},
                      {"E2", 10, 10, false}, {"Eb", 20, 10, false}},
                     {{"Wb", "W1"}, {"Wb", "W2"}, {"W1", "W2"}, {"W1", "E1"}, {"W2", "E2"}, {"E1", "E2"}, {"Eb", "E1"},
                      {"Eb", "E2"}},
                     {{5, -30}, {5, 50}},
                     "Wb",
                     "Eb"};

class ForceTest : public CampaignTest {
 protected:
  CampaignForceClass& Blue() { return *engine->GetForce(0); }
  // BLUE's definition, changed before the turn reads it.
  ForceDefinition& BlueDefinition() { return *const_cast<ForceDefinition*>(Blue().GetDefinition()); }
};

TEST_F(ForceTest, TheSupplyRateTakesTheRatingOrItsMirror) {
  Build(kLine);
  ForceDefinition& d = BlueDefinition();
  d.normalSupplyRate = 10;
  d.offensiveSupplyRate = -10;
  d.defensiveSupplyRate = -4;
  const struct {
    int frontActive, offensive, rating, supplyChange, moraleChange;
  } cases[] = {
      {0, 0, 150, 15, 10 + 3},   // the normal rate by the rating; morale also towards 100
      {1, 1, 150, -10, 10},      // a negative offensive rate: 200 - 100 (the rating capped first)
      {1, 1, 40, -16, -12},      // 200 - 40
      {1, 0, 150, -2, 10},       // defensive: 200 - 150
      {1, 0, 100, -4, 0},
  };
  for (const auto& c : cases) {
    Blue().m_Morale = 70;
    Blue().m_GroundOffensive = c.offensive ? OFFENSIVE_GROUND : OFFENSIVE_NONE;
    Blue().GetForceResult(nullptr, c.frontActive, c.rating, nullptr);
    EXPECT_EQ(c.supplyChange, Blue().m_SupplyChange) << c.frontActive << c.offensive << " " << c.rating;
    EXPECT_EQ(c.moraleChange, Blue().m_MoraleChange) << c.frontActive << c.offensive << " " << c.rating;
  }
  EXPECT_TRUE(Logged("...GetForceResult done!"));
}

TEST_F(ForceTest, TheTurnsChangesAreScaledByLengthAndHeldTo0To100) {
  Build(kLine);
  const struct {
    int length, supply, change, result;
  } cases[] = {{CAMPAIGN_NORMAL, 99, 5, 100}, {CAMPAIGN_NORMAL, 1, -1, 0}, {CAMPAIGN_SHORT, 50, 7, 64},
               {CAMPAIGN_LONG, 50, 7, 53},    {CAMPAIGN_NORMAL, 99, 0, 99}, {CAMPAIGN_LONG, 50, -7, 47}};
  for (const auto& c : cases) {
    engine->Header().length = c.length;
    ScriptedRND rnd({0.99f});
    Blue().m_Supply = c.supply;
    Blue().m_Morale = 50;
    Blue().m_SupplyChange = c.change;
    Blue().m_MoraleChange = 0;
    Blue().EndTurn(nullptr);
    EXPECT_EQ(c.result, Blue().m_Supply) << c.length << ": " << c.supply << " + " << c.change;
  }
}

// On the offensive, its attack failed, at supply 80 (50 needed) and morale 0: the morale chance
// cannot succeed and the initiative goes.
TEST_F(ForceTest, AFailedAttackWithoutMoraleLosesTheInitiative) {
  Build(kLine);
  BlueDefinition().supplyForOffensive = 50;
  const struct {
    int supply, morale, attackFailed;
    float draw;
    int keeps;
  } cases[] = {{80, 0, 1, 0.0f, 0}, {80, 60, 1, 0.2f, 1}, {80, 60, 0, 0.9f, 1}, {0, 100, 0, 0.0f, 0},
               {40, 100, 0, 0.3f, 1}, {40, 100, 1, 0.0f, 0}};
  for (const auto& c : cases) {
    ScriptedRND rnd({c.draw});
    Blue().m_HasInitiative = 1;
    Blue().m_GroundOffensive = OFFENSIVE_GROUND;
    Blue().m_OffensiveUnits[0] = 0;
    Blue().m_Supply = c.supply;
    Blue().m_Morale = c.morale;
    Blue().m_SupplyChange = Blue().m_MoraleChange = 0;
    Blue().m_AttackFailed = c.attackFailed;
    Blue().EndTurn(nullptr);
    EXPECT_EQ(c.keeps, Blue().m_HasInitiative) << c.supply << "/" << c.morale << " failed " << c.attackFailed;
    EXPECT_EQ(0, Blue().m_AttackFailed);
  }
}

// The chance grows by a quarter with every try: 0, 25, 50, 75; a draw of 24 succeeds from the
// second try on (with full morale).
TEST_F(ForceTest, CounterOffensivesGrowLikelierWithEveryTry) {
  Build(kLine);
  Blue().m_Morale = 100;
  const struct {
    float draw;
    int starts;
  } tries[] = {{0.0f, 0}, {0.26f, 0}, {0.24f, 1}};
  for (const auto& t : tries) {
    ScriptedRND rnd({t.draw});
    EXPECT_EQ(t.starts, Blue().TryCounterOffensive()) << Blue().m_CounterWait;
    EXPECT_LE(rnd.draws, 1) << "the morale chance of 100 draws nothing";
  }
  EXPECT_EQ(OFFENSIVE_COUNTER, Blue().m_GroundOffensive);
  EXPECT_EQ(1, Blue().m_HasInitiative);
  EXPECT_EQ(0, Blue().m_CounterWait);
  for (int n = 0; n < 3; ++n) Blue().TryCounterOffensive();
  ScriptedRND rnd({0.76f});
  Blue().m_GroundOffensive = OFFENSIVE_NONE;
  EXPECT_EQ(0, Blue().TryCounterOffensive()) << "the fourth try: 76 is above 75";
}

// Three squadrons at the field (strength 10, 8, 6): the first drawn is handed 20, the second
// 10, the last 0. A draw of 15 of 100 hits the first hard (all its aircraft) and not the second.
TEST_F(ForceTest, AnAirRaidIsSpreadOverTheSquadronsAtTheArea) {
  std::string units;
  const int strengths[] = {10, 8, 6};
  for (int i = 0; i < 3; ++i)
    units += "[AirUnit00" + std::to_string(i + 1) + "]\r\nUnitName=S" + std::to_string(i) +
             "\r\nForceID=1\r\nBaseArea=W1\r\nAircraftType=Tiira\r\nMaxAircraft=12\r\nStartAircraft=" +
             std::to_string(strengths[i]) + "\r\nExperience=0\r\nMorale=50\r\nSupply=50\r\n";
  ScriptedRND start({0.5f});
  Build(kLine, units);
  for (int i = 0; i < 3; ++i) {
    CampaignAirUnitClass* s = Blue().GetAirUnit(i);
    s->m_Active = s->m_Operational = 1;
    s->m_Experience = 0;
  }
  // Pick, hard-hit chance; pick, chance, the remaining aircraft's loss; pick, the loss.
  ScriptedRND rnd({0.0f, 0.15f, 0.0f, 0.15f, 0.5f, 0.0f, 0.5f});
  Blue().ApplyAirRaidLosses(Area("W1"), 30);
  EXPECT_EQ(7, rnd.draws);
  EXPECT_EQ(1, Blue().GetAirUnit(0)->m_Destroyed) << "handed 20: draw 2 (15) hits hard";
  EXPECT_EQ(10, Blue().GetAirUnit(0)->m_Losses);
  EXPECT_EQ(0, Blue().GetAirUnit(1)->m_Destroyed) << "handed 10: draw 4 (15) does not";
  EXPECT_EQ(2, Blue().GetAirUnit(1)->m_Losses) << "draw 5: half of 4 (8 less 4)";
  EXPECT_EQ(1, Blue().GetAirUnit(2)->m_Losses) << "handed 0; draw 7: half of 2 (6 less 4)";
  ScriptedRND none({0.0f});
  Blue().ApplyAirRaidLosses(Area("W1"), 0);
  EXPECT_EQ(0, none.draws) << "an amount below 1 does nothing";
}

TEST_F(ForceTest, WeaponsAreResuppliedEveryResupplyTimeDays) {
  Build(kLine);
  BlueDefinition().weaponResupplyTime = 3;
  const DateClass start = engine->CampaignDate();
  const struct {
    int day, due;
  } days[] = {{1, 0}, {2, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 1}, {7, 0}};
  for (const auto& d : days) {
    DateClass today;
    start.AddDaysTo(today, d.day);
    engine->SetCampaignDate(today);
    ScriptedRND rnd({0.5f});
    Blue().EndTurn(nullptr);
    EXPECT_EQ(d.due, Blue().m_ResupplyDue) << "day " << d.day;
  }
}

TEST_F(ForceTest, ReplacementsRefillByTheirDates) {
  std::string units;
  for (int i = 0; i < 2; ++i)
    units += "[GroundUnit00" + std::to_string(i + 1) + "]\r\nUnitName=G" + std::to_string(i) +
             "\r\nForceID=1\r\nBaseArea=W" + std::to_string(i + 1) +
             "\r\nLandunitType=Rynnakko\r\nMaxObjects=10\r\nStartObjects=6\r\nSupply=100\r\nMorale=50\r\nExperience=50\r\n";
  ScriptedRND start({0.5f});
  Build(kLine, units);
  BlueDefinition().groundUnitReplacementTime = 5;
  BlueDefinition().groundUnitReplacement = 4;
  Blue().m_Supply = 100;  // the units' supply stays at the force's
  for (int i = 0; i < 2; ++i) {
    CampaignGroundUnitClass* g = Blue().GetGroundUnit(i);
    g->m_Active = g->m_Operational = 1;
    g->m_Supply = 100;
  }
  DateClass today;
  engine->CampaignDate().AddDaysTo(today, 4);
  engine->SetCampaignDate(today);
  ScriptedRND before({0.0f});
  Blue().EndTurn(nullptr);
  EXPECT_EQ(6, Blue().GetGroundUnit(0)->m_Strength) << "day 4: no replacements yet";
  engine->CampaignDate().AddDaysTo(today, 1);
  engine->SetCampaignDate(today);
  // Pool 4 for 8 missing: 51 percent. Each unit: the chance of 51 (draw 0 succeeds) gives it its
  // whole room, as far as the pool goes.
  ScriptedRND rnd({0.0f});
  Blue().EndTurn(nullptr);
  EXPECT_EQ(10, Blue().GetGroundUnit(0)->m_Strength);
  EXPECT_EQ(6, Blue().GetGroundUnit(1)->m_Strength) << "the pool is spent";
}

TEST_F(ForceTest, PhasesGiveTheirTargetsAndTheOffensiveStartsFromItsPhase) {
  Build(kLine);
  ForceDefinition& d = BlueDefinition();
  d.phases.Allocate(2);
  *d.phases.GetAt(0) = AirOffensivePhase{0x1, 0x80, -1};
  *d.phases.GetAt(1) = AirOffensivePhase{0x10, 0x20, 3};
  d.startGroundOffensive = 1;
  d.startInterdiction = 1;
  EXPECT_EQ(0x1u, Blue().GetPhaseTargets(0, 0));
  EXPECT_EQ(0x11u, Blue().GetPhaseTargets(0, 1));
  EXPECT_EQ(0x81u, Blue().GetAirOffensiveTargets(1));
  Blue().m_HasInitiative = 1;
  EXPECT_EQ(0, Blue().CheckGroundOffensive()) << "phase 0: not yet";
  EXPECT_EQ(0, Blue().IsInterdictionPhase());
  EXPECT_EQ(1, Blue().AdvancePhase());
  EXPECT_EQ(0, Blue().AdvancePhase()) << "the last phase";
  EXPECT_EQ(0xB1u, Blue().GetAirOffensiveTargets(0));
  EXPECT_EQ(0x30u, Blue().GetAirOffensiveTargets(1));
  EXPECT_EQ(3, Blue().GetFocusArea());
  EXPECT_EQ(1, Blue().IsInterdictionPhase());
  EXPECT_EQ(1, Blue().CheckGroundOffensive());
  EXPECT_EQ(OFFENSIVE_GROUND, Blue().m_GroundOffensive);
  d.groundOffensiveAllowed = 0;
  EXPECT_EQ(0, Blue().CheckGroundOffensive());
  EXPECT_EQ(OFFENSIVE_NONE, Blue().m_GroundOffensive);
}

// BLUE's two front units two hops from RED's base: North faces RED's unit at E2 (its 8
// effective against an estimate of 20: weight 38), South the empty E1 (weight 100). The force
// draws its leading unit by those weights: 37 of 138 still falls to North, 38 to South.
TEST_F(ForceTest, TheAttackingUnitIsDrawnByItsUnitsWeights) {
  const std::string units =
      "[GroundUnit001]\r\nUnitName=North\r\nForceID=1\r\nBaseArea=W2\r\nLandunitType=Rynnakko\r\nMaxObjects=10\r\n"
      "[GroundUnit002]\r\nUnitName=South\r\nForceID=1\r\nBaseArea=W1\r\nLandunitType=Rynnakko\r\nMaxObjects=10\r\n"
      "[GroundUnit003]\r\nUnitName=Foe\r\nForceID=2\r\nBaseArea=E2\r\nLandunitType=Rynnakko\r\nMaxObjects=10\r\n";
  const struct {
    float draw;
    int unit;
    const char* target;
  } cases[] = {{37.5f / 138, 0, "E2"}, {38.5f / 138, 1, "E1"}};
  for (const auto& c : cases) {
    ScriptedRND start({0.5f});
    Build(kLine, units);
    for (int f = 0; f < 2; ++f)
      for (int i = 0; i < engine->GetForce(f)->GetGroundUnitCount(); ++i) {
        CampaignGroundUnitClass* g = engine->GetForce(f)->GetGroundUnit(i);
        g->m_Active = g->m_Operational = g->m_OffensivePeriod = 1;
        g->m_Strength = 10;
        g->m_Supply = 80;
        g->m_Intelligence = 100;
        ASSERT_EQ(1, g->TakeNode(engine->_FindNodeByArea(g->m_Location)));
      }
    // Each unit's own pick of its target (one hostile neighbour each), then the force's.
    ScriptedRND rnd({0.0f, 0.0f, c.draw});
    EXPECT_EQ(Area(c.target), Blue().ChooseOffensiveUnits()) << c.draw;
    EXPECT_EQ(c.unit, Blue().m_OffensiveUnits[0]) << c.draw;
    EXPECT_EQ(-1, Blue().m_OffensiveUnits[1]) << "below 50 supply only the advances take part";
  }
}

}  // namespace
