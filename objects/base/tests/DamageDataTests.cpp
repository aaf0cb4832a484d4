// Damage data read from INI sections, the armour and fire rules, shrapnel counts and debris
// created through a recording object manager.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "BoundingBoxClass.h"
#include "BoundingSphereClass.h"
#include "DamageData.h"
#include "DamageEffects.h"
#include "IniFile.h"
#include "NullFakes.h"
#include "NullModel.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "Text.h"
#include "TestTargets.h"
#include "core/CoreServices.h"

namespace {

// Records every creation; answers the ids in `answers` in turn (then 100, 101, ...).
class RecordingOBJ final : public NullOBJ {
 public:
  // One name is known to each lookup and the rest answer -1, so a 31 or 32 in a debris set proves
  // that ResolveIds asked for exactly that name.
  int objGetClassID(const char* name) override { return std::string(name) == "Fragmentunit" ? 31 : -1; }
  int objGetGroupID(const char* name) override { return std::string(name) == "DebrisGroup" ? 32 : -1; }
  int objCreateObject(int classId, int groupId, void* record) override {
    // The record is copied by value because the caller may reuse its own for the next piece; a
    // stored pointer would show only the latest contents.
    created.push_back({classId, groupId, *static_cast<DebrisCreationRecord*>(record)});
    if (next < answers.size()) return answers[next++];
    // The size is taken after the push, so the number follows the count of creations so far: the
    // fourth piece answers 104.
    return 100 + static_cast<int>(created.size());
  }
  struct Created {
    int classId, groupId;
    DebrisCreationRecord record;
  };
  std::vector<Created> created;
  std::vector<int> answers;
  size_t next = 0;
};

// Knows two effect names and keeps the ids that were started, so an effect that must not go off
// shows up as an extra entry in the list.
class NamedPTS final : public NullPTS {
 public:
  int ptsGetEffectId(const char* name) override { return std::string(name) == "Smoke" ? 7 : std::string(name) == "Boom" ? 8 : -1; }
  void ptsCreateEffect(int* handle, int id, const ParticleEffectParams* p, float) override {
    effects.push_back(id);
    // A copy, since the parameters may sit in a shared record that is overwritten before the test
    // looks at them.
    last = *p;
    if (handle) *handle = 1;
  }
  std::vector<int> effects;
  ParticleEffectParams last{};
};

class NamedSND final : public NullSND {
 public:
  int sndFindSound(const char* name) override { return std::string(name) == "Bang" ? 5 : -1; }
  // The comma expression records the id first and then answers 1.
  int sndPlaySound3D(int*, int id, const void*, int) override { return (sounds.push_back(id), 1); }
  std::vector<int> sounds;
};

class ModelGFX final : public NullGFX {
 public:
  // The id is built from both arguments, so a test can tell which model and which name were asked
  // for: model 2 with "flap" gives 2 * 100 + 4 = 204.
  int gfxFindModelNode(int model, const char* node) override { return model * 100 + int(std::strlen(node)); }
  void gfxReleaseModelInstance(ModelClass** instance) override {
    // Must come before the next line clears the caller's pointer, or only nulls would be recorded.
    released.push_back(*instance);
    *instance = nullptr;
  }
  std::vector<ModelClass*> released;
};

// A part cut off a model: where it is, and its node's box and offset.
class PartModel final : public NullModel {
 public:
  int GetWorldPosition(PositionClass* out) override {
    *out = {1, 2, 3};
    return 1;
  }
  void GetOrientation(MatrixClass* out) override { *out = MatrixClass::Identity(); }
  void GetNodeBoundingBox(int, BoundingBoxClass* box) override {
    // The box measures 2 by 2 by 2 around (1, 2, 3), which gives the volume of 8 and the half
    // diagonal of sqrt(3) that the system test expects.
    box->maximum = {2, 3, 4};
    box->minimum = {0, 1, 2};
  }
  void GetNodeOffset(int, VectorClass* out) override { *out = {1, 2, 3}; }
} g_PartA, g_PartB;
// Base class pointers, so the tests can compare identity with what a creation record or the
// release list holds.
ModelClass* const kPartA = &g_PartA;
ModelClass* const kPartB = &g_PartB;

// The core services live around the INI file, which allocates through them.
struct CoreRunning {
  // The result is only stored, because a constructor cannot use ASSERT; SetUp checks it.
  explicit CoreRunning(CoreServices& c) : core(c) { started = coreInit(core); }
  ~CoreRunning() { coreShutdown(core); }
  CoreServices& core;
  int started;
};

// Wires the global object world to fakes owned by the fixture and gives each test a zeroed owner
// with a body, an object and a sphere. The INI object starts without keys, so a test writes the
// keys it needs and then calls the reader. The damage functions work on globals, which is why
// SetUp puts known values back and TearDown releases what was read.
class DamageDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the test body be skipped, so nothing runs without the core
    // services.
    ASSERT_EQ(1, running.started);
    g_ObjWorld = {};
    g_ObjWorld.obj = &obj;
    g_ObjWorld.pts = &pts;
    g_ObjWorld.snd = &snd;
    g_ObjWorld.gfx = &gfx;
    // This bit marks a copy of another player's object; the fire test sets the same 0x400 on the
    // owner.
    g_ObjWorld.flags.remoteObject = 0x400;
    // Volume points of 0 would make structure points come out as 0, so tests that check them set
    // their own value before reading.
    g_GameObjectData = {0, 0.0f, 0.0f, {4.0f, 0, 0, 0, 0, 0, 0}};
    // Has to precede the pointer assignments below, which it would wipe out. It also leaves status
    // at 0, so no owner starts burning, killed or on the ground.
    std::memset(&owner, 0, sizeof owner);
    owner.body = &body;
    owner.object = &self;
    owner.sphere = &sphere;
    sphereClear(&sphere);
    // A recognisable id, found again as the source object of debris thrown from this owner.
    self.SetID(77);
  }
  void TearDown() override {
    // Runs while the core services are still up, because the fixture's members are destroyed only
    // after TearDown.
    dmgFreeGameObjectData();
    g_ObjWorld = {};
  }
  CoreServices core;
  // The position between core and ini matters. Members are built in this order and destroyed in
  // reverse, so the services start before the INI object exists and stop after it is gone.
  CoreRunning running{core};
  RecordingOBJ obj;
  NamedPTS pts;
  NamedSND snd;
  ModelGFX gfx;
  IniFileClass ini{"memory.ini", 0, 1, 1 << 16};
  RigidBodyClass body;
  FakeTargetObject self;
  BoundingSphereClass sphere;
  ObjectStateBlock owner;
};

