// The decal texture search: folders, numbered and plain candidates, the name
// map, and the remembered hits and misses.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestTemp.h"
#include "TextureSearch.h"
#include "core/CoreServices.h"

namespace {

// Runs the search on real files in a temporary directory but replaces the texture loader by a
// recorder. A test can thus tell a search on disk from an answer out of memory by whether the
// loader was called.
class TextureSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    std::string pattern = testTempPath("kesh-decals-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    core.files.fmgSetBaseDirectory((dir + "/").c_str());
    // Loads answer ids 100, 101 ...; names are kept to see what was loaded.
    search.SetLoader([this](const char* name) {
      loaded.emplace_back(name);
      // The name is recorded before the id is worked out, so the first load gives 100 + 1 - 1 =
      // 100. A failed load is recorded too and uses up a number.
      return failLoads ? -1 : 100 + int(loaded.size()) - 1;
    });
  }
  void TearDown() override {
    coreShutdown(core);
    std::filesystem::remove_all(dir);
  }
  void Put(const std::string& name, const std::string& content = "x") {
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // before the search looks for it.
    std::ofstream(dir + "/" + name, std::ios::binary) << content;
  }
  int Find(const char* prefix, int number) {
    // Emptied before each search, so a name left by an earlier one cannot make a check pass.
    resolved[0] = 0;
    return search.FindNumbered(prefix, number, resolved);
  }

  CoreServices core;
  std::string dir;
  TextureSearchClass search;
  std::vector<std::string> loaded;
  int failLoads = 0;
  char resolved[TextureSearchClass::kNameSize] = {};
};

TEST_F(TextureSearchTest, FoldersAreListedOnceWhateverTheirCase) {
  EXPECT_EQ(1, search.GetFolderCount());
  EXPECT_EQ(".\\", search.GetFolder(0));
  search.AddFolder("Models\\Hawk\\");
  search.AddFolder("MODELS\\hawk\\");
  search.AddFolder("Models\\Kite\\");
  // The starting folder plus Hawk and Kite; the second spelling of Hawk is not added.
  EXPECT_EQ(3, search.GetFolderCount());
  // Null drops the added folders and leaves the starting one.
  search.AddFolder(nullptr);
  ASSERT_EQ(1, search.GetFolderCount());
  EXPECT_EQ(".\\", search.GetFolder(0));
}

