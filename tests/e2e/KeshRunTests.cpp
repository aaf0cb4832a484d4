// The real program on the sample data, headless, as far as the modules built
// so far carry it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

#include <filesystem>
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KeshRun.h"
#include "SavedMissionRun.h"
#include "TestPicture.h"
#include "TestTemp.h"
#include "interfaces/msn.h"
#include "shell/Switches.h"

namespace {

struct Rgb {
  int r, g, b;
};
bool Near(Rgb a, Rgb b, int tolerance = 12) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
// Daylight or dusk sky: blue well above red.
bool IsBlue(Rgb c) { return c.b > 80 && c.b > c.r + 40; }
// Sky, or a cloud in it: bright and nearly grey, never redder than blue (the missions' weather).
bool IsSky(Rgb c) {
  return IsBlue(c) || (c.r + c.g + c.b > 450 && c.b + 5 >= c.r && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 50);
}

// A screenshot or picture file as the tests' shared reader gives it.
struct Picture {
  TestPicture picture;
  int width = 0, height = 0;
  Rgb At(int x, int y) const {
    const uint8_t* p = picture.At(x, y);
    return {p[0], p[1], p[2]};
  }
  int DistinctColours() const {
    std::set<int> seen;
    for (int y = 0; y < height; y += 4)
      for (int x = 0; x < width; x += 4) seen.insert(int(picture.Colour(x, y)));
    return int(seen.size());
  }
};
// Pixels of the rectangle [x0, x1) x [y0, y1) for which wanted holds.
template <class Wanted>
int Count(const Picture& p, int x0, int x1, int y0, int y1, Wanted wanted) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += wanted(p.At(x, y));
  return n;
}
// The sample message window (Flight/Radiotext.ini: 0.36..0.98 across, 0.04..0.30 down) on a
// 640 x 480 picture.
constexpr int kMessagesLeft = 230, kMessagesRight = 627, kMessagesTop = 19, kMessagesBottom = 144;
// The lines of white text in the message window.
int MessageLines(const Picture& shot) {
  auto white = [](Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; };
  int bands = 0;
  bool inked = false;
  for (int y = kMessagesTop; y < kMessagesBottom; ++y) {
    bool row = Count(shot, kMessagesLeft, kMessagesRight, y, y + 1, white) > 3;
    if (row && !inked) ++bands;
    inked = row;
  }
  return bands;
}
Picture ReadPicture(const std::string& path) {
  Picture p;
  if (testReadPicture(path, &p.picture)) {
    p.width = p.picture.width;
    p.height = p.picture.height;
  }
  return p;
}

// What the flight probe logs of the main camera once frames run: the eye's height over the
// ground and the water under it, and the screen rows of the horizon and of the highest terrain
// straight ahead.
struct EyeLog {
  float eye = 0, ground = 0, water = 0;
  int horizon = 0, terrainTop = 0;
  std::string line;
};
bool ReadEyeLog(const std::string& debug, EyeLog* out) {
  const auto logged = probeRecords(debug, "horizon");
  if (logged.empty()) return false;
  const ProbeRecord& h = logged[0];
  *out = {float(h.number("eye_m")),      float(h.number("ground_m")),        float(h.number("water_m")),
          h.integer("horizon_row"), h.integer("terrain_top_row"), h.line};
  return true;
}

// The player air-started where his saved mission puts him, flying east, as the flight probe saw
// him start: place (metres), heading (degrees) and speed (m/s). His object id, -1 when not seen.
int ExpectPlayerStart(const std::string& debug, float x, float y, float z, float speed) {
  const auto starts = probeRecords(debug, "player-start");
  if (starts.empty()) {
    ADD_FAILURE() << "no start of the player\n" << debug;
    return -1;
  }
  const ProbeRecord& s = starts[0];
  EXPECT_NEAR(x, s.number("x_m"), 1) << s.line;
  EXPECT_NEAR(y, s.number("y_m"), 1) << s.line;
  EXPECT_NEAR(z, s.number("z_m"), 1) << s.line;
  EXPECT_NEAR(90, s.number("heading_deg"), 0.5) << s.line;
  EXPECT_NEAR(speed, s.number("speed_mps"), 1) << s.line;
  return s.integer("id");
}

TEST_F(KeshRunTest, StartsOnTheSampleDataAndShowsTheMainMenu) {
  ASSERT_TRUE(fs::exists(m_Run + "/Kesh")) << "the run tree holds the program";
  // The mouse over the first button, then the player quits (the window's close).
  std::ofstream(m_Run + "/input.txt") << "@20 mouse 100 168\n@60 quit\n";
  m_Env = "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' KESH_DSP_DUMP='" + m_Run + "/dump' ";
  RunResult r = Run();
  EXPECT_EQ(0, r.exitCode) << "a quit from the menus is a normal end\n" << r.output;
  std::string debug = Read("debug.txt");
  EXPECT_NE(std::string::npos, debug.find("Loading Menu Surface MainScreen...")) << debug;
  EXPECT_NE(std::string::npos, debug.find("Interface Manager deinitialized...")) << "a clean shut-down";
  EXPECT_NE(std::string::npos, debug.find("OpenGL Version")) << "the graphics check ran";
  EXPECT_NE(std::string::npos, debug.find("...Landscape: 1 terrains found")) << "the sample terrain is listed";
  EXPECT_NE(std::string::npos, debug.find("Jetbody: type 1 Tiira (Tiira light fighter)")) << "the sample aircraft";
  EXPECT_NE(std::string::npos, debug.find("Jetbody: type 0 Kestrel (Kestrel light fighter-trainer)")) << "RED's type";
  EXPECT_EQ(std::string::npos, debug.find("error reading .BMP")) << "the menu pictures come from MenuData.cat";
  // The network layer startup.ini names is there for the whole run, and goes at its end.
  EXPECT_NE(std::string::npos, debug.find("NetworkLayer DLL (Netlink8) Initialized...")) << debug;
  EXPECT_NE(std::string::npos, debug.find("NetworkLayer DLL (Netlink8) Deinitialized...")) << debug;
  EXPECT_EQ(std::string::npos, debug.find("...Opsdesk: unable to load network layer")) << debug;
  // The main menu runs with its module, the system menu's.
  EXPECT_EQ(std::string::npos, debug.find("...screen MainScreen runs without its module")) << debug;
  // The last frame: the main menu's picture from the menu data catalog, its six buttons with
  // the first one lit under the mouse, its help text, the mouse cursor.
  std::vector<std::string> frames;
  for (const auto& e : fs::directory_iterator(m_Run + "/dump"))
    if (e.path().extension() == ".txt") frames.push_back(e.path().string());
  ASSERT_FALSE(frames.empty()) << debug;
  std::sort(frames.begin(), frames.end());
  std::ifstream listing(frames.back());
  std::stringstream list;
  list << listing.rdbuf();
  std::string shown = list.str();
  EXPECT_EQ(0u, shown.find("IMAGE \"MainBackground.bmp\" 0,0 0,0,640,480 opaque\n")) << shown;
  for (const char* text : {"TEXT \"Single Mission\" 160,168 ", "TEXT \"Quit\" 160,368 ", "TEXT \"Credits\" 160,418 ",
                           "TEXT \"Talvora\" 60,60 ", "TEXT \"Fly a mission made for you\" 300,440 "})
    EXPECT_NE(std::string::npos, shown.find(text)) << text << "\n" << shown;
  EXPECT_NE(std::string::npos, shown.find("TEXT \"Single Mission\" 160,168 97,158,126,21 colour 255,220,120"))
      << "the button under the mouse in its mouse-over colour\n" << shown;
  EXPECT_NE(std::string::npos, shown.find("ANIMATION \"Cursor.bmp\" 100,168 ")) << shown;
  Picture frame = ReadPicture(frames.back().substr(0, frames.back().size() - 4) + ".bmp");
  ASSERT_EQ(640, frame.width);
  // The drawn background: sky above, the button faces (52, 56, 70) under their labels.
  EXPECT_TRUE(IsBlue(frame.At(600, 10))) << "the sky of the picture";
  EXPECT_TRUE(Near({52, 56, 70}, frame.At(70, 262), 4)) << "a button's face";
  // What the player keeps: the completed start-up file and the options with their defaults.
  std::string options = Read("Options.ini");
  EXPECT_NE(std::string::npos, options.find("[GraphicsOptions]\r\n")) << options;
  EXPECT_NE(std::string::npos, options.find("MusicVolume=75\r\n")) << options;
  EXPECT_NE(std::string::npos, Read("startup.ini").find("NetworkLayerDLL=Netlink.dll"));
  EXPECT_TRUE(fs::is_directory(m_Run + "/ScreenShots"));
}

// The main menu's Credits button opens the credits; a key goes back to the main menu, whose
// Quit button ends the game once its question is answered Yes (at 260,275).
TEST_F(KeshRunTest, TheCreditsOpenFromTheMainMenuAndGoBackAndQuitEndsTheGame) {
  std::ofstream(m_Run + "/input.txt") << "@20 mouse 160 418\n@24 click 160 418\n@60 tap KEY_SPACE\n"
                                         "@100 mouse 160 368\n@104 click 160 368\n"
                                         "@160 mouse 260 275\n@164 click 260 275\n@400 quit\n";
  m_Env = "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' KESH_DSP_DUMP='" + m_Run + "/dump' ";
  RunResult r = Run();
  EXPECT_EQ(0, r.exitCode) << r.output;
  std::string debug = Read("debug.txt");
  size_t credits = debug.find("Loading Menu Surface CreditsScreen...");
  ASSERT_NE(std::string::npos, credits) << debug;
  EXPECT_NE(std::string::npos, debug.find("Loading Menu Surface MainScreen...", credits)) << "back to the main menu";
  EXPECT_NE(std::string::npos, debug.find("Loading Menu Surface QuitPopup...", credits)) << "Quit asks first";
  EXPECT_EQ(std::string::npos, debug.find("quit (line 8)")) << "the Quit button ended the game\n" << debug;
  // The credits show the notice texts that other screens keep hidden, over Credits.txt's title.
  std::string shown;
  for (const auto& e : fs::directory_iterator(m_Run + "/dump")) {
    if (e.path().extension() != ".txt") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("TEXT \"Talvora (c) 2026\" 3,478 ") != std::string::npos) shown = e.path().string();
  }
  ASSERT_FALSE(shown.empty()) << "the credits were drawn";
  Picture frame = ReadPicture(shown.substr(0, shown.size() - 4) + ".bmp");
  ASSERT_EQ(640, frame.width);
  int title = 0;
  for (int y = 20; y < 40; ++y)
    for (int x = 280; x < 360; ++x) title += frame.At(x, y).r > 170 && frame.At(x, y).b > 170;
  EXPECT_GT(title, 30) << "TALVORA at the top, centred";
}

TEST_F(KeshRunTest, HelpListsTheSwitchesAndStartsNothing) {
  m_Args = "--help";
  RunResult r = Run();
  EXPECT_EQ(0, r.exitCode) << r.output;
  for (const char* text : {"Usage: Kesh", "-host", "-join:ADDRESS", "-n:NAME", "-gamespy", "KESH_DEBUG_LOG=FILE",
                           "KESH_NO_MESSAGEBOX=1", "KESH_INPUT_SCRIPT=FILE", "KESH_DSP_DUMP=FOLDER"})
    EXPECT_NE(std::string::npos, r.output.find(text)) << text << "\n" << r.output;
  EXPECT_FALSE(fs::exists(m_Run + "/debug.txt")) << "no core service started";
  EXPECT_FALSE(fs::exists(m_Run + "/Options.ini"));
}

TEST_F(KeshRunTest, AnUnknownSwitchIsNamedOnceAndTheRunGoesOn) {
  m_Args = "-frobnicate -frobnicate:2 -n:Pilot Name --verbose";
  std::ofstream(m_Run + "/input.txt") << "@20 quit\n";
  m_Env = "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' ";
  RunResult r = Run();
  auto count = [&](const std::string& text) {
    int n = 0;
    for (size_t at = 0; (at = r.output.find(text, at)) != std::string::npos; at += text.size()) ++n;
    return n;
  };
  EXPECT_EQ(1, count("unknown switch -frobnicate ignored")) << r.output;
  EXPECT_EQ(1, count("unknown switch --verbose ignored")) << r.output;
  EXPECT_EQ(2, count("unknown switch")) << "-n is the lobby's player name\n" << r.output;
  EXPECT_NE(std::string::npos, Read("debug.txt").find("Loading Menu Surface MainScreen...")) << "the run went on\n"
                                                                                       << r.output;
}

// On a desktop the failure that ends the run is also shown in a message box.
// Under Xvfb the box is found among the X server's windows, then the program,
// which waits for its OK, is stopped.
TEST_F(KeshRunTest, OnADesktopTheFailureIsShownInAMessageBox) {
  // A module missing from the installation is the failure shown.
  fs::remove(m_Run + "/System/Screenframe.so");
  // The program waits on the box: it is killed outright, as a terminated sanitizer build could
  // hang in its exit-time leak check and hold the test's output open. Its output goes to files
  // only, so nothing of it outlives the test.
  std::ofstream(m_Run + "/desktop.sh") << "cd '" << m_Run << "' || exit 2\n"
                                        << "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./Kesh >stdout.txt 2>stderr.txt &\n"
                                        << "pid=$!\n"
                                        << "for i in $(seq 600); do\n"
                                        << "  if " KESH_XWININFO " -root -tree | grep -q '\"Error!\"'; then kill -KILL $pid; exit 0; fi\n"
                                        << "  kill -0 $pid 2>/dev/null || exit 3\n"
                                        << "  sleep 0.1\n"
                                        << "done\n"
                                        << "kill -KILL $pid\n"
                                        << "exit 4\n";
  std::string command = "env -u KESH_NO_MESSAGEBOX " KESH_XVFB_RUN " -a -s '-screen 0 1024x768x24' sh '" + m_Run +
                        "/desktop.sh' 2>&1";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "no box while the program waited (3: it ended without one, 4: it waited without one)\n" << Read("stderr.txt");
  EXPECT_NE(std::string::npos,
            Read("stderr.txt").find("Kesh: Unable to load Screenframe DLL Screenframe.dll! (System/Screenframe.so not found)"))
      << Read("stderr.txt");
}

// Menus that cannot start end the run as failed, with the menu framework's reason.
TEST_F(KeshRunTest, MenusThatCannotStartEndTheRunWithTheirReason) {
  std::string ini = Read("Menu/Screenframe.ini");
  size_t at = ini.find("Width=640");
  ASSERT_NE(std::string::npos, at);
  ini.replace(at, 9, "Width=0");
  std::ofstream(m_Run + "/Menu/Screenframe.ini", std::ios::binary) << ini;
  RunResult r = Run();
  EXPECT_EQ(1, r.exitCode) << r.output;
  EXPECT_NE(std::string::npos,
            r.output.find("Kesh: The menus could not start: ...unable to initialize the display for the menus (0 x 480, "
                          "16-bit)!"))
      << r.output;
  EXPECT_NE(std::string::npos, Read("debug.txt").find("Interface Manager deinitialized...")) << "a clean shut-down";
}

TEST_F(KeshRunTest, AWindowThatCannotBeMadeEndsTheRunNamingItsSize) {
  SetWindow("WindowMode=TRUE\nWindowPosX=0\nWindowPosY=0\nWindowWidth=999999999\nWindowHeight=600");
  RunResult r = Run();
  EXPECT_EQ(1, r.exitCode) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("Kesh: Unable to create the main window of 999999999 x 600 (windowed"))
      << r.output;
  EXPECT_NE(std::string::npos, Read("debug.txt").find("Interface Manager deinitialized...")) << "a clean shut-down";
}

// The build's copy of data/ into the run tree, run as every build runs it: what
// the player changed stays, sample data follows data/, missing files come back.
TEST(RunTreeCopy, KeepsThePlayersFilesAndRefreshesTheSampleData) {
  std::string pattern = testTempPath("kesh-runtree-XXXXXX");
  ASSERT_NE(nullptr, mkdtemp(pattern.data()));
  std::string run = pattern;
  auto copy = [&] {
    std::string command = std::string("'") + KESH_CMAKE_COMMAND + "' -DSOURCE='" + KESH_DATA_DIR + "' -DTARGET='" +
                          run + "' -P '" + KESH_RUN_TREE_SCRIPT + "'";
    return std::system(command.c_str());
  };
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  auto edit = [&](const std::string& name, const std::string& text) {
    std::ofstream(run + "/" + name, std::ios::binary | std::ios::app) << text;
    return read(run + "/" + name);
  };
  ASSERT_EQ(0, copy());
  std::string startup = edit("startup.ini", "[Debug]\r\nOutputLevel=4\r\n");
  std::string controls = edit("Controls/Default.ini", "[ControlSet002]\r\nFIRE=KEY_SPACE\r\n");
  edit("Flight/Aerocore.ini", "[Broken]\r\n");
  fs::remove(run + "/Speech/Speech.ini");
  ASSERT_EQ(0, copy());
  ASSERT_EQ(0, copy());
  EXPECT_EQ(startup, read(run + "/startup.ini")) << "the player's start-up file";
  EXPECT_EQ(controls, read(run + "/Controls/Default.ini")) << "the player's control map";
  EXPECT_EQ(read(std::string(KESH_DATA_DIR) + "/Flight/Aerocore.ini"), read(run + "/Flight/Aerocore.ini"))
      << "sample data follows data/";
  EXPECT_EQ(read(std::string(KESH_DATA_DIR) + "/Speech/Speech.ini"), read(run + "/Speech/Speech.ini"));
  // A player file that is missing is a fresh install's: it comes from data/.
  fs::remove(run + "/Controls/Default.ini");
  ASSERT_EQ(0, copy());
  EXPECT_EQ(read(std::string(KESH_DATA_DIR) + "/Controls/Default.ini"), read(run + "/Controls/Default.ini"));
  fs::remove_all(run);
}

// The saved sample mission flown from the menus: pause (its message goes to the message window),
// then the screenshot once the fade-in is over, then Escape; the debrief follows the flight.
TEST_F(SavedMissionFlightTest, FliesASavedMissionFromTheMenusAndTakesAScreenshot) {
  PrepareSavedMission("Gunrun", "@5 tap KEY_F2\n@10 @600ms tap KEY_P\n@20 @1000ms tap KEY_S\n@30 @1500ms tap KEY_ESCAPE\n");
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << "start, the base screen, the hangar's fly; ESCAPE ends the flight\n" << debug;
  EXPECT_EQ(std::string::npos, debug.find("End Flight Loop, ExitCode=2")) << "one flight, then the menus quit";
  EXPECT_NE(std::string::npos, debug.find(": after flush 1, from call ")) << "the flight's input from its start";
  size_t ended = debug.find("End Flight Loop, ExitCode=1");
  EXPECT_NE(std::string::npos, debug.find("Loading Menu Surface DebriefScreen...", ended == std::string::npos ? 0 : ended))
      << "the mode's debrief after the flight";
  EXPECT_NE(std::string::npos, debug.find("Interface Manager deinitialized...")) << "a clean shut-down";
  // Shot001: the probe's screenshot as the flight's objects begin, at 50 % of the load (after the
  // map camera, the particles' two steps, the autopilot and the views); Shot002: S in flight.
  Picture loading = ReadPicture(m_Run + "/ScreenShots/Shot001.bmp");
  Picture flight = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  EXPECT_FALSE(fs::exists(m_Run + "/ScreenShots/Shot003.bmp"));
  ASSERT_EQ(640, loading.width) << debug;
  ASSERT_EQ(480, loading.height);
  ASSERT_EQ(640, flight.width);
  ASSERT_EQ(480, flight.height);
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir))
    fs::copy(m_Run + "/ScreenShots", std::string(keep) + "/saved-shots",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);

  // The loading picture (dusk sky over dark hills), the bar's frame and its fill of 50 % in the
  // text colour (0.9, 0.9, 0.8), the caption left of it and the percentage right of it.
  EXPECT_TRUE(IsBlue(loading.At(320, 10))) << "the picture's sky at the top";
  Rgb dusk = loading.At(320, 300);
  EXPECT_GT(dusk.r, dusk.b + 60) << "the picture's glow above the hills";
  // The whole picture, not flipped or shifted: it fills the screen as the file holds it, away
  // from the bar's band (the 16-bit display mode rounds the colours).
  Picture file = ReadPicture(m_Run + "/Flight/Loading.tga");
  ASSERT_EQ(640, file.width);
  ASSERT_EQ(480, file.height);
  // Fractions scale by width - 1 and height - 1: the picture ends a pixel short of the right
  // and bottom edges, and its edges may move by a pixel; count the points that differ.
  int points = 0, off = 0;
  for (int y = 2; y < 400; y += 6)
    for (int x = 3; x < 636; x += 6, ++points) {
      Rgb a = file.At(x, y), b = loading.At(x, y);
      off += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 16;
    }
  EXPECT_LT(off, points / 100) << off << " of " << points << ": the loading picture as drawn against the file";
  const Rgb text{230, 230, 204};
  for (int x : {160, 479}) EXPECT_TRUE(Near(text, loading.At(x, 426))) << "the bar's frame at column " << x;
  int fillEnd = 0;
  for (int x = 161; x < 479; ++x)
    if (Near(text, loading.At(x, 426))) fillEnd = x;
  EXPECT_NEAR(160 + 320 * 0.5, fillEnd, 3) << "the bar is 50 % full";
  auto bright = [](Rgb c) { return c.r + c.g + c.b > 400; };
  EXPECT_GT(Count(loading, 60, 158, 412, 440, bright), 20) << "the caption left of the bar";
  EXPECT_GT(Count(loading, 482, 580, 412, 440, bright), 20) << "the percentage right of the bar";

  // The flight: the sky (and the mission's clouds) above the row where the camera projects the horizon (or the highest
  // terrain ahead, when a hill rises above it). Ground below the horizon only once the terrain
  // draws, and only where the eye is above land: ground and water are measured under the eye.
  EyeLog log;
  ASSERT_TRUE(ReadEyeLog(debug, &log)) << debug;
  float eye = log.eye, ground = log.ground, water = log.water;
  int horizon = log.horizon, terrainTop = log.terrainTop;
  int skyline = std::min(horizon, terrainTop);
  ASSERT_GT(skyline, 40) << log.line;
  ASSERT_LT(horizon, 440);
  EXPECT_GT(flight.DistinctColours(), 8) << "more than one flat colour";
  for (int y = 0; y < skyline - 20; y += 8)
    for (int x : {5, 320, 634}) ASSERT_TRUE(IsSky(flight.At(x, y))) << "sky at " << x << ", " << y;
  // The 2-D layer: "Game paused" in white with its black shadow in the message window, nowhere
  // else.
  auto white = [](Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; };
  auto black = [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; };
  EXPECT_GT(Count(flight, kMessagesLeft, kMessagesRight, kMessagesTop, kMessagesBottom, white), 30) << "the pause message's letters";
  EXPECT_GT(Count(flight, kMessagesLeft, kMessagesRight, kMessagesTop, kMessagesBottom, black), 30) << "the pause message's shadow";
  // Elsewhere only the mission's clouds are as white, in the sky: none below the skyline.
  EXPECT_EQ(0, Count(flight, 400, 640, std::max(skyline + 10, kMessagesBottom + 4), 480, white)) << "no text below the message window";
  // The flight's data files name their textures and files from the flight folder, where it runs.
  EXPECT_EQ(std::string::npos, debug.find("Failed to load texture")) << debug;
  EXPECT_EQ(std::string::npos, debug.find("Stars.dat not found")) << debug;
  // The mission's player flies the sample jet: the player object at the screenshot, its model
  // drawn in the chase view's middle, grey against the green fields.
  const auto first = probeRecords(debug, "first-shot");
  ASSERT_FALSE(first.empty()) << debug;
  EXPECT_GE(first[0].integer("player"), 0) << first[0].line;
  auto grey = [](Rgb c) { return c.r > 120 && std::abs(c.r - c.g) < 20 && std::abs(c.g - c.b) < 25; };
  EXPECT_GT(Count(flight, 270, 370, 210, 270, grey), 150) << "the jet in the chase view";
  // Over the land: ground fills the picture below the horizon.
  ASSERT_GT(ground, water) << log.line;
  ASSERT_GT(eye, ground + 20) << log.line;
  for (int y = horizon + 20; y < 480; y += 8)
    for (int x : {5, 320, 634}) ASSERT_FALSE(IsBlue(flight.At(x, y))) << "ground at " << x << ", " << y;
}

// A flight the flight engine cannot load ends the run as failed, with its reason.
TEST_F(SavedMissionFlightTest, ARefusedFlightEndsTheRunWithItsReason) {
  PrepareSavedMission("Gunrun", "");
  fs::remove(m_Run + "/Flight/Aerocore.ini");
  RunResult r = Run();
  EXPECT_EQ(1, r.exitCode) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("Kesh: The flight could not start: Error Reading ")) << r.output;
  std::string debug = Read("debug.txt");
  EXPECT_NE(std::string::npos, debug.find("Loading Menu Surface HangarScreen...")) << "refused after the hangar's fly\n" << debug;
  EXPECT_EQ(std::string::npos, debug.find("...|Start Flight Loop")) << debug;
  EXPECT_NE(std::string::npos, debug.find("Interface Manager deinitialized...")) << "a clean shut-down";
}

// The menus' road in this file: a suite of its own, apart from the menu road's file (one
// fixture class per suite).
class SetUpScreenRoadTest : public MenuRoadTest {};

