/*
 * Runs a dogfight for one local player, from loading to debrief. The host reads the settings,
 * draws a centre and sends them as one block; a client waits for that block and falls back to its
 * own options if none comes. Spawn places and arms the single aircraft entry, which
 * msnStartMission uses first and Respawn again after a loss. msnUpdate drives the network, notices
 * a lost aircraft and counts down to the next. Events arrive at msnAddEventLogEntry, peers'
 * messages at OnGameMessage, and both feed the same kill count and log.
 */
#include "NetduelControl.h"
#include "DebriefNetduel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "Borrowed.h"
#include "Dir.h"
#include "IniFile.h"
#include "IniValues.h"
#include "MissionGlobals.h"
#include "MissionIni.h"
#include "MissionWords.h"
#include "MultiplayerStatus.h"
#include "PilotRecord.h"
#include "Shell.h"
#include "Text.h"
#include "TextFormat.h"
#include "interfaces/aircraft.h"
#include "interfaces/gfx.h"
#include "interfaces/msg.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"
#include "interfaces/weapons.h"

namespace {

constexpr const char* kSection = "DogfightHost";
constexpr const char* kTexts = "Netduel.str";
constexpr const char* kDebriefScreen = "DogfightDebriefScreen";
// Positions in Netduel.str, fetched by index, so they must follow the order of the entries there.
// The first text takes two names, the second one name and the third a number.
constexpr int kTextShotDownBy = 0, kTextShotDown = 1, kTextRespawn = 2;
// An upper limit, not a fixed wait: with a respawn time of 30 an ejected pilot waits 10 seconds,
// with 5 he waits 5.
constexpr float kEjectionRespawnCap = 10.0f;  // seconds
constexpr int kWaypointAttackObject = 2;
constexpr int16_t kDogfightMissionType = 1;
// The options count these from 1, and a number outside 1 to 5 asks for a random draw; the mission
// data counts them from 0.
constexpr int kWeatherWords = 5;               // CLEAR .. INCLEMENT
constexpr float kTwoPi = 6.2831853f;
// A kill's worth before the type's factor: an air kill's points in the mission core. The
// event's value is the killer's weapon here, not a worth.
constexpr int kAirKillPoints = 100;

// The message handler is a plain function with no object passed along, so it finds the running
// instance through this pointer. While it is null, messages are dropped.
NetduelControlClass* g_Self = nullptr;
void gameMessage(int id, const void* data) {
  if (g_Self) g_Self->OnGameMessage(id, data);
}

// Gives 0 without a random generator or for a range that isn't positive; callers then get the
// first choice, a heading of 0 or no deviation.
float draw(float range) { return g_Shell.rnd && range > 0 ? g_Shell.rnd->rndGetFloat(range) : 0.0f; }

// A block that came from another peer is data: its text ends inside its field and its numbers
// are usable.
void sanitise(DogfightSessionBlock& b) {
  // The last byte is overwritten, so a name that fills the whole field loses its last character.
  b.missionMap[sizeof b.missionMap - 1] = 0;
  float* values[] = {&b.respawnDistance, &b.minHeight, &b.maxHeight, &b.heightDeviation, &b.contrailAlt,
                     &b.centre[0], &b.centre[1]};
  // NaN would pass both range tests in SpawnAltitude, since comparisons with it are false, and end
  // up in the spawn position.
  for (float* v : values)
    if (!std::isfinite(*v)) *v = 0;
  if (b.respawnTime < 0) b.respawnTime = 0;
  // Zero stands for no usable weather here; msnPrepareMission later lifts it to 1.
  if (b.weatherType < 0 || b.weatherType > kWeatherWords) b.weatherType = 0;
}

}  // namespace

void NetduelControlClass::CreateScreenHandlers() {
  // A debrief handler that is already set is kept, so a repeated call doesn't make another.
  if (!GetScreenHandler(SCREEN_DEBRIEF)) SetScreenHandler(SCREEN_DEBRIEF, new DebriefNetduelClass(this));
  MissionControlClass::CreateScreenHandlers();
}

// m_Net has to be filled before msnPrepareMission is called: without it a client would prepare
// like a player alone, from his own options.
void NetduelControlClass::msnInit() {
  MissionControlClass::msnInit();
  m_Block = DogfightSessionBlock{};
  shellGetInterface("NET", &m_Net);
  g_Self = this;
  mpSetGameMessageHandler(&gameMessage);
  // The lobby loads the module when the game is launched: the mission is ready at once.
  msnPrepareMission(nullptr);
  // Cleared after the preparation, so a client's msnStartMission looks for the host's block once
  // more before the first spawn.
  m_HostData = 0;
  m_RespawnTimer = 0;
  m_LastSecond = 0;
  m_ScoreFactor = 0;
  m_PreviousAircraft = m_Killer = -1;
}

// The handler goes first, then the instance pointer, then the network interface that the handler's
// code uses. The pointer is cleared only if it still names this instance, as a newer one may have
// replaced it.
void NetduelControlClass::msnExit() {
  mpClearGameMessageHandler();
  if (g_Self == this) g_Self = nullptr;
  if (m_Net) shellReleaseInterface("NET", &m_Net);
  m_Net = nullptr;
  MissionControlClass::msnExit();
}

