// The mission world at mission start and while it runs: placement of the targets' models and
// objects, the model swaps of damage, activation by the player's distance, the air-defence
// levels, the runway for the wind and the drawing of targets and airfield lights, against a
// recording renderer, particle system and object manager.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MeshData.h"
#include "MissionControl.h"
#include "MissionTestSupport.h"
#include "MissionWords.h"
#include "MissionWorld.h"
#include "NullCamera.h"
#include "NullMesh.h"
#include "NullModel.h"
#include "RunTestSupport.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/pts.h"

namespace {

using missiontest::kEnemy;
using missiontest::kFriendly;
using missiontest::ScriptedRND;

constexpr float kDeg = 3.14159265f / 180.0f;

const char* const kTypes =
    "[TargetType001]\nName=Runway\nTargetType=LARGE_RUNWAY\nFlatObject=TRUE\n"
    "[TargetType002]\nName=Shed\nTargetType=WAREHOUSE\nModelName=Shed\nDamagedModel=ShedHit\n"
    "DestroyedModel=ShedRuin\nDestroyedEffect=Fire\nDamagePoint=1\nMaxVisibleDist=5000\n"
    "[TargetType003]\nName=Gun\nTargetType=AAA\nMaxVisibleDist=3000\n"
    "[TargetType004]\nName=Tower\nTargetType=WAREHOUSE\nModelName=Tower\nMaxVisibleDist=5000\n"
    "[TargetType005]\nName=Radar\nTargetType=SAM_RADAR\n"
    "[TargetType006]\nName=Launcher\nTargetType=SAM_LAUNCHER\n";

// The base's targets follow the runway (heading 90): offset (0, -300) turns to (-300, 0).
const char* const kTargets =
    "[TargetArea001]\nName=Base\nPosition=24000,20000\nAlignment=FRIENDLY\nAirfieldDataFile=Base.ini\n"
    "Target[001].Type=Runway\nTarget[001].Heading=90\n"
    "Target[002].Type=Shed\nTarget[002].Offset=0,-300\n"
    "Target[003].Type=Gun\nTarget[003].Offset=0,500\n"
    "[TargetArea002]\nName=Site\nPosition=60000,20000\nAlignment=ENEMY\n"
    "Target[001].Type=Radar\nTarget[002].Type=Launcher\nTarget[003].Type=Gun\nTarget[004].Type=Gun\n"
    "[TargetArea003]\nName=Later\nPosition=30000,30000\nAlignment=FRIENDLY\nActiveDate=1/1/1990\n"
    "Target[001].Type=Tower\n";

const char* const kBase =
    "[Runway001]\nHeading=0\nLength=2000\nWidth=60\n"
    "[Heading09]\nDRMModel=BaseField\n"
    "[LightSet001]\nLightOn=0.35\nColor=1,0.5,0.25\nHeight=2\nSize=1\nPrefix=Edge\nEdge01=0,-900\nEdge02=0,900\n";

class RecordingModel : public NullModel {
 public:
  explicit RecordingModel(int m) : model(m) {}
  void SetOrientation(const MatrixClass* m) override { orientation = *m; }
  void GetOrientation(MatrixClass* out) override { *out = orientation; }
  void GetBoundingBox(BoundingBoxClass* out) override { *out = {{10, 20, 8}, {-10, -20, 0}}; }
  void AddToSceneAt(const VectorClass* p) override { drawnAt.push_back(*p); }
  int model;
  MatrixClass orientation = MatrixClass::Identity();
  std::vector<VectorClass> drawnAt;
};

class RecordingMesh : public NullMesh {
 public:
  RecordingMesh(int vertices, int indices) : v(static_cast<size_t>(vertices)), i(static_cast<size_t>(indices)) {
    data.vertexCount = static_cast<int16_t>(vertices);
    data.indexCount = static_cast<int16_t>(indices);
    data.vertices = v.data();
    data.indices = i.data();
  }
  void AddToScene() override { ++added; }
  std::vector<ColorVertex> v;
  std::vector<uint16_t> i;
  int added = 0;
};

class RecordingGFX : public NullGFX {
 public:
  int gfxLoadModel(const char* name, const char*, int) override {
    loads.push_back(name);
    for (size_t n = 0; n < known.size(); ++n)
      if (known[n] == name) return static_cast<int>(n);
    return -1;
  }
  void gfxUnloadModel(int model) override { unloaded.push_back(model); }
  ModelClass* gfxCreateModelInstance(int model) override {
    instances.push_back(std::make_unique<RecordingModel>(model));
    return instances.back().get();
  }
  void gfxReleaseModelInstance(ModelClass** m) override {
    if (m && *m) released.push_back(static_cast<RecordingModel*>(*m)->model);
    if (m) *m = nullptr;
  }
  MeshClass* gfxCreateMesh(int vertices, int indices, int format) override {
    meshFormats.push_back(format);
    meshes.push_back(std::make_unique<RecordingMesh>(vertices, indices));
    return meshes.back().get();
  }
  void gfxReleaseMesh(MeshClass** m) override {
    if (m) *m = nullptr;
  }
  CameraClass* gfxGetCurrentCamera() override { return &camera; }
  RecordingModel* Live(int model) {
    for (auto& m : instances)
      if (m->model == model && std::count(released.begin(), released.end(), model) == 0) return m.get();
    return nullptr;
  }
  std::vector<std::string> known = {"Shed", "ShedHit", "ShedRuin", "Tower", "BaseField"};
  std::vector<std::string> loads;
  std::vector<int> unloaded, released, meshFormats;
  std::vector<std::unique_ptr<RecordingModel>> instances;
  std::vector<std::unique_ptr<RecordingMesh>> meshes;
  NullCamera camera;
};

class RecordingPTS : public NullPTS {
 public:
  int ptsGetEffectId(const char* name) override { return strEqual(name, "Fire", 0) ? 7 : -1; }
  void ptsCreateEffect(int* handle, int id, const ParticleEffectParams* p, float) override {
    effects.push_back({id, p->position[0], p->position[1]});
    if (handle) *handle = 1;
  }
  struct Effect {
    int id;
    double x, y;
  };
  std::vector<Effect> effects;
};

class FixedENV : public NullENV {
 public:
  float envGetLightLevel() override { return light; }
  float envGetWindDirection() override { return 0.0f; }
  float light = 1.0f;
};

// The renderer's calls in one sequence: texture paths, model loads and instances.
class SequenceGFX : public RecordingGFX {
 public:
  void gfxAddTexturePath(const char* directory) override { calls.push_back(std::string("path ") + directory); }
  void gfxClearTexturePaths() override { calls.push_back("clear"); }
  int gfxLoadModel(const char* name, const char* folder, int flags) override {
    calls.push_back(std::string("load ") + name);
    return RecordingGFX::gfxLoadModel(name, folder, flags);
  }
  size_t At(const std::string& call) const {
    return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
  }
  std::vector<std::string> calls;
};

// A ground object as the manager makes it: active, with the record's flags; its radius and
// where the editor puts and turns it.
class FakeUnit : public BaseObjectClass, public ObjectCombatClass, public ObjectMotionClass {
 public:
  explicit FakeUnit(int flags) {
    m_Active = 1;
    m_Flags = flags;
  }
  int GetInterface(int kind, void** out) override {
    if (!out) return 0;
    *out = kind == OBJECT_KIND_COMBAT   ? static_cast<void*>(static_cast<ObjectCombatClass*>(this))
           : kind == OBJECT_KIND_MOTION ? static_cast<void*>(static_cast<ObjectMotionClass*>(this))
                                        : nullptr;
    return *out ? 1 : BaseObjectClass::GetInterface(kind, out);
  }
  int IsAlive() override { return 1; }
  float GetRadius() override { return 6.5f; }
  int IsPointInside(const PositionClass*) override { return 0; }
  int IntersectSegment(const PositionClass*, const PositionClass*, PositionClass*) override { return 0; }
  int HitsSegment(const PositionClass*, const PositionClass*) override { return 0; }
  int ReportCollision(int, float, int) override { return 0; }
  void NotifyKilledBy(int) override {}
  void ClearTarget() override {}
  int GetTargetID() override { return -1; }
  float GetTargetValue() override { return 0; }
  void GetPosition(PositionClass* out) override { *out = position; }
  void GetVelocity(VectorClass* out) override { *out = {}; }
  void GetOrientation(MatrixClass* out) override { *out = MatrixClass::Identity(); }
  void GetForward(VectorClass* out) override { *out = {0, 1, 0}; }
  void GetAngles(VectorClass* out) override { *out = angles; }
  void SetPosition(const PositionClass* p) override { position = *p; }
  void SetVelocity(const VectorClass*) override {}
  void SetOrientation(const MatrixClass*) override {}
  void SetAngles(const VectorClass* a) override { angles = *a; }
  PositionClass position{};
  VectorClass angles{0.1f, 0, 0};
};

class PlacingOBJ : public missiontest::FakeOBJ {
 public:
  int objCreateObject(int, int, void* record) override {
    if (refuse) return -1;
    auto* r = static_cast<LandunitCreationRecord*>(record);
    records.push_back(*r);
    units.push_back(std::make_unique<FakeUnit>(r->flags));
    return 500 + static_cast<int>(units.size()) - 1;
  }
  BaseObjectClass* objGetObject(int id) override {
    size_t n = static_cast<size_t>(id - 500);
    return id >= 500 && n < units.size() ? units[n].get() : nullptr;
  }
  void objRemoveObject(int id) override { removed.push_back(id); }
  int refuse = 0;  // as a client's manager does: the host makes the ground objects
  std::vector<LandunitCreationRecord> records;
  std::vector<std::unique_ptr<FakeUnit>> units;
  std::vector<int> removed;
};

// Level ground at 12 m, which a segment meets where it crosses that height.
class TerrainAt : public missiontest::FakeTER {
 public:
  float terGetHeight(double, double) override { return 12.0f; }
  int terIntersectSegment(const PositionClass* a, const PositionClass* b, TerrainHit* hit) override {
    if ((a->z - 12.0) * (b->z - 12.0) > 0 || a->z == b->z) return 1;
    const double t = (a->z - 12.0) / (a->z - b->z);
    *hit = TerrainHit{{a->x + t * (b->x - a->x), a->y + t * (b->y - a->y), 12.0}, {0, 0, 1}, float(t)};
    return 0;
  }
};

// The player flies for the friendly side.
class FriendlyManager : public MissionControlClass {
 public:
  FriendlyManager() { m_PlayerSide = kFriendly; }
};

class WorldPlacementTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    g_Mission.obj = &placing;
    g_Mission.ter = &terrain;
    g_Mission.gfx = &gfx;
    g_Mission.pts = &pts;
    g_Mission.env = &env;
    g_Mission.flags.ground = 0x2;
    g_Mission.flags.asleep = 0x8;
    g_Mission.flags.targetable = 0x10;
    // The ground types: a static and a mobile gun for each side (nations unknown: any side).
    groundTypes.names = {"Tykki", "Liikkuva", "Tutka", "Lavetti"};
    LandunitTypeClass* t = nullptr;
    const int roles[] = {LANDUNIT_STATIC_AAA, LANDUNIT_MOBILE_AAA, LANDUNIT_SAM_RADAR, LANDUNIT_STATIC_SAM};
    for (int i = 0; i < 4; ++i) {
      groundTypes.GetType(i, &t);
      t->mission.role = static_cast<int16_t>(roles[i]);
      strCopy(t->detect.networkType, "Kehä", sizeof t->detect.networkType);
    }
    Write("Types.ini", kTypes);
    Write("Targets.ini", kTargets);
    Write("Base.ini", kBase);
    terrain.SetFiles(dir.Path(), "Targets.ini", "Types.ini", "");
    manager = std::make_unique<FriendlyManager>();
    g_Mission.manager = manager.get();
    World().LoadTerrainTargets("Test");
    ASSERT_EQ(3, World().GetTargetAreaCount());
    ScriptedRND rnd({0.0f});
    World().SetMissionDate(DateClass{}.Set(1975, 1, 1));
  }
  void TearDown() override {
    World().UnloadTargetObjects();
    World().FreeTargetData();
    World().ReleaseSpareBlocks();
    manager.reset();
    MissionTest::TearDown();
  }
  MissionWorldClass& World() { return manager->World(); }
  TargetClass* Target(int area, int n) { return World().GetTargetArea(area)->GetTarget(n); }
  void PlayerAt(double x, double y) {
    g_Mission.playerPosition[0] = x;
    g_Mission.playerPosition[1] = y;
  }

  PlacingOBJ placing;
  TerrainAt terrain;
  RecordingGFX gfx;
  RecordingPTS pts;
  FixedENV env;
  std::unique_ptr<MissionControlClass> manager;
};

