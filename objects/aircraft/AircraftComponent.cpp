/*
 * Works out the aerodynamic load of a single aircraft component in each force step and looks after
 * its damage, emitter and overload state. ComputeAerodynamics first has ComputeFlow write the
 * local air flow into the aircraft's shared step context. ComputeCoefficients then turns that flow
 * into a force and a moment on the rigid body, and the base class's force step follows while the
 * context still holds this component's flow. The root component also publishes its flow to the
 * flight state, from which simplified components copy it, so they see this step's values only if
 * the root has run first. Angles are in radians; body axes have x to the right, y forward and z
 * up.
 */
#include "AircraftComponent.h"

#include <algorithm>
#include <cmath>

#include "AircraftModule.h"
#include "FlightControl.h"
#include "FlightModel.h"
#include "FlightTrace.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "interfaces/gfx.h"
#include "interfaces/pts.h"
#include "systems/AircraftSystems.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kDegrees = 57.295647f;

struct FlowAngles {
  float alpha, beta, cosAlpha, sinAlpha;
};

// Angle of attack and sideslip of a body-axes velocity; the angle of attack is kept when the
// velocity has neither a forward nor a vertical part. The angle's cosine and sine are the
// velocity's own parts over its length in the plane of symmetry, not taken again from the angle.
FlowAngles anglesOf(const VectorClass& v, float keptAlpha) {
  // Falling through the air gives a positive angle of attack: v = (0, 100, -10) yields atan2(10,
  // 100), about 0.1 rad.
  FlowAngles a;
  const float symmetric = std::sqrt(v.y * v.y + v.z * v.z);
  if (symmetric > 0.0f) {
    a.alpha = std::atan2(-v.z, v.y);
    a.cosAlpha = v.y / symmetric;
    a.sinAlpha = -v.z / symmetric;
  } else {
    a.alpha = keptAlpha;
    a.cosAlpha = std::cos(keptAlpha);
    a.sinAlpha = std::sin(keptAlpha);
  }
  // The floor keeps the division defined when there is no motion in the x-y plane, and the clamp
  // keeps rounding from pushing the ratio outside asin's domain. Sideslip therefore stays within a
  // quarter turn either way, even in backward flight.
  const float plan = std::max(std::sqrt(v.x * v.x + v.y * v.y), 0.001f);
  a.beta = std::asin(std::clamp(v.x / plan, -1.0f, 1.0f));
  return a;
}

// x cos(x / 2); for x within half a turn the half angle's cosine is sqrt((1 + cos x) / 2) of a
// cosine already known.
float halfAngle(float x) { return x * std::cos(0.5f * x); }
// The max stops a cosine rounded slightly below -1 from giving the root a negative argument. For x
// = pi/2 the cosine is 0, so the result is 1.5708 * 0.7071, about 1.11.
float halfAngle(float x, float cosX) { return x * std::sqrt(std::max(0.0f, 0.5f * (1.0f + cosX))); }

// The flow of a body-axes velocity.
void setFlow(const AircraftStepContext& step, ComponentFlowClass& flow, const VectorClass& v, float keptAlpha,
             float dynamicPressure) {
  // The angles are taken before the flow is written, and keptAlpha arrives by value, so a caller
  // may pass the flow's own alpha. Mach loses the sign of the forward speed, while forwardSpeed
  // and equivalentSpeed keep it.
  const FlowAngles a = anglesOf(v, keptAlpha);
  flow.velocity = v;
  flow.dynamicPressure = dynamicPressure;
  flow.alpha = a.alpha;
  flow.beta = a.beta;
  flow.forwardSpeed = v.y;
  flow.mach = std::fabs(v.y) * step.inverseSpeedOfSound;
  flow.equivalentSpeed = v.y * step.densityRatioRoot;
  flow.cosAlpha = a.cosAlpha;
  flow.sinAlpha = a.sinAlpha;
}

}  // namespace

