// The screen handler base and the mission manager's open and close pairs.
#include <gtest/gtest.h>

#include "ManagerTestSupport.h"
#include "MissionScreens.h"
#include "RecordingMnu.h"
#include "ScreenHandlerBase.h"
#include "interfaces/types.h"

using namespace missiontest;
using screentest::RecordingMnu;

namespace {

// Drives the base screen handler with device events, and opens, closes and replaces handlers
// through the mission manager and through its slots alone. The fixture registers a recording MNU
// under its interface name, so a handler finds it once InitMenuCode has run and its messages end
// up in mnu.posts. The ownership tests put CountingHandler objects into screen slots and read
// their counts from Visits structs that outlive them, which lets a test see a destruction after it
// has happened.
class ScreenBaseTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    Register("MNU", static_cast<MNUInterface*>(&mnu));
  }
  void TearDown() override {
    // The name is withdrawn first, in the reverse order of SetUp, while the core is still up and
    // mnu still exists.
    core.interfaces.ifmUnregisterInterface("MNU");
    ManagerTest::TearDown();
  }
  RecordingMnu mnu;
};

struct PressCase {
  const char* what;
  // In the rows below the first number tells the keyboard (1) from the mouse (3), the third is the
  // key or button, and the last is its state: 0 on release, with Shift as a further bit in 0x11.
  DeviceEventClass event;
  int activated;  // what mnuGetActivatedItem answers
  int pressed;    // GetPressedButton
  // Message number and control expected from InputEvent: 2 goes on with history, 3 without it.
  std::vector<std::pair<int, int>> posts;
};

TEST_F(ScreenBaseTest, PressedControlsAndTheMessagesTheBasePosts) {
  // Only 1 and 5 can be pressed. Control 7 is left out on purpose, so the row that activates it
  // must come to nothing.
  mnu.AddControl(1);
  mnu.AddControl(5);
  const PressCase cases[] = {
      {"escape pressed with flag bits presses 1, going on with history", {1, 0, 1, 1}, 0, 1, {{2, 1}}},
      {"escape with Shift held still presses 1", {1, 0, 1, 0x11}, 0, 1, {{2, 1}}},
      {"escape released presses nothing", {1, 0, 1, 0}, 0, 0, {}},
      {"another key pressed presses nothing", {1, 0, 28, 1}, 5, 0, {}},
      {"left button released presses the activated control, without history", {3, 1, 0, 0}, 5, 5, {{3, 5}}},
      {"left button going down presses nothing", {3, 1, 0, 1}, 5, 0, {}},
      {"right button released presses nothing", {3, 1, 1, 0}, 5, 0, {}},
      {"a release with no activated item presses nothing", {3, 1, 0, 0}, -1, 0, {}},
      {"an activated item that is not pressable presses nothing", {3, 1, 0, 0}, 7, 0, {}},
      {"the activated control 1 by mouse goes on with history", {3, 1, 0, 0}, 1, 1, {{2, 1}}},
  };
  for (const PressCase& c : cases) {
    ScreenHandlerBaseClass handler;
    ASSERT_EQ(1, handler.InitMenuCode());
    // Cleared after the opening, so the comparison below sees just what this row's event posted.
    // GetPressedButton runs after the clearing too, so a post made by it would also show up.
    mnu.posts.clear();
    mnu.activated = c.activated;
    EXPECT_EQ(c.pressed, handler.GetPressedButton(&c.event)) << c.what;
    handler.InputEvent(&c.event);
    EXPECT_EQ(c.posts, mnu.posts) << c.what;
    handler.ExitMenuCode();
  }
}

TEST_F(ScreenBaseTest, EscapeNeedsAPressableControl1) {
  ScreenHandlerBaseClass handler;
  handler.InitMenuCode();
  DeviceEventClass escape{1, 0, 1, 1};
  EXPECT_EQ(0, handler.GetPressedButton(&escape));
  EXPECT_EQ(0, handler.InputEvent(&escape));
  EXPECT_TRUE(mnu.posts.empty());
  handler.ExitMenuCode();
  // Control 1 is added after the handler has closed, so the 0 below cannot come from a missing
  // control.
  mnu.AddControl(1);
  EXPECT_EQ(0, handler.GetPressedButton(&escape)) << "closed: no MNU";
}

// A handler that counts its visits and its destruction; its fill fails on request.
struct Visits {
  int opens = 0, closes = 0, destroyed = 0;
};
class CountingHandler : public ScreenHandlerBaseClass {
 public:
  CountingHandler(Visits* visits, int initResult) : m_Visits(visits), m_InitResult(initResult) {}
  ~CountingHandler() override { ++m_Visits->destroyed; }
  // The visit is counted whatever m_InitResult says, and the base's own result is dropped, so a
  // test can have a fill that fails on a handler that is nevertheless open.
  int InitMenuCode() override {
    ScreenHandlerBaseClass::InitMenuCode();
    ++m_Visits->opens;
    return m_InitResult;
  }
  int ExitMenuCode() override {
    ++m_Visits->closes;
    return ScreenHandlerBaseClass::ExitMenuCode();
  }

