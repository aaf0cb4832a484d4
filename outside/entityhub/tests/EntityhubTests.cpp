// The real Entityhub module, loaded by name through the real DLL manager, driving the real
// Testbody object module through test flights; its own checks come through its probe.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "EntityhubProbe.h"
#include "Os.h"
#include "TestTemp.h"
#include "TestbodyProbe.h"
#include "interfaces/obj.h"

namespace {

// Runs the object manager through whole flights and compares what OBJ returns with the counters
// the Testbody module keeps and with the manager's own probe. SetUp loads Entityhub with its probe
// on, writes a list naming one object module and has it loaded; TearDown gives the interfaces back
// before the library is freed. In between, a test begins a flight, makes objects from a
// TestbodyRecord through Create, steps updates and draws, and ends the flight. Deletion waits for
// an update or the flight's end, so the order of those calls decides the expected counts.
class EntityhubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Attached before coreInit so that messages written while the modules load are caught as well.
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    // InitDLL reads this switch once, so it has to be set before the load; clearing it right
    // afterwards keeps it from reaching later loads in the same process.
    setenv("KESH_OBJ_PROBE", "1", 1);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Entityhub.dll"));
    unsetenv("KESH_OBJ_PROBE");
    obj = coreGet<OBJInterface>(core, "OBJ");
    ASSERT_NE(nullptr, obj);
    hub = coreGet<EntityhubProbeInterface>(core, "OBP");
    ASSERT_NE(nullptr, hub);
    // Named after the running test, so the lists and traces of different tests do not overwrite
    // one another.
    listDir = testTempPath(std::string("entityhub-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    os::osCreateDirectory(listDir.c_str());
    WriteList("[ObjectList]\r\nModule000=Testbody.dll\r\nGroup000=FirstGroup\r\n");
    core.dll.dllSetDirectory(KESH_TEST_MODULE_DIR);  // where the object modules are
    obj->objSetDirectory(listDir.c_str());
    obj->objLoadObjectList((listDir + "/ObjectList.ini").c_str());
    probe = coreGet<TestbodyProbeInterface>(core, "TSB");
    ASSERT_NE(nullptr, probe) << "the object module did not load";
    counts = probe->Counts();
  }
  // googletest runs TearDown even when an ASSERT in SetUp stopped it halfway, so each pointer is
  // checked before it is used.
  void TearDown() override {
    if (probe) coreRelease(core, "TSB", &probe);
    if (hub) coreRelease(core, "OBP", &hub);
    if (obj) {
      obj->objUnload();
      coreRelease(core, "OBJ", &obj);
    }
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    core.dll.dllFreeLibrary("Entityhub.dll");
    coreShutdown(core);
  }
  // ASSERT_NE returns from the function it stands in, which is why this one returns void; a
  // failure here does not by itself stop the caller. Mode "wb" replaces an earlier list and keeps
  // the \r\n endings as written.
  void WriteList(const char* text) {
    std::string path = listDir + "/ObjectList.ini";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fputs(text, f);
    std::fclose(f);
  }
  // Clearing the record first leaves position, flags and stopped at zero for the caller to fill
  // in. A life of 0 means the object does not finish by itself: it stays until it is removed or
  // the flight ends. Kind 1 answers the player interface, kind 0 does not.
  TestbodyRecord Record(int kind, int life, int spawnEvery = 0, int childLife = 0, int spawnLimit = 0) {
    TestbodyRecord r;
    std::memset(&r, 0, sizeof r);
    std::snprintf(r.typeName, sizeof r.typeName, "Box");
    r.kind = kind;
    r.lifeSteps = life;
    r.spawnEvery = spawnEvery;
    r.childLife = childLife;
    r.spawnLimit = spawnLimit;
    r.components = 2;
    return r;
  }
  // The record comes by value, so setting x leaves the caller's copy alone, but it also replaces
  // position[0]: pass x here instead of setting it in the record. The group need not be in the
  // list, since asking for an unknown group name adds it.
  int Create(TestbodyRecord r, double x = 0.0) {
    r.position[0] = x;
    return obj->objCreateObject(obj->objGetClassID("Testbody"), obj->objGetGroupID("TestbodyGroup"), &r);
  }
  CoreServices core;
  DebugCapture capture;
  OBJInterface* obj = nullptr;
  EntityhubProbeInterface* hub = nullptr;  // Entityhub's own checks
  TestbodyProbeInterface* probe = nullptr;
  // Read live: tests look at the fields after later calls without asking again. Once the module
  // has been unloaded and loaded again, it must be fetched anew from the new probe.
  TestbodyCounts* counts = nullptr;
  std::string listDir;
};

TEST_F(EntityhubTest, LoadsTheModuleAndDrivesItsFactory) {
  EXPECT_EQ(1, counts->initObjectDll);
  EXPECT_EQ(1, counts->initialize);
  EXPECT_TRUE(capture.Contains("Initializing Testbody DLL..."));
  int classId = obj->objGetClassID("Testbody");
  EXPECT_EQ(1, classId);
  EXPECT_EQ(-1, obj->objGetClassID("Jetbody"));
  EXPECT_EQ(1, obj->objGetGroupID("FirstGroup")) << "the list's groups come first";
  // FirstGroup holds id 1 from the list, so a name not seen before gets 2; the next line finds the
  // same group whatever the case.
  EXPECT_EQ(2, obj->objGetGroupID("Other"));
  EXPECT_EQ(2, obj->objGetGroupID("other"));
  // Starts as a non-null dummy, so a call that left it untouched could not pass for one that wrote
  // it.
  void* list = reinterpret_cast<void*>(1);
  EXPECT_EQ(&list, obj->objGetTypeList(classId, &list));
  EXPECT_EQ(probe->TypeList(), list);
  list = reinterpret_cast<void*>(1);
  obj->objGetTypeList(99, &list);
  EXPECT_EQ(nullptr, list) << "cleared for an unknown class";

  // Twenty names, twenty distinct bits; anything else 0.
  int seen = 0;
  for (const char* name : {"AIR", "GROUND", "MISSILE", "DETECTED", "IDENTIFIED", "AWAKE", "ASLEEP", "LEAD",
                           "FORMATION", "NETOBJECT", "REMOTEOBJECT", "TARGETABLE", "PLAYERLAUNCHED",
                           "PLAYERTARGET", "PLAYEROBJECT", "NOT_RENDERED", "WEAPON_IN_FLIGHT", "FRIENDLY", "ENEMY",
                           "NEUTRAL"}) {
    int mask = obj->objGetNamedValue(name);
    EXPECT_EQ(1, __builtin_popcount(mask)) << name;
    EXPECT_EQ(0, seen & mask) << name;
    seen |= mask;
  }
  EXPECT_EQ(0, obj->objGetNamedValue("NOSUCHFLAG"));

  obj->objBeginFlight();
  EXPECT_EQ(1, counts->beginSession);
  obj->objDrawObjects(0.02f);
  obj->objEndFrame();
  obj->objEndFrame();  // a frame without a draw pass still begins one
  // The drawn frame accounts for one begin and one end. The second frame has no draw pass and adds
  // only a begin, so the counts part at 2 and 1.
  EXPECT_EQ(2, counts->beginFrame);
  EXPECT_EQ(1, counts->endFrame);
  obj->objEndFlight();
  EXPECT_EQ(1, counts->endSession);
  // Given back before the unload so that the test itself holds no interface of the module when it
  // is to be unmapped; counts is not read after this.
  coreRelease(core, "TSB", &probe);
  EXPECT_TRUE(os::osIsModuleMapped("Testbody.so"));
  obj->objUnload();
  EXPECT_FALSE(os::osIsModuleMapped("Testbody.so")) << "unloaded modules are unmapped";
  EXPECT_EQ(-1, obj->objGetClassID("Testbody"));
  EXPECT_EQ(nullptr, coreGet<TestbodyProbeInterface>(core, "TSB")) << "ExitObjectDLL ran";
}

TEST_F(EntityhubTest, ObjectsCreatedAndFinishedInsideUpdatesKeepTheListConsistent) {
  obj->objBeginFlight();
  // Parents create a child every other step (up to six each); children live three steps;
  // parents die after twenty.
  std::vector<int> parents;
  for (int i = 0; i < 8; ++i) parents.push_back(Create(Record(i % 2, 20, 2, 3, 6), 100.0 * i));
  EXPECT_EQ(1, parents.front());
  EXPECT_EQ(8, parents.back());
  int lastSeen = 8;
  for (int step = 0; step < 30; ++step) {
    obj->objUpdateObjects(0.02f);
    obj->objDrawObjects(0.02f);
    obj->objDrawObjectsLate();
    obj->objEndFrame();
    // Checked after every step because children are appended while the update is still walking the
    // list, and deletions fall in the same steps.
    ASSERT_EQ(1, hub->CheckConsistency()) << "step " << step;
    EXPECT_EQ(hub->GetObjectCount(), hub->GetSlotCount()) << "holes are compacted after each pass";
    int created = counts->createObject;
    EXPECT_GE(created, lastSeen);
    lastSeen = created;
  }
  // Eight parents with six children each give 48, and with the parents 56 objects. At one child
  // every other step the sixth comes around step 12, before the parents end at 20, so 30 steps
  // leave nothing alive.
  EXPECT_EQ(48, counts->spawned);
  EXPECT_EQ(0, counts->spawnRefused);
  EXPECT_EQ(0, hub->GetObjectCount()) << "every object finished and was deleted";
  EXPECT_EQ(56, counts->createObject);
  EXPECT_EQ(56, counts->deleteObject);
  EXPECT_EQ(56, counts->objectsDestroyedByDtor);
  EXPECT_EQ(56, counts->finished);
  // Ids are never reused: the next one is 57.
  EXPECT_EQ(57, Create(Record(0, 0)));
  for (int id : parents) EXPECT_EQ(nullptr, obj->objGetObject(id));
  obj->objEndFlight();
  EXPECT_EQ(57, counts->deleteObject) << "the flight's end deletes what is left";
}

TEST_F(EntityhubTest, RemovedObjectsStayFoundUntilTheNextFinishPass) {
  obj->objBeginFlight();
  int id = Create(Record(0, 0));
  // Removal is deferred: the id still resolves until the next update deletes the object, so code
  // holding the pointer within the same step keeps a live object.
  obj->objRemoveObject(id);
  BaseObjectClass* o = obj->objGetObject(id);
  ASSERT_NE(nullptr, o);
  obj->objUpdateObjects(0.02f);
  EXPECT_EQ(nullptr, obj->objGetObject(id));
  EXPECT_EQ(1, counts->deleteObject);
  obj->objEndFlight();
}

// KESH_OBJ_TRACE: what a flight made and ended, with the flight's simulated time and where each
// object was.
TEST_F(EntityhubTest, TheTraceListsEachCreateRemoveAndDelete) {
  const std::string path = listDir + "/trace.txt";
  // Needed only around objBeginFlight, which is where the trace is opened; the lines that follow
  // are written with the variable already cleared.
  setenv("KESH_OBJ_TRACE", path.c_str(), 1);
  obj->objBeginFlight();
  unsetenv("KESH_OBJ_TRACE");
  TestbodyRecord moving = Record(1, 0);
  // Keeps the object in place through both updates, so its create, remove and delete lines all
  // show 10.00 20.00 30.00.
  moving.stopped = 1;
  moving.position[1] = 20.0;
  moving.position[2] = 30.0;
  int a = Create(moving, 10.0);
  int b = Create(Record(0, 0));
  // A quarter second is exact in binary, so the summed times print as 0.250 and 0.500 without
  // rounding.
  obj->objUpdateObjects(0.25f);
  obj->objRemoveObject(a);
  obj->objUpdateObjects(0.25f);
  // Object a went in the second update; b is still alive and is deleted here, also at 0.500, so
  // the file is complete only after this call.
  obj->objEndFlight();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, f);
  std::vector<std::string> lines;
  char line[256];
  while (std::fgets(line, sizeof line, f)) lines.emplace_back(line);
  std::fclose(f);
  const std::string sa = std::to_string(a), sb = std::to_string(b);
  const std::vector<std::string> wanted = {
      "0.000 create " + sa + " Testbody TestbodyGroup at 10.00 20.00 30.00\n",
      "0.000 create " + sb + " Testbody TestbodyGroup at 0.00 0.00 0.00\n",
      "0.250 remove " + sa + " Testbody TestbodyGroup at 10.00 20.00 30.00\n",
      "0.500 delete " + sa + " Testbody TestbodyGroup at 10.00 20.00 30.00\n",
      "0.500 delete " + sb + " Testbody TestbodyGroup at 0.00 0.00 0.00\n",
  };
  EXPECT_EQ(wanted, lines);
}

