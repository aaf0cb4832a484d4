/*
 * Fills and empties the one g_Avn set and copies part of it into g_ObjWorld, so that object-base
 * code works with the same pointers. Until avnFetchServices has run, and again after
 * avnReleaseServices, object lookups give null and texture loads do nothing. In the texture
 * helpers an id of -1 means that no texture is held.
 */
#include "AvionicsServices.h"

#include "Dir.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/env.h"
#include "interfaces/flt.h"
#include "interfaces/gfx.h"
#include "interfaces/msg.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/snd.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"
#include "interfaces/wld.h"

AvionicsServicesClass g_Avn = {};

void avnFetchServices() {
  AvionicsServicesClass& s = g_Avn;
  // Pointers still held are overwritten here, not released, so avnReleaseServices must come before
  // a second fetch.
  s = {};
  shellGetInterface("GFX", &s.gfx);
  shellGetInterface("TER", &s.ter);
  shellGetInterface("MSN", &s.msn);
  shellGetInterface("OBJ", &s.obj);
  shellGetInterface("TXT", &s.txt);
  shellGetInterface("WLD", &s.wld);
  shellGetInterface("MSG", &s.msg);
  shellGetInterface("SND", &s.snd);
  shellGetInterface("FLT", &s.flt);
  shellGetInterface("ENV", &s.env);
  s.gravity = s.env ? s.env->envGetGravity() : 9.81f;
  s.aircraftGroup = s.groundGroup = -1;
  g_ObjWorld.obj = s.obj;
  g_ObjWorld.msn = s.msn;
  g_ObjWorld.wld = s.wld;
  // The object base's ballistics (the HUD's bomb and rocket cues) read these two.
  g_ObjWorld.env = s.env;
  g_ObjWorld.gravity = s.gravity;
  g_ObjWorld.flags = {};
  if (s.obj) {
    s.aircraftGroup = s.obj->objGetGroupID("AircraftGroup");
    s.groundGroup = s.obj->objGetGroupID("LandunitGroup");
    int* masks = &g_ObjWorld.flags.air;  // the masks lie in the order of the names
    // Writes 17 consecutive ints from air onward; a flag added to or moved in kObjectFlagNames
    // needs the same change in the struct, and in this count.
    for (int i = 0; i < 17; ++i) masks[i] = s.obj->objGetNamedValue(kObjectFlagNames[i]);
  }
}

void avnReleaseServices() {
  AvionicsServicesClass& s = g_Avn;
  if (s.env) shellReleaseInterface("ENV", &s.env);
  if (s.flt) shellReleaseInterface("FLT", &s.flt);
  if (s.snd) shellReleaseInterface("SND", &s.snd);
  if (s.msg) shellReleaseInterface("MSG", &s.msg);
  if (s.wld) shellReleaseInterface("WLD", &s.wld);
  if (s.txt) shellReleaseInterface("TXT", &s.txt);
  if (s.obj) shellReleaseInterface("OBJ", &s.obj);
  if (s.msn) shellReleaseInterface("MSN", &s.msn);
  if (s.ter) shellReleaseInterface("TER", &s.ter);
  if (s.gfx) shellReleaseInterface("GFX", &s.gfx);
  s = {};
  // These copies must not outlive the interfaces just given back. Gravity and the flag masks keep
  // their last values until the next fetch.
  g_ObjWorld.obj = nullptr;
  g_ObjWorld.msn = nullptr;
  g_ObjWorld.wld = nullptr;
  g_ObjWorld.env = nullptr;
}

int avnReadAvionicsOption() { return objReadGameplayOption("Avionics"); }

BaseObjectClass* avnObjectById(int id) {
  if (id < 0 || !g_Avn.obj) return nullptr;
  return g_Avn.obj->objGetObject(id);
}

int avnTextureSide(int requested) {
  if (requested <= 0) return 128;
  int limit = g_Avn.gfx ? g_Avn.gfx->gfxGetMaxTextureSize() : 0;
  // With 300 requested the side grows to 512, and a limit of 256 halves it to 256. The 1 << 30
  // bound keeps the shift from overflowing an int.
  int side = 1;
  while (side < requested && side < (1 << 30)) side <<= 1;
  if (limit > 0)
    while (side > limit && side > 1) side >>= 1;
  return side;
}

void avnLoadTextures(AvnTextureRequest* requests, int count) {
  GFXInterface* gfx = g_Avn.gfx;
  if (!gfx) return;
  auto pass = [&] {
    int missing = 0;
    for (int i = 0; i < count; ++i) {
      AvnTextureRequest& r = requests[i];
      // Skipping ids already set lets the second pass retry just the pictures the first one
      // missed.
      if (*r.texture != -1 || strIsEmpty(r.name)) continue;
      *r.texture = gfx->gfxLoadTexture(r.name, r.discardImage, 1, 1);
      missing |= *r.texture == -1;
    }
    return missing;
  };
  if (pass() && g_Avn.flt) {
    char flight[260] = "";
    g_Avn.flt->fltGetFlightDirectory(flight, sizeof flight);
    // dirPop restores the caller's current directory even when dirChange fails.
    if (!strIsEmpty(flight) && dirPush()) {
      if (dirChange(flight)) pass();
      dirPop();
    }
  }
}

int avnRenderTargetFor(int picture, int* width, int* height) {
  *width = *height = 0;
  GFXInterface* gfx = g_Avn.gfx;
  if (picture == -1 || !gfx) return -1;
  // A side left at 0 by the engine becomes 128 in avnTextureSide.
  int w = 0, h = 0;
  gfx->gfxGetTextureSize(picture, &w, &h);
  *width = avnTextureSide(w);
  *height = avnTextureSide(h);
  return gfx->gfxCreateRenderTarget(*width, *height, 24);
}

void avnReleaseTexture(int* texture) {
  if (*texture != -1 && g_Avn.gfx) g_Avn.gfx->gfxReleaseTexture(*texture);
  *texture = -1;
}
