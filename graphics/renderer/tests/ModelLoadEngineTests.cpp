// Models through gfxLoadModel: what the model writer wrote comes back as the
// engine's nodes, meshes, shared materials, levels and sequences; the level
// choice, the shared material records and their pass tables.
#include <cstring>

#include "IniFile.h"
#include "ModelTestFixture.h"
#include "ModelTestSupport.h"

using namespace modeltest;

namespace {

bool isChildOf(ModelNodeClass* parent, ModelNodeClass* node) {
  for (ModelNodeClass* c = parent->child; c; c = c->next)
    if (c == node) return true;
  return false;
}

TEST_F(ModelEngineTest, TheSampleAircraftComesBackAsTheToolWroteIt) {
  Start();
  modelwriter::ModelDescription d;
  int index = Load(readText(std::string(KESH_DATA_DIR) + "/Objects/Aircraft/Kestrel/Kestrel.model"), &d);
  ASSERT_GE(index, 0);
  ModelInstanceClass* m = Loaded(index);
  const modelfile::ModelFileData& want = d.model;

  ASSERT_EQ(int(want.nodes.size()), m->GetNodeCount());
  EXPECT_EQ(m->Node(0), m->root);
  for (int i = 0; i < m->GetNodeCount(); ++i) {
    const modelfile::NodeRecord& r = want.nodes[size_t(i)];
    ModelNodeClass* n = m->Node(i);
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(r.name, n->name);
    EXPECT_EQ(i, m->FindNode(r.name));
    EXPECT_EQ(r.position[0], n->position.x);
    EXPECT_EQ(r.position[1], n->position.y);
    EXPECT_EQ(r.position[2], n->position.z);
    EXPECT_TRUE(n->flags & NODE_VISIBLE);
    if (r.parent >= 0) {
      EXPECT_TRUE(isChildOf(m->Node(r.parent), n));
    }
    for (int level = 0; level < want.levelCount; ++level) {
      const modelfile::NodeLevelRecord& lr = r.levels[size_t(level)];
      MeshData* mesh = n->Mesh(level);
      ASSERT_TRUE(mesh);
      if (!lr.present || lr.mesh.Empty()) {
        EXPECT_EQ(nullptr, mesh->vertices);
        continue;
      }
      EXPECT_EQ(lr.mesh.VertexCount(), mesh->vertexCount);
      EXPECT_EQ(lr.mesh.IndexCount(), mesh->indexCount);
      EXPECT_EQ(lr.mesh.TriangleCount(), mesh->primitiveCount);
      EXPECT_EQ(lr.mesh.vertexFormat, mesh->vertexFormat);
      EXPECT_EQ(0, memcmp(lr.mesh.vertices.data(), mesh->vertices, lr.mesh.vertices.size() * 4));
      EXPECT_EQ(0, memcmp(lr.mesh.indices.data(), mesh->indices, lr.mesh.indices.size() * 2));
      EXPECT_EQ(n->material, mesh->material);
      EXPECT_GT(mesh->sphere.radius, 0);
    }
  }
  // Levels: the squared distances, unscaled at object detail 2.
  EXPECT_EQ(2, m->levelCount);
  EXPECT_FLOAT_EQ(400.0f * 400.0f, m->switchValues[0]);
  EXPECT_FLOAT_EQ(4000.0f * 4000.0f, m->switchValues[1]);
  EXPECT_EQ(2, m->Node(m->FindNode("Elevator"))->LevelCount());

  // Materials: shared records, the first stage upper-cased; the canopy (no stage,
  // transparent) got its colour texture named after ambient and transparency.
  ASSERT_EQ(3, m->GetMaterialCount());
  EXPECT_STREQ("KESTREL.TGA", m->GetMaterial(0)->m_Stages[0].m_TextureName);
  EXPECT_EQ(0.8f, m->GetMaterial(0)->m_Diffuse[0]);
  EXPECT_STREQ("1926337f", m->GetMaterial(1)->m_Stages[0].m_TextureName);
  EXPECT_EQ(1, m->GetMaterial(1)->m_NumTextureStages);
  EXPECT_GE(m->GetMaterial(1)->m_Stages[0].m_TextureId, 0) << "the 1-texel texture was made";
  EXPECT_EQ(m->GetMaterial(2), m->GetNodeMaterial(m->FindNode("nosegear")));
  EXPECT_EQ(nullptr, m->GetMaterial(3));

  // Sequences 0..2 of the description.
  EXPECT_EQ(3, m->GetAnimationCount());
  EXPECT_EQ(2, m->GetLastAnimation());
  for (int s : {-1, 3, 10}) EXPECT_EQ(0, m->HasAnimation(s)) << s;

  // Loading it again by name reuses it; an instance shares its meshes.
  EXPECT_EQ(index, renderer.gfxLoadModel("KESTREL", nullptr, 0));
  EXPECT_TRUE(capture.Contains("Model KESTREL already loaded!"));
  ModelClass* instance = renderer.gfxCreateModelInstance(index);
  ASSERT_TRUE(instance);
  EXPECT_EQ(m, instance->GetParentModel());
  EXPECT_EQ(m->Node(0)->Mesh(0)->vertices, Engine(instance)->Node(0)->Mesh(0)->vertices);
  EXPECT_EQ(0, renderer.gfxFindModelNode(index, "fuselage"));
  renderer.gfxReleaseModelInstance(&instance);
  EXPECT_EQ(nullptr, instance);
  EXPECT_EQ(0, renderer.Models().InstanceCount());
}

TEST_F(ModelEngineTest, BadIndicesAndMissingFilesAnswerNothing) {
  Start();
  EXPECT_EQ(-1, renderer.gfxLoadModel("", nullptr, 0));
  EXPECT_EQ(-1, renderer.gfxLoadModel("Nowhere", nullptr, 0));
  EXPECT_TRUE(capture.Contains("Unable to load new model Nowhere!"));
  for (int i : {-1, 0, 99}) {
    EXPECT_EQ(nullptr, renderer.gfxGetModel(i));
    EXPECT_EQ(nullptr, renderer.gfxCreateModelInstance(i));
    EXPECT_EQ(nullptr, renderer.gfxCreateModelInstanceEx(i, 0, nullptr));
    EXPECT_EQ(-1, renderer.gfxFindModelNode(i, "Body"));
    renderer.gfxUnloadModel(i);
  }
}

TEST_F(ModelEngineTest, AnUnloadedSlotIsTakenByTheNextLoadAndAFullListRefuses) {
  Start(2, 0, 2);
  std::string box = "\nnode Body\n  mesh 1 box 1 1 1\nend\n";
  int a = Load("model A" + box), b = Load("model B" + box);
  EXPECT_EQ(0, a);
  EXPECT_EQ(1, b);
  EXPECT_EQ(-1, Load("model C" + box));
  EXPECT_TRUE(capture.Contains("Unable to append new model C to model list!"));
  renderer.gfxUnloadModel(0);
  EXPECT_EQ(0, renderer.gfxLoadModel("C", nullptr, 0));
}

// The level choice: squared switch distances 100, 400, 1600; a camera factor
// of 2 divides d^2 by 4; inside the bounding sphere always level 0.
TEST_F(ModelEngineTest, LevelOfDetailByDistanceFactorAndCameraInside) {
  Start();
  const std::string levels = "\nnode Body\n  mesh 1 box 2 2 2\n  mesh 2 box 2 2 2\n  mesh 3 box 2 2 2\nend\n";
  int index = Load(boxModel("Three", {"10", "20", "40"}, levels));
  int single = Load("model One\nini no\nnode Body\n  mesh 1 box 2 2 2\nend\n");
  ASSERT_GE(index, 0);
  ASSERT_GE(single, 0);
  ModelInstanceClass* m = Engine(renderer.gfxCreateModelInstance(index));
  ModelInstanceClass* one = Engine(renderer.gfxCreateModelInstance(single));
  m->UpdateTransforms();
  const float radius = m->GetRadius();
  ASSERT_GT(radius, 1.0f);
  ASSERT_LT(radius, 3.0f);

  // fov with tan(22.5 deg) / tan(fov / 2) = 2.
  const float fovFactor2 = float(2 * std::atan(std::tan(22.5 * M_PI / 180) / 2) * 180 / M_PI);
  struct Case {
    float fov, distance;
    int level;
    bool inside;
  } cases[] = {
      {45, 15, 1, false},   {fovFactor2, 15, 0, false}, {45, 50, -1, false},
      {45, 9.9f, 0, false}, {fovFactor2, 79, 2, false}, {fovFactor2, 0.5f, 0, true},
  };
  for (const Case& c : cases) {
    SetFov(c.fov);
    VectorClass at(0, c.distance, 0);
    m->SetPosition(&at);
    m->ChooseLevel();
    EXPECT_EQ(c.level, m->currentLevel) << "fov " << c.fov << " distance " << c.distance;
    EXPECT_EQ(c.inside, (m->flags & MODEL_CAMERA_INSIDE) != 0) << c.distance;
  }
  SetFov(45);
  EXPECT_NEAR(1.0f, camera->GetLodFactor(), 1e-5f);

  // One level: drawn at any distance; without level sections its last switch
  // value is -1, so only the size test counts.
  VectorClass far(0, 1e6f, 0);
  one->SetPosition(&far);
  one->ChooseLevel();
  EXPECT_EQ(0, one->currentLevel);
  EXPECT_EQ(-1.0f, one->switchValues[0]);
  EXPECT_EQ(1, one->IsVisibleAtDistance(100.0f));
  EXPECT_EQ(0, one->IsVisibleAtDistance(1e12f));
  EXPECT_EQ(0, m->IsVisibleAtDistance(1600.0f)) << "beyond the last level";
  EXPECT_EQ(1, m->IsVisibleAtDistance(1599.0f));
}

TEST_F(ModelEngineTest, OutOfViewWithShadowQueuesTwoLevelsCoarserAsShadowOnly) {
  Start(2, 3);
  const std::string body =
      "shadow 1000 60\nnode Body\n  mesh 1 box 2 2 2\n  mesh 2 box 2 2 2\n  mesh 3 box 2 2 2\nend\n";
  int index = Load(boxModel("Caster", {"10", "20", "40"}, body));
  ASSERT_GE(index, 0);
  ModelInstanceClass* m = Engine(renderer.gfxCreateModelInstance(index));
  ASSERT_TRUE(m->flags & MODEL_CASTS_SHADOW);
  const MatrixClass identity = MatrixClass::Identity();
  struct Case {
    float distance;
    int outOfView;
    int level;
    bool queued, shadowOnly;
  } cases[] = {
      {5, 1, 2, true, true},       // chosen 0, two coarser
      {30, 1, 2, true, true},      // chosen 2 stays the last
      {5, 0, 0, true, false},      // in view
      {2000, 1, 0, false, false},  // beyond the shadow range: dropped
  };
  for (const Case& c : cases) {
    int before = renderer.SceneModelList().GetCount();
    VectorClass at(0, c.distance, 0);
    m->AddToSceneWithTransform(&at, &identity, c.outOfView);
    EXPECT_EQ(c.queued, renderer.SceneModelList().GetCount() == before + 1) << c.distance;
    if (!c.queued) continue;
    EXPECT_EQ(c.level, m->currentLevel) << c.distance;
    EXPECT_EQ(c.shadowOnly, (m->flags & MODEL_SHADOW_ONLY) != 0) << c.distance;
  }
}

// ---- shared materials ------------------------------------------------------------------------

MaterialClass plainMaterial(int stages) {
  MaterialClass m;
  memset(&m, 0, sizeof m);
  m.m_Flags = MAT_LIGHT_ENABLED | MAT_SPECULAR_ENABLED;
  m.m_Diffuse[0] = 0.5f;
  m.m_SpecularLevel = 0.5f;
  m.m_SpecularPower = 30;
  m.m_Reflectivity = 0.25f;
  m.m_NumTextureStages = int16_t(stages);
  for (int s = 0; s < MATERIAL_MAX_STAGES; ++s) m.m_Stages[s].m_TextureId = -1;
  for (int s = 0; s < stages; ++s) snprintf(m.m_Stages[s].m_TextureName, 64, "T%d.TGA", s);
  m.m_RendererId = -1;
  return m;
}

TEST(ModelMaterials, RecordsThatDifferOnlyInTextureIdsShareOneAndGainItsIds) {
  ModelListClass list;
  list.Setup(4, 2, 8, nullptr);
  MaterialClass a = plainMaterial(2), b = plainMaterial(2);
  a.m_Stages[1].m_TextureId = -1;
  b.m_Stages[0].m_TextureId = 5;
  b.m_Stages[1].m_TextureId = 9;
  b.m_RendererId = 12;
  MaterialClass* shared = list.Register(a);
  EXPECT_EQ(shared, list.Register(b));
  EXPECT_EQ(9, shared->m_Stages[1].m_TextureId) << "stage ids the record lacked are taken";
  EXPECT_EQ(-1, shared->m_Stages[0].m_TextureId) << "stage 0 is always loaded afresh";
  EXPECT_TRUE(shared->m_Flags & MAT_PRIORITY_1);
  b.m_Diffuse[0] = 0.6f;
  EXPECT_NE(shared, list.Register(b));
  EXPECT_EQ(2, list.MaterialCount());
  // The device numbering a shared record does not split it from later copies.
  shared->m_RendererId = 40;
  EXPECT_EQ(shared, list.Register(a));
}

TEST_F(ModelEngineTest, TwoModelsWithTheSameMaterialShareTheRecord) {
  Start();
  const std::string material =
      "material Paint\n  LightEnabled=TRUE\n  DiffuseColor=0.3,0.4,0.5\n  NumTextureStages=1\n"
      "  TextureStage[01].TextureName=paint.tga\nend\n";
  int a = Load("model A\n" + material + "node Body\n  material Paint\n  mesh 1 box 1 1 1\nend\n");
  int b = Load("model B\n" + material + "node Hull\n  material Paint\n  mesh 1 box 2 1 1\nend\n");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(Loaded(a)->GetMaterial(0), Loaded(b)->GetMaterial(0));
}

// Reflection stages by object detail: (texture, reflection, decal A, decal B).
TEST(ModelMaterials, ReflectionIsDroppedBelowDetailTwoAndSpecularAtDetailZero) {
  struct Case {
    int detail, deviceStages;
    int stages;
    bool specular;
  } cases[] = {{0, 8, 3, false}, {1, 8, 3, true}, {2, 8, 4, true}, {2, 1, 3, true}};
  for (const Case& c : cases) {
    ModelListClass list;
    list.Setup(4, c.detail, c.deviceStages, nullptr);
    MaterialClass m = plainMaterial(4);
    strcpy(m.m_Stages[1].m_TextureName, "");
    m.m_Stages[1].m_Flags = STAGE_REFLECTION_MAPPING;
    strcpy(m.m_Stages[2].m_TextureName, "DECALA");
    strcpy(m.m_Stages[3].m_TextureName, "DECALB");
    MaterialClass* r = list.Register(m);
    SCOPED_TRACE(c.detail);
    ASSERT_EQ(c.stages, r->m_NumTextureStages);
    EXPECT_STREQ("T0.TGA", r->m_Stages[0].m_TextureName);
    if (c.stages == 3) {
      EXPECT_STREQ("DECALA", r->m_Stages[1].m_TextureName);
      EXPECT_STREQ("DECALB", r->m_Stages[2].m_TextureName);
      EXPECT_EQ(0, r->m_Reflectivity);
    } else {
      EXPECT_EQ(0.25f, r->m_Reflectivity);
    }
    EXPECT_EQ(c.specular, (r->m_Flags & MAT_SPECULAR_ENABLED) != 0);
    EXPECT_EQ(c.specular ? 30.0f : 0.0f, r->m_SpecularPower);
  }
}

// A decal material ending with the modulation stage on a device of two stages:
// the final stage closes every pass, later passes start with stage 0.
TEST(ModelMaterials, PassTablesSplitDecalsForSmallDevices) {
  MaterialClass m = plainMaterial(5);
  m.m_Flags |= MAT_DECAL | MAT_DECAL_MODULATE;
  m.m_Stages[1].m_TextureName[0] = 0;
  m.m_Stages[1].m_Flags = STAGE_REFLECTION_MAPPING;
  modelBuildPasses(&m, 2);
  const MaterialPassTable& t = m.m_PassTables[1];
  ASSERT_EQ(3, t.m_PassCount);
  const std::vector<std::vector<int>> want = {{0, 1, 4}, {0, 2, 4}, {0, 3, 4}};
  for (int p = 0; p < 3; ++p) {
    std::vector<int> got(t.m_Passes[p].m_Stages, t.m_Passes[p].m_Stages + t.m_Passes[p].m_StageCount);
    EXPECT_EQ(want[size_t(p)], got) << "pass " << p;
    if (p > 0) {
      EXPECT_EQ(9, t.m_Passes[p].m_BlendOp);
    }
  }
  // Eight stages take everything in one pass.
  const MaterialPassTable& wide = m.m_PassTables[3];
  EXPECT_EQ(1, wide.m_PassCount);
  // A plain material with a stage without texture skips it.
  MaterialClass plain = plainMaterial(3);
  plain.m_Stages[1].m_TextureName[0] = 0;
  modelBuildPasses(&plain, 8);
  ASSERT_EQ(1, plain.m_PassTables[3].m_PassCount);
  EXPECT_EQ(2, plain.m_PassTables[3].m_Passes[0].m_StageCount);
  EXPECT_EQ(2, plain.m_PassTables[3].m_Passes[0].m_Stages[1]);
}

}  // namespace

