// What the parts of a unit share: the unit link its systems find through the object context,
// references to other objects by id, and small helpers over their interfaces.
#pragma once
#include <cstdint>

#include "MatrixClass.h"
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/obj.h"

class DetectSystemClass;
class WeaponSystemClass;
class UnitObjectClass;
struct ObjectStateBlock;

// UnitLinkClass::flags.
enum UnitLinkFlags : int32_t {
  UNIT_HALTED = 0x1,             // either halted bit: the unit stands still
  UNIT_DAMAGED_MODEL = 0x2,      // the damaged model replaced the normal one
  UNIT_GUN_FIRED_FRAME = 0x10,   // a gun fired in this frame
  UNIT_GUN_HAS_FIRED = 0x20,     // from now on seen from four times as far
  UNIT_HALTED_OTHER = 0x100,
};

struct UnitLinkClass {
  DetectSystemClass* detect;
  WeaponSystemClass* weapon;
  int32_t flags;  // UnitLinkFlags
  int32_t fourth;
};

inline int unitIsHalted(const UnitLinkClass* link) { return link && (link->flags & (UNIT_HALTED | UNIT_HALTED_OTHER)); }

// Another object by its id. The object manager deletes a finished object in the pass that finds
// it finished, so a pointer kept across steps could outlive it; the id is looked up again.
class ObjectRefClass {
 public:
  int id = -1;
  // Null when unset or gone.
  BaseObjectClass* Get() const;
  void Set(BaseObjectClass* object) { id = object ? object->GetID() : -1; }
  void SetId(int objectId) { id = objectId; }
  void Clear() { id = -1; }
  bool IsSet() const { return id != -1; }
};

// The unit that owns the systems of this context.
UnitObjectClass* unitOf(const ObjectStateBlock* owner);

template <class T>
T* unitInterface(BaseObjectClass* object, int kind) {
  void* p = nullptr;
  if (!object || !object->GetInterface(kind, &p)) return nullptr;
  return static_cast<T*>(p);
}

// Active, and not destroyed as its damage interface tells.
int unitIsAlive(BaseObjectClass* object);
int unitDamageState(BaseObjectClass* object);
PositionClass unitPositionOf(BaseObjectClass* object);
VectorClass unitVelocityOf(BaseObjectClass* object);
// Height above the ground as the object's info interface tells (value 1).
float unitHeightAboveGround(BaseObjectClass* object);
int unitHasFlag(BaseObjectClass* object, int mask);
void unitAddFlags(BaseObjectClass* object, int mask);

// Turret geometry: the orientation of a turret at yaw and pitch in the body's axes (rows right,
// forward, up), a turret-frame vector in body axes, and the barrel direction.
MatrixClass unitTurretFrame(float yaw, float pitch);
VectorClass unitTurretToBody(const MatrixClass& frame, const VectorClass& v);
VectorClass unitBarrelDirection(float yaw, float pitch);
// Wanted pitch and yaw of a body-axes direction.
void unitAnglesOfDirection(const VectorClass& body, float* pitch, float* yaw);
VectorClass unitOffset(const PositionClass& to, const PositionClass& from);

// One angle toward a target by at most step, 1 once there (within the float epsilon). Target moved by whole turns near the reference and held within [lo, hi].
int unitSlewLimited(float* angle, float target, float step, float lo, float hi, float reference);
// The shorter way round; the angle stays within (-pi, pi].
int unitSlewFree(float* angle, float target, float step);