TEST_F(WorldPlacementTest, PlacementLoadsTheUsedTypesAndGivesEachTargetItsModelOrObject) {
  {
    // Draws of 0.9: guns stay static ones.
    ScriptedRND rnd({0.9f});
    World().LoadTargetAreaObjects();
  }
  // The tower stands only in an area not active yet: its model is not loaded.
  EXPECT_EQ(0, std::count(gfx.loads.begin(), gfx.loads.end(), std::string("Tower")));
  EXPECT_EQ(1, std::count(gfx.loads.begin(), gfx.loads.end(), std::string("Shed")));
  EXPECT_EQ(0, World().GetTargetArea(2)->m_InPlay);
  EXPECT_EQ(1, World().GetTargetArea(0)->m_InPlay);

  // The shed: turned with the runway, on the ground, its box the model's moved to it.
  TargetClass* shed = Target(0, 1);
  ASSERT_NE(nullptr, shed->m_Instance);
  EXPECT_NEAR(-300.0f, shed->m_OffsetX, 1e-3);
  EXPECT_NEAR(0.0f, shed->m_OffsetY, 1e-3);
  EXPECT_FLOAT_EQ(12.0f, shed->m_Height);
  const MatrixClass& turn = static_cast<RecordingModel*>(shed->m_Instance)->orientation;
  EXPECT_NEAR(1.0f, turn.row[1].x, 1e-5) << "heading 90: forward is east";
  EXPECT_NEAR(-290.0f, shed->m_BoxMax[0], 1e-3);
  EXPECT_NEAR(20.0f, shed->m_BoxMax[2], 1e-3);
  EXPECT_NEAR(-20.0f, World().GetTargetArea(0)->m_BoxMin[1], 1e-3);

  // The friendly gun: a ground object of the side, targetable and asleep, at its world point.
  ASSERT_GE(placing.records.size(), 1u);
  const LandunitCreationRecord& gun = placing.records[0];
  EXPECT_EQ(kFriendly | 0x2 | 0x10 | 0x8, gun.flags);
  EXPECT_NEAR(24500.0, gun.position[0], 1e-3);
  EXPECT_NEAR(20000.0, gun.position[1], 1e-3);
  EXPECT_STREQ("Tykki", gun.typeName);
  EXPECT_EQ(500, Target(0, 2)->m_ObjectId);
  EXPECT_STREQ("Tykki", Target(0, 2)->m_GroundFullName);
  EXPECT_EQ(nullptr, Target(0, 2)->m_Instance);

  // The airfield: its model for the heading and one quad per light, coloured, in format 4.
  AirfieldClass* field = World().GetTargetArea(0)->m_Airfield;
  ASSERT_NE(nullptr, field->m_RunwayInstance);
  EXPECT_FLOAT_EQ(12.0f, field->m_GroundHeight);
  ASSERT_EQ(1u, gfx.meshes.size());
  EXPECT_EQ(4, gfx.meshFormats[0]);
  RecordingMesh& lights = *gfx.meshes[0];
  ASSERT_EQ(8u, lights.v.size());
  ASSERT_EQ(12u, lights.i.size());
  EXPECT_EQ((std::vector<uint16_t>{4, 5, 6, 4, 6, 7}), std::vector<uint16_t>(lights.i.begin() + 6, lights.i.end()));
  EXPECT_FLOAT_EQ(0.5f, lights.v[5].colour[1]);
  EXPECT_FLOAT_EQ(1.0f, lights.v[5].colour[3]);
  EXPECT_FLOAT_EQ(1.0f, lights.v[6].uv[0]);
  EXPECT_FLOAT_EQ(1.0f, lights.v[6].uv[1]);

  // The end of the mission gives it all back.
  World().UnloadTargetObjects();
  EXPECT_EQ(nullptr, shed->m_Instance);
  EXPECT_NE(placing.removed.end(), std::find(placing.removed.begin(), placing.removed.end(), 500));
  EXPECT_NE(gfx.unloaded.end(), std::find(gfx.unloaded.begin(), gfx.unloaded.end(), 0)) << "the shed's model";
  EXPECT_EQ(nullptr, field->m_RunwayInstance);
}