TEST_F(TextureSearchTest, TheNumberedNameComesFirstThenThePlainPrefix) {
  search.AddFolder("Models\\Hawk\\");
  Put("NOSE.TGA");
  Put("Models/Hawk/TAIL007.TGA");
  Put("TAIL.TGA");
  // The numbered name is tried in all folders before the plain one: TAIL007 in the second folder
  // wins over TAIL.TGA in the first. The last case finds no tail1234 and falls back to the plain
  // prefix, in the caller's spelling although the file is in capitals.
  struct Case {
    const char* prefix;
    int number;
    const char* load;
    const char* resolved;
  } cases[] = {
      {"NOSE", 0, ".\\NOSE.TGA", "NOSE"},                   // NOSE000 is missing
      {"TAIL", 7, "Models\\Hawk\\TAIL007.TGA", "TAIL007"},  // at least three digits
      {"tail", 1234, ".\\tail.TGA", "tail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    // Restarts the numbering, so each case expects id 100 again.
    loaded.clear();
    EXPECT_EQ(100, Find(c.prefix, c.number));
    ASSERT_EQ(1u, loaded.size());
    EXPECT_EQ(c.load, loaded[0]);
    EXPECT_STREQ(c.resolved, resolved);
  }
  loaded.clear();
  EXPECT_EQ(-1, Find("NOSE", -1)) << "no number, no search";
  EXPECT_EQ(-1, Find("WING", 3));
  EXPECT_TRUE(loaded.empty());
}

TEST_F(TextureSearchTest, HitsAndMissesAreAnsweredFromMemory) {
  Put("FIN042.TGA");
  ASSERT_EQ(100, Find("FIN", 42));
  EXPECT_EQ(100, Find("fin", 42)) << "the prefix compares without regard to case";
  // The remembered name comes back in the spelling of the first search, not as the fin just asked
  // for.
  EXPECT_STREQ("FIN042", resolved);
  EXPECT_EQ(1u, loaded.size());

  EXPECT_EQ(-1, Find("BAR", 1));
  Put("BAR001.TGA");
  EXPECT_EQ(-1, Find("BAR", 1)) << "a miss is remembered even after the file appears";
  EXPECT_EQ(1u, loaded.size());

  failLoads = 1;
  Put("BAD005.TGA");
  EXPECT_EQ(-1, Find("BAD", 5));
  failLoads = 0;
  // The loader would succeed now, so -1 can only come from the remembered failure.
  EXPECT_EQ(-1, Find("BAD", 5)) << "a failed load counts as a miss";
}

TEST_F(TextureSearchTest, AMissFallsOutAfter256NewerMisses) {
  EXPECT_EQ(-1, Find("OLD", 0));
  // OLD and these 255 make exactly 256 remembered misses, so the list is full and nothing has
  // dropped out yet.
  for (int i = 1; i < 256; ++i) ASSERT_EQ(-1, Find("N", i));
  Put("OLD000.TGA");
  Put("N255.TGA");
  // The file exists by now, so a new search would find it. Asking also makes OLD the most recent
  // miss, which leaves N001 as the next to go.
  EXPECT_EQ(-1, Find("OLD", 0)) << "still among the 256 most recent";
  EXPECT_EQ(-1, Find("N", 256));  // the least recent now is N001
  EXPECT_EQ(-1, Find("N", 255)) << "recent: not searched again";
  // These 343 new misses are more than the list holds, so OLD is pushed out even though it was
  // refreshed above.
  for (int i = 257; i < 600; ++i) Find("N", i);
  EXPECT_EQ(100, Find("OLD", 0)) << "fallen out of the list: searched on disk again";
}

TEST_F(TextureSearchTest, TheNameMapReplacesTheNumberedFileButNotTheResolvedName) {
  Put("B117.TGA");
  Put("A042.TGA");
  Put("A.TGA");
  // The spaces, the tab and the carriage returns test the trimming. The entries for A042 and C001
  // count, LONELY has no second part, and the empty line stops the reading before E003.
  Put("names.txt", "A042.TGA  B117.TGA \r\n\tC001.TGA D002.TGA\r\nLONELY\n\nE003.TGA F004.TGA\n");
  EXPECT_GT(search.LoadNameMap("names.txt"), 0);
  EXPECT_EQ(2, search.GetMapCount()) << "a line without a blank is skipped, an empty line ends the map";
  EXPECT_STREQ("D002.TGA", search.MapName("C001.TGA")) << "both parts trimmed";
  EXPECT_EQ(nullptr, search.MapName("E003.TGA"));
  // The numbered name A042.TGA is looked up in the map and B117.TGA is loaded in its place, while
  // the caller is still told A042.
  ASSERT_EQ(100, Find("A", 42));
  EXPECT_EQ(".\\B117.TGA", loaded[0]);
  EXPECT_STREQ("A042", resolved);
  // The plain candidate does not go through the map.
  Put("names2.txt", "A.TGA B117.TGA\n");
  search.LoadNameMap("names2.txt");
  EXPECT_EQ(1, search.GetMapCount()) << "the old map is dropped";
  // A007.TGA does not exist, so the plain A.TGA is tried. It is loaded as itself although the new
  // map has an entry for it.
  ASSERT_EQ(101, Find("A", 7));
  EXPECT_EQ(".\\A.TGA", loaded[1]);
}

TEST_F(TextureSearchTest, MappedNamesAreFoundInAnyCaseWhateverTheTreeOrder) {
  // Names whose byte order and case-blind order differ: 'b' sorts after 'M' by
  // bytes but before it without case, so a tree ordered by bytes and searched
  // without case would miss some of them.
  std::string map;
  const char* names[] = {"M.TGA", "b.TGA", "Z.TGA", "a.TGA", "N.TGA", "c.TGA", "Q.TGA", "d.TGA", "y.TGA"};
  for (const char* n : names) map += std::string(n) + " R" + n + "\n";
  Put("case.txt", map);
  ASSERT_GT(search.LoadNameMap("case.txt"), 0);
  ASSERT_EQ(9, search.GetMapCount());
  for (const char* n : names) {
    std::string upper = n, lower = n;
    for (char& c : upper) c = char(toupper(c));
    for (char& c : lower) c = char(tolower(c));
    // The lookup ignores case, but the mapped value keeps the spelling it has in the file.
    EXPECT_STREQ((std::string("R") + n).c_str(), search.MapName(upper.c_str())) << upper;
    EXPECT_STREQ((std::string("R") + n).c_str(), search.MapName(lower.c_str())) << lower;
  }
}

TEST_F(TextureSearchTest, AMissingEmptyOrBlanklessMapLeavesTheMapEmpty) {
  Put("old.txt", "X.TGA Y.TGA\n");
  // Fills the map first, so that the count of 0 after the failed load shows the old entries are
  // gone.
  search.LoadNameMap("old.txt");
  Put("empty.txt", "");
  Put("blankless.txt", "A042.TGA\nB117.TGA\n");
  EXPECT_LE(search.LoadNameMap("missing.txt"), 0);
  EXPECT_EQ(0, search.GetMapCount()) << "the old map is freed first";
  EXPECT_LE(search.LoadNameMap("empty.txt"), 0);
  // The result is not the number of entries: a file with text but no usable line answers something
  // other than 0 and still leaves the map empty.
  EXPECT_NE(0, search.LoadNameMap("blankless.txt"));
  EXPECT_EQ(0, search.GetMapCount());
}

}  // namespace
