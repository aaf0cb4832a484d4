// Theaterpage: the campaign screen module. It selects the campaign's mission mode before it
// fetches CPE, and makes a pilot current so a campaign has its pilot.
#include "Borrowed.h"
#include "OptionsFileLoan.h"
#include "PilotRoster.h"
#include "Shell.h"
#include "Text.h"
#include "TheaterPage.h"
#include "interfaces/mmg.h"
#include "interfaces/txt.h"

namespace {
// Two exported functions open and close the campaign screen. Both work on one static screen and
// one static options loan, so each opening reuses the same objects. Opening settles mission mode,
// pilot, text files and options before the screen initialises, and the handler is handed out
// whatever result the screen returns.
CampaignSelectScreenClass g_Screen;
OptionsFileLoan g_Options;
const char* const kTables[] = {"SupplyLevel.str", "CampaignLength.str", "Difficulty.str", "Theaterpage.str",
                               "CampaignSavePopup.str"};
}  // namespace

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  shellInit("CAMP", ifm);
  MMGInterface* mmg = nullptr;
  if (shellGetInterface("MMG", &mmg) && mmg) {
    mmg->mmgSelectMissionMode("Campaign");
    char mode[64] = "";
    mmg->mmgGetMissionMode(mode, sizeof mode);
    // A refused mode is only logged; opening goes on with the mode that stayed.
    if (!strEqual(mode, "Campaign", 0)) shellPrintf("Theaterpage: the mode Campaign was refused, %s stays", mode);
    shellReleaseInterface("MMG", &mmg);
  }
  pltEnsureCurrentPilot();
  TXTInterface* txt = nullptr;
  if (shellGetInterface("TXT", &txt) && txt) {
    for (const char* t : kTables) txt->txtLoadTextFile(t);
    shellReleaseInterface("TXT", &txt);
  }
  g_Screen.SetOptions(g_Options.Take());
  int result = g_Screen.InitMenuCode();
  if (handler) *handler = &g_Screen;
  return result;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  // The screen exits before the loan is returned, because its pages still write their choices
  // through the options pointer.
  g_Screen.ExitMenuCode();
  g_Options.Return();
  g_Screen.SetOptions(nullptr);
  TXTInterface* txt = nullptr;
  if (shellGetInterface("TXT", &txt) && txt) {
    for (const char* t : kTables) txt->txtUnloadTextFile(t);
    shellReleaseInterface("TXT", &txt);
  }
  return shellExit("CAMP");
}
