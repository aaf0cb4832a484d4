#include "os/Os.h"

#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestTemp.h"

namespace fs = std::filesystem;

namespace {

// A scratch directory under /tmp, removed with everything in it.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testTempPath("talvora-os-XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_Root = fs::canonical(pattern).string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(m_Root, ignored);
  }

  std::string At(const std::string& relative) const { return m_Root + "/" + relative; }

  // Written with the standard library, not the layer under test.
  void MakeFile(const std::string& relative, const std::string& text = "x") const {
    fs::create_directories(fs::path(At(relative)).parent_path());
    std::ofstream(At(relative), std::ios::binary) << text;
  }
  std::string ReadBack(const std::string& relative) const {
    std::ifstream in(At(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Temporary files of a replace left in the folder.
  int Temporaries() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(m_Root)) n += e.path().filename().string().find(".new") != std::string::npos;
    return n;
  }

  std::string Native(const std::string& path) const {
    std::string out, error;
    EXPECT_TRUE(os::osNativePath(path.c_str(), &out, &error)) << path << ": " << error;
    return out;
  }

  // Dates a folder long ago, as an installation's data folders are: its
  // listing is then kept between look-ups. Call before the folder is looked at.
  void Settle(const std::string& relative) const {
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, At(relative).c_str(), times, 0));
  }

  std::string m_Root;
};

// Returns to the directory the test started in.
class CurrentDirectory {
 public:
  CurrentDirectory() : m_Saved(fs::current_path()) {}
  ~CurrentDirectory() { fs::current_path(m_Saved); }

 private:
  fs::path m_Saved;
};

// ---- paths ---------------------------------------------------------------------

using PathTest = TempDir;

