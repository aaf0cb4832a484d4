// The input manager against SDL events pushed through SDL's own queue, so
// that the event watch, the scan-code table and the delivery run as in a game.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "EventRecorder.h"
#include "InputManager.h"

using namespace stickreader;

namespace {

// Drives a real InputManagerClass through SDL: the Push helpers post events, which wait until
// inpUpdate turns them into DeviceEventClass records and hands them to the callback. RecordFirst
// copies each record into a list the tests compare against. A record is written {type, device,
// code, flags}, so {1, 0, 30, 1} is type key, keyboard, scan code 30, pressed. A fresh manager is
// initialized for every test, but the list and SDL's queue belong to the process and are emptied
// here.
class StickreaderInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Initialize loads the script this variable names, so a value inherited from the shell would
    // mix scripted input into the tests.
    unsetenv("KESH_INPUT_SCRIPT");
    // The list is a function-local static, so records of an earlier test would otherwise still be
    // counted.
    RecordedEvents().clear();
    input.Initialize();
    input.inpSetEventCallback(&RecordFirst);
  }
  void TearDown() override {
    input.Shutdown();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // nobody else drains the queue here
  }

  // Only the scan code identifies the key; keysym.sym stays zero. SDL_PushEvent answers 1 when the
  // event was queued, 0 when a filter dropped it and a negative number on error. An ASSERT in a
  // helper leaves only the helper, so the test itself runs on after a failed push.
  static void PushKey(SDL_Scancode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = key;
    ASSERT_EQ(1, SDL_PushEvent(&e));
  }
  // The position is absolute; the relative fields stay zero, so the expected results rest on x and
  // y alone.
  static void PushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(1, SDL_PushEvent(&e));
  }
  // y counts notches, and its sign is the direction.
  static void PushWheel(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    ASSERT_EQ(1, SDL_PushEvent(&e));
  }
  // Takes SDL's button numbers, which start at 1; the records count from 0 and in another order,
  // so SDL_BUTTON_RIGHT (3) arrives as code 1.
  static void PushButton(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button);
    ASSERT_EQ(1, SDL_PushEvent(&e));
  }
  // Compares field by field, together with which callback got the record: 1 for RecordFirst, 2 for
  // RecordSecond.
  static bool Is(const RecordedEvent& r, int callback, DeviceEventClass e) {
    return r.callback == callback && r.event.type == e.type && r.event.device == e.device &&
           r.event.code == e.code && r.event.flags == e.flags;
  }

  InputManagerClass input;
};

// The press and its repeat are queued together, yet one update delivers one record, since a repeat
// is no edge. The list is not cleared between the two updates, so the count of 3 includes the
// first press. Keypad Enter shares code 28 with the main Enter key and is told apart as an
// extended key: 28 + 128 = 156.
TEST_F(StickreaderInputTest, AKeyReachesTheCallbackAsItsScanCodeOncePerEdge) {
  PushKey(SDL_SCANCODE_A, true);
  PushKey(SDL_SCANCODE_A, true, true);  // SDL's key repeat
  EXPECT_TRUE(RecordedEvents().empty()) << "nothing arrives outside inpUpdate";
  input.inpUpdate();
  ASSERT_EQ(1u, RecordedEvents().size()) << DescribeRecorded();
  EXPECT_TRUE(Is(RecordedEvents()[0], 1, {1, 0, 30, 1}));
  DeviceEventClass a{1, 0, 30, 1};
  EXPECT_TRUE(input.inpIsInputDown(&a));
  PushKey(SDL_SCANCODE_A, false);
  PushKey(SDL_SCANCODE_KP_ENTER, true);
  input.inpUpdate();
  ASSERT_EQ(3u, RecordedEvents().size()) << DescribeRecorded();
  EXPECT_TRUE(Is(RecordedEvents()[1], 1, {1, 0, 30, 0}));
  EXPECT_TRUE(Is(RecordedEvents()[2], 1, {1, 0, 156, 1}));
  EXPECT_FALSE(input.inpIsInputDown(&a));
}

