// The credits on a recording menu with a fixed clock, Credits.txt in the test's folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dir.h"
#include "MedalScreenItems.h"
#include "MissionTestSupport.h"
#include "NullFakes.h"
#include "ThanksPage.h"
#include "interfaces/fmg.h"

using namespace medaltest;

namespace {

// Reports the frame length a test sets, so the page turns depend on no real time.
class FixedCLK : public NullCLK {
 public:
  int clkGetFrameMs() override { return ms; }
  int ms = 0;
};

// Puts the credits screen on a fake menu whose only item is the text area, with a clock that is
// set by hand. The tests then read the area's lines and scroll positions, and the messages the
// menu received.
class CreditsTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    // The base fixture's managers are taken out first, so that the fakes can be registered under
    // the same tags.
    for (const char* tag : {"MNU", "CLK", "TXT"}) core.interfaces.ifmUnregisterInterface(tag);
    core.interfaces.ifmRegisterInterface("MNU", static_cast<MNUInterface*>(&mnu), nullptr);
    core.interfaces.ifmRegisterInterface("CLK", static_cast<CLKInterface*>(&clk), nullptr);
    core.interfaces.ifmRegisterInterface("TXT", static_cast<TXTInterface*>(&txt), nullptr);
    mnu.items[{1, MENU_KIND_TEXT_AREA}] = &area;
    // The screen opens "Credits.txt" by its bare name, so the test's own folder has to be the
    // current one. TearDown pops it again before the base fixture cleans up.
    ASSERT_EQ(1, dirPush());
    ASSERT_EQ(1, dirChange(dir.Path().c_str()));
  }
  void TearDown() override {
    dirPop();
    for (const char* tag : {"TXT", "CLK", "MNU"}) core.interfaces.ifmUnregisterInterface(tag);
    MissionTest::TearDown();
  }
  // The lines the reader gives for a file of these bytes.
  std::vector<std::string> Lines(const std::string& bytes) {
    missiontest::writeFile(dir.File("Lines.txt"), bytes);
    int file = g_Shell.fmg->fmgOpenFile("Lines.txt", 0);
    EXPECT_GE(file, 0);
    // The reader only borrows the file handle, so it is closed here, after the last line has been
    // read.
    CreditsLineReader reader(file);
    std::vector<std::string> out;
    std::string line;
    while (reader.Next(&line)) out.push_back(line);
    g_Shell.fmg->fmgCloseFile(file);
    return out;
  }
  // The credits screen's scroll positions over frames of these lengths.
  std::vector<int> Turn(ThanksPageClass& credits, std::initializer_list<int> frames) {
    // Clearing first makes the result hold just the positions set during these frames. A frame
    // that turns no page adds nothing.
    area.scroll.clear();
    for (int ms : frames) {
      clk.ms = ms;
      credits.Update();
    }
    return area.scroll;
  }
  MedalMnu mnu;
  FixedCLK clk;
  NullTXT txt;
  FakeTextArea area;
};

