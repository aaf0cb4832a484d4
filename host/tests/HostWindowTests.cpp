/*
 * Drives the host's main window from creation to its end over real core services, with SDL
 * headless unless the environment names another video driver. Tests call the window procedure
 * directly or push SDL events and pump them through the application shell, then read the result
 * from the shell, the window and the captured debug lines. g_Host and g_Shell are shared by the
 * tests, and destroying the window sets g_Host.shuttingDown, so a test that goes on with a second
 * window has to clear it first. The activation tests load recording modules and read their calls
 * back from a trace file. The last test starts this same program again under a virtual X server to
 * check a window that is really shown.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConnectScreen.h"
#include "DebugCapture.h"
#include "Host.h"
#include "HostWindow.h"
#include "Shell.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

// The host's values; Host.cpp is not part of these tests.
HostState g_Host;

namespace {

// Before any SDL call: headless unless the environment asks for a display.
const bool kDriverChosen = (setenv("SDL_VIDEODRIVER", "offscreen", 0), true);

class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The comma expression behind this constant has already run setenv(), whose last argument of 0
    // keeps a driver the environment has chosen. Checking it here also gives the constant a use.
    ASSERT_TRUE(kDriverChosen);
    // The global outlives a single test, so it is replaced whole; a shuttingDown left at 1 would
    // send the next test's messages to the defaults.
    g_Host = HostState();
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    app = &core.app;
  }
  void TearDown() override {
    // The window has to go while the core services are still up, as its handle is kept in the
    // application shell. Tests that destroyed it themselves have a null handle here and skip this.
    if (app->appGetWindowHandle()) hostDestroyWindow();
    coreShutdown(core);
  }
  // Windowed at (x, y) with that client size, or full-screen.
  void Create(bool windowed, int x = 30, int y = 40, int width = 640, int height = 480) {
    g_Host.windowPosX = x;
    g_Host.windowPosY = y;
    g_Host.windowWidth = width;
    g_Host.windowHeight = height;
    app->appSetWindowed(windowed);
    ASSERT_EQ(1, hostCreateWindow(0x400000, HOST_SW_SHOWNORMAL)) << win::winGetLastError();
    win::Message m;
    // Takes out the messages that creating the window has queued, and the captured lines are
    // cleared after it, so a test sees just what it causes itself.
    while (win::winPeekMessage(Window(), &m)) {
    }
    capture.Clear();
  }
  win::Window* Window() { return static_cast<win::Window*>(app->appGetWindowHandle()); }
  // Puts an event into SDL's queue; nothing happens until appPumpMessages() runs. The window id
  // ties a window event to the test's window, and SDL_QUIT, which has no window, is not affected
  // by it. SDL_PushEvent() answers 1 only if the event was really queued.
  void Push(uint32_t type, uint8_t windowEvent = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.window.windowID = SDL_GetWindowID(win::winGetSdlWindow(Window()));
    e.window.event = windowEvent;
    ASSERT_EQ(1, SDL_PushEvent(&e));
  }

  // Declared before capture, which is attached to core.debug, so capture is destroyed first. app
  // points into core and is valid between SetUp and TearDown.
  CoreServices core;
  DebugCapture capture;
  ApplicationShellClass* app = nullptr;
};

TEST_F(HostWindowTest, WindowedWindowHasTheCaptionTheClientRectangleAndTheGuid) {
  Create(true);
  win::Window* w = Window();
  ASSERT_NE(nullptr, w);
  EXPECT_STREQ("Talvora", win::winGetTitle(w));
  int width = 0, height = 0;
  win::winGetClientSize(w, &width, &height);
  EXPECT_EQ(640, width);
  EXPECT_EQ(480, height);
  EXPECT_FALSE(win::winIsFullScreen(w));
  EXPECT_EQ(0x400000u, app->appGetInstanceHandle());
  ASSERT_NE(nullptr, app->appGetApplicationGuid());
  EXPECT_EQ(0, memcmp(&ApplicationGuid, app->appGetApplicationGuid(), sizeof(KeshGuid)));
  EXPECT_EQ(0, memcmp(&ApplicationGuid, &g_Shell.guid, sizeof(KeshGuid)));
  KeshRect now;
  app->appGetWindowRect(&now);
  // The rectangle recorded by the shell has to match the window as created: 30 is the x position
  // Create() uses when none is given.
  EXPECT_EQ(30, app->GetRecordedRect().left);
  EXPECT_EQ(now.bottom, app->GetRecordedRect().bottom);
}

// A command-line launch's screen while it joins: black, one white line centred with its top at
// 95% of the height; then black alone.
TEST_F(HostWindowTest, TheConnectScreenIsBlackWithItsLineCentredNearTheBottom) {
  Create(true);
  std::vector<uint32_t> line, blank;
  {
    HostConnectScreen screen(win::winGetSdlWindow(Window()));
    screen.Draw("Joining the game...", &line);
    screen.Draw(nullptr, &blank);
  }
  ASSERT_EQ(640u * 480u, line.size());
  int lit = 0, coloured = 0, left = 640, right = -1, top = 480, bottom = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // The pixels lie row by row without gaps, so (x, y) is at y * 640 + x. The value is read as
      // alpha, red, green and blue from the top byte down; the shift binds tighter than '&', so
      // each colour is cut out after shifting.
      uint32_t p = line[size_t(y) * 640 + size_t(x)];
      int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
      // Grey pixels at the smoothed edges of letters have three equal parts and pass; a tint would
      // not. The limit of 128 then keeps faint edge pixels out of the measured rectangle.
      if (r != g || g != b) ++coloured;
      if (r < 128) continue;
      ++lit;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  EXPECT_GT(lit, 150) << "the text is drawn";
  EXPECT_EQ(0, coloured) << "white on black";
  // 95% of 480 is 456, the highest row the text may touch; 479 is the last row of the window, so
  // no more than 24 rows are left for it.
  EXPECT_GE(top, 456);
  EXPECT_LE(bottom, 479);
  // The middle of 640 is 320. The few pixels allowed cover letters that do not fill their own
  // width evenly.
  EXPECT_NEAR(320, (left + right) / 2, 3) << left << ".." << right;
  EXPECT_GT(right - left, 120) << "a line of 19 characters at 20 px";
  EXPECT_EQ(std::vector<uint32_t>(blank.size(), 0xFF000000u), blank);
}

TEST_F(HostWindowTest, FullScreenWindowCoversTheChosenMonitorAndHidesTheCursor) {
  // Shown beforehand, so that a hidden cursor at the end is the work of creating the full-screen
  // window.
  app->appShowCursor(1);
  Create(false, 0, 0, 0, 0);  // startup.ini missing: the primary monitor
  KeshRect monitor;
  ASSERT_TRUE(win::winGetMonitorRect(0, &monitor));
  int width = 0, height = 0;
  win::winGetClientSize(Window(), &width, &height);
  EXPECT_TRUE(win::winIsFullScreen(Window()));
  EXPECT_EQ(monitor.right - monitor.left, width);
  EXPECT_EQ(monitor.bottom - monitor.top, height);
  EXPECT_FALSE(win::winIsCursorVisible());
}

// One message sent straight to hostWindowProc: its wParam, the value it must return, and whether
// an exit is requested and the window minimised afterwards.
struct ProcCase {
  const char* name;
  bool windowed;
  uint32_t message;
  uintptr_t wParam;
  intptr_t result;
  bool exitRequested;
  bool minimised;
};

// The system commands a full-screen game swallows, and the ones it passes on.
const ProcCase kProcCases[] = {
    {"close command full-screen", false, APP_MSG_SYS_COMMAND, APP_SC_CLOSE, 0, true, false},
    {"close command windowed", true, APP_MSG_SYS_COMMAND, APP_SC_CLOSE, 0, true, false},
    {"Alt menu full-screen", false, APP_MSG_SYS_COMMAND, APP_SC_KEYMENU, 0, false, false},
    {"size full-screen", false, APP_MSG_SYS_COMMAND, APP_SC_SIZE, 0, false, false},
    {"move full-screen", false, APP_MSG_SYS_COMMAND, APP_SC_MOVE, 0, false, false},
    {"maximise full-screen", false, APP_MSG_SYS_COMMAND, APP_SC_MAXIMIZE, 0, false, false},
    {"monitor power full-screen", false, APP_MSG_SYS_COMMAND, APP_SC_MONITORPOWER, 0, false, false},
    {"minimise full-screen", false, APP_MSG_SYS_COMMAND, APP_SC_MINIMIZE, 0, false, true},
    {"minimise windowed", true, APP_MSG_SYS_COMMAND, APP_SC_MINIMIZE, 0, false, true},
    {"close", true, APP_MSG_CLOSE, 0, 0, true, false},
    {"cursor windowed", true, APP_MSG_SET_CURSOR, 0, 0, false, false},
    {"cursor full-screen", false, APP_MSG_SET_CURSOR, 0, 1, false, false},
};

TEST_F(HostWindowTest, WindowProcedureTable) {
  for (const ProcCase& c : kProcCases) {
    SCOPED_TRACE(c.name);
    // Clears the exit request of the case before, which would otherwise count for this one.
    app->Reset();
    Create(c.windowed);
    app->appShowCursor(1);
    EXPECT_EQ(c.result, hostWindowProc(Window(), c.message, c.wParam, 0));
    EXPECT_EQ(c.exitRequested, app->IsExitRequested() != 0);
    EXPECT_EQ(c.minimised, win::winIsMinimized(Window()));
    // Full-screen, the procedure hides the cursor and answers 1 for "handled"; windowed, it
    // answers 0 and the cursor stays visible.
    if (c.message == APP_MSG_SET_CURSOR) {
      EXPECT_EQ(c.windowed, win::winIsCursorVisible());
    }
    app->appShowCursor(1);
    hostDestroyWindow();
    // hostDestroyWindow() has set this to 1. Left so, the next case's message would go past the
    // host's own handling and the table would fail.
    g_Host.shuttingDown = 0;
  }
}

TEST_F(HostWindowTest, AltKeyGoesThroughTheDefaultsToTheSwallowedMenuCommand) {
  Create(false);
  // Alt+F4 still closes a full-screen window; releasing Alt opens nothing.
  EXPECT_EQ(0, win::winSendMessage(Window(), APP_MSG_SYS_KEY_UP, 0x12, 0));
  EXPECT_EQ(0, app->IsExitRequested());
  win::winSendMessage(Window(), APP_MSG_SYS_KEY_DOWN, 0x73, APP_KEY_ALT_HELD | (0x3E << 16) | 1);
  EXPECT_EQ(1, app->IsExitRequested());
}

TEST_F(HostWindowTest, ActivationMessagesReachTheActivationRoutine) {
  Create(true);
  // The low 16 bits hold the kind of activation and the high 16 bits the minimised flag:
  // 0x00010002 gives 2 and 1. Just the 2 may reach hostActivate(), as the log line shows.
  hostWindowProc(Window(), APP_MSG_ACTIVATE, 0x00010002, 0);  // minimised flag above, click below
  EXPECT_TRUE(capture.Contains("***** entering activate(2) *****"));
  EXPECT_EQ(2, app->appIsActive());
  hostWindowProc(Window(), APP_MSG_KILL_FOCUS, 0, 0);
  EXPECT_EQ(0, app->appIsActive());
  hostWindowProc(Window(), APP_MSG_ACTIVATE_APP, 1, 0);
  EXPECT_EQ(1, app->appIsActive());
  // One line for each of the three messages, so none was dropped and none handled twice.
  EXPECT_EQ(3, capture.Count("***** exiting activate() *****"));
}

TEST_F(HostWindowTest, OnceShuttingDownEveryMessageGoesToTheDefaults) {
  Create(true);
  // Set by hand while the window still exists. The same close message requests an exit in the
  // table above, and here it must not.
  g_Host.shuttingDown = 1;
  hostWindowProc(Window(), APP_MSG_CLOSE, 0, 0);
  hostWindowProc(Window(), APP_MSG_ACTIVATE_APP, 1, 0);
  EXPECT_EQ(0, app->IsExitRequested());
  EXPECT_FALSE(capture.Contains("***** entering activate(1) *****"));
}

TEST_F(HostWindowTest, CloseBoxAndQuitRequestEndTheRunLikeTheQuitMessage) {
  Create(true);
  EXPECT_EQ(1, app->appPumpMessages());
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
  // The pump answers 1 while the run goes on and 0 once it is to end. The close event travels
  // through SDL's queue here, where the table calls the procedure directly.
  EXPECT_EQ(0, app->appPumpMessages());
  EXPECT_EQ(1, app->IsExitRequested());

  hostDestroyWindow();
  g_Host.shuttingDown = 0;
  app->Reset();
  Create(true);
  Push(SDL_QUIT);  // a signal or the desktop session asking us to end
  EXPECT_EQ(0, app->appPumpMessages());
  EXPECT_EQ(1, app->IsExitRequested());
}

TEST_F(HostWindowTest, LosingTheFocusFullScreenMinimisesOnlyOnASingleMonitor) {
  for (int monitors : {1, 2}) {
    SCOPED_TRACE(monitors);
    app->Reset();
    Create(false);
    // The count is set by hand, so the case of two monitors needs no second display. It comes
    // after Create(), and the window is activated next so that losing the focus is a real change.
    app->SetMonitorCount(monitors);
    app->appActivate(1);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(1, app->appPumpMessages());
    EXPECT_EQ(0, app->appIsActive());
    EXPECT_EQ(monitors == 1, win::winIsMinimized(Window()));
    hostDestroyWindow();
    g_Host.shuttingDown = 0;
  }
}

TEST_F(HostWindowTest, EndOfRunDestroysTheWindowAndTheLastPumpSeesTheQuitMessage) {
  Create(true);
  hostDestroyWindow();
  EXPECT_EQ(1, g_Host.shuttingDown);
  EXPECT_EQ(nullptr, app->appGetWindowHandle());
  EXPECT_EQ(nullptr, g_Shell.window);
  // Posted with no window left; the pump must still find it and answer 0.
  win::winPostQuitMessage(0);
  EXPECT_EQ(0, app->appPumpMessages());
}

TEST_F(HostWindowTest, WaitForTheWindowActivatesAndEndsWithTheFocusOrAfterTheTimeout) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, hostWaitForWindow(300)) << "no window at all";
  auto took = std::chrono::steady_clock::now() - start;
  // The wait must last its full 300 ms. The upper bound is generous, so a busy machine does not
  // fail the test, but a wait that hangs does.
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_TRUE(capture.Contains("hostWaitForWindow: no main window after 300 ms!"));

  Create(true);
  start = std::chrono::steady_clock::now();
  // With a window present the wait ends as soon as the focus is there, well before its time runs
  // out, and activation has been passed on by then.
  EXPECT_EQ(1, hostWaitForWindow());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(capture.Contains("***** entering activate(1) *****"));
  EXPECT_EQ(Window(), win::winGetFocusWindow());
}

// ---- activation reaches the modules: the recording modules write each call ----------

class ActivationTest : public HostWindowTest {
 protected:
  // The trace path has to be in the environment before a module is loaded. The script variable is
  // removed so that no prepared answers change what the modules do.
  void SetUp() override {
    std::string pattern = testTempPath("kesh-activate-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    trace = dir + "/trace.txt";
    setenv("KESH_RECORD_TRACE", trace.c_str(), 1);
    unsetenv("KESH_RECORD_SCRIPT");
    HostWindowTest::SetUp();
    core.dll.dllSetDirectory(KESH_RECORDING_DIR);
  }
  // The base class goes first: shutting the core down may still make modules write, and the trace
  // folder must exist until then.
  void TearDown() override {
    HostWindowTest::TearDown();
    unsetenv("KESH_RECORD_TRACE");
    std::filesystem::remove_all(dir);
  }
  // Reads the trace and then empties it, so the result holds the calls since the last time. Lines
  // about loading and freeing are left out, as they are not calls to a module.
  std::vector<std::string> Calls() {
    std::vector<std::string> lines;
    std::ifstream in(trace, std::ios::binary);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("load ", 0) != 0 && line.rfind("free ", 0) != 0) lines.push_back(line);
    std::ofstream(trace, std::ios::trunc);
    return lines;
  }
  std::string dir, trace;
};

TEST_F(ActivationTest, EachRegisteredModuleIsToldAndLosingTheFocusDropsTheNetwork) {
  Create(true);
  for (const char* m : {"Stickreader.dll", "Displaydriver.dll", "Renderer.dll", "Netlink.dll"})
    ASSERT_EQ(1, core.dll.dllLoadLibrary(m)) << m;
  // Throws away what the modules wrote while being loaded.
  Calls();

  // The order is fixed: input, display, renderer, and the network last. The network is told only
  // when the focus is lost; there is no matching call when it comes back.
  hostActivate(0);
  EXPECT_EQ((std::vector<std::string>{"INP inpActivate(0)", "DSP dspSetActive(0)", "GFX gfxSetActive(0)",
                                      "NET netDisconnect()"}),
            Calls());
  hostActivate(1);
  EXPECT_EQ((std::vector<std::string>{"INP inpActivate(1)", "DSP dspSetActive(1)", "GFX gfxSetActive(1)"}),
            Calls());
  // hostActivate() gives each interface back after its call. A count left above 0 would mean it
  // still holds a module that may be freed.
  EXPECT_EQ(0, core.interfaces.GetReferenceCount("INP")) << "fetched and released around the call";
  EXPECT_EQ(0, core.interfaces.GetReferenceCount("NET"));

  core.dll.dllFreeLibrary("Displaydriver.dll");
  core.dll.dllFreeLibrary("Netlink.dll");
  hostActivate(0);
  EXPECT_EQ((std::vector<std::string>{"INP inpActivate(0)", "GFX gfxSetActive(0)"}), Calls())
      << "a module that is not loaded is skipped";
}

TEST_F(ActivationTest, WithoutTheWindowOnlyTheLogLinesAreWritten) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Stickreader.dll"));
  Calls();
  // Create() was not called, so there is no window. The routine then writes its two log lines but
  // leaves both the loaded module and the active flag alone.
  hostActivate(1);
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(capture.Contains("***** entering activate(1) *****"));
  EXPECT_TRUE(capture.Contains("***** exiting activate() *****"));
  EXPECT_EQ(0, app->appIsActive());
}

// ---- the real window under X ---------------------------------------------------------------

std::string run(const std::string& command, int* status) {
  std::string out;
  // Runs through the shell and captures standard output alone, so callers that want error messages
  // too add "2>&1". If the command cannot be started, the status is -1 and the text empty.
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  // fgets() stops at a full buffer as well as at a line end; longer lines come in pieces that the
  // append joins again.
  char buffer[512];
  while (fgets(buffer, sizeof buffer, p)) out += buffer;
  *status = pclose(p);
  return out;
}

// Started by the test below under Xvfb; never on its own.
TEST_F(HostWindowTest, DISABLED_XvfbChildRealWindow) {
  // Stops at once if the driver is not the one the parent asked for, as a headless window would
  // prove nothing here.
  ASSERT_STREQ("x11", SDL_GetCurrentVideoDriver());
  Create(true, 50, 60, 640, 480);
  win::Window* w = Window();
  // Let the X server map the window and hand over the focus.
  EXPECT_EQ(1, hostWaitForWindow());
  EXPECT_STREQ("Talvora", SDL_GetWindowTitle(win::winGetSdlWindow(w)));
  int width = 0, height = 0;
  SDL_GetWindowSize(win::winGetSdlWindow(w), &width, &height);
  EXPECT_EQ(640, width);
  EXPECT_EQ(480, height);
  // What the X server itself says about the window of that name.
  int status = 0;
  // Finds the window by its title from a separate process, so the size and visibility come from
  // the X server and not from SDL's own record.
  std::string info = run(KESH_XWININFO " -name Talvora 2>&1", &status);
  ASSERT_EQ(0, status) << info;
  EXPECT_NE(std::string::npos, info.find("\"Talvora\"")) << info;
  EXPECT_NE(std::string::npos, info.find("Width: 640")) << info;
  EXPECT_NE(std::string::npos, info.find("Height: 480")) << info;
  EXPECT_NE(std::string::npos, info.find("Map State: IsViewable")) << info;
}

TEST(Xvfb, RealWindowWindowedAt640x480) {
  char self[4096];
  // readlink() does not end the text with a zero, hence one byte is kept free and the end is set
  // by hand. The path is this test program's own.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  // The driver is set to x11 in the child's environment, and kDriverChosen does not overwrite a
  // value already there. The filter and the switch for disabled tests pick out the one child test.
  std::string command = std::string(KESH_XVFB_RUN " -a -s '-screen 0 1024x768x24' env SDL_VIDEODRIVER=x11 '") + self +
                        "' --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_XvfbChildRealWindow' 2>&1";
  int status = 0;
  std::string out = run(command, &status);
  EXPECT_EQ(0, status) << out;
  // The exit status alone is not enough: a filter that matches no test also ends with 0, so the
  // count of one passed test is checked too.
  EXPECT_NE(std::string::npos, out.find("[  PASSED  ] 1 test")) << out;
}

}  // namespace
