// Reading every file of a 2,000-entry catalog, through the catalog reader and
// through FMG, against plain read(2) of the same bytes; and finding a name
// among 10,000 entries. The catalogs are written by kcat into a temporary
// directory and read from the page cache (the first iteration warms it).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

CoreServices g_Core;
std::string g_Dir;
std::vector<std::string> g_Names;       // the 2,000 entries' upper-cased names
std::vector<std::string> g_LargeNames;  // the 10,000 entries' names
int64_t g_TotalBytes = 0;
int32_t g_LargestEntry = 0;

std::string Pack(const std::string& name, const std::vector<std::pair<std::string, int>>& files, uint32_t seed) {
  std::mt19937 random(seed);
  std::string source = g_Dir + "/" + name + ".src";
  std::string list = g_Dir + "/" + name + ".list";
  std::string command = "mkdir -p '" + source + "'";
  if (std::system(command.c_str()) != 0) std::abort();
  std::ofstream paths(list);
  std::string bytes;
  for (const auto& f : files) {
    bytes.resize(static_cast<size_t>(f.second));
    for (char& c : bytes) c = static_cast<char>(random());
    std::string path = source + "/" + f.first;
    std::ofstream(path, std::ios::binary) << bytes;
    paths << path << "\n";
  }
  paths.close();
  std::string catalog = g_Dir + "/" + name;
  command = std::string(KESH_KCAT) + " " + catalog + " @" + list;
  if (std::system(command.c_str()) != 0) std::abort();
  return catalog;
}

std::string g_ReadCatalog, g_LargeCatalog;

void Prepare() {
  std::string pattern = testTempPath("kesh-bench-XXXXXX");
  if (!mkdtemp(pattern.data())) std::abort();
  g_Dir = pattern;
  std::mt19937 random(1);
  std::vector<std::pair<std::string, int>> files;
  // Data files of 1 to 63 kB: models, textures, INI files.
  for (int i = 0; i < 2000; ++i) {
    char name[32];
    snprintf(name, sizeof name, "FILE%04d.DAT", i);
    int size = 1024 + static_cast<int>(random() % (62 * 1024));
    files.emplace_back(name, size);
    g_Names.emplace_back(name);
    g_TotalBytes += size;
    if (size > g_LargestEntry) g_LargestEntry = size;
  }
  g_ReadCatalog = Pack("read.cat", files, 2);
  files.clear();
  for (int i = 0; i < 10000; ++i) {
    char name[40];
    snprintf(name, sizeof name, "OBJECT_%05d_LOD%d.LOD", (i * 7919) % 10000, i % 4);
    files.emplace_back(name, 16);
    g_LargeNames.emplace_back(name);
  }
  g_LargeCatalog = Pack("large.cat", files, 3);
  g_Core.files.fmgSetBaseDirectory(g_Dir.c_str());
  // An installation's data folder has not changed for a while; a folder
  // changed just now is listed afresh on every miss.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, g_Dir.c_str(), old, 0);
}

void BM_PlainRead(benchmark::State& state) {
  CatalogFileClass catalog(g_ReadCatalog.c_str());
  std::vector<char> buffer(static_cast<size_t>(g_LargestEntry));
  int fd = open(g_ReadCatalog.c_str(), O_RDONLY);
  const int32_t first = catalog.GetEntry(0)->offset;
  for (auto _ : state) {
    lseek(fd, first, SEEK_SET);
    for (int i = 0; i < catalog.GetFileCount(); ++i) {
      size_t size = static_cast<size_t>(catalog.GetEntry(i)->size);
      if (read(fd, buffer.data(), size) != static_cast<ssize_t>(size)) state.SkipWithError("short read");
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  close(fd);
  state.SetBytesProcessed(state.iterations() * g_TotalBytes);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_CatalogRead(benchmark::State& state) {
  CatalogFileClass catalog(g_ReadCatalog.c_str());
  std::vector<char> buffer(static_cast<size_t>(g_LargestEntry));
  int32_t id = 1 << 16;
  for (auto _ : state) {
    for (const std::string& name : g_Names) {
      catalog.FindFile(name.c_str(), "DAT");
      FileHandle* handle = catalog.OpenFound(id);
      if (catalog.Read(handle, buffer.data(), g_LargestEntry) != handle->size) state.SkipWithError("short read");
      catalog.CloseFile(handle);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * g_TotalBytes);
}
BENCHMARK(BM_CatalogRead)->Unit(benchmark::kMillisecond);

// The whole path a module takes: look-up on disk first, then the catalog.
void BM_FmgRead(benchmark::State& state) {
  FileManagerClass& fmg = g_Core.files;
  fmg.fmgAppendCatalog(g_ReadCatalog.c_str());
  std::vector<char> buffer(static_cast<size_t>(g_LargestEntry));
  for (auto _ : state) {
    for (const std::string& name : g_Names) {
      int id = fmg.fmgOpenFile(name.c_str(), 0);
      if (fmg.fmgReadFile(id, buffer.data(), g_LargestEntry) <= 0) state.SkipWithError("read failed");
      fmg.fmgCloseFile(id);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  fmg.fmgRemoveCatalog(g_ReadCatalog.c_str());
  state.SetBytesProcessed(state.iterations() * g_TotalBytes);
}
BENCHMARK(BM_FmgRead)->Unit(benchmark::kMillisecond);

// What each FMG look-up of a catalog file pays first: the disk attempt under
// the base directory, which the look-up order puts before the catalogs.
void BM_MissingDiskProbe(benchmark::State& state) {
  std::string path = g_Dir + "\\" + g_Names[0];
  for (auto _ : state) benchmark::DoNotOptimize(os::osOpenRead(path.c_str()));
}
BENCHMARK(BM_MissingDiskProbe);

void BM_FindAmong10000(benchmark::State& state) {
  CatalogFileClass catalog(g_LargeCatalog.c_str());
  std::mt19937 random(4);
  std::vector<const char*> order;
  for (int i = 0; i < 4096; ++i) order.push_back(g_LargeNames[random() % g_LargeNames.size()].c_str());
  size_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(catalog.FindFile(order[at], "LOD"));
    at = (at + 1) & 4095;
  }
}
BENCHMARK(BM_FindAmong10000);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!coreInit(g_Core)) return 1;
  Prepare();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  coreShutdown(g_Core);
  std::string command = "rm -rf '" + g_Dir + "'";
  return std::system(command.c_str()) == 0 ? 0 : 1;
}
