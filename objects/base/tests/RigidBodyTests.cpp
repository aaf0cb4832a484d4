// The rigid body against closed-form motion. The integrator is first order (explicit Euler
// on the rates, Adams-Bashforth on a position fed with the new velocity), so each error must
// shrink about in proportion to the step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "RigidBodyClass.h"

namespace {

// Runs a motion to time T with step dt and answers its error against the closed form.
using Run = std::function<double(float dt)>;

// The error halves (within a margin) with the step, and is small at the finest step.
void expectFirstOrder(const Run& run, double finestBound) {
  double e1 = run(0.02f), e2 = run(0.01f), e3 = run(0.005f);
  EXPECT_GT(e1, 0.0);
  EXPECT_NEAR(2.0, e1 / e2, 0.35) << e1 << " " << e2;
  EXPECT_NEAR(2.0, e2 / e3, 0.35) << e2 << " " << e3;
  EXPECT_LT(e3, finestBound);
}

TEST(RigidBody, OneSecondStepFromRestFollowsAdamsBashforth) {
  RigidBodyClass body;
  body.bodyForce = {0.0f, 10.0f, 0.0f};
  body.Integrate(1.0f, RIGID_BODY_DEFAULT_ANGULAR_LIMIT);
  EXPECT_FLOAT_EQ(10.0f, body.velocity.y);
  EXPECT_DOUBLE_EQ(15.0, body.position.y);
  EXPECT_FLOAT_EQ(0.0f, body.bodyForce.y) << "the body force is used up";
}

TEST(RigidBody, NoStepAtZeroOrNegativeTime) {
  for (float dt : {0.0f, -0.1f}) {
    RigidBodyClass body;
    body.bodyForce = {1.0f, 2.0f, 3.0f};
    body.Integrate(dt, 1.0f);
    EXPECT_FLOAT_EQ(2.0f, body.bodyForce.y) << "forces stay for the next step";
    EXPECT_DOUBLE_EQ(0.0, body.position.y);
  }
}

TEST(RigidBody, LimitsAndZeroMass) {
  RigidBodyClass body;
  body.bodyMoment = {0.0f, 0.0f, 1000.0f};
  body.Integrate(0.1f, 5.0f);
  EXPECT_FLOAT_EQ(5.0f, body.angularAcceleration.z);
  body.bodyMoment = {0.0f, 0.0f, 1000.0f};
  for (int i = 0; i < 100; ++i) body.Integrate(0.1f, 1000.0f);
  EXPECT_FLOAT_EQ(body.rateLimits.z, body.angularVelocity.z);

  RigidBodyClass still;
  still.SetMass(0.0f);
  EXPECT_FLOAT_EQ(0.0f, still.inverseMass);
  still.bodyForce = {100.0f, 0.0f, 0.0f};
  still.Integrate(1.0f, 1.0f);
  EXPECT_DOUBLE_EQ(0.0, still.position.x);

  RigidBodyClass up;
  up.SetAngles({1.5707964f, 0.8f, 0.3f});
  VectorClass back = up.angles;
  up.SetOrientation(up.orientation);
  EXPECT_FLOAT_EQ(0.0f, up.angles.y) << back.y;
  EXPECT_FLOAT_EQ(0.0f, up.angles.z);
}

TEST(RigidBody, ConstantForceConvergesToUniformAcceleration) {
  const double T = 2.0, a = 3.0;  // m/s^2 along world x, as a world force on 2 kg
  expectFirstOrder(
      [&](float dt) {
        RigidBodyClass body;
        body.SetMass(2.0f);
        body.worldForce = {static_cast<float>(2.0 * a), 0.0f, 0.0f};
        int n = static_cast<int>(std::lround(T / dt));
        for (int i = 0; i < n; ++i) body.IntegrateDefault(dt);
        EXPECT_NEAR(a * T, body.velocity.x, 1e-3);
        return std::fabs(body.position.x - 0.5 * a * T * T);
      },
      0.05);
}

TEST(RigidBody, ConstantTorqueAboutAPrincipalAxisTurnsQuadratically) {
  const double T = 1.0, alpha = 1.5;  // rad/s^2 about body z
  expectFirstOrder(
      [&](float dt) {
        RigidBodyClass body;
        body.SetInertia({2.0f, 3.0f, 4.0f});
        int n = static_cast<int>(std::lround(T / dt));
        for (int i = 0; i < n; ++i) {
          body.bodyMoment = {0.0f, 0.0f, static_cast<float>(4.0 * alpha)};
          body.IntegrateDefault(dt);
        }
        // A positive rate about up turns the nose left: the heading (clockwise) falls.
        double want = -0.5 * alpha * T * T;
        EXPECT_NEAR(alpha * T, body.angularVelocity.z, 1e-4);
        return std::fabs(body.angles.y - want);
      },
      0.01);
}

TEST(RigidBody, TorqueFreeSymmetricBodyPrecessesItsRates) {
  // I1 = I2 = 1 about x and y, I3 = 3 about z: (wx, wy) turns at (I3 - I1) / I1 * wz.
  const double T = 2.0, wz = 2.0, w0 = 0.5, omega = (3.0 - 1.0) / 1.0 * wz;
  expectFirstOrder(
      [&](float dt) {
        RigidBodyClass body;
        body.SetInertia({1.0f, 1.0f, 3.0f});
        body.rateLimits = {100.0f, 100.0f, 100.0f};
        body.angularVelocity = {static_cast<float>(w0), 0.0f, static_cast<float>(wz)};
        int n = static_cast<int>(std::lround(T / dt));
        for (int i = 0; i < n; ++i) body.Integrate(dt, 1000.0f);
        double wx = w0 * std::cos(omega * T), wy = w0 * std::sin(omega * T);
        EXPECT_NEAR(wz, body.angularVelocity.z, 1e-5) << "the symmetry axis rate is conserved";
        return std::hypot(body.angularVelocity.x - wx, body.angularVelocity.y - wy);
      },
      0.06);
}

TEST(RigidBody, FrameConversionsAreInverse) {
  RigidBodyClass body;
  body.SetAngles({0.2f, 1.0f, -0.5f});
  body.position = {1000.0, -2000.0, 300.0};
  VectorClass p(1.0f, 2.0f, 3.0f), back;
  PositionClass w;
  body.BodyToWorldPoint(w, p);
  body.WorldToBodyPoint(back, w);
  EXPECT_NEAR(2.0f, back.y, 1e-4f);
  body.SetVelocity({5.0f, 0.0f, 0.0f});
  VectorClass v;
  body.BodyToWorldVector(v, body.bodyVelocity);
  EXPECT_NEAR(5.0f, v.x, 1e-5f);
}

}  // namespace
