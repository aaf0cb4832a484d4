/*
 * Turns the text of INI keys into pairs, vectors, colours, times, dates and float arrays, and unit
 * words into factors. A reader fetches the text into a local buffer through readText, finds its
 * parts with afterComma or countOf, and converts them one by one. The vector and angle readers
 * share one path, readDoubles into iniParseDoubles, and then narrow, reorder or scale the three
 * doubles. Nothing is kept between calls.
 */
#include "IniValues.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "IniFile.h"
#include "Text.h"
#include "NumberText.h"

namespace {

// Kept in double, so iniGetAngles multiplies at full precision and rounds to float once.
const double kDegreesToRadians = 0.017453292519943295;

// The word is stored in the entry itself: at most 7 characters and the terminator. An entry with
// an empty word ends the search, so new units go before it.
struct UnitEntry {
  float factor;
  char word[8];
};

// Searched in order; "MPH" keeps the factor the data was tuned with.
const UnitEntry kUnits[] = {
    {0.3048f, "FEET"}, {0.9144f, "YARDS"}, {1609.344f, "MILES"}, {1852.0f, "NM"},
    {1000.0f, "KM"},   {0.3048f, "FPS"},   {0.277778f, "KMPH"},  {0.447027f, "MPH"},
    {0.514444f, "KNOTS"}, {0.453592f, "LB"}, {0.00508f, "FPM"},  {0.017453292f, "DEG"},
    {0.0f, ""},
};

// The key's text, cut to the buffer; empty for a missing key.
char* readText(IniFileClass* ini, const char* section, const char* key, char* buffer, int size) {
  // Terminated first, so a null ini leaves an empty text and not stack contents.
  buffer[0] = 0;
  if (ini) ini->GetString(section, key, "", buffer, size);
  return buffer;
}

// The text after the n-th comma (n >= 1), or null when there are fewer.
const char* afterComma(const char* text, int n, char separator = ',') {
  // The result points into the caller's text and lives as long as that buffer. For "7,8,9" and n =
  // 2 it is "9"; a trailing separator gives an empty string, not null.
  const char* p = text;
  for (int i = 0; i < n; ++i) {
    p = strchr(p, separator);
    if (!p) return nullptr;
    ++p;
  }
  return p;
}

// Callers use the count to prove that the later afterComma calls cannot return null.
int countOf(const char* text, char c) {
  int n = 0;
  for (const char* p = text; *p; ++p) n += *p == c;
  return n;
}

// "0 or less gives 0, 1 or more gives 1"; a NaN counts as 0.
float clampUnit(double v) {
  if (!(v > 0.0)) return 0.0f;
  if (v >= 1.0) return 1.0f;
  return static_cast<float>(v);
}

std::array<double, 3> readDoubles(IniFileClass* ini, const char* section, const char* key, bool three) {
  char text[INI_VALUE_SIZE];
  readText(ini, section, key, text, sizeof text);
  return iniParseDoubles(text, three);
}

// The date passed in supplies the parts the text lacks, and is returned as it came when the key is
// missing. From 1/1/0, "6/1944" becomes month 6, day 1, year 1944.
DateClass readDate(IniFileClass* ini, const char* section, const char* key, DateClass date) {
  if (!ini || !ini->KeyExists(section, key)) return date;
  char text[INI_VALUE_SIZE];
  readText(ini, section, key, text, sizeof text);
  const char* second = afterComma(text, 1, '/');
  const char* third = afterComma(text, 2, '/');
  // The longest form is tested first, since a text with two slashes has a second part as well.
  if (third) {
    date.m_Month = atoi(text);
    date.m_Day = atoi(second);
    date.m_Year = atoi(third);
  } else if (second) {
    date.m_Month = atoi(text);
    date.m_Year = atoi(second);
  } else {
    date.m_Year = atoi(text);
  }
  // Runs after all parts are set, because it carries between them: 13/1/2000 becomes month 1, day
  // 1, year 2001.
  date.Normalize();
  return date;
}

}  // namespace

