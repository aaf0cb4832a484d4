// Squadrons and carriers: aircraft numbers that wrap at 100 and pass the known aces' numbers,
// the force's running number, the weight for a flight by nation, the player's squadron at full
// supply, a type change by date and the player's re-equipment, a mercenary's slots, a carrier's
// tours drawn once, base damage and air raids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AirUnit.h"
#include "CampaignForce.h"
#include "CampaignTestSupport.h"
#include "CarrierUnit.h"
#include "MissionWords.h"

namespace {

using campaigntest::CampaignTest;
using campaigntest::Graph;
using missiontest::ScriptedRND;

const Graph& kFields = campaigntest::kFieldsGraph;

std::string squadron(int n, const std::string& keys) {
  return "[AirUnit00" + std::to_string(n) + "]\r\nUnitName=Sq" + std::to_string(n) +
         "\r\nForceID=1\r\nBaseArea=W1\r\nAircraftType=Tiira\r\nMaxAircraft=12\r\nSupply=50\r\n" + keys;
}

class AirUnitTest : public CampaignTest {
 protected:
  CampaignAirUnitClass* Squadron(int n) { return engine->GetForce(0)->GetAirUnit(n); }
  std::vector<int> Numbers(int n, int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(Squadron(n)->GetSlot(i).number);
    return numbers;
  }
};

TEST_F(AirUnitTest, NumbersWrapAt100AndPassTheKnownAces) {
  ScriptedRND rnd({0.5f});
  Build(kFields, squadron(1, "StartAircraft=5\r\nStartNumber=97\r\nKnownAce[01].LastName=Aho\r\n"
                                "KnownAce[01].AircraftNumber=99\r\nKnownAce[02].LastName=Ek\r\nKnownAce[02].AircraftNumber=100\r\n") +
                     squadron(2, "StartAircraft=3\r\n") + squadron(3, "StartAircraft=2\r\n"));
  EXPECT_EQ((std::vector<int>{97, 98, 1, 2, 3}), Numbers(0, 5)) << "99 and 100 (0) are the aces'";
  // Without a start number the force's running number goes on from squadron to squadron.
  EXPECT_EQ((std::vector<int>{0, 1, 2}), Numbers(1, 3));
  EXPECT_EQ((std::vector<int>{3, 4}), Numbers(2, 2));
  EXPECT_EQ(5, engine->GetForce(0)->GetNumberingRemainder());
  EXPECT_EQ(0, Squadron(0)->GetSlot(5).inService);
}

// A request of BLUE's weighs ten times its chance for a BLUE squadron; the player's squadron
// gets 1 for a request of another nation.
TEST_F(AirUnitTest, TheWeightForAFlightFollowsItsNation) {
  ScriptedRND rnd({0.5f});
  Build(kFields, squadron(1, "StartAircraft=12\r\nMissionChance[CAP]=30\r\n") +
                     squadron(2, "StartAircraft=12\r\nMissionChance[CAP]=30\r\n"));
  for (int i = 0; i < 2; ++i) {
    Squadron(i)->m_Active = 1;
    Squadron(i)->m_Supply = 100;
    Squadron(i)->m_Pilots = 12;
  }
  Squadron(1)->SetPlayer(1);
  AircraftMissionClass q{};
  q.m_MissionType = MISSION_CAP;
  q.m_TargetArea = Area("W1");
  q.m_Size = 4;
  const int blue = engine->msnFindNationId("BLUE"), red = engine->msnFindNationId("RED");
  const int hour = 12;
  const std::vector<const AircraftMissionClass*> none;
  q.m_Nation = static_cast<int16_t>(blue);
  // Another squadron at the player's field: 1; the weights are the squadron's own below.
  Squadron(1)->m_Location = Area("Wb");
  const int own = Squadron(0)->GetMissionWeight(q, &hour, none, 0);
  q.m_Nation = static_cast<int16_t>(red);
  const int foreign = Squadron(0)->GetMissionWeight(q, &hour, none, 0);
  EXPECT_EQ(10 * foreign, own);
  EXPECT_EQ(1, Squadron(1)->GetMissionWeight(q, &hour, none, 0)) << "the player's squadron, a RED request";
  q.m_Nation = static_cast<int16_t>(blue);
  EXPECT_EQ(30, Squadron(1)->GetMissionWeight(q, &hour, none, 0)) << "the player's own nation: its chance";
  Squadron(0)->m_Mission = 3;
  EXPECT_EQ(0, Squadron(0)->GetMissionWeight(q, &hour, none, 0)) << "a squadron holding a mission";
}

// The player's squadron and its flight of four back with two lost, the first two damaged beyond
// repair (level 5 and 4): supply level 2 loses none, level 1 the two damaged of the first two
// positions, level 0 the two that did not come back. At level 2 it also flies at full strength
// and keeps every damaged aircraft in service.
TEST_F(AirUnitTest, ThePlayersSquadronLosesAircraftByItsSupplyLevel) {
  MissionStatusClass status{};
  MissionStatusEntry entry{};
  entry.m_StartMembers = 4;
  entry.m_LiveMembers = 2;
  status.m_Entries = &entry;
  status.m_EntryCount = 1;
  const int levels[] = {5, 4, 2, 0};
  for (int i = 0; i < 4; ++i) status.m_PlayerMembers[i].m_DamageState = static_cast<int16_t>(levels[i]);
  const struct {
    int level, losses, kept;
  } cases[] = {{CAMPAIGN_SUPPLY_FULL, 0, 1}, {CAMPAIGN_SUPPLY_NORMAL, 2, 1}, {CAMPAIGN_SUPPLY_LOW, 2, 0}};
  for (const auto& c : cases) {
    ScriptedRND rnd({0.5f});
    Build(kFields, squadron(1, "StartAircraft=6\r\n"));
    CampaignAirUnitClass* s = Squadron(0);
    s->m_Active = 1;
    s->SetPlayer(1);
    s->SetSupplyLevel(c.level);
    AircraftMissionClass flight{};
    s->AssignToMission(&flight);
    EXPECT_EQ(c.level == CAMPAIGN_SUPPLY_FULL ? 12 : 6, s->m_Strength) << "level " << c.level;
    s->m_Mission = 0;
    s->GetUnitResult(&status, 1, 100, nullptr);
    EXPECT_EQ(c.losses, s->m_Losses) << "level " << c.level;
    flight.m_Size = 4;
    flight.m_AircraftType = s->GetType();
    s->UpdateAircraftSlots(&flight, levels, 4);
    int damagedInService = 0;
    for (int i = 0; i < CAMPAIGN_SLOTS; ++i) damagedInService += s->GetSlot(i).inService && s->GetSlot(i).damage == 5;
    EXPECT_EQ(c.kept, damagedInService) << "level " << c.level << ": the level 5 aircraft in service";
  }
}

// The player's type change with supply 50 and 4 aircraft missing brings 2 new aircraft.
TEST_F(AirUnitTest, AChangeOfTypeBringsNewAircraftBySupply) {
  ScriptedRND rnd({0.5f});
  Build(kFields, squadron(1, "StartAircraft=8\r\n"));
  CampaignAirUnitClass* s = Squadron(0);
  s->m_Active = s->m_Operational = 1;
  s->m_Supply = 50;
  s->SetPlayer(1);
  s->m_PendingType = 1;  // Kestrel
  int pool = 20;
  s->EndTurn(&pool, 0, 50, 50, 1);
  EXPECT_EQ(10, s->m_Strength);
  EXPECT_EQ(1, s->m_Type);
  EXPECT_EQ(1, s->m_Reequipped);
  EXPECT_EQ(10, pool) << "the pool gives what the new strength holds";
}

// A FIXED upgrade whose date has come becomes the pending type after the mission.
TEST_F(AirUnitTest, AScheduledUpgradeBecomesThePendingTypeOnItsDate) {
  ScriptedRND rnd({0.5f});
  Build(kFields, squadron(1, "StartAircraft=8\r\nUpgradeType=FIXED\r\nUpgrade[01].Type=Kestrel\r\nUpgrade[01].Date=5/1/1975\r\n"
                                "Upgrade[01].Texture=Grey\r\n"));
  CampaignAirUnitClass* s = Squadron(0);
  s->m_Active = 1;
  s->GetUnitResult(nullptr, 1, 100, nullptr);
  EXPECT_EQ(-1, s->m_PendingType) << "before its date";
  engine->SetCampaignDate(DateClass{}.Set(1975, 5, 1));
  s->GetUnitResult(nullptr, 1, 100, nullptr);
  EXPECT_EQ(1, s->m_PendingType);
  AircraftMissionClass flight{};
  s->UpdateAircraftSlots(&flight, nullptr, 0);
  EXPECT_STREQ("Grey", s->m_Texture) << "the upgrade's paint";
  EXPECT_EQ(0, s->m_LastUpgrade);
}

// A mercenary squadron numbers only the slots it newly fills and keeps the types of its slots.
TEST_F(AirUnitTest, AMercenaryNumbersOnlyItsNewSlots) {
  ScriptedRND rnd({0.5f});
  Build(kFields, squadron(1, "StartAircraft=3\r\nStartNumber=20\r\nMercenaryUnit=TRUE\r\nStartingFunds=5000\r\n"));
  CampaignAirUnitClass* s = Squadron(0);
  s->m_Active = s->m_Operational = 1;
  s->SetPlayer(1);
  s->Slot(1).type = 1;
  s->Slot(1).number = 55;
  EXPECT_EQ(s->GetSlot(0).type, s->GetType()) << "the type of slot 0";
  EXPECT_FLOAT_EQ(5000.0f, s->GetFunds());
  s->m_Strength = 5;
  s->NumberAircraft(1);
  EXPECT_EQ(55, s->GetSlot(1).number);
  EXPECT_EQ(1, s->GetSlot(1).type);
  EXPECT_EQ(23, s->GetSlot(3).number) << "the count runs past every slot";
  EXPECT_EQ(1, s->GetSlot(4).inService);
}

// A carrier with tours decides once whether it serves (one draw); then its tours' dates decide.
TEST_F(AirUnitTest, ACarrierDrawsItsTourDecisionOnce) {
  ScriptedRND start({0.5f});
  Build(kFields, "[CarrierUnit001]\r\nUnitName=Tukialus\r\nForceID=1\r\nBaseArea=W1\r\nCarrierType=Tukialus\r\n"
                 "CarrierNumber=1\r\nRandomChance=50\r\nTour[01].StartDate=4/1/1975\r\nTour[01].RetireDate=4/30/1975\r\n"
                 "Tour[02].StartDate=6/1/1975\r\nTour[02].RetireDate=6/30/1975\r\n" +
                     squadron(1, "StartAircraft=4\r\nCarrierBased=TRUE\r\nCarrierNumber=1\r\n"));
  CampaignCarrierUnitClass* carrier = engine->GetForce(0)->GetCarrierUnit(0);
  const struct {
    int month, day, active;
  } days[] = {{4, 12, 1}, {5, 15, 0}, {6, 2, 1}, {7, 1, 0}};
  ScriptedRND rnd({0.4f, 0.99f});
  for (const auto& d : days) {
    carrier->DailyUpdate(DateClass{}.Set(1975, d.month, d.day));
    EXPECT_EQ(d.active, carrier->m_Active) << d.month << "/" << d.day;
  }
  EXPECT_EQ(1, rnd.draws) << "the decision's draw: 40 of 100 serves";
  EXPECT_EQ(TOURS_SERVING, carrier->m_TourState);
  carrier->DailyUpdate(DateClass{}.Set(1975, 6, 10));
  Squadron(0)->m_Active = 1;
  engine->GetForce(0)->AttachCarrierSquadrons();
  EXPECT_EQ(carrier, Squadron(0)->GetCarrier());
  EXPECT_EQ(carrier->m_Location, Squadron(0)->m_Location);
  EXPECT_EQ(1, carrier->GetSquadronCount());
  engine->GetForce(0)->AttachCarrierSquadrons();
  EXPECT_EQ(1, carrier->GetSquadronCount()) << "listed once";
}

// A base whose runway is half destroyed holds three quarters of the squadron's aircraft; a hard
// raid takes all unless the squadron's experience chance saves some.
TEST_F(AirUnitTest, BaseDamageLimitsTheAircraftAndAHardRaidTakesThemAll) {
  ScriptedRND start({0.5f});
  Build(kFields, squadron(1, "StartAircraft=12\r\n"));
  CampaignAirUnitClass* s = Squadron(0);
  s->m_Active = 1;
  s->m_Supply = 100;
  TargetAreaClass* field = engine->World().GetTargetArea(Area("W1"));
  ASSERT_EQ(1, field->GetTargetCount());
  field->GetTarget(0)->m_Damage = 50;
  {
    ScriptedRND rnd({0.99f});
    s->GetUnitResult(nullptr, 1, 200, nullptr);
  }
  EXPECT_EQ(3, s->m_Losses) << "room for (100 - 25) percent of 12";
  const struct {
    float experienceDraw, lossDraw;
    int losses, destroyed;
  } raids[] = {{0.99f, 0.0f, 12, 1}, {0.0f, 0.5f, 7, 0}};
  for (const auto& r : raids) {
    s->m_Losses = 0;
    s->m_Operational = 1;
    s->m_Destroyed = 0;
    s->m_Experience = 50;
    ScriptedRND rnd({r.experienceDraw, r.lossDraw});
    s->ApplyAirRaid(100);
    EXPECT_EQ(r.losses, s->m_Losses) << r.experienceDraw;
    EXPECT_EQ(r.destroyed, s->m_Destroyed) << r.experienceDraw;
  }
}

}  // namespace
