// The module entries of Screenframe: the MNU service.
#include "MenuManager.h"
#include "Shell.h"

namespace {
MenuManagerClass g_Manager;
}  // namespace

// The shell gets ifm before it is asked for any interface. The manager is registered last, when
// g_Menu has been filled, so that a module calling MNU does not reach a manager whose service
// pointers are still being fetched.
extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("MNU", ifm);
  g_Manager.Reset();
  g_Menu = MenuServices{};
  shellGetInterface("DSP", &g_Menu.dsp);
  shellGetInterface("INP", &g_Menu.inp);
  shellGetInterface("CLK", &g_Menu.clk);
  shellGetInterface("SND", &g_Menu.snd);
  shellGetInterface("TXT", &g_Menu.txt);
  shellGetInterface("FAD", &g_Menu.fad);
  g_Menu.manager = &g_Manager;
  ifm->ifmRegisterInterface("MNU", static_cast<MNUInterface*>(&g_Manager), self);
  shellPrintf("Screenframe DLL Initialized...");

}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Screenframe DLL Deinitialized...");
  // The manager shuts down while the service pointers are still in place. Releasing them first
  // would take them away from whatever Shutdown still has to do.
  g_Manager.Shutdown();
  if (g_Menu.fad) shellReleaseInterface("FAD", &g_Menu.fad);
  if (g_Menu.txt) shellReleaseInterface("TXT", &g_Menu.txt);
  if (g_Menu.clk) shellReleaseInterface("CLK", &g_Menu.clk);
  if (g_Menu.snd) shellReleaseInterface("SND", &g_Menu.snd);
  if (g_Menu.inp) shellReleaseInterface("INP", &g_Menu.inp);
  if (g_Menu.dsp) shellReleaseInterface("DSP", &g_Menu.dsp);
  g_Menu.manager = nullptr;
  g_Shell.ifm->ifmUnregisterInterface("MNU");
  shellExit("MNU");
}
