// Applying patches: the catalog becomes the new release byte for byte, a second
// apply leaves it alone, and every damaged patch leaves the old catalog as it
// was, with nothing left beside it.
#include <functional>

#include "CatalogFile.h"
#include "MenderTestSupport.h"
#include "PatchApply.h"
#include "PatchCreate.h"
#include "PatchFormat.h"

namespace {

using namespace mendertest;

// The tool's own closing line for a log, so whole logs can be compared. The damage test below
// counts it as 71 characters, so a change of its length has to be followed there.
const char* const kRule = mender::kLogRule;

// Old and new releases of "Data.cat", packed by kcat: A.INI unchanged, B.LOD
// changed at its size, C.TXT gone, D unchanged, E.DDS new. A and D have the
// same size.
Files OldFiles() {
  // The two five-byte files, A.INI and D, let a record name the wrong file without changing the
  // size of the result.
  return {{"A.INI", "alpha"}, {"B.LOD", std::string(3000, 'b')}, {"C.TXT", "charlie"}, {"D", "delta"}};
}
Files NewFiles() {
  std::string b(3000, 'b');
  // One byte in the middle of B.LOD changes and its size stays 3000, so only a comparison of the
  // bytes can tell the two releases apart.
  b[1234] = 'B';
  return {{"A.INI", "alpha"}, {"B.LOD", b}, {"D", "delta"}, {"E.DDS", "echo echo"}};
}

// Gives each test a fresh temporary folder with two sub-folders. The release folder keeps the old
// and new catalogs as the reference, and the players folder holds the patch with the catalog it is
// applied to. The log lies outside both, so a listing of the players folder shows just what
// creating and applying leave there. Make has to run before Apply, since it writes the patch and
// puts the old catalog in place.
class PatchApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here ends SetUp before any folder is made from an empty path, and googletest
    // then skips the test body.
    ASSERT_FALSE(m_Dir.Path().empty());
    std::filesystem::create_directories(Release());
    std::filesystem::create_directories(Players());
  }

  // The patch from old to new in players/, and the old catalog beside it as players see it.
  void Make(const Files& oldFiles, const Files& newFiles, const std::string& title = "Data") {
    // Catalog() builds its path from this member, so it is set before the copy at the end.
    m_Title = title;
    // The old catalog carries the title as its file name because patchCreate takes the patch's
    // title from there, and applying looks for a catalog of that title beside the patch.
    packCatalog(Release() + "/" + title + ".cat", oldFiles);
    packCatalog(NewCatalog(), newFiles);
    ASSERT_EQ(mender::patchCreate((Release() + "/" + title + ".cat").c_str(), NewCatalog().c_str(), Patch().c_str(),
                                  ""),
              1);
    // copy_file throws when the target exists, so a second Make in one test needs the players
    // folder emptied first.
    std::filesystem::copy_file(Release() + "/" + title + ".cat", Catalog());
  }

  mender::ApplyResult Apply() { return mender::patchApply(Patch().c_str(), Log().c_str()); }

  std::string Release() const { return m_Dir.File("release"); }
  std::string Players() const { return m_Dir.File("players"); }
  std::string NewCatalog() const { return Release() + "/next.cat"; }
  std::string Patch() const { return Players() + "/update.pat"; }
  std::string Catalog() const { return Players() + "/" + m_Title + ".cat"; }
  std::string Log() const { return m_Dir.File("apply.log"); }

  TestTempDir m_Dir{"apply"};
  std::string m_Title = "Data";
};

