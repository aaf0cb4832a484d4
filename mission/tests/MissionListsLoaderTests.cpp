// The mission file's steps that stand on the lists of MissionControl.ini: nations, formations,
// callsigns, loadouts, the SEAD target's air defences and the player squadron's roster.
#include <gtest/gtest.h>

#include <cmath>

#include "IniFile.h"
#include "ManagerTestSupport.h"
#include "MissionWords.h"
#include "TextureSets.h"

namespace {

using missiontest::writeFile;

// CallsignPerSet is the stride of the callsign numbers: an entry's number is 10 times its set's
// number plus its zero-based entry, with the default list as set 0. Changing it shifts the numbers
// 10, 20 and 21 that the tests expect. The two file names must match what SetUp writes into the
// control folder.
const char* const kControl =
    "[MissionControl]\nNationList=Nations.ini\nFormationFile=Formations.ini\n"
    "[Callsign]\nUseCallsign=TRUE\nCallsignPerSet=10\n";

// Nation ids are one-based and follow the section numbers, so BLUE is 1 and RED is 2. RED has no
// CallsignList on purpose: a flight of RED has a nation but no list to look its callsign up in.
const char* const kNations =
    "[Nation001]\nName=BLUE\nAlignment=FRIENDLY\nCallsignList=BlueCalls\nPilotNameList=BlueNames\n"
    "RankList=BlueRanks\nPilotTrainingStandard=EXCELLENT\n"
    "[Nation002]\nName=RED\nAlignment=ENEMY\n";

// Formation indices are zero-based, unlike nation ids: Pair is 0 and Finger Four is 1. An unknown
// formation also gives 0, so tests that must prove a match by name use Finger Four.
const char* const kFormations =
    "[FormationType001]\nName=Pair\nLevel[01].Name=Pair\nLevel[01].Size=2\n"
    "[FormationType002]\nName=Finger Four\nLevel[01].Name=Elements\nLevel[01].Size=2\n"
    "Level[02].Name=Pair\nLevel[02].Size=2\n";

// Base has no targets and Site has four, so a flight sent to one or the other shows the count of
// air defences both empty and filled.
const char* const kTargets =
    "[TargetArea001]\nName=Base\nPosition=24000,20000\n"
    "[TargetArea002]\nName=Site\nPosition=40000,20000\n"
    "Target[001].Type=Gun\nTarget[002].Type=Gun\nTarget[003].Type=Radar\nTarget[004].Type=Shed\n";

// Of Site's four targets the two Guns (AAA) and the Radar (SAM_RADAR) count as air defences and
// the WAREHOUSE does not, which gives the 3 the SEAD tests expect.
const char* const kTypes =
    "[TargetType001]\nName=Gun\nTargetType=AAA\n[TargetType002]\nName=Radar\nTargetType=SAM_RADAR\n"
    "[TargetType003]\nName=Shed\nTargetType=WAREHOUSE\n";

// The flights differ in what they leave to the loader: the first names a known nation, an area and
// a formation, the second has the unlisted nation GREEN and no loadout, the third names its
// loadout. One texture test edits this text by searching for "Size=4" and "Name=Susi", so both
// lines must stay, with the first "Size=4" in the first flight.
const char* const kMission =
    "[MissionHeader]\nAircraftType=Tiira\nMissionMap=Testmap\nStartDate=6/15/1972\n"
    "[MissionData]\nPlayerMissionID=1\nPlayerPositionID=1\n"
    "[AircraftMission001]\nAircraftType=Tiira\nName=Kotka\nNation=BLUE\nAlignment=FRIENDLY\n"
    "MissionType=SEAD\nTargetArea=Site\nRatingForSuccess=50\nSize=4\nFormationType=finger four\n"
    "[AircraftMission002]\nAircraftType=Kestrel\nName=Nobody\nNation=GREEN\nMissionType=ESCORT\n"
    "[AircraftMission003]\nAircraftType=Tiira\nName=Susi\nNation=BLUE\nMissionType=CAS\nLoadout=Strike\n"
    "[GroundMission001]\nLandunitType=Fieldtruck\nNation=GREEN\nSize=2\nFormationType=Pair\n";

// Holds a complete set of small list files and one mission that refers to them. SetUp writes
// everything to disk and starts the manager; a test then loads a mission by name and reads the
// resolved indices back from its flights. The derived fixtures add texture sets, squadrons and a
// third nation on top.
class ListsLoaderTest : public missiontest::ManagerTest {
 protected:
  // The base SetUp runs first because the folders and fakes used below belong to it. The nation
  // list is written here from nationsText, so a derived fixture has to change that text before it
  // calls this method.
  void SetUp() override {
    ManagerTest::SetUp();
    Write("Targets.ini", kTargets);
    Write("Types.ini", kTypes);
    ter.SetFiles(dir.Path(), "Targets.ini", "Types.ini", "");
    writeFile(mmg.control + "/Nations.ini", nationsText);
    writeFile(mmg.control + "/Formations.ini", kFormations);
    // The position of a name makes its number: Haukka 0 and Kotka 1 in the default list, Ilves 10
    // in the first set, Karhu 20 and Susi 21 in the second. Reordering the names changes the
    // expected callsigns.
    writeFile(mmg.control + "/BlueCalls.LST",
              "[DefaultCallsign]\nHaukka\nKotka\n[CallsignSet001]\nIlves\n[CallsignSet002]\nKarhu\nSusi\n");
    writeFile(mmg.control + "/BlueNames.LST", "[MaleFirstNames]\nEero\n[FemaleFirstNames]\nAino\n"
                                              "[LastNames]\nVirtanen\nKorhonen\n");
    // The first rank matters: the roster test expects a new wingman's name to begin with "Lt ".
    writeFile(mmg.control + "/BlueRanks.LST", "[ShortName]\nLt\nCapt\nMaj\nCol\nGen\n");
    // Weapon and rack names resolve to their position in this list: Tikka 0, Pommi 1, Teline 2.
    // "Nothing" is left out so that a loadout can name an unknown weapon.
    weapons.names = {"Tikka", "Pommi", "Teline"};
    obj.lists[2] = static_cast<RocketunitTypeListClass*>(&weapons);
    aircraftTypes.loadoutPath = dir.File("Loadout.ini");
    // Strike gathers the edge cases: DefaultFor with stray spaces and mixed case, a quantity of 40
    // that is cut to 32, a quantity of 0, and a weapon no list has. AirToAir has no DefaultFor
    // key, so it can be reached by mission type but not as a declared default.
    Write("Loadout.ini",
          "[AirToAir]\nLoadout[01].WeaponType=Tikka\nLoadout[01].Quantity=2\n"
          "[Strike]\nDefaultFor= STRIKE , cas\nLoadout[01].WeaponType=Pommi\nLoadout[01].Quantity=40\n"
          "Loadout[01].RackType=Teline\nLoadout[02].WeaponType=Pommi\nLoadout[02].Quantity=0\n"
          "Loadout[03].WeaponType=Nothing\nLoadout[03].Quantity=4\n");
    Start(kControl);
    WriteMission("Lists.MSN", kMission);
  }
  // The index is zero-based while the mission file counts from one: Flight(0) is
  // AircraftMission001.
  AircraftMissionClass* Flight(int n) { return manager->GetAircraftMission(n); }

