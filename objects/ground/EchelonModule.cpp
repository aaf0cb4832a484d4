// Echelon: the flight formation module's two entries.
#include "Shell.h"
#include "FlightFormation.h"

namespace {
EchelonFactory g_EchelonFactory;
}

extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  shellInit("ACFM", ifm);
  shellPrintf("Initializing Echelon DLL...");
  g_EchelonFactory.Initialize();
  // A null factory pointer is accepted: the module still initialises. Otherwise the caller
  // receives a static object, which stays owned by this module and must not be deleted.
  if (factory) *factory = &g_EchelonFactory;
  return 3;
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() {
  g_EchelonFactory.Terminate();
  return shellExit("ACFM");
}