namespace {

TEST_F(ModelEngineTest, ReadAndPrepareMaterials) {
  Start();
  writeTga("paint.tga", 2, 2, 0xFF336699);
  writeText("Materials.ini",
            "[Paint]\r\nLightEnabled=TRUE\r\nNumTextureStages=1\r\nTextureStage[01].TextureName=paint.tga\r\n"
            "[Glow]\r\nNumTextureStages=1\r\nTextureStage[01].TextureName=missing.tga\r\n");
  IniFileClass ini("Materials.ini", 0, 0, 0);
  MaterialClass m;
  memset(&m, 0, sizeof m);
  EXPECT_EQ(0, renderer.gfxReadMaterial(&m, &ini, "Nope", 0));
  EXPECT_TRUE(capture.Contains("Unable to read material data Nope!"));
  ASSERT_EQ(1, renderer.gfxReadMaterial(&m, &ini, "Paint", 0));
  EXPECT_GE(m.m_Stages[0].m_TextureId, 0);
  EXPECT_EQ(-1, m.m_RendererId);
  for (int s = 1; s < MATERIAL_MAX_STAGES; ++s) EXPECT_EQ(-1, m.m_Stages[s].m_TextureId) << s;
  // A missing texture stays -1; stale ids beyond the stage count are cleared; an
  // effect that cannot be loaded clears the effect flag.
  MaterialClass g;
  ASSERT_EQ(1, renderer.gfxReadMaterial(&g, &ini, "Glow", 0));
  EXPECT_EQ(-1, g.m_Stages[0].m_TextureId);
  g.m_Stages[3].m_TextureId = 12;
  g.m_Flags |= MAT_USE_EFFECT_SHADER;
  strcpy(g.EffectShaderName(), "NoSuchEffect.fx");
  EXPECT_EQ(1, renderer.gfxPrepareMaterial(&g));
  EXPECT_EQ(-1, g.m_Stages[3].m_TextureId);
  EXPECT_FALSE(g.m_Flags & MAT_USE_EFFECT_SHADER);
  EXPECT_EQ(-1, g.m_Stages[MATERIAL_MAX_STAGES - 1].m_TextureId);
}

// The damaged and destroyed meshes: built once from the first stage's texture
// name and the model's suffixes, drawn after the node's own mesh while the state is set.
TEST_F(ModelEngineTest, DamageMeshesFollowTheSuffixesAndTheirFiles) {
  Start();
  modelwriter::ModelDescription d;
  WriteModel(readText(std::string(KESH_DATA_DIR) + "/Objects/Aircraft/Kestrel/Kestrel.model"), d);
  writeTga("Kestrel/kestrel_D.tga", 2, 2, 0xFF202020);
  int kestrel = renderer.gfxLoadModel("Kestrel", nullptr, 0);
  ASSERT_GE(kestrel, 0);
  ModelClass* m = renderer.gfxCreateModelInstance(kestrel);
  const int body = m->FindNode("Fuselage");
  ModelNodeClass* n = Engine(m)->Node(body);
  m->ApplyDestroyedTexture(body);
  EXPECT_EQ(nullptr, n->destroyedMesh) << "no kestrel_X file";
  m->ApplyDamagedTexture(body);
  ASSERT_TRUE(n->damageMesh);
  MeshData* damage = n->damageMesh;
  m->ApplyDamagedTexture(body);
  EXPECT_EQ(damage, n->damageMesh) << "built once";
  EXPECT_STREQ("KESTREL_D.TGA", damage->material->m_Stages[0].m_TextureName);
  EXPECT_EQ(9, damage->material->m_BlendOp);
  EXPECT_GE(damage->material->m_Stages[0].m_TextureId, 0);
  EXPECT_EQ(n->Mesh(0)->indices, damage->indices);
  EXPECT_NE(n->Mesh(0)->vertices, damage->vertices);

  auto drawn = [&] {
    renderer.gfxBeginScene();
    renderer.gfxBeginRender(1);
    int before = rendererMeshRenderer()->GetPrimitiveTotal();
    VectorClass at(0, 40, 0);
    const MatrixClass identity = MatrixClass::Identity();
    m->RenderAt(&at, &identity);
    int count = rendererMeshRenderer()->GetPrimitiveTotal() - before;
    renderer.gfxEndRender();
    renderer.gfxEndScene();
    return count;
  };
  const int plain = drawn();
  m->SetNodeDamagedState(body, 1);
  EXPECT_EQ(plain + n->Mesh(0)->primitiveCount, drawn());
  renderer.gfxReleaseModelInstance(&m);
}

}  // namespace

