// The cost of a sub-step of the weapons in a flight of the real Entityhub, Globe, Landscape and
// Skyworks: 2,000 rounds and 100 guided missiles, each with its world and terrain collision
// test. Interleaved in every iteration, over the same sub-step: the objects' own updates, the
// world's segment tests alone for the very segments the objects tested (the collisions'
// share), and a reference of the textbook kind over as many bodies in a plain array (rounds:
// the same two-step point mass with drag searched in a table; missiles: an Euler step of a point
// with drag, gravity and proportional navigation). Medians of the iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "Gunround.h"
#include "Missile.h"
#include "WeaponWorld.h"

using namespace weapontest;

namespace {

constexpr int kRounds = 2000;
constexpr int kMissiles = 100;
constexpr float kDt = 0.02f;

// ---- the references ------------------------------------------------------------------------

struct RefRound {
  double p[3];
  float v[3], a[3];
};

// Drag over Mach squared, searched at every look-up.
struct RefTable {
  std::vector<float> x, y;
  RefTable() {
    for (int i = 0; i <= 40; ++i) {
      const float m = i * 0.1f;
      x.push_back(m * m);
      y.push_back(m < 1 ? 0.2f + 0.05f * m : 0.45f / (0.5f + m));
    }
  }
  float At(float v) const {
    auto it = std::upper_bound(x.begin(), x.end(), v);
    if (it == x.begin()) return y.front();
    if (it == x.end()) return y.back();
    const size_t i = size_t(it - x.begin());
    return y[i - 1] + (v - x[i - 1]) / (x[i] - x[i - 1]) * (y[i] - y[i - 1]);
  }
};

void refRoundStep(std::vector<RefRound>& rounds, const RefTable& table, float dt) {
  for (RefRound& r : rounds) {
    const float v2 = r.v[0] * r.v[0] + r.v[1] * r.v[1] + r.v[2] * r.v[2];
    const float k = -table.At(v2 * (1.0f / (330.0f * 330.0f))) * 1e-4f;
    float old[3] = {r.v[0], r.v[1], r.v[2]};
    for (int i = 0; i < 3; ++i) {
      r.v[i] += r.a[i] * dt;
      r.p[i] += dt * 0.5 * (3 * r.v[i] - old[i]);
      r.a[i] = k * std::sqrt(v2) * r.v[i] - (i == 2 ? 9.80665f : 0.0f);
    }
  }
}

struct RefMissile {
  double p[3];
  float v[3], u[3];  // velocity; the previous line of sight
  double target[3];
};

void refMissileStep(std::vector<RefMissile>& missiles, float dt) {
  for (RefMissile& m : missiles) {
    double d[3] = {m.target[0] - m.p[0], m.target[1] - m.p[1], m.target[2] - m.p[2]};
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    float u[3], w[3];
    for (int i = 0; i < 3; ++i) u[i] = float(d[i] / std::max(r, 1.0));
    for (int i = 0; i < 3; ++i) w[i] = (u[i] - m.u[i]) / dt;
    const float V = std::sqrt(m.v[0] * m.v[0] + m.v[1] * m.v[1] + m.v[2] * m.v[2]);
    const float vc = m.v[0] * u[0] + m.v[1] * u[1] + m.v[2] * u[2];
    const float rho = 1.225f * std::exp(-float(m.p[2]) / 8500.0f);
    const float drag = 0.5f * rho * V * 0.3f * 0.02f / 100.0f;
    for (int i = 0; i < 3; ++i) {
      float a = 3.0f * vc * w[i] - drag * m.v[i] - (i == 2 ? 9.80665f : 0.0f);
      m.v[i] += a * dt;
      m.p[i] += m.v[i] * dt;
      m.u[i] = u[i];
    }
  }
}

// ---- the flight ----------------------------------------------------------------------------

struct Segment {
  PositionClass from, to;
  int exclude;
};

// The segments the objects tested in their sub-step, through the world alone.
double timeSegments(WLDInterface* wld, const std::vector<Segment>& segments) {
  return benchMilliseconds([&] {
    CollisionResult hit{};
    for (const Segment& s : segments) {
      PositionClass to = s.to, from = s.from;
      benchmark::DoNotOptimize(wld->wldCheckSegmentCollision(&to, &from, &hit, s.exclude));
    }
  });
}

void report(benchmark::State& state, const char* what, int n, const std::vector<double>& own,
            const std::vector<double>& segments, const std::vector<double>& reference) {
  const double us = benchMedian(own) * 1000.0 / n, seg = benchMedian(segments) * 1000.0 / n;
  const double ref = benchMedian(reference) * 1000.0 / n;
  state.counters["us_each"] = us;
  state.counters["collision_share"] = us > 0 ? seg / us : 0;
  state.counters["own_us_each"] = us - seg;
  state.counters["reference_us_each"] = ref;
  state.counters["own_to_reference"] = ref > 0 ? (us - seg) / ref : 0;
  std::printf("%s: %.3f us each, collisions %.0f %% of it; own work %.3f us, %.1fx the reference's %.3f us\n", what, us,
              us > 0 ? 100 * seg / us : 0, us - seg, ref > 0 ? (us - seg) / ref : 0, ref);
}

// 2,000 rounds level over the airfield, spread across the sky: 20 s of flight before the ground.
void BM_TwoThousandRounds(benchmark::State& state) {
  auto w = std::make_unique<WeaponWorld>();
  w->Start({"Gunround.dll"});
  std::vector<int> ids;
  auto fire = [&] {
    for (int id : ids) w->obj->objRemoveObject(id);
    w->Step(kDt);
    ids.clear();
    BulletCreationRecord r{};
    for (int i = 0; i < kRounds; ++i) {
      r.gunTypeIndex = i % 3;
      r.position[0] = 4000 + (i % 50) * 250;
      r.position[1] = 3000 + (i / 50) * 350;
      r.position[2] = 2500 + (i % 7) * 100;
      r.direction[0] = 1.0f;
      r.direction[2] = 0.05f;
      r.tracer = i % 3 == 0;
      r.shooterId = -1;
      int id = w->Create("Gunround", "BulletGroup", &r);
      if (id != -1) ids.push_back(id);
    }
  };
  fire();
  if (ids.size() != size_t(kRounds)) {
    state.SkipWithError("the rounds were not all made");
    return;
  }
  // The classes are final: a call through them would run this program's copy of the code, not
  // the module's, so the updates go through the object manager's own view of them.
  std::vector<BulletClass*> rounds;
  std::vector<BaseObjectClass*> updates;
  std::vector<Segment> segments(kRounds);
  std::vector<RefRound> reference(kRounds);
  for (int i = 0; i < kRounds; ++i)
    reference[size_t(i)] = {{4000.0 + i % 50 * 250, 3000.0 + i / 50 * 350, 2500.0}, {800, 0, 40}, {0, 0, -9.8f}};
  RefTable table;
  std::vector<double> own, seg, ref, walk;
  int steps = 0;
  for (auto _ : state) {
    // Two seconds of flight each, then a fresh burst.
    if (++steps % 100 == 0) fire();
    rounds.clear();
    updates.clear();
    for (int id : ids)
      if (auto* b = w->Object<BulletClass>(id)) {
        rounds.push_back(b);
        updates.push_back(b);
      }
    for (size_t i = 0; i < rounds.size(); ++i) segments[i] = {rounds[i]->body.position, {}, -1};
    own.push_back(benchMilliseconds([&] {
      for (BaseObjectClass* b : updates) b->Update(kDt);
    }));
    segments.resize(rounds.size());
    for (size_t i = 0; i < rounds.size(); ++i) segments[i].to = rounds[i]->body.position;
    w->wld->wldUpdate(kDt);
    seg.push_back(timeSegments(w->wld, segments));
    ref.push_back(benchMilliseconds([&] { refRoundStep(reference, table, kDt); }));
    // The same sub-step as the object manager drives it, its walk included.
    walk.push_back(benchMilliseconds([&] { w->obj->objUpdateObjects(kDt); }));
  }
  benchmark::DoNotOptimize(reference[0].p[0]);
  report(state, "2,000 rounds", kRounds, own, seg, ref);
  state.counters["with_walk_us_each"] = benchMedian(walk) * 1000.0 / kRounds;
  std::printf("2,000 rounds: %.3f us each through the object manager's walk\n", benchMedian(walk) * 1000.0 / kRounds);
}

// 100 heat seekers on proportional navigation, launched by the player, each chasing a target of
// its own 6 km ahead; relaunched every 6 s, about when they reach them.
void BM_HundredGuidedMissiles(benchmark::State& state) {
  auto w = std::make_unique<WeaponWorld>();
  w->SetOption("GameplayOptions", "WeaponEffectiveness", 1);
  w->Start({"Rocketunit.dll", "Testbody"});
  void* list = nullptr;
  w->obj->objGetTypeList(w->obj->objGetClassID("Rocketunit"), &list);
  const int type = static_cast<RocketunitTypeListClass*>(list)->FindIndex("Dart");
  auto body = [&](double x, double y, int flags) {
    TestbodyRecord t{};
    t.components = 1;
    t.stopped = 1;
    t.flags = flags;
    t.position[0] = x;
    t.position[1] = y;
    t.position[2] = 3000;
    return w->Create("Testbody", "TestbodyGroup", &t);
  };
  const int carrier = body(10000, 1000, w->Flag("AIR") | w->Flag("PLAYEROBJECT"));
  w->msn.playerId = carrier;
  std::vector<int> ids, targets;
  std::vector<RefMissile> reference(kMissiles);
  auto launch = [&] {
    for (int id : ids) w->obj->objRemoveObject(id);
    for (int id : targets) w->obj->objRemoveObject(id);
    w->obj->objUpdateObjects(kDt);
    ids.clear();
    targets.clear();
    for (int i = 0; i < kMissiles; ++i) {
      const double x = 2000 + (i % 10) * 1600, y = 9000 + (i / 10) * 1000;
      const int target = body(x, y, w->Flag("AIR"));
      MissileCreationRecord r{};
      r.typeIndex = type;
      r.modelId = -1;
      r.position[0] = x + 300;
      r.position[1] = y - 6000;
      r.position[2] = 3000;
      r.bodyVelocity[1] = 300;
      const int m = w->Create("Rocketunit", "MissileGroup", &r);
      if (m == -1 || target == -1) continue;
      auto* mount = w->Interface<ObjectMountClass>(m, OBJECT_KIND_MOUNT);
      mount->SetCarrier(w->obj->objGetObject(carrier));
      mount->SetMounted(1);
      w->Interface<WeaponGuidanceClass>(m, OBJECT_KIND_WEAPON)->SetTarget(target);
      mount->SetMounted(0);
      ids.push_back(m);
      targets.push_back(target);
      reference[size_t(i)] = {{x + 300, y - 6000, 3000}, {0, 300, 0}, {0, 1, 0}, {x, y, 3000}};
    }
  };
  launch();
  if (type == -1 || ids.size() != size_t(kMissiles)) {
    state.SkipWithError("the missiles were not all made");
    return;
  }
  std::vector<MissileClass*> missiles;
  std::vector<BaseObjectClass*> updates;
  std::vector<Segment> segments;
  std::vector<double> own, seg, ref;
  int steps = 0, guided = 0;
  for (auto _ : state) {
    if (++steps % 300 == 0) launch();
    missiles.clear();
    updates.clear();
    for (int id : ids)
      if (auto* m = w->Object<MissileClass>(id); m && w->obj->objGetObject(id)->IsActive()) {
        missiles.push_back(m);
        updates.push_back(m);
      }
    segments.assign(missiles.size(), {});
    for (size_t i = 0; i < missiles.size(); ++i) segments[i] = {missiles[i]->body.position, {}, carrier};
    own.push_back(benchMilliseconds([&] {
      for (BaseObjectClass* m : updates) m->Update(kDt);
    }));
    for (size_t i = 0; i < missiles.size(); ++i) {
      segments[i].to = missiles[i]->body.position;
      guided += (missiles[i]->state & MSF_STEERED) != 0;
    }
    w->wld->wldUpdate(kDt);
    seg.push_back(timeSegments(w->wld, segments));
    ref.push_back(benchMilliseconds([&] { refMissileStep(reference, kDt); }));
  }
  benchmark::DoNotOptimize(reference[0].p[0]);
  if (guided == 0) state.SkipWithError("no missile steered");
  report(state, "100 guided missiles", kMissiles, own, seg, ref);
  state.counters["steered_share"] = double(guided) / (double(steps) * kMissiles);
}

BENCHMARK(BM_TwoThousandRounds)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredGuidedMissiles)->Iterations(1200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
