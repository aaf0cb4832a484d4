/*
 * Serves the shell's directory and file requests by two routes, the file manager in g_Shell.fmg
 * and the os layer. Listing, creating and deleting go straight to the os layer; file existence,
 * file size and the directory stack need the manager; dirChange takes the manager when there is
 * one. Counting and listing share plainFiles, so they apply the same filter. The current directory
 * is state of the whole process, which dirChange, dirExists and the push and pop calls act on.
 */
#include "Dir.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Path.h"
#include "Shell.h"
#include "StringBuffer.h"
#include "Text.h"
#include "os/Os.h"

namespace {

// Splits a pattern into its directory ("." when none) and its file pattern.
void splitPattern(const char* pattern, char* directory, char* filePattern, int size) {
  const char* part = pattern;
  for (const char* p = pattern; *p; ++p)
    if (pathIsSeparator(*p)) part = p + 1;
  // The directory keeps its last separator: for "Maps\*.ini" part - pattern is 5, and the size of
  // 6 leaves room for "Maps\" and the zero. A pattern in the root thus gives "\" and not an empty
  // name.
  if (part == pattern)
    strCopy(directory, ".", size);
  else
    strCopy(directory, pattern, part - pattern + 1 < size ? static_cast<int>(part - pattern) + 1 : size);
  // A pattern that ends in a separator, such as "Maps\", asks for every name in that directory.
  strCopy(filePattern, *part ? part : "*.*", size);
}

std::vector<os::DirEntry> plainFiles(const char* pattern) {
  std::vector<os::DirEntry> files;
  if (strIsEmpty(pattern)) return files;
  char directory[KESH_MAX_PATH], filePattern[KESH_MAX_PATH];
  splitPattern(pattern, directory, filePattern, KESH_MAX_PATH);
  for (os::DirEntry& entry : os::osListDirectory(directory, filePattern))
    if (!entry.isDirectory) files.push_back(std::move(entry));
  // Listing order is the file system's; menus want the names in order.
  std::sort(files.begin(), files.end(), [](const os::DirEntry& a, const os::DirEntry& b) {
    // Names that differ only in case compare equal, and std::sort promises no order between them.
    return strCompareNoCase(a.name.c_str(), b.name.c_str()) < 0;
  });
  return files;
}

}  // namespace

char* dirGetCurrent(char* buffer, int size) {
  if (!buffer) return nullptr;
  if (size <= 0) return nullptr;
  std::string current = os::osGetCurrentDirectory();
  // Equal sizes fail too, since the zero needs a byte: a path of 10 characters takes a buffer of
  // 11.
  if (current.empty() || current.size() >= static_cast<size_t>(size)) {
    buffer[0] = 0;
    return nullptr;
  }
  for (char& c : current)
    if (c == '/') c = '\\';
  strCopy(buffer, current.c_str(), size);
  return buffer;
}

int dirCreate(const char* name) {
  if (strIsEmpty(name)) return 0;
  return os::osCreateDirectory(name) ? 1 : 0;
}

int dirChange(const char* name) {
  if (strIsEmpty(name)) return 0;
  // A failure reported by the manager is final; the direct route is not tried after it.
  if (g_Shell.fmg) return g_Shell.fmg->fmgChangeDirectory(name) ? 1 : 0;
  return os::osChangeDirectory(name) ? 1 : 0;
}

// Tests the name by really entering the directory, so the process's current directory moves for a
// moment and relative paths used meanwhile would resolve elsewhere.
int dirExists(const char* name) {
  std::string current = os::osGetCurrentDirectory();
  // Checked before any change, because without the old path there would be no way back.
  if (current.empty()) return 0;
  if (strIsEmpty(name) || !os::osChangeDirectory(name)) return 0;
  os::osChangeDirectory(current.c_str());
  return 1;
}

int dirPush() { return g_Shell.fmg ? g_Shell.fmg->fmgPushDirectory() : 0; }

void dirPop() {
  if (g_Shell.fmg) g_Shell.fmg->fmgPopDirectory();
}

int fileExists(const char* name, int diskOnly) {
  if (!g_Shell.fmg || strIsEmpty(name)) return 0;
  return g_Shell.fmg->fmgFileExists(name, diskOnly);
}

int fileGetSize(const char* name) {
  if (!g_Shell.fmg || strIsEmpty(name)) return 0;
  return g_Shell.fmg->fmgGetFileSize(name);
}

int fileCount(const char* pattern) { return static_cast<int>(plainFiles(pattern).size()); }

int fileList(StringBufferClass* buffer, const char* pattern, int stripExtension) {
  if (!buffer) return 0;
  int added = 0;
  for (const os::DirEntry& entry : plainFiles(pattern)) {
    char name[KESH_MAX_PATH];
    if (stripExtension)
      pathStripExtension(entry.name.c_str(), name, sizeof name);
    else
      strCopy(name, entry.name.c_str(), sizeof name);
    // The first refused name ends the listing; names added before it stay in the buffer and are
    // counted in the answer.
    if (!buffer->Add(name)) {
      shellPrintf("Unable to append string %s to the buffer!", name);
      break;
    }
    ++added;
  }
  return added;
}

int fileDelete(const char* name) {
  if (strIsEmpty(name)) return 0;
  return os::osDeleteFile(name) ? 1 : 0;
}