 private:
  // Borrowed: the destructor writes through it, so the struct has to live longer than the handler.
  Visits* m_Visits;
  int m_InitResult;
};

TEST_F(ScreenBaseTest, OpenAndCloseLendTheHandlerAndMsnExitDestroysThem) {
  MissionControlClass& m = Start();
  Visits debrief, roster;
  // The slot owns the handler from SetScreenHandler on. The plain pointer is kept to compare with
  // what the open call hands out.
  auto* failing = new CountingHandler(&debrief, 0);
  m.SetScreenHandler(MissionControlClass::SCREEN_DEBRIEF, failing);
  m.SetScreenHandler(MissionControlClass::SCREEN_ROSTER, new CountingHandler(&roster, 1));
  m.SetScreenHandler(MissionControlClass::SCREEN_LOADOUT, nullptr);

  ScreenHandlerClass* out = nullptr;
  EXPECT_EQ(0, m.msnOpenDebrief(&out)) << "the fill's result";
  EXPECT_EQ(failing, out) << "stored though the fill failed";
  EXPECT_EQ(1, m.msnCloseDebrief());

  EXPECT_EQ(1, m.msnOpenRoster(&out));
  // The second open closes the first visit and starts another, which gives two opens and one
  // close. The explicit close then brings the closes to two.
  EXPECT_EQ(1, m.msnOpenRoster(&out)) << "an open during a visit";
  EXPECT_EQ(2, roster.opens);
  EXPECT_EQ(1, roster.closes) << "the open visit was closed first";
  EXPECT_EQ(1, m.msnCloseRoster());
  EXPECT_EQ(2, roster.closes);

  // A value that is not null and is never followed, so the null check below proves that opening an
  // empty slot writes the out pointer.
  out = reinterpret_cast<ScreenHandlerClass*>(&roster);
  EXPECT_EQ(0, m.msnOpenLoadout(&out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0, m.msnCloseLoadout());

  // A visit left open when the manager ends is closed before its handler goes.
  m.msnOpenDebrief(&out);
  m.msnExit();
  // The test has ended the manager itself, so the fixture's flag has to say so.
  initialised = false;
  EXPECT_EQ(1, debrief.destroyed);
  EXPECT_EQ(1, roster.destroyed);
  // One close came from msnCloseDebrief and one from msnExit. Both visits had a fill that answered
  // 0, so a failed fill still leaves a visit to close.
  EXPECT_EQ(2, debrief.closes);
  EXPECT_EQ(nullptr, m.GetScreenHandler(MissionControlClass::SCREEN_DEBRIEF));
}

// The slots alone: a replaced handler's open visit is closed before it goes, and the handler
// already in a slot put there again is kept, not destroyed under its owner.
TEST_F(ScreenBaseTest, TheSlotsAloneCloseAndDestroyOnlyAReplacedHandler) {
  Visits first, second;
  auto* old = new CountingHandler(&first, 1);
  MissionScreenSlotsClass slots;
  slots.Set(MissionScreenSlotsClass::SCREEN_BRIEFING, old);
  slots.Set(MissionScreenSlotsClass::SCREEN_BRIEFING, old);
  EXPECT_EQ(0, first.destroyed);
  ScreenHandlerClass* out = nullptr;
  EXPECT_EQ(1, slots.Open(MissionScreenSlotsClass::SCREEN_BRIEFING, &out));
  EXPECT_EQ(old, out);

  slots.Set(MissionScreenSlotsClass::SCREEN_BRIEFING, new CountingHandler(&second, 1));
  EXPECT_EQ(1, first.closes);
  EXPECT_EQ(1, first.destroyed);
  EXPECT_EQ(1, slots.Open(MissionScreenSlotsClass::SCREEN_BRIEFING, &out));
  // Opening during a visit closes that visit first, so a visit flag left over from the old handler
  // would show here as a close.
  EXPECT_EQ(0, second.closes) << "the new handler starts with no visit open";

  Visits ignored;
  // This handler is on the stack, so a slot that took it would end up destroying an object it must
  // not delete. The count at the end stays 0 because the refused handler is still in scope.
  CountingHandler outside(&ignored, 1);
  slots.Set(MissionScreenSlotsClass::SCREEN_COUNT, &outside);  // out of range: not taken
  EXPECT_EQ(nullptr, slots.Get(MissionScreenSlotsClass::SCREEN_COUNT));
  EXPECT_EQ(nullptr, slots.Get(-1));
  slots.Clear();
  EXPECT_EQ(1, second.closes);
  EXPECT_EQ(1, second.destroyed);
  EXPECT_EQ(nullptr, slots.Get(MissionScreenSlotsClass::SCREEN_BRIEFING));
  EXPECT_EQ(0, ignored.destroyed);
}

}  // namespace
