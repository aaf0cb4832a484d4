/*
 * Writes the briefing page into the screen's text area once, when the screen opens. InitMenuCode
 * fetches the mission data, the text area and the screen's ini, then calls BuildBriefingText,
 * which joins numbered entries of a text table, sentence patterns from the terrain's briefing ini
 * and the values of the player's flight. The text area's cursor carries the layout from one
 * section to the next, so the sections must be written in page order. ExitMenuCode unloads the
 * table and drops the borrowed pointers.
 */
#include "Briefing.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "DateClass.h"
#include "IniFile.h"
#include "IniValues.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "TextFormat.h"
#include "TimeClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/menuitems.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kTable = "Orderspage.str";
constexpr int kLine = 260;
constexpr int kSituation = 8192;

const char* entry(int index) {
  const char* t = g_Mission.txt ? g_Mission.txt->txtGetTextByIndex(kTable, index) : nullptr;
  return t ? t : "";
}

// Empties the buffer first, so callers can print it even without an ini.
void iniText(IniFileClass* ini, const char* section, const char* key, char* out, int size) {
  out[0] = 0;
  if (ini) ini->GetString(section, key, "", out, size, 0);
}

}  // namespace

// Taking 04:00 from an earlier start passes midnight and leaves a day count other than zero, which
// is then added to the date: 02:00 on 1 July becomes 22:00 on 30 June. From 04:00 on the date
// stays as it is.
DateClass briefingGroupDate(const DateClass& date, const TimeClass& time) {
  TimeClass four, shifted;
  four.Set(4, 0, 0);
  time.Difference(shifted, four);
  DateClass d = date;
  if (shifted.GetDays() != 0) d.AddDays(shifted.GetDays());
  return d;
}

void briefingDateTimeGroup(const DateClass& date, const TimeClass& time, const char* month, char* out, int size) {
  TimeClass four, shifted;
  four.Set(4, 0, 0);
  time.Difference(shifted, four);
  DateClass d = briefingGroupDate(date, time);
  char upper[kLine];
  strCopy(upper, month, sizeof upper);
  strUpper(upper);
  // The minutes are written as 00 whatever the start: 06:45 on the 12th gives 120200Z.
  snprintf(out, static_cast<size_t>(size), "%02d%02d%02dZ %s %02d", d.m_Day, shifted.m_Hour, 0, upper, d.m_Year % 100);
}

// Works in twelve steps of 30 degrees. Six steps turn the angle to the opposite direction, and the
// extra 0.5 rounds to the nearest step: an angle of 0 gives 6.5, step 6 and 180 degrees, while pi
// gives 12.5, which wraps to step 0.
int briefingWindDirection(float radians) {
  int n = static_cast<int>(radians * 6.0 / M_PI + 6.5);
  n %= 12;
  if (n < 0) n += 12;
  return n * 30;
}

// Rounds to the nearest five and clamps the band: 12.0 gives 1.9, band 1 and 10, while 12.5 gives
// band 2 and 15. A calm still shows as 5, and speeds from 22.5 up show as 25.
int briefingWindSpeed(float speed) {
  int s = static_cast<int>((speed - 2.5f) * 0.2f);
  if (s < 0) s = 0;
  if (s > 4) s = 4;
  return s * 5 + 5;
}

int BriefingClass::InitMenuCode() {
  ScreenHandlerBaseClass::InitMenuCode();
  m_Data = m_Owner ? &m_Owner->Data() : nullptr;
  m_Text = Item<TextAreaItemClass>(4, MENU_KIND_TEXT_AREA);
  m_Ini = ScreenIni(0);
  return BuildBriefingText();
}

int BriefingClass::InputEvent(const DeviceEventClass* event) {
  int id = GetPressedButton(event);
  if (id <= 0) return id;
  switch (id) {
    case 1: return Post(2, 1);
    case 2: return Post(4, 0);
    case 3: return Post(0, 1);
    default: return 0;
  }
}

int BriefingClass::ExitMenuCode() {
  // The flag pairs this unload with the load in BuildBriefingText, also when that method gave up
  // afterwards for want of a terrain record.
  if (m_TextsLoaded && g_Mission.txt) g_Mission.txt->txtUnloadTextFile(kTable);
  m_TextsLoaded = false;
  m_Text = nullptr;
  m_Ini = nullptr;
  m_Data = nullptr;
  return ScreenHandlerBaseClass::ExitMenuCode();
}

