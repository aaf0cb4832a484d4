// Settingspage: the options screen module.
#include <optional>

#include "ControlScreenServices.h"
#include "ControlsPage.h"
#include "IniFile.h"
#include "SettingsPage.h"
#include "Shell.h"
#include "interfaces/d3d.h"
#include "interfaces/snd.h"

namespace {
SettingsScreenClass g_Screen;
// The options screen also sets the display and the sound.
struct OptionsScreenServices : ControlScreenServices {
  Borrowed<D3DInterface> d3d{"D3D"};
  Borrowed<SNDInterface> snd{"SND"};
};
// Stays empty until InitMenuCode has run shellInit and is emptied again by ExitMenuCode, so the
// interfaces are borrowed only while the screen is in use.
std::optional<OptionsScreenServices> g_Services;
}  // namespace

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("OPTS", ifm);
  const OptionsScreenServices& s = g_Services.emplace();
  g_Screen.SetServices({s.txt.get(), s.d3d.get(), s.snd.get(), s.ctl.get(), s.inp.get(), s.clk.get(), s.options});
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  // The screen leaves first, while its interfaces are still borrowed. Its raw pointers are cleared
  // next, and only then does the reset destroy the services they came from.
  g_Screen.ExitMenuCode();
  g_Screen.SetServices({});
  g_Services.reset();
  return shellExit("OPTS");
}
