// The formation types of the formation file: each up to three nested levels (pair, element,
// flight), each level made of position sets, each set a list of station offsets (right,
// forward, up metres) and headings (radians). Missions and nations name formations; the
// formation queries of the mission manager answer from this list.
#pragma once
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
  std::string m_Name;
  int32_t m_BaseLevel = 0;  // 0-based
  std::vector<FormationLevelClass> m_Levels;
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

 private:
  std::vector<FormationClass> m_Formations;
};
