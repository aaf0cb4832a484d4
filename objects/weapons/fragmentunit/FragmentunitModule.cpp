// Fragmentunit: the module's two entries.
#include "Fragmentunit.h"

// Registers the factory under the tag DBRS, which ExitObjectDLL must repeat for the same module.
extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  return wpnInitModule("DBRS", "Initializing Fragmentunit DLL...", ifm, &g_FragmentunitFactory, factory);
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() { return wpnExitModule("DBRS"); }
