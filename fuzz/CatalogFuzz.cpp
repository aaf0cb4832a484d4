// Bytes as a catalog file: the reader must refuse them with a message or hold
// a directory that describes the file, and reads and seeks of its entries must
// return exactly the file's bytes inside each entry. Then the same file through
// the file manager.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CatalogFile.h"
#include "DebugSystem.h"
#include "FileManager.h"
#include "MemoryManager.h"
#include "Path.h"
#include "Shell.h"

namespace {

DebugSystemClass g_Debug;
MemoryManagerClass g_Memory;
std::string g_Dir;
std::string g_Path;

// Aborts instead of returning an error, because the fuzzer takes an abort as a finding and keeps
// the input that caused it.
void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "CatalogFuzz: %s\n", what);
  std::abort();
}

// The operations come from the input too, so the fuzzer steers them.
struct Steps {
  const uint8_t* data;
  size_t size;
  uint32_t state;
  // Mixes one input byte into the low eight bits of the state and returns the upper 24, so that
  // byte first shows in the following call. The multiplication wraps, which is well defined for
  // unsigned values.
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    if (size) state ^= data[state % size];
    return state >> 8;
  }
};

// Needs data to be the same bytes as the file at g_Path, since every read is compared with them.
void ExerciseCatalog(const uint8_t* data, size_t size) {
  CatalogFileClass catalog(g_Path.c_str());
  if (!catalog.IsOpen()) return;
  const int count = catalog.GetFileCount();
  for (int i = 0; i < count; ++i) {
    const CatalogFileHeader* entry = catalog.GetEntry(i);
    Check(entry->offset >= CatalogFileClass::kHeaderBytes && entry->size >= 0, "entry before the data");
    // Added in 64 bits, so a large offset and size cannot wrap round to a small sum. The check
    // above has already ruled out a negative size, which would turn huge in this cast.
    Check(uint64_t(entry->offset) + uint64_t(entry->size) <= size, "entry past the end of the file");
    Check(std::strlen(entry->name) < KESH_MAX_PATH, "name too long");
  }
  Steps steps{data, size, static_cast<uint32_t>(size)};
  // Four slots, with null meaning free: a step that picks a free slot tries to open an entry, and
  // one that picks a used slot works on its handle.
  FileHandle* handles[4] = {};
  char buffer[512];
  int32_t nextId = 1 << 16;
  // The count test also keeps the modulo below from dividing by zero in an empty catalog.
  for (int step = 0; step < 64 && count > 0; ++step) {
    uint32_t r = steps.Next();
    FileHandle*& handle = handles[r % 4];
    if (!handle) {
      const CatalogFileHeader* entry = catalog.GetEntry(static_cast<int>((r >> 2) % uint32_t(count)));
      char extension[KESH_MAX_PATH];
      pathGetExtension(entry->name, extension, sizeof extension);
      if (catalog.FindFile(entry->name, extension)) handle = catalog.OpenFound(nextId += 1 << 16);
      continue;
    }
    switch ((r >> 2) % 4) {
      case 0: {
        int want = static_cast<int>((r >> 4) % sizeof buffer);
        // Taken before the read moves it. The position counts from the start of the file and not
        // of the entry, so it indexes data directly.
        int32_t at = handle->position;
        int got = catalog.Read(handle, buffer, want);
        Check(got >= 0 && got <= want, "read count");
        if (got < 0) break;
        Check(at + got <= handle->start + handle->size, "read past the entry");
        Check(got == 0 || std::memcmp(buffer, data + at, size_t(got)) == 0, "read the wrong bytes");
        break;
      }
      case 1: {
        // Next returns 24 bits, so the offset lies between -8388608 and 8388607 and often points
        // far outside the entry.
        int offset = static_cast<int>(steps.Next()) - (1 << 23);
        int at = catalog.Seek(handle, offset, static_cast<int>(r >> 30));
        // The end itself is a valid position, one past the entry's last byte.
        Check(at >= handle->start && at <= handle->start + handle->size, "seek left the entry");
        break;
      }
      case 2:
        catalog.CloseFile(handle);
        handle = nullptr;
        break;
      default:
        // The handle in this slot is open, so Close must refuse and leave the catalog usable for
        // the steps that follow.
        Check(catalog.Close() == 0, "closed with open entries");
        break;
    }
  }
  for (FileHandle*& handle : handles)
    if (handle) catalog.CloseFile(handle);
  Check(catalog.Close() == 1, "would not close");
}

// Checks no results: the calls only have to return without a crash or a sanitizer report. A file
// that fmgAppendCatalog refuses skips straight to Shutdown.
void ExerciseFileManager() {
  FileManagerClass fmg;
  fmg.Initialize();
  // An empty base directory, so that names are looked up in the catalog.
  fmg.fmgSetBaseDirectory((g_Dir + "/empty").c_str());
  if (fmg.fmgAppendCatalog(g_Path.c_str())) {
    CatalogFileClass* catalog = fmg.FindCatalog(g_Path.c_str());
    int count = catalog->GetFileCount();
    for (int i = 0; i < count && i < 8; ++i) {
      std::string name = catalog->GetEntry(i)->name;
      int id = fmg.fmgOpenFile(name.c_str(), 0);
      char buffer[64];
      if (id != -1) {
        fmg.fmgReadFile(id, buffer, sizeof buffer);
        fmg.fmgSeekFile(id, -5, 1);
        fmg.fmgReadFile(id, buffer, sizeof buffer);
      }
      fmg.fmgGetCheckSum(name.c_str());
      // Also reached with -1 when the open failed, so closing an id that was never opened is
      // exercised too.
      fmg.fmgCloseFile(id);
    }
    fmg.fmgRemoveCatalog(g_Path.c_str());
  }
  fmg.Shutdown();
}

// rmdir removes only empty directories, so the file and the inner directory go before the outer
// one.
void RemoveFiles() {
  unlink(g_Path.c_str());
  rmdir((g_Dir + "/empty").c_str());
  rmdir(g_Dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  shellSetDebugInterface(&g_Debug);
  shellSetMemoryInterface(&g_Memory);
  // A writable array, because mkdtemp puts the chosen name into it.
  char pattern[] = "/tmp/kesh-catfuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  g_Dir = pattern;
  g_Path = g_Dir + "/input.cat";
  std::string empty = g_Dir + "/empty";
  if (mkdir(empty.c_str(), 0777) != 0) std::abort();
  std::atexit(RemoveFiles);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(g_Path.c_str(), "wb");
  if (!file) std::abort();
  // Empty input may come with a null pointer, so nothing is written then; opening with "wb" has
  // already emptied the file.
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  ExerciseCatalog(data, size);
  ExerciseFileManager();
  return 0;
}
