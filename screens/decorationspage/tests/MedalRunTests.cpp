// The medal screens, the credits, the high-score popup and the system menu headless through the
// real Screenframe with Displaydriver, Stickreader (scripted), Wordbank and Audiodriver, on the
// sample definitions, texts, citations and pictures of the run tree. Screen dumps (KESH_DSP_DUMP)
// list what each frame drew; KESH_SCREEN_TEST_KEEP names a folder that keeps them to look at.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "MedalScreenItems.h"
#include "MissionTestSupport.h"
#include "NullFakes.h"
#include "TestPicture.h"
#include "TestTemp.h"
#include "Text.h"
#include "interfaces/mnu.h"
#include "shell/Switches.h"

namespace fs = std::filesystem;

namespace {

// Pixels of the box brighter than `level` in every channel: light text on the dark pictures.
int lightIn(const TestPicture& p, int x0, int y0, int x1, int y1, int level = 170) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.At(x, y);
      n += c[0] > level && c[1] > level && c[2] > level;
    }
  return n;
}

// Pixels of the box that differ from its top-left corner's colour by more than 60: text drawn
// on a plain part of the picture.
int inkIn(const TestPicture& p, int x0, int y0, int x1, int y1) {
  const uint8_t* bg = p.At(x0, y0);
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.At(x, y);
      n += std::abs(c[0] - bg[0]) + std::abs(c[1] - bg[1]) + std::abs(c[2] - bg[2]) > 60;
    }
  return n;
}

// Pixels of the box within 40 of the colour in every channel.
int colourIn(const TestPicture& p, int x0, int y0, int x1, int y1, int r, int g, int b) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.At(x, y);
      n += std::abs(c[0] - r) < 40 && std::abs(c[1] - g) < 40 && std::abs(c[2] - b) < 40;
    }
  return n;
}

class NextMSN : public NullMSN {
 public:
  void msnGetNextScreen(char* b, int n) override { strCopy(b, "Decorationspage", n); }
};

class MedalRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Dir = testMakeTempDir("medalrun");
    ASSERT_FALSE(m_Dir.empty());
    for (const auto& e : fs::directory_iterator(KESH_RUN_DIR "/Menu"))
      if (e.is_regular_file()) fs::copy_file(e.path(), m_Dir + "/" + e.path().filename().string());
    mmg.pilots = m_Dir + "/PilotData";
    mmg.pilotList = m_Dir + "/PilotList.ini";
    fs::create_directories(mmg.pilots);
    capture.Attach(core.debug);
  }
  void TearDown() override {
    if (const char* keep = switchText(KeshSwitch::ScreenTestKeep); keep && *keep && fs::is_directory(m_Dir + "/dump"))
      fs::copy(m_Dir + "/dump", keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all(m_Dir);
  }
  void Pilot(const std::string& name) { medaltest::usePilot(mmg, name); }
  // Runs the menus from `start` with the scripted input; answers mnuRun's result.
  int Run(const char* start, const std::string& script) {
    missiontest::writeFile(m_Dir + "/input.txt", script);
    setenv("KESH_INPUT_SCRIPT", (m_Dir + "/input.txt").c_str(), 1);
    fs::remove_all(m_Dir + "/dump");
    setenv("KESH_DSP_DUMP", (m_Dir + "/dump").c_str(), 1);
    EXPECT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    core.interfaces.ifmRegisterInterface("MMG", static_cast<MMGInterface*>(&mmg), nullptr);
    core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&msn), nullptr);
    for (const char* m : kModules) EXPECT_EQ(1, core.dll.dllLoadLibrary(m)) << m;
    core.files.fmgAppendCatalog((m_Dir + "/MenuText.cat").c_str());
    int result = -1;
    auto* mnu = coreGet<MNUInterface>(core, "MNU");
    if (mnu) result = mnu->mnuRun(m_Dir.c_str(), "Screenframe.ini", start);
    coreRelease(core, "MNU", &mnu);
    for (int i = int(std::size(kModules)) - 1; i >= 0; --i) core.dll.dllFreeLibrary(kModules[i]);
    core.files.fmgRemoveCatalog((m_Dir + "/MenuText.cat").c_str());
    core.interfaces.ifmUnregisterInterface("MSN");
    core.interfaces.ifmUnregisterInterface("MMG");
    coreShutdown(core);
    unsetenv("KESH_INPUT_SCRIPT");
    unsetenv("KESH_DSP_DUMP");
    return result;
  }
  struct Frame {
    std::string listing;
    TestPicture picture;
  };
  // The frames the last run drew, oldest first: what each listed and its picture.
  std::vector<Frame> Frames() const {
    std::vector<std::string> names;
    if (fs::is_directory(m_Dir + "/dump"))
      for (const auto& e : fs::directory_iterator(m_Dir + "/dump"))
        if (e.path().extension() == ".txt") names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    std::vector<Frame> out;
    for (const std::string& n : names)
      out.push_back({missiontest::readFile(n), testReadPicture(n.substr(0, n.size() - 4) + ".bmp")});
    return out;
  }
  // The index of the first frame from `from` on whose listing holds the text; -1 when none.
  static int Find(const std::vector<Frame>& frames, const std::string& text, int from = 0) {
    for (int i = std::max(from, 0); i < int(frames.size()); ++i)
      if (frames[size_t(i)].listing.find(text) != std::string::npos) return i;
    return -1;
  }
  bool Logged(const std::string& text) const { return missiontest::loggedPart(capture, text); }
  std::string Log() const {
    std::string all;
    for (const auto& l : capture.lines) all += l + "\n";
    return all;
  }

  static constexpr const char* kModules[] = {"Stickreader.dll", "Audiodriver.dll", "Wordbank.dll", "Displaydriver.dll",
                                             "Screenframe.dll"};
  std::string m_Dir;
  CoreServices core;
  DebugCapture capture;
  missiontest::FakeMMG mmg;
  NextMSN msn;
};

