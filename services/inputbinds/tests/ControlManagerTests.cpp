// The control manager against a recording fake of INP, with the real text
// manager for the characters keys type.
#include <cmath>

#include "InputbindsFixture.h"

namespace {

// Settings shared by the axis tests. The dead zone of 5 and saturation of 95 put the live part of
// a centred stick between readings 500 and 9500. The braces zero the rest, so the default value is
// 0 and key control and both reversals are off until a test sets them. An id of -1 means no such
// control.
RangedControlSettings Axis(int axisId, float minimum, float maximum) {
  RangedControlSettings s{};
  s.axisControlId = axisId;
  s.limitToRange = 1;
  s.minimum = minimum;
  s.maximum = maximum;
  s.deadZone = 5;
  s.saturation = 95;
  s.mouseScale = 1;
  s.selfCenterRate = 1;
  s.keyControlRate = 2;
  s.increaseControlId = s.decreaseControlId = s.centerControlId = -1;
  return s;
}

class ControlManagerTest : public InputbindsTest {
 protected:
  void SetUp() override { Start(FAKE_INPUT); }
  // Adds a control with one binding. Ids are handed out in order from 0, which the expected
  // strings of the tests rely on.
  int Bound(const char* name, DeviceEventClass e) {
    int id = ctl->ctlAddControl(name);
    EXPECT_EQ(1, ctl->ctlAddBinding(id, &e));
    return id;
  }
};

TEST_F(ControlManagerTest, ActivationHandsTheDispatcherToInp) {
  ctl->ctlActivate(1);
  // The whole list is compared, so the order of the calls counts as well as their presence. The
  // mouse range set here is the one whose middle, 5000, the mouse axes are measured from.
  std::vector<std::string> on = {"inpActivate 1", "inpSetSecondEventCallback null", "inpSetEventCallback set",
                                 "inpSetMouseRange 0 0 10000 10000", "inpFlush"};
  EXPECT_EQ(on, fake.calls);
  fake.calls.clear();
  ctl->ctlActivate(0);
  std::vector<std::string> off = {"inpSetSecondEventCallback null", "inpSetEventCallback null"};
  EXPECT_EQ(off, fake.calls);

  ctl->ctlUpdate(0.1f);
  EXPECT_EQ(1, fake.updates) << "INP is updated even while inactive";
  EXPECT_EQ(0, fake.endUpdates);
  ctl->ctlActivate(1);
  ctl->ctlUpdate(0.1f);
  EXPECT_EQ(1, fake.endUpdates);
}

TEST_F(ControlManagerTest, KeyEventsFireTheirControlsAndKeyCallbacks) {
  int fire = Bound("FIRE", KeyEvent(57, 1));
  int shifted = Bound("FIRE_ALL", KeyEvent(57, 0x11));
  int onRelease = Bound("FLARE", KeyEvent(33, 0));
  // The lower-case name must find FIRE, since names are looked up without regard to case.
  ctl->ctlSetCallback("fire", &RecordControl, 7);
  ctl->ctlSetCallbackById(shifted, &RecordControl, 8);
  ctl->ctlSetCallbackById(onRelease, &RecordControl, 9);
  ctl->ctlSetControlCallback(&RecordGlobal);
  ctl->ctlAddKeyCallback(57, &RecordKey);
  EXPECT_EQ(0, fire);

  struct Case {
    DeviceEventClass event;
    const char* fired;
  };
  // Control entries read id, pressed state and user value, so 0:1:7 is FIRE pressed with its value
  // 7. Flags must match a binding exactly: 0x21 fires neither FIRE nor FIRE_ALL, and FLARE, bound
  // with flags 0, fires on the release alone. The key callback for 57 runs on releases, whatever
  // the other flag bits, and not on presses.
  const Case cases[] = {
      {KeyEvent(57, 0x01), "0:1:7 global 0:1:0"},
      {KeyEvent(57, 0x11), "1:1:8 global 1:1:0"},
      {KeyEvent(57, 0x21), ""},
      {KeyEvent(57, 0x00), "key 57:0:0"},
      {KeyEvent(57, 0x10), "key 57:0:0"},
      {KeyEvent(33, 0x01), ""},
      {KeyEvent(33, 0x00), "2:0:9 global 2:0:0"},
      {DeviceEventClass{3, 1, 0, 0}, ""},
  };
  fake.Send(KeyEvent(57, 1));
  EXPECT_EQ("", Joined()) << "nothing while inactive";
  ctl->ctlActivate(1);
  for (const Case& c : cases) {
    // The record is shared by all the callbacks, so it is emptied before each event to keep the
    // cases apart.
    Fired().clear();
    fake.Send(c.event);
    EXPECT_EQ(c.fired, Joined()) << c.event.code << " flags " << c.event.flags;
  }
  // A null event must simply be ignored; there is no result to compare.
  ctl->ctlDispatchEvent(nullptr);

  // This second control has the same binding as FIRE but a higher id, so the lookup has two
  // candidates to choose from.
  int second = Bound("FIRE_TOO", KeyEvent(57, 1));
  DeviceEventClass press = KeyEvent(57, 1), none = KeyEvent(58, 1);
  EXPECT_EQ(fire, ctl->ctlGetControlForEvent(&press)) << "the lowest id of the equal bindings";
  EXPECT_NE(second, ctl->ctlGetControlForEvent(&press));
  EXPECT_EQ(-1, ctl->ctlGetControlForEvent(&none));
  EXPECT_EQ(-1, ctl->ctlGetControlForEvent(nullptr));
  EXPECT_EQ(1, ctl->ctlIsBoundEvent(&press));
  EXPECT_EQ(0, ctl->ctlIsBoundEvent(&none));

  capture.Clear();
  ctl->ctlSetCallback("NOPE", &RecordControl, 0);
  ctl->ctlSetCallbackById(99, &RecordControl, 0);
  EXPECT_TRUE(capture.Contains("Control NOPE not found..."));
  EXPECT_TRUE(capture.Contains("Invalid control id 99..."));
}

// A callback that deletes its own control, and a key callback that removes itself.
CTLInterface* g_Ctl = nullptr;
// Callbacks are plain functions without a context pointer, so these two reach the manager through
// g_Ctl, which the test sets before it sends anything.
void DeleteSelf(int id, int, int) { g_Ctl->ctlDeleteControl(id); }
void RemoveSelf(int code, int, int) {
  g_Ctl->ctlRemoveKeyCallback(code, &RemoveSelf);
  Fired().push_back("removed");
}

TEST_F(ControlManagerTest, CallbacksMayChangeTheManagerWhileItDispatches) {
  g_Ctl = ctl;
  int id = Bound("EJECT", KeyEvent(18, 1));
  RangedControlSettings s = Axis(-1, -1000, 1000);
  // The control is also the centre control of an axis, so deleting it in its own callback touches
  // a ranged control that refers to it.
  s.centerControlId = id;
  ctl->ctlAddRangedControl(&s);
  ctl->ctlSetCallbackById(id, &DeleteSelf, 0);
  ctl->ctlAddKeyCallback(18, &RemoveSelf);
  // RecordKey is registered after RemoveSelf for the same key. It must still run in the very
  // dispatch in which the entry before it is removed.
  ctl->ctlAddKeyCallback(18, &RecordKey);
  ctl->ctlActivate(1);
  fake.Send(KeyEvent(18, 1));
  EXPECT_EQ(0, ctl->ctlGetControlCount());
  // The first release runs both key callbacks, giving "removed" and then the key entry; the second
  // finds RecordKey alone.
  fake.Send(KeyEvent(18, 0));
  fake.Send(KeyEvent(18, 0));
  EXPECT_EQ("removed key 18:0:0 key 18:0:0", Joined());
}

TEST_F(ControlManagerTest, ControlDownAsksInpForEachBinding) {
  int gear = Bound("GEAR", KeyEvent(34, 1));
  // The fields are type, device, code and flags. Only this second binding is held, so the search
  // must go past the first one, key 34, to find it.
  DeviceEventClass button{3, 1, 1, 1};
  ctl->ctlAddBinding(gear, &button);
  int brake = Bound("BRAKE", KeyEvent(48, 1));
  int unbound = ctl->ctlAddControl("UNBOUND");
  fake.held.insert(button);
  EXPECT_EQ(0, ctl->ctlIsControlDown(gear)) << "inactive";
  ctl->ctlActivate(1);
  EXPECT_EQ(1, ctl->ctlIsControlDown(gear));
  EXPECT_EQ(0, ctl->ctlIsControlDown(brake));
  EXPECT_EQ(0, ctl->ctlIsControlDown(unbound));
  EXPECT_EQ(0, ctl->ctlIsControlDown(-1));

  fake.held.insert(KeyEvent(48, 1));
  // One binding on a character key silences the whole control during text entry, its other
  // bindings included.
  ctl->ctlSetTextEntry(1);
  EXPECT_EQ(0, ctl->ctlIsControlDown(brake)) << "B types a character: not a control while typing";
  EXPECT_EQ(0, ctl->ctlIsControlDown(gear)) << "nor is G, though its mouse button is what is held";
  ctl->ctlSetTextEntry(0);
  EXPECT_EQ(1, ctl->ctlIsControlDown(brake));
  EXPECT_EQ(1, ctl->ctlIsControlDown(gear));
  ctl->ctlRemoveBinding(gear, &button);
  EXPECT_EQ(0, ctl->ctlIsControlDown(gear));

  // A null event clears the bindings. Key 48 is still held in the fake, so the 0 below comes from
  // the missing binding and not from a release.
  ctl->ctlRemoveBinding(brake, nullptr);
  EXPECT_EQ(nullptr, ctl->ctlGetFirstBinding(brake));
  EXPECT_EQ(0, ctl->ctlIsControlDown(brake));
  EXPECT_EQ(0, ctl->ctlAddBinding(42, &button));
}

TEST_F(ControlManagerTest, TextEntryTypesEditsAndEnds) {
  int chat = Bound("CHAT_KEY", KeyEvent(30, 1));
  ctl->ctlSetCallbackById(chat, &RecordControl, 0);
  ctl->ctlActivate(1);
  ctl->ctlSetTextEntry(1);
  EXPECT_EQ(1, ctl->ctlIsTextEntry());
  // The line goes from "a" to "aB", back to "a" on Backspace and then to "a ". The flags 0x11 on
  // key 48 give the capital. Each press is followed by its release because Enter ends the entry on
  // release.
  const DeviceEventClass typing[] = {KeyEvent(30, 1), KeyEvent(30, 0), KeyEvent(48, 0x11), KeyEvent(48, 0x10),
                                     KeyEvent(14, 1), KeyEvent(14, 0), KeyEvent(57, 1),    KeyEvent(57, 0),
                                     KeyEvent(28, 1), KeyEvent(28, 0)};
  for (const DeviceEventClass& e : typing) fake.Send(e);
  EXPECT_EQ("a ", EntryText()) << "a, B, Backspace, space; Enter types nothing";
  EXPECT_EQ(0, ctl->ctlIsTextEntry()) << "Enter released ends text entry";
  EXPECT_EQ("", Joined()) << "keys go to the entry line, not the controls";

  // Starting again does not empty the line: the "a " typed before is still there, so the next key
  // makes it "a s".
  ctl->ctlSetTextEntry(1);
  fake.Send(KeyEvent(31, 1));
  // Pressing Escape changes nothing yet; the text is checked between press and release to show
  // that the release does the work.
  fake.Send(KeyEvent(1, 1));
  EXPECT_EQ("a s", EntryText());
  fake.Send(KeyEvent(1, 0));
  EXPECT_EQ("", EntryText()) << "Escape released empties the line";
  EXPECT_EQ(0, ctl->ctlIsTextEntry());

  ctl->ctlSetTextEntry(1);
  // 300 presses overrun the limit by 45, and the surplus is dropped. Setting the text directly is
  // cut at the same length.
  for (int i = 0; i < 300; ++i) {
    fake.Send(KeyEvent(45, 1));
    fake.Send(KeyEvent(45, 0));
  }
  EXPECT_EQ(std::string(255, 'x'), EntryText()) << "at most 255 characters";
  ctl->ctlSetEntryText(std::string(400, 'y').c_str());
  EXPECT_EQ(std::string(255, 'y'), EntryText());
  ctl->ctlSetEntryText(nullptr);
  EXPECT_EQ("", EntryText());
  // Text entry is still on from the loop above, and the manager is already active, so a repeated
  // activation must end it too.
  ctl->ctlActivate(1);
  EXPECT_EQ(0, ctl->ctlIsTextEntry()) << "activation ends text entry";
}

TEST_F(ControlManagerTest, HeldKeyRepeatsAfterTheDelayThenAtTheRate) {
  ctl->ctlActivate(1);
  // The first argument is the time between repeats, the second the delay before the first one. All
  // the times are binary fractions, so the sums are exact and the comparison with 0.5 does not
  // hang on rounding.
  ctl->ctlSetKeyRepeat(0.125f, 0.5f);
  ctl->ctlSetTextEntry(1);
  // The press itself types the first character, which is why the lengths start at 1 before any
  // repeat.
  fake.Send(KeyEvent(46, 1));
  std::vector<size_t> lengths;
  for (int i = 0; i < 8; ++i) {
    ctl->ctlUpdate(0.125f);
    lengths.push_back(EntryText().size());
  }
  // 0.5 s is not past the delay; 0.625 s is, and then every 0.125 s.
  std::vector<size_t> expected = {1, 1, 1, 1, 2, 3, 4, 5};
  EXPECT_EQ(expected, lengths);
  fake.Send(KeyEvent(46, 0));
  // A whole second would be enough for several repeats if the key still counted as held.
  ctl->ctlUpdate(1.0f);
  EXPECT_EQ("ccccc", EntryText()) << "released: no more repeats";
}

class WithoutTextManagerTest : public InputbindsTest {
 protected:
  // The false leaves out the text manager that the other fixture starts with.
  void SetUp() override { Start(FAKE_INPUT, false); }
  int Bound(const char* name, DeviceEventClass e) {
    int id = ctl->ctlAddControl(name);
    EXPECT_EQ(1, ctl->ctlAddBinding(id, &e));
    return id;
  }
};

TEST_F(WithoutTextManagerTest, TextEntryCannotStartAndNoKeyIsACharacterKey) {
  int id = Bound("TYPE_A", KeyEvent(30, 1));
  ctl->ctlActivate(1);
  // The request is dropped without a text manager, so the control on key 30 goes on answering as
  // usual.
  ctl->ctlSetTextEntry(1);
  EXPECT_EQ(0, ctl->ctlIsTextEntry());
  fake.held.insert(KeyEvent(30, 1));
  EXPECT_EQ(1, ctl->ctlIsControlDown(id));
}

// One stick reading with the axis value it must give. The reading is in INP units, -10000 to
// 10000, and the expected value in units of the range.
struct AxisCase {
  float minimum, maximum;
  int reverse;
  int reading;
  float expected;
};

TEST_F(ControlManagerTest, JoystickAxesHonourDeadZoneAndSaturation) {
  // For -1000..1000 the travel past the dead zone is divided by 9: 5000 gives 4500 / 9 = 500 and
  // 9500 gives 1000, while 10000 would give 1055.6 and is limited. A reading of exactly 500 is
  // still in the dead zone. For 0..1000 the divisor is 18 and the travel starts at one end, so
  // 9000 gives 18500 / 18, again limited.
  const AxisCase cases[] = {
      {-1000, 1000, 0, 0, 0},         {-1000, 1000, 0, 500, 0},        {-1000, 1000, 0, -500, 0},
      {-1000, 1000, 0, 5000, 500},    {-1000, 1000, 0, -5000, -500},   {-1000, 1000, 0, 9500, 1000},
      {-1000, 1000, 0, -9500, -1000}, {-1000, 1000, 0, 10000, 1000},   {-1000, 1000, 1, 9500, -1000},
      {0, 1000, 0, -10000, 0},        {0, 1000, 0, -9500, 0},          {0, 1000, 0, 9000, 1000},
      {0, 1000, 0, 0, 9500.0f / 18},  {0, 1000, 1, 10000, 0},          {0, 1000, 1, -9000, 1000},
  };
  int id = ctl->ctlAddControl("THROTTLE");
  DeviceEventClass stick{4, 2, 2, 0};
  ctl->ctlAddBinding(id, &stick);
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " reading " +
                 std::to_string(c.reading) + (c.reverse ? " reversed" : ""));
    ctl->ctlActivate(0);
    RangedControlSettings s = Axis(id, c.minimum, c.maximum);
    s.reverseJoystick = c.reverse;
    // A fresh ranged control each case: the derived values are made at creation.
    ctl->ctlClearControls();
    // Clearing removed the control and its binding as well, so both are made anew and the id is
    // taken again.
    id = ctl->ctlAddControl("THROTTLE");
    ctl->ctlAddBinding(id, &stick);
    ctl->ctlAddRangedControl(&s);
    ctl->ctlActivate(1);
    // The key is device and code, the two middle fields of the stick binding.
    fake.axes[{2, 2}] = c.reading;
    ctl->ctlUpdate(0.02f);
    EXPECT_NEAR(c.expected, ctl->ctlGetAxisValue(id), 0.01);
  }
  ctl->ctlActivate(0);
  EXPECT_EQ(0, ctl->ctlGetAxisValue(id)) << "inactive";
  ctl->ctlActivate(1);
  // The fake still holds the last reading, -9000, which would give 1000 on this reversed axis. The
  // 0 therefore shows that the reading is not used.
  fake.joystickPresent = 0;
  ctl->ctlActivate(1);
  ctl->ctlUpdate(0.02f);
  EXPECT_EQ(0, ctl->ctlGetAxisValue(id)) << "a missing input leaves the default value";
}

