// The mission manager's lifecycle and the base behaviour of every MSN operation. Operations
// whose work belongs to the mission's run, its radio, its screens, its scoring or the mission
// world's targets answer their "none" value here (0, -1, null or nothing) until that code comes.
#include "MissionControl.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "MissionGlobals.h"
#include "MissionIni.h"
#include "MissionWords.h"
#include "Objectives.h"
#include "PilotRecord.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/gfx.h"
#include "interfaces/mmg.h"
#include "interfaces/obj.h"
#include "interfaces/opt.h"
#include "interfaces/snd.h"
#include "interfaces/ter.h"
#include "shell/Switches.h"

namespace {

// Gives back an interface and clears the caller's own pointer, which is why it is taken by
// reference. A second call for the same pointer then finds null and does nothing. The optional
// result receives what shellReleaseInterface answered.
template <class T>
void release(const char* tag, T*& p, int* result = nullptr) {
  // An interface not held releases nothing and answers 0.
  if (!p) {
    if (result) *result = 0;
    return;
  }
  int r = shellReleaseInterface(tag, &p);
  if (result) *result = r;
  p = nullptr;
}

// A null text is written as an empty string, so the caller does not go on to show what its buffer
// held before.
void copyText(char* buffer, int size, const char* text) {
  if (buffer && size > 0) strCopy(buffer, text ? text : "", size);
}

}  // namespace

// Members are constructed in the order in which the class declares them, whatever the order
// written here. A part's constructor may therefore use another part only if that one is declared
// earlier; keeping a reference for later is no problem.
MissionControlClass::MissionControlClass()
    : m_MissionSummary(*this, m_Data, m_World, m_SummaryTable, m_SquadronNames),
      m_Generator(*this, m_Data, m_World, m_Settings, m_Nations, m_Formations),
      m_MapOverlay(*this, m_Settings.map, m_World),
      m_Results(*this, m_Data, m_Status, m_World, m_Settings, m_Script),
      m_MissionRadio(*this, m_Data, m_Status, m_Settings, m_World, m_Nations),
      m_EventLog(*this, m_Status, m_Results),
      m_Sides(m_Nations),
      m_Targets(m_World, m_Sides) {
  // These are indices, for which 0 would mean the first item, so "none yet" has to be -1.
  m_Data.m_AircraftType = -1;
  m_Data.m_PlayerFlight = m_Data.m_PlayerPosition = -1;
  m_Data.m_CasControllerFlight = m_Data.m_FacFlight = -1;
  m_Data.m_GroundCallsign = m_Data.m_FacCallsign = m_Data.m_TaccCallsign = -1;
  m_Data.m_Header.m_PlayerNationId = -1;
  m_Status.m_EntryIndex = -1;
  m_Status.m_EventIndex = -1;
}

MissionControlClass::~MissionControlClass() {
  ResetMission();
  FreeMissionData();
  strFree(&m_AmbientSound);
  // The global is cleared only if it still refers to this object, so that destroying one manager
  // does not unhook another.
  if (g_Mission.manager == this) g_Mission.manager = nullptr;
}

// ---- lifecycle -------------------------------------------------------------------------------

void MissionControlClass::msnInit() {
  // The interfaces are fetched first, because the class ids, type lists and flag masks below are
  // all asked of OBJ.
  shellGetInterface("OBJ", &g_Mission.obj);
  shellGetInterface("TER", &g_Mission.ter);
  shellGetInterface("MMG", &g_Mission.mmg);
  shellGetInterface("TXT", &g_Mission.txt);
  shellGetInterface("SND", &g_Mission.snd);

  OBJInterface* obj = g_Mission.obj;
  ObjectClassIds& ids = g_Mission.ids;
  // What is learned from OBJ is cleared before the test for OBJ. Without that interface the ids
  // and masks stay 0 and the lists null, instead of keeping values from an earlier start.
  ids = ObjectClassIds{};
  g_Mission.aircraftTypes = nullptr;
  g_Mission.groundTypes = nullptr;
  g_Mission.missileTypes = g_Mission.bulletTypes = nullptr;
  g_Mission.friendly = g_Mission.enemy = g_Mission.neutral = g_Mission.sideMask = 0;
  g_Mission.flags = ObjectFlagMasks{};
  if (obj) {
    ids.jetbody = obj->objGetClassID("Jetbody");
    ids.landunit = obj->objGetClassID("Landunit");
    ids.vehicleunit = obj->objGetClassID("Vehicleunit");
    ids.shipunit = obj->objGetClassID("Shipunit");
    ids.echelon = obj->objGetClassID("Echelon");
    ids.marchline = obj->objGetClassID("Marchline");
    ids.rocketunit = obj->objGetClassID("Rocketunit");
    ids.aircraftGroup = obj->objGetGroupID("AircraftGroup");
    ids.landunitGroup = obj->objGetGroupID("LandunitGroup");
    ids.echelonGroup = obj->objGetGroupID("EchelonGroup");
    ids.marchlineGroup = obj->objGetGroupID("MarchlineGroup");
    ids.missileGroup = obj->objGetGroupID("MissileGroup");

    // objGetTypeList writes through an untyped pointer, so the aircraft and ground lists pass
    // through a local and are cast. It is set to null again in between, so that a call that writes
    // nothing cannot leave the aircraft list posing as the ground list.
    void* list = nullptr;
    obj->objGetTypeList(ids.jetbody, &list);
    g_Mission.aircraftTypes = static_cast<JetbodyTypeListClass*>(list);
    list = nullptr;
    obj->objGetTypeList(ids.landunit, &list);
    g_Mission.groundTypes = static_cast<LandunitTypeListClass*>(list);
    obj->objGetTypeList(obj->objGetClassID("Rocketunit"), &g_Mission.missileTypes);
    obj->objGetTypeList(obj->objGetClassID("Gunround"), &g_Mission.bulletTypes);

    g_Mission.friendly = obj->objGetNamedValue("FRIENDLY");
    g_Mission.enemy = obj->objGetNamedValue("ENEMY");
    g_Mission.neutral = obj->objGetNamedValue("NEUTRAL");
    // The union of the three side bits, with which the side can be cut out of an object's flags.
    g_Mission.sideMask = g_Mission.friendly | g_Mission.enemy | g_Mission.neutral;

    // Each row pairs a mask with the name OBJ knows it by, and one loop fills them all. A new flag
    // needs a field in ObjectFlagMasks and a row here, otherwise it stays 0.
    ObjectFlagMasks& f = g_Mission.flags;
    const struct {
      int32_t* mask;
      const char* name;
    } names[] = {{&f.air, "AIR"},
                 {&f.ground, "GROUND"},
                 {&f.missile, "MISSILE"},
                 {&f.detected, "DETECTED"},
                 {&f.identified, "IDENTIFIED"},
                 {&f.awake, "AWAKE"},
                 {&f.asleep, "ASLEEP"},
                 {&f.lead, "LEAD"},
                 {&f.formation, "FORMATION"},
                 {&f.netObject, "NETOBJECT"},
                 {&f.remoteObject, "REMOTEOBJECT"},
                 {&f.targetable, "TARGETABLE"},
                 {&f.playerLaunched, "PLAYERLAUNCHED"},
                 {&f.playerTarget, "PLAYERTARGET"},
                 {&f.playerObject, "PLAYEROBJECT"},
                 {&f.notRendered, "NOT_RENDERED"},
                 {&f.weaponInFlight, "WEAPON_IN_FLIGHT"}};
    for (const auto& n : names) *n.mask = obj->objGetNamedValue(n.name);
  }

  m_Settings.hasSpeech = 1;
  // The globals are set before the settings are read and the screen handlers made, so code reached
  // from those calls can already find the manager through g_Mission.
  g_Mission.manager = this;
  g_Mission.world = &m_World;
  g_Mission.squadronNames = &m_SquadronNames;
  g_Mission.nations = &m_Nations;
  // -1 means that no sound is loaded. msnCleanupMission tests the handle against it before
  // unloading.
  m_AmbientHandle = m_AmbientChannel = -1;
  strFree(&m_AmbientSound);
  ReadMissionControlIni();
  CreateScreenHandlers();
}

