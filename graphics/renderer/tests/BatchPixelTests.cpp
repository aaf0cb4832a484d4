// Lines, rectangles and images of the 2-D operations drawn by the renderer on
// the OpenGL device and read back from llvmpipe: each lands on the pixels its
// corners name (pixel centres on the integers, the far corner exclusive), and
// fractions run over width - 1 and height - 1.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CameraClass.h"
#include "ImageFile.h"
#include "RasterizerClass.h"
#include "RendererClass.h"
#include "RendererTestSupport.h"
#include "TextStyleClass.h"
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

// A pass drawn in part of the screen, as the head-up display draws itself: the camera's
// viewport narrowed for the pass. 2-D quads still name screen pixels and texts screen
// fractions, whatever the viewport; what falls outside it is not drawn.
TEST_F(BatchPixelTest, APassInANarrowedViewportDrawsInScreenUnitsClippedToIt) {
  BmpImageClass image(4, 4, 24);
  ASSERT_TRUE(image.IsValid());
  std::memset(image.GetPixels(), 0xFF, size_t(image.GetPitch()) * 4);
  ASSERT_EQ(1, rasterizer->RegisterTexture(kTexture, &image, 1));
  CameraClass* camera = renderer.gfxCreateCamera(0);
  ASSERT_NE(nullptr, camera);
  CameraParams* p = nullptr;
  camera->GetParams(&p);
  p->left = 0, p->top = 0, p->right = kWidth - 1, p->bottom = kHeight - 1;
  p->fov = 90, p->aspect = float(kWidth) / kHeight, p->nearDistance = 1, p->farDistance = 100;
  renderer.gfxSetCurrentCamera(camera);
  TextStyleClass style = {};
  std::snprintf(style.m_FontName, sizeof style.m_FontName, "Arial");
  style.m_Size = 120;  // sizes are of a 480-row screen: about 12 rows here
  int font = renderer.gfxCreateFont(&style);
  ASSERT_GE(font, 0);
  // The quad's corners (x, y) in pixels, drawn as the HUD sends one: a 2-D strip of four.
  auto quad = [&](float x0, float y0, float x1, float y1, ColorRGBA c) {
    ColorVertex v[4];
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (int i = 0; i < 4; ++i) v[i] = ColorVertex{{corners[i][0], 1, corners[i][1]}, {c.red, c.green, c.blue, c.alpha}, {0, 0}};
    renderer.gfxBeginPrimitives(4);
    renderer.gfxSetPrimitiveTexture(kTexture, 0, 1);
    renderer.gfxSetPrimitive3D(0);
    renderer.gfxAddQuads(1, v);
    renderer.gfxFlushPrimitives();
  };
  // The viewport of the pass, edges inclusive.
  const int L = 16, T = 12, R = 40, B = 30;
  auto inside = [&](int x, int y) { return x >= L && x <= R && y >= T && y <= B; };
  for (bool narrowed : {false, true}) {
    SCOPED_TRACE(narrowed ? "narrowed" : "whole screen");
    Start();
    renderer.gfxBeginRender(1);
    renderer.gfxEndRender();
    if (narrowed) p->left = L, p->top = T, p->right = R, p->bottom = B;
    renderer.gfxBeginRender(1);
    quad(8, 6, 56, 42, {0, 0, 1, 1});
    quad(20, 14, 24, 18, {1, 0, 0, 1});
    renderer.gfxSetFont(font);
    ColorRGBA white = {1, 1, 1, 1};
    renderer.gfxSetTextColor(&white);
    renderer.gfxBeginText();
    // Across the viewport's right edge, at a screen fraction.
    renderer.gfxDrawText("WWW", 34.0f / (kWidth - 1), 20.0f / (kHeight - 1), 0, 0);
    renderer.gfxEndText();
    renderer.gfxEndRender();
    p->left = 0, p->top = 0, p->right = kWidth - 1, p->bottom = kHeight - 1;
    renderer.gfxBeginRender(1);
    renderer.gfxEndRender();
    Finish();
    // The small quad on the pixels it names, the large one over the whole viewport (or its own
    // rectangle without one), nothing outside.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint32_t c = At(x, y);
        bool red = x >= 20 && x < 24 && y >= 14 && y < 18;
        bool covered = x >= 8 && x < 56 && y >= 6 && y < 42 && (!narrowed || inside(x, y));
        if (red)
          EXPECT_EQ(kRed, c) << x << "," << y;
        else if (x >= 34 && y >= 20)
          continue;  // where the text may be: below
        else
          EXPECT_EQ(covered ? kBlue : kBlack, c) << x << "," << y;
      }
    int inkBeyond = 0, inkWithin = 0;
    for (int y = 20; y < kHeight; ++y)
      for (int x = 34; x < kWidth; ++x) {
        uint32_t c = At(x, y);
        if (c == kBlue || c == kBlack) continue;
        (x > R ? inkBeyond : inkWithin)++;
      }
    EXPECT_GT(inkWithin, 0) << "the text begins at its screen fraction";
    if (narrowed)
      EXPECT_EQ(0, inkBeyond) << "the text is cut at the viewport";
    else
      EXPECT_GT(inkBeyond, 0) << "three wide letters reach past column 40";
  }
  renderer.gfxReleaseCamera(&camera);
}

}  // namespace
