// Solosortiepage: the single mission set-up screen module. It selects the single-mission mode
// before it fetches MSN, and makes a pilot current so the first flight is recorded.
#include "OptionsFileLoan.h"
#include "PilotRoster.h"
#include "Shell.h"
#include "SolosortiePage.h"
#include "Text.h"
#include "interfaces/mmg.h"
#include "interfaces/txt.h"

namespace {
SolosortieScreenClass g_Screen;
// Taken in InitMenuCode and given back in ExitMenuCode, so the loan spans one showing of the
// screen.
OptionsFileLoan g_Options;
const char* const kTables[] = {"MissionType.str", "MissionTime.str", "MissionWeather.str", "ActivityLevel.str"};
}  // namespace

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("SMSN", ifm);
  MMGInterface* mmg = nullptr;
  if (shellGetInterface("MMG", &mmg) && mmg) {
    mmg->mmgSelectMissionMode("Solosortie");
    char mode[64] = "";
    // Reading the mode back is how a refusal is noticed; it is only logged, and the screen still
    // opens under the mode that stayed.
    mmg->mmgGetMissionMode(mode, sizeof mode);
    if (!strEqual(mode, "Solosortie", 0)) shellPrintf("Solosortiepage: the mode Solosortie was refused, %s stays", mode);
    shellReleaseInterface("MMG", &mmg);
  }
  pltEnsureCurrentPilot();
  TXTInterface* txt = nullptr;
  if (shellGetInterface("TXT", &txt) && txt) {
    for (const char* t : kTables) txt->txtLoadTextFile(t);
    shellReleaseInterface("TXT", &txt);
  }
  // The screen just stores this pointer, so it has to be set before its own InitMenuCode runs.
  g_Screen.SetOptions(g_Options.Take());
  int result = g_Screen.InitMenuCode();
  // The handler is handed out even when the result reports a failure.
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  // The screen exits while the options are still on loan; its pointer is cleared after the return
  // so that it keeps none to a file given back.
  g_Screen.ExitMenuCode();
  g_Options.Return();
  g_Screen.SetOptions(nullptr);
  TXTInterface* txt = nullptr;
  if (shellGetInterface("TXT", &txt) && txt) {
    for (const char* t : kTables) txt->txtUnloadTextFile(t);
    shellReleaseInterface("TXT", &txt);
  }
  // Comes last because the text unloading above still fetches TXT through the shell.
  return shellExit("SMSN");
}