TEST_F(ControlManagerTest, KeyOffsetSelfCentresInOneSecond) {
  // RUDDER has no binding of its own, so its axis part stays at the default 0 and the value seen
  // is the key part alone.
  int axis = ctl->ctlAddControl("RUDDER");
  int right = Bound("RUDDER_RIGHT", KeyEvent(205, 1));
  int center = Bound("RUDDER_CENTER", KeyEvent(207, 1));
  RangedControlSettings s = Axis(axis, -1000, 1000);
  s.allowKeyControl = 1;
  s.increaseControlId = right;
  s.centerControlId = center;
  ctl->ctlAddRangedControl(&s);
  ctl->ctlActivate(1);
  fake.held.insert(KeyEvent(205, 1));
  // Each update adds 125, so the limit is reached at the eighth and the last two are cut off. If
  // the offset ran on to 1250, the half second of centring below would end at 750 and not at 500.
  for (int i = 0; i < 10; ++i) ctl->ctlUpdate(0.0625f);
  EXPECT_FLOAT_EQ(1000, ctl->ctlGetAxisValue(axis)) << "2000 units a second, limited to the range";
  fake.held.clear();
  // Centring runs at half the width of the range per second, 1000 here, which is 62.5 per update
  // and 500 after eight.
  for (int i = 0; i < 8; ++i) ctl->ctlUpdate(0.0625f);
  EXPECT_FLOAT_EQ(500, ctl->ctlGetAxisValue(axis));
  for (int i = 0; i < 8; ++i) ctl->ctlUpdate(0.0625f);
  EXPECT_FLOAT_EQ(0, ctl->ctlGetAxisValue(axis)) << "back at 0 one second after the release";
  ctl->ctlUpdate(0.0625f);
  EXPECT_FLOAT_EQ(0, ctl->ctlGetAxisValue(axis)) << "and not past it";

  fake.held.insert(KeyEvent(205, 1));
  ctl->ctlUpdate(0.125f);
  EXPECT_FLOAT_EQ(250, ctl->ctlGetAxisValue(axis));
  ctl->ctlSetTextEntry(1);
  ctl->ctlUpdate(0.125f);
  EXPECT_FLOAT_EQ(0, ctl->ctlGetAxisValue(axis)) << "keys do not steer while typing";
  ctl->ctlSetTextEntry(0);
  ctl->ctlUpdate(0.125f);
  fake.held.clear();
  fake.Send(KeyEvent(207, 1));
  // An update of 0 seconds neither steers nor self-centres, so only the centre control can have
  // brought the value to 0.
  ctl->ctlUpdate(0);
  EXPECT_FLOAT_EQ(0, ctl->ctlGetAxisValue(axis)) << "the centre control clears the key part";
}

