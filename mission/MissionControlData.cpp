// MissionControl.ini, SquadronList.ini and the mission summary table.
#include "MissionControlData.h"

#include <cmath>
#include <cstdio>

#include "Dir.h"
#include "IniFile.h"
#include "IniValues.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionIni.h"
#include "MissionWords.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/mmg.h"

namespace {

// Loads the settings that missions share into the mission manager, and holds the squadron list and
// the summary table that go with them. ReadMissionControlIni drives the work: it enters the
// control folder, loads the formations before the data that refers to them, fills the settings
// group by group and leaves the folder before the squadron names are read from another one. A
// missing key takes the fallback given where it is read. FreeMissionData gives the memory back and
// belongs between two reads, because squadron names are appended. Squadrons are numbered from 1,
// summary entries from 0.
constexpr float kDegrees = 0.017453292f;

// Enters a folder the mission manager (MMG) names; 0 when it names none.
int enterFolder(void (MMGInterface::*get)(char*, int)) {
  char folder[KESH_MAX_PATH] = "";
  if (g_Mission.mmg) (g_Mission.mmg->*get)(folder, sizeof folder);
  // Pushed even when no folder is named, so a caller owes one dirPop whatever the result. Without
  // a folder, files are looked for in the directory that was already current.
  dirPush();
  if (folder[0]) dirChange(folder);
  return folder[0] != 0;
}

// By division: 3000 m times a float 0.001 comes out just above 3 and would round up to 4 km.
float metresToWholeKm(float metres) { return static_cast<float>(std::ceil(metres / 1000.0)); }

// Angles come in degrees and are kept in radians: 30 in the file becomes about 0.5236. A missing
// key gives 0, except for GroundAttackDist.
void readWaypointSettings(IniFileClass& ini, MissionWaypointSettings& w) {
  const char* s = "Waypoint";
  w.taxiSpeed = msnIniFloat(&ini, s, "TaxiSpeed", 0);
  w.taxiTime = msnIniFloat(&ini, s, "TaxiTime", 0);
  w.takeoffTime = msnIniFloat(&ini, s, "TakeoffTime", 0);
  w.initialClimbDist = msnIniFloat(&ini, s, "InitialClimbDist", 0);
  w.initialClimbAlt = msnIniFloat(&ini, s, "InitialClimbAlt", 0);
  w.maxInitialClimbAngle = msnIniFloat(&ini, s, "MaxInitialClimbAngle", 0) * kDegrees;
  w.ipDist = msnIniFloat(&ini, s, "IPDist", 0);
  w.ipAngle = msnIniFloat(&ini, s, "IPAngle", 0) * kDegrees;
  w.ipTime = msnIniFloat(&ini, s, "IPTime", 0);
  w.attackAlt = msnIniFloat(&ini, s, "AttackAlt", 0);
  w.maxApproachAngle = msnIniFloat(&ini, s, "MaxApproachAngle", 0) * kDegrees;
  w.landApproachDist = msnIniFloat(&ini, s, "LandApproachDist", 0);
  w.landApproachAlt = msnIniFloat(&ini, s, "LandApproachAlt", 0);
  w.landLineupDist = msnIniFloat(&ini, s, "LandLineupDist", 0);
  w.landLineupAlt = msnIniFloat(&ini, s, "LandLineupAlt", 0);
  w.stackAltDiff = msnIniFloat(&ini, s, "StackAltDiff", 0);
  w.escortTimeDiff = msnIniFloat(&ini, s, "EscortTimeDiff", 0);
  w.arrivalTimeDiff = msnIniFloat(&ini, s, "ArrivalTimeDiff", 0);
  w.aircraftWaypointSize = msnIniFloat(&ini, s, "AircraftWaypointSize", 0);
  w.landunitWaypointSize = msnIniFloat(&ini, s, "LandunitWaypointSize", 0);
  // Rounding up makes a part kilometre count as a whole one: 4200 m is kept as 5, while 0 stays 0.
  w.minBaseRangeKm = static_cast<int32_t>(metresToWholeKm(msnIniFloat(&ini, s, "MinBaseRange", 0)));
  w.minFacRangeKm = static_cast<int32_t>(metresToWholeKm(msnIniFloat(&ini, s, "MinFacRange", 0)));
  w.groundAttackDist = msnIniFloat(&ini, s, "GroundAttackDist", 2000);
}

void readSpeechSettings(IniFileClass& ini, MissionControlSettings& settings) {
  const char* s = "Speech";
  MissionSpeechSettings& speech = settings.speech;
  // Cleared before the switch is read, so turning speech off in a later read leaves no timing from
  // the earlier one.
  speech = MissionSpeechSettings{};
  settings.hasSpeech = ini.GetBool(s, "HasSpeech", 1);
  if (!settings.hasSpeech) return;
  char unit[64];
  speech.normalDelay = msnIniFloat(&ini, s, "NormalDelay", 0);
  speech.handOffDelay = msnIniFloat(&ini, s, "HandOffDelay", 12);
  // The inverse turns a metric value into the spoken unit: a unit worth 0.5 m/s gives a factor of
  // 2, so 100 m/s is spoken as 200. Both calls can share the buffer because the first text has
  // become a number before the second is read.
  speech.speedFactor = 1.0f / unitGetFactor(msnIniText(&ini, s, "SpeedUnit", unit, sizeof unit));
  speech.distanceFactor = 1.0f / unitGetFactor(msnIniText(&ini, s, "DistUnit", unit, sizeof unit));
  speech.departContactAlt = msnIniFloat(&ini, s, "DepartContactAlt", 0);
  speech.departHandOffDist = msnIniFloat(&ini, s, "DepartHandOffDist", 0);
  speech.approachContactDist = msnIniFloat(&ini, s, "ApproachContactDist", 0);
  speech.approachHandOffDist = msnIniFloat(&ini, s, "ApproachHandOffDist", 0);
  speech.clearToLandDist = msnIniFloat(&ini, s, "ClearToLandDist", 0);
  speech.checkOffCourseTime = msnIniFloat(&ini, s, "CheckOffCourseTime", 0);
  speech.chatterTime = msnIniFloat(&ini, s, "ChatterTime", 0);
  speech.maxWingmanVoice = static_cast<int16_t>(ini.GetInt(s, "MaxWingmanVoice", 3));
}

void readMapSettings(IniFileClass& ini, MissionMapSettings& map) {
  const char* s = "Map";
  map.useRelativeAlignment = static_cast<int16_t>(ini.GetBool(s, "UseRelativeAlignment", 1));
  map.rotateRunwayHeading = static_cast<int16_t>(ini.GetBool(s, "RotateRunwayHeading", 1));
  map.mapIconSize = ini.GetInt(s, "MapIconSize", 0);
  char file[KESH_MAX_PATH];
  auto icon = [&](int n, const char* key) {
    // The old text goes first, so reading the section again does not leak it. A key without a file
    // name leaves the slot empty.
    strFree(&map.icons[n]);
    if (msnIniFileName(&ini, s, key, file, sizeof file)[0]) map.icons[n] = strDuplicate(file);
  };
  icon(ICON_FRIENDLY, "FriendlyIcon");
  icon(ICON_ENEMY, "EnemyIcon");
  map.waypointIconSize = ini.GetInt(s, "WaypointIconSize", 0);
  icon(ICON_WAYPOINT, "WaypointIcon");
  icon(ICON_IP, "IPIcon");
  icon(ICON_TARGET, "TargetIcon");
  icon(ICON_FRIENDLY_RUNWAY, "FriendlyRunwayIcon");
  icon(ICON_ENEMY_RUNWAY, "EnemyRunwayIcon");
  iniReadColor4(map.colours[COLOUR_WAYPOINT_LINE], &ini, s, "WaypointLineColor");
  iniReadColor4(map.colours[COLOUR_GRID_LINE], &ini, s, "GridLineColor");
  iniReadTextStyle(&map.textStyle, &ini, s);
  map.fontHandle = -1;
  iniReadColor4(map.colours[COLOUR_GRID_TEXT], &ini, s, "GridTextColor");
  iniReadColor4(map.colours[COLOUR_MINOR_GRID_LINE], &ini, s, "MinorGridLineColor");
  iniReadColor4(map.colours[COLOUR_MINOR_GRID_TEXT], &ini, s, "MinorGridTextColor");
}

}  // namespace

