// Components and systems taking hits, blasts, fragments and fire, with a scripted RND, a
// recording model and a recording object manager for the debris they throw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ComponentClass.h"
#include "DamageData.h"
#include "DamageEffects.h"
#include "GameObjectClass.h"
#include "ObjectAIClass.h"
#include "NullFakes.h"
#include "NullModel.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "TestTargets.h"
#include "core/CoreServices.h"

namespace {

// rndGetFloat(x) = x * fraction; rndGetInt(n) = draw (99 makes every chance below 100 fail).
class ScriptedRND final : public RNDInterface {
 public:
  void rndSetSeed(uint32_t) override {}
  uint32_t rndGetSeed() override { return 0; }
  float rndGetFloat(float x) override { return x * fraction; }
  int rndGetInt(int) override { return draw; }
  int rndGetRand() override { return 0; }
  // Scales each random float. With 0.5 an armour value of 20 acts as 20 + 0.5 x 20 = 30, which the
  // hit tests build on; the blast tests set 0 or 1 to reach the ends of the range.
  float fraction = 0.5f;
  // The argument of rndGetInt is ignored, so a chance of 100 still succeeds against a draw of 99.
  int draw = 99;
};

// Takes every created object for debris and keeps its part pointer, so the tests can count pieces
// and tell a model part from shrapnel, whose part is null. The id returned is the running count,
// starting at 1.
class CountingOBJ final : public NullOBJ {
 public:
  int objCreateObject(int, int, void* record) override {
    parts.push_back(static_cast<DebrisCreationRecord*>(record)->part);
    return static_cast<int>(parts.size());
  }
  std::vector<ModelClass*> parts;
};

// Keeps the code, the length and the first 32-bit word of each message; a message shorter than
// four bytes is recorded with -1 as its first word.
class SentNET final : public NullNET {
 public:
  void netSendObjectMessage(int, int code, int length, const void* data) override {
    const int32_t* w = static_cast<const int32_t*>(data);
    sent.push_back({code, length, length >= 4 ? w[0] : -1});
  }
  struct Msg {
    int code, length, first;
  };
  std::vector<Msg> sent;
};

// What the model was told, by node.
struct ModelLog {
  std::vector<int> hidden, damaged, detached;
};
// Global because the model that writes to it is global too; SetUp empties it, and tests empty it
// again between stages.
ModelLog g_Log;

// Only its address matters: a piece of debris carrying it came from a detached node.
NullModel g_Part;  // what a detached node becomes

class LoggingModel final : public NullModel {
 public:
  // The visibility argument is not looked at, so a call that shows a node would be logged as
  // hidden as well.
  void SetNodeVisible(int node, int) override { g_Log.hidden.push_back(node); }
  void SetNodeDamagedState(int node, int16_t) override { g_Log.damaged.push_back(node); }
  ModelClass* DetachNode(int node) override {
    // A part is always handed back, so a detached node always has something to throw.
    g_Log.detached.push_back(node);
    return &g_Part;
  }
  void GetNodeWorldPosition(int, PositionClass* out) override { *out = {0, 0, 10}; }
} g_Model;

// Membership by the record's type bits: 1 force, 2 update, 4 model, 8 step; -1 has no class.
class TestSystem : public SystemClass {
 public:
  using SystemClass::SystemClass;
  int InForceList() override { return (m_Data->type & 1) != 0; }
  int InUpdateList() override { return (m_Data->type & 2) != 0; }
  int InModelList() override { return (m_Data->type & 4) != 0; }
  int InSystemList() override { return (m_Data->type & 8) != 0; }
  void UpdateForces() override { Log('f'); }
  void Update() override { Log('u'); }
  void UpdateModel() override { Log('m'); }
  void UpdateSystem() override { Log('s'); }
  void OnHit() override { ++onHits; }
  void OnBlast() override { ++onBlasts; }
  int forces = 0, updates = 0, onHits = 0, onBlasts = 0;
  // Every list step of every test system, as the step's letter and the system's id.
  static std::string s_Calls;

