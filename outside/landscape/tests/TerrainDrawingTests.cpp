// The terrain's drawing over a recording graphics engine: the tiles of the sample terrain and
// of small terrains written here, thinning, the horizon, water, materials and bad colour files.
#include <gtest/gtest.h>

#include <cmath>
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
  std::set<std::pair<long, long>> points;
  for (const auto& tile : Tiles()) {
    FakeMesh* m = Ground(tile);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(4, m->data.vertexFormat);
    ASSERT_EQ(65 * 65, m->data.vertexCount);
    ASSERT_EQ(64 * 64 * 6, m->data.indexCount);
    EXPECT_EQ(1, m->boundsUpdates);
    EXPECT_EQ(&ter.GetDrawing().GetMaterial(), m->data.material);
    for (int k = 0; k < m->data.vertexCount; ++k) {
      const ColorVertex& v = m->Vertex(k);
      double x = tile.layout.origin[0] + v.position[0], y = tile.layout.origin[1] + v.position[1];
      ASSERT_NEAR(ter.terGetHeight(x, y), v.position[2], 1e-3) << "at " << x << ", " << y;
      points.insert({std::lround(x), std::lround(y)});
    }
    // Every triangle indexes the tile's vertices and faces up.
    for (int k = 0; k < m->data.indexCount; k += 3) {
      const uint16_t* t = &m->indices[size_t(k)];
      ASSERT_LT(std::max({t[0], t[1], t[2]}), m->data.vertexCount);
      const float *a = m->Vertex(t[0]).position, *b = m->Vertex(t[1]).position, *c = m->Vertex(t[2]).position;
      float up = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
      ASSERT_GT(up, 0) << "triangle " << k / 3;
    }
  }
  EXPECT_EQ(257u * 257u, points.size()) << "the samples, each on a 250 m grid point, neighbouring tiles sharing edges";
  EXPECT_EQ(std::make_pair(0L, 0L), *points.begin());
  EXPECT_EQ(std::make_pair(64000L, 64000L), *points.rbegin());
}

