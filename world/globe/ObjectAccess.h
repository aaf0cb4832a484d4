// The object operations the world manager uses, in one place, so a change of the object
// contract touches only this file and ObjectAccess.cpp.
#pragma once
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/obj.h"

namespace globe {

// One object as a collision or blast sees it: its interfaces, null when it has none.
struct ObjectView {
  BaseObjectClass* object = nullptr;
  ObjectMotionClass* motion = nullptr;
  ObjectCombatClass* combat = nullptr;
  int id = -1;
};

// False for an empty slot or an inactive object.
bool objViewActive(BaseObjectClass* object, ObjectView* out);
// Inline: the pair walk asks these of every pair each step.
inline bool objIsActive(BaseObjectClass* object) { return object && object->IsActive(); }
int objId(BaseObjectClass* object);
// The view whether active or not.
void objView(BaseObjectClass* object, ObjectView* out);
ObjectCombatClass* objCombat(BaseObjectClass* object);
ObjectDamageClass* objDamage(BaseObjectClass* object);
ObjectHeightProviderClass* objHeightProvider(BaseObjectClass* object);

inline PositionClass objPosition(ObjectMotionClass* motion) {
  PositionClass p{0.0, 0.0, 0.0};
  motion->GetPosition(&p);
  return p;
}
inline int objIsAlive(ObjectCombatClass* combat) { return combat->IsAlive(); }
inline float objRadius(ObjectCombatClass* combat) { return combat->GetRadius(); }
int objIsPointInside(ObjectCombatClass* combat, const PositionClass* point);
int objIntersectSegment(ObjectCombatClass* combat, const PositionClass* a, const PositionClass* b, PositionClass* hit);
inline int objReportCollision(ObjectCombatClass* combat, int otherId, float distanceSquared, int touching) {
  return combat->ReportCollision(otherId, distanceSquared, touching);
}
void objNotifyKilledBy(ObjectCombatClass* combat, int killerId);
void objClearTarget(ObjectCombatClass* combat);
void objApplyBlast(ObjectDamageClass* damage, const PositionClass* centre, float amount, float radiusSquared,
                   int attackerId, int attackerWeapon, int damageClass);

int providerCovers(ObjectHeightProviderClass* provider, double x, double y);
float providerHeight(ObjectHeightProviderClass* provider, double x, double y);
// The deck's normal goes to *normal (may be null).
float providerHeightEx(ObjectHeightProviderClass* provider, double x, double y, VectorClass* normal);
float providerMaxHeight(ObjectHeightProviderClass* provider);
// Interface kind 2 of the provider's object into *out.
int providerObject(ObjectHeightProviderClass* provider, void** out);

}  // namespace globe
