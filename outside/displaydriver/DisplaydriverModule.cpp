// Displaydriver: the display manager of the menu phase (DSP) and the display adapter
// list (D3D), which nobody else owns and which is asked for in the menu phase.
#include "DisplayAdapters.h"
#include "DisplayManager.h"
#include "Fonts.h"
#include "Shell.h"

namespace {
DisplayManagerClass g_Display;
DisplayAdaptersClass g_Adapters;
}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("DSP", ifm);
  ifm->ifmRegisterInterface("DSP", static_cast<DSPInterface*>(&g_Display), self);
  ifm->ifmRegisterInterface("D3D", static_cast<D3DInterface*>(&g_Adapters), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("D3D");
  g_Shell.ifm->ifmUnregisterInterface("DSP");
  g_Display.ReleaseAll();
  g_Adapters.Release();
  fonts::fontsShutdown();
  shellExit("DSP");
}