TEST_F(EntityhubTest, InterfaceKindsThroughTheManager) {
  obj->objBeginFlight();
  int ground = Create(Record(0, 0)), pilot = Create(Record(1, 0));
  // Indexed by kind number. The two tables differ only at 6, 7 and 11, which the pilot answers and
  // the ground object does not.
  const bool groundKinds[16] = {1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0};
  const bool pilotKinds[16] = {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0};
  // Goes one past the tables to try an unknown kind; the kind < 16 test comes first in each
  // condition, so entry 16 is never read.
  for (int kind = 0; kind < 17; ++kind) {
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(kind < 16 && groundKinds[kind], obj->objGetObjectInterface(ground, kind, &p) == 1) << kind;
    EXPECT_EQ(kind < 16 && groundKinds[kind], p != nullptr) << kind;
    EXPECT_EQ(kind < 16 && pilotKinds[kind], obj->objGetObjectInterface(pilot, kind, &p) == 1) << kind;
  }
  void* factory = nullptr;
  obj->objGetObjectInterface(ground, OBJECT_KIND_FACTORY, &factory);
  EXPECT_EQ(probe->Factory(), factory) << "kind 1 is the factory InitObjectDLL wrote";
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(0, obj->objGetObjectInterface(999, 2, &p));
  EXPECT_EQ(nullptr, p);
  obj->objEndFlight();
}

