// Netsortie: the cooperative mission's mission manager, registered as MSN.
#include "NetsortieControl.h"
#include "Shell.h"
#include "interfaces/ifm.h"

namespace {
// Holds the one mission manager of the module, sets it up and registers it as MSN on loading, and
// undoes this on unloading.
NetsortieControlClass g_Manager;
}

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("MSN", ifm);
  g_Manager.msnInit();
  ifm->ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&g_Manager), self);
  shellPrintf("Netsortie MissionControl DLL Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Netsortie MissionControl DLL Deinitialized...");
  g_Manager.msnExit();
  // Goes through g_Shell, so it has to come before shellExit.
  g_Shell.ifm->ifmUnregisterInterface("MSN");
  shellExit("MSN");
}