TEST_F(ControlManagerTest, MouseAndHatAxes) {
  int pitch = ctl->ctlAddControl("PITCH");
  // Code 1 is one of the two mouse axes measured from 5000, and it is also the index used in
  // fake.mouse.
  DeviceEventClass mouseY{2, 1, 1, 0};
  ctl->ctlAddBinding(pitch, &mouseY);
  int trim = ctl->ctlAddControl("TRIM");
  DeviceEventClass hatUp{6, 2, 0, 1};
  ctl->ctlAddBinding(trim, &hatUp);
  RangedControlSettings p = Axis(pitch, -1000, 1000);
  p.reverseMouse = 1;
  ctl->ctlAddRangedControl(&p);
  RangedControlSettings t = Axis(trim, -100, 100);
  // Without self-centring the hat axis stays where it was left, so the sums below are those of the
  // held directions alone.
  t.selfCenterRate = 0;
  ctl->ctlAddRangedControl(&t);
  ctl->ctlActivate(1);
  // 150 counts at 3.33 units each make 500, and the reversal turns the sign. The reading of 0
  // further down would give about 16667.
  fake.mouse[1] = 5150;
  ctl->ctlUpdate(0.1f);
  EXPECT_NEAR(-500, ctl->ctlGetAxisValue(pitch), 0.01) << "150 from the centre of 0..10000, reversed";
  fake.mouse[1] = 0;
  ctl->ctlUpdate(0.1f);
  EXPECT_FLOAT_EQ(1000, ctl->ctlGetAxisValue(pitch)) << "limited to the range";

  fake.held.insert(hatUp);
  ctl->ctlUpdate(0.25f);  // key speed 200 * 2 * 0.5 a second
  EXPECT_FLOAT_EQ(50, ctl->ctlGetAxisValue(trim));
  for (int i = 0; i < 10; ++i) ctl->ctlUpdate(0.25f);
  EXPECT_FLOAT_EQ(100, ctl->ctlGetAxisValue(trim)) << "a held hat stops at the range's end";
  fake.held.clear();
  // Direction 5 is the opposite of 1. Half a second at 200 units a second takes off 100, from 100
  // to exactly 0.
  fake.held.insert(DeviceEventClass{6, 2, 0, 5});
  ctl->ctlUpdate(0.5f);
  EXPECT_FLOAT_EQ(0, ctl->ctlGetAxisValue(trim)) << "the opposite direction runs it back";
  ctl->ctlResetRangedControl(-1);
  EXPECT_FLOAT_EQ(0, ctl->ctlGetAxisValue(trim));
}

