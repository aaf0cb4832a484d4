// Animation tracks and sequences on a small fake node: key interpolation and
// posing, morph blending on a mesh's vertex array, reading the track data, and
// the quaternion routines against GLM (Debian's libglm-dev).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "AnimationSequenceClass.h"
#include "RecordingDebug.h"
#include "Shell.h"
#include "common/ByteOrder.h"

namespace {

// Format 1 vertex: position, normal, one texture pair.
struct Vertex1 {
  float x, y, z, nx, ny, nz, u, v;
};

// A model node as the tracks see it. Without its own vertex data it is an
// instance's node: binding for morphs gives it a copy first.
class FakeNode final : public AnimationNodeInterface {
 public:
  // Starts as identity, so a test that never poses the node still holds a valid orientation.
  MatrixClass orientation = MatrixClass::Identity();
  VectorClass position{0, 0, 0};
  // These count calls, not changes. A second evaluation that writes the same pose still raises
  // them, which is how the tests detect evaluations that should have been skipped.
  int orientationSets = 0, positionSets = 0;
  int visible = 1, hasMesh = 1, ownsVertices = 1, bound = 0, changed = 0;
  MeshData mesh{};
  std::vector<Vertex1> vertices;

  // Vertex i sits at (i, 1, 2), so the x coordinate identifies it. The normal and texture values
  // are constants, which lets a test see whether a blend wrote past the position.
  explicit FakeNode(int count = 0, int16_t format = 1) {
    for (int i = 0; i < count; ++i) vertices.push_back({float(i), 1, 2, 0.5f, 0.5f, 0.5f, 0.25f, 0.75f});
    mesh.vertexFormat = format;
    mesh.vertexCount = int16_t(count);
    // Taken only after the loop has filled the vector, because push_back can move its storage and
    // would leave an earlier pointer dangling.
    mesh.vertices = count ? vertices.data() : nullptr;
  }
  FakeNode(const FakeNode&) = delete;  // the mesh points into its own vertices
  // An instance's node sharing another node's vertex buffer.
  void ShareVerticesOf(FakeNode& loaded) {
    // Copies the mesh record with its raw vertex pointer. This node's own vector stays empty, so
    // the loaded node has to outlive the instance until binding gives it a copy.
    mesh = loaded.mesh;
    ownsVertices = 0;
  }
  // Reads through the mesh pointer rather than the vector, so it shows the buffer a track would
  // write to, whether shared or owned.
  const Vertex1& At(int i) const { return static_cast<const Vertex1*>(mesh.vertices)[i]; }

