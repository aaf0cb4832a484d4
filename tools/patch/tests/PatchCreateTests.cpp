// Creating patches and difference lists: which files count as changed, what
// the log and the list say, and that a creation that stops loses neither the
// last patch nor the list.
#include <cerrno>

#include "MenderTestSupport.h"
#include "PatchCreate.h"
#include "os/Os.h"

namespace {

using namespace mendertest;
using Names = std::unordered_set<std::string>;

// Cutting a fixed two characters from each line would suit CR LF only: "A.INI\n" would come out as
// "A.IN". The parsed names are upper-cased, so "Dd" becomes "DD", and the last line counts even
// without a line end.
TEST(DiffList, EveryLineEndKeepsEveryCharacter) {
  struct Case {
    const char* what;
    std::string text;
    Names names;
  };
  const Case cases[] = {
      {"CR LF", "A.INI\r\nB.LOD\r\n", {"A.INI", "B.LOD"}},
      {"LF only", "A.INI\nB.LOD\n", {"A.INI", "B.LOD"}},
      {"CR only", "A.INI\rB.LOD\r", {"A.INI", "B.LOD"}},
      {"mixed, last line without its end", "a.ini\nB.LOD\r\nc.txt\rDd", {"A.INI", "B.LOD", "C.TXT", "DD"}},
      {"one-character names", "A\nB\n", {"A", "B"}},
      {"an empty line ends the list", "A.INI\r\n\r\nB.LOD\r\n", {"A.INI"}},
      {"an empty LF line ends it too", "A.INI\n\nB.LOD\n", {"A.INI"}},
      {"empty file", "", {}},
  };
  // Both sides are sets, so the order of the lines plays no part in the comparison.
  for (const Case& c : cases) EXPECT_EQ(mender::parseDiffList(c.text), c.names) << c.what;
}

// Keeps catalogs, patch, log and list in one folder, so that a single listing shows everything a
// creation wrote or left behind. Create returns 1 on success and 0 on failure.
class PatchCreateTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_Dir.Path().empty()); }
  std::string Old() const { return m_Dir.File("Old.cat"); }
  std::string New() const { return m_Dir.File("New.cat"); }
  std::string Patch() const { return m_Dir.File("update.pat"); }
  // This path is never passed to patchCreate, which puts its log beside the patch under the
  // patch's name with the extension .out.
  std::string Out() const { return m_Dir.File("update.out"); }
  std::string List() const { return m_Dir.File("changes.lst"); }
  int Create() { return mender::patchCreate(Old().c_str(), New().c_str(), Patch().c_str(), List().c_str()); }

  TestTempDir m_Dir{"create"};
};

TEST_F(PatchCreateTest, IdenticalCatalogsGiveUnchangedRecordsAndAnEmptyList) {
  // Includes a lower-case name, a name without an extension and an empty file. The sizes 5 + 5000
  // + 12 + 0 make the total of 5017 that the log must give.
  Files files = {{"A.INI", "alpha"}, {"b.lod", std::string(5000, 'b')}, {"README", "no extension"}, {"E.DAT", ""}};
  packCatalog(Old(), files);
  packCatalog(New(), files);
  ASSERT_EQ(Create(), 1);
  PatchImage patch(Patch());
  EXPECT_EQ(patch.Codes(), (std::vector<int32_t>{0, 0, 0, 0}));
  // The file was packed as b.lod, but the patch holds its name in upper case.
  EXPECT_EQ(patch.records[1].name, "B.LOD");
  EXPECT_EQ(patch.title, "Old");
  EXPECT_EQ(patch.expectedSize, int32_t(readFile(New()).size()));
  EXPECT_EQ(readFile(List()), "");
  std::string log = readFile(Out());
  // A search from position 0 tests how the log begins. The time itself differs from run to run, so
  // the check below starts at the next line.
  EXPECT_EQ(log.rfind("Current time and date = ", 0), 0u) << log;
  EXPECT_NE(log.find("\nSource filename       = " + Old() + "\nDestination filename  = " + New() +
                     "\nPatch filename        = " + Patch() + "\nNumber of files       = 4\nTotal size            = 5017\n"
                     "List of changed files:\nPatch file successfully created!\n"),
            std::string::npos)
      << log;
}

