/*
 * Turns a player's mission choices into one complete, flyable single mission. Preparation runs as
 * one ordered sequence: header and aircraft type first, then date, time and activity levels, then
 * the world and nations at that date, and only then the flights, arms, pilots, name and airfields,
 * since the later steps read what the earlier ones stored. The small draw helpers fill in whatever
 * the player left open. A preparation that can't go on resets the mission and leaves the player
 * indices at -1. Starting is a separate later call that hands over to the base class and logs what
 * came into play.
 */
#include "SolosortieControl.h"

#include <algorithm>
#include <cstdio>

#include "DebriefSolosortie.h"
#include "Dir.h"
#include "GenerationMath.h"
#include "IniFile.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Nations.h"
#include "PercentChance.h"
#include "Shell.h"
#include "Text.h"
#include "TextureSets.h"
#include "interfaces/aircraft.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kModeFile = "Solosortie.ini";
constexpr int kModeFileSpare = 61440;

}  // namespace

void SolosortieControlClass::CreateScreenHandlers() {
  // The slot is tested first, so a repeated call keeps the existing handler instead of allocating
  // another. This mode's debrief is in place before the base class does its own registration.
  if (!GetScreenHandler(SCREEN_DEBRIEF)) SetScreenHandler(SCREEN_DEBRIEF, new DebriefSolosortieClass(this));
  MissionControlClass::CreateScreenHandlers();
}

// The ini file is opened by bare name, so the current folder is switched to the data folder for
// the read and restored by dirPop. The old object is deleted first, which lets the method run more
// than once.
void SolosortieControlClass::msnInit() {
  MissionControlClass::msnInit();
  dirPush();
  EnterDataFolder();
  delete m_ModeIni;
  m_ModeIni = new IniFileClass(kModeFile, 0, 0, kModeFileSpare);
  if (m_ModeIni->IsNew()) shellPrintf("...single mission: no %s in the mission data folder; its defaults apply.", kModeFile);
  // A missing key or a missing file leaves these three values at 0.
  m_MinStrikeValue = m_ModeIni->GetInt("TargetValues", "MinStrikeTargetValue", 0);
  m_NormalStrikeValue = m_ModeIni->GetInt("TargetValues", "NormalStrikeValue", 0);
  m_HeavyStrikeValue = m_ModeIni->GetInt("TargetValues", "HeavyStrikeValue", 0);
  dirPop();
}

int SolosortieControlClass::msnStartMission() {
  PaintCareerAirKills();
  // The core's start reads the ground density again and puts in play only the areas its own
  // rules select.
  g_Mission.groundDensity = -1;
  const int started = MissionControlClass::msnStartMission();
  if (started) LogStartedMission();
  return started;
}

// What the flight begins with, for whoever reads the debug output: each flight and ground group
// with its group object (-1 while it waits for its time or was not put in play).
void SolosortieControlClass::LogStartedMission() {
  for (int n = 0; AircraftMissionClass* f = GetAircraftMission(n); ++n) {
    const MissionStatusEntry* e = GetEntry(n);
    shellPrintf("...single mission flight %d %s: mission type %d, side bits 0x%x, %d aircraft, group object %d", n,
                f->m_Name, f->m_MissionType, f->m_Alignment, f->m_Size, e ? e->m_GroupId : -1);
  }
  // Flights and ground groups share one status list: flight n has entry n, while ground group g
  // sits at m_FirstGroundEntry + g.
  for (int g = 0; GroundMissionClass* group = GetGroundMission(g); ++g) {
    const MissionStatusEntry* e = GetEntry(m_Status.m_FirstGroundEntry + g);
    shellPrintf("...single mission ground group %d %s: side bits 0x%x, %d objects, group object %d", g, group->m_Name,
                group->m_Alignment, group->m_Size, e ? e->m_GroupId : -1);
  }
}

// ---- the preparation's draws ---------------------------------------------------------------------

