/*
 * Ties SDL's physical keys to keyboard codes, names and display texts in one constant table, which
 * three lookups scan from the top. An SDL scancode becomes a code with keyScanCodeFromSdl, and
 * that code leads to the full entry with keyFindByScanCode; keyFindByName starts from the text
 * instead. Nothing changes at run time and no call depends on an earlier one. The first matching
 * row wins, so row order matters where two rows share a code.
 */
#include "KeyTable.h"

#include <SDL.h>
#include <strings.h>

namespace stickreader {

namespace {

// A PC keyboard with a US layout: the set-1 code a key sends wherever the
// layout puts its character (characters are the text manager's business).
// SDL's non-US hash key sits where a US board has backslash and sends the same code.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1, "ESCAPE", "Esc"},
    {SDL_SCANCODE_1, 2, "1", "1"},
    {SDL_SCANCODE_2, 3, "2", "2"},
    {SDL_SCANCODE_3, 4, "3", "3"},
    {SDL_SCANCODE_4, 5, "4", "4"},
    {SDL_SCANCODE_5, 6, "5", "5"},
    {SDL_SCANCODE_6, 7, "6", "6"},
    {SDL_SCANCODE_7, 8, "7", "7"},
    {SDL_SCANCODE_8, 9, "8", "8"},
    {SDL_SCANCODE_9, 10, "9", "9"},
    {SDL_SCANCODE_0, 11, "0", "0"},
    {SDL_SCANCODE_MINUS, 12, "MINUS", "-"},
    {SDL_SCANCODE_EQUALS, 13, "EQUALS", "="},
    {SDL_SCANCODE_BACKSPACE, 14, "BACKSPACE", "Backspace"},
    {SDL_SCANCODE_TAB, 15, "TAB", "Tab"},
    {SDL_SCANCODE_Q, 16, "Q", "Q"},
    {SDL_SCANCODE_W, 17, "W", "W"},
    {SDL_SCANCODE_E, 18, "E", "E"},
    {SDL_SCANCODE_R, 19, "R", "R"},
    {SDL_SCANCODE_T, 20, "T", "T"},
    {SDL_SCANCODE_Y, 21, "Y", "Y"},
    {SDL_SCANCODE_U, 22, "U", "U"},
    {SDL_SCANCODE_I, 23, "I", "I"},
    {SDL_SCANCODE_O, 24, "O", "O"},
    {SDL_SCANCODE_P, 25, "P", "P"},
    {SDL_SCANCODE_LEFTBRACKET, 26, "LBRACKET", "["},
    {SDL_SCANCODE_RIGHTBRACKET, 27, "RBRACKET", "]"},
    {SDL_SCANCODE_RETURN, 28, "ENTER", "Enter"},
    {SDL_SCANCODE_LCTRL, 29, "LCTRL", "Left Ctrl"},
    {SDL_SCANCODE_A, 30, "A", "A"},
    {SDL_SCANCODE_S, 31, "S", "S"},
    {SDL_SCANCODE_D, 32, "D", "D"},
    {SDL_SCANCODE_F, 33, "F", "F"},
    {SDL_SCANCODE_G, 34, "G", "G"},
    {SDL_SCANCODE_H, 35, "H", "H"},
    {SDL_SCANCODE_J, 36, "J", "J"},
    {SDL_SCANCODE_K, 37, "K", "K"},
    {SDL_SCANCODE_L, 38, "L", "L"},
    {SDL_SCANCODE_SEMICOLON, 39, "SEMICOLON", ";"},
    {SDL_SCANCODE_APOSTROPHE, 40, "APOSTROPHE", "'"},
    {SDL_SCANCODE_GRAVE, 41, "GRAVE", "`"},
    {SDL_SCANCODE_LSHIFT, 42, "LSHIFT", "Left Shift"},
    {SDL_SCANCODE_BACKSLASH, 43, "BACKSLASH", "\\"},
    {SDL_SCANCODE_NONUSHASH, 43, "BACKSLASH", "\\"},
    {SDL_SCANCODE_Z, 44, "Z", "Z"},
    {SDL_SCANCODE_X, 45, "X", "X"},
    {SDL_SCANCODE_C, 46, "C", "C"},
    {SDL_SCANCODE_V, 47, "V", "V"},
    {SDL_SCANCODE_B, 48, "B", "B"},
    {SDL_SCANCODE_N, 49, "N", "N"},
    {SDL_SCANCODE_M, 50, "M", "M"},
    {SDL_SCANCODE_COMMA, 51, "COMMA", ","},
    {SDL_SCANCODE_PERIOD, 52, "PERIOD", "."},
    {SDL_SCANCODE_SLASH, 53, "SLASH", "/"},
    {SDL_SCANCODE_RSHIFT, 54, "RSHIFT", "Right Shift"},
    {SDL_SCANCODE_KP_MULTIPLY, 55, "PAD_MULTIPLY", "Pad *"},
    {SDL_SCANCODE_LALT, 56, "LALT", "Left Alt"},
    {SDL_SCANCODE_SPACE, 57, "SPACE", "Space"},
    {SDL_SCANCODE_CAPSLOCK, 58, "CAPSLOCK", "Caps Lock"},
    {SDL_SCANCODE_F1, 59, "F1", "F1"},
    {SDL_SCANCODE_F2, 60, "F2", "F2"},
    {SDL_SCANCODE_F3, 61, "F3", "F3"},
    {SDL_SCANCODE_F4, 62, "F4", "F4"},
    {SDL_SCANCODE_F5, 63, "F5", "F5"},
    {SDL_SCANCODE_F6, 64, "F6", "F6"},
    {SDL_SCANCODE_F7, 65, "F7", "F7"},
    {SDL_SCANCODE_F8, 66, "F8", "F8"},
    {SDL_SCANCODE_F9, 67, "F9", "F9"},
    {SDL_SCANCODE_F10, 68, "F10", "F10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69, "NUMLOCK", "Num Lock"},
    {SDL_SCANCODE_SCROLLLOCK, 70, "SCROLLLOCK", "Scroll Lock"},
    {SDL_SCANCODE_KP_7, 71, "PAD_7", "Pad 7"},
    {SDL_SCANCODE_KP_8, 72, "PAD_8", "Pad 8"},
    {SDL_SCANCODE_KP_9, 73, "PAD_9", "Pad 9"},
    {SDL_SCANCODE_KP_MINUS, 74, "PAD_MINUS", "Pad -"},
    {SDL_SCANCODE_KP_4, 75, "PAD_4", "Pad 4"},
    {SDL_SCANCODE_KP_5, 76, "PAD_5", "Pad 5"},
    {SDL_SCANCODE_KP_6, 77, "PAD_6", "Pad 6"},
    {SDL_SCANCODE_KP_PLUS, 78, "PAD_PLUS", "Pad +"},
    {SDL_SCANCODE_KP_1, 79, "PAD_1", "Pad 1"},
    {SDL_SCANCODE_KP_2, 80, "PAD_2", "Pad 2"},
    {SDL_SCANCODE_KP_3, 81, "PAD_3", "Pad 3"},
    {SDL_SCANCODE_KP_0, 82, "PAD_0", "Pad 0"},
    {SDL_SCANCODE_KP_PERIOD, 83, "PAD_PERIOD", "Pad ."},
    {SDL_SCANCODE_F11, 87, "F11", "F11"},
    {SDL_SCANCODE_F12, 88, "F12", "F12"},
    {SDL_SCANCODE_KP_ENTER, 156, "PAD_ENTER", "Pad Enter"},
    {SDL_SCANCODE_RCTRL, 157, "RCTRL", "Right Ctrl"},
    {SDL_SCANCODE_KP_DIVIDE, 181, "PAD_DIVIDE", "Pad /"},
    {SDL_SCANCODE_PRINTSCREEN, 183, "PRINT", "Print Screen"},
    {SDL_SCANCODE_RALT, 184, "RALT", "Right Alt"},
    {SDL_SCANCODE_PAUSE, 197, "PAUSE", "Pause"},
    {SDL_SCANCODE_HOME, 199, "HOME", "Home"},
    {SDL_SCANCODE_UP, 200, "UP", "Up"},
    {SDL_SCANCODE_PAGEUP, 201, "PAGEUP", "Page Up"},
    {SDL_SCANCODE_LEFT, 203, "LEFT", "Left"},
    {SDL_SCANCODE_RIGHT, 205, "RIGHT", "Right"},
    {SDL_SCANCODE_END, 207, "END", "End"},
    {SDL_SCANCODE_DOWN, 208, "DOWN", "Down"},
    {SDL_SCANCODE_PAGEDOWN, 209, "PAGEDOWN", "Page Down"},
    {SDL_SCANCODE_INSERT, 210, "INSERT", "Insert"},
    {SDL_SCANCODE_DELETE, 211, "DELETE", "Delete"},
    {SDL_SCANCODE_LGUI, 219, "LWIN", "Left Windows"},
    {SDL_SCANCODE_RGUI, 220, "RWIN", "Right Windows"},
    {SDL_SCANCODE_APPLICATION, 221, "MENU", "Menu"},
};

}  // namespace

// Takes SDL's scancode, which is a key position, not its keycode, which follows the layout. The
// keypad's Enter gives 156 and the main one 28, so the two stay apart.
int keyScanCodeFromSdl(int sdlScancode) {
  // Two SDL keys may lead to one code: BACKSLASH and NONUSHASH both give 43, and the result no
  // longer tells which it was.
  for (const KeyEntry& k : kKeys)
    if (k.sdlScancode == sdlScancode) return k.scanCode;
  // No row uses code 0, so it can mean "not in the table"; passed on to keyFindByScanCode it gives
  // null.
  return 0;
}

// The result points into the static table: it stays valid for the whole run and must not be freed.
const KeyEntry* keyFindByScanCode(int scanCode) {
  // For code 43 the BACKSLASH row is found first, so the entry's sdlScancode need not be the key
  // that was pressed. Name and display text are the same in both rows.
  for (const KeyEntry& k : kKeys)
    if (k.scanCode == scanCode) return &k;
  // The codes have gaps, such as 84 to 86, so a number between two known codes can still end here
  // and callers must test for null.
  return nullptr;
}

// Searches the names, not the display texts: "escape" finds code 1, while "Esc" finds nothing. The
// name must come without a KEY_ prefix.
const KeyEntry* keyFindByName(const char* name) {
  // strcasecmp must not be given a null pointer.
  if (!name) return nullptr;
  // The whole name must match: "pad_1" finds code 79, "1" finds code 2 and "PAD" finds nothing. A
  // new row whose name differs from an earlier one only in case would never be found by name.
  for (const KeyEntry& k : kKeys)
    if (strcasecmp(k.name, name) == 0) return &k;
  return nullptr;
}

}  // namespace stickreader
