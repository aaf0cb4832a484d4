// Artyround: the module's two entries.
#include "Artyround.h"

// The factory handed out is a global of the module, not a heap object, so callers must not delete
// it.
extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  return wpnInitModule("SHLL", "Initializing Artyround DLL...", ifm, &g_ArtyroundFactory, factory);
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() { return wpnExitModule("SHLL"); }
