// Comparing an old catalog with a new one: the patch file that turns the old
// into the new, its log (.out) and the difference list (.lst) of every file
// changed since the release players start from.
#pragma once
#include <string>
#include <unordered_set>

namespace mender {

// The upper-cased names of a difference list's text. A line ends at CR, LF or
// CR LF; the list ends at its first empty line; a last line without its end
// counts.
std::unordered_set<std::string> parseDiffList(const std::string& text);

// 1 when the patch was written completely. The patch and the list are written
// to fresh files renamed over the old ones at the end, so a creation that
// stops leaves both as they were; the log says where it stopped. diffFile may
// be empty or null (no list).
int patchCreate(const char* oldCatalog, const char* newCatalog, const char* patchFile, const char* diffFile);

// Rewrites the difference list from the two catalogs; 1 when every file of the
// new catalog was compared and the list was replaced.
int diffUpdate(const char* oldCatalog, const char* newCatalog, const char* diffFile);

}  // namespace mender
