// The tests' temporary folder: one per process, inside the system's temporary folder, gone
// when the process ends; folders made in it are new each time and go with their owner.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestTemp.h"

namespace {

namespace fs = std::filesystem;

TEST(TestTemp, OneFolderPerProcessUnderTheSystemTemporaryFolder) {
  const std::string& dir = testTempDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(fs::is_directory(dir));
  const char* base = std::getenv("TMPDIR");
  EXPECT_EQ(fs::path(base && *base ? base : "/tmp"), fs::path(dir).parent_path());
  EXPECT_NE(std::string::npos, fs::path(dir).filename().string().find(std::to_string(getpid())));
  EXPECT_EQ(&dir, &testTempDir()) << "made once";
  EXPECT_EQ(dir + "/a.ini", testTempPath("a.ini"));
}

TEST(TestTemp, EachFolderIsNewAndGoesWithItsOwner) {
  std::string kept;
  {
    TestTempDir a("maps"), b("maps");
    ASSERT_FALSE(a.Path().empty());
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_EQ(testTempDir(), fs::path(a.Path()).parent_path().string());
    std::ofstream(a.File("x.txt")) << "x";
    fs::create_directories(a.File("sub/deeper"));
    kept = a.Path();
  }
  EXPECT_FALSE(fs::exists(kept));
  std::string made = testMakeTempDir("left");
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_NE(made, testMakeTempDir("left"));
}

// A child process gets a folder of its own, and ending normally removes it with its files;
// the parent's folder is untouched by the child's exit.
TEST(TestTemp, TheProcessFolderIsRemovedWhenTheProcessEnds) {
  std::string parent = testTempDir();
  int pipeEnds[2];
  ASSERT_EQ(0, pipe(pipeEnds));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The parent's folder object was copied by fork and stays the parent's; a folder the
    // child makes for itself is removed when the child exits.
    static testtemp_detail::ProcessFolder folder;
    const std::string& own = folder.Path();
    std::ofstream(own + "/file.txt") << "data";
    ssize_t ignored = write(pipeEnds[1], own.c_str(), own.size());
    (void)ignored;
    close(pipeEnds[1]);
    std::exit(0);
  }
  close(pipeEnds[1]);
  char buffer[4096];
  ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_GT(n, 0);
  std::string childFolder(buffer, size_t(n));
  EXPECT_NE(parent, childFolder);
  EXPECT_FALSE(fs::exists(childFolder)) << "removed at the child's exit";
  EXPECT_TRUE(fs::is_directory(parent));
}

}  // namespace
