#include "HeightMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Path.h"
#include "Shell.h"
#include "Text.h"

namespace {

uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

int terReadWholeFile(const char* path, std::vector<unsigned char>* out) {
  if (!g_Shell.fmg) return 0;
  int size = g_Shell.fmg->fmgGetFileSize(path);
  int id = g_Shell.fmg->fmgOpenFile(path, 0);
  if (id == -1) return 0;
  out->assign(size > 0 ? size_t(size) : 0, 0);
  int got = size > 0 ? g_Shell.fmg->fmgReadFile(id, out->data(), size) : 0;
  g_Shell.fmg->fmgCloseFile(id);
  return got == size;
}

// ---- loading ----------------------------------------------------------------------------

int HeightMapClass::Load(const char* path, int samplesX, int samplesY, float scale, float offset, float sizeX,
                         float sizeY) {
  Clear();
  std::vector<unsigned char> bytes;
  if (strIsEmpty(path) || !terReadWholeFile(path, &bytes)) {
    shellPrintf("...Landscape: unable to read height map %s!", path ? path : "");
    return 0;
  }
  char extension[16];
  pathGetExtension(path, extension, sizeof extension);
  int read = strEqual(extension, "BMP", 0) ? ReadBmp(path, bytes, scale, offset)
                                           : ReadRaw(path, bytes, samplesX, samplesY, scale, offset);
  if (!read) return 0;
  m_SizeX = sizeX;
  m_SizeY = sizeY;
  m_CellX = double(sizeX) / (m_SamplesX - 1);
  m_CellY = double(sizeY) / (m_SamplesY - 1);
  return 1;
}

int HeightMapClass::ReadRaw(const char* path, const std::vector<unsigned char>& bytes, int samplesX, int samplesY,
                            float scale, float offset) {
  if (samplesX < 2 || samplesY < 2 || samplesX > 65536 || samplesY > 65536) {
    shellPrintf("...Landscape: height map %s needs SamplesX and SamplesY of 2 or more (%d x %d)!", path, samplesX,
                samplesY);
    return 0;
  }
  size_t count = size_t(samplesX) * size_t(samplesY);
  if (bytes.size() != count * 2) {
    shellPrintf("...Landscape: height map %s is not a %d x %d 16-bit height file (%zu bytes)!", path, samplesX,
                samplesY, bytes.size());
    return 0;
  }
  m_Heights.resize(count);
  for (size_t k = 0; k < count; ++k) m_Heights[k] = float(le16(&bytes[2 * k]) * double(scale) + offset);
  m_SamplesX = samplesX;
  m_SamplesY = samplesY;
  return 1;
}

int HeightMapClass::ReadBmp(const char* path, const std::vector<unsigned char>& bytes, float scale, float offset) {
  // File header (14 bytes), then the info header: only the 40-byte form's fields are read.
  const size_t n = bytes.size();
  if (n < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
    shellPrintf("...Landscape: height map %s is not a BMP image!", path);
    return 0;
  }
  const unsigned char* p = bytes.data();
  uint32_t pixels = le32(p + 10), infoSize = le32(p + 14);
  int32_t width = int32_t(le32(p + 18)), height = int32_t(le32(p + 22));
  uint16_t bits = le16(p + 28);
  uint32_t compression = le32(p + 30), colours = le32(p + 46);
  if (colours == 0) colours = 256;
  bool topDown = height < 0;
  int64_t rows = topDown ? -int64_t(height) : height;
  if (infoSize < 40 || bits != 8 || compression != 0 || colours > 256 || width < 2 || rows < 2 || width > 65536 ||
      rows > 65536) {
    shellPrintf("...Landscape: height map %s is not an uncompressed 8-bit palette BMP image!", path);
    return 0;
  }
  size_t palette = 14 + size_t(infoSize);
  size_t stride = (size_t(width) + 3) & ~size_t(3);
  if (palette + 4 * size_t(colours) > n || size_t(pixels) + stride * size_t(rows) > n) {
    shellPrintf("...Landscape: height map %s is cut short!", path);
    return 0;
  }
  float grey[256];
  for (uint32_t c = 0; c < colours; ++c) {
    const unsigned char* e = p + palette + 4 * c;  // blue, green, red, unused
    grey[c] = float((e[0] + e[1] + e[2] + 1) / 3);
  }
  m_Heights.resize(size_t(width) * size_t(rows));
  for (int64_t r = 0; r < rows; ++r) {
    // Stored bottom-up unless the height is negative; j = 0 is the bottom (south) row.
    int64_t j = topDown ? rows - 1 - r : r;
    const unsigned char* row = p + pixels + size_t(r) * stride;
    for (int32_t i = 0; i < width; ++i) {
      if (row[i] >= colours) {
        shellPrintf("...Landscape: height map %s uses a colour outside its palette!", path);
        m_Heights.clear();
        return 0;
      }
      m_Heights[size_t(j) * size_t(width) + size_t(i)] = float(grey[row[i]] * double(scale) + offset);
    }
  }
  m_SamplesX = width;
  m_SamplesY = int(rows);
  return 1;
}

int HeightMapClass::Set(int samplesX, int samplesY, float sizeX, float sizeY, std::vector<float> heights) {
  Clear();
  if (samplesX < 2 || samplesY < 2 || sizeX <= 0 || sizeY <= 0 || heights.size() != size_t(samplesX) * size_t(samplesY))
    return 0;
  m_Heights = std::move(heights);
  m_SamplesX = samplesX;
  m_SamplesY = samplesY;
  m_SizeX = sizeX;
  m_SizeY = sizeY;
  m_CellX = double(sizeX) / (samplesX - 1);
  m_CellY = double(sizeY) / (samplesY - 1);
  return 1;
}

void HeightMapClass::Clear() {
  m_Heights.clear();
  m_SamplesX = m_SamplesY = 0;
  m_SizeX = m_SizeY = 0;
  m_CellX = m_CellY = 0;
}

// ---- heights ----------------------------------------------------------------------------

void HeightMapClass::Locate(double at, double cell, int samples, int* index, double* fraction) {
  double f = at / cell;
  if (!(f > 0)) {  // also NaN
    *index = 0;
    *fraction = 0;
  } else if (f >= samples - 1) {
    *index = samples - 2;
    *fraction = 1;
  } else {
    int i = std::min(int(f), samples - 2);
    *index = i;
    *fraction = f - i;
  }
}

void HeightMapClass::Corners(int i, int j, double* h00, double* h10, double* h01, double* h11) const {
  *h00 = GetSample(i, j);
  *h10 = GetSample(i + 1, j);
  *h01 = GetSample(i, j + 1);
  *h11 = GetSample(i + 1, j + 1);
}

float HeightMapClass::GetHeight(double x, double y, VectorClass* normal) const {
  if (IsEmpty()) {
    if (normal) *normal = VectorClass(0, 0, 1);
    return 0;
  }
  int i, j;
  double u, v, h00, h10, h01, h11;
  Locate(x, m_CellX, m_SamplesX, &i, &u);
  Locate(y, m_CellY, m_SamplesY, &j, &v);
  Corners(i, j, &h00, &h10, &h01, &h11);
  double a = h10 - h00, b = h01 - h00, c = h00 - h10 - h01 + h11;
  double h = h00 + a * u + b * v + c * u * v;
  // Rounding must never lift the height over the corners: the coarse height is their maximum.
  h = std::clamp(h, std::min({h00, h10, h01, h11}), std::max({h00, h10, h01, h11}));
  if (normal) {
    // Beyond an edge the ground is flat across it.
    bool insideX = x > 0 && x < m_SizeX, insideY = y > 0 && y < m_SizeY;
    double gx = insideX ? (a + c * v) / m_CellX : 0;
    double gy = insideY ? (b + c * u) / m_CellY : 0;
    double length = std::sqrt(gx * gx + gy * gy + 1);
    *normal = VectorClass(float(-gx / length), float(-gy / length), float(1 / length));
  }
  return float(h);
}

float HeightMapClass::GetCoarseHeight(double x, double y) const {
  if (IsEmpty()) return 0;
  int i, j;
  double u, v, h00, h10, h01, h11;
  Locate(x, m_CellX, m_SamplesX, &i, &u);
  Locate(y, m_CellY, m_SamplesY, &j, &v);
  Corners(i, j, &h00, &h10, &h01, &h11);
  return float(std::max({h00, h10, h01, h11}));
}

float HeightMapClass::GetMaxHeight(double x, double y) const {
  if (IsEmpty()) return 0;
  int i, j;
  double u, v;
  Locate(x, m_CellX, m_SamplesX, &i, &u);
  Locate(y, m_CellY, m_SamplesY, &j, &v);
  float best = -std::numeric_limits<float>::infinity();
  for (int jj = std::max(j - 1, 0); jj <= std::min(j + 2, m_SamplesY - 1); ++jj)
    for (int ii = std::max(i - 1, 0); ii <= std::min(i + 2, m_SamplesX - 1); ++ii) best = std::max(best, GetSample(ii, jj));
  return best;
}

// ---- segments -----------------------------------------------------------------------------

namespace {

// The grid lines x = k * cell (k = 0 .. samples - 1) that a segment's track crosses, in the
// order it crosses them: the fraction of the next one, 2 when there is none left.
class LineWalk {
 public:
  LineWalk(double start, double delta, double cell, int samples) : m_Start(start), m_Delta(delta), m_Cell(cell) {
    if (delta > 0) {
      m_Step = 1;
      m_Last = samples - 1;
      m_Next = clampIndex(std::floor(start / cell) + 1, 0, samples);
    } else if (delta < 0) {
      m_Step = -1;
      m_Last = 0;
      m_Next = clampIndex(std::ceil(start / cell) - 1, -1, samples - 1);
    }
  }
  double Next() const {
    if (m_Step == 0 || (m_Step > 0 ? m_Next > m_Last : m_Next < m_Last)) return 2;
    return (m_Next * m_Cell - m_Start) / m_Delta;
  }
  void Advance() { m_Next += m_Step; }

