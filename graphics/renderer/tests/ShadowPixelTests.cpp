// Stencil shadow volumes on the OpenGL device, read back from llvmpipe: a box
// over a plane, its volume built by hand, counted by every way the rasterizer
// offers, must darken exactly the plane pixels in the box's shadow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "MaterialClass.h"
#include "RasterizerClass.h"
#include "RendererTestSupport.h"
#include "core/CoreServices.h"

namespace {

using namespace raster;
using namespace rendertest;

// Camera at the origin looking straight down; the plane 10 m below, the box
// (x, y within 1 and 3, z from -6 to -4) above it, the sun along L = (2, 0, -1).
constexpr float kPlaneZ = -10, kBoxX = 1, kBoxY = 3, kBoxTop = -4, kBoxBottom = -6;
constexpr float kXScale = 0.5f, kYScale = 2.0f / 3.0f;
const VectorClass kExtrusion(16, 0, -8);  // 8 L: every lit point passes the plane

struct Vertex1 {  // kind 1: position, normal, uv
  float p[3], n[3], uv[2];
};

// Box corner i: x from bit 0, y from bit 1, z from bit 2.
void corner(int i, float* out) {
  out[0] = (i & 1) ? kBoxX : -kBoxX;
  out[1] = (i & 2) ? kBoxY : -kBoxY;
  out[2] = (i & 4) ? kBoxTop : kBoxBottom;
}

// The faces that face the light (top and -x), wound outward.
const int16_t kLit[4][3] = {{4, 5, 7}, {4, 7, 6}, {0, 4, 6}, {0, 6, 2}};
// Their outline, each edge in the direction the lit faces run it.
const int16_t kSilhouette[6][2] = {{4, 5}, {5, 7}, {7, 6}, {0, 4}, {6, 2}, {2, 0}};

// The closed volume over 16 vertices: the corners, then their far copies (i + 8).
std::vector<int16_t> volumeIndices() {
  std::vector<int16_t> idx;
  for (const auto& t : kLit) idx.insert(idx.end(), {t[0], t[1], t[2]});
  for (const auto& t : kLit) idx.insert(idx.end(), {int16_t(t[0] + 8), int16_t(t[2] + 8), int16_t(t[1] + 8)});
  for (const auto& e : kSilhouette) {
    int16_t a = e[0], b = e[1];
    idx.insert(idx.end(), {b, a, int16_t(a + 8), b, int16_t(a + 8), int16_t(b + 8)});
  }
  return idx;
}

enum class Counting { DepthPass, DepthFail };
enum class Path { Effect, FixedFunction };

struct Case {
  const char* name;
  Counting counting;
  Path path;
  bool twoSided;
};

class ShadowPixelTest : public RasterizerFixture<::testing::TestWithParam<Case>> {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    settings = smallSettings();
    ASSERT_NO_FATAL_FAILURE(MakeRasterizer());
    ASSERT_EQ(1, r->HasStencilBuffer());
    ASSERT_EQ(1, r->HasTwoSidedStencil());
  }
  std::vector<uint32_t> Grab() { return frontBuffer(r->GetDevice(), settings.width, settings.height); }
  void Render(const Case& c);

};

MaterialClass litMaterial() {
  MaterialClass m = untexturedMaterial(MAT_LIGHT_ENABLED | MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE);
  m.m_Diffuse[0] = m.m_Diffuse[1] = m.m_Diffuse[2] = 1;
  return m;
}

void drawPlane(RasterizerClass* r) {
  Vertex1 v[4] = {{{-40, -40, kPlaneZ}, {0, 0, 1}, {0, 0}},
                  {{40, -40, kPlaneZ}, {0, 0, 1}, {0, 0}},
                  {{-40, 40, kPlaneZ}, {0, 0, 1}, {0, 0}},
                  {{40, 40, kPlaneZ}, {0, 0, 1}, {0, 0}}};
  r->DrawIndexedPrimitives(RVK_NORMAL_1, 2, v, 4, nullptr, 0);
}