// Reads twice: first with no keys for the defaults, then with a value for each key in the table.
// Names become ids only in the separate resolve step after that.
TEST_F(DamageDataTest, ModuleDataKeysAndDefaults) {
  dmgReadGameObjectData(ini);
  EXPECT_EQ(0, g_GameObjectData.minSystemHitChance);
  EXPECT_EQ(0.0f, g_GameObjectData.volumeStructurePoint);
  EXPECT_EQ(4.0f, g_GameObjectData.fire.fireCheckTime);
  EXPECT_EQ(0, g_GameObjectData.fire.progressionChance);
  EXPECT_EQ(nullptr, g_DamageEffects.fireEffect);
  EXPECT_EQ(0, g_DamageEffects.maxDamageShrapnelCount);
  EXPECT_EQ(nullptr, g_ShrapnelDebris.smokeEffect);
  EXPECT_EQ(0.0f, g_ShrapnelDebris.record.lifeTime);

  struct Key {
    const char *section, *key, *value;
  } keys[] = {
      {"GameObjectData", "MinSystemHitChance", "15"}, {"GameObjectData", "VolumeStructurePoint", "2.5"},
      {"GameObjectData", "Elasticity", "0.3"},        {"ObjectFire", "FireCheckTime", "2"},
      {"ObjectFire", "APRoundFireChance", "11"},      {"ObjectFire", "HERoundFireChance", "12"},
      {"ObjectFire", "HERoundExplosionChance", "13"}, {"ObjectFire", "ExplosionChance", "14"},
      {"ObjectFire", "SuppressionChance", "15"},      {"ObjectFire", "ProgressionChance", "16"},
      {"GameObjectEffect", "ObjectFireEffect", "Fire"}, {"GameObjectEffect", "ObjectFireSound", "Crackle"},
      {"GameObjectEffect", "ObjectExplosionEffect", "Boom"}, {"GameObjectEffect", "ObjectExplosionSound", "Bang"},
      {"GameObjectEffect", "ComponentDetachEffect", "Smoke"}, {"GameObjectEffect", "ComponentDetachSound", "Clank"},
      {"GameObjectEffect", "ComponentShrapnelCount", "6"}, {"GameObjectEffect", "DamageShrapnelFactor", "0.5"},
      {"GameObjectEffect", "MaxDamageShrapnelCount", "9"}, {"SystemDebris", "SmokeEffect", "Smoke"},
      {"SystemDebris", "FireEffect", "Boom"},          {"SystemDebris", "ObjectHitEffect", "Boom"},
      {"SystemDebris", "GroundHitEffect", "Smoke"},    {"SystemDebris", "ObjectHitSound", "Bang"},
      {"SystemDebris", "GroundHitSound", "Thud"},      {"SystemDebris", "Velocity", "30"},
      {"SystemDebris", "VelocityDeviation", "0.5"},    {"SystemDebris", "AngleRateFactor", "2"},
      {"SystemDebris", "DragFactor", "0.7"},           {"SystemDebris", "LifeTime", "12"},
      {"SystemDebris", "ShrapnelChance", "25"},        {"SystemDebris", "ShrapnelCount", "4"},
  };
  for (const Key& k : keys) ini.SetString(k.section, k.key, k.value);
  dmgReadGameObjectData(ini);
  const GameObjectDataClass& d = g_GameObjectData;
  EXPECT_EQ(15, d.minSystemHitChance);
  EXPECT_FLOAT_EQ(2.5f, d.volumeStructurePoint);
  EXPECT_FLOAT_EQ(0.3f, d.elasticity);
  EXPECT_FLOAT_EQ(2.0f, d.fire.fireCheckTime);
  const int chances[] = {d.fire.apRoundFireChance, d.fire.heRoundFireChance, d.fire.heRoundExplosionChance,
                         d.fire.explosionChance, d.fire.suppressionChance, d.fire.progressionChance};
  // The six chances were written as 11 to 16 in this order, so two swapped keys would show:
  // explosionChance, at i = 3, has to be 14.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(11 + i, chances[i]);
  EXPECT_STREQ("Crackle", g_DamageEffects.fireSound);
  EXPECT_STREQ("Clank", g_DamageEffects.detachSound);
  EXPECT_EQ(6, g_DamageEffects.componentShrapnelCount);
  EXPECT_FLOAT_EQ(0.5f, g_DamageEffects.damageShrapnelFactor);
  // A reference, so the ids that ResolveIds fills in further down are visible through it as well.
  const DebrisDataClass& s = g_SystemDebris;
  EXPECT_STREQ("Thud", s.groundHitSound);
  EXPECT_FLOAT_EQ(30.0f, s.velocity);
  EXPECT_FLOAT_EQ(0.5f, s.velocityDeviation);
  EXPECT_FLOAT_EQ(2.0f, s.angleRateFactor);
  EXPECT_FLOAT_EQ(0.7f, s.record.dragFactor);
  EXPECT_FLOAT_EQ(12.0f, s.record.lifeTime);
  EXPECT_EQ(25, s.record.shrapnelChance);
  EXPECT_EQ(4, s.record.shrapnelCount);
  EXPECT_EQ(nullptr, g_ComponentDebris.smokeEffect) << "each debris set reads its own section";

  // Ids at flight start: unknown names stay -1.
  dmgResolveDamageEffects();
  EXPECT_EQ(8, g_DamageEffects.explosionEffectId);
  EXPECT_EQ(7, g_DamageEffects.detachEffectId);
  // "Fire" was read as a name but the particle fake does not know it, so the id is -1.
  EXPECT_EQ(-1, g_DamageEffects.fireEffectId);
  EXPECT_EQ(5, g_DamageEffects.explosionSoundId);
  EXPECT_EQ(-1, g_DamageEffects.detachSoundId);
  // The debris sets are not covered by the call above; each resolves its own names, along with the
  // class and group of the objects it creates.
  g_SystemDebris.ResolveIds();
  EXPECT_EQ(31, s.classId);
  EXPECT_EQ(32, s.groupId);
  EXPECT_EQ(-1, s.trailIds[0]);
  // The smoke name sits in slot 1 and the fire name in slot 2, here "Boom" with id 8, while slot 0
  // has no effect.
  EXPECT_EQ(7, s.trailIds[1]);
  EXPECT_EQ(8, s.trailIds[2]);
  EXPECT_EQ(8, s.record.objectHitEffectId);
  EXPECT_EQ(5, s.record.objectHitSoundId);
  EXPECT_EQ(-1, s.record.groundHitSoundId);

  // Effects go off only with a known id (and, for the effect, a size).
  g_DamageEffects.StartExplosion(&owner, 2.0f);
  // The effect id 7 is known, so it is the size of 0 that holds the effect back; the sound stays
  // silent because "Clank" resolved to -1.
  g_DamageEffects.StartDetachEffect(&owner, 0.0f);
  EXPECT_EQ(std::vector<int>{8}, pts.effects);
  EXPECT_EQ(std::vector<int>{5}, snd.sounds);
  EXPECT_FLOAT_EQ(2.0f, pts.last.size);
}

