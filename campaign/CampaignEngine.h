// CampaignEngineClass: the dynamic campaign. One static object in the Campaign module, seen
// through two interfaces: CPE, the campaign the campaign screens call, and MSN, the mission
// core that prepares and flies the campaign's missions (the campaign replaces its update, its
// skip rule, its mission start and its destruction).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CampaignDefinition.h"
#include "List.h"
#include "PtrArray.h"
#include "SortieControl.h"
#include "interfaces/cpe.h"

class StrategicNodeClass;
class StringBufferClass;
class CampaignForceClass;
class CampaignAirUnitClass;
class CampaignGroundUnitClass;
class CampaignCarrierUnitClass;
class FrontLineGridClass;

// One installed campaign: its name, its folder (upper case) and its campaign file.
struct CampaignListEntry {
  char* name;
  char* folder;
  char* file;
};

// What the campaign result hands the debrief (10 int32).
struct CampaignResultRecord {
  int32_t code;
  int32_t unitMoveArea;
  int32_t newAircraftType;
  int32_t capturedArea;
  int32_t attackedArea;
  int32_t attackerFriendly;
  int32_t mercenary;
  int32_t payment;
  int32_t netPayment;
  int32_t newFunds;
};
static_assert(sizeof(CampaignResultRecord) == 10 * sizeof(int32_t));

class CampaignEngineClass : public CPEInterface, public SortieControlClass {
 public:
  CampaignEngineClass();
  ~CampaignEngineClass() override;

  // ---- CPE, in the interface's order ----------------------------------------------------------
  int cpeBuildCampaignList() override;
  void cpeListCampaigns(StringBufferClass* names) override;
  int cpeHasCampaign(const char* name) override;
  int cpeSelectCampaign(const char* name) override;
  int cpeGetServiceCount() override;
  int cpeListServices(StringBufferClass* names) override;
  int cpeGetUnitCount(int nationId) override;
  int cpeListUnits(int nationId, StringBufferClass* names) override;
  int cpeGetUnitInfo(int nationId, int unit, CampaignHeader* header) override;
  void cpeGetUnitDescriptionFile(int nationId, int unit, char* path, int size) override;
  void cmpStartNewCamapign(const CampaignHeader* header) override;
  const char* cpeSetSaveFileName(const char* name) override;
  int cpeLoadCampaign(const char* name) override;
  int cpeSaveCampaign(const char* name) override;
  int cpeReadSaveHeader(const char* name, CampaignHeader* header) override;
  int cmpCreateNextMission() override;
  int cmpGetCampaignResult(int32_t** out) override;
  int cmpUpdateCampaign() override;
  CampaignStatus** cpeGetCampaignStatus(CampaignStatus** out) override;

  // ---- the campaign's own MSN operations ------------------------------------------------------
  int msnStartMission() override;
  MSNInterface* msnDestroy(int flags) override;

  // The module's init (before the registrations) and shut-down (before the unregistrations).
  void Initialise();
  void ShutDown();

  // ---- the definition ---------------------------------------------------------------------------
  // Frees the old definition, selects the campaign and reads both files; only a new campaign
  // reads the front line's points.
  void _LoadDefinition(const char* name, int newCampaign);
  void _FreeDefinition();
  void _FreeCampaignList();
  // The player's unit section's 16 texts into the active texts (empty where the section has
  // none); nothing when no section matches.
  void _ReadUnitOverrides();
  // The first unit section of the nation whose UnitName is the name: its force and unit, 0-based.
  int _FindUnitIds(int nationId, const char* unitName, int* force, int* unit);
  // The body of cpeSelectCampaign; 1 when a campaign file is open afterwards.
  int _OpenCampaignFile(const char* name);
  const CampaignDefinition& Definition() const { return m_Definition; }
  // The working front line: Position2Class points, owned.
  ListClass& FrontLine() { return m_FrontLine; }
  const char* GetActiveText(int text) const { return text >= 0 && text < CTEXT_COUNT ? m_ActiveTexts[text] : ""; }
  IniFileClass* GetCampaignFile() const { return m_CampaignFile; }
  const char* GetCampaignFolder() const { return m_CampaignFolder; }
  const char* GetSaveFileName() const { return m_SaveFileName; }
  int GetCampaignListCount() const { return m_CampaignList.GetCount(); }
  const CampaignListEntry* GetCampaignListEntry(int n) const {
    return static_cast<const CampaignListEntry*>(m_CampaignList.GetAt(n));
  }

