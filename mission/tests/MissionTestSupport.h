// What the mission core's tests share: the real core services (memory, files, random numbers,
// the debug output the refusals go to), a folder of the test's own for the data files, and
// small fakes of the object manager (side words and flag masks), the terrain engine (one
// terrain in the test folder) and the type lists of the aircraft and ground modules.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "MissionGlobals.h"
#include "NullFakes.h"
#include "Text.h"
#include "TestTemp.h"
#include "core/CoreServices.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"

namespace missiontest {

constexpr int kFriendly = 0x100;
constexpr int kEnemy = 0x200;
constexpr int kNeutral = 0x400;

// Side words and flag names as the object manager answers them.
class FakeOBJ : public NullOBJ {
 public:
  int objGetNamedValue(const char* name) override {
    static const std::map<std::string, int> values = {
        {"FRIENDLY", kFriendly}, {"ENEMY", kEnemy}, {"NEUTRAL", kNeutral}, {"AIR", 0x1},  {"GROUND", 0x2},
        {"MISSILE", 0x4},        {"ASLEEP", 0x8},   {"TARGETABLE", 0x10},  {"AWAKE", 0x20}};
    std::string upper = name ? name : "";
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    auto it = values.find(upper);
    return it == values.end() ? 0 : it->second;
  }
};

// One terrain whose files lie in the given folder.
class FakeTER : public NullTER {
 public:
  int terSelectTerrain(const char* name) override {
    selected.push_back(name ? name : "");
    return 1;
  }
  const TerrainInfo* terGetTerrainInfo(const TerrainInfo** out) override {
    if (out) *out = &info;
    return &info;
  }
  void SetFiles(const std::string& folder, const char* targets, const char* types, const char* front) {
    info = TerrainInfo{};
    strCopy(info.folder, folder.c_str(), sizeof info.folder);
    strCopy(info.targetsFile, targets, sizeof info.targetsFile);
    strCopy(info.targetTypesFile, types, sizeof info.targetTypesFile);
    strCopy(info.frontLineFile, front, sizeof info.frontLineFile);
  }
  TerrainInfo info{};
  std::vector<std::string> selected;
};

// A type list of names only: the ground module's list as the mission core asks it.
class FakeGroundTypes : public LandunitTypeListClass {
 public:
  int GetCount() override { return static_cast<int>(names.size()); }
  const char* GetFullName(int i) override { return GetName(i); }
  const char* GetName(int i) override { return i >= 0 && i < GetCount() ? names[i].c_str() : nullptr; }
  int FindIndex(const char* name) override {
    asked.push_back(name ? name : "");
    for (int i = 0; i < GetCount(); ++i)
      if (strEqual(names[i].c_str(), name, 0)) return i;
    return -1;
  }
  int GetType(int i, LandunitTypeClass** out) override {
    // The record is the module's own: a non-null token stands for it.
    bool ok = i >= 0 && i < GetCount();
    if (out) *out = ok ? reinterpret_cast<LandunitTypeClass*>(&names[i]) : nullptr;
    return ok;
  }
  int FindType(const char* name, LandunitTypeClass** out) override { return GetType(FindIndex(name), out); }
  const char* GetIniFileName() override { return "Landunit.ini"; }
  void Reload() override {}
  void MarkUsed(int) override {}
  void LoadMarked() override {}
  int LoadForObject(LandunitCreationRecord*) override { return 0; }
  std::vector<std::string> names;
  std::vector<std::string> asked;
};

inline void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The core services and the module-wide values of the mission core, reset for every test.
class MissionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    g_Mission = MissionGlobals{};
    g_Mission.obj = &obj;
    g_Mission.ter = &ter;
    g_Mission.groundTypes = &groundTypes;
    g_Mission.friendly = kFriendly;
    g_Mission.enemy = kEnemy;
    g_Mission.neutral = kNeutral;
    g_Mission.sideMask = kFriendly | kEnemy | kNeutral;
  }
  void TearDown() override {
    g_Mission = MissionGlobals{};
    coreShutdown(core);
  }
  std::string Path(const std::string& name) const { return dir.File(name); }
  void Write(const std::string& name, const std::string& text) const { writeFile(dir.File(name), text); }
  bool Logged(const std::string& part) const {
    for (const auto& l : capture.lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  CoreServices core;
  DebugCapture capture;
  TestTempDir dir{"mission"};
  FakeOBJ obj;
  FakeTER ter;
  FakeGroundTypes groundTypes;
};

}  // namespace missiontest
