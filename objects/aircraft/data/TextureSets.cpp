// The texture sets of an aircraft folder: one sub-folder each, described both by a
// "TextureSet%03d" section of the aircraft INI and by the "TextureSet" section of the
// sub-folder's own TextureSet.ini. The two are kept in step whenever the list is built.
#include "TextureSets.h"

#include "TextureSetValues.h"

int acftCopyTextureSetValues(IniFileClass& src, const char* srcSection, IniFileClass& dst, const char* dstSection) {
  return objCopyTextureSetValues(src, srcSection, dst, dstSection, {"Name", "Nation", "Squadron"}, 1);
}

int acftSyncTextureSets(IniFileClass& ini, const char* folder) {
  // A set whose folder cannot be entered is dropped at once.
  const TextureSetSyncRules rules{"Jetbody:", &acftCopyTextureSetValues, nullptr};
  return objSyncTextureSets(ini, folder, rules);
}
