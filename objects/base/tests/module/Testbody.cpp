// Testbody: a small real object module for the tests. Its objects are game objects (or input
// objects) with box components and a counting controller; they can create children from
// inside their own updates and are killed after a set number of steps.
#include <cstring>
#include <type_traits>

#include "GameObjectClass.h"
#include "InputObjectClass.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "NullModel.h"
#include "TestParts.h"
#include "TestbodyProbe.h"
#include "interfaces/ifm.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

namespace {

// Provides a loadable module whose factory makes one of three object types from the record's kind
// and counts lifecycle calls in one shared table, which tests read through the probe.
// InitObjectDLL clears the table, hands out the factory and registers the probe; BeginSession then
// looks up the class and group ids that Spawn needs. TestbodyObject wraps a real object class,
// adds components and a controller in DoInitialize, and puts forwarding wrappers in front of the
// base's info and signature interfaces.
TestbodyCounts g_Counts = {};
// Set by InitObjectDLL and Initialize, cleared by Terminate and ExitObjectDLL. While it is null,
// an object's factory query fails.
ObjectDLLClass* g_ClassObject = nullptr;
// Only its address matters: GetTypeList and the probe both give it out, so a test can compare the
// two.
struct TypeListStandIn {
  int types = 0;
} g_TypeList;

// Stands in for a model instance: the objects only step with one. It is always in view and
// counts what reaches the scene.
class StandInModel final : public NullModel {
 public:
  // One instance serves all objects of the module, so the count is a total, not a figure per
  // object.
  void AddToSceneWithTransform(const VectorClass*, const MatrixClass*, int) override { ++g_Counts.sceneAdds; }
} g_StandInModel;

// The game object's signature with the values the record gives in place of its constants, so
// that sensors find the body where a real aircraft would be seen.
class TestbodySignature final : public ObjectSignatureClass {
 public:
  // TestbodyObject::GetInterface fills base and record before it hands the wrapper out. The
  // methods use both without checking, so the wrapper must be obtained that way.
  ObjectSignatureClass* base = nullptr;
  const TestbodyRecord* record = nullptr;
  int GetInterface(int kind, void** out) override { return base->GetInterface(kind, out); }
  void GetCenter(PositionClass* out) override { base->GetCenter(out); }
  void GetTopPoint(PositionClass* out) override { base->GetTopPoint(out); }
  void GetApparentPosition(PositionClass* out, const PositionClass* v) override { base->GetApparentPosition(out, v); }
  void GetRadarPosition(PositionClass* out, const PositionClass* v) override { base->GetRadarPosition(out, v); }
  // One record value replaces both the visible and the maximum distance; zero or less leaves each
  // to the base.
  float GetVisibleDistance() override {
    return record->visibleDistance > 0.0f ? record->visibleDistance : base->GetVisibleDistance();
  }
  float GetMaxVisibleDistance() override {
    return record->visibleDistance > 0.0f ? record->visibleDistance : base->GetMaxVisibleDistance();
  }
  // A positive record value holds for any position asked about, so it does not vary with the place
  // as a base answer may.
  float GetHeatSignature(const PositionClass* at) override {
    return record->heatSignature > 0.0f ? record->heatSignature : base->GetHeatSignature(at);
  }
  float GetRadarCrossSection(const PositionClass* from) override {
    return record->radarCrossSection > 0.0f ? record->radarCrossSection : base->GetRadarCrossSection(from);
  }
  float GetRadarStrengthAt(const PositionClass* at, int flag) override { return base->GetRadarStrengthAt(at, flag); }
  int GetRadarState() override { return base->GetRadarState(); }
  int GetRadarTargetID() override { return base->GetRadarTargetID(); }
  float GetSignature12() override { return base->GetSignature12(); }
  float GetSignature13() override { return base->GetSignature13(); }
  float GetSignature14() override { return base->GetSignature14(); }
  void SetRadarMode(int mode) override { base->SetRadarMode(mode); }
  void SetRadarTarget(int id) override { base->SetRadarTarget(id); }
  void NotifyRadarContact(int observer, int level) override { base->NotifyRadarContact(observer, level); }
  void MarkDetected() override { base->MarkDetected(); }
  int GetDetectedPosition(PositionClass* out) override { return base->GetDetectedPosition(out); }
  int IsJamming() override { return base->IsJamming(); }
  float GetJammingToward(const PositionClass* at) override { return base->GetJammingToward(at); }
  float GetJammingStrength(BaseObjectClass* observer) override { return base->GetJammingStrength(observer); }
  void SetSignature23(intptr_t a, intptr_t b, intptr_t c) override { base->SetSignature23(a, b, c); }
  void SetSignature24(intptr_t a, intptr_t b, intptr_t c) override { base->SetSignature24(a, b, c); }
};

// The game object's information with the height above the ground (value 1) a flying body has.
class TestbodyInfo final : public ObjectInfoClass {
 public:
  ObjectInfoClass* base = nullptr;
  ObjectMotionClass* motion = nullptr;
  int GetInterface(int kind, void** out) override { return base->GetInterface(kind, out); }
  const char* GetTypeName() override { return base->GetTypeName(); }
  const char* GetFullName() override { return base->GetFullName(); }
  int GetInfoCode() override { return base->GetInfoCode(); }
  void GetTypeRecord(void** out) override { base->GetTypeRecord(out); }
  float GetSpeed() override { return base->GetSpeed(); }
  float GetHeading() override { return base->GetHeading(); }
  // Value 1 is z minus the terrain height under the body: z 1200 over ground at 200 gives 1000.
  // Other ids, a world without terrain or a body without motion fall back to the base.
  float GetValue(int id) override {
    if (id != 1 || !g_ObjWorld.ter || !motion) return base->GetValue(id);
    PositionClass p{};
    motion->GetPosition(&p);
    return static_cast<float>(p.z - g_ObjWorld.ter->terGetHeight(p.x, p.y));
  }
  // An override needs a nonzero stateAnswer, so a record can add a state but cannot force one to
  // 0.
  int GetState(int id) override {
    return record && record->stateAnswer && id == record->stateId ? record->stateAnswer : base->GetState(id);
  }
  int GetFlagValue(int id) override { return base->GetFlagValue(id); }
  int GetObjectValue(int id, void** out) override { return base->GetObjectValue(id, out); }
  // Points at the owning object's own copy, which lives as long as this wrapper does.
  const TestbodyRecord* record = nullptr;
};

// CreateObject picks GameObjectClass or InputObjectClass as Base, and the constexpr branches below
// separate the two. Members of a base that depends on a template parameter are not found by plain
// name, hence the many uses of this->.
template <class Base>
class TestbodyObject final : public Base {
 public:
  ~TestbodyObject() override { ++g_Counts.objectsDestroyedByDtor; }

