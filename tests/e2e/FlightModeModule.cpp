// A test-only mission mode: the least mission that lets Kesh fly on the sample data until the
// mission modes exist. Registers MSN as the default mode Solosortie; its mission selects the
// first installed terrain when the mode starts and creates no objects.
#include <cstring>

#include "NullPeers.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/missiondata.h"
#include "interfaces/ter.h"

namespace {

class TestMissionClass : public NullMSN {
 public:
  MissionDataClass** msnGetMissionData(MissionDataClass** out) override {
    if (out) *out = &m_Data;
    return out;
  }
  int msnCanPause() override { return 1; }
  int msnCanCompressTime() override { return 1; }
  int msnCanChangeTime() override { return 1; }
  const char* msnGetPlayerLoadingScreenPath() override { return ""; }
  DateClass* msnGetCurrentDate(DateClass* out) override { return out ? &out->Set(1972, 6, 15) : out; }
  TimeClass* msnGetCurrentTime(TimeClass* out) override { return out ? &out->Set(10, 30, 0) : out; }
  // The mission is "loaded" with the mode: its terrain is current before any flight loads.
  void SelectTerrain() {
    TERInterface* ter = nullptr;
    if (shellGetInterface("TER", &ter) && ter) {
      const char* name = ter->terGetTerrainName(0);
      m_TerrainSelected = name && ter->terSelectTerrain(name);
      shellReleaseInterface("TER", &ter);
    }
  }
  int msnStartMission() override { return m_TerrainSelected; }
  int msnGetPlayerObjectId() override { return -1; }
  void msnGetNextScreen(char* buffer, int size) override { strCopy(buffer, "MainScreen", size); }

  MissionDataClass m_Data{};
  int m_TerrainSelected = 0;
};

TestMissionClass g_Mission;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("MSN", ifm);
  g_Mission.m_Data.m_Header.m_Mode = MISSION_MODE_SINGLE;
  g_Mission.SelectTerrain();
  ifm->ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&g_Mission), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("MSN");
  shellExit("MSN");
}