TEST_F(PathTest, ComponentsAreFoundWithoutRegardToCase) {
  MakeFile("STARTUP.INI");
  MakeFile("menu/main.ini");
  MakeFile("Data/Aircraft/Cockpit/PANEL.Tga");
  struct Case {
    const char* given;
    const char* found;
  } cases[] = {
      {"\\startup.ini", "/STARTUP.INI"},
      {"\\Menu\\Main.ini", "/menu/main.ini"},
      {"/MENU/MAIN.INI", "/menu/main.ini"},
      {"\\data/aircraft\\COCKPIT/panel.tga", "/Data/Aircraft/Cockpit/PANEL.Tga"},
      {"\\menu\\..\\Startup.ini", "/menu/../STARTUP.INI"},
      {"\\.\\menu\\.\\MAIN.ini", "/./menu/./main.ini"},
      {"\\\\menu\\\\main.ini", "/menu/main.ini"},
      {"\\MENU\\", "/menu/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Native(m_Root + c.given), m_Root + c.found) << c.given;
  }
}

// Listings are kept between look-ups. In a folder changed just now, a file
// added by anyone is found at once.
TEST_F(PathTest, KeptListingsSeeFilesAddedLater) {
  MakeFile("old/keep.ini");
  EXPECT_EQ(Native(m_Root + "/OLD/NEW.INI"), m_Root + "/old/NEW.INI");
  MakeFile("old/new.ini");
  EXPECT_EQ(Native(m_Root + "/OLD/NEW.INI"), m_Root + "/old/new.ini") << "changed just now";
  EXPECT_EQ(ReadBack("old/new.ini"), "x");
  int fd = os::osOpenRead((m_Root + "\\old\\NEW.ini").c_str());
  EXPECT_GE(fd, 0);
  os::osClose(fd);
}

// A folder that has not changed for a while is answered from its listing;
// what another writer adds or removes shows within the re-check bound.
TEST_F(PathTest, OtherWritersAreSeenWithinTheBound) {
  MakeFile("settled/Gone.ini", "gone");
  MakeFile("settled/Both.ini", "upper");
  MakeFile("settled/both.ini", "lower");
  Settle("settled");
  const std::string d = m_Root + "\\SETTLED\\";
  EXPECT_EQ(Native(d + "later.ini"), At("settled/later.ini"));
  EXPECT_EQ(os::osOpenRead((d + "LATER.INI").c_str()), -1);
  EXPECT_EQ(Native(d + "GONE.INI"), At("settled/Gone.ini"));
  EXPECT_EQ(Native(d + "BOTH.INI"), At("settled/Both.ini"));

  MakeFile("settled/LATER.ini", "later");
  fs::remove(At("settled/Gone.ini"));
  fs::remove(At("settled/Both.ini"));
  os::osSleepMs(os::kOsListingRecheckMs + 30);

  EXPECT_EQ(Native(d + "later.ini"), At("settled/LATER.ini"));
  int fd = os::osOpenRead((d + "later.INI").c_str());
  ASSERT_GE(fd, 0);
  char text[8] = {};
  EXPECT_EQ(os::osRead(fd, text, sizeof text), 5);
  EXPECT_STREQ(text, "later");
  os::osClose(fd);
  EXPECT_EQ(Native(d + "GONE.INI"), At("settled/GONE.INI"));
  EXPECT_FALSE(os::osFileExists((d + "gone.ini").c_str()));
  EXPECT_EQ(Native(d + "BOTH.INI"), At("settled/both.ini"));
}

// Changes made through this layer are seen at once, even in a folder whose
// listing is kept: each case starts from a settled folder already looked at.
TEST_F(PathTest, OwnChangesAreSeenAtOnce) {
  auto folder = [&](const std::string& name, std::initializer_list<const char*> files) {
    for (const char* f : files) MakeFile(name + "/" + f, f);
    Settle(name);
    return m_Root + "\\" + name + "\\";
  };

  std::string d = folder("create", {"keep.ini"});
  EXPECT_EQ(Native(d + "NEW.INI"), At("create/NEW.INI"));
  int fd = os::osCreateWrite((d + "new.ini").c_str());
  ASSERT_GE(fd, 0);
  os::osClose(fd);
  EXPECT_EQ(Native(d + "NEW.INI"), At("create/new.ini"));
  EXPECT_TRUE(os::osFileExists((d + "New.Ini").c_str()));

  d = folder("delete", {"Old.ini", "old.ini"});
  EXPECT_EQ(Native(d + "OLD.INI"), At("delete/Old.ini"));
  EXPECT_TRUE(os::osDeleteFile((d + "Old.ini").c_str()));
  EXPECT_EQ(Native(d + "OLD.INI"), At("delete/old.ini"));

  d = folder("move", {"a.txt"});
  EXPECT_EQ(Native(d + "B.TXT"), At("move/B.TXT"));
  EXPECT_TRUE(os::osMoveFile((d + "A.TXT").c_str(), (d + "b.txt").c_str()));
  EXPECT_EQ(Native(d + "B.TXT"), At("move/b.txt"));
  EXPECT_EQ(os::osOpenRead((d + "a.txt").c_str()), -1);

  d = folder("replace", {"p.tmp"});
  EXPECT_EQ(Native(d + "P.DAT"), At("replace/P.DAT"));
  EXPECT_TRUE(os::osReplaceFile((d + "P.TMP").c_str(), (d + "p.dat").c_str()));
  EXPECT_EQ(Native(d + "P.DAT"), At("replace/p.dat"));
  EXPECT_EQ(ReadBack("replace/p.dat"), "p.tmp");

  d = folder("mkdir", {"keep.ini"});
  EXPECT_EQ(Native(d + "SUB\\X.INI"), At("mkdir/SUB/X.INI"));
  EXPECT_TRUE(os::osCreateDirectory((d + "sub").c_str()));
  EXPECT_EQ(Native(d + "SUB\\X.INI"), At("mkdir/sub/X.INI"));
  EXPECT_TRUE(os::osDirectoryExists((d + "Sub").c_str()));

  // A folder moved away takes what was known below it along.
  d = folder("tree", {"Old/f.txt"});
  Settle("tree/Old");
  EXPECT_EQ(Native(d + "OLD\\F.TXT"), At("tree/Old/f.txt"));
  EXPECT_TRUE(os::osMoveFile((d + "old").c_str(), (d + "New").c_str()));
  EXPECT_EQ(Native(d + "NEW\\F.TXT"), At("tree/New/f.txt"));
  EXPECT_EQ(Native(d + "Old\\f.txt"), At("tree/Old/f.txt"));
  EXPECT_EQ(os::osOpenRead((d + "Old\\f.txt").c_str()), -1);
}

// A folder we have just written to through this layer keeps its listing, as a
// settled one does (the run folder while Kesh loads): a look-up there within the
// re-check bound costs no system call, so another writer's new file shows only
// after the bound.
TEST_F(PathTest, OurOwnWritesLeaveAFolderSettled) {
  MakeFile("run/startup.ini");
  Settle("run");
  const std::string d = m_Root + "\\RUN\\";
  int fd = os::osCreateWrite((d + "Options.ini").c_str());
  ASSERT_GE(fd, 0);
  os::osClose(fd);
  // Past the clock tick of our change; the first miss lists the folder afresh.
  os::osSleepMs(20);
  EXPECT_EQ(Native(d + "MISSING.INI"), At("run/MISSING.INI"));
  auto start = std::chrono::steady_clock::now();
  MakeFile("run/Foreign.ini");
  std::string seen = Native(d + "FOREIGN.INI");
  auto took = std::chrono::steady_clock::now() - start;
  if (took < std::chrono::milliseconds(os::kOsListingRecheckMs / 2)) {
    EXPECT_EQ(seen, At("run/FOREIGN.INI")) << "answered from the listing";
  }
  os::osSleepMs(os::kOsListingRecheckMs + 30);
  EXPECT_EQ(Native(d + "FOREIGN.INI"), At("run/Foreign.ini")) << "another writer's change, after the bound";

  // A change of ours right after another writer's: both show at once.
  MakeFile("run/Second.ini");
  EXPECT_TRUE(os::osDeleteFile((d + "OPTIONS.INI").c_str()));
  EXPECT_EQ(Native(d + "SECOND.INI"), At("run/Second.ini"));
  EXPECT_EQ(Native(d + "options.ini"), At("run/options.ini"));
}

// Another program at work in a folder: /bin/sh runs the script in a process
// of its own, which knows nothing of this layer's kept listings.
void OtherProgram(const std::string& script) {
  pid_t child;
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
  ASSERT_EQ(0, posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ));
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << script;
}

