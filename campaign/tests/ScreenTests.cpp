// The campaign's screens: the rules they show (funds, icons seen, estimates, waypoint units, a
// mercenary's prices and slots) as tables, and the debrief on a campaign of the test graph:
// its summary sentences, where its two buttons lead, and a mission flown again from the
// campaign as it was before the evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AirUnit.h"
#include "CampaignForce.h"
#include "CampaignScreens.h"
#include "CampaignTestSupport.h"
#include "GroundUnit.h"
#include "RecordingMnu.h"
#include "interfaces/cpe.h"
#include "interfaces/txt.h"
#include "interfaces/menuitems.h"
#include "MissionControl.h"
#include "generation/LoadoutBuilder.h"

namespace {

using campaigntest::CampaignTest;

TEST(CampaignScreenRules, FundsInGroupsOfThree) {
  const struct {
    double value;
    const char* shown;
  } cases[] = {{999, "999"},         {1000, "1.000"},        {1234567, "1.234.567"}, {0, "0"},
               {-1500, "-1500"},     {999999, "999.999"},    {1000000, "1.000.000"}, {12500.75, "12.500"},
               {20050, "20.050"},    {1002003, "1.002.003"}};
  for (const auto& c : cases) EXPECT_EQ(c.shown, campaignFundsNumber(c.value, ".")) << c.value;
}

TEST(CampaignScreenRules, IconsOffTheirBase) {
  const double d = 6000;
  const struct {
    int slot;
    double x, y;
  } cases[] = {{0, 0, 0},      {1, d, -d},     {2, -d, d}, {3, -d, -d}, {4, d, d},
               {5, 0, 2 * d},  {6, 0, -2 * d}, {7, 2 * d, 0}, {8, -2 * d, 0}, {9, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    double x = 100000, y = 50000;
    campaignOffsetIconPosition(&x, &y, c.slot, d);
    EXPECT_DOUBLE_EQ(100000 + c.x, x) << c.slot;
    EXPECT_DOUBLE_EQ(50000 + c.y, y) << c.slot;
  }
}

TEST(CampaignScreenRules, WhatThePlayersSideSees) {
  const struct {
    bool own, carrier, aces;
    int intelligence;
    bool first, shown;
  } squadrons[] = {
      {true, true, false, 0, false, true},     // its own side always
      {false, true, true, 100, true, false},   // an enemy carrier squadron never
      {false, false, false, 20, true, true},   // 20: the first at its airfield
      {false, false, false, 20, false, false}, // but not the second
      {false, false, false, 10, true, false},  // 10 or less: hidden
      {false, false, true, 10, false, true},   // unless it has known aces
      {false, false, false, 31, false, true},  // above 30: always
      {false, false, false, 30, false, false},
      {false, false, false, 11, true, true},
  };
  for (const auto& c : squadrons)
    EXPECT_EQ(c.shown, campaignSquadronShown(c.own, c.carrier, c.aces, c.intelligence, c.first))
        << c.own << c.carrier << c.aces << " " << c.intelligence << " first " << c.first;
  EXPECT_FALSE(campaignGroundUnitShown(false, 10));
  EXPECT_TRUE(campaignGroundUnitShown(false, 11));
  EXPECT_TRUE(campaignGroundUnitShown(true, 0));
  // Estimates as shown with their plus sign: 60 on the ground is "50+", the air's within 2..20.
  EXPECT_EQ(50, campaignEstimatedGroundStrength(60));
  EXPECT_EQ(10, campaignEstimatedGroundStrength(0));
  EXPECT_EQ(100, campaignEstimatedGroundStrength(120));
  EXPECT_EQ(15, campaignEstimatedAirStrength(20));
  EXPECT_EQ(2, campaignEstimatedAirStrength(0));
  EXPECT_EQ(20, campaignEstimatedAirStrength(100));
}

// 1234 m is 4048.56 ft, 123 m/s 238.95 kn and 442.8 km/h: each cut down to its step.
TEST(CampaignScreenRules, WaypointUnits) {
  EXPECT_EQ(4000, campaignWaypointAltitude(1234, 0));
  EXPECT_EQ(230, campaignWaypointSpeed(123, 0));
  EXPECT_EQ(1200, campaignWaypointAltitude(1234, 1));
  EXPECT_EQ(440, campaignWaypointSpeed(123, 1));
  EXPECT_EQ(0, campaignWaypointAltitude(30, 0));
}

TEST(CampaignScreenRules, AMercenarysPrices) {
  // trunc(q^3 x 0.0002) thousands: 50 -> 25 000, 73 -> 77 000 (77.8), 10 -> 0.
  EXPECT_FLOAT_EQ(25000, campaignAircraftPrice(50));
  EXPECT_FLOAT_EQ(77000, campaignAircraftPrice(73));
  EXPECT_FLOAT_EQ(0, campaignAircraftPrice(10));
  // Two types: 0 owned four times, 1 owned once; the flight of two flies 0.
  const std::vector<int> owned = {4, 1};
  const std::vector<float> prices = {25000, 77000};
  const struct {
    std::vector<int> flight;
    int chosen, current;
    float cost, refund;
  } cases[] = {
      {{0, 0}, 1, 0, 0, 0},            // the one owned type 1 costs nothing
      {{0, 1}, 1, 0, 77000, 0},        // a second type 1 is bought
      {{1, 1}, 0, 1, 0, 77000},        // giving the bought one back refunds it
      {{0, 0}, 0, 0, 0, 0},            // no change
      {{0, 0, 0, 0}, 0, 0, 0, 0},
      {{0, 0, 0, 0, 0}, 1, 0, 0, 25000},  // five fly type 0 of four owned: one was bought
  };
  for (const auto& c : cases) {
    MercenaryChange m = campaignAircraftChange(c.chosen, c.current, c.flight, owned, prices);
    EXPECT_FLOAT_EQ(c.cost, m.cost) << c.chosen << " for " << c.current;
    EXPECT_FLOAT_EQ(c.refund, m.refund) << c.chosen << " for " << c.current;
  }
  // Bought and given back: the funds return to what they were.
  const float funds = 100000;
  const MercenaryChange buy = campaignAircraftChange(1, 0, {0, 1}, owned, prices);
  const MercenaryChange back = campaignAircraftChange(0, 1, {1, 1}, owned, prices);
  EXPECT_FLOAT_EQ(funds, funds - buy.Net() - back.Net());
}

AircraftSlot slot(int type, int number, int inService = 1) {
  return AircraftSlot{inService, 0, inService ? type : -1, static_cast<int16_t>(number), 0, 0, 0};
}

TEST(CampaignScreenRules, OwnedAircraftChangeSlotsWhenTheFlightCloses) {
  // The flight of two flies numbers 11 and 12 of type 0; the squadron has a type 1 (number 31)
  // in slot 3 and a free slot 4.
  AircraftSlot squadron[CAMPAIGN_SLOTS] = {}, flight[CAMPAIGN_SLOTS] = {};
  for (AircraftSlot& s : squadron) s = slot(0, 0, 0);
  for (AircraftSlot& s : flight) s.type = -1;
  squadron[0] = flight[0] = slot(0, 11);
  squadron[1] = flight[1] = slot(0, 12);
  squadron[2] = slot(0, 21);
  squadron[3] = slot(1, 31);
  campaignReturnSlots(squadron, flight, {0, 1}, 2);
  EXPECT_EQ(11, squadron[0].number);
  EXPECT_EQ(1, squadron[1].type) << "position 2 flies the owned type 1";
  EXPECT_EQ(31, squadron[1].number);
  EXPECT_EQ(0, squadron[3].type) << "number 12 stands where 31 was";
  EXPECT_EQ(12, squadron[3].number);
  EXPECT_EQ(0, squadron[4].inService) << "nothing else moved";

  // A bought type: position 2 gives up its owned type 0, which goes to the first free slot.
  for (AircraftSlot& s : squadron) s = slot(0, 0, 0);
  for (AircraftSlot& s : flight) s.type = -1;
  squadron[0] = flight[0] = slot(0, 11);
  squadron[1] = flight[1] = slot(0, 12);
  squadron[2] = slot(0, 21);
  campaignReturnSlots(squadron, flight, {0, 1}, 2);
  EXPECT_EQ(1, squadron[3].inService);
  EXPECT_EQ(0, squadron[3].type);
  EXPECT_EQ(12, squadron[3].number);
  // Without a free slot nothing is put back.
  for (AircraftSlot& s : squadron) s = slot(0, 50);
  for (AircraftSlot& s : flight) s.type = -1;
  squadron[0] = flight[0] = slot(0, 11);
  squadron[1] = flight[1] = slot(0, 12);
  AircraftSlot before[CAMPAIGN_SLOTS];
  std::copy(std::begin(squadron), std::end(squadron), before);
  campaignReturnSlots(squadron, flight, {0, 1}, 2);
  for (int s = 2; s < CAMPAIGN_SLOTS; ++s) EXPECT_EQ(before[s].number, squadron[s].number) << s;
}

// ---- the debrief -----------------------------------------------------------------------------------

// Texts by index and define: "<n>" patterns the test gives, else empty.
class TableTXT : public NullTXT {
 public:
  const char* txtGetTextByIndex(const char*, int index) override {
    auto it = byIndex.find(index);
    return it == byIndex.end() ? nullptr : it->second.c_str();
  }
  const char* txtGetText(const char*, const char* define) override {
    auto it = byDefine.find(define);
    return it == byDefine.end() ? nullptr : it->second.c_str();
  }
  std::map<int, std::string> byIndex;
  std::map<std::string, std::string> byDefine;
};

// The campaign's result, update and next mission, recorded; the evaluation may change the
// forces as the real one does.
class RecordingCPE : public NullCPE {
 public:
  int cmpCreateNextMission() override {
    calls.push_back("next");
    return 1;
  }
  int cmpGetCampaignResult(int32_t** out) override {
    calls.push_back("result");
    if (evaluate) evaluate();
    *out = &result.code;
    return 1;
  }
  int cmpUpdateCampaign() override {
    calls.push_back("update");
    return 1;
  }

  CampaignResultRecord result{0, -1, -1, -1, -1, 0, 0, 0, 0, 0};
  std::function<void()> evaluate;
  std::vector<std::string> calls;
};

using screentest::NavigationMnu;

const char* kUnits =
    "[AirUnit001]\r\nUnitName=Alpha\r\nForceID=1\r\nBaseArea=W1\r\nAircraftType=Tiira\r\nMaxAircraft=12\r\nStartAircraft=10\r\n"
    "[GroundUnit001]\r\nUnitName=G1\r\nForceID=1\r\nBaseArea=W1\r\nLandunitType=Rynnakko\r\nMaxObjects=12\r\nStartObjects=10\r\n"
    "[GroundUnit002]\r\nUnitName=G2\r\nForceID=2\r\nBaseArea=E1\r\nLandunitType=Rynnakko\r\nMaxObjects=12\r\nStartObjects=12\r\n";

class CampaignDebriefTest : public CampaignTest {
 protected:
  void StartDebrief() {
    Build(campaigntest::kFieldsGraph, kUnits);
    engine->_FindPlayerUnit(engine->msnFindNationId("BLUE"), "Alpha");
    ASSERT_NE(nullptr, engine->GetPlayerUnit());
    core.interfaces.ifmRegisterInterface("MNU", static_cast<MNUInterface*>(&mnu), nullptr);
    mnu.AddControl(4);
    mnu.AddControl(5);
    Write("Debrief.ini", "[Navigation]\r\nMainMenu=MainMenuScreen\r\nBaypage=CampaignHangar\r\nEndCampaign=CampaignEnd\r\n"
                         "Honorpage=AwardScreen\r\n");
    ini = std::make_unique<IniFileClass>(dir.File("Debrief.ini").c_str(), 0, 0, 0);
    mnu.ini = ini.get();
    strCopy(engine->Data().m_Name, "Alpha", sizeof engine->Data().m_Name);
    saved = g_Mission.txt;
    g_Mission.txt = &texts;
    debrief = std::make_unique<CampaignDebriefClass>(engine.get(), engine.get(), &cpe);
  }
  void TearDown() override {
    if (debrief) debrief->ExitMenuCode();
    debrief.reset();
    if (saved) g_Mission.txt = saved;
    core.interfaces.ifmUnregisterInterface("MNU");
    CampaignTest::TearDown();
  }
  void Press(int control) {
    mnu.activated = control;
    DeviceEventClass release{3, 1, 0, 0};
    debrief->InputEvent(&release);
  }

  TableTXT texts;
  TXTInterface* saved = nullptr;
  RecordingCPE cpe;
  NavigationMnu mnu;
  std::unique_ptr<IniFileClass> ini;
  std::unique_ptr<CampaignDebriefClass> debrief;
};

TEST_F(CampaignDebriefTest, TheSummarySaysWhatTheTurnDid) {
  StartDebrief();
  if (HasFatalFailure()) return;
  for (int n : {25, 53, 54, 55, 56, 60, 61, 62, 63, 64}) texts.byIndex[n] = "[" + std::to_string(n) + " %s]";
  for (int n : {61, 62, 63, 64}) texts.byIndex[n] = "[" + std::to_string(n) + "]";
  texts.byIndex[57] = "[57 %s %s]";
  texts.byIndex[58] = "[58 %s %s]";
  texts.byIndex[59] = "[59 %s %s %s]";
  texts.byIndex[65] = "[65 %s]";
  texts.byIndex[66] = "[66 %s]";
  texts.byDefine["TXT_MENU_FUNDS_SEP"] = ",";
  texts.byDefine["TXT_MENU_FUNDS_UNIT"] = "$";
  const int w1 = Area("W1"), e1 = Area("E1");
  char w1Name[260] = "", e1Name[260] = "", w1Parent[260] = "";
  engine->msnGetTargetAreaDisplayName(w1, w1Name, sizeof w1Name, 0);
  engine->msnGetTargetAreaDisplayName(e1, e1Name, sizeof e1Name, 0);
  engine->msnGetTargetAreaDisplayName(w1, w1Parent, sizeof w1Parent, 1);
  const std::string tiira = aircraftTypes.GetFullName(0);
  const struct {
    CampaignResultRecord r;  // code, move, type, captured, attacked, friendly, mercenary, pay, net, funds
    std::string summary;
  } cases[] = {
      {{0, -1, -1, -1, -1, 0, 0, 0, 0, 0}, "[25 %s]"},
      {{0, -1, -1, e1, w1, 1, 0, 0, 0, 0}, std::string("[54 ") + e1Name + "]"},
      {{0, -1, -1, -1, w1, 0, 0, 0, 0, 0}, std::string("[55 ") + w1Name + "]"},
      {{0, -1, -1, -1, w1, 1, 0, 0, 0, 0}, std::string("[56 ") + w1Name + "]"},
      {{0, w1, -1, -1, -1, 0, 0, 0, 0, 0}, std::string("[57 Alpha ") + w1Parent + "]"},
      {{0, -1, 0, -1, -1, 0, 0, 0, 0, 0}, "[58 Alpha " + tiira + "]"},
      {{0, w1, 0, -1, -1, 0, 0, 0, 0, 0}, std::string("[59 Alpha ") + w1Parent + " " + tiira + "]"},
      {{4, -1, -1, e1, -1, 0, 0, 0, 0, 0}, std::string("[53 ") + e1Name + "] [60 Alpha] [64]"},
      {{3, -1, -1, -1, -1, 0, 0, 0, 0, 0}, "[61] [64]"},
      {{1, -1, -1, -1, -1, 0, 0, 0, 0, 0}, "[62] [64]"},
      {{2, -1, -1, -1, -1, 0, 0, 0, 0, 0}, "[63] [64]"},
      {{7, -1, -1, -1, -1, 0, 0, 0, 0, 0}, "[64]"},
      // A mercenary: the move, then the payment and the new funds, no type change.
      {{0, w1, 0, -1, -1, 0, 1, 1500, 1500, 1234567}, std::string("[57 Alpha ") + w1Parent + "] [65 $1,500] [66 $1,234,567]"},
  };
  for (const auto& c : cases) {
    cpe.result = c.r;
    debrief->InitMenuCode();
    char text[4096];
    debrief->BuildSummaryText(text, sizeof text, 0);
    EXPECT_EQ(c.summary, text) << "code " << c.r.code;
    debrief->ExitMenuCode();
  }
  // A mission without a name of its own: the squadron's.
  engine->Data().m_Name[0] = 0;
  cpe.result = {0, w1, -1, -1, -1, 0, 0, 0, 0, 0};
  debrief->InitMenuCode();
  char text[4096];
  debrief->BuildSummaryText(text, sizeof text, 0);
  EXPECT_EQ(std::string("[57 Alpha ") + w1Parent + "]", text);
}

TEST_F(CampaignDebriefTest, FlownAgainTheCampaignIsAsItWasBeforeTheEvaluation) {
  StartDebrief();
  if (HasFatalFailure()) return;
  const std::string before = campaigntest::DescribeCampaign(*engine);
  CampaignForceClass& red = *engine->GetForce(1);
  cpe.evaluate = [&] {
    red.GetGroundUnit(0)->m_Strength = 2;
    red.m_Morale = 5;
    engine->GetPlayerUnit()->m_Strength = 4;
  };
  debrief->InitMenuCode();
  const std::string evaluated = campaigntest::DescribeCampaign(*engine);
  ASSERT_NE(before, evaluated);
  Press(4);
  EXPECT_EQ("", campaigntest::DescriptionDifference(before, campaigntest::DescribeCampaign(*engine)));
  EXPECT_EQ("CampaignHangar", mnu.destination);
  EXPECT_EQ(std::vector<std::string>{"MainMenuScreen"}, mnu.history);
  EXPECT_EQ(std::vector<std::string>{"result"}, cpe.calls) << "the campaign is not advanced";
  debrief->ExitMenuCode();

  // Accepted, the evaluation stays and the next mission is made.
  cpe.calls.clear();
  debrief->InitMenuCode();
  Press(5);
  EXPECT_EQ("", campaigntest::DescriptionDifference(evaluated, campaigntest::DescribeCampaign(*engine)));
  EXPECT_EQ((std::vector<std::string>{"result", "update", "next"}), cpe.calls);
  EXPECT_EQ("CampaignHangar", mnu.destination);
}

TEST_F(CampaignDebriefTest, WhereContinueLeads) {
  StartDebrief();
  if (HasFatalFailure()) return;
  const struct {
    int code, medals;
    const char* destination;
    bool next;
  } cases[] = {
      {0, 0, "CampaignHangar", true},
      {0, 1, "AwardScreen", true},
      {2, 0, "CampaignEnd", false},  // the campaign ended: no next mission
      {4, 1, "AwardScreen", false},  // ended with an award: the award first
  };
  for (const auto& c : cases) {
    cpe.calls.clear();
    cpe.result.code = c.code;
    debrief->InitMenuCode();
    engine->Status().m_Medals = c.medals;
    Press(5);
    EXPECT_EQ(c.destination, mnu.destination) << c.code << " " << c.medals;
    const bool made = std::find(cpe.calls.begin(), cpe.calls.end(), "next") != cpe.calls.end();
    EXPECT_EQ(c.next, made) << c.code;
    EXPECT_EQ(std::vector<std::string>{"MainMenuScreen"}, mnu.history);
    debrief->ExitMenuCode();
    engine->Status().m_Medals = 0;
  }
}

// The roster may fill no more places than the squadron has aircraft.
TEST_F(CampaignDebriefTest, TheRosterIsLimitedByTheSquadronsStrength) {
  StartDebrief();
  if (HasFatalFailure()) return;
  for (int strength : {10, 3, 0}) {
    engine->GetPlayerUnit()->m_Strength = static_cast<int16_t>(strength);
    CampaignRosterClass roster(engine.get(), engine.get());
    roster.InitMenuCode();
    CampaignRosterClass plain(engine.get(), nullptr);
    plain.InitMenuCode();
    ASSERT_GT(plain.GetCapacity(), 3);
    EXPECT_EQ(std::min(plain.GetCapacity(), strength), roster.GetCapacity()) << strength;
    roster.ExitMenuCode();
    plain.ExitMenuCode();
  }
}

// ---- the planning map and the loadout -----------------------------------------------------------

// A text area that keeps what the handlers put in it, a line a row.
class FakeTextArea : public TextAreaItemClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int) override { return 1; }
  int GetVisibleLines() override { return 30; }
  int GetLineHeight() override { return 14; }
  void GetCursor(int* xy) override { xy[0] = 0, xy[1] = 0; }
  void SetCursor(int, int) override {}
  void GetSize(int* w, int* h) override { *w = 300, *h = 400; }
  void Clear() override { lines.clear(); }
  void SetClearBeforeDraw(int) override {}
  int AddColorText(const char* text, int flags, uint32_t) override { return AddText(text, flags); }
  int AddText(const char* text, int) override {
    lines.emplace_back(text ? text : "");
    return 1;
  }
  int AddTextAt(const char* text, int, int y, int) override {
    // One line a row: the left text, then the right one after a bar.
    if (!lines.empty() && rowY == y)
      lines.back() += std::string(" | ") + (text ? text : "");
    else
      lines.emplace_back(text ? text : "");
    rowY = y;
    return 1;
  }
  int CountTextLines(const char*, int) override { return 1; }
  int NewLine() override {
    lines.emplace_back("");
    return 0;
  }
  void LoadTextFile(const char*) override {}
  void SetScrollPosition(int) override {}
  bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  std::string All() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
  std::vector<std::string> lines;
  int rowY = -1;
};