  // A member rather than the constant itself, so that a derived fixture can append nations before
  // the file is written.
  std::string nationsText = kNations;
  missiontest::FakeWeaponTypes weapons;
};

TEST_F(ListsLoaderTest, NationsFormationsAndCallsignsResolveFromTheLists) {
  manager->msnLoadMission("Lists");
  ASSERT_EQ(1, manager->HasValidMission());
  AircraftMissionClass* kotka = Flight(0);
  EXPECT_EQ(1, kotka->m_Nation);
  EXPECT_EQ(1, kotka->m_Formation) << "formations by name, without regard to case";
  EXPECT_EQ(1, kotka->m_CallsignNumber) << "entry 1 of the default list";
  EXPECT_EQ(0, kotka->m_Flags & FLIGHT_NO_CALLSIGN);
  EXPECT_EQ(10 * 2 + 1, Flight(2)->m_CallsignNumber) << "set index 1, entry 1";
  // A nation the list does not hold: the aircraft type's own nation (Kestrel's RED).
  EXPECT_EQ(2, Flight(1)->m_Nation);
  EXPECT_EQ(2, Flight(1)->m_NationalMarking);
  // A ground group's unknown nation is the first of the main list.
  ASSERT_EQ(1, manager->Data().m_GroundGroups.GetCount());
  // The same unknown GREEN ends differently for a ground group than for the Kestrel flight above:
  // BLUE is taken because it stands first, without asking the unit's type.
  EXPECT_EQ(1, manager->GetGroundMission(0)->m_Nation);
  EXPECT_EQ(0, manager->GetGroundMission(0)->m_Formation);
  EXPECT_EQ(1, manager->Data().m_Header.m_PlayerNationId);
}

// Without a Nation key a ground group is its type's nation and wears that nation's marking.
TEST_F(ListsLoaderTest, AGroundGroupWithoutANationTakesItsTypesNation) {
  groundTypes.GetType(0, nullptr);
  // The name is in lower case while the list has RED, so the lookup must ignore case. It has to be
  // set before the mission is loaded, since the nation is resolved during the load.
  strCopy(groundTypes.records[0].mission.nationName, "red", sizeof groundTypes.records[0].mission.nationName);
  // The new group is added after the one in kMission, so the convoy is index 1 and the group with
  // the unlisted nation stays at index 0 for comparison.
  WriteMission("Convoy.MSN", std::string(kMission) +
                                 "[GroundMission002]\nLandunitType=Fieldtruck\nName=Convoy\nAlignment=ENEMY\nSize=2\n");
  manager->msnLoadMission("Convoy");
  ASSERT_EQ(2, manager->Data().m_GroundGroups.GetCount());
  GroundMissionClass* convoy = manager->GetGroundMission(1);
  EXPECT_EQ(2, convoy->m_Nation);
  EXPECT_EQ(2, convoy->m_NationalMarking);
  EXPECT_EQ(1, manager->GetGroundMission(0)->m_Nation) << "a nation the list lacks is still the first";
}

// For a defended SEAD flight the loader reuses two fields: m_Objective holds the number of
// defences found, and m_RatingForSuccess changes from a percentage to the number that must be
// destroyed. The flag tells that the fields have this meaning.
TEST_F(ListsLoaderTest, ASeadFlightCountsTheAreasAirDefences) {
  manager->msnLoadMission("Lists");
  AircraftMissionClass* sead = Flight(0);
  EXPECT_EQ(3, sead->m_Objective);
  EXPECT_EQ(2, sead->m_RatingForSuccess) << "3 defences at 50 percent need 2";
  EXPECT_NE(0, sead->m_Flags & FLIGHT_AREA_AIR_DEFENSES);
}

TEST_F(ListsLoaderTest, LoadoutsByNameByDefaultForAndByMissionType) {
  manager->msnLoadMission("Lists");
  // ESCORT: AirToAirLongRange is missing, AirToAir is taken.
  AircraftMissionClass* escort = Flight(1);
  EXPECT_EQ(0, escort->m_LoadoutSection);
  EXPECT_EQ(0, escort->m_Stations[0].m_WeaponType);
  EXPECT_EQ(2, escort->m_Stations[0].m_Quantity);
  // Named; quantities clamped, zero kept, unknown weapons left empty.
  AircraftMissionClass* cas = Flight(2);
  EXPECT_EQ(1, cas->m_LoadoutSection);
  EXPECT_EQ(1, cas->m_Stations[0].m_WeaponType);
  EXPECT_EQ(32, cas->m_Stations[0].m_Quantity);
  EXPECT_EQ(2, cas->m_Stations[0].m_RackType);
  EXPECT_EQ(1, cas->m_Stations[1].m_WeaponType);
  EXPECT_EQ(0, cas->m_Stations[1].m_Quantity);
  // The file asks for 4 of the unknown weapon, yet the quantity becomes 0 as well, so an empty
  // station does not keep a count.
  EXPECT_EQ(-1, cas->m_Stations[2].m_WeaponType);
  EXPECT_EQ(0, cas->m_Stations[2].m_Quantity);
  EXPECT_EQ(-1, cas->m_Stations[1].m_RackType);
  // The flight's aircraft carry its stations.
  EXPECT_EQ(cas->m_Stations[0].m_WeaponType, cas->m_Aircraft[0].GetStation(0).m_WeaponType);

  IniFileClass ini(dir.File("Loadout.ini").c_str(), 0, 0, 0);
  // CAS and STRIKE find Strike through its DefaultFor key. ANTI_SHIP is not named there and still
  // gets Strike, while ESCORT, RECON and CAP end at AirToAir. "None" is the answer when no section
  // of the file suits the type, as for SEAD here.
  const struct {
    int type;
    int flags;
    const char* section;
  } cases[] = {{MISSION_ESCORT, 0, "AirToAir"}, {MISSION_FAC, 0, "None"},      {MISSION_CAS, 0, "Strike"},
               {MISSION_STRIKE, 0, "Strike"},   {MISSION_SEAD, 0, "None"},     {MISSION_ANTI_SHIP, 0, "Strike"},
               {MISSION_RECON, 0, "AirToAir"},  {MISSION_TRANSPORT, 0, "None"}, {MISSION_CAP, 0, "AirToAir"}};
  // Zeroed and reused for every row; the mission type and the flags are set anew each time, so no
  // row depends on the one before.
  AircraftMissionClass probe{};
  for (const auto& c : cases) {
    probe.m_MissionType = static_cast<int16_t>(c.type);
    probe.m_Flags = c.flags;
    EXPECT_STREQ(c.section, manager->ChooseLoadoutSection(&probe, &ini)) << msnMissionTypeWord(c.type);
  }
  EXPECT_EQ(1, msnIsDefaultForMissionType(MISSION_CAS, "Strike", &ini));
  EXPECT_EQ(0, msnIsDefaultForMissionType(MISSION_CAS, "AirToAir", &ini));
}

TEST_F(ListsLoaderTest, TheRandomRosterSeatsThePlayersFlight) {
  manager->msnLoadMission("Lists");
  PilotRosterClass& roster = manager->Roster();
  EXPECT_EQ(23, roster.GetCount());
  AircraftMissionClass* player = Flight(0);
  EXPECT_EQ(nullptr, player->m_Pilots[0]) << "the player's own seat";
  // The flight has four aircraft, so seats 1 to 3 must be filled. The assertion on the pointer
  // stops the test before an empty seat is dereferenced.
  for (int position = 1; position < player->m_Size; ++position) {
    ASSERT_NE(nullptr, player->m_Pilots[position]) << position;
    EXPECT_EQ(1, player->m_Pilots[position]->IsPilot());
    PilotClass* pilot = static_cast<PilotClass*>(player->m_Pilots[position]);
    EXPECT_EQ(position, pilot->m_FlightPosition);
    EXPECT_STREQ("BLUE", pilot->m_Info.service);
  }
  char name[64] = "";
  roster.GetPilotName(1, name, sizeof name);
  // With start position 0, rfind can match at the very beginning alone, so this is a prefix test:
  // 0 means the name starts with the rank.
  EXPECT_EQ(0u, std::string(name).rfind("Lt ", 0)) << "the wingman is a new pilot: " << name;
  // Loading again frees the roster's pilots once, through the roster only.
  manager->msnLoadMission("Lists");
  // The count stays at 23 instead of doubling, so a second load replaces the roster rather than
  // adding to it.
  EXPECT_EQ(23, manager->Roster().GetCount());
}

// Texture sets of the Tiira type in a type folder of the test's own.
class TextureSetTest : public ListsLoaderTest {
 protected:
  void SetUp() override {
    ListsLoaderTest::SetUp();
    const std::string folder = dir.File("Types/Tiira");
    // Points the first type, Tiira, at the test's folder. Kestrel is left as it was and serves as
    // the type without an INI.
    strCopy(aircraftTypes.types[0]->folderPath, folder.c_str(), sizeof aircraftTypes.types[0]->folderPath);
    writeFile(folder + "/Tiira.INI",
              "[TextureSet001]\nName=Grey\nDirectory=Grey\nNation=RED\n"
              "[TextureSet002]\nName=Camouflage\nDirectory=Camo2\nNation=BLUE\nSquadron=HavK 21\n"
              "[TextureSet003]\nName=Outside\nDirectory=../Grey\n");
    // The empty line in the middle and the missing line end after 78 are deliberate: the reader
    // gives 12 and 34 and does not go on to 56.
    writeFile(folder + "/Camo2/numbers.lst", "12\r\n34\r\n\r\n56\r\n78");
    writeFile(folder + "/Grey/numbers.lst", "51\r\n52");
    // HavK 2 is a prefix of HavK 21 and comes before it, so a lookup that matched only the
    // beginning of a name would give section 4 instead of 5. The nation "blue" must match despite
    // its case.
    writeFile(mmg.pilots + "/SquadronList.ini",
              "[Squadron001]\nName=HavK 10\nDisplayName=Ten\nNation=BLUE\n"
              "[Squadron002]\nName=Reserve\nDisplayName=Reserve\nNation=BLUE\n"
              "[Squadron003]\nName=IAP 1\nDisplayName=One\nNation=RED\n"
              "[Squadron004]\nName=HavK 2\nDisplayName=Two\nNation=blue\n"
              "[Squadron005]\nName=HavK 21\nDisplayName=Twenty-one\nNation=BLUE\n");
  }
};

TEST_F(TextureSetTest, SetsByDirectoryAndNationAndTheirNumbers) {
  // Texture sets are zero-based in code, so TextureSet002 is 1; nations and squadrons keep their
  // one-based section numbers.
  EXPECT_EQ(1, msnFindTextureSetByDirectory(0, "camo2"));
  EXPECT_EQ(-1, msnFindTextureSetByDirectory(0, "Desert"));
  EXPECT_EQ(-1, msnFindTextureSetByDirectory(1, "Camo2")) << "Kestrel has no type INI";
  EXPECT_EQ(1, msnFindTextureSetForNation(0, 1));
  // A directory no set has: with the nation flag the nation's first set, else -1; with a nation
  // no set has, 0.
  EXPECT_EQ(1, manager->FindAircraftTextureSet(0, "Desert", 1, 1));
  // A matching directory outranks the nation: Grey belongs to RED but is returned although BLUE is
  // asked for.
  EXPECT_EQ(0, manager->FindAircraftTextureSet(0, "Grey", 1, 1));
  EXPECT_EQ(-1, manager->FindAircraftTextureSet(0, "Desert", 1, 0));
  EXPECT_EQ(0, manager->FindAircraftTextureSet(0, "Desert", 5, 1));
  EXPECT_EQ(0, manager->FindAircraftTextureSet(1, "", -1, 1)) << "no type INI: the fallback";
  int nation = 0, squadron = 0;
  ASSERT_EQ(1, msnGetTextureSetNation(0, 1, &nation, &squadron));
  EXPECT_EQ(1, nation);
  EXPECT_EQ(5, squadron);
  std::vector<std::string> numbers;
  ASSERT_EQ(1, msnReadAircraftNumbers(0, 1, numbers));
  EXPECT_EQ((std::vector<std::string>{"12", "34"}), numbers) << "reading stops at the empty line";
  ASSERT_EQ(1, msnReadAircraftNumbers(0, 0, numbers));
  EXPECT_EQ((std::vector<std::string>{"51"}), numbers) << "text after the last line end is no number";
  // The vector still holds "51" from the call before, so the check that follows shows that a
  // failed read also empties it.
  EXPECT_EQ(0, msnReadAircraftNumbers(0, 2, numbers));
  EXPECT_TRUE(numbers.empty());
  EXPECT_TRUE(Logged("Directory=../Grey"));
}

TEST_F(TextureSetTest, TheLoaderTakesTextureByDirectoryThenByNumber) {
  std::string mission = kMission;
  // The Texture line goes in behind the key that is searched for, and so lands in the same
  // flight's section. If kMission lost that key, find would return npos and replace would throw.
  mission.replace(mission.find("Size=4\n"), 7, "Size=4\nTexture=Camo2\n");
  mission.replace(mission.find("Name=Susi\n"), 10, "Name=Susi\nTexture=3\n");
  WriteMission("Textures.MSN", mission);
  manager->msnLoadMission("Textures");
  EXPECT_EQ(1, Flight(0)->m_TextureSet);
  // No set has a directory named "3", so the text is read as a one-based number: 3 becomes index
  // 2.
  EXPECT_EQ(2, Flight(2)->m_TextureSet);
  EXPECT_EQ(0, Flight(1)->m_TextureSet) << "TextureSet defaults to the first";
}

// The number is taken from Name, since the display names have no digits: 2, 10, 21, and Reserve
// last because it has none. A plain text sort would put HavK 10 before HavK 2.
TEST_F(TextureSetTest, SquadronsOfANationSortByTheNumberInTheirNames) {
  std::vector<std::string> shown;
  for (const SquadronEntry& s : msnSquadronsOfNation(1)) shown.push_back(s.displayName);
  EXPECT_EQ((std::vector<std::string>{"Two", "Ten", "Twenty-one", "Reserve"}), shown);
  EXPECT_TRUE(msnSquadronsOfNation(-1).empty());
  EXPECT_EQ(3, msnFindSquadronSection("iap 1"));
  EXPECT_EQ(-1, msnFindSquadronSection(""));
}

// The loader's steps on the lists, one row a flight: the player's flight first, the row's flight
// second, in a mission of the row's date. BLUE continues from 1980 as NEWBLUE; the Orphan type's
// nation is in no list.
class LoaderRowsTest : public TextureSetTest {
 protected:
  // The third nation is appended before the base SetUp, which writes the list to disk. Orphan is
  // added afterwards, behind Tiira and Kestrel, so their indices 0 and 1 stay valid.
  void SetUp() override {
    nationsText += "[Nation003]\nName=NEWBLUE\nAlignment=FRIENDLY\nAlternateDecal=BLUE\nActiveDate=1/1/1980\n";
    TextureSetTest::SetUp();
    aircraftTypes.Add("Orphan", "GREY");
  }
  // Writes a mission of two flights, loads it and returns the second. The keys go last into that
  // flight's section, so a row that leaves out Nation or FormationType tests the default. Each
  // call overwrites Row.MSN and reloads, so use the returned flight before the next call.
  AircraftMissionClass* LoadFlight(const char* type, const char* name, const std::string& keys,
                                   const char* date = "6/15/1972") {
    WriteMission("Row.MSN", std::string("[MissionHeader]\nAircraftType=Tiira\nMissionMap=Testmap\nStartDate=") + date +
                                "\n[MissionData]\nPlayerMissionID=1\n"
                                "[AircraftMission001]\nAircraftType=Tiira\nName=Kotka\nNation=BLUE\nAlignment=FRIENDLY\n"
                                "[AircraftMission002]\nAircraftType=" +
                                type + "\nName=" + name + "\nAlignment=FRIENDLY\n" + keys + "\n");
    manager->msnLoadMission("Row");
    // EXPECT is used because a fatal gtest assertion cannot stand in a function that returns a
    // value; the callers check the pointer for null instead.
    EXPECT_EQ(1, manager->HasValidMission());
    return Flight(1);
  }
};

TEST_F(LoaderRowsTest, NationsFallBackToTheTypeAndMoveToTheMissionDate) {
  // An unlisted nation falls back to the type's own; if that is unlisted too, the nation is -1 and
  // the marking 0. NEWBLUE in 1972 goes back to BLUE through AlternateDecal, as its ActiveDate is
  // 1980. A NationalMarking key overrides the derived marking, with or without a nation.
  const struct {
    const char* type;
    const char* keys;
    const char* date;
    int nation, marking;
  } rows[] = {
      {"Tiira", "Nation=red", "6/15/1972", 2, 2},
      {"Tiira", "Nation=GREEN", "6/15/1972", 1, 1},  // Tiira's own BLUE
      {"Kestrel", "", "6/15/1972", 2, 2},
      {"Orphan", "Nation=GREEN", "6/15/1972", -1, 0},
      {"Orphan", "Nation=GREEN\nNationalMarking=9", "6/15/1972", -1, 9},
      {"Tiira", "Nation=NEWBLUE", "6/15/1972", 1, 1},  // before its ActiveDate: its predecessor
      {"Tiira", "Nation=NEWBLUE", "1/1/1985", 3, 3},
      {"Tiira", "Nation=BLUE", "1/1/1985", 1, 1},  // BLUE's own ActiveDate has passed: kept
      {"Tiira", "Nation=NEWBLUE\nNationalMarking=2", "1/1/1985", 3, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.type) + " " + r.keys + " " + r.date);
    AircraftMissionClass* flight = LoadFlight(r.type, "Kotka", r.keys, r.date);
    ASSERT_NE(nullptr, flight);
    EXPECT_EQ(r.nation, flight->m_Nation);
    EXPECT_EQ(r.marking, flight->m_NationalMarking);
    EXPECT_EQ(r.nation < 0, (flight->m_Flags & FLIGHT_NO_CALLSIGN) != 0) << "no nation, no callsign";
  }
}

