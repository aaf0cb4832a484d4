/*
 * Turns a height map into lit, coloured vertices and triangle indices for ground tiles, their
 * smaller pieces, water sheets and the ring of land beyond the extent. A layout comes first,
 * naming a mesh's samples and the sides that have skirts; the fill methods then write into buffers
 * the caller provides. FillVertices and FillIndices share one vertex order: the grid row by row
 * from the south, then the skirts South, North, West, East. Skirts hang down from a mesh's edges
 * to hide the gaps between neighbours drawn at different steps.
 */
#include "TerrainTiles.h"

#include <algorithm>
#include <cmath>

#include "Shell.h"
#include "TerrainPicture.h"
#include "Text.h"

namespace {

constexpr int kMaxCount = 32767;  // the mesh record's counts are 16-bit

// The sun the ground is lit by: from the south-east, 40 degrees up (a unit vector towards it).
const VectorClass kSun(0.5416752f, -0.5416752f, 0.6427876f);
// Shade adds these up: ground facing away from the sun gets 0.45, flat ground 0.45 + 0.6 * 0.643 =
// 0.84, and ground facing the sun 1.05, which SampleVertex caps after multiplying by the colour.
constexpr float kAmbient = 0.45f, kDiffuse = 0.6f;

// The ramp: colours at heights above the water level, metres.
struct RampKey {
  float height;
  float colour[3];
};
// Heights must rise strictly from key to key: RampColour takes the first key at or above the
// height and divides by the distance to the one before it.
const RampKey kRamp[] = {
    {-40, {0.30f, 0.32f, 0.26f}},  // deep seabed
    {-2, {0.62f, 0.58f, 0.42f}},   // shallows
    {4, {0.80f, 0.74f, 0.52f}},    // beach
    {20, {0.38f, 0.55f, 0.22f}},   // meadow
    {120, {0.24f, 0.42f, 0.16f}},  // woods
    {500, {0.20f, 0.32f, 0.14f}},   // forest on the hills
    {900, {0.44f, 0.41f, 0.33f}},   // bare rock
    {1150, {0.52f, 0.49f, 0.44f}},
    {1400, {0.88f, 0.88f, 0.90f}},  // snow
};

// Red, green, blue and opacity. FillWater and FillRing both use it, so the water of the ring
// matches that of the tiles.
const float kWaterColour[4] = {0.10f, 0.27f, 0.42f, 0.65f};

}  // namespace

// ---- colours ----------------------------------------------------------------------------

int GroundColoursClass::Load(const char* path) {
  // Clearing first means a failed load leaves no pixels of an earlier picture, and GetColour then
  // uses the ramp.
  Clear();
  TerrainPicture picture;
  // The image reader has said why a file does not read.
  if (strIsEmpty(path) || !picture.Load(path)) {
    shellPrintf("...Landscape: unable to read colour file %s!", path ? path : "");
    return 0;
  }
  m_Width = picture.GetWidth();
  m_Height = picture.GetHeight();
  m_Pixels = picture.TakePixels();
  return 1;
}

// Blends linearly between the two keys around the height. At 70 m, halfway from 20 to 120, the
// result is (0.31, 0.485, 0.19). Heights beyond either end take the end colour.
void GroundColoursClass::RampColour(float aboveWater, float out[3]) {
  constexpr int n = int(sizeof kRamp / sizeof kRamp[0]);
  // Written as a negated comparison so that NaN also ends here with the lowest colour, not at the
  // snow end of the ramp.
  if (!(aboveWater > kRamp[0].height)) {
    std::copy(kRamp[0].colour, kRamp[0].colour + 3, out);
    return;
  }
  for (int k = 1; k < n; ++k) {
    if (aboveWater <= kRamp[k].height) {
      float t = (aboveWater - kRamp[k - 1].height) / (kRamp[k].height - kRamp[k - 1].height);
      for (int c = 0; c < 3; ++c) out[c] = kRamp[k - 1].colour[c] + (kRamp[k].colour[c] - kRamp[k - 1].colour[c]) * t;
      return;
    }
  }
  std::copy(kRamp[n - 1].colour, kRamp[n - 1].colour + 3, out);
}

