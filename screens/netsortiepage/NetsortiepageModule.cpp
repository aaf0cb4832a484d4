// Netsortiepage: the cooperative mission lobby module.
#include "NetSortiePage.h"
#include "OptionsFileLoan.h"
#include "Shell.h"

namespace {
NetSortiePageClass g_Screen;
OptionsFileLoan g_Options;
}  // namespace

// The options must be set before the screen opens, since it reads the year limits from them.
extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("MMSN", ifm);
  g_Screen.SetOptions(g_Options.Take());
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

// The screen saves its choices into the options while closing, so they are returned only
// afterwards.
extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  g_Screen.ExitMenuCode();
  g_Options.Return();
  g_Screen.SetOptions(nullptr);
  return shellExit("MMSN");
}
