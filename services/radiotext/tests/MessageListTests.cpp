// The message window object itself, measuring with the real renderer's font: how
// texts wrap, how long lines live and fade, the ring, colours, clearing, and files
// that are missing or short.
#include <cstring>

#include "IniFile.h"
#include "MessageList.h"
#include "RadiotextFixture.h"
#include "TextAlignment.h"
#include "TextStyleClass.h"

namespace {

using radiotext::MessageListClass;
using radiotext::MessageRecord;

class MessageListTest : public RadiotextTest {
 protected:
  void SetUp() override {
    RadiotextTest::SetUp();
    if (HasFatalFailure()) return;
    list.Attach(gfx, nullptr);
    list.Reset();
  }
  void BeforeRendererGoes() override { list.Reset(); }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetLiveCount(); ++i) lines.emplace_back(list.GetMessage(i)->m_Text);
    return lines;
  }

  MessageListClass list;
};

TEST_F(MessageListTest, TextsWiderThanTheWindowWrapAtTheirSpaces) {
  // The window is exactly as wide as "alpha bravo charlie" in the window's font.
  list.msgLoad(Window(8, 0, 0.1f, 0.5f, 0.9f, Font()).c_str());
  ASSERT_GE(list.GetFont(), 0);
  const float exact = Measure(list.GetFont(), "alpha bravo charlie");
  ASSERT_GT(exact, 0.1f);
  list.msgLoad(Window(8, 0, 0.1f, exact, 0.9f, Font()).c_str());
  ASSERT_FLOAT_EQ(exact, list.GetAvailableWidth());

  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"alpha bravo", {"alpha bravo"}},
      {"alpha bravo charlie", {"alpha bravo charlie"}},  // an exact fit is not cut
      {"alpha bravo charlie delta echo", {"alpha bravo charlie", "delta echo"}},
      {"alpha bravo charlie alpha bravo charlie alpha", {"alpha bravo charlie", "alpha bravo charlie", "alpha"}},
      {"alphabravocharliedelta", {"alphabravocharliedelta"}},  // one word stays whole, however wide
      // After a word wider than the window no space gives a part that fits: the rest is one line.
      {"alpha alphabravocharliedelta bravo", {"alpha", "alphabravocharliedelta bravo"}},
      {" alphabravocharliedelta", {" alphabravocharliedelta"}},  // never an empty line
      {"alpha bravo charlie ", {"alpha bravo charlie"}},
  };
  // Whatever font the renderer holds when a text comes, the window measures with its own.
  TextStyleClass large = {};
  snprintf(large.m_FontName, sizeof large.m_FontName, "Arial");
  large.m_Size = 64;
  const int other = gfx->gfxCreateFont(&large);
  ASSERT_NE(other, list.GetFont());
  for (const Case& c : cases) {
    list.msgClear();
    list.msgLoad(Window(8, 0, 0.1f, exact, 0.9f, Font()).c_str());
    gfx->gfxSetFont(other);
    list.msgAddMessage("%s", c.text);
    EXPECT_EQ(c.lines, Lines()) << c.text;
  }
}

TEST_F(MessageListTest, EveryWrappedLineFitsTheWindowWhatEverItsAlignment) {
  const std::string text = "Tower, Viper 1 is ten miles out on the approach, requesting a straight in to runway two seven";
  std::vector<std::string> leftAligned;
  for (const char* alignment : {"", "HorizontalAlignment=CENTER\r\n", "HorizontalAlignment=RIGHT\r\n"}) {
    list.msgLoad(Window(8, 0.2f, 0.1f, 0.7f, 0.9f, Font(alignment), "HorizontalBorder=0.02\r\n").c_str());
    list.msgAddMessage("%s", text.c_str());
    std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 2u) << alignment;
    // The width inside the borders is the same for every alignment, and so are the lines.
    if (leftAligned.empty()) leftAligned = lines;
    EXPECT_EQ(leftAligned, lines) << alignment;
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(Measure(list.GetFont(), line.c_str()), 0.5f - 2 * 0.02f) << alignment << line;
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(text, joined) << "nothing lost but the spaces cut at";
  }
}

