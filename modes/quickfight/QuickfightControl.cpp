#include "QuickfightControl.h"

#include <cstdio>

#include "DebriefQuickfight.h"
#include "Dir.h"
#include "IniFile.h"
#include "IniValues.h"
#include "MissionGlobals.h"
#include "MissionIni.h"
#include "MissionWords.h"
#include "Nations.h"
#include "interfaces/txt.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/obj.h"
#include "interfaces/opt.h"
#include "interfaces/spc.h"
#include "interfaces/ter.h"

namespace {

constexpr const char* kModeFile = "Quickfight.ini";
constexpr const char* kSection = "Quickfight";
// The menus' text table stays loaded for the whole menu phase, where the sortie is prepared.
constexpr const char* kTitleTable = "MenuText.str";
constexpr const char* kTitleDefine = "TXT_MENU_INSTANT_ACTION";
const DateClass kDefaultDate = DateClass().Set(1972, 6, 15);

// The options file, borrowed from OPT for the preparation.
class BorrowedOptions {
 public:
  BorrowedOptions() {
    if (shellGetInterface("OPT", &m_Opt) && m_Opt) m_Opt->optGetOptionIniFile(&m_Ini);
  }
  ~BorrowedOptions() {
    if (m_Opt && m_Ini) m_Opt->optReleaseOptionIniFile(&m_Ini);
    if (m_Opt) shellReleaseInterface("OPT", &m_Opt);
  }
  BorrowedOptions(const BorrowedOptions&) = delete;
  BorrowedOptions& operator=(const BorrowedOptions&) = delete;
  IniFileClass* Ini() const { return m_Ini; }

 private:
  OPTInterface* m_Opt = nullptr;
  IniFileClass* m_Ini = nullptr;
};

}  // namespace

void QuickfightControlClass::CreateScreenHandlers() {
  if (!GetScreenHandler(SCREEN_DEBRIEF)) SetScreenHandler(SCREEN_DEBRIEF, new DebriefQuickfightClass(this, this));
  MissionControlClass::CreateScreenHandlers();
}

void QuickfightControlClass::msnInit() {
  MissionControlClass::msnInit();
  dirPush();
  EnterDataFolder();
  delete m_ModeIni;
  m_ModeIni = new IniFileClass(kModeFile, 0, 0, 0xF000);
  if (m_ModeIni->IsNew()) shellPrintf("...instant action: %s not found in the mission data folder.", kModeFile);
  dirPop();
}

void QuickfightControlClass::msnPrepareMission(ModeParameterBlock* parameters) {
  MissionControlClass::msnPrepareMission(parameters);
  // The sortie's sections are read as a mission file's, and fly as a loaded mission does: from
  // their own positions and headings, not moved along their routes to a start offset as a
  // generated mission is.
  m_Data.m_Generated = 0;
  m_Data.m_AdjustBaseWaypoint = m_Data.m_AdjustStartPosition = 0;
  m_Prepared = 0;
  m_PlayerFlightIndex = m_PlayerPositionIndex = -1;
  m_Data.m_PlayerFlight = m_Data.m_PlayerPosition = -1;
  dirPush();
  EnterDataFolder();
  m_Data.m_Header.m_Mode = MISSION_MODE_INSTANT_ACTION;
  BorrowedOptions options;
  m_Prepared = BuildSortie(options.Ini());
  if (!m_Prepared) {
    // Nothing half-built is left to fly: the start answers 0 and the flight ends cleanly.
    ResetMission();
    m_Data.m_PlayerFlight = m_Data.m_PlayerPosition = -1;
  }
  dirPop();
}

