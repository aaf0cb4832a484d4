// The stand-in formation modules: built twice, as Echelon (flights, members of Jetbody, or of
// Testbody where the object list has no Jetbody) and as Marchline (ground groups, members of
// Landunit, else Testbody). They live in the test module folder, never in the run tree's
// System folder: tests copy or name them where they want them.
#include <cstring>

#include "Shell.h"
#include "TestFormation.h"
#include "TestbodyProbe.h"
#include "Text.h"
#include "interfaces/ifm.h"

#ifndef TEST_FORMATION_GROUND
#error "TEST_FORMATION_GROUND selects the module: 0 Echelon, 1 Marchline"
#endif

namespace {

constexpr bool kGround = TEST_FORMATION_GROUND != 0;
constexpr const char* kCode = kGround ? "GDFM" : "ACFM";

TestFormationWorld g_World;
int g_Testbody = -1;  // the stand-in member class, -1 when the real one is there


class Factory final : public ObjectDLLClass {
 public:
  void Initialize() override {}
  void Terminate() override {}
  void BeginSession() override {
    shellGetInterface("MSN", &g_World.msn);
    shellGetInterface("OBJ", &g_World.obj);
    OBJInterface* obj = g_World.obj;
    if (!obj) return;
    g_World.memberClass = obj->objGetClassID(kGround ? "Landunit" : "Jetbody");
    g_World.memberGroup = obj->objGetGroupID(kGround ? "LandunitGroup" : "AircraftGroup");
    g_Testbody = -1;
    if (g_World.memberClass < 0) g_World.memberClass = g_Testbody = obj->objGetClassID("Testbody");
    g_World.targetable = obj->objGetNamedValue("TARGETABLE");
    g_World.asleep = obj->objGetNamedValue("ASLEEP");
    g_World.awake = obj->objGetNamedValue("AWAKE");
    shellPrintf("%s: members of class %d in group %d%s", kGround ? "Marchline" : "Echelon", g_World.memberClass,
                g_World.memberGroup, g_Testbody >= 0 ? " (Testbody)" : "");
  }
  void EndSession() override {
    if (g_World.obj) shellReleaseInterface("OBJ", &g_World.obj);
    if (g_World.msn) shellReleaseInterface("MSN", &g_World.msn);
    g_World.obj = nullptr;
    g_World.msn = nullptr;
  }
  void** GetTypeList(void** out) override { return out; }
  BaseObjectClass* CreateObject(const void* record) override {
    if (!record) return nullptr;
    auto* unit = static_cast<UnitMissionClass*>(const_cast<void*>(record));
    return new TestFormationClass(g_World, unit, !kGround, g_Testbody >= 0 ? &MakeStandIn : nullptr);
  }
  int DeleteObject(BaseObjectClass** object) override {
    int result = object && *object ? (*object)->Release() : 0;
    if (object) *object = nullptr;
    return result;
  }
  void BeginFrame() override {}
  void EndFrame() override {}
  void Reserved9() override {}

  // A Testbody box held where the entry stands, with the entry's side bits.
  static int MakeStandIn(const TestFormationWorld& w, ObjectCreationRecord* entry) {
    TestbodyRecord r{};
    strCopy(r.typeName, "Box", sizeof r.typeName);
    std::memcpy(r.position, entry->position, sizeof r.position);
    r.heading = entry->heading;
    r.flags = entry->flags;
    r.components = 1;
    r.stopped = 1;
    return w.msn->msnCreateObject(w.memberClass, w.memberGroup, &r);
  }
} g_Factory;

}  // namespace

extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  shellInit(kCode, ifm);
  shellPrintf("Initializing %s (test formations)...", kGround ? "Marchline" : "Echelon");
  if (factory) *factory = &g_Factory;
  return 3;
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() { return shellExit(kCode); }