  // The two wrappers are members of the object and are bound again at each request, so a returned
  // pointer is good only while the object lives. If the base lacks the interface, the caller gets
  // null and 0.
  int GetInterface(int kind, void** out) override {
    if (out && kind == OBJECT_KIND_OBJECT) return (*out = static_cast<BaseObjectClass*>(this), 1);
    if (out && kind == OBJECT_KIND_FACTORY) return (*out = g_ClassObject, g_ClassObject != nullptr);
    if (out && kind == OBJECT_KIND_INFO) {
      void* base = nullptr;
      if (!Base::GetInterface(kind, &base) || !base) return (*out = nullptr, 0);
      m_Info.base = static_cast<ObjectInfoClass*>(base);
      void* motion = nullptr;
      // The result is not tested: the pointer starts as null, and TestbodyInfo::GetValue leaves
      // the height to the base when it is still null.
      Base::GetInterface(OBJECT_KIND_MOTION, &motion);
      m_Info.motion = static_cast<ObjectMotionClass*>(motion);
      m_Info.record = &m_Record;
      return (*out = static_cast<ObjectInfoClass*>(&m_Info), 1);
    }
    if (out && kind == OBJECT_KIND_SIGNATURE) {
      void* base = nullptr;
      if (!Base::GetInterface(kind, &base) || !base) return (*out = nullptr, 0);
      m_Signature.base = static_cast<ObjectSignatureClass*>(base);
      m_Signature.record = &m_Record;
      return (*out = static_cast<ObjectSignatureClass*>(&m_Signature), 1);
    }
    return Base::GetInterface(kind, out);
  }

