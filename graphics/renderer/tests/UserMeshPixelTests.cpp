// User meshes and tiled pictures drawn by the real renderer on the OpenGL
// device and read back from llvmpipe.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MaterialClass.h"
#include "RasterizerClass.h"
#include "RendererClass.h"
#include "TestTemp.h"
#include "TiledImage.h"
#include "core/CoreServices.h"

namespace {

// Every picture comes from the engine's loader.
const TiledPictureClass* Tiles(TiledImageClass* picture) { return static_cast<TiledPictureClass*>(picture); }

using namespace raster;

// The tolerance applies to each colour channel, on a scale of 0 to 255.
constexpr int kWidth = 64, kHeight = 48, kTolerance = 3;
constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The callback also receives the picture's width. Rows are written from the top, so y = 0 is the
// first row shown.
void writeTga(const std::string& path, int w, int h, uint32_t (*colour)(int x, int y, int w)) {
  std::vector<uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  b.insert(b.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 24, 0x20});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = colour(x, y, w);
      b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Core services are started before the renderer and shut down after it. Tests draw, present, call
// Grab and then check single pixels.
class UserMeshPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testTempPath("kesh-umpix-XXXXXX");
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    ASSERT_EQ(1, coreInit(core));
    core.files.fmgSetBaseDirectory((dir + "/").c_str());
    // Without a factory the renderer makes its own rasterizer, which the cast to RasterizerClass
    // at the end of SetUp relies on.
    rendererSetRasterizerFactory(nullptr);
    renderer.ResetFrameState();
    GraphicsSettings s = {};
    s.width = kWidth, s.height = kHeight, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
    s.maxVertexCount = 64, s.maxIndexCount = 96, s.maxTextureCount = 8, s.maxModelType = 4;
    s.maxMeshPerScene = 4, s.maxModelPerScene = 4, s.maxLightPerScene = 4;
    RendererOptions options = {};
    ASSERT_EQ(1, renderer.gfxInitialize(&s, &options)) << "no OpenGL device";
    rasterizer = static_cast<RasterizerClass*>(g_Renderer.rasterizer);
  }
  void TearDown() override {
    renderer.gfxShutdown();
    coreShutdown(core);
    std::filesystem::remove_all(dir);
  }
  // Reads the front buffer, so it must follow gfxPresent; what was drawn but not presented is not
  // there.
  void Grab() {
    // The buffer gets its full size before any ASSERT can leave Grab, since such a failure returns
    // only from here and the test goes on to index pixels.
    pixels.assign(size_t(kWidth * kHeight), 0);
    Device* d = rasterizer->GetDevice();
    Surface* s = nullptr;
    ASSERT_EQ(kOk, d->CreateOffscreenPlainSurface(kWidth, kHeight, Format::A8R8G8B8, Pool::SystemMem, &s));
    ASSERT_EQ(kOk, d->GetFrontBufferData(s));
    LockedRect rect;
    s->LockRect(&rect, kLockReadOnly);
    // Rows are copied one at a time because the surface's pitch may be larger than the 64 * 4 =
    // 256 bytes of a row of pixels.
    for (int y = 0; y < kHeight; ++y)
      memcpy(&pixels[size_t(y * kWidth)], static_cast<uint8_t*>(rect.bits) + y * rect.pitch, size_t(kWidth) * 4);
    s->UnlockRect();
    s->Release();
  }
  void ExpectPixel(uint32_t want, int x, int y) {
    // The mask drops the alpha byte, which is not compared.
    uint32_t got = pixels[size_t(y * kWidth + x)] & 0xFFFFFF;
    // Channels are compared separately, because on the packed value a difference of one in red
    // would count as 65536.
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(int(want >> shift & 0xFF), int(got >> shift & 0xFF), kTolerance)
          << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", not " << want;
  }

  std::string dir;
  CoreServices core;
  RendererClass renderer;
  RasterizerClass* rasterizer = nullptr;
  std::vector<uint32_t> pixels;
};

// The device's largest texture, for a picture just wider than it.
int g_Limit = 0;

// Bands of 8 columns about the tile seam: blue and red end the first tile, green
// and white start the second; the lower half is darker.
uint32_t seamColour(int x, int, int) {
  const int a = g_Limit;
  // Blue also fills everything further left. With a limit of 2048, red covers columns 2040 to 2047
  // and green 2048 to 2055.
  return x < a - 8 ? kBlue : x < a ? kRed : x < a + 8 ? kGreen : kWhite;
}
uint32_t seamPicture(int x, int y, int w) {
  uint32_t c = seamColour(x, y, w);
  // The shift lets the lowest bit of one channel fall into the next, and the mask removes it:
  // 0xFF0000 becomes 0x7F8000 and then 0x7F0000.
  return y < 4 ? c : (c >> 1) & 0x7F7F7F;
}