// Fills the block from the host section of the options. Without an options file whole and real
// give 0, the map name stays empty and the weather is drawn at random.
void NetduelControlClass::ReadHostOptions() {
  BorrowedOptionsIni options;
  IniFileClass* ini = options.get();
  DogfightSessionBlock& b = m_Block;
  b.missionMap[0] = 0;
  if (ini) msnIniText(ini, kSection, "MissionMap", b.missionMap, sizeof b.missionMap);
  b.startTime = iniGetTime(ini, kSection, "StartTime");
  auto whole = [&](const char* key) { return ini ? ini->GetInt(kSection, key, 0) : 0; };
  auto real = [&](const char* key) { return ini ? msnIniFloat(ini, kSection, key, 0.0f) : 0.0f; };
  b.missionYear = int16_t(whole("MissionYear"));
  b.weatherType = int16_t(whole("WeatherType"));
  // Every peer flies the host's weather: a random one is drawn here, once.
  if (b.weatherType <= 0 || b.weatherType > kWeatherWords) b.weatherType = int16_t(1 + int(draw(float(kWeatherWords))));
  b.loadout = whole("Loadout");
  b.respawnTime = std::max(0, whole("RespawnTime"));
  b.screenshotsDelay = whole("ScreenshotsDelay");
  b.respawnDistance = real("RespawnDistance");
  b.minHeight = real("MinHeight");
  b.maxHeight = real("MaxHeight");
  b.heightDeviation = real("HeightDeviation");
  b.contrailAlt = real("ContrailAlt");
  sanitise(b);
}

// Settles the map for the block and the mission header. An unknown terrain is replaced by the
// first installed one, or by an empty name when there is none. The terrain's targets are loaded
// here, and DrawCentre relies on that for its second choice, so it must run afterwards.
void NetduelControlClass::TakeMap() {
  DogfightSessionBlock& b = m_Block;
  TERInterface* ter = g_Mission.ter;
  if (ter && ter->terFindTerrain(b.missionMap) < 0) {
    const char* first = ter->terGetTerrainName(0);
    shellPrintf("...dogfight: the terrain \"%s\" is not installed; flying over %s.", b.missionMap, first ? first : "none");
    strCopy(b.missionMap, first ? first : "", sizeof b.missionMap);
  }
  MissionHeaderClass& h = m_Data.m_Header;
  strCopy(h.m_MissionMap, b.missionMap, sizeof h.m_MissionMap);
  // Only the header's copy is put in capitals; the block keeps the name as it was given.
  strUpper(h.m_MissionMap);
  m_World.LoadTerrainTargets(h.m_MissionMap);
}

// Picks the point the players spawn around: a random start position from the terrain's file, else
// a random target area, else 0, 0. Only a player without a host's block draws one; the others take
// the centre from the block and so meet at the same place.
void NetduelControlClass::DrawCentre() {
  DogfightSessionBlock& b = m_Block;
  b.centre[0] = b.centre[1] = 0;
  const TerrainInfo* info = g_Mission.ter ? g_Mission.ter->terGetTerrainInfo(nullptr) : nullptr;
  if (info && info->dataFiles[0][0]) {
    IniFileClass terrain(info->dataFiles[0], 0, 0, 0xF000);
    int count = 0;
    char key[32], text[64];
    for (;; ++count) {
      // The count stops at the first missing or empty key, so positions listed after a gap in the
      // numbers are not drawn.
      std::snprintf(key, sizeof key, "Position%03d", count + 1);
      if (!terrain.GetString("StartPosition", key, "", text, sizeof text) || !text[0]) break;
    }
    if (count > 0) {
      // With four positions a draw of 2.6 gives k = 2 and the key Position003; the min covers a
      // draw equal to the count.
      int k = std::min(count - 1, int(draw(float(count))));
      std::snprintf(key, sizeof key, "Position%03d", k + 1);
      terrain.GetString("StartPosition", key, "", text, sizeof text);
      double x = 0, y = 0;
      if (std::sscanf(text, "%lf,%lf", &x, &y) == 2 && std::isfinite(x) && std::isfinite(y)) {
        b.centre[0] = float(x);
        b.centre[1] = float(y);
        return;
      }
    }
  }
  const int areas = m_World.GetTargetAreaCount();
  if (areas <= 0) return;
  PositionClass p{};
  if (msnGetTargetAreaPosition(std::min(areas - 1, int(draw(float(areas)))), &p)) {
    b.centre[0] = float(p.x);
    b.centre[1] = float(p.y);
  }
}

// Reads the block held by the network layer and returns whether it is marked ready. The buffer
// starts as zeros, so a call that copies nothing reads as not ready. out is overwritten in both
// cases, and m_Net must not be null.
int NetduelControlClass::HostBlock(DogfightSessionBlock* out) {
  // The layer copies out the block of the length it was set with, whoever set it.
  std::vector<uint8_t> room(8192);
  m_Net->netGetSessionData(room.data());
  std::memcpy(out, room.data(), sizeof *out);
  return out->ready != 0;
}