// Takes down what msnInit set up. The mission's own data and the screens go first, while the
// interfaces are still held, and the pointers other modules use are cleared last.
void MissionControlClass::msnExit() {
  FreeMissionData();
  m_AmbientHandle = m_AmbientChannel = -1;
  strFree(&m_AmbientSound);
  ResetMission();
  if (m_ModeIni) {
    delete m_ModeIni;
    m_ModeIni = nullptr;
  }
  m_Screens.Clear();
  // The interfaces are released in the reverse of the order in which msnInit fetched them, with
  // OBJ last.
  release("SND", g_Mission.snd);
  release("TXT", g_Mission.txt);
  release("MMG", g_Mission.mmg);
  release("TER", g_Mission.ter);
  release("OBJ", g_Mission.obj);
  // These lists were handed out by OBJ and not made here, so they are only forgotten, not deleted.
  // They must not be used once OBJ has been released.
  g_Mission.aircraftTypes = nullptr;
  g_Mission.groundTypes = nullptr;
  g_Mission.missileTypes = g_Mission.bulletTypes = nullptr;
  if (g_Mission.manager == this) {
    g_Mission.manager = nullptr;
    g_Mission.world = nullptr;
    g_Mission.squadronNames = nullptr;
    g_Mission.nations = nullptr;
  }
}

// Empties the pilot slots of a flight or ground group. With onlyPlain set, objects whose IsPilot
// answers nonzero are left alive for their owner; with 0 each pilot found is deleted. The loop
// variable is a reference to the slot, so setting it to null changes the unit itself.
void MissionControlClass::DeletePilots(UnitMissionClass* unit, int onlyPlain) {
  for (PilotSkillClass*& pilot : unit->m_Pilots) {
    // Roster pilots belong to the roster: only the flight's own skill objects are deleted, and
    // no pointer is left to either.
    if (pilot && (!onlyPlain || !pilot->IsPilot())) delete pilot;
    pilot = nullptr;
  }
}

// Brings the manager back to having no mission. It runs before a new mission is prepared as well
// as at exit and destruction, so it has to work on data that is already empty.
void MissionControlClass::ResetMission() {
  m_MissionSummary.Reset();
  // The pilots are deleted before the flights, because the flights hold the pointers to them and
  // DeleteAll would lose the plain skill objects.
  for (int ok = m_Data.m_Flights.First(); ok; ok = m_Data.m_Flights.Next())
    DeletePilots(static_cast<AircraftMissionClass*>(m_Data.m_Flights.GetCurrent()), 1);
  // The list hands out untyped items, so the element type has to be named here for the right
  // destructor to run.
  m_Data.m_Flights.DeleteAll<AircraftMissionClass>();
  for (int ok = m_Data.m_GroundGroups.First(); ok; ok = m_Data.m_GroundGroups.Next())
    DeletePilots(static_cast<GroundMissionClass*>(m_Data.m_GroundGroups.GetCurrent()), 1);
  m_Data.m_GroundGroups.DeleteAll<GroundMissionClass>();
  m_Data.m_PlayerWeapons.DeleteAll<PlayerWeaponStock>();
  // The entries and their objective evaluators are made and deleted by the mission's start and
  // clean-up; whatever is left is let go here.
  FreeStatusEntries();
  // The roster goes after the units' pilots: DeletePilots calls IsPilot on each pilot it finds,
  // and for a roster pilot that would read a freed object if the roster had been deleted first.
  m_Roster.DeleteAll();
  delete m_Snapshot;
  // Cleared after the delete so that the next reset does not delete the same snapshot again.
  m_Snapshot = nullptr;
  m_Script.Clear();
  m_Data.m_PlanValue = 0;
  // A zero in the first character makes the text empty; the rest of the buffer need not be
  // cleared.
  m_Data.m_TaccCallsignText[0] = 0;
  m_Data.m_UnitName[0] = 0;
}