TEST_F(UserMeshPixelTest, ATiledPictureWiderThanTheDeviceShowsItsPixelsAcrossTheSeam) {
  // Must be set before writeTga runs, because seamColour reads it for each pixel.
  g_Limit = rasterizer->GetMaxTextureDimension();
  // Above 16, the picture's left edge falls off the screen when it is drawn at 16 - g_Limit, so
  // the draw also covers a negative position.
  ASSERT_GT(g_Limit, 16);
  // Sixteen columns past the limit make a second tile just wide enough for the green and white
  // bands.
  writeTga(dir + "/Seam.tga", g_Limit + 16, 8, &seamPicture);
  TiledImageClass* picture = renderer.gfxLoadImage("Seam");
  ASSERT_TRUE(picture);
  ASSERT_EQ(2, Tiles(picture)->GetTileCount()) << "limit " << g_Limit;
  renderer.gfxBeginScene();
  renderer.gfxClearBackground();
  // The seam lands on screen column 16, at rows 10 to 17.
  picture->DrawPixels(16 - g_Limit, 10);
  renderer.gfxEndScene();
  renderer.gfxPresent();
  Grab();
  // Rows 10 and 13 are the first and last of the bright half. The columns are the two ends of each
  // band: screen column 15 is picture column g_Limit - 1, the last of the first tile, and 16 is
  // the first of the second.
  for (int row : {10, 13}) {
    ExpectPixel(kBlue, 0, row);
    ExpectPixel(kBlue, 7, row);
    ExpectPixel(kRed, 8, row);
    ExpectPixel(kRed, 15, row);
    ExpectPixel(kGreen, 16, row);
    ExpectPixel(kGreen, 23, row);
    ExpectPixel(kWhite, 24, row);
    ExpectPixel(kWhite, 31, row);
  }
  // Screen row 14 is picture row 4, where the darker half begins, and row 17 is its last.
  ExpectPixel(0x7F0000, 12, 14);
  ExpectPixel(0x007F00, 20, 17);
  // The picture ends at column 31 and covers rows 10 to 17, so these three pixels lie just past
  // its right, lower and upper edges and must keep the background.
  ExpectPixel(kBlack, 32, 12);
  ExpectPixel(kBlack, 20, 18);
  ExpectPixel(kBlack, 20, 9);
  renderer.gfxReleaseImage(&picture);
}

// Unlit and untextured: the vertex colours as they are.
MaterialClass colourMaterial() {
  MaterialClass m;
  memset(&m, 0, sizeof m);
  // White ambient and diffuse leave the vertex colour unchanged when multiplied with it.
  for (int c = 0; c < 3; ++c) m.m_Ambient[c] = m.m_Diffuse[c] = 1.0f;
  m.m_BlendOp = 1;  // ONE: opaque
  // The memset left 0 here, which is a valid texture id; -1 means no texture.
  for (MaterialStage& stage : m.m_Stages) stage.m_TextureId = -1;
  m.m_Stages[0].m_ColorOp = 7;  // MODULATE
  m.m_RendererId = -1;
  // Called last, when the fields above have their final values.
  matInitPasses(&m);
  return m;
}

TEST_F(UserMeshPixelTest, AColouredUserMeshDrawnThroughTheCameraLandsOnItsPixels) {
  CameraClass* camera = renderer.gfxCreateCamera(CAMERA_PERSPECTIVE);
  CameraParams* p = nullptr;
  camera->GetParams(&p);
  // Right and bottom name the last pixel, 63 and 47, so the view's centre is at (31.5, 23.5).
  p->left = 0, p->top = 0, p->right = kWidth - 1, p->bottom = kHeight - 1;
  p->fov = 90, p->aspect = 4.0f / 3.0f, p->nearDistance = 1, p->farDistance = 100, p->minPixelRadius = 1;
  renderer.gfxSetCurrentCamera(camera);

  // A square of side 5 facing the camera, from the view axis up and to the left:
  // at depth 10 with 32 pixels per unit of slope it spans columns 15.5 to 31.5
  // and rows 7.5 to 23.5.
  MeshClass* mesh = renderer.gfxCreateMesh(4, 6, 4);
  // Format 4 takes vertices of 36 bytes, the size of ColorVertex with its nine floats, so the four
  // corners can be copied as one block.
  MeshData* d = nullptr;
  mesh->GetData(&d);
  const ColorVertex corners[4] = {{{-5, 0, 0}, {0, 1, 0, 1}, {0, 0}},
                                  {{0, 0, 0}, {0, 1, 0, 1}, {0, 0}},
                                  {{-5, 0, 5}, {0, 1, 0, 1}, {0, 0}},
                                  {{0, 0, 5}, {0, 1, 0, 1}, {0, 0}}};
  memcpy(d->vertices, corners, sizeof corners);
  // Both triangles run clockwise as the camera sees them and share the edge between corners 1 and
  // 2.
  const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
  memcpy(d->indices, indices, sizeof indices);
  MaterialClass material = colourMaterial();
  // The mesh keeps a pointer to this local, so the material has to outlive the drawing.
  d->material = &material;
  // The bounds come from the vertices, so this follows the copy.
  mesh->UpdateBounds();

  renderer.gfxBeginScene();
  renderer.gfxClearBackground();
  renderer.gfxBeginRender(1);
  // At depth 10 the corner at x = -5 has slope -0.5 and lands at 31.5 - 16 = 15.5; the top at z =
  // 5 lands at 23.5 - 16 = 7.5.
  VectorClass at = {0, 10, 0};
  MatrixClass identity = MatrixClass::Identity();
  EXPECT_EQ(1, mesh->DrawAt(&at, &identity));
  renderer.gfxEndRender();
  renderer.gfxEndScene();
  renderer.gfxPresent();
  Grab();
  // The samples stay more than a pixel inside the square's edges, and the black ones below more
  // than two pixels outside, so the rounding of an edge pixel cannot decide the result.
  for (int x : {17, 24, 30})
    for (int y : {9, 16, 22}) ExpectPixel(kGreen, x, y);
  for (int x : {13, 34}) ExpectPixel(kBlack, x, 16);
  for (int y : {5, 26}) ExpectPixel(kBlack, 24, y);
  renderer.gfxReleaseMesh(&mesh);
  renderer.gfxReleaseCamera(&camera);
}

}  // namespace