TEST_F(EntityhubTest, NotRenderedObjectsAreNeverDrawn) {
  obj->objBeginFlight();
  int a = Create(Record(0, 0));
  Create(Record(0, 0));
  BaseObjectClass* o = obj->objGetObject(a);
  // OR keeps the flags the object already has. Of the two objects only the other is then drawn,
  // hence one graphics call and one scene add.
  o->SetFlags(o->GetFlags() | obj->objGetNamedValue("NOT_RENDERED"));
  obj->objDrawObjects(0.02f);
  EXPECT_EQ(1, counts->graphics);
  EXPECT_EQ(1, counts->sceneAdds);
  obj->objDrawObjectsLate();
  EXPECT_EQ(2, counts->viewStates) << "view state runs for every object";
  obj->objEndFlight();
}

TEST_F(EntityhubTest, PlayerObjectTakesControlAndIsClearedWhenDeleted) {
  obj->objBeginFlight();
  // The first has no life limit, so the pointer fetched for it below stays good to the end of the
  // checks; the second lives three steps, so four updates are sure to delete it.
  int first = Create(Record(1, 0)), second = Create(Record(1, 3));
  void* p = nullptr;
  obj->objSetPlayerObjectID(first);
  obj->objGetObjectInterface(first, OBJECT_KIND_PLAYER, &p);
  EXPECT_EQ(1, static_cast<ObjectPlayerClass*>(p)->IsPlayerControlled());
  obj->objSetPlayerObjectID(second);
  EXPECT_EQ(0, static_cast<ObjectPlayerClass*>(p)->IsPlayerControlled()) << "the old object lets go";
  EXPECT_EQ(second, obj->objGetPlayerObjectID());
  for (int i = 0; i < 4; ++i) obj->objUpdateObjects(0.02f);
  EXPECT_EQ(nullptr, obj->objGetObject(second));
  EXPECT_EQ(-1, obj->objGetPlayerObjectID());
  obj->objEndFlight();
}

