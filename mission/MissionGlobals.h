// The module-wide values of the mission core: one set per module that links it, filled by
// msnInit (the interfaces held for the module's life, the type lists, the side bits) and by
// mission start (the flight's interfaces). Code without a mission manager at hand reads them.
#pragma once
#include <cstdint>

#include "interfaces/obj.h"

class OBJInterface;
class TERInterface;
class MMGInterface;
class TXTInterface;
class SNDInterface;
class MSGInterface;
class GFXInterface;
class PTSInterface;
class SPCInterface;
class ENVInterface;
class OPTInterface;
class VMGInterface;
class CTLInterface;
class WLDInterface;
class IniFileClass;
class JetbodyTypeListClass;
class LandunitTypeListClass;
class MissionControlClass;
class MissionWorldClass;
class ListClass;
class NationListClass;

// The object manager's flag masks by name.
struct ObjectFlagMasks {
  int32_t air, ground, missile, detected, identified, awake, asleep, lead, formation, netObject, remoteObject,
      targetable, playerLaunched, playerTarget, playerObject, notRendered, weaponInFlight;
};

struct ObjectClassIds {
  int32_t jetbody = -1, landunit = -1, vehicleunit = -1, shipunit = -1, echelon = -1, marchline = -1,
          rocketunit = -1;
  int32_t aircraftGroup = -1, landunitGroup = -1, echelonGroup = -1, marchlineGroup = -1, missileGroup = -1;
};

struct MissionGlobals {
  // Held from msnInit to msnExit.
  OBJInterface* obj = nullptr;
  TERInterface* ter = nullptr;
  MMGInterface* mmg = nullptr;
  TXTInterface* txt = nullptr;
  SNDInterface* snd = nullptr;
  // Held from mission start to mission clean-up.
  MSGInterface* msg = nullptr;
  GFXInterface* gfx = nullptr;
  PTSInterface* pts = nullptr;
  SPCInterface* spc = nullptr;
  ENVInterface* env = nullptr;
  OPTInterface* opt = nullptr;
  VMGInterface* vmg = nullptr;
  CTLInterface* ctl = nullptr;
  WLDInterface* wld = nullptr;
  IniFileClass* options = nullptr;

  // The type lists of the object modules (their own while the modules are loaded).
  JetbodyTypeListClass* aircraftTypes = nullptr;
  LandunitTypeListClass* groundTypes = nullptr;
  void* missileTypes = nullptr;
  void* bulletTypes = nullptr;

  // Side bits and their OR.
  int32_t friendly = 0, enemy = 0, neutral = 0, sideMask = 0;
  ObjectFlagMasks flags = {};
  ObjectClassIds ids;

  int32_t shadows = 0;
  int32_t groundDensity = -1;  // -1 until the first mission start reads it

  MissionControlClass* manager = nullptr;
  MissionWorldClass* world = nullptr;
  ListClass* squadronNames = nullptr;
  const NationListClass* nations = nullptr;
  double playerPosition[3] = {};
};
extern MissionGlobals g_Mission;

// The object's interface of that kind through the object manager; null for id -1, a missing
// object or an interface it lacks. T is the interface class of the kind.
template <class T>
T* msnObjectInterface(int id, int kind) {
  void* p = nullptr;
  if (id == -1 || !g_Mission.obj || !g_Mission.obj->objGetObjectInterface(id, kind, &p)) return nullptr;
  return static_cast<T*>(p);
}
