// What the mode modules' tests share: the sample data through the real Landscape (a copy of the
// run tree's terrain), Entityhub with Jetbody, Landunit and Rocketunit, the run tree's mission
// data folder, and a mode's manager initialised on them. Options are written per test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CoreAccess.h"
#include "MissionTestSupport.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"

template <class Manager>
class SampleWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    fs::copy(KESH_RUN_DIR "/Terrain", dir.File("Terrain"), fs::copy_options::recursive);
    mmg.control = KESH_RUN_DIR "/Flight";
    mmg.missions = KESH_DATA_DIR "/Missions";
    mmg.pilots = dir.File("PilotData");
    fs::create_directories(mmg.pilots);
    core.interfaces.ifmRegisterInterface("MMG", static_cast<MMGInterface*>(&mmg), nullptr);
    core.interfaces.ifmRegisterInterface("TXT", static_cast<TXTInterface*>(txt), nullptr);
    core.interfaces.ifmRegisterInterface("SND", static_cast<SNDInterface*>(&snd), nullptr);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    for (const char* m : {"Landscape.dll", "Entityhub.dll"}) ASSERT_EQ(1, core.dll.dllLoadLibrary(m)) << m;
    ter = coreGet<TERInterface>(core, "TER");
    obj = coreGet<OBJInterface>(core, "OBJ");
    ASSERT_TRUE(ter && obj);
    ter->terSetDirectory(dir.File("Terrain").c_str());
    ter->terStart();
    obj->objSetDirectory(KESH_RUN_DIR "/Objects");
    missiontest::writeFile(dir.File("ObjectList.ini"),
                           "[ObjectList]\r\nModule000=Jetbody.dll\r\nModule001=Landunit.dll\r\n"
                           "Module002=Rocketunit.dll\r\nGroup000=AircraftGroup\r\nGroup001=LandunitGroup\r\n"
                           "Group002=MissileGroup\r\n");
    obj->objLoadObjectList(dir.File("ObjectList.ini").c_str());
    manager = std::make_unique<Manager>();
    manager->msnInit();
  }
  void TearDown() override {
    if (manager) manager->msnExit();
    manager.reset();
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
    for (const char* tag : {"MMG", "TXT", "SND"}) core.interfaces.ifmUnregisterInterface(tag);
    coreShutdown(core);
  }
  void LoadOptions(const std::string& text) {
    missiontest::writeFile(dir.File("Options.ini"), text);
    core.options.optLoadOptionIniFile(dir.File("Options.ini").c_str());
  }
  std::string Log() const {
    std::string all;
    for (const auto& l : capture.lines) all += l + "\n";
    return all;
  }
  bool Logged(const std::string& part) const { return missiontest::loggedPart(capture, part); }

  CoreServices core;
  DebugCapture capture;
  TestTempDir dir{"modes"};
  missiontest::FakeMMG mmg;
  NullTXT ownTxt;
  TXTInterface* txt = &ownTxt;  // a test may put another text manager here before SetUp
  NullSND snd;
  TERInterface* ter = nullptr;
  OBJInterface* obj = nullptr;
  std::unique_ptr<Manager> manager;
};
