// The shared vector routines against their defining formulas and edge cases.
#include <gtest/gtest.h>

#include <cmath>

#include "ObjectVectorMath.h"

namespace {
// Checks the angle, matrix, quaternion and turret routines with small inputs whose results can be
// worked out by hand. The cases also pin the conventions callers rely on: row 0 points right, row
// 1 forward, positive pitch lifts the forward row and positive yaw turns it right. The tests share
// only this constant, so each can run alone.
constexpr float kPi = 3.14159265f;

// The result is the angle equal to a that lies within half a turn of b. For 0 near 10 that is 4
// pi, about 12.57, since 2 pi, about 6.28, is more than pi away.
TEST(VectorMath, WrapAngleNearMovesByWholeTurnsOnly) {
  struct Case {
    float a, b, want;
  } cases[] = {{3.5f * kPi, 0.0f, -0.5f * kPi}, {0.9f * kPi, 0.0f, 0.9f * kPi}, {-3.0f * kPi + 0.1f, 0.0f, -kPi + 0.1f},
               {0.0f, 10.0f, 4.0f * kPi}};
  for (const Case& c : cases) EXPECT_NEAR(c.want, mathWrapAngleNear(c.a, c.b), 1e-5f) << c.a << " near " << c.b;
}

TEST(VectorMath, HeadingPitchRollGivesForwardAndRightRows) {
  MatrixClass m;
  fmatSetHeadingPitchRoll(&m, kPi / 2, 0.0f, 0.0f);
  EXPECT_NEAR(1.0f, m.row[1].x, 1e-6f);
  EXPECT_NEAR(0.0f, m.row[1].y, 1e-6f);
  EXPECT_NEAR(0.0f, m.row[0].x, 1e-6f);
  EXPECT_NEAR(-1.0f, m.row[0].y, 1e-6f);
  // Angles read back from an arbitrary orientation.
  fmatSetHeadingPitchRoll(&m, 0.7f, 0.3f, -0.4f);
  VectorClass a;
  // The angles come back as pitch in x, heading in y and roll in z, not in the argument order of
  // the call above.
  fvecSetAnglesFromMatrix(&a, &m);
  EXPECT_NEAR(0.3f, a.x, 1e-5f);
  EXPECT_NEAR(0.7f, a.y, 1e-5f);
  EXPECT_NEAR(-0.4f, a.z, 1e-5f);
}

TEST(VectorMath, SolveQuadraticRefusesDegenerateCases) {
  float t1 = 0, t2 = 0;
  EXPECT_EQ(0, mathSolveQuadratic(0.0f, 5.0f, 1.0f, &t1, &t2));
  EXPECT_EQ(0, mathSolveQuadratic(1.0f, 2.0f, 1.0f, &t1, &t2)) << "a double root is no answer";
  // The discriminant is 9 - 8 = 1, so the roots are (3 - 1) / 2 and (3 + 1) / 2, smaller first.
  ASSERT_EQ(1, mathSolveQuadratic(1.0f, -3.0f, 2.0f, &t1, &t2));
  EXPECT_FLOAT_EQ(1.0f, t1);
  EXPECT_FLOAT_EQ(2.0f, t2);
}

TEST(VectorMath, ApproxLength2DAndSlews) {
  VectorClass v(3.0f, 4.0f, 9.0f);
  EXPECT_FLOAT_EQ(5.04f, fvecApproxLength2D(&v));
  TurretAnglesClass t = {0.0f, 0.0f};
  // The yaw goes 0.3, 0.6, 0.9 and then 1.0, hence four steps. The bound of 100 ends the loop if
  // the limit is never reported as reached.
  int reached = 0, steps = 0;
  while (!reached && steps < 100) reached = t.SlewYaw(2.0f, 0.3f, -1.0f, 1.0f), ++steps;
  EXPECT_EQ(1, reached);
  EXPECT_FLOAT_EQ(1.0f, t.yaw) << "the target is clamped to the limit";
  EXPECT_EQ(4, steps);
  // Going down from 3.0 to -3.0 takes 6.0, going up through pi only about 0.28.
  t.pitch = 3.0f;
  EXPECT_EQ(0, t.SlewPitchFree(-3.0f, 0.1f));
  EXPECT_NEAR(3.1f, t.pitch, 1e-6f) << "the shorter way is up through pi";
}

TEST(VectorMath, RotationsKeepAnOrthonormalFrame) {
  MatrixClass m = MatrixClass::Identity(), r;
  fmatRotateAboutX(&m, &r, 0.5f);
  EXPECT_NEAR(std::sin(0.5f), r.row[1].z, 1e-6f) << "positive pitches up";
  fmatRotateAboutZ(&m, &r, 0.5f);
  EXPECT_NEAR(std::sin(0.5f), r.row[1].x, 1e-6f) << "positive yaws right";
  // Rows 0 and 1 start with a dot product of 0.25, and row 1 is about 2 long, so both faults need
  // correcting.
  MatrixClass skew = {{{1.0f, 0.1f, 0.0f}, {0.05f, 2.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  fmatOrthonormalize(&skew);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(1.0f, skew.row[i].Length(), 1e-6f);
  EXPECT_NEAR(0.0f, skew.row[0].Dot(skew.row[1]), 1e-6f);
}

TEST(VectorMath, QuaternionOfAnglesIsUnitAndInverts) {
  QuaternionClass q, inv, product;
  q.FromAngles(0.2f, 1.1f, -0.3f);
  EXPECT_NEAR(1.0f, q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1e-6f);
  q.Inverse(&inv);
  quatMultiply(&product, &q, &inv);
  EXPECT_NEAR(1.0f, product.w, 1e-6f);
  EXPECT_NEAR(0.0f, product.x, 1e-6f);
}

}  // namespace
