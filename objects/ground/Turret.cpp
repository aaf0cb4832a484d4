/*
 * Aims and fires a unit's main turret. Each Update clears the triggers, checks that the target may
 * be kept, then either aims at it or looks around, turns the model's nodes and reports changes
 * over the network. Aim decides when the triggers are set again. Angles are relative to the hull,
 * and Start must have supplied the weapon data and owner before Update does anything.
 */
#include "Turret.h"

#include <cmath>
#include <cstring>

#include "DetectSystem.h"
#include "ObjectAIClass.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "Quantize.h"
#include "RigidBodyClass.h"
#include "UnitModule.h"
#include "UnitObject.h"
#include "interfaces/gfx.h"
#include "interfaces/net.h"

namespace {

constexpr float kFireWindow = 0.034906585f;     // 2 degrees: the guns fire this close to the aim
constexpr float kMissileRaise = 0.2617994f;      // 15 degrees: a launcher with no gun aims above
constexpr float kLookOffset = 0.5235988f;        // 30 degrees
constexpr float kLookSpread = 1.5707964f;        // 90 degrees
// Top of the accuracy scale and last index of the lead and offset tables.
constexpr int kMaxLevel = 9;
constexpr int kGunAvailable = 0x10000;
constexpr int kMissileAvailable = 0x20000;

int clampLevel(int level) { return level < 0 ? 0 : (level > kMaxLevel ? kMaxLevel : level); }

}  // namespace

void TurretClass::Reset() {
  gunTrigger = missileTrigger = ready = refine = accuracy = hold = 0;
  lookState = lastLookState = LOOK_GUARD;
  salvoValue = 1;
  missilesInFlight = 0;
  pitchNode = -1;
  target.Clear();
  pitch = yaw = roll = 0.0f;
  aim = {0.0f, 0.0f, 0.0f};
}

// Any state but guard is remembered and goes back to guard. From guard there is a 40 percent
// chance of a look to the side, opposite to the last one if that was left or right. Otherwise it
// looks ahead half the time, but never twice in a row.
int16_t turretNextLookState(int16_t current, int16_t* last) {
  if (current != LOOK_GUARD) {
    *last = current;
    return LOOK_GUARD;
  }
  if (rndPercentChance(40)) {
    if (*last == LOOK_RIGHT) return LOOK_LEFT;
    if (*last == LOOK_LEFT) return LOOK_RIGHT;
    return rndPercentChance(50) ? LOOK_LEFT : LOOK_RIGHT;
  }
  return *last != LOOK_AHEAD && rndPercentChance(50) ? LOOK_AHEAD : LOOK_GUARD;
}

// ---- the main turret --------------------------------------------------------------------------------

void WeaponSystemClass::Start(const UnitWeaponDataClass* d, ObjectStateBlock* o) {
  Reset();
  weaponsFree = targetChanged = inRange = snap = 0;
  settleTimer = missileTimer = 0.0f;
  wantedRoll = 0.0f;
  settled = 0;
  data = d;
  owner = o;
  if (!d) return;
  pitch = wantedPitch = d->defaultPitch;
  yaw = wantedYaw = d->defaultYaw;
  if (ObjectAIClass* ai = o ? o->controller : nullptr) {
    ai->RaiseEngageRange(d->gunRangeSquared);
    ai->RaiseEngageRange(d->missileRangeSquared);
  }
  pitchNode = d->pitchNode;
  SetNodes();
}

// Setting the same target again keeps the accuracy already gained and only marks the turret as
// changed and ready. Null stands for id -1.
void WeaponSystemClass::SetTarget(BaseObjectClass* object) {
  int id = object ? object->GetID() : -1;
  if (id != target.id) {
    target.SetId(id);
    inRange = refine = 0;
    // A fresh target starts at a random low level, better with a skilled crew.
    int level = static_cast<int>(objRandomFloat(3.0f));
    if (UnitObjectClass* unit = unitOf(owner)) level += unit->CrewSkill();
    accuracy = static_cast<int16_t>(level);
  }
  targetChanged = 1;
  ready = 1;
}

// Taking the weapons off free also drops the target and sends the turret towards zero angles.
void WeaponSystemClass::SetWeaponsFree(int flag) {
  if (!flag) {
    target.Clear();
    wantedPitch = wantedYaw = wantedRoll = 0.0f;
  }
  weaponsFree = static_cast<int16_t>(flag != 0);
}

