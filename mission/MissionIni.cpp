/*
 * Reads numbers, vectors, texts, file names and dates from INI sections, or from key records
 * already found, and turns unusable input into a default, a zero or an empty text. The vector
 * readers pass their result through finiteParts, and the key readers take their text through
 * msnKeyTextView. The last function uses the same INI interface to judge whether a saved mission
 * has the keys a flight needs.
 */
#include "MissionIni.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "IniValues.h"
#include "SafePaths.h"
#include "Shell.h"
#include "Text.h"

float msnIniFloat(IniFileClass* ini, const char* section, const char* key, float defaultValue) {
  if (!ini || !ini->KeyExists(section, key)) return defaultValue;
  float value = ini->GetFloat(section, key, defaultValue);
  return std::isfinite(value) ? value : defaultValue;
}

// Parses the text itself with strtod instead of going through the float reader, so the value keeps
// double precision.
double msnIniDouble(IniFileClass* ini, const char* section, const char* key, double defaultValue) {
  char text[INI_VALUE_SIZE] = "";
  if (!ini || !ini->GetString(section, key, "", text, sizeof text) || !text[0]) return defaultValue;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  // strtod stops at the first character it cannot use, so "12.5km" gives 12.5, while "abc" leaves
  // end at text and gives the default. "inf" and "nan" do parse, hence the isfinite test.
  return end != text && std::isfinite(value) ? value : defaultValue;
}

namespace {
// Works part by part: {5, NaN} becomes {5, 0}, so one bad part does not discard the good one.
template <class T, size_t N>
std::array<T, N> finiteParts(std::array<T, N> parts) {
  for (T& p : parts)
    if (!std::isfinite(p)) p = 0;
  return parts;
}
}  // namespace

std::array<double, 2> msnIniVector2d(IniFileClass* ini, const char* s, const char* k) {
  return finiteParts(iniGetVector2d(ini, s, k));
}
std::array<double, 3> msnIniVector3d(IniFileClass* ini, const char* s, const char* k) {
  return finiteParts(iniGetVector3d(ini, s, k));
}
std::array<float, 2> msnIniVector2(IniFileClass* ini, const char* s, const char* k) {
  return finiteParts(iniGetVector2(ini, s, k));
}

float msnKeyFloat(IniKeyClass* key, float defaultValue) {
  if (!key) return defaultValue;
  // This changes the record itself: it stays marked as a float even when the default is returned.
  key->m_Type = INI_KEY_FLOAT;
  float value = key->GetFloatValue();
  return std::isfinite(value) ? value : defaultValue;
}

namespace {
// The two numbers of a key's "x,y" text, read where the text stands when it can be.
std::array<double, 3> keyDoubles(IniKeyClass* key) {
  char text[INI_VALUE_SIZE];
  return iniParseDoubles(msnKeyTextView(key, text, sizeof text), 0);
}
}  // namespace

std::array<double, 2> msnKeyVector2d(IniKeyClass* key) {
  const std::array<double, 3> v = keyDoubles(key);
  return finiteParts(std::array<double, 2>{v[0], v[1]});
}

std::array<float, 2> msnKeyVector2(IniKeyClass* key) {
  const std::array<double, 3> v = keyDoubles(key);
  // Narrowing comes before the check, so a part that turns infinite as a float also becomes 0.
  return finiteParts(std::array<float, 2>{static_cast<float>(v[0]), static_cast<float>(v[1])});
}

char* msnKeyText(IniKeyClass* key, char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  buffer[0] = 0;
  if (key) key->GetText(buffer, size);
  return buffer;
}

const char* msnKeyTextView(IniKeyClass* key, char* buffer, int size) {
  // Stale text must be rebuilt by GetText, so only current text may be returned in place.
  if (key && !key->IsTextStale() && buffer && size > 0) {
    const char* text = key->m_Text ? key->m_Text : "";
    // The text must fit with its terminator: for size 4, "abc" is returned in place and "abcd"
    // goes through the copy. Both ways thus give the same result.
    if (strnlen(text, static_cast<size_t>(size)) < static_cast<size_t>(size)) {
      key->m_Type = INI_KEY_TEXT;  // as the copy through GetText leaves it
      return text;
    }
  }
  return msnKeyText(key, buffer, size);
}

char* msnIniText(IniFileClass* ini, const char* section, const char* key, char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  buffer[0] = 0;
  if (ini) ini->GetString(section, key, "", buffer, size);
  return buffer;
}

int msnIsPlainFileName(const char* name) { return objIsPlainName(name); }

// The message is printed before the buffer is emptied, since it quotes the refused name.
char* msnIniFileName(IniFileClass* ini, const char* section, const char* key, char* buffer, int size) {
  msnIniText(ini, section, key, buffer, size);
  if (buffer && buffer[0] && !msnIsPlainFileName(buffer)) {
    shellPrintf("...%s [%s] %s=%s names a file outside its folder; ignored!", ini->GetPath(), section, key, buffer);
    buffer[0] = 0;
  }
  return buffer;
}

// Only the presence of the date key decides; its value is not examined before the year key is
// passed over.
DateClass msnIniDateOrYear(IniFileClass* ini, const char* section, const char* dateKey, const char* yearKey) {
  return iniGetDate(ini, section, ini && ini->KeyExists(section, dateKey) ? dateKey : yearKey);
}

DateClass msnIniEndDateOrYear(IniFileClass* ini, const char* section, const char* dateKey, const char* yearKey) {
  return iniGetEndDate(ini, section, ini && ini->KeyExists(section, dateKey) ? dateKey : yearKey);
}

// Tests run from the file down to single keys, and the first failure is returned as a string
// literal the caller must not free. Only the presence of keys is tested, not their values.
const char* msnMissionFileProblem(IniFileClass* ini) {
  if (!ini || ini->IsNew()) return "the file cannot be read";
  if (!ini->KeyExists("MissionHeader", "AircraftType") || !ini->KeyExists("MissionHeader", "MissionMap"))
    return "its header lacks the aircraft type or the map";
  char section[32];
  // Player mission 7 gives "AircraftMission007"; a missing id counts as 1.
  snprintf(section, sizeof section, "AircraftMission%03d", ini->GetInt("MissionData", "PlayerMissionID", 1));
  if (!ini->SectionExists(section)) return "the player's flight is missing";
  for (const char* key : {"AircraftType", "Position", "Heading", "Speed"})
    if (!ini->KeyExists(section, key)) return "the player's flight lacks its aircraft type, position, heading or speed";
  return nullptr;
}
