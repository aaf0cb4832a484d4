// MissionControlClass: the mission manager behind MSN. One static instance lives in each
// mission-mode module and in the campaign module (a derived class there); it owns the loaded or
// prepared mission, the mission world, the nation and formation lists, the mission status and
// the settings of MissionControl.ini, and holds the interfaces the mission core uses.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "generation/MissionGenerator.h"
#include "MissionControlData.h"
#include "MissionEventLog.h"
#include "MissionRadio.h"
#include "MissionSummary.h"
#include "MissionLists.h"
#include "MissionMapOverlay.h"
#include "MissionResults.h"
#include "MissionScreens.h"
#include "MissionSides.h"
#include "MissionTargets.h"
#include "MissionWorld.h"
#include "Roster.h"
#include "interfaces/missiondata.h"
#include "interfaces/mnu.h"
#include "interfaces/msn.h"


struct PilotAwardEntry;
struct AircraftTypeInfo;
class LoadoutBuilderClass;
class CameraClass;
struct CameraParams;

class MissionControlClass : public MSNInterface {
 public:
  MissionControlClass();
  virtual ~MissionControlClass();
  MissionControlClass(const MissionControlClass&) = delete;
  MissionControlClass& operator=(const MissionControlClass&) = delete;

  // ---- MSN, in the interface's order ------------------------------------------------------
  void msnLoadRadioConcepts(const char* file) override;
  void msnFreeRadioConcepts() override;
  void msnLoadMission(const char* name) override;
  void msnReserved3(intptr_t value) override;
  int msnReadMissionHeader(const char* name, MissionHeaderClass* header) override;
  IniFileClass* msnGetModeIni() override;
  void msnPrepareMission(ModeParameterBlock* parameters) override;
  MissionDataClass** msnGetMissionData(MissionDataClass** out) override;
  MissionStatusClass** msnGetMissionStatus(MissionStatusClass** out) override;
  void msnReserved9(intptr_t value) override;
  void msnUpdate(float seconds) override;
  void msnEndDrawTargetAreas() override;
  void msnDrawTargetAreas() override;
  void msnDraw() override;
  void msnBeginMission() override;
  void msnEndMission() override;
  int msnGetFlightStatus(int entry) override;
  int msnGetMissionStatusCode() override;
  void msnSetFlightStatus(int entry, int status, int valuePercent) override;
  void msnSetMissionStatusCode(int value) override;
  float msnGetMissionTime() override;
  void msnSetMissionTime(float seconds) override;
  int msnIsMultiplayer() override;
  int msnCanPause() override;
  int msnCanCompressTime() override;
  int msnCanChangeTime() override;
  int msnCanSkipToNext() override;
  void msnSkipToNext() override;
  const char* msnGetPlayerLoadingScreenPath() override;
  const char* msnGetMissionMap() override;
  DateClass* msnGetCurrentDate(DateClass* out) override;
  TimeClass* msnGetStartTime(TimeClass* out) override;
  TimeClass* msnGetCurrentTime(TimeClass* out) override;
  int msnStartMission() override;
  int msnCleanupMission() override;
  int msnCreateObject(int classId, int groupId, void* creationRecord) override;
  int msnCreateUngroupedObject(int classId, void* creationRecord) override;
  void msnRemoveObject(int objectId) override;
  int msnGetPlayerObjectId() override;
  int msnAddEventLogEntry(const MissionEventRecord* record) override;
  void msnUpdateEventLogEntry(int index, const MissionEventRecord* record) override;
  int msnIsFlightMember(int objectId, int entry) override;
  int msnGetObjectTypeId(int objectId) override;
  int msnIsObjectiveTarget(int objectId, int entry) override;
  int msnGetObjectiveTargetCount(int entry) override;
  int msnGetObjectiveTarget(int entry, int n) override;
  int msnPlayRadioMessage(int senderId, int receiverId, int message, const MissionEventRecord* extra) override;
  int msnPlayFriendlyRadioMessage(int senderId, int receiverId, int message) override;
  int msnGetLastRadioSender() override;
  int msnGetLastRadioReceiver() override;
  int msnGetPlayerSide() override;
  int msnGetObjectSide(BaseObjectClass* object) override;
  int msnGetObjectSideMask(BaseObjectClass* object) override;
  int msnGetOpposingSide(int sideBits) override;
  int msnGetObjectOpposingSide(BaseObjectClass* object) override;
  int msnCompareSides(int sideBitsA, int sideBitsB) override;
  int msnGetRelationToPlayerById(int objectId) override;
  int msnGetRelationToPlayer(BaseObjectClass* object) override;
  int msnGetRelationById(int objectIdA, int objectIdB) override;
  int msnGetRelation(BaseObjectClass* a, BaseObjectClass* b) override;
  int msnGetNationCount() override;
  int msnFindNationId(const char* name) override;
  void msnGetNationName(int nationId, char* buffer, int size) override;
  const char* msnGetNationDisplayNameAt(int nationId, const DateClass* date) override;
  const char* msnGetNationDisplayName(int nationId) override;
  int msnIsNationActive(int nationId, const DateClass* date) override;
  int msnIsNationPlayerFlyable(int nationId) override;
  int msnIsNationMercenary(int nationId) override;
  int msnGetRootNation(int nationId) override;
  int msnGetNationIdAtDate(int nationId, const DateClass* date) override;
  int msnGetNationIdAtMissionDate(int nationId) override;
  int msnGetNationSide(const char* nationName) override;
  int msnCompareNationSide(const char* nationName, int sideBits) override;
  int msnIsNationAvailable(const char* nationName) override;
  int msnGetRankFullName(const char* nationName, int rank, char* buffer, int size) override;
  int msnFindFormation(const char* name) override;
  void msnGetFormationOffset(int formation, int element, const int16_t* choices, float out[3]) override;
  void msnGetFormationHeading(int formation, int element, const int16_t* choices, float* out) override;
  int msnGetFormationLevelCount(int formation) override;
  int msnGetFormationSize(int formation, int level) override;
  const int16_t* msnGetFormationPosition(int formation, int n) override;
  void msnGetPilotFullName(int flight, int member, char* buffer, int size) override;
  void msnGetObjectPilotShortName(int objectId, char* buffer, int size) override;
  void msnGetPilotShortName(int flight, int member, char* buffer, int size) override;
  int msnGetObjectTypeName(int objectId, char* buffer, int size) override;
  int msnGetFlightMemberTypeName(int entry, int member, char* buffer, int size) override;
  int msnGetTargetName(int target, char* buffer, int size) override;
  int msnGetTargetPosition(int target, PositionClass* out) override;
  float msnGetTargetVisibleDistance(int target) override;
  void msnGetTheaterName(char* buffer, int size) override;
  void msnGetTargetAreaDisplayName(int area, char* buffer, int size, int flag) override;
  void msnGetTargetAreaLocationName(int area, char* buffer, int size) override;
  void msnGetNearestTargetAreaName(const Position2Class* mapPosition, char* buffer, int size, int sideMask) override;
  int msnFindNearestTargetArea(const Position2Class* mapPosition, int sideMask) override;
  int msnGetTargetAreaFlags(int area) override;
  int msnGetTargetAreaPosition(int area, PositionClass* out) override;
  int msnFindAirfieldAreaAt(const Position2Class* mapPosition) override;
  int msnFindAirfieldAreaAtForSide(const Position2Class* mapPosition, int sideMask) override;
  float msnGetRunwayHeadingAt(const Position2Class* mapPosition) override;
  int msnFindTargetNear(const Position2Class* mapPosition, int areaOnly) override;
  int msnFindTargetAt(const PositionClass* position, int areaOnly) override;
  int msnFindTargetHitOnSegment(const PositionClass* end, const PositionClass* start, PositionClass* hit) override;
  int msnFindTargetOnSegment(const PositionClass* end, const PositionClass* start) override;
  void msnDamageTarget(int target, float amount, int attackerId, int attackerWeapon) override;
  void msnApplyBlastDamage(int target, const PositionClass* centre, float damage, float radiusSquared,
                           int attackerId, int attackerWeapon, int damageClass) override;
  int msnGetTargetDamageState(int target) override;
  float msnGetTargetRadius(int target) override;
  int msnFindNearestTarget(int typeMask, const PositionClass* position, PositionClass* targetPosition) override;
  int msnCountTargetsOfType(int area, int typeMask) override;
  int msnGetNthTargetObjectId(int area, int typeMask, int n) override;
  int msnOpenDebrief(ScreenHandlerClass** out) override;
  int msnCloseDebrief() override;
  int msnOpenBriefing(ScreenHandlerClass** out) override;
  int msnCloseBriefing() override;
  int msnOpenRoster(ScreenHandlerClass** out) override;
  int msnCloseRoster() override;
  int msnOpenPlanningMap(ScreenHandlerClass** out) override;
  int msnClosePlanningMap() override;
  int msnOpenLoadout(ScreenHandlerClass** out) override;
  int msnCloseLoadout() override;
  void msnSetNextScreen(const char* name) override;
  void msnGetNextScreen(char* buffer, int size) override;
  int msnBuildMissionSummary() override;
  int msnUpdatePilotRecords() override;
  void msnReserved124(intptr_t a, intptr_t b) override;
  int msnGetTargetTypeCount() override;
  TargetTypeClass* msnGetTargetType(int n) override;
  int msnGetTargetTypeIndex(int target) override;
  void msnAddTargetAtViewPoint(int type, float heading) override;
  int msnFindTargetInView() override;
  void msnSetTargetHeading(int target, float heading) override;
  float msnGetTargetHeading(int target) override;
  void msnMoveTargetToViewPoint(int target) override;
  void msnSetTargetTypeOf(int target, int type) override;
  int msnGetTargetAreaCount() override;
  int msnGetReferencePoint(Position2Class* out) override;
  void msnSetReferencePoint(const Position2Class* point) override;
  int msnGetReferencePointRangeBearing(const Position2Class* mapPosition, float* range, float* bearing) override;
  MSNInterface* msnDestroy(int flags) override;
  void msnInit() override;
  void msnExit() override;