// A set-up screen selects its mode as it starts: the instant-action hangar names Quickfight, the
// real Opsdesk swaps the default Solosortie for it at once, and the flight the screen starts is
// the instant-action mode's: its sortie prepared, flown, and its debrief with the high scores.
TEST_F(SetUpScreenRoadTest, ASetUpScreenSelectsItsModeBeforeTheFlight) {
  LimitFlightSteps();
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  Script s(20);
  s.Click(button(d, "MainInstantAction"), 60).Click(button(d, "HangarFly"), 10);
  const int code = Run(s.Text() + "after flush\n@60 tap KEY_ESCAPE\nafter flush\n@60 quit\n");
  EXPECT_EQ(0, code) << m_Output;
  std::string debug = Read("debug.txt");
  const size_t first = debug.find("...Opsdesk: mission mode Solosortie loaded.");
  const size_t screen = debug.find("Loading Menu Surface InstantActionScreen...");
  const size_t swapped = debug.find("...Opsdesk: mission mode Quickfight loaded.");
  const size_t prepared = debug.find("...instant action: ");
  const size_t flight = debug.find("...|Start Flight Loop");
  ASSERT_NE(std::string::npos, first) << debug;
  ASSERT_NE(std::string::npos, screen) << debug;
  ASSERT_NE(std::string::npos, swapped) << debug;
  ASSERT_NE(std::string::npos, prepared) << debug;
  ASSERT_NE(std::string::npos, flight) << debug;
  EXPECT_LT(first, screen);
  EXPECT_LT(screen, swapped);
  EXPECT_LT(swapped, prepared);
  EXPECT_LT(prepared, flight);
  EXPECT_EQ(std::string::npos, debug.find("Baypage: mission mode Quickfight refused")) << debug;
  // The mode in force flies the flight: its sortie, then its own debrief (the single mission's
  // has no high scores), and no other mode loaded on the way.
  EXPECT_NE(std::string::npos, debug.find("...instant action: 2 flights and 1 ground groups over HARJURANTA, the player in a TIIRA."))
      << debug;
  EXPECT_EQ(std::string::npos, debug.find("...Opsdesk: mission mode ", swapped + 1)) << debug.substr(swapped);
  const size_t ended = debug.find("End Flight Loop, ExitCode=1", flight);
  ASSERT_NE(std::string::npos, ended) << debug;
  EXPECT_NE(std::string::npos, debug.find("Loading Menu Surface DebriefScreen...", ended)) << debug;
  EXPECT_FALSE(LastListWith({"PAINTED \"High scores\""}).empty()) << "the instant-action debrief";
  // The hangar showed the mode's sortie under the menus' name for the mode, with its objective.
  EXPECT_FALSE(LastListWith({"TEXT \"Instant Action\" 24,24 ", "PAINTED \"Objective:\" 0,0"}).empty())
      << "the instant-action hangar";
}

// The mission screens of the saved sample mission, each from the hangar's own button and back:
// the briefing, where Escape opens the system menu over it and Escape again closes it; the
// roster; the loadout screen, where the wing pylons are emptied; the planning map, whose fly
// control starts the flight; Escape ends it.
TEST_F(SavedMissionFlightTest, TheMissionScreensLeadFromTheBriefingToTheFlight) {
  // The wing pylons' list at (320, 189) opens on a click, its first row (Empty) at y 220.
  PrepareSavedMission("Test", "@40 @1500ms tap KEY_ESCAPE\n", [](Script& s, const Definitions& d) {
    s.Click(button(d, "HangarBriefing"), 40)
        .Line("tap KEY_ESCAPE", 40)
        .Line("tap KEY_ESCAPE", 40)
        .Click(button(d, "BriefingBack"), 40)
        .Click(button(d, "HangarRoster"), 40)
        .Click(button(d, "RosterBack"), 40)
        .Click(button(d, "HangarLoadout"), 40)
        .Click({400, 200}, 14)
        .Click({400, 220}, 22)
        .Click(button(d, "LoadoutBack"), 40)
        .Click(button(d, "HangarMap"), 40)
        .Click(button(d, "PlanningFly"), 10);
  });
  DumpScreens();
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  size_t p = 0;
  for (const char* screen : {"SingleMissionScreen", "BaseScreen", "HangarScreen", "BriefingScreen", "SystemMenu",
                             "HangarScreen", "RosterScreen", "HangarScreen", "LoadoutScreen", "HangarScreen",
                             "PlanningScreen"}) {
    size_t next = debug.find(std::string("Loading Menu Surface ") + screen, p);
    EXPECT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
    if (next != std::string::npos) p = next;
  }
  EXPECT_NE(std::string::npos, debug.find("End Flight Loop, ExitCode=1", p)) << "the flight flown, ESCAPE ends it\n" << debug;
  // The system menu stood over the briefing, and its Escape gave the same briefing back (it was
  // not loaded again before the hangar).
  const size_t popup = debug.find("Loading Menu Surface SystemMenu");
  ASSERT_NE(std::string::npos, popup) << debug;
  const size_t hangar = debug.find("Loading Menu Surface HangarScreen", popup);
  EXPECT_EQ(std::string::npos, debug.substr(popup, hangar - popup).find("Loading Menu Surface BriefingScreen")) << debug;
  std::vector<std::string> frames;
  for (const auto& e : fs::directory_iterator(m_Run + "/dump"))
    if (e.path().extension() == ".txt") frames.push_back(e.path().string());
  std::sort(frames.begin(), frames.end());
  bool over = false, again = false;
  for (const std::string& name : frames) {
    const std::string list = readAll(name);
    if (list.find("PAINTED \"1. SITUATION\"") == std::string::npos) continue;
    over = over || (list.find("SURFACE \"PopupPanel.bmp\"") != std::string::npos && list.find("TEXT \"Quit\" 320,210 ") != std::string::npos);
    again = again || (over && list.find("TEXT \"Menu\" 110,452 87,442,47,21 colour 200,200,210") != std::string::npos &&
                      list.find("PopupPanel.bmp") == std::string::npos);
  }
  EXPECT_TRUE(over) << "the system menu over the briefing";
  EXPECT_TRUE(again) << "the briefing usable again, the popup closed";
  // The loadout screen's last picture: no loaded marker on either wing pylon; covered by the map,
  // its station picture is hidden.
  std::string last;
  int mapFrames = 0;
  for (const auto& e : fs::directory_iterator(m_Run + "/dump")) {
    const std::string name = e.path().string();
    if (e.path().extension() != ".txt") continue;
    std::ifstream in(name);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool lines = text.find("StationEmpty.bmp") != std::string::npos;
    if (text.find("TEXT \"Zoom in\"") != std::string::npos) {
      ++mapFrames;
      EXPECT_FALSE(lines) << "the map covers the station picture: " << name;
    } else if (lines && name > last) {
      last = name;
    }
  }
  EXPECT_GT(mapFrames, 0) << "the map was drawn";
  ASSERT_FALSE(last.empty()) << "the loadout screen was drawn";
  std::ifstream in(last);
  std::string frame((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string::npos, frame.find("StationLoaded.bmp\" 246,196")) << last;
  EXPECT_EQ(std::string::npos, frame.find("StationLoaded.bmp\" 78,196")) << last;
  EXPECT_NE(std::string::npos, frame.find("StationLoaded.bmp\" 162,226")) << "the centre's store stays\n" << last;
  // The six aircraft lists at the top each carry their label just above them, flush left.
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  const std::regex text(R"re(TEXT "([^"]+)" -?\d+,-?\d+ (-?\d+),(-?\d+),(\d+),(\d+))re");
  for (auto [list, label] : std::vector<std::pair<std::string, std::string>>{{"LoadoutPositions", "Aircraft"},
                                                                             {"LoadoutTypes", "Type"},
                                                                             {"LoadoutPaint", "Paint"},
                                                                             {"LoadoutNations", "Nation"},
                                                                             {"LoadoutSquadrons", "Squadron"},
                                                                             {"LoadoutNumbers", "Number"}}) {
    const auto [x, y] = d.Pair(list, "Position");
    std::string above;
    for (std::sregex_iterator m(frame.begin(), frame.end(), text), end; m != end; ++m) {
      const int l = std::stoi((*m)[2]), bottom = std::stoi((*m)[3]) + std::stoi((*m)[5]);
      if (l == x && bottom <= y && bottom >= y - 4) above = (*m)[1];
    }
    EXPECT_EQ(label, above) << list << " at " << x << "," << y << "\n" << frame;
  }
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir))
    fs::copy(m_Run + "/dump", std::string(keep) + "/screens", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}

// The mission screens of a real single mission: the set-up screen's new mission, from its
// restored choices (a first start's defaults) under one seed; start leads to the base, a click
// on to the hangar, whose buttons open the briefing, the roster, the loadout screen and the
// planning map in turn (each Back returns to the hangar); the map's fly control starts the
// flight; Escape ends it and the mode's debrief follows. Each screen shows only itself (nothing
// of the screens it was opened over).
TEST_F(SetUpScreenRoadTest, ARealSingleMissionLeadsThroughItsScreensToTheFlightAndTheDebrief) {
  StartAt("SingleMissionScreen");
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  // The base screen types on the clock: a click moves on at once, or lands harmlessly on the
  // hangar when the base screen moved on by itself.
  Script s(20);
  s.Click(button(d, "SoloStart"), 40)
      .Click({320, 240}, 40);
  throughTheHangar(s, d).Click(button(d, "PlanningFly"), 10);
  // Escape ends the flight once it flew a while; the quit ends the program from the debrief.
  const int code = Run(s.Text() + "after flush\n@40 @1500ms tap KEY_ESCAPE\n@140 @20000ms quit\n", "KESH_RANDOM_SEED=11 ");
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, code) << m_Output;
  size_t p = 0;
  for (const char* screen :
       {"SingleMissionScreen", "BaseScreen", "HangarScreen", "BriefingScreen", "RosterScreen", "LoadoutScreen", "PlanningScreen"}) {
    size_t next = debug.find(std::string("Loading Menu Surface ") + screen, p);
    EXPECT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
    if (next != std::string::npos) p = next;
  }
  const size_t flown = debug.find("End Flight Loop, ExitCode=1", p);
  EXPECT_NE(std::string::npos, flown) << "the flight flown, ESCAPE ends it\n" << debug;
  if (flown != std::string::npos) {
    EXPECT_NE(std::string::npos, debug.find("Loading Menu Surface DebriefScreen", flown)) << debug;
  }

  // Each screen's frames by a text of its own: none shows another's.
  const std::map<std::string, std::string> owner = {
      {"TEXT \"Orders\" 60,452", "hangar"}, {"PAINTED \"1. SITUATION\"", "briefing"},
      {"PAINTED \"MISSIONS\" 200,0", "roster"}, {"TEXT \"Stock\"", "loadout"}, {"TEXT \"Zoom in\"", "map"}};
  std::map<std::string, int> seen;
  for (const auto& e : fs::directory_iterator(m_Run + "/dump")) {
    if (e.path().extension() != ".txt") continue;
    std::ifstream in(e.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> whose;
    for (const auto& [mark, screen] : owner)
      if (text.find(mark) != std::string::npos) whose.push_back(screen);
    for (const std::string& w : whose) ++seen[w];
    EXPECT_LE(whose.size(), 1u) << e.path() << "\n" << text;
    if (!whose.empty() && whose[0] != "loadout") {
      EXPECT_EQ(std::string::npos, text.find("StationEmpty.bmp")) << "the loadout's picture under the " << whose[0] << " "
                                                                  << e.path();
    }
  }
  for (const char* screen : {"hangar", "briefing", "roster", "loadout", "map"}) EXPECT_GT(seen[screen], 0) << screen;
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir))
    fs::copy(m_Run + "/dump", std::string(keep) + "/solosortie", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}

// The player's views through the real control map: F1 puts the eye in the seat, looking level
// (the horizon across the middle of the screen), the gun run's jet low over the coast strip; M opens the map, north up and centred on the
// player, drawn from the ground picture; M again closes it, and ESCAPE ends the flight.
TEST_F(SavedMissionFlightTest, TheCockpitViewAndTheMapOfTheSavedMission) {
  PrepareSavedMission("Gunrun", "@10 @600ms tap KEY_F1\n@20 @900ms tap KEY_S\n@30 @1200ms tap KEY_M\n@40 @1700ms tap KEY_S\n"
                "@50 @2000ms tap KEY_M\n@60 @2300ms tap KEY_ESCAPE\n");
  // Paced, so that a loaded machine's long frames neither fly the jet on between the keys nor
  // crowd them into fewer frames than the map needs.
  PaceFrames();
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << "ESCAPE ends the flight, map closed\n" << debug;
  Picture cockpit = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  Picture map = ReadPicture(m_Run + "/ScreenShots/Shot003.bmp");
  ASSERT_EQ(640, cockpit.width) << debug;
  ASSERT_EQ(640, map.width) << debug;
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir))
    fs::copy(m_Run + "/ScreenShots", std::string(keep) + "/saved-views",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);

  // Level from the seat 150 m up: sky down to a little above the middle, ground below it.
  for (int y = 80; y < 220; y += 10)
    for (int x : {5, 320, 634}) EXPECT_TRUE(IsSky(cockpit.At(x, y))) << "sky at " << x << ", " << y;
  for (int y = 260; y < 480; y += 10)
    for (int x : {5, 320, 634}) EXPECT_FALSE(IsBlue(cockpit.At(x, y))) << "ground at " << x << ", " << y;

  // The map: 16 km across 640 pixels. Ground everywhere, no sky, the player's marker at the
  // centre; the route east along the strip to the objective 7 km on (the mission file's first
  // waypoint, 23000,31000, less the 1.2 s flown at 200 m/s before M: 270 pixels right of the
  // centre, on its row), drawn from the mission; the coast's pale sand west of the player against
  // the fields, green north and south of the route.
  auto dark = [](Rgb c) { return c.r + c.g + c.b < 30; };
  EXPECT_LT(Count(map, 0, 640, 0, 480, dark), 640 * 480 / 200) << "the map covers the screen (the HUD's N aside)";
  // No sky on the map: the only blue is the friendly colour of the player's flight, the player's
  // marker at the centre and the wingman's beside it.
  EXPECT_GT(Count(map, 308, 332, 228, 252, IsBlue), 20) << "the player's marker";
  EXPECT_EQ(Count(map, 300, 390, 225, 255, IsBlue), Count(map, 0, 640, 0, 480, IsBlue)) << "no sky on the map";
  auto red = [](Rgb c) { return c.r > 170 && c.g < 90 && c.b < 90; };
  auto yellow = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b < 80; };
  EXPECT_GT(Count(map, 580, 600, 230, 250, red), 15) << "the objective's waypoint";
  EXPECT_GT(Count(map, 330, 580, 236, 245, yellow), 200) << "the route to it along the player's row";
  Rgb north = map.At(450, 200), south = map.At(450, 280);
  auto sum = [](Rgb c) { return c.r + c.g + c.b; };
  for (int y : {200, 300}) {
    int sand = 0;
    for (int x = 40; x < 220; ++x) sand = std::max(sand, sum(map.At(x, y)));
    EXPECT_GT(sand, sum(north) + 90) << "the coast west of the player, row " << y;
  }
  for (Rgb field : {north, south}) {
    EXPECT_GT(field.g, field.r + 10);
    EXPECT_GT(field.g, field.b + 10);
  }
}

// The sample control map as data/ has it, whatever an older run tree kept of the player's.
void UseSampleControlMap(const std::string& run) {
  fs::copy_file(std::string(KESH_DATA_DIR) + "/Controls/Default.ini", run + "/Controls/Default.ini",
                fs::copy_options::overwrite_existing);
}

// The player's options keep the radio's subtitles out of the message window, which lies over
// the cockpit panel's left displays.
void SubtitlesOff(const std::string& run) {
  std::ofstream(run + "/Options.ini", std::ios::binary | std::ios::app) << "[SoundOptions]\r\nSpeechSubtitles=0\r\n";
}

// A display of the sample cockpit where a picture shows it: the glass inside its frame, pixels.
struct PanelDisplay {
  double left = 0, top = 0, width = 0, height = 0;
};
// The sample cockpit's displays (TiiraPit.model, from the Tiira's seat or the Kestrel's): the columns their frames lie in, and the
// frame's and the glass's sizes in metres. The frames are the panel's only slate blue.
struct DisplayFrame {
  const char* name;
  int x0, x1;
  double frame, glass;
};
const DisplayFrame kPanelDisplays[] = {
    {"RWR", 0, 150, 0.156, 0.14}, {"radar", 160, 420, 0.206, 0.19}, {"TV", 480, 640, 0.166, 0.15}};
bool FindPanelDisplay(const Picture& p, const std::string& name, PanelDisplay* out) {
  for (const DisplayFrame& f : kPanelDisplays) {
    if (name != f.name) continue;
    // The frame's sides are the rows and columns that cross most of it: a message's shadow over
    // the panel may share the colour in a few pixels.
    std::vector<int> rows(p.height), columns(p.width);
    for (int y = 300; y < p.height; ++y)
      for (int x = f.x0; x < f.x1 && x < p.width; ++x)
        if (Near(p.At(x, y), {26, 31, 46}, 8)) ++rows[y], ++columns[x];
    const int rowMost = *std::max_element(rows.begin(), rows.end()), columnMost = *std::max_element(columns.begin(), columns.end());
    if (rowMost < 10 || columnMost < 10) return false;
    int x0 = p.width, x1 = -1, y0 = p.height, y1 = -1;
    for (int y = 0; y < p.height; ++y)
      if (2 * rows[y] >= rowMost) y0 = std::min(y0, y), y1 = std::max(y1, y);
    for (int x = 0; x < p.width; ++x)
      if (2 * columns[x] >= columnMost) x0 = std::min(x0, x), x1 = std::max(x1, x);
    const double w = x1 - x0 + 1, h = y1 - y0 + 1, inset = 0.5 * (1 - f.glass / f.frame);
    *out = {x0 + inset * w, y0 + inset * h, w * f.glass / f.frame, h * f.glass / f.frame};
    return true;
  }
  return false;
}
// Where a display's texture of size texels shows its texel point (tx, ty) on the screen.
std::pair<int, int> PanelTexel(const PanelDisplay& d, int size, double tx, double ty) {
  return {int(d.left + tx / size * d.width), int(d.top + ty / size * d.height)};
}
// Where a display shows a point of its drawing (-1 .. 1, y up): the texture's viewport lies
// 1 .. size - 1 of its texels.
std::pair<int, int> PanelPixel(const PanelDisplay& d, int size, double x, double y) {
  return PanelTexel(d, size, 1 + (x + 1) * 0.5 * (size - 2), 1 + (1 - y) * 0.5 * (size - 2));
}
// The texel point a screen pixel's centre shows of a display's texture.
std::pair<double, double> TexelOfPanel(const PanelDisplay& d, int size, int x, int y) {
  return {(x + 0.5 - d.left) / d.width * size, (y + 0.5 - d.top) / d.height * size};
}
// The panel shows its displays smaller than their textures, filtered: a symbol's colour keeps its
// hue but loses brightness at its edges, so the scopes' colours are told apart by hue.
bool PanelGreen(Rgb c) { return c.g > 120 && 2 * c.r < c.g && 2 * c.b < c.g; }
bool PanelBlue(Rgb c) { return c.b > 80 && c.b > c.g + 15 && 2 * c.r < c.b; }
bool PanelYellow(Rgb c) { return c.r > 120 && c.g > 110 && 2 * c.b < c.r; }
// F1 from the sample jet's seat: its cockpit model (TiiraPit) below the horizon, which lies
// where the view puts it, with the avionics' three displays on its panel; the airspeed needle
// points at the jet's airspeed on its dial, 0 to 800 knots over 320 degrees clockwise. The dial stands square to the line of sight, so its angles
// reach the screen unchanged wherever the head has moved the eye.
TEST_F(SavedMissionFlightTest, TheSampleCockpitFromTheSeat) {
  PrepareSavedMission("Gunrun", "@10 @300ms tap KEY_F1\n@40 @1500ms tap KEY_S\n@50 @1800ms tap KEY_ESCAPE\n");
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  ASSERT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  Picture shot = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  ASSERT_EQ(640, shot.width) << debug;
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir))
    fs::copy_file(m_Run + "/ScreenShots/Shot002.bmp", std::string(keep) + "/cockpit.bmp",
                  fs::copy_options::overwrite_existing);
  const auto first = probeRecords(debug, "first-shot");
  ASSERT_FALSE(first.empty()) << debug;
  const float airspeed = float(first[0].number("airspeed_mps"));
  ASSERT_GT(airspeed, 100.0f);
  EyeLog log;
  ASSERT_TRUE(ReadEyeLog(debug, &log)) << debug;
  ASSERT_GT(log.horizon, 150);
  ASSERT_LT(log.horizon, 300);

  // Sky above the horizon's row and ground under it, beside the HUD and above the panel.
  for (int x : {60, 580}) {
    for (int y = 80; y < log.horizon - 15; y += 10) EXPECT_TRUE(IsSky(shot.At(x, y))) << "sky at " << x << ", " << y;
    for (int y = log.horizon + 12; y < log.horizon + 40; y += 6)
      EXPECT_FALSE(IsBlue(shot.At(x, y))) << "ground at " << x << ", " << y;
  }
  // The panel: dark grey across the screen's foot.
  auto panel = [](Rgb c) { return c.r > 35 && c.r < 75 && std::abs(c.r - c.g) < 12 && std::abs(c.b - c.r) < 15; };
  EXPECT_GT(Count(shot, 0, 640, 440, 480, panel), 640 * 40 / 4) << "the panel";
  // The HUD, drawn in the cockpit's pass by the gunsight's drawing: its green symbols over the
  // nose. The weapon panel: master arm lit red right of the radar scope; the empty stations'
  // lights (right of it, under the attitude ball) dark.
  auto hud = [](Rgb c) { return c.g > 150 && c.r < 150 && c.b < 150; };
  EXPECT_GT(Count(shot, 240, 400, 150, 330, hud), 500) << "the HUD";
  auto red = [](Rgb c) { return c.r > 170 && c.g < 90 && c.b < 90; };
  EXPECT_GT(Count(shot, 325, 350, 440, 460, red), 150) << "master arm";
  auto amber = [](Rgb c) { return c.r > 200 && c.g > 110 && c.g < 190 && c.b < 60; };
  // The gun run carries no stores (the HUD's A-A GUN): every station's light dark.
  EXPECT_EQ(0, Count(shot, 360, 440, 430, 470, amber)) << "no station holds a store";

  // The avionics' three displays in their frames, square to the eye: the warning receiver's
  // rings at the left, the radar scope searching (its SRCH at the top left) in the middle, and
  // the TV at the right, dark while it is off.
  auto green = [](Rgb c) { return c.g > 120 && c.r < 120 && c.b < 130; };
  const struct {
    const char* name;
    double size;  // pixels, about
  } displays[] = {{"RWR", 85}, {"radar", 116}, {"TV", 91}};
  PanelDisplay found[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(FindPanelDisplay(shot, displays[i].name, &found[i])) << displays[i].name;
    EXPECT_NEAR(displays[i].size, found[i].width, 5) << displays[i].name;
    EXPECT_NEAR(found[i].width, found[i].height, 2) << displays[i].name << " faces the eye";
  }
  auto inside = [&](const PanelDisplay& d, auto wanted, double x0 = 0, double x1 = 1, double y0 = 0, double y1 = 1) {
    return Count(shot, int(d.left + x0 * d.width), int(d.left + x1 * d.width), int(d.top + y0 * d.height),
                 int(d.top + y1 * d.height), wanted);
  };
  auto ring = [](Rgb c) { return c.g > 80 && c.g > c.r + 40 && c.g > c.b + 40; };
  auto bright = [](Rgb c) { return c.g > 150 && c.r < 120 && c.b < 130; };
  EXPECT_GT(inside(found[0], ring), 150) << "the warning receiver's rings";
  EXPECT_GT(inside(found[0], bright, 0.4, 0.6, 0, 0.12), 3) << "its nose mark at the top: upright";
  EXPECT_EQ(0, inside(found[0], bright, 0.3, 0.7, 0.88, 1)) << "not at the foot";
  EXPECT_GT(inside(found[1], green, 0.05, 0.4, 0.03, 0.15), 15) << "the radar's SRCH";
  EXPECT_EQ(0, inside(found[1], green, 0.4, 0.65, 0.03, 0.15)) << "nothing beside it";
  EXPECT_EQ(0, inside(found[2], [](Rgb c) { return c.r + c.g + c.b > 150; }, 0.04, 0.96, 0.04, 0.96)) << "the TV is off";

  // The airspeed dial (white) and its needle (red), between the warning receiver and the radar.
  auto face = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 190; };
  auto needle = [](Rgb c) { return c.r > 170 && c.g < 90 && c.b < 90; };
  int x0 = 640, x1 = -1, y0 = 480, y1 = -1, n = 0;
  double nx = 0, ny = 0;
  for (int y = 330; y < 440; ++y)
    for (int x = int(found[0].left + found[0].width) + 8; x < int(found[1].left) - 8; ++x) {
      if (face(shot.At(x, y))) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      } else if (needle(shot.At(x, y))) {
        nx += x, ny += y, ++n;
      }
    }
  ASSERT_GT(x1 - x0, 40) << "the airspeed dial";
  ASSERT_GT(n, 30) << "the airspeed needle";
  const double cx = 0.5 * (x0 + x1), cy = 0.5 * (y0 + y1);
  EXPECT_NEAR(x1 - x0, y1 - y0, 3) << "the dial faces the eye: a circle";
  const double shown = std::atan2(nx / n - cx, cy - ny / n) * 180.0 / M_PI;
  const double wanted = airspeed / 0.514444 / 800.0 * 320.0;
  EXPECT_NEAR(wanted, shown, 5.0) << airspeed << " m/s";
}

// A script stands in for the player; one that cannot be read as a script ends the run at once
// with its message, instead of leaving a flight that nobody ends.
TEST_F(SavedMissionFlightTest, ARefusedInputScriptEndsTheRunWithItsMessage) {
  PrepareSavedMission("Gunrun", "@10 tap KEY_NOSUCHKEY\n");
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_NE(124, r.exitCode) << "the run ended by itself, not by the time limit";
  EXPECT_EQ(1, r.exitCode) << "a run that could not be played is no success\n" << r.output;
  const char* message = "refused, line 8: unknown input name \"KEY_NOSUCHKEY\"; the run ends";
  EXPECT_NE(std::string::npos, r.output.find(message)) << r.output;
  EXPECT_NE(std::string::npos, debug.find(message)) << debug;
  EXPECT_EQ(std::string::npos, debug.find("...|Start Flight Loop")) << "no flight without its player";
  EXPECT_NE(std::string::npos, debug.find("Interface Manager deinitialized...")) << "a clean shut-down";
}

// The player's control map damaged: the flight falls back to the built-in map, so Escape still
// ends it, and the debug output says why.
TEST_F(SavedMissionFlightTest, ADamagedControlMapStillEndsTheFlightWithEscape) {
  PrepareSavedMission("Gunrun", "@10 tap KEY_ESCAPE\n");
  std::ofstream(m_Run + "/Controls/Default.ini", std::ios::binary) << std::string("\x7f\x01\xfe[Cont\0rolSet", 16);
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_NE(std::string::npos, debug.find("holds no binding; the built-in control map is used")) << debug;
  EXPECT_EQ("", RoadFlown(debug)) << "ESCAPE ends the flight\n" << debug;
}