TEST_F(WorldPlacementTest, ASamSiteTakesTheRadarsSystemForItsLauncher) {
  // The enemy site: the radar leaves its system name, the launcher is chosen by it; the two
  // guns are objects as well.
  {
    ScriptedRND rnd({0.0f});
    World().LoadTargetAreaObjects();
  }
  ASSERT_EQ(5u, placing.records.size());
  EXPECT_STREQ("Tutka", placing.records[1].typeName);
  EXPECT_STREQ("Lavetti", placing.records[2].typeName);
  EXPECT_EQ(kEnemy | 0x2 | 0x10 | 0x8, placing.records[1].flags);
  // A quarter of the guns are mobile ones: a draw of 0 takes the mobile gun.
  EXPECT_STREQ("Liikkuva", placing.records[3].typeName);
}

TEST_F(WorldPlacementTest, DamageSwapsTheModelAndADestroyedTargetStartsItsEffect) {
  {
    ScriptedRND rnd({0.0f});
    World().LoadTargetAreaObjects();
  }
  TargetClass* shed = Target(0, 1);
  const int id = MissionWorldClass::EncodeTarget(0, 1);
  ScriptedRND rnd({0.5f});
  // Strength 2.1e7 x 0.5 draw on DamagePoint 1: 25 percent.
  World().DamageTarget(id, 2.1e7f, 9, 3);
  EXPECT_EQ(25, shed->m_Damage);
  EXPECT_EQ(1, shed->m_ModelState);
  ASSERT_NE(nullptr, shed->m_Instance);
  EXPECT_EQ(1, static_cast<RecordingModel*>(shed->m_Instance)->model) << "the damaged model";
  EXPECT_NEAR(1.0f, static_cast<RecordingModel*>(shed->m_Instance)->orientation.row[1].x, 1e-5)
      << "the new instance keeps the old one's turn";
  EXPECT_EQ(std::vector<int>{0}, gfx.released);
  EXPECT_TRUE(pts.effects.empty());

  World().DamageTarget(id, 1.0e9f, 9, 3);
  EXPECT_EQ(100, shed->m_Damage);
  EXPECT_EQ(2, shed->m_ModelState);
  ASSERT_NE(nullptr, shed->m_Instance);
  EXPECT_EQ(2, static_cast<RecordingModel*>(shed->m_Instance)->model) << "the destroyed model";
  ASSERT_EQ(1u, pts.effects.size());
  EXPECT_EQ(7, pts.effects[0].id);
  EXPECT_NEAR(23700.0, pts.effects[0].x, 1e-3);
}

