// The running mission in the test process: an object manager that keeps real objects (the test
// formations of tests/formations and plain member objects with a position, a damage state, an
// info value and recorded orders), a message window and a control manager that record what
// reaches them, and a manager with a mission of flights and ground groups built in code.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ManagerTestSupport.h"
#include "TestFormation.h"
#include "interfaces/ctl.h"
#include "interfaces/msg.h"

namespace missiontest {

// Each constant is a bit of its own, so a record's flags can be combined with OR and tested one by
// one. The world answers 0x40 and 0x80 for DETECTED and IDENTIFIED, so a new constant here must
// keep clear of those two as well.
constexpr int kTargetable = 0x10, kAsleep = 0x8, kAwake = 0x20, kAir = 0x1, kGround = 0x2;

// A member of a formation: a position, a damage state, an info value and recorded orders.
class MemberObject final : public BaseObjectClass {
 public:
  // The parts get a raw pointer back to this object, so a member must stay at the address where it
  // was built. A copy would have parts that still read and write the first object. WorldOBJ keeps
  // each member on the heap behind a unique_ptr for that reason.
  explicit MemberObject(const ObjectCreationRecord& r) : record(r) {
    m_Active = 1;
    m_Flags = r.flags;
    position = PositionClass(r.position[0], r.position[1], r.position[2]);
    orders.base = this;
    motion.owner = this;
    damage.owner = this;
    info.owner = this;
  }
  // Each part is cast to its interface type before it becomes a void pointer, because the caller
  // casts the void pointer back to exactly that type. An unknown kind stores null and answers 0; a
  // null out answers 0 and stores nothing.
  int GetInterface(int kind, void** out) override {
    if (!out) return 0;
    *out = kind == OBJECT_KIND_BASE      ? static_cast<void*>(static_cast<BaseObjectClass*>(this))
           : kind == OBJECT_KIND_MOTION  ? static_cast<void*>(static_cast<ObjectMotionClass*>(&motion))
           : kind == OBJECT_KIND_DAMAGE  ? static_cast<void*>(static_cast<ObjectDamageClass*>(&damage))
           : kind == OBJECT_KIND_INFO    ? static_cast<void*>(static_cast<ObjectInfoClass*>(&info))
           : kind == OBJECT_KIND_ORDERS  ? static_cast<void*>(static_cast<ObjectOrdersClass*>(&orders))
                                         : nullptr;
    return *out != nullptr;
  }
  // Only the position is real state, shared with the owner. The other getters leave the caller's
  // variable as it was, so code that reads a velocity or an orientation from a member sees
  // whatever it put there beforehand.
  struct Motion final : ObjectMotionClass {
    MemberObject* owner;
    int GetInterface(int kind, void** out) override { return owner->GetInterface(kind, out); }
    void GetPosition(PositionClass* out) override { *out = owner->position; }
    void GetVelocity(VectorClass*) override {}
    void GetOrientation(MatrixClass*) override {}
    void GetForward(VectorClass*) override {}
    void GetAngles(VectorClass*) override {}
    void SetPosition(const PositionClass* p) override { owner->position = *p; }
    void SetVelocity(const VectorClass*) override {}
    void SetOrientation(const MatrixClass*) override {}
    void SetAngles(const VectorClass*) override {}
  };
  // Hits and blasts do nothing here; the damage state changes only when a test or the mission
  // calls SetDamageState, which keeps losses under the test's control.
  struct Damage final : ObjectDamageClass {
    MemberObject* owner;
    int GetInterface(int kind, void** out) override { return owner->GetInterface(kind, out); }
    int GetDamageState() override { return owner->damageState; }
    void SetDamageState(int s) override { owner->damageState = s; }
    void MarkRemoved() override {}
    int ApplyHitWorld(const PositionClass*, const PositionClass*, float, int, int) override { return 0; }
    int ApplyBlastWorld(const PositionClass*, float, float, int, int, int) override { return 0; }
    int IsInvulnerable() override { return owner->invulnerable; }
    void SetInvulnerable(int on) override { owner->invulnerable = on; }
    int GetKillerID() override { return -1; }
  };
  struct Info final : ObjectInfoClass {
    MemberObject* owner;
    int GetInterface(int kind, void** out) override { return owner->GetInterface(kind, out); }
    const char* GetTypeName() override { return "member"; }
    const char* GetFullName() override { return "member"; }
    int GetInfoCode() override { return -1; }
    void GetTypeRecord(void**) override {}
    float GetSpeed() override { return 0; }
    float GetHeading() override { return owner->record.heading; }
    // Only id 1 has an answer, the heightAboveGround a test can set; any other id gives 0.
    float GetValue(int id) override { return id == 1 ? owner->heightAboveGround : 0; }
    // In the same way only id 36 is answered, from weapons, which starts at 4.
    int GetState(int id) override { return id == 36 ? owner->weapons : 0; }
    int GetFlagValue(int) override { return 0; }
    int GetObjectValue(int, void**) override { return 0; }
  };

