// The texture sets of a ground type folder: one sub-folder each, described both by a
// "TextureSet%03d" section of the folder file and by the "TextureSet" section of the
// sub-folder's own TextureSet.ini. The two are kept in step whenever the type list is read.
#include <cstdio>
#include <string>
#include <vector>

#include "Dir.h"
#include "FolderList.h"
#include "IniFile.h"
#include "SafePaths.h"
#include "Shell.h"
#include "Text.h"
#include "TextureSetValues.h"
#include "UnitTypes.h"

namespace {

constexpr const char* kSetFile = "TextureSet.ini";
constexpr const char* kSetSection = "TextureSet";

void setName(int number, char* out, int size) { std::snprintf(out, size, "TextureSet%03d", number); }

int copyValues(IniFileClass& src, const char* srcSection, IniFileClass& dst, const char* dstSection) {
  return objCopyTextureSetValues(src, srcSection, dst, dstSection, {"Name", "Nation"}, 0);
}

}  // namespace

int unitSyncTextureSets(IniFileClass& ini, const char* folder, const char* typeName) {
  int changed = 0;
  const int n = ini.CountSections("TextureSet%03d");
  const std::vector<std::string> folders = objListSubfoldersSorted();
  std::vector<std::string> named;
  int deleted = 0;
  for (int i = 1; i <= n; ++i) {
    char section[32], dir[260];
    setName(i, section, sizeof section);
    ini.GetString(section, "Directory", "", dir, sizeof dir);
    // A set names one sub-folder of this folder and nothing else; any other text is left as
    // it stands, neither entered nor removed.
    if (!objIsPlainName(dir)) {
      shellPrintf("Landunit: %s %s [%s] Directory: \"%s\" is not one sub-folder name; the set is left alone",
                  typeName, ini.GetPath(), section, dir);
      continue;
    }
    named.emplace_back(dir);
    if (dirChange(dir)) {
      IniFileClass set(kSetFile, 0, 0, 4096);
      if (set.SectionExists(kSetSection)) {
        changed |= copyValues(set, kSetSection, ini, section);
      } else if (copyValues(ini, section, set, kSetSection) && !set.Save(nullptr)) {
        shellPrintf("Landunit: %s unable to save %s\\%s\\%s", typeName, folder, dir, kSetFile);
      }
      dirChange(folder);
    } else if (i == 1 && n >= 2 && !objHasSubfolder(folders, dir)) {
      // Only a folder that is gone loses its set; one that exists but cannot be entered now
      // (its rights, a busy disk) keeps it for the next run.
      shellPrintf("Landunit: %s [%s] Directory \"%s\" does not exist; the set is removed", typeName, section, dir);
      ini.DeleteSection(section);
      named.pop_back();
      ++deleted;
      changed = 1;
    }
  }
  const int remaining = n - deleted;
  if (deleted > 0) {
    for (int a = 1; a <= remaining; ++a) {
      char want[32];
      setName(a, want, sizeof want);
      if (ini.SectionExists(want)) continue;
      for (int b = a + 1; b <= n; ++b) {
        char from[32];
        setName(b, from, sizeof from);
        if (ini.SectionExists(from)) {
          ini.RenameSection(want, from);
          break;
        }
      }
    }
  }
  if (static_cast<int>(folders.size()) > remaining) {
    int next = remaining;
    for (const std::string& name : folders) {
      if (objHasSubfolder(named, name.c_str()) || !dirChange(name.c_str())) continue;
      if (fileExists(kSetFile, 1)) {
        IniFileClass set(kSetFile, 0, 0, 0);
        if (set.SectionExists(kSetSection)) {
          char section[32];
          setName(++next, section, sizeof section);
          ini.SetString(section, "Directory", name.c_str());
          copyValues(set, kSetSection, ini, section);
          named.push_back(name);
          changed = 1;
        }
      }
      dirChange(folder);
    }
  }
  // A save that fails leaves the folder file as it was; the list is built all the same.
  if (changed && !ini.Save(nullptr))
    shellPrintf("Landunit: %s unable to save %s; its texture sets stay as read", typeName, ini.GetPath());
  return changed;
}