  // ---- the core's own operations -------------------------------------------------------------
  // Discards the mission: flights, ground groups (and the plain skill objects they own), the
  // player's weapons, the status entries, the roster's pilots, the snapshot and the script.
  void ResetMission();
  // 1 while the mission's player flight has an aircraft type and the player's position lies
  // within it.
  int HasValidMission() const;
  void ReadMissionControlIni();
  void FreeMissionData();
  // The seed of a new mission's draws: the time of day, or KESH_RANDOM_SEED when set.
  static uint32_t PickRandomSeed();

  // The mission file's readers.
  void ReadMissionHeader(IniFileClass* ini, const char* section, MissionHeaderClass* header);
  int ReadAircraftMission(IniFileClass* ini, const char* section, AircraftMissionClass* flight);
  int ReadGroundMission(IniFileClass* ini, const char* section, GroundMissionClass* group);

  // Flights.
  void InitAircraftMission(AircraftMissionClass* flight);
  void InitAircraftMissionAircraft(AircraftMissionClass* flight);
  void ComputeAircraftMissionWaypointTimes(AircraftMissionClass* flight);
  // The leg time to waypoint w from the point p (seconds).
  float GetLegTime(const MissionWaypointClass& w, const PositionClass& p) const;
  // Arrival times along waypoints from a start point and time.
  void ComputeWaypointTimes(int count, MissionWaypointClass* waypoints, const PositionClass& start, float startTime) const;

