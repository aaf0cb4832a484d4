// Campaign: the campaign engine, registered as CPE and, through its mission core, as MSN.
#include "CampaignEngine.h"
#include "Shell.h"
#include "interfaces/ifm.h"

namespace {
CampaignEngineClass g_Engine;
int g_ModuleState = 0;
}  // namespace

// One engine object answers under both names; the static_cast picks the base each interface is
// registered with. Initialise runs before either registration, so a lookup can't reach an engine
// that isn't set up.
extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("CPE", ifm);
  g_Engine.Initialise();
  ifm->ifmRegisterInterface("CPE", static_cast<CPEInterface*>(&g_Engine), self);
  ifm->ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&g_Engine), self);
  shellPrintf("Campaign MissionControl DLL Initialized...");
  g_ModuleState = 3;
}

// shellExit stays last because the calls before it still go through g_Shell.
extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_ModuleState = 0;
  shellPrintf("Campaign MissionControl DLL Deinitialized...");
  g_Engine.ShutDown();
  g_Shell.ifm->ifmUnregisterInterface("MSN");
  g_Shell.ifm->ifmUnregisterInterface("CPE");
  shellExit("CPE");
}
