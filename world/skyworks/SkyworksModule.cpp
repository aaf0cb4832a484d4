// The module entries of Skyworks: the ENV service.
#include "Environment.h"
#include "Shell.h"
#include "interfaces/gfx.h"
#include "interfaces/pts.h"
#include "interfaces/vmg.h"

namespace {

skyworks::EnvironmentClass g_Environment;
// Fetched only at load: a view manager registered later stays unused, and the eye
// then comes from the frame's camera.
GFXInterface* g_Gfx = nullptr;
VMGInterface* g_Vmg = nullptr;
PTSInterface* g_Pts = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("ENV", ifm);
  shellGetInterface("GFX", &g_Gfx);
  shellGetInterface("VMG", &g_Vmg);
  shellGetInterface("PTS", &g_Pts);
  g_Environment.Start(g_Gfx, g_Vmg, g_Pts, g_Shell.rnd);
  ifm->ifmRegisterInterface("ENV", static_cast<ENVInterface*>(&g_Environment), self);
  shellPrintf("Skyworks DLL Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Skyworks DLL Deinitialized...");
  g_Environment.Stop();
  if (g_Pts) shellReleaseInterface("PTS", &g_Pts);
  if (g_Vmg) shellReleaseInterface("VMG", &g_Vmg);
  if (g_Gfx) shellReleaseInterface("GFX", &g_Gfx);
  g_Shell.ifm->ifmUnregisterInterface("ENV");
  shellExit("ENV");
}
