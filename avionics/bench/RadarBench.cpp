// The cost of one radar SEARCH step per aircraft: the real Sensorpack70 (loaded by name)
// searching 2,000 Testjets in the real Entityhub, 20 of them inside the display range, the
// rest beyond it. The reference is the object manager's own walk over the same group with a
// callback that does nothing; the two run interleaved, in turns of which goes first, and the
// counters are their medians per aircraft and the ratio (step / walk).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AvionicsProbe.h"
#include "BenchTiming.h"
#include "CoreAccess.h"
#include "NullFakes.h"
#include "TestTemp.h"
#include "TestjetProbe.h"
#include "interfaces/avn.h"
#include "interfaces/obj.h"

namespace {

constexpr int kAircraft = 2000;
constexpr int kInRange = 20;

class ClearWorld : public NullWLD {
 public:
  int wldIsLineOfSightClear(const PositionClass*, const PositionClass*, int) override { return 1; }
};
class Environment : public NullENV {
 public:
  float envGetGravity() override { return 9.81f; }
};

const char* kAvionics = R"(
[RadarData]
AvailableModes=SEARCH,TWS,STT
RangeUnit=NM
RangeSetting[1]=10
StartMode=SEARCH
MaxElevationAngle=60
MinElevationAngle=-60
MaxAzimuthAngle=60
SearchRange=10
TrackRange=10
[RadarDisplaySEARCH]
RangeSetting=1
BarElevation[1]=0
ScanRate=60
ScanBeamAngle=20
ScanArc=30
[RadarDisplaySTT]
RangeSetting=1
)";

struct Flight {
  CoreServices core;
  NullGFX gfx;
  NullTER ter;
  NullMSN msn;
  NullTXT txt;
  ClearWorld wld;
  NullMSG msg;
  NullSND snd;
  NullFLT flt;
  Environment env;
  OBJInterface* obj = nullptr;
  AVNInterface* avn = nullptr;
  AvionicsProbeInterface* probe = nullptr;
  int group = -1;

