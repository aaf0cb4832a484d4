// Lines, rectangles and images of the 2-D operations drawn by the renderer on
// the OpenGL device and read back from llvmpipe: each lands on the pixels its
// corners name (pixel centres on the integers, the far corner exclusive), and
// fractions run over width - 1 and height - 1.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImageFile.h"
#include "RasterizerClass.h"
#include "RendererClass.h"
#include "RendererTestSupport.h"
#include "core/CoreServices.h"

namespace {

using namespace raster;
using namespace rendertest;

constexpr int kWidth = 64, kHeight = 48;
constexpr int kTexture = 2;
constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

bool lookUp(int texture, bool* hasAlpha) {
  *hasAlpha = false;
  return texture == kTexture;
}

class BatchPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    rendererSetRasterizerFactory(nullptr);
    GraphicsSettings s = smallSettings(kWidth, kHeight);
    RendererOptions options = {};
    ASSERT_EQ(1, renderer.gfxInitialize(&s, &options)) << "no OpenGL device";
    rasterizer = static_cast<RasterizerClass*>(g_Renderer.rasterizer);
    renderer.Batch().SetTextureLookup(&lookUp);
  }
  void TearDown() override {
    renderer.gfxShutdown();
    coreShutdown(core);
  }
  // Opens a frame cleared to black; Finish presents it and reads it back.
  void Start() {
    renderer.gfxBeginScene();
    ASSERT_TRUE(g_Renderer.inScene);
    renderer.gfxClearBackground();
  }
  void Finish() {
    renderer.gfxEndScene();
    renderer.gfxPresent();
    pixels = frontBuffer(rasterizer->GetDevice(), kWidth, kHeight);
  }
  uint32_t At(int x, int y) const { return pixels[size_t(y * kWidth + x)] & 0xFFFFFF; }
  // Pixels whose colour differs from what inside() says they should be.
  template <class F>
  std::vector<std::string> Mismatches(F expected) const {
    std::vector<std::string> out;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (At(x, y) != expected(x, y)) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
  }
  // A 4 x 4 texture of 2 x 2 quadrants: red, green over blue, white.
  void RegisterQuadrants() {
    BmpImageClass image(4, 4, 24);
    ASSERT_TRUE(image.IsValid());
    auto* p = static_cast<uint8_t*>(image.GetPixels());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        uint32_t c = y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite);
        uint8_t* px = p + y * image.GetPitch() + 3 * x;
        px[0] = uint8_t(c), px[1] = uint8_t(c >> 8), px[2] = uint8_t(c >> 16);
      }
    ASSERT_EQ(1, rasterizer->RegisterTexture(kTexture, &image, 1));
  }

  CoreServices core;
  RendererClass renderer;
  RasterizerClass* rasterizer = nullptr;
  std::vector<uint32_t> pixels;
};

TEST_F(BatchPixelTest, AFilledRectangleCoversFromItsFirstCornerUpToItsSecond) {
  Start();
  int a[2] = {10, 8}, b[2] = {20, 16};
  ColorRGBA red = {1, 0, 0, 1};
  renderer.gfxFillRectPixels(a, b, &red);
  Finish();
  auto bad = Mismatches([](int x, int y) { return x >= 10 && x < 20 && y >= 8 && y < 16 ? kRed : kBlack; });
  EXPECT_TRUE(bad.empty()) << bad.size() << " pixels wrong, first " << bad.front();
}

TEST_F(BatchPixelTest, FractionsOfOneReachTheLastPixelBoundary) {
  Start();
  float a[2] = {0, 0}, b[2] = {1, 1};
  ColorRGBA green = {0, 1, 0, 1};
  renderer.gfxFillRect(a, b, &green);
  Finish();
  // 1.0 is pixel 63 and 47: the rectangle stops before them.
  auto bad = Mismatches([](int x, int y) { return x < kWidth - 1 && y < kHeight - 1 ? kGreen : kBlack; });
  EXPECT_TRUE(bad.empty()) << bad.size() << " pixels wrong, first " << bad.front();
}

