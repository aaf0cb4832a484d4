// The terrain's drawing over a recording graphics engine: the tiles of the sample terrain and
// of small terrains written here, thinning, the horizon, water, materials and bad colour files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "CoreAccess.h"
#include "DateClass.h"
#include "DebugCapture.h"
#include "FakeGraphics.h"
#include "LandscapeTestSupport.h"
#include "TerrainEngine.h"
#include "core/CoreServices.h"

using namespace tertest;

namespace {

// Heights -20, 0, 20 m along x, the north row 10 m higher; 200 x 100 m.
const char* const kCoveIni =
    "[Terrain]\r\nSizeX=200\r\nSizeY=100\r\nHeightFile=cove.h16\r\nSamplesX=3\r\nSamplesY=2\r\n"
    "HeightScale=1\r\nHeightOffset=-20\r\nWaterLevel=0\r\n";

// A tile's or a piece's mesh: its grid at the terrain's heights, the triangles facing up; a
// skirt under each edge the layout names, upright and facing out of the mesh, hanging below
// the lowest sample along that edge.
void ExpectGroundMesh(TerrainEngineClass& ter, const TerrainTileLayout& layout, const FakeMesh& m) {
  ASSERT_EQ(4, m.data.vertexFormat);
  ASSERT_EQ(layout.VertexCount(), m.data.vertexCount);
  ASSERT_EQ(layout.IndexCount(), m.data.indexCount);
  EXPECT_EQ(1, m.boundsUpdates);
  auto world = [&](int k) {
    const float* p = m.Vertex(k).position;
    return std::array<double, 3>{layout.origin[0] + p[0], layout.origin[1] + p[1], p[2]};
  };
  for (int k = 0; k < layout.GridVertexCount(); ++k) {
    std::array<double, 3> p = world(k);
    ASSERT_NEAR(ter.terGetHeight(p[0], p[1]), p[2], 1e-3) << "at " << p[0] << ", " << p[1];
  }
  for (int k = 0; k < m.data.indexCount; k += 3) {
    const uint16_t* t = &m.indices[size_t(k)];
    ASSERT_LT(std::max({t[0], t[1], t[2]}), m.data.vertexCount);
    std::array<double, 3> a = world(t[0]), b = world(t[1]), c = world(t[2]);
    double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    if (k < layout.GridIndexCount()) {
      ASSERT_GT(n[2], 0) << "triangle " << k / 3 << " faces up";
      continue;
    }
    ASSERT_EQ(0.0, n[2]) << "skirt triangle " << k / 3 << " is upright";
    double out = n[0] * ((a[0] + b[0] + c[0]) / 3 - layout.origin[0]) + n[1] * ((a[1] + b[1] + c[1]) / 3 - layout.origin[1]);
    ASSERT_GT(out, 0) << "skirt triangle " << k / 3 << " faces out of the mesh";
  }
  // The skirts' lower edges, side by side in the order south, north, west, east.
  const int columns = int(layout.columns.size()), rows = int(layout.rows.size());
  const double cellX = (layout.maxX - layout.minX) / (layout.columns.back() - layout.columns.front());
  const double cellY = (layout.maxY - layout.minY) / (layout.rows.back() - layout.rows.front());
  int k = layout.GridVertexCount();
  auto skirt = [&](TerrainSide side, int first, int stride, int count) {
    if (!layout.HasSkirt(side)) return;
    bool alongX = side == TerrainSide::South || side == TerrainSide::North;
    double lowest = 1e9;
    if (alongX) {
      double y = side == TerrainSide::South ? layout.minY : layout.maxY;
      for (int i = layout.columns.front(); i <= layout.columns.back(); ++i)
        lowest = std::min(lowest, double(ter.terGetHeight(i * cellX, y)));
    } else {
      double x = side == TerrainSide::West ? layout.minX : layout.maxX;
      for (int j = layout.rows.front(); j <= layout.rows.back(); ++j)
        lowest = std::min(lowest, double(ter.terGetHeight(x, j * cellY)));
    }
    for (int c = 0; c < count; ++c, ++k) {
      std::array<double, 3> top = world(first + c * stride), bottom = world(k);
      ASSERT_EQ(top[0], bottom[0]) << "side " << int(side);
      ASSERT_EQ(top[1], bottom[1]) << "side " << int(side);
      ASSERT_LT(bottom[2], lowest) << "side " << int(side);
    }
  };
  skirt(TerrainSide::South, 0, 1, columns);
  skirt(TerrainSide::North, (rows - 1) * columns, 1, columns);
  skirt(TerrainSide::West, 0, columns, rows);
  skirt(TerrainSide::East, columns - 1, columns, rows);
  EXPECT_EQ(m.data.vertexCount, k);
}

unsigned Sides(std::initializer_list<TerrainSide> sides) {
  unsigned bits = 0;
  for (TerrainSide side : sides) bits |= 1u << int(side);
  return bits;
}

// A drawn triangle at its world place.
struct Triangle {
  double p[3][3];
  // Whether (x, y) lies in it, seen from above.
  bool Holds(double x, double y) const {
    auto side = [&](int a, int b) {
      return (p[b][0] - p[a][0]) * (y - p[a][1]) - (p[b][1] - p[a][1]) * (x - p[a][0]);
    };
    return side(0, 1) >= -1e-6 && side(1, 2) >= -1e-6 && side(2, 0) >= -1e-6;
  }
};

// The triangles of the meshes queued for drawing, where they were queued from the eye; the
// upright ones (skirts) left out.
std::vector<Triangle> QueuedTriangles(const FakeGraphics& gfx, const PositionClass& eye) {
  std::vector<Triangle> out;
  for (const FakeMesh* m : gfx.live) {
    if (m->queued.empty()) continue;
    const VectorClass& at = m->queued.back();
    for (int k = 0; k < m->data.indexCount; k += 3) {
      Triangle t;
      for (int c = 0; c < 3; ++c) {
        const ColorVertex& v = m->Vertex(m->indices[size_t(k + c)]);
        t.p[c][0] = eye.x + double(at.x) + v.position[0];
        t.p[c][1] = eye.y + double(at.y) + v.position[1];
        t.p[c][2] = eye.z + double(at.z) + v.position[2];
      }
      double area = (t.p[1][0] - t.p[0][0]) * (t.p[2][1] - t.p[0][1]) - (t.p[1][1] - t.p[0][1]) * (t.p[2][0] - t.p[0][0]);
      if (std::abs(area) > 1e-6) out.push_back(t);
    }
  }
  return out;
}

// Heights, normals and segment hits at points: each on the plane of every drawn triangle that
// holds it.
void ExpectOnTheDrawnTriangles(TerrainEngineClass& ter, const std::vector<Triangle>& drawn,
                               const std::vector<std::pair<double, double>>& points) {
  auto holding = [&](double x, double y) {
    std::vector<const Triangle*> found;
    for (const Triangle& t : drawn)
      if (t.Holds(x, y)) found.push_back(&t);
    return found;
  };
  for (auto [px, py] : points) {
    std::vector<const Triangle*> under = holding(px, py);
    ASSERT_FALSE(under.empty()) << px << ", " << py;
    VectorClass normal;
    float height = ter.terGetHeightEx(px, py, &normal);
    ASSERT_FLOAT_EQ(height, ter.terGetHeight(px, py));
    for (const Triangle* t : under) {
      ASSERT_NEAR(planeHeight(t->p, px, py), height, 2e-3) << px << ", " << py << ": " << under.size() << " drawn there";
      // The triangle's own normal: the cross product of two of its edges, pointing up.
      double e1[3], e2[3];
      for (int c = 0; c < 3; ++c) e1[c] = t->p[1][c] - t->p[0][c], e2[c] = t->p[2][c] - t->p[0][c];
      double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      ASSERT_NEAR(n[0] / length, normal.x, 1e-4);
      ASSERT_NEAR(n[1] / length, normal.y, 1e-4);
      ASSERT_NEAR(n[2] / length, normal.z, 1e-4);
    }
    // A sight line down onto the point meets the ground on the same plane.
    PositionClass from{px - 300, py + 200, 1500}, to{px + 300, py - 200, -100};
    TerrainHit hit{};
    ASSERT_EQ(0, ter.terIntersectSegment(&from, &to, &hit));
    std::vector<const Triangle*> hitOn = holding(hit.point[0], hit.point[1]);
    ASSERT_FALSE(hitOn.empty()) << hit.point[0] << ", " << hit.point[1];
    for (const Triangle* t : hitOn) ASSERT_NEAR(planeHeight(t->p, hit.point[0], hit.point[1]), hit.point[2], 2e-3);
  }
}

class TerrainDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    dir.Write("Cove/cove.h16", rawSamples({0, 20, 40, 10, 30, 50}));
    // 69 x 2 cells: a whole tile and a part tile along x.
    std::vector<uint16_t> strip;
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 70; ++i) strip.push_back(uint16_t(i + 100 * j));
    dir.Write("Strip/Strip.INI", "[Terrain]\r\nSizeX=6900\r\nSizeY=200\r\nHeightFile=strip.h16\r\nSamplesX=70\r\n"
                                 "SamplesY=3\r\nWaterLevel=-1\r\nNormalSceneFarClip=25000\r\nFarSceneNearClip=-5\r\n");
    dir.Write("Strip/strip.h16", rawSamples(strip));
    WriteCove("");
    ter.SetGraphics(&gfx);
  }
  void TearDown() override {
    ter.terUnload();
    coreShutdown(core);
  }
  void WriteCove(const std::string& extra) {
    dir.Write("Cove/Cove.INI", kCoveIni + extra);
    // Read the terrain list afresh: a selection of the current terrain reads nothing.
    ter.terUnload();
    ter.terSetDirectory(dir.Path().c_str());
    ter.terStart();
  }
  void UseSample() {
    ter.terUnload();
    ter.terSetDirectory(KESH_RUN_DIR "\\Terrain");
    ter.terStart();
    ASSERT_EQ(1, ter.terSelectTerrain("Harjuranta"));
  }
  int Init(float horizon, int detail) {
    TerrainSettings settings{horizon, detail, 64, 1, 1, 0, 1, 0};
    DateClass date;
    date.Set(1952, 6, 1);
    return ter.terInitTerrainSystem(&settings, &date);
  }
  const std::vector<TerrainDrawingClass::TileClass>& Tiles() const { return ter.GetDrawing().Tiles(); }
  static FakeMesh* Ground(const TerrainDrawingClass::TileClass& tile) { return static_cast<FakeMesh*>(tile.ground); }
  static FakeMesh* Water(const TerrainDrawingClass::TileClass& tile) { return static_cast<FakeMesh*>(tile.water); }
  static FakeMesh* Mesh(MeshClass* mesh) { return static_cast<FakeMesh*>(mesh); }
  // Whether the tile was queued as its pieces (each in detail or thinned) instead of itself.
  static bool AsPieces(const TerrainDrawingClass::TileClass& tile) {
    bool any = false;
    for (const auto& piece : tile.pieces) any |= !Mesh(piece.detail)->queued.empty() || !Mesh(piece.thinned)->queued.empty();
    return any;
  }
  static bool Drawn(const TerrainDrawingClass::TileClass& tile) { return AsPieces(tile) || !Ground(tile)->queued.empty(); }
  // The pieces queued in detail: 4 x tile + piece.
  std::set<int> PiecesInDetail() const {
    std::set<int> out;
    for (size_t t = 0; t < Tiles().size(); ++t)
      for (size_t k = 0; k < Tiles()[t].pieces.size(); ++k)
        if (!Mesh(Tiles()[t].pieces[k].detail)->queued.empty()) out.insert(int(4 * t + k));
    return out;
  }
  void ClearQueues() {
    for (auto& m : gfx.made) m->queued.clear();
  }

  CoreServices core;
  DebugCapture capture;
  TempDir dir;
  FakeGraphics gfx;
  TerrainEngineClass ter;
};

