// Paths, files and directories over POSIX. The system's path texts come from
// data written on a case-insensitive platform, so each component is matched
// against its directory when the exact name is missing.
#include "os/Os.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace os {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// What a look-up keeps of a directory, so that the steady state of a data
// folder costs no system call: look-ups of names that live in catalogs miss
// on disk over and over.
//
// A directory's stat is reused for at most kOsListingRecheckMs; our own
// changes through this layer (create, delete, move, replace, make directory)
// bump a generation that makes every state be checked again at its next use.
// A change by another process is therefore seen within kOsListingRecheckMs.
//
// The listing answers a look-up by itself (exact name, other spelling, or
// missing) only while it is trusted: the directory's identity and times
// unchanged since it was taken, and taken either two seconds or more after the
// directory's last change, or after a last change that was our own. A time
// stamp cannot tell a second change within its granularity from the first, so
// a folder changed just now by someone else is asked directly, as a plain walk
// would: lstat of the exact name, and a fresh listing for another spelling.
// Our own changes record the directory's identity right after them: while it
// still has that identity nobody else has changed it since, and a listing
// begun on a later tick of the clock that stamps changes than our change shows
// everything a later writer could do under the same stamp. A listing begun on
// the tick of our change is kept until that tick is over, then taken again.
// So our own writes (Kesh saves startup.ini and Options.ini into its run
// folder while it loads) never make a folder look unsettled, and another
// writer's change still shows within kOsListingRecheckMs.
// A directory named in its exact spelling is taken from its own check, so the
// folders above a data folder (/tmp, a home) need not be settled.
struct DirIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec mtime = {};
  struct timespec ctime = {};
  bool operator==(const DirIdentity& o) const {
    return device == o.device && inode == o.inode && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

// Looked up by views of the path being built, without a copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

struct DirState {
  uint64_t checkedGeneration = 0;
  uint32_t checkedMs = 0;
  bool isDirectory = false;  // false also when missing: such a state is never reused
  DirIdentity identity;
  bool listed = false;
  DirIdentity listedIdentity;
  // The coarse wall clock the file systems stamp changes with, read before
  // the listing began.
  struct timespec listedAt = {};
  TextSet names;
  TextMap<std::string> byLower;  // the first spelling in byte order
  // The identity our last change through this layer left.
  bool own = false;
  DirIdentity ownIdentity;
};

constexpr time_t kSettledSeconds = 2;
constexpr size_t kMaxListings = 512;

// All below under the lock.
std::mutex g_ListingLock;
TextMap<DirState> g_States;  // by native directory text; "" is the current one
DirIdentity g_CurrentDirectory;  // what relative keys were taken against
std::string g_Lowered;  // scratch for look-ups by lower-case spelling
// The folder that held the last look-up's name: the next look-up of a name
// written in the same folder (a file manager's base folder) starts from its
// state while that is fresh, instead of walking every folder above it again.
struct LastFolder {
  std::string input;   // the path text up to and with its last separator
  std::string native;  // what that resolved to, with a final '/'
  DirState* state = nullptr;
  uint64_t generation = 0;
} g_LastFolder;

// Drops every kept state, the last folder's too.
void ForgetStates() {
  g_States.clear();
  g_LastFolder.state = nullptr;
}
struct timespec g_WallNow;  // the coarse wall clock of the look-up under way
std::atomic<uint64_t> g_Generation{1};

DirIdentity IdentityOf(const struct stat& st);
std::string SystemPath(std::string_view key);
void CheckCurrentDirectory();

// The key of the folder that holds a native path, as Resolve names it.
std::string ParentKey(const std::string& native) {
  size_t end = native.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  size_t slash = native.find_last_of('/', end);
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : native.substr(0, slash);
}

// Our own change to the tree, made to the entry at each native path: every
// kept state is checked again before use, and the folders that hold them
// remember the identity our change left.
void Changed(std::initializer_list<const std::string*> paths) {
  {
    std::lock_guard<std::mutex> lock(g_ListingLock);
    if (g_States.size() > kMaxListings) ForgetStates();
    CheckCurrentDirectory();
    for (const std::string* path : paths) {
      std::string key = ParentKey(*path);
      struct stat st;
      if (stat(SystemPath(key).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      DirState& state = g_States[key];
      state.own = true;
      state.ownIdentity = IdentityOf(st);
    }
  }
  g_Generation.fetch_add(1, std::memory_order_acq_rel);
}

// Real time, never the injectable source: a frozen test clock must not freeze
// the file system's view.
uint32_t CoarseMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

DirIdentity IdentityOf(const struct stat& st) {
  DirIdentity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.mtime = st.st_mtim;
  id.ctime = st.st_ctim;
  return id;
}

const std::string& Lowered(std::string_view text) {
  g_Lowered.assign(text);
  for (char& c : g_Lowered) c = Lower(c);
  return g_Lowered;
}

bool Fresh(const DirState& state, uint64_t generation, uint32_t now) {
  return state.isDirectory && state.checkedGeneration == generation &&
         osTimeDiff(now, state.checkedMs) < kOsListingRecheckMs;
}

bool Later(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// wallNow: the coarse wall clock of this look-up.
bool Trusted(const DirState& state, const struct timespec& wallNow) {
  if (!state.isDirectory || !state.listed || !(state.listedIdentity == state.identity)) return false;
  if (state.listedAt.tv_sec - state.identity.mtime.tv_sec >= kSettledSeconds) return true;
  if (!state.own || !(state.ownIdentity == state.identity)) return false;
  // A listing begun on the tick of our change is kept only while that tick
  // lasts: a later writer's change stamped alike shows at the relisting.
  return Later(state.listedAt, state.identity.mtime) || !Later(wallNow, state.identity.mtime);
}

std::string SystemPath(std::string_view key) { return key.empty() ? std::string(".") : std::string(key); }

DirState& Checked(std::string_view key, uint64_t generation, uint32_t now) {
  auto it = g_States.find(key);
  if (it == g_States.end()) it = g_States.emplace(std::string(key), DirState{}).first;
  DirState& state = it->second;
  if (Fresh(state, generation, now)) return state;
  struct stat st;
  state.isDirectory = stat(SystemPath(key).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  state.identity = state.isDirectory ? IdentityOf(st) : DirIdentity{};
  state.checkedGeneration = generation;
  state.checkedMs = now;
  return state;
}

// The identity is the one checked before: a change made since then shows at
// the next check and lists again.
void Relist(std::string_view key, DirState* state) {
  clock_gettime(CLOCK_REALTIME_COARSE, &state->listedAt);
  state->names.clear();
  state->byLower.clear();
  state->listedIdentity = state->identity;
  DIR* dir = opendir(SystemPath(key).c_str());
  state->listed = dir != nullptr;
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
    state->names.emplace(name);
    // When several spellings match, the first in byte order, so the choice
    // does not depend on the order the file system lists them in.
    auto [it, added] = state->byLower.try_emplace(Lowered(name), name);
    if (!added && std::strcmp(name, it->second.c_str()) < 0) it->second = name;
  }
  closedir(dir);
}

// Relative keys were taken against the current directory: when it is another
// one now (a change through this layer or not), they are dropped.
void CheckCurrentDirectory() {
  struct stat st;
  DirIdentity now;
  if (stat(".", &st) == 0) {
    now.device = st.st_dev;
    now.inode = st.st_ino;
  }
  if (now.device == g_CurrentDirectory.device && now.inode == g_CurrentDirectory.inode) return;
  g_CurrentDirectory = now;
  g_LastFolder.state = nullptr;
  for (auto it = g_States.begin(); it != g_States.end();)
    it = (it->first.empty() || it->first[0] != '/') ? g_States.erase(it) : std::next(it);
}

// Finds the last component of *path (from `at` on) in the directory before it
// (the first `directory` characters). When only another spelling exists, the
// component is replaced by it. False when nothing matches.
// *known is the directory's state when the caller has it fresh, else null; on
// return, the component's own when it is a directory checked a moment ago.
// *used, when given, is set to the state of the directory the name was looked up in.
bool Lookup(std::string* path, size_t directory, size_t at, bool asDirectory, DirState** known,
            uint64_t generation, uint32_t now, DirState** used = nullptr) {
  const std::string_view child(*path);
  const std::string_view component = child.substr(at);
  const std::string_view key = child.substr(0, directory);
  DirState* parent = *known;
  *known = nullptr;
  if (asDirectory) {
    // A directory of that exact name, checked a moment ago.
    auto it = g_States.find(child);
    if (it != g_States.end() && Fresh(it->second, generation, now)) {
      *known = &it->second;
      return true;
    }
  }
  DirState& state = parent ? *parent : Checked(key, generation, now);
  if (used) *used = &state;
  if (!state.isDirectory) return false;
  if (Trusted(state, g_WallNow)) {
    if (state.names.find(component) != state.names.end()) return true;
  } else {
    // the exact name wins over any other spelling
    if (EntryExists(*path)) return true;
    Relist(key, &state);
  }
  auto it = state.byLower.find(Lowered(component));
  if (it == state.byLower.end()) return false;
  path->replace(at, std::string::npos, it->second);
  return true;
}

// osNativePath; *missing tells that the path is known not to exist, so the
// caller may spare the system call that would fail.
bool Resolve(const char* path, std::string* out, bool* missing, std::string* error) {
  out->clear();
  *missing = false;
  if (!path || !*path) {
    if (error) *error = "empty path";
    return false;
  }
  if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':') {
    if (error) *error = std::string("drive letters are not supported: \"") + path + "\"";
    return false;
  }

  const bool absolute = IsSeparator(path[0]);
  const char* lastSeparator = nullptr;
  for (const char* q = path; *q; ++q)
    if (IsSeparator(*q)) lastSeparator = q;
  const std::string_view name(lastSeparator ? lastSeparator + 1 : path);
  const bool plainName = !name.empty() && name != "." && name != "..";
  std::string result;
  result.reserve(std::strlen(path) + 1);
  std::lock_guard<std::mutex> lock(g_ListingLock);
  if (g_States.size() > kMaxListings) ForgetStates();
  if (!absolute) CheckCurrentDirectory();
  // Read before any check: a change made while we look makes the states
  // we keep stale at once.
  const uint64_t generation = g_Generation.load(std::memory_order_acquire);
  const uint32_t now = CoarseMs();
  clock_gettime(CLOCK_REALTIME_COARSE, &g_WallNow);
  const std::string_view folder(path, lastSeparator ? size_t(lastSeparator + 1 - path) : 0);
  if (lastSeparator && plainName && g_LastFolder.state && g_LastFolder.generation == generation &&
      Fresh(*g_LastFolder.state, generation, now) && folder == g_LastFolder.input) {
    result = g_LastFolder.native;
    const size_t at = result.size();
    result += name;
    DirState* known = g_LastFolder.state;
    const bool found = Lookup(&result, at > 1 ? at - 1 : at, at, false, &known, generation, now);
    *out = std::move(result);
    *missing = !found;
    return true;
  }
  if (absolute) result.push_back('/');
  // Once a component is missing nothing below it can exist, so stop looking.
  bool searching = true;
  DirState* known = nullptr;
  DirState* lastState = nullptr;  // the folder the last name was looked up in
  size_t lastAt = 0;
  const char* p = path;
  while (*p) {
    while (IsSeparator(*p)) ++p;
    const char* start = p;
    while (*p && !IsSeparator(*p)) ++p;
    if (p == start) break;
    const std::string_view component(start, size_t(p - start));
    const size_t directory = result.size();
    if (!result.empty() && result.back() != '/') result += '/';
    const size_t at = result.size();
    result += component;
    if (!searching) continue;
    if (component == "." || component == "..") {
      known = nullptr;
      continue;
    }
    // Only a name followed by a separator must be a directory.
    const bool last = *p == '\0';
    searching = Lookup(&result, directory, at, !last, &known, generation, now, last ? &lastState : nullptr);
    if (last) lastAt = at;
  }
  if (lastSeparator && plainName && lastState && lastState->isDirectory && lastAt > 0) {
    g_LastFolder.input.assign(folder);
    g_LastFolder.native.assign(result, 0, lastAt);
    g_LastFolder.state = lastState;
    g_LastFolder.generation = generation;
  }
  if (IsSeparator(p[-1]) && !result.empty() && result.back() != '/') result += '/';
  *out = std::move(result);
  *missing = !searching;
  return true;
}

// Converts for the file functions. A refused path is reported on stderr: the
// caller only sees -1 or false, and "file not found" would hide the reason.
bool Native(const char* path, std::string* out, bool* missing = nullptr) {
  std::string error;
  bool ignored;
  if (Resolve(path, out, missing ? missing : &ignored, &error)) return true;
  std::fprintf(stderr, "os: %s\n", error.c_str());
  errno = EINVAL;
  return false;
}

}  // namespace

bool osNativePath(const char* path, std::string* out, std::string* error) {
  bool missing;
  return Resolve(path, out, &missing, error);
}

// ---- files ----------------------------------------------------------------------

int osOpenRead(const char* path) {
  std::string native;
  bool missing;
  if (!Native(path, &native, &missing)) return -1;
  if (missing) {
    errno = ENOENT;
    return -1;
  }
  int fd;
  do fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

namespace {
std::atomic<int> g_CreateFault{0};
std::atomic<int> g_WriteFault{0};
std::atomic<int> g_SyncFault{0};

int SyncDescriptor(int fd) {
  if (int fault = g_SyncFault.load()) {
    errno = fault;
    return -1;
  }
  int r;
  do r = fsync(fd);
  while (r != 0 && errno == EINTR);
  return r;
}
}  // namespace

void osSetWriteFaults(int createError, int writeError, int syncError) {
  g_CreateFault.store(createError);
  g_WriteFault.store(writeError);
  g_SyncFault.store(syncError);
}

std::string osLastErrorText() {
  char buffer[256];
  // The GNU strerror_r answers its text, in buffer or elsewhere.
  return strerror_r(errno, buffer, sizeof buffer);
}

void osPrintError(const char* text) {
  if (!text) return;
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
}

namespace {
int createFile(const char* path, int mode) {
  std::string native;
  if (!Native(path, &native)) return -1;
  if (int fault = g_CreateFault.load()) {
    errno = fault;
    return -1;
  }
  int fd;
  do fd = open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) Changed({&native});
  return fd;
}
}  // namespace

int osCreateWrite(const char* path) { return createFile(path, O_TRUNC); }

int osCreateNew(const char* path) { return createFile(path, O_EXCL); }

// Both loop until the whole count is done, as callers of a file read expect;
// a short count means end of file. One call moves at most INT_MAX bytes, the
// most the return value can tell.
int osRead(int fd, void* buffer, uint32_t bytes) {
  size_t want = std::min<size_t>(bytes, INT_MAX);
  size_t done = 0;
  while (done < want) {
    ssize_t n = read(fd, static_cast<char*>(buffer) + done, want - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return int(done);
}

int osWrite(int fd, const void* data, uint32_t bytes) {
  if (int fault = g_WriteFault.load()) {
    errno = fault;
    return -1;
  }
  size_t want = std::min<size_t>(bytes, INT_MAX);
  size_t done = 0;
  while (done < want) {
    ssize_t n = write(fd, static_cast<const char*>(data) + done, want - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += size_t(n);
  }
  return int(done);
}

int64_t osSeek(int fd, int64_t offset, int origin) {
  int whence;
  switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: errno = EINVAL; return -1;
  }
  return lseek(fd, off_t(offset), whence);
}

int osClose(int fd) { return close(fd); }

int64_t osFileSize(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

bool osDeleteFile(const char* path) {
  std::string native;
  if (!Native(path, &native) || unlink(native.c_str()) != 0) return false;
  Changed({&native});
  return true;
}

bool osMoveFile(const char* from, const char* to) {
  std::string source, target;
  if (!Native(from, &source) || !Native(to, &target)) return false;
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    Changed({&source, &target});
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot rename without replacing: link fails atomically
  // when the target exists, which a check followed by rename would not.
  if (link(source.c_str(), target.c_str()) != 0) return false;
  bool moved = unlink(source.c_str()) == 0;
  if (!moved) unlink(target.c_str());
  Changed({&source, &target});
  return moved;
}

bool osReplaceFile(const char* from, const char* to) {
  std::string source, target;
  if (!Native(from, &source) || !Native(to, &target) || rename(source.c_str(), target.c_str()) != 0) return false;
  Changed({&source, &target});
  return true;
}

bool osReplaceFileContents(const char* path, const void* data, size_t size) {
  std::string native;
  if (!path || !Native(path, &native)) return false;
  const std::string temporary = native + ".new";
  // A fresh file, never one that is there: a ".new" left by a crash is removed first (a link
  // of that name goes, not what it points at).
  int fd = osCreateNew(temporary.c_str());
  if (fd < 0 && errno == EEXIST && unlink(temporary.c_str()) == 0) {
    Changed({&temporary});
    fd = osCreateNew(temporary.c_str());
  }
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < size;) {
    const uint32_t part = static_cast<uint32_t>(std::min<size_t>(size - done, INT_MAX));
    ok = osWrite(fd, static_cast<const char*>(data) + done, part) == int(part);
    done += part;
  }
  // The bytes reach the disk before the name moves: a rename that lands first would leave an
  // empty or half file under the old name after a power cut.
  ok = ok && SyncDescriptor(fd) == 0;
  int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (ok && rename(temporary.c_str(), native.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temporary.c_str());
    Changed({&temporary});
    errno = error ? error : EIO;
    return false;
  }
  Changed({&temporary, &native});
  // The rename itself is made lasting by flushing the folder that holds it. The file is
  // replaced whatever this answers; a file system that cannot flush a folder says EINVAL.
  std::string folder = ParentKey(native);
  int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    SyncDescriptor(dir);
    close(dir);
  }
  return true;
}

bool osFileExists(const char* path) {
  std::string native;
  bool missing;
  struct stat st;
  return Native(path, &native, &missing) && !missing && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool osIsPlainFile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// ---- directories ------------------------------------------------------------------

bool osCreateDirectory(const char* path) {
  std::string native;
  if (!Native(path, &native) || mkdir(native.c_str(), 0777) != 0) return false;
  Changed({&native});
  return true;
}

bool osDirectoryExists(const char* path) {
  std::string native;
  bool missing;
  struct stat st;
  return Native(path, &native, &missing) && !missing && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool osChangeDirectory(const char* path) {
  std::string native;
  return Native(path, &native) && chdir(native.c_str()) == 0;
}

bool osSameDirectory(const char* a, const char* b) {
  std::string first, second;
  bool missingFirst, missingSecond;
  struct stat x, y;
  if (!Native(a, &first, &missingFirst) || !Native(b, &second, &missingSecond) || missingFirst || missingSecond)
    return false;
  return stat(first.c_str(), &x) == 0 && stat(second.c_str(), &y) == 0 && S_ISDIR(x.st_mode) &&
         S_ISDIR(y.st_mode) && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::string osGetCurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

// Sorted by name, so callers see the same order on every file system.
std::vector<DirEntry> osListDirectory(const char* directory, const char* pattern) {
  std::vector<DirEntry> entries;
  std::string native;
  if (!Native(directory, &native)) return entries;
  DIR* dir = opendir(native.c_str());
  if (!dir) return entries;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
    if (!osMatchPattern(pattern, name)) continue;
    bool isDirectory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat st;
      isDirectory = fstatat(dirfd(dir), name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back({name, isDirectory});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

bool osMatchPattern(const char* pattern, const char* name) {
  if (!name) return false;
  if (!pattern || !std::strcmp(pattern, "*.*")) return true;
  // Greedy match that backtracks only to the last '*': linear enough for any name.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern && (*pattern == '?' || Lower(*pattern) == Lower(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

}  // namespace os