  void SetAnimationOrientation(const MatrixClass* m) override {
    orientation = *m;
    ++orientationSets;
  }
  void SetAnimationPosition(const VectorClass* p) override {
    position = *p;
    ++positionSets;
  }
  MeshData* GetLevel0Mesh() override { return hasMesh ? &mesh : nullptr; }
  int IsMorphable() override { return visible && hasMesh; }
  int IsBoundForMorphing() override { return bound; }
  void MarkMeshChanged() override { ++changed; }
  // Copies the shared vertices once and redirects the mesh to the copy. With ownsVertices then
  // set, a later call skips the copy, so the vertex pointer stays the same and a pose already
  // written is kept.
  void BindForMorphing() override {
    if (!ownsVertices) {
      const Vertex1* shared = static_cast<const Vertex1*>(mesh.vertices);
      vertices.assign(shared, shared + mesh.vertexCount);
      mesh.vertices = vertices.data();
      ownsVertices = 1;
    }
    bound = 1;
  }
};

// Little-endian bytes of the track layouts.
struct Bytes {
  std::vector<uint8_t> data;
  Bytes& Int(int32_t v) {
    data.resize(data.size() + 4);
    putLE32(&data[data.size() - 4], uint32_t(v));
    return *this;
  }
  Bytes& Float(float v) {
    data.resize(data.size() + 4);
    putLEFloat(&data[data.size() - 4], v);
    return *this;
  }
  Bytes& Vec(const VectorClass& v) { return Float(v.x).Float(v.y).Float(v.z); }
  // The scalar part goes first, then x, y, z.
  Bytes& Quat(const AnimationQuaternion& q) { return Float(q.w).Float(q.x).Float(q.y).Float(q.z); }
};

// Both conversions go by component name or by GLM's w-first constructor, so they don't depend on
// how GLM orders the members in memory.
AnimationQuaternion fromGlm(const glm::quat& q) { return {q.w, q.x, q.y, q.z}; }
glm::quat toGlm(const AnimationQuaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }

// Rotation about the up axis by degrees.
AnimationQuaternion turnAboutUp(float degrees) {
  return fromGlm(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
}

// In GLM g[r] is column r, so each of our rows is compared with a GLM column. Passing a transposed
// matrix would look like a rotation the other way.
void expectSameMatrix(const MatrixClass& m, const glm::mat3& g, float tolerance = 1e-5f) {
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(m.row[r].x, g[r].x, tolerance) << "row " << r;
    EXPECT_NEAR(m.row[r].y, g[r].y, tolerance) << "row " << r;
    EXPECT_NEAR(m.row[r].z, g[r].z, tolerance) << "row " << r;
  }
}

TEST(AnimationQuaternion, SlerpAndMatrixAgreeWithGlm) {
  std::mt19937 rng(4);
  std::normal_distribution<float> n;
  for (int i = 0; i < 200; ++i) {
    // Four normally distributed numbers, once normalized, give orientations spread evenly over all
    // rotations, and the fixed seed makes a failure repeatable.
    glm::quat a = glm::normalize(glm::quat(n(rng), n(rng), n(rng), n(rng)));
    glm::quat b = glm::normalize(glm::quat(n(rng), n(rng), n(rng), n(rng)));
    // GLM's matrix columns are the turned axes: our rows.
    expectSameMatrix(animQuaternionToMatrix(fromGlm(a)), glm::mat3_cast(a));
    for (float u : {0.1f, 0.5f, 0.73f, 0.99f}) {
      // Both signs of the second key: GLM takes the shorter arc as ours must.
      for (const glm::quat& b2 : {b, -b}) {
        AnimationQuaternion got = animSlerp(fromGlm(a), fromGlm(b2), u);
        glm::quat expected = glm::slerp(a, b2, u);
        // q and -q are the same rotation, so the signs are aligned before the components are
        // compared. Without this a correct result could fail on sign alone.
        if (glm::dot(expected, toGlm(got)) < 0) expected = -expected;
        EXPECT_NEAR(got.w, expected.w, 2e-5f);
        EXPECT_NEAR(got.x, expected.x, 2e-5f);
        EXPECT_NEAR(got.y, expected.y, 2e-5f);
        EXPECT_NEAR(got.z, expected.z, 2e-5f);
        // The tolerance is wider than for the components because the matrix entries are built from
        // products of them, which enlarges their errors.
        expectSameMatrix(animQuaternionToMatrix(got), glm::mat3_cast(expected), 5e-5f);
      }
    }
  }
}

TEST(AnimationQuaternion, SlerpEndsAndNearlyEqualKeys) {
  AnimationQuaternion a = turnAboutUp(10), b = turnAboutUp(50);
  struct Case {
    float u;
    const AnimationQuaternion* expected;
  };
  for (Case c : {Case{0, &a}, Case{-0.5f, &a}, Case{1, &b}, Case{1.5f, &b}}) {
    AnimationQuaternion q = animSlerp(a, b, c.u);
    // A byte comparison, so at or beyond an end the key itself must come back, with no rounding
    // from an interpolation. The struct is compared whole.
    EXPECT_EQ(memcmp(&q, c.expected, sizeof q), 0) << c.u;
  }
  // q and -q are one orientation: the pose stays put instead of turning a full circle.
  AnimationQuaternion minus = {-a.w, -a.x, -a.y, -a.z};
  AnimationQuaternion q = animSlerp(a, minus, 0.5f);
  EXPECT_EQ(memcmp(&q, &a, sizeof q), 0);
  // From 170 to -170 degrees (-q of 190) goes through 180, not through 0.
  AnimationQuaternion from = turnAboutUp(170), to = turnAboutUp(190);
  // The half angles are 85 and 95 degrees, so the dot product is cos 10 = 0.985, and negating the
  // second key makes it -0.985. A slerp that ignored the negative sign would take the long way
  // round.
  to = {-to.w, -to.x, -to.y, -to.z};
  expectSameMatrix(animQuaternionToMatrix(animSlerp(from, to, 0.5f)),
                   glm::mat3_cast(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1))));
}