// Prepares the mission from the session block, whoever supplied it. A host sets an unready block,
// fills it, marks it ready and sends it; a client polls for the ready one. From the header onwards
// both take the same path and read the settings from m_Block alone.
void NetduelControlClass::msnPrepareMission(ModeParameterBlock* parameters) {
  MissionControlClass::msnPrepareMission(parameters);
  m_Data.m_Header.m_Mode = MISSION_MODE_DOGFIGHT;
  // The mission data points into this object, so m_Block is filled in place and has to live as
  // long as m_Data is used.
  m_Data.m_ModeData = &m_Block;
  // Paired with dirPop at the end; a return added in between would leave the program in the data
  // folder.
  dirPush();
  EnterDataFolder();
  // Stays 0 until the options are read, the map settled and the centre drawn, so a client that
  // sees the block early goes on waiting.
  m_Block.ready = 0;
  // A player count of 0 means there is no session to join, and the player then prepares as a host
  // does.
  const bool client = m_Net && m_Net->netGetPlayerCount() > 0 && !m_Net->netIsHost();
  bool received = false;
  if (client) {
    DogfightSessionBlock got{};
    // A host's block that came already (the lobby set one) is kept, not overwritten; else the
    // layer takes the host's only once this one is set.
    received = HostBlock(&got);
    if (!received) m_Net->netSetSessionData(int(sizeof m_Block), &m_Block);
    // Blocks the caller for about m_WaitRounds times m_WaitMs at most: 50 rounds of 100 ms would
    // make 5 seconds. It ends at the first ready block.
    for (int round = 0; round < m_WaitRounds && !received; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(m_WaitMs));
      received = HostBlock(&got);
    }
    if (received) {
      m_Block = got;
      sanitise(m_Block);
      m_HostData = 1;
      TakeMap();
    } else {
      shellPrintf("...dogfight: no settings came from the host; flying with this player's own.");
    }
  }
  if (!received) {
    if (m_Net && !client) m_Net->netSetSessionData(int(sizeof m_Block), &m_Block);
    ReadHostOptions();
    TakeMap();
    DrawCentre();
    m_Block.ready = 1;
    if (m_Net && !client) m_Net->netSendSessionData(&m_Block);
  }
  MissionHeaderClass& h = m_Data.m_Header;
  h.m_StartTime = m_Block.startTime;
  // Only the year can be chosen: the date is the first of January, and a year of 0 or less becomes
  // 1.
  h.m_StartDate = DateClass().Set(m_Block.missionYear > 0 ? m_Block.missionYear : 1, 1, 1);
  m_Data.m_ContrailAlt = m_Block.contrailAlt;
  m_Data.m_Generated = m_Data.m_AdjustBaseWaypoint = m_Data.m_AdjustStartPosition = m_Data.m_AdjustOther = 1;
  m_World.SetMissionDate(h.m_StartDate);
  // The block's 1 to 5 become 0 to 4, so 3 is stored as 2; a 0 left by sanitise is stored as 0
  // too.
  m_Data.m_WeatherType = std::clamp<int>(m_Block.weatherType, 1, kWeatherWords) - 1;
  h.m_PlayerNationId = -1;
  m_PlayerNation = nullptr;
  m_PlayerSide = g_Mission.friendly;
  BuildPlayerFlight();
  m_Data.m_AdjustBaseWaypoint = m_Data.m_AdjustStartPosition = 1;
  m_Data.m_AdjustOther = 0;
  m_Data.m_PlayerFlight = m_Data.m_PlayerPosition = 0;
  if (m_Net) {
    m_Net->netSetPlayerSide(-1);
    m_Net->netGetSessionName(m_Data.m_Name, sizeof m_Data.m_Name);
  }
  if (!m_Data.m_Name[0]) strCopy(m_Data.m_Name, "Dogfight", sizeof m_Data.m_Name);
  dirPop();
}

// Makes a flight of one aircraft with one waypoint. Its position and heading are provisional, as
// Spawn writes new ones before the start and at each respawn. The other methods fetch it as
// GetAircraftMission(0), so it has to stay the first flight.
void NetduelControlClass::BuildPlayerFlight() {
  auto* f = new AircraftMissionClass;
  InitAircraftMission(f);
  f->m_Alignment = m_PlayerSide;
  f->m_Nation = 0;
  f->m_AircraftType = 0;
  f->m_MissionType = kDogfightMissionType;
  f->m_TargetArea = f->m_HomeArea = f->m_LandingArea = -1;
  f->m_Position = PositionClass(m_Block.centre[0], m_Block.centre[1], m_Block.minHeight);
  f->m_Heading = draw(kTwoPi);
  f->m_RandomChance = 100;
  f->m_Size = 1;
  f->m_WaypointCount = 1;
  f->m_Waypoints[0].m_Position = f->m_Position;
  f->m_Waypoints[0].m_Size = 100.0f;
  f->m_AmmoPercent = f->m_FuelPercent = 100;
  f->m_TracerMixRatio = 6;
  InitAircraftMissionAircraft(f);
  m_Data.m_Flights.Append(f);
  m_Data.m_AircraftType = f->m_AircraftType;
}

// A higher rating starts lower, and the result is held to the height band. With heights 1000 and
// 1200, rating 30 and deviation 20, z is 1000 + 100 - 60 + 20 = 1060; rating 90 without deviation
// gives 920, which is raised to 1000. The upper limit is tested last and wins if the two are
// swapped.
float NetduelControlClass::SpawnAltitude(const DogfightSessionBlock& b, int rating, float deviation) {
  float z = b.minHeight + 100.0f - (b.maxHeight - b.minHeight) * float(rating) * 0.01f + deviation;
  if (z <= b.minHeight) z = b.minHeight;
  if (z >= b.maxHeight) z = b.maxHeight;
  return z;
}

// Rebuilds the stores at each spawn, so nothing used up in the last life is missing. A known type
// gets its default loadout and then loses what the rules forbid: with a loadout option of 0 only
// gun pods remain. Without a type the stations stay empty.
void NetduelControlClass::ArmEntry(AircraftMissionClass* f, const AircraftTypeInfo* type) {
  LoadoutStationClass empty{-1, -1, 0, 0};
  for (LoadoutStationClass& s : f->m_Stations) s = empty;
  auto* weapons = static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes);
  // Returns -1 and leaves flags untouched when the station has no known weapon, which is why the
  // caller sets flags to 0 first.
  auto kindOf = [&](int weapon, uint32_t* flags) {
    WeaponTypeRecord* w = nullptr;
    if (!weapons || weapon < 0 || !weapons->GetType(weapon, &w) || !w) return -1;
    *flags = w->typeFlags;
    return int(w->storeKind);
  };
  if (type) {
    SetDefaultLoadout(f);
    // A dogfight is fought with the guns, and with air-combat missiles when the host allows them.
    for (LoadoutStationClass& s : f->m_Stations) {
      uint32_t flags = 0;
      const int kind = kindOf(s.m_WeaponType, &flags);
      bool keep = kind == STORE_GUN_POD || (m_Block.loadout && kind == STORE_MISSILE && (flags & WEAPON_FLAG_AIR_COMBAT));
      if (!keep) s = empty;
    }
  }
  // The entry needs the filtered list as well, because Respawn creates the aircraft from the entry
  // and not from the flight.
  f->m_Aircraft[0].SetStations(f->m_Stations);
}

