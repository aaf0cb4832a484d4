// Binding a type: the ground attitude against numpy.polyfit, the component order against
// Python's stable sort, tables read in degrees against numpy.interp, the model binding on a
// small stand-in model, and the light batch's fixed pattern.
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "AircraftModule.h"
#include "AircraftTestSupport.h"
#include "MeshData.h"
#include "NullFakes.h"
#include "NullModel.h"
#include "ObjectWorld.h"
#include "Text.h"
#include "TypeBinding.h"

namespace {

using BindingTest = AircraftDataTest;

// Fills in by hand the few gear fields the ground fit tests use, since no file is read here. The
// new record goes straight into the component's system list, which holds the pointer from then on,
// so callers must not delete it.
LandingGearDataClass* addGear(AircraftComponentDataClass* c, float y, float z, float radius, float stroke) {
  auto* g = new LandingGearDataClass;
  g->type = SYS_LANDING_GEAR;
  g->deployedCentre = {0, y, z};
  g->rollingRadius = radius;
  g->shockStroke = stroke;
  c->systems.Add(g);
  return g;
}

// Each row holds a count n, then n pairs of y and z, then the pitch and height Python computed for
// those points.
TEST_F(BindingTest, GroundAttitudeAgainstNumpyPolyfit) {
  auto rows = referenceLines("groundfit.txt");
  // A reference file that cannot be opened gives an empty list, and the loop would then pass
  // without checking anything. Requiring more than ten rows stops that.
  ASSERT_GT(rows.size(), 10u);
  for (const std::string& row : rows) {
    std::istringstream in(row);
    int n = 0;
    in >> n;
    std::vector<float> y(n), z(n);
    for (int i = 0; i < n; ++i) in >> y[i] >> z[i];
    double pitch = 0, height = 0;
    in >> pitch >> height;
    GroundAttitude a = acftFitGroundAttitude(y.data(), z.data(), n);
    EXPECT_NEAR(pitch, a.pitch, 2e-6) << row;
    EXPECT_NEAR(height, a.height, 2e-5) << row;
  }
  // numpy.polyfit's first line is the two gears (2, -1.5) and (-4, -2.1).
  GroundAttitude two = acftFitGroundAttitude(std::vector<float>{2, -4}.data(), std::vector<float>{-1.5f, -2.1f}.data(), 2);
  // The line through the two points has the slope (-1.5 + 2.1) / (2 + 4) = 0.1, and the pitch is
  // minus its arctangent, -0.0997.
  EXPECT_NEAR(-0.0997, two.pitch, 5e-5);
  // The line meets y = 0 at z = -1.7. The height is the perpendicular distance from the origin to
  // the line, not that drop: 1.7 * cos(0.0997) = 1.6916.
  EXPECT_NEAR(1.6916, two.height, 5e-5);
}

TEST_F(BindingTest, GroundAttitudeOfATypesGear) {
  struct Case {
    std::vector<std::array<float, 2>> gears;  // deployed wheel centre y, z
    bool pitchGiven;
    float pitch, height;
  } cases[] = {
      {{{2, -1.5f}, {-4, -2.1f}}, false, -0.0997f, 1.6916f},
      {{{2, -1.5f}, {-4, -2.1f}}, true, 0.05f, 1.6916f},  // the file's angle, the fitted height
      {{{1, -1.5f}}, false, 0, 1.5f},
      {{{-1, -1.2f}, {-1, -1.6f}, {-1, -1.4f}}, false, 0, 1.4f},  // one forward position: level, the mean
      {{{3, 0.0f}, {-2, 0.0f}}, false, 0, 0},                      // centres never measured
  };
  // Every case gets a type of its own with one component that carries all the gears, so no flag or
  // contact count leaks from one case to the next.
  for (const Case& k : cases) {
    AircraftTypeClass t;
    t.components = new AircraftComponentDataClass[1];
    t.componentCount = 1;
    t.components[0].index = 0;
    // Radius and stroke cancel: the contact z is the centre's z.
    for (auto [y, z] : k.gears) addGear(&t.components[0], y, z, 0.2f, 0.4f);
    // Set by hand to match the gears just added, because no reader has counted them.
    t.gearContactCount = int16_t(k.gears.size());
    // With the flag set, the given angle must survive the fit. The height is still the one that
    // belongs to the fitted -0.0997, so 1.6916 is expected in both of the first two cases.
    if (k.pitchGiven) {
      t.typeFlags |= TYPE_GROUND_PITCH_GIVEN;
      t.groundPitch = 0.05f;
    }
    acftComputeGroundAttitude(&t);
    EXPECT_NEAR(k.pitch, t.groundPitch, 5e-5) << k.gears.size();
    EXPECT_NEAR(k.height, t.groundHeight, 5e-5) << k.gears.size();
  }
  // Without contact gear: the lowest component extent, never below the ground.
  AircraftTypeClass t;
  t.components = new AircraftComponentDataClass[2];
  t.componentCount = 2;
  t.components[0].index = 0;
  t.components[0].boxMin = {0, 0, -0.8f};
  t.components[1].index = 1;
  // This component lies wholly above the origin and must not win: the height comes from the lowest
  // extent, -0.8, with its sign turned.
  t.components[1].boxMin = {0, 0, 0.3f};
  acftComputeGroundAttitude(&t);
  EXPECT_FLOAT_EQ(0.8f, t.groundHeight);
}

// A row holds n, then n centres as x y z, then three groups of one separator word and n component
// indices. The groups stand in the order y, x, z.
TEST_F(BindingTest, ComponentOrderAgainstPythonsStableSort) {
  auto rows = referenceLines("order.txt");
  ASSERT_GT(rows.size(), 10u);
  for (const std::string& row : rows) {
    std::istringstream in(row);
    int n = 0;
    in >> n;
    AircraftTypeClass t;
    t.components = new AircraftComponentDataClass[n];
    t.componentCount = n;
    for (int i = 0; i < n; ++i) {
      t.components[i].index = i;
      in >> t.components[i].centre.x >> t.components[i].centre.y >> t.components[i].centre.z;
    }
    acftBuildComponentOrder(&t);
    // This order must follow the groups in the file, because the stream is read straight through
    // and never rewound.
    for (int table : {ORDER_Y_ASCENDING, ORDER_X_ASCENDING, ORDER_Z_ASCENDING}) {
      // Swallows the separator word in front of each group; without this the first index would
      // fail to parse.
      std::string bar;
      in >> bar;
      std::vector<int> want(n);
      for (int& w : want) in >> w;
      const int reversed = table == ORDER_Y_ASCENDING ? ORDER_Y_DESCENDING
                           : table == ORDER_X_ASCENDING ? ORDER_X_DESCENDING
                                                        : ORDER_Z_DESCENDING;
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(want[i], t.componentOrder[table][i]) << row << " table " << table << " at " << i;
        // The descending table is the exact mirror of the ascending one, not a second stable sort.
        // With the ascending order 2, 0, 1 it must be 1, 0, 2, so components with equal centres
        // come out with the later one first.
        EXPECT_EQ(want[n - 1 - i], t.componentOrder[reversed][i]) << row;
      }
      // Slots past the component count hold -1, so a walk over the table can tell where the order
      // ends.
      for (int i = n; i < ACFT_MAX_COMPONENTS; ++i) EXPECT_EQ(-1, t.componentOrder[table][i]);
    }
  }
}

