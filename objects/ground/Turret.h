// TurretClass: the angles, target and triggers a turret keeps for the guns and missile rails
// it controls; WeaponSystemClass: the unit's main turret, which aims with a lead that improves
// burst by burst, slews within its limits, pulls the triggers, looks around when idle and tells
// the network peers when it starts and stops firing.
#pragma once
#include <cstdint>

#include "UnitCommon.h"
#include "VectorClass.h"
#include "interfaces/groundunit.h"

enum TurretLookState : int16_t { LOOK_GUARD = 0, LOOK_AHEAD = 1, LOOK_LEFT = 2, LOOK_RIGHT = 3, LOOK_LOST = 4 };

class TurretClass {
 public:
  virtual ~TurretClass() = default;
  virtual void Reset();
  virtual int GetGunTrigger() { return gunTrigger; }
  virtual int GetMissileTrigger() { return missileTrigger; }
  virtual void GetAngles(VectorClass* out) { *out = {pitch, yaw, roll}; }
  virtual void GetAimVector(VectorClass* out) { *out = aim; }
  virtual int GetTargetID() { return target.Get() ? target.id : -1; }
  virtual int GetSalvoValue() { return salvoValue; }
  virtual void RequestRefine() {
    refine = 1;
    ready = 0;
  }
  virtual void SetHold(int flag) { hold = static_cast<int16_t>(flag != 0); }
  // The guns' accuracy in percent: 0 unless the turret has fire control.
  virtual int GetGunAccuracy() { return 0; }
  virtual int GetPitchNode() { return pitchNode; }

  int16_t gunTrigger = 0;
  int16_t missileTrigger = 0;
  int16_t ready = 0;
  int16_t refine = 0;
  int16_t accuracy = 0;   // 0..9: the WeaponAI tables' entry
  int16_t hold = 0;       // the guns are between shots
  int16_t lookState = LOOK_GUARD;
  int16_t lastLookState = LOOK_GUARD;
  int32_t salvoValue = 1;
  int32_t missilesInFlight = 0;
  int32_t pitchNode = -1;
  ObjectRefClass target;
  float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;  // body axes, radians
  VectorClass aim = {0.0f, 0.0f, 0.0f};        // world: to the aim point, or along the barrel
};

// The next look state of an idle turret (a look-around roll passed).
int16_t turretNextLookState(int16_t current, int16_t* last);

class WeaponSystemClass : public TurretClass {
 public:
  void Start(const UnitWeaponDataClass* data, ObjectStateBlock* owner);
  // A new target starts a fresh accuracy level; every call makes the turret ready to fire.
  void SetTarget(BaseObjectClass* object);
  void SetWeaponsFree(int flag);
  // Every step with the unit, after the AI and before the components.
  void Update();
  int GetGunAccuracy() override;
  // Turns the model nodes to the angles.
  void SetNodes();

  int16_t weaponsFree = 0;
  int16_t targetChanged = 0;
  int16_t inRange = 0;
  int16_t snap = 0;        // the next slew is unlimited (network orders)
  float settleTimer = 0.0f;   // s on target, for a launch
  float missileTimer = 0.0f;  // s until the next launch may be guided
  const UnitWeaponDataClass* data = nullptr;
  ObjectStateBlock* owner = nullptr;
  float wantedPitch = 0.0f, wantedYaw = 0.0f, wantedRoll = 0.0f;
  int settled = 0;

 private:
  int Slew();
  void Aim(BaseObjectClass* target, float dt);
  void LookAround();
  void Network(int oldGunTrigger, int oldMissileTrigger, int oldTarget);
  int IsTrackingTarget(BaseObjectClass* object);
};

// The events a turret sends its peers: fire (19) and cease (20).
enum UnitTurretMessage : int { UNIT_NETMSG_FIRE = 19, UNIT_NETMSG_CEASE = 20 };
void unitSendTurretEvent(ObjectStateBlock* owner, int componentIndex, int systemIndex, TurretClass* turret,
                         int firing, int targetReferenceForCease);