// The edge of the world: 300 m over the hills 4 km inside the east edge, looking east past it.
// The ground goes on beyond the edge to the horizon, where the fog hides its end: down every
// column the sky meets the ground at the horizon (no band of sky colour under it, where the
// terrain used to stop), and from column to column without a step.
TEST_F(SavedMissionFlightTest, BeyondTheEdgeOfTheTerrainTheGroundMeetsTheSkyAtTheHorizon) {
  PrepareSavedMission("Worldedge", "@5 tap KEY_F2\n@10 @1500ms tap KEY_S\n@20 @2000ms tap KEY_ESCAPE\n");
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  ExpectPlayerStart(debug, 60000, 30000, 784 + 300, 220);
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir))
    fs::copy_file(m_Run + "/ScreenShots/Shot002.bmp", std::string(keep) + "/edge.bmp",
                  fs::copy_options::overwrite_existing);
  Picture shot = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  ASSERT_EQ(640, shot.width) << debug;
  ASSERT_EQ(480, shot.height);
  EyeLog log;
  ASSERT_TRUE(ReadEyeLog(debug, &log)) << debug;
  // The player flies on over the hills; the chase view keeps a little above it.
  ASSERT_NEAR(log.eye, log.ground + 300, 40) << "the view is near the player, 300 m up: " << log.line;
  const int horizon = log.horizon, terrainTop = log.terrainTop;
  // Down each column from below the HUD's lines: the sky, then the first row that is not. The
  // message window (Flight/Radiotext.ini: 0.36-0.98 across, 0.04-0.30 down) says the area is
  // left: under it the walk starts below the window.
  std::vector<int> skyline;
  for (int x = 0; x < 640; x += 4) {
    int y = x >= 228 && x < 632 ? 148 : 70;
    while (y < 480 && IsBlue(shot.At(x, y))) ++y;
    skyline.push_back(y);
  }
  for (size_t k = 0; k < skyline.size(); ++k) {
    ASSERT_GT(skyline[k], 75) << "sky above the horizon at column " << 4 * k;
    // The ground beyond the edge lies some hundred metres under the eye (the edge falls to the
    // south), a degree or two under the horizon at the fog's end; where the terrain stopped
    // drawing, 4 km out, the sky showed down to 80 rows under it.
    EXPECT_LE(skyline[k], horizon + 30) << "sky under the horizon at column " << 4 * k;
    if (k > 0) {
      EXPECT_LE(std::abs(skyline[k] - skyline[k - 1]), 3) << "a step in the skyline at column " << 4 * k;
    }
  }
  EXPECT_GE(skyline[80], std::min(horizon, terrainTop) - 8) << "ahead, the ground lies under the eye";
  for (int y = horizon + 30; y < 480; y += 8)
    for (int x : {5, 320, 634}) ASSERT_FALSE(IsBlue(shot.At(x, y))) << "ground at " << x << ", " << y;
}

// Worldedge's jet flies on east to the world's edge, 2 km ahead (the terrain's 64 km less the
// flight's 2000 m border), and is not turned: the message window warns at once that the way
// ahead leaves the area, and once the jet is held at the edge, some 9 s on, the flight ends by
// itself 5 s later, with the jet still flying there, and the debrief follows. Paced frames.
TEST_F(SavedMissionFlightTest, NearTheWorldsEdgeThePlayerIsWarnedAndAtItTheFlightEnds) {
  PrepareSavedMission("Worldedge", "@5 tap KEY_F2\n@40 tap KEY_S\n@1000 tap KEY_ESCAPE\n");
  PaceFrames();
  m_Env += "KESH_OBJ_TRACE='" + m_Run + "/objects.txt' ";
  RunResult r = Run();
  const std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  ASSERT_EQ("", RoadFlown(debug)) << debug;
  const int player = ExpectPlayerStart(debug, 60000, 30000, 784 + 300, 220);
  ASSERT_GT(player, 0) << debug;
  // The jet is taken away with everything at the flight's end: at the edge, 14 s in, not 40 s
  // (the frame of the Escape) nor crashed before.
  double ended = -1, x = 0;
  std::istringstream objects(Read("objects.txt"));
  for (std::string line; std::getline(objects, line);) {
    double t, px;
    int id;
    if (std::sscanf(line.c_str(), "%lf delete %d %*s %*s at %lf", &t, &id, &px) == 3 && id == player) ended = t, x = px;
  }
  EXPECT_NEAR(62000.0, x, 1.0) << Read("objects.txt");
  EXPECT_NEAR(14.1, ended, 1.0) << Read("objects.txt");
  // The warning at 1.6 s: a line of ink in the message window, where nothing else is said.
  Picture shot = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  ASSERT_EQ(640, shot.width) << debug;
  EXPECT_EQ(1, MessageLines(shot)) << "the warning in the message window";
}

// The sample jet in the player's hands through the real control map: air-started at 220 m/s,
// the throttle keys take it to full afterburner and it speeds up; a short pull on the stick
// and it climbs. Flightlog's file shows both; a picture from the chase view shows the jet
// over the land.
TEST_F(SavedMissionFlightTest, TheSampleJetSpeedsUpOnTheThrottleAndClimbsOnAPull) {
  // The keys move the controls by the clock, the flight runs on frames that a loaded machine
  // shortens: the checks find the phases in the log, not at fixed times.
  PrepareSavedMission("Test", "@5 tap KEY_F2\n@6 key KEY_PAGEUP down\n@60 @2800ms key KEY_PAGEUP up\n"
                "@70 @5800ms tap KEY_S\n@80 @6500ms key KEY_DOWN down\n@100 @7300ms key KEY_DOWN up\n"
                "@110 @11000ms tap KEY_ESCAPE\n");
  std::string startup = Read("startup.ini");
  size_t at = startup.find("ExporterDLL=");
  ASSERT_NE(std::string::npos, at);
  startup.insert(at + 12, "Flightlog.dll");
  std::ofstream(m_Run + "/startup.ini", std::ios::binary) << startup;
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/ScreenShots/Shot002.bmp", std::string(keep) + "/jet-chase.bmp",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(m_Run + "/flightlog.csv", std::string(keep) + "/jet-flightlog.csv", fs::copy_options::overwrite_existing);
    fs::copy_file(m_Run + "/debug.txt", std::string(keep) + "/jet-debug.txt", fs::copy_options::overwrite_existing);
  }
  // The log: time, object, position, velocity, angles; the player's jet only.
  struct Line {
    double t, z, speed, vz;
  };
  std::vector<Line> log;
  std::istringstream csv(Read("flightlog.csv"));
  std::string row;
  std::getline(csv, row);
  ASSERT_EQ("time,object,x,y,z,vx,vy,vz,pitch,heading,roll", row);
  const auto first = probeRecords(debug, "first-shot");
  ASSERT_FALSE(first.empty()) << debug;
  const int player = first[0].integer("player");
  for (; std::getline(csv, row);) {
    double t, x, y, z, vx, vy, vz;
    int id;
    ASSERT_EQ(8, sscanf(row.c_str(), "%lf,%d,%lf,%lf,%lf,%lf,%lf,%lf", &t, &id, &x, &y, &z, &vx, &vy, &vz)) << row;
    ASSERT_EQ(player, id) << row;
    for (double v : {x, y, z, vx, vy, vz}) ASSERT_TRUE(std::isfinite(v)) << row;
    log.push_back({t, z, std::sqrt(vx * vx + vy * vy + vz * vz), vz});
  }
  ASSERT_GT(log.size(), 10u) << Read("flightlog.csv");
  // Level flight until the pull, which begins where the jet first climbs at 5 m/s: speed gained
  // on full throttle (from idle at the start), height held; then a climb.
  size_t pull = 0;
  while (pull < log.size() && log[pull].vz < 5) ++pull;
  ASSERT_LT(pull, log.size()) << "no climb: " << Read("flightlog.csv");
  ASSERT_GT(pull, 5u) << "climbing from the start";
  const Line start = log.front(), beforePull = log[pull - 1], end = log.back();
  double slowest = start.speed;
  for (size_t i = 0; i < pull; ++i) slowest = std::min(slowest, log[i].speed);
  EXPECT_NEAR(start.speed, 220, 5) << "air-started at 220 m/s";
  EXPECT_GT(beforePull.speed, slowest + 3) << "full throttle speeds it up";
  EXPECT_NEAR(beforePull.z, start.z, 60) << "level before the pull";
  double climb = -1e9;
  for (size_t i = pull; i < log.size(); ++i) climb = std::max(climb, log[i].vz);
  EXPECT_GT(climb, 12) << "the pull puts it into a climb";
  EXPECT_GT(end.z, beforePull.z + 10) << "and it gains height";

  // The chase view from behind, in level flight before the pull: the jet's light grey wings,
  // tail and nozzle in the middle of the picture, where the land meets the sky far ahead, and
  // nothing like it beside it along the same rows; the sky at the top, the land at the bottom.
  Picture chase = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  ASSERT_EQ(640, chase.width) << debug;
  for (int x : {5, 320, 634}) EXPECT_TRUE(IsSky(chase.At(x, 20))) << "sky at the top, column " << x;
  for (int x : {5, 320, 634}) EXPECT_FALSE(IsBlue(chase.At(x, 470))) << "land at the bottom, column " << x;
  auto light = [](Rgb c) { return std::abs(c.r - c.b) < 25 && std::abs(c.g - c.b) < 25 && c.r > 180; };
  EXPECT_GT(Count(chase, 280, 360, 215, 265, light), 40) << "the jet in the middle of the picture";
  for (int x : {60, 160, 440, 540}) EXPECT_LT(Count(chase, x, x + 40, 215, 265, light), 5) << "beside it, at " << x;
}

// The player's type binds the avionics its data names, by the module's plain name from the
// system folder: a test copy of the sample jet's INI names the recording avionics module, whose
// trace shows the type's data file loaded, the player's jet attached, an update every step from
// the cockpit view and, at the end, the unload before the module goes.
TEST_F(SavedMissionFlightTest, ThePlayersJetBindsTheAvionicsItsTypeNames) {
  PrepareSavedMission("Gunrun", "@5 tap KEY_F1\n@40 @1500ms tap KEY_ESCAPE\n");
  fs::copy_file(std::string(KESH_RECORDING_DIR) + "/Avionicsrec.so", m_Run + "/System/Avionicsrec.so");
  const std::string typeIni = m_Run + "/Objects/Aircraft/Tiira/Tiira.INI";
  std::string ini = Read("Objects/Aircraft/Tiira/Tiira.INI");
  size_t at = ini.find("AvionicsDLL=Sensorpack70.dll");
  ASSERT_NE(std::string::npos, at) << ini.substr(0, 400);
  ini.replace(at, 28, "AvionicsDLL=Avionicsrec");
  std::ofstream(typeIni, std::ios::binary) << ini;
  m_Env += "KESH_RECORD_TRACE='" + m_Run + "/avionics.txt' ";
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  EXPECT_EQ(std::string::npos, debug.find("Unable to load Avionics DLL!")) << debug;
  std::vector<std::string> calls;
  int updates = 0;
  std::istringstream trace(Read("avionics.txt"));
  for (std::string line; std::getline(trace, line);) {
    if (line.rfind("AVN avnUpdate(", 0) == 0) {
      if (updates++ == 0) calls.push_back("AVN avnUpdate");
    } else if (line.rfind("AVN avnLoad", 0) == 0 || line.rfind("AVN avnAttach", 0) == 0 ||
               line.rfind("AVN avnUnload", 0) == 0 || line.find(" Avionicsrec") != std::string::npos) {
      calls.push_back(line);
    }
  }
  const std::vector<std::string> wanted = {"load Avionicsrec", "AVN avnLoad(\"TiiraAvionics.ini\", null)",
                                           "AVN avnAttach(ptr)", "AVN avnUpdate", "AVN avnUnload()",
                                           "free Avionicsrec"};
  EXPECT_EQ(wanted, calls) << Read("avionics.txt").substr(0, 2000);
  EXPECT_GT(updates, 20) << "an update every step";
}

// The sample jet's end: with collisions on, a push on the stick dives it into the ground; it
// crashes, its destruction goes to the mission's event log once, and Escape ends the run cleanly.
TEST_F(SavedMissionFlightTest, TheSampleJetDivesIntoTheGroundAndCrashes) {
  PrepareSavedMission("Plunge", "@5 tap KEY_F2\n@10 @500ms key KEY_UP down\n@300 @14000ms tap KEY_ESCAPE\n");
  std::ofstream(m_Run + "/Options.ini", std::ios::binary | std::ios::app) << "[GameplayOptions]\r\nCollision=2\r\n";
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir))
    fs::copy_file(m_Run + "/debug.txt", std::string(keep) + "/crash-debug.txt", fs::copy_options::overwrite_existing);
  // Air-started 300 m over the field at 220 m/s.
  const int player = ExpectPlayerStart(debug, 22500, 20000, 355, 220);
  ASSERT_GT(player, 0);
  const auto destroyed = probeRecords(debug, "log-event", "kind", MISSION_EVENT_DESTROYED);
  ASSERT_FALSE(destroyed.empty()) << debug;
  EXPECT_TRUE(destroyed[0].is("by", -1) && destroyed[0].is("on", player)) << "the player's jet, by no one: " << destroyed[0].line;
  EXPECT_EQ(1u, std::count_if(destroyed.begin(), destroyed.end(), [](const ProbeRecord& e) { return e.is("how", "logged"); }))
      << "reported once";
  EXPECT_EQ("", RoadFlown(debug)) << "Escape ends the flight\n" << debug;
  EXPECT_NE(std::string::npos, debug.find("Interface Manager deinitialized...")) << "a clean shut-down";
}

// The debrief after the dive into the ground, as the player reads it: the events page tells
// where the jet was lost (the nearest place of the terrain's target areas, of either side), and
// the result page tells the loss and the pilot's death, not that the outcome is yet to be decided.
TEST_F(SavedMissionFlightTest, TheDebriefAfterACrashTellsTheLossAndNearWhere) {
  PrepareSavedMission("Plunge", "@5 tap KEY_F2\n@10 key KEY_UP down\n@300 tap KEY_ESCAPE\n");
  std::ofstream(m_Run + "/Options.ini", std::ios::binary | std::ios::app) << "[GameplayOptions]\r\nCollision=2\r\n";
  PaceFrames();
  DumpScreens();
  // The debrief's events tab, then its result tab, in place of the flight's own quit.
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  std::string script = Read("input.txt");
  script.erase(script.rfind("@400 @20000ms quit\n"));
  Script debrief(60);
  debrief.Click(button(d, "DebriefEventsTab"), 60).Click(button(d, "DebriefObjectiveTab"), 60).Line("quit");
  std::ofstream(m_Run + "/input.txt") << script << "after flush\n" << debrief.Text();
  RunResult r = Run();
  const std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  ASSERT_NE(std::string::npos, debug.find("Loading Menu Surface DebriefScreen")) << debug;
  std::vector<std::string> frames;
  for (const auto& e : fs::directory_iterator(m_Run + "/dump"))
    if (e.path().extension() == ".txt") frames.push_back(readAll(e.path().string()));
  std::string places = Read("Terrain/Harjuranta/HarjurantaTargets.ini");
  places.erase(std::remove(places.begin(), places.end(), '\r'), places.end());
  const std::regex lostNear("PAINTED \"[^\"]* was lost near ([^\"]*)\"");
  std::string near, result;
  for (const std::string& f : frames) {
    std::smatch m;
    if (std::regex_search(f, m, lostNear)) near = m[1];
    if (f.find("PAINTED \"Result\" 0,") != std::string::npos) result += f;
  }
  ASSERT_FALSE(near.empty()) << "the events page tells of the loss";
  EXPECT_NE(std::string::npos, places.find("Name=" + near + "\n")) << near;
  // The sweep had no target flight to report on: its result is the loss, the remarks the
  // pilot's death.
  for (const char* text : {"PAINTED \"We lost a Tiira.\" 300,", "PAINTED \"2Lt Pilot was killed in action.\" 300,"})
    EXPECT_NE(std::string::npos, result.find(text)) << text << "\n" << frames.back();
  EXPECT_EQ(std::string::npos, result.find("Not yet decided")) << frames.back();
}

// Raidwarning's field gun of the target area (not a mission group's): the probe holds the player
// in a gun pass on it while Space fires; the gun is destroyed, its target leaves the area
// without the mission manager reading its freed object, and the debrief's events page names it
// by its target's name. Staged: no shipped mission sends the player at a target area's gun.
TEST_F(SavedMissionFlightTest, StagedAGunPassDestroysTheFieldsGunAndTheDebriefNamesItsTarget) {
  PrepareSavedMission("Raidwarning", "@5 tap KEY_F2\n@20 key KEY_SPACE down\n@70 key KEY_SPACE up\n@100 tap KEY_ESCAPE\n");
  PaceFrames();
  DumpScreens();
  m_Env += "KESH_E2E_FIGHT=strafe KESH_RANDOM_SEED=7 ";
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  std::string script = Read("input.txt");
  script.erase(script.rfind("@200 @20000ms quit\n"));
  Script debrief(60);
  debrief.Click(button(d, "DebriefEventsTab"), 60).Line("quit");
  std::ofstream(m_Run + "/input.txt") << script << "after flush\n" << debrief.Text();
  RunResult r = Run();
  const std::string debug = Read("debug.txt");
  ASSERT_EQ(0, r.exitCode) << r.output;
  const auto held = probeRecords(debug, "strafe");
  ASSERT_EQ(1u, held.size()) << debug;
  EXPECT_EQ(300, held[0].integer("short_m"));
  const int player = held[0].integer("player"), gun = held[0].integer("object");
  const auto destroyed = probeRecords(debug, "log-event", "kind", MISSION_EVENT_DESTROYED);
  EXPECT_TRUE(std::ranges::any_of(destroyed, [&](const ProbeRecord& e) { return e.is("by", player) && e.is("on", gun); }))
      << "the player destroyed the gun\n" << debug;
  EXPECT_EQ(1u, probeRecords(debug, "strafe-release", "player", player).size()) << debug;
  // The events page: the kill by the target's name, as the field's target file and the ground
  // type list give it, and no kill of something unknown.
  std::string events;
  for (const auto& e : fs::directory_iterator(m_Run + "/dump"))
    if (e.path().extension() == ".txt")
      if (std::string f = readAll(e.path().string()); f.find("TEXT \"EVENT LOG\" 24,24 ") != std::string::npos) events += f;
  ASSERT_FALSE(events.empty()) << "the events page";
  const std::string types = Read("Terrain/Harjuranta/HarjurantaTypes.ini");
  std::smatch type;
  ASSERT_TRUE(std::regex_search(types, type, std::regex("Name=AAA\r?\nFullName=([^\r\n]+)"))) << types;
  EXPECT_NE(std::string::npos, events.find(" destroyed " + type[1].str() + "\" 80,")) << events;
  EXPECT_EQ(std::string::npos, events.find("destroyed unknown")) << events;
}

// Plunge's jet out over the sea, 10 km west of the coast: the same dive ends in the water, which
// splashes where the jet meets it; the jet is lost there, once, and Escape ends the flight into
// the debrief. Paced frames.
TEST_F(SavedMissionFlightTest, TheSampleJetDivesIntoTheSeaAndSplashes) {
  std::string mission = readAll(std::string(KESH_E2E_MISSIONS) + "/Plunge.MSN");
  for (auto [from, to] : {std::pair<std::string, std::string>{"Position=22500,20000,300", "Position=6000,12000,300"},
                          {"Waypoint[01].Position=30000,20000,300", "Waypoint[01].Position=14000,12000,300"}}) {
    const size_t at = mission.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    mission.replace(at, from.size(), to);
  }
  std::ofstream(m_Run + "/Missions/Seaplunge.MSN", std::ios::binary) << mission;
  PrepareSavedMission("Seaplunge", "@5 tap KEY_F2\n@10 key KEY_UP down\n@300 tap KEY_ESCAPE\n");
  PaceFrames();
  m_Env += "KESH_OBJ_TRACE='" + m_Run + "/objects.txt' KESH_PTS_TRACE='" + m_Run + "/effects.txt' ";
  RunResult r = Run();
  const std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << "Escape ends the flight\n" << debug;
  const int player = probedPlayerId(debug);
  ASSERT_NE(-1, player) << debug;
  double lost = -1, x = 0, y = 0, z = 0;
  std::istringstream objects(Read("objects.txt"));
  for (std::string line; std::getline(objects, line) && lost < 0;) {
    double t, px, py, pz;
    int id;
    if (std::sscanf(line.c_str(), "%lf delete %d %*s %*s at %lf %lf %lf", &t, &id, &px, &py, &pz) == 5 && id == player)
      lost = t, x = px, y = py, z = pz;
  }
  ASSERT_GT(lost, 0) << "the jet crashed\n" << Read("objects.txt");
  EXPECT_LT(x, 14000.0) << "still over the sea";
  bool splash = false;
  for (const Effect& e : effectsStarted(Read("effects.txt")))
    splash = splash || (e.name == "Splash" && std::fabs(e.t - lost) < 0.2 && std::hypot(e.x - x, e.y - y) < 30.0 &&
                        std::fabs(e.z - z) < 30.0);
  EXPECT_TRUE(splash) << lost << " at " << x << "," << y << "," << z << "\n" << Read("effects.txt");
  const auto destroyed = probeRecords(debug, "log-event", "kind", MISSION_EVENT_DESTROYED);
  ASSERT_FALSE(destroyed.empty()) << debug;
  EXPECT_TRUE(destroyed[0].is("on", player)) << destroyed[0].line;
  EXPECT_EQ(1u, std::count_if(destroyed.begin(), destroyed.end(), [](const ProbeRecord& e) { return e.is("how", "logged"); }))
      << "reported once";
}

// The weapons before the chase view (the saved mission Weaponshow: the sample jet 60 m over the
// field, flying east): the flight probe stages a heat seeker's smoke trail and its burst on a
// target box 600 m ahead and 80 m up, a burst of tracers toward it and a bomb's crater short of
// it, takes five pictures at frames of the paced flight (0.04 s each) and ends the flight.
TEST_F(SavedMissionFlightTest, AMissileItsBurstTracersAndACraterBeforeTheChaseView) {
  // The probe ends the flight at frame 115; without that, Escape at frame 300.
  PrepareSavedMission("Weaponshow", "@300 tap KEY_ESCAPE\n");
  // The player's own choice of the chase view at the start.
  std::ofstream(m_Run + "/Options.ini", std::ios::binary | std::ios::app) << "[GameplayOptions]\r\nCockpitView=0\r\n";
  // The target box's module beside the real ones.
  fs::copy_file(std::string(KESH_TEST_MODULE_DIR) + "/Testbody.so", m_Run + "/System/Testbody.so",
                fs::copy_options::overwrite_existing);
  std::string list = Read("Objects/ObjectList.ini");
  int modules = 0, groups = 0;
  for (size_t at = list.find("\nModule"); at != std::string::npos; at = list.find("\nModule", at + 1)) ++modules;
  for (size_t at = list.find("\nGroup"); at != std::string::npos; at = list.find("\nGroup", at + 1)) ++groups;
  char module[64], group[64];
  std::snprintf(module, sizeof module, "Module%03d=Testbody.dll\r\n", modules);
  std::snprintf(group, sizeof group, "Group%03d=TestbodyGroup\r\n", groups);
  list.insert(list.find("Group000="), module);
  if (!list.empty() && list.back() != '\n') list += "\r\n";
  std::ofstream(m_Run + "/Objects/ObjectList.ini", std::ios::binary) << list << group;
  PaceFrames();
  m_Env += "KESH_E2E_WEAPONS=1 KESH_PTS_TRACE='" + m_Run + "/effects.txt' ";
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/debug.txt", std::string(keep) + "/weapons-debug.txt", fs::copy_options::overwrite_existing);
    for (int i = 2; i <= 6; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/ScreenShots/Shot%03d.bmp", i);
      if (fs::exists(m_Run + name))
        fs::copy_file(m_Run + name, std::string(keep) + "/weapons" + std::to_string(i) + ".bmp",
                      fs::copy_options::overwrite_existing);
    }
  }
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  const int player = ExpectPlayerStart(debug, 22500, 20000, 115, 220);
  // The target and the missile's launch beside the player, as the probe placed them.
  const auto placed = probeRecords(debug, "weapons-target"), launched = probeRecords(debug, "weapons-missile");
  ASSERT_FALSE(placed.empty()) << debug;
  ASSERT_FALSE(launched.empty()) << debug;
  const int target = placed[0].integer("id"), missile = launched[0].integer("id"), aimed = launched[0].integer("target");
  const double box[3] = {placed[0].number("x_m"), placed[0].number("y_m"), placed[0].number("z_m")};
  const double from[3] = {launched[0].number("x_m"), launched[0].number("y_m"), launched[0].number("z_m")};
  EXPECT_NE(-1, missile);
  EXPECT_NE(-1, target);
  EXPECT_EQ(target, aimed);
  // The real mode's event log, as the probe reads it: the missile's burst, by the player's jet
  // that launched it, on the target.
  EXPECT_TRUE(std::ranges::any_of(probedEvents(debug, "logged", MISSION_EVENT_MISSILE_HIT, player),
                                  [&](const ProbeRecord& e) { return e.is("on", target); }))
      << "the missile burst at its target\n" << debug;
  EXPECT_FALSE(probeRecords(debug, "weapons-bomb").empty()) << debug;
  EXPECT_EQ(std::string::npos, debug.find("Unable to load new model")) << "the weapons' models load";
  // What the particle system was asked for: the missile's smoke trail and flame from its
  // launch, its burst at the target (600 m east of the player, 80 m above him: 55 + 60 + 80 m
  // up), the bomb's on the ground.
  EXPECT_NEAR(195, box[2], 3) << "the target 80 m over the jet";
  std::vector<std::array<double, 3>> bursts;
  bool trail = false, flame = false;
  const std::string effects = Read("effects.txt");
  for (const Effect& e : effectsStarted(effects)) {
    trail = trail || (e.name == "MissileSmoke" && std::hypot(e.x - from[0], e.y - from[1]) < 40);
    flame = flame || (e.name == "MissileFlame" && std::hypot(e.x - from[0], e.y - from[1]) < 40);
    if (e.name == "Explosion") bursts.push_back({e.x, e.y, e.z});
  }
  EXPECT_TRUE(trail && flame) << effects;
  ASSERT_EQ(2u, bursts.size()) << effects;
  EXPECT_LT(std::hypot(bursts[0][0] - box[0], bursts[0][1] - box[1], bursts[0][2] - box[2]), 15) << effects;
  EXPECT_NEAR(55, bursts[1][2], 1.0) << "the bomb bursts on the ground\n" << effects;
  // The five pictures, at frames 20, 49, 58, 90 and 115 (0.8, 1.96, 2.32, 3.6 and 4.6 s).
  for (int i = 2; i <= 6; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/ScreenShots/Shot%03d.bmp", i);
    Picture shot = ReadPicture(m_Run + name);
    ASSERT_EQ(640, shot.width) << name;
  }
  // The chase view from behind and above the jet (in the middle, the horizon near row 160).
  // The tracers: white streaks climbing against the sky ahead; the crater: a dark patch on the
  // strip ahead, right of the jet's path, once the bomb is down, which the first picture lacks.
  auto white = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 200; };
  auto dark = [](Rgb c) { return c.r < 70 && c.g < 70 && c.b < 70; };
  Picture first = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp"), last = ReadPicture(m_Run + "/ScreenShots/Shot006.bmp");
  Picture middle = ReadPicture(m_Run + "/ScreenShots/Shot004.bmp");
  EXPECT_GT(Count(middle, 280, 400, 20, 150, white), 6) << "tracers against the sky";
  EXPECT_GT(Count(last, 360, 440, 255, 285, dark), Count(first, 360, 440, 255, 285, dark) + 15) << "the crater";
  // The particles in the pictures, by their fire's warm pixels: the missile's flame going off
  // from beside the player (left, below the jet, over the ground), its burst at the target
  // against the sky (none there before it), then the bomb's burst on the strip ahead.
  auto warm = [](Rgb c) { return c.r > 170 && c.r > c.b + 70 && c.r > c.g + 20; };
  Picture burst = ReadPicture(m_Run + "/ScreenShots/Shot003.bmp"), bomb = ReadPicture(m_Run + "/ScreenShots/Shot005.bmp");
  EXPECT_GT(Count(first, 40, 280, 250, 420, warm), 25) << "the missile's flame";
  // Its smoke trail: grey and lighter than the strip there in the last picture, when the
  // trail lies far behind.
  int smoke = 0;
  for (int y = 250; y < 420; ++y)
    for (int x = 40; x < 280; ++x) {
      const Rgb p = first.At(x, y), q = last.At(x, y);
      smoke += p.r + p.g + p.b - q.r - q.g - q.b >= 75 && std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) < 30;
    }
  EXPECT_GT(smoke, 800) << "the missile's smoke trail";
  EXPECT_LE(Count(first, 280, 400, 10, 70, warm), 2) << "no burst before the missile's";
  EXPECT_GT(Count(burst, 280, 400, 10, 70, warm), 20) << "the missile's burst";
  EXPECT_GT(Count(middle, 280, 400, 10, 70, warm), 40) << "the missile's burst grown";
  EXPECT_GT(Count(bomb, 340, 420, 215, 250, warm), 30) << "the bomb's burst on the ground";
}

