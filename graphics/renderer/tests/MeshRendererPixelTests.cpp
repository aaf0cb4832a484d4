// A box over a plane through the whole engine on llvmpipe: both meshes handed to
// the mesh renderer in a queued render, the box's shadow record under a sun,
// volumes counted by the real rasterizer. The darkened pixels must be exactly
// the plane points from which the way back to the sun passes through the box,
// worked out here by ray casting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CameraClass.h"
#include "MeshRenderer.h"
#include "RasterizerClass.h"
#include "RendererClass.h"
#include "core/CoreServices.h"

namespace {

using namespace raster;

constexpr int kWidth = 64, kHeight = 48;
// Camera at the origin looking straight down: right +x, up on the screen +y.
// The plane at z = -10, the box centred at (0, 0, -5) with half sizes 1, 3, 1.
constexpr float kPlaneZ = -10, kHalf[3] = {1, 3, 1}, kBoxZ = -5;
const VectorClass kSun = VectorClass(2, 0, -1) * (1 / std::sqrt(5.0f));

struct Vertex1 {
  float p[3], n[3], uv[2];
};

MaterialClass litMaterial() {
  MaterialClass m;
  memset(&m, 0, sizeof m);
  m.m_Flags = MAT_LIGHT_ENABLED | MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE;
  m.m_Diffuse[0] = m.m_Diffuse[1] = m.m_Diffuse[2] = 1;
  m.m_BlendOp = 1;
  m.m_NumTextureStages = 1;
  m.m_Stages[0].m_TextureId = -1;
  m.m_Stages[0].m_ColorOp = 2;  // DIFFUSE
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

// User-made meshes: the plane as two triangles, the box as twelve with four
// vertices a face, all wound outwards.
struct Meshes {
  MaterialClass material = litMaterial();
  Vertex1 plane[4] = {{{-40, -40, 0}, {0, 0, 1}, {0, 0}},
                      {{40, -40, 0}, {0, 0, 1}, {0, 0}},
                      {{40, 40, 0}, {0, 0, 1}, {0, 0}},
                      {{-40, 40, 0}, {0, 0, 1}, {0, 0}}};
  uint16_t planeIndices[6] = {0, 1, 2, 0, 2, 3};
  Vertex1 box[24];
  uint16_t boxIndices[36];
  MeshData planeMesh = {}, boxMesh = {};

  Meshes() {
    const VectorClass axes[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    for (int f = 0; f < 6; ++f) {
      const VectorClass &n = axes[f][0], &u = axes[f][1], &v = axes[f][2];
      const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
      for (int c = 0; c < 4; ++c) {
        VectorClass p = n + u * su[c] + v * sv[c];
        Vertex1& out = box[f * 4 + c];
        out = {{p.x * kHalf[0], p.y * kHalf[1], p.z * kHalf[2]}, {n.x, n.y, n.z}, {0, 0}};
      }
      const uint16_t k = uint16_t(f * 4);
      const uint16_t tri[6] = {k, uint16_t(k + 1), uint16_t(k + 2), k, uint16_t(k + 2), uint16_t(k + 3)};
      memcpy(&boxIndices[f * 6], tri, sizeof tri);
    }
    fill(&planeMesh, plane, 4, planeIndices, 6, 57);
    fill(&boxMesh, box, 24, boxIndices, 36, 3.4f);
  }
  void fill(MeshData* d, Vertex1* v, int vertices, uint16_t* indices, int count, float radius) {
    d->kind = MESH_KIND_INDEXED, d->vertexFormat = 1, d->vertexCount = int16_t(vertices);
    d->indexCount = int16_t(count), d->primitiveCount = int16_t(count / 3);
    d->vertices = v, d->indices = indices, d->sphere = {{0, 0, 0}, radius}, d->material = &material;
  }
  ~Meshes() { shadowFreeRecord(boxMesh.shadow); }
};

// Ray against the box (slab test); the entry distance, or -1 on a miss.
float hitBox(const VectorClass& o, const VectorClass& d) {
  const float origin[3] = {o.x, o.y, o.z - kBoxZ}, dir[3] = {d.x, d.y, d.z};
  float t0 = 0, t1 = 1e9f;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(dir[a]) < 1e-9f) {
      if (std::fabs(origin[a]) > kHalf[a]) return -1;
      continue;
    }
    float ta = (-kHalf[a] - origin[a]) / dir[a], tb = (kHalf[a] - origin[a]) / dir[a];
    t0 = std::max(t0, std::min(ta, tb));
    t1 = std::min(t1, std::max(ta, tb));
  }
  return t0 <= t1 ? t0 : -1;
}

// What the camera sees through a point of the screen (fractions of a pixel
// allowed): 'B' the box, 'S' plane in the box's shadow, 'L' lit plane.
char classify(float px, float py) {
  // Fov 90: the half-width slope is 1, the half-height slope 1 / aspect.
  float xn = px / kWidth * 2 - 1, yn = 1 - py / kHeight * 2;
  VectorClass d(xn, yn * float(kHeight) / kWidth, -1);
  VectorClass eye(0, 0, 0);
  if (hitBox(eye, d) >= 0) return 'B';
  VectorClass q = d * (kPlaneZ / d.z);
  return hitBox(q, -kSun) >= 0 ? 'S' : 'L';
}

// The pixel's class when its whole area agrees, else 0 (an edge pixel).
char expected(int x, int y) {
  char c = classify(x + 0.5f, y + 0.5f);
  for (float dy : {0.05f, 0.5f, 0.95f}) {
    for (float dx : {0.05f, 0.5f, 0.95f}) {
      if (classify(float(x) + dx, float(y) + dy) != c) return 0;
    }
  }
  return c;
}

struct SceneCase {
  const char* name;
  int shadowKind, shadowOnly, effect;
  int sceneLists;  // user meshes queued and drawn by gfxRenderScene
};

// The same meshes as the engine's own user meshes.
MeshClass* userMesh(RendererClass& renderer, const MeshData& from) {
  MeshClass* m = renderer.gfxCreateMesh(from.vertexCount, from.indexCount, from.vertexFormat);
  if (!m) return nullptr;
  MeshData* d = nullptr;
  m->GetData(&d);
  memcpy(d->vertices, from.vertices, size_t(from.vertexCount) * sizeof(Vertex1));
  memcpy(d->indices, from.indices, size_t(from.indexCount) * 2);
  d->material = from.material;
  const float sphere[4] = {0, 0, 0, from.sphere.radius};
  m->SetBoundingSphere(sphere);
  return m;
}

class MeshRendererPixelTest : public ::testing::TestWithParam<SceneCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    ASSERT_TRUE(getcwd(directory, sizeof directory));
    // The shadow effect is looked for in the current directory.
    if (GetParam().effect) {
      ASSERT_EQ(0, chdir(KESH_DATA_DIR));
    }
    renderer.ResetFrameState();
    GraphicsSettings s = {};
    s.width = kWidth, s.height = kHeight, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
    s.maxVertexCount = 1000, s.maxIndexCount = 3000, s.maxTextureCount = 8, s.maxModelType = 4;
    s.maxMeshPerScene = 8, s.maxModelPerScene = 8, s.maxLightPerScene = 4;
    RendererOptions options = {};
    options.shadowDetail = 1;
    ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
    ASSERT_TRUE(rendererMeshRenderer()->ShadowsAvailable()) << "no stencil buffer";
    ASSERT_EQ(GetParam().effect, meshRendererShadowEffect());
  }
  void TearDown() override {
    renderer.gfxReleaseCamera(&camera);
    renderer.gfxShutdown();
    if (chdir(directory) != 0) ADD_FAILURE() << "could not return to " << directory;
    coreShutdown(core);
  }
  std::vector<uint32_t> Grab() {
    Device* d = static_cast<RasterizerClass*>(g_Renderer.rasterizer)->GetDevice();
    std::vector<uint32_t> pixels(size_t(kWidth * kHeight));
    Surface* s = nullptr;
    EXPECT_EQ(kOk, d->CreateOffscreenPlainSurface(kWidth, kHeight, Format::A8R8G8B8, Pool::SystemMem, &s));
    EXPECT_EQ(kOk, d->GetFrontBufferData(s));
    LockedRect rect;
    s->LockRect(&rect, kLockReadOnly);
    for (int y = 0; y < kHeight; ++y)
      memcpy(&pixels[size_t(y * kWidth)], static_cast<uint8_t*>(rect.bits) + y * rect.pitch, size_t(kWidth) * 4);
    s->UnlockRect();
    s->Release();
    return pixels;
  }

  CoreServices core;
  RendererClass renderer;
  CameraClass* camera = nullptr;
  char directory[1024] = {};
};