TEST_F(BindingTest, TablesWrittenInDegreesAgainstNumpyInterp) {
  auto rows = referenceLines("tables.txt");
  ASSERT_GT(rows.size(), 5u);
  for (const std::string& row : rows) {
    std::istringstream in(row);
    int n = 0;
    float delta = 0, start = 0;
    std::string values, bar;
    in >> n >> delta >> start >> values >> bar;
    // The values column is passed on as it was read, so it must be a single word without spaces in
    // the reference file. The keys are built per row, which sends the table through the real
    // reader instead of filling it directly.
    auto ini = iniFromText("[S]\nCmdcAlphaTableNumData=" + std::to_string(n) + "\nCmdcAlphaTableDeltaX=" +
                           std::to_string(delta) + "\nCmdcAlphaTableStartX=" + std::to_string(start) +
                           "\nCmdcAlphaTableData=" + values + "\nMaxDeflection=10\n");
    AcftReadContext c = Context(*ini);
    SystemDataClass* r = acftReadSystemRecord(c, "S", SYS_CONTROL_SURFACE);
    ASSERT_TRUE(r);
    const LookupTable1DClass& table = static_cast<ControlSurfaceDataClass*>(r)->pitchTable;
    // The rest of the row is pairs of x and expected value, read until the stream runs out.
    for (double x, want; in >> x >> want;) EXPECT_NEAR(want, table.Interpolate(float(x)), 2e-5) << row << " at " << x;
    // Must stay behind the loop, because the table is a reference into this record.
    acftDeleteSystemRecord(r);
  }
}