// W1 and E1 are airfields here (the key rides on the target line), so squadrons there count as
// placed at an airfield.
inline const campaigntest::Graph kAirfieldsGraph = {
    "airfields",
    {{"Wb", -10, 10, true},
     {"W1", 0, 0, true, "Runway\r\nAirfieldDataFile=Field.ini"},
     {"E1", 10, 0, false, "Runway\r\nAirfieldDataFile=Field.ini"},
     {"Eb", 20, 10, false}},
    {{"Wb", "W1"}, {"W1", "E1"}, {"Eb", "E1"}},
    {{5, -30}, {5, 50}},
    "Wb",
    "Eb"};

const char* kMapUnits =
    "[AirUnit001]\r\nUnitName=Alpha\r\nForceID=1\r\nBaseArea=W1\r\nAircraftType=Tiira\r\nMaxAircraft=12\r\nStartAircraft=10\r\n"
    "MercenaryUnit=TRUE\r\nStartingFunds=100000\r\n"
    "[AirUnit002]\r\nUnitName=Bravo\r\nForceID=2\r\nBaseArea=E1\r\nAircraftType=Kestrel\r\nMaxAircraft=12\r\nStartAircraft=12\r\n"
    "[AirUnit003]\r\nUnitName=Charlie\r\nForceID=2\r\nBaseArea=E1\r\nAircraftType=Kestrel\r\nMaxAircraft=12\r\nStartAircraft=12\r\n"
    "[AirUnit004]\r\nUnitName=Delta\r\nForceID=1\r\nBaseArea=W1\r\nAircraftType=Tiira\r\nMaxAircraft=12\r\nStartAircraft=8\r\n"
    "[GroundUnit001]\r\nUnitName=G1\r\nForceID=1\r\nBaseArea=W1\r\nLandunitType=Rynnakko\r\nMaxObjects=12\r\nStartObjects=10\r\n"
    "[GroundUnit002]\r\nUnitName=G2\r\nForceID=2\r\nBaseArea=E1\r\nLandunitType=Rynnakko\r\nMaxObjects=12\r\nStartObjects=12\r\n"
    "[GroundUnit003]\r\nUnitName=G3\r\nForceID=2\r\nBaseArea=Eb\r\nLandunitType=Kuormuri\r\nMaxObjects=100\r\nStartObjects=60\r\n";

class CampaignHandlerTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    aircraftTypes.Add("Haukka", "BLUE");
    for (auto& t : aircraftTypes.types) {
      t->mission.serviceStart = DateClass{}.Set(1969, 1, 1);
      t->mission.serviceEnd = DateClass{}.Set(1995, 1, 1);
    }
    // 25 000, 77 000 and 43 000 a mercenary.
    aircraftTypes.types[0]->mission.combatRating = 50;
    aircraftTypes.types[1]->mission.combatRating = 73;
    aircraftTypes.types[2]->mission.combatRating = 60;
    Prepare(kMapUnits);
  }
  void Prepare(const std::string& units) {
    Build(kAirfieldsGraph, units);
    engine->_FindPlayerUnit(engine->msnFindNationId("BLUE"), "Alpha");
    ASSERT_NE(nullptr, engine->GetPlayerUnit());
    engine->_PrepForNewMission();  // the player's side
    for (int f = 0; f < engine->GetForceCount(); ++f) {
      CampaignForceClass* force = engine->GetForce(f);
      for (int u = 0; u < force->GetAirUnitCount(); ++u) Place(force->GetAirUnit(u));
      for (int u = 0; u < force->GetGroundUnitCount(); ++u) Place(force->GetGroundUnit(u));
    }
    // The player's flight of two, first waypoint at 1234 m and 123 m/s.
    auto* flight = new AircraftMissionClass{};
    flight->m_Size = 2;
    flight->m_AircraftType = 0;
    flight->m_Aircraft[0].typeIndex = flight->m_Aircraft[1].typeIndex = 0;
    flight->m_Alignment = campaigntest::kFriendly;
    flight->m_WaypointCount = 1;
    flight->m_Waypoints[0].m_Position = {1000, 1000, 1234};
    flight->m_Waypoints[0].m_Speed = 123;
    strCopy(flight->m_Name, "Alpha", sizeof flight->m_Name);
    engine->Data().m_Flights.Append(flight);
    engine->Data().m_PlayerFlight = 0;
    engine->Data().m_PlayerPosition = 0;
    engine->Data().m_Header.m_StartDate = DateClass{}.Set(1975, 4, 12);
    if (registered) return;
    registered = true;
    core.interfaces.ifmRegisterInterface("MNU", static_cast<MNUInterface*>(&mnu), nullptr);
    for (int id : {2, 3, 4, 5, 6, 7, 39, 40, 41, 42, 43, 44}) mnu.items[{id, MENU_KIND_LIST_FIELD}] = static_cast<ListFieldItemClass*>(&lists[id]);
    mnu.items[{8, MENU_KIND_TEXT_AREA}] = static_cast<TextAreaItemClass*>(&panel);
    mnu.items[{61, MENU_KIND_TEXT_AREA}] = static_cast<TextAreaItemClass*>(&purchases);
    saved = g_Mission.txt;
    g_Mission.txt = &texts;
    for (const char* define : {"TXT_MENU_ENEMY_AIR", "TXT_MENU_FRIENDLY_AIR", "TXT_MENU_ENEMY_GROUND", "TXT_MENU_STRENGTH",
                               "TXT_MENU_UNKNOWN", "TXT_MENU_ESTIMATED", "TXT_MENU_UNIT_NAME", "TXT_MENU_UNIDENTIFIED",
                               "TXT_MENU_ALTITUDE", "TXT_MENU_SPEED", "TXT_MENU_FT", "TXT_MENU_KNOTS", "TXT_MENU_TOTAL",
                               "TXT_MENU_FUNDS"})
      texts.byDefine[define] = std::string(define).substr(9);
    for (const char* define : {"TXT_MENU_BASE", "TXT_MENU_AIRCRAFT", "TXT_MENU_REMARKS", "TXT_MENU_NOREMARKS",
                               "TXT_MENU_POSITION", "TXT_MENU_TYPE", "TXT_MENU_SUPPLY"})
      texts.byDefine[define] = define;
    texts.byDefine["TXT_MENU_FUNDS_SEP"] = ",";
    texts.byDefine["TXT_MENU_FUNDS_UNIT"] = "$";
  }
  void TearDown() override {
    if (saved) g_Mission.txt = saved;
    core.interfaces.ifmUnregisterInterface("MNU");
    CampaignTest::TearDown();
  }
  void Place(CampaignUnitClass* unit) {
    unit->m_Active = 1, unit->m_Gone = 0;
    unit->m_Location = unit->GetDefinition()->baseArea;
    unit->m_Strength = 10, unit->m_Supply = 80;
  }
  CampaignAirUnitClass* Squadron(const char* name) {
    for (int f = 0; f < engine->GetForceCount(); ++f)
      for (int u = 0; u < engine->GetForce(f)->GetAirUnitCount(); ++u)
        if (std::string(engine->GetForce(f)->GetAirUnit(u)->GetName()) == name) return engine->GetForce(f)->GetAirUnit(u);
    return nullptr;
  }
  CampaignGroundUnitClass* GroundUnit(const char* name) {
    for (int f = 0; f < engine->GetForceCount(); ++f)
      for (int u = 0; u < engine->GetForce(f)->GetGroundUnitCount(); ++u)
        if (std::string(engine->GetForce(f)->GetGroundUnit(u)->GetName()) == name) return engine->GetForce(f)->GetGroundUnit(u);
    return nullptr;
  }
  AircraftMissionClass* Flight() { return engine->GetAircraftMission(0); }

  screentest::RecordingMnu mnu;
  std::map<int, missiontest::RecordingList> lists;
  FakeTextArea panel, purchases;
  TableTXT texts;
  TXTInterface* saved = nullptr;
  bool registered = false;
};