  // The record must be a TestbodyRecord, since the fields after the common creation part are read
  // and the whole is copied. EnterWorld comes last so that the body joins the world with its
  // model, components, controller and stopped flag in place.
  void DoInitialize(const void* record) override {
    Base::DoInitialize(record);
    const TestbodyRecord* r = static_cast<const TestbodyRecord*>(record);
    m_Record = *r;
    ++g_Counts.objectsInitialized;
    this->m_State.model = &g_StandInModel;
    // At least one box is made, and the loop stops at OBJECT_MAX_COMPONENTS. Boxes are 2 wide and
    // set 1 apart, so neighbours overlap: the first spans x -1 to 1, the second 0 to 2.
    int count = r->components > 0 ? r->components : 1;
    for (int i = 0; i < count && i < OBJECT_MAX_COMPONENTS; ++i) {
      float x = static_cast<float>(i);
      this->AddComponent(new TestComponentClass(&this->m_State, i, {x - 1.0f, -2.0f, -0.5f},
                                                {x + 1.0f, 2.0f, 0.5f}, i == 0));
    }
    if constexpr (std::is_base_of_v<InputObjectClass, Base>)
      this->AttachController(new TestControllerClass, nullptr);
    else
      this->SetController(new TestControllerClass, nullptr);
    if (r->stopped) this->m_State.status |= STATUS_STOPPED;
    this->EnterWorld();
  }

  void ReleaseResources() override {
    // Tested before the base call, because afterwards there would be nothing left to find.
    if (this->m_State.controller || this->GetComponentCount() || this->GetTypeName()) ++g_Counts.releasesWithResources;
    // The controller is ours: the base only lets it go.
    ObjectAIClass* controller = this->m_State.controller;
    // The stand-in model is no renderer's: a flight through the real renderer must not get it back.
    if (this->m_State.model == &g_StandInModel) this->m_State.model = nullptr;
    Base::ReleaseResources();
    delete controller;
  }

  void Update(float dt) override {
    Base::Update(dt);
    // Only game objects are integrated here; for input objects the Base::Update call above is all
    // this method does about motion.
    if constexpr (!std::is_base_of_v<InputObjectClass, Base>) {
      if (dt > 0.0f) this->IntegrateMotion();
      // A stopped body that a test moves keeps its world cell, so blasts and collisions find it.
      if (dt > 0.0f && (this->m_State.status & STATUS_STOPPED) && g_ObjWorld.wld)
        g_ObjWorld.wld->wldUpdateObjectCell(this, &this->m_Body.position, &this->m_WorldCell);
    }
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!(dt > 0.0f)) return;
    ++g_Counts.updates;
    ++m_Steps;
    // With spawnEvery 3 and spawnLimit 2, children are tried at steps 3 and 6. The test for
    // spawnEvery above 0 must stay ahead of the remainder, which would otherwise divide by zero.
    if (m_Record.spawnEvery > 0 && m_Spawned < m_Record.spawnLimit && m_Steps % m_Record.spawnEvery == 0) Spawn();
    // Equality sets the flag on one step only: lifeSteps 5 kills the body at its fifth counted
    // update. A child due at that same step is still made first.
    if (m_Record.lifeSteps > 0 && m_Steps == m_Record.lifeSteps) this->m_State.status |= STATUS_KILLED;
  }

  void UpdateGraphics(float dt) override {
    ++g_Counts.graphics;
    Base::UpdateGraphics(dt);
  }

  void UpdateViewState() override {
    ++g_Counts.viewStates;
    Base::UpdateViewState();
  }

  // Counts the calls that answered yes, so one object asked twice adds two.
  int IsFinished() override {
    int finished = Base::IsFinished();
    if (finished) ++g_Counts.finished;
    return finished;
  }

 private:
  // Children sit at 10, 20, 30 and so on along x from where the record placed the parent, not from
  // where it has moved to. Clearing spawnEvery keeps children from having children of their own.
  void Spawn() {
    OBJInterface* obj = g_ObjWorld.obj;
    if (!obj) return;
    TestbodyRecord child = m_Record;
    child.position[0] += 10.0 * (m_Spawned + 1);
    child.lifeSteps = m_Record.childLife;
    child.spawnEvery = 0;
    child.spawnLimit = 0;
    int id = obj->objCreateObject(g_Counts.classId, g_Counts.groupId, &child);
    // Raised before the result is looked at, so a refused creation also uses up one of the
    // spawnLimit tries.
    ++m_Spawned;
    if (id == -1)
      ++g_Counts.spawnRefused;
    else
      ++g_Counts.spawned;
  }

