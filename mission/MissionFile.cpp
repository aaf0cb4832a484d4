// The mission file (NAME.MSN in the missions folder): its header, mission data, weather, flights
// and ground groups, read into the mission manager's mission data.
#include <cmath>
#include <cstdio>
#include <string>

#include "Dir.h"
#include "IniValues.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionIni.h"
#include "MissionWords.h"
#include "TextureSets.h"
#include "PathExtras.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/mmg.h"

namespace {

constexpr float kDegrees = 0.017453292f;

std::string key(const char* prefix, const char* name) { return std::string(prefix) + name; }

// The missions folder, pushed; the caller pops it.
void enterMissionsFolder() {
  char folder[KESH_MAX_PATH] = "";
  if (g_Mission.mmg) g_Mission.mmg->mmgGetMissionsDirectory(folder, sizeof folder);
  dirPush();
  if (folder[0]) dirChange(folder);
}

// Fills the common part of a flight or group from its section.
void readPlacement(IniFileClass* ini, const char* s, UnitMissionClass* unit) {
  auto p = msnIniVector3d(ini, s, "Position");
  unit->m_Position = PositionClass(p[0], p[1], p[2]);
  unit->m_Heading = msnIniFloat(ini, s, "Heading", 0) * kDegrees;
  unit->m_Speed = msnIniFloat(ini, s, "Speed", 0);
  unit->m_StartTime = msnIniFloat(ini, s, "StartTime", 0);
}

int16_t clampShort(int v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// A texture set as a 1-based number of Texture, else of TextureSet [1]; stored 0-based.
// Texture as a set's Directory, else as a 1-based number, else TextureSet.
int16_t readTextureSet(IniFileClass* ini, const char* s, int found) {
  if (found >= 0) return clampShort(found);
  int number = ini->GetInt(s, "Texture", 0);
  if (number == 0) number = ini->GetInt(s, "TextureSet", 1);
  return clampShort(number - 1);
}

// The encoded target id of target n of an area: area in the low 16 bits, the target in bits
// 16 to 23 and 0x40 with the target's bits above 8 in the top byte.
int32_t encodeTarget(int area, int n) {
  if (area < 0 || n < 0 || area > 0xFFFF || n > 0x3FFF) return -1;
  return static_cast<int32_t>((static_cast<uint32_t>(0x40 | (n >> 8)) << 24) | (static_cast<uint32_t>(n & 0xFF) << 16) |
                              static_cast<uint32_t>(area));
}

}  // namespace

// ---- header ----------------------------------------------------------------------------------

void MissionControlClass::ReadMissionHeader(IniFileClass* ini, const char* s, MissionHeaderClass* header) {
  if (!header) return;
  header->m_Summary = nullptr;
  msnIniText(ini, s, "AircraftType", header->m_AircraftType, sizeof header->m_AircraftType);
  strUpper(header->m_AircraftType);
  msnIniText(ini, s, "MissionMap", header->m_MissionMap, sizeof header->m_MissionMap);
  strUpper(header->m_MissionMap);
  header->m_StartTime = iniGetTime(ini, s, "StartTime");
  header->m_StartDate = iniGetDate(ini, s, "StartDate");
  header->m_MissionType = static_cast<int16_t>(msnReadMissionType(ini, s, "MissionType"));
  header->m_PlayerNationId = -1;

  // The loaded mission keeps its summary in the mission data; a header read alone keeps its
  // own, so that a screen looking at another mission leaves the loaded one's text alone.
  char* buffer = header == &m_Data.m_Header ? m_Data.m_Summary : m_HeaderSummary;
  char summary[KESH_MAX_PATH];
  msnIniText(ini, s, "MissionSummary", summary, sizeof summary);
  if (!summary[0]) return;
  // A value that names a file of the missions folder is the summary builder's; the text itself
  // is kept otherwise. Only a plain name is looked for, never a path out of the folder.
  if (msnIsPlainFileName(summary) && fileExists(summary, 0))
    buffer[0] = 0;
  else
    strCopy(buffer, summary, KESH_MAX_PATH);
  header->m_Summary = buffer;
}

int MissionControlClass::msnReadMissionHeader(const char* name, MissionHeaderClass* header) {
  if (!header) return 0;
  if (strIsEmpty(name) || !msnIsPlainFileName(name)) {
    shellPrintf("...mission %s: not a mission name in the missions folder; no header.", name ? name : "");
    return 0;
  }
  char path[KESH_MAX_PATH];
  pathAddDefaultExtension(name, "MSN", path, sizeof path);
  enterMissionsFolder();
  IniFileClass ini(path, 0, 0, MISSION_INI_SPARE);
  ReadMissionHeader(&ini, "MissionHeader", header);
  dirPop();
  return ini.SectionExists("MissionHeader");
}

// ---- flights ---------------------------------------------------------------------------------

void MissionControlClass::ReadWaypoints(IniFileClass* ini, const char* s, UnitMissionClass* unit, int groundCommands) {
  char prefix[32];
  int count = 0;
  while (count < MISSION_WAYPOINTS) {
    snprintf(prefix, sizeof prefix, "Waypoint[%02d].", count + 1);
    if (!ini->KeyExists(s, key(prefix, "Position").c_str())) break;
    ++count;
  }
  unit->m_WaypointCount = static_cast<int16_t>(count);
  for (int n = 0; n < count; ++n) {
    snprintf(prefix, sizeof prefix, "Waypoint[%02d].", n + 1);
    MissionWaypointClass& w = unit->m_Waypoints[n];
    w = MissionWaypointClass{};
    auto p = msnIniVector3d(ini, s, key(prefix, "Position").c_str());
    w.m_Position = PositionClass(p[0], p[1], p[2]);
    // Without a Size the waypoint takes the size a built mission gives its waypoints: a radius
    // of 0 is never reached and would hold the flight on it for ever.
    const auto& sizes = m_Settings.waypoint;
    w.m_Size = msnIniFloat(ini, s, key(prefix, "Size").c_str(),
                           groundCommands ? sizes.landunitWaypointSize : sizes.aircraftWaypointSize);
    if (ini->GetBool(s, key(prefix, "Objective").c_str(), 0)) w.m_Flags |= WAYPOINT_OBJECTIVE;
    w.m_Type = static_cast<int16_t>(groundCommands ? msnReadWaypointCommand(ini, s, key(prefix, "Command").c_str())
                                                   : msnReadWaypointType(ini, s, key(prefix, "Command").c_str()));
    int go = ini->GetInt(s, key(prefix, "GotoWaypoint").c_str(), 0) - 1;
    // A go-to off the route would send the group to a waypoint that is not there.
    w.m_Goto = static_cast<int16_t>(go >= 0 && go < count ? go : -1);
    w.m_LoiterTime = msnIniFloat(ini, s, key(prefix, "LoiterTime").c_str(), 0);
    w.m_Speed = msnIniFloat(ini, s, key(prefix, "Speed").c_str(), unit->m_Speed);
  }
  if (count > 2) {
    int start = ini->GetInt(s, "StartWaypoint", 1);
    unit->m_StartWaypoint = static_cast<int16_t>(start < 1 ? 0 : start > count ? count - 1 : start - 1);
  }
}

int MissionControlClass::ReadAircraftMission(IniFileClass* ini, const char* s, AircraftMissionClass* flight) {
  InitAircraftMission(flight);
  if (!ini->SectionExists(s)) return 0;

  char text[KESH_MAX_PATH];
  AircraftTypeInfo* type = nullptr;
  int typeIndex = g_Mission.aircraftTypes
                      ? g_Mission.aircraftTypes->FindIndex(msnIniText(ini, s, "AircraftType", text, sizeof text))
                      : -1;
  if (typeIndex < 0 || !g_Mission.aircraftTypes->GetType(typeIndex, &type) || !type) return 0;
  flight->m_AircraftType = typeIndex;

  int nation = -1;
  if (ini->KeyExists(s, "Nation")) nation = m_Nations.FindNationID(msnIniText(ini, s, "Nation", text, sizeof text));
  if (nation < 0) nation = m_Nations.FindNationID(type->mission.nationName);
  if (nation >= 0) nation = m_Nations.GetNationIDAtDate(nation, m_Data.m_Header.m_StartDate);
  flight->m_Nation = clampShort(nation);

  msnIniText(ini, s, "Name", flight->m_Name, sizeof flight->m_Name);
  strUpper(flight->m_Name);
  flight->m_RandomChance = clampShort(ini->GetInt(s, "RandomChance", 100));
  flight->m_MissionType = static_cast<int16_t>(msnReadMissionType(ini, s, "MissionType"));
  flight->m_MissionSubType = static_cast<int16_t>(msnReadMissionSubType(ini, s, "MissionSubType"));

  // TargetArea by name, else as a number, else TargetAreaID.
  msnIniText(ini, s, "TargetArea", text, sizeof text);
  int area = m_World.FindTargetAreaByName(text);
  if (area < 0) {
    int number = ini->GetInt(s, "TargetArea", 0);
    if (number == 0) number = ini->GetInt(s, "TargetAreaID", 0);
    area = number - 1;
  }
  flight->m_TargetArea = area < -1 ? -1 : area;

  flight->m_Objective = ini->GetInt(s, "ObjectiveID", 0) - 1;
  flight->m_RatingForSuccess = clampShort(ini->GetInt(s, "RatingForSuccess", 50));
  flight->m_Size = clampShort(ini->GetInt(s, "Size", 1));
  int formation = m_Formations.FindFormation(msnIniText(ini, s, "FormationType", text, sizeof text));
  flight->m_Formation = static_cast<int16_t>(formation < 0 ? 0 : formation);

  readPlacement(ini, s, flight);
  if (ini->GetBool(s, "StartOnGround", 0)) flight->m_Flags |= FLIGHT_START_ON_GROUND;
  if (ini->GetBool(s, "CarrierBased", 0)) flight->m_Flags |= FLIGHT_CARRIER_BASED;
  flight->m_Alignment = msnSideValue(msnIniText(ini, s, "Alignment", text, sizeof text));
  ReadWaypoints(ini, s, flight, 0);
  Generator().FindAircraftMissionTargetArea(flight);
  Generator().FindAircraftMissionBases(flight);

  switch (flight->m_MissionType) {
    case MISSION_SEAD: {
      int count = m_World.GetAirDefenseCount(flight->m_TargetArea);
      if (count > 0) flight->m_Flags |= FLIGHT_AREA_AIR_DEFENSES;
      flight->m_Objective = count;
      flight->m_RatingForSuccess = clampShort(static_cast<int>(std::ceil(count * flight->m_RatingForSuccess * 0.01)));
      break;
    }
    case MISSION_STRIKE: flight->m_Objective = encodeTarget(flight->m_TargetArea, flight->m_Objective); break;
    case MISSION_BALLOON_BUSTING: flight->m_Objective = 1; break;
    default: break;
  }

  flight->m_TextureSet =
      readTextureSet(ini, s, msnFindTextureSetByDirectory(typeIndex, msnIniText(ini, s, "Texture", text, sizeof text)));
  if (ini->KeyExists(s, "NationalMarking"))
    flight->m_NationalMarking = clampShort(ini->GetInt(s, "NationalMarking", 0));
  else
    flight->m_NationalMarking = clampShort(nation >= 0 ? msnGetNationIdAtMissionDate(nation) : 0);

  int squadron = msnFindSquadron(m_SquadronNames, msnIniText(ini, s, "Squadron", text, sizeof text));
  if (squadron < 0) {
    int number = ini->GetInt(s, "Squadron", 0);
    squadron = number > 0 ? number : ini->GetInt(s, "SquadronMarking", 0);
  }
  flight->m_Squadron = clampShort(squadron);

  flight->m_AircraftNumber = clampShort(ini->GetInt(s, "AircraftNumber", 0));
  flight->m_KillMarking = clampShort(ini->GetInt(s, "KillMarking", 0));
  flight->m_AmmoPercent = clampShort(ini->GetInt(s, "AmmoPercent", 100));
  flight->m_FuelPercent = clampShort(ini->GetInt(s, "FuelPercent", 100));
  flight->m_TracerMixRatio = clampShort(ini->GetInt(s, "TracerMixRatio", 6));
  if (g_Mission.missileTypes) {
    if (ini->KeyExists(s, "Loadout"))
      SetNamedLoadout(msnIniText(ini, s, "Loadout", text, sizeof text), flight);
    else
      SetDefaultLoadout(flight);
  }

  InitAircraftMissionAircraft(flight);
  char prefix[32];
  for (int i = 1; i <= flight->m_Size; ++i) {
    snprintf(prefix, sizeof prefix, "Aircraft[%02d].", i);
    MissionAircraftEntry& entry = flight->m_Aircraft[i - 1];
    if (ini->KeyExists(s, key(prefix, "AircraftNumber").c_str()))
      entry.textureKey[2] = clampShort(ini->GetInt(s, key(prefix, "AircraftNumber").c_str(), 0));
    if (ini->KeyExists(s, key(prefix, "KillMarking").c_str()))
      entry.textureKey[3] = clampShort(ini->GetInt(s, key(prefix, "KillMarking").c_str(), 0));
  }
  flight->m_TrainingStandard = static_cast<int16_t>(msnReadSkill(ini, s, "PilotTrainingStandard"));

  // The callsign lists belong to the nations; without a nation the flight goes without one. A
  // name in no list is entry 0 of the default list.
  NationClass* callsigns = m_Settings.useCallsign ? m_Nations.GetNation(flight->m_Nation) : nullptr;
  if (!callsigns) {
    flight->m_Flags |= FLIGHT_NO_CALLSIGN;
    flight->m_CallsignNumber = -1;
  } else {
    int entry = 0, set = -1;
    callsigns->FindCallsign(flight->m_Name, &entry, &set);
    flight->m_CallsignNumber = clampShort((set + 1) * m_Settings.callsignPerSet + entry);
  }
  return flight->m_Size > 0;
}

// ---- ground groups ---------------------------------------------------------------------------

int MissionControlClass::ReadGroundMission(IniFileClass* ini, const char* s, GroundMissionClass* group) {
  group->m_Size = 0;
  group->m_Heading = 0;
  group->m_WaypointCount = 0;
  for (MissionWaypointClass& w : group->m_Waypoints) {
    w = MissionWaypointClass{};
    w.m_Goto = -1;
  }
  group->m_Nation = -1;
  group->m_GroundType = -1;
  group->m_GroupValue = group->m_Unused = -1;
  for (MissionGroundEntry& entry : group->m_Objects) entry.typeIndex = -1;
  if (!ini->SectionExists(s) || !g_Mission.groundTypes) return 0;

  char text[KESH_MAX_PATH];
  LandunitTypeClass* type = nullptr;
  int typeIndex = g_Mission.groundTypes->FindIndex(msnIniText(ini, s, "LandunitType", text, sizeof text));
  if (typeIndex < 0 || !g_Mission.groundTypes->GetType(typeIndex, &type) || !type) return 0;
  group->m_GroundType = typeIndex;

  // A name not in the list gives the first nation of the main list; without the key the type's
  // own nation is looked up the same way.
  group->m_Nation = clampShort(m_Nations.FindNation(ini->KeyExists(s, "Nation") ? msnIniText(ini, s, "Nation", text, sizeof text)
                                                                                 : type->mission.nationName));
  msnIniText(ini, s, "Name", group->m_Name, sizeof group->m_Name);
  group->m_RandomChance = clampShort(ini->GetInt(s, "RandomChance", 100));
  group->m_Objective = ini->GetInt(s, "ObjectiveID", 0) - 1;
  group->m_RatingForSuccess = clampShort(ini->GetInt(s, "RatingForSuccess", 50));
  group->m_Size = clampShort(ini->GetInt(s, "Size", 1));
  msnIniText(ini, s, "FormationType", text, sizeof text);
  if (ini->GetBool(s, "MobileObject", 1)) group->m_Flags |= GROUP_MOBILE;
  if (ini->GetBool(s, "Shipunit", 0)) group->m_Flags |= GROUP_SHIP;
  if (ini->GetBool(s, "Carrier", 0)) group->m_Flags |= GROUP_CARRIER;
  int formation = m_Formations.FindFormation(text);
  group->m_Formation = static_cast<int16_t>(formation < 0 ? 0 : formation);
  readPlacement(ini, s, group);
  group->m_Alignment = msnSideValue(msnIniText(ini, s, "Alignment", text, sizeof text));
  ReadWaypoints(ini, s, group, 1);
  group->m_TextureSet =
      readTextureSet(ini, s, msnFindGroundTextureSet(typeIndex, msnIniText(ini, s, "Texture", text, sizeof text)));
  if (group->m_Nation >= 0) {
    group->m_NationalMarking = ini->KeyExists(s, "NationalMarking")
                                   ? clampShort(ini->GetInt(s, "NationalMarking", 0))
                                   : clampShort(msnGetNationIdAtMissionDate(group->m_Nation));
  }
  int number = -1;
  if (group->m_Flags & GROUP_SHIP) number = ini->GetInt(s, "ShipNumber", -1);
  if (number == -1) number = ini->GetInt(s, "ObjectNumber", -1);
  group->m_ObjectNumber = clampShort(number);
  SetEchelonPositions(group);
  group->m_TrainingStandard = static_cast<int16_t>(msnReadSkill(ini, s, "PilotTrainingStandard"));
  return group->m_Size > 0;
}

// ---- the mission ---------------------------------------------------------------------------------

void MissionControlClass::ReadMissionData(IniFileClass* ini) {
  const char* s = "MissionData";
  m_FriendlyAirActivity = clampShort(ini->GetInt(s, "FriendlyAirActivity", 0));
  m_EnemyAirActivity = clampShort(ini->GetInt(s, "EnemyAirActivity", 0));
  m_FriendlyAirDefenseActivity = clampShort(ini->GetInt(s, "FriendlyAirDefenseActivity", 0));
  m_EnemyAirDefenseActivity = clampShort(ini->GetInt(s, "EnemyAirDefenseActivity", 0));
  m_Data.m_PlayerFlight = ini->GetInt(s, "PlayerMissionID", 1) - 1;
  m_Data.m_PlayerPosition = ini->GetInt(s, "PlayerPositionID", 1) - 1;
  m_Data.m_MissionNumber = ini->GetInt(s, "MissionNumber", 1);
  m_Data.m_AdjustStartPosition = static_cast<int16_t>(ini->GetBool(s, "AdjustStartPosition", 0));
  m_Data.m_AdjustBaseWaypoint = static_cast<int16_t>(ini->GetBool(s, "AdjustBaseWaypoint", 0));
  msnIniFileName(ini, s, "MissionScript", m_ScriptFile, sizeof m_ScriptFile);
  strFree(&m_AmbientSound);
  char sound[KESH_MAX_PATH];
  if (msnIniFileName(ini, s, "AmbientSound", sound, sizeof sound)[0]) m_AmbientSound = strDuplicate(sound);
}

void MissionControlClass::ReadWeather(IniFileClass* ini, int* drawWeather) {
  const char* s = "Weather";
  MissionDataClass& d = m_Data;
  int type = msnReadWeatherType(ini, s, "WeatherType");
  *drawWeather = type == WEATHER_RANDOM;
  d.m_WeatherType = type - 1;
  d.m_HasHighLayer = 0;
  d.m_WeatherAlt = d.m_WeatherThickness = d.m_HighLayerAlt = d.m_FogAmount = d.m_ContrailAlt = 0;
  d.m_StartWindDirection = d.m_StartWindSpeed = d.m_WindGustingAmount = 0;
  if (*drawWeather) return;
  d.m_WeatherAlt = msnIniFloat(ini, s, "WeatherAlt", 0);
  d.m_WeatherThickness = msnIniFloat(ini, s, "WeatherThickness", 0);
  d.m_HasHighLayer = ini->GetBool(s, "HasHighLayer", 0);
  if (d.m_HasHighLayer) d.m_HighLayerAlt = msnIniFloat(ini, s, "HighLayerAlt", 0);
  d.m_FogAmount = msnIniFloat(ini, s, "FogAmount", 0);
  d.m_ContrailAlt = msnIniFloat(ini, s, "ContrailAlt", 0);
  d.m_StartWindDirection = msnIniFloat(ini, s, "StartWindDirection", 0) * kDegrees;
  d.m_StartWindSpeed = msnIniFloat(ini, s, "StartWindSpeed", 0);
  d.m_WindGustingAmount = msnIniFloat(ini, s, "WindGustingAmount", 0);
}

int MissionControlClass::CheckPlayerFlight(const char* name) {
  const char* reason = nullptr;
  AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight);
  if (m_Data.m_Flights.GetCount() == 0)
    reason = "it has no flight";
  else if (!player || player->m_AircraftType < 0)
    reason = "PlayerMissionID names no flight with an aircraft type";
  else if (m_Data.m_PlayerPosition < 0 || m_Data.m_PlayerPosition >= player->m_Size)
    reason = "PlayerPositionID lies outside the player's flight";
  if (!reason) return 1;
  shellPrintf("...mission %s refused: %s!", name, reason);
  return 0;
}

