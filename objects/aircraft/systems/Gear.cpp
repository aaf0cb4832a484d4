// Landing gear, arrester hook and lights: the gear carries the aircraft on a spring and damper,
// rolls, brakes, steers and castors; the hook catches a deck's cable; the lights show glow quads
// and a scene light.
#include <algorithm>
#include <cmath>

#include "AircraftModule.h"
#include "AircraftSystems.h"
#include "MeshData.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "interfaces/gfx.h"
#include "interfaces/groundunit.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

namespace {

// Computes the forces of wheels and hook on the ground or a deck, and draws gear, hook and lights.
// In the force step a gear moves its travel, steers, measures how deep its wheel is in the ground,
// and passes that to Contact, or to Relax when it is clear. Those leave wheel angle, steering and
// shock compression in members, with changed marks, for UpdateModel to put on the nodes. The hook
// asks the deck for a cable, then brakes against the deck's motion. A light settles its state
// first and draws only when lit.
constexpr float kPi = 3.14159265f;

// An index outside the table means the part has no animation and is ignored.
void setAnimation(ObjectStateBlock* owner, int index, float position) {
  if (index < 0 || index >= OBJECT_MAX_ANIMATIONS) return;
  owner->animationFlags[index] = 1;
  owner->animationPositions[index] = position;
}

VectorClass normalised(VectorClass v) {
  v.Normalize();
  return v;
}

// The velocity of the height provider under the aircraft, world axes; zero without one.
VectorClass deckVelocity() {
  VectorClass v{0.0f, 0.0f, 0.0f};
  WLDInterface* wld = g_ObjWorld.wld;
  void* object = nullptr;
  if (!wld || !wld->wldGetProviderObject(&object) || !object) return v;
  void* motion = nullptr;
  static_cast<BaseObjectClass*>(object)->GetInterface(OBJECT_KIND_MOTION, &motion);
  if (motion) static_cast<ObjectMotionClass*>(motion)->GetVelocity(&v);
  return v;
}

}  // namespace

// ---- landing gear ------------------------------------------------------------------------------

