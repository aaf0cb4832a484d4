// Hulkunit: static wrecks and craters on the ground. Its types (Hulkunit.ini) are model
// variants; a wreck only draws its model.
#pragma once
#include <vector>

#include "PositionClass.h"
#include "WeaponModule.h"

class ModelClass;

struct WreckTypeClass {
  std::vector<int> modelIds;  // one per variant, -1 for one that did not load
};

class HulkunitFactory final : public WeaponFactoryBase {
 public:
  void BeginSession() override;
  void EndSession() override;
  BaseObjectClass* CreateObject(const void* record) override;

  // The types read at the session's start (WreckType001, ...).
  std::vector<WreckTypeClass> types;
};
extern HulkunitFactory g_HulkunitFactory;

class WreckClass final : public SmallObjectClass {
 public:
  ~WreckClass() override { ReleaseResources(); }
  void DoInitialize(const void* record) override;
  void UpdateGraphics(float dt) override;
  void ReleaseResources() override;

  ModelClass* model = nullptr;
  PositionClass position = {0.0, 0.0, 0.0};
};
