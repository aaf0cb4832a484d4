// The module entries of Sparkworks: the particle system PTS.
#include "Shell.h"
#include "Sparkworks.h"

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("PTS", ifm);
  ifm->ifmRegisterInterface("PTS", static_cast<PTSInterface*>(&g_Sparkworks), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("PTS");
  g_Sparkworks.Release();
  shellExit("PTS");
}
