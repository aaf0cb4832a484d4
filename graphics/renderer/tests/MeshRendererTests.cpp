// The mesh renderer through the renderer object, on a recording rasterizer: the
// drawing order of the solid and alpha lists, the block limits, size culling,
// the local light choice, the depth offset and the shadowed re-draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CameraClass.h"
#include "DebugCapture.h"
#include "MeshRenderer.h"
#include "MeshRendererRecorder.h"
#include "RendererClass.h"
#include "core/CoreServices.h"

namespace {

// The recorder made last. The factory has to return the bare interface, so Start() picks the
// recorder up from here once gfxInitialize has run.
RecordingRasterizer* g_Recorder = nullptr;
// Read only while a recorder is being made, so a test must set it before Start() and put it back
// afterwards for the tests that follow.
int g_Stencil = 1;
RasterizerInterface* makeRecorder(const RasterizerContext& c) {
  g_Recorder = new RecordingRasterizer(c);
  g_Recorder->hasStencil = g_Stencil;
  return g_Recorder;
}

// The id is what Order() reports for a draw. Blend operation 1 files a mesh in the solid list; the
// other values used here send it to the alpha list unless MAT_RENDERED_IN_ORDER is set.
MaterialClass material(int id, uint32_t flags = 0, int blendOp = 1, int zOffset = 0) {
  MaterialClass m = {};
  m.m_RendererId = id;
  m.m_Flags = flags;
  m.m_BlendOp = int16_t(blendOp);
  m.m_ZBufferOffset = int16_t(zOffset);
  return m;
}

// One triangle of format 1 (position, normal, uv); a shared pool gives vertex
// arrays with a known address order.
float g_Vertices[8][3 * 8] = {};
uint16_t g_Indices[3] = {0, 1, 2};

// The returned data points at the shared arrays and at the caller's material, so the material must
// outlive the render. The array number picks the vertex address that the solid list sorts by.
MeshData mesh(MaterialClass* m, int array = 0, float radius = 1, int format = 1) {
  MeshData d = {};
  d.kind = MESH_KIND_INDEXED;
  d.vertexFormat = int16_t(format);
  d.vertexCount = 3;
  d.indexCount = 3;
  d.vertices = g_Vertices[array];
  d.indices = g_Indices;
  d.primitiveCount = 1;
  d.sphere = {{0, 0, 0}, radius};
  d.material = m;
  return d;
}

// Positions in front of the camera (identity orientation: forward is +y).
struct At {
  float p[3];
};
At ahead(float distance) { return {{0, distance, 0}}; }

class MeshRendererTest : public ::testing::Test {
 protected:
  // Stops short of initializing the renderer, so that a test can still change the settings, the
  // near distance or the stencil flag. Those take effect in Start().
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    rendererSetRasterizerFactory(&makeRecorder);
    renderer.ResetFrameState();
    settings = {};
    settings.width = 640, settings.height = 480, settings.colourDepth = 32, settings.depthBuffer = 1;
    settings.depthBufferBits = 24, settings.maxVertexCount = 1000, settings.maxIndexCount = 3000;
    settings.maxTextureCount = 8, settings.maxModelType = 4, settings.maxMeshPerScene = 16;
    settings.maxModelPerScene = 16, settings.maxLightPerScene = 16;
    options.shadowDetail = 1;
  }
  // Leaves a scene open with a current camera at the origin. The recorder and the mesh renderer
  // exist only after gfxInitialize, which is why r and mr are fetched here and not in SetUp.
  void Start() {
    ASSERT_EQ(1, renderer.gfxInitialize(&settings, &options));
    r = g_Recorder;
    mr = rendererMeshRenderer();
    ASSERT_TRUE(mr);
    camera = renderer.gfxCreateCamera(0);
    CameraParams* p = nullptr;
    camera->GetParams(&p);
    p->left = 0, p->top = 0, p->right = 639, p->bottom = 479;
    p->fov = 90, p->aspect = 4.0f / 3.0f, p->nearDistance = nearDistance, p->farDistance = 1000;
    p->minPixelRadius = 1;  // with 640 pixels at 90 degrees a sphere of radius 1 is culled at 320 m
    renderer.gfxSetCurrentCamera(camera);
    renderer.gfxBeginScene();
    ASSERT_TRUE(g_Renderer.inScene);
  }
  // The camera goes back while the renderer still runs, and the factory is reset so that a later
  // test in this program does not get the recorder.
  void TearDown() override {
    renderer.gfxReleaseCamera(&camera);
    renderer.gfxShutdown();
    rendererSetRasterizerFactory(nullptr);
    coreShutdown(core);
  }
  // Starts a queued render (argument 0; 1 would draw at once). The log is cleared after the start,
  // so it holds just what the meshes and the end of the render cause.
  void Queue() {
    renderer.gfxBeginRender(0);
    r->Forget();
  }
  // Hands over the address of an element of positions. If the vector grew beyond its reserved
  // room, the meshes queued before would point at freed memory, so a test must reserve enough
  // before the first call.
  int Add(MeshData* d, const At& at, int shadowKind = 0, int shadowOnly = 0, const MatrixClass* m = nullptr) {
    positions.push_back(at);
    return mr->AddMesh(d, positions.back().p, m, 1, shadowKind, shadowOnly);
  }
  // Draws in order as (material id, y of the position).
  std::vector<std::pair<int, float>> Order() const {
    std::vector<std::pair<int, float>> out;
    for (const RecordedDraw& d : r->draws) out.push_back({d.material->m_RendererId, d.position.y});
    return out;
  }
  // Puts the light straight into the frame block, without a LightClass. It reaches the mesh
  // renderer only with the next gfxApplyLights.
  void Submit(const LightData& l) { ASSERT_EQ(1, renderer.AddFrameLight(&l)); }

  CoreServices core;
  DebugCapture capture;
  RendererClass renderer;
  GraphicsSettings settings;
  RendererOptions options = {};
  float nearDistance = 1;
  CameraClass* camera = nullptr;
  RecordingRasterizer* r = nullptr;
  MeshRendererClass* mr = nullptr;
  std::vector<At> positions;  // reserved by each test: AddMesh keeps pointers into it
};