// A sequence of one position track with keys (k^2, 10 k, -k) on a fake node.
struct PositionFixture {
  // Declared before the sequence, so it is destroyed after it and the sequence's target pointer
  // stays valid for the sequence's whole life.
  FakeNode node;
  AnimationSequenceClass sequence{3, 1};
  PositionTrackClass* track = new PositionTrackClass;
  PositionFixture() {
    for (int k = 0; k < ANIMATION_KEY_COUNT; ++k) track->keys[k] = VectorClass{float(k * k), 10.0f * k, -float(k)};
    // Set before BindTargets, which uses this index to decide which node to ask for.
    track->nodeIndex = 0;
    sequence.AddTrack(track);
    sequence.BindTargets([this](int) -> AnimationNodeInterface* { return &node; }, 1);
  }
};

TEST(AnimationSequence, PositionsInterpolateBetweenKeysAndHoldTheEndKeys) {
  struct Case {
    float t;
    int key;
    float x;  // k^2 + (2k + 1) f
  };
  // Ten keys make nine spans, so t is scaled by 9. For t = 0.5 that is 4.5: key 4, fraction 0.5, x
  // = 16 + 4.5 = 20.5. For t = -0.05 it is -0.45, which truncates to key 0 and extrapolates
  // slightly below it, whereas t = -0.5 gives -4.5 and holds key 0.
  const Case cases[] = {
      {0, 0, 0},
      {0.5f, 4, 16 + 9 * 0.5f},
      {0.999f, 8, 64 + 17 * 0.991f},
      {1, 9, 81},
      {1.7f, 9, 81},
      {-0.05f, 0, -0.45f},  // still span 0, with a negative fraction
      {-0.5f, 0, 0},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so the key and position remembered from one case can't suppress
    // the evaluation of the next.
    PositionFixture fx;
    fx.sequence.SetPosition(c.t);
    EXPECT_EQ(fx.sequence.currentKey, c.key) << c.t;
    EXPECT_NEAR(fx.node.position.x, c.x, 1e-4) << c.t;
    EXPECT_EQ(fx.node.positionSets, 1) << c.t;
  }
}

TEST(AnimationSequence, SettingAlmostTheSameTEvaluatesOnce) {
  PositionFixture fx;
  fx.sequence.SetPosition(0);  // the first call always evaluates
  EXPECT_EQ(fx.node.positionSets, 1);
  fx.sequence.SetPosition(0.0009f);
  EXPECT_EQ(fx.node.positionSets, 1);
  // The distance is measured from the last evaluated position, 0, not from the skipped 0.0009.
  // Measured from the skipped value, the step would be only 0.0002, and a slow animation made of
  // tiny steps would never move.
  fx.sequence.SetPosition(0.0011f);
  EXPECT_EQ(fx.node.positionSets, 2);
  EXPECT_FLOAT_EQ(fx.sequence.position, 0.0011f);

  // End keys are set once; staying beyond them sets nothing more.
  fx.sequence.SetPosition(1);
  fx.sequence.SetPosition(1.5f);
  EXPECT_EQ(fx.node.positionSets, 3);
  // The sequence already holds key 9, so setting it again does nothing, and keys outside 0 to 9
  // are ignored rather than clamped: -1 doesn't jump back to key 0.
  fx.sequence.SetKey(9);
  fx.sequence.SetKey(10);
  fx.sequence.SetKey(-1);
  EXPECT_EQ(fx.node.positionSets, 3);
  fx.sequence.SetKey(2);
  EXPECT_EQ(fx.node.position.y, 20);

  // A detached node is no longer posed.
  fx.sequence.RemoveTarget(&fx.node);
  // The count of 4 comes from SetKey(2) above. Evaluating after the removal must leave it there.
  fx.sequence.SetPosition(0.5f);
  EXPECT_EQ(fx.node.positionSets, 4);
}