 private:
  // Counts force and update steps per system and adds to the shared trace. The id is written as
  // one digit, so the trace stays readable only for ids 0 to 9.
  void Log(char step) {
    forces += step == 'f';
    updates += step == 'u';
    s_Calls += step;
    s_Calls += static_cast<char>('0' + GetSystemId());
  }
};
// Shared by all test systems and not cleared by the fixture, so a test that reads it has to clear
// it first.
std::string TestSystem::s_Calls;

SystemClass* makeSystem(const SystemDataClass* record, ObjectStateBlock* owner) {
  // This must come before the bit test: -1 has every bit set and would otherwise produce a moving
  // part.
  if (record->type < 0) return nullptr;
  // Bit 16 gives a real moving part, whose model node is 40 plus the record's id.
  if (record->type & 16) return new MovingPartClass(record, owner, 40 + record->id);
  return new TestSystem(record, owner);
}

// The radius is half the diagonal, so the sphere encloses the whole box. The fixture's cube from
// -2 to 2 gets sqrt(48) / 2, about 3.46.
void box(ComponentDataClass& d, VectorClass min, VectorClass max) {
  d.boxMin = min;
  d.boxMax = max;
  d.centre = (min + max) * 0.5f;
  d.radius = 0.5f * (max - min).Length();
}

void box(SystemDataClass& d, VectorClass min, VectorClass max) {
  d.boxMin = min;
  d.boxMax = max;
  d.centre = (min + max) * 0.5f;
  d.radius = 0.5f * (max - min).Length();
}

// Holds one component's data and the state block of its owner, and leaves building the
// ComponentClass to each test. Systems and data fields must be set before that, since the
// component takes its systems from the data when it is constructed.
class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    savedRnd = g_Shell.rnd;
    // Replaced only after the core has started, with the former pointer kept so that TearDown can
    // put it back before the core shuts down.
    g_Shell.rnd = &rnd;
    g_ObjWorld = {};
    g_ObjWorld.obj = &obj;
    g_ObjWorld.flags.netObject = 0x200;
    g_ObjWorld.flags.remoteObject = 0x400;
    g_Log = {};
    // Components get their systems through this factory, so it has to be in place before the first
    // one is built.
    SystemClass::s_Factory = makeSystem;
    // Shrapnel is off by default, so that debris counts hold only what a test switches on itself.
    g_DamageEffects.damageShrapnelFactor = 0.0f;
    g_DamageEffects.maxDamageShrapnelCount = 0;
    g_DamageEffects.componentShrapnelCount = 0;
    std::memset(&owner, 0, sizeof owner);
    owner.body = &body;
    owner.object = &self;
    owner.model = &g_Model;
    // The length of one Update step; the fire test takes its loss from it.
    owner.frameTime = 0.5f;
    std::memset(owner.attached, 1, sizeof owner.attached);
    self.SetID(9);
    // Index 2 and node 30 come back in the expected messages and in the logged nodes.
    data.index = 2;
    data.nodeId = 30;
    data.structurePoints = 100.0f;
    box(data, {-2, -2, -2}, {2, 2, 2});
  }
  void TearDown() override {
    data.systems.Free();  // through the core's memory manager, while it runs
    SystemClass::s_Factory = nullptr;
    g_Shell.rnd = savedRnd;
    g_ObjWorld = {};
    coreShutdown(core);
  }
  // A system record of the type bits, with its structure and a small box at x.
  SystemDataClass* AddSystem(int type, float structure, float x = 0.0f) {
    auto* s = new SystemDataClass;
    // The id is the record's place in the data, and records without a runtime class use one up
    // too.
    s->id = static_cast<int>(records.size());
    s->type = type;
    s->structurePoints = structure;
    box(*s, {x - 0.5f, -0.5f, -0.5f}, {x + 0.5f, 0.5f, 0.5f});
    // The fixture owns the record, while data.systems only points to it. TearDown frees that list
    // before the records themselves go.
    records.emplace_back(s);
    data.systems.Add(s);
    return s;
  }
  // The cast is unchecked, so this is only for systems built as TestSystem, not for moving parts.
  TestSystem* System(ComponentClass& c, int i) { return static_cast<TestSystem*>(c.GetSystem(i)); }

  CoreServices core;
  RNDInterface* savedRnd = nullptr;
  ScriptedRND rnd;
  CountingOBJ obj;
  RigidBodyClass body;
  FakeTargetObject self;
  ObjectStateBlock owner;
  ComponentDataClass data;
  std::vector<std::unique_ptr<SystemDataClass>> records;
};

