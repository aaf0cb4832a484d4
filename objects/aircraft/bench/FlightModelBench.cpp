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

// A coefficient against one variable, searched at every look-up.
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
  static Table Even(double start, double step, std::initializer_list<double> values) {
    Table t;
    for (double v : values) t.x.push_back(start + step * double(t.x.size())), t.y.push_back(v);
    return t;
  }
};

// A lifting or body part with its own flow: lift, drag and moment against the angle of attack, side
// force against the sideslip, and its own rate damping.
struct Part {
  Vec position;  // from the centre of gravity, body axes x right, y forward, z up
  double area;
  Table lift, drag, moment, side;
  double pitchDamping, rollDamping, yawDamping;
};

// A moving surface on a part (aileron, elevator, rudder, flap, airbrake): its deflection follows its
// input at its rate; lift, drag and moment increments against the deflection, its effectiveness
// against the angle of attack at the surface.
struct Surface {
  Vec position;
  double area, rate, lowest, highest, sign;
  int input;  // 0 roll, 1 pitch, 2 yaw, 3 flaps, 4 airbrake
  bool sideForce;
  Table lift, drag, effectiveness;
  double deflection = 0;
};

struct Leg {
  Vec position;
  double length, spring, damper;
};

struct Tank {
  Vec position;
  double fuel;
};

struct State {
  Vec p, v;       // world
  double q[4];    // w, x, y, z: body to world
  Vec w;          // body rates
};

