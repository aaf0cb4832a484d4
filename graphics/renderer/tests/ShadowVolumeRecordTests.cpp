// Shadow records and the volumes built from them, on a recording rasterizer:
// neighbours across edges, the silhouette of a box, both extrusion paths, the
// budgets and the cached silhouette of a changing mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "MeshRendererRecorder.h"
#include "ShadowVolume.h"

namespace {

int g_ShadowPass = 0;

// A mesh of format 1 (32-byte vertices) over its own arrays.
struct TestMesh {
  std::vector<float> vertices;  // 8 floats a vertex
  std::vector<uint16_t> indices;
  MeshData d = {};

  void AddVertex(const VectorClass& p) { vertices.insert(vertices.end(), {p.x, p.y, p.z, 0, 0, 1, 0, 0}); }
  void Finish() {
    d.kind = MESH_KIND_INDEXED;
    d.vertexFormat = 1;
    d.vertexCount = int16_t(vertices.size() / 8);
    d.indexCount = int16_t(indices.size());
    d.primitiveCount = int16_t(indices.size() / 3);
    d.vertices = vertices.data();
    d.indices = indices.data();
    d.sphere = {{0, 0, 0}, 2};
  }
  ~TestMesh() { shadowFreeRecord(d.shadow); }
  ShadowData* Record(int follows = 0, int mirror = 0, int effect = 0) {
    d.shadow = shadowCreateRecord(&d, 10, follows, mirror, effect);
    return d.shadow;
  }
};

// A point at angle phi (degrees) around the edge from (0, 1, 0) to (1, 0, 0):
// 180 is the first triangle's own corner, 0 continues it flat.
VectorClass around(float phi) {
  const float r = 0.7071068f, a = phi * 3.14159265f / 180;
  const VectorClass u(0.7071068f, 0.7071068f, 0), z(0, 0, 1), m(0.5f, 0.5f, 0);
  return m + u * (r * std::cos(a)) + z * (r * std::sin(a));
}

// Triangle 0 = (0, 1, 2) with normal +z; each further triangle runs the edge 2 -> 1
// with its third corner at the given angle.
void edgeFan(TestMesh& m, const std::vector<float>& angles) {
  m.AddVertex({0, 0, 0});
  m.AddVertex({1, 0, 0});
  m.AddVertex({0, 1, 0});
  m.indices = {0, 1, 2};
  for (float phi : angles) {
    m.AddVertex(around(phi));
    m.indices.insert(m.indices.end(), {2, 1, uint16_t(m.vertices.size() / 8 - 1)});
  }
  m.Finish();
}

struct NeighbourCase {
  const char* name;
  std::vector<float> angles;
  std::vector<int> sharedEdge;  // triangle 0's slot 1, then slot 0 of the others
};

class ShadowNeighbourTest : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(ShadowNeighbourTest, AnEdgeIsSharedOnlyByTwoTrianglesFacingTheSameWayInOppositeDirections) {
  TestMesh m;
  edgeFan(m, GetParam().angles);
  ShadowData* s = m.Record();
  ASSERT_TRUE(s);
  std::vector<int> shared = {s->neighbours[1]};
  for (int t = 1; t < s->triangles; ++t) shared.push_back(s->neighbours[size_t(t * 3)]);
  EXPECT_EQ(GetParam().sharedEdge, shared);
  // The other edges have no partner at all.
  for (int t = 0; t < s->triangles; ++t) {
    for (int e = 0; e < 3; ++e) {
      if (!(t == 0 && e == 1) && !(t > 0 && e == 0)) {
        EXPECT_EQ(-1, s->neighbours[size_t(t * 3 + e)]) << t << e;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShadowNeighbourTest,
                         ::testing::Values(NeighbourCase{"Flat", {0}, {1, 0}}, NeighbourCase{"Folded60", {60}, {1, 0}},
                                           NeighbourCase{"RightAngle", {90}, {-1, -1}},
                                           NeighbourCase{"BackToBack", {179}, {-1, -1}},
                                           NeighbourCase{"ThreeFacingAlike", {30, 60}, {-1, -1, -1}},
                                           // The third faces the second but not the first: the pair found
                                           // first is undone when the second triangle meets the third.
                                           NeighbourCase{"ThirdSeenOnlyByTheSecond", {60, 120}, {-1, -1, -1}}),
                         [](const ::testing::TestParamInfo<NeighbourCase>& info) {
                           return std::string(info.param.name);
                         });

// A box from -1 to 1 with four vertices a face (as a lit box has), two triangles
// a face wound outwards.
void box(TestMesh& m) {
  const VectorClass axes[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                  {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (const auto& f : axes) {
    uint16_t k = uint16_t(m.vertices.size() / 8);
    const VectorClass &n = f[0], &u = f[1], &v = f[2];
    m.AddVertex(n - u - v);
    m.AddVertex(n + u - v);
    m.AddVertex(n + u + v);
    m.AddVertex(n - u + v);
    m.indices.insert(m.indices.end(), {k, uint16_t(k + 1), uint16_t(k + 2), k, uint16_t(k + 2), uint16_t(k + 3)});
  }
  m.Finish();
}

using Triangle = std::array<std::array<int, 3>, 3>;  // positions in 1/1000

std::array<int, 3> key(const float* p) {
  return {int(std::lround(p[0] * 1000)), int(std::lround(p[1] * 1000)), int(std::lround(p[2] * 1000))};
}

// The volume's triangles as extruded positions, each rotated to start at its
// smallest corner (winding kept), sorted.
std::vector<Triangle> triangles(const RecordedVolume& v, const std::vector<float>& positions, int floats, int extruded,
                                const VectorClass& e, size_t first = 0, size_t count = ~size_t(0)) {
  std::vector<Triangle> out;
  count = std::min(count, v.indices.size() - first);
  for (size_t i = first; i + 3 <= first + count; i += 3) {
    Triangle t;
    for (int c = 0; c < 3; ++c) {
      const float* p = &positions[size_t(v.indices[i + size_t(c)]) * size_t(floats)];
      float q[3] = {p[0], p[1], p[2]};
      if (floats == 4 && p[3] >= float(extruded)) q[0] += e.x, q[1] += e.y, q[2] += e.z;
      t[size_t(c)] = key(q);
    }
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ShadowVolumeRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shadowSetLimits(1000, 3000, 0);
    scratch.Allocate(1000, 3000);
  }
  int Draw(TestMesh& m, int form, int useEffect = 0, const MatrixClass* orientation = nullptr) {
    ShadowDrawContext c = {&recorder, nullptr, light, &scratch, &refresh};
    return shadowDrawCaster(c, {&m.d, position, orientation, form}, useEffect);
  }
  RecordingRasterizer recorder{RasterizerContext{nullptr, nullptr, &g_ShadowPass, nullptr}};
  ShadowScratch scratch;
  int refresh = 1;
  const float position[3] = {0, 20, 0};
  // Towards -x, -y and -z: the +x, +y and +z faces face it.
  VectorClass light = VectorClass(-1, -1, -1) * 0.57735027f;
};

TEST_F(ShadowVolumeRecordTest, ABoxWeldsToEightCornersWithEveryFaceEdgeOpen) {
  TestMesh m;
  box(m);
  ShadowData* s = m.Record();
  ASSERT_TRUE(s);
  EXPECT_EQ(8, s->mesh.vertexCount);
  EXPECT_EQ(0, s->mesh.vertexFormat);
  EXPECT_EQ(36, s->mesh.indexCount);
  EXPECT_EQ(0, s->extrudedCount);
  // Only the diagonal inside each face is shared.
  for (int face = 0; face < 6; ++face) {
    const int16_t* n = &s->neighbours[size_t(face * 6)];
    EXPECT_EQ((std::vector<int>{-1, -1, 2 * face + 1, 2 * face, -1, -1}), std::vector<int>(n, n + 6)) << face;
  }
}

TEST_F(ShadowVolumeRecordTest, TheOpenVolumeOfABoxIsTheTwelveOuterEdgesOfItsThreeLitFaces) {
  TestMesh m;
  box(m);
  m.Record();
  ASSERT_EQ(1, Draw(m, SHADOW_OPEN));
  ASSERT_EQ(1u, recorder.volumes.size());
  const RecordedVolume& v = recorder.volumes[0];
  EXPECT_EQ("DrawShadowVolume", v.op);
  EXPECT_EQ(72u, v.indices.size());  // 24 triangles
  EXPECT_EQ(36, v.vertexCount);      // six for each of the six lit triangles
  // The near edges of the side quads: every edge of the three lit faces, never a diagonal.
  std::vector<std::pair<std::array<int, 3>, std::array<int, 3>>> edges, expected;
  for (size_t i = 0; i < v.indices.size(); i += 3) {
    std::vector<int> near;
    for (int c = 0; c < 3; ++c)
      if (v.indices[i + size_t(c)] % 6 < 3) near.push_back(v.indices[i + size_t(c)]);
    if (near.size() != 2) continue;
    auto a = key(&v.vertices[size_t(near[0]) * 3]), b = key(&v.vertices[size_t(near[1]) * 3]);
    edges.push_back({std::min(a, b), std::max(a, b)});
  }
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 4; ++side) {
      // The face at +1 on this axis; its edge at +-1 on one of the other two axes.
      float a[3], b[3];
      int u = (axis + 1 + side / 2) % 3, w = 3 - axis - u;
      a[axis] = b[axis] = 1, a[u] = b[u] = side % 2 ? 1.0f : -1.0f, a[w] = -1, b[w] = 1;
      auto ka = key(a), kb = key(b);
      expected.push_back({std::min(ka, kb), std::max(ka, kb)});
    }
  }
  std::sort(edges.begin(), edges.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, edges);
  // The far copies lie 10 m along the light.
  EXPECT_NEAR(v.vertices[3 * 3] - v.vertices[0], light.x * 10, 1e-4);
}

struct FormCase {
  const char* name;
  int form;
  std::vector<std::string> engineOps, effectOps;
  size_t mainIndices, secondIndices;
};

class ShadowVolumeFormTest : public ShadowVolumeRecordTest, public ::testing::WithParamInterface<FormCase> {};

// The effect's doubled vertices, extruded as the effect does, give the very
// triangles the engine writes itself.
TEST_P(ShadowVolumeFormTest, BothExtrusionPathsBuildTheSameVolume) {
  const FormCase& c = GetParam();
  MatrixClass turned = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  TestMesh engine, effect;
  box(engine);
  box(effect);
  engine.Record();
  shadowSetLimits(1000, 3000, 1);
  ShadowData* s = effect.Record(0, 0, 1);
  ASSERT_EQ(8, s->extrudedCount);
  ASSERT_EQ(16, s->mesh.vertexCount);
  ASSERT_EQ(9, s->mesh.vertexFormat);

  ASSERT_EQ(1, Draw(engine, c.form, 0, &turned));
  ASSERT_EQ(1, Draw(effect, c.form, 1, &turned));
  std::vector<std::string> ops;
  for (const RecordedVolume& v : recorder.volumes) ops.push_back(v.op);
  std::vector<std::string> both = c.engineOps;
  both.insert(both.end(), c.effectOps.begin(), c.effectOps.end());
  ASSERT_EQ(both, ops);
  const size_t n = c.engineOps.size();
  const RecordedVolume& ev = recorder.volumes[0];
  const RecordedVolume& fv = recorder.volumes[n];
  EXPECT_EQ(c.mainIndices, ev.indices.size());
  EXPECT_EQ(c.mainIndices, fv.indices.size());
  // The effect extrudes along the light in the world's axes after the mesh's turn.
  EXPECT_EQ(8, recorder.shadowVert);
  EXPECT_FLOAT_EQ(light.x * 10, recorder.shadowExtrusion.x);
  // In the mesh's axes: the light turned back by the orientation.
  VectorClass local(light.Dot(turned.row[0]), light.Dot(turned.row[1]), light.Dot(turned.row[2]));
  std::vector<float> doubled(static_cast<const float*>(s->mesh.vertices),
                             static_cast<const float*>(s->mesh.vertices) + 16 * 4);
  EXPECT_EQ(triangles(ev, ev.vertices, 3, 0, {}), triangles(fv, doubled, 4, 8, local * 10));
  if (c.secondIndices) {
    const RecordedVolume& es = recorder.volumes[1];
    const RecordedVolume& fs = recorder.volumes[n + 1];
    EXPECT_EQ(c.secondIndices, es.indices.size());
    EXPECT_EQ(triangles(es, ev.vertices, 3, 0, {}), triangles(fs, doubled, 4, 8, local * 10));
  }
  EXPECT_EQ(turned.row[0].y, ev.orientation.row[0].y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowVolumeFormTest,
    ::testing::Values(
        FormCase{"Open", SHADOW_OPEN, {"DrawShadowVolume"}, {"DrawShadowVolumeEffect"}, 72, 0},
        FormCase{"Capped",
                 SHADOW_CAPPED,
                 {"DrawShadowVolumeZFail", "DrawShadowCount"},
                 {"DrawShadowVolumeEffectZFail", "DrawShadowCountEffect"},
                 72 + 18,
                 18},
        FormCase{"Closed", SHADOW_CLOSED, {"DrawShadowVolumeZFail"}, {"DrawShadowVolumeEffectZFail"}, 72 + 36, 0}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

struct BudgetCase {
  const char* name;
  int form, useEffect, maxVertexCount, maxIndexCount, drawn;
};

class ShadowVolumeBudgetTest : public ShadowVolumeRecordTest, public ::testing::WithParamInterface<BudgetCase> {};

// Six triangles of the box face the light. The scratch buffers are exactly the
// budget's size, so a volume written past them shows under the address sanitizer.
TEST_P(ShadowVolumeBudgetTest, AVolumeBeyondTheBudgetIsNotDrawn) {
  const BudgetCase& c = GetParam();
  shadowSetLimits(1000, 3000, 1);
  TestMesh m;
  box(m);
  m.Record(0, 0, c.useEffect);
  scratch.Allocate(c.maxVertexCount, c.maxIndexCount);
  EXPECT_EQ(c.drawn, Draw(m, c.form, c.useEffect));
  EXPECT_EQ(size_t(c.drawn), std::min<size_t>(recorder.volumes.size(), 1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowVolumeBudgetTest,
    ::testing::Values(BudgetCase{"OpenAt18PerTriangle", SHADOW_OPEN, 0, 1000, 108, 0},
                      BudgetCase{"OpenBelow", SHADOW_OPEN, 0, 1000, 109, 1},
                      BudgetCase{"OpenVertices", SHADOW_OPEN, 0, 36, 1000, 0},
                      BudgetCase{"CappedAt21", SHADOW_CAPPED, 0, 1000, 126, 0},
                      BudgetCase{"CappedBelow", SHADOW_CAPPED, 0, 1000, 127, 1},
                      BudgetCase{"CappedVertices", SHADOW_CAPPED, 0, 36, 1000, 0},
                      BudgetCase{"CappedVerticesBelow", SHADOW_CAPPED, 0, 37, 1000, 1},
                      BudgetCase{"ClosedAt24", SHADOW_CLOSED, 0, 1000, 144, 0},
                      BudgetCase{"ClosedVertices", SHADOW_CLOSED, 0, 36, 1000, 0},
                      BudgetCase{"ClosedBelow", SHADOW_CLOSED, 0, 37, 145, 1},
                      // Both caps share the effect's one list too: 21 a triangle would not hold it.
                      BudgetCase{"ClosedEffectAt24", SHADOW_CLOSED, 1, 1000, 130, 0},
                      BudgetCase{"ClosedEffectBelow", SHADOW_CLOSED, 1, 1000, 145, 1},
                      // The effect's vertices are the record's own.
                      BudgetCase{"EffectNeedsNoScratchVertices", SHADOW_OPEN, 1, 1, 109, 1}),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST_F(ShadowVolumeRecordTest, ADegenerateTriangleHasNoNormalAndNeverFacesTheLight) {
  TestMesh m;
  m.AddVertex({0, 0, 0});
  m.AddVertex({1, 0, 0});
  m.AddVertex({1, 0.00002f, 0});  // within the weld tolerance of the second
  m.indices = {0, 1, 2};
  m.Finish();
  ShadowData* s = m.Record();
  ASSERT_TRUE(s);
  EXPECT_EQ(0, s->normals[0].x);
  EXPECT_EQ(0, s->normals[0].y);
  EXPECT_EQ(0, s->normals[0].z);
  EXPECT_EQ(0, Draw(m, SHADOW_OPEN));
  light = -light;
  EXPECT_EQ(0, Draw(m, SHADOW_CLOSED));
  EXPECT_TRUE(recorder.volumes.empty());
}

TEST_F(ShadowVolumeRecordTest, MeshesWithoutUsableIndicesGetNoRecord) {
  TestMesh strip, none, outside;
  box(strip);
  strip.d.kind = MESH_KIND_STRIP;
  box(none);
  none.d.indices = nullptr;
  box(outside);
  outside.indices[7] = 24;  // one past the vertices
  EXPECT_EQ(nullptr, strip.Record());
  EXPECT_EQ(nullptr, none.Record());
  EXPECT_EQ(nullptr, outside.Record());
  shadowFreeRecord(nullptr);
}

// A changing mesh keeps its silhouette while the light turns less than about 2
// degrees, and rebuilds it at most once a render for the light.
TEST_F(ShadowVolumeRecordTest, AChangingMeshReusesItsSilhouetteUnderASlightlyTurnedLight) {
  TestMesh m;
  box(m);
  ShadowData* s = m.Record(1);
  ASSERT_TRUE(s);
  EXPECT_EQ(USERMESH_SHADOW_FOLLOWS | USERMESH_CHANGED, m.d.flags);
  // Turned about an axis square to the light, so the angle between is the one given.
  auto turnedBy = [&](float degrees) {
    float a = degrees * 3.14159265f / 180;
    const VectorClass l = VectorClass(-1, -1, -1) * 0.57735027f, side = VectorClass(1, 1, -2) * 0.40824829f;
    return l * std::cos(a) + side * std::sin(a);
  };

  ASSERT_EQ(1, Draw(m, SHADOW_OPEN));
  EXPECT_EQ(0, m.d.flags & USERMESH_CHANGED);
  EXPECT_EQ(0, refresh);
  // Every edge of a lit triangle counts now: six side triangles each.
  EXPECT_EQ(6u * 18, recorder.volumes[0].indices.size());

  struct Step {
    float degrees;
    int refresh;
    bool rebuilt;
  };
  // The threshold lies near 1.98 degrees: 1.5 reuses, 2.5 rebuilds.
  const Step steps[] = {{1, 1, false}, {3, 0, false}, {3, 1, true}, {4.5f, 1, false}, {5.5f, 1, true}, {7, 1, false}};
  std::vector<float> last = recorder.volumes[0].vertices;
  for (const Step& step : steps) {
    light = turnedBy(step.degrees);
    refresh = step.refresh;
    ASSERT_EQ(1, Draw(m, SHADOW_OPEN)) << step.degrees;
    const std::vector<float>& now = recorder.volumes.back().vertices;
    EXPECT_EQ(step.rebuilt, now != last) << step.degrees;
    EXPECT_EQ(step.rebuilt ? 0 : step.refresh, refresh) << step.degrees;
    last = now;
  }
  // The owner's change mark rebuilds even when the render's refresh is spent.
  refresh = 0;
  m.vertices[0] = -1.5f;
  m.d.flags |= USERMESH_CHANGED;
  ASSERT_EQ(1, Draw(m, SHADOW_OPEN));
  EXPECT_NE(last, recorder.volumes.back().vertices);
}

TEST_F(ShadowVolumeRecordTest, AMirroredShadowMeshTakesTheMeshPositionsWhenAsked) {
  TestMesh m;
  box(m);
  ShadowData* s = m.Record(1, 1);
  ASSERT_TRUE(s);
  EXPECT_EQ(24, s->mesh.vertexCount);
  EXPECT_TRUE(m.d.flags & USERMESH_SHADOW_MIRROR);
  m.vertices[8 * 2 + 0] = 2;  // the +x face's third corner moves out
  m.d.flags |= USERMESH_COPY_POSITIONS;
  ASSERT_EQ(1, Draw(m, SHADOW_OPEN));
  const float* p = static_cast<const float*>(s->mesh.vertices);
  EXPECT_EQ(2, p[2 * 3]);
  bool seen = false;
  const std::vector<float>& v = recorder.volumes[0].vertices;
  for (size_t i = 0; i < v.size(); i += 3) seen |= v[i] == 2;
  EXPECT_TRUE(seen);
}

TEST_F(ShadowVolumeRecordTest, ASeparateShadowMeshIsReducedToItsPositions) {
  TestMesh m;
  box(m);
  // The shadow mesh file's vertices: a position and a fourth float.
  std::vector<float> xyzw;
  for (size_t v = 0; v < m.vertices.size(); v += 8)
    xyzw.insert(xyzw.end(), {m.vertices[v], m.vertices[v + 1], m.vertices[v + 2], 7});
  MeshData file = m.d;
  file.vertexFormat = 9;
  file.vertices = xyzw.data();
  ShadowData* s = shadowCreateSeparateRecord(&file, 5);
  ASSERT_TRUE(s);
  EXPECT_EQ(0, file.flags);
  EXPECT_EQ(0, s->mesh.vertexFormat);
  EXPECT_EQ(24, s->mesh.vertexCount);
  const float* p = static_cast<const float*>(s->mesh.vertices);
  for (int v = 0; v < 24; ++v) EXPECT_EQ(m.vertices[size_t(v) * 8 + 2], p[v * 3 + 2]) << v;
  EXPECT_EQ(1, s->neighbours[2]);  // the first face's diagonal
  EXPECT_EQ(5, s->length);
  shadowFreeRecord(s);
}

// A changing mesh keeps its volume in buffers sized when the record was made:
// a capped volume's near caps have to fit there beside the main list.
TEST_F(ShadowVolumeRecordTest, AChangingMeshsCachedVolumeStaysInsideItsBuffers) {
  struct Case {
    int form, maxIndexCount, drawn;
  };
  // Six lit triangles, every edge on the silhouette: 108 side indices, 18 a cap list.
  for (const Case& c : {Case{SHADOW_CAPPED, 130, 0}, Case{SHADOW_CAPPED, 145, 1}, Case{SHADOW_CLOSED, 145, 1},
                        Case{SHADOW_OPEN, 109, 1}}) {
    shadowSetLimits(1000, c.maxIndexCount, 0);
    scratch.Allocate(1000, c.maxIndexCount);
    TestMesh m;
    box(m);
    ShadowData* s = m.Record(1);
    ASSERT_TRUE(s);
    refresh = 1;
    EXPECT_EQ(c.drawn, Draw(m, c.form)) << c.form << " " << c.maxIndexCount;
    EXPECT_LE(s->silhouetteIndexCount + s->silhouetteCapCount, s->silhouetteIndexRoom);
  }
}

struct KindCase {
  VectorClass p;
  bool light;
  int kind;
};

TEST(ShadowModelKind, FromTheLightTheCameraAndTheModelsPlace) {
  const VectorClass down(0, 0, -1);
  const KindCase cases[] = {
      {{0, 50, 0}, false, 0},       // no shadow light
      {{0, 50, -1}, true, 1},       // the light travels on away from the camera: open
      {{0, 50, 1}, true, 2},        // it comes towards the camera: capped
      {{0, 1, -0.1f}, true, 2},     // within sqrt(1.2) radii of the camera
      {{0, 1.2f, -0.1f}, true, 1},  // just beyond
  };
  for (const KindCase& c : cases) EXPECT_EQ(c.kind, shadowModelKind(c.p, 1.0f, c.light ? &down : nullptr)) << c.p.y;
}

}  // namespace
