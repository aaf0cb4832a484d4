// The module's flight and frame brackets in-process: the light batch made at flight start and
// drawn at frame end only when a light added to it, and the options read at flight start.
#include <vector>

#include "AircraftModule.h"
#include "AircraftTestSupport.h"
#include "MeshData.h"
#include "NullFakes.h"
#include "ObjectWorld.h"

namespace {

class CountingMesh final : public MeshClass {
 public:
  // Entries start at 0xFFFF so the test can tell an index the factory wrote from one it left
  // alone. The pointers in data lead into the two vectors, which must therefore keep their size
  // for the life of the mesh.
  CountingMesh(int vertices, int indices) : m_Vertices(size_t(vertices)), m_Indices(size_t(indices), 0xFFFF) {
    data.vertexCount = int16_t(vertices);
    data.indexCount = int16_t(indices);
    data.vertexFormat = 4;
    data.vertices = m_Vertices.data();
    data.indices = m_Indices.data();
  }
  // Hands out the address of the mesh's own data, not a copy, so the counts the factory writes and
  // the ones the test writes through its reference are the same fields.
  MeshData** GetData(MeshData** out) override {
    if (out) *out = &data;
    return out;
  }
  void AdaptVertexFormat() override {}
  // Only this call and the three AddToScene forms are logged, in the order they come; the render,
  // draw and placement calls leave no trace. The test compares the whole log, so an extra or
  // swapped call fails it.
  void UpdateBounds() override { calls.push_back("UpdateBounds"); }
  void CreateShadowVolume(float, int, int) override {}
  void Invalidate() override {}
  void SetPosition(const VectorClass*) override {}
  void SetOrientation(const MatrixClass*) override {}
  void AddToSceneAt(const VectorClass*, const MatrixClass*) override { calls.push_back("AddToSceneAt"); }
  void AddToSceneAtPosition(const VectorClass*) override { calls.push_back("AddToSceneAtPosition"); }
  void AddToScene() override { calls.push_back("AddToScene"); }
  int RenderAt(const VectorClass*, const MatrixClass*) override { return 0; }
  int RenderAtPosition(const VectorClass*) override { return 0; }
  int Render() override { return 0; }
  int DrawAt(const VectorClass*, const MatrixClass*) override { return 0; }
  int DrawAtPosition(const VectorClass*) override { return 0; }
  int Draw() override { return 0; }
  void SetBoundingSphere(const float*) override {}
  float GetRadius() override { return 0; }
  float GetViewDepth() override { return 0; }
  void Destroy(int) override {}

  MeshData data{};
  std::vector<std::string> calls;

