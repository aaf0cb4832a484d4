// The formation base that the flight (Echelon) and the ground group (Marchline) objects share:
// a member list of object ids, the lead's position, heading and speed mirrored each step, the
// start time that wakes the members, the route follower on the group's waypoints, the started
// and waypoint events, and the four interfaces mission code asks a formation (info, motion,
// orders, group). The members move themselves: the formation gives them leaders, offsets and
// orders only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PositionClass.h"
#include "interfaces/missiondata.h"
#include "interfaces/obj.h"

class FormationObjectClass;

// Waypoint-type words of flights and the command words of ground groups.
enum FlightWaypointType : int {
  WAYPOINT_PLAIN = 0, WAYPOINT_INITIAL_POINT = 1, WAYPOINT_OBJECTIVE_POINT = 2, WAYPOINT_MARSHAL_POINT = 3,
  WAYPOINT_TAXI = 4, WAYPOINT_TAKEOFF = 5, WAYPOINT_DEPART = 6, WAYPOINT_APPROACH = 7, WAYPOINT_LAND_LINEUP = 8,
  WAYPOINT_LAND_TOUCHDOWN = 9,
};

// Follows the waypoints of a group on the lead's position: the index, the heading of the leg
// (turned at 60 degrees per second), and the objects a formation tracks as its targets. The
// waypoints stay their owner's.
class RouteFollowerClass {
 public:
  // owner null: the radius test alone decides arrival.
  RouteFollowerClass(FormationObjectClass* owner, int defaultType) : m_Owner(owner), m_DefaultType(defaultType) {}
  virtual ~RouteFollowerClass() = default;
  void Init(int count, MissionWaypointClass* waypoints);
  // Forgets both tracked objects; -1.
  int Reset();
  int AcceptAction(int, int) { return 1; }
  int GetCurrentWaypointType() const;
  // 0 (and none kept) for -1 or an object that is missing or inactive.
  int SetTrackedObject(int id);
  int SetSecondTrackedObject(int id);
  int TrackedID() const { return m_Tracked; }
  int SecondTrackedID() const { return m_SecondTracked; }
  int Count() const { return m_Count; }
  void SetCurrentWaypoint(int n);
  int Index() const { return m_Index; }
  // Inside the waypoint's radius, height ignored; a radius of 0 is never reached.
  int IsInsideWaypoint(int n, const PositionClass* position) const;
  // 0 outside the route.
  int GetWaypointPosition(int n, PositionClass* out) const;
  // The type, -1 outside the route; *out the record (the owner's).
  int GetWaypoint(int n, void** out) const;
  float GetWaypointTime(int n) const;
  float Heading() const { return m_Heading; }
  float DesiredHeading() const { return m_Desired; }
  void SetDesiredHeading(float heading) { m_Desired = heading; }
  // 1 when the index moved on this step.
  int Advance(const PositionClass* position, float dt);
  int IsFinished() const { return m_Finished; }
  const MissionWaypointClass* Waypoints() const { return m_Waypoints; }

 private:
  void AimAtLeg();
  int Valid(int n) const { return m_Waypoints && n >= 0 && n < m_Count; }

  FormationObjectClass* m_Owner;
  int m_Tracked = -1, m_SecondTracked = -1;
  int m_Count = 0, m_Index = 0, m_Finished = 0;
  MissionWaypointClass* m_Waypoints = nullptr;
  float m_Heading = 0.0f, m_Desired = 0.0f;  // radians
  int m_OverrideFlag = 0, m_OverrideType = 0;
  int m_DefaultType;
};

class FormationInfoTable final : public ObjectInfoClass {
 public:
  explicit FormationInfoTable(FormationObjectClass* o) : m_O(o) {}
  int GetInterface(int kind, void** out) override;
  const char* GetTypeName() override;  // the formation's name
  const char* GetFullName() override;
  int GetInfoCode() override { return -1; }
  void GetTypeRecord(void**) override {}
  float GetSpeed() override;
  float GetHeading() override;
  float GetValue(int) override { return 0.0f; }
  int GetState(int) override { return 0; }
  int GetFlagValue(int) override { return 0; }
  int GetObjectValue(int, void**) override { return 0; }

