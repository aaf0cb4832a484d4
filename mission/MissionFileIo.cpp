/*
 * Reads, replaces, backs up and renames whole files by file manager path. Reads go through the
 * shell's file manager; writes and moves join the path to its base directory and give the full
 * path to the os layer. Each function returns 1 or 0, and 0 when there is no file manager.
 */
#include "MissionFileIo.h"

#include <string>

#include "Os.h"
#include "Path.h"
#include "Shell.h"
#include "interfaces/fmg.h"
#include "interfaces/types.h"

int msnReadWholeFile(const char* path, std::vector<uint8_t>& out) {
  out.clear();
  if (!g_Shell.fmg) return 0;
  int in = g_Shell.fmg->fmgOpenFile(path, 0);
  if (in < 0) return 0;
  uint8_t chunk[65536];
  for (int n; (n = g_Shell.fmg->fmgReadFile(in, chunk, sizeof chunk)) > 0;) out.insert(out.end(), chunk, chunk + n);
  g_Shell.fmg->fmgCloseFile(in);
  return 1;
}

// Size 0 is accepted and a negative size refused, so the cast to size_t cannot wrap.
int msnReplaceFile(const char* path, const void* bytes, int size) {
  if (!g_Shell.fmg || !path || size < 0) return 0;
  char base[KESH_MAX_PATH], to[KESH_MAX_PATH];
  g_Shell.fmg->fmgGetBaseDirectory(base, sizeof base);
  pathCombine(base, path, to, sizeof to);
  return os::osReplaceFileContents(to, bytes, static_cast<size_t>(size)) ? 1 : 0;
}

int msnBackUpFile(const char* path) {
  std::vector<uint8_t> bytes;
  if (!msnReadWholeFile(path, bytes)) return 0;
  return msnReplaceFile((std::string(path) + ".BAK").c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

// The suffix goes after the whole name: "a.dat" with ".bad" becomes "a.dat.bad".
int msnSetFileAside(const char* path, const char* suffix) {
  if (!g_Shell.fmg || !path || !suffix) return 0;
  char base[KESH_MAX_PATH], from[KESH_MAX_PATH], to[KESH_MAX_PATH];
  g_Shell.fmg->fmgGetBaseDirectory(base, sizeof base);
  pathCombine(base, path, from, sizeof from);
  pathCombine(base, (std::string(path) + suffix).c_str(), to, sizeof to);
  return os::osReplaceFile(from, to) ? 1 : 0;
}
