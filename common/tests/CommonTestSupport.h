// Fakes of the core interfaces the common library calls, and small helpers
// to build INI objects and read the generated reference tables.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <algorithm>

#include "IniFile.h"
#include "RecordingDebug.h"
#include "Shell.h"

namespace commontest {

// malloc-backed MEM that can be told to fail. It never allocates itself: the
// test's own new ends up here.
class TestMemory final : public MEMInterface {
 public:
  void* memAlloc(size_t size, int, int, const char*) override {
    if (size == 0) return nullptr;
    if (failNext > 0) {
      --failNext;
      return nullptr;
    }
    ++live;
    ++allocations;
    largest = std::max(largest, size);
    return malloc(size);
  }
  void memFree(void* block) override {
    if (!block) return;
    --live;
    free(block);
  }
  void memReleaseModule(const char*) override {}
  void memCompact() override {}
  void memCheckpoint(const char*) override {}

  long live = 0;
  long allocations = 0;  // every block handed out
  size_t largest = 0;    // bytes of the largest
  int failNext = 0;
};

using TestDebug = RecordingDebug;

inline TestMemory& memory() {
  static TestMemory* m = new (malloc(sizeof(TestMemory))) TestMemory;
  return *m;
}

inline TestDebug& debug() {
  static TestDebug d;
  return d;
}

// Installs MEM and DBG; every test starts with no messages.
class CommonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memory().failNext = 0;
    shellSetMemoryInterface(&memory());
    shellSetDebugInterface(&debug());
    debug().lines.clear();
  }
  void TearDown() override {
    memory().failNext = 0;
    debug().lines.clear();
  }
};

using IniEntries = std::vector<std::tuple<std::string, std::string, std::string>>;

// An INI object built in memory from (section, key, text) triples, as a file
// with those lines would load.
inline std::unique_ptr<IniFileClass> makeIni(const IniEntries& entries) {
  auto ini = std::make_unique<IniFileClass>("common_test.ini", 0, 1, 1 << 16);
  for (const auto& [section, key, text] : entries) ini->SetString(section.c_str(), key.c_str(), text.c_str());
  return ini;
}

// The lines of a generated reference table, split at white space (or tabs
// only, for tables whose texts hold spaces).
inline std::vector<std::vector<std::string>> readReference(const char* name, char separator = 0) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream file(std::string(COMMON_REFERENCE_DIR) + "/" + name);
  EXPECT_TRUE(file.good()) << "missing reference table " << name;
  std::string line;
  while (std::getline(file, line)) {
    std::vector<std::string> fields;
    if (separator) {
      std::stringstream in(line);
      std::string field;
      while (std::getline(in, field, separator)) fields.push_back(field);
    } else {
      std::istringstream in(line);
      std::string field;
      while (in >> field) fields.push_back(field);
    }
    if (!fields.empty()) rows.push_back(std::move(fields));
  }
  return rows;
}

}  // namespace commontest
