// A mission manager in the test process: the fakes registered under their tags, the folders
// of the mission manager (MMG) in the test's own folder, msnInit in SetUp and msnExit after.
#pragma once
#include <memory>

#include "MissionControl.h"
#include "MissionTestSupport.h"

namespace missiontest {

class ManagerTest : public MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    g_Mission = MissionGlobals{};
    aircraftTypes.Add("Tiira", "BLUE");
    aircraftTypes.Add("Kestrel", "RED");
    groundTypes.names = {"Fieldtruck", "Patrolboat"};
    obj.lists[0] = static_cast<JetbodyTypeListClass*>(&aircraftTypes);
    obj.lists[1] = static_cast<LandunitTypeListClass*>(&groundTypes);
    mmg.control = dir.File("Flight");
    mmg.missions = dir.File("Missions");
    mmg.pilots = dir.File("PilotData");
    std::filesystem::create_directories(mmg.control);
    std::filesystem::create_directories(mmg.missions);
    std::filesystem::create_directories(mmg.pilots);
    ter.SetFiles(dir.Path(), "", "", "");
    Register("OBJ", static_cast<OBJInterface*>(&obj));
    Register("TER", static_cast<TERInterface*>(&ter));
    Register("MMG", static_cast<MMGInterface*>(&mmg));
    Register("TXT", static_cast<TXTInterface*>(&txt));
    Register("SND", static_cast<SNDInterface*>(&snd));
  }
  void TearDown() override {
    if (manager) {
      if (initialised) manager->msnExit();
      manager.reset();
    }
    for (const char* tag : {"OBJ", "TER", "MMG", "TXT", "SND"}) core.interfaces.ifmUnregisterInterface(tag);
    MissionTest::TearDown();
  }
  void Register(const char* tag, void* p) { core.interfaces.ifmRegisterInterface(tag, p, nullptr); }
  // The manager after msnInit, with the control file written first (none when empty).
  MissionControlClass& Start(const std::string& control = "") {
    if (!control.empty()) writeFile(mmg.control + "/MissionControl.ini", control);
    // A second start (a test with its own control file) ends the first manager as the host would.
    if (manager && initialised) manager->msnExit();
    manager = std::make_unique<MissionControlClass>();
    manager->msnInit();
    initialised = true;
    return *manager;
  }
  void WriteMission(const std::string& name, const std::string& text) { writeFile(mmg.missions + "/" + name, text); }

  FakeAircraftTypes aircraftTypes;
  FakeMMG mmg;
  NullTXT txt;
  NullSND snd;
  std::unique_ptr<MissionControlClass> manager;
  bool initialised = false;
};

}  // namespace missiontest
