/*
 * Builds a cooperative mission of four flights on every peer from one shared block of settings.
 * The set-up step comes first: the host fills the block from its options and sends it, a client
 * polls for it, and both append four empty flights. The start step checks the block and loads the
 * world; the host then chooses target, bases and callsigns and sends the block again, while a
 * client waits for that second block. Routes are not sent: each peer generates them itself after
 * seeding the random generator from the slot table. Nothing is flown when a step leaves a reason
 * in m_Refusal.
 */
#include "NetsortieControl.h"
#include "DebriefNetsortie.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Dir.h"
#include "GenerationMath.h"
#include "IniFile.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "MultiplayerStatus.h"
#include "Nations.h"
#include "Shell.h"
#include "Text.h"
#include "TextureSets.h"
#include "interfaces/aircraft.h"
#include "interfaces/net.h"
#include "interfaces/opt.h"
#include "interfaces/rnd.h"
#include "interfaces/ter.h"

namespace {

constexpr const char* kModeFile = "Netsortie.ini";
constexpr int kModeFileSpare = 0xF000;
constexpr const char* kOptionsSection = "CoopMission";
// The search masks of the target choice.
constexpr uint32_t kStrikeTargets = 0x0FFF021F;
constexpr uint32_t kSweepSearch = 0x0F, kAirSearch = 0xFF100F, kBalloons = 0x100;

// The array's size is deduced from its type, so a caller cannot pass a wrong one. A null source
// gives an empty string.
template <size_t N>
void copyName(char (&to)[N], const char* from) {
  strCopy(to, from ? from : "", int(N));
}

}  // namespace

// Decides whether this peer makes the aircraft at a flight and position, so that two peers do not
// both make it. A seat holds a player's id, or 0 when the AI flies it. The tests run from the most
// specific claim to the host's general one, and their order matters.
int NetsortieControlClass::CreatesAircraft(const int32_t slots[COOP_SLOTS], int localId, int isHost, int flight,
                                           int position) {
  if (flight < 0 || flight >= COOP_FLIGHTS || position < 0 || position >= COOP_FLIGHT_SIZE) return 0;
  const int32_t* seats = slots + flight * COOP_FLIGHT_SIZE;
  // Empty seats hold 0 as well, so a local id of 0 must not be compared with them.
  const bool own = localId != 0;
  if (own && seats[position] == localId) return 1;
  if (seats[position] != 0) return 0;  // another player's peer makes it
  // A flight leader makes his wingman at position 1, and also positions 2 and 3 while no player
  // sits in position 2. With seats {7, 0, 9, 0}, player 7 makes 0 and 1, and player 9 makes 2 and
  // 3.
  if (own && seats[0] == localId) return position == 1 || seats[2] == 0;
  if (own && seats[2] == localId) return position == 3;
  // The host flies the AI of flights no player leads; an element led by a player in position 2
  // is that player's, or both would make its wingman.
  if (!isHost || seats[0] != 0) return 0;
  return !(position == 3 && seats[2] != 0);
}

// Mixes the slot table into one number that comes out the same on every peer holding the same
// table. The shift makes a player's place count as well as his id: ids 3, 0, 5 in the first slots
// give 3 + 0 + 20 = 23. Overflow merely wraps, as the sum is unsigned.
uint32_t NetsortieControlClass::SlotSeed(const int32_t slots[COOP_SLOTS]) {
  uint32_t seed = 0;
  for (int s = 0; s < COOP_SLOTS; ++s) seed += uint32_t(slots[s]) << s;
  return seed;
}