TEST_F(PatchApplyTest, AppliesTheNewReleaseThenFindsItUpToDate) {
  Make(OldFiles(), NewFiles());
  // Text already in the log shows that a run appends to it and does not start it afresh.
  writeFile(Log(), "an earlier run\n");
  ASSERT_EQ(Apply(), mender::ApplyResult::Patched);
  EXPECT_EQ(readFile(Catalog()), readFile(NewCatalog()));
  EXPECT_EQ(readFile(Log()), "an earlier run\nApplying patch " + Patch() +
                                 "\nPatching Data.CAT...\nPatch Successful! number of files changed=2\n" + kRule);

  // The core's reader opens the result and finds every file of the new release.
  CatalogFileClass result(Catalog().c_str());
  ASSERT_TRUE(result.IsOpen());
  ASSERT_EQ(result.GetFileCount(), int(NewFiles().size()));
  for (const auto& [name, bytes] : NewFiles()) {
    // FindFile takes the extension as a separate argument: "A.INI" gives "INI", and "D", which has
    // no dot, gives an empty one.
    std::string extension = name.find('.') == std::string::npos ? "" : name.substr(name.find('.') + 1);
    ASSERT_TRUE(result.FindFile(name.c_str(), extension.c_str())) << name;
    FileHandle* handle = result.OpenFound(1);
    // The buffer is one byte longer than the file, so Read has to stop at the file's own end: for
    // "alpha" it is asked for 6 bytes and must return 5. Reading on into the next file's data
    // would show up in the count.
    std::string read(bytes.size() + 1, '\0');
    EXPECT_EQ(result.Read(handle, read.data(), int(read.size())), int(bytes.size()));
    read.resize(bytes.size());
    EXPECT_EQ(read, bytes) << name;
    result.CloseFile(handle);
  }
  result.Close();

  struct stat before {};
  ASSERT_EQ(stat(Catalog().c_str(), &before), 0);
  // Emptied so that the comparison below sees the second run alone.
  writeFile(Log(), "");
  EXPECT_EQ(Apply(), mender::ApplyResult::UpToDate);
  EXPECT_EQ(readFile(Log()), "Applying patch " + Patch() + "\nData.CAT is already up to date!\n" + kRule);
  struct stat after {};
  ASSERT_EQ(stat(Catalog().c_str(), &after), 0);
  // Inode and modification time together cover both ways of rewriting: a new file renamed over the
  // catalog has another inode, and a write in place moves the time. Comparing the bytes would miss
  // either, since they would be the same.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // update.out is the log that patchCreate wrote beside the patch. Nothing else may remain, a
  // temporary file included.
  EXPECT_EQ(listFolder(Players()), (std::vector<std::string>{"Data.cat", "update.out", "update.pat"}));
}

// A catalog at the new release's size whose carried file differs is not up to date.
TEST_F(PatchApplyTest, CatalogChangedAtItsSizeIsPatched) {
  Make(OldFiles(), NewFiles());
  ASSERT_EQ(Apply(), mender::ApplyResult::Patched);
  std::string changed = readFile(Catalog());
  size_t at = changed.find("bbbbBbbb");
  ASSERT_NE(at, std::string::npos);
  // The search text has four b's before the changed byte, so at + 4 is the 'B' at offset 1234 of
  // B.LOD. Setting it back gives the old B.LOD inside a catalog that has the new release's size,
  // which a check of the size alone would take for up to date.
  changed[at + 4] = 'b';
  writeFile(Catalog(), changed);
  EXPECT_EQ(Apply(), mender::ApplyResult::Patched);
  EXPECT_EQ(readFile(Catalog()), readFile(NewCatalog()));
}

TEST_F(PatchApplyTest, PatchOfUnchangedFilesOnlyRebuildsTheCatalog) {
  // B.LOD and C.TXT are gone and nothing is new, so both records have code 0 and the patch carries
  // no file data. The catalog must still be rebuilt, although the log counts 0 changed files:
  // dropped files are not counted.
  Make(OldFiles(), {{"A.INI", "alpha"}, {"D", "delta"}});
  EXPECT_EQ(PatchImage(Patch()).Codes(), (std::vector<int32_t>{0, 0}));
  ASSERT_EQ(Apply(), mender::ApplyResult::Patched);
  EXPECT_EQ(readFile(Catalog()), readFile(NewCatalog()));
  EXPECT_NE(readFile(Log()).find("Patch Successful! number of files changed=0\n"), std::string::npos);
}

// A rebuild that took Data.TMP for its own work without looking would overwrite this file, or
// remove it when done.
TEST_F(PatchApplyTest, TemporaryFileAlreadyThereIsLeftAsItWas) {
  Make(OldFiles(), NewFiles());
  writeFile(Players() + "/Data.TMP", "somebody's file");
  ASSERT_EQ(Apply(), mender::ApplyResult::Patched);
  EXPECT_EQ(readFile(Catalog()), readFile(NewCatalog()));
  EXPECT_EQ(readFile(Players() + "/Data.TMP"), "somebody's file");
  EXPECT_EQ(listFolder(Players()), (std::vector<std::string>{"Data.TMP", "Data.cat", "update.out", "update.pat"}));
}

