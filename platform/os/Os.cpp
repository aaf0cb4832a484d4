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
#include <vector>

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
// Someone else is any writer not going through this layer: another program,
// or this one through other calls (tests write their fixtures so). A folder
// that someone else changed in the last two seconds is watched more closely:
// before a name its listing lacks is taken as missing, its stamps are asked
// again, so a writer at work there is seen at once. Look-ups that have
// another place to look (osOpenReadListed: the file manager's catalogs, which
// a data folder's look-ups mostly end in) ask again only kOsUnsettledRecheckUs
// after the last time: asking every time would cost a system call each, as
// much as the read that follows. A settled folder shows someone else's change
// within kOsListingRecheckMs.
//
// The listing answers a look-up by itself (exact name, other spelling, or
// missing) only while it is trusted: the directory's identity (stamps, size)
// unchanged since it was taken, and the listing known to hold every change
// stamped so. A listing is taken after the check that gave its identity, so
// it holds every change made before that check; the question is only whether
// a change made after it could bear the same stamps:
// - Not on a file system that hands out a finer stamp once the old one has
//   been looked at (Linux since 6.13: ext4, xfs, btrfs, tmpfs). A device is
//   known to do so once one of its folders shows a stamp ahead of the coarse
//   clock, which only such a stamp can be. There every listing is trusted at
//   once and listed again only when the identity moves: once per change.
// - Elsewhere a change is stamped with the coarse clock: a listing begun on a
//   later tick of it than the last change is trusted. One begun on the very
//   tick is trusted only while that tick lasts when the change was our own
//   (then it is taken again); after someone else's change the folder is asked
//   directly until the tick is over.
// - A file system that stamps whole seconds cannot tell a second change within
//   its second from the first: there a listing is trusted two seconds after
//   the directory's last change, or after a last change that was our own; a
//   folder changed just now by someone else is asked directly.
// Asked directly, as a plain walk would: lstat of the exact name, and a fresh
// listing for another spelling.
// A directory named in its exact spelling is taken from its own check, so the
// folders above a data folder (/tmp, a home) need not be settled.
struct DirIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec mtime = {};
  struct timespec ctime = {};
  bool operator==(const DirIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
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

// A folder's names, found by exact spelling and without regard to case: one
// block of text, and an index by the hash of the lower-case spelling (open
// addressing), so that a name the folder lacks (the usual look-up: catalog
// files are looked for on disk first) costs one hash and a probe or two.
class Listing {
 public:
  enum class Found { kNone, kExact, kOther };

  void Clear() {
    m_Text.clear();
    m_Entries.clear();
  }
  void Add(std::string_view name) {
    m_Entries.push_back({uint32_t(m_Text.size()), uint32_t(name.size()), Hash(name)});
    m_Text.append(name);
  }
  void Finish() {
    size_t size = 16;
    while (size < m_Entries.size() * 2) size *= 2;
    m_Slots.assign(size, 0);
    for (uint32_t i = 0; i < m_Entries.size(); ++i) {
      size_t at = m_Entries[i].hash & (size - 1);
      while (m_Slots[at]) at = (at + 1) & (size - 1);
      m_Slots[at] = i + 1;
    }
  }
  // kOther: only other spellings exist; *spelling is the first in byte order,
  // so the choice does not depend on the order the file system lists them in.
  Found Find(std::string_view name, std::string_view* spelling) const {
    if (m_Slots.empty()) return Found::kNone;
    const uint32_t hash = Hash(name);
    const size_t mask = m_Slots.size() - 1;
    std::string_view best;
    for (size_t at = hash & mask; m_Slots[at]; at = (at + 1) & mask) {
      const Entry& entry = m_Entries[m_Slots[at] - 1];
      if (entry.hash != hash || entry.length != name.size()) continue;
      const std::string_view candidate(m_Text.data() + entry.offset, entry.length);
      if (candidate == name) return Found::kExact;
      if (!SameNoCase(candidate, name)) continue;
      if (best.empty() || candidate < best) best = candidate;
    }
    if (best.empty()) return Found::kNone;
    *spelling = best;
    return Found::kOther;
  }

 private:
  struct Entry {
    uint32_t offset, length, hash;
  };
  static uint32_t Hash(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (char c : text) hash = (hash ^ uint8_t(Lower(c))) * 16777619u;
    return hash;
  }
  static bool SameNoCase(std::string_view a, std::string_view b) {
    for (size_t i = 0; i < a.size(); ++i)
      if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
  }
  std::string m_Text;
  std::vector<Entry> m_Entries;
  std::vector<uint32_t> m_Slots;  // entry index + 1; 0 is free
};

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
  Listing names;
  // The identity our last change through this layer left.
  bool own = false;
  DirIdentity ownIdentity;
  // Changed by someone else just now: its stamps are asked again once
  // kOsUnsettledRecheckUs have passed since checkedUs, and before a name
  // the listing lacks is taken as missing.
  bool unsettled = false;
  uint64_t checkedUs = 0;
  uint64_t checkedSerial = 0;  // the look-up that checked it last
};

constexpr time_t kSettledSeconds = 2;
constexpr size_t kMaxListings = 512;