// The low bit of the flags is the pressed state, 0x10 is Shift and 0x20 is Ctrl. A pressed while
// both are held gives 0x01 + 0x10 + 0x20 = 0x31. One update handles all four events, and Shift is
// already up again in the queue when it starts, so the flags must be worked out event by event and
// not from the final state.
TEST_F(StickreaderInputTest, ModifierBitsAreTheOtherHeldModifiers) {
  PushKey(SDL_SCANCODE_LSHIFT, true);
  PushKey(SDL_SCANCODE_RCTRL, true);
  PushKey(SDL_SCANCODE_A, true);
  PushKey(SDL_SCANCODE_LSHIFT, false);
  input.inpUpdate();
  ASSERT_EQ(4u, RecordedEvents().size()) << DescribeRecorded();
  EXPECT_TRUE(Is(RecordedEvents()[0], 1, {1, 0, 42, 0x01})) << "a modifier alone binds plainly";
  EXPECT_TRUE(Is(RecordedEvents()[1], 1, {1, 0, 157, 0x11}));
  EXPECT_TRUE(Is(RecordedEvents()[2], 1, {1, 0, 30, 0x31}));
  EXPECT_TRUE(Is(RecordedEvents()[3], 1, {1, 0, 42, 0x20})) << "Shift's release carries Ctrl, not itself";
  // Queries look at the state after the update: A and Ctrl are held and Shift is not. A modifier
  // in the query must be held, while a held modifier the query leaves out does not matter.
  DeviceEventClass ctrlA{1, 0, 30, 0x21}, shiftA{1, 0, 30, 0x11}, plainA{1, 0, 30, 1};
  EXPECT_TRUE(input.inpIsInputDown(&ctrlA));
  EXPECT_TRUE(input.inpIsInputDown(&plainA)) << "other modifiers are ignored";
  EXPECT_FALSE(input.inpIsInputDown(&shiftA)) << "Shift is no longer held";
}

// B goes down, up and down again with first both callbacks set, then only the second, then
// neither. The third event has no receiver and is dropped, so the count stays at 2.
TEST_F(StickreaderInputTest, AnEventGoesToTheFirstCallbackElseToTheSecond) {
  input.inpSetSecondEventCallback(&RecordSecond);
  PushKey(SDL_SCANCODE_B, true);
  input.inpUpdate();
  input.inpSetEventCallback(nullptr);
  PushKey(SDL_SCANCODE_B, false);
  input.inpUpdate();
  input.inpSetSecondEventCallback(nullptr);
  PushKey(SDL_SCANCODE_B, true);
  input.inpUpdate();
  ASSERT_EQ(2u, RecordedEvents().size()) << DescribeRecorded();
  EXPECT_TRUE(Is(RecordedEvents()[0], 1, {1, 0, 48, 1})) << "never both";
  EXPECT_TRUE(Is(RecordedEvents()[1], 2, {1, 0, 48, 0}));
}

// Both a key and a motion are pending, because a flush has to drop the mouse movement as well as
// the key events.
TEST_F(StickreaderInputTest, FlushDropsPendingInput) {
  PushKey(SDL_SCANCODE_C, true);
  PushMotion(10, 10);
  input.inpFlush();
  input.inpUpdate();
  EXPECT_TRUE(RecordedEvents().empty()) << DescribeRecorded();
}

// Three motions before one update merge into one record per axis. The records carry no position
// (flags 0), so a callback has to ask for it; the queries answer the last motion, (700, 50), as
// (639, 50). The right edge itself is a reachable position.
TEST_F(StickreaderInputTest, MouseMotionGivesOneEventPerAxisInTheRange) {
  KeshRect pixels{0, 0, 639, 479};
  input.inpSetMouseRange(&pixels);
  PushMotion(5, 7);
  PushMotion(100, 7);
  PushMotion(700, 50);  // outside the range: clamped
  input.inpUpdate();
  ASSERT_EQ(2u, RecordedEvents().size()) << DescribeRecorded();
  EXPECT_TRUE(Is(RecordedEvents()[0], 1, {2, 1, 0, 0}));
  EXPECT_TRUE(Is(RecordedEvents()[1], 1, {2, 1, 1, 0}));
  int x = -1, y = -1;
  input.inpGetMousePosition(&x, &y);
  EXPECT_EQ(639, x);
  EXPECT_EQ(50, y);
  EXPECT_EQ(639, input.inpGetMouseAxis(0));
  EXPECT_EQ(50, input.inpGetMouseAxis(1));
}