TEST_F(WorldPlacementTest, AreasWakeAsThePlayerComesNearAndSleepTwoSecondsAfterHeLeaves) {
  {
    ScriptedRND rnd({0.0f});
    World().LoadTargetAreaObjects();
  }
  // Activation and deactivation at 50 km; the base's radius is the runway's reach, 1005 m.
  TargetAreaClass* base = World().GetTargetArea(0);
  FakeUnit* gun = placing.units[0].get();
  const double r = base->m_Radius;
  const double edge = std::sqrt(50000.0 * 50000.0 + r * r);
  PlayerAt(24000 + edge + 10, 20000);
  World().UpdateTargetAreaActivation(0.5f);
  EXPECT_EQ(0, base->m_Awake);
  EXPECT_TRUE(gun->GetFlags() & 0x8);

  PlayerAt(24000 + edge - 10, 20000);
  World().UpdateTargetAreaActivation(0.5f);
  EXPECT_EQ(1, base->m_Awake);
  EXPECT_FALSE(gun->GetFlags() & 0x8);

  // Exactly at the deactivation distance the timer stays at 0.
  PlayerAt(24000 + edge, 20000);
  World().UpdateTargetAreaActivation(1.5f);
  EXPECT_FLOAT_EQ(0.0f, base->m_AsleepTimer);
  // Out and back within 2 s: still awake.
  PlayerAt(24000 + edge + 100, 20000);
  World().UpdateTargetAreaActivation(1.5f);
  PlayerAt(24000 + edge - 100, 20000);
  World().UpdateTargetAreaActivation(0.1f);
  EXPECT_EQ(1, base->m_Awake);
  EXPECT_FLOAT_EQ(0.0f, base->m_AsleepTimer);
  // Out for more than 2 s: the friendly gun goes back to sleep.
  PlayerAt(24000 + edge + 100, 20000);
  for (int i = 0; i < 3; ++i) World().UpdateTargetAreaActivation(0.75f);
  EXPECT_EQ(0, base->m_Awake);
  EXPECT_TRUE(gun->GetFlags() & 0x8);

  // An enemy gun that was woken is not put back to sleep while hostile to the player.
  TargetAreaClass* site = World().GetTargetArea(1);
  FakeUnit* enemyGun = placing.units[3].get();
  PlayerAt(60000, 20000);
  World().UpdateTargetAreaActivation(0.5f);
  EXPECT_FALSE(enemyGun->GetFlags() & 0x8);
  PlayerAt(0, 0);
  for (int i = 0; i < 4; ++i) World().UpdateTargetAreaActivation(1.0f);
  EXPECT_EQ(0, site->m_Awake);
  EXPECT_FALSE(enemyGun->GetFlags() & 0x8);

  // A gun whose object has ended is destroyed with it at the next awake step.
  PlayerAt(60000, 20000);
  World().UpdateTargetAreaActivation(0.5f);
  enemyGun->SetActive(0);
  World().UpdateTargetAreaActivation(0.5f);
  EXPECT_EQ(100, Target(1, 2)->m_Damage);
  EXPECT_EQ(3, site->m_IntactAirDefenses) << "radar, launcher and the other gun";
}

// A network game: every area is awake wherever this player flies (the others fly elsewhere),
// and still finds the guns whose objects ended.
TEST_F(WorldPlacementTest, ANetworkedWorldKeepsEveryAreaAwakeWhereverThePlayerFlies) {
  {
    ScriptedRND rnd({0.0f});
    World().LoadTargetAreaObjects();
  }
  World().SetNetworked(1);
  FakeUnit* gun = placing.units[0].get();
  FakeUnit* enemyGun = placing.units[3].get();
  ASSERT_TRUE(gun->GetFlags() & 0x8) << "made asleep";
  PlayerAt(-500000, -500000);
  for (int i = 0; i < 5; ++i) World().UpdateTargetAreaActivation(1.0f);
  EXPECT_EQ(1, World().GetTargetArea(0)->m_Awake);
  EXPECT_EQ(1, World().GetTargetArea(1)->m_Awake);
  EXPECT_FALSE(gun->GetFlags() & 0x8) << "far from this player, near another";
  enemyGun->SetActive(0);
  World().UpdateTargetAreaActivation(1.0f);
  EXPECT_EQ(100, Target(1, 2)->m_Damage);
}

// A client's world: the host makes the ground objects, so its air defences have none; a hit
// on one here is the host's object's to take, while a shed is every peer's own.
TEST_F(WorldPlacementTest, AClientsAirDefencesTakeNoDamageInItsWorld) {
  g_Mission.world = &World();  // as the manager's init sets it
  World().SetClient(1);
  placing.refuse = 1;
  {
    ScriptedRND rnd({0.0f});
    World().LoadTargetAreaObjects();
  }
  ASSERT_EQ(-1, Target(0, 2)->m_ObjectId);
  World().FindTargetType("Gun")->m_DamageFactor = World().FindTargetType("Shed")->m_DamageFactor;
  ScriptedRND rnd({0.5f});
  const int gun = MissionWorldClass::EncodeTarget(0, 2), shed = MissionWorldClass::EncodeTarget(0, 1);
  World().DamageTarget(gun, 1.0e9f, 9, 3);
  World().ApplyBlastDamage(-1, PositionClass(24500, 20000, 12), 1.0e9f, 1.0e6f, 9, 3, 0);
  EXPECT_EQ(0, Target(0, 2)->m_Damage);
  World().DamageTarget(shed, 1.0e9f, 9, 3);
  EXPECT_EQ(100, Target(0, 1)->m_Damage);

  // Without the flag a gun left without an object is a static target like any other.
  World().SetClient(0);
  World().DamageTarget(gun, 1.0e9f, 9, 3);
  EXPECT_EQ(100, Target(0, 2)->m_Damage);
}