TEST_F(CampaignHandlerTest, TheMapShowsTheSquadronsAndGroundUnitsThePlayersSideKnows) {
  ASSERT_GE(engine->Targets().FindAirfieldIndex(Area("E1")), 0);
  // Two enemy squadrons at one airfield at intelligence 20: only the first placed is seen.
  Squadron("Bravo")->m_Intelligence = 20;
  Squadron("Charlie")->m_Intelligence = 20;
  GroundUnit("G2")->m_Intelligence = 10;  // no icon
  GroundUnit("G3")->m_Intelligence = 30;
  CampaignPlanningMapClass map(engine.get(), engine.get());
  map.InitMenuCode();
  std::vector<std::string> shown;
  const PlanningMapIcon* player = nullptr;
  for (const PlanningMapIcon* icon : map.GetIcons()) {
    const bool air = icon->kind == 0 || icon->kind == 3;
    if (!air && icon->kind != 1 && icon->kind != 4) continue;  // the route and the target
    auto* unit = static_cast<CampaignUnitClass*>(icon->object);
    shown.push_back(std::to_string(icon->kind) + " " + (air ? static_cast<CampaignAirUnitClass*>(icon->object)->GetName()
                                                                  : static_cast<CampaignGroundUnitClass*>(icon->object)->GetName()));
    if (unit == engine->GetPlayerUnit()) player = icon;
  }
  // Ground units first (friendly 4, hostile 1), then the squadrons force by force (friendly 3,
  // hostile 0), the player's last.
  EXPECT_EQ((std::vector<std::string>{"4 G1", "1 G3", "3 Delta", "0 Bravo", "3 Alpha"}), shown);
  ASSERT_NE(nullptr, player);
  // Delta came first to W1 (no offset); the player's icon takes the next slot without raising it.
  const Position2Class w1 = At("W1");
  EXPECT_DOUBLE_EQ(w1.x + 6000, player->x);
  EXPECT_DOUBLE_EQ(w1.y - 6000, player->y);
  // The player's own squadron opens the panel, its title with it.
  EXPECT_TRUE(panel.Has("FRIENDLY_AIR")) << panel.All();
  EXPECT_TRUE(panel.Has("Alpha")) << panel.All();

  // The enemy squadron's panel: name and type unknown below 30, strength unknown.
  map.ShowSquadronInfo(Squadron("Bravo"), nullptr);
  char e1[260] = "";
  engine->msnGetTargetAreaDisplayName(Area("E1"), e1, sizeof e1, 1);
  EXPECT_EQ((std::vector<std::string>{"ENEMY_AIR", "", "UNIT_NAME UNIDENTIFIED", "TXT_MENU_BASE " + std::string(e1),
                                      "TXT_MENU_AIRCRAFT UNKNOWN", "STRENGTH UNKNOWN", "", "TXT_MENU_REMARKS TXT_MENU_NOREMARKS"}),
            panel.lines);
  // A ground unit: strength unknown at 29, estimated from 30 on.
  const struct {
    int intelligence, estimate;
    std::string line;
  } ground[] = {{29, 60, "STRENGTH UNKNOWN"}, {30, 60, "STRENGTH 50+ ESTIMATED"}};
  for (const auto& g : ground) {
    CampaignGroundUnitClass* unit = GroundUnit("G3");
    unit->m_Intelligence = int16_t(g.intelligence);
    // Fully known at 100: the estimate is the strength rounded up to 20.
    if (g.intelligence >= 30) {
      unit->m_Intelligence = 100;
      unit->m_Strength = int16_t(g.estimate);
      ASSERT_EQ(g.estimate, unit->EstimatedStrength());
    }
    map.ShowGroundUnitInfo(unit, nullptr);
    EXPECT_TRUE(panel.Has(g.line)) << g.intelligence << "\n" << panel.All();
  }
  // The waypoint panel after the squadron's: 1234 m and 123 m/s in feet and knots.
  map.ShowWaypointInfo(&Flight()->m_Waypoints[0], nullptr);
  EXPECT_TRUE(panel.Has("ALTITUDE 4000 FT")) << panel.All();
  EXPECT_TRUE(panel.Has("SPEED 230 KNOTS")) << panel.All();
  EXPECT_FALSE(panel.Has("FRIENDLY_AIR")) << "the player's squadron without its icon has no title";
  map.ExitMenuCode();
}