TEST_F(TerrainDrawingTest, SampleTilesHoldTheTerrainsOwnHeightsAtEverySample) {
  UseSample();
  ASSERT_EQ(1, Init(40000, 2));
  ASSERT_EQ(16u, Tiles().size()) << "256 x 256 cells in tiles of 64 x 64";
  ASSERT_EQ(1, ter.GetDrawing().GetStep());
  std::set<std::pair<long, long>> points;
  for (const auto& tile : Tiles()) {
    const TerrainTileLayout& layout = tile.layout;
    SCOPED_TRACE(testing::Message() << "tile " << layout.tileX << "," << layout.tileY);
    ASSERT_EQ(65u, layout.columns.size());
    ASSERT_EQ(65u, layout.rows.size());
    EXPECT_TRUE(tile.pieces.empty()) << "every sample drawn already";
    // Skirts towards the neighbours, which may be drawn at another step; none at the terrain's
    // edges, where the far ring meets the tiles at their own.
    unsigned inside = (layout.tileY > 0 ? Sides({TerrainSide::South}) : 0) |
                      (layout.tileY < 3 ? Sides({TerrainSide::North}) : 0) |
                      (layout.tileX > 0 ? Sides({TerrainSide::West}) : 0) |
                      (layout.tileX < 3 ? Sides({TerrainSide::East}) : 0);
    EXPECT_EQ(inside, layout.skirts);
    FakeMesh* m = Ground(tile);
    ASSERT_NE(nullptr, m);
    ExpectGroundMesh(ter, layout, *m);
    EXPECT_EQ(&ter.GetDrawing().GetMaterial(), m->data.material);
    for (int k = 0; k < layout.GridVertexCount(); ++k) {
      const ColorVertex& v = m->Vertex(k);
      points.insert({std::lround(layout.origin[0] + v.position[0]), std::lround(layout.origin[1] + v.position[1])});
    }
  }
  EXPECT_EQ(257u * 257u, points.size()) << "the samples, each on a 250 m grid point, neighbouring tiles sharing edges";
  EXPECT_EQ(std::make_pair(0L, 0L), *points.begin());
  EXPECT_EQ(std::make_pair(64000L, 64000L), *points.rbegin());
}

