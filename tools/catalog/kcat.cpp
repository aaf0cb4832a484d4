// kcat: packs files into a catalog (.cat).
//
//   kcat OUTPUT.cat FILE...      (an argument @LIST names a file of paths, one a line)
//
// Layout, all integers 32-bit little-endian: "CAT" and a zero byte, 12 zero
// bytes, the file count, the extension count, the size of all file data; then
// per file its data offset, its name length counting the zero, the name and the
// zero; then per extension its length counting the zero, the text and the zero;
// then the file data in directory order without gaps. Names carry no
// directories. The directory is sorted by upper-cased name in byte order, which
// keeps the reader's name tree shallow.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "os/Os.h"

namespace {

constexpr int kMaxNameLength = 258;  // the length with its zero stays below 260
constexpr int kHeaderBytes = 28;

struct Entry {
  std::string path;   // as given
  std::string name;   // file part, as written
  std::string key;    // upper-cased file part
  int64_t size = 0;
};

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

std::string FilePart(const std::string& path) {
  size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string Extension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

void PutInt32(std::vector<unsigned char>& out, int64_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void PutText(std::vector<unsigned char>& out, const std::string& text) {
  PutInt32(out, int64_t(text.size()) + 1);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

bool ReadList(const char* listPath, std::vector<std::string>* paths) {
  int fd = os::osOpenRead(listPath);
  std::string text;
  char chunk[4096];
  int n = 0;
  while (fd >= 0 && (n = os::osRead(fd, chunk, sizeof chunk)) > 0) text.append(chunk, size_t(n));
  if (fd >= 0) os::osClose(fd);
  if (fd < 0 || n < 0) {
    std::fprintf(stderr, "kcat: cannot read the list %s\n", listPath);
    return false;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string path = text.substr(start, end - start);
    while (!path.empty() && path.back() == '\r') path.pop_back();
    if (!path.empty()) paths->push_back(path);
    start = end + 1;
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t bytes) {
  return os::osWrite(fd, data, uint32_t(bytes)) == int(bytes);
}

// Copies exactly size bytes of the file; a file that changed size meanwhile fails.
bool CopyData(int out, const Entry& entry, std::vector<char>& buffer) {
  int in = os::osOpenRead(entry.path.c_str());
  if (in < 0) {
    std::fprintf(stderr, "kcat: cannot open %s\n", entry.path.c_str());
    return false;
  }
  int64_t left = entry.size;
  bool ok = true;
  while (ok && left > 0) {
    int want = int(std::min<int64_t>(left, int64_t(buffer.size())));
    int got = os::osRead(in, buffer.data(), uint32_t(want));
    ok = got == want && WriteAll(out, buffer.data(), size_t(got));
    left -= want;
  }
  char extra;
  if (ok && os::osRead(in, &extra, 1) != 0) ok = false;
  os::osClose(in);
  if (!ok) std::fprintf(stderr, "kcat: %s changed while it was packed, or cannot be written\n", entry.path.c_str());
  return ok;
}

int Usage() {
  std::fprintf(stderr, "usage: kcat OUTPUT.cat FILE... (@LIST reads paths from a file, one a line)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string output = argv[1];
  std::vector<std::string> paths;
  for (int i = 2; i < argc; ++i) {
    if (argv[i][0] == '@') {
      if (!ReadList(argv[i] + 1, &paths)) return 1;
    } else {
      paths.push_back(argv[i]);
    }
  }

  std::vector<Entry> entries;
  std::set<std::string> keys;
  int64_t total = 0;
  for (const std::string& path : paths) {
    Entry entry;
    entry.path = path;
    entry.name = FilePart(path);
    entry.key = Upper(entry.name);
    if (entry.name.empty() || entry.name.size() > size_t(kMaxNameLength)) {
      std::fprintf(stderr, "kcat: %s: the file name must have 1 to %d characters\n", path.c_str(), kMaxNameLength);
      return 1;
    }
    if (!keys.insert(entry.key).second) {
      std::fprintf(stderr, "kcat: %s: a file of that name (in any case) is packed already\n", path.c_str());
      return 1;
    }
    int fd = os::osOpenRead(path.c_str());
    if (fd < 0 || !os::osFileExists(path.c_str())) {
      if (fd >= 0) os::osClose(fd);
      std::fprintf(stderr, "kcat: cannot open %s\n", path.c_str());
      return 1;
    }
    entry.size = os::osFileSize(fd);
    os::osClose(fd);
    total += entry.size;
    entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

  std::set<std::string> extensions;
  for (const Entry& entry : entries) extensions.insert(Upper(Extension(entry.name)));

  int64_t directory = kHeaderBytes;
  for (const Entry& entry : entries) directory += 8 + int64_t(entry.name.size()) + 1;
  for (const std::string& extension : extensions) directory += 4 + int64_t(extension.size()) + 1;
  if (directory + total > INT32_MAX) {
    std::fprintf(stderr, "kcat: %s would exceed 2 GB, the most a catalog can address\n", output.c_str());
    return 1;
  }

  std::vector<unsigned char> head;
  head.insert(head.end(), {'C', 'A', 'T', 0});
  head.insert(head.end(), 12, 0);
  PutInt32(head, int64_t(entries.size()));
  PutInt32(head, int64_t(extensions.size()));
  PutInt32(head, total);
  int64_t offset = directory;
  for (const Entry& entry : entries) {
    PutInt32(head, offset);
    PutText(head, entry.name);
    offset += entry.size;
  }
  for (const std::string& extension : extensions) PutText(head, extension);

  // Written aside and renamed over the target, so a failed run leaves no half catalog.
  const std::string temporary = output + ".tmp";
  int out = os::osCreateWrite(temporary.c_str());
  if (out < 0) {
    std::fprintf(stderr, "kcat: cannot create %s\n", temporary.c_str());
    return 1;
  }
  std::vector<char> buffer(1 << 20);
  bool ok = WriteAll(out, head.data(), head.size());
  for (size_t i = 0; ok && i < entries.size(); ++i) ok = CopyData(out, entries[i], buffer);
  ok = os::osClose(out) == 0 && ok;
  if (!ok || !os::osReplaceFile(temporary.c_str(), output.c_str())) {
    os::osDeleteFile(temporary.c_str());
    std::fprintf(stderr, "kcat: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