// Prepares the flight's entry for the next start but creates no object: msnStartMission leaves
// that to the core, and Respawn passes the entry to msnCreateObject.
void NetduelControlClass::Spawn() {
  AircraftMissionClass* f = GetAircraftMission(0);
  if (!f) return;
  MissionAircraftEntry& e = f->m_Aircraft[0];
  AircraftTypeInfo* type = nullptr;
  if (g_Mission.aircraftTypes) g_Mission.aircraftTypes->GetType(f->m_AircraftType, &type);
  // 1. The entry.
  e.typeIndex = f->m_AircraftType;
  f->m_Speed = type ? type->flightControl.cruiseSpeed : f->m_Speed;
  e.forwardSpeed = f->m_Speed;
  f->m_Waypoints[0].m_Type = kWaypointAttackObject;
  f->m_Waypoints[0].m_Position.z = (m_Block.minHeight + m_Block.maxHeight) / 2;
  // The core's start takes the flight's speed from the waypoint it starts at: without it the
  // aircraft would start standing still in the air.
  f->m_Waypoints[0].m_Speed = f->m_Speed;
  e.flags = g_Mission.friendly | g_Mission.flags.targetable | g_Mission.flags.air;
  e.textureSet = f->m_TextureSet;
  e.textureKey[0] = f->m_NationalMarking;
  e.textureKey[1] = f->m_Squadron;
  e.textureKey[2] = f->m_AircraftNumber;
  e.textureKey[3] = f->m_KillMarking;
  PilotRecordClass pilot;
  if (pltReadRecordHeader(&pilot)) e.values[0] = pilot.m_Rank;
  if (m_Net) m_Net->netGetPlayerName(f->m_Name, sizeof f->m_Name);
  // 2. The stores.
  ArmEntry(f, type);
  // 3. Points per kill: a weaker type scores more.
  const int rating = type ? type->mission.combatRating : 0;
  // A rating of 50 gives 2.0, so a kill worth 100 scores 200; a rating of 0 gives no points. The
  // rating is that of the player's own type, and the factor outlasts his loss, so a kill reported
  // while he waits still scores.
  m_ScoreFactor = rating > 0 ? 100.0f / float(rating) : 0.0f;
  // 4. D from the centre, flying towards it.
  const float h = draw(kTwoPi);
  // With the centre at 0, 0 and a distance of 10000, a heading of 0 starts the aircraft at 0,
  // -10000 and a quarter turn starts it at -10000, 0.
  const double d = m_Block.respawnDistance;
  const double x = m_Block.centre[0] - d * std::sin(h), y = m_Block.centre[1] - d * std::cos(h);
  const float z = SpawnAltitude(m_Block, rating, draw(m_Block.heightDeviation));
  e.position[0] = x;
  e.position[1] = y;
  e.position[2] = z;
  e.heading = h;
  f->m_Position = PositionClass(x, y, z);
  f->m_Heading = h;
  shellPrintf("...dogfight: spawn at %.0f, %.0f, %.0f heading %.2f degrees.", x, y, double(z), double(h) * 57.29578);
}

int NetduelControlClass::msnStartMission() {
  // The others may bring types this player doesn't fly, so the whole list is marked and not only
  // his own.
  if (g_Mission.aircraftTypes)
    for (int i = 0; i < g_Mission.aircraftTypes->GetCount(); ++i) g_Mission.aircraftTypes->MarkUsed(i);
  // A client without a confirmed host block tries once more, without waiting. This must come
  // before Spawn, which takes the centre, distance, heights and loadout rule from m_Block.
  if (m_Net && !m_HostData && !m_Net->netIsHost() && m_Net->netGetPlayerCount() > 0) {
    DogfightSessionBlock got{};
    if (HostBlock(&got)) {
      m_Block = got;
      sanitise(m_Block);
      m_HostData = 1;
    }
  }
  if (m_Net) m_Net->netBeginFlight();
  // msnUpdate counts this down, so object sync is switched on in the second update: 2 becomes 1,
  // then 0.
  m_SyncCountdown = 2;
  Spawn();
  if (!MissionControlClass::msnStartMission()) return 0;
  // The id is known only once the core has started the mission; a failed start returns before
  // this.
  if (m_Net) m_Net->netSetPlayerObject(msnGetPlayerObjectId());
  return 1;
}

void NetduelControlClass::msnBeginMission() {
  mpSetLocalPlayerValue(MP_STATUS_FLYING);
  // The base that msnEndMission subtracts to find what this flight added.
  mpGetLocalPlayerStatus(&m_AtBegin);
  m_PreviousAircraft = m_Killer = -1;
  m_Ejected = 0;
  if (g_Mission.txt) g_Mission.txt->txtLoadTextFile(kTexts);
  MissionControlClass::msnBeginMission();
}