TEST_F(ComponentTest, SystemsJoinTheirListsInOrder) {
  AddSystem(1 | 2, 10);
  AddSystem(-1, 10);  // no runtime class: no place in the lists
  AddSystem(2 | 8, 10);
  AddSystem(4, 10);
  data.mass = 250.0f;
  ComponentClass c(&data, &owner);
  // Four records but three systems: the one of type -1 is left out, so index 1 of the component is
  // record 2. Indexes outside the range answer null.
  ASSERT_EQ(3, c.GetSystemCount());
  EXPECT_EQ(nullptr, c.GetSystem(3));
  EXPECT_EQ(nullptr, c.GetSystem(-1));
  EXPECT_EQ(2, c.GetSystem(1)->GetSystemId());
  EXPECT_EQ(2, System(c, 1)->GetSystemIndex()) << "its place in the data";
  EXPECT_EQ(2, System(c, 1)->GetComponentIndex());
  // The first component was built earlier and keeps its three systems; only the second one sees
  // this record.
  AddSystem(1 | 4 | 8, 10);
  ComponentClass more(&data, &owner);
  TestSystem::s_Calls.clear();
  more.UpdateForces();
  more.Update();
  more.UpdateModel();
  more.UpdateSystems();
  // Types 3, 10, 4 and 13 belong to records 0, 2, 3 and 4. Forces take 0 and 4, updates 0 and 2,
  // models 3 and 4, steps 2 and 4.
  EXPECT_EQ("f0f4u0u2m3m4s2s4", TestSystem::s_Calls) << "each list holds its systems in the data's order";
  // The other component has added its mass as well, so the sum is cleared before this one's 250 is
  // measured.
  owner.massSum = 0.0f;
  c.UpdateForces();
  c.Update();
  EXPECT_EQ(1, System(c, 0)->forces);
  EXPECT_EQ(0, System(c, 1)->forces);
  EXPECT_EQ(1, System(c, 0)->updates);
  EXPECT_EQ(1, System(c, 1)->updates);
  EXPECT_EQ(0, System(c, 2)->updates);
  EXPECT_FLOAT_EQ(250.0f, owner.massSum);
  // Inactive systems are skipped.
  System(c, 0)->Disable(0, 0);
  c.Update();
  EXPECT_EQ(1, System(c, 0)->updates);
  EXPECT_EQ(DAMAGE_HEAVY, owner.damageState) << "a knocked-out system makes the object heavily damaged";
}

TEST_F(ComponentTest, HitsMeetArmourThenSystemsThenStructure) {
  data.armor[ARMOR_FRONT] = 20.0f;  // effective 20 + 0.5 x 20 = 30
  AddSystem(0, 5.0f, 0.0f);
  AddSystem(0, 5.0f, 1.5f);
  ComponentClass c(&data, &owner);
  // The shot comes along the y axis at x = 0. The first system's box reaches from -0.5 to 0.5 and
  // is crossed; the second's reaches from 1 to 2 and is missed.
  VectorClass impact{0, 0, 0}, from{0, -10, 0};
  // Below the armour nothing changes but the damage nodes.
  EXPECT_EQ(0.0f, c.TakeHit(&impact, &from, ARMOR_FRONT, 25.0f));
  EXPECT_FLOAT_EQ(100.0f, c.GetStructure());
  EXPECT_EQ(std::vector<int>{30}, g_Log.damaged);
  EXPECT_EQ(nullptr, owner.lastDamaged);
  // 50 - 30 = 20 reaches the system on the line (x = 0), which takes half of it: 10 >= 5
  // knocks it out and 20 - 5 = 15 goes on; the structure takes 0.05 x 15 of it.
  float left = c.TakeHit(&impact, &from, ARMOR_FRONT, 50.0f);
  EXPECT_EQ(0, c.GetSystem(0)->IsActive());
  EXPECT_EQ(1, c.GetSystem(1)->IsActive()) << "the other system is off the line";
  // 0.05 x 15 = 0.75 leaves the structure at 99.25, and the call hands back the remaining 14.25.
  EXPECT_FLOAT_EQ(100.0f - 0.75f, c.GetStructure());
  EXPECT_FLOAT_EQ(15.0f - 0.75f, left);
  EXPECT_NE(nullptr, owner.lastDamaged) << "marked as the object's last damaged component";
  // The second knock on the same system finds it inactive and gives the energy back.
  EXPECT_FLOAT_EQ(7.0f, c.GetSystem(0)->TakeHit(ARMOR_FRONT, 7.0f));
  // The second shot, which got through the armour, added no entry to the one from the first.
  EXPECT_EQ(1u, g_Log.damaged.size()) << "damage nodes are shown once";
}

