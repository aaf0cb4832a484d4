/*
 * Turns calls on game objects into plain functions, so the world manager need not ask for
 * interfaces itself. An object is asked for an interface by kind number, and the answer comes back
 * as a typed pointer or null. Callers normally fetch an ObjectView or a single interface first,
 * test it for null, and then pass it to the operations below. Those operations forward directly to
 * the interface and do not test the pointer again.
 */
#include "ObjectAccess.h"

#include "interfaces/obj.h"

namespace globe {

namespace {
// Null stands for both a missing object and a refused kind. T must be the class that belongs to
// the kind number, since the cast from void* checks nothing.
template <class T>
T* kindOf(BaseObjectClass* object, int kind) {
  void* p = nullptr;
  if (!object || !object->GetInterface(kind, &p)) return nullptr;
  return static_cast<T*>(p);
}
}  // namespace

// When the answer is false, *out has not been touched and must not be read.
bool objViewActive(BaseObjectClass* object, ObjectView* out) {
  if (!objIsActive(object)) return false;
  objView(object, out);
  return true;
}

int objId(BaseObjectClass* object) { return object ? object->GetID() : -1; }

// The object itself must not be null, as its id is read directly. Motion and combat may each come
// back null.
void objView(BaseObjectClass* object, ObjectView* out) {
  out->object = object;
  out->motion = kindOf<ObjectMotionClass>(object, OBJECT_KIND_MOTION);
  out->combat = kindOf<ObjectCombatClass>(object, OBJECT_KIND_COMBAT);
  out->id = object->GetID();
}

ObjectCombatClass* objCombat(BaseObjectClass* object) { return kindOf<ObjectCombatClass>(object, OBJECT_KIND_COMBAT); }
ObjectDamageClass* objDamage(BaseObjectClass* object) { return kindOf<ObjectDamageClass>(object, OBJECT_KIND_DAMAGE); }
ObjectHeightProviderClass* objHeightProvider(BaseObjectClass* object) {
  return kindOf<ObjectHeightProviderClass>(object, OBJECT_KIND_HEIGHT);
}

int objIsPointInside(ObjectCombatClass* combat, const PositionClass* point) { return combat->IsPointInside(point); }
int objIntersectSegment(ObjectCombatClass* combat, const PositionClass* a, const PositionClass* b, PositionClass* hit) {
  return combat->IntersectSegment(a, b, hit);
}
void objNotifyKilledBy(ObjectCombatClass* combat, int killerId) { combat->NotifyKilledBy(killerId); }
void objClearTarget(ObjectCombatClass* combat) { combat->ClearTarget(); }
void objApplyBlast(ObjectDamageClass* damage, const PositionClass* centre, float amount, float radiusSquared,
                   int attackerId, int attackerWeapon, int damageClass) {
  damage->ApplyBlastWorld(centre, amount, radiusSquared, attackerId, attackerWeapon, damageClass);
}

int providerCovers(ObjectHeightProviderClass* provider, double x, double y) { return provider->IsPointWithin(x, y); }
float providerHeight(ObjectHeightProviderClass* provider, double x, double y) { return provider->GetHeightAt(x, y); }
float providerHeightEx(ObjectHeightProviderClass* provider, double x, double y, VectorClass* normal) {
  // A level deck unless the provider says otherwise, so callers never read an unset normal.
  if (normal) {
    *normal = VectorClass{0.0f, 0.0f, 1.0f};
    // The provider's answer is not looked at: if it writes nothing, the level normal set above
    // stands.
    provider->GetNormal(normal);
  }
  return provider->GetHeightAt(x, y);
}
float providerMaxHeight(ObjectHeightProviderClass* provider) { return provider->GetMaxHeight(); }
int providerObject(ObjectHeightProviderClass* provider, void** out) {
  return provider->GetInterface(OBJECT_KIND_BASE, out);
}

}  // namespace globe
