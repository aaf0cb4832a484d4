/*
 * Translates input records to and from the control map's names, and into display texts. Parsing
 * upper-cases the name, strips modifier prefixes and a release suffix, and hands the rest to a
 * base parser that passes joystick names on; writing puts the same parts back together. Both
 * directions share the limits and the direction table, so a change to one side's spelling or
 * numbering must be matched on the other. Names count from 1 and codes from 0, so the one is taken
 * off or added here.
 */
#include "InputNames.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "WindowKeys.h"

namespace stickreader {

namespace {

// Directions 1..8, clockwise from up; 0 centred.
const char* const kDirectionNames[9] = {"CENTER", "UP",   "UPRIGHT",  "RIGHT", "DOWNRIGHT",
                                        "DOWN",   "DOWNLEFT", "LEFT", "UPLEFT"};
// The leading space belongs to the text because it is appended straight to the hat number: "Hat 1"
// plus " Up". Centre adds nothing and leaves "Hat 1".
const char* const kDirectionDisplay[9] = {"",          " Up",  " Up Right",  " Right", " Down Right",
                                          " Down",     " Down Left", " Left", " Up Left"};
const char* const kAxisDisplay[kJoyAxes] = {"Axis X", "Axis Y", "Axis Z", "Axis Rx", "Axis Ry", "Axis Rz"};

// Changes s only on a match, so failed tries can be chained on the same string. A string shorter
// than the prefix fails too.
bool TakePrefix(std::string& s, const char* prefix) {
  size_t n = strlen(prefix);
  if (s.compare(0, n, prefix) != 0) return false;
  s.erase(0, n);
  return true;
}

// Reads a number 1..limit at s[pos...]; leading zeros and signs are not names.
bool TakeNumber(const std::string& s, size_t& pos, int limit, int* out) {
  if (pos >= s.size() || s[pos] < '1' || s[pos] > '9') return false;
  long v = 0;
  while (pos < s.size() && isdigit(static_cast<unsigned char>(s[pos]))) {
    v = v * 10 + (s[pos++] - '0');
    // Checking after each digit stops a long number before v can overflow: with limit 16, "170"
    // already fails at 17. pos has moved by then, but *out is unwritten.
    if (v > limit) return false;
  }
  *out = static_cast<int>(v);
  return true;
}

// Expects upper case and a leading JOY. JOY12_AXIS3 gives device 2 + 12 - 1 = 13 and code 2. It
// may fill part of *e before it fails, which is why inputParseName passes a local record.
bool ParseJoystick(const std::string& s, DeviceEventClass* e) {
  size_t pos = 3;  // after "JOY"
  int n = 0, k = 0;
  if (!TakeNumber(s, pos, kMaxJoysticks, &n)) return false;
  std::string rest = s.substr(pos);
  e->device = DEVICE_FIRST_JOYSTICK + n - 1;
  size_t at = 0;
  if (TakePrefix(rest, "_AXIS")) {
    if (!TakeNumber(rest, at, kJoyAxes, &k) || at != rest.size()) return false;
    e->type = INPUT_JOY_AXIS;
    e->code = k - 1;
    e->flags = 0;
    return true;
  }
  if (TakePrefix(rest, "_BUTTON")) {
    if (!TakeNumber(rest, at, kMaxJoyButtons, &k) || at != rest.size()) return false;
    e->type = INPUT_JOY_BUTTON;
    e->code = k - 1;
    e->flags = 1;
    return true;
  }
  if (TakePrefix(rest, "_HAT")) {
    // A hat's number must end at '_' with a direction behind it, whose index becomes the state:
    // JOY1_HAT2_DOWN gives code 1 and flags 5.
    if (!TakeNumber(rest, at, kMaxJoyHats, &k) || at >= rest.size() || rest[at] != '_') return false;
    int dir = inputDirectionFromName(rest.c_str() + at + 1);
    if (dir < 0) return false;
    e->type = INPUT_DIRECTION;
    e->code = k - 1;
    e->flags = dir;
    return true;
  }
  return false;
}

bool ParseBase(const std::string& s, DeviceEventClass* e) {
  if (s.compare(0, 4, "KEY_") == 0) {
    const win::KeyEntry* key = win::winFindKeyByName(s.c_str() + 4);
    if (!key) return false;
    *e = {INPUT_KEY, DEVICE_KEYBOARD, key->scanCode, 1};
    return true;
  }
  if (s == "MOUSE_X" || s == "MOUSE_Y") {
    *e = {INPUT_MOUSE_AXIS, DEVICE_MOUSE, s == "MOUSE_X" ? 0 : 1, 0};
    return true;
  }
  if (s == "MOUSE_WHEEL") {
    *e = {INPUT_MOUSE_AXIS, DEVICE_MOUSE, kWheelCode, 1};
    return true;
  }
  if (s.compare(0, 12, "MOUSE_BUTTON") == 0) {
    size_t pos = 12;
    int n = 0;
    if (!TakeNumber(s, pos, kMouseButtons, &n) || pos != s.size()) return false;
    *e = {INPUT_MOUSE_BUTTON, DEVICE_MOUSE, n - 1, 1};
    return true;
  }
  if (s.compare(0, 3, "JOY") == 0) return ParseJoystick(s, e);
  return false;
}

bool IsButtonType(int type) {
  return type == INPUT_KEY || type == INPUT_MOUSE_BUTTON || type == INPUT_JOY_BUTTON;
}

// Device 2 gives 1 and device 17 gives 16; anything outside gives 0, which the callers read as
// "not a joystick".
int JoystickNumber(int device) {
  int n = device - DEVICE_FIRST_JOYSTICK + 1;
  return n >= 1 && n <= kMaxJoysticks ? n : 0;
}

// The name without prefixes or suffix; the state is checked by the caller.
bool FormatBase(const DeviceEventClass& e, std::string* out) {
  char text[64];
  int state = e.flags & FLAG_STATE_MASK;
  switch (e.type) {
    case INPUT_KEY: {
      const win::KeyEntry* key = e.device == DEVICE_KEYBOARD ? win::winFindKeyByScanCode(e.code) : nullptr;
      if (!key) return false;
      *out = std::string("KEY_") + key->name;
      return true;
    }
    case INPUT_MOUSE_AXIS:
      if (e.device != DEVICE_MOUSE) return false;
      // The state must be the one ParseBase sets, 0 for the movement axes and 1 for the wheel;
      // otherwise the text would read back as a different record.
      if ((e.code == 0 || e.code == 1) && state == 0) *out = e.code == 0 ? "MOUSE_X" : "MOUSE_Y";
      else if (e.code == kWheelCode && state == 1) *out = "MOUSE_WHEEL";
      else return false;
      return true;
    case INPUT_MOUSE_BUTTON:
      if (e.device != DEVICE_MOUSE || e.code < 0 || e.code >= kMouseButtons) return false;
      snprintf(text, sizeof text, "MOUSE_BUTTON%d", e.code + 1);
      break;
    case INPUT_JOY_AXIS:
      if (!JoystickNumber(e.device) || e.code < 0 || e.code >= kJoyAxes || state != 0) return false;
      snprintf(text, sizeof text, "JOY%d_AXIS%d", JoystickNumber(e.device), e.code + 1);
      break;
    case INPUT_JOY_BUTTON:
      if (!JoystickNumber(e.device) || e.code < 0 || e.code >= kMaxJoyButtons) return false;
      snprintf(text, sizeof text, "JOY%d_BUTTON%d", JoystickNumber(e.device), e.code + 1);
      break;
    case INPUT_DIRECTION:
      if (!JoystickNumber(e.device) || e.code < 0 || e.code >= kMaxJoyHats || state > 8) return false;
      snprintf(text, sizeof text, "JOY%d_HAT%d_%s", JoystickNumber(e.device), e.code + 1, kDirectionNames[state]);
      break;
    default:
      return false;
  }
  *out = text;
  return true;
}

}  // namespace

int inputDirectionFromName(const char* name) {
  if (!name) return -1;
  for (int d = 0; d < 9; ++d)
    if (strcasecmp(kDirectionNames[d], name) == 0) return d;
  return -1;
}

bool inputParseName(const char* name, DeviceEventClass* out) {
  if (!name || !out) return false;
  std::string s(name);
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  int modifiers = 0;
  // Repeats until a pass finds no prefix, so their order is free: CTRL+SHIFT+KEY_A takes CTRL in
  // the first pass and SHIFT in the second. A repeated prefix just sets its bit again.
  for (bool more = true; more;) {
    more = false;
    if (TakePrefix(s, "SHIFT+")) modifiers |= FLAG_SHIFT, more = true;
    if (TakePrefix(s, "CTRL+")) modifiers |= FLAG_CTRL, more = true;
    if (TakePrefix(s, "ALT+")) modifiers |= FLAG_ALT, more = true;
  }
  // The colon keeps KEY_UP and JOY1_HAT1_UP from being read as releases.
  bool release = s.size() > 3 && s.compare(s.size() - 3, 3, ":UP") == 0;
  if (release) s.erase(s.size() - 3);
  DeviceEventClass e{};
  if (!ParseBase(s, &e)) return false;
  if (release) {
    // A wheel, axis or hat has no release to bind. Clearing the flags must come before the
    // modifiers are added: SHIFT+KEY_A:UP ends as 0x10, SHIFT+KEY_A as 0x11.
    if (!IsButtonType(e.type)) return false;
    e.flags = 0;
  }
  e.flags |= modifiers;
  *out = e;
  return true;
}

bool inputFormatName(const DeviceEventClass& e, std::string* out) {
  // Other bits, such as 0x80, have no spelling; dropping them silently would write a name that
  // parses to another record.
  if (e.flags & ~(FLAG_STATE_MASK | FLAG_MODIFIERS)) return false;
  int state = e.flags & FLAG_STATE_MASK;
  if (IsButtonType(e.type) && state > 1) return false;
  std::string base;
  if (!FormatBase(e, &base)) return false;
  std::string text;
  // The order is fixed, so ALT+SHIFT+KEY_A is written back as SHIFT+ALT+KEY_A.
  if (e.flags & FLAG_SHIFT) text += "SHIFT+";
  if (e.flags & FLAG_CTRL) text += "CTRL+";
  if (e.flags & FLAG_ALT) text += "ALT+";
  text += base;
  if (IsButtonType(e.type) && state == 0) text += ":UP";
  *out = text;
  return true;
}

// Leaves out the joystick number, so button 3 of JOY1 and of JOY2 both read "Button 3". Only a
// hat's state affects the result.
bool inputDisplayName(const DeviceEventClass& e, std::string* out) {
  char text[64];
  int state = e.flags & FLAG_STATE_MASK;
  switch (e.type) {
    case INPUT_KEY: {
      const win::KeyEntry* key = e.device == DEVICE_KEYBOARD ? win::winFindKeyByScanCode(e.code) : nullptr;
      if (!key) return false;
      *out = key->display;
      return true;
    }
    case INPUT_MOUSE_AXIS:
      if (e.device != DEVICE_MOUSE || e.code < 0 || e.code > kWheelCode) return false;
      *out = e.code == 0 ? "Axis X" : e.code == 1 ? "Axis Y" : "Wheel";
      return true;
    case INPUT_MOUSE_BUTTON:
      if (e.device != DEVICE_MOUSE || e.code < 0 || e.code >= kMouseButtons) return false;
      snprintf(text, sizeof text, "Button %d", e.code + 1);
      break;
    case INPUT_JOY_AXIS:
      if (!JoystickNumber(e.device) || e.code < 0 || e.code >= kJoyAxes) return false;
      *out = kAxisDisplay[e.code];
      return true;
    case INPUT_JOY_BUTTON:
      if (!JoystickNumber(e.device) || e.code < 0 || e.code >= kMaxJoyButtons) return false;
      snprintf(text, sizeof text, "Button %d", e.code + 1);
      break;
    case INPUT_DIRECTION:
      if (!JoystickNumber(e.device) || e.code < 0 || e.code >= kMaxJoyHats || state > 8) return false;
      snprintf(text, sizeof text, "Hat %d%s", e.code + 1, kDirectionDisplay[state]);
      break;
    default:
      return false;
  }
  *out = text;
  return true;
}

int inputCopyText(const std::string& text, char* buffer, int length) {
  // length counts the terminator: "Wheel" needs 6 bytes. Text is not cut to fit, and on failure
  // the buffer is untouched.
  if (!buffer || length <= 0 || text.size() + 1 > static_cast<size_t>(length)) return 0;
  memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

}  // namespace stickreader