int MissionControlClass::HasValidMission() const {
  // SeekIndex moves the list's cursor, so it is not const even though the flights themselves are
  // left alone. A caller that is walking m_Flights loses its place by calling this.
  auto& flights = const_cast<ListClass&>(m_Data.m_Flights);
  if (!flights.SeekIndex(m_Data.m_PlayerFlight)) return 0;
  auto* player = static_cast<AircraftMissionClass*>(flights.GetCurrent());
  // The player needs a flight with a known aircraft type and a seat inside it: a flight of size 4
  // accepts positions 0 to 3.
  return player && player->m_AircraftType >= 0 && m_Data.m_PlayerPosition >= 0 &&
         m_Data.m_PlayerPosition < player->m_Size;
}

uint32_t MissionControlClass::PickRandomSeed() {
  // KESH_RANDOM_SEED fixes the draws for a test or a bug report.
  if (const char* fixed = switchText(KeshSwitch::RandomSeed); fixed && *fixed)
    return static_cast<uint32_t>(std::strtoul(fixed, nullptr, 0));
  // The clock counts whole seconds, so two missions prepared within the same second get the same
  // seed.
  return static_cast<uint32_t>(std::time(nullptr));
}

void MissionControlClass::msnPrepareMission(ModeParameterBlock*) {
  // Old flights, groups and pilots go before the new values are set, as ResetMission also clears
  // some of the same fields.
  ResetMission();
  m_Data.m_Generated = 1;
  m_Data.m_AdjustBaseWaypoint = m_Data.m_AdjustStartPosition = 1;
  m_PlayerAircraftType = -1;
  m_Data.m_CasControllerFlight = m_Data.m_FacFlight = -1;
  m_Data.m_PlanValue = 0;
  const uint32_t seed = PickRandomSeed();
  // The seed is set before the draw of m_RandomBase at the end of this function, so replaying a
  // seed repeats that number too.
  if (g_Shell.rnd) g_Shell.rnd->rndSetSeed(seed);
  shellPrintf("...mission prepared with random seed %u (KESH_RANDOM_SEED replays it).", seed);
  m_Generator.ResetGeneratedFlights();
  m_GeneratedValues[0] = m_GeneratedValues[1] = 0;
  m_Settings.callsignSet = -1;
  m_GeneratedValue3 = 0;
  m_Running = 0;
  // The draw is cut to a whole number before it is multiplied, so the base is a multiple of ten: a
  // draw of 7.3 gives 70. Without a random interface it is 0.
  m_RandomBase = 10 * static_cast<int>(g_Shell.rnd ? g_Shell.rnd->rndGetFloat(10.0f) : 0.0f);
}

// Ends the run of a mission but keeps its data: flights and ground groups stay in their lists, and
// only what was made or loaded for the run is let go. ResetMission is the one that removes the
// mission itself.
int MissionControlClass::msnCleanupMission() {
  if (g_Mission.aircraftTypes) g_Mission.aircraftTypes->ReleaseLoaded();
  if (g_Mission.snd && m_AmbientHandle != -1) {
    g_Mission.snd->sndUnloadSound(&m_AmbientHandle);
    // Both numbers return to -1, so another clean-up does not unload the sound a second time.
    m_AmbientHandle = m_AmbientChannel = -1;
  }
  if (g_Mission.gfx) {
    // Textures can be released only while GFX is held, so this comes before the release of GFX
    // below. Each slot is set to -1 so that it is not released twice.
    for (int32_t& texture : m_Settings.map.iconTextures) {
      if (texture != -1) g_Mission.gfx->gfxReleaseTexture(texture);
      texture = -1;
    }
  }
  for (int ok = m_Data.m_Flights.First(); ok; ok = m_Data.m_Flights.Next()) {
    auto* flight = static_cast<AircraftMissionClass*>(m_Data.m_Flights.GetCurrent());
    // Only flights marked as having had their pilots created are emptied. Others keep their pilot
    // slots untouched.
    if (!(flight->m_Flags & FLIGHT_PILOTS_CREATED)) continue;
    DeletePilots(flight, 1);
    // Clearing the flag records that the pilots are gone and lets a repeated clean-up pass over
    // this flight.
    flight->m_Flags &= ~FLIGHT_PILOTS_CREATED;
  }
  // Ground groups follow the same rule with a flag of their own.
  for (int ok = m_Data.m_GroundGroups.First(); ok; ok = m_Data.m_GroundGroups.Next()) {
    auto* group = static_cast<GroundMissionClass*>(m_Data.m_GroundGroups.GetCurrent());
    if (!(group->m_Flags & GROUP_PILOTS_CREATED)) continue;
    DeletePilots(group, 1);
    group->m_Flags &= ~GROUP_PILOTS_CREATED;
  }
  // -1 tells OBJ that there is no player object any more.
  if (g_Mission.obj) g_Mission.obj->objSetPlayerObjectID(-1);
  m_World.UnloadTargetObjects();
  // The option file is given back through OPT, so this has to happen before OPT itself is released
  // below.
  if (g_Mission.opt && g_Mission.options) g_Mission.opt->optReleaseOptionIniFile(&g_Mission.options);
  g_Mission.options = nullptr;
  int result = 0;
  // Each release overwrites the result, so the function answers with the value for PTS, the last
  // one, or 0 if PTS was not held. OBJ, TER, MMG, TXT and SND are not in this list because they
  // stay from msnInit to msnExit.
  release("WLD", g_Mission.wld, &result);
  release("CTL", g_Mission.ctl, &result);
  release("VMG", g_Mission.vmg, &result);
  release("OPT", g_Mission.opt, &result);
  release("ENV", g_Mission.env, &result);
  release("SPC", g_Mission.spc, &result);
  release("MSG", g_Mission.msg, &result);
  release("GFX", g_Mission.gfx, &result);
  release("PTS", g_Mission.pts, &result);
  return result;
}

