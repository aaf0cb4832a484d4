// The cost of one ground-map paint step, which runs every frame in GM: the real Sensorpack70
// (loaded by name) with the sample aircraft's GM settings at 10 NM, a Testjet 1500 m up looking
// west across the coast of the real Landscape (the sample terrain), the antenna moving as at
// 60 Hz.
// Each step, as a PPI and as a B-scope, is interleaved with a reference of the terrain work a
// step cannot do without: the beam's segment test and one water and height sample for each
// of the image's 128 rows along the beam. The counters are the medians in microseconds, the
// share of a 60 Hz frame and the ratio (step / reference).
#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "TerrainFlight.h"

namespace {

void paintSteps(benchmark::State& state, bool ppi) {
  TerrainFlight flight(ppi);
  if (!flight.ok) {
    state.SkipWithError("no flight in GM over the sample terrain");
    return;
  }
  AvionicsProbeState s;
  flight.probe->GetState(&s);
  const float arc = s.scanArc, step = 40.0f * float(M_PI / 180.0) / 60.0f;  // ScanRate 40 at 60 Hz
  const double range = s.displayRange;
  const PositionClass from = s.radarPosition;
  std::vector<double> paints, references;
  float azimuth = -arc;
  int direction = 1;
  bool paintFirst = false;
  int returns = 0;
  for (auto _ : state) {
    float next = azimuth + direction * step;
    if (next > arc || next < -arc) {
      direction = -direction;
      next = azimuth + direction * step;
    }
    auto paint = [&] { paints.push_back(benchMilliseconds([&] { flight.probe->PaintGroundMapStep(azimuth, next); })); };
    auto reference = [&] {
      references.push_back(benchMilliseconds([&] {
        const double a = (azimuth + next) * 0.5 + s.ownHeading, e = s.displayElevation + s.ownPitch - 0.0872664601;
        PositionClass to{from.x + std::sin(a) * std::cos(e) * range, from.y + std::cos(a) * std::cos(e) * range,
                         from.z + std::sin(e) * range};
        TerrainHit hit{};
        benchmark::DoNotOptimize(flight.ter->terIntersectSegment(&from, &to, &hit));
        for (int row = 0; row < 128; ++row) {
          const double f = (row + 0.5) / 128.0;
          const double x = from.x + (to.x - from.x) * f, y = from.y + (to.y - from.y) * f;
          VectorClass n{};
          if (!flight.ter->terIsWater(x, y)) benchmark::DoNotOptimize(flight.ter->terGetHeightEx(x, y, &n));
        }
      }));
    };
    if (paintFirst) {
      paint();
      reference();
    } else {
      reference();
      paint();
    }
    paintFirst = !paintFirst;
    azimuth = next;
  }
  // The picture has land and sea: returns above the noise somewhere, none elsewhere.
  const float* image = flight.probe->GetGroundImage();
  for (int i = 0; i < 128 * 128; ++i) returns += image[i] > 0.2f;
  if (returns == 0) state.SkipWithError("no ground returns painted");
  state.counters["paint_us"] = benchMedian(paints) * 1000.0;
  state.counters["reference_us"] = benchMedian(references) * 1000.0;
  state.counters["frame_share"] = benchMedian(paints) / (1000.0 / 60.0);
  state.counters["ratio"] = benchMedian(paints) / benchMedian(references);
  state.counters["bright_pixels"] = returns;
}

void BM_PpiPaintStep(benchmark::State& state) { paintSteps(state, true); }
void BM_BScopePaintStep(benchmark::State& state) { paintSteps(state, false); }

}  // namespace

BENCHMARK(BM_PpiPaintStep)->Iterations(1201)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BScopePaintStep)->Iterations(1201)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