TEST_F(ComponentTest, ArmouredSystemsAndStructureLoss) {
  SystemDataClass* s = AddSystem(0, 10.0f);
  s->armored = 1;
  s->armor[ARMOR_TOP] = 8.0f;  // effective 12
  ComponentClass c(&data, &owner);
  SystemClass* sys = c.GetSystem(0);
  // Energy equal to the effective armour is stopped too; it has to exceed 12 to do damage.
  EXPECT_EQ(0.0f, sys->TakeHit(ARMOR_TOP, 12.0f));
  EXPECT_FLOAT_EQ(10.0f, sys->GetStructure());
  // 20 - 12 = 8 gets through and half of it, 4, comes off the 10. A system that survives passes
  // nothing on, so the answer is 0.
  EXPECT_EQ(0.0f, sys->TakeHit(ARMOR_TOP, 20.0f)) << "8 left, 4 taken: not knocked out";
  EXPECT_FLOAT_EQ(6.0f, sys->GetStructure());
  EXPECT_FLOAT_EQ(0.4f, sys->GetDamageFraction());
  EXPECT_FLOAT_EQ(8.0f, sys->TakeHit(ARMOR_FRONT, 14.0f)) << "no front armour: 7 >= 6 knocks it out, 14 - 6 go on";
  EXPECT_EQ(0, sys->IsActive());
  // RaiseDamageState: only from NONE, never lower.
  owner.damageState = DAMAGE_NONE;
  ComponentClass d(&data, &owner);
  // The answer is 1 only when the damage destroys the component, as the last call on e shows.
  EXPECT_EQ(0, d.ApplyDamage(0.5f));
  EXPECT_EQ(DAMAGE_NONE, owner.damageState) << "below one point the state stays";
  // 100 - 0.5 - 60 leaves 39.5, under half of 100, so the state goes straight from NONE to HEAVY.
  d.ApplyDamage(60.0f);
  EXPECT_EQ(DAMAGE_HEAVY, owner.damageState) << "below half its structure";
  owner.damageState = DAMAGE_NONE;
  ComponentClass e(&data, &owner);
  e.ApplyDamage(10.0f);
  EXPECT_EQ(DAMAGE_LIGHT, owner.damageState);
  // Only 10 points are left, which would be heavy damage from NONE, but the state has already been
  // raised to LIGHT.
  e.ApplyDamage(80.0f);
  EXPECT_EQ(DAMAGE_LIGHT, owner.damageState) << "nothing once above NONE";
  owner.damageState = DAMAGE_DISABLED;
  e.RaiseDamageState();
  EXPECT_EQ(DAMAGE_DISABLED, owner.damageState);
  EXPECT_EQ(1, e.ApplyDamage(10.0f)) << "the rest of its structure destroys it";
  EXPECT_EQ(0, e.IsActive());
}

