// The flight-model systems one at a time, on a small stand-in aircraft: a state block with its
// rigid body, flight state and flight control, the records filled in the test. Each test drives
// a system's step directly and reads what it added to the sums.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AircraftComponent.h"
#include "AircraftModule.h"
#include "AircraftTestSupport.h"
#include "FlightControl.h"
#include "FlightModel.h"
#include "MeshData.h"
#include "NullFakes.h"
#include "NullModel.h"
#include "NullOrdersObject.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "systems/AircraftSystems.h"
#include "systems/EquipmentSystems.h"
#include "interfaces/groundunit.h"

namespace {

// Runs single aircraft systems without an aircraft around them. A test fills a data record, often
// through a Make helper, builds the system on the StandIn's state block, links it to the shared
// step context, sets flow, flags and controls, and calls UpdateForces, Update or UpdateModel.
// Results are read from the force and moment sums of the body and the flight control, or from the
// system's getters. LinkStep has to come before the first step, and as systems add to the sums,
// ClearSums goes before a step whose sums are read.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kPi = 3.14159265f;

// What a system reaches of its aircraft.
struct StandIn {
  // Wires the parts together by address, so a StandIn must stay where it was built: the pointers
  // of a copy would still lead to the first one.
  StandIn() {
    state.body = &body;
    state.flightState = &flight;
    state.frameTime = kDt;
    flight.controls = controls;
    // The length of the controls array. The tests use entry 0 for the elevator, 3 for the throttle
    // and 15 for the blip switch; an index of 16 or more counts as no control.
    flight.controlCount = 16;
    flight.flightControl = &control;
    flight.inverseFrameTime = 1.0f / kDt;
    flight.cosAlpha = 1.0f;
    // Comes after the pointers of the state block are set, so that what it finds through the state
    // is already in place.
    control.Init(&state, &flightData);
    body.SetMass(5000.0f);
  }
  // Zeroes the sums and the fuel flow only. The engine list, wheelsOnGround, tanksFed, the flags
  // and the controls carry over, and tests that loop over cases reset those they need.
  void ClearSums() {
    body.bodyForce = body.bodyMoment = {0, 0, 0};
    control.m_LiftSum = control.m_DragSum = control.m_ThrustSum = control.m_PitchMomentSum = 0;
    flight.fuelFlow = 0;
  }
  AircraftStepContext step;
  ObjectStateBlock state{};
  RigidBodyClass body;
  AircraftFlightState flight{};
  // Filled by position, so a field added or moved in FlightControlDataClass shifts the values
  // after it without an error as long as the types still convert.
  FlightControlDataClass flightData{50, 150, 200, 175, 340, 6, 1, 0.2f, 0.2f, 0, 0, 0.3f, 1, 0.25f, 0, 0, 2, 1, 2, 0,
                                    1.0f / 5000, 1};
  FlightControlClass control;
  float controls[16] = {};
};

// Replaces the whole flow, so a field not given here falls back to its initial value. Pressure and
// speed are set independently and need not agree, which lets a test use a round q of 1000 with the
// speed its limits call for.
void SetFlow(AircraftStepContext& step, float q, float alpha = 0.0f, float eas = 100.0f) {
  ComponentFlowClass& flow = step.flow;
  flow = {};
  flow.dynamicPressure = q;
  flow.alpha = alpha;
  flow.equivalentSpeed = eas;
  flow.forwardSpeed = eas;
  flow.cosAlpha = std::cos(alpha);
  flow.sinAlpha = std::sin(alpha);
}

// The StandIn is new for each test, but g_ObjWorld and g_Jetbody are globals that outlive it, so
// SetUp clears what an earlier test may have left. Tests start on level 1, the simple model, and
// raise it to 2 for the full one.
class SystemTest : public AircraftDataTest {
 protected:
  void SetUp() override {
    AircraftDataTest::SetUp();
    a.step.level = 1;
    g_ObjWorld = {};
    g_Jetbody = {};
  }
  StandIn a;
};

// ---- the step helpers ---------------------------------------------------------------------------

TEST(StepHelpers, StepTowardAndTheLimitedStep) {
  // A step is rate * dt, 2 * 0.25 = 0.5 here. It may not pass the target: from 0.9 towards 1 it
  // stops at 1. Both directions are covered, and a rate of 0 leaves the value where it is.
  struct Case {
    float rate, current, target, dt, want;
  } steps[] = {{2, 0, 1, 0.25f, 0.5f}, {2, 0.9f, 1, 0.25f, 1}, {2, 1, -1, 0.25f, 0.5f}, {2, -0.9f, -1, 0.25f, -1},
               {2, 0.3f, 0.3f, 0.25f, 0.3f}, {0, 0.3f, 1, 0.25f, 0.3f}};
  for (const Case& c : steps)
    EXPECT_FLOAT_EQ(c.want, mathStepToward(c.rate, c.current, c.target, c.dt)) << c.current << " -> " << c.target;
  // Above the pressure limit the range, the step and the target shrink by limit / q.
  const SurfaceLimiterClass l{-1, 0.6f, 4, 1000};
  EXPECT_FLOAT_EQ(0.6f, acftLimitedStep(l, 0.5f, 2.0f, 0.1f, 500)) << "below the limit: the range's end";
  EXPECT_FLOAT_EQ(0.3f, acftLimitedStep(l, 0.3f, 1.0f, 0.1f, 2000)) << "half the range at twice the limit";
  EXPECT_FLOAT_EQ(0.1f, acftLimitedStep(l, 0.0f, 1.0f, 0.05f, 2000)) << "and half the step";
  EXPECT_FLOAT_EQ(-0.5f, acftLimitedStep(l, -0.45f, -1.0f, 0.1f, 2000));
}

// ---- control surfaces ---------------------------------------------------------------------------------

void MakeElevator(ControlSurfaceDataClass& d) {
  d.type = SYS_CONTROL_SURFACE;
  d.controlIndex = 0;
  d.minDeflection = -1, d.maxDeflection = 0.6f;
  d.controlRate = 100;
  d.largestDeflection = 0.4f;
  d.lift = 2, d.pitchMoment = -10, d.drag = -0.5f, d.rollMoment = 3, d.yawMoment = 4;
  d.pitchTable.m_Default = 0.5f;  // the full model's alpha tables
  d.rollTable.m_Default = d.yawTable.m_Default = 1.0f;
}

// With q = 1000 and half deflection u is 500: a lift of 1000, a drag of 250 along -y and a pitch
// moment of -5000. On level 2 the pitch table's 0.5 halves that moment, and the roll moment of 3 *
// 500 appears, which the simple model leaves out.
TEST_F(SystemTest, ASurfaceAddsItsIncrementsThroughTheCentreOfMassAndItsChannelsMoment) {
  ControlSurfaceDataClass d;
  MakeElevator(d);
  ControlSurfaceClass s(&d, &a.state);
  s.LinkStep(&a.step);
  SetFlow(a.step, 1000);
  a.controls[0] = 0.5f;
  struct Case {
    int level;
    float pitchTable;
  } cases[] = {{1, 1.0f}, {2, 0.5f}};
  for (const Case& c : cases) {
    a.step.level = c.level;
    a.ClearSums();
    s.UpdateForces();
    const float u = 1000 * 0.5f;
    EXPECT_FLOAT_EQ(u * 2, a.body.bodyForce.z) << c.level;
    EXPECT_FLOAT_EQ(u * 0.5f * -1, a.body.bodyForce.y) << "a drag at any deflection";
    EXPECT_FLOAT_EQ(c.pitchTable * u * -10, a.body.bodyMoment.x) << c.level;
    EXPECT_FLOAT_EQ(c.level == 1 ? 0.0f : 1500, a.body.bodyMoment.y) << "the simple model: only its own channel";
    EXPECT_FLOAT_EQ(a.body.bodyMoment.x, a.control.m_PitchMomentSum) << "the pitch surfaces' sum";
  }
  // Set by the surface itself, as a sign to the rest of the aircraft that a pitch surface is at
  // work.
  EXPECT_TRUE(a.flight.systemFlags & SYSFLAG_PITCH_SURFACE);
}

// The lockout takes effect at its speed and not only above it: 149 passes and 150 gives 0. A
// lockout speed of 0 or less means none. Each case builds a new surface, so a deflection from the
// case before cannot hide a failure.
TEST_F(SystemTest, SurfaceLimitsInputsAndLockout) {
  struct Case {
    const char* what;
    int index;
    float lockout, eas, input, wantCommand;
  } cases[] = {
      {"an input outside the controls", 20, -1, 100, 1, 0},
      {"no lockout below 0", 0, 0, 100, 0.5f, 0.5f},
      {"below the lockout speed", 0, 150, 149, 0.5f, 0.5f},
      {"at the lockout speed", 0, 150, 150, 0.5f, 0},
      {"a push beyond the range", 0, -1, 100, 2, 0.6f},
  };
  for (const Case& c : cases) {
    ControlSurfaceDataClass d;
    MakeElevator(d);
    d.controlIndex = c.index;
    d.lockoutSpeed = c.lockout;
    ControlSurfaceClass s(&d, &a.state);
    s.LinkStep(&a.step);
    SetFlow(a.step, 1000, 0, c.eas);
    a.controls[0] = c.input;
    a.ClearSums();
    s.UpdateForces();
    EXPECT_FLOAT_EQ(c.wantCommand, s.GetCommand()) << c.what;
    if (c.wantCommand == 0) {
      EXPECT_FLOAT_EQ(0, a.body.bodyForce.z) << c.what;
    }
  }
}

// ---- high-lift devices -------------------------------------------------------------------------------

void MakeFlap(HighLiftDeviceDataClass& d, int16_t method) {
  d.type = SYS_HIGHLIFT_DEVICE;
  d.method = method;
  d.minDeflection = 0, d.maxDeflection = 1, d.controlRate = 1000, d.largestDeflection = 0.7f;
  d.settingCount = 2;
  d.settingAngles[0] = 0.4f, d.settingAngles[1] = 1.0f;
  d.deployValues[0] = 140, d.deployValues[1] = 100;
  d.retractValues[0] = 150, d.retractValues[1] = 110;
  d.lift = 5, d.drag = -1;
}

// Deploy speeds bar only a move to a larger setting: at 145, setting 1 is refused from 0 but
// reached from 1.0, since that is a retraction. With blowback at 120 the flap is above setting 2's
// retract speed of 110 and below setting 1's of 150, so it falls back to 0.4; at exactly 150 it
// goes in fully.
TEST_F(SystemTest, ManualFlapsFollowTheirSettingsAndTheirSpeeds) {
  struct Case {
    const char* what;
    int16_t method;
    uint32_t flags;
    float speed, startTarget, want;
  } cases[] = {
      {"setting 1 below its deploy speed", HIGHLIFT_MANUAL, FLIGHT_FLAPS_1, 130, 0, 0.4f},
      {"setting 1 above its deploy speed stays", HIGHLIFT_MANUAL, FLIGHT_FLAPS_1, 145, 0, 0},
      {"setting 1 from a larger target", HIGHLIFT_MANUAL, FLIGHT_FLAPS_1, 145, 1.0f, 0.4f},
      {"setting 2 above its deploy speed stays", HIGHLIFT_MANUAL, FLIGHT_FLAPS_2, 105, 0.4f, 0.4f},
      {"setting 2 below it", HIGHLIFT_MANUAL, FLIGHT_FLAPS_2, 95, 0.4f, 1.0f},
      {"no setting", HIGHLIFT_MANUAL, 0, 50, 1.0f, 0},
      {"blowback at the first retract speed", HIGHLIFT_MANUAL_WITH_BLOWBACK, FLIGHT_FLAPS_2, 150, 1.0f, 0},
      {"blowback of setting 2", HIGHLIFT_MANUAL_WITH_BLOWBACK, FLIGHT_FLAPS_2, 120, 1.0f, 0.4f},
  };
  for (const Case& c : cases) {
    HighLiftDeviceDataClass d;
    MakeFlap(d, c.method);
    HighLiftDeviceClass flap(&d, &a.state);
    flap.LinkStep(&a.step);
    a.flight.flags = c.flags;
    SetFlow(a.step, 1000, 0, c.speed);
    // A new flap starts at 0, so a case that begins further out first takes a step at a speed of
    // 50, below both deploy speeds, and then gets its own flags and speed back.
    if (c.startTarget > 0) {
      // Reach the starting target first, at a speed every setting allows.
      a.flight.flags = c.startTarget >= 1.0f ? FLIGHT_FLAPS_2 : FLIGHT_FLAPS_1;
      SetFlow(a.step, 1000, 0, 50);
      flap.UpdateForces();
      a.flight.flags = c.flags;
      SetFlow(a.step, 1000, 0, c.speed);
    }
    flap.UpdateForces();
    EXPECT_FLOAT_EQ(c.want, flap.GetTarget()) << c.what;
  }
}

// Setting 1 deflects the flap by 0.4, and each effect scales with that: a lift of 0.4 * 1000 * 5 =
// 2000, a stall shift of 0.4 * -0.03 and an area factor of 1 + 0.4 * (1.5 - 1) = 1.2. The record's
// drag is negative, while the drag sum counts it as positive.
TEST_F(SystemTest, ADeployedFlapLiftsAndShiftsTheStall) {
  HighLiftDeviceDataClass d;
  MakeFlap(d, HIGHLIFT_MANUAL);
  d.deltaStallAlpha = -0.03f;
  d.areaRatio = 1.5f;
  HighLiftDeviceClass flap(&d, &a.state);
  flap.LinkStep(&a.step);
  a.flight.flags = FLIGHT_FLAPS_1;
  SetFlow(a.step, 1000, 0, 100);
  a.ClearSums();
  flap.UpdateForces();
  ASSERT_EQ(1, flap.IsDeployed());
  EXPECT_FLOAT_EQ(0.4f * 1000 * 5, a.control.m_LiftSum);
  EXPECT_FLOAT_EQ(0.4f * 1000 * 1, a.control.m_DragSum) << "a positive drag";
  EXPECT_FLOAT_EQ(-0.012f, flap.GetStallAlphaShift());
  EXPECT_FLOAT_EQ(1.2f, flap.GetAreaFactor());
}

// ---- airbrakes ---------------------------------------------------------------------------------------

TEST_F(SystemTest, AirbrakesOpenOnCommandAndAddTheirWholeArea) {
  AirbrakeDataClass d;
  d.type = SYS_AIRBRAKE;
  d.deployRate = 1, d.retractRate = 1, d.dragArea = 2, d.maxDeploySpeed = 300;
  d.flags = AIRBRAKE_DEPLOY_ON_GEAR;
  AirbrakeClass brake(&d, &a.state);
  brake.LinkStep(&a.step);
  a.flight.flags = FLIGHT_AIRBRAKE;
  // The airbrake takes pressure and speed from the flight state, not from the step's flow, so
  // SetFlow is not used here.
  a.flight.dynamicPressure = 1000;
  a.flight.airspeed = 100;
  for (int i = 0; i < 30; ++i) brake.UpdateForces();
  EXPECT_FLOAT_EQ(0, brake.GetPosition()) << "DeployWhenOnGears: shut in the air however commanded";
  // The system keeps a pointer to its record and looks at it again on each step, so clearing the
  // flag works on the brake already built.
  d.flags = 0;
  a.ClearSums();
  // One step at a rate of 1 opens it by 1/60. The drag does not scale with the position: 2 * 1000
  // acts in full as soon as the brake is open at all.
  brake.UpdateForces();
  EXPECT_NEAR(kDt, brake.GetPosition(), 1e-6);
  EXPECT_FLOAT_EQ(2 * 1000, a.control.m_DragSum) << "open by a step, its whole area drags";
  EXPECT_FLOAT_EQ(-2000, a.body.bodyForce.y);
}

// ---- engines ------------------------------------------------------------------------------------------

void MakeJet(JetEngineDataClass& j, bool afterburner, int stages = 1) {
  j.type = SYS_JET_ENGINE;
  j.throttleControlIndex = 3;
  j.throttleRate = 1000;
  j.engineIndex = 0;
  j.dryThrust = 10000, j.wetThrust = 16000;
  j.settingCount = afterburner ? 5 : 4;
  const float throttles[5] = {0, 0.5f, 0.75f, afterburner ? 0.8f : 1.0f, 1.0f};
  for (int i = 0; i < 5; ++i) j.settings[i] = {throttles[i], 60.0f + 10 * i, 0.5f, 0};
  if (afterburner) {
    j.engineFlags |= ENGINE_AFTERBURNER;
    j.afterburnerStages = int16_t(stages);
  }
  j.altitudeTable.m_Default = j.dryMachTable.m_Default = j.wetMachTable.m_Default = 1.0f;
}

// The wet thrust exceeds the dry by 6000, shared evenly among the stages: the first of three gives
// 10000 + 2000, the third 16000. The throttles 1e-4 on either side of 0.8 pin down where the
// afterburner lights.
TEST_F(SystemTest, JetThrustByThrottleAndAfterburnerStage) {
  a.step.level = 2;
  struct Case {
    const char* what;
    bool afterburner;
    int stages;
    float throttle, wantThrust;
    int wantStage;
  } cases[] = {
      {"no afterburner, full throttle", false, 1, 1.0f, 10000, 0},
      {"just below the dry maximum", true, 1, 0.8f - 1e-4f, 0.999f * 10000, 0},
      {"a hair above it, three stages", true, 3, 0.8f + 1e-4f, 10000 + 6000.0f / 3, 1},
      {"full throttle, three stages", true, 3, 1.0f, 16000, 3},
  };
  for (const Case& c : cases) {
    JetEngineDataClass d;
    MakeJet(d, c.afterburner, c.stages);
    // Engines enter themselves in this list, as the count of 2 in the power limit test shows, so
    // it is emptied before the next case builds its own.
    a.flight.engines = {};
    JetEngineClass jet(&d, &a.state);
    jet.LinkStep(&a.step);
    a.controls[3] = c.throttle;
    a.ClearSums();
    jet.UpdateForces();
    EXPECT_NEAR(c.wantThrust, a.control.m_ThrustSum, 1.0f) << c.what;
    EXPECT_NEAR(c.wantThrust, a.body.bodyForce.y, 1.0f) << c.what;
    EXPECT_EQ(c.wantStage, jet.GetStage()) << c.what;
  }
}

// Thrust falls in a straight line past each limit: over a tenth of Mach, so 0.05 above leaves a
// half, and over 250 m above the ceiling, so 100 m leaves 1 - 100 / 250 = 0.6. A ceiling of 0
// means that there is none.
TEST_F(SystemTest, ThrustLimitsOfMachAndCeiling) {
  struct Case {
    const char* what;
    float mach, altitude, ceiling, want;
  } cases[] = {
      {"at the Mach limit", 1.0f, 0, 0, 10000},
      {"a twentieth above it", 1.05f, 0, 0, 5000},
      {"a tenth above it", 1.1f, 0, 0, 0},
      {"no ceiling high up", 0.5f, 9000, 0, 10000},
      {"100 m above the ceiling", 0.5f, 1100, 1000, 6000},
      {"250 m above it", 0.5f, 1250, 1000, 0},
  };
  for (const Case& c : cases) {
    JetEngineDataClass d;
    MakeJet(d, false);
    a.flight.engines = {};
    // Written after the flight control was given the address of flightData, so the new ceiling
    // takes effect without another Init.
    a.flightData.ceiling = c.ceiling;
    JetEngineClass jet(&d, &a.state);
    jet.LinkStep(&a.step);
    a.controls[3] = 1.0f;
    a.flight.mach = c.mach;
    a.flight.altitude = c.altitude;
    a.ClearSums();
    jet.UpdateForces();
    EXPECT_NEAR(c.want, a.control.m_ThrustSum, 1.0f) << c.what;
  }
}

// Both engines start out running and meet the same empty tank. The jet is stepped again after
// STATUS_PLAYER is set, so only that flag can account for its stopping.
TEST_F(SystemTest, OnlyThePlayersJetStopsForLackOfFuelAPropellerAlways) {
  JetEngineDataClass jd;
  MakeJet(jd, false);
  PropEngineDataClass pd;
  pd.type = SYS_PROP_ENGINE;
  // A slot of its own, since the jet before it already uses engine index 0.
  pd.engineIndex = 1;
  pd.maxPropSpeed = 200, pd.idlePropSpeed = 50;
  a.flight.flags = FLIGHT_AIRBORNE;
  JetEngineClass jet(&jd, &a.state);
  jet.LinkStep(&a.step);
  PropEngineClass prop(&pd, &a.state);
  prop.LinkStep(&a.step);
  a.flight.fuelQuantity = 0;
  jet.Update();
  prop.Update();
  EXPECT_EQ(1, jet.IsRunning()) << "an AI aircraft's jet";
  EXPECT_EQ(0, prop.IsRunning());
  a.state.status |= STATUS_PLAYER;
  jet.Update();
  EXPECT_EQ(0, jet.IsRunning()) << "the player's";
}

// Static thrust, inverse speed and blade step are derived from the other values, as the record
// reader would do, and must be changed together with them. With three blades the step is 120
// degrees * 0.39, or about 0.82 rad.
void MakeProp(PropEngineDataClass& p) {
  p.type = SYS_PROP_ENGINE;
  p.engineIndex = 0;
  p.throttleControlIndex = 3;
  p.throttleRate = 1000;
  p.seaLevelPower = 500000;
  p.propDiameter = 3;
  p.staticThrust = std::pow(3.0f * 3.0f * 0.7853982f * 2.45f, 0.3333f) * std::pow(500000.0f, 0.6667f);
  p.maxPropSpeed = 250, p.idlePropSpeed = 80, p.inverseMaxPropSpeed = 1.0f / 250;
  p.momentOfInertia = 1;
  p.bladeCount = 3;
  p.bladeAngleStep = 2 * kPi / 3 * 0.39f;
  p.bestEfficiency = 0.85f;
  p.efficiencyTable.m_Default = 0.85f;
  p.altitudeTable.m_Default = 1.0f;
}

// Runs ten seconds so that speed and thrust settle, clearing the sums each time so that only the
// last step's thrust is read. The wash is then worked out again from that thrust and compared with
// what the propeller reports.
TEST_F(SystemTest, APropellersWashFollowsMomentumTheoryOverItsDisc) {
  PropEngineDataClass d;
  MakeProp(d);
  a.flight.flags = FLIGHT_AIRBORNE;
  PropEngineClass prop(&d, &a.state);
  prop.LinkStep(&a.step);
  a.step.level = 1;
  // Has to equal the density used in the check further down.
  a.step.airDensity = 1.225f;
  SetFlow(a.step, 1000, 0, 60);
  a.controls[3] = 1.0f;
  for (int i = 0; i < 600; ++i) {
    a.ClearSums();
    prop.UpdateForces();
  }
  const float thrust = a.control.m_ThrustSum, v = 60;
  ASSERT_GT(thrust, 1000.0f);
  // Momentum theory: T = 2 rho A vi (V + vi) over the disc area A = pi D^2 / 4.
  const double disc = kPi * 3.0 * 3.0 / 4.0;
  // The positive root of vi^2 + V vi - T / (2 rho A) = 0, which is the momentum equation solved
  // for vi.
  const double vi = 0.5 * (std::sqrt(2.0 * thrust / (1.225 * disc) + double(v) * v) - v);
  EXPECT_NEAR(vi, prop.GetInducedVelocity(), 1e-3 * vi);
  EXPECT_NEAR(thrust, 2 * 1.225 * disc * vi * (v + vi), 1e-3 * thrust);
}

TEST_F(SystemTest, AConstantSpeedPropellerHoldsNinetyFivePercentWhileTheThrottleRests) {
  PropEngineDataClass d;
  MakeProp(d);
  d.engineFlags |= ENGINE_CONSTANT_SPEED;
  a.flight.flags = FLIGHT_AIRBORNE;
  PropEngineClass prop(&d, &a.state);
  prop.LinkStep(&a.step);
  SetFlow(a.step, 1000, 0, 60);
  a.controls[3] = 0.6f;
  for (int i = 0; i < 1200; ++i) prop.UpdateForces();
  EXPECT_NEAR(0.95f * 250, prop.GetPropSpeed(), 0.5f);
}

// At 250 rad/s a blade turns more than 4 rad in a frame of 1/60 s, far beyond the spacing of three
// blades, and would seem to jump or run backwards. The drawn turn must therefore stay within
// bladeAngleStep, which the first assertion shows the real turn exceeds.
TEST_F(SystemTest, TheSpinnerNeverTurnsMoreThanItsShareOfTheBladeSpacing) {
  PropEngineDataClass d;
  MakeProp(d);
  a.flight.flags = FLIGHT_AIRBORNE;
  PropEngineClass prop(&d, &a.state);
  prop.LinkStep(&a.step);
  SetFlow(a.step, 1000, 0, 60);
  a.controls[3] = 1.0f;
  for (int i = 0; i < 600; ++i) prop.UpdateForces();
  ASSERT_GT(prop.GetPropSpeed() * kDt, d.bladeAngleStep) << "fast enough to alias";
  // Keeps each roll angle the propeller gives its spinner node, one for each call of UpdateModel.
  struct Spinner final : NullModel {
    void SetNodeRoll(int, float angle) override { angles.push_back(angle); }
    std::vector<float> angles;
  } model;
  d.spinnerNodeId = 3;
  a.state.model = &model;
  for (int i = 0; i < 20; ++i) prop.UpdateModel();
  ASSERT_EQ(20u, model.angles.size());
  for (size_t i = 1; i < model.angles.size(); ++i) {
    // Wrapped to within half a turn, so that a step across the end of the angle range does not
    // count as nearly a full circle.
    const float turn = std::fabs(mathWrapAnglePi(model.angles[i] - model.angles[i - 1]));
    EXPECT_LE(turn, d.bladeAngleStep + 1e-5f) << i;
  }
  // The model is a local of this test, so the state must not go on pointing to it.
  a.state.model = nullptr;
}

// Frames of one second make 301 steps last 301 s, just over the 300 s of five minutes. Holding the
// switch does not light the fire by itself: the check before the release must still find none.
TEST_F(SystemTest, ABlipSwitchHeldOverFiveMinutesSetsTheEngineOnFireWhenReleased) {
  PropEngineDataClass d;
  MakeProp(d);
  d.engineFlags |= ENGINE_BLIP_SWITCH;
  d.blipThreshold = 0.5f;
  a.flight.flags = FLIGHT_AIRBORNE;
  PropEngineClass prop(&d, &a.state);
  prop.LinkStep(&a.step);
  a.step.level = 2;
  SetFlow(a.step, 1000, 0, 60);
  a.controls[3] = 1.0f;
  a.controls[15] = 1.0f;
  a.state.frameTime = 1.0f;
  for (int i = 0; i < 301; ++i) prop.UpdateForces();
  EXPECT_EQ(0, prop.IsBurning());
  a.controls[15] = 0.0f;
  prop.UpdateForces();
  EXPECT_EQ(1, prop.IsBurning());
  a.state.frameTime = kDt;
}

// The dry maxima are 0.8 and 0.7, so the limit is 0.7, and the normal throttle stays 0.01 below
// it, which keeps it out of the afterburner of either engine. With no engine in the list the limit
// is 1.
TEST_F(SystemTest, ThePowerLimitIsTheSmallestDryMaximumOfTheAfterburningEngines) {
  EXPECT_FLOAT_EQ(0.85f, a.control.GetMaxNormalThrottle()) << "without afterburners";
  a.control.UpdatePowerLimit();
  EXPECT_FLOAT_EQ(1.0f, a.control.m_PowerLimit);
  JetEngineDataClass one, two;
  MakeJet(one, true);
  MakeJet(two, true);
  two.engineIndex = 1;
  two.settings[JET_MAX].throttle = 0.7f;
  JetEngineClass first(&one, &a.state), second(&two, &a.state);
  first.LinkStep(&a.step);
  second.LinkStep(&a.step);
  a.control.UpdatePowerLimit();
  EXPECT_FLOAT_EQ(0.7f, a.control.m_PowerLimit);
  EXPECT_FLOAT_EQ(0.69f, a.control.GetMaxNormalThrottle());
  EXPECT_EQ(2, a.flight.engines.count);
}

// ---- gear -----------------------------------------------------------------------------------------------

class FlatWorld final : public NullWLD {
 public:
  float height = 0;
  float wldGetGroundHeight(double, double) override { return height; }
  float wldGetGroundHeightEx(double, double, VectorClass* n) override {
    if (n) *n = {0, 0, 1};
    return height;
  }
};

// The wheel's centre is 1 m below the body origin and its radius 0.3, so it touches when the
// origin is 1.3 m up. Without damping the force is the spring's alone.
void MakeWheel(LandingGearDataClass& g) {
  g.type = SYS_LANDING_GEAR;
  g.deployedCentre = g.retractedCentre = {0, 0, -1};
  g.rollingRadius = 0.3f;
  g.shockStroke = 0.2f;
  g.springConstant = 2000000, g.dampingConstant = 0;
  g.brakingCoefficient = 0.75f, g.rollingCoefficient = 0.05f;
}

// At 1.25 m the spring is 0.05 m in and pushes with 100000. Before the aircraft is airborne that
// is cut to 1.5 times its weight, about 73550, so that a stiff spring cannot throw a parked
// aircraft up. Without FLIGHT_NEAR_GROUND the ground is not tested, even with the wheel 0.3 m deep
// in it.
TEST_F(SystemTest, AWheelOnTheGroundPushesWithItsSpringCappedWhileNotYetAirborne) {
  FlatWorld world;
  g_ObjWorld.wld = &world;
  g_ObjWorld.gravity = 9.80665f;
  LandingGearDataClass d;
  MakeWheel(d);
  LandingGearClass gear(&d, &a.state);
  gear.LinkStep(&a.step);
  a.flight.flags = FLIGHT_NEAR_GROUND;
  struct Case {
    const char* what;
    double height;  // of the body origin
    uint32_t flags;
    float wantForce;
    int wheels;
  } cases[] = {
      {"exactly touching", 1.3, FLIGHT_NEAR_GROUND, 0, 0},
      {"5 cm in, on the ground", 1.25, FLIGHT_NEAR_GROUND, 1.5f * 9.80665f * 5000, 1},
      {"5 cm in, airborne", 1.25, FLIGHT_NEAR_GROUND | FLIGHT_AIRBORNE, 2000000 * 0.05f, 1},
      {"not near the ground", 1.0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    a.body.position = {0, 0, c.height};
    a.flight.flags = c.flags;
    a.flight.wheelsOnGround = 0;
    a.ClearSums();
    gear.UpdateForces();
    EXPECT_NEAR(c.wantForce, a.body.bodyForce.z, 1.0f) << c.what;
    EXPECT_EQ(c.wheels, a.flight.wheelsOnGround) << c.what;
  }
  // The world is a local of this test, so the global must not keep its address.
  g_ObjWorld.wld = nullptr;
}

// A deck 10 m up whose cable holds a hook tip below 10.5 m, as a ship answers the catch.
class CableDeck final : public NullOrdersObject {
 public:
  int asked = 0;
  // The data argument carries the address of a ShipCableRecord, which serves both ways: the hook's
  // position goes in and the cable's number comes back. Requests are counted before the height
  // test, so a refused one shows in asked too.
  int GiveOrder(int code, int, intptr_t data) override {
    if (code != SHIP_CMD_CATCH_HOOK || !data) return 0;
    ++asked;
    auto* r = reinterpret_cast<ShipCableRecord*>(data);
    if (!(r->hook[2] < 10.5)) return 0;
    r->cableId = 3;
    return 1;
  }
  using ObjectOrdersClass::GiveOrder;
};

class DeckUnder final : public NullWLD {
 public:
  CableDeck* deck = nullptr;
  float wldGetGroundHeight(double, double) override { return 10; }
  int wldIsOverHeightProvider(double, double) override { return deck != nullptr; }
  // The pointer is turned into a BaseObjectClass before it becomes a void pointer, because the
  // receiver can rightly cast it back only to the type it had then.
  int wldGetProviderObject(void** out) override {
    if (!out || !deck) return 0;
    *out = static_cast<BaseObjectClass*>(deck);
    return 1;
  }
};

// The lowered hook asks the deck under it for a cable; a caught one brakes the jet against the
// deck's motion until the deck goes.
TEST_F(SystemTest, TheLoweredHookCatchesTheDecksCableAndBrakesTheJet) {
  CableDeck deck;
  DeckUnder world;
  g_ObjWorld.wld = &world;
  // At a deflection of a quarter turn the arm hangs straight down from an attachment at the height
  // of the origin, so the tip is 1.5 m under the jet: 10 m from an origin at 11.5, below the
  // cable's 10.5, and 11.5 m from one at 13.
  ArresterHookDataClass d;
  d.type = SYS_ARRESTER_HOOK;
  d.deployRate = 1000;  // down within a step
  d.maxDeflection = kPi / 2;
  d.armLength = 1.5f;
  d.attachmentPosition = {0, -5, 0};
  a.step.trueAirspeedFactor = 1;
  const struct {
    const char* what;
    double height;  // of the jet's origin; the tip hangs 1.5 m under it
    bool hookDown, overDeck;
    int catchId, asked;
  } cases[] = {
      {"low over the deck", 11.5, true, true, 3, 1},
      {"too high over the deck", 13, true, true, -1, 1},
      {"hook up", 11.5, false, true, -1, 0},
      {"over the sea", 11.5, true, false, -1, 0},
  };
  for (const auto& c : cases) {
    ArresterHookClass hook(&d, &a.state);
    hook.LinkStep(&a.step);
    deck.asked = 0;
    world.deck = c.overDeck ? &deck : nullptr;
    a.body.position = {0, 0, c.height};
    a.body.SetVelocity({0, 60, 0});
    a.flight.airspeed = 60;
    a.flight.flags = c.hookDown ? uint32_t(FLIGHT_HOOK_DOWN) : 0u;
    a.ClearSums();
    // One step both lowers the hook and asks for the cable. A raised hook, or no deck below, must
    // lead to no request at all, hence the check on asked beside the one on the catch.
    hook.UpdateForces();
    EXPECT_EQ(c.catchId, hook.GetCatchId()) << c.what;
    EXPECT_EQ(c.asked, deck.asked) << c.what;
    if (c.catchId == -1) continue;
    // Caught: the next step brakes at 0.667 g per m/s against the deck, and asks no more.
    a.ClearSums();
    hook.UpdateForces();
    // The jet moves at 60 against a deck at rest, so the deceleration is 0.667 * 60 = 40.02 and
    // the force on 5000 kg is 200100, pointing backwards.
    EXPECT_NEAR(-0.667f * 60 * 5000, a.body.bodyForce.y, 1.0f) << c.what;
    EXPECT_EQ(1, deck.asked) << c.what;
    // A deck that is no longer active must release the hook, or the jet would go on braking
    // against an object that has gone. It is switched on again for the next case.
    deck.SetActive(0);
    hook.UpdateForces();
    EXPECT_EQ(-1, hook.GetCatchId()) << "the deck gone";
    deck.SetActive(1);
  }
  g_ObjWorld.wld = nullptr;
}

TEST_F(SystemTest, ACastoringWheelRollingBackwardsTrails) {
  FlatWorld world;
  g_ObjWorld.wld = &world;
  LandingGearDataClass d;
  MakeWheel(d);
  d.flags = GEAR_CASTORING;
  LandingGearClass gear(&d, &a.state);
  gear.LinkStep(&a.step);
  a.flight.flags = FLIGHT_NEAR_GROUND | FLIGHT_AIRBORNE;
  // Puts the wheel 5 cm into the ground, so that it has contact and can turn with its motion.
  a.body.position = {0, 0, 1.25};
  a.body.SetBodyVelocity({0, 3, 0});
  gear.UpdateForces();
  EXPECT_NEAR(0, gear.GetSteeringAngle(), 1e-5) << "rolling forward: straight";
  a.body.SetBodyVelocity({0.2f, -3, 0});
  gear.UpdateForces();
  // The flow comes from behind: the wheel turns half round, not across.
  EXPECT_NEAR(std::atan2(0.2f, -3.0f) - kPi, gear.GetSteeringAngle(), 1e-4) << "trails";
  g_ObjWorld.wld = nullptr;
}

// The same gear goes through both settings, and the order counts: with 0 it has to survive, after
// which 2 breaks it for good. Reversed, the gear would already be broken when the harmless setting
// is tried.
TEST_F(SystemTest, WithTheLandingOptionOffTheGearNeverBreaks) {
  FlatWorld world;
  g_ObjWorld.wld = &world;
  g_ObjWorld.gravity = 9.80665f;
  LandingGearDataClass d;
  MakeWheel(d);
  d.loadLimit = 1.5f;
  LandingGearClass gear(&d, &a.state);
  gear.LinkStep(&a.step);
  a.state.status |= STATUS_PLAYER;
  a.body.position = {0, 0, 0.5};  // a metre into the ground
  for (int landing : {0, 2}) {
    g_Jetbody.options.landing = landing;
    a.flight.flags = FLIGHT_NEAR_GROUND | FLIGHT_AIRBORNE;
    gear.UpdateForces();
    EXPECT_EQ(landing == 0, gear.IsActive()) << "Landing " << landing;
  }
  g_ObjWorld.wld = nullptr;
}

// ---- lights ----------------------------------------------------------------------------------------------

TEST_F(SystemTest, LightsFlashAtTheirTimeAndAFullBatchDropsTheirQuads) {
  LightDataClass d;
  d.type = SYS_LIGHT;
  d.flags = LIGHT_CAN_FLASH;
  d.flashTime = 0;
  d.brightness = 1;
  LightSystemClass light(&d, &a.state);
  a.flight.flags = FLIGHT_NAV_LIGHTS;
  std::vector<int> states;
  for (int i = 0; i < 4; ++i) {
    light.UpdateModel();
    states.push_back(light.GetState());
  }
  EXPECT_EQ((std::vector<int>{1, 2, 1, 2}), states) << "a flash time of 0 toggles every frame";

  // Room for exactly two quads of 4 vertices and 6 indices. The limits of 9 and 13 admit those two
  // and have no space for a third, which must be dropped whole, since writing it would run past
  // both arrays.
  std::vector<ColorVertex> vertices(8);
  std::vector<uint16_t> indices(12);
  MeshData batch{};
  batch.vertices = vertices.data();
  batch.indices = indices.data();
  g_Jetbody.batchData = &batch;
  g_ListSettings.maxVertexCount = 9;
  g_ListSettings.maxIndexCount = 13;
  g_ListSettings.minLightFactor = 1, g_ListSettings.maxLightFactor = 1;
  PositionClass at{10, 0, 0};
  light.DrawLight(&at);
  light.DrawLight(&at);
  light.DrawLight(&at);
  EXPECT_EQ(8, batch.vertexCount) << "two quads fit, the third is dropped";
  EXPECT_EQ(4, batch.primitiveCount);
  g_Jetbody.batchData = nullptr;
}

// ---- fuel ------------------------------------------------------------------------------------------------

TEST_F(SystemTest, ATankOfAGroupNotDrawnFromKeepsItsFuel) {
  FuelTankDataClass drawn, kept;
  drawn.type = kept.type = SYS_FUEL_TANK;
  drawn.capacity = kept.capacity = 100;
  drawn.tankIndex = 0, kept.tankIndex = 1;
  FuelTankClass a0(&drawn, &a.state), a1(&kept, &a.state);
  a0.LinkStep(&a.step);
  a1.LinkStep(&a.step);
  a.flight.activeTankGroup = 0;
  a.flight.fuelDraw = 2;
  for (int i = 0; i < 10; ++i) {
    // Counted anew on each step; left standing, the count would grow and each tank's share shrink.
    a.flight.tanksFed = 0;
    a0.UpdateForces();
    a1.UpdateForces();
    a0.Update();
    a1.Update();
  }
  EXPECT_FLOAT_EQ(80, a0.GetFuel());
  EXPECT_FLOAT_EQ(100, a1.GetFuel());
  EXPECT_EQ(1, a.flight.tanksFed) << "only the drawn group's tanks count";
  // A share is the amount divided by the number of tanks: 90 / 3 = 30 leaves 50, and of the 200 /
  // 2 = 100 asked next only those 50 can come.
  EXPECT_FLOAT_EQ(30, a0.DrawFuel(90, 3)) << "its share";
  EXPECT_FLOAT_EQ(50, a0.DrawFuel(200, 2)) << "all it has left when that is less";
  EXPECT_FLOAT_EQ(0, a0.GetFuel());
}

// ---- the system factory -------------------------------------------------------------------------------------

TEST_F(SystemTest, TheFactoryMakesTheFlightModelsClassesAndNothingForTheRest) {
  struct Case {
    int type;
    bool made;
  } cases[] = {{SYS_CONTROL_SURFACE, true}, {SYS_JET_ENGINE, true},  {SYS_ROCKET_ENGINE, true},
               {SYS_LANDING_GEAR, true},    {SYS_FUEL_TANK, true},   {SYS_HYDRAULIC, false},
               {SYS_NAVIGATOR_COCKPIT, false}, {SYS_FIXED_GUN, true}, {SYS_TYPE_COUNT, false},
               {-1, false}};
  for (const Case& c : cases) {
    std::unique_ptr<SystemDataClass> record;
    // The record has to be of the class its type number stands for, since the factory knows it
    // only through the base class and picks the system by that number.
    switch (c.type) {
      case SYS_CONTROL_SURFACE: record = std::make_unique<ControlSurfaceDataClass>(); break;
      case SYS_JET_ENGINE: {
        auto jet = std::make_unique<JetEngineDataClass>();
        MakeJet(*jet, false);
        record = std::move(jet);
        break;
      }
      case SYS_ROCKET_ENGINE: record = std::make_unique<RocketEngineDataClass>(); break;
      case SYS_LANDING_GEAR: record = std::make_unique<LandingGearDataClass>(); break;
      case SYS_FUEL_TANK: record = std::make_unique<FuelTankDataClass>(); break;
      case SYS_FIXED_GUN: record = std::make_unique<FixedGunDataClass>(); break;
      default: record = std::make_unique<SystemDataClass>(); break;
    }
    record->type = c.type;
    a.flight.engines = {};
    // The caller owns the new system, which refers to its record. The record is declared first and
    // so destroyed last, after the system that uses it.
    std::unique_ptr<SystemClass> s(acftCreateSystem(record.get(), &a.state));
    EXPECT_EQ(c.made, s != nullptr) << c.type;
  }
  EXPECT_EQ(nullptr, acftCreateSystem(nullptr, &a.state));
}

}  // namespace

// ---- crew stations ----------------------------------------------------------------------------------

namespace {

// A model that keeps the turns its nodes are given.
struct TurnedModel : NullModel {
  std::vector<std::string> turns;
  void SetNodeHeading(int node, float a) override { turns.push_back("heading " + std::to_string(node) + " " + Round(a)); }
  void SetNodePitch(int node, float a) override { turns.push_back("pitch " + std::to_string(node) + " " + Round(a)); }
  void SetNodeOrientation(int node, const MatrixClass* m) override {
    turns.push_back("orientation " + std::to_string(node) + " " + Round(m->row[1].x) + " " + Round(m->row[1].z));
  }
  static std::string Round(float v) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
  }
};

}  // namespace

