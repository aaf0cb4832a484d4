// User meshes through the renderer object on a recording rasterizer: what
// gfxCreateMesh makes, the scene lists a mesh is queued in, what a draw hands
// to the device, and the shadow flags of a changed mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "RendererClass.h"
#include "CoreAccess.h"
#include "Light.h"
#include "TiledImage.h"
#include "UserMesh.h"
#include "UserMeshRecorder.h"
#include "VertexRoutines.h"

namespace {

// The material belongs to the fixture and meshes only point to it, so one object serves several
// meshes and its address can be compared in a recorded draw.
class UserMeshTest : public RecordedRendererTest {
 protected:
  void SetUp() override {
    RecordedRendererTest::SetUp();
    memset(&material, 0, sizeof material);
    // Set after the memset, which would otherwise leave the id at 0.
    material.m_RendererId = -1;
  }
  // The result points at the mesh's own data, not a copy: writing flags, material or shadow
  // through it changes how the mesh behaves.
  static MeshData* Data(MeshClass* mesh) {
    MeshData* d = nullptr;
    mesh->GetData(&d);
    return d;
  }
  // A mesh of two triangles with a radius, queued or drawn by the tests.
  MeshClass* Quad(float radius, int16_t flags) {
    MeshClass* mesh = renderer.gfxCreateMesh(4, 6, 4);
    MeshData* d = Data(mesh);
    // This replaces the visibility flag a new mesh starts with, so passing 0 makes a mesh that is
    // queued without a view test.
    d->flags = flags;
    d->material = &material;
    // The first three values are the centre and the fourth is the radius.
    const float sphere[4] = {0, 0, 0, radius};
    mesh->SetBoundingSphere(sphere);
    return mesh;
  }

