/*
 * Helpers through which the parts of a unit question other objects and turn turret angles into
 * directions and back. Objects are asked through unitInterface, so a null object or one that lacks
 * the interface gives a neutral answer (no damage, the origin, zero velocity or height) instead of
 * an error. The geometry uses body axes x right, y forward, z up, with yaw 0 along y. No state is
 * kept here; the slews change the angle passed in.
 */
#include "UnitCommon.h"

#include <cmath>

#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "interfaces/aircraft.h"

BaseObjectClass* ObjectRefClass::Get() const {
  return id != -1 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr;
}

UnitObjectClass* unitOf(const ObjectStateBlock* owner) {
  // Only units make the systems of this module, so the context's object is always a unit.
  return owner ? reinterpret_cast<UnitObjectClass*>(owner->object) : nullptr;
}

int unitDamageState(BaseObjectClass* object) {
  auto* damage = unitInterface<ObjectDamageClass>(object, OBJECT_KIND_DAMAGE);
  return damage ? damage->GetDamageState() : DAMAGE_NONE;
}

// An object without a damage interface reads as DAMAGE_NONE, so it counts as alive for as long as
// it is active.
int unitIsAlive(BaseObjectClass* object) {
  return object && object->IsActive() && unitDamageState(object) < DAMAGE_DESTROYED;
}

// The origin also stands for "no position": a caller that must tell the two apart has to check the
// object first.
PositionClass unitPositionOf(BaseObjectClass* object) {
  PositionClass p{0.0, 0.0, 0.0};
  if (auto* motion = unitInterface<ObjectMotionClass>(object, OBJECT_KIND_MOTION)) motion->GetPosition(&p);
  return p;
}

VectorClass unitVelocityOf(BaseObjectClass* object) {
  VectorClass v{0.0f, 0.0f, 0.0f};
  if (auto* motion = unitInterface<ObjectMotionClass>(object, OBJECT_KIND_MOTION)) motion->GetVelocity(&v);
  return v;
}

float unitHeightAboveGround(BaseObjectClass* object) {
  auto* info = unitInterface<ObjectInfoClass>(object, OBJECT_KIND_INFO);
  return info ? info->GetValue(ACFT_VALUE_HEIGHT_ABOVE_GROUND) : 0.0f;
}

int unitHasFlag(BaseObjectClass* object, int mask) { return object && mask && (object->GetFlags() & mask) != 0; }

void unitAddFlags(BaseObjectClass* object, int mask) {
  if (object && mask && (object->GetFlags() & mask) != mask) object->SetFlags(object->GetFlags() | mask);
}

MatrixClass unitTurretFrame(float yaw, float pitch) {
  MatrixClass m;
  fmatSetHeadingPitchRoll(&m, yaw, pitch, 0.0f);
  return m;
}

// The rows are the turret's axes written in body axes, so weighting them by v rotates out of the
// turret frame: v = (0, 1, 0) gives row 1, the forward axis.
VectorClass unitTurretToBody(const MatrixClass& m, const VectorClass& v) {
  return m.row[0] * v.x + m.row[1] * v.y + m.row[2] * v.z;
}

VectorClass unitBarrelDirection(float yaw, float pitch) {
  float cp = std::cos(pitch);
  return {cp * std::sin(yaw), cp * std::cos(yaw), std::sin(pitch)};
}

// Inverse of unitBarrelDirection: (1, 0, 0) gives yaw pi/2 and pitch 0. The vector need not be
// normalised, since only ratios of its parts count.
void unitAnglesOfDirection(const VectorClass& b, float* pitch, float* yaw) {
  *yaw = std::atan2(b.x, b.y);
  *pitch = std::atan2(b.z, std::sqrt(b.x * b.x + b.y * b.y));
}

VectorClass unitOffset(const PositionClass& to, const PositionClass& from) {
  return {static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y), static_cast<float>(to.z - from.z)};
}

// The angle travels in the pitch slot of a temporary, so the same slew serves any single angle,
// yaw included.
int unitSlewLimited(float* angle, float target, float step, float lo, float hi, float reference) {
  TurretAnglesClass t{0.0f, *angle};
  int there = t.SlewPitch(target, step, lo, hi, reference);
  *angle = t.pitch;
  return there;
}

int unitSlewFree(float* angle, float target, float step) {
  TurretAnglesClass t{0.0f, *angle};
  int there = t.SlewPitchFree(target, step);
  *angle = mathWrapAnglePi(t.pitch);
  return there;
}
