/*
 * Turns BMP and TGA files into rows of 0xAARRGGBB pixels, top row first, and writes such pixels
 * back as 24-bit BMP. dspLoadImageFile reads the whole file through the shell's file manager and
 * hands the bytes to dspDecodeImage, which picks the decoder from the first two. Both decoders
 * check the header and the space the pixels need before they touch the output. A failure travels
 * back as false with a message, which the loader logs together with the file name.
 */
#include "ImageFile.h"

#include "Shell.h"

namespace {

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Built byte by byte, so neither alignment nor the machine's byte order matters. The top byte is
// widened to unsigned first, because shifting it as an int could reach the sign bit.
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
int32_t i32(const uint8_t* p) { return static_cast<int32_t>(u32(p)); }

// Returns false so that a caller can report and leave in one statement; a null error drops the
// message.
bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Five bits to eight as ImageMagick's reader does it, so both agree on every file.
uint32_t expand5(uint32_t v) { return v * 255 / 31; }

// Bounding both sides here keeps the size products in the decoders small enough for 64 bits.
bool checkSides(int64_t width, int64_t height, std::string* error) {
  if (width <= 0 || height <= 0) return fail(error, "the image has no pixels");
  if (width > DSP_IMAGE_MAX_SIDE || height > DSP_IMAGE_MAX_SIDE)
    return fail(error, "the image is " + std::to_string(width) + " x " + std::to_string(height) +
                           ", larger than we accept");
  return true;
}

}  // namespace

// A file that starts with BM is decoded as BMP only. A TGA header has no signature, so everything
// else goes to that decoder, whose field checks reject what is neither.
bool dspDecodeImage(const uint8_t* data, size_t size, DspImage* out, std::string* error) {
  if (!data || size == 0) return fail(error, "the file is empty");
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return dspDecodeBmp(data, size, out, error);
  return dspDecodeTga(data, size, out, error);
}

bool dspDecodeBmp(const uint8_t* data, size_t size, DspImage* out, std::string* error) {
  // File header (14 bytes), then an info header of at least the 40 bytes of version 3;
  // the later versions only add fields after those.
  if (size < 14 + 40 || data[0] != 'B' || data[1] != 'M') return fail(error, "not a BMP file");
  uint32_t pixelOffset = u32(data + 10);
  uint32_t infoSize = u32(data + 14);
  // Summed in 64 bits, as a huge header size would wrap around in 32 and pass the test.
  if (infoSize < 40 || 14 + uint64_t(infoSize) > size) return fail(error, "unsupported BMP header");
  int64_t width = i32(data + 18);
  // Held in 64 bits so that even the lowest 32-bit value can be negated below.
  int64_t height = i32(data + 22);
  uint16_t planes = u16(data + 26);
  uint16_t bits = u16(data + 28);
  uint32_t compression = u32(data + 30);
  uint32_t coloursUsed = u32(data + 46);
  if (planes != 1) return fail(error, "a BMP with " + std::to_string(planes) + " planes");
  if (bits != 8 && bits != 24) return fail(error, std::to_string(bits) + "-bit BMP is not supported");
  if (compression != 0) return fail(error, "compressed BMP is not supported");
  // A negative height stores the rows from the top.
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (!checkSides(width, height, error)) return false;

  uint32_t palette[256] = {};
  if (bits == 8) {
    // A count of 0 stands for the full 256 colours.
    if (coloursUsed == 0) coloursUsed = 256;
    if (coloursUsed > 256) return fail(error, "the BMP palette is too large");
    // The palette follows the info header directly, four bytes an entry in the order blue, green,
    // red and one that is ignored.
    uint64_t at = 14 + uint64_t(infoSize);
    if (at + 4ull * coloursUsed > size) return fail(error, "the BMP palette is cut short");
    for (uint32_t i = 0; i < coloursUsed; ++i) {
      const uint8_t* e = data + at + 4 * i;
      palette[i] = argb(255, e[2], e[1], e[0]);
    }
  }
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, 16 bytes for 15 used.
  uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
  if (pixelOffset + rowBytes * uint64_t(height) > size) return fail(error, "the BMP pixels are cut short");

  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->pixels.assign(size_t(width) * size_t(height), 0);
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = data + pixelOffset + row * rowBytes;
    // Rows are normally stored from the bottom, so the first one in the file becomes the last of
    // the image.
    int64_t y = topDown ? row : height - 1 - row;
    uint32_t* dst = &out->pixels[size_t(y) * size_t(width)];
    for (int64_t x = 0; x < width; ++x) {
      if (bits == 24) {
        dst[x] = argb(255, src[3 * x + 2], src[3 * x + 1], src[3 * x]);
      } else {
        // Found only while the pixels are being written, so the output may be partly filled on
        // failure and counts only when true is returned.
        if (src[x] >= coloursUsed) return fail(error, "a BMP pixel names a colour the palette lacks");
        dst[x] = palette[src[x]];
      }
    }
  }
  return true;
}

