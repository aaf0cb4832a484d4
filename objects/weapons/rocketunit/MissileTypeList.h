// The weapon type list of the whole system (Rocketunit.ini and its binary list): every store
// an aircraft or a launcher can carry, its point value and effect set, its model and effect ids
// loaded on demand, and the heat seeker's searches offered to launchers.
#pragma once
#include <vector>

#include "DamageData.h"
#include "WeaponEffects.h"
#include "interfaces/weapons.h"

class RocketunitTypeList final : public RocketunitTypeListClass {
 public:
  int GetCount() override { return static_cast<int>(m_Types.size()); }
  const char* GetFullName(int index) override;
  const char* GetName(int index) override;
  int FindIndex(const char* name) override;
  int GetType(int index, WeaponTypeRecord** out) override;
  int FindType(const char* name, WeaponTypeRecord** out) override;
  const char* GetListPath() override { return m_ListPath; }
  void Reload() override;
  int FindSeekerTarget(BaseObjectClass* launcher, int index, const VectorClass* direction, int* id,
                       int* chance) override;
  int CheckSeekerTarget(BaseObjectClass* launcher, int index, int targetId, int roll) override;
  void MarkUsed(int index) override;
  void LoadMarked() override;
  void LoadForObject(MissileCreationRecord* record) override;

  // Rocketunit.ini from the current folder (the module's), then the list from its data folder.
  void Read();
  void Free();
  int IsRead() const { return m_Read; }
  WeaponTypeRecord* Type(int index) const {
    return index >= 0 && index < static_cast<int>(m_Types.size()) ? m_Types[static_cast<size_t>(index)] : nullptr;
  }
  // Effect ids resolved, the needed bits and model ids reset; the models unloaded at the end.
  void BeginSession();
  void EndSession();

  int checkSelfDetonation = 1;
  float maxBallisticTime = 5.0f;
  DebrisDataClass boosterDebris;

 private:
  void LoadType(WeaponTypeRecord* w);
  void LinkPods();

  std::vector<WeaponTypeRecord*> m_Types;
  WeaponEffectListClass m_Effects;
  char m_ModuleDirectory[KESH_MAX_PATH] = "";
  char m_DataDirectory[KESH_MAX_PATH] = "";
  char m_ListPath[KESH_MAX_PATH] = "";
  int m_Read = 0;
};

// The point value of a record as read (unguided stores and missiles; 0 for the other kinds).
float wpnPointValue(const WeaponTypeRecord* w);