int QuickfightControlClass::BuildSortie(IniFileClass* options) {
  MissionHeaderClass& h = m_Data.m_Header;
  h.m_AircraftType[0] = h.m_MissionMap[0] = 0;
  if (options) {
    msnIniText(options, kSection, "AircraftType", h.m_AircraftType, sizeof h.m_AircraftType);
    msnIniText(options, kSection, "MissionMap", h.m_MissionMap, sizeof h.m_MissionMap);
  }
  strUpper(h.m_AircraftType);
  strUpper(h.m_MissionMap);
  h.m_StartTime = iniGetTime(options, kSection, "StartTime");
  // Without a date of the options' the sortie flies on the mode file's, else the core's.
  h.m_StartDate = iniGetDate(options, kSection, "StartDate");
  if (h.m_StartDate.m_Year <= 0 && m_ModeIni) h.m_StartDate = iniGetDate(m_ModeIni, kSection, "StartDate");
  if (h.m_StartDate.m_Year <= 0) h.m_StartDate = kDefaultDate;
  const int deviation = options ? options->GetInt(kSection, "StartTimeDeviation", 0) : 0;
  if (deviation > 0 && g_Shell.rnd) {
    h.m_StartTime.m_Minute += static_cast<int>(g_Shell.rnd->rndGetFloat(static_cast<float>(deviation)));
    h.m_StartTime.Normalize();
  }
  h.m_MissionType = MISSION_SWEEP;
  h.m_PlayerNationId = -1;
  // Shown as the player knows the mode (the menus' own word for it), not by the module's name.
  char title[MISSION_NAME_SIZE] = "";
  if (!g_Mission.txt || !g_Mission.txt->txtCopyText(kTitleTable, kTitleDefine, title, sizeof title) || !title[0])
    strCopy(title, kSection, sizeof title);
  strCopy(m_Data.m_Name, title, sizeof m_Data.m_Name);

  // No player mission until the sections are read.
  m_Data.m_AircraftType =
      g_Mission.aircraftTypes && h.m_AircraftType[0] ? g_Mission.aircraftTypes->FindIndex(h.m_AircraftType) : -1;
  if (m_Data.m_AircraftType < 0) {
    shellPrintf("...instant action: the aircraft type \"%s\" of the options' [%s] is not installed; no sortie.",
                h.m_AircraftType, kSection);
    return 0;
  }
  // A map not installed (the options' default names none of ours) flies over the first terrain.
  if (g_Mission.ter && g_Mission.ter->terFindTerrain(h.m_MissionMap) < 0) {
    const char* first = g_Mission.ter->terGetTerrainName(0);
    shellPrintf("...instant action: the terrain \"%s\" of the options' [%s] is not installed; flying over %s.",
                h.m_MissionMap, kSection, first ? first : "none");
    strCopy(h.m_MissionMap, first ? first : "", sizeof h.m_MissionMap);
    strUpper(h.m_MissionMap);
  }
  if (!h.m_MissionMap[0] || !g_Mission.ter || g_Mission.ter->terFindTerrain(h.m_MissionMap) < 0) {
    shellPrintf("...instant action: no terrain is installed; no sortie.");
    return 0;
  }
  m_PlayerAircraftType = m_Data.m_AircraftType;
  m_World.LoadTerrainTargets(h.m_MissionMap);
  m_World.SetMissionDate(h.m_StartDate);
  m_Nations.LoadTheater(&m_Formations);

  ReadSections();
  m_StartRadioDelay = m_ModeIni ? msnIniFloat(m_ModeIni, kSection, "StartRadioDelay", 0.0f) : 0.0f;
  if (!(m_StartRadioDelay >= 0)) m_StartRadioDelay = 0;
  m_CallCount = m_Waiting = m_ContactCalled = 0;
  m_LastStatus = 0;

  AircraftMissionClass* player = GetAircraftMission(0);
  if (!player) {
    shellPrintf("...instant action: %s has no readable [AircraftMission001] for the player's flight; no sortie.",
                kModeFile);
    return 0;
  }
  m_Data.m_PlayerFlight = m_PlayerFlightIndex = 0;
  m_Data.m_PlayerPosition = m_PlayerPositionIndex = 0;
  m_PlayerSide = player->m_Alignment;
  int root = m_Nations.GetRootNationID(player->m_Nation);
  m_PlayerNation = m_Nations.GetNation(root);
  h.m_PlayerNationId = root;
  h.m_MissionType = player->m_MissionType;
  FinishPlayerFlight(options);

  // The core's finishing steps of a mission read from a file.
  for (int n = 0; n < m_Data.m_Flights.GetCount(); ++n) ComputeAircraftMissionWaypointTimes(GetAircraftMission(n));
  CreatePlayerSquadronRoster();
  AssignPlayerFlightPositions();
  Generator().GenerateWeather(m_Data.m_AircraftType, WEATHER_RANDOM);
  shellPrintf("...instant action: %d flights and %d ground groups over %s, the player in a %s.",
              m_Data.m_Flights.GetCount(), m_Data.m_GroundGroups.GetCount(), h.m_MissionMap, h.m_AircraftType);
  return HasValidMission();
}

