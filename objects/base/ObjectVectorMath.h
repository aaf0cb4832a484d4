// Geometric and numeric routines the object modules share on top of common/VectorMath.h:
// orientation from angles or a direction, rotations about a body's own axes, quaternions,
// angle wrapping, turret slewing, a quadratic solver and a few vector helpers.
// Orientations hold the rows right, forward, up; angle vectors hold pitch (x), heading (y),
// roll (z) in radians.
#pragma once
#include "MatrixClass.h"
#include "VectorClass.h"
#include "VectorMath.h"  // the rotations and the product of orientations

constexpr double OBJ_PI = 3.141592653589793;
constexpr float OBJ_TWO_PI = 6.2831855f;

// ---- orientation and angles --------------------------------------------------------------
// forward = (cos p sin h, cos p cos h, sin p); right from the roll; up = right x forward.
MatrixClass* fmatSetHeadingPitchRoll(MatrixClass* m, float heading, float pitch, float roll);
// No roll: forward = d normalised, right = (d.y, -d.x, 0) normalised, up = right x forward.
MatrixClass* fmatSetFromForward(MatrixClass* m, const VectorClass* direction);
// Heading and pitch of a direction, roll 0.
VectorClass* fvecSetAnglesFromDirection(VectorClass* angles, const VectorClass* direction);
// Pitch, heading, roll of an orientation; straight up or down gives heading and roll 0.
VectorClass* fvecSetAnglesFromMatrix(VectorClass* angles, const MatrixClass* m);
// Right normalised, up = normalised right x forward, forward = up x right.
MatrixClass* fmatOrthonormalize(MatrixClass* m);
MatrixClass* fmatFromRows(MatrixClass* out, const VectorClass* row0, const VectorClass* row1,
                          const VectorClass* row2);
MatrixClass* fmatTranspose(MatrixClass* out, const MatrixClass* m);

// ---- quaternions -------------------------------------------------------------------------
struct QuaternionClass {
  float w, x, y, z;

  // From pitch, heading and roll.
  void FromAngles(float pitch, float heading, float roll);
  // Conjugate over the squared norm; a zero quaternion only flips its vector part.
  void Inverse(QuaternionClass* out) const;
};
QuaternionClass* quatSubtract(QuaternionClass* out, const QuaternionClass* a, const QuaternionClass* b);
QuaternionClass* quatMulScalar(QuaternionClass* out, const QuaternionClass* q, float s);
QuaternionClass* quatScalarMul(QuaternionClass* out, float s, const QuaternionClass* q);
// Hamilton product a b; out may be a or b.
QuaternionClass* quatMultiply(QuaternionClass* out, const QuaternionClass* a, const QuaternionClass* b);

// ---- numbers and angles --------------------------------------------------------------------
// a moved by whole turns into the open interval (b - pi, b + pi); 0 (and a message) when a or
// b is not finite.
float mathWrapAngleNear(float a, float b);
// a wrapped into (-pi, pi).
float mathWrapAnglePi(float a);
// 0 unless b^2 > 4ac and |a| is above the float epsilon; else the two roots, smaller first
// for a > 0, and 1.
int mathSolveQuadratic(float a, float b, float c, float* t1, float* t2);
// Horizontal length without a square root: 0.96 larger + 0.4 smaller.
float fvecApproxLength2D(const VectorClass* v);
// value scattered by up to f of itself either way (RND); unchanged unless value > 0 and
// 0 < f <= 1.
float mathRandomVariation(float value, float f);
VectorClass* fvecDivScalar(VectorClass* out, const VectorClass* v, float s);

struct Vector2Class {
  float x, y;
};
Vector2Class* fvec2MulScalar(Vector2Class* out, const Vector2Class* v, float s);
Vector2Class* fvec2ScalarMul(Vector2Class* out, float s, const Vector2Class* v);

// ---- turrets -------------------------------------------------------------------------------
// A turret's yaw and pitch in radians. Each slew moves one angle toward a target by at most
// maxStep and answers 1 once the target is reached.
struct TurretAnglesClass {
  float yaw;
  float pitch;

  int SlewYaw(float target, float maxStep, float minYaw, float maxYaw);
  int SlewPitch(float target, float maxStep, float minPitch, float maxPitch, float reference);
  // No limits; the shorter way round.
  int SlewPitchFree(float target, float maxStep);
};