DateClass SolosortieControlClass::PickMissionDate(const DateClass& asked, const AircraftTypeInfo& type) {
  // A year of 0 or less means the player left it open, and only then is one drawn from the type's
  // service years. An asked year is kept as it stands, even outside the service period.
  const DateClass& start = type.mission.serviceStart;
  const DateClass& end = type.mission.serviceEnd;
  DateClass d = asked;
  int y = d.m_Year;
  if (y <= 0) {
    const int s = start.m_Year, e = end.m_Year;
    const int p0 = m_ModeIni ? m_ModeIni->GetInt("Years", "PeriodStart", 0) : 0;
    const int p1 = m_ModeIni ? m_ModeIni->GetInt("Years", "PeriodEnd", 9999) : 9999;
    const int life = m_ModeIni ? m_ModeIni->GetInt("Years", "MaxServiceLife", 10) : 10;
    // The configured period narrows the service years only where its bounds fall strictly inside
    // them. With service 1965 to 1985 and a period of 1970 to 1980, lo is 1970 and hi 1980; a
    // period start of 1990 would be ignored and lo would stay 1965.
    int lo = s < p0 && p0 < e ? p0 : s;
    const int hi = s < p1 && p1 < e ? p1 : e;
    int span = hi - lo;
    if (span == 0) {
      if (s < lo)
        lo = lo - 1;
      else if (e > hi)
        span = 1;
    } else {
      // The cap keeps a long-serving type from turning up very late in its life: 30 years of
      // service with the default limit of 10 leaves a span of 10.
      span = std::min(span, life);
    }
    // The draw leans heavily to the earliest year: 24 times in 25 it is lo, nearly all the rest
    // give lo + 1, and only the remainder spreads over the whole span.
    if (mathRandomInt(25) != 0)
      y = lo;
    else if (mathRandomInt(50) != 0)
      y = lo + 1;
    else
      y = lo + mathRandomInt(span);
  }
  // Without a month the whole date comes from the generator, so an asked day is dropped too. The
  // month is then pulled inside the service period when the year is its first or last.
  if (d.m_Month <= 0) {
    d = Generator().PickDateInYear(y);
    y = d.m_Year;
    if (y == start.m_Year && d.m_Month < start.m_Month) d.m_Month = start.m_Month;
    if (y == end.m_Year && d.m_Month > end.m_Month) d.m_Month = end.m_Month;
  } else {
    d.m_Year = y;
    if (d.m_Day <= 0) {
      // The day is set to a valid 1 before the month's length is asked for, then drawn from that
      // length.
      d.m_Day = 1;
      d.m_Day = 1 + mathRandomInt(d.GetDaysInMonth());
    }
  }
  // In the first or last month of service the day is drawn anew, even if one was asked for. A
  // start on the 10th gives 11 to 30, an end on the 15th gives 1 to 14. Day 30 can come up in
  // February, so Normalize must follow.
  if (d.m_Year == start.m_Year && d.m_Month == start.m_Month)
    d.m_Day = start.m_Day + 1 + mathRandomInt(30 - start.m_Day);
  if (d.m_Year == end.m_Year && d.m_Month == end.m_Month) d.m_Day = 1 + mathRandomInt(end.m_Day - 1);
  d.Normalize();
  return d;
}

// Choice 7 draws hours 17 to 25, so the night runs past midnight: 25 becomes 1 o'clock with one
// day carried. A choice of 0 doesn't arrive from msnPrepareMission, which sends it to the
// generator instead.
TimeClass SolosortieControlClass::PickStartTimeForChoice(int choice) {
  const int minute = mathRandomInt(60), second = mathRandomInt(60);
  int hour;
  switch (choice) {
    case 1: hour = 6; break;
    case 2: hour = 7 + mathRandomInt(3); break;
    case 3: hour = 10 + mathRandomInt(2); break;
    case 4: hour = 12 + mathRandomInt(2); break;
    case 5: hour = 14 + mathRandomInt(2); break;
    case 6: hour = 16; break;
    case 7: hour = 17 + mathRandomInt(9); break;
    default: hour = mathRandomInt(24); break;
  }
  // Hours past 23 go into the day carry, which Set's own normalising would drop again.
  TimeClass t;
  t.m_Hour = hour, t.m_Minute = minute, t.m_Second = second;
  t.Normalize();
  return t;
}

// 0 stands for an open choice and becomes 1 or 2, so level 3 is reached only when asked for.
int SolosortieControlClass::ResolveActivityLevel(int value) { return value != 0 ? value : 1 + mathRandomInt(2); }

// The range grows with the date: 1 January gives 0 to 639, 31 December 0 to 7839.
int SolosortieControlClass::MakeMissionNumber(const DateClass& date) {
  return mathRandomInt(20 + date.m_Day * 20 + date.m_Month * 600);
}

