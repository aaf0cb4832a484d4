// The module entries of Camerarig: the view manager VMG.
#include "Camerarig.h"
#include "Shell.h"

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("VMG", ifm);
  ifm->ifmRegisterInterface("VMG", static_cast<VMGInterface*>(&g_Camerarig), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("VMG");
  g_Camerarig.Release();
  shellExit("VMG");
}
