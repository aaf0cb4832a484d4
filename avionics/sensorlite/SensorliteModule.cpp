// The module entries of Sensorlite: AVN.
#include "AvionicsServices.h"
#include "Sensorlite.h"
#include "Shell.h"
#include "interfaces/ifm.h"
#include "interfaces/txt.h"

// Brings the avionics into the host and out again: InitDLL starts the shell and fetches the
// services before it registers AVN, and ExitDLL unloads what is still loaded before it gives the
// services back.
extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("AVN", ifm);
  avnFetchServices();
  if (g_Avn.txt) g_Avn.txt->txtLoadTextFile(sensorlite::kTextFile);
  sensorlite::g_Radar = {};
  ifm->ifmRegisterInterface("AVN", static_cast<AVNInterface*>(&sensorlite::g_AvionicsObject), self);
  shellPrintf("Sensorlite DLL Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Sensorlite DLL Deinitialized...");
  // Whatever the aircraft did not give back goes now.
  if (sensorlite::g_Radar.avionics) sensorlite::g_AvionicsObject.avnUnload();
  if (g_Avn.txt) g_Avn.txt->txtUnloadTextFile(sensorlite::kTextFile);
  avnReleaseServices();
  // Needs g_Shell.ifm, so it comes before shellExit.
  g_Shell.ifm->ifmUnregisterInterface("AVN");
  shellExit("AVN");
}