// Each file of the new release against the old one and the list.
TEST_F(PatchCreateTest, ChangedFilesCarryTheirDataAndJoinTheList) {
  std::string b(4000, 'b');
  std::string bChanged = b;
  // The very last byte differs, so a comparison that stops early or skips the last partial block
  // would miss it.
  bChanged[3999] = 'B';
  packCatalog(Old(), {{"A.INI", "alpha"}, {"B.LOD", b}, {"C.TXT", "charlie"}, {"D.TXT", "delta"}, {"F.WAV", "fox"}});
  packCatalog(New(), {{"A.INI", "alpha"},      // unchanged
                      {"B.LOD", bChanged},     // the same size, its last byte differs
                      {"C.TXT", "charlie!"},   // another size
                      {"D.TXT", "delta"},      // unchanged, but named by the list
                      {"E.DDS", "echo"},       // only in the new release
                      {"F.WAV", "fox"}});      // unchanged
  // D.TXT is the same in both releases but has to be carried because the list names it. GONE.TXT
  // is in neither catalog and must drop out of the list that is written back.
  writeFile(List(), "D.TXT\nGONE.TXT\n");
  ASSERT_EQ(Create(), 1);
  PatchImage patch(Patch());
  EXPECT_EQ(patch.Codes(), (std::vector<int32_t>{0, 1, 1, 1, 1, 0}));
  EXPECT_EQ(patch.records[1].data, bChanged);
  // An unchanged file that the list names comes with its full data, just as a changed one does.
  EXPECT_EQ(patch.records[3].data, "delta");
  EXPECT_EQ(readFile(List()), "B.LOD\r\nC.TXT\r\nD.TXT\r\nE.DDS\r\n");
  EXPECT_NE(readFile(Out()).find("List of changed files:\n     1: B.LOD\n     2: C.TXT\n     3: D.TXT\n     4: E.DDS\n"
                                 "Patch file successfully created!\n"),
            std::string::npos);
  // What the list named stays named by the next creation.
  ASSERT_EQ(Create(), 1);
  // B.LOD, C.TXT and E.DDS would be found again by comparison, but D.TXT stays only because the
  // list written by the first run is read by the second.
  EXPECT_EQ(readFile(List()), "B.LOD\r\nC.TXT\r\nD.TXT\r\nE.DDS\r\n");
}

TEST_F(PatchCreateTest, BytesAfterTheDataAreRefusedBeforeAnythingIsWritten) {
  packCatalog(Old(), {{"A.INI", "alpha"}});
  packCatalog(New(), {{"A.INI", "alpha!"}});
  // Four bytes past the end of the last file's data. The folder listing also shows that no
  // update.out appears, so the refusal comes before the log is opened.
  writeFile(New(), readFile(New()) + "tail");
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(listFolder(m_Dir.Path()), (std::vector<std::string>{"New.cat", "Old.cat"}));
}

TEST_F(PatchCreateTest, MissingOrDamagedCatalogWritesNothing) {
  packCatalog(New(), {{"A.INI", "alpha"}});
  EXPECT_EQ(Create(), 0);
  // The first attempt had no old catalog at all; this one has a file that cannot be read as a
  // catalog. Both must fail without a patch or a log.
  writeFile(Old(), "not a catalog");
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(listFolder(m_Dir.Path()), (std::vector<std::string>{"New.cat", "Old.cat"}));
}

// A full disk during the creation: the last patch and the list stay as they were.
TEST_F(PatchCreateTest, StoppedCreationKeepsTheLastPatchAndTheList) {
  packCatalog(Old(), {{"A.INI", "alpha"}});
  packCatalog(New(), {{"A.INI", "alpha!"}, {"B.INI", "bravo"}});
  writeFile(Patch(), "the last patch");
  writeFile(List(), "OLDER.TXT\r\n");
  // Switched on only after the files are in place. The result is kept in a variable so that the
  // faults are off again before any check can fail.
  os::osSetWriteFaults(0, ENOSPC);
  int created = Create();
  os::osSetWriteFaults(0, 0);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(readFile(Patch()), "the last patch");
  EXPECT_EQ(readFile(List()), "OLDER.TXT\r\n");
  std::string log = readFile(Out());
  // The last 19 characters are the 18 of the message and its line feed. The log has to receive
  // them even though the faults were on during the run.
  EXPECT_TRUE(log.size() > 19 && log.substr(log.size() - 19) == "Error encountered!\n") << log;
  EXPECT_EQ(listFolder(m_Dir.Path()),
            (std::vector<std::string>{"New.cat", "Old.cat", "changes.lst", "update.out", "update.pat"}));
}

// diffUpdate takes no patch name and brings only the list up to date: the listing at the end shows
// neither a patch nor a log.
TEST_F(PatchCreateTest, DiffUpdateNamesTheChangedFilesAndKeepsTheListWhenStopped) {
  packCatalog(Old(), {{"A.INI", "alpha"}, {"B.INI", "bravo"}});
  packCatalog(New(), {{"A.INI", "alpha"}, {"B.INI", "Bravo"}, {"C.INI", "charlie"}});
  // A.INI is unchanged and its line has no end, yet it must stay in the list. B.INI joins it
  // through one letter's case at the same size, and C.INI because it is new.
  writeFile(List(), "A.INI");
  ASSERT_EQ(mender::diffUpdate(Old().c_str(), New().c_str(), List().c_str()), 1);
  EXPECT_EQ(readFile(List()), "A.INI\r\nB.INI\r\nC.INI\r\n");

  // Other text than the first update wrote, so that a list left alone can be told from one written
  // again.
  writeFile(List(), "OLDER.TXT\r\n");
  os::osSetWriteFaults(0, ENOSPC);
  int updated = mender::diffUpdate(Old().c_str(), New().c_str(), List().c_str());
  os::osSetWriteFaults(0, 0);
  EXPECT_EQ(updated, 0);
  EXPECT_EQ(readFile(List()), "OLDER.TXT\r\n");
  EXPECT_EQ(listFolder(m_Dir.Path()), (std::vector<std::string>{"New.cat", "Old.cat", "changes.lst"}));
}

}  // namespace
