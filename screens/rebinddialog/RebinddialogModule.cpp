// Rebinddialog: the control remap popup module.
#include <optional>

#include "ControlScreenServices.h"
#include "IniFile.h"
#include "RebindDialog.h"
#include "Shell.h"

namespace {
RebindDialogClass g_Screen;
std::optional<ControlScreenServices> g_Services;
}  // namespace

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("CRMP", ifm);
  // The screen gets plain pointers into g_Services, so this must be filled before SetServices and
  // outlive the screen's use of it.
  const ControlScreenServices& s = g_Services.emplace();
  g_Screen.SetServices({s.txt.get(), s.ctl.get(), s.inp.get(), s.clk.get(), s.options});
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  // The screen goes first because its exit still calls ctl and txt; the reset then saves the
  // options file.
  g_Screen.ExitMenuCode();
  g_Screen.SetServices({});
  g_Services.reset();
  return shellExit("CRMP");
}
