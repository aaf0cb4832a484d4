/*
 * Converts pixels between packed formats and 32-bit ARGB, and builds surface loading on top of
 * that. loadSurfaceFromMemory decodes the source into floats, resamples the rows and then the
 * columns, and only then locks the surface and encodes the result into it. Filtering works on four
 * float channels, so it needs no knowledge of either format. Texture creation within the device's
 * limits and the matrix product stand apart from this path and share no state with it.
 */
#include "RasterUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace raster {

namespace {

// Full scale of the field becomes 255.
uint32_t expand(uint32_t value, int bits) {
  // Adding max / 2 before the division rounds to nearest instead of down. With 5 bits max is 31,
  // so 16 gives (4080 + 15) / 31 = 132 and 31 gives 255.
  uint32_t max = (1u << bits) - 1;
  return (value * 255 + max / 2) / max;
}

// The parameters are unsigned 32-bit so that a byte of 128 or more can be shifted by 24 without
// overflowing a signed int. Callers must pass values of 0 to 255, as nothing is masked here.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

}  // namespace

uint32_t decodePixel(const uint8_t* p, Format format, const uint8_t* palette) {
  switch (format) {
    case Format::A8R8G8B8:
      return argb(p[3], p[2], p[1], p[0]);
    case Format::X8R8G8B8:
    case Format::R8G8B8:
      return argb(255, p[2], p[1], p[0]);
    case Format::R5G6B5: {
      // The 16-bit formats are stored low byte first. Reading byte by byte keeps this independent
      // of the host's byte order and of the pixel's alignment.
      uint32_t v = p[0] | p[1] << 8;
      return argb(255, expand(v >> 11, 5), expand((v >> 5) & 63, 6), expand(v & 31, 5));
    }
    case Format::A1R5G5B5: {
      uint32_t v = p[0] | p[1] << 8;
      return argb(v & 0x8000 ? 255 : 0, expand((v >> 10) & 31, 5), expand((v >> 5) & 31, 5), expand(v & 31, 5));
    }
    case Format::A4R4G4B4: {
      uint32_t v = p[0] | p[1] << 8;
      return argb(expand(v >> 12, 4), expand((v >> 8) & 15, 4), expand((v >> 4) & 15, 4), expand(v & 15, 4));
    }
    case Format::R3G3B2:
      return argb(255, expand(p[0] >> 5, 3), expand((p[0] >> 2) & 7, 3), expand(p[0] & 3, 2));
    case Format::P8:
      if (!palette) return argb(255, 0, 0, 0);
      // The fourth byte of a palette entry is skipped, so paletted pixels come out opaque whatever
      // it holds.
      return argb(255, palette[4 * p[0]], palette[4 * p[0] + 1], palette[4 * p[0] + 2]);
    case Format::A8:
      return argb(p[0], 0, 0, 0);
    case Format::L8:
      return argb(255, p[0], p[0], p[0]);
    case Format::A8L8:
      return argb(p[1], p[0], p[0], p[0]);
    default:
      return 0;
  }
}

void encodePixel(uint8_t* p, Format format, uint32_t c) {
  uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  uint32_t v = 0;
  switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
      p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r), p[3] = uint8_t(format == Format::A8R8G8B8 ? a : 255);
      return;
    case Format::R8G8B8:
      p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
      return;
    case Format::R5G6B5:
      v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
      break;
    case Format::A1R5G5B5:
      // One bit of alpha is left, so it is a threshold: 128 and above becomes opaque, 127 and
      // below fully transparent.
      v = (a >= 128 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
      break;
    case Format::A4R4G4B4:
      v = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
      break;
    case Format::R3G3B2:
      p[0] = uint8_t((r >> 5) << 5 | (g >> 5) << 2 | (b >> 6));
      return;
    case Format::A8:
      p[0] = uint8_t(a);
      return;
    case Format::L8:
      // The weights 77, 150 and 29 add up to 256, so the shift by 8 keeps the range: white gives
      // 255 * 256 >> 8 = 255.
      p[0] = uint8_t((r * 77 + g * 150 + b * 29) >> 8);
      return;
    case Format::A8L8:
      p[0] = uint8_t((r * 77 + g * 150 + b * 29) >> 8), p[1] = uint8_t(a);
      return;
    default:
      return;
  }
  // Shared tail of the 16-bit cases, which leave the switch with break. The other cases have
  // written their bytes and return before this.
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}

