// HotSpotMapClass: an 8-bit BMP as large as its screen whose pixel values are the ids of the
// items found there; it gives irregular click areas to a screen's items.
#pragma once
#include <cstdint>
#include <vector>

class HotSpotMapClass {
 public:
  // Largest side a map may have; the header's size is checked against the file first.
  static constexpr int kMaxSide = 8192;

  // 1, or 0 (logged) leaving no map; the file is opened through the file manager by the name
  // as given (the menu data catalog too).
  int Load(const char* file);
  // The pixel value at x, y relative to the screen's origin (y down); -1 without a map or
  // outside it.
  int Lookup(int x, int y) const;
  void Free();

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetStride() const { return m_Stride; }

 private:
  std::vector<uint8_t> m_Pixels;
  int m_Width = 0, m_Height = 0, m_Stride = 0;
};
