// What the patch tool's tests share: the tool's core services started once a
// process, catalogs packed by kcat, the records of a patch file read apart
// from the tool's own reader, and runs of the real Mender2.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "MenderCore.h"
#include "PatchFiles.h"
#include "TestTemp.h"

extern char** environ;

namespace mendertest {

using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The names in a folder, sorted.
inline std::vector<std::string> listFolder(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A catalog written by kcat, the project's catalog tool, from the files given.
inline void packCatalog(const std::string& catalog, const Files& files) {
  std::string source = testMakeTempDir("files");
  ASSERT_FALSE(source.empty());
  std::string command = std::string(KESH_KCAT) + " '" + catalog + "'";
  for (const auto& [name, bytes] : files) {
    writeFile(source + "/" + name, bytes);
    command += " '" + source + "/" + name + "'";
  }
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::filesystem::remove_all(source);
}

inline int32_t int32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
  return int32_t(v);
}

inline void putInt32At(std::string* bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + size_t(i)] = char(uint32_t(value) >> (8 * i));
}

// A patch file's records, read by the format's own table.
struct PatchRecord {
  size_t codeAt;  // where its code lies in the file
  int32_t code;
  std::string name;  // code 0
  std::string data;  // code 1
};

struct PatchImage {
  std::string bytes;
  std::string title;
  int32_t fileCount = 0;
  int32_t expectedSize = 0;
  int32_t directoryLength = 0;
  std::vector<PatchRecord> records;

  explicit PatchImage(const std::string& path) : bytes(readFile(path)) {
    if (bytes.size() < 296) return;
    fileCount = int32At(bytes, 16);
    title = bytes.substr(28, 260).c_str();
    expectedSize = int32At(bytes, 288);
    directoryLength = int32At(bytes, 292);
    size_t at = 296 + size_t(directoryLength);
    for (int32_t i = 0; i < fileCount && at + 4 <= bytes.size(); ++i) {
      PatchRecord record{at, int32At(bytes, at), "", ""};
      at += 4;
      if (record.code == 0) {
        record.name = bytes.substr(at, 260).c_str();
        at += 260;
      } else {
        int32_t size = int32At(bytes, at);
        record.data = bytes.substr(at + 4, size_t(size));
        at += 4 + size_t(size);
      }
      records.push_back(record);
    }
  }
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> codes;
    for (const PatchRecord& record : records) codes.push_back(record.code);
    return codes;
  }
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// The real program in the folder given, its output kept.
inline RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& folder) {
  RunResult result;
  std::string capture = testMakeTempDir("run");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (capture + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (capture + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = readFile(capture + "/out");
  result.err = readFile(capture + "/err");
  std::filesystem::remove_all(capture);
  return result;
}

// The tool's core services for the whole test process.
class MenderCoreEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(coreInit(m_Core), 1);
    // The runs in the process keep their logs to their files.
    mender::PatchLog::SetEcho(nullptr);
  }
  void TearDown() override { coreShutdown(m_Core); }

 private:
  MenderCore m_Core;
};

}  // namespace mendertest