// The aero class starts from the data and can only be raised by the systems listed there. A
// component without coefficients but with, say, a control surface thus still gets its own local
// flow in ComputeFlow for its systems to read.
AircraftComponentClass::AircraftComponentClass(const AircraftComponentDataClass* data, ObjectStateBlock* owner,
                                               AircraftStepContext* step)
    : ComponentClass(data, owner), m_Step(step), m_AircraftData(data) {
  const ComponentAeroDataClass* aero = data->aero;
  if (aero) m_AeroClass = aero->downwash ? AERO_DOWNWASH : (aero->stall ? AERO_STALL : AERO_COEFFICIENTS);
  for (int i = 0; i < data->systems.GetCount(); ++i) {
    const int type = static_cast<const SystemDataClass*>(data->systems.GetAt(i))->type;
    if (type == SYS_CONTROL_SURFACE || type == SYS_HIGHLIFT_DEVICE) m_AeroClass = std::max(m_AeroClass, int(AERO_STALL));
    if (type >= SYS_PROP_ENGINE && type <= SYS_REACTION_CONTROL) m_AeroClass = std::max(m_AeroClass, int(AERO_COEFFICIENTS));
  }
  // The systems the aerodynamics ask each step. The control system index counts the data's
  // systems, some of which may have no class.
  for (int i = 0; i < GetSystemCount(); ++i) {
    SystemClass* s = GetSystem(i);
    // Systems that take step input get the same context that ComputeFlow writes, so they read the
    // flow without a copy of their own.
    if (auto* input = dynamic_cast<AircraftStepInput*>(s)) input->LinkStep(step);
    if (auto* flap = dynamic_cast<HighLiftDeviceClass*>(s); flap && m_FlapCount < kMaxFlaps) m_Flaps[m_FlapCount++] = flap;
    if (s->GetSystemIndex() == data->controlSystemIndex) m_ControlSurface = dynamic_cast<ControlSurfaceClass*>(s);
  }
}

AircraftComponentClass::~AircraftComponentClass() = default;

// Three sources are possible: the root takes the body's velocity, simplified or AERO_NONE
// components copy the flight state, and the rest use the velocity at their own centre. The result
// is a scale from 0 to 1 that fades the coefficients at low speed; it stays 1 in the first two
// cases.
float AircraftComponentClass::ComputeFlow(AircraftFlightState* f, int simplified) {
  ComponentFlowClass& flow = m_Step->flow;
  RigidBodyClass* body = m_Owner->body;
  const ComponentAeroDataClass* aero = m_AircraftData->aero;
  float lowSpeed = 1.0f;
  flow.rates = body->angularVelocity;
  if (IsRoot()) {
    // The root's flow becomes the aircraft's flow. It returns before the downwash step, so the
    // flight state holds angles no downwash has turned.
    setFlow(*m_Step, flow, body->bodyVelocity, f->alpha, f->dynamicPressure);
    f->alpha = flow.alpha;
    f->beta = flow.beta;
    f->forwardSpeed = flow.forwardSpeed;
    f->mach = flow.mach;
    f->airspeed = flow.equivalentSpeed;
    f->cosAlpha = flow.cosAlpha;
    f->sinAlpha = flow.sinAlpha;
    return lowSpeed;
  }
  if (simplified || m_AeroClass == AERO_NONE) {
    flow.velocity = body->bodyVelocity;
    flow.dynamicPressure = f->dynamicPressure;
    flow.alpha = f->alpha;
    flow.beta = f->beta;
    flow.forwardSpeed = f->forwardSpeed;
    flow.mach = f->mach;
    flow.equivalentSpeed = f->airspeed;
    flow.cosAlpha = f->cosAlpha;
    flow.sinAlpha = f->sinAlpha;
  } else {
    VectorClass v;
    // Taking the velocity at the centre brings in the body's rotation, so the two wings of a
    // rolling aircraft meet the air at different angles. Propeller wash is added before the speed
    // is squared, so it raises the dynamic pressure too.
    body->GetBodyPointVelocity(v, m_Centre);
    VectorClass wash;
    if (m_InducedSource && m_InducedSource->GetPropWash(&wash, m_Centre)) v = v + wash;
    const float speedSquared = v.Dot(v);
    setFlow(*m_Step, flow, v, flow.alpha, 0.5f * m_Step->airDensity * speedSquared);
    // Below 10 m/s the scale falls with the square of the speed and meets 1 without a jump: 5 m/s
    // gives 0.25.
    if (speedSquared < 100.0f) lowSpeed = 0.01f * speedSquared;
  }
  // The local flow's sine and cosine are its own already, unless the downwash turns it.
  const bool ownFlow = !simplified && m_AeroClass != AERO_NONE;
  const bool washed = m_AeroClass == AERO_DOWNWASH && aero && aero->downwash;
  // The angle has to be turned before its cosine and sine are taken below, because the lift and
  // drag are rotated into body axes with those two values.
  if (washed) flow.alpha -= aero->downwash->Interpolate(flow.alpha);
  if (washed || !ownFlow) {
    flow.cosAlpha = std::cos(flow.alpha);
    flow.sinAlpha = std::sin(flow.alpha);
  }
  return lowSpeed;
}

