// The plug-in side's path, file and directory routines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CommonTestSupport.h"
#include "PathExtras.h"
#include "StringBuffer.h"
#include "TestTemp.h"

using namespace commontest;

// Joins and splits paths written with either separator, lists subdirectories and moves files. The
// path tests work purely on text, from tables of inputs and expected results. The directory tests
// need a real file system: dirCountSubdirectories and dirListSubdirectories take no path and look
// at the current directory, so their fixture creates a temporary one and makes it current.
struct JoinCase {
  const char* name;
  const char* dir;
  int size;
  const char* want;
};

class PathJoinTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(PathJoinTest, PutsExactlyOneSeparatorBetween) {
  const JoinCase& c = GetParam();
  char out[64];
  // Without a zero byte in the buffer, a result that lacks its terminator cannot pass by luck.
  memset(out, 'x', sizeof out);
  pathJoin(c.name, c.dir, out, c.size);
  EXPECT_STREQ(out, c.want);
}

// A separator already present is kept as written, and a backslash is inserted when neither side
// has one. The size includes the terminator: 8 leaves room for the seven characters of "data\fi",
// and 5 for "data" alone.
INSTANTIATE_TEST_SUITE_P(Cases, PathJoinTest,
                         ::testing::Values(JoinCase{"file.ini", "data", 64, "data\\file.ini"},
                                           JoinCase{"file.ini", "data\\", 64, "data\\file.ini"},
                                           JoinCase{"\\file.ini", "data", 64, "data\\file.ini"},
                                           JoinCase{"file.ini", "data/", 64, "data/file.ini"},
                                           JoinCase{"file.ini", "", 64, "file.ini"},
                                           JoinCase{"", "data", 64, "data"},
                                           JoinCase{"file.ini", "data", 8, "data\\fi"},
                                           JoinCase{"file.ini", "data", 5, "data"},
                                           JoinCase{"file.ini", "data", 6, "data\\"}));

struct PathPartCase {
  const char* path;
  const char* directory;
  const char* title;
  const char* withDefault;  // with "INI"
};

class PathPartTest : public ::testing::TestWithParam<PathPartCase> {};

// The routines return the buffer they were given, so one buffer can serve all three calls as long
// as each result is compared before the next call.
TEST_P(PathPartTest, DirectoryTitleAndDefaultExtension) {
  const PathPartCase& c = GetParam();
  char out[64];
  EXPECT_STREQ(pathGetDirectory(c.path, out, sizeof out), c.directory);
  EXPECT_STREQ(pathGetFileTitle(c.path, out, sizeof out), c.title);
  EXPECT_STREQ(pathAddDefaultExtension(c.path, "INI", out, sizeof out), c.withDefault);
}

// A dot counts as the start of an extension only after the last separator, so "my.dir\file" still
// gets ".INI". Of several dots the last one decides: "file.tar.gz" has the title "file.tar". A
// bare file name has the directory ".\".
INSTANTIATE_TEST_SUITE_P(Cases, PathPartTest,
                         ::testing::Values(PathPartCase{"a\\b\\file.ini", "a\\b", "file", "a\\b\\file.ini"},
                                           PathPartCase{"file.tar.gz", ".\\", "file.tar", "file.tar.gz"},
                                           PathPartCase{"my.dir\\file", "my.dir", "file", "my.dir\\file.INI"},
                                           PathPartCase{"plain", ".\\", "plain", "plain.INI"},
                                           PathPartCase{"a/b/c.txt", "a/b", "c", "a/b/c.txt"},
                                           PathPartCase{"", "", "", ""}));

TEST(PathExtrasTest, NullPathsGiveEmptyTexts) {
  // Starts non-empty, so a routine that returned without writing would fail the first check.
  char out[8] = "x";
  EXPECT_STREQ(pathGetDirectory(nullptr, out, sizeof out), "");
  EXPECT_STREQ(pathGetFileTitle(nullptr, out, sizeof out), "");
  EXPECT_STREQ(pathAddDefaultExtension(nullptr, "INI", out, sizeof out), "");
  EXPECT_STREQ(pathAddDefaultExtension("x", nullptr, out, sizeof out), "x");
}

// In a fresh temporary directory, made current for the test.
class DirectoryTest : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    std::string pattern = testTempPath("common_dirs_XXXXXX");
    // mkdtemp replaces the X characters in place, so the final name is known only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_ = cwd;
    ASSERT_EQ(chdir(root_.c_str()), 0);
  }
  void TearDown() override {
    // Leaves the directory before deleting it, so that the process does not stay in one that no
    // longer exists.
    ASSERT_EQ(chdir(old_.c_str()), 0);
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    CommonTest::TearDown();
  }
  // A failed assertion here returns from Touch alone; the calling test runs on, though it is
  // marked as failed.
  static void Touch(const char* name) {
    FILE* f = fopen(name, "w");
    ASSERT_NE(f, nullptr);
    fputs("x", f);
    fclose(f);
  }
  std::string root_, old_;
};

// The regular file must not be counted, and neither may the "." and ".." entries.
TEST_F(DirectoryTest, AnEmptyDirectoryHasNoSubdirectories) {
  Touch("file.txt");
  EXPECT_EQ(dirCountSubdirectories(), 0);
  StringBufferClass list(64);
  EXPECT_EQ(dirListSubdirectories(&list), 0);
  EXPECT_EQ(list.GetUsed(), 0);
}

TEST_F(DirectoryTest, ListsEverySubdirectoryAndDropsNamesThatDoNotFit) {
  ASSERT_EQ(mkdir("Alpha", 0755), 0);
  ASSERT_EQ(mkdir("bravo", 0755), 0);
  ASSERT_EQ(mkdir("a_very_long_directory_name", 0755), 0);
  Touch("notes.txt");
  EXPECT_EQ(dirCountSubdirectories(), 3);
  // "Alpha" and "bravo" take 12 bytes with their terminators, while the long name needs 27 and can
  // never fit. The return value still counts all three.
  StringBufferClass list(16);
  EXPECT_EQ(dirListSubdirectories(&list), 3);
  std::vector<std::string> names;
  for (list.Rewind(); list.HasMore(); list.Next()) names.emplace_back(list.GetCurrent());
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "bravo"}));
}

// fileMove takes the destination first and the source second.
TEST_F(DirectoryTest, MoveRenamesButNeverReplaces) {
  Touch("old.txt");
  Touch("taken.txt");
  EXPECT_EQ(fileMove("new.txt", "old.txt"), 1);
  EXPECT_EQ(access("new.txt", F_OK), 0);
  EXPECT_NE(access("old.txt", F_OK), 0);
  // The refused move must also leave the source where it was.
  EXPECT_EQ(fileMove("taken.txt", "new.txt"), 0);
  EXPECT_EQ(access("new.txt", F_OK), 0);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  // The backslash works as a separator here although the file system expects a slash.
  EXPECT_EQ(fileMove("sub\\moved.txt", "new.txt"), 1);
  EXPECT_EQ(access("sub/moved.txt", F_OK), 0);
  EXPECT_EQ(fileMove("x.txt", "missing.txt"), 0);
}
