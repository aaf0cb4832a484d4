// Rocketunit: the module's two entries.
#include "Rocketunit.h"

// Passes the host the one global factory.
extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  return wpnInitModule("MISL", "Initializing Rocketunit DLL...", ifm, &g_RocketunitFactory, factory);
}

// Frees the list here too, in case Terminate has not done so.
extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() {
  g_RocketunitFactory.list.Free();
  return wpnExitModule("MISL");
}