// The ground units by the airfield (the saved mission Raidwarning): a gun battery and a missile
// site of the sample types ahead of the chase view of the player's jet parked on the runway find
// an enemy jet flying in from the east, by eye and by radar, turn to it and fire; the flight
// probe logs each unit's target, the first round beside each unit and each store off its
// launcher. Two pictures, after the guns' first burst and after the launch.
TEST_F(SavedMissionFlightTest, GroundUnitsByTheAirfieldFireTracersAndAMissileAtAnAircraft) {
  PrepareSavedMission("Raidwarning", "@5 tap KEY_F2\n@110 tap KEY_S\n@235 tap KEY_S\n@245 tap KEY_ESCAPE\n");
  PaceFrames();
  // The radio's subtitles in the sky would stand over the site's missile.
  SubtitlesOff(m_Run);
  m_Env += "KESH_E2E_SHOWS_LOG=1 KESH_RANDOM_SEED=7 KESH_PTS_TRACE='" + m_Run + "/effects.txt' ";
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  EXPECT_EQ(std::string::npos, debug.find("names no ground type")) << debug;
  // The units and the raider, by the flight probe: the units' objects by their names at the
  // first screenshot key, with where the camera puts them; the raider, the aircraft that is not
  // the player's.
  std::map<std::string, int> unit;
  std::map<int, std::array<int, 2>> place;
  for (const ProbeRecord& g : probeRecords(debug, "first-shot-ground")) {
    const int id = g.integer("id");
    if (place.count(id)) continue;
    unit[g.text("type")] = id;
    place[id] = {int(std::lround(g.number("column_px"))), int(std::lround(g.number("row_px")))};
  }
  ASSERT_TRUE(unit.count("Field guns") && unit.count("Missile site")) << debug;
  const int guns = unit["Field guns"], site = unit["Missile site"];
  const auto first = probeRecords(debug, "first-shot");
  ASSERT_FALSE(first.empty()) << debug;
  const int player = first[0].integer("player");
  int raider = -1;
  for (const ProbeRecord& a : probeRecords(debug, "first-shot-aircraft"))
    if (int id = a.integer("id"); id != player) raider = id;
  ASSERT_NE(-1, raider) << debug;
  // The guns' crews and the site's radar take it as their target; the site launches at it.
  auto targets = [&](int id) {
    return std::ranges::any_of(probeRecords(debug, "ground-target", "id", id),
                               [&](const ProbeRecord& t) { return t.is("target", raider); });
  };
  EXPECT_TRUE(targets(guns)) << "the gunners saw it\n" << debug;
  EXPECT_TRUE(targets(site)) << "the site's radar tracked it\n" << debug;
  EXPECT_TRUE(std::ranges::any_of(probeRecords(debug, "store-off", "launcher", site),
                                  [&](const ProbeRecord& s) { return s.is("target", raider); }))
      << "the site launched at it\n" << debug;
  // What the particle system was asked for: the guns' muzzle flashes where the mission puts the
  // battery, the missile's smoke and flame from the site.
  int flashes = 0, trail = 0;
  double firstFlash = -1, launch = -1;
  for (const Effect& e : effectsStarted(Read("effects.txt"))) {
    if (e.name == "MuzzleFlash" && std::hypot(e.x - 22760, e.y - 20045) < 10) {
      ++flashes;
      if (firstFlash < 0) firstFlash = e.t;
    }
    if ((e.name == "MissileSmoke" || e.name == "MissileFlame") && std::hypot(e.x - 22880, e.y - 19930) < 10) {
      ++trail;
      if (launch < 0) launch = e.t;
    }
  }
  EXPECT_GT(flashes, 10) << "the guns fired";
  EXPECT_EQ(2, trail) << "the missile's smoke trail and flame";
  // The pictures at frames 110 and 235 (4.4 s and 9.4 s): after the guns' first rounds and the
  // launch.
  EXPECT_LT(firstFlash, 4.3);
  EXPECT_LT(launch, 8.7);
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/debug.txt", std::string(keep) + "/ground-debug.txt", fs::copy_options::overwrite_existing);
    fs::copy_file(m_Run + "/effects.txt", std::string(keep) + "/ground-effects.txt", fs::copy_options::overwrite_existing);
    for (int i = 2; i <= 4; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/ScreenShots/Shot%03d.bmp", i);
      if (fs::exists(m_Run + name))
        fs::copy_file(m_Run + name, std::string(keep) + "/ground" + std::to_string(i) + ".bmp",
                      fs::copy_options::overwrite_existing);
    }
  }
  // Both pictures: the two units drawn where the camera puts them (a few pixels of their 9 x 9
  // boxes unlike the strip at the box's corner); the tracers white against the sky over the
  // guns after the burst; the missile's flame climbing over the site after the launch, which
  // the first picture lacks.
  Picture burst = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp"), missile = ReadPicture(m_Run + "/ScreenShots/Shot003.bmp");
  ASSERT_EQ(640, burst.width) << debug;
  ASSERT_EQ(640, missile.width) << debug;
  auto unlike = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 80; };
  for (const Picture* shot : {&burst, &missile})
    for (int id : {guns, site}) {
      const int cx = place[id][0], cy = place[id][1];
      ASSERT_TRUE(cx >= 8 && cx < 632 && cy >= 8 && cy < 472) << id;
      const Rgb around = shot->At(cx - 4, cy - 4);
      EXPECT_GE(Count(*shot, cx - 4, cx + 5, cy - 4, cy + 5, [&](Rgb c) { return unlike(c, around); }), 3)
          << "unit " << id << " drawn at " << cx << "," << cy;
    }
  auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  const int sky = place[guns][1] - 40;
  EXPECT_GT(Count(burst, 150, 400, 0, sky, white), 6) << "tracers against the sky";
  // (The warm pixels of the missile's flame and trail climbing steeply over the site's shelter;
  // the hangars' roofs behind it reach into the box in both.)
  auto warm = [](Rgb c) { return c.r > 170 && c.r > c.b + 70 && c.r > c.g + 20; };
  const int sx = place[site][0], sy = place[site][1];
  EXPECT_GT(Count(missile, sx - 22, sx + 18, sy - 70, sy - 12, warm), Count(burst, sx - 22, sx + 18, sy - 70, sy - 12, warm) + 15)
      << "the missile's flame over the site";
}

// A convoy of the sample trucks on the land right of the coast and a naval group of two patrol
// boats off it, ahead of the chase view of the player's jet parked on the coast (the saved
// mission Shorewatch): between two pictures 8 s of the flight apart both groups have moved along
// their routes, every unit is drawn where the camera puts it (the flight probe's log at each
// screenshot key), and the last boat of the column has a wake behind it.
TEST_F(SavedMissionFlightTest, AConvoyAndANavalGroupMoveAlongTheirRoutes) {
  // The pictures at flight frames 150 and 350, 6 s and 14 s in.
  PrepareSavedMission("Shorewatch", "@5 tap KEY_F2\n@150 tap KEY_S\n@350 tap KEY_S\n@360 tap KEY_ESCAPE\n");
  PaceFrames();
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  EXPECT_EQ(std::string::npos, debug.find("names no ground type")) << debug;
  // The groups' objects, as the mode started them.
  auto groupOf = [&](const char* name) {
    const std::string key = std::string("...single mission ground group ") + (name[0] == 'C' ? "0 " : "1 ") + name + ": ";
    size_t at = debug.find(key);
    if (at == std::string::npos) return -1;
    at = debug.find("group object ", at);
    return at == std::string::npos ? -1 : std::atoi(debug.c_str() + at + 13);
  };
  const int convoy = groupOf("Convoy"), navy = groupOf("Navy");
  ASSERT_NE(-1, convoy) << debug;
  ASSERT_NE(-1, navy) << debug;
  // Where each lead was in each picture.
  auto shotName = [](int shot) {
    char name[16];
    std::snprintf(name, sizeof name, "Shot%03d", shot);
    return std::string(name);
  };
  auto leadAt = [&](int group, int nth, double* y, std::string* shot) {
    const auto leads = probeRecords(debug, "group-lead", "group", group);
    if (size_t(nth) >= leads.size()) return false;
    *y = leads[size_t(nth)].number("y_m");
    *shot = m_Run + "/ScreenShots/" + shotName(leads[size_t(nth)].integer("shot")) + ".bmp";
    return true;
  };
  double c0 = 0, c1 = 0, n0 = 0, n1 = 0;
  std::string s0, s1;
  ASSERT_TRUE(leadAt(convoy, 0, &c0, &s0)) << debug;
  ASSERT_TRUE(leadAt(convoy, 1, &c1, &s1)) << debug;
  ASSERT_TRUE(leadAt(navy, 0, &n0, &s0)) << debug;
  ASSERT_TRUE(leadAt(navy, 1, &n1, &s1)) << debug;
  EXPECT_GT(c1 - c0, 30.0) << "the convoy drove north\n" << debug;
  EXPECT_GT(n1 - n0, 30.0) << "the boats sailed north\n" << debug;
  int models = 0;
  size_t at = debug.find("max model per scene: ");
  ASSERT_NE(std::string::npos, at) << debug;
  std::sscanf(debug.c_str() + at, "max model per scene: %d", &models);
  EXPECT_GE(models, 6) << "the four trucks and two boats queued for drawing";
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/debug.txt", std::string(keep) + "/formations-debug.txt", fs::copy_options::overwrite_existing);
    fs::copy_file(s0, std::string(keep) + "/formations1.bmp", fs::copy_options::overwrite_existing);
    fs::copy_file(s1, std::string(keep) + "/formations2.bmp", fs::copy_options::overwrite_existing);
  }
  // Each unit where the camera put it: a few pixels of its 9 x 9 box unlike the colour of the
  // box's corner (the ground or the water around it, each of one flat colour). From the parked
  // jet's low eye the boats' grey hulls stand side-on against the water, a difference of about 27.
  auto unlike = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 20; };
  auto wake = [](Rgb c) { return c.r + c.g + c.b > 330 && c.b >= c.r; };
  int units = 0;
  std::map<std::string, Picture> shots;
  for (const ProbeRecord& m : probeRecords(debug, "group-member")) {
    const int group = m.integer("group"), member = m.integer("member");
    if (group != convoy && group != navy) continue;
    const std::string& type = m.text("type");
    const std::string name = shotName(m.integer("shot"));
    const double x = m.number("column_px"), y = m.number("row_px"), bx = m.number("behind_column_px"),
                 by = m.number("behind_row_px");
    EXPECT_EQ(0u, type.rfind(group == convoy ? "Convoy " : "Navy ", 0)) << "group " << group << " member " << member;
    Picture& shot = shots[name];
    if (!shot.width) shot = ReadPicture(m_Run + "/ScreenShots/" + name + ".bmp");
    ASSERT_EQ(640, shot.width) << name;
    const int cx = int(std::lround(x)), cy = int(std::lround(y));
    ASSERT_TRUE(cx >= 8 && cx < 632 && cy >= 8 && cy < 472) << "group " << group << " member " << member << " in view";
    ++units;
    const Rgb around = shot.At(cx - 4, cy - 4);
    EXPECT_GE(Count(shot, cx - 4, cx + 5, cy - 4, cy + 5, [&](Rgb c) { return unlike(c, around); }), 3)
        << "group " << group << " member " << member << " drawn at " << cx << "," << cy << " in " << name;
    // The wake builds as the boat gathers speed: in the second picture.
    if (group == navy && member == 1 && m_Run + "/ScreenShots/" + name + ".bmp" == s1) {
      const int wx = int(std::lround(bx)), wy = int(std::lround(by));
      EXPECT_GE(Count(shot, wx - 3, wx + 4, wy - 3, wy + 4, wake), 8)
          << "the last boat's wake 40 m behind it at " << wx << "," << wy << " in " << name;
      EXPECT_EQ(0, Count(shot, 20, 200, 230, 300, wake)) << "open water nearer the camera, in " << name;
    }
  }
  EXPECT_EQ(12, units) << "six units in each of the two pictures\n" << debug;
}

// An object module listed twice loads once, with a message: loaded twice its sessions took the
// view manager twice and gave it back once, and the program ended in a use of freed memory.
TEST_F(SavedMissionFlightTest, AnObjectModuleListedTwiceLoadsOnce) {
  PrepareSavedMission("Gunrun", "@10 tap KEY_ESCAPE\n");
  // The sample jet's module a second time, by another case of its name.
  std::string list = Read("Objects/ObjectList.ini");
  size_t groups = list.find("Group000=");
  ASSERT_NE(std::string::npos, groups) << list;
  list.insert(groups, "Module099=jetbody.dll\r\n");
  std::ofstream(m_Run + "/Objects/ObjectList.ini", std::ios::binary) << list;
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_NE(std::string::npos, debug.find("Object module jetbody.dll is listed twice in ")) << debug;
  EXPECT_EQ("", RoadFlown(debug)) << "ESCAPE ends the flight\n" << debug;
  EXPECT_EQ(std::string::npos, debug.find("Freeing Delayed DLL library")) << "every module freed with its phase";
  EXPECT_NE(std::string::npos, debug.find("Interface Manager deinitialized...")) << "a clean shut-down";
}


// The single-mission mode loads the saved test mission with the terrain's targets, and the
// flight runs as before. Its target areas are placed at start: Harjuranta Field's hangars stand
// as models, its guns are ground objects made asleep and woken as the player is within reach;
// the screenshot behind the player, 400 m over the ground flying east along the strip, shows the
// brick-red hangars south of it, on the right below the jet, and nowhere else, and the gun across
// the strip from them, each where the camera puts it.
TEST_F(SavedMissionFlightTest, TheSavedTestMissionShowsTheFieldsHangarsAndItsGunBelowTheJet) {
  // The test mission with the player's pair air-started 400 m over the field (55 m up) rather
  // than 1500 m, under the haze, as a saved mission of the player's own.
  std::string mission = Read("Missions/Test.MSN");
  size_t at = mission.find("Position=22500,20000,1500");
  ASSERT_NE(std::string::npos, at);
  mission.replace(at, 25, "Position=22500,20000,455");
  std::ofstream(m_Run + "/Missions/Lowpass.MSN", std::ios::binary) << mission;
  fs::copy_file(m_Run + "/Missions/Test.MSR", m_Run + "/Missions/Lowpass.MSR", fs::copy_options::overwrite_existing);
  // The picture at flight frame 20, 0.8 s in, wherever the machine's load puts it in time.
  PrepareSavedMission("Lowpass", "@5 tap KEY_F2\n@20 tap KEY_S\n@30 tap KEY_ESCAPE\n");
  PaceFrames();
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_NE(std::string::npos, debug.find("...single mission ground group 0 Depot guns: side bits 0x40000, 2 objects"))
      << debug;
  EXPECT_NE(std::string::npos, debug.find("...single mission flight 0 HAUKKA: mission type 0, side bits 0x20000, 2 aircraft"))
      << debug;
  EXPECT_EQ("", RoadFlown(debug)) << "ESCAPE ends the flight\n" << debug;
  EXPECT_NE(std::string::npos, debug.find("Interface Manager deinitialized...")) << "a clean shut-down";
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/ScreenShots/Shot002.bmp", std::string(keep) + "/airfield.bmp",
                  fs::copy_options::overwrite_existing);
    std::ofstream(std::string(keep) + "/airfield.txt") << debug;
  }
  Picture shot = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  ASSERT_EQ(640, shot.width) << debug;
  auto brick = [](Rgb c) { return c.r > c.g + 50 && c.r > c.b + 50; };
  EXPECT_GT(Count(shot, 330, 640, 300, 480, brick), 40) << "the hangars right of the strip, below the jet";
  EXPECT_EQ(0, Count(shot, 0, 640, 0, 240, brick)) << "nothing of them in the sky";
  EXPECT_EQ(0, Count(shot, 0, 300, 240, 480, brick)) << "nothing left of the strip";
  // Each of the field's placed targets the camera puts in view within 2 km is drawn there: a few
  // pixels of its 9 x 9 box far from the colour of the box's corner (the strip or the grass).
  // The gun at the strip's far end, 3.6 km off, is less than a pixel.
  auto unlike = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 80; };
  // The ground objects at the key, as the probe logs them: the field's guns, awake within reach
  // of the player (the one across the strip in view, the one at its far end 3.7 km off less than
  // a pixel), target guns beyond reach still asleep, the depot's two guns far east.
  int near = 0, awake = 0, asleep = 0, depot = 0, targets = 0;
  for (const ProbeRecord& g : probeRecords(debug, "first-shot-ground")) {
    const int id = g.integer("id");
    const std::string& type = g.text("type");
    const double away = g.number("range_m");
    const bool isAwake = g.integer("awake");
    if (type.rfind("Depot guns", 0) == 0) {
      depot += away > 15000;
      continue;
    }
    ++targets;
    if (away > 20000) asleep += !isAwake;
    if (away > 4000) continue;
    awake += isAwake;
    const int cx = int(std::lround(g.number("column_px"))), cy = int(std::lround(g.number("row_px")));
    if (away > 2000 || cx < 8 || cx >= 632 || cy < 8 || cy >= 472) continue;
    const Rgb around = shot.At(cx - 4, cy - 4);
    EXPECT_GE(Count(shot, cx - 4, cx + 5, cy - 4, cy + 5, [&](Rgb c) { return unlike(c, around); }), 3)
        << "ground object " << id << " (" << type << ") drawn at " << cx << "," << cy;
    ++near;
  }
  EXPECT_EQ(1, near) << "the gun across the strip in view\n" << debug;
  EXPECT_EQ(2, awake) << "the field's guns woken by the player's approach\n" << debug;
  EXPECT_GE(asleep, 1) << "a target area out of reach sleeps\n" << debug;
  EXPECT_EQ(2, depot) << "the depot's guns, far east\n" << debug;
  EXPECT_EQ(4, targets) << "the target areas' four ground objects\n" << debug;
}

// End to end, an AI fight: a saved mission of the player, a friendly pair of the sample jet (good
// pilots) on a sweep 1.5 km ahead of him and an enemy pair (poor ones) 400 m ahead of them flying
// the same way, all at 3000 m. The pair finds the enemy, calls it on the radio and attacks it, and
// shoots one of them down; the flight probe logs the kills, the radio's callers, the rounds fired
// and the missiles launched with their frames. The frames are paced so that each
// steps the flight by the flight file's MaxDeltaT, and the sound mixes that step each frame (the
// radio's silences and the speech queue, which decide calls and draw random numbers, last frames,
// not wall time): two runs with one seed, the second with frames three times as long, log the
// same kill, calls and shots in the same frames and stream the same speech. The pictures (kept
// with KESH_E2E_KEEP_DIR): before the kill the target view behind a member of the pair towards
// its target, and the external view on the killer after the kill.
TEST_F(SavedMissionFlightTest, AnAIPairAttacksAnEnemyPairAheadOfThePlayer) {
  fs::copy_file(std::string(KESH_E2E_MISSIONS) + "/Wingfight.MSN", m_Run + "/Missions/Wingfight.MSN",
                fs::copy_options::overwrite_existing);
  // The probe ends the flight 20 frames after the first kill; without one, Escape at frame 1510.
  PrepareSavedMission("Wingfight", "@5 tap KEY_F2\n@1510 tap KEY_ESCAPE\n");
  PaceFrames();
  // Pictures at frames 80 and 140; this seed's kill comes after them, near frame 390.
  m_Env += "KESH_RANDOM_SEED=3 KESH_E2E_FIGHT=80,140 KESH_SND_VIRTUAL=1 KESH_SND_FRAME_MS=40 KESH_SND_TRACE='" + m_Run +
           "/sound.txt' ";
  m_Limit = 900;  // frames of at least 50 ms, much longer each in a sanitizer build

  std::string debug[2];
  std::vector<std::string> logged[2], speech[2];
  for (int run = 0; run < 2; ++run) {
    fs::remove(m_Run + "/debug.txt");
    fs::remove_all(m_Run + "/ScreenShots");
    fs::create_directory(m_Run + "/ScreenShots");
    const std::string env = m_Env;
    if (run == 1) m_Env += "KESH_E2E_FRAME_MS=150 ";  // as a slow machine would fly it
    RunResult r = Run();
    m_Env = env;
    debug[run] = Read("debug.txt");
    ASSERT_EQ(0, r.exitCode) << r.output;
    EXPECT_EQ("", RoadFlown(debug[run])) << debug[run];
    for (const ProbeRecord& rec : probeRecords(debug[run]))
      if (rec.kind == "entry" || rec.kind == "entry-member" || rec.kind == "radio" || rec.kind == "rounds" ||
          rec.kind == "launch" || (rec.kind == "seen-event" && rec.is("kind", MISSION_EVENT_DESTROYED)))
        logged[run].push_back(rec.line);
    std::istringstream sound(Read("sound.txt"));
    for (std::string line; std::getline(sound, line);)
      if (line.find("stream ") != std::string::npos) speech[run].push_back(line);
    if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
      for (const auto& shot : fs::directory_iterator(m_Run + "/ScreenShots"))
        fs::copy_file(shot.path(), std::string(keep) + "/fight" + std::to_string(run) + "-" + shot.path().filename().string(),
                      fs::copy_options::overwrite_existing);
      std::ofstream(std::string(keep) + "/fight" + std::to_string(run) + ".txt") << debug[run];
      fs::copy_file(m_Run + "/sound.txt", std::string(keep) + "/fight" + std::to_string(run) + "-sound.txt",
                    fs::copy_options::overwrite_existing);
    }
  }
  for (const char* flight : {"flight 0 HAUKKA: mission type 0, side bits 0x20000, 1 aircraft",
                             "flight 1 ILVES: mission type 0, side bits 0x20000, 2 aircraft",
                             "flight 2 KORPPI: mission type 0, side bits 0x40000, 2 aircraft"})
    EXPECT_NE(std::string::npos, debug[0].find(std::string("...single mission ") + flight)) << flight << "\n" << debug[0];
  // The pair's members and their calls; rounds in the air before the first kill.
  const auto pair = probeRecords(debug[0], "entry", "index", 1);
  ASSERT_FALSE(pair.empty()) << debug[0];
  const std::vector<int> pairIds = pair[0].integers("members");
  ASSERT_EQ(2u, pairIds.size()) << pair[0].line;
  const int a = pairIds[0], b = pairIds[1];
  int calls = 0;
  for (int id : {a, b}) calls += !probeRecords(debug[0], "radio", "from", id).empty();
  EXPECT_GT(calls, 0) << "the pair's radio calls\n" << debug[0];
  // In the order logged: rounds in the air before the first kill.
  const std::vector<ProbeRecord> all = probeRecords(debug[0]);
  auto firstOf = [&](auto wanted) { return size_t(std::find_if(all.begin(), all.end(), wanted) - all.begin()); };
  const size_t kill = firstOf([](const ProbeRecord& r) { return r.kind == "seen-event" && r.is("kind", MISSION_EVENT_DESTROYED); });
  ASSERT_LT(kill, all.size()) << "a kill\n" << debug[0];
  EXPECT_LT(firstOf([](const ProbeRecord& r) { return r.kind == "rounds"; }), kill) << "guns fired before the kill\n" << debug[0];
  // The kill: an enemy shot down by one of the pair (the probe cannot tell whose rounds are whose;
  // the kill's credit can).
  const auto enemies = probeRecords(debug[0], "entry", "index", 2);
  ASSERT_FALSE(enemies.empty()) << debug[0];
  const std::vector<int> enemyIds = enemies[0].integers("members");
  ASSERT_EQ(2u, enemyIds.size()) << enemies[0].line;
  const int c = enemyIds[0], d = enemyIds[1];
  const int killer = all[kill].integer("by"), killed = all[kill].integer("on");
  EXPECT_TRUE((killer == a || killer == b) && (killed == c || killed == d))
      << "an enemy shot down by the pair: " << killer << " on " << killed;
  // One seed, one fight: the same members, kills, calls and shots in the same frames, the same speech.
  ASSERT_EQ(logged[0].size(), logged[1].size());
  for (size_t i = 0; i < logged[0].size(); ++i) EXPECT_EQ(logged[0][i], logged[1][i]) << "one seed, one fight";
  EXPECT_FALSE(speech[0].empty()) << "the calls are heard";
  EXPECT_EQ(speech[0], speech[1]) << "one seed, one fight's speech";
  const auto secondKills = probeRecords(debug[1], "seen-event", "kind", MISSION_EVENT_DESTROYED);
  ASSERT_FALSE(secondKills.empty()) << "a kill in the second run\n" << debug[1];
  const int secondKiller = secondKills[0].integer("by");

  // The pictures (of the second run, the same fight): the member its view follows, its target and
  // the killer drawn where the log puts them (pixels far from the colour around the spot).
  auto unlike = [](Rgb x, Rgb y) { return std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b) > 60; };
  int pictured = 0, killPictured = 0;
  for (const ProbeRecord& pictureRecord : probeRecords(debug[1], "fight-picture")) {
    const int shot = pictureRecord.integer("shot"), id = pictureRecord.integer("id");
    const std::string what = pictureRecord.text("what");
    const float away = float(pictureRecord.number("range_m"));
    const int cx = int(std::lround(pictureRecord.number("column_px"))), cy = int(std::lround(pictureRecord.number("row_px")));
    if (std::string(what) == "member" && !(cx >= 10 && cx < 630 && cy >= 10 && cy < 470)) continue;  // below the view
    ASSERT_TRUE(cx >= 10 && cx < 630 && cy >= 10 && cy < 470) << what << " " << id << " out of Shot" << shot;
    Picture picture = ReadPicture(m_Run + "/ScreenShots/Shot" + (shot < 10 ? "00" : "0") + std::to_string(shot) + ".bmp");
    ASSERT_EQ(640, picture.width) << shot;
    // A target some 600 m off is a few pixels in the haze, and the colour around it is the
    // haze's. The jets some 33 m off are large: their colour around is taken on the same row
    // beyond half a span (6 m) at that distance, and the box around the spot is as tall as
    // they are (2 m each way), so that it meets more of the jet than its dark nozzle.
    const bool near = away < 100.0f;
    const float pixelsPerMetre = 320.0f / std::max(away, 1.0f);  // the view's half width over 45 degrees
    const int span = near ? int(std::ceil(6.0f * pixelsPerMetre)) : 0;
    const int tall = near ? std::max(5, int(std::ceil(2.0f * pixelsPerMetre))) : 5;
    const Rgb around = near ? picture.At(std::max(cx - 9 - span, 0), cy) : picture.At(cx - 9, cy - 6);
    EXPECT_GE(Count(picture, cx - 8, cx + 9, std::max(cy - tall, 0), std::min(cy + tall + 1, picture.height),
                    [&](Rgb px) { return unlike(px, around); }),
              near ? 40 : 1)
        << what << " " << id << " drawn at " << cx << "," << cy << ", " << away << " m away, in Shot" << shot;
    ++pictured;
    if (std::string(what) == "killer") {
      ++killPictured;
      EXPECT_EQ(secondKiller, id);
    }
  }
  EXPECT_GE(pictured, 3) << "a member and its target, then the killer\n" << debug[1];
  EXPECT_EQ(1, killPictured);
}

