// The missile object: every guided missile and unguided store (bomb, rocket) that leaves an
// aircraft or a launcher. It is made mounted on its carrier and follows it; releasing the mount
// launches it. Its flight (motor, forces, collisions, warhead) and its guidance run in Update.
#pragma once
#include "MatrixClass.h"
#include "PositionClass.h"
#include "RigidBodyClass.h"
#include "interfaces/obj.h"
#include "interfaces/weapons.h"

class ModelClass;
class AVNInterface;

// A target id with this bit is a mission target reference, not an object.
constexpr int TARGET_REFERENCE_BIT = 0x40000000;

// MissileClass::state.
enum MissileStateFlags : uint32_t {
  MSF_BOOSTING = 0x1,
  MSF_MOTOR_SOUND = 0x2,
  MSF_IGNITED = 0x4,
  MSF_STEERED = 0x8,
  MSF_TERMINAL_ROLLED = 0x10,
  MSF_FUZE_ROLLED = 0x20,
  MSF_SUSTAINING = 0x40,
  MSF_LOFT = 0x80,
  MSF_ANIMATING = 0x100,
  MSF_BOOSTER_ATTACHED = 0x200,
  MSF_AIR_BURST_ARMED = 0x400,
  MSF_DIVING = 0x800,
  MSF_WARNED_1S = 0x1000,
  MSF_WARNED_2S = 0x2000,
  MSF_WARNED_3S = 0x4000,
  MSF_WARNED_4S = 0x8000,
  MSF_WARNED_5S = 0x10000,
  MSF_ON_SUN = 0x20000,
  MSF_DECOYED = 0x40000,
  MSF_SUBSONIC_DRAG = 0x100000,
  MSF_LOW_MANEUVER = 0x200000,
  MSF_AIM_POINT = 0x400000,
  MSF_GUIDED = 0x1000000,
  MSF_WORLD_WEIGHT = 0x2000000,
  MSF_EASY = 0x10000000,      // player launch at weapon effectiveness 0, or a remote launch
  MSF_MEDIUM = 0x20000000,    // player launch at weapon effectiveness 1
  MSF_REALISTIC = 0x40000000, // AI launch, or the player at 2 and more; a heat seeker on the sun
};

// The 48-byte impact record, also the network message 11.
struct MissileImpactRecord {
  int32_t kind;  // ImpactKind
  int32_t unused;
  double position[3];
  float velocity[3];
  int32_t objectId;  // -1 none
};
static_assert(sizeof(MissileImpactRecord) == 48);

class MissileClass final : public BaseObjectClass {
 public:
  MissileClass();
  ~MissileClass() override;

  int GetInterface(int kind, void** out) override;
  void Update(float dt) override;
  void UpdateGraphics(float dt) override;
  void DoInitialize(const void* record) override;
  void ReleaseResources() override;
  void FollowCarrier();

  // ---- mount (kind 5) and guidance (kind 16), also used inside the module ----
  void SetMounted(int mounted);
  void SetTarget(int id);
  void Decoy(int kind, int decoyId);
  void Jam(float strength);
  void PlayImpact(MissileImpactRecord& impact);
  void ReceiveMessage(int code, const void* data, int length, int senderPlayerId);
  void CopyGuidance(const WeaponTypeRecord* other);
  void RandomAimOffset();
  // The carrier and the target by their ids: null once the object manager has deleted them.
  BaseObjectClass* Carrier();
  BaseObjectClass* Target();

  // The rigid body and what the module's code reads of it.
  RigidBodyClass body;
  ModelClass* model = nullptr;
  int modelId = -1;
  BaseObjectClass* carrier = nullptr;
  int carrierId = -1;
  int shownMounted = 1;
  int mounted = 0;
  VectorClass mountOffset = {0.0f, 0.0f, 0.0f};
  MatrixClass mountOrientation = MatrixClass::Identity();
  int mountIdentity = 1;

  WeaponTypeRecord* type = nullptr;
  WeaponWarheadData* warhead = nullptr;
  WeaponGuidanceData* guidance = nullptr;
  WeaponEffectsClass* effects = nullptr;
  int launcherId = -1;
  int typeIndex = -1;
  int targetAssigned = 0;
  float weight = 0.0f;
  int trailHandle = -1, flameHandle = -1;
  uint32_t state = 0;
  float flightTime = 0.0f;
  float searchTimer = 0.0f;
  float rampTime = 0.0f;
  float offBoresightTime = 0.0f;
  BaseObjectClass* target = nullptr;
  int targetId = -1;
  VectorClass previousLine = {0.0f, 1.0f, 0.0f};
  int lineFresh = 0;  // previousLine holds the last frame's line of sight
  int remoteLaunch = 0;
  int resultPending = 0;
  WeaponAimPoint aimPoint = {};
  float aimCos = 1.0f, aimSin = 0.0f;
  float aimOffset = 0.0f, aimOffsetFirst = 0.0f;

  // Guidance (MissileGuidance.cpp).
  void GuidanceStep(float dt);
  void LaunchDispersion();
  void ChooseAimPoint();
  void WarnTarget(int state);

 private:
  friend class MissileTables;
  // Flight (MissileFlight.cpp).
  void MotorStep(float dt);
  void MotorEffects();
  void AerodynamicForces();
  void SeparateBooster();
  void CheckCollision(const PositionClass& old);
  void EndOfFlight();
  void Detonate(const PositionClass& at);
  void Submunitions(float height);
  void ObjectHit(int id, const PositionClass& at);
  void TargetHit(int reference, const PositionClass& at);
  void Hit(int kind, int id, const PositionClass& at, int impactObject);
  void Impact(int kind, const PositionClass& at, int objectId);
  int IsRemoteObject() const;
  int IsGuided() const { return (state & MSF_GUIDED) != 0; }

  // Guidance parts.
  float ManeuverAcceleration(float dt);
  void TurnBody(float heading, float pitch);
  void SetBodyAxes(const VectorClass& right, const VectorClass& forward);
  void TurnToward(const VectorClass& direction, float limit, int* reached);
  int Pursue(const VectorClass& direction, float dt, float limitToGravity, int* reached);
  void LateralCommand(float ax, float az, float dt);
  void ProportionalNavigation(const VectorClass& line, const VectorClass& targetVelocity, float dt);
  int Loft(const VectorClass* direction, float range, float dt);
  void Steer(const VectorClass& line, float range, const VectorClass& targetVelocity, float dt, int pn);
  int TerminalAndFuze(float range, float speedFactor, int chance, int seeker, const VectorClass& line,
                      const VectorClass& targetVelocity, float dt);
  int PointHoming(const PositionClass& point, BaseObjectClass* object, float dt);
  void CommandGuidance(float dt);
  void AimPointFlight(float dt);
  void HeatSeeker(float dt);
  void Radar(float dt);
  void GroundSeeker(float dt);
  void Warnings(float range, float speed);
  void LoseTarget();
  void StopGuiding();
  float ForwardSpeed() const;
  int TargetCarries(int mask) const;

  struct Tables;
  Tables* m_Tables;
};

// The module's own id of the missile's class (Rocketunit) and what its objects share.
struct RocketunitState {
  int hulkClass = -1, wreckGroup = -1;
  int weaponEffectiveness = 0, shadow = 0;
  int avionicsAsked = 0;
  AVNInterface* avn = nullptr;
  float directions[256][2];  // cos, sin of random angles
  int nextDirection = 0;
};
extern RocketunitState g_Rocketunit;
// The next of the 256 random directions (cos, sin).
void wpnNextDirection(float* c, float* s);
// AVN on first need in a session; null when there is none.
AVNInterface* wpnAvionics();
