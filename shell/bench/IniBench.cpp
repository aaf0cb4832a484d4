// Loading a 1 MB INI file of 1,600 sections and 33,758 keys: IniFileClass
// through the real file manager (every key stored, the object freed again)
// against libinih (Debian's libinih-dev) parsing the same file with a handler
// that only counts keys. The two run interleaved, in turns of which goes
// first, so that the load of the machine falls on both alike; the counters are
// the medians and their ratio (ours / libinih: at most 1 is the goal).
#include <benchmark/benchmark.h>
#include <ini.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "IniFile.h"
#include "Shell.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

constexpr int kSections = 1600;
constexpr int kKeys = 33758;

// Key names and values of the kinds data files hold: numbers, decimals,
// vectors, words and file names.
const char* const kNames[] = {"MaximumSpeed", "EmptyMass", "DragFactor", "LiftSlope", "ModelFile",
                              "TextureSet", "EngineSound", "Position", "GunOffset", "RadarRange",
                              "DamageLevel", "ArmorClass", "DisplayName", "ObjectType", "AmmoCount",
                              "FireDelay", "SmokeColor", "ModelScale", "Rotation", "EventScript",
                              "AmmoType", "FuelCapacity"};

std::string Value(int s, int k) {
  char text[64];
  switch ((s + k) % 5) {
    case 0: snprintf(text, sizeof text, "%d", s * 37 + k); break;
    case 1: snprintf(text, sizeof text, "%.4f", (s * 13 + k) * 0.125); break;
    case 2: snprintf(text, sizeof text, "%d.5, %d.25, %d.0", s, k, s + k); break;
    case 3: snprintf(text, sizeof text, "GROUND_TARGET_%04d", s); break;
    default: snprintf(text, sizeof text, "Objects\\Models\\Unit%04d_%02d.LOD", s, k); break;
  }
  return text;
}

struct BenchFiles {
  CoreServices core;
  std::string dir;
  std::string path;
  size_t bytes = 0;

  BenchFiles() {
    coreInit(core);
    std::string pattern = testTempPath("kesh-inibench-XXXXXX");
    dir = mkdtemp(pattern.data());
    core.files.fmgSetBaseDirectory((dir + "/").c_str());
    path = dir + "/Bench.ini";
    std::string text;
    int keys = 0;
    for (int s = 0; s < kSections; ++s) {
      // 21 keys each, 22 in as many sections as make up the total, spread out.
      int count = kKeys / kSections + ((s * (kKeys % kSections)) % kSections < kKeys % kSections ? 1 : 0);
      text += "[Unit" + std::to_string(s) + "]\r\n";
      for (int k = 0; k < count; ++k, ++keys)
        text += std::string(kNames[k % 22]) + (k >= 22 ? "2" : "") + " = " + Value(s, k) + "\r\n";
      text += "\r\n";
    }
    if (keys != kKeys) std::abort();
    FILE* file = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    bytes = text.size();
  }
  ~BenchFiles() {
    coreShutdown(core);
    std::filesystem::remove_all(dir);
  }
};

BenchFiles& files() {
  static BenchFiles instance;
  return instance;
}

int countKeys(IniFileClass& ini) {
  int n = 0;
  char name[64];
  for (int ok = ini.FirstSection(); ok == 0 && ini.GetSectionIndex() >= 0; ini.NextSection()) {
    ini.GetSectionName(name, sizeof name);
    n += ini.GetKeyCount(name);
  }
  return n;
}

int countHandler(void* user, const char*, const char*, const char*) {
  ++*static_cast<int*>(user);
  return 1;
}

void BM_IniLoadAgainstInih(benchmark::State& state) {
  BenchFiles& f = files();
  {
    IniFileClass check("Bench.ini", 0, 0, 0);
    if (countKeys(check) != kKeys) state.SkipWithError("IniFileClass lost keys");
  }
  std::vector<double> ours, theirs;
  bool oursFirst = false;
  for (auto _ : state) {
    auto load = [&] {
      ours.push_back(benchMilliseconds([] {
        IniFileClass ini("Bench.ini", 0, 0, 0);
        benchmark::DoNotOptimize(ini.GetSectionCount());
      }));
    };
    auto parse = [&] {
      theirs.push_back(benchMilliseconds([&] {
        int n = 0;
        ini_parse(f.path.c_str(), countHandler, &n);
        if (n != kKeys) state.SkipWithError("libinih key count differs");
        benchmark::DoNotOptimize(n);
      }));
    };
    if (oursFirst) {
      load();
      parse();
    } else {
      parse();
      load();
    }
    oursFirst = !oursFirst;
  }
  state.counters["ours_ms"] = benchMedian(ours);
  state.counters["inih_ms"] = benchMedian(theirs);
  state.counters["ratio"] = benchMedian(ours) / benchMedian(theirs);
  state.counters["MB"] = static_cast<double>(f.bytes) / (1 << 20);
}

}  // namespace

BENCHMARK(BM_IniLoadAgainstInih)->Iterations(41)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