// Gives the unlit ground colour at a position, from the picture when there is one and otherwise
// from the height above the water. The height plays no part once a picture is loaded.
void GroundColoursClass::GetColour(double x, double y, float height, float waterLevel, float sizeX, float sizeY,
                                   float out[3]) const {
  if (m_Pixels.empty() || !(sizeX > 0) || !(sizeY > 0)) {
    RampColour(height - waterLevel, out);
    return;
  }
  // The picture spans the extent, its outer pixel centres on the edges, blended between pixels.
  double gx = std::clamp(x / sizeX, 0.0, 1.0) * (m_Width - 1), gy = std::clamp(y / sizeY, 0.0, 1.0) * (m_Height - 1);
  // The lower pixel stops one short of the last, so that the far edge still has a neighbour to
  // blend with. In a picture 5 pixels wide, x = 0.3 * sizeX gives gx = 1.2, so i = 1 and u = 0.2;
  // x = sizeX gives gx = 4, so i = 3 and u = 1. A picture one pixel wide or high uses that pixel
  // alone, with weight 0 for the other.
  int i = std::min(int(gx), std::max(m_Width - 2, 0)), j = std::min(int(gy), std::max(m_Height - 2, 0));
  double u = m_Width > 1 ? gx - i : 0, v = m_Height > 1 ? gy - j : 0;
  int i1 = std::min(i + 1, m_Width - 1), j1 = std::min(j + 1, m_Height - 1);
  auto at = [&](int a, int b, int c) { return m_Pixels[(size_t(b) * size_t(m_Width) + size_t(a)) * 3 + size_t(c)]; };
  for (int c = 0; c < 3; ++c) {
    double value = (1 - u) * (1 - v) * at(i, j, c) + u * (1 - v) * at(i1, j, c) + (1 - u) * v * at(i, j1, c) +
                   u * v * at(i1, j1, c);
    out[c] = float(value / 255.0);
  }
}

// ---- tiles ------------------------------------------------------------------------------

int TerrainTileBuilder::StepForDetail(int detailLevel) { return detailLevel >= 2 ? 1 : detailLevel == 1 ? 2 : 4; }

// Doubles the step until a square mesh of this many cells a side fits the vertex and index limits.
// A limit of 0 or less means that only the 16-bit count restricts it. The result may exceed the
// number of cells, which samplesOf turns into a single quad.
int TerrainTileBuilder::FitStep(int step, int maxVertices, int maxIndices, int cells) {
  cells = std::max(cells, 1);
  step = std::clamp(step, 1, cells);
  int vertexRoom = maxVertices > 0 ? std::min(maxVertices, kMaxCount) : kMaxCount;
  int indexRoom = maxIndices > 0 ? std::min(maxIndices, kMaxCount) : kMaxCount;
  while (step < cells) {
    // Rounded up, because a remainder at the end still makes a narrower quad.
    int quads = (cells + step - 1) / step;
    // Counts the worst case, a mesh with four skirts: (q+1)² grid vertices plus 4(q+1) in the
    // skirts, and 6q² indices plus 24q. With 128 cells, step 1 needs 101376 indices, too many;
    // step 2 gives q = 64, with 4485 vertices and 26112 indices, which fits under 32767.
    if ((quads + 1) * (quads + 5) <= vertexRoom && 6 * quads * (quads + 4) <= indexRoom) break;
    step *= 2;
  }
  return step;
}

namespace {

// Every step-th sample from first, and last always, so that neighbours meet.
void samplesOf(int first, int last, int step, std::vector<int>* out) {
  // From 0 to 10 at step 4 this gives 0, 4, 8, 10. A step longer than the span leaves just the two
  // ends.
  for (int k = first; k < last; k += step) out->push_back(k);
  out->push_back(last);
}

// Turns sample numbers into metres. There is one cell fewer than there are samples, so the last
// sample lies exactly on the far edge; each axis therefore needs two samples or more. With 101
// samples over 10000 m a cell is 100 m, and columns 64 to 100 run from 6400 to 10000 with the
// origin at 8200.
void placeLayout(const HeightMapClass& heights, TerrainTileLayout* layout) {
  double cellX = double(heights.GetSizeX()) / (heights.GetSamplesX() - 1);
  double cellY = double(heights.GetSizeY()) / (heights.GetSamplesY() - 1);
  layout->minX = layout->columns.front() * cellX;
  layout->maxX = layout->columns.back() * cellX;
  layout->minY = layout->rows.front() * cellY;
  layout->maxY = layout->rows.back() * cellY;
  layout->origin[0] = (layout->minX + layout->maxX) / 2;
  layout->origin[1] = (layout->minY + layout->maxY) / 2;
}

// Read from the first two columns, as the last gap may be shorter. A mesh with a single quad
// reports the width of that quad, not the step it was asked for.
int stepOf(const TerrainTileLayout& layout) {
  return layout.columns.size() > 1 ? layout.columns[1] - layout.columns[0] : 1;
}

}  // namespace

