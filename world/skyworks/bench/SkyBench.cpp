// The environment's cost per frame with the 3D clouds at their largest: 49 clouds
// of up to 1024 particles under broken cover, over the recording engine (so what
// is measured is the environment's own work, not the drawing).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "Environment.h"
#include "SkyFakes.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

struct Bench {
  CoreServices core;
  skyfake::FakeGfx gfx;
  skyfake::FakeCamera camera;
  skyfake::FakeRnd rnd;
  skyworks::EnvironmentClass env;
  std::string dir;
  int particles = 0, clouds = 0;

  bool Start() {
    std::string pattern = testTempPath("kesh-skybench-XXXXXX");
    if (!mkdtemp(pattern.data()) || coreInit(core) != 1) return false;
    dir = pattern;
    std::filesystem::create_directories(dir + "/Flight");
    std::ifstream in(std::string(KESH_RUN_DIR) + "/Flight/Skyworks.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Every cover's clouds at the particle limit, large and dense.
    std::string ini = text.str();
    ini = std::regex_replace(ini, std::regex("MaxCloudParticles = \\d+"), "MaxCloudParticles = 1024");
    ini = std::regex_replace(ini, std::regex("3DCloudParticleDensity = [0-9.]+"), "3DCloudParticleDensity = 1");
    ini = std::regex_replace(ini, std::regex("3DCloudHorizontalSize = \\d+"), "3DCloudHorizontalSize = 4000");
    ini = std::regex_replace(ini, std::regex("3DCloudVerticalSize = \\d+"), "3DCloudVerticalSize = 2000");
    ini = std::regex_replace(ini, std::regex("3DCloudSizeDeviation = [0-9.]+"), "3DCloudSizeDeviation = 0.1");
    std::ofstream(dir + "/Flight/Skyworks.ini", std::ios::binary) << ini;
    core.files.fmgSetBaseDirectory((dir + "/Flight").c_str());
    gfx.camera = &camera;
    env.Start(&gfx, nullptr, nullptr, &rnd);
    if (env.envLoadEnvironment("Skyworks.ini") != 1) return false;
    WeatherParams w{2, 0, 2500.0f, 300.0f, 0.0f, 0.3f};
    env.envSetWeather(&w);
    for (const auto& c : env.GetCloudSet(2).Clouds()) {
      clouds += c.active;
      particles += c.active ? c.Count() : 0;
    }
    camera.position = {0, 0, 1500};
    return true;
  }
  void Turn(float angle) {
    VectorClass f{std::sin(angle), std::cos(angle), 0.05f};
    f.Normalize();
    VectorClass r{f.y, -f.x, 0};
    r.Normalize();
    VectorClass u{r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};
    camera.orientation = MatrixClass{{r, f, u}};
  }
  ~Bench() {
    env.Stop();
    coreShutdown(core);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

// envUpdate once a frame at 60 frames a second.
void EnvironmentUpdate(benchmark::State& state) {
  Bench b;
  if (!b.Start()) {
    state.SkipWithError("no environment");
    return;
  }
  for (auto _ : state) b.env.envUpdate(1.0f / 60.0f);
  state.counters["clouds"] = b.clouds;
  state.counters["particles"] = b.particles;
}
BENCHMARK(EnvironmentUpdate)->Unit(benchmark::kMicrosecond);

// A whole frame of the environment while the view turns a degree a frame, so the
// clouds are re-sorted as the view swings past their thresholds.
void EnvironmentFrameWithClouds(benchmark::State& state) {
  Bench b;
  if (!b.Start()) {
    state.SkipWithError("no environment");
    return;
  }
  float angle = 0.0f;
  for (auto _ : state) {
    b.Turn(angle);
    angle += 0.017453292f;
    b.env.envUpdate(1.0f / 60.0f);
    b.env.envRenderSky(40000.0f);
    b.env.envRenderCloudLayer();
    b.env.envRenderForeground(1);
    b.env.envPrepareClouds();
    b.env.envBeginFrame(1);
    b.gfx.quads.clear();
    for (auto& m : b.gfx.meshes) m->placed.clear();
  }
  state.counters["particles"] = b.particles;
}
BENCHMARK(EnvironmentFrameWithClouds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
