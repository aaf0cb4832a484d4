// JetbodyTypeList: the module's one list of aircraft types, built from Jetbody.ini and one folder
// per aircraft below its data directory, and the factory's type-list interface.
#pragma once
#include "AircraftType.h"
#include "PtrArray.h"
#include "interfaces/aircraft.h"

class IniFileClass;

class JetbodyTypeList final : public JetbodyTypeListClass {
 public:
  int GetCount() override;
  const char* GetFullName(int index) override;
  const char* GetShortName(int index) override;
  const char* GetName(int index) override;
  int FindIndex(const char* name) override;
  int GetType(int index, AircraftTypeInfo** out) override;
  int FindType(const char* name, AircraftTypeInfo** out) override;
  const char* GetIniFileName() override { return "Jetbody.ini"; }
  void Reload(int index, const char* dataFileName) override;
  int HasCockpit(int index) override;
  int TestTypeFlag(int index, int roleBit, int primaryOnly) override;
  int IsAvailableAt(int index, const int* hour) override;
  const char* GetHangarPath(int index) override;
  const char* GetLoadoutFilePath(int index) override;
  const char* GetLoadingScreenPath(int index) override;
  void MarkUsed(int index) override;
  void LoadMarked() override;
  int LoadForObject(AircraftCreationRecord* record) override;
  void ReleaseLoaded() override;

  // Builds the list from the current directory (where Jetbody.ini is); a list already built is
  // freed first. 1.
  int Build();
  // Every record, the module-wide names and tables and the player-object data.
  void FreeAll();
  // The start of a flight: every type unbound and unmarked, controls bound, the default pilot.
  void BeginSession();
  // The end of a flight: the loaded cockpit and avionics released.
  void ReleaseAllCockpits();

  // Null out of range.
  AircraftTypeClass* Type(int index);
  const char* GetListDirectory() const { return m_ListDirectory; }
  const char* GetDataDirectory() const { return m_DataDirectory; }
  const char* GetDecalDirectory() const { return m_DecalDirectory; }
  int GetLoadedCockpitType() const { return m_LoadedCockpitType; }
  void SetLoadedCockpitType(int index) { m_LoadedCockpitType = index; }
  int IsBuilt() const { return m_Built; }

 private:
  void ReadFolder(const char* name, int* runningIndex);
  int ReadCockpit(IniFileClass& aircraftIni, AircraftTypeClass* type);
  void ReadNames(IniFileClass& aircraftIni, AircraftTypeClass* type, const char* name);
  // The type's folder joined with the name; null for a type out of range.
  const char* FolderPath(AircraftTypeClass* type, const char* name);
  // With the data directory current.
  void Bind(AircraftTypeClass* type);

  int m_LoadedCockpitType = -1;
  char m_DecalDirectory[KESH_MAX_PATH] = {};
  char m_PilotDirectory[KESH_MAX_PATH] = {};
  char m_DecalAliasPath[KESH_MAX_PATH] = {};
  PtrArrayClass m_Types;
  char m_ListDirectory[KESH_MAX_PATH] = {};
  char m_DataDirectory[KESH_MAX_PATH] = {};  // empty: no aircraft folders are scanned
  char m_PathBuffer[KESH_MAX_PATH] = {};
  int m_Built = 0;
};

extern JetbodyTypeList g_JetbodyTypeList;
