// Logbookpage: the pilot record screen module.
#include "OptionsFileLoan.h"
#include "LogbookPage.h"
#include "Shell.h"

namespace {
LogbookPageClass g_Screen;
OptionsFileLoan g_Options;
}  // namespace

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("PREC", ifm);
  // The options file is taken before the screen starts and returned only after it has closed, so
  // the screen's whole life, including its last save, falls within the loan.
  g_Options.Take();
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  g_Screen.ExitMenuCode();
  g_Options.Return();
  return shellExit("PREC");
}
