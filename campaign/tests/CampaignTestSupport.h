// The campaign engine in the test process, on the mission core's fakes: a terrain whose target
// files lie in the test's folder, a nation list of BLUE and RED, the aircraft, ground and weapon
// type lists by name, and the mission manager's folders (campaigns among them) in the test's
// own folder. Each test writes its campaign files and starts the engine.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "CampaignEngine.h"
#include "CampaignGlobals.h"
#include "MissionTestSupport.h"
#include "StrategicNode.h"

namespace campaigntest {

using missiontest::kEnemy;
using missiontest::kFriendly;
using missiontest::kNeutral;

// Knows the sample terrain's name, as the terrain engine answers for installed terrains.
class CampaignTER : public missiontest::FakeTER {
 public:
  int terFindTerrain(const char* name) override { return strEqual(name, "Harjuranta", 0) ? 0 : -1; }
};

class CampaignTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    g_Mission = MissionGlobals{};
    aircraftTypes.Add("Tiira", "BLUE");
    aircraftTypes.Add("Kestrel", "RED");
    groundTypes.names = {"Rynnakko", "Kuormuri", "Tukialus"};
    weaponTypes.names = {"Dart", "Pommi250", "Neula"};
    obj.lists[0] = static_cast<JetbodyTypeListClass*>(&aircraftTypes);
    obj.lists[1] = static_cast<LandunitTypeListClass*>(&groundTypes);
    obj.lists[2] = static_cast<RocketunitTypeListClass*>(&weaponTypes);
    mmg.control = dir.File("Flight");
    mmg.missions = dir.File("Missions");
    mmg.pilots = dir.File("PilotData");
    mmg.campaigns = dir.File("Campaigns");
    for (const std::string* d : {&mmg.control, &mmg.missions, &mmg.pilots, &mmg.campaigns})
      std::filesystem::create_directories(*d);
    Write("Flight/MissionControl.ini", "[MissionControl]\r\nNationList=Nations.ini\r\nFormationFile=Formations.ini\r\n");
    Write("Flight/Nations.ini",
          "[Nation001]\r\nName=BLUE\r\nAlignment=FRIENDLY\r\n[Nation002]\r\nName=RED\r\nAlignment=ENEMY\r\n");
    Write("Flight/Formations.ini", "[FormationType001]\r\nName=Column\r\n");
    Write("PilotData/SquadronList.ini",
          "[Squadron001]\r\nName=HavLLv 11\r\nNation=BLUE\r\n[Squadron002]\r\nName=IAP 3\r\nNation=RED\r\n");
    terrain.SetFiles(dir.File("Terrain"), "Targets.ini", "Types.ini", "");
    std::filesystem::create_directories(dir.File("Terrain"));
    for (const char* tag : {"OBJ", "TER", "MMG", "TXT", "SND"}) m_Registered.push_back(tag);
    core.interfaces.ifmRegisterInterface("OBJ", static_cast<OBJInterface*>(&obj), nullptr);
    core.interfaces.ifmRegisterInterface("TER", static_cast<TERInterface*>(&terrain), nullptr);
    core.interfaces.ifmRegisterInterface("MMG", static_cast<MMGInterface*>(&mmg), nullptr);
    core.interfaces.ifmRegisterInterface("TXT", static_cast<TXTInterface*>(&txt), nullptr);
    core.interfaces.ifmRegisterInterface("SND", static_cast<SNDInterface*>(&snd), nullptr);
  }
  void TearDown() override {
    if (engine) engine->ShutDown();
    engine.reset();
    for (const char* tag : m_Registered) core.interfaces.ifmUnregisterInterface(tag);
    MissionTest::TearDown();
  }
  // The terrain's target areas (types Depot and Runway are always there).
  void WriteTargets(const std::string& areas) {
    Write("Terrain/Types.ini",
          "[TargetType001]\r\nName=Depot\r\nTargetType=WAREHOUSE\r\nTargetValue=10\r\n"
          "[TargetType002]\r\nName=Runway\r\nTargetType=LARGE_RUNWAY\r\n");
    Write("Terrain/Targets.ini", areas);
  }
  // A campaign folder with its campaign file and data file.
  void WriteCampaign(const std::string& folder, const std::string& campaignFile, const std::string& dataFile,
                     const std::string& dataName = "Data.ini") {
    Write("Campaigns/" + folder + "/" + folder + ".INI", campaignFile);
    if (!dataFile.empty()) Write("Campaigns/" + folder + "/" + dataName, dataFile);
  }
  // The campaign file of a campaign on the sample terrain with one BLUE unit section.
  static std::string CampaignFile(const std::string& name, const std::string& extra = "") {
    return "[CampaignData]\r\nCampaignName=" + name + "\r\nCampaignMap=Harjuranta\r\nDataFile=Data.ini\r\n" +
           "Service001=BLUE\r\n" + extra;
  }
  CampaignEngineClass& Start() {
    if (engine) engine->ShutDown();
    engine = std::make_unique<CampaignEngineClass>();
    engine->Initialise();
    return *engine;
  }
  // Lists the campaigns and reads the definition of the named one, as a new campaign does.
  CampaignEngineClass& Load(const std::string& name, int newCampaign = 1) {
    CampaignEngineClass& e = engine ? *engine : Start();
    e.cpeBuildCampaignList();
    e._LoadDefinition(name.c_str(), newCampaign);
    return e;
  }

  missiontest::FakeAircraftTypes aircraftTypes;
  missiontest::FakeWeaponTypes weaponTypes;
  missiontest::FakeMMG mmg;
  CampaignTER terrain;  // registered as TER in place of the mission tests' own
  NullTXT txt;
  NullSND snd;
  std::unique_ptr<CampaignEngineClass> engine;

 private:
  std::vector<const char*> m_Registered;
};

}  // namespace campaigntest
