// The records of a mission as the mission manager hands them out (msnGetMissionData,
// msnGetMissionStatus, msnGetTargetType) and as the formations, screens and the campaign read
// them: the header, the mission data with its flights and ground groups, their waypoints and
// per-unit entries (the creation records the formations pass to objCreateObject), the mission
// status with its entries and event log, the target type record and the pilot skill object.
// The mission core owns every record; holders keep pointers only while the mission lives.
//
// Indices are 0-based, -1 none. Distances are metres, speeds m/s, times seconds, angles
// radians.
#pragma once
#include <cstdint>
#include <cstring>

#include "aircraft.h"
#include "common/DateClass.h"
#include "common/PositionClass.h"
#include "common/TimeClass.h"
#include "groundunit.h"
#include "msn.h"
#include "obj.h"
#include "shell/List.h"
#include "types.h"

class FlightObjectiveClass;

// What the mode module writes into the header's first word.
enum MissionMode : int32_t {
  MISSION_MODE_INSTANT_ACTION = 0,
  MISSION_MODE_SINGLE = 1,       // a single mission, loaded from file or generated
  MISSION_MODE_CAMPAIGN = 2,
  MISSION_MODE_DOGFIGHT = 3,     // multiplayer; its settings hold ScreenshotsDelay (seconds)
  MISSION_MODE_COOPERATIVE = 4,  // multiplayer; the flight waits until every player is in
};

constexpr int MISSION_NAME_SIZE = 64;
constexpr int MISSION_WAYPOINTS = 16;
constexpr int MISSION_UNITS = 32;      // aircraft or ground objects of one flight or group
constexpr int MISSION_STATIONS = 32;
constexpr int MISSION_SUMMARY_SIZE = 4096;

// Mission types, in the order of the mission data's type words: a header's, a flight record's and
// the campaign's mission type.
enum MissionType : int {
  MISSION_SWEEP = 0, MISSION_CAP, MISSION_INTERCEPT, MISSION_ESCORT, MISSION_STRIKE, MISSION_CAS, MISSION_SEAD,
  MISSION_ARMED_RECON, MISSION_ANTI_SHIP, MISSION_ANTI_SUB, MISSION_FAC, MISSION_RECON, MISSION_TRANSPORT,
  MISSION_AIR_ASSAULT, MISSION_TRANSFER, MISSION_TRAINING, MISSION_SCRIPTED, MISSION_BALLOON_BUSTING,
  MISSION_BALLOON_DEFENSE, MISSION_PRECISION_STRIKE, MISSION_SPECIAL_ATTACK,
};
static_assert(MISSION_STRIKE == 4 && MISSION_SEAD == 6 && MISSION_FAC == 10 && MISSION_BALLOON_BUSTING == 17);
static_assert(MISSION_SPECIAL_ATTACK == 20);

// ---- header ------------------------------------------------------------------------------------

// Callers that read the header alone start from a zeroed one.
class MissionHeaderClass {
 public:
  int32_t m_Mode;                      // MissionMode; loading a mission file writes 1
  int16_t m_MissionType;               // index of the mission-type word
  char m_AircraftType[KESH_MAX_PATH];  // the player's type name, upper case
  char m_MissionMap[KESH_MAX_PATH];    // the terrain name, upper case
  TimeClass m_StartTime;
  DateClass m_StartDate;
  // The mission data's summary buffer, owned by the mission manager; null when none.
  const char* m_Summary;
  int32_t m_PlayerNationId;            // -1: the mode chooses
};

// What a set-up screen hands to msnPrepareMission: the header it filled (the year alone of the
// date, the nation -1 for the aircraft's own) and four choices, 0 meaning random. The caller
// owns it; the single-mission mode writes the nation it used back into the header.
struct ModeParameterBlock {
  MissionHeaderClass m_Header;
  int32_t m_TimeOfDay;               // 0 random, 1..7 the time list's bands
  int32_t m_Weather;                 // 0 random, 1..5 CLEAR .. INCLEMENT
  int32_t m_EnemyAirActivity;        // 0 random, 1..3
  int32_t m_EnemyAirDefenseActivity; // 0 random, 1..3
  int32_t m_Step;                    // the cooperative mode's CoopPrepareStep; others ignore it
};