  ObjectCreationRecord record;
  PositionClass position{};
  int damageState = 0, invulnerable = 0, weapons = 4;
  float heightAboveGround = 300;
  TestOrdersBase orders;
  Motion motion;
  Damage damage;
  Info info;
};

// Keeps every object it makes; formations of Echelon and Marchline are test formations.
class WorldOBJ : public FakeOBJ {
 public:
  // A class id is the index of its name in this list, so the three names go at the end and leave
  // the ids of the inherited classes unchanged.
  WorldOBJ() { classes.insert(classes.end(), {"Echelon", "Marchline", "Testbody"}); }
  // The class name decides how the untyped record is read: a UnitMissionClass for Echelon and
  // Marchline, an ObjectCreationRecord for all others. The class id must be a valid index, as it
  // is used without a check. A null record creates nothing and answers -1.
  int objCreateObject(int classId, int groupId, void* record) override {
    if (!record) return -1;
    int id = next++;
    const std::string& name = classes[static_cast<size_t>(classId)];
    std::unique_ptr<BaseObjectClass> object;
    if (name == "Echelon" || name == "Marchline") {
      TestFormationWorld w;
      w.msn = msn;
      w.obj = this;
      w.memberClass = objGetClassID(name == "Echelon" ? "Jetbody" : "Landunit");
      // The members get a group number 1000 above that of their formation, so group 3 has its
      // members in 1003 and the two never mix in an enumeration.
      w.memberGroup = groupId + 1000;
      w.targetable = kTargetable;
      w.asleep = kAsleep;
      w.awake = kAwake;
      auto* formation = new TestFormationClass(w, static_cast<UnitMissionClass*>(record), name == "Echelon");
      object.reset(formation);
      // This map and the members map only borrow the pointer; the objects map owns the object.
      formations[id] = formation;
    } else {
      auto* member = new MemberObject(*static_cast<ObjectCreationRecord*>(record));
      object.reset(member);
      members[id] = member;
      memberGroups[id] = groupId;
    }
    // The object has its id and its place in the map before Initialize runs, so a lookup by id
    // during Initialize finds it. Objects created from inside Initialize take later ids but appear
    // in the created list before this one, which is added last.
    object->SetID(id);
    objects[id] = std::move(object);
    objects[id]->Initialize(record);
    created.push_back({classId, groupId});
    return id;
  }
  BaseObjectClass* objGetObject(int id) override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second.get();
  }
  int objGetObjectInterface(int id, int kind, void** out) override {
    BaseObjectClass* o = objGetObject(id);
    if (!o) {
      if (out) *out = nullptr;
      return 0;
    }
    return o->GetInterface(kind, out);
  }
  // Removal is only noted. The object stays in the map, still answers lookups and is still
  // updated, so a test can look at it afterwards.
  void objRemoveObject(int id) override { removed.push_back(id); }
  int objGetNamedValue(const char* name) override {
    if (strEqual(name, "DETECTED", 0)) return 0x40;
    if (strEqual(name, "IDENTIFIED", 0)) return 0x80;
    return FakeOBJ::objGetNamedValue(name);
  }
  // Objects are visited in rising id order. A groupId of -1 accepts every group; any other value
  // passes over formations, which have no entry in memberGroups. All bits of the flag mask must be
  // set: a mask of 0x30 needs both 0x10 and 0x20. The first object for which the callback answers
  // nonzero ends the search and gives the result; otherwise it is -1.
  int objEnumerateObjects(int, int, ObjectEnumerationRecord* record) override {
    for (auto& [id, object] : objects) {
      auto group = memberGroups.find(id);
      if (record->groupId != -1 && (group == memberGroups.end() || group->second != record->groupId)) continue;
      if (record->flagMask && (object->GetFlags() & record->flagMask) != record->flagMask) continue;
      if (record->callback && record->callback(object.get(), record)) return id;
    }
    return -1;
  }
  // The borrowed pointers dangle once the objects are gone, so all four maps are emptied together.
  // The id counter goes on, so an id from an earlier mission never names an object of the next
  // one. The created and removed lists are kept too.
  void Clear() {
    objects.clear();
    formations.clear();
    members.clear();
    memberGroups.clear();
  }
  void UpdateAll(float dt) {
    for (auto& [id, object] : objects) object->Update(dt);
  }
  // Not owned. It is handed to each formation when that is created, so a test that replaces the
  // manager must set it again before it starts a mission.
  MSNInterface* msn = nullptr;
  int next = 1;
  std::map<int, std::unique_ptr<BaseObjectClass>> objects;
  std::map<int, TestFormationClass*> formations;
  std::map<int, MemberObject*> members;
  std::map<int, int> memberGroups;
  std::vector<std::pair<int, int>> created;
  std::vector<int> removed;
};

