/*
 * These tests cover the start-up check for OpenGL, which keeps the DirectX names and message, and
 * the intro movies played before the game starts. Version numbers are first tested as plain
 * arithmetic. A fixture then brings up the real core services and collects debug lines and message
 * boxes, so a test can compare the return value, the log and what the user is told. For the
 * movies, test input ends clips early and a frame hook records where they are drawn. The
 * full-screen picture needs a real X server, so one test starts this same program again under Xvfb
 * and reads its output.
 */
#include "StartupChecks.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "Host.h"
#include "HostWindow.h"
#include "MovieFixture.h"
#include "Shell.h"
#include "core/CoreServices.h"
#include "movie/Movie.h"
#include "raster/GlCheck.h"
#include "window/Window.h"

namespace {

using movietest::MovieFiles;

// ---- version numbers --------------------------------------------------------------

struct VersionCase {
  int major, minor;
  char letter;
  // Major in the upper 16 bits, minor in the next 8, and the letter's place in the alphabet in the
  // low byte, 0 for none. 4.6z is therefore 4, 6 and 26, or 0x0004061a.
  uint32_t packed;
  const char* text;
  // Packed versions order as plain numbers, so 9.0 without a letter ranks below 9.0c (0x00090000
  // against 0x00090003) and is refused, while 10.0 passes.
  bool directXAccepted;  // the DirectX rule: 9.0c or later
  bool openGlAccepted;   // ours: 3.3 or later
};

const VersionCase kVersions[] = {
    {9, 0, 'b', 0x00090002, "9.0b", false, true},  // the last DirectX refused
    {9, 0, 'c', 0x00090003, "9.0c", true, true},   // the first DirectX accepted
    {9, 0, 0, 0x00090000, "9.0", false, true},     // what the file-version method finds
    {8, 1, 'a', 0x00080101, "8.1a", false, true},
    {10, 0, 0, 0x000a0000, "10.0", true, true},
    {0, 0, 0, 0x00000000, "0.0", false, false},
    {3, 2, 0, 0x00030200, "3.2", false, false},  // OpenGL: one short
    {3, 3, 0, 0x00030300, "3.3", false, true},
    {4, 5, 0, 0x00040500, "4.5", false, true},  // llvmpipe
    {4, 6, 'z', 0x0004061a, "4.6z", false, true},
};

TEST(DirectXVersion, PacksFormatsAndComparesAsTheTableSays) {
  for (const VersionCase& c : kVersions) {
    SCOPED_TRACE(c.text);
    uint32_t v = packDirectXVersion(c.major, c.minor, c.letter);
    EXPECT_EQ(c.packed, v);
    char text[10];
    EXPECT_STREQ(c.text, formatDirectXVersion(v, text, sizeof text));
    EXPECT_EQ(c.directXAccepted, hostVersionAccepted(v, kMinimumDirectXVersion));
    EXPECT_EQ(c.openGlAccepted, hostVersionAccepted(v, kMinimumOpenGlVersion));
  }
}

// Text that does not fit loses its letter. 0xffffff1a unpacks to 65535, 255 and 26 (z), and the
// nine characters are used up before the z.
TEST(DirectXVersion, TextStaysWithinNineCharactersAndTheBuffer) {
  char text[16];
  EXPECT_STREQ("65535.255", formatDirectXVersion(0xffffff1a, text, sizeof text)) << "65535.255z is ten";
  // Room for three characters and the terminator, so the c of 9.0c is dropped and the text still
  // ends properly.
  char small[4];
  EXPECT_STREQ("9.0", formatDirectXVersion(0x00090003, small, sizeof small));
  EXPECT_STREQ("9.0", formatDirectXVersion(0x0009001b, text, sizeof text)) << "index 27 is no letter";
  EXPECT_EQ(0x00090000u, packDirectXVersion(9, 0, 'C')) << "only lower-case letters count";
}

// ---- the check and the movies, on the real core services ----------------------------

std::vector<std::string> g_Boxes;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver that is already set. The Xvfb child depends on this: it
    // is started with x11 and must not fall back to offscreen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_TRUE(coreInit(core));
    capture.Attach(core.debug);
    g_Boxes.clear();
    // The callback captures nothing, so the lines go to a global list, which has to be emptied for
    // each test.
    win::winSetMessageBoxLog([](const char* line) { g_Boxes.emplace_back(line); });
    ASSERT_FALSE(MovieFiles::Get().dir.empty());
  }
  void TearDown() override {
    // Injected input is global to the player. Without this reset, a key meant for one test could
    // end a movie in the next.
    movie::movieSetTestInput(-1, 0);
    win::winSetMessageBoxLog(nullptr);
    coreShutdown(core);
  }
  bool Logged(const std::string& part) const {
    for (const auto& line : capture.lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  // Binary mode writes the "\r\n" line ends exactly as given. The stream is a temporary, so the
  // file is flushed and closed before the path is returned.
  std::string WriteList(const std::string& name, const std::string& text) {
    std::string path = MovieFiles::Get().dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  CoreServices core;
  DebugCapture capture;
};

TEST_F(StartupTest, CoreContextIsAcceptedAndItsVersionLoggedPacked) {
  raster::GlContextReport gl;
  ASSERT_TRUE(raster::glCheckCoreContext(&gl));
  uint32_t version = 0;
  char text[10] = {};
  ASSERT_EQ(kHostOk, getDirectXVersion(&version, text, sizeof text));
  // OpenGL versions have no letter, so the low byte stays 0: a 4.5 context gives 0x00040500.
  EXPECT_EQ(uint32_t(gl.major << 16 | gl.minor << 8), version);

  EXPECT_EQ(1, hostCheckDirectX());
  char line[128];
  snprintf(line, sizeof line, "OpenGL Version 0x%08x, %s detected (%s)...", version, text, gl.renderer.c_str());
  EXPECT_TRUE(capture.Contains(line)) << line;
  EXPECT_TRUE(g_Boxes.empty());
}

// What the stand-in for the OpenGL check reports next.
raster::GlContextReport g_ProbeReport;
const char* g_ProbeError = "";
// Fills in the report even when it refuses, so the caller can still log a version that is too old.
bool fakeProbe(raster::GlContextReport* report, std::string* error) {
  *report = g_ProbeReport;
  *error = g_ProbeError;
  // 3.2 gives 32 and is refused, 3.3 gives 33 and passes. 4.1 gives 41 but still fails without a
  // core profile.
  return report->coreProfile && report->major * 10 + report->minor >= 33;
}

struct ProbeCase {
  const char* what;
  int major, minor;
  bool core;
  // Detection and acceptance are separate results: a 3.2 core context is detected, so this is
  // kHostOk, yet the start-up refuses it.
  int32_t versionResult;
  int accepted;
  const char* logLine;
};

TEST_F(StartupTest, OpenGlResultDecidesAndIsLoggedAsItIs) {
  const ProbeCase cases[] = {
      {"no context", 0, 0, false, kHostFail, 0, "unable to detect version of OpenGL installed (no context here)..."},
      {"compatibility only", 4, 1, false, kHostFail, 0,
       "unable to detect version of OpenGL installed (no context here)..."},
      {"3.2 core", 3, 2, true, kHostOk, 0, "OpenGL Version 0x00030200, 3.2 detected (Fake GL)..."},
      {"3.3 core", 3, 3, true, kHostOk, 1, "OpenGL Version 0x00030300, 3.3 detected (Fake GL)..."},
      {"4.6 core", 4, 6, true, kHostOk, 1, "OpenGL Version 0x00040600, 4.6 detected (Fake GL)..."},
  };
  hostSetGraphicsProbe(&fakeProbe);
  g_ProbeError = "no context here";
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_ProbeReport = {};
    g_ProbeReport.major = c.major;
    g_ProbeReport.minor = c.minor;
    g_ProbeReport.coreProfile = c.core;
    g_ProbeReport.renderer = "Fake GL";
    // The first two cases expect the same log line, so a line left over from the first would let
    // the second pass wrongly.
    capture.Clear();
    g_Boxes.clear();
    // A value that no case produces, so a write on failure would show.
    uint32_t version = 0xdead;
    char text[10] = "x";
    EXPECT_EQ(c.versionResult, getDirectXVersion(&version, text, sizeof text));
    if (c.versionResult == kHostFail) {
      EXPECT_EQ(0xdeadu, version) << "left alone on failure";
    }

    EXPECT_EQ(c.accepted, hostCheckDirectX());
    EXPECT_TRUE(capture.Contains(c.logLine)) << c.logLine;
    if (c.accepted) {
      EXPECT_TRUE(g_Boxes.empty());
    } else {
      ASSERT_EQ(1u, g_Boxes.size());
      EXPECT_EQ("Error!: You must have DirectX 9.0 or higher to run this application.", g_Boxes[0]);
    }
  }
  hostSetGraphicsProbe(nullptr);
}

// SDL's dummy driver has no OpenGL: the real check refuses, and a headless run
// says why on stderr instead of waiting for a box nobody sees. The child stands
// in for the start-up, which stops with a non-zero exit on refusal.
TEST(StartupRefusal, DriverWithoutOpenGlStopsWithTheMessageOnStderr) {
  // This style runs the test program afresh for the child instead of only forking, so the child
  // does not inherit SDL state from earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Here setenv overwrites, since an inherited driver might offer OpenGL. Exit code 2 tells a
  // refusal from a normal end, and the pattern is matched against the child's stderr.
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        static CoreServices core;
        coreInit(core);
        int accepted = hostCheckDirectX();
        coreShutdown(core);
        exit(accepted ? 0 : 2);
      },
      ::testing::ExitedWithCode(2), "Error!: You must have DirectX 9\\.0 or higher to run this application\\.");
}

