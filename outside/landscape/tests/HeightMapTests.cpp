// The height map against a reference of triangles worked out here and a brute-force march
// along segments; loading of the height file forms (ImageMagick writes the pictures).
#include <gtest/gtest.h>

#include <random>

#include "DebugCapture.h"
#include "HeightMap.h"
#include "LandscapeTestSupport.h"
#include "core/CoreServices.h"

using namespace tertest;

namespace {

// 17 x 13 samples over 1600 x 1200 m: 100 m cells with rough random heights.
TriangleGrid roughGrid(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> height(-50, 300);
  TriangleGrid grid{17, 13, 1600, 1200, {}};
  for (int k = 0; k < grid.nx * grid.ny; ++k) grid.h.push_back(height(random));
  return grid;
}

HeightMapClass mapOf(const TriangleGrid& grid) {
  HeightMapClass map;
  EXPECT_EQ(1, map.Set(grid.nx, grid.ny, float(grid.sizeX), float(grid.sizeY), grid.h));
  return map;
}

TEST(HeightMapTest, HeightsAgreeWithTheTriangleReferenceInsideAndBeyondTheEdges) {
  TriangleGrid grid = roughGrid(1);
  HeightMapClass map = mapOf(grid);
  std::mt19937 random(2);
  std::uniform_real_distribution<double> x(-300, 1900), y(-300, 1500);
  for (int k = 0; k < 20000; ++k) {
    double px = x(random), py = y(random);
    ASSERT_NEAR(grid.Height(px, py), map.GetHeight(px, py, nullptr), 1e-3) << px << ", " << py;
  }
  // Every sample exactly, corners and edges included.
  for (int j = 0; j < grid.ny; ++j)
    for (int i = 0; i < grid.nx; ++i) ASSERT_EQ(float(grid.At(i, j)), map.GetHeight(i * 100.0, j * 100.0, nullptr));
}

TEST(HeightMapTest, CoarseAndMaxHeightsNeverFallBelowTheExactHeight) {
  TriangleGrid grid = roughGrid(3);
  HeightMapClass map = mapOf(grid);
  std::mt19937 random(4);
  std::uniform_real_distribution<double> x(-200, 1800), y(-200, 1400), near(-100, 100);
  for (int k = 0; k < 20000; ++k) {
    double px = x(random), py = y(random);
    float exact = map.GetHeight(px, py, nullptr);
    ASSERT_GE(map.GetCoarseHeight(px, py), exact);
    // The bound covers every point within a cell of this one.
    float bound = map.GetMaxHeight(px, py);
    for (int n = 0; n < 4; ++n) ASSERT_GE(bound, map.GetHeight(px + near(random), py + near(random), nullptr));
  }
}

TEST(HeightMapTest, NormalsFollowTheSlope) {
  // A tilted plane: h = 0.1 x + 0.2 y; its normal is (-0.1, -0.2, 1) normalised everywhere.
  TriangleGrid plane{5, 5, 400, 400, {}};
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) plane.h.push_back(float(0.1 * i * 100 + 0.2 * j * 100));
  HeightMapClass map = mapOf(plane);
  VectorClass n;
  EXPECT_NEAR(0.1 * 250 + 0.2 * 130, map.GetHeight(250, 130, &n), 1e-4);
  double length = std::sqrt(0.01 + 0.04 + 1);
  EXPECT_NEAR(-0.1 / length, n.x, 1e-6);
  EXPECT_NEAR(-0.2 / length, n.y, 1e-6);
  EXPECT_NEAR(1 / length, n.z, 1e-6);
  // Beyond the east edge the ground is flat across it.
  map.GetHeight(900, 130, &n);
  EXPECT_NEAR(0, n.x, 1e-6);

  // On rough ground: against central differences of the reference, away from cell lines and
  // diagonals.
  TriangleGrid grid = roughGrid(5);
  HeightMapClass rough = mapOf(grid);
  for (double px : {130.0, 777.0, 1450.0})
    for (double py : {40.0, 620.0, 1160.0}) {
      rough.GetHeight(px, py, &n);
      double e = 0.01;
      double gx = (grid.Height(px + e, py) - grid.Height(px - e, py)) / (2 * e);
      double gy = (grid.Height(px, py + e) - grid.Height(px, py - e)) / (2 * e);
      double l = std::sqrt(gx * gx + gy * gy + 1);
      EXPECT_NEAR(-gx / l, n.x, 1e-4);
      EXPECT_NEAR(-gy / l, n.y, 1e-4);
      EXPECT_NEAR(1 / l, n.z, 1e-4);
    }
}

