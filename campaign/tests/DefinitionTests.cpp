// The campaign definition reader on small campaign files: defaults for missing keys, unknown
// names as -1, numbered sections and keys that stop at the first gap, the bounds of every list
// and number the files give, the words, the front line read only for a new campaign, and file
// names that would leave the campaign folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CampaignTestSupport.h"
#include "GenerationMath.h"
#include "MissionWords.h"

namespace {

using campaigntest::CampaignTest;
using campaigntest::kEnemy;

// Areas a test can name, one at each compass point 10 km from the origin, positions in metres.
// East alone is ENEMY and has Location 2, so a check on side can tell it from the rest. The
// section order fixes each area's index, so a new area belongs at the end, or the enum below must
// change with it.
const char* const kAreas =
    "[TargetArea001]\r\nName=North\r\nPosition=0,10000\r\nAlignment=FRIENDLY\r\nLocation=1\r\nTarget[001].Type=Depot\r\n"
    "[TargetArea002]\r\nName=South\r\nPosition=0,-10000\r\nAlignment=FRIENDLY\r\nLocation=1\r\nTarget[001].Type=Depot\r\n"
    "[TargetArea003]\r\nName=East\r\nPosition=10000,0\r\nAlignment=ENEMY\r\nLocation=2\r\nTarget[001].Type=Depot\r\n"
    "[TargetArea004]\r\nName=West\r\nPosition=-10000,0\r\nAlignment=FRIENDLY\r\nLocation=1\r\nTarget[001].Type=Depot\r\n";
// Area indexes as the definition stores them: from 0, while the sections of kAreas count from 001.
// TargetArea003, East, is therefore 2.
enum { kNorth, kSouth, kEast, kWest };

// Each test passes file text to Read and checks the parsed definition. Forces and strategic nodes
// are not created from it, so the checks see what the reader stored, before any later step uses
// it.
class DefinitionTest : public CampaignTest {
 protected:
  // The base goes first because it makes the folders and registers the interfaces. No engine runs
  // yet: the first Load starts one, by which time the terrain's files are written.
  void SetUp() override {
    CampaignTest::SetUp();
    WriteTargets(kAreas);
  }
  // Overwrites the same campaign folder on every call and reloads it in the running engine, so a
  // test can read several variants in turn. The reference is to the engine's own definition:
  // finish the checks on one read before making the next. Empty data writes no file and would
  // leave the previous call's data file in place, so pass at least a section header.
  const CampaignDefinition& Read(const std::string& data, int newCampaign = 1, const std::string& extra = "") {
    WriteCampaign("Test", CampaignFile("Test", extra), data);
    return Load("Test", newCampaign).Definition();
  }
};

// Each section gives just enough keys to exist, and some of those name things that the lists lack.
// A lookup that fails must give -1, since 0 is a valid index, such as Tiira's or North's.
TEST_F(DefinitionTest, MissingKeysTakeTheirDefaultsAndUnknownNamesBecomeMinusOne) {
  const CampaignDefinition& d = Read(
      "[Force001]\r\nNation=GREEN\r\n"
      "[AirUnit001]\r\nUnitName=First\r\nForceID=1\r\nAircraftType=Tiira\r\nBaseArea=Nowhere\r\n"
      "[GroundUnit001]\r\nUnitName=Tanks\r\nLandunitType=Nothing\r\nAlternateType=Rynnakko\r\n"
      "[CarrierUnit001]\r\nCarrierType=Tukialus\r\n"
      "[StrategicNode001]\r\nArea=East\r\n");
  ASSERT_EQ(1, d.forces.GetCount());
  const ForceDefinition& f = *d.forces.GetAt(0);
  EXPECT_EQ(-1, f.nation) << "an unknown nation";
  EXPECT_EQ(-1, f.baseArea);
  EXPECT_EQ(0, f.side) << "no alignment word";
  EXPECT_EQ(0, f.phases.GetCount());
  EXPECT_EQ(-1, f.startGroundOffensive) << "0 kept as number - 1";
  EXPECT_EQ(1, f.groundOffensiveAllowed);
  EXPECT_EQ(2, f.startAirDefenseLevel);
  EXPECT_EQ(CHOICE_ANY, f.randomTransportType);
  EXPECT_EQ(0, f.useFac);

  ASSERT_EQ(1, d.airUnits.GetCount());
  const AirUnitDefinition& a = *d.airUnits.GetAt(0);
  // ForceID counts from 1 and is stored from 0, so 1 becomes 0. The ground unit below has no
  // ForceID and gets -1.
  EXPECT_EQ(0, a.forceIndex);
  EXPECT_EQ(0, a.type) << "Tiira";
  EXPECT_EQ(-1, a.baseArea);
  EXPECT_TRUE(Logged("** Unit First, BaseArea Nowhere not found!"));
  EXPECT_EQ(100, a.randomChance);
  EXPECT_EQ(0, a.hasRetireDate);
  EXPECT_EQ(9999, a.retireDate.m_Year);
  EXPECT_EQ(0, a.maxStrength);
  EXPECT_EQ(0, a.startStrength);
  EXPECT_EQ(1, a.maxPilots);
  EXPECT_EQ(1, a.startPilots);
  EXPECT_EQ(-1, a.squadron);
  EXPECT_EQ(100, a.baseMoveChance);
  EXPECT_EQ(-1, a.carrierNumber) << "read only for a carrier-based squadron";
  EXPECT_EQ(-1, a.startNumber);
  EXPECT_FLOAT_EQ(1.0f, a.missionRateFactor);
  EXPECT_EQ(0, a.knownAceCount);
  for (const WeaponStock& s : a.stocks) EXPECT_EQ(-1, s.type);
  for (int16_t chance : a.missionChances) EXPECT_EQ(0, chance);

  ASSERT_EQ(1, d.groundUnits.GetCount());
  const GroundUnitDefinition& g = *d.groundUnits.GetAt(0);
  // LandunitType names nothing in the list, so AlternateType decides. Rynnakko is the first ground
  // type, hence 0, which is a found type and not a missing one.
  EXPECT_EQ(0, g.type) << "the alternate type, Rynnakko";
  EXPECT_EQ(-1, g.forceIndex);
  EXPECT_EQ(-1, g.maxObjectsPerMission);
  EXPECT_EQ(0, g.startOffensiveDate.m_Year);

  ASSERT_EQ(1, d.carrierUnits.GetCount());
  // A carrier's type is an index in the ground type list, where Tukialus is third.
  EXPECT_EQ(2, d.carrierUnits.GetAt(0)->type) << "Tukialus";
  EXPECT_EQ(0, d.carrierUnits.GetAt(0)->carrierNumber);
  EXPECT_EQ(SIZE_SMALL, d.carrierUnits.GetAt(0)->baseSize);

  ASSERT_EQ(1, d.nodes.GetCount());
  EXPECT_EQ(kEast, d.nodes.GetAt(0)->area);
  // The mask leaves other flag bits out of the comparison, so only the side is checked.
  EXPECT_EQ(kEnemy, d.nodes.GetAt(0)->areaFlags & kEnemy) << "the area's side at loading";
  EXPECT_EQ(0, d.nodes.GetAt(0)->connectionCount);

  // With no rate in the file the normal rate is the floor and not 0.
  EXPECT_FLOAT_EQ(CAMPAIGN_MIN_MISSION_RATE, d.data.normalMissionRate);
  EXPECT_EQ(-1, d.data.forceWithInitiative);
  EXPECT_EQ(9999, d.data.endDate.m_Year);
  EXPECT_EQ(0, d.data.hasStartTime);
  EXPECT_EQ(1, d.data.hideOverWater);
}

// Reading stops at the first missing number, so Force003 and AirUnit004 are lost although their
// sections are there. With no 001 at all the list is empty.
TEST_F(DefinitionTest, NumberedSectionsStopAtTheFirstGap) {
  const CampaignDefinition& d = Read(
      "[Force001]\r\n[Force003]\r\n"
      "[AirUnit001]\r\nUnitName=A\r\n[AirUnit002]\r\nUnitName=B\r\n[AirUnit004]\r\nUnitName=D\r\n"
      "[StrategicNode002]\r\nArea=North\r\n");
  EXPECT_EQ(1, d.forces.GetCount());
  ASSERT_EQ(2, d.airUnits.GetCount());
  EXPECT_STREQ("B", d.airUnits.GetAt(1)->name);
  EXPECT_EQ(0, d.nodes.GetCount()) << "no StrategicNode001";
}

// Each list of the files against the room its record has.
TEST_F(DefinitionTest, ListsFromTheFilesAreHeldToTheirRecords) {
  // Without FIXED the Upgrade keys would not be read, and the upgrade limit below would go
  // untested.
  std::string unit = "[AirUnit001]\r\nUnitName=A\r\nUpgradeType=FIXED\r\n";
  // One entry more than the 16 that fit. Odd entries name North and even ones South, with the year
  // 1970 + n, so the last one kept, the sixteenth, must be South in 1986.
  for (int n = 1; n <= 17; ++n) {
    char line[160];
    snprintf(line, sizeof line, "Rebase[%02d].BaseArea=%s\r\nRebase[%02d].Year=%d\r\n", n, n % 2 ? "North" : "South", n,
             1970 + n);
    unit += line;
  }
  for (int n = 1; n <= 9; ++n) unit += "Upgrade[0" + std::to_string(n) + "].Type=Kestrel\r\n";
  for (int n = 1; n <= 33; ++n) {
    char line[80];
    snprintf(line, sizeof line, "KnownAce[%02d].LastName=Ace%d\r\n", n, n);
    unit += line;
  }
  // Of 40 entries, 7, 14, 21, 28 and 35 name no known weapon and entry 2 has quantity 0, which
  // leaves 34. Each quantity equals its entry number, so a stock shows which entry it came from.
  for (int n = 1; n <= 40; ++n) {
    char line[120];
    // Every seventh names no weapon and the second holds none: those are skipped.
    snprintf(line, sizeof line, "Supply[%03d].WeaponType=%s\r\nSupply[%03d].Quantity=%d\r\n", n,
             n % 7 == 0 ? "Nothing" : "Dart", n, n == 2 ? 0 : n);
    unit += line;
  }
  std::string node = "[StrategicNode001]\r\nArea=North\r\n";
  for (int n = 1; n <= 9; ++n)
    node += "ConnectTo[00" + std::to_string(n) + "].Target=" + (n == 2 ? "Atlantis" : "South") + "\r\n";
  std::string carrier = "[CarrierUnit001]\r\n";
  for (int n = 1; n <= 9; ++n) carrier += "Tour[0" + std::to_string(n) + "].StartDate=197" + std::to_string(n) + "\r\n";
  const CampaignDefinition& d = Read(unit + node + carrier);

  const AirUnitDefinition& a = *d.airUnits.GetAt(0);
  EXPECT_EQ(16, a.rebaseCount) << "17 rebases: the first 16 count";
  EXPECT_EQ(kSouth, a.rebases[15].area);
  EXPECT_EQ(1986, a.rebases[15].date.m_Year) << "the Year key when no Date";
  EXPECT_EQ(8, a.upgradeCount);
  // Kestrel is added second to the aircraft list, so its index is 1. The eighth upgrade is the
  // last that fits.
  EXPECT_EQ(1, a.upgrades[7].type) << "Kestrel";
  EXPECT_EQ(32, a.knownAceCount);
  EXPECT_STREQ("Ace32", a.knownAces[31].lastName);
  EXPECT_EQ(100, a.knownAces[0].experience) << "a known pilot's default";
  EXPECT_EQ(-1, a.knownAces[0].aircraftNumber);
  int stocks = 0;
  for (const WeaponStock& s : a.stocks) stocks += s.type >= 0;
  EXPECT_EQ(32, stocks) << "34 entries name a weapon and hold some: the first 32 are stocked";
  EXPECT_EQ(1, a.stocks[0].quantity);
  EXPECT_EQ(3, a.stocks[1].quantity) << "the second holds none";
  // Skipped entries leave no hole: the stocks come from entries 1, 3, 4, 5, 6 and 8, so index 5
  // holds 8.
  EXPECT_EQ(8, a.stocks[5].quantity) << "the seventh names no weapon";
  // Up to entry 38 six are skipped, which makes 38 the thirty-second stocked. Entries 39 and 40
  // find no room.
  EXPECT_EQ(38, a.stocks[31].quantity);

  const StrategicNodeDefinition& n = *d.nodes.GetAt(0);
  EXPECT_EQ(8, n.connectionCount) << "nine ConnectTo: the first 8";
  // Unlike a weapon that isn't found, an unknown area keeps its place, so index n - 1 still
  // belongs to ConnectTo n and the bad entry counts towards the 8.
  EXPECT_EQ(-1, n.connected[1]) << "an unknown area is kept as -1";
  EXPECT_EQ(kSouth, n.connected[7]);
  EXPECT_EQ(8, d.carrierUnits.GetAt(0)->tourCount);
}

// The word is matched without regard to case, and an empty or unknown word counts as ANY. Only
// FIXED lets the two Upgrade entries in.
TEST_F(DefinitionTest, UpgradesAreReadOnlyForTheFixedWord) {
  const struct {
    const char* word;
    int choice, count;
  } cases[] = {{"FIXED", CHOICE_FIXED, 2}, {"fixed", CHOICE_FIXED, 2}, {"ANY", CHOICE_ANY, 0},
               {"PRIMARY", CHOICE_PRIMARY, 0}, {"NONE", CHOICE_NEVER, 0}, {"NEVER", CHOICE_NEVER, 0},
               {"", CHOICE_ANY, 0}, {"SOMETIMES", CHOICE_ANY, 0}};
  // The cases share one engine. ANY follows two FIXED reads, so its check for unset entries also
  // shows that the earlier upgrades don't survive a reload.
  for (const auto& c : cases) {
    const CampaignDefinition& d = Read(std::string("[AirUnit001]\r\nUpgradeType=") + c.word +
                                       "\r\nUpgrade[01].Type=Kestrel\r\nUpgrade[01].Date=6/15/1976\r\n"
                                       "Upgrade[01].Texture=Grey\r\nUpgrade[02].Type=Unknown\r\nUpgrade[02].Year=1978\r\n");
    const AirUnitDefinition& a = *d.airUnits.GetAt(0);
    EXPECT_EQ(c.choice, a.upgradeChoice) << c.word;
    ASSERT_EQ(c.count, a.upgradeCount) << c.word;
    // The first entry past those read: index 2 after two upgrades, index 0 after none.
    EXPECT_EQ(-1, a.upgrades[c.count ? 2 : 0].type) << c.word << ": unset entries";
    if (!c.count) continue;
    EXPECT_EQ(1, a.upgrades[0].type);
    EXPECT_EQ(15, a.upgrades[0].date.m_Day);
    EXPECT_STREQ("Grey", a.upgrades[0].texture);
    // An upgrade to an unknown type is still counted and keeps its date, so code that uses the
    // list must expect -1 as a type.
    EXPECT_EQ(-1, a.upgrades[1].type) << "an unknown type";
    EXPECT_EQ(1978, a.upgrades[1].date.m_Year);
  }
}

// ANY anywhere in the list gives the full mask, whatever stands beside it. Spaces and case don't
// matter, and an unknown word adds no bit, so BOGUS alone gives 0.
TEST_F(DefinitionTest, TargetTypeMasksChoiceAndSizeWords) {
  const uint32_t warehouse = msnTargetTypeBit("WAREHOUSE");
  const struct {
    const char* primary;
    uint32_t mask;
  } cases[] = {{"ANY", CAMPAIGN_ANY_TARGET_TYPES},
               {"WAREHOUSE, ANY", CAMPAIGN_ANY_TARGET_TYPES},
               {" any ", CAMPAIGN_ANY_TARGET_TYPES},
               {"LARGE_RUNWAY,AAA", TARGET_LARGE_RUNWAY | TARGET_AAA},
               {"LARGE_RUNWAY, BOGUS ,WAREHOUSE", TARGET_LARGE_RUNWAY | warehouse},
               {"BOGUS", 0},
               {"", 0}};
  std::string force = "[Force001]\r\n";
  int n = 1;
  // Case n becomes AirOffensive number n, counted from 001, so phase p of the result matches
  // cases[p].
  for (const auto& c : cases) {
    char line[160];
    snprintf(line, sizeof line, "AirOffensive[%03d].Primary=%s\r\n", n++, c.primary);
    force += line;
  }
  // The keys count from 1 and the fields from 0: FocusArea of phase 002 lands in phase index 1,
  // StartGroundOffensive=3 is stored as 2 and StartInterdiction=2 as 1.
  force += "AirOffensive[002].FocusArea=West\r\nRandomTransportType=fixed\r\nRandomFACType=none\r\n"
           "StartGroundOffensive=3\r\nStartInterdiction=2\r\n";
  const CampaignDefinition& d =
      Read(force + "[CarrierUnit001]\r\nBaseSize=large\r\n[CarrierUnit002]\r\nBaseSize=MEDIUM\r\n");
  const ForceDefinition& f = *d.forces.GetAt(0);
  ASSERT_EQ(7, f.phases.GetCount()) << "counted by the Primary keys; an empty value still counts";
  for (int p = 0; p < 7; ++p) EXPECT_EQ(cases[p].mask, f.phases.GetAt(p)->primary) << cases[p].primary;
  EXPECT_EQ(0u, f.phases.GetAt(0)->secondary);
  EXPECT_EQ(-1, f.phases.GetAt(0)->focusArea);
  EXPECT_EQ(kWest, f.phases.GetAt(1)->focusArea);
  EXPECT_EQ(CHOICE_FIXED, f.randomTransportType);
  EXPECT_EQ(CHOICE_NEVER, f.randomFacType);
  EXPECT_EQ(2, f.startGroundOffensive);
  EXPECT_EQ(1, f.startInterdiction);
  EXPECT_EQ(SIZE_LARGE, d.carrierUnits.GetAt(0)->baseSize);
  EXPECT_EQ(SIZE_MEDIUM, d.carrierUnits.GetAt(1)->baseSize);
}

// Rates become day counts and reciprocals later: none may stay at 0.
TEST_F(DefinitionTest, MissionRatesTakeTheirFloor) {
  // The unit's factor is the reciprocal of its rate after the floor: 2 gives 0.5, while 0.004 is
  // raised to 0.01 and gives 100. The last row shows that missing keys differ: the campaign's
  // rates fall to the floor, but the unit's factor is 1.
  const struct {
    const char* normal;
    const char* unitRate;
    float rate, factor;
  } cases[] = {{"0", "0", 0.01f, 100.0f},  {"-3", "-1", 0.01f, 100.0f}, {"0.005", "0.004", 0.01f, 100.0f},
               {"1.5", "2", 1.5f, 0.5f}, {"", "", 0.01f, 1.0f}};
  for (const auto& c : cases) {
    std::string data = "[CampaignData]\r\n";
    // An empty string leaves the key out altogether, so that row tests a missing key and not an
    // empty value.
    if (c.normal[0]) data += std::string("NormalMissionRate=") + c.normal + "\r\nOffensiveMissionRate=" + c.normal + "\r\n";
    data += "[AirUnit001]\r\n";
    if (c.unitRate[0]) data += std::string("MissionRate=") + c.unitRate + "\r\n";
    const CampaignDefinition& d = Read(data);
    EXPECT_FLOAT_EQ(c.rate, d.data.normalMissionRate) << c.normal;
    EXPECT_FLOAT_EQ(c.rate, d.data.offensiveMissionRate) << c.normal;
    EXPECT_FLOAT_EQ(c.factor, d.airUnits.GetAt(0)->missionRateFactor) << c.unitRate;
  }
}

// The fallback works text by text: the stall screen is given and kept, while the stall movie and
// text come from the win set. Start texts have no fallback and stay empty.
TEST_F(DefinitionTest, StallTextsDefaultToWinAndKiaTextsToLose) {
  const CampaignDefinition& d = Read(
      "[CampaignData]\r\nCampaignEndWinMovie=Win.avi\r\nCampaignEndWinScreen=Win.bmp\r\nCampaignEndWinText=Win.txt\r\n"
      "CampaignEndLoseMovie=Lose.avi\r\nCampaignEndLoseScreen=Lose.bmp\r\nCampaignEndLoseText=Lose.txt\r\n"
      "CampaignEndStallScreen=Stall.bmp\r\nCampaignEndKIAText=Kia.txt\r\nStartScreen=Start.bmp\r\n");
  const struct {
    int text;
    const char* value;
  } cases[] = {{CTEXT_STALL_MOVIE, "Win.avi"}, {CTEXT_STALL_SCREEN, "Stall.bmp"}, {CTEXT_STALL_TEXT, "Win.txt"},
               {CTEXT_KIA_MOVIE, "Lose.avi"},  {CTEXT_KIA_SCREEN, "Lose.bmp"},   {CTEXT_KIA_TEXT, "Kia.txt"},
               {CTEXT_START_SCREEN, "Start.bmp"}, {CTEXT_START_MOVIE, ""},        {CTEXT_AIRFIELD_PAGE, ""}};
  for (const auto& c : cases) EXPECT_STREQ(c.value, d.data.texts[c.text]) << cmpTextKey(c.text);
}

TEST_F(DefinitionTest, TheFrontLineIsReadOnlyForANewCampaign) {
  const std::string data =
      "[FrontLine]\r\nPosition[001]=0,-20000\r\nPosition[002]=5000,0\r\nPosition[003]=0,20000\r\nStartShow=0\r\n"
      "EndShow=99\r\nHideOverWater=FALSE\r\n[NeutralLocation]\r\nNeutral001=2\r\nNeutral002=5\r\nNeutral004=7\r\n";
  const CampaignDefinition& d = Read(data);
  CampaignEngineClass& e = *engine;
  ASSERT_EQ(3, e.FrontLine().GetCount());
  EXPECT_EQ(1, d.data.frontLinePresent);
  // StartShow and EndShow count points from 1 and are stored from 0, held to the line: 0 becomes
  // index 0, and 99 with three points becomes index 2.
  EXPECT_EQ(0, d.data.startShow) << "held to the points read";
  EXPECT_EQ(2, d.data.endShow);
  EXPECT_EQ(0, d.data.hideOverWater);
  // Neutral003 is missing, so the 7 of Neutral004 is not read.
  EXPECT_EQ((std::vector<int32_t>{2, 5}), d.neutralLocations);

  // A load keeps the line it has: the save gives it.
  listAppendVec2Copy(e.FrontLine(), Position2Class{1, 1});
  // The file still holds three points, so the count of 4, the three plus the one appended, shows
  // that the line was neither replaced nor extended.
  const CampaignDefinition& loaded = Read(data, 0);
  EXPECT_EQ(4, e.FrontLine().GetCount());
  EXPECT_EQ(0, loaded.data.frontLinePresent);
  EXPECT_EQ(0, loaded.data.hideOverWater) << "read on every load";

  const CampaignDefinition& defaults = Read("[FrontLine]\r\nPosition[001]=0,0\r\nPosition[002]=1,1\r\n");
  EXPECT_EQ(0, defaults.data.startShow);
  EXPECT_EQ(1, defaults.data.endShow) << "EndShow defaults to the number of points";
  EXPECT_EQ(1, defaults.data.hideOverWater);
}

// The data file's name comes from the campaign file: only a name below the campaign folder is
// opened, and the refusal names the key.
TEST_F(DefinitionTest, ADataFileOutsideTheCampaignFolderIsRefused) {
  // A real file with one force lies where ..\Other.ini leads, so the count of 0 there can't come
  // from a file that doesn't exist.
  Write("Campaigns/Other.ini", "[Force001]\r\nMorale=50\r\n");
  Write("Campaigns/Test/Sub/Inside.ini", "[Force001]\r\nMorale=50\r\n");
  const struct {
    const char* name;
    int forces;
  } cases[] = {{"..\\Other.ini", 0}, {"../Other.ini", 0}, {"\\Other.ini", 0}, {"C:Other.ini", 0},
               {"Sub\\..\\..\\Other.ini", 0}, {"Sub\\Inside.ini", 1}};
  for (const auto& c : cases) {
    // Drops the messages of earlier cases, so that the refusal found below was logged by this
    // load.
    capture.lines.clear();
    // With empty data the helper writes no data file, so any force must come from the file that
    // DataFile names.
    WriteCampaign("Test",
                  std::string("[CampaignData]\r\nCampaignName=Test\r\nCampaignMap=Harjuranta\r\nDataFile=") + c.name + "\r\n", "");
    // A new engine for each case, so no force can remain from the one before.
    Start();
    const CampaignDefinition& d = Load("Test").Definition();
    EXPECT_EQ(c.forces, d.forces.GetCount()) << c.name;
    if (!c.forces) {
      EXPECT_TRUE(Logged(std::string("[CampaignData] DataFile=") + c.name + " leaves the campaign folder")) << c.name;
    }
  }
}

// The unit sections carry the service's name and stand in the campaign file, not in the data file.
// ForceID and UnitID count from 1, the results from 0.
TEST_F(DefinitionTest, TheUnitSectionsGiveThePlayersUnitAndItsTexts) {
  const std::string units =
      "[BLUEUnit001]\r\nUnitName=Alpha\r\nForceID=2\r\nUnitID=3\r\n"
      "[BLUEUnit002]\r\nUnitName=Bravo\r\nForceID=1\r\nUnitID=2\r\nStartScreen=Bravo.bmp\r\nCampaignEndKIAText=Lost.txt\r\n"
      "[BLUEUnit003]\r\nUnitName=Bravo\r\nForceID=4\r\nUnitID=4\r\n";
  Read("[Force001]\r\n", 1, units);
  CampaignEngineClass& e = *engine;
  const int blue = e.msnFindNationId("BLUE");
  int force = 0, unit = 0;
  EXPECT_EQ(1, e._FindUnitIds(blue, "bravo", &force, &unit));
  EXPECT_EQ(0, force) << "the first match";
  EXPECT_EQ(1, unit);
  EXPECT_EQ(1, e._FindUnitIds(blue, "Alpha", &force, &unit));
  EXPECT_EQ(1, force);
  EXPECT_EQ(2, unit);
  // A failed search sets both results to -1. Callers can't rely on the previous values, here
  // Alpha's 1 and 2, being left alone.
  EXPECT_EQ(0, e._FindUnitIds(blue, "Charlie", &force, &unit));
  EXPECT_EQ(-1, force);
  EXPECT_EQ(-1, unit);
  EXPECT_EQ(0, e._FindUnitIds(-1, "Alpha", &force, &unit)) << "no nation";

  // The overrides are looked up by the header's service and unit name, so both must be set before
  // the call. The capitals check that case is ignored here too.
  strCopy(e.Header().service, "BLUE", sizeof e.Header().service);
  strCopy(e.Header().unitName, "BRAVO", sizeof e.Header().unitName);
  e._ReadUnitOverrides();
  EXPECT_STREQ("Bravo.bmp", e.GetActiveText(CTEXT_START_SCREEN));
  EXPECT_STREQ("Lost.txt", e.GetActiveText(CTEXT_KIA_TEXT));
  EXPECT_STREQ("", e.GetActiveText(CTEXT_START_TEXT));
}

// The squadron is found without regard to case and the unit takes the list's spelling, so iap 3
// becomes IAP 3. A name of its own wins over the squadron's, and an unknown squadron leaves the
// name empty.
TEST_F(DefinitionTest, ASquadronWithoutAUnitNameTakesTheSquadronsName) {
  const CampaignDefinition& d = Read(
      "[AirUnit001]\r\nSquadron=iap 3\r\n[AirUnit002]\r\nUnitName=Own\r\nSquadron=HavLLv 11\r\n"
      "[AirUnit003]\r\nSquadron=Nobody\r\n");
  EXPECT_STREQ("IAP 3", d.airUnits.GetAt(0)->name);
  EXPECT_EQ(2, d.airUnits.GetAt(0)->squadron) << "1-based in SquadronList.ini";
  EXPECT_STREQ("Own", d.airUnits.GetAt(1)->name);
  EXPECT_EQ(1, d.airUnits.GetAt(1)->squadron);
  EXPECT_STREQ("", d.airUnits.GetAt(2)->name);
  EXPECT_EQ(-1, d.airUnits.GetAt(2)->squadron);
}

// Values out of range are held to the nearest bound and not wrapped. Cut to 16 bits, 70000 would
// turn into 4464, a believable strength, and -40000 into 25536.
TEST_F(DefinitionTest, NumbersFromTheFilesStayInTheirFields) {
  const CampaignDefinition& d = Read(
      "[Force001]\r\nMorale=250\r\nSupply=-5\r\nStartAirDefenseLevel=7\r\n"
      "[AirUnit001]\r\nMaxAircraft=-4\r\nStartAircraft=70000\r\nMaxPilots=0\r\nStartPilots=-2\r\nForceID=70000\r\n"
      "Experience=-40000\r\nCarrierBased=TRUE\r\nCarrierNumber=3\r\nMercenaryUnit=TRUE\r\nStartingFunds=1500.5\r\n");
  const ForceDefinition& f = *d.forces.GetAt(0);
  EXPECT_EQ(100, f.morale);
  EXPECT_EQ(0, f.supply);
  EXPECT_EQ(3, f.startAirDefenseLevel);
  const AirUnitDefinition& a = *d.airUnits.GetAt(0);
  EXPECT_EQ(0, a.maxStrength);
  EXPECT_EQ(32767, a.startStrength);
  EXPECT_EQ(1, a.maxPilots) << "at least 1";
  // The two pilot counts have different lower bounds: MaxPilots is held to 1, but a unit may start
  // with 0.
  EXPECT_EQ(0, a.startPilots);
  EXPECT_EQ(32767, a.forceIndex) << "a force that does not exist: the force step leaves the unit out";
  EXPECT_EQ(-32768, a.experience);
  // CarrierNumber is stored here because CarrierBased is TRUE; without that it stays -1.
  EXPECT_EQ(3, a.carrierNumber);
  EXPECT_FLOAT_EQ(1500.5f, a.startingFunds);
}

}  // namespace
