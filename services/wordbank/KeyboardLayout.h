// KeyboardLayoutClass: which character a key types, in place of the system's
// keyboard layout calls. Keys are PC set-1 scan codes (extended keys + 128), as
// the input manager's key events carry them. The US layout is ours; while the
// video is up, the window layer tells the letters and unshifted characters of
// the layout in force.
#pragma once
#include <cstdint>

namespace wordbank {

class KeyboardLayoutClass {
 public:
  static constexpr int kShift = 0x10, kCtrl = 0x20, kAlt = 0x40;

  // The US layout until Take() reads the one in force.
  KeyboardLayoutClass();
  // The layout in force while the video is up, else the US layout.
  void Take();
  // Sets the US layout, whatever the window layer knows.
  void SetUnitedStates();

  // 'A'..'Z' for letter keys, another non-zero value for other typing keys, 0 for none.
  int GetVirtualKey(int scanCode) const;
  // The printable character (32..126) the key types with the event's modifier
  // flags, or 0. Ctrl (alone or with Alt) types none; Alt alone is ignored.
  char GetCharacter(int scanCode, int flags) const;

 private:
  struct Key {
    uint8_t virtualKey;
    char plain;
    char shifted;
  };
  Key m_Keys[256];
};

}  // namespace wordbank
