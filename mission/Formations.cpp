/*
 * Turns the numbered sections of a formation file into formation objects and answers where object
 * n of a formation stands and heads. Loading runs downwards: the list reads each formation, the
 * formation its levels, and a level its position sets. BuildPositionTable must follow a
 * formation's Read, because it multiplies out the level sizes into a table with one row of
 * per-level indices for each object. The offset and heading queries look up object n's row and add
 * the positions those indices select, down to the base level. They add to what the caller passes
 * in, so the caller sets the starting value.
 */
#include "Formations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "IniFile.h"
#include "MissionIni.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/types.h"

namespace {

constexpr float kDegrees = 0.017453292f;

// The characters are copied into the returned string before the stack buffer goes out of scope, so
// callers may keep the result.
std::string text(IniFileClass* ini, const char* s, const std::string& k) {
  char buffer[KESH_MAX_PATH];
  return msnIniText(ini, s, k.c_str(), buffer, sizeof buffer);
}

// Consecutive numbers from 01 for which prefix(n) + suffix is a key of the section.
int countNumbered(IniFileClass* ini, const char* s, const char* pattern, const char* suffix, int cap) {
  char key[96];
  int n = 0;
  // Counting stops at the first gap: with keys 01, 02 and 04 present the result is 2, and number
  // 04 is not read. The cap ends the loop when the numbering runs on.
  while (n < cap) {
    snprintf(key, sizeof key, pattern, n + 1);
    if (!ini->KeyExists(s, (std::string(key) + suffix).c_str())) break;
    ++n;
  }
  return n;
}

}  // namespace

void FormationPositionSetClass::Read(IniFileClass* ini, const char* section) {
  m_Section = section ? section : "";
  m_Positions.clear();
  // The Offset key decides whether a position exists. A position that has only a Heading ends the
  // list, and those after it are not read.
  int count = countNumbered(ini, section, "Position[%02d].", "Offset", 99);
  char prefix[32];
  for (int n = 1; n <= count; ++n) {
    snprintf(prefix, sizeof prefix, "Position[%02d].", n);
    auto o = msnIniVector3d(ini, section, (std::string(prefix) + "Offset").c_str());
    FormationPosition p{};
    for (int k = 0; k < 3; ++k) p.offset[k] = static_cast<float>(o[static_cast<size_t>(k)]);
    // Headings are written in degrees and kept in radians, so 90 becomes about 1.571. A position
    // without a Heading gets 0.
    p.heading = msnIniFloat(ini, section, (std::string(prefix) + "Heading").c_str(), 0.0f) * kDegrees;
    m_Positions.push_back(p);
  }
}

// The prefix is put before each key, so "Level[01]." reads "Level[01].Name", "Level[01].Size" and
// so on from the formation's own section. With readPositions 0 the level keeps its size and
// command object but has no sets, and PositionAt then answers null for it.
void FormationLevelClass::Read(IniFileClass* ini, const char* section, const char* prefix, int readPositions) {
  std::string p = prefix;
  m_Name = text(ini, section, p + "Name");
  m_Size = ini->GetInt(section, (p + "Size").c_str(), 0);
  m_HasCommandObject = ini->GetBool(section, (p + "HasCommandObject").c_str(), 0);
  m_Sets.clear();
  if (!readPositions) return;
  // The prefix becomes part of a printf format here, so it must contain no percent sign of its
  // own. FormationClass::Read passes an already formatted "Level[01].", which leaves the set
  // number as the one conversion.
  int count = countNumbered(ini, section, (p + "Formation[%02d]").c_str(), "", 99);
  if (count == 0) {
    shellPrintf("Formation %s has no no position", m_Name.c_str());
    return;
  }
  char key[96];
  for (int n = 1; n <= count; ++n) {
    snprintf(key, sizeof key, (p + "Formation[%02d]").c_str(), n);
    FormationPositionSetClass set;
    // The value of the Formation key is itself the name of a section, and the positions are read
    // from there. Several levels or formations can therefore share one set of positions by naming
    // the same section.
    set.Read(ini, text(ini, section, key).c_str());
    m_Sets.push_back(std::move(set));
  }
}

void FormationClass::Read(IniFileClass* ini, const char* section) {
  char name[64];
  m_Name = msnIniText(ini, section, "Name", name, sizeof name);
  m_Levels.clear();
  m_BaseLevel = 0;
  int levels = countNumbered(ini, section, "Level[%02d].", "Name", FORMATION_LEVELS);
  // Leaving here also protects the clamp below, whose upper bound must not be less than its lower
  // bound of 1.
  if (levels == 0) return;
  // The file counts levels from 1 and the code from 0. With three levels, BaseLevel 2 is stored as
  // 1, a value of 9 is clamped to 3 and stored as 2, and a missing key makes the last level the
  // base.
  m_BaseLevel = std::clamp(ini->GetInt(section, "BaseLevel", levels), 1, levels) - 1;
  char prefix[32];
  for (int i = 1; i <= levels; ++i) {
    snprintf(prefix, sizeof prefix, "Level[%02d].", i);
    FormationLevelClass level;
    // Positions are read only down to the base level. The levels below it still count in GetSize
    // and the table, but their objects are placed by the base level's positions.
    level.Read(ini, section, prefix, i - 1 <= m_BaseLevel);
    m_Levels.push_back(std::move(level));
  }
}