TEST_F(CampaignHandlerTest, AMercenaryBuysAnAircraftAndGetsItsPriceBackWhenItGoesBack) {
  CampaignAirUnitClass* alpha = engine->GetPlayerUnit();
  ASSERT_TRUE(alpha->IsMercenary());
  // Two Tiiras (numbers 11, 12) and a Kestrel (31) in service; the rest free.
  for (int s = 0; s < CAMPAIGN_SLOTS; ++s) alpha->Slot(s) = AircraftSlot{0, 0, 0, 0, 0, 0, 0};
  alpha->Slot(0) = AircraftSlot{1, 0, 0, 11, 0, 0, 0};
  alpha->Slot(1) = AircraftSlot{1, 0, 0, 12, 0, 0, 0};
  alpha->Slot(2) = AircraftSlot{1, 0, 1, 31, 0, 0, 0};
  alpha->SetFunds(100000);
  CampaignLoadoutClass loadout(engine.get(), engine.get());
  loadout.InitMenuCode();
  ASSERT_TRUE(loadout.IsMercenary());
  missiontest::RecordingList& types = lists[39];
  EXPECT_EQ((std::vector<std::string>{"Tiira full [2]", "Kestrel full [1]", "Haukka full ($ 43,000)"}), types.texts);
  EXPECT_FLOAT_EQ(100000, loadout.GetRemainingFunds());
  EXPECT_TRUE(purchases.Has("FUNDS | $ 100,000")) << purchases.All();

  // The first position buys a Haukka: the funds shown drop by its price; back to the Tiira, they return.
  const struct {
    int item;
    float remaining;
    const char* row;
  } changes[] = {{2, 57000, "Haukka full | 43,000"}, {0, 100000, nullptr}};
  for (const auto& c : changes) {
    types.SetSelection(c.item);
    loadout.HandleCommand(39);
    EXPECT_FLOAT_EQ(c.remaining, loadout.GetRemainingFunds()) << c.item;
    if (c.row) {
      EXPECT_TRUE(purchases.Has(c.row)) << purchases.All();
    }
    char funds[64];
    snprintf(funds, sizeof funds, "FUNDS | $ %s", campaignFundsNumber(c.remaining, ",").c_str());
    EXPECT_TRUE(purchases.Has(funds)) << purchases.All();
  }
  // Too dear: with 30 000 left the Haukka is refused and the list shows the Tiira again.
  loadout.ExitMenuCode();
  alpha->SetFunds(30000);
  loadout.InitMenuCode();
  types.SetSelection(2);
  loadout.HandleCommand(39);
  EXPECT_EQ(0, Flight()->m_Aircraft[0].typeIndex);
  EXPECT_EQ(0, types.selection);
  EXPECT_FLOAT_EQ(30000, loadout.GetRemainingFunds());

  // The second position takes the owned Kestrel: after the screen closes it stands in slot 1
  // and Tiira 12 where the Kestrel was; what was spent is the mission's weapon cost.
  lists[41].SetSelection(1);
  loadout.HandleCommand(41);
  types.SetSelection(1);
  loadout.HandleCommand(39);
  EXPECT_EQ(1, Flight()->m_Aircraft[1].typeIndex);
  EXPECT_FLOAT_EQ(30000, loadout.GetRemainingFunds()) << "an owned aircraft costs nothing";
  loadout.ExitMenuCode();
  EXPECT_EQ(1, alpha->GetSlot(1).type);
  EXPECT_EQ(31, alpha->GetSlot(1).number);
  EXPECT_EQ(0, alpha->GetSlot(2).type);
  EXPECT_EQ(12, alpha->GetSlot(2).number);
  EXPECT_FLOAT_EQ(0, engine->GetMissionWeaponCost());
}