// The blast damage B = (w + r (1 - w)) x 0.02 E / e^3 with r = rndGetFloat's fraction.
TEST_F(ComponentTest, BlastRangeAndFallOff) {
  // With r = 0 the formula leaves B = w x D, so the expected loss can be worked out exactly.
  rnd.fraction = 0.0f;  // armour exactly its value, B = w x D
  data.structurePoints = 1e6f;
  const float radius = data.radius;  // sqrt(48) / 2
  // In the first two cases the blast is inside the sphere or within 1 of it: 0.55 x 20 = 11
  // points. In the third it is 3 away, giving 0.5 x 2000 / 27, about 37. The fourth is 10 from the
  // sphere with a squared range of 100 and does nothing. The last is 20 away and takes 0.5 x 20000
  // / 8000 = 1.25.
  struct Case {
    float distance, energy, r2;
    bool acts;
  } cases[] = {{0.0f, 1000, 1e4f, true}, {radius + 0.5f, 1000, 1e4f, true}, {radius + 3.0f, 1e5f, 100.0f, true},
               {radius + 10.0f, 1e5f, 100.0f, false}, {radius + 20.0f, 1e6f, 10000.0f, true}};
  for (const Case& k : cases) {
    ComponentClass c(&data, &owner);
    VectorClass centre{k.distance, 0, 0};
    int acted = c.TakeBlast(&centre, ARMOR_FRONT, k.energy, k.r2, 0);
    EXPECT_EQ(k.acts, acted == 1) << k.distance;
    float e = k.distance - radius, cc = k.distance + radius;
    double w = k.r2 > cc * cc ? 0.5 : 0.5 * k.r2 / (cc * cc);
    double damage = 0.02 * k.energy;
    if (e > 1.0f)
      damage /= double(e) * e * e;
    else
      w += 0.05;
    double expected = k.acts ? w * damage : 0.0;
    // Floats just below one million are 0.0625 apart, so the fixed 0.1 covers rounding where the
    // expected loss is small.
    EXPECT_NEAR(1e6 - expected, c.GetStructure(), 1e-3 * expected + 0.1) << k.distance;
  }
  // Armour stops a weak blast; only the first component still shows damage.
  g_Log = {};
  data.armor[ARMOR_FRONT] = 1000.0f;
  ComponentClass first(&data, &owner), other(&data, &owner);
  VectorClass centre{0, 0, 0};
  // The last argument decides whether damage nodes are shown when the armour stops the blast: 0
  // here leaves the log empty, 1 below shows node 30.
  EXPECT_EQ(0, other.TakeBlast(&centre, ARMOR_FRONT, 100.0f, 1e4f, 0));
  EXPECT_TRUE(g_Log.damaged.empty());
  EXPECT_EQ(0, first.TakeBlast(&centre, ARMOR_FRONT, 100.0f, 1e4f, 1));
  EXPECT_EQ(std::vector<int>{30}, g_Log.damaged);
  // Armour above 1 scales the energy that gets through: T = 400, A = 200 halves it.
  data.armor[ARMOR_FRONT] = 200.0f;
  ComponentClass half(&data, &owner);
  half.TakeBlast(&centre, ARMOR_FRONT, 1000.0f, 1e4f, 0);
  // 0.55 x 0.02 x 500 = 5.5 points, half of the 11 that the same blast takes without armour.
  EXPECT_NEAR(1e6 - 0.55 * 0.02 * 500.0, half.GetStructure(), 0.1);
}

TEST_F(ComponentTest, BlastsReachSystemsAndThrowShrapnel) {
  // With r = 1 the weighting drops out and B is the full damage, 0.02 x 1000 = 20.
  rnd.fraction = 1.0f;
  AddSystem(0, 1e6f, 0.0f);
  g_DamageEffects.damageShrapnelFactor = 0.1f;
  // The cap is set above the three pieces expected, so it plays no part in the count.
  g_DamageEffects.maxDamageShrapnelCount = 4;
  data.structurePoints = 1e6f;
  ComponentClass c(&data, &owner);
  VectorClass centre{0, 0, 0};
  EXPECT_EQ(1, c.TakeBlast(&centre, ARMOR_FRONT, 1000.0f, 1e4f, 0));
  EXPECT_EQ(3u, obj.parts.size()) << "B = 0.02 x 1000 = 20: trunc(2) + 1 pieces";
  EXPECT_EQ(1, System(c, 0)->onBlasts);
  // The system shares in the blast, and its large structure keeps it from being knocked out.
  EXPECT_LT(c.GetSystem(0)->GetStructure(), 1e6f);
}

TEST_F(ComponentTest, DummyHoldersAndFire) {
  data.dummyComponent = 1;
  AddSystem(2, 5.0f);
  data.parentIndex = 0;
  {
    ComponentClass c(&data, &owner);
    VectorClass impact{0, 0, 0}, from{0, -5, 0};
    // Half of 4 is 2, less than the system's 5 points, so the system stays active and the holder
    // with it.
    c.TakeHit(&impact, &from, ARMOR_FRONT, 4.0f);  // 2 to the system, not enough
    EXPECT_FLOAT_EQ(100.0f, c.GetStructure()) << "a dummy holder never loses structure itself";
    VectorClass point{0, 3, 0};
    c.TakeFragmentHit(&point, 50.0f);
    EXPECT_FLOAT_EQ(100.0f, c.GetStructure());
    c.Update();
    EXPECT_EQ(1, c.IsActive());
    c.GetSystem(0)->Disable(0, 0);
    // Disabling the system does not touch the holder at once; the holder finds out in its next
    // Update.
    c.Update();
    EXPECT_EQ(0, c.IsActive()) << "it goes with its first system";
  }
  // Fire eats a non-root component: dt x structure / burn time per step.
  data.dummyComponent = 0;
  data.inverseBurnTime = 0.1f;
  // 100 is the one chance that passes with a draw of 99, so the fire acts in this step for
  // certain.
  data.fireDamageChance = 100;
  owner.status = STATUS_ON_FIRE;
  ComponentClass burning(&data, &owner);
  burning.Update();
  // 0.5 x 0.1 x 100 = 5 points in one step, which leaves 95.
  EXPECT_FLOAT_EQ(100.0f - 0.5f * 0.1f * 100.0f, burning.GetStructure());
  // A parent index of -1 marks the root; the fire is still burning, so this alone makes the
  // difference.
  data.parentIndex = -1;
  ComponentClass root(&data, &owner);
  root.Update();
  EXPECT_FLOAT_EQ(100.0f, root.GetStructure()) << "the root does not burn away";
}

