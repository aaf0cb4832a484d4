// ksparks: draws the sample particle textures from closed-form shapes, so they are reviewed
// here rather than as pixels. Each is a 64 x 64 uncompressed 32-bit TGA, rows from the top;
// the particle file's Color tints them.
//
//   ksparks <folder>     writes Puff.tga, Fire.tga, Flash.tga, Spark.tga and Tracer.tga there
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;

struct Rgba {
  double r, g, b, a;  // 0..1
};

// Smooth value noise on a small lattice: puffs look like smoke, not like discs.
double hashCell(int x, int y) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double noise(double x, double y) {
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  double fx = x - ix, fy = y - iy;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  double a = hashCell(ix, iy), b = hashCell(ix + 1, iy), c = hashCell(ix, iy + 1), d = hashCell(ix + 1, iy + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

double smooth(double edge0, double edge1, double x) {
  double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

Rgba puff(double x, double y) {
  double r = std::hypot(x, y);
  double n = 0.6 * noise(x * 4 + 7, y * 4 + 3) + 0.4 * noise(x * 9 + 1, y * 9 + 5);
  double a = (1 - smooth(0.35, 1.0, r)) * (0.55 + 0.45 * n);
  return {0.85 + 0.15 * n, 0.85 + 0.15 * n, 0.85 + 0.15 * n, a};
}

Rgba fire(double x, double y) {
  double r = std::hypot(x, y);
  double n = noise(x * 5 + 11, y * 5 + 2);
  double heat = std::clamp(1.1 - r * (0.9 + 0.4 * n), 0.0, 1.0);
  return {1.0, 0.25 + 0.75 * heat, 0.05 + 0.6 * heat * heat, (1 - smooth(0.5, 1.0, r)) * (0.7 + 0.3 * n)};
}

Rgba flash(double x, double y) {
  double r = std::hypot(x, y);
  double spikes = std::pow(std::fabs(std::cos(3 * std::atan2(y, x))), 8.0);
  double a = std::clamp((1 - smooth(0.0, 0.45, r)) + spikes * (1 - smooth(0.2, 1.0, r)), 0.0, 1.0);
  return {1.0, 0.95, 0.7 + 0.3 * (1 - r), a};
}

Rgba spark(double x, double y) {
  double r = std::hypot(x, y);
  return {1.0, 1.0, 1.0, 1 - smooth(0.15, 0.5, r)};
}

// A tracer's picture: its streak takes the middle row along its length (v 0.5), its glow the
// whole square, so a bright line across the middle and a round glow about the centre.
Rgba tracer(double x, double y) {
  double line = std::exp(-(y / 0.45) * (y / 0.45)) * (1 - smooth(0.75, 1.0, std::fabs(x)));
  double glow = 1 - smooth(0.0, 0.6, std::hypot(x, y));
  return {1.0, 0.92, 0.65, std::clamp(std::max(line, glow), 0.0, 1.0)};
}

bool writeTga(const std::string& path, const std::function<Rgba(double, double)>& shape) {
  std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                uint8_t(kSize), uint8_t(kSize >> 8), uint8_t(kSize), uint8_t(kSize >> 8),
                                32, 0x28};  // 8 alpha bits, rows from the top
  for (int j = 0; j < kSize; ++j)
    for (int i = 0; i < kSize; ++i) {
      // Pixel centres over -1..1.
      Rgba c = shape((i + 0.5) / kSize * 2 - 1, (j + 0.5) / kSize * 2 - 1);
      for (double v : {c.b, c.g, c.r, c.a}) bytes.push_back(uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
    }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ksparks <folder>\n");
    return 2;
  }
  std::string dir = argv[1];
  const std::pair<const char*, Rgba (*)(double, double)> textures[] = {
      {"Puff", puff}, {"Fire", fire}, {"Flash", flash}, {"Spark", spark}, {"Tracer", tracer}};
  for (const auto& [name, shape] : textures)
    if (!writeTga(dir + "/" + name + ".tga", shape)) {
      std::fprintf(stderr, "ksparks: cannot write %s/%s.tga\n", dir.c_str(), name);
      return 1;
    }
  return 0;
}
