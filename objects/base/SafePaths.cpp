/*
 * Both checks look only at the text, never at the disk, and turn down null and empty text before
 * reading further.
 */
#include "SafePaths.h"

#include <cstring>

namespace {
bool isSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

int objIsPlainName(const char* t) {
  if (!t || !t[0] || std::strcmp(t, ".") == 0 || std::strcmp(t, "..") == 0) return 0;
  for (const char* p = t; *p; ++p)
    if (isSeparator(*p) || *p == ':') return 0;
  return 1;
}

int objIsInsidePath(const char* t) {
  if (!t || !t[0] || isSeparator(t[0]) || std::strchr(t, ':')) return 0;
  const char* part = t;
  while (*part) {
    const char* end = part;
    while (*end && !isSeparator(*end)) ++end;
    // Only a part of exactly two dots is refused, so "a/..b" passes while "a/../b" does not.
    if (end - part == 2 && part[0] == '.' && part[1] == '.') return 0;
    part = *end ? end + 1 : end;
  }
  return 1;
}