MSNInterface* MissionControlClass::msnDestroy(int flags) {
  // The manager is the module's static object: it goes with the module, never through here.
  if (flags & 1) shellPrintf("...the mission manager is static; it is not freed.");
  // The mission is reset whatever the flags say, and the manager can be used again afterwards.
  ResetMission();
  return this;
}

// ---- mission data ----------------------------------------------------------------------------

void MissionControlClass::msnReserved3(intptr_t) {}
// The ini object stays the manager's: msnExit deletes it, so a caller must not delete it or keep
// it beyond that. It may be null.
IniFileClass* MissionControlClass::msnGetModeIni() { return m_ModeIni; }

MissionDataClass** MissionControlClass::msnGetMissionData(MissionDataClass** out) {
  // The caller gets the address of the manager's own data, not a copy. Changes made through it
  // take effect at once.
  if (out) *out = &m_Data;
  return out;
}

MissionStatusClass** MissionControlClass::msnGetMissionStatus(MissionStatusClass** out) {
  if (out) *out = &m_Status;
  return out;
}

void MissionControlClass::msnReserved9(intptr_t) {}
void MissionControlClass::msnEndDrawTargetAreas() {}
void MissionControlClass::msnDrawTargetAreas() { m_World.DrawTargetAreas(); }
void MissionControlClass::msnLoadRadioConcepts(const char* file) { m_MissionRadio.LoadConcepts(file); }
void MissionControlClass::msnFreeRadioConcepts() { m_MissionRadio.FreeConcepts(); }
int MissionControlClass::msnPlayRadioMessage(int sender, int receiver, int message, const MissionEventRecord* extra) {
  return m_MissionRadio.Play(sender, receiver, message, extra);
}
int MissionControlClass::msnPlayFriendlyRadioMessage(int sender, int receiver, int message) {
  return m_MissionRadio.PlayFriendly(sender, receiver, message);
}
int MissionControlClass::msnGetLastRadioSender() { return m_MissionRadio.GetLastSender(); }
int MissionControlClass::msnGetLastRadioReceiver() { return m_MissionRadio.GetLastReceiver(); }
int MissionControlClass::msnUpdatePilotRecords() { return m_Results.UpdatePilotRecords(ResultsInput()); }

// The values are gathered afresh at each call, so the results code works with the player's state
// at that moment. The nation is passed as a pointer and remains the manager's concern.
MissionResultsInput MissionControlClass::ResultsInput() const {
  MissionResultsInput in;
  in.playerNation = m_PlayerNation;
  in.playerAircraftType = m_PlayerAircraftType;
  in.playerFlightTime = m_PlayerFlightTime;
  return in;
}

void MissionControlClass::msnDraw() {
  MapOverlayInput in;
  in.playerObjectId = m_PlayerObjectId;
  in.playerSide = m_PlayerSide;
  // The player's flight number serves for both lookups, since status entries below
  // m_FirstGroundEntry have the same numbers as the flights. Either pointer may be null, for
  // example before the mission has status entries.
  in.playerFlight = GetAircraftMission(m_Data.m_PlayerFlight);
  in.playerEntry = GetEntry(m_Data.m_PlayerFlight);
  m_MapOverlay.Draw(in);
}

MissionStatusEntry* MissionControlClass::GetEntry(int entry) {
  // Answers null before the entries exist as well as for a number out of range, so the callers
  // need a single test. The pointer leads into the entry array and dies with it.
  return m_Status.m_Entries && entry >= 0 && entry < m_Status.m_EntryCount ? &m_Status.m_Entries[entry] : nullptr;
}

int MissionControlClass::msnGetFlightStatus(int entry) {
  MissionStatusEntry* e = GetEntry(entry);
  // An entry that does not exist answers status 2, not 0.
  return e ? e->m_Status : 2;
}

int MissionControlClass::msnGetMissionStatusCode() { return m_MissionStatusCode; }


void MissionControlClass::msnSetMissionStatusCode(int value) { m_MissionStatusCode = value; }
float MissionControlClass::msnGetMissionTime() { return m_MissionTime; }
void MissionControlClass::msnSetMissionTime(float seconds) { m_MissionTime = seconds; }
// This manager gives fixed answers: no multiplayer, and time may be paused, compressed and
// changed, but not skipped to the next event.
int MissionControlClass::msnIsMultiplayer() { return 0; }
int MissionControlClass::msnCanPause() { return 1; }
int MissionControlClass::msnCanCompressTime() { return 1; }
int MissionControlClass::msnCanChangeTime() { return 1; }
int MissionControlClass::msnCanSkipToNext() { return 0; }

const char* MissionControlClass::msnGetPlayerLoadingScreenPath() {
  const char* path = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetLoadingScreenPath(m_Data.m_AircraftType) : nullptr;
  // An unknown path becomes an empty string, so the caller never has to deal with null.
  return path ? path : "";
}

const char* MissionControlClass::msnGetMissionMap() { return m_Data.m_Header.m_MissionMap; }

DateClass* MissionControlClass::msnGetCurrentDate(DateClass* out) {
  if (!out) return out;
  // The offset is added to a copy, which leaves the header's start time as it was. The whole days
  // that the sum contains are then carried over to the date, so a start shortly before midnight
  // can give the following day.
  TimeClass time = m_Data.m_Header.m_StartTime;
  time.AddSeconds(static_cast<int>(m_StartOffset));
  *out = m_Data.m_Header.m_StartDate;
  out->AddDays(time.GetDays());
  return out;
}

TimeClass* MissionControlClass::msnGetStartTime(TimeClass* out) {
  if (out) *out = m_Data.m_Header.m_StartTime;
  return out;
}

TimeClass* MissionControlClass::msnGetCurrentTime(TimeClass* out) {
  if (!out) return out;
  *out = m_Data.m_Header.m_StartTime;
  // The mission time is cut to whole seconds, so 59.9 adds 59.
  out->AddSeconds(static_cast<int>(m_MissionTime));
  return out;
}

int MissionControlClass::msnCreateObject(int classId, int groupId, void* record) {
  // Without OBJ nothing is created and the answer is -1, the number used throughout for "no
  // object".
  return g_Mission.obj ? g_Mission.obj->objCreateObject(classId, groupId, record) : -1;
}

