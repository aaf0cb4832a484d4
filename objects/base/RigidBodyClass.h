// RigidBodyClass: the motion state of a moving object: a point mass with a diagonal inertia
// tensor on the body's principal axes, stepped in fixed sub-steps. Owners read and write the
// fields directly; nothing is allocated. M below is the orientation (rows right, forward, up):
// M v turns a world vector into body axes, transpose(M) v a body vector into world axes.
#pragma once
#include "MatrixClass.h"
#include "PositionClass.h"
#include "VectorClass.h"

class RigidBodyClass {
 public:
  RigidBodyClass() { Reset(); }

  // Everything zero; mass 1, inertia (1, 1, 1), identity orientation, rate limits 2 pi.
  void Reset();
  // A mass not above 0 gives an inverse of 0: forces then do not move the body.
  void SetMass(float mass);
  void SetInertia(const VectorClass& moments);
  void SetVelocity(const VectorClass& v);
  void SetBodyVelocity(const VectorClass& v);
  void SetBodyAcceleration(const VectorClass& a);
  void SetOrientation(const MatrixClass& m);
  // Pitch (x), heading (y), roll (z).
  void SetAngles(const VectorClass& angles);
  // Both in body axes, point relative to the centre of mass.
  void AddForce(const VectorClass& force, const VectorClass& point);

  void WorldToBodyVector(VectorClass& out, const VectorClass& v) const;
  void BodyToWorldVector(VectorClass& out, const VectorClass& v) const;
  void BodyToWorldPoint(PositionClass& out, const VectorClass& p) const;
  void WorldToBodyPoint(VectorClass& out, const PositionClass& p) const;
  void GetBodyPointVelocity(VectorClass& out, const VectorClass& r) const;
  void GetBodyPointAcceleration(VectorClass& out, const VectorClass& r) const;
  void GetWorldPointVelocity(VectorClass& out, const VectorClass& r) const;
  void GetWorldPointAcceleration(VectorClass& out, const VectorClass& r) const;
  // A world orientation relative to the body: W transpose(M).
  void WorldToBodyMatrix(MatrixClass& out, const MatrixClass& w) const;
  // A body-relative orientation in world axes: B M.
  void BodyToWorldMatrix(MatrixClass& out, const MatrixClass& b) const;

  // One step of dt seconds; nothing (forces kept) when dt is not above 0. Angular
  // accelerations are cut to +-maxAngularAcceleration, rates to the rate limits.
  void Integrate(float dt, float maxAngularAcceleration);
  // With the limit 8 pi rad/s^2.
  void IntegrateDefault(float dt);

  PositionClass position;          // world metres
  VectorClass velocity;            // world m/s
  VectorClass acceleration;        // world, of the last step
  float mass;                      // kg
  float inverseMass;
  VectorClass inertia;             // principal moments about body x, y, z
  VectorClass inverseInertia;      // 0 for a moment not above 0
  VectorClass bodyForce;           // body axes, summed since the last step
  VectorClass bodyMoment;          // body axes, summed since the last step
  VectorClass worldForce;          // world axes, added every step; its owner sets it
  VectorClass bodyAcceleration;
  VectorClass bodyVelocity;
  VectorClass angularAcceleration;  // body axes, rad/s^2
  VectorClass angularVelocity;      // about x (pitch rate), y (roll rate), z (yaw rate)
  MatrixClass orientation;
  VectorClass angles;               // pitch, heading, roll; follows the orientation
  VectorClass rateLimits;           // largest |angular velocity| per axis
};

constexpr float RIGID_BODY_DEFAULT_ANGULAR_LIMIT = 25.132742f;  // 8 pi rad/s^2

// Turns m by body rates over dt (first order), then squares the frame again.
void fmatIntegrateRotation(MatrixClass& m, const VectorClass& rates, float dt);
// The angular velocity that turns oldM into newM over a step of 1/rate seconds.
void fmatAngularVelocity(VectorClass& out, const MatrixClass& newM, const MatrixClass& oldM, float rate);
void fvecStoreScaled(float s, VectorClass& out, const VectorClass& v);
// Second-order Adams-Bashforth increment: dt/2 (3 vNew - vOld).
void fvecAB2Increment(float dt, VectorClass& out, const VectorClass& vNew, const VectorClass& vOld);