TerrainTileLayout TerrainTileBuilder::Layout(const HeightMapClass& heights, int tileX, int tileY, int step) {
  TerrainTileLayout layout;
  layout.tileX = tileX;
  layout.tileY = tileY;
  step = std::max(step, 1);
  int firstI = tileX * TERRAIN_TILE_CELLS, firstJ = tileY * TERRAIN_TILE_CELLS;
  // A tile ends on the sample where the next one begins, so neighbours share their edge samples.
  // The last tile in a row or column is cut short at the terrain's edge.
  samplesOf(firstI, std::min(firstI + TERRAIN_TILE_CELLS, heights.GetSamplesX() - 1), step, &layout.columns);
  samplesOf(firstJ, std::min(firstJ + TERRAIN_TILE_CELLS, heights.GetSamplesY() - 1), step, &layout.rows);
  placeLayout(heights, &layout);
  // Every side but the terrain's edges, where the far ring meets it at its own step.
  auto skirt = [&](TerrainSide side, bool inside) { layout.skirts |= inside ? 1u << int(side) : 0u; };
  // Sample row 0 is the south edge of the terrain, so a first row above 0 means another tile lies
  // to the south. The other three sides follow the same reasoning.
  skirt(TerrainSide::South, layout.rows.front() > 0);
  skirt(TerrainSide::North, layout.rows.back() < heights.GetSamplesY() - 1);
  skirt(TerrainSide::West, layout.columns.front() > 0);
  skirt(TerrainSide::East, layout.columns.back() < heights.GetSamplesX() - 1);
  return layout;
}

// Cuts one tile into smaller meshes of at most TERRAIN_PIECE_CELLS a side, row by row from the
// south-west. Pieces share their border samples just as tiles do, and the last in each direction
// may be smaller.
std::vector<TerrainTileLayout> TerrainTileBuilder::PieceLayouts(const HeightMapClass& heights,
                                                                const TerrainTileLayout& tile, int step, bool detail) {
  std::vector<TerrainTileLayout> pieces;
  step = std::max(step, 1);
  const int lastI = tile.columns.back(), lastJ = tile.rows.back();
  for (int j = tile.rows.front(); j < lastJ; j += TERRAIN_PIECE_CELLS) {
    for (int i = tile.columns.front(); i < lastI; i += TERRAIN_PIECE_CELLS) {
      TerrainTileLayout piece;
      // Pieces keep the number of their tile, since FillVertices counts texture coordinates from
      // the tile's corner.
      piece.tileX = tile.tileX;
      piece.tileY = tile.tileY;
      samplesOf(i, std::min(i + TERRAIN_PIECE_CELLS, lastI), step, &piece.columns);
      samplesOf(j, std::min(j + TERRAIN_PIECE_CELLS, lastJ), step, &piece.rows);
      placeLayout(heights, &piece);
      auto skirt = [&](TerrainSide side, bool inside) { piece.skirts |= detail || inside ? 1u << int(side) : 0u; };
      // With detail set, a piece gets its four skirts even along the terrain's edge; otherwise the
      // rule is that of Layout.
      skirt(TerrainSide::South, piece.rows.front() > 0);
      skirt(TerrainSide::North, piece.rows.back() < heights.GetSamplesY() - 1);
      skirt(TerrainSide::West, piece.columns.front() > 0);
      skirt(TerrainSide::East, piece.columns.back() < heights.GetSamplesX() - 1);
      pieces.push_back(std::move(piece));
    }
  }
  return pieces;
}

float TerrainTileBuilder::SkirtBottom(const HeightMapClass& heights, int i0, int i1, int j0, int j1) {
  // Every mesh's edge between these samples, at whatever step, lies within their heights: a
  // skirt down to below the lowest covers whatever gap opens between two of them.
  float low = heights.GetSample(i0, j0);
  // Looks at each sample in the range, not just those the mesh uses, because a neighbour with a
  // finer step may dip to one that this mesh passes over. The extra metre keeps the skirt from
  // ending level with the lowest point: a lowest sample of 212 gives 211.
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) low = std::min(low, heights.GetSample(i, j));
  return low - 1.0f;
}