// The place is kept as a proportion of the range: 320 of 640 is one half, giving 5000 of 10000,
// and 120 of 480 is one quarter, giving 2500.
TEST_F(StickreaderInputTest, TheMouseKeepsItsPlaceWhenTheRangeChanges) {
  KeshRect pixels{0, 0, 640, 480}, flight{0, 0, 10000, 10000};
  input.inpSetMouseRange(&pixels);
  input.inpSetMousePosition(320, 120);
  input.inpSetMouseRange(&flight);
  EXPECT_EQ(5000, input.inpGetMouseAxis(0));
  EXPECT_EQ(2500, input.inpGetMouseAxis(1));
  // Positions set by the program are clamped like motions: -5 becomes 0 and 20000 becomes 10000,
  // the inclusive edge.
  input.inpSetMousePosition(-5, 20000);
  int x = 0, y = 0;
  input.inpGetMousePosition(&x, &y);
  EXPECT_EQ(0, x);
  EXPECT_EQ(10000, y);
  KeshRect inverted{10, 10, 5, 5};
  input.inpSetMouseRange(&inverted);
  EXPECT_EQ(10000, input.inpGetMouseAxis(1)) << "an inverted range is ignored";
  input.inpUpdate();
  EXPECT_TRUE(RecordedEvents().empty()) << "placing the mouse is no motion: " << DescribeRecorded();
}

// Two notches one way and one back make three identical records, so the direction is not in the
// record. It shows only in the axis total: (2 - 1) * 10 = 10.
TEST_F(StickreaderInputTest, WheelNotchesAndButtons) {
  PushWheel(2);
  PushWheel(-1);
  PushButton(SDL_BUTTON_RIGHT, true);
  input.inpUpdate();
  ASSERT_EQ(4u, RecordedEvents().size()) << DescribeRecorded();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Is(RecordedEvents()[i], 1, {2, 1, 2, 1}));
  EXPECT_TRUE(Is(RecordedEvents()[3], 1, {3, 1, 1, 1}));
  EXPECT_EQ(10, input.inpGetMouseAxis(2)) << "cumulative, 10 units a notch";
  EXPECT_TRUE(input.inpIsMouseButtonDown(1));
  EXPECT_FALSE(input.inpIsMouseButtonDown(0));
}

// Deactivating forgets that D is held. E, pushed while inactive, is not delivered then, nor later
// on reactivation, which is why the final count is 2. The late release of D matches no known press
// and gives no record.
TEST_F(StickreaderInputTest, ReleasingTheDevicesDropsHeldStateAndInput) {
  PushKey(SDL_SCANCODE_D, true);
  input.inpUpdate();
  DeviceEventClass d{1, 0, 32, 1};
  ASSERT_TRUE(input.inpIsInputDown(&d));
  input.inpActivate(0);
  EXPECT_FALSE(input.inpIsInputDown(&d));
  PushKey(SDL_SCANCODE_E, true);
  input.inpUpdate();
  EXPECT_EQ(1u, RecordedEvents().size()) << DescribeRecorded();
  input.inpActivate(1);
  PushKey(SDL_SCANCODE_D, false);  // released while we were not looking: no event
  PushKey(SDL_SCANCODE_F, true);
  input.inpUpdate();
  ASSERT_EQ(2u, RecordedEvents().size()) << DescribeRecorded();
  EXPECT_TRUE(Is(RecordedEvents()[1], 1, {1, 0, 33, 1}));
}

