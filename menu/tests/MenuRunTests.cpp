// The real Screenframe loaded by name with the real Displaydriver, Stickreader (scripted),
// Wordbank, Fader and Audiodriver, running fixture screens whose Probepage logs what happened.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "ScrollBar.h"
#include "interfaces/mnu.h"

namespace fs = std::filesystem;

namespace {

class MenuRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kesh-menu-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    m_Dir = pattern;
    for (const char* f : {"Screenframe.ini", "MenuData.cat", "MenuText.cat"})
      fs::copy_file(std::string(KESH_RUN_DIR) + "/Menu/" + f, m_Dir + "/" + f);
    capture.Attach(core.debug);
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  // Runs the menus on screen [Probe] (the body of Probe.ini) with the scripted input;
  // answers mnuRun's result.
  int Run(const std::string& screen, const std::string& script) {
    std::ofstream(m_Dir + "/Probe.ini", std::ios::binary) << screen;
    std::ofstream(m_Dir + "/input.txt") << script;
    setenv("KESH_INPUT_SCRIPT", (m_Dir + "/input.txt").c_str(), 1);
    EXPECT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    core.files.fmgSetBaseDirectory((m_Dir + "/").c_str());
    const char* modules[] = {"Stickreader.dll", "Audiodriver.dll", "Wordbank.dll", "Displaydriver.dll", "Fader.dll",
                             "Screenframe.dll"};
    for (const char* m : modules) EXPECT_EQ(1, core.dll.dllLoadLibrary(m)) << m;
    core.files.fmgAppendCatalog((m_Dir + "/MenuText.cat").c_str());
    // Screen modules come from the system folder; the probe lives with the test modules.
    core.dll.dllSetDirectory(KESH_TEST_MODULE_DIR);
    auto* mnu = coreGet<MNUInterface>(core, "MNU");
    int result = mnu ? mnu->mnuRun(m_Dir.c_str(), "Screenframe.ini", "Probe") : -1;
    coreRelease(core, "MNU", &mnu);
    for (int i = 5; i >= 0; --i) core.dll.dllFreeLibrary(modules[i]);
    core.files.fmgRemoveCatalog((m_Dir + "/MenuText.cat").c_str());
    coreShutdown(core);
    unsetenv("KESH_INPUT_SCRIPT");
    return result;
  }
  bool Logged(const std::string& text) const { return capture.Contains(text); }
  std::string Log() const {
    std::string all;
    for (const auto& l : capture.lines) all += l + "\n";
    return all;
  }

  std::string m_Dir;
  CoreServices core;
  DebugCapture capture;
};

// One button at 100,100 (200 x 50) whose click does what the probe's Item001 says.
std::string buttonScreen(const std::string& action, const std::string& extra = "") {
  return "[Probe]\r\nBackgroundImage=MainBackground.bmp\r\nMenuCodeDLL=Probepage.dll\r\nMenuItem001=Button\r\n" +
         extra + "[Button]\r\nMenuItemType=HOTSPOT\r\nPosition=100,100\r\nWidth=200\r\nHeight=50\r\n"
                 "DestinationMenu=Probe\r\n[Probepage]\r\nItem001=" + action + "\r\n";
}
const char* kClick = "@3 mouse 150 125\n@6 click 150 125\n";

TEST_F(MenuRunTest, AClickOnAButtonEndsTheMenuPhaseAsItsModuleSays) {
  EXPECT_EQ(0, Run(buttonScreen("FLY"), std::string(kClick) + "@200 quit\n")) << Log();
  EXPECT_TRUE(Logged("Probepage: item 1 pressed: FLY")) << Log();
  EXPECT_EQ(1, Run(buttonScreen("QUIT"), std::string(kClick) + "@200 quit\n")) << Log();
}