TEST_F(ComponentTest, DestructionThrowsPartsOnlyWhenDrawn) {
  data.detachWhenDestroyed = 1;
  data.damageRating = DAMAGE_DISABLED;
  g_DamageEffects.componentShrapnelCount = 4;  // fraction 0.5: 2 pieces
  DamageNodeListClass& detach = const_cast<DamageNodeListClass&>(data.detachNodes);
  // Node 50 belongs to a part that goes with the component, whose own node is 30.
  detach.entries = new DamageNodeEntry[1]{{nullptr, 50}};
  detach.count = 1;
  {
    ComponentClass hidden(&data, &owner);
    hidden.Destroy(1, 1);
    EXPECT_EQ(0, hidden.IsActive());
    EXPECT_EQ(DAMAGE_DISABLED, owner.damageState);
    // The listed detach nodes go first and the component's own node last, in the same order as
    // when they are thrown.
    EXPECT_EQ((std::vector<int>{50, 30}), g_Log.hidden) << "not drawn: nodes are hidden";
    EXPECT_TRUE(g_Log.detached.empty());
    EXPECT_TRUE(obj.parts.empty()) << "no debris and no shrapnel";
    // Losing a component can change the object's size, so the owner is marked to have its extents
    // worked out again.
    EXPECT_NE(0u, owner.status & STATUS_EXTENTS_DIRTY);
    hidden.Destroy(1, 1);
    EXPECT_EQ(2u, g_Log.hidden.size()) << "a second destruction does nothing";
  }
  g_Log = {};
  // The drawn bit switches from hiding nodes to detaching them and throwing debris; the fire bit
  // shows in the damage level below.
  owner.status = STATUS_DRAWN | STATUS_ON_FIRE;
  ComponentClass seen(&data, &owner);
  seen.Destroy(1, 1);
  EXPECT_EQ((std::vector<int>{50, 30}), g_Log.detached);
  EXPECT_TRUE(g_Log.hidden.empty());
  // One system piece, the component piece and two shrapnel pieces.
  ASSERT_EQ(4u, obj.parts.size());
  EXPECT_EQ(&g_Part, obj.parts[0]);
  // Shrapnel has no model part, which sets it apart from the two detached pieces.
  EXPECT_EQ(nullptr, obj.parts[3]);
  EXPECT_EQ(1, seen.GetDamageLevel()) << "burning owners throw smoking parts";
  // Without detach, nothing is thrown and the data's flag is not asked.
  g_Log = {};
  obj.parts.clear();
  ComponentClass quiet(&data, &owner);
  // The owner is still drawn and the data still asks for detaching, but a first argument of 0
  // overrules both: node 50 is hidden, and the component's own node 30 is not.
  quiet.Destroy(0, 1);
  EXPECT_TRUE(obj.parts.empty());
  EXPECT_EQ(std::vector<int>{50}, g_Log.hidden);
}

