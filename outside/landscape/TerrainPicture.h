// A picture of the terrain (height map or ground colours) read through the engine's image
// reader (BMP or TGA, through FMG) into red, green and blue bytes, row j = 0 the picture's
// bottom row: the south edge.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class TerrainPicture {
 public:
  // 1 when read; 0 with the image reader's message.
  int Load(const char* path);
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  // Red, green, blue of pixel (i, j), j counted from the south.
  const uint8_t* At(int i, int j) const { return &m_Rgb[(size_t(j) * size_t(m_Width) + size_t(i)) * 3]; }
  std::vector<uint8_t> TakePixels() { return std::move(m_Rgb); }

 private:
  int m_Width = 0, m_Height = 0;
  std::vector<uint8_t> m_Rgb;
};
