// Paths, files and directories over POSIX. The system's path texts come from
// data written on a case-insensitive platform, so each component is matched
// against its directory when the exact name is missing.
#include "os/Os.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>

namespace os {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A directory's names by their lower-case spelling. Data folders do not change
// during a run while look-ups of names that live in catalogs miss on disk over
// and over, so listings are kept and checked against the directory's change
// time. A directory changed in the last two seconds is listed afresh: its
// time stamp may not yet tell a second change from the first.
struct DirListing {
  struct timespec mtime = {};
  ino_t inode = 0;
  std::unordered_map<std::string, std::string> byLower;
};

std::mutex g_ListingLock;
std::unordered_map<std::string, DirListing> g_Listings;
constexpr size_t kMaxListings = 512;

std::string LowerText(const char* text) {
  std::string s(text);
  for (char& c : s) c = Lower(c);
  return s;
}

void ListNoCase(const std::string& directory, DirListing* listing) {
  listing->byLower.clear();
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    // When several spellings match, the first in byte order, so the choice
    // does not depend on the order the file system lists them in.
    auto [it, added] = listing->byLower.try_emplace(LowerText(entry->d_name), entry->d_name);
    if (!added && std::strcmp(entry->d_name, it->second.c_str()) < 0) it->second = entry->d_name;
  }
  closedir(dir);
}

bool RecentlyChanged(const struct timespec& mtime) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - mtime.tv_sec < 2;
}

// The entry of `directory` that equals `name` without regard to case.
bool FindNoCase(const std::string& directory, const std::string& name, std::string* found) {
  const std::string key = directory.empty() ? "." : directory;
  struct stat st;
  if (stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::lock_guard<std::mutex> lock(g_ListingLock);
  if (g_Listings.size() > kMaxListings) g_Listings.clear();
  DirListing& listing = g_Listings[key];
  bool current = listing.inode == st.st_ino && listing.mtime.tv_sec == st.st_mtim.tv_sec &&
                 listing.mtime.tv_nsec == st.st_mtim.tv_nsec && !RecentlyChanged(st.st_mtim);
  if (!current) {
    ListNoCase(key, &listing);
    listing.inode = st.st_ino;
    listing.mtime = st.st_mtim;
  }
  auto it = listing.byLower.find(LowerText(name.c_str()));
  if (it == listing.byLower.end()) return false;
  *found = it->second;
  return true;
}

// Converts for the file functions. A refused path is reported on stderr: the
// caller only sees -1 or false, and "file not found" would hide the reason.
bool Native(const char* path, std::string* out) {
  std::string error;
  if (osNativePath(path, out, &error)) return true;
  std::fprintf(stderr, "os: %s\n", error.c_str());
  errno = EINVAL;
  return false;
}

}  // namespace

bool osNativePath(const char* path, std::string* out, std::string* error) {
  out->clear();
  if (!path || !*path) {
    if (error) *error = "empty path";
    return false;
  }
  if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':') {
    if (error) *error = std::string("drive letters are not supported: \"") + path + "\"";
    return false;
  }

  // Most names are spelled as they are on disk: one look-up settles them.
  std::string direct;
  for (const char* c = path; *c; ++c) {
    if (!IsSeparator(*c))
      direct += *c;
    else if (direct.empty() || direct.back() != '/')
      direct += '/';
  }
  if (EntryExists(direct)) {
    *out = std::move(direct);
    return true;
  }

  std::string result;
  if (IsSeparator(path[0])) result = "/";
  // Once a component is missing nothing below it can exist, so stop looking.
  bool searching = true;
  const char* p = path;
  while (*p) {
    while (IsSeparator(*p)) ++p;
    const char* start = p;
    while (*p && !IsSeparator(*p)) ++p;
    if (p == start) break;
    std::string component(start, p);
    std::string directory = result;
    if (!result.empty() && result.back() != '/') result += '/';
    if (searching && component != "." && component != "..") {
      std::string found;
      if (EntryExists(result + component)) {
        // the exact name wins over any other spelling
      } else if (FindNoCase(directory, component, &found)) {
        component = found;
      } else {
        searching = false;
      }
    }
    result += component;
  }
  if (IsSeparator(p[-1]) && !result.empty() && result.back() != '/') result += '/';
  *out = std::move(result);
  return true;
}

// ---- files ----------------------------------------------------------------------

int osOpenRead(const char* path) {
  std::string native;
  if (!Native(path, &native)) return -1;
  int fd;
  do fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int osCreateWrite(const char* path) {
  std::string native;
  if (!Native(path, &native)) return -1;
  int fd;
  do fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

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
  return Native(path, &native) && unlink(native.c_str()) == 0;
}

bool osMoveFile(const char* from, const char* to) {
  std::string source, target;
  if (!Native(from, &source) || !Native(to, &target)) return false;
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot rename without replacing: link fails atomically
  // when the target exists, which a check followed by rename would not.
  if (link(source.c_str(), target.c_str()) != 0) return false;
  if (unlink(source.c_str()) != 0) {
    unlink(target.c_str());
    return false;
  }
  return true;
}

bool osReplaceFile(const char* from, const char* to) {
  std::string source, target;
  return Native(from, &source) && Native(to, &target) && rename(source.c_str(), target.c_str()) == 0;
}

bool osFileExists(const char* path) {
  std::string native;
  struct stat st;
  return Native(path, &native) && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ---- directories ------------------------------------------------------------------

bool osCreateDirectory(const char* path) {
  std::string native;
  return Native(path, &native) && mkdir(native.c_str(), 0777) == 0;
}

bool osDirectoryExists(const char* path) {
  std::string native;
  struct stat st;
  return Native(path, &native) && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool osChangeDirectory(const char* path) {
  std::string native;
  return Native(path, &native) && chdir(native.c_str()) == 0;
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