// ---- MissionControl.ini ------------------------------------------------------------------------

void MissionControlClass::ReadMissionControlIni() {
  enterFolder(&MMGInterface::mmgGetMissionControlDirectory);
  IniFileClass ini("MissionControl.ini", 0, 0, MISSION_INI_SPARE);
  MissionControlSettings& s = m_Settings;
  char file[KESH_MAX_PATH], name[64];

  // Formations come first: the nations are loaded against them, and the convoy settings further
  // down look them up by name. The file buffer is shared, so each name has to be used before the
  // next one is read.
  m_Formations.Load(msnIniFileName(&ini, "MissionControl", "FormationFile", file, sizeof file));
  m_Nations.Load(msnIniFileName(&ini, "MissionControl", "NationList", file, sizeof file), &m_Formations);
  int capacity = ini.GetInt("MissionControl", "MaxEventLog", 0);
  // The old log is dropped before a new block is requested. If MaxEventLog is 0 or less, or the
  // allocation fails, the pointer stays null and the capacity 0, so the capacity does not promise
  // records that do not exist.
  shellFree(m_Status.m_Events);
  m_Status.m_Events = nullptr;
  m_Status.m_EventCapacity = 0;
  if (capacity > 0) {
    m_Status.m_Events = static_cast<MissionEventRecord*>(shellAllocBlock(capacity, sizeof(MissionEventRecord)));
    if (m_Status.m_Events) m_Status.m_EventCapacity = capacity;
  }
  s.rulesOfEngagement = ini.GetBool("MissionControl", "RulesOfEngagement", 0);
  // Target data loaded into the world before this call does not survive it.
  m_World.FreeTargetData();

  // The order has to match AltitudeBand, because the position is the index: Low goes to
  // altitude[1], High to altitude[3].
  const char* const bands[] = {"Normal", "Low", "VeryLow", "High", "VeryHigh"};
  for (int i = 0; i < ALTITUDE_BANDS; ++i) s.altitude[i] = msnIniDouble(&ini, "Altitude", bands[i], 0);

  MissionDistanceSettings& d = s.distance;
  // These fallbacks repeat the defaults in MissionDistanceSettings, so a change to one belongs in
  // the other too.
  d.minEnemyStartDist = msnIniFloat(&ini, "Distance", "MinEnemyStartDist", 6000);
  d.minFriendlyStartDist = msnIniFloat(&ini, "Distance", "MinFriendlyStartDist", 2000);
  d.minEnemySkipDist = msnIniFloat(&ini, "Distance", "MinEnemySkipDist", 12000);
  d.nearPrimaryDist = msnIniFloat(&ini, "Distance", "NearPrimaryDist", 25000);
  d.minimumMissionDist = msnIniFloat(&ini, "Distance", "MinimumMissionDist", 50000);
  d.activationDist = msnIniFloat(&ini, "Distance", "ActivationDist", 50000);
  d.deactivationDist = msnIniFloat(&ini, "Distance", "DeactivationDist", 50000);
  readWaypointSettings(ini, s.waypoint);

  char key[32];
  // Ranks count from 1 in the file and from 0 in the array: SR003 goes to promotion[2][0] and
  // MR003 to promotion[2][1].
  for (int n = 1; n <= 10; ++n) {
    snprintf(key, sizeof key, "SR%03d", n);
    s.promotion[n - 1][0] = ini.GetInt("PR", key, 0);
    snprintf(key, sizeof key, "MR%03d", n);
    s.promotion[n - 1][1] = ini.GetInt("PR", key, 0);
  }

  s.useCallsign = ini.GetBool("Callsign", "UseCallsign", 1);
  // With callsigns on, callsignSet keeps what it held. With them off it becomes -1 and the counts
  // 0, so nothing from an earlier read remains.
  if (s.useCallsign) {
    s.numCallsignSet = ini.GetInt("Callsign", "NumCallsignSet", 0);
    s.callsignPerSet = ini.GetInt("Callsign", "CallsignPerSet", 0);
    s.numGroundCallsign = ini.GetInt("Callsign", "NumGroundCallsign", 0);
    s.numFacCallsign = ini.GetInt("Callsign", "NumFACCallsign", 0);
    s.numTaccCallsign = ini.GetInt("Callsign", "NumTACCCallsign", 0);
  } else {
    s.numCallsignSet = s.callsignPerSet = s.numGroundCallsign = s.numFacCallsign = s.numTaccCallsign = 0;
    s.callsignSet = -1;
  }
  msnIniText(&ini, "MenuScreens", "DeOrderspageName", s.debriefScreen, sizeof s.debriefScreen);

  s.partialRating = static_cast<int16_t>(ini.GetInt("ResultModifiers", "PartialRating", 0));
  s.partialLossRate = static_cast<int16_t>(ini.GetInt("ResultModifiers", "PartialLossRate", 0));
  s.outstandingRating = static_cast<int16_t>(ini.GetInt("ResultModifiers", "OutstandingRating", 0));
  s.outstandingLossRate = static_cast<int16_t>(ini.GetInt("ResultModifiers", "OutstandingLossRate", 0));
  s.airKillsForSuccess = static_cast<int16_t>(ini.GetInt("Kills", "AirKillsForSuccess", 2));
  s.airKillsForOutstanding = static_cast<int16_t>(ini.GetInt("Kills", "AirKillsForOutstanding", 5));
  s.groundKillsForSuccess = static_cast<int16_t>(ini.GetInt("Kills", "GroundKillsForSuccess", 2));
  s.groundKillsForOutstanding = static_cast<int16_t>(ini.GetInt("Kills", "GroundKillsForOutstanding", 10));
  // The key is spelled with three l.
  s.countBalloonsAsAir = static_cast<int16_t>(ini.GetBool("Kills", "CountBalllonsAsAir", 0));

  m_SummaryTable.Load(msnIniFileName(&ini, "MissionControl", "MissionSummary", file, sizeof file));
  readSpeechSettings(ini, s);

  // Only the result of the lookup is kept, not the name, so it stands for the formations loaded
  // above and has to be looked up again if they are reloaded.
  s.truckConvoyFormation = m_Formations.FindFormation(msnIniText(&ini, "Convoy", "TruckConvoyFormation", name, sizeof name));
  s.truckConvoyBaseSize = ini.GetInt("Convoy", "TruckConvoyBaseSize", 0);
  s.truckConvoySizeVariation = ini.GetInt("Convoy", "TruckConvoySizeVariation", 0);
  s.shipConvoyFormation = m_Formations.FindFormation(msnIniText(&ini, "Convoy", "ShipConvoyFormation", name, sizeof name));
  s.shipConvoyBaseSize = ini.GetInt("Convoy", "ShipConvoyBaseSize", 0);
  s.shipConvoySizeVariation = ini.GetInt("Convoy", "ShipConvoySizeVariation", 0);
  readMapSettings(ini, s.map);
  dirPop();

  // Comes after dirPop because it enters and leaves a folder of its own.
  msnLoadSquadronNames(&m_SquadronNames);
}

