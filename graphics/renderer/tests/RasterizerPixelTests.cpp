// The rasterizer on the OpenGL device, read back from llvmpipe: the fade quad,
// pre-transformed vertices, and a render target drawn into, sampled, lost and
// made again.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <vector>

#include "MaterialClass.h"
#include "RasterizerClass.h"
#include "RendererTestSupport.h"
#include "core/CoreServices.h"

namespace {

using namespace raster;
using namespace rendertest;

class RasterizerPixelTest : public RasterizerFixture<> {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    settings = smallSettings();
    MakeRasterizer();
  }
  std::vector<uint32_t> Grab() { return frontBuffer(r->GetDevice(), settings.width, settings.height); }
  // Each call reads back the whole front buffer; a test that samples several pixels of one frame
  // can call Grab once and index the result.
  uint32_t At(int x, int y) { return Grab()[size_t(y * settings.width + x)]; }
  // A whole-screen frame: clear to the colour, then the fade.
  void Frame(ColorRGBA clear) {
    ASSERT_TRUE(r->BeginScene(nullptr));
    r->Clear(&clear, 1.0f);
    r->EndScene();
    // Grab reads the front buffer, so the frame must be presented before At can see it.
    r->Present();
  }

};

TEST_F(RasterizerPixelTest, FadeLevelDimsThePictureTowardsTheFadeColour) {
  ColorRGBA white = {1, 1, 1, 1};
  Frame(white);
  EXPECT_EQ(0xFFFFFFu, At(10, 10) & 0xFFFFFF) << "level 100, alpha 0: no quad";
  ColorRGBA greyClear = {1, 1, 1, 0};
  r->SetFadeColor(&greyClear);
  // Level 50 halves the fade colour and gives the quad alpha 0.5: 0.5 * 0.5 + 1 * 0.5 = 0.75, and
  // 0.75 * 255 is about 191.
  r->SetFadeLevel(50);
  Frame(white);
  // Quad (0.5, 0.5, 0.5) at alpha 0.5 over white: 0.75.
  EXPECT_NEAR(191, channel(At(10, 10), 16), kTolerance);
  EXPECT_NEAR(191, channel(At(63, 47), 0), kTolerance) << "the quad reaches the last pixel";
  ColorRGBA clear = {1, 1, 1, 0};
  r->SetFadeColor(&clear);
  r->SetFadeLevel(0);
  Frame(white);
  EXPECT_EQ(0u, At(30, 30) & 0xFFFFFF) << "level 0 covers the screen with opaque black";
}

// Four vertices make two triangles without indices, so their order matters: bottom left, top left,
// bottom right, top right, with the middle two shared. Texture v is 0 at y0, the upper row.
void screenQuad(RasterizerClass* r, float x0, float y0, float x1, float y1) {
  // Screen vertices: x pixels, y unused, z the row.
  ColorVertex v[4] = {{{x0, 0, y1}, {1, 1, 1, 1}, {0, 1}},
                      {{x0, 0, y0}, {1, 1, 1, 1}, {0, 0}},
                      {{x1, 0, y1}, {1, 1, 1, 1}, {1, 1}},
                      {{x1, 0, y0}, {1, 1, 1, 1}, {1, 0}}};
  r->DrawPrimitives(RVK_COLOR_1, 2, v, 4, nullptr, 0);
}

TEST_F(RasterizerPixelTest, RenderTargetDrawnIntoIsSampledAndSurvivesALoss) {
  ASSERT_EQ(1, r->CanRenderToTexture());
  ASSERT_EQ(1, r->CreateRenderTarget(1, 32, 32, 32));
  // The material is made for texture 1, the id the target was created under, so drawing with it
  // samples the target.
  MaterialClass m = texturedMaterial(1);
  auto drawTargetOnScreen = [&](ColorRGBA inTarget) {
    ASSERT_TRUE(r->BeginScene(nullptr));
    r->SetRenderTarget(1);
    r->ClearColor(&inTarget);
    // Drawing goes back to the screen before the target is sampled; the black clear below then
    // makes pixels outside the quad read 0.
    r->SetRenderTarget(-1);
    r->SetViewport(nullptr);
    ColorRGBA black = {0, 0, 0, 1};
    r->Clear(&black, 1.0f);
    r->SetMaterial(&m);
    // The quad is 32 x 32 pixels, the target's own size: columns and rows 8 to 39 are covered, 40
    // is not.
    screenQuad(r, 8, 8, 40, 40);
    r->EndScene();
    r->Present();
  };
  drawTargetOnScreen({1, 0, 0, 1});
  std::vector<uint32_t> p = Grab();
  EXPECT_EQ(0xFF0000u, p[size_t(20 * 64 + 20)] & 0xFFFFFF);
  EXPECT_EQ(0xFF0000u, p[size_t(8 * 64 + 8)] & 0xFFFFFF) << "the quad starts on pixel (8, 8)";
  EXPECT_EQ(0u, p[size_t(7 * 64 + 8)] & 0xFFFFFF);
  EXPECT_EQ(0u, p[size_t(20 * 64 + 40)] & 0xFFFFFF) << "and ends before pixel 40";

  r->GetDevice()->SimulateLoss();
  EXPECT_EQ(1, r->Present()) << "the device is reset and the targets made again";
  // Green this time, so red left over from before the loss could not pass.
  drawTargetOnScreen({0, 1, 0, 1});
  EXPECT_EQ(0x00FF00u, At(20, 20) & 0xFFFFFF);
}

}  // namespace
