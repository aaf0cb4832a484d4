// Instances of a loaded model: node turns from the base orientation, the
// transform walk with hidden nodes, moving without recomputing, bounds,
// detaching, draw states, animation, texture offsets, shadow preparation, the
// shadows of morphing nodes and decals on strips.
#include <cstring>

#include "ModelTestFixture.h"
#include "RasterizerClass.h"
#include "ShadowVolume.h"
#include "VertexRoutines.h"
#include "common/CollisionMeshClass.h"
#include "ModelFileRecords.h"
#include "interfaces/gfx.h"

using namespace modeltest;

namespace {

// Body (root) with Arm (and its Hand) and Leg; every node a box.
const char* kFigure =
    "model Figure\n"
    "node Body\n  mesh 1 box 2 4 6\nend\n"
    "node Arm\n  parent Body\n  position 3 0 0\n  mesh 1 box 1 1 1\nend\n"
    "node Hand\n  parent Arm\n  position 0 2 0\n  mesh 1 box 1 1 1\nend\n"
    "node Leg\n  parent Body\n  position 0 0 -4\n  mesh 1 box 1 1 1\nend\n";

// Keeps two views of one figure at hand: the loaded model, reached through its handle, and an
// instance made from it. Tests compare the two to see what an instance owns and what it shares.
// Node index 0 is the root, Body.
class ModelInstanceTest : public ModelEngineTest {
 protected:
  void SetUp() override {
    ModelEngineTest::SetUp();
    Start();
    figure = Load(kFigure);
    // A fatal failure here ends SetUp, and the test framework then skips the test body, so the
    // tests may use figure and m without checking them again.
    ASSERT_GE(figure, 0);
    m = Engine(renderer.gfxCreateModelInstance(figure));
    ASSERT_TRUE(m);
  }
  static void ExpectNear(const VectorClass& want, const VectorClass& got, const char* what) {
    EXPECT_NEAR(want.x, got.x, 1e-5f) << what;
    EXPECT_NEAR(want.y, got.y, 1e-5f) << what;
    EXPECT_NEAR(want.z, got.z, 1e-5f) << what;
  }
  // A quarter turn to the left: right = (0, 1, 0), forward = (-1, 0, 0).
  static MatrixClass QuarterTurn() { return {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}; }

