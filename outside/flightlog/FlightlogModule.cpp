// The module entries of Flightlog: the EXP service.
#include "FlightLog.h"
#include "Shell.h"

namespace {
FlightLogClass g_FlightLog;
}

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("EXP", ifm);
  ifm->ifmRegisterInterface("EXP", static_cast<EXPInterface*>(&g_FlightLog), self);
}

// Unregistering first keeps new callers from getting the service; Shutdown still needs the shell
// to release OBJ, so shellExit comes last.
extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("EXP");
  g_FlightLog.Shutdown();
  shellExit("EXP");
}
