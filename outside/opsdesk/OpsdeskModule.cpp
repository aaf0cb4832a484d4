// The module entries of Opsdesk: the MMG service.
#include "MissionManager.h"
#include "Shell.h"

namespace {
// One instance serves as long as the module is mapped: InitDLL registers it as MMG, and ExitDLL
// withdraws it before shutting it down.
MissionManagerClass g_MissionManager;
}

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("MMG", ifm);
  ifm->ifmRegisterInterface("MMG", static_cast<MMGInterface*>(&g_MissionManager), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("MMG");
  g_MissionManager.Shutdown();
  shellExit("MMG");
}