// Waits until the coarse wall clock, which stamps changes, is past a folder's
// last change: a listing begun then holds everything stamped so.
void PastTheTickOf(const std::string& folder) {
  struct stat st;
  ASSERT_EQ(0, stat(folder.c_str(), &st));
  for (int i = 0; i < 1000; ++i) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec > st.st_mtim.tv_sec || (now.tv_sec == st.st_mtim.tv_sec && now.tv_nsec > st.st_mtim.tv_nsec))
      return;
    os::osSleepMs(1);
  }
  FAIL() << "the clock never passed the stamp of " << folder;
}

// Both ways a file system may stamp changes: finer stamps on demand (as this
// machine's may) and the coarse clock alone (kernels before Linux 6.13).
class StampModes : public TempDir, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDir::SetUp();
    os::osSetCoarseStampsOnly(GetParam());
  }
  void TearDown() override {
    os::osSetCoarseStampsOnly(false);
    TempDir::TearDown();
  }
};
INSTANTIATE_TEST_SUITE_P(Os, StampModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CoarseClockOnly" : "AsTheMachineStamps"; });

// A folder another program has just filled and we have just read: what that
// program writes, removes or renames there next, within the same second, is
// seen by the very next look-up, in any spelling.
TEST_P(StampModes, WhatAnotherProgramWritesIntoAJustReadFolderIsFoundAtOnce) {
  const std::string d = m_Root + "\\DROP\\";
  OtherProgram("mkdir '" + At("drop") + "' && printf first > '" + At("drop/First.ini") + "' && printf gone > '" +
               At("drop/Gone.ini") + "'");
  EXPECT_EQ(Native(d + "SECOND.INI"), At("drop/SECOND.INI"));
  EXPECT_EQ(Native(d + "first.ini"), At("drop/First.ini"));
  EXPECT_TRUE(os::osFileExists((d + "GONE.INI").c_str()));

  OtherProgram("printf second > '" + At("drop/Second.ini") + "' && rm '" + At("drop/Gone.ini") + "' && printf t > '" +
               At("drop/t") + "' && mv '" + At("drop/t") + "' '" + At("drop/THIRD.ini") + "'");
  EXPECT_EQ(Native(d + "SECOND.INI"), At("drop/Second.ini"));
  int fd = os::osOpenRead((d + "second.INI").c_str());
  ASSERT_GE(fd, 0);
  char text[8] = {};
  EXPECT_EQ(os::osRead(fd, text, sizeof text), 6);
  EXPECT_STREQ(text, "second");
  os::osClose(fd);
  EXPECT_FALSE(os::osFileExists((d + "gone.ini").c_str()));
  EXPECT_EQ(Native(d + "Third.ini"), At("drop/THIRD.ini"));
  EXPECT_EQ(Native(d + "T"), At("drop/T"));
}

// The folder is listed again once for another program's change, however
// many look-ups miss there afterwards (catalog files, looked for on disk
// first): not once a look-up. Both ways of opening.
TEST_P(StampModes, AnotherProgramsChangeListsTheFolderOnce) {
  std::string script = "mkdir '" + At("busy") + "'";
  for (int i = 0; i < 500; ++i) script += " && : > '" + At("busy/Entry" + std::to_string(i) + ".ini") + "'";
  OtherProgram(script);
  const std::string d = m_Root + "\\BUSY\\";
  EXPECT_EQ(Native(d + "ENTRY7.INI"), At("busy/Entry7.ini"));
  struct Opener {
    const char* name;
    int (*open)(const char*);
  } openers[] = {{"osOpenRead", os::osOpenRead}, {"osOpenReadListed", os::osOpenReadListed}};
  for (const Opener& opener : openers) {
    const std::string added = std::string("Added") + opener.name + ".ini";
    OtherProgram("printf x > '" + At("busy/" + added) + "'");
    PastTheTickOf(At("busy"));
    const uint64_t before = os::osListingsTaken();
    for (int i = 0; i < 2000; ++i) {
      const std::string name = d + "TEXT" + std::to_string(i) + ".INI";
      ASSERT_EQ(opener.open(name.c_str()), -1) << name;
    }
    int fd = opener.open((d + added).c_str());
    EXPECT_GE(fd, 0) << opener.name;
    if (fd >= 0) os::osClose(fd);
    EXPECT_EQ(os::osListingsTaken() - before, 1u) << opener.name;
  }
}

// Relative names follow the current directory, even one changed by other
// means than this layer.
TEST_F(PathTest, RelativeNamesFollowEveryChangeOfDirectory) {
  MakeFile("a/File.txt", "a");
  MakeFile("b/FILE.TXT", "b");
  Settle("a");
  Settle("b");
  CurrentDirectory restore;
  for (const char* dir : {"a", "b", "a"}) {
    fs::current_path(At(dir));
    int fd = os::osOpenRead("file.txt");
    ASSERT_GE(fd, 0) << dir;
    char text[4] = {};
    EXPECT_EQ(os::osRead(fd, text, sizeof text), 1);
    EXPECT_STREQ(text, dir);
    os::osClose(fd);
  }
}

TEST_F(PathTest, ExactNameWinsThenFirstInByteOrder) {
  MakeFile("foo.txt", "lower");
  MakeFile("Foo.txt", "mixed");
  MakeFile("FOO.TXT", "upper");
  EXPECT_EQ(Native(At("foo.txt")), At("foo.txt"));
  EXPECT_EQ(Native(At("Foo.txt")), At("Foo.txt"));
  // "FOO.TXT" < "Foo.txt" < "foo.txt" in byte order.
  EXPECT_EQ(Native(At("fOO.txt")), At("FOO.TXT"));
}

TEST_F(PathTest, MissingComponentsAreKeptAsWritten) {
  MakeFile("Saves/old.sav");
  EXPECT_EQ(Native(At("saves\\New.sav")), At("Saves/New.sav"));
  EXPECT_EQ(Native(At("saves\\NoSuchDir\\Deeper\\x.sav")), At("Saves/NoSuchDir/Deeper/x.sav"));

  // The file about to be created lands in the directory that exists.
  int fd = os::osCreateWrite((m_Root + "\\SAVES\\New.sav").c_str());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(os::osWrite(fd, "pilot", 5), 5);
  EXPECT_EQ(os::osClose(fd), 0);
  EXPECT_EQ(ReadBack("Saves/New.sav"), "pilot");
  EXPECT_FALSE(fs::exists(At("SAVES")));
}

TEST_F(PathTest, RelativePathsStartAtTheCurrentDirectory) {
  MakeFile("STARTUP.INI", "startup");
  MakeFile("menu/main.ini", "main");
  CurrentDirectory restore;
  ASSERT_TRUE(os::osChangeDirectory(m_Root.c_str()));
  EXPECT_EQ(Native("startup.ini"), "STARTUP.INI");
  EXPECT_EQ(Native("Menu\\Main.ini"), "menu/main.ini");
  EXPECT_EQ(Native("..\\x"), "../x");

  int fd = os::osOpenRead("startup.ini");
  ASSERT_GE(fd, 0);
  char text[16] = {};
  EXPECT_EQ(os::osRead(fd, text, sizeof text), 7);
  EXPECT_STREQ(text, "startup");
  os::osClose(fd);
  EXPECT_TRUE(os::osFileExists("MENU\\MAIN.INI"));
}

TEST(PathRefusal, DriveLettersAndEmptyPathsAreRefused) {
  for (const char* path : {"C:\\x", "c:/x", "z:", "D:relative"}) {
    std::string out = "stale", error;
    EXPECT_FALSE(os::osNativePath(path, &out, &error)) << path;
    EXPECT_NE(error.find("drive letter"), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_TRUE(out.empty());
  }
  std::string out, error;
  EXPECT_FALSE(os::osNativePath("", &out, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(os::osOpenRead("C:\\startup.ini"), -1);
  EXPECT_FALSE(os::osFileExists("C:\\startup.ini"));
}

// ---- files ------------------------------------------------------------------------

using FileTest = TempDir;

TEST_F(FileTest, SeekReadWriteRoundTrip) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data += char('a' + i % 26);
  int fd = os::osCreateWrite(At("blob.bin").c_str());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(os::osWrite(fd, data.data(), uint32_t(data.size())), 1000);
  EXPECT_EQ(os::osFileSize(fd), 1000);
  EXPECT_EQ(os::osSeek(fd, 10, 0), 10);
  EXPECT_EQ(os::osWrite(fd, "0123", 4), 4);
  EXPECT_EQ(os::osRead(fd, data.data(), 1), -1) << "write-only descriptor";
  EXPECT_EQ(os::osClose(fd), 0);
  data.replace(10, 4, "0123");
  EXPECT_EQ(ReadBack("blob.bin"), data);

  fd = os::osOpenRead(At("BLOB.BIN").c_str());
  ASSERT_GE(fd, 0);
  char buffer[8];
  EXPECT_EQ(os::osSeek(fd, 8, 0), 8);
  EXPECT_EQ(os::osRead(fd, buffer, 6), 6);
  EXPECT_EQ(std::string(buffer, 6), data.substr(8, 6));
  EXPECT_EQ(os::osSeek(fd, -4, 1), 10);
  EXPECT_EQ(os::osRead(fd, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(os::osSeek(fd, -3, 2), 997);
  EXPECT_EQ(os::osRead(fd, buffer, 8), 3) << "a short read at the end";
  EXPECT_EQ(std::string(buffer, 3), data.substr(997));
  EXPECT_EQ(os::osRead(fd, buffer, 8), 0);
  EXPECT_EQ(os::osSeek(fd, 0, 3), -1);
  EXPECT_EQ(os::osSeek(fd, -1, 0), -1);
  EXPECT_EQ(os::osWrite(fd, "x", 1), -1) << "read-only descriptor";
  EXPECT_EQ(os::osClose(fd), 0);

  EXPECT_EQ(os::osOpenRead(At("missing.bin").c_str()), -1);
  EXPECT_EQ(os::osFileSize(-1), -1);
  EXPECT_EQ(os::osRead(-1, buffer, 1), -1);
}

TEST_F(FileTest, CreateWriteTruncates) {
  MakeFile("Options.ini", "a much longer old text");
  int fd = os::osCreateWrite(At("OPTIONS.INI").c_str());
  ASSERT_GE(fd, 0);
  os::osWrite(fd, "new", 3);
  os::osClose(fd);
  EXPECT_EQ(ReadBack("Options.ini"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(m_Root), fs::directory_iterator()), 1)
      << "no second spelling of the file";
}

TEST_F(FileTest, MoveRefusesAnExistingTarget) {
  MakeFile("a.txt", "source");
  MakeFile("B.TXT", "target");
  EXPECT_FALSE(os::osMoveFile(At("a.txt").c_str(), At("B.TXT").c_str()));
  // The target exists under another case: still the same file to the system.
  EXPECT_FALSE(os::osMoveFile(At("a.txt").c_str(), At("b.txt").c_str()));
  EXPECT_EQ(ReadBack("a.txt"), "source");
  EXPECT_EQ(ReadBack("B.TXT"), "target");

  EXPECT_TRUE(os::osMoveFile(At("A.TXT").c_str(), At("c.txt").c_str()));
  EXPECT_FALSE(fs::exists(At("a.txt")));
  EXPECT_EQ(ReadBack("c.txt"), "source");
  EXPECT_FALSE(os::osMoveFile(At("a.txt").c_str(), At("d.txt").c_str())) << "source is gone";
}

TEST_F(FileTest, ReplaceRenamesOverTheTargetAndDeleteRemoves) {
  MakeFile("Pilot.tmp", "new pilot");
  MakeFile("PILOT.DAT", "old pilot");
  EXPECT_TRUE(os::osReplaceFile(At("pilot.tmp").c_str(), At("pilot.dat").c_str()));
  EXPECT_EQ(ReadBack("PILOT.DAT"), "new pilot");
  EXPECT_FALSE(fs::exists(At("Pilot.tmp")));
  EXPECT_FALSE(fs::exists(At("pilot.dat"))) << "no second spelling of the file";

  EXPECT_TRUE(os::osDeleteFile(At("Pilot.Dat").c_str()));
  EXPECT_FALSE(fs::exists(At("PILOT.DAT")));
  EXPECT_FALSE(os::osDeleteFile(At("PILOT.DAT").c_str()));
}

// A replace keeps the file's spelling and leaves no temporary file; a create, write or flush
// that fails (the flush comes before the rename) leaves the old bytes and no temporary file.
TEST_F(FileTest, ReplacingContentsLeavesTheOldFileOrTheNewWhole) {
  MakeFile("PILOT.DAT", "old pilot");
  ASSERT_TRUE(os::osReplaceFileContents(At("pilot.dat").c_str(), "new pilot", 9));
  EXPECT_EQ(ReadBack("PILOT.DAT"), "new pilot");
  EXPECT_FALSE(fs::exists(At("pilot.dat"))) << "no second spelling of the file";
  EXPECT_EQ(0, Temporaries());
  ASSERT_TRUE(os::osReplaceFileContents(At("empty.dat").c_str(), nullptr, 0));
  EXPECT_EQ(ReadBack("empty.dat"), "");
  // A ".new" left by a crash does not stop the save, and a link of that name is not written
  // through: the file it points at keeps its bytes.
  MakeFile("kept.txt", "someone else's");
  fs::create_symlink(At("kept.txt"), At("empty.dat.new." + std::to_string(getpid())));
  ASSERT_TRUE(os::osReplaceFileContents(At("empty.dat").c_str(), "saved", 5));
  EXPECT_EQ(ReadBack("empty.dat"), "saved");
  EXPECT_EQ(ReadBack("kept.txt"), "someone else's");
  EXPECT_FALSE(fs::is_symlink(At("empty.dat")));

  const struct {
    int create, write, sync;
    const char* reason;
  } faults[] = {{EACCES, 0, 0, "Permission denied"}, {0, ENOSPC, 0, "No space left on device"},
                {0, 0, EIO, "Input/output error"}};
  for (const auto& f : faults) {
    SCOPED_TRACE(f.reason);
    os::osSetWriteFaults(f.create, f.write, f.sync);
    EXPECT_FALSE(os::osReplaceFileContents(At("Pilot.Dat").c_str(), "lost", 4));
    const std::string reason = os::osLastErrorText();
    os::osSetWriteFaults(0, 0, 0);
    EXPECT_NE(std::string::npos, reason.find(f.reason)) << reason;
    EXPECT_EQ(ReadBack("PILOT.DAT"), "new pilot");
    EXPECT_EQ(0, Temporaries());
  }
}

// Two programs saving one file at once (two Kesh on one run tree): every save of each lands
// whole, none fails for the other's temporary file.
TEST_F(FileTest, TwoProcessesReplacingOneFileNeverFailEachOther) {
  constexpr int kSaves = 300;
  const std::string mine(4000, 'a'), theirs(3000, 'b');
  MakeFile("Options.ini", "old");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failed = 0;
    for (int i = 0; i < kSaves; ++i)
      failed += !os::osReplaceFileContents(At("Options.ini").c_str(), theirs.data(), theirs.size());
    _exit(failed ? 1 : 0);
  }
  int failed = 0;
  for (int i = 0; i < kSaves; ++i) {
    failed += !os::osReplaceFileContents(At("Options.ini").c_str(), mine.data(), mine.size());
    const std::string now = ReadBack("Options.ini");
    EXPECT_TRUE(now == mine || now == theirs) << "a file of " << now.size() << " bytes";
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_EQ(0, failed);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's saves failed";
  EXPECT_EQ(0, Temporaries());
}

// ---- directories ----------------------------------------------------------------------

using DirectoryTest = TempDir;

TEST_F(DirectoryTest, CreateExistsChangeAndCurrent) {
  EXPECT_TRUE(os::osCreateDirectory(At("Campaign").c_str()));
  EXPECT_FALSE(os::osCreateDirectory(At("CAMPAIGN").c_str())) << "exists under another case";
  EXPECT_FALSE(os::osCreateDirectory(At("no\\such\\parent").c_str()));
  EXPECT_TRUE(os::osDirectoryExists((m_Root + "\\campaign").c_str()));
  EXPECT_FALSE(os::osFileExists(At("campaign").c_str()));
  MakeFile("Campaign/save.dat");
  EXPECT_FALSE(os::osDirectoryExists(At("campaign/save.dat").c_str()));
  EXPECT_TRUE(os::osFileExists(At("campaign/SAVE.DAT").c_str()));

  CurrentDirectory restore;
  ASSERT_TRUE(os::osChangeDirectory((m_Root + "\\CAMPAIGN").c_str()));
  EXPECT_EQ(os::osGetCurrentDirectory(), At("Campaign"));
  EXPECT_EQ(os::osGetCurrentDirectory(), fs::current_path().string());
  EXPECT_TRUE(os::osChangeDirectory(".."));
  EXPECT_EQ(os::osGetCurrentDirectory(), m_Root);
  EXPECT_FALSE(os::osChangeDirectory("nowhere"));
}

TEST(PatternTest, MatchesLikeTheDataPlatform) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},       {"*.*", "a.ini", true},
      {"*.*", ".hidden", true},      {"*.INI", "a.ini", true},
      {"*.ini", "B.INI", true},      {"*.ini", "a.txt", false},
      {"*.ini", "a.ini.bak", false}, {"*.ini", ".ini", true},
      {"*", "anything", true},       {"*", "", true},
      {"", "", true},                {"", "a", false},
      {"a?c", "ABC", true},          {"a?c", "ac", false},
      {"?", "", false},              {"m*_*.ini", "Menu_Main.INI", true},
      {"*ab*ab", "xabyab", true},    {"*ab*ab", "xabyba", false},
      {"PILOT??.DAT", "pilot01.dat", true}, {"PILOT??.DAT", "pilot1.dat", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os::osMatchPattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

TEST_F(DirectoryTest, ListsMatchingEntriesSortedWithoutDots) {
  MakeFile("Menu/a.ini");
  MakeFile("Menu/B.INI");
  MakeFile("Menu/c.txt");
  MakeFile("Menu/noext");
  fs::create_directory(At("Menu/Sub.ini"));

  auto names = [](const std::vector<os::DirEntry>& entries) {
    std::string joined;
    for (const auto& e : entries) joined += e.name + (e.isDirectory ? "/ " : " ");
    return joined;
  };
  EXPECT_EQ(names(os::osListDirectory((m_Root + "\\MENU").c_str(), "*.*")),
            "B.INI Sub.ini/ a.ini c.txt noext ");
  EXPECT_EQ(names(os::osListDirectory((m_Root + "\\menu\\").c_str(), "*.INI")), "B.INI Sub.ini/ a.ini ");
  EXPECT_EQ(names(os::osListDirectory(At("Menu").c_str(), "*.dat")), "");
  EXPECT_TRUE(os::osListDirectory(At("Nowhere").c_str(), "*.*").empty());
}

// ---- time ---------------------------------------------------------------------------------

uint32_t g_FakeNow = 0;
uint32_t FakeClock() { return g_FakeNow; }

TEST(TimeTest, InjectedSourceAndWrapAround) {
  os::osSetTimeSource(&FakeClock);
  g_FakeNow = 0xFFFFFFF0u;
  uint32_t before = os::osTimeMs();
  EXPECT_EQ(before, 0xFFFFFFF0u);
  g_FakeNow = 0x10u;
  uint32_t after = os::osTimeMs();
  EXPECT_EQ(after, 0x10u);
  EXPECT_EQ(os::osTimeDiff(after, before), 0x20u);
  os::osSetTimeSource(nullptr);
  EXPECT_NE(os::osTimeMs(), 0x10u);
}

TEST(TimeTest, RealClockFollowsSteadyClockAndSleeps) {
  // std::chrono::steady_clock is CLOCK_MONOTONIC on Linux: the same epoch.
  auto steadyMs = [] {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
  uint32_t reference = steadyMs();
  uint32_t start = os::osTimeMs();
  EXPECT_LE(os::osTimeDiff(start, reference), 2u);
  os::osSleepMs(30);
  uint32_t elapsed = os::osTimeDiff(os::osTimeMs(), start);
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 5000u);
}

// ---- modules --------------------------------------------------------------------------------

TEST(ModuleNameTest, DllEndingMapsToSo) {
  EXPECT_EQ(os::osModuleFileName("Renderer.dll"), "Renderer.so");
  EXPECT_EQ(os::osModuleFileName("System\\JETBODY.DLL"), "System\\JETBODY.so");
  EXPECT_EQ(os::osModuleFileName("Odd.Dll"), "Odd.so");
  EXPECT_EQ(os::osModuleFileName("Menu"), "Menu");
  EXPECT_EQ(os::osModuleFileName("dll"), "dll");
  EXPECT_EQ(os::osModuleFileName("Already.so"), "Already.so");
}

using ModuleTest = TempDir;

TEST_F(ModuleTest, LoadsByDllNameFindsSymbolAndReallyUnloads) {
  // Copied in lower case, so both the ending and the case are mapped.
  fs::create_directory(At("system"));
  fs::copy_file(OS_TEST_MODULE, At("system/ostestmodule.so"));
  ASSERT_FALSE(os::osIsModuleMapped("ostestmodule.so"));

  std::string error;
  void* module = os::osLoadModule((m_Root + "\\System\\OsTestModule.DLL").c_str(), &error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_TRUE(os::osIsModuleMapped("ostestmodule.so"));
  EXPECT_TRUE(os::osIsModuleMapped(os::osModuleFileName("OsTestModule.DLL").c_str()));

  auto answer = reinterpret_cast<int (*)()>(os::osGetSymbol(module, "OsTestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 4242);
  EXPECT_EQ(os::osGetSymbol(module, "NoSuchEntry"), nullptr);

  EXPECT_TRUE(os::osFreeModule(module));
  EXPECT_FALSE(os::osIsModuleMapped("ostestmodule.so"));
}

TEST_F(ModuleTest, RelativeNamesLoadFromTheCurrentDirectoryAndFailuresSayWhy) {
  fs::copy_file(OS_TEST_MODULE, At("OsTestModule.so"));
  CurrentDirectory restore;
  ASSERT_TRUE(os::osChangeDirectory(m_Root.c_str()));
  std::string error;
  void* module = os::osLoadModule("ostestmodule.dll", &error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_TRUE(os::osFreeModule(module));

  // Not a shared object: the loader's reason comes back.
  MakeFile("Broken.so", "not an ELF file");
  EXPECT_EQ(os::osLoadModule("BROKEN.DLL", &error), nullptr);
  EXPECT_NE(error.find("Broken.so"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(os::osLoadModule("Missing.dll", &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(os::osLoadModule("C:\\Kesh\\System\\Missing.dll", &error), nullptr);
  EXPECT_NE(error.find("drive letter"), std::string::npos) << error;
  EXPECT_FALSE(os::osFreeModule(nullptr));
  EXPECT_EQ(os::osGetSymbol(nullptr, "x"), nullptr);
}

// The end of a module's last loaded segment in the file: a copy cut before it
// is one the loader would map past the end of.
uint64_t EndOfLoadedSegments(const std::string& bytes) {
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  uint64_t end = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, bytes.data() + header.e_phoff + uint64_t(i) * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD) end = std::max<uint64_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

// Today's loader dies of SIGBUS inside dlopen on a module cut inside its
// segments; such files, and files that are no module of this machine, are
// refused before anything is mapped.
TEST_F(ModuleTest, TruncatedAndForeignModuleFilesAreRefusedBeforeTheyAreMapped) {
  std::ifstream in(OS_TEST_MODULE, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  const std::string module = read.str();
  const uint64_t loaded = EndOfLoadedSegments(module);
  ASSERT_GT(loaded, 4096u);
  auto patched = [&](size_t offset, uint16_t value) {
    std::string copy = module;
    std::memcpy(&copy[offset], &value, sizeof value);
    return copy;
  };
  struct Case {
    const char* file;
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"Cut.so", module.substr(0, loaded / 2), "truncated: a segment ends at byte"},
      {"Headers.so", module.substr(0, 100), "truncated: its program headers end past"},
      {"Short.so", module.substr(0, 40), "too short for an ELF header"},
      {"Empty.so", "", "an empty file"},
      {"Text.so", "[Section]\r\nKey=Value\r\n", "no ELF signature"},
      {"Other.so", patched(offsetof(Elf64_Ehdr, e_machine), EM_S390), "made for another machine"},
      {"Program.so", patched(offsetof(Elf64_Ehdr, e_type), ET_EXEC), "not a shared object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MakeFile(c.file, c.bytes);
    std::string error;
    EXPECT_EQ(os::osLoadModule(At(c.file).c_str(), &error), nullptr);
    EXPECT_NE(error.find(At(c.file) + " is not a module of this system: " + c.why), std::string::npos) << error;
    EXPECT_FALSE(os::osIsModuleMapped(c.file));
  }
  // Cut after its last loaded segment (debug sections only are lost), it still loads.
  MakeFile("Whole.so", module.substr(0, loaded));
  std::string error;
  void* whole = os::osLoadModule(At("Whole.so").c_str(), &error);
  EXPECT_NE(whole, nullptr) << error;
  EXPECT_TRUE(os::osFreeModule(whole));
}

}  // namespace
