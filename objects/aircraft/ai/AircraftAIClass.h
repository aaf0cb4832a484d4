// AircraftAIClass: the aircraft's AI pilot, the controller of every aircraft. It follows its
// flight's orders (the flight object's orders interface), chooses a state on a think timer and
// flies that state every frame by writing the control block the way the player's controls do.
#pragma once
#include <cstdint>

#include "AIAirCombat.h"
#include "AIGroundAttack.h"
#include "AIRouteFormation.h"
#include "AITargetSearch.h"
#include "AITakeoffLanding.h"
#include "AircraftRadar.h"
#include "FlightModel.h"
#include "ObjectAIClass.h"
#include "PositionClass.h"
#include "interfaces/aircraft.h"

struct AircraftFlightState;
struct AircraftTypeClass;
struct AttackProfileDataClass;
struct AIDataClass;
struct DogfightDataClass;
class FlightControlClass;
class JetbodyClass;
class MissionWaypointClass;

// Flight phases the aircraft asks and sets.
enum AircraftFlightPhase : int {
  FLIGHT_PHASE_PARKED = 0,
  FLIGHT_PHASE_TAKEOFF = 1,
  FLIGHT_PHASE_AIRBORNE = 2,
};

// Messages the aircraft sends its pilot.
enum AircraftPilotMessage : int {
  PILOT_MESSAGE_RADAR_SEARCH = 48,
  PILOT_MESSAGE_MISSILE = 50,
  PILOT_MESSAGE_RADAR_LOCK = 51,
  PILOT_MESSAGE_LOW_FUEL = 61,
  PILOT_MESSAGE_ON_HOST = 74,
};

enum AircraftAIState : int {
  STATE_NONE = 0,
  STATE_STRAIGHT = 1,
  STATE_WAYPOINT = 2,
  STATE_FORMATION = 3,
  STATE_RETURN = 5,
  STATE_LOITER = 6,
  STATE_GUN_ATTACK = 8,
  STATE_ROCKET_ATTACK = 9,
  STATE_REAR_IR_ATTACK = 10,
  STATE_ALL_ASPECT_IR_ATTACK = 11,
  STATE_RADAR_MISSILE_ATTACK = 12,
  STATE_PURSUIT = 13,
  STATE_DOGFIGHT = 14,
  STATE_VERTICAL_REVERSAL = 15,
  STATE_ESCORT = 17,
  STATE_DEFENSIVE_TURN = 18,
  STATE_BREAK_TURN = 19,
  STATE_HARD_TURN = 20,
  STATE_EVADE = 23,
  STATE_EXTEND = 24,
  STATE_CLIMB_AWAY = 25,
  STATE_ROUTE_BOMBING = 28,
  STATE_LEVEL_BOMBING = 30,
  STATE_DIVE_BOMBING = 31,
  STATE_ROCKET_RUN = 32,
  STATE_STRAFE_RUN = 33,
  STATE_MISSILE_RUN = 34,
  STATE_GUIDED_RUN = 35,
  STATE_TAXI = 37,
  STATE_LINE_UP = 38,
  STATE_PARKED = 39,
  STATE_TAKEOFF_ROLL = 40,
  STATE_ROTATE = 41,
  STATE_APPROACH = 42,
  STATE_FINAL = 43,
  STATE_LANDING_ROLL = 44,
  STATE_CATAPULT = 45,
  STATE_STALL_RECOVERY = 46,
  STATE_CLIMB_OUT = 47,
  STATE_COLLISION_AVOIDANCE = 48,
  STATE_DESTROYED = 49,
  STATE_MISSILE_EVASION = 50,
  STATE_RADAR_EVASION = 51,
  STATE_COUNT = 52,
};

// m_Flags.
enum AircraftAIFlags : uint32_t {
  AI_STEER = 0x1,
  AI_ENGAGED = 0x2,
  AI_IN_SLOT = 0x4,
  AI_TAKEOFF_CLEARANCE = 0x8,
  AI_MAY_ENGAGE = 0x10,
  AI_ENGAGE_AIR = 0x20,
  AI_ENGAGE_GROUND = 0x40,
  AI_TARGET_FORCED = 0x80,
  AI_ENGAGE_ORDERED = 0x100,
  AI_RETURNING = 0x100000,
  AI_CALL_MISSILES_GONE = 0x1000000,
  AI_CALL_GUNS_EMPTY = 0x2000000,
  AI_REPORT_61 = 0x4000000,
  AI_REPORT_48 = 0x8000000,
};

