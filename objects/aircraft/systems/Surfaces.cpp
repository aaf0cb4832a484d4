// Control surfaces, high-lift devices and airbrakes: each moves its part toward what the pilot or
// its method asks, adds the increments of that part to the aircraft's force and moment sums and
// turns its model node or animation.
#include <algorithm>
#include <cmath>

#include "AircraftSystems.h"
#include "FlightControl.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "interfaces/gfx.h"

namespace {

// Parts here keep their own position between calls and step it toward a wanted value at a limited
// rate. UpdateForces picks that value from the controls, flags and flow, moves the part, then adds
// to the sums in the owner's body, which nothing here clears. UpdateModel reads the stored
// position and only shows it, so it must run after UpdateForces to show the current step. Disable
// raises the shared damaged-controls flag before the base class takes over.
void setAnimation(ObjectStateBlock* owner, int index, float position) {
  if (index < 0 || index >= OBJECT_MAX_ANIMATIONS) return;
  owner->animationFlags[index] = 1;
  owner->animationPositions[index] = position;
}

// A node turned about the record's axis: Y rolls it, Z turns its heading, anything else pitches.
void turnNode(ModelClass* model, int node, int axis, float angle) {
  // A negative node means the model has no such part, so the call does nothing.
  if (!model || node < 0) return;
  if (axis == 1)
    model->SetNodeRoll(node, angle);
  else if (axis == 2)
    model->SetNodeHeading(node, angle);
  else
    model->SetNodePitch(node, angle);
}

// A moving part keeps its sound playing while it travels, unless it just started or has none.
void keepSound(ObjectStateBlock* owner, int slot) {
  SoundSlotClass& s = owner->sounds[slot];
  if (s.state != SOUND_SLOT_RESTART && s.soundId != -1) s.state = SOUND_SLOT_KEEP;
}

void addForce(ObjectStateBlock* owner, const VectorClass& force, const VectorClass& moment) {
  RigidBodyClass* b = owner->body;
  b->bodyForce = b->bodyForce + force;
  b->bodyMoment = b->bodyMoment + moment;
}

}  // namespace

// ---- control surfaces -----------------------------------------------------------------------

ControlSurfaceClass::ControlSurfaceClass(const ControlSurfaceDataClass* record, ObjectStateBlock* owner)
    : MovingPartClass(record, owner, record->nodeId), m_Record(record) {}

void ControlSurfaceClass::UpdateForces() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  const ControlSurfaceDataClass* r = m_Record;
  const int index = r->controlIndex;
  // A bad index leaves m_Command and m_Deflection as they were, so the model keeps showing the
  // last position.
  if (!f || index < 0 || index >= f->controlCount) return;
  const ComponentFlowClass& flow = StepFlow();
  const float dt = m_Owner->frameTime;
  const SurfaceLimiterClass normal{r->minDeflection, r->maxDeflection, r->controlRate, r->maxControlPressure};

  float input = f->controls[index];
  const int secondary = r->secondaryControlIndex;
  // Mixes in a second control and holds the sum within the normal limits: 0.8 + 0.5 * 0.6 = 1.1
  // becomes 1.0 when the maximum is 1.
  if (secondary >= 0 && secondary < f->controlCount)
    input = std::clamp(input + f->controls[secondary] * r->secondaryInputFactor, normal.min, normal.max);
  // Zeroes the input and not the command, so a locked surface travels back to neutral at its own
  // rate. A lockoutSpeed of zero turns the lockout off.
  if (r->lockoutSpeed > 0.0f && flow.equivalentSpeed >= r->lockoutSpeed) input = 0.0f;

  const float before = m_Command;
  // The command carries over between the two settings, and the ratio scales only the deflection: a
  // command of 0.5 with a ratio of 1.5 deflects 0.75.
  if ((r->flags & SURFACE_GEAR_DOWN_SETTING) && (f->flags & FLIGHT_GEAR_DOWN)) {
    const SurfaceLimiterClass gearDown{r->gearDownMin, r->gearDownMax, r->gearDownRate, r->maxControlPressure};
    m_Command = acftLimitedStep(gearDown, m_Command, input, dt, flow.dynamicPressure);
    m_Deflection = m_Command * r->gearDownRatio;
  } else {
    m_Command = acftLimitedStep(normal, m_Command, input, dt, flow.dynamicPressure);
    m_Deflection = m_Command;
  }
  if (index == 0) {
    // Compares the movement of this one step: 0.40 to 0.46 clears the flag, 0.40 to 0.43 leaves it
    // set.
    if (std::fabs(m_Command - before) >= 0.05f) f->systemFlags &= ~SYSFLAG_PITCH_HELD;
    f->systemFlags |= SYSFLAG_PITCH_SURFACE;
  } else if (index == 2) {
    f->systemFlags |= SYSFLAG_YAW_SURFACE;
  }
  // Stays below the flag updates, so a neutral surface still reports that the aircraft has a
  // working pitch or yaw surface.
  if ((r->flags & SURFACE_MOVING) || std::fabs(m_Command) <= ACFT_TINY) return;

  // u keeps the sign of the deflection, so side force, lift and moments reverse with it while drag
  // does not. Pressure 5000 and deflection -0.4 give u = -2000, but drag uses 2000.
  const float u = flow.dynamicPressure * m_Deflection;
  const VectorClass force{u * r->sideForce, std::fabs(u) * r->drag, u * r->lift};
  VectorClass moment{0.0f, 0.0f, 0.0f};
  if (StepContext().level >= 2 || (f->systemFlags & SYSFLAG_FULL_TABLES)) {
    const float a = flow.alpha;
    moment = {acftLookUp(r->pitchTable, a) * u * r->pitchMoment, acftLookUp(r->rollTable, a) * u * r->rollMoment,
              acftLookUp(r->yawTable, a) * u * r->yawMoment};
  } else {
    // The simple model: the moments of the surface's own channels only, without tables.
    auto channel = [&](int c) {
      if (c == 0) moment.x = u * r->pitchMoment;
      if (c == 1) moment.y = u * r->rollMoment;
      if (c == 2) moment.z = u * r->yawMoment;
    };
    channel(index);
    // A yaw surface adds no moment for its secondary control. If both indices are the same, the
    // moment is set again, not doubled.
    if (index != 2 && secondary >= 0) channel(secondary);
  }
  addForce(m_Owner, force, moment);
  // Only surfaces on control 0 count here; pitch moment that another surface makes through its
  // secondary control goes to the body sum alone.
  if (index == 0 && f->flightControl) f->flightControl->m_PitchMomentSum += moment.x;
}

