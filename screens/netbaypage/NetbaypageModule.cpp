// Netbaypage: the multiplayer hangar module.
#include "Borrowed.h"
#include "IniFile.h"
#include "NetBayPage.h"
#include "Shell.h"

namespace {
// One instance serves every opening of the screen, so InitMenuCode has to reset whatever must not
// carry over.
NetBayPageClass g_Screen;
}  // namespace

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("MHNG", ifm);
  {
    // The inner braces end the loan of the options before the screen itself starts.
    BorrowedOptionsIni options;
    g_Screen.SetLobbyLaunched(options.get() ? options->GetBool("MultiplayerOptions", "LobbyLaunched", 0) : 0);
  }
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  g_Screen.ExitMenuCode();
  return shellExit("MHNG");
}
