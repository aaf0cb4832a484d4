#include "PlayerControlList.h"

#include "ObjectWorld.h"
#include "interfaces/ctl.h"

PlayerControlListClass g_PlayerControls;

int PlayerControlListClass::Add(int type, int id) {
  if (m_Count >= kMaxEntries) return 0;
  m_Entries[m_Count++] = {type, id};
  if (type != PLAYER_CONTROL_SINGLE_EVENT) ++m_ValueCount;
  return 1;
}

void PlayerControlListClass::ReadValues(float* values) const {
  CTLInterface* ctl = g_ObjWorld.ctl;
  if (!ctl || !values) return;
  int index = 0;
  for (int i = 0; i < m_Count; ++i) {
    const PlayerControlEntry& e = m_Entries[i];
    if (e.type == PLAYER_CONTROL_SINGLE_EVENT) continue;
    if (e.id >= 0) {
      values[index] = e.type == PLAYER_CONTROL_RANGED_STATE ? ctl->ctlGetAxisValue(e.id) * 0.001f
                                                            : static_cast<float>(ctl->ctlIsControlDown(e.id) != 0);
    }
    ++index;
  }
}

int PlayerControlListClass::FindEventIndex(int controlId) const {
  if (controlId < 0) return -1;
  int index = 0;
  for (int i = 0; i < m_Count; ++i) {
    if (m_Entries[i].type != PLAYER_CONTROL_SINGLE_EVENT) continue;
    if (m_Entries[i].id == controlId) return index;
    ++index;
  }
  return -1;
}
