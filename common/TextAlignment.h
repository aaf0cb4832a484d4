// The alignment words of a font section, as one flag word for gfxDrawText:
// horizontal 1 centre, 2 left, 4 right; vertical 0x10 centre, 0x20 top, 0x40 bottom.
#pragma once

class IniFileClass;

enum : int {
  ALIGN_CENTER = 0x1,
  ALIGN_LEFT = 0x2,
  ALIGN_RIGHT = 0x4,
  ALIGN_VCENTER = 0x10,
  ALIGN_TOP = 0x20,
  ALIGN_BOTTOM = 0x40,
};

// Words compare without regard to case; an empty or unknown word is left (top).
int iniReadHorizontalAlignment(const char* word);
int iniReadVerticalAlignment(const char* word);
// HorizontalAlignment or'ed with VerticalAlignment of the section; always 1.
int iniReadTextAlignment(int* flags, IniFileClass* ini, const char* section);