// The callback receives only the record's address and casts it back to a Walk, so record must stay
// the first member.
struct Walk {
  ObjectEnumerationRecord record;
  std::vector<int> ids;
  int stopAt;
};

// Returns 0 until the object whose id is stopAt comes up; with -1 that never happens, as ids start
// at 1.
int collect(BaseObjectClass* o, ObjectEnumerationRecord* r) {
  Walk* w = reinterpret_cast<Walk*>(r);  // the record leads the caller's context
  w->ids.push_back(o->GetID());
  return o->GetID() == w->stopAt;
}

TEST_F(EntityhubTest, EnumerationModes) {
  obj->objBeginFlight();
  int air = obj->objGetNamedValue("AIR");
  int classId = obj->objGetClassID("Testbody");
  int groupA = obj->objGetGroupID("A"), groupB = obj->objGetGroupID("B");
  TestbodyRecord r = Record(0, 0);
  std::vector<int> ids;
  // Objects stand at x = 0, 100, 200, 300 and 400. The second and fourth carry AIR, and the first
  // three are in group A, so group A and AIR together leave only ids[1].
  for (int i = 0; i < 5; ++i) {
    r.position[0] = 100.0 * i;
    r.flags = (i % 2) ? air : 0;
    ids.push_back(obj->objCreateObject(classId, i < 3 ? groupA : groupB, &r));
  }
  Walk w = {};
  w.stopAt = -1;
  // Mode 0 hands each match to the callback and returns -1 after a full walk. A groupId of -1
  // takes any group, and a zero flagMask any flags.
  w.record.mode = 0;
  w.record.groupId = -1;
  w.record.callback = collect;
  EXPECT_EQ(-1, obj->objEnumerateObjects(-1, 1, &w.record));
  EXPECT_EQ(ids, w.ids) << "every object, in id order";
  w.ids.clear();
  w.record.groupId = groupA;
  w.record.flagMask = air;
  obj->objEnumerateObjects(-1, 1, &w.record);
  EXPECT_EQ(std::vector<int>{ids[1]}, w.ids);

  // Mode 1 steps from a start id and wraps once.
  ObjectEnumerationRecord step = {};
  step.mode = 1;
  step.groupId = -1;
  step.flagMask = air;
  // A start id of -1 begins outside the list: upwards the first match is the lowest, downwards the
  // highest.
  EXPECT_EQ(ids[1], obj->objEnumerateObjects(-1, 1, &step));
  EXPECT_EQ(ids[3], obj->objEnumerateObjects(ids[1], 1, &step));
  EXPECT_EQ(ids[1], obj->objEnumerateObjects(ids[3], 1, &step)) << "wraps to the start";
  EXPECT_EQ(ids[3], obj->objEnumerateObjects(-1, -1, &step)) << "downwards from the highest";
  EXPECT_EQ(ids[1], obj->objEnumerateObjects(ids[3], -1, &step));

  // Mode 2: the nearest within the radius.
  ObjectEnumerationRecord nearest = {};
  nearest.mode = 2;
  nearest.groupId = -1;
  // From 260 the object at 300 is 40 away and the one at 200 is 60 away, so ids[3] wins. The
  // radius is still 0 here, which sets no limit; 30 then finds nothing and 50 reaches it again.
  nearest.centre[0] = 260.0;
  EXPECT_EQ(ids[3], obj->objEnumerateObjects(-1, 1, &nearest));
  nearest.radius = 30.0;
  EXPECT_EQ(-1, obj->objEnumerateObjects(-1, 1, &nearest));
  nearest.radius = 50.0;
  EXPECT_EQ(ids[3], obj->objEnumerateObjects(-1, 1, &nearest));
  obj->objEndFlight();
}