// Route record kinds of the mission data.
enum AircraftWaypointKind : int {
  WAYPOINT_KIND_WAYPOINT = 0,
  WAYPOINT_KIND_INITIAL_POINT = 1,
  WAYPOINT_KIND_OBJECTIVE_POINT = 2,
  WAYPOINT_KIND_MARSHAL_POINT = 3,
  WAYPOINT_KIND_TAXI = 4,
  WAYPOINT_KIND_TAKEOFF = 5,
  WAYPOINT_KIND_DEPART = 6,
  WAYPOINT_KIND_APPROACH = 7,
  WAYPOINT_KIND_LAND_LINEUP = 8,
  WAYPOINT_KIND_LAND_TOUCHDOWN = 9,
};

// The route record's flag bit for heights above the ground (bit 0x2 is the timed arrival).
constexpr int32_t WAYPOINT_ABOVE_GROUND = 0x4;

// The aircraft's radar as the pilot uses it; without one (a test's bare state) nothing.
struct AIRadarLink {
  AircraftRadarClass* radar = nullptr;
  void SetMode(int m) {
    if (radar) radar->SetMode(m);
  }
  int GetMode() const { return radar ? radar->GetMode() : 0; }
  void SearchTarget() {
    if (radar) radar->SearchTarget();
  }
  int GetTargetId() const { return radar ? radar->GetTargetID() : -1; }
  void SetTarget(int id) {
    if (radar) radar->SetTarget(id);
  }
  float GetSearchRange() const { return radar ? radar->GetSearchRange() : 0.0f; }
};

class AircraftAIClass : public PlayerControllerClass, public AircraftStepInput {
 public:
  // ---- life (AIPilot.cpp) ----
  void Init(ObjectStateBlock* owner, BaseObjectClass* commander) override;
  void Update() override;
  void UpdatePlayer() override;
  void CheckLinks() override;
  void SetLinkedObject(int id) override;
  void SetCurrentWaypoint(int index) override;
  int SendMessage(int code, int a, int b) override { return HandleMessage(code, a, static_cast<intptr_t>(b)); }

  virtual int GetFlightPhase() { return m_FlightPhase; }
  virtual void SetFlightPhase(int phase) { m_FlightPhase = phase; }
  // The aircraft left its host, its catapult or the runway: the pilot flies the route.
  virtual void ResumeAfterTakeoff();
  // The deck under the aircraft and its catapult there (-1 without), taken now when it has none.
  BaseObjectClass* DeckSpot(int* spot) { return m_TakeoffLanding.DeckSpot(spot); }
  // A new second target for the pilot to weigh; 0 when it keeps its own.
  virtual int ChangeTarget(int id, int force);
  void ThinkNow() override;
  // ---- targets (AITarget.cpp) ----
  // A target the player names (none, or the one held, changes nothing).
  virtual int SelectTarget(int id);
  void AnnounceTarget();
  int SetTarget(int id) override;
  // Whether the pilot notices an incoming missile (its id).
  virtual int NoticesMissile(int missileId);
  // A radio report the aircraft asks for: the radar-warning or the low-fuel report, once each.
  void PlayReport(int message);
  // The aircraft's warnings: a missile on its way, a radar that locks on.
  int MissileWarning(int missileId);
  int RadarWarning(int emitterId, int level);
  int Warning(int state, int id);
  int IsTargetFree(int id);
  int MayEngage(int id);
  BaseObjectClass* GetEscortObject();
  int IsLiveAirTarget(BaseObjectClass* object);
  int HasAirToAirWeapons() const;
  int HasAirToGroundWeapons() const;
  int MayRadio();
  // The weapon release, by the air attacks and the ground runs.
  void RequestRelease() { Command(ORDER_RELEASE); }
  // The stores of the stations with a capability bit.
  int StoresAboard(uint32_t capability) const;
  // The "missiles gone" and "guns empty" calls, once each, in the attack that used them up.
  void StepRadioCalls();
  int IsTargetAttackable();
  int IsThreatenedByTarget();
  // The target's value and priority as the controller base scores them (0 without one).
  int TargetValue(BaseObjectClass* object);
  int TargetPriority(BaseObjectClass* object);
  // The kind of a route record, -1 without one.
  virtual int GetWaypointKind(int index);
  virtual void SetWaypointIndexNotify(int index) { SetCurrentWaypoint(index); }

  // ---- state machine ----
  int EnterState(int state, const void* argument, int fallback);
  int RequestState(int state, const void* argument, int fallback) { return EnterState(state, argument, fallback); }
  void StepState();
  int EnterDefault(const void* argument);
  void SaveResumeState();

  // ---- route index ----
  void AdvanceWaypoint();
  void SetWaypointIndexAnnounced(int index);
  int GetFlightMissionType();

