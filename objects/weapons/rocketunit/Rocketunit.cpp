/*
 * Drives the missile module through its life: the type list is read once at Initialize, prepared
 * and cleaned up around each session, and freed at Terminate. CreateObject makes sure a store's
 * type is loaded before it returns a new missile. State shared by the missiles sits in
 * g_Rocketunit, which is reset here.
 */
#include "Rocketunit.h"

#include <cmath>

#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "interfaces/obj.h"

RocketunitFactory g_RocketunitFactory;

void RocketunitFactory::Initialize() {
  WeaponFactoryBase::Initialize();
  if (!list.IsRead()) list.Read();
  // Fills the table with random directions; cosine and sine of one angle make each a unit vector.
  for (auto& d : g_Rocketunit.directions) {
    float a = objRandomFloat(OBJ_TWO_PI);
    d[0] = std::cos(a);
    d[1] = std::sin(a);
  }
  g_Rocketunit.nextDirection = 0;
}

void RocketunitFactory::Terminate() {
  list.Free();
  WeaponFactoryBase::Terminate();
}

void RocketunitFactory::BeginSession() {
  WeaponFactoryBase::BeginSession();
  RocketunitState& r = g_Rocketunit;
  OBJInterface* obj = g_ObjWorld.obj;
  r.hulkClass = obj ? obj->objGetClassID("Hulkunit") : -1;
  r.wreckGroup = obj ? obj->objGetGroupID("WreckGroup") : -1;
  list.BeginSession();
  WeaponOptions o = wpnReadOptions();
  r.weaponEffectiveness = o.weaponEffectiveness;
  r.shadow = o.shadow;
  r.avionicsAsked = 0;
  r.avn = nullptr;
}

void RocketunitFactory::EndSession() {
  list.EndSession();
  // Released only if it was obtained during the session.
  if (g_Rocketunit.avn) shellReleaseInterface("AVN", &g_Rocketunit.avn);
  g_Rocketunit.avn = nullptr;
  g_Rocketunit.avionicsAsked = 0;
  WeaponFactoryBase::EndSession();
}

void** RocketunitFactory::GetTypeList(void** out) {
  // Cast to the interface class before it becomes void*, because the receiver can only cast back
  // to that exact type.
  if (out) *out = static_cast<RocketunitTypeListClass*>(&list);
  return out;
}

BaseObjectClass* RocketunitFactory::CreateObject(const void* record) {
  // The const is dropped because LoadForObject may write the found type index into the record.
  auto* r = static_cast<MissileCreationRecord*>(const_cast<void*>(record));
  if (!r) return nullptr;
  list.LoadForObject(r);
  return new MissileClass;
}
