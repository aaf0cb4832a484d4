// MSN: the mission manager of the mission mode (or campaign) that is loaded. Screens, the
// flight engine, objects and the campaign reach the mission being prepared or flown here.
//
// Entry: an index into the mission status entries (flights first, then ground groups).
// Target: an encoded target reference (0x40000000 | target << 16 | area). Area: a target-area
// index. Sides: the FRIENDLY, ENEMY, NEUTRAL bits of the object flag word. Relation: 1 same
// side, 2 when either side is neutral or an object is missing, 0 hostile. Out-of-range
// entries, areas and targets change nothing and answer the value given with the operation.
// Text copies take a buffer and its size and copy at most that many characters.
#pragma once
#include <cstdint>
#include "forward.h"

class MissionHeaderClass;
class MissionDataClass;
class MissionStatusClass;
class TargetTypeClass;
class ScreenHandlerClass;
// The single mission set-up screen's choices: the mission header and four choices (580 bytes).
struct ModeParameterBlock;  // interfaces/missiondata.h

// One mission event, as every producer fills it (aircraft, weapons, the mission manager).
struct MissionEventRecord {
  int16_t kind;       // 1 destroyed, 2 destroyed a mission target, 3 left the aircraft, ...
  int16_t value16;
  int16_t mergeFlag;  // non-zero: a repeat within 60 s is merged into the last record
  int16_t count;      // 1 from producers; summed by merging
  int32_t actorId;
  int32_t objectId;   // object acted upon, or a target reference
  int32_t value;
  int32_t further[2];  // -1 when not set
  int32_t extra;
  double x, y;        // world metres; kind 3
  float time;         // mission seconds, set when appended
  int32_t last;
};
static_assert(sizeof(MissionEventRecord) == 56);
// A radar saw an object for the first time (not logged: the radio reactions hear of it).
constexpr int16_t MSN_EVENT_RADAR_DETECTION = 15;

// Kinds of MissionEventRecord the producers write; only 1 to 10 are logged, every kind reaches
// the radio's reactions.
enum MissionEventKind : int16_t {
  MISSION_EVENT_DESTROYED = 1,
  MISSION_EVENT_TARGET_DESTROYED = 2,
  MISSION_EVENT_LEFT_AIRCRAFT = 3,
  MISSION_EVENT_AIRCRAFT_LOST = 4,
  MISSION_EVENT_GUN_BURST = 5,
  MISSION_EVENT_MISSILE_LAUNCH = 6,
  MISSION_EVENT_ROUND_HIT = 7,           // a round hit an object
  MISSION_EVENT_MISSILE_HIT = 8,         // a missile hit an object
  MISSION_EVENT_ROUND_HIT_TARGET = 9,    // a round hit a mission target
  MISSION_EVENT_MISSILE_HIT_TARGET = 10,  // a missile hit a mission target
  MISSION_EVENT_MISSION_START = 11,
  MISSION_EVENT_MISSION_END = 12,
  MISSION_EVENT_FORMATION_STARTED = 13,
  MISSION_EVENT_WAYPOINT_REACHED = 14,
  MISSION_EVENT_RADAR_DETECTION = 15,
  MISSION_EVENT_VISUAL_IDENTIFICATION = 16,
  MISSION_EVENT_JETTISON = 17,        // every store left the actor
  MISSION_EVENT_JETTISON_CLASS = 18,  // the stores of one weapon class left the actor
  MISSION_EVENT_MISSILE_MISSED = 19,
  MISSION_EVENT_DECOY_RELEASED = 20,
};
static_assert(MISSION_EVENT_ROUND_HIT == 7 && MISSION_EVENT_MISSILE_HIT == 8);
static_assert(MISSION_EVENT_ROUND_HIT_TARGET == 9 && MISSION_EVENT_MISSILE_HIT_TARGET == 10);
static_assert(MISSION_EVENT_RADAR_DETECTION == 15 && MISSION_EVENT_VISUAL_IDENTIFICATION == 16);
static_assert(MISSION_EVENT_DECOY_RELEASED == 20 && MISSION_EVENT_MISSILE_MISSED == 19);
static_assert(MISSION_EVENT_JETTISON == 17 && MISSION_EVENT_JETTISON_CLASS == 18);

// Radio messages (the radio concepts' numbers) an AI pilot calls or reports. The second of a
// pair is the friendly form, played when the first was suppressed.
enum RadioMessageId : int {
  RADIO_RADAR_WARNING_REPORT = 48,
  RADIO_MISSILES_GONE_FRIENDLY = 59,
  RADIO_GUNS_EMPTY_FRIENDLY = 60,
  RADIO_LOW_FUEL_REPORT = 61,
  RADIO_MISSILES_GONE = 84,
  RADIO_GUNS_EMPTY = 85,
  RADIO_LOW_FUEL_TO_PLAYER = 86,  // the low-fuel report to a leader the player flies
};
static_assert(RADIO_RADAR_WARNING_REPORT == 48 && RADIO_LOW_FUEL_REPORT == 61 && RADIO_LOW_FUEL_TO_PLAYER == 86);
static_assert(RADIO_MISSILES_GONE == 84 && RADIO_MISSILES_GONE_FRIENDLY == 59);
static_assert(RADIO_GUNS_EMPTY == 85 && RADIO_GUNS_EMPTY_FRIENDLY == 60);