TEST_F(StartupTest, PlayMovieIsSkippedByAnInjectedSpace) {
  movie::movieSetTestInput(3, SDLK_SPACE);
  EXPECT_EQ(1, playMovie(MovieFiles::Get().Clip().c_str(), nullptr));
  EXPECT_TRUE(g_Boxes.empty());
}

TEST_F(StartupTest, SoundOnlyMovieShowsTheDrainMessageAndStartUpGoesOn) {
  MovieFiles& m = MovieFiles::Get();
  int32_t r = playMovie(m.SoundOnly().c_str(), nullptr);
  EXPECT_LT(r, 0);
  ASSERT_EQ(1u, g_Boxes.size());
  // The expected text is built from the code playMovie returned, so the box and the return value
  // must agree on the error.
  EXPECT_EQ("MoviePlayer Error: " + movie::movieFailureText(movie::MovieStep::NoVideo, r, m.SoundOnly().c_str()),
            g_Boxes[0]);
  EXPECT_NE(std::string::npos, g_Boxes[0].find("has no video component."));

  // In a list, the next movie still plays.
  g_Boxes.clear();
  movie::movieSetTestInput(1, SDLK_SPACE);
  std::string list = WriteList("sound.ini", "[Movie001]\r\nName=" + m.SoundOnly() + "\r\n[Movie002]\r\nName=" + m.Clip() +
                                                "\r\n");
  // The sound-only file counts although it failed to play, which makes 2. Files that do not exist
  // are not counted, as the next test shows.
  EXPECT_EQ(2, playIntroMovies(list.c_str()));
  EXPECT_EQ(1u, g_Boxes.size()) << "only the sound file complains";
}