 private:
  FormationObjectClass* m_O;
};

class FormationMotionTable final : public ObjectMotionClass {
 public:
  explicit FormationMotionTable(FormationObjectClass* o) : m_O(o) {}
  int GetInterface(int kind, void** out) override;
  void GetPosition(PositionClass* out) override;
  void GetVelocity(VectorClass*) override {}
  void GetOrientation(MatrixClass*) override {}
  void GetForward(VectorClass*) override {}
  void GetAngles(VectorClass* out) override;
  void SetPosition(const PositionClass* position) override;
  void SetVelocity(const VectorClass*) override {}
  void SetOrientation(const MatrixClass*) override {}
  void SetAngles(const VectorClass*) override {}

 private:
  FormationObjectClass* m_O;
};

// The orders slots in their order: mission type, action, the command entry, tracked objects,
// the route, leader questions (a formation follows nobody) and the members' largest answers.
class FormationOrdersTable final : public ObjectOrdersClass {
 public:
  explicit FormationOrdersTable(FormationObjectClass* o) : m_O(o) {}
  int GetInterface(int kind, void** out) override;
  int OrdersReserved1() override;  // the mission type
  int GiveOrder(int type, int value) override;
  int GetOrder() override;  // the action
  int SendMessage(int, int, int) override { return 0; }
  int GetState() override { return -1; }
  void SetParameter(int) override {}
  int GetParameter() override { return 0; }
  int GiveOrder(int code, int argument, intptr_t data) override;
  int AssignTarget(int id) override;
  int ChangeThreat(int id, int force) override;
  int GetTargetID() override;
  int GetThreatID() override;
  int OrdersReserved13() override;  // the objective id
  int GetWaypointCount() override;
  void SetCurrentWaypoint(int index) override;
  int GetCurrentWaypoint() override;
  int IsAtWaypoint(int index, const PositionClass* position) override;
  int GetWaypointPosition(int index, PositionClass* out) override;
  int GetWaypoint(int index, void** out) override;
  float GetWaypointFloat(int) override { return 0.0f; }
  float GetWaypointValue(int index) override;  // the arrival time
  int GetCurrentWaypointPosition(PositionClass* out) override;
  int GetCurrentWaypointRecord(void** out) override;
  float GetRouteFloat() override;  // the route heading
  float GetCurrentWaypointValue() override;
  int GetLinkedObjectID() override { return -1; }
  void SetLinkedObject(int) override {}
  void SetGoalPoint(const VectorClass*) override {}
  void SetGoalValue(float) override {}
  float GetEngageRange() override;
  float GetSecondRange() override;
  int GetTargetScoreByID(int a) override;
  int GetThreatScoreByID(int a) override;

 private:
  FormationObjectClass* m_O;
};

class FormationGroupTable final : public FormationGroupClass {
 public:
  explicit FormationGroupTable(FormationObjectClass* o) : m_O(o) {}
  int GetInterface(int kind, void** out) override;
  int GetLiveCount() override;
  int GetMemberCount() override;
  int CopyMemberIDs(int32_t* buffer) override;
  int GetMemberID(int index) override;
  int GetFirstMemberID(int any) override;
  int SetMemberID(int index, int objectId) override;
  int GetFlightIndex() override;
  int FindMember(int objectId) override;
  int GetMemberRank(int objectId) override;
  void Activate(int flag) override;
  int IsAwake() override;

 private:
  FormationObjectClass* m_O;
};

class FormationObjectClass : public BaseObjectClass {
 public:
  FormationObjectClass();
  ~FormationObjectClass() override;

  int GetInterface(int kind, void** out) override;
  void Update(float dt) override;
  void ReleaseResources() override;

  // The formation operations.
  virtual void SetAwake(int flag);
  // 0 unless the member exists and is active.
  virtual int SendMemberCommand(int index, int code, int argument, intptr_t data);
  // The OR of the answers of every active member but the one excepted.
  virtual int BroadcastCommand(int code, int exceptId, intptr_t data);