// All below under the lock.
std::mutex g_ListingLock;
TextMap<DirState> g_States;  // by native directory text; "" is the current one
DirIdentity g_CurrentDirectory;  // what relative keys were taken against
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
// Of the look-up under way: the coarse wall clock, its number, and whether a
// name the listing lacks is asked again in a folder someone else is writing.
struct timespec g_WallNow;
uint64_t g_LookupSerial = 0;
bool g_Sure = true;
std::atomic<uint64_t> g_Generation{1};

DirIdentity IdentityOf(const struct stat& st);
void NoteStamps(const struct stat& st);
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
      NoteStamps(st);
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
  id.size = st.st_size;
  id.mtime = st.st_mtim;
  id.ctime = st.st_ctim;
  return id;
}

bool Fresh(const DirState& state, uint64_t generation, uint32_t now) {
  return state.isDirectory && state.checkedGeneration == generation &&
         osTimeDiff(now, state.checkedMs) < kOsListingRecheckMs;
}

bool Later(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Whole-second stamps leave the nanoseconds 0 (FAT, ext4 with small inodes).
bool FineStamps(const DirIdentity& id) { return id.mtime.tv_nsec != 0 || id.ctime.tv_nsec != 0; }

bool OwnLastChange(const DirState& state) { return state.own && state.ownIdentity == state.identity; }

// The devices seen to hand out finer stamps on demand (a handful at most).
std::vector<dev_t> g_FineOnDemand;
std::atomic<bool> g_CoarseStampsOnly{false};

bool FineOnDemand(dev_t device) {
  return !g_CoarseStampsOnly.load(std::memory_order_relaxed) &&
         std::find(g_FineOnDemand.begin(), g_FineOnDemand.end(), device) != g_FineOnDemand.end();
}

// A stamp ahead of the coarse clock, by less than one of its ticks, is a fine
// one handed out on demand: a coarse stamp is the clock's own value. (A
// stamp further ahead comes from another clock, a server's.)
void NoteStamps(const struct stat& st) {
  if (FineOnDemand(st.st_dev)) return;
  static const long tickNs = [] {
    struct timespec resolution = {0, 10000000};
    clock_getres(CLOCK_REALTIME_COARSE, &resolution);
    return resolution.tv_sec ? 999999999L : resolution.tv_nsec;
  }();
  struct timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  const long long ahead = (long long)(st.st_ctim.tv_sec - now.tv_sec) * 1000000000LL +
                          (st.st_ctim.tv_nsec - now.tv_nsec);
  if (ahead > 0 && ahead < tickNs) g_FineOnDemand.push_back(st.st_dev);
}

// wallNow: the coarse wall clock of this look-up.
bool Trusted(const DirState& state, const struct timespec& wallNow) {
  if (!state.isDirectory || !state.listed || !(state.listedIdentity == state.identity)) return false;
  const struct timespec& stamp = state.identity.mtime;
  if (state.listedAt.tv_sec - stamp.tv_sec >= kSettledSeconds) return true;
  const bool own = OwnLastChange(state);
  if (!FineStamps(state.identity)) {
    if (!own) return false;
  } else if (FineOnDemand(state.identity.device)) {
    return true;
  }
  if (Later(state.listedAt, stamp)) return true;
  // Begun on the tick of our own change: kept while that tick lasts, and a
  // later change stamped alike shows at the relisting.
  return own && !Later(wallNow, stamp);
}

// Changed by someone else in the last two seconds, on a file system whose
// stamps tell one change from the next.
bool Unsettled(const DirState& state, const struct timespec& wallNow) {
  return state.isDirectory && FineStamps(state.identity) && !OwnLastChange(state) &&
         wallNow.tv_sec - state.identity.mtime.tv_sec < kSettledSeconds;
}

std::string SystemPath(std::string_view key) { return key.empty() ? std::string(".") : std::string(key); }

uint64_t FineUs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

bool DueAgain(const DirState& state) {
  return state.unsettled && FineUs() - state.checkedUs >= kOsUnsettledRecheckUs;
}

void CheckByPath(std::string_view key, DirState* state, uint64_t generation, uint32_t now) {
  struct stat st;
  state->isDirectory = stat(SystemPath(key).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (state->isDirectory) NoteStamps(st);
  state->identity = state->isDirectory ? IdentityOf(st) : DirIdentity{};
  state->checkedGeneration = generation;
  state->checkedMs = now;
  state->unsettled = Unsettled(*state, g_WallNow);
  if (state->unsettled) state->checkedUs = FineUs();
  state->checkedSerial = g_LookupSerial;
}

DirState& Checked(std::string_view key, uint64_t generation, uint32_t now) {
  auto it = g_States.find(key);
  if (it == g_States.end()) it = g_States.emplace(std::string(key), DirState{}).first;
  DirState& state = it->second;
  if (!Fresh(state, generation, now) || DueAgain(state)) CheckByPath(key, &state, generation, now);
  return state;
}

std::atomic<uint64_t> g_Listings{0};

// The identity is the one checked before: a change made since then shows at
// the next check and lists again.
void Relist(std::string_view key, DirState* state) {
  g_Listings.fetch_add(1, std::memory_order_relaxed);
  clock_gettime(CLOCK_REALTIME_COARSE, &state->listedAt);
  state->names.Clear();
  state->listedIdentity = state->identity;
  DIR* dir = opendir(SystemPath(key).c_str());
  state->listed = dir != nullptr;
  if (dir) {
    while (dirent* entry = readdir(dir)) {
      const char* name = entry->d_name;
      if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
      state->names.Add(name);
    }
    closedir(dir);
  }
  state->names.Finish();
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

// The component in a folder's listing, taken again first when it cannot be
// trusted.
Listing::Found Answer(const std::string& path, std::string_view key, std::string_view component, DirState* state,
                      std::string_view* spelling) {
  if (!Trusted(*state, g_WallNow)) {
    // the exact name wins over any other spelling
    if (EntryExists(path)) return Listing::Found::kExact;
    Relist(key, state);
  }
  return state->names.Find(component, spelling);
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
  if (parent && DueAgain(state)) CheckByPath(key, &state, generation, now);
  if (used) *used = &state;
  if (!state.isDirectory) return false;
  std::string_view spelling;
  Listing::Found found = Answer(*path, key, component, &state, &spelling);
  if (found == Listing::Found::kNone && g_Sure && state.unsettled && state.checkedSerial != g_LookupSerial) {
    // Someone else is writing there: the miss stands only once the stamps
    // say nothing has changed since the listing.
    CheckByPath(key, &state, generation, now);
    if (!state.isDirectory) return false;
    found = Answer(*path, key, component, &state, &spelling);
  }
  switch (found) {
    case Listing::Found::kNone: return false;
    case Listing::Found::kExact: return true;
    case Listing::Found::kOther: break;
  }
  path->replace(at, std::string::npos, spelling);
  return true;
}

// osNativePath; *missing tells that the path is known not to exist, so the
// caller may spare the system call that would fail.
// sure: see g_Sure.
bool Resolve(const char* path, std::string* out, bool* missing, std::string* error, bool sure = true) {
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
  const size_t length = std::strlen(path);
  // From the end: the file part is short, the folders before it long.
  const char* lastSeparator = nullptr;
  for (const char* q = path + length; q > path;)
    if (IsSeparator(*--q)) {
      lastSeparator = q;
      break;
    }
  const std::string_view name(lastSeparator ? lastSeparator + 1 : path);
  const bool plainName = !name.empty() && name != "." && name != "..";
  std::string& result = *out;
  result.reserve(length + 1);
  std::lock_guard<std::mutex> lock(g_ListingLock);
  if (g_States.size() > kMaxListings) ForgetStates();
  if (!absolute) CheckCurrentDirectory();
  // Read before any check: a change made while we look makes the states
  // we keep stale at once.
  const uint64_t generation = g_Generation.load(std::memory_order_acquire);
  const uint32_t now = CoarseMs();
  clock_gettime(CLOCK_REALTIME_COARSE, &g_WallNow);
  ++g_LookupSerial;
  g_Sure = sure;
  const std::string_view folder(path, lastSeparator ? size_t(lastSeparator + 1 - path) : 0);
  if (lastSeparator && plainName && g_LastFolder.state && g_LastFolder.generation == generation &&
      Fresh(*g_LastFolder.state, generation, now) && folder == g_LastFolder.input) {
    result = g_LastFolder.native;
    const size_t at = result.size();
    result += name;
    DirState* known = g_LastFolder.state;
    const bool found = Lookup(&result, at > 1 ? at - 1 : at, at, false, &known, generation, now);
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
  *missing = !searching;
  return true;
}

// Converts for the file functions. A refused path is reported on stderr: the
// caller only sees -1 or false, and "file not found" would hide the reason.
bool Native(const char* path, std::string* out, bool* missing = nullptr, bool sure = true) {
  std::string error;
  bool ignored;
  if (Resolve(path, out, missing ? missing : &ignored, &error, sure)) return true;
  std::fprintf(stderr, "os: %s\n", error.c_str());
  errno = EINVAL;
  return false;
}

}  // namespace

uint64_t osListingsTaken() { return g_Listings.load(std::memory_order_relaxed); }

void osSetCoarseStampsOnly(bool on) { g_CoarseStampsOnly.store(on); }

bool osNativePath(const char* path, std::string* out, std::string* error) {
  bool missing;
  return Resolve(path, out, &missing, error);
}

// ---- files ----------------------------------------------------------------------

namespace {
int openRead(const char* path, bool sure) {
  std::string native;
  bool missing;
  if (!Native(path, &native, &missing, sure)) return -1;
  if (missing) {
    errno = ENOENT;
    return -1;
  }
  int fd;
  do fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}
}  // namespace

int osOpenRead(const char* path) { return openRead(path, true); }

int osOpenReadListed(const char* path) { return openRead(path, false); }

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
  // One temporary name per process: two programs saving the same file must not write into
  // one temporary file, nor rename it away under the other.
  const std::string temporary = native + ".new." + std::to_string(getpid());
  // A fresh file, never one that is there: one left by a crash is removed first (a link of
  // that name goes, not what it points at).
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