TEST_F(ControlManagerTest, DeletingAControlKeepsTheStoredIdsOnTheirControls) {
  for (const char* name : {"C0", "C1", "C2", "C3", "C4"}) ctl->ctlAddControl(name);
  DeviceEventClass stick{4, 2, 0, 0};
  ctl->ctlAddBinding(3, &stick);
  DeviceEventClass up = KeyEvent(200, 1);
  ctl->ctlAddBinding(4, &up);
  RangedControlSettings s = Axis(3, -1000, 1000);
  s.allowKeyControl = 1;
  s.increaseControlId = 4;
  s.decreaseControlId = 1;
  s.centerControlId = 2;
  // With self-centring off, whatever the keys have added stays, which the last check on the axis
  // needs.
  s.selfCenterRate = 0;
  ctl->ctlAddRangedControl(&s);

  // Ids are positions, so each stored id above 2 drops by one, the id 1 below stays, and the id 2
  // itself becomes -1. The axis, its increase control and its decrease control then stand at 2, 3
  // and 1.
  ctl->ctlDeleteControl(2);
  EXPECT_EQ(4, ctl->ctlGetControlCount());
  EXPECT_STREQ("C3", ctl->ctlGetControlName(2)) << "the later controls move down by one";
  EXPECT_EQ(2, ctl->ctlGetControlId("c3"));
  RangedControlSettings now{};
  ASSERT_EQ(1, ctl->ctlGetRangedControl(2, &now)) << "the axis follows its control to id 2";
  EXPECT_EQ(3, now.increaseControlId);
  EXPECT_EQ(1, now.decreaseControlId);
  EXPECT_EQ(-1, now.centerControlId) << "its centre control is gone";
  EXPECT_EQ(0, ctl->ctlGetRangedControl(3, &now));

  ctl->ctlActivate(1);
  fake.axes[{2, 0}] = 5000;
  fake.held.insert(up);
  // The stick gives (5000 - 500) / 9 = 500, and the key adds 0.125 s at 2000 units a second, 250.
  ctl->ctlUpdate(0.125f);
  EXPECT_FLOAT_EQ(750, ctl->ctlGetAxisValue(2)) << "the stick and the kept increase control";
  // Id 3 is now C4, the increase control. Its key is still held in the fake, so if it still
  // steered the value would climb to 1000; the 250 already added remains.
  ctl->ctlDeleteControl(3);
  ctl->ctlUpdate(0.125f);
  EXPECT_FLOAT_EQ(750, ctl->ctlGetAxisValue(2)) << "a deleted increase control no longer steers";
  // Only three controls are left, so 9 is out of range and must be ignored.
  ctl->ctlDeleteControl(9);
  EXPECT_EQ(nullptr, ctl->ctlGetControlName(9));
}

