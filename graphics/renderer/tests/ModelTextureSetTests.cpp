// Texture sets and decals: the variant's materials, the decal stages and their
// texture coordinates, and the numbered decal textures of each instance with
// their fall-backs; colour textures on every device.
#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "ModelTestFixture.h"
#include "UserMeshRecorder.h"

using namespace modeltest;

namespace {

const char* kKite =
    "model Kite\n"
    "material Skin\n  LightEnabled=TRUE\n  DiffuseColor=0.5,0.5,0.5\n  SpecularEnabled=TRUE\n  SpecularLevel=0.9\n"
    "  SpecularPower=70\n  NumTextureStages=1\n  TextureStage[01].TextureName=skin.tga\nend\n"
    "node Body\n  material Skin\n  mesh 1 box 2 2 2\nend\n"
    "node Wing\n  parent Body\n  material Skin\n  position 0 0 2\n  mesh 1 box 4 1 0.2\nend\n";

const char* kSets =
    "[TextureSet001]\r\nDirectory=Nowhere\r\nSpecular=0.5\r\nGlossiness=0.4\r\n"
    "[TextureSet002]\r\nDirectory=Desert\r\n";

const char* kDecals =
    "[Decal001]\r\nMeshName=Body\r\nDecalFacing=TOP\r\nFilenameFormat=Star\r\nScale=2\r\n"
    "[Decal002]\r\nMeshName=body\r\nDecalFacing=top\r\nFilenameFormat=STAR\r\nPosition=0.5, 0\r\nScale=2\r\n"
    "[Decal003]\r\nMeshName=Wing\r\nDecalLevel=1\r\nDecalFacing=TOP\r\nFilenameFormat=Moon\r\n"
    "[Decal004]\r\nMeshName=Tail\r\nFilenameFormat=Star\r\n";

class ModelTextureSetTest : public ModelEngineTest {
 protected:
  void SetUp() override {
    ModelEngineTest::SetUp();
    Start();
    modelwriter::ModelDescription d;
    WriteModel(kKite, d);
    writeText("Kite/Kite.INI", readText("Kite/Kite.INI") + kSets);
    ASSERT_EQ(0, mkdir("Kite/Desert", 0755));
    writeTga("Kite/Desert/SKIN.TGA", 2, 2, 0xFF808080);
    writeText("Kite/Desert/Decals.ini", kDecals);
    // Decal textures are looked up from the caller's directory.
    writeTga("Star.tga", 2, 2, 0xFFFF0000);
    writeTga("Star007.tga", 2, 2, 0xFF00FF00);
    kite = renderer.gfxLoadModel("Kite", nullptr, 0);
    ASSERT_GE(kite, 0);
  }
  int kite = -1;
};

TEST_F(ModelTextureSetTest, ASetWithoutItsDirectoryChangesOnlySpecular) {
  ModelClass* m = renderer.gfxCreateModelInstanceEx(kite, 0, nullptr);
  ASSERT_TRUE(m);
  MaterialClass* skin = m->GetNodeMaterial(0);
  EXPECT_NE(Loaded(kite)->GetMaterial(0), skin);
  EXPECT_FLOAT_EQ(0.5f, skin->m_SpecularLevel);
  EXPECT_FLOAT_EQ(40, skin->m_SpecularPower);
  EXPECT_TRUE(skin->m_Flags & MAT_SPECULAR_ENABLED);
  EXPECT_STREQ("SKIN.TGA", skin->m_Stages[0].m_TextureName);
  EXPECT_EQ(1, skin->m_NumTextureStages);
  // A set the model lacks falls back to set 0; the copy is kept for the pair.
  ModelClass* a = renderer.gfxCreateModelInstanceEx(kite, 7, nullptr);
  ModelClass* b = renderer.gfxCreateModelInstanceEx(kite, 7, nullptr);
  EXPECT_EQ(Engine(a)->Parent(), Engine(b)->Parent());
  EXPECT_EQ(skin, a->GetNodeMaterial(0));
  EXPECT_EQ(2, renderer.Models().VariantCount()) << "set 0, and set 7 by its own key";
  EXPECT_EQ(3, renderer.Models().InstanceCount());
  // The model list's own models are not released through an instance's release.
  ModelClass* variant = a->GetParentModel();
  ModelClass* loaded = renderer.gfxGetModel(kite);
  renderer.gfxReleaseModelInstance(&variant);
  renderer.gfxReleaseModelInstance(&loaded);
  EXPECT_EQ(nullptr, variant);
  EXPECT_EQ(2, renderer.Models().VariantCount());
  EXPECT_EQ(Loaded(kite), renderer.gfxGetModel(kite));
  for (ModelClass* i : {m, a, b}) renderer.gfxReleaseModelInstance(&i);
  EXPECT_EQ(0, renderer.Models().InstanceCount());
}

TEST_F(ModelTextureSetTest, TheSetsDirectoryTexturesAndDecals) {
  const int16_t key[4] = {7, 2, 0, 0};
  ModelClass* m = renderer.gfxCreateModelInstanceEx(kite, 1, key);
  ASSERT_TRUE(m);
  ModelInstanceClass* variant = Engine(m)->Parent();
  ASSERT_NE(Loaded(kite), variant);
  const int body = m->FindNode("Body"), wing = m->FindNode("Wing");

  // The variant: the set's own texture, a decal stage on Body (both Star decals
  // in one slot) and on Wing, each with its pair in the vertices.
  ModelNodeClass* vb = variant->Node(body);
  EXPECT_STREQ("DESERT\\SKIN.TGA", vb->material->m_Stages[0].m_TextureName);
  ASSERT_EQ(2, vb->material->m_NumTextureStages);
  EXPECT_STREQ("Star", vb->material->m_Stages[1].m_TextureName);
  EXPECT_EQ(1, vb->decalStages[0]);
  EXPECT_EQ(-1, vb->decalStages[1]) << "the second Star decal reused the slot";
  MeshData* mesh = vb->Mesh(0);
  ASSERT_EQ(2, mesh->vertexFormat);
  ASSERT_NE(Loaded(kite)->Node(body)->Mesh(0)->vertices, mesh->vertices);
  int top = 0, bottom = 0;
  for (int i = 0; i < mesh->vertexCount; ++i) {
    const float* v = static_cast<const float*>(mesh->vertices) + 10 * i;
    if (v[5] > 0.9f) {
      // TOP: a = -(U - x), b = V - y; at scale 2 the pair is (a, b) / 2 + 0.5; Decal002 came last.
      EXPECT_NEAR((v[0] - 0.5f) * 0.5f + 0.5f, v[8], 1e-6f);
      EXPECT_NEAR(-v[1] * 0.5f + 0.5f, v[9], 1e-6f);
      ++top;
    } else if (v[5] < -0.9f) {
      EXPECT_EQ(0, v[8]);
      EXPECT_EQ(0, v[9]);
      ++bottom;
    }
  }
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);