void ControlSurfaceClass::UpdateModel() {
  ModelClass* model = m_Owner->model;
  const ControlSurfaceDataClass* r = m_Record;
  const bool reversed = (r->flags & SURFACE_REVERSED_MODEL) != 0;
  if (m_Command > 0.0f && m_Command < 1.0f) keepSound(m_Owner, ACFT_SLOT_FLAPS);
  if (r->animationIndex >= 0) {
    // Deflections from -1 to 1 map to animation positions 0 to 1 with neutral at 0.5: -0.4 shows
    // as 0.3, or 0.7 when reversed.
    setAnimation(m_Owner, r->animationIndex, reversed ? 0.5f - 0.5f * m_Deflection : 0.5f + 0.5f * m_Deflection);
  } else if (m_ModelNode >= 0) {
    const float angle = m_Deflection * r->largestDeflection;
    turnNode(model, m_ModelNode, r->rotationAxis, reversed ? angle : -angle);
  }
}

void ControlSurfaceClass::Disable(int detach, int send) {
  if (m_Active)
    if (AircraftFlightState* f = acftFlightState(m_Owner)) f->systemFlags |= SYSFLAG_CONTROLS_DAMAGED;
  MovingPartClass::Disable(detach, send);
}

float ControlSurfaceClass::TakeHit(int side, float energy) {
  if (m_Record->flags & SURFACE_MOVING) return energy;
  // Most rounds pass through a thin surface.
  if (rndPercentChance(60)) energy *= 0.1f;
  return SystemClass::TakeHit(side, energy);
}

void ControlSurfaceClass::TakeBlast(const VectorClass* centre, float energy, float radiusSquared) {
  if (m_Record->flags & SURFACE_MOVING) return;
  SystemClass::TakeBlast(centre, energy, radiusSquared);
}

// ---- high-lift devices ----------------------------------------------------------------------

HighLiftDeviceClass::HighLiftDeviceClass(const HighLiftDeviceDataClass* record, ObjectStateBlock* owner)
    : MovingPartClass(record, owner, record->nodeId), m_Record(record) {}