// One module, one factory: a second entry of the same module (in any case) is reported and not
// loaded again, so its factory runs once per flight and what its shell holds is given back.
TEST_F(EntityhubTest, AModuleListedTwiceIsLoadedOnce) {
  obj->objUnload();
  coreRelease(core, "TSB", &probe);
  // Taken with the object module out and Entityhub still loaded, so a difference at the end can
  // only come from loading and unloading the module in between.
  int held = core.interfaces.GetReferenceCount("DBG");
  WriteList("[ObjectList]\r\nModule000=Testbody.dll\r\nModule001=testbody.DLL\r\nGroup000=FirstGroup\r\n");
  std::string list = listDir + "/ObjectList.ini";
  obj->objLoadObjectList(list.c_str());
  EXPECT_TRUE(capture.Contains("Object module testbody.DLL is listed twice in " + list + "; it is loaded once."));
  probe = coreGet<TestbodyProbeInterface>(core, "TSB");
  ASSERT_NE(nullptr, probe);
  counts = probe->Counts();
  EXPECT_EQ(1, counts->initObjectDll);
  EXPECT_EQ(1, counts->initialize);
  // The repeated entry adds no class: Testbody keeps id 1, and the second spelling of the file
  // name is not known as a class.
  EXPECT_EQ(1, obj->objGetClassID("Testbody"));
  EXPECT_EQ(-1, obj->objGetClassID("testbody.DLL"));
  obj->objBeginFlight();
  EXPECT_EQ(1, counts->beginSession);
  obj->objEndFlight();
  EXPECT_EQ(1, counts->endSession);
  coreRelease(core, "TSB", &probe);
  obj->objUnload();
  EXPECT_FALSE(os::osIsModuleMapped("Testbody.so"));
  EXPECT_EQ(held, core.interfaces.GetReferenceCount("DBG")) << "the module's shell gave back what it took";
}

}  // namespace