uint16_t* TerrainTileBuilder::SkirtQuad(uint16_t t0, uint16_t t1, uint16_t b0, uint16_t b1, bool firstWinding,
                                        uint16_t* out) {
  // t0 and t1 are the upper corners, b0 and b1 the lower ones beneath them. The two lists hold the
  // same two triangles turned opposite ways, so the flag chooses which side of the skirt faces the
  // viewer. Returns the place after the six indices.
  const uint16_t first[6] = {t0, t1, b1, t0, b1, b0}, second[6] = {t0, b1, t1, t0, b0, b1};
  return std::copy(firstWinding ? first : second, (firstWinding ? first : second) + 6, out);
}

float TerrainTileBuilder::Shade(const VectorClass& normal) {
  return kAmbient + kDiffuse * std::max(0.0f, normal.Dot(kSun));
}

// Works out height, light and colour of one sample. The position is in terrain metres, which
// FillVertices and FillRing overwrite with positions relative to their mesh's origin.
ColorVertex TerrainTileBuilder::SampleVertex(const HeightMapClass& heights, const GroundColoursClass& colours,
                                             float waterLevel, int i, int j, int step) {
  const int lastI = heights.GetSamplesX() - 1, lastJ = heights.GetSamplesY() - 1;
  const double cellX = double(heights.GetSizeX()) / lastI, cellY = double(heights.GetSizeY()) / lastJ;
  float h = heights.GetSample(i, j);
  // Normals over the spacing the tile is drawn at, so a thinned tile is lit as it is drawn.
  int i0 = std::max(i - step, 0), i1 = std::min(i + step, lastI);
  int j0 = std::max(j - step, 0), j1 = std::min(j + step, lastJ);
  double dx = (heights.GetSample(i1, j) - heights.GetSample(i0, j)) / ((i1 - i0) * cellX);
  double dy = (heights.GetSample(i, j1) - heights.GetSample(i, j0)) / ((j1 - j0) * cellY);
  // For a surface of height h(x, y) the upward normal is (-dh/dx, -dh/dy, 1) before it is scaled
  // to unit length.
  VectorClass normal(float(-dx), float(-dy), 1.0f);
  normal.Normalize();
  double x = i * cellX, y = j * cellY;
  float colour[3];
  colours.GetColour(x, y, h, waterLevel, heights.GetSizeX(), heights.GetSizeY(), colour);
  float light = Shade(normal);
  ColorVertex v{};
  v.position[0] = float(x);
  v.position[1] = float(y);
  v.position[2] = h;
  for (int c = 0; c < 3; ++c) v.colour[c] = std::min(colour[c] * light, 1.0f);
  v.colour[3] = 1.0f;
  return v;
}

// Writes the grid and then the skirts, so out needs room for the grid plus one vertex per edge
// sample of each side with a skirt. edgeStep is the spacing used to light the outer vertices; two
// meshes given the same one light their shared edge alike, though their own steps differ.
void TerrainTileBuilder::FillVertices(const HeightMapClass& heights, const GroundColoursClass& colours,
                                      float waterLevel, const TerrainTileLayout& layout, ColorVertex* out,
                                      int edgeStep) {
  const double cellX = double(heights.GetSizeX()) / (heights.GetSamplesX() - 1);
  const double cellY = double(heights.GetSizeY()) / (heights.GetSamplesY() - 1);
  const int step = stepOf(layout);
  if (edgeStep <= 0) edgeStep = step;
  const int i0 = layout.columns.front(), i1 = layout.columns.back(), j0 = layout.rows.front(), j1 = layout.rows.back();
  // Texture coordinates count from the tile's corner, whatever piece of it this is.
  const int firstI = layout.tileX * TERRAIN_TILE_CELLS, firstJ = layout.tileY * TERRAIN_TILE_CELLS;
  ColorVertex* grid = out;
  for (int j : layout.rows) {
    for (int i : layout.columns) {
      bool onEdge = i == i0 || i == i1 || j == j0 || j == j1;
      ColorVertex& v = *out++;
      v = SampleVertex(heights, colours, waterLevel, i, j, onEdge ? edgeStep : step);
      // Positions are relative to the middle of the mesh, computed in double and only then
      // narrowed, which keeps the floats small and precise far from the terrain's corner.
      v.position[0] = float(i * cellX - layout.origin[0]);
      v.position[1] = float(j * cellY - layout.origin[1]);
      // One texture repeat per height cell; whole numbers at the tile's edges, so tiles meet.
      v.uv[0] = float(i - firstI);
      v.uv[1] = float(j - firstJ);
    }
  }
  // The skirts: each such edge's vertices again, lowered.
  const int columns = int(layout.columns.size()), rows = int(layout.rows.size());
  auto skirt = [&](TerrainSide side, int first, int stride, int count, int si0, int si1, int sj0, int sj1) {
    if (!layout.HasSkirt(side)) return;
    float bottom = SkirtBottom(heights, si0, si1, sj0, sj1);
    for (int k = 0; k < count; ++k) {
      *out = grid[first + k * stride];
      out->position[2] = bottom;
      ++out;
    }
  };
  // first and stride walk one edge through the grid: the west edge starts at vertex 0 and moves on
  // by a whole row, the south edge by one vertex. FillIndices counts the skirts in this same
  // order, so the two lists must change together.
  skirt(TerrainSide::South, 0, 1, columns, i0, i1, j0, j0);
  skirt(TerrainSide::North, (rows - 1) * columns, 1, columns, i0, i1, j1, j1);
  skirt(TerrainSide::West, 0, columns, rows, i0, i0, j0, j1);
  skirt(TerrainSide::East, columns - 1, columns, rows, i1, i1, j0, j1);
}

