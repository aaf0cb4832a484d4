// Hulkunit: the module's two entries.
#include "Hulkunit.h"

// Reads no wreck types: they wait for HulkunitFactory::BeginSession, so wrecks cannot be made by
// type before a session.
extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  return wpnInitModule("WRCK", "Initializing Hulkunit DLL...", ifm, &g_HulkunitFactory, factory);
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() { return wpnExitModule("WRCK"); }