  // The folders of the mission manager become current; 0 when they cannot.
  int _ChangeToCampaignsFolder();
  int _ChangeToPilotFolder();

  // ---- the turn's objects -----------------------------------------------------------------------
  void _ResetCampaign();
  void _CreateStrategicNodes();
  void _ApplyNeutralLocations();
  int GetNodeCount() const { return m_Nodes.GetCount(); }
  StrategicNodeClass* GetNode(int n) const { return static_cast<StrategicNodeClass*>(m_Nodes.GetAt(n)); }
  const PtrArrayClass& Nodes() const { return m_Nodes; }
  StrategicNodeClass* _FindNodeByArea(int area) const;

  // The forces of the definition, in order, each with its units; the base nodes marked and the
  // distances towards each force's enemy computed.
  void _CreateForces();
  // The first force on the same side as the bits (msnCompareSides 1), or hostile to them (0).
  CampaignForceClass* _FindFriendlyForce(int sideBits) const;
  CampaignForceClass* _FindHostileForce(int sideBits) const;
  CampaignForceClass* _FindHostileForceOf(const CampaignForceClass* force) const;
  // An airfield's area for a squadron of the side needing the base size class: nearer the front
  // than the reference area (farther 0) or farther from it (farther 1), fewer squadrons than
  // room, weighed by the distance and the squadrons there; -1 none.
  int _PickBaseAirfield(int sideBits, int sizeClass, int referenceArea, int farther);
  // Any airfield of the side that takes the class, the emptier the likelier; -1 none.
  int _PickAnyBaseAirfield(int sideBits, int sizeClass);
  // Squadrons at each airfield record, while a turn step needs them (empty otherwise).
  std::vector<int>& AirfieldUsage() { return m_AirfieldUsage; }
  void _CountAirfieldUsage();

  // ---- squadron pilots and weapon use (Pilots.cpp) ------------------------------------------------
  // The flown mission's pilots back into the player's squadron: missions, kills, status,
  // experience, skill, morale and fatigue; the ace list refreshed.
  void _UpdateSquadronPilots();
  // What the player's flight fired, jettisoned or lost with its aircraft leaves the stocks.
  void _ApplyWeaponUse();
  // New pilots for the player's squadron at the end of the turn.
  void _ReplacePilots();
  void _AddSquadronPilot(const PilotClass& pilot);
  PilotRosterClass& SquadronRoster() { return m_SquadronRoster; }
  int GetCapturedCount() const { return m_CapturedCount; }
  void SetCapturedCount(int count) { m_CapturedCount = count; }

  // ---- the save file (SaveFile.cpp) -------------------------------------------------------------
  // The running campaign's save as it would be written (version 8).
  std::vector<uint8_t> EncodeSave();
  // 1 when the bytes were a whole save of a listed campaign and now run; 0 and the running
  // campaign as it was (restored from its own save) when they were not.
  int DecodeSave(const std::vector<uint8_t>& bytes, const char* name);
  // What a turn's evaluation may change (date and time, the squadron's pilots, the forces with
  // their units, the front line), in memory: the debrief evaluates a mission and puts this back
  // when the player flies it again. Restoring answers 0 for bytes not taken from this campaign.
  std::vector<uint8_t> EncodeTurnState();
  int RestoreTurnState(const std::vector<uint8_t>& bytes);
  // The file a save name stands for in the pilot folder: a plain name that ends in ".SAV";
  // empty for a name that would reach another file.
  static std::string SaveFilePath(const char* name);
  // The rebuild after a load: the player's unit found again, the nation and the status.
  void _FinishLoad();
  // The player's unit: the service's unit section of that name, else the first squadron.
  void _FindPlayerUnit(int nationId, const char* unitName);

