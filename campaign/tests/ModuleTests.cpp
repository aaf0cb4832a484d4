// The Campaign module as the mission manager gets it: loaded by the real DLL manager on the
// sample world, it registers one engine under CPE and, through its mission core, under MSN;
// the shipped campaign is listed, selected and started through CPE; freeing the module takes
// both tags away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CampaignEngine.h"
#include "IniFile.h"
#include "SampleWorld.h"
#include "StringBuffer.h"
#include "interfaces/cpe.h"
#include "interfaces/msn.h"

namespace {

std::vector<std::string> texts(StringBufferClass& buffer) {
  std::vector<std::string> out;
  for (buffer.Rewind(); buffer.HasMore(); buffer.Next()) out.emplace_back(buffer.GetCurrent());
  return out;
}

class CampaignModuleTest : public ::testing::Test, protected SampleWorld {
 protected:
  CampaignModuleTest() : SampleWorld("campaignmodule") {}
  void SetUp() override {
    StartWorld();
    if (HasFatalFailure()) return;
    mmg.campaigns = KESH_DATA_DIR "/Campaigns";
    std::filesystem::copy_file(KESH_DATA_DIR "/PilotData/SquadronList.ini", mmg.pilots + "/SquadronList.ini");
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Campaign.dll")) << Log();
    loaded = true;
    cpe = coreGet<CPEInterface>(core, "CPE");
    msn = coreGet<MSNInterface>(core, "MSN");
    ASSERT_TRUE(cpe && msn);
  }
  void TearDown() override {
    Free();
    StopWorld();
  }
  void Free() {
    if (cpe) coreRelease(core, "CPE", &cpe);
    if (msn) coreRelease(core, "MSN", &msn);
    if (loaded) core.dll.dllFreeLibrary("Campaign.dll");
    loaded = false;
  }
  int AreaNamed(const char* name) {
    char text[64];
    for (int a = 0; a < msn->msnGetTargetAreaCount(); ++a) {
      msn->msnGetTargetAreaDisplayName(a, text, sizeof text, 0);
      if (std::string(text) == name) return a;
    }
    return -1;
  }

