#include "MissionLists.h"

#include "MissionGlobals.h"
#include "MissionIni.h"
#include "Shell.h"
#include "Text.h"

void MissionScriptClass::Load(const char* file) {
  Clear();
  if (strIsEmpty(file)) return;
  if (!msnIsPlainFileName(file)) {
    shellPrintf("...MissionScript=%s names a file outside the missions folder; no script.", file);
    return;
  }
  strCopy(m_File, file, sizeof m_File);
}

int msnFindNationId(const char* name) { return g_Mission.nations ? g_Mission.nations->FindNationID(name) : -1; }
