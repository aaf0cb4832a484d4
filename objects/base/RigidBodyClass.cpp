/*
 * Steps a rigid body through time and converts vectors, points and orientations between body and
 * world axes. Forces gathered by AddForce wait in bodyForce and bodyMoment until Integrate uses
 * and clears them. Velocity and acceleration are held in both frames, and the orientation both as
 * a matrix and as angles; the setters and Integrate update the paired forms. Since the fields are
 * public, writing one directly leaves its partner stale.
 */
#include "RigidBodyClass.h"

#include "ObjectVectorMath.h"
#include "VectorMath.h"

namespace {

float clampf(float v, float limit) { return v < -limit ? -limit : (v > limit ? limit : v); }
// Zero stands for an infinite mass or moment, so that axis does not respond and nothing is divided
// by zero.
float inverseOf(float v) { return v > 0.0f ? 1.0f / v : 0.0f; }

// M v: world to body.
VectorClass toBody(const MatrixClass& m, const VectorClass& v) {
  return {m.row[0].Dot(v), m.row[1].Dot(v), m.row[2].Dot(v)};
}

// transpose(M) v: body to world.
VectorClass toWorld(const MatrixClass& m, const VectorClass& v) {
  return m.row[0] * v.x + m.row[1] * v.y + m.row[2] * v.z;
}

}  // namespace

void RigidBodyClass::Reset() {
  position = {0.0, 0.0, 0.0};
  velocity = acceleration = {0.0f, 0.0f, 0.0f};
  mass = inverseMass = 1.0f;
  inertia = inverseInertia = {1.0f, 1.0f, 1.0f};
  bodyForce = bodyMoment = worldForce = {0.0f, 0.0f, 0.0f};
  bodyAcceleration = bodyVelocity = {0.0f, 0.0f, 0.0f};
  angularAcceleration = angularVelocity = {0.0f, 0.0f, 0.0f};
  orientation = MatrixClass::Identity();
  angles = {0.0f, 0.0f, 0.0f};
  rateLimits = {OBJ_TWO_PI, OBJ_TWO_PI, OBJ_TWO_PI};
}

void RigidBodyClass::SetMass(float m) {
  mass = m;
  inverseMass = inverseOf(m);
}

void RigidBodyClass::SetInertia(const VectorClass& moments) {
  inertia = moments;
  inverseInertia = {inverseOf(moments.x), inverseOf(moments.y), inverseOf(moments.z)};
}

// Converts with the current orientation, so set the orientation first. Turning the body later
// through SetOrientation or SetAngles does not refresh bodyVelocity.
void RigidBodyClass::SetVelocity(const VectorClass& v) {
  velocity = v;
  bodyVelocity = toBody(orientation, v);
}

void RigidBodyClass::SetBodyVelocity(const VectorClass& v) {
  bodyVelocity = v;
  velocity = toWorld(orientation, v);
}

void RigidBodyClass::SetBodyAcceleration(const VectorClass& a) {
  bodyAcceleration = a;
  acceleration = toWorld(orientation, a);
}

void RigidBodyClass::SetOrientation(const MatrixClass& m) {
  orientation = m;
  // Derives the angles from the matrix so that both describe the same attitude.
  fvecSetAnglesFromMatrix(&angles, &orientation);
}

void RigidBodyClass::SetAngles(const VectorClass& a) {
  angles = a;
  fmatSetHeadingPitchRoll(&orientation, a.y, a.x, a.z);
}

void RigidBodyClass::AddForce(const VectorClass& force, const VectorClass& point) {
  bodyForce = bodyForce + force;
  // The moment is point x force; a force at the centre of mass, point (0, 0, 0), adds none.
  bodyMoment = bodyMoment + fvecCrossByValue(point, force);
}

void RigidBodyClass::WorldToBodyVector(VectorClass& out, const VectorClass& v) const { out = toBody(orientation, v); }

void RigidBodyClass::BodyToWorldVector(VectorClass& out, const VectorClass& v) const { out = toWorld(orientation, v); }

void RigidBodyClass::BodyToWorldPoint(PositionClass& out, const VectorClass& p) const {
  VectorClass w = toWorld(orientation, p);
  out = {position.x + w.x, position.y + w.y, position.z + w.z};
}

void RigidBodyClass::WorldToBodyPoint(VectorClass& out, const PositionClass& p) const {
  // The difference in doubles first: world positions are far larger than body offsets.
  VectorClass d(static_cast<float>(p.x - position.x), static_cast<float>(p.y - position.y),
                static_cast<float>(p.z - position.z));
  out = toBody(orientation, d);
}

void RigidBodyClass::GetBodyPointVelocity(VectorClass& out, const VectorClass& r) const {
  // The body's own velocity plus the part due to rotation, w x r.
  out = bodyVelocity + fvecCrossByValue(angularVelocity, r);
}

void RigidBodyClass::GetBodyPointAcceleration(VectorClass& out, const VectorClass& r) const {
  // Adds the tangential part from the angular acceleration and the centripetal part w x (w x r),
  // which is there even at a steady turn rate.
  out = bodyAcceleration + fvecCrossByValue(angularAcceleration, r) +
        fvecCrossByValue(angularVelocity, fvecCrossByValue(angularVelocity, r));
}

