// The high-score table and its file: the ordering rules, the debrief's paging, the reading's
// bad-input rules, a damaged file kept until a new score replaces it, and a writer killed in
// the middle of a save leaving a whole file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HighScoreTable.h"
#include "MissionTestSupport.h"

namespace {

using missiontest::readFile;
using missiontest::writeFile;

std::vector<int> scoresOf(const HighScoreTableClass& t) {
  std::vector<int> s;
  for (int i = 0; i < t.GetCount(); ++i) s.push_back(t.GetScore(i));
  return s;
}

class HighScoreTest : public missiontest::MissionTest {
 protected:
  // A table of the capacity read from a file holding the text.
  void LoadText(const std::string& text, int capacity) {
    Write("Scores.txt", text);
    table.Load(dir.Path().c_str(), "Scores.txt", capacity);
  }
  HighScoreTableClass table;
};

TEST_F(HighScoreTest, ANewScoreGoesBelowEqualScoresAndAFullTableDropsItsLast) {
  LoadText("Kari|900\nLeena|500\nMatti|100\n", 4);
  ASSERT_EQ((std::vector<int>{900, 500, 100}), scoresOf(table));
  EXPECT_FALSE(table.IsDirty()) << "reading changes nothing";
  EXPECT_EQ(2, table.RankOf(500));
  EXPECT_EQ(2, table.Insert(500, "New"));
  EXPECT_EQ((std::vector<int>{900, 500, 500, 100}), scoresOf(table));
  EXPECT_STREQ("Leena", table.GetName(1));
  EXPECT_STREQ("New", table.GetName(2));
  EXPECT_TRUE(table.IsDirty());

  // Full now: a score equal to the last does not enter, a higher one pushes the last out.
  EXPECT_FALSE(table.Qualifies(100));
  EXPECT_TRUE(table.Qualifies(101));
  EXPECT_EQ(0, table.Insert(1000, "Top"));
  EXPECT_EQ((std::vector<int>{1000, 900, 500, 500}), scoresOf(table));
  EXPECT_FALSE(table.Qualifies(0)) << "no score of 0 or less ever qualifies";
  EXPECT_FALSE(table.Qualifies(-5));
}

TEST_F(HighScoreTest, WithoutCapacityNothingIsReadNothingQualifiesAndNothingIsWritten) {
  for (int capacity : {0, -3}) {
    LoadText("Kari|900\n", capacity);
    EXPECT_EQ(0, table.GetCount());
    EXPECT_EQ(0, table.GetCapacity());
    EXPECT_FALSE(table.Qualifies(5000));
    EXPECT_EQ(-1, table.Insert(5000, "X"));
    EXPECT_FALSE(table.IsDirty());
  }
  LoadText("", 100000);
  EXPECT_EQ(HIGHSCORE_MAX_CAPACITY, table.GetCapacity()) << "MaxHighScores is clamped to 1000";
  table.Load(dir.Path().c_str(), "", 10);
  EXPECT_EQ(0, table.Save()) << "an empty file name reads and writes nothing";
  table.Load(dir.Path().c_str(), "Missing.txt", 10);
  EXPECT_EQ(0, table.GetCount()) << "a missing file is an empty table";
  table.Load(dir.Path().c_str(), "../Scores.txt", 10);
  EXPECT_STREQ("", table.GetPath()) << "a name from the screen file stays in the pilot folder";
  EXPECT_TRUE(Logged("refused"));
}

// The right column shows the page of ShowListSize rows that holds the new rank; the first page
// is the left column's. A size of 0 (the default) shows no rows rather than dividing by it.
TEST(HighScorePaging, TheRightColumnStartsAtThePageOfTheNewRank) {
  struct {
    int rank, size, first;
  } cases[] = {{12, 5, 10}, {10, 5, 10}, {9, 5, 5}, {5, 5, 5}, {4, 5, 5}, {0, 5, 5},
               {0, 1, 1},   {3, 1, 3},   {0, 0, -1}, {12, 0, -1}, {12, -2, -1}};
  for (const auto& c : cases) EXPECT_EQ(c.first, hsPageStart(c.rank, c.size)) << c.rank << " / " << c.size;
}

// Each line that gives no name and score ends the reading there with a message naming the file
// and the line; the entries before it stay. Scores read as atol reads them, long names are cut.
TEST_F(HighScoreTest, TheFirstDamagedLineEndsTheReadingWithItsFileAndLine) {
  const std::string longName(64, 'n'), longestName(63, 'n');
  struct {
    std::string text;
    std::vector<int> scores;
    int badLine;  // 0: read whole
  } cases[] = {
      {"Kari|900\nAce\nMatti|100\n", {900}, 2},
      {"Kari|900\r\nMatti|100\r\n", {900, 100}, 0},
      {"Kari|900\n" + longName + "|800\nMatti|100\n", {900, 800, 100}, 0},
      {longestName + "|800\n", {800}, 0},
      {"Kari|900\nMatti|12x\n", {900, 12}, 0},
      {"Kari|  +900\nMatti|\t-5 points\nLeena|abc\n", {900, -5, 0}, 0},
      {"Kari|\n", {}, 1},
      {"Kari|2147483647\nMatti|2147483648\nLeena|-99999999999\n", {2147483647, 2147483647, -2147483648}, 0},
      {"Kari|-2147483648\n", {-2147483648}, 0},
      {"Kari|900\nMatti|100|5\n", {900, 100}, 0},
      {"|900\n", {900}, 0},
      {"Kari|900\n" + std::string(300, 'x') + "|5\n", {900}, 2},
      {"Kari|900\nLeena|800\nMatti|700\n", {900, 800}, 0},  // capacity 2: the rest is not read
  };
  for (const auto& c : cases) {
    capture.lines.clear();
    LoadText(c.text, &c == &cases[std::size(cases) - 1] ? 2 : 10);
    EXPECT_EQ(c.scores, scoresOf(table)) << c.text;
    const std::string where = std::string(table.GetPath()) + ", line " + std::to_string(c.badLine);
    if (c.badLine)
      EXPECT_TRUE(Logged(where)) << c.text;
    else
      EXPECT_FALSE(Logged("high-score file")) << c.text;
  }
  LoadText(longName + "|800\n", 10);
  EXPECT_EQ(longestName, table.GetName(0)) << "a name cut to its 63 characters";
}

TEST_F(HighScoreTest, ADamagedFileIsKeptUntilANewScoreIsSavedOverIt) {
  const std::string damaged = "Kari|900\nAce\nMatti|100\n";
  LoadText(damaged, 10);
  ASSERT_EQ(1, table.GetCount());
  // The debrief's exit writes only a changed table.
  if (table.IsDirty()) table.Save();
  EXPECT_EQ(damaged, readFile(Path("Scores.txt")));

  table.Insert(950, "Leena|Ace\x01\x1f");
  ASSERT_EQ(1, table.Save());
  EXPECT_EQ("Leena_Ace__|950\nKari|900\n", readFile(Path("Scores.txt")))
      << "the name's bar and control bytes are replaced, so it reads back";
  EXPECT_FALSE(table.IsDirty());
  table.Reload();
  EXPECT_EQ((std::vector<int>{950, 900}), scoresOf(table));
  EXPECT_STREQ("Leena_Ace__", table.GetName(0));
  EXPECT_FALSE(std::filesystem::exists(Path("Scores.txt.new"))) << "the new file was renamed over the old";
}

// A child process saves two large tables in turn until it is killed; whenever it dies, the file
// holds one of the two tables whole.
TEST_F(HighScoreTest, AWriterKilledMidSaveLeavesAWholeFile) {
  auto text = [](int base) {
    std::string s;
    for (int i = 0; i < 1000; ++i)
      s += std::string(60, char('a' + (base + i) % 26)) + "|" + std::to_string(1000000 * (base + 1) - i) + "\n";
    return s;
  };
  const std::string a = text(0), b = text(1);
  Write("Scores.txt", a);
  Write("A.txt", a);
  Write("B.txt", b);
  for (int delay : {2, 5, 9, 14, 20, 27, 35, 44}) {
    // The child tells through a pipe when its first save is done, so each kill falls among saves
    // however slow the build is (a sanitizer build's loads alone can outlast every delay).
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      close(ready[0]);
      bool told = false;
      // Each round reads the file and saves the other table over it.
      HighScoreTableClass sources[2];
      sources[0].Load(dir.Path().c_str(), "A.txt", 1000);
      sources[1].Load(dir.Path().c_str(), "B.txt", 1000);
      for (;;) {
        HighScoreTableClass t;
        t.Load(dir.Path().c_str(), "Scores.txt", 1000);
        const HighScoreTableClass& other = sources[t.GetScore(0) == sources[0].GetScore(0) ? 1 : 0];
        for (int i = 0; i < other.GetCount(); ++i) {
          t.SetScore(i, other.GetScore(i));
          t.SetName(i, other.GetName(i));
        }
        t.Save();
        if (!told) {
          told = true;
          if (write(ready[1], "s", 1) != 1) _exit(1);
        }
      }
    }
    close(ready[1]);
    char saved = 0;
    const ssize_t got = read(ready[0], &saved, 1);
    close(ready[0]);
    EXPECT_EQ(1, got) << "the writer never got a save done: the kills would prove nothing";
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string now = readFile(Path("Scores.txt"));
    EXPECT_TRUE(now == a || now == b) << "killed after " << delay << " ms: " << now.size() << " bytes";
  }
}

}  // namespace