  // Far outside the grid the first line to cross is an edge; -1 or samples: none is left.
  static int clampIndex(double k, int lo, int hi) { return int(std::clamp(k, double(lo), double(hi))); }

 private:
  double m_Start, m_Delta, m_Cell;
  int m_Step = 0, m_Next = 0, m_Last = 0;
};

// One axis of a piece: the cell fraction as u0 + du * t, fixed beyond the grid's edges.
void axisOf(double start, double delta, double mid, double cell, int samples, double size, int* index, double* u0,
            double* du) {
  if (mid <= 0 || mid >= size) {
    *index = mid <= 0 ? 0 : samples - 2;
    *u0 = mid <= 0 ? 0 : 1;
    *du = 0;
    return;
  }
  int i = std::min(int(mid / cell), samples - 2);
  *index = i;
  *u0 = start / cell - i;
  *du = delta / cell;
}

}  // namespace

int HeightMapClass::IntersectSegment(const PositionClass& a, const PositionClass& b, double* fraction) const {
  if (IsEmpty()) return 0;
  for (double value : {a.x, a.y, a.z, b.x, b.y, b.z})
    if (!std::isfinite(value)) return 0;
  PositionClass d{b.x - a.x, b.y - a.y, b.z - a.z};
  // The track is cut where it crosses grid lines; within each piece the ground under it is
  // one bilinear patch (or an edge's extension), so the height along it is quadratic in t.
  LineWalk walkX(a.x, d.x, m_CellX, m_SamplesX);
  LineWalk walkY(a.y, d.y, m_CellY, m_SamplesY);
  double t0 = 0;
  while (t0 < 1) {
    double tx = walkX.Next(), ty = walkY.Next();
    double t1 = std::min({tx, ty, 1.0});
    if (t1 > t0) {
      double hit = IntersectPiece(a, d, t0, t1);
      if (hit >= 0) {
        if (fraction) *fraction = hit;
        return 1;
      }
    }
    if (tx <= t1) walkX.Advance();
    if (ty <= t1) walkY.Advance();
    t0 = std::max(t0, t1);
  }
  return 0;
}

double HeightMapClass::IntersectPiece(const PositionClass& a, const PositionClass& d, double t0, double t1) const {
  double tm = 0.5 * (t0 + t1);
  int i, j;
  double u0, du, v0, dv;
  axisOf(a.x, d.x, a.x + d.x * tm, m_CellX, m_SamplesX, m_SizeX, &i, &u0, &du);
  axisOf(a.y, d.y, a.y + d.y * tm, m_CellY, m_SamplesY, m_SizeY, &j, &v0, &dv);
  double h00, h10, h01, h11;
  Corners(i, j, &h00, &h10, &h01, &h11);
  // Nothing to find while the segment stays above the cell's highest corner.
  double zLow = std::min(a.z + d.z * t0, a.z + d.z * t1);
  if (zLow > std::max({h00, h10, h01, h11})) return -1;

  // f(t) = segment height - ground height = c0 + c1 t + c2 t^2.
  double ca = h10 - h00, cb = h01 - h00, cc = h00 - h10 - h01 + h11;
  double c0 = a.z - (h00 + ca * u0 + cb * v0 + cc * u0 * v0);
  double c1 = d.z - (ca * du + cb * dv + cc * (u0 * dv + v0 * du));
  double c2 = -cc * du * dv;
  auto f = [&](double t) { return c0 + (c1 + c2 * t) * t; };

  if (f(t0) <= 0) return t0;
  // The end of a bracket with exactly one crossing: the vertex of a convex f when it dips
  // below (a grazing segment), else the piece's end when it ends below.
  double end = -1;
  if (c2 > 0) {
    double vertex = -c1 / (2 * c2);
    if (vertex > t0 && vertex < t1 && f(vertex) <= 0) end = vertex;
  }
  if (end < 0 && f(t1) <= 0) end = t1;
  if (end < 0) return -1;
  double lo = t0, hi = end;
  for (int k = 0; k < 100 && hi - lo > 1e-15; ++k) {
    double mid = 0.5 * (lo + hi);
    (f(mid) > 0 ? lo : hi) = mid;
  }
  return hi;
}
