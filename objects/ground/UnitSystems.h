// The run-time systems of a unit's components, made by the module's system factory from the
// type's system records: guns, missile rails and gunner stations (the weapons), engines, radar
// antennas, flight decks, catapults and arresting cables.
#pragma once
#include "ComponentClass.h"
#include "DamageData.h"
#include "GunFiringState.h"
#include "Turret.h"
#include "UnitTypes.h"
#include "interfaces/groundunit.h"
#include "interfaces/msn.h"

// Declares the run-time systems that the factory makes from a unit's component records, each
// holding a pointer to its record and built with the owner's state block. A system opts into the
// force, update or model pass by returning 1 from the matching list method, and does its work in
// that pass's override. Weapons share aim through turrets: a gun points at one, while a gunner
// station contains its own. State that other code needs, such as antenna angles, deck nodes or the
// catapult's cycle, is exposed through accessors or public fields.
class CollisionMeshClass;

// The factory the object base calls for every system record of a unit's components.
SystemClass* unitCreateSystem(const SystemDataClass* record, ObjectStateBlock* owner);

class GunSystemClass : public SystemClass {
 public:
  GunSystemClass(const GunSystemRecord* record, ObjectStateBlock* owner);
  void Update() override;
  void UpdateModel() override;
  int InUpdateList() override { return 1; }
  int InModelList() override { return 1; }

  // The gun keeps the bare pointer, so the turret has to outlive the gun or be replaced here
  // first.
  void SetTurret(TurretClass* turret) { m_Turret = turret; }
  TurretClass* Turret() const { return m_Turret; }
  const UnitGunData& Data() const { return m_Gun->own; }
  int Ammunition() const { return m_Fire.ammo; }
  int TracerCounter() const { return m_Fire.tracers.Place(); }

 private:
  PositionClass MuzzlePosition() const;
  void Shoot(const PositionClass& muzzle, const VectorClass& direction);
  void AirBurst(BaseObjectClass* target);
  MissionEventRecord BurstEvent(int count) const;
  void OpenEvent();
  void CloseEvent();

  const GunSystemRecord* m_Gun;
  // Null until SetTurret is called. The class declares no destructor and does not own the turret.
  TurretClass* m_Turret = nullptr;
  GunFiringState m_Fire;
  int16_t m_Firing = 0;
  int16_t m_BurstRemaining = 0;
};

// The rail holds its missile as an object reference and not as a part of itself, so the missile is
// an object in its own right with its own id.
class MissileSystemClass : public SystemClass {
 public:
  MissileSystemClass(const MissileSystemRecord* record, ObjectStateBlock* owner);
  ~MissileSystemClass() override;
  void Update() override;
  void UpdateModel() override;
  int InUpdateList() override { return 1; }
  int InModelList() override { return 1; }
  void Disable(int detach, int send) override;

  int IsAttached() const { return m_Attached; }
  int MissileID() const { return m_Missile.id; }
  float DeployFraction() const { return m_DeployFraction; }

 private:
  void CreateMissile();
  void PlaceOnRail();
  int SeekerSees(BaseObjectClass* target);
  int GuidanceGranted();
  void Launch(BaseObjectClass* target);

  const MissileSystemRecord* m_Station;
  ObjectRefClass m_Missile;
  // Starts at 60, unlike the other timers here, which start at zero.
  float m_Reload = 60.0f;
  float m_Unused = 0.0f;
  int m_Attached = 0;
  float m_DeployFraction = 0.0f;
  int m_Deployed = 0;
  ObjectRefClass m_GuidedBy;  // the data-link source that agreed to guide the launch
};

// A station aims with a turret of its own, held by value, so the reference from Turret() is valid
// only as long as the station exists.
class GunnerSystemClass : public SystemClass {
 public:
  GunnerSystemClass(const GunnerSystemRecord* record, ObjectStateBlock* owner);
  void Update() override;
  void UpdateModel() override;
  int InUpdateList() override { return 1; }
  int InModelList() override { return 1; }

  TurretClass& Turret() { return m_Turret; }
  const UnitGunnerData& Data() const { return m_Gunner->own; }

 private:
  void Search();
  int Slew();
  void SetNodes();
  PositionClass Viewport() const;
  // The search's candidate test; 1 with *bestD2 the candidate's squared distance.
  int Candidate(BaseObjectClass* candidate, const PositionClass& eye, int useRange, int haveBest, float* bestD2);

  TurretClass m_Turret;
  const GunnerSystemRecord* m_Gunner;
  float m_FireTimer = 0.0f;
  float m_SearchTimer = 0.0f;
  float m_WantedPitch = 0.0f, m_WantedYaw = 0.0f, m_WantedRoll = 0.0f;
  int m_Settled = 0;
  // Lets the search walk reach the private Candidate test.
  friend struct GunnerSearchWalk;
};

