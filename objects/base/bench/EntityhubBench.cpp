// The cost of one sub-step per object: the real Entityhub driving 5,000 objects of the real
// Testbody module (game objects with two components, a controller and rigid-body motion),
// and the same number of bare objects, which leaves the manager's own walk and its three
// calls per object.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "CoreAccess.h"
#include "Os.h"
#include "TestTemp.h"
#include "TestbodyProbe.h"
#include "interfaces/obj.h"

namespace {

constexpr int kObjects = 5000;

struct Flight {
  CoreServices core;
  OBJInterface* obj = nullptr;

  explicit Flight(int kind) {
    coreInit(core);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    core.dll.dllLoadLibrary("Entityhub.dll");
    obj = coreGet<OBJInterface>(core, "OBJ");
    std::string dir = testMakeTempDir("entityhub-bench");
    os::osCreateDirectory(dir.c_str());
    std::FILE* f = std::fopen((dir + "/ObjectList.ini").c_str(), "wb");
    std::fputs("[ObjectList]\r\nModule000=Testbody.dll\r\n", f);
    std::fclose(f);
    core.dll.dllSetDirectory(KESH_TEST_MODULE_DIR);
    obj->objSetDirectory(dir.c_str());
    obj->objLoadObjectList((dir + "/ObjectList.ini").c_str());
    obj->objBeginFlight();
    TestbodyRecord r;
    std::memset(&r, 0, sizeof r);
    r.kind = kind;
    r.components = 2;
    int classId = obj->objGetClassID("Testbody"), group = obj->objGetGroupID("BenchGroup");
    for (int i = 0; i < kObjects; ++i) {
      r.position[0] = i;
      obj->objCreateObject(classId, group, &r);
    }
  }
  ~Flight() {
    obj->objEndFlight();
    obj->objUnload();
    coreRelease(core, "OBJ", &obj);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    core.dll.dllFreeLibrary("Entityhub.dll");
    coreShutdown(core);
  }
};

void stepObjects(benchmark::State& state, int kind) {
  Flight flight(kind);
  for (auto _ : state) flight.obj->objUpdateObjects(0.02f);
  state.SetItemsProcessed(state.iterations() * kObjects);
  // Seconds per object and sub-step, printed with an SI prefix (n for nanoseconds).
  state.counters["per_object"] =
      benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_UpdateTestbodyObjects(benchmark::State& state) { stepObjects(state, 0); }
void BM_UpdateBareObjects(benchmark::State& state) { stepObjects(state, 2); }

BENCHMARK(BM_UpdateTestbodyObjects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateBareObjects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
