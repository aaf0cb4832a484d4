// The cost of one HUD frame: the real Sensorpack70 (loaded by name) drawing the sample
// aircraft's air-to-ground list for a Testjet in the real Entityhub (level, a bomb of no drag
// selected), into a graphics engine that counts and drops what it is given. The reference
// does the frame's countable work by hand side by side: as many quads written into a vertex
// block and handed to the same engine, and as many values printed, as the HUD's frame had. The
// two run interleaved, in turns of which goes first; the counters are their medians and the
// ratio (HUD / reference).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchFlight.h"
#include "BenchTiming.h"
#include "NullCamera.h"
#include "TestjetProbe.h"
#include "interfaces/avn.h"
#include "interfaces/obj.h"

namespace {

// Null but for what the HUD needs to draw at all: a current camera, textures that load, and
// counts of what it draws.
class CountingGfx : public NullGFX {
 public:
  NullCamera camera;
  int next = 1, quads = 0, texts = 0;
  CameraClass* gfxGetCurrentCamera() override { return &camera; }
  int gfxLoadTexture(const char*, int, int, int) override { return next++; }
  int gfxCreateFont(const TextStyleClass*) override { return 1; }
  int gfxAddQuads(int count, const ColorVertex* v) override {
    benchmark::DoNotOptimize(v);
    quads += count;
    return 1;
  }
  void gfxDrawText(const char* text, float, float, int, int) override {
    benchmark::DoNotOptimize(text);
    ++texts;
  }
};
struct Flight : BenchFlight {
  CountingGfx gfx;
  NullWLD wld;
  TestjetProbeInterface* jets = nullptr;

  Flight() {
    CameraParams& p = gfx.camera.params;
    p.right = 639, p.bottom = 479, p.fov = 70, p.aspect = 640.0f / 480;
    p.inverseSlopeX = 1 / std::tan(35 * M_PI / 180), p.inverseSlopeY = p.aspect * p.inverseSlopeX;
    Start(static_cast<GFXInterface*>(&gfx), static_cast<WLDInterface*>(&wld), "hud-bench");
    jets = coreGet<TestjetProbeInterface>(core, "TJP");
    TestjetRecord r{};
    r.flags = obj->objGetNamedValue("TARGETABLE") | obj->objGetNamedValue("AIR");
    r.position[2] = 300.0;
    r.heading = float(30 * M_PI / 180);
    r.pitch = float(5 * M_PI / 180);
    r.heightAboveGround = 300.0f;
    r.radarTarget = -1;
    int owner = obj->objCreateObject(testjetClass, group, &r);
    TestjetScript* s = jets->Script(owner);
    s->velocity = {100.0f, 173.2f, 0.0f};
    s->alpha = float(5 * M_PI / 180);
    s->hudMode = 2;
    s->weaponClass = 4;
    s->masterArm = 1;
    s->hasStore = 1;
    s->store.mass = 250;
    s->store.referenceArea = 0.1f;
    jets->Orientation(owner, &gfx.camera.orientation);
    LoadAvionics(false);
    avn->avnLoad(KESH_RUN_DIR "/Objects/Aircraft/Tiira/TiiraAvionics.ini", nullptr);
    avn->avnAttach(obj->objGetObject(owner));
  }
  ~Flight() {
    coreRelease(core, "TJP", &jets);
    Stop();
  }
};

void BM_AirToGroundHudFrameAgainstItsQuadsAndTexts(benchmark::State& state) {
  Flight flight;
  GFXInterface* gfx = &flight.gfx;
  flight.gfx.quads = flight.gfx.texts = 0;
  flight.avn->avnUpdateHud();
  const int quads = flight.gfx.quads, texts = flight.gfx.texts;
  if (quads < 20 || texts < 10 || !flight.avn->avnIsCcipValid()) state.SkipWithError("the HUD drew no frame");
  std::vector<double> huds, references;
  ColorVertex block[4] = {};
  char text[260];
  bool hudFirst = false;
  for (auto _ : state) {
    auto hud = [&] { huds.push_back(benchMilliseconds([&] { flight.avn->avnUpdateHud(); })); };
    auto reference = [&] {
      references.push_back(benchMilliseconds([&] {
        for (int q = 0; q < quads; ++q) {
          for (int i = 0; i < 4; ++i) block[i] = ColorVertex{{float(q + i), 1.0f, float(i)}, {0, 1, 0, 1}, {0, 0}};
          gfx->gfxBeginPrimitives(4);
          gfx->gfxSetPrimitiveTexture(1, 0, 1);
          gfx->gfxSetPrimitive3D(0);
          gfx->gfxAddQuads(1, block);
          gfx->gfxFlushPrimitives();
        }
        for (int t = 0; t < texts; ++t) {
          std::snprintf(text, sizeof text, "%.0f", 1000.0 + t);
          gfx->gfxDrawText(text, 0.5f, 0.5f, 0, 0);
        }
      }));
    };
    if (hudFirst) {
      hud();
      reference();
    } else {
      reference();
      hud();
    }
    hudFirst = !hudFirst;
  }
  state.counters["quads"] = quads;
  state.counters["texts"] = texts;
  state.counters["hud_us"] = benchMedian(huds) * 1e3;
  state.counters["reference_us"] = benchMedian(references) * 1e3;
  state.counters["ratio"] = benchMedian(huds) / benchMedian(references);
}

}  // namespace

BENCHMARK(BM_AirToGroundHudFrameAgainstItsQuadsAndTexts)->Iterations(5001)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
