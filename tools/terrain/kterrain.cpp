// kterrain: writes the sample terrain's height file from closed-form shapes, so the terrain
// is reviewed here rather than as bytes: a sea to the west behind a winding coast, lowland,
// hills rising to the east, and two flat airfield sites.
//
//   kterrain <terrain.INI> <height file out> [<colour file out>]
//
// The grid (SizeX, SizeY, SamplesX, SamplesY, HeightScale, HeightOffset) comes from the INI's
// [Terrain] section, so the file always matches what Landscape reads. Output: raw unsigned
// 16-bit little-endian samples, row j = 0 (the south edge) first; height = sample * scale + offset.
// The colour file: a 24-bit BMP of the ground, two pixels per sample cell, its bottom row the
// south edge: seabed, beach, fields, woods, rock and snow by height, the airfield sites pale.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// key -> value of one section, keys upper-cased; enough for our own terrain INI.
std::map<std::string, std::string> readSection(const char* path, const std::string& wanted) {
  std::map<std::string, std::string> keys;
  std::ifstream in(path);
  std::string line, section;
  auto upper = [](std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      section = upper(line.substr(1, line.find(']') - 1));
      continue;
    }
    size_t eq = line.find('=');
    if (section == upper(wanted) && eq != std::string::npos) keys[upper(line.substr(0, eq))] = line.substr(eq + 1);
  }
  return keys;
}