  int figure = -1;
  ModelInstanceClass* m = nullptr;
};

// An instance turns a node from its base orientation, so repeated calls replace one another. A
// loaded model has no such base and adds the turns up. With a = 0.3 the instance's forward is
// about (0, 0.955, 0.296) after two calls, while the loaded model ends at 0.6 with about (0,
// 0.825, 0.565).
TEST_F(ModelInstanceTest, PitchTwiceTurnsAnInstanceOnceAndALoadedModelTwice) {
  const float a = 0.3f;
  ModelInstanceClass* loaded = Loaded(figure);
  const int arm = m->FindNode("Arm");
  for (int i = 0; i < 2; ++i) m->SetNodePitch(arm, a);
  MatrixClass once, twice;
  m->GetNodeOrientation(arm, &once);
  ExpectNear({0, std::cos(a), std::sin(a)}, once.row[1], "instance forward");
  // The identity flag has to follow the orientation in both directions: a turn clears it here, and
  // setting the identity rotation brings it back below.
  EXPECT_FALSE(m->Node(arm)->flags & NODE_IDENTITY);
  // Heading and roll turn about up and forward; a zero turn is the identity again.
  m->SetNodeHeading(arm, float(M_PI / 2));
  m->GetNodeOrientation(arm, &once);
  // The earlier pitch of 0.3 leaves no trace: forward is exactly to the right with z = 0, which
  // shows that the heading also started from the base orientation.
  ExpectNear({1, 0, 0}, once.row[1], "heading: forward turns right");
  m->SetNodeRoll(arm, float(M_PI / 2));
  m->GetNodeOrientation(arm, &once);
  ExpectNear({0, 0, -1}, once.row[0], "roll right: the right axis goes down");
  const MatrixClass identity = MatrixClass::Identity();
  m->SetNodeRotation(arm, &identity);
  EXPECT_TRUE(m->Node(arm)->flags & NODE_IDENTITY);
  // The loaded model's arm is still unturned at this point, although the instance's arm was turned
  // several times. The angle of 2a checked below would not come out otherwise.
  for (int i = 0; i < 2; ++i) loaded->SetNodePitch(arm, a);
  loaded->GetNodeOrientation(arm, &twice);
  ExpectNear({0, std::cos(2 * a), std::sin(2 * a)}, twice.row[1], "loaded forward");
  // Displacements start from the base position too.
  VectorClass d(0, 0, 1);
  // The arm's base position is (3, 0, 0), so a step of (0, 0, 1) gives (3, 0, 1) however often it
  // is set. Adding the steps up would give (3, 0, 2).
  m->SetNodeDisplacement(arm, &d);
  m->SetNodeDisplacement(arm, &d);
  VectorClass p;
  m->GetNodePosition(arm, &p);
  ExpectNear({3, 0, 1}, p, "displaced once");
}

TEST_F(ModelInstanceTest, AHiddenNodeKeepsItsSubtreesTransformsWhileItsSiblingsMove) {
  // The figure spells these names Arm and Hand; the lookup has to ignore case for the indices to
  // be valid.
  const int arm = m->FindNode("arm"), hand = m->FindNode("HAND"), leg = m->FindNode("Leg");
  // The first update gives the nodes known offsets. The hand lies at (3, 0, 0) + (0, 2, 0), and
  // this is the value it must still have after the hidden walk.
  m->UpdateTransforms();
  VectorClass handBefore;
  m->GetNodeOffset(hand, &handBefore);
  ExpectNear({3, 2, 0}, handBefore, "hand in the model");
  // The transform walk stops at a hidden node, so Hand keeps its old offset too, although its own
  // visibility was not changed.
  m->SetNodeVisible(arm, 0);
  const MatrixClass turn = QuarterTurn();
  m->SetOrientation(&turn);
  m->UpdateTransforms();
  VectorClass handAfter, legAfter, armAfter;
  m->GetNodeOffset(hand, &handAfter);
  m->GetNodeOffset(arm, &armAfter);
  m->GetNodeOffset(leg, &legAfter);
  ExpectNear(handBefore, handAfter, "hidden arm's hand");
  ExpectNear({3, 0, 0}, armAfter, "hidden arm");
  ExpectNear({0, 0, -4}, legAfter, "leg");  // on the turning axis
  // Showing the arm does not by itself bring the offsets up to date; the next update reaches the
  // subtree again and applies the turn it missed.
  m->SetNodeVisible(arm, 1);
  m->UpdateTransforms();
  m->GetNodeOffset(hand, &handAfter);
  // Arm at x' = 3 along right (0, 1, 0); the hand 2 along forward (-1, 0, 0).
  ExpectNear({-2, 3, 0}, handAfter, "hand once shown");
  MatrixClass world;
  m->GetNodeWorldOrientation(hand, &world);
  // Arm and Hand have no turn of their own, so the hand's world orientation is that of the
  // instance, forward being (-1, 0, 0).
  ExpectNear({-1, 0, 0}, world.row[1], "hand forward");
}

// Follows the hand through two ways of moving a model. Queueing with a full transform computes the
// nodes, here the hand at (3, 102, 0); queueing at a new position then adds one difference to the
// positions already computed.
TEST_F(ModelInstanceTest, SetPositionAloneMovesNothingAndTheNextQueueShiftsTheTree) {
  const int hand = m->FindNode("Hand");
  VectorClass start(0, 100, 0);
  const MatrixClass identity = MatrixClass::Identity();
  m->AddToSceneWithTransform(&start, &identity, 0);
  // The shift relies on node positions that are up to date. With the dirty flag still set, the
  // later checks would not be testing the shift.
  ASSERT_FALSE(m->flags & MODEL_TRANSFORMS_DIRTY);
  VectorClass later(5, 100, 1), away(50, 50, 50);
  m->SetPosition(&away);
  // A recomputation for (50, 50, 50) would have put the hand at y = 52. The stored node position
  // stays as it was when the model was queued.
  EXPECT_EQ(102, m->Node(hand)->worldPosition.y) << "no recomputation";
  // The stored position must match the node positions again before the shift. From start to later
  // the difference is (5, 0, 1), which takes the hand from (3, 102, 0) to (8, 102, 1).
  m->SetPosition(&start);
  m->AddToSceneAt(&later);
  ExpectNear({3 + 5, 102, 1}, m->Node(hand)->worldPosition, "shifted by the difference");
  PositionClass world;
  m->GetNodeWorldPosition(hand, &world);
  EXPECT_NEAR(8, world.x, 1e-9) << "camera at the origin";
}

// Body is a box of 2 by 4 by 6 about (10, 0, 0), so the bounds reach 1, 2 and 3 to either side.
// Hand is left out as well, because it hangs under the hidden Arm; a visible arm would have pushed
// the maximum x to 13.5.
TEST_F(ModelInstanceTest, BoundsCountVisibleNodesOnly) {
  VectorClass at(10, 0, 0);
  m->SetPosition(&at);
  m->SetNodeVisible(m->FindNode("Arm"), 0);
  m->SetNodeVisible(m->FindNode("Leg"), 0);
  m->UpdateTransforms();
  BoundingBoxClass box;
  m->GetBoundingBox(&box);
  ExpectNear({11, 2, 3}, box.maximum, "box max");
  ExpectNear({9, -2, -3}, box.minimum, "box min");
  BoundingSphereClass sphere{};
  m->GetNodeBoundingSphere(m->FindNode("Arm"), &sphere);
  EXPECT_EQ(0, sphere.radius) << "a hidden node gives a cleared sphere";
  m->SetNodeVisible(0, 0);
  // Recognisable values go in first, so that a sphere left untouched can be told from one that was
  // cleared. The hidden root behaves differently here from the hidden node above.
  sphere = {{1, 2, 3}, 4};
  m->GetBoundingSphere(&sphere);
  EXPECT_EQ(4, sphere.radius) << "a hidden root leaves the caller's sphere";
  EXPECT_EQ(1, sphere.centre.x);
}

// A detached node takes its subtree along and leaves empty entries under the old indices. Code
// holding such an index must expect a null node, a null result from a second detach and a
// visibility of 0.
TEST_F(ModelInstanceTest, DetachingCutsASubtreeIntoAModelOfItsOwn) {
  const int arm = m->FindNode("Arm"), hand = m->FindNode("Hand");
  VectorClass at(0, 50, 0);
  m->SetPosition(&at);
  m->UpdateTransforms();
  ModelClass* part = m->DetachNode(arm);
  ASSERT_TRUE(part);
  EXPECT_EQ(m, part->GetParentModel());
  EXPECT_EQ(nullptr, m->Node(arm));
  EXPECT_EQ(nullptr, m->Node(hand));
  EXPECT_EQ(nullptr, m->DetachNode(arm)) << "an empty entry";
  EXPECT_EQ(0, m->IsNodeVisible(hand));
  // The part stands where the arm stood; its own node tree keeps the hand.
  part->UpdateTransforms();
  PositionClass where;
  part->GetWorldPosition(&where);
  // The instance stood at (0, 50, 0) and the arm at (3, 0, 0) within it, so the part's position is
  // (3, 50, 0).
  EXPECT_NEAR(3, where.x, 1e-6);
  EXPECT_NEAR(50, where.y, 1e-6);
  // Children of a node are chained through next. With Arm cut out of the chain, the first child of
  // Body is also the last.
  EXPECT_EQ(nullptr, Engine(m)->root->child->next) << "Leg alone is left under Body";
  // Detaching the root leaves a model that is never queued.
  ModelClass* body = m->DetachNode(0);
  ASSERT_TRUE(body);
  // Compared with the count before the call, the list must not grow: without a root there is
  // nothing to queue.
  const int before = renderer.SceneModelList().GetCount();
  m->AddToScene();
  EXPECT_EQ(before, renderer.SceneModelList().GetCount());
  // The detached parts are models in their own right and are destroyed separately from the
  // instance they came from.
  part->Destroy(1);
  body->Destroy(1);
}

TEST_F(ModelInstanceTest, DrawStatesWithDrawAllOff) {
  const int arm = m->FindNode("Arm"), leg = m->FindNode("Leg");
  // A tree state overwrites the states below it, so the order matters: first the whole figure,
  // then the branches that differ. Hiding the root last would undo the two other calls.
  m->SetNodeTreeState(0, MODEL_NODE_HIDDEN);
  m->SetNodeTreeState(arm, MODEL_NODE_DRAWN);
  m->SetNodeTreeState(leg, MODEL_NODE_SHADOW_ONLY);
  EXPECT_EQ(NODE_KEPT, m->Node(m->FindNode("Hand"))->flags & (NODE_KEPT | NODE_SHADOW_KEPT)) << "subtree";
  EXPECT_EQ(NODE_SHADOW_KEPT, m->Node(leg)->flags & (NODE_KEPT | NODE_SHADOW_KEPT));
  // Draws the instance in a scene of its own and returns the growth of the renderer's running
  // primitive total. Taking the difference keeps earlier draws out of the result.
  auto primitivesDrawn = [&](int all) {
    m->SetDrawAllNodes(all);
    renderer.gfxBeginScene();
    renderer.gfxBeginRender(1);
    int before = rendererMeshRenderer()->GetPrimitiveTotal();
    VectorClass at(0, 40, 0);
    const MatrixClass identity = MatrixClass::Identity();
    m->RenderAt(&at, &identity);
    int drawn = rendererMeshRenderer()->GetPrimitiveTotal() - before;
    renderer.gfxEndRender();
    renderer.gfxEndScene();
    return drawn;
  };
  // Boxes of 12 triangles: Arm and Hand drawn, Leg handed in for its shadow, Body not at all.
  EXPECT_EQ(36, primitivesDrawn(0));
  // Drawing all nodes overrides the states without changing them: Body joins the other three,
  // giving 4 * 12 = 48.
  EXPECT_EQ(48, primitivesDrawn(1));
  m->ResetNodeStates();
  EXPECT_EQ(0u, m->Node(arm)->flags & (NODE_KEPT | NODE_SHADOW_KEPT));
  // After the reset no node carries a kept flag, and with drawing of all nodes switched off such a
  // node is not drawn, hence 0 rather than 48.
  EXPECT_EQ(0, primitivesDrawn(0));
}

TEST_F(ModelInstanceTest, TextureOffsetsChangeTheInstancesCopyOnly) {
  const float uv[2] = {0.25f, -0.5f};
  const int arm = m->FindNode("Arm");
  MeshData* shared = Loaded(figure)->Node(arm)->Mesh(0);
  // A snapshot of the shared vertices, eight floats each, is taken before the offset. Comparing
  // against the live buffer alone would not reveal a write into it.
  std::vector<float> before(static_cast<float*>(shared->vertices),
                            static_cast<float*>(shared->vertices) + 8 * shared->vertexCount);
  m->SetNodeTextureOffset(arm, uv);
  MeshData* own = m->Node(arm)->Mesh(0);
  // Setting an offset gives the instance a vertex buffer of its own. If both still pointed at one
  // buffer, the shift would show in the loaded model and its other instances.
  ASSERT_NE(shared->vertices, own->vertices);
  EXPECT_EQ(0, memcmp(before.data(), shared->vertices, before.size() * 4));
  const float* v = static_cast<const float*>(own->vertices);
  for (int i = 0; i < own->vertexCount; ++i) {
    // Floats 6 and 7 of a vertex hold its texture coordinates. The pair is added to the source
    // values, so (1, 1) would become (1.25, 0.5).
    EXPECT_EQ(before[size_t(8 * i + 6)] + 0.25f, v[8 * i + 6]);
    EXPECT_EQ(before[size_t(8 * i + 7)] - 0.5f, v[8 * i + 7]);
  }
  // A loaded model has no source to shift from.
  Loaded(figure)->SetNodeTextureOffset(arm, uv);
  EXPECT_EQ(0, memcmp(before.data(), shared->vertices, before.size() * 4));
}

TEST_F(ModelInstanceTest, CollisionMeshOfTheCoarsestLevels) {
  CollisionMeshClass* c = m->CreateNodeList();
  ASSERT_TRUE(c);
  // Four nodes, each a box of 12 triangles, give 48 entries. The mesh belongs to the caller, who
  // deletes it.
  EXPECT_EQ(4 * 12, c->GetCount());
  delete c;
}

TEST_F(ModelEngineTest, InstancesPoseTheirOwnSequences) {
  Start();
  int kestrel = Load(readText(std::string(KESH_DATA_DIR) + "/Objects/Aircraft/Kestrel/Kestrel.model"));
  ASSERT_GE(kestrel, 0);
  ModelClass* a = renderer.gfxCreateModelInstance(kestrel);
  // Two instances of one model are needed here: a pose written into shared nodes by the first
  // would show up in the second, and in the loaded model checked at the end.
  ModelClass* b = renderer.gfxCreateModelInstance(kestrel);
  const int gear = a->FindNode("NoseGear"), canopy = a->FindNode("Canopy");
  a->SetAnimationPosition(0, 1);  // gear up: a quarter turn about x
  a->SetAnimationPosition(2, 1);  // canopy open
  a->SetAnimationPosition(10, 1);
  MatrixClass up, down;
  a->GetNodeOrientation(gear, &up);
  b->GetNodeOrientation(gear, &down);
  // Row 1 is the forward axis. A gear that is down has it along y; the quarter turn about x
  // carries it to z.
  EXPECT_NEAR(1, up.row[1].z, 1e-5f) << "forward turned to up";
  EXPECT_NEAR(1, down.row[1].y, 1e-6f) << "the other instance keeps its gear down";
  VectorClass p;
  a->GetNodePosition(canopy, &p);
  EXPECT_NEAR(0.4f, p.y, 1e-5f);
  EXPECT_NEAR(0.7f, p.z, 1e-5f);
  MatrixClass loaded;
  Loaded(kestrel)->GetNodeOrientation(gear, &loaded);
  EXPECT_NEAR(1, loaded.row[1].y, 1e-6f);
  renderer.gfxReleaseModelInstance(&a);
  renderer.gfxReleaseModelInstance(&b);
}

// The model's materials are prepared when its instance is made, under the lights
// and fog of the running flight: its first draw then builds no device program.
TEST_F(ModelEngineTest, AModelsFirstDrawFindsItsProgramsBuiltWithTheInstance) {
  Start();
  raster::Device* device = static_cast<RasterizerClass*>(g_Renderer.rasterizer)->GetDevice();
  // Lights and fog are set before the instance is made, because the programs prepared with it
  // depend on them.
  LitAndFogged(VectorClass(0.5f, 0.6f, 0.7f), 0.3f);
  const LightData sun = Sun(0, 0, -1);
  ModelClass* m = nullptr;
  auto frame = [&] {
    renderer.gfxBeginScene();
    renderer.gfxClearBackground();
    ASSERT_EQ(1, renderer.AddFrameLight(&sun));
    renderer.gfxApplyLights();
    renderer.gfxBeginRender(1);
    const VectorClass at(0, 20, 0);
    const MatrixClass level = MatrixClass::Identity();
    // The first frame runs while m is still null and draws the same scene without a model.
    if (m) m->RenderAt(&at, &level);
    renderer.gfxEndRender();
    renderer.gfxClearSceneLists();
    renderer.gfxEndScene();
    renderer.gfxPresent();
  };
  // Whatever programs an empty frame needs are built here, so the increase counted afterwards
  // belongs to the model.
  frame();
  const int before = device->GetCounters().fixedFunctionPrograms;
  int figure = Load(kFigure);
  ASSERT_GE(figure, 0);
  m = renderer.gfxCreateModelInstance(figure);
  ASSERT_TRUE(m);
  const int loaded = device->GetCounters().fixedFunctionPrograms;
  EXPECT_GT(loaded, before) << "built with the instance";
  // The primitive total proves that the second frame really drew the model. Without that, an
  // unchanged program count would say nothing.
  const int primitives = rendererMeshRenderer()->GetPrimitiveTotal();
  frame();
  EXPECT_GT(rendererMeshRenderer()->GetPrimitiveTotal(), primitives) << "the model was drawn";
  EXPECT_EQ(loaded, device->GetCounters().fixedFunctionPrograms);
  renderer.gfxReleaseModelInstance(&m);
}

// A scene list of room for two: the models beyond it are dropped and said so
// once in the frame; the list grows for the next frame, whose first models fit.
TEST_F(ModelEngineTest, AFullSceneModelListTellsOnceAFrameAndGrowsForTheNext) {
  Start(2, 0, 16, 2);
  int figure = Load(kFigure);
  ASSERT_GE(figure, 0);
  ModelClass* m = renderer.gfxCreateModelInstance(figure);
  ASSERT_TRUE(m);
  const MatrixClass identity = MatrixClass::Identity();
  VectorClass ahead(0, 20, 0);
  const std::string full = "..unable to add model to the scene!";
  auto frame = [&](int models) {
    renderer.gfxBeginScene();
    renderer.gfxBeginRender(1);
    // One instance may be queued repeatedly in a frame, and each call takes up a place in the
    // list.
    for (int i = 0; i < models; ++i) m->AddToSceneWithTransform(&ahead, &identity, 0);
    // The count has to be read before the scene lists are cleared.
    int queued = renderer.SceneModelList().GetCount();
    renderer.gfxClearSceneLists();
    renderer.gfxEndScene();
    return queued;
  };
  EXPECT_EQ(2, frame(5));
  EXPECT_EQ(1, capture.Count(full)) << "three dropped, one word";
  EXPECT_EQ(4, frame(4)) << "the list grew by its size";
  EXPECT_EQ(1, capture.Count(full));
  // Seven are offered and six fit. The dropped one brings the second message of the whole test,
  // the frame of four having added none.
  EXPECT_EQ(6, frame(7));
  EXPECT_EQ(2, capture.Count(full)) << "a new frame tells again";
  renderer.gfxReleaseModelInstance(&m);
}

// A deep view is drawn in two parts: far (from a nearer near plane) then near,
// the camera keeping the near part's far distance h = m + t + 2v.
TEST_F(ModelInstanceTest, ADeepSceneIsDrawnFarPartThenNearPart) {
  CameraParams* p = nullptr;
  camera->GetParams(&p);
  // The parameters are written directly through the camera's own pointer, so Update must follow
  // before they are used. The same pointer later shows what rendering did to them.
  p->nearDistance = 1, p->farDistance = 50000;
  p->minPixelRadius = 0;  // the far one is a few hundredths of a pixel
  camera->Update();
  ModelClass* far = renderer.gfxCreateModelInstance(figure);
  const MatrixClass identity = MatrixClass::Identity();
  VectorClass close(0, 20, 0), away(0, 20000, 0);
  renderer.gfxBeginScene();
  renderer.gfxBeginRender(1);
  m->AddToSceneWithTransform(&close, &identity, 0);
  far->AddToSceneWithTransform(&away, &identity, 0);
  ASSERT_EQ(2, renderer.SceneModelList().GetCount());
  const int before = rendererMeshRenderer()->GetPrimitiveTotal();
  renderer.gfxRenderScene();
  // Two figures of 48 triangles make 96. Drawing one part alone would give 48, and drawing both
  // figures in both parts 192.
  EXPECT_EQ(2 * 48, rendererMeshRenderer()->GetPrimitiveTotal() - before) << "both parts drawn";
  renderer.gfxClearSceneLists();
  renderer.gfxEndScene();
  const float v = 1.1f * m->GetRadius();
  // The far distance does not return to 50000 after the scene: it ends near 10000, short of the
  // far model at 20000. The near distance is back at 1.
  EXPECT_FLOAT_EQ(10000 + 2 * v, p->farDistance);
  EXPECT_EQ(1, p->nearDistance);
  renderer.gfxReleaseModelInstance(&far);
}

}  // namespace

