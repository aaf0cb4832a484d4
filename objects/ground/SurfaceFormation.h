// SurfaceFormationClass: the ground group of a mission (the Marchline object): a column of
// vehicles, a group of ships or a site of ground objects, made from the group's mission record
// with names, a three-level leader tree and station offsets from the formation table, following
// the record's route on its lead.
#pragma once
#include "Formation.h"

class SurfaceFormationClass final : public FormationObjectClass {
 public:
  void DoInitialize(const void* record) override;
  // 1 while the route has waypoints left, else 5: the group lead takes it as its mode.
  int GetAction() override;
  // Start time orders 0 and 1 only; a ground group passes no order on.
  int HandleCommand(int code, int argument, intptr_t data) override;

  int IsStatic() const { return m_Static; }
  const GroundMissionClass* Record() const { return m_Record; }

 private:
  void CreateMembers(GroundMissionClass* record);

  int m_Static = 0;
  GroundMissionClass* m_Record = nullptr;
};

class MarchlineFactory final : public FormationFactoryClass {
 public:
  BaseObjectClass* CreateObject(const void* record) override;
};
