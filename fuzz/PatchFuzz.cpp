// Bytes as an old catalog and a patch for it: a 32-bit little-endian length,
// that many bytes of the catalog (OLD.cat), the rest the patch. Applying must
// either patch the catalog into one that the core's reader opens, at the size
// the patch's head gives, or leave the catalog byte for byte as it was; and
// nothing may be left beside the two files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CatalogFile.h"
#include "DebugSystem.h"
#include "MemoryManager.h"
#include "PatchApply.h"
#include "PatchFiles.h"
#include "Shell.h"

namespace {

DebugSystemClass g_Debug;
MemoryManagerClass g_Memory;
std::string g_Dir;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "PatchFuzz: %s\n", what);
  std::abort();
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
  std::fclose(file);
  return bytes;
}

std::vector<std::string> Listing() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(g_Dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void Clear() {
  for (const auto& entry : std::filesystem::directory_iterator(g_Dir)) std::filesystem::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  shellSetDebugInterface(&g_Debug);
  shellSetMemoryInterface(&g_Memory);
  mender::PatchLog::SetEcho(nullptr);
  char pattern[] = "/tmp/kesh-patchfuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  g_Dir = pattern;
  std::atexit([] { std::filesystem::remove_all(g_Dir); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t catalogBytes = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
  if (catalogBytes > size - 4) return 0;
  const uint8_t* patch = data + 4 + catalogBytes;
  size_t patchBytes = size - 4 - catalogBytes;
  Clear();
  const std::string catalog = g_Dir + "/OLD.cat";
  WriteFile(catalog, data + 4, catalogBytes);
  WriteFile(g_Dir + "/in.pat", patch, patchBytes);

  mender::ApplyResult result = mender::patchApply((g_Dir + "/in.pat").c_str(), "");
  Check(Listing() == std::vector<std::string>({"OLD.cat", "in.pat"}), "files left beside the catalog");
  std::string now = ReadFile(catalog);
  if (result != mender::ApplyResult::Patched) {
    Check(now.size() == catalogBytes && std::memcmp(now.data(), data + 4, catalogBytes) == 0,
          "catalog changed by a patch that did not apply");
    return 0;
  }
  Check(patchBytes >= 296, "patched from a patch without its head");
  uint32_t expected = uint32_t(patch[288]) | uint32_t(patch[289]) << 8 | uint32_t(patch[290]) << 16 |
                      uint32_t(patch[291]) << 24;
  Check(now.size() == expected, "patched catalog of another size than the head's");
  CatalogFileClass reader(catalog.c_str());
  Check(reader.IsOpen(), "patched catalog the reader refuses");
  return 0;
}
