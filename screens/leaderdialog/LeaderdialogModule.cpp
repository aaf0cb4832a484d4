// Leaderdialog: the high-score popup module.
#include "LeaderDialog.h"
#include "Shell.h"

namespace {
LeaderDialogClass g_Screen;
}

// The handler is set even when InitMenuCode reports failure. It points at this module's own static
// screen, so the caller must not delete it.
extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("HSCR", ifm);
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  g_Screen.ExitMenuCode();
  return shellExit("HSCR");
}