// A component whose support is no longer attached destroys itself and adds no load in that step.
// The flow is computed even without aerodynamic data, since the systems read it from the context.
void AircraftComponentClass::ComputeAerodynamics() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  const AircraftComponentDataClass* d = m_AircraftData;
  const int support = d->supportIndex;
  if (support >= 0 && support < OBJECT_MAX_COMPONENTS && !m_Owner->attached[support]) {
    Destroy(1, 0);
    return;
  }
  m_Force = m_Moment = {0.0f, 0.0f, 0.0f};
  m_Cl = m_Cd = 0.0f;
  if (f) {
    // Heavy damage, a damaged structure or a killed pilot forces the full model whatever the
    // level, which brings in the deep-stall tables and the cross-coupling terms.
    const int simplified = m_Step->level < 2 && m_Owner->damageState < DAMAGE_HEAVY &&
                           !(f->flags & (FLIGHT_STRUCTURE_DAMAGED | FLIGHT_PILOT_KILLED));
    const float lowSpeed = ComputeFlow(f, simplified);
    if (d->aero) ComputeCoefficients(f, simplified, lowSpeed);
  }
  // This has to follow ComputeFlow and come before another component's step, because the flow
  // lives in a context that all components of the aircraft write.
  ComponentClass::UpdateForces();
  m_MaxDepth = 0.0f;
  CheckCollisionPoints();
  if (g_FlightTrace.IsWriting()) WriteTrace(m_Index);
}

