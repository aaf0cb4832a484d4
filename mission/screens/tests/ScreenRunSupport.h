// The mission screens run headless: the real Screenframe with Displaydriver, Stickreader
// (scripted), Wordbank and Audiodriver draw the screens of the run tree's start-up file, whose
// modules borrow the handlers of a mission manager of this process; the manager reads the
// sample mission with the real Landscape (a copy of the run tree's terrain) and Entityhub
// (the sample aircraft, ground and weapon types). Screen dumps (KESH_DSP_DUMP) show each frame.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "MissionControl.h"
#include "MissionTestSupport.h"
#include "TestPicture.h"
#include "TestTemp.h"
#include "interfaces/menuitems.h"
#include "interfaces/mnu.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"
#include "shell/Switches.h"

namespace screentest {

namespace fs = std::filesystem;

// A mission manager whose status a test may fill as a flight would have.
class TestManager : public MissionControlClass {
 public:
  using MissionControlClass::ResetStatus;
  void SetMedalText(const char* text) { Results().SetMedalText(text); }
};

// A text area that records what a handler adds, with the cursor it was added at, and passes
// everything on to the screen's own.
class RecordingTextArea : public TextAreaItemClass {
 public:
  struct Line {
    std::string text;
    int x, y, flags;
  };
  explicit RecordingTextArea(TextAreaItemClass* real) : m_Real(real) {}
  int GetInterface(int kind, void** out) override { return m_Real->GetInterface(kind, out); }
  int IsActive() override { return m_Real->IsActive(); }
  int SetActive(int flag) override { return m_Real->SetActive(flag); }
  int GetVisibleLines() override { return m_Real->GetVisibleLines(); }
  int GetLineHeight() override { return m_Real->GetLineHeight(); }
  void GetCursor(int* xy) override { m_Real->GetCursor(xy); }
  void SetCursor(int x, int y) override { m_Real->SetCursor(x, y); }
  void GetSize(int* w, int* h) override { m_Real->GetSize(w, h); }
  void Clear() override {
    lines.clear();
    m_Real->Clear();
  }
  void SetClearBeforeDraw(int flag) override { m_Real->SetClearBeforeDraw(flag); }
  int AddColorText(const char* text, int flags, uint32_t colour) override {
    Note(text, flags);
    return m_Real->AddColorText(text, flags, colour);
  }
  int AddText(const char* text, int flags) override {
    Note(text, flags);
    return m_Real->AddText(text, flags);
  }
  int AddTextAt(const char* text, int x, int y, int flags) override {
    if (text && *text) lines.push_back({text, x, y, flags});
    return m_Real->AddTextAt(text, x, y, flags);
  }
  int CountTextLines(const char* text, int flags) override { return m_Real->CountTextLines(text, flags); }
  int NewLine() override { return m_Real->NewLine(); }
  void LoadTextFile(const char* file) override { m_Real->LoadTextFile(file); }
  void SetScrollPosition(int line) override { m_Real->SetScrollPosition(line); }

  std::vector<Line> lines;