TEST_F(MessageListTest, EmptyFormatsAddNothingAndFormatsAreTheCallersOnly) {
  list.msgLoad(Window(8, 0, 0.1f, 0.3f, 0.9f, Font()).c_str());
  list.msgAddMessage(nullptr);
  list.msgAddMessage("%s", "");
  const float red[4] = {1, 0, 0, 1};
  list.msgAddColorMessage(red, nullptr);
  EXPECT_EQ(0, list.GetLiveCount());
  list.msgAddMessage("%d%% of %s", 50, "fuel");
  // Text from data handed over as an argument: its own % signs stay text, also in wrapped lines.
  list.msgAddMessage("%s", "%s %n %x %s %n %x %s %n %x %s %n %x %s %n %x %s %n %x %s %n %x");
  std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ("50% of fuel", lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ('%', lines[i][0]) << lines[i];
}

TEST_F(MessageListTest, AFullWindowDropsItsOldestLine) {
  list.msgLoad(Window(4, 0, 0.1f, 0.9f, 0.9f, Font()).c_str());
  for (const char* text : {"one", "two", "three", "four", "five"}) list.msgAddMessage("%s", text);
  EXPECT_EQ((std::vector<std::string>{"two", "three", "four", "five"}), Lines());
  // The ring goes on turning: its oldest line now sits in the middle of the block.
  list.msgAddMessage("six");
  list.msgAddMessage("seven");
  EXPECT_EQ((std::vector<std::string>{"four", "five", "six", "seven"}), Lines());
  // A text that wraps into more lines than the window has keeps its last ones.
  list.msgLoad(Window(2, 0, 0.1f, 0.3f, 0.9f, Font()).c_str());
  list.msgAddMessage("alpha bravo charlie delta echo");
  ASSERT_EQ(2, list.GetLiveCount());
  EXPECT_NE(std::string::npos, Lines()[1].find("echo"));
  EXPECT_EQ(std::string::npos, Lines()[0].find("alpha"));
}

// The draw works the fade out; outside a scene the renderer draws nothing.
float AlphaAfterDraw(MessageListClass& list, int i) {
  list.msgDraw();
  const MessageRecord* m = list.GetMessage(i);
  return m ? m->m_Colour[3] : -1.0f;
}

TEST_F(MessageListTest, AMessageStaysOpaqueThenFadesAndLeavesOnTime) {
  // MessageTime 5, MessageFadeTime 1; steps of binary fractions so that the times are exact.
  list.msgLoad(Window(4, 0, 0.1f, 0.9f, 0.9f, Font(), "", 5, 1).c_str());
  list.msgAddMessage("first");
  struct Step {
    float seconds;
    int live;
    float alpha;  // of the oldest line
  } steps[] = {{4.75f, 1, 1.0f}, {0.25f, 1, 1.0f}, {0.5f, 1, 0.5f}, {0.25f, 1, 0.25f}, {0.25f, 0, -1.0f}};
  float now = 0;
  for (const Step& s : steps) {
    list.msgUpdate(s.seconds);
    now += s.seconds;
    EXPECT_EQ(s.live, list.GetLiveCount()) << now;
    EXPECT_FLOAT_EQ(s.alpha, AlphaAfterDraw(list, 0)) << now;
  }

  // Lines leave oldest first, each on its own time.
  list.msgAddMessage("a");
  list.msgUpdate(2);
  list.msgAddMessage("b");
  list.msgUpdate(4);
  EXPECT_EQ((std::vector<std::string>{"b"}), Lines());
  EXPECT_FLOAT_EQ(1.0f, AlphaAfterDraw(list, 0));
  list.msgUpdate(2);
  EXPECT_EQ(0, list.GetLiveCount());
  list.msgAddMessage("c");
  EXPECT_EQ((std::vector<std::string>{"c"}), Lines()) << "an empty window starts over";
}

TEST_F(MessageListTest, WithoutAFadeTimeALineIsOpaqueUntilItLeaves) {
  list.msgLoad(Window(4, 0, 0.1f, 0.9f, 0.9f, Font(), "", 2, 0).c_str());
  list.msgAddMessage("no fade");
  list.msgUpdate(1.75f);
  EXPECT_FLOAT_EQ(1.0f, AlphaAfterDraw(list, 0));
  list.msgUpdate(0.25f);
  EXPECT_EQ(0, list.GetLiveCount());
}

TEST_F(MessageListTest, LinesTakeTheCallersRedGreenBlueAndTheirOwnAlpha) {
  list.msgLoad(Window(4, 0, 0.1f, 0.9f, 0.9f, Font()).c_str());
  const float amber[4] = {1, 0.75f, 0.25f, 0.125f};
  list.msgAddColorMessage(amber, "%s", "amber");
  list.msgAddMessage("white");
  list.msgAddColorMessage(nullptr, "plain");
  struct Case {
    float r, g, b;
  } expected[] = {{1, 0.75f, 0.25f}, {1, 1, 1}, {1, 1, 1}};
  for (int i = 0; i < 3; ++i) {
    const MessageRecord* m = list.GetMessage(i);
    ASSERT_TRUE(m);
    EXPECT_EQ(1, m->m_Shown);
    EXPECT_FLOAT_EQ(expected[i].r, m->m_Colour[0]) << i;
    EXPECT_FLOAT_EQ(expected[i].g, m->m_Colour[1]) << i;
    EXPECT_FLOAT_EQ(expected[i].b, m->m_Colour[2]) << i;
    EXPECT_FLOAT_EQ(1.0f, m->m_Colour[3]) << "the fade owns alpha";
    EXPECT_FLOAT_EQ(6.0f, m->m_TimeLeft);
  }
}

TEST_F(MessageListTest, TheInputLineIsPendingForOneDrawPerCall) {
  list.msgLoad(Window(4, 0, 0.1f, 0.9f, 0.9f, Font()).c_str());
  list.msgSetInputLine("%s", "");
  EXPECT_EQ(1, list.IsInputLinePending()) << "an empty text still sets the line";
  list.msgDraw();
  EXPECT_EQ(0, list.IsInputLinePending());
  list.msgSetInputLine(nullptr);
  EXPECT_EQ(0, list.IsInputLinePending()) << "a null format leaves it";
  list.msgSetInputLine("say: %s", "hi");
  list.msgSetInputLine("say: %s_", "hi");
  list.msgDraw();
  EXPECT_EQ(0, list.IsInputLinePending());
  EXPECT_EQ(0, list.GetLiveCount()) << "the input line is no message";
}

TEST_F(MessageListTest, ClearEmptiesTheWindowUntilTheNextLoad) {
  list.msgLoad(Window(4, 0, 0.1f, 0.9f, 0.9f, Font()).c_str());
  list.msgAddMessage("one");
  list.msgSetInputLine("typing");
  list.msgClear();
  EXPECT_EQ(0, list.GetLiveCount());
  EXPECT_EQ(0, list.IsInputLinePending());
  list.msgAddMessage("lost");
  list.msgUpdate(1);
  list.msgDraw();
  EXPECT_EQ(0, list.GetLiveCount()) << "no ring, nothing added";
  list.msgLoad(Window(4, 0, 0.1f, 0.9f, 0.9f, Font()).c_str());
  list.msgAddMessage("back");
  EXPECT_EQ(1, list.GetLiveCount());
}

TEST_F(MessageListTest, AMissingFileOrSectionGivesDefaultsAndSaysSo) {
  std::string missing = File("NoSuchWindow.ini");
  list.msgLoad(missing.c_str());
  EXPECT_TRUE(capture.Contains("Unable to read message file " + missing + ", the defaults are used!"));
  EXPECT_TRUE(capture.Contains("Message file " + missing + " gives no text style in section Font, no message is drawn!"));
  EXPECT_TRUE(capture.Contains("Block memory of size 0 not allocated..."));
  EXPECT_EQ(0, list.GetCapacity());
  EXPECT_EQ(-1, list.GetFont());
  EXPECT_EQ(ALIGN_LEFT | ALIGN_TOP, list.GetAlignment());
  list.msgLoad(nullptr);
  EXPECT_TRUE(capture.Contains("Unable to read message file , the defaults are used!"));
  list.msgAddMessage("nowhere");
  list.msgSetInputLine("nowhere");
  list.msgUpdate(1);
  list.msgDraw();
  EXPECT_EQ(0, list.GetLiveCount());

  capture.Clear();
  std::string fontOnly = Write("FontOnly.ini", "[Font]\r\nTextFontName=Arial\r\nTextSize=32\r\n");
  list.msgLoad(fontOnly.c_str());
  EXPECT_TRUE(capture.Contains("Message file " + fontOnly + " has no section Radiotext, the defaults are used!"));
  EXPECT_TRUE(capture.Contains("Message file " + fontOnly + " has no section MessageWindow, the defaults are used!"));
  EXPECT_GE(list.GetFont(), 0);
  EXPECT_EQ(0, list.GetCapacity());
}

TEST_F(MessageListTest, AlignmentPlacesTheTextColumnAndTheBottomLine) {
  // Window 0.1..0.9 across, 0.5..0.9 down, 4 lines of 0.1; borders 0.01 and 0.02.
  const std::string borders = "VerticalBorder=0.01\r\nHorizontalBorder=0.02\r\n";
  struct Case {
    const char* words;
    int flags;
    float x, y;
  } cases[] = {
      {"", 0x22, 0.12f, 0.81f},
      {"HorizontalAlignment=center\r\n", 0x21, 0.5f, 0.81f},
      {"HorizontalAlignment=Right\r\nVerticalAlignment=BOTTOM\r\n", 0x44, 0.88f, 0.89f},
      {"HorizontalAlignment=LEFT\r\nVerticalAlignment=CENTER\r\n", 0x12, 0.12f, 0.85f},
      {"HorizontalAlignment=middle\r\nVerticalAlignment=up\r\n", 0x22, 0.12f, 0.81f},
  };
  for (const Case& c : cases) {
    list.msgLoad(Window(4, 0.1f, 0.5f, 0.9f, 0.9f, Font(c.words), borders).c_str());
    EXPECT_EQ(c.flags, list.GetAlignment()) << c.words;
    EXPECT_NEAR(0.1f, list.GetLineHeight(), 1e-6f);
    EXPECT_NEAR(c.x, list.GetTextX(), 1e-6f) << c.words;
    EXPECT_NEAR(c.y, list.GetTextY(), 1e-6f) << c.words;
    EXPECT_NEAR(0.8f - 0.04f, list.GetAvailableWidth(), 1e-6f) << c.words;
  }
  // A window too low for its lines gives each the font's height and its borders.
  list.msgLoad(Window(4, 0.1f, 0.8f, 0.9f, 0.9f, Font(), borders).c_str());
  EXPECT_NEAR(32.0f / 480 + 0.02f, list.GetLineHeight(), 1e-6f);
}

TEST_F(MessageListTest, AThreeScreenPictureKeepsTheWindowOnTheMiddleScreen) {
  CameraClass* camera = gfx->gfxCreateCamera(0);
  ASSERT_NE(nullptr, camera);
  CameraParams* params = nullptr;
  camera->GetParams(&params);
  params->flags |= CAMERA_TRIPLE_WIDTH;
  gfx->gfxSetCurrentCamera(camera);
  list.msgLoad(Window(4, 0.1f, 0.5f, 0.9f, 0.9f, Font(), "HorizontalBorder=0.02\r\n").c_str());
  EXPECT_NEAR((0.12f + 1) * 0.333333f, list.GetTextX(), 1e-5f);
  EXPECT_NEAR(0.8f * 0.333333f - 0.04f, list.GetAvailableWidth(), 1e-5f);
  gfx->gfxSetCurrentCamera(nullptr);
  params->flags = 0;
  list.msgLoad(Window(4, 0.1f, 0.5f, 0.9f, 0.9f, Font(), "HorizontalBorder=0.02\r\n").c_str());
  EXPECT_NEAR(0.12f, list.GetTextX(), 1e-6f) << "without the camera the whole width";
  gfx->gfxReleaseCamera(&camera);
}

TEST_F(MessageListTest, TheSampleWindowLoadsWithoutComplaint) {
  capture.Clear();
  list.msgLoad(KESH_SAMPLE_DATA_DIR "/Flight/Radiotext.ini");
  EXPECT_EQ(6, list.GetCapacity());
  EXPECT_GE(list.GetFont(), 0);
  EXPECT_EQ(0x22, list.GetAlignment());
  // The renderer may speak for itself; the window's own complaints all name a message.
  for (const std::string& line : capture.lines) {
    EXPECT_EQ(std::string::npos, line.find("essage")) << line;
    EXPECT_EQ(std::string::npos, line.find("Block memory")) << line;
  }
  list.msgAddMessage("Viper 1: Tower, Viper 1, ten miles out, requesting a straight in to runway two seven");
  EXPECT_GE(list.GetLiveCount(), 2) << "the sample window wraps a radio call";
}

}  // namespace