LandingGearClass::LandingGearClass(const LandingGearDataClass* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Record(record) {
  const AircraftFlightState* f = acftFlightState(owner);
  // Only a retractable gear on an airborne aircraft starts retracted; without a flight state it
  // starts down.
  const bool up = (record->flags & GEAR_RETRACTABLE) && f && (f->flags & FLIGHT_AIRBORNE);
  m_Travel = up ? 0.0f : 1.0f;
  m_Extended = up ? 0 : 1;
  Reset();
  // Has to follow Reset, which sets the compression itself and would overwrite the half stroke.
  if (f && (f->systemFlags & SYSFLAG_START_COMPRESSED)) m_Compression = 0.5f * record->shockStroke;
}

void LandingGearClass::Reset() {
  m_WheelAngle = objRandomFloat(kPi);
  m_WheelSpin = 0.0f;
  m_Steering = m_SteeringAngle = m_CastorRate = 0.0f;
  m_CompressionRate = 0.0f;
  m_Compression = (m_Record->flags & GEAR_COMPRESS_ON_RETRACT) ? m_Record->shockStroke : 0.0f;
}

// Blends from the retracted to the deployed centre by travel: at 0.25 the point is a quarter of
// the way down. Contact and collision both use it, so a gear in transit touches where it really
// is.
VectorClass LandingGearClass::ContactPoint() const {
  const VectorClass& down = m_Record->deployedCentre;
  if (m_Travel >= 1.0f) return down;
  const VectorClass& up = m_Record->retractedCentre;
  return up + (down - up) * m_Travel;
}

void LandingGearClass::UpdateForces() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return;
  const LandingGearDataClass* r = m_Record;
  const float dt = m_Owner->frameTime;
  // Kept before the clear below, because the damper in Contact needs the change since the last
  // step. A step without contact leaves zero, so at touchdown the whole depth counts as change.
  const float lastPenetration = m_Penetration;
  m_Penetration = 0.0f;
  const bool retractable = r->flags & GEAR_RETRACTABLE;
  if (retractable && (f->systemFlags & SYSFLAG_GEAR_GONE)) {
    m_Travel = 0.0f;
    m_Extended = 0;
    Reset();
    return;
  }
  if (retractable) {
    m_Travel = mathStepToward(r->deployRate, m_Travel, (f->flags & FLIGHT_GEAR_DOWN) ? 1.0f : 0.0f, dt);
    // The gear counts as extended from the first bit of travel, so drag and ground contact act
    // during transit too.
    m_Extended = m_Travel > 0.0f;
    if (m_Travel > 0.0f && m_Travel < 1.0f) f->systemFlags |= SYSFLAG_GEAR_IN_TRANSIT;
  }
  if (!m_Extended) return;
  acftAddPointDrag(StepContext(), m_Owner, m_Position, r->dragArea, 1);

  RigidBodyClass* body = m_Owner->body;
  // Steering fades linearly with speed: with an inverse speed of 0.02 it is half at 25 and gone
  // from 50 upward. The clamp keeps it from reversing beyond that.
  const float k = std::max(0.0f, 1.0f - body->velocity.Length() * r->inverseSteeringSpeed);
  if ((r->flags & GEAR_STEERABLE) && r->steeringControlIndex >= 0 && r->steeringControlIndex < f->controlCount) {
    float command = f->controls[r->steeringControlIndex];
    // A wheel behind the origin must turn the other way to swing the aircraft in the same
    // direction.
    if (r->deployedCentre.y < 0.0f) command = -command;
    m_Steering = mathStepToward(r->steeringRate, m_Steering, std::clamp(command, -1.0f, 1.0f), dt);
    m_SteeringAngle = m_Steering * r->maxSteeringAngle * k;
  }

  bool contact = false;
  WLDInterface* wld = g_ObjWorld.wld;
  if ((f->flags & FLIGHT_NEAR_GROUND) && wld) {
    const VectorClass point = ContactPoint();
    PositionClass at;
    body->BodyToWorldPoint(at, point);
    const int deck = wld->wldIsOverHeightProvider(at.x, at.y);
    const float h = wld->wldGetGroundHeight(at.x, at.y);
    // Depth of the wheel's lowest point below the ground: ground at 10, wheel centre at 10.4 and
    // radius 0.5 give 0.1. Zero or less is no contact.
    const float e = h - (float(at.z) - r->rollingRadius);
    if (e > 0.0f) {
      contact = true;
      Contact(e, lastPenetration, point, deck);
    }
  }
  if (std::fabs(m_WheelSpin) > ACFT_TINY) {
    // The spin is kept after lift-off, so the wheel turns on in the air and slows by the decay
    // rate.
    m_WheelAngle = mathWrapAnglePi(m_WheelAngle - m_WheelSpin * dt);
    m_WheelSpin -= m_WheelSpin * g_ListSettings.wheelRotationDecayRate * dt;
    m_WheelChanged = 1;
  }
  // Contact sets compression and castor angle directly; relaxing them in the same step would work
  // against it.
  if (!contact) Relax(dt);
}

