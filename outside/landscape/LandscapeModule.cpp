// The module entries of Landscape: the TER service.
#include "Shell.h"
#include "TerrainEngine.h"

namespace {
TerrainEngineClass g_TerrainEngine;
}

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  // The shell comes up before the service is registered, and ExitDLL goes the other way:
  // unregister, unload the terrain, and close the shell last.
  shellInit("TER", ifm);
  ifm->ifmRegisterInterface("TER", static_cast<TERInterface*>(&g_TerrainEngine), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("TER");
  g_TerrainEngine.terUnload();
  shellExit("TER");
}
