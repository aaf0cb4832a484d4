// Images of the menu phase: BMP (8 and 24 bit, either row order) and TGA (16, 24 and
// 32 bit, uncompressed, any origin), read field by field; and the 24-bit BMP the screen
// dumps are written as.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pixels 0xAARRGGBB, rows from the top.
struct DspImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// The largest side we accept; keeps a bad header from asking for gigabytes.
constexpr int DSP_IMAGE_MAX_SIDE = 16384;

// A file starting "BM" is read as a BMP; any other as a TGA (which has no signature).
// False with the reason in *error for anything else.
bool dspDecodeImage(const uint8_t* data, size_t size, DspImage* out, std::string* error);
bool dspDecodeBmp(const uint8_t* data, size_t size, DspImage* out, std::string* error);
bool dspDecodeTga(const uint8_t* data, size_t size, DspImage* out, std::string* error);

// Reads the file through the file manager (disk or catalogs) and decodes it. On failure
// the debug output gets "Displaydriver: <file>: <reason>".
bool dspLoadImageFile(const char* file, DspImage* out);

// A bottom-up 24-bit BMP of the pixels (alpha dropped).
void dspEncodeBmp24(const uint32_t* pixels, int width, int height, std::vector<uint8_t>* out);