 private:
  std::vector<ColorVertex> m_Vertices;
  std::vector<uint16_t> m_Indices;
};

class BatchGFX final : public NullGFX {
 public:
  // The fake keeps ownership and gives out a plain pointer; a second call replaces the first mesh
  // and frees it.
  MeshClass* gfxCreateMesh(int vertices, int indices, int format) override {
    created = {vertices, indices, format};
    mesh = std::make_unique<CountingMesh>(vertices, indices);
    return mesh.get();
  }
  // Counts the release and clears the caller's pointer but leaves the mesh alive, so the test can
  // still look at it after the session ends.
  void gfxReleaseMesh(MeshClass** m) override {
    ++released;
    if (m) *m = nullptr;
  }
  int gfxPrepareMaterial(MaterialClass* m) override { return (prepared = m) != nullptr; }
  std::unique_ptr<CountingMesh> mesh;
  std::array<int, 3> created{};
  MaterialClass* prepared = nullptr;
  int released = 0;
};

class FactoryTest : public AircraftDataTest {
 protected:
  void SetUp() override {
    AircraftDataTest::SetUp();
    // The cast picks the GFXInterface part of the object before the pointer loses its type in the
    // registry. It is registered here so that BeginSession in the test bodies can find it.
    ASSERT_EQ(1, core.interfaces.ifmRegisterInterface("GFX", static_cast<GFXInterface*>(&gfx), nullptr));
  }
  void TearDown() override {
    // The tag is withdrawn before the base class tears down, while gfx, a member of the fixture,
    // still exists.
    core.interfaces.ifmUnregisterInterface("GFX");
    AircraftDataTest::TearDown();
  }
  BatchGFX gfx;
};

TEST_F(FactoryTest, TheLightBatchIsDrawnOnlyAfterALightWentIntoIt) {
  g_ListSettings.maxVertexCount = 8;
  g_ListSettings.maxIndexCount = 12;
  // Any id other than -1 would do here: it makes the reset to -1 checked below visible.
  g_ListSettings.lightMaterial.m_Stages[0].m_TextureId = 7;
  g_JetbodyFactory.BeginSession();
  ASSERT_TRUE(gfx.mesh);
  EXPECT_EQ((std::array<int, 3>{8, 12, 4}), gfx.created);
  EXPECT_EQ(&g_ListSettings.lightMaterial, gfx.prepared);
  EXPECT_EQ(-1, g_ListSettings.lightMaterial.m_Stages[0].m_TextureId) << "loaded afresh by the engine";
  MeshData& d = gfx.mesh->data;
  EXPECT_EQ(MESH_KIND_INDEXED, d.kind);
  EXPECT_EQ(&g_ListSettings.lightMaterial, d.material);
  // One quad is two triangles, six indices, so entry 5 ends the first quad and entry 6 would start
  // a second; that one still holds the 0xFFFF from the mesh's constructor.
  EXPECT_EQ(3, d.indices[5]) << "the first quad's last corner";
  EXPECT_EQ(0xFFFF, d.indices[6]) << "only the first quad with 8 vertices and 12 indices";

  g_JetbodyFactory.BeginFrame();
  EXPECT_EQ(0, d.vertexCount);
  EXPECT_EQ(0, d.primitiveCount);
  g_JetbodyFactory.EndFrame();
  EXPECT_TRUE(gfx.mesh->calls.empty()) << "no light this frame: nothing drawn";
  // Plays the part of a light: four corners, six indices, two triangles. BeginFrame is not called
  // again, since it would set the counts back to 0.
  d.vertexCount = 4, d.indexCount = 6, d.primitiveCount = 2;  // one light's quad
  g_JetbodyFactory.EndFrame();
  EXPECT_EQ((std::vector<std::string>{"UpdateBounds", "AddToScene"}), gfx.mesh->calls);
  g_JetbodyFactory.EndSession();
  EXPECT_EQ(1, gfx.released);
  EXPECT_EQ(nullptr, g_ObjWorld.gfx) << "given back at the end of the flight";

  // A batch the list leaves without room is never made; the frames go on without it.
  gfx.mesh.reset();
  // The old mesh had to be dropped first, because the fake's release keeps it and the check below
  // would find it. From that reset on, d refers to a destroyed mesh and must not be used.
  g_ListSettings.maxVertexCount = 0;
  g_JetbodyFactory.BeginSession();
  EXPECT_FALSE(gfx.mesh);
  g_JetbodyFactory.BeginFrame();
  g_JetbodyFactory.EndFrame();
  g_JetbodyFactory.EndSession();
}

TEST_F(FactoryTest, OptionsReadAtFlightStart) {
  // The same CockpitReflection=1 gives 0 at a display depth of 16 and 1 at 32. ForceAIPilot counts
  // as set with TRUE, and as unset with 0 or when its line is absent.
  struct Case {
    const char* text;
    int reflection, forceAI, fuel;
  } cases[] = {
      {"[GraphicsOptions]\nCockpitReflection=1\nDisplayDepth=16\n", 0, 0, 0},
      {"[GraphicsOptions]\nCockpitReflection=1\nDisplayDepth=32\n[MiscOptions]\nForceAIPilot=TRUE\n", 1, 1, 0},
      {"[GameplayOptions]\nFuelUsage=2\n[MiscOptions]\nForceAIPilot=0\n", 0, 0, 2},
  };
  for (const Case& c : cases) {
    auto ini = iniFromText(c.text);
    // Fresh options for each case, so a value read in one cannot hide a missing one in the next.
    JetbodyOptions o;
    acftReadOptions(*ini, &o);
    EXPECT_EQ(c.reflection, o.cockpitReflection) << c.text;
    EXPECT_EQ(c.forceAI, o.forceAIPilot) << c.text;
    EXPECT_EQ(c.fuel, o.fuelUsage) << c.text;
  }
}

}  // namespace
