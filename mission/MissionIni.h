// The mission core's INI reads: every reader opens its file without automatic creation, so a
// missing file, section or key gives the default. A number that is not finite also gives the
// default, and a file name that would leave its folder is refused with a message naming the
// key.
#pragma once
#include <array>

#include "IniFile.h"
#include "common/DateClass.h"
#include "interfaces/types.h"

// Spare text room of every data reader.
constexpr int MISSION_INI_SPARE = 61440;

float msnIniFloat(IniFileClass* ini, const char* section, const char* key, float defaultValue);
double msnIniDouble(IniFileClass* ini, const char* section, const char* key, double defaultValue);
// x,y (and z): a part that is not finite is 0.
std::array<double, 2> msnIniVector2d(IniFileClass* ini, const char* section, const char* key);
std::array<double, 3> msnIniVector3d(IniFileClass* ini, const char* section, const char* key);
std::array<float, 2> msnIniVector2(IniFileClass* ini, const char* section, const char* key);
// The same readings of a key record already found (null: missing), for readers that walk a
// section's keys once (IniFileClass::GetKeys) instead of looking each name up.
float msnKeyFloat(IniKeyClass* key, float defaultValue);
std::array<double, 2> msnKeyVector2d(IniKeyClass* key);
std::array<float, 2> msnKeyVector2(IniKeyClass* key);
char* msnKeyText(IniKeyClass* key, char* buffer, int size);
// The key's text as msnKeyText would copy it: the key's own text when it fits (valid while the
// key lives), else the copy in buffer.
const char* msnKeyTextView(IniKeyClass* key, char* buffer, int size);
// The key's text, cut to size; empty when missing.
char* msnIniText(IniFileClass* ini, const char* section, const char* key, char* buffer, int size);
// A file name from data: empty when missing, and empty with a message when it holds a
// separator, "..", a drive or begins at the root.
char* msnIniFileName(IniFileClass* ini, const char* section, const char* key, char* buffer, int size);
// 1 for a name that stays in the folder it is opened in.
int msnIsPlainFileName(const char* name);
// The date key when present, else the year key (a date of that year), else the default.
DateClass msnIniDateOrYear(IniFileClass* ini, const char* section, const char* dateKey, const char* yearKey);
DateClass msnIniEndDateOrYear(IniFileClass* ini, const char* section, const char* dateKey, const char* yearKey);

// Why a saved mission cannot be flown as it stands (a key a flight needs is missing: the
// header's aircraft type or map, or the player's flight's aircraft type, position, heading or
// speed); null when it has them. A file cut short loses these first.
const char* msnMissionFileProblem(IniFileClass* ini);
