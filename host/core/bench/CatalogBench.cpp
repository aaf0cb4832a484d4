// Reading every file of 2,000-entry catalogs, through the catalog reader and
// through FMG, against plain lseek and read(2) of the same bytes; and finding a
// name among 10,000 entries. The catalogs are written by kcat into a temporary
// directory and read from the page cache (the first iteration warms it).
// BM_FmgReadInRunFolder gives the figures to watch: FMG reads of small entries
// beside plain reads, in a run folder of 15 or 500 files that is settled (case
// 0), that the program has just saved a file into (case 1, as Kesh writes
// startup.ini and Options.ini into its run folder while it loads) or that
// another program has just written to (case 2).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "IniFile.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

CoreServices g_Core;
std::string g_Dir;
std::vector<std::string> g_Names;       // the 2,000 entries' upper-cased names
std::vector<std::string> g_TextNames;   // the 2,000 small entries' names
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

std::string g_ReadCatalog, g_LargeCatalog, g_TextCatalog;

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
  files.clear();
  // Text files of 200 bytes to 4 kB (INI files, text tables), where the
  // look-up costs most beside the bytes.
  for (int i = 0; i < 2000; ++i) {
    char name[32];
    snprintf(name, sizeof name, "TEXT%04d.INI", i);
    files.emplace_back(name, 200 + static_cast<int>(random() % 3800));
    g_TextNames.emplace_back(name);
  }
  g_TextCatalog = Pack("text.cat", files, 4);
  // The rest of a run folder: the program, its settings, its data folders.
  for (const char* name : {"Kesh", "Options.ini", "README.txt", "System", "Menu", "Flight", "Objects", "Terrain",
                           "Sounds", "Speech", "Controls", "Missions", "Campaigns", "PilotData", "NetCache",
                           "ScreenShots", "Movies", "debug.out", "license.txt", "Fonts"})
    std::ofstream(g_Dir + "/" + name) << name;
  g_Core.files.fmgSetBaseDirectory(g_Dir.c_str());
  // An installation's data folder has not changed for a while; a folder
  // changed just now is listed afresh on every miss.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, g_Dir.c_str(), old, 0);
}

// Every entry with one lseek and one read, as a reader that knows the
// offsets would do.
void PlainPass(benchmark::State& state, int fd, CatalogFileClass& catalog, std::vector<char>& buffer) {
  for (int i = 0; i < catalog.GetFileCount(); ++i) {
    const CatalogFileHeader* entry = catalog.GetEntry(i);
    size_t size = static_cast<size_t>(entry->size);
    lseek(fd, entry->offset, SEEK_SET);
    if (read(fd, buffer.data(), size) != static_cast<ssize_t>(size)) state.SkipWithError("short read");
  }
  benchmark::DoNotOptimize(buffer.data());
}

// Every entry by name through the file manager: the disk look-up first, then the catalog.
void FmgPass(benchmark::State& state, FileManagerClass& fmg, const std::vector<std::string>& names,
             std::vector<char>& buffer) {
  for (const std::string& name : names) {
    int id = fmg.fmgOpenFile(name.c_str(), 0);
    if (fmg.fmgReadFile(id, buffer.data(), static_cast<int>(buffer.size())) <= 0) state.SkipWithError("read failed");
    fmg.fmgCloseFile(id);
  }
  benchmark::DoNotOptimize(buffer.data());
}

void BM_PlainRead(benchmark::State& state) {
  CatalogFileClass catalog(g_ReadCatalog.c_str());
  std::vector<char> buffer(static_cast<size_t>(g_LargestEntry));
  int fd = open(g_ReadCatalog.c_str(), O_RDONLY);
  for (auto _ : state) PlainPass(state, fd, catalog, buffer);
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
  for (auto _ : state) FmgPass(state, fmg, g_Names, buffer);
  fmg.fmgRemoveCatalog(g_ReadCatalog.c_str());
  state.SetBytesProcessed(state.iterations() * g_TotalBytes);
}
BENCHMARK(BM_FmgRead)->Unit(benchmark::kMillisecond);

// The run folder the look-ups start in, with its files: 15 (a run tree's top)
// or 500 (a folder of missions or screenshots).
std::string RunFolder(int files) {
  std::string folder = g_Dir + "/run" + std::to_string(files);
  if (std::system(("mkdir -p '" + folder + "'").c_str()) != 0) std::abort();
  for (int i = 0; i < files; ++i) std::ofstream(folder + "/Entry" + std::to_string(i) + ".ini") << i;
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, folder.c_str(), old, 0);
  return folder;
}