class MSNInterface {
 public:
  virtual void msnLoadRadioConcepts(const char* file) = 0;
  virtual void msnFreeRadioConcepts() = 0;
  // Discards the previous mission; the file is `name`.MSN in the missions folder.
  virtual void msnLoadMission(const char* name) = 0;
  virtual void msnReserved3(intptr_t value) = 0;
  virtual int msnReadMissionHeader(const char* name, MissionHeaderClass* header) = 0;
  // The mode's settings file, owned by the mode while it is loaded; null in the base.
  virtual IniFileClass* msnGetModeIni() = 0;
  // The block stays the caller's; the mode writes the nation it used back into it.
  virtual void msnPrepareMission(ModeParameterBlock* parameters) = 0;
  // Stores the manager's own member (valid while the mode is loaded) in *out; answers out.
  virtual MissionDataClass** msnGetMissionData(MissionDataClass** out) = 0;
  virtual MissionStatusClass** msnGetMissionStatus(MissionStatusClass** out) = 0;
  virtual void msnReserved9(intptr_t value) = 0;
  virtual void msnUpdate(float seconds) = 0;
  virtual void msnEndDrawTargetAreas() = 0;
  virtual void msnDrawTargetAreas() = 0;
  virtual void msnDraw() = 0;
  virtual void msnBeginMission() = 0;
  virtual void msnEndMission() = 0;
  // 2 for an entry out of range.
  virtual int msnGetFlightStatus(int entry) = 0;
  // 0 after msnBeginMission.
  virtual int msnGetMissionStatusCode() = 0;
  virtual void msnSetFlightStatus(int entry, int status, int valuePercent) = 0;
  virtual void msnSetMissionStatusCode(int value) = 0;
  // Elapsed mission seconds.
  virtual float msnGetMissionTime() = 0;
  virtual void msnSetMissionTime(float seconds) = 0;
  virtual int msnIsMultiplayer() = 0;
  virtual int msnCanPause() = 0;
  virtual int msnCanCompressTime() = 0;
  virtual int msnCanChangeTime() = 0;
  virtual int msnCanSkipToNext() = 0;
  // Advances the mission in 60-second steps.
  virtual void msnSkipToNext() = 0;
  // Owned by the mode; valid while the mission is loaded. Empty when the type names none.
  virtual const char* msnGetPlayerLoadingScreenPath() = 0;
  // The header's terrain name; owned by the mode, valid while the mission is loaded.
  virtual const char* msnGetMissionMap() = 0;
  virtual DateClass* msnGetCurrentDate(DateClass* out) = 0;
  virtual TimeClass* msnGetStartTime(TimeClass* out) = 0;
  virtual TimeClass* msnGetCurrentTime(TimeClass* out) = 0;
  // Creates the mission's objects.
  virtual int msnStartMission() = 0;
  virtual int msnCleanupMission() = 0;
  // Passed on to objCreateObject unchanged: the object id or -1.
  virtual int msnCreateObject(int classId, int groupId, void* creationRecord) = 0;
  virtual int msnCreateUngroupedObject(int classId, void* creationRecord) = 0;
  virtual void msnRemoveObject(int objectId) = 0;
  // -1 when there is none.
  virtual int msnGetPlayerObjectId() = 0;
  // The record is copied. Its index in the log, or -1 when not logged (every record still
  // reaches the radio reactions).
  virtual int msnAddEventLogEntry(const MissionEventRecord* record) = 0;
  virtual void msnUpdateEventLogEntry(int index, const MissionEventRecord* record) = 0;
  virtual int msnIsFlightMember(int objectId, int entry) = 0;
  // -1 when no entry holds the id.
  virtual int msnGetObjectTypeId(int objectId) = 0;
  virtual int msnIsObjectiveTarget(int objectId, int entry) = 0;
  virtual int msnGetObjectiveTargetCount(int entry) = 0;
  // Object id, -1 when there is none.
  virtual int msnGetObjectiveTarget(int entry, int n) = 0;
  // Receiver -1: nobody; extra: the event spoken about, null for none. 0 when a chatter message
  // was suppressed, else 1.
  virtual int msnPlayRadioMessage(int senderId, int receiverId, int message, const MissionEventRecord* extra) = 0;
  // Plays only for a sender (or, without one, a receiver) on the player's side; 0 otherwise.
  virtual int msnPlayFriendlyRadioMessage(int senderId, int receiverId, int message) = 0;
  virtual int msnGetLastRadioSender() = 0;
  virtual int msnGetLastRadioReceiver() = 0;
  virtual int msnGetPlayerSide() = 0;
  // NEUTRAL for no object.
  virtual int msnGetObjectSide(BaseObjectClass* object) = 0;
  virtual int msnGetObjectSideMask(BaseObjectClass* object) = 0;
  virtual int msnGetOpposingSide(int sideBits) = 0;
  // ENEMY also for no object.
  virtual int msnGetObjectOpposingSide(BaseObjectClass* object) = 0;
  // Compared over all three side bits.
  virtual int msnCompareSides(int sideBitsA, int sideBitsB) = 0;
  virtual int msnGetRelationToPlayerById(int objectId) = 0;
  virtual int msnGetRelationToPlayer(BaseObjectClass* object) = 0;
  virtual int msnGetRelationById(int objectIdA, int objectIdB) = 0;
  virtual int msnGetRelation(BaseObjectClass* a, BaseObjectClass* b) = 0;
  virtual int msnGetNationCount() = 0;
  virtual int msnFindNationId(const char* name) = 0;
  virtual void msnGetNationName(int nationId, char* buffer, int size) = 0;
  // Owned by the nation list; valid while the mode is loaded.
  virtual const char* msnGetNationDisplayNameAt(int nationId, const DateClass* date) = 0;
  virtual const char* msnGetNationDisplayName(int nationId) = 0;
  virtual int msnIsNationActive(int nationId, const DateClass* date) = 0;
  virtual int msnIsNationPlayerFlyable(int nationId) = 0;
  virtual int msnIsNationMercenary(int nationId) = 0;
  virtual int msnGetRootNation(int nationId) = 0;
  virtual int msnGetNationIdAtDate(int nationId, const DateClass* date) = 0;
  virtual int msnGetNationIdAtMissionDate(int nationId) = 0;
  // NEUTRAL when no nation has that name.
  virtual int msnGetNationSide(const char* nationName) = 0;
  // 2 when no nation has that name.
  virtual int msnCompareNationSide(const char* nationName, int sideBits) = 0;
  virtual int msnIsNationAvailable(const char* nationName) = 0;
  // 0 when no nation has that name.
  virtual int msnGetRankFullName(const char* nationName, int rank, char* buffer, int size) = 0;
  // Formation index, -1 when none has that name.
  virtual int msnFindFormation(const char* name) = 0;
  // choices: one 16-bit position-set number per level, or null for set 0 everywhere.
  // out: right, forward, up offset in metres; (0, 0, 0) for an invalid formation.
  virtual void msnGetFormationOffset(int formation, int element, const int16_t* choices, float out[3]) = 0;
  // Radians; 0 for an invalid formation.
  virtual void msnGetFormationHeading(int formation, int element, const int16_t* choices, float* out) = 0;
  // -1 when out of range or the slot is empty.
  virtual int msnGetFormationLevelCount(int formation) = 0;
  virtual int msnGetFormationSize(int formation, int level) = 0;
  // Entry n of the position table: four 16-bit indexes, one per level. Owned by the formation
  // list; null when either index is out of range.
  virtual const int16_t* msnGetFormationPosition(int formation, int n) = 0;
  virtual void msnGetPilotFullName(int flight, int member, char* buffer, int size) = 0;
  // Copies nothing for id -1 or an id that no entry holds.
  virtual void msnGetObjectPilotShortName(int objectId, char* buffer, int size) = 0;
  virtual void msnGetPilotShortName(int flight, int member, char* buffer, int size) = 0;
  // 0 when the object is neither an entry member nor a mission target.
  virtual int msnGetObjectTypeName(int objectId, char* buffer, int size) = 0;
  virtual int msnGetFlightMemberTypeName(int entry, int member, char* buffer, int size) = 0;
  // 0 when the name is empty.
  virtual int msnGetTargetName(int target, char* buffer, int size) = 0;
  virtual int msnGetTargetPosition(int target, PositionClass* out) = 0;
  virtual float msnGetTargetVisibleDistance(int target) = 0;
  virtual void msnGetTheaterName(char* buffer, int size) = 0;
  // flag 1: the named parent of the area (the town or base an airfield belongs to).
  virtual void msnGetTargetAreaDisplayName(int area, char* buffer, int size, int flag) = 0;
  virtual void msnGetTargetAreaLocationName(int area, char* buffer, int size) = 0;
  virtual void msnGetNearestTargetAreaName(const Position2Class* mapPosition, char* buffer, int size, int sideMask) = 0;
  // Area index, -1 when none.
  virtual int msnFindNearestTargetArea(const Position2Class* mapPosition, int sideMask) = 0;
  virtual int msnGetTargetAreaFlags(int area) = 0;
  // x, y with height 0; 0 for an invalid area.
  virtual int msnGetTargetAreaPosition(int area, PositionClass* out) = 0;
  virtual int msnFindAirfieldAreaAt(const Position2Class* mapPosition) = 0;
  virtual int msnFindAirfieldAreaAtForSide(const Position2Class* mapPosition, int sideMask) = 0;
  // The runway heading; -1 when no runway holds the point.
  virtual float msnGetRunwayHeadingAt(const Position2Class* mapPosition) = 0;
  // Target references, -1 when none.
  virtual int msnFindTargetNear(const Position2Class* mapPosition, int areaOnly) = 0;
  virtual int msnFindTargetAt(const PositionClass* position, int areaOnly) = 0;
  virtual int msnFindTargetHitOnSegment(const PositionClass* end, const PositionClass* start, PositionClass* hit) = 0;
  virtual int msnFindTargetOnSegment(const PositionClass* end, const PositionClass* start) = 0;
  virtual void msnDamageTarget(int target, float amount, int attackerId, int attackerWeapon) = 0;
  // Does nothing unless target is -1: an explosion reaching every target and runway around
  // the centre. Damage class 0..15; others count as 0.
  virtual void msnApplyBlastDamage(int target, const PositionClass* centre, float damage, float radiusSquared,
                                   int attackerId, int attackerWeapon, int damageClass) = 0;
  virtual int msnGetTargetDamageState(int target) = 0;
  virtual float msnGetTargetRadius(int target) = 0;
  // The nearest present target of the types near position (2-D); its position is written to
  // targetPosition.
  virtual int msnFindNearestTarget(int typeMask, const PositionClass* position, PositionClass* targetPosition) = 0;
  // -1 for an invalid area.
  virtual int msnCountTargetsOfType(int area, int typeMask) = 0;
  virtual int msnGetNthTargetObjectId(int area, int typeMask, int n) = 0;
  // The handler stays the mission manager's; *out is valid until the matching close.
  virtual int msnOpenDebrief(ScreenHandlerClass** out) = 0;
  virtual int msnCloseDebrief() = 0;
  virtual int msnOpenBriefing(ScreenHandlerClass** out) = 0;
  virtual int msnCloseBriefing() = 0;
  virtual int msnOpenRoster(ScreenHandlerClass** out) = 0;
  virtual int msnCloseRoster() = 0;
  virtual int msnOpenPlanningMap(ScreenHandlerClass** out) = 0;
  virtual int msnClosePlanningMap() = 0;
  virtual int msnOpenLoadout(ScreenHandlerClass** out) = 0;
  virtual int msnCloseLoadout() = 0;
  // The menu screen to show after the flight; at most 260 characters are kept.
  virtual void msnSetNextScreen(const char* name) = 0;
  virtual void msnGetNextScreen(char* buffer, int size) = 0;
  virtual int msnBuildMissionSummary() = 0;
  // 1 when the mission is in the pilot record, now or from an earlier call; 0 when the record
  // could not be saved: the mission stays uncounted and the next call tries again.
  virtual int msnUpdatePilotRecords() = 0;
  virtual void msnReserved124(intptr_t a, intptr_t b) = 0;
  virtual int msnGetTargetTypeCount() = 0;
  // Owned by the mission world; null when n is out of range.
  virtual TargetTypeClass* msnGetTargetType(int n) = 0;
  virtual int msnGetTargetTypeIndex(int target) = 0;
  // Target editor: a new target where the view line meets the ground. Heading in radians.
  virtual void msnAddTargetAtViewPoint(int type, float heading) = 0;
  virtual int msnFindTargetInView() = 0;
  virtual void msnSetTargetHeading(int target, float heading) = 0;
  virtual float msnGetTargetHeading(int target) = 0;
  virtual void msnMoveTargetToViewPoint(int target) = 0;
  virtual void msnSetTargetTypeOf(int target, int type) = 0;
  virtual int msnGetTargetAreaCount() = 0;
  // 0 (nothing copied) when no point is set or out is null.
  virtual int msnGetReferencePoint(Position2Class* out) = 0;
  virtual void msnSetReferencePoint(const Position2Class* point) = 0;
  // Range in metres, bearing in radians from north; 0 when no point is set.
  virtual int msnGetReferencePointRangeBearing(const Position2Class* mapPosition, float* range, float* bearing) = 0;
  // Tears the manager down; bit 0 of flags also frees it. Answers the object.
  virtual MSNInterface* msnDestroy(int flags) = 0;
  // Once after the module is loaded; msnExit once before it is unloaded.
  virtual void msnInit() = 0;
  virtual void msnExit() = 0;

 protected:
  ~MSNInterface() = default;
};