  // Loadouts: the section a flight gets by its mission type ("None" when the file has none of
  // them), the 32 stations of a section, and a flight's default or named section.
  const char* ChooseLoadoutSection(AircraftMissionClass* flight, IniFileClass* ini);
  void ReadLoadout(IniFileClass* ini, const char* section, LoadoutStationClass* stations);
  void SetDefaultLoadout(AircraftMissionClass* flight);
  void SetNamedLoadout(const char* name, AircraftMissionClass* flight);

  // Texture sets: the set of the directory, else (with the nation flag) the first of the chain
  // head's nation, else -1 (0 with the flag); ground types always use the nation, fallback 0.
  int FindAircraftTextureSet(int type, const char* directory, int nationId, int withNation);
  int FindGroundTextureSet(int type, const char* directory, int nationId);
  // The mission-control folder becomes the current folder; 0 when it cannot.
  static int EnterDataFolder();

  // The player squadron's random roster (23 pilots, or Size - 1 for flights above 24) and its
  // pilots seated in the player's flight.
  void CreatePlayerSquadronRoster();
  void AssignPlayerFlightPositions();
  // With callsigns in use, the player nation's ground, FAC and controller callsigns drawn: the
  // ground one names the land groups, the FAC one every FAC flight; else FAC and controller -1.
  void AssignSupportCallsigns();
  PilotRosterClass& Roster() { return m_Roster; }