double smoothstep(double edge0, double edge1, double x) {
  double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// The shapes, in metres. The airfield sites: flat, an east-west strip each, blended into the
// ground around them; the first is Harjuranta Field, the second RED's Itaranta Field.
struct AirfieldSite {
  double x, y;                   // centre of the site
  double halfLength, halfWidth;  // east-west strip
  double height;
};
constexpr AirfieldSite kAirfields[] = {{24000, 20000, 2000, 500, 55}, {36000, 40000, 1500, 400, 180}};
constexpr double kAirfieldBlend = 800;  // falloff to the ground around a site

double coastX(double y) { return 14000 + 2500 * std::sin(y / 7000) + 1200 * std::sin(y / 2300 + 1); }

double groundHeight(double x, double y) {
  double s = x - coastX(y);  // metres inland
  double h = s < 0 ? 40 * (std::exp(s / 2500) - 1)   // seabed sloping to -40 m
                   : 60 * (1 - std::exp(-s / 1500));  // lowland rising to 60 m
  // Hills east of the lowland: a few round tops and a rolling ridge field.
  struct Hill {
    double x, y, height, radius;
  };
  const Hill hills[] = {{42000, 30000, 700, 5000}, {50000, 14000, 900, 6500}, {47000, 48000, 600, 4500},
                        {56000, 36000, 1100, 7000}, {36000, 52000, 400, 3500}, {60000, 56000, 800, 5000}};
  double rise = 0;
  for (const Hill& hill : hills) {
    double dx = x - hill.x, dy = y - hill.y;
    rise += hill.height * std::exp(-(dx * dx + dy * dy) / (2 * hill.radius * hill.radius));
  }
  rise += 120 * (1 + std::sin(x / 3100) * std::sin(y / 2700));
  h += rise * smoothstep(4000, 20000, s);
  // The airfields: flat over the strip, blended into the ground around it.
  for (const AirfieldSite& a : kAirfields) {
    double ox = std::max(std::fabs(x - a.x) - a.halfLength, 0.0);
    double oy = std::max(std::fabs(y - a.y) - a.halfWidth, 0.0);
    double w = 1 - smoothstep(0, kAirfieldBlend, std::sqrt(ox * ox + oy * oy));
    h += (a.height - h) * w;
  }
  return h;
}

struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The ground's colour at a point, heights above the sea (0 m).
Rgb groundColour(double x, double y) {
  struct Key {
    double height;
    Rgb colour;
  };
  const Key keys[] = {{-40, {0.30, 0.32, 0.26}}, {-2, {0.62, 0.58, 0.42}}, {4, {0.80, 0.74, 0.52}},
                      {20, {0.40, 0.56, 0.22}},  {150, {0.24, 0.42, 0.16}}, {500, {0.20, 0.32, 0.14}},
                      {900, {0.44, 0.41, 0.33}}, {1150, {0.52, 0.49, 0.44}}, {1400, {0.88, 0.88, 0.90}}};
  double h = groundHeight(x, y);
  Rgb c = keys[0].colour;
  for (size_t k = 1; k < sizeof keys / sizeof keys[0]; ++k) {
    if (h <= keys[k - 1].height) break;
    double t = (h - keys[k - 1].height) / (keys[k].height - keys[k - 1].height);
    c = mix(keys[k - 1].colour, keys[k].colour, std::clamp(t, 0.0, 1.0));
  }
  // Fields on the lowland: a patchwork of lighter and darker greens.
  if (h > 6 && h < 200) {
    double patch = std::sin(x / 900 + std::sin(y / 2900)) * std::sin(y / 700 + 2) + 0.5 * std::sin((x + y) / 1300);
    c = mix(c, patch > 0 ? Rgb{0.55, 0.62, 0.30} : Rgb{0.30, 0.45, 0.18}, 0.3 * std::min(std::fabs(patch), 1.0));
  }
  // The airfield sites: mown grass round a concrete strip along the middle.
  for (const AirfieldSite& a : kAirfields) {
    double ox = std::fabs(x - a.x) - a.halfLength, oy = std::fabs(y - a.y) - a.halfWidth;
    if (ox < 0 && oy < 0) c = std::fabs(y - a.y) < 250 ? Rgb{0.62, 0.62, 0.60} : Rgb{0.66, 0.70, 0.45};
  }
  return c;
}

bool writeColourFile(const char* path, double sizeX, double sizeY, int nx, int ny) {
  int w = 2 * (nx - 1) + 1, h = 2 * (ny - 1) + 1;
  size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  std::vector<unsigned char> bytes(54 + stride * size_t(h), 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = static_cast<unsigned char>(v >> (8 * k));
  };
  bytes[0] = 'B', bytes[1] = 'M';
  put32(2, uint32_t(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));  // bottom-up: the first row stored is the south edge
  bytes[26] = 1;
  bytes[28] = 24;
  put32(34, uint32_t(stride * size_t(h)));
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      Rgb colour = groundColour(c * sizeX / (w - 1), r * sizeY / (h - 1));
      unsigned char* p = &bytes[54 + stride * size_t(r) + 3 * size_t(c)];
      p[0] = static_cast<unsigned char>(std::lround(std::clamp(colour.b, 0.0, 1.0) * 255));
      p[1] = static_cast<unsigned char>(std::lround(std::clamp(colour.g, 0.0, 1.0) * 255));
      p[2] = static_cast<unsigned char>(std::lround(std::clamp(colour.r, 0.0, 1.0) * 255));
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: kterrain <terrain.INI> <height file out> [<colour file out>]\n");
    return 2;
  }
  auto keys = readSection(argv[1], "Terrain");
  auto number = [&](const char* key) { return keys.count(key) ? std::atof(keys[key].c_str()) : 0.0; };
  double sizeX = number("SIZEX"), sizeY = number("SIZEY"), scale = number("HEIGHTSCALE");
  double offset = number("HEIGHTOFFSET");
  int nx = int(number("SAMPLESX")), ny = int(number("SAMPLESY"));
  if (sizeX <= 0 || sizeY <= 0 || scale <= 0 || nx < 2 || ny < 2) {
    std::fprintf(stderr, "kterrain: %s needs SizeX, SizeY, SamplesX, SamplesY and HeightScale in [Terrain]\n", argv[1]);
    return 1;
  }
  std::vector<unsigned char> bytes;
  bytes.reserve(size_t(nx) * size_t(ny) * 2);
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      double h = groundHeight(i * sizeX / (nx - 1), j * sizeY / (ny - 1));
      long sample = std::lround(std::clamp((h - offset) / scale, 0.0, 65535.0));
      bytes.push_back(static_cast<unsigned char>(sample & 0xFF));
      bytes.push_back(static_cast<unsigned char>(sample >> 8));
    }
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "kterrain: unable to write %s\n", argv[2]);
    return 1;
  }
  if (argc == 4 && !writeColourFile(argv[3], sizeX, sizeY, nx, ny)) {
    std::fprintf(stderr, "kterrain: unable to write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
