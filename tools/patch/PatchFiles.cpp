/*
 * Gives the patch tool its disk access: buffered reading and writing over the os layer, temporary
 * files renamed over their targets, path handling and a log. Reads and writes are all or nothing
 * to the caller, so a short transfer comes back as false and not as a partial success. A FreshFile
 * goes through Create, Writer, Finish and Replace in that order; dropping out before the rename
 * deletes the temporary file and leaves the target alone. The logs share one echo stream, whatever
 * file each writes to.
 */
#include "PatchFiles.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "ByteOrder.h"
#include "os/Os.h"

namespace mender {

namespace {

FILE* g_Echo = stderr;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

size_t fileNameStart(const std::string& path) {
  size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? 0 : at + 1;
}

}  // namespace

// ---- reading ----------------------------------------------------------------------------

FileReader::FileReader() : m_Buffer(kChunkBytes) {}

FileReader::~FileReader() { Close(); }

bool FileReader::Open(const std::string& path) {
  Close();
  m_Descriptor = os::osOpenRead(path.c_str());
  if (m_Descriptor < 0) return false;
  m_Size = os::osIsPlainFile(m_Descriptor) ? os::osFileSize(m_Descriptor) : -1;
  if (m_Size < 0) {
    // errno is set after Close, whose own system call could overwrite it. A folder and a file
    // whose size can't be read both end here.
    Close();
    errno = EISDIR;
    return false;
  }
  return true;
}

void FileReader::Close() {
  if (m_Descriptor >= 0) os::osClose(m_Descriptor);
  m_Descriptor = -1;
  m_Size = 0;
  m_Position = 0;
  m_At = m_Have = 0;
}

// The buffered bytes belong to the old place, so they are dropped even for a short move. The end
// itself is a valid position; beyond it is refused.
bool FileReader::Seek(int64_t position) {
  if (m_Descriptor < 0 || position < 0 || position > m_Size) return false;
  m_At = m_Have = 0;
  if (os::osSeek(m_Descriptor, position, 0) != position) return false;
  m_Position = position;
  return true;
}

bool FileReader::Fill() {
  int n = os::osRead(m_Descriptor, m_Buffer.data(), uint32_t(m_Buffer.size()));
  m_At = 0;
  m_Have = n > 0 ? n : 0;
  return m_Have > 0;
}

// A request beyond the end fails before a byte is copied. Otherwise the buffer is emptied first
// and the rest follows: with 4 bytes buffered, a read of 1,500,004 takes those 4, then 1,500,000
// straight into out, since that is at least the 1,048,576 of the buffer. A failure later on leaves
// out partly filled.
bool FileReader::Read(void* out, int64_t count) {
  if (m_Descriptor < 0 || count < 0 || count > Left()) return false;
  char* to = static_cast<char*>(out);
  while (count > 0) {
    if (m_At == m_Have) {
      // A large block goes straight to the caller.
      if (count >= int64_t(m_Buffer.size())) {
        int want = count > (1 << 30) ? (1 << 30) : int(count);
        int got = os::osRead(m_Descriptor, to, uint32_t(want));
        if (got != want) return false;
        to += got;
        count -= got;
        m_Position += got;
        continue;
      }
      if (!Fill()) return false;
    }
    int n = count < m_Have - m_At ? int(count) : m_Have - m_At;
    std::memcpy(to, m_Buffer.data() + m_At, size_t(n));
    m_At += n;
    to += n;
    count -= n;
    m_Position += n;
  }
  return true;
}

bool FileReader::ReadInt32(int32_t* out) {
  uint8_t bytes[4];
  if (!Read(bytes, 4)) return false;
  *out = static_cast<int32_t>(getLE32(bytes));
  return true;
}

// ---- writing ----------------------------------------------------------------------------

FileWriter::FileWriter() : m_Buffer(kChunkBytes) {}

// Closes without flushing: bytes still in the buffer are lost unless Close ran first.
FileWriter::~FileWriter() {
  if (m_Descriptor >= 0) os::osClose(m_Descriptor);
}

void FileWriter::Attach(int descriptor) {
  if (m_Descriptor >= 0) os::osClose(m_Descriptor);
  m_Descriptor = descriptor;
  m_Good = descriptor >= 0;
  m_Written = 0;
  m_Used = 0;
}

bool FileWriter::Flush() {
  if (m_Used == 0) return m_Good;
  // Once a write has failed the later ones are skipped, so no bytes land after a gap.
  if (m_Good) m_Good = os::osWrite(m_Descriptor, m_Buffer.data(), uint32_t(m_Used)) == int(m_Used);
  m_Used = 0;
  return m_Good;
}

bool FileWriter::Write(const void* data, int64_t count) {
  if (!m_Good || m_Descriptor < 0 || count < 0) return m_Good = false;
  const char* from = static_cast<const char*>(data);
  m_Written += count;
  // Buffered bytes go out first to keep the order. A block of exactly the buffer's size arriving
  // at an empty buffer needs no flush and still takes the direct path below.
  if (m_Used + size_t(count) > m_Buffer.size() && !Flush()) return false;
  if (size_t(count) >= m_Buffer.size()) {
    while (count > 0 && m_Good) {
      int n = count > (1 << 30) ? (1 << 30) : int(count);
      m_Good = os::osWrite(m_Descriptor, from, uint32_t(n)) == n;
      from += n;
      count -= n;
    }
    return m_Good;
  }
  std::memcpy(m_Buffer.data() + m_Used, from, size_t(count));
  m_Used += size_t(count);
  return true;
}

bool FileWriter::WriteInt32(int32_t value) {
  uint8_t bytes[4];
  putLE32(bytes, static_cast<uint32_t>(value));
  return Write(bytes, 4);
}

bool FileWriter::Close() {
  if (m_Descriptor < 0) return false;
  bool ok = Flush();
  // osClose stands first in the expression so that the descriptor is released even when the flush
  // failed.
  ok = os::osClose(m_Descriptor) == 0 && ok;
  m_Descriptor = -1;
  return ok;
}

bool FreshFile::Create(const std::string& target) {
  m_Target = target;
  int descriptor = createFreshFile(m_Target, "TMP", &m_Temp);
  if (descriptor < 0) {
    // createFreshFile also names the path it failed on; forgetting it keeps Discard from deleting
    // a file that was not created here.
    m_Temp.clear();
    return false;
  }
  m_Writer.Attach(descriptor);
  return true;
}

bool FreshFile::Replace() {
  if (m_Temp.empty() || !os::osReplaceFile(m_Temp.c_str(), m_Target.c_str())) return false;
  // With no temporary name left, the destructor's Discard does nothing; after a failed rename the
  // name stays and the file is deleted there.
  m_Temp.clear();
  return true;
}

void FreshFile::Discard() {
  if (m_Temp.empty()) return;
  if (m_Writer.IsOpen()) m_Writer.Close();
  os::osDeleteFile(m_Temp.c_str());
  m_Temp.clear();
}

// ---- names --------------------------------------------------------------------------------

int createFreshFile(const std::string& target, const char* extension, std::string* path) {
  // For players/update.PAT and TMP the names tried are players/update.TMP, players/update.1.TMP
  // and so on up to players/update.99.TMP. The empty extension leaves a dot at the end, removed on
  // the next line.
  std::string stem = replaceExtension(target, "");
  if (!stem.empty() && stem.back() == '.') stem.pop_back();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + (attempt ? "." + std::to_string(attempt) : "") + "." + extension;
    int descriptor = os::osCreateNew(name.c_str());
    if (descriptor >= 0) {
      *path = name;
      return descriptor;
    }
    if (errno != EEXIST) {
      *path = name;
      return -1;
    }
  }
  *path = stem + "." + extension;
  errno = EEXIST;
  return -1;
}

