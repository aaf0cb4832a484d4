// Jetbody: the aircraft object module's two entries.
#include "AircraftModule.h"
#include "Shell.h"
#include "data/TypeList.h"
#include "systems/AircraftSystems.h"
#include "interfaces/ifm.h"

// The class object and system factory are set before the type list is built. A null factory
// pointer is allowed.
extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  shellInit("ACFT", ifm);
  g_JetbodyClassObject = &g_JetbodyFactory;
  SystemClass::s_Factory = acftCreateSystem;
  g_JetbodyTypeList.Build();
  if (factory) *factory = &g_JetbodyFactory;
  return JETBODY_INTERFACE_VERSION;
}

// Frees the types first, while the shell is still up.
extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() {
  g_JetbodyTypeList.FreeAll();
  g_JetbodyClassObject = nullptr;
  return shellExit("ACFT");
}