char* iniGetStringDup(IniFileClass* ini, const char* section, const char* key, int caseMode) {
  char text[INI_VALUE_SIZE];
  readText(ini, section, key, text, sizeof text);
  if (!text[0]) return nullptr;
  // The case is changed in the local buffer, before the copy is made. Any caseMode other than 1 or
  // 2 keeps the text as written.
  if (caseMode == 1) strUpper(text);
  if (caseMode == 2) strLower(text);
  return strDuplicate(text);
}

std::array<int, 2> iniGetIntPair(IniFileClass* ini, const char* section, const char* key) {
  char text[INI_VALUE_SIZE];
  readText(ini, section, key, text, sizeof text);
  const char* second = afterComma(text, 1);
  if (!second) return {0, 0};
  return {atoi(text), atoi(second)};
}

std::array<int, 4> iniGetInt4(IniFileClass* ini, const char* section, const char* key) {
  char text[INI_VALUE_SIZE];
  readText(ini, section, key, text, sizeof text);
  // Three commas guarantee that the afterComma calls below find their parts; atoi must not be
  // given null.
  if (countOf(text, ',') < 3) return {0, 0, 0, 0};
  return {atoi(text), atoi(afterComma(text, 1)), atoi(afterComma(text, 2)), atoi(afterComma(text, 3))};
}

TimeClass iniGetTime(IniFileClass* ini, const char* section, const char* key) {
  TimeClass time;
  if (!ini || !ini->KeyExists(section, key)) return time;
  char text[INI_VALUE_SIZE];
  readText(ini, section, key, text, sizeof text);
  const char* minute = afterComma(text, 1, ':');
  if (!minute) return time;
  const char* second = afterComma(text, 2, ':');
  // Seconds are optional: "7:30" sets 7, 30 and 0.
  time.Set(atoi(text), atoi(minute), second ? atoi(second) : 0);
  return time;
}

DateClass iniGetDate(IniFileClass* ini, const char* section, const char* key) {
  DateClass start;  // 1/1/0
  return readDate(ini, section, key, start);
}

// Starts from the last day of year 9999, so a year alone reaches to its end: "1945" gives
// 12/31/1945.
DateClass iniGetEndDate(IniFileClass* ini, const char* section, const char* key) {
  DateClass end;
  end.m_Year = 9999;
  end.m_Month = 12;
  end.m_Day = 31;
  return readDate(ini, section, key, end);
}

// Month, day, year is the order readDate expects for a text with two slashes, so the two must
// change together.
int iniSetDate(IniFileClass* ini, const char* section, const char* key, const DateClass& date) {
  if (!ini) return 0;
  char text[64];
  snprintf(text, sizeof text, "%02d/%02d/%04d", date.m_Month, date.m_Day, date.m_Year);
  return ini->SetString(section, key, text);
}

