/*
 * Reads the binary star catalogue through the shell's file manager, all or nothing: a failed load
 * leaves the list empty. Load checks the count before reserving memory, then decodes the
 * little-endian records one by one, using ClassIndex for the spectral letter.
 */
#include "StarCatalog.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "ByteOrder.h"
#include "Shell.h"

namespace skyworks {
namespace {

// A count beyond this is a damaged file, not a sky.
constexpr int32_t kMaxStars = 1 << 20;

}  // namespace

// The zero byte is sorted out first because strchr would match the string's terminator, at index 7
// and outside the 0..6 range.
int StarCatalogClass::ClassIndex(char letter) {
  const char* p = letter ? strchr("OBAFGKM", letter) : nullptr;
  return p ? static_cast<int>(p - "OBAFGKM") : 0;
}

int StarCatalogClass::Load(const char* path) {
  m_Stars.clear();
  if (!g_Shell.fmg || !path || !path[0]) return 0;
  int id = g_Shell.fmg->fmgOpenFile(path, 0);
  if (id < 0) return 0;
  uint8_t head[4];
  // Stays 0 when the header is short, so that case takes the same exit as an empty catalogue.
  int32_t count = 0;
  if (g_Shell.fmg->fmgReadFile(id, head, 4) == 4)
    count = static_cast<int32_t>(getLE32(head));
  if (count <= 0) {
    shellPrintf("Block memory of size %d not allocated...", static_cast<int>(count));
    g_Shell.fmg->fmgCloseFile(id);
    return 0;
  }
  if (count > kMaxStars) {
    shellPrintf("Unable to allocate block memory of size %d!", static_cast<int>(count));
    g_Shell.fmg->fmgCloseFile(id);
    return 0;
  }
  m_Stars.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    uint8_t r[16];
    if (g_Shell.fmg->fmgReadFile(id, r, 16) != 16) {
      shellPrintf("Star catalogue %s ends after %d of %d stars", path, static_cast<int>(i), static_cast<int>(count));
      m_Stars.clear();
      g_Shell.fmg->fmgCloseFile(id);
      return 0;
    }
    m_Stars.push_back({getLEFloat(r), getLEFloat(r + 4), getLEFloat(r + 8), ClassIndex(static_cast<char>(r[12]))});
  }
  g_Shell.fmg->fmgCloseFile(id);
  return 1;
}

}  // namespace skyworks