// With the flight's own mesh limits a tile is drawn thinned, and cut into four pieces of
// 32 x 32 cells, each both at every sample, for when it lies near the eye, and thinned as the
// tile, for the other pieces of a tile that does. The pieces in detail hang skirts under every
// edge, as they may meet pieces of the other step anywhere, and their edges are lit as the
// thinned ground is, so neither a gap nor a seam of light shows where the two meet.
TEST_F(TerrainDrawingTest, ThinnedSampleTilesHavePiecesInDetailAndThinned) {
  UseSample();
  gfx.settings.maxVertexCount = 8192;
  gfx.settings.maxIndexCount = 16384;
  ASSERT_EQ(1, Init(30000, 0));
  ASSERT_EQ(4, ter.GetDrawing().GetStep());
  ASSERT_EQ(1, ter.GetDrawing().GetDetailStep());
  EXPECT_TRUE(capture.Contains("...Landscape: terrain Harjuranta drawn as 16 tiles at every 4 samples, at every 1 within "
                               "4000 m of the eye."));
  const unsigned all = Sides({TerrainSide::South, TerrainSide::North, TerrainSide::West, TerrainSide::East});
  for (const auto& tile : Tiles()) {
    const TerrainTileLayout& layout = tile.layout;
    SCOPED_TRACE(testing::Message() << "tile " << layout.tileX << "," << layout.tileY);
    ExpectGroundMesh(ter, layout, *Ground(tile));
    ASSERT_EQ(4u, tile.pieces.size());
    // The tile's own vertices by sample.
    std::map<std::pair<int, int>, const ColorVertex*> thinned;
    for (int k = 0; k < layout.GridVertexCount(); ++k)
      thinned[{layout.columns[size_t(k) % layout.columns.size()], layout.rows[size_t(k) / layout.columns.size()]}] =
          &Ground(tile)->Vertex(k);
    std::set<std::pair<int, int>> samples;
    for (size_t p = 0; p < 4; ++p) {
      SCOPED_TRACE(testing::Message() << "piece " << p);
      const auto& piece = tile.pieces[p];
      int i0 = layout.columns.front() + 32 * int(p % 2), j0 = layout.rows.front() + 32 * int(p / 2);
      for (const TerrainTileLayout* at : {&piece.layout, &piece.thinnedLayout}) {
        EXPECT_EQ(i0, at->columns.front());
        EXPECT_EQ(i0 + 32, at->columns.back());
        EXPECT_EQ(j0, at->rows.front());
        EXPECT_EQ(j0 + 32, at->rows.back());
        EXPECT_EQ(piece.layout.origin[0], at->origin[0]);
        EXPECT_EQ(piece.layout.origin[1], at->origin[1]);
      }
      EXPECT_EQ(1, piece.layout.columns[1] - piece.layout.columns[0]);
      EXPECT_EQ(4, piece.thinnedLayout.columns[1] - piece.thinnedLayout.columns[0]);
      EXPECT_EQ(all, piece.layout.skirts) << "in detail: skirts all round";
      unsigned inside = (j0 > 0 ? Sides({TerrainSide::South}) : 0) | (j0 + 32 < 256 ? Sides({TerrainSide::North}) : 0) |
                        (i0 > 0 ? Sides({TerrainSide::West}) : 0) | (i0 + 32 < 256 ? Sides({TerrainSide::East}) : 0);
      EXPECT_EQ(inside, piece.thinnedLayout.skirts) << "thinned: none at the terrain's edges";
      const FakeMesh* detail = Mesh(piece.detail);
      const FakeMesh* plain = Mesh(piece.thinned);
      ExpectGroundMesh(ter, piece.layout, *detail);
      ExpectGroundMesh(ter, piece.thinnedLayout, *plain);
      EXPECT_EQ(&ter.GetDrawing().GetMaterial(), detail->data.material);
      EXPECT_EQ(&ter.GetDrawing().GetMaterial(), plain->data.material);
      for (int k = 0; k < piece.layout.GridVertexCount(); ++k) {
        int i = piece.layout.columns[size_t(k) % 33], j = piece.layout.rows[size_t(k) / 33];
        samples.insert({i, j});
        const ColorVertex& v = detail->Vertex(k);
        // Texture coordinates count cells from the tile's corner, as the tile's own do.
        EXPECT_EQ(float(i - layout.columns.front()), v.uv[0]);
        EXPECT_EQ(float(j - layout.rows.front()), v.uv[1]);
        bool onEdge = i == i0 || i == i0 + 32 || j == j0 || j == j0 + 32;
        auto same = thinned.find({i, j});
        if (onEdge && same != thinned.end()) {
          for (int c = 0; c < 4; ++c) ASSERT_EQ(same->second->colour[c], v.colour[c]) << "at sample " << i << "," << j;
        }
      }
      // The thinned piece is the tile's own ground there.
      for (int k = 0; k < piece.thinnedLayout.GridVertexCount(); ++k) {
        int i = piece.thinnedLayout.columns[size_t(k) % 9], j = piece.thinnedLayout.rows[size_t(k) / 9];
        const ColorVertex* same = thinned.at({i, j});
        for (int c = 0; c < 4; ++c) ASSERT_EQ(same->colour[c], plain->Vertex(k).colour[c]) << "at sample " << i << "," << j;
        ASSERT_EQ(same->position[2], plain->Vertex(k).position[2]);
      }
    }
    EXPECT_EQ(65u * 65u, samples.size()) << "the pieces hold every sample of the tile";
  }
}

// Heights, normals and segment hits on rough ground are those of the triangles as drawn: each
// point's reference is the plane through the three world positions of the drawn triangle that
// holds it, found among the meshes queued for drawing.
TEST_F(TerrainDrawingTest, HeightsNormalsAndHitsLieOnTheDrawnTriangles) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> sample(0, 4000);
  std::vector<uint16_t> samples;
  const int nx = 70, ny = 67;  // a whole tile and a part one each way
  for (int k = 0; k < nx * ny; ++k) samples.push_back(uint16_t(sample(random)));
  dir.Write("Rough/rough.h16", rawSamples(samples));
  dir.Write("Rough/Rough.INI", "[Terrain]\r\nSizeX=6900\r\nSizeY=3300\r\nHeightFile=rough.h16\r\nSamplesX=70\r\n"
                               "SamplesY=67\r\nHeightScale=0.1\r\nWaterLevel=-1000\r\n");
  WriteCove("");
  ASSERT_EQ(1, ter.terSelectTerrain("Rough"));
  ASSERT_EQ(1, Init(40000, 2));
  ASSERT_EQ(1, ter.GetDrawing().GetStep()) << "every sample drawn";
  gfx.camera.eye = {3000, 1500, 800};
  ter.terRender(0);
  std::vector<Triangle> drawn = QueuedTriangles(gfx, gfx.camera.eye);
  // Far enough inside that the sight lines stay over the terrain.
  std::uniform_real_distribution<double> x(300, 6600), y(200, 3100);
  std::vector<std::pair<double, double>> points;
  for (int k = 0; k < 1500; ++k) points.push_back({x(random), y(random)});
  ExpectOnTheDrawnTriangles(ter, drawn, points);
}

