/*
 * Lists the current folder's sub-folders in a fixed order and looks names up in such a list
 * without reading the disk.
 */
#include "FolderList.h"

#include <algorithm>

#include "PathExtras.h"
#include "StringBuffer.h"
#include "Text.h"
#include "interfaces/types.h"

std::vector<std::string> objListSubfoldersSorted() {
  std::vector<std::string> names;
  int n = dirCountSubdirectories();
  if (n <= 0) return names;
  StringBufferClass list;
  // Room for n names of the longest path; a failed allocation gives an empty list, just as having
  // no sub-folders does.
  if (!list.Allocate(n * KESH_MAX_PATH)) return names;
  dirListSubdirectories(&list);
  for (list.Rewind(); list.HasMore(); list.Next()) names.emplace_back(list.GetCurrent());
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int c = strCompareNoCase(a.c_str(), b.c_str());
    // Names differing in case alone, such as "Abc" and "abc", still need a fixed order.
    return c != 0 ? c < 0 : strCompare(a.c_str(), b.c_str()) < 0;
  });
  return names;
}

int objHasSubfolder(const std::vector<std::string>& folders, const char* name) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& f) { return strEqual(f.c_str(), name, 0) != 0; });
}