// ---- waypoints, stations, entries ------------------------------------------------------------

enum MissionWaypointFlags : int32_t {
  WAYPOINT_OBJECTIVE = 0x1,
  WAYPOINT_TIMED = 0x2,
};

class MissionWaypointClass {
 public:
  int32_t m_Flags;           // MissionWaypointFlags
  int16_t m_Type;            // flights: the waypoint-type word; ground groups: the command word
  int16_t m_Goto;            // -1 none
  PositionClass m_Position;
  float m_Size;
  float m_ArrivalTime;       // seconds from the mission start, computed
  float m_LoiterTime;
  float m_Speed;
};

// One store station of a loadout.
struct LoadoutStationClass {
  int32_t m_WeaponType;      // index in the weapon type list, -1 none
  int32_t m_RackType;        // -1 none
  int16_t m_Quantity;        // 0..32
  int16_t m_Value;
};
static_assert(sizeof(LoadoutStationClass) * MISSION_STATIONS == AIRCRAFT_LOADOUT_SIZE,
              "an entry's stations are the aircraft record's loadout block");

class PilotSkillClass;

// One aircraft of a flight: the creation record the flight formation hands to objCreateObject,
// followed by what the mission keeps of it. In the record: typeName is cleared, flags are the
// side bits with AIR, creatorData is the aircraft's pilot object, typeIndex -1 marks an empty
// entry, textureKey holds national marking, squadron, aircraft number and kill marking, and the
// loadout block holds the 32 stations (MissionAircraftEntry::GetStation).
struct MissionAircraftEntry : AircraftCreationRecord {
  void* m_OwnerFormation;    // the formation object that creates the aircraft
  int16_t m_TracerMixRatio;
  int16_t m_LoadoutSection;  // -1 none
  int16_t m_OwnIndex;        // 0..31

  // The loadout block is bytes at no particular alignment: stations are copied in and out.
  LoadoutStationClass GetStation(int n) const {
    LoadoutStationClass s;
    std::memcpy(&s, loadout + n * sizeof s, sizeof s);
    return s;
  }
  void SetStations(const LoadoutStationClass* stations) { std::memcpy(loadout, stations, AIRCRAFT_LOADOUT_SIZE); }
};

// One object of a ground group: the unit creation record (flags: the side bits with GROUND).
struct MissionGroundEntry : LandunitCreationRecord {};

// ---- flights and ground groups ---------------------------------------------------------------

enum AircraftMissionFlags : int32_t {
  FLIGHT_PILOTS_CREATED = 0x2,       // the per-aircraft pilot objects were made at mission start
  FLIGHT_NO_CALLSIGN = 0x10,
  FLIGHT_ROE = 0x80,
  FLIGHT_AREA_AIR_DEFENSES = 0x100,  // the SEAD target area holds air defences
  FLIGHT_START_ON_GROUND = 0x10000,
  FLIGHT_START_PARKED = 0x20000,     // on the airfield's parking spots
  FLIGHT_PARKED = 0x40000,
  FLIGHT_CARRIER_BASED = 0x100000,
  FLIGHT_LAUNCH_ALL = 0x200000,      // the home runway launches every aircraft at once
  FLIGHT_ALWAYS_CREATED = 0x400000,
};

enum GroundMissionFlags : int32_t {
  GROUP_PILOTS_CREATED = 0x2,
  GROUP_PLAYER_CARRIER = 0x20,       // the carrier the player's squadron flies from
  GROUP_BEFORE_FLIGHTS = 0x1000,     // created before the flights at the mission's start
  GROUP_START_AT_ZERO = 0x800000,
  GROUP_MOBILE = 0x1000000,
  GROUP_SHIP = 0x2000000,
  GROUP_CARRIER = 0x10000000,
};