int WeaponSystemClass::IsTrackingTarget(BaseObjectClass* object) {
  UnitObjectClass* unit = unitOf(owner);
  DetectSystemClass& detect = unit->Detect();
  return object && detect.target.id == object->GetID() && detect.radarState > RADAR_ACQUIRING;
}

// With radar tracking the range finder is counted as level 10. A range finder of 4 and a computer
// of 7 give 28 without it and 70 with it.
int WeaponSystemClass::GetGunAccuracy() {
  if (!data) return 0;
  BaseObjectClass* t = target.Get();
  if ((data->flags & UNIT_WEAPON_GUN_RADAR_TRACKING) && IsTrackingTarget(t)) return 10 * data->ballisticComputer;
  return data->rangeFinder * data->ballisticComputer;
}

int WeaponSystemClass::Slew() {
  const float dt = owner->frameTime;
  // A snap request lasts for one call and allows a full turn in that step, so the turn rates do
  // not hold it back, though the angle limits still apply.
  if (snap) {
    snap = 0;
    unitSlewLimited(&pitch, wantedPitch, OBJ_TWO_PI, data->minPitch, data->maxPitch,
                    0.5f * (data->minPitch + data->maxPitch));
    if (data->yawLimited)
      unitSlewLimited(&yaw, wantedYaw, OBJ_TWO_PI, data->minYaw, data->maxYaw, data->defaultYaw);
    else
      yaw = mathWrapAnglePi(wantedYaw);
    return 1;
  }
  // An axis with a rate of 0 counts as done, so a fixed mount does not keep the turret from
  // reporting that it has arrived.
  int pitchDone = 1, yawDone = 1;
  if (data->pitchRate != 0.0f)
    pitchDone = unitSlewLimited(&pitch, wantedPitch, data->pitchRate * dt, data->minPitch, data->maxPitch,
                                0.5f * (data->minPitch + data->maxPitch));
  if (data->yawRate != 0.0f) {
    if (data->yawLimited)
      yawDone = unitSlewLimited(&yaw, wantedYaw, data->yawRate * dt, data->minYaw, data->maxYaw, data->defaultYaw);
    else
      yawDone = unitSlewFree(&yaw, wantedYaw, data->yawRate * dt);
  }
  return pitchDone && yawDone;
}

void WeaponSystemClass::SetNodes() {
  ModelClass* model = owner ? owner->model : nullptr;
  if (!model || !data) return;
  int p = data->pitchNode, y = data->yawNode;
  // When pitch and yaw share a node, both angles must go into one matrix, since setting them one
  // after the other would leave only the second.
  if (p >= 0 && p == y) {
    MatrixClass m = unitTurretFrame(yaw, pitch);
    model->SetNodeRotation(p, &m);
    return;
  }
  if (y >= 0) {
    MatrixClass m = unitTurretFrame(yaw, 0.0f);
    model->SetNodeRotation(y, &m);
  }
  if (p >= 0) {
    MatrixClass m = unitTurretFrame(0.0f, pitch);
    model->SetNodeRotation(p, &m);
  }
}