// Returns an empty string for a block that can be flown, otherwise the reason as text for the log
// and the lobby. The length and the ready word come first, because the other fields mean nothing
// until both are right.
std::string NetsortieControlClass::CheckBlock(const CoopSessionBlock& b, int length) const {
  char why[256];
  if (length != int(sizeof(CoopSessionBlock))) {
    std::snprintf(why, sizeof why, "the host's mission settings are %d bytes, not %d", length,
                  int(sizeof(CoopSessionBlock)));
    return why;
  }
  if (b.ready != 1) {
    std::snprintf(why, sizeof why, "the host's mission settings are of another version (ready word %d)", b.ready);
    return why;
  }
  // Each name must have its ending zero inside its own field before anything reads it as a string;
  // the type lookup and the message below would otherwise run on into the next field.
  if (!std::memchr(b.missionMap, 0, sizeof b.missionMap) || !std::memchr(b.friendlyNation, 0, COOP_NAME_SIZE) ||
      !std::memchr(b.enemyNation, 0, COOP_NAME_SIZE))
    return "the host's mission settings hold an unended name";
  for (int i = 0; i < COOP_FLIGHTS; ++i) {
    if (!std::memchr(b.aircraftTypes[i], 0, COOP_NAME_SIZE)) return "the host's mission settings hold an unended name";
    if (!g_Mission.aircraftTypes || g_Mission.aircraftTypes->FindIndex(b.aircraftTypes[i]) < 0) {
      std::snprintf(why, sizeof why, "flight %d's aircraft type \"%.64s\" is not installed here", i + 1,
                    b.aircraftTypes[i]);
      return why;
    }
  }
  if (b.missionType < 0 || b.missionType >= MISSION_TYPE_WORDS) {
    std::snprintf(why, sizeof why, "the host's mission type %d is not known here", b.missionType);
    return why;
  }
  // The area is checked once the map's areas are loaded.
  if (b.targetArea != -1 && m_World.GetTargetAreaCount() > 0 &&
      (b.targetArea < 0 || b.targetArea >= m_World.GetTargetAreaCount())) {
    std::snprintf(why, sizeof why, "the host's target area %d is not on this map", b.targetArea);
    return why;
  }
  return {};
}

// ---- module life ---------------------------------------------------------------------------------

void NetsortieControlClass::msnInit() {
  MissionControlClass::msnInit();
  // The mode's file is opened from the data folder; the push and pop give the caller its current
  // folder back.
  dirPush();
  EnterDataFolder();
  delete m_ModeIni;
  m_ModeIni = new IniFileClass(kModeFile, 0, 0, kModeFileSpare);
  dirPop();
  std::memset(&m_Block, 0, sizeof m_Block);
  // Area 0 is a real area, so the zeroed block needs -1 to mean that none is chosen.
  m_Block.targetArea = -1;
  if (!m_Net) shellGetInterface("NET", &m_Net);
  // The layer takes the host's block only at the length the mode set: set it while the mode is
  // loaded, so that one sent before the set-up screen opens is kept.
  if (m_Net) m_Net->netSetSessionData(int(sizeof m_Block), &m_Block);
  // Set before the handler is registered, so that a message arriving at once finds its object.
  s_Self = this;
  mpSetGameMessageHandler(&OnGameMessage);
  m_ResyncCountdown = m_StatusCountdown = m_IsHost = 0;
  m_KillerId = -1;
}

void NetsortieControlClass::msnExit() {
  // The handler goes first, so that no message reaches the mode while it is being taken down.
  mpClearGameMessageHandler();
  if (m_Net) shellReleaseInterface("NET", &m_Net);
  // Cleared only while it still points here; another instance may have taken it over.
  if (s_Self == this) s_Self = nullptr;
  MissionControlClass::msnExit();
}

void NetsortieControlClass::CreateScreenHandlers() {
  // A debrief handler that is already there is kept, so a repeated call creates no second one.
  if (!GetScreenHandler(SCREEN_DEBRIEF)) SetScreenHandler(SCREEN_DEBRIEF, new DebriefNetsortieClass(this));
  MissionControlClass::CreateScreenHandlers();
}

// ---- msnPrepareMission ---------------------------------------------------------------------------

void NetsortieControlClass::msnPrepareMission(ModeParameterBlock* b) {
  // A null block counts as a start, not as a set-up.
  if (b && b->m_Step == COOP_PREPARE_SET_UP)
    SetUpPath();
  else
    StartPath();
}

