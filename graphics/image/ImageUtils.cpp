// Pixel kinds and their packing, and the image utilities that make new images.
#include <cstring>
#include <new>

#include "ImageFile.h"

namespace {

// Ties a pixel's bit count to the place of each colour channel in it. A row reaches callers
// through imgGetPixelFormat and imgInitPixelFormat, which derive the shifts and losses that
// packing and unpacking work with. There is no alpha mask, so alpha is handled apart, by
// imgPackColorAlpha.
struct KindMasks {
  int bits;
  uint32_t red, green, blue;
};

// By pixel kind code; kinds without masks describe nothing to pack with.
const KindMasks kKindMasks[] = {
    {0, 0, 0, 0},                         // unknown
    {0, 0, 0, 0},                         // P8
    {0, 0, 0, 0},                         // A8
    {0, 0, 0, 0},                         // L8
    {8, 0xE0, 0x1C, 0x03},                // R3G3B2
    {16, 0xF800, 0x07E0, 0x001F},         // R5G6B5
    {16, 0x7C00, 0x03E0, 0x001F},         // A1R5G5B5
    {16, 0x0F00, 0x00F0, 0x000F},         // A4R4G4B4
    {0, 0, 0, 0},                         // A8L8
    {24, 0xFF0000, 0x00FF00, 0x0000FF},   // R8G8B8
    {32, 0xFF0000, 0x00FF00, 0x0000FF},   // A8R8G8B8
};

// A zero mask has no set bit: shift 0 and all 8 bits lost, so it packs and unpacks to 0.
void maskShiftLoss(uint32_t mask, uint8_t* shift, uint8_t* loss) {
  // Mask 0x07E0 gives s = 5 and n = 6, so shift 5 and loss 2. Masks must be one unbroken run of
  // bits, as counting stops at the first gap.
  int s = 0, n = 0;
  // Without this test the search for the lowest set bit would never end on a zero mask.
  if (mask) {
    while (!(mask >> s & 1)) ++s;
    while (s + n < 32 && (mask >> (s + n) & 1)) ++n;
  }
  *shift = static_cast<uint8_t>(s);
  *loss = static_cast<uint8_t>(n >= 8 ? 0 : 8 - n);
}

// Only the pixel kind counts, not the class: a 24-bit TGA passes too, so its scaled or cropped
// copy is a BmpImageClass.
bool isBmpKind(int kind) { return kind == IMG_FORMAT_P8 || kind == IMG_FORMAT_R8G8B8; }

// A blank image of the source's kind (P8 keeps the palette), or null.
ImageClass* makeLike(ImageClass* source, int width, int height) {
  // A kind that neither branch takes, such as A1R5G5B5, leaves the image null, and scaling and
  // cropping then return null.
  int kind = source->GetFormat();
  ImageClass* image = nullptr;
  if (isBmpKind(kind))
    image = new (std::nothrow) BmpImageClass(width, height, source->GetDepth());
  else if (kind == IMG_FORMAT_A8R8G8B8)
    image = new (std::nothrow) TgaImageClass(width, height, 32);
  // A constructor can fail and still leave an object, so it is released here and callers need to
  // test only for null.
  if (image && !image->IsValid()) {
    image->Release();
    return nullptr;
  }
  // The pixels are copied as bare indices, so they show the same colours only with the source's
  // palette.
  if (image && kind == IMG_FORMAT_P8) memcpy(image->GetPalette(), source->GetPalette(), IMG_PALETTE_BYTES);
  return image;
}

// The offset is computed in 64 bits, so large images don't overflow int. Nothing is checked
// against the image's size: callers clip first and pass the byte count of its depth.
uint8_t* pixelAt(ImageClass* image, int x, int y, int bytes) {
  return static_cast<uint8_t*>(image->GetPixels()) + int64_t(y) * image->GetPitch() + int64_t(x) * bytes;
}

}  // namespace

