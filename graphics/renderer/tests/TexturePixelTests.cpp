// Textures on the OpenGL device, read back from llvmpipe: a texture loaded by name
// from a folder of a run tree and drawn, render-target sizes, and the real module
// loading a texture through GFX.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "MaterialClass.h"
#include "RasterizerClass.h"
#include "RendererClass.h"
#include "RendererTestSupport.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

using namespace raster;
using namespace rendertest;

constexpr uint32_t kQuadrants[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};  // top left, top right, ...

// A 4 x 4 24-bit TGA stored bottom-up (descriptor 0), each 2 x 2 quadrant one colour.
std::vector<uint8_t> quadrantTga() {
  std::vector<uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 24, 0x00};
  for (int fileRow = 0; fileRow < 4; ++fileRow) {
    int y = 3 - fileRow;
    for (int x = 0; x < 4; ++x) {
      uint32_t c = kQuadrants[(y / 2) * 2 + x / 2];
      b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
  }
  return b;
}

// A run tree in a temporary folder with Textures/Quads.TGA.
struct RunTree {
  RunTree() {
    std::string pattern = testTempPath("kesh-texrun-XXXXXX");
    if (mkdtemp(pattern.data())) dir = pattern;
    std::filesystem::create_directories(dir + "/Textures");
    std::vector<uint8_t> tga = quadrantTga();
    std::ofstream(dir + "/Textures/Quads.TGA", std::ios::binary)
        .write(reinterpret_cast<const char*>(tga.data()), std::streamsize(tga.size()));
  }
  ~RunTree() { std::filesystem::remove_all(dir); }
  std::string dir;
};

class TexturePixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    core.files.fmgSetBaseDirectory((tree.dir + "/").c_str());
    rendererSetRasterizerFactory(nullptr);
    renderer.ResetFrameState();
    GraphicsSettings s = smallSettings();
    RendererOptions options = {};
    ASSERT_EQ(1, renderer.gfxInitialize(&s, &options)) << "no OpenGL device";
    r = static_cast<RasterizerClass*>(g_Renderer.rasterizer);
  }
  void TearDown() override {
    renderer.gfxShutdown();
    coreShutdown(core);
  }
  uint32_t At(int x, int y) { return frontPixel(r->GetDevice(), 64, 48, x, y); }

  RunTree tree;
  CoreServices core;
  RendererClass renderer;
  RasterizerClass* r = nullptr;
};

TEST_F(TexturePixelTest, ATextureLoadedByNameFromTheRunTreeIsDrawnTheRightWayUp) {
  renderer.gfxAddTexturePath("Textures");
  int id = renderer.gfxLoadTexture("Quads", 1, 1, 1);
  ASSERT_EQ(0, id);
  MaterialClass m = texturedMaterial(id);
  renderer.gfxBeginScene();
  ColorRGBA black = {0, 0, 0, 1};
  r->Clear(&black, 1.0f);
  r->SetMaterial(&m);
  // Screen vertices: x pixels, y unused, z the row; the quad covers (8, 8) to (40, 40).
  ColorVertex v[4] = {{{8, 0, 40}, {1, 1, 1, 1}, {0, 1}},
                      {{8, 0, 8}, {1, 1, 1, 1}, {0, 0}},
                      {{40, 0, 40}, {1, 1, 1, 1}, {1, 1}},
                      {{40, 0, 8}, {1, 1, 1, 1}, {1, 0}}};
  r->DrawPrimitives(RVK_COLOR_1, 2, v, 4, nullptr, 0);
  renderer.gfxEndScene();
  renderer.gfxPresent();
  expectColour(kQuadrants[0], At(14, 14), "top left");
  expectColour(kQuadrants[1], At(34, 14), "top right");
  expectColour(kQuadrants[2], At(14, 34), "bottom left");
  expectColour(kQuadrants[3], At(34, 34), "bottom right");
  expectColour(0, At(44, 20), "outside");
}

// The batch finds the list's textures: an image drawn by id shows the file's pixels.
TEST_F(TexturePixelTest, AnImageDrawnByIdShowsTheLoadedTexture) {
  renderer.gfxAddTexturePath("Textures");
  int id = renderer.gfxLoadTexture("Quads", 1, 1, 1);
  ASSERT_EQ(0, id);
  renderer.gfxBeginScene();
  ColorRGBA black = {0, 0, 0, 1};
  renderer.gfxClearScreen(&black);
  renderer.gfxDrawImagePixels(8, 8, 32, 32, id, 0);
  renderer.gfxDrawImagePixels(44, 8, 8, 8, 5, 0);  // an empty position draws nothing
  renderer.gfxEndScene();
  renderer.gfxPresent();
  expectColour(kQuadrants[0], At(14, 14), "top left");
  expectColour(kQuadrants[1], At(34, 14), "top right");
  expectColour(kQuadrants[2], At(14, 34), "bottom left");
  expectColour(kQuadrants[3], At(34, 34), "bottom right");
  expectColour(0, At(47, 11), "unknown id");
}