  Flight() {
    coreInit(core);
    core.interfaces.ifmRegisterInterface("GFX", static_cast<GFXInterface*>(&gfx), nullptr);
    core.interfaces.ifmRegisterInterface("TER", static_cast<TERInterface*>(&ter), nullptr);
    core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&msn), nullptr);
    core.interfaces.ifmRegisterInterface("TXT", static_cast<TXTInterface*>(&txt), nullptr);
    core.interfaces.ifmRegisterInterface("WLD", static_cast<WLDInterface*>(&wld), nullptr);
    core.interfaces.ifmRegisterInterface("MSG", static_cast<MSGInterface*>(&msg), nullptr);
    core.interfaces.ifmRegisterInterface("SND", static_cast<SNDInterface*>(&snd), nullptr);
    core.interfaces.ifmRegisterInterface("FLT", static_cast<FLTInterface*>(&flt), nullptr);
    core.interfaces.ifmRegisterInterface("ENV", static_cast<ENVInterface*>(&env), nullptr);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    core.dll.dllLoadLibrary("Entityhub.dll");
    obj = coreGet<OBJInterface>(core, "OBJ");
    std::string dir = testMakeTempDir("radar-bench");
    std::FILE* f = std::fopen((dir + "/ObjectList.ini").c_str(), "wb");
    std::fputs("[ObjectList]\r\nModule000=Testjet.dll\r\nGroup000=AircraftGroup\r\n", f);
    std::fclose(f);
    f = std::fopen((dir + "/Avionics.ini").c_str(), "wb");
    std::fputs(kAvionics, f);
    std::fclose(f);
    core.dll.dllSetDirectory(KESH_TEST_MODULE_DIR);
    obj->objSetDirectory(dir.c_str());
    obj->objLoadObjectList((dir + "/ObjectList.ini").c_str());
    obj->objBeginFlight();
    group = obj->objGetGroupID("AircraftGroup");
    int classId = obj->objGetClassID("Testjet");
    int flags = obj->objGetNamedValue("TARGETABLE") | obj->objGetNamedValue("AIR");
    TestjetRecord r{};
    r.flags = flags;
    r.position[2] = 3000.0;
    r.heightAboveGround = 3000.0f;
    r.radarTarget = -1;
    int owner = obj->objCreateObject(classId, group, &r);
    // 20 ahead within +-30 degrees and 4 to 15 km; the rest 30 to 80 km out all round.
    for (int i = 0; i < kAircraft; ++i) {
      double bearing, range;
      if (i < kInRange) {
        bearing = (-30.0 + 60.0 * i / (kInRange - 1)) * M_PI / 180.0;
        range = 4000.0 + 500.0 * i;
      } else {
        bearing = 2.0 * M_PI * i / kAircraft;
        range = 30000.0 + 25.0 * i;
      }
      r.position[0] = range * std::sin(bearing);
      r.position[1] = range * std::cos(bearing);
      obj->objCreateObject(classId, group, &r);
    }
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    setenv("KESH_AVN_PROBE", "1", 1);
    core.dll.dllLoadLibrary("Sensorpack70.dll");
    unsetenv("KESH_AVN_PROBE");
    avn = coreGet<AVNInterface>(core, "AVN");
    probe = coreGet<AvionicsProbeInterface>(core, "AVP");
    avn->avnLoad((dir + "/Avionics.ini").c_str(), nullptr);
    avn->avnAttach(obj->objGetObject(owner));
  }
  ~Flight() {
    avn->avnUnload();
    coreRelease(core, "AVP", &probe);
    coreRelease(core, "AVN", &avn);
    core.dll.dllFreeLibrary("Sensorpack70.dll");
    obj->objEndFlight();
    obj->objUnload();
    coreRelease(core, "OBJ", &obj);
    core.dll.dllFreeLibrary("Entityhub.dll");
    for (const char* tag : {"ENV", "FLT", "SND", "MSG", "WLD", "TXT", "MSN", "TER", "GFX"})
      core.interfaces.ifmUnregisterInterface(tag);
    coreShutdown(core);
  }
};

int visit(BaseObjectClass* object, ObjectEnumerationRecord*) {
  benchmark::DoNotOptimize(object);
  return 0;
}

void BM_SearchStepAgainstTheWalk(benchmark::State& state) {
  Flight flight;
  if (flight.avn->avnGetRadarMode() != 1) state.SkipWithError("the radar is not searching");
  std::vector<double> steps, walks;
  bool stepFirst = false;
  for (auto _ : state) {
    auto step = [&] { steps.push_back(benchMilliseconds([&] { flight.avn->avnUpdate(0.02f); })); };
    auto walk = [&] {
      walks.push_back(benchMilliseconds([&] {
        ObjectEnumerationRecord e{};
        e.groupId = flight.group;
        e.flagMask = flight.obj->objGetNamedValue("TARGETABLE");
        e.callback = visit;
        flight.obj->objEnumerateObjects(0, 1, &e);
      }));
    };
    if (stepFirst) {
      step();
      walk();
    } else {
      walk();
      step();
    }
    stepFirst = !stepFirst;
  }
  // The sweep saw the aircraft in range, and only those.
  AvionicsProbeState seen;
  flight.probe->GetState(&seen);
  if (seen.contactCount != kInRange) state.SkipWithError("the search did not see the 20 aircraft in range");
  const double perAircraft = 1e6 / kAircraft;  // milliseconds per step -> nanoseconds per aircraft
  state.counters["step_ns_per_aircraft"] = benchMedian(steps) * perAircraft;
  state.counters["walk_ns_per_aircraft"] = benchMedian(walks) * perAircraft;
  state.counters["ratio"] = benchMedian(steps) / benchMedian(walks);
}

}  // namespace

BENCHMARK(BM_SearchStepAgainstTheWalk)->Iterations(2001)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