// Works in body axes: a spring and damper push along the ground normal, then friction acts across
// and along the wheel's rolling direction. The sum goes to the body before the gear is tested for
// breaking, so a gear that breaks still carries its load for this step.
void LandingGearClass::Contact(float e, float lastPenetration, const VectorClass& point, int deck) {
  AircraftFlightState* f = acftFlightState(m_Owner);
  const LandingGearDataClass* r = m_Record;
  RigidBodyClass* body = m_Owner->body;
  const float invDt = f->inverseFrameTime;
  m_Penetration = e;
  // A gear with GEAR_NO_CONTACT still carries load and sets the contact flag; it is only left out
  // of the wheel count.
  if (!(r->flags & GEAR_NO_CONTACT)) ++f->wheelsOnGround;
  f->flags |= FLIGHT_GROUND_CONTACT;
  const int player = (m_Owner->status & STATUS_PLAYER) != 0;
  PositionClass at;
  body->BodyToWorldPoint(at, point);
  TERInterface* ter = g_ObjWorld.ter;
  const bool wet = !deck && ter && (player || g_Jetbody.options.landing > 0) && ter->terIsWater(at.x, at.y);
  if (wet) ++f->wheelsOnWater;

  VectorClass worldNormal{0.0f, 0.0f, 1.0f};
  g_ObjWorld.wld->wldGetGroundHeightEx(at.x, at.y, &worldNormal);
  VectorClass n;
  body->WorldToBodyVector(n, worldNormal);
  n.Normalize();
  VectorClass v;
  body->GetBodyPointVelocity(v, point);
  if (deck) {
    VectorClass d, w = deckVelocity();
    body->WorldToBodyVector(d, w);
    // Friction must work on the motion relative to the deck, otherwise an aircraft parked on a
    // moving ship would be dragged backward.
    v = v - d;
  }
  const float vn = n.Dot(v);

  // The damper works on the depth's rate of change: from 0.08 to 0.10 at an inverse frame time of
  // 50 is 1.0. Water cuts the spring to a third and leaves the damper whole.
  float force = r->springConstant * e * (wet ? 1.0f / 3.0f : 1.0f) + r->dampingConstant * (e - lastPenetration) * invDt;
  const float weight = g_ObjWorld.gravity * body->mass;
  // While the aircraft is not marked airborne, one gear pushes with at most 1.5 times the weight,
  // so a deep penetration cannot throw it up.
  if (!(f->flags & FLIGHT_AIRBORNE)) force = std::min(force, 1.5f * weight);
  // The ground only pushes: a damper opening faster than the tyre leaves it pulls nothing down.
  force = std::max(force, 0.0f);
  VectorClass total = n * force;
  const VectorClass vt = v - n * vn;

  // The friction that would stop the aircraft in one step is shared by its gears in contact.
  const int gears = f->type && f->type->gearContactCount > 1 ? f->type->gearContactCount : 1;
  const float stopMass = body->mass / gears;
  VectorClass roll;
  if (r->flags & GEAR_CASTORING) {
    roll = normalised(vt);
    const float a = std::atan2(roll.x, roll.y);
    // A rolling wheel fits its track in two directions, half a turn apart; the one within a
    // quarter turn of the present angle is taken. With the wheel at 0 and motion at 170 degrees it
    // goes to -10, so rolling backward does not flip it.
    m_SteeringAngle = std::fabs(mathWrapAnglePi(a - m_SteeringAngle)) <= 0.5f * kPi ? a : mathWrapAnglePi(a - kPi);
    m_CastorRate = 0.0f;
  } else {
    roll = (r->flags & GEAR_STEERABLE) ? VectorClass{std::sin(m_SteeringAngle), std::cos(m_SteeringAngle), 0.0f}
                                       : VectorClass{0.0f, 1.0f, 0.0f};
  }
  // The rolling direction is laid into the ground plane and made unit length again, so that
  // friction has no part along the normal.
  roll = normalised(roll - n * roll.Dot(n));
  const VectorClass side = vt - roll * vt.Dot(roll);
  const float s = side.Length();
  float frictionSum = 0.0f;
  if (s > ACFT_TINY) {
    // The smaller of two forces: what would stop the side slip in this step, and what the tyre can
    // hold. A slip of 0.1 at 50 steps per second with 3000 of mass needs 15000; a load of 20000
    // with coefficient 0.5 allows 10000. Without the first limit friction would push the wheel
    // back the other way.
    const float magnitude = std::min(s * invDt * stopMass, force * r->brakingCoefficient);
    total = total - side * (magnitude / s);
    frictionSum += magnitude;
  }
  const float u = vt.Dot(roll);
  if (std::fabs(u) > ACFT_TINY) {
    const float stop = u * invDt * stopMass;
    float c;
    if ((r->flags & GEAR_BRAKES) && (f->flags & FLIGHT_WHEEL_BRAKES)) {
      c = r->brakingCoefficient;
    } else {
      // Without brakes, water raises the drag to the mean of the rolling and braking coefficients.
      c = wet ? 0.5f * (r->rollingCoefficient + r->brakingCoefficient) : r->rollingCoefficient;
      if (r->flags & GEAR_DIFFERENTIAL_BRAKES) {
        const float q = acftControl(f, 2);
        const float kk = std::max(0.0f, 1.0f - body->velocity.Length() * r->inverseSteeringSpeed);
        float share = 0.0f;
        // A positive control brakes gears with positive x and a negative one those with negative
        // x, only when rolling forward, and fading with speed like the steering.
        if (q > 0.0f && r->deployedCentre.x > 0.0f && u > 0.0f) share = q * kk;
        if (q < 0.0f && r->deployedCentre.x < 0.0f && u > 0.0f) share = -q * kk;
        // Blends from rolling to twice the braking coefficient: share 0.5, braking 0.6 and rolling
        // 0.02 give 0.6 + 0.01 = 0.61.
        c = share * r->brakingCoefficient * 2.0f + c * (1.0f - share);
      }
    }
    const float magnitude = std::min(std::fabs(stop), c * force);
    total = total - roll * (u > 0.0f ? magnitude : -magnitude);
    frictionSum += magnitude;
  }
  // While holding, only the push along the body's z axis is left, so friction and ground slope
  // cannot move the aircraft in plan.
  if (f->systemFlags & SYSFLAG_HOLDING) total.x = total.y = 0.0f;
  if (!(r->flags & GEAR_SKID)) {
    const float limit = g_ListSettings.maxWheelRotation;
    m_WheelSpin = std::clamp(u / r->rollingRadius, -limit, limit);
    // The shown compression stops at the stroke, while the spring force above uses the full depth.
    m_Compression = std::min(r->shockStroke, e);
    // Relax then starts from rest when the wheel leaves the ground.
    m_CompressionRate = 0.0f;
    m_ShockChanged = 1;
  }
  // The force goes in at the contact point's plan position, a fifth of the way out: the gear's
  // moments stay small enough for the step.
  body->AddForce(total, VectorClass{point.x * 0.2f, point.y * 0.2f, 0.0f});

  if (player && !objIsRemote(m_Owner->object) && force > 0.0f) {
    const int landing = g_Jetbody.options.landing;
    // Force per mass expressed in g: 58860 on a mass of 3000 is 19.62, or 2 g.
    const float load = force * body->inverseMass * 0.1019368f;
    bool breaks = false;
    // Landing option 0 never breaks the gear here and 1 allows three times the load limit. From 2
    // on it is 1.5 times, friction counts as well, and a retractable gear also breaks in water,
    // when not fully down, or above its deploy speed.
    if (landing == 1) breaks = load > 3.0f * r->loadLimit;
    if (landing >= 2) {
      breaks = load > 1.5f * r->loadLimit || frictionSum * body->inverseMass / 9.81f > r->loadLimit;
      if ((r->flags & GEAR_RETRACTABLE) && (wet || m_Travel < 1.0f || f->airspeed > r->maxDeploySpeed)) breaks = true;
    }
    if (breaks) Disable(1, 1);
  }
}

