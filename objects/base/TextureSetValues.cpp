#include "TextureSetValues.h"

#include <cmath>

#include "IniFile.h"
#include "Text.h"

namespace {

// GetFloat would make the key a number, which a save then writes as "%f".
float numberOf(IniFileClass& ini, const char* section, const char* key, float def) {
  IniKeyClass* k = ini.FindKey(section, key);
  return k ? k->GetFloatValue() : def;
}

}  // namespace

int objCopyTextureSetValues(IniFileClass& src, const char* srcSection, IniFileClass& dst, const char* dstSection,
                            std::initializer_list<const char*> textKeys, int caseSensitive) {
  int written = 0;
  for (const char* key : textKeys) {
    char a[260], b[260];
    src.GetString(srcSection, key, "", a, sizeof a);
    dst.GetString(dstSection, key, "", b, sizeof b);
    if (!strEqual(a, b, caseSensitive)) written |= dst.SetString(dstSection, key, a);
  }
  for (const char* key : {"Specular", "Glossiness", "Reflection"}) {
    float a = numberOf(src, srcSection, key, 0.0f), b = numberOf(dst, dstSection, key, -1.0f);
    if (!std::isfinite(a)) continue;
    if (!(std::fabs(a - b) < 0.0001f)) written |= dst.SetFloat(dstSection, key, a);
  }
  return written;
}
