// The Wordbank module: the text manager, one object registered as TXT and TX2.
#include "Shell.h"
#include "TextManager.h"
#include "interfaces/tx2.h"

namespace {

wordbank::TextManagerClass g_TextManager;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("TXT", ifm);
  // Texts are Windows-1252 and single-byte everywhere.
  shellPrintf("Current ANSI code-page: %d, multibyte code page: %d", 1252, 0);
  g_TextManager.Initialize();
  ifm->ifmRegisterInterface("TXT", static_cast<TXTInterface*>(&g_TextManager), self);
  ifm->ifmRegisterInterface("TX2", static_cast<TX2Interface*>(&g_TextManager), self);
  shellPrintf("TextManager DLL Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("TextManager DLL Deinitialized...");
  g_TextManager.Shutdown();
  g_Shell.ifm->ifmUnregisterInterface("TX2");
  g_Shell.ifm->ifmUnregisterInterface("TXT");
  shellExit("TXT");
}