void NetsortieControlClass::SetUpPath() {
  MissionControlClass::msnPrepareMission(nullptr);
  m_Data.m_Header.m_Mode = MISSION_MODE_COOPERATIVE;
  // Points into this object: the data does not own the block and sees each later change to it.
  m_Data.m_ModeData = &m_Block;
  m_Refusal.clear();
  dirPush();
  EnterDataFolder();
  // Cleared so that the wait below ends on a block that has arrived, not on an old one.
  m_Block.ready = 0;
  // Without a network the local player acts as host.
  const bool host = !m_Net || m_Net->netIsHost();
  if (!host) {
    // A client's block is the host's; the lobby shows the refusal of one that cannot be flown.
    for (int round = 0; round < m_WaitRounds && !m_Block.ready; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(m_WaitMs));
      m_Net->netGetSessionData(&m_Block);
    }
    if (!m_Block.ready) {
      m_Refusal = "the host's mission settings did not arrive";
      shellPrintf("...co-op mission: %s; there is no mission to fly.", m_Refusal.c_str());
    }
  } else {
    ReadHostOptions();
    // Must follow ReadHostOptions, which zeroes the whole block including this word.
    m_Block.ready = 1;
    if (m_Net) {
      m_Net->netSetSessionData(int(sizeof m_Block), &m_Block);
      m_Net->netSendSessionData(&m_Block);
    }
  }
  // Four empty flights the start fills.
  for (int i = 0; i < COOP_FLIGHTS; ++i) {
    // Appended even when a client's block did not arrive. StartPath asks for exactly this number
    // of flights and then uses them by index.
    auto* f = new AircraftMissionClass{};
    InitAircraftMission(f);
    f->m_Size = COOP_FLIGHT_SIZE;
    f->m_RandomChance = 100;
    f->m_MissionType = MISSION_CAP;
    f->m_AircraftType = 0;
    f->m_Alignment = 0;
    f->m_Nation = 0;
    f->m_Position = PositionClass(0, 0, 0);
    f->m_Heading = 0;
    f->m_Objective = -1;
    // 0 would name a real area, so -1 stands for none until BuildFlights fills these in.
    f->m_TargetArea = f->m_HomeArea = f->m_LandingArea = -1;
    for (LoadoutStationClass& s : f->m_Stations) s.m_WeaponType = -1;
    f->m_AmmoPercent = 100;
    f->m_TracerMixRatio = 6;
    f->m_FuelPercent = 100;
    m_Data.m_Flights.Append(f);
  }
  m_Data.m_Generated = 1;
  m_Data.m_AdjustBaseWaypoint = m_Data.m_AdjustStartPosition = 1;
  m_Data.m_AdjustOther = 0;
  // No seat yet: the slots are settled in the lobby and looked up at the start.
  m_Data.m_PlayerFlight = m_Data.m_PlayerPosition = -1;
  m_Data.m_AircraftType = m_PlayerAircraftType = -1;
  m_PlayerNation = nullptr;
  dirPop();
}

// Fills the block from the host's option file. Each value has a fallback, so a missing OPT
// interface still gives a block with a map, a sweep and a date. The slots are emptied along with
// the rest.
void NetsortieControlClass::ReadHostOptions() {
  IniFileClass* options = nullptr;
  OPTInterface* opt = nullptr;
  if (shellGetInterface("OPT", &opt) && opt) opt->optGetOptionIniFile(&options);
  char text[KESH_MAX_PATH] = {};
  // Each call returns the same buffer and overwrites the last answer, so a result must be copied
  // before the next read.
  auto read = [&](const char* key) -> const char* {
    text[0] = 0;
    if (options) options->GetString(kOptionsSection, key, "", text, sizeof text, 0);
    return text;
  };
  std::memset(&m_Block, 0, sizeof m_Block);
  m_Block.targetArea = -1;
  copyName(m_Block.missionMap, read("MissionMap"));
  // A map that is not installed, or none named at all, is replaced by the first terrain in the
  // list.
  if (g_Mission.ter && g_Mission.ter->terFindTerrain(m_Block.missionMap) < 0)
    copyName(m_Block.missionMap, g_Mission.ter->terGetTerrainName(0));
  for (int i = 0; i < COOP_FLIGHTS; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "AircraftType%d", i + 1);
    copyName(m_Block.aircraftTypes[i], read(key));
  }
  copyName(m_Block.friendlyNation, read("Service1"));
  copyName(m_Block.enemyNation, read("Service2"));
  m_Block.missionType = options ? msnReadMissionType(options, kOptionsSection, "Mission1") : MISSION_SWEEP;
  m_Block.contrailAlt = options ? options->GetFloat(kOptionsSection, "ContrailAlt", 0.0f) : 0.0f;
  int year = options ? options->GetInt(kOptionsSection, "MissionYear", 0) : 0;
  if (year <= 0) {
    // No year asked: one inside flight 1's type's service.
    AircraftTypeInfo* t = nullptr;
    const int i = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->FindIndex(m_Block.aircraftTypes[0]) : -1;
    // If the type is unknown too, the year stays as it was read, and PickDateInYear gets 0 or
    // less.
    if (i >= 0 && g_Mission.aircraftTypes->GetType(i, &t) && t) year = t->mission.serviceStart.m_Year;
  }
  const DateClass d = Generator().PickDateInYear(year);
  m_Block.startDate[0] = d.m_Year, m_Block.startDate[1] = d.m_Month, m_Block.startDate[2] = d.m_Day;
  // The cast drops the fraction: a draw of 6.9 gives hour 13, and one of 0.4 gives hour 7.
  m_Block.startTime[0] = 7 + int(mathRandomFloat(7.0f));
  m_Block.startTime[1] = int(mathRandomFloat(60.0f));
  m_Block.startTime[2] = int(mathRandomFloat(60.0f));
  m_Block.startTime[3] = 0;
  // Released last, after the final read from the option file that it handed out.
  if (opt) shellReleaseInterface("OPT", &opt);
}

