// The module-wide world of an object module: the interfaces its objects use while they live,
// the ids and flag masks asked of the object manager, and the environment constants. Fetched
// at the start of every flight and given back at its end. Any interface may be missing: the
// object code tests each before calling it.
#pragma once
#include <cstdint>

#include "MatrixClass.h"
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/pts.h"

class BaseObjectClass;
class GFXInterface;
class PTSInterface;
class SNDInterface;
class OBJInterface;
class WLDInterface;
class ENVInterface;
class TERInterface;
class MSNInterface;
class MSGInterface;
class NETInterface;
class CTLInterface;
class VMGInterface;
class LightClass;
class CameraClass;
class ModelClass;
struct BoundingBoxClass;

// The object flag masks, asked by name in this order.
struct ObjectFlagMasks {
  int air, ground, missile, detected, identified, awake, asleep, lead, formation, netObject, remoteObject,
      targetable, playerLaunched, playerTarget, playerObject, notRendered, weaponInFlight;
};
extern const char* const kObjectFlagNames[17];

struct ObjectWorldClass {
  GFXInterface* gfx;
  PTSInterface* pts;
  SNDInterface* snd;
  OBJInterface* obj;
  WLDInterface* wld;
  ENVInterface* env;
  TERInterface* ter;
  MSNInterface* msn;
  MSGInterface* msg;
  NETInterface* net;  // null in single player: held only for a multiplayer mission
  CTLInterface* ctl;
  VMGInterface* vmg;

  void* bulletTypes;   // type list of "Gunround"
  void* missileTypes;  // type list of "Rocketunit"
  int aircraftGroup, landunitGroup, missileGroup, shellClass, shellGroup;
  ObjectFlagMasks flags;

  float gravity;            // m/s^2
  VectorClass gravityVector;
  LightClass* light;

  ParticleEffectParams particle;  // shared record of effects
  uint8_t bulletLaunch[64];
  uint8_t missileLaunch[64];
  uint8_t shellLaunch[56];
  float scale;

  int targeting;  // GameplayOptions Targeting
  MatrixClass identity;
  float aiTime;   // seconds

  CameraClass* camera;  // cached by the factory's BeginFrame
  // Copies of the stepping object's velocity and angles for the module's own code.
  VectorClass stepVelocity;
  VectorClass stepAngles;

};

// One world per module.
extern ObjectWorldClass g_ObjWorld;

// The shared world setup of a flight start and its exact reverse.
void objWorldBeginSession();
void objWorldEndSession();
// The start of a drawn frame: caches the current camera.
void objWorldBeginFrame();
// 1 when the object's flags mark it as a copy of another player's object.
int objIsRemote(BaseObjectClass* object);
// An effect or sound by name; -1 for none, or without the particle or sound system.
int objEffectId(const char* name);
int objSoundId(const char* name);
// Options.ini's [GameplayOptions] key; 0 without it or without the options.
int objReadGameplayOption(const char* key);
// A random float below x; 0 without the random numbers.
float objRandomFloat(float x);
// 1 when the object is a copy of another player's object and a network layer is present.
inline int objIsNetworkCopy(int flagWord) {
  return g_ObjWorld.net && g_ObjWorld.flags.remoteObject && (flagWord & g_ObjWorld.flags.remoteObject);
}
