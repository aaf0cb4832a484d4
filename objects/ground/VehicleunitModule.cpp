// Vehicleunit: the mobile ground unit module's two entries.
#include "MobileUnit.h"

extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  return mobileInitModule(ifm, factory, "GDMB", 0);
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() { return mobileExitModule("GDMB"); }