TEST_F(TexturePixelTest, ARenderTargetKeepsItsRoundedSizeOverA256Surface) {
  int id = renderer.gfxCreateRenderTarget(300, 200, 32);
  ASSERT_GE(id, 0);
  int w = 0, h = 0;
  renderer.gfxGetTextureSize(id, &w, &h);
  EXPECT_EQ(512, w);
  EXPECT_EQ(256, h);
  renderer.gfxBeginScene();
  renderer.gfxSetRenderTarget(id);
  Surface* target = nullptr;
  ASSERT_EQ(kOk, r->GetDevice()->GetRenderTarget(0, &target));
  ASSERT_TRUE(target);
  EXPECT_EQ(256, target->GetDesc().width);
  EXPECT_EQ(256, target->GetDesc().height);
  target->Release();
  renderer.gfxSetRenderTarget(-1);
  renderer.gfxEndScene();
  EXPECT_EQ(id, renderer.gfxReleaseTexture(id));
}

TEST_F(TexturePixelTest, AnIdBeyondTheDeviceSlotsFailsAndItsPositionStaysEmpty) {
  renderer.gfxAddTexturePath("Textures");
  // Eight slots: blank textures take ids 0 to 6, the loaded one 7.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(i, renderer.gfxCreateTexture(4, 32, 1));
  ASSERT_EQ(7, renderer.gfxLoadTexture("Quads", 0, 1, 1));
  EXPECT_EQ(7, renderer.gfxLoadTexture("Quads", 0, 1, 1)) << "shared, no new id";
  renderer.gfxReleaseTexture(7);
  renderer.gfxReleaseTexture(7);
  // Id 8 has no device slot: the kept image is released once, by the load
  // (the sanitizer build catches a second release).
  EXPECT_EQ(-1, renderer.gfxLoadTexture("Quads", 0, 1, 1));
  EXPECT_EQ(9, renderer.Textures().GetCount());
  EXPECT_FALSE(renderer.Textures().IsValid(8));
  EXPECT_EQ(-1, renderer.gfxCreateTexture(4, 32, 1));
  EXPECT_EQ(-1, renderer.gfxCreateRenderTarget(4, 4, 32));
  EXPECT_EQ(10, renderer.Textures().GetCount()) << "a failed render target leaves no entry";
}

TEST(TextureModule, TheRealModuleLoadsATextureByNameAndHandsOutItsPixels) {
  RunTree tree;
  CoreServices core;
  ASSERT_EQ(1, coreInit(core));
  core.files.fmgSetBaseDirectory((tree.dir + "/").c_str());
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Renderer.dll"));
  GFXInterface* gfx = coreGet<GFXInterface>(core, "GFX");
  ASSERT_TRUE(gfx);
  GraphicsSettings s = smallSettings();
  RendererOptions options = {};
  ASSERT_EQ(1, gfx->gfxInitialize(&s, &options));
  gfx->gfxAddTexturePath("Textures");
  int id = gfx->gfxLoadTexture("Quads", 0, 1, 1);
  EXPECT_EQ(0, id);
  EXPECT_EQ(id, gfx->gfxLoadTexture("QUADS.tga", 0, 1, 1));
  int w = 0, h = 0;
  gfx->gfxGetTextureSize(id, &w, &h);
  EXPECT_EQ(4, w);
  EXPECT_EQ(4, h);
  EXPECT_EQ(24, gfx->gfxGetTextureDepth(id));
  void* bits = nullptr;
  ASSERT_EQ(1, gfx->gfxLockTexture(id, &bits));
  const auto* p = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Top row first in memory, blue, green, red.
      uint32_t c = kQuadrants[(y / 2) * 2 + x / 2];
      const uint8_t* px = p + (y * 4 + x) * 3;
      EXPECT_EQ(c, uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0]) << x << "," << y;
    }
  gfx->gfxUnlockTexture(id, &bits);
  EXPECT_EQ(nullptr, bits);
  EXPECT_NE(0, gfx->gfxReleaseTexture(id));
  gfx->gfxShutdown();
  coreRelease(core, "GFX", &gfx);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Renderer.dll"));
  coreShutdown(core);
}

}  // namespace