// Starts from the previous target, so when no condition below applies the device keeps its
// setting. This gives the hysteresis between the deploy and retract values.
float HighLiftDeviceClass::ChooseTarget(const AircraftFlightState* f) const {
  const HighLiftDeviceDataClass* r = m_Record;
  const bool f1 = f->flags & FLIGHT_FLAPS_1, f2 = f->flags & FLIGHT_FLAPS_2;
  const float v = StepFlow().equivalentSpeed;
  float target = m_Target;
  auto manual = [&]() {
    if (f1) {
      // Coming back from a larger setting is allowed at any speed; extending from zero needs a
      // speed below the first deploy value.
      if (target > r->settingAngles[0] || v < r->deployValues[0]) target = r->settingAngles[0];
    } else if (f2) {
      if (r->settingCount >= 2 && v < r->deployValues[1]) target = r->settingAngles[1];
    } else {
      target = 0.0f;
    }
  };
  switch (r->method) {
    case HIGHLIFT_MANUAL:
      manual();
      return target;
    case HIGHLIFT_MANUAL_WITH_BLOWBACK:
      if (v >= r->retractValues[0]) return 0.0f;
      manual();
      // Overrides the manual choice for the second setting. With retract values 150 and 120, a
      // speed of 130 falls back to the first setting and 150 retracts fully.
      if (f2 && r->settingCount >= 2 && v > r->retractValues[1]) target = r->settingAngles[0];
      return target;
    case HIGHLIFT_AUTOMATIC_SPEED:
    case HIGHLIFT_AUTOMATIC_MACH:
    case HIGHLIFT_AUTOMATIC_G:
    case HIGHLIFT_AUTOMATIC_ALPHA:
    case HIGHLIFT_AUTOMATIC_LOAD:
      break;
    default:
      return 0.0f;
  }
  const float speed = (r->flags & HIGHLIFT_LOCAL_VALUE) ? v : f->airspeed;
  float value = speed;
  if (r->method == HIGHLIFT_AUTOMATIC_MACH) value = StepFlow().mach;
  if (r->method == HIGHLIFT_AUTOMATIC_G) value = f->loadFactor;
  if (r->method == HIGHLIFT_AUTOMATIC_ALPHA) value = f->alpha;
  // Each g above 1 takes a tenth off the speed, so a hard turn acts like slower flight: 200 at 3 g
  // counts as 160.
  if (r->method == HIGHLIFT_AUTOMATIC_LOAD && f->loadFactor > 1.0f) value = speed * (1.0f - 0.1f * (f->loadFactor - 1.0f));
  const int n = r->settingCount;
  if ((r->flags & HIGHLIFT_FULL_ON_GROUND) && f->wheelsOnGround > 0 && n > 0) return r->settingAngles[n - 1];
  // A sign of -1 makes low values deploy. With deploy -100 and retract -120, a speed of 90 gives
  // -90 and deploys, while 130 gives -130 and retracts.
  const float e = value * r->sign;
  if (r->flags & HIGHLIFT_SMOOTH) {
    if (r->deployValues[0] < e) return 1.0f;
    if (r->retractValues[0] > e) return 0.0f;
    const float span = r->deployValues[0] - r->retractValues[0];
    // Linear between the two values: retract 10, deploy 14 and e = 12 give 0.5. The zero check
    // avoids dividing by zero when both values are equal and e matches them.
    return span != 0.0f ? (e - r->retractValues[0]) / span : 0.0f;
  }
  // Compares settings with the actual travel, not the target. With ascending settings the highest
  // one whose deploy value is passed wins, while the first one below its retract value steps down
  // one setting and ends the search, so no later setting overrides it.
  for (int i = 0; i < n; ++i) {
    if (r->settingAngles[i] > m_Travel) {
      if (e > r->deployValues[i]) target = r->settingAngles[i];
    } else if (e < r->retractValues[i]) {
      target = i == 0 ? 0.0f : r->settingAngles[i - 1];
      break;
    }
  }
  return target;
}

void HighLiftDeviceClass::UpdateForces() {
  // Cleared first, so every early return reports the device as not deployed; it is set again only
  // once forces have been added.
  m_Deployed = 0;
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return;
  const HighLiftDeviceDataClass* r = m_Record;
  const ComponentFlowClass& flow = StepFlow();
  m_Target = ChooseTarget(f);
  const SurfaceLimiterClass limiter{r->minDeflection, r->maxDeflection, r->controlRate, r->maxControlPressure};
  m_Travel = acftLimitedStep(limiter, m_Travel, m_Target, m_Owner->frameTime, flow.dynamicPressure);
  // Such a device turns the wing instead of adding forces. The value is assigned, not summed, so
  // the last device to write it wins.
  if (r->flags & HIGHLIFT_SET_INCIDENCE) {
    f->wingIncidence = m_Travel * r->largestDeflection;
    return;
  }
  if (!(m_Travel > 0.0f)) return;
  const float u = m_Travel * flow.dynamicPressure;
  // Lift and drag are turned by alpha into body axes. The two minus signs on drag cancel: at zero
  // alpha the y force is u * r->drag, the same sign convention as the control surfaces use.
  const float lift = u * r->lift, drag = -u * r->drag;
  const VectorClass force{u * r->sideForce, lift * f->sinAlpha - drag * f->cosAlpha,
                          lift * f->cosAlpha + drag * f->sinAlpha};
  const VectorClass moment{u * r->pitchMoment, u * r->rollMoment, u * r->yawMoment};
  addForce(m_Owner, force, moment);
  if (FlightControlClass* fc = f->flightControl) {
    fc->m_LiftSum += lift;
    fc->m_DragSum += drag;
  }
  m_Deployed = 1;
}