// Builds lift, drag and pitch coefficients from the Mach and angle tables, bends them through the
// stall, then scales them by dynamic pressure into body-axes loads. Two angles are in play: a is
// the flow's own angle, w the working angle that decides where the stall sets in.
void AircraftComponentClass::ComputeCoefficients(AircraftFlightState* f, int simplified, float lowSpeed) {
  const ComponentAeroDataClass& c = *m_AircraftData->aero;
  const ComponentFlowClass& flow = m_Step->flow;
  const uint32_t compFlags = m_AircraftData->flags;
  const bool moving = compFlags & COMP_MOVING_SURFACE;
  const float a = flow.alpha, mach = flow.mach;
  const int level = m_Step->level;

  // Rates per metre of forward speed.
  const float h = std::fabs(flow.forwardSpeed) > 1.0f ? 1.0f / std::fabs(flow.forwardSpeed) : 1.0f;
  // Wrapping the difference keeps a step across plus or minus pi from looking like a whole turn.
  // At 100 m/s h is 0.01, so the limit of 0.02 is reached at 2 rad/s. The last angle may be stored
  // only after this line has used it.
  const float alphaRate = std::clamp(mathWrapAnglePi(a - m_LastAlpha) * f->inverseFrameTime * h, -0.02f, 0.02f);
  m_LastAlpha = a;
  const float qn = flow.rates.x * h, pn = flow.rates.y * h;
  // The body's z rate turns the nose left; the coefficients take yaw rates to the right.
  const float rn = -(flow.rates.z * h);
  const float cl0 = c.cl0 * acftLookUp(c.tables[AERO_CL0_MACH], mach);
  const float claFactor = acftLookUp(c.tables[AERO_CLA_MACH], mach);
  const float cla = c.cla * claFactor;
  const float cd0 = c.cd0 * acftLookUp(c.tables[AERO_CD0_MACH], mach);
  const float cmq = c.cmq * acftLookUp(c.tables[AERO_CMQ_MACH], mach);

  // The working angle: the surface's own deflection or incidence, less the flaps' stall shift.
  float w = a, area = 1.0f;
  if (c.liftSurface) {
    if (moving && m_ControlSurface) {
      w += m_ControlSurface->GetDeflectionAngle();
    } else if (compFlags & COMP_VARIABLE_INCIDENCE) {
      w += f->wingIncidence;
    }
  }
  // Shifts of several flaps add up and their area factors multiply. Taking the shift off w delays
  // the positive stall, since w then reaches the stall angle at a larger a.
  for (int i = 0; i < m_FlapCount; ++i) {
    HighLiftDeviceClass* flap = m_Flaps[i];
    if (flap->IsActive() && flap->IsDeployed()) {
      w -= flap->GetStallAlphaShift();
      area *= flap->GetAreaFactor();
    }
  }
  // Multiplied by the lift coefficient in the pitch sum below, the negated value makes positive
  // lift push the nose down when the table value is positive.
  float xac = -(acftLookUp(c.tables[AERO_XAC_MACH], mach) - 0.1f * f->stepValue);
  // Without a deflection, incidence or flap shift the working angle is the flow's, whose
  // cosine the flow holds (the flow's angle lies within half a turn).
  const float hw = w == a && std::fabs(a) <= kPi ? halfAngle(w, flow.cosAlpha) : halfAngle(w);
  const float lh = cla * hw + cl0;
  const bool positive = w >= 0.0f;
  float cl, cd, cm = c.cm0 * acftLookUp(c.tables[AERO_CM0_ALPHA], a);

  const StallDataClass* st = c.checkStall ? c.stall : nullptr;
  float a1 = 0.0f, a3 = 0.0f;
  if (!st) {
    cl = lh;
    cd = c.cdl * acftLookUp(c.tables[AERO_CDL_ALPHA], hw) + cd0;
  } else {
    // The mirrored angles are negative. With sign = -1, w = -0.2 and a1 = -0.25 the test reads 0.2
    // <= 0.25, so the flow is still attached.
    a1 = positive ? st->alphaStall : st->mirroredStall;
    const float a2 = positive ? st->alphaMax : st->mirroredMax;
    a3 = positive ? st->alphaDepart : st->mirroredDepart;
    const float sign = positive ? 1.0f : -1.0f;
    // The lift increment takes the same Mach factor as the lift slope, so the peak and the
    // straight part change together.
    const float clMax = cl0 + (positive ? st->liftIncrement : st->mirroredLiftIncrement) * claFactor;
    cd = c.cdl * acftLookUp(c.tables[AERO_CDL_ALPHA], a) + cd0;
    const float linear = cla * w + cl0;
    const float quadratic = st->dragDueToLiftFactor * lh * lh + cd0;
    const float shift = -(st->xacShiftTable ? st->xacShiftTable->Interpolate(a) : 0.0f) * st->chord;
    float s;
    // Comparisons on the negative side run mirrored: sign x angle rises into the stall.
    if (sign * w <= sign * a1) {
      cl = linear;
      s = 0.0f;
    } else if (sign * w < sign * a2) {
      // k runs from 0 at the stall angle to 1 at the angle of maximum lift. The curve starts at
      // l1, rises above the straight line and ends at clMax without a jump: with l1 = 1.0, clMax =
      // 1.4 and k = 0.5, lb is 1.2 and cl is 1.2 + 0.75 * 0.2 = 1.35. Inside this branch a2
      // differs from a1, so the division is defined.
      const float k = (w - a1) / (a2 - a1);
      const float l1 = cla * a1 + cl0;
      const float lb = l1 + k * (clMax - l1);
      cl = lb + (1.0f - (1.0f - k) * (1.0f - k)) * (clMax - lb);
      xac += k * shift;
      s = k;
    } else {
      xac += shift;
      s = 1.0f;
      if (simplified) {
        // The simplified model has no deep-stall tables: it caps lift at the maximum and lets the
        // half-angle curve take over once that is the smaller in size.
        cl = positive ? std::min(clMax, lh) : std::max(clMax, lh);
      } else {
        // Without tables the separated flow keeps half the linear lift and doubles the quadratic
        // drag. Up to a3 the coefficients fade from their peak values to these, so nothing jumps
        // at a2.
        const float ls = (st->liftTable ? st->liftTable->Interpolate(a) : 0.5f) * linear;
        const float ds = (st->dragTable ? st->dragTable->Interpolate(a) : 2.0f) * quadratic;
        if (sign * w <= sign * a3) {
          const float g = (w - a2) / (a3 - a2);
          cl = (1.0f - g) * clMax + g * ls;
          cd = (1.0f - g) * cd + g * ds;
        } else {
          cl = ls;
          cd = ds;
          // Needs the full model, an angle past a3 and at least 10 m/s; moving surfaces never
          // raise the flag.
          if (lowSpeed >= 1.0f && !moving) f->departure |= DEPART_MAY_DEPART;
        }
      }
    }
    const float scaled = s * lowSpeed;
    // The maximum lets the most deeply stalled fixed component set the value for the aircraft. At
    // 5 m/s a full stall counts as 0.25.
    if (!moving) f->stallValue = std::max(f->stallValue, scaled);
    cm += sign * scaled * (st->stallMoment + (simplified ? st->stallPitchTerm * (w - a1) : 0.0f));
    if (!simplified) cd += scaled * st->stallDrag;
  }
  // Takes back the lift gained from the deflection, incidence or flap shift, so in the linear
  // range these move the stall but not the lift. With cla = 5, cl0 = 0, a = 0.1 and w = 0.2, the
  // lift is 1.0 - 0.5 = 0.5.
  cl -= cla * (w - a);

  // Reversed flow, and the lift that a side-on flow no longer makes.
  if (std::fabs(a) >= kHalfPi) cl = -cl;
  // Uses the aircraft's sideslip, not the local one. Lift is whole up to 45 degrees and reaches
  // zero at 90; at 60 degrees two thirds remain.
  float x = std::fabs(f->beta);
  if (x > kHalfPi) x = kPi - x;
  if (x > 0.25f * kPi) cl *= (kHalfPi - x) * (4.0f / kPi);

  // The area factor and low-speed scale reach both forces and moments through q, while the table
  // applied to forceScale at level 2 and above touches the forces alone.
  const float q = flow.dynamicPressure * area * lowSpeed;
  const float forceScale = q * (level >= 2 ? acftLookUp(c.tables[AERO_QR_ALPHA], a) : 1.0f);
  const float cosA = flow.cosAlpha, sinA = flow.sinAlpha;
  // Rotates lift and drag from the flow's direction into body axes. At zero angle of attack drag
  // points straight back along -y and lift straight up along z.
  VectorClass force{(c.cyb * flow.beta + c.cyp * pn + c.cyr * rn) * forceScale, (cl * sinA - cd * cosA) * forceScale,
                    (cl * cosA + cd * sinA) * forceScale};
  const float lift = cl * forceScale, drag = cd * forceScale;

  float pitch = cm + cmq * qn + c.cmad * alphaRate + cl * xac;
  float roll, yaw;
  const float beta = flow.beta;
  // The simplified model drops the coupling terms: roll no longer answers to sideslip or yaw rate,
  // nor yaw to roll rate.
  if (simplified) {
    roll = c.clp * acftLookUp(c.tables[AERO_CLP_ALPHA], a) * pn;
    yaw = c.cnr * acftLookUp(c.tables[AERO_CNR_ALPHA], a) * rn + c.cnb * acftLookUp(c.tables[AERO_CNB_ALPHA], a) * beta;
  } else {
    roll = c.clb * acftLookUp(c.tables[AERO_CLB_ALPHA], a) * beta + c.clp * acftLookUp(c.tables[AERO_CLP_ALPHA], a) * pn +
           c.clr * acftLookUp(c.tables[AERO_CLR_ALPHA], a) * rn;
    yaw = c.cnb * acftLookUp(c.tables[AERO_CNB_ALPHA], a) * beta + c.cnp * acftLookUp(c.tables[AERO_CNP_ALPHA], a) * pn +
          c.cnr * acftLookUp(c.tables[AERO_CNR_ALPHA], a) * rn;
  }
  // The coefficients' yaw is to the right: the body's z axis turns the other way, so a positive
  // Cnb turns the nose into the wind.
  VectorClass moment{pitch * q, roll * q, -yaw * q};

  // A stalling or damaged wing drops: its lift rolls the aircraft about its half-span arm.
  if (c.liftSurface) {
    float fade = 0.0f, further = 0.0f;
    if (moving || (f->flags & FLIGHT_STRUCTURE_DAMAGED) || m_Owner->damageState >= DAMAGE_HEAVY) {
      fade = further = 1.0f;
    } else if (st) {
      const float sign = f->alpha >= 0.0f ? 1.0f : -1.0f;
      const float s1 = sign > 0.0f ? st->alphaStall : st->mirroredStall;
      const float s3 = sign > 0.0f ? st->alphaDepart : st->mirroredDepart;
      // The fade follows the aircraft's angle from stall to departure: with 0.25 and 0.45, an
      // angle of 0.35 gives 0.5, and the yaw part half of that. On the negative side both
      // differences change sign, so the ratio still rises. Equal angles give no fade instead of a
      // division by zero.
      fade = s3 != s1 ? std::clamp((f->alpha - s1) / (s3 - s1), 0.0f, 1.0f) : 0.0f;
      further = 0.5f * fade;
    }
    if (fade > 0.0f) {
      // Two wings with opposite ymac, equal lift and equal fade cancel out, so what rolls the
      // aircraft is the difference between them.
      moment.y += -c.ymac * lift * cosA * fade;
      // The lift's forward part at the same arm yaws the aircraft.
      moment.z += c.ymac * lift * sinA * further;
    }
  }
  // Only the body force, and through it the arm's moment, is reduced; the coefficient moment and
  // the lift and drag sums keep their full size.
  if (m_Owner->damageState > DAMAGE_DISABLED) force = force * 0.8f;
  RigidBodyClass* body = m_Owner->body;
  // The force at the component's centre (as RigidBodyClass::AddForce), its arm's moment once.
  const VectorClass arm = fvecCrossByValue(m_Centre, force);
  body->bodyForce = body->bodyForce + force;
  body->bodyMoment = body->bodyMoment + arm;
  body->bodyMoment = body->bodyMoment + moment;
  if (FlightControlClass* fc = f->flightControl) {
    fc->m_LiftSum += lift;
    fc->m_DragSum += drag;
  }
  // The stored moment includes the arm's part, and both values are aerodynamic loads alone,
  // without what the systems add in their force step.
  m_Force = force;
  m_Moment = moment + arm;
  m_Cl = cl;
  m_Cd = cd;
}