  TestbodyRecord m_Record = {};
  TestbodySignature m_Signature;
  TestbodyInfo m_Info;
  int m_Steps = 0;
  int m_Spawned = 0;
};

// Does nothing but live: what the manager itself costs per object.
class BareObject final : public BaseObjectClass {
 public:
  ~BareObject() override { ++g_Counts.objectsDestroyedByDtor; }
  void DoInitialize(const void*) override {
    ++g_Counts.objectsInitialized;
    m_Active = 1;
  }
};

class TestbodyFactory final : public ObjectDLLClass {
 public:
  void Initialize() override {
    ++g_Counts.initialize;
    g_ClassObject = this;
  }
  void Terminate() override {
    ++g_Counts.terminate;
    g_ClassObject = nullptr;
  }
  // The lookups follow objWorldBeginSession and need an object manager in g_ObjWorld. Without one
  // the ids keep their former values, which are zero after InitObjectDLL.
  void BeginSession() override {
    ++g_Counts.beginSession;
    objWorldBeginSession();
    if (g_ObjWorld.obj) {
      g_Counts.classId = g_ObjWorld.obj->objGetClassID("Testbody");
      g_Counts.groupId = g_ObjWorld.obj->objGetGroupID("TestbodyGroup");
    }
  }
  void EndSession() override {
    ++g_Counts.endSession;
    objWorldEndSession();
  }
  void** GetTypeList(void** out) override {
    ++g_Counts.getTypeList;
    if (out) *out = &g_TypeList;
    return out;
  }
  // The request is counted before the null test, so refused calls show up too. A kind other than 1
  // or 2 makes a game object. The new object has not seen the record yet; that happens in
  // DoInitialize.
  BaseObjectClass* CreateObject(const void* record) override {
    ++g_Counts.createObject;
    const TestbodyRecord* r = static_cast<const TestbodyRecord*>(record);
    if (!r) return nullptr;
    if (r->kind == 1) return new TestbodyObject<InputObjectClass>;
    if (r->kind == 2) return new BareObject;
    return new TestbodyObject<GameObjectClass>;
  }
  // Clears the caller's pointer after the release so it cannot be used again, and passes on what
  // Release returned; with nothing to release the answer is 0.
  int DeleteObject(BaseObjectClass** object) override {
    ++g_Counts.deleteObject;
    int result = (object && *object) ? (*object)->Release() : 0;
    if (object) *object = nullptr;
    return result;
  }
  void BeginFrame() override {
    ++g_Counts.beginFrame;
    objWorldBeginFrame();
  }
  void EndFrame() override { ++g_Counts.endFrame; }
  void Reserved9() override {}
} g_Factory;

class TestbodyProbe final : public TestbodyProbeInterface {
 public:
  // Gives the live table rather than a snapshot, so a test must copy the values it wants to
  // compare later.
  TestbodyCounts* Counts() override { return &g_Counts; }
  ObjectDLLClass* Factory() override { return &g_Factory; }
  void* TypeList() override { return &g_TypeList; }
} g_Probe;

}  // namespace

extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  shellInit("TSTB", ifm);
  shellPrintf("Initializing Testbody DLL...");
  // Cleared here so that a second initialization in the same process starts from zero; the line
  // after then makes initObjectDll 1.
  g_Counts = {};
  ++g_Counts.initObjectDll;
  g_ClassObject = &g_Factory;
  if (factory) *factory = &g_Factory;
  ifm->ifmRegisterInterface("TSB", static_cast<TestbodyProbeInterface*>(&g_Probe), nullptr);
  return 3;
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() {
  ++g_Counts.exitObjectDll;
  // The probe is unregistered before shellExit, while the interface manager is still at hand.
  if (g_Shell.ifm) g_Shell.ifm->ifmUnregisterInterface("TSB");
  g_ClassObject = nullptr;
  return shellExit("TSTB");
}
