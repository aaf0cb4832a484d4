// The seekers' searches: the heat seeker over the aircraft, the ground seeker over the ground
// units. Both walk the targetable objects of their group, keep the best score and need a clear
// line of sight; the lock chance of the best is lock chance x score / 100.
#pragma once
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/obj.h"
#include "interfaces/weapons.h"

struct SeekerResult {
  int id = -1;       // -1 none
  float score = 0.0f;
  int chance = 0;    // percent
};

// The heat score of one object for a seeker at the position looking along the axis; 0 when it
// is out of range, outside the field of view, seen from an aspect the seeker cannot see, or too
// faint. The apparent position it was scored at in *at.
float wpnHeatScore(const WeaponTypeRecord* type, const PositionClass& seeker, const VectorClass& axis,
                   BaseObjectClass* object, PositionClass* at);
SeekerResult wpnHeatSearch(const WeaponTypeRecord* type, const PositionClass& seeker, const VectorClass& axis,
                           int excludeId);
SeekerResult wpnGroundSearch(const WeaponTypeRecord* type, const PositionClass& seeker, const VectorClass& axis);

// The object's interface of a kind, null when it has none.
template <class T>
T* wpnInterface(BaseObjectClass* object, int kind) {
  void* p = nullptr;
  if (object) object->GetInterface(kind, &p);
  return static_cast<T*>(p);
}
