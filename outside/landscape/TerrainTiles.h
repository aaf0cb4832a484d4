// The drawn ground: colours (a colour picture spread over the extent, or a ramp by height),
// and the vertex and index arrays of one tile of 64 x 64 height cells, thinned to every
// step-th sample. Vertices are format 4 (ColorVertex): position relative to the tile's
// origin, the colour already lit by a fixed sun from the height field's normal, and texture
// coordinates in cells.
#pragma once
#include <cstdint>
#include <vector>

#include "HeightMap.h"
#include "interfaces/gfx.h"

constexpr int TERRAIN_TILE_CELLS = 64;

class GroundColoursClass {
 public:
  // A BMP or TGA picture, its bottom row the south edge. 1 when read; 0 with a message
  // naming the file.
  int Load(const char* path);
  void Clear() {
    m_Pixels.clear();
    m_Width = m_Height = 0;
  }
  int IsEmpty() const { return m_Pixels.empty(); }
  // Unlit r, g, b (0..1) of the ground at (x, y): the picture's where one is loaded, else
  // the ramp's for the height above the water level.
  void GetColour(double x, double y, float height, float waterLevel, float sizeX, float sizeY, float out[3]) const;
  static void RampColour(float aboveWater, float out[3]);

 private:
  int m_Width = 0, m_Height = 0;
  std::vector<uint8_t> m_Pixels;  // r, g, b, row 0 the south edge
};

// One tile: which samples it uses and where it lies.
struct TerrainTileLayout {
  int tileX = 0, tileY = 0;
  std::vector<int> columns, rows;  // sample indices, first and last on the tile's edges
  double origin[2] = {0, 0};       // world x, y of the tile's centre: vertex positions are relative to it
  double minX = 0, minY = 0, maxX = 0, maxY = 0;  // world extent, metres
  int VertexCount() const { return int(columns.size() * rows.size()); }
  int IndexCount() const { return 6 * int(columns.size() - 1) * int(rows.size() - 1); }
};

// A side of the terrain's extent.
enum class TerrainSide { South, North, West, East };

// One piece of the far ring: the ground beyond one side of a tile on the terrain's edge, at
// the edge's heights and colours, carried straight outward for width metres in bands (lit and
// fogged at their vertices), so that a terrain that ends does not end in view.
struct TerrainRingLayout {
  struct Point {
    double at;   // metres along the side
    int sample;  // the edge sample it carries outward
  };
  TerrainSide side = TerrainSide::South;
  std::vector<Point> points;  // in order along the side; the corners beyond it included
  double width = 0;
  int bands = 1;
  double origin[2] = {0, 0};  // vertex positions are relative to it
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  int VertexCount() const { return int(points.size()) * (bands + 1); }
  int IndexCount() const { return 6 * (int(points.size()) - 1) * bands; }
};

class TerrainTileBuilder {
 public:
  // Tiles along x and y for the height map.
  static int TilesAlong(int samples) { return (samples - 2) / TERRAIN_TILE_CELLS + 1; }
  static TerrainTileLayout Layout(const HeightMapClass& heights, int tileX, int tileY, int step);
  // Samples between vertices for a detail level: 0 and below every 4th, 1 every 2nd, 2 and up all.
  static int StepForDetail(int detailLevel);
  // The step grown (doubled) until a whole tile fits maxVertices and maxIndices (0 or less: no
  // limit beyond the mesh record's 16 bits).
  static int FitStep(int step, int maxVertices, int maxIndices);
  // out: layout.VertexCount() vertices, indices: layout.IndexCount().
  static void FillVertices(const HeightMapClass& heights, const GroundColoursClass& colours, float waterLevel,
                           const TerrainTileLayout& layout, ColorVertex* out);
  static void FillIndices(const TerrainTileLayout& layout, uint16_t* out);
  // The ring pieces beyond the sides of the tile that lie on the terrain's edge (none inside).
  static std::vector<TerrainRingLayout> RingLayouts(const HeightMapClass& heights, const TerrainTileLayout& tile,
                                                    double width, int bands);
  // The ground of a ring piece (lit as a tile of the same step), or with water the water plane
  // over it.
  static void FillRing(const HeightMapClass& heights, const GroundColoursClass& colours, float waterLevel,
                       const TerrainRingLayout& ring, int step, bool water, ColorVertex* out, uint16_t* indices);
  // A flat grid of quads x quads over the tile at the water level, in the water colour.
  static void FillWater(const TerrainTileLayout& layout, float waterLevel, int quads, ColorVertex* out,
                        uint16_t* indices);
  // Brightness of ground with the unit normal under the fixed sun: ambient plus diffuse.
  static float Shade(const VectorClass& normal);

 private:
  // The vertex of sample (i, j) at its world position, lit from the slope over step samples.
  static ColorVertex SampleVertex(const HeightMapClass& heights, const GroundColoursClass& colours, float waterLevel,
                                  int i, int j, int step);
};
