/*
 * Builds and splits path texts in buffers the caller supplies. Extension lookups go through
 * filePart, so a dot in a directory name is not taken for the start of an extension. pathCombine
 * resolves leading dot components against a copy of the base and lets pathAppend join what is
 * left; the extension functions cut or extend such a text afterwards. A null buffer or a size of 0
 * or less is handed back untouched.
 */
#include "Path.h"

#include <cstring>

#include "Text.h"

namespace {

// The file part: after the last separator.
const char* filePart(const char* path) {
  const char* part = path;
  for (const char* p = path; *p; ++p)
    if (pathIsSeparator(*p)) part = p + 1;
  return part;
}

int countsAsCurrentDirectory(const char* base) {
  return strIsEmpty(base) || strEqual(base, ".\\", 0) || strEqual(base, "./", 0);
}

// ".." on the result: drop a trailing separator, then the last component, keeping
// the separator before it so that a rooted result stays rooted.
void removeLastComponent(char* result) {
  // "C:\a\b\" first loses its trailing separator, then "b", and ends as "C:\a\"; a lone "a"
  // becomes empty.
  size_t length = std::strlen(result);
  if (length && pathIsSeparator(result[length - 1])) result[--length] = 0;
  const char* last = filePart(result);
  if (last == result)
    result[0] = 0;
  else
    result[last - result] = 0;
}

}  // namespace

int pathIsSeparator(char c) { return c == '\\' || c == '/'; }

char* pathAppend(int size, char* path, const char* name) {
  if (!path || size <= 0) return path;
  size_t length = strnlen(path, static_cast<size_t>(size));
  if (length && !pathIsSeparator(path[length - 1])) strAppend(path, "\\", size);
  strAppend(path, name, size);
  return path;
}

char* pathAppendExtension(int size, char* path, const char* extension) {
  if (!path || size <= 0 || !extension) return path;
  if (!std::strchr(filePart(extension), '.')) strAppend(path, ".", size);
  strAppend(path, extension, size);
  return path;
}

char* pathCombine(const char* base, const char* path, char* out, int size) {
  if (!out || size <= 0) return out;
  // Emptying out before base and path are read means that neither may share its buffer.
  out[0] = 0;
  if (strIsEmpty(path)) return out;
  strCopy(out, strIsEmpty(base) ? ".\\" : base, size);
  const char* rest = path;
  bool hasSeparator = std::strchr(path, '\\') || std::strchr(path, '/');
  if (hasSeparator) {
    if (countsAsCurrentDirectory(base) || std::strchr(path, ':')) return strCopy(out, path, size);
    // With base "C:\a\b" and path "..\c.txt", the first pass cuts out to "C:\a\" and moves rest to
    // "c.txt"; the second meets an ordinary component and stops, and pathAppend gives
    // "C:\a\c.txt". Only leading components are resolved, so a ".." further in stays in the text.
    for (;;) {
      const char* end = rest;
      while (*end && !pathIsSeparator(*end)) ++end;
      size_t length = static_cast<size_t>(end - rest);
      if (length == 0) {
        // A rooted path: the base does not apply.
        out[0] = 0;
        break;
      }
      bool dotDot = length == 2 && rest[0] == '.' && rest[1] == '.';
      bool dot = length == 1 && rest[0] == '.';
      if (!dotDot && !dot) break;
      if (dotDot) removeLastComponent(out);
      rest = *end ? end + 1 : end;
      // Nothing but dot components: returning here keeps pathAppend from adding a separator, so
      // "C:\a" with ".\" stays "C:\a".
      if (!*rest) return out;
    }
  }
  return pathAppend(size, out, rest);
}

char* pathGetExtension(const char* path, char* out, int size) {
  if (!out || size <= 0) return out;
  out[0] = 0;
  if (!path) return out;
  const char* dot = std::strrchr(filePart(path), '.');
  return strCopy(out, dot ? dot + 1 : "", size);
}

char* pathGetFileName(const char* path, char* out, int size) {
  if (!out || size <= 0) return out;
  return strCopy(out, path ? filePart(path) : "", size);
}

char* pathStripExtension(const char* path, char* out, int size) {
  if (!out || size <= 0) return out;
  out[0] = 0;
  if (!path) return out;
  const char* dot = std::strrchr(filePart(path), '.');
  // The cut counts from the start of path, not of the file part: "a.b\c.txt" has its last dot at
  // 5, which leaves "a.b\c".
  int length = dot ? static_cast<int>(dot - path) : static_cast<int>(std::strlen(path));
  // strCopy copies at most size - 1; a shorter size keeps the cut.
  return strCopy(out, path, length + 1 < size ? length + 1 : size);
}

char* pathReplaceExtension(const char* path, const char* extension, char* out, int size) {
  pathStripExtension(path, out, size);
  if (!strIsEmpty(extension)) pathAppendExtension(size, out, extension);
  return out;
}

char* pathCombineWithExt(const char* base, const char* path, const char* defaultExtension,
                         char* out, int size) {
  pathCombine(base, path, out, size);
  if (out && size > 0 && !strIsEmpty(defaultExtension) && !std::strchr(filePart(out), '.'))
    pathAppendExtension(size, out, defaultExtension);
  return out;
}
