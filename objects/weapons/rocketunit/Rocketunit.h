// Rocketunit: the missile module. It owns the weapon type list and makes one missile object for
// every store that leaves an aircraft or a launcher.
#pragma once
#include "Missile.h"
#include "MissileTypeList.h"
#include "WeaponModule.h"

class RocketunitFactory final : public WeaponFactoryBase {
 public:
  void Initialize() override;
  void Terminate() override;
  void BeginSession() override;
  void EndSession() override;
  void** GetTypeList(void** out) override;
  BaseObjectClass* CreateObject(const void* record) override;

  RocketunitTypeList list;
};
extern RocketunitFactory g_RocketunitFactory;
