// The cost of the AI pilots flying formation: 64 sample jets in 16 four-ships of the Testflight
// module at 60 Hz, each flight on its route with its wingmen in their slots, a frame as a share of
// one core and the worst frame; beside it in the same run, the same 64 jets with their pilots off
// (the flight model and systems alone at a cruise throttle) as the reference. Apart from the
// flight model, each pilot's think and its state step are timed on their own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "AIScenario.h"
#include "BenchTiming.h"

namespace {

// Four-ships in a square grid 3 km apart (closer when that would leave the map), each
// flying a box 12 km a side at 2000 m and up.
Scenario fourShips(int count) {
  Scenario s;
  s.seed = 5;
  s.time = 60;
  int columns = 1;
  while (columns * columns < count) ++columns;
  const double spacing = std::min(3000.0, 40000.0 / columns);
  for (int f = 0; f < count; ++f) {
    const double x = 8000.0 + spacing * (f % columns), y = 6000.0 + spacing * (f / columns),
                 z = 2000.0 + 100.0 * (f % 40);
    char text[1024];
    std::snprintf(text, sizeof text,
                  "mission 0\norder 1\n"
                  "member Tiira %.0f %.0f %.0f 0 160\nmember Tiira %.0f %.0f %.0f 0 160\n"
                  "member Tiira %.0f %.0f %.0f 0 160\nmember Tiira %.0f %.0f %.0f 0 160\n"
                  "slot 1 -40 -40 0\nslot 2 40 -40 0\nslot 3 80 -80 0\n"
                  "waypoint 6 %.0f %.0f %.0f\nwaypoint 0 %.0f %.0f %.0f radius 500 speed 160\n"
                  "waypoint 0 %.0f %.0f %.0f radius 500 speed 160\nwaypoint 0 %.0f %.0f %.0f radius 500 speed 160\n"
                  "start 1\n",
                  x, y, z, x - 40, y - 40, z, x + 40, y - 40, z, x + 80, y - 80, z, x, y, z, x, y + 12000, z, x + 12000,
                  y + 12000, z, x + 12000, y, z);
    s.flights.emplace_back(text);
  }
  return s;
}

struct Measured {
  std::vector<double> frames;  // ms
  double thinkUs = 0, stepUs = 0;
  int flying = 0;              // aircraft in the air at the end
};

Measured run(bool pilots, int count, int flights = 16, int settle = 600) {
  Measured m;
  const Scenario s = fourShips(flights);
  ScenarioRun r(s);
  if (!r.Started() || !r.Error().empty()) return m;
  std::vector<JetbodyClass*> jets;
  for (int f = 0; f < flights; ++f)
    for (int i = 0; i < 4; ++i)
      if (JetbodyClass* j = r.Aircraft(f, i)) jets.push_back(j);
  if (!pilots)
    for (JetbodyClass* j : jets) {
      j->Pilot().SetActive(0);
      j->Flight().controls[3] = 0.6f;
    }
  // The wingmen join their slots before the measure.
  r.harness.Step(settle);
  for (int i = 0; i < count; ++i) m.frames.push_back(benchMilliseconds([&] { r.harness.Step(1); }));
  if (pilots) {
    // Each pilot's think and state step alone, without the flight model.
    const int rounds = 60;
    const double think = benchMilliseconds([&] {
      for (int k = 0; k < rounds; ++k)
        for (JetbodyClass* j : jets) j->Pilot().Think();
    });
    const double step = benchMilliseconds([&] {
      for (int k = 0; k < rounds; ++k)
        for (JetbodyClass* j : jets) j->Pilot().StepState();
    });
    m.thinkUs = jets.empty() ? 0 : think * 1000.0 / (rounds * jets.size());
    m.stepUs = jets.empty() ? 0 : step * 1000.0 / (rounds * jets.size());
  }
  for (JetbodyClass* j : jets) m.flying += (j->Flight().flags & FLIGHT_AIRBORNE) != 0;
  return m;
}

void BM_SixtyFourPilotsInSixteenFourShipsAtSixtyHertz(benchmark::State& state) {
  std::vector<double> withPilots, reference;
  Measured last;
  for (auto _ : state) {
    // The two alternate so that a loaded machine weighs on both alike.
    for (int round = 0; round < 2; ++round) {
      Measured a = run(true, 300), b = run(false, 300);
      withPilots.insert(withPilots.end(), a.frames.begin(), a.frames.end());
      reference.insert(reference.end(), b.frames.begin(), b.frames.end());
      if (!a.frames.empty()) last = a;
    }
  }
  if (withPilots.empty() || reference.empty()) {
    state.SkipWithError("the harness did not start");
    return;
  }
  const double frame = 1000.0 / 60, median = benchMedian(withPilots), ref = benchMedian(reference);
  const double worst = *std::max_element(withPilots.begin(), withPilots.end());
  const double perAircraftUs = (median - ref) * 1000.0 / 64;
  state.counters["share_of_core"] = median / frame;
  state.counters["worst_frame_ms"] = worst;
  state.counters["reference_share_of_core"] = ref / frame;
  state.counters["ratio_to_reference"] = ref > 0 ? median / ref : 0;
  state.counters["pilot_us_per_aircraft_frame"] = perAircraftUs;
  state.counters["think_us"] = last.thinkUs;
  state.counters["state_step_us"] = last.stepUs;
  std::printf("64 AI aircraft in 16 four-ships: %.3f ms a frame, %.1f %% of one core (budget 10 %%), worst frame "
              "%.3f ms; pilots off %.3f ms (%.1f %%): %.2fx, %.1f us a pilot a frame; one think %.1f us, one state "
              "step %.2f us; %d of 64 in the air\n",
              median, 100 * median / frame, worst, ref, 100 * ref / frame, ref > 0 ? median / ref : 0, perAircraftUs,
              last.thinkUs, last.stepUs, last.flying);
}

BENCHMARK(BM_SixtyFourPilotsInSixteenFourShipsAtSixtyHertz)->Iterations(1)->Unit(benchmark::kMillisecond);

// The pilots' cost per aircraft as their number grows, each count beside the same jets with
// their pilots off in the same run: 4, 16, 64 and 128 four-ships over the map. What a pilot
// costs should not grow with how many others fly: the figure at 512 over the one at 16.
void BM_PilotsPerAircraftAsTheyGrow(benchmark::State& state) {
  const int flights[] = {4, 16, 64, 128};
  constexpr int kCounts = 4, kFrames = 120;
  std::vector<double> on[kCounts], off[kCounts];
  for (auto _ : state) {
    for (int round = 0; round < 2; ++round)
      for (int c = 0; c < kCounts; ++c) {
        Measured a = run(true, kFrames, flights[c], 300), b = run(false, kFrames, flights[c], 300);
        on[c].insert(on[c].end(), a.frames.begin(), a.frames.end());
        off[c].insert(off[c].end(), b.frames.begin(), b.frames.end());
      }
  }
  const double frame = 1000.0 / 60;
  double perAircraft[kCounts] = {}, wholePerAircraft[kCounts] = {};
  for (int c = 0; c < kCounts; ++c) {
    if (on[c].empty() || off[c].empty()) {
      state.SkipWithError("the harness did not start");
      return;
    }
    const int aircraft = 4 * flights[c];
    const double withPilots = benchMedian(on[c]), without = benchMedian(off[c]);
    perAircraft[c] = (withPilots - without) * 1000.0 / aircraft;
    wholePerAircraft[c] = withPilots * 1000.0 / aircraft;
    const std::string n = std::to_string(aircraft);
    state.counters["pilot_us_per_aircraft_" + n] = perAircraft[c];
    state.counters["frame_share_of_core_" + n] = withPilots / frame;
    std::printf("%3d AI aircraft: %.3f ms a frame (%.1f %% of one core), pilots off %.3f ms: %.2f us a pilot a "
                "frame, the pilots %.1f %% of one core, the whole frame %.2f us an aircraft\n",
                aircraft, withPilots, 100 * withPilots / frame, without, perAircraft[c],
                100 * (withPilots - without) / frame, withPilots * 1000.0 / aircraft);
  }
  const double growth = perAircraft[0] > 0 ? perAircraft[kCounts - 1] / perAircraft[0] : 0;
  state.counters["pilot_cost_512_over_16"] = growth;
  // The pilots-off jets fly straight rather than their boxes, so the difference above is
  // noisy; the whole frame with pilots an aircraft is the steadier figure.
  const double wholeGrowth = wholePerAircraft[0] > 0 ? wholePerAircraft[kCounts - 1] / wholePerAircraft[0] : 0;
  state.counters["frame_per_aircraft_512_over_16"] = wholeGrowth;
  std::printf("a pilot's cost at 512 aircraft over its cost at 16: %.2fx; the whole frame an aircraft: %.2fx\n",
              growth, wholeGrowth);
}

BENCHMARK(BM_PilotsPerAircraftAsTheyGrow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