TEST_F(LoaderRowsTest, FormationsByNameAndCallsignNumbersBySetAndEntry) {
  // The last rows separate two failures: a nation without a callsign list still gives number 0,
  // while a flight without a nation gets -1. The formation does not depend on the nation, so
  // Orphan still finds Finger Four.
  const struct {
    const char* type;
    const char* name;
    const char* keys;
    int formation, callsign;
  } rows[] = {
      {"Tiira", "Haukka", "FormationType=FINGER FOUR", 1, 0},   // default list, entry 0
      {"Tiira", "kotka", "FormationType=Pair", 0, 1},           // upper-cased, found whatever the case
      {"Tiira", "Ilves", "FormationType=Vic", 0, 10},           // set 1 of 10 a set, entry 0
      {"Tiira", "Karhu", "", 0, 20},
      {"Tiira", "Susi", "FormationType=Finger Four", 1, 21},
      {"Tiira", "Nobody", "", 0, 0},                            // in no list: entry 0 of the default list
      {"Kestrel", "Karhu", "", 0, 0},                           // RED has no callsign list
      {"Orphan", "Karhu", "FormationType=finger four", 1, -1},  // no nation, no callsign
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.type) + " " + r.name + " " + r.keys);
    AircraftMissionClass* flight = LoadFlight(r.type, r.name, r.keys);
    ASSERT_NE(nullptr, flight);
    EXPECT_EQ(r.formation, flight->m_Formation);
    EXPECT_EQ(r.callsign, flight->m_CallsignNumber);
  }
}

