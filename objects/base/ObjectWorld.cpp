/*
 * Fills and empties the one record, g_ObjWorld, through which the module's objects reach
 * interfaces, ids, flag masks and gravity. A session start clears it, fetches the interfaces and
 * then asks them for the values that depend on them; a session end gives the interfaces back. In
 * between, each drawn frame refreshes the camera, and the small helpers read the record, answering
 * a neutral value when what they need is absent.
 */
#include "ObjectWorld.h"
#include "ObjectsNear.h"

#include <cstring>

#include "Borrowed.h"
#include "DamageData.h"
#include "IniFile.h"
#include "Shell.h"
#include "interfaces/ctl.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/msg.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/obj.h"
#include "interfaces/opt.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/ter.h"
#include "interfaces/vmg.h"
#include "interfaces/wld.h"

ObjectWorldClass g_ObjWorld = {};

// The order must match the fields of ObjectFlagMasks, because names and masks are paired by index:
// entry 10, REMOTEOBJECT, fills remoteObject.
const char* const kObjectFlagNames[17] = {
    "AIR",       "GROUND",       "MISSILE",      "DETECTED",       "IDENTIFIED",   "AWAKE",
    "ASLEEP",    "LEAD",         "FORMATION",    "NETOBJECT",      "REMOTEOBJECT", "TARGETABLE",
    "PLAYERLAUNCHED", "PLAYERTARGET", "PLAYEROBJECT", "NOT_RENDERED", "WEAPON_IN_FLIGHT",
};

namespace {

void* typeListOf(OBJInterface* obj, const char* className) {
  void* list = nullptr;
  int classId = obj->objGetClassID(className);
  obj->objGetTypeList(classId, &list);
  return list;
}

void clearRecords(ObjectWorldClass& w) {
  std::memset(&w.particle, 0, sizeof w.particle);
  std::memset(w.bulletLaunch, 0, sizeof w.bulletLaunch);
  std::memset(w.missileLaunch, 0, sizeof w.missileLaunch);
  std::memset(w.shellLaunch, 0, sizeof w.shellLaunch);
  // Clearing the whole record leaves scale at 0, so it gets its neutral 1 here.
  w.scale = 1.0f;
}

void askIds(ObjectWorldClass& w) {
  OBJInterface* obj = w.obj;
  w.aircraftGroup = obj->objGetGroupID("AircraftGroup");
  w.landunitGroup = obj->objGetGroupID("LandunitGroup");
  w.missileGroup = obj->objGetGroupID("MissileGroup");
  w.shellClass = obj->objGetClassID("Artyround");
  w.shellGroup = obj->objGetGroupID("ShellGroup");
  int* masks = &w.flags.air;  // the masks lie in the order of the names
  for (int i = 0; i < 17; ++i) masks[i] = obj->objGetNamedValue(kObjectFlagNames[i]);
}

}  // namespace

// Checks only that there are 17 masks without padding; a change of field order still compiles and
// has to be matched in the name table by hand.
static_assert(sizeof(ObjectFlagMasks) == 17 * sizeof(int));

void objWorldBeginSession() {
  ObjectWorldClass& w = g_ObjWorld;
  // This drops the old pointers without releasing them, so an earlier session must have been ended
  // first. It also gives the null tests below a known start.
  w = {};
  shellGetInterface("GFX", &w.gfx);
  shellGetInterface("PTS", &w.pts);
  shellGetInterface("SND", &w.snd);
  shellGetInterface("OBJ", &w.obj);
  shellGetInterface("WLD", &w.wld);
  shellGetInterface("ENV", &w.env);
  shellGetInterface("TER", &w.ter);
  shellGetInterface("MSN", &w.msn);
  shellGetInterface("MSG", &w.msg);
  // The objects take NET for a network game's; it is registered for the whole run, so they hold
  // it only when the mission is a multiplayer one.
  if (w.msn && w.msn->msnIsMultiplayer()) shellGetInterface("NET", &w.net);
  if (w.obj) {
    w.bulletTypes = typeListOf(w.obj, "Gunround");
    w.missileTypes = typeListOf(w.obj, "Rocketunit");
  }
  clearRecords(w);
  if (w.obj) askIds(w);
  g_ComponentDebris.ResolveIds();
  g_SystemDebris.ResolveIds();
  g_ShrapnelDebris.ResolveIds();
  if (w.env) {
    w.gravity = w.env->envGetGravity();
    w.env->envGetGravityVector(&w.gravityVector);
  }
  if (w.gfx) w.light = w.gfx->gfxCreateLight(1);
  dmgResolveDamageEffects();
  shellGetInterface("CTL", &w.ctl);
  shellGetInterface("VMG", &w.vmg);
  // Read once per session, so a changed option counts from the next start.
  w.targeting = objReadGameplayOption("Targeting");
  w.identity = MatrixClass::Identity();
  w.aiTime = 0.0f;
  objWalkNearReset();
}

void objWorldEndSession() {
  ObjectWorldClass& w = g_ObjWorld;
  shellReleaseInterface("VMG", &w.vmg);
  shellReleaseInterface("CTL", &w.ctl);
  // The light is given back through GFX, so this has to come before GFX itself is released.
  if (w.gfx && w.light) w.gfx->gfxReleaseLight(&w.light);
  w.light = nullptr;
  if (w.net) shellReleaseInterface("NET", &w.net);
  shellReleaseInterface("MSG", &w.msg);
  shellReleaseInterface("MSN", &w.msn);
  shellReleaseInterface("TER", &w.ter);
  shellReleaseInterface("ENV", &w.env);
  shellReleaseInterface("WLD", &w.wld);
  shellReleaseInterface("OBJ", &w.obj);
  shellReleaseInterface("SND", &w.snd);
  shellReleaseInterface("PTS", &w.pts);
  shellReleaseInterface("GFX", &w.gfx);
  // These pointers were obtained through OBJ and GFX and are dropped along with them. Ids, masks
  // and gravity keep their old values until the next session start clears them.
  w.bulletTypes = w.missileTypes = nullptr;
  w.camera = nullptr;
}

void objWorldBeginFrame() { g_ObjWorld.camera = g_ObjWorld.gfx ? g_ObjWorld.gfx->gfxGetCurrentCamera() : nullptr; }

int objIsRemote(BaseObjectClass* object) {
  // The mask is 0 until the object manager has been asked for it, and then no object counts as
  // remote.
  int mask = g_ObjWorld.flags.remoteObject;
  return object && mask && (object->GetFlags() & mask) ? 1 : 0;
}
int objEffectId(const char* name) { return name && g_ObjWorld.pts ? g_ObjWorld.pts->ptsGetEffectId(name) : -1; }
int objSoundId(const char* name) { return name && g_ObjWorld.snd ? g_ObjWorld.snd->sndFindSound(name) : -1; }
int objReadGameplayOption(const char* key) {
  BorrowedOptionsIni ini;
  return ini ? ini->GetInt("GameplayOptions", key, 0) : 0;
}

// Without the generator each call gives the same 0, so anything scattered with it stops varying.
float objRandomFloat(float x) { return g_Shell.rnd ? g_Shell.rnd->rndGetFloat(x) : 0.0f; }