int MissionControlClass::msnCreateUngroupedObject(int classId, void* record) {
  return g_Mission.obj ? g_Mission.obj->objCreateObjectUngrouped(classId, record) : -1;
}

void MissionControlClass::msnRemoveObject(int objectId) {
  if (g_Mission.obj) g_Mission.obj->objRemoveObject(objectId);
}

int MissionControlClass::msnGetPlayerObjectId() { return m_PlayerObjectId; }

int MissionControlClass::msnIsFlightMember(int objectId, int entry) {
  MissionStatusEntry* e = GetEntry(entry);
  // -1 means no object, and it must not be found in a member slot that holds -1 itself.
  if (!e || objectId == -1) return 0;
  // The number of starting members is limited to the size of the id array, so a larger value
  // cannot lead past its end.
  int count = e->m_StartMembers < MISSION_ENTRY_MEMBERS ? e->m_StartMembers : MISSION_ENTRY_MEMBERS;
  for (int i = 0; i < count; ++i)
    if (e->m_MemberIds[i] == objectId) return 1;
  return 0;
}

int MissionControlClass::msnGetObjectTypeId(int objectId) {
  for (int entry = 0; entry < m_Status.m_EntryCount; ++entry) {
    if (!msnIsFlightMember(objectId, entry)) continue;
    // Entries are numbered with the flights first and the ground groups after them. If
    // m_FirstGroundEntry is 5, entry 3 is flight 3 and entry 7 is ground group 2.
    if (entry < m_Status.m_FirstGroundEntry) {
      MissionStatusEntry* e = GetEntry(entry);
      AircraftMissionClass* flight = GetAircraftMission(entry);
      // Each aircraft of a flight has a type index of its own, so the member's slot has to be
      // found. A ground group has one type for all its members and needs no such search.
      for (int i = 0; flight && i < MISSION_ENTRY_MEMBERS; ++i)
        if (e->m_MemberIds[i] == objectId) return flight->m_Aircraft[i].typeIndex;
      return -1;
    }
    GroundMissionClass* group = GetGroundMission(entry - m_Status.m_FirstGroundEntry);
    return group ? group->m_GroundType : -1;
  }
  return -1;
}

FlightObjectiveClass* MissionControlClass::EntryObjective(int entry) {
  MissionStatusEntry* e = GetEntry(entry);
  // Null stands both for an unknown entry and for one without an objective; the three queries
  // below turn it into their own "none" answer.
  return e ? e->m_Objective : nullptr;
}

int MissionControlClass::msnIsObjectiveTarget(int objectId, int entry) {
  FlightObjectiveClass* objective = objectId == -1 ? nullptr : EntryObjective(entry);
  return objective ? objective->IsTarget(objectId) : 0;
}

int MissionControlClass::msnGetObjectiveTargetCount(int entry) {
  FlightObjectiveClass* objective = EntryObjective(entry);
  return objective ? objective->GetTargetCount() : 0;
}

int MissionControlClass::msnGetObjectiveTarget(int entry, int n) {
  FlightObjectiveClass* objective = EntryObjective(entry);
  return objective ? objective->GetTargetID(n) : -1;
}

// ---- sides -----------------------------------------------------------------------------------

int MissionControlClass::msnGetPlayerSide() { return m_PlayerSide; }
int MissionControlClass::msnGetObjectSide(BaseObjectClass* object) { return m_Sides.ObjectSide(object); }
int MissionControlClass::msnGetObjectSideMask(BaseObjectClass* object) { return m_Sides.ObjectSideMask(object); }
int MissionControlClass::msnGetOpposingSide(int sideBits) { return m_Sides.OpposingSide(sideBits); }
int MissionControlClass::msnGetObjectOpposingSide(BaseObjectClass* object) {
  return m_Sides.ObjectOpposingSide(object);
}
int MissionControlClass::msnCompareSides(int a, int b) { return m_Sides.Compare(a, b); }
// The player's side is kept in the manager and handed over with each question about the player.
int MissionControlClass::msnGetRelationToPlayerById(int id) { return m_Sides.RelationToPlayerById(m_PlayerSide, id); }
int MissionControlClass::msnGetRelationToPlayer(BaseObjectClass* object) {
  return m_Sides.RelationToPlayer(m_PlayerSide, object);
}
int MissionControlClass::msnGetRelationById(int a, int b) { return m_Sides.RelationById(a, b); }
int MissionControlClass::msnGetRelation(BaseObjectClass* a, BaseObjectClass* b) { return m_Sides.Relation(a, b); }

// ---- nations and formations ------------------------------------------------------------------