// The view of the cross: the medal case behind, the cross (gold at its middle, 60,105 of the
// picture at 40,100) with the magenta around it keyed out, the citation's lines to the right.
void ExpectCrossView(const TestPicture& p) {
  ASSERT_EQ(640, p.width);
  EXPECT_EQ(0xD4AA3Cu, p.Colour(100, 205)) << "the cross's gold";
  EXPECT_EQ(0xF0F0F0u, p.Colour(100, 120)) << "the ribbon's white stripe";
  EXPECT_EQ(0, colourIn(p, 40, 100, 160, 260, 255, 0, 255)) << "no magenta round the medal";
  EXPECT_GT(lightIn(p, 200, 60, 616, 210), 500) << "the citation";
  EXPECT_EQ(0, lightIn(p, 200, 260, 616, 440)) << "nothing under its nine lines";
}

TEST_F(MedalRunTest, TheMedalListOpensTheViewOfTheChosenRowAndTheViewReturns) {
  Pilot("sample");
  // Row 0 (the newest, the cross) under the mouse; the view; a key back to the list; Escape
  // there goes back past both, to where the list came from: nothing, so the menus end.
  EXPECT_EQ(1, Run("Decorationspage", "@20 mouse 100 88\n@24 click 100 88\n@60 tap KEY_SPACE\n@100 tap KEY_ESCAPE\n"
                                      "@140 quit\n"));
  EXPECT_TRUE(Logged("...last menu name not specified!")) << "the history held neither\n" << Log();
  EXPECT_EQ(1, std::count_if(capture.lines.begin(), capture.lines.end(), [](const std::string& l) {
              return l.find("Loading Menu Surface Ribbonpage") != std::string::npos;
            })) << "the view once, not again on Escape\n" << Log();
  auto frames = Frames();
  int list = Find(frames, "ANIMATION \"Cursor.bmp\" 100,88 ");
  ASSERT_GE(list, 0) << Log();
  ASSERT_NE(std::string::npos, frames[size_t(list)].listing.find("TEXT \"Medals of Aino Virta\" 24,30 "));
  const TestPicture& table = frames[size_t(list)].picture;
  ASSERT_EQ(640, table.width);
  // Two rows of 24 pixels from y 80: medal, service at 274, date right-aligned at 604.
  for (int row = 0; row < 3; ++row) {
    int y = 84 + 24 * row;
    EXPECT_EQ(row < 2, inkIn(table, 290, y, 370, y + 16) > 20) << "the service of row " << row;
    EXPECT_EQ(row < 2, inkIn(table, 528, y, 606, y + 16) > 20) << "the date of row " << row;
  }
  EXPECT_GT(colourIn(table, 24, 84, 130, 100, 255, 220, 120), 20) << "the row under the mouse is lit";
  EXPECT_EQ(0, colourIn(table, 24, 108, 130, 124, 255, 220, 120));
  int view = Find(frames, "IMAGE \"BlueMedalCase.bmp\"", list);
  ASSERT_GT(view, list) << "the view of the newest award\n" << Log();
  ExpectCrossView(frames[size_t(view)].picture);
  EXPECT_GT(Find(frames, "TEXT \"Medals of Aino Virta\"", view), view) << "the key returns to the list";
}