// The sample flight as it starts: the engine's mesh limits and the terrain settings of the
// default detail option, from the flight's own start-up file. Around the eye the heights are
// those of the ground drawn, among the meshes queued for the frame, which hold the tiles near
// the eye in detail and the rest thinned.
TEST_F(TerrainDrawingTest, AroundTheEyeTheSampleFlightsHeightsAreThoseOfTheGroundDrawn) {
  UseSample();
  SampleFlightSettings flight = sampleFlightSettings();
  ASSERT_GT(flight.maxIndexCount, 0);
  gfx.settings.maxVertexCount = flight.maxVertexCount;
  gfx.settings.maxIndexCount = flight.maxIndexCount;
  ASSERT_EQ(1, ter.terInitTerrainSystem(&flight.terrain, nullptr));
  ASSERT_GT(ter.GetDrawing().GetStep(), 1) << "the default detail thins the tiles";
  const float radius = TerrainDrawingClass::kDetailRadius;
  struct Case {
    const char* what;
    PositionClass eye;
    std::set<int> inDetail;  // pieces: 4 x tile + piece
  };
  const std::vector<Case> cases = {
      {"the start position, over the airfield", {22500, 20000, 460}, {4 * 5 + 0, 4 * 5 + 1, 4 * 5 + 2, 4 * 1 + 2}},
      {"over the hills, near the corner of four tiles", {47000, 33500, 1400},
       {4 * 10 + 1, 4 * 11 + 0, 4 * 6 + 3, 4 * 7 + 2}},
      {"near the east edge, where the far ring begins", {62500, 45000, 900}, {4 * 11 + 3, 4 * 15 + 1}},
  };
  std::mt19937 random(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearQueues();
    gfx.camera.eye = c.eye;
    ter.terRender(flight.normalFarClip);
    size_t thinned = 0;
    for (const auto& tile : Tiles()) {
      thinned += !Ground(tile)->queued.empty();
      EXPECT_FALSE(AsPieces(tile) && !Ground(tile)->queued.empty()) << "a tile is drawn once";
    }
    EXPECT_EQ(c.inDetail, PiecesInDetail());
    EXPECT_GE(thinned, 3u) << "the tiles further out stay thinned";
    std::vector<Triangle> drawn = QueuedTriangles(gfx, c.eye);
    // Points all around the eye, out to the detail radius, on the terrain: far enough inside its
    // edges that the sight lines onto them meet it there, not the far ring (drawn at the tiles'
    // step).
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), distance(0, 1);
    std::vector<std::pair<double, double>> points;
    while (points.size() < 400) {
      double a = angle(random), d = radius * std::sqrt(distance(random));
      double x = c.eye.x + d * std::cos(a), y = c.eye.y + d * std::sin(a);
      if (x > 400 && x < 63600 && y > 400 && y < 63600) points.push_back({x, y});
    }
    ExpectOnTheDrawnTriangles(ter, drawn, points);
  }
}

// Beyond the extent the far ring carries the edge outward to the horizon at the heights the
// terrain answers there (the nearest edge's), its water over the edge that lies under it, and
// is queued with the tiles within the horizon of the eye.
TEST_F(TerrainDrawingTest, TheFarRingCarriesTheEdgeOutToTheHorizon) {
  ASSERT_EQ(1, ter.terSelectTerrain("Cove"));
  ASSERT_EQ(1, Init(20000, 2));
  EXPECT_FLOAT_EQ(20000, ter.GetDrawing().GetRingWidth());
  const auto& tile = Tiles()[0];
  ASSERT_EQ(4u, tile.ring.size()) << "one tile: a piece beyond each side";
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  int wet = 0;
  for (const auto& piece : tile.ring) {
    SCOPED_TRACE(int(piece.layout.side));
    const FakeMesh* m = static_cast<const FakeMesh*>(piece.ground);
    ASSERT_NE(nullptr, m);
    ASSERT_EQ(piece.layout.VertexCount(), m->data.vertexCount);
    ASSERT_EQ(piece.layout.IndexCount(), m->data.indexCount);
    const int points = int(piece.layout.points.size()), bands = piece.layout.bands;
    auto world = [&](int k) {
      const float* p = m->Vertex(k).position;
      return std::array<double, 3>{piece.layout.origin[0] + p[0], piece.layout.origin[1] + p[1], p[2]};
    };
    for (int k = 0; k < points * (bands + 1); ++k) {
      std::array<double, 3> p = world(k);
      ASSERT_NEAR(ter.terGetHeight(p[0], p[1]), p[2], 1e-3) << p[0] << ", " << p[1];
      minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]), minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
    }
    // The skirt under the inner edge, for a tile drawn in detail: below the edge's every sample
    // (the cove's are -20 .. 30 m), facing the terrain.
    for (int k = 0; k < points; ++k) {
      std::array<double, 3> top = world(k * (bands + 1)), bottom = world(points * (bands + 1) + k);
      ASSERT_EQ(top[0], bottom[0]);
      ASSERT_EQ(top[1], bottom[1]);
      double lowest = piece.layout.side == TerrainSide::South ? -20 : piece.layout.side == TerrainSide::North ? -10
                      : piece.layout.side == TerrainSide::West  ? -20
                                                                : 20;
      ASSERT_LT(bottom[2], lowest);
    }
    for (int k = 0; k < m->data.indexCount; k += 3) {
      const uint16_t* t = &m->indices[size_t(k)];
      std::array<double, 3> a = world(t[0]), b = world(t[1]), c = world(t[2]);
      double up = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
      if (k < 6 * (points - 1) * bands) {
        ASSERT_GT(up, 0) << "faces up";
        continue;
      }
      ASSERT_EQ(0, up) << "the skirt is upright";
      double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      double nx = e1[1] * e2[2] - e1[2] * e2[1], ny = e1[2] * e2[0] - e1[0] * e2[2];
      double inward = nx * (100 - a[0]) + ny * (50 - a[1]);  // towards the middle of the cove
      ASSERT_GT(inward, 0) << "the skirt faces the terrain";
    }
    if (const FakeMesh* w = static_cast<const FakeMesh*>(piece.water)) {
      ++wet;
      EXPECT_EQ(piece.layout.VertexCount(true), w->data.vertexCount) << "the water has no skirt";
      EXPECT_EQ(piece.layout.IndexCount(true), w->data.indexCount);
      for (int k = 0; k < w->data.vertexCount; ++k) ASSERT_FLOAT_EQ(0, w->Vertex(k).position[2]);
    }
  }
  EXPECT_EQ((std::vector<double>{-20000, 20200, -20000, 20100}), (std::vector<double>{minX, maxX, minY, maxY}));
  EXPECT_EQ(3, wet) << "the east edge (20 and 30 m) is dry";

  // 30 km east of the terrain, beyond the horizon of the tile itself: the pieces beyond the
  // south, north and east sides reach within it, the west one does not.
  gfx.camera.eye = {30000, 50, 100};
  ter.terRender(0);
  ter.terRenderAfterObjects();
  EXPECT_TRUE(Ground(tile)->queued.empty());
  for (const auto& piece : tile.ring) {
    bool near = piece.layout.side != TerrainSide::West;
    EXPECT_EQ(near, !static_cast<FakeMesh*>(piece.ground)->queued.empty()) << int(piece.layout.side);
    if (piece.water) {
      EXPECT_EQ(near, !static_cast<FakeMesh*>(piece.water)->queued.empty()) << int(piece.layout.side);
    }
  }
}