// ---- the far ring -----------------------------------------------------------------------

std::vector<TerrainRingLayout> TerrainTileBuilder::RingLayouts(const HeightMapClass& heights,
                                                               const TerrainTileLayout& tile, double width,
                                                               int bands) {
  // Gives one strip for each side of the terrain that the tile touches: none for an inner tile,
  // two for a corner tile, four when a single tile is the whole terrain.
  std::vector<TerrainRingLayout> rings;
  const int lastI = heights.GetSamplesX() - 1, lastJ = heights.GetSamplesY() - 1;
  const double sizeX = heights.GetSizeX(), sizeY = heights.GetSizeY();
  const double cellX = sizeX / lastI, cellY = sizeY / lastJ;
  auto add = [&](TerrainSide side, const std::vector<int>& along, double cell, int last, double size) {
    TerrainRingLayout ring;
    ring.side = side;
    ring.width = width;
    ring.bands = std::max(bands, 1);
    bool acrossX = side == TerrainSide::South || side == TerrainSide::North;
    // The pieces along the south and north sides also cover the corners beyond them.
    if (acrossX && along.front() == 0) ring.points.push_back({-width, 0});
    // Each point pairs a place along the side with the sample that supplies its height. With a
    // size of 10000 and a width of 50000, a full south side runs from -50000 to 60000, and the two
    // outer points repeat the heights of the corner samples.
    for (int k : along) ring.points.push_back({k * cell, k});
    if (acrossX && along.back() == last) ring.points.push_back({size + width, last});
    double from = ring.points.front().at, to = ring.points.back().at;
    double edge = side == TerrainSide::South ? 0 : side == TerrainSide::North ? sizeY : side == TerrainSide::West ? 0 : sizeX;
    double outward = side == TerrainSide::South || side == TerrainSide::West ? -width : width;
    // Outward is negative to the south and west, so the two ends are sorted to keep min below max.
    double a0 = std::min(edge, edge + outward), a1 = std::max(edge, edge + outward);
    if (acrossX) {
      ring.minX = from, ring.maxX = to, ring.minY = a0, ring.maxY = a1;
    } else {
      ring.minX = a0, ring.maxX = a1, ring.minY = from, ring.maxY = to;
    }
    ring.origin[0] = (ring.minX + ring.maxX) / 2;
    ring.origin[1] = (ring.minY + ring.maxY) / 2;
    rings.push_back(std::move(ring));
  };
  if (tile.rows.front() == 0) add(TerrainSide::South, tile.columns, cellX, lastI, sizeX);
  if (tile.rows.back() == lastJ) add(TerrainSide::North, tile.columns, cellX, lastI, sizeX);
  // West and east strips get no corner points, as the south and north strips already cover that
  // ground; adding them would draw the corners twice.
  if (tile.columns.front() == 0) add(TerrainSide::West, tile.rows, cellY, lastJ, sizeY);
  if (tile.columns.back() == lastI) add(TerrainSide::East, tile.rows, cellY, lastJ, sizeY);
  return rings;
}

