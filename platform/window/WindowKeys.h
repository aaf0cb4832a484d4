// Key and character codes of the window's messages: SDL's scan codes turned
// into the virtual keys and set-1 scan codes that the key messages carry, and
// text into the 8-bit code page of the system's texts.
#pragma once
#include <cstdint>

namespace win {

struct KeyInfo {
  uint8_t virtualKey;
  uint8_t scanCode;  // set 1
  bool extended;     // the E0-prefixed keys
};

// Virtual keys the window layer itself looks at.
enum : uint8_t {
  WIN_VK_BACK = 0x08,
  WIN_VK_TAB = 0x09,
  WIN_VK_RETURN = 0x0D,
  WIN_VK_SHIFT = 0x10,
  WIN_VK_CONTROL = 0x11,
  WIN_VK_MENU = 0x12,  // Alt
  WIN_VK_ESCAPE = 0x1B,
  WIN_VK_F4 = 0x73,
  WIN_VK_F10 = 0x79,
};

// False for a key the table does not know (it then sends no message).
bool winKeyFromScancode(int sdlScancode, KeyInfo* out);
// The Windows-1252 code of a Unicode code point; -1 when it has none.
int winCodePageFromCodePoint(uint32_t codePoint);

}  // namespace win
