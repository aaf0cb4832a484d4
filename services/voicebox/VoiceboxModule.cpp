// The module entries of Voicebox: the SPC service.
#include "Shell.h"
#include "SpeechManager.h"

namespace {

voicebox::SpeechManagerClass g_SpeechManager;
// Each stays null when its tag was not registered at load.
SNDInterface* g_Snd = nullptr;
MSGInterface* g_Msg = nullptr;
TXTInterface* g_Txt = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("SPC", ifm);
  shellGetInterface("SND", &g_Snd);
  shellGetInterface("MSG", &g_Msg);
  shellGetInterface("TXT", &g_Txt);
  g_SpeechManager.Attach(g_Snd, g_Msg, g_Txt);
  g_SpeechManager.Initialize();
  ifm->ifmRegisterInterface("SPC", static_cast<SPCInterface*>(&g_SpeechManager), self);
  shellPrintf("Voicebox DLL Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Voicebox DLL Deinitialized...");
  g_Shell.ifm->ifmUnregisterInterface("SPC");
  // The script table goes back to TXT while TXT is still held.
  g_SpeechManager.Shutdown();
  g_SpeechManager.Attach(nullptr, nullptr, nullptr);
  if (g_Txt) shellReleaseInterface("TXT", &g_Txt);
  if (g_Msg) shellReleaseInterface("MSG", &g_Msg);
  if (g_Snd) shellReleaseInterface("SND", &g_Snd);
  shellExit("SPC");
}
