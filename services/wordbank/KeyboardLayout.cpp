#include "KeyboardLayout.h"

#include <cstring>

#include "WindowKeys.h"

namespace wordbank {

namespace {

struct KeyRow {
  uint8_t scanCode;  // set 1, extended + 128
  char plain;
  char shifted;
};

// The typing keys of a US keyboard. Keys that type control characters (Enter,
// Tab, Backspace, Escape) are left out: an entry line takes printable text only.
// The number pad types only its operators, as with Num Lock off.
constexpr KeyRow kUnitedStates[] = {
    {2, '1', '!'}, {3, '2', '@'}, {4, '3', '#'}, {5, '4', '$'},
    {6, '5', '%'}, {7, '6', '^'}, {8, '7', '&'}, {9, '8', '*'},
    {10, '9', '('}, {11, '0', ')'}, {12, '-', '_'}, {13, '=', '+'},
    {16, 'q', 'Q'}, {17, 'w', 'W'}, {18, 'e', 'E'}, {19, 'r', 'R'},
    {20, 't', 'T'}, {21, 'y', 'Y'}, {22, 'u', 'U'}, {23, 'i', 'I'},
    {24, 'o', 'O'}, {25, 'p', 'P'}, {26, '[', '{'}, {27, ']', '}'},
    {30, 'a', 'A'}, {31, 's', 'S'}, {32, 'd', 'D'}, {33, 'f', 'F'},
    {34, 'g', 'G'}, {35, 'h', 'H'}, {36, 'j', 'J'}, {37, 'k', 'K'},
    {38, 'l', 'L'}, {39, ';', ':'}, {40, '\'', '"'}, {41, '`', '~'},
    {43, '\\', '|'}, {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'},
    {47, 'v', 'V'}, {48, 'b', 'B'}, {49, 'n', 'N'}, {50, 'm', 'M'},
    {51, ',', '<'}, {52, '.', '>'}, {53, '/', '?'}, {55, '*', '*'},
    {57, ' ', ' '}, {74, '-', '-'}, {78, '+', '+'}, {181, '/', '/'},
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
  for (const KeyRow& row : kUnitedStates) {
    int code = win::winGetLayoutKeyCode(row.scanCode);
    if (code < 0) return;  // the video is down: no layout to read
    if (code == row.plain) continue;
    Key& key = m_Keys[row.scanCode];
    if (code >= 'a' && code <= 'z') {
      char c = static_cast<char>(code);
      key = {static_cast<uint8_t>(Upper(c)), c, Upper(c)};
    } else if (code >= 32 && code < 127) {
      // The layout names only the unshifted character; what Shift gives is unknown.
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
