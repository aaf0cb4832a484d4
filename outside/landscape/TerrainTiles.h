// The drawn ground: colours (a colour picture spread over the extent, or a ramp by height),
// and the vertex and index arrays of one tile of 64 x 64 height cells, thinned to every
// step-th sample, or of a piece of 32 x 32 cells of one, drawn in detail near the eye.
// Vertices are format 4 (ColorVertex): position relative to the tile's origin, the colour
// already lit by a fixed sun from the height field's normal, and texture coordinates in cells.
// Where a tile may meet one drawn at another step (a tile inside the terrain meets its
// neighbours and the far ring meets a tile drawn in detail), the mesh hangs a skirt from its
// edge, down below the lowest sample along it, so the ground between the two edges is never
// open.
#pragma once
#include <cstdint>
#include <vector>

#include "HeightMap.h"
#include "interfaces/gfx.h"

constexpr int TERRAIN_TILE_CELLS = 64;
constexpr int TERRAIN_PIECE_CELLS = 32;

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

// A side of the terrain's extent, or of a tile.
enum class TerrainSide { South, North, West, East };

// One tile, or one piece of a tile: which samples it uses and where it lies. The vertices are
// the grid (row by row from the south) and then the lower edges of its skirts, under the
// south, north, west and east edges in turn where it has them; the indices the grid's
// triangles and then the skirts'.
struct TerrainTileLayout {
  int tileX = 0, tileY = 0;        // of the tile (a piece's: the tile it belongs to)
  std::vector<int> columns, rows;  // sample indices, first and last on the edges
  double origin[2] = {0, 0};       // world x, y of the centre: vertex positions are relative to it
  double minX = 0, minY = 0, maxX = 0, maxY = 0;  // world extent, metres
  unsigned skirts = 0;  // bit 1 << side for each edge a mesh of another step may meet
  bool HasSkirt(TerrainSide side) const { return (skirts >> int(side)) & 1u; }
  // Vertices along the edges with a skirt.
  int SkirtPoints() const {
    int along = int(columns.size()), across = int(rows.size());
    return (HasSkirt(TerrainSide::South) + HasSkirt(TerrainSide::North)) * along +
           (HasSkirt(TerrainSide::West) + HasSkirt(TerrainSide::East)) * across;
  }
  int SkirtSides() const {
    return HasSkirt(TerrainSide::South) + HasSkirt(TerrainSide::North) + HasSkirt(TerrainSide::West) +
           HasSkirt(TerrainSide::East);
  }
  int GridVertexCount() const { return int(columns.size() * rows.size()); }
  int GridIndexCount() const { return 6 * int(columns.size() - 1) * int(rows.size() - 1); }
  int VertexCount() const { return GridVertexCount() + SkirtPoints(); }
  int IndexCount() const { return GridIndexCount() + 6 * (SkirtPoints() - SkirtSides()); }
};

// One piece of the far ring: the ground beyond one side of a tile on the terrain's edge, at
// the edge's heights and colours, carried straight outward for width metres in bands (lit and
// fogged at their vertices), so that a terrain that ends does not end in view. The ground's
// vertices are the bands' point by point, then a skirt under its inner edge; the water has none.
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
  int VertexCount(bool water = false) const { return int(points.size()) * (bands + (water ? 1 : 2)); }
  int IndexCount(bool water = false) const { return 6 * (int(points.size()) - 1) * (bands + (water ? 0 : 1)); }
};

class TerrainTileBuilder {
 public:
  // Tiles along x and y for the height map.
  static int TilesAlong(int samples) { return (samples - 2) / TERRAIN_TILE_CELLS + 1; }
  static TerrainTileLayout Layout(const HeightMapClass& heights, int tileX, int tileY, int step);
  // The pieces of TERRAIN_PIECE_CELLS cells (fewer at the far edges) a tile is cut into, at
  // every step-th sample, from the south-west row by row. Pieces drawn in detail meet pieces
  // of every other step: detail gives them skirts on every side; else they have them but at
  // the terrain's edges, as tiles do.
  static std::vector<TerrainTileLayout> PieceLayouts(const HeightMapClass& heights, const TerrainTileLayout& tile,
                                                     int step, bool detail);
  // Samples between vertices for a detail level: 0 and below every 4th, 1 every 2nd, 2 and up all.
  static int StepForDetail(int detailLevel);
  // The step grown (doubled) until a mesh of cells x cells, skirts on all sides, fits
  // maxVertices and maxIndices (0 or less: no limit beyond the mesh record's 16 bits).
  static int FitStep(int step, int maxVertices, int maxIndices, int cells = TERRAIN_TILE_CELLS);
  // out: layout.VertexCount() vertices, indices: layout.IndexCount(). A piece in detail gives
  // the tiles' step as edgeStep: the vertices on its edges are lit as the thinned tiles' are, so
  // that no seam of light shows where it meets one of them.
  static void FillVertices(const HeightMapClass& heights, const GroundColoursClass& colours, float waterLevel,
                           const TerrainTileLayout& layout, ColorVertex* out, int edgeStep = 0);
  static void FillIndices(const TerrainTileLayout& layout, uint16_t* out);
  // The ring pieces beyond the sides of the tile that lie on the terrain's edge (none inside).
  static std::vector<TerrainRingLayout> RingLayouts(const HeightMapClass& heights, const TerrainTileLayout& tile,
                                                    double width, int bands);
  // The ground of a ring piece (lit as a tile of the same step), or with water the water plane
  // over it: ring.VertexCount(water) vertices, ring.IndexCount(water) indices.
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
  // Where a skirt under the samples i0..i1 x j0..j1 (one row or column) ends: below them all.
  static float SkirtBottom(const HeightMapClass& heights, int i0, int i1, int j0, int j1);
  // A skirt's two triangles between the tops t0, t1 and the bottoms b0, b1 under them; first
  // winding: facing +y along a run east, -x along a run north; else the other way.
  static uint16_t* SkirtQuad(uint16_t t0, uint16_t t1, uint16_t b0, uint16_t b1, bool firstWinding, uint16_t* out);
};