void QuickfightControlClass::ReadSections() {
  if (!m_ModeIni) return;
  // The player's flight flies the options' type whatever its section names.
  m_ModeIni->SetString("AircraftMission001", "AircraftType", m_Data.m_Header.m_AircraftType);
  char section[32];
  const int flights = m_ModeIni->CountSections("AircraftMission%03d");
  for (int n = 1; n <= flights; ++n) {
    std::snprintf(section, sizeof section, "AircraftMission%03d", n);
    auto* flight = new AircraftMissionClass;
    if (ReadAircraftMission(m_ModeIni, section, flight)) {
      m_Data.m_Flights.Append(flight);
    } else {
      delete flight;
      // The player's flight is always the first: without it there is nothing to fly.
      if (n == 1) return;
      shellPrintf("...instant action: [%s] of %s is not read.", section, kModeFile);
    }
  }
  const int groups = m_ModeIni->CountSections("GroundMission%03d");
  for (int n = 1; n <= groups; ++n) {
    std::snprintf(section, sizeof section, "GroundMission%03d", n);
    auto* group = new GroundMissionClass{};
    if (ReadGroundMission(m_ModeIni, section, group)) {
      m_Data.m_GroundGroups.Append(group);
    } else {
      delete group;
      shellPrintf("...instant action: [%s] of %s is not read.", section, kModeFile);
    }
  }
}

void QuickfightControlClass::FinishPlayerFlight(IniFileClass* options) {
  AircraftMissionClass* player = GetAircraftMission(m_PlayerFlightIndex);
  if (!player) return;
  auto value = [&](const char* key) { return static_cast<int16_t>(options ? options->GetInt(kSection, key, 0) : 0); };
  player->m_AircraftType = m_Data.m_AircraftType;
  MissionAircraftEntry& e = player->m_Aircraft[m_PlayerPositionIndex];
  e.typeIndex = m_Data.m_AircraftType;
  e.textureSet = value("TextureSet");
  e.textureKey[0] = static_cast<int16_t>(msnGetNationIdAtMissionDate(player->m_Nation));
  e.textureKey[1] = value("SquadronMarking");
  e.textureKey[2] = value("AircraftNumber");
  e.textureKey[3] = value("KillMarking");
  e.SetStations(player->m_Stations);
}

int QuickfightControlClass::msnStartMission() {
  if (!m_Prepared) {
    shellPrintf("...instant action: no sortie was prepared; nothing to start.");
    return 0;
  }
  m_Data.m_PlayerFlight = m_PlayerFlightIndex;
  m_Data.m_PlayerPosition = m_PlayerPositionIndex;
  if (!MissionControlClass::msnStartMission()) return 0;
  ResetRadioCycle();
  OweScoreEntry();
  return 1;
}

void QuickfightControlClass::ResetRadioCycle() {
  m_CallCount = m_Waiting = m_ContactCalled = 0;
  m_LastStatus = 0;
  // The instant-action radio replaces the core's calls: the wingmen's check-in is left out.
  Radio().State().checkedIn = 1;
  Radio().State().nextCallTimer = m_StartRadioDelay;
}

void QuickfightControlClass::msnUpdate(float dt) {
  MissionControlClass::msnUpdate(dt);
  if (!(dt >= 0)) return;
  if (IsRunning() && Radio().State().chatter) RadioTimers(dt);
  if (IsRunning()) RadioCalls(dt);
}

void QuickfightControlClass::RadioTimers(float dt) {
  Radio().TrackRadioSilence(dt);
  if (Radio().State().nextCallTimer > 0) Radio().State().nextCallTimer -= dt;
  if (Radio().State().coolDown > 0) Radio().State().coolDown -= dt;
  if (Radio().State().message56Timer > 0) {
    Radio().State().message56Timer -= dt;
    if (Radio().State().message56Timer <= 0) Radio().State().message56Given = 0;
  }
}

int QuickfightControlClass::TargetFlightObject() {
  AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight);
  MissionStatusEntry* target = player ? GetEntry(player->m_Objective) : nullptr;
  return target ? target->m_GroupId : -1;
}

void QuickfightControlClass::RadioCalls(float dt) {
  // 1. The flight's success, while a contact call waits for it.
  if (m_Waiting && !m_ContactCalled) {
    MissionStatusEntry* e = GetEntry(m_Data.m_PlayerFlight);
    const int16_t status = e ? e->m_Status : 0;
    if (status != m_LastStatus) {
      m_LastStatus = status;
      if (status == 1) {
        msnPlayRadioMessage(-1, -1, 7, nullptr);
        ++m_CallCount;
        m_ContactCalled = 1;
        m_Waiting = 0;
        Radio().State().nextCallTimer = m_StartRadioDelay;
      }
    }
  }
  // 2.
  if (m_CallCount > 0 && !m_ContactCalled) return;
  // 3. The countdown to the contact call (with the chatter's timers it falls twice a frame).
  if (Radio().State().nextCallTimer > 0) Radio().State().nextCallTimer -= dt;
  if (Radio().State().nextCallTimer <= 0 && !m_Waiting) {
    MissionEventRecord about{};
    about.objectId = TargetFlightObject();
    about.further[0] = about.further[1] = about.extra = -1;
    msnPlayRadioMessage(-1, -1, 4, &about);
    m_Waiting = 1;
    m_ContactCalled = 0;
  }
}