int FormationClass::GetSize(int level) const {
  // A level of size 0 or less holds nothing; sizes from data are kept from overflowing.
  constexpr int kLargest = 1 << 20;
  int r = 1;
  // The product is built from the innermost level outwards, so a command object is added once per
  // unit of its own level and then multiplied by the levels above. With sizes 2 and 2 and a
  // command object on level 0, level 1 gives 2 and level 0 gives 2 * 2 + 1 = 5. A level past the
  // last one gives 1.
  for (int i = static_cast<int>(m_Levels.size()) - 1; i >= std::max(level, 0); --i) {
    const FormationLevelClass& l = m_Levels[static_cast<size_t>(i)];
    r = std::min(r * std::clamp(l.m_Size, 0, kLargest), kLargest) + (l.m_HasCommandObject ? 1 : 0);
  }
  return r;
}

void FormationClass::BuildPositionTable() {
  m_Table.clear();
  int total = m_Levels.empty() ? 0 : GetSize(0);
  if (total > 30) total = 31;
  // The table stays empty here, so GetPosition answers null and the offset and heading queries add
  // nothing.
  if (total <= 0) {
    shellPrintf("Block memory of size %d not allocated...", total);
    return;
  }
  // Each table row has four counters, so levels beyond the fourth could not be stored.
  int levels = std::min(static_cast<int>(m_Levels.size()), 4);
  std::array<int16_t, 4> counter{};
  for (int j = 0; j < total; ++j) {
    m_Table.push_back(counter);
    // Finds the outermost level that has a command object and whose counter is still 0. Index 0 of
    // such a level is the command object itself, which has nothing below it, so the next object
    // moves straight on to index 1 of that level without stepping the inner counters.
    int k = 0;
    while (k < levels && !(counter[k] == 0 && m_Levels[static_cast<size_t>(k)].m_HasCommandObject)) ++k;
    if (k < levels) {
      counter[k] = 1;
      continue;
    }
    // Otherwise the counters step like an odometer, innermost first. Two levels of size 2 give
    // {0,0}, {0,1}, {1,0}, {1,1}. With a command object on level 0 the rows are {0,0}, {1,0},
    // {1,1}, {2,0}, {2,1}, which matches the 5 of GetSize.
    for (int i = levels - 1; i >= 0; --i) {
      const FormationLevelClass& l = m_Levels[static_cast<size_t>(i)];
      // A command object takes one extra index on its level. The outermost counter is never set
      // back to 0, as the loop over total is what ends the numbering.
      if (++counter[i] < std::max(l.m_Size, 0) + (l.m_HasCommandObject ? 1 : 0) || i == 0) break;
      counter[i] = 0;
    }
  }
}

const int16_t* FormationClass::GetPosition(int n) const {
  // The pointer leads into m_Table and is valid only until the table is built again or the
  // formation is freed.
  return n >= 0 && n < GetTableSize() ? m_Table[static_cast<size_t>(n)].data() : nullptr;
}

const FormationPosition* FormationClass::PositionAt(int level, const int16_t* choices, int i) const {
  if (level < 0 || level >= static_cast<int>(m_Levels.size())) return nullptr;
  const FormationLevelClass& l = m_Levels[static_cast<size_t>(level)];
  if (l.m_Sets.empty()) return nullptr;
  // A choice outside the level's sets is moved to the nearest one: choice 5 with two sets takes
  // set 1. When choices is given it must have an element for the level asked about.
  int set = std::clamp<int>(choices ? choices[level] : 0, 0, static_cast<int>(l.m_Sets.size()) - 1);
  const std::vector<FormationPosition>& positions = l.m_Sets[static_cast<size_t>(set)].m_Positions;
  if (positions.empty()) return nullptr;
  return &positions[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(positions.size()) - 1))];
}