  MaterialClass material;
};

TEST_F(UserMeshTest, ANewMeshHasZeroedArraysAndPrimitivesByFormat) {
  struct Case {
    int vertices, indices, format;
    // The primitive count depends on the format: six indices make two triangles in format 4 but
    // three pairs in format 7. The byte size serves the zero check below, so four vertices of
    // format 4 are 4 * 36 = 144 bytes. The last two cases have no vertices or no indices, and that
    // array must be null.
    int primitives, vertexBytes;
  } cases[] = {{4, 6, 4, 2, 36}, {4, 6, 7, 3, 28}, {3, 3, 1, 1, 32}, {0, 6, 1, 2, 0}, {5, 0, 9, 0, 16}};
  for (const Case& c : cases) {
    MeshClass* mesh = renderer.gfxCreateMesh(c.vertices, c.indices, c.format);
    ASSERT_TRUE(mesh);
    MeshData* d = nullptr;
    // GetData fills the caller's pointer and also returns that pointer's address.
    EXPECT_EQ(&d, mesh->GetData(&d));
    EXPECT_EQ(MESH_KIND_INDEXED, d->kind);
    EXPECT_EQ(c.format, d->vertexFormat);
    EXPECT_EQ(c.primitives, d->primitiveCount) << c.indices << " indices, format " << c.format;
    EXPECT_EQ(USERMESH_TEST_VISIBLE, d->flags);
    EXPECT_EQ(c.vertices > 0, d->vertices != nullptr);
    EXPECT_EQ(c.indices > 0, d->indices != nullptr);
    const auto* bytes = static_cast<const uint8_t*>(d->vertices);
    // With no vertices the pointer is null, but the loop then runs zero times and never reads it.
    for (int i = 0; i < c.vertices * c.vertexBytes; ++i) ASSERT_EQ(0, bytes[i]);
    for (int i = 0; i < c.indices; ++i) ASSERT_EQ(0, d->indices[i]);
    EXPECT_EQ(nullptr, d->material);
    EXPECT_EQ(nullptr, d->shadow);
    EXPECT_EQ(0.0f, mesh->GetRadius());
    renderer.gfxReleaseMesh(&mesh);
    EXPECT_EQ(nullptr, mesh);
  }
  renderer.gfxReleaseMesh(nullptr);
  // The limit is that of a signed 16-bit count, 32767; 40000 would still fit an unsigned one.
  EXPECT_EQ(nullptr, renderer.gfxCreateMesh(40000, 6, 1)) << "a count that 16 bits cannot hold";
}

TEST_F(UserMeshTest, QueuedMeshesGoToTheirListAndRaiseItsLargestRadius) {
  // The flag sends a mesh to list A; the meshes made without it go to list B.
  MeshClass* a1 = Quad(5, USERMESH_SCENE_LIST_A);
  MeshClass* a2 = Quad(3, USERMESH_SCENE_LIST_A);
  MeshClass* b1 = Quad(2, 0);
  MeshClass* b2 = Quad(7, 0);
  renderer.gfxBeginScene();
  a1->AddToScene();
  a2->AddToScene();
  VectorClass at = {1, 2, 3};
  b1->AddToSceneAtPosition(&at);
  MatrixClass turned = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  b2->AddToSceneAt(&at, &turned);
  // The lists keep the order of queueing and hold the mesh pointers themselves.
  ASSERT_EQ(2, renderer.SceneMeshListA().GetCount());
  EXPECT_EQ(a1, renderer.SceneMeshListA().GetAt(0));
  EXPECT_EQ(a2, renderer.SceneMeshListA().GetAt(1));
  ASSERT_EQ(2, renderer.SceneMeshListB().GetCount());
  EXPECT_EQ(b1, renderer.SceneMeshListB().GetAt(0));
  EXPECT_FLOAT_EQ(5.0f, renderer.GetLargestRadiusA()) << "a smaller radius leaves it";
  // Each list keeps its own maximum: 5 then 3 leaves 5 for A, while 2 then 7 raises B to 7.
  EXPECT_FLOAT_EQ(7.0f, renderer.GetLargestRadiusB());

  // Lists of three: the fourth is dropped without a word.
  b1->AddToScene();
  b1->AddToScene();
  // List B held two meshes, so the first extra call filled the third place and the second changed
  // nothing. The same mesh may stand in a list more than once.
  EXPECT_EQ(3, renderer.SceneMeshListB().GetCount());
  renderer.gfxClearSceneLists();
  EXPECT_EQ(0, renderer.SceneMeshListA().GetCount());
  // Clearing the lists also sets the largest radius back to zero, so one scene's radius does not
  // carry over into the next.
  EXPECT_EQ(0.0f, renderer.GetLargestRadiusB());
  renderer.gfxEndScene();
  // The loop variable is a copy, so only the copy is set to null; a1 to b2 must not be used after
  // this.
  for (MeshClass* m : {a1, a2, b1, b2}) renderer.gfxReleaseMesh(&m);
}

TEST_F(UserMeshTest, ADrawHandsTheArraysPositionAndOrientationToTheDevice) {
  LookAlongY();
  MeshClass* mesh = Quad(1, 0);
  MeshData* d = Data(mesh);
  renderer.gfxBeginScene();
  renderer.gfxBeginRender(1);
  VectorClass at = {4, 50, -2};
  // A quarter turn about z. Its row[1].x is -1 where the identity has 0, so one element shows
  // whether the orientation arrived.
  MatrixClass turned = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  EXPECT_EQ(1, mesh->DrawAt(&at, &turned));
  ASSERT_EQ(1u, g_Recording.draws.size());
  // This reference is not used after the next draw, since adding to the vector may move its
  // elements.
  const RecordedMeshDraw& draw = g_Recording.draws[0];
  EXPECT_EQ(4, draw.kind);
  EXPECT_EQ(2, draw.primitives);
  // Comparing addresses shows that the device gets the mesh's own arrays and not copies.
  EXPECT_EQ(d->vertices, draw.vertices);
  EXPECT_EQ(4, draw.vertexCount);
  // The mesh stores its indices unsigned while the rasterizer takes them signed, so the pointer is
  // cast for the comparison.
  EXPECT_EQ(reinterpret_cast<int16_t*>(d->indices), draw.indices);
  EXPECT_EQ(6, draw.indexCount);
  EXPECT_EQ(50.0f, draw.position.y);
  EXPECT_EQ(-1.0f, draw.orientation.row[1].x);
  EXPECT_EQ(&material, draw.material);

  VectorClass next = {0, 9, 0};
  // Only the position is given here; the orientation set by the previous DrawAt is used again.
  EXPECT_EQ(1, mesh->DrawAtPosition(&next));
  ASSERT_EQ(2u, g_Recording.draws.size());
  EXPECT_EQ(9.0f, g_Recording.draws[1].position.y);
  EXPECT_EQ(-1.0f, g_Recording.draws[1].orientation.row[1].x) << "the orientation stays";

  d->material = nullptr;
  EXPECT_EQ(0, mesh->Draw()) << "nothing is drawn without a material";
  // Render refuses a mesh without material just as Draw does, and the count below stays at two
  // because neither call reaches the device.
  EXPECT_EQ(0, mesh->Render());
  EXPECT_EQ(2u, g_Recording.draws.size());
  renderer.gfxEndRender();
  renderer.gfxEndScene();
  renderer.gfxReleaseMesh(&mesh);
}

// A sphere whose centre lies 200 ahead in the mesh's axes, placed 100 behind the
// camera: turned half round it lies behind, unturned it is in view.
struct TurnedFixture {
  // Turned, the centre lies at y = -100 - 200 = -300; unturned, it lies at -100 + 200 = 100. The
  // radius of 5 is too small to change either result.
  VectorClass position = {0, -100, 0};
  MatrixClass halfTurn = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  float sphere[4] = {0, 200, 0, 5};
};

TEST_F(UserMeshTest, QueueingTestsTheTurnedSphereUnlessTheFlagsSayOtherwise) {
  LookAlongY();
  TurnedFixture f;
  struct Case {
    int16_t flags;
    bool queued;
  } cases[] = {{USERMESH_TEST_VISIBLE, false},
               {USERMESH_TEST_VISIBLE | USERMESH_TEST_UNTURNED, true},
               {0, true}};
  renderer.gfxBeginScene();
  for (const Case& c : cases) {
    MeshClass* mesh = Quad(5, c.flags);
    // Replaces the centred sphere that Quad set.
    mesh->SetBoundingSphere(f.sphere);
    mesh->AddToSceneAt(&f.position, &f.halfTurn);
    EXPECT_EQ(c.queued ? 1 : 0, renderer.SceneMeshListB().GetCount()) << "flags " << c.flags;
    // Emptied in each round so that the count is 0 or 1, and before the release so that the list
    // does not keep a pointer to a mesh that is gone.
    renderer.gfxClearSceneLists();
    renderer.gfxReleaseMesh(&mesh);
  }
  renderer.gfxEndScene();
}

TEST_F(UserMeshTest, RenderingTestsTheDepthRangeOfTheTurnedOrUnturnedSphere) {
  LookAlongY();
  TurnedFixture f;
  renderer.gfxBeginScene();
  renderer.gfxBeginRender(1);
  // The flags are 0, yet RenderAt refuses the mesh: its depth test does not wait for the
  // visibility flag that queueing looks at.
  MeshClass* turned = Quad(5, 0);
  turned->SetBoundingSphere(f.sphere);
  EXPECT_EQ(0, turned->RenderAt(&f.position, &f.halfTurn)) << "turned, the sphere lies behind the camera";
  EXPECT_TRUE(g_Recording.draws.empty());
  MeshClass* unturned = Quad(5, USERMESH_TEST_UNTURNED);
  unturned->SetBoundingSphere(f.sphere);
  // The centre at depth 100 lies between the near distance 1 and the far distance 1000.
  EXPECT_EQ(1, unturned->RenderAt(&f.position, &f.halfTurn));
  ASSERT_EQ(1u, g_Recording.draws.size());
  EXPECT_EQ(-100.0f, g_Recording.draws[0].position.y);
  // The flag affects the test only; the device still receives the half turn.
  EXPECT_EQ(-1.0f, g_Recording.draws[0].orientation.row[1].y);
  // The centre comes to 1100 + 200 = 1300, and even its near side at 1295 is beyond the far
  // distance.
  VectorClass beyondFar = {0, 1100, 0};
  EXPECT_EQ(0, unturned->RenderAtPosition(&beyondFar));
  EXPECT_EQ(1, turned->DrawAt(&f.position, &f.halfTurn)) << "a draw has no depth test";
  EXPECT_EQ(2u, g_Recording.draws.size());
  renderer.gfxEndRender();
  renderer.gfxEndScene();

  // The view depth of the position plus the centre, which is not turned.
  VectorClass at = {3, 40, 0};
  turned->SetPosition(&at);
  // 40 + 200 = 240. Had the centre been turned by the half turn of the last draw, the depth would
  // be 40 - 200 = -160.
  EXPECT_FLOAT_EQ(240.0f, turned->GetViewDepth());
  renderer.gfxReleaseMesh(&turned);
  renderer.gfxReleaseMesh(&unturned);
}

TEST_F(UserMeshTest, AChangedMeshWithAFollowingShadowAsksForItsSilhouetteAndCopies) {
  MeshClass* mesh = Quad(1, 0);
  MeshData* d = Data(mesh);
  // Invalidate marks the mesh only when a shadow is present and the follow flag is set. The mirror
  // flag then adds the two copy requests, but on its own it adds nothing. Flags already set are
  // kept.
  struct Case {
    bool shadow;
    int16_t flags, expect;
  } cases[] = {
      {false, USERMESH_SHADOW_FOLLOWS, USERMESH_SHADOW_FOLLOWS},
      {true, 0, 0},
      {true, USERMESH_SHADOW_FOLLOWS, USERMESH_SHADOW_FOLLOWS | USERMESH_CHANGED},
      {true, USERMESH_SHADOW_FOLLOWS | USERMESH_SHADOW_MIRROR,
       USERMESH_SHADOW_FOLLOWS | USERMESH_SHADOW_MIRROR | USERMESH_CHANGED | USERMESH_COPY_POSITIONS |
           USERMESH_COPY_INDICES},
      {true, USERMESH_SHADOW_MIRROR, USERMESH_SHADOW_MIRROR},
  };
  // Only its presence is read; it is taken away before the mesh goes.
  ShadowData* record = reinterpret_cast<ShadowData*>(&material);
  for (const Case& c : cases) {
    d->shadow = c.shadow ? record : nullptr;
    // Flags are written anew in each round, since Invalidate adds bits that would otherwise leak
    // into the next case.
    d->flags = c.flags;
    mesh->Invalidate();
    EXPECT_EQ(c.expect, d->flags) << "shadow " << c.shadow << ", flags " << c.flags;
  }
  d->shadow = nullptr;
  renderer.gfxReleaseMesh(&mesh);
}

TEST_F(UserMeshTest, FormatAdaptationAndBoundsWorkOnTheMeshesOwnArrays) {
  MeshClass* mesh = renderer.gfxCreateMesh(2, 3, 1);
  MeshData* d = Data(mesh);
  auto* v = static_cast<float*>(d->vertices);
  // A vertex of format 1 has eight floats, with its position first and its texture coordinates in
  // floats 6 and 7, so the second vertex starts at v + 8.
  const float first[8] = {-1, -1, -1, 0, 0, 1, 0.25f, 0.75f};
  const float second[8] = {1, 1, 1, 0, 0, 1, 0.5f, 0.5f};
  memcpy(v, first, sizeof first);
  memcpy(v + 8, second, sizeof second);
  mesh->UpdateBounds();
  // The corners span a cube from -1 to 1, whose half diagonal is the square root of 3; the stored
  // radius is 6 percent larger, about 1.836.
  EXPECT_FLOAT_EQ(std::sqrt(3.0f) * 1.06f, mesh->GetRadius());
  // The stage count must be set before AdaptVertexFormat, which here turns format 1 into format 3
  // to suit three stages.
  material.m_NumTextureStages = 3;
  d->material = &material;
  mesh->AdaptVertexFormat();
  ASSERT_EQ(3, d->vertexFormat);
  // The pointer is fetched again because the vertices grew from 32 to 88 bytes and the old array
  // cannot hold them.
  v = static_cast<float*>(d->vertices);
  EXPECT_EQ(0.25f, v[6]);
  // 88 bytes are 22 floats, so v[22] is the x of the second vertex.
  EXPECT_EQ(1.0f, v[22]) << "the second vertex starts 88 bytes in";
  EXPECT_EQ(0.5f, v[22 + 6]);
  // The first coordinate pair is carried over at float 6, and the room added behind it starts out
  // as zero.
  EXPECT_EQ(0.0f, v[22 + 8]);
  renderer.gfxReleaseMesh(&mesh);
}

}  // namespace

