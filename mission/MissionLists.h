// The lists the mission files refer to by name: the nations with their callsigns, the
// formation types and the mission's event script. Their readers are not written yet: each
// list stays empty, every look-up answers "not found" and the script only keeps its file name,
// so a mission that names a nation, a formation or a script still loads with the defaults.
#pragma once
#include "common/DateClass.h"
#include "interfaces/types.h"

class NationClass;

class NationListClass {
 public:
  void Load(const char* file) {}
  void Free() {}
  int GetCount() const { return 0; }
  // The id of the nation of that name, -1 none.
  int FindNationID(const char* name) const { return -1; }
  // As FindNationID, but a name not in the list gives the first nation of the main list (-1
  // only for an empty list).
  int FindNation(const char* name) const { return -1; }
  // The member of the nation's chain valid at the date.
  int GetNationIDAtDate(int id, const DateClass& date) const { return id; }
  int GetRootNationID(int id) const { return id; }
  NationClass* GetNation(int id) const { return nullptr; }
};

class FormationListClass {
 public:
  void Load(const char* file) {}
  void Free() {}
  // -1 when no formation has the name.
  int FindFormation(const char* name) const { return -1; }
};

class MissionScriptClass {
 public:
  // The script file of the mission, a plain name in the missions folder.
  void Load(const char* file);
  void Clear() { m_File[0] = 0; }
  const char* GetFile() const { return m_File; }

 private:
  char m_File[KESH_MAX_PATH] = {};
};

// The nation id of a nation name in the current mission manager's list; -1 none.
int msnFindNationId(const char* name);