// The nations go before the formations they were loaded against. Plain numbers in m_Settings keep
// their values, but the event capacity is zeroed together with its pointer.
void MissionControlClass::FreeMissionData() {
  for (char*& icon : m_Settings.map.icons) strFree(&icon);
  msnFreeSquadronNames(&m_SquadronNames);
  shellFree(m_Status.m_Events);
  m_Status.m_Events = nullptr;
  m_Status.m_EventCapacity = 0;
  m_SummaryTable.Free();
  m_Nations.Free();
  m_Formations.Free();
  m_World.FreeTargetData();
  m_World.ReleaseSpareBlocks();
}

// ---- squadron names ----------------------------------------------------------------------------

void msnLoadSquadronNames(ListClass* list) {
  // Returns before the folder is pushed, which keeps push and pop paired.
  if (!list) return;
  enterFolder(&MMGInterface::mmgGetPilotDataDirectory);
  IniFileClass ini("SquadronList.ini", 0, 0, MISSION_INI_SPARE);
  // The count is also the highest number tried, so sections should run from Squadron001 without
  // gaps: a count of 12 reads Squadron001 to Squadron012.
  int count = ini.CountSections("Squadron%03d");
  char section[32];
  for (int n = 1; n <= count; ++n) {
    snprintf(section, sizeof section, "Squadron%03d", n);
    // The pair owns both texts, and the list holds the pair until msnFreeSquadronNames. In a list
    // that started empty, Squadron007 lands at position 7, the number msnGetSquadron takes.
    auto* pair = new SquadronNameClass{iniGetStringDup(&ini, section, "Name", 0),
                                       iniGetStringDup(&ini, section, "DisplayName", 0)};
    list->Append(pair);
  }
  dirPop();
}

