// The lists the mission files refer to by name: the nations with their callsigns, the
// formation types and the mission's event script. The script's reader is not written yet: it
// only keeps its file name, so a mission that names a script still loads.
#pragma once
#include "Formations.h"
#include "Nations.h"
#include "common/DateClass.h"
#include "interfaces/types.h"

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