TEST_F(StartupTest, IntroListStopsAtTheFirstMissingNumberAndPassesOverMissingFiles) {
  MovieFiles& m = MovieFiles::Get();
  movie::movieSetTestInput(1, SDLK_ESCAPE);
  std::string gap = WriteList("gap.ini", "[Movie001]\r\nName=" + m.Clip() + "\r\n[Movie003]\r\nName=" + m.Clip() + "\r\n");
  EXPECT_EQ(1, playIntroMovies(gap.c_str()));

  // The numbering has no gap here, so the search reaches Movie003. The absent file and the empty
  // name add nothing to the count, which leaves 1.
  std::string missing = WriteList("missing.ini", "[Movie001]\r\nName=" + m.dir + "/nowhere.avi\r\n[Movie002]\r\n"
                                                  "Name=\r\n[Movie003]\r\nName=" + m.Clip() + "\r\n");
  EXPECT_EQ(1, playIntroMovies(missing.c_str()));
  EXPECT_TRUE(g_Boxes.empty()) << "files that are not there are passed over silently";

  EXPECT_EQ(0, playIntroMovies((m.dir + "/nolist.ini").c_str()));
  EXPECT_EQ(0, playIntroMovies(""));
}

// ---- where the movies show ---------------------------------------------------------------

struct MovieWindowLook {
  SDL_Window* expected = nullptr;
  // The two counts are equal only if every frame was drawn while the expected window had a
  // renderer.
  int frames = 0, framesInIt = 0;
  // Under X: the screen and the window tree while the movie plays.
  std::string screen, windows;
};
MovieWindowLook g_Look;

// Returns the command's standard output byte for byte, so it can carry a binary picture. The exit
// status is dropped, and a failed start gives an empty string.
std::string runCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

class MovieWindowTest : public StartupTest {
 protected:
  void TearDown() override {
    movie::movieSetFrameHook(nullptr);
    // The window has to go before the base class shuts down the core services. A test may already
    // have destroyed it.
    if (g_Shell.window) hostDestroyWindow();
    StartupTest::TearDown();
  }
  // The main window as the host makes it from [Window].
  win::Window* CreateMain(bool windowed) {
    g_Host = HostState{};
    g_Host.shuttingDown = 0;
    // A size of 0 by 0 goes with full screen. The windowed flag is set to match before the window
    // is created.
    g_Host.windowWidth = windowed ? 320 : 0;
    g_Host.windowHeight = windowed ? 200 : 0;
    shellSetWindowed(windowed);
    EXPECT_EQ(1, hostCreateWindow(0, HOST_SW_SHOWNORMAL));
    return static_cast<win::Window*>(g_Shell.window);
  }
  int PlayRedList(SDL_Window* window) {
    std::string list = WriteList("red.ini", "[Movie001]\r\nName=" + MovieFiles::Get().ShortRed() + "\r\n");
    // Cleared for each playback so counts and pictures from an earlier one cannot satisfy a check.
    // The window is set before playing because the frame hook reads it.
    g_Look = MovieWindowLook{};
    g_Look.expected = window;
    return playIntroMovies(list.c_str(), window);
  }
};

