// Honorpage: the award screen module.
#include "HonorPage.h"
#include "Shell.h"

namespace {
HonorPageClass g_Screen;
}

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("AWRD", ifm);
  int result = g_Screen.InitMenuCode();
  // The handler is handed out whatever the result was, unless the caller passed null.
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  // The screen gives its interfaces back before shellExit runs.
  g_Screen.ExitMenuCode();
  return shellExit("AWRD");
}