// Writes bands + 1 vertices for each point, running outward from the edge, then 6 * bands indices
// for each gap between points. Ground also gets a skirt: one more vertex per point and 6 more
// indices per gap. The water version does without, so it needs smaller buffers.
void TerrainTileBuilder::FillRing(const HeightMapClass& heights, const GroundColoursClass& colours, float waterLevel,
                                  const TerrainRingLayout& ring, int step, bool water, ColorVertex* out,
                                  uint16_t* indices) {
  const int lastI = heights.GetSamplesX() - 1, lastJ = heights.GetSamplesY() - 1;
  const bool acrossX = ring.side == TerrainSide::South || ring.side == TerrainSide::North;
  const double sizeX = heights.GetSizeX(), sizeY = heights.GetSizeY();
  const int bands = ring.bands;
  ColorVertex* first = out;
  for (const TerrainRingLayout::Point& p : ring.points) {
    int i = acrossX ? p.sample : ring.side == TerrainSide::West ? 0 : lastI;
    int j = acrossX ? (ring.side == TerrainSide::South ? 0 : lastJ) : p.sample;
    // The edge as the tiles draw it, carried outward unchanged: the heights beyond the extent
    // are those of the nearest edge.
    ColorVertex edge = SampleVertex(heights, colours, waterLevel, i, j, step);
    if (water) {
      edge.position[2] = waterLevel;
      std::copy(kWaterColour, kWaterColour + 4, edge.colour);
    }
    for (int b = 0; b <= bands; ++b) {
      // Band 0 lies on the terrain's edge and the last band at the full width: 50000 m in 4 bands
      // puts band 1 at 12500 m.
      double out0 = ring.width * b / bands;
      double x = acrossX ? p.at : ring.side == TerrainSide::West ? -out0 : sizeX + out0;
      double y = acrossX ? (ring.side == TerrainSide::South ? -out0 : sizeY + out0) : p.at;
      ColorVertex& v = *out++;
      v = edge;
      v.position[0] = float(x - ring.origin[0]);
      v.position[1] = float(y - ring.origin[1]);
      // Counted in cells from the terrain's corner, where tiles count from their own. The two
      // differ by whole numbers at the samples, so a repeating texture carries on across the edge.
      v.uv[0] = float(x / (sizeX / lastI));
      v.uv[1] = float(y / (sizeY / lastJ));
    }
  }
  // Quads between neighbouring points and bands, both triangles counter-clockwise from above.
  auto up = [&](uint16_t a, uint16_t b, uint16_t c) {
    // The sign of the cross product in plan view tells the turning direction. Going outward
    // mirrors the quads between opposite sides, so the order that is right for the north strip is
    // backwards for the south one and gets swapped.
    const float *pa = first[a].position, *pb = first[b].position, *pc = first[c].position;
    return (pb[0] - pa[0]) * (pc[1] - pa[1]) - (pb[1] - pa[1]) * (pc[0] - pa[0]) > 0;
  };
  const int points = int(ring.points.size());
  for (int k = 0; k + 1 < points; ++k) {
    for (int b = 0; b < bands; ++b) {
      // The vertices of one point lie together, so the next point is bands + 1 further on. With 2
      // bands, k = 1 and b = 0 give a = 3, c = 4, d = 6 and e = 7.
      uint16_t a = uint16_t(k * (bands + 1) + b), c = uint16_t(a + 1), d = uint16_t(a + bands + 1), e = uint16_t(d + 1);
      uint16_t tri[2][3] = {{a, d, e}, {a, e, c}};
      for (auto& t : tri) {
        if (!up(t[0], t[1], t[2])) std::swap(t[1], t[2]);
        indices = std::copy(t, t + 3, indices);
      }
    }
  }
  if (water) return;
  // The skirt under the inner edge, facing the terrain: a tile drawn at another step meets it.
  int lowSample = ring.points.front().sample, highSample = lowSample;
  for (const TerrainRingLayout::Point& p : ring.points) {
    lowSample = std::min(lowSample, p.sample);
    highSample = std::max(highSample, p.sample);
  }
  const int edgeI = ring.side == TerrainSide::West ? 0 : lastI, edgeJ = ring.side == TerrainSide::South ? 0 : lastJ;
  const float bottom = acrossX ? SkirtBottom(heights, lowSample, highSample, edgeJ, edgeJ)
                               : SkirtBottom(heights, edgeI, edgeI, lowSample, highSample);
  const int skirt = points * (bands + 1);
  // Copies the innermost vertex of each point and lowers it; these follow the strip's grid in the
  // buffer, starting at index skirt.
  for (int k = 0; k < points; ++k) {
    ColorVertex v = first[k * (bands + 1)];
    v.position[2] = bottom;
    *out++ = v;
  }
  // The opposite choice to FillIndices for the same side, since this skirt faces in towards the
  // terrain and a tile's skirt faces out.
  const bool firstWinding = ring.side == TerrainSide::South || ring.side == TerrainSide::East;
  for (int k = 0; k + 1 < points; ++k)
    indices = SkirtQuad(uint16_t(k * (bands + 1)), uint16_t((k + 1) * (bands + 1)), uint16_t(skirt + k),
                        uint16_t(skirt + k + 1), firstWinding, indices);
}

