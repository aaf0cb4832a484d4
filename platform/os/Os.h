// The operating-system layer. Only platform/ talks to the OS: everything above
// hands us the system's own path texts (either separator, any case) and we
// convert them here.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace os {

// ---- paths -----------------------------------------------------------------

// Converts a system path text to a native one: '\\' and '/' both separate,
// '/' comes out; a component whose exact name is missing is matched against
// its directory without regard to case. A component that matches nothing is
// kept as written (a file about to be created). When several names match,
// the first in byte order is taken. A leading separator makes the path
// absolute; otherwise it stays relative to the current directory. Returns
// false, with a message in *error when given, for an empty path or one with a
// drive letter ("C:...").
bool osNativePath(const char* path, std::string* out, std::string* error = nullptr);
// Directory contents are kept between look-ups. Changes through this layer
// are seen at once; a change by another writer (another program, or this one
// not through this layer) within this many milliseconds, and at once in a
// folder someone else changed in the last two seconds.
constexpr uint32_t kOsListingRecheckMs = 100;
// osOpenReadListed's bound in such a folder.
constexpr uint32_t kOsUnsettledRecheckUs = 1000;
// How many folder listings the look-ups have taken so far (tests, benchmarks).
uint64_t osListingsTaken();
// For tests: while set, every file system is taken for one that stamps changes
// with the coarse clock alone (as Linux did before 6.13), whatever its stamps show.
void osSetCoarseStampsOnly(bool on);

// ---- files (descriptors are plain POSIX file descriptors) -------------------

int osOpenRead(const char* path);              // -1 on failure
// osOpenRead for a look-up that has another place to look (the file manager's
// catalogs): a name the folder's kept listing lacks is missing, without asking
// the folder again, even while someone else writes there; such a writer's
// latest file may be passed over for kOsUnsettledRecheckUs.
int osOpenReadListed(const char* path);
int osCreateWrite(const char* path);           // create or truncate, write only; -1 on failure
// Creates a file that is not there yet, write only; -1 (errno EEXIST) when one
// is: a temporary file never takes over a file someone else keeps.
int osCreateNew(const char* path);
// Both keep going until the whole count is moved (at most INT_MAX per call);
// a short read means end of file.
int osRead(int fd, void* buffer, uint32_t bytes);          // bytes read, -1 on error
int osWrite(int fd, const void* data, uint32_t bytes);     // bytes written, -1 on error
// origin 0 set, 1 current, 2 end; the new position or -1.
int64_t osSeek(int fd, int64_t offset, int origin);
int osClose(int fd);                           // 0 on success
int64_t osFileSize(int fd);                    // -1 on error
bool osDeleteFile(const char* path);
// Fails (false) when the target exists.
bool osMoveFile(const char* from, const char* to);
// Renames over an existing target: the last step of a safe replace.
bool osReplaceFile(const char* from, const char* to);
// Every writer of a player's file (pilots, options, control maps, scores, saves) calls this:
// the bytes go to "<path>.new.<process id>", are flushed to the disk, renamed over the file, and the folder
// is flushed, so a crash or a power cut leaves the old file or the new one, never half. False
// (osLastErrorText says why) when a step fails; the old file is then as it was.
bool osReplaceFileContents(const char* path, const void* data, size_t size);
bool osFileExists(const char* path);           // a plain file
bool osIsPlainFile(int fd);                    // an open plain file, not a directory

// ---- errors -------------------------------------------------------------------

// Why the last call of this layer on this thread failed, in words.
std::string osLastErrorText();
// One line on the standard error stream, for what a player or whoever started
// the program must see.
void osPrintError(const char* text);
// For tests (root writes into read-only folders): while not 0, creating a
// file fails with createError, as in a read-only folder, writing fails with
// writeError, as on a full disk, and flushing a replaced file's bytes to the
// disk fails with syncError, as on a failing one.
void osSetWriteFaults(int createError, int writeError, int syncError = 0);

// ---- directories ------------------------------------------------------------

bool osCreateDirectory(const char* path);      // false when it exists or cannot be made
bool osDirectoryExists(const char* path);
bool osChangeDirectory(const char* path);
// True when both paths name one existing directory (links followed).
bool osSameDirectory(const char* a, const char* b);
std::string osGetCurrentDirectory();           // native form, '/' separators
struct DirEntry {
  std::string name;
  bool isDirectory;
};
// Entries of a directory whose names match the pattern ('*' and '?', without
// regard to case; "*.*" means every name, as on the platform the data comes
// from; a null pattern too). "." and ".." are never listed. Sorted by name in
// byte order; empty when the directory cannot be read.
std::vector<DirEntry> osListDirectory(const char* directory, const char* pattern);
bool osMatchPattern(const char* pattern, const char* name);

// ---- locks and counters -----------------------------------------------------

// A critical section: recursive, so a thread may take it again.
class CriticalSection {
 public:
  void Enter() { m_Mutex.lock(); }
  void Leave() { m_Mutex.unlock(); }
  bool TryEnter() { return m_Mutex.try_lock(); }
  // BasicLockable, for std::lock_guard.
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::recursive_mutex m_Mutex;
};

using CriticalLock = std::lock_guard<CriticalSection>;

inline int32_t osAtomicIncrement(std::atomic<int32_t>& value) { return ++value; }
inline int32_t osAtomicDecrement(std::atomic<int32_t>& value) { return --value; }

// ---- time ---------------------------------------------------------------------

// Milliseconds of CLOCK_MONOTONIC, wrapping modulo 2^32.
uint32_t osTimeMs();
// Replaces the time source (tests); null restores the real clock.
void osSetTimeSource(uint32_t (*source)());
void osSleepMs(uint32_t ms);
// Wrap-around difference now - then, exact modulo 2^32.
inline uint32_t osTimeDiff(uint32_t now, uint32_t then) { return now - then; }

// ---- modules ---------------------------------------------------------------------

// Maps a module; a ".dll" ending (any case) is loaded as ".so". RTLD_NOW | RTLD_LOCAL.
// The path is converted like a file's; a relative one is taken from the current
// directory, never from the library search path. A file that is not a shared
// object of this machine, or whose program headers or segments reach past its
// end (a truncated copy), is refused before anything is mapped.
// Null on failure, with the reason in *error when given.
void* osLoadModule(const char* path, std::string* error = nullptr);
void* osGetSymbol(void* module, const char* name);
bool osFreeModule(void* module);
// The path as written, with a ".dll" ending (any case) mapped to ".so".
std::string osModuleFileName(const char* path);
// True while a shared object of that file name is mapped in the process. Only
// the last component is compared, without regard to case.
bool osIsModuleMapped(const char* fileName);

}  // namespace os