// Turns the block into a mission ready to fly. A refusal returns early with player flight and
// position at -1, which marks that there is nothing to fly. The order of the steps matters: the
// world must be loaded before a target is chosen or checked, and the flights must be built before
// the seat is read from them.
void NetsortieControlClass::StartPath() {
  m_Refusal.clear();
  const bool host = !m_Net || m_Net->netIsHost();
  // 1. The header and the world from the block.
  std::string why = !host && !m_Block.ready ? "the host's mission settings did not arrive"
                                             : CheckBlock(m_Block, int(sizeof m_Block));
  // The steps below use flights 0 to 3 without testing the pointers, so all four must exist.
  if (why.empty() && m_Data.m_Flights.GetCount() != COOP_FLIGHTS) why = "the mission was not set up";
  if (!why.empty()) {
    m_Refusal = why;
    shellPrintf("...co-op mission not started: %s; there is no mission to fly.", why.c_str());
    m_Data.m_PlayerFlight = m_Data.m_PlayerPosition = -1;
    return;
  }
  MissionHeaderClass& h = m_Data.m_Header;
  copyName(h.m_MissionMap, m_Block.missionMap);
  strUpper(h.m_MissionMap);
  h.m_StartTime.m_Hour = m_Block.startTime[0], h.m_StartTime.m_Minute = m_Block.startTime[1];
  h.m_StartTime.m_Second = m_Block.startTime[2], h.m_StartTime.m_Days = m_Block.startTime[3];
  h.m_StartDate.m_Year = m_Block.startDate[0], h.m_StartDate.m_Month = m_Block.startDate[1];
  h.m_StartDate.m_Day = m_Block.startDate[2];
  m_Data.m_ContrailAlt = m_Block.contrailAlt;
  m_World.LoadTerrainTargets(h.m_MissionMap);
  m_World.SetMissionDate(h.m_StartDate);
  m_World.ResetTargetAreas(0, h.m_StartDate);
  m_World.ResetAirfieldStates();
  m_World.ClearTargetMarks();
  m_Nations.LoadTheater(&m_Formations);
  m_World.SelectRunwaysForWind(m_Data.m_StartWindDirection);

  // 2.-3. The flights: the host chooses the target, a client takes the host's.
  for (int i = 0; i < COOP_FLIGHTS; ++i) ApplyFlightSettings(i);
  if (!host) {
    // The layer keeps the host's latest block: one that came already is taken at once.
    m_Block.targetArea = -1;
    for (int round = 0; round <= m_WaitRounds && m_Block.targetArea == -1; ++round) {
      if (round) std::this_thread::sleep_for(std::chrono::milliseconds(m_WaitMs));
      if (m_Net) m_Net->netGetSessionData(&m_Block);
    }
    // The whole block was replaced, so all of it is checked again; with the areas now loaded, the
    // target area's range is tested too.
    why = m_Block.targetArea == -1 ? "the host's target did not arrive" : CheckBlock(m_Block, int(sizeof m_Block));
    if (!why.empty()) {
      m_Refusal = why;
      shellPrintf("...co-op mission not started: %s; there is no mission to fly.", why.c_str());
      m_Data.m_PlayerFlight = m_Data.m_PlayerPosition = -1;
      return;
    }
    // Repeated because the new block may differ from the one applied above.
    for (int i = 0; i < COOP_FLIGHTS; ++i) ApplyFlightSettings(i);
    BuildFlights(false);
  } else {
    ChooseTarget();
    BuildFlights(true);
    // Sent only after BuildFlights, which writes the home bases and callsigns into the block. A
    // client that sees a target area therefore has these as well.
    if (m_Net) m_Net->netSendSessionData(&m_Block);
  }

  // 4. The target.
  m_World.MarkTarget(m_Block.targetId);
  for (int i = 0; i < COOP_FLIGHTS; ++i) {
    AircraftMissionClass* f = GetAircraftMission(i);
    // The plan names no target flight for a strike, so its objective is the ground target's id.
    if (f->m_MissionType == MISSION_STRIKE) f->m_Objective = m_Block.targetId;
    if (f->m_MissionType == MISSION_RECON) Generator().SetAircraftMissionObjectiveWaypoint(i);
  }

  // 5. The local player's seat.
  const int slot = LocalSlot();
  // The slots run flight by flight: with four to a flight, slot 6 is flight 1, position 2. A
  // player without a slot gets no seat, and -1 is reported as his side.
  if (slot >= 0) {
    AircraftMissionClass* f = GetAircraftMission(slot / COOP_FLIGHT_SIZE);
    m_Data.m_PlayerFlight = slot / COOP_FLIGHT_SIZE;
    m_Data.m_PlayerPosition = slot % COOP_FLIGHT_SIZE;
    m_Data.m_AircraftType = m_PlayerAircraftType = f->m_AircraftType;
    m_PlayerNation = m_Nations.GetNation(f->m_Nation);
    m_PlayerSide = f->m_Alignment;
    h.m_MissionType = f->m_MissionType;
    copyName(h.m_AircraftType, g_Mission.aircraftTypes->GetName(f->m_AircraftType));
    h.m_PlayerNationId = f->m_Nation;
  } else {
    m_Data.m_PlayerFlight = m_Data.m_PlayerPosition = -1;
  }
  if (m_Net) m_Net->netSetPlayerSide(slot >= 0 ? m_PlayerSide : -1);

  // 6. Names, nations and the briefing.
  for (int i = 0; i < COOP_FLIGHTS; ++i) {
    AircraftMissionClass* f = GetAircraftMission(i);
    for (int p = 0; p < MISSION_UNITS; ++p) f->m_Aircraft[p].m_OwnIndex = int16_t(p);
    const char* service = i < 2 ? m_Block.friendlyNation : m_Block.enemyNation;
    const int nation = msnFindNationId(service);
    // An unknown service name leaves the nation already stored in the flight.
    if (nation >= 0) f->m_Nation = int16_t(nation);
  }
  if (m_Net) m_Net->netGetSessionName(m_Data.m_Name, sizeof m_Data.m_Name);
  GetAircraftMission(0);
  if (slot >= 0) {
    // BuildFlights seeds with offsets 0 to 3 and COOP_SLOTS to COOP_SLOTS + 3; this offset lies
    // past both, so the loadouts get a seed of their own that is still shared by the peers.
    if (g_Shell.rnd) g_Shell.rnd->rndSetSeed(SlotSeed(m_Block.slots) + uint32_t(2 * COOP_SLOTS));
    Generator().AssignAllAircraftMissionLoadouts();
    CreatePlayerSquadronRoster();
    AssignPlayerFlightPositions();
  }
  LogBuiltMission();
}

