// Loading a generated 1 MB INI file: IniFileClass through the real file manager,
// against libinih (Debian's libinih-dev) reading the same file.
#include <benchmark/benchmark.h>
#include <ini.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "IniFile.h"
#include "Shell.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

struct BenchFiles {
  CoreServices core;
  std::string dir;
  std::string path;
  size_t bytes = 0;
  int keys = 0;

  BenchFiles() {
    coreInit(core);
    std::string pattern = testTempPath("kesh-inibench-XXXXXX");
    dir = mkdtemp(pattern.data());
    core.files.fmgSetBaseDirectory((dir + "/").c_str());
    path = dir + "/Bench.ini";
    std::string text;
    for (int s = 0; text.size() < (1u << 20); ++s) {
      text += "[Section" + std::to_string(s) + "]\r\n";
      for (int k = 0; k < 32; ++k, ++keys)
        text += "Key" + std::to_string(k) + " = " + std::to_string(s * 1000 + k) + " some value text\r\n";
      text += "\r\n";
    }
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
  if (ini.FirstSection() == 0) {
    do {
      char name[64];
      ini.GetSectionName(name, sizeof name);
      n += ini.GetKeyCount(name);
      ini.NextSection();
    } while (ini.GetSectionIndex() >= 0);
  }
  return n;
}

void BM_IniFileClassLoad(benchmark::State& state) {
  BenchFiles& f = files();
  for (auto _ : state) {
    IniFileClass ini("Bench.ini", 0, 0, 0);
    benchmark::DoNotOptimize(ini.GetSectionCount());
  }
  IniFileClass check("Bench.ini", 0, 0, 0);
  if (countKeys(check) != f.keys) state.SkipWithError("IniFileClass lost keys");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

int countHandler(void* user, const char*, const char*, const char*) {
  ++*static_cast<int*>(user);
  return 1;
}

int storeHandler(void* user, const char* section, const char* name, const char* value) {
  auto& map = *static_cast<std::map<std::string, std::map<std::string, std::string>>*>(user);
  map[section].emplace(name, value);
  return 1;
}

void BM_InihParseOnly(benchmark::State& state) {
  BenchFiles& f = files();
  for (auto _ : state) {
    int n = 0;
    ini_parse(f.path.c_str(), countHandler, &n);
    if (n != f.keys) state.SkipWithError("libinih key count differs");
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

// Closer to what IniFileClass does: every section and key kept for look-ups.
void BM_InihIntoMap(benchmark::State& state) {
  BenchFiles& f = files();
  for (auto _ : state) {
    std::map<std::string, std::map<std::string, std::string>> map;
    ini_parse(f.path.c_str(), storeHandler, &map);
    benchmark::DoNotOptimize(map.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

}  // namespace

BENCHMARK(BM_IniFileClassLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InihParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InihIntoMap)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
