// Quickfight: the instant-action mission manager, registered as MSN.
#include "QuickfightControl.h"
#include "Shell.h"
#include "interfaces/ifm.h"

namespace {
QuickfightControlClass g_Manager;
}

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("MSN", ifm);
  // Comes before the registration, so a lookup of MSN finds a manager that is already set up.
  g_Manager.msnInit();
  ifm->ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&g_Manager), self);
  shellPrintf("Quickfight MissionControl DLL Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Manager.msnExit();
  // The registered pointer leads to this module's static g_Manager, so it must be withdrawn before
  // the module unloads, and before shellExit while g_Shell is still in use.
  g_Shell.ifm->ifmUnregisterInterface("MSN");
  shellPrintf("Quickfight MissionControl DLL Deinitialized...");
  shellExit("MSN");
}