  CPEInterface* cpe = nullptr;
  MSNInterface* msn = nullptr;
  bool loaded = false;
};

TEST_F(CampaignModuleTest, OneEngineIsRegisteredTwiceAndBothTagsGoWithTheModule) {
  EXPECT_TRUE(Logged("Campaign MissionControl DLL Initialized..."));
  // The MSN pointer is the engine's mission core base: the same object seen through its second
  // base (the class layout is the module's, built from the same source).
  auto* engine = static_cast<CampaignEngineClass*>(cpe);
  EXPECT_EQ(static_cast<MSNInterface*>(engine), msn);
  EXPECT_NE(static_cast<void*>(cpe), static_cast<void*>(msn)) << "two interface pointers into one object";

  const std::string longName(300, 'c');
  EXPECT_EQ(std::string(259, 'c'), cpe->cpeSetSaveFileName(longName.c_str()));
  CampaignStatus* status = nullptr;
  cpe->cpeGetCampaignStatus(&status);
  ASSERT_TRUE(status);
  EXPECT_STREQ("", status->situationText) << "no campaign yet";
  EXPECT_STREQ("", status->screenPicture);
  EXPECT_STREQ("", status->movie);
  int32_t* result = nullptr;
  cpe->cmpGetCampaignResult(&result);
  ASSERT_TRUE(result);
  EXPECT_EQ(0, result[0]);
  EXPECT_EQ(msn, msn->msnDestroy(1)) << "the static engine stays";

  Free();
  EXPECT_TRUE(Logged("Campaign MissionControl DLL Deinitialized..."));
  void* p = nullptr;
  EXPECT_EQ(0, core.interfaces.ifmGetInterface("CPE", &p));
  EXPECT_EQ(0, core.interfaces.ifmGetInterface("MSN", &p));
}

TEST_F(CampaignModuleTest, TheShippedCampaignIsListedAndStartsThroughCpe) {
  ASSERT_EQ(1, cpe->cpeBuildCampaignList());
  StringBufferClass names(1024);
  cpe->cpeListCampaigns(&names);
  EXPECT_EQ((std::vector<std::string>{"Coast War"}), texts(names));
  ASSERT_EQ(1, cpe->cpeSelectCampaign("coast war"));
  StringBufferClass services(256);
  EXPECT_EQ(1, cpe->cpeListServices(&services));
  EXPECT_EQ((std::vector<std::string>{"BLUE"}), texts(services));
  const int blue = msn->msnFindNationId("BLUE");
  StringBufferClass units(1024);
  EXPECT_EQ(1, cpe->cpeListUnits(blue, &units));
  EXPECT_EQ((std::vector<std::string>{"HavLLv 11", "HavLLv 21", "HavLLv 31"}), texts(units));
  CampaignHeader h{};
  ASSERT_EQ(1, cpe->cpeGetUnitInfo(blue, 3, &h));
  EXPECT_STREQ("Tiira light fighter", h.aircraftType);
  EXPECT_EQ(1975, h.dateYear);
  EXPECT_EQ(4, h.dateMonth);
  EXPECT_EQ(12, h.dateDay);
  char path[KESH_MAX_PATH] = {};
  cpe->cpeGetUnitDescriptionFile(blue, 3, path, sizeof path);
  EXPECT_STREQ("COASTWAR\\HavLLv31.txt", path);
  EXPECT_TRUE(std::ifstream(KESH_DATA_DIR "/Campaigns/CoastWar/HavLLv31.txt").good());

  strCopy(h.pilotName, "Ace Pilot", sizeof h.pilotName);
  strCopy(h.campaignName, "Coast War", sizeof h.campaignName);
  strCopy(h.service, "BLUE", sizeof h.service);
  strCopy(h.unitName, "HavLLv 31", sizeof h.unitName);
  cpe->cmpStartNewCamapign(&h);
  EXPECT_FALSE(Logged("not found")) << Log();
  // The campaign's world: its terrain's areas, the islanders' location made neutral.
  ASSERT_LT(0, msn->msnGetTargetAreaCount());
  const int saari = AreaNamed("Saari");
  ASSERT_NE(-1, saari);
  EXPECT_EQ(2, msn->msnCompareSides(msn->msnGetTargetAreaFlags(saari), msn->msnGetTargetAreaFlags(AreaNamed("Koivula"))))
      << "Saari is neutral";
  EXPECT_EQ(1, msn->msnCompareSides(msn->msnGetTargetAreaFlags(AreaNamed("Koivula")),
                                    msn->msnGetTargetAreaFlags(AreaNamed("Harjula"))));
  // The start's situation text is the squadron's own (its deck), naming it; the first mission goes to the base screen
  // with a flight of the squadron's Tiira for the player.
  CampaignStatus* status = nullptr;
  cpe->cpeGetCampaignStatus(&status);
  ASSERT_TRUE(status);
  EXPECT_NE(nullptr, std::strstr(status->situationText, "HAVLLV 31 flies the Tiira light fighter from her deck")) << status->situationText;
  cpe->cmpCreateNextMission();
  char next[KESH_MAX_PATH] = {};
  msn->msnGetNextScreen(next, sizeof next);
  EXPECT_STREQ("Airfieldpage", next);
  MissionDataClass* data = nullptr;
  msn->msnGetMissionData(&data);
  ASSERT_TRUE(data);
  EXPECT_EQ(MISSION_MODE_CAMPAIGN, data->m_Header.m_Mode);
  EXPECT_STREQ("TIIRA", data->m_Header.m_AircraftType);
  EXPECT_LE(0, data->m_PlayerFlight) << Log();
}

}  // namespace
