// The real Radiotext module beside the real Renderer, both loaded by name: the window
// drawn headless, read back from the renderer's screenshot. Ink must lie in the rows
// where each line belongs and nowhere else.
#include <cmath>

#include "RadiotextFixture.h"
#include "interfaces/spc.h"

namespace {

// The test window: 0.05..0.75 across, 0.4..0.9 down, 4 lines of 0.125 (30 pixels);
// the font is 16 pixels high, top-left aligned with a vertical border of 0.01.
constexpr float kLeft = 0.05f, kTop = 0.4f, kRight = 0.75f, kBottom = 0.9f, kBorder = 0.01f;
constexpr float kLine = 0.125f;
constexpr int kFontPixels = 16;
constexpr int kInk = 64;  // brighter than this is ink

int ToRow(float y) { return int(std::lround(y * float(kScreenHeight - 1))); }
int ToColumn(float x) { return int(std::lround(x * float(kScreenWidth - 1))); }

// The pixel rows of line i (from the top) of a stack of n lines standing on the window's bottom.
struct Rows {
  int top, bottom;
};
Rows LineRows(int i, int n) {
  int top = ToRow(kBottom - float(n - i) * kLine + kBorder);
  return {top - 1, top + kFontPixels + 1};
}

class MessageWindowTest : public RadiotextTest {
 protected:
  void SetUp() override {
    RadiotextTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Radiotext.dll"));
    m_Radiotext = true;
    msg = coreGet<MSGInterface>(core, "MSG");
    ASSERT_TRUE(msg);
    msg->msgLoad(Window(4, kLeft, kTop, kRight, kBottom, Font(), "VerticalBorder=0.01\r\n").c_str());
  }
  void BeforeRendererGoes() override {
    if (msg) coreRelease(core, "MSG", &msg);
    if (m_Radiotext) {
      EXPECT_EQ(1, core.dll.dllFreeLibrary("Radiotext.dll"));
    }
  }

  // Each of the n lines has ink in its rows, and there is none in any other row.
  void ExpectLines(const Picture& p, int n, const char* what) {
    std::vector<bool> expected(size_t(p.height), false);
    for (int i = 0; i < n; ++i) {
      Rows r = LineRows(i, n);
      EXPECT_GT(p.PeakInRows(r.top, r.bottom), 200) << what << ": line " << i << " of " << n;
      for (int y = std::max(r.top, 0); y <= r.bottom; ++y) expected[size_t(y)] = true;
    }
    for (int y = 0; y < p.height; ++y) {
      if (!expected[size_t(y)]) {
        EXPECT_LE(p.PeakInRows(y, y), kInk) << what << ": ink in row " << y;
      }
    }
  }
  // Every ink column lies across the window, inside its borders.
  void ExpectInsideColumns(const Picture& p, const char* what) {
    int left = ToColumn(kLeft), right = ToColumn(kRight);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.Brightness(x, y) > kInk) {
          ASSERT_GE(x, left) << what << " at " << x << "," << y;
          ASSERT_LE(x, right) << what << " at " << x << "," << y;
        }
  }

  MSGInterface* msg = nullptr;
  bool m_Radiotext = false;
};

TEST_F(MessageWindowTest, LoadsByNameAndReturnsWhatItHeld) {
  EXPECT_TRUE(capture.Contains("Radiotext DLL Initialized..."));
  EXPECT_EQ(2, core.interfaces.GetReferenceCount("GFX")) << "the test's and Radiotext's";
  coreRelease(core, "MSG", &msg);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Radiotext.dll"));
  m_Radiotext = false;
  EXPECT_TRUE(capture.Contains("Radiotext DLL Deinitialized..."));
  EXPECT_EQ(-1, core.interfaces.GetReferenceCount("MSG"));
  EXPECT_EQ(1, core.interfaces.GetReferenceCount("GFX"));
}