namespace {

// A loaded node owning a tetrahedron on two levels, each with an effect-extruded
// shadow record, shadows on level 0 only; and an instance's copy of it.
struct ShadowNodes {
  ShadowNodes() {
    // The limits are set before the shadow records are created and go back to zero in the
    // destructor, so that other tests do not inherit them.
    shadowSetLimits(4096, 8192, 1);
    loaded = new ModelNodeClass(2);
    // These flags make the loaded node the owner of the buffers allocated below.
    loaded->flags |= NODE_OWNS_VERTICES | NODE_OWNS_INDICES | NODE_OWNS_SHADOW;
    loaded->shadowLevelLimit = 1;
    const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const uint16_t faces[12] = {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};
    for (MeshData& m : loaded->meshes) {
      m.kind = MESH_KIND_INDEXED, m.vertexFormat = 1, m.vertexCount = 4, m.indexCount = 12, m.primitiveCount = 4;
      m.vertices = meshAllocVertices(1, 4);
      // Vertices are eight floats apart; the 12 bytes copied are the three floats of the position.
      for (int v = 0; v < 4; ++v) memcpy(static_cast<float*>(m.vertices) + 8 * v, corners[v], 12);
      m.indices = new uint16_t[12];
      memcpy(m.indices, faces, sizeof faces);
      m.shadow = shadowCreateRecord(&m, 50, 0, 0, 1);
    }
    copy = ModelNodeClass::CopyOf(loaded);
  }
  ~ShadowNodes() {
    // The copy goes first, since it can still point at records that the loaded node owns.
    delete copy;
    delete loaded;
    shadowSetLimits(0, 0, 0);
  }
  static void ExpectEffectRecord(const ShadowData* s) {
    ASSERT_TRUE(s);
    EXPECT_EQ(9, s->mesh.vertexFormat);
    EXPECT_EQ(4, s->extrudedCount);
    EXPECT_FALSE(s->silhouettePositions);
  }
  ModelNodeClass* loaded;
  ModelNodeClass* copy;
};

}  // namespace

