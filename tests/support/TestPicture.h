// The tests' one reader of pictures: a BMP or TGA file (screenshots, screen dumps, data
// pictures) read by the engine's own image reader and turned into top-down red, green and blue
// bytes. Link graphics_image.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ImageFile.h"

struct TestPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first; red, green, blue

  bool IsEmpty() const { return rgb.empty(); }
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
  // 0xRRGGBB.
  uint32_t Colour(int x, int y) const {
    const uint8_t* p = At(x, y);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// False (and an empty picture) when the file is missing or the reader refuses it. The kind
// comes from the path's extension, as for the engine.
inline bool testReadPicture(const std::string& path, TestPicture* out) {
  *out = TestPicture{};
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return false;
  ImageClass* image = imgReadImage(bytes.data(), bytes.size(), path.c_str());
  if (!image) return false;
  int width = image->GetWidth(), height = image->GetHeight();
  std::vector<uint8_t> bgr(size_t(width) * size_t(height) * 3);
  PixelFormatInfo format;
  imgGetPixelFormat(&format, IMG_FORMAT_R8G8B8);
  int copied = image->CopyAllToBuffer(bgr.data(), width * 3, &format);
  image->Release();
  if (!copied) return false;
  out->width = width;
  out->height = height;
  out->rgb.resize(bgr.size());
  for (size_t i = 0; i < bgr.size(); i += 3) {
    out->rgb[i] = bgr[i + 2];
    out->rgb[i + 1] = bgr[i + 1];
    out->rgb[i + 2] = bgr[i];
  }
  return true;
}

inline TestPicture testReadPicture(const std::string& path) {
  TestPicture picture;
  testReadPicture(path, &picture);
  return picture;
}