// Reads the flow from the shared context, so the line is right only while this component's flow is
// still there. Angles are printed in degrees and dynamic pressure in thousands.
void AircraftComponentClass::WriteTrace(int index) const {
  const ComponentFlowClass& flow = m_Step->flow;
  g_FlightTrace.Printf("|%2d \t%5.2f\t%5.2f\t%6.2f\t%3.1f\t%4.2f\t<\t%5.3f\t%5.3f\t> F[\t%4.0f\t%5.0f\t%6.0f\t] M(\t%5.0f\t%6.0f\t%5.0f\t)",
                       index, double(flow.alpha * kDegrees), double(flow.beta * kDegrees), double(flow.forwardSpeed),
                       double(flow.dynamicPressure * 0.001f), double(flow.mach), double(m_Cl), double(m_Cd),
                       double(m_Force.x), double(m_Force.y), double(m_Force.z), double(m_Moment.x), double(m_Moment.y),
                       double(m_Moment.z));
}

void AircraftComponentClass::Update() {
  ComponentClass::Update();
  // Tested after the base update, so a component that goes inactive during it runs neither its
  // emitter nor the overload check.
  if (!m_Active) return;
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return;
  UpdateEmitter(f);
  UpdateOverload(f);
}

void AircraftComponentClass::UpdateEmitter(AircraftFlightState* f) {
  const AircraftComponentDataClass* d = m_AircraftData;
  PTSInterface* pts = g_ObjWorld.pts;
  // Moves the emitter to a body point in world space. Without a particle system or a valid id it
  // just forgets the handle, and a later call starts again from -1.
  auto run = [&](int id, const VectorClass& bodyPoint) {
    if (!pts || id < 0) {
      m_EmitterHandle = -1;
      return;
    }
    ParticleEffectParams p = {};
    PositionClass at;
    m_Owner->body->BodyToWorldPoint(at, bodyPoint);
    p.position[0] = at.x;
    p.position[1] = at.y;
    p.position[2] = at.z;
    p.direction[0] = m_Owner->body->angles.x;
    p.direction[1] = m_Owner->body->angles.y;
    p.direction[2] = m_Owner->body->angles.z;
    p.size = 1.0f;
    pts->ptsUpdateEmitter(&m_EmitterHandle, id, &p, 0.0f);
  };
  // A vortex id takes precedence: such a component never shows a contrail, even when its load
  // factor is too low for the vortex.
  if (d->vortexEmitterId >= 0) {
    if (f->loadFactor > d->vortexG)
      run(d->vortexEmitterId, (d->flags & COMP_VORTEX_NODE_OFFSET) ? m_VortexPoint : d->vortexPosition);
    else
      m_EmitterHandle = -1;
  } else if (d->flags & COMP_SHOW_CONTRAIL) {
    if (!(m_Owner->status & STATUS_ON_FIRE) && f->altitude > g_Jetbody.contrailAltitude)
      run(g_Jetbody.effectIds[EMITTER_CONTRAIL], d->vortexPosition);
    else
      m_EmitterHandle = -1;
  }
}