void drawBox(RasterizerClass* r) {
  // Only the top shows from above.
  Vertex1 v[4];
  const int order[4] = {4, 5, 6, 7};
  for (int i = 0; i < 4; ++i) {
    corner(order[i], v[i].p);
    v[i].n[0] = v[i].n[1] = 0, v[i].n[2] = 1;
    v[i].uv[0] = v[i].uv[1] = 0;
  }
  r->DrawIndexedPrimitives(RVK_NORMAL_1, 2, v, 4, nullptr, 0);
}

void ShadowPixelTest::Render(const Case& c) {
  if (!c.twoSided) r->UseSingleSidedStencil();
  if (c.path == Path::Effect) {
    ASSERT_EQ(1, r->LoadShadowVolumeEffect(KESH_DATA_DIR "/ShadowVolume.fx"));
  }
  CameraView camera = {};
  camera.orientation.row[0] = {1, 0, 0};   // right
  camera.orientation.row[1] = {0, 0, -1};  // forward: down
  camera.orientation.row[2] = {0, 1, 0};   // up on the screen
  camera.xScale = kXScale, camera.yScale = kYScale;
  camera.nearDistance = 1, camera.farDistance = 100, camera.perspective = 1;
  camera.viewport[0] = 0, camera.viewport[1] = 0, camera.viewport[2] = 63, camera.viewport[3] = 47;
  LightData sun = {};
  sun.type = 0;
  sun.diffuse[0] = sun.diffuse[1] = sun.diffuse[2] = 2;
  float l = std::sqrt(5.0f);
  sun.direction[0] = 2 / l, sun.direction[2] = -1 / l;
  const LightData* lights[1] = {&sun};
  MaterialClass plane = litMaterial();
  VectorClass origin(0, 0, 0);
  MatrixClass identity;
  identity.row[0] = {1, 0, 0}, identity.row[1] = {0, 1, 0}, identity.row[2] = {0, 0, 1};
  ColorRGBA opaque = {0, 0, 0, 1};
  r->SetShadowDarkness(&opaque);  // darkness 0.25

  ASSERT_TRUE(r->BeginScene(nullptr));
  r->Clear(&opaque, 1.0f);
  r->SetCamera(&camera);
  ColorRGBA none = {0, 0, 0, 1};
  r->SetAmbientColor(&none);
  r->SetDirectionalLights(lights, 1);
  r->SetWorldTransform(&origin, &identity);
  r->SetMaterial(&plane);
  drawPlane(r);
  drawBox(r);

  std::vector<int16_t> indices = volumeIndices();
  int count = int(indices.size());
  if (c.path == Path::Effect) {
    std::vector<float> v;
    for (int i = 0; i < 16; ++i) {
      float p[3];
      corner(i & 7, p);
      v.insert(v.end(), {p[0], p[1], p[2], float(i)});
    }
    r->BeginShadowVolumes(1);
    r->SetShadowVolumeParams(8, &kExtrusion);
    if (c.counting == Counting::DepthPass)
      r->DrawShadowVolumeEffect(v.data(), 16, indices.data(), count);
    else
      r->DrawShadowVolumeEffectZFail(v.data(), 16, indices.data(), count);
  } else {
    std::vector<float> v;
    for (int i = 0; i < 16; ++i) {
      float p[3];
      corner(i & 7, p);
      if (i >= 8) p[0] += kExtrusion.x, p[1] += kExtrusion.y, p[2] += kExtrusion.z;
      v.insert(v.end(), {p[0], p[1], p[2]});
    }
    r->BeginShadowVolumes(0);
    if (c.counting == Counting::DepthPass)
      r->DrawShadowVolume(v.data(), 16, indices.data(), count);
    else
      r->DrawShadowVolumeZFail(v.data(), 16, indices.data(), count);
  }
  r->EndShadowVolumes();

  shadowPass = 1;
  r->SetDirectionalLights(lights, 1);
  r->BeginShadowedPass();
  r->SetMaterial(&plane);
  drawPlane(r);
  shadowPass = 0;
  r->EndShadowedPass();
  r->EndScene();
  r->Present();
}

