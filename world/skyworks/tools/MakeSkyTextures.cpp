// Writes the sky's sample textures (32-bit TGA with alpha) into a folder: the sun,
// its twilight frames and flares, the moon phases, a star, the horizon cloud
// bands of each cover, the cloud deck seen from above and below, and the atlas of
// cloud particles. Everything is drawn here from simple shapes and noise.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Image {
  int w, h;
  std::vector<float> px;  // r, g, b, a
  Image(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height) * 4, 0.0f) {}
  float* at(int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

bool writeTga(const Image& img, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  uint8_t header[18] = {};
  header[2] = 2;  // uncompressed true colour
  header[12] = uint8_t(img.w & 0xFF);
  header[13] = uint8_t(img.w >> 8);
  header[14] = uint8_t(img.h & 0xFF);
  header[15] = uint8_t(img.h >> 8);
  header[16] = 32;
  header[17] = 0x28;  // 8 alpha bits, first row at the top
  std::fwrite(header, 1, sizeof header, f);
  std::vector<uint8_t> row(size_t(img.w) * 4);
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      const float* p = &img.px[(size_t(y) * size_t(img.w) + size_t(x)) * 4];
      auto b = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
      row[size_t(x) * 4 + 0] = b(p[2]);
      row[size_t(x) * 4 + 1] = b(p[1]);
      row[size_t(x) * 4 + 2] = b(p[0]);
      row[size_t(x) * 4 + 3] = b(p[3]);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

// Tileable value noise of a period in cells, summed over octaves: 0..1.
float hash(int x, int y, int seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
float valueNoise(float x, float y, int period, int seed) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - float(x0), fy = y - float(y0);
  auto wrap = [&](int v) { return ((v % period) + period) % period; };
  auto s = [](float t) { return t * t * (3 - 2 * t); };
  float a = hash(wrap(x0), wrap(y0), seed), b = hash(wrap(x0 + 1), wrap(y0), seed);
  float c = hash(wrap(x0), wrap(y0 + 1), seed), d = hash(wrap(x0 + 1), wrap(y0 + 1), seed);
  float u = s(fx), v = s(fy);
  return (a + (b - a) * u) * (1 - v) + (c + (d - c) * u) * v;
}
float fbm(float u, float v, int basePeriod, int seed) {
  float sum = 0, amp = 0.5f, total = 0;
  for (int o = 0, p = basePeriod; o < 4; ++o, p *= 2, amp *= 0.5f) {
    sum += amp * valueNoise(u * float(p), v * float(p), p, seed + o);
    total += amp;
  }
  return sum / total;
}

float smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A disc of colour c with a soft rim and a glow around it.
Image disc(int size, float r, float g, float b, float radius, float glow) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (float(x) + 0.5f) / float(size) * 2 - 1, dy = (float(y) + 0.5f) / float(size) * 2 - 1;
      float d = std::sqrt(dx * dx + dy * dy);
      float core = 1 - smooth(radius - 0.04f, radius + 0.02f, d);
      float halo = glow * std::max(0.0f, 1 - d) * std::max(0.0f, 1 - d);
      float* p = img.at(x, y);
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = std::clamp(core + halo, 0.0f, 1.0f);
    }
  return img;
}

Image ring(int size) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (float(x) + 0.5f) / float(size) * 2 - 1, dy = (float(y) + 0.5f) / float(size) * 2 - 1;
      float d = std::sqrt(dx * dx + dy * dy);
      float a = std::exp(-std::pow((d - 0.7f) / 0.12f, 2.0f)) * 0.8f + std::max(0.0f, 0.6f - d) * 0.3f;
      float* p = img.at(x, y);
      p[0] = p[1] = p[2] = 1.0f;
      p[3] = a;
    }
  return img;
}

// The lit part of the moon at phase k of n (0 new, n / 2 full), with a few seas.
Image moon(int size, int k, int n) {
  Image img(size, size);
  double phase = double(k) / double(n);
  // The terminator's x at height y: cos of the phase angle across the disc.
  double c = std::cos(2 * kPi * phase);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (float(x) + 0.5f) / float(size) * 2 - 1, dy = (float(y) + 0.5f) / float(size) * 2 - 1;
      float d = std::sqrt(dx * dx + dy * dy);
      float inside = 1 - smooth(0.88f, 0.92f, d);
      float* p = img.at(x, y);
      if (inside <= 0) continue;
      double half = std::sqrt(std::max(0.0, 0.81 - double(dy) * dy));
      double t = half > 0 ? double(dx) / half : 0;  // -1 .. 1 across the disc at this height
      // Waxing: lit from the right; the lit part grows from the right edge.
      bool waxing = phase <= 0.5;
      double edge = waxing ? c : -c;
      float lit = float(waxing ? smooth(float(edge) - 0.05f, float(edge) + 0.05f, float(t))
                               : 1 - smooth(float(edge) - 0.05f, float(edge) + 0.05f, float(t)));
      float sea = fbm(dx * 0.5f + 0.5f, dy * 0.5f + 0.5f, 3, 7) > 0.55f ? 0.75f : 1.0f;
      p[0] = 0.92f * sea;
      p[1] = 0.92f * sea;
      p[2] = 0.88f * sea;
      p[3] = inside * lit;
    }
  return img;
}

