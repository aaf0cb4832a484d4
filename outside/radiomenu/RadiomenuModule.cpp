// The module entries of Radiomenu: the radio menu COM.
#include "Radiomenu.h"
#include "Shell.h"

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("COM", ifm);
  ifm->ifmRegisterInterface("COM", static_cast<COMInterface*>(&g_Radiomenu), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("COM");
  g_Radiomenu.Release();
  shellExit("COM");
}
