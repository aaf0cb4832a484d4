// The module entries of Aerocore: the flight engine FLT.
#include "FlightSession.h"
#include "Shell.h"

namespace {
// The debug level word the module keeps while it is loaded.
int g_DebugLevel = 0;
}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("FLT", ifm);
  g_FlightSession.AcquireInterfaces();
  ifm->ifmRegisterInterface("FLT", static_cast<FLTInterface*>(&g_FlightSession), self);
  shellPrintf("Aerocore DLL Initialized...\n");
  g_DebugLevel = 3;
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_DebugLevel = 0;
  shellPrintf("Aerocore DLL Deinitialized...\n");
  g_FlightSession.ReleaseInterfaces();
  g_Shell.ifm->ifmUnregisterInterface("FLT");
  shellExit("FLT");
}
