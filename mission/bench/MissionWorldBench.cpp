// The mission world's costs on a generated terrain, each beside a reference measured in the
// same run:
// - loading 2,000 target areas with 30,000 targets, against IniFileClass's own read of the
//   same target file (the reader is meant to stay within twice that);
// - msnFindTargetHitOnSegment for 2,000 segments over 300 areas with 6,000 targets, against
//   a plain slab test of every target's box;
// - DrawTargetAreas per frame with a renderer that does nothing, against a bare walk over
//   every target measuring its distance to the camera.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "IniFile.h"
#include "MissionIni.h"
#include "MissionTestSupport.h"
#include "MissionWorld.h"
#include "NullCamera.h"
#include "NullModel.h"

namespace {

using missiontest::writeFile;

const char* const kTypes =
    "[TargetType001]\nName=Shed\nTargetType=WAREHOUSE\nModelName=Shed\nMaxVisibleDist=6000\n"
    "[TargetType002]\nName=Store\nTargetType=WAREHOUSE\nModelName=Shed\nMaxVisibleDist=6000\n"
    "[TargetType003]\nName=Mast\nTargetType=WAREHOUSE\nModelName=Shed\nMaxVisibleDist=6000\n";

// Areas on a square grid `spacing` metres apart, each with `perArea` targets on a small grid
// around its position.
std::string targetFile(int areas, int perArea, double spacing) {
  std::string text;
  const int side = static_cast<int>(std::ceil(std::sqrt(areas)));
  const char* types[] = {"Shed", "Store", "Mast"};
  char line[160];
  for (int a = 0; a < areas; ++a) {
    std::snprintf(line, sizeof line, "[TargetArea%03d]\nName=Area %d\nPosition=%.0f,%.0f\nAlignment=ENEMY\n", a + 1, a,
                  10000 + spacing * (a % side), 10000 + spacing * (a / side));
    text += line;
    for (int t = 0; t < perArea; ++t) {
      std::snprintf(line, sizeof line, "Target[%03d].Type=%s\nTarget[%03d].Offset=%d,%d\nTarget[%03d].Heading=%d\n", t + 1,
                    types[t % 3], t + 1, 60 * (t % 5) - 120, 60 * (t / 5) - 120, t + 1, (t * 37) % 360);
      text += line;
    }
  }
  return text;
}

// A model instance whose box is a 20 by 40 by 8 m block.
class BlockModel final : public NullModel {
 public:
  void GetBoundingBox(BoundingBoxClass* out) override { *out = {{10, 20, 8}, {-10, -20, 0}}; }
};

class BenchGFX final : public NullGFX {
 public:
  int gfxLoadModel(const char* name, const char*, int) override { return strEqual(name, "Shed", 0) ? 0 : -1; }
  ModelClass* gfxCreateModelInstance(int) override {
    models.push_back(std::make_unique<BlockModel>());
    return models.back().get();
  }
  CameraClass* gfxGetCurrentCamera() override { return &camera; }
  std::vector<std::unique_ptr<BlockModel>> models;
  NullCamera camera;
};

// The core, the fakes and a world read from the generated files; placed when asked.
struct BenchWorld {
  BenchWorld(int areas, int perArea, double spacing, bool place) {
    coreInit(core);
    g_Mission = MissionGlobals{};
    g_Mission.obj = &obj;
    g_Mission.ter = &ter;
    g_Mission.groundTypes = &groundTypes;
    g_Mission.friendly = missiontest::kFriendly;
    g_Mission.enemy = missiontest::kEnemy;
    g_Mission.neutral = missiontest::kNeutral;
    g_Mission.sideMask = missiontest::kFriendly | missiontest::kEnemy | missiontest::kNeutral;
    writeFile(dir.File("Types.ini"), kTypes);
    writeFile(dir.File("Targets.ini"), targetFile(areas, perArea, spacing));
    ter.SetFiles(dir.Path(), "Targets.ini", "Types.ini", "");
    world.LoadTerrainTargets("Bench");
    world.SetMissionDate(DateClass{}.Set(1976, 1, 1));
    if (place) {
      g_Mission.gfx = &gfx;
      world.LoadTargetAreaObjects();
    }
  }
  ~BenchWorld() {
    world.UnloadTargetObjects();
    world.FreeTargetData();
    world.ReleaseSpareBlocks();
    g_Mission = MissionGlobals{};
    coreShutdown(core);
  }
  CoreServices core;
  TestTempDir dir{"missionbench"};
  missiontest::FakeOBJ obj;
  missiontest::FakeTER ter;
  missiontest::FakeGroundTypes groundTypes;
  BenchGFX gfx;
  MissionWorldClass world;
};

void BM_LoadTargetAreas(benchmark::State& state) {
  BenchWorld w(2000, 15, 3000.0, false);
  if (w.world.GetTargetCount() != 30000) state.SkipWithError("the generated file did not load whole");
  const std::string path = w.dir.File("Targets.ini");
  std::vector<double> load, read;
  for (auto _ : state) {
    w.world.FreeTargetData();
    load.push_back(benchMilliseconds([&] { w.world.LoadTerrainTargets("Bench"); }));
    read.push_back(benchMilliseconds([&] {
      IniFileClass ini(path.c_str(), 0, 0, MISSION_INI_SPARE);
      benchmark::DoNotOptimize(ini.GetInt("TargetArea2000", "Target[015].Heading", 0));
    }));
  }
  const double loadMs = benchMedian(load), readMs = benchMedian(read);
  state.counters["load_ms"] = loadMs;
  state.counters["ini_read_ms"] = readMs;
  state.counters["load_per_ini_read"] = readMs > 0 ? loadMs / readMs : 0;
}
BENCHMARK(BM_LoadTargetAreas)->Unit(benchmark::kMillisecond)->Iterations(30);

// Segments of 400 m between points at 30 m above the ground (the boxes stand 0..8 m, so only
// a segment that dips hits), spread over the whole grid of areas: a few hit, most miss.
std::vector<std::pair<PositionClass, PositionClass>> segments(const MissionWorldClass& world, int n) {
  std::vector<std::pair<PositionClass, PositionClass>> out;
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24);
  };
  const int areas = world.GetTargetAreaCount();
  for (int i = 0; i < n; ++i) {
    const TargetAreaClass* a = world.GetTargetArea(static_cast<int>(next() * areas) % areas);
    const double x = a->m_Position.x + 600 * next() - 300, y = a->m_Position.y + 600 * next() - 300;
    const double h = next() * 6.283;
    const double dip = i % 4 == 0 ? -28.0 : 0.0;
    out.push_back({{x + 400 * std::sin(h), y + 400 * std::cos(h), 30 + dip}, {x, y, 30}});
  }
  return out;
}