// Lets castor angle and shock swing back to zero as damped springs once the wheel is clear. Both
// rates are counted toward zero, which is why they are subtracted from the value and grow with it.
void LandingGearClass::Relax(float dt) {
  const LandingGearDataClass* r = m_Record;
  const float spring = g_ListSettings.springFactor, damping = g_ListSettings.dampingFactor;
  if (r->flags & GEAR_CASTORING) {
    m_SteeringAngle = mathWrapAnglePi(m_SteeringAngle - m_CastorRate * dt);
    m_CastorRate += (m_SteeringAngle * spring - damping * m_CastorRate) * dt;
  }
  // During retraction UpdateModel sets this shock's compression from the travel, so the spring
  // must leave it alone.
  if ((r->flags & GEAR_COMPRESS_ON_RETRACT) && m_Travel < 1.0f) return;
  if (m_Compression == 0.0f) return;
  m_Compression -= m_CompressionRate * dt;
  m_CompressionRate += (m_Compression * spring - m_CompressionRate * damping) * dt;
  // Snapping both to zero ends the swing; the test for zero above then skips the work until the
  // next contact.
  if (std::fabs(m_Compression) < ACFT_TINY) m_Compression = m_CompressionRate = 0.0f;
  m_ShockChanged = 1;
}

void LandingGearClass::UpdateModel() {
  ModelClass* model = m_Owner->model;
  const AircraftFlightState* f = acftFlightState(m_Owner);
  if (!model || !f) return;
  const LandingGearDataClass* r = m_Record;
  if (r->flags & GEAR_RETRACTABLE) {
    if ((r->flags & GEAR_HIDE_NODE) && r->nodeId >= 0) {
      model->SetNodeVisible(r->nodeId, m_Extended);
    } else if (r->flags & GEAR_HIDE_WHEEL_ONLY) {
      for (int i = 0; i < r->wheelCount; ++i)
        if (r->wheelNodeIds[i] >= 0) model->SetNodeVisible(r->wheelNodeIds[i], m_Extended);
    }
    if (r->insideNodeId >= 0) model->SetNodeVisible(r->insideNodeId, m_Extended);
    // An animation takes the place of pitching the node; the two are never driven together.
    if (r->animationIndex >= 0)
      setAnimation(m_Owner, r->animationIndex, m_Travel);
    else if (r->nodeId >= 0)
      model->SetNodePitch(r->nodeId, r->maxDeflection * m_Travel);
    if ((r->flags & GEAR_COMPRESS_ON_RETRACT) && (m_Extended || !(r->flags & GEAR_HIDE_NODE))) {
      // The shock is squeezed over the first 40 percent of retraction: travel 0.8 gives 0.5, and
      // 0.6 or less gives 1.
      const float b = std::clamp((1.0f - m_Travel) * 2.5f, 0.0f, 1.0f);
      // State 2 is fully released and 1 fully squeezed, with 0 between them. Once the end state is
      // reached this stops writing, which leaves the compression to Contact and Relax.
      if ((f->flags & FLIGHT_GEAR_DOWN) && m_ShockState != 2) {
        m_Compression = b * r->shockStroke;
        m_ShockState = b <= 0.0f ? 2 : 0;
        m_ShockChanged = 1;
      } else if (!(f->flags & FLIGHT_GEAR_DOWN) && m_ShockState != 1) {
        // The larger value is kept so that a shock still compressed from the ground does not
        // spring out as retraction begins.
        m_Compression = std::max(m_Compression, b * r->shockStroke);
        m_ShockState = b >= 1.0f ? 1 : 0;
        m_ShockChanged = 1;
      }
    }
  }
  if (m_ShockChanged) {
    // A record without stroke counts as uncompressed, which avoids dividing by zero.
    const float c = r->shockStroke > 0.0f ? m_Compression / r->shockStroke : 0.0f;
    const bool reverse = (r->flags & GEAR_REVERSE_SHOCK) != 0;
    if (r->shockAnimationIndex >= 0) {
      setAnimation(m_Owner, r->shockAnimationIndex, reverse ? 1.0f - c : c);
    } else if (r->shockNodeId >= 0) {
      // Starts from the record's position each time, so offsets do not add up from frame to frame.
      VectorClass p = r->shockDeployedPosition;
      const float d = reverse ? -m_Compression : m_Compression;
      if (r->flags & GEAR_SHOCK_Y)
        p.y += d;
      else if (r->flags & GEAR_SHOCK_Z)
        p.z += d;
      else
        p.x += d;
      model->SetNodePosition(r->shockNodeId, &p);
    }
    m_ShockChanged = 0;
  }
  if (m_Extended) {
    if ((r->flags & (GEAR_STEERABLE | GEAR_CASTORING)) && r->castoringNodeId >= 0)
      model->SetNodeHeading(r->castoringNodeId, m_SteeringAngle);
    if (m_WheelChanged) {
      const float a = (r->flags & GEAR_REVERSE_WHEEL) ? -m_WheelAngle : m_WheelAngle;
      MatrixClass turned;
      // The turn is applied to the record's orientation, not to the last result, so rounding
      // errors cannot build up.
      if (r->flags & GEAR_WHEEL_AXIS_Y)
        fmatRotateAboutY(&r->wheelOrientation, &turned, a);
      else if (r->flags & GEAR_WHEEL_AXIS_Z)
        fmatRotateAboutZ(&r->wheelOrientation, &turned, a);
      else
        fmatRotateAboutX(&r->wheelOrientation, &turned, a);
      for (int i = 0; i < r->wheelCount; ++i)
        if (r->wheelNodeIds[i] >= 0) model->SetNodeOrientation(r->wheelNodeIds[i], &turned);
      m_WheelChanged = 0;
    }
    if (m_Travel < 1.0f) {
      SoundSlotClass& s = m_Owner->sounds[ACFT_SLOT_GEAR];
      // Keeps the gear sound going while in transit; a slot waiting to restart or without a sound
      // is left as it is.
      if (s.state != SOUND_SLOT_RESTART && s.soundId != -1) s.state = SOUND_SLOT_KEEP;
    }
  }
}

