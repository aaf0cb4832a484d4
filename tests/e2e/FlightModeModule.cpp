// A test-only mission mode: the least mission that lets Kesh fly on the sample data until the
// mission modes exist. Registers MSN as the default mode Solosortie; its mission selects the
// first installed terrain when the mode starts and creates no objects. It also takes the
// pictures the end-to-end test looks at: a screenshot while the loading screen shows, and in
// the debug output the screen row where the main camera sees the horizon.
#include <cmath>
#include <cstring>

#include "NullPeers.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/flt.h"
#include "interfaces/gfx.h"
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
  // The mission objects are made while the loading screen shows: a screenshot of it, through
  // the flight engine's own screenshot operation.
  int msnStartMission() override {
    FLTInterface* flt = nullptr;
    if (m_TerrainSelected && shellGetInterface("FLT", &flt) && flt) {
      flt->fltTakeScreenShot();
      shellReleaseInterface("FLT", &flt);
    }
    return m_TerrainSelected;
  }
  // Once frames run: where the main camera puts the horizon, the direction level with the eye
  // straight ahead, as a screen row (and where it puts the ground 5 km ahead).
  void msnUpdate(float) override {
    if (m_HorizonLogged) return;
    GFXInterface* gfx = nullptr;
    if (!shellGetInterface("GFX", &gfx) || !gfx) return;
    if (CameraClass* camera = gfx->gfxGetCurrentCamera(); camera && ++m_Frames >= 3) {
      PositionClass eye{};
      MatrixClass turn = MatrixClass::Identity();
      camera->GetPosition(&eye);
      camera->GetOrientation(&turn);
      double fx = turn.row[1].x, fy = turn.row[1].y, length = std::sqrt(fx * fx + fy * fy);
      if (length > 1e-3) {
        PositionClass level = eye, ground = eye;
        level.x += fx / length * 1e5;
        level.y += fy / length * 1e5;
        ground.x += fx / length * 5e3;
        ground.y += fy / length * 5e3;
        ground.z = 0.0;
        VectorClass a{}, b{};
        camera->ProjectWorldPoint(&a, &level);
        camera->ProjectWorldPoint(&b, &ground);
        shellPrintf("Solosortie: eye at %.0f m, horizon row %d, ground 5 km ahead at row %d", eye.z,
                    int(std::lround(a.z)), int(std::lround(b.z)));
      }
      m_HorizonLogged = 1;
    }
    shellReleaseInterface("GFX", &gfx);
  }
  int msnGetPlayerObjectId() override { return -1; }
  void msnGetNextScreen(char* buffer, int size) override { strCopy(buffer, "MainScreen", size); }

  MissionDataClass m_Data{};
  int m_TerrainSelected = 0;
  int m_Frames = 0, m_HorizonLogged = 0;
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
