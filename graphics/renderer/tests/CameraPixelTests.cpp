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
#include "core/CoreServices.h"

namespace {

using namespace raster;

class CameraPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    settings = {};
    settings.width = 64, settings.height = 48, settings.colourDepth = 32, settings.depthBuffer = 1;
    settings.depthBufferBits = 24, settings.maxVertexCount = 64, settings.maxIndexCount = 96;
    settings.maxTextureCount = 8;
    r = RasterizerClass::Create({&settings, &reverseCulling, &shadowPass, nullptr});
    ASSERT_TRUE(r);
    ASSERT_EQ(1, r->CreateDevice(nullptr)) << "no OpenGL device";
  }
  void TearDown() override {
    if (r) r->Destroy(1);
    coreShutdown(core);
  }
  std::vector<uint32_t> Grab() {
    std::vector<uint32_t> pixels(size_t(settings.width * settings.height));
    Device* d = r->GetDevice();
    Surface* s = nullptr;
    EXPECT_EQ(kOk, d->CreateOffscreenPlainSurface(settings.width, settings.height, Format::A8R8G8B8, Pool::SystemMem, &s));
    EXPECT_EQ(kOk, d->GetFrontBufferData(s));
    LockedRect rect;
    s->LockRect(&rect, kLockReadOnly);
    for (int y = 0; y < settings.height; ++y)
      memcpy(&pixels[size_t(y * settings.width)], static_cast<uint8_t*>(rect.bits) + y * rect.pitch,
             size_t(settings.width) * 4);
    s->UnlockRect();
    s->Release();
    return pixels;
  }

  CoreServices core;
  GraphicsSettings settings;
  int reverseCulling = 0, shadowPass = 0;
  RasterizerClass* r = nullptr;
};

MaterialClass unlitMaterial() {
  MaterialClass m;
  memset(&m, 0, sizeof m);
  m.m_Flags = MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE;
  m.m_CullMode = 0;  // none: the quad is seen from either side
  m.m_NumTextureStages = 1;
  m.m_Stages[0].m_TextureId = -1;
  m.m_Stages[0].m_ColorOp = 2;  // the vertex colour
  m.m_Stages[0].m_AlphaOp = 2;
  for (MaterialPassTable& t : m.m_PassTables) {
    t.m_PassCount = 1;
    t.m_Passes[0].m_BlendOp = 1;
    t.m_Passes[0].m_StageCount = 1;
    memset(t.m_Passes[0].m_Stages, MATERIAL_NO_STAGE, 8);
    t.m_Passes[0].m_Stages[0] = 0;
  }
  m.m_RendererId = -1;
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
    CameraClass* cam = cameraCreate(c.kind);
    CameraParams* p;
    cam->GetParams(&p);
    p->right = 63, p->bottom = 47, p->fov = c.fov, p->aspect = 64.0f / 48, p->nearDistance = 1;
    p->farDistance = 200, p->minPixelRadius = 1;
    MatrixClass m;
    m.row[1] = c.forward;
    m.row[2] = c.up;
    m.row[0] = VectorClass{c.forward.y * c.up.z - c.forward.z * c.up.y, c.forward.z * c.up.x - c.forward.x * c.up.z,
                           c.forward.x * c.up.y - c.forward.y * c.up.x};
    cam->SetOrientation(&m);
    cam->Update();

    // A quad of about two pixels around the point, facing the camera.
    const VectorClass centre = m.row[0] * c.at.x + m.row[1] * c.at.y + m.row[2] * c.at.z;
    VectorClass projected;
    cam->ProjectPoint(&projected, &centre);
    float pixel = c.kind == 0 ? c.at.y / cam->ScaleX() : 1 / cam->ScaleX();
    float h = 1.2f * pixel;
    ColorVertex v[4];
    for (int i = 0; i < 4; ++i) {
      VectorClass corner = m.row[0] * (i & 1 ? h : -h) + m.row[2] * (i & 2 ? h : -h);
      v[i] = ColorVertex{{corner.x, corner.y, corner.z}, {1, 1, 1, 1}, {0, 0}};
    }
    int16_t indices[6] = {0, 1, 2, 2, 1, 3};

    CameraView view;
    cam->FillView(&view);
    ASSERT_TRUE(r->BeginScene(nullptr));
    ColorRGBA black = {0, 0, 0, 1};
    r->Clear(&black, 1.0f);
    r->SetCamera(&view);
    MaterialClass material = unlitMaterial();
    r->SetMaterial(&material);
    MatrixClass identity = MatrixClass::Identity();
    r->SetWorldTransform(&centre, &identity);
    r->DrawIndexedPrimitives(RVK_COLOR_1, 2, v, 4, indices, 6);
    r->SetMaterial(nullptr);
    r->EndScene();
    r->Present();

    std::vector<uint32_t> pixels = Grab();
    int lit = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        if ((pixels[size_t(y * 64 + x)] & 0xFFFFFF) == 0) continue;
        ++lit;
        EXPECT_LE(std::abs(x - projected.x), 2.0f) << x << "," << y;
        EXPECT_LE(std::abs(y - projected.z), 2.0f) << x << "," << y;
      }
    EXPECT_GE(lit, 1) << "nothing drawn near " << projected.x << "," << projected.z;
    cam->Destroy(1);
  }
}

}  // namespace
