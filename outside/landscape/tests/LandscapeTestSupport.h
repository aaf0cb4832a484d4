// Shared pieces of the terrain tests: a temporary folder and the bilinear reference.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tertest {

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/kesh-ter-XXXXXX";
    if (char* made = mkdtemp(pattern)) m_Path = made;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  const std::string& Path() const { return m_Path; }
  std::string File(const std::string& name) const { return m_Path + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
    std::ofstream(File(name), std::ios::binary) << bytes;
  }

 private:
  std::string m_Path;
};

// Raw little-endian 16-bit samples, as the height files hold them.
inline std::string rawSamples(const std::vector<uint16_t>& samples) {
  std::string bytes;
  for (uint16_t s : samples) {
    bytes.push_back(char(s & 0xFF));
    bytes.push_back(char(s >> 8));
  }
  return bytes;
}

// Textbook bilinear interpolation on a grid (row j = 0 first), clamped to the edges: the
// reference the terrain's heights are held to.
struct BilinearGrid {
  int nx, ny;
  double sizeX, sizeY;
  std::vector<float> h;

  double At(int i, int j) const { return h[size_t(j) * nx + i]; }
  double Height(double x, double y) const {
    double gx = std::clamp(x / sizeX * (nx - 1), 0.0, double(nx - 1));
    double gy = std::clamp(y / sizeY * (ny - 1), 0.0, double(ny - 1));
    int i = std::min(int(std::floor(gx)), nx - 2), j = std::min(int(std::floor(gy)), ny - 2);
    double u = gx - i, v = gy - j;
    return (1 - u) * (1 - v) * At(i, j) + u * (1 - v) * At(i + 1, j) + (1 - u) * v * At(i, j + 1) +
           u * v * At(i + 1, j + 1);
  }
};

}  // namespace tertest
