/*
 * Maps alignment words to flag bits and joins one horizontal and one vertical bit into a single
 * value. CENTER with BOTTOM gives 0x1 | 0x40 = 0x41.
 */
#include "TextAlignment.h"

#include <strings.h>

#include "IniFile.h"

int iniReadHorizontalAlignment(const char* word) {
  if (!word) return ALIGN_LEFT;
  if (strcasecmp(word, "CENTER") == 0) return ALIGN_CENTER;
  if (strcasecmp(word, "RIGHT") == 0) return ALIGN_RIGHT;
  return ALIGN_LEFT;
}

int iniReadVerticalAlignment(const char* word) {
  if (!word) return ALIGN_TOP;
  if (strcasecmp(word, "CENTER") == 0) return ALIGN_VCENTER;
  if (strcasecmp(word, "BOTTOM") == 0) return ALIGN_BOTTOM;
  return ALIGN_TOP;
}

int iniReadTextAlignment(int* flags, IniFileClass* ini, const char* section) {
  // Both start empty so that a null ini still yields left and top, 0x22.
  char horizontal[260] = "";
  char vertical[260] = "";
  if (ini) {
    ini->GetString(section, "HorizontalAlignment", "", horizontal, sizeof horizontal);
    ini->GetString(section, "VerticalAlignment", "", vertical, sizeof vertical);
  }
  if (flags) *flags = iniReadHorizontalAlignment(horizontal) | iniReadVerticalAlignment(vertical);
  return 1;
}
