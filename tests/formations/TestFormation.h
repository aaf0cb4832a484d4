// A stand-in formation for the mission manager's tests: built as the Echelon and Marchline
// modules for tests that run the real object manager, and used directly by unit tests. It
// creates each entry of its mission record through msnCreateObject, keeps the member ids,
// mirrors its lead, follows its route (a waypoint counts as reached within its Size), wakes at
// its start time and logs kinds 13 and 14, answers the motion, orders and group interfaces
// (kinds 4, 10, 13) and records the orders it is given.
#pragma once
#include <cstdint>
#include <vector>

#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"

// What the formations use of the world: the manager and the object manager, the class and
// group their members are made in, and the flag masks.
struct TestFormationWorld {
  MSNInterface* msn = nullptr;
  OBJInterface* obj = nullptr;
  int memberClass = -1, memberGroup = -1;
  int targetable = 0, asleep = 0, awake = 0;
};

struct TestFormationOrder {
  int code, argument;
  intptr_t data;   // borrowed for the call: not read later
  float value;     // order 1: the seconds its data pointed to
};

class TestFormationClass;

class TestFormationInfo final : public ObjectInfoClass {
 public:
  TestFormationClass* owner = nullptr;
  int GetInterface(int kind, void** out) override;
  const char* GetTypeName() override;
  const char* GetFullName() override { return nullptr; }
  int GetInfoCode() override { return -1; }
  void GetTypeRecord(void** out) override {
    if (out) *out = nullptr;
  }
  float GetSpeed() override;
  float GetHeading() override;
  float GetValue(int) override { return 0; }
  int GetState(int) override { return 0; }
  int GetFlagValue(int) override { return 0; }
  int GetObjectValue(int, void** out) override {
    if (out) *out = nullptr;
    return 0;
  }
};

class TestFormationMotion final : public ObjectMotionClass {
 public:
  TestFormationClass* owner = nullptr;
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
};

// Orders that answer nothing and record every order given (code, argument, data).
class TestOrdersBase : public ObjectOrdersClass {
 public:
  BaseObjectClass* base = nullptr;
  std::vector<TestFormationOrder> orders;
  int GetInterface(int kind, void** out) override { return base->GetInterface(kind, out); }
  int OrdersReserved1() override { return -1; }
  int GiveOrder(int, int) override { return 1; }
  int GetOrder() override { return 0; }
  int SendMessage(int, int, int) override { return 0; }
  int GetState() override { return -1; }
  void SetParameter(int) override {}
  int GetParameter() override { return 0; }
  int GiveOrder(int order, int targetId, intptr_t data) override {
    orders.push_back({order, targetId, data, order == 1 && data ? *reinterpret_cast<const float*>(data) : 0.0f});
    if (order == 39 && data) lastTarget = *reinterpret_cast<const int*>(data);
    return 1;
  }
  int AssignTarget(int) override { return 0; }
  int ChangeThreat(int, int) override { return 0; }
  int GetTargetID() override { return -1; }
  int GetThreatID() override { return -1; }
  int OrdersReserved13() override { return -1; }
  int GetWaypointCount() override { return 0; }
  void SetCurrentWaypoint(int index) override { current = index; }
  int GetCurrentWaypoint() override { return current; }
  int IsAtWaypoint(int, const PositionClass*) override { return 0; }
  int GetWaypointPosition(int, PositionClass*) override { return 0; }
  int GetWaypoint(int, void** out) override {
    if (out) *out = nullptr;
    return -1;
  }
  float GetWaypointFloat(int) override { return 0; }
  float GetWaypointValue(int) override { return 0; }
  int GetCurrentWaypointPosition(PositionClass* out) override { return GetWaypointPosition(GetCurrentWaypoint(), out); }
  int GetCurrentWaypointRecord(void** out) override { return GetWaypoint(GetCurrentWaypoint(), out); }
  float GetRouteFloat() override { return 0; }
  float GetCurrentWaypointValue() override { return GetWaypointValue(GetCurrentWaypoint()); }
  int GetLinkedObjectID() override { return -1; }
  void SetLinkedObject(int) override {}
  void SetGoalPoint(const VectorClass*) override {}
  void SetGoalValue(float) override {}
  float GetEngageRange() override { return 0; }
  float GetSecondRange() override { return 0; }
  int GetTargetScoreByID(int) override { return 0; }
  int GetThreatScoreByID(int) override { return 0; }
  int current = 0;
  int lastTarget = -1;  // the target of the last order 39
};

class TestFormationOrders final : public TestOrdersBase {
 public:
  TestFormationClass* owner = nullptr;
  int GetWaypointCount() override;
  void SetCurrentWaypoint(int index) override;
  int GetCurrentWaypoint() override;
  int IsAtWaypoint(int index, const PositionClass* position) override;
  int GetWaypointPosition(int index, PositionClass* out) override;
  int GetWaypoint(int index, void** out) override;
  float GetWaypointValue(int index) override;  // the waypoint's arrival time
};

class TestFormationGroup final : public FormationGroupClass {
 public:
  TestFormationClass* owner = nullptr;
  int GetInterface(int kind, void** out) override;
  int GetLiveCount() override;
  int GetMemberCount() override;
  int CopyMemberIDs(int32_t* buffer) override;
  int GetMemberID(int index) override;
  int GetFirstMemberID(int any) override;
  int SetMemberID(int index, int objectId) override;
  int GetFlightIndex() override { return -1; }
  int FindMember(int objectId) override;
  int GetMemberRank(int objectId) override;
  void Activate(int flag) override;
  int IsAwake() override;
};

class TestFormationClass final : public BaseObjectClass {
 public:
  // record: an AircraftMissionClass (flight) or a GroundMissionClass (ground group).
  // makeMember, when given, creates each member from its entry in place of msnCreateObject
  // with the entry itself (a member class that reads a record of its own).
  using MemberMaker = int (*)(const TestFormationWorld& world, ObjectCreationRecord* entry);
  TestFormationClass(const TestFormationWorld& world, UnitMissionClass* record, bool flight,
                     MemberMaker makeMember = nullptr);
  ~TestFormationClass() override = default;

  int GetInterface(int kind, void** out) override;
  void DoInitialize(const void* record) override;
  void Update(float dt) override;
  void ReleaseResources() override { m_Active = 0; }

  const std::vector<int32_t>& Members() const { return m_Members; }
  const std::vector<TestFormationOrder>& OrdersGiven() const { return m_OrdersTable.orders; }
  int CurrentWaypoint() const { return m_Current; }
  float StartTime() const { return m_StartTime; }
  int IsAwakeNow() const { return m_Awake; }
  void SetAwake(int flag);
  int LiveCount() const { return m_Live; }

 private:
  void Log(int kind, int value, double x, double y);
  int CountLive();

  TestFormationWorld m_World;
  UnitMissionClass* m_Record;
  bool m_Flight;
  MemberMaker m_MakeMember;
  std::vector<int32_t> m_Members;
  std::vector<MissionWaypointClass> m_Waypoints;
  PositionClass m_Lead{};
  float m_Heading = 0, m_Speed = 0, m_StartTime = -1;
  int m_Awake = 0, m_Current = 0, m_LastReported = -1, m_Live = 0, m_Finished = 0;
  TestFormationInfo m_Info;
  TestFormationMotion m_Motion;
  TestFormationOrders m_OrdersTable;
  TestFormationGroup m_Group;

  friend class TestFormationInfo;
  friend class TestFormationMotion;
  friend class TestFormationOrders;
  friend class TestFormationGroup;
};
