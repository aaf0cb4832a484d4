// Airfieldpage: the base screen module.
#include "AirfieldPage.h"
#include "Shell.h"

namespace {
// Serves repeated visits, hence the full reset in its InitMenuCode.
AirfieldPageClass g_Screen;
}

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("BASE", ifm);
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

// Reverses the entry order: the screen unloads its sounds before shellExit.
extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  g_Screen.ExitMenuCode();
  return shellExit("BASE");
}
