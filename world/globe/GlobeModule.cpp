// Globe: the world manager module, registering WLD.
#include "Shell.h"
#include "WorldClass.h"
#include "interfaces/env.h"
#include "interfaces/ifm.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/ter.h"

namespace {

// The one world object. Its address is what other modules get as WLD, so it lives at file scope.
globe::WorldClass g_World;
ENVInterface* g_Env = nullptr;
TERInterface* g_Ter = nullptr;
OBJInterface* g_Obj = nullptr;
MSNInterface* g_Msn = nullptr;
SNDInterface* g_Snd = nullptr;
PTSInterface* g_Pts = nullptr;

}  // namespace

// The shell comes first because the interface lookups go through it. The world receives its
// services before WLD is registered, so a module that finds WLD meets a world already set up.
extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("WLD", ifm);
  shellGetInterface("ENV", &g_Env);
  shellGetInterface("TER", &g_Ter);
  shellGetInterface("OBJ", &g_Obj);
  shellGetInterface("MSN", &g_Msn);
  shellGetInterface("SND", &g_Snd);
  shellGetInterface("PTS", &g_Pts);
  globe::WorldServices services;
  services.env = g_Env;
  services.ter = g_Ter;
  services.msn = g_Msn;
  services.snd = g_Snd;
  services.pts = g_Pts;
  g_World.Reset(services);
  ifm->ifmRegisterInterface("WLD", static_cast<WLDInterface*>(&g_World), self);
  shellPrintf("Globe DLL Initialized...\n");
}

// Takes the module down in an order that matters: the world lets go of its service pointers before
// those interfaces are released, and shellExit comes last, after the interface manager has been
// used to unregister WLD.
extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Globe DLL Deinitialized...\n");
  g_World.Reset(globe::WorldServices{});
  shellReleaseInterface("ENV", &g_Env);
  shellReleaseInterface("MSN", &g_Msn);
  shellReleaseInterface("OBJ", &g_Obj);
  shellReleaseInterface("TER", &g_Ter);
  shellReleaseInterface("SND", &g_Snd);
  shellReleaseInterface("PTS", &g_Pts);
  g_Shell.ifm->ifmUnregisterInterface("WLD");
  shellExit("WLD");
}