// Records each line of the message window: the format and the text it gave.
class RecordingMSG : public NullMSG {
 public:
  // Text beyond 511 characters is cut off. The format is kept beside the finished line, so the two
  // vectors always have the same length and index.
  void msgAddMessage(const char* format, ...) override {
    va_list args;
    va_start(args, format);
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    formats.emplace_back(format);
    lines.emplace_back(text);
  }
  std::vector<std::string> formats, lines;
};

// Controls by name; the callbacks the script registers are kept so a test can press them.
class FakeCTL : public NullCTL {
 public:
  // The id is the position in names, so Fire is 0 and Skip is 1; an unknown name gives -1. Only id
  // 0 has a binding below.
  int ctlGetControlId(const char* name) override {
    for (size_t i = 0; i < names.size(); ++i)
      if (strEqual(names[i].c_str(), name, 0)) return static_cast<int>(i);
    return -1;
  }
  void ctlSetCallbackById(int id, ControlCallback callback, int user) override { callbacks[id] = {callback, user}; }
  const DeviceEventClass* ctlGetFirstBinding(int id) override { return id == 0 ? &binding : nullptr; }
  void ctlDispatchEvent(const DeviceEventClass* event) override { dispatched.push_back(*event); }
  // Calls the registered callback with the value 1 and the user number it was registered with; a
  // control without a callback does nothing.
  void Press(int id) {
    auto it = callbacks.find(id);
    if (it != callbacks.end()) it->second.first(id, 1, it->second.second);
  }
  std::vector<std::string> names = {"Fire", "Skip"};
  std::map<int, std::pair<ControlCallback, int>> callbacks;
  DeviceEventClass binding{1, 0, 57, 1};
  std::vector<DeviceEventClass> dispatched;
};

