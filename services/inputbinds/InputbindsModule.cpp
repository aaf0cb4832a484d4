// The Inputbinds module: the control manager (CTL).
#include "ControlManager.h"
#include "Shell.h"

namespace {

inputbinds::ControlManagerClass g_ControlManager;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("CTL", ifm);
  // The manager is initialized before it is registered, so a module that looks up CTL finds it
  // ready.
  g_ControlManager.Initialize();
  ifm->ifmRegisterInterface("CTL", static_cast<CTLInterface*>(&g_ControlManager), self);
  shellPrintf("Inputbinds DLL Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Inputbinds DLL Deinitialized...");
  g_ControlManager.Shutdown();
  // The interface is withdrawn through g_Shell while the shell is still up; shellExit therefore
  // comes last.
  g_Shell.ifm->ifmUnregisterInterface("CTL");
  shellExit("CTL");
}
