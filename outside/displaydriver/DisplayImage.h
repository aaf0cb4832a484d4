// Pictures of the menu phase in the display's own form, read and written through the
// engine's image files (BMP and TGA).
#pragma once
#include <cstdint>
#include <vector>

// Pixels 0xAARRGGBB, rows from the top.
struct DspImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// The largest side we accept; keeps a bad header from asking for gigabytes.
constexpr int DSP_IMAGE_MAX_SIDE = 16384;

// Reads the file through the file manager (disk or catalogs); false when it cannot be read,
// with the image reader's message in the debug output.
bool dspLoadImageFile(const char* file, DspImage* out);

// A 24-bit BMP of the pixels (alpha dropped); false with a message when it is not written.
bool dspWriteBmp24(const char* path, const uint32_t* pixels, int width, int height);
