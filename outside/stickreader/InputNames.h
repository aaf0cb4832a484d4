// Names of inputs: the control map file's names (parsed and written back) and
// the display texts of the remap screens.
//
//   KEY_<key>                 a key, by the names of the window layer's key table (KEY_A, KEY_F1, KEY_PAD_ENTER)
//   MOUSE_X, MOUSE_Y          mouse axes (codes 0, 1)
//   MOUSE_WHEEL               one wheel notch (code 2, state 1)
//   MOUSE_BUTTON<n>           n = 1 left, 2 right, 3 middle, 4 and 5 the side buttons
//   JOY<n>_AXIS<k>            k = 1..6: X, Y, Z, Rx, Ry, Rz
//   JOY<n>_BUTTON<k>          k from 1
//   JOY<n>_HAT<k>_<dir>       dir UP, UPRIGHT, RIGHT, DOWNRIGHT, DOWN, DOWNLEFT, LEFT, UPLEFT, CENTER
// Numbers in names count from 1 (JOY1 is device 2, AXIS1 is axis 0, BUTTON1 is
// button 0). Prefixes SHIFT+, CTRL+, ALT+ add the modifier bits; the suffix :UP
// makes a key or button binding fire on the release. Names are read in any case
// and written in upper case.
#pragma once
#include <string>

#include "interfaces/types.h"

namespace stickreader {

enum : int {
  INPUT_NONE = 0,
  INPUT_KEY = 1,
  INPUT_MOUSE_AXIS = 2,
  INPUT_MOUSE_BUTTON = 3,
  INPUT_JOY_AXIS = 4,
  INPUT_JOY_BUTTON = 5,
  INPUT_DIRECTION = 6,
};

enum : int { DEVICE_KEYBOARD = 0, DEVICE_MOUSE = 1, DEVICE_FIRST_JOYSTICK = 2 };

enum : int {
  FLAG_STATE_MASK = 0x0F,
  FLAG_SHIFT = 0x10,
  FLAG_CTRL = 0x20,
  FLAG_ALT = 0x40,
  FLAG_MODIFIERS = FLAG_SHIFT | FLAG_CTRL | FLAG_ALT,
};

// What a name can reach; inpIsInputValid decides what exists on this machine.
constexpr int kMaxJoysticks = 16;
constexpr int kJoyAxes = 6;
constexpr int kMaxJoyButtons = 128;
constexpr int kMaxJoyHats = 4;
constexpr int kMouseButtons = 5;
constexpr int kWheelCode = 2;

// False for a name that names nothing; *out is left alone then.
bool inputParseName(const char* name, DeviceEventClass* out);
// False for a record that has no name (an unknown key, a state no binding uses).
bool inputFormatName(const DeviceEventClass& event, std::string* out);
// The input's display text without modifiers ("A", "Left Shift", "Axis X",
// "Button 3", "Hat 1 Up"); false when it has none.
bool inputDisplayName(const DeviceEventClass& event, std::string* out);
// A hat direction by its name part (UP ... CENTER, any case): 0..8, -1 when unknown.
int inputDirectionFromName(const char* name);

// Copies text with its terminator; 0 when the buffer is missing or too small.
int inputCopyText(const std::string& text, char* buffer, int length);

}  // namespace stickreader