using Drawn = std::vector<std::pair<int, float>>;

TEST_F(MeshRendererTest, SolidMeshesGroupByMaterialThenVertexArrayThenNearerFirst) {
  Start();
  positions.reserve(8);
  MaterialClass one = material(1), two = material(2);
  // The names give the material and the array. Neither the hand-in order nor the distance alone
  // produces the expected result: the nearest mesh, at 1, is drawn fourth because its material
  // comes second.
  MeshData m2a = mesh(&two, 0), m1b = mesh(&one, 1), m1a = mesh(&one, 0), m1a2 = mesh(&one, 0), m2a2 = mesh(&two, 0);
  Queue();
  Add(&m2a, ahead(10));
  Add(&m1b, ahead(5));
  Add(&m1a, ahead(30));
  Add(&m1a2, ahead(20));
  Add(&m2a2, ahead(1));
  renderer.gfxEndRender();
  // Array 0 lies below array 1 in memory.
  EXPECT_EQ((Drawn{{1, 20}, {1, 30}, {1, 5}, {2, 1}, {2, 10}}), Order());
  EXPECT_EQ("SetMaterial(null)", r->calls.back());
}

TEST_F(MeshRendererTest, TransparentMeshesAreDrawnAfterTheSolidOnesFarthestFirst) {
  Start();
  positions.reserve(8);
  MaterialClass solid = material(9), first = material(1, 0, 2), second = material(2, 0, 2), near = material(3, 0, 2);
  MeshData a = mesh(&first), b = mesh(&second), c = mesh(&near), s = mesh(&solid);
  Queue();
  Add(&c, ahead(10));  // squared distance 100
  Add(&a, ahead(20));  // 400, filed first
  Add(&s, ahead(50));
  Add(&b, ahead(20));  // 400, filed second
  renderer.gfxEndRender();
  // The solid mesh leads although it is the farthest of the four, and the glass at 10 is last
  // although it was handed in first. The two at 20 tie and keep their filing order.
  EXPECT_EQ((Drawn{{9, 50}, {1, 20}, {2, 20}, {3, 10}}), Order());
}

TEST_F(MeshRendererTest, AFixedOrderMeshComesAfterItsPathAndPinsItForLaterOnes) {
  Start();
  positions.reserve(8);
  MaterialClass five = material(5), three = material(3), seven = material(7), one = material(1);
  // Blended but rendered in order: it stays in the solid list.
  MaterialClass fixed = material(0, MAT_RENDERED_IN_ORDER, 3);
  MeshData m5 = mesh(&five), m3 = mesh(&three), m7 = mesh(&seven), mf = mesh(&fixed), m1 = mesh(&one);
  Queue();
  Add(&m5, ahead(10));
  Add(&m3, ahead(10));
  Add(&m7, ahead(10));
  Add(&mf, ahead(2));  // path: 5 and 7 (3 lies on 5's earlier side)
  Add(&m1, ahead(1));  // every node of that path now sends it to its later side
  renderer.gfxEndRender();
  // By its material alone the last mesh would come before 3 and 5. It meets 5, then 7, then the
  // fixed mesh, is sent to the later side at each, and so ends up behind them all.
  EXPECT_EQ((Drawn{{3, 10}, {5, 10}, {7, 10}, {0, 2}, {1, 1}}), Order());
}

TEST_F(MeshRendererTest, BlocksDropTheOverflowWithTheMessageAndGrowForTheNextRender) {
  Start();
  MaterialClass solid = material(1), glass = material(2, 0, 4);
  MeshData s = mesh(&solid), g = mesh(&glass);
  const float p[3] = {0, 10, 0};
  Queue();
  // A dropped mesh still returns 1: the last of these 4096 finds the solid list full at 4095
  // entries, so the return value does not tell whether a mesh was filed.
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(1, mr->AddMesh(&s, p, nullptr, 1, 0, 0));
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(1, mr->AddMesh(&g, p, nullptr, 1, 0, 0));
  EXPECT_EQ(1, capture.Count("_AddToSolidMeshList():: m_SolidMeshList is full!"));
  EXPECT_EQ(0, capture.Count("_AddToAlphaMeshList():: m_AlphaMeshList is full!"));
  // The solid count starts at 1 and also counts the dropped mesh: 1 + 4096 = 4097, although 4095
  // were filed.
  EXPECT_EQ(4097, mr->GetSolidCount());
  renderer.gfxEndRender();
  EXPECT_EQ(4095 + 4096, int(r->draws.size()));
  // The new capacity is the count reached plus 4: 4097 + 4 = 4101 for the solid list and 4096 + 4
  // = 4100 for the alpha list.
  EXPECT_EQ(4101, mr->GetSolidCapacity());
  EXPECT_EQ(4100, mr->GetAlphaCapacity());  // it ran full too, without dropping one

  capture.Clear();
  Queue();
  // Both lists now take exactly 4100 meshes, as one of the 4101 solid entries is not available for
  // a mesh. One more of each kind, added below, has to overflow again.
  for (int i = 0; i < 4100; ++i) mr->AddMesh(&s, p, nullptr, 1, 0, 0);
  for (int i = 0; i < 4100; ++i) mr->AddMesh(&g, p, nullptr, 1, 0, 0);
  EXPECT_EQ(0, capture.Count("_AddToSolidMeshList():: m_SolidMeshList is full!"));
  EXPECT_EQ(0, capture.Count("_AddToAlphaMeshList():: m_AlphaMeshList is full!"));
  mr->AddMesh(&s, p, nullptr, 1, 0, 0);
  mr->AddMesh(&g, p, nullptr, 1, 0, 0);
  EXPECT_EQ(1, capture.Count("_AddToSolidMeshList():: m_SolidMeshList is full!"));
  EXPECT_EQ(1, capture.Count("_AddToAlphaMeshList():: m_AlphaMeshList is full!"));
  renderer.gfxEndRender();
  EXPECT_EQ(4100 + 4100, int(r->draws.size()));
  // The same rule once more, on the counts including the dropped mesh: 1 + 4101 = 4102 for the
  // solid list and 4101 for the alpha list, each plus 4.
  EXPECT_EQ(4102 + 4, mr->GetSolidCapacity());
  EXPECT_EQ(4101 + 4, mr->GetAlphaCapacity());
}