TEST_F(MessageWindowTest, ALongMessageWrapsAndTheInputLineDrawsOnce) {
  // About one and a half times the window's width: two lines.
  msg->msgAddMessage("%s", "Tower, Viper 1 is ten miles out, request straight in");
  msg->msgAddMessage("Cleared");
  msg->msgSetInputLine("say: %s_", "Roger");
  Picture first = Frame(msg, "wrapped");
  // With the input line the window is full.
  ExpectLines(first, 4, "message and input line");
  ExpectInsideColumns(first, "message and input line");

  // Not set again: the next frame has the messages alone, standing on the window's bottom.
  Picture second = Frame(msg, "wrapped-again");
  ExpectLines(second, 3, "messages alone");
  ExpectInsideColumns(second, "messages alone");
}

TEST_F(MessageWindowTest, MessagesFadeOverTheirLastSecondAndLeave) {
  msg->msgAddMessage("Bandits");
  int opaque = Frame(msg, "opaque").PeakInRows(0, kScreenHeight - 1);
  ASSERT_GT(opaque, 200);
  msg->msgUpdate(5.0f);
  EXPECT_NEAR(opaque, Frame(msg, "fade-start").PeakInRows(0, kScreenHeight - 1), 8) << "opaque until 5 s";
  msg->msgUpdate(0.5f);
  Picture half = Frame(msg, "fade-half");
  EXPECT_NEAR(opaque / 2, half.PeakInRows(0, kScreenHeight - 1), 16) << "half at 5.5 s";
  Rows r = LineRows(0, 1);
  EXPECT_GT(half.PeakInRows(r.top, r.bottom), kInk) << "still on its line";
  msg->msgUpdate(0.5f);
  EXPECT_LE(Frame(msg, "gone").PeakInRows(0, kScreenHeight - 1), 2) << "gone at 6 s";
}

TEST_F(MessageWindowTest, AFullWindowScrollsUpAndDropsItsOldestLine) {
  const float colours[5][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
  for (const float* c : colours) msg->msgAddColorMessage(c, "Line");
  Picture p = Frame(msg, "scrolled");
  ExpectLines(p, 4, "four of five");
  // Top to bottom: green, blue, yellow, cyan; the red line went.
  for (int i = 0; i < 4; ++i) {
    Rows r = LineRows(i, 4);
    int peak[3] = {0, 0, 0};
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = 0; x < p.width; ++x)
        for (int c = 0; c < 3; ++c) peak[c] = std::max(peak[c], int(p.At(x, y)[c]));
    for (int c = 0; c < 3; ++c) {
      if (colours[i + 1][c] > 0) {
        EXPECT_GT(peak[c], 200) << "line " << i << " channel " << c;
      } else {
        EXPECT_LT(peak[c], 16) << "line " << i << " channel " << c;
      }
    }
  }
}

TEST_F(MessageWindowTest, ClearThenDrawDrawsNothing) {
  msg->msgAddMessage("one");
  msg->msgSetInputLine("typing");
  msg->msgClear();
  msg->msgAddMessage("two");
  EXPECT_LE(Frame(msg, "cleared").PeakInRows(0, kScreenHeight - 1), 2);
}

// The sample window (0.36..0.98 across, 0.04..0.30 down): a long radio call wraps and
// all of it, shadow included, stays inside the window.
TEST_F(MessageWindowTest, TheSampleWindowKeepsALongCallInsideItself) {
  msg->msgLoad(KESH_SAMPLE_DATA_DIR "/Flight/Radiotext.ini");
  msg->msgAddMessage("%s",
                     "Viper 1: Tower, Viper 1, ten miles out on the approach, requesting a straight in to "
                     "runway two seven, four souls on board and fuel for twenty minutes");
  Picture p = Frame(msg, "sample");
  int top = ToRow(0.04f), bottom = ToRow(0.30f), left = ToColumn(0.36f), right = ToColumn(0.98f);
  int ink = 0, lowest = 0, highest = p.height;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (p.Brightness(x, y) <= kInk) continue;
      ++ink;
      lowest = std::max(lowest, y), highest = std::min(highest, y);
      ASSERT_TRUE(x >= left && x <= right + 1 && y >= top && y <= bottom + 1) << x << "," << y;
    }
  EXPECT_GT(ink, 50);
  EXPECT_GT(lowest - highest, 8) << "lines 8 pixels apart, each 7 high with its shadow: more than one";
}