// A textbook component flight model of the same airframe as the sample jet: its five lifting and
// body parts, four control surfaces, two flaps and the airbrake with their actuators, the engine
// with its altitude and Mach tables and spool, three tanks moving the mass, centre of gravity and
// inertia as they drain, three gear legs tested against the ground, the standard atmosphere, in
// double precision with a fourth-order Runge-Kutta step over a quaternion state.
class ReferenceModel {
 public:
  ReferenceModel() {
    auto part = [](Vec where, double area, double slope, double cd0, double stall, double cm, double cy) {
      Part p{where, area, {}, {}, {}, {}, -8.0 * area / 18, -0.22 * area / 18, -0.6 * area / 18};
      for (int i = -10; i <= 30; ++i) {
        const double a = i * 0.0349;
        const double cl = std::fabs(a) < stall ? slope * a : slope * stall * (a > 0 ? 1 : -1) * std::cos(a - stall);
        p.lift.x.push_back(a), p.lift.y.push_back(cl);
        p.drag.x.push_back(a), p.drag.y.push_back(cd0 + 0.055 * cl * cl);
        p.moment.x.push_back(a), p.moment.y.push_back(cm * a);
      }
      for (int i = -6; i <= 6; ++i) p.side.x.push_back(i * 0.05), p.side.y.push_back(cy * i * 0.05);
      return p;
    };
    parts = {part({0, 0, 0}, 18, 0.2, 0.011, 0.26, -0.01, -0.25), part({-2.3, -0.6, -0.25}, 9, 2.2, 0.0035, 0.26, -0.005, 0),
             part({2.3, -0.6, -0.25}, 9, 2.2, 0.0035, 0.26, -0.005, 0), part({0, -5.4, 0.15}, 4, 0.7, 0.0015, 0.3, 0, 0),
             part({0, -5.2, 1.65}, 3, 0, 0.0012, 0.3, 0, -0.35)};
    auto surface = [](Vec where, double area, double rate, double lo, double hi, double sign, int input, bool side,
                      double perDegree, double dragPerDegree) {
      Surface s{where, area, rate, lo, hi, sign, input, side, {}, {}, {}};
      for (double d = lo; d <= hi + 1e-9; d += 5) {
        s.lift.x.push_back(d), s.lift.y.push_back(perDegree * d);
        s.drag.x.push_back(d), s.drag.y.push_back(dragPerDegree * std::fabs(d));
      }
      s.effectiveness = Table::Even(0, 0.26, {1, 0.9, 0.6});
      return s;
    };
    surfaces = {surface({-2.4, -1.8, -0.25}, 1.2, 80, -20, 20, 1, 0, false, 0.035, 0.0004),
                surface({2.4, -1.8, -0.25}, 1.2, 80, -20, 20, -1, 0, false, 0.035, 0.0004),
                surface({0, -6.3, 0.15}, 2.0, 60, -25, 15, -1, 1, false, 0.02, 0.0003),
                surface({0, -6.2, 1.6}, 1.0, 60, -25, 25, 1, 2, true, 0.03, 0.0003),
                surface({-1.8, -1.4, -0.25}, 1.4, 20, 0, 40, 1, 3, false, 0.015, 0.0015),
                surface({1.8, -1.4, -0.25}, 1.4, 20, 0, 40, 1, 3, false, 0.015, 0.0015),
                surface({0, -1.0, -0.6}, 0.7, 36, 0, 55, 1, 4, false, 0, 0.02)};
    legs = {{{0, 4.2, -0.9}, 1.4, 90000, 9000}, {{-1.4, -0.8, -0.9}, 1.5, 150000, 15000},
            {{1.4, -0.8, -0.9}, 1.5, 150000, 15000}};
    tanks = {{{0, -0.2, 0}, 1300}, {{-1.8, -0.1, -0.25}, 300}, {{1.8, -0.1, -0.25}, 300}};
    altitudeTable = Table::Even(0, 3000, {1, 0.75, 0.56, 0.41, 0.29, 0.2, 0.13});
    dryMach = Table::Even(0, 0.4, {1, 0.95, 1, 1.05, 0.95});
    wetMach = Table::Even(0, 0.4, {1, 1, 1.1, 1.25, 1.3});
    s.p = {0, 0, 3000};
    s.v = {0, 230, 0};
    s.q[0] = 1, s.q[1] = s.q[2] = s.q[3] = 0;
    s.w = {0, 0, 0};
  }
  void Step(double dt) {
    // A height and wings-level hold flies it as the sample jet flies, hands off, trimmed.
    const double roll = std::atan2(2 * (s.q[0] * s.q[2] + s.q[1] * s.q[3]), 1 - 2 * (s.q[1] * s.q[1] + s.q[2] * s.q[2]));
    commands[0] = std::clamp(-1.5 * roll - 0.5 * s.w.y, -1.0, 1.0);
    commands[1] = std::clamp(-0.004 * (s.p.z - 3000) - 0.03 * s.v.z - 2.0 * s.w.x + trim, -1.0, 1.0);
    trim = std::clamp(trim - 0.0005 * s.v.z * dt, -1.0, 1.0);
    // Actuators, spool and the mass properties once a step; the motion by Runge-Kutta.
    for (Surface& f : surfaces) {
      const double want = std::clamp(commands[f.input] * f.sign * f.highest, f.lowest, f.highest);
      const double most = f.rate * dt;
      f.deflection += std::clamp(want - f.deflection, -most, most);
    }
    spool += (throttle - spool) * std::min(1.0, 0.8 * dt);
    MassProperties();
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
    // Fuel burnt at the thrust of the step (kg per daN and hour), from every tank in proportion to
    // what it holds.
    const double burn = (spool > 0.75 ? 2.1 : 0.9) * thrust / 3.6e4 * dt, total = Fuel();
    if (total > 0)
      for (Tank& t : tanks) t.fuel = std::max(0.0, t.fuel - burn * t.fuel / total);
  }
  double Speed() const { return std::sqrt(s.v.Dot(s.v)); }
  double Height() const { return s.p.z; }
  bool Finite() const {
    return std::isfinite(s.p.x + s.p.y + s.p.z + s.v.x + s.v.y + s.v.z + s.w.x + s.w.y + s.w.z);
  }

