// The mission's cost per frame: msnUpdate with 40 flights and 60 ground groups (the test
// formations), 100 script events that are tested every frame and never fire, and 300 target
// areas. Interleaved with it, the reference: one bare pass over the same things with nothing
// decided (each entry's group interface asked for, each area's distance to the player taken,
// each event's clock compared), what the least per-frame bookkeeping of this mission costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "RunTestSupport.h"

namespace {

using namespace missiontest;

constexpr int kFlights = 40, kGroups = 60, kEvents = 100, kAreas = 300;

class BenchMission : public RunTest {
 public:
  void TestBody() override {}
  void Open() {
    SetUp();
    std::string types = "[TargetType001]\nName=Shed\nTargetType=WAREHOUSE\nTargetValue=30\n";
    std::string areas;
    for (int a = 0; a < kAreas; ++a) {
      char one[256];
      std::snprintf(one, sizeof one,
                    "[TargetArea%03d]\nName=Area %d\nPosition=%d,%d\nAlignment=%s\nTarget[001].Type=Shed\n"
                    "Target[002].Type=Shed\nTarget[002].Offset=100,50\n",
                    a + 1, a + 1, 5000 + 4000 * (a % 20), 5000 + 4000 * (a / 20), a % 2 ? "ENEMY" : "FRIENDLY");
      areas += one;
    }
    Write("Types.ini", types);
    Write("Targets.ini", areas);
    ter.SetFiles(dir.Path(), "Targets.ini", "Types.ini", "");
    manager->World().LoadTerrainTargets("Bench");
    for (int f = 0; f < kFlights; ++f)
      AddFlight(2, f % 2 ? kEnemy : kFriendly, 0, PositionClass{10000.0 + 1500 * f, 20000.0 + 700 * (f % 7), 1500});
    for (int g = 0; g < kGroups; ++g) AddGroup(4, g % 2 ? kEnemy : kFriendly);
    std::string script;
    for (int e = 0; e < kEvents; ++e)
      script += "IF AirMission " + std::to_string(e % kFlights + 1) + " Damage GT 90 AND MissionTime GE " +
                std::to_string(100000 + e) + " THEN AddPlayerScore 1\n";
    Script(script);
    Begin();
  }
  void Close() {
    TearDown();
  }
  void Frame(float dt) { manager->msnUpdate(dt); }
  // The bare pass over the same entries, areas and event clocks.
  double Reference() {
    MissionStatusClass& s = manager->Status();
    double sum = 0;
    for (int e = 0; e < s.m_EntryCount; ++e) {
      void* group = nullptr;
      world.objGetObjectInterface(s.m_Entries[e].m_GroupId, OBJECT_KIND_FORMATION, &group);
      sum += group != nullptr;
    }
    const double px = g_Mission.playerPosition[0], py = g_Mission.playerPosition[1];
    for (int a = 0; a < manager->World().GetTargetAreaCount(); ++a) {
      const TargetAreaClass* area = manager->World().GetTargetArea(a);
      sum += std::hypot(area->m_Position.x - px, area->m_Position.y - py);
    }
    const float now = manager->msnGetMissionTime();
    for (int e = 0; e < kEvents; ++e) sum += now >= 100000.0f + e;
    return sum;
  }
  void Objects(float dt) { world.UpdateAll(dt); }
  int Areas() { return manager->World().GetTargetAreaCount(); }
  int Entries() { return manager->Status().m_EntryCount; }
};

void BM_MissionUpdate(benchmark::State& state) {
  std::vector<double> frame, reference;
  BenchMission m;
  m.Open();
  // The formations settle into their routes before the mission is measured.
  for (int i = 0; i < 100; ++i) {
    m.Objects(0.05f);
    m.Frame(0.05f);
  }
  double sink = 0;
  for (auto _ : state) {
    m.Objects(0.02f);
    frame.push_back(benchMilliseconds([&] { m.Frame(0.02f); }));
    reference.push_back(benchMilliseconds([&] { sink += m.Reference(); }));
  }
  benchmark::DoNotOptimize(sink);
  const int areas = m.Areas(), entries = m.Entries();
  m.Close();
  if (areas != kAreas || entries != kFlights + kGroups) state.SkipWithError("the mission is not the one meant");
  double frameMs = benchMedian(frame), referenceMs = benchMedian(reference);
  state.counters["frame_ms"] = frameMs;
  state.counters["bare_pass_ms"] = referenceMs;
  state.counters["frame_per_bare_pass"] = referenceMs > 0 ? frameMs / referenceMs : 0;
}
BENCHMARK(BM_MissionUpdate)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
