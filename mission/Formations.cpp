#include "Formations.h"

#include <algorithm>
#include <cstdio>

#include "IniFile.h"
#include "MissionIni.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/types.h"

namespace {

constexpr float kDegrees = 0.017453292f;

std::string text(IniFileClass* ini, const char* s, const std::string& k) {
  char buffer[KESH_MAX_PATH];
  return msnIniText(ini, s, k.c_str(), buffer, sizeof buffer);
}

// Consecutive numbers from 01 for which prefix(n) + suffix is a key of the section.
int countNumbered(IniFileClass* ini, const char* s, const char* pattern, const char* suffix, int cap) {
  char key[96];
  int n = 0;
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
  int count = countNumbered(ini, section, "Position[%02d].", "Offset", 99);
  char prefix[32];
  for (int n = 1; n <= count; ++n) {
    snprintf(prefix, sizeof prefix, "Position[%02d].", n);
    auto o = msnIniVector3d(ini, section, (std::string(prefix) + "Offset").c_str());
    FormationPosition p{};
    for (int k = 0; k < 3; ++k) p.offset[k] = static_cast<float>(o[static_cast<size_t>(k)]);
    p.heading = msnIniFloat(ini, section, (std::string(prefix) + "Heading").c_str(), 0.0f) * kDegrees;
    m_Positions.push_back(p);
  }
}

void FormationLevelClass::Read(IniFileClass* ini, const char* section, const char* prefix, int readPositions) {
  std::string p = prefix;
  m_Name = text(ini, section, p + "Name");
  m_Size = ini->GetInt(section, (p + "Size").c_str(), 0);
  m_HasCommandObject = ini->GetBool(section, (p + "HasCommandObject").c_str(), 0);
  m_Sets.clear();
  if (!readPositions) return;
  int count = countNumbered(ini, section, (p + "Formation[%02d]").c_str(), "", 99);
  if (count == 0) {
    shellPrintf("Formation %s has no no position", m_Name.c_str());
    return;
  }
  char key[96];
  for (int n = 1; n <= count; ++n) {
    snprintf(key, sizeof key, (p + "Formation[%02d]").c_str(), n);
    FormationPositionSetClass set;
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
  if (levels == 0) return;
  m_BaseLevel = std::clamp(ini->GetInt(section, "BaseLevel", levels), 1, levels) - 1;
  char prefix[32];
  for (int i = 1; i <= levels; ++i) {
    snprintf(prefix, sizeof prefix, "Level[%02d].", i);
    FormationLevelClass level;
    level.Read(ini, section, prefix, i - 1 <= m_BaseLevel);
    m_Levels.push_back(std::move(level));
  }
}

int FormationClass::GetSize(int level) const {
  int r = 1;
  for (int i = static_cast<int>(m_Levels.size()) - 1; i >= std::max(level, 0); --i)
    r = r * m_Levels[static_cast<size_t>(i)].m_Size + (m_Levels[static_cast<size_t>(i)].m_HasCommandObject ? 1 : 0);
  return r;
}

void FormationListClass::Load(const char* file) {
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
  }
}

int FormationListClass::FindFormation(const char* name) const {
  if (strIsEmpty(name)) return -1;
  for (int i = 0; i < GetCount(); ++i)
    if (strEqual(m_Formations[static_cast<size_t>(i)].m_Name.c_str(), name, 0)) return i;
  return -1;
}
