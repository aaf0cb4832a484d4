/*
 * Drives the application shell of a started core against a window on SDL's offscreen driver. The
 * tests post messages to the window's queue and call appPumpMessages, which hands them to plain
 * callback functions; these leave a trace in g_Calls that is compared with the expected order. The
 * fixture starts the core and points g_App at its shell before a test body runs, and takes the
 * window away before the core afterwards. Tests that need a window call MakeWindow first; the
 * others check what the shell does without one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "Shell.h"
#include "Window.h"
#include "core/CoreServices.h"

namespace {

// Before any SDL call: a real SDL window on the offscreen driver.
const bool kHeadlessDriver = (setenv("SDL_VIDEODRIVER", "offscreen", 0), true);

// Callbacks get two message values and no context pointer, so the trace and the shell they act on
// have to be globals. SetUp empties the one and sets the other, which keeps a test from seeing its
// predecessor's calls.
std::vector<std::string> g_Calls;
ApplicationShellClass* g_App = nullptr;

void first(uintptr_t w, intptr_t l) { g_Calls.push_back("first " + std::to_string(w) + " " + std::to_string(l)); }
void second(uintptr_t w, intptr_t) { g_Calls.push_back("second " + std::to_string(w)); }
void onQuit(uintptr_t w, intptr_t) { g_Calls.push_back("quit " + std::to_string(w)); }
// Changes the callback list while the pump is working on a message from it: it removes its own
// entry and the one registered after it.
void removesItselfAndSecond(uintptr_t, intptr_t) {
  g_Calls.push_back("remover");
  g_App->appRemoveMessageCallback(APP_MSG_KEY_DOWN, &removesItselfAndSecond);
  g_App->appRemoveMessageCallback(APP_MSG_KEY_DOWN, &second);
}
void requestsExit(uintptr_t, intptr_t) { g_App->appRequestExit(); }

// The shell is expected to hand back this very address, so the object has to outlive an attached
// window.
const KeshGuid kGuid = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};

class ApplicationShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kHeadlessDriver);
    ASSERT_EQ(1, coreInit(core));
    // The debug capture is attached once the core is up, so lines logged during coreInit are not
    // in it.
    capture.Attach(core.debug);
    app = g_App = &core.app;
    g_Calls.clear();
  }
  void TearDown() override {
    // The window has to be detached while the shell still exists, hence before coreShutdown.
    DestroyWindow();
    coreShutdown(core);
    g_App = nullptr;
  }
  // A real window at (10, 20) with a 320x240 client area, attached as the main window.
  void MakeWindow(bool fullScreen) {
    win::WindowDesc desc;
    desc.title = "Talvora";
    // Right and bottom are edges, not sizes: 10 + 320 = 330 and 20 + 240 = 260.
    desc.rect = {10, 20, 330, 260};
    desc.fullScreen = fullScreen;
    window = win::winCreateWindow(desc);
    ASSERT_NE(nullptr, window) << win::winGetLastError();
    // The shell's flag has the opposite sense of desc.fullScreen and is set to match the window
    // before it is attached.
    app->appSetWindowed(fullScreen ? 0 : 1);
    app->AttachWindow(window, 0x400000, &kGuid);
    // Creating the window may leave messages in its queue. They are drained here, so that a test's
    // first pump meets only what the test posted.
    win::Message m;
    while (win::winPeekMessage(window, &m)) {
    }
  }
  // Does nothing without a window, so TearDown can call it after a test that made none or already
  // destroyed its own. The shell lets go of the window before it is destroyed, and the null
  // pointer marks it as gone.
  void DestroyWindow() {
    if (!window) return;
    app->DetachWindow();
    win::winDestroyWindow(window);
    window = nullptr;
  }

  CoreServices core;
  DebugCapture capture;
  ApplicationShellClass* app = nullptr;
  // Null means no window. MakeWindow overwrites this pointer, so a test that wants a second window
  // calls DestroyWindow first.
  win::Window* window = nullptr;
};

TEST_F(ApplicationShellTest, CoreStartRegistersAppAndCountsMonitorsShutDownTakesItAway) {
  EXPECT_EQ(0, core.interfaces.GetReferenceCount("APP")) << "registered, nobody holds it";
  EXPECT_EQ(static_cast<APPInterface*>(app), g_Shell.app);
  EXPECT_NE(nullptr, g_Shell.dll) << "the host's shell part comes with APP";
  EXPECT_EQ(win::winGetMonitorCount(), app->GetMonitorCount());
  EXPECT_GE(app->GetMonitorCount(), 1);
  EXPECT_EQ(os::osGetCurrentDirectory(), app->appGetWorkingDirectory()) << "native form, '/' separators";
  EXPECT_EQ(nullptr, app->appGetWindowHandle());
  EXPECT_EQ(nullptr, app->appGetApplicationGuid());

  // Left registered on purpose, so that the shutdown has a callback to free.
  app->appAddMessageCallback(APP_MSG_CHAR, &first);
  coreShutdown(core);
  EXPECT_EQ(0, app->GetCallbackCount()) << "callbacks freed";
  EXPECT_EQ(nullptr, g_Shell.app);
  EXPECT_EQ(nullptr, g_Shell.dll);
  // TearDown shuts the core down once more, so it is started again here and the capture is
  // attached again.
  ASSERT_EQ(1, coreInit(core));
  capture.Attach(core.debug);
}

TEST_F(ApplicationShellTest, CallbacksRunInRegistrationOrderBeforeTheWindowAndDuplicatesAreRefused) {
  MakeWindow(false);
  app->appAddMessageCallback(APP_MSG_KEY_DOWN, &first);
  app->appAddMessageCallback(APP_MSG_KEY_DOWN, &second);
  app->appAddMessageCallback(APP_MSG_KEY_UP, &second);
  // The same function for the same message is refused with a log line (256 is the message's
  // number). The count stays 3: two for key down and one for key up, where the same function is
  // allowed.
  app->appAddMessageCallback(APP_MSG_KEY_DOWN, &first);
  EXPECT_TRUE(capture.Contains("Duplicate message callback! MsgID = 256"));
  EXPECT_EQ(3, app->GetCallbackCount());

  win::winPostMessage(window, APP_MSG_KEY_DOWN, 65, 30);
  // No callback is registered for this message, so the pump takes it without leaving a trace.
  win::winPostMessage(window, APP_MSG_CHAR, 97, 1);
  win::winPostMessage(window, APP_MSG_KEY_UP, 66, 0);
  EXPECT_EQ(1, app->appPumpMessages());
  EXPECT_EQ((std::vector<std::string>{"first 65 30", "second 65", "second 66"}), g_Calls);

  app->appRemoveMessageCallback(APP_MSG_KEY_DOWN, &first);
  app->appRemoveMessageCallback(APP_MSG_KEY_DOWN, &second);
  app->appRemoveMessageCallback(APP_MSG_KEY_DOWN, &second);  // not there any more: nothing
  EXPECT_EQ(1, app->GetCallbackCount());
  app->appRemoveMessageCallback(APP_MSG_KEY_UP, &second);
  EXPECT_EQ(0, app->GetCallbackCount()) << "the empty list is freed";
}

TEST_F(ApplicationShellTest, ACallbackMayRemoveCallbacksWhileItsMessageIsHandled) {
  MakeWindow(false);
  app->appAddMessageCallback(APP_MSG_KEY_DOWN, &removesItselfAndSecond);
  app->appAddMessageCallback(APP_MSG_KEY_DOWN, &second);
  win::winPostMessage(window, APP_MSG_KEY_DOWN, 1, 0);
  // A second message checks that the removals last: the first one runs only the remover, and this
  // one finds no callback left.
  win::winPostMessage(window, APP_MSG_KEY_DOWN, 2, 0);
  EXPECT_EQ(1, app->appPumpMessages());
  EXPECT_EQ((std::vector<std::string>{"remover"}), g_Calls) << "a removed callback is not called afterwards";
  EXPECT_EQ(0, app->GetCallbackCount());
}

TEST_F(ApplicationShellTest, PumpAnswersZeroAfterTheQuitMessageOrAnExitRequest) {
  MakeWindow(false);
  app->appAddMessageCallback(APP_MSG_QUIT, &onQuit);
  app->appAddMessageCallback(APP_MSG_CHAR, &second);
  EXPECT_EQ(1, app->appPumpMessages()) << "nothing waiting";
  win::winPostQuitMessage(4);
  win::winPostMessage(window, APP_MSG_CHAR, 1, 0);
  EXPECT_EQ(0, app->appPumpMessages());
  EXPECT_EQ((std::vector<std::string>{"quit 4"}), g_Calls) << "the pump stops after the quit message";
  EXPECT_EQ(0, app->IsExitRequested()) << "the quit message alone requests nothing";
  EXPECT_EQ(1, app->appPumpMessages()) << "the next pump takes what came after it";
  EXPECT_EQ("second 1", g_Calls.back());

  app->appAddMessageCallback(APP_MSG_PAINT, &requestsExit);
  win::winPostMessage(window, APP_MSG_PAINT, 0, 0);
  EXPECT_EQ(0, app->appPumpMessages()) << "a callback may call APP (the lock is re-entrant)";
  EXPECT_EQ(0, app->appPumpMessages()) << "an exit request stays";
}

TEST_F(ApplicationShellTest, QuitMessageIsSeenWithoutAWindow) {
  win::winPostQuitMessage(0);
  EXPECT_EQ(0, app->appPumpMessages());
}

struct DeactivationCase {
  bool fullScreen;
  int monitors;
  bool wasActive;
  bool minimised;
};

// The first row minimises; the second, fourth and fifth each change one condition of it (two
// monitors, windowed, not active) and must not. The third shows that a monitor count of 0 is
// treated like 1.
TEST_F(ApplicationShellTest, DeactivationMinimisesOnlyAnActiveFullScreenWindowOnOneMonitor) {
  const DeactivationCase cases[] = {
      {true, 1, true, true},   {true, 2, true, false},  {true, 0, true, true},
      {false, 1, true, false}, {true, 1, false, false},
  };
  for (const DeactivationCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "full-screen " << c.fullScreen << ", monitors " << c.monitors
                                    << ", active " << c.wasActive);
    MakeWindow(c.fullScreen);
    // Replaces the count taken at core start, so the outcome does not depend on the machine's
    // monitors.
    app->SetMonitorCount(c.monitors);
    if (c.wasActive) app->appActivate(1);
    app->appActivate(0);
    EXPECT_EQ(c.minimised, win::winIsMinimized(window));
    EXPECT_EQ(0, app->appIsActive());
    EXPECT_TRUE(win::winIsCursorVisible()) << "deactivation gives the cursor back";
    DestroyWindow();
  }
}

TEST_F(ApplicationShellTest, ActivationHidesTheCursorFullScreenOnlyAndTakesTheForeground) {
  MakeWindow(true);
  // The cursor is made visible first, so that finding it hidden below is the work of appActivate.
  app->appShowCursor(1);
  capture.Clear();
  app->appActivate(1);
  EXPECT_EQ(1, app->appIsActive());
  EXPECT_FALSE(win::winIsCursorVisible());
  EXPECT_EQ(window, win::winGetFocusWindow());
  EXPECT_TRUE(capture.Contains("appSetForeground: attempting to bring g_hWnd to the foreground..."));
  capture.Clear();
  // The window already has the focus from the activation. The shell notes that and still goes on
  // to the ShowWindow step.
  app->appSetForeground(1);
  EXPECT_TRUE(capture.Contains("...we're already foreground!"));
  EXPECT_TRUE(capture.Contains("appSetForeground: calling ShowWindow..."));
  DestroyWindow();

  MakeWindow(false);
  app->appShowCursor(1);
  app->appActivate(1);
  EXPECT_TRUE(win::winIsCursorVisible()) << "windowed, the cursor stays";
}

TEST_F(ApplicationShellTest, CursorCountIsRaisedToZeroAndLoweredBelowIt) {
  // Each call moves the count at least once, as the system's display count does.
  app->appShowCursor(1);
  // Wherever the first call left the count at zero or above, hiding lowers it until it is first
  // negative, which is exactly -1.
  app->appShowCursor(0);
  EXPECT_EQ(-1, win::winGetCursorCount());
  EXPECT_FALSE(win::winIsCursorVisible());
  app->appShowCursor(0);
  EXPECT_EQ(-2, win::winGetCursorCount());
  // From -2 this takes two steps, -1 and then 0, and stops at the first count that shows the
  // cursor.
  app->appShowCursor(1);
  EXPECT_EQ(0, win::winGetCursorCount());
  EXPECT_TRUE(win::winIsCursorVisible());
  app->appShowCursor(1);
  EXPECT_EQ(1, win::winGetCursorCount());
  // From 1, one step gives 0, which still shows the cursor, so the count is lowered again to -1.
  app->appShowCursor(0);
  EXPECT_EQ(-1, win::winGetCursorCount());
  app->appShowCursor(1);
  EXPECT_EQ(0, win::winGetCursorCount());
}

TEST_F(ApplicationShellTest, WindowOperationsDoNothingWithoutAWindow) {
  // Recognisable values, so that a rectangle written to without a window would be noticed.
  KeshRect r = {1, 2, 3, 4};
  app->appGetWindowRect(&r);
  EXPECT_EQ(1, r.left);
  EXPECT_EQ(4, r.bottom);
  app->appSetWindowPos(0, 0, 100, 100);
  app->appMinimize();
  app->appRestoreWindow();
  capture.Clear();
  app->appSetForeground(1);
  EXPECT_TRUE(capture.lines.empty());
  app->appActivate(1);
  EXPECT_EQ(1, app->appIsActive()) << "the flag is kept all the same";
}

TEST_F(ApplicationShellTest, AttachRecordsTheRectangleAndRestoreReturnsToIt) {
  MakeWindow(false);
  EXPECT_EQ(static_cast<WindowHandle>(window), app->appGetWindowHandle());
  EXPECT_EQ(0x400000u, app->appGetInstanceHandle());
  EXPECT_EQ(&kGuid, app->appGetApplicationGuid());
  KeshRect recorded = app->GetRecordedRect();
  EXPECT_EQ(10, recorded.left);
  EXPECT_EQ(20, recorded.top);
  EXPECT_EQ(330, recorded.right);
  EXPECT_EQ(260, recorded.bottom);

  // Position, then width and height: the bottom edge becomes 110 + 150 = 260. That equals the old
  // bottom, so it is the left edge that proves the move.
  app->appSetWindowPos(100, 110, 200, 150);
  KeshRect moved;
  app->appGetWindowRect(&moved);
  EXPECT_EQ(100, moved.left);
  EXPECT_EQ(260, moved.bottom);
  app->appMinimize();
  EXPECT_TRUE(win::winIsMinimized(window));
  // Restoring returns to the rectangle recorded at attach, 10, 20, 330, 260, and not to the place
  // the window had just before it was minimised.
  app->appRestoreWindow();
  EXPECT_FALSE(win::winIsMinimized(window));
  KeshRect back;
  app->appGetWindowRect(&back);
  EXPECT_EQ(recorded.left, back.left);
  EXPECT_EQ(recorded.top, back.top);
  EXPECT_EQ(recorded.right, back.right);
  EXPECT_EQ(recorded.bottom, back.bottom);
}

TEST_F(ApplicationShellTest, TextKeepsAtMost259Characters) {
  EXPECT_EQ(0, app->appHasText());
  std::string longText(300, 'x');
  app->appSetText(longText.c_str());
  EXPECT_EQ(1, app->appHasText());
  // The last 41 of the 300 characters are cut off, and the text still counts as set.
  EXPECT_EQ(std::string(259, 'x'), app->GetText());
  app->Reset();
  EXPECT_EQ(0, app->appHasText());
  EXPECT_STREQ("", app->GetText());
}

}  // namespace
