/*
 * Translates key codes between SDL, the PC set-1 numbering and the key messages through one
 * constant table, and Unicode characters into single bytes through a second, smaller one. Each key
 * lookup is a linear scan that stops at the first match, so where two rows share a code or a name,
 * their order decides which one is found. An SDL event's key goes in by its SDL code and comes out
 * as an input code or as the parts of a key message; control map names and set-1 codes lead back
 * to the whole row. Nothing here changes after start-up, and the entries handed out point into the
 * table, so callers never free them. Only the layout query depends on outside state, namely SDL's
 * running video subsystem.
 */
#include "WindowKeys.h"

#include <SDL.h>
#include <strings.h>

namespace win {

namespace {

// A PC keyboard with a US layout: the set-1 code a key sends wherever the layout
// puts its character (what a key types comes from the layout or the text events).
// SDL's non-US hash key sits where a US board has backslash and sends the same code.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1, 0x1B, "ESCAPE", "Esc"},
    {SDL_SCANCODE_1, 2, '1', "1", "1"},
    {SDL_SCANCODE_2, 3, '2', "2", "2"},
    {SDL_SCANCODE_3, 4, '3', "3", "3"},
    {SDL_SCANCODE_4, 5, '4', "4", "4"},
    {SDL_SCANCODE_5, 6, '5', "5", "5"},
    {SDL_SCANCODE_6, 7, '6', "6", "6"},
    {SDL_SCANCODE_7, 8, '7', "7", "7"},
    {SDL_SCANCODE_8, 9, '8', "8", "8"},
    {SDL_SCANCODE_9, 10, '9', "9", "9"},
    {SDL_SCANCODE_0, 11, '0', "0", "0"},
    {SDL_SCANCODE_MINUS, 12, 0xBD, "MINUS", "-"},
    {SDL_SCANCODE_EQUALS, 13, 0xBB, "EQUALS", "="},
    {SDL_SCANCODE_BACKSPACE, 14, 0x08, "BACKSPACE", "Backspace"},
    {SDL_SCANCODE_TAB, 15, 0x09, "TAB", "Tab"},
    {SDL_SCANCODE_Q, 16, 'Q', "Q", "Q"},
    {SDL_SCANCODE_W, 17, 'W', "W", "W"},
    {SDL_SCANCODE_E, 18, 'E', "E", "E"},
    {SDL_SCANCODE_R, 19, 'R', "R", "R"},
    {SDL_SCANCODE_T, 20, 'T', "T", "T"},
    {SDL_SCANCODE_Y, 21, 'Y', "Y", "Y"},
    {SDL_SCANCODE_U, 22, 'U', "U", "U"},
    {SDL_SCANCODE_I, 23, 'I', "I", "I"},
    {SDL_SCANCODE_O, 24, 'O', "O", "O"},
    {SDL_SCANCODE_P, 25, 'P', "P", "P"},
    {SDL_SCANCODE_LEFTBRACKET, 26, 0xDB, "LBRACKET", "["},
    {SDL_SCANCODE_RIGHTBRACKET, 27, 0xDD, "RBRACKET", "]"},
    {SDL_SCANCODE_RETURN, 28, 0x0D, "ENTER", "Enter"},
    {SDL_SCANCODE_LCTRL, 29, 0x11, "LCTRL", "Left Ctrl"},
    {SDL_SCANCODE_A, 30, 'A', "A", "A"},
    {SDL_SCANCODE_S, 31, 'S', "S", "S"},
    {SDL_SCANCODE_D, 32, 'D', "D", "D"},
    {SDL_SCANCODE_F, 33, 'F', "F", "F"},
    {SDL_SCANCODE_G, 34, 'G', "G", "G"},
    {SDL_SCANCODE_H, 35, 'H', "H", "H"},
    {SDL_SCANCODE_J, 36, 'J', "J", "J"},
    {SDL_SCANCODE_K, 37, 'K', "K", "K"},
    {SDL_SCANCODE_L, 38, 'L', "L", "L"},
    {SDL_SCANCODE_SEMICOLON, 39, 0xBA, "SEMICOLON", ";"},
    {SDL_SCANCODE_APOSTROPHE, 40, 0xDE, "APOSTROPHE", "'"},
    {SDL_SCANCODE_GRAVE, 41, 0xC0, "GRAVE", "`"},
    {SDL_SCANCODE_LSHIFT, 42, 0x10, "LSHIFT", "Left Shift"},
    {SDL_SCANCODE_BACKSLASH, 43, 0xDC, "BACKSLASH", "\\"},
    {SDL_SCANCODE_NONUSHASH, 43, 0xDC, "BACKSLASH", "\\"},
    {SDL_SCANCODE_Z, 44, 'Z', "Z", "Z"},
    {SDL_SCANCODE_X, 45, 'X', "X", "X"},
    {SDL_SCANCODE_C, 46, 'C', "C", "C"},
    {SDL_SCANCODE_V, 47, 'V', "V", "V"},
    {SDL_SCANCODE_B, 48, 'B', "B", "B"},
    {SDL_SCANCODE_N, 49, 'N', "N", "N"},
    {SDL_SCANCODE_M, 50, 'M', "M", "M"},
    {SDL_SCANCODE_COMMA, 51, 0xBC, "COMMA", ","},
    {SDL_SCANCODE_PERIOD, 52, 0xBE, "PERIOD", "."},
    {SDL_SCANCODE_SLASH, 53, 0xBF, "SLASH", "/"},
    {SDL_SCANCODE_RSHIFT, 54, 0x10, "RSHIFT", "Right Shift"},
    {SDL_SCANCODE_KP_MULTIPLY, 55, 0x6A, "PAD_MULTIPLY", "Pad *"},
    {SDL_SCANCODE_LALT, 56, 0x12, "LALT", "Left Alt"},
    {SDL_SCANCODE_SPACE, 57, 0x20, "SPACE", "Space"},
    {SDL_SCANCODE_CAPSLOCK, 58, 0x14, "CAPSLOCK", "Caps Lock"},
    {SDL_SCANCODE_F1, 59, 0x70, "F1", "F1"},
    {SDL_SCANCODE_F2, 60, 0x71, "F2", "F2"},
    {SDL_SCANCODE_F3, 61, 0x72, "F3", "F3"},
    {SDL_SCANCODE_F4, 62, 0x73, "F4", "F4"},
    {SDL_SCANCODE_F5, 63, 0x74, "F5", "F5"},
    {SDL_SCANCODE_F6, 64, 0x75, "F6", "F6"},
    {SDL_SCANCODE_F7, 65, 0x76, "F7", "F7"},
    {SDL_SCANCODE_F8, 66, 0x77, "F8", "F8"},
    {SDL_SCANCODE_F9, 67, 0x78, "F9", "F9"},
    {SDL_SCANCODE_F10, 68, 0x79, "F10", "F10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69, 0x90, "NUMLOCK", "Num Lock"},
    {SDL_SCANCODE_SCROLLLOCK, 70, 0x91, "SCROLLLOCK", "Scroll Lock"},
    {SDL_SCANCODE_KP_7, 71, 0x67, "PAD_7", "Pad 7"},
    {SDL_SCANCODE_KP_8, 72, 0x68, "PAD_8", "Pad 8"},
    {SDL_SCANCODE_KP_9, 73, 0x69, "PAD_9", "Pad 9"},
    {SDL_SCANCODE_KP_MINUS, 74, 0x6D, "PAD_MINUS", "Pad -"},
    {SDL_SCANCODE_KP_4, 75, 0x64, "PAD_4", "Pad 4"},
    {SDL_SCANCODE_KP_5, 76, 0x65, "PAD_5", "Pad 5"},
    {SDL_SCANCODE_KP_6, 77, 0x66, "PAD_6", "Pad 6"},
    {SDL_SCANCODE_KP_PLUS, 78, 0x6B, "PAD_PLUS", "Pad +"},
    {SDL_SCANCODE_KP_1, 79, 0x61, "PAD_1", "Pad 1"},
    {SDL_SCANCODE_KP_2, 80, 0x62, "PAD_2", "Pad 2"},
    {SDL_SCANCODE_KP_3, 81, 0x63, "PAD_3", "Pad 3"},
    {SDL_SCANCODE_KP_0, 82, 0x60, "PAD_0", "Pad 0"},
    {SDL_SCANCODE_KP_PERIOD, 83, 0x6E, "PAD_PERIOD", "Pad ."},
    {SDL_SCANCODE_NONUSBACKSLASH, 86, 0xE2, "OEM_102", "OEM 102"},
    {SDL_SCANCODE_F11, 87, 0x7A, "F11", "F11"},
    {SDL_SCANCODE_F12, 88, 0x7B, "F12", "F12"},
    {SDL_SCANCODE_KP_ENTER, 156, 0x0D, "PAD_ENTER", "Pad Enter"},
    {SDL_SCANCODE_RCTRL, 157, 0x11, "RCTRL", "Right Ctrl"},
    {SDL_SCANCODE_KP_DIVIDE, 181, 0x6F, "PAD_DIVIDE", "Pad /"},
    {SDL_SCANCODE_PRINTSCREEN, 183, 0x2C, "PRINT", "Print Screen"},
    {SDL_SCANCODE_RALT, 184, 0x12, "RALT", "Right Alt"},
    {SDL_SCANCODE_PAUSE, 197, 0x13, "PAUSE", "Pause"},
    {SDL_SCANCODE_HOME, 199, 0x24, "HOME", "Home"},
    {SDL_SCANCODE_UP, 200, 0x26, "UP", "Up"},
    {SDL_SCANCODE_PAGEUP, 201, 0x21, "PAGEUP", "Page Up"},
    {SDL_SCANCODE_LEFT, 203, 0x25, "LEFT", "Left"},
    {SDL_SCANCODE_RIGHT, 205, 0x27, "RIGHT", "Right"},
    {SDL_SCANCODE_END, 207, 0x23, "END", "End"},
    {SDL_SCANCODE_DOWN, 208, 0x28, "DOWN", "Down"},
    {SDL_SCANCODE_PAGEDOWN, 209, 0x22, "PAGEDOWN", "Page Down"},
    {SDL_SCANCODE_INSERT, 210, 0x2D, "INSERT", "Insert"},
    {SDL_SCANCODE_DELETE, 211, 0x2E, "DELETE", "Delete"},
    {SDL_SCANCODE_LGUI, 219, 0x5B, "LWIN", "Left Windows"},
    {SDL_SCANCODE_RGUI, 220, 0x5C, "RWIN", "Right Windows"},
    {SDL_SCANCODE_APPLICATION, 221, 0x5D, "MENU", "Menu"},
};

// Windows-1252 puts these characters in 0x80..0x9F where Latin-1 has controls.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Shared by both translations from SDL, so a key missing here yields neither an input code nor a
// key message. No SDL code occurs twice in the table, so row order does not matter for this
// search.
const KeyEntry* findBySdl(int sdlScancode) {
  for (const KeyEntry& k : kKeys)
    if (k.sdlScancode == sdlScancode) return &k;
  return nullptr;
}

}  // namespace

int winScanCodeFromSdl(int sdlScancode) {
  const KeyEntry* key = findBySdl(sdlScancode);
  // 0 is free to mean "no key" because the table's codes start at 1; passing that 0 on to
  // winFindKeyByScanCode gives null as well.
  return key ? key->scanCode : 0;
}

// Code 43 stands in two rows, backslash and the non-US hash key. The backslash row comes first and
// is the one answered, so swapping the two would change which SDL key this code leads back to.
const KeyEntry* winFindKeyByScanCode(int scanCode) {
  for (const KeyEntry& k : kKeys)
    if (k.scanCode == scanCode) return &k;
  return nullptr;
}

const KeyEntry* winFindKeyByName(const char* name) {
  // strcasecmp must not be given a null pointer, so a missing name is answered as an unknown one.
  if (!name) return nullptr;
  // Compares the whole control map name, not the display text: "pad_enter" finds code 156, while
  // "Pad Enter" or "KEY_TAB" finds nothing.
  for (const KeyEntry& k : kKeys)
    if (strcasecmp(k.name, name) == 0) return &k;
  return nullptr;
}

int winGetLayoutKeyCode(int scanCode) {
  // Tested before the code is looked up, so while the video is down even an unknown code answers
  // -1 rather than 0.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return -1;
  const KeyEntry* key = winFindKeyByScanCode(scanCode);
  // The set-1 code goes back to an SDL scan code, since SDL's layout map is indexed by those. On a
  // US layout code 16 becomes the Q key and then 'q', in lower case, unlike the table's virtual
  // key 'Q'. For code 43 SDL is asked about the backslash key.
  return key ? static_cast<int>(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(key->sdlScancode))) : 0;
}

