// Settingspage: the options screen module.
#include "ControlsPage.h"
#include "IniFile.h"
#include "SettingsPage.h"
#include "Shell.h"
#include "interfaces/clk.h"
#include "interfaces/ctl.h"
#include "interfaces/d3d.h"
#include "interfaces/inp.h"
#include "interfaces/opt.h"
#include "interfaces/snd.h"
#include "interfaces/txt.h"

namespace {
SettingsScreenClass g_Screen;
OPTInterface* g_Opt = nullptr;
TXTInterface* g_Txt = nullptr;
D3DInterface* g_D3d = nullptr;
SNDInterface* g_Snd = nullptr;
CTLInterface* g_Ctl = nullptr;
INPInterface* g_Inp = nullptr;
CLKInterface* g_Clk = nullptr;
IniFileClass* g_Options = nullptr;
}  // namespace

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("OPTS", ifm);
  shellGetInterface("OPT", &g_Opt);
  shellGetInterface("TXT", &g_Txt);
  shellGetInterface("D3D", &g_D3d);
  shellGetInterface("SND", &g_Snd);
  shellGetInterface("CTL", &g_Ctl);
  shellGetInterface("INP", &g_Inp);
  shellGetInterface("CLK", &g_Clk);
  if (g_Opt && !g_Opt->optGetOptionIniFile(&g_Options)) g_Options = nullptr;
  g_Screen.SetServices({g_Txt, g_D3d, g_Snd, g_Ctl, g_Inp, g_Clk, g_Options});
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  g_Screen.ExitMenuCode();
  g_Screen.SetServices({});
  if (g_Opt && g_Options) g_Opt->optSaveOptionIniFile(&g_Options);
  g_Options = nullptr;
  if (g_Clk) shellReleaseInterface("CLK", &g_Clk);
  if (g_Inp) shellReleaseInterface("INP", &g_Inp);
  if (g_Ctl) shellReleaseInterface("CTL", &g_Ctl);
  if (g_Snd) shellReleaseInterface("SND", &g_Snd);
  if (g_D3d) shellReleaseInterface("D3D", &g_D3d);
  if (g_Txt) shellReleaseInterface("TXT", &g_Txt);
  if (g_Opt) shellReleaseInterface("OPT", &g_Opt);
  return shellExit("OPTS");
}