namespace {

// From records as the file reader leaves them: a strip, nodes without a
// material of the list, every track type, and a hierarchy that loops.
TEST_F(ModelEngineTest, RecordsWithStripsMissingMaterialsAndLoopingLinksBuildSafely) {
  Start();
  modelfile::ModelFileData data = modeltest::sampleModel();
  data.nodes[1].child = 1;    // itself
  data.nodes[2].child = 0;    // the root
  data.nodes[2].sibling = 1;  // back to its elder sibling
  data.nodes[1].materialIndex = 9;
  for (modelfile::NodeRecord& n : data.nodes) n.visible = true;  // as the reader derives it from the flags
  auto* m = new ModelInstanceClass();
  ASSERT_EQ(1, m->Build(data, renderer.Models()));
  ModelNodeClass* tail = m->Node(2);
  EXPECT_EQ(MESH_KIND_STRIP, tail->Mesh(1)->kind);
  EXPECT_EQ(2, tail->Mesh(1)->primitiveCount) << "a strip of V - 2 triangles";
  EXPECT_EQ(MESH_KIND_INDEXED, tail->Mesh(0)->kind);
  MaterialClass* fallback = renderer.Models().DefaultMaterial();
  EXPECT_EQ(fallback, tail->material);
  EXPECT_EQ(fallback, m->Node(1)->material) << "an index outside the list";
  EXPECT_EQ(m->GetMaterial(0), m->Node(0)->material);
  // Each node is linked in once: Body -> Wing -> Tail, nothing loops.
  EXPECT_EQ(m->Node(1), m->root->child);
  EXPECT_EQ(m->Node(2), m->Node(1)->next);
  EXPECT_EQ(nullptr, m->Node(1)->child);
  EXPECT_EQ(nullptr, tail->child);
  EXPECT_EQ(nullptr, tail->next);
  m->UpdateTransforms();

  // The tracks came over: sequence 3 at its end morphs the tail's level-0
  // positions onto the target list.
  EXPECT_EQ(1, m->HasAnimation(0));
  EXPECT_EQ(1, m->HasAnimation(3));
  EXPECT_EQ(2, m->GetAnimationCount());
  m->SetAnimationPosition(3, 1);
  const float* v = static_cast<const float*>(tail->Mesh(0)->vertices);
  EXPECT_FLOAT_EQ(0.0f, v[0]);
  EXPECT_FLOAT_EQ(0.125f, v[1]);
  EXPECT_FLOAT_EQ(0.25f, v[2]);
  EXPECT_FLOAT_EQ(4 * 0.125f, v[8 + 1]) << "second vertex";
  m->Destroy(1);

  // No materials at all: every node takes the default one.
  data = modeltest::sampleModel();
  data.materials.clear();
  m = new ModelInstanceClass();
  ASSERT_EQ(1, m->Build(data, renderer.Models()));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fallback, m->Node(i)->material) << i;
  m->Destroy(1);
}

}  // namespace
