// The formation types of the formation file: each up to three nested levels (pair, element,
// flight), each level made of position sets, each set a list of station offsets (right,
// forward, up metres) and headings (radians). Missions and nations name formations; the
// formation queries of the mission manager answer from this list.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class IniFileClass;

constexpr int FORMATION_LEVELS = 3;

struct FormationPosition {
  float offset[3];
  float heading;  // radians
};

class FormationPositionSetClass {
 public:
  void Read(IniFileClass* ini, const char* section);
  std::string m_Section;
  std::vector<FormationPosition> m_Positions;
};

class FormationLevelClass {
 public:
  void Read(IniFileClass* ini, const char* section, const char* prefix, int readPositions);
  std::string m_Name;
  int32_t m_Size = 0;
  int32_t m_HasCommandObject = 0;
  std::vector<FormationPositionSetClass> m_Sets;
};

class FormationClass {
 public:
  void Read(IniFileClass* ini, const char* section);
  // The objects from level l down: each level's size times the next, plus its command object;
  // 1 without levels.
  int GetSize(int level) const;
  // The table that numbers the formation's objects (at most 31): entry n holds, level by
  // level, the unit or position index that object n takes.
  void BuildPositionTable();
  int GetTableSize() const { return static_cast<int>(m_Table.size()); }
  // Null outside the table.
  const int16_t* GetPosition(int n) const;
  // Adds object n's station (right, forward, up metres) to out; choices name each level's
  // position set (null: set 0). Nothing outside the table.
  void GetPositionOffset(int n, const int16_t* choices, float out[3]) const;
  // Adds object n's heading (radians); nothing outside the table.
  void GetPositionHeading(int n, const int16_t* choices, float* heading) const;

  std::string m_Name;
  int32_t m_BaseLevel = 0;  // 0-based
  std::vector<FormationLevelClass> m_Levels;
  std::vector<std::array<int16_t, 4>> m_Table;

 private:
  // The position at index i (clamped) of the level's chosen set; null without one.
  const FormationPosition* PositionAt(int level, const int16_t* choices, int i) const;
};

class FormationListClass {
 public:
  // The file (in the current folder); a missing file gives an empty list.
  void Load(const char* file);
  void Read(IniFileClass* ini);
  void Free() { m_Formations.clear(); }
  int GetCount() const { return static_cast<int>(m_Formations.size()); }
  const FormationClass* Get(int n) const {
    return n >= 0 && n < GetCount() ? &m_Formations[static_cast<size_t>(n)] : nullptr;
  }
  // The first formation of that name, without regard to case; -1 none.
  int FindFormation(const char* name) const;
  // 1 when found; the cursor's formation is tried first, then the list from the start.
  int SeekFormationByName(const char* name);
  // 1 out of range.
  int GetFormationSize(int formation, int level) const;
  int GetFormationDefaultSize(int formation) const;
  // (0, 0, 0), then the station of object n.
  void GetFormationOffset(int formation, int n, const int16_t* choices, float out[3]) const;

 private:
  std::vector<FormationClass> m_Formations;
  int m_Cursor = -1;
};
