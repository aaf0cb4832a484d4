/*
 * Moves a point mass: the velocity takes the acceleration left by the previous step, then the
 * position follows from the new and old velocities.
 */
#include "PointMass.h"

#include "RigidBodyClass.h"

void PointMassClass::Reset() {
  position = {0.0, 0.0, 0.0};
  velocity = acceleration = forceSum = constantForce = {0.0f, 0.0f, 0.0f};
  mass = inverseMass = 1.0f;
}

void PointMassClass::SetMass(float m) {
  mass = m;
  inverseMass = m > 0.0f ? 1.0f / m : 0.0f;
}

void PointMassClass::Step(float dt) {
  // The negated test also turns away a NaN dt.
  if (!(dt > 0.0f)) return;
  VectorClass old = velocity;
  velocity = velocity + acceleration * dt;
  VectorClass step;
  fvecAB2Increment(dt, step, velocity, old);
  position = {position.x + step.x, position.y + step.y, position.z + step.z};
  acceleration = forceSum * inverseMass;
  forceSum = constantForce;
}
