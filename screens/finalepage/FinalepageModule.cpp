// Finalepage: the campaign end screen module.
#include "FinalePage.h"
#include "Shell.h"

namespace {
// This one instance serves each visit, so InitMenuCode has to reset its state.
FinalePageClass g_Screen;
}

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  // Comes first, because the screen's own InitMenuCode already asks for interfaces.
  shellInit("CEND", ifm);
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  g_Screen.ExitMenuCode();
  return shellExit("CEND");
}