// Another program that writes into a folder when asked: a forked process that
// knows nothing of the layer's kept listings. Each request replaces
// Foreign.ini there (a new file renamed over the old), then answers.
class OtherWriter {
 public:
  OtherWriter() {
    int ask[2], done[2];
    if (pipe(ask) != 0 || pipe(done) != 0) std::abort();
    m_Child = fork();
    if (m_Child < 0) std::abort();
    if (m_Child == 0) {
      close(ask[1]);
      close(done[0]);
      char folder[4096];
      uint32_t length;
      while (read(ask[0], &length, sizeof length) == sizeof length && length < sizeof folder &&
             read(ask[0], folder, length) == static_cast<ssize_t>(length)) {
        folder[length] = '\0';
        std::string temporary = std::string(folder) + "/Foreign.tmp";
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        bool ok = fd >= 0 && write(fd, "[Other]\r\n", 9) == 9;
        if (fd >= 0) close(fd);
        ok = ok && rename(temporary.c_str(), (std::string(folder) + "/Foreign.ini").c_str()) == 0;
        char answer = ok ? 1 : 0;
        if (write(done[1], &answer, 1) != 1) break;
      }
      _exit(0);
    }
    close(ask[0]);
    close(done[1]);
    m_Ask = ask[1];
    m_Done = done[0];
  }
  ~OtherWriter() {
    close(m_Ask);
    close(m_Done);
    waitpid(m_Child, nullptr, 0);
  }
  bool Write(const std::string& folder) {
    uint32_t length = static_cast<uint32_t>(folder.size());
    char answer = 0;
    return write(m_Ask, &length, sizeof length) == sizeof length &&
           write(m_Ask, folder.data(), length) == static_cast<ssize_t>(length) && read(m_Done, &answer, 1) == 1 &&
           answer == 1;
  }

 private:
  pid_t m_Child = -1;
  int m_Ask = -1, m_Done = -1;
};
OtherWriter* g_OtherWriter = nullptr;

enum class FolderCase { kSettled, kOwnWrite, kOtherWrite };

// The small entries' catalog by name through FMG, against plain reads of the
// same bytes, in interleaved rounds; before each FMG pass the run folder is
// left alone (settled), saved into by the program (startup.ini through the
// INI class, renamed over the old) or written by another program just before.
// The plain passes follow the same write into a folder beside the run folder,
// so that what the write itself leaves behind (a woken process, cold caches)
// falls on both sides alike. "ratio" is the plain time over the FMG time (1:
// as fast as plain).
void BM_FmgReadInRunFolder(benchmark::State& state) {
  const auto folderCase = static_cast<FolderCase>(state.range(0));
  const int files = static_cast<int>(state.range(1));
  const std::string folder = RunFolder(files);
  const std::string beside = g_Dir + "/beside" + std::to_string(files);
  if (std::system(("mkdir -p '" + beside + "'").c_str()) != 0) std::abort();
  FileManagerClass& fmg = g_Core.files;
  fmg.fmgSetBaseDirectory(folder.c_str());
  fmg.fmgAppendCatalog(g_TextCatalog.c_str());
  CatalogFileClass catalog(g_TextCatalog.c_str());
  std::vector<char> buffer(4096);
  int fd = open(g_TextCatalog.c_str(), O_RDONLY);
  std::vector<double> plain, managed;
  IniFileClass settings("startup.ini", 1, 1, 1024);
  IniFileClass besideSettings(("..\\beside" + std::to_string(files) + "\\startup.ini").c_str(), 1, 1, 1024);
  auto write = [&](IniFileClass& ini, const std::string& where) {
    if (folderCase == FolderCase::kOwnWrite) {
      ini.SetInt("Debug", "OutputLevel", static_cast<int>(plain.size()));
      if (!ini.Save(nullptr)) state.SkipWithError("startup.ini not saved");
    } else if (folderCase == FolderCase::kOtherWrite) {
      if (!g_OtherWriter->Write(where)) state.SkipWithError("the other program did not write");
    }
  };
  auto plainPass = [&] {
    write(besideSettings, beside);
    plain.push_back(benchMilliseconds([&] { PlainPass(state, fd, catalog, buffer); }));
  };
  bool plainFirst = true;
  for (auto _ : state) {
    if (plainFirst) plainPass();
    write(settings, folder);
    managed.push_back(benchMilliseconds([&] { FmgPass(state, fmg, g_TextNames, buffer); }));
    if (!plainFirst) plainPass();
    plainFirst = !plainFirst;
  }
  close(fd);
  fmg.fmgRemoveCatalog(g_TextCatalog.c_str());
  fmg.fmgSetBaseDirectory(g_Dir.c_str());
  state.counters["plain_ms"] = benchMedian(plain);
  state.counters["fmg_ms"] = benchMedian(managed);
  state.counters["ratio"] = benchMedian(plain) / benchMedian(managed);
}
BENCHMARK(BM_FmgReadInRunFolder)
    ->ArgNames({"case", "files"})
    ->ArgsProduct({{int(FolderCase::kSettled), int(FolderCase::kOwnWrite), int(FolderCase::kOtherWrite)}, {15, 500}})
    ->Iterations(201)
    ->Unit(benchmark::kMillisecond);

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
  // Forked before the core starts, so that the writer holds nothing of it.
  OtherWriter otherWriter;
  g_OtherWriter = &otherWriter;
  if (!coreInit(g_Core)) return 1;
  Prepare();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  coreShutdown(g_Core);
  std::string command = "rm -rf '" + g_Dir + "'";
  return std::system(command.c_str()) == 0 ? 0 : 1;
}