// Works out the lead, turns the turret and sets the triggers. The aim member serves twice: first
// as the vector to the target, later as the barrel's direction.
void WeaponSystemClass::Aim(BaseObjectClass* t, float dt) {
  UnitObjectClass* unit = unitOf(owner);
  ObjectAIClass* ai = owner->controller;
  int availability = ai ? ai->GetStateFlags() : 0;
  int leadIndex, offsetIndex;
  if ((data->flags & UNIT_WEAPON_GUN_RADAR_TRACKING) && IsTrackingTarget(t)) {
    accuracy = kMaxLevel;
    leadIndex = offsetIndex = kMaxLevel;
  } else {
    // Each aid helps only where it beats the present accuracy. At accuracy 3, a computer of 10
    // gives lead index 9, while a range finder of 2 leaves the offset index at 3.
    int level = clampLevel(accuracy);
    // The levels of the fire-control aids run to 10, the tables to 9.
    leadIndex = clampLevel(data->ballisticComputer > level ? data->ballisticComputer : level);
    offsetIndex = clampLevel(data->rangeFinder > level ? data->rangeFinder : level);
  }
  if (ai) ai->GetLeadAimPoint(&aim, t, data->inverseShellSpeed, g_Unit.leadAmount[leadIndex], g_Unit.aimOffset[offsetIndex]);
  // Each refine request is used up once. It raises accuracy by one, and by one more while still
  // below the computer's level: 3 with a computer of 6 goes to 5, then 5 goes to 6.
  if (refine && accuracy < kMaxLevel) {
    ++accuracy;
    if (accuracy < data->ballisticComputer) ++accuracy;
    if (accuracy > kMaxLevel) accuracy = kMaxLevel;
  }
  refine = 0;
  VectorClass body{};
  owner->body->WorldToBodyVector(body, aim);
  unitAnglesOfDirection(body, &wantedPitch, &wantedYaw);
  // During such a reload only the pitch is forced to the reload angle; the yaw goes on following
  // the target.
  int reloading = hold && (data->flags & UNIT_WEAPON_RELOAD_AT_ANGLE);
  if (reloading) {
    wantedPitch = data->reloadPitch;
    settled = 0;
    gunTrigger = 0;
  } else if ((availability & kMissileAvailable) && !(availability & kGunAvailable)) {
    wantedPitch += kMissileRaise;
  }
  // The squared range has to be taken here, before aim is overwritten with the barrel direction.
  float r2 = aim.Dot(aim);
  inRange = static_cast<int16_t>(r2 < data->gunRangeSquared || r2 < data->missileRangeSquared);
  int onTarget = Slew();
  if (!onTarget) {
    // Any frame spent turning starts the missile's settling time again.
    settleTimer = 0.0f;
  } else if (!unit->IsRemoteUnit() && ready && !hold && weaponsFree) {
    // Guns may fire when halted or stabilised, missiles only when halted. Inside gun range the
    // missile branch is not reached.
    int halted = unitIsHalted(unit->Link());
    if (halted || (data->flags & UNIT_WEAPON_GUN_STABILIZATION)) {
      if (r2 < data->gunRangeSquared) {
        // Checked apart from Slew's result, because Slew also reports done for an axis that cannot
        // turn, however far off the target is.
        bool pointed = std::fabs(pitch - wantedPitch) < kFireWindow &&
                       std::fabs(mathWrapAnglePi(yaw - wantedYaw)) < kFireWindow;
        // The minimum altitude applies to air targets only.
        bool high = !unitHasFlag(t, g_ObjWorld.flags.air) || unitHeightAboveGround(t) > data->gunMinAltitude;
        if (pointed && high && !reloading) gunTrigger = 1;
      } else if (halted && r2 < data->missileRangeSquared && r2 > data->minMissileRangeSquared) {
        // The aim must be held for longer than the launch time: with 2 seconds and steps of 0.5,
        // the trigger is set on the fifth step, at 2.5.
        settleTimer += dt;
        if (settleTimer > data->missileLaunchTime) missileTrigger = 1;
      }
    }
  }
  VectorClass barrel = unitBarrelDirection(yaw, pitch);
  owner->body->BodyToWorldVector(aim, barrel);
  targetChanged = 0;
  // Makes Update put the new angles on the model this frame.
  settled = 0;
}

// Picks the next resting direction, based on the guard heading, when there is no target. A side
// look is 30 degrees plus a random part away from it.
void WeaponSystemClass::LookAround() {
  UnitObjectClass* unit = unitOf(owner);
  ObjectAIClass* ai = owner->controller;
  const LandunitTypeClass* type = unit->Type();
  int sees = type && (type->detect.flags & UNIT_DETECT_VISUAL);
  if (sees && rndPercentChance(data->lookAroundChance))
    lookState = turretNextLookState(lookState, &lastLookState);
  else
    lookState = LOOK_GUARD;
  float guard = ai ? ai->GetGuardHeading() : 0.0f;
  float hullPitch = owner->body->angles.x;
  switch (lookState) {
    case LOOK_AHEAD:
      wantedPitch = wantedYaw = 0.0f;
      break;
    case LOOK_LEFT:
      wantedYaw = guard - (kLookOffset + objRandomFloat(kLookSpread));
      break;
    case LOOK_RIGHT:
      wantedYaw = guard + kLookOffset + objRandomFloat(kLookSpread);
      break;
    default:
      wantedYaw = guard;
      break;
  }
  // Taking off the hull's pitch holds the barrel at its default elevation on a slope; looking
  // ahead keeps it in line with the hull instead.
  if (lookState != LOOK_AHEAD) wantedPitch = data->defaultPitch - hullPitch;
  if (hold && (data->flags & UNIT_WEAPON_RELOAD_AT_ANGLE)) wantedPitch = data->reloadPitch;
  settled = 0;
  targetChanged = 0;
}

