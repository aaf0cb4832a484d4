#include "HeightMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Path.h"
#include "Shell.h"
#include "TerrainPicture.h"
#include "Text.h"

namespace {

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
  if (strIsEmpty(path)) {
    shellPrintf("...Landscape: unable to read height map %s!", path ? path : "");
    return 0;
  }
  char extension[16];
  pathGetExtension(path, extension, sizeof extension);
  int read = strEqual(extension, "BMP", 0) || strEqual(extension, "TGA", 0)
                 ? ReadPicture(path, scale, offset)
                 : ReadRaw(path, samplesX, samplesY, scale, offset);
  if (!read) return 0;
  m_SizeX = sizeX;
  m_SizeY = sizeY;
  m_CellX = double(sizeX) / (m_SamplesX - 1);
  m_CellY = double(sizeY) / (m_SamplesY - 1);
  return 1;
}

int HeightMapClass::ReadRaw(const char* path, int samplesX, int samplesY, float scale, float offset) {
  std::vector<unsigned char> bytes;
  if (!terReadWholeFile(path, &bytes)) {
    shellPrintf("...Landscape: unable to read height map %s!", path);
    return 0;
  }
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

int HeightMapClass::ReadPicture(const char* path, float scale, float offset) {
  TerrainPicture picture;
  // The image reader has said why a file does not read.
  if (!picture.Load(path)) {
    shellPrintf("...Landscape: height map %s is not loaded!", path);
    return 0;
  }
  if (picture.GetWidth() < 2 || picture.GetHeight() < 2) {
    shellPrintf("...Landscape: height map %s needs 2 x 2 pixels or more (%d x %d)!", path, picture.GetWidth(),
                picture.GetHeight());
    return 0;
  }
  // A sample is the pixel's grey level, 0..255: the mean of its red, green and blue.
  m_Heights.resize(size_t(picture.GetWidth()) * size_t(picture.GetHeight()));
  for (int j = 0; j < picture.GetHeight(); ++j)
    for (int i = 0; i < picture.GetWidth(); ++i) {
      const uint8_t* p = picture.At(i, j);
      int grey = (p[0] + p[1] + p[2] + 1) / 3;
      m_Heights[size_t(j) * size_t(picture.GetWidth()) + size_t(i)] = float(grey * double(scale) + offset);
    }
  m_SamplesX = picture.GetWidth();
  m_SamplesY = picture.GetHeight();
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

HeightMapClass::Plane HeightMapClass::TriangleOf(double h00, double h10, double h01, double h11, bool lower) {
  if (lower) return {h00, h10 - h00, h11 - h10, std::min({h00, h10, h11}), std::max({h00, h10, h11})};
  return {h00, h11 - h01, h01 - h00, std::min({h00, h01, h11}), std::max({h00, h01, h11})};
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
  Plane plane = TriangleOf(h00, h10, h01, h11, u >= v);
  // Rounding must never lift the height over the corners: the coarse height is their maximum.
  double h = std::clamp(plane.base + plane.du * u + plane.dv * v, plane.low, plane.high);
  if (normal) {
    // Beyond an edge the ground is flat across it.
    bool insideX = x > 0 && x < m_SizeX, insideY = y > 0 && y < m_SizeY;
    double gx = insideX ? plane.du / m_CellX : 0;
    double gy = insideY ? plane.dv / m_CellY : 0;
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
  // one cell (or an edge's extension), at most two planes, so the height along it is linear
  // in t on each side of the diagonal.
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

  // The track crosses the cell's diagonal (u = v) at most once: one triangle on each side of it.
  double ends[3] = {t0, t1, t1};
  int pieces = 1;
  if (du != dv) {
    double tc = (v0 - u0) / (du - dv);
    if (tc > t0 && tc < t1) {
      ends[1] = tc;
      pieces = 2;
    }
  }
  for (int k = 0; k < pieces; ++k) {
    double s0 = ends[k], s1 = ends[k + 1], sm = 0.5 * (s0 + s1);
    Plane plane = TriangleOf(h00, h10, h01, h11, u0 + du * sm >= v0 + dv * sm);
    // f(t) = segment height - ground height, linear over one triangle.
    auto f = [&](double t) { return a.z + d.z * t - (plane.base + plane.du * (u0 + du * t) + plane.dv * (v0 + dv * t)); };
    double f0 = f(s0), f1 = f(s1);
    if (f0 <= 0) return s0;
    if (f1 <= 0) return std::clamp(s0 + (s1 - s0) * f0 / (f0 - f1), s0, s1);
  }
  return -1;
}