// Replacing the part after the dot, and not appending to the title, would look for DATA.CAT and
// miss the catalog. The log line shows the full name, DATA.V2.CAT.
TEST_F(PatchApplyTest, TitleWithADotStillGetsItsCatExtension) {
  Make(OldFiles(), NewFiles(), "DATA.V2");
  EXPECT_EQ(PatchImage(Patch()).title, "DATA.V2");
  ASSERT_EQ(Apply(), mender::ApplyResult::Patched);
  EXPECT_EQ(readFile(Catalog()), readFile(NewCatalog()));
  EXPECT_NE(readFile(Log()).find("Patching DATA.V2.CAT...\n"), std::string::npos);
}

// One way to damage a patch or its surroundings. The spoil function changes the patch bytes in
// memory, or the players folder on disk. It gets the image of the undamaged patch for the record
// offsets. The message is searched for inside the log, so it may stop short of a path or a number
// that follows.
struct Spoiled {
  const char* what;
  std::function<void(std::string& patch, const PatchImage& image, const std::string& players)> spoil;
  const char* message;  // a line of the log
};

// The title field is the 260 bytes from 28 to 287. It is zeroed first so that no end of a longer
// earlier title remains. A title of exactly 260 characters fills it without a closing zero, which
// one case below relies on; a longer one would run into the expected size at 288.
void setTitle(std::string& patch, const std::string& title) {
  std::fill(patch.begin() + 28, patch.begin() + 288, '\0');
  std::copy(title.begin(), title.end(), patch.begin() + 28);
}

// Records of the fixture's patch: 0 A.INI, 1 B.LOD (new data), 2 D, 3 E.DDS (new data).
const Spoiled kSpoiled[] = {
    {"unknown code", [](std::string& p, const PatchImage& i, const std::string&) { putInt32At(&p, i.records[1].codeAt, 2); },
     "Error! unknown patch code 2!\n"},
    {"unchanged file the old catalog lacks",
     [](std::string& p, const PatchImage& i, const std::string&) {
       // Nine bytes are the eight characters and the closing zero. The name starts 4 bytes after
       // the record's code.
       std::copy_n("NOPE.INI", 9, p.begin() + long(i.records[0].codeAt) + 4);
     },
     "Error! unable to Find NOPE.INI in Data.CAT!\n"},
    {"cut inside new data", [](std::string& p, const PatchImage& i, const std::string&) { p.resize(i.records[1].codeAt + 100); },
     "Error! unable to Read record 1 from "},
    {"size past the end of the patch",
     [](std::string& p, const PatchImage& i, const std::string&) { putInt32At(&p, i.records[3].codeAt + 4, 0x7fffffff); },
     "Error! unable to Read record 3 from "},
    {"negative size",
     [](std::string& p, const PatchImage& i, const std::string&) { putInt32At(&p, i.records[1].codeAt + 4, -5); },
     "Error! unable to Read record 1 from "},
    {"negative directory length", [](std::string& p, const PatchImage&, const std::string&) { putInt32At(&p, 292, -1); },
     "does not describe the patch file!\n"},
    {"directory longer than the patch",
     [](std::string& p, const PatchImage&, const std::string&) { putInt32At(&p, 292, int32_t(p.size())); },
     "does not describe the patch file!\n"},
    {"file count past the patch",
     [](std::string& p, const PatchImage&, const std::string&) { putInt32At(&p, 16, 0x10000000); },
     "does not describe the patch file!\n"},
    {"head shorter than 296 bytes", [](std::string& p, const PatchImage&, const std::string&) { p.resize(200); },
     "is too short for a patch file!\n"},
    {"magic not PAT", [](std::string& p, const PatchImage&, const std::string&) { p[2] = 'X'; },
     "is not a patch file!\n"},
    {"title up a folder", [](std::string& p, const PatchImage&, const std::string&) { setTitle(p, "../Data"); },
     "names no plain catalog file of its folder!\n"},
    {"title in a sub-folder", [](std::string& p, const PatchImage&, const std::string&) { setTitle(p, "sub/Data"); },
     "names no plain catalog file of its folder!\n"},
    {"title with a backslash", [](std::string& p, const PatchImage&, const std::string&) { setTitle(p, "sub\\Data"); },
     "names no plain catalog file of its folder!\n"},
    {"title with a drive", [](std::string& p, const PatchImage&, const std::string&) { setTitle(p, "C:Data"); },
     "names no plain catalog file of its folder!\n"},
    {"title ..", [](std::string& p, const PatchImage&, const std::string&) { setTitle(p, ".."); },
     "names no plain catalog file of its folder!\n"},
    {"empty title", [](std::string& p, const PatchImage&, const std::string&) { setTitle(p, ""); },
     "names no plain catalog file of its folder!\n"},
    {"title without its zero", [](std::string& p, const PatchImage&, const std::string&) { setTitle(p, std::string(260, 'D')); },
     "names no plain catalog file of its folder!\n"},
    {"catalog in another folder",
     [](std::string&, const PatchImage&, const std::string& players) {
       // The catalog exists, but one folder below the patch, and applying must not go looking for
       // it there.
       std::filesystem::create_directories(players + "/sub");
       std::filesystem::rename(players + "/Data.cat", players + "/sub/Data.cat");
     },
     "Error! Data.CAT is not in the folder of "},
    {"head gives a larger catalog",
     [](std::string& p, const PatchImage& i, const std::string&) { putInt32At(&p, 288, i.expectedSize + 1); },
     "Error! the patched Data.CAT has "},
    {"head gives a smaller catalog",
     [](std::string& p, const PatchImage& i, const std::string&) { putInt32At(&p, 288, i.expectedSize - 1); },
     "Error! record 3 would make Data.CAT larger than the "},
    {"unchanged record names another file of the same size",
     [](std::string& p, const PatchImage& i, const std::string&) {
       // Writes A.INI and its zero over the name D. Both files have five bytes, so the total size
       // still comes out right, and only the check of the result against its directory can notice.
       std::copy_n("A.INI", 6, p.begin() + long(i.records[2].codeAt) + 4);
     },
     "Error! the patched Data.CAT does not match its own directory!\n"},
    {"old catalog cut short",
     [](std::string&, const PatchImage&, const std::string& players) {
       // The bytes go from the end, yet the log names A.INI, the first record: the shortened
       // catalog already fails at the first lookup.
       std::filesystem::resize_file(players + "/Data.cat", std::filesystem::file_size(players + "/Data.cat") - 3);
     },
     "Error! unable to Find A.INI in Data.CAT!\n"},
};