// The gunner's model step turns its turret's nodes by the turret's angles: one node with both
// (its forward row carries the yaw and the pitch), or the yaw node in heading and the pitch node
// in pitch.
TEST_F(SystemTest, TheGunnersTurretNodesFollowItsAngles) {
  struct Case {
    int pitchNode, yawNode;
    std::vector<std::string> turns;
  };
  const Case cases[] = {{3, 4, {"heading 4 0.50", "pitch 3 0.25"}},
                        {5, 5, {"orientation 5 0.46 0.25"}},
                        {-1, 4, {"heading 4 0.50"}}};
  for (const Case& c : cases) {
    GunnerStationDataClass d;
    d.type = SYS_GUNNER_STATION;
    d.pitchNodeId = c.pitchNode;
    d.yawNodeId = c.yawNode;
    d.maxPitch = 1.0f, d.minPitch = -1.0f, d.pitchRate = 100.0f, d.yawRate = 100.0f;
    d.defaultPitch = 0.25f, d.defaultYaw = 0.5f;
    TurnedModel model;
    a.state.model = &model;
    GunnerStationClass gunner(&d, &a.state);
    gunner.LinkStep(&a.step);
    gunner.UpdateModel();
    EXPECT_EQ(c.turns, model.turns) << c.pitchNode << " " << c.yawNode;
    // The model ends with this round of the loop, so the state lets go of it first.
    a.state.model = nullptr;
  }
}