// While the player flies, m_PreviousAircraft is his present aircraft, as msnUpdate copies the id;
// after a loss it is the wreck. Respawn thus clears the wreck, and msnEndMission whichever of the
// two is left. Resetting the id makes a second call do nothing.
void NetduelControlClass::RemovePreviousAircraft() {
  if (m_PreviousAircraft == -1) return;
  if (auto* damage = msnObjectInterface<ObjectDamageClass>(m_PreviousAircraft, OBJECT_KIND_DAMAGE)) damage->MarkRemoved();
  if (m_Net) m_Net->netRemoveObject(m_PreviousAircraft);
  m_PreviousAircraft = -1;
}

void NetduelControlClass::msnEndMission() {
  RemovePreviousAircraft();
  MissionControlClass::msnEndMission();
  // The session's debrief, with the score table and chat, instead of the single mission's.
  msnSetNextScreen(kDebriefScreen);
  if (m_Net) m_Net->netEndFlight();
  MpPlayerStatus now;
  mpGetLocalPlayerStatus(&now);
  if (pltHasCurrentPilotFile()) {
    PilotRecordClass r;
    pltLoadRecord(&r);
    // This flight's share: the lobby's table keeps counting over reflies, the career must not.
    const int kills = now.kills - m_AtBegin.kills, losses = now.losses - m_AtBegin.losses;
    // A score of 700 now against 400 at the start adds 300 to the career.
    const int score = now.score - m_AtBegin.score;
    r.m_AirKills = int16_t(r.m_AirKills + kills);
    r.m_NotReturned = int16_t(r.m_NotReturned + losses);
    r.m_TotalScore += score;
    r.m_CareerScore += score;
    // 50 seconds on record and a flight of 200 make 250: 10 stay and 4 minutes are carried. 58
    // minutes then become 62, one more hour and 2 minutes.
    int seconds = r.m_Seconds + int(GetPlayerFlightTime()), minutes = r.m_Minutes + seconds / 60;
    r.m_Seconds = int16_t(seconds % 60);
    r.m_Hours = int16_t(r.m_Hours + minutes / 60);
    r.m_Minutes = int16_t(minutes % 60);
    AircraftMissionClass* f = GetAircraftMission(0);
    const char* name = f && g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetName(f->m_AircraftType) : nullptr;
    if (name) strCopy(r.m_LastAircraft, name, sizeof r.m_LastAircraft);
    pltSaveRecord(&r);
  }
  // Moves the base on, so ending again without a new start doesn't add the same kills, losses and
  // score twice.
  m_AtBegin = now;
  if (g_Mission.txt) g_Mission.txt->txtUnloadTextFile(kTexts);
}

// Returns the local id, or -1 for whatever isn't made here. An aircraft is made by the core and
// then announced to the peers, a missile is only announced, a flight group goes to the core alone,
// and other classes are refused.
int NetduelControlClass::msnCreateObject(int classId, int groupId, void* record) {
  const ObjectClassIds& ids = g_Mission.ids;
  // Without the second test a request for class -1 would match a class whose own id is -1.
  if (classId == ids.jetbody && classId != -1) {
    if (m_Net) m_Net->netUpdate();
    const int id = MissionControlClass::msnCreateObject(classId, groupId, record);
    if (m_Net) m_Net->netUpdate();
    if (id == -1 || !m_Net || !record) return id;
    // Changed in a copy, because the record may be the flight's own entry, as in Respawn, and that
    // must keep its friendly flags and type index.
    AircraftCreationRecord copy = *static_cast<const AircraftCreationRecord*>(record);
    // The others see an enemy the network drives, by the type's name (their lists may differ).
    copy.flags = (copy.flags & ~g_Mission.friendly) | g_Mission.flags.asleep | g_Mission.enemy | g_Mission.flags.targetable;
    copy.textureSet = 0;
    std::memset(copy.textureKey, 0, sizeof copy.textureKey);
    const char* name = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetName(copy.typeIndex) : nullptr;
    if (name) {
      strCopy(copy.typeName, name, sizeof copy.typeName);
      // The index is withdrawn only when a name replaces it; without a name it is sent as it is.
      copy.typeIndex = -1;
    }
    // A pointer has no meaning in another program's memory.
    copy.creatorData = nullptr;
    m_Net->netCreateRemoteObject(classId, 0, id, int(sizeof copy), &copy);
    return id;
  }
  if (classId == ids.rocketunit && classId != -1) {
    if (m_Net && record) {
      const auto* missile = static_cast<const MissileCreationRecord*>(record);
      m_Net->netCreateRemoteObject(classId, 0, missile->sourceId, int(sizeof *missile), missile);
    }
    return -1;
  }
  // The player's flight group makes his aircraft; there are no ground objects in a dogfight.
  if (classId == ids.echelon && classId != -1) return MissionControlClass::msnCreateObject(classId, groupId, record);
  return -1;
}

namespace {
// The walk over the aircraft: what the callback draws with.
struct PlayerIconWalk : ObjectEnumerationRecord {
  // The callback is static and receives only the base record, so it reaches the mission and the
  // camera through these added fields.
  NetduelControlClass* manager;
  CameraClass* camera;
};
}  // namespace

// Without a motion interface there is no position and nothing is drawn; without an info interface
// the heading is 0. A null object is accepted, so msnDraw can pass a lookup's result directly.
void NetduelControlClass::DrawAircraftIcon(CameraClass* camera, BaseObjectClass* object, int icon) {
  void* motion = nullptr;
  void* info = nullptr;
  if (!object || !object->IsActive() || !object->GetInterface(OBJECT_KIND_MOTION, &motion) || !motion) return;
  object->GetInterface(OBJECT_KIND_INFO, &info);
  PositionClass at{};
  static_cast<ObjectMotionClass*>(motion)->GetPosition(&at);
  const float heading = info ? static_cast<ObjectInfoClass*>(info)->GetHeading() : 0.0f;
  // The map is a plan, as the core draws it: the icon at height 0.
  MapOverlay().DrawIcon(camera, PositionClass(at.x, at.y, 0), icon, m_Settings.map.mapIconSize, heading, true);
}

