/*
 * Keeps the numbered texture-set sections of a type INI in step with the TextureSet.ini files in
 * its sub-folders. The sync first walks the existing sets, copying values from the sub-folder's
 * file when it has its section and into it otherwise, then closes the gaps left by removed sets
 * and last appends sub-folders that no set names. It works through the current directory, so each
 * folder entered must be left again before the next relative step. The type INI is changed in
 * memory throughout and saved once at the end.
 */
#include "TextureSetValues.h"

#include <cmath>
#include <cstdio>

#include "Dir.h"
#include "FolderList.h"
#include "IniFile.h"
#include "SafePaths.h"
#include "Shell.h"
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
    // A source number that is infinite or NaN is never passed on; the destination keeps what it
    // has.
    if (!std::isfinite(a)) continue;
    // The negated test is also true when the destination holds NaN, so such a value is replaced.
    if (!(std::fabs(a - b) < 0.0001f)) written |= dst.SetFloat(dstSection, key, a);
  }
  return written;
}

namespace {

constexpr const char* kSetFile = "TextureSet.ini";
constexpr const char* kSetSection = "TextureSet";

void setName(int number, char* out, int size) { std::snprintf(out, size, "TextureSet%03d", number); }

}  // namespace

int objSyncTextureSets(IniFileClass& ini, const char* folder, const TextureSetSyncRules& rules) {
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
      shellPrintf("%s %s [%s] Directory: \"%s\" is not one sub-folder name; the set is left alone", rules.who,
                  ini.GetPath(), section, dir);
      continue;
    }
    // Entered before the folder is tried, so a set the rules keep despite a missing folder still
    // counts as named; a removed set is taken out again below.
    named.emplace_back(dir);
    if (dirChange(dir)) {
      IniFileClass set(kSetFile, 0, 0, 4096);
      if (set.SectionExists(kSetSection)) {
        // The sub-folder's file wins where both sides have values. The other direction leaves
        // changed alone, because it alters only the sub-folder's file.
        changed |= rules.copyValues(set, kSetSection, ini, section);
      } else if (rules.copyValues(ini, section, set, kSetSection) && !set.Save(nullptr)) {
        shellPrintf("%s unable to save %s\\%s\\%s", rules.who, folder, dir, kSetFile);
      }
      dirChange(folder);
    } else if (!rules.removesUnentered || rules.removesUnentered(i, n, folders, dir)) {
      if (rules.removesUnentered)
        shellPrintf("%s [%s] Directory \"%s\" does not exist; the set is removed", rules.who, section, dir);
      ini.DeleteSection(section);
      named.pop_back();
      ++deleted;
      changed = 1;
    }
  }
  const int remaining = n - deleted;
  if (deleted > 0) {
    // Each gap takes the next higher section that exists, which keeps the order. With four sets
    // and the second removed, set 3 becomes 2, then set 4 becomes 3.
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
    // The sections are numbered without gaps by now, so new sets go on from the last one.
    int next = remaining;
    for (const std::string& name : folders) {
      // The name test comes first so that a folder already named is not entered; when entering
      // fails there is nothing to go back from.
      if (objHasSubfolder(named, name.c_str()) || !dirChange(name.c_str())) continue;
      // Sub-folders without the file are passed over, and a file without the section uses up no
      // number.
      if (fileExists(kSetFile, 1)) {
        IniFileClass set(kSetFile, 0, 0, 0);
        if (set.SectionExists(kSetSection)) {
          char section[32];
          setName(++next, section, sizeof section);
          ini.SetString(section, "Directory", name.c_str());
          rules.copyValues(set, kSetSection, ini, section);
          named.push_back(name);
          changed = 1;
        }
      }
      dirChange(folder);
    }
  }
  // A save that fails leaves the type file as it was; the list is built all the same.
  if (changed && !ini.Save(nullptr))
    shellPrintf("%s unable to save %s; its texture sets stay as read", rules.who, ini.GetPath());
  return changed;
}
