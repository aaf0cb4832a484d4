// The frame loop's own cost: one flight frame with peers that do nothing (no objects, no
// drawing), so what is measured is the flight engine's step, views, passes and bookkeeping.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FlightSession.h"
#include "NullFakes.h"
#include "Shell.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

// Times the flight session's frame step inside an in-process core whose peers are null objects.
// The four classes here override only a few answers, those a flight asks for while it starts and
// runs. The benchmark registers every peer by tag, loads a flight from a temporary startup file,
// steps it once per iteration and then takes everything down in reverse order.
class BenchGfx : public NullGFX {
 public:
  int gfxInitialize(const GraphicsSettings*, const RendererOptions*) override { return 1; }
};
class BenchTer : public NullTER {
 public:
  // A 0 here would refuse the flight at its terrain step, leaving no frames to time.
  int terInitTerrainSystem(const TerrainSettings*, const DateClass*) override { return 1; }
};
class BenchMsn : public NullMSN {
 public:
  int msnStartMission() override { return 1; }
  int msnGetPlayerObjectId() override { return -1; }
};
class BenchFad : public NullFAD {
 public:
  int fadUpdateMs(unsigned) override { return 1; }
};

// The library may call this several times with growing iteration counts. The session is global, so
// each call has to leave it unloaded and released for the next.
void FrameStep(benchmark::State& state) {
  std::string pattern = testTempPath("kesh-flightbench-XXXXXX");
  // mkdtemp overwrites the XXXXXX in place, so afterwards pattern holds the real directory name.
  if (!mkdtemp(pattern.data())) return;
  std::string dir = pattern;
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load reads it.
  std::ofstream(dir + "/Aerocore.ini", std::ios::binary) << "[Aerocore]\r\nViewList=Views.ini\r\n";
  CoreServices core;
  coreInit(core);
  core.app.appActivate(1);
  BenchGfx gfx;
  BenchTer ter;
  BenchMsn msn;
  BenchFad fad;
  NullOBJ obj;
  NullWLD wld;
  NullSND snd;
  NullCTL ctl;
  NullVMG vmg;
  NullPTS pts;
  NullENV env;
  NullMSG msg;
  NullSPC spc;
  NullINP inp;
  NullTXT txt;
  // The registry keeps an untyped pointer, so each peer is first cast to the exact interface its
  // tag stands for.
  core.interfaces.ifmRegisterInterface("GFX", static_cast<GFXInterface*>(&gfx), nullptr);
  core.interfaces.ifmRegisterInterface("TER", static_cast<TERInterface*>(&ter), nullptr);
  core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&msn), nullptr);
  core.interfaces.ifmRegisterInterface("FAD", static_cast<FADInterface*>(&fad), nullptr);
  core.interfaces.ifmRegisterInterface("OBJ", static_cast<OBJInterface*>(&obj), nullptr);
  core.interfaces.ifmRegisterInterface("WLD", static_cast<WLDInterface*>(&wld), nullptr);
  core.interfaces.ifmRegisterInterface("SND", static_cast<SNDInterface*>(&snd), nullptr);
  core.interfaces.ifmRegisterInterface("CTL", static_cast<CTLInterface*>(&ctl), nullptr);
  core.interfaces.ifmRegisterInterface("VMG", static_cast<VMGInterface*>(&vmg), nullptr);
  core.interfaces.ifmRegisterInterface("PTS", static_cast<PTSInterface*>(&pts), nullptr);
  core.interfaces.ifmRegisterInterface("ENV", static_cast<ENVInterface*>(&env), nullptr);
  core.interfaces.ifmRegisterInterface("MSG", static_cast<MSGInterface*>(&msg), nullptr);
  core.interfaces.ifmRegisterInterface("SPC", static_cast<SPCInterface*>(&spc), nullptr);
  core.interfaces.ifmRegisterInterface("INP", static_cast<INPInterface*>(&inp), nullptr);
  core.interfaces.ifmRegisterInterface("TXT", static_cast<TXTInterface*>(&txt), nullptr);
  // This process is the host: its shell, filled by coreInit, serves the flight code too.
  FlightSessionClass& session = g_FlightSession;
  session.AcquireInterfaces();
  std::string startup = dir + "/Aerocore.ini";
  // After SkipWithError the loop below runs no iterations, but the cleanup after it still runs.
  if (!session.fltLoadFlight(startup.c_str())) state.SkipWithError("the flight did not load");
  // Only this loop is timed; loading and unloading stay outside the result.
  for (auto _ : state) session.fltFrameStep();
  session.fltUnloadFlight();
  session.ReleaseInterfaces();
  coreShutdown(core);
  std::filesystem::remove_all(dir);
}
BENCHMARK(FrameStep)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