namespace {

// Other modules hold only the classes' headers: every call goes through the
// tables of the loaded module.
TEST(UserMeshModule, MeshesLightsAndPicturesOfTheLoadedModuleWorkThroughTheirTables) {
  CoreServices core;
  ASSERT_EQ(1, coreInit(core));
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  // The library has to be loaded before the interface can be asked for by name.
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Renderer.dll"));
  GFXInterface* gfx = coreGet<GFXInterface>(core, "GFX");
  ASSERT_TRUE(gfx);
  GraphicsSettings s = {};
  s.width = 64, s.height = 48, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
  s.maxVertexCount = 64, s.maxIndexCount = 96, s.maxTextureCount = 8, s.maxModelType = 4;
  s.maxMeshPerScene = 4, s.maxModelPerScene = 4, s.maxLightPerScene = 4;
  RendererOptions options = {};
  ASSERT_EQ(1, gfx->gfxInitialize(&s, &options));

  MeshClass* mesh = gfx->gfxCreateMesh(8, 6, 1);
  ASSERT_TRUE(mesh);
  MeshData* d = nullptr;
  mesh->GetData(&d);
  EXPECT_EQ(2, d->primitiveCount);
  auto* v = static_cast<float*>(d->vertices);
  // In format 1, v[8] is the x of the second vertex. The other coordinates are zero, so the bounds
  // run from -2 to 2 along x and the radius is 2 * 1.06 = 2.12.
  v[0] = 2, v[8] = -2;
  mesh->UpdateBounds();
  EXPECT_FLOAT_EQ(2.0f * 1.06f, mesh->GetRadius());
  gfx->gfxReleaseMesh(&mesh);
  EXPECT_EQ(nullptr, mesh);

  LightClass* light = gfx->gfxCreateLight(LIGHT_POINT);
  ASSERT_TRUE(light);
  LightData* l = nullptr;
  light->GetData(&l);
  EXPECT_EQ(LIGHT_POINT, l->type);
  gfx->gfxReleaseLight(&light);

  TiledImageClass* picture = gfx->gfxLoadImage("NoSuchPicture");
  ASSERT_TRUE(picture);
  // A missing file gives an object of width 0 here too, and it must be released like any other.
  EXPECT_EQ(0, picture->GetWidth());
  gfx->gfxReleaseImage(&picture);

  // Mesh, light and picture are already released here. The renderer shuts down and the interface
  // is handed back before the library is freed, because their tables and code lie inside the
  // module.
  gfx->gfxShutdown();
  coreRelease(core, "GFX", &gfx);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Renderer.dll"));
  coreShutdown(core);
}

}  // namespace
