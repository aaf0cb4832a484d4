// Shared pieces of the terrain tests: the sample flight's settings, a temporary folder and the
// reference ground.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IniFile.h"
#include "TestTemp.h"
#include "interfaces/ter.h"

namespace tertest {

// The sample flight's own settings as its start-up file in the run tree gives them, the way
// the flight engine reads them for a player who has chosen nothing: the engine's mesh limits,
// the normal scene's far clip and the terrain settings of the low detail option.
struct SampleFlightSettings {
  int maxVertexCount = 0, maxIndexCount = 0;
  float normalFarClip = 0;
  TerrainSettings terrain{};
};
inline SampleFlightSettings sampleFlightSettings() {
  SampleFlightSettings out;
  IniFileClass ini(KESH_RUN_DIR "\\Flight\\Aerocore.ini", 0, 0, 0);
  if (ini.IsNew()) return out;
  out.maxVertexCount = ini.GetInt("GraphicsSettings", "MaxVertexCount", 0);
  out.maxIndexCount = ini.GetInt("GraphicsSettings", "MaxIndexCount", 0);
  out.normalFarClip = ini.GetFloat("NormalSceneClip", "FarClipDistance", 10000.0f);
  out.terrain.horizonDistance = ini.GetFloat("LowDetailOption", "HorizonDistance", 60000.0f);
  out.terrain.detailLevel = ini.GetInt("LowDetailOption", "DetailLevel", 0);
  out.terrain.detailMeshSize = ini.GetInt("LowDetailOption", "DetailMeshSize", 0);
  out.terrain.noiseTexture = ini.GetInt("LowDetailOption", "NoiseTexture", 0);
  out.terrain.constantOne = 1;
  return out;
}

class TempDir : public TestTempDir {
 public:
  TempDir() : TestTempDir("kesh-ter") {}
  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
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

// The height at (x, y) on the plane through three points (x, y, h), by barycentric weights.
inline double planeHeight(const double p[3][3], double x, double y) {
  double det = (p[1][1] - p[2][1]) * (p[0][0] - p[2][0]) + (p[2][0] - p[1][0]) * (p[0][1] - p[2][1]);
  double w0 = ((p[1][1] - p[2][1]) * (x - p[2][0]) + (p[2][0] - p[1][0]) * (y - p[2][1])) / det;
  double w1 = ((p[2][1] - p[0][1]) * (x - p[2][0]) + (p[0][0] - p[2][0]) * (y - p[2][1])) / det;
  return w0 * p[0][2] + w1 * p[1][2] + (1 - w0 - w1) * p[2][2];
}

// A grid (row j = 0 first) whose cells are two triangles split from corner (i, j) to
// (i + 1, j + 1), clamped to the edges: the reference the terrain's heights are held to.
struct TriangleGrid {
  int nx, ny;
  double sizeX, sizeY;
  std::vector<float> h;

  double At(int i, int j) const { return h[size_t(j) * nx + i]; }
  double Height(double x, double y) const {
    double cx = sizeX / (nx - 1), cy = sizeY / (ny - 1);
    x = std::clamp(x, 0.0, sizeX);
    y = std::clamp(y, 0.0, sizeY);
    int i = std::min(int(std::floor(x / cx)), nx - 2), j = std::min(int(std::floor(y / cy)), ny - 2);
    auto corner = [&](int a, int b, double* out) {
      out[0] = a * cx;
      out[1] = b * cy;
      out[2] = At(a, b);
    };
    double p[3][3];
    corner(i, j, p[0]);
    corner(i + 1, j + 1, p[2]);
    // Below the diagonal (x - x0) / cx >= (y - y0) / cy: the triangle with corner (i + 1, j).
    if ((x - i * cx) / cx >= (y - j * cy) / cy)
      corner(i + 1, j, p[1]);
    else
      corner(i, j + 1, p[1]);
    return planeHeight(p, x, y);
  }
};

}  // namespace tertest
