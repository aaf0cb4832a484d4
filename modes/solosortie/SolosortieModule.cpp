// Solosortie: the single-mission mission manager, registered as MSN.
#include "Shell.h"
#include "SolosortieControl.h"
#include "interfaces/ifm.h"

namespace {
// The registry is handed this object's address, so it needs static storage to outlive InitDLL.
SolosortieControlClass g_Manager;
}

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("MSN", ifm);
  // Comes before the registration, so whoever looks up MSN finds a manager already initialised.
  g_Manager.msnInit();
  ifm->ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&g_Manager), self);
  shellPrintf("Solosortie MissionControl DLL Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Solosortie MissionControl DLL Deinitialized...");
  g_Manager.msnExit();
  // Reaches the registry through g_Shell, so it stays ahead of shellExit.
  g_Shell.ifm->ifmUnregisterInterface("MSN");
  shellExit("MSN");
}