void HighLiftDeviceClass::UpdateModel() {
  const HighLiftDeviceDataClass* r = m_Record;
  if (r->animationIndex >= 0) {
    setAnimation(m_Owner, r->animationIndex, m_Travel);
  } else if (m_ModelNode >= 0) {
    const float angle = m_Travel * r->largestDeflection;
    turnNode(m_Owner->model, m_ModelNode, r->rotationAxis, (r->flags & SURFACE_REVERSED_MODEL) ? angle : -angle);
  }
}

void HighLiftDeviceClass::Disable(int detach, int send) {
  if (m_Active)
    if (AircraftFlightState* f = acftFlightState(m_Owner)) f->systemFlags |= SYSFLAG_CONTROLS_DAMAGED;
  MovingPartClass::Disable(detach, send);
}

// ---- airbrakes ------------------------------------------------------------------------------

AirbrakeClass::AirbrakeClass(const AirbrakeDataClass* record, ObjectStateBlock* owner)
    : MovingPartClass(record, owner, record->nodeId), m_Record(record) {}

void AirbrakeClass::UpdateForces() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return;
  const AirbrakeDataClass* r = m_Record;
  const uint32_t flags = f->flags;
  // The conditions after this one can only close the brake. Reaching maxDeploySpeed closes it even
  // while the pilot still asks for it.
  bool open = (flags & FLIGHT_AIRBRAKE) && f->airspeed < r->maxDeploySpeed;
  if ((r->flags & AIRBRAKE_CLOSE_WITH_GEAR) && (flags & FLIGHT_GEAR_DOWN)) open = false;
  if ((r->flags & AIRBRAKE_CLOSE_WITH_FLAPS) && (flags & (FLIGHT_FLAPS_1 | FLIGHT_FLAPS_2))) open = false;
  if ((r->flags & AIRBRAKE_DEPLOY_ON_GEAR) && f->wheelsOnGround <= 0) open = false;
  m_Travel = open ? mathStepToward(r->deployRate, m_Travel, 1.0f, m_Owner->frameTime)
                    : mathStepToward(r->retractRate, m_Travel, 0.0f, m_Owner->frameTime);
  // The area does not scale with travel: any opening passes the whole dragArea, and level 0 or
  // below passes four times it, so 0.5 becomes 2.0.
  if (m_Travel > 0.0f)
    acftAddPointDrag(StepContext(), m_Owner, m_Position, StepContext().level <= 0 ? 4.0f * r->dragArea : r->dragArea, 1);
}

void AirbrakeClass::UpdateModel() {
  const AirbrakeDataClass* r = m_Record;
  ModelClass* model = m_Owner->model;
  if (m_Travel > 0.0f && m_Travel < 1.0f) keepSound(m_Owner, ACFT_SLOT_AIRBRAKE);
  if (r->animationIndex >= 0)
    setAnimation(m_Owner, r->animationIndex, m_Travel);
  else if (model && m_ModelNode >= 0)
    model->SetNodePitch(m_ModelNode, -r->maxDeflection * m_Travel);
  // The inside of the bay shows from the first movement and is hidden again only when the brake is
  // fully shut.
  if (model && r->insideNodeId >= 0) model->SetNodeVisible(r->insideNodeId, m_Travel > 0.0f);
}

void AirbrakeClass::Disable(int detach, int send) {
  if (m_Active) {
    if (AircraftFlightState* f = acftFlightState(m_Owner)) f->systemFlags |= SYSFLAG_CONTROLS_DAMAGED;
    // With the brake torn off, the inside must show whatever the travel was.
    if (detach && m_Owner->model && m_Record->insideNodeId >= 0) m_Owner->model->SetNodeVisible(m_Record->insideNodeId, 1);
  }
  MovingPartClass::Disable(detach, send);
}