// A model of named nodes at fixed offsets, with the animations asked for.
class StandInModel final : public NullModel {
 public:
  struct Node {
    std::string name;
    VectorClass offset;
  };
  std::vector<Node> nodes;
  std::vector<int> animations;
  MaterialClass material{};
  // The position in the list is the node id, so the order of the nodes in a test fixes the ids it
  // expects.
  int FindNode(const char* name) override {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (strEqual(nodes[i].name.c_str(), name, 0)) return int(i);
    return -1;
  }
  // For an unknown node the output is left untouched, so the caller sees whatever it had put
  // there.
  void GetNodeOffset(int node, VectorClass* out) override {
    if (node >= 0 && node < int(nodes.size())) *out = nodes[size_t(node)].offset;
  }
  // With no rotation anywhere, the expected positions are plain sums and differences of the node
  // offsets.
  void GetNodeOrientation(int, MatrixClass* out) override { *out = MatrixClass::Identity(); }
  void GetNodeWorldOrientation(int, MatrixClass* out) override { *out = MatrixClass::Identity(); }
  int HasAnimation(int sequence) override {
    for (int a : animations)
      if (a == sequence) return 1;
    return 0;
  }
  // All nodes share one material, so a test can see a replacement without asking which node was
  // changed.
  MaterialClass* GetNodeMaterial(int node) override { return node >= 0 ? &material : nullptr; }
};

class StandInGFX final : public NullGFX {
 public:
  explicit StandInGFX(StandInModel* m) : model(m) {}
  int gfxLoadModel(const char* name, const char*, int) override { return strEqual(name, "Bird", 0) ? 0 : -1; }
  ModelClass* gfxGetModel(int id) override { return id == 0 ? model : nullptr; }
  int gfxFindModelNode(int id, const char* name) override { return id == 0 ? model->FindNode(name) : -1; }
  // Counts the calls and returns the count, so successive calls get the ids 1, 2 and so on.
  int gfxPrepareMaterial(MaterialClass*) override { return ++prepared; }
  StandInModel* model;
  int prepared = 0;
};

// Reads a whole type from text and binds it to the model below. Node ids follow the list: Body is
// 0, the wheels 1 to 3, Burner 4, Yaw 5 and Pitch 6.
TEST_F(BindingTest, BindingOnAStandInModel) {
  StandInModel model;
  model.nodes = {{"Body", {0, 0, 0}},          {"WheelA", {1, 2, -1}},       {"WheelB", {-1, 2, -1}},
                 {"WheelC", {0, 3, -1}},       {"Burner", {0, -5, 0}},       {"Yaw", {0, -3, 1}},
                 {"Pitch", {0, -3, 1.5f}}};
  model.animations = {0};
  StandInGFX gfx(&model);
  g_ObjWorld = {};
  g_ObjWorld.gfx = &gfx;
  // An easily recognised value: finding 0.75 on the model's material later proves that this one
  // was copied there.
  g_ListSettings.afterburnerMaterial.m_Ambient[0] = 0.75f;
  g_ListSettings.afterburnerMaterialRead = 1;

  AircraftTypeClass t;
  std::strcpy(t.name, "Bird");
  auto ini = iniFromText(
      "[AircraftData]\nEmptyMass=3000\nCGPosition=0,1,0\nComponent[001]=Body\n"
      "[Body]\nModelNodeName=Body\nSystemName[001]=Gear\nSystemName[002]=Jet\nSystemName[003]=Gun\n"
      "SystemName[004]=Turret\nSystemName[005]=Orphan\n"
      "[Gear]\nSystemType=LANDING_GEAR\nRetractable=TRUE\nAnimationID=1\nShockAnimationID=3\n"
      "WheelNodeName001=WheelA\nWheelNodeName002=WheelB\nWheelNodeName003=WheelC\nWheelNodeName004=WheelD\n"
      "WheelNodeName005=WheelE\n"
      "[Jet]\nSystemType=JET_ENGINE\nHasAfterburner=TRUE\nAfterburnerNodeName=Burner\nIdleThrottle=0\n"
      "CruiseThrottle=0.3\nMilThrottle=0.6\nMaxThrottle=0.8\nFullABThrottle=1\n"
      "[Gun]\nSystemType=FLEXIBLE_GUN\nGunnerID=1\nMuzzlePosition=0,-2,1.5\n"
      "[Orphan]\nSystemType=FLEXIBLE_GUN\nGunnerID=7\nMuzzlePosition=0,-2,1.5\n"
      "[Turret]\nSystemType=GUNNER_STATION\nGunnerID=1\nYawModelNodeName=Yaw\nPitchModelNodeName=Pitch\n");
  // Reading comes first and must succeed, since the binding looks up the node names that the
  // reader stored.
  ASSERT_EQ(1, acftReadAircraftData(*ini, &t));
  acftLoadType(&t);
  EXPECT_EQ(0, t.modelId);
  EXPECT_EQ(1, t.bound);
  EXPECT_EQ(0, t.components[0].nodeId);
  auto sys = [&](int i) { return static_cast<SystemDataClass*>(t.components[0].systems.GetAt(i)); };

  auto* gear = static_cast<LandingGearDataClass*>(sys(0));
  EXPECT_EQ(3, gear->wheelCount) << "five names, three nodes";
  // The file counts animations from 1 and the model from 0. AnimationID=1 becomes sequence 0,
  // which the model has; ShockAnimationID=3 becomes 2, which it lacks.
  EXPECT_EQ(0, gear->animationIndex);
  EXPECT_EQ(-1, gear->shockAnimationIndex) << "the model lacks the sequence";
  EXPECT_FLOAT_EQ(0, gear->deployedCentre.x);
  // The three wheels have y = 2, 2 and 3, a mean of 7/3, and the centre of gravity at y = 1 is
  // taken off.
  EXPECT_FLOAT_EQ(7.0f / 3 - 1, gear->deployedCentre.y) << "the wheels' mean, relative to the CG";
  EXPECT_FLOAT_EQ(-1, gear->centre.z);

  auto* jet = static_cast<JetEngineDataClass*>(sys(1));
  EXPECT_EQ(4, jet->afterburnerNodeId);
  EXPECT_FLOAT_EQ(0.75f, model.material.m_Ambient[0]) << "the afterburner node's material replaced";
  EXPECT_EQ(1, gfx.prepared);
  EXPECT_TRUE(jet->engineFlags & ENGINE_THRUST_ALONG_Y);

  auto* gun = static_cast<FlexibleGunDataClass*>(sys(2));
  // The yaw node's y of -3 less the centre of gravity's 1.
  EXPECT_FLOAT_EQ(-4, gun->yawPivotPosition.y);
  // Measured from the yaw pivot, not from the centre of gravity: 1.5 - 1 = 0.5.
  EXPECT_FLOAT_EQ(0.5f, gun->pitchPivotOffset.z);
  // The muzzle relative to the pitch pivot: -2 - (-3) = 1 in y and 1.5 - 1.5 = 0 in z. The gun is
  // listed before its turret, so the two can only be joined by GunnerID once all systems have been
  // read.
  EXPECT_FLOAT_EQ(1, gun->muzzleOffset.y);
  EXPECT_FLOAT_EQ(0, gun->muzzleOffset.z);
  EXPECT_EQ(-1, gun->gunTypeIndex) << "no bullet type list yet";
  auto* orphan = static_cast<FlexibleGunDataClass*>(sys(4));
  EXPECT_FLOAT_EQ(orphan->muzzlePosition.y, orphan->muzzleOffset.y) << "no gunner of its id";
  EXPECT_FLOAT_EQ(orphan->muzzlePosition.z, orphan->muzzleOffset.z);
  // The world still points at the local graphics object, so it is cleared before that goes out of
  // scope.
  g_ObjWorld = {};
}