TEST(AnimationSequence, RotationAndTransformTracksPoseTheNode) {
  FakeNode turned, moved;
  AnimationSequenceClass sequence(0, 2);
  auto* rotation = new RotationTrackClass;
  auto* transform = new TransformTrackClass;
  // The two tracks turn in opposite directions at different rates, so a pose sent to the wrong
  // node shows up at once.
  for (int k = 0; k < ANIMATION_KEY_COUNT; ++k) {
    rotation->keys[k] = turnAboutUp(10.0f * k);
    transform->rotations[k] = turnAboutUp(-5.0f * k);
    transform->positions[k] = VectorClass{0, 0, float(k)};
  }
  rotation->nodeIndex = 0;
  transform->nodeIndex = 1;
  sequence.AddTrack(rotation);
  sequence.AddTrack(transform);
  AnimationNodeInterface* nodes[2] = {&turned, &moved};
  sequence.BindTargets([&](int i) { return nodes[i]; }, 2);

  // The rotation track lies between 40 and 50 degrees, the transform track between -20 and -25,
  // and its height between 4 and 5, hence 45, -22.5 and 4.5 below.
  sequence.SetPosition(0.5f);  // span 4, halfway
  expectSameMatrix(turned.orientation, glm::mat3_cast(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1))));
  expectSameMatrix(moved.orientation, glm::mat3_cast(glm::angleAxis(glm::radians(-22.5f), glm::vec3(0, 0, 1))));
  EXPECT_NEAR(moved.position.z, 4.5f, 1e-5);
  sequence.SetPosition(1);
  expectSameMatrix(turned.orientation, glm::mat3_cast(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1))));
  EXPECT_EQ(moved.position.z, 9);
}

TEST(AnimationSequence, TargetsOutsideTheNodeListStayEmpty) {
  FakeNode node;
  AnimationSequenceClass sequence(0, 2);
  // With two nodes the valid indices are 0 and 1, so these are the nearest values outside on
  // either side. The resolver must not be asked for them, and evaluation has to cope with the null
  // targets.
  for (int index : {-1, 2}) {
    auto* t = new PositionTrackClass;
    t->nodeIndex = index;
    sequence.AddTrack(t);
  }
  int asked = 0;
  sequence.BindTargets(
      [&](int) -> AnimationNodeInterface* {
        ++asked;
        return &node;
      },
      2);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(sequence.targets[0], nullptr);
  EXPECT_EQ(sequence.targets[1], nullptr);
  sequence.SetPosition(0.5f);
  EXPECT_EQ(node.positionSets, 0);
}

// A morph-target track of three vertices, base (i, 1, 2) from the mesh and targets (10 i, -1, 4).
struct MorphFixture {
  FakeNode node;
  AnimationSequenceClass sequence{0, 1};
  MorphTargetTrackClass* track = new MorphTargetTrackClass;
  // The count and format apply only to the node. The track keeps three vertices, so passing
  // another count produces a mismatch.
  explicit MorphFixture(int count = 3, int16_t format = 1) : node(count, format) {
    track->vertexCount = 3;
    // Placeholder positions of the right size. Binding overwrites them with the mesh's own
    // positions.
    track->base.assign(3, VectorClass{0, 0, 0});
    for (int i = 0; i < 3; ++i) track->targets.push_back(VectorClass{10.0f * i, -1, 4});
    sequence.AddTrack(track);
  }
  // Kept out of the constructor so that a test can alter the node, such as hiding it, before the
  // track is bound.
  void Bind() {
    sequence.BindTargets([this](int) { return &node; }, 1);
  }
};

TEST(AnimationMorph, TargetTrackBlendsFromTheBaseWithTheKeyWeight) {
  MorphFixture fx;
  fx.Bind();
  EXPECT_EQ(fx.node.bound, 1);
  EXPECT_EQ(fx.track->base[2].x, 2);  // the loaded model's positions became the base
  struct Case {
    float t, u;
  };
  // The weight runs evenly over the whole range, so u equals t. At t = 0.25 vertex 2 gets x = 2 *
  // 0.75 + 20 * 0.25 = 6.5, y = 0.75 - 0.25 = 0.5 and z = 1.5 + 1 = 2.5.
  for (Case c : {Case{0, 0}, Case{0.5f, 0.5f}, Case{0.25f, 0.25f}, Case{1, 1}, Case{2.0f / 9, 2.0f / 9}}) {
    fx.sequence.currentKey = -1;
    fx.sequence.SetPosition(c.t);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(fx.node.At(i).x, i * (1 - c.u) + 10 * i * c.u, 1e-5) << c.t;
      EXPECT_NEAR(fx.node.At(i).y, 1 * (1 - c.u) - 1 * c.u, 1e-5) << c.t;
      EXPECT_NEAR(fx.node.At(i).z, 2 * (1 - c.u) + 4 * c.u, 1e-5) << c.t;
      EXPECT_EQ(fx.node.At(i).nx, 0.5f);  // only the position moves
      EXPECT_EQ(fx.node.At(i).v, 0.75f);
    }
  }
  // One mark for each of the five cases: the mesh is reported changed once per evaluation, not
  // once per vertex.
  EXPECT_EQ(fx.node.changed, 5);
  // The ends are the lists exactly.
  fx.sequence.SetPosition(1);
  EXPECT_EQ(fx.node.At(1).x, 10);
  fx.sequence.SetPosition(-1);
  EXPECT_EQ(fx.node.At(1).x, 1);
}