// Returns the local player's slot, or -1 if he holds none. On a network an id of 0 must return
// before the search, as it would match the first empty slot.
int NetsortieControlClass::LocalSlot() const {
  const int id = m_Net ? m_Net->netGetLocalPlayerId() : 0;
  if (id == 0) return m_Net ? -1 : 0;  // without a network the one player takes slot 0
  for (int s = 0; s < COOP_SLOTS; ++s)
    if (m_Block.slots[s] == id) return s;
  return -1;
}

// Copies type, side, nation and mission from the block into one flight. It can be repeated, and
// StartPath does so on a client when the second block arrives.
void NetsortieControlClass::ApplyFlightSettings(int i) {
  AircraftMissionClass* f = GetAircraftMission(i);
  if (!f) return;
  CoopFlightPlan plan[COOP_FLIGHTS];
  PlanFlights(m_Block.missionType, plan);
  f->m_AircraftType = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->FindIndex(m_Block.aircraftTypes[i]) : -1;
  f->m_Alignment = i < 2 ? g_Mission.friendly : g_Mission.enemy;
  const int nation = msnFindNationId(i < 2 ? m_Block.friendlyNation : m_Block.enemyNation);
  f->m_Nation = int16_t(nation);
  f->m_MissionType = int16_t(plan[i].missionType);
  // For -1 the objective is left alone, so it keeps the -1 from set-up until a target is marked.
  if (plan[i].targetFlight >= 0) f->m_Objective = plan[i].targetFlight;
}