int MissionControlClass::msnGetNationCount() { return m_Sides.NationCount(); }
int MissionControlClass::msnFindNationId(const char* name) { return m_Sides.FindNationId(name); }
void MissionControlClass::msnGetNationName(int nationId, char* buffer, int size) {
  m_Sides.NationName(nationId, buffer, size);
}
const char* MissionControlClass::msnGetNationDisplayNameAt(int nationId, const DateClass* date) {
  return m_Sides.DisplayNameAt(nationId, date);
}
const char* MissionControlClass::msnGetNationDisplayName(int nationId) {
  // A nation's display name can depend on the date, and here the date is the one on which the
  // mission starts.
  return msnGetNationDisplayNameAt(nationId, &m_Data.m_Header.m_StartDate);
}
int MissionControlClass::msnIsNationActive(int nationId, const DateClass* date) {
  return m_Sides.IsNationActive(nationId, date);
}
int MissionControlClass::msnIsNationPlayerFlyable(int nationId) { return m_Sides.IsPlayerFlyable(nationId); }
int MissionControlClass::msnIsNationMercenary(int nationId) { return m_Sides.IsMercenary(nationId); }
int MissionControlClass::msnGetRootNation(int nationId) { return m_Sides.RootNation(nationId); }
int MissionControlClass::msnGetNationIdAtDate(int nationId, const DateClass* date) {
  return m_Sides.NationIdAtDate(nationId, date);
}
int MissionControlClass::msnGetNationIdAtMissionDate(int nationId) {
  return m_Sides.NationIdAtDate(nationId, &m_Data.m_Header.m_StartDate);
}
int MissionControlClass::msnGetNationSide(const char* nationName) { return m_Sides.NationSide(nationName); }
int MissionControlClass::msnCompareNationSide(const char* nationName, int sideBits) {
  return m_Sides.CompareNationSide(nationName, sideBits);
}
int MissionControlClass::msnIsNationAvailable(const char* nationName) {
  return m_Sides.IsNationAvailable(nationName, m_Data.m_Header.m_StartDate);
}
int MissionControlClass::msnGetRankFullName(const char* nationName, int rank, char* buffer, int size) {
  return m_Sides.RankFullName(nationName, rank, buffer, size);
}
int MissionControlClass::msnFindFormation(const char* name) { return m_Formations.FindFormation(name); }
void MissionControlClass::msnGetFormationOffset(int formation, int element, const int16_t* choices, float out[3]) {
  m_Formations.GetFormationOffset(formation, element, choices, out);
}
void MissionControlClass::msnGetFormationHeading(int formation, int element, const int16_t* choices, float* out) {
  // The heading is set to 0 before the formation is looked up, because GetPositionHeading only
  // adds to it. An unknown formation or element therefore answers 0.
  if (!out) return;
  *out = 0;
  if (const FormationClass* f = m_Formations.Get(formation)) f->GetPositionHeading(element, choices, out);
}
int MissionControlClass::msnGetFormationLevelCount(int formation) {
  const FormationClass* f = m_Formations.Get(formation);
  // A formation without levels answers -1 just like an unknown one, so a caller never sees 0.
  return f && !f->m_Levels.empty() ? static_cast<int>(f->m_Levels.size()) : -1;
}
int MissionControlClass::msnGetFormationSize(int formation, int level) {
  return m_Formations.GetFormationSize(formation, level);
}
const int16_t* MissionControlClass::msnGetFormationPosition(int formation, int n) {
  const FormationClass* f = m_Formations.Get(formation);
  // The row belongs to the formation's table and must not be kept across a reload of the
  // formations.
  return f ? f->GetPosition(n) : nullptr;
}

// ---- names -----------------------------------------------------------------------------------

// Only the player's flight has named pilots: the player from the pilot record, the others from the
// roster. Without a pilot record nothing is written, and a rank the nation has no name for is
// left out rather than shown as a leading blank.
void MissionControlClass::PilotName(int flight, int member, char* buffer, int size, bool full) {
  if (!buffer || size <= 0 || flight < 0 || flight != m_Data.m_PlayerFlight) return;
  // A member other than the player is asked of the roster by the member number, and the rank and
  // name rules below do not apply to it.
  if (member != m_Data.m_PlayerPosition) {
    m_Roster.GetPilotName(member, buffer, size);
    return;
  }
  // pltGetPilotName is told one size for both names, so first and last must be equally large.
  char first[64] = "", last[64] = "", rankName[64] = "";
  int rank = 0;
  pltGetPilotName(first, last, &rank, sizeof first);
  // With neither name known the buffer is left as the caller passed it, not emptied.
  if (!first[0] && !last[0]) return;
  if (m_PlayerNation) {
    if (full)
      m_PlayerNation->GetRankFullName(rank, rankName, sizeof rankName);
    else
      m_PlayerNation->GetRankShortName(rank, rankName, sizeof rankName);
  }
  std::string name;
  // The full form is rank, first name and last name; the short form passes an empty first name and
  // uses the short rank. Empty parts are skipped and the blank is added only between parts, so a
  // missing rank leaves no gap at the front.
  for (const char* part : {static_cast<const char*>(rankName), full ? static_cast<const char*>(first) : "",
                           static_cast<const char*>(last)}) {
    if (!*part) continue;
    if (!name.empty()) name += ' ';
    name += part;
  }
  strCopy(buffer, name.c_str(), size);
}

void MissionControlClass::msnGetPilotFullName(int flight, int member, char* buffer, int size) {
  PilotName(flight, member, buffer, size, true);
}
void MissionControlClass::msnGetPilotShortName(int flight, int member, char* buffer, int size) {
  PilotName(flight, member, buffer, size, false);
}

void MissionControlClass::msnGetObjectPilotShortName(int objectId, char* buffer, int size) {
  // Without this test, -1 would match the first unused slot that holds -1 and give that slot's
  // pilot.
  if (objectId == -1) return;
  for (int entry = 0; entry < m_Status.m_EntryCount; ++entry) {
    MissionStatusEntry* e = GetEntry(entry);
    // All slots are searched here, not only those of the starting members as in msnIsFlightMember.
    // The first match ends the search, and without a match the buffer is not touched.
    for (int i = 0; i < MISSION_ENTRY_MEMBERS; ++i) {
      if (e->m_MemberIds[i] != objectId) continue;
      msnGetPilotShortName(entry, i, buffer, size);
      return;
    }
  }
}

int MissionControlClass::msnGetFlightMemberTypeName(int entry, int member, char* buffer, int size) {
  if (!GetEntry(entry)) return 0;
  const char* name = nullptr;
  if (entry < m_Status.m_FirstGroundEntry) {
    AircraftMissionClass* flight = GetAircraftMission(entry);
    if (!flight || member < 0 || member > flight->m_Size || member >= MISSION_UNITS) return 0;
    if (g_Mission.aircraftTypes) name = g_Mission.aircraftTypes->GetFullName(flight->m_Aircraft[member].typeIndex);
  } else {
    GroundMissionClass* group = GetGroundMission(entry - m_Status.m_FirstGroundEntry);
    // The group's single type answers for it, so the member number is not looked at here.
    if (group && g_Mission.groundTypes) name = g_Mission.groundTypes->GetFullName(group->m_GroundType);
  }
  // If the type list is missing or has no name, the buffer becomes empty but the answer is still
  // 1, because the entry exists.
  copyText(buffer, size, name);
  return 1;
}