TEST(AnimationMorph, MeshesItCannotActOnStayUnchanged) {
  struct Case {
    const char* what;
    int count;
    int16_t format;
    int visible;
  };
  // The counts miss the track's three vertices by one on either side. The last two cases have the
  // right count, so only the format or the visibility can stop the blend.
  const Case cases[] = {
      {"four vertices", 4, 1, 1},
      {"two vertices", 2, 1, 1},
      {"a colour format", 3, 4, 1},
      {"a hidden node", 3, 1, 0},
  };
  for (const Case& c : cases) {
    MorphFixture fx(c.count, c.format);
    fx.node.visible = c.visible;
    fx.Bind();
    // Taken after binding, so the comparison covers only what posing does.
    std::vector<Vertex1> before = fx.node.vertices;
    // One position inside a span and one at the end key, since both the blend and the exact end
    // list must leave the mesh alone.
    fx.sequence.SetPosition(0.5f);
    fx.sequence.SetPosition(1);
    EXPECT_EQ(memcmp(before.data(), fx.node.vertices.data(), before.size() * sizeof(Vertex1)), 0) << c.what;
    EXPECT_EQ(fx.node.changed, 0) << c.what;
  }
  // A node bound with another count is not bound at all.
  MorphFixture fx(4);
  fx.Bind();
  EXPECT_EQ(fx.node.bound, 0);
}

TEST(AnimationMorph, KeyTrackBlendsNeighbouringListsAndInstancesMorphTheirOwnCopy) {
  FakeNode loaded(2);
  AnimationSequenceClass sequence(1, 1);
  // Vertex 0 moves evenly along x, and vertex 1 along y with the square of the key, so the results
  // tell the vertices apart and reveal the span used.
  auto* track = new MorphKeyTrackClass;
  track->vertexCount = 2;
  for (int k = 0; k < ANIMATION_KEY_COUNT; ++k)
    track->keys[k] = {VectorClass{float(k), 0, 0}, VectorClass{0, float(k * k), 0}};
  sequence.AddTrack(track);
  sequence.BindTargets([&](int) { return &loaded; }, 1);

  FakeNode instance;
  instance.ShareVerticesOf(loaded);
  // The copy uses the same track objects but has its own targets and its own current position. It
  // doesn't own the tracks, so the original sequence must outlive it. Binding here is what gives
  // the instance its separate vertices.
  AnimationSequenceClass copy(sequence, [&](int) { return &instance; }, 1);
  EXPECT_EQ(copy.ownsTracks, 0);
  EXPECT_EQ(copy.tracks[0], track);
  EXPECT_NE(instance.mesh.vertices, loaded.mesh.vertices);

  copy.SetPosition(0.5f);  // span 4, f 0.5
  EXPECT_NEAR(instance.At(0).x, 4.5f, 1e-5);
  EXPECT_NEAR(instance.At(1).y, 16 + 9 * 0.5f, 1e-4);
  // 1/3 scaled by 9 is 3, give or take float rounding, so y may come from just beside key 3. That
  // is why 9 is checked with a tolerance.
  copy.SetPosition(1.0f / 3);  // span 3 at its start
  EXPECT_NEAR(instance.At(1).y, 9, 1e-4);
  EXPECT_EQ(loaded.At(1).x, 1);  // the loaded model's vertices are untouched
  EXPECT_EQ(loaded.At(1).y, 1);
  // Moving the original to its last key writes 81 to the loaded vertices only. The instance keeps
  // the 9 from its own last pose.
  sequence.SetPosition(1);
  EXPECT_EQ(loaded.At(1).y, 81);
  EXPECT_NEAR(instance.At(1).y, 9, 1e-4);
}