// The runway mission: the player's pair lined up on Harjuranta Field. The wingman checks in
// (message 65: "Lead", then his place), then the tower clears the flight (message 22: the
// player's call sign Haukka, "Tower", the wind from 250 degrees + 180 at 2 o'clock, 6 m/s as 11.7
// knots in class 1, cleared for take-off). The sound manager's trace names the files the speech
// system streamed, in that order; each is found in the mixed sound (numpy's cross-correlation
// with the fragment's own WAV), one after another and not overlapping; both subtitles stand in
// the message window.
// The speech streams in real time: the flight ends once both 450 frames and 10 s have passed,
// so a fast machine does not end it before the last fragment has played.
TEST_F(SavedMissionFlightTest, OnTheRunwayTheWingmanChecksInThenTheTowerClearsTheFlight) {
  PrepareSavedMission("Runway", "@100 @2500ms tap KEY_S\n@450 @10000ms tap KEY_ESCAPE\n");
  LimitFlightSteps();
  // The sound effects off (the options' effects volume), so that the mix holds the radio alone.
  std::ofstream(m_Run + "/Options.ini", std::ios::binary | std::ios::app) << "[SoundOptions]\r\nSoundVolume=0\r\n";
  m_Env += "KESH_SND_VIRTUAL=1 KESH_SND_CAPTURE='" + m_Run + "/heard.wav' KESH_SND_TRACE='" +
           m_Run + "/sound.txt' ";
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/ScreenShots/Shot002.bmp", std::string(keep) + "/runway.bmp",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(m_Run + "/heard.wav", std::string(keep) + "/runway.wav", fs::copy_options::overwrite_existing);
    std::ofstream(std::string(keep) + "/runway.txt") << debug << Read("sound.txt");
  }
  EXPECT_EQ("", RoadFlown(debug)) << "start, the base screen, the hangar's fly; ESCAPE ends the flight\n" << debug;
  // The pair stands on Harjuranta Field's points, facing the strip's 90 degrees: the lead on the
  // take-off point 1900 m west of the field's centre, the wingman on the first taxi point 50 m
  // further along and 40 m to the right (south); both still there and facing 90 at the
  // screenshot, where the probe logs each aircraft.
  const double at[2][2] = {{22100, 20000}, {22150, 19960}};
  bool placed[2] = {false, false};
  for (const ProbeRecord& m : probeRecords(debug, "first-shot-aircraft")) {
    const double x = m.number("x_m"), y = m.number("y_m");
    for (int i = 0; i < 2; ++i)
      if (std::hypot(x - at[i][0], y - at[i][1]) < 1.0) {
        placed[i] = true;
        EXPECT_NEAR(90.0, m.number("heading_deg"), 0.5) << "member " << i << ": " << m.line;
      }
  }
  EXPECT_TRUE(placed[0] && placed[1]) << debug;
  const auto first = probeRecords(debug, "first-shot");
  ASSERT_FALSE(first.empty()) << debug;
  EXPECT_EQ("90.0", first[0].text("heading_deg")) << first[0].line;
  std::vector<std::string> streamed;
  std::istringstream trace(Read("sound.txt"));
  for (std::string line; std::getline(trace, line);) {
    if (line.rfind("stream ", 0) != 0 || line.rfind("stream end", 0) == 0 || line.rfind("stream stop", 0) == 0) continue;
    std::string file = line.substr(7, line.rfind(' ') - 7);
    streamed.push_back(file.substr(file.find_last_of("/\\") + 1));
  }
  const std::vector<std::string> expected = {"_lead_01.wav", "_checkin_01.wav", "v1_callsign_01.wav", "v1_tower_01.wav",
                                             "v1_windfrom_03.wav", "v1_windspeed_02.wav", "v1_takeoff_01.wav"};
  ASSERT_GE(streamed.size(), expected.size()) << Read("sound.txt");
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NE(std::string::npos, streamed[i].find(expected[i])) << i << ": " << streamed[i];
  EXPECT_EQ(streamed[0].substr(0, 3), streamed[1].substr(0, 3)) << "the wingman's one voice";
  // Each file found in the mix, in order, the next starting once the last has ended. The first
  // ("Lead") starts with the flight, while the sound may still be fading in on a loaded machine:
  // the trace above orders it, the mix is searched from the second on.
  std::string command = std::string(KESH_PYTHON) + " '" + KESH_FIND_SPEECH + "' '" + m_Run + "/heard.wav'";
  for (size_t i = 1; i < expected.size(); ++i) command += " '" + std::string(KESH_SPEECH_WAV_DIR) + "/" + streamed[i] + "'";
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string found;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) found.append(buffer, n);
  EXPECT_EQ(0, pclose(pipe)) << found;
  std::istringstream lines(found);
  long lastEnd = -1;
  for (size_t i = 1; i < expected.size(); ++i) {
    long first = -1, last = -1;
    double score = 0;
    ASSERT_TRUE(lines >> first >> last >> score) << found;
    EXPECT_GT(score, 0.8) << streamed[i] << " heard in the mix\n" << found;
    EXPECT_GE(first, lastEnd - 441) << streamed[i] << " starts after the one before has ended\n" << found;
    lastEnd = last;
  }
  // The two subtitles: two lines of ink in the message window, none below it.
  Picture shot = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  ASSERT_EQ(640, shot.width) << debug;
  EXPECT_GE(MessageLines(shot), 2) << "the check-in's and the tower's subtitles";
  auto white = [](Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; };
  EXPECT_EQ(0, Count(shot, 0, 640, 300, 480, white)) << "no text below the message window";
}

// The sample mission flown by the mission core through the sample object list: its flights are
// formations of Echelon whose members are Jetbody's jets. The script's message at 2 s stands in
// the message window; M opens the map, where the mission draws the grid every 10 km with its
// labels, the airfield's runway icon, the player's route to its waypoints and the flight's own
// markers, each where the map's 16 km across 640 pixels puts it. ESCAPE ends the mission: its
// result and score as the script gave them, the debrief next, the pilot's career once more.
TEST_F(SavedMissionFlightTest, TheSampleMissionsMessageAndItsMap) {
  // Paced: frame n at n x 0.04 s of flight; the pictures at 3.5 s (the message up) and 4.4 s.
  // The debrief's Continue keeps the mission in the pilot's record.
  Script after(30);
  after.Click(button(Definitions(m_Run + "/Menu/Screenframe.ini"), "DebriefContinue"), 40).Line("quit");
  PrepareSavedMission("Test", "@88 tap KEY_S\n@95 tap KEY_M\n@110 tap KEY_S\n@175 tap KEY_ESCAPE\nafter flush\n" +
                                  after.Text());
  PaceFrames();
  DumpScreens();
  // The current pilot's career: a header of our own bytes, 4 missions flown.
  std::ofstream(m_Run + "/PilotData/PilotList.ini", std::ios::binary)
      << "[CurrentPilot]\r\nPilotID=1\r\n[Pilot001]\r\nPilotID=1\r\nFilename=tester\r\n";
  std::string header(544, '\0');
  header[0] = 3;
  header[340] = 4;
  std::ofstream(m_Run + "/PilotData/tester.plt", std::ios::binary) << header;
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    for (int n : {2, 3})
      fs::copy_file(m_Run + "/ScreenShots/Shot00" + std::to_string(n) + ".bmp",
                    std::string(keep) + "/mission" + std::to_string(n) + ".bmp", fs::copy_options::overwrite_existing);
    std::ofstream(std::string(keep) + "/mission.txt") << debug;
    fs::copy(m_Run + "/dump", std::string(keep) + "/mission-dump", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ("", RoadFlown(debug)) << "start, the base screen, the hangar's fly; ESCAPE ends the flight\n" << debug;
  // The mission as the mode prepared it: the player's pair, the enemy pair, the depot's guns.
  for (const char* group : {R"(flight 0 HAUKKA: mission type 0, side bits 0x20000, 2 aircraft)",
                            R"(flight 1 KORPPI: mission type 1, side bits 0x40000, 2 aircraft)",
                            R"(ground group 0 Depot guns: side bits 0x40000, 2 objects)"})
    EXPECT_NE(std::string::npos, debug.find(std::string("...single mission ") + group)) << group << "\n" << debug;
  EXPECT_FALSE(probeRecords(debug, "first-shot").empty()) << debug;
  Picture flight = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  Picture map = ReadPicture(m_Run + "/ScreenShots/Shot003.bmp");
  ASSERT_EQ(640, flight.width) << debug;
  ASSERT_EQ(640, map.width) << debug;

  // The script's message, white on its shadow, in the message window and nowhere below it.
  auto white = [](Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; };
  auto black = [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; };
  EXPECT_GT(Count(flight, kMessagesLeft, kMessagesRight, kMessagesTop, kMessagesBottom, white), 60) << "the message's letters";
  EXPECT_GT(Count(flight, kMessagesLeft, kMessagesRight, kMessagesTop, kMessagesBottom, black), 60) << "the message's shadow";
  EXPECT_EQ(0, Count(flight, 0, 640, 300, 480, white)) << "no text below the message window";

  // The map: north up, 16 km across 640 pixels about the player as the picture's frame had him.
  const auto key = probeRecords(debug, "shot-key", "n", 2);
  ASSERT_FALSE(key.empty()) << debug;
  const float px = float(key[0].number("x_m")), py = float(key[0].number("y_m"));
  auto column = [&](double x) { return int(std::lround(319.5 + (x - px) / 25.0)); };
  auto row = [&](double y) { return int(std::lround(239.5 - (y - py) / 25.0)); };
  auto yellow = [](Rgb c) { return c.r > 200 && c.g > 190 && c.b < 90; };
  auto blue = [](Rgb c) { return c.b > 200 && c.b > c.r + 100; };
  // The grid's numbers: light grey blended over the green land.
  auto grey = [](Rgb c) { return c.r > 100 && c.b > 90 && c.g < c.r + 30; };
  // Grid lines every 10 km: dark grey (0.2, half covering) over most of their length, each with
  // its number at both ends. The land is green, the strip light grey.
  auto line = [](Rgb c) { return c.r < 90 && std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8; };
  auto darkColumn = [&](int x) { return Count(map, x, x + 1, 20, 460, line); };
  auto darkRow = [&](int y) { return Count(map, 20, 620, y, y + 1, line); };
  for (double x : {20000.0, 30000.0}) {
    int c = column(x), best = 0;
    for (int d = -1; d <= 1; ++d) best = std::max(best, darkColumn(c + d));
    EXPECT_GT(best, 300) << "the grid line at x " << x << " km, column " << c;
    EXPECT_GT(Count(map, c - 10, c + 10, 0, 14, grey), 8) << "its number at the top";
    EXPECT_GT(Count(map, c - 10, c + 10, 466, 480, grey), 8) << "its number at the bottom";
  }
  {
    int r0 = row(20000.0), best = 0;
    for (int d = -1; d <= 1; ++d) best = std::max(best, darkRow(r0 + d));
    EXPECT_GT(best, 350) << "the grid line at y 20 km, row " << r0;
    EXPECT_GT(Count(map, 0, 16, r0 - 8, r0 + 8, grey), 8) << "its number at the left";
    EXPECT_GT(Count(map, 622, 640, r0 - 8, r0 + 8, grey), 8) << "its number at the right";
  }
  EXPECT_LT(darkColumn(column(25000.0)), 10) << "no line between (the row at 20 km crosses it)";
  // The route, from the player through waypoint 1 (30, 21 km, 3 km up, above the player) toward
  // waypoint 2: yellow near each point along the first leg.
  const int w1x = column(30000), w1y = row(21000);
  for (double f : {0.3, 0.5, 0.7, 0.9}) {
    int x = int(std::lround(319.5 + f * (w1x - 319.5))), y = int(std::lround(239.5 + f * (w1y - 239.5)));
    EXPECT_GT(Count(map, x - 2, x + 3, y - 2, y + 3, yellow), 0) << "the route at " << x << ", " << y;
  }
  // Waypoint 1's ring: yellow above and below its centre, where the route does not pass.
  EXPECT_GT(Count(map, w1x - 2, w1x + 3, w1y - 6, w1y - 2, yellow), 0) << "waypoint 1's icon at " << w1x << ", " << w1y;
  EXPECT_GT(Count(map, w1x - 2, w1x + 3, w1y + 3, w1y + 7, yellow), 0) << "waypoint 1's icon";
  // The airfield (24, 20 km): its friendly runway icon, 16 pixels, blue, beside the player's
  // own marker at the centre; the approach waypoint's ring over it.
  const int fx = column(24000), fy = row(20000);
  EXPECT_GT(Count(map, fx - 8, fx + 9, fy - 8, fy + 9, blue), 25) << "the runway icon at " << fx << ", " << fy;
  EXPECT_GT(Count(map, fx - 5, fx + 6, fy - 5, fy + 6, yellow), 3) << "the approach waypoint's icon";
  EXPECT_GT(Count(map, 312, 328, 232, 248, blue), 25) << "the player's marker";
  EXPECT_EQ(0, Count(map, 0, 640, 0, 480, [](Rgb c) { return c.r > 200 && c.g < 90 && c.b < 90; }))
      << "no enemy marker or runway: the enemies are far off and unseen";

  // The end: the debrief's summary, as the player reads it, gives the rating and the score the
  // flight and the script made: no kills and none lost in a short sortie rate outstanding
  // (2000), and the script's 150 points came at 6 s, before ESCAPE at 7 s.
  std::string debrief;
  for (const auto& e : fs::directory_iterator(m_Run + "/dump"))
    if (e.path().extension() == ".txt") {
      std::string text = Read("dump/" + e.path().filename().string());
      if (text.find("\"Debriefing\"") != std::string::npos && text.find("PAINTED \"Score\"") != std::string::npos)
        debrief = text;
    }
  ASSERT_NE("", debrief) << "the debrief's summary page";
  auto rowOf = [&](const std::string& label) {
    std::smatch m;
    if (!std::regex_search(debrief, m, std::regex("PAINTED \"" + label + "\" 0,(\\d+)"))) return std::string();
    std::smatch v;
    if (!std::regex_search(debrief, v, std::regex("PAINTED \"([^\"]*)\" 300," + m[1].str() + "\n"))) return std::string();
    return v[1].str();
  };
  EXPECT_EQ("Outstanding", rowOf("Rating")) << debrief;
  EXPECT_EQ("2150", rowOf("Score")) << debrief;
  EXPECT_NE(std::string::npos, debug.find("Loading Menu Surface DebriefScreen...", debug.find("End Flight Loop, ExitCode=1")))
      << debug;
  // The career: one mission more, once.
  std::ifstream career(m_Run + "/PilotData/tester.plt", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(career)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 544u);
  EXPECT_EQ(5, uint8_t(bytes[340]) | uint8_t(bytes[341]) << 8) << "missions flown";
  EXPECT_EQ(std::string::npos, debug.find("already in the pilot record")) << "written once";
}

// A generated mission from the set-up screen's new-mission page: the sample jet, a strike, under
// KESH_RANDOM_SEED; the player's flight, on the ground at its home field, shows its map (M). The
// route (the flight probe's log of the prepared mission) runs from the home field to the target
// area and back, inside the terrain; a second run of the seed prepares the same mission, line
// for line, and gives the same map.
TEST_F(SavedMissionFlightTest, AGeneratedMissionsRouteOnTheMapReplaysFromItsSeed) {
  // The flight from its start on the ground (the option's default starts it in the air past
  // its departure).
  std::ofstream(m_Run + "/Options.ini", std::ios::binary) << "[GameplayOptions]\r\nMissionStart=2\r\n";
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  Script s = NewStrikeToTheHangar(d);
  s.Click(button(d, "HangarFly"), 10);
  std::ofstream(m_Run + "/input.txt") << s.Text()
                                      << "after flush\n@40 tap KEY_M\n@50 tap KEY_S\n@60 tap KEY_ESCAPE\n@160 @20000ms quit\n";
  m_Env += "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' KESH_RANDOM_SEED=4242 ";
  auto fly = [&](std::string* debug, std::vector<std::string>* mission) {
    RunResult r = Run();
    *debug = Read("debug.txt");
    EXPECT_EQ(0, r.exitCode) << r.output;
    std::istringstream lines(*debug);
    for (std::string line; std::getline(lines, line);)
      if (line.find("mission prepared with random seed") != std::string::npos) mission->push_back(line.substr(line.find("...mission")));
    for (const ProbeRecord& rec : probeRecords(*debug))
      if (rec.kind.rfind("mission", 0) == 0) mission->push_back(rec.line);
  };
  // Each run from the same options and pilots: the first run keeps the page's choices and makes
  // a pilot for its flight.
  const std::string options = Read("Options.ini");
  fs::copy(m_Run + "/PilotData", m_Run + "/PilotsAtStart", fs::copy_options::recursive);
  std::string debug;
  std::vector<std::string> first;
  fly(&debug, &first);
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/ScreenShots/Shot002.bmp", std::string(keep) + "/generated.bmp",
                  fs::copy_options::overwrite_existing);
    std::ofstream(std::string(keep) + "/generated.txt") << debug;
    fs::copy(m_Run + "/dump", std::string(keep) + "/generated", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  ASSERT_NE(std::string::npos, debug.find("...mission prepared with random seed 4242")) << debug;
  // The page's field showed the strike picked before start (the drop-down's rows stand at 1, 20,
  // 39 ...).
  bool picked = false;
  for (const auto& e : fs::directory_iterator(m_Run + "/dump"))
    if (e.path().extension() == ".txt")
      picked = picked || readAll(e.path()).find("PAINTED \"Strike\" 2,12\n") != std::string::npos;
  EXPECT_TRUE(picked) << "the strike in the mission type's field";
  Picture map = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  ASSERT_EQ(640, map.width) << debug;

  // The player's flight as the probe logged it: a generated strike (mission type 4), its home and
  // target areas; every waypoint inside the terrain (64 km square).
  const auto mission = probeRecords(debug, "mission");
  ASSERT_FALSE(mission.empty()) << debug;
  EXPECT_EQ(1, mission[0].integer("generated")) << mission[0].line;
  const int playerFlight = mission[0].integer("player_flight");
  const auto own = probeRecords(debug, "mission-flight", "flight", playerFlight);
  ASSERT_FALSE(own.empty()) << debug;
  const std::string& line = own[0].line;
  EXPECT_EQ(4, own[0].integer("mission_type")) << line;
  const double homeX = own[0].number("home_x_m"), homeY = own[0].number("home_y_m");
  const double targetX = own[0].number("target_x_m"), targetY = own[0].number("target_y_m");
  struct Waypoint {
    int type;
    double x, y;
  };
  std::vector<Waypoint> route;
  for (const ProbeRecord& p : probeRecords(debug, "mission-waypoint", "flight", playerFlight))
    route.push_back({p.integer("type"), p.number("x_m"), p.number("y_m")});
  ASSERT_GE(route.size(), 5u) << debug;
  for (const Waypoint& p : route) {
    EXPECT_TRUE(p.x > 0 && p.x < 64000 && p.y > 0 && p.y < 64000) << p.x << ", " << p.y;
  }
  // It leaves from its home field and comes back to it.
  EXPECT_LT(std::hypot(route.front().x - homeX, route.front().y - homeY), 2500) << route.front().x << ", " << route.front().y;
  EXPECT_LT(std::hypot(route.back().x - homeX, route.back().y - homeY), 2500) << route.back().x << ", " << route.back().y;
  // And reaches the target area.
  double nearest = 1e9;
  for (const Waypoint& p : route) nearest = std::min(nearest, std::hypot(p.x - targetX, p.y - targetY));
  EXPECT_LT(nearest, 3000) << "the route's nearest point to the target area\n" << line;

  // The map: north up, 16 km across 640 pixels about the player; the route's legs yellow where
  // they cross it.
  const auto key = probeRecords(debug, "shot-key", "n", 1);
  ASSERT_FALSE(key.empty()) << debug;
  const float px = float(key[0].number("x_m")), py = float(key[0].number("y_m"));
  auto column = [&](double x) { return 319.5 + (x - px) / 25.0; };
  auto row = [&](double y) { return 239.5 - (y - py) / 25.0; };
  auto yellow = [](Rgb c) { return c.r > 200 && c.g > 190 && c.b < 90; };
  int samples = 0, seen = 0;
  for (size_t i = 1; i < route.size(); ++i)
    for (double f : {0.25, 0.5, 0.75}) {
      const int x = int(std::lround(column(route[i - 1].x + f * (route[i].x - route[i - 1].x))));
      const int y = int(std::lround(row(route[i - 1].y + f * (route[i].y - route[i - 1].y))));
      if (x < 30 || x > 610 || y < 30 || y > 450) continue;
      ++samples;
      seen += Count(map, x - 3, x + 4, y - 3, y + 4, yellow) > 0;
    }
  EXPECT_GE(samples, 6) << "the route crosses the map";
  EXPECT_GE(seen, samples - 1) << "yellow along the route's legs";

  // The seed again: the same mission, the same map.
  fs::rename(m_Run + "/ScreenShots", m_Run + "/FirstShots");
  fs::remove(m_Run + "/debug.txt");
  fs::remove_all(m_Run + "/PilotData");
  fs::rename(m_Run + "/PilotsAtStart", m_Run + "/PilotData");
  std::ofstream(m_Run + "/Options.ini", std::ios::binary) << options;
  std::vector<std::string> second;
  fly(&debug, &second);
  EXPECT_EQ(first, second);
  Picture again = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  ASSERT_EQ(640, again.width) << debug;
  int differ = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      Rgb a = map.At(x, y), b = again.At(x, y);
      differ += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
    }
  EXPECT_LT(differ, 640 * 480 / 100) << "pixels that differ between the two runs' maps";
}

// Pixels around p (a square of 2 r + 1) for which wanted holds.
template <class Wanted>
int Around(const Picture& p, std::pair<int, int> at, int r, Wanted wanted) {
  return Count(p, at.first - r, at.first + r + 1, at.second - r, at.second + r + 1, wanted);
}
// What the flight probe logged of a kind at the n-th screenshot key (from 1); a record of no
// fields, which fails the test that reads one, when it is missing.
ProbeRecord ShotRecord(const std::string& debug, int n, const std::string& kind) {
  const auto records = probeRecords(debug, kind, "n", n);
  return records.empty() ? ProbeRecord{kind, {}, "no " + kind + " at key " + std::to_string(n)} : records[0];
}
// The locked target the radar reported at the n-th key: -1 unless it was in mode 3.
int ShotLocked(const std::string& debug, int n) {
  const ProbeRecord radar = ShotRecord(debug, n, "shot-radar");
  return radar.integer("mode") == 3 ? radar.integer("locked") : -1;
}
// The player's angles in degrees and place at the n-th screenshot key, as the probe logged them.
struct ShotPlayer {
  double x = 0, y = 0, z = 0, ground = 0, vx = 0, vy = 0, vz = 0, pitch = 0, heading = 0, roll = 0;
};
bool ReadShotPlayer(const std::string& debug, int n, ShotPlayer* p) {
  const auto records = probeRecords(debug, "shot-player", "n", n);
  if (records.empty()) return false;
  const ProbeRecord& r = records[0];
  *p = {r.number("x_m"),    r.number("y_m"),       r.number("z_m"),      r.number("ground_m"),
        r.number("vx_mps"), r.number("vy_mps"),    r.number("vz_mps"),   r.number("pitch_deg"),
        r.number("heading_deg"), r.number("roll_deg")};
  return true;
}

