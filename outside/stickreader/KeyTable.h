// The keyboard as the input records see it: SDL's scan codes turned into PC
// set-1 scan codes (extended keys + 128), with the file and display name of
// each key.
#pragma once

namespace stickreader {

struct KeyEntry {
  int sdlScancode;
  int scanCode;         // set 1, extended keys + 128
  const char* name;     // control map name without the "KEY_" prefix
  const char* display;  // shown on the remap screens
};

// 0 for an SDL scan code that no PC key matches (the key then sends nothing).
int keyScanCodeFromSdl(int sdlScancode);
// The entry of a set-1 code; null when no key has it.
const KeyEntry* keyFindByScanCode(int scanCode);
// By control map name without the prefix, any case; null when unknown.
const KeyEntry* keyFindByName(const char* name);

}  // namespace stickreader