  // Null out of range; the list's cursor moves there.
  MissionStatusEntry* GetEntry(int entry);
  AircraftMissionClass* GetAircraftMission(int n);
  GroundMissionClass* GetGroundMission(int n);

  // The targets, target areas and airfields of the mission world.
  MissionTargetsClass& Targets() { return m_Targets; }
  void RestoreTargetSnapshot();
  double GetDistanceFromPlayerStart(const Position2Class& position);
  // 1 when a flight has the area as its target, home or landing area.
  int IsAreaUsedByAircraftMission(int area);

  // The running mission (MissionRun.cpp): the status entries, the group activation of the
  // campaign and the event script, and the script's skip to a mission time (1 when it moved).
  void ResetStatus();
  void FreeStatusEntries();
  void CopyMemberIds(MissionStatusEntry& e);
  void ActivateGroup(int entry, int flag);
  int SkipToTime(float t);
  void AdvanceFlights(float budget);
  void KeepNearestHostileAt(float distance);

  // Mission start (MissionStart.cpp): the three placements of a flight's aircraft and a ground
  // group's objects on their formation, and the start's steps.
  void PlaceAircraftInFormation(AircraftMissionClass* flight);
  void PlaceAircraftOnGround(AircraftMissionClass* flight);
  void SetEchelonPositions(GroundMissionClass* group);
  void PlaceFlight(AircraftMissionClass* flight);
  float ComputeStartOffset();
  void MoveToStartOffset(AircraftMissionClass* flight);
  void KeepFlightsAway();
  void SetCarrierRacetrack(GroundMissionClass* group);
  void CreatePilots(UnitMissionClass* unit, int isPlayerFlight, int size);
  void SetUpFlightEntry(int flight);
  void SetUpGroundEntry(int group);
  int CreateGroup(int classId, int groupId, void* record, MissionStatusEntry* e);
  float GetStartOffset() const { return m_StartOffset; }
  int GetStartMode() const { return m_StartMode; }

  // The generator: flights, ground groups, routes, loadouts, weather and type draws of a
  // generated mission, over the data, world, settings and lists above.
  MissionGeneratorClass& Generator() { return m_Generator; }
  // The scoring: the classification of destroyed objects, the result, medals and the pilot record.
  MissionResultsClass& Results() { return m_Results; }
  // The radio: the concept table, the reactions to logged events, the queue and the phase calls.
  MissionRadioClass& Radio() { return m_MissionRadio; }
  // The overlay on the map view; a mode draws its own markers with its icons.
  MissionMapOverlayClass& MapOverlay() { return m_MapOverlay; }
  // 1 between the mission's start and its end.
  int IsRunning() const { return m_Running; }
  // The player's flight time of this mission (seconds), kept while the mission runs.
  float GetPlayerFlightTime() const { return m_PlayerFlightTime; }
  // A mode that hands the player another aircraft, or takes it away (-1).
  void SetPlayerObjectId(int objectId) { m_PlayerObjectId = objectId; }
  MissionDataClass& Data() { return m_Data; }
  MissionStatusClass& Status() { return m_Status; }
  MissionWorldClass& World() { return m_World; }
  const MissionControlSettings& Settings() const { return m_Settings; }
  // The mission summary and the briefing fields of the player's flight, and what they read of
  // the flights.
  MissionSummaryClass& Summary() { return m_MissionSummary; }
  MissionSummaryInput SummaryInput();
  void SetHasSpeech(int on) { m_Settings.hasSpeech = on != 0; }
  NationListClass& Nations() { return m_Nations; }
  FormationListClass& Formations() { return m_Formations; }
  const ListClass& SquadronNames() const { return m_SquadronNames; }
  const MissionSummaryTableClass& SummaryTable() const { return m_SummaryTable; }
  const MissionScriptClass& Script() const { return m_Script; }
  int GetRandomBase() const { return m_RandomBase; }
  NationClass* GetPlayerNation() const { return m_PlayerNation; }
  int GetEnemyAirActivity() const { return m_EnemyAirActivity; }