TEST_F(MedalRunTest, TheAwardScreenShowsTheNewestAwardAndMovesOnToTheNextScreen) {
  Pilot("sample");
  EXPECT_EQ(1, Run("Honorpage", "@30 tap KEY_SPACE\n@100 quit\n"));
  auto frames = Frames();
  int award = Find(frames, "IMAGE \"BlueMedalCase.bmp\"");
  ASSERT_EQ(0, award) << Log();
  ExpectCrossView(frames[0].picture);
  EXPECT_GT(Find(frames, "TEXT \"Medals of Aino Virta\""), 0) << "on to the manager's next screen\n" << Log();
}

TEST_F(MedalRunTest, TheCreditsShowTheirFirstPageAndTheNoticeTextsAndAKeyGoesBack) {
  EXPECT_EQ(1, Run("CreditsScreen", "@40 tap KEY_SPACE\n@200 quit\n"));
  EXPECT_TRUE(Logged("...last menu name not specified! - Exiting out of menu system instead...")) << "back, with no menu before";
  auto frames = Frames();
  ASSERT_FALSE(frames.empty());
  const Frame& f = frames[0];
  EXPECT_NE(std::string::npos, f.listing.find("TEXT \"Talvora (c) 2026\" 3,478 ")) << f.listing;
  EXPECT_NE(std::string::npos, f.listing.find(" 637,478 ")) << "the build stamp\n" << f.listing;
  // "TALVORA" centred at x 319 on the first line, page 1's "Sample data" not on the screen.
  EXPECT_GT(lightIn(f.picture, 280, 20, 360, 40), 30) << "the title";
  EXPECT_EQ(0, lightIn(f.picture, 0, 20, 270, 40)) << "centred";
  EXPECT_GT(lightIn(f.picture, 220, 180, 420, 330), 300) << "the teams, 8 lines down";
}

TEST_F(MedalRunTest, TheSystemMenuEndsTheMenusWithItemFiveAndTheHighScorePopupShowsTheCallsign) {
  // The popup's Quit button (item 5): the menus end there, long before the script's quit.
  EXPECT_EQ(1, Run("SystemMenu", "@20 mouse 320 210\n@24 click 320 210\n@300 quit\n"));
  auto frames = Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_NE(std::string::npos, frames.back().listing.find("TEXT \"Quit\" 320,210 ")) << frames.back().listing;
  EXPECT_FALSE(Logged("last menu name not specified")) << "ended by the message, not by going back";

  Pilot("none");
  Run("HighScorePopup", "@30 tap KEY_ESCAPE\n@60 quit\n");
  frames = Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_NE(std::string::npos, frames[0].listing.find("TEXT \"Callsign\"")) << frames[0].listing;
  // The callsign's yellow text in the edit field at 220,225.
  EXPECT_GT(colourIn(frames[0].picture, 220, 225, 270, 251, 255, 220, 120), 10) << "Kettu in the field";
}

}  // namespace
