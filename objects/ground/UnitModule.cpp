/*
 * Fills and clears g_Unit, the record from which unit code reads type lists, class ids, side
 * masks, options and light. Beginning a session sets up g_ObjWorld and then takes the lists and
 * looks up the ids through it; beginning a frame refreshes the light; ending the session reports
 * the profile and drops the list pointers.
 */
#include "UnitModule.h"

#include <cstdlib>

#include "Borrowed.h"
#include "IniFile.h"
#include "UnitProfile.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "interfaces/env.h"
#include "interfaces/obj.h"
#include "interfaces/opt.h"
#include "shell/Switches.h"

UnitModuleState g_Unit = {};
UnitProfile g_UnitProfile = {};

void unitProfileBegin() {
  g_UnitProfile = {};
  g_UnitProfile.on = switchText(KeshSwitch::LandunitProfile) != nullptr;
}

void unitProfileReport() {
  const UnitProfile& p = g_UnitProfile;
  // Without a counted step there is nothing to average, and the division below would be by zero.
  if (!p.on || p.steps <= 0) return;
  const double* s = p.seconds;
  // Turns total seconds into nanoseconds per step: 2 s over 1,000,000 steps is 2000 ns.
  double per = 1e9 / static_cast<double>(p.steps);
  // The searches by eye run inside the AI's think: they count as the sensors'.
  shellPrintf("Landunit: profile: %lld unit steps; per unit step sensors %.1f ns, AI %.1f ns, weapons %.1f ns; "
              "%lld object walks taking %.1f ns per unit step",
              p.steps, (s[UNIT_PROFILE_SENSORS] + s[UNIT_PROFILE_VISUAL]) * per,
              (s[UNIT_PROFILE_AI] - s[UNIT_PROFILE_VISUAL]) * per, s[UNIT_PROFILE_WEAPONS] * per, p.walks,
              s[UNIT_PROFILE_WALKS] * per);
}

namespace {

void readGraphicsOptions() {
  // Both options stay 0 when the options file cannot be borrowed.
  g_Unit.shadow = g_Unit.effectsDetail = 0;
  if (BorrowedOptionsIni ini; ini) {
    g_Unit.shadow = ini->GetInt("GraphicsOptions", "Shadow", 0);
    g_Unit.effectsDetail = ini->GetInt("GraphicsOptions", "EffectsDetail", 0);
  }
}

void* typeListOf(OBJInterface* obj, int classId) {
  void* list = nullptr;
  // A negative id means the class was not found; the list is then null.
  if (classId >= 0) obj->objGetTypeList(classId, &list);
  return list;
}

}  // namespace

void unitBeginSession() {
  // Must come first: the lists and the object manager used below are read from g_ObjWorld.
  objWorldBeginSession();
  unitProfileBegin();
  UnitModuleState& u = g_Unit;
  u.guns = static_cast<GunroundTypeListClass*>(g_ObjWorld.bulletTypes);
  u.missiles = static_cast<RocketunitTypeListClass*>(g_ObjWorld.missileTypes);
  // Cleared before the lookups, so that without an object manager no list, id or mask of an
  // earlier session remains.
  u.types = nullptr;
  u.landunitClass = u.hulkClass = u.rocketClass = u.wreckGroup = -1;
  u.friendlyMask = u.enemyMask = u.neutralMask = 0;
  if (OBJInterface* obj = g_ObjWorld.obj) {
    u.landunitClass = obj->objGetClassID("Landunit");
    u.types = static_cast<LandunitTypeListClass*>(typeListOf(obj, u.landunitClass));
    u.hulkClass = obj->objGetClassID("Hulkunit");
    u.wreckGroup = obj->objGetGroupID("WreckGroup");
    u.rocketClass = obj->objGetClassID("Rocketunit");
    u.friendlyMask = obj->objGetNamedValue("FRIENDLY");
    u.enemyMask = obj->objGetNamedValue("ENEMY");
    u.neutralMask = obj->objGetNamedValue("NEUTRAL");
  }
  readGraphicsOptions();
  // Full daylight until the first frame sets the real level; 0.5 is what unitBeginFrame computes
  // for level 1.
  u.lightLevel = 1.0f;
  u.lightDim = 0.5f;
}

void unitEndSession() {
  unitProfileReport();
  objWorldEndSession();
  g_Unit.types = nullptr;
  g_Unit.guns = nullptr;
  g_Unit.missiles = nullptr;
}

void unitBeginFrame() {
  objWorldBeginFrame();
  float x = g_ObjWorld.env ? g_ObjWorld.env->envGetLightLevel() : 1.0f;
  g_Unit.lightLevel = x;
  // Runs from 1 at level 0 down to 0.5 at level 1; level 0.4 gives 0.8.
  g_Unit.lightDim = 1.0f - 0.5f * x;
}