// A manager with flights and ground groups made in code, started with the test formations.
class RunTest : public ManagerTest {
 protected:
  // The base class has already put its own object manager under OBJ, so that one is taken out
  // before the world goes in. The type lists and the recorders are in place before Start, and the
  // world gets the manager only after it.
  void SetUp() override {
    ManagerTest::SetUp();
    core.interfaces.ifmUnregisterInterface("OBJ");
    Register("OBJ", static_cast<OBJInterface*>(&world));
    Register("MSG", static_cast<MSGInterface*>(&msg));
    Register("CTL", static_cast<CTLInterface*>(&ctl));
    world.lists[0] = static_cast<JetbodyTypeListClass*>(&aircraftTypes);
    world.lists[1] = static_cast<LandunitTypeListClass*>(&groundTypes);
    Start(ControlText());
    world.msn = manager.get();
  }
  // The mission is cleaned up while the world, the message window and the controls are still
  // registered, so the manager can still reach them.
  void TearDown() override {
    if (manager) manager->msnCleanupMission();
    for (const char* tag : {"MSG", "CTL"}) core.interfaces.ifmUnregisterInterface(tag);
    ManagerTest::TearDown();
  }
  // MissionControl.ini as the manager reads it at msnInit.
  virtual std::string ControlText() const {
    return "[MissionControl]\nMaxEventLog=200\n[ResultModifiers]\nPartialRating=20\nPartialLossRate=60\n"
           "OutstandingRating=90\nOutstandingLossRate=10\n";
  }
  // A flight of `size` aircraft at a position, with its side and mission type.
  AircraftMissionClass* AddFlight(int size, int alignment, int missionType = 0, PositionClass at = {20000, 20000, 1000}) {
    // The fields are set between the two Init calls, so the second one already sees the size, side
    // and aircraft type. The flight is appended last; its place in the list is the number that
    // objectives and entries use.
    auto* f = new AircraftMissionClass();
    manager->InitAircraftMission(f);
    f->m_Size = static_cast<int16_t>(size);
    f->m_Alignment = alignment;
    f->m_MissionType = static_cast<int16_t>(missionType);
    f->m_AircraftType = 0;
    f->m_Position = at;
    f->m_Formation = -1;
    f->m_RatingForSuccess = 50;
    manager->InitAircraftMissionAircraft(f);
    manager->Data().m_Flights.Append(f);
    return f;
  }
  GroundMissionClass* AddGroup(int size, int alignment) {
    auto* g = new GroundMissionClass();
    // The whole group is zeroed, so every default that is not 0 has to follow this line. The cast
    // to void keeps compilers from warning about clearing a class this way.
    std::memset(static_cast<void*>(g), 0, sizeof *g);
    g->m_Size = static_cast<int16_t>(size);
    g->m_Alignment = alignment;
    g->m_RandomChance = 100;
    g->m_RatingForSuccess = 50;
    g->m_Formation = -1;
    g->m_Objective = -1;
    // Every slot gets the flags, also those past the group's size, so a test may raise m_Size
    // later.
    for (int i = 0; i < MISSION_UNITS; ++i) g->m_Objects[i].flags = alignment | kGround;
    manager->Data().m_GroundGroups.Append(g);
    return g;
  }
  // Player flight 0 at position 0; the mission started and begun.
  void Begin() {
    manager->Data().m_PlayerFlight = 0;
    manager->Data().m_PlayerPosition = 0;
    // A failed ASSERT leaves only this helper; the calling test still goes on.
    ASSERT_EQ(1, manager->msnStartMission());
    manager->msnBeginMission();
  }
  MissionStatusEntry& Entry(int n) { return manager->Status().m_Entries[n]; }
  // The lookup uses operator[], so an entry whose group was never created gives a null pointer
  // rather than an error, as does Member below.
  TestFormationClass* Formation(int entry) { return world.formations[Entry(entry).m_GroupId]; }
  MemberObject* Member(int entry, int i) { return world.members[Entry(entry).m_MemberIds[i]]; }
  void Script(const std::string& text) { const_cast<MissionScriptClass&>(manager->Script()).Parse(text.data(), text.size()); }
  // Steps the objects, then the mission, n times by dt.
  void Run(int frames, float dt = 1.0f) {
    // The objects move first, so the mission update sees the positions of the same frame. Run(59)
    // with the default step adds 59 s of mission time.
    for (int i = 0; i < frames; ++i) {
      world.UpdateAll(dt);
      manager->msnUpdate(dt);
    }
  }

  WorldOBJ world;
  RecordingMSG msg;
  FakeCTL ctl;
};

}  // namespace missiontest