  // What the orders and info tables answer; the derived formations answer more.
  virtual int GetMissionType() { return -1; }
  virtual int GetAction();
  virtual int HandleCommand(int, int, intptr_t) { return 1; }
  virtual int GetObjectiveID() { return -1; }
  virtual int IsInsideWaypoint(int n, const PositionClass* position);
  virtual int GetFlightIndex() { return -1; }
  virtual const char* GetFullName() { return nullptr; }
  virtual void ActivateGroup(int flag);

  const char* Name() const { return m_Name.c_str(); }
  RouteFollowerClass* Route() const { return m_Route; }
  int LiveCount() const { return m_LiveCount; }
  int MemberCount() const { return static_cast<int>(m_Members.size()); }
  int MemberID(int index) const { return index >= 0 && index < MemberCount() ? m_Members[size_t(index)] : -1; }
  int FindMember(int id) const;
  int SetMemberID(int index, int id);
  int MemberRank(int id) const;
  int IsAwake() const { return m_Awake; }
  float StartTime() const { return m_StartTime; }
  void SetStartTime(float t) { m_StartTime = t; }
  const PositionClass& LeadPosition() const { return m_LeadPosition; }
  void SetLeadPosition(const PositionClass& p) { m_LeadPosition = p; }
  float LeadHeading() const { return m_LeadHeading; }
  float LeadSpeed() const { return m_LeadSpeed; }
  // The member object at a list index when it exists; null otherwise.
  BaseObjectClass* Member(int index) const;
  // Exists and is active.
  static int IsPresent(BaseObjectClass* o) { return o && o->IsActive(); }
  static ObjectOrdersClass* OrdersOf(BaseObjectClass* o);

 protected:
  friend class FormationInfoTable;
  friend class FormationMotionTable;
  friend class FormationOrdersTable;
  friend class FormationGroupTable;

  // Every slot empty (-1): a slot whose entry creates nothing holds no id that looks valid.
  void AllocateMembers(int count);
  void LogEvent(int kind, int value, int objectId, double x, double y);
  void SetMemberAwake(BaseObjectClass* member, int awake);
  // The current waypoint's record, null outside the route.
  const MissionWaypointClass* CurrentWaypoint() const;

  FormationInfoTable m_Info{this};
  FormationMotionTable m_Motion{this};
  FormationOrdersTable m_Orders{this};
  FormationGroupTable m_Group{this};
  std::string m_Name;
  RouteFollowerClass* m_Route = nullptr;
  int m_LiveCount = 0;
  PositionClass m_LeadPosition{0.0, 0.0, 0.0};
  float m_LeadHeading = 0.0f, m_LeadSpeed = 0.0f;
  float m_StartTime = -1.0f;  // mission seconds; -1 never by itself
  int m_Awake = 0;
  int m_LastReported = -1;
  std::vector<int> m_Members;
};

// The module's mission time, refreshed by the factory's BeginFrame.
extern float g_FormationMissionTime;

// What the formation modules share of the factory: the world of the flight and the ids, the
// mission time each frame; the module makes its own objects.
class FormationFactoryClass : public ObjectDLLClass {
 public:
  void Initialize() override;
  void Terminate() override;
  void BeginSession() override;
  void EndSession() override;
  void** GetTypeList(void** out) override { return out; }
  int DeleteObject(BaseObjectClass** object) override;
  void BeginFrame() override;
  void EndFrame() override {}
  void Reserved9() override {}
};

// Class and group ids the formations create with, from BeginSession.
struct FormationIds {
  int jetbodyClass, aircraftGroup, landunitClass, vehicleunitClass, shipunitClass, landunitGroup;
  int echelonClass, echelonGroup, marchlineClass, marchlineGroup;
};
extern FormationIds g_FormationIds;
extern ObjectDLLClass* g_FormationClassObject;

// The object's position through its motion interface; (0, 0, 0) without one.
PositionClass formationPositionOf(BaseObjectClass* object);
// Radians wrapped into -pi..pi.
float formationWrapPi(float a);
