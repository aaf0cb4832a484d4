// What the mission core's tests share: the real core services (memory, files, random numbers,
// the debug output the refusals go to), a folder of the test's own for the data files, and
// small fakes of the object manager (side words and flag masks), the terrain engine (one
// terrain in the test folder) and the type lists of the aircraft and ground modules.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "IniFile.h"
#include "MissionGlobals.h"
#include "NullFakes.h"
#include "Shell.h"
#include "Text.h"
#include "TestTemp.h"
#include "core/CoreServices.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/menuitems.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"
#include "interfaces/weapons.h"

namespace missiontest {

// A list item as the menu framework's list field behaves: the first string becomes the
// selection, selections are clamped.
class RecordingList : public ListFieldItemClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int) override { return 1; }
  int IsEnabled() override { return 1; }
  int SetEnabled(int) override { return 1; }
  void Clear() override {
    texts.clear();
    selection = -1;
  }
  int GetCount() override { return static_cast<int>(texts.size()); }
  void AddString(const char* text) override {
    texts.emplace_back(text);
    if (selection < 0) selection = 0;
  }
  void InsertString(const char* text, int index) override {
    index = std::clamp(index, 0, GetCount());
    texts.insert(texts.begin() + index, text);
    if (selection < 0)
      selection = 0;
    else if (selection >= index)
      ++selection;
  }
  int FindString(const char*, int, int) override { return -1; }
  void RemoveString(int index) override {
    if (index < 0 || index >= GetCount()) return;
    texts.erase(texts.begin() + index);
    if (selection >= GetCount()) selection = GetCount() - 1;
  }
  void SetSelection(int index) override { selection = texts.empty() ? -1 : std::clamp(index, 0, GetCount() - 1); }
  int GetSelection() override { return selection; }
  int GetSelectedText(char* buffer, int length) override {
    if (selection < 0) return 0;
    strCopy(buffer, texts[static_cast<size_t>(selection)].c_str(), length);
    return 1;
  }
  std::vector<std::string> texts;
  int selection = -1;
};


constexpr int kFriendly = 0x100;
constexpr int kEnemy = 0x200;
constexpr int kNeutral = 0x400;

// Side words, flag names, class ids and type lists as the object manager answers them.
class FakeOBJ : public NullOBJ {
 public:
  int objGetClassID(const char* name) override {
    for (size_t i = 0; i < classes.size(); ++i)
      if (strEqual(classes[i].c_str(), name, 0)) return static_cast<int>(i);
    return -1;
  }
  int objGetGroupID(const char* name) override { return 100 + objGetClassID(name); }
  void** objGetTypeList(int classId, void** out) override {
    if (!out) return out;
    *out = classId >= 0 && classId < static_cast<int>(lists.size()) ? lists[classId] : nullptr;
    return out;
  }
  void objSetPlayerObjectID(int id) override { playerIds.push_back(id); }
  std::vector<std::string> classes = {"Jetbody", "Landunit", "Rocketunit", "Gunround"};
  std::vector<void*> lists = {nullptr, nullptr, nullptr, nullptr};
  std::vector<int> playerIds;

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
  const char* terGetTerrainName(int index) override { return index == 0 ? "Harjuranta" : nullptr; }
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
  // The season of every date; none while its folder is empty.
  const TerrainSeason* terGetSeasonRecord(const DateClass*) override {
    return season.textureFolder[0] ? &season : nullptr;
  }
  TerrainInfo info{};
  TerrainSeason season{};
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
  // Records of the names, made on demand: a zeroed record with its name and no folder.
  int GetType(int i, LandunitTypeClass** out) override {
    bool ok = i >= 0 && i < GetCount();
    if (ok && records.size() != names.size()) {
      records.assign(names.size(), LandunitTypeClass{});
      for (size_t n = 0; n < names.size(); ++n) strCopy(records[n].name, names[n].c_str(), sizeof records[n].name);
    }
    if (out) *out = ok ? &records[static_cast<size_t>(i)] : nullptr;
    return ok;
  }
  std::vector<LandunitTypeClass> records;
  int FindType(const char* name, LandunitTypeClass** out) override { return GetType(FindIndex(name), out); }
  const char* GetIniFileName() override { return "Landunit.ini"; }
  void Reload() override {}
  void MarkUsed(int) override {}
  void LoadMarked() override {}
  int LoadForObject(LandunitCreationRecord*) override { return 0; }
  std::vector<std::string> names;
  std::vector<std::string> asked;
};