TEST_P(MeshRendererPixelTest, TheBoxDarkensExactlyItsProjectedShadowOnThePlane) {
  const SceneCase& c = GetParam();
  camera = renderer.gfxCreateCamera(0);
  CameraParams* p = nullptr;
  camera->GetParams(&p);
  p->right = kWidth - 1, p->bottom = kHeight - 1, p->fov = 90, p->aspect = float(kWidth) / kHeight;
  p->nearDistance = 1, p->farDistance = 100, p->minPixelRadius = 1;
  MatrixClass down = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
  camera->SetOrientation(&down);
  renderer.gfxSetCurrentCamera(camera);
  renderer.gfxSetLightingEnable(1);
  const VectorClass black(0, 0, 0);
  renderer.gfxSetAmbientColor(&black);
  renderer.gfxSetShadowEnable(1);
  renderer.gfxSetShadowDarkness(1);  // the shadowed sun keeps a quarter

  Meshes meshes;
  meshes.boxMesh.shadow = shadowCreateRecord(&meshes.boxMesh, 20, 0, 0, c.effect);
  ASSERT_TRUE(meshes.boxMesh.shadow);
  ASSERT_EQ(c.effect ? 8 : 0, meshes.boxMesh.shadow->extrudedCount);
  LightData sun = {};
  sun.diffuse[0] = sun.diffuse[1] = sun.diffuse[2] = 2;
  sun.direction[0] = kSun.x, sun.direction[1] = kSun.y, sun.direction[2] = kSun.z;

  renderer.gfxBeginScene();
  ASSERT_TRUE(g_Renderer.inScene);
  renderer.gfxClearBackground();
  ASSERT_EQ(1, renderer.AddFrameLight(&sun));
  renderer.gfxApplyLights();
  if (c.sceneLists) {
    // As a frame does: the far scenery's immediate render first, then the queued scene.
    renderer.gfxBeginRender(1);
    renderer.gfxEndRender();
    MeshClass* plane = userMesh(renderer, meshes.planeMesh);
    MeshClass* box = userMesh(renderer, meshes.boxMesh);
    ASSERT_TRUE(plane && box);
    box->CreateShadowVolume(20, 0, 0);
    MeshData* boxData = nullptr;
    box->GetData(&boxData);
    ASSERT_TRUE(boxData->shadow);
    EXPECT_EQ(c.effect ? 8 : 0, boxData->shadow->extrudedCount);
    const VectorClass planeAt(0, 0, kPlaneZ), boxAt(0, 0, kBoxZ);
    const MatrixClass identity = MatrixClass::Identity();
    plane->AddToSceneAt(&planeAt, &identity);
    box->AddToSceneAt(&boxAt, &identity);
    ASSERT_EQ(2, renderer.SceneMeshListB().GetCount());
    renderer.gfxClearDepth();
    renderer.gfxRenderScene();
    renderer.gfxClearSceneLists();
    renderer.gfxReleaseMesh(&plane);
    renderer.gfxReleaseMesh(&box);
  } else {
    renderer.gfxBeginRender(0);
    const float planeAt[3] = {0, 0, kPlaneZ}, boxAt[3] = {0, 0, kBoxZ};
    MeshRendererClass* mr = rendererMeshRenderer();
    ASSERT_EQ(1, mr->AddMesh(&meshes.planeMesh, planeAt, nullptr, 1, 0, 0));
    if (c.shadowOnly) {
      ASSERT_EQ(1, mr->AddMesh(&meshes.boxMesh, boxAt, nullptr, 1, 0, 0));
      ASSERT_EQ(1, mr->AddMesh(&meshes.boxMesh, boxAt, nullptr, 1, c.shadowKind, 1));
    } else {
      ASSERT_EQ(1, mr->AddMesh(&meshes.boxMesh, boxAt, nullptr, 1, c.shadowKind, 0));
    }
    ASSERT_EQ(1, mr->GetCasterCount());
    renderer.gfxEndRender();
  }
  renderer.gfxEndScene();
  renderer.gfxPresent();

  std::vector<uint32_t> pixels = Grab();
  // Lit: the sun of 2 at cos 0.447 clamps to 0.894 (228); shadowed: a quarter of it (57).
  int shadowed = 0, wrong = 0;
  std::string map;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      char e = expected(x, y);
      int value = int(pixels[size_t(y * kWidth + x)] & 0xFF);
      bool dark = value < 140;
      map += e == 'B' ? 'B' : dark ? '#' : '.';
      if (e == 0 || e == 'B') continue;
      shadowed += e == 'S';
      if ((e == 'S') != dark) ++wrong;
      EXPECT_NEAR(e == 'S' ? 57 : 228, value, 4) << x << ", " << y;
    }
    map += '\n';
  }
  EXPECT_GT(shadowed, 40);
  EXPECT_EQ(0, wrong) << map;
}

INSTANTIATE_TEST_SUITE_P(Scenes, MeshRendererPixelTest,
                         ::testing::Values(SceneCase{"OpenVolume", 1, 0, 0, 0}, SceneCase{"CappedVolume", 2, 0, 0, 0},
                                           SceneCase{"ClosedShadowOnlyVolume", 1, 1, 0, 0},
                                           SceneCase{"EffectOpenVolume", 1, 0, 1, 0},
                                           SceneCase{"EffectCappedVolume", 2, 0, 1, 0},
                                           SceneCase{"EffectClosedShadowOnlyVolume", 1, 1, 1, 0},
                                           SceneCase{"UserMeshesThroughTheSceneLists", 1, 0, 0, 1},
                                           SceneCase{"UserMeshesThroughTheSceneListsWithTheEffect", 1, 0, 1, 1}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

}  // namespace
