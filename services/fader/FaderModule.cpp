// The module entries of Fader: the FAD service.
#include "Fader.h"
#include "Shell.h"

namespace {

fader::FaderClass g_Fader;
// Each stays null when its tag was not registered at load.
GFXInterface* g_Gfx = nullptr;
DSPInterface* g_Dsp = nullptr;
SNDInterface* g_Snd = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("FAD", ifm);
  shellGetInterface("GFX", &g_Gfx);
  shellGetInterface("DSP", &g_Dsp);
  shellGetInterface("SND", &g_Snd);
  g_Fader.Attach(g_Gfx, g_Dsp, g_Snd);
  g_Fader.Reset();
  ifm->ifmRegisterInterface("FAD", static_cast<FADInterface*>(&g_Fader), self);
  shellPrintf("Fader DLL Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Fader DLL Deinitialized...");
  g_Fader.Reset();
  g_Fader.Attach(nullptr, nullptr, nullptr);
  g_Shell.ifm->ifmUnregisterInterface("FAD");
  if (g_Snd) shellReleaseInterface("SND", &g_Snd);
  if (g_Dsp) shellReleaseInterface("DSP", &g_Dsp);
  if (g_Gfx) shellReleaseInterface("GFX", &g_Gfx);
  shellExit("FAD");
}