void AircraftComponentClass::UpdateOverload(AircraftFlightState* f) {
  const AircraftComponentDataClass* d = m_AircraftData;
  if (!d->aero || !d->aero->stall || objIsRemote(m_Owner->object)) return;
  const int level = m_Step->level;
  if (!(level >= 2 || (level == 1 && m_DamageFraction > 0.2f) || m_Owner->damageState > DAMAGE_DISABLED)) return;
  if (!(f->loadFactor > d->maxG)) return;
  // The timer runs down faster the further the load exceeds the limit, and holds its value while
  // the load is within it. It starts at zero, so the first overload does damage at once. At level
  // 2 it is reset to 0.5, and 2 g over the limit brings the next damage after 0.25 s.
  m_OverloadTimer -= (f->loadFactor - d->maxG) * m_Owner->frameTime;
  if (m_OverloadTimer > 0.0f) return;
  m_OverloadTimer = level < 2 ? 2.0f : 0.5f;
  ApplyDamage(objRandomFloat(0.5f * InitialStructure()));
}

void AircraftComponentClass::UpdateSystems() {
  ComponentClass::UpdateSystems();
  const AircraftComponentDataClass* d = m_AircraftData;
  ModelClass* model = m_Owner->model;
  if (!(d->flags & COMP_VORTEX_NODE_OFFSET) || d->vortexEmitterId < 0 || !model || d->nodeId < 0) return;
  // The node's place is converted back to body axes so that UpdateEmitter can use it like a fixed
  // point. When the checks above fail, the last point stays.
  m_Owner->body->WorldToBodyPoint(m_VortexPoint, acftNodeWorldPoint(model, d->nodeId, d->vortexNodePosition));
}

