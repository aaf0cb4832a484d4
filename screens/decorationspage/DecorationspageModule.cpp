// Decorationspage: the medal list module.
#include "DecorationsPage.h"
#include "Shell.h"

namespace {
DecorationsPageClass g_Screen;
}

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("MDLL", ifm);
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  // The screen exits before the shell, because it still has to hand its TXT interface back through
  // the shell's release call.
  g_Screen.ExitMenuCode();
  return shellExit("MDLL");
}