TEST_F(MenuRunTest, MessageBoxesAnswerTheirKeysAndClicks) {
  struct Case {
    const char* action;
    const char* keys;
    const char* answer;
  } cases[] = {
      {"MESSAGEBOX6", "@20 tap KEY_ENTER\n", "Probepage: message box 6 answered 4"},
      {"MESSAGEBOX6", "@20 tap KEY_ESCAPE\n", "Probepage: message box 6 answered 5"},
      {"MESSAGEBOX6", "@20 tap KEY_Y\n", "Probepage: message box 6 answered 4"},
      {"MESSAGEBOX6", "@20 tap KEY_N\n", "Probepage: message box 6 answered 5"},
      {"MESSAGEBOX3", "@20 tap KEY_ESCAPE\n", "Probepage: message box 3 answered 6"},
      // Set 3 shows buttons 1 and 7 at a third and two thirds of the box's width (300 from
      // 170): the first under 270, in the lower third of the box.
      {"MESSAGEBOX3", "@20 mouse 270 265\n@24 click 270 265\n", "Probepage: message box 3 answered 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.keys);
    capture.Clear();
    EXPECT_EQ(1, Run(buttonScreen(c.action), std::string(kClick) + c.keys + "@60 quit\n"));
    EXPECT_TRUE(Logged(c.answer)) << Log();
  }
}

TEST_F(MenuRunTest, AMessageBoxLeftOpenWhenTheProgramEndsAnswersEscape) {
  EXPECT_EQ(1, Run(buttonScreen("MESSAGEBOX7"), std::string(kClick) + "@20 quit\n"));
  EXPECT_TRUE(Logged("Probepage: message box 7 answered 6")) << Log();
}

TEST_F(MenuRunTest, TheInputBoxReturnsTypedTextOrLeavesTheBufferOnCancel) {
  capture.Clear();
  // A click past the default text puts the cursor at its end; typing goes on from there.
  std::string typed = "@20 mouse 440 238\n@24 click 440 238\n@30 tap KEY_A\n@32 tap KEY_B\n@36 tap KEY_ENTER\n";
  EXPECT_EQ(1, Run(buttonScreen("INPUTBOX"), std::string(kClick) + typed + "@80 quit\n"));
  EXPECT_TRUE(Logged("Probepage: input box answered 1 \"defaultab\"")) << Log();
  capture.Clear();
  EXPECT_EQ(1, Run(buttonScreen("INPUTBOX"), std::string(kClick) + "@20 tap KEY_ESCAPE\n@60 quit\n"));
  EXPECT_TRUE(Logged("Probepage: input box answered 0 \"untouched\"")) << Log();
}

// A posted result of 0 steers nothing and fades nothing: the screen must still hear the
// player afterwards (input was switched off by the post and only a fade-in gave it back).
TEST_F(MenuRunTest, AResultOfZeroLeavesTheScreenListening) {
  EXPECT_EQ(0, Run(buttonScreen("FLY", "\r\n") + "AutoMessage=0,0\r\n", std::string(kClick) + "@200 quit\n"))
      << Log();
  EXPECT_TRUE(Logged("Probepage: auto message 0 0"));
  EXPECT_TRUE(Logged("Probepage: item 1 pressed: FLY")) << Log();
}

// FadeTime 0 (the sample's) ends every fade in its start; a run must not wait on the fader.
TEST_F(MenuRunTest, AMenuWithoutFadeTimeOpensAndClosesScreensAtOnce) {
  std::string screen = buttonScreen("OPEN") + "[Popup]\r\nMenuType=POPUP_MENU\r\nPosition=100,50\r\n"
                       "BackgroundImage=PopupPanel.bmp\r\n";
  screen.replace(screen.find("DestinationMenu=Probe"), 21, "DestinationMenu=Popup");
  EXPECT_EQ(1, Run(screen, std::string(kClick) + "@40 quit\n")) << Log();
  EXPECT_TRUE(Logged("Loading Menu Surface Popup...")) << Log();
}

TEST(ScrollBar, NoMoreRowsThanFitGivesAKnobThatFillsTheTrack) {
  ScrollBarClass bar;
  bar.Attach(1, nullptr, {0, 0, 100, 100}, 0, 0);
  struct Case {
    int rows, visible;
    float perRow;
    int knob;
  } cases[] = {{4, 4, 0.0f, 100}, {3, 4, 0.0f, 100}, {1, 1, 0.0f, 100}, {10, 5, 10.0f, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    bar.SetRows(c.rows, c.visible, 30);
    EXPECT_FLOAT_EQ(c.perRow, bar.GetPixelsPerRow());
    EXPECT_EQ(c.knob, bar.GetKnobLength());
    bar.SetTopRow(99);
    EXPECT_EQ(std::max(c.rows - c.visible, 0), bar.GetTopRow());
  }
}

}  // namespace