std::string absolutePath(const std::string& path) {
  std::string native;
  if (!os::osNativePath(path.c_str(), &native)) return path;
  if (!native.empty() && native[0] == '/') return native;
  std::string current = os::osGetCurrentDirectory();
  if (native.rfind("./", 0) == 0) native.erase(0, 2);
  if (native == ".") return current;
  return current + (current.empty() || current.back() == '/' ? "" : "/") + native;
}

std::string directoryOf(const std::string& path) {
  size_t start = fileNameStart(path);
  if (start == 0) return ".";
  if (start == 1) return path.substr(0, 1);
  return path.substr(0, start - 1);
}

std::string fileNameOf(const std::string& path) { return path.substr(fileNameStart(path)); }

std::string fileTitleOf(const std::string& path) {
  std::string name = fileNameOf(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string extensionOf(const std::string& path) {
  std::string name = fileNameOf(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string replaceExtension(const std::string& path, const char* ext) {
  size_t start = fileNameStart(path);
  size_t dot = path.rfind('.');
  // A dot in a folder name is no extension: "v1.2/update" with PAT becomes "v1.2/update.PAT".
  std::string stem = dot == std::string::npos || dot < start ? path : path.substr(0, dot);
  return stem + "." + ext;
}

std::string addDefaultExtension(const std::string& path, const char* ext) {
  if (path.empty() || isSeparator(path.back())) return path;
  if (fileNameOf(path).find('.') != std::string::npos) return path;
  return path + "." + ext;
}

std::string upperCase(std::string text) {
  // ASCII letters only, whatever the locale; other bytes pass unchanged.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

// ---- the log ------------------------------------------------------------------------------

PatchLog::~PatchLog() { Close(); }

bool PatchLog::Open(const std::string& path, bool append) {
  Close();
  if (path.empty()) return true;
  std::string native;
  if (os::osNativePath(path.c_str(), &native)) m_File = std::fopen(native.c_str(), append ? "a" : "w");
  if (!m_File && g_Echo)
    std::fprintf(g_Echo, "Mender2: cannot write the log %s: %s\n", path.c_str(), std::strerror(errno));
  return m_File != nullptr;
}

void PatchLog::Printf(const char* format, ...) {
  va_list args;
  if (m_File) {
    va_start(args, format);
    std::vfprintf(m_File, format, args);
    va_end(args);
  }
  if (g_Echo) {
    // vfprintf uses up the argument list, so the echo starts it anew.
    va_start(args, format);
    std::vfprintf(g_Echo, format, args);
    va_end(args);
  }
}

void PatchLog::Close() {
  if (m_File) std::fclose(m_File);
  m_File = nullptr;
}

void PatchLog::SetEcho(FILE* stream) { g_Echo = stream; }

}  // namespace mender