// A 4 x 4 24-bit BMP of one colour (bytes blue, green, red), written here.
void WriteFlatBmp(const std::string& path, uint8_t red, uint8_t green, uint8_t blue) {
  std::vector<uint8_t> b(54 + 4 * 4 * 3, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, uint32_t(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 4);
  put32(22, 4);
  b[26] = 1, b[28] = 24;
  put32(34, 4 * 4 * 3);
  for (size_t at = 54; at < b.size(); at += 3) b[at] = blue, b[at + 1] = green, b[at + 2] = red;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST_F(MessageWindowTest, TheBackgroundGrowsUpwardWithItsLines) {
  WriteFlatBmp(File("Back.bmp"), 0, 0, 160);
  msg->msgLoad(Window(4, kLeft, kTop, kRight, kBottom, Font(),
                      "VerticalBorder=0.01\r\nBackgroundImage=" + File("Back.bmp") + "\r\n")
                   .c_str());
  msg->msgAddMessage("one");
  msg->msgAddMessage("two");
  Picture p = Frame(msg, "background");
  // Two lines: the picture covers the window's last two line heights, full width.
  int top = ToRow(kBottom - 2 * kLine), bottom = ToRow(kBottom);
  int left = ToColumn(kLeft), right = ToColumn(kRight);
  auto blue = [&](int x, int y) { return p.At(x, y)[2] > 120 && p.At(x, y)[0] < 16; };
  // The short lines leave the right half of the window bare.
  for (int y = 0; y < p.height; ++y) {
    bool inside = y >= top + 1 && y <= bottom - 1;
    bool outside = y < top - 1 || y > bottom + 1;
    for (int x : {(left + right) / 2, right - 1}) {
      if (inside) {
        EXPECT_TRUE(blue(x, y)) << x << "," << y;
      }
      if (outside) {
        EXPECT_FALSE(blue(x, y)) << x << "," << y;
      }
    }
  }
  // Below the bottom line's text: the picture starts at the window's left edge.
  EXPECT_TRUE(blue(left + 1, bottom - 2));
  EXPECT_FALSE(blue(left - 2, bottom - 2));
  EXPECT_FALSE(blue(right + 2, bottom - 2));
}

// The real speech system finds the window at its load and hands it its subtitles as text.
TEST_F(MessageWindowTest, SubtitlesOfTheSpeechSystemShowInTheWindow) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Voicebox.dll"));
  SPCInterface* spc = coreGet<SPCInterface>(core, "SPC");
  ASSERT_TRUE(spc);
  EXPECT_EQ(2, core.interfaces.GetReferenceCount("MSG"));
  std::string speech = Write("Speech.ini",
                             "[Voicebox]\r\nMaxSpeechFragments=4\r\n"
                             "[Fragment001]\r\nName=Alpha\r\nSpeechFormat=a.wav\r\nNumVariation=1\r\n");
  spc->spcLoad(speech.c_str());
  spc->spcSetSubtitles(1);
  // A speaker whose name would read arguments if it were ever taken as a pattern.
  ASSERT_EQ(1, spc->spcBeginSentence(0, 1, 0, "Viper %s%n"));
  spc->spcAddFragment(0, 0);
  spc->spcEndSentence();
  ExpectLines(Frame(msg, "subtitle"), 1, "subtitle");
  coreRelease(core, "SPC", &spc);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Voicebox.dll"));
}

}  // namespace