TEST_F(CreditsTest, LinesEndAtCarriageReturnsLineFeedsAndFormFeeds) {
  using V = std::vector<std::string>;
  // 499 letters and a CR fill the 500 bytes exactly, which leaves the LF as the first byte of the
  // next read.
  const std::string x499(499, 'x');
  const struct {
    std::string bytes;
    V lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\nthree", {"one", "two", "three"}},   // line feeds alone
      {"one\rtwo\r\n", {"one", "two"}},               // a lone CR takes nothing after it
      {"one\ftwo\f\nthree", {"one", "two", "three"}},
      {"\r\n\r\nlast\r\n", {"", "", "last"}},
      {"one\n\rtwo", {"one", "", "two"}},
      // The CR ends the 500-byte buffer: its LF comes with the next top-up and goes with it.
      {x499 + "\r\ntail", {x499, "tail"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.lines, Lines(c.bytes)) << c.bytes.substr(0, 40);
  // A line longer than the buffer is shown up to the buffer's end and ends the reading.
  EXPECT_EQ((V{std::string(500, 'y')}), Lines(std::string(600, 'y') + "\r\nnever\r\n"));
}

TEST_F(CreditsTest, APageTwoFileTurnsThroughItsThreePagesAndBackOnTheClock) {
  missiontest::writeFile(dir.File("Credits.txt"),
                         "Title\r\n"
                         "\r\n"
                         "#P1\r\n"
                         "#C0.25\r\n"
                         "Left\r\n"
                         "#l5\r\n"
                         "Lower\r\n"
                         "#p+\r\n"
                         "Centre again\r\n"
                         "#C\r\n"
                         "#L\r\n"
                         "Defaults\r\n"
                         "#x is text\r\n");
  ThanksPageClass credits;
  ASSERT_EQ(1, credits.InitMenuCode());
  EXPECT_EQ(1, area.clearBeforeDraw) << "a page never drawn over the last";
  using L = FakeTextArea::Line;
  std::vector<std::tuple<std::string, int, int>> shown;
  for (const L& l : area.lines) {
    EXPECT_EQ(DSP_ALIGN_CENTRE, l.flags) << l.text;
    shown.emplace_back(l.text, l.x, l.y);
  }
  // x is the column share of 824: 0.25 gives 206 and the default 0.5 gives 412. y is (page * 30 +
  // offset) * 20: page 1 gives 600, with offset 5 it gives 700, and "#p+" moves to page 2 at 1200
  // and resets column and offset. The bare "#C" and "#L" set the cursor back to the top of page 2,
  // so "Defaults" gets the same place as the line before it.
  EXPECT_EQ((std::vector<std::tuple<std::string, int, int>>{{"Title", 412, 0},
                                                            {"Left", 206, 600},
                                                            {"Lower", 206, 700},
                                                            {"Centre again", 412, 1200},
                                                            {"Defaults", 412, 1200},
                                                            {"#x is text", 412, 1220}}),
            shown);
  EXPECT_EQ(1 + 30, area.newLines) << "the empty line and the 30 at the end";
  // The limit is (2 + 1) * 30, counted from the last page named and not from the number of lines.
  EXPECT_EQ(90, credits.ScrollLimit()) << "the file ended on page 2: pages 0, 1 and 2";

  // 5000 + 2999 is 7999 ms, one short of a turn; the single millisecond of the next call completes
  // it.
  EXPECT_EQ((std::vector<int>{}), Turn(credits, {5000, 2999})) << "under 8 s";
  EXPECT_EQ((std::vector<int>{30}), Turn(credits, {1}));
  EXPECT_EQ((std::vector<int>{60}), Turn(credits, {8000})) << "the last page is shown";
  EXPECT_EQ((std::vector<int>{0}), Turn(credits, {8000})) << "then back to the first";
  // The 1000 ms left over from the first frame are not carried on, so the next turn again needs a
  // full 8000.
  EXPECT_EQ((std::vector<int>{30, 60, 0}), Turn(credits, {9000, 8000, 8000})) << "a long frame turns once";
  credits.ExitMenuCode();
}

// The column is held between 0 and 1, so 7 gives x 824 and -1 gives x 0. The same screen object is
// then opened three times, which also checks that each opening starts its counts afresh.
TEST_F(CreditsTest, CommandsClampTheirNumbersAndFilesWithoutPagesCountTheirLines) {
  missiontest::writeFile(dir.File("Credits.txt"),
                         "#C7\r\nRight edge\r\n#c-1\r\nLeft edge\r\n#Cnan\r\nMiddle\r\n#P5000\r\nFar\r\n");
  ThanksPageClass credits;
  credits.InitMenuCode();
  ASSERT_EQ(4u, area.lines.size());
  EXPECT_EQ(824, area.lines[0].x);
  EXPECT_EQ(0, area.lines[1].x);
  EXPECT_EQ(412, area.lines[2].x) << "not a number: the default";
  EXPECT_EQ(999 * 30 * 20, area.lines[3].y) << "pages stop at 999";
  EXPECT_EQ(1000 * 30, credits.ScrollLimit()) << "page 999 is shown too";
  credits.ExitMenuCode();

  // A new area drops the lines of the run before, so each part checks its own file alone.
  area = FakeTextArea();
  missiontest::writeFile(dir.File("Credits.txt"), "One\nTwo\n\nThree");
  credits.InitMenuCode();
  EXPECT_EQ((std::vector<std::string>{"One", "Two", "Three"}), area.Texts());
  // Without a page command the limit is the count of lines, the empty one included, and one page
  // more.
  EXPECT_EQ(4 + 30, credits.ScrollLimit()) << "three lines and an empty one, and 30";
  credits.ExitMenuCode();

  area = FakeTextArea();
  missiontest::writeFile(dir.File("Credits.txt"), std::string(700, 'z') + "\r\nMore\r\n");
  credits.InitMenuCode();
  EXPECT_EQ((std::vector<std::string>{std::string(500, 'z')}), area.Texts()) << "the rest is not read";
  // "More" lies behind the line that was too long, so a single line is counted.
  EXPECT_EQ(1 + 30, credits.ScrollLimit());
  credits.ExitMenuCode();
}

TEST_F(CreditsTest, WithoutCreditsTxtTheBuiltInLinesShowInTwoColumnsAndAnyPressGoesBackOnce) {
  ThanksPageClass credits;
  ASSERT_EQ(1, credits.InitMenuCode());
  // The built-in text has a fixed limit of two pages of 30 lines.
  EXPECT_EQ(60, credits.ScrollLimit());
  EXPECT_EQ(1, area.clearBeforeDraw);
  ASSERT_FALSE(area.lines.empty());
  EXPECT_EQ("TALVORA", area.lines.front().text);
  EXPECT_EQ(212, area.lines.front().x);
  EXPECT_EQ(0, area.lines.front().y);
  bool second = false;
  for (const auto& l : area.lines) {
    // A line's x tells its column. Only the first line found in the second one must sit exactly at
    // y 60; those below it follow on.
    if (l.x == 612) {
      EXPECT_GE(l.y, 60) << l.text;
      if (!second) {
        EXPECT_EQ(60, l.y) << "the second column starts at y 60";
      }
      second = true;
    } else {
      EXPECT_EQ(212, l.x) << l.text;
    }
  }
  EXPECT_TRUE(second);
  EXPECT_GE(area.newLines, 30);

  DeviceEventClass move = mouseMove(), key = keyUp(57), click = mouseUp(), stick = stickButton();
  // Each call returns the event's type. Type 2, a mouse move, posts nothing, while 1, 3 and 5 are
  // presses that leave.
  EXPECT_EQ(2, credits.InputEvent(&move));
  EXPECT_TRUE(mnu.posts.empty());
  EXPECT_EQ(1, credits.InputEvent(&key));
  EXPECT_EQ(3, credits.InputEvent(&click));
  EXPECT_EQ(5, credits.InputEvent(&stick));
  // Three presses were sent, yet a single message was posted, so the screen cannot leave twice.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{4, 0}}), mnu.posts);
  credits.ExitMenuCode();
}

}  // namespace