void RigidBodyClass::GetWorldPointVelocity(VectorClass& out, const VectorClass& r) const {
  VectorClass b;
  GetBodyPointVelocity(b, r);
  out = toWorld(orientation, b);
}

void RigidBodyClass::GetWorldPointAcceleration(VectorClass& out, const VectorClass& r) const {
  VectorClass b;
  GetBodyPointAcceleration(b, r);
  out = toWorld(orientation, b);
}

void RigidBodyClass::WorldToBodyMatrix(MatrixClass& out, const MatrixClass& w) const {
  MatrixClass t;
  fmatTranspose(&t, &orientation);
  // Row i of W transpose(M) is transpose(M)-weighted: W.row[i] turned into body axes.
  MatrixClass r;
  // Built in a local matrix, so out may be the same object as w.
  for (int i = 0; i < 3; ++i) r.row[i] = toBody(orientation, w.row[i]);
  out = r;
}

void RigidBodyClass::BodyToWorldMatrix(MatrixClass& out, const MatrixClass& b) const {
  fmatMultiply(&out, &orientation, &b);
}

void RigidBodyClass::Integrate(float dt, float limit) {
  // Written as a negated test so that a NaN step is refused too.
  if (!(dt > 0.0f)) return;
  // Kept for the position step below, which needs the velocity from before and after this update.
  VectorClass oldVelocity = velocity;
  acceleration = (worldForce + toWorld(orientation, bodyForce)) * inverseMass;

  const VectorClass& w = angularVelocity;
  const VectorClass& m = bodyMoment;
  // Euler's equations for a diagonal inertia: the products of two rates are the gyroscopic
  // coupling, which vanishes for an axis when the other two moments are equal. w and m are
  // references to the fields, so this has to run before the moment is cleared and the rates are
  // updated.
  angularAcceleration = {clampf((m.x - (inertia.z - inertia.y) * w.z * w.y) * inverseInertia.x, limit),
                         clampf((m.y - (inertia.x - inertia.z) * w.x * w.z) * inverseInertia.y, limit),
                         clampf((m.z - (inertia.y - inertia.x) * w.x * w.y) * inverseInertia.z, limit)};
  // Cleared so that the next step starts its sum from zero; worldForce stays.
  bodyForce = bodyMoment = {0.0f, 0.0f, 0.0f};

  velocity = velocity + acceleration * dt;
  VectorClass rates = angularVelocity + angularAcceleration * dt;
  angularVelocity = {clampf(rates.x, rateLimits.x), clampf(rates.y, rateLimits.y), clampf(rates.z, rateLimits.z)};

  VectorClass step;
  // With dt 0.1 and a velocity going from 10 to 12 the step is (36 - 10) * 0.05 = 1.3. At constant
  // velocity it is exactly velocity times dt.
  fvecAB2Increment(dt, step, velocity, oldVelocity);
  position = {position.x + step.x, position.y + step.y, position.z + step.z};

  // Uses the new, limited rates. The angles and body-axis copies below come after it, so that they
  // match the turned frame.
  fmatIntegrateRotation(orientation, angularVelocity, dt);
  fvecSetAnglesFromMatrix(&angles, &orientation);
  bodyAcceleration = toBody(orientation, acceleration);
  bodyVelocity = toBody(orientation, velocity);
}

void RigidBodyClass::IntegrateDefault(float dt) { Integrate(dt, RIGID_BODY_DEFAULT_ANGULAR_LIMIT); }

void fmatIntegrateRotation(MatrixClass& m, const VectorClass& w, float dt) {
  // Copies of the old rows, so that the forward step does not use an already turned right row.
  // From identity with w.z 0.1 and dt 1, right becomes (1, 0.1, 0) and forward (-0.1, 1, 0). Both
  // are slightly longer than 1, which is why the frame is orthonormalized after each step.
  VectorClass right = m.row[0], forward = m.row[1], up = m.row[2];
  VectorClass dRight = forward * w.z - up * w.y;
  VectorClass dForward = up * w.x - right * w.z;
  m.row[0] = right + dRight * dt;
  m.row[1] = forward + dForward * dt;
  fmatOrthonormalize(&m);
}

// Takes the quaternion difference as a derivative and forms 2 dq/dt times the inverse of the old
// quaternion, whose vector part is the angular velocity. This is accurate for small turns: 0.2 rad
// at rate 10 gives 2 * 10 * sin(0.1), about 1.997 instead of 2.
void fmatAngularVelocity(VectorClass& out, const MatrixClass& newM, const MatrixClass& oldM, float rate) {
  VectorClass a0, a1;
  fvecSetAnglesFromMatrix(&a0, &oldM);
  fvecSetAnglesFromMatrix(&a1, &newM);
  QuaternionClass q0, q1, d, inv, r;
  q0.FromAngles(a0.x, a0.y, a0.z);
  q1.FromAngles(a1.x, a1.y, a1.z);
  quatSubtract(&d, &q1, &q0);
  quatScalarMul(&d, 2.0f * rate, &d);
  q0.Inverse(&inv);
  quatMultiply(&r, &d, &inv);
  out = {r.x, r.y, r.z};
}

void fvecStoreScaled(float s, VectorClass& out, const VectorClass& v) { out = v * s; }

void fvecAB2Increment(float dt, VectorClass& out, const VectorClass& vNew, const VectorClass& vOld) {
  out = (vNew * 3.0f - vOld) * (dt * 0.5f);
}