// An aircraft as the flight probe logged it at a screenshot key.
struct ShotAircraft {
  double x = 0, y = 0, z = 0, heading = 0;
  bool friendly = false;
};
std::map<int, ShotAircraft> ReadShotAircraft(const std::string& debug, int n) {
  std::map<int, ShotAircraft> out;
  for (const ProbeRecord& r : probeRecords(debug, "shot-aircraft", "n", n))
    out[r.integer("id")] = {r.number("x_m"), r.number("y_m"), r.number("z_m"), r.number("heading_deg"),
                            r.integer("friendly") != 0};
  return out;
}

// The avionics in flight from the sample jet's seat, on its panel's displays, heading
// east 2000 m over the airfield toward an enemy jet, an enemy missile site south of its track:
// the emitters stand on the warning receiver, nose up, where their bearings and radar states put
// them; its tones follow the emitters' states toward the player as the flight probe logs them
// (the track tone while one tracks, the lock tone while the site guides a missile, then silence);
// the player's radar keys lock the jet ahead.
TEST_F(SavedMissionFlightTest, TheWarningReceiverAndTheRadarInTheCockpit) {
  // TWS, the next contact, the lock; the picture once the site tracks.
  PrepareSavedMission("Warning", "@10 @300ms tap KEY_F1\n@15 tap KEY_TAB\n@65 tap KEY_SEMICOLON\n@100 tap KEY_APOSTROPHE\n"
                                 "@180 tap KEY_S\n"
                                 "@500 tap KEY_ESCAPE\n");
  PaceFrames();
  UseSampleControlMap(m_Run);
  SubtitlesOff(m_Run);
  // The AI's and the site's draws repeat from one seed.
  m_Env += "KESH_RANDOM_SEED=5 KESH_SND_TRACE='" + m_Run + "/sound.txt' ";
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/debug.txt", std::string(keep) + "/rwr-debug.txt", fs::copy_options::overwrite_existing);
    fs::copy_file(m_Run + "/sound.txt", std::string(keep) + "/rwr-sound.txt", fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  EXPECT_NE(std::string::npos, debug.find("Sensorpack70 DLL Initialized...")) << debug;
  EXPECT_NE(std::string::npos, debug.find("Sensorpack70 DLL Deinitialized...")) << "freed with the flight";
  ShotPlayer player;
  ASSERT_TRUE(ReadShotPlayer(debug, 1, &player)) << debug;
  const std::map<int, ShotAircraft> aircraft = ReadShotAircraft(debug, 1);
  int playerId = -1, jet = -1;
  for (auto& [id, a] : aircraft)
    (std::hypot(a.x - player.x, a.y - player.y) < 30 ? playerId : jet) = id;
  ASSERT_EQ(2u, aircraft.size()) << debug;
  ASSERT_NE(-1, playerId) << debug;
  // The lock: the jet ahead, by the player's radar.
  EXPECT_EQ(jet, ShotLocked(debug, 1)) << debug;

  // The emitters' states as they changed, frame by frame; the tone each frame asks for: the lock
  // tone while one guides (4) at the player, the track tone while one tracks (2, 3) him.
  struct Change {
    int frame, object, state, target;
    bool reaching;
  };
  std::vector<Change> changes;
  for (const ProbeRecord& r : probeRecords(debug, "radar-change"))
    changes.push_back({r.integer("frame"), r.integer("id"), r.integer("state"), r.integer("target"), r.integer("reaching") != 0});
  std::map<int, Change> now;
  std::vector<std::string> asked;
  for (size_t i = 0; i < changes.size(); ++i) {
    const Change& c = changes[i];
    if (c.object != playerId) now[c.object] = c;
    if (i + 1 < changes.size() && changes[i + 1].frame == c.frame) continue;
    int tone = 0;
    for (auto& [id, e] : now)
      if (e.target == playerId && e.reaching) tone = std::max(tone, e.state == 4 ? 2 : e.state == 2 || e.state == 3 ? 1 : 0);
    const std::string name = tone == 2 ? "RwrLockTone" : tone == 1 ? "RwrTrackTone" : "stop";
    // A change of tone stops the one before.
    if (asked.empty() ? name == "stop" : asked.back() == name) continue;
    if (!asked.empty() && asked.back() != "stop" && name != "stop") asked.push_back("stop");
    asked.push_back(name);
  }
  ASSERT_FALSE(asked.empty()) << "no emitter tracked the player\n" << debug;
  EXPECT_NE(asked.end(), std::find(asked.begin(), asked.end(), "RwrTrackTone"));

  // The tones as the sound manager played and stopped them on the receiver's channel.
  std::ifstream trace(m_Run + "/sound.txt");
  std::vector<std::string> tones;
  std::string lastTone;
  for (std::string line; std::getline(trace, line);) {
    std::istringstream words(line);
    std::string what, channel, name;
    words >> what >> channel >> name;
    if (what == "play" && (name == "RwrTrackTone" || name == "RwrLockTone")) {
      tones.push_back(name);
      lastTone = channel;
    } else if (what == "stop" && channel == lastTone) {
      tones.push_back("stop");
      lastTone.clear();
    }
  }
  // Entering the cockpit updates the tone with no drawing since the last update: the tone
  // stops for a frame and the next drawing starts it again. Such a restart is one tone; so is a
  // change of tone without a stop between.
  std::vector<std::string> heard;
  for (const std::string& t : tones) {
    if (t != "stop" && heard.size() >= 2 && heard.back() == "stop" && heard[heard.size() - 2] == t)
      heard.pop_back();
    else if (heard.empty() || heard.back() != t)
      heard.push_back(t);
  }
  // A tone still on when the flight ends goes with the avionics.
  if (!heard.empty() && heard.back() == "stop" && (asked.empty() || asked.back() != "stop")) heard.pop_back();
  EXPECT_EQ(asked, heard) << Read("sound.txt");

  // The picture: the receiver on its display; each emitter of the picture's moment at its
  // bearing from the nose, on the search ring (0.8) or, tracking the player, the track ring
  // (0.5): searching green, tracking yellow.
  Picture cockpit = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  ASSERT_EQ(640, cockpit.width) << debug;
  PanelDisplay rwr;
  ASSERT_TRUE(FindPanelDisplay(cockpit, "RWR", &rwr));
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir))
    fs::copy_file(m_Run + "/ScreenShots/Shot002.bmp", std::string(keep) + "/rwr.bmp", fs::copy_options::overwrite_existing);
  auto green = PanelGreen;
  auto yellow = PanelYellow;
  // Each emitter as the probe logged it at the picture's key; the receiver shows the ones whose
  // radar reaches the player.
  const double h = player.heading * M_PI / 180;
  int shown = 0;
  for (const ProbeRecord& e : probeRecords(debug, "shot-emitter", "n", 1)) {
    const int id = e.integer("id"), state = e.integer("state"), target = e.integer("target");
    const double x = e.number("x_m"), y = e.number("y_m"), strength = e.number("strength");
    const double dx = x - player.x, dy = y - player.y, length = std::hypot(dx, dy);
    const double right = (dx * std::cos(h) - dy * std::sin(h)) / length, ahead = (dx * std::sin(h) + dy * std::cos(h)) / length;
    const bool tracking = (state == 2 || state == 3) && target == playerId;
    if (!(strength > 0) || (state != 1 && !tracking)) continue;
    const double ring = tracking ? 0.5 : 0.8;
    const auto p = PanelPixel(rwr, 128, right * ring, ahead * ring);
    if (tracking)
      EXPECT_GT(Around(cockpit, p, 3, yellow), 10) << "object " << id << " tracking at " << p.first << "," << p.second;
    else
      EXPECT_GT(Around(cockpit, p, 3, green), 10) << "object " << id << " searching at " << p.first << "," << p.second;
    // Nothing on the opposite side.
    const auto q = PanelPixel(rwr, 128, -right * ring, -ahead * ring);
    EXPECT_EQ(0, Around(cockpit, q, 3, [&](Rgb c) { return green(c) || yellow(c); })) << "opposite object " << id;
    ++shown;
  }
  EXPECT_GT(shown, 0) << "no emitter at the picture";
}

// What a radar run's flight showed at its two screenshot keys: the player and the aircraft at
// the first, the target locked at the second, where the radar's picture lies on the screen (on
// the cockpit panel's display) and the two cockpit
// pictures (Shot002 and Shot003, kept under the names given).
struct ScopeShots {
  ShotPlayer player, player2;                      // at the first and the second key
  std::map<int, ShotAircraft> aircraft, aircraft2;  // the same
  int playerId = -1, locked = -1;
  double left = 0, top = 0, width = 0, height = 0;
  Picture first, second;
  // Right of and ahead of the player's nose at the first key (or the second), metres.
  std::pair<double, double> Offset(const ShotAircraft& t, int key = 1) const {
    const ShotPlayer& p = key == 1 ? player : player2;
    const double h = p.heading * M_PI / 180, dx = t.x - p.x, dy = t.y - p.y;
    return {dx * std::cos(h) - dy * std::sin(h), dx * std::sin(h) + dy * std::cos(h)};
  }
  // A display point (-1 .. 1, y up) of the scope on the pictures.
  std::pair<int, int> At(double x, double y) const {
    return {int(left + (x + 1) * 0.5 * width), int(top + (1 - y) * 0.5 * height)};
  }
  // A pixel of the scope's 128-pixel texture on the pictures.
  std::pair<int, int> Pixel(double px, double py) const { return At(2 * px / 128 - 1, 1 - 2 * py / 128); }
};
void ReadScopeShots(const std::string& run, const std::string& debug, const char* keepFirst, const char* keepSecond,
                    ScopeShots* s) {
  ASSERT_TRUE(ReadShotPlayer(debug, 1, &s->player)) << debug;
  ASSERT_TRUE(ReadShotPlayer(debug, 2, &s->player2)) << debug;
  s->aircraft = ReadShotAircraft(debug, 1);
  s->aircraft2 = ReadShotAircraft(debug, 2);
  for (auto& [id, a] : s->aircraft)
    if (std::hypot(a.x - s->player.x, a.y - s->player.y) < 30) s->playerId = id;  // a frame later
  ASSERT_EQ(4u, s->aircraft.size()) << debug;
  ASSERT_NE(-1, s->playerId) << debug;
  // The lock is on an enemy; the radar tells which.
  EXPECT_EQ(1, ShotRecord(debug, 1, "shot-radar").integer("mode")) << "searching before the keys";
  EXPECT_EQ(-1, ShotRecord(debug, 1, "shot-radar").integer("locked")) << "searching before the keys";
  s->locked = ShotLocked(debug, 2);
  ASSERT_NE(-1, s->locked) << debug;
  ASSERT_EQ(1u, s->aircraft.count(s->locked)) << debug;
  EXPECT_FALSE(s->aircraft.at(s->locked).friendly);
  const std::string first = run + "/ScreenShots/Shot002.bmp", second = run + "/ScreenShots/Shot003.bmp";
  s->first = ReadPicture(first);
  s->second = ReadPicture(second);
  ASSERT_EQ(640, s->first.width) << first;
  ASSERT_EQ(640, s->second.width) << second;
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(first, std::string(keep) + "/" + keepFirst, fs::copy_options::overwrite_existing);
    fs::copy_file(second, std::string(keep) + "/" + keepSecond, fs::copy_options::overwrite_existing);
  }
  PanelDisplay d;
  ASSERT_TRUE(FindPanelDisplay(s->first, "radar", &d)) << "the panel's radar display";
  s->left = d.left;
  s->top = d.top;
  s->width = d.width;
  s->height = d.height;
}

// The pilot's blackout in the sample jet's seat, with the gameplay option Blackout on: a hard
// pull on the stick (the arrow key held) past 6 g darkens the whole view, panel and all, to
// black: not reddened, and far darker than the same seat before the pull.
TEST_F(SavedMissionFlightTest, AHardPullBlacksOutThePilotsView) {
  // Two seconds of the pull: past 6 g from its first frames, the veil deepening as long as it
  // lasts (the picture reads the frame before the key's).
  PrepareSavedMission("Test", "@5 tap KEY_F1\n@20 tap KEY_S\n@25 key KEY_DOWN down\n@76 tap KEY_S\n"
                              "@80 key KEY_DOWN up\n@90 tap KEY_ESCAPE\n");
  std::ofstream(m_Run + "/Options.ini", std::ios::binary | std::ios::app) << "[GameplayOptions]\r\nBlackout=1\r\n";
  PaceFrames();
  UseSampleControlMap(m_Run);
  SubtitlesOff(m_Run);
  RunResult r = Run();
  const std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  ASSERT_EQ("", RoadFlown(debug)) << debug;
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/ScreenShots/Shot002.bmp", std::string(keep) + "/blackout-before.bmp", fs::copy_options::overwrite_existing);
    fs::copy_file(m_Run + "/ScreenShots/Shot003.bmp", std::string(keep) + "/blackout.bmp", fs::copy_options::overwrite_existing);
    fs::copy_file(m_Run + "/debug.txt", std::string(keep) + "/blackout-debug.txt", fs::copy_options::overwrite_existing);
  }
  const Picture before = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp"), pulled = ReadPicture(m_Run + "/ScreenShots/Shot003.bmp");
  ASSERT_EQ(640, before.width);
  ASSERT_EQ(640, pulled.width);
  auto mean = [](const Picture& p, int y0, int y1, int Rgb::*part) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = 0; x < p.width; x += 2, ++n) sum += p.At(x, y).*part;
    return n ? sum / n : 0.0;
  };
  // The sky and the panel alike, each colour: darkened by half at least (the veil is at half at
  // level 1), and red no larger a share than before.
  for (auto [y0, y1] : {std::pair{0, 300}, std::pair{350, 480}}) {
    const double r0 = mean(before, y0, y1, &Rgb::r), g0 = mean(before, y0, y1, &Rgb::g), b0 = mean(before, y0, y1, &Rgb::b);
    const double r1 = mean(pulled, y0, y1, &Rgb::r), g1 = mean(pulled, y0, y1, &Rgb::g), b1 = mean(pulled, y0, y1, &Rgb::b);
    EXPECT_GT(g0, 50) << "rows " << y0 << "-" << y1 << " before the pull";
    EXPECT_LT(g1, 0.55 * g0) << "rows " << y0 << "-" << y1 << " in the pull";
    EXPECT_LT(b1, 0.55 * b0) << "rows " << y0 << "-" << y1 << " in the pull";
    EXPECT_LT(r1 / (r1 + g1 + b1), r0 / (r0 + g0 + b0) + 0.03) << "black, not red: rows " << y0 << "-" << y1;
  }
}

// The mission's first messages in the sample jet's seat (the radar-scope mission, the subtitles
// of the radio's calls among them): white on their shadow where the panel's displays are not, so
// the radar, warning and TV displays show whole while the messages stand, as when they are gone.
TEST_F(SavedMissionFlightTest, TheMessagesInTheSeatLeaveThePanelsDisplaysClear) {
  PrepareSavedMission("Radarscope", "@10 @300ms tap KEY_F1\n@50 tap KEY_S\n@300 tap KEY_S\n@310 tap KEY_ESCAPE\n");
  PaceFrames();
  UseSampleControlMap(m_Run);
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  ASSERT_EQ("", RoadFlown(debug)) << debug;
  const Picture with = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp"), without = ReadPicture(m_Run + "/ScreenShots/Shot003.bmp");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/ScreenShots/Shot002.bmp", std::string(keep) + "/messages-seat.bmp", fs::copy_options::overwrite_existing);
    fs::copy_file(m_Run + "/ScreenShots/Shot003.bmp", std::string(keep) + "/messages-gone.bmp", fs::copy_options::overwrite_existing);
    fs::copy_file(m_Run + "/debug.txt", std::string(keep) + "/messages-debug.txt", fs::copy_options::overwrite_existing);
  }
  ASSERT_EQ(640, with.width);
  ASSERT_EQ(640, without.width);
  EXPECT_GE(MessageLines(with), 1) << "the first messages stand";
  EXPECT_EQ(0, MessageLines(without)) << "and are gone 12 s on";
  // No letter over the panel (its dials are greyer than the letters' white), nor on the glass
  // of any display, which the picture shows whole.
  auto white = [](Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; };
  EXPECT_EQ(0, Count(with, 0, 640, kMessagesBottom + 4, 480, white)) << "letters below the message window";
  for (const char* name : {"RWR", "radar", "TV"}) {
    PanelDisplay d;
    ASSERT_TRUE(FindPanelDisplay(with, name, &d)) << name;
    EXPECT_GT(d.top, kMessagesBottom) << name;
    EXPECT_EQ(0, Count(with, int(d.left), int(d.left + d.width), int(d.top), int(d.top + d.height), white)) << name;
  }
}

// The radar scope on the sample cockpit's panel, heading east 2000 m over the
// airfield behind three jets flying east as fast: in SEARCH the two enemies and the friend stand on
// the B-scope where their azimuth in the jet's axes and their range put them, the friend in its own
// picture; after the player's next-contact and lock keys, the locked one alone in the locked
// picture, and its range text.
TEST_F(SavedMissionFlightTest, TheRadarScopeSearchesAndLocksInTheCockpit) {
  PrepareSavedMission("Radarscope", "@10 @300ms tap KEY_F1\n@100 tap KEY_S\n@125 tap KEY_SEMICOLON\n"
                                    "@150 tap KEY_APOSTROPHE\n"
                                    "@200 tap KEY_S\n@225 tap KEY_ESCAPE\n");
  PaceFrames();
  UseSampleControlMap(m_Run);
  SubtitlesOff(m_Run);
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  ScopeShots shots;
  ReadScopeShots(m_Run, debug, "radar-search.bmp", "radar-lock.bmp", &shots);
  if (HasFatalFailure()) return;
  const auto& aircraft = shots.aircraft;
  const int playerId = shots.playerId, locked = shots.locked;
  const Picture &before = shots.first, &after = shots.second;
  // The B-scope of the sample's SEARCH: 45 degrees either side across columns 8 .. 119, the
  // 5 NM range from row 119 up to row 8, in texture pixels; each jet where it was at the picture
  // of SEARCH.
  auto place = [&](const ShotAircraft& t, int key = 1) {
    const auto [right, forward] = shots.Offset(t, key);
    const double a = std::atan2(right, forward), range = std::hypot(forward, right);
    return shots.Pixel((a / (45 * M_PI / 180) * 0.5 + 0.5) * 111 + 8, (1 - range / (5 * 1852.0)) * 111 + 8);
  };
  auto green = PanelGreen, blue = PanelBlue, yellow = PanelYellow;
  int i = 0;
  for (auto& [id, target] : aircraft) {
    if (id == playerId) continue;
    ++i;
    auto at = place(target);
    if (target.friendly) {
      EXPECT_GT(Around(before, at, 4, blue), 3) << "the friend's ring at " << at.first << "," << at.second;
      EXPECT_EQ(0, Around(before, at, 4, green)) << "no hostile square on the friend";
    } else {
      // A blip is 6 to 9 pixels, fewer where the sweep's fade has reached it; the scope around it is dark.
      EXPECT_GE(Around(before, at, 3, green), 3) << "contact " << i << " at " << at.first << "," << at.second;
    }
    EXPECT_EQ(0, Around(before, at, 4, yellow)) << "nothing locked yet";
    if (id == locked) {
      // Where the target is at the lock's own picture: a frame's drift moves it a pixel or two.
      const auto at2 = place(shots.aircraft2.at(id), 2);
      EXPECT_GT(Around(after, at2, 4, yellow), 6) << "the locked picture at " << at2.first << "," << at2.second;
    } else
      EXPECT_EQ(0, Around(after, at, 4, [&](Rgb c) { return green(c) || blue(c) || yellow(c); }))
          << "only the locked target in STT, not contact " << i;
  }
  // The range text right-aligned below (0.85, 0.68), in the scope's font colour: only once locked.
  auto from = shots.At(0.3, 0.66), to = shots.At(0.9, 0.54);
  EXPECT_EQ(0, Count(before, from.first, to.first, from.second, to.second, green)) << "no range text in SEARCH";
  EXPECT_GT(Count(after, from.first, to.first, from.second, to.second, green), 10) << "the locked target's range";
}

// A saved mission flown with the shipped control map, as a new player has it, the AI's draws
// repeating from one seed.
class PanelRadarTest : public SavedMissionFlightTest {
 protected:
  // The debug output, the run having gone the road's way.
  std::string FlyPrepared() {
    fs::copy_file(std::string(KESH_DATA_DIR) + "/Controls/Default.ini", m_Run + "/Controls/Default.ini",
                  fs::copy_options::overwrite_existing);
    m_Env += "KESH_RANDOM_SEED=3 ";
    PaceFrames();
    RunResult r = Run();
    std::string debug = Read("debug.txt");
    EXPECT_EQ(0, r.exitCode) << r.output;
    EXPECT_EQ("", RoadFlown(debug)) << debug;
    return debug;
  }
};

// The easy level chosen in the options flies the simplified avionics: from the main menu to the
// options' gameplay page, its simulation preset set to Easy (the realism keys, Avionics among them,
// go to 0 in Options.ini), back, and the saved radar-scope mission from the single-mission screen.
// From the sample jet's seat the jet's own HUD is drawn, and the panel's radar display shows the
// plan-position scope: at the 5 NM setting (the range key twice from 20 NM) the two enemies and the
// friend flying ahead where their bearing from the nose and their range put them; the next-contact
// and lock keys of the default map lock one, marked on the scope.
TEST_F(PanelRadarTest, TheEasyLevelFliesTheSimplifiedHudAndScope) {
  const Definitions options(m_Run + "/Menu/OptionsScreen.ini");
  const Point page = origin(options, "OptionsGameplayPage");
  PrepareSavedMission("Radarscope",
                      "@10 @300ms tap KEY_F1\n@20 tap KEY_RBRACKET\n@25 tap KEY_RBRACKET\n@260 tap KEY_S\n"
                      "@270 tap KEY_SEMICOLON\n@275 tap KEY_APOSTROPHE\n@330 tap KEY_S\n@355 tap KEY_ESCAPE\n",
                      nullptr, [&](Script& s) {
                        s.Click(button(Definitions(m_Run + "/Menu/Screenframe.ini"), "MainOptions"), 60)
                            .Click(button(options, "OptionsGameplayTab"), 40)
                            .Click(field(options, "OptSimulation", page), 30)
                            .Click(firstRow(options, "OptSimulation", page), 40)
                            .Click(button(options, "OptionsBack"), 60);
                      });
  const std::string debug = FlyPrepared();
  const std::string saved = Read("Options.ini");
  EXPECT_NE(std::string::npos, saved.find("Avionics=0")) << saved;
  EXPECT_NE(std::string::npos, debug.find("Sensorlite DLL Initialized...")) << debug;
  EXPECT_EQ(std::string::npos, debug.find("Sensorpack70 DLL Initialized..."));
  ScopeShots shots;
  ReadScopeShots(m_Run, debug, "lite-scope.bmp", "lite-lock.bmp", &shots);
  if (HasFatalFailure()) return;
  const Picture &before = shots.first, &after = shots.second;
  // The plan-position scope: the own jet at the centre, its nose up; a contact d metres off at
  // d / 9260 of the scope's half width, no further out than 0.8. (The message window's lines are
  // gone from over the panel by the pictures.)
  auto place = [&](const ShotAircraft& t, int key) {
    const auto [right, forward] = shots.Offset(t, key);
    const double d = std::hypot(forward, right), r = std::min(d / (5 * 1852.0), 0.8);
    return shots.At(right / d * r, forward / d * r);
  };
  auto green = [](Rgb c) { return c.g > 100 && c.g > c.r + 40 && c.b < 120; };
  // The friend's blue as the sweep left it, faded toward the scope's green (its outline
  // meets a range ring).
  auto blue = [](Rgb c) { return c.b > 60 && c.b > c.g + 8 && 2 * c.r < c.b; };
  auto yellow = [](Rgb c) { return c.r > 150 && c.g > 130 && c.b < 110; };
  int shown = 0;
  for (auto& [id, target] : shots.aircraft) {
    if (id == shots.playerId) continue;
    ++shown;
    const auto at = place(target, 1);
    if (target.friendly)
      EXPECT_GT(Around(before, at, 5, blue), 3) << "the friend at " << at.first << "," << at.second;
    else
      EXPECT_GT(Around(before, at, 5, green), 5) << "enemy " << id << " at " << at.first << "," << at.second;
    EXPECT_EQ(0, Around(before, at, 5, yellow)) << "nothing locked yet";
    if (id == shots.locked && shots.aircraft2.count(id)) {
      const auto then = place(shots.aircraft2.at(id), 2);
      EXPECT_GT(Around(after, then, 6, yellow), 6) << "the locked mark at " << then.first << "," << then.second;
    }
  }
  EXPECT_EQ(3, shown);
  // The range setting and the mode letters, top right and top left, in the scope's font colour.
  auto text = [](Rgb c) { return c.g > 130 && c.r < 150 && c.b < 150; };
  auto rightFrom = shots.At(0.6, 0.97), rightTo = shots.At(1.0, 0.75);
  auto leftFrom = shots.At(-1.0, 0.97), leftTo = shots.At(-0.6, 0.75);
  EXPECT_GT(Count(before, rightFrom.first, rightTo.first, rightFrom.second, rightTo.second, text), 5) << "the 5";
  EXPECT_GT(Count(before, leftFrom.first, leftTo.first, leftFrom.second, leftTo.second, text), 10) << "AA";
  // The jet's own HUD, drawn in the cockpit's pass: its green symbols over the nose.
  auto hud = [](Rgb c) { return c.g > 150 && c.r < 150 && c.b < 150; };
  EXPECT_GT(Count(before, 240, 400, 150, 330, hud), 500) << "the HUD";
}

