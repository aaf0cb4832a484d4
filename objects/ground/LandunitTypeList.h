// The ground object type list: every type folder of the data directory read once when the
// module starts, and each type's models, nodes, effects, sounds and weapon types bound the first
// time a flight needs it.
#pragma once
#include "PtrArray.h"
#include "interfaces/groundunit.h"
#include "interfaces/types.h"

class LandunitTypeList final : public LandunitTypeListClass {
 public:
  ~LandunitTypeList();

  int GetCount() override;
  const char* GetFullName(int index) override;
  const char* GetName(int index) override;
  int FindIndex(const char* name) override;
  int GetType(int index, LandunitTypeClass** out) override;
  int FindType(const char* name, LandunitTypeClass** out) override;
  const char* GetIniFileName() override { return "Landunit.ini"; }
  void Reload() override;
  void MarkUsed(int index) override;
  void LoadMarked() override;
  int LoadForObject(LandunitCreationRecord* record) override;

  // Reads Landunit.ini's folders and every type folder below the current directory; the old
  // records go first.
  void Build();
  void FreeAll();
  // A flight starts: nothing is marked or loaded.
  void ResetForSession();

  const char* GetDataPath() const { return m_DataPath; }
  const char* GetStartDirectory() const { return m_StartDirectory; }
  const char* GetDecalPath() const { return m_DecalPath; }

 private:
  LandunitTypeClass* Type(int index);
  void ReadFolder(const char* name);
  // With the data path current.
  void LoadResources(LandunitTypeClass* type);

  PtrArrayClass m_Types;
  char m_StartDirectory[KESH_MAX_PATH] = {};
  char m_DataPath[KESH_MAX_PATH] = {};
  char m_DecalPath[KESH_MAX_PATH] = {};
};

extern LandunitTypeList g_LandunitTypeList;
