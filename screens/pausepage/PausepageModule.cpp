// Pausepage: the system menu module.
#include <memory>
#include <vector>

#include "PausePage.h"
#include "Shell.h"

namespace {
// One handler a screen: the main menu and the quit question over it both name this module, and
// the question's exit must leave the menu's handler and the module's shell as they were.
std::vector<std::unique_ptr<PausePageClass>> g_Screens;
}  // namespace

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  if (g_Screens.empty()) shellInit("SYSM", ifm);
  g_Screens.push_back(std::make_unique<PausePageClass>());
  int result = g_Screens.back()->InitMenuCode();
  if (handler) *handler = g_Screens.back().get();
  return result;
}

// Screens close from the top: the last handler made is the one whose screen goes.
extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  if (g_Screens.empty()) return 0;
  g_Screens.back()->ExitMenuCode();
  g_Screens.pop_back();
  return g_Screens.empty() ? shellExit("SYSM") : 1;
}
