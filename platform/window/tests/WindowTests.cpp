/*
 * Drives the window layer with SDL events and with posted or sent messages, and compares what
 * comes out with exact expected values. The fixture opens one window per test; a pushed SDL event
 * is turned into messages when the queue is drained. Draining does not dispatch, so queued
 * messages and messages handled by the window procedure are observed separately, the latter
 * through a global record. Monitor queries, window state and the cursor count are checked on the
 * same fixture. Message boxes, headless detection and code page conversion are tested without a
 * window.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "Window.h"
#include "WindowKeys.h"

namespace {

// Before any SDL call: the tests run headless unless the environment says otherwise.
const bool kHeadlessDriver = (setenv("SDL_VIDEODRIVER", "offscreen", 0), true);

// What the window procedure was called with, in call order. SetUp empties it after the window is
// created, so a test sees only messages from its own calls.
std::vector<win::Message> g_Handled;

// Records before handing on to the default procedure. Messages that the default handling sends in
// turn come back through here, so they land after their cause: index 0 is the message sent, 1 and
// 2 are its consequences.
intptr_t recordingProc(win::Window* w, uint32_t id, uintptr_t wParam, intptr_t lParam) {
  g_Handled.push_back({id, wParam, lParam});
  return win::winDefWindowProc(w, id, wParam, lParam);
}

// Starts video and opens a window for each test, and undoes both in reverse order. A failed
// assertion in SetUp skips the test body, so tests may use the window without checking it.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kHeadlessDriver);
    ASSERT_TRUE(win::winInitVideo()) << win::winGetLastError();
    win::WindowDesc desc;
    desc.title = "Talvora";
    // Left, top, right, bottom: a client area of 320 by 200 at (20, 30).
    desc.rect = {20, 30, 20 + 320, 30 + 200};
    desc.proc = &recordingProc;
    window = win::winCreateWindow(desc);
    ASSERT_NE(nullptr, window) << win::winGetLastError();
    // Creating a window may itself queue or send messages. Both places are emptied so that tests
    // can compare exact counts.
    Drain();
    g_Handled.clear();
  }
  void TearDown() override {
    win::winDestroyWindow(window);
    win::winQuitVideo();
  }
  // Takes messages off the queue until none is left for this window and returns them in order.
  // Nothing is dispatched, so the window procedure does not run on them.
  std::vector<win::Message> Drain() {
    std::vector<win::Message> got;
    win::Message m;
    while (win::winPeekMessage(window, &m)) got.push_back(m);
    return got;
  }
  // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value on
  // failure. A failed ASSERT leaves only this helper; the calling test goes on.
  void Push(SDL_Event e) { ASSERT_EQ(1, SDL_PushEvent(&e)) << SDL_GetError(); }
  // SDL events name their window by this number, not by pointer, so event builders need it at run
  // time.
  uint32_t Id() const { return SDL_GetWindowID(win::winGetSdlWindow(window)); }

  win::Window* window = nullptr;
};

TEST_F(WindowTest, MonitorsAndTheWindowItself) {
  ASSERT_GE(win::winGetMonitorCount(), 1) << "the offscreen driver has one display";
  KeshRect m;
  ASSERT_TRUE(win::winGetMonitorRect(0, &m));
  EXPECT_GT(m.right - m.left, 0);
  // Far outside the display, so no monitor overlaps the rectangle and the answer falls back to
  // index 0.
  EXPECT_EQ(0, win::winMonitorFromRect({100000, 100000, 100010, 100010})) << "meets none: the primary";
  EXPECT_EQ(0, win::winMonitorFromRect({m.left, m.top, m.left + 10, m.top + 10}));

  EXPECT_STREQ("Talvora", win::winGetTitle(window));
  int w = 0, h = 0;
  ASSERT_TRUE(win::winGetClientSize(window, &w, &h));
  EXPECT_EQ(320, w);
  EXPECT_EQ(200, h);

  // The call takes a position and a size, while the rectangle read back holds edges: 40 + 300 =
  // 340 and 50 + 180 = 230.
  win::winSetWindowPosTopmost(window, 40, 50, 300, 180);
  KeshRect r;
  ASSERT_TRUE(win::winGetWindowRect(window, &r));
  EXPECT_EQ(40, r.left);
  EXPECT_EQ(50, r.top);
  EXPECT_EQ(340, r.right);
  EXPECT_EQ(230, r.bottom);

  win::winShowWindow(window, win::ShowMode::Minimized);
  EXPECT_TRUE(win::winIsMinimized(window));
  win::winShowWindow(window, win::ShowMode::Restore);
  EXPECT_FALSE(win::winIsMinimized(window));
}

// Opens a second window beside the fixture's own, without a procedure of its own, and expects its
// client area to fill the whole monitor with nothing lost to a frame.
TEST_F(WindowTest, FullScreenWindowCoversItsMonitor) {
  KeshRect m;
  ASSERT_TRUE(win::winGetMonitorRect(0, &m));
  win::WindowDesc desc;
  desc.title = "Talvora";
  desc.rect = m;
  desc.fullScreen = true;
  desc.topmost = true;
  win::Window* full = win::winCreateWindow(desc);
  ASSERT_NE(nullptr, full) << win::winGetLastError();
  EXPECT_TRUE(win::winIsFullScreen(full));
  int w = 0, h = 0;
  win::winGetClientSize(full, &w, &h);
  EXPECT_EQ(m.right - m.left, w);
  EXPECT_EQ(m.bottom - m.top, h);
  win::winDestroyWindow(full);
}

// One row of the event table: an SDL event and the exact messages it must become. The event is
// built by a function because the window number is not known until the test runs. An empty list
// means that the event must produce nothing.
struct EventCase {
  const char* name;
  SDL_Event (*make)(uint32_t windowId);
  std::vector<win::Message> expected;
};

// Builds a key event from a zeroed union. The key symbol stays 0, so the expected virtual keys
// have to come from the scan code. In the table below a repeat sets bit 30 of lParam (0x401E0001),
// a release sets bits 30 and 31 (0xC01E0001), and Alt sets bit 29 (0x203E0001).
SDL_Event key(uint32_t windowId, uint32_t type, SDL_Scancode sc, uint16_t mod, uint8_t repeat = 0) {
  SDL_Event e;
  SDL_zero(e);
  e.type = type;
  e.key.windowID = windowId;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = mod;
  return e;
}

// Only the kind of window event is filled in; its two data fields stay 0, which the focus and
// close cases do not need.
SDL_Event windowEvent(uint32_t windowId, uint8_t event) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = windowId;
  e.window.event = event;
  return e;
}

// The point is in client coordinates and returns packed in lParam, y in the high half and x in the
// low half: (12, 34) becomes (34 << 16) | 12.
SDL_Event button(uint32_t windowId, uint32_t type, uint8_t which, int x, int y) {
  SDL_Event e;
  SDL_zero(e);
  e.type = type;
  e.button.windowID = windowId;
  e.button.button = which;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Key lParams: repeat 1, the set-1 scan code of the IBM PC keyboard in bits
// 16-23 (A 0x1E, Up E0 48, F4 0x3E), the extended bit for E0 keys.
const EventCase kEventCases[] = {
    {"key A down", [](uint32_t id) { return key(id, SDL_KEYDOWN, SDL_SCANCODE_A, 0); },
     {{APP_MSG_KEY_DOWN, 'A', 0x001E0001}}},
    {"key A repeat", [](uint32_t id) { return key(id, SDL_KEYDOWN, SDL_SCANCODE_A, 0, 1); },
     {{APP_MSG_KEY_DOWN, 'A', 0x401E0001}}},
    {"key A up", [](uint32_t id) { return key(id, SDL_KEYUP, SDL_SCANCODE_A, 0); },
     {{APP_MSG_KEY_UP, 'A', static_cast<intptr_t>(0xC01E0001u)}}},
    {"up arrow is extended", [](uint32_t id) { return key(id, SDL_KEYDOWN, SDL_SCANCODE_UP, 0); },
     {{APP_MSG_KEY_DOWN, 0x26, 0x01480001}}},
    {"return types a character too", [](uint32_t id) { return key(id, SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0); },
     {{APP_MSG_KEY_DOWN, 0x0D, 0x001C0001}, {APP_MSG_CHAR, 0x0D, 1}}},
    {"alt+F4 is a system key", [](uint32_t id) { return key(id, SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT); },
     {{APP_MSG_SYS_KEY_DOWN, 0x73, 0x203E0001}}},
    {"text in the 8-bit code page",
     [](uint32_t id) {
       SDL_Event e;
       SDL_zero(e);
       e.type = SDL_TEXTINPUT;
       e.text.windowID = id;
       // Nine bytes of UTF-8 holding four characters, which fit SDL's 32-byte text field with the
       // terminator. Three messages are expected: the euro sign maps to 0x80, and the CJK sign has
       // no place in the code page, so it is dropped without a substitute.
       strcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD");  // a, e-acute, euro, a CJK sign
       return e;
     },
     {{APP_MSG_CHAR, 'a', 1}, {APP_MSG_CHAR, 0xE9, 1}, {APP_MSG_CHAR, 0x80, 1}}},
    {"left button down at a point",
     [](uint32_t id) { return button(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 12, 34); },
     {{APP_MSG_SET_CURSOR, 0, APP_HT_CLIENT | (APP_MSG_LBUTTON_DOWN << 16)},
      {APP_MSG_LBUTTON_DOWN, APP_MK_LBUTTON, (34 << 16) | 12}}},
    {"right button up", [](uint32_t id) { return button(id, SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 2); },
     {{APP_MSG_RBUTTON_UP, 0, (2 << 16) | 1}}},
    {"focus lost", [](uint32_t id) { return windowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST); },
     {{APP_MSG_ACTIVATE, APP_WA_INACTIVE, 0}, {APP_MSG_ACTIVATE_APP, 0, 0}, {APP_MSG_KILL_FOCUS, 0, 0}}},
    {"focus gained", [](uint32_t id) { return windowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED); },
     {{APP_MSG_ACTIVATE_APP, 1, 0}, {APP_MSG_ACTIVATE, APP_WA_ACTIVE, 0}}},
    {"close box", [](uint32_t id) { return windowEvent(id, SDL_WINDOWEVENT_CLOSE); }, {{APP_MSG_CLOSE, 0, 0}}},
    {"quit request closes the window",
     [](uint32_t) {
       // A quit event carries no window number, so the parameter is ignored; the message must
       // still reach the fixture's window.
       SDL_Event e;
       SDL_zero(e);
       e.type = SDL_QUIT;
       return e;
     },
     {{APP_MSG_CLOSE, 0, 0}}},
    {"another window's key is dropped", [](uint32_t id) { return key(id + 1000, SDL_KEYDOWN, SDL_SCANCODE_A, 0); },
     {}},
};

// Runs each table row through the queue by itself. Draining after every push keeps one row's
// messages out of the next.
TEST_F(WindowTest, EventsBecomeMessages) {
  for (const EventCase& c : kEventCases) {
    SCOPED_TRACE(c.name);
    Push(c.make(Id()));
    std::vector<win::Message> got = Drain();
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same count.
    ASSERT_EQ(c.expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(c.expected[i].id, got[i].id) << i;
      // This message carries the window pointer in wParam, which a static table cannot know; the 0
      // in the table is a placeholder and is not compared.
      if (c.expected[i].id == APP_MSG_SET_CURSOR)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(window), got[i].wParam);
      else
        EXPECT_EQ(c.expected[i].wParam, got[i].wParam) << i;
      EXPECT_EQ(c.expected[i].lParam, got[i].lParam) << i;
    }
  }
}

// Posted messages must come out first in, first out with both parameters intact, including a
// negative lParam.
TEST_F(WindowTest, PostedMessagesKeepTheirOrderAndTheQuitMessageNeedsNoWindow) {
  ASSERT_TRUE(win::winPostMessage(window, APP_MSG_PAINT, 7, -8));
  win::winPostQuitMessage(3);
  std::vector<win::Message> got = Drain();
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(APP_MSG_PAINT, got[0].id);
  EXPECT_EQ(7u, got[0].wParam);
  EXPECT_EQ(-8, got[0].lParam);
  EXPECT_EQ(APP_MSG_QUIT, got[1].id);
  EXPECT_EQ(3u, got[1].wParam);

  // Without a window only the quit message comes through.
  win::winPostMessage(window, APP_MSG_PAINT, 0, 0);
  // The paint message was posted first, so a peek without a window has to pass over it to find
  // this one.
  win::winPostQuitMessage(0);
  win::Message m;
  ASSERT_TRUE(win::winPeekMessage(nullptr, &m));
  EXPECT_EQ(APP_MSG_QUIT, m.id);
  EXPECT_FALSE(win::winPeekMessage(nullptr, &m));
  // Dispatching the quit message returns 0 without calling the window's procedure, though a window
  // is given.
  EXPECT_EQ(0, win::winDispatchMessage(window, {APP_MSG_QUIT, 0, 0}));
  EXPECT_TRUE(g_Handled.empty()) << "the quit message reaches no window";
}

// Destroying a window must take its queued messages along; one left behind would name a window
// that no longer exists. The queue is checked both without a window and for the fixture's window.
TEST_F(WindowTest, MessagesOfADestroyedWindowAreDropped) {
  win::WindowDesc desc;
  desc.title = "second";
  desc.rect = {0, 0, 10, 10};
  win::Window* other = win::winCreateWindow(desc);
  ASSERT_NE(nullptr, other);
  win::winPostMessage(other, APP_MSG_PAINT, 0, 0);
  win::winDestroyWindow(other);
  win::Message m;
  EXPECT_FALSE(win::winPeekMessage(nullptr, &m));
  EXPECT_TRUE(Drain().empty());
}

// Sent messages are handled before the call returns, so the record can be read at once without
// draining the queue.
TEST_F(WindowTest, DefaultHandlingOfSystemKeysAndCommands) {
  // Alt+F4 turns into the close command, which turns into the close message.
  win::winSendMessage(window, APP_MSG_SYS_KEY_DOWN, win::WIN_VK_F4, APP_KEY_ALT_HELD | (0x3E << 16) | 1);
  ASSERT_EQ(3u, g_Handled.size());
  EXPECT_EQ(APP_MSG_SYS_COMMAND, g_Handled[1].id);
  EXPECT_EQ(APP_SC_CLOSE, g_Handled[1].wParam);
  EXPECT_EQ(APP_MSG_CLOSE, g_Handled[2].id);
  EXPECT_NE(nullptr, win::winGetSdlWindow(window)) << "closing by default leaves the window to its owner";

  g_Handled.clear();
  // Releasing Alt alone becomes the menu command and stops there: two records, with no third
  // message following.
  win::winSendMessage(window, APP_MSG_SYS_KEY_UP, win::WIN_VK_MENU, 0);
  ASSERT_EQ(2u, g_Handled.size());
  EXPECT_EQ(APP_SC_KEYMENU, g_Handled[1].wParam);

  // Calls the default procedure directly, which bypasses the recorder, so the effect on the window
  // is what gets checked.
  win::winDefWindowProc(window, APP_MSG_SYS_COMMAND, APP_SC_MINIMIZE, 0);
  EXPECT_TRUE(win::winIsMinimized(window));
  win::winDefWindowProc(window, APP_MSG_SYS_COMMAND, APP_SC_RESTORE, 0);
  EXPECT_FALSE(win::winIsMinimized(window));
}

// Each hide lowers the count by one and each show raises it, and the new count is returned. From a
// start of 0 the calls give -1, -2, -1, and the loop then ends at 0. The cursor shows when the
// count is not negative and an image is set.
TEST_F(WindowTest, CursorDisplayCount) {
  int start = win::winGetCursorCount();
  win::Cursor arrow = win::winGetCursor();
  ASSERT_NE(nullptr, arrow);
  EXPECT_EQ(start - 1, win::winShowCursor(false));
  EXPECT_EQ(start - 2, win::winShowCursor(false));
  EXPECT_EQ(start - 1, win::winShowCursor(true));
  while (win::winShowCursor(true) < 0) {
  }
  EXPECT_TRUE(win::winIsCursorVisible());
  EXPECT_EQ(SDL_ENABLE, SDL_ShowCursor(SDL_QUERY));
  // Setting a cursor returns the previous one. With no image SDL's cursor goes off too, although
  // the count is still not negative.
  EXPECT_EQ(arrow, win::winSetCursor(nullptr));
  EXPECT_FALSE(win::winIsCursorVisible()) << "no image: nothing shows whatever the count";
  EXPECT_EQ(SDL_DISABLE, SDL_ShowCursor(SDL_QUERY));
  // The cursor calls take no window, so the image and the count are put back for whatever runs
  // next.
  win::winSetCursor(arrow);
  while (win::winGetCursorCount() > start) win::winShowCursor(false);
  while (win::winGetCursorCount() < start) win::winShowCursor(true);
}

// At namespace scope so that the logging callback can reach it without a capture.
std::vector<std::string> g_BoxLines;

TEST(MessageBox, HeadlessBoxGoesToStderrAndTheLogAndReturnsAtOnce) {
  // An assertion rather than an expectation: a real message box would wait for a click and hang
  // the run.
  ASSERT_TRUE(win::winIsHeadless());
  g_BoxLines.clear();
  win::winSetMessageBoxLog([](const char* line) { g_BoxLines.emplace_back(line); });
  testing::internal::CaptureStderr();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(1, win::winMessageBox(nullptr, "Talvora", "Unable to start", win::WIN_MB_ERROR));
  auto took = std::chrono::steady_clock::now() - start;
  std::string err = testing::internal::GetCapturedStderr();
  // Detaches the callback before the checks, so later boxes do not write into this test's list.
  win::winSetMessageBoxLog(nullptr);
  // Standard error gets a line break after the text, while the log callback gets the bare line.
  EXPECT_EQ("Talvora: Unable to start\n", err);
  ASSERT_EQ(1u, g_BoxLines.size());
  EXPECT_EQ("Talvora: Unable to start", g_BoxLines[0]);
  EXPECT_LT(took, std::chrono::seconds(1));
}

TEST(MessageBox, EnvironmentSwitchMakesAnyRunHeadless) {
  // Copied into strings because setenv may invalidate what getenv returned. The display pointer is
  // used later only to tell whether the variable was set.
  std::string driver = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
  const char* display = getenv("DISPLAY");
  std::string savedDisplay = display ? display : "";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", ":12345", 1);
  EXPECT_FALSE(win::winIsHeadless()) << "a display to talk to";
  // The switch must win even while the driver and display variables point to a usable screen.
  setenv("KESH_NO_MESSAGEBOX", "1", 1);
  EXPECT_TRUE(win::winIsHeadless());
  unsetenv("KESH_NO_MESSAGEBOX");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_TRUE(win::winIsHeadless()) << "no display at all";
  setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
}

// Code points that exist in Windows-1252 map to their byte, others to -1. The page differs from
// Latin-1 in 0x80 to 0x9F, which is why the euro sign and Y-umlaut move while 0xFC stays.
TEST(WindowKeys, CodePageOfCodePoints) {
  EXPECT_EQ('A', win::winCodePageFromCodePoint('A'));
  EXPECT_EQ(0xFC, win::winCodePageFromCodePoint(0xFC));    // u-umlaut, same as Latin-1
  EXPECT_EQ(0x80, win::winCodePageFromCodePoint(0x20AC));  // euro sign
  EXPECT_EQ(0x9F, win::winCodePageFromCodePoint(0x0178));  // Y-umlaut
  EXPECT_EQ(-1, win::winCodePageFromCodePoint(0x0081));    // a C1 control Windows-1252 leaves out
  EXPECT_EQ(-1, win::winCodePageFromCodePoint(0x4E2D));
}

}  // namespace
