// Gunround: the module's two entries. The gun data is read here already, so the gun list
// answers from the module's load on.
#include "Gunround.h"

extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  int answer = wpnInitModule("BULT", "Initializing Gunround DLL...", ifm, &g_GunroundFactory, factory);
  g_GunroundFactory.Initialize();
  return answer;
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() {
  g_GunroundFactory.list.Free();
  return wpnExitModule("BULT");
}
