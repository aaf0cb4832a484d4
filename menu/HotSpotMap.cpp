/*
 * Turns an 8-bit bitmap into a block of bytes that answers which value lies at a point. Load drops
 * the former map first, and sets the three sizes only after the pixels have arrived, so a failed
 * load leaves an empty map. Lookup relies on sizes and pixels changing together, as Load and Free
 * make them.
 */
#include "HotSpotMap.h"

#include <cstring>
#include <new>

#include "Shell.h"

namespace {

// Puts the lowest byte first whatever the machine's byte order: 0x40, 0x01, 0, 0 gives 320. The
// unsigned steps keep the shift by 24 out of the sign bit.
int32_t int32At(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
int16_t int16At(const uint8_t* p) { return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8); }

constexpr int kFileHeader = 14, kInfoHeader = 40, kPalette = 1024;

}  // namespace

int HotSpotMapClass::Load(const char* file) {
  Free();
  FMGInterface* fmg = g_Shell.fmg;
  int id = fmg && file ? fmg->fmgOpenFile(file, 0) : -1;
  if (id < 0) {
    shellPrintf("...unable to open HotSpot Image file %s!", file ? file : "");
    return 0;
  }
  // Each failure after the open returns through here, so the file is closed and no half-filled map
  // stays.
  auto fail = [&](auto... report) {
    shellPrintf(report...);
    fmg->fmgCloseFile(id);
    Free();
    return 0;
  };
  uint8_t header[kFileHeader], info[kInfoHeader];
  if (fmg->fmgReadFile(id, header, kFileHeader) != kFileHeader) return fail("...error reading HotSpot Image file header!");
  if (fmg->fmgReadFile(id, info, kInfoHeader) != kInfoHeader) return fail("...error reading HotSpot Image file info!");
  int32_t width = int32At(info + 4), height = int32At(info + 8);
  int bits = int16At(info + 14);
  if (bits != 8) return fail("...HotSpot Image is %d-bit, it must be 8-bit!", bits);
  std::vector<uint8_t> palette(kPalette);
  if (fmg->fmgReadFile(id, palette.data(), kPalette) != kPalette)
    return fail("...error reading HotSpot Image file palette!");
  // The header's size is only believed within bounds and when the file holds that many rows:
  // a damaged header must not ask for gigabytes or read past the file.
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
    return fail("...HotSpot Image file %s is %d x %d, it must be 1 to %d pixels each way!", file, width, height,
                kMaxSide);
  // Rows are padded to a multiple of four bytes: a width of 5 gives (5 + 3) / 4 * 4 = 8.
  int64_t stride = (int64_t(width) + 3) / 4 * 4;
  int64_t size = stride * height;
  int64_t available = int64_t(fmg->fmgGetFileSize(file)) - (kFileHeader + kInfoHeader + kPalette);
  if (size > available) return fail("...error reading HotSpot Image file!");
  try {
    m_Pixels.assign(size_t(size), 0);
  } catch (const std::bad_alloc&) {
    return fail("...unable to allocate memory for HotSpot Image file %s, size = %d!", file, int(size));
  }
  if (fmg->fmgReadFile(id, m_Pixels.data(), int(size)) != int(size)) return fail("...error reading HotSpot Image file!");
  fmg->fmgCloseFile(id);
  m_Width = width;
  m_Height = height;
  m_Stride = int(stride);
  return 1;
}

int HotSpotMapClass::Lookup(int x, int y) const {
  // Pixel values are 0 to 255, so -1 cannot be mistaken for one.
  if (m_Pixels.empty() || x < 0 || x >= m_Width || y < 0 || y >= m_Height) return -1;
  // Rows are stored bottom-up: y = 0 is the file's last row.
  return m_Pixels[size_t(m_Height - 1 - y) * size_t(m_Stride) + size_t(x)];
}

void HotSpotMapClass::Free() {
  // Swapping with an empty vector gives the memory back; clear() may keep it reserved.
  std::vector<uint8_t>().swap(m_Pixels);
  m_Width = m_Height = m_Stride = 0;
}