  // The five mission screens' handlers, owned by the manager from msnInit to msnExit.
  using ScreenSlot = MissionScreenSlotsClass::Slot;
  using enum MissionScreenSlotsClass::Slot;
  // Puts a handler in a slot; the one there before is closed and destroyed.
  void SetScreenHandler(int slot, ScreenHandlerClass* handler) { m_Screens.Set(slot, handler); }
  ScreenHandlerClass* GetScreenHandler(int slot) const { return m_Screens.Get(slot); }

 protected:
  // msnInit's last step fills the empty slots: the plain classes here; a mode or the campaign
  // puts its own derived classes there instead.
  virtual void CreateScreenHandlers();
  MissionResultsInput ResultsInput() const;
  // While the mission runs: the player aircraft's position kept and its flight time, and both
  // mission clocks, advanced by dt.
  void AdvanceFlightClocks(float dt);
  // The loader's steps.
  void ReadMissionData(IniFileClass* ini);
  void ReadWeather(IniFileClass* ini, int* drawWeather);
  void ReadWaypoints(IniFileClass* ini, const char* section, UnitMissionClass* unit, int groundCommands);
  // Refuses a mission whose player flight or position does not exist; 1 when it may be used.
  int CheckPlayerFlight(const char* name);
  void DeletePilots(UnitMissionClass* unit, int onlyPlain);
  void ApplyLoadout(AircraftMissionClass* flight, const char* name);
  // The entry's objective evaluator; null for an entry out of range or without one (SCRIPTED).
  FlightObjectiveClass* EntryObjective(int entry);
  void PilotName(int flight, int member, char* buffer, int size, bool full);
  void ObjectiveStep();

  int32_t m_Running = 0;
  int32_t m_MissionStatusCode = 0;
  float m_StartOffset = 0;
  float m_MissionTime = 0;
  float m_ElapsedTime = 0;
  float m_PlayerFlightTime = 0;
  int32_t m_PlayerObjectId = -1;
  NationClass* m_PlayerNation = nullptr;
  int32_t m_PlayerSide = 0;
  int32_t m_PlayerAircraftType = -1;
  int16_t m_FriendlyAirActivity = 0, m_EnemyAirActivity = 0;
  int16_t m_FriendlyAirDefenseActivity = 0, m_EnemyAirDefenseActivity = 0;
  float m_GeneratedValues[2] = {};
  float m_GeneratedValue3 = 0;
  int32_t m_StartMode = 0;
  int32_t m_RandomBase = 0;
  MissionControlSettings m_Settings;
  MissionDataClass m_Data{};
  MissionStatusClass m_Status{};
  MissionWorldClass m_World;
  NationListClass m_Nations;
  FormationListClass m_Formations;
  PilotRosterClass m_Roster;           // the player squadron's pilots
  IniFileClass* m_ModeIni = nullptr;   // the mode's settings file, the mode's own
  ListClass m_SquadronNames;           // SquadronNameClass records
  TargetSnapshotClass* m_Snapshot = nullptr;
  MissionScreenSlotsClass m_Screens;
  MissionSummaryTableClass m_SummaryTable;
  MissionSummaryClass m_MissionSummary;
  MissionScriptClass m_Script;
  int32_t m_CasTrigger = 0, m_ArmedReconTrigger = 0;
  int32_t m_ReferencePointSet = 0;
  Position2Class m_ReferencePoint = {};
  char* m_AmbientSound = nullptr;
  int32_t m_AmbientHandle = -1;
  int32_t m_AmbientChannel = -1;
  char m_ScriptFile[KESH_MAX_PATH] = {};
  // The summary text of a header read alone (msnReadMissionHeader).
  char m_HeaderSummary[MISSION_SUMMARY_SIZE] = {};
  // Last: they hold references to the members above.
  MissionGeneratorClass m_Generator;
  MissionMapOverlayClass m_MapOverlay;
  MissionResultsClass m_Results;
  MissionRadioClass m_MissionRadio;
  MissionEventLogClass m_EventLog;
  MissionSidesClass m_Sides;
  MissionTargetsClass m_Targets;
};

// 1 when the section's DefaultFor list names the mission type's word.
int msnIsDefaultForMissionType(int type, const char* section, IniFileClass* ini);