// There are three outcomes. On a killed aircraft the part is taken down here and made inactive
// last, so a repeated call does nothing. The root of an aircraft not yet killed stays active and
// sets it on fire, raising the damage state but never lowering it. Any other part goes to the base
// class.
void AircraftComponentClass::Destroy(int detach, int send) {
  if (!m_Active) return;
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (f) f->flags |= FLIGHT_STRUCTURE_DAMAGED | FLIGHT_WARNING;
  DamageNodes();
  if (m_Owner->status & STATUS_KILLED) {
    m_DamageLevel = 2;
    RemoveNodes(detach);
    DisableSystems(detach);
    if (detach && m_Data->detachWhenDestroyed) OnDestroyed();
    m_Active = 0;
  } else if (IsRoot()) {
    m_Owner->status |= STATUS_ON_FIRE;
    if (m_Owner->damageState < DAMAGE_DESTROYED) m_Owner->damageState = DAMAGE_DESTROYED;
  } else {
    ComponentClass::Destroy(detach, send);
  }
}

int AircraftComponentClass::TakeBlast(const VectorClass* centre, int side, float energy, float radiusSquared,
                                      int first) {
  // A part on one side of the aircraft is shielded from a blast on the other.
  if (!IsRoot() && centre && m_Centre.x * centre->x < 0.0f) return 0;
  return ComponentClass::TakeBlast(centre, side, energy, radiusSquared, first);
}