  // ---- the day's tasking (DailyTasking.cpp) -------------------------------------------------------
  // The force with the initiative, null on a day without an attacker.
  CampaignForceClass* GetAttacker() const;
  void _ClearTasking();
  // Flight indexes, -1 when no flight was made.
  int _TaskAirMission(CampaignForceClass* force, int type, int target, int size, int nation);
  int _TaskPlayerMission(CampaignForceClass* force, int type, int target, int size, int withChance, int nation);
  int _OfferMission(CampaignForceClass* force, int type, int target, int size, int withChance, int playerAllowed,
                    int nation);
  int _TaskMission(CampaignForceClass* force, int type, int target, int size);
  void _SizeFlightByFormation(AircraftMissionClass* flight);
  // 1 when the strike flight of a package at the tasking area was made.
  int _TaskStrikePackage(CampaignForceClass* force, int primary);
  // 1 when either side's close-support flight was made.
  int _TaskCloseSupport(CampaignForceClass* attacker, int noAttackerFlight);
  void _TaskCarrierMission(CampaignCarrierUnitClass* carrier, int playerFlag);
  // The player's mission of the day (PlayerDay.cpp).
  void _TaskPlayerDay();
  // 1 when a tasking area was set for a player's flight of the type.
  int _ChoosePlayerTargetArea(int type, int firstTry);
  // The target of a player's flight of the type, with the other side's flight it needs; -1 none.
  int _TaskPlayerOpposition(int type);
  // The force's group moving along the tasking area's road (trucks) or sea route (cargo
  // ships): the index of the ground group, -1 none.
  int _TaskRouteGroup(CampaignForceClass* force, int ships);
  int _PlayerFlightSize(int type);
  // A front-line node's area (relation -1 any side, 0 hostile, 1 friendly), nearer the player's
  // objective ones heavier; 1 when one became the tasking area.
  int _ChooseFrontLineArea(CampaignForceClass* force, int relation);
  int _ChooseReconArea(CampaignForceClass* force);
  // Arming (Arming.cpp): every aircraft entry's stores cleared and the flight's loaded; the
  // player's mercenary flight within half the squadron's funds (two unarmed aircraft when that
  // does not arm two), its price the mission's weapon cost.
  void _ArmFlight(AircraftMissionClass* flight, int isPlayer, CampaignAirUnitClass* unit);
  void _ArmMercenaryFlight(AircraftMissionClass* flight);
  // The player's flight against its main opponent by difficulty: the player's flight or the
  // opponent gives up elements. A type's combat value is its combat rating from the aircraft
  // data. Nothing changes without an opponent or a rating.
  void _BalanceEnemyFlight();
  float GetMissionWeaponCost() const { return m_MissionWeaponCost; }
  // The loadout's purchase replaces the arming's price.
  void SetMissionWeaponCost(float cost) { m_MissionWeaponCost = cost; }
  // 1 when a target area of the force's air offensive phase became the tasking area.
  int _ChooseOffensiveArea(CampaignForceClass* force, int secondary);
  // The day's strike passes of the attacker's air offensive.
  void _TaskDay();
  // The reconnaissance, sweeps and the enemy's reaction around the player's objective area.
  void _TaskAreaReaction();
  // The attacker's group, the defender standing in the objective area and their air defences;
  // 1 when a defender stands there.
  int _CreateGroundBattle(CampaignForceClass* attacker);
  void _AddAirDefenseGroup(const GroundMissionClass* group, CampaignGroundUnitClass* unit, CampaignForceClass* force,
                           int staticAllowed);
  // Every flight but the player's timed around the player's objective time (FlightTiming.cpp);
  // the player's type becomes last turn's.
  void _ScheduleFlights();
  void SetReactionMarks(int first, int second, int third) {
    m_ReactionMarks[0] = first, m_ReactionMarks[1] = second, m_ReactionMarks[2] = third;
  }
  // One transport of the type between the force's base and an area near the player's objective.
  void _TaskTransportFlight(CampaignForceClass* force, int aircraftType);
  // Every force's front-line ground groups, each with its air defences.
  void _CreateGroundMissions();
  const int32_t* GetReactionMarks() const { return m_ReactionMarks; }
  void SetPlayerObjectiveArea(int area) { m_PlayerObjectiveArea = area; }
  int GetTaskingArea() const { return m_TaskingArea; }
  void SetTaskingArea(int area) { m_TaskingArea = area; }
  void SetTaskingMask(uint32_t mask) { m_TaskingMask = mask; }
  int GetPlayerObjectiveArea() const { return m_PlayerObjectiveArea; }
  int GetPhaseStrike() const { return m_PhaseStrike; }
  int IsSurpriseDay() const { return m_SurpriseDay; }
  void SetSurpriseDay(int on) { m_SurpriseDay = on; }
  // The player's flight's type of the last mission (saved with the campaign).
  void SetLastPlayerMissionType(int type) { m_PlayerMissionType = type; }
  int GetLastPlayerMissionType() const { return m_PlayerMissionType; }