TEST_F(PatchApplyTest, DamagedPatchLeavesTheCatalogAndNothingBesideIt) {
  for (const Spoiled& spoiled : kSpoiled) {
    SCOPED_TRACE(spoiled.what);
    // SetUp runs once for the whole loop, so each case clears both folders itself. Damage from the
    // case before would otherwise carry over, and the copy in Make would throw.
    std::filesystem::remove_all(Release());
    std::filesystem::remove_all(Players());
    std::filesystem::create_directories(Release());
    std::filesystem::create_directories(Players());
    Make(OldFiles(), NewFiles());
    PatchImage image(Patch());
    // The cases address records 1, 2 and 3 by index and count on which of them carry data, so this
    // layout is checked before any damage is done.
    ASSERT_EQ(image.Codes(), (std::vector<int32_t>{0, 1, 0, 1}));
    std::string patch = image.bytes;
    spoiled.spoil(patch, image, Players());
    writeFile(Patch(), patch);
    // Listed after the damage, since some cases move or cut the catalog. What counts is that
    // applying changes nothing from here on.
    std::vector<std::string> folder = listFolder(Players());
    // Empty when the case has moved the catalog away; the comparison of its bytes is then left
    // out.
    std::string catalog = exists(Catalog()) ? readFile(Catalog()) : "";
    writeFile(Log(), "");

    EXPECT_EQ(Apply(), mender::ApplyResult::Failed);
    std::string log = readFile(Log());
    EXPECT_NE(log.find(spoiled.message), std::string::npos) << log;
    EXPECT_TRUE(log.size() > 20 && log.substr(log.size() - 14 - 71) == std::string("Patch Failed!\n") + kRule) << log;
    EXPECT_EQ(listFolder(Players()), folder);
    if (!catalog.empty()) {
      EXPECT_EQ(readFile(Catalog()), catalog);
    }
    // A title of "../Data" followed up a folder would lead to this path, outside the players
    // folder that is listed above.
    EXPECT_FALSE(exists(m_Dir.File("Data.cat")));
  }
}

// With no patch to read, the failure must show both in the return value and in the log.
TEST(PatchApply, MissingPatchFails) {
  TestTempDir dir("missing");
  std::string log = dir.File("log");
  EXPECT_EQ(mender::patchApply(dir.File("none.pat").c_str(), log.c_str()), mender::ApplyResult::Failed);
  EXPECT_NE(readFile(log).find("Patch Failed!\n"), std::string::npos);
  EXPECT_EQ(mender::patchApply(dir.File("none.pat").c_str(), ""), mender::ApplyResult::Failed);
}

}  // namespace