TEST_F(ComponentTest, NetworkObjectsTellTheOthers) {
  SentNET net;
  g_ObjWorld.net = &net;
  // The value SetUp gave to flags.netObject, which makes this a network object.
  self.SetFlags(0x200);
  AddSystem(16, 5.0f);  // a moving part with node 40
  ComponentClass c(&data, &owner);
  c.GetSystem(0)->Disable(1, 1);
  c.DamageNodes();
  c.Destroy(0, 1);
  // One message for each of the three calls, in order: the system's disabling, the damage nodes
  // and the destruction. The first one starts with 2, the component's index.
  ASSERT_EQ(3u, net.sent.size());
  EXPECT_EQ(4, net.sent[0].code);
  EXPECT_EQ(12, net.sent[0].length);
  EXPECT_EQ(2, net.sent[0].first);
  EXPECT_EQ(12, net.sent[1].code);
  EXPECT_EQ(3, net.sent[2].code);
  EXPECT_EQ(8, net.sent[2].length);
  // Node 30 is missing here because the component was destroyed without detaching.
  EXPECT_EQ(std::vector<int>{40}, g_Log.hidden) << "not drawn: the moving part's node is hidden";
  // The part gives up its node once it is gone, so later steps cannot move or hide it again.
  EXPECT_EQ(-1, static_cast<MovingPartClass*>(c.GetSystem(0))->GetModelNode());
  // A killed object says nothing more.
  owner.status = STATUS_KILLED;
  ComponentClass d(&data, &owner);
  d.Destroy(0, 1);
  // The count stays at 3 although d is a new component that had not been destroyed before.
  EXPECT_EQ(3u, net.sent.size());
}

// A whole object of two real components: a blast that takes the wing off kills it.
class TwoPartObject final : public GameObjectClass {
 public:
  TwoPartObject(const ComponentDataClass* body, const ComponentDataClass* wing) : m_BodyData(body), m_WingData(wing) {}
  void DoInitialize(const void* record) override {
    GameObjectClass::DoInitialize(record);
    m_State.model = &g_Model;
    // The order fixes the indexes that GetComponent takes: 0 for the body and 1 for the wing, the
    // same as in their data.
    AddComponent(new ComponentClass(m_BodyData, &m_State));
    AddComponent(new ComponentClass(m_WingData, &m_State));
    m_State.attached[0] = m_State.attached[1] = 1;
    SetController(&m_Controller, nullptr);
    EnterWorld();
  }

 private:
  const ComponentDataClass* m_BodyData;
  const ComponentDataClass* m_WingData;
  // A member, so it lives exactly as long as the object that points to it.
  ObjectAIClass m_Controller;
};

TEST_F(ComponentTest, ABlastThatTakesTheWingOffKillsTheObject) {
  ComponentDataClass bodyData, wingData;
  bodyData.index = 0;
  // So much structure that no blast here can bring the body down itself; what happens to it later
  // comes from losing the wing.
  bodyData.structurePoints = 1e9f;
  box(bodyData, {-1, -5, -1}, {1, 5, 1});
  wingData.index = 1;
  wingData.parentIndex = 0;
  wingData.structurePoints = 50.0f;
  box(wingData, {1, -1, -0.2f}, {8, 1, 0.2f});
  ObjectCreationRecord record{};
  std::strcpy(record.typeName, "Two parts");
  // The wing's box is centred at x = 4.5 on the object, so in the world it is centred at 504.5,
  // where the second blast goes off.
  record.position[0] = 500.0;
  TwoPartObject* o = new TwoPartObject(&bodyData, &wingData);
  o->SetID(12);
  o->Initialize(&record);
  void* p = nullptr;
  ASSERT_EQ(1, o->GetInterface(OBJECT_KIND_DAMAGE, &p));
  auto* damage = static_cast<ObjectDamageClass*>(p);
  // A small blast beyond the wing's reach only lightly damages the object.
  PositionClass far{600.0, 0.0, 0.0};
  damage->ApplyBlastWorld(&far, 10.0f, 100.0f, 3, 1, 0);
  o->Update(0.1f);
  EXPECT_EQ(DAMAGE_LIGHT, damage->GetDamageState());
  EXPECT_EQ(1, o->GetComponent(1)->IsActive());
  // Under the wing: B = 0.55 x 0.02 x 1e5 = 1100 takes its 50 points.
  PositionClass under{504.5, 0.0, 0.0};
  damage->ApplyBlastWorld(&under, 1e5f, 1e4f, 3, 1, 0);
  EXPECT_EQ(0, o->GetComponent(1)->IsActive());
  EXPECT_EQ(1, o->GetComponent(0)->IsActive());
  // The blast only takes the wing; the kill is decided when the object next updates, and that also
  // deactivates the undamaged body.
  o->Update(0.1f);
  EXPECT_EQ(DAMAGE_REMOVED, damage->GetDamageState()) << "one intact component of two: killed and destroyed";
  EXPECT_EQ(0, o->GetComponent(0)->IsActive());
  // The 3 passed with the blasts is kept as the killer's id.
  EXPECT_EQ(3, damage->GetKillerID());
  // The object was made with new and is given up through Release, not deleted here.
  o->Release();
}

}  // namespace