TEST(AnimationMorph, InstanceCopyKeepsTheLoadedBase) {
  MorphFixture fx;
  fx.Bind();
  FakeNode instance;
  instance.ShareVerticesOf(fx.node);
  // Pose the instance's (shared) vertices away from the base first.
  fx.sequence.SetPosition(1);
  AnimationSequenceClass copy(fx.sequence, [&](int) { return &instance; }, 1);
  EXPECT_EQ(copy.currentKey, 9);
  EXPECT_EQ(copy.position, 1);
  EXPECT_EQ(fx.track->base[1].x, 1);
}

// Swaps the global debug interface for a recorder while the body runs. An ASSERT failing inside
// the body only returns from that lambda, so the restore below still happens.
std::vector<std::string> readMessages(const std::function<void()>& body) {
  RecordingDebug dbg;  // keeps what shellPrintf reports
  DBGInterface* saved = g_Shell.dbg;
  g_Shell.dbg = &dbg;
  body();
  // Restored before the recorder goes out of scope, so the global never points to a destroyed
  // object.
  g_Shell.dbg = saved;
  return dbg.lines;
}

TEST(AnimationRead, EveryTypeReadsItsLayoutInFileOrder) {
  Bytes b;
  for (int k = 0; k < 10; ++k) b.Quat(turnAboutUp(float(k)));
  for (int k = 0; k < 10; ++k) b.Vec(VectorClass{float(k), 0.5f, -2});
  // Position and quaternion alternate key by key here, unlike the track's separate arrays in
  // memory.
  for (int k = 0; k < 10; ++k) b.Vec(VectorClass{0, 0, float(k)}).Quat(turnAboutUp(-float(k)));
  b.Int(2).Vec(VectorClass{1, 2, 3}).Vec(VectorClass{4, 5, 6});
  // A single count serves all ten lists that follow, one list per key.
  b.Int(1);
  for (int k = 0; k < 10; ++k) b.Vec(VectorClass{float(k), float(k), float(k)});
  b.Int(12345);  // left over: must not be consumed

  AnimationMemorySource file(b.data.data(), b.data.size());
  AnimationSequenceClass sequence(0, 5);
  int whole = 0;
  std::vector<std::string> messages = readMessages([&] {
    // The order must match the order of the bytes above, as each read starts where the last one
    // stopped. The type is also passed as the node index, to show that it is stored.
    for (int type : {1, 2, 3, 4, 8}) {
      ASSERT_NE(sequence.ReadTrack(type, type, &file, &whole), nullptr);
      EXPECT_EQ(whole, 1) << type;
    }
    EXPECT_EQ(sequence.ReadTrack(5, 0, &file, &whole), nullptr);  // unknown: none made, nothing read
  });
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(sequence.tracks.size(), 5u);
  // The four bytes of the trailing integer. A track reading too much or too little, or the unknown
  // type consuming anything, would change this.
  EXPECT_EQ(file.Remaining(), 4u);

  // The casts are unchecked: each index below relies on the order of types in the reading loop.
  auto* rotation = static_cast<RotationTrackClass*>(sequence.tracks[0]);
  EXPECT_EQ(rotation->type, 1);
  EXPECT_EQ(rotation->nodeIndex, 1);
  EXPECT_EQ(rotation->keys[7].z, turnAboutUp(7).z);
  auto* position = static_cast<PositionTrackClass*>(sequence.tracks[1]);
  EXPECT_EQ(position->keys[9].x, 9);
  auto* transform = static_cast<TransformTrackClass*>(sequence.tracks[2]);
  EXPECT_EQ(transform->positions[4].z, 4);
  EXPECT_EQ(transform->rotations[4].z, turnAboutUp(-4).z);
  auto* target = static_cast<MorphTargetTrackClass*>(sequence.tracks[3]);
  EXPECT_EQ(target->vertexCount, 2);
  EXPECT_EQ(target->targets[1].z, 6);
  // The base is sized to the count on reading, before any node is bound.
  EXPECT_EQ(target->base.size(), 2u);
  auto* keys = static_cast<MorphKeyTrackClass*>(sequence.tracks[4]);
  EXPECT_EQ(keys->vertexCount, 1);
  EXPECT_EQ(keys->keys[8][0].y, 8);
}