// Run by the host alone: picks the target area and the target inside it from flight 0's mission
// and writes both to the block. The search mask and side follow the mission: a strike looks at the
// opposing side's areas, while CAP, intercept and balloon defense look at the lead's own side.
void NetsortieControlClass::ChooseTarget() {
  AircraftMissionClass* lead = GetAircraftMission(0);
  AircraftTypeInfo* type = nullptr;
  g_Mission.aircraftTypes->GetType(lead->m_AircraftType, &type);
  uint32_t search = kStrikeTargets, second = kStrikeTargets;
  int side = msnGetOpposingSide(lead->m_Alignment);
  int route = 0;
  switch (lead->m_MissionType) {
    case MISSION_SWEEP: search = kSweepSearch, second = kAirSearch; break;
    case MISSION_ESCORT:
    case MISSION_STRIKE:
    case MISSION_RECON:
    case MISSION_PRECISION_STRIKE: break;
    case MISSION_CAP: side = lead->m_Alignment, search = kAirSearch; break;
    case MISSION_INTERCEPT: side = lead->m_Alignment; break;
    case MISSION_ANTI_SHIP: route = ROUTE_SHIPPING; break;
    case MISSION_BALLOON_BUSTING: search = second = kBalloons; break;
    case MISSION_BALLOON_DEFENSE: side = lead->m_Alignment, search = second = kBalloons; break;
    default:
      shellPrintf("Invalid player mission type (%d)!", lead->m_MissionType);
      side = 0;
      break;
  }
  // Totals come before the picks and use the second mask, which differs from the search mask only
  // for a sweep.
  Generator().ComputeTargetValueTotals(100, second);
  const int nearKm = type ? type->mission.normalMissionRadius : 0, maxKm = type ? type->mission.maxMissionRadius : 0;
  int area = m_World.PickTargetArea(int(search), side, lead->m_Alignment, nearKm, maxKm, route, 0);
  // Tried when the first pick finds nothing, with the same mask, side and distances.
  if (area < 0) area = m_World.PickTargetAreaAround(int(search), side, -1, 0, nearKm, maxKm, 0, 1, 0, 0, 0);
  if (area < 0) area = 0;  // a map with one area still has its fight
  m_Block.targetArea = area;
  m_World.ResetTargetAreas(0, m_Data.m_Header.m_StartDate);
  // The target itself is drawn with the strike mask whatever the mission, so a sweep or CAP has
  // one too.
  m_Block.targetId = m_World.PickTargetInArea(area, int(kStrikeTargets), 100);
  m_World.SetAreaAirDefenseActivity(2, area, m_Data.m_Header.m_StartDate);
}

