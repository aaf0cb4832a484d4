// Ribbonpage: the medal view module.
#include "RibbonPage.h"
#include "Shell.h"

namespace {
RibbonPageClass g_Screen;
}

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  // The shell comes first because the screen's InitMenuCode fetches its interfaces through it.
  shellInit("VMDL", ifm);
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  // The screen gives its interfaces back while the shell is still up.
  g_Screen.ExitMenuCode();
  return shellExit("VMDL");
}