// The Kestrel's radar-only avionics at the normal level, from its seat (the sample cockpit
// model, the radar's display in the middle of its panel), heading east 2000 m over the airfield
// behind the three jets of the radar-scope mission: in search the B-scope, 45 degrees either side
// across columns 6 .. 121 and 5 NM from row 121 up to row 6, shows each jet where its azimuth from
// the nose and its range put it; after the default map's next-contact and lock keys the radar
// tracks one, its range gate bright on it and the others faded.
TEST_F(PanelRadarTest, TheKestrelsRadarOnlyBScopeSearchesAndTracks) {
  PrepareSavedMission("Radaronly", "@10 @300ms tap KEY_F1\n@120 tap KEY_S\n@140 tap KEY_SEMICOLON\n"
                                   "@185 tap KEY_APOSTROPHE\n@195 tap KEY_APOSTROPHE\n@240 tap KEY_S\n@265 tap KEY_ESCAPE\n");
  SubtitlesOff(m_Run);
  const std::string debug = FlyPrepared();
  EXPECT_NE(std::string::npos, debug.find("Avionics DLL Initialized...")) << debug;
  ScopeShots shots;
  ReadScopeShots(m_Run, debug, "bscope-search.bmp", "bscope-track.bmp", &shots);
  if (HasFatalFailure()) return;
  // Each jet inside the scan's arc and range where its azimuth and range put it.
  auto place = [&](const ShotAircraft& t, int key, std::pair<int, int>* at) {
    const auto [right, forward] = shots.Offset(t, key);
    const double a = std::atan2(right, forward), range = std::hypot(forward, right);
    *at = shots.Pixel(6 + std::trunc(115 * (a + 45 * M_PI / 180) / (90 * M_PI / 180)),
                      121 - std::trunc(115 / (5 * 1852.0) * range));
    return std::fabs(a) < 43 * M_PI / 180 && range < 5 * 1852.0 - 100;
  };
  // The phosphor's pure green (the textured symbols are paler).
  auto lit = [](Rgb c) { return c.g > 50 && c.r < 40 && c.b < 45; };
  auto bright = [](Rgb c) { return c.g > 130 && c.r < 60 && c.b < 60; };
  int shown = 0;
  std::pair<int, int> at;
  for (auto& [id, target] : shots.aircraft) {
    if (id == shots.playerId || !place(target, 1, &at)) continue;
    ++shown;
    EXPECT_GT(Around(shots.first, at, 4, lit), 3) << "jet " << id << " at " << at.first << "," << at.second;
  }
  EXPECT_GE(shown, 2) << "jets in the scan";
  for (auto& [id, target] : shots.aircraft2) {
    if (id == shots.playerId || !place(target, 2, &at)) continue;
    if (id == shots.locked)
      EXPECT_GT(Around(shots.second, at, 4, bright), 6) << "the range gate at " << at.first << "," << at.second;
    else
      EXPECT_EQ(0, Around(shots.second, at, 2, bright)) << "jet " << id << " not tracked";
  }
}

// The sample terrain's coast (tools/terrain draws the height map from it): sea to the west.
double CoastX(double y) { return 14000 + 2500 * std::sin(y / 7000) + 1200 * std::sin(y / 2300 + 1); }

// The TV display and the ground map on the sample cockpit's panel, 60 m over the lowland east of the coast, heading west toward the
// airfield. The TV's camera (CameraAngles 3 degrees under the nose, a view of 0.2 x CameraFOV = 4
// degrees across) shows sky above the row of the horizon and the ground below the row of the
// ground 1500 m ahead, its gate's lines across the middle and its gimbal cross where the camera's
// angles put it; the ground map at 10 NM shows returns over the land and only noise over the sea,
// where the coast puts them, and the airfield's target area bright.
TEST_F(SavedMissionFlightTest, TheTvDisplayAndTheGroundMapInTheCockpit) {
  // The mode before SEARCH is the TV, the one before that the ground map; its range up to 10 NM.
  PrepareSavedMission("Tvscope", "@10 @300ms tap KEY_F1\n@22 key KEY_LSHIFT down\n@24 tap KEY_TAB\n@26 key KEY_LSHIFT up\n"
                                 "@75 tap KEY_S\n@82 key KEY_LSHIFT down\n@84 tap KEY_TAB\n@86 key KEY_LSHIFT up\n"
                                 "@90 tap KEY_RBRACKET\n@175 tap KEY_S\n@200 tap KEY_ESCAPE\n");
  PaceFrames();
  UseSampleControlMap(m_Run);
  SubtitlesOff(m_Run);
  // The sample's TV rests 3 degrees under the nose, a degree past the edge of its view: it sees
  // the horizon only from a jet 1 degree or more nose up. The jet flies level, so the run's copy
  // of the avionics data rests it 1.5 degrees under the nose.
  const std::string avionics = m_Run + "/Objects/Aircraft/Tiira/TiiraAvionics.ini";
  std::string data = Read("Objects/Aircraft/Tiira/TiiraAvionics.ini");
  const size_t angles = data.find("CameraAngles=0,-3,0");
  ASSERT_NE(std::string::npos, angles);
  data.replace(angles, 19, "CameraAngles=0,-1.5,0");
  std::ofstream(avionics, std::ios::binary) << data;
  const double rest = -1.5 * M_PI / 180;
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  // The airfield's target area: its place from the terrain's target file; its targets lie within
  // 1.8 km of it.
  const double fieldX = 24000, fieldY = 20000, fieldEdge = 1800;
  const std::string areas = Read("Terrain/Harjuranta/HarjurantaTargets.ini");
  ASSERT_EQ(areas.find("Name=Harjuranta Field") + 22, areas.find("Position=24000,20000")) << areas.substr(0, 400);
  ShotPlayer atTv, atMap;
  ASSERT_TRUE(ReadShotPlayer(debug, 1, &atTv)) << debug;
  ASSERT_TRUE(ReadShotPlayer(debug, 2, &atMap)) << debug;
  const double height = atTv.z - atTv.ground, pitch = atTv.pitch * M_PI / 180;
  ASSERT_GT(height, 30) << debug;
  EXPECT_NEAR(0.0, atTv.roll, 2.0);
  const double x0 = atMap.x, y0 = atMap.y, heading = atMap.heading * M_PI / 180;
  const std::string tvShot = m_Run + "/ScreenShots/Shot002.bmp", mapShot = m_Run + "/ScreenShots/Shot003.bmp";
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(tvShot, std::string(keep) + "/tv.bmp", fs::copy_options::overwrite_existing);
    fs::copy_file(mapShot, std::string(keep) + "/groundmap.bmp", fs::copy_options::overwrite_existing);
  }
  Picture tv = ReadPicture(tvShot), map = ReadPicture(mapShot);
  ASSERT_EQ(640, tv.width) << tvShot;
  ASSERT_EQ(640, map.width) << mapShot;

  // The TV: the camera's view fills the display limits 4 .. 123 of its 128 texels; rows by the
  // tangent of the elevation against the camera's, 2 degrees at the half height.
  PanelDisplay display, scope;
  ASSERT_TRUE(FindPanelDisplay(tv, "TV", &display));
  ASSERT_TRUE(FindPanelDisplay(map, "radar", &scope));
  const double camera = pitch + rest, half = std::tan(2 * M_PI / 180);
  auto rowOf = [&](double elevation) { return 64 - std::tan(elevation - camera) / half * 60; };
  const double horizon = rowOf(0), ground = rowOf(-std::atan(height / 1500));
  ASSERT_GT(horizon, 12) << ShotRecord(debug, 1, "shot-player").line;
  ASSERT_LT(ground, 118) << ShotRecord(debug, 1, "shot-player").line;
  auto screenRow = [&](double texel) { return PanelTexel(display, 128, 0, texel).second; };
  // Through the green filter: the sky pale and bluer than red; the land (and the airfield's strip
  // ahead) darker, with no more blue than red. (The mission's weather sets the sky's shade.)
  auto sky = [](Rgb c) { return c.g > 195 && c.b > c.r + 8; };
  auto land = [](Rgb c) { return c.g > 100 && c.g < 190 && c.b < c.r + 10; };
  // Columns clear of the gate's vertical line and the overlay's corner marks.
  for (double column : {30, 50, 78, 98}) {
    const int x = PanelTexel(display, 128, column, 0).first;
    for (int y = screenRow(8); y < screenRow(horizon - 3); ++y) EXPECT_TRUE(sky(tv.At(x, y))) << "sky at " << x << "," << y;
    for (int y = screenRow(ground + 2); y < screenRow(122); ++y)
      EXPECT_TRUE(land(tv.At(x, y))) << "ground at " << x << "," << y;
  }
  // The gate (type 1): lines along the display's axes, out from 0.04 to the limits; the gimbal
  // cross (type 1): 0.2 either way about (azimuth, elevation) x 1.91, here (0, -0.1), in the
  // gimbal colour. A line stands out from the picture two pixels beside it.
  auto at = [&](float x, float y) { return PanelPixel(display, 128, x, y); };
  auto sum = [&](int x, int y) {
    Rgb c = tv.At(x, y);
    return c.r + c.g + c.b;
  };
  auto lineAcross = [&](std::pair<int, int> p) {
    return sum(p.first, p.second) > std::max(sum(p.first, p.second - 2), sum(p.first, p.second + 2)) + 40;
  };
  auto lineDown = [&](std::pair<int, int> p) {
    return sum(p.first, p.second) > std::max(sum(p.first - 2, p.second), sum(p.first + 2, p.second)) + 40;
  };
  auto nearLine = [&](auto line, std::pair<int, int> p, bool across) {
    for (int d = -1; d <= 1; ++d)
      if (line(across ? std::pair<int, int>{p.first, p.second + d} : std::pair<int, int>{p.first + d, p.second}))
        return true;
    return false;
  };
  for (float x : {-0.8f, -0.5f, 0.5f, 0.8f}) EXPECT_TRUE(nearLine(lineAcross, at(x, 0.0f), true)) << "gate at x " << x;
  for (float y : {-0.8f, -0.5f, 0.5f, 0.8f}) EXPECT_TRUE(nearLine(lineDown, at(0.0f, y), false)) << "gate at y " << y;
  const float gimbal = float(rest * 1.9098593);
  // The cross's arm lies a few pixels under the gate's line on the panel: it stands out from the
  // same row past its end (0.35) instead, and past the end the row is the picture's.
  auto armOver = [&](float x, float beyond) {
    int most = -1000;
    for (int d = -1; d <= 1; ++d) {
      const auto p = at(x, gimbal), q = at(beyond, gimbal);
      most = std::max(most, sum(p.first, p.second + d) - sum(q.first, q.second + d));
    }
    return most;
  };
  for (float x : {-0.12f, 0.12f}) EXPECT_GT(armOver(x, x < 0 ? -0.35f : 0.35f), 40) << "gimbal cross at x " << x;
  for (float x : {-0.35f, 0.35f}) EXPECT_LT(armOver(x, x < 0 ? -0.6f : 0.6f), 40) << "the cross ends at 0.2";

  // The ground map: a sector from the bottom middle of the image (64, 119), range over its 111
  // rows, as wide in angle as the scan; the image's green is the return, drawn over the scope's
  // dark background. Along rays either side of the nose (clear of the background's lines), past
  // the beam's ground hit (60 m under a beam 3 degrees down: 1150 m) the land returns at least
  // the background level 0.1, the sea only the noise (0.05).
  // The jet flies on as the sweeps paint the picture: a coast's return may stand up to a second's
  // flight (200 m) off where the picture's moment puts it.
  const double range = 10 * 1852.0;
  int landSeen = 0, seaSeen = 0;
  for (double degrees : {-20.0, -8.0, 8.0, 20.0}) {
    const double a = degrees * M_PI / 180;
    for (double d = 2000; d < range - 600; d += 250) {
      const double x = x0 + d * (std::cos(a) * std::sin(heading) + std::sin(a) * std::cos(heading));
      const double y = y0 + d * (std::cos(a) * std::cos(heading) - std::sin(a) * std::sin(heading));
      const double inland = x - CoastX(y), fromField = std::hypot(x - fieldX, y - fieldY);
      if (std::fabs(inland) < 900 || fromField < fieldEdge) continue;
      const double px = 64 + std::sin(a) * d / range * 111, py = 119 - std::cos(a) * d / range * 111;
      // The background's ring at 55.5 pixels.
      if (std::fabs(d / range * 111 - 55.5) < 3) continue;
      const auto at = PanelTexel(scope, 128, px, py);
      Rgb c = map.At(at.first, at.second);
      if (inland > 0) {
        EXPECT_GT(c.g, 30) << "land at " << degrees << " degrees, " << d << " m";
        EXPECT_LT(c.g, 200) << "land at " << degrees << " degrees, " << d << " m";
        ++landSeen;
      } else {
        EXPECT_LT(c.g, 26) << "sea at " << degrees << " degrees, " << d << " m";
        ++seaSeen;
      }
    }
  }
  EXPECT_GT(landSeen, 40);
  EXPECT_GT(seaSeen, 40);
  // The mission's targets return the highlight: every bright green pixel of the picture (below the
  // mode and range texts, the own mark at the apex aside) lies on the airfield's targets.
  int targetSeen = 0;
  for (int sy = int(scope.top); sy < scope.top + scope.height; ++sy)
    for (int sx = int(scope.left); sx < scope.left + scope.width; ++sx) {
      const auto [tx, ty] = TexelOfPanel(scope, 128, sx, sy);
      if (ty < 24 || ty >= 118 || tx < 8 || tx >= 120) continue;
      const Rgb c = map.At(sx, sy);
      if (c.g < 150 || 2 * c.r > c.g) continue;
      const double d = std::hypot(tx - 64.0, 119.0 - ty) / 111 * range, a = std::atan2(tx - 64.0, 119.0 - ty);
      const double x = x0 + d * (std::cos(a) * std::sin(heading) + std::sin(a) * std::cos(heading));
      const double y = y0 + d * (std::cos(a) * std::cos(heading) - std::sin(a) * std::sin(heading));
      EXPECT_LT(std::hypot(x - fieldX, y - fieldY), fieldEdge + 300) << "a bright return at " << tx << "," << ty;
      ++targetSeen;
    }
  EXPECT_GT(targetSeen, 0) << "the airfield's targets";
}

// The head-up display from the sample jet's seat, air-started level 300 m over the lowland at
// 200 m/s, heading 30, with its strike load: the next ground weapon (X) selects a bomb. The
// ladder's rungs lie where the main camera sees those elevations, the heading labels where the
// data's scale puts them about the jet's heading, the impact point where the camera sees the
// bomb's fall (in the air's drag) land, its fall line up toward the flight path marker; the
// HUD's green stays inside its rectangle, and the flight overlay's corner lines stay out of the
// cockpit (the view's name shows there alone).
TEST_F(SavedMissionFlightTest, TheHeadUpDisplayInTheCockpit) {
  PrepareSavedMission("Sightrun", "@10 @300ms tap KEY_F1\n@15 @400ms tap KEY_X\n@40 @1500ms tap KEY_S\n"
                                  "@50 @1800ms tap KEY_ESCAPE\n");
  PaceFrames();
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  ASSERT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  std::map<int, int> rungRow;
  for (const ProbeRecord& r : probeRecords(debug, "shot-elevation", "n", 1)) rungRow[r.integer("elevation_deg")] = r.integer("row_px");
  for (int e : {10, 5, 0, -5}) ASSERT_EQ(1u, rungRow.count(e)) << e << " degrees\n" << debug;
  const ProbeRecord fall = ShotRecord(debug, 1, "shot-fall");
  ASSERT_TRUE(fall.has("height_m")) << debug;
  const float fallHeight = float(fall.number("height_m")), drag = float(fall.number("drag_per_m"));
  const int impactColumn = fall.integer("column_px"), impactRow = fall.integer("row_px");
  EXPECT_NEAR(300.0f, fallHeight, 30.0f);
  EXPECT_GT(drag, 0.0f) << "a bomb is selected";
  ShotPlayer player;
  ASSERT_TRUE(ReadShotPlayer(debug, 1, &player)) << debug;
  EXPECT_NEAR(30.0, player.heading, 3.0);
  EXPECT_NEAR(0.0, player.roll, 2.0);
  // The HUD keeps its angle as the view zooms: its data is of the 45-degree view, scaled by
  // the camera's level-of-detail factor (0.59 at the cockpit's 70 degrees).
  const float zoom = float(ShotRecord(debug, 1, "shot-lod").number("factor"));
  ASSERT_GT(zoom, 0.1f);
  Picture shot = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  ASSERT_EQ(640, shot.width) << debug;
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir))
    fs::copy_file(m_Run + "/ScreenShots/Shot002.bmp", std::string(keep) + "/hud.bmp", fs::copy_options::overwrite_existing);
  // HUDColor 0.3, 1.0, 0.4 at 0.9 over the sky or the ground.
  auto ink = [](Rgb c) { return c.g > 170 && c.g > c.r + 70 && c.g > c.b + 60; };
  auto inkAt = [&](int x, int y) { return ink(shot.At(x, y)); };
  // The boresight is the screen's middle; the rectangle (-0.25, -0.35) .. (0.25, 0.36) of the
  // screen (639 x 479: its edges are inclusive), zoomed about the middle: the glass, above the
  // instrument panel.
  const int bx = 320, by = 240;
  auto zoomed = [&](int edge, float half) { return int((float(edge) - half) * zoom + half); };
  const int left = zoomed(159, 319.5f), top = zoomed(71, 239.5f), right = zoomed(479, 319.5f),
            bottom = zoomed(411, 239.5f);
  const float width = 639 * zoom;  // the data's sizes and x positions are of it
  // The panel's displays draw in their own green.
  std::vector<PanelDisplay> displays;
  for (const char* name : {"RWR", "radar", "TV"}) {
    PanelDisplay d;
    if (FindPanelDisplay(shot, name, &d)) displays.push_back(d);
  }
  auto onDisplay = [&](int x, int y) {
    for (const PanelDisplay& d : displays)
      if (x >= d.left - 1 && x <= d.left + d.width + 1 && y >= d.top - 1 && y <= d.top + d.height + 1) return true;
    return false;
  };
  EXPECT_EQ(3u, displays.size()) << "the panel's displays";
  int outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      bool name = x < 170 && y < 24;  // the view's name
      if (!name && !onDisplay(x, y) && (x < left || x > right || y < top || y > bottom)) outside += inkAt(x, y);
    }
  EXPECT_EQ(0, outside) << "HUD ink outside its rectangle, or the flight overlay's lines in the cockpit";

  // The rungs: ink rows in a band of columns left of the marker that every rung crosses (columns
  // 44 to 58 of the ladder's 256, 0.25 wide).
  std::vector<int> rows;
  const int r0 = bx + int((44 / 256.0f - 0.5f) * 0.25f * width), r1 = bx + int((58 / 256.0f - 0.5f) * 0.25f * width);
  for (int y = top; y <= bottom; ++y)
    if (Count(shot, r0, r1 + 1, y, y + 1, ink) >= 2) rows.push_back(y);
  std::vector<std::pair<int, int>> runs;  // first and last row of each run of inked rows
  for (int y : rows)
    if (!runs.empty() && y == runs.back().second + 1)
      runs.back().second = y;
    else
      runs.push_back({y, y});
  auto rungNear = [&](int row) {
    for (auto& [a, b] : runs)
      if (std::abs((a + b) * 0.5 - row) <= 2.0) return true;
    return false;
  };
  for (auto& [e, row] : rungRow) EXPECT_TRUE(rungNear(row)) << "no rung at " << e << " degrees, row " << row;
  // Between the +10 and the -5 rung nothing but the four rungs.
  int between = 0;
  for (auto& [a, b] : runs)
    if (b >= rungRow[10] - 3 && a <= rungRow[-5] + 3) ++between;
  EXPECT_EQ(4, between) << "ink between the rungs";

  // Heading labels 20, 30, 40: 0.3 of the width spans 60 degrees about the jet's heading; their
  // bottoms 0.255 of the height above the boresight.
  const int labelBottom = by - int(0.255f * 479 * zoom);
  // The labels' small glyphs are mostly edge pixels: where the heading puts one between pixels,
  // few reach full ink, so any pixel of the HUD's hue counts.
  auto faint = [](Rgb c) { return c.g > 120 && c.g > c.r + 45 && c.g > c.b + 25; };
  for (int label : {20, 30, 40}) {
    int cx = bx + int(std::lround((label - player.heading) * 0.3 / 60 * width));
    int n = 0;
    double sum = 0;
    for (int y = labelBottom - 12; y <= labelBottom; ++y)
      for (int x = cx - 8; x <= cx + 8; ++x)
        if (faint(shot.At(x, y))) sum += x, ++n;
    ASSERT_GT(n, 6) << "no label at column " << cx;
    EXPECT_NEAR(cx, sum / n, 2.0) << "the label of " << label;
  }
  // The speed and altitude readouts inside their boxes (0.09 wide at 0.16 either side).
  for (float side : {-0.16f, 0.16f}) {
    int cx = bx + int(side * width);
    EXPECT_GT(Count(shot, cx - 8, cx + 9, by - 4, by + 5, ink), 10) << "no readout at column " << cx;
  }

  // The impact point: the fall line's bar where the camera sees the bomb's fall land, the line
  // above it up toward the flight path marker, on the horizon.
  EXPECT_NEAR(bx, impactColumn, 2);
  auto barAt = [&](int y) { return Count(shot, impactColumn - 5, impactColumn + 6, y, y + 1, ink) >= 7; };
  int barBottom = -1, barTop = -1;
  for (int y = bottom; y > by && barBottom < 0; --y)
    if (barAt(y)) barBottom = y;
  for (barTop = barBottom; barTop > by && barAt(barTop - 1); --barTop) {
  }
  EXPECT_NEAR(impactRow, (barTop + barBottom) * 0.5, 2) << "the impact point, rows " << barTop << " to " << barBottom;
  int line = 0;
  for (int y = rungRow[0] + 20; y < impactRow - 4; ++y) line += Count(shot, bx - 1, bx + 2, y, y + 1, ink) > 0;
  EXPECT_GT(line, (impactRow - 4 - rungRow[0] - 20) * 9 / 10) << "the fall line up toward the pipper";
}

}  // namespace