// Completes the four flights: base, route, callsign, markings and starting place. The host draws
// bases and callsigns and records them in the block; a client reads them from there. Both
// otherwise make the same calls in the same order, which the shared random numbers depend on.
void NetsortieControlClass::BuildFlights(bool host) {
  Generator().PickRandomCallsignSet();
  bool longLead = false;
  for (int i = 0; i < COOP_FLIGHTS; ++i) {
    const int t = GetAircraftMission(i)->m_MissionType;
    longLead = longLead || t == MISSION_STRIKE || t == MISSION_SEAD || t == MISSION_RECON;
  }
  // One strike, SEAD or recon flight lengthens the lead for all four, so that they are the same
  // number of seconds from their objectives.
  const float lead = longLead ? 180.0f : 60.0f;
  int aircraftNumber = 0;
  float budget = 120.0f;
  for (int i = 0; i < COOP_FLIGHTS; ++i) {
    AircraftMissionClass* f = GetAircraftMission(i);
    AircraftTypeInfo* type = nullptr;
    g_Mission.aircraftTypes->GetType(f->m_AircraftType, &type);
    f->m_TargetArea = m_Block.targetArea;
    if (host) {
      f->m_HomeArea = type ? Generator().SelectHomeBase(f->m_TargetArea, f->m_Alignment, *type, 0) : -1;
      m_Block.homeBases[i] = f->m_HomeArea;
    } else {
      f->m_HomeArea = m_Block.homeBases[i];
    }
    m_World.SetAirfieldAvailability(f->m_HomeArea, 0);
    f->m_LandingArea = -1;
    if (const char* full = g_Mission.aircraftTypes->GetFullName(f->m_AircraftType)) copyName(f->m_Name, full);
    Generator().SetDefaultAircraftMissionSupplies(f);
    f->m_Size = COOP_FLIGHT_SIZE;
    Generator().FindAircraftMissionBases(f);
    // Stored a second time to take the base as FindAircraftMissionBases left it.
    if (host) m_Block.homeBases[i] = f->m_HomeArea;
    // Every peer draws the same numbers for the route from here on.
    if (g_Shell.rnd) g_Shell.rnd->rndSetSeed(SlotSeed(m_Block.slots) + uint32_t(i));
    Generator().GenerateFlightRoute(i);
    // Callsign: drawn by the host, the host's number taken by a client.
    NationClass* nation = m_Nations.GetNation(f->m_Nation);
    f->m_Name[0] = 0;
    if (m_Settings.useCallsign && nation) {
      if (host) {
        Generator().AssignAircraftMissionCallsign(f);
        m_Block.callsigns[i] = f->m_CallsignNumber;
      } else {
        f->m_CallsignNumber = int16_t(m_Block.callsigns[i]);
        // At least 1, because the number is divided by it below.
        const int per = std::max(1, int(m_Settings.callsignPerSet));
        char name[32];
        dirPush();
        EnterDataFolder();
        nation->LoadCallsignList();
        dirPop();
        // As the draw names its list: a set the nation lacks draws from its default list.
        const int set = m_Block.callsigns[i] / per - 1;
        if (set >= 0 && set < nation->m_CallsignSets)
          std::snprintf(name, sizeof name, "CallsignSet%03d", set + 1);
        else
          std::snprintf(name, sizeof name, "DefaultCallsign");
        if (nation->m_Callsigns && m_Block.callsigns[i] >= 0)
          nation->m_Callsigns->GetEntry(m_Block.callsigns[i] % per, name, f->m_Name, sizeof f->m_Name);
        strUpper(f->m_Name);
      }
    }
    // The flight goes by its aircraft type's full name instead. The host's -1 travels in the
    // block, so its clients fall back in the same way.
    if (!m_Settings.useCallsign || !nation || f->m_CallsignNumber < 0) {
      f->m_Flags |= FLIGHT_NO_CALLSIGN;
      f->m_CallsignNumber = -1;
      m_Block.callsigns[i] = -1;
      if (const char* full = g_Mission.aircraftTypes->GetFullName(f->m_AircraftType)) copyName(f->m_Name, full);
    }
    // The host drew its callsign: both go on from the same numbers again.
    if (g_Shell.rnd) g_Shell.rnd->rndSetSeed(SlotSeed(m_Block.slots) + uint32_t(COOP_SLOTS + i));
    const int set = msnFindTextureSetForNation(f->m_AircraftType, f->m_Nation);
    f->m_TextureSet = int16_t(set < 0 ? 0 : set);
    f->m_NationalMarking = int16_t(msnGetNationIdAtMissionDate(f->m_Nation));
    f->m_Squadron = -1;
    f->m_AircraftNumber = int16_t(aircraftNumber);
    // Moves on to the next multiple of ten: flights of four start at 0, 10, 20 and 30, and no two
    // share a number.
    aircraftNumber = ((aircraftNumber + f->m_Size) / 10 + 1) * 10;
    InitAircraftMissionAircraft(f);
    Generator().SetDefaultRatingForSuccess(f);
    PlaceAtObjective(i, lead);
    // m_StartTime holds the seconds this flight needs, so the budget ends as the longest of the
    // four and never less than 120.
    budget = std::max(budget, f->m_StartTime);
  }
  // A second loop, because every schedule needs the budget of all the flights.
  for (int i = 0; i < COOP_FLIGHTS; ++i) {
    AircraftMissionClass* f = GetAircraftMission(i);
    Generator().SetAircraftMissionSchedule(i, budget);
    for (int w = 0; w < MISSION_WAYPOINTS; ++w) f->m_Waypoints[w].m_Flags &= ~WAYPOINT_TIMED;
  }
}

