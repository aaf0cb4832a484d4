// The cost of the ground units per sub-step: 200 sites of the four sample fighting types (guns by
// eye, radar guns, missile sites, early-warning radars) spread over the land, and 40 enemy
// aircraft flying straight over them, through the real Entityhub, world and weapon modules. Each
// sub-step is the object manager's update and the world's; interleaved with it, the reference:
// a bare walk over the aircraft group for every unit (what one sweep of every radar costs the
// object manager with nothing done per candidate). The module's own profile splits the units'
// time into sensors, AI and weapons and tells the share of it inside the object manager's walks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "GroundWorld.h"

namespace {

using namespace groundtest;

constexpr int kSites = 200, kAircraft = 40;
constexpr float kDt = 0.02f;

struct Profile {
  long long steps = 0, walks = 0;
  double sensors = 0, ai = 0, weapons = 0, walkTime = 0;
};

bool readProfile(const DebugCapture& capture, Profile* p) {
  for (const std::string& l : capture.lines) {
    size_t at = l.find("Landunit: profile: ");
    if (at == std::string::npos) continue;
    return std::sscanf(l.c_str() + at,
                       "Landunit: profile: %lld unit steps; per unit step sensors %lf ns, AI %lf ns, weapons %lf ns; "
                       "%lld object walks taking %lf ns per unit step",
                       &p->steps, &p->sensors, &p->ai, &p->weapons, &p->walks, &p->walkTime) == 6;
  }
  return false;
}

void BM_GroundUnitsSubStep(benchmark::State& state) {
  setenv("KESH_LANDUNIT_PROFILE", "1", 1);
  Profile profile;
  std::vector<double> step, reference;
  {
    GroundWorld w;
    w.StartGround();
    const char* types[] = {"Konetykki", "Tutkatykki", "Ohjusasema", "Valvontatutka"};
    for (int i = 0; i < kSites; ++i) w.Unit(types[i % 4], 18800.0 + 1100.0 * (i % 5), 2000.0 + 450.0 * (i / 5));
    std::vector<StraightFlight> aircraft;
    for (int i = 0; i < kAircraft; ++i)
      aircraft.push_back(straightFlight(w, 18000.0 + 150.0 * i, 1000.0 + 500.0 * i, 800.0 + 100.0 * (i % 20),
                                        {i % 2 ? 60.0f : -60.0f, 180.0f, 0.0f}, 3000.0f, 5.0f));
    ObjectEnumerationRecord walk{};
    walk.mode = 0;
    walk.groupId = w.obj->objGetGroupID("AircraftGroup");
    walk.callback = [](BaseObjectClass*, ObjectEnumerationRecord*) { return 0; };
    // The flight settles in (first sweeps, searches and engagements) before it is measured.
    for (int i = 0; i < 250; ++i) {
      for (StraightFlight& a : aircraft) a.Step(w, kDt);
      w.Step(kDt);
    }
    for (auto _ : state) {
      for (StraightFlight& a : aircraft) a.Step(w, kDt);
      step.push_back(benchMilliseconds([&] { w.Step(kDt); }));
      reference.push_back(benchMilliseconds([&] {
        for (int i = 0; i < kSites; ++i) w.obj->objEnumerateObjects(0, 1, &walk);
      }));
    }
    w.Stop();
    if (!readProfile(w.capture, &profile)) state.SkipWithError("the module wrote no profile");
  }
  unsetenv("KESH_LANDUNIT_PROFILE");
  double stepMs = benchMedian(step), referenceMs = benchMedian(reference);
  double perUnit = (profile.sensors + profile.ai + profile.weapons);
  state.counters["step_ms"] = stepMs;
  state.counters["bare_walks_ms"] = referenceMs;
  state.counters["step_per_bare_walks"] = referenceMs > 0 ? stepMs / referenceMs : 0;
  state.counters["unit_ns"] = perUnit;
  state.counters["sensors_ns"] = profile.sensors;
  state.counters["ai_ns"] = profile.ai;
  state.counters["weapons_ns"] = profile.weapons;
  state.counters["walks_share"] = perUnit > 0 ? profile.walkTime / perUnit : 0;
  state.counters["walks_per_unit_step"] = profile.steps ? double(profile.walks) / double(profile.steps) : 0;
  std::printf("200 sites, 40 aircraft, per sub-step: %.3f ms (the reference, 200 bare walks over the aircraft: %.3f ms; "
              "ratio %.2f); per unit: %.0f ns = sensors %.0f + AI %.0f + weapons %.0f; the object walks %.0f ns of it "
              "(%.0f %%)\n",
              stepMs, referenceMs, referenceMs > 0 ? stepMs / referenceMs : 0, perUnit, profile.sensors, profile.ai,
              profile.weapons, profile.walkTime, perUnit > 0 ? 100.0 * profile.walkTime / perUnit : 0);
}

BENCHMARK(BM_GroundUnitsSubStep)->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