bool dspDecodeTga(const uint8_t* data, size_t size, DspImage* out, std::string* error) {
  if (size < 18) return fail(error, "not a BMP or TGA file");
  uint8_t idLength = data[0];
  uint8_t mapType = data[1];
  uint8_t imageType = data[2];
  // The map's length and entry size serve only to find where the pixels start. Entry bits round up
  // to bytes: 256 entries of 15 bits take 512.
  uint16_t mapLength = u16(data + 5);
  uint8_t mapEntryBits = data[7];
  int64_t width = u16(data + 12);
  int64_t height = u16(data + 14);
  uint8_t bits = data[16];
  uint8_t descriptor = data[17];
  if (mapType > 1) return fail(error, "not a BMP or TGA file");
  // Only uncompressed true colour is decoded; the other known types are told apart for the sake of
  // a clear message.
  switch (imageType) {
    case 2:
      break;
    case 10:
      return fail(error, "run-length compressed TGA is not supported");
    case 1:
    case 9:
      return fail(error, "colour-mapped TGA is not supported");
    case 3:
    case 11:
      return fail(error, "grey-scale TGA is not supported");
    default:
      return fail(error, "not a BMP or TGA file");
  }
  if (bits != 16 && bits != 24 && bits != 32) return fail(error, std::to_string(bits) + "-bit TGA is not supported");
  if (!checkSides(width, height, error)) return false;
  // A true-colour file may still carry a colour map; it is skipped.
  uint64_t at = 18 + uint64_t(idLength) + (mapType ? uint64_t(mapLength) * ((mapEntryBits + 7) / 8) : 0);
  uint64_t bytesPerPixel = bits / 8;
  if (at + uint64_t(width) * uint64_t(height) * bytesPerPixel > size) return fail(error, "the TGA pixels are cut short");

  // With both bits clear the file starts at the bottom left; each set bit flips one axis.
  bool fromTop = descriptor & 0x20;
  bool fromRight = descriptor & 0x10;
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->pixels.assign(size_t(width) * size_t(height), 0);
  const uint8_t* src = data + at;
  for (int64_t row = 0; row < height; ++row) {
    int64_t y = fromTop ? row : height - 1 - row;
    // The source pointer runs straight on from row to row, since TGA rows have no padding as BMP
    // rows do.
    for (int64_t col = 0; col < width; ++col, src += bytesPerPixel) {
      int64_t x = fromRight ? width - 1 - col : col;
      uint32_t pixel;
      if (bits == 16) {
        // A1 R5 G5 B5; the attribute bit is not an alpha anyone relies on.
        uint32_t v = u16(src);
        // Scaled to the full range: 31 becomes 255, and 16 becomes 4080 / 31 = 131.
        pixel = argb(255, expand5(v >> 10 & 31), expand5(v >> 5 & 31), expand5(v & 31));
      } else {
        // Only 32-bit files bring their own alpha; it is passed on as stored, and the caller
        // decides whether to use it.
        pixel = argb(bits == 32 ? src[3] : 255, src[2], src[1], src[0]);
      }
      out->pixels[size_t(y) * size_t(width) + size_t(x)] = pixel;
    }
  }
  return true;
}

bool dspLoadImageFile(const char* file, DspImage* out) {
  // A missing name fails without a message; the failures after this are logged.
  if (!file || !*file) return false;
  if (!g_Shell.fmg) {
    shellPrintf("Displaydriver: %s: no file manager", file);
    return false;
  }
  int id = g_Shell.fmg->fmgOpenFile(file, 0);
  if (id == -1) {
    shellPrintf("Displaydriver: %s: file not found", file);
    return false;
  }
  // Read to the end rather than trusting a size: catalogs and disk agree on that.
  std::vector<uint8_t> data;
  // Room for the largest accepted image at 4 bytes a pixel, plus 64 KB for headers and palette.
  const size_t kLimit = size_t(DSP_IMAGE_MAX_SIDE) * DSP_IMAGE_MAX_SIDE * 4 + 65536;
  uint8_t chunk[65536];
  for (;;) {
    int n = g_Shell.fmg->fmgReadFile(id, chunk, sizeof chunk);
    // End of file and a read error look the same here; data cut short is left to the decoders'
    // size checks.
    if (n <= 0) break;
    data.insert(data.end(), chunk, chunk + n);
    // Stops an oversized file from filling memory: at most one chunk is held beyond the limit.
    if (data.size() > kLimit) break;
  }
  g_Shell.fmg->fmgCloseFile(id);
  std::string error;
  if (data.size() > kLimit) error = "the file is larger than any image we accept";
  if (error.empty() && dspDecodeImage(data.data(), data.size(), out, &error)) return true;
  shellPrintf("Displaydriver: %s: %s", file, error.c_str());
  return false;
}

void dspEncodeBmp24(const uint32_t* pixels, int width, int height, std::vector<uint8_t>* out) {
  // Rounds the row up to a multiple of 4: width 5 gives (15 + 3) & ~3 = 16.
  uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
  uint32_t imageBytes = rowBytes * uint32_t(height);
  // 54 is the 14-byte file header plus the 40-byte info header. The zero fill also supplies the
  // fields not set below, such as no compression, and the padding at the end of rows.
  out->assign(54 + imageBytes, 0);
  uint8_t* d = out->data();
  auto put16 = [&](size_t at, uint32_t v) {
    d[at] = uint8_t(v);
    d[at + 1] = uint8_t(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  d[0] = 'B';
  d[1] = 'M';
  put32(2, 54 + imageBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, imageBytes);
  put32(38, 2835);  // 72 dpi
  put32(42, 2835);
  for (int y = 0; y < height; ++y) {
    // The height is written as positive, which means bottom row first, so the top row of the frame
    // goes to the end.
    uint8_t* row = d + 54 + size_t(height - 1 - y) * rowBytes;
    const uint32_t* src = pixels + size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      // The lowest byte of a pixel is blue, which is the order BMP stores; the alpha is dropped.
      row[3 * x] = uint8_t(src[x]);
      row[3 * x + 1] = uint8_t(src[x] >> 8);
      row[3 * x + 2] = uint8_t(src[x] >> 16);
    }
  }
}
