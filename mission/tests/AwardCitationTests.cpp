// The citation writer against a text area that records what it is given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AwardCitation.h"
#include "Dir.h"
#include "MissionTestSupport.h"
#include "PilotRecord.h"
#include "Text.h"
#include "interfaces/menuitems.h"

namespace {

// Records each added text with its x and alignment; a new line is recorded as "<new line>".
class LineArea : public TextAreaItemClass {
 public:
  struct Line {
    std::string text;
    int flags;
    int x = 0;
    // Lets a whole recorded citation be compared with an expected list in one check, alignment and
    // position included.
    bool operator==(const Line& o) const { return text == o.text && flags == o.flags && x == o.x; }
  };
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int f) override { return f; }
  int GetVisibleLines() override { return 10; }
  int GetLineHeight() override { return 20; }
  void GetCursor(int* xy) override { xy[0] = xy[1] = 0; }
  void SetCursor(int, int) override {}
  // The width of 400 is where the expected positions come from: 200 for centred lines and 400 for
  // right-aligned ones.
  void GetSize(int* w, int* h) override { *w = 400, *h = 200; }
  void Clear() override { lines.clear(); }
  void SetClearBeforeDraw(int) override {}
  // The text calls all end in AddTextAt, so a line is recorded once whichever of them the writer
  // uses. The colour and the y position are dropped, and text added without a position gets x 0.
  int AddColorText(const char* text, int flags, uint32_t) override { return AddText(text, flags); }
  int AddText(const char* text, int flags) override { return AddTextAt(text, 0, 0, flags); }
  int AddTextAt(const char* text, int x, int, int flags) override {
    lines.push_back({text, flags, x});
    return 1;
  }
  int CountTextLines(const char*, int) override { return 1; }
  int NewLine() override {
    // x keeps its default of 0 and the flags are 0, so a break compares equal whatever alignment
    // is in force.
    lines.push_back({"<new line>", 0});
    return 0;
  }
  void LoadTextFile(const char*) override {}
  void SetScrollPosition(int) override {}
  std::vector<Line> lines;
};

class CitationTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    // The entry names its citation file without a folder, so the test's folder has to be current
    // while the writer looks for it.
    ASSERT_EQ(1, dirPush());
    ASSERT_EQ(1, dirChange(dir.Path().c_str()));
    strCopy(entry.medalName, "Cross of Valour", sizeof entry.medalName);
    strCopy(entry.pilotName, "Aino Virta", sizeof entry.pilotName);
    strCopy(entry.nationName, "Blue Air Force", sizeof entry.nationName);
    strCopy(entry.aircraftName, "Tiira Mk 2", sizeof entry.aircraftName);
    strCopy(entry.targetArea, "Harjula, North Coast", sizeof entry.targetArea);
    strCopy(entry.homeArea, "Harjuranta Field, Harjuranta", sizeof entry.homeArea);
    strCopy(entry.squadron, "No. 5 Squadron", sizeof entry.squadron);
    strCopy(entry.date, "05/10/1979", sizeof entry.date);
    strCopy(entry.citation, "Citation.txt", sizeof entry.citation);
  }
  void TearDown() override {
    dirPop();
    MissionTest::TearDown();
  }
  // Each call replaces the file and uses a new area, so the answer holds the lines of this text
  // alone. The entry is shared, and a test may change its fields between calls.
  std::vector<LineArea::Line> Write(const std::string& text) {
    missiontest::writeFile(dir.File("Citation.txt"), text);
    LineArea area;
    awardWriteCitation(&area, &entry);
    return area.lines;
  }
  PilotAwardEntry entry{};
};

TEST_F(CitationTest, PlaceholdersTakeTheEntryFieldsAsWrittenOrUpperCased) {
  // A lower-case letter inserts the field as written and an upper-case one inserts it in capitals.
  // In "##p" the first '#' stands before a non-letter and stays, and the second starts the
  // placeholder.
  const struct {
    const char* line;
    const char* shown;
  } cases[] = {
      {"#m|#p|#s|#a|#t|#b|#u|#d", "Cross of Valour|Aino Virta|Blue Air Force|Tiira Mk 2|Harjula, North Coast|"
                                  "Harjuranta Field, Harjuranta|No. 5 Squadron|05/10/1979"},
      {"Pilot #P of #u", "Pilot AINO VIRTA of No. 5 Squadron"},
      {"before#xafter #Zend", "beforeafter end"},   // letters not in the table insert nothing
      {"100 # 2 #1 #", "100 # 2 #1 #"},              // a '#' before a non-letter or at the end stays
      {"##p", "#Aino Virta"},
      {"#x", "<new line>"},   // a line that comes out empty still takes its place
  };
  for (const auto& c : cases) {
    auto lines = Write(std::string(c.line) + "\r\n");
    ASSERT_EQ(1u, lines.size()) << c.line;
    EXPECT_EQ(c.shown, lines[0].text) << c.line;
    // A break is recorded with flags 0 and not with an alignment, so it is left out of this check.
    if (lines[0].text != "<new line>") {
      EXPECT_EQ(DSP_ALIGN_LEFT, lines[0].flags) << "left until a command says otherwise";
    }
  }
}

