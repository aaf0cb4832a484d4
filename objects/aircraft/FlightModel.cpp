/*
 * Gathers what carried parts do to the aircraft: masses go into the owner's step sums, weight
 * moments and drag straight onto its rigid body. Below level 2 the place of a mass or drag is
 * ignored, so neither turns the aircraft.
 */
#include "FlightModel.h"

#include <algorithm>
#include <cmath>

#include "FlightControl.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "VectorMath.h"
#include "interfaces/gfx.h"

PlayerFlightValues g_PlayerFlight = {};
const AircraftStepContext AircraftStepInput::s_Unlinked = {};

namespace {

// Below 30 m/s a carried mass counts fully, above it seven tenths, at the two simpler levels.
float scaledMass(int level, const ObjectStateBlock* owner, float mass) {
  if (level >= 2) return mass;
  const float speed = std::fabs(owner->forwardSpeed);
  // The share falls evenly from 1 at rest to 0.7 at 30 m/s, so there is no jump: 1000 kg at 20 m/s
  // counts as 800 kg.
  return speed < 30.0f ? mass * (0.7f + 0.01f * (30.0f - speed)) : mass * 0.7f;
}

}  // namespace

PositionClass acftNodeWorldPoint(ModelClass* model, int node, const VectorClass& offset) {
  PositionClass at{0.0, 0.0, 0.0};
  MatrixClass turn = MatrixClass::Identity();
  model->GetNodeWorldPosition(node, &at);
  model->GetNodeWorldOrientation(node, &turn);
  VectorClass d;
  fmatMulVector(&d, &turn, &offset);
  return {at.x + d.x, at.y + d.y, at.z + d.z};
}

float mathStepToward(float rate, float current, float target, float dt) {
  const float step = rate * dt;
  // The min stops an overshoot: from 0.198 toward 0.2 with a step of 0.005 it lands on 0.2.
  if (current < target) return std::min(current + step, target);
  if (current > target) return std::max(current - step, target);
  return current;
}

void acftAddCentralMass(const AircraftStepContext& step, ObjectStateBlock* owner, int, float mass) {
  if (owner) owner->massSum += scaledMass(step.level, owner, mass);
}

void acftAddPointMass(const AircraftStepContext& step, ObjectStateBlock* owner, const VectorClass& p, float mass) {
  if (!owner) return;
  if (step.level < 2) {
    owner->massSum += scaledMass(step.level, owner, mass);
    return;
  }
  owner->massSum += mass;
  // Inertia about the body x, y and z axes, from the squared distance to each: 100 kg at x = 3
  // adds 0, 900 and 900.
  owner->stepSums[0] += mass * (p.y * p.y + p.z * p.z);
  owner->stepSums[1] += mass * (p.x * p.x + p.z * p.z);
  owner->stepSums[2] += mass * (p.x * p.x + p.y * p.y);
  RigidBodyClass* body = owner->body;
  // Weight times sideways arm, scaled by how upright the aircraft is: full when level, none at 90
  // degrees of bank, reversed when inverted.
  if (body) body->bodyMoment.y += mass * g_ObjWorld.gravity * p.x * body->orientation.row[2].z;
}

VectorClass acftAddPointDrag(const AircraftStepContext& step, ObjectStateBlock* owner, const VectorClass& point,
                             float area, int addToDragSum) {
  AircraftFlightState* f = acftFlightState(owner);
  if (!f || !owner->body) return {0.0f, 0.0f, 0.0f};
  const float d = area * f->dynamicPressure;
  // Body axes with y forward: at zero alpha all drag points back along -y, and alpha turns part of
  // it toward +z. Sideslip is left out.
  const VectorClass force{0.0f, -d * f->cosAlpha, d * f->sinAlpha};
  RigidBodyClass* body = owner->body;
  if (step.level >= 2) {
    body->AddForce(force, point);
  } else {
    body->bodyForce.y += force.y;
    body->bodyForce.z += force.z;
  }
  if (addToDragSum && f->flightControl) f->flightControl->m_DragSum += d;
  return force;
}
