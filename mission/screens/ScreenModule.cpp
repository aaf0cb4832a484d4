// The five mission screen modules: each lends the menu framework the handler the running
// mission manager keeps for its screen. One source; the build names the code and the pair of
// MSN operations (SCREEN_CODE, SCREEN_OPEN, SCREEN_CLOSE).
#include "Shell.h"
#include "interfaces/mnu.h"
#include "interfaces/msn.h"

namespace {
MSNInterface* g_Msn = nullptr;
}

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit(SCREEN_CODE, ifm);
  if (!shellGetInterface("MSN", &g_Msn) || !g_Msn) {
    // Without a mission manager the screen runs without a handler.
    shellPrintf("%s: no mission manager, the screen shows no mission", SCREEN_CODE);
    if (handler) *handler = nullptr;
    return 0;
  }
  return g_Msn->SCREEN_OPEN(handler);
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  int result = 0;
  if (g_Msn) {
    result = g_Msn->SCREEN_CLOSE();
    shellReleaseInterface("MSN", &g_Msn);
  }
  shellExit(SCREEN_CODE);
  return result;
}
