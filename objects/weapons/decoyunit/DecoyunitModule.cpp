// Decoyunit: the module's two entries.
#include "Decoyunit.h"

// Registers the factory under the tag CMSR; ExitObjectDLL must pass the same tag.
extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  return wpnInitModule("CMSR", "Initializing Decoyunit DLL...", ifm, &g_DecoyunitFactory, factory);
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() { return wpnExitModule("CMSR"); }
