// Pixel conversion and surface loading of the device layer's helpers, on the
// recording device (plain memory).
#include <gtest/gtest.h>

#include <cstring>

#include "RasterUtil.h"
#include "RecordingDevice.h"

namespace {

using namespace raster;

// The colour is alpha, red, green, blue from the top byte down, while the pixel bytes lie low byte
// first: 1F F8 reads as 0xF81F, so red and blue are full and green is zero. Narrow channels
// stretch to the full range, as the A4R4G4B4 alpha 7 becomes 0x77. Formats without alpha decode as
// opaque.
TEST(RasterUtil, PixelKindsDecodeToFullScaleAndEncodeBack) {
  struct Case {
    Format format;
    uint8_t bytes[4];
    uint32_t argb;
  } cases[] = {
      {Format::A8R8G8B8, {0x33, 0x66, 0xCC, 0x40}, 0x40CC6633},
      {Format::R8G8B8, {0x33, 0x66, 0xCC, 0}, 0xFFCC6633},
      {Format::R5G6B5, {0x1F, 0xF8, 0, 0}, 0xFFFF00FF},
      {Format::A1R5G5B5, {0x00, 0xFC, 0, 0}, 0xFFFF0000},
      {Format::A4R4G4B4, {0x0F, 0x70, 0, 0}, 0x770000FF},
      {Format::R3G3B2, {0xE0, 0, 0, 0}, 0xFFFF0000},
      {Format::L8, {0x80, 0, 0, 0}, 0xFF808080},
      {Format::A8, {0x80, 0, 0, 0}, 0x80000000},
      {Format::A8L8, {0x10, 0x20, 0, 0}, 0x20101010},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.argb, decodePixel(c.bytes, c.format, nullptr)) << formatName(c.format);
    uint8_t out[4] = {};
    encodePixel(out, c.format, c.argb);
    // The comparison covers the pixel's own bytes, not the padding after them in the table.
    EXPECT_EQ(0, memcmp(out, c.bytes, size_t(formatBytes(c.format)))) << formatName(c.format);
  }
  const uint8_t palette[8] = {0, 0, 0, 0, 10, 20, 30, 0};  // entries red, green, blue, flags
  uint8_t index = 1;
  // Index 1 selects palette bytes 4 to 7. The flags byte there is 0 and the result is still
  // opaque, so it is not taken as alpha.
  EXPECT_EQ(0xFF0A141Eu, decodePixel(&index, Format::P8, palette));
}

TEST(RasterUtil, LoadingAveragesDownAndCopiesAtTheSameSize) {
  RecordingSystem system;
  PresentParams p;
  p.backBufferWidth = p.backBufferHeight = 8;
  p.backBufferFormat = Format::X8R8G8B8;
  Device* device = nullptr;
  ASSERT_EQ(kOk, system.CreateDevice(0, nullptr, &p, &device));
  Texture* t = nullptr;
  ASSERT_EQ(kOk, device->CreateTexture(2, 1, 1, 0, Format::A8R8G8B8, Pool::Managed, &t));
  // 4 x 2 source: left half black and white rows, right half all red.
  uint32_t src[8] = {0xFF000000, 0xFF000000, 0xFFFF0000, 0xFFFF0000,
                     0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF0000, 0xFFFF0000};
  Surface* s = t->GetSurfaceLevel(0);
  // The pitch of 16 is four pixels of four bytes. Each target pixel covers a 2 x 2 block: on the
  // left (0 + 0 + 255 + 255) / 4 is 127.5, expected as 0x80.
  ASSERT_EQ(kOk, loadSurfaceFromMemory(s, src, Format::A8R8G8B8, 16, nullptr, 4, 2));
  LockedRect r;
  s->LockRect(&r, 0);
  uint32_t out[2];
  memcpy(out, r.bits, 8);
  EXPECT_EQ(0xFF808080u, out[0]);
  EXPECT_EQ(0xFFFF0000u, out[1]);
  s->Release();
  t->Release();
  delete device;
}

}  // namespace