TEST_F(MeshRendererTest, TooSmallEmptyAndShadowOnlyBlendedMeshesAreNotDrawn) {
  Start();
  positions.reserve(8);
  MaterialClass solid = material(1), glass = material(2, 0, 2);
  MeshData s = mesh(&solid), empty = mesh(&solid), g = mesh(&glass);
  empty.primitiveCount = 0;
  renderer.gfxBeginScene();
  Queue();
  // At 90 degrees half the width, 320 pixels, matches a slope of 1, so a sphere of radius 1 spans
  // 320 / distance pixels: just over 1 at 319 and exactly 1 at 320, which is already too small.
  EXPECT_EQ(1, Add(&s, ahead(319)));  // radius 1 still spans the minimum pixel radius
  EXPECT_EQ(0, Add(&s, ahead(320)));  // no longer: rejected, not counted
  EXPECT_EQ(0, Add(&empty, ahead(5)));
  EXPECT_EQ(1, Add(&g, ahead(5), 1, 1));  // taken but neither filed nor drawn
  EXPECT_EQ(0, mr->GetAlphaCount());
  renderer.gfxEndRender();
  EXPECT_EQ((Drawn{{1, 319}}), Order());
  // The solid mesh at 319 and the shadow-only glass count, as both were accepted; the mesh that
  // was too small and the empty one do not.
  EXPECT_EQ(2, renderer.gfxGetMeshCount());
}

TEST_F(MeshRendererTest, TheCentreFlagAddsTheTurnedSphereCentre) {
  Start();
  MaterialClass solid = material(1);
  MeshData s = mesh(&solid);
  s.sphere.centre = {0, 330, 0};  // beyond the cull distance unless turned away from the y axis
  MatrixClass turned = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};  // forward now along -x
  const float p[3] = {0, 10, 0};
  Queue();
  // With the flag set the sphere lies at 10 + 330 = 340, beyond 320. With the flag at 0 in the
  // next call only the position at 10 counts, and the mesh is taken.
  EXPECT_EQ(0, mr->AddMesh(&s, p, nullptr, 1, 0, 0));
  EXPECT_EQ(1, mr->AddMesh(&s, p, nullptr, 0, 0, 0));
  EXPECT_EQ(0, mr->AddMesh(&s, p, &turned, 1, 0, 0));  // |(-330, 10, 0)| is past 320 too
  s.sphere.centre = {0, 300, 0};
  // Turned, the centre goes to (-300, 10, 0), about 300.2 away and so within 320. Unturned it
  // would lie at 310, also within, so it is the rejected case above that shows the position and
  // the turned centre being combined.
  EXPECT_EQ(1, mr->AddMesh(&s, p, &turned, 1, 0, 0));
  renderer.gfxEndRender();
}

TEST_F(MeshRendererTest, ImmediateRendersDrawAtOnce) {
  Start();
  MaterialClass solid = material(1);
  MeshData s = mesh(&solid);
  const float p[3] = {0, 10, 0};
  renderer.gfxBeginRender(1);
  r->Forget();
  mr->AddMesh(&s, p, nullptr, 1, 0, 0);
  // The draw must be there before the render ends, and ending the render must not repeat it.
  EXPECT_EQ(1u, r->draws.size());
  renderer.gfxEndRender();
  EXPECT_EQ(1u, r->draws.size());
}

// The scale is 1 - offset / near x 0.0025, with the near distance taken as at least 0.1. For a
// near distance of 0.05 and an offset of 4 that is 1 - 40 x 0.0025 = 0.9.
struct OffsetCase {
  float nearDistance;
  int offset;
  float scale;
};

class MeshRendererOffsetTest : public MeshRendererTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(MeshRendererOffsetTest, ADepthOffsetPullsPositionAndAxesTowardsTheCamera) {
  // Has to be set before Start(), which copies it into the camera.
  nearDistance = GetParam().nearDistance;
  Start();
  MaterialClass decal = material(1, 0, 1, GetParam().offset);
  MeshData d = mesh(&decal);
  // A permutation with a single 1 in each row, in a different column each time, so a scale applied
  // to the wrong axis or a transposed matrix cannot pass.
  MatrixClass m = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
  const float p[3] = {2, 40, -4};
  renderer.gfxBeginRender(1);
  r->Forget();
  mr->AddMesh(&d, p, &m, 0, 0, 0);
  ASSERT_EQ(1u, r->draws.size());
  // Position and axes shrink by the same factor about the camera at the origin, so the mesh covers
  // the same pixels and only its depth moves nearer. At 0.99 the position becomes (1.98, 39.6,
  // -3.96).
  const float s = GetParam().scale;
  const RecordedDraw& draw = r->draws[0];
  EXPECT_FLOAT_EQ(2 * s, draw.position.x);
  EXPECT_FLOAT_EQ(40 * s, draw.position.y);
  EXPECT_FLOAT_EQ(-4 * s, draw.position.z);
  EXPECT_FLOAT_EQ(s, draw.orientation.row[0].z);
  EXPECT_FLOAT_EQ(s, draw.orientation.row[1].x);
  EXPECT_FLOAT_EQ(s, draw.orientation.row[2].y);
  EXPECT_FLOAT_EQ(0, draw.orientation.row[2].x);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshRendererOffsetTest,
                         ::testing::Values(OffsetCase{1, 4, 0.99f},     // 1 - 4 / 1 x 0.0025
                                           OffsetCase{0.05f, 4, 0.9f},  // the near distance counts as 0.1
                                           OffsetCase{1, 0, 1.0f}));

// ---- lights ---------------------------------------------------------------------------------

