// The player controls an input object reads each step (value controls) and the commands it
// takes (event controls). Ids come from the object manager when the list is bound for a
// flight; -1 is unbound.
#pragma once

enum PlayerControlType : int {
  PLAYER_CONTROL_SINGLE_EVENT = 0,
  PLAYER_CONTROL_SINGLE_STATE = 1,
  PLAYER_CONTROL_RANGED_STATE = 2,
};

struct PlayerControlEntry {
  int type;  // PlayerControlType
  int id;    // control map id, -1 unbound
};

class PlayerControlListClass {
 public:
  static constexpr int kMaxEntries = 128;

  // 0 when the list is full.
  int Add(int type, int id);
  void Clear() { m_Count = m_ValueCount = 0; }
  // The value controls (the state ones) in list order.
  int GetValueCount() const { return m_ValueCount; }
  // One float per value control; unbound ones keep their value. Ranged axes are read in
  // thousandths.
  void ReadValues(float* values) const;
  // The index among the event controls of the one bound to controlId; -1 when none is.
  int FindEventIndex(int controlId) const;

 private:
  PlayerControlEntry m_Entries[kMaxEntries] = {};
  int m_Count = 0;
  int m_ValueCount = 0;
};

// One list per module.
extern PlayerControlListClass g_PlayerControls;
