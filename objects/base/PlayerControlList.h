// The player controls an input object reads each step (value controls, the entries before the
// first SINGLE_EVENT) and the commands it takes (event controls, the entries from it on). Read
// from the module's INI file, bound to control ids by name when a flight starts; -1 is
// unbound.
#pragma once

class IniFileClass;

enum PlayerControlType : int {
  PLAYER_CONTROL_RANGED_STATE = 0,
  PLAYER_CONTROL_SINGLE_STATE = 1,
  PLAYER_CONTROL_SINGLE_EVENT = 2,
};
extern const char* const kPlayerControlTypeNames[3];

struct PlayerControlEntry {
  int type;    // PlayerControlType
  char* name;  // owned; null when the section gave none
  int id;      // control id, -1 unbound
};

class PlayerControlListClass {
 public:
  PlayerControlListClass() = default;
  PlayerControlListClass(const PlayerControlListClass&) = delete;
  PlayerControlListClass& operator=(const PlayerControlListClass&) = delete;
  ~PlayerControlListClass() { Free(); }

  // n zeroed entries (old ones dropped); n <= 0 or no memory leaves the list empty.
  void Allocate(int n);
  // The sections Control001, Control002, ... of the file.
  void Read(IniFileClass& ini);
  // Through the object manager: event ids for SINGLE_EVENT entries, state ids for the rest.
  void Bind();
  void Free();
  // Case-insensitive; -1 when none.
  int FindByName(const char* name) const;
  // One float per value control; unbound ones keep their value. Ranged axes are read in
  // thousandths.
  void ReadValues(float* values) const;
  // 0.0 outside the list or unbound.
  float GetValue(int index) const;
  // The list index of the event control bound to id; -1 when none is.
  int FindByControlId(int id) const;
  // -1 outside the list.
  int GetBoundId(int index) const;

  int GetCount() const { return m_Count; }
  int GetValueCount() const { return m_ValueCount; }
  const PlayerControlEntry* GetEntry(int index) const {
    return index >= 0 && index < m_Count ? &m_Entries[index] : nullptr;
  }

 private:
  PlayerControlEntry* m_Entries = nullptr;
  int m_Count = 0;
  int m_ValueCount = 0;
};

// One list per module.
extern PlayerControlListClass g_PlayerControls;
