// Readers of compound INI values: pairs, vectors, colours, angles, times,
// dates, arrays and unit factors. None reports an error: a text with too few
// parts gives the fall-backs, and a missing key reads as an empty text.
#pragma once
#include <array>
#include <cstdint>

#include "DateClass.h"
#include "TimeClass.h"
#include "VectorClass.h"

class IniFileClass;

// Longest key text taken, terminator included (iniGetFloatArray: 4096).
constexpr int INI_VALUE_SIZE = 260;
constexpr int INI_ARRAY_TEXT_SIZE = 4096;

// A strDuplicate copy, upper-cased (caseMode 1) or lower-cased (2); null for a
// missing key or an empty text. The caller frees it with strFree.
char* iniGetStringDup(IniFileClass* ini, const char* section, const char* key, int caseMode);
// a,b; both 0 without a comma.
std::array<int, 2> iniGetIntPair(IniFileClass* ini, const char* section, const char* key);
// a,b,c,d; all 0 unless there are three commas.
std::array<int, 4> iniGetInt4(IniFileClass* ini, const char* section, const char* key);
// h:m:s or h:m, normalised; 00:00:00 for a missing key or a text without ':'.
TimeClass iniGetTime(IniFileClass* ini, const char* section, const char* key);
// month/day/year, month/year or year, normalised; parts not given stay at
// 1/1/0 (iniGetDate) or 12/31/9999 (iniGetEndDate).
DateClass iniGetDate(IniFileClass* ini, const char* section, const char* key);
DateClass iniGetEndDate(IniFileClass* ini, const char* section, const char* key);
// Writes month/day/year as "%02d/%02d/%04d"; the result of SetString.
int iniSetDate(IniFileClass* ini, const char* section, const char* key, const DateClass& date);
// Fills count values (missing ones 0); 1 when the text gave count values.
int iniGetFloatArray(IniFileClass* ini, const char* section, const char* key, int count, float* values);
// r,g,b in 0..255, clamped, packed as 0x00RRGGBB; 0 with fewer than two commas.
uint32_t iniGetColor(IniFileClass* ini, const char* section, const char* key);
// The numbers of a "x,y" or "x,y,z" text as the vector readers take them from a key's text
// (the first INI_VALUE_SIZE - 1 characters): all 0 without a comma, z 0 without a second one.
std::array<double, 3> iniParseDoubles(const char* text, int three);
// x,y; both 0 without a comma.
std::array<float, 2> iniGetVector2(IniFileClass* ini, const char* section, const char* key);
std::array<double, 2> iniGetVector2d(IniFileClass* ini, const char* section, const char* key);
// x,y,z; all 0 without a comma, z 0 without a second one.
VectorClass iniGetVector3(IniFileClass* ini, const char* section, const char* key);
std::array<double, 3> iniGetVector3d(IniFileClass* ini, const char* section, const char* key);
// heading,pitch,roll in degrees: x = pitch, y = heading, z = roll in radians.
VectorClass iniGetAngles(IniFileClass* ini, const char* section, const char* key);
// Three floats clamped to 0..1; 0 and out untouched with fewer than two commas.
int iniReadColor3(float* out, IniFileClass* ini, const char* section, const char* key);
// As iniReadColor3, alpha 1 unless a fourth part gives it.
int iniReadColor4(float* out, IniFileClass* ini, const char* section, const char* key);
// The factor that turns a value in the unit into metres, metres per second,
// kilograms or radians; a number is its own factor; 1 otherwise.
float unitGetFactor(const char* text);
