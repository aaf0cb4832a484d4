// The cost of one radar SEARCH step per aircraft: the real Sensorpack70 (loaded by name)
// searching 2,000 Testjets in the real Entityhub, 20 of them inside the display range, the
// rest beyond it. The reference is the object manager's own walk over the same group with a
// callback that does nothing; the two run interleaved, in turns of which goes first, and the
// counters are their medians per aircraft and the ratio (step / walk).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "AvionicsProbe.h"
#include "BenchFlight.h"
#include "BenchTiming.h"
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

struct Flight : BenchFlight {
  NullGFX gfx;
  ClearWorld wld;
  AvionicsProbeInterface* probe = nullptr;

  Flight() {
    Start(static_cast<GFXInterface*>(&gfx), static_cast<WLDInterface*>(&wld), "radar-bench");
    std::ofstream(dir + "/Avionics.ini", std::ios::binary) << kAvionics;
    int classId = testjetClass;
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
    LoadAvionics(true);
    probe = coreGet<AvionicsProbeInterface>(core, "AVP");
    avn->avnLoad((dir + "/Avionics.ini").c_str(), nullptr);
    avn->avnAttach(obj->objGetObject(owner));
  }
  ~Flight() {
    coreRelease(core, "AVP", &probe);
    Stop();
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