int BriefingClass::BuildBriefingText() {
  if (!m_Text || !m_Data || !m_Owner) return 0;
  if (!m_TextsLoaded && g_Mission.txt) {
    g_Mission.txt->txtLoadTextFile(kTable);
    m_TextsLoaded = true;
  }
  AircraftMissionClass* flight = m_Owner->GetAircraftMission(m_Data->m_PlayerFlight);
  const TerrainInfo* terrain = nullptr;
  if (!g_Mission.ter || !g_Mission.ter->terGetTerrainInfo(&terrain) || !terrain) return 0;
  char path[KESH_MAX_PATH];
  pathCombine(terrain->folder, terrain->briefingFile, path, sizeof path);
  IniFileClass brief(path, 0, 0, 61440);
  TXTInterface* txt = g_Mission.txt;
  auto add = [this](const char* text) { m_Text->AddText(text, DSP_ALIGN_LEFT); };
  char line[kLine], a[kLine], b[kLine];

  // 1. Date-time group.
  const MissionHeaderClass& h = m_Data->m_Header;
  DateClass groupDate = briefingGroupDate(h.m_StartDate, h.m_StartTime);
  // The month comes from the shifted date so that it agrees with the day printed beside it: a
  // start at 02:00 on 1 July needs June.
  char month[kLine] = "";
  if (txt) txt->txtFormatDate(&groupDate, month, sizeof month, 7);
  briefingDateTimeGroup(h.m_StartDate, h.m_StartTime, month, line, sizeof line);
  add(line);
  iniText(&brief, "HEADER", "From", line, sizeof line);
  add(line);

  // 2. Names of the flight.
  char target[kLine] = "", base[kLine] = "", unit[kLine] = "";
  if (flight) {
    m_Owner->msnGetTargetAreaDisplayName(flight->m_TargetArea, target, sizeof target, 0);
    m_Owner->msnGetTargetAreaDisplayName(flight->m_HomeArea, base, sizeof base, 1);
    const SquadronNameClass* squadron = msnGetSquadron(m_Owner->SquadronNames(), flight->m_Squadron);
    if (squadron && !strIsEmpty(squadron->displayName))
      strCopy(unit, squadron->displayName, sizeof unit);
    else if (g_Mission.aircraftTypes)
      strCopy(unit, g_Mission.aircraftTypes->GetFullName(flight->m_AircraftType), sizeof unit);
  }
  iniText(&brief, "HEADER", "To", line, sizeof line);
  if (line[0]) {
    // Only the copies are put in upper case; unit keeps its own case for the situation text and
    // the names column.
    strUpper(strCopy(a, unit, sizeof a));
    strUpper(strCopy(b, base, sizeof b));
    char to[kLine];
    strFormatChecked(to, sizeof to, line, "ss", a, b);
    add(to);
  }
  m_Text->NewLine();
  // Year 1987, mission number 12 and flight index 3 print as 87-15.
  snprintf(line, sizeof line, "%s %d-%d", entry(6), h.m_StartDate.m_Year % 100,
           m_Data->m_MissionNumber + m_Data->m_PlayerFlight);
  add(line);
  m_Text->NewLine();
  add(entry(1));

  // 3. Situation.
  const bool cas = flight && flight->m_MissionType == MISSION_CAS;
  const bool escort = flight && flight->m_MissionType == MISSION_ESCORT;
  char friendlyGround[kLine] = "";
  {
    char situation[kSituation];
    iniText(&brief, "SITUATION", "Base", situation, sizeof situation);
    char pattern[kLine], sentence[kLine];
    auto append = [&](const char* text) {
      strAppend(situation, " ", sizeof situation);
      strAppend(situation, text, sizeof situation);
    };
    if (cas) {
      iniText(&brief, "DefaultUnitNames", "FriendlyGround", friendlyGround, sizeof friendlyGround);
      sentence[0] = 0;
      if (flight->m_MissionSubType == SUBTYPE_CAS_DEFENSIVE) {
        iniText(&brief, "SITUATION", "EnemyOffensive2", pattern, sizeof pattern);
        if (pattern[0]) strFormatChecked(sentence, sizeof sentence, pattern, "s", target);
      } else {
        iniText(&brief, "SITUATION", "FriendlyOffensive1", pattern, sizeof pattern);
        if (pattern[0]) strFormatChecked(sentence, sizeof sentence, pattern, "ss", friendlyGround, target);
      }
      append(sentence);
      // Cleared before the next pattern, since an empty pattern skips the formatting and the
      // previous sentence would then be appended twice.
      sentence[0] = 0;
      iniText(&brief, "SITUATION", "CAS", pattern, sizeof pattern);
      if (pattern[0]) strFormatChecked(sentence, sizeof sentence, pattern, "s", unit);
      append(sentence);
    } else {
      sentence[0] = 0;
      iniText(&brief, "SITUATION", "Default", pattern, sizeof pattern);
      if (pattern[0]) strFormatChecked(sentence, sizeof sentence, pattern, "s", unit);
      append(sentence);
    }
    add(situation);
    m_Text->NewLine();
  }

  // 4. Summary.
  add(entry(2));
  add(m_Data->m_Summary);

  // 5. Weather.
  char word[64];
  iniText(m_Ini, "WeatherData", "WindSpeedUnit", word, sizeof word);
  const float windFactor = unitGetFactor(word);
  iniText(m_Ini, "WeatherData", "VisibilityDisplayUnit", word, sizeof word);
  const float visibilityFactor = 1.0f / unitGetFactor(word);
  m_Text->NewLine();
  add(entry(4));
  char key[32];
  // The ini keys count from 1, so weather type 0 reads Visibility[1].
  snprintf(key, sizeof key, "Visibility[%d]", m_Data->m_WeatherType + 1);
  float v = m_Ini ? m_Ini->GetFloat("WeatherData", key, 0.0f) : 0.0f;
  // Cuts the distance down to a multiple of five: 13 gives 2.6, then 2, then 10.
  strFormatChecked(line, sizeof line, entry(7), "d", static_cast<int>(v * visibilityFactor * 0.2f) * 5);
  add(line);
  strFormatChecked(line, sizeof line, entry(8), "dd", briefingWindDirection(m_Data->m_StartWindDirection),
                   briefingWindSpeed(m_Data->m_StartWindSpeed * windFactor));
  add(line);

  // 6. Names and callsigns, two columns.
  m_Text->NewLine();
  add(entry(5));
  int cursor[2] = {0, 0};
  m_Text->GetCursor(cursor);
  // The left column is written in full first, then the cursor returns to this row for the right
  // one. Lines pair up purely by their order, such as the unit with the flight's name and entry 9
  // with the TACC callsign, so a row added on one side needs its partner on the other.
  const int top = cursor[1];
  AircraftMissionClass* escorted =
      escort && flight->m_Objective >= 0 ? m_Owner->GetAircraftMission(flight->m_Objective) : nullptr;
  add(unit);
  if (escorted) {
    const char* type = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetFullName(escorted->m_AircraftType) : "";
    strFormatChecked(line, sizeof line, entry(11), "ds", static_cast<int>(escorted->m_Size), type ? type : "");
    add(line);
  }
  add(entry(9));
  if (cas) {
    add(entry(10));
    add(friendlyGround);
  }
  const int rightColumn = m_Ini ? m_Ini->GetInt("DisplayData", "RightCol", 0) : 0;
  m_Text->SetCursor(rightColumn, top);
  if (flight) add(flight->m_Name);
  if (escorted) add(escorted->m_Name);
  add(m_Data->m_TaccCallsignText);
  if (cas) {
    // This loop and the next one run until the first null mission and take just the first match
    // with the flight's alignment.
    for (int n = 0; AircraftMissionClass* f = m_Owner->GetAircraftMission(n); ++n)
      if (f->m_MissionType == MISSION_FAC && f->m_Alignment == flight->m_Alignment) {
        add(f->m_Name);
        break;
      }
    for (int n = 0; GroundMissionClass* g = m_Owner->GetGroundMission(n); ++n)
      if (g->m_Alignment == flight->m_Alignment) {
        add(g->m_Name);
        break;
      }
  }
  return 1;
}