// The first fraction where a march of `steps` samples along the segment is at or below the
// reference ground; -1 when every sample is above.
double march(const TriangleGrid& grid, const PositionClass& a, const PositionClass& b, int steps) {
  for (int k = 0; k <= steps; ++k) {
    double t = double(k) / steps;
    if (a.z + (b.z - a.z) * t <= grid.Height(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t)) return t;
  }
  return -1;
}

TEST(HeightMapTest, SegmentsAgreeWithABruteForceMarch) {
  TriangleGrid grid = roughGrid(6);
  HeightMapClass map = mapOf(grid);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(-400, 2000), y(-400, 1600), z(-80, 400);
  const int steps = 10000;
  int hits = 0, clear = 0;
  for (int k = 0; k < 800; ++k) {
    PositionClass a{x(random), y(random), z(random)}, b{x(random), y(random), z(random)};
    double t = -1;
    int hit = map.IntersectSegment(a, b, &t);
    double marched = march(grid, a, b, steps);
    if (!hit) {
      ASSERT_LT(marched, 0) << "the march found ground the segment missed, case " << k;
      ++clear;
      continue;
    }
    ++hits;
    ASSERT_GE(t, 0);
    ASSERT_LE(t, 1);
    // The hit lies on the ground (or is the start, under it) ...
    double hx = a.x + (b.x - a.x) * t, hy = a.y + (b.y - a.y) * t, hz = a.z + (b.z - a.z) * t;
    if (t > 0) {
      ASSERT_NEAR(grid.Height(hx, hy), hz, 1e-3) << "case " << k;
    }
    // ... it is never after the march's first crossing, and the march saw nothing before it.
    if (marched >= 0) {
      ASSERT_LE(t, marched + 1e-12) << "case " << k;
    }
    for (int s = 0; s < steps && double(s) / steps < t - 1.0 / steps; ++s) {
      double u = double(s) / steps;
      ASSERT_GT(a.z + (b.z - a.z) * u, grid.Height(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u)) << "case " << k;
    }
  }
  EXPECT_GT(hits, 100);
  EXPECT_GT(clear, 100);
}

struct SegmentCase {
  const char* what;
  PositionClass a, b;
  int hit;
  double fraction;  // when hit
};

TEST(HeightMapTest, SegmentCases) {
  // Flat at 10 m with one peak of 110 m at sample (2, 2), i.e. (200, 200).
  TriangleGrid grid{5, 5, 400, 400, std::vector<float>(25, 10.0f)};
  grid.h[2 * 5 + 2] = 110;
  HeightMapClass map = mapOf(grid);
  const SegmentCase cases[] = {
      {"straight down onto flat ground", {50, 50, 100}, {50, 50, -100}, 1, 0.45},
      {"wholly above", {0, 0, 200}, {400, 400, 150}, 0, 0},
      {"starting under the ground", {50, 50, 5}, {350, 50, 500}, 1, 0},
      {"touching the peak from the side", {0, 200, 110}, {400, 200, 110}, 1, 0.5},
      {"passing a hair over the peak", {0, 200, 110.001}, {400, 200, 110.001}, 0, 0},
      // Along the cells' diagonal the flank is the triangles' shared edge: 10 m to 110 m.
      {"diagonal onto the peak's flank", {0, 0, 60}, {400, 400, 60}, 1, 150.0 / 400},
      // Across it, the flank of the triangle (1, 1), (2, 1), (2, 2) rises 100 m over 100 m of x.
      {"across the diagonal onto the flank", {100, 150, 35}, {200, 150, 35}, 1, 0.25},
      {"far outside, above the edge", {-1e6, -1e6, 11}, {-2e5, 5e6, 11}, 0, 0},
      {"far outside, below the edge", {-1e6, 200, 9}, {-9e5, 200, 9}, 1, 0},
      {"a point on the ground", {300, 300, 10}, {300, 300, 10}, 1, 0},
      {"a point above it", {300, 300, 10.5}, {300, 300, 10.5}, 0, 0},
      {"crossing the whole grid from outside", {-500, 200, 300}, {900, 200, 0}, 1, -1},
  };
  for (const SegmentCase& c : cases) {
    double t = -1;
    EXPECT_EQ(c.hit, map.IntersectSegment(c.a, c.b, &t)) << c.what;
    if (c.hit && c.fraction >= 0) {
      EXPECT_NEAR(c.fraction, t, 1e-9) << c.what;
    }
    if (c.hit) {
      EXPECT_LE(t, march(grid, c.a, c.b, 100000) + 1e-12) << c.what;
    }
  }
}

// ---- loading -------------------------------------------------------------------------------

class HeightFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
  }
  void TearDown() override { coreShutdown(core); }
  CoreServices core;
  DebugCapture capture;
  TempDir dir;
};

