// WLD: the world manager. The playable rectangle and ceiling, a grid of cells that objects
// register in, and world events (explosions with an optional delay). Answers point and
// segment collisions, lines of sight and ground height including height providers (decks).
#pragma once
#include <cstdint>
#include "forward.h"

// An area effect. The position comes first, so the record also serves as a blast centre and
// as a positioned sound source.
struct WorldEvent {
  double position[3];      // world metres
  float damage;
  float radius;            // metres
  float unusedValue;       // kept, not read
  float lifetime;          // seconds; above 0 delays the event
  int32_t attackerWeapon;  // weapon type index, or gun type index + 65535
  int32_t attackerId;
  int32_t sourceId;        // takes no damage; -1 none
  int32_t effectId;        // -1 none
  int32_t soundId;         // -1 none
  int32_t damageClass;     // 0..15
  int32_t owningCell;      // the world manager's own
};

struct CollisionResult {
  int32_t kind;       // 0 nothing, 1 object, 2 mission target, 3 ground
  int32_t id;         // object id, target reference, or -1
  double point[3];    // world metres
};

class WLDInterface {
 public:
  // The terrain's extent shrunk by border on every side; ceiling and clearance in metres.
  virtual void wldSetWorldBounds(float border, float ceiling, float clearance) = 0;
  virtual void wldCreateGrid(int nx, int ny, int cellCapacity) = 0;
  virtual void wldDestroyGrid() = 0;
  // *handle is the object's own (-1 when in no cell). Answers the new handle.
  virtual int wldUpdateObjectCell(BaseObjectClass* object, const PositionClass* position, int* handle) = 0;
  // *handle becomes -1.
  virtual int wldRemoveObject(BaseObjectClass* object, int* handle) = 0;
  // Collisions between the objects of each cell, then the events of the step.
  virtual void wldUpdate(float seconds) = 0;
  // 1 when bounds are off or the point is inside.
  virtual int wldIsInsideBounds2D(const Position2Class* position) = 0;
  // 1 when nothing changed.
  virtual int wldClampToBounds2D(Position2Class* position) = 0;
  virtual int wldIsInsideBounds3D(const PositionClass* position) = 0;
  virtual int wldClampToBounds3D(PositionClass* position) = 0;
  // out is left alone while bounds are off.
  virtual void wldGetWorldCenter(PositionClass* out) = 0;
  virtual void wldGetGroundOrientation(const Position2Class* position, float heading, MatrixClass* out) = 0;
  virtual int wldCheckPointCollision(const PositionClass* position, CollisionResult* out, int ignoreId) = 0;
  virtual int wldCheckSegmentCollision(const PositionClass* a, const PositionClass* b, CollisionResult* out,
                                       int ignoreId) = 0;
  // 1 when clear; 0 with the ground hit in *out (untouched when a cloud blocks).
  virtual int wldGetLineOfSight(const PositionClass* a, const PositionClass* b, int throughClouds,
                                CollisionResult* out) = 0;
  virtual int wldIsLineOfSightClear(const PositionClass* a, const PositionClass* b, int throughClouds) = 0;
  // The event is copied; the caller's owningCell becomes -1.
  virtual void wldAddEvent(WorldEvent* event) = 0;
  // A covering height provider's height, else the terrain's.
  virtual float wldGetGroundHeight(double x, double y) = 0;
  // As wldGetGroundHeight; *normal gets the ground normal there (passed on to the provider or
  // the terrain).
  virtual float wldGetGroundHeightEx(double x, double y, VectorClass* normal) = 0;
  virtual void wldAddHeightProvider(BaseObjectClass* object) = 0;
  virtual void wldRemoveHeightProvider(BaseObjectClass* object) = 0;
  virtual int wldIsOverHeightProvider(double x, double y) = 0;
  // The last covering provider's object (interface kind 2) in *out; null and 0 without one.
  virtual int wldGetProviderObject(void** out) = 0;
  virtual float wldGetMaxProviderHeight() = 0;
  // The objects registered in the cells that reach within radius metres of the point's ground
  // track, active or not, by ascending id (the object manager's order), the first capacity of
  // them into out. Answers how many there are (may exceed capacity), -1 without a grid: the
  // caller then walks the object manager.
  virtual int wldGetObjectsNear(const PositionClass* centre, float radius, BaseObjectClass** out, int capacity) = 0;

 protected:
  ~WLDInterface() = default;
};
