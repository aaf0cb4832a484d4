// The avionics benchmarks' flight: the core with null peers for the interfaces the avionics
// call (the graphics engine and the world are the benchmark's), the real Entityhub with
// Testjet's AircraftGroup, a flight begun, and Sensorpack70 loaded by name.
#pragma once
#include <stdlib.h>

#include <fstream>
#include <string>

#include "CoreAccess.h"
#include "NullFakes.h"
#include "TestTemp.h"
#include "interfaces/avn.h"
#include "interfaces/obj.h"

class BenchEnvironment : public NullENV {
 public:
  float envGetGravity() override { return 9.81f; }
};

struct BenchFlight {
  CoreServices core;
  NullTER ter;
  NullMSN msn;
  NullTXT txt;
  NullMSG msg;
  NullSND snd;
  NullFLT flt;
  BenchEnvironment env;
  OBJInterface* obj = nullptr;
  AVNInterface* avn = nullptr;
  std::string dir;  // the flight's own folder
  int group = -1, testjetClass = -1;

  void Start(GFXInterface* gfx, WLDInterface* wld, const char* name) {
    coreInit(core);
    core.interfaces.ifmRegisterInterface("GFX", gfx, nullptr);
    core.interfaces.ifmRegisterInterface("TER", static_cast<TERInterface*>(&ter), nullptr);
    core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&msn), nullptr);
    core.interfaces.ifmRegisterInterface("TXT", static_cast<TXTInterface*>(&txt), nullptr);
    core.interfaces.ifmRegisterInterface("WLD", wld, nullptr);
    core.interfaces.ifmRegisterInterface("MSG", static_cast<MSGInterface*>(&msg), nullptr);
    core.interfaces.ifmRegisterInterface("SND", static_cast<SNDInterface*>(&snd), nullptr);
    core.interfaces.ifmRegisterInterface("FLT", static_cast<FLTInterface*>(&flt), nullptr);
    core.interfaces.ifmRegisterInterface("ENV", static_cast<ENVInterface*>(&env), nullptr);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    core.dll.dllLoadLibrary("Entityhub.dll");
    obj = coreGet<OBJInterface>(core, "OBJ");
    dir = testMakeTempDir(name);
    std::ofstream(dir + "/ObjectList.ini", std::ios::binary)
        << "[ObjectList]\r\nModule000=Testjet.dll\r\nGroup000=AircraftGroup\r\n";
    core.dll.dllSetDirectory(KESH_TEST_MODULE_DIR);
    obj->objSetDirectory(dir.c_str());
    obj->objLoadObjectList((dir + "/ObjectList.ini").c_str());
    obj->objBeginFlight();
    group = obj->objGetGroupID("AircraftGroup");
    testjetClass = obj->objGetClassID("Testjet");
  }
  // With KESH_AVN_PROBE=1 while it loads when probes are wanted.
  void LoadAvionics(bool probes) {
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    if (probes) setenv("KESH_AVN_PROBE", "1", 1);
    core.dll.dllLoadLibrary("Sensorpack70.dll");
    if (probes) unsetenv("KESH_AVN_PROBE");
    avn = coreGet<AVNInterface>(core, "AVN");
  }
  // After the benchmark has given back the interfaces it took.
  void Stop() {
    avn->avnUnload();
    coreRelease(core, "AVN", &avn);
    core.dll.dllFreeLibrary("Sensorpack70.dll");
    obj->objEndFlight();
    obj->objUnload();
    coreRelease(core, "OBJ", &obj);
    core.dll.dllFreeLibrary("Entityhub.dll");
    for (const char* tag : {"ENV", "FLT", "SND", "MSG", "WLD", "TXT", "MSN", "TER", "GFX"})
      core.interfaces.ifmUnregisterInterface(tag);
    coreShutdown(core);
  }
};
