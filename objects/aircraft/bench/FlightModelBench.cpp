// The cost of the flight model: one step of the sample jet at the full level (every component's
// local flow, the stall model, every system), through the real Entityhub, interleaved with a
// reference component flight model of the textbook kind (the same five lifting and body parts,
// each with its own flow, coefficient tables searched per look-up, double precision, and a
// fourth-order Runge-Kutta step over a quaternion state); and 64 AI aircraft at the normal level
// at 60 Hz, as a share of one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchTiming.h"
#include "FlightHarness.h"
#include "JetbodyClass.h"

namespace {

// ---- the reference -----------------------------------------------------------------------------

struct Vec {
  double x, y, z;
  Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec operator*(double s) const { return {x * s, y * s, z * s}; }
  double Dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
};
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A coefficient against the angle of attack, searched at every look-up.
struct Table {
  std::vector<double> x, y;
  double At(double v) const {
    auto it = std::upper_bound(x.begin(), x.end(), v);
    if (it == x.begin()) return y.front();
    if (it == x.end()) return y.back();
    const size_t i = size_t(it - x.begin());
    const double t = (v - x[i - 1]) / (x[i] - x[i - 1]);
    return y[i - 1] + t * (y[i] - y[i - 1]);
  }
};

struct Part {
  Vec position;  // from the centre of gravity, body axes x right, y forward, z up
  double area;
  Table lift, drag, moment;
};

struct State {
  Vec p, v;       // world
  double q[4];    // w, x, y, z: body to world
  Vec w;          // body rates
};

class ReferenceModel {
 public:
  ReferenceModel() {
    auto table = [](double slope, double cd0, double stall) {
      Table l, d, m;
      for (int i = -10; i <= 30; ++i) {
        const double a = i * 0.0349;
        const double cl = std::fabs(a) < stall ? slope * a : slope * stall * (a > 0 ? 1 : -1) * std::cos(a - stall);
        l.x.push_back(a), l.y.push_back(cl);
        d.x.push_back(a), d.y.push_back(cd0 + 0.08 * cl * cl);
        m.x.push_back(a), m.y.push_back(-0.01 * a);
      }
      return std::array<Table, 3>{l, d, m};
    };
    const Vec where[5] = {{0, 0, 0}, {-2.3, 0.2, -0.25}, {2.3, 0.2, -0.25}, {0, -5.4, 0.15}, {0, -5.2, 1.65}};
    const double areas[5] = {18, 9, 9, 4, 3}, slopes[5] = {0.2, 4.4, 4.4, 3.5, 3.0};
    for (int i = 0; i < 5; ++i) {
      auto t = table(slopes[i], 0.01, 0.26);
      parts.push_back({where[i], areas[i], t[0], t[1], t[2]});
    }
    s.p = {0, 0, 3000};
    s.v = {0, 230, 0};
    s.q[0] = 1, s.q[1] = s.q[2] = s.q[3] = 0;
    s.w = {0, 0, 0};
  }
  void Step(double dt) {
    State k1 = Derivative(s), k2 = Derivative(Add(s, k1, dt / 2)), k3 = Derivative(Add(s, k2, dt / 2)),
          k4 = Derivative(Add(s, k3, dt));
    s.p = s.p + (k1.p + k2.p * 2 + k3.p * 2 + k4.p) * (dt / 6);
    s.v = s.v + (k1.v + k2.v * 2 + k3.v * 2 + k4.v) * (dt / 6);
    s.w = s.w + (k1.w + k2.w * 2 + k3.w * 2 + k4.w) * (dt / 6);
    double n = 0;
    for (int i = 0; i < 4; ++i) {
      s.q[i] += (k1.q[i] + 2 * k2.q[i] + 2 * k3.q[i] + k4.q[i]) * (dt / 6);
      n += s.q[i] * s.q[i];
    }
    n = std::sqrt(n);
    for (double& c : s.q) c /= n;
  }
  double Speed() const { return std::sqrt(s.v.Dot(s.v)); }

