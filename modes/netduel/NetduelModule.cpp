// Netduel: the multiplayer dogfight's mission manager, registered as MSN.
#include "NetduelControl.h"
#include "Shell.h"
#include "interfaces/ifm.h"

namespace {
// Static, so the pointer given to the registry needs no freeing.
NetduelControlClass g_Manager;
}

// MSN is registered only after msnInit returns, which on a client can take a minute's wait for the
// host's block.
extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("MSN", ifm);
  g_Manager.msnInit();
  ifm->ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&g_Manager), self);
  shellPrintf("Netduel MissionControl DLL Initialized...");
}

// Undoes InitDLL; shellExit comes last because the unregistering still goes through g_Shell.
extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Netduel MissionControl DLL Deinitialized...");
  g_Manager.msnExit();
  g_Shell.ifm->ifmUnregisterInterface("MSN");
  shellExit("MSN");
}