// The explosion's flames go with an object through the air and stay where it hit the ground;
// the shared record's velocity of an earlier effect (a crash's impact) never carries them.
TEST_F(DamageDataTest, AnExplosionMovesWithItsObjectAndStaysAtTheGround) {
  struct FlatWLD final : NullWLD {
    float wldGetGroundHeight(double, double) override { return 100.0f; }
  } wld;
  g_ObjWorld.wld = &wld;
  ini.SetString("GameObjectEffect", "ObjectExplosionEffect", "Boom");
  dmgReadGameObjectData(ini);
  dmgResolveDamageEffects();
  // With the ground at 100 and a radius of 5, the object at 3000 is well clear, the one at 103 is
  // only 3 above the ground, less than its radius, and the one at 98 is below it.
  sphere.radius = 5.0f;
  body.velocity = {0.0f, 250.0f, -80.0f};
  struct Case {
    double height;
    float vy, vz;
  } cases[] = {{3000.0, 250.0f, -80.0f}, {103.0, 0.0f, 0.0f}, {98.0, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    body.position = {0.0, 0.0, c.height};
    // Refilled for each case, so a zero seen afterwards was written by StartExplosion and is not
    // left over from the case before.
    g_ObjWorld.particle.velocity[0] = 9.0f, g_ObjWorld.particle.velocity[1] = 300.0f, g_ObjWorld.particle.velocity[2] = -200.0f;
    g_DamageEffects.StartExplosion(&owner, 1.0f);
    // The body has no x velocity, so even in the air a 9 here would reveal the stale value.
    EXPECT_FLOAT_EQ(0.0f, pts.last.velocity[0]) << c.height;
    EXPECT_FLOAT_EQ(c.vy, pts.last.velocity[1]) << c.height;
    EXPECT_FLOAT_EQ(c.vz, pts.last.velocity[2]) << c.height;
  }
}

TEST_F(DamageDataTest, ComponentSectionKeysAndDefaults) {
  ComponentDataClass empty;
  // The section has no keys yet. The last argument is the default armour, which all six sides take
  // over, and a null origin is accepted.
  dmgReadComponentData(ini, "Wing", &empty, nullptr, 3.0f);
  EXPECT_STREQ("", empty.parentName);
  EXPECT_FLOAT_EQ(1.0f, empty.structuralFactor);
  for (float a : empty.armor) EXPECT_FLOAT_EQ(3.0f, a);
  EXPECT_EQ(0, empty.damageRating);
  EXPECT_EQ(40, empty.fireDamageChance);
  // The burn time is stored as its reciprocal: the default of 15 becomes 1/15, and the 4 set below
  // becomes 0.25.
  EXPECT_FLOAT_EQ(1.0f / 15.0f, empty.inverseBurnTime);
  EXPECT_EQ(0, empty.dummyComponent);
  EXPECT_EQ(0, empty.detachWhenDestroyed);
  EXPECT_FLOAT_EQ(1.0f, empty.effectSize);
  EXPECT_EQ(0, empty.detachNodes.count);
  EXPECT_EQ(-1, empty.index);
  EXPECT_EQ(-1, empty.nodeId);

  // Needed before the second read, since the reader multiplies the volume by this value.
  g_GameObjectData.volumeStructurePoint = 10.0f;
  const char* s = "Wing";
  ini.SetString(s, "ParentComponentName", "Fuselage");
  ini.SetString(s, "ModelNodeName", "wing_l");
  ini.SetString(s, "StructuralFactor", "0.5");
  // Lower case on purpose: the state words match in any case.
  ini.SetString(s, "DamageRating", "destroyed");
  ini.SetString(s, "FireDamageChance", "70");
  ini.SetString(s, "FireDamageBurnTime", "4");
  ini.SetString(s, "DummyComponent", "TRUE");
  ini.SetString(s, "DetachWhenDestroyed", "TRUE");
  ini.SetString(s, "EffectSize", "2.5");
  // The corners in the wrong order on y: the same box.
  ini.SetString(s, "MaxExtentPosition", "4, -1, 1");
  ini.SetString(s, "MinExtentPosition", "0, 3, -1");
  ini.SetString(s, "DetachNode[001]", "flap");
  ini.SetString(s, "DetachNode[002]", "");
  ini.SetString(s, "DetachNode[003]", "aileron");
  // Entry 004 is absent, so the reading ends there. 001 and 003 give two names, the empty 002 is
  // passed over without ending the list, and 005 is never reached.
  ini.SetString(s, "DetachNode[005]", "beyond the gap");
  ini.SetString(s, "RemoveNode[001]", "pylon");
  ini.SetString(s, "DamageNode[001]", "holes");
  ComponentDataClass d;
  // The origin is subtracted from the box: x from 0 to 4 becomes -1 to 3 with its centre at 1, and
  // y from -1 to 3 becomes -2 to 2 with its centre at 0.
  VectorClass origin{1, 1, 0};
  dmgReadComponentData(ini, s, &d, &origin, 0.0f);
  EXPECT_STREQ("Fuselage", d.parentName);
  EXPECT_STREQ("wing_l", d.nodeName);
  EXPECT_EQ(DAMAGE_DESTROYED, d.damageRating);
  EXPECT_EQ(70, d.fireDamageChance);
  EXPECT_FLOAT_EQ(0.25f, d.inverseBurnTime);
  EXPECT_EQ(1, d.dummyComponent);
  EXPECT_EQ(1, d.detachWhenDestroyed);
  EXPECT_FLOAT_EQ(2.5f, d.effectSize);
  EXPECT_FLOAT_EQ(3.0f, d.boxMax.x);
  EXPECT_FLOAT_EQ(2.0f, d.boxMax.y);
  EXPECT_FLOAT_EQ(-2.0f, d.boxMin.y);
  EXPECT_FLOAT_EQ(-1.0f, d.boxMin.z);
  EXPECT_FLOAT_EQ(1.0f, d.centre.x);
  EXPECT_FLOAT_EQ(0.0f, d.centre.y);
  // Sides 4, 4 and 2 give a volume of 32, times the structural factor 0.5 and 10 points per unit:
  // 160.
  EXPECT_FLOAT_EQ(4.0f * 4.0f * 2.0f * 0.5f * 10.0f, d.structurePoints);
  // Half the box diagonal: sqrt(36) / 2 = 3.
  EXPECT_FLOAT_EQ(0.5f * std::sqrt(16.0f + 16.0f + 4.0f), d.radius);
  ASSERT_EQ(2, d.detachNodes.count) << "the count stops at the first gap; empty texts add nothing";
  EXPECT_STREQ("aileron", d.detachNodes.entries[1].name);
  EXPECT_EQ(-1, d.detachNodes.entries[0].nodeId);
  // A model of -1 means no lookup at all. The fake would have answered -100 + 4 = -96, so the
  // unchanged -1 proves it was not asked.
  dmgResolveComponentNodes(&d, -1);
  EXPECT_EQ(-1, d.detachNodes.entries[0].nodeId);
  dmgResolveComponentNodes(&d, 2);
  EXPECT_EQ(204, d.detachNodes.entries[0].nodeId);
  EXPECT_EQ(205, d.removeNodes.entries[0].nodeId);
  EXPECT_EQ(205, d.damageNodes.entries[0].nodeId);
  dmgFreeComponentNodeLists(&d);
  EXPECT_EQ(0, d.detachNodes.count);
}

// Armour is the thickness squared times the material factor, but no less than the default. A side
// without its own material uses the section's.
TEST_F(DamageDataTest, ArmourThicknessAndMaterials) {
  const char* s = "Hull";
  ini.SetString(s, "HasArmor", "TRUE");
  ini.SetString(s, "ArmorMaterial", "STEEL");
  ini.SetString(s, "Armor[FRONT].Thickness", "2");
  ini.SetString(s, "Armor[RIGHT].Thickness", "2");
  ini.SetString(s, "Armor[RIGHT].Material", "titanium");
  ini.SetString(s, "Armor[LEFT].Thickness", "2");
  ini.SetString(s, "Armor[LEFT].Material", "concrete");
  ini.SetString(s, "Armor[REAR].Thickness", "0.5");  // 16, below the default 20
  ini.SetString(s, "Armor[TOP].Thickness", "1");
  ini.SetString(s, "Armor[TOP].Material", "wood");
  ComponentDataClass d;
  dmgReadComponentData(ini, s, &d, nullptr, 20.0f);
  // FRONT is 2 * 2 * 64 = 256 and RIGHT is 2 * 2 * 50 = 200. LEFT has an unknown word and gets 2 *
  // 2 * 16 = 64. TOP gives only 1 * 2 and BOTTOM has no key, so both end at 20.
  const float expected[6] = {256.0f, 200.0f, 64.0f, 20.0f, 20.0f, 20.0f};
  for (int side = 0; side < 6; ++side) EXPECT_FLOAT_EQ(expected[side], d.armor[side]) << kArmorSideNames[side];
  // Materials by word, any case; unknown and empty give aluminium's 16.
  struct Case {
    const char* word;
    float factor;
  } cases[] = {{"ALUMINUM", 16}, {"steel", 64}, {"Titanium", 50}, {"GLASS", 4},
               {"fiberglass", 3}, {"WOOD", 2},  {"lead", 16},     {"", 16}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.factor, dmgMaterialFactor(c.word)) << c.word;
  // Without HasArmor the thickness keys are not read.
  ini.SetString(s, "HasArmor", "FALSE");
  ComponentDataClass plain;
  dmgReadComponentData(ini, s, &plain, nullptr, 20.0f);
  // The thickness of 2 is still in the section and would give 256 if it were read.
  EXPECT_FLOAT_EQ(20.0f, plain.armor[ARMOR_FRONT]);
}

TEST_F(DamageDataTest, SystemDamageKeys) {
  const char* s = "Engine";
  g_GameObjectData.volumeStructurePoint = 1.0f;
  SystemDataClass plain;
  // Extents were not asked for, so missing corners are no failure and the result is 1.
  EXPECT_EQ(1, dmgReadSystemDamageData(ini, s, &plain, nullptr, 0.0f));
  EXPECT_EQ(0, plain.armored);
  SystemDataClass armoured;
  dmgReadSystemDamageData(ini, s, &armoured, nullptr, 5.0f);
  EXPECT_EQ(1, armoured.armored) << "a positive default armour makes a system armoured";

  // Extents asked for: both corners must be there.
  ini.SetString(s, "MaxExtentPosition", "1, 1, 1");
  SystemDataClass half;
  // The wish is set by the caller before reading; the reader reports success in a second bit,
  // SYSTEM_EXTENTS_SET.
  half.damageFlags = SYSTEM_EXTENTS_WANTED;
  EXPECT_EQ(0, dmgReadSystemDamageData(ini, s, &half, nullptr, 0.0f));
  EXPECT_EQ(0u, half.damageFlags & SYSTEM_EXTENTS_SET);
  // Such a system takes its extents from its model node.
  VectorClass origin{1, 0, 0};
  dmgSystemExtentFromModelNode(&half, kPartA, 4, &origin);
  EXPECT_NE(0u, half.damageFlags & SYSTEM_EXTENTS_SET);
  EXPECT_FLOAT_EQ(0.0f, half.centre.x);
  EXPECT_FLOAT_EQ(1.0f, half.boxMax.x);
  // The node box of 2 * 2 * 2 with the default factor 1 and 1 point per unit. The x range 0 to 2
  // shifts by the origin's 1, so the centre lands at 0 and the upper edge at 1.
  EXPECT_FLOAT_EQ(8.0f, half.structurePoints);
  EXPECT_FLOAT_EQ(std::sqrt(3.0f), half.radius);

  ini.SetString(s, "MinExtentPosition", "-1, -1, -1");
  ini.SetString(s, "StructuralFactor", "2");
  ini.SetString(s, "RemoveNode[001]", "cowl");
  SystemDataClass whole;
  whole.damageFlags = SYSTEM_EXTENTS_WANTED;
  EXPECT_EQ(1, dmgReadSystemDamageData(ini, s, &whole, nullptr, 0.0f));
  EXPECT_NE(0u, whole.damageFlags & SYSTEM_EXTENTS_SET);
  // Volume 8 times the structural factor 2.
  EXPECT_FLOAT_EQ(16.0f, whole.structurePoints);
  ASSERT_EQ(1, whole.removeNodes.count);
  dmgSystemExtentFromModelNode(&whole, kPartA, 4, nullptr);
  EXPECT_FLOAT_EQ(16.0f, whole.structurePoints) << "extents already set are kept";
}

// Passes each word to three readers. A reader knows only its own words and answers 0 for the
// others, so 0 stands both for its first value and for an unknown, empty or missing one.
TEST_F(DamageDataTest, KeywordReaders) {
  struct Case {
    const char *value;
    int state, rarity, axis;
  } cases[] = {{"HEAVY", 2, 0, 0}, {"removed", 5, 0, 0}, {"Very_Rare", 0, 1, 0}, {"VERY_COMMON", 0, 4, 0},
               {"z-axis", 0, 0, 2}, {"Y-Axis", 0, 0, 1}, {"", 0, 0, 0},        {"nonsense", 0, 0, 0}};
  for (const Case& c : cases) {
    ini.SetString("S", "K", c.value);
    EXPECT_EQ(c.state, dmgReadDamageState(ini, "S", "K")) << c.value;
    EXPECT_EQ(c.rarity, dmgReadRarity(ini, "S", "K")) << c.value;
    EXPECT_EQ(c.axis, iniReadAxis(ini, "S", "K")) << c.value;
  }
  EXPECT_EQ(0, dmgReadDamageState(ini, "S", "Missing"));
}

TEST_F(DamageDataTest, ArmourSideAndEffectiveArmour) {
  struct Case {
    VectorClass d;
    int side;
  } cases[] = {{{0, 1, 0}, ARMOR_FRONT},  {{0, -1, 0.5f}, ARMOR_REAR}, {{2, 1, 0}, ARMOR_RIGHT},
               {{-2, 1, 1}, ARMOR_LEFT},  {{1, 1, 0}, ARMOR_FRONT},  {{1, -1, 0}, ARMOR_REAR},
               {{3, 4, 5}, ARMOR_TOP},    {{3, 4, -5}, ARMOR_BOTTOM}, {{0, 0, 0}, ARMOR_BOTTOM}};
  // Equal x and y count as front or rear, never as a side: {1, 1, 0} is FRONT. A z of 1 does not
  // outweigh an x of -2, but 5 outweighs 3 and 4. The zero vector has no positive z and falls
  // through to BOTTOM.
  for (const Case& c : cases) EXPECT_EQ(c.side, dmgArmorSideOfDirection(&c.d)) << c.d.x << "," << c.d.y << "," << c.d.z;
  EXPECT_EQ(0.0f, dmgEffectiveArmor(0.0f));
  int none = 0;
  for (int i = 0; i < 2000; ++i) {
    float a = dmgEffectiveArmor(10.0f);
    if (a == 0.0f) {
      ++none;
      continue;
    }
    // When armour is found at all, it counts for between one and two times its nominal value.
    ASSERT_GE(a, 10.0f);
    ASSERT_LE(a, 20.0f);
  }
  // About 20 of the 2000 rolls are expected to find none; the limit of 80 leaves room for chance.
  EXPECT_LT(none, 80) << "about one hit in a hundred finds no armour";
}

TEST_F(DamageDataTest, ShrapnelCounts) {
  DamageEffectsClass& e = g_DamageEffects;
  // The count is 1 + damage * factor, cut to a whole number and held between 0 and the maximum.
  // Factor 0 leaves just the 1, whatever the damage.
  e.damageShrapnelFactor = 0.0f;
  e.maxDamageShrapnelCount = 1;
  EXPECT_EQ(1, e.GetShrapnelCount(1e9f)) << "factor 0 still throws one piece";
  e.maxDamageShrapnelCount = 0;
  EXPECT_EQ(0, e.GetShrapnelCount(5.0f));
  e.damageShrapnelFactor = 0.1f;
  e.maxDamageShrapnelCount = 10;
  struct Case {
    float damage;
    int count;
  } cases[] = {{0.0f, 1}, {25.0f, 3}, {95.0f, 10}, {1000.0f, 10}, {-30.0f, 0},
               {1e30f, 0}, {std::numeric_limits<float>::infinity(), 0}, {std::nanf(""), 0}};
  // With factor 0.1, 25 gives 3.5 and so 3, 95 gives 10.5 and so 10, and 1000 is capped from 101.
  // -30 would be -2 and becomes 0. Values that do not fit an integer, and NaN, also give 0 instead
  // of the maximum.
  for (const Case& c : cases) EXPECT_EQ(c.count, e.GetShrapnelCount(c.damage)) << c.damage;
  e.componentShrapnelCount = 5;
  for (int i = 0; i < 50; ++i) {
    int n = e.GetComponentShrapnelCount();
    // The component count is drawn at random, so only its bounds are checked; both 0 and the full
    // 5 are allowed.
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 5);
  }
}