int MissionControlClass::msnGetObjectTypeName(int objectId, char* buffer, int size) {
  for (int entry = 0; entry < m_Status.m_EntryCount; ++entry) {
    MissionStatusEntry* e = GetEntry(entry);
    for (int i = 0; i < MISSION_ENTRY_MEMBERS; ++i)
      if (objectId != -1 && e->m_MemberIds[i] == objectId) return msnGetFlightMemberTypeName(entry, i, buffer, size);
  }
  // A target area's guns or vehicles: the target's name.
  const int target = m_World.FindTargetByObjectID(objectId);
  // The object is neither a unit of the mission nor part of a target: the answer is 0 and the
  // buffer stays as it was.
  if (target == -1) return 0;
  copyText(buffer, size, m_World.GetTargetName(target));
  return 1;
}

// ---- the mission world -----------------------------------------------------------------------

void MissionControlClass::msnGetTheaterName(char* buffer, int size) { m_Sides.TheaterName(buffer, size); }
// From here to msnGetTargetAreaCount the operations pass their arguments on unchanged to
// m_Targets, which was built on the world and the sides. Rules about targets belong there, not in
// these functions.
int MissionControlClass::msnGetTargetName(int target, char* buffer, int size) {
  return m_Targets.GetTargetName(target, buffer, size);
}
int MissionControlClass::msnGetTargetPosition(int target, PositionClass* out) {
  return m_Targets.GetTargetPosition(target, out);
}
float MissionControlClass::msnGetTargetVisibleDistance(int target) {
  return m_Targets.GetTargetVisibleDistance(target);
}
void MissionControlClass::msnGetTargetAreaDisplayName(int area, char* buffer, int size, int flag) {
  m_Targets.GetTargetAreaDisplayName(area, buffer, size, flag);
}
void MissionControlClass::msnGetTargetAreaLocationName(int area, char* buffer, int size) {
  m_Targets.GetTargetAreaLocationName(area, buffer, size);
}
void MissionControlClass::msnGetNearestTargetAreaName(const Position2Class* mapPosition, char* buffer, int size,
                                                      int flag) {
  m_Targets.GetNearestTargetAreaName(mapPosition, buffer, size, flag);
}
int MissionControlClass::msnFindNearestTargetArea(const Position2Class* mapPosition, int sideMask) {
  return m_Targets.FindNearestTargetArea(mapPosition, sideMask);
}
int MissionControlClass::msnGetTargetAreaFlags(int area) { return m_Targets.GetTargetAreaFlags(area); }
int MissionControlClass::msnGetTargetAreaPosition(int area, PositionClass* out) {
  return m_Targets.GetTargetAreaPosition(area, out);
}
int MissionControlClass::msnFindAirfieldAreaAt(const Position2Class* mapPosition) {
  return m_Targets.FindAirfieldAreaAt(mapPosition);
}
int MissionControlClass::msnFindAirfieldAreaAtForSide(const Position2Class* mapPosition, int sideMask) {
  return m_Targets.FindAirfieldAreaAtForSide(mapPosition, sideMask);
}
float MissionControlClass::msnGetRunwayHeadingAt(const Position2Class* mapPosition) {
  return m_Targets.GetRunwayHeadingAt(mapPosition);
}
int MissionControlClass::msnFindTargetNear(const Position2Class* p, int areaOnly) {
  return m_Targets.FindTargetNear(p, areaOnly);
}
int MissionControlClass::msnFindTargetAt(const PositionClass* p, int areaOnly) {
  return m_Targets.FindTargetAt(p, areaOnly);
}
// The end of the segment comes before its start, here and in msnFindTargetOnSegment. Two arguments
// of the same type in the wrong order still compile, and the segment would run backwards.
int MissionControlClass::msnFindTargetHitOnSegment(const PositionClass* end, const PositionClass* start,
                                                   PositionClass* hit) {
  return m_Targets.FindTargetHitOnSegment(end, start, hit);
}
int MissionControlClass::msnFindTargetOnSegment(const PositionClass* end, const PositionClass* start) {
  return m_Targets.FindTargetOnSegment(end, start);
}
void MissionControlClass::msnDamageTarget(int target, float amount, int attackerId, int attackerWeapon) {
  m_Targets.DamageTarget(target, amount, attackerId, attackerWeapon);
}
void MissionControlClass::msnApplyBlastDamage(int target, const PositionClass* centre, float damage, float radiusSquared,
                                              int attackerId, int attackerWeapon, int damageClass) {
  m_Targets.ApplyBlastDamage(target, centre, damage, radiusSquared, attackerId, attackerWeapon, damageClass);
}
int MissionControlClass::msnGetTargetDamageState(int target) { return m_Targets.GetTargetDamageState(target); }
float MissionControlClass::msnGetTargetRadius(int target) { return m_Targets.GetTargetRadius(target); }
int MissionControlClass::msnFindNearestTarget(int typeMask, const PositionClass* position, PositionClass* targetPosition) {
  return m_Targets.FindNearestTarget(typeMask, position, targetPosition);
}
int MissionControlClass::msnCountTargetsOfType(int area, int typeMask) {
  return m_Targets.CountTargetsOfType(area, typeMask);
}
int MissionControlClass::msnGetNthTargetObjectId(int area, int typeMask, int n) {
  return m_Targets.GetNthTargetObjectId(area, typeMask, n);
}
int MissionControlClass::msnGetTargetTypeCount() { return m_Targets.GetTargetTypeCount(); }
TargetTypeClass* MissionControlClass::msnGetTargetType(int n) { return m_Targets.GetTargetType(n); }
int MissionControlClass::msnGetTargetTypeIndex(int target) { return m_Targets.GetTargetTypeIndex(target); }
void MissionControlClass::msnAddTargetAtViewPoint(int type, float heading) {
  m_Targets.AddTargetAtViewPoint(type, heading);
}
int MissionControlClass::msnFindTargetInView() { return m_Targets.FindTargetInView(); }
void MissionControlClass::msnSetTargetHeading(int target, float heading) {
  m_Targets.SetTargetHeading(target, heading);
}
float MissionControlClass::msnGetTargetHeading(int target) { return m_Targets.GetTargetHeading(target); }
void MissionControlClass::msnMoveTargetToViewPoint(int target) { m_Targets.MoveTargetToViewPoint(target); }
void MissionControlClass::msnSetTargetTypeOf(int target, int type) { m_Targets.SetTargetTypeOf(target, type); }
int MissionControlClass::msnGetTargetAreaCount() { return m_Targets.GetTargetAreaCount(); }