TEST_F(WorldPlacementTest, TargetsAndLightsAreDrawnAsTheCameraAndTheLightAsk) {
  {
    ScriptedRND rnd({0.0f});
    World().LoadTargetAreaObjects();
  }
  gfx.camera.position = PositionClass(23000, 20000, 112);
  auto* shed = static_cast<RecordingModel*>(Target(0, 1)->m_Instance);
  AirfieldClass* field = World().GetTargetArea(0)->m_Airfield;
  RecordingMesh& lights = *gfx.meshes[0];

  env.light = 0.8f;  // day: no lights
  World().DrawTargetAreas();
  ASSERT_EQ(1u, shed->drawnAt.size());
  EXPECT_NEAR(700.0f, shed->drawnAt[0].x, 1e-3) << "camera-relative";
  EXPECT_NEAR(-100.0f, shed->drawnAt[0].z, 1e-3);
  EXPECT_EQ(1u, static_cast<RecordingModel*>(field->m_RunwayInstance)->drawnAt.size());
  EXPECT_EQ(0, lights.added);

  env.light = 0.2f;  // dusk
  World().DrawTargetAreas();
  EXPECT_EQ(1, lights.added);
  // Light 1 at (900, 0) from the centre after the runway's turn, 2 m up: a quad around it
  // of half-size clamp(0.02 L + 1, 10, 120) x (1 - 0.1) x Size 1.
  const float cx = (lights.v[4].position[0] + lights.v[6].position[0]) / 2;
  const float cz = (lights.v[4].position[2] + lights.v[6].position[2]) / 2;
  EXPECT_NEAR(1900.0f, cx, 1e-2);
  EXPECT_NEAR(-98.0f, cz, 1e-2);
  const float cy = (lights.v[4].position[1] + lights.v[6].position[1]) / 2;
  VectorClass rel{cx, cy, cz};
  const float s = std::clamp(0.02f * rel.ApproxLength() + 1.0f, 10.0f, 120.0f) * 0.9f;
  EXPECT_NEAR(s, lights.v[6].position[2] - cz, 1e-2);

  // Beyond its MaxVisibleDist the shed is not drawn.
  gfx.camera.position = PositionClass(17000, 20000, 112);
  World().DrawTargetAreas();
  EXPECT_EQ(2u, shed->drawnAt.size());
}

TEST_F(WorldPlacementTest, TheRunwayInUseIsTheOneMostIntoTheWind) {
  AirfieldClass field;
  field.m_RunwayCount = 2;
  field.m_Runways[0].m_Heading = 90 * kDeg;
  field.m_Runways[1].m_Heading = 0;
  const struct {
    float wind;  // degrees, where it blows from
    int runway, reversed;
    float heading;
  } cases[] = {{90, 0, 0, 90}, {270, 0, 1, 270}, {10, 1, 0, 0}, {180, 1, 1, 180}, {120, 0, 0, 90}};
  for (const auto& c : cases) {
    field.SelectRunwayForWind(c.wind * kDeg + 3.14159265f);
    EXPECT_EQ(c.runway, field.m_RunwayInUse) << c.wind;
    EXPECT_EQ(c.reversed, field.m_Reversed) << c.wind;
    EXPECT_NEAR(c.heading * kDeg, field.GetRunwayHeading(), 1e-4) << c.wind;
  }
  field.m_RunwayCount = 0;
  field.SelectRunwayForWind(1.0f);
  EXPECT_EQ(0, field.m_RunwayInUse);
  EXPECT_FLOAT_EQ(0.0f, field.GetRunwayHeading());
}

TEST_F(WorldPlacementTest, AirDefenceLevelsKeepTheSitesAndGunsTheyAimFor) {
  TargetAreaClass* site = World().GetTargetArea(1);
  const DateClass date = DateClass{}.Set(1975, 1, 1);
  {
    // Level 1: no SAM site; both guns kept (aim 2 of 2).
    ScriptedRND rnd({0.0f});
    site->SetAirDefenseActivity(1, date);
  }
  EXPECT_EQ(0, Target(1, 0)->m_Present);
  EXPECT_EQ(0, Target(1, 1)->m_Present) << "the launcher shares its radar's fate";
  EXPECT_EQ(1, Target(1, 2)->m_Present);
  EXPECT_EQ(1, Target(1, 3)->m_Present);
  EXPECT_EQ(2, site->m_IntactAirDefenses);
  {
    ScriptedRND rnd({0.0f});
    site->SetAirDefenseActivity(3, date);
  }
  EXPECT_EQ(4, site->m_IntactAirDefenses);
  site->SetAirDefenseActivity(0, date);
  EXPECT_EQ(0, site->m_IntactAirDefenses);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(0, Target(1, n)->m_Present);
}

TEST_F(WorldPlacementTest, AnAirfieldsAirDefenceLevelReachesItsParentArea) {
  const DateClass date = DateClass{}.Set(1975, 1, 1);
  // The site stands in for the base's town; level 0 clears both areas' guns and the site.
  World().GetTargetArea(0)->m_Airfield->m_ParentArea = 1;
  World().SetAreaAirDefenseActivity(0, 0, date);
  EXPECT_EQ(0, Target(0, 2)->m_Present) << "the base's gun";
  EXPECT_EQ(1, Target(0, 1)->m_Present) << "the shed is no air defence";
  for (int n = 0; n < 4; ++n) EXPECT_EQ(0, Target(1, n)->m_Present) << n;
  // An area without an airfield is the only one changed.
  {
    ScriptedRND rnd({0.0f});
    World().SetAreaAirDefenseActivity(3, 1, date);
  }
  EXPECT_EQ(0, Target(0, 2)->m_Present);
  EXPECT_EQ(4, World().GetTargetArea(1)->m_IntactAirDefenses);
  World().SetAreaAirDefenseActivity(0, 99, date);
}

}  // namespace

