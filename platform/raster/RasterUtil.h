// Helpers beside the device, in place of the D3DX routines the renderer used:
// pixel conversion, loading a surface from memory with filtering, textures
// fitted to the device, and the matrix product.
#pragma once
#include <cstdint>

#include "RasterDevice.h"

namespace raster {

// A pixel of the format as 0xAARRGGBB. palette: 256 entries of red, green, blue,
// flags (for P8; null reads black). Formats without alpha give alpha 255.
uint32_t decodePixel(const uint8_t* pixel, Format format, const uint8_t* palette);
// Rounds each channel down to the format's bits.
void encodePixel(uint8_t* pixel, Format format, uint32_t argb);

// Fills the whole surface from an image of srcWidth x srcHeight in srcFormat,
// rows top first: area average where the surface is smaller, linear where larger.
Result loadSurfaceFromMemory(Surface* surface, const void* src, Format srcFormat, int srcPitch,
                             const uint8_t* palette, int srcWidth, int srcHeight);

// The size is limited to what the device takes; levels 0 gives the whole chain.
Result createFittedTexture(Device* device, int width, int height, int levels, uint32_t usage, Format format,
                           Pool pool, Texture** out);

// a then b: v * a * b.
Matrix multiply(const Matrix& a, const Matrix& b);

}  // namespace raster
