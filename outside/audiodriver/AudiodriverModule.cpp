// The module entries of Audiodriver: the SND service on SDL2 audio.
#include "Shell.h"
#include "SoundManager.h"

namespace {
SoundManagerClass g_SoundManager;
}

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("SND", ifm);
  g_SoundManager.Startup();
  ifm->ifmRegisterInterface("SND", static_cast<SNDInterface*>(&g_SoundManager), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("SND");
  g_SoundManager.Shutdown();
  shellExit("SND");
}