void imgGetPixelFormat(PixelFormatInfo* info, int kind) {
  // The table is indexed by kind code, so its rows must stay in the order of the IMG_FORMAT codes.
  // A code outside it falls back to row 0.
  const KindMasks& k = kKindMasks[kind >= IMG_FORMAT_P8 && kind <= IMG_FORMAT_A8R8G8B8 ? kind : 0];
  imgInitPixelFormat(info, k.bits, k.red, k.green, k.blue);
}

void imgInitPixelFormat(PixelFormatInfo* info, int bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
  info->bitsPerPixel = bits;
  info->redMask = redMask;
  info->greenMask = greenMask;
  info->blueMask = blueMask;
  maskShiftLoss(redMask, &info->redShift, &info->redLoss);
  maskShiftLoss(greenMask, &info->greenShift, &info->greenLoss);
  maskShiftLoss(blueMask, &info->blueShift, &info->blueLoss);
}

// Each channel drops its low bits, then moves into place. In A1R5G5B5, 0xFF8040 becomes 31 << 10 |
// 16 << 5 | 8 = 0x7E08.
uint32_t imgPackColor(uint32_t rgb, const PixelFormatInfo* info) {
  uint32_t red = rgb >> 16 & 0xFF, green = rgb >> 8 & 0xFF, blue = rgb & 0xFF;
  return (blue >> info->blueLoss) << info->blueShift | (green >> info->greenLoss) << info->greenShift |
         (red >> info->redLoss) << info->redShift;
}

// Alpha goes to the top byte whatever the format says, so this suits 32-bit pixels only.
uint32_t imgPackColorAlpha(uint32_t rgb, uint32_t alpha, const PixelFormatInfo* info) {
  return imgPackColor(rgb, info) | alpha << 24;
}

// Lost low bits come back as zeros, so white in R5G6B5, 0xFFFF, unpacks to 0xF8FCF8. Alpha is
// dropped.
uint32_t imgUnpackColor(uint32_t pixel, const PixelFormatInfo* info) {
  uint32_t red = ((pixel & info->redMask) >> info->redShift) << info->redLoss & 0xFF;
  uint32_t green = ((pixel & info->greenMask) >> info->greenShift) << info->greenLoss & 0xFF;
  uint32_t blue = ((pixel & info->blueMask) >> info->blueShift) << info->blueLoss & 0xFF;
  return red << 16 | green << 8 | blue;
}

// Takes the nearest source pixel down and to the left, without blending: 4 columns scaled to 2 use
// columns 0 and 2, and 2 scaled to 4 use 0, 0, 1, 1.
ImageClass* imgScaleImage(ImageClass* image, int width, int height) {
  if (!image || !image->IsValid() || width < 1 || height < 1) return nullptr;
  ImageClass* scaled = makeLike(image, width, height);
  if (!scaled) return nullptr;
  int bytes = image->GetDepth() / 8;
  double rowStep = double(image->GetHeight()) / height, columnStep = double(image->GetWidth()) / width;
  for (int i = 0; i < height; ++i) {
    int sy = static_cast<int>(i * rowStep);
    for (int j = 0; j < width; ++j) {
      int sx = static_cast<int>(j * columnStep);
      memcpy(pixelAt(scaled, j, i, bytes), pixelAt(image, sx, sy, bytes), size_t(bytes));
    }
  }
  return scaled;
}

ImageClass* imgConvertTo32(ImageClass* image) {
  if (!image || !image->IsValid()) return nullptr;
  int kind = image->GetFormat();
  if (!isBmpKind(kind)) return nullptr;
  int width = image->GetWidth(), height = image->GetHeight();
  ImageClass* result = new (std::nothrow) TgaImageClass(width, height, 32);
  if (!result) return nullptr;
  if (!result->IsValid()) {
    result->Release();
    return nullptr;
  }
  PixelFormatInfo argb;
  imgGetPixelFormat(&argb, IMG_FORMAT_A8R8G8B8);
  const uint8_t* palette = static_cast<const uint8_t*>(image->GetPalette());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Either way p points at blue, green, red: a four-byte palette entry or the three-byte pixel
      // itself.
      const uint8_t* p = kind == IMG_FORMAT_P8 ? palette + 4 * *pixelAt(image, x, y, 1) : pixelAt(image, x, y, 3);
      uint32_t rgb = uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
      // Pure black becomes fully transparent and any other colour opaque: 0x000001 gives
      // 0xFF000001.
      uint32_t v = imgPackColorAlpha(rgb, rgb ? 0xFF : 0, &argb);
      uint8_t* out = pixelAt(result, x, y, 4);
      // Writing the low byte first fixes the order blue, green, red, alpha on any host.
      for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
    }
  return result;
}