// The pixel (top row 0) of a picture as ImageMagick reads it: r, g, b 0..255.
std::vector<int> magickPixel(const std::string& path, int x, int y) {
  std::string command = std::string(KESH_CONVERT) + " " + path + " -crop 1x1+" + std::to_string(x) + "+" +
                        std::to_string(y) + " -depth 8 -format \"%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] "
                        "%[fx:int(255*b+.5)]\" info:";
  std::vector<int> rgb(3, -1);
  if (FILE* f = popen(command.c_str(), "r")) {
    if (std::fscanf(f, "%d %d %d", &rgb[0], &rgb[1], &rgb[2]) != 3) rgb.assign(3, -1);
    pclose(f);
  }
  return rgb;
}

TEST_F(TerrainDrawingTest, SampleGroundTakesTheColoursOfItsPictureLitByTheSlope) {
  UseSample();
  ASSERT_EQ(1, Init(40000, 2));
  const std::string picture = KESH_RUN_DIR "/Terrain/Harjuranta/Harjuranta.BMP";
  // The vertex at a sample, and the picture's pixel there: two pixels a cell, north row on top.
  auto vertexAt = [&](int i, int j) {
    const auto& tile = Tiles()[size_t(std::min(j, 255) / 64 * 4 + std::min(i, 255) / 64)];
    for (int k = 0; k < Ground(tile)->data.vertexCount; ++k) {
      const ColorVertex& v = Ground(tile)->Vertex(k);
      if (std::lround((tile.layout.origin[0] + v.position[0]) / 250) == i &&
          std::lround((tile.layout.origin[1] + v.position[1]) / 250) == j)
        return v;
    }
    ADD_FAILURE() << "no vertex at sample " << i << ", " << j;
    return ColorVertex{};
  };
  struct Case {
    const char* what;
    int i, j;
  };
  const std::vector<Case> cases = {
      {"the sea", 12, 128}, {"the beach", 62, 192}, {"fields", 80, 160}, {"the airfield", 96, 80},
      {"a hill", 224, 144}, {"a hillside", 200, 100}, {"the north-east corner", 256, 256},
  };
  std::vector<float> lights;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> pixel = magickPixel(picture, 2 * c.i, 512 - 2 * c.j);
    ASSERT_GE(pixel[0], 0);
    const ColorVertex v = vertexAt(c.i, c.j);
    float light = v.colour[1] * 255 / float(pixel[1]);
    EXPECT_GE(light, 0.45f - 1e-3f);
    EXPECT_LE(light, 1.05f + 1e-3f);
    for (int k : {0, 2}) EXPECT_NEAR(pixel[size_t(k)] * light / 255, v.colour[k], 2e-3) << "channel " << k;
    EXPECT_EQ(1.0f, v.colour[3]);
    lights.push_back(light);
  }
  EXPECT_NEAR(lights[3], TerrainTileBuilder::Shade(VectorClass(0, 0, 1)), 1e-3) << "the airfield is flat";
  std::vector<int> strip = magickPixel(picture, 192, 512 - 160), grass = magickPixel(picture, 192, 512 - 180);
  EXPECT_LT(std::abs(strip[0] - strip[2]), 10) << "a grey strip on the airfield";
  EXPECT_GT(grass[1], grass[2] + 40) << "grass beside it";
}

TEST_F(TerrainDrawingTest, WithoutAPictureTheRampColoursTheGroundLitByTheSlope) {
  // The strip rises 1 m per 100 m east and 100 m per 100 m north: every vertex faces south,
  // towards the sun, and is lit as that face.
  ASSERT_EQ(1, ter.terSelectTerrain("Strip"));
  ASSERT_EQ(1, Init(20000, 2));
  VectorClass south(-0.01f, -1.0f, 1.0f);
  south.Normalize();
  float light = TerrainTileBuilder::Shade(south);
  float flat = TerrainTileBuilder::Shade(VectorClass(0, 0, 1));
  EXPECT_GT(light, flat);
  EXPECT_GT(flat, TerrainTileBuilder::Shade(VectorClass(0, 0.7071f, 0.7071f))) << "a north face is darker";
  EXPECT_FLOAT_EQ(0.45f, TerrainTileBuilder::Shade(VectorClass(0, 0, -1))) << "turned away: the ambient light";
  for (const auto& tile : Tiles()) {
    FakeMesh* m = Ground(tile);
    for (int k = 0; k < tile.layout.GridVertexCount(); ++k) {
      const ColorVertex& v = m->Vertex(k);
      float ramp[3];
      GroundColoursClass::RampColour(v.position[2] + 1, ramp);  // the water is at -1 m
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(ramp[c] * light, v.colour[c], 1e-4) << k;
    }
  }
}

TEST_F(TerrainDrawingTest, DetailAndTheEnginesMeshLimitThinTheTiles) {
  struct Case {
    int detail, maxVertices, maxIndices;
    std::vector<int> firstColumns, lastColumns;  // of the first and the second tile
    std::vector<int> rows;
    bool noted;
    int detailStep;  // of the pieces; 0: none
  };
  const std::vector<Case> cases = {
      {2, 0, 0, {0, 1, 2}, {64, 65, 66, 67, 68, 69}, {0, 1, 2}, false, 0},
      {9, 0, 0, {0, 1, 2}, {64, 65, 66, 67, 68, 69}, {0, 1, 2}, false, 0},
      {1, 0, 0, {0, 2, 4}, {64, 66, 68, 69}, {0, 2}, false, 1},
      {0, 0, 0, {0, 4, 8}, {64, 68, 69}, {0, 2}, false, 1},
      {-3, 0, 0, {0, 4, 8}, {64, 68, 69}, {0, 2}, false, 1},
      // The flight's own limits: a whole tile needs 24576 indices, its skirts more.
      {2, 8192, 16384, {0, 2, 4}, {64, 66, 68, 69}, {0, 2}, true, 1},
      // Room is kept for a whole tile of 64 x 64 cells with skirts all round: 17 x 21 vertices
      // at every 4th sample, 33 x 37 at every 2nd; a piece of 32 x 32 cells as many at half
      // the step.
      {2, 400, 0, {0, 4, 8}, {64, 68, 69}, {0, 2}, true, 2},
      {2, 356, 0, {0, 8, 16}, {64, 69}, {0, 2}, true, 4},
  };
  ASSERT_EQ(1, ter.terSelectTerrain("Strip"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "detail " << c.detail << ", limits " << c.maxVertices << "/" << c.maxIndices);
    capture.Clear();
    gfx.settings.maxVertexCount = c.maxVertices;
    gfx.settings.maxIndexCount = c.maxIndices;
    ASSERT_EQ(1, Init(20000, c.detail));
    ASSERT_EQ(2u, Tiles().size());
    const auto& first = Tiles()[0].layout.columns;
    EXPECT_EQ(c.firstColumns, std::vector<int>(first.begin(), first.begin() + 3));
    EXPECT_EQ(64, first.back());
    EXPECT_EQ(c.lastColumns, Tiles()[1].layout.columns);
    EXPECT_EQ(c.rows, Tiles()[1].layout.rows) << "the last row always";
    auto fits = [&](const FakeMesh& m) {
      if (c.maxVertices) {
        EXPECT_LE(m.data.vertexCount, c.maxVertices);
      }
      if (c.maxIndices) {
        EXPECT_LE(m.data.indexCount, c.maxIndices);
      }
    };
    std::vector<int> pieceStarts;
    for (const auto& tile : Tiles()) {
      ExpectGroundMesh(ter, tile.layout, *Ground(tile));
      fits(*Ground(tile));
      EXPECT_EQ(tile.layout.tileX == 0 ? Sides({TerrainSide::East}) : Sides({TerrainSide::West}), tile.layout.skirts);
      for (const auto& piece : tile.pieces) {
        ExpectGroundMesh(ter, piece.layout, *Mesh(piece.detail));
        ExpectGroundMesh(ter, piece.thinnedLayout, *Mesh(piece.thinned));
        fits(*Mesh(piece.detail));
        EXPECT_EQ(c.detailStep, piece.layout.columns[1] - piece.layout.columns[0]);
        EXPECT_EQ(ter.GetDrawing().GetStep(), piece.thinnedLayout.columns.size() > 2
                                                  ? piece.thinnedLayout.columns[1] - piece.thinnedLayout.columns[0]
                                                  : ter.GetDrawing().GetStep());
        EXPECT_EQ((std::vector<int>{0, std::min(c.detailStep, 2)}),
                  std::vector<int>(piece.layout.rows.begin(), piece.layout.rows.begin() + 2));
        pieceStarts.push_back(piece.layout.columns.front());
      }
    }
    EXPECT_EQ(c.detailStep ? std::vector<int>({0, 32, 64}) : std::vector<int>(), pieceStarts)
        << "pieces of 32 cells, and the part tile's 5";
    EXPECT_EQ(c.detailStep ? c.detailStep : ter.GetDrawing().GetStep(), ter.GetDrawing().GetDetailStep());
    bool noted = false;
    for (const std::string& line : capture.lines) noted |= line.rfind("...Landscape: tiles drawn at every", 0) == 0;
    EXPECT_EQ(c.noted, noted);
  }
  EXPECT_EQ(14u, gfx.live.size()) << "each new flight load releases the tiles (their rings and pieces) of the last";
}

