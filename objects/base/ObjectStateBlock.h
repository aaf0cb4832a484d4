// ObjectStateBlock: the part of a game object that its controller, cockpit, components and
// systems hold one pointer to. The object clears it whole when it is initialised.
#pragma once
#include <cstdint>

#include "VectorClass.h"
#include "interfaces/obj.h"

class RigidBodyClass;
class ModelClass;
class ObjectAIClass;
struct BoundingSphereClass;

// Bits of the status word (not the object flag word: those are masks from the manager).
enum ObjectStatusBits : uint32_t {
  STATUS_PLAYER = 0x1,             // the player controls this object
  STATUS_PLAYER_HELD_OFF = 0x2,    // player control held off
  STATUS_STOPPED = 0x4,            // no component forces, no integration
  STATUS_EXTENTS_DIRTY = 0x8,      // rebuild the extent box before the next step
  STATUS_ON_FIRE = 0x10,
  STATUS_KILLED = 0x20,            // destroyed at the next damage step
  STATUS_ON_GROUND = 0x100,
  STATUS_DRAWN = 0x200,            // drawn this frame
  STATUS_INVULNERABLE = 1u << 28,  // hits and blasts are ignored
  STATUS_REPORTED = 1u << 31,      // destruction posted to the mission event log
};

// One sound an object plays. Components and systems set the state and offsets each frame.
struct SoundSlotClass {
  int32_t soundId;      // -1 when free
  int32_t handle;       // playing channel, -1 none
  int16_t state;        // SOUND_SLOT_...
  int16_t sampleCount;  // offsets added this frame
  VectorClass offsetSum;  // body axes
};

enum SoundSlotState : int16_t {
  SOUND_SLOT_IDLE = 0,
  SOUND_SLOT_STOP = 1,
  SOUND_SLOT_RESTART = 2,  // start anew
  SOUND_SLOT_KEEP = 3,     // keep while playing
  SOUND_SLOT_PLAY = 4,     // play or move
};

constexpr int OBJECT_SOUND_SLOTS = 12;
constexpr int OBJECT_MAX_ANIMATIONS = 10;
constexpr int OBJECT_MAX_COMPONENTS = 64;

struct ObjectStateBlock {
  BaseObjectClass* object;
  RigidBodyClass* body;
  ModelClass* model;                   // null before the concrete class loads it
  ObjectAIClass* controller;
  ObjectCreatorDataClass* creatorData;  // from the creation record, may be null
  void* flightState;                   // an aircraft's flight state; null for other objects
  float frameTime;                     // dt of the last Update or UpdateGraphics
  VectorClass cameraRelative;          // object position minus camera position
  float cameraDistanceSquared;
  float heading;                       // [0, 2 pi)
  float forwardSpeed;                  // body y velocity
  float massSum;                       // the components add their mass each step
  float stepSums[3];
  uint32_t status;                     // ObjectStatusBits
  int32_t damageState;                 // ObjectDamageState
  int32_t* lastDamaged;                // damage-level word of the component hit last
  uint8_t attached[OBJECT_MAX_COMPONENTS];  // nonzero while that component is attached
  int32_t classWords[8];               // the concrete classes' own
  BoundingSphereClass* sphere;
  SoundSlotClass sounds[OBJECT_SOUND_SLOTS];
  uint8_t animationFlags[OBJECT_MAX_ANIMATIONS];  // posed this frame
  float animationPositions[OBJECT_MAX_ANIMATIONS];
};
