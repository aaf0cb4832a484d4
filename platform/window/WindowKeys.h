// The keyboard, once for every module: SDL's scan codes turned into the PC set-1
// scan codes that the input records carry (extended keys + 128) and the virtual
// keys of the window's key messages, with the name and display text of each key;
// the keyboard layout in force; and text in the 8-bit code page of the system's texts.
#pragma once
#include <cstdint>

namespace win {

// One key of a PC keyboard.
struct KeyEntry {
  int sdlScancode;
  int scanCode;         // set 1, extended keys + 128
  uint8_t virtualKey;   // as a US layout gives it in the key messages
  const char* name;     // control map name without the "KEY_" prefix
  const char* display;  // shown on the remap screens
};

// 0 for an SDL scan code that no PC key matches (the key then sends nothing).
int winScanCodeFromSdl(int sdlScancode);
// The entry of a set-1 code; null when no key has it.
const KeyEntry* winFindKeyByScanCode(int scanCode);
// By control map name without the prefix, any case; null when unknown.
const KeyEntry* winFindKeyByName(const char* name);

// What the layout in force makes of the key of a set-1 code: its unshifted character
// for a typing key, another key code of SDL's otherwise, 0 for no such key. -1 while
// the video is down: the layout can only be read then.
int winGetLayoutKeyCode(int scanCode);

// A key as the window's key messages carry it.
struct KeyInfo {
  uint8_t virtualKey;
  uint8_t scanCode;  // set 1, without the prefix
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
