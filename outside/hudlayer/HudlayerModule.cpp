// The module entries of Hudlayer: the flight overlay HUD.
#include "Hudlayer.h"
#include "Shell.h"

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("HUD", ifm);
  ifm->ifmRegisterInterface("HUD", static_cast<HUDInterface*>(&g_Hudlayer), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("HUD");
  g_Hudlayer.Release();
  shellExit("HUD");
}
