// A flight over the sample terrain for the ground map: the real Sensorpack70 (loaded by name)
// with the sample aircraft's GM settings at 10 NM, a Testjet 1500 m up over the airfield
// looking west across the coast of the real Landscape, in the real Entityhub and Globe; the
// rest are null peers. As a PPI (the sample's) or a B-scope.
#pragma once
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AvionicsProbe.h"
#include "CoreAccess.h"
#include "NullFakes.h"
#include "TestTemp.h"
#include "TestjetProbe.h"
#include "interfaces/avn.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

// No mission targets on the map.
class NoTargetsMsn : public NullMSN {
 public:
  int msnFindTargetNear(const Position2Class*, int) override { return -1; }
};

struct TerrainFlight {
  CoreServices core;
  NullGFX gfx;
  NoTargetsMsn msn;
  NullTXT txt;
  NullMSG msg;
  NullSND snd;
  NullFLT flt;
  NullPTS pts;
  ENVInterface* env = nullptr;
  TERInterface* ter = nullptr;
  WLDInterface* wld = nullptr;
  OBJInterface* obj = nullptr;
  AVNInterface* avn = nullptr;
  AvionicsProbeInterface* probe = nullptr;
  std::vector<const char*> loaded;
  int owner = -1;
  bool ok = false;  // in GM over the terrain

  explicit TerrainFlight(bool ppi) {
    coreInit(core);
    core.interfaces.ifmRegisterInterface("GFX", static_cast<GFXInterface*>(&gfx), nullptr);
    core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&msn), nullptr);
    core.interfaces.ifmRegisterInterface("TXT", static_cast<TXTInterface*>(&txt), nullptr);
    core.interfaces.ifmRegisterInterface("MSG", static_cast<MSGInterface*>(&msg), nullptr);
    core.interfaces.ifmRegisterInterface("SND", static_cast<SNDInterface*>(&snd), nullptr);
    core.interfaces.ifmRegisterInterface("FLT", static_cast<FLTInterface*>(&flt), nullptr);
    core.interfaces.ifmRegisterInterface("PTS", static_cast<PTSInterface*>(&pts), nullptr);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    for (const char* m : {"Skyworks.dll", "Landscape.dll", "Entityhub.dll", "Globe.dll"}) {
      if (!core.dll.dllLoadLibrary(m)) return;
      loaded.push_back(m);
    }
    env = coreGet<ENVInterface>(core, "ENV");
    ter = coreGet<TERInterface>(core, "TER");
    wld = coreGet<WLDInterface>(core, "WLD");
    obj = coreGet<OBJInterface>(core, "OBJ");
    if (!env || !ter || !wld || !obj) return;
    env->envLoadEnvironment(KESH_RUN_DIR "/Flight/Skyworks.ini");
    ter->terSetDirectory(KESH_RUN_DIR "/Terrain");
    ter->terStart();
    if (!ter->terSelectTerrain("Harjuranta")) return;
    wld->wldSetWorldBounds(0.0f, 64000.0f, 0.0f);

    std::string dir = testMakeTempDir("ground-map");
    std::ofstream(dir + "/ObjectList.ini", std::ios::binary)
        << "[ObjectList]\r\nModule000=Testjet.dll\r\nGroup000=AircraftGroup\r\n";
    // The sample GM settings, drawn as a PPI (as the sample has it) or a B-scope.
    std::ifstream in(KESH_RUN_DIR "/Objects/Aircraft/Tiira/TiiraAvionics.ini", std::ios::binary);
    std::stringstream sample;
    sample << in.rdbuf();
    std::string data = sample.str();
    size_t ppiKey = data.find("[RadarDisplayGM]\nPPI=TRUE");
    if (ppiKey == std::string::npos) return;
    if (!ppi) data.replace(ppiKey, 25, "[RadarDisplayGM]\nPPI=FALSE");
    data.replace(data.find("StartMode=SEARCH"), 16, "StartMode=GM");
    std::ofstream(dir + "/Avionics.ini", std::ios::binary) << data;

    core.dll.dllSetDirectory(KESH_TEST_MODULE_DIR);
    obj->objSetDirectory(dir.c_str());
    obj->objLoadObjectList((dir + "/ObjectList.ini").c_str());
    obj->objBeginFlight();
    TestjetRecord r{};
    r.flags = obj->objGetNamedValue("AIR");
    r.position[0] = 26000.0;
    r.position[1] = 20000.0;
    r.position[2] = 1500.0;
    r.heading = float(270.0 * M_PI / 180.0);
    r.pitch = float(-6.0 * M_PI / 180.0);  // the beam meets the ground 8 km ahead
    r.heightAboveGround = 1500.0f;
    r.radarTarget = -1;
    owner = obj->objCreateObject(obj->objGetClassID("Testjet"), obj->objGetGroupID("AircraftGroup"), &r);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    setenv("KESH_AVN_PROBE", "1", 1);
    core.dll.dllLoadLibrary("Sensorpack70.dll");
    unsetenv("KESH_AVN_PROBE");
    avn = coreGet<AVNInterface>(core, "AVN");
    probe = coreGet<AvionicsProbeInterface>(core, "AVP");
    if (!avn || !probe) return;
    avn->avnLoad((dir + "/Avionics.ini").c_str(), nullptr);
    avn->avnAttach(obj->objGetObject(owner));
    avn->avnHandleCommand(28);  // 10 NM: over the coast to the sea
    avn->avnUpdate(0.02f);
    ok = avn->avnGetRadarMode() == 5;
  }
  ~TerrainFlight() {
    if (avn) avn->avnUnload();
    if (probe) coreRelease(core, "AVP", &probe);
    if (avn) coreRelease(core, "AVN", &avn);
    core.dll.dllFreeLibrary("Sensorpack70.dll");
    if (obj) {
      obj->objEndFlight();
      obj->objUnload();
      coreRelease(core, "OBJ", &obj);
    }
    if (ter) {
      ter->terUnload();
      coreRelease(core, "TER", &ter);
    }
    if (wld) coreRelease(core, "WLD", &wld);
    if (env) coreRelease(core, "ENV", &env);
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) core.dll.dllFreeLibrary(*it);
    for (const char* tag : {"PTS", "FLT", "SND", "MSG", "TXT", "MSN", "GFX"}) core.interfaces.ifmUnregisterInterface(tag);
    coreShutdown(core);
  }
};
