// A camera's view through the real rasterizer on llvmpipe: a small quad drawn
// at a camera-relative position lights the pixels where the camera's own
// ProjectPoint puts it, for both kinds and a turned camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "CameraClass.h"
#include "MaterialClass.h"
#include "RasterizerClass.h"
#include "RendererClass.h"
#include "RendererTestSupport.h"
#include "core/CoreServices.h"

namespace {

using namespace raster;
using namespace rendertest;

constexpr int kWidth = 64, kHeight = 48;

std::vector<uint32_t> grab(Device* d) { return frontBuffer(d, kWidth, kHeight); }

class CameraPixelTest : public RasterizerFixture<> {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    settings = smallSettings(kWidth, kHeight);
    MakeRasterizer();
  }
};

MaterialClass unlitMaterial() {
  MaterialClass m = untexturedMaterial(MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE);
  m.m_CullMode = 0;  // none: the quad is seen from either side
  return m;
}

// A quad of about two pixels around the camera-relative centre, facing the camera.
void drawQuad(RasterizerInterface* r, CameraBaseClass* cam, const VectorClass& centre) {
  const MatrixClass& m = cam->Orientation();
  float depth = cam->GetDepth(&centre);
  float pixel = cam->Params().kind == 0 ? depth / cam->ScaleX() : 1 / cam->ScaleX();
  float h = 1.2f * pixel;
  ColorVertex v[4];
  for (int i = 0; i < 4; ++i) {
    VectorClass corner = m.row[0] * (i & 1 ? h : -h) + m.row[2] * (i & 2 ? h : -h);
    v[i] = ColorVertex{{corner.x, corner.y, corner.z}, {1, 1, 1, 1}, {0, 0}};
  }
  int16_t indices[6] = {0, 1, 2, 2, 1, 3};
  MaterialClass material = unlitMaterial();
  r->SetMaterial(&material);
  MatrixClass identity = MatrixClass::Identity();
  r->SetWorldTransform(&centre, &identity);
  r->DrawIndexedPrimitives(RVK_COLOR_1, 2, v, 4, indices, 6);
  r->SetMaterial(nullptr);
}

// Every lit pixel lies within two pixels of the projected point, and some are lit.
void expectLitAround(const std::vector<uint32_t>& pixels, const VectorClass& projected) {
  int lit = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if ((pixels[size_t(y * kWidth + x)] & 0xFFFFFF) == 0) continue;
      ++lit;
      EXPECT_LE(std::abs(x - projected.x), 2.0f) << x << "," << y;
      EXPECT_LE(std::abs(y - projected.z), 2.0f) << x << "," << y;
    }
  EXPECT_GE(lit, 1) << "nothing drawn near " << projected.x << "," << projected.z;
}

void fillParams(CameraBaseClass* cam, float fov) {
  CameraParams* p;
  cam->GetParams(&p);
  p->right = kWidth - 1, p->bottom = kHeight - 1, p->fov = fov, p->aspect = float(kWidth) / kHeight;
  p->nearDistance = 1, p->farDistance = 200, p->minPixelRadius = 1;
}

MatrixClass axes(const VectorClass& forward, const VectorClass& up) {
  MatrixClass m;
  m.row[1] = forward;
  m.row[2] = up;
  m.row[0] = VectorClass{forward.y * up.z - forward.z * up.y, forward.z * up.x - forward.x * up.z,
                         forward.x * up.y - forward.y * up.x};
  return m;
}

TEST_F(CameraPixelTest, QuadLandsWhereTheCameraProjectsIt) {
  struct Case {
    int kind;
    float fov;
    VectorClass forward, up;  // camera axes in the world
    VectorClass at;           // camera coordinates (right, depth, up) of the quad
  };
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      {0, 90, {0, 1, 0}, {0, 0, 1}, {-3, 10, 2}},
      {0, 60, {s, s, 0}, {0, 0, 1}, {1.5f, 6, -1}},
      {0, 70, {0, 0, -1}, {0, 1, 0}, {2, 8, 1.5f}},  // looking straight down
      {1, 40, {s, -s, 0}, {0, 0, 1}, {-10, 50, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " fov " << c.fov);
    CameraBaseClass* cam = cameraCreate(c.kind);
    fillParams(cam, c.fov);
    MatrixClass m = axes(c.forward, c.up);
    cam->SetOrientation(&m);
    cam->Update();
    const VectorClass centre = m.row[0] * c.at.x + m.row[1] * c.at.y + m.row[2] * c.at.z;
    VectorClass projected;
    cam->ProjectPoint(&projected, &centre);

    CameraView view;
    cam->FillView(&view);
    ASSERT_TRUE(r->BeginScene(nullptr));
    ColorRGBA black = {0, 0, 0, 1};
    r->Clear(&black, 1.0f);
    r->SetCamera(&view);
    drawQuad(r, cam, centre);
    r->EndScene();
    r->Present();
    expectLitAround(grab(r->GetDevice()), projected);
    cam->Destroy(1);
  }
}

// The engine's own frame: gfxBeginRender updates the current camera and hands
// its view on, without the caller updating it first.
TEST(CameraRendererPixel, BeginRenderUpdatesTheCurrentCameraAndSetsItsView) {
  CoreServices core;
  ASSERT_EQ(1, coreInit(core));
  {
    RendererClass renderer;
    renderer.ResetFrameState();
    GraphicsSettings settings = smallSettings(kWidth, kHeight);
    RendererOptions options = {};
    ASSERT_EQ(1, renderer.gfxInitialize(&settings, &options));
    CameraClass* cam = renderer.gfxCreateCamera(0);
    fillParams(static_cast<CameraBaseClass*>(cam), 75);
    SceneEnvironment own = {};
    static_cast<CameraBaseClass*>(cam)->Params().environment = &own;
    MatrixClass m = axes(VectorClass{0, 0, 1}, VectorClass{-1, 0, 0});  // looking straight up
    cam->SetOrientation(&m);
    EXPECT_EQ(renderer.gfxSetCurrentCamera(cam), &own);

    renderer.gfxBeginScene();
    ASSERT_TRUE(g_Renderer.inScene);
    renderer.gfxClearBackground();
    renderer.gfxBeginRender(1);
    EXPECT_GT(cam->GetLodFactor(), 0);
    EXPECT_EQ(g_Renderer.lodFactor, cam->GetLodFactor());
    VectorClass centre = m.row[0] * 2.5f + m.row[1] * 12 + m.row[2] * -1.5f;
    VectorClass projected;
    cam->ProjectPoint(&projected, &centre);
    drawQuad(g_Renderer.rasterizer, static_cast<CameraBaseClass*>(cam), centre);
    renderer.gfxEndRender();
    renderer.gfxEndScene();
    renderer.gfxPresent();
    expectLitAround(grab(static_cast<RasterizerClass*>(g_Renderer.rasterizer)->GetDevice()), projected);

    // Released while current, its environment is no longer the engine's.
    renderer.gfxReleaseCamera(&cam);
    own.backgroundColour[0] = 1;
    renderer.gfxBeginScene();
    renderer.gfxClearBackground();
    renderer.gfxEndScene();
    renderer.gfxPresent();
    EXPECT_EQ(grab(static_cast<RasterizerClass*>(g_Renderer.rasterizer)->GetDevice())[0] & 0xFFFFFF, 0u);
    renderer.gfxShutdown();
  }
  coreShutdown(core);
}

}  // namespace