// The cast holds only because msnDraw passes a PlayerIconWalk. The player's own aircraft is
// skipped, as msnDraw draws it afterwards with the friendly icon.
int NetduelControlClass::DrawPlayerIcon(BaseObjectClass* object, ObjectEnumerationRecord* record) {
  auto* walk = static_cast<PlayerIconWalk*>(record);
  NetduelControlClass* self = walk->manager;
  const int id = object->GetID();
  if (id != self->msnGetPlayerObjectId() && self->IsNetworkPlayerAircraft(id))
    self->DrawAircraftIcon(walk->camera, object, ICON_ENEMY);
  return 0;
}

void NetduelControlClass::msnDraw() {
  MissionControlClass::msnDraw();
  GFXInterface* gfx = g_Mission.gfx;
  CameraClass* camera = gfx ? gfx->gfxGetCurrentCamera() : nullptr;
  OBJInterface* obj = g_Mission.obj;
  if (!camera || !obj) return;
  // Every player is seen on the map, whatever the sensors know of him.
  PlayerIconWalk walk{};
  walk.mode = 0;
  walk.groupId = g_Mission.ids.aircraftGroup;
  walk.callback = &NetduelControlClass::DrawPlayerIcon;
  walk.manager = this;
  walk.camera = camera;
  obj->objEnumerateObjects(0, 1, &walk);
  if (const int own = msnGetPlayerObjectId(); own != -1)
    DrawAircraftIcon(camera, obj->objGetObject(own), ICON_FRIENDLY);
}

// Player id 0 means that no player flies the object; without a network the answer is 0 as well.
int NetduelControlClass::IsNetworkPlayerAircraft(int objectId) {
  return objectId != -1 && m_Net && m_Net->netGetObjectPlayerId(objectId) != 0 ? 1 : 0;
}

void NetduelControlClass::PlayerName(int objectId, char* buffer, int size) {
  buffer[0] = 0;
  const PlayerInfoRecord* p = m_Net ? m_Net->netGetObjectPlayer(objectId) : nullptr;
  if (p) strCopy(buffer, p->name, size);
}

// Adds one kill and its points to the session status and sends it. Fractions are cut off: 100
// points at a factor of 3.33 add 333. Nothing is counted if the status can't be read.
void NetduelControlClass::ScoreKill(int value) {
  MpPlayerStatus s;
  if (!mpGetLocalPlayerStatus(&s)) return;
  ++s.kills;
  s.score += int16_t(float(value) * m_ScoreFactor);
  mpSendLocalPlayerStatus(s);
  shellPrintf("...dogfight: a kill, %d in the session, score %d.", int(s.kills), int(s.score));
}

// Only the program that flies an aircraft decides that it was shot down: a copy at the killer's
// never learns it, so the killer's program hears it from here and counts its kill.
void NetduelControlClass::TellKiller(int killerId, int lostId) {
  if (!m_Net) return;
  NetObjectOwner killer{0, -1}, victim{0, -1};
  if (!m_Net->netGetObjectOwner(killerId, &killer)) return;
  m_Net->netGetObjectOwner(lostId, &victim);
  // Object ids differ between programs, so each aircraft is named by its owner and the owner's id
  // for it. OnGameMessage reads the four numbers in this same order.
  int32_t body[4] = {killer.ownerId, killer.ownerObjectId, victim.ownerId, victim.ownerObjectId};
  static_assert(sizeof body == MP_MESSAGE_PLAYER_KILLED_BYTES);
  m_Net->netBroadcastMessage(MP_MESSAGE_PLAYER_KILLED, int(sizeof body), body);
}

// Turns a loss into the wait for a respawn. Clearing the player's object id makes one loss count
// once: later events and the check in msnUpdate no longer find an aircraft of his own.
void NetduelControlClass::LosePlayerAircraft() {
  // Kept here because the id is cleared below, while TellKiller still needs it.
  const int lost = msnGetPlayerObjectId();
  MpPlayerStatus s;
  mpGetLocalPlayerStatus(&s);
  s.status = MP_STATUS_SHOT_DOWN;
  // Ejecting adds no loss, and its branch below reports no kill to anyone either.
  if (!m_Ejected) ++s.losses;
  mpSendLocalPlayerStatus(s);
  if (auto* damage = msnObjectInterface<ObjectDamageClass>(msnGetPlayerObjectId(), OBJECT_KIND_DAMAGE)) {
    // A killer named by the aircraft's damage goes before the one noted from events; -1 leaves the
    // noted one.
    const int last = damage->GetKillerID();
    if (last != -1) m_Killer = last;
  }
  if (m_Net) m_Net->netSetPlayerObject(-1);
  SetPlayerObjectId(-1);
  m_RespawnTimer = float(m_Block.respawnTime);
  if (m_Ejected) m_RespawnTimer = std::min(m_RespawnTimer, kEjectionRespawnCap);
  // Differs from the first number to come, so ShowCountdown doesn't take it for a repeat.
  m_LastSecond = -1;
  char own[64] = {}, killer[64] = {}, line[256] = {};
  if (m_Net) m_Net->netGetPlayerName(own, sizeof own);
  const char* text = nullptr;
  if (m_Ejected) {
    std::snprintf(line, sizeof line, "%s has ejected!", own);
  } else if (!IsNetworkPlayerAircraft(m_Killer)) {
    // Reached when no player's aircraft is behind the loss, such as a crash: the line names only
    // the pilot, and no kill is reported.
    text = g_Mission.txt ? g_Mission.txt->txtGetTextByIndex(kTexts, kTextShotDown) : nullptr;
    if (!text || !strFormatChecked(line, sizeof line, text, "s", own)) std::snprintf(line, sizeof line, "%s was shot down!", own);
  } else {
    PlayerName(m_Killer, killer, sizeof killer);
    text = g_Mission.txt ? g_Mission.txt->txtGetTextByIndex(kTexts, kTextShotDownBy) : nullptr;
    if (!text || !strFormatChecked(line, sizeof line, text, "ss", own, killer))
      std::snprintf(line, sizeof line, "%s was shot down by %s!", own, killer);
    TellKiller(m_Killer, lost);
  }
  if (m_Net) m_Net->netAddLocalChatLine(line);
  shellPrintf("...dogfight: %s", line);
  // Both are cleared after use, or the next loss would inherit this killer or count as an
  // ejection.
  m_Killer = -1;
  m_Ejected = 0;
}

