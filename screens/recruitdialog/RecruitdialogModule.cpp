// Recruitdialog: the new-pilot popup module.
#include "RecruitDialog.h"
#include "Shell.h"

namespace {
// Lives as long as the module; InitMenuCode hands out its address, so the caller must not delete
// it.
RecruitDialogClass g_Screen;
}

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("NEWP", ifm);
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  // The screen closes before the shell does, the reverse of the order in InitMenuCode.
  g_Screen.ExitMenuCode();
  return shellExit("NEWP");
}
