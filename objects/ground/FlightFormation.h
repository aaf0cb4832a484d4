// FlightFormationClass: the flight of a mission (the Echelon object). It creates the flight's
// aircraft, names them, builds the leader tree and gives the stations of the formation table;
// then it launches them from a runway, a deck or one by one in time, keeps the deck waypoints on
// a moving carrier, replaces a lead that cannot lead, shares targets among its sections and
// answers the orders of the mission, the script and its aircraft.
#pragma once
#include "Formation.h"

// The flight record's flag bits this module reads besides the mission data's names.
enum FlightFormationFlags : int32_t {
  FLIGHT_DYNAMIC_ROUTE = 0x20,
  FLIGHT_NO_OBJECTIVE_TEST = 0x40,
  FLIGHT_TIMED_LAUNCH = 0x200000,
};

// The most enemies a flight hands out among its sections at once.
constexpr int FLIGHT_ENEMY_LIST = 32;

class FlightFormationClass final : public FormationObjectClass {
 public:
  void DoInitialize(const void* record) override;
  void Update(float dt) override;
  void SetAwake(int flag) override;
  int GetMissionType() override;
  int GetAction() override;
  int HandleCommand(int code, int argument, intptr_t data) override;
  int GetObjectiveID() override;
  int IsInsideWaypoint(int n, const PositionClass* position) override;
  int GetFlightIndex() override { return m_Record ? m_Record->m_StatusIndex : -1; }

  int AirStart();
  int TrailForLanding(int exceptId);
  int MemberAirborne(int id);
  int ShareTargetGroup(int requesterId, int targetId);
  int MayEngage(int requesterId, int targetId);
  int IsObjectiveTarget(int targetId);
  int FindTarget(int requesterId);
  int SetElementFormation(int element, int setNumber);
  int SetFlightFormation(int setNumber);
  int ScaleElementSpacing(int element, float factor);
  int ScaleFlightSpacing(float factor);
  int IsTargetFree(int requesterId, int targetId);
  int FindAreaTarget(int area, int requesterId, int radarsOnly);
  void RefreshWaypoints();
  void CarrierLaunchStep(float dt);
  void RunwayTakeoffStep(float dt);
  void TimedLaunchStep(float dt);
  void BeginTakeoff(int withSpot);
  int TaxiQueueUp();
  int LaunchNext();
  void SetLeadValue();
  int CanLead(BaseObjectClass* member);
  int IsObjectiveDone();

  const AircraftMissionClass* Record() const { return m_Record; }
  const MissionWaypointClass* Waypoints() const { return m_Waypoints.data(); }
  int LaunchIndex() const { return m_LaunchIndex; }
  int AllAirborne() const { return m_AllAirborne; }
  int LeaderID() const { return m_LeaderID; }
  int ElementSize() const { return m_ElementSize; }
  int SectionSize() const { return m_SectionSize; }
  float FlightSpacing() const { return m_FlightSpacing; }
  float ElementSpacing(int e) const { return e >= 0 && e < 4 ? m_ElementSpacing[e] : 0.0f; }
  int SharedTarget() const { return m_SharedTarget; }
  int CarrierID() const { return m_CarrierID; }
  int DeckBusy() const { return m_DeckBusy; }
  int Launchable() const { return m_Launchable; }

 private:
  void AdjustHeights(int count);
  void CreateMembers();
  void PlaceDeckWaypoints(int current);
  void UpdateDeckBusy(int current);
  void CheckLead();
  int SendMember(BaseObjectClass* member, int code, int argument, intptr_t data);
  VectorClass FormationOffset(int index) const;
  void ResendElement(int element);
  void ResendFlight();
  BaseObjectClass* Carrier() const;
  int SendCarrier(int code, intptr_t data);
  int IsLive(BaseObjectClass* member) const;
  int ActionOf(BaseObjectClass* member);
  int TargetOf(BaseObjectClass* member);

  AircraftMissionClass* m_Record = nullptr;
  PositionClass m_Reference{0.0, 0.0, 0.0};
  int m_LaunchPaused = 0, m_LaunchBegun = 0, m_ReadyOnRunway = 0, m_Rolling = 0, m_LaunchIndex = 0;
  int m_AllAirborne = 0, m_AirborneCount = 0;
  int m_ElementSize = 1, m_SectionSize = 1;
  int m_Launchable = 0;
  int m_SharedTarget = -1;
  float m_LaunchTimer = 0.0f;
  int m_CarrierLaunchArmed = 0, m_FirstContactPending = 1;
  int m_CarrierID = -1;
  std::vector<MissionWaypointClass> m_Waypoints;
  int m_DeckBusy = 0;
  int m_LeadValue = 0, m_LeadValuePending = 1;
  float m_FlightSpacing = 1.0f;
  float m_ElementSpacing[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  int m_LeaderID = -1;
  // Position-set choices per level (the record keeps none): level 0 the flight, 1 the elements.
  int16_t m_Choices[4] = {0, 0, 0, 0};
};

class EchelonFactory final : public FormationFactoryClass {
 public:
  BaseObjectClass* CreateObject(const void* record) override;
};
