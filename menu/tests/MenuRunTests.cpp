// The real Screenframe loaded by name with the real Displaydriver, Stickreader (scripted),
// Wordbank, Fader and Audiodriver, running fixture screens whose Probepage logs what happened;
// the screen dumps (KESH_DSP_DUMP) show what the player saw.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "ProbeColours.h"
#include "ScrollBar.h"
#include "TestPicture.h"
#include "TestTemp.h"
#include "interfaces/mnu.h"
#include "interfaces/txt.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One composed screen the display wrote: the shown objects, bottom to top, and the picture.
struct Frame {
  std::string listing;
  std::string picture;
};

struct Rgb {
  int r, g, b;
};
Rgb pixel(const TestPicture& p, int x, int y) {
  const uint8_t* c = p.At(x, y);
  return {c[0], c[1], c[2]};
}
bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
Rgb rgbOf(uint32_t packed) { return {int(packed >> 16 & 255), int(packed >> 8 & 255), int(packed & 255)}; }
// Pixels of [x0, x1) x [y0, y1) within tolerance of the colour.
int countNear(const TestPicture& p, int x0, int x1, int y0, int y1, Rgb colour, int tolerance) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += near(pixel(p, x, y), colour, tolerance);
  return n;
}

class MenuRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Dir = testMakeTempDir("menu");
    ASSERT_FALSE(m_Dir.empty());
    for (const char* f : {"Screenframe.ini", "MenuData.cat", "MenuText.cat"})
      fs::copy_file(std::string(KESH_RUN_DIR) + "/Menu/" + f, m_Dir + "/" + f);
    fs::copy_file(MENU_TEST_TEXTS, m_Dir + "/ProbeText.str");
    capture.Attach(core.debug);
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  // What a test does with the modules loaded, right before and after mnuRun.
  struct Hooks {
    std::function<void()> before, after;
  };

  // Runs the menus from screen `start` of Probe.ini (the body given) with the scripted input;
  // answers mnuRun's result. With dumps on, every composed screen goes to the folder dump/.
  int Run(const std::string& screen, const std::string& script, const Hooks& hooks = {},
          const char* start = "Probe") {
    std::ofstream(m_Dir + "/Probe.ini", std::ios::binary) << screen;
    std::ofstream(m_Dir + "/input.txt") << script;
    setenv("KESH_INPUT_SCRIPT", (m_Dir + "/input.txt").c_str(), 1);
    if (m_Dumps) setenv("KESH_DSP_DUMP", (m_Dir + "/dump").c_str(), 1);
    EXPECT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    core.files.fmgSetBaseDirectory((m_Dir + "/").c_str());
    const char* modules[] = {"Stickreader.dll", "Audiodriver.dll", "Wordbank.dll", "Displaydriver.dll", "Fader.dll",
                             "Screenframe.dll"};
    for (const char* m : modules)
      if (m_WithFader || strcmp(m, "Fader.dll")) {
        EXPECT_EQ(1, core.dll.dllLoadLibrary(m)) << m;
      }
    core.files.fmgAppendCatalog((m_Dir + "/MenuText.cat").c_str());
    // Screen modules come from the system folder; the probe lives with the test modules.
    core.dll.dllSetDirectory(KESH_TEST_MODULE_DIR);
    if (hooks.before) hooks.before();
    auto* mnu = coreGet<MNUInterface>(core, "MNU");
    int result = mnu ? mnu->mnuRun(m_Dir.c_str(), m_Startup.c_str(), start) : -1;
    char reason[512] = "unchanged";
    if (mnu) m_StartFailure = mnu->mnuGetStartFailure(reason, sizeof reason);
    coreRelease(core, "MNU", &mnu);
    if (hooks.after) hooks.after();
    for (int i = 5; i >= 0; --i)
      if (m_WithFader || i != 4) core.dll.dllFreeLibrary(modules[i]);
    core.files.fmgRemoveCatalog((m_Dir + "/MenuText.cat").c_str());
    coreShutdown(core);
    unsetenv("KESH_INPUT_SCRIPT");
    unsetenv("KESH_DSP_DUMP");
    return result;
  }
  bool Logged(const std::string& text) const { return capture.Contains(text); }
  bool LoggedPart(const std::string& text) const {
    for (const std::string& line : capture.lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::string Log() const {
    std::string all;
    for (const auto& l : capture.lines) all += l + "\n";
    return all;
  }
  // The screens the last run composed, in order.
  std::vector<Frame> Frames() const {
    std::vector<std::string> names;
    if (fs::is_directory(m_Dir + "/dump"))
      for (const auto& e : fs::directory_iterator(m_Dir + "/dump"))
        if (e.path().extension() == ".txt") names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    std::vector<Frame> frames;
    for (const std::string& n : names) frames.push_back({readFile(n), n.substr(0, n.size() - 4) + ".bmp"});
    return frames;
  }
  // A fresh dump folder for the next run.
  void DumpScreens() {
    m_Dumps = true;
    fs::remove_all(m_Dir + "/dump");
  }
  // The text manager of the run, for a hook.
  void WithTexts(const std::function<void(TXTInterface*)>& use) {
    auto* txt = coreGet<TXTInterface>(core, "TXT");
    ASSERT_TRUE(txt);
    use(txt);
    coreRelease(core, "TXT", &txt);
  }

  // Replaces a text of the start-up file the next runs read.
  void EditStartup(const std::string& from, const std::string& to) {
    std::string ini = readFile(m_Dir + "/Screenframe.ini");
    size_t at = ini.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    ini.replace(at, from.size(), to);
    std::ofstream(m_Dir + "/Screenframe.ini", std::ios::binary) << ini;
  }

  std::string m_Dir;
  std::string m_Startup = "Screenframe.ini";
  std::string m_StartFailure;  // what mnuGetStartFailure told after the last run
  bool m_WithFader = true;
  bool m_Dumps = false;
  CoreServices core;
  DebugCapture capture;
};

// The styles the fixture screens share.
const char* kStyles =
    "[EditText]\nTextFontName=Arial\nTextSize=16\nTextColor=220,220,220\nTextAlignment=LEFT VCENTER\n"
    "[RowText]\nTextFontName=Arial\nTextSize=16\nTextColor=220,220,220\nTextAlignment=LEFT TOP\n"
    "[EditStyle]\nTextSetting=EditText\nHasBackground=TRUE\nFill=1\nFillColor=20,24,40\n"
    "[ClearEditStyle]\nTextSetting=EditText\n"
    "[ListStyle]\nTextSetting=EditText\nHasScrollArea=TRUE\nHasScrollBar=TRUE\nScrollBarColor=200,200,200\n"
    "ScrollBarBackgroundColor=60,60,60\nHasBackground=TRUE\nFill=1\nFillColor=20,24,40\n"
    "[BarStyle]\nHasScrollBar=TRUE\nScrollBarColor=200,200,200\nScrollBarBackgroundColor=60,60,60\n"
    "[SliderStyle]\nBackgroundImage=SliderTrack.bmp\nFillImage=SliderFill.bmp\nKnobNormal=Knob.bmp\n"
    "KnobOver=KnobOver.bmp\nKnobDown=KnobDown.bmp\nNumStops=11\n"
    "[OneStopSlider]\nKnobNormal=Knob.bmp\nNumStops=1\n"
    "[ButtonText]\nTextFontName=Arial\nTextSize=18\nTextBold=TRUE\nTextColor=200,200,210\n"
    "TextAlignment=CENTER VCENTER\n"
    "[PressLook]\nMouseOverColor=255,220,120\nMouseDownColor=255,160,60\n";

// A screen of the probe module: its items (each "Name" with its section body), then the
// [Probepage] keys.
std::string probeScreen(const std::vector<std::pair<std::string, std::string>>& items, const std::string& probe,
                        const std::string& screenKeys = "") {
  std::string ini = "[Probe]\nBackgroundImage=MainBackground.bmp\nMenuCodeDLL=Probepage.dll\n" + screenKeys;
  char key[32];
  for (size_t i = 0; i < items.size(); ++i) {
    snprintf(key, sizeof key, "MenuItem%03d=", int(i + 1));
    ini += key + items[i].first + "\n";
  }
  for (const auto& [name, body] : items) ini += "[" + name + "]\n" + body;
  return ini + "[Probepage]\n" + probe + kStyles;
}

// One button at 100,100 (200 x 50) whose click does what the probe's Item001 says.
std::string buttonScreen(const std::string& action, const std::string& extra = "") {
  return "[Probe]\r\nBackgroundImage=MainBackground.bmp\r\nMenuCodeDLL=Probepage.dll\r\nMenuItem001=Button\r\n" +
         extra + "[Button]\r\nMenuItemType=HOTSPOT\r\nPosition=100,100\r\nWidth=200\r\nHeight=50\r\n"
                 "DestinationMenu=Probe\r\n[Probepage]\r\nItem001=" + action + "\r\n";
}
const char* kClick = "@3 mouse 150 125\n@6 click 150 125\n";

// Script lines from a list of commands, one every `every` calls from call `from`.
std::string everyFew(int from, int every, const std::vector<std::string>& commands) {
  std::string script;
  for (size_t i = 0; i < commands.size(); ++i)
    script.append("@").append(std::to_string(from + int(i) * every)).append(" ").append(commands[i]).append("\n");
  return script;
}

TEST_F(MenuRunTest, AClickOnAButtonEndsTheMenuPhaseAsItsModuleSays) {
  EXPECT_EQ(0, Run(buttonScreen("FLY"), std::string(kClick) + "@200 quit\n")) << Log();
  EXPECT_TRUE(Logged("Probepage: item 1 pressed: FLY")) << Log();
  EXPECT_EQ(1, Run(buttonScreen("QUIT"), std::string(kClick) + "@200 quit\n")) << Log();
}

// The pointer reaches the screen's last pixels: a button in the bottom-right corner takes a
// click there.
TEST_F(MenuRunTest, ThePointerReachesTheLastPixelsOfTheScreen) {
  // With a cursor of its own: its size must not shorten the pointer's range.
  std::string corner = buttonScreen("FLY", "MouseAnimation=Arrow\r\n") +
                       "[Arrow]\nAnimationFilename=Cursor.bmp\nNumFrames=1\nTransparentBackground=TRUE\n";
  corner.replace(corner.find("Position=100,100\r\nWidth=200\r\nHeight=50"), 38, "Position=632,472\r\nWidth=8\r\nHeight=8");
  EXPECT_EQ(0, Run(corner, "@3 mouse 637 477\n@6 click 637 477\n@200 quit\n")) << Log();
  EXPECT_TRUE(Logged("Probepage: item 1 pressed: FLY")) << Log();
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

// Notices handed in before the run stand over the first screen, one box at a time, each once:
// Enter takes the first away, a click on OK the second, and then the screen hears the player.
TEST_F(MenuRunTest, NoticesShowOverTheFirstScreenOneAtATimeAndOnce) {
  DumpScreens();
  Hooks hooks;
  hooks.before = [&] {
    auto* mnu = coreGet<MNUInterface>(core, "MNU");
    ASSERT_TRUE(mnu);
    mnu->mnuAddNotice("Options.ini is damaged: kept as Options.ini.bad.");
    mnu->mnuAddNotice("");
    mnu->mnuAddNotice("startup.ini is damaged: a new one is made.");
    coreRelease(core, "MNU", &mnu);
  };
  // Set 2's one button at half the box's width (300 from 170), in its lower third.
  EXPECT_EQ(0, Run(buttonScreen("FLY"), "@20 tap KEY_ENTER\n@40 mouse 320 265\n@44 click 320 265\n" +
                                            std::string("@60 mouse 150 125\n@64 click 150 125\n@200 quit\n"),
                   hooks));
  EXPECT_TRUE(Logged("Probepage: item 1 pressed: FLY")) << Log();
  std::vector<int> shown;  // per frame: 1 the first notice, 2 the second, 0 none
  for (const Frame& f : Frames())
    shown.push_back(f.listing.find("TEXT \"Options.ini is damaged") != std::string::npos   ? 1
                    : f.listing.find("TEXT \"startup.ini is damaged") != std::string::npos ? 2
                                                                                            : 0);
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  // The screen first, the two boxes in turn (the screen may show for a frame between them),
  // the screen last.
  std::vector<int> boxes;
  std::copy_if(shown.begin(), shown.end(), std::back_inserter(boxes), [](int n) { return n != 0; });
  EXPECT_EQ((std::vector<int>{1, 2}), boxes);
  EXPECT_EQ(0, shown.front());
  EXPECT_EQ(0, shown.back());
}

TEST_F(MenuRunTest, AMessageBoxLeftOpenWhenTheProgramEndsAnswersEscape) {
  EXPECT_EQ(1, Run(buttonScreen("MESSAGEBOX7"), std::string(kClick) + "@20 quit\n"));
  EXPECT_TRUE(Logged("Probepage: message box 7 answered 6")) << Log();
}

TEST_F(MenuRunTest, TheInputBoxReturnsTypedTextOrLeavesTheBufferOnCancel) {
  capture.Clear();
  DumpScreens();
  // A click past the default text puts the cursor at its end; typing goes on from there.
  std::string typed = "@20 mouse 440 238\n@24 click 440 238\n@30 tap KEY_A\n@32 tap KEY_B\n@36 tap KEY_ENTER\n";
  EXPECT_EQ(1, Run(buttonScreen("INPUTBOX"), std::string(kClick) + typed + "@80 quit\n"));
  EXPECT_TRUE(Logged("Probepage: input box answered 1 \"defaultab\"")) << Log();
  // What the player saw last before Enter: the box with its prompt, the field (its own surface
  // at 190,225, 260 x 26) and the two buttons above the box, the typed text in the field.
  std::vector<Frame> frames = Frames();
  const Frame* typing = nullptr;
  for (const Frame& f : frames)
    if (f.listing.find("TEXT \"Probe prompt\" ") != std::string::npos) typing = &f;
  ASSERT_TRUE(typing) << (frames.empty() ? "" : frames.back().listing);
  const std::string& shown = typing->listing;
  size_t box = shown.find("SURFACE \"\" 170,160 0,0,300,160 ");
  ASSERT_NE(std::string::npos, box) << shown;
  for (const char* text : {"SURFACE \"\" 190,225 0,0,260,26 ", "TEXT \"OK\" 260,290 ", "TEXT \"Cancel\" 380,290 "})
    EXPECT_LT(box, shown.find(text)) << text << " above the box\n" << shown;
  TestPicture seen = testReadPicture(typing->picture);
  ASSERT_EQ(640, seen.width);
  EXPECT_GT(countNear(seen, 191, 449, 226, 250, {20, 24, 40}, 6), 3000) << "the field's face";
  int letters = 0;
  for (int y = 228; y < 249; ++y)
    for (int x = 192; x < 448; ++x) letters += pixel(seen, x, y).r > 150 && pixel(seen, x, y).g > 150;
  EXPECT_GT(letters, 60) << "the text in the field";
  EXPECT_GT(countNear(seen, 245, 275, 282, 299, {240, 240, 240}, 40), 15) << "the OK button's letters";
  capture.Clear();
  EXPECT_EQ(1, Run(buttonScreen("INPUTBOX"), std::string(kClick) + "@20 tap KEY_ESCAPE\n@60 quit\n"));
  EXPECT_TRUE(Logged("Probepage: input box answered 0 \"untouched\"")) << Log();
  // Enter at once accepts the offered text.
  capture.Clear();
  EXPECT_EQ(1, Run(buttonScreen("INPUTBOX"), std::string(kClick) + "@20 tap KEY_ENTER\n@60 quit\n"));
  EXPECT_TRUE(Logged("Probepage: input box answered 1 \"default\"")) << Log();
}

// A box that cannot be shown answers at once (the message box -1, the input box 0 with the
// buffer as it was); an input box open when the program must end answers Cancel.
TEST_F(MenuRunTest, BoxesThatCannotBeShownOrAreLeftOpenAnswerAtOnce) {
  const std::string startup = readFile(m_Dir + "/Screenframe.ini");
  struct Case {
    const char* from;
    const char* to;
    const char* action;
    const char* answer;
  } cases[] = {
      {"Width=300\nHeight=140", "Width=300\nHeight=0", "MESSAGEBOX6", "Probepage: message box 6 answered -1"},
      {"Width=300\nHeight=160", "Width=300\nHeight=0", "INPUTBOX", "Probepage: input box answered 0 \"untouched\""},
      {nullptr, nullptr, "INPUTBOX", "Probepage: input box answered 0 \"untouched\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + (c.from ? c.from : "left open"));
    capture.Clear();
    std::ofstream(m_Dir + "/Screenframe.ini", std::ios::binary) << startup;
    if (c.from) EditStartup(c.from, c.to);
    // Shown or not, the click's box has answered before the program is asked to end.
    EXPECT_EQ(1, Run(buttonScreen(c.action), std::string(kClick) + "@30 quit\n")) << Log();
    EXPECT_TRUE(Logged(c.answer)) << Log();
    if (c.from) {
      int quitAt = -1, answerAt = -1;
      for (size_t i = 0; i < capture.lines.size(); ++i) {
        if (capture.lines[i].find(": quit (line ") != std::string::npos && quitAt < 0) quitAt = int(i);
        if (capture.lines[i].find(c.answer) != std::string::npos) answerAt = int(i);
      }
      EXPECT_LT(answerAt, quitAt) << Log();
    }
  }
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

// Without a fader the menus run as with fades of no time: screens open and close at once.
TEST_F(MenuRunTest, WithoutAFaderScreensStillOpenAndClose) {
  m_WithFader = false;
  // The pop-up's item 2 (at 100,50 on the screen) closes it.
  std::string screen = buttonScreen("OPEN") + "Item002=CLOSE\r\n[Popup]\r\nMenuType=POPUP_MENU\r\nPosition=100,50\r\n"
                       "BackgroundImage=PopupPanel.bmp\r\nMenuCodeDLL=Probepage.dll\r\nMenuItem001=Note\r\n"
                       "MenuItem002=Closer\r\n[Note]\r\nMenuItemType=TEXT\r\n[Closer]\r\nMenuItemType=HOTSPOT\r\n"
                       "Position=0,0\r\nWidth=200\r\nHeight=50\r\nDestinationMenu=Probe\r\n";
  screen.replace(screen.find("DestinationMenu=Probe"), 21, "DestinationMenu=Popup");
  // Open the pop-up, close it, open it again.
  std::string script = std::string(kClick) + "@12 mouse 150 75\n@15 click 150 75\n@20 mouse 150 125\n@23 click 150 125\n"
                       "@40 quit\n";
  EXPECT_EQ(1, Run(screen, script)) << Log();
  int opened = 0;
  for (const std::string& line : capture.lines) opened += line == "Loading Menu Surface Popup...";
  EXPECT_EQ(2, opened) << Log();
  EXPECT_TRUE(Logged("Probepage: item 2 pressed: CLOSE")) << Log();
}

// A replace without a destination fades nothing; the screen must still take the next click.
TEST_F(MenuRunTest, AReplaceWithoutDestinationLeavesTheScreenListening) {
  std::string screen = buttonScreen("REPLACE");
  screen.erase(screen.find("DestinationMenu=Probe\r\n"), 23);
  EXPECT_EQ(1, Run(screen, std::string(kClick) + "@12 click 150 125\n@18 click 150 125\n@40 quit\n")) << Log();
  int presses = 0;
  for (const std::string& line : capture.lines) presses += line == "Probepage: item 1 pressed: REPLACE";
  EXPECT_EQ(3, presses) << Log();
}

// Screen modules come from the system folder only, by the bare name or a ".dll" name. A name
// that points anywhere else is refused; a module that is not there leaves its screen running
// without it, its buttons dead, and says which file was looked for.
TEST_F(MenuRunTest, AScreenModuleIsTakenOnlyFromTheSystemFolder) {
  struct Case {
    const char* name;
    bool loads;
    std::string logged;
  } cases[] = {
      {"Probepage.dll", true, "Probepage: init"},
      {"Probepage", true, "Probepage: init"},
      {"../test-modules/Probepage.dll", false,
       "...screen module ../test-modules/Probepage.dll refused: only a file of the system folder may be named"},
      {"..\\test-modules\\Probepage.dll", false, " refused: only a file of the system folder may be named"},
      {"C:Probepage.dll", false, " refused: only a file of the system folder may be named"},
      {"Nothere.dll", false,
       "...screen Probe runs without its module: unable to load " + std::string(KESH_TEST_MODULE_DIR) +
           "/Nothere.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture.Clear();
    std::string screen = buttonScreen("FLY");
    screen.replace(screen.find("Probepage.dll"), 13, c.name);
    EXPECT_EQ(c.loads ? 0 : 1, Run(screen, std::string(kClick) + "@60 quit\n")) << Log();
    EXPECT_TRUE(LoggedPart(c.logged)) << Log();
    EXPECT_EQ(c.loads, Logged("Probepage: init"));
  }
}

// mnuRun answers 1 for a quit and for menus that could not start at all; only the second leaves
// a reason, which the next run that starts clears.
TEST_F(MenuRunTest, MenusThatCannotStartGiveTheirReason) {
  const std::string startup = readFile(m_Dir + "/Screenframe.ini");
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    const char* start;
    std::string reason;  // how it begins; "" for none
  } cases[] = {
      {"Nothere.ini", "", "", "Probe", "...menu system start-up file "},
      {"Screenframe.ini", "Width=640", "Width=0", "Probe",
       "...unable to initialize the display for the menus (0 x 480, 16-bit)!"},
      {"Screenframe.ini", "StartMenu=MainScreen", "StartMenu=", "", "...no start menu is named ([Screenframe] StartMenu of "},
      {"Screenframe.ini", "", "", "Probe", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.to);
    capture.Clear();
    std::ofstream(m_Dir + "/Screenframe.ini", std::ios::binary) << startup;
    if (*c.from) EditStartup(c.from, c.to);
    m_Startup = c.file;
    EXPECT_EQ(1, Run(buttonScreen("FLY"), "@20 quit\n", {}, c.start)) << Log();
    if (c.reason.empty()) {
      EXPECT_EQ("", m_StartFailure);
    } else {
      EXPECT_EQ(0u, m_StartFailure.find(c.reason)) << m_StartFailure;
      EXPECT_TRUE(Logged(m_StartFailure)) << "the reason is logged as well\n" << Log();
      if (c.file == std::string("Nothere.ini")) {
        EXPECT_NE(std::string::npos, m_StartFailure.find("Nothere.ini not found!.")) << m_StartFailure;
      }
    }
  }
}

// Menu messages may come from any thread: every one is acted on, in the order posted.
TEST_F(MenuRunTest, CommandsPostedFromASecondThreadAllArriveInOrder) {
  EXPECT_EQ(1, Run(probeScreen({}, "ThreadPosts=500\n"), "@3000 quit\n")) << Log();
  std::vector<int> commands;
  for (const std::string& line : capture.lines)
    if (line.rfind("Probepage: command ", 0) == 0) commands.push_back(std::atoi(line.c_str() + 19));
  ASSERT_EQ(500u, commands.size()) << Log();
  for (int k = 0; k < 500; ++k) ASSERT_EQ(k + 1, commands[size_t(k)]);
  EXPECT_FALSE(Logged("Input script " + m_Dir + "/input.txt: quit (line 1)")) << "the thread's quit ended the run";
}

// ---- focus and edit fields -------------------------------------------------------------------

const char* kEditAt100 = "MenuItemType=EDIT\nEditFieldSetting=EditStyle\nPosition=100,100\nWidth=200\nHeight=30\n";

// Tab leaves a field for the next tab-selectable item, past a button that is not, and from the
// last field back to the first.
TEST_F(MenuRunTest, TabMovesTheFocusToTheNextFieldAndWrapsToTheFirst) {
  std::string screen = probeScreen(
      {{"First", std::string(kEditAt100) + "TabSelectable=TRUE\n"},
       {"Middle", "MenuItemType=TEXTBUTTON\nTextSetting=ButtonText\nTextStringID=TXT_MENU_OK\nTextPosition=200,165\n"},
       {"Second", "MenuItemType=EDIT\nEditFieldSetting=EditStyle\nPosition=100,200\nWidth=200\nHeight=30\n"
                  "TabSelectable=TRUE\n"}},
      "LogItems=1,3\n");
  std::string script = "@5 mouse 150 115\n@10 click 150 115\n" +
                       everyFew(14, 4, {"tap KEY_X", "tap KEY_TAB", "tap KEY_Y", "tap KEY_TAB", "tap KEY_Z",
                                        "tap KEY_ENTER", "tap KEY_F12"}) +
                       "@60 quit\n";
  EXPECT_EQ(1, Run(screen, script)) << Log();
  EXPECT_TRUE(Logged("Probepage: item 1 edit \"xz\"")) << Log();
  EXPECT_TRUE(Logged("Probepage: item 3 edit \"y\"")) << Log();
}

TEST_F(MenuRunTest, AnEditFieldTakesTextSelectsWithShiftAndRestoresOnEscape) {
  struct Case {
    const char* what;
    const char* keys;     // the item's own keys besides the position
    std::vector<std::string> input;  // after the click into the field, one every 3 calls
    const char* text;     // what the field holds afterwards
  } cases[] = {
      {"the click selects the whole default text; typing replaces it", "", {"tap KEY_X", "tap KEY_ENTER"}, "x"},
      {"Shift+Left three times selects the last three characters; a key replaces them", "",
       {"tap KEY_X", "tap KEY_A", "tap KEY_B", "tap KEY_C", "key KEY_LSHIFT down", "tap KEY_LEFT", "tap KEY_LEFT",
        "tap KEY_LEFT", "key KEY_LSHIFT up", "tap KEY_Q", "tap KEY_ENTER"},
       "xq"},
      {"Left without Shift only moves the cursor", "",
       {"tap KEY_X", "tap KEY_A", "tap KEY_LEFT", "tap KEY_B", "tap KEY_ENTER"}, "xba"},
      {"Escape puts back the text from before the editing", "", {"tap KEY_X", "tap KEY_A", "tap KEY_ESCAPE"}, "Yes"},
      {"releasing the right button does the same", "", {"tap KEY_X", "button 1 down", "button 1 up"}, "Yes"},
      {"overwrite mode after Insert replaces the character right of the cursor", "",
       {"tap KEY_X", "tap KEY_Y", "tap KEY_Z", "tap KEY_HOME", "tap KEY_INSERT", "tap KEY_Q", "tap KEY_ENTER"},
       "qyz"},
      {"a number field takes 1 to 9 only", "NumberOnly=TRUE\n", {"tap KEY_0", "tap KEY_7", "tap KEY_ENTER"}, "7"},
      {"TextBufferSize 2 holds two bytes; the default is cut to them", "TextBufferSize=2\n",
       {"tap KEY_A", "tap KEY_B", "tap KEY_C", "tap KEY_ENTER"}, "ab"},
      {"TextBufferSize 0 takes nothing", "TextBufferSize=0\n", {"tap KEY_A", "tap KEY_ENTER"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    capture.Clear();
    std::string screen = probeScreen(
        {{"Field", std::string(kEditAt100) + "DefaultTextStringID=TXT_MENU_YES\n" + c.keys}}, "LogItems=1\n");
    std::vector<std::string> input = c.input;
    input.push_back("tap KEY_F12");
    std::string script = "@5 mouse 150 115\n@10 click 150 115\n" + everyFew(14, 3, input) + "@90 quit\n";
    EXPECT_EQ(1, Run(screen, script));
    EXPECT_TRUE(Logged(std::string("Probepage: item 1 edit \"") + c.text + "\"")) << Log();
  }
}

// A password field, on a screen or in the input box, paints one '*' for each character it holds
// and never the text; it answers the text typed. The input box after it shows text again.
TEST_F(MenuRunTest, APasswordFieldPaintsAStarForEachCharacterAndHoldsTheText) {
  auto paintedIn = [](const std::vector<Frame>& frames, const std::string& text) {
    for (const Frame& f : frames)
      if (f.listing.find("PAINTED \"" + text + "\"") != std::string::npos) return true;
    return false;
  };
  DumpScreens();
  std::string screen = probeScreen({{"Field", std::string(kEditAt100) + "Password=TRUE\n"}}, "LogItems=1\n");
  std::string script = "@5 mouse 150 115\n@10 click 150 115\n" +
                       everyFew(14, 3, {"tap KEY_S", "tap KEY_E", "tap KEY_C", "tap KEY_ENTER", "tap KEY_F12"}) +
                       "@60 quit\n";
  EXPECT_EQ(1, Run(screen, script)) << Log();
  EXPECT_TRUE(Logged("Probepage: item 1 edit \"sec\"")) << Log();
  std::vector<Frame> frames = Frames();
  EXPECT_TRUE(paintedIn(frames, "***")) << (frames.empty() ? "" : frames.back().listing);
  for (const char* typed : {"s", "se", "sec"}) EXPECT_FALSE(paintedIn(frames, typed)) << typed;

  capture.Clear();
  DumpScreens();
  EXPECT_EQ(1, Run(buttonScreen("PASSWORDBOX"),
                   std::string(kClick) + "@20 mouse 300 238\n@24 click 300 238\n@30 tap KEY_X\n@32 tap KEY_Y\n"
                                                     "@36 tap KEY_ENTER\n@70 quit\n"))
      << Log();
  EXPECT_TRUE(Logged("Probepage: password box answered 1 \"xy\"")) << Log();
  frames = Frames();
  EXPECT_TRUE(paintedIn(frames, "**")) << (frames.empty() ? "" : frames.back().listing);
  for (const char* typed : {"x", "xy"}) EXPECT_FALSE(paintedIn(frames, typed)) << typed;

  // The same box asked for ordinary text shows it.
  capture.Clear();
  DumpScreens();
  EXPECT_EQ(1, Run(buttonScreen("INPUTBOX"), std::string(kClick) + "@20 tap KEY_ENTER\n@60 quit\n")) << Log();
  EXPECT_TRUE(Logged("Probepage: input box answered 1 \"default\"")) << Log();
  EXPECT_TRUE(paintedIn(Frames(), "default"));
}

// A click counts whatever the time between its press and its release: both in one frame (a fast
// mouse, a tablet) or ten frames apart. The field then takes the typed text; a button that
// sends its click does so once.
TEST_F(MenuRunTest, AClickCountsWhetherItsReleaseComesInTheSameFrameOrLater) {
  std::string screen = probeScreen(
      {{"Field", std::string(kEditAt100) + "DefaultTextStringID=TXT_MENU_YES\n"},
       {"Send", "MenuItemType=TEXTBUTTON\nTextSetting=ButtonText\nTextStringID=TXT_MENU_OK\nTextPosition=200,265\n"
                "GenerateEventMessage=TRUE\n"}},
      "LogItems=1\n");
  for (int gap : {0, 1, 10}) {
    SCOPED_TRACE("release " + std::to_string(gap) + " frames after the press");
    capture.Clear();
    auto at = [](int frame) { return "@" + std::to_string(frame) + " "; };
    std::string script = "@5 mouse 150 115\n@10 button 0 down\n" + at(10 + gap) + "button 0 up\n" +
                         at(20 + gap) + "tap KEY_X\n" + at(24 + gap) + "tap KEY_ENTER\n" +
                         at(30 + gap) + "mouse 200 265\n" + at(35 + gap) + "button 0 down\n" +
                         at(35 + 2 * gap) + "button 0 up\n" + at(60 + 2 * gap) + "tap KEY_F12\n" +
                         at(70 + 2 * gap) + "quit\n";
    EXPECT_EQ(1, Run(screen, script));
    EXPECT_TRUE(Logged("Probepage: item 1 edit \"x\"")) << Log();
    int sent = 0;
    for (const std::string& line : capture.lines) sent += line == "Probepage: command 2";
    EXPECT_EQ(1, sent) << Log();
  }
}

// ---- lists, sliders, text lists and text areas ------------------------------------------------

// A click opens the drop-down of ten strings, four rows at a time; the wheel turned two notches
// toward the player shows rows 2 to 5; a click on the first row shown picks string 2.
TEST_F(MenuRunTest, AListOpensScrollsWithTheWheelAndPicksTheRowClicked) {
  std::string screen = probeScreen(
      {{"Choice", "MenuItemType=LIST\nListFieldSetting=ListStyle\nPosition=100,100\nWidth=200\nHeight=24\n"
                  "DropDownListSize=4\nStickySelection=TRUE\nGenerateEventMessage=TRUE\n"}},
      "Strings001=S0|S1|S2|S3|S4|S5|S6|S7|S8|S9\nLogItems=1\n");
  std::string script = "@5 mouse 150 112\n@10 click 150 112\n@16 wheel -2\n@20 mouse 150 128\n@24 click 150 128\n"
                       "@40 quit\n";
  EXPECT_EQ(1, Run(screen, script)) << Log();
  EXPECT_TRUE(Logged("Probepage: command 1")) << "the pick told the module\n" << Log();
  EXPECT_TRUE(Logged("Probepage: item 1 list 2 \"S2\"")) << Log();
}

// The knob (16 pixels) is dragged from the left end of a 100-pixel track of 11 stops; it
// settles on the first stop at or right of the mouse less half the knob, and the value is
// that stop's. A slider of one stop (or one value) stays at its left end with its minimum.
TEST_F(MenuRunTest, TheSliderIsDraggedToAStop) {
  struct Case {
    const char* style;
    int width;
    int mouseX;
    int value;
    int knobX;  // where the normal knob is drawn afterwards
  } cases[] = {
      {"SliderStyle", 100, 143, 5, 142}, {"SliderStyle", 100, 108, 1, 102}, {"SliderStyle", 100, 300, 10, 192},
      {"SliderStyle", 100, 20, 0, 92},   {"OneStopSlider", 100, 143, 0, 92}, {"SliderStyle", 0, 143, 0, 92},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + std::to_string(c.width) + " to " + std::to_string(c.mouseX));
    capture.Clear();
    DumpScreens();
    std::string screen = probeScreen({{"Volume", std::string("MenuItemType=SLIDER\nSliderSetting=") + c.style +
                                                     "\nPosition=100,200\nWidth=" + std::to_string(c.width) +
                                                     "\nHeight=20\nGenerateEventMessage=TRUE\n"}},
                                     "LogItems=1\n");
    // The press on the knob at the left end, the drag, the release; the mouse then leaves.
    std::string script = "@5 mouse 100 210\n@10 button 0 down\n@14 mouse " + std::to_string(c.mouseX) +
                         " 210\n@18 button 0 up\n@22 mouse 400 400\n@30 quit\n";
    EXPECT_EQ(1, Run(screen, script));
    EXPECT_TRUE(Logged("Probepage: item 1 slider " + std::to_string(c.value))) << Log();
    std::vector<Frame> frames = Frames();
    ASSERT_FALSE(frames.empty());
    std::string knob = "SURFACE \"Knob.bmp\" " + std::to_string(c.knobX) + ",200 ";
    EXPECT_NE(std::string::npos, frames.back().listing.find(knob)) << knob << "\n" << frames.back().listing;
  }
}

// Twenty rows, five or so shown: the wheel turned two notches toward the player over the list
// shows rows from 2; a click on the first row shown picks row 2.
TEST_F(MenuRunTest, ATextListScrollsWithTheWheelAndPicksTheRowClicked) {
  std::string rows;
  for (int r = 0; r < 20; ++r) rows += (r ? "|R" : "R") + std::to_string(r);
  std::string screen = probeScreen(
      {{"Pilots", "MenuItemType=TEXTLIST\nTextSetting=RowText\nPosition=100,100\nWidth=200\nHeight=100\n"
                  "ScrollBarSetting=BarStyle\nGenerateEventMessage=TRUE\n"}},
      "Strings001=" + rows + "\nLogItems=1\n");
  std::string script = "@5 mouse 150 103\n@10 wheel -2\n@16 click 150 103\n@24 tap KEY_F12\n@40 quit\n";
  EXPECT_EQ(1, Run(screen, script)) << Log();
  EXPECT_TRUE(Logged("Probepage: item 1 textlist 2 top 2 \"R2\"")) << "told when picked\n" << Log();
  EXPECT_TRUE(Logged("Probepage: item 1 textlist -1 top 2 \"\"")) << "a selection that is not sticky lasts one update";
}

// The top line shown in a text area, and the lines shown, told from the colours of the lines in
// the dumped screen.
struct PageSeen {
  int top = -1, bottom = -1;  // the first and last line seen
  int lineHeight = 0;         // from where two lines begin
};
PageSeen seenLines(const TestPicture& p, int x0, int x1, int y0, int y1) {
  std::map<int, int> firstRow;  // line -> first pixel row
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int k = 0; k < kProbeLineColours; ++k)
        if (near(pixel(p, x, y), rgbOf(kProbeLineColour[k]), 12) && !firstRow.count(k)) firstRow[k] = y;
  PageSeen seen;
  if (firstRow.empty()) return seen;
  seen.top = firstRow.begin()->first;
  seen.bottom = firstRow.rbegin()->first;
  if (firstRow.count(seen.top + 1)) seen.lineHeight = firstRow[seen.top + 1] - firstRow[seen.top];
  return seen;
}

// Twelve lines in a text area 100 pixels high. The wheel scrolls it by whole lines; scrolled to
// the end, the last line is shown whole: the bar counts only the lines that fit whole, so the
// line that a page would cut can be scrolled into view.
TEST_F(MenuRunTest, ATextAreaScrollsByTheWheelUntilItsLastLineShowsWhole) {
  struct Case {
    int notches;
    bool toTheEnd;
  } cases[] = {{-3, false}, {-30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notches);
    DumpScreens();
    std::string screen = probeScreen(
        {{"Page", "MenuItemType=TEXTAREA\nTextSetting=RowText\nPosition=100,100\nWidth=300\nHeight=100\n"
                  "ScrollBarSetting=BarStyle\n"}},
        "ColourLines001=12\n");
    std::string script = "@5 mouse 200 150\n@10 wheel " + std::to_string(c.notches) + "\n@30 quit\n";
    EXPECT_EQ(1, Run(screen, script)) << Log();
    std::vector<Frame> frames = Frames();
    ASSERT_FALSE(frames.empty());
    TestPicture last = testReadPicture(frames.back().picture);
    ASSERT_EQ(640, last.width);
    // The text column, left of the bar.
    PageSeen seen = seenLines(last, 100, 380, 100, 200);
    ASSERT_GT(seen.lineHeight, 0) << "two lines seen";
    if (!c.toTheEnd) {
      EXPECT_EQ(3, seen.top) << "three lines scrolled out of view";
    } else {
      int whole = 100 / seen.lineHeight;
      EXPECT_EQ(11, seen.bottom);
      EXPECT_EQ(12 - whole, seen.top) << whole << " lines of " << seen.lineHeight << " pixels fit whole";
    }
    // Nothing of the page outside the area.
    EXPECT_EQ(-1, seenLines(last, 0, 640, 0, 100).top);
    EXPECT_EQ(-1, seenLines(last, 0, 640, 200, 480).top);
  }
}

// ---- reading the definitions -------------------------------------------------------------------

TEST_F(MenuRunTest, ReadingStopsAtItem256AtAGapAndAtAnUnknownTypeOrMissingSection) {
  std::string many = "[Probe]\nBackgroundImage=MainBackground.bmp\nMenuCodeDLL=Probepage.dll\n";
  char key[32];
  for (int n = 1; n <= 300; ++n) {
    snprintf(key, sizeof key, "MenuItem%03d=Label\n", n);
    many += key;
  }
  many += "[Label]\nMenuItemType=TEXT\n[Probepage]\nIds=1,255,256,300\n";
  struct Case {
    std::string screen;
    std::vector<std::string> logged;
  } cases[] = {
      {many,
       {"Probepage: id 1 item 1", "Probepage: id 255 item 1", "Probepage: id 256 item 0", "Probepage: id 300 item 0",
        "...[Probe] holds more than 255 items; reading stops at MenuItem256"}},
      {"[Probe]\nBackgroundImage=MainBackground.bmp\nMenuCodeDLL=Probepage.dll\nMenuItem001=Label\nMenuItem002=Label\n"
       "MenuItem003=Label\nMenuItem005=Label\n[Label]\nMenuItemType=TEXT\n[Probepage]\nIds=3,4,5\n",
       {"Probepage: id 3 item 1", "Probepage: id 4 item 0", "Probepage: id 5 item 0"}},
      {"[Probe]\nBackgroundImage=MainBackground.bmp\nMenuCodeDLL=Probepage.dll\nMenuItem001=Label\nMenuItem002=Odd\n"
       "MenuItem003=Label\n[Label]\nMenuItemType=TEXT\n[Odd]\nMenuItemType=WIDGET\n[Probepage]\nIds=1,2,3\n",
       {"Probepage: id 1 item 1", "Probepage: id 2 item 0", "Probepage: id 3 item 0",
        "...unknown menu item type WIDGET of Odd!"}},
      {"[Probe]\nBackgroundImage=MainBackground.bmp\nMenuCodeDLL=Probepage.dll\nMenuItem001=Label\n"
       "MenuItem002=Nowhere\nMenuItem003=Label\n[Label]\nMenuItemType=TEXT\n[Probepage]\nIds=1,2,3\n",
       {"Probepage: id 1 item 1", "Probepage: id 2 item 0", "Probepage: id 3 item 0",
        "...unable to find menu item data Nowhere!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged.back());
    capture.Clear();
    EXPECT_EQ(1, Run(c.screen, "@20 quit\n"));
    for (const std::string& line : c.logged) EXPECT_TRUE(Logged(line)) << line << "\n" << Log();
  }
}

// A screen whose section is found nowhere opens empty and the loop runs; a type word that is
// none of the four is a NORMAL_MENU: its background is the full-screen picture, its Position
// not read.
TEST_F(MenuRunTest, AMissingSectionGivesAnEmptyScreenAndAnUnknownTypeANormalOne) {
  EXPECT_EQ(1, Run(probeScreen({}, ""), "@20 quit\n", {}, "Nowhere")) << Log();
  EXPECT_TRUE(Logged("...unable to find menu section [Nowhere]!")) << Log();
  EXPECT_FALSE(Logged("Probepage: init"));

  DumpScreens();
  EXPECT_EQ(1, Run("[Probe]\nMenuType=SIDEWAYS\nPosition=100,50\nBackgroundImage=PopupPanel.bmp\n", "@20 quit\n"));
  std::vector<Frame> frames = Frames();
  ASSERT_FALSE(frames.empty()) << Log();
  EXPECT_EQ(0u, frames.back().listing.find("IMAGE \"PopupPanel.bmp\" 0,0 ")) << frames.back().listing;
}

// Values that would divide by zero or give no size take their defaults, each told with its
// section and key; the screen still runs.
TEST_F(MenuRunTest, ValuesThatCannotBeUsedTakeTheirDefaultsAndSaySo) {
  std::string screen = probeScreen(
      {{"Pilots", "MenuItemType=TEXTLIST\nTextSetting=RowText\nPosition=100,100\nWidth=200\nHeight=100\n"
                  "ScrollBarSetting=ZeroBar\n"},
       {"Choice", "MenuItemType=LIST\nListFieldSetting=ListStyle\nPosition=100,250\nWidth=200\nHeight=24\n"
                  "DropDownListSize=0\n"},
       {"Volume", "MenuItemType=SLIDER\nSliderSetting=ZeroSlider\nPosition=100,350\nWidth=100\nHeight=20\n"},
       {"Page", "MenuItemType=TEXTAREA\nPosition=350,100\nWidth=200\nHeight=100\nSpacing=-3\n"}},
      "Strings001=A|B\n");
  screen += "[ZeroBar]\nMouseWheelStep=0\nScrollBarWidth=-4\n[ZeroSlider]\nKnobNormal=Knob.bmp\nNumStops=0\n";
  EXPECT_EQ(1, Run(screen, "@5 mouse 150 120\n@8 wheel 1\n@20 quit\n")) << Log();
  for (const char* line : {"...[ZeroBar] MouseWheelStep=0 cannot be used, 10 is taken instead",
                           "...[ZeroBar] ScrollBarWidth=-4 cannot be used, 16 is taken instead",
                           "...[Choice] DropDownListSize=0 cannot be used, 5 is taken instead",
                           "...[ZeroSlider] NumStops=0 cannot be used, 11 is taken instead",
                           "...[Page] Spacing=-3 cannot be used, 0 is taken instead",
                           "...[Page] the text has no line height, 16 is taken instead"})
    EXPECT_TRUE(Logged(line)) << line << "\n" << Log();
}

// ---- what the player sees -----------------------------------------------------------------------

// A pop-up at Position 100,50 over the main picture: its panel there and its items moved with
// it; a button under the mouse in its mouse-over colour, pressed in its mouse-down colour; the
// colour key (255,0,255) of the field's surface and of the cursor never on the screen.
TEST_F(MenuRunTest, APopupShowsAtItsPositionWithItsButtonsColoursAndNoColourKey) {
  DumpScreens();
  std::string screen = buttonScreen("OPEN", "MouseAnimation=Arrow\r\n") +
                       "[Arrow]\nAnimationFilename=Cursor.bmp\nNumFrames=1\nTransparentBackground=TRUE\n"
                       "[Popup]\nMenuType=POPUP_MENU\nPosition=100,50\nBackgroundImage=PopupPanel.bmp\n"
                       "MenuItem001=Note\nMenuItem002=Press\nMenuItem003=Entry\n"
                       "[Note]\nMenuItemType=TEXT\nTextSetting=RowText\nTextStringID=TXT_MENU_YES\nTextPosition=10,10\n"
                       "[Press]\nMenuItemType=TEXTBUTTON\nButtonSetting=PressLook\nTextSetting=ButtonText\n"
                       "TextStringID=TXT_MENU_OK\nTextPosition=150,100\n"
                       "[Entry]\nMenuItemType=EDIT\nEditFieldSetting=ClearEditStyle\nPosition=20,40\nWidth=120\n"
                       "Height=24\n" + kStyles;
  screen.replace(screen.find("DestinationMenu=Probe"), 21, "DestinationMenu=Popup");
  // Open the pop-up, the mouse onto its button, hold the button down, let go elsewhere.
  std::string script = std::string(kClick) + "@20 mouse 250 150\n@30 button 0 down\n@40 mouse 600 400\n"
                       "@44 button 0 up\n@55 quit\n";
  EXPECT_EQ(1, Run(screen, script)) << Log();
  std::vector<Frame> frames = Frames();
  ASSERT_FALSE(frames.empty()) << Log();
  const Frame* hover = nullptr;
  const Frame* pressed = nullptr;
  for (const Frame& f : frames) {
    size_t at = f.listing.find("TEXT \"OK\" 250,150 ");
    if (at == std::string::npos) continue;
    std::string line = f.listing.substr(at, f.listing.find('\n', at) - at);
    if (line.find("colour 255,220,120") != std::string::npos) hover = &f;
    if (line.find("colour 255,160,60") != std::string::npos) pressed = &f;
  }
  ASSERT_TRUE(hover) << frames.back().listing;
  ASSERT_TRUE(pressed) << frames.back().listing;
  EXPECT_NE(std::string::npos, hover->listing.find("SURFACE \"PopupPanel.bmp\" 100,50 ")) << hover->listing;
  EXPECT_NE(std::string::npos, hover->listing.find("TEXT \"Yes\" 110,60 ")) << "the item at 10,10 of the pop-up";

  TestPicture seen = testReadPicture(hover->picture);
  ASSERT_EQ(640, seen.width);
  EXPECT_TRUE(near({200, 200, 210}, pixel(seen, 100, 50), 8)) << "the panel's border at the pop-up's corner";
  EXPECT_TRUE(near({60, 64, 80}, pixel(seen, 350, 180), 8)) << "the panel's face";
  EXPECT_TRUE(near({200, 200, 210}, pixel(seen, 399, 199), 8)) << "the far corner of the 300 x 150 panel";
  EXPECT_FALSE(near({200, 200, 210}, pixel(seen, 99, 49), 8)) << "the main picture around it";
  EXPECT_FALSE(near({200, 200, 210}, pixel(seen, 400, 200), 8));
  // The button's letters in each colour, around its centre at 250,150.
  EXPECT_GT(countNear(seen, 230, 270, 138, 162, {255, 220, 120}, 12), 15) << "mouse-over colour";
  TestPicture down = testReadPicture(pressed->picture);
  EXPECT_GT(countNear(down, 230, 270, 138, 162, {255, 160, 60}, 12), 15) << "mouse-down colour";
  EXPECT_EQ(0, countNear(down, 230, 270, 138, 162, {255, 220, 120}, 12));

  for (const Frame& f : frames) {
    TestPicture p = testReadPicture(f.picture);
    ASSERT_EQ(640, p.width) << f.picture;
    EXPECT_EQ(0, countNear(p, 0, 640, 0, 480, {255, 0, 255}, 24)) << "the colour key shows in " << f.picture;
  }
}

// A screen naming a text table of its own: its texts come from it, also when the table was
// loaded already, and the screen leaves the table's count as it found it.
TEST_F(MenuRunTest, AScreensOwnTextTableGivesItsTextsAndIsLeftAsItWasFound) {
  std::string screen =
      "[Probe]\nBackgroundImage=MainBackground.bmp\nTextFilename=ProbeText.str\nMenuItem001=Label\n"
      "[Label]\nMenuItemType=TEXT\nTextSetting=RowText\nTextStringID=TXT_MENU_OK\nTextPosition=100,100\n" +
      std::string(kStyles);
  for (bool loadedBefore : {false, true}) {
    SCOPED_TRACE(loadedBefore ? "loaded before" : "not loaded before");
    DumpScreens();
    bool loadedAfter = true;
    Hooks hooks;
    hooks.before = [&] {
      if (loadedBefore) WithTexts([](TXTInterface* txt) { EXPECT_EQ(1, txt->txtLoadTextFile("ProbeText.str")); });
    };
    hooks.after = [&] {
      WithTexts([&](TXTInterface* txt) {
        if (loadedBefore) {
          EXPECT_STREQ("Only in the probe table", txt->txtGetText("ProbeText.str", "TXT_PROBE_ONLY"))
              << "still loaded for the one who loaded it";
          txt->txtUnloadTextFile("ProbeText.str");
        }
        loadedAfter = txt->txtGetTextByIndex("ProbeText.str", 0) != nullptr;
      });
    };
    EXPECT_EQ(1, Run(screen, "@10 quit\n", hooks));
    EXPECT_FALSE(loadedAfter) << "the screen's load was given back";
    std::vector<Frame> frames = Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(std::string::npos, frames.back().listing.find("TEXT \"Fine\" 100,100 ")) << frames.back().listing;
  }
}

// ---- the scroll bar itself ------------------------------------------------------------------------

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

namespace {

// Only the top screen is drawn: a full screen opened over another hides the one below, its
// background and items, until it closes, and the one below then shows as it was; a pop-up
// leaves the screen below it in view around it.
TEST_F(MenuRunTest, AFullScreenOverAnotherHidesItUntilItClosesAPopupDoesNot) {
  struct Case {
    const char* type;
    std::string second;  // the keys of the screen opened over the first
    int closeX, closeY;  // where its close button is
    bool firstShows;     // the first screen's text in view while the second is up
  } cases[] = {{"full", "BackgroundImage=MainBackground.bmp\n", 60, 85, false},
               {"pop-up", "MenuType=POPUP_MENU\nPosition=300,20\nBackgroundImage=PopupPanel.bmp\n", 360, 105, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    DumpScreens();
    std::string screen = buttonScreen("OPEN");
    screen.replace(screen.find("DestinationMenu=Probe"), 21, "DestinationMenu=Second");
    screen.replace(screen.find("MenuItem001=Button\r\n"), 20, "MenuItem001=Button\r\nMenuItem002=Note\r\n");
    screen += "Item002=CLOSE\r\n"
              "[Note]\nMenuItemType=TEXT\nTextSetting=RowText\nTextStringID=TXT_MENU_YES\nTextPosition=400,300\n"
              "[Second]\n" + c.second + "MenuCodeDLL=Probepage.dll\nMenuItem001=Label\nMenuItem002=Shut\n"
              "[Label]\nMenuItemType=TEXT\nTextSetting=RowText\nTextStringID=TXT_MENU_OK\nTextPosition=20,20\n"
              "[Shut]\nMenuItemType=HOTSPOT\nPosition=10,60\nWidth=100\nHeight=50\n" + kStyles;
    const std::string script = std::string(kClick) + "@30 mouse " + std::to_string(c.closeX) + " " +
                               std::to_string(c.closeY) + "\n@34 click " + std::to_string(c.closeX) + " " +
                               std::to_string(c.closeY) + "\n@60 mouse 600 400\n@70 quit\n";
    EXPECT_EQ(1, Run(screen, script)) << Log();
    std::vector<Frame> frames = Frames();
    ASSERT_FALSE(frames.empty()) << Log();
    auto lists = [](const Frame& f, const char* text) { return f.listing.find(std::string("TEXT \"") + text + "\"") != std::string::npos; };
    const Frame* first = nullptr;
    const Frame* second = nullptr;
    for (const Frame& f : frames) {
      if (!first && lists(f, "Yes")) first = &f;
      if (!second && lists(f, "OK")) second = &f;
    }
    ASSERT_TRUE(first && second) << Log();
    const Frame& back = frames.back();
    EXPECT_FALSE(lists(back, "OK")) << back.listing;
    EXPECT_TRUE(lists(back, "Yes")) << "the first screen again as it was\n" << back.listing;
    EXPECT_EQ(c.firstShows, lists(*second, "Yes")) << second->listing;

    // The first screen's text in the picture: its letters at 400,300 (220, 220, 220).
    const Rgb letters{220, 220, 220};
    EXPECT_GT(countNear(testReadPicture(first->picture), 400, 440, 300, 320, letters, 10), 15) << first->picture;
    EXPECT_GT(countNear(testReadPicture(back.picture), 400, 440, 300, 320, letters, 10), 15) << back.picture;
    const int through = countNear(testReadPicture(second->picture), 400, 440, 300, 320, letters, 10);
    if (c.firstShows)
      EXPECT_GT(through, 15) << second->picture;
    else
      EXPECT_EQ(0, through) << "nothing of the first screen under the second " << second->picture;
  }
}

}  // namespace
