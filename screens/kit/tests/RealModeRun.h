// The menus headless over the real mission manager: the real Screenframe, Displaydriver,
// Stickreader, Wordbank, Audiodriver, Landscape and Entityhub on the run tree's sample data, and
// Opsdesk, which registers MMG from the run tree's Opsdesk.ini and loads the sample modes
// (Solosortie, Quickfight) by name; they register MSN. Screen dumps (KESH_DSP_DUMP) show each
// frame; KESH_SCREEN_TEST_KEEP names a folder that receives the last run's.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "MissionTestSupport.h"
#include "TestTemp.h"
#include "interfaces/missiondata.h"
#include "interfaces/mmg.h"
#include "interfaces/mnu.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"
#include "shell/Switches.h"

namespace screentest {

namespace fs = std::filesystem;

// The value of a key in an options file of one section; "" when it is not there.
inline std::string iniValue(const std::string& text, const std::string& key) {
  size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 2;
  return text.substr(at, text.find_first_of("\r\n", at) - at);
}

class RealModeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Dir = testMakeTempDir("screens-modes");
    ASSERT_FALSE(m_Dir.empty());
    for (const char* f : {"Screenframe.ini", "InstantActionScreen.ini", "MenuData.cat", "MenuText.cat"})
      fs::copy_file(std::string(KESH_RUN_DIR) + "/Menu/" + f, m_Dir + "/" + f);
    fs::copy(KESH_RUN_DIR "/Terrain", m_Dir + "/Terrain", fs::copy_options::recursive);
    fs::create_directories(m_Dir + "/PilotData");
    fs::create_directories(m_Dir + "/Missions");
    fs::copy_file(KESH_DATA_DIR "/Missions/Test.MSN", m_Dir + "/Missions/Test.MSN");
    capture.Attach(core.debug);
  }
  void TearDown() override {
    if (const char* keep = switchText(KeshSwitch::ScreenTestKeep); keep && *keep && fs::is_directory(m_Dir + "/dump"))
      fs::copy(m_Dir + "/dump", keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all(m_Dir);
  }

  struct Outcome {
    int result = -1;
    std::string mode;            // the mode in force after the menus
    std::string aircraft;        // the prepared mission's player type
    int flights = 0, weather = -1;
    bool playerFlight = false;
  };

  Outcome Run(const char* start, const std::string& script) {
    Outcome out;
    missiontest::writeFile(m_Dir + "/input.txt", script);
    setenv("KESH_INPUT_SCRIPT", (m_Dir + "/input.txt").c_str(), 1);
    fs::remove_all(m_Dir + "/dump");
    setenv("KESH_DSP_DUMP", (m_Dir + "/dump").c_str(), 1);
    EXPECT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    for (const char* m : kModules) EXPECT_EQ(1, core.dll.dllLoadLibrary(m)) << m;
    core.files.fmgAppendCatalog((m_Dir + "/MenuText.cat").c_str());
    core.options.optLoadOptionIniFile((m_Dir + "/Options.ini").c_str());
    auto* ter = coreGet<TERInterface>(core, "TER");
    auto* obj = coreGet<OBJInterface>(core, "OBJ");
    if (ter && obj) {
      ter->terSetDirectory((m_Dir + "/Terrain").c_str());
      ter->terStart();
      obj->objSetDirectory(KESH_RUN_DIR "/Objects");
      obj->objLoadObjectList(KESH_RUN_DIR "/Objects/ObjectList.ini");
      // The host's order of calls at start.
      EXPECT_EQ(1, core.dll.dllLoadLibrary("Opsdesk.dll"));
      if (auto* mmg = coreGet<MMGInterface>(core, "MMG")) {
        mmg->mmgSetMissionControlDirectory(KESH_RUN_DIR "/Flight");
        mmg->mmgSetMissionsDirectory((m_Dir + "/Missions").c_str());
        mmg->mmgSetPilotDataDirectory((m_Dir + "/PilotData").c_str());
        mmg->mmgLoad(KESH_RUN_DIR "/Flight/Opsdesk.ini");
        mmg->mmgSetPilotListFile((m_Dir + "/PilotData/PilotList.ini").c_str());
        if (auto* mnu = coreGet<MNUInterface>(core, "MNU")) {
          out.result = mnu->mnuRun(m_Dir.c_str(), "Screenframe.ini", start);
          coreRelease(core, "MNU", &mnu);
        }
        char mode[64] = "";
        mmg->mmgGetMissionMode(mode, sizeof mode);
        out.mode = mode;
        if (auto* msn = coreGet<MSNInterface>(core, "MSN")) {
          MissionDataClass* data = nullptr;
          msn->msnGetMissionData(&data);
          if (data) {
            out.flights = data->m_Flights.GetCount();
            out.playerFlight = data->m_PlayerFlight >= 0 && data->m_PlayerFlight < out.flights;
            out.aircraft = data->m_Header.m_AircraftType;
            out.weather = data->m_WeatherType;
          }
          coreRelease(core, "MSN", &msn);
        }
        mmg->mmgUnload();
        coreRelease(core, "MMG", &mmg);
      }
      core.dll.dllFreeLibrary("Opsdesk.dll");
      obj->objUnload();
      ter->terUnload();
    }
    coreRelease(core, "OBJ", &obj);
    coreRelease(core, "TER", &ter);
    for (int i = int(std::size(kModules)) - 1; i >= 0; --i) core.dll.dllFreeLibrary(kModules[i]);
    core.files.fmgRemoveCatalog((m_Dir + "/MenuText.cat").c_str());
    coreShutdown(core);
    unsetenv("KESH_INPUT_SCRIPT");
    unsetenv("KESH_DSP_DUMP");
    return out;
  }

  std::string Log() const {
    std::string all;
    for (const auto& l : capture.lines) all += l + "\n";
    return all;
  }
  bool LoggedPart(const std::string& text) const { return missiontest::loggedPart(capture, text); }
  // The last composed frame's dump file without its extension; "" when none was composed.
  std::string LastFrame() const {
    std::string last;
    if (fs::is_directory(m_Dir + "/dump"))
      for (const auto& e : fs::directory_iterator(m_Dir + "/dump"))
        if (e.path().extension() == ".txt" && e.path().string() > last) last = e.path().string();
    return last.empty() ? "" : last.substr(0, last.size() - 4);
  }
  // The text list of the last composed frame.
  std::string LastFrameText() const {
    std::string last = LastFrame();
    return last.empty() ? "" : missiontest::readFile(last + ".txt");
  }
  std::string Option(const char* key) { return iniValue(missiontest::readFile(m_Dir + "/Options.ini"), key); }

  static constexpr const char* kModules[] = {"Stickreader.dll", "Audiodriver.dll", "Wordbank.dll", "Displaydriver.dll",
                                             "Screenframe.dll", "Landscape.dll",   "Entityhub.dll"};
  std::string m_Dir;
  CoreServices core;
  DebugCapture capture;
};

}  // namespace screentest