void FormationClass::GetPositionOffset(int n, const int16_t* choices, float out[3]) const {
  const int count = GetTableSize();
  if (out && count > 0 && n >= count) {
    // More members than the formation has places (a pair of four): the formation's last step
    // goes on, so that each still has a place of its own instead of the leader's. A formation
    // of one place, or one whose last two places meet, trails them 50 m apart.
    float last[3] = {}, before[3] = {}, step[3];
    // The calls to itself go one deep, because count - 1 and count - 2 are both inside the table.
    // With a single place, before stays zero and the step is that place's own offset.
    GetPositionOffset(count - 1, choices, last);
    if (count > 1) GetPositionOffset(count - 2, choices, before);
    for (int k = 0; k < 3; ++k) step[k] = last[k] - before[k];
    // A step that adds up to less than 1 m would put the extra members on top of each other, so it
    // is replaced by 50 m backwards, forward being the second component.
    if (std::fabs(step[0]) + std::fabs(step[1]) + std::fabs(step[2]) < 1.0f) {
      step[0] = step[2] = 0.0f;
      step[1] = -50.0f;
    }
    // With two places at (0, 0, 0) and (20, -20, 0), object 3 is the second extra one: the step
    // (20, -20, 0) is taken 3 - 2 + 1 = 2 times from the last place, giving (60, -60, 0).
    for (int k = 0; k < 3; ++k) out[k] += last[k] + static_cast<float>(n - count + 1) * step[k];
    return;
  }
  const int16_t* entry = GetPosition(n);
  if (!entry || !out) return;
  int levels = std::min(static_cast<int>(m_Levels.size()), 4);
  auto add = [out](const FormationPosition* p) {
    if (!p) return;
    for (int k = 0; k < 3; ++k) out[k] += p->offset[k];
  };
  // The levels above the base each contribute the position of the unit that object n belongs to,
  // so the offsets nest: the place of the unit, then the place within it.
  for (int i = 0; i < m_BaseLevel && i < levels; ++i) add(PositionAt(i, choices, entry[i]));
  // The base level's positions number the objects below it two to a unit: formation files rely
  // on that factor.
  int b = 0;
  // For a base level with one level below it, the entries 1 and 1 give b = 1, then 1 + 2 * 1 = 3,
  // the fourth position of the base level. If the base is the last level, b is simply its own
  // entry.
  for (int j = m_BaseLevel; j < levels; ++j) b = entry[j] + 2 * b;
  add(PositionAt(m_BaseLevel, choices, b));
}

void FormationClass::GetPositionHeading(int n, const int16_t* choices, float* heading) const {
  const int16_t* entry = GetPosition(n);
  if (!entry || !heading) return;
  // Headings add up from the outermost level to the base level, as a unit's turn carries over to
  // what is inside it. An n past the table leaves the heading as it was, although
  // GetPositionOffset still finds such an object a place.
  for (int i = 0; i <= m_BaseLevel && i < std::min(static_cast<int>(m_Levels.size()), 4); ++i)
    if (const FormationPosition* p = PositionAt(i, choices, entry[i])) *heading += p->heading;
}

void FormationListClass::Load(const char* file) {
  // The old list goes first, so an empty file name leaves no formations behind.
  Free();
  if (strIsEmpty(file)) return;
  IniFileClass ini(file, 0, 0, MISSION_INI_SPARE);
  Read(&ini);
}

void FormationListClass::Read(IniFileClass* ini) {
  Free();
  char section[32];
  int count = ini->CountSections("FormationType%03d");
  m_Formations.resize(static_cast<size_t>(count));
  for (int n = 1; n <= count; ++n) {
    snprintf(section, sizeof section, "FormationType%03d", n);
    m_Formations[static_cast<size_t>(n - 1)].Read(ini, section);
    // The table depends on the sizes and command objects of all levels, so it can be built only
    // once Read has finished.
    m_Formations[static_cast<size_t>(n - 1)].BuildPositionTable();
  }
}

int FormationListClass::SeekFormationByName(const char* name) {
  if (strIsEmpty(name) || m_Formations.empty()) return 0;
  // The name is compared again because Free does not reset the cursor: after a reload the same
  // index may hold another formation, or none, in which case Get answers null.
  if (const FormationClass* f = Get(m_Cursor); f && strEqual(f->m_Name.c_str(), name, 0)) return 1;
  m_Cursor = FindFormation(name);
  // A failed search leaves the cursor at -1, so the next call goes straight to the full search.
  return m_Cursor >= 0;
}

int FormationListClass::GetFormationSize(int formation, int level) const {
  const FormationClass* f = Get(formation);
  return f ? f->GetSize(level) : 1;
}

int FormationListClass::GetFormationDefaultSize(int formation) const {
  const FormationClass* f = Get(formation);
  // Counts the objects from the base level down, that is, one unit of the base level's parent. An
  // unknown formation counts as a single object.
  return f ? f->GetSize(f->m_BaseLevel) : 1;
}

void FormationListClass::GetFormationOffset(int formation, int n, const int16_t* choices, float out[3]) const {
  if (!out) return;
  // GetPositionOffset only adds, so the result has to start at zero. It stays zero for an unknown
  // formation.
  out[0] = out[1] = out[2] = 0;
  if (const FormationClass* f = Get(formation)) f->GetPositionOffset(n, choices, out);
}

int FormationListClass::FindFormation(const char* name) const {
  if (strIsEmpty(name)) return -1;
  for (int i = 0; i < GetCount(); ++i)
    if (strEqual(m_Formations[static_cast<size_t>(i)].m_Name.c_str(), name, 0)) return i;
  return -1;
}