// Writes to out only on success; after false it still holds whatever the caller put there.
bool winKeyFromScancode(int sdlScancode, KeyInfo* out) {
  const KeyEntry* key = findBySdl(sdlScancode);
  if (!key) return false;
  // Codes from 128 up carry the prefix mark, which the mask below strips again. Right Ctrl is 157,
  // so it is extended with code 157 - 128 = 29, the same code as Left Ctrl. Num Lock (69) and
  // Pause (197) likewise both end up as 69, and the swapped mark still tells them apart.
  bool extended = key->scanCode >= 128;
  // The key messages mark Num Lock as extended and Pause (an E1 key) as plain: the
  // reverse of the input codes, which follow the keyboard's own prefixes.
  if (sdlScancode == SDL_SCANCODE_NUMLOCKCLEAR || sdlScancode == SDL_SCANCODE_PAUSE) extended = !extended;
  *out = {key->virtualKey, static_cast<uint8_t>(key->scanCode & 0x7F), extended};
  return true;
}

int winCodePageFromCodePoint(uint32_t codePoint) {
  // ASCII and 0xA0 to 0xFF have the same number in both sets. The gap from 0x80 to 0x9F is left
  // out on purpose: those code points are control characters, match nothing in the table and end
  // at -1.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
  // The index is the offset from 0x80: U+20AC at index 0 gives 0x80, U+2019 at index 18 gives
  // 0x92. Zero entries are codes without a character and are skipped.
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] && kCp1252High[i] == codePoint) return 0x80 + i;
  return -1;
}

}  // namespace win