// A band of clouds for the horizon: denser with the cover, fading upwards.
// The band of sector s (1 of `sectors` around the horizon) is one piece of a noise that goes on
// around the whole horizon: its first and last columns are those of its neighbours' last and
// first, so no straight edge shows where two sectors meet.
Image horizonBand(int w, int h, int cover, int sector, int sectors) {
  Image img(w, h);
  float amount = 0.15f + 0.2f * float(cover);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float u = float(x) / float(w - 1), v = float(y) / float(h);
      float around = (float(sector - 1) + u) / float(sectors);
      float n = fbm(around, v * 0.5f / float(sectors), 4 * sectors, 31);
      // v 0 is the top of the band; its bottom sits on the horizon, where the fogged ground
      // meets the sky in the fog's colour: the clouds thin out there, or the far edge of the
      // drawn ground would stand against them.
      float fade = smooth(0.0f, 0.6f, v) * (1.0f - smooth(0.75f, 1.0f, v));
      float* p = img.at(x, y);
      p[0] = p[1] = p[2] = 0.85f + 0.15f * n;
      p[3] = std::clamp((n - (1 - amount)) * 3.0f + amount * 0.5f, 0.0f, 1.0f) * fade;
    }
  return img;
}

// The cloud deck: tileable noise, bright from above, grey from below.
Image deck(int size, bool above, int cover) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float n = fbm(float(x) / float(size), float(y) / float(size), 4, 11 + cover);
      float* p = img.at(x, y);
      float l = above ? 0.8f + 0.2f * n : (cover == 4 ? 0.35f : 0.5f) + 0.25f * n;
      p[0] = l;
      p[1] = l;
      p[2] = l * (above ? 1.0f : 1.04f);
      p[3] = std::clamp(0.75f + 0.5f * n, 0.0f, 1.0f);
    }
  return img;
}

// A 4 x 4 atlas of puffs: rows from the top are edge, upper, body and base particles.
Image particles(int cell) {
  Image img(cell * 4, cell * 4);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
          float dx = (float(x) + 0.5f) / float(cell) * 2 - 1, dy = (float(y) + 0.5f) / float(cell) * 2 - 1;
          float d = std::sqrt(dx * dx + dy * dy);
          float n = fbm(float(x) / float(cell) + float(col), float(y) / float(cell) + float(row), 4, 50 + row * 4 + col);
          float a = std::clamp((1 - d) * 1.6f * (0.6f + 0.6f * n), 0.0f, 1.0f);
          float shade = 0.78f + 0.22f * (1 - (dy + 1) * 0.5f) + 0.05f * n;  // lit from above
          if (row == 3) shade *= 0.85f;  // base: darker
          float* p = img.at(col * cell + x, row * cell + y);
          p[0] = p[1] = p[2] = shade;
          p[3] = a;
        }
  return img;
}

Image star(int size) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (float(x) + 0.5f) / float(size) * 2 - 1, dy = (float(y) + 0.5f) / float(size) * 2 - 1;
      float d2 = dx * dx + dy * dy;
      float* p = img.at(x, y);
      p[0] = p[1] = p[2] = 1.0f;
      p[3] = std::exp(-d2 * 6.0f);
    }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  std::string out = argv[1];
  int failures = 0;
  auto put = [&](const Image& img, const std::string& name) {
    if (!writeTga(img, out + "/" + name)) {
      std::fprintf(stderr, "cannot write %s/%s\n", out.c_str(), name.c_str());
      ++failures;
    }
  };
  char name[64];
  put(disc(64, 1.0f, 0.98f, 0.9f, 0.45f, 0.35f), "Sun.tga");
  for (int k = 1; k <= 4; ++k) {
    std::snprintf(name, sizeof name, "TwilightSun%02d.tga", k);
    put(disc(64, 1.0f, 0.75f - 0.1f * float(k), 0.45f - 0.08f * float(k), 0.5f, 0.3f), name);
  }
  put(disc(64, 1.0f, 0.95f, 0.85f, 0.0f, 1.0f), "SunFlare.tga");
  put(ring(64), "LensFlare.tga");
  put(star(16), "Star.tga");
  for (int k = 2; k <= 28; ++k) {
    std::snprintf(name, sizeof name, "Moon%02d.tga", k);
    put(moon(64, k, 29), name);
  }
  for (int c = 1; c <= 5; ++c)
    for (int s = 1; s <= 8; ++s) {
      std::snprintf(name, sizeof name, "HorizonCloud%d_%d.tga", c, s);
      put(horizonBand(128, 32, c - 1, s, 8), name);
    }
  for (int c = 4; c <= 5; ++c) {
    std::snprintf(name, sizeof name, "CloudTop%d.tga", c);
    put(deck(64, true, c), name);
    std::snprintf(name, sizeof name, "CloudBottom%d.tga", c);
    put(deck(64, false, c), name);
  }
  put(particles(32), "CloudParticle.tga");
  return failures ? 1 : 0;
}