// The plain answer: every target's box, slab by slab, the nearest entry wins.
int everyBox(const MissionWorldClass& world, const PositionClass& end, const PositionClass& start) {
  int best = -1;
  double bestT = 2;
  for (int i = 0; i < world.GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = world.GetTargetArea(i);
    const double s[3] = {start.x - a->m_Position.x, start.y - a->m_Position.y, start.z};
    const double d[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
    for (int n = 0; n < a->GetTargetCount(); ++n) {
      const TargetClass* t = a->GetTarget(n);
      double lo = 0, hi = 1;
      for (int k = 0; k < 3 && lo <= hi; ++k) {
        if (std::fabs(d[k]) < 1e-12) {
          if (s[k] < t->m_BoxMin[k] || s[k] > t->m_BoxMax[k]) hi = -1;
          continue;
        }
        double t0 = (t->m_BoxMin[k] - s[k]) / d[k], t1 = (t->m_BoxMax[k] - s[k]) / d[k];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
      }
      if (lo <= hi && lo < bestT) {
        bestT = lo;
        best = MissionWorldClass::EncodeTarget(i, n);
      }
    }
  }
  return best;
}

void BM_FindTargetHitOnSegment(benchmark::State& state) {
  BenchWorld w(300, 20, 4000.0, true);
  if (w.world.GetTargetCount() != 6000) state.SkipWithError("the generated file did not load whole");
  const auto lines = segments(w.world, 2000);
  std::vector<double> search, plain;
  int hits = 0, plainHits = 0, disagree = 0;
  for (auto _ : state) {
    hits = plainHits = disagree = 0;
    std::vector<int> found(lines.size());
    search.push_back(benchMilliseconds([&] {
      for (size_t i = 0; i < lines.size(); ++i) {
        PositionClass hit;
        found[i] = w.world.FindTargetHitOnSegment(lines[i].first, lines[i].second, &hit);
      }
    }));
    std::vector<int> expected(lines.size());
    plain.push_back(benchMilliseconds([&] {
      for (size_t i = 0; i < lines.size(); ++i) expected[i] = everyBox(w.world, lines[i].first, lines[i].second);
    }));
    for (size_t i = 0; i < lines.size(); ++i) {
      hits += found[i] != -1;
      plainHits += expected[i] != -1;
      disagree += (found[i] != -1) != (expected[i] != -1);
    }
  }
  const double searchMs = benchMedian(search), plainMs = benchMedian(plain);
  state.counters["query_us"] = searchMs * 1000.0 / double(lines.size());
  state.counters["every_box_query_us"] = plainMs * 1000.0 / double(lines.size());
  state.counters["query_per_every_box"] = plainMs > 0 ? searchMs / plainMs : 0;
  state.counters["hits"] = hits;
  state.counters["every_box_hits"] = plainHits;
  if (disagree) state.SkipWithError("the search and the box test disagree on what is hit");
}
BENCHMARK(BM_FindTargetHitOnSegment)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DrawTargetAreas(benchmark::State& state) {
  BenchWorld w(300, 20, 4000.0, true);
  // The camera 300 m up over the middle of the grid, looking north and a little down.
  const TargetAreaClass* middle = w.world.GetTargetArea(w.world.GetTargetAreaCount() / 2);
  PositionClass eye{middle->m_Position.x, middle->m_Position.y - 2000, 300};
  w.gfx.camera.SetPosition(&eye);
  MatrixClass look{{{1, 0, 0}, {0, 0.995f, -0.1f}, {0, 0.1f, 0.995f}}};
  w.gfx.camera.SetOrientation(&look);
  std::vector<double> draw, walk;
  long long near = 0;
  for (auto _ : state) {
    draw.push_back(benchMilliseconds([&] { w.world.DrawTargetAreas(); }));
    walk.push_back(benchMilliseconds([&] {
      near = 0;
      for (int i = 0; i < w.world.GetTargetAreaCount(); ++i) {
        const TargetAreaClass* a = w.world.GetTargetArea(i);
        for (int n = 0; n < a->GetTargetCount(); ++n) {
          const TargetClass* t = a->GetTarget(n);
          const double x = a->m_Position.x + t->m_OffsetX - eye.x, y = a->m_Position.y + t->m_OffsetY - eye.y;
          near += x * x + y * y < 6000.0 * 6000.0;
        }
      }
      benchmark::DoNotOptimize(near);
    }));
  }
  const double drawMs = benchMedian(draw), walkMs = benchMedian(walk);
  state.counters["frame_us"] = drawMs * 1000.0;
  state.counters["bare_walk_us"] = walkMs * 1000.0;
  state.counters["frame_per_bare_walk"] = walkMs > 0 ? drawMs / walkMs : 0;
  state.counters["targets_within_view_distance"] = static_cast<double>(near);
}
BENCHMARK(BM_DrawTargetAreas)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
