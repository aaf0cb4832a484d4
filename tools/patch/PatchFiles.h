// The file plumbing of the patch tool: a buffered reader that says whether
// every read got all it asked for, a buffered writer that says whether every
// byte reached the disk, fresh temporary files, paths and the log.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mender {

constexpr int kChunkBytes = 1 << 20;

class FileReader {
 public:
  FileReader();
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool Open(const std::string& path);
  void Close();
  int64_t Size() const { return m_Size; }
  int64_t Position() const { return m_Position; }
  int64_t Left() const { return m_Size - m_Position; }
  bool Seek(int64_t position);
  // Exactly count bytes, or false.
  bool Read(void* out, int64_t count);
  bool ReadInt32(int32_t* out);

 private:
  bool Fill();

  int m_Descriptor = -1;
  int64_t m_Size = 0;
  int64_t m_Position = 0;  // of the next byte handed out
  std::vector<char> m_Buffer;
  int m_At = 0;
  int m_Have = 0;
};

class FileWriter {
 public:
  FileWriter();
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Takes over an open descriptor.
  void Attach(int descriptor);
  bool IsOpen() const { return m_Descriptor >= 0; }
  // False once any write has failed (and for every write after).
  bool Write(const void* data, int64_t count);
  bool WriteInt32(int32_t value);
  // Flushes and closes; false when anything was lost on the way.
  bool Close();
  int64_t Written() const { return m_Written; }

 private:
  bool Flush();

  int m_Descriptor = -1;
  bool m_Good = true;
  int64_t m_Written = 0;
  std::vector<char> m_Buffer;
  size_t m_Used = 0;
};

// A file written beside its target and renamed over it only once complete;
// deleted when it never gets there.
class FreshFile {
 public:
  ~FreshFile() { Discard(); }
  // A fresh temporary file beside target (createFreshFile, "TMP"); false (errno) when none
  // can be made.
  bool Create(const std::string& target);
  FileWriter& Writer() { return m_Writer; }
  const std::string& TemporaryPath() const { return m_Temp; }
  // Flushes and closes; false when anything was lost on the way.
  bool Finish() { return m_Writer.Close(); }
  // After Finish: renames it over the target.
  bool Replace();
  bool Commit() { return Finish() && Replace(); }
  void Discard();

 private:
  std::string m_Target;
  std::string m_Temp;
  FileWriter m_Writer;
};

// A new file beside target: target's stem with the extension, or stem.N.extension
// while that name is taken, so that no file already there is ever truncated.
// The descriptor and *path, or -1.
int createFreshFile(const std::string& target, const char* extension, std::string* path);

// The path in native form, absolute (taken from the current directory when relative).
std::string absolutePath(const std::string& path);
// Up to the last separator (without it); "." for a bare name.
std::string directoryOf(const std::string& path);
// The text after the last separator.
std::string fileNameOf(const std::string& path);
// The file name without its last extension.
std::string fileTitleOf(const std::string& path);
// The text after the last '.' of the file name; empty when none.
std::string extensionOf(const std::string& path);
// path with the extension of its file name replaced (added when none); ext without the dot.
std::string replaceExtension(const std::string& path, const char* ext);
// path with ".ext" added when its file name holds no '.'.
std::string addDefaultExtension(const std::string& path, const char* ext);
std::string upperCase(std::string text);

// A log that is a text file (appended to or rewritten) and, while echo is on,
// standard error too. Without a file the lines go to standard error alone.
class PatchLog {
 public:
  ~PatchLog();
  // An empty path keeps no file. False when the file cannot be opened (said on
  // standard error); the lines then reach standard error only.
  bool Open(const std::string& path, bool append);
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Close();

  // Where the lines are echoed; null for nowhere. Standard error at start.
  static void SetEcho(FILE* stream);

 private:
  FILE* m_File = nullptr;
};

}  // namespace mender
