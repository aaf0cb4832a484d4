// The cost of the AI pilots in air combat: 32 sample jets against 32 with guns at 60 Hz, a frame
// as a share of one core, beside the same 64 jets flying their route in the same run (the
// reference); the difference per aircraft is the combat pilot's cost (its think, searches and
// attack steps, and the bullets it fires).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchTiming.h"
#include "FlightHarness.h"
#include "JetbodyClass.h"
#include "SidesMission.h"

namespace {

// Two lines of 32 facing each other 6 km apart; in combat each side is told to fight the air.
std::vector<double> frames(bool combat, int count, int* fighting) {
  std::vector<double> out;
  SidesMission mission;
  FlightHarness h;
  HarnessOptions o;
  o.weapons = true;
  o.interfaces.emplace_back("MSN", static_cast<MSNInterface*>(&mission));
  if (!h.Start(o)) return out;
  mission.clock = h.Clock();
  mission.obj = h.Obj();
  mission.friendly = h.Obj()->objGetNamedValue("FRIENDLY");
  mission.enemy = h.Obj()->objGetNamedValue("ENEMY");
  for (int i = 0; i < 64; ++i) {
    const bool north = i < 32;
    const int k = i % 32;
    const int id = h.AddAircraft(12000.0 + 400.0 * (k % 8), north ? 26000.0 + 400.0 * (k / 8) : 20000.0 - 400.0 * (k / 8),
                                 3000 + 30.0 * k, north ? 3.14159265f : 0.0f, 200, false, false);
    if (id == -1) continue;
    sidesMark(h.Obj(), id, combat ? north : true);
    if (combat) h.Aircraft(id)->Pilot().HandleMessage(46, -1, 0);
  }
  // Into the merge: the first passes of the fight.
  h.Step(combat ? 1200 : 60);
  for (int i = 0; i < count; ++i) out.push_back(benchMilliseconds([&] { h.Step(1); }));
  // How many pilots fly a combat state at the end: the measure is of a fight, not of a route.
  *fighting = 0;
  for (int id = 1; id < 512; ++id)
    if (JetbodyClass* j = h.Aircraft(id)) *fighting += j->Pilot().State() >= STATE_GUN_ATTACK && j->Pilot().State() <= STATE_CLIMB_AWAY;
  return out;
}

void BM_ThirtyTwoAgainstThirtyTwoInCombatAtSixtyHertz(benchmark::State& state) {
  std::vector<double> fight, route;
  int fighting = 0, routeFighting = 0;
  for (auto _ : state) {
    std::vector<double> f = frames(true, 600, &fighting), r = frames(false, 600, &routeFighting);
    fight.insert(fight.end(), f.begin(), f.end());
    route.insert(route.end(), r.begin(), r.end());
  }
  if (fight.empty() || route.empty()) {
    state.SkipWithError("the harness did not start");
    return;
  }
  const double frame = 1000.0 / 60, combat = benchMedian(fight), reference = benchMedian(route);
  const double perAircraftUs = (combat - reference) * 1000.0 / 64;
  state.counters["combat_share_of_core"] = combat / frame;
  state.counters["route_share_of_core"] = reference / frame;
  state.counters["ratio_to_route"] = reference > 0 ? combat / reference : 0;
  state.counters["combat_us_per_aircraft_frame"] = perAircraftUs;
  state.counters["pilots_in_combat_states"] = fighting;
  std::printf("32 v 32 in combat: %.3f ms a frame (%.1f %% of one core); on their route %.3f ms (%.1f %%): "
              "%.2fx, %.1f us more per aircraft a frame; %d pilots in combat states at the end\n",
              combat, 100 * combat / frame, reference, 100 * reference / frame,
              reference > 0 ? combat / reference : 0, perAircraftUs, fighting);
}

BENCHMARK(BM_ThirtyTwoAgainstThirtyTwoInCombatAtSixtyHertz)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
