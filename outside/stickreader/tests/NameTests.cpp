// The input names of the control map files.
#include <gtest/gtest.h>

#include <string>

#include "InputNames.h"
#include "WindowKeys.h"

using namespace stickreader;

namespace {

// Lives in the unnamed namespace, where argument-dependent lookup from inside gtest's templates
// does not find it. The tests therefore write == within EXPECT_TRUE instead of using EXPECT_EQ on
// two records.
bool operator==(const DeviceEventClass& a, const DeviceEventClass& b) {
  return a.type == b.type && a.device == b.device && a.code == b.code && a.flags == b.flags;
}

// Codes without a key are skipped. The round trip also proves that names are unique: if two keys
// shared one, parsing would give the same code for both and one of them would fail.
TEST(StickreaderNames, EveryKeyCodeHasOneNameThatParsesBackToIt) {
  for (int code = 1; code < 256; ++code) {
    if (!win::winFindKeyByScanCode(code)) continue;
    DeviceEventClass e{};
    std::string name;
    ASSERT_TRUE(inputFormatName({INPUT_KEY, DEVICE_KEYBOARD, code, 1}, &name)) << code;
    ASSERT_TRUE(inputParseName(name.c_str(), &e)) << name;
    EXPECT_EQ(code, e.code) << name;
  }
}

// A control map name and its record; both directions are tested, so the name has to be in the
// exact form the formatter writes.
struct NameCase {
  const char* name;
  DeviceEventClass event;
};

// Numbers in names start at 1 and codes at 0, while JOYn is device n + 1, so JOY16_HAT4_CENTER is
// device 17, code 3. A plain key or button name means the press; ":UP" clears the low bit.
// Modifiers add 0x10 for SHIFT, 0x20 for CTRL and 0x40 for ALT: SHIFT+CTRL+KEY_Q is 1 + 0x10 +
// 0x20 = 0x31. For a hat the flags hold the direction, 0 being the center.
const NameCase kNames[] = {
    {"KEY_A", {1, 0, 30, 1}},
    {"KEY_F1", {1, 0, 59, 1}},
    {"KEY_LSHIFT", {1, 0, 42, 1}},
    {"KEY_PAD_ENTER", {1, 0, 156, 1}},
    {"KEY_SPACE:UP", {1, 0, 57, 0}},
    {"SHIFT+CTRL+KEY_Q", {1, 0, 16, 0x31}},
    {"ALT+KEY_DELETE:UP", {1, 0, 211, 0x40}},
    {"MOUSE_X", {2, 1, 0, 0}},
    {"MOUSE_Y", {2, 1, 1, 0}},
    {"MOUSE_WHEEL", {2, 1, 2, 1}},
    {"MOUSE_BUTTON1", {3, 1, 0, 1}},
    {"MOUSE_BUTTON2:UP", {3, 1, 1, 0}},
    {"JOY1_AXIS1", {4, 2, 0, 0}},
    {"JOY2_AXIS6", {4, 3, 5, 0}},
    {"JOY1_BUTTON1", {5, 2, 0, 1}},
    {"SHIFT+JOY3_BUTTON12", {5, 4, 11, 0x11}},
    {"JOY1_HAT1_UP", {6, 2, 0, 1}},
    {"JOY1_HAT2_UPLEFT", {6, 2, 1, 8}},
    {"JOY16_HAT4_CENTER", {6, 17, 3, 0}},
};

TEST(StickreaderNames, NamesParseToTheirRecordsAndBack) {
  for (const NameCase& c : kNames) {
    // Starting from -1 shows that the parser fills in every field, including those whose right
    // value is 0.
    DeviceEventClass e{-1, -1, -1, -1};
    ASSERT_TRUE(inputParseName(c.name, &e)) << c.name;
    EXPECT_TRUE(e == c.event) << c.name << " -> " << e.type << " " << e.device << " " << e.code << " " << e.flags;
    std::string back;
    ASSERT_TRUE(inputFormatName(e, &back)) << c.name;
    EXPECT_EQ(c.name, back);
  }
}

// The flags 0x10 are Shift with a cleared press bit, from ":up". Hat directions run clockwise from
// UP at 1: UPRIGHT 2, RIGHT 3, DOWNRIGHT 4.
TEST(StickreaderNames, NamesAreReadInAnyCase) {
  DeviceEventClass e{};
  ASSERT_TRUE(inputParseName("shift+key_pad_enter:up", &e));
  EXPECT_TRUE(e == DeviceEventClass({1, 0, 156, 0x10}));
  ASSERT_TRUE(inputParseName("Joy1_Hat1_DownRight", &e));
  EXPECT_TRUE(e == DeviceEventClass({6, 2, 0, 4}));
}

// Many of these lie one step outside a range: buttons run 1..5, joysticks 1..16, axes 1..6 and
// hats 1..4. Others test the form: a leading zero, a minus sign, a missing number or direction, a
// modifier with nothing after it, and ":DOWN", which does not exist because the plain name already
// means the press. ":UP" is refused on an axis, which has no release.
TEST(StickreaderNames, NamesThatNameNothingAreRefused) {
  const char* bad[] = {"",          "KEY_",          "KEY_NOPE",      "KEY_A:DOWN",    "MOUSE_X:UP",
                       "MOUSE_Z",   "MOUSE_BUTTON0", "MOUSE_BUTTON6", "JOY0_AXIS1",    "JOY17_AXIS1",
                       "JOY1_AXIS7", "JOY1_AXIS01",  "JOY1_AXIS",     "JOY1_BUTTON-1", "JOY1_HAT1",
                       "JOY1_HAT1_NORTH", "JOY1_HAT5_UP", "JOY1_AXIS1:UP", "SHIFT+", "JOYSTICK1_AXIS1"};
  for (const char* name : bad) {
    DeviceEventClass e{7, 7, 7, 7};
    EXPECT_FALSE(inputParseName(name, &e)) << name;
    EXPECT_EQ(7, e.type) << name << ": the output is left alone";
  }
  // A null name is refused before the output is touched, so the null output does no harm here.
  EXPECT_FALSE(inputParseName(nullptr, nullptr));
}

// The formatter checks the whole record, since a name for a wrong combination would parse back to
// something else. The last two have types below and above the known 1..6.
TEST(StickreaderNames, RecordsWithoutANameGiveNone) {
  const DeviceEventClass unnamed[] = {
      {1, 0, 84, 1},    // no key has code 84
      {1, 1, 30, 1},    // a key on the mouse
      {1, 0, 30, 2},    // a key state no binding uses
      {1, 0, 30, 0x81},  // unknown flag bits
      {2, 1, 0, 1},     // a mouse axis with a state
      {4, 2, 0, 1},     // a joystick axis with a state
      {4, 1, 0, 0},     // a joystick axis on the mouse
      {6, 2, 0, 9},     // no direction 9
      {0, 0, 0, 0},     {7, 2, 0, 0},
  };
  for (const DeviceEventClass& e : unnamed) {
    std::string name;
    EXPECT_FALSE(inputFormatName(e, &name)) << e.type << " " << e.device << " " << e.code << " " << e.flags;
  }
}

// Display names describe only the control. Left Shift with Ctrl in its flags (0x21) is still "Left
// Shift", and button 1 of the second joystick is just "Button 1". A centered hat shows no
// direction, while direction 6 adds "Down Left".
TEST(StickreaderNames, DisplayNamesForTheRemapScreens) {
  const std::pair<DeviceEventClass, const char*> cases[] = {
      {{1, 0, 30, 1}, "A"},          {{1, 0, 42, 0x21}, "Left Shift"}, {{1, 0, 156, 1}, "Pad Enter"},
      {{1, 0, 1, 1}, "Esc"},         {{2, 1, 0, 0}, "Axis X"},         {{2, 1, 2, 1}, "Wheel"},
      {{3, 1, 2, 1}, "Button 3"},    {{4, 2, 3, 0}, "Axis Rx"},        {{5, 3, 0, 1}, "Button 1"},
      {{6, 2, 0, 0}, "Hat 1"},       {{6, 2, 0, 1}, "Hat 1 Up"},       {{6, 2, 1, 6}, "Hat 2 Down Left"},
  };
  for (const auto& [event, text] : cases) {
    std::string name;
    ASSERT_TRUE(inputDisplayName(event, &name)) << text;
    EXPECT_EQ(text, name);
  }
  std::string name;
  EXPECT_FALSE(inputDisplayName({1, 0, 84, 1}, &name));
}

// In a buffer of 4, "ABCD" would need 5 bytes and is refused whole, leaving "xyz" in place; "ABC"
// with its terminator fits exactly. A null buffer or a size of 0 also answers 0.
TEST(StickreaderNames, CopyRefusesABufferThatCannotHoldTheTerminator) {
  char buffer[4] = "xyz";
  EXPECT_EQ(0, inputCopyText("ABCD", buffer, 4));
  EXPECT_STREQ("xyz", buffer);
  EXPECT_EQ(1, inputCopyText("ABC", buffer, 4));
  EXPECT_STREQ("ABC", buffer);
  EXPECT_EQ(0, inputCopyText("A", nullptr, 4));
  EXPECT_EQ(0, inputCopyText("A", buffer, 0));
}

}  // namespace
