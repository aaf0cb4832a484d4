// The ground object module's factory: the type list for the module's life, the flight's world
// for each session, and the ground units it makes.
#pragma once
#include "interfaces/obj.h"

class LandunitFactory final : public ObjectDLLClass {
 public:
  // Reads Landunit.ini's shared damage data and aiming tables, then the type list.
  void Initialize() override;
  void Terminate() override;
  void BeginSession() override;
  void EndSession() override;
  void** GetTypeList(void** out) override;
  BaseObjectClass* CreateObject(const void* record) override;
  int DeleteObject(BaseObjectClass** object) override;
  void BeginFrame() override;
  void EndFrame() override {}
  void Reserved9() override {}
};

extern LandunitFactory g_LandunitFactory;

// The module's two entries around the factory.
int landunitInitModule(class IFMInterface* ifm, ObjectDLLClass** factory);
int landunitExitModule();