void MissionControlClass::msnLoadMission(const char* name) {
  // 1. The previous mission goes.
  ResetMission();
  m_Data.m_Generated = 0;
  m_Data.m_AdjustBaseWaypoint = m_Data.m_AdjustStartPosition = 0;
  m_Data.m_CasControllerFlight = m_Data.m_FacFlight = -1;
  if (strIsEmpty(name) || !msnIsPlainFileName(name)) {
    shellPrintf("...mission %s refused: not a mission name in the missions folder!", name ? name : "");
    return;
  }

  // 2. The file in the missions folder.
  char path[KESH_MAX_PATH];
  pathAddDefaultExtension(name, "MSN", path, sizeof path);
  enterMissionsFolder();
  IniFileClass ini(path, 0, 0, MISSION_INI_SPARE);
  if (ini.IsNew()) shellPrintf("...mission %s: unable to read %s!", name, path);

  // 3.-5. Header, mission data and weather.
  ReadMissionHeader(&ini, "MissionHeader", &m_Data.m_Header);
  m_Data.m_Header.m_Mode = MISSION_MODE_SINGLE;
  m_Data.m_AircraftType =
      g_Mission.aircraftTypes ? g_Mission.aircraftTypes->FindIndex(m_Data.m_Header.m_AircraftType) : -1;
  ReadMissionData(&ini);
  pathGetFileTitle(path, m_Data.m_Name, sizeof m_Data.m_Name);
  int drawWeather = 0;
  ReadWeather(&ini, &drawWeather);

  // 6. The terrain's targets at the mission's date.
  m_World.LoadTerrainTargets(m_Data.m_Header.m_MissionMap);
  m_World.SetMissionDate(m_Data.m_Header.m_StartDate);
  // Before the flights are read: a SEAD flight counts the sites left awake.
  m_World.SetAirDefenseActivity(m_FriendlyAirDefenseActivity, g_Mission.friendly, m_Data.m_Header.m_StartDate);
  m_World.SetAirDefenseActivity(m_EnemyAirDefenseActivity, g_Mission.enemy, m_Data.m_Header.m_StartDate);
  // The theater's nations, names and limits belong to the terrain just selected.
  m_Nations.LoadTheater(&m_Formations);

  // 7. Flights: list index n - 1 always belongs to section n.
  char section[32];
  int firstFriendlyFac = -1, firstEnemyFac = -1;
  int flights = ini.CountSections("AircraftMission%03d");
  auto* scratch = new AircraftMissionClass;
  for (int n = 1; n <= flights; ++n) {
    snprintf(section, sizeof section, "AircraftMission%03d", n);
    ReadAircraftMission(&ini, section, scratch);
    auto* flight = new AircraftMissionClass(*scratch);
    m_Data.m_Flights.Append(flight);
    ComputeAircraftMissionWaypointTimes(flight);
    if (flight->m_MissionType == MISSION_FAC) {
      if (firstFriendlyFac < 0 && flight->m_Alignment == g_Mission.friendly) firstFriendlyFac = n - 1;
      if (firstEnemyFac < 0 && flight->m_Alignment == g_Mission.enemy) firstEnemyFac = n - 1;
    }
  }
  delete scratch;

  // 8. Ground groups: only those read whole.
  int groups = ini.CountSections("GroundMission%03d");
  auto* groundScratch = new GroundMissionClass;
  for (int n = 1; n <= groups; ++n) {
    snprintf(section, sizeof section, "GroundMission%03d", n);
    *groundScratch = GroundMissionClass{};
    if (ReadGroundMission(&ini, section, groundScratch)) m_Data.m_GroundGroups.Append(new GroundMissionClass(*groundScratch));
  }
  delete groundScratch;

  // 9. Support callsigns.
  m_Data.m_GroundCallsign = ini.GetInt("Callsign", "GroundCallsignID", 1) - 1;
  m_Data.m_FacCallsign = ini.GetInt("Callsign", "FACCallsignID", 1) - 1;
  m_Data.m_TaccCallsign = ini.GetInt("Callsign", "TACCCallsignID", 1) - 1;

  // 10. The player's flight must exist before anything uses it.
  if (!CheckPlayerFlight(name)) {
    ResetMission();
    m_Data.m_Header = MissionHeaderClass{};
    m_Data.m_Header.m_Mode = MISSION_MODE_SINGLE;
    m_Data.m_Header.m_PlayerNationId = -1;
    m_Data.m_Name[0] = 0;
    m_Data.m_Summary[0] = 0;
    dirPop();
    return;
  }
  AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight);
  m_PlayerSide = player->m_Alignment;
  m_PlayerAircraftType = player->m_AircraftType;
  int root = m_Nations.GetRootNationID(player->m_Nation);
  m_PlayerNation = m_Nations.GetNation(root);
  m_Data.m_Header.m_PlayerNationId = root;

  // 11. Every flight armed from its nation's stock at the mission's date.
  Generator().AssignAllAircraftMissionLoadouts();

  // 12. A random roster of the player's squadron unless the mission brings its own pilots.
  if (!ini.SectionExists("SquadronPilots")) {
    CreatePlayerSquadronRoster();
    AssignPlayerFlightPositions();
  }

  // 13. The forward air controller of the player's side.
  if (m_PlayerSide == g_Mission.friendly) m_Data.m_FacFlight = firstFriendlyFac;
  (void)firstEnemyFac;
  if (player->m_MissionType == MISSION_CAS) m_Data.m_CasControllerFlight = m_Data.m_FacFlight;

  // 14. Drawn weather for the header's aircraft type.
  if (drawWeather) Generator().GenerateWeather(m_Data.m_AircraftType, WEATHER_RANDOM);

  // 15. Take-off and landing waypoints fitted to the runways or carriers in use.
  if (m_Data.m_AdjustBaseWaypoint)
    for (int n = 0; n < m_Data.m_Flights.GetCount(); ++n) Generator().AdjustAircraftMissionBaseWaypoints(n);

  // 16.-17. The event script, then the folder back.
  m_Script.Load(m_ScriptFile);
  dirPop();
}
