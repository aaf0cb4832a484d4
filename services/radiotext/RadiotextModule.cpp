// The module entries of Radiotext: the MSG service.
#include "MessageList.h"
#include "Shell.h"

namespace {

radiotext::MessageListClass g_Messages;
// Each stays null when its tag was not registered at load.
TXTInterface* g_Txt = nullptr;
GFXInterface* g_Gfx = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("MSG", ifm);
  shellGetInterface("TXT", &g_Txt);
  shellGetInterface("GFX", &g_Gfx);
  g_Messages.Attach(g_Gfx, g_Txt);
  g_Messages.Reset();
  ifm->ifmRegisterInterface("MSG", static_cast<MSGInterface*>(&g_Messages), self);
  shellPrintf("Radiotext DLL Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Radiotext DLL Deinitialized...");
  // The ring goes back to the memory manager while the shell still holds it.
  g_Messages.Reset();
  g_Messages.Attach(nullptr, nullptr);
  if (g_Gfx) shellReleaseInterface("GFX", &g_Gfx);
  if (g_Txt) shellReleaseInterface("TXT", &g_Txt);
  g_Shell.ifm->ifmUnregisterInterface("MSG");
  shellExit("MSG");
}