// The stations offer only what the funds pay for: a store that costs exactly what is left stays,
// one that costs more goes; a choice replaces only what its own group carries, so what another
// group carries is not counted as money to spend again.
TEST_F(CampaignHandlerTest, AMercenarysStationsOfferWhatTheFundsPayFor) {
  CampaignAirUnitClass* alpha = engine->GetPlayerUnit();
  for (int s = 0; s < CAMPAIGN_SLOTS; ++s) alpha->Slot(s) = AircraftSlot{s < 2, 0, 0, int16_t(11 + s), 0, 0, 0};
  alpha->SetFunds(800);
  // Two stations of one store each; Dart 400 a round, Pommi250 401.
  AircraftTypeInfo& tiira = *aircraftTypes.types[0];
  tiira.stationCount = 2;
  for (int k = 0; k < 2; ++k) {
    AircraftStationInfo& st = tiira.stations[k];
    st = AircraftStationInfo{};
    st.flightStation = int16_t(k);
    st.stationNumber = int16_t(k + 1);
    st.capacity = 1;
    st.allowedSubKinds = st.allowedAttachments = 0xFFFFFFFFu;
    st.maxLoad = 1000;
  }
  for (int w = 0; w < 2; ++w) {
    WeaponTypeRecord& r = weaponTypes.Record(w);
    snprintf(r.fullName, sizeof r.fullName, "%s", w == 0 ? "Dart" : "Pommi");
    r.subKind = 1;
    r.attachmentBits = 1;
    r.fullMass = 100;
    r.unitPrice = w == 0 ? 400.0f : 401.0f;
  }
  LoadoutBuilderClass stock;
  stock.SetAvailableWeapons(std::vector<LoadoutBuilderClass::StockEntry>{{0, 10}, {1, 10}});
  engine->Generator().AddPlayerWeapons(stock);
  Flight()->m_Size = 1;
  CampaignLoadoutClass loadout(engine.get(), engine.get());
  loadout.InitMenuCode();
  ASSERT_EQ(2u, loadout.Groups().size());
  EXPECT_EQ((std::vector<std::string>{"TXT_MENU_EMPTY", "1 Dart", "1 Pommi"}), lists[2].texts);
  // The first station takes a Dart: 400 left, which pays for a second Dart, not for a Pommi.
  lists[2].SetSelection(1);
  loadout.HandleCommand(2);
  EXPECT_FLOAT_EQ(400, loadout.GetRemainingFunds());
  EXPECT_TRUE(purchases.Has("1 Dart | 400")) << purchases.All();
  EXPECT_EQ((std::vector<std::string>{"TXT_MENU_EMPTY", "1 Dart", "1 Pommi"}), lists[2].texts) << "its own Dart counts back";
  EXPECT_EQ((std::vector<std::string>{"TXT_MENU_EMPTY", "1 Dart"}), lists[3].texts);
  // The second Dart spends the rest; closing the screen charges it as the mission's cost.
  lists[3].SetSelection(1);
  loadout.HandleCommand(3);
  EXPECT_FLOAT_EQ(0, loadout.GetRemainingFunds());
  EXPECT_TRUE(purchases.Has("2 Dart | 800")) << purchases.All();
  loadout.ExitMenuCode();
  EXPECT_FLOAT_EQ(800, engine->GetMissionWeaponCost());
}

// Not a mercenary: the lists hold the squadron's own type, nation, name and number only.
TEST_F(CampaignHandlerTest, AnOrdinarySquadronFliesItsOwnAircraft) {
  std::string units = kMapUnits;
  units.erase(units.find("MercenaryUnit"), std::string("MercenaryUnit=TRUE\r\nStartingFunds=100000\r\n").size());
  Prepare(units);
  ASSERT_STREQ("Alpha", engine->GetPlayerUnit()->GetName());
  CampaignLoadoutClass loadout(engine.get(), engine.get());
  loadout.InitMenuCode();
  EXPECT_FALSE(loadout.IsMercenary());
  EXPECT_EQ(std::vector<std::string>{"Tiira full"}, lists[39].texts);
  EXPECT_EQ(std::vector<std::string>{"Alpha"}, lists[43].texts);
  EXPECT_EQ(1u, lists[42].texts.size());
  // Picking the one number keeps it.
  Flight()->m_Aircraft[0].textureKey[2] = 4;
  loadout.HandleCommand(44);
  EXPECT_EQ(4, Flight()->m_Aircraft[0].textureKey[2]);
  loadout.ExitMenuCode();
}

}  // namespace