// The pilot's commands through the real control map: G lowers the gear and F sets the first
// flap setting; G and Shift+F take them back. The flight probe logs the aircraft's gear and
// flap states as they change; the pictures show the gear from behind and below (a chase
// view without lag, 1.5 m under the jet) and the flaps from behind and above (the outside view
// 10 m back, 3 m up), and the message window shows what the commands said.
TEST_F(SavedMissionFlightTest, TheSampleJetsGearAndFlapsOnTheKeys) {
  // Paced: frame n at n x 0.04 s of flight. Each picture waits for the gear's 4 s. The jet is
  // air-started 400 m over the field at 110 m/s, slow enough for the gear (135 m/s) and the
  // first flap setting (140 m/s).
  PrepareSavedMission("Slowpass", "@5 tap KEY_F2\n@20 tap KEY_S\n@22 tap KEY_F3\n@25 tap KEY_S\n"
                "@27 tap KEY_G\n@29 tap KEY_F\n"
                "@163 tap KEY_S\n@165 tap KEY_F2\n@168 tap KEY_S\n"
                "@170 tap KEY_G\n@172 key KEY_LSHIFT down\n@174 tap KEY_F\n"
                "@176 key KEY_LSHIFT up\n"
                "@313 tap KEY_S\n@315 tap KEY_F3\n@318 tap KEY_S\n"
                "@325 tap KEY_ESCAPE\n");
  PaceFrames();
  UseSampleControlMap(m_Run);
  std::string views = Read("Flight/Views.ini");
  size_t at = views.find("Distance=30\nHeight=8\nLag=0.3");
  ASSERT_NE(std::string::npos, at) << views;
  views.replace(at, 28, "Distance=12\nHeight=-1.5\nLag=0");
  at = views.find("FieldOfView=60\nDistance=40");
  ASSERT_NE(std::string::npos, at) << views;
  views.replace(at + 15, 11, "Distance=10\nHeight=3");
  std::ofstream(m_Run + "/Flight/Views.ini", std::ios::binary) << views;
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    for (int i = 2; i <= 7; ++i)
      fs::copy_file(m_Run + "/ScreenShots/Shot00" + std::to_string(i) + ".bmp",
                    std::string(keep) + "/gear-flaps-" + std::to_string(i) + ".bmp", fs::copy_options::overwrite_existing);
    fs::copy_file(m_Run + "/debug.txt", std::string(keep) + "/gear-flaps-debug.txt", fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_EQ("", RoadFlown(debug)) << debug;
  ExpectPlayerStart(debug, 22500, 20000, 455, 110);

  // The states: up and up at the start, then each key's change, in the keys' order.
  std::vector<std::array<int, 2>> states;
  int firstChange = 0;
  for (const ProbeRecord& s : probeRecords(debug, "player-gear")) {
    if (states.size() == 1) firstChange = s.integer("frame");
    states.push_back({s.integer("gear"), s.integer("flaps")});
  }
  // On a loaded machine the two keys of a pair (G then F, G then Shift+F) may fall into one of
  // the mission's updates, so either state between may be missing: what is seen keeps the
  // keys' order, starts and ends up and up, and has both down on the way.
  const std::vector<std::array<int, 2>> wanted = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  size_t next = 0;
  bool inOrder = !states.empty() && states.front() == wanted.front() && states.back() == wanted.back();
  for (const auto& s : states) {
    while (next < wanted.size() && wanted[next] != s) ++next;
    inOrder = inOrder && next < wanted.size();
    ++next;
  }
  const std::array<int, 2> bothDown = {1, 1};
  EXPECT_TRUE(inOrder && std::find(states.begin(), states.end(), bothDown) != states.end()) << debug;
  EXPECT_GE(firstChange, 22) << "nothing moves before the first key";

  Picture shots[8];
  for (int i = 2; i <= 7; ++i) {
    shots[i] = ReadPicture(m_Run + "/ScreenShots/Shot00" + std::to_string(i) + ".bmp");
    ASSERT_EQ(640, shots[i].width) << "screenshot " << i << "\n" << debug;
  }
  // From below: the main gear legs hang under the wing, left and right of the fuselage
  // (the nose leg in the middle is left out); folded, nothing hangs there.
  auto black = [](Rgb c) { return c.r < 30 && c.g < 30 && c.b < 30; };
  auto legs = [&](const Picture& p) {
    return Count(p, 200, 300, 272, 318, black) + Count(p, 340, 440, 272, 318, black);
  };
  EXPECT_LT(legs(shots[2]), 20) << "gear up at the start";
  EXPECT_GT(legs(shots[5]), 150) << "gear down after G";
  EXPECT_LT(legs(shots[6]), 20) << "gear up after G again";
  // From above: a lowered flap changes the wing's trailing edge along the flap's span, and
  // only there: the dark pixels of a column across the trailing edge, the flaps' columns
  // against the ailerons' beside them (medians, so a gear leg seen past a flap does not count).
  auto darkColumn = [](const Picture& p, int x) {
    int n = 0;
    for (int y = 245; y < 295; ++y) n += p.At(x, y).r < 75;
    return n;
  };
  auto median = [&](const Picture& p, int x0, int x1) {
    std::vector<int> v;
    for (int x = x0; x < x1; ++x) v.push_back(darkColumn(p, x));
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  auto flapOffset = [&](const Picture& p) {
    return std::abs(median(p, 210, 265) - median(p, 140, 195)) + std::abs(median(p, 370, 425) - median(p, 440, 495));
  };
  EXPECT_LE(flapOffset(shots[3]), 1) << "flaps up at the start";
  EXPECT_GE(flapOffset(shots[4]), 3) << "flaps down after F";
  EXPECT_LE(flapOffset(shots[7]), 1) << "flaps up after Shift+F";
  // The commands' messages in the message window (white letters): none before the keys, some
  // after each pair.
  auto white = [](Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; };
  EXPECT_EQ(0, Count(shots[2], kMessagesLeft, kMessagesRight, kMessagesTop, kMessagesBottom, white)) << "no message before the keys";
  EXPECT_GT(Count(shots[4], kMessagesLeft, kMessagesRight, kMessagesTop, kMessagesBottom, white), 30) << "gear down, flaps half";
  EXPECT_GT(Count(shots[6], kMessagesLeft, kMessagesRight, kMessagesTop, kMessagesBottom, white), 30) << "gear up, flaps up";
}

// The player's own weapons: the sample jet on the strike loadout, low over the airfield's
// country, fires its cannon on the trigger key for two seconds and then drops one bomb on the
// release key. The object manager's trace lists every round the gun made, at the type's rate,
// with a shell case each, and the bomb, which hangs on its station from the start, leaves at the
// key, falls and ends on the ground where it bursts; the burst and the release are logged. The
// pictures before and during the burst: behind the jet the tracers ahead, in the cockpit the
// head-up display and the reflector sight over it.
TEST_F(SavedMissionFlightTest, ThePlayersCannonBurstAndBombOnTheKeys) {
  // Paced: frame n at n x 0.04 s of flight; the trigger held 2.1 s, the bomb 7.3 s to fall. The
  // jet is air-started 150 m over the field at 200 m/s, on the strike loadout.
  PrepareSavedMission("Strikepass", "@5 tap KEY_F1\n@13 tap KEY_S\n@15 tap KEY_F2\n@20 tap KEY_S\n"
                "@22 key KEY_SPACE down\n@45 tap KEY_S\n@47 tap KEY_F1\n@58 tap KEY_S\n"
                "@75 key KEY_SPACE up\n@77 tap KEY_X\n@79 key KEY_BACKSPACE down\n"
                "@91 key KEY_BACKSPACE up\n@93 tap KEY_F2\n@275 tap KEY_ESCAPE\n");
  PaceFrames();
  // Shell cases at every effects level above 0; no jams, which draw on the shell's generator
  // (the unit tests script it).
  std::ofstream(m_Run + "/Options.ini", std::ios::binary | std::ios::app)
      << "[GraphicsOptions]\r\nEffectsDetail=2\r\n[GameplayOptions]\r\nWeaponEffectiveness=0\r\n";
  // The trigger and the release keys.
  UseSampleControlMap(m_Run);
  // The chase camera close behind and above, so that the flash at the nose and the tracers
  // ahead are large enough to count.
  std::string views = Read("Flight/Views.ini");
  size_t at = views.find("Distance=30\nHeight=8\nLag=0.3");
  ASSERT_NE(std::string::npos, at) << views;
  views.replace(at, 28, "Distance=18\nHeight=5\nLag=0");
  std::ofstream(m_Run + "/Flight/Views.ini", std::ios::binary) << views;
  m_Env += "KESH_OBJ_TRACE='" + m_Run + "/objects.txt' KESH_PTS_TRACE='" + m_Run + "/effects.txt' ";
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    for (const char* f : {"debug.txt", "objects.txt", "effects.txt"})
      if (fs::exists(m_Run + "/" + f))
        fs::copy_file(m_Run + "/" + f, std::string(keep) + "/guns-" + f, fs::copy_options::overwrite_existing);
    for (int i = 2; i <= 5; ++i)
      if (fs::exists(m_Run + "/ScreenShots/Shot00" + std::to_string(i) + ".bmp"))
        fs::copy_file(m_Run + "/ScreenShots/Shot00" + std::to_string(i) + ".bmp",
                      std::string(keep) + "/guns-" + std::to_string(i) + ".bmp", fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(0, r.exitCode) << r.output;
  ASSERT_EQ("", RoadFlown(debug)) << debug;
  const int player = ExpectPlayerStart(debug, 22500, 20000, 205, 200);
  ASSERT_GT(player, 0) << debug;

  // The trace: time, what, id, class, group and where.
  struct Entry {
    double t = 0;
    std::string what, className, group;
    int id = -1;
    bool placed = false;
    double x = 0, y = 0, z = 0;
  };
  std::vector<Entry> trace;
  std::istringstream lines(Read("objects.txt"));
  for (std::string line; std::getline(lines, line);) {
    Entry e;
    char what[16], cls[32], group[32];
    ASSERT_GE(std::sscanf(line.c_str(), "%lf %15s %d %31s %31s", &e.t, what, &e.id, cls, group), 5) << line;
    e.what = what, e.className = cls, e.group = group;
    size_t a = line.find(" at ");
    e.placed = a != std::string::npos && std::sscanf(line.c_str() + a, " at %lf %lf %lf", &e.x, &e.y, &e.z) == 3;
    trace.push_back(e);
  }
  auto made = [&](const char* cls) {
    std::vector<Entry> out;
    for (const Entry& e : trace)
      if (e.what == "create" && e.className == cls) out.push_back(e);
    return out;
  };
  // The burst: one round per shot interval of the type (0.05 s), a shell case with each, and the
  // burst's entry in the mission's event log, logged with its first round and at its end counting
  // them all.
  const std::vector<Entry> rounds = made("Gunround"), cases = made("Artyround");
  ASSERT_GT(rounds.size(), 20u) << Read("objects.txt");
  for (const Entry& e : rounds) EXPECT_EQ("BulletGroup", e.group);
  const double span = rounds.back().t - rounds.front().t;
  EXPECT_GT(span, 1.2) << "the trigger held for about two seconds";
  EXPECT_NEAR(span / 0.05 + 1, double(rounds.size()), 1.5) << "one round every 0.05 s";
  EXPECT_EQ(rounds.size(), cases.size()) << "a shell case with every round";
  for (const Entry& e : cases) EXPECT_EQ("ShellGroup", e.group);
  const auto started = probedEvents(debug, "logged", MISSION_EVENT_GUN_BURST, player);
  ASSERT_EQ(1u, started.size()) << "the burst's start is logged, once\n" << debug;
  EXPECT_TRUE(started[0].is("on", -1) && started[0].is("count", 1)) << started[0].line;
  const auto burstEnd = probedEvents(debug, "updated", MISSION_EVENT_GUN_BURST, player);
  ASSERT_EQ(1u, burstEnd.size()) << "the burst's end is logged, once\n" << debug;
  EXPECT_TRUE(burstEnd[0].is("on", -1)) << burstEnd[0].line;
  EXPECT_EQ(int(rounds.size()), burstEnd[0].integer("count")) << burstEnd[0].line;

  // The bomb: made with the jet, on its station beside it, until the release names it; then it
  // falls with the jet's speed and reaches the ground, where it bursts, long after the release.
  const auto releases = probedEvents(debug, "logged", MISSION_EVENT_MISSILE_LAUNCH, player);
  ASSERT_EQ(1u, releases.size()) << "the release is logged, one bomb\n" << debug;
  const ProbeRecord& rel = releases[0];
  EXPECT_EQ(1, rel.integer("count")) << rel.line;
  const std::vector<int> ids = rel.integers("ids");
  ASSERT_EQ(2u, ids.size()) << rel.line;
  const int bomb = ids[1];
  const double released = rel.number("time_s");
  const std::vector<Entry> stores = made("Rocketunit");
  // The mission arms the jet from its air force's stock, six of the bomb a jet: the wings' two, the
  // centre's three on its rack; the bay's two stay behind.
  EXPECT_EQ(6u, stores.size()) << "five bombs and the centre station's rack";
  const Entry* created = nullptr;
  const Entry* ended = nullptr;
  for (const Entry& e : trace) {
    if (e.id != bomb) continue;
    if (e.what == "create") created = &e;
    if (e.what == "delete") ended = &e;
  }
  ASSERT_TRUE(created && ended) << "the released store " << bomb << "\n" << Read("objects.txt");
  EXPECT_EQ("MissileGroup", created->group);
  EXPECT_EQ(0.0, created->t);
  EXPECT_LT(std::hypot(created->x - 22500, created->y - 20000), 6) << "on a station of the jet";
  const double fall = ended->t - released;
  EXPECT_GT(fall, 3.5) << "a fall from about 150 m";
  EXPECT_LT(fall, 9.0);
  EXPECT_GT(ended->x - created->x, 200 * ended->t * 0.8) << "it flew on with the jet's speed";
  EXPECT_NEAR(20000, ended->y, 30) << "along the jet's track";
  EXPECT_LT(ended->z, created->z - 120) << "down on the ground";
  for (const Entry& e : stores) {
    if (e.id == bomb) continue;
    for (const Entry& d : trace) {
      if (d.id == e.id && d.what == "delete") {
        EXPECT_GT(d.t, ended->t) << "the other stores stay until the end";
      }
    }
  }
  // The particle system's log (its own clock): the bomb's burst on the ground where it ended; the
  // muzzle flash through the burst at the cannon's muzzle, right of the jet's centre line (heading
  // east: south of its track). The gun's recoil turns the jet a little, so the track drifts south
  // through the burst, the more the longer a loaded machine's frames make it: the first flash is
  // at the muzzle on the starting track, and each later one on the smooth line its neighbours
  // make (a flash put anywhere but at the muzzle stands off it).
  bool burstThere = false;
  struct Flash {
    double t, x, y;
    std::string line;
  };
  std::vector<Flash> flashes;
  std::istringstream effects(Read("effects.txt"));
  for (std::string line; std::getline(effects, line);) {
    double t, x, y, z;
    int handle;
    char name[32];
    if (std::sscanf(line.c_str(), "%lf start %d %31s %lf %lf %lf", &t, &handle, name, &x, &y, &z) != 6) continue;
    if (std::string(name) == "Explosion" && std::hypot(x - ended->x, y - ended->y) < 15 && std::fabs(z - ended->z) < 3)
      burstThere = true;
    if (std::string(name) == "MuzzleFlash") flashes.push_back({t, x, y, line});
  }
  EXPECT_TRUE(burstThere) << Read("effects.txt");
  ASSERT_GT(flashes.size(), rounds.size() / 4) << "the flash through the burst";
  EXPECT_NEAR(20000 - 0.45, flashes.front().y, 0.5) << "the first flash at the muzzle: " << flashes.front().line;
  int flashesOff = 0;
  for (size_t i = 0; i < flashes.size(); ++i) {
    const Flash& f = flashes[i];
    bool off = f.t < rounds.front().t - 0.2 || f.t > rounds.back().t + 0.2;
    if (i > 0 && i + 1 < flashes.size()) {
      const Flash &a = flashes[i - 1], &b = flashes[i + 1];
      const double along = b.x == a.x ? 0.5 : (f.x - a.x) / (b.x - a.x);
      off = off || std::fabs(f.y - (a.y + along * (b.y - a.y))) > 0.3;
    }
    if (off) {
      ++flashesOff;
      ADD_FAILURE() << "a flash away from the muzzle or the burst: " << f.line;
    }
  }
  EXPECT_EQ(0, flashesOff);

  // The pictures: the cockpit and the chase view before the trigger, then the chase view and the
  // cockpit during the burst.
  Picture shots[6];
  for (int i = 2; i <= 5; ++i) {
    shots[i] = ReadPicture(m_Run + "/ScreenShots/Shot00" + std::to_string(i) + ".bmp");
    ASSERT_EQ(640, shots[i].width) << "screenshot " << i << "\n" << debug;
  }
  // Tracers: white spots ahead of the jet, over the ground beyond the nose (the flash lasts a
  // frame or two: the particle log above shows it).
  auto white = [](Rgb c) { return c.r > 190 && c.g > 190 && c.b > 190; };
  EXPECT_EQ(0, Count(shots[3], 250, 390, 60, 175, white)) << "no tracers before the trigger";
  EXPECT_GE(Count(shots[4], 250, 390, 60, 175, white), 2) << "tracers ahead";
  // In the cockpit, before and during the burst: the head-up display's green symbols, and over
  // them in the middle the reflector sight's amber rings and ticks added to the picture (white
  // over the sky); lines, not a filled square: most of its square shows what lies behind.
  auto ink = [](Rgb c) { return c.g > 170 && c.g > c.r + 70 && c.g > c.b + 60; };
  auto sight = [](Rgb c) { return c.r > 230 && c.g > 200; };
  for (int i : {2, 5}) {
    EXPECT_GT(Count(shots[i], 240, 400, 150, 330, ink), 300) << "the HUD, screenshot " << i;
    const int lit = Count(shots[i], 296, 346, 215, 266, sight);
    EXPECT_GT(lit, 60) << "the reflector sight, screenshot " << i;
    EXPECT_LT(lit, 50 * 51 / 3) << "its lines, not its square, screenshot " << i;
  }
}

// A rear attack on the player's keys (the saved mission Rearattack): the sample jet on its sweep
// loadout 2.5 km behind an enemy jet flying east more slowly. An air start selects the first air
// weapon, the Neula heat-seeker; Z steps past it to the guns and Z again back to it. The radar's
// next-contact and lock keys lock the enemy, the seeker finds its engines inside its 4 km reach
// and Backspace fires it: the launch is logged on the locked target, the missile leaves the
// station and flies until it bursts at the target or its flight ends in a miss, as the flight
// decides.
TEST_F(SavedMissionFlightTest, TheRadarLocksAnEnemyAheadAndTheHeatSeekerFiresOnTheKeys) {
  PrepareSavedMission("Rearattack", "@10 @300ms tap KEY_F1\n@20 tap KEY_SEMICOLON\n@35 tap KEY_APOSTROPHE\n"
                                    "@45 tap KEY_Z\n@50 tap KEY_Z\n@60 tap KEY_S\n"
                                    "@100 key KEY_BACKSPACE down\n@104 key KEY_BACKSPACE up\n"
                                    "@112 tap KEY_S\n@400 tap KEY_ESCAPE\n");
  PaceFrames();
  UseSampleControlMap(m_Run);
  SubtitlesOff(m_Run);
  m_Env += "KESH_E2E_SHOWS_LOG=1 KESH_RANDOM_SEED=1 ";
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/debug.txt", std::string(keep) + "/rear-debug.txt", fs::copy_options::overwrite_existing);
    for (int i = 2; i <= 3; ++i)
      if (fs::exists(m_Run + "/ScreenShots/Shot00" + std::to_string(i) + ".bmp"))
        fs::copy_file(m_Run + "/ScreenShots/Shot00" + std::to_string(i) + ".bmp",
                      std::string(keep) + "/rear-" + std::to_string(i) + ".bmp", fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(0, r.exitCode) << r.output;
  ASSERT_EQ("", RoadFlown(debug)) << debug;
  const int player = ExpectPlayerStart(debug, 22500, 20000, 2055, 220);  // 2000 m over the field
  ASSERT_GT(player, 0) << debug;
  // The stores' and craters' models carry no INI of their own, which is no missing file.
  EXPECT_EQ(std::string::npos, debug.find(".INI not found!")) << debug;
  const int locked = ShotLocked(debug, 1);
  const std::map<int, ShotAircraft> aircraft = ReadShotAircraft(debug, 1);
  ASSERT_EQ(1u, aircraft.count(locked)) << debug;
  EXPECT_FALSE(aircraft.at(locked).friendly);
  ShotPlayer at;
  ASSERT_TRUE(ReadShotPlayer(debug, 1, &at)) << debug;
  const ShotAircraft& enemy = aircraft.at(locked);
  const double range = std::hypot(enemy.x - at.x, enemy.y - at.y, enemy.z - at.z);
  EXPECT_LT(range, 4000) << "inside the seeker's reach when locked";
  EXPECT_GT(range, 400) << "outside its minimum range";

  // One launch, by the player, on the locked enemy, from a wing station.
  const auto releases = probedEvents(debug, "logged", MISSION_EVENT_MISSILE_LAUNCH, player);
  ASSERT_EQ(1u, releases.size()) << "the release is logged, one missile for one press\n" << debug;
  const ProbeRecord& rel = releases[0];
  EXPECT_EQ(locked, rel.integer("on")) << "the seeker's target is the radar's lock";
  const std::vector<int> ids = rel.integers("ids");
  ASSERT_EQ(2u, ids.size()) << rel.line;
  const int storeType = rel.integer("type"), missile = ids[1];
  // The store off its launcher, toward the target, and its end.
  const auto flying = probeRecords(debug, "store-off", "id", missile);
  ASSERT_FALSE(flying.empty()) << debug;
  EXPECT_EQ("Neula", flying[0].text("type"));
  EXPECT_EQ(player, flying[0].integer("launcher"));
  EXPECT_EQ(locked, flying[0].integer("target"));
  const auto gone = probeRecords(debug, "store-gone", "id", missile);
  ASSERT_FALSE(gone.empty()) << "the missile's flight ends\n" << debug;
  EXPECT_GT(gone[0].number("x_m"), at.x + 500) << "it flew east after the enemy";
  // A hit or a miss, one of them, as the mission's log has it.
  const bool hit = std::ranges::any_of(probedEvents(debug, "logged", MISSION_EVENT_MISSILE_HIT, player),
                                       [&](const ProbeRecord& e) { return e.is("on", locked); });
  const bool missed = std::ranges::any_of(probedEvents(debug, "logged", MISSION_EVENT_MISSILE_MISSED, player), [&](const ProbeRecord& e) {
    return e.is("on", -1) && e.is("count", 1) && e.is("type", storeType) && !e.integers("ids").empty() &&
           e.integers("ids")[0] == missile;
  });
  EXPECT_NE(hit, missed) << debug;
  // From the seat: before the release no fire beside the nose; a moment after it the motor's
  // flame leaves the left wing's rail, low left of the head-up display.
  const Picture before = ReadPicture(m_Run + "/ScreenShots/Shot002.bmp"), after = ReadPicture(m_Run + "/ScreenShots/Shot003.bmp");
  ASSERT_EQ(640, before.width);
  ASSERT_EQ(640, after.width);
  auto flame = [](Rgb c) { return c.r > 200 && c.g > 110 && c.b < 120 && c.r > c.b + 100; };
  EXPECT_EQ(0, Count(before, 130, 280, 270, 345, flame));
  EXPECT_GT(Count(after, 130, 280, 270, 345, flame), 40) << "the missile's flame";
}

// A flight of three on a saved mission: the AI pilot takes the player's jet (Ctrl+A) along the
// route, east, then a climbing turn north-east, and the two AI wingmen keep the slots of a vic
// (60 m right and left, 40 m back). The frames are paced, so each steps the flight by the flight
// file's MaxDeltaT; the flight probe logs the flight every 25 frames, and two runs with one seed
// log the same lines. A chase view 200 m behind the lead shows both wingmen where the probe puts
// them at the screenshot key, on either side of the jet.
TEST_F(SavedMissionFlightTest, TwoAIWingmenKeepTheirSlotsAndOneSeedFliesOneFlight) {
  fs::copy_file(std::string(KESH_E2E_MISSIONS) + "/Wingmen.MSN", m_Run + "/Missions/Wingmen.MSN",
                fs::copy_options::overwrite_existing);
  // No lag: the chase camera's lag runs on the real clock, so on a loaded machine its longer
  // frames would bring it nearer and the picture would not be the same flight's.
  std::string views = Read("Flight/Views.ini");
  for (auto [from, to] : {std::pair{"Distance=30\n", "Distance=200\n"}, std::pair{"Height=8\n", "Height=20\n"},
                          std::pair{"Lag=0.3\n", "Lag=0\n"}}) {
    const size_t at = views.find(from);
    ASSERT_NE(std::string::npos, at) << views;
    views.replace(at, std::strlen(from), to);
  }
  std::ofstream(m_Run + "/Flight/Views.ini", std::ios::binary) << views;
  PrepareSavedMission("Wingmen", "@3 key KEY_LCTRL down\n@4 tap KEY_A\n@6 key KEY_LCTRL up\n@8 tap KEY_F2\n"
                                 "@400 tap KEY_S\n@700 tap KEY_S\n@705 tap KEY_ESCAPE\n");
  PaceFrames();
  m_Env += "KESH_RANDOM_SEED=4711 KESH_E2E_WINGMEN=1 ";
  m_Limit = 480;  // 705 frames of at least 50 ms, much longer each in a sanitizer build

  std::string debug[2];
  std::vector<std::string> logged[2];
  for (int run = 0; run < 2; ++run) {
    fs::remove(m_Run + "/debug.txt");
    fs::remove_all(m_Run + "/ScreenShots");
    fs::create_directory(m_Run + "/ScreenShots");
    RunResult r = Run();
    debug[run] = Read("debug.txt");
    ASSERT_EQ(0, r.exitCode) << r.output;
    EXPECT_EQ("", RoadFlown(debug[run])) << "Escape ends the flight\n" << debug[run];
    for (const ProbeRecord& w : probeRecords(debug[run], "wingmen")) logged[run].push_back(w.line);
    if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
      for (int n : {2, 3})
        if (fs::exists(m_Run + "/ScreenShots/Shot00" + std::to_string(n) + ".bmp"))
          fs::copy_file(m_Run + "/ScreenShots/Shot00" + std::to_string(n) + ".bmp",
                        std::string(keep) + "/wingmen" + std::to_string(run) + std::to_string(n) + ".bmp",
                        fs::copy_options::overwrite_existing);
      std::ofstream(std::string(keep) + "/wingmen" + std::to_string(run) + ".txt") << debug[run];
    }
  }
  EXPECT_NE(std::string::npos, debug[0].find("The flight's random numbers start from seed 4711 (KESH_RANDOM_SEED).")) << debug[0];
  EXPECT_NE(std::string::npos, debug[0].find("...single mission flight 0 HAUKKA: mission type 0, side bits 0x20000, 3 aircraft"))
      << debug[0];
  ASSERT_GE(logged[0].size(), 3u * 28u) << debug[0];  // frames 25, 50, .. 700
  ASSERT_EQ(logged[0].size(), logged[1].size());
  for (size_t i = 0; i < logged[0].size(); ++i) EXPECT_EQ(logged[0][i], logged[1][i]) << "one seed, one flight";

  // Where each wingman flew against its slot; the lead's waypoint.
  struct Line {
    int frame, waypoint, member;
    float bank, right, ahead, up;
  };
  std::vector<Line> flown;
  for (const ProbeRecord& w : probeRecords(debug[0], "wingmen"))
    flown.push_back({w.integer("frame"), w.integer("waypoint"), w.integer("member"), float(w.number("bank_deg")),
                     float(w.number("right_of_lead_m")), float(w.number("ahead_of_lead_m")), float(w.number("above_lead_m"))});
  int straightLines = 0;
  for (const Line& f : flown) {
    if (f.member == 1) continue;
    const float slot = f.member == 2 ? 60.0f : -60.0f;
    const float error = std::sqrt((f.right - slot) * (f.right - slot) + (f.ahead + 40) * (f.ahead + 40) + f.up * f.up);
    // Level, on the first leg, once settled from the start's climb and the lead's acceleration
    // after it (13 s: the sample jet's start climbs 170 m, at the leader's thrust).
    if (f.frame >= 325 && f.frame <= 450) {
      ++straightLines;
      EXPECT_LT(error, 5.0f) << "member " << f.member << " at frame " << f.frame;
    }
  }
  EXPECT_EQ(12, straightLines);
  EXPECT_EQ(1, flown.back().waypoint) << "the first point confirmed, the flight on to the second";

  // The pictures: each member drawn where the probe puts it (pixels far from the colour around
  // the spot), the wingmen right and left of the lead in the first.
  auto unlike = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60; };
  int pictured = 0, pictures = 0;
  for (const ProbeRecord& w : probeRecords(debug[0], "wingmen-picture")) {
    const int picture = w.integer("picture"), member = w.integer("member");
    const float away = float(w.number("range_m"));
    pictures = std::max(pictures, picture);
    const int cx = int(std::lround(w.number("column_px"))), cy = int(std::lround(w.number("row_px")));
    if (picture == 1) {
      if (member == 2) {
        EXPECT_GT(cx, 420) << "the right wingman right of the lead";
      } else if (member == 3) {
        EXPECT_LT(cx, 220) << "the left wingman left of the lead";
      }
      // 200 m behind and 20 m above the lead, the wingmen's slots 40 m back and 60 m aside; the
      // camera has moved on by a frame's 8 m since it drew the positions measured.
      EXPECT_NEAR(member == 1 ? 193.0 : 163.0, away, 10.0) << member;
    }
    if (cx < 10 || cx >= 630 || cy < 10 || cy >= 470) continue;  // out of the picture in the turn
    // Shot001 is the loading screen's.
    Picture shotPicture = ReadPicture(m_Run + "/ScreenShots/Shot00" + std::to_string(picture + 1) + ".bmp");
    ASSERT_EQ(640, shotPicture.width) << picture;
    const Rgb around = shotPicture.At(cx - 9, cy - 6);
    EXPECT_GE(Count(shotPicture, cx - 8, cx + 9, cy - 5, cy + 6, [&](Rgb c) { return unlike(c, around); }), 5)
        << "member " << member << " drawn at " << cx << "," << cy << " in picture " << picture;
    pictured += picture == 1;
  }
  EXPECT_EQ(2, pictures) << "a picture at each screenshot key\n" << debug[0];
  EXPECT_EQ(3, pictured) << "the lead and both wingmen in the first picture";
}
