// The sample world the mission tests run on: the core services, the real Landscape on a copy of
// the run tree's terrain (started, Harjuranta selected), Entityhub with Jetbody, Landunit and
// Rocketunit from the run tree's objects, the run tree's mission data folder behind a fake MMG,
// and TXT, SND and whatever further interfaces a test adds. A fixture derives from it beside
// ::testing::Test, calls StartWorld in its SetUp and StopWorld in its TearDown, after its
// mission manager is gone.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CoreAccess.h"
#include "MissionTestSupport.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"

class SampleWorld {
 protected:
  explicit SampleWorld(const char* tempName) : dir{tempName} {}

  // A fatal failure leaves the world half started: the caller's SetUp returns at once and
  // StopWorld takes down what stands.
  void StartWorld(std::vector<std::pair<const char*, void*>> extra = {}) {
    namespace fs = std::filesystem;
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    fs::copy(KESH_RUN_DIR "/Terrain", dir.File("Terrain"), fs::copy_options::recursive);
    mmg.control = KESH_RUN_DIR "/Flight";
    // The run tree keeps a player's missions: the sample missions come from the source data.
    mmg.missions = KESH_DATA_DIR "/Missions";
    mmg.pilots = dir.File("PilotData");
    fs::create_directories(mmg.pilots);
    extra.insert(extra.begin(), {{"MMG", static_cast<MMGInterface*>(&mmg)},
                                 {"TXT", static_cast<TXTInterface*>(txt)},
                                 {"SND", static_cast<SNDInterface*>(&snd)}});
    for (const auto& [tag, p] : extra) {
      core.interfaces.ifmRegisterInterface(tag, p, nullptr);
      m_Registered.push_back(tag);
    }
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    for (const char* m : {"Landscape.dll", "Entityhub.dll"}) ASSERT_EQ(1, core.dll.dllLoadLibrary(m)) << m;
    ter = coreGet<TERInterface>(core, "TER");
    obj = coreGet<OBJInterface>(core, "OBJ");
    ASSERT_TRUE(ter && obj);
    ter->terSetDirectory(dir.File("Terrain").c_str());
    ter->terStart();
    ASSERT_EQ(1, ter->terSelectTerrain("Harjuranta"));
    obj->objSetDirectory(KESH_RUN_DIR "/Objects");
    missiontest::writeFile(dir.File("ObjectList.ini"),
                           "[ObjectList]\r\nModule000=Jetbody.dll\r\nModule001=Landunit.dll\r\n"
                           "Module002=Rocketunit.dll\r\nGroup000=AircraftGroup\r\nGroup001=LandunitGroup\r\n"
                           "Group002=MissileGroup\r\n");
    obj->objLoadObjectList(dir.File("ObjectList.ini").c_str());
  }
  void StopWorld() {
    if (obj) {
      obj->objUnload();
      coreRelease(core, "OBJ", &obj);
    }
    if (ter) {
      ter->terUnload();
      coreRelease(core, "TER", &ter);
    }
    core.dll.dllFreeLibrary("Entityhub.dll");
    core.dll.dllFreeLibrary("Landscape.dll");
    for (const char* tag : m_Registered) core.interfaces.ifmUnregisterInterface(tag);
    m_Registered.clear();
    coreShutdown(core);
  }

  std::string Log() const {
    std::string all;
    for (const auto& l : capture.lines) all += l + "\n";
    return all;
  }
  bool Logged(const std::string& part) const { return missiontest::loggedPart(capture, part); }

  CoreServices core;
  DebugCapture capture;
  TestTempDir dir;
  missiontest::FakeMMG mmg;
  NullTXT ownTxt;
  TXTInterface* txt = &ownTxt;  // a test may put another text manager here before StartWorld
  NullSND snd;
  TERInterface* ter = nullptr;
  OBJInterface* obj = nullptr;

 private:
  std::vector<const char*> m_Registered;
};