 private:
  static State Add(const State& a, const State& d, double h) {
    State r = a;
    r.p = a.p + d.p * h;
    r.v = a.v + d.v * h;
    r.w = a.w + d.w * h;
    for (int i = 0; i < 4; ++i) r.q[i] = a.q[i] + d.q[i] * h;
    return r;
  }
  static Vec Rotate(const double* q, const Vec& v, bool inverse) {
    const Vec u{inverse ? -q[1] : q[1], inverse ? -q[2] : q[2], inverse ? -q[3] : q[3]};
    const Vec t = Cross(u, v) * 2;
    return v + t * q[0] + Cross(u, t);
  }
  State Derivative(const State& x) const {
    const double rho = 0.909, mass = 7500, inertia[3] = {60000, 8000, 65000};
    const Vec vb = Rotate(x.q, x.v, true);
    Vec force{0, 0, 0}, moment{0, 0, 0};
    for (const Part& part : parts) {
      const Vec local = vb + Cross(x.w, part.position);
      const double speed2 = local.Dot(local), speed = std::sqrt(speed2);
      if (speed < 1) continue;
      const double alpha = std::atan2(-local.z, local.y), beta = std::asin(local.x / speed);
      const double q = 0.5 * rho * speed2 * part.area;
      const double cl = part.lift.At(alpha) * std::cos(beta), cd = part.drag.At(alpha), cm = part.moment.At(alpha);
      const double ca = std::cos(alpha), sa = std::sin(alpha);
      const Vec f{-0.5 * q * beta, q * (cl * sa - cd * ca), q * (cl * ca + cd * sa)};
      force = force + f;
      moment = moment + Cross(part.position, f) + Vec{q * cm * 2.25, 0, 0};
    }
    force = force + Vec{0, 20000, 0};
    const Vec weight = Rotate(x.q, Vec{0, 0, -9.80665 * mass}, true);
    force = force + weight;
    State d{};
    d.p = x.v;
    d.v = Rotate(x.q, force * (1 / mass), false);
    const Vec iw{inertia[0] * x.w.x, inertia[1] * x.w.y, inertia[2] * x.w.z};
    const Vec gyro = Cross(x.w, iw);
    d.w = {(moment.x - gyro.x) / inertia[0], (moment.y - gyro.y) / inertia[1], (moment.z - gyro.z) / inertia[2]};
    d.q[0] = -0.5 * (x.q[1] * x.w.x + x.q[2] * x.w.y + x.q[3] * x.w.z);
    d.q[1] = 0.5 * (x.q[0] * x.w.x + x.q[2] * x.w.z - x.q[3] * x.w.y);
    d.q[2] = 0.5 * (x.q[0] * x.w.y + x.q[3] * x.w.x - x.q[1] * x.w.z);
    d.q[3] = 0.5 * (x.q[0] * x.w.z + x.q[1] * x.w.y - x.q[2] * x.w.x);
    return d;
  }
  std::vector<Part> parts;
  State s;
};

// ---- the benchmarks ------------------------------------------------------------------------------

// The sample jet's full-level step and the reference's, in rounds of 600 steps each.
void BM_SampleJetStepAtTheFullLevel(benchmark::State& state) {
  FlightHarness h;
  if (!h.Start()) {
    state.SkipWithError(h.Error().c_str());
    return;
  }
  const int id = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, 3000, 0, 230, false, true);
  h.Inputs().throttle = 0.6f;
  h.Step(60);
  if (id == -1 || h.Sample(id).position.y < FlightHarness::kFieldY + 100) {
    for (const auto& l : h.DebugLines()) std::printf("%s\n", l.c_str());
    state.SkipWithError("the sample jet does not fly");
    return;
  }
  ReferenceModel reference;
  std::vector<double> ours, theirs;
  constexpr int kSteps = 600;
  for (auto _ : state) {
    ours.push_back(benchMilliseconds([&] { h.Step(kSteps); }) * 1000.0 / kSteps);
    theirs.push_back(benchMilliseconds([&] {
      for (int i = 0; i < kSteps; ++i) reference.Step(1.0 / 60);
    }) * 1000.0 / kSteps);
  }
  benchmark::DoNotOptimize(reference.Speed());
  benchmark::DoNotOptimize(h.Sample(id).speed());
  const double us = benchMedian(ours), ref = benchMedian(theirs);
  state.counters["us_per_step"] = us;
  state.counters["reference_us_per_step"] = ref;
  state.counters["speedup"] = us > 0 ? ref / us : 0;
  std::printf("full-level step: %.2f us, the reference %.2f us: %.1fx\n", us, ref, us > 0 ? ref / us : 0);
}

// 64 AI aircraft, each at the normal level, one 60 Hz sub-step a frame: the frame's time as a
// share of the frame, the worst frame beside the median.
void BM_SixtyFourAIAircraftAtSixtyHertz(benchmark::State& state) {
  FlightHarness h;
  if (!h.Start()) {
    state.SkipWithError(h.Error().c_str());
    return;
  }
  for (int i = 0; i < 64; ++i) {
    const int id = h.AddAircraft(FlightHarness::kFieldX + 300.0 * (i % 8), FlightHarness::kFieldY + 300.0 * (i / 8),
                                 3000 + 20.0 * i, 0, 220, false, false);
    // Until the AI pilot flies them, each holds a cruise throttle.
    if (id != -1) h.Aircraft(id)->Flight().controls[3] = 0.6f;
  }
  h.Step(60);
  std::vector<double> frames;
  for (auto _ : state) frames.push_back(benchMilliseconds([&] { h.Step(1); }));
  const double median = benchMedian(frames), worst = *std::max_element(frames.begin(), frames.end());
  const double frame = 1000.0 / 60;
  state.counters["share_of_core"] = median / frame;
  state.counters["worst_frame_ms"] = worst;
  std::printf("64 AI aircraft: %.3f ms a frame, %.1f %% of one core, worst frame %.3f ms\n", median,
              100 * median / frame, worst);
}

BENCHMARK(BM_SampleJetStepAtTheFullLevel)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixtyFourAIAircraftAtSixtyHertz)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