ImageClass* imgCropImage(ImageClass* image, int x, int y, int width, int height) {
  if (!image || !image->IsValid()) return nullptr;
  // A negative start gives up the part outside: x = -2 with width 5 becomes x = 0 with width 3.
  if (x < 0) width += x, x = 0;
  if (y < 0) height += y, y = 0;
  // Past the right edge the remainder is zero or negative, which the size test below refuses.
  if (width > image->GetWidth() - x) width = image->GetWidth() - x;
  if (height > image->GetHeight() - y) height = image->GetHeight() - y;
  if (width < 1 || height < 1) return nullptr;
  ImageClass* crop = makeLike(image, width, height);
  if (!crop) return nullptr;
  int bytes = image->GetDepth() / 8;
  for (int row = 0; row < height; ++row)
    memcpy(pixelAt(crop, 0, row, bytes), pixelAt(image, x, y + row, bytes), size_t(width) * size_t(bytes));
  return crop;
}

int imgBlitImage(ImageClass* dst, ImageClass* src, int dstX, int dstY, int srcX, int srcY, int width, int height) {
  if (!dst || !src || !dst->IsValid() || !src->IsValid()) return 0;
  if (dst->GetFormat() != IMG_FORMAT_R8G8B8 || src->GetFormat() != IMG_FORMAT_R8G8B8) return 0;
  // What is cut from the source's left moves the target right as well: srcX = -2, dstX = 0, width
  // 5 become 0, 2 and 3, so the pixels that stay keep their places.
  if (srcX < 0) width += srcX, dstX -= srcX, srcX = 0;
  if (srcY < 0) height += srcY, dstY -= srcY, srcY = 0;
  // This comes after the source step, which may have raised dstX. It can only raise srcX, so srcX
  // stays non-negative.
  if (dstX < 0) width += dstX, srcX -= dstX, dstX = 0;
  if (dstY < 0) height += dstY, srcY -= dstY, dstY = 0;
  if (width > src->GetWidth() - srcX) width = src->GetWidth() - srcX;
  if (width > dst->GetWidth() - dstX) width = dst->GetWidth() - dstX;
  if (height > src->GetHeight() - srcY) height = src->GetHeight() - srcY;
  if (height > dst->GetHeight() - dstY) height = dst->GetHeight() - dstY;
  if (width < 1 || height < 1) return 0;
  for (int row = 0; row < height; ++row)
    memcpy(pixelAt(dst, dstX, dstY + row, 3), pixelAt(src, srcX, srcY + row, 3), size_t(width) * 3);
  return 1;
}

// Index bits are red 3, green 3, blue 2, each spread over 0 to 255: index 0x25 gives red 36, green
// 36, blue 85. The fourth byte of an entry is left as it was.
void imgMakeR3G3B2Palette(uint8_t* palette) {
  for (int i = 0; i < IMG_PALETTE_ENTRIES; ++i) {
    uint8_t* e = palette + 4 * i;
    e[0] = static_cast<uint8_t>((i & 3) * 85);
    e[1] = static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7);
    e[2] = static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7);
  }
}

int mathNextPowerOfTwo(int n) {
  // The next power would not fit in an int. Values of 1 and below give 1, 5 gives 8, and a power
  // of two gives itself.
  if (n > (1 << 30)) return 0;
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}