void msnFreeSquadronNames(ListClass* list) {
  if (!list) return;
  // SquadronNameClass has no destructor, so its texts have to be freed here before DeleteAll
  // removes the pairs that point to them.
  for (int ok = list->First(); ok; ok = list->Next()) {
    auto* pair = static_cast<SquadronNameClass*>(list->GetCurrent());
    strFree(&pair->name);
    strFree(&pair->displayName);
  }
  list->DeleteAll<SquadronNameClass>();
}

// Searches from the front, so the first of two squadrons with the same name is returned. An empty
// name is turned away at once and cannot match a pair.
int msnFindSquadron(const ListClass& list, const char* name) {
  if (strIsEmpty(name)) return -1;
  for (int n = 1; n <= list.GetCount(); ++n) {
    const SquadronNameClass* pair = msnGetSquadron(list, n);
    if (pair && strEqual(pair->name, name, 0)) return n;
  }
  return -1;
}

// Reading an element moves the list's cursor, hence the const_cast. The caller's position is noted
// and put back, so a First/Next loop can call this midway. Squadron 1 is list index 0, and the
// pair still belongs to the list.
const SquadronNameClass* msnGetSquadron(const ListClass& list, int n) {
  if (n < 1 || n > list.GetCount()) return nullptr;
  auto& walk = const_cast<ListClass&>(list);
  int saved = walk.GetIndex();
  walk.SeekIndex(n - 1);
  const auto* pair = static_cast<const SquadronNameClass*>(walk.GetCurrent());
  if (saved >= 0) walk.SeekIndex(saved);
  return pair;
}

