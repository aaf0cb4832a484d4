// Landunit: the ground object module's two entries.
#include "LandunitFactory.h"

extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  return landunitInitModule(ifm, factory);
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() { return landunitExitModule(); }