TEST(ModelNodeShadowTest, PreparedVolumesFollowChangesAndLeaveSharedRecordsAlone) {
  ShadowNodes f;
  // A fatal check inside the helper ends only the helper, so this wrapper is what stops the test.
  ASSERT_NO_FATAL_FAILURE(ShadowNodes::ExpectEffectRecord(f.loaded->meshes[0].shadow));
  f.copy->PrepareShadowVolumes();
  const MeshData& mine = f.copy->meshes[0];
  // The copy must change its shadow's format, which it may not do in a shared record. It therefore
  // gets one of its own on level 0.
  ASSERT_NE(f.loaded->meshes[0].shadow, mine.shadow);
  // The engine extrudes a changing shadow: the welded positions once.
  EXPECT_EQ(0, mine.shadow->mesh.vertexFormat);
  EXPECT_EQ(4, mine.shadow->mesh.vertexCount);
  EXPECT_EQ(0, mine.shadow->extrudedCount);
  EXPECT_TRUE(mine.shadow->silhouettePositions && mine.shadow->silhouetteIndices);
  EXPECT_EQ(USERMESH_SHADOW_FOLLOWS | USERMESH_CHANGED, mine.flags & (USERMESH_SHADOW_FOLLOWS | USERMESH_CHANGED));
  // Shadow positions are packed three floats apart, numbered in the order the faces meet them. The
  // first face is 0, 2, 1, so corner 2 comes second and its y is float 3 + 1 = 4.
  const float* p = static_cast<const float*>(mine.shadow->mesh.vertices);
  EXPECT_EQ(1.0f, p[4]) << "the second corner met, (0, 1, 0), is the second welded position";
  EXPECT_EQ(0, memcmp(f.loaded->meshes[0].shadow->normals.get(), mine.shadow->normals.get(), 4 * sizeof(VectorClass)));
  // Shared and untouched: the loaded model's record, and every level at or past the limit.
  ShadowNodes::ExpectEffectRecord(f.loaded->meshes[0].shadow);
  EXPECT_EQ(0, f.loaded->meshes[0].flags & USERMESH_SHADOW_FOLLOWS);
  EXPECT_EQ(f.loaded->meshes[1].shadow, f.copy->meshes[1].shadow);
  ShadowNodes::ExpectEffectRecord(f.copy->meshes[1].shadow);

  // The loaded model's own record is prepared in place.
  ShadowData* own = f.loaded->meshes[0].shadow;
  f.loaded->PrepareShadowVolumes();
  EXPECT_EQ(own, f.loaded->meshes[0].shadow);
  EXPECT_EQ(0, own->extrudedCount);
}