// Heights, normals and segment hits on rough ground are those of the triangles as drawn: each
// point's reference is the plane through the three world positions of the drawn triangle that
// holds it, found among the tiles' index lists.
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

  struct Triangle {
    double p[3][3];
  };
  std::vector<Triangle> drawn;
  for (const auto& tile : Tiles()) {
    const FakeMesh* m = Ground(tile);
    for (int k = 0; k < m->data.indexCount; k += 3) {
      Triangle t;
      for (int c = 0; c < 3; ++c) {
        const ColorVertex& v = m->Vertex(m->indices[size_t(k + c)]);
        t.p[c][0] = tile.layout.origin[0] + v.position[0];
        t.p[c][1] = tile.layout.origin[1] + v.position[1];
        t.p[c][2] = v.position[2];
      }
      drawn.push_back(t);
    }
  }
  auto holding = [&](double x, double y) -> const Triangle* {
    for (const Triangle& t : drawn) {
      auto side = [&](int a, int b) {
        return (t.p[b][0] - t.p[a][0]) * (y - t.p[a][1]) - (t.p[b][1] - t.p[a][1]) * (x - t.p[a][0]);
      };
      if (side(0, 1) >= -1e-6 && side(1, 2) >= -1e-6 && side(2, 0) >= -1e-6) return &t;
    }
    return nullptr;
  };

  // Far enough inside that the sight lines below stay over the terrain.
  std::uniform_real_distribution<double> x(300, 6600), y(200, 3100);
  for (int k = 0; k < 1500; ++k) {
    double px = x(random), py = y(random);
    const Triangle* t = holding(px, py);
    ASSERT_NE(nullptr, t) << px << ", " << py;
    VectorClass normal;
    float height = ter.terGetHeightEx(px, py, &normal);
    ASSERT_NEAR(planeHeight(t->p, px, py), height, 2e-3) << px << ", " << py;
    ASSERT_FLOAT_EQ(height, ter.terGetHeight(px, py));
    // The triangle's own normal: the cross product of two of its edges, pointing up.
    double e1[3], e2[3];
    for (int c = 0; c < 3; ++c) e1[c] = t->p[1][c] - t->p[0][c], e2[c] = t->p[2][c] - t->p[0][c];
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    ASSERT_NEAR(n[0] / length, normal.x, 1e-4);
    ASSERT_NEAR(n[1] / length, normal.y, 1e-4);
    ASSERT_NEAR(n[2] / length, normal.z, 1e-4);
    // A sight line down onto the point meets the ground on the same plane.
    PositionClass from{px - 300, py + 200, 900}, to{px + 300, py - 200, -100};
    TerrainHit hit{};
    ASSERT_EQ(0, ter.terIntersectSegment(&from, &to, &hit));
    const Triangle* under = holding(hit.point[0], hit.point[1]);
    ASSERT_NE(nullptr, under);
    ASSERT_NEAR(planeHeight(under->p, hit.point[0], hit.point[1]), hit.point[2], 2e-3);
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
    const FakeMesh* m = static_cast<const FakeMesh*>(piece.ground);
    ASSERT_NE(nullptr, m);
    for (int k = 0; k < m->data.vertexCount; ++k) {
      const ColorVertex& v = m->Vertex(k);
      double x = piece.layout.origin[0] + v.position[0], y = piece.layout.origin[1] + v.position[1];
      ASSERT_NEAR(ter.terGetHeight(x, y), v.position[2], 1e-3) << x << ", " << y;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    for (int k = 0; k < m->data.indexCount; k += 3) {
      const uint16_t* t = &m->indices[size_t(k)];
      const float *a = m->Vertex(t[0]).position, *b = m->Vertex(t[1]).position, *c = m->Vertex(t[2]).position;
      ASSERT_GT((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 0) << "faces up";
    }
    if (const FakeMesh* w = static_cast<const FakeMesh*>(piece.water)) {
      ++wet;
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
    for (int k = 0; k < m->data.vertexCount; ++k) {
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
  };
  const std::vector<Case> cases = {
      {2, 0, 0, {0, 1, 2}, {64, 65, 66, 67, 68, 69}, {0, 1, 2}, false},
      {9, 0, 0, {0, 1, 2}, {64, 65, 66, 67, 68, 69}, {0, 1, 2}, false},
      {1, 0, 0, {0, 2, 4}, {64, 66, 68, 69}, {0, 2}, false},
      {0, 0, 0, {0, 4, 8}, {64, 68, 69}, {0, 2}, false},
      {-3, 0, 0, {0, 4, 8}, {64, 68, 69}, {0, 2}, false},
      // The flight's own limits: a whole tile needs 24576 indices.
      {2, 8192, 16384, {0, 2, 4}, {64, 66, 68, 69}, {0, 2}, true},
      {2, 300, 0, {0, 4, 8}, {64, 68, 69}, {0, 2}, true},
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
    for (const auto& tile : Tiles()) {
      FakeMesh* m = Ground(tile);
      ASSERT_EQ(int(tile.layout.columns.size() * tile.layout.rows.size()), m->data.vertexCount);
      if (c.maxVertices) {
        EXPECT_LE(m->data.vertexCount, c.maxVertices);
      }
      if (c.maxIndices) {
        EXPECT_LE(m->data.indexCount, c.maxIndices);
      }
      for (int k = 0; k < m->data.vertexCount; ++k) {
        const ColorVertex& v = m->Vertex(k);
        ASSERT_NEAR(ter.terGetHeight(tile.layout.origin[0] + v.position[0], tile.layout.origin[1] + v.position[1]),
                    v.position[2], 1e-3);
      }
    }
    bool noted = false;
    for (const std::string& line : capture.lines) noted |= line.rfind("...Landscape: tiles drawn at every", 0) == 0;
    EXPECT_EQ(c.noted, noted);
  }
  EXPECT_EQ(8u, gfx.live.size()) << "each new flight load releases the tiles (and their rings) of the last";
}

TEST_F(TerrainDrawingTest, RenderQueuesTheTilesWithinTheHorizonAtTheirPlaceFromTheCamera) {
  UseSample();
  struct Case {
    float horizon, farClip;
    std::set<int> tiles;  // y * 4 + x
  };
  const std::vector<Case> cases = {
      {20000, 0, {0, 1, 4, 5}},
      {20000, 10000, {0, 1, 4}},
      {20000, 50000, {0, 1, 4, 5}},
      {100000, 30000, {0, 1, 2, 4, 5, 6, 8, 9}},
      {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  gfx.camera.eye = {8000, 8000, 500};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "horizon " << c.horizon << ", far clip " << c.farClip);
    ASSERT_EQ(1, Init(c.horizon, 0));
    ter.terRender(c.farClip);
    std::set<int> queued;
    for (size_t k = 0; k < Tiles().size(); ++k) {
      FakeMesh* m = Ground(Tiles()[k]);
      EXPECT_TRUE(m->rendered.empty());
      if (m->queued.empty()) continue;
      queued.insert(int(k));
      ASSERT_EQ(1u, m->queued.size());
      const auto& layout = Tiles()[k].layout;
      EXPECT_FLOAT_EQ(float(layout.origin[0] - 8000), m->queued[0].x);
      EXPECT_FLOAT_EQ(float(layout.origin[1] - 8000), m->queued[0].y);
      EXPECT_FLOAT_EQ(-500, m->queued[0].z);
    }
    EXPECT_EQ(c.tiles, queued);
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
    bool within = !Ground(tile)->queued.empty();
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
  gfx.hasCamera = false;
  ter.terRender(0);
  ter.terRenderAfterObjects();
  EXPECT_EQ(1u, Ground(Tiles()[0])->queued.size());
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
  EXPECT_TRUE(capture.Contains("...Landscape: the graphics engine made no mesh of 18 vertices for tile 1,0 of terrain "
                               "Strip!"));
  EXPECT_TRUE(gfx.live.empty());
  // A piece of ring that is not made (the north one, 66 points along and 9 out): the tile's
  // ground and the pieces made before it go as well.
  gfx.meshesToMake = int(gfx.made.size()) + 2;
  EXPECT_EQ(0, Init(20000, 2));
  EXPECT_TRUE(capture.Contains("...Landscape: the graphics engine made no ring mesh of 594 vertices for tile 0,0 of "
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
