// The cost of the AI pilots in air combat: 32 sample jets against 32 with guns at 60 Hz, a frame
// as a share of one core, beside the same 64 jets flying their route in the same run (the
// reference); the difference per aircraft is the combat pilot's cost (its think, searches and
// attack steps, and the bullets it fires). The bullets' own update is measured apart in the same
// run: as many rounds kept in flight as the fight held on average, alone in a harness with the
// same world, and taken off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "BenchTiming.h"
#include "interfaces/weapons.h"
#include "FlightHarness.h"
#include "JetbodyClass.h"
#include "SidesMission.h"

namespace {

constexpr int kFightFrames = 3600;

// The ids of the rounds in flight.
std::set<int> roundsInFlight(FlightHarness& h) {
  struct Walk {
    ObjectEnumerationRecord record;
    std::set<int>* ids;
  } walk{};
  std::set<int> ids;
  walk.record.groupId = h.Obj()->objGetGroupID("BulletGroup");
  walk.ids = &ids;
  walk.record.callback = [](BaseObjectClass* o, ObjectEnumerationRecord* r) {
    reinterpret_cast<Walk*>(r)->ids->insert(o->GetID());
    return 0;
  };
  h.Obj()->objEnumerateObjects(0, 1, &walk.record);
  return ids;
}

// Rounds alone: as many rounds kept in flight as the fight held, fired from 3000 m in a fan, in a
// harness with the same world and no aircraft; the frame with them less the frame without them.
double roundsAlone(double inFlight, int count) {
  FlightHarness h;
  HarnessOptions o;
  o.weapons = true;
  o.collision = 1;
  if (!h.Start(o)) return -1;
  const int cls = h.Obj()->objGetClassID("Gunround"), group = h.Obj()->objGetGroupID("BulletGroup");
  const size_t keep = static_cast<size_t>(inFlight + 0.5);
  int fired = 0;
  auto topUp = [&] {
    for (size_t n = roundsInFlight(h).size(); n < keep; ++n, ++fired) {
      BulletCreationRecord r{};
      r.gunTypeIndex = 0;
      r.position[0] = 20000.0 + 10.0 * (fired % 50);
      r.position[1] = 20000.0;
      r.position[2] = 3000.0;
      r.shooterVelocity[1] = 200.0f;
      r.direction[0] = 0.01f * (fired % 17);
      r.direction[1] = 1.0f;
      r.tracer = fired % 3 == 0;
      r.shooterId = -1;
      h.Obj()->objCreateObject(cls, group, &r);
    }
  };
  std::vector<double> empty, with;
  for (int i = 0; i < count; ++i) empty.push_back(benchMilliseconds([&] { h.Step(1); }));
  for (int i = 0; i < count; ++i) {
    topUp();
    with.push_back(benchMilliseconds([&] { h.Step(1); }));
  }
  return std::max(0.0, benchMedian(with) - benchMedian(empty));
}

// Two lines of 32 facing each other 6 km apart; in combat each side is told to fight the air.
// Also the rounds the fight made a frame, and held in flight, on average.
std::vector<double> frames(bool combat, int count, int* fighting, double* madePerFrame = nullptr,
                           double* inFlight = nullptr) {
  std::vector<double> out;
  SidesMission mission;
  FlightHarness h;
  HarnessOptions o;
  o.weapons = true;
  o.collision = 1;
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
    if (combat) h.Aircraft(id)->Pilot().HandleMessage(AI_MSG_ENGAGE_AIR, -1, 0);
  }
  // Into the merge: the first passes of the fight.
  h.Step(combat ? 1200 : 60);
  std::set<int> last = roundsInFlight(h);
  size_t made = 0, flying = 0;
  for (int i = 0; i < count; ++i) {
    out.push_back(benchMilliseconds([&] { h.Step(1); }));
    std::set<int> now = roundsInFlight(h);
    for (int id : now) made += !last.count(id);
    flying += now.size();
    last = std::move(now);
  }
  if (madePerFrame) *madePerFrame = double(made) / count;
  if (inFlight) *inFlight = double(flying) / count;
  // How many pilots fly a combat state at the end: the measure is of a fight, not of a route.
  *fighting = 0;
  for (int id = 1; id < 512; ++id)
    if (JetbodyClass* j = h.Aircraft(id)) *fighting += j->Pilot().State() >= STATE_GUN_ATTACK && j->Pilot().State() <= STATE_CLIMB_AWAY;
  return out;
}

void BM_ThirtyTwoAgainstThirtyTwoInCombatAtSixtyHertz(benchmark::State& state) {
  std::vector<double> fight, route;
  int fighting = 0, routeFighting = 0;
  double made = 0, inFlight = 0, bullets = -1;
  for (auto _ : state) {
    // A minute of the fight from the first merge on: the gun passes and the turning fights.
    std::vector<double> f = frames(true, kFightFrames, &fighting, &made, &inFlight),
                        r = frames(false, kFightFrames, &routeFighting);
    bullets = roundsAlone(inFlight, kFightFrames);
    fight.insert(fight.end(), f.begin(), f.end());
    route.insert(route.end(), r.begin(), r.end());
  }
  if (fight.empty() || route.empty() || bullets < 0) {
    state.SkipWithError("the harness did not start");
    return;
  }
  const double frame = 1000.0 / 60, combat = benchMedian(fight), reference = benchMedian(route);
  const double besides = combat - bullets;
  const double perAircraftUs = (besides - reference) * 1000.0 / 64;
  state.counters["combat_share_of_core"] = combat / frame;
  state.counters["bullets_share_of_core"] = bullets / frame;
  state.counters["combat_besides_bullets_share_of_core"] = besides / frame;
  state.counters["rounds_made_a_frame"] = made;
  state.counters["rounds_in_flight"] = inFlight;
  state.counters["route_share_of_core"] = reference / frame;
  state.counters["ratio_to_route"] = reference > 0 ? combat / reference : 0;
  state.counters["combat_us_per_aircraft_frame"] = perAircraftUs;
  state.counters["pilots_in_combat_states"] = fighting;
  std::printf("32 v 32 in combat: %.3f ms a frame (%.1f %% of one core), of it the bullets' own update %.3f ms "
              "(%.2f rounds made a frame, %.0f in flight), besides them %.3f ms (%.1f %%); on their route %.3f ms "
              "(%.1f %%): %.2fx, %.1f us more per aircraft a frame besides the bullets; %d pilots in combat states "
              "at the end\n",
              combat, 100 * combat / frame, bullets, made, inFlight, besides, 100 * besides / frame, reference,
              100 * reference / frame, reference > 0 ? combat / reference : 0, perAircraftUs, fighting);
}

BENCHMARK(BM_ThirtyTwoAgainstThirtyTwoInCombatAtSixtyHertz)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