  // ---- the turn cycle (TurnCycle.cpp) ----------------------------------------------------------
  // 1 when the unit's attack carries its objective area: by the two sides' effective strengths
  // around the base chance; always without a defender there.
  int _AttackSucceeds(CampaignGroundUnitClass* unit, int baseChance);
  // The mission's hour moved to what the player's aircraft flies (day, night or both).
  void _AdjustTimeOfDay();
  // The situation text with its #A #B #D #S #U markers (upper case) and #a #b #d #s #u filled in.
  std::string _ExpandSituationText(const char* text);
  // A new campaign from its definition: forces, front line, the player's squadron and pilots,
  // the days without the player up to the squadron's first, the start texts.
  void _SetupCampaign();
  // Whole turns without the player until the campaign date is past the date (bounded: a few
  // turns a day of the gap, then the calendar jumps).
  void _AdvanceToDate(const DateClass& date);
  // The forces' day, the initiative and the front line checked against the nodes.
  void _PrepForNewMission();
  // The nodes' sides, the grid and the working line (a copy of the shown one) for a turn step.
  void _PrepareFrontLineGrid();
  // The working line becomes the shown one; with a force, every area takes the side of the line
  // it lies on as seen from the force's base.
  void _ApplyFrontLine(CampaignForceClass* force);
  // The attacker's line advanced across the area; the snapshot's sides and the nodes follow.
  void _CaptureArea(int area, int fromArea);
  // The flown mission resolved into the result record (cmpGetCampaignResult's body).
  void _ResolveMission();
  // The calendar moved on after the day: the days (or the hours) until the next mission; the
  // days it made.
  float _TimeStep(bool missedDay);
  // LoadCampaign and CampaignSavename of the options.
  void _WriteCampaignOptions();
  // The text file of the campaign folder (else the campaigns folder) expanded into the status.
  void _LoadSituationText(const char* file, const DateClass& date);
  FrontLineGridClass* GetFrontLineGrid() const { return m_Grid.get(); }
  const CampaignResultRecord& Result() const { return m_Result; }

