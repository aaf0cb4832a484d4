// Shipunit: the naval unit module's two entries.
#include "MobileUnit.h"

extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  return mobileInitModule(ifm, factory, "NAVO", 1);
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() { return mobileExitModule("NAVO"); }