class EngineSystemClass : public SystemClass {
 public:
  EngineSystemClass(const EngineSystemRecord* record, ObjectStateBlock* owner);
  void Update() override;
  void UpdateModel() override;
  int InUpdateList() override { return 1; }
  int InModelList() override { return 1; }

  FireStateClass& Fire() { return m_Fire; }
  int ExhaustHandle() const { return m_ExhaustHandle; }

 private:
  const EngineSystemRecord* m_Engine;
  FireStateClass m_Fire;
  // Handle of the running exhaust emitter; -1 means none. Update clears it whenever the exhaust
  // stops.
  int m_ExhaustHandle = -1;
  // Emitter id used at the last exhaust update, kept to notice when the record's id changes and
  // the handle no longer fits.
  int m_LastEmitter = -1;
};

// Takes part only in the model pass, so the antenna's sweep and slewing advance there, by the
// owner's frame time. Moving that work elsewhere would need another list method.
class RadarSystemClass : public SystemClass {
 public:
  RadarSystemClass(const RadarSystemRecord* record, ObjectStateBlock* owner);
  void UpdateModel() override;
  int InModelList() override { return 1; }
  float AntennaYaw() const { return m_Yaw; }
  float AntennaPitch() const { return m_Pitch; }

 private:
  void AimAt(BaseObjectClass* target, float dt);
  void Sweep(float dt);
  void SlewToDefault(float dt);

  const RadarSystemRecord* m_Radar;
  // Radians relative to the hull. The constructor replaces the zeros with the record's rest
  // angles.
  float m_Pitch = 0.0f, m_Yaw = 0.0f;
};

// Holds the collision nodes of the deck's own mesh. It joins no pass of its own and refuses
// damage, so it serves purely as data for those who ask for the deck.
class FlightDeckSystemClass : public SystemClass {
 public:
  FlightDeckSystemClass(const FlightDeckSystemRecord* record, ObjectStateBlock* owner);
  ~FlightDeckSystemClass() override;
  int IsDamageable() override { return 0; }
  const UnitFlightDeckData& Data() const { return m_Deck->own; }
  CollisionMeshClass* CollisionNodes() const { return m_Nodes; }

 private:
  const FlightDeckSystemRecord* m_Deck;
  // Owned: made from the loaded model in the constructor and deleted in the destructor. Null when
  // there is no mesh or it could not be loaded.
  CollisionMeshClass* m_Nodes = nullptr;
};

// UpdateForces advances the cycle, and Update and UpdateModel only show it. The state, request and
// timers are public, so code that changes the state must leave the timers consistent with it;
// ResetCatapult does this for idle.
class CatapultSystemClass : public SystemClass {
 public:
  CatapultSystemClass(const CatapultSystemRecord* record, ObjectStateBlock* owner);
  void UpdateForces() override;
  void Update() override;
  void UpdateModel() override;
  int InForceList() override { return 1; }
  int InUpdateList() override { return 1; }
  int InModelList() override { return 1; }
  // Back to idle with the shuttle at the start; force also rewinds the ready animation.
  void ResetCatapult(int force);

  const UnitCatapultData& Data() const { return m_Catapult->own; }
  int state = CATAPULT_IDLE;
  // Read only while the catapult is ready: one value launches at once, the other after a wait. A
  // reset clears it.
  int request = CATAPULT_REQUEST_NONE;
  int reserved = 0;  // a ship's order holds it
  // Seconds. launchTime runs during the stroke; readyTimer counts up to the animation's length and
  // back down on return; waitTimer counts only after the ready animation is complete.
  float launchTime = 0.0f, readyTimer = 0.0f, waitTimer = 0.0f;
  VectorClass shuttle = {0.0f, 0.0f, 0.0f};  // body metres

 private:
  const CatapultSystemRecord* m_Catapult;
  // Particle effect handles, with -1 for none. Both are dropped when the catapult is idle.
  int m_LaunchEffect = -1;
  int m_CatapultEffect = -1;
};

// Carries only its record's data: it joins the model list but overrides no update method here.
class ArresterCableSystemClass : public SystemClass {
 public:
  ArresterCableSystemClass(const CableSystemRecord* record, ObjectStateBlock* owner)
      : SystemClass(record, owner), m_Cable(record) {}
  int InModelList() override { return 1; }
  const UnitCableData& Data() const { return m_Cable->own; }

 private:
  const CableSystemRecord* m_Cable;
};