 private:
  void Note(const char* text, int flags) {
    if (!text || !*text) return;
    int xy[2] = {};
    m_Real->GetCursor(xy);
    lines.push_back({text, xy[0], xy[1], flags});
  }
  TextAreaItemClass* m_Real;
};

class ScreenRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Dir = testMakeTempDir("screens");
    ASSERT_FALSE(m_Dir.empty());
    for (const char* f : {"Screenframe.ini", "SystemMenu.ini", "MedalStyles.ini", "MenuData.cat", "MenuText.cat"})
      fs::copy_file(std::string(KESH_RUN_DIR) + "/Menu/" + f, m_Dir + "/" + f);
    fs::copy(KESH_RUN_DIR "/Terrain", m_Dir + "/Terrain", fs::copy_options::recursive);
    mmg.control = KESH_RUN_DIR "/Flight";
    mmg.missions = m_Dir + "/Missions";
    mmg.pilots = m_Dir + "/PilotData";
    fs::create_directories(mmg.pilots);
    fs::create_directories(mmg.missions);
    fs::copy_file(KESH_DATA_DIR "/Missions/Test.MSN", mmg.missions + "/Test.MSN");
    capture.Attach(core.debug);
  }
  // KESH_SCREEN_TEST_KEEP names a folder that receives the last run's dumps to look at.
  void TearDown() override {
    if (const char* keep = switchText(KeshSwitch::ScreenTestKeep); keep && *keep && fs::is_directory(m_Dir + "/dump"))
      fs::copy(m_Dir + "/dump", keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all(m_Dir);
  }

  // The sample mission with one text of it replaced (for a test's own variant).
  void EditMission(const std::string& from, const std::string& to) {
    std::string text = missiontest::readFile(mmg.missions + "/Test.MSN");
    size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
    missiontest::writeFile(mmg.missions + "/Test.MSN", text);
  }

  // A screen's control 1 (the system menu in the sample) made to open another screen instead.
  void LeadControlOneTo(const std::string& item, const std::string& screen) {
    std::string text = missiontest::readFile(m_Dir + "/Screenframe.ini");
    const std::string from = "DestinationMenu=SystemMenu";
    const size_t at = text.find(from, text.find("[" + item + "]"));
    ASSERT_NE(std::string::npos, at) << item;
    text.replace(at, from.size(), "DestinationMenu=" + screen);
    missiontest::writeFile(m_Dir + "/Screenframe.ini", text);
  }

  // The mission control folder copied for a test to change; answers its path.
  std::string OwnControlFolder() {
    const std::string own = m_Dir + "/Flight";
    if (mmg.control != own) {
      fs::copy(KESH_RUN_DIR "/Flight", own, fs::copy_options::recursive);
      mmg.control = own;
    }
    return own;
  }
  // Puts text into a file of the test's folder before the first place where `before` stands.
  void InsertBefore(const std::string& file, const std::string& before, const std::string& text) {
    std::string all = missiontest::readFile(file);
    size_t at = all.find(before);
    ASSERT_NE(std::string::npos, at) << before << " in " << file;
    all.insert(at, text);
    missiontest::writeFile(file, all);
  }

  struct Hooks {
    // After the mission loaded, before the menus run: put handlers in, fill the status.
    std::function<void(TestManager&)> prepare;
    // After the menus ran, with the manager still up.
    std::function<void(TestManager&)> after;
  };

  // Runs the menus from `start` with the scripted input; answers mnuRun's result.
  int Run(const char* start, const std::string& script, const Hooks& hooks = {}) {
    missiontest::writeFile(m_Dir + "/input.txt", script);
    setenv("KESH_INPUT_SCRIPT", (m_Dir + "/input.txt").c_str(), 1);
    fs::remove_all(m_Dir + "/dump");
    setenv("KESH_DSP_DUMP", (m_Dir + "/dump").c_str(), 1);
    EXPECT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    core.interfaces.ifmRegisterInterface("MMG", static_cast<MMGInterface*>(&mmg), nullptr);
    for (const char* m : kModules) EXPECT_EQ(1, core.dll.dllLoadLibrary(m)) << m;
    core.files.fmgAppendCatalog((m_Dir + "/MenuText.cat").c_str());
    auto* ter = coreGet<TERInterface>(core, "TER");
    auto* obj = coreGet<OBJInterface>(core, "OBJ");
    int result = -1;
    if (ter && obj) {
      ter->terSetDirectory((m_Dir + "/Terrain").c_str());
      ter->terStart();
      EXPECT_EQ(1, ter->terSelectTerrain("Harjuranta"));
      obj->objSetDirectory(KESH_RUN_DIR "/Objects");
      missiontest::writeFile(m_Dir + "/ObjectList.ini",
                             "[ObjectList]\r\nModule000=Jetbody.dll\r\nModule001=Landunit.dll\r\n"
                             "Module002=Rocketunit.dll\r\nModule003=Gunround.dll\r\nGroup000=AircraftGroup\r\n"
                             "Group001=LandunitGroup\r\nGroup002=MissileGroup\r\nGroup003=BulletGroup\r\n");
      obj->objLoadObjectList((m_Dir + "/ObjectList.ini").c_str());
      manager = std::make_unique<TestManager>();
      manager->msnInit();
      core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(manager.get()), nullptr);
      manager->msnLoadMission("Test");
      EXPECT_TRUE(manager->HasValidMission()) << Log();
      if (hooks.prepare) hooks.prepare(*manager);
      auto* mnu = coreGet<MNUInterface>(core, "MNU");
      if (mnu) result = mnu->mnuRun(m_Dir.c_str(), "Screenframe.ini", start);
      coreRelease(core, "MNU", &mnu);
      if (hooks.after) hooks.after(*manager);
      manager->msnExit();
      core.interfaces.ifmUnregisterInterface("MSN");
      manager.reset();
      obj->objUnload();
      ter->terUnload();
    }
    coreRelease(core, "OBJ", &obj);
    coreRelease(core, "TER", &ter);
    for (int i = int(std::size(kModules)) - 1; i >= 0; --i) core.dll.dllFreeLibrary(kModules[i]);
    core.files.fmgRemoveCatalog((m_Dir + "/MenuText.cat").c_str());
    core.interfaces.ifmUnregisterInterface("MMG");
    coreShutdown(core);
    unsetenv("KESH_INPUT_SCRIPT");
    unsetenv("KESH_DSP_DUMP");
    return result;
  }

  // The player flight's first two aircraft with one store of the wing type on each wing pylon
  // (stations 0 and 2), one of the centre type on the centre pylon (1) and nothing else.
  static void ArmPlayerPair(TestManager& m, int wing, int centre) {
    AircraftMissionClass* f = m.GetAircraftMission(m.Data().m_PlayerFlight);
    ASSERT_NE(nullptr, f);
    LoadoutStationClass stations[MISSION_STATIONS];
    for (LoadoutStationClass& st : stations) st = LoadoutStationClass{-1, -1, 0, 0};
    stations[0] = stations[2] = LoadoutStationClass{wing, -1, 1, 0};
    stations[1] = LoadoutStationClass{centre, -1, 1, 0};
    for (int a = 0; a < 2; ++a) f->m_Aircraft[a].SetStations(stations);
  }

  std::string Log() const {
    std::string all;
    for (const auto& l : capture.lines) all += l + "\n";
    return all;
  }
  // After a run: 1 when none of the tables is loaded any more (each visit gave back what it took).
  bool TablesGivenBack(std::initializer_list<const char*> tables) {
    auto* txt = coreGet<TXTInterface>(core, "TXT");
    if (!txt) return false;
    bool back = true;
    for (const char* t : tables) back = back && txt->txtGetTextByIndex(t, 0) == nullptr;
    coreRelease(core, "TXT", &txt);
    return back;
  }
  bool LoggedPart(const std::string& text) const { return missiontest::loggedPart(capture, text); }
  // The frames the last run composed, oldest first.
  std::vector<std::string> Frames() const {
    std::vector<std::string> names;
    if (fs::is_directory(m_Dir + "/dump"))
      for (const auto& e : fs::directory_iterator(m_Dir + "/dump"))
        if (e.path().extension() == ".bmp") names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static constexpr const char* kModules[] = {"Stickreader.dll", "Audiodriver.dll", "Wordbank.dll", "Displaydriver.dll",
                                             "Screenframe.dll", "Landscape.dll",   "Entityhub.dll"};
  std::string m_Dir;
  CoreServices core;
  DebugCapture capture;
  missiontest::FakeMMG mmg;
  std::unique_ptr<TestManager> manager;
};

// Pixels of a box that differ from the background's colour at its top-left corner by more
// than the tolerance: text drawn there.
inline int inkIn(const TestPicture& p, int x0, int y0, int x1, int y1, int tolerance = 60) {
  const uint8_t* bg = p.At(x0, y0);
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.At(x, y);
      n += std::abs(c[0] - bg[0]) + std::abs(c[1] - bg[1]) + std::abs(c[2] - bg[2]) > tolerance;
    }
  return n;
}

}  // namespace screentest
