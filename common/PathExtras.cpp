/*
 * Wraps the os layer for moving files and listing directories, and builds path text in buffers the
 * caller owns. The path routines first reject a null or zero-sized buffer, then copy the input and
 * edit that copy in place, so the source text is left alone. One helper finds where the file name
 * starts, and the routines that split a path rely on it.
 */
#include "PathExtras.h"

#include <cstring>
#include <string>
#include <vector>

#include "Path.h"
#include "StringBuffer.h"
#include "Text.h"
#include "os/Os.h"

namespace {

// Position just past the last separator (the text itself when there is none).
const char* filePart(const char* path) {
  const char* part = path;
  for (const char* p = path; *p; ++p)
    if (pathIsSeparator(*p)) part = p + 1;
  return part;
}

std::vector<std::string> subdirectories() {
  std::vector<std::string> names;
  for (const os::DirEntry& entry : os::osListDirectory(".", "*.*"))
    if (entry.isDirectory && !strEqual(entry.name.c_str(), ".", 0) && !strEqual(entry.name.c_str(), "..", 0))
      names.push_back(entry.name);
  return names;
}

}  // namespace

int fileMove(const char* newName, const char* existingName) {
  if (strIsEmpty(newName) || strIsEmpty(existingName)) return 0;
  return os::osMoveFile(existingName, newName) ? 1 : 0;
}

char* pathJoin(const char* name, const char* dir, char* out, int size) {
  if (!out || size <= 0) return out;
  strCopy(out, dir ? dir : "", size);
  if (strIsEmpty(name)) return out;
  // Characters still free once the terminator is counted; with none left, dir alone is the answer.
  int n = size - static_cast<int>(strlen(out)) - 1;
  if (n <= 0) return out;
  size_t length = strlen(out);
  // The length test comes first because an empty dir has no last character to look at.
  if (length && !pathIsSeparator(out[length - 1]) && !pathIsSeparator(name[0])) {
    strAppend(out, "\\", size);
    --n;
  }
  if (n > 0) strAppend(out, name, size);
  out[size - 1] = 0;
  return out;
}

char* pathAddDefaultExtension(const char* path, const char* ext, char* out, int size) {
  if (!out || size <= 0) return out;
  out[0] = 0;
  if (strIsEmpty(path)) return out;
  strCopy(out, path, size);
  // Only the file part is searched, so a dot in a directory name does not count as an extension.
  if (!strIsEmpty(ext) && !strchr(filePart(out), '.')) pathAppendExtension(size, out, ext);
  return out;
}

char* pathGetDirectory(const char* path, char* out, int size) {
  if (!out || size <= 0) return out;
  out[0] = 0;
  if (strIsEmpty(path)) return out;
  strCopy(out, path, size);
  const char* part = filePart(out);
  if (part == out) return strCopy(out, ".\\", size);
  // part - 1 is the separator itself: for "maps\a.txt" part is index 5 and index 4 is cleared,
  // leaving "maps".
  out[part - out - 1] = 0;
  return out;
}

char* pathGetFileTitle(const char* path, char* out, int size) {
  if (!out || size <= 0) return out;
  out[0] = 0;
  if (strIsEmpty(path)) return out;
  strCopy(out, filePart(path), size);
  // Only the last dot cuts: "a.b.c" gives "a.b", and ".cfg" gives an empty title.
  char* dot = strrchr(out, '.');
  if (dot) *dot = 0;
  return out;
}

int dirCountSubdirectories() { return static_cast<int>(subdirectories().size()); }

int dirListSubdirectories(StringBufferClass* list) {
  std::vector<std::string> names = subdirectories();
  if (list)
    for (const std::string& name : names) list->Add(name.c_str());
  return static_cast<int>(names.size());
}