void AircraftComponentClass::OnDestroyed() {
  ModelClass* model = m_Owner->model;
  if (model && m_AircraftData->destroyedNodeId >= 0) model->SetNodeVisible(m_AircraftData->destroyedNodeId, 1);
  ComponentClass::OnDestroyed();
}

void AircraftComponentClass::Attach() {
  // Compares the squared distance from the body's y axis with 0.5 squared, ignoring the position
  // along it. A part 0.6 out passes with 0.36; one at x = 0.3, z = 0.3 has 0.18 and leaves its
  // systems alone.
  if (m_Centre.x * m_Centre.x + m_Centre.z * m_Centre.z <= 0.25f) return;
  for (int i = 0; i < GetSystemCount(); ++i) {
    SystemClass* s = GetSystem(i);
    if (auto* e = dynamic_cast<EngineClass*>(s)) {
      if (!dynamic_cast<RocketEngineClass*>(e)) e->SetKeepEffects();
    } else if (auto* t = dynamic_cast<FuelTankClass*>(s)) {
      t->KeepFireEffect();
    }
  }
}

int AircraftComponentClass::TouchesObject(ObjectCombatClass* other) {
  if (!m_Active || !other) return 0;
  const AircraftComponentDataClass* d = m_AircraftData;
  // Only this component's points are tested against the other object, and the first one inside
  // settles the answer.
  for (int i = 0; i < d->collisionPointCount; ++i) {
    PositionClass at;
    m_Owner->body->BodyToWorldPoint(at, d->collisionPoints[i]);
    if (other->IsPointInside(&at)) return 1;
  }
  return 0;
}

void AircraftComponentClass::OfferInducedFlow(PropEngineClass* engine) {
  if (!m_AircraftData->aero || !engine) return;
  const float strength = engine->GetPropWashFactor(m_Centre);
  // The strict comparison keeps the earlier engine on a tie, and the starting strength of zero
  // bars engines whose factor is not positive. ComputeFlow uses the stored pointer in later steps,
  // so the engine must stay alive as long as the component does.
  if (strength > m_InducedStrength) {
    m_InducedStrength = strength;
    m_InducedSource = engine;
  }
}