TEST_F(DamageDataTest, FireStartsSpreadsAndGoesOut) {
  ObjectFireData fire{2.0f, 100, 0, 0, 0, 0, 0};
  FireStateClass f;
  f.Init(&owner, &fire, 1);
  EXPECT_EQ(0, f.burning);
  f.OnArmorPiercingHit();
  EXPECT_EQ(1, f.burning);
  // Catching fire also loads the timer with FireCheckTime, so the first check comes a full period
  // later.
  EXPECT_FLOAT_EQ(2.0f, f.timer);
  EXPECT_EQ(0u, owner.status & STATUS_ON_FIRE);
  // The first hit lit only the part; it takes a hit on a part already burning to set the status of
  // the owner.
  f.OnArmorPiercingHit();
  EXPECT_NE(0u, owner.status & STATUS_ON_FIRE) << "a burning part sets its owner on fire";
  // An explosion kills instead of burning.
  owner.status = 0;
  // Changed after Init and still effective, because the fire state keeps a pointer to this data.
  // The data must therefore outlive it.
  fire.heRoundExplosionChance = 100;
  f.OnHighExplosiveHit();
  EXPECT_NE(0u, owner.status & STATUS_KILLED);
  // Not where explosions are not allowed.
  owner.status = 0;
  FireStateClass safe;
  safe.Init(&owner, &fire, 0);
  safe.OnHighExplosiveHit();
  EXPECT_EQ(0u, owner.status & STATUS_KILLED);
  // Checks come every FireCheckTime; full suppression puts the fire out.
  fire.suppressionChance = 100;
  // Init again clears the fire from the earlier hits; the next two lines then set a known starting
  // point.
  f.Init(&owner, &fire, 1);
  f.burning = 1;
  f.timer = 1.0f;
  f.Update(0.5f);
  EXPECT_EQ(1, f.burning);
  EXPECT_FLOAT_EQ(0.5f, f.timer);
  f.Update(1.0f);
  EXPECT_EQ(0, f.burning);
  // The period is added to the timer, not put in its place: 0.5 - 1.0 + 2.0 = 1.5, so the
  // overshoot shortens the next wait.
  EXPECT_FLOAT_EQ(1.5f, f.timer);
  // An owner on fire is not suppressed: the fire progresses, here to an explosion.
  fire.explosionChance = 100;
  owner.status = STATUS_ON_FIRE;
  f.burning = 1;
  // 1.5 - 2.0 passes zero, so a check is due. The suppression chance is still 100, so only the
  // owner's fire status keeps this fire from going out.
  f.Update(2.0f);
  EXPECT_NE(0u, owner.status & STATUS_KILLED);
  // A copy of another player's object leaves fire to its owner.
  owner.status = 0;
  // Set before Init and the hits. Both chances are still 100, so without this bit the part would
  // burn or the owner would be killed.
  self.SetFlags(0x400);
  FireStateClass remote;
  remote.Init(&owner, &fire, 1);
  remote.OnArmorPiercingHit();
  remote.OnHighExplosiveHit();
  EXPECT_EQ(0, remote.burning);
  EXPECT_EQ(0u, owner.status);
}