void LandingGearClass::Disable(int detach, int send) {
  if (!m_Active) return;
  ModelClass* model = m_Owner->model;
  const LandingGearDataClass* r = m_Record;
  if (detach && model) {
    // The inside node is shown as the leg and wheels are hidden, even if the gear was up and it
    // was hidden before.
    if (r->insideNodeId >= 0) model->SetNodeVisible(r->insideNodeId, 1);
    for (int i = 0; i < r->wheelCount; ++i)
      if (r->wheelNodeIds[i] >= 0) model->SetNodeVisible(r->wheelNodeIds[i], 0);
    if (r->nodeId >= 0) model->SetNodeVisible(r->nodeId, 0);
  }
  SystemClass::Disable(detach, send);
}

// Tests the contact point alone, and only for an extended gear. A hit disables the gear at once
// and answers 1.
int LandingGearClass::CheckCollision(const PositionClass*, ObjectCombatClass* collider) {
  if (!m_Active || !m_Extended || !collider) return 0;
  PositionClass at;
  m_Owner->body->BodyToWorldPoint(at, ContactPoint());
  if (!collider->IsPointInside(&at)) return 0;
  Disable(1, 1);
  return 1;
}

// ---- arrester hook -------------------------------------------------------------------------------

ArresterHookClass::ArresterHookClass(const ArresterHookDataClass* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Record(record) {}

void ArresterHookClass::UpdateForces() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return;
  const ArresterHookDataClass* r = m_Record;
  const bool command = (f->flags & FLIGHT_HOOK_DOWN) != 0;
  m_Travel = mathStepToward(r->deployRate, m_Travel, command ? 1.0f : 0.0f, m_Owner->frameTime);
  RigidBodyClass* body = m_Owner->body;
  WLDInterface* wld = g_ObjWorld.wld;
  // The search for a cable runs only while the hook is commanded down and holds none, so a caught
  // cable is not replaced.
  if (m_Travel > 0.0f && command && m_CatchId == -1 && wld) {
    const float angle = m_Travel * r->maxDeflection;
    // At angle 0 the arm points straight back from its hinge, and at a quarter turn straight down.
    const VectorClass tipBody =
        r->attachmentPosition - VectorClass{0.0f, std::cos(angle), std::sin(angle)} * r->armLength;
    PositionClass tip;
    body->BodyToWorldPoint(tip, tipBody);
    const float h = wld->wldGetGroundHeight(tip.x, tip.y);
    // A hook that reaches the ground rests on it, raised toward its hinge.
    PositionClass hinge;
    body->BodyToWorldPoint(hinge, r->attachmentPosition);
    if (h > tip.z && tip.z < hinge.z) {
      // Travel shrinks by the share of the hinge-to-tip height that lies underground: hinge at 12,
      // tip at 10 and ground at 10.5 leave 0.75 of it. The test above keeps the divisor positive.
      m_Travel *= std::clamp(1.0f - float((h - tip.z) / (hinge.z - tip.z)), 0.0f, 1.0f);
      tip.z = h;
    }
    // Over a deck, the deck tells whether one of its cables holds the tip.
    void* object = nullptr;
    if (wld->wldIsOverHeightProvider(tip.x, tip.y) && wld->wldGetProviderObject(&object) && object) {
      auto* deck = static_cast<BaseObjectClass*>(object);
      void* orders = nullptr;
      // The order carries the address of this local record and the deck answers through cableId.
      // The id starts at -1, so an accepted order that names no cable is no catch.
      ShipCableRecord cable{-1, {tip.x, tip.y, tip.z}};
      if (deck->GetInterface(OBJECT_KIND_ORDERS, &orders) && orders &&
          static_cast<ObjectOrdersClass*>(orders)->GiveOrder(SHIP_CMD_CATCH_HOOK, -1, reinterpret_cast<intptr_t>(&cable)) &&
          cable.cableId != -1) {
        m_CatchId = cable.cableId;
        m_Deck = deck;
      }
    }
  }
  if (m_CatchId != -1) {
    // A deck that is no longer active drops the cable, and the hook can search again in the next
    // step.
    if (!m_Deck || !m_Deck->IsActive()) {
      m_CatchId = -1;
      m_Deck = nullptr;
    } else if (StepContext().level >= 1 && f->airspeed * StepContext().trueAirspeedFactor > 1.0f) {
      VectorClass deckV{0.0f, 0.0f, 0.0f};
      void* motion = nullptr;
      m_Deck->GetInterface(OBJECT_KIND_MOTION, &motion);
      if (motion) static_cast<ObjectMotionClass*>(motion)->GetVelocity(&deckV);
      // Brakes against the speed relative to the deck, so the aircraft comes to rest on a moving
      // ship. The pull falls with the speed: at 60 the deceleration is about 40, at 6 about 4.
      VectorClass brake = (body->velocity - deckV) * (-0.667f * body->mass), local;
      body->WorldToBodyVector(local, brake);
      // A quarter of the hinge's lever arm keeps the pitching moment of the pull small.
      body->AddForce(local, r->attachmentPosition * 0.25f);
    }
  }
}

