// The options in Kesh itself, headless and scripted, on a copy of the run tree: from the main menu
// to the options screen, a volume moved on the sound page, the exit key given another key in the
// remap popup the controls page opens, back to the main menu; then instant action's flight, which
// must end on the new key and not on Escape. The click points come from the run tree's screen
// definitions; the script counts frames (calls of the input update), so a loaded machine only
// runs it slower.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "KeshRun.h"
#include "MenuScript.h"
#include "TestPicture.h"
#include "shell/Switches.h"

namespace {

// The value of `key` in `[section]` of a definition file's text; "" when either is missing.
std::string definitionValue(const std::string& text, const std::string& section, const std::string& key) {
  size_t at = text.find("\n[" + section + "]");
  if (at == std::string::npos) return "";
  size_t end = text.find("\n[", at + 1);
  size_t line = text.find("\n" + key + "=", at);
  if (line == std::string::npos || line > end) return "";
  line += key.size() + 2;
  return text.substr(line, text.find_first_of("\r\n", line) - line);
}
int definitionInt(const std::string& text, const std::string& section, const std::string& key, int index = 0) {
  std::istringstream in(definitionValue(text, section, key));
  std::string part;
  for (int i = 0; i <= index; ++i)
    if (!std::getline(in, part, ',')) return 0;
  return std::atoi(part.c_str());
}

class OptionsRunTest : public KeshRunTest {
 protected:
  void SetUp() override {
    KeshRunTest::SetUp();
    if (HasFatalFailure()) return;
    // The player's options as shipped: instant action's aircraft and terrain.
    fs::copy_file(std::string(KESH_DATA_DIR) + "/Options.ini", m_Run + "/Options.ini", fs::copy_options::overwrite_existing);
    m_Frame = "\n" + Read("Menu/Screenframe.ini");
    m_Options = "\n" + Read("Menu/OptionsScreen.ini");
    ASSERT_FALSE(definitionValue(m_Options, "OptionsScreen", "MenuItem001").empty());
  }
  // The script: the mouse to a point, then a click there; the next line `wait` frames on.
  void Click(int x, int y, int wait = 40) {
    m_Script << "@" << m_At << " mouse " << x << " " << y << "\n@" << m_At + 4 << " click " << x << " " << y << "\n";
    m_At += wait;
  }
  // A button of the options file by its text position, in the sub-menu `page` when given.
  void ClickButton(const std::string& item, const std::string& page = "") {
    Click(definitionInt(m_Options, item, "TextPosition", 0) + (page.empty() ? 0 : definitionInt(m_Options, page, "Position", 0)),
          definitionInt(m_Options, item, "TextPosition", 1) + (page.empty() ? 0 : definitionInt(m_Options, page, "Position", 1)));
  }
  // A slider of a page dragged to `value`: pressed, held and let go where the value's stop is.
  void Drag(const std::string& page, const std::string& item, int value) {
    const int min = definitionInt(m_Options, item, "MinValue"), max = definitionInt(m_Options, item, "MaxValue");
    const int x = definitionInt(m_Options, page, "Position", 0) + definitionInt(m_Options, item, "Position", 0) +
                  (value - min) * definitionInt(m_Options, item, "Width") / (max - min);
    const int y = definitionInt(m_Options, page, "Position", 1) + definitionInt(m_Options, item, "Position", 1) +
                  definitionInt(m_Options, item, "Height") / 2;
    m_Script << "@" << m_At << " mouse " << x << " " << y << "\n@" << m_At + 4 << " button 0 down\n@" << m_At + 8
             << " mouse " << x << " " << y << "\n@" << m_At + 12 << " button 0 up\n";
    m_At += 40;
  }
  void Line(const std::string& command, int wait = 40) {
    m_Script << "@" << m_At << " " << command << "\n";
    m_At += wait;
  }
  // A button of the screen definitions (the main menu, the hangar) by its text position.
  void MainButton(const std::string& item, int wait = 60) {
    Click(definitionInt(m_Frame, item, "TextPosition", 0), definitionInt(m_Frame, item, "TextPosition", 1), wait);
  }
  // From the main menu to instant action's flight, flown by `flight` (frames from its start), with
  // the frames dumped; the program's run.
  RunResult FlyInstantAction(const std::string& flight) {
    MainButton("MainInstantAction");
    MainButton("HangarFly", 40);
    m_Script << "after flush\n" << flight;
    std::ofstream(m_Run + "/input.txt") << m_Script.str();
    m_Env = "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' KESH_DSP_DUMP='" + m_Run + "/dump' ";
    m_Limit = 480;
    LimitFlightSteps();
    return Run();
  }

