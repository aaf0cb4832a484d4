// The plain screen handlers a mission manager starts with.
#include "Briefing.h"
#include "Debrief.h"
#include "Loadout.h"
#include "MissionControl.h"
#include "PlanningMap.h"
#include "RosterScreen.h"

// Fills empty slots only, so a handler set beforehand, such as a test's recording one, stays in
// place and a second call changes nothing. Each new handler gets this manager as its owner.
void MissionControlClass::CreateScreenHandlers() {
  if (!GetScreenHandler(SCREEN_BRIEFING)) SetScreenHandler(SCREEN_BRIEFING, new BriefingClass(this));
  if (!GetScreenHandler(SCREEN_DEBRIEF)) SetScreenHandler(SCREEN_DEBRIEF, new DebriefClass(this));
  if (!GetScreenHandler(SCREEN_ROSTER)) SetScreenHandler(SCREEN_ROSTER, new RosterClass(this));
  if (!GetScreenHandler(SCREEN_PLANNING_MAP)) SetScreenHandler(SCREEN_PLANNING_MAP, new PlanningMapClass(this));
  if (!GetScreenHandler(SCREEN_LOADOUT)) SetScreenHandler(SCREEN_LOADOUT, new LoadoutClass(this));
}
