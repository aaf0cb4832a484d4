// The real Aerocore module, loaded through the real DLL manager into the in-process core,
// with the recording modules as its peers (tests/recording) and, where a test needs a player
// object, a small object manager of its own registered as OBJ.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "NullFakes.h"
#include "Os.h"
#include "TestTemp.h"
#include "core/CoreServices.h"
#include "interfaces/flt.h"

// The clock's time source: the tests move it.
inline uint32_t g_TestNow = 1000;
inline uint32_t g_TestStep = 0;  // ms added at every read when not 0
inline uint32_t testTime() {
  g_TestNow += g_TestStep;
  return g_TestNow;
}

// Answers the eject order and the target the player flies at.
class FakeOrders : public ObjectOrdersClass {
 public:
  int GetInterface(int, void** out) override { return out ? (*out = nullptr, 0) : 0; }
  int OrdersReserved1() override { return -1; }
  int GiveOrder(int, int) override { return 0; }
  int GetOrder() override { return 0; }
  int SendMessage(int, int, int) override { return 0; }
  int GetState() override { return 0; }
  void SetParameter(int) override {}
  int GetParameter() override { return 0; }
  int GiveOrder(int order, int targetId, intptr_t value) override {
    orders.push_back(std::to_string(order) + "," + std::to_string(targetId) + "," + std::to_string(value));
    return 1;
  }
  int AssignTarget(int) override { return 0; }
  int ChangeThreat(int, int) override { return 0; }
  int GetTargetID() override { return -1; }
  int GetThreatID() override { return -1; }
  int OrdersReserved13() override { return -1; }
  int GetWaypointCount() override { return 0; }
  void SetCurrentWaypoint(int) override {}
  int GetCurrentWaypoint() override { return -1; }
  int IsAtWaypoint(int, const PositionClass*) override { return 0; }
  int GetWaypointPosition(int, PositionClass*) override { return 0; }
  int GetWaypoint(int, void**) override { return 0; }
  float GetWaypointFloat(int) override { return 0; }
  float GetWaypointValue(int) override { return 0; }
  int GetCurrentWaypointPosition(PositionClass*) override { return 0; }
  int GetCurrentWaypointRecord(void**) override { return 0; }
  float GetRouteFloat() override { return 0; }
  float GetCurrentWaypointValue() override { return 0; }
  int GetLinkedObjectID() override { return -1; }
  void SetLinkedObject(int) override {}
  void SetGoalPoint(const VectorClass*) override {}
  void SetGoalValue(float) override {}
  float GetEngageRange() override { return 0; }
  float GetSecondRange() override { return 0; }
  int GetTargetScoreByID(int) override { return 0; }
  int GetThreatScoreByID(int) override { return 0; }
  std::vector<std::string> orders;
};

// One player aircraft, id 7, with an orders interface.
class FakeObjects : public NullOBJ {
 public:
  static constexpr int kPlayer = 7;
  FakeObjects() { player.SetActive(1); }
  BaseObjectClass* objGetObject(int id) override { return id == kPlayer ? &player : nullptr; }
  int objGetObjectInterface(int id, int kind, void** out) override {
    if (!out) return 0;
    *out = nullptr;
    if (id != kPlayer) return 0;
    if (kind == OBJECT_KIND_BASE || kind == OBJECT_KIND_OBJECT) *out = &player;
    if (kind == OBJECT_KIND_ORDERS) *out = static_cast<ObjectOrdersClass*>(&orders);
    return *out != nullptr;
  }
  int objGetNamedValue(const char* name) override { return std::string(name) == "NOT_RENDERED" ? 0x8000 : 0; }
  void objUpdateObjects(float seconds) override { updates.push_back(seconds); }
  void objSetPlayerControl(int flag) override { control.push_back(flag); }
  BaseObjectClass player;
  FakeOrders orders;
  std::vector<float> updates;
  std::vector<int> control;
};

class FlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string pattern = testTempPath("kesh-flight-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    trace = dir + "/trace.txt";
    os::osSetTimeSource(&testTime);
    g_TestNow = 1000;
    g_TestStep = 0;
  }
  void TearDown() override {
    if (flt) coreRelease(core, "FLT", &flt);
    if (started) coreShutdown(core);
    os::osSetTimeSource(nullptr);
    unsetenv("KESH_RECORD_TRACE");
    unsetenv("KESH_RECORD_SCRIPT");
    unsetenv("KESH_INPUT_SCRIPT");
    std::filesystem::remove_all(dir);
  }

  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Starts the core with the recording peers (except those in `real`, loaded from the run
  // tree, and OBJ when `objects` is given), then Aerocore.
  void Start(const std::string& script, const std::vector<std::string>& real = {}, NullOBJ* objects = nullptr) {
    if (objects) Replace("Entityhub", "OBJ", static_cast<OBJInterface*>(objects));
    setenv("KESH_RECORD_TRACE", trace.c_str(), 1);
    setenv("KESH_RECORD_SCRIPT", Write("script.txt", script).c_str(), 1);
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    started = 1;
    core.app.appActivate(1);
    for (const Replacement& r : replaced) core.interfaces.ifmRegisterInterface(r.tag, r.iface, nullptr);
    for (const char* m : {"Wordbank", "Stickreader", "Inputbinds", "Entityhub", "Landscape", "Flightlog", "Opsdesk",
                          "Audiodriver", "Fader", "Renderer", "Sparkworks", "Skyworks", "Globe", "Camerarig",
                          "Radiotext", "Voicebox"}) {
      std::string name = m;
      if (std::any_of(replaced.begin(), replaced.end(), [&](const Replacement& r) { return r.module == name; }))
        continue;
      bool isReal = false;
      for (const auto& r : real) isReal |= r == name;
      core.dll.dllSetDirectory(isReal ? KESH_SYSTEM_DIR : KESH_RECORDING_DIR);
      ASSERT_EQ(1, core.dll.dllLoadLibrary((name + ".dll").c_str())) << name;
    }
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Aerocore.dll"));
    flt = coreGet<FLTInterface>(core, "FLT");
    ASSERT_NE(nullptr, flt);
  }

  // Before Start: `iface` (the interface's own pointer type) is registered under `tag` in
  // place of the recording module `module`.
  template <class T>
  void Replace(const std::string& module, const char* tag, T* iface) {
    replaced.push_back({module, tag, static_cast<void*>(iface)});
  }

  // Each traced call as "TAG op", in call order.
  std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    std::ifstream in(trace, std::ios::binary);
    for (std::string l; std::getline(in, l);) out.push_back(l.substr(0, l.find('(')));
    return out;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    std::ifstream in(trace, std::ios::binary);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // Empty when `expected` appears in the trace in this order (other calls between allowed);
  // else the first call not found after its predecessor.
  std::string MissingInOrder(const std::vector<std::string>& expected, size_t from = 0) const {
    std::vector<std::string> calls = Calls();
    size_t at = from;
    for (const std::string& e : expected) {
      while (at < calls.size() && calls[at] != e) ++at;
      if (at == calls.size()) return e;
      ++at;
    }
    return "";
  }

  struct Replacement {
    std::string module;
    const char* tag;
    void* iface;
  };
  std::vector<Replacement> replaced;
  CoreServices core;
  DebugCapture capture;
  FLTInterface* flt = nullptr;
  int started = 0;
  std::string dir, trace;
};