TEST_F(HeightFileTest, RawSamplesAreScaledAndOffset) {
  dir.Write("h.h16", rawSamples({0, 100, 200, 300, 400, 500, 60000, 700, 65535}));
  HeightMapClass map;
  ASSERT_EQ(1, map.Load(dir.File("h.h16").c_str(), 3, 3, 0.5f, -10.0f, 200, 200));
  EXPECT_FLOAT_EQ(-10, map.GetHeight(0, 0, nullptr));
  EXPECT_FLOAT_EQ(40, map.GetHeight(100, 0, nullptr)) << "row j = 0 is the south edge";
  EXPECT_FLOAT_EQ(29990, map.GetHeight(0, 200, nullptr));
  EXPECT_FLOAT_EQ(32757.5f, map.GetHeight(200, 200, nullptr));
}

TEST_F(HeightFileTest, BadHeightFilesAreNamed) {
  dir.Write("short.h16", rawSamples({1, 2, 3}));
  dir.Write("text.bmp", "this is not a picture at all, but it is long enough to hold a header of one");
  struct Case {
    std::string file;
    int samples;
    std::string message;
  } cases[] = {
      {dir.File("missing.h16"), 3, "...Landscape: unable to read height map " + dir.File("missing.h16") + "!"},
      {dir.File("short.h16"), 3,
       "...Landscape: height map " + dir.File("short.h16") + " is not a 3 x 3 16-bit height file (6 bytes)!"},
      {dir.File("short.h16"), 1,
       "...Landscape: height map " + dir.File("short.h16") + " needs SamplesX and SamplesY of 2 or more (1 x 1)!"},
      {dir.File("text.bmp"), 3, "..." + dir.File("text.bmp") + " is not a .BMP file!"},
      {dir.File("text.bmp"), 3, "...Landscape: height map " + dir.File("text.bmp") + " is not loaded!"},
      {dir.File("gone.tga"), 3, "...unable to open .TGA file " + dir.File("gone.tga") + "!"},
  };
  for (const Case& c : cases) {
    HeightMapClass map;
    EXPECT_EQ(0, map.Load(c.file.c_str(), c.samples, c.samples, 1, 0, 100, 100)) << c.file;
    EXPECT_TRUE(capture.Contains(c.message)) << c.message;
    EXPECT_TRUE(map.IsEmpty());
  }
}

TEST_F(HeightFileTest, ImageMagickPicturesReadAsTheirGreyLevelsNorthUp) {
  // 7 x 5 grey levels, more than 16 so ImageMagick keeps 8 bits. PGM rows run top (north) down.
  std::string pgm = "P2\n7 5\n255\n";
  auto level = [](int row, int column) { return (row * 7 + column) * 7; };
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 7; ++c) pgm += std::to_string(level(r, c)) + (c == 6 ? "\n" : " ");
  dir.Write("grey.pgm", pgm);
  std::string convert = std::string(KESH_CONVERT) + " " + dir.File("grey.pgm");
  ASSERT_EQ(0, std::system((convert + " -type Palette -depth 8 -compress None BMP3:" + dir.File("grey.bmp")).c_str()));
  ASSERT_EQ(0, std::system((convert + " -type Palette -depth 8 -compress RLE BMP3:" + dir.File("rle.bmp")).c_str()));
  // Today's default BMP, with the 124-byte header, and a TGA (ImageMagick writes its rows
  // from the top whatever origin it names, so only the top-left one is the picture).
  ASSERT_EQ(0, std::system((convert + " -type Palette -depth 8 -compress None BMP:" + dir.File("grey5.bmp")).c_str()));
  ASSERT_EQ(0, std::system(
                   (convert + " -type TrueColor -compress None -orient TopLeft TGA:" + dir.File("top.tga")).c_str()));

  for (const char* file : {"grey.bmp", "grey5.bmp", "top.tga"}) {
    SCOPED_TRACE(file);
    HeightMapClass map;
    ASSERT_EQ(1, map.Load(dir.File(file).c_str(), 0, 0, 2.0f, 5.0f, 600, 400));
    ASSERT_EQ(7, map.GetSamplesX());
    ASSERT_EQ(5, map.GetSamplesY());
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 7; ++c) EXPECT_FLOAT_EQ(level(r, c) * 2.0f + 5.0f, map.GetSample(c, 4 - r)) << r << "," << c;
  }

  HeightMapClass map;
  EXPECT_EQ(0, map.Load(dir.File("rle.bmp").c_str(), 0, 0, 1, 0, 600, 400));
  EXPECT_TRUE(capture.Contains("...compressed .BMP file " + dir.File("rle.bmp") + " is not supported!"));
}

}  // namespace
