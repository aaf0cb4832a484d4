// The set-up lists: AircraftList.dat as Python's struct writes it, with its bad counts; the
// terrain list and its selection; the session check that needs a host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "List.h"
#include "ManagerTestSupport.h"
#include "SetupLists.h"
#include "TestLists.h"
#include "interfaces/menuitems.h"

using namespace missiontest;

namespace {

// Gives each test four known aircraft types and a cache folder of its own, where UseFile puts the
// AircraftList.dat that the set-up code reads.
class SetupListTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // The order fixes the ids the tests expect: TIIRA is 0, KESTREL 1, HAWK 2 and SPARE 3.
    aircraftTypes.types.clear();
    aircraftTypes.Add("TIIRA", "BLUE");
    aircraftTypes.Add("KESTREL", "RED");
    aircraftTypes.Add("HAWK", "RED");
    aircraftTypes.Add("SPARE", "RED");  // the host does not fly it: four local types
    cache = dir.File("cache");
    std::filesystem::create_directories(cache);
    core.files.fmgSetCacheDirectory(cache.c_str());
  }
  void UseFile(const char* variant) {
    std::filesystem::copy_file(std::string(AIRCRAFT_LISTS) + "/" + variant, cache + "/AircraftList.dat",
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::string cache;
};

// Each row filters the same file by year and mission bit; -1 switches a filter off. Entries are
// sorted by text, with the star ahead of the letters, and the id is the index of the local type.
// GHOST has no local type, so its id is -1. TIIRA and HAWK share the text Same Name, and only ids
// 0 and 2 tell them apart.
TEST_F(SetupListTest, TheHostsListByYearAndMissionBitSortedWithUnknownTypesStarred) {
  UseFile("good.dat");
  struct {
    int year, bit;
    std::vector<std::string> texts;
    std::vector<int> ids;
  } cases[] = {
      {-1, -1, {"*GHOST*", "Kestrel full", "Same Name", "Same Name"}, {-1, 1, 0, 2}},
      {1972, -1, {"Kestrel full", "Same Name", "Same Name"}, {1, 0, 2}},
      {2030, -1, {"Kestrel full"}, {1}},  // no last year: every year
      {1955, 0, {"*GHOST*", "Kestrel full"}, {-1, 1}},  // Kestrel has no last year
      {-1, 4, {"Kestrel full", "Same Name"}, {1, 2}},
      {-1, 40, {}, {}},
  };
  for (const auto& c : cases) {
    FakeListField list;
    ListClass ids;
    ListNetworkAircraft(&list, c.year, &ids, c.bit);
    EXPECT_EQ(c.texts, list.texts) << c.year << " " << c.bit;
    EXPECT_EQ(c.ids, listIds(ids)) << c.year << " " << c.bit;
  }
  EXPECT_EQ(0, ValidateAircraftList()) << "GHOST is not a local type";
  UseFile("local.dat");
  EXPECT_EQ(1, ValidateAircraftList());
  UseFile("empty.dat");
  EXPECT_EQ(1, ValidateAircraftList());
}

TEST_F(SetupListTest, BadCountsListNothingAndNamesAreCutToTheirFields) {
  for (const char* bad : {"negative.dat", "past.dat"}) {
    UseFile(bad);
    FakeListField list;
    ListClass ids;
    ListNetworkAircraft(&list, -1, &ids, -1);
    EXPECT_TRUE(list.texts.empty()) << bad;
    EXPECT_EQ(0, ValidateAircraftList()) << bad;
  }
  // Four records but only three local types.
  UseFile("good.dat");
  // Without SPARE the four records outnumber the three local types, and the whole list is refused,
  // not just the surplus.
  aircraftTypes.types.pop_back();
  EXPECT_EQ(0, ValidateAircraftList());
  FakeListField list;
  ListClass ids;
  ListNetworkAircraft(&list, -1, &ids, -1);
  EXPECT_TRUE(list.texts.empty());
  // A missing file acts like a bad count: nothing is listed and the check fails.
  std::filesystem::remove(cache + "/AircraftList.dat");
  EXPECT_EQ(0, ValidateAircraftList());
  ListNetworkAircraft(&list, -1, &ids, -1);
  EXPECT_TRUE(list.texts.empty());

  std::vector<uint8_t> bytes;
  {
    std::ifstream in(std::string(AIRCRAFT_LISTS) + "/long.dat", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The decoder is called directly here, without the local types. The years and the mask behind
  // the cut names must still read 1, 2 and 3, so cutting a name may not shift the fields after it.
  std::vector<AircraftListRecord> r = setupDecodeAircraftList(bytes.data(), bytes.size());
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(std::string(63, 'N'), r[0].name);
  EXPECT_EQ(std::string(127, 'F'), r[0].fullName);
  EXPECT_EQ(1, r[0].firstYear);
  EXPECT_EQ(2, r[0].lastYear);
  EXPECT_EQ(3, r[0].missionMask);
}

// The host's list as Python's struct reads it: each type's two periods joined and its two role
// masks or-ed; names cut inside their fields.
TEST_F(SetupListTest, TheHostWritesEveryTypeWithItsWidestPeriodAndBothMasks) {
  aircraftTypes.types.clear();
  aircraftTypes.Add("TIIRA", "BLUE");
  aircraftTypes.Add("KESTREL", "RED");
  aircraftTypes.Add(std::string(70, 'L').c_str(), "RED");
  // TIIRA has export off, so 1950 to 1990 is ignored and 1960 to 1975 stays; its masks give 1 | 4
  // = 5. KESTREL joins 1970-1985 with 1965-1992 to 1965-1992. The third joins 1980-9999 with
  // 1990-2000 and keeps 1980-9999, with mask 0 | 8 = 8.
  struct {
    int start, end, exportOn, exportStart, exportEnd;
    uint32_t primary, secondary;
  } periods[] = {{1960, 1975, 0, 1950, 1990, 0b1, 0b100}, {1970, 1985, 1, 1965, 1992, 0b10, 0}, {1980, 9999, 1, 1990, 2000, 0, 0b1000}};
  for (size_t i = 0; i < 3; ++i) {
    TypeMissionDataClass& m = aircraftTypes.types[i]->mission;
    m.serviceStart.m_Year = periods[i].start;
    m.serviceEnd.m_Year = periods[i].end;
    m.exportAvailability = int16_t(periods[i].exportOn);
    m.exportStart.m_Year = periods[i].exportStart;
    m.exportEnd.m_Year = periods[i].exportEnd;
    m.primaryRoles = periods[i].primary;
    m.secondaryRoles = periods[i].secondary;
  }
  ASSERT_EQ(1, setupWriteAircraftList(&aircraftTypes));
  std::string command = std::string(PYTHON_EXECUTABLE) + " " + LIST_READER + " '" + cache + "/AircraftList.dat'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ASSERT_EQ(0, pclose(pipe)) << out;
  // The third type's name is cut from 70 letters to 63, but its full name of 75 characters fits in
  // the 127 kept and stays whole.
  EXPECT_EQ("3 616\n"
            "TIIRA|TIIRA full|1960|1975|5\n"
            "KESTREL|KESTREL full|1965|1992|2\n" +
                std::string(63, 'L') + "|" + std::string(70, 'L') + " full|1980|9999|8\n",
            out);
  // The file the host wrote is one this host's own check accepts.
  EXPECT_EQ(1, ValidateAircraftList());
}

// Terrains with display names, one hidden, one without a name.
class ListedTER : public FakeTER {
 public:
  int terGetTerrainCount() override { return 4; }
  const char* terGetTerrainName(int i) override {
    static const char* names[] = {"Harjuranta", "Pohjola", "Secret", "Blank"};
    return i >= 0 && i < 4 ? names[i] : nullptr;
  }
  // Blank gives null here, which makes it the terrain without a display name.
  const char* terGetTerrainDisplayName(int i) override {
    static const char* shown[] = {"Harjuranta Coast", "Northern Lakes", "Area 9", nullptr};
    return i >= 0 && i < 4 ? shown[i] : nullptr;
  }
  int terIsTerrainHidden(int i) override { return i == 2; }
  // Matches without regard to case and returns -1 for an unknown name.
  int terFindTerrain(const char* name) override {
    for (int i = 0; i < 4; ++i)
      if (strEqual(terGetTerrainName(i), name, 0)) return i;
    return -1;
  }
};

TEST_F(SetupListTest, TerrainsByTextHiddenOnlyWithAllAndTheSelectionFallsBackToTheFirst) {
  core.interfaces.ifmUnregisterInterface("TER");
  ListedTER listed;
  Register("TER", static_cast<TERInterface*>(&listed));
  FakeListField list;
  ListClass ids;
  ListTerrains(&list, &ids, 0);
  // Secret is left out as hidden and Blank for want of a display name.
  EXPECT_EQ((std::vector<std::string>{"Harjuranta Coast", "Northern Lakes"}), list.texts);
  EXPECT_EQ((std::vector<int>{0, 1}), listIds(ids));
  // 1 means the terrain was found, here despite its lower-case spelling; 0 means the selection
  // fell back to the first entry, as with Secret below.
  EXPECT_EQ(1, SelectTerrain(&list, &ids, "pohjola"));
  EXPECT_EQ(1, list.selection);
  char name[64];
  EXPECT_EQ(1, GetSelectedTerrain(&list, &ids, name, sizeof name));
  EXPECT_STREQ("Pohjola", name);
  EXPECT_EQ(0, SelectTerrain(&list, &ids, "Secret")) << "not listed: the first entry";
  EXPECT_EQ(0, list.selection);
  FakeListField all;
  ListClass allIds;
  ListTerrains(&all, &allIds, 1);
  // The flag brings in the hidden terrain but not Blank.
  EXPECT_EQ((std::vector<std::string>{"Area 9", "Harjuranta Coast", "Northern Lakes"}), all.texts);
  FakeListField none;
  ListClass noIds;
  // name still holds Pohjola from above, so the empty string afterwards shows that a failed call
  // clears the buffer.
  EXPECT_EQ(-1, GetSelectedTerrain(&none, &noIds, name, sizeof name));
  EXPECT_STREQ("", name);
  EXPECT_EQ(0, ValidateTerrain("Harjuranta")) << "no session to compare with";
  EXPECT_TRUE(Logged("ValidateTerrain Harjuranta"));
  // listed dies with this test, so the base's ter goes back before the registry is left with a
  // dangling pointer.
  core.interfaces.ifmUnregisterInterface("TER");
  Register("TER", static_cast<TERInterface*>(&ter));
}

}  // namespace