void TerrainTileBuilder::FillIndices(const TerrainTileLayout& layout, uint16_t* out) {
  const int columns = int(layout.columns.size()), rows = int(layout.rows.size());
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c + 1 < columns; ++c) {
      // Corners a and b lie on this row, d and e on the row to the north. With 5 columns, r = 1
      // and c = 2 give 7, 8, 12 and 13. The indices are 16-bit, so the layout must keep within the
      // counts FitStep allows.
      uint16_t a = uint16_t(r * columns + c), b = uint16_t(a + 1), d = uint16_t(a + columns), e = uint16_t(d + 1);
      // Two triangles, counter-clockwise seen from above.
      const uint16_t quad[6] = {a, b, e, a, e, d};
      out = std::copy(quad, quad + 6, out);
    }
  }
  // The skirts, facing out of the mesh, their lower edges in the order FillVertices put them.
  int bottom = layout.GridVertexCount();
  auto skirt = [&](TerrainSide side, int first, int stride, int count, bool firstWinding) {
    if (!layout.HasSkirt(side)) return;
    for (int k = 0; k + 1 < count; ++k)
      out = SkirtQuad(uint16_t(first + k * stride), uint16_t(first + (k + 1) * stride), uint16_t(bottom + k),
                      uint16_t(bottom + k + 1), firstWinding, out);
    // Moves on only past skirts that exist; a side without one returned above, just as
    // FillVertices wrote no vertices for it.
    bottom += count;
  };
  skirt(TerrainSide::South, 0, 1, columns, false);
  skirt(TerrainSide::North, (rows - 1) * columns, 1, columns, true);
  skirt(TerrainSide::West, 0, columns, rows, true);
  skirt(TerrainSide::East, columns - 1, columns, rows, false);
}

// Lays a flat sheet over the layout's rectangle, using its bounds and not its samples. It writes
// (quads + 1)² vertices and 6 * quads² indices, with at least one quad a side.
void TerrainTileBuilder::FillWater(const TerrainTileLayout& layout, float waterLevel, int quads, ColorVertex* out,
                                   uint16_t* indices) {
  quads = std::max(quads, 1);
  for (int r = 0; r <= quads; ++r) {
    for (int c = 0; c <= quads; ++c) {
      ColorVertex& v = *out++;
      // With minX 6400, maxX 10000 and 4 quads, c = 1 gives 7300, stored as -900 from the origin
      // at 8200. That is the same origin as the ground mesh of this layout, so both can be placed
      // alike.
      double x = layout.minX + (layout.maxX - layout.minX) * c / quads;
      double y = layout.minY + (layout.maxY - layout.minY) * r / quads;
      v.position[0] = float(x - layout.origin[0]);
      v.position[1] = float(y - layout.origin[1]);
      v.position[2] = waterLevel;
      std::copy(kWaterColour, kWaterColour + 4, v.colour);
      v.uv[0] = float(c);
      v.uv[1] = float(r);
    }
  }
  for (int r = 0; r < quads; ++r) {
    for (int c = 0; c < quads; ++c) {
      uint16_t a = uint16_t(r * (quads + 1) + c), b = uint16_t(a + 1), d = uint16_t(a + quads + 1), e = uint16_t(d + 1);
      const uint16_t quad[6] = {a, b, e, a, e, d};
      indices = std::copy(quad, quad + 6, indices);
    }
  }
}
