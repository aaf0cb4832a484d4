#include "UnitModule.h"

#include "IniFile.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "interfaces/env.h"
#include "interfaces/obj.h"
#include "interfaces/opt.h"

UnitModuleState g_Unit = {};

namespace {

void readGraphicsOptions() {
  g_Unit.shadow = g_Unit.effectsDetail = 0;
  OPTInterface* opt = nullptr;
  if (!shellGetInterface("OPT", &opt) || !opt) return;
  IniFileClass* ini = nullptr;
  if (opt->optGetOptionIniFile(&ini) && ini) {
    g_Unit.shadow = ini->GetInt("GraphicsOptions", "Shadow", 0);
    g_Unit.effectsDetail = ini->GetInt("GraphicsOptions", "EffectsDetail", 0);
    opt->optReleaseOptionIniFile(&ini);
  }
  shellReleaseInterface("OPT", &opt);
}

void* typeListOf(OBJInterface* obj, int classId) {
  void* list = nullptr;
  if (classId >= 0) obj->objGetTypeList(classId, &list);
  return list;
}

}  // namespace

void unitBeginSession() {
  objWorldBeginSession();
  UnitModuleState& u = g_Unit;
  u.guns = static_cast<GunroundTypeListClass*>(g_ObjWorld.bulletTypes);
  u.missiles = static_cast<RocketunitTypeListClass*>(g_ObjWorld.missileTypes);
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
  u.lightLevel = 1.0f;
  u.lightDim = 0.5f;
}

void unitEndSession() {
  objWorldEndSession();
  g_Unit.types = nullptr;
  g_Unit.guns = nullptr;
  g_Unit.missiles = nullptr;
}

void unitBeginFrame() {
  objWorldBeginFrame();
  float x = g_ObjWorld.env ? g_ObjWorld.env->envGetLightLevel() : 1.0f;
  g_Unit.lightLevel = x;
  g_Unit.lightDim = 1.0f - 0.5f * x;
}