// Speaks only when the rounded-up second changes, so 29.4 seconds count as 30. From 30 the player
// is shown 30, 20, 10, then 9, 8 and so on.
void NetduelControlClass::ShowCountdown() {
  const int whole = int(std::ceil(m_RespawnTimer));
  if (whole == m_LastSecond) return;
  m_LastSecond = whole;
  if (!(whole < 11 || whole % 10 == 0) || !g_Mission.msg) return;
  const char* text = g_Mission.txt ? g_Mission.txt->txtGetTextByIndex(kTexts, kTextRespawn) : nullptr;
  char line[128];
  if (!text || !strFormatChecked(line, sizeof line, text, "d", whole))
    std::snprintf(line, sizeof line, "Back in the air in %d seconds", whole);
  g_Mission.msg->msgAddMessage("%s", line);
}

// Creates through this class's msnCreateObject, so the peers get the new aircraft too. If that
// fails, the player's id stays -1 and the timer is 0, so the next running update tries again.
void NetduelControlClass::Respawn() {
  RemovePreviousAircraft();
  Spawn();
  AircraftMissionClass* f = GetAircraftMission(0);
  const int id = f ? msnCreateObject(g_Mission.ids.jetbody, g_Mission.ids.aircraftGroup, &f->m_Aircraft[0]) : -1;
  if (id != -1) {
    SetPlayerObjectId(id);
    // The flight follows the object manager's player: the new aircraft is the one flown.
    if (g_Mission.obj) g_Mission.obj->objSetPlayerObjectID(id);
    if (m_Net) m_Net->netSetPlayerObject(id);
    mpSetLocalPlayerValue(MP_STATUS_FLYING);
    shellPrintf("...dogfight: back in the air as object %d.", id);
  }
  m_Killer = -1;
  m_RespawnTimer = 0;
}

// Network and chat are served even when the mission isn't running. The rest needs a positive dt,
// and the test as written also turns away NaN.
void NetduelControlClass::msnUpdate(float dt) {
  if (m_SyncCountdown > 0 && --m_SyncCountdown == 0 && m_Net) m_Net->netEnableObjectSync();
  if (m_Net) m_Net->netUpdate();
  mpShowChatMessages();
  if (!IsRunning() || !(dt > 0)) return;
  AdvanceFlightClocks(dt);
  OBJInterface* obj = g_Mission.obj;
  const int own = msnGetPlayerObjectId();
  BaseObjectClass* player = own != -1 && obj ? obj->objGetObject(own) : nullptr;
  m_World.UpdateTargetAreaActivation(dt);
  // Catches a loss that no event reported: the object is gone, inactive or no longer the object
  // manager's player.
  if (own != -1 && (!player || !player->IsActive() || !obj || obj->objGetPlayerObjectID() != own)) LosePlayerAircraft();
  // Asked afresh, since LosePlayerAircraft may just have cleared the id while own keeps the old
  // one.
  if (msnGetPlayerObjectId() == -1) {
    m_RespawnTimer -= dt;
    ShowCountdown();
    if (m_RespawnTimer < 0) Respawn();
  }
  if (msnGetPlayerObjectId() != -1) {
    // Remembered for RemovePreviousAircraft. After a loss the id is dropped once the wreck is gone
    // or inactive, so a stale id is not removed later.
    m_PreviousAircraft = msnGetPlayerObjectId();
  } else if (m_PreviousAircraft != -1) {
    BaseObjectClass* previous = obj ? obj->objGetObject(m_PreviousAircraft) : nullptr;
    if (!previous || !previous->IsActive()) m_PreviousAircraft = -1;
  }
}

void NetduelControlClass::msnUpdateEventLogEntry(int index, const MissionEventRecord* record) {
  // The burst's end goes to the replicas as its start did.
  mpForwardGunBurst(record);
  MissionControlClass::msnUpdateEventLogEntry(index, record);
}

int NetduelControlClass::msnCreateUngroupedObject(int classId, void* record) { return msnCreateObject(classId, 0, record); }

void NetduelControlClass::msnRemoveObject(int objectId) {
  if (m_Net) m_Net->netRemoveObject(objectId);
  MissionControlClass::msnRemoveObject(objectId);
}

// Appends a copy and returns its index, or -1 when the log is absent or full; the event is then
// dropped.
int NetduelControlClass::LogOwnEvent(const MissionEventRecord* record) {
  MissionStatusClass& s = m_Status;
  if (!s.m_Events || s.m_EventCount >= s.m_EventCapacity) return -1;
  MissionEventRecord& r = s.m_Events[s.m_EventCount];
  r = *record;
  // The object id changes with each respawn, so the pilot's acts are filed under 0 whichever
  // aircraft he flew.
  r.actorId = 0;
  r.time = msnGetMissionTime();
  return s.m_EventCount++;
}