// In the air on the leg into the last objective waypoint, `lead` seconds out; the time that
// leaves to fly after the objective is kept in m_StartTime until the schedule is set.
void NetsortieControlClass::PlaceAtObjective(int i, float lead) {
  AircraftMissionClass* f = GetAircraftMission(i);
  const int count = std::clamp<int>(f->m_WaypointCount, 0, MISSION_WAYPOINTS);
  int objective = -1;
  // Runs to the end without a break, so the last objective waypoint wins.
  for (int w = 0; w < count; ++w)
    if (f->m_Waypoints[w].m_Flags & WAYPOINT_OBJECTIVE) objective = w;
  f->m_Flags &= ~(FLIGHT_START_ON_GROUND | FLIGHT_START_PARKED);
  float after = 0;
  // Waypoint 0 has no leg leading into it, so an objective there is handled by the other branch.
  if (objective > 0) {
    const MissionWaypointClass& from = f->m_Waypoints[objective - 1];
    const MissionWaypointClass& to = f->m_Waypoints[objective];
    const double dx = to.m_Position.x - from.m_Position.x, dy = to.m_Position.y - from.m_Position.y;
    const double length = std::hypot(dx, dy);
    const float speed = to.m_Speed > 1 ? to.m_Speed : 200.0f;
    // Never further back than the leg is long. At speed 200 and a lead of 60 the distance is
    // 12000; on a leg of 9000 the flight starts at the previous waypoint.
    const double back = std::min(length, double(speed) * lead);
    // Two waypoints at one place give no direction; the flight then heads along positive y.
    const double ux = length > 0 ? dx / length : 0, uy = length > 0 ? dy / length : 1;
    f->m_Position = PositionClass(to.m_Position.x - ux * back, to.m_Position.y - uy * back, to.m_Position.z);
    Generator().KeepRoutePointInTerrain(f->m_Position, true);
    // Turns the angle from the x axis into a heading clockwise from positive y: a leg along +y
    // gives 0, along +x gives pi / 2. The result is not wrapped, so it may be negative.
    f->m_Heading = float(1.5707963267948966 - std::atan2(uy, ux));
    f->m_Speed = speed;
    f->m_StartWaypoint = int16_t(objective);
    // An objective that is the last waypoint has no leg after it and adds no time.
    if (objective + 1 < count) after = GetLegTime(f->m_Waypoints[objective + 1], to.m_Position);
  } else if (count > 0) {
    // Without a usable objective the flight keeps its position and merely turns towards its first
    // waypoint.
    const MissionWaypointClass& to = f->m_Waypoints[0];
    const double dx = to.m_Position.x - f->m_Position.x, dy = to.m_Position.y - f->m_Position.y;
    f->m_Heading = float(1.5707963267948966 - std::atan2(dy, dx));
    f->m_StartWaypoint = 0;
  }
  f->m_StartTime = lead + after;
}

void NetsortieControlClass::LogBuiltMission() {
  shellPrintf("...co-op mission %s: target area %d, target %d, %d/%d/%d at %02d:%02d:%02d on %s.", m_Data.m_Name,
              m_Block.targetArea, m_Block.targetId, m_Data.m_Header.m_StartDate.m_Month,
              m_Data.m_Header.m_StartDate.m_Day, m_Data.m_Header.m_StartDate.m_Year, m_Block.startTime[0],
              m_Block.startTime[1], m_Block.startTime[2], m_Data.m_Header.m_MissionMap);
  for (int i = 0; i < COOP_FLIGHTS; ++i) {
    const AircraftMissionClass* f = GetAircraftMission(i);
    shellPrintf("...co-op flight %d %s: type %d, mission %d, objective %d, side 0x%x, nation %d, home %d, "
                "%d waypoints, start (%.0f, %.0f, %.0f) heading %.3f",
                i, f->m_Name, f->m_AircraftType, f->m_MissionType, f->m_Objective, f->m_Alignment, f->m_Nation,
                f->m_HomeArea, f->m_WaypointCount, f->m_Position.x, f->m_Position.y, f->m_Position.z, f->m_Heading);
    // The count is also held to the array's size, as a larger one would read past the waypoints.
    for (int w = 0; w < f->m_WaypointCount && w < MISSION_WAYPOINTS; ++w) {
      const MissionWaypointClass& p = f->m_Waypoints[w];
      shellPrintf("...co-op flight %d waypoint %d: (%.0f, %.0f, %.0f) flags 0x%x at %.1f s", i, w, p.m_Position.x,
                  p.m_Position.y, p.m_Position.z, p.m_Flags, p.m_ArrivalTime);
    }
  }
}