// Where the plane point seen through a pixel's centre lies, and whether the
// box covers the pixel; 1 when that is plainly in or out of the shadow, 0
// within half a pixel of an edge.
int expectedShadow(int px, int py, bool* box) {
  auto ndc = [](float pixel, int size) { return (pixel + 0.5f) / float(size) * 2 - 1; };
  float xn = ndc(float(px), 64), yn = -ndc(float(py), 48);
  float margin = 0.6f * 2 / 48;  // in NDC, a little over half a pixel
  auto inside = [&](float v, float low, float high) {
    if (v > low + margin && v < high - margin) return 1;
    if (v < low - margin || v > high + margin) return -1;
    return 0;
  };
  // At depth d the NDC x of world x is x * xScale / d.
  int bx = inside(xn, -kBoxX * kXScale / -kBoxTop, kBoxX * kXScale / -kBoxTop);
  int by = inside(yn, -kBoxY * kYScale / -kBoxTop, kBoxY * kYScale / -kBoxTop);
  *box = bx >= 0 && by >= 0;
  if (*box) return 0;
  // The shadow on the plane: x from -1 + 2 (-6 + 10) = 7 to 1 + 2 (-4 + 10) = 13, y within 3.
  float d = -kPlaneZ;
  int sx = inside(xn, 7 * kXScale / d, 13 * kXScale / d), sy = inside(yn, -kBoxY * kYScale / d, kBoxY * kYScale / d);
  if (sx == 1 && sy == 1) return 1;
  if (sx == -1 || sy == -1) return -1;
  return 0;
}

TEST_P(ShadowPixelTest, DarkensExactlyThePlaneInTheBoxShadow) {
  Render(GetParam());
  std::vector<uint32_t> pixels = Grab();
  // Lit: 2 x cos(the sun's angle) clamps to 1 x 0.894 = 228; shadowed: 0.25 of the sun, 57.
  int shadowed = 0, wrong = 0;
  std::string map;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      bool box = false;
      int expected = expectedShadow(x, y, &box);
      int value = int(pixels[size_t(y * 64 + x)] & 0xFF);
      bool dark = value < 140;
      map += box ? 'B' : dark ? '#' : '.';
      if (expected == 0) continue;
      if (expected == 1) ++shadowed;
      if ((expected == 1) != dark) ++wrong;
      EXPECT_NEAR(expected == 1 ? 57 : 228, value, 4) << x << ", " << y;
    }
    map += '\n';
  }
  EXPECT_GT(shadowed, 20);
  EXPECT_EQ(0, wrong) << map;
}

INSTANTIATE_TEST_SUITE_P(
    EveryCounting, ShadowPixelTest,
    ::testing::Values(Case{"EffectDepthPassTwoSided", Counting::DepthPass, Path::Effect, true},
                      Case{"EffectDepthPassSingleSided", Counting::DepthPass, Path::Effect, false},
                      Case{"EffectDepthFailTwoSided", Counting::DepthFail, Path::Effect, true},
                      Case{"EffectDepthFailSingleSided", Counting::DepthFail, Path::Effect, false},
                      Case{"FixedDepthPassTwoSided", Counting::DepthPass, Path::FixedFunction, true},
                      Case{"FixedDepthPassSingleSided", Counting::DepthPass, Path::FixedFunction, false},
                      Case{"FixedDepthFailTwoSided", Counting::DepthFail, Path::FixedFunction, true},
                      Case{"FixedDepthFailSingleSided", Counting::DepthFail, Path::FixedFunction, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