// The commands work in either case and without the closing '>': "<r" aligns right just as "<C>"
// centres. An unknown one such as "<?" shows nothing and leaves the alignment alone.
TEST_F(CitationTest, CommandLinesSetTheAlignmentOfTheLinesAfterThemAndBreakLines) {
  // CR LF and LF alone both end lines; a '<' line shows nothing of itself. The area is 400
  // wide: centred lines stand at its middle, right-aligned ones at its right edge.
  auto lines = Write("<C>\r\nFor valour\r\n#p\n<B\r\n<r\nHQ\n\n<l>\nsigned\n<?\nlast");
  using L = LineArea::Line;
  // The first break comes from "<B" and the second from the empty line after HQ. "last" is still
  // left-aligned because "<?" changed nothing.
  EXPECT_EQ((std::vector<L>{{"For valour", DSP_ALIGN_CENTRE, 200},
                            {"Aino Virta", DSP_ALIGN_CENTRE, 200},
                            {"<new line>", 0},
                            {"HQ", DSP_ALIGN_RIGHT, 400},
                            {"<new line>", 0},
                            {"signed", DSP_ALIGN_LEFT, 0},
                            {"last", DSP_ALIGN_LEFT, 0}}),
            lines);
}

TEST_F(CitationTest, NamesOutsideTheFolderAndMissingFilesShowNothing) {
  missiontest::writeFile(dir.File("Citation.txt"), "shown\r\n");
  std::filesystem::create_directories(dir.File("Medals"));
  missiontest::writeFile(dir.File("Medals/Inner.txt"), "inner\r\n");
  // A subfolder may be named with a backslash. A name that climbs out with "..", starts with a
  // backslash or carries a drive letter shows nothing, even where it ends in the name of a file
  // that exists here.
  const struct {
    const char* name;
    int shown;
  } cases[] = {
      {"Citation.txt", 1}, {"Medals\\Inner.txt", 1}, {"..\\Citation.txt", 0}, {"Medals\\..\\..\\Citation.txt", 0},
      {"C:Citation.txt", 0}, {"\\Citation.txt", 0},   {"Missing.txt", 0},     {"", 0},
  };
  for (const auto& c : cases) {
    strCopy(entry.citation, c.name, sizeof entry.citation);
    LineArea area;
    EXPECT_EQ(c.shown, awardWriteCitation(&area, &entry)) << c.name;
    EXPECT_EQ(static_cast<size_t>(c.shown), area.lines.size()) << c.name;
  }
  EXPECT_EQ(0, awardWriteCitation(nullptr, &entry));
}

TEST_F(CitationTest, ACitationIsReadUpTo64KilobytesAndAFullFieldEndsAtItsSize) {
  // 1000 lines of 69 characters and CR LF: 71000 bytes, of which 65536 are read.
  std::string text;
  // Numbering from 1000 keeps the number at four digits, so each line is 65 + 4 characters and its
  // position in the file can be calculated.
  for (int i = 0; i < 1000; ++i) text += std::string(65, 'a' + i % 26) + std::to_string(1000 + i) + "\r\n";
  auto lines = Write(text);
  // 65536 / 71 is 923 whole lines with 3 bytes over, so 924 lines are shown. The last whole one
  // has index 922 and ends in 1922, and the one after it has just 3 characters.
  ASSERT_EQ(65536u / 71 + 1, lines.size());
  EXPECT_EQ(std::string(65, 'a' + 922 % 26) + "1922", lines[922].text);
  EXPECT_EQ(65536u % 71, lines.back().text.size()) << "the last line is cut where the reading stopped";
  EXPECT_TRUE(Logged("longer than 65536 bytes"));

  // A field filled to its last byte has no end mark, so the writer must stop at the field's size.
  // The full stop after the 64 capitals shows that the rest of the line still follows.
  std::memset(entry.medalName, 'x', sizeof entry.medalName);   // no terminator
  lines = Write("#M.");
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(std::string(64, 'X') + ".", lines[0].text);
}

}  // namespace
