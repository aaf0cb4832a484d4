/*
 * Loads a picture through the image reader into a temporary buffer, then flips its rows and swaps
 * its colour bytes into the order the terrain code reads.
 */
#include "TerrainPicture.h"

#include <utility>

#include "ImageFile.h"

int TerrainPicture::Load(const char* path) {
  m_Width = m_Height = 0;
  m_Rgb.clear();
  ImageClass* image = imgLoadImageFile(path);
  if (!image) return 0;
  const int width = image->GetWidth(), height = image->GetHeight();
  std::vector<uint8_t> bgr(size_t(width) * size_t(height) * 3);
  PixelFormatInfo format;
  imgGetPixelFormat(&format, IMG_FORMAT_R8G8B8);
  int copied = image->CopyAllToBuffer(bgr.data(), width * 3, &format);
  // Released before the copy is checked, so that neither outcome keeps the image.
  image->Release();
  if (!copied) return 0;
  // The image's rows run from the top (north); ours from the south.
  m_Rgb.resize(bgr.size());
  for (int row = 0; row < height; ++row) {
    const uint8_t* in = &bgr[size_t(row) * size_t(width) * 3];
    uint8_t* out = &m_Rgb[size_t(height - 1 - row) * size_t(width) * 3];
    for (int i = 0; i < width; ++i) {
      out[3 * i] = in[3 * i + 2];
      out[3 * i + 1] = in[3 * i + 1];
      out[3 * i + 2] = in[3 * i];
    }
  }
  // The size is set last: after a failed load it stays 0 by 0.
  m_Width = width;
  m_Height = height;
  return 1;
}