  // ---- engine services --------------------------------------------------------------------------
  int GetForceCount() const { return static_cast<int>(m_Forces.size()); }
  // Null outside the forces; a valid index becomes the current one.
  CampaignForceClass* GetForce(int index) const;
  int GetForceAirUnitCount(int force) const;
  int GetForceGroundUnitCount(int force) const;
  CampaignAirUnitClass* GetForceAirUnit(int force, int unit) const;
  CampaignGroundUnitClass* GetForceGroundUnit(int force, int unit) const;
  int GetForceAircraftType(int force, int role) const;
  int GetDistanceFromForceBase(int force, int area) const;
  int IsAreaFreeOfMoves(int force, int area) const;
  CampaignAirUnitClass* _FindAirUnitForFlight(int flight) const;
  CampaignAirUnitClass* GetPlayerUnit() const { return m_PlayerUnit; }
  void SetPlayerUnit(CampaignAirUnitClass* unit) { m_PlayerUnit = unit; }
  DateClass* GetCampaignDate(DateClass* out) const;
  const DateClass& CampaignDate() const { return m_CampaignDate; }
  const TimeClass& CampaignTime() const { return m_CampaignTime; }
  TimeClass& CampaignTime() { return m_CampaignTime; }
  void SetCampaignDate(const DateClass& date) { m_CampaignDate = date; }
  CampaignHeader& Header() { return m_Header; }
  int GetMissionCounter() const { return m_MissionCounter; }
  void SetMissionCounter(int n) { m_MissionCounter = n; }
  int GetRandomTime() const { return m_RandomTime; }
  int GetWeatherChoice() const { return m_WeatherChoice; }
  void SetTurnFlags(int randomTime, int weatherChoice) {
    m_RandomTime = randomTime;
    m_WeatherChoice = weatherChoice;
  }
  int GetPlayerMissionType() const { return m_PlayerMissionType; }
  void SetPlayerMissionType(int type) { m_PlayerMissionType = type; }
  int GetInitiativeForce() const { return m_InitiativeForce; }
  // The force with the initiative, also this turn's attacker (none for -1).
  void SetInitiativeForce(int force);
  TargetSnapshotClass* GetTargetSnapshot() const { return m_TargetSnapshot; }
  // The remembered state of every target area and target, taken anew.
  void _TakeTargetSnapshot() { m_World.TakeSnapshot(&m_TargetSnapshot); }
  void SetActiveText(int text, const char* value);
  int GetSnapshotSide(int area) const;
  int CompareSnapshotSide(int area, int sideBits);
  // msnCompareSides of the bits and the area's side at the start of the turn step (its side now
  // when no snapshot is taken).
  int CompareSideAtStart(int area, int sideBits) { return msnCompareSides(sideBits, AreaSideAtStart(area)); }
  void _TakeAlignmentSnapshot();
  void _FreeAlignmentSnapshot();

 protected:
  void CreateScreenHandlers() override;

 private:
  // The tasking's steps: an empty flight of the request, its supplies, size and band, its copy
  // in the day's list (-1 refused), the flights so far, and whether the player may take a request.
  AircraftMissionClass NewFlight(int type, int target, int size, int nation);
  void FinishTaskedFlight(AircraftMissionClass* flight);
  int AppendFlight(const AircraftMissionClass& flight, const char* who);
  std::vector<const AircraftMissionClass*> DayFlights();
  int PlayerMayTake(const CampaignForceClass* force, int type, int withChance);
  // An empty ground group of the name at the end of the list, and its copy there (-1 refused).
  GroundMissionClass NewGroundGroup(const char* name);
  int AppendGroundGroup(const GroundMissionClass& group);
  // NearPrimaryDist in whole km, at least 1.
  int NearPrimaryKm() const;
  // An area of the mask and side around the player's base within the type's radii; -1 none.
  int PickAreaAroundPlayer(int mask, int side, int minKm, int factor);
  // A detected target of the types in the area, else any intact one; -1 none.
  int PickTargetOfTypes(int area, int mask) const;
  int IsAirDefenseTarget(int target) const;
  // One candidate of the player's day: its target, -1 when the squadron cannot have it.
  int TryPlayerType(int type, int withChance, int firstTry, int areaSet);
  int TryPlayerStrike(int withChance, int firstTry, int* type);
  // One turn of the forces while the player's squadron has not begun: a drawn rating.
  void _RunTurnWithoutPlayer();
  // The defender's nodes cut off from their own side fall to the strongest unit attacking them.
  void _TakeCutOffNodes(CampaignForceClass* attacker, const std::function<void(CampaignGroundUnitClass*, int)>& take);
  // The steps after the day's tasking: routes, bases, callsigns, objectives, timing, aircraft,
  // arms, header, pilots and the ground groups.
  void _FinishDayMissions();
  // The airfields about the player's way: supply flights in, parked aircraft, transports.
  void _CreateAirfieldTraffic();
  // The pilot record counts a campaign begun (0) or carried through (1).
  void _CountCampaignInPilotRecord(int completed);
  // Rebuilds the campaign from a save's bytes; 0 when they are not a whole save of it.
  int ApplySave(const std::vector<uint8_t>& bytes, const char* name);
  int ApplyTurnState(const std::vector<uint8_t>& bytes);
  // The nation's unit section pattern ("<Name>Unit%03d", a '%' in the name doubled); 0 when the
  // id names no nation.
  int UnitSectionPattern(int nationId, char* pattern, int size);
  int UnitSection(int nationId, int unit, char* section, int size);
  void ReadCampaignData(IniFileClass* data);
  void ReadForce(IniFileClass* data, const char* section, int index, ForceDefinition* force);
  void ReadUnit(IniFileClass* data, const char* section, UnitDefinition* unit, int typeKind);
  void ReadAirUnit(IniFileClass* data, const char* section, AirUnitDefinition* unit);
  void ReadGroundUnit(IniFileClass* data, const char* section, GroundUnitDefinition* unit);
  void ReadCarrierUnit(IniFileClass* data, const char* section, CarrierUnitDefinition* unit);
  void ReadNode(IniFileClass* data, const char* section, StrategicNodeDefinition* node);
  void ReadFrontLine(IniFileClass* data, int newCampaign);
  void ReadNeutralLocations(IniFileClass* data);
  void FreeNodes();
  void FreeForces();
  // Every airfield of the side (at the start of the step) that takes the class: consider(record,
  // the squadrons based there).
  template <class Consider>
  void ForEachBaseAirfield(int sideBits, int sizeClass, Consider consider);
  // The side bits an area had at the start of the turn step (its current ones without a snapshot).
  int AreaSideAtStart(int area) const;
  void FreeFrontLine();