// The part a flight and a ground group share, in the same order.
class UnitMissionClass {
 public:
  char m_Name[MISSION_NAME_SIZE];  // upper case for flights: also the callsign key
  int16_t m_Nation;                // -1 none
  int16_t m_StatusIndex;           // the entry in the mission status, set at mission start
  int16_t m_RandomChance;          // percent
  int16_t m_RatingForSuccess;
  int32_t m_Alignment;             // side bits
  int32_t m_Objective;             // -1 none; some mission types encode a target or a count
  PositionClass m_Position;
  float m_Heading;
  float m_Speed;
  float m_StartTime;
  int16_t m_Size;
  int16_t m_Formation;             // index in the formation list
  int16_t m_WaypointCount;         // 0..16
  int16_t m_StartWaypoint;
  MissionWaypointClass m_Waypoints[MISSION_WAYPOINTS];
  int16_t m_TrainingStandard;      // the skill word: 0 excellent, 1 normal, 2 poor
  // One per unit; null in a loaded mission, made at mission start, deleted with the mission.
  PilotSkillClass* m_Pilots[MISSION_UNITS];
  int32_t m_Flags;                 // AircraftMissionFlags or GroundMissionFlags
};

class AircraftMissionClass : public UnitMissionClass {
 public:
  int32_t m_AircraftType;          // -1 none
  int16_t m_CallsignNumber;        // -1 none
  int16_t m_MissionType;
  int16_t m_MissionSubType;
  int16_t m_AltitudeBand;          // 0 Normal, 1 Low, 2 VeryLow, 3 High, 4 VeryHigh
  int32_t m_TargetArea;            // -1 none
  int32_t m_HomeArea;
  int32_t m_LandingArea;
  int16_t m_NationalMarking;
  int16_t m_Squadron;
  int16_t m_AircraftNumber;
  int16_t m_KillMarking;
  int16_t m_TextureSet;
  int16_t m_AmmoPercent;
  int16_t m_TracerMixRatio;
  int16_t m_FuelPercent;
  int16_t m_LoadoutSection;        // -1 none
  LoadoutStationClass m_Stations[MISSION_STATIONS];
  MissionAircraftEntry m_Aircraft[MISSION_UNITS];
};

class GroundMissionClass : public UnitMissionClass {
 public:
  int32_t m_GroundType;            // index in the ground object type list
  int16_t m_NationalMarking;
  int16_t m_GroupValue;            // -1
  int16_t m_ObjectNumber;          // ShipNumber or ObjectNumber
  int16_t m_Unused;                // -1
  int16_t m_TextureSet;
  MissionGroundEntry m_Objects[MISSION_UNITS];
};

// ---- the mission data ---------------------------------------------------------------------------

// What the player's flight may still load: one weapon type and its quantity.
struct PlayerWeaponStock {
  int32_t m_WeaponType;
  int32_t m_Quantity;
};

class MissionDataClass {
 public:
  char m_Name[KESH_MAX_PATH];          // the .MSN file title
  char m_Summary[MISSION_SUMMARY_SIZE];
  MissionHeaderClass m_Header;
  int16_t m_Generated;                 // 1 for a generated mission, 0 for one loaded from file
  int16_t m_AdjustBaseWaypoint;
  int16_t m_AdjustStartPosition;
  int16_t m_AdjustOther;
  int32_t m_AircraftType;              // index of the header's type, -1 when not in the list
  int32_t m_PlayerFlight;              // index into the flight list
  int32_t m_PlayerPosition;            // the player's aircraft within that flight
  int32_t m_MissionNumber;
  int32_t m_CasControllerFlight;       // -1 none
  int32_t m_FacFlight;                 // -1 none
  float m_PlanValue;                   // cleared with every new mission
  // Weather.
  int32_t m_WeatherType;               // the weather word's index - 1: 0 CLEAR .. 4 INCLEMENT
  int32_t m_HasHighLayer;
  float m_WeatherAlt;
  float m_WeatherThickness;
  float m_HighLayerAlt;
  float m_FogAmount;
  float m_ContrailAlt;
  float m_StartWindDirection;          // radians
  float m_StartWindSpeed;
  float m_WindGustingAmount;
  // Callsign numbers, -1 none.
  int32_t m_GroundCallsign;
  int32_t m_FacCallsign;
  int32_t m_TaccCallsign;
  // The controller's callsign as the briefing shows it; empty when none was drawn.
  char m_TaccCallsignText[MISSION_NAME_SIZE];
  // The player's squadron in a campaign; empty in the other modes.
  char m_UnitName[KESH_MAX_PATH];
  // The lists own their records: AircraftMissionClass, GroundMissionClass, PlayerWeaponStock.
  ListClass m_Flights;
  ListClass m_GroundGroups;
  ListClass m_PlayerWeapons;
  // A multiplayer mode's session block (DogfightSessionBlock, ...), owned by the mode; null
  // in the single-player modes.
  void* m_ModeData;
};