// ---- screens and results ---------------------------------------------------------------------

int MissionControlClass::msnOpenDebrief(ScreenHandlerClass** out) { return m_Screens.Open(SCREEN_DEBRIEF, out); }
int MissionControlClass::msnCloseDebrief() { return m_Screens.Close(SCREEN_DEBRIEF); }
int MissionControlClass::msnOpenBriefing(ScreenHandlerClass** out) { return m_Screens.Open(SCREEN_BRIEFING, out); }
int MissionControlClass::msnCloseBriefing() { return m_Screens.Close(SCREEN_BRIEFING); }
int MissionControlClass::msnOpenRoster(ScreenHandlerClass** out) { return m_Screens.Open(SCREEN_ROSTER, out); }
int MissionControlClass::msnCloseRoster() { return m_Screens.Close(SCREEN_ROSTER); }
int MissionControlClass::msnOpenPlanningMap(ScreenHandlerClass** out) { return m_Screens.Open(SCREEN_PLANNING_MAP, out); }
int MissionControlClass::msnClosePlanningMap() { return m_Screens.Close(SCREEN_PLANNING_MAP); }
int MissionControlClass::msnOpenLoadout(ScreenHandlerClass** out) { return m_Screens.Open(SCREEN_LOADOUT, out); }
int MissionControlClass::msnCloseLoadout() { return m_Screens.Close(SCREEN_LOADOUT); }
void MissionControlClass::msnSetNextScreen(const char* name) { m_Screens.SetNext(name); }
void MissionControlClass::msnGetNextScreen(char* buffer, int size) { m_Screens.GetNext(buffer, size); }
int MissionControlClass::msnBuildMissionSummary() {
  // The summary is built once and then kept. ResetMission resets it, so the next mission builds
  // its own; changes to the flights after the first call do not show in it.
  if (!m_MissionSummary.IsBuilt()) m_MissionSummary.Build(SummaryInput(), -1);
  return 1;
}

MissionSummaryInput MissionControlClass::SummaryInput() {
  MissionSummaryInput in;
  in.playerFlight = GetAircraftMission(m_Data.m_PlayerFlight);
  // m_Objective is used as the number of another flight, with a negative value meaning none. The
  // player's flight pointer was taken before this second lookup moves the list's cursor, and it
  // stays good because the lookup removes nothing.
  if (in.playerFlight && in.playerFlight->m_Objective >= 0)
    in.objectiveFlight = GetAircraftMission(in.playerFlight->m_Objective);
  return in;
}
void MissionControlClass::msnReserved124(intptr_t, intptr_t) {}

// ---- reference point -------------------------------------------------------------------------

int MissionControlClass::msnGetReferencePoint(Position2Class* out) {
  // Until a point has been set, the answer is 0 and out is not written.
  if (!m_ReferencePointSet || !out) return 0;
  *out = m_ReferencePoint;
  return 1;
}

void MissionControlClass::msnSetReferencePoint(const Position2Class* point) {
  if (!point) return;
  m_ReferencePoint = *point;
  // A separate flag is needed because a point at (0, 0) is a legitimate reference point. A null
  // point leaves both the old point and the flag as they were.
  m_ReferencePointSet = 1;
}

int MissionControlClass::msnGetReferencePointRangeBearing(const Position2Class* position, float* range, float* bearing) {
  if (!m_ReferencePointSet || !position) return 0;
  double dx = position->x - m_ReferencePoint.x, dy = position->y - m_ReferencePoint.y;
  // Range and bearing are each optional, so a caller can pass null for the one it does not need.
  if (range) *range = static_cast<float>(std::hypot(dx, dy));
  // atan2 counts anticlockwise from the x axis; taking it from a quarter turn gives an angle
  // clockwise from the y axis, in radians. A point straight along y gives 0 and one along x gives
  // about 1.571. One along negative x gives about -1.571, so the result is not confined to 0 and
  // above.
  if (bearing) *bearing = static_cast<float>(M_PI / 2 - std::atan2(dy, dx));
  return 1;
}

// ---- the core's own operations ---------------------------------------------------------------

AircraftMissionClass* MissionControlClass::GetAircraftMission(int n) {
  // Seeking moves the cursor of m_Flights. Inside a First and Next loop over the same list,
  // calling this would make Next go on from flight n.
  return m_Data.m_Flights.SeekIndex(n) ? static_cast<AircraftMissionClass*>(m_Data.m_Flights.GetCurrent()) : nullptr;
}

GroundMissionClass* MissionControlClass::GetGroundMission(int n) {
  // The number counts ground groups only. A caller with a status entry subtracts
  // m_FirstGroundEntry first.
  return m_Data.m_GroundGroups.SeekIndex(n) ? static_cast<GroundMissionClass*>(m_Data.m_GroundGroups.GetCurrent())
                                            : nullptr;
}

// The snapshot remains the manager's after the restore, and ResetMission deletes it.
void MissionControlClass::RestoreTargetSnapshot() { m_World.RestoreSnapshot(m_Snapshot); }

double MissionControlClass::GetDistanceFromPlayerStart(const Position2Class& position) {
  AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight);
  // The distance is measured in the map plane from the flight's stored position, not from where
  // the player is now. Without a player flight it is 0, which a caller cannot tell from standing
  // on the spot.
  return player ? std::hypot(position.x - player->m_Position.x, position.y - player->m_Position.y) : 0.0;
}