// Binding for morphing gives the node its own vertices in all three cases, but a mirrored shadow
// only in the first. A node without a shadow, or with a separate shadow mesh, goes on using the
// shared record.
TEST(ModelNodeShadowTest, AMorphingNodesShadowMirrorsItsOwnVertices) {
  struct Case {
    uint32_t flags;
    bool mirrored;
  } cases[] = {{0, true}, {NODE_NO_SHADOW, false}, {NODE_HAS_SHADOW_MESH, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ShadowNodes f;
    // The flags must be in place before binding, which decides by them whether to mirror.
    f.copy->flags |= c.flags;
    const ShadowData* shared = f.loaded->meshes[0].shadow;
    f.copy->BindForMorphing();
    EXPECT_TRUE(f.copy->IsBoundForMorphing());
    MeshData& mine = f.copy->meshes[0];
    ASSERT_NE(f.loaded->meshes[0].vertices, mine.vertices);
    EXPECT_EQ(f.loaded->meshes[1].shadow, f.copy->meshes[1].shadow) << "past the shadow level limit";
    if (!c.mirrored) {
      EXPECT_EQ(shared, mine.shadow);
      continue;
    }
    ASSERT_NE(shared, mine.shadow);
    EXPECT_TRUE(mine.flags & USERMESH_SHADOW_MIRROR);
    EXPECT_EQ(0, mine.shadow->mesh.vertexFormat);
    EXPECT_EQ(mine.vertexCount, mine.shadow->mesh.vertexCount);
    EXPECT_EQ(50.0f, mine.shadow->length);
    // A morph moves the copy's vertices; the next refresh carries them to the shadow.
    static_cast<float*>(mine.vertices)[8 * 3 + 2] = 2;
    // Writing through the pointer leaves no sign of a change, so the node is marked before the
    // refresh. The z of vertex 3 is float 8 * 3 + 2 = 26 in the mesh and 3 * 3 + 2 = 11 in the
    // shadow.
    f.copy->MarkMeshChanged();
    shadowRefresh(&mine);
    EXPECT_EQ(2.0f, static_cast<const float*>(mine.shadow->mesh.vertices)[3 * 3 + 2]);
    ShadowNodes::ExpectEffectRecord(shared);
    EXPECT_EQ(1.0f, static_cast<const float*>(f.loaded->meshes[0].vertices)[8 * 3 + 2]);
  }
}

TEST_F(ModelInstanceTest, DecalsLieOnStripsAsOnIndexedMeshes) {
  ModelInstanceClass* other = Engine(renderer.gfxCreateModelInstance(figure));
  ASSERT_TRUE(other);
  const int body = m->FindNode("Body");
  modelfile::DecalRecord d;
  d.meshName = "Body", d.facing = 4, d.filenameFormat = "Star", d.inverseScale = 0.5f;
  // Both instances get their own vertices first; with a shared buffer one decal would show in both
  // and the comparison would prove nothing.
  for (ModelInstanceClass* i : {m, other}) i->Node(body)->CopyVertices(0);
  other->Node(body)->meshes[0].kind = MESH_KIND_STRIP;
  renderer.Models().ApplyDecal(m, body, d);
  renderer.Models().ApplyDecal(other, body, d);
  const MeshData& indexed = m->Node(body)->meshes[0];
  const MeshData& strip = other->Node(body)->meshes[0];
  ASSERT_EQ(indexed.vertexFormat, strip.vertexFormat);
  // Position and normal take six floats, followed by a pair for each texture stage. The decal uses
  // the last stage, so with two stages its pair starts at float 8.
  const int floats = meshVertexSize(strip.vertexFormat) / 4, uv = 6 + 2 * (strip.material->m_NumTextureStages - 1);
  EXPECT_EQ(0, memcmp(indexed.vertices, strip.vertices, size_t(strip.vertexCount * floats) * 4));
  // The top face got the decal: u = -(0 - x) / 2 + 0.5.
  int top = 0;
  for (int v = 0; v < strip.vertexCount; ++v) {
    const float* p = static_cast<const float*>(strip.vertices) + floats * v;
    // Float 5 is the z of the normal, so this passes over the vertices that do not face up. On the
    // top face x is -1 or 1, which gives u = 0 or 1.
    if (p[5] < 0.5f) continue;
    ++top;
    EXPECT_FLOAT_EQ(p[0] / 2 + 0.5f, p[uv]);
  }
  // Without this the test would also pass if no vertex had faced up and the loop had compared
  // nothing.
  EXPECT_GT(top, 0);
  renderer.gfxReleaseModelInstance(reinterpret_cast<ModelClass**>(&other));
}
