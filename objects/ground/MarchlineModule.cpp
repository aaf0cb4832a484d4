// Marchline: the ground formation module's two entries.
#include "Shell.h"
#include "SurfaceFormation.h"

namespace {
MarchlineFactory g_MarchlineFactory;
}

extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  shellInit("GDFM", ifm);
  shellPrintf("Initializing Marchline DLL...");
  // Set up before the caller receives its address; a null factory pointer skips only that
  // hand-over.
  g_MarchlineFactory.Initialize();
  if (factory) *factory = &g_MarchlineFactory;
  return 3;
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() {
  // The factory goes down before the shell, the reverse of the start.
  g_MarchlineFactory.Terminate();
  return shellExit("GDFM");
}