TEST_F(BatchPixelTest, LinesAndOutlinesLightTheRowsAndColumnsTheyName) {
  Start();
  ColorRGBA white = {1, 1, 1, 1};
  int h0[2] = {5, 30}, h1[2] = {40, 30};
  renderer.gfxDrawLinePixels(h0, h1, &white);
  int r0[2] = {44, 4}, r1[2] = {60, 20};
  renderer.gfxDrawRectPixels(r0, r1, &white);
  Finish();
  for (int x = 5; x < 40; ++x) EXPECT_EQ(kWhite, At(x, 30)) << x;
  for (int x = 0; x < kWidth; ++x) {
    EXPECT_EQ(kBlack, At(x, 29)) << x;
    EXPECT_EQ(kBlack, At(x, 31)) << x;
  }
  EXPECT_EQ(kBlack, At(4, 30));
  // The outline: both columns and both rows, nothing inside.
  for (int y = 5; y < 20; ++y) {
    EXPECT_EQ(kWhite, At(44, y)) << y;
    EXPECT_EQ(kWhite, At(60, y)) << y;
    EXPECT_EQ(kBlack, At(43, y)) << y;
    EXPECT_EQ(kBlack, At(52, y)) << y;
  }
  for (int x = 45; x < 60; ++x) {
    EXPECT_EQ(kWhite, At(x, 4)) << x;
    EXPECT_EQ(kWhite, At(x, 20)) << x;
    EXPECT_EQ(kBlack, At(x, 3)) << x;
    EXPECT_EQ(kBlack, At(x, 12)) << x;
  }
}

TEST_F(BatchPixelTest, HalfOpaqueRectangleBlendsOverWhatIsThere) {
  Start();
  int a[2] = {0, 0}, b[2] = {kWidth, kHeight};
  ColorRGBA white = {1, 1, 1, 1}, halfRed = {1, 0, 0, 0.5f};
  renderer.gfxFillRectPixels(a, b, &white);
  renderer.gfxFillRectPixels(a, b, &halfRed);
  Finish();
  uint32_t c = At(20, 20);
  EXPECT_EQ(255u, c >> 16);
  EXPECT_NEAR(128, int((c >> 8) & 0xFF), 3);
  EXPECT_NEAR(128, int(c & 0xFF), 3);
}

TEST_F(BatchPixelTest, AnImageMapsItsTextureOntoTheQuadTexelForPixel) {
  RegisterQuadrants();
  Start();
  renderer.gfxDrawImagePixels(8, 8, 16, 16, kTexture, 0);
  Finish();
  struct Probe {
    int x, y;
    uint32_t colour;
  } probes[] = {
      {8, 8, kRed},    {14, 14, kRed},  {17, 9, kGreen}, {23, 15, kGreen}, {9, 17, kBlue},
      {15, 23, kBlue}, {18, 18, kWhite}, {23, 23, kWhite}, {7, 8, kBlack},   {24, 8, kBlack},
      {8, 7, kBlack},  {8, 24, kBlack},
  };
  for (const Probe& p : probes) EXPECT_EQ(p.colour, At(p.x, p.y)) << p.x << "," << p.y;
}

TEST_F(BatchPixelTest, AnImagePastTheLeftEdgeShowsOnlyItsRightPart) {
  RegisterQuadrants();
  Start();
  // X = -8, W = 16, Y = 8, H = 16 in pixels.
  renderer.gfxDrawImage(-8.0f / 63, 8.0f / 47, 16.0f / 63, 16.0f / 47, kTexture, 0);
  Finish();
  EXPECT_EQ(kGreen, At(0, 9));
  EXPECT_EQ(kGreen, At(7, 15));
  EXPECT_EQ(kWhite, At(2, 20));
  EXPECT_EQ(kBlack, At(8, 10));
  EXPECT_EQ(kBlack, At(2, 7));
}

}  // namespace
