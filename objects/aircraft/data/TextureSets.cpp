// The texture sets of an aircraft folder: one sub-folder each, described both by a
// "TextureSet%03d" section of the aircraft INI and by the "TextureSet" section of the
// sub-folder's own TextureSet.ini. The two are kept in step whenever the list is built.
#include "TextureSets.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Dir.h"
#include "FolderList.h"
#include "IniFile.h"
#include "PathExtras.h"
#include "SafePaths.h"
#include "Shell.h"
#include "StringBuffer.h"
#include "Text.h"
#include "TextureSetValues.h"

namespace {

constexpr const char* kSetFile = "TextureSet.ini";
constexpr const char* kSetSection = "TextureSet";

void setName(int number, char* out, int size) { std::snprintf(out, size, "TextureSet%03d", number); }

std::vector<std::string> subfolders() { return objListSubfoldersSorted(); }

}  // namespace

int acftCopyTextureSetValues(IniFileClass& src, const char* srcSection, IniFileClass& dst, const char* dstSection) {
  return objCopyTextureSetValues(src, srcSection, dst, dstSection, {"Name", "Nation", "Squadron"}, 1);
}

int acftSyncTextureSets(IniFileClass& ini, const char* folder) {
  int changed = 0;
  const int n = ini.CountSections("TextureSet%03d");
  int deleted = 0;
  std::vector<std::string> directories;
  for (int i = 1; i <= n; ++i) {
    char section[32], dir[260];
    setName(i, section, sizeof section);
    ini.GetString(section, "Directory", "", dir, sizeof dir);
    // A set names one sub-folder of this folder and nothing else; any other text is left as
    // it stands, neither entered nor removed.
    if (!acftIsPlainName(dir)) {
      shellPrintf("Jetbody: %s [%s] Directory: \"%s\" is not one sub-folder name; the set is left alone",
                  ini.GetPath(), section, dir);
      continue;
    }
    directories.emplace_back(dir);
    if (dirChange(dir)) {
      IniFileClass set(kSetFile, 0, 0, 4096);
      if (set.SectionExists(kSetSection)) {
        changed |= acftCopyTextureSetValues(set, kSetSection, ini, section);
      } else if (acftCopyTextureSetValues(ini, section, set, kSetSection) && !set.Save(nullptr)) {
        shellPrintf("Jetbody: unable to save %s\\%s\\%s", folder, dir, kSetFile);
      }
      dirChange(folder);
    } else {
      ini.DeleteSection(section);
      directories.pop_back();
      ++deleted;
      changed = 1;
    }
  }
  const int remaining = n - deleted;
  if (deleted > 0 && remaining > 0) {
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
  std::vector<std::string> folders = subfolders();
  if (static_cast<int>(folders.size()) > remaining) {
    int next = remaining;
    for (const std::string& name : folders) {
      bool known = std::any_of(directories.begin(), directories.end(),
                               [&](const std::string& d) { return strEqual(d.c_str(), name.c_str(), 0); });
      if (known || !dirChange(name.c_str())) continue;
      if (fileExists(kSetFile, 1)) {
        IniFileClass set(kSetFile, 0, 0, 0);
        if (set.SectionExists(kSetSection)) {
          char section[32];
          setName(++next, section, sizeof section);
          ini.SetString(section, "Directory", name.c_str());
          acftCopyTextureSetValues(set, kSetSection, ini, section);
          directories.push_back(name);
          changed = 1;
        }
      }
      dirChange(folder);
    }
  }
  if (changed && !ini.Save(nullptr)) shellPrintf("Jetbody: unable to save %s; its texture sets stay as read", ini.GetPath());
  return changed;
}