 private:
  double Fuel() const {
    double f = 0;
    for (const Tank& t : tanks) f += t.fuel;
    return f;
  }
  void MassProperties() {
    const double empty = 5600;
    mass = empty + Fuel();
    Vec moment = Vec{0, -0.5, 0} * empty;
    for (const Tank& t : tanks) moment = moment + t.position * t.fuel;
    cg = moment * (1 / mass);
    inertia[0] = 45000, inertia[1] = 6000, inertia[2] = 49000;
    for (const Tank& t : tanks) {
      const Vec r = t.position - cg;
      inertia[0] += t.fuel * (r.y * r.y + r.z * r.z);
      inertia[1] += t.fuel * (r.x * r.x + r.z * r.z);
      inertia[2] += t.fuel * (r.x * r.x + r.y * r.y);
    }
  }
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
  // The force and moment of a flow of speed `speed` at angles alpha and beta on an area, with lift,
  // drag and side coefficients: lift across the flow, drag along it.
  static Vec Aero(double q, double alpha, double beta, double cl, double cd, double cy) {
    const double ca = std::cos(alpha), sa = std::sin(alpha);
    return {q * cy, q * (cl * sa - cd * ca), q * (cl * ca + cd * sa)};
  }
  State Derivative(const State& x) {
    const double h = std::clamp(x.p.z, 0.0, 11000.0), temperature = 288.15 - 0.0065 * h;
    const double rho = 1.225 * std::pow(temperature / 288.15, 4.2559), sound = std::sqrt(401.874 * temperature);
    const Vec vb = Rotate(x.q, x.v, true);
    const double airspeed = std::sqrt(vb.Dot(vb)), mach = airspeed / sound;
    Vec force{0, 0, 0}, moment{0, 0, 0};
    for (const Part& part : parts) {
      const Vec local = vb + Cross(x.w, part.position - cg);
      const double speed2 = local.Dot(local), speed = std::sqrt(speed2);
      if (speed < 1) continue;
      const double alpha = std::atan2(-local.z, local.y), beta = std::asin(std::clamp(local.x / speed, -1.0, 1.0));
      const double q = 0.5 * rho * speed2 * part.area;
      const Vec f = Aero(q, alpha, beta, part.lift.At(alpha) * std::cos(beta), part.drag.At(alpha), part.side.At(beta));
      force = force + f;
      const double rate = 2.25 / (2 * speed);
      moment = moment + Cross(part.position - cg, f) +
               Vec{q * 2.25 * (part.moment.At(alpha) + part.pitchDamping * x.w.x * rate),
                   q * 8 * part.rollDamping * x.w.y * 4 / (2 * speed), q * 8 * part.yawDamping * x.w.z * 4 / (2 * speed)};
    }
    for (const Surface& f : surfaces) {
      const Vec local = vb + Cross(x.w, f.position - cg);
      const double speed2 = local.Dot(local);
      if (speed2 < 1) continue;
      const double alpha = std::atan2(-local.z, local.y), q = 0.5 * rho * speed2 * f.area;
      const double effect = f.effectiveness.At(std::fabs(alpha)), dl = f.lift.At(f.deflection) * effect;
      const Vec d = f.sideForce ? Aero(q, alpha, 0, 0, f.drag.At(f.deflection), dl) : Aero(q, alpha, 0, dl, f.drag.At(f.deflection), 0);
      force = force + d;
      moment = moment + Cross(f.position - cg, d);
    }
    // The engine: dry thrust up to the military setting, the afterburner above it.
    const double dry = 22000 * std::min(spool / 0.75, 1.0) * dryMach.At(mach);
    const double wet = spool > 0.75 ? (40000 - 22000) * (spool - 0.75) / 0.25 * wetMach.At(mach) : 0;
    thrust = (dry + wet) * altitudeTable.At(x.p.z);
    force = force + Vec{0, thrust, 0};
    moment = moment + Cross(Vec{0, -6.5, 0} - cg, Vec{0, thrust, 0});
    // The gear legs against level ground at height 0.
    for (const Leg& leg : legs) {
      const Vec r = leg.position - cg, world = x.p + Rotate(x.q, r, false);
      const double compression = leg.length - world.z;
      if (compression <= 0) continue;
      const Vec legSpeed = x.v + Rotate(x.q, Cross(x.w, r), false);
      const Vec up = Rotate(x.q, Vec{0, 0, std::max(0.0, leg.spring * compression - leg.damper * legSpeed.z)}, true);
      force = force + up;
      moment = moment + Cross(r, up);
    }
    force = force + Rotate(x.q, Vec{0, 0, -9.80665 * mass}, true);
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
  std::vector<Surface> surfaces;
  std::vector<Leg> legs;
  std::vector<Tank> tanks;
  Table altitudeTable, dryMach, wetMach;
  double commands[5] = {0, 0, 0, 0, 0};
  double trim = 0, throttle = 0.6, spool = 0.6, thrust = 0, mass = 7500, inertia[3] = {45000, 6000, 49000};
  Vec cg{0, 0, 0};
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
  if (!reference.Finite()) {
    state.SkipWithError("the reference model left its flight envelope");
    return;
  }
  benchmark::DoNotOptimize(h.Sample(id).speed());
  const double us = benchMedian(ours), ref = benchMedian(theirs);
  state.counters["us_per_step"] = us;
  state.counters["reference_us_per_step"] = ref;
  state.counters["speedup"] = us > 0 ? ref / us : 0;
  std::printf("full-level step: %.2f us, the reference %.2f us: %.1fx\n", us, ref, us > 0 ? ref / us : 0);
  std::printf("the reference after %zu steps: %.0f m/s at %.0f m\n", theirs.size() * kSteps, reference.Speed(), reference.Height());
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
