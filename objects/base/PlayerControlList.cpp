/*
 * Builds the control list from numbered INI sections, binds its names to control ids and then
 * reads values or looks up events by id. Read comes first, since it sets the ids to -1 and finds
 * where the events begin; Bind then fills the ids in. Lookups before Bind find nothing bound and
 * give 0.0 or -1.
 */
#include "PlayerControlList.h"

#include <cstdio>

#include "IniFile.h"
#include "IniValues.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/ctl.h"
#include "interfaces/obj.h"

PlayerControlListClass g_PlayerControls;

// The index of a name is stored as the entry's type, so the order must match PlayerControlType.
const char* const kPlayerControlTypeNames[3] = {"RANGED_STATE", "SINGLE_STATE", "SINGLE_EVENT"};

void PlayerControlListClass::Allocate(int n) {
  Free();
  m_Entries = static_cast<PlayerControlEntry*>(shellAllocBlock(n, sizeof(PlayerControlEntry)));
  if (m_Entries) m_Count = n;
}

void PlayerControlListClass::Read(IniFileClass& ini) {
  int n = ini.CountSections("Control%03d");
  Allocate(n);
  // Taken from m_Count and not n: after a failed allocation both counts are 0 and the loop is
  // skipped.
  m_ValueCount = m_Count;
  for (int i = 0; i < m_Count; ++i) {
    char section[32], text[INI_VALUE_SIZE];
    std::snprintf(section, sizeof section, "Control%03d", i + 1);
    PlayerControlEntry& e = m_Entries[i];
    ini.GetString(section, "Name", "", text, sizeof text);
    e.name = text[0] ? strDuplicate(text) : nullptr;
    e.id = -1;
    ini.GetString(section, "Type", "", text, sizeof text);
    // A missing or unknown type name leaves the entry a ranged state.
    e.type = PLAYER_CONTROL_RANGED_STATE;
    for (int t = 0; t < 3; ++t)
      if (strEqual(text, kPlayerControlTypeNames[t], 0)) e.type = t;
    // Only the first event moves the boundary. With types ranged, single state, event, event it
    // becomes 2, so values are entries 0 and 1.
    if (e.type == PLAYER_CONTROL_SINGLE_EVENT && m_ValueCount == m_Count) m_ValueCount = i;
  }
}

void PlayerControlListClass::Bind() {
  OBJInterface* obj = g_ObjWorld.obj;
  if (!obj) return;
  for (int i = 0; i < m_Count; ++i) {
    PlayerControlEntry& e = m_Entries[i];
    e.id = e.type == PLAYER_CONTROL_SINGLE_EVENT ? obj->objGetEventControlId(e.name) : obj->objGetStateControlId(e.name);
  }
}

void PlayerControlListClass::Free() {
  // Names go first, as their pointers live in the block freed next.
  for (int i = 0; i < m_Count; ++i) strFree(&m_Entries[i].name);
  shellFree(m_Entries);
  m_Entries = nullptr;
  m_Count = 0;
  m_ValueCount = 0;
}

int PlayerControlListClass::FindByName(const char* name) const {
  if (!name) return -1;
  for (int i = 0; i < m_Count; ++i)
    if (m_Entries[i].name && strEqual(m_Entries[i].name, name, 0)) return i;
  return -1;
}

void PlayerControlListClass::ReadValues(float* values) const {
  CTLInterface* ctl = g_ObjWorld.ctl;
  if (!ctl || !values) return;
  for (int i = 0; i < m_ValueCount; ++i) {
    if (m_Entries[i].id != -1) values[i] = GetValue(i);
  }
}

float PlayerControlListClass::GetValue(int index) const {
  const PlayerControlEntry* e = GetEntry(index);
  CTLInterface* ctl = g_ObjWorld.ctl;
  if (!e || e->id == -1 || !ctl) return 0.0f;
  // An axis reading of 500 gives 0.5.
  if (e->type == PLAYER_CONTROL_RANGED_STATE) return ctl->ctlGetAxisValue(e->id) * 0.001f;
  return static_cast<float>(ctl->ctlIsControlDown(e->id));
}

int PlayerControlListClass::FindByControlId(int id) const {
  // Unbound entries carry -1 too: no id below 0 names an entry.
  if (id < 0) return -1;
  // Starts at the first event, so a value control with the same id number is not returned.
  for (int i = m_ValueCount; i < m_Count; ++i)
    if (m_Entries[i].id == id) return i;
  return -1;
}

int PlayerControlListClass::GetBoundId(int index) const {
  const PlayerControlEntry* e = GetEntry(index);
  return e ? e->id : -1;
}
