// The module entries of Entityhub: the object manager OBJ, and for tests its probe.
#include <cstdlib>
#include <cstring>

#include "Entityhub.h"
#include "Shell.h"
#include "shell/Switches.h"

namespace {

// InitDLL offers the one g_Entityhub as OBJ and, when the probe switch reads exactly 1, as OBP
// too. This flag keeps whether OBP was accepted, so ExitDLL withdraws it only then; both names go
// before Shutdown empties the manager, and the shell goes last.
bool g_ProbeRegistered = false;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("OBJ", ifm);
  ifm->ifmRegisterInterface("OBJ", static_cast<OBJInterface*>(&g_Entityhub), self);
  const char* probe = switchText(KeshSwitch::ObjProbe);
  g_ProbeRegistered = probe && strcmp(probe, "1") == 0 &&
                      ifm->ifmRegisterInterface("OBP", static_cast<EntityhubProbeInterface*>(&g_Entityhub), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  if (g_ProbeRegistered) g_Shell.ifm->ifmUnregisterInterface("OBP");
  g_ProbeRegistered = false;
  g_Shell.ifm->ifmUnregisterInterface("OBJ");
  g_Entityhub.Shutdown();
  shellExit("OBJ");
}