void WeaponSystemClass::Update() {
  if (!data || !owner) return;
  UnitObjectClass* unit = unitOf(owner);
  UnitLinkClass* link = unit->Link();
  const float dt = owner->frameTime;
  // The old values are saved before the triggers are cleared, because Network needs them to spot
  // changes and to restore a remote copy's triggers.
  int oldGun = gunTrigger, oldMissile = missileTrigger, oldTarget = target.id;
  gunTrigger = missileTrigger = 0;
  BaseObjectClass* t = target.Get();
  if (target.IsSet()) {
    ObjectAIClass* ai = owner->controller;
    int availability = ai ? ai->GetStateFlags() : 0;
    // A living target is kept only with a tracking radar or while a gun or missile is available.
    int keep = (unit->Type()->detect.flags & UNIT_DETECT_TRACK_RADAR) || (availability & (kGunAvailable | kMissileAvailable));
    if (!keep || !unitIsAlive(t)) {
      target.Clear();
      // Clearing t as well sends this same update into the look-around branch, where the lost
      // state leads back to guard.
      t = nullptr;
      lookState = LOOK_LOST;
      targetChanged = 1;
    }
  }
  missileTimer -= dt;
  if (t) {
    Aim(t, dt);
  } else {
    settleTimer = 0.0f;
    // A gun that fired this frame leaves the turret's nodes alone. The flag is cleared below, so
    // this lasts one update.
    if (link && (link->flags & UNIT_GUN_FIRED_FRAME)) {
      settled = 1;
    } else if (targetChanged) {
      LookAround();
    }
    if (!settled) settled = Slew();
  }
  if (!settled) SetNodes();
  if (link) link->flags &= ~UNIT_GUN_FIRED_FRAME;
  Network(oldGun, oldMissile, oldTarget);
}

// A remote copy gets back the triggers Update cleared. The owning side reports a change of gun
// trigger or target; a missile trigger on its own sends nothing here.
void WeaponSystemClass::Network(int oldGun, int oldMissile, int oldTarget) {
  UnitObjectClass* unit = unitOf(owner);
  if (unit->IsRemoteUnit()) {
    // A copy fires as its owner's messages say, while it has a target.
    if (target.IsSet()) {
      gunTrigger = static_cast<int16_t>(oldGun);
      missileTrigger = static_cast<int16_t>(oldMissile);
    }
    return;
  }
  if (!unit->IsNetUnit() || !g_ObjWorld.net) return;
  if (gunTrigger != oldGun || target.id != oldTarget) unitSendTurretEvent(owner, -1, -1, this, gunTrigger, 0);
}

// Sends 20 bytes to fire and 16 to cease. Both begin with the two indices and the target, and only
// the fire record adds the packed pitch and yaw.
void unitSendTurretEvent(ObjectStateBlock* owner, int componentIndex, int systemIndex, TurretClass* turret,
                         int firing, int targetOnCease) {
  NETInterface* net = g_ObjWorld.net;
  BaseObjectClass* self = owner ? owner->object : nullptr;
  if (!net || !self) return;
  // The target is named by its owner and the owner's object id, not by the local id. With no
  // target set these defaults are sent in a fire record.
  NetObjectOwner reference = {0, -1};
  if (turret->target.IsSet()) net->netGetObjectOwner(turret->target.id, &reference);
  uint8_t record[20];
  int32_t words[2] = {componentIndex, systemIndex};
  std::memcpy(record, words, 8);
  if (firing) {
    std::memcpy(record + 8, &reference.ownerId, 4);
    std::memcpy(record + 12, &reference.ownerObjectId, 4);
    int16_t packed[2] = {packAngleToShort(turret->pitch), packAngleToShort(turret->yaw)};
    std::memcpy(record + 16, packed, 4);
    net->netSendObjectMessage(self->GetID(), UNIT_NETMSG_FIRE, 20, record);
  } else {
    // Unless the caller asks for the target on cease, both of its fields are sent as -1.
    int32_t none[2] = {-1, -1};
    std::memcpy(record + 8, targetOnCease ? &reference.ownerId : &none[0], 4);
    std::memcpy(record + 12, targetOnCease ? &reference.ownerObjectId : &none[1], 4);
    net->netSendObjectMessage(self->GetID(), UNIT_NETMSG_CEASE, 16, record);
  }
}