// ---- the mission summary table -----------------------------------------------------------------

void MissionSummaryTableClass::Free() {
  for (MissionSummaryEntry& e : m_Entries) {
    shellFree(e.variations);
    shellFree(e.lineValues);
    // Resetting the entry also clears the freed pointers, so Free can run repeatedly, from Load as
    // well as from the destructor.
    e = MissionSummaryEntry{};
  }
  m_Loaded = 0;
}

const MissionSummaryEntry* MissionSummaryTableClass::GetEntry(int n) const {
  // The pointer leads into the table itself; the next Load or Free resets the entry behind it.
  return m_Loaded && n >= 0 && n < kEntries ? &m_Entries[n] : nullptr;
}

void MissionSummaryTableClass::Load(const char* file) {
  Free();
  if (strIsEmpty(file) || !fileExists(file, 0)) return;
  IniFileClass ini(file, 0, 0, MISSION_INI_SPARE);
  char key[32];
  for (int n = 0; n < kEntries; ++n) {
    // One index covers both word lists, types first: with 21 types, n = 20 is the last type and n
    // = 23 is sub-type 2.
    const char* section = n < MISSION_TYPE_WORDS ? msnMissionTypeWord(n) : msnMissionSubTypeWord(n - MISSION_TYPE_WORDS);
    MissionSummaryEntry& e = m_Entries[n];
    int lines = ini.GetInt(section, "NumLines", 0);
    if (lines > kMaxLines) {
      shellPrintf("...%s [%s] NumLines=%d: at most %d lines are kept.", ini.GetPath(), section, lines, kMaxLines);
      lines = kMaxLines;
    }
    // A negative count becomes 0, and the cap above turns 1200 into 1000, so the loops and
    // allocations below see 0 to 1000.
    e.lineCount = lines > 0 ? lines : 0;
    e.hasSubType = ini.GetBool(section, "HasSubType", 0);
    // The file counts from 1 and uses 0 for none: 3 is stored as 2, and 0 or a missing key as -1.
    e.objectiveFlight = ini.GetInt(section, "ObjectiveFlight", 0) - 1;
    e.targetObject = ini.GetInt(section, "TargetObject", 0) - 1;
    // A section without lines keeps the flags read above but has no arrays.
    if (e.lineCount == 0) continue;
    e.variations = static_cast<int32_t*>(shellAllocBlock(e.lineCount, sizeof(int32_t)));
    e.lineValues = static_cast<int32_t*>(shellAllocBlock(e.lineCount, sizeof(int32_t)));
    // If either block is missing, both go and the entry is reset, so a line count above 0 implies
    // two arrays. The other sections are still read.
    if (!e.variations || !e.lineValues) {
      shellFree(e.variations);
      shellFree(e.lineValues);
      e = MissionSummaryEntry{};
      continue;
    }
    for (int i = 1; i <= e.lineCount; ++i) {
      snprintf(key, sizeof key, "NumVariation[%d]", i);
      e.variations[i - 1] = ini.GetInt(section, key, 0);
    }
  }
  // Set last, so GetEntry gives null until the sections have been read.
  m_Loaded = 1;
}
