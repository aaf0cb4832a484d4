// The texture sets of a ground type folder: one sub-folder each, described both by a
// "TextureSet%03d" section of the folder file and by the "TextureSet" section of the
// sub-folder's own TextureSet.ini. The two are kept in step whenever the type list is read.
#include <string>
#include <vector>

#include "FolderList.h"
#include "TextureSetValues.h"
#include "UnitTypes.h"

namespace {

int copyValues(IniFileClass& src, const char* srcSection, IniFileClass& dst, const char* dstSection) {
  return objCopyTextureSetValues(src, srcSection, dst, dstSection, {"Name", "Nation"}, 0);
}

// Only a folder that is gone loses its set; one that exists but cannot be entered now
// (its rights, a busy disk) keeps it for the next run.
bool removesGone(int index, int count, const std::vector<std::string>& folders, const char* dir) {
  return index == 1 && count >= 2 && !objHasSubfolder(folders, dir);
}

}  // namespace

int unitSyncTextureSets(IniFileClass& ini, const char* folder, const char* typeName) {
  const std::string who = std::string("Landunit: ") + typeName;
  return objSyncTextureSets(ini, folder, TextureSetSyncRules{who.c_str(), &copyValues, &removesGone});
}
