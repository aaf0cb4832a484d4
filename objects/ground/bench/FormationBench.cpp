// The cost of moving ground units per sub-step: 200 vehicles (the sample truck and mobile AAA) in
// 20 convoys of 10 driving north over the land at 8 m/s, and 30 ships of the two sample warship
// types in 6 naval groups of 5 sailing north off the coast, each group made by Marchline and driving its
// route, through the real Entityhub, Globe, Landscape and Skyworks. A sub-step is the object
// manager's update and the world's; the units' terrain and world calls are inside it.
// Interleaved with it, the reference: for every unit the two ground queries a unit on the move
// makes at the least (the terrain's height and the world's ground orientation under it), bare.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "FormationMSN.h"
#include "GroundWorld.h"
#include "Position2Class.h"
#include "interfaces/missiondata.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

namespace {

using namespace groundtest;

constexpr float kDt = 0.02f;
constexpr int kGroupSize[2] = {10, 5};  // vehicles, ships
// The sample tank is left out: a column of them does not set off yet.
const char* const kVehicles[] = {"Kuormuri", "Ilmatorjuntavaunu"};
const char* const kShips[] = {"Fregatti", "Vartiovene"};

class FormationBenchWorld : public GroundWorld {
 public:
  FormationBenchWorld() {
    mission = &fmsn;
    // A column of up to ten, 30 m apart: each object its own unit of the first level.
    FormationMSN::Formation column;
    for (int16_t i = 0; i < 10; ++i) {
      column.positions.push_back({i, 0, 0, 0});
      column.offsets.push_back({0.0f, -30.0f * i, 0.0f});
    }
    column.sizes[0] = 10;
    fmsn.formations.push_back(column);
    Start({"Landunit.dll", "Shipunit.dll", "Vehicleunit.dll", "Marchline.dll", "Rocketunit.dll", "Gunround.dll",
           "Hulkunit.dll", "Fragmentunit.dll"},
          false, false, true);
    fmsn.SetSides(obj);  // one side: a unit bumped by the one behind does not take it for a threat
  }
  // A group of `count` of the types in turn, in column north from (x, y), with a route 30 km north.
  int Group(const std::vector<const char*>& types, int count, double x, double y, int flags) {
    records.emplace_back();
    GroundMissionClass& r = records.back();
    std::snprintf(r.m_Name, sizeof r.m_Name, "Group %d", int(records.size()));
    r.m_Size = static_cast<int16_t>(count);
    r.m_Formation = 0;
    r.m_Flags = flags;
    r.m_Position = {x, y, 0.0};
    for (int i = 0; i < MISSION_UNITS; ++i) r.m_Objects[i].typeIndex = -1;
    for (int i = 0; i < count; ++i) {
      MissionGroundEntry& e = r.m_Objects[i];
      e.typeIndex = Types()->FindIndex(types[size_t(i) % types.size()]);
      e.textureSet = -1;
      e.position[0] = x;
      e.position[1] = y - 30.0 * i;
      e.flags = Flag("FRIENDLY") | Flag("GROUND");  // one side: no unit fights another
    }
    MissionWaypointClass& w = r.m_Waypoints[r.m_WaypointCount++];
    w.m_Type = 1;
    w.m_Goto = -1;
    w.m_Position = {x, y + 30000.0, 0.0};
    w.m_Size = 100.0f;
    w.m_Speed = 8.0f;
    return Create("Marchline", "MarchlineGroup", &r);
  }
  void Tick() {
    fmsn.time += kDt;
    Step(kDt);
    obj->objEndFrame();
  }
  FormationMSN fmsn;
  std::vector<GroundMissionClass> records = std::vector<GroundMissionClass>();
};

// vehicles, ships: the groups of each kind.
void BM_MovingUnitsSubStep(benchmark::State& state) {
  const int convoys = int(state.range(0)), navies = int(state.range(1));
  std::vector<double> step, reference;
  int units = 0;
  {
    FormationBenchWorld w;
    w.records.reserve(size_t(convoys + navies));  // the groups keep pointers to their records
    std::vector<int> groups, ids;
    for (int i = 0; i < convoys; ++i)
      groups.push_back(w.Group({kVehicles[i % 2]}, kGroupSize[0], 20000.0 + 500.0 * i, 4300.0,
              GROUP_MOBILE));
    for (int i = 0; i < navies; ++i)
      groups.push_back(w.Group({kShips[i % 2]}, kGroupSize[1], 5500.0 + 1000.0 * i, 5200.0, GROUP_SHIP));
    units = convoys * kGroupSize[0] + navies * kGroupSize[1];
    // The groups wake and get going before they are measured.
    for (int i = 0; i < 2000; ++i) w.Tick();
    for (int g : groups) {
      auto* members = w.Interface<FormationGroupClass>(g, OBJECT_KIND_FORMATION);
      for (int i = 0; members && i < members->GetMemberCount(); ++i)
        if (members->GetMemberID(i) != -1) ids.push_back(members->GetMemberID(i));
    }
    if (int(ids.size()) != units) state.SkipWithError("not every unit was made");
    auto where = [&](int id) {
      PositionClass p{};
      if (auto* m = w.Interface<ObjectMotionClass>(id, OBJECT_KIND_MOTION)) m->GetPosition(&p);
      return p;
    };
    std::vector<PositionClass> from;
    for (int id : ids) from.push_back(where(id));
    float sink = 0.0f;
    for (auto _ : state) {
      step.push_back(benchMilliseconds([&] { w.Tick(); }));
      reference.push_back(benchMilliseconds([&] {
        for (int id : ids) {
          BaseObjectClass* o = w.obj->objGetObject(id);
          auto* motion = o ? w.Interface<ObjectMotionClass>(id, OBJECT_KIND_MOTION) : nullptr;
          PositionClass p{};
          if (motion) motion->GetPosition(&p);
          Position2Class at{p.x, p.y};
          MatrixClass ground{};
          sink += w.ter->terGetHeight(p.x, p.y);
          w.wld->wldGetGroundOrientation(&at, 0.0f, &ground);
          sink += ground.row[2].z;
        }
      }));
    }
    benchmark::DoNotOptimize(sink);
    // What is measured is units on the move: every one has gone north since.
    for (size_t i = 0; i < ids.size(); ++i)
      if (!(where(ids[i]).y > from[i].y + 5.0)) {
        state.SkipWithError("a unit stood still");
        break;
      }
  }
  const double stepMs = benchMedian(step), referenceMs = benchMedian(reference);
  const double perUnitNs = units ? stepMs * 1e6 / units : 0, referenceNs = units ? referenceMs * 1e6 / units : 0;
  state.counters["step_ms"] = stepMs;
  state.counters["unit_ns"] = perUnitNs;
  state.counters["ground_queries_ns"] = referenceNs;
  state.counters["unit_per_ground_queries"] = referenceNs > 0 ? perUnitNs / referenceNs : 0;
  std::printf("%d vehicles in %d convoys and %d ships in %d naval groups, per sub-step: %.3f ms, %.0f ns a unit; the "
              "reference (a bare terrain height and ground orientation a unit): %.0f ns a unit; ratio %.1f\n",
              convoys * kGroupSize[0], convoys, navies * kGroupSize[1], navies, stepMs, perUnitNs, referenceNs,
              referenceNs > 0 ? perUnitNs / referenceNs : 0);
}

BENCHMARK(BM_MovingUnitsSubStep)->Args({20, 6})->Args({20, 0})->Args({0, 6})->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