// Acts on an event first and logs it last, and only if the player's present aircraft did it. actor
// is worked out before the switch, so an ejection is still logged after LosePlayerAircraft has
// cleared the id.
int NetduelControlClass::msnAddEventLogEntry(const MissionEventRecord* record) {
  if (!record || record->kind < MISSION_EVENT_DESTROYED || record->kind > MISSION_EVENT_MISSILE_HIT) return -1;
  const int own = msnGetPlayerObjectId();
  const bool actor = own != -1 && record->actorId == own;
  const bool victim = own != -1 && record->objectId == own;
  // Only events that began here are sent on; one taken from a peer must not be sent again.
  const bool localOrigin = record->value16 != 0;
  switch (record->kind) {
    case MISSION_EVENT_DESTROYED:
      if (victim) {
        // Set before the call, because LosePlayerAircraft reads m_Killer and then resets it.
        m_Killer = record->actorId;
        LosePlayerAircraft();
        return -1;
      }
      if (actor) ScoreKill(kAirKillPoints);
      break;
    case MISSION_EVENT_TARGET_DESTROYED:
      if (localOrigin && m_Net) {
        NetObjectOwner attacker{0, -1};
        m_Net->netGetObjectOwner(record->actorId, &attacker);
        int32_t body[4] = {record->objectId, record->value, attacker.ownerId, attacker.ownerObjectId};
        m_Net->netBroadcastMessage(MP_MESSAGE_TARGET_DESTROYED, int(sizeof body), body);
      }
      return -1;
    case MISSION_EVENT_LEFT_AIRCRAFT:
    case MISSION_EVENT_AIRCRAFT_LOST:
      if (!actor) return -1;
      if (record->kind == MISSION_EVENT_LEFT_AIRCRAFT)
        m_Ejected = 1;
      else
        m_Killer = record->value;
      LosePlayerAircraft();
      break;
    case MISSION_EVENT_GUN_BURST:
    case MISSION_EVENT_MISSILE_LAUNCH:
      if (localOrigin && m_Net) {
        if (record->kind == MISSION_EVENT_GUN_BURST) {
          mpForwardGunBurst(record);
        } else {
          NetObjectOwner second{0, -1};
          m_Net->netGetObjectOwner(record->objectId, &second);
          // The value is cut to 16 bits with its sign, so 65535 goes out as -1. The second object
          // is named through its owner, as the local id means nothing to the peers.
          int32_t body[3] = {int32_t(int16_t(record->value)), second.ownerId, second.ownerObjectId};
          m_Net->netSendObjectMessage(record->actorId, MP_OBJECT_MESSAGE_MISSILE_LAUNCH, int(sizeof body), body);
        }
      }
      break;
    case MISSION_EVENT_ROUND_HIT:
    case MISSION_EVENT_MISSILE_HIT:
      if (victim) {
        // If the aircraft goes down later and nothing names a killer, the last one to hit it gets
        // the credit.
        m_Killer = record->actorId;
        return -1;
      }
      break;
    default:
      return -1;
  }
  return actor ? LogOwnEvent(record) : -1;
}

void NetduelControlClass::OnGameMessage(int messageId, const void* data) {
  if (!data) return;
  if (messageId == MP_MESSAGE_PLAYER_KILLED) {
    int32_t v[4];
    // Copied rather than cast, as data may not be aligned for 32-bit numbers.
    std::memcpy(v, data, sizeof v);
    NetObjectOwner killer{v[0], v[1]}, victim{v[2], v[3]};
    // Only the killer's own program counts it, even when his aircraft went down meanwhile, and
    // only as the victim's own program tells it: any other peer could make up kills.
    if (!IsRunning() || !m_Net || killer.ownerId != m_Net->netGetLocalPlayerId()) return;
    if (victim.ownerId == 0 || victim.ownerId != m_Net->netGetMessageSender()) {
      shellPrintf("...dogfight: a kill of player %d's aircraft named by player %d; ignored.", victim.ownerId,
                  m_Net->netGetMessageSender());
      return;
    }
    MissionEventRecord e{};
    e.kind = MISSION_EVENT_DESTROYED;
    e.count = 1;
    e.actorId = m_Net->netGetLocalObjectId(&killer);
    e.objectId = m_Net->netGetLocalObjectId(&victim);
    e.value = -1;
    e.further[0] = e.further[1] = -1;
    // Counted directly, since msnAddEventLogEntry would not take it as this player's act while he
    // waits for a respawn or flies another aircraft.
    ScoreKill(kAirKillPoints);
    LogOwnEvent(&e);
  } else if (messageId == MP_MESSAGE_FLIGHT_STATUS) {
    int32_t v[3];
    std::memcpy(v, data, sizeof v);
    msnSetFlightStatus(v[0], v[1], v[2]);
  } else if (messageId == MP_MESSAGE_TARGET_DESTROYED) {
    int32_t v[4];
    std::memcpy(v, data, sizeof v);
    NetObjectOwner attacker{v[2], v[3]};
    const int local = m_Net ? m_Net->netGetLocalObjectId(&attacker) : -1;
    // The huge damage brings the target down here too, whatever this copy had suffered before.
    msnDamageTarget(v[0], 1.0e9f, local, -1);
    MissionEventRecord e{};
    e.kind = MISSION_EVENT_TARGET_DESTROYED;
    e.mergeFlag = 0;
    e.count = 1;
    e.actorId = local;
    e.objectId = v[0];
    e.value = v[1];
    e.further[0] = e.further[1] = -1;
    // value16 is still 0 from e{}, so the event isn't taken as local and broadcast again;
    // otherwise the peers would pass it round without end.
    msnAddEventLogEntry(&e);
  }
}