TEST(LightBatch, TheFixedQuadPattern) {
  struct Case {
    // In each case the expected count is one less than the whole quads that fit both buffers. 16
    // vertices hold four quads and 30 indices hold five, so three are expected.
    int vertices, indices, quads;
  } cases[] = {{4, 12, 0}, {8, 12, 1}, {16, 30, 3}, {64, 600, 15}, {12, 6, 0}};
  for (const Case& k : cases) {
    std::vector<ColorVertex> vertices(size_t(k.vertices));
    // 0xFFFF marks an index that was never written; no case has enough vertices for it to be a
    // real one.
    std::vector<uint16_t> indices(size_t(k.indices), 0xFFFF);
    for (ColorVertex& v : vertices) v.uv[0] = v.uv[1] = -1;
    MeshData data{};
    data.vertices = vertices.data();
    data.indices = indices.data();
    acftFillLightBatchPattern(&data, k.vertices, k.indices);
    int filled = 0;
    for (int q = 0; q * 6 + 5 < k.indices && q * 4 + 3 < k.vertices; ++q) {
      if (indices[size_t(q * 6)] == 0xFFFF) break;
      const uint16_t b = uint16_t(4 * q);
      // Two triangles that share the diagonal from corner 0 to corner 2. The second quad, for
      // example, is 4, 5, 6 and 4, 6, 7.
      const uint16_t want[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
      EXPECT_EQ(0, std::memcmp(want, &indices[size_t(q * 6)], sizeof want));
      EXPECT_EQ(1, vertices[size_t(4 * q + 2)].uv[0]);
      EXPECT_EQ(1, vertices[size_t(4 * q + 2)].uv[1]);
      EXPECT_EQ(0, vertices[size_t(4 * q + 3)].uv[0]);
      ++filled;
    }
    EXPECT_EQ(k.quads, filled) << k.vertices << " vertices, " << k.indices << " indices";
  }
}

}  // namespace