void ArresterHookClass::UpdateModel() {
  const ArresterHookDataClass* r = m_Record;
  if (r->animationIndex >= 0)
    setAnimation(m_Owner, r->animationIndex, m_Travel);
  else if (m_Owner->model && r->nodeId >= 0)
    m_Owner->model->SetNodePitch(r->nodeId, r->maxDeflection * m_Travel);
}

void ArresterHookClass::Disable(int detach, int send) {
  if (!m_Active) return;
  if (AircraftFlightState* f = acftFlightState(m_Owner)) f->systemFlags |= SYSFLAG_CONTROLS_DAMAGED;
  if (detach && m_Owner->model && m_Record->nodeId >= 0) m_Owner->model->SetNodeVisible(m_Record->nodeId, 0);
  SystemClass::Disable(detach, send);
}

// ---- lights ------------------------------------------------------------------------------------------

LightSystemClass::LightSystemClass(const LightDataClass* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Record(record) {}

// State 0 is off, 1 the dark half of a flash and 2 lit. The order matters: the lights switch and
// the flash choose a state, then the landing light rule may overrule it, and only then are node
// and glow drawn.
void LightSystemClass::UpdateModel() {
  const AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return;
  const LightDataClass* r = m_Record;
  if (f->flags & FLIGHT_NAV_LIGHTS) {
    // Switching on begins lit, not in the dark half of a flash.
    if (m_State == 0) m_State = 2;
    if (r->flags & LIGHT_CAN_FLASH) {
      m_FlashTimer += m_Owner->frameTime;
      if (m_FlashTimer >= r->flashTime) {
        m_FlashTimer = 0.0f;
        m_State = m_State == 2 ? 1 : 2;
      }
    }
  } else {
    m_State = (f->flags & FLIGHT_LIGHTS_STEADY) ? 2 : 0;
  }
  // A landing light stays dark until the gear is commanded down and has stopped moving, by the
  // transit bit the gears set.
  if ((r->flags & LIGHT_LANDING) && m_State == 2 &&
      (!(f->flags & FLIGHT_GEAR_DOWN) || (f->systemFlags & SYSFLAG_GEAR_IN_TRANSIT)))
    m_State = 0;
  // Moving lights leave before drawing; UpdateSystem draws from the node's own world position,
  // using the state settled here.
  if (r->flags & LIGHT_MOVING) return;
  if (m_Owner->model && r->nodeId >= 0) m_Owner->model->SetNodeVisible(r->nodeId, m_State == 2);
  if (m_State == 2) {
    PositionClass at;
    m_Owner->body->BodyToWorldPoint(at, m_Position);
    DrawLight(&at);
  }
}

void LightSystemClass::UpdateSystem() {
  const LightDataClass* r = m_Record;
  ModelClass* model = m_Owner->model;
  if (m_State != 2 || r->nodeId < 0 || !model) return;
  const PositionClass at = acftNodeWorldPoint(model, r->nodeId, r->nodePosition);
  DrawLight(&at);
}

// Adds a quad facing the camera to the shared batch and, near enough, submits a scene light.
// Positions are relative to the camera, which keeps float precision far from the world origin.
void LightSystemClass::DrawLight(const PositionClass* position) {
  const LightDataClass* r = m_Record;
  JetbodyFlightState& j = g_Jetbody;
  const JetbodyListSettings& s = g_ListSettings;
  const VectorClass rel{float(position->x - j.cameraPosition.x), float(position->y - j.cameraPosition.y),
                        float(position->z - j.cameraPosition.z)};
  const float distanceSquared = rel.Dot(rel);
  // The size grows with distance, so far lights do not shrink to nothing: factor 0.01 at 100 gives
  // (1 + 1) * 2 = 4, then held between the two limits.
  const float size = std::clamp((s.lightDistFactor * std::sqrt(distanceSquared) + 1.0f) * 2.0f, s.minLightFactor,
                                s.maxLightFactor);
  MeshData* batch = j.batchData;
  // A batch without room for the whole quad skips the glow alone; the scene light below is still
  // submitted.
  if (batch && batch->vertices && batch->vertexCount + 4 < s.maxVertexCount && batch->indexCount + 6 < s.maxIndexCount) {
    const float half = 0.5f * size * j.lightDimming * r->brightness;
    const VectorClass right = j.cameraOrientation.row[0] * half, up = j.cameraOrientation.row[2] * half;
    // Corners run clockwise from the upper left as the camera sees them. No indices are written
    // here, only counted, so this order has to be kept.
    const VectorClass corners[4] = {rel - right + up, rel + right + up, rel + right - up, rel - right - up};
    auto* v = static_cast<ColorVertex*>(batch->vertices) + batch->vertexCount;
    for (int c = 0; c < 4; ++c) {
      v[c].position[0] = corners[c].x;
      v[c].position[1] = corners[c].y;
      v[c].position[2] = corners[c].z;
      v[c].colour[0] = r->colour[0];
      v[c].colour[1] = r->colour[1];
      v[c].colour[2] = r->colour[2];
      v[c].colour[3] = 1.0f;
    }
    batch->vertexCount += 4;
    batch->indexCount += 6;
    batch->primitiveCount += 2;
  }
  LightClass* light = g_ObjWorld.light;
  // Compares squares, so no root is needed.
  if (light && distanceSquared < s.maxLightSrcDist * s.maxLightSrcDist) {
    LightData* data = nullptr;
    light->GetData(&data);
    if (data) {
      VectorClass offset;
      // The offset is given in body axes and turned to world axes, so the light source keeps its
      // place on the aircraft as it banks.
      m_Owner->body->BodyToWorldVector(offset, r->sourceOffset);
      data->position[0] = rel.x + offset.x;
      data->position[1] = rel.y + offset.y;
      data->position[2] = rel.z + offset.z;
      for (int i = 0; i < 3; ++i) data->diffuse[i] = r->colour[i];
      data->range = r->sourceRange;
      light->Submit();
    }
  }
}
