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

// How the four-ships share the airspace: each starts at a corner of a square grid, its
// spacing apart, and flies a box of the given side from there.
struct Layout {
  double originX, originY, spacing, box;
};

// 3 km apart (closer when that would leave the map), each flying a box 12 km a side: the boxes
// overlap more the more flights there are, so at 512 aircraft the airspace is about four
// times as crowded as at 16.
Layout packed(int columns) { return {8000.0, 6000.0, std::min(3000.0, 40000.0 / columns), 12000.0}; }
// Each four-ship in a square of its own, 4.5 km a side: as many aircraft a square kilometre at
// every count (128 four-ships fill most of the map).
Layout even(int) { return {2000.0, 2000.0, 4500.0, 4500.0}; }

// Four-ships at 2000 m and up, each on a box route.
Scenario fourShips(int count, Layout (*layout)(int) = packed) {
  Scenario s;
  s.seed = 5;
  s.time = 60;
  int columns = 1;
  while (columns * columns < count) ++columns;
  const Layout l = layout(columns);
  for (int f = 0; f < count; ++f) {
    const double x = l.originX + l.spacing * (f % columns), y = l.originY + l.spacing * (f / columns),
                 z = 2000.0 + 100.0 * (f % 40), b = l.box;
    char text[1024];
    std::snprintf(text, sizeof text,
                  "mission 0\norder 1\n"
                  "member Tiira %.0f %.0f %.0f 0 160\nmember Tiira %.0f %.0f %.0f 0 160\n"
                  "member Tiira %.0f %.0f %.0f 0 160\nmember Tiira %.0f %.0f %.0f 0 160\n"
                  "slot 1 -40 -40 0\nslot 2 40 -40 0\nslot 3 80 -80 0\n"
                  "waypoint 6 %.0f %.0f %.0f\nwaypoint 0 %.0f %.0f %.0f radius 500 speed 160\n"
                  "waypoint 0 %.0f %.0f %.0f radius 500 speed 160\nwaypoint 0 %.0f %.0f %.0f radius 500 speed 160\n"
                  "start 1\n",
                  x, y, z, x - 40, y - 40, z, x + 40, y - 40, z, x + 80, y - 80, z, x, y, z, x, y + b, z, x + b,
                  y + b, z, x + b, y, z);
    s.flights.emplace_back(text);
  }
  return s;
}

struct Measured {
  std::vector<double> frames;  // ms
  double thinkUs = 0, stepUs = 0;
  int flying = 0;              // aircraft in the air at the end
};

// Frames timed on the wall clock, or by this thread's processor time.
Measured run(bool pilots, int count, int flights = 16, int settle = 600, Layout (*layout)(int) = packed,
             bool processorTime = false) {
  Measured m;
  const Scenario s = fourShips(flights, layout);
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
  for (int i = 0; i < count; ++i)
    m.frames.push_back(processorTime ? benchCpuMilliseconds([&] { r.harness.Step(1); })
                                     : benchMilliseconds([&] { r.harness.Step(1); }));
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
// their pilots off in the same run: 4, 16, 64 and 128 four-ships, in the packed airspace and
// spread evenly. What a pilot costs should not grow with how many others fly: the figure at
// 512 over the one at 16. Two things grow with the count whatever the pilots do: the world's
// pair walk, as each aircraft is paired with what its own cell and the eight around it hold
// (at 16 that is every other aircraft, at 512 in the packed scene about 50), and the time the
// flight model waits on memory, as 512 jets' state no longer fits a core's cache. The even
// scene keeps the first at what its density gives. Frames are timed by this thread's
// processor time, so that a busy machine's scheduling does not weigh on the longer frames.
void BM_PilotsPerAircraftAsTheyGrow(benchmark::State& state) {
  const int flights[] = {4, 16, 64, 128};
  constexpr int kCounts = 4, kFrames = 120, kRounds = 5;
  struct Scene {
    const char* name;
    Layout (*layout)(int);
    std::vector<double> on[kCounts], off[kCounts];
  } scenes[] = {{"packed", packed, {}, {}}, {"even", even, {}, {}}};
  for (auto _ : state) {
    // Rounds, scenes, counts and pilots on or off alternate so that the machine's load weighs
    // on each alike.
    for (int round = 0; round < kRounds; ++round)
      for (Scene& scene : scenes)
        for (int c = 0; c < kCounts; ++c) {
          Measured a = run(true, kFrames, flights[c], 300, scene.layout, true);
          Measured b = run(false, kFrames, flights[c], 300, scene.layout, true);
          scene.on[c].insert(scene.on[c].end(), a.frames.begin(), a.frames.end());
          scene.off[c].insert(scene.off[c].end(), b.frames.begin(), b.frames.end());
        }
  }
  const double frame = 1000.0 / 60;
  for (Scene& scene : scenes) {
    double perAircraft[kCounts] = {}, wholePerAircraft[kCounts] = {};
    for (int c = 0; c < kCounts; ++c) {
      if (scene.on[c].empty() || scene.off[c].empty()) {
        state.SkipWithError("the harness did not start");
        return;
      }
      const int aircraft = 4 * flights[c];
      const double withPilots = benchMedian(scene.on[c]), without = benchMedian(scene.off[c]);
      perAircraft[c] = (withPilots - without) * 1000.0 / aircraft;
      wholePerAircraft[c] = withPilots * 1000.0 / aircraft;
      const std::string n = std::string(scene.name) + "_" + std::to_string(aircraft);
      state.counters["pilot_us_per_aircraft_" + n] = perAircraft[c];
      state.counters["frame_share_of_core_" + n] = withPilots / frame;
      std::printf("%s, %3d AI aircraft: %.3f ms a frame (%.1f %% of one core), pilots off %.3f ms: %.2f us a pilot "
                  "a frame, the pilots %.1f %% of one core, the whole frame %.2f us an aircraft\n",
                  scene.name, aircraft, withPilots, 100 * withPilots / frame, without, perAircraft[c],
                  100 * (withPilots - without) / frame, wholePerAircraft[c]);
    }
    const double growth = perAircraft[0] > 0 ? perAircraft[kCounts - 1] / perAircraft[0] : 0;
    // The pilots-off jets fly straight rather than their boxes, so the difference above is
    // noisy; the whole frame with pilots an aircraft is the steadier figure.
    const double wholeGrowth = wholePerAircraft[0] > 0 ? wholePerAircraft[kCounts - 1] / wholePerAircraft[0] : 0;
    state.counters[std::string("pilot_cost_512_over_16_") + scene.name] = growth;
    state.counters[std::string("frame_per_aircraft_512_over_16_") + scene.name] = wholeGrowth;
    std::printf("%s: a pilot's cost at 512 aircraft over its cost at 16: %.2fx; the whole frame an aircraft: %.2fx\n",
                scene.name, growth, wholeGrowth);
  }
}

BENCHMARK(BM_PilotsPerAircraftAsTheyGrow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