TEST_F(MovieWindowTest, AFullScreenMainWindowShowsTheMoviesItselfAWindowedOneLeavesThemTheirOwn) {
  win::Window* main = CreateMain(false);
  ASSERT_NE(nullptr, main);
  ASSERT_TRUE(win::winIsFullScreen(main));
  EXPECT_EQ(win::winGetSdlWindow(main), hostMovieWindow());
  movie::movieSetFrameHook([](int) {
    ++g_Look.frames;
    // The movie is drawn in the main window while it plays.
    g_Look.framesInIt += SDL_GetRenderer(g_Look.expected) != nullptr;
  });
  EXPECT_EQ(1, PlayRedList(hostMovieWindow()));
  EXPECT_EQ(10, g_Look.frames);
  EXPECT_EQ(10, g_Look.framesInIt);
  // A renderer left on the window would mean the player had not released it.
  EXPECT_EQ(nullptr, SDL_GetRenderer(win::winGetSdlWindow(main))) << "the window is handed back as it was";
  EXPECT_TRUE(g_Boxes.empty());
  hostDestroyWindow();

  ASSERT_NE(nullptr, CreateMain(true));
  EXPECT_EQ(nullptr, hostMovieWindow());
}

// Pixels of the X server's screen that are not the red movie's, on a grid.
int NotRedOnScreen(const std::string& screen) {
  // P6, width, height, 255, then the pixels.
  std::istringstream ppm(screen);
  std::string magic;
  int width = 0, height = 0, top = 0;
  ppm >> magic >> width >> height >> top;
  // Skips exactly the one whitespace byte after the header. Formatted reading would also swallow
  // pixel bytes that look like spaces.
  ppm.get();
  std::string pixels((std::istreambuf_iterator<char>(ppm)), std::istreambuf_iterator<char>());
  // An empty or odd-sized capture gives -1, so a failed screenshot cannot pass as a fully red
  // screen.
  if (magic != "P6" || width != 640 || height != 480 || pixels.size() != size_t(width) * height * 3) return -1;
  int notRed = 0;
  // Every eighth pixel both ways: 80 by 60, or 4800 samples.
  for (int y = 0; y < height; y += 8)
    for (int x = 0; x < width; x += 8) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(pixels.data()) + (size_t(y) * width + x) * 3;
      // Leaves some tolerance around pure red: 231, 29, 29 still counts as red.
      notRed += !(p[0] > 230 && p[1] < 30 && p[2] < 30);
    }
  return notRed;
}

// Started by the test below under Xvfb; never on its own. The X server's own
// picture of the screen and its window list, taken while the fifth frame shows.
TEST_F(MovieWindowTest, DISABLED_XvfbChildFullScreenMovie) {
  ASSERT_STREQ("x11", SDL_GetCurrentVideoDriver());
  movie::movieSetFrameHook([](int frames) {
    // One capture is enough, and it has to happen inside the hook, while the movie is still on the
    // screen.
    if (frames != 5) return;
    g_Look.screen = runCommand(KESH_IMPORT " -window root -depth 8 ppm:-");
    g_Look.windows = runCommand(KESH_XWININFO " -root -tree");
  });
  for (bool windowed : {false, true}) {
    SCOPED_TRACE(windowed ? "windowed main window" : "full-screen main window");
    ASSERT_NE(nullptr, CreateMain(windowed));
    hostWaitForWindow();
    EXPECT_EQ(1, PlayRedList(hostMovieWindow()));
    // Full-screen the main window shows it; windowed the player's own window does.
    EXPECT_EQ(windowed, g_Look.windows.find("Corvane Movie Player") != std::string::npos) << g_Look.windows;
    EXPECT_EQ(0, NotRedOnScreen(g_Look.screen)) << "the movie covers the whole screen";
    hostDestroyWindow();
  }
}

TEST(Xvfb, AFullScreenWindowShowsTheMovieFullScreen) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  // readlink does not terminate its result, hence the byte held back in the size above.
  self[n] = '\0';
  // The screen size must match the one NotRedOnScreen accepts. Disabled tests have to be switched
  // on for the filter to find the child.
  std::string out = runCommand(std::string(KESH_XVFB_RUN " -a -s '-screen 0 640x480x24' env SDL_VIDEODRIVER=x11 '") +
                               self + "' --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_XvfbChild*' 2>&1");
  // The child's exit status is not available here, so its summary decides. Asking for 1 test also
  // fails a run in which the filter matched nothing.
  EXPECT_NE(std::string::npos, out.find("[  PASSED  ] 1 test")) << out;
}

}  // namespace