  PtrArrayClass m_CampaignList;           // CampaignListEntry records, owned
  IniFileClass* m_CampaignFile = nullptr;  // the selected campaign's file, owned
  CampaignDefinition m_Definition;
  char m_SelectedName[KESH_MAX_PATH] = {};
  char m_SaveFileName[KESH_MAX_PATH] = {};
  char m_CampaignFolder[KESH_MAX_PATH] = {};
  CampaignHeader m_Header = {};
  int32_t m_MissionCounter = 0;
  DateClass m_CampaignDate;
  TimeClass m_CampaignTime;
  int32_t m_RandomTime = 1;      // the next mission draws its start time
  int32_t m_WeatherChoice = 0;   // 0 draws the weather, 1 to 5 keep it
  int32_t m_PlayerMissionType = -1;
  int32_t m_InitiativeForce = -1;
  int32_t m_CapturedCount = 0;
  PilotRosterClass m_SquadronRoster;  // every pilot of the player's squadron
  std::vector<int32_t> m_AlignmentSnapshot;  // side bits of every area during a turn step
  int32_t m_HasAlignmentSnapshot = 0;
  PtrArrayClass m_Nodes;                  // StrategicNodeClass objects, owned
  std::vector<std::unique_ptr<CampaignForceClass>> m_Forces;
  CampaignAirUnitClass* m_PlayerUnit = nullptr;
  std::vector<int> m_AirfieldUsage;
  CampaignResultRecord m_Result = {};
  CampaignStatus m_CampaignStatus = {};
  ListClass m_FrontLine;
  TargetSnapshotClass* m_TargetSnapshot = nullptr;
  CampaignForceClass* m_Attacker = nullptr;  // the turn's attacking force
  std::unique_ptr<FrontLineGridClass> m_Grid;  // while a turn step moves the line
  // The tasking of the day.
  int32_t m_TaskingArea = -1;
  uint32_t m_TaskingMask = 0;
  int32_t m_PlayerObjectiveArea = -1;
  int32_t m_PhaseStrike = 0;
  int32_t m_ReactionMarks[3] = {-1, -1, -1};
  int32_t m_SurpriseDay = 0;
  float m_MissionWeaponCost = 0;   // what the player's mercenary flight's stores cost
  char m_ActiveTexts[CTEXT_COUNT][KESH_MAX_PATH] = {};
};
