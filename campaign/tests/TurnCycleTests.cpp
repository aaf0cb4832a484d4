// Pieces of the turn cycle: the mission's hour by what the player's aircraft flies, the
// situation text's markers, and an attack on a defender without effective strength.
#include <gtest/gtest.h>

#include <string>

#include "AirUnit.h"
#include "CampaignForce.h"
#include "CampaignTestSupport.h"
#include "GroundUnit.h"
#include "interfaces/aircraft.h"
#include "MissionWords.h"

namespace {

using campaigntest::CampaignTest;
using missiontest::ScriptedRND;

const char* kUnits =
    "[AirUnit001]\r\nUnitName=Alpha\r\nForceID=1\r\nBaseArea=W1\r\nAircraftType=Tiira\r\nMaxAircraft=12\r\nStartAircraft=10\r\n"
    "[GroundUnit001]\r\nUnitName=G1\r\nForceID=1\r\nBaseArea=W1\r\nLandunitType=Rynnakko\r\nMaxObjects=12\r\nStartObjects=10\r\n"
    "[GroundUnit002]\r\nUnitName=G2\r\nForceID=2\r\nBaseArea=E1\r\nLandunitType=Rynnakko\r\nMaxObjects=12\r\nStartObjects=12\r\n";

class TurnCycleTest : public CampaignTest {
 protected:
  void Start() {
    Build(campaigntest::kFieldsGraph, kUnits);
    engine->_FindPlayerUnit(engine->msnFindNationId("BLUE"), "Alpha");
    ASSERT_NE(nullptr, engine->GetPlayerUnit());
  }
};

TEST_F(TurnCycleTest, TheHourFollowsWhatTheAircraftFlies) {
  const struct {
    int capability;
    float draw;
    int hour, minute;
    int expectedHour, nextDay;
  } cases[] = {
      {AIRCRAFT_NIGHT_ONLY, 0.5f, 9, 30, 16, 0},     // by day: to the evening
      {AIRCRAFT_DAY_ONLY, 0.5f, 22, 10, 7, 1},       // at night: the next morning
      {AIRCRAFT_DAY_ONLY, 0.5f, 5, 50, 6, 0},        // before dawn, late in the hour: 06
      {AIRCRAFT_DAY_ONLY, 0.5f, 12, 0, 12, 0},       // by day: as it was
      {AIRCRAFT_NIGHT_ONLY, 0.5f, 23, 0, 23, 0},     // at night: as it was
      {AIRCRAFT_DAY_AND_NIGHT, 0.0f, 23, 0, 23, 0},  // one time in ten a night mission stays
      {AIRCRAFT_DAY_AND_NIGHT, 0.5f, 23, 0, 7, 1},
  };
  for (const auto& c : cases) {
    ScriptedRND rnd({c.draw});
    Start();
    if (HasFatalFailure()) return;
    aircraftTypes.types[0]->mission.dayNight = static_cast<int16_t>(c.capability);
    engine->CampaignTime().Set(c.hour, c.minute, 0);
    engine->SetCampaignDate(DateClass{}.Set(1975, 4, 30));
    engine->_AdjustTimeOfDay();
    EXPECT_EQ(c.expectedHour, engine->CampaignTime().m_Hour) << c.capability << " " << c.hour << ":" << c.minute;
    EXPECT_EQ(c.minute, engine->CampaignTime().m_Minute);
    EXPECT_EQ(c.nextDay ? 5 : 4, engine->CampaignDate().m_Month) << c.capability << " " << c.hour << ":" << c.minute;
  }
}

TEST_F(TurnCycleTest, TheSituationTextFillsItsMarkers) {
  ScriptedRND rnd({0.5f});
  Start();
  if (HasFatalFailure()) return;
  const struct {
    const char* text;
    std::string expected;
  } cases[] = {{"#U", "ALPHA"},
               {"#u", "Alpha"},
               {"The #u squadron #x#1flies.", "The Alpha squadron flies."},
               {"ends with #", "ends with "},
               {"no markers", "no markers"}};
  for (const auto& c : cases) EXPECT_EQ(c.expected, engine->_ExpandSituationText(c.text)) << c.text;
  const std::string longer(5000, 'x');
  EXPECT_EQ(4095u, engine->_ExpandSituationText(longer.c_str()).size()) << "cut at the text's room";
}

// G1 attacks E1, held by G2: with G2's supply 0 the ratio has no value, and the attack carries
// (with both at 0 the base chance decides);
// an attacker without supply against a standing defender fails; without a defender it carries.
TEST_F(TurnCycleTest, AnAttackOnADefenderWithoutStrengthDoesNotDivideByZero) {
  ScriptedRND rnd({0.99f});
  Start();
  if (HasFatalFailure()) return;
  CampaignGroundUnitClass& g1 = *engine->GetForce(0)->GetGroundUnit(0);
  CampaignGroundUnitClass& g2 = *engine->GetForce(1)->GetGroundUnit(0);
  g1.Activate();
  g2.Activate();
  g1.m_AttackTarget = Area("E1");
  g1.m_Supply = g2.m_Supply = 100;
  g1.m_Experience = g2.m_Experience = 50;
  g2.m_Supply = 0;
  EXPECT_EQ(1, engine->_AttackSucceeds(&g1, 0));
  // Neither side can fight: the base chance decides (0/0 would be no number at all).
  g1.m_Supply = 0;
  EXPECT_EQ(0, engine->_AttackSucceeds(&g1, 50));
  EXPECT_EQ(1, engine->_AttackSucceeds(&g1, 100));
  g2.m_Supply = 100;
  EXPECT_EQ(0, engine->_AttackSucceeds(&g1, 100 - 1));
  g1.m_Supply = 100;
  g1.m_AttackTarget = Area("W1");
  EXPECT_EQ(0, engine->_AttackSucceeds(&g1, 100)) << "an own area is no objective";
  g1.m_AttackTarget = Area("Eb");
  EXPECT_EQ(1, engine->_AttackSucceeds(&g1, 0)) << "nobody holds Eb";
}

// The calendar after a day: NormalMissionRate 1 without spread is two days on a short campaign
// (the next mission draws its hour), one on a normal one, and half a day on a long one, when the
// clock runs on by 43200 s and the flight's time (at most an hour); a missed day adds the rate.
TEST_F(TurnCycleTest, TheTimeStepFollowsTheRateAndTheCampaignsLength) {
  const struct {
    int length;
    bool missed;
    float flown;
    int days, hour, minute, randomTime;
  } cases[] = {
      {CAMPAIGN_SHORT, false, 1800, 2, 10, 0, 1},   // 2 days
      {CAMPAIGN_NORMAL, true, 1800, 2, 10, 0, 1},   // 1 + the missed day
      {CAMPAIGN_LONG, false, 1800, 0, 22, 30, 0},   // 10:00 + 12 h + 30 min
      {CAMPAIGN_LONG, false, 9000, 0, 23, 0, 0},    // the flight counts an hour at most
      {CAMPAIGN_LONG, true, 0, 1, 22, 0, 0},        // 12 h + a day
  };
  for (const auto& c : cases) {
    ScriptedRND rnd({0.5f});
    Build(campaigntest::kFieldsGraph, kUnits, "");
    engine->_FindPlayerUnit(engine->msnFindNationId("BLUE"), "Alpha");
    ASSERT_NE(nullptr, engine->GetPlayerUnit());
    CampaignDataRecord& data = const_cast<CampaignDefinition&>(engine->Definition()).data;
    data.normalMissionRate = 1;
    data.normalMissionRateDeviation = 0;
    engine->Header().length = c.length;
    engine->SetInitiativeForce(-1);
    engine->CampaignTime().Set(10, 0, 0);
    engine->Status().m_EndElapsedTime = c.flown;
    const DateClass before = engine->CampaignDate();
    engine->_TimeStep(c.missed);
    DateClass expected = before;
    expected.AddDays(c.days);
    EXPECT_EQ(expected, engine->CampaignDate()) << c.length << " " << c.missed << " " << c.flown;
    EXPECT_EQ(c.randomTime, engine->GetRandomTime()) << c.length << " " << c.missed;
    if (!c.randomTime) {
      EXPECT_EQ(c.hour, engine->CampaignTime().m_Hour) << c.length << " " << c.flown;
      EXPECT_EQ(c.minute, engine->CampaignTime().m_Minute) << c.length << " " << c.flown;
    }
  }
}

// A squadron whose first day lies a month after the campaign's start, at the smallest rate (a
// turn every hundredth of a day): the turns without the player are bounded (a few a day), and
// the campaign still arrives past that day.
TEST_F(TurnCycleTest, TheDaysBeforeTheSquadronsFirstAreBoundedAtTheSmallestRate) {
  ScriptedRND rnd({0.5f});
  Start();
  if (HasFatalFailure()) return;
  CampaignDataRecord& data = const_cast<CampaignDefinition&>(engine->Definition()).data;
  data.normalMissionRate = CAMPAIGN_MIN_MISSION_RATE;
  data.normalMissionRateDeviation = 0;
  data.offensiveMissionRate = CAMPAIGN_MIN_MISSION_RATE;
  data.offensiveMissionRateDeviation = 0;
  const DateClass start = engine->CampaignDate();
  DateClass first = start;
  first.AddDays(30);
  capture.lines.clear();
  engine->_AdvanceToDate(first);
  EXPECT_GT(engine->CampaignDate(), first);
  int turns = 0;
  for (const std::string& l : capture.lines) turns += l.find("_PrepForNewMission") != std::string::npos;
  EXPECT_GT(turns, 30) << "whole turns were run";
  EXPECT_LE(turns, 4 * 30) << "and no more than four a day";
  // Within one rate's days of the date the calendar just moves there.
  DateClass next = engine->CampaignDate();
  next.NextDay();
  data.normalMissionRate = 1;
  capture.lines.clear();
  engine->_AdvanceToDate(next);
  EXPECT_EQ(next, engine->CampaignDate());
  EXPECT_FALSE(Logged("_PrepForNewMission"));
}

}  // namespace