// The tiles within the horizon are queued, each at its place from the eye; a tile within the
// detail radius of the eye as its four pieces, those within the radius in detail.
TEST_F(TerrainDrawingTest, RenderQueuesTheTilesWithinTheHorizonAtTheirPlaceFromTheCamera) {
  UseSample();
  struct Case {
    float horizon, farClip;
    PositionClass eye;
    std::set<int> tiles;     // y * 4 + x
    std::set<int> inDetail;  // pieces: 4 x tile + piece, from the south-west row by row
  };
  const std::vector<Case> cases = {
      {20000, 0, {8000, 8000, 500}, {0, 1, 4, 5}, {0, 1, 2, 3}},
      {20000, 10000, {8000, 8000, 500}, {0, 1, 4}, {0, 1, 2, 3}},
      {20000, 50000, {8000, 8000, 500}, {0, 1, 4, 5}, {0, 1, 2, 3}},
      {100000, 30000, {8000, 8000, 500}, {0, 1, 2, 4, 5, 6, 8, 9}, {0, 1, 2, 3}},
      {0, 0, {8000, 8000, 500}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {0, 1, 2, 3}},
      // Within 4 km of a piece of each of four tiles.
      {20000, 0, {15000, 17000, 500}, {0, 1, 2, 4, 5, 6, 8, 9}, {4 * 0 + 3, 4 * 1 + 2, 4 * 4 + 1, 4 * 5 + 0}},
      // Beyond the east edge, as far from it as the detail reaches.
      {20000, 0, {68000, 40000, 500}, {7, 10, 11, 15}, {4 * 11 + 1, 4 * 11 + 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "horizon " << c.horizon << ", far clip " << c.farClip << ", eye " << c.eye.x
                                    << ", " << c.eye.y);
    ASSERT_EQ(1, Init(c.horizon, 0));
    gfx.camera.eye = c.eye;
    ter.terRender(c.farClip);
    std::set<int> queued;
    for (size_t k = 0; k < Tiles().size(); ++k) {
      const auto& tile = Tiles()[k];
      EXPECT_TRUE(Ground(tile)->rendered.empty());
      if (!Drawn(tile)) continue;
      queued.insert(int(k));
      std::vector<std::pair<const TerrainTileLayout*, const FakeMesh*>> meshes;
      if (AsPieces(tile)) {
        EXPECT_TRUE(Ground(tile)->queued.empty()) << "not the tile as well";
        for (const auto& piece : tile.pieces) {
          const FakeMesh *detail = Mesh(piece.detail), *thinned = Mesh(piece.thinned);
          EXPECT_NE(detail->queued.empty(), thinned->queued.empty()) << "one of the two";
          meshes.push_back({&piece.layout, detail->queued.empty() ? thinned : detail});
        }
      } else {
        meshes.push_back({&tile.layout, Ground(tile)});
      }
      for (auto [layout, mesh] : meshes) {
        ASSERT_EQ(1u, mesh->queued.size());
        EXPECT_FLOAT_EQ(float(layout->origin[0] - c.eye.x), mesh->queued[0].x);
        EXPECT_FLOAT_EQ(float(layout->origin[1] - c.eye.y), mesh->queued[0].y);
        EXPECT_FLOAT_EQ(float(-c.eye.z), mesh->queued[0].z);
      }
    }
    EXPECT_EQ(c.tiles, queued);
    EXPECT_EQ(c.inDetail, PiecesInDetail());
  }
  EXPECT_EQ(0, Tiles()[0].layout.tileX + Tiles()[0].layout.tileY);
  EXPECT_EQ(1, Tiles()[1].layout.tileX) << "tiles in rows from the south-west";
  EXPECT_FLOAT_EQ(8000, Tiles()[0].layout.origin[0]);
}

// The map: the ground picture, loaded once, laid over the terrain's whole extent where the
// camera projects its north-west and south-east corners; no tile is drawn for it.
TEST_F(TerrainDrawingTest, TheMapIsTheGroundPictureOverTheTerrainsExtent) {
  UseSample();
  ASSERT_EQ(1, Init(20000, 0));
  ASSERT_EQ(1u, gfx.texturesLoaded.size());
  EXPECT_NE(std::string::npos, gfx.texturesLoaded[0].find("Harjuranta.BMP")) << gfx.texturesLoaded[0];
  int picture = ter.GetDrawing().GetMapTexture();
  EXPECT_EQ(101, picture);
  gfx.camera.eye = {20000, 8000, 900};
  ter.terRenderAlternate();
  ASSERT_EQ(1u, gfx.images.size());
  const FakeGraphics::Image& map = gfx.images[0];
  EXPECT_EQ(picture, map.texture);
  // 64 km at 100 m a pixel: 640 pixels, the west edge 200 pixels left of the centre column, the
  // north edge 560 pixels above the centre row.
  EXPECT_FLOAT_EQ(120.0f / 640, map.x);
  EXPECT_FLOAT_EQ(-320.0f / 480, map.y);
  EXPECT_FLOAT_EQ(640.0f / 640, map.w);
  EXPECT_FLOAT_EQ(640.0f / 480, map.h);
  for (const auto& tile : Tiles()) EXPECT_TRUE(Ground(tile)->rendered.empty() && Ground(tile)->queued.empty());
  gfx.hasCamera = false;
  ter.terRenderAlternate();
  EXPECT_EQ(1u, gfx.images.size()) << "no map without a camera";
  gfx.hasCamera = true;
  ter.terUnloadTerrain();
  EXPECT_EQ(std::vector<int>{picture}, gfx.texturesReleased);
  ter.terRenderAlternate();
  EXPECT_EQ(1u, gfx.images.size());

  // A terrain coloured by height has no picture and no map.
  WriteCove("");
  ASSERT_EQ(1, ter.terSelectTerrain("Strip"));
  ASSERT_EQ(1, Init(20000, 2));
  EXPECT_TRUE(capture.Contains("...Landscape: terrain Strip has no map picture: the map shows none."));
  ter.terRenderAlternate();
  EXPECT_EQ(1u, gfx.images.size());
}

TEST_F(TerrainDrawingTest, AfterObjectsTheWaterWithinTheHorizon) {
  UseSample();
  ASSERT_EQ(1, Init(20000, 0));
  gfx.camera.eye = {20000, 8000, 900};
  // The sea and the coast lie in the western column of tiles; the east has no water.
  for (int k : {0, 4, 8, 12}) ASSERT_NE(nullptr, Tiles()[size_t(k)].water) << k;
  for (int k : {2, 3, 7, 11, 15}) EXPECT_EQ(nullptr, Tiles()[size_t(k)].water) << k;
  ter.terRender(0);
  ter.terRenderAfterObjects();
  int drawn = 0;
  for (const auto& tile : Tiles()) {
    FakeMesh* water = Water(tile);
    if (!water) continue;
    bool within = Drawn(tile);
    EXPECT_EQ(within ? 1u : 0u, water->queued.size()) << tile.layout.tileX << "," << tile.layout.tileY;
    drawn += within;
    EXPECT_TRUE(water->rendered.empty());
    EXPECT_EQ(&ter.GetDrawing().GetWaterMaterial(), water->data.material);
    EXPECT_EQ(1, water->boundsUpdates);
    for (int k = 0; k < water->data.vertexCount; ++k) {
      const ColorVertex& v = water->Vertex(k);
      ASSERT_EQ(0.0f, v.position[2]) << "at the water level";
      ASSERT_LT(v.colour[3], 1.0f);
      ASSERT_GT(v.colour[2], v.colour[0]);
    }
    EXPECT_NEAR(tile.layout.minX, tile.layout.origin[0] + water->Vertex(0).position[0], 1e-3);
    EXPECT_NEAR(tile.layout.maxY, tile.layout.origin[1] + water->Vertex(water->data.vertexCount - 1).position[1], 1e-3);
  }
  EXPECT_GE(drawn, 2);
  EXPECT_EQ(1u, Water(Tiles()[0])->queued.size());
  EXPECT_EQ(1u, Water(Tiles()[4])->queued.size());
  EXPECT_EQ(0u, Water(Tiles()[8])->queued.size()) << "beyond the horizon";
  const MaterialClass& water = ter.GetDrawing().GetWaterMaterial();
  EXPECT_EQ(9, water.m_BlendOp) << "blended by its alpha";
  EXPECT_EQ(MAT_DEPTH_BUFFER_CHECK, water.m_Flags & (MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE));

  // Without a camera nothing is drawn.
  auto queuedCount = [&] {
    size_t n = 0;
    for (const auto& m : gfx.made) n += m->queued.size();
    return n;
  };
  size_t before = queuedCount();
  gfx.hasCamera = false;
  ter.terRender(0);
  ter.terRenderAfterObjects();
  EXPECT_EQ(before, queuedCount());
}

TEST_F(TerrainDrawingTest, TheMaterialComesFromTheTerrainFileElseItIsThePlainVertexColours) {
  ASSERT_EQ(1, ter.terSelectTerrain("Cove"));
  ASSERT_EQ(1, Init(20000, 2));
  const MaterialClass& plain = ter.GetDrawing().GetMaterial();
  EXPECT_EQ(MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE | MAT_FOG_ENABLED, plain.m_Flags);
  EXPECT_EQ(1, plain.m_BlendOp) << "opaque";
  EXPECT_EQ(0, plain.m_NumTextureStages);
  EXPECT_EQ(2u, gfx.registered.size()) << "the ground's and the water's";
  EXPECT_TRUE(gfx.texturesLoaded.empty());

  WriteCove("[Material]\r\nDepthBufferCheck=TRUE\r\nDepthBufferWrite=TRUE\r\nLightEnabled=FALSE\r\nBlendOp=ONE\r\n"
            "NumTextureStages=1\r\nTextureStage[01].TextureName=Meadow\r\nTextureStage[01].StageColorOp="
            "TEXTURE_MODULATE_DIFFUSE\r\nTextureStage[01].TileU=TRUE\r\nTextureStage[01].TileV=TRUE\r\n");
  ASSERT_EQ(1, ter.terSelectTerrain("Cove"));
  ASSERT_EQ(1, Init(20000, 2));
  const MaterialClass& read = ter.GetDrawing().GetMaterial();
  EXPECT_EQ(MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE, read.m_Flags & 0xFFFF);
  EXPECT_EQ(1, read.m_NumTextureStages);
  EXPECT_EQ(8, read.m_Stages[0].m_ColorOp);
  EXPECT_EQ(STAGE_TILE_U | STAGE_TILE_V, read.m_Stages[0].m_Flags & (STAGE_TILE_U | STAGE_TILE_V));
  EXPECT_EQ(std::vector<std::string>{"Meadow"}, gfx.texturesLoaded);
  EXPECT_EQ(101, read.m_Stages[0].m_TextureId);
  EXPECT_EQ(&read, gfx.registered[2]);
  EXPECT_NE(-1, read.m_RendererId);
  // Texture coordinates count cells, for a ground texture repeated per cell.
  FakeMesh* m = Ground(Tiles()[0]);
  EXPECT_EQ(2.0f, m->Vertex(2).uv[0]);
  EXPECT_EQ(1.0f, m->Vertex(5).uv[1]);
  ter.terUnloadTerrain();
  EXPECT_EQ(std::vector<int>{101}, gfx.texturesReleased);
}

TEST_F(TerrainDrawingTest, AColourPictureColoursTheGround) {
  // Red in the west, blue in the east; ImageMagick writes the BMP.
  std::string command = std::string(KESH_CONVERT) + " -size 1x1 xc:#FF0000 xc:#0000FF +append -type truecolor BMP3:" +
                        dir.File("Cove/cove.bmp");
  ASSERT_EQ(0, std::system(command.c_str()));
  WriteCove("ColorFile=cove.bmp\r\n");
  ASSERT_EQ(1, ter.terSelectTerrain("Cove"));
  ASSERT_EQ(1, Init(20000, 2));
  FakeMesh* m = Ground(Tiles()[0]);
  ASSERT_EQ(6, m->data.vertexCount);
  for (int k = 0; k < 6; ++k) {
    const ColorVertex& v = m->Vertex(k);
    float west = 1 - float(k % 3) / 2;  // x = 0, 100, 200 m
    float light = v.colour[0] + v.colour[2];
    EXPECT_NEAR(west * light, v.colour[0], 1e-3) << k;
    EXPECT_NEAR(0, v.colour[1], 1e-6);
    EXPECT_GT(light, 0.4f);
  }
}

TEST_F(TerrainDrawingTest, ABadColourFileIsNamedAndTheGroundIsColouredByHeight) {
  dir.Write("Cove/text.bmp", std::string("BM") + std::string(80, 'x'));
  dir.Write("Cove/short.bmp", std::string("BM") + std::string(8, '\0'));
  struct Case {
    std::string file, message;
  };
  const std::string folder = dir.Path() + "\\Cove\\";
  const std::vector<Case> cases = {
      {"gone.bmp", "...unable to open .BMP file " + folder + "gone.bmp!"},
      {"short.bmp", "...error reading .BMP file header for " + folder + "short.bmp!"},
      {"text.bmp", "...unsupported .BMP file info size of 2021161080 bytes in " + folder + "text.bmp!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteCove("ColorFile=" + c.file + "\r\n");
    ASSERT_EQ(1, ter.terSelectTerrain("Cove"));
    capture.Clear();
    ASSERT_EQ(1, Init(20000, 2));
    EXPECT_TRUE(capture.Contains(c.message)) << "the image reader says why";
    EXPECT_TRUE(capture.Contains("...Landscape: unable to read colour file " + folder + c.file + "!"));
    EXPECT_TRUE(capture.Contains("...Landscape: terrain Cove is coloured by height instead."));
    const ColorVertex& v = Ground(Tiles()[0])->Vertex(2);  // 20 m above the water
    float ramp[3];
    GroundColoursClass::RampColour(20, ramp);
    EXPECT_NEAR(ramp[1] / ramp[0], v.colour[1] / v.colour[0], 1e-4);
  }
}

TEST_F(TerrainDrawingTest, AFailedBuildIsNamedAndKeepsNoMesh) {
  ASSERT_EQ(1, ter.terSelectTerrain("Strip"));
  // The first tile's ground and the three pieces of ring beyond its south, north and west sides.
  gfx.meshesToMake = 4;
  EXPECT_EQ(0, Init(20000, 2));
  EXPECT_TRUE(capture.Contains("...Landscape: the graphics engine made no mesh of 21 vertices for tile 1,0 of terrain "
                               "Strip!"))
      << "6 x 3 samples and a skirt of 3 towards the first tile";
  EXPECT_TRUE(gfx.live.empty());
  // A piece of ring that is not made (the north one, 66 points along, 9 out and a skirt): the
  // tile's ground and the pieces made before it go as well.
  gfx.meshesToMake = int(gfx.made.size()) + 2;
  EXPECT_EQ(0, Init(20000, 2));
  EXPECT_TRUE(capture.Contains("...Landscape: the graphics engine made no ring mesh of 660 vertices for tile 0,0 of "
                               "terrain Strip!"));
  EXPECT_TRUE(gfx.live.empty());
  // A piece that is not made, in detail (the first of the first tile, at every sample of 33 x 3
  // and skirts all round) or thinned (every 4th sample, 9 x 2, and a skirt east): the tile's
  // ground and what was made of the pieces go too.
  gfx.meshesToMake = int(gfx.made.size()) + 1;
  EXPECT_EQ(0, Init(20000, 0));
  EXPECT_TRUE(capture.Contains("...Landscape: the graphics engine made no detail mesh of 171 vertices for tile 0,0 of "
                               "terrain Strip!"));
  EXPECT_TRUE(gfx.live.empty());
  gfx.meshesToMake = int(gfx.made.size()) + 2;
  EXPECT_EQ(0, Init(20000, 0));
  EXPECT_TRUE(capture.Contains("...Landscape: the graphics engine made no piece mesh of 20 vertices for tile 0,0 of "
                               "terrain Strip!"));
  EXPECT_TRUE(gfx.live.empty());
  EXPECT_TRUE(Tiles().empty());
  ter.terRender(0);
  ter.terRenderAlternate();
  EXPECT_TRUE(gfx.made[0]->queued.empty() && gfx.made[0]->rendered.empty());

  // The engine fetched as GFX: a refused load gives its reference back with the meshes.
  {
    ASSERT_TRUE(core.interfaces.ifmRegisterInterface("GFX", static_cast<GFXInterface*>(&gfx), nullptr));
    TerrainEngineClass fetching;
    fetching.terSetDirectory(dir.Path().c_str());
    fetching.terStart();
    ASSERT_EQ(1, fetching.terSelectTerrain("Strip"));
    gfx.meshesToMake = int(gfx.made.size()) + 1;
    TerrainSettings settings{20000, 2, 64, 1, 1, 0, 1, 0};
    EXPECT_EQ(0, fetching.terInitTerrainSystem(&settings, nullptr));
    EXPECT_EQ(0, core.interfaces.GetReferenceCount("GFX"));
    EXPECT_TRUE(gfx.live.empty());
    core.interfaces.ifmUnregisterInterface("GFX");
  }

  // No graphics engine registered: the flight load ends.
  TerrainEngineClass alone;
  alone.terSetDirectory(dir.Path().c_str());
  alone.terStart();
  ASSERT_EQ(1, alone.terSelectTerrain("Strip"));
  TerrainSettings settings{20000, 2, 64, 1, 1, 0, 1, 0};
  EXPECT_EQ(0, alone.terInitTerrainSystem(&settings, nullptr));
  EXPECT_TRUE(capture.Contains("...Landscape: no graphics engine to draw terrain Strip with!"));
  EXPECT_EQ(0, alone.terInitTerrainSystem(nullptr, nullptr));
  EXPECT_TRUE(capture.Contains("...Landscape: no terrain settings to draw terrain Strip with!"));
}

TEST_F(TerrainDrawingTest, UnloadingReleasesTheTilesAndTheSelectionSurvivesTheFlight) {
  ASSERT_EQ(1, ter.terSelectTerrain("Strip"));
  float clip[3] = {1, 2, 3};
  ter.terGetClipDistances(clip);
  EXPECT_EQ((std::vector<float>{25000, 0, 0}), std::vector<float>(clip, clip + 3)) << "a negative demand is none";
  ASSERT_EQ(1, Init(20000, 2));
  EXPECT_EQ(8u, gfx.live.size()) << "two tiles and six pieces of ring; the strip is above its water level";
  ter.terUnloadTerrain();
  EXPECT_TRUE(gfx.live.empty());
  ter.terRender(0);
  ter.terRenderAlternate();
  for (const auto& mesh : gfx.made) EXPECT_TRUE(mesh->queued.empty() && mesh->rendered.empty());
  ASSERT_NE(nullptr, ter.terGetTerrainInfo(nullptr));
  EXPECT_FLOAT_EQ(250, ter.terGetHeight(5000, 200));
  ASSERT_EQ(1, Init(20000, 2)) << "the next flight draws it again";
  EXPECT_EQ(8u, gfx.live.size());
  ter.terUnload();
  EXPECT_TRUE(gfx.live.empty());

  WriteCove("");
  ASSERT_EQ(1, ter.terSelectTerrain("Cove"));
  ter.terGetClipDistances(clip);
  EXPECT_EQ((std::vector<float>{0, 0, 0}), std::vector<float>(clip, clip + 3)) << "no demand unless the file says";
  // Once drawn, a terrain without a demand of its own asks for the horizon it was drawn for.
  ASSERT_EQ(1, Init(30000, 2));
  ter.terGetClipDistances(clip);
  EXPECT_EQ((std::vector<float>{30000, 0, 0}), std::vector<float>(clip, clip + 3));
}

}  // namespace
