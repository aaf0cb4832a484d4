// HeightMapClass: a grid of ground heights spanning 0..size in x (east) and y (north), sample
// (i, j) at (i * sizeX / (samplesX - 1), j * sizeY / (samplesY - 1)). Each cell is two
// triangles cut along the diagonal from sample (i, j) to (i + 1, j + 1), as the drawn tiles
// cut it, so what stands on the ground stands on what is drawn; outside 0..size the ground is
// the nearest edge. Heights in metres.
#pragma once
#include <cstddef>
#include <vector>

#include "PositionClass.h"
#include "VectorClass.h"

// The whole file through FMG; 0 when it cannot be opened or read whole.
int terReadWholeFile(const char* path, std::vector<unsigned char>* out);

class HeightMapClass {
 public:
  // Height file formats: a grey BMP or TGA picture (by the extension), or raw little-endian
  // unsigned 16-bit samples, row j = 0 (the south edge) first. A picture's bottom row is the
  // south edge. height = sample * scale + offset (a picture's sample is its grey level, 0..255).
  // 1 when read; 0 with a message naming the file.
  int Load(const char* path, int samplesX, int samplesY, float scale, float offset, float sizeX, float sizeY);
  // For tests and tools: heights row by row, j = 0 first; 0 for a grid below 2 x 2.
  int Set(int samplesX, int samplesY, float sizeX, float sizeY, std::vector<float> heights);
  void Clear();
  int IsEmpty() const { return m_Heights.empty(); }

  float GetSizeX() const { return m_SizeX; }
  float GetSizeY() const { return m_SizeY; }
  int GetSamplesX() const { return m_SamplesX; }
  int GetSamplesY() const { return m_SamplesY; }
  float GetSample(int i, int j) const { return m_Heights[size_t(j) * size_t(m_SamplesX) + size_t(i)]; }

  // Exact height; *normal (may be null) gets the unit ground normal.
  float GetHeight(double x, double y, VectorClass* normal) const;
  // The highest corner of the cell under the point: never below GetHeight there.
  float GetCoarseHeight(double x, double y) const;
  // The highest sample of the 3 x 3 cells around the point's cell.
  float GetMaxHeight(double x, double y) const;
  // 1 when the segment from a to b meets the ground (z <= ground), with the first such
  // fraction along it in *fraction; 0 when clear. Exact per cell, so no crossing between
  // samples is missed.
  int IntersectSegment(const PositionClass& a, const PositionClass& b, double* fraction) const;

 private:
  int ReadRaw(const char* path, int samplesX, int samplesY, float scale, float offset);
  int ReadPicture(const char* path, float scale, float offset);
  // The cell index along one axis (0 .. n - 2) and the fraction within it, clamped to the grid.
  static void Locate(double at, double cell, int samples, int* index, double* fraction);
  // One triangle of a cell: height = base + du * u + dv * v over the cell's fractions, and
  // the lowest and highest of its corners.
  struct Plane {
    double base, du, dv, low, high;
  };
  // lower: the triangle (i, j), (i + 1, j), (i + 1, j + 1), where u >= v; else the other.
  static Plane TriangleOf(double h00, double h10, double h01, double h11, bool lower);
  // The cell's four corners: h00 (i, j), h10 (i + 1, j), h01 (i, j + 1), h11.
  void Corners(int i, int j, double* h00, double* h10, double* h01, double* h11) const;
  // The first fraction in [t0, t1] where the segment meets the ground of one piece of its
  // track (within one cell); -1 when it stays above.
  double IntersectPiece(const PositionClass& a, const PositionClass& d, double t0, double t1) const;

  int m_SamplesX = 0;
  int m_SamplesY = 0;
  float m_SizeX = 0;
  float m_SizeY = 0;
  double m_CellX = 0;  // metres between samples
  double m_CellY = 0;
  std::vector<float> m_Heights;
};
