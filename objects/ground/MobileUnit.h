// The units that move: ships (Shipunit) and vehicles (Vehicleunit). Both are the unit layer
// with a controller that steers by desired heading and speed (route, station keeping, engage)
// and a movement step that turns at MaxTurnRate, speeds up on PowerAvailable and slows by
// MaxDeceleration. Ships float on the water, sink when destroyed and, with a flight deck, are
// carriers: a height provider for the world, catapults, arresting cables and an into-wind run.
#pragma once
#include "UnitObject.h"
#include "UnitSystems.h"

class MobileUnitClass;

// A vehicle's visible distance: twice the type's moving, once halted, four times after firing.
float mobileVisibleDistance(UnitObjectClass* unit, float maxVisible);

// UnitLinkClass::flags bits of the moving units.
constexpr int32_t UNIT_MOVEMENT_STOPPED = 0x10000000;
// Controller flag word: on station behind the leader.
constexpr int UNIT_AI_ON_STATION = 0x2;

// What the controller asks of the movement, and what the movement keeps between steps.
struct UnitMovementState {
  float desiredSpeed = 0.0f;    // m/s
  float desiredHeading = 0.0f;  // radians
  float rate = 0.0f;            // the bow's (ship) or the body's (vehicle) pitch rate
  int effectHandle = -1;        // wake or dust
  float sinkDepth = 0.0f, sinkRate = 0.0f, rollAngle = 0.0f, rollRate = 0.0f;
};

// The controller of ships (and, with its own route and engage steps, of vehicles).
class ShipunitAIClass : public LandunitAIClass {
 public:
  void Init(ObjectStateBlock* owner, BaseObjectClass* commander) override;
  int Hold() override;
  int FollowRoute() override;
  int FollowLeader() override;
  int Engage(int targetId) override;
  void RouteStep() override;
  void StationStep() override;

  void SetSpeedLevel(int level);
  // Order 17: the count of flights that want the deck.
  void ChangeDeckBusy(int busy);
  int DeckBusy() const { return m_DeckBusy; }
  float IntoWindHeading() const { return m_IntoWind; }
  UnitMovementState* Movement() const;

 protected:
  MobileUnitClass* Unit() const;
  int Halted() const;
  // Toward the route's current waypoint at its speed (level 2 without one); stopped past the last.
  int SteerForWaypoint();
  // The station behind the leader; 0 without a leader.
  int StationPoint(PositionClass* out, BaseObjectClass** leader);

  int m_DeckBusy = 0;
  float m_IntoWind = 0.0f;
};

class VehicleunitAIClass final : public ShipunitAIClass {
 public:
  int FollowRoute() override;
  int Engage(int targetId) override;
};

class MobileUnitClass : public UnitObjectClass {
 public:
  int GetInterface(int kind, void** out) override;
  void DoInitialize(const void* record) override;
  void UpdateSounds() override;

  UnitMovementState& Movement() { return m_Movement; }
  ShipunitAIClass* AI() { return m_AIPointer; }
  float Heading() const { return m_Body.angles.y; }
  float Speed() const { return m_Body.bodyVelocity.y; }
  const PositionClass& Position() const { return m_Body.position; }

 protected:
  // One frame of movement toward the desired speed and heading; 1 when the unit moved.
  int MoveStep(float dt, int onWater);
  void Orient(float heading, float speed, float detailRoughness, int onWater);
  void FeedEmitter(const PositionClass& at, float dt);
  float SurfaceHeight(double x, double y, int onWater) const;

  ShipunitAIClass* m_AIPointer = nullptr;
  UnitLinkClass m_UnitLink = {};
  UnitMovementState m_Movement;
};

class ShipunitClass;

class ShipHeightTable final : public ObjectHeightProviderClass {
 public:
  explicit ShipHeightTable(ShipunitClass* owner) : m_Owner(owner) {}
  int GetInterface(int kind, void** out) override;
  int IsPointWithin(double x, double y) override;
  float GetHeightAt(double x, double y) override;
  void GetNormal(VectorClass* out) override;
  float GetMaxHeight() override;

 private:
  ShipunitClass* m_Owner;
};

class ShipunitClass final : public MobileUnitClass {
 public:
  ShipunitClass();
  int GetInterface(int kind, void** out) override;
  void DoInitialize(const void* record) override;
  void Update(float dt) override;
  void ReleaseResources() override;
  void Destroy() override;
  int IsFinished() override;
  // The carrier orders 9 to 20; the unit's own otherwise.
  int HandleCommand(int code, int argument, intptr_t data) override { return HandleShipCommand(code, argument, data); }
  int HandleShipCommand(int code, int argument, intptr_t data);

  int IsSinking() const { return m_Sinking; }
  float SinkTimeLeft() const { return m_SinkTimeLeft; }
  FlightDeckSystemClass* Deck() const { return m_Deck; }
  ShipunitAIClass& ShipAI() { return m_AI; }

 private:
  friend class ShipHeightTable;
  // On the water at the record's heading.
  void PlaceUnit(const LandunitCreationRecord* r) override;
  void SinkStep(float dt);
  void FeedDestroyedEffect();
  template <class T>
  void ForEachSystem(T each);
  CatapultSystemClass* CatapultById(int id);
  void NavalReset(CatapultSystemClass* c);

  ShipunitAIClass m_AI;
  ShipHeightTable m_Height{this};
  int m_Sinking = 0;
  int m_DestroyedEffect = -1;
  float m_SinkTimeLeft = 0.0f;
  FlightDeckSystemClass* m_Deck = nullptr;
};

class VehicleunitClass final : public MobileUnitClass {
 public:
  VehicleunitClass();
  void Update(float dt) override;
  // Seen twice as far moving as halted, four times after a gunner has fired.
  float VisibleDistance() override { return mobileVisibleDistance(this, m_UnitSignature.GetMaxVisibleDistance()); }
  // A halted vehicle's state changes seldom: every 10 s, a moving one's every 5 s.
  float SyncPriority() override;
  VehicleunitAIClass& VehicleAI() { return m_AI; }

 private:
  VehicleunitAIClass m_AI;
};


// The factory of both moving-unit modules: the ground unit's, making ships or vehicles.
class MobileUnitFactory final : public ObjectDLLClass {
 public:
  explicit MobileUnitFactory(int ships) : m_Ships(ships) {}
  void Initialize() override;
  void Terminate() override;
  void BeginSession() override;
  void EndSession() override;
  void** GetTypeList(void** out) override;
  BaseObjectClass* CreateObject(const void* record) override;
  int DeleteObject(BaseObjectClass** object) override;
  void BeginFrame() override;
  void EndFrame() override {}
  void Reserved9() override {}

 private:
  int m_Ships;
};

// Landunit.ini's Shipunit or GroundMobile section, read at the module's start.
struct MobileUnitSettings {
  float detailDistanceSquared;  // m^2
  float roughness;
};
extern MobileUnitSettings g_MobileSettings;

int mobileInitModule(IFMInterface* ifm, ObjectDLLClass** factory, const char* code, int ships);
int mobileExitModule(const char* code);