TEST_F(LoaderRowsTest, SeadFlightsNeedTheirShareOfTheAreasAirDefences) {
  // The share is rounded up: 1 percent of 3 is 0.03 and still needs 1, 34 percent is 1.02 and
  // needs 2. Without defences both values are 0. In the CAP row the 3 is not a count but
  // ObjectiveID 4 made zero-based, and the rating stays the default 50 percent.
  const struct {
    const char* keys;
    int objective, rating;
    bool defended;
  } rows[] = {
      {"MissionType=SEAD\nTargetArea=Site\nRatingForSuccess=50", 3, 2, true},  // ceil(1.5)
      {"MissionType=SEAD\nTargetArea=Site", 3, 2, true},                        // 50 by default
      {"MissionType=SEAD\nTargetArea=Site\nRatingForSuccess=100", 3, 3, true},
      {"MissionType=SEAD\nTargetArea=Site\nRatingForSuccess=1", 3, 1, true},
      {"MissionType=SEAD\nTargetAreaID=2\nRatingForSuccess=34", 3, 2, true},  // ceil(1.02)
      {"MissionType=SEAD\nTargetArea=Base\nRatingForSuccess=50", 0, 0, false},
      {"MissionType=CAP\nTargetArea=Site\nObjectiveID=4", 3, 50, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.keys);
    AircraftMissionClass* flight = LoadFlight("Tiira", "Kotka", r.keys);
    ASSERT_NE(nullptr, flight);
    EXPECT_EQ(r.objective, flight->m_Objective);
    EXPECT_EQ(r.rating, flight->m_RatingForSuccess);
    EXPECT_EQ(r.defended, (flight->m_Flags & FLIGHT_AREA_AIR_DEFENSES) != 0);
  }
}

TEST_F(LoaderRowsTest, TextureSetsByDirectoryThenNumberThenTextureSet) {
  // A directory match wins over TextureSet, as with Grey. Texture=0 is no valid one-based number
  // and Desert is no directory, so both fall through to TextureSet, whose 2 and 3 become 1 and 2.
  // With no key the result is 0, although the set of the flight's own nation is 1.
  const struct {
    const char* keys;
    int set;
  } rows[] = {
      {"Texture=camo2", 1},          {"Texture=Grey\nTextureSet=3", 0},    {"Texture=3", 2},
      {"Texture=0\nTextureSet=2", 1}, {"Texture=Desert\nTextureSet=3", 2}, {"", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.keys);
    AircraftMissionClass* flight = LoadFlight("Tiira", "Kotka", r.keys);
    ASSERT_NE(nullptr, flight);
    EXPECT_EQ(r.set, flight->m_TextureSet);
  }
}

}  // namespace
