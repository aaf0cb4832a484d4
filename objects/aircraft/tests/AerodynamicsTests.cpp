// One component's aerodynamics on a stand-in aircraft: the lift curve through the stall worked
// by hand, what a moving surface's deflection does to it, the simpler model of level 1, the
// low-speed and damage scales, the directional signs, and the component's own classes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AircraftComponent.h"
#include "AircraftModule.h"
#include "AircraftTestSupport.h"
#include "FlightControl.h"
#include "FlightModel.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "systems/AircraftSystems.h"

namespace {

// A lifting surface: CL0 0.1, CLa 4 per radian, stall from 0.2 over 0.3 to 0.4 radians.
struct Wing {
  Wing() {
    aero.cl0 = 0.1f, aero.cla = 4.0f, aero.cd0 = 0.02f, aero.cdl = 0.1f;
    aero.liftSurface = 1;
    for (LookupTable1DClass& t : aero.tables) t.m_Default = 1.0f;
    aero.tables[AERO_XAC_MACH].m_Default = 0.0f;
    stall.alphaStall = 0.2f, stall.alphaMax = 0.3f, stall.alphaDepart = 0.4f;
    stall.liftIncrement = 1.2f;  // CLmax 1.3
    stall.mirroredStall = -0.25f, stall.mirroredMax = -0.35f, stall.mirroredDepart = -0.45f;
    stall.mirroredLiftIncrement = -1.4f;
    stall.dragDueToLiftFactor = 0.05f;
    stall.chord = 2;
    stallLift.m_Default = 0.5f, stallDrag.m_Default = 2.0f;
    stall.liftTable = &stallLift, stall.dragTable = &stallDrag;
    data.aero = &aero;
    data.index = 1;
    data.parentIndex = 0;
    data.mass = 100;
  }
  void WithStall() {
    aero.checkStall = 1;
    aero.stall = &stall;
  }
  ~Wing() { data.aero = nullptr; }
  ComponentAeroDataClass aero;
  StallDataClass stall{};
  LookupTable1DClass stallLift, stallDrag;
  AircraftComponentDataClass data;
};

class AerodynamicsTest : public AircraftDataTest {
 protected:
  void SetUp() override {
    AircraftDataTest::SetUp();
    SystemClass::s_Factory = acftCreateSystem;
    g_ObjWorld = {};
    g_Jetbody = {};
    step.level = 2;
    step.airDensity = 1.225f;
    step.inverseSpeedOfSound = 1.0f / 340.0f;
    step.densityRatioRoot = 1.0f;
    state.body = &body;
    state.flightState = &flight;
    state.frameTime = 1.0f / 60;
    state.attached[0] = state.attached[1] = 1;
    flight.inverseFrameTime = 60;
    flight.flightControl = &control;
    flight.controls = controls;
    flight.controlCount = 4;
    control.Init(&state, &flightData);
    body.SetMass(1000);
  }
  // Flies the body at the speed and angle of attack, rates zero; the root's flow follows.
  void Flow(float speed, float alpha, float beta = 0.0f) {
    body.SetBodyVelocity({speed * std::sin(beta), speed * std::cos(beta) * std::cos(alpha),
                          -speed * std::cos(beta) * std::sin(alpha)});
    flight.alpha = alpha;
    flight.beta = beta;
    flight.dynamicPressure = 0.5f * 1.225f * speed * speed;
  }
  void Step(AircraftComponentClass& c) {
    body.bodyForce = body.bodyMoment = {0, 0, 0};
    flight.stallValue = 0;
    c.ComputeAerodynamics();
  }
  float Lift(AircraftComponentClass& c) const { return c.GetLiftCoefficient(); }