// ---- mission status -------------------------------------------------------------------------------

constexpr int MISSION_ENTRY_MEMBERS = 32;

// One flight or ground group while the mission runs.
class MissionStatusEntry {
 public:
  int32_t m_GroupId;               // -1 until the group object exists
  int16_t m_LiveMembers;
  int16_t m_StartMembers;
  int32_t m_TargetIndex;           // an entry, an area or an encoded target by mission type
  int16_t m_ObjectiveWaypoint;     // -1 none
  int16_t m_TargetCount;
  int32_t m_TargetTypeMask;
  int16_t m_Status;                // 0 undecided, 1 succeeded, 2 failed
  int16_t m_Decided;
  int16_t m_Threshold;             // percent
  int16_t m_Value;                 // percent
  int16_t m_Parked;
  int32_t m_MemberIds[MISSION_ENTRY_MEMBERS];
  int16_t m_MemberStates[MISSION_ENTRY_MEMBERS];  // 4 destroyed
  FlightObjectiveClass* m_Objective;              // owned by the entry; null none
};

// A pilot's status: a squadron pilot's (PilotInfo::status) and, 0 to 4, a position of the
// player's flight after the mission.
enum PilotStatus : int16_t {
  PILOT_FIT = 0, PILOT_WOUNDED = 1, PILOT_MISSING = 2, PILOT_CAPTURED = 3, PILOT_KILLED = 4,
  PILOT_NOT_ARRIVED = 5,  // a known ace before his date
};
static_assert(PILOT_FIT == 0 && PILOT_MISSING == 2 && PILOT_KILLED == 4 && PILOT_NOT_ARRIVED == 5);

// One aircraft of the player's flight.
struct PlayerMemberRecord {
  int16_t m_State;         // 0 fit, 1 wounded, 2 and 3 bailed out, 4 lost
  int16_t m_DamageState;
  int16_t m_AirKills;
  int16_t m_GroundKills;
  int16_t m_TargetKills;
  int16_t m_FriendlyKills;
};

class MissionStatusClass {
 public:
  int16_t m_Result;                // 0 failed, 1 partial, 2 success, 3 outstanding
  int16_t m_Score;
  int16_t m_FirstGroundEntry;      // the number of flights
  int16_t m_EventCount;
  float m_EndMissionTime;
  float m_EndElapsedTime;
  int32_t m_Medals;
  int32_t m_Promoted;
  int16_t m_PlayerAirKills;
  int16_t m_PlayerGroundKills;
  // Entries: flights first, then ground groups.
  int32_t m_EntryIndex;            // -1 none
  int32_t m_EntryCount;
  MissionStatusEntry* m_Entries;
  // The event log: capacity MaxEventLog, allocated when the mission control data is read.
  int32_t m_EventIndex;
  int32_t m_EventCapacity;
  MissionEventRecord* m_Events;
  PlayerMemberRecord m_PlayerMembers[MISSION_UNITS];
  // MissionControl.ini's thresholds, copied at every reset.
  int16_t m_OutstandingRating;
  int16_t m_PartialRating;
  int16_t m_OutstandingLossRate;
  int16_t m_PartialLossRate;
  int16_t m_AirKillsForSuccess;
  int16_t m_AirKillsForOutstanding;
  int16_t m_GroundKillsForSuccess;
  int16_t m_GroundKillsForOutstanding;
  int16_t m_CountBalloonsAsAir;
};

// ---- target types ---------------------------------------------------------------------------------

enum TargetTypeFlags : int32_t {
  TARGET_TYPE_COLLIDABLE = 0x1,
  TARGET_TYPE_BILLBOARD = 0x2,
  TARGET_TYPE_FLAT = 0x4,
  TARGET_TYPE_GROUND_OBJECT = 0x8,   // UseLandunit: an object of the ground module stands for it
  TARGET_TYPE_DETAIL_1 = 0x10,
  TARGET_TYPE_DETAIL_2 = 0x30,
  TARGET_TYPE_SET_TO_GROUND = 0x40,
};

