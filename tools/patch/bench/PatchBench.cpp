// Creating and applying a patch between two 70 MB catalogs that differ in 5 %
// of their 700 entries (half of them at their old size), each interleaved with
// cp of the new catalog in the same run; the files come from the page cache.
// "apply_over_cp" is the apply's median time over cp's: the figure to watch.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "MenderCore.h"
#include "PatchApply.h"
#include "PatchCreate.h"
#include "PatchFiles.h"
#include "TestTemp.h"

extern char** environ;

namespace {

MenderCore g_Core;
std::string g_Dir;
int64_t g_CatalogBytes = 0;

std::string Path(const std::string& name) { return g_Dir + "/" + name; }

// The list file lies beside the folder, not in it, and must be closed before the command reads it:
// a buffered tail would leave names out.
void Pack(const std::string& catalog, const std::string& folder, const std::vector<std::string>& names) {
  std::ofstream list(Path(folder + ".list"));
  for (const std::string& name : names) list << Path(folder + "/" + name) << "\n";
  list.close();
  std::string command = std::string(KESH_KCAT) + " '" + catalog + "' @" + Path(folder + ".list");
  if (std::system(command.c_str()) != 0) std::abort();
}

void Prepare() {
  std::string pattern = testTempPath("kesh-patch-bench-XXXXXX");
  if (!mkdtemp(pattern.data())) std::abort();
  g_Dir = pattern;
  std::filesystem::create_directories(Path("old"));
  std::filesystem::create_directories(Path("new"));
  std::filesystem::create_directories(Path("players"));
  // The fixed seed gives the same bytes on every run. Sizes run from 50,000 to 149,999, about
  // 100,000 on average, which makes 70 MB of 700 entries.
  std::mt19937 random(7);
  std::vector<std::string> names;
  std::string bytes;
  for (int i = 0; i < 700; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "FILE%04d.DAT", i);
    names.push_back(name);
    bytes.resize(size_t(50000 + random() % 100000));
    for (char& c : bytes) c = char(random());
    std::ofstream(Path(std::string("old/") + name), std::ios::binary) << bytes;
    // Every twentieth entry changes: every other one of those keeps its size.
    if (i % 20 == 10) {
      // 35 entries change (10, 30, ... 690). XOR with 0x55 always alters the byte; 17 of them (30,
      // 70, ... 670) also grow by 1000 bytes, so the other 18 differ from the old ones by content
      // alone.
      size_t at = random() % bytes.size();
      bytes[at] = char(bytes[at] ^ 0x55);
      if (i % 40 == 30) bytes.resize(bytes.size() + 1000, 'x');
    }
    std::ofstream(Path(std::string("new/") + name), std::ios::binary) << bytes;
  }
  Pack(Path("Data.cat"), "old", names);
  Pack(Path("next.cat"), "new", names);
  std::filesystem::remove_all(Path("old"));
  std::filesystem::remove_all(Path("new"));
  g_CatalogBytes = int64_t(std::filesystem::file_size(Path("next.cat")));
  // The apply benchmark uses this patch too when a filter leaves the create benchmark out.
  if (!mender::patchCreate(Path("Data.cat").c_str(), Path("next.cat").c_str(), Path("update.pat").c_str(), ""))
    std::abort();
}

// The time covers starting the process as well as the copy; a cp that fails ends the run, since
// its time would mean nothing.
double CopyWithCp() {
  std::string from = Path("next.cat"), to = Path("players/copy.cat");
  const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
  return benchMilliseconds([&] {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || status != 0)
      std::abort();
  });
}

// subject returns its own milliseconds, so its preparation stays out of the counters, though not
// out of the time the library reports itself. cp and the subject swap places each round, to spread
// whatever the first leaves behind for the second: in 9 rounds cp leads 5 times.
void Interleave(benchmark::State& state, const char* name, const std::function<double()>& subject) {
  std::vector<double> cp, timed;
  bool cpFirst = true;
  for (auto _ : state) {
    if (cpFirst) cp.push_back(CopyWithCp());
    timed.push_back(subject());
    if (!cpFirst) cp.push_back(CopyWithCp());
    std::filesystem::remove(Path("players/copy.cat"));
    cpFirst = !cpFirst;
  }
  state.counters["cp_ms"] = benchMedian(cp);
  state.counters[std::string(name) + "_ms"] = benchMedian(timed);
  state.counters[std::string(name) + "_over_cp"] = benchMedian(timed) / benchMedian(cp);
  state.counters["catalog_MB"] = double(g_CatalogBytes) / 1e6;
}

void BM_CreateBesideCp(benchmark::State& state) {
  Interleave(state, "create", [] {
    // Outside the timed part. The patch of the last round stays for the size below and for the
    // apply benchmark.
    std::filesystem::remove(Path("update.pat"));
    return benchMilliseconds([] {
      if (!mender::patchCreate(Path("Data.cat").c_str(), Path("next.cat").c_str(), Path("update.pat").c_str(), ""))
        std::abort();
    });
  });
  state.counters["patch_MB"] = double(std::filesystem::file_size(Path("update.pat"))) / 1e6;
}
BENCHMARK(BM_CreateBesideCp)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_ApplyBesideCp(benchmark::State& state) {
  std::filesystem::copy_file(Path("update.pat"), Path("players/update.pat"),
                             std::filesystem::copy_options::overwrite_existing);
  Interleave(state, "apply", [] {
    // Applying turns players/Data.cat into the new catalog, so each round needs the old one back;
    // otherwise the result would not be Patched and the run would abort.
    std::filesystem::copy_file(Path("Data.cat"), Path("players/Data.cat"),
                               std::filesystem::copy_options::overwrite_existing);
    return benchMilliseconds([] {
      if (mender::patchApply(Path("players/update.pat").c_str(), "") != mender::ApplyResult::Patched) std::abort();
    });
  });
}
BENCHMARK(BM_ApplyBesideCp)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!coreInit(g_Core)) return 1;
  // Before Prepare, which already creates a patch: log lines on standard error would otherwise be
  // part of the timings.
  mender::PatchLog::SetEcho(nullptr);
  Prepare();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  coreShutdown(g_Core);
  std::filesystem::remove_all(g_Dir);
  return 0;
}