namespace {

TEST_F(WorldPlacementTest, PointsAndSegmentsFindTheTargetWhoseBoxTheyMeet) {
  {
    ScriptedRND rnd({0.9f});
    World().LoadTargetAreaObjects();
  }
  // The shed's box: x 23690..23710, y 19980..20020, z 12..20 (the model's 8 m on ground at 12).
  const int shed = MissionWorldClass::EncodeTarget(0, 1);
  const int runway = MissionWorldClass::EncodeTarget(0, 0);
  PositionClass hit{};
  const struct {
    PositionClass start, end;
    int found;
    double hitZ;
  } segments[] = {
      {{23700, 20000, 100}, {23700, 20000, 0}, shed, 20.0},   // straight down onto the roof
      {{23700, 20000, 0}, {23700, 20000, 100}, shed, 12.0},   // up from below the ground
      {{23750, 20000, 100}, {23750, 20000, 0}, -1, 0},        // beside it
      {{23600, 20000, 16}, {23800, 20000, 16}, shed, 16.0},   // through its walls
      {{23700, 20000, 100}, {23700, 20000, 30}, -1, 0},       // ends above it
  };
  for (const auto& c : segments) {
    EXPECT_EQ(c.found, World().FindTargetHitOnSegment(c.end, c.start, &hit)) << c.start.x << "," << c.start.z;
    EXPECT_EQ(c.found, World().FindTargetOnSegment(c.end, c.start));
    if (c.found != -1) {
      EXPECT_NEAR(c.hitZ, hit.z, 1e-3);
    }
  }
  EXPECT_NEAR(23690.0, (World().FindTargetHitOnSegment({23800, 20000, 16}, {23600, 20000, 16}, &hit), hit.x), 1e-3);

  EXPECT_EQ(shed, World().FindTargetAt({23700, 20000, 15}, 0));
  EXPECT_EQ(runway, World().FindTargetAt({23700, 20000, 15}, 1)) << "target 0 of the area";
  EXPECT_EQ(-1, World().FindTargetAt({23850, 20000, 5}, 0)) << "in the area's box, in no target's";
  EXPECT_EQ(shed, World().FindTargetNear({23700, 20010}, 0));
  EXPECT_EQ(-1, World().FindTargetNear({23700, 20030}, 0));

  // The view line of the last drawn frame: north from south of the shed.
  gfx.camera.position = PositionClass(23700, 19000, 15);
  World().DrawTargetAreas();
  EXPECT_EQ(shed, World().FindTargetInView());

  // A destroyed target is met by none of them; target 0 of the area still is with areaOnly.
  Target(0, 1)->m_Damage = 100;
  Target(0, 0)->m_Damage = 100;
  EXPECT_EQ(-1, World().FindTargetOnSegment({23700, 20000, 0}, {23700, 20000, 100}));
  EXPECT_EQ(-1, World().FindTargetAt({23700, 20000, 15}, 0));
  EXPECT_EQ(runway, World().FindTargetAt({23700, 20000, 15}, 1));
}

TEST_F(WorldPlacementTest, AnAreasGroundObjectAnswersForItsTargetByNameAndRadius) {
  {
    ScriptedRND rnd({0.9f});
    World().LoadTargetAreaObjects();
  }
  const int gun = MissionWorldClass::EncodeTarget(0, 2), shed = MissionWorldClass::EncodeTarget(0, 1);
  ASSERT_EQ(500, Target(0, 2)->m_ObjectId);
  ASSERT_EQ(501, Target(1, 0)->m_ObjectId);
  EXPECT_EQ(gun, World().FindTargetByObjectID(500));
  EXPECT_EQ(MissionWorldClass::EncodeTarget(1, 0), World().FindTargetByObjectID(501));
  EXPECT_EQ(gun, World().FindTargetInArea(500, 0));
  EXPECT_EQ(-1, World().FindTargetInArea(500, 1));
  EXPECT_EQ(-1, World().FindTargetInArea(500, 7));
  EXPECT_EQ(-1, World().FindTargetByObjectID(-1)) << "the targets without an object hold -1";
  EXPECT_EQ(-1, World().FindTargetByObjectID(777));

  // No flight or group holds the gun's object: the target behind it names it.
  Target(0, 2)->m_Type->m_FullName[0] = 0;
  strCopy(Target(0, 2)->m_Type->m_FullName, "Field gun", sizeof Target(0, 2)->m_Type->m_FullName);
  char name[64] = "?";
  EXPECT_EQ(1, manager->msnGetObjectTypeName(500, name, sizeof name));
  EXPECT_STREQ("Field gun", name);
  strCopy(name, "?", sizeof name);
  EXPECT_EQ(0, manager->msnGetObjectTypeName(777, name, sizeof name));
  EXPECT_EQ(0, manager->msnGetObjectTypeName(-1, name, sizeof name));
  EXPECT_STREQ("?", name) << "nothing copied";

  // The radius: the object's own for the gun, else the type's: half the model box's diagonal.
  EXPECT_FLOAT_EQ(6.5f, manager->msnGetTargetRadius(gun));
  EXPECT_NEAR(0.5 * std::sqrt(20.0 * 20 + 40 * 40 + 8 * 8), manager->msnGetTargetRadius(shed), 1e-4);
  EXPECT_EQ(0.0f, manager->msnGetTargetRadius(-1));
  EXPECT_EQ(0.0f, manager->msnGetTargetRadius(MissionWorldClass::EncodeTarget(0, 9)));
}

// Over the sea our terrain answers the sea bed's height: a floating target rides the surface,
// as a shed on land stands on the ground.
TEST_F(WorldPlacementTest, AFloatingTargetOverTheSeaRidesTheSurfaceNotTheSeaBed) {
  struct Sea : TerrainAt {
    float terGetHeight(double, double) override { return -36.0f; }
    int terIsWater(double, double) override { return 1; }
    float terGetWaterHeight(double, double) override { return 0.0f; }
  } sea;
  g_Mission.ter = &sea;
  World().GetTargetType(1)->m_TypeBit |= TARGET_FLOATING;
  {
    ScriptedRND rnd({0.9f});
    World().LoadTargetAreaObjects();
  }
  ASSERT_STREQ("Shed", Target(0, 1)->m_Type->m_Name);
  EXPECT_FLOAT_EQ(0.0f, Target(0, 1)->m_Height);
  World().UnloadTargetObjects();
  g_Mission.ter = &terrain;
}

// The object manager frees a gun's object once it has ended: the awake area's next step finds
// the id gone and takes the target as destroyed without reading the freed object, and after the
// mission's end (objects unloaded) the debrief still names a kill on that id by the target.
TEST_F(WorldPlacementTest, AGunWhoseObjectWasFreedIsDestroyedAndStillNamedAfterTheUnload) {
  {
    ScriptedRND rnd({0.9f});
    World().LoadTargetAreaObjects();
  }
  strCopy(Target(0, 2)->m_Type->m_FullName, "Field gun", sizeof Target(0, 2)->m_Type->m_FullName);
  PlayerAt(24000, 20000);
  World().UpdateTargetAreaActivation(0.5f);
  ASSERT_EQ(1, World().GetTargetArea(0)->m_Awake);
  ASSERT_EQ(500, Target(0, 2)->m_ObjectId);
  placing.units[0].reset();  // freed: objGetObject(500) answers null, the target's pointer dangles
  World().UpdateTargetAreaActivation(0.5f);
  EXPECT_EQ(100, Target(0, 2)->m_Damage);
  EXPECT_EQ(nullptr, Target(0, 2)->m_Object);
  EXPECT_NE(6.5f, manager->msnGetTargetRadius(MissionWorldClass::EncodeTarget(0, 2))) << "not the freed object's radius";

  World().UnloadTargetObjects();
  EXPECT_EQ(0, std::count(placing.removed.begin(), placing.removed.end(), 500)) << "a freed object is not removed again";
  char name[64] = "";
  EXPECT_EQ(1, manager->msnGetObjectTypeName(500, name, sizeof name));
  EXPECT_STREQ("Field gun", name);
}

// The target editor: the camera south of the base looks north and down at 45 degrees onto the
// ground at 12 m; its view meets the ground 100 m ahead. Each edit marks the world changed,
// and the written file read again holds them.
TEST_F(WorldPlacementTest, TargetsAddedMovedTurnedAndRetypedAtTheViewPointAreSavedAndReadBack) {
  {
    ScriptedRND rnd({0.9f});
    World().LoadTargetAreaObjects();
  }
  auto look = [&](double x, double y, float down) {
    gfx.camera.position = PositionClass(x, y, 112);
    gfx.camera.orientation.row[1] = {0, std::cos(down), -std::sin(down)};
    World().DrawTargetAreas();
  };
  const int tower = 3, gun = MissionWorldClass::EncodeTarget(0, 2), shed = MissionWorldClass::EncodeTarget(0, 1);
  ASSERT_STREQ("Tower", World().GetTargetType(tower)->m_Name);

  // Looking level, the view meets no ground: nothing is added or moved.
  look(24000, 19000, 0);
  World().AddTargetAtViewPoint(tower, 0.5f);
  World().MoveTargetToViewPoint(shed);
  EXPECT_EQ(3, World().GetTargetArea(0)->GetTargetCount());
  EXPECT_NEAR(-300.0f, Target(0, 1)->m_OffsetX, 1e-3);
  EXPECT_EQ(0, World().IsChanged());

  // A tower 100 m north of the camera, in the nearest area (the base), its model loaded then.
  look(24000, 19000, static_cast<float>(M_PI / 4));
  World().AddTargetAtViewPoint(tower, 0.5f);
  ASSERT_EQ(4, World().GetTargetArea(0)->GetTargetCount());
  TargetClass* added = Target(0, 3);
  EXPECT_EQ(3, added->m_Index);
  EXPECT_EQ(World().GetTargetType(tower), added->m_Type);
  EXPECT_NEAR(0.0, added->m_OffsetX, 1e-2);
  EXPECT_NEAR(-900.0, added->m_OffsetY, 1e-2);
  EXPECT_FLOAT_EQ(12.0f, added->m_Height);
  ASSERT_NE(nullptr, added->m_Instance);
  EXPECT_EQ(3, static_cast<RecordingModel*>(added->m_Instance)->model) << "the Tower model";
  EXPECT_EQ(1, World().IsChanged());
  EXPECT_EQ(MissionWorldClass::EncodeTarget(0, 3), World().FindTargetInView()) << "it stands in the view";

  // The shed moved to a point 100 m north of another camera place, then turned to 45 degrees.
  look(23800, 19500, static_cast<float>(M_PI / 4));
  World().MoveTargetToViewPoint(shed);
  EXPECT_NEAR(-200.0, Target(0, 1)->m_OffsetX, 1e-2);
  EXPECT_NEAR(-400.0, Target(0, 1)->m_OffsetY, 1e-2);
  EXPECT_NEAR(-190.0f, Target(0, 1)->m_BoxMax[0], 1e-2) << "its box moved with it";
  EXPECT_EQ(shed, World().FindTargetNear({23800, 19600}, 0));
  World().SetTargetHeading(shed, static_cast<float>(M_PI / 4));
  const MatrixClass& turn = static_cast<RecordingModel*>(Target(0, 1)->m_Instance)->orientation;
  EXPECT_NEAR(std::sin(M_PI / 4), turn.row[1].x, 1e-5);

  // The gun's object moved and turned through its motion interface.
  auto* unit = placing.units[0].get();
  World().MoveTargetToViewPoint(gun);
  EXPECT_NEAR(23800.0, unit->position.x, 1e-2);
  EXPECT_NEAR(19600.0, unit->position.y, 1e-2);
  EXPECT_NEAR(12.0, unit->position.z, 1e-2);
  World().SetTargetHeading(gun, 1.25f);
  EXPECT_FLOAT_EQ(1.25f, unit->angles.y);
  EXPECT_FLOAT_EQ(0.1f, unit->angles.x) << "its pitch kept";

  // The gun made a tower: its object removed, a model instead.
  World().SetTargetTypeOf(gun, tower);
  EXPECT_NE(placing.removed.end(), std::find(placing.removed.begin(), placing.removed.end(), 500));
  EXPECT_EQ(-1, Target(0, 2)->m_ObjectId);
  ASSERT_NE(nullptr, Target(0, 2)->m_Instance);
  EXPECT_EQ(-1, World().FindTargetByObjectID(500));
  // Ids out of range change nothing.
  World().SetTargetTypeOf(gun, 99);
  World().SetTargetHeading(MissionWorldClass::EncodeTarget(0, 9), 1.0f);
  World().MoveTargetToViewPoint(-1);
  EXPECT_EQ(World().GetTargetType(tower), Target(0, 2)->m_Type);

  // Written back and read again.
  ASSERT_EQ(1, World().SaveTargetAreas());
  EXPECT_EQ(0, World().IsChanged());
  MissionWorldClass again;
  again.LoadTerrainTargets("Test");
  const TargetAreaClass* base = again.GetTargetArea(0);
  ASSERT_EQ(4, base->GetTargetCount());
  const struct {
    int n;
    const char* type;
    double x, y, heading;
  } expected[] = {
      {1, "Shed", -200, -400, M_PI / 4},
      {2, "Tower", -200, -400, 1.25},
      {3, "Tower", 0, -900, 0.5},
  };
  for (const auto& e : expected) {
    const TargetClass* t = base->GetTarget(e.n);
    ASSERT_NE(nullptr, t->m_Type) << e.n;
    EXPECT_STREQ(e.type, t->m_Type->m_Name) << e.n;
    EXPECT_NEAR(e.x, t->m_OffsetX, 0.02) << e.n;
    EXPECT_NEAR(e.y, t->m_OffsetY, 0.02) << e.n;
    // The file keeps whole degrees.
    EXPECT_NEAR(e.heading, t->m_Heading, 0.5 * M_PI / 180) << e.n;
  }
  again.m_Changed = 0;
}

// A snapshot keeps the state of a target the editor added as of one read from the file, and
// gives it back: the mission flown again starts with the added target as it was.
TEST_F(WorldPlacementTest, ASnapshotKeepsAndRestoresATargetTheEditorAdded) {
  {
    ScriptedRND rnd({0.9f});
    World().LoadTargetAreaObjects();
  }
  gfx.camera.position = PositionClass(24000, 19000, 112);
  gfx.camera.orientation.row[1] = {0, static_cast<float>(std::cos(M_PI / 4)), static_cast<float>(-std::sin(M_PI / 4))};
  World().DrawTargetAreas();
  World().AddTargetAtViewPoint(3, 0.0f);
  ASSERT_EQ(4, World().GetTargetArea(0)->GetTargetCount());
  TargetClass* added = Target(0, 3);
  TargetClass* read = Target(0, 1);
  TargetSnapshotClass* snapshot = nullptr;
  World().TakeSnapshot(&snapshot);
  ASSERT_NE(nullptr, snapshot);
  EXPECT_EQ(World().GetTargetCount() + 1, snapshot->m_Targets.GetCount()) << "the added target counted";
  const int16_t damage = added->m_Damage, present = added->m_Present, shedDamage = read->m_Damage;
  added->m_Damage = 80;
  added->m_Present = 0;
  read->m_Damage = 60;
  World().RestoreSnapshot(snapshot);
  EXPECT_EQ(damage, added->m_Damage);
  EXPECT_EQ(present, added->m_Present);
  EXPECT_EQ(shedDamage, read->m_Damage);
  // Kept through its encoded form too.
  const std::vector<uint8_t> bytes = snapshot->Encode();
  TargetSnapshotClass decoded;
  size_t used = 0;
  ASSERT_EQ(1, decoded.Decode(bytes.data(), bytes.size(), &used));
  EXPECT_EQ(snapshot->m_Targets.GetCount(), decoded.m_Targets.GetCount());
  delete snapshot;
  World().m_Changed = 0;
}

// The mission's own run places the world: its start, every update and its clean-up, against the
// run tests' object manager (a Tykki gun type for the base's AAA) and a recording renderer.
class RunPlacementTest : public missiontest::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    groundTypes.names.push_back("Tykki");
    LandunitTypeClass* t = nullptr;
    ASSERT_TRUE(groundTypes.GetType(2, &t));
    t->mission.role = LANDUNIT_STATIC_AAA;
    Register("GFX", static_cast<GFXInterface*>(&gfx));
    Write("Types.ini", kTypes);
    Write("Targets.ini", kTargets);
    Write("Base.ini", kBase);
    ter.SetFiles(dir.Path(), "Targets.ini", "Types.ini", "");
    strCopy(ter.info.targetTextureFolder, "Targets", sizeof ter.info.targetTextureFolder);
    strCopy(ter.season.textureFolder, "Summer", sizeof ter.season.textureFolder);
    manager->World().LoadTerrainTargets("Test");
    ASSERT_EQ(3, manager->World().GetTargetAreaCount());
    manager->World().SetMissionDate(DateClass{}.Set(1975, 1, 1));
  }
  void TearDown() override {
    RunTest::TearDown();
    core.interfaces.ifmUnregisterInterface("GFX");
  }
  TargetClass* Target(int area, int n) { return manager->World().GetTargetArea(area)->GetTarget(n); }

  SequenceGFX gfx;
};