TEST_F(ControlManagerTest, RangedSettingsAreStoredAndReadBack) {
  int a = ctl->ctlAddControl("A"), b = ctl->ctlAddControl("B");
  EXPECT_EQ(a, ctl->ctlAddControl("a")) << "names compare without case";
  EXPECT_EQ(-1, ctl->ctlAddControl(""));
  RangedControlSettings s = Axis(a, -1, 1);
  s.useTrackIR = 1;
  ctl->ctlAddRangedControl(&s);
  RangedControlSettings other = Axis(b, -1, 1);
  ctl->ctlAddRangedControl(&other);
  // An id of -1 addresses every ranged control, whereas the dead zone below is set for one,
  // leaving the other at 5.
  ctl->ctlSetSaturation(-1, 80);
  ctl->ctlSetDeadZone(b, 12);
  EXPECT_EQ(80, ctl->ctlGetSaturation(a));
  EXPECT_EQ(80, ctl->ctlGetSaturation(b));
  EXPECT_EQ(5, ctl->ctlGetDeadZone(a));
  EXPECT_EQ(12, ctl->ctlGetDeadZone(b));
  EXPECT_EQ(0, ctl->ctlGetDeadZone(7));
  RangedControlSettings read{};
  // Without a place to write the settings the call reports failure, even though the control
  // exists.
  EXPECT_EQ(0, ctl->ctlGetRangedControl(a, nullptr));
  ASSERT_EQ(1, ctl->ctlGetRangedControl(a, &read));
  read.maximum = 2.5f;
  EXPECT_EQ(1, ctl->ctlSetRangedControl(a, &read));
  ASSERT_EQ(1, ctl->ctlGetRangedControl(a, &read));
  EXPECT_FLOAT_EQ(2.5f, read.maximum);
  EXPECT_EQ(0, ctl->ctlSetRangedControl(7, &read));

  EXPECT_EQ(0, ctl->ctlUsesTrackIR(a)) << "head tracking off";
  ctl->ctlEnableTrackIR(1);
  EXPECT_EQ(0, ctl->ctlUsesTrackIR(a)) << "no head tracker: it stays off";
  fake.trackIR = 1;
  // The tracker is looked for when tracking is switched on, so it is switched on again once the
  // fake has one.
  ctl->ctlEnableTrackIR(1);
  EXPECT_EQ(1, ctl->ctlUsesTrackIR(a));
  EXPECT_EQ(0, ctl->ctlUsesTrackIR(b));
  EXPECT_EQ(0, ctl->ctlUsesTrackIR(-1));
  ctl->ctlEnableTrackIR(0);
  EXPECT_EQ(0, ctl->ctlUsesTrackIR(a));

  // Seven characters and the terminator fit, so the longer path below comes back cut to "Control".
  char dir[8];
  ctl->ctlGetDirectory(dir, sizeof dir);
  EXPECT_STREQ(".\\", dir);
  ctl->ctlSetDirectory("Controls\\Player");
  ctl->ctlGetDirectory(dir, sizeof dir);
  EXPECT_STREQ("Control", dir);
  // An empty directory falls back to the current one, the same as before any was set.
  ctl->ctlSetDirectory("");
  ctl->ctlGetDirectory(dir, sizeof dir);
  EXPECT_STREQ(".\\", dir);
}

}  // namespace