LightData pointLight(float x, float y, float z, float range, float colourSum) {
  LightData l = {};
  l.type = 1;
  l.position[0] = x, l.position[1] = y, l.position[2] = z;
  l.range = range;
  // The strength of a light grows with the sum of its three colours, so the cases state that sum:
  // 3 gives 1 in each channel.
  l.diffuse[0] = l.diffuse[1] = l.diffuse[2] = colourSum / 3;
  return l;
}

// Stands on the y axis at the given height and shines along (dx, dy) in the xy plane. Both angles
// are measured from the axis: a mesh 20 degrees off lies between an inner angle of 10 and an outer
// one of 30.
LightData spotLight(float y, float range, float dx, float dy, int inner, int outer) {
  LightData l = pointLight(0, y, 0, range, 3);
  l.type = 2;
  VectorClass d(dx, dy, 0);
  d.Normalize();
  l.direction[0] = d.x, l.direction[1] = d.y, l.direction[2] = d.z;
  l.innerSpotAngle = int16_t(inner), l.outerSpotAngle = int16_t(outer);
  return l;
}

// The direction is the way the light travels, so a negative z shines downwards. It is normalized
// here because AddFrameLight is given the data as it stands.
LightData sun(float x, float y, float z) {
  LightData l = {};
  l.type = 0;
  l.diffuse[0] = l.diffuse[1] = l.diffuse[2] = 1;
  VectorClass d(x, y, z);
  d.Normalize();
  l.direction[0] = d.x, l.direction[1] = d.y, l.direction[2] = d.z;
  return l;
}

struct LightCase {
  const char* name;
  std::vector<LightData> lights;  // submitted in this order
  std::vector<int> chosen;        // indices into lights, in the order handed to the rasterizer
};

class MeshRendererLightTest : public MeshRendererTest, public ::testing::WithParamInterface<LightCase> {};

// The mesh: radius 5 at (0, 50, 0).
TEST_P(MeshRendererLightTest, LocalLightsAreChosenByStrength) {
  Start();
  // The lights must be submitted and applied before the mesh is added: an immediate render picks
  // the local lights for a mesh while drawing it.
  for (const LightData& l : GetParam().lights) Submit(l);
  renderer.gfxApplyLights();
  MaterialClass lit = material(1, MAT_LIGHT_ENABLED);
  MeshData d = mesh(&lit, 0, 5);
  const float p[3] = {0, 50, 0};
  renderer.gfxBeginRender(1);
  r->Forget();
  mr->AddMesh(&d, p, nullptr, 1, 0, 0);
  // Every light here is local: the local list holds them in submission order.
  const std::vector<const LightData*>& submitted = mr->LocalLights().items;
  std::vector<int> chosen;
  for (const LightData* l : r->local)
    chosen.push_back(int(std::find(submitted.begin(), submitted.end(), l) - submitted.begin()));
  EXPECT_EQ(GetParam().chosen, chosen);
  // When no light reaches the mesh, the lights left from an earlier one have to be cleared
  // explicitly, or they would light this mesh too.
  EXPECT_EQ(GetParam().chosen.empty() ? 1 : 0, r->CountCalls("ClearLocalLights"));
}