  AircraftStepContext step;
  ObjectStateBlock state{};
  RigidBodyClass body;
  AircraftFlightState flight{};
  FlightControlDataClass flightData{};
  FlightControlClass control;
  float controls[4] = {};
};

// The stall's lift, by hand: f = (0.25 - 0.2) / 0.1 = 0.5; L1 = 4 x 0.2 + 0.1 = 0.9;
// CLmax = 0.1 + 1.2 = 1.3; Lb = 0.9 + 0.5 x 0.4 = 1.1; CL = 1.1 + (1 - 0.25) x 0.2 = 1.25.
TEST_F(AerodynamicsTest, HalfWayIntoTheStallTheLiftIsThreeQuartersOnTowardItsMaximum) {
  Wing w;
  w.WithStall();
  AircraftComponentClass c(&w.data, &state, &step);
  struct Case {
    float alpha, lift, stall;
  } cases[] = {{0.1f, 0.5f, 0.0f}, {0.25f, 1.25f, 0.5f}, {0.2f, 0.9f, 0.0f}};
  for (const Case& k : cases) {
    Flow(100, k.alpha);
    Step(c);
    EXPECT_NEAR(k.lift, Lift(c), 1e-4) << k.alpha;
    EXPECT_NEAR(k.stall, flight.stallValue, 1e-5) << k.alpha;
  }
}

TEST_F(AerodynamicsTest, AMovingSurfaceStallsEarlierByItsDeflectionAndLiftsAsBefore) {
  Wing w;
  w.WithStall();
  w.data.flags |= COMP_MOVING_SURFACE;
  ControlSurfaceDataClass surface;
  surface.type = SYS_CONTROL_SURFACE;
  surface.flags = SURFACE_MOVING;
  surface.controlIndex = 0;
  surface.minDeflection = -1, surface.maxDeflection = 1, surface.controlRate = 1000;
  surface.largestDeflection = 0.05f;
  w.data.systems.Add(&surface);
  w.data.controlSystemIndex = 0;
  AircraftComponentClass c(&w.data, &state, &step);
  w.data.systems.Free();
  for (float deflection : {0.0f, 1.0f}) {
    controls[0] = deflection;
    Flow(100, 0.1f);
    Step(c);
    Step(c);  // the surface moved in the first step
    EXPECT_NEAR(0.5f, Lift(c), 1e-4) << "below the stall the lift is the unshifted angle's";
    Flow(100, 0.17f);
    Step(c);
    if (deflection == 0) {
      EXPECT_NEAR(4 * 0.17f + 0.1f, Lift(c), 1e-4) << "not stalled yet";
    } else {
      EXPECT_GT(std::fabs(Lift(c) - (4 * 0.17f + 0.1f)), 1e-3) << "0.17 + 0.05 is past the stall";
    }
  }
}

TEST_F(AerodynamicsTest, BeyondTheDepartureAngleOnlyAFixedSurfaceAtTheFullLevelMayDepart) {
  struct Case {
    const char* what;
    int level;
    bool moving;
    bool departs;
  } cases[] = {{"full level", 2, false, true}, {"a moving surface", 2, true, false}, {"level 1", 1, false, false}};
  for (const Case& k : cases) {
    Wing w;
    w.WithStall();
    if (k.moving) w.data.flags |= COMP_MOVING_SURFACE;
    w.data.parentIndex = -1;  // the root: the flow is the body's at every level
    AircraftComponentClass c(&w.data, &state, &step);
    step.level = k.level;
    flight.departure = 0;
    Flow(100, 0.5f);
    Step(c);
    EXPECT_EQ(k.departs, (flight.departure & DEPART_MAY_DEPART) != 0) << k.what;
    if (k.level == 1) {
      const float lh = 4 * 0.5f * std::cos(0.25f) + 0.1f;
      EXPECT_NEAR(std::min(1.3f, lh), Lift(c), 1e-4) << "the simpler model keeps the smaller lift";
    }
  }
}

TEST_F(AerodynamicsTest, SlowFlowAndHeavyDamageScaleTheForces) {
  Wing root, part;
  root.data.parentIndex = -1;
  root.data.index = 0;
  AircraftComponentClass r(&root.data, &state, &step), c(&part.data, &state, &step);
  step.level = 2;
  Flow(5, 0.1f);
  Step(r);
  const VectorClass whole = body.bodyForce;
  Step(c);
  EXPECT_NEAR(0.25f * whole.z, body.bodyForce.z, 1e-3f * std::fabs(whole.z))
      << "at 5 m/s a part makes a quarter of its force (25 / 100)";
  Flow(100, 0.1f);
  Step(c);
  const VectorClass intact = body.bodyForce;
  state.damageState = DAMAGE_DESTROYED;
  Step(c);
  EXPECT_NEAR(0.8f * intact.z, body.bodyForce.z, 1e-3f * std::fabs(intact.z));
  state.damageState = 0;
}

// Lift across the flow and drag along it in every quadrant of the angle of attack, by the
// textbook forms in double precision: CL = CLa alpha cos(alpha / 2) + CL0 (turned over in reversed
// flow), CD = CDL + CD0, the force q (CL sin - CD cos, CL cos + CD sin) of the angle itself.
TEST_F(AerodynamicsTest, LiftAndDragFollowTheFlowInEveryQuadrant) {
  Wing w;
  AircraftComponentClass c(&w.data, &state, &step);
  const double pi = std::acos(-1.0);
  for (double alpha : {0.1, -0.3, 1.2, 2.5, -2.8, pi / 2 + 0.01}) {
    Flow(100, float(alpha));
    Step(c);
    double cl = 4.0 * alpha * std::cos(0.5 * alpha) + 0.1;
    if (std::fabs(alpha) >= pi / 2) cl = -cl;
    const double cd = 0.12, q = 0.5 * 1.225 * 100 * 100;
    EXPECT_NEAR(cl, Lift(c), 1e-5 * std::fabs(cl) + 1e-6) << alpha;
    EXPECT_NEAR(cd, c.GetDragCoefficient(), 1e-6) << alpha;
    EXPECT_NEAR(q * (cl * std::sin(alpha) - cd * std::cos(alpha)), c.GetForce().y, 2e-5 * q) << alpha;
    EXPECT_NEAR(q * (cl * std::cos(alpha) + cd * std::sin(alpha)), c.GetForce().z, 2e-5 * q) << alpha;
  }
  // A flow only from the side keeps the last angle of attack: its wing lifts nothing and its drag
  // is still the whole drag, not a division by a zero length.
  body.SetBodyVelocity({100, 0, 0});
  flight.beta = float(pi / 2);  // the aircraft's sideslip, as its root would find it
  Step(c);
  const VectorClass f = c.GetForce();
  ASSERT_TRUE(std::isfinite(f.y) && std::isfinite(f.z));
  EXPECT_NEAR(0.12 * 0.5 * 1.225 * 100 * 100, std::hypot(f.y, f.z), 1e-2);
}

TEST_F(AerodynamicsTest, APositiveCnbTurnsTheNoseIntoTheWindAndANegativeCnrDampsTheTurn) {
  Wing w;
  w.data.parentIndex = -1;
  w.aero.liftSurface = 0;
  w.aero.cl0 = w.aero.cla = 0;
  w.aero.cnb = 2.0f;
  w.aero.cnr = -3.0f;
  AircraftComponentClass c(&w.data, &state, &step);
  for (int level : {1, 2}) {
    step.level = level;
    // Wind from the right (the velocity has a part to the right): the nose turns right, which
    // is a negative moment about the body's up axis.
    Flow(100, 0, 0.1f);
    Step(c);
    EXPECT_LT(body.bodyMoment.z, 0.0f) << "level " << level;
    // Turning left (positive up-axis rate): the moment turns it back right.
    Flow(100, 0, 0);
    body.angularVelocity = {0, 0, 0.5f};
    Step(c);
    EXPECT_LT(body.bodyMoment.z, 0.0f) << "level " << level;
    body.angularVelocity = {0, 0, 0};
  }
}

TEST_F(AerodynamicsTest, AComponentWhoseSupportIsGoneDestroysItself) {
  Wing w;
  w.data.supportIndex = 0;
  AircraftComponentClass c(&w.data, &state, &step);
  Flow(100, 0.1f);
  Step(c);
  EXPECT_EQ(1, c.IsActive());
  state.attached[0] = 0;
  Step(c);
  EXPECT_EQ(0, c.IsActive());
  EXPECT_TRUE(flight.flags & FLIGHT_STRUCTURE_DAMAGED);
}

TEST_F(AerodynamicsTest, AerodynamicClassesOfComponentsAndTheirSystems) {
  HighLiftDeviceDataClass flap;
  flap.type = SYS_HIGHLIFT_DEVICE;
  JetEngineDataClass jet;
  jet.type = SYS_JET_ENGINE;
  jet.engineIndex = -1;
  struct Case {
    const char* what;
    bool coefficients, stall;
    SystemDataClass* system;
    int want;
  } cases[] = {
      {"nothing", false, false, nullptr, AERO_NONE},
      {"coefficients", true, false, nullptr, AERO_COEFFICIENTS},
      {"a stall record", true, true, nullptr, AERO_STALL},
      {"coefficients and a flap", true, false, &flap, AERO_STALL},
      {"an engine alone", false, false, &jet, AERO_COEFFICIENTS},
  };
  for (const Case& k : cases) {
    Wing w;
    if (k.stall) w.aero.stall = &w.stall;
    if (!k.coefficients) w.data.aero = nullptr;
    if (k.system) w.data.systems.Add(k.system);
    AircraftComponentClass c(&w.data, &state, &step);
    w.data.systems.Free();
    EXPECT_EQ(k.want, c.GetAeroClass()) << k.what;
  }
}

}  // namespace