  // The instance: Body's decal number 7 exists; Wing's Moon has no file at all,
  // so its stage is dropped and the material is the plain one again.
  ModelNodeClass* ib = Engine(m)->Node(body);
  EXPECT_STREQ("Star007", ib->material->m_Stages[1].m_TextureName);
  EXPECT_GE(ib->material->m_Stages[1].m_TextureId, 0);
  EXPECT_EQ(8, ib->material->m_Stages[1].m_ColorOp);
  EXPECT_TRUE(ib->material->m_Flags & MAT_DECAL);
  EXPECT_GE(ib->material->m_Stages[0].m_TextureId, 0) << "the set's texture was loaded";
  ModelNodeClass* iw = Engine(m)->Node(wing);
  EXPECT_EQ(1, iw->material->m_NumTextureStages);
  EXPECT_EQ(1, iw->Mesh(0)->vertexFormat);

  // A number without its file falls back to the plain prefix.
  const int16_t other[4] = {3, 0, 0, 0};
  ModelClass* n = renderer.gfxCreateModelInstanceEx(kite, 1, other);
  EXPECT_STREQ("Star", Engine(n)->Node(body)->material->m_Stages[1].m_TextureName);
  EXPECT_EQ(Engine(m)->Parent(), Engine(n)->Parent());
  // No key: the decal stages stay without texture.
  ModelClass* plain = renderer.gfxCreateModelInstanceEx(kite, 1, nullptr);
  EXPECT_EQ(vb->material, plain->GetNodeMaterial(body));
  for (ModelClass* i : {m, n, plain}) renderer.gfxReleaseModelInstance(&i);
}

}  // namespace

// A material of no stages with a transparency gets its colour texture on every device.
TEST_F(RecordedRendererTest, ColourTexturesReachEveryDevice) {
  GraphicsSettings second = {};
  second.width = 640, second.height = 480, second.colourDepth = 32, second.depthBuffer = 1, second.depthBufferBits = 24;
  second.maxVertexCount = 1000, second.maxIndexCount = 3000, second.maxTextureCount = 16, second.maxModelType = 4;
  second.maxMeshPerScene = 3, second.maxModelPerScene = 4, second.maxLightPerScene = 3;
  second.deviceId = 1;
  ASSERT_EQ(1, renderer.mltCreateDevice(nullptr, &second));
  ASSERT_EQ(2, renderer.GetDeviceCount());
  MaterialClass m;
  memset(&m, 0, sizeof m);
  for (MaterialStage& s : m.m_Stages) s.m_TextureId = -1;
  m.m_Ambient[0] = 1, m.m_Ambient[1] = 0.5f, m.m_Transparency = 0.25f;
  g_Recording.Clear();
  MaterialClass* shared = renderer.Models().Register(m);
  ASSERT_TRUE(shared);
  EXPECT_STREQ("ff7f003f", shared->m_Stages[0].m_TextureName);
  const int id = shared->m_Stages[0].m_TextureId;
  ASSERT_GE(id, 0);
  int devices = 0;
  for (const RecordedTexture& t : g_Recording.registered)
    if (t.id == id && t.width == 1 && t.height == 1) ++devices;
  EXPECT_EQ(2, devices);
}