TEST_F(DamageDataTest, DebrisIsCreatedThroughTheObjectManager) {
  DebrisDataClass d;
  ini.SetString("Debris", "SmokeEffect", "Smoke");
  ini.SetString("Debris", "Velocity", "10");
  ini.SetString("Debris", "LifeTime", "8");
  d.Read(ini, "Debris");
  d.ResolveIds();
  body.position = {1000, 2000, 300};
  body.SetAngles({0.0f, static_cast<float>(M_PI / 2), 0.0f});  // facing east
  body.velocity = {0, 0, -20};
  body.angularVelocity = {0.1f, 0.2f, 0.3f};
  VectorClass point{0, 5, 0};  // 5 m ahead of the body: 5 m east
  d.SpawnFromObject(kPartA, &owner, &point, DEBRIS_TRAIL_SMOKE);
  ASSERT_EQ(1u, obj.created.size());
  // Valid only until the next creation, since a push may move the vector's elements; it is not
  // used after that.
  const RecordingOBJ::Created& c = obj.created[0];
  EXPECT_EQ(31, c.classId);
  EXPECT_EQ(32, c.groupId);
  EXPECT_EQ(kPartA, c.record.part);
  // The heading of 90 degrees turns the body's forward axis to east, so the 5 m are added to x and
  // y stays at 2000.
  EXPECT_NEAR(1005.0, c.record.position[0], 1e-4);
  EXPECT_NEAR(2000.0, c.record.position[1], 1e-4);
  // The configured speed of 10 points away from the body through the given point, here east, and
  // the body's own velocity is added, which gives the -20 on z.
  EXPECT_NEAR(10.0f, c.record.velocity[0], 1e-4f);
  EXPECT_NEAR(-20.0f, c.record.velocity[2], 1e-4f);
  EXPECT_FLOAT_EQ(0.1f, c.record.angularRates[0]);
  EXPECT_FLOAT_EQ(0.3f, c.record.angularRates[1]) << "heading rate from the body's z rate";
  EXPECT_FLOAT_EQ(0.2f, c.record.angularRates[2]);
  EXPECT_EQ(7, c.record.trailEffectId);
  EXPECT_EQ(77, c.record.sourceObjectId);
  EXPECT_FLOAT_EQ(8.0f, c.record.lifeTime);
  // An accepted piece keeps its model part, so nothing may be released here.
  EXPECT_TRUE(gfx.released.empty());

  // On the ground a piece thrown downward bounces up; a refused piece goes back.
  owner.status = STATUS_ON_GROUND;
  // No answer has been used yet, so this -1 goes to the very next creation and refuses it.
  obj.answers = {-1};
  d.SpawnFromObject(kPartB, &owner, &point, DEBRIS_TRAIL_NONE);
  // The fall of -20 comes back as +8, reversed and cut to 0.4 of its speed.
  EXPECT_NEAR(8.0f, obj.created[1].record.velocity[2], 1e-4f);
  EXPECT_EQ(-1, obj.created[1].record.trailEffectId);
  // Without this release a refused part would have no owner left, as no object took it over.
  EXPECT_EQ(std::vector<ModelClass*>{kPartB}, gfx.released);

  // A part cut from the model: where the model says, no source.
  VectorClass launch{0, 0, 15};
  d.SpawnFromModel(kPartA, &launch);
  const DebrisCreationRecord& m = obj.created[2].record;
  // The fake model's own world position; neither the body's position nor its velocity enters here.
  EXPECT_DOUBLE_EQ(3.0, m.position[2]);
  EXPECT_FLOAT_EQ(15.0f, m.velocity[2]);
  EXPECT_EQ(-1, m.sourceObjectId);
  EXPECT_EQ(-1, m.trailEffectId);

  // Shrapnel: prepared once, each piece spun at random, no part.
  owner.status = STATUS_ON_GROUND;
  d.PrepareFromObject(&owner, &point);
  // Preparation turns the -20 round at full strength, unlike the damped bounce of a single part
  // above.
  EXPECT_FLOAT_EQ(20.0f, d.ownerVelocity.z);
  EXPECT_EQ(104, d.Spawn()) << "the object manager's answer";
  EXPECT_EQ(105, d.Spawn());
  // Both references are taken after the second Spawn, because that creation could have moved the
  // first record.
  const DebrisCreationRecord& s1 = obj.created[3].record;
  const DebrisCreationRecord& s2 = obj.created[4].record;
  EXPECT_EQ(nullptr, s1.part);
  EXPECT_NEAR(10.0f, s1.velocity[0], 1e-4f);
  EXPECT_FLOAT_EQ(20.0f, s1.velocity[2]);
  // Each rate is drawn from -pi to pi; the small margin covers float rounding.
  for (int i = 0; i < 3; ++i) {
    EXPECT_LE(std::fabs(s1.angularRates[i]), float(M_PI) + 1e-5f);
  }
  // The preparation is shared but the spin is drawn anew for each piece.
  EXPECT_NE(s1.angularRates[0], s2.angularRates[0]);
}

TEST_F(DamageDataTest, RandomDeviationOnlyForAFactorUpToOne) {
  // Zero, negative and above one: with any of these the vector must stay exactly as it was, hence
  // the comparisons without tolerance.
  for (float f : {0.0f, -0.5f, 1.5f}) {
    VectorClass v{1, 2, 3};
    fvecAddRandomDeviation(&v, 100.0f, f);
    EXPECT_EQ(1.0f, v.x) << f;
    EXPECT_EQ(3.0f, v.z) << f;
  }
  VectorClass v{1, 2, 3};
  fvecAddRandomDeviation(&v, 10.0f, 0.5f);
  // The largest deviation per axis is the speed times the factor, 10 * 0.5 = 5.
  EXPECT_LE(std::fabs(v.x - 1.0f), 5.0f);
  EXPECT_LE(std::fabs(v.y - 2.0f), 5.0f);
}

}  // namespace
