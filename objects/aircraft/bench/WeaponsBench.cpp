// The cost of the aircraft weapons: the guns' and stations' own updates (the trigger, rounds due,
// bullets and shell cases made, the stores' mounting, doors, seeker and release checks) of 64
// armed AI aircraft at 60 Hz, with every trigger off and with a quarter of them firing, per
// aircraft; beside it, in the same run and on the same aircraft, the whole frame of the object
// manager (flight model, AI pilots, systems and the rounds in flight) as the reference the
// weapons' share is taken of. The AI pilots' budget is 10 % of one core for 64 aircraft at
// 60 Hz (1.67 ms a frame, 26 us an aircraft); the weapons' part of it is reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchTiming.h"
#include "FlightHarness.h"
#include "JetbodyClass.h"
#include "interfaces/missiondata.h"
#include "interfaces/weapons.h"
#include "weapons/AircraftGuns.h"
#include "weapons/WeaponStation.h"

namespace {

constexpr int kAircraft = 64;
constexpr int kTrigger = 12;  // GUN_TRIGGER_1 of the sample list

struct Fleet {
  FlightHarness h;
  std::vector<int> ids;
  std::vector<SystemClass*> weapons;  // every gun and station of the fleet
  bool ok = false;

  explicit Fleet(int firing) {
    HarnessOptions o;
    o.weapons = true;
    o.extraOptions = "[GraphicsOptions]\r\nEffectsDetail=1\r\n";
    if (!h.Start(o)) return;
    void* list = nullptr;
    h.Obj()->objGetTypeList(h.Obj()->objGetClassID("Rocketunit"), &list);
    auto* types = static_cast<RocketunitTypeListClass*>(list);
    if (!types) return;
    // The strike loadout: a bomb under each wing, three on the centre rack, two in the bay.
    LoadoutStationClass e[MISSION_STATIONS];
    for (LoadoutStationClass& s : e) s = {-1, -1, 0, 0};
    const int bomb = types->FindIndex("Pommi250"), rack = types->FindIndex("Teline3");
    e[0] = {bomb, -1, 1, 0};
    e[1] = {bomb, rack, 3, 0};
    e[2] = {bomb, -1, 1, 0};
    e[3] = {bomb, -1, 2, 0};
    uint8_t loadout[AIRCRAFT_LOADOUT_SIZE];
    std::memcpy(loadout, e, sizeof e);
    for (int i = 0; i < kAircraft; ++i) {
      const int id = h.AddAircraft(FlightHarness::kFieldX + 300.0 * (i % 8), FlightHarness::kFieldY + 300.0 * (i / 8),
                                   3000 + 20.0 * i, 0, 220, false, false, 100, "Tiira", loadout);
      if (id == -1) return;
      ids.push_back(id);
      JetbodyClass* a = h.Aircraft(id);
      a->Flight().controls[3] = 0.6f;
      a->Pilot().SetActive(0);  // the benchmark holds the triggers; no pilot lets them go
      a->ForEachSystem([&](SystemClass* s) {
        if (dynamic_cast<FixedGunClass*>(s) || dynamic_cast<WeaponStationClass*>(s)) weapons.push_back(s);
      });
    }
    h.Step(60);
    for (int i = 0; i < firing; ++i) {
      void* p = nullptr;
      h.Obj()->objGetObjectInterface(ids[size_t(i) * kAircraft / size_t(firing)], OBJECT_KIND_PLAYER, &p);
      if (p) static_cast<ObjectPlayerClass*>(p)->SetControlValue(kTrigger, 1.0f);
    }
    ok = true;
  }
};

void Run(benchmark::State& state, int firing) {
  Fleet f(firing);
  if (!f.ok) {
    state.SkipWithError(f.h.Error().empty() ? "the fleet was not made" : f.h.Error().c_str());
    return;
  }
  std::vector<double> own, frame;
  for (auto _ : state) {
    // The reference: the whole frame, the weapons' updates inside it.
    frame.push_back(benchMilliseconds([&] { f.h.Step(1); }));
    // The subject: the weapons' updates once more, on the frame's state.
    own.push_back(benchMilliseconds([&] {
      for (SystemClass* s : f.weapons) s->Update();
    }));
  }
  const double us = benchMedian(own) * 1000.0 / kAircraft, frameUs = benchMedian(frame) * 1000.0 / kAircraft;
  const double budget = 1000.0 / 60 * 0.1 * 1000.0 / kAircraft;  // us an aircraft
  state.counters["weapons_us_per_aircraft"] = us;
  state.counters["frame_us_per_aircraft"] = frameUs;
  state.counters["share_of_frame"] = frameUs > 0 ? us / frameUs : 0;
  state.counters["share_of_budget"] = us / budget;
  std::printf("%d of 64 firing: weapons %.2f us an aircraft, the whole frame %.2f us: %.1f %% of the frame, "
              "%.1f %% of the AI budget (%.1f us)\n",
              firing, us, frameUs, frameUs > 0 ? 100 * us / frameUs : 0, 100 * us / budget, budget);
}

void BM_SixtyFourArmedAircraftIdle(benchmark::State& state) { Run(state, 0); }
void BM_SixtyFourArmedAircraftAQuarterFiring(benchmark::State& state) { Run(state, kAircraft / 4); }

// 150 rounds, at 20 a second twice a frame: 200 frames keep every firing gun in ammunition.
BENCHMARK(BM_SixtyFourArmedAircraftIdle)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixtyFourArmedAircraftAQuarterFiring)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
