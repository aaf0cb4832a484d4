// Pausepage: the system menu module.
#include "PausePage.h"
#include "Shell.h"

namespace {
PausePageClass g_Screen;
}

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("SYSM", ifm);
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  g_Screen.ExitMenuCode();
  return shellExit("SYSM");
}