// Aircraft types by name, each with a nation, a full name and a loading screen.
class FakeAircraftTypes : public JetbodyTypeListClass {
 public:
  void Add(const char* name, const char* nation) {
    auto type = std::make_unique<AircraftTypeInfo>();
    *type = AircraftTypeInfo{};
    type->index = GetCount();
    strCopy(type->name, name, sizeof type->name);
    strCopy(type->fullName, (std::string(name) + " full").c_str(), sizeof type->fullName);
    strCopy(type->mission.nationName, nation, sizeof type->mission.nationName);
    types.push_back(std::move(type));
  }
  int GetCount() override { return static_cast<int>(types.size()); }
  const char* GetFullName(int i) override { return Valid(i) ? types[i]->fullName : nullptr; }
  const char* GetShortName(int i) override { return GetName(i); }
  const char* GetName(int i) override { return Valid(i) ? types[i]->name : nullptr; }
  int FindIndex(const char* name) override {
    for (int i = 0; i < GetCount(); ++i)
      if (strEqual(types[i]->name, name, 0)) return i;
    return -1;
  }
  int GetType(int i, AircraftTypeInfo** out) override {
    if (out) *out = Valid(i) ? types[i].get() : nullptr;
    return Valid(i);
  }
  int FindType(const char* name, AircraftTypeInfo** out) override { return GetType(FindIndex(name), out); }
  const char* GetIniFileName() override { return "Jetbody.ini"; }
  void Reload(int, const char*) override {}
  int HasCockpit(int) override { return 1; }
  int TestTypeFlag(int, int, int) override { return 0; }
  int IsAvailableAt(int, const int*) override { return 1; }
  const char* GetHangarPath(int) override { return nullptr; }
  const char* GetLoadoutFilePath(int i) override { return Valid(i) && !loadoutPath.empty() ? loadoutPath.c_str() : nullptr; }
  const char* GetLoadingScreenPath(int i) override {
    m_Path = Valid(i) ? std::string("Screens\\") + types[i]->name + ".bmp" : "";
    return Valid(i) ? m_Path.c_str() : nullptr;
  }
  void MarkUsed(int) override {}
  void LoadMarked() override {}
  int LoadForObject(AircraftCreationRecord*) override { return 0; }
  void ReleaseLoaded() override { ++released; }
  bool Valid(int i) const { return i >= 0 && i < static_cast<int>(types.size()); }
  std::vector<std::unique_ptr<AircraftTypeInfo>> types;
  int released = 0;
  std::string loadoutPath;  // every type's loadout file; none when empty

 private:
  std::string m_Path;
};

// Draws from a script of fractions in [0, 1), taken in turn and then from the start again;
// installed as the shell's RND for as long as it lives.
class ScriptedRND : public RNDInterface {
 public:
  explicit ScriptedRND(std::vector<float> script) : fractions(std::move(script)) {
    m_Saved = g_Shell.rnd;
    g_Shell.rnd = this;
  }
  ~ScriptedRND() { g_Shell.rnd = m_Saved; }
  ScriptedRND(const ScriptedRND&) = delete;
  ScriptedRND& operator=(const ScriptedRND&) = delete;
  void rndSetSeed(uint32_t) override {}
  uint32_t rndGetSeed() override { return 0; }
  float rndGetFloat(float x) override { return x * Next(); }
  int rndGetInt(int n) override { return static_cast<int>(static_cast<float>(n) * Next()); }
  int rndGetRand() override { return static_cast<int>(32767 * Next()); }
  float Next() {
    ++draws;
    if (fractions.empty()) return 0.0f;
    float f = fractions[m_At % fractions.size()];
    ++m_At;
    return f;
  }
  std::vector<float> fractions;
  int draws = 0;

 private:
  RNDInterface* m_Saved = nullptr;
  size_t m_At = 0;
};

// Weapon types by name.
class FakeWeaponTypes : public RocketunitTypeListClass {
 public:
  int GetCount() override { return static_cast<int>(names.size()); }
  const char* GetFullName(int i) override { return GetName(i); }
  const char* GetName(int i) override { return i >= 0 && i < GetCount() ? names[i].c_str() : nullptr; }
  int FindIndex(const char* name) override {
    for (int i = 0; i < GetCount(); ++i)
      if (strEqual(names[i].c_str(), name, 0)) return i;
    return -1;
  }
  int GetType(int, WeaponTypeRecord** out) override {
    if (out) *out = nullptr;
    return 0;
  }
  int FindType(const char*, WeaponTypeRecord** out) override { return GetType(0, out); }
  const char* GetListPath() override { return ""; }
  void Reload() override {}
  int FindSeekerTarget(BaseObjectClass*, int, const VectorClass*, int*, int*) override { return 0; }
  int CheckSeekerTarget(BaseObjectClass*, int, int, int) override { return 0; }
  void MarkUsed(int) override {}
  void LoadMarked() override {}
  void LoadForObject(MissileCreationRecord*) override {}
  std::vector<std::string> names;
};

// The mission manager's folders.
class FakeMMG : public NullMMG {
 public:
  void mmgGetMissionControlDirectory(char* b, int n) override { strCopy(b, control.c_str(), n); }
  void mmgGetMissionsDirectory(char* b, int n) override { strCopy(b, missions.c_str(), n); }
  void mmgGetPilotDataDirectory(char* b, int n) override { strCopy(b, pilots.c_str(), n); }
  void mmgGetCampaignsDirectory(char* b, int n) override { strCopy(b, campaigns.c_str(), n); }
  // The pilot list file, when a test names one; saved as it is given back.
  void mmgGetPilotList(IniFileClass** out) override {
    if (!list && !pilotList.empty()) list = std::make_unique<IniFileClass>(pilotList.c_str(), 1, 0, 4096);
    *out = list.get();
  }
  void mmgReleasePilotList(IniFileClass** l) override {
    if (*l) (*l)->Save(nullptr);
    *l = nullptr;
  }
  std::string control, missions, pilots, campaigns, pilotList;
  std::unique_ptr<IniFileClass> list;
};

// 1 when a debug line holds the text.
inline bool loggedPart(const DebugCapture& capture, const std::string& part) {
  for (const auto& l : capture.lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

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
  bool Logged(const std::string& part) const { return loggedPart(capture, part); }

  CoreServices core;
  DebugCapture capture;
  TestTempDir dir{"mission"};
  FakeOBJ obj;
  FakeTER ter;
  FakeGroundTypes groundTypes;
};

}  // namespace missiontest