TEST(AnimationRead, ShortOrBrokenMorphListsAreReportedAndKeepWhatWasRead) {
  const std::string message = "...error reading mesh animation list!!";
  struct Case {
    const char* what;
    int type;
    Bytes bytes;
    size_t lists;  // lists of the key track holding data
  };
  Bytes shortTarget;
  shortTarget.Int(3).Vec(VectorClass{1, 1, 1});
  Bytes shortKeys;
  // Two complete lists of one vertex, then a lone x of 3 for the third. That fragment must be
  // dropped, so the third list reads as zero and not as 3.
  shortKeys.Int(1).Vec(VectorClass{1, 1, 1}).Vec(VectorClass{2, 2, 2}).Float(3);
  Bytes negative;
  negative.Int(-5);
  Bytes huge;
  // Mesh vertex counts are 16-bit, at most 32767, so this has to be rejected before anything is
  // allocated for it.
  huge.Int(0x7fffffff);
  Bytes none;
  const Case cases[] = {
      {"short target list", 4, shortTarget, 0}, {"short key lists", 8, shortKeys, 2},
      {"negative count", 4, negative, 0},       {"count no mesh can have", 8, huge, 0},
      {"no count", 4, none, 0},
  };
  for (const Case& c : cases) {
    AnimationMemorySource file(c.bytes.data.data(), c.bytes.data.size());
    AnimationSequenceClass sequence(0, 1);
    // Starts at 1 so that the 0 expected below can only have been written by ReadTrack.
    int whole = 1;
    std::vector<std::string> messages = readMessages([&] { sequence.ReadTrack(c.type, 0, &file, &whole); });
    EXPECT_EQ(whole, 0) << c.what;
    ASSERT_EQ(messages.size(), 1u) << c.what;
    EXPECT_EQ(messages[0], message);
    ASSERT_EQ(sequence.tracks.size(), 1u) << c.what;  // the reader goes on with what was read
    if (c.type == 8) {
      auto* keys = static_cast<MorphKeyTrackClass*>(sequence.tracks[0]);
      // Only the short key track has lists to look into. The rejected count leaves none that could
      // be indexed.
      if (c.lists) {
        EXPECT_EQ(keys->keys[1][0].x, 2) << c.what;
        EXPECT_EQ(keys->keys[2][0].x, 0) << c.what;  // the unread lists are zero
      }
    }
  }
  // A count of zero is a whole, empty list.
  Bytes ok;
  ok.Int(0);
  AnimationMemorySource file(ok.data.data(), ok.data.size());
  AnimationSequenceClass sequence(0, 1);
  // Starts at 0 here, the reverse of the failing cases, so success has to be written too.
  int whole = 0;
  sequence.ReadTrack(4, 0, &file, &whole);
  EXPECT_EQ(whole, 1);
}

TEST(AnimationRead, NodeFlagsSelectTrackTypesInFileOrder) {
  struct Case {
    int flags;
    std::vector<int> types;
  };
  // Flags 1 and 2 together select the single type 3, not types 1 and 2, while 4 and 8 each add a
  // track of their own. So 3 | 4 | 8 gives the longest list, three types.
  const Case cases[] = {
      {0, {}}, {1, {1}}, {2, {2}}, {3, {3}}, {4, {4}}, {8, {8}}, {1 | 4, {1, 4}}, {3 | 4 | 8, {3, 4, 8}},
  };
  for (const Case& c : cases) {
    // Three entries are enough, as at most one of types 1 to 3 is joined by types 4 and 8.
    int types[3] = {};
    int n = animTrackTypesOfFlags(c.flags, types);
    EXPECT_EQ(std::vector<int>(types, types + n), c.types) << c.flags;
  }
  // Flag sums such as 5 and 9 are not types: they have to be split into types first, and creating
  // a track from them yields null.
  for (int type : {0, 5, 6, 7, 9, -1}) EXPECT_EQ(animCreateTrack(type), nullptr) << type;
}

}  // namespace