int SolosortieControlClass::ActivityChance(int level) {
  return rndPercentChance(level <= 1 ? 20 : level == 2 ? 50 : 80);
}

// ---- msnPrepareMission ---------------------------------------------------------------------------

void SolosortieControlClass::msnPrepareMission(ModeParameterBlock* b) {
  // 1. A new mission.
  MissionControlClass::msnPrepareMission(b);
  m_Data.m_PlayerFlight = m_Data.m_PlayerPosition = -1;
  m_FriendlyCount = m_EnemyCount = m_AircraftNumber = m_LateEnemy = 0;
  m_Data.m_Name[0] = m_Data.m_Summary[0] = 0;
  // ResetMission runs before the indices are set, so -1 is what remains. This matters for refusals
  // after step 9, when both indices already hold 0.
  auto refuse = [this](const char* why) {
    shellPrintf("...single mission not prepared: %s; there is no mission to fly.", why);
    ResetMission();
    m_Data.m_PlayerFlight = m_Data.m_PlayerPosition = -1;
  };
  if (!b) return refuse("no parameter block");

  // 2. The header, its summary text kept in the manager's own buffer.
  m_Data.m_Header = b->m_Header;
  // The header copy still points at the caller's summary text. Copying the text and redirecting
  // the pointer lets the mission outlive the parameter block; an empty summary becomes a null
  // pointer.
  if (b->m_Header.m_Summary) strCopy(m_Data.m_Summary, b->m_Header.m_Summary, sizeof m_Data.m_Summary);
  m_Data.m_Header.m_Summary = m_Data.m_Summary[0] ? m_Data.m_Summary : nullptr;
  // The arrays were copied as raw characters, so they are terminated here before the type lookup
  // and the map load read them as strings.
  m_Data.m_Header.m_AircraftType[sizeof m_Data.m_Header.m_AircraftType - 1] = 0;
  m_Data.m_Header.m_MissionMap[sizeof m_Data.m_Header.m_MissionMap - 1] = 0;

  // 3. The player's type.
  const int typeIndex =
      g_Mission.aircraftTypes ? g_Mission.aircraftTypes->FindIndex(m_Data.m_Header.m_AircraftType) : -1;
  AircraftTypeInfo* type = nullptr;
  if (typeIndex < 0 || !g_Mission.aircraftTypes->GetType(typeIndex, &type) || !type) {
    char why[KESH_MAX_PATH + 64];
    std::snprintf(why, sizeof why, "the aircraft type \"%s\" is not in the type list", m_Data.m_Header.m_AircraftType);
    return refuse(why);
  }
  m_Data.m_AircraftType = m_PlayerAircraftType = typeIndex;

  // 4.-6. Date, time, activity.
  m_Data.m_Header.m_StartDate = PickMissionDate(m_Data.m_Header.m_StartDate, *type);
  m_Data.m_Header.m_StartTime =
      b->m_TimeOfDay == 0 ? Generator().GenerateStartTime(typeIndex) : PickStartTimeForChoice(b->m_TimeOfDay);
  m_EnemyAirActivity = static_cast<int16_t>(ResolveActivityLevel(b->m_EnemyAirActivity));
  m_EnemyAirDefenseActivity = static_cast<int16_t>(ResolveActivityLevel(b->m_EnemyAirDefenseActivity));
  m_FriendlyAirActivity = m_FriendlyAirDefenseActivity = 2;

  // 7. The world at the date.
  const DateClass& date = m_Data.m_Header.m_StartDate;
  m_World.LoadTerrainTargets(m_Data.m_Header.m_MissionMap);
  m_World.SetMissionDate(date);
  m_World.SetAirDefenseActivity(m_EnemyAirDefenseActivity, -1, date);
  m_World.ResetAirfieldStates();
  m_World.ClearTargetMarks();
  m_Nations.LoadTheater(&m_Formations);

  // 8. Weather.
  Generator().GenerateWeather(typeIndex, b->m_Weather);

  // 9. The player's nation, written back for the screen.
  m_Data.m_PlayerFlight = 0;
  // The player is the first aircraft of flight 0, fixed before any flight exists; the check after
  // generation therefore looks at flight 0.
  m_Data.m_PlayerPosition = 0;
  // An id of -1 or one the list doesn't know falls back to the nation named in the aircraft type's
  // data. LoadTheater must have run before this lookup.
  NationClass* nation = b->m_Header.m_PlayerNationId != -1 ? m_Nations.GetNation(b->m_Header.m_PlayerNationId) : nullptr;
  if (!nation) nation = m_Nations.GetNation(m_Nations.FindNation(type->mission.nationName));
  if (!nation) return refuse("the nation list is empty");
  m_PlayerNation = nation;
  b->m_Header.m_PlayerNationId = m_Data.m_Header.m_PlayerNationId = nation->m_Id;

  // 10.-11.
  m_Data.m_MissionNumber = MakeMissionNumber(date);
  m_PlayerSide = g_Mission.friendly;
  // A nation with no side bits leaves the player on the general friendly side.
  if (nation->m_Side) m_PlayerSide = nation->m_Side;

  shellPrintf("...single mission: %s flies for %s (side bits 0x%x) on %d/%d/%d.", m_Data.m_Header.m_AircraftType,
              nation->m_Name.c_str(), m_PlayerSide, date.m_Month, date.m_Day, date.m_Year);
  // 12. The flights and ground groups.
  GenerateFlights(m_Data.m_Header.m_MissionType, m_PlayerSide, typeIndex);
  AircraftMissionClass* player = GetAircraftMission(0);
  if (!player || player->m_AircraftType != typeIndex) {
    // The fallbacks may have built a flight of another type; without the player's own the
    // mission is not the one asked for, but it still flies.
    shellPrintf("...single mission: the generator made no flight of the player's type for mission type %d.",
                m_Data.m_Header.m_MissionType);
  }
  if (!player) return refuse("the generator made no flight");
  // The header takes the type of the flight actually built, so the mission's name and its header
  // agree with what is flown.
  m_Data.m_Header.m_MissionType = player->m_MissionType;

  // 13. Arms, pilots and callsigns.
  Generator().AssignAllAircraftMissionLoadouts();
  CreatePlayerSquadronRoster();
  AssignPlayerFlightPositions();
  AssignSupportCallsigns();

  // 14. The squadron marking of the player's texture set.
  int setNation = -1, squadron = -1;
  msnGetTextureSetNation(player->m_AircraftType, player->m_TextureSet, &setNation, &squadron);
  player->m_Squadron = static_cast<int16_t>(squadron);
  // The squadron goes into every aircraft's texture key as well as the flight, so the two stay in
  // step.
  for (MissionAircraftEntry& e : player->m_Aircraft) e.textureKey[1] = static_cast<int16_t>(squadron);

  // 15. The name.
  NameMission(player->m_AircraftType, player->m_MissionType);

  // 16. Take-off and landing fitted to the runways in use.
  for (int n = 0; n < m_Data.m_Flights.GetCount(); ++n) Generator().AdjustAircraftMissionBaseWaypoints(n);
  // 17. Parked aircraft about the route.
  PopulateAirfields();
  shellPrintf("...single mission %s: %d flights, %d ground groups, %d/%d/%d on %s.", m_Data.m_Name,
              m_Data.m_Flights.GetCount(), m_Data.m_GroundGroups.GetCount(), date.m_Month, date.m_Day, date.m_Year,
              m_Data.m_Header.m_MissionMap);
}

// The name is formatted while the text file is loaded. After the unload, kind serves only as a
// flag and its text is no longer read; null covers a missing text interface, a failed load and an
// empty entry alike.
void SolosortieControlClass::NameMission(int aircraftType, int missionType) {
  const char* full = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetFullName(aircraftType) : nullptr;
  const char* kind = nullptr;
  if (g_Mission.txt && g_Mission.txt->txtLoadTextFile("MissionType.str")) {
    kind = g_Mission.txt->txtGetTextByIndex("MissionType.str", missionType);
    if (kind && *kind)
      std::snprintf(m_Data.m_Name, sizeof m_Data.m_Name, "%s %s", full ? full : "", kind);
    else
      kind = nullptr;
    g_Mission.txt->txtUnloadTextFile("MissionType.str");
  }
  // Without the mission type's text the name is the aircraft's full name alone.
  if (!kind) strCopy(m_Data.m_Name, full ? full : "", sizeof m_Data.m_Name);
}