  // ---- think, orders and messages (AIThink.cpp) ----
  void Think() override;
  virtual int BeginOrder(int kind, int argument);
  virtual int HandleMessage(int code, int intArgument, intptr_t pointerArgument);
  void ThinkDefault();
  void ThinkOrder1();
  void ThinkOrder2();
  int EngageSecondTarget();
  int EngageRadarTarget();
  int EngageGroundTarget(int id);
  void ThinkOrder5();
  int EngageSecondGroundTarget();
  // ---- what the pilot reports (AIReports.cpp) ----
  // A target the flight answers for (its own flight's target under order 4): info state 32.
  int HasTargetInHand();

  // ---- escort (AIEscort.cpp) ----
  int EnterEscort(const void* argument);
  void StepEscort();
  // The live air object that threatens the escorted aircraft most, -1 none.
  int SelectEscortThreat(BaseObjectClass* escorted);

  // ---- air engagement (AIEngage.cpp) ----
  int EngageAirTarget(int targetId, int forced, int enter, int keep);
  void UpdateAircraftSwitches();
  // An aircraft command through the own orders interface.
  int Command(AircraftOrder code);
  // A message to the flight, 0 without one.
  int TellFlight(int code, int intArgument, intptr_t pointer = 0);

  // ---- set points and guards (AISteering.cpp) ----
  void SetPitch(float error);
  void SetRoll(float error);
  void ApplyPitchCorrection();
  float ClampRoll(float bank) const;
  float ClampPitch(float pitch) const;
  void SetHeadingCombat(float h, float p);
  void SetHeading(float error);
  void SetAltitude(float error, float verticalOffset);
  void SetLoadFactor(float n);
  int SetSpeed(float error, int airbrakes);
  void SetRudder();
  void FinishStep();
  void SetClimbToSafeAltitude();
  void SetSafeAltitudeGoal();
  float SafeAltitudeFloor(float altitude) const;
  void RandomizeHeadingOffset();
  int CheckGroundClearance();
  int CheckThreat();
  int CheckStall();
  int StepAirborne();
  float SkillScaled(float x) const;
  void SettleHeight(double height, float rate);
  int Sleep();
  void SetTaxiSpeed(float speed, float acceleration);
  void SlewPosition(const PositionClass& point, float rate, int withHeight);
  void SlewVelocity(const VectorClass& v, float rate, int withVertical);

  // ---- guards and the fall (AIPilot.cpp) ----
  int EnterStallRecovery(const void* argument);
  void StepStallRecovery();
  int EnterCollisionAvoidance(const void* argument);
  void StepCollisionAvoidance();
  int EnterDestroyed(const void* argument);
  void StepDestroyed();

  // ---- what the tests read ----
  int State() const { return m_State; }
  int Order() const { return m_Order; }
  uint32_t Flags() const { return m_Flags; }
  int Skill() const { return m_Skill; }
  int StepDone() const { return m_StepDone; }
  int WaypointIndex() const { return m_WaypointIndex; }
  float ThinkTimer() const { return m_ThinkTimer; }
  float ThinkPeriod() const { return m_ThinkPeriod; }
  const PositionClass& GoalPoint() const { return m_GoalPosition; }
  float GoalHeading() const { return m_GoalHeading; }
  float GoalAltitude() const { return m_GoalAltitude; }
  float GoalSpeed() const { return m_GoalSpeed; }
  float TurnAngle() const { return m_TurnAngle; }
  float SlotErrorX() const { return m_RouteFormation.SlotErrorX(); }
  float SlotErrorY() const { return m_RouteFormation.SlotErrorY(); }
  float MaxRoll() const { return m_MaxRoll; }
  int Phase() const { return m_Phase; }
  int SubPhase() const { return m_SubPhase; }
  float WeaponTimer() const { return m_WeaponTimer; }
  float TargetTimer() const { return m_TargetTimer; }
  float Interval() const { return m_Interval; }
  int MissilesInFlight() const { return m_Count; }
  int TargetReference() const { return m_TargetRef; }
  // The elevator demand ApplyPitchCorrection takes off once.
  void AddPitchCorrection(float value) { m_PitchCorrection += value; }
  AIRadarLink& Radar() { return m_Radar; }
  AIAirCombatClass& AirCombat() { return m_AirCombat; }
  AITakeoffLandingClass& TakeoffLanding() { return m_TakeoffLanding; }
  AITargetSearchClass& TargetSearch() { return m_TargetSearch; }

 protected:
  // EngageAirTarget's steps (AIEngage.cpp).
  class AirEngagement;

