// The five mission screen modules: each lends the menu framework the handler the running
// mission manager keeps for its screen. One source; the build names the code and the pair of
// MSN operations (SCREEN_CODE, SCREEN_OPEN, SCREEN_CLOSE).
#include "ScreenHandlerBase.h"
#include "Shell.h"
#include "interfaces/mnu.h"
#include "interfaces/msn.h"

namespace {
MSNInterface* g_Msn = nullptr;
// Without a mission manager: a screen that shows no mission but can be left.
ScreenHandlerBaseClass g_Plain;
bool g_PlainOpen = false;
}  // namespace

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit(SCREEN_CODE, ifm);
  if (!shellGetInterface("MSN", &g_Msn) || !g_Msn) {
    g_Msn = nullptr;
    shellPrintf("%s: no mission manager, the screen shows no mission", SCREEN_CODE);
    g_PlainOpen = true;
    int result = g_Plain.InitMenuCode();
    if (handler) *handler = &g_Plain;
    return result;
  }
  return g_Msn->SCREEN_OPEN(handler);
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  int result = 0;
  if (g_Msn) {
    result = g_Msn->SCREEN_CLOSE();
    shellReleaseInterface("MSN", &g_Msn);
  }
  if (g_PlainOpen) {
    result = g_Plain.ExitMenuCode();
    g_PlainOpen = false;
  }
  shellExit(SCREEN_CODE);
  return result;
}
