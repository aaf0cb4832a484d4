#include "KeyboardLayout.h"

#include <SDL.h>

#include <cstring>

namespace wordbank {

namespace {

struct KeyRow {
  uint8_t scanCode;  // set 1, extended + 128
  SDL_Scancode sdl;
  char plain;
  char shifted;
};

// The typing keys of a US keyboard. Keys that type control characters (Enter,
// Tab, Backspace, Escape) are left out: an entry line takes printable text only.
// The number pad types only its operators, as with Num Lock off.
constexpr KeyRow kUnitedStates[] = {
    {2, SDL_SCANCODE_1, '1', '!'},           {3, SDL_SCANCODE_2, '2', '@'},
    {4, SDL_SCANCODE_3, '3', '#'},           {5, SDL_SCANCODE_4, '4', '$'},
    {6, SDL_SCANCODE_5, '5', '%'},           {7, SDL_SCANCODE_6, '6', '^'},
    {8, SDL_SCANCODE_7, '7', '&'},           {9, SDL_SCANCODE_8, '8', '*'},
    {10, SDL_SCANCODE_9, '9', '('},          {11, SDL_SCANCODE_0, '0', ')'},
    {12, SDL_SCANCODE_MINUS, '-', '_'},      {13, SDL_SCANCODE_EQUALS, '=', '+'},
    {16, SDL_SCANCODE_Q, 'q', 'Q'},          {17, SDL_SCANCODE_W, 'w', 'W'},
    {18, SDL_SCANCODE_E, 'e', 'E'},          {19, SDL_SCANCODE_R, 'r', 'R'},
    {20, SDL_SCANCODE_T, 't', 'T'},          {21, SDL_SCANCODE_Y, 'y', 'Y'},
    {22, SDL_SCANCODE_U, 'u', 'U'},          {23, SDL_SCANCODE_I, 'i', 'I'},
    {24, SDL_SCANCODE_O, 'o', 'O'},          {25, SDL_SCANCODE_P, 'p', 'P'},
    {26, SDL_SCANCODE_LEFTBRACKET, '[', '{'}, {27, SDL_SCANCODE_RIGHTBRACKET, ']', '}'},
    {30, SDL_SCANCODE_A, 'a', 'A'},          {31, SDL_SCANCODE_S, 's', 'S'},
    {32, SDL_SCANCODE_D, 'd', 'D'},          {33, SDL_SCANCODE_F, 'f', 'F'},
    {34, SDL_SCANCODE_G, 'g', 'G'},          {35, SDL_SCANCODE_H, 'h', 'H'},
    {36, SDL_SCANCODE_J, 'j', 'J'},          {37, SDL_SCANCODE_K, 'k', 'K'},
    {38, SDL_SCANCODE_L, 'l', 'L'},          {39, SDL_SCANCODE_SEMICOLON, ';', ':'},
    {40, SDL_SCANCODE_APOSTROPHE, '\'', '"'}, {41, SDL_SCANCODE_GRAVE, '`', '~'},
    {43, SDL_SCANCODE_BACKSLASH, '\\', '|'}, {44, SDL_SCANCODE_Z, 'z', 'Z'},
    {45, SDL_SCANCODE_X, 'x', 'X'},          {46, SDL_SCANCODE_C, 'c', 'C'},
    {47, SDL_SCANCODE_V, 'v', 'V'},          {48, SDL_SCANCODE_B, 'b', 'B'},
    {49, SDL_SCANCODE_N, 'n', 'N'},          {50, SDL_SCANCODE_M, 'm', 'M'},
    {51, SDL_SCANCODE_COMMA, ',', '<'},      {52, SDL_SCANCODE_PERIOD, '.', '>'},
    {53, SDL_SCANCODE_SLASH, '/', '?'},      {55, SDL_SCANCODE_KP_MULTIPLY, '*', '*'},
    {57, SDL_SCANCODE_SPACE, ' ', ' '},      {74, SDL_SCANCODE_KP_MINUS, '-', '-'},
    {78, SDL_SCANCODE_KP_PLUS, '+', '+'},    {181, SDL_SCANCODE_KP_DIVIDE, '/', '/'},
};

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }
char Upper(char c) { return static_cast<char>(c - 'a' + 'A'); }

}  // namespace

KeyboardLayoutClass::KeyboardLayoutClass() { SetUnitedStates(); }

void KeyboardLayoutClass::SetUnitedStates() {
  std::memset(m_Keys, 0, sizeof m_Keys);
  for (const KeyRow& row : kUnitedStates) {
    Key& key = m_Keys[row.scanCode];
    key.plain = row.plain;
    key.shifted = row.shifted;
    key.virtualKey = static_cast<uint8_t>(IsLetter(row.plain) ? Upper(row.plain) : row.plain);
  }
}

void KeyboardLayoutClass::Take() {
  SetUnitedStates();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  for (const KeyRow& row : kUnitedStates) {
    SDL_Keycode code = SDL_GetKeyFromScancode(row.sdl);
    if (code == row.plain) continue;
    Key& key = m_Keys[row.scanCode];
    if (code >= 'a' && code <= 'z') {
      char c = static_cast<char>(code);
      key = {static_cast<uint8_t>(Upper(c)), c, Upper(c)};
    } else if (code >= 32 && code < 127) {
      // SDL names only the unshifted character; what Shift gives is unknown.
      key = {static_cast<uint8_t>(code), static_cast<char>(code), 0};
    } else {
      // Outside the 8-bit texts' printable ASCII, or no character at all.
      key = {0, 0, 0};
    }
  }
}

int KeyboardLayoutClass::GetVirtualKey(int scanCode) const {
  if (scanCode < 0 || scanCode > 255) return 0;
  return m_Keys[scanCode].virtualKey;
}

char KeyboardLayoutClass::GetCharacter(int scanCode, int flags) const {
  if (scanCode < 0 || scanCode > 255 || (flags & kCtrl)) return 0;
  const Key& key = m_Keys[scanCode];
  return (flags & kShift) ? key.shifted : key.plain;
}

}  // namespace wordbank