TEST_F(RunPlacementTest, StartUpdateAndCleanUpPlaceWakeAndReleaseTheAreas) {
  AddFlight(2, kFriendly);  // the player's, 4 km west of the base
  Begin();
  // The start loads the used models while the season's target textures are on the path.
  const std::string path = "path Targets\\Summer";
  ASSERT_LT(gfx.At(path), gfx.calls.size()) << "no season path";
  EXPECT_LT(gfx.At(path), gfx.At("load Shed"));
  ASSERT_LT(gfx.At("load Shed"), gfx.calls.size());
  EXPECT_LT(gfx.At("load Shed"), gfx.At("clear"));
  ASSERT_NE(nullptr, Target(0, 1)->m_Instance);
  // The base's gun is an object, targetable and asleep until an update finds the player near.
  TargetClass* gun = Target(0, 2);
  ASSERT_NE(-1, gun->m_ObjectId);
  BaseObjectClass* object = world.objGetObject(gun->m_ObjectId);
  ASSERT_NE(nullptr, object);
  EXPECT_EQ(missiontest::kTargetable | missiontest::kAsleep,
            object->GetFlags() & (missiontest::kTargetable | missiontest::kAsleep));
  TargetAreaClass* base = manager->World().GetTargetArea(0);
  EXPECT_EQ(0, base->m_Awake);

  Run(1, 0.5f);
  EXPECT_EQ(1, base->m_Awake);
  EXPECT_FALSE(object->GetFlags() & missiontest::kAsleep);
  // The update steps the sleep timer with its own step: the friendly gun sleeps 2 s after the
  // player has left.
  Member(0, 0)->position = PositionClass(20000, 200000, 1000);
  Run(2, 0.9f);
  EXPECT_EQ(1, base->m_Awake) << "1.8 s away";
  Run(1, 0.9f);
  EXPECT_EQ(0, base->m_Awake);
  EXPECT_TRUE(object->GetFlags() & missiontest::kAsleep);

  const int objectId = gun->m_ObjectId;
  manager->msnCleanupMission();
  EXPECT_EQ(1, std::count(world.removed.begin(), world.removed.end(), objectId));
  EXPECT_EQ(nullptr, gun->m_Object);
  EXPECT_EQ(objectId, gun->m_ObjectId) << "kept for the debrief, until the next mission's date";
  EXPECT_EQ(nullptr, Target(0, 1)->m_Instance);
  EXPECT_EQ(1, std::count(gfx.released.begin(), gfx.released.end(), 0)) << "the shed's instance";
  EXPECT_EQ(1, std::count(gfx.unloaded.begin(), gfx.unloaded.end(), 0)) << "the shed's model";
}

}  // namespace