int iniGetFloatArray(IniFileClass* ini, const char* section, const char* key, int count, float* values) {
  if (count <= 0 || !values) return 0;
  char text[INI_ARRAY_TEXT_SIZE];
  readText(ini, section, key, text, sizeof text);
  // Cleared up front, so the loop may stop at the last comma and leave the rest at 0. With count
  // 3, "1.5,2" gives 1.5, 2, 0 and the result 0.
  for (int k = 0; k < count; ++k) values[k] = 0.0f;
  int i = 0;
  const char* p = text;
  while (i < count) {
    // strtod stops at the comma by itself; an empty part reads as 0 and still takes its place in
    // the array.
    values[i] = static_cast<float>(strtod(p, nullptr));
    ++i;
    const char* comma = strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
  return i == count ? 1 : 0;
}

uint32_t iniGetColor(IniFileClass* ini, const char* section, const char* key) {
  char text[INI_VALUE_SIZE];
  readText(ini, section, key, text, sizeof text);
  if (countOf(text, ',') < 2) return 0;
  const char* parts[3] = {text, afterComma(text, 1), afterComma(text, 2)};
  uint32_t color = 0;
  for (const char* part : parts) {
    int v = atoi(part);
    if (v <= 0) v = 0;
    if (v >= 255) v = 255;
    // Shifts the earlier parts up by one byte each time. "255,128,0" grows from 0xFF to 0xFF80 to
    // 0xFF8000; without the clamp above, a part over 255 would spill into its neighbour.
    color = (color << 8) | static_cast<uint32_t>(v);
  }
  return color;
}

std::array<double, 3> iniParseDoubles(const char* source, int three) {
  std::array<double, 3> v = {0.0, 0.0, 0.0};
  // Only a text past the limit is cut, in a copy; a shorter one is read where it stands.
  char cut[INI_VALUE_SIZE];
  // A null source is treated as an empty text and so gives three zeros.
  const char* text = source ? source : "";
  if (strnlen(text, sizeof cut) >= sizeof cut) text = strCopy(cut, text, sizeof cut);
  const char* second = afterComma(text, 1);
  // A lone number is not taken as x: "5" gives 0, 0, 0.
  if (!second) return v;
  v[0] = strToDouble(text);
  v[1] = strToDouble(second);
  if (three) {
    const char* third = afterComma(text, 2);
    if (third) v[2] = strToDouble(third);
  }
  return v;
}

std::array<float, 2> iniGetVector2(IniFileClass* ini, const char* section, const char* key) {
  std::array<double, 3> v = readDoubles(ini, section, key, false);
  return {static_cast<float>(v[0]), static_cast<float>(v[1])};
}

std::array<double, 2> iniGetVector2d(IniFileClass* ini, const char* section, const char* key) {
  std::array<double, 3> v = readDoubles(ini, section, key, false);
  return {v[0], v[1]};
}

VectorClass iniGetVector3(IniFileClass* ini, const char* section, const char* key) {
  std::array<double, 3> v = readDoubles(ini, section, key, true);
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

std::array<double, 3> iniGetVector3d(IniFileClass* ini, const char* section, const char* key) {
  return readDoubles(ini, section, key, true);
}

VectorClass iniGetAngles(IniFileClass* ini, const char* section, const char* key) {
  // The first two parts change places: "90,10,0" gives x = 0.1745 (pitch), y = 1.5708 (heading)
  // and z = 0.
  std::array<double, 3> v = readDoubles(ini, section, key, true);
  // heading,pitch,roll in the file; the vector keeps pitch, heading, roll.
  return {static_cast<float>(v[1] * kDegreesToRadians), static_cast<float>(v[0] * kDegreesToRadians),
          static_cast<float>(v[2] * kDegreesToRadians)};
}

int iniReadColor3(float* out, IniFileClass* ini, const char* section, const char* key) {
  char text[INI_VALUE_SIZE];
  readText(ini, section, key, text, sizeof text);
  // Checked before the first write, so a caller can preset out and keep its values on failure. Two
  // commas also make both afterComma results below non-null.
  if (!out || countOf(text, ',') < 2) return 0;
  out[0] = clampUnit(strtod(text, nullptr));
  out[1] = clampUnit(strtod(afterComma(text, 1), nullptr));
  out[2] = clampUnit(strtod(afterComma(text, 2), nullptr));
  return 1;
}

int iniReadColor4(float* out, IniFileClass* ini, const char* section, const char* key) {
  char text[INI_VALUE_SIZE];
  readText(ini, section, key, text, sizeof text);
  if (!out || countOf(text, ',') < 2) return 0;
  out[0] = clampUnit(strtod(text, nullptr));
  out[1] = clampUnit(strtod(afterComma(text, 1), nullptr));
  out[2] = clampUnit(strtod(afterComma(text, 2), nullptr));
  const char* alpha = afterComma(text, 3);
  // A missing fourth part means opaque: "1,0.5,0" gives alpha 1, while "1,0.5,0,0.25" gives 0.25.
  out[3] = alpha ? clampUnit(strtod(alpha, nullptr)) : 1.0f;
  return 1;
}

float unitGetFactor(const char* text) {
  if (strIsEmpty(text)) return 1.0f;
  for (const UnitEntry* unit = kUnits; unit->word[0]; ++unit)
    if (strEqual(text, unit->word, 0)) return unit->factor;
  // strtod gives 0 for a text that does not start with a number, so an unknown word ends up with
  // factor 1. "2.5" gives 2.5, and "feet" was already matched above as 0.3048.
  float factor = static_cast<float>(strtod(text, nullptr));
  // "inf" and "nan" read as numbers too, but are no factor.
  if (factor == 0.0f || !std::isfinite(factor)) return 1.0f;
  return factor;
}