  std::string m_Frame, m_Options;
  std::ostringstream m_Script;
  int m_At = 20;
};

TEST_F(OptionsRunTest, AVolumeAndAKeyChangedInTheOptionsAreSavedAndTheNextFlightObeysTheKey) {
  MainButton("MainOptions");
  ClickButton("OptionsGraphicsTab");
  ClickButton("OptionsSoundTab");
  Drag("OptionsSoundPage", "OptSoundVolume", 40);
  ClickButton("OptionsControlsTab");
  ClickButton("OptRemap", "OptionsControlsPage");
  m_At += 20;
  // The table's third row (EXIT_FLIGHT, after the heading and QUIT_GAME): rows of the text size
  // and the spacing above and below, whatever the font's own height within 0.9 to 1.6 sizes.
  const int size = definitionInt(m_Options, "OptionsRowText", "TextSize");
  const int spacing = definitionInt(m_Options, "RemapTable", "Spacing");
  const double low = 0.9 * size + 2 * spacing, high = 1.6 * size + 2 * spacing;
  const double offset = 2.4 * (low + high) / 2;
  ASSERT_EQ(2, int(offset / low)) << "the click lands on the row for the smallest font";
  ASSERT_EQ(2, int(offset / high)) << "and for the largest";
  Click(definitionInt(m_Options, "RemapTable", "Position", 0) + 100,
        definitionInt(m_Options, "RemapTable", "Position", 1) + spacing + int(offset));
  // The popup waits for the input in a loop of its own, which counts frames as well.
  Line("tap KEY_X");
  ClickButton("RemapOkay");
  m_At += 20;
  ClickButton("OptionsBack");
  m_At += 20;
  // The flight: Escape no longer ends it (a screenshot after it shows it still flies), X does;
  // a quit ends the game in the debrief (or the flight, when the key failed).
  RunResult r = FlyInstantAction("@40 @1500ms tap KEY_ESCAPE\n@80 @2500ms tap KEY_S\n@120 @3500ms tap KEY_X\n"
                                 "@400 @30000ms quit\n");
  const std::string debug = Read("debug.txt");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir); keep && *keep) {
    std::ofstream(std::string(keep) + "/options.txt") << debug;
    if (fs::is_directory(m_Run + "/dump"))
      fs::copy(m_Run + "/dump", std::string(keep) + "/options", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(0, r.exitCode) << r.output;
  size_t p = 0;
  for (const char* screen : {"MainScreen", "OptionsScreen", "Rebinddialog", "MainScreen", "InstantActionScreen"}) {
    size_t next = debug.find(std::string("Loading Menu Surface ") + screen + "...", p);
    ASSERT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
    p = next + 1;
  }
  EXPECT_EQ(std::string::npos, debug.find("runs without its module")) << debug;

  // The files: the options hold the volume and the map's name, the map the new key, taken from
  // the control that had it.
  const std::string options = Read("Options.ini");
  EXPECT_NE(std::string::npos, options.find("SoundVolume=40\r\n")) << options;
  EXPECT_NE(std::string::npos, options.find("MusicVolume=75\r\n")) << "a volume left alone\n" << options;
  std::vector<std::string> maps;
  for (const auto& e : fs::directory_iterator(m_Run + "/Controls")) {
    std::string name = e.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (name == "default.ini") maps.push_back(e.path().filename().string());
  }
  ASSERT_EQ(1u, maps.size()) << "the map is saved over the shipped one, not beside it";
  const std::string map = Read("Controls/" + maps[0]);
  EXPECT_NE(std::string::npos, map.find("EXIT_FLIGHT=KEY_X\r\n")) << map;
  EXPECT_NE(std::string::npos, map.find("NEXT_GROUND_WEAPON=\r\n")) << map;
  EXPECT_EQ(Read("Controls/Default.bak").find("EXIT_FLIGHT=KEY_ESCAPE"), Read("Controls/Default.bak").find("EXIT_FLIGHT="))
      << "the pristine map stays";

  // The flight flew past Escape (its screenshot) and ended on X, with the exit code of the exit key.
  const size_t flight = debug.find("Start Flight Loop", p);
  ASSERT_NE(std::string::npos, flight) << debug;
  EXPECT_NE(std::string::npos, debug.find("End Flight Loop, ExitCode=1", flight)) << debug.substr(flight);
  EXPECT_TRUE(fs::exists(m_Run + "/ScreenShots")) << debug.substr(flight);
  int shots = 0;
  for (const auto& e : fs::directory_iterator(m_Run + "/ScreenShots")) shots += e.path().extension() == ".bmp";
  EXPECT_GE(shots, 1) << "the flight still flew after Escape";

  // The frames: the picture page with the display driver's adapter and its modes (the stored
  // 16-bit mode shown by its size), the sound page, the popup's row showing the new key.
  std::string picture, sound, remap;
  for (const auto& e : fs::directory_iterator(m_Run + "/dump")) {
    if (e.path().extension() != ".txt") continue;
    std::string listing = Read("dump/" + e.path().filename().string());
    if (listing.find("\"Resolution\"") != std::string::npos) picture = listing;
    if (listing.find("\"Sound volume\"") != std::string::npos) sound = listing;
    if (listing.find("\"Keyboard: X\"") != std::string::npos) remap = listing;
  }
  EXPECT_NE(std::string::npos, picture.find("\"Offscreen\"")) << picture;
  EXPECT_NE(std::string::npos, picture.find("\"640 x 480 x 32\"")) << picture;
  EXPECT_NE(std::string::npos, options.find("DisplayDepth=16\r\n")) << "a mode list left alone keeps the stored mode";
  // The flight draws at the size the page showed.
  int shownWidth = 0, shownHeight = 0;
  const size_t mode = picture.find("PAINTED \"640 x 480 x 32\"");
  if (mode != std::string::npos) std::sscanf(picture.c_str() + mode, "PAINTED \"%d x %d", &shownWidth, &shownHeight);
  const TestPicture shot = testReadPicture(m_Run + "/ScreenShots/Shot001.bmp");
  EXPECT_EQ(shownWidth, shot.width) << debug.substr(flight);
  EXPECT_EQ(shownHeight, shot.height) << debug.substr(flight);
  EXPECT_FALSE(sound.empty()) << "the sound page was drawn";
  EXPECT_FALSE(remap.empty()) << "the popup showed the new key";
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}

// The gameplay page's first view, then instant action: the flight starts in the view the page
// showed and wrote. The default (1) is the cockpit; the list's first row, "Outside", the chase
// view. The flight probe names the view at the first screenshot.
TEST_F(OptionsRunTest, TheFirstViewChosenOnTheGameplayPageIsTheFlightsFirstView) {
  struct Case {
    bool pickOutside;
    const char *shown, *stored, *view;
  } cases[] = {{false, "PAINTED \"Cockpit\"", "CockpitView=1\r\n", "cockpit"},
               {true, "PAINTED \"Outside\"", "CockpitView=0\r\n", "outside"}};
  for (const Case& c : cases) {
    if (&c != cases) {
      TearDown();
      SetUp();
      m_Script.str("");
      m_At = 20;
    }
    ListProbe();
    MainButton("MainOptions");
    ClickButton("OptionsGameplayTab");
    const int x = definitionInt(m_Options, "OptionsGameplayPage", "Position", 0) +
                  definitionInt(m_Options, "OptCockpitView", "Position", 0) + definitionInt(m_Options, "OptCockpitView", "Width") / 2;
    const int y = definitionInt(m_Options, "OptionsGameplayPage", "Position", 1) +
                  definitionInt(m_Options, "OptCockpitView", "Position", 1);
    if (c.pickOutside) {
      Click(x, y + definitionInt(m_Options, "OptCockpitView", "Height") / 2, 20);
      Click(x, y + definitionInt(m_Options, "OptCockpitView", "Height") + 8);
    }
    ClickButton("OptionsBack");
    m_At += 20;
    RunResult r = FlyInstantAction("@40 @1500ms tap KEY_S\n@80 @2500ms tap KEY_ESCAPE\nafter flush\n@60 quit\n");
    const std::string debug = Read("debug.txt");
    EXPECT_EQ(0, r.exitCode) << r.output;
    std::string page;
    for (const auto& e : fs::directory_iterator(m_Run + "/dump")) {
      if (e.path().extension() != ".txt") continue;
      std::string listing = Read("dump/" + e.path().filename().string());
      if (listing.find("\"First view\"") != std::string::npos && e.path().filename().string() > page) page = e.path().filename().string();
    }
    ASSERT_FALSE(page.empty()) << "the gameplay page was drawn\n" << debug;
    EXPECT_NE(std::string::npos, Read("dump/" + page).find(c.shown)) << Read("dump/" + page);
    EXPECT_NE(std::string::npos, Read("Options.ini").find(c.stored)) << Read("Options.ini");
    const auto first = probeRecords(debug, "first-shot");
    ASSERT_FALSE(first.empty()) << debug;
    EXPECT_TRUE(first[0].is("view", c.view)) << first[0].line;
  }
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}

}  // namespace