class CollisionMeshClass;

// One kind of static target of the terrain (a hangar, a runway, a bridge). The run-time handles
// are -1 until the targets' objects are loaded at mission start.
class TargetTypeClass {
 public:
  char m_Name[64];
  char m_FullName[128];
  char m_ModelName[64];
  char m_DamagedModel[64];
  char m_DestroyedModel[64];
  char m_DestroyedEffect[64];
  char m_SecondaryEffect[64];
  char m_CollisionMesh[64];
  DateClass m_ActiveDate;
  int32_t m_TypeBit;               // the TargetType word's bit
  int32_t m_ModelId;               // GFX models, -1 none
  int32_t m_DamagedModelId;
  int32_t m_DestroyedModelId;
  int32_t m_DestroyedEffectId;     // PTS effects, -1 none
  int32_t m_SecondaryEffectId;
  int32_t m_GroundType;            // index in the ground object type list, -1 none
  int32_t m_RunTimeValue;
  int32_t m_TargetValue;
  int16_t m_ZBufferOffset;
  int16_t m_ArmorType;
  float m_RepairRate;
  float m_ArmorValue;
  float m_DamageFactor;            // 1 / (DamagePoint x 4.2e7)
  int16_t m_StartDetectChance;
  int16_t m_StartIdentifiedChance;
  int16_t m_IncreaseDetectChance;
  int16_t m_SecondaryChance;
  int32_t m_Flags;                 // TargetTypeFlags
  float m_MaxVisibleDist;          // already scaled by the world's view-distance scale
  float m_Radius;                  // run time
  int32_t m_Animation;             // AnimationID - 1, -1 none
  float m_AnimationRate;           // 1 / AnimationTime
  char m_Effect[64];
  int32_t m_EffectId;              // PTS, -1 none
  float m_EffectOffset[3];
  CollisionMeshClass* m_CollisionNodes;  // from the CollisionMesh model; null none
};

// ---- pilots ---------------------------------------------------------------------------------------

// The skill of whoever flies or crews a mission unit. It is the creator data of the unit's
// creation record: the controller takes its think period (operation 9) and its skill level
// (operation 10) from it. A plain skill object belongs to its flight or group; a roster pilot
// (IsPilot 1, the derived pilot class) belongs to its roster.
class PilotSkillClass : public ObjectCreatorDataClass {
 public:
  virtual ~PilotSkillClass() = default;
  // Draws the level from the training standard (0 excellent, 1 normal, 2 poor) and the rank.
  virtual void Initialize(int standard, int rank, int flag);
  virtual int IsPilot() { return 0; }
  virtual void SetMoraleA(int value) { m_MoraleA = static_cast<int16_t>(value); }
  virtual int GetMoraleA() { return m_MoraleA; }
  virtual void SetMoraleB(int value) { m_MoraleB = static_cast<int16_t>(value); }
  // The morale that is shown and tested.
  virtual int GetMoraleB() { return m_MoraleB; }
  virtual void SetSkillValue(int value);
  virtual int GetSkillValue() { return m_SkillValue; }
  // The controller's think period in seconds.
  float GetThinkPeriod() override { return (100 - m_SkillValue) * 0.05f + 0.5f; }
  int GetSkillLevel() { return m_SkillLevel; }
  int GetDataValue() override { return GetSkillLevel(); }
  virtual float GetSkillFactor() { return m_SkillValue * 0.005f + 0.75f; }
  virtual float GetSkillFraction() { return m_SkillValue * 0.01f; }
  virtual float GetSkillSpread() { return m_SkillValue * 0.04f + 6.0f; }
  // 2 raises the level by one, 0 lowers it; other directions change nothing.
  virtual void ChangeSkillLevel(int direction);
  virtual void SetSkillLevel(int level) { m_SkillLevel = static_cast<int16_t>(level); }
  // A percent roll on the shown morale.
  virtual int MoraleCheck();
  virtual int IsAssigned() { return 0; }

  int16_t m_SkillLevel = 0;        // 0..4, higher is better
  int16_t m_SkillValue = 0;        // 0..100
  int16_t m_MoraleA = 0;           // 0..100
  int16_t m_MoraleB = 0;
};