// The invalid records sit just past the valid ones: code 84 belongs to no key, and button code 5
// follows the last mouse button, 4. Device 2 is the first joystick, so an attached one would make
// the joystick records valid; hence the skip.
TEST_F(StickreaderInputTest, KeyboardAndMouseAreValidAndAbsentJoysticksAreNot) {
  if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is attached";
  const DeviceEventClass valid[] = {{1, 0, 30, 1}, {1, 0, 221, 1}, {2, 1, 2, 1}, {3, 1, 4, 1}};
  const DeviceEventClass invalid[] = {{1, 0, 84, 1}, {3, 1, 5, 1}, {4, 2, 0, 0}, {5, 2, 0, 1}, {6, 2, 0, 1}, {0, 0, 0, 0}};
  for (const DeviceEventClass& e : valid) EXPECT_TRUE(input.inpIsInputValid(&e)) << Describe(e);
  for (const DeviceEventClass& e : invalid) EXPECT_FALSE(input.inpIsInputValid(&e)) << Describe(e);
  EXPECT_EQ(0, input.inpGetJoystickAxis(2, 0));
  EXPECT_EQ(0, input.inpIsTrackIRAvailable());
  EXPECT_FALSE(input.inpIsInputDown(nullptr));
  EXPECT_FALSE(input.inpIsInputValid(nullptr));
}

TEST_F(StickreaderInputTest, NamesThroughTheInterface) {
  DeviceEventClass e{};
  ASSERT_EQ(1, input.inpParseInputName("CTRL+KEY_F12", &e));
  char text[32];
  ASSERT_EQ(1, input.inpGetInputName(&e, text, sizeof text));
  EXPECT_STREQ("CTRL+KEY_F12", text);
  // The full name has 12 characters and needs 13 bytes with its terminator, so a size of 5 is
  // refused and not truncated.
  EXPECT_EQ(0, input.inpGetInputName(&e, text, 5)) << "a name cut short would be another binding";
  ASSERT_EQ(1, input.inpGetDeviceName(&e, text, sizeof text));
  EXPECT_STREQ("Keyboard", text);
  // The display text leaves the modifier out, unlike the control map name above.
  ASSERT_EQ(1, input.inpCopyInputName(&e, text, sizeof text));
  EXPECT_STREQ("F12", text);
  DeviceEventClass mouse{3, 1, 0, 1};
  ASSERT_EQ(1, input.inpGetDeviceName(&mouse, text, sizeof text));
  EXPECT_STREQ("Mouse", text);
  EXPECT_EQ(0, input.inpParseInputName("KEY_NOPE", &e));
  EXPECT_EQ(0, input.inpGetInputName(nullptr, text, sizeof text));
}

// A callback that runs a modal loop (a message box over a key press) updates
// again, or flushes (a capture starting).
InputManagerClass* g_Nested = nullptr;
// The event is recorded before nesting, so it stands in the list ahead of whatever the inner call
// delivers. Code 30 is A and 46 is C. Only presses nest. g_Nested must point at the current test's
// manager before the first update, since every test has its own.
void NestedCallback(const DeviceEventClass* e) {
  RecordFirst(e);
  if (e->code == 30 && e->flags == 1) g_Nested->inpUpdate();
  if (e->code == 46 && e->flags == 1) g_Nested->inpFlush();
}

// The nested update, run from A's callback, delivers B; the outer update then must not deliver B a
// second time, nor may the inner one repeat A, which would recurse without end.
TEST_F(StickreaderInputTest, ACallbackThatUpdatesAgainSeesEachEventOnceInOrder) {
  g_Nested = &input;
  input.inpSetEventCallback(&NestedCallback);
  PushKey(SDL_SCANCODE_A, true);
  PushKey(SDL_SCANCODE_B, true);
  input.inpUpdate();
  ASSERT_EQ(2u, RecordedEvents().size()) << DescribeRecorded();
  EXPECT_TRUE(Is(RecordedEvents()[0], 1, {1, 0, 30, 1}));
  EXPECT_TRUE(Is(RecordedEvents()[1], 1, {1, 0, 48, 1}));
}

// C and V are taken up by the same update. The flush inside C's callback must also reach what that
// running update has still to deliver, so V is lost.
TEST_F(StickreaderInputTest, AFlushFromACallbackDropsTheRestOfTheUpdate) {
  g_Nested = &input;
  input.inpSetEventCallback(&NestedCallback);
  PushKey(SDL_SCANCODE_C, true);
  PushKey(SDL_SCANCODE_V, true);
  input.inpUpdate();
  ASSERT_EQ(1u, RecordedEvents().size()) << DescribeRecorded();
  EXPECT_TRUE(Is(RecordedEvents()[0], 1, {1, 0, 46, 1}));
}

}  // namespace
