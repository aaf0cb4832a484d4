// PointMassClass: the motion of the small flying objects (rounds, debris, shell cases,
// countermeasures): a point mass without orientation, advanced once per update by a
// second-order Adams-Bashforth step. A force added before a step sets the acceleration of that
// step and moves the velocity only in the next one; after each step the force sum falls back
// to the constant force (the weight, typically).
#pragma once
#include "PositionClass.h"
#include "VectorClass.h"

class PointMassClass {
 public:
  PointMassClass() { Reset(); }
  // Position, velocity, acceleration and both forces zero; mass 1.
  void Reset();
  // A mass not above 0 gives an inverse of 0: forces then do not move it.
  void SetMass(float mass);
  // Nothing for dt not above 0.
  void Step(float dt);

  PositionClass position;  // world metres
  VectorClass velocity;    // world m/s
  VectorClass acceleration;
  float mass;
  float inverseMass;
  VectorClass forceSum;       // N, for the next step
  VectorClass constantForce;  // N
};