std::vector<LightData> nineLights() {
  // Strength falls with distance as 1 - d² / (range + radius)². The weak lights run from 0.5 at 0
  // m down to (1 - 49 / 625) x 0.5 = 0.46 at 7 m, so their order by strength is also their list
  // order. The ninth would have about 3.0, but eight candidates have been taken before it is
  // looked at.
  std::vector<LightData> v;
  for (int i = 0; i < 8; ++i) v.push_back(pointLight(float(i), 50, 0, 20, 0.5f));  // weak, all reach
  v.push_back(pointLight(0, 50, 1, 20, 3));                                        // the strongest, too late
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeshRendererLightTest,
    ::testing::Values(
        // Range 10 at 12 m from the centre of a radius 5 mesh: (1 - 144 / 225) x 3 = 1.08,
        // between a light at the centre of colour sum 1.07 and one of 1.09.
        LightCase{"StrengthAtTwelveMetres",
                  {pointLight(12, 50, 0, 10, 3), pointLight(0, 50, 0, 1, 1.07f), pointLight(0, 50, 0, 2, 1.09f)},
                  {2, 0, 1}},
        LightCase{"OutOfReach", {pointLight(15, 50, 0, 10, 3)}, {}},
        LightCase{"EqualStrengthsKeepListOrder", {pointLight(3, 50, 0, 10, 1), pointLight(-3, 50, 0, 10, 1)}, {0, 1}},
        LightCase{"EightAtMostHoweverStrongTheNinth", nineLights(), {0, 1, 2, 3, 4, 5, 6, 7}},
        // From 10 m behind the mesh: inside the inner cone (0.84 x 3), 20 degrees off its
        // axis (scaled by 0.63 below a point light at 9 m: 0.87 x 2), outside the outer cone.
        LightCase{"SpotInsideTheInnerCone", {spotLight(40, 20, 0, 1, 10, 30), pointLight(0, 41, 0, 20, 2)}, {0, 1}},
        LightCase{"SpotBetweenTheCones", {spotLight(40, 20, 0.36f, 1, 10, 30), pointLight(0, 41, 0, 20, 2)}, {1, 0}},
        LightCase{"SpotOutsideTheOuterCone", {spotLight(40, 20, 1, 1, 10, 30)}, {}}),
    [](const ::testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

TEST_F(MeshRendererTest, UnlitMaterialsAndOtherFormatsLeaveTheLocalLightsAlone) {
  Start();
  Submit(pointLight(0, 50, 0, 10, 3));
  renderer.gfxApplyLights();
  MaterialClass lit = material(1, MAT_LIGHT_ENABLED), unlit = material(2);
  // The first two each lack one condition: one is lit but of format 4, the other is of format 1
  // but unlit. The third is lit and of format 2, and is the one that asks for local lights.
  MeshData coloured = mesh(&lit, 0, 5, 4), plain = mesh(&unlit, 0, 5, 1), normal = mesh(&lit, 0, 5, 2);
  const float p[3] = {0, 50, 0};
  renderer.gfxBeginRender(1);
  r->Forget();
  mr->AddMesh(&coloured, p, nullptr, 1, 0, 0);
  mr->AddMesh(&plain, p, nullptr, 1, 0, 0);
  // Neither adding nor clearing: the rasterizer keeps whatever local lights it had, as these
  // meshes do not use them.
  EXPECT_EQ(0, r->CountCalls("AddLocalLights") + r->CountCalls("ClearLocalLights"));
  mr->AddMesh(&normal, p, nullptr, 1, 0, 0);
  EXPECT_EQ(1, r->CountCalls("AddLocalLights"));
}

TEST_F(MeshRendererTest, AppliedLightsSplitIntoAtMostEightDirectionalAndTheLocalOnes) {
  Start();
  for (int i = 0; i < 10; ++i) {
    Submit(sun(1, float(i), -1));
    // Placed among the suns, so the split has to go by type and not by position in the block.
    if (i == 4) Submit(pointLight(0, 0, 0, 5, 1));
  }
  renderer.gfxApplyLights();
  // Ten suns were submitted and the last two are left out. The first one, (1, 0, -1) normalized,
  // stays at the front, which the direction check below confirms.
  EXPECT_EQ(8u, r->directional.size());
  EXPECT_EQ(8, mr->DirectionalLights().Count());
  EXPECT_EQ(1, mr->LocalLights().Count());
  EXPECT_FLOAT_EQ(1.0f / std::sqrt(2.0f), r->directional[0]->direction[0]);
  renderer.gfxBeginRender(0);
  // The first directional light casts the shadows. It is picked when a render begins, so the check
  // has to come after gfxBeginRender.
  EXPECT_EQ(mr->DirectionalLights().items[0], meshRendererShadowLight());
  renderer.gfxEndRender();

  renderer.gfxClearLights();
  // Clearing reaches the rasterizer at once, without another gfxApplyLights.
  EXPECT_EQ(0u, r->directional.size());
  EXPECT_EQ(0, mr->LocalLights().Count());
  // With no directional light the shadow light stays the last one seen.
  renderer.gfxBeginRender(0);
  EXPECT_TRUE(meshRendererShadowLight());
  renderer.gfxEndRender();
}

TEST_F(MeshRendererTest, TheLightFacingFlagFollowsTheCameraForwardAxis) {
  Start();
  // The light travels along (0, 1, -1), so its product with the forward axis +y is positive and
  // the flag is 1. Turned round, forward is -y, the product is negative and the flag is 0.
  Submit(sun(0, 1, -1));
  renderer.gfxApplyLights();
  renderer.gfxBeginRender(0);
  EXPECT_EQ(1, meshRendererLightFacing());
  renderer.gfxEndRender();
  MatrixClass back = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  camera->SetOrientation(&back);
  // The flag is worked out when a render begins, so the turned camera shows only from this render
  // on.
  renderer.gfxBeginRender(0);
  EXPECT_EQ(0, meshRendererLightFacing());
  renderer.gfxEndRender();
}

// ---- the shadowed re-draw -------------------------------------------------------------------

// A closed tetrahedron: enough for a volume under any light.
struct Caster {
  float v[4][8] = {
      {0, 0, 1, 0, 0, 1, 0, 0}, {1, 0, -1, 0, 0, 1, 0, 0}, {-1, 1, -1, 0, 0, 1, 0, 0}, {-1, -1, -1, 0, 0, 1, 0, 0}};
  // The four faces use each of the six edges twice, once in either direction (0-1 in the first
  // face, 1-0 in the third). That is what makes the mesh closed for the silhouette.
  uint16_t i[12] = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
  MeshData d = {};
  // The mesh data points into this object's own arrays and the destructor frees the record, so a
  // Caster must stay where it was built and must not be copied. The record comes last because it
  // is made from the filled mesh data.
  Caster(MaterialClass* m) {
    d.kind = MESH_KIND_INDEXED, d.vertexFormat = 1, d.vertexCount = 4, d.indexCount = 12, d.primitiveCount = 4;
    d.vertices = v, d.indices = i, d.sphere = {{0, 0, 0}, 1.5f}, d.material = m;
    d.shadow = shadowCreateRecord(&d, 20, 0, 0, 0);
  }
  ~Caster() { shadowFreeRecord(d.shadow); }
};

struct RedrawCase {
  const char* name;
  // Three switches: a sun to cast shadows, shadows in the scene environment, and the mark that has
  // the blended pane drawn again too. The redraw needs the first two together.
  int lightOn, environmentShadows, redrawMark;
  int litSolidDraws, unlitDraws, glassDraws;
};

class MeshRendererRedrawTest : public MeshRendererTest, public ::testing::WithParamInterface<RedrawCase> {};

TEST_P(MeshRendererRedrawTest, LitMeshesAreDrawnAgainInTheShadowedAreaWhenAVolumeWasDrawn) {
  const RedrawCase& c = GetParam();
  Start();
  renderer.gfxSetShadowEnable(1);
  // Switching shadows off also clears the renderer's global flag. Setting that flag again leaves
  // the environment as the one thing that forbids shadows.
  if (!c.environmentShadows) renderer.gfxSetShadowEnable(0), g_Renderer.shadowEnable = 1;
  if (c.lightOn) Submit(sun(0.3f, 0.2f, -1));
  renderer.gfxApplyLights();
  positions.reserve(8);
  MaterialClass lit = material(1, MAT_LIGHT_ENABLED), unlit = material(2), glass = material(3, MAT_LIGHT_ENABLED, 2);
  Caster box(&lit);
  MeshData ground = mesh(&lit, 1, 50), sky = mesh(&unlit, 2), pane = mesh(&glass, 3);
  pane.shadowRedrawMark = int16_t(c.redrawMark);
  Queue();
  // The box is the one mesh with a shadow kind, hence a single caster. Box and ground are the lit
  // solids, the sky is unlit and so is not redrawn, and the pane is blended.
  Add(&box.d, ahead(20), 1);
  Add(&ground, ahead(25));
  Add(&sky, ahead(30));
  Add(&pane, ahead(15));
  EXPECT_EQ(1, mr->GetCasterCount());
  renderer.gfxEndRender();
  int litDraws = 0, unlitDraws = 0, glassDraws = 0, dimmedDraws = 0;
  for (const RecordedDraw& d : r->draws) {
    litDraws += d.material == &lit;
    unlitDraws += d.material == &unlit;
    glassDraws += d.material == &glass;
    dimmedDraws += d.shadowPass;
  }
  EXPECT_EQ(c.litSolidDraws, litDraws);
  EXPECT_EQ(c.unlitDraws, unlitDraws);
  EXPECT_EQ(c.glassDraws, glassDraws);
  // Two lit solids drawn twice make 4, against 2 when no volume is drawn.
  const bool redrawn = c.litSolidDraws == 4;
  // The dimmed draws are the two lit solids, plus the pane if it is marked: 2 + 1 - 1 = 2 without
  // the mark, 2 + 2 - 1 = 3 with it.
  EXPECT_EQ(redrawn ? 2 + c.glassDraws - 1 : 0, dimmedDraws);
  // The solids share one shadowed pass. A marked pane needs a second one of its own, as it is
  // drawn after the solid list is finished.
  EXPECT_EQ(redrawn ? 1 + (c.glassDraws - 1) : 0, r->CountCalls("BeginShadowedPass"));
  if (redrawn) {
    // The volumes come after the solid list, the shadowed pass between dimmed and restored lights.
    auto at = [&](const std::string& name) {
      // Gives the place of the first such call. A missing name gives the length of the log, so it
      // fails wherever it is expected to come before something else.
      return std::find(r->calls.begin(), r->calls.end(), name) - r->calls.begin();
    };
    EXPECT_LT(at("Draw"), at("BeginShadowVolumes(0)"));
    EXPECT_LT(at("EndShadowVolumes"), at("SetDirectionalLights(dimmed)"));
    EXPECT_LT(at("SetDirectionalLights(dimmed)"), at("BeginShadowedPass"));
    EXPECT_EQ(1, r->CountCalls("DrawShadowVolume"));
  }
  // The dimming flag and the caster queue must both be reset, or the next render would start
  // dimmed or draw old casters.
  EXPECT_EQ(0, g_Renderer.shadowPass);
  EXPECT_EQ(0, mr->GetCasterCount());
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshRendererRedrawTest,
                         ::testing::Values(RedrawCase{"VolumeDrawn", 1, 1, 0, 4, 1, 1},
                                           RedrawCase{"VolumeDrawnGlassMarked", 1, 1, 1, 4, 1, 2},
                                           RedrawCase{"NoShadowLight", 0, 1, 1, 2, 1, 1},
                                           RedrawCase{"EnvironmentWithoutShadows", 1, 0, 1, 2, 1, 1}),
                         [](const ::testing::TestParamInfo<RedrawCase>& info) { return std::string(info.param.name); });

TEST_F(MeshRendererTest, CastersOfARenderWithoutShadowsAreNotDrawnInTheNext) {
  Start();
  renderer.gfxSetShadowEnable(1);
  Submit(sun(0.3f, 0.2f, -1));
  renderer.gfxApplyLights();
  MaterialClass lit = material(1, MAT_LIGHT_ENABLED);
  Caster box(&lit);
  {
    // The caster's position lives only for this render.
    std::vector<float> p = {0, 20, 0};
    // The environment is handed out as const. Changing it directly turns shadows off for one
    // render while the renderer's own shadow switch stays on.
    SceneEnvironment& e = const_cast<SceneEnvironment&>(renderer.CurrentEnvironment());
    e.shadows = 0;
    Queue();
    mr->AddMesh(&box.d, p.data(), nullptr, 1, 1, 0);
    renderer.gfxEndRender();
    e.shadows = 1;
  }
  // By now the position has been freed, so a caster left in the queue would be read through a
  // dangling pointer. The empty render must therefore produce no volume.
  Queue();
  renderer.gfxEndRender();
  EXPECT_EQ(0, r->CountCalls("BeginShadowVolumes(0)"));
  EXPECT_TRUE(r->volumes.empty());
}

TEST_F(MeshRendererTest, WithoutAStencilOrShadowDetailNoCasterIsQueued) {
  g_Stencil = 0;
  Start();
  // The recorder has taken its copy, so the flag is restored at once for the tests that follow.
  g_Stencil = 1;
  EXPECT_EQ(0, mr->ShadowsAvailable());
  renderer.gfxSetShadowEnable(1);
  MaterialClass lit = material(1, MAT_LIGHT_ENABLED);
  Caster box(&lit);
  const float p[3] = {0, 20, 0};
  Queue();
  // Shadows are switched on and the mesh has both a record and a shadow kind, so the lack of a
  // stencil buffer is what keeps it out of the caster queue.
  mr->AddMesh(&box.d, p, nullptr, 1, 1, 0);
  EXPECT_EQ(0, mr->GetCasterCount());
  renderer.gfxEndRender();
}

}  // namespace

// ---- the scene render's depth ranges --------------------------------------------------------

struct SplitCase {
  const char* name;
  // The limit depends on the depth: with the near distance of 1, the near part reaches 10000 at 24
  // bits and 1000 at 16. A far distance of 5000 is thus one part at 24 bits and two at 16.
  int depthBits;
  float farDistance;
  int clears;      // depth clears between a far and a near part
  float farAfter;  // the camera keeps the near part's far distance
  int shadowsAfter;
};

class MeshRendererSplitTest : public MeshRendererTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(MeshRendererSplitTest, ALargeDepthRangeIsDrawnInTwoParts) {
  const SplitCase& c = GetParam();
  // The settings are read by gfxInitialize, so this must precede Start(). The far distance below
  // is changed afterwards, through the camera's live parameters.
  settings.depthBufferBits = c.depthBits;
  Start();
  CameraParams* p = nullptr;
  camera->GetParams(&p);
  p->farDistance = c.farDistance;
  renderer.gfxSetShadowEnable(1);
  r->Forget();
  renderer.gfxRenderScene();
  EXPECT_EQ(c.clears, r->CountCalls("ClearDepth"));
  EXPECT_FLOAT_EQ(c.farAfter, p->farDistance);
  // Whatever near distance the far part was drawn with, the camera must have its own back
  // afterwards.
  EXPECT_FLOAT_EQ(1, p->nearDistance);
  EXPECT_EQ(c.shadowsAfter, renderer.gfxGetShadowEnable());
  // Each part is a render of its own and ends with a null material, so there is one more of these
  // than there are depth clears.
  EXPECT_EQ(c.clears + 1, r->CountCalls("SetMaterial(null)"));
}

// Nothing queued: the near part reaches from the near distance to N x limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshRendererSplitTest,
    ::testing::Values(SplitCase{"OnePass", 24, 5000, 0, 5000, 1}, SplitCase{"TwoPasses", 24, 20000, 1, 10000, 1},
                      SplitCase{"ShallowDepthBufferSplitsSoonerWithoutShadows", 16, 5000, 1, 1000, 0}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST_F(MeshRendererTest, EndRenderOutsideASceneDrawsNothingAndForgetsTheQueue) {
  Start();
  MaterialClass solid = material(1);
  MeshData s = mesh(&solid);
  const float p[3] = {0, 10, 0};
  Queue();
  mr->AddMesh(&s, p, nullptr, 1, 0, 0);
  // The scene is closed while the render is still open, with a mesh already queued.
  renderer.gfxEndScene();
  renderer.gfxEndRender();
  EXPECT_TRUE(r->draws.empty());
  // The material is released even though nothing was drawn.
  EXPECT_EQ(1, r->CountCalls("SetMaterial(null)"));
  // Nor does the next render draw what was queued then.
  renderer.gfxBeginScene();
  Queue();
  renderer.gfxEndRender();
  EXPECT_TRUE(r->draws.empty());
}

// ---- caster lists ---------------------------------------------------------------------------

class MeshRendererCasterTest : public MeshRendererTest {
 protected:
  // The effect number matters only during Start(), when the factory copies it into the new
  // recorder. It then goes back to 0 so that it does not leak into the next test.
  void StartWithSun(int effect, const LightData& light) {
    g_Effect = effect;
    Start();
    g_Effect = 0;
    renderer.gfxSetShadowEnable(1);
    Submit(light);
    renderer.gfxApplyLights();
  }
  static int g_Effect;
  // Static because the factory is a plain function pointer, which is also why the effect number
  // travels through a static member.
  static RasterizerInterface* makeWithEffect(const RasterizerContext& c) {
    RasterizerInterface* r = makeRecorder(c);
    g_Recorder->shadowEffect = g_Effect;
    return r;
  }
  void SetUp() override {
    MeshRendererTest::SetUp();
    // Replaces the factory the base class has just installed. That is early enough, as the
    // rasterizer is not made before Start().
    rendererSetRasterizerFactory(&makeWithEffect);
  }
  std::vector<std::string> VolumeCalls() const {
    std::vector<std::string> out;
    // Keeps the volume operations and the shadowed pass and leaves out draws, depth clears and
    // light changes, whose names do not contain the word.
    for (const std::string& c : r->calls)
      if (c.find("Shadow") != std::string::npos) out.push_back(c);
    return out;
  }
};
int MeshRendererCasterTest::g_Effect = 0;

TEST_F(MeshRendererCasterTest, EffectExtrudedCastersAreDrawnInTheirOwnPassAfterTheEngineOnes) {
  StartWithSun(1, sun(0.3f, 0.2f, -1));
  EXPECT_EQ(1, meshRendererShadowEffect());
  MaterialClass lit = material(1, MAT_LIGHT_ENABLED);
  Caster engine(&lit), effect(&lit);
  // The constructor made a record without the effect. It is freed before being replaced by one
  // with the last argument at 1, and the destructor then frees the new one.
  shadowFreeRecord(effect.d.shadow);
  effect.d.shadow = shadowCreateRecord(&effect.d, 20, 0, 0, 1);
  ASSERT_EQ(4, effect.d.shadow->extrudedCount);
  const float a[3] = {0, 20, 0}, b[3] = {3, 20, 0};
  Queue();
  // The effect caster is handed in first, yet the expected calls have the engine one first: the
  // two kinds go through separate lists.
  mr->AddMesh(&effect.d, a, nullptr, 1, 1, 0);
  // Shadow kind 2 is drawn by the ZFail form followed by a count; kind 1, used for the effect
  // caster, takes a single volume call.
  mr->AddMesh(&engine.d, b, nullptr, 1, 2, 0);
  renderer.gfxEndRender();
  EXPECT_EQ((std::vector<std::string>{"BeginShadowVolumes(0)", "DrawShadowVolumeZFail", "DrawShadowCount",
                                      "BeginShadowVolumes(1)", "DrawShadowVolumeEffect", "EndShadowVolumes",
                                      "BeginShadowedPass", "EndShadowedPass"}),
            VolumeCalls());
  EXPECT_EQ(4, r->shadowVert);
}

// Two changing casters under a sun that turns by 3 degrees: one silhouette is
// rebuilt a render, the other waits for the next.
TEST_F(MeshRendererCasterTest, OneSilhouetteIsRebuiltARenderForAMovingLight) {
  const float k30 = 30 * 3.14159265f / 180;
  StartWithSun(0, sun(std::sin(k30), 0, -std::cos(k30)));
  MaterialClass lit = material(1, MAT_LIGHT_ENABLED);
  Caster first(&lit), second(&lit);
  for (Caster* c : {&first, &second}) {
    shadowFreeRecord(c->d.shadow);
    // The third argument marks the caster as changing, unlike the record the constructor made.
    // Such casters share the limit of one rebuild a render.
    c->d.shadow = shadowCreateRecord(&c->d, 20, 1, 0, 0);
  }
  const float a[3] = {0, 20, 0}, b[3] = {3, 20, 0};
  // Returns copies of both volumes' positions, in the order the casters were added. A rebuilt
  // silhouette shows as changed positions.
  auto render = [&]() {
    Queue();
    mr->AddMesh(&first.d, a, nullptr, 1, 1, 0);
    mr->AddMesh(&second.d, b, nullptr, 1, 1, 0);
    renderer.gfxEndRender();
    EXPECT_EQ(2u, r->volumes.size());
    return std::make_pair(r->volumes[0].vertices, r->volumes[1].vertices);
  };
  auto built = render();  // both new: the change mark rebuilds them whatever the light
  const float k = 33 * 3.14159265f / 180;
  LightData turned = sun(std::sin(k), 0, -std::cos(k));
  // The old sun has to go first: the first directional light casts the shadows, so a second one
  // merely added would change nothing.
  renderer.gfxClearLights();
  Submit(turned);
  renderer.gfxApplyLights();
  auto next = render();
  // The first caster uses up the rebuild of this render, and the second is still drawn with its
  // volume for 30 degrees.
  EXPECT_NE(built.first, next.first);
  EXPECT_EQ(built.second, next.second);
  // The light has not moved since the last render, so the change in the second volume is the
  // rebuild that was put off, while the first is left alone.
  auto last = render();
  EXPECT_EQ(next.first, last.first);
  EXPECT_NE(next.second, last.second);
}

// The scene lists through the user meshes' own render: list A before list B, and
// in a split view the far meshes before the depth clear, the near ones after.
TEST_F(MeshRendererTest, TheSceneRenderWalksListAThenListBInEachDepthPart) {
  Start();
  CameraParams* p = nullptr;
  camera->GetParams(&p);
  // Twice the 10000 that the near part reaches with a near distance of 1 and 24 depth bits, so the
  // view is split.
  p->farDistance = 20000;
  // Fixed-order materials keep the hand-in order in the solid list.
  MaterialClass far[2] = {material(1, MAT_RENDERED_IN_ORDER), material(2, MAT_RENDERED_IN_ORDER)};
  MaterialClass near[2] = {material(3, MAT_RENDERED_IN_ORDER), material(4, MAT_RENDERED_IN_ORDER)};
  struct Queued {
    MaterialClass* material;
    int listA;
    float depth, radius;
  };
  // The near list B mesh is queued first; the large radii set the part boundaries:
  // list A from 10000 m on, list B from 10250 m on go to the far part.
  const Queued queued[] = {
      {&near[1], 0, 50, 1}, {&far[1], 0, 15000, 100}, {&near[0], 1, 30, 1}, {&far[0], 1, 12000, 100}};
  std::vector<MeshClass*> meshes;
  renderer.gfxBeginRender(0);  // the scene lists are filled inside a render
  for (const Queued& q : queued) {
    MeshClass* m = renderer.gfxCreateMesh(3, 3, 1);
    ASSERT_TRUE(m);
    MeshData* d = nullptr;
    m->GetData(&d);
    d->material = q.material;
    // Must be set before AddToSceneAt, which files the mesh by this flag; without it the mesh goes
    // to list B.
    if (q.listA) d->flags |= USERMESH_SCENE_LIST_A;
    const float sphere[4] = {0, 0, 0, q.radius};
    m->SetBoundingSphere(sphere);
    VectorClass at(0, q.depth, 0);
    MatrixClass identity = MatrixClass::Identity();
    m->AddToSceneAt(&at, &identity);
    meshes.push_back(m);
  }
  renderer.gfxEndRender();
  // The lists outlast the render they were filled in and wait for gfxRenderScene.
  ASSERT_EQ(2, renderer.SceneMeshListA().GetCount());
  ASSERT_EQ(2, renderer.SceneMeshListB().GetCount());
  r->Forget();
  renderer.gfxRenderScene();
  std::vector<std::string> sequence;
  size_t draw = 0;
  for (const std::string& c : r->calls) {
    // The log gains one "Draw" for each entry in draws, so a running index pairs the two and gives
    // the material of each draw.
    if (c == "Draw") sequence.push_back(std::to_string(r->draws[draw++].material->m_RendererId));
    if (c == "ClearDepth") sequence.push_back(c);
  }
  // The meshes were queued as 4, 2, 3, 1. The far part takes 1 from list A at 12000 and 2 from
  // list B at 15000, then the depth is cleared and the near part does the same with 3 and 4.
  EXPECT_EQ((std::vector<std::string>{"1", "2", "ClearDepth", "3", "4"}), sequence);
  // With meshes queued, the near part reaches beyond the plain 10000 of an empty scene, to 10360.
  EXPECT_FLOAT_EQ(10000 + 140 + 220, p->farDistance);
  for (MeshClass*& m : meshes) renderer.gfxReleaseMesh(&m);
}

// A closed volume is tested as a line against the view and skipped behind the
// camera; the other forms are only pulled into the view.
TEST_F(MeshRendererCasterTest, AClosedVolumeBehindTheCameraIsSkipped) {
  StartWithSun(0, sun(0.3f, 0.2f, -1));
  MaterialClass lit = material(1, MAT_LIGHT_ENABLED);
  Caster box(&lit);
  const float behind[3] = {0, -20, 0}, ahead[3] = {0, 20, 0};
  struct Case {
    const float* at;
    // Shadow-only casters get the closed volume. The last case has the same place behind the
    // camera as the first but an open volume, and is still drawn.
    int shadowOnly;
    const char* op;
  };
  for (const Case& c :
       {Case{behind, 1, nullptr}, Case{ahead, 1, "DrawShadowVolumeZFail"}, Case{behind, 0, "DrawShadowVolume"}}) {
    Queue();
    mr->AddMesh(&box.d, c.at, nullptr, 1, 1, c.shadowOnly);
    renderer.gfxEndRender();
    // An assertion and not an expectation, since the first volume is read right after it and would
    // not exist if the list were empty.
    ASSERT_EQ(c.op ? 1u : 0u, r->volumes.size()) << c.at[1] << " " << c.shadowOnly;
    if (c.op) {
      EXPECT_EQ(c.op, r->volumes[0].op);
    }
  }
}
