// The module entries of Entityhub: the object manager OBJ.
#include "Entityhub.h"
#include "Shell.h"

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("OBJ", ifm);
  ifm->ifmRegisterInterface("OBJ", static_cast<OBJInterface*>(&g_Entityhub), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("OBJ");
  g_Entityhub.Shutdown();
  shellExit("OBJ");
}