namespace {

using Image = std::vector<float>;  // 4 floats a pixel: a, r, g, b

// One axis: n source samples to m destination samples, each a run of `stride` floats
// apart. Smaller: the average of the sources whose centres fall in the destination
// pixel; larger: linear between the two nearest centres.
void resampleLine(const float* src, int n, float* dst, int m, int stride) {
  for (int i = 0; i < m; ++i) {
    float acc[4] = {0, 0, 0, 0};
    if (m < n) {
      // Five samples to two: pixel 0 takes samples 0 and 1 (0 up to floor 2.5), pixel 1 takes 2, 3
      // and 4. Each run starts where the previous one ends, so no sample is dropped or counted
      // twice. The max with first + 1 keeps the divisor below from being zero.
      int first = int(std::floor(double(i) * n / m));
      int last = std::max(first + 1, int(std::floor(double(i + 1) * n / m)));
      for (int s = first; s < last && s < n; ++s)
        for (int c = 0; c < 4; ++c) acc[c] += src[s * stride + c];
      for (int c = 0; c < 4; ++c) acc[c] /= float(std::min(last, n) - first);
    } else {
      // Pixel centres lie at half positions, hence the two halves. Two samples to four: pixel 0
      // gives x = -0.25 and both indices clamp to sample 0, pixel 1 gives x = 0.25 and mixes 3/4
      // of sample 0 with 1/4 of sample 1. Equal sizes give f = 0, a plain copy.
      float x = (i + 0.5f) * n / m - 0.5f;
      int x0 = int(std::floor(x));
      float f = x - x0;
      int a = std::clamp(x0, 0, n - 1), b = std::clamp(x0 + 1, 0, n - 1);
      for (int c = 0; c < 4; ++c) acc[c] = src[a * stride + c] * (1 - f) + src[b * stride + c] * f;
    }
    for (int c = 0; c < 4; ++c) dst[i * stride + c] = acc[c];
  }
}

}  // namespace

Result loadSurfaceFromMemory(Surface* surface, const void* src, Format srcFormat, int srcPitch,
                             const uint8_t* palette, int srcWidth, int srcHeight) {
  if (!surface || !src || srcWidth <= 0 || srcHeight <= 0) return kErrInvalidCall;
  int srcBytes = formatBytes(srcFormat);
  SurfaceDesc desc = surface->GetDesc();
  int dstBytes = formatBytes(desc.format);
  if (!srcBytes || !dstBytes || desc.width <= 0 || desc.height <= 0) return kErrInvalidCall;

  Image image(size_t(srcWidth) * srcHeight * 4);
  for (int y = 0; y < srcHeight; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(src) + size_t(y) * srcPitch;
    for (int x = 0; x < srcWidth; ++x) {
      uint32_t c = decodePixel(row + x * srcBytes, srcFormat, palette);
      float* out = &image[(size_t(y) * srcWidth + x) * 4];
      out[0] = float(c >> 24), out[1] = float((c >> 16) & 0xFF), out[2] = float((c >> 8) & 0xFF),
      out[3] = float(c & 0xFF);
    }
  }
  int w = desc.width, h = desc.height;
  // The intermediate image has the new width but still the source height; the second pass then
  // changes the height.
  Image across(size_t(w) * srcHeight * 4);
  for (int y = 0; y < srcHeight; ++y)
    resampleLine(&image[size_t(y) * srcWidth * 4], srcWidth, &across[size_t(y) * w * 4], w, 4);
  Image done(size_t(w) * h * 4);
  // Neighbours in a column are a whole row apart, so the stride is w * 4 floats here against 4 in
  // the row pass.
  for (int x = 0; x < w; ++x) resampleLine(&across[size_t(x) * 4], srcHeight, &done[size_t(x) * 4], h, w * 4);

  LockedRect rect;
  Result r = surface->LockRect(&rect, 0);
  if (r != kOk) return r;
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by the pitch the lock returned, which may be larger than w * dstBytes.
    uint8_t* row = static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch;
    for (int x = 0; x < w; ++x) {
      const float* c = &done[(size_t(y) * w + x) * 4];
      auto q = [](float v) { return uint32_t(std::clamp(int(std::lround(v)), 0, 255)); };
      encodePixel(row + x * dstBytes, desc.format, argb(q(c[0]), q(c[1]), q(c[2]), q(c[3])));
    }
  }
  return surface->UnlockRect();
}

Result createFittedTexture(Device* device, int width, int height, int levels, uint32_t usage, Format format,
                           Pool pool, Texture** out) {
  if (!device || !out) return kErrInvalidCall;
  // The result of GetDeviceCaps is not checked. The caps start zeroed, and a limit of zero counts
  // as no limit.
  Caps caps = {};
  device->GetDeviceCaps(&caps);
  // Each side is limited on its own, so the proportions can change: 4096 x 1024 with a limit of
  // 2048 both ways becomes 2048 x 1024. Zero or negative sizes are raised to 1 afterwards.
  if (caps.maxTextureWidth > 0) width = std::min(width, caps.maxTextureWidth);
  if (caps.maxTextureHeight > 0) height = std::min(height, caps.maxTextureHeight);
  width = std::max(width, 1);
  height = std::max(height, 1);
  return device->CreateTexture(width, height, levels, usage, format, pool, out);
}

Matrix multiply(const Matrix& a, const Matrix& b) {
  // The cells must start at zero because the loop adds into them. Working in a separate result
  // also lets the caller assign it over a or b.
  Matrix r = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

}  // namespace raster