  // The aircraft's values the states read.
  float Height() const;           // above the ground under the aircraft
  float Altitude() const;
  float Speed() const;            // true airspeed, m/s
  float Pitch() const;
  float Heading() const;
  float Roll() const;
  float UpZ() const;              // vertical component of the body's up axis
  float FrameTime() const;
  float InverseFrameTime() const;
  float TasFactor() const;        // 1 / sqrt(density ratio)
  float& Control(int index);
  int Airborne() const;
  int IsPlayer() const;
  int HasAfterburner() const;
  int Role() const;
  float BearingTo(const PositionClass& p) const;
  float HorizontalDistance(const PositionClass& a, const PositionClass& b) const;
  float LevelAlpha(float limit, float fallback) const;
  // The route record at an index of the flight, null outside its records.
  MissionWaypointClass* Waypoint(int index);
  int WaypointCount();
  void FetchWaypoints();
  // Whether an object is still there and alive.
  static int IsLive(BaseObjectClass* object);
  BaseObjectClass* Own() const;

  int m_FlightPhase = FLIGHT_PHASE_PARKED;
  int m_StepDone = 0;
  uint32_t m_Flags = 0;
  int m_WaypointIndex = -1;
  int m_Skill = 1;
  ObjectOrdersClass* m_OwnerOrders = nullptr;
  float m_RadarRangeSq = 0.0f;
  float m_WeaponRangeSq = 4.0e6f, m_InvWeaponRangeSq = 2.5e-7f;
  int m_TargetRef = -1;
  AircraftFlightState* m_Air = nullptr;
  FlightControlClass* m_FC = nullptr;
  const AircraftTypeClass* m_Type = nullptr;
  float m_GoalHeading = 0.0f;
  float m_GoalPitch = 0.0f;
  float m_PitchCorrection = 0.0f;
  float m_TurnAngle = 0.0f;
  float m_GoalSpeed = 0.0f;
  float m_GoalAltitude = 0.0f;
  int16_t m_Count = 0;
  int16_t m_CountLimit = 0;
  float m_ThrottleFactor = 1.0f;
  float m_ManeuverConstants[4] = {0.5235988f, 0.5235988f, -0.5235988f, 2.0f};
  float m_TargetTimer = 0.0f;
  int m_ResumeState = 0;
  int16_t m_Phase = 0, m_SubPhase = 0;
  int m_ParkingId = -1;
  int m_FlightFlag87 = 0;
  float m_Interval = 0.0f;
  float m_MaxPitch = 0.0f, m_MaxRoll = 0.0f;
  float m_PitchJitter = 0.0f;
  float m_AfterburnerTimer = 0.0f;
  float m_WeaponTimer = 0.0f;
  float m_LastHeadingError = 0.0f;
  BaseObjectClass* m_HomeObject = nullptr;
  BaseObjectClass* m_AttackObject = nullptr;
  BaseObjectClass* m_Partner = nullptr;
  MissionWaypointClass* m_Waypoint = nullptr;
  MissionWaypointClass* m_PrevWaypoint = nullptr;
  const AIDataClass* m_AIData = nullptr;
  const DogfightDataClass* m_Dogfight = nullptr;
  // The goal point in world coordinates; the base's goal point is the formation slot vector.
  PositionClass m_GoalPosition = {0.0, 0.0, 0.0};
  AIRadarLink m_Radar;
  int m_HoldFlag = 0;  // set by message 65
  int m_NearestId = -1;  // the object the collision guard turned away from
  int m_TurnRight = 0;   // the turn direction the engagement hands the turn entries

  // The state families, over this pilot.
  friend class AIAirCombatClass;
  friend class AIGroundAttackClass;
  friend class AIRouteFormationClass;
  friend class AITargetSearchClass;
  friend class AITakeoffLandingClass;
  AIAirCombatClass m_AirCombat{*this};
  AIGroundAttackClass m_GroundAttack{*this};
  AIRouteFormationClass m_RouteFormation{*this};
  AITargetSearchClass m_TargetSearch{*this};
  AITakeoffLandingClass m_TakeoffLanding{*this};
};

// The search record the target searches fill while the object manager walks the objects; one
// per kind of search, module-wide.
struct TargetTrackClass {
  int32_t ownId;
  int32_t reserved;
  PositionClass centre;
  VectorClass axis;
  float bestScore;
  int32_t bestId;
  float range2;
  float inverseRange2;
  int32_t filter;
  int32_t filterFlag;
  int32_t visibilityFlag;
  int32_t extraFlag;
  // The near search's data item of the given object: a range and a cone cosine.
  float nearRange = 0.0f, nearCone = 0.0f;
  int hasNearItem = 0;

  void SetObject(BaseObjectClass* object);
  void SetView(BaseObjectClass* object, int mask, const PositionClass& position, const VectorClass& direction);
  void SetObjectWithSize(BaseObjectClass* own, BaseObjectClass* given);
  void SetRange(float range);
};
