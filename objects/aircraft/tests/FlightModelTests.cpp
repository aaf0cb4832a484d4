// The sample jet through the real modules, as a pilot would fly it: the control signs, a fall
// without forces, trimmed flight, pitch damping, acceleration, the stall, a take-off, a level
// turn and the flight-model trace. Every state is checked finite after every step. The figures
// each test reaches are printed, so a run shows how the data flies.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "FlightHarness.h"
#include "FlightPilots.h"
#include "JetbodyClass.h"
#include "TestTemp.h"
#include "ObjectVectorMath.h"

namespace {

constexpr float kGravity = 9.80665f;  // the sample environment's
constexpr float kPi = 3.14159265f;

// The double position is narrowed to float so that one loop can cover it with the other values. A
// NaN or an infinity stays one through the cast, so the check still catches it.
bool Finite(const AircraftSample& s) {
  const float v[] = {float(s.position.x), float(s.position.y), float(s.position.z), s.velocity.x, s.velocity.y,
                     s.velocity.z, s.rates.x, s.rates.y, s.rates.z, s.angles.x, s.angles.y, s.angles.z,
                     s.alpha, s.beta, s.loadFactor, s.mass};
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Runs each test once per flight-model level; GetParam() is that level. Begin must come first,
// since the other helpers use the started harness for its step time and aircraft. A test then
// calls Settled for a trimmed starting state and drives the controls through Fly or FlyUntil,
// whose callback writes the inputs that the next step reads. Pitch is handled as a total of stick
// input and auto-trim, because the stick alone says little once the trim has taken up the load.
class FlightModelTest : public ::testing::TestWithParam<int> {
 protected:
  void Begin(HarnessOptions options = {}) {
    // The level from the test parameter replaces whatever the caller put into the options, so a
    // test can pass extra aircraft without caring about the level.
    options.flightModel = GetParam();
    ASSERT_TRUE(h.Start(options)) << h.Error();
  }
  // An aircraft flying level at the speed, 3 km up over the field, its pilot settled.
  int Settled(float speed, double altitude = 3000, int fuel = 100, float seconds = 40) {
    int id = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, altitude, 0.0f, speed, false, true, fuel);
    EXPECT_NE(-1, id);
    // Only the targets and the stick shape are set here. The pilot's integrals and its bank carry
    // over from an earlier call in the same test, as in the sign test with its three flights.
    pilot.altitude = altitude;
    pilot.speed = speed;
    // From level 2 on the model squares the stick, so the pilot has to send the root: a wanted
    // input of 0.25 goes out as 0.5.
    pilot.squared = GetParam() >= 2;
    Fly(id, seconds, [&] { pilot.Fly(h, id); });
    return id;
  }
  // Steps for the seconds, running the control before every step.
  template <class Control>
  void Fly(int id, float seconds, Control control) {
    // Rounded, not cut: a quotient of 49.9999 from float division must still give 50 steps.
    const int steps = int(std::lround(seconds / h.StepTime()));
    for (int i = 0; i < steps; ++i) {
      control();
      h.Step(1);
      AircraftSample s = h.Sample(id);
      // Stops at the first bad state, so a flight that diverges reports one failure with its time
      // and not one for each remaining step. The return leaves this helper, and the test goes on
      // to its own checks.
      if (!Finite(s)) {
        ADD_FAILURE() << "a state is not finite at " << s.time << " s";
        return;
      }
    }
  }
  // Steps until the control answers false, at most for the seconds; answers the seconds flown.
  template <class Control>
  float FlyUntil(int id, float seconds, Control control) {
    const int steps = int(std::lround(seconds / h.StepTime()));
    int i = 0;
    // The control is asked before the step, and a false answer means that step is not taken, so i
    // counts completed steps. The limit is tested first, so the control is not called again once
    // the time is up.
    for (; i < steps && control(); ++i) {
      h.Step(1);
      if (!Finite(h.Sample(id))) {
        ADD_FAILURE() << "a state is not finite at " << h.Time() << " s";
        break;
      }
    }
    return i * h.StepTime();
  }
  // Holds a total of stick and auto-trim; at level 2 the stick is squared on its way in.
  void HoldTotal(int id, float total) { h.Inputs().pitch = pilotStick(total - h.Aircraft(id)->Control().m_Trim); }
  // The inverse of HoldTotal. At level 2 a stick of -0.5 with a trim of 0.1 is a total of -0.25 +
  // 0.1 = -0.15; holding -0.15 at the same trim gives the stick -0.5 again. As the trim moves,
  // HoldTotal shifts the stick against it and the total stays put.
  float Total(int id) { return pilotInput(h.Inputs().pitch) + h.Aircraft(id)->Control().m_Trim; }
  // The root is taken of the magnitude and the sign put back, since the root of a negative pull
  // would be NaN.
  float pilotStick(float input) const {
    return GetParam() >= 2 ? std::copysign(std::sqrt(std::fabs(input)), input) : input;
  }
  // Multiplying by the magnitude keeps the sign that a plain square would lose: -0.5 gives -0.25.
  // It undoes pilotStick.
  float pilotInput(float stick) const { return GetParam() >= 2 ? stick * std::fabs(stick) : stick; }

  // GoogleTest builds a new fixture for each test and level, so no aircraft, input or pilot
  // integral passes from one test to the next.
  FlightHarness h;
  LevelPilot pilot;
};

// ---- signs --------------------------------------------------------------------------------------

TEST_P(FlightModelTest, APushLowersTheNoseRightStickRollsRightRightRudderYawsRight) {
  Begin();
  struct Case {
    const char* what;
    // Offsets on top of trimmed flight. Positive pitch is a push, positive roll is to the right
    // and positive yaw is right rudder. Each row moves one control, so a wrong sign can be pinned
    // to its axis.
    float pitch, roll, yaw;
  } cases[] = {{"push", 0.15f, 0, 0}, {"right stick", 0, 0.3f, 0}, {"right rudder", 0, 0, 0.6f}};
  for (const Case& c : cases) {
    const int id = Settled(200.0f, 3000, 100, 20);
    // The push is added to the total that held level flight. Counted from zero it would mix with
    // whatever the aircraft needed for trim.
    const float total = Total(id);
    const AircraftSample before = h.Sample(id);
    Fly(id, 1.0f, [&] {
      // The base total is held in the roll and rudder cases too, so the elevator stays at its
      // trimmed value while the other axis moves.
      HoldTotal(id, total + c.pitch);
      h.Inputs().roll = pilotStick(c.roll);
      // The rudder goes in as it is, without pilotStick, at both levels.
      h.Inputs().yaw = c.yaw;
    });
    const AircraftSample after = h.Sample(id);
    std::printf("%s: pitch %+.3f -> %+.3f, roll %+.3f -> %+.3f, heading %+.4f -> %+.4f\n", c.what, before.angles.x,
                after.angles.x, before.angles.z, after.angles.z, before.angles.y, after.angles.y);
    if (c.pitch > 0) {
      EXPECT_LT(after.angles.x, before.angles.x - 0.02f) << c.what;
      EXPECT_LT(after.rates.x, 0.0f) << c.what << ": the pitch rate is nose down";
    }
    if (c.roll > 0) {
      EXPECT_GT(after.angles.z, before.angles.z + 0.1f) << c.what << ": the right wing goes down";
      EXPECT_GT(after.rates.y, 0.0f) << c.what;
    }
    if (c.yaw > 0) {
      // The flight starts at heading 0, where a small turn can cross the seam of the angle's
      // range. Wrapping the difference keeps it small: from 6.28 to 0.01 is a turn of about 0.013,
      // not -6.27.
      EXPECT_GT(mathWrapAnglePi(after.angles.y - before.angles.y), 0.002f) << c.what << ": the nose turns right";
      EXPECT_LT(after.rates.z, 0.0f) << c.what << ": the body's up axis turns the nose left when positive";
    }
    // The next case puts its aircraft at the same place, so this one is removed and a step is run
    // before that.
    h.Obj()->objRemoveObject(id);
    h.Step(1);
    // LevelPilot does not write the yaw, so the rudder of one case would otherwise stay on through
    // the next settling flight.
    h.Inputs() = {};
  }
}

// A body without engines or coefficients falls at g.
TEST_P(FlightModelTest, WithoutThrustOrCoefficientsItFallsAtG) {
  // The brick has a mass, an inertia and one box two metres wide, with no engine and no
  // coefficients, which leaves gravity as the force to be seen. The type has to be in the options
  // before the harness starts.
  HarnessOptions options;
  options.extraAircraft.push_back({"Brick", "[AircraftData]\r\nEmptyMass=1000\r\nEmptyInertia=1000,1000,1000\r\n"
                                            "Component[001]=Body\r\n[Body]\r\nMaxExtentPosition=1,1,1\r\n"
                                            "MinExtentPosition=-1,-1,-1\r\n"});
  Begin(options);
  const int id = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, 3000, 0.0f, 0.0f, false, true, 100, "Brick");
  ASSERT_NE(-1, id);
  const double z0 = h.Sample(id).position.z;
  const float t = 3.0f;
  Fly(id, t, [] {});
  const AircraftSample s = h.Sample(id);
  // After 3 s the fall should be at 29.4 m/s, allowed to miss by 0.29.
  EXPECT_NEAR(-kGravity * t, s.velocity.z, 0.01f * kGravity * t);
  // The path is 0.5 * 9.80665 * 9 = 44.1 m with 1.8 m allowed, which leaves room for the error of
  // integrating in steps.
  EXPECT_NEAR(-0.5 * kGravity * t * t, s.position.z - z0, 0.02 * kGravity * t * t);
  EXPECT_NEAR(0.0f, s.velocity.x, 1e-3f);
  EXPECT_NEAR(0.0f, s.velocity.y, 1e-3f);
  EXPECT_NEAR(0.0f, s.angles.x, 1e-4f) << "no moment turns it";
}

// ---- trim and damping ---------------------------------------------------------------------------

TEST_P(FlightModelTest, TrimmedAtCruiseSpeedItHoldsHeightAndSpeedHandsOff) {
  Begin();
  const float cruise = 230.0f;
  const int id = Settled(cruise, 3000, 100, 60);
  // The pilot's last total went into the trim: hands off now, the throttle where it found it.
  const float throttle = h.Inputs().throttle;
  std::printf("level at %.0f m/s: throttle %.3f, elevator %.3f (trim %.3f)\n", cruise, throttle, Total(id),
              h.Aircraft(id)->Control().m_Trim);
  float worstVz = 0, worstSpeed = 0;
  Fly(id, 60.0f, [&] {
    // With the stick at zero the auto-trim alone holds the elevator, so the test fails if the trim
    // had not taken over the pilot's load in the minute before.
    h.Inputs().pitch = 0.0f;
    h.Inputs().roll = 0.0f;
    h.Inputs().throttle = throttle;
    const AircraftSample s = h.Sample(id);
    // Keeps the worst value of the whole minute, not the last one, so an oscillation that happens
    // to pass through zero at the end still shows.
    worstVz = std::max(worstVz, std::fabs(s.velocity.z));
    worstSpeed = std::max(worstSpeed, std::fabs(s.speed() - cruise) / cruise);
  });
  std::printf("60 s hands off: vertical speed within %.2f m/s, speed within %.2f %%\n", worstVz, 100 * worstSpeed);
  EXPECT_LT(worstVz, 1.0f);
  // Two percent of 230 m/s is 4.6 m/s either way.
  EXPECT_LT(worstSpeed, 0.02f);
}

// A short pull disturbs trimmed flight, then the old total is held while the pitch rate is
// recorded once per step for six seconds. The peaks of its magnitude are picked out of that
// record; taking the magnitude makes swings up and down count alike, so each half cycle is
// compared with the one before.
TEST_P(FlightModelTest, AfterAnElevatorPulseEachPitchRatePeakIsSmaller) {
  Begin();
  const int id = Settled(200.0f, 3000, 100, 30);
  // Read before the pulse, as this is the total the aircraft must return to for the motion to be
  // its own.
  const float total = Total(id);
  Fly(id, 0.5f, [&] { HoldTotal(id, total - 0.25f); });
  std::vector<float> rates;
  Fly(id, 6.0f, [&] {
    HoldTotal(id, total);
    // Recorded before each step, so the first entry is the rate at the very end of the pulse.
    rates.push_back(h.Sample(id).rates.x);
  });
  float largest = 0;
  for (float q : rates) largest = std::max(largest, std::fabs(q));
  // The short-period peaks; what the phugoid leaves below a twentieth of the pulse is not one.
  std::vector<float> peaks;
  // A peak needs a neighbour on both sides, so the first and last samples cannot be one. Writing
  // the bound as i + 1 < size also keeps an empty record from wrapping the unsigned size.
  for (size_t i = 1; i + 1 < rates.size(); ++i) {
    const float q = std::fabs(rates[i]);
    // At least as large as the sample before but strictly larger than the one after, so a flat top
    // counts once: 0.10, 0.12, 0.12, 0.11 gives one peak, at the second 0.12.
    if (q >= std::fabs(rates[i - 1]) && q > std::fabs(rates[i + 1]) && q > 0.05f * largest) peaks.push_back(q);
  }
  float atFive = 0;
  // The record covers six seconds, so this looks at the last one.
  for (size_t i = size_t(5.0f / h.StepTime()); i < rates.size(); ++i) atFive = std::max(atFive, std::fabs(rates[i]));
  std::printf("pitch-rate peaks after the pulse:");
  for (float p : peaks) std::printf(" %.4f", p);
  std::printf("; largest %.4f, from 5 s on %.5f\n", largest, atFive);
  // With fewer than two peaks the loop below would compare nothing and pass.
  ASSERT_GE(peaks.size(), 2u) << "an oscillation to damp";
  for (size_t i = 1; i < peaks.size(); ++i) EXPECT_LT(peaks[i], peaks[i - 1]) << "peak " << i;
  EXPECT_LT(atFive, 0.1f * largest);
}

// ---- acceleration, stall, take-off, turn ----------------------------------------------------------------

TEST_P(FlightModelTest, FullThrottleAcceleratesAsThrustLessDragOverMassSays) {
  Begin();
  const int id = Settled(150.0f, 3000, 100, 30);
  // A negative speed makes the pilot leave the throttle alone. It still holds the height, so the
  // surplus thrust goes into speed and not into a climb.
  pilot.speed = -1;  // the throttle is the test's
  double predicted = 0;
  const float v0 = h.Sample(id).speed();
  const float t = FlyUntil(id, 150.0f, [&] {
    const AircraftSample s = h.Sample(id);
    if (s.speed() >= 250.0f) return false;
    pilot.Fly(h, id);
    h.Inputs().throttle = 1.0f;
    // Sums acceleration times step time from the forces the model reports. A surplus of 20000 N on
    // 10000 kg would add 2 m/s for each second flown. The mass is read anew each step because
    // burning fuel changes it.
    predicted += (h.Value(id, ACFT_VALUE_THRUST) - h.Value(id, ACFT_VALUE_DRAG)) / s.mass * h.StepTime();
    return true;
  });
  const float v1 = h.Sample(id).speed();
  std::printf("full throttle: %.0f -> %.0f m/s in %.1f s; (thrust - drag) / mass gives %.1f m/s\n", v0, v1, t,
              v0 + predicted);
  // The loop ends at 250 m/s or when the time is up, so a lower speed here means the time ran out.
  EXPECT_GE(v1, 249.0f) << "reached within 150 s";
  // Gaining about 100 m/s in 15 to 120 s means a mean acceleration between 0.8 and 6.7 m/s2.
  EXPECT_GT(t, 15.0f);
  EXPECT_LT(t, 120.0f);
  EXPECT_NEAR(v1 - v0, predicted, 0.1 * (v1 - v0));
}

// With the throttle closed the pilot goes on holding 2000 m, so it has to raise the angle of
// attack as the speed bleeds off until the stall value first leaves zero. The speed and angle of
// that step are kept for the checks.
TEST_P(FlightModelTest, ASlowPullStallsAboveAlphaStallNearTheDataStallSpeed) {
  Begin();
  // Nearly empty, so the aircraft weighs about its empty mass, for which the data gives the speed.
  const int id = Settled(130.0f, 2000, 5, 30);
  pilot.speed = -1;
  float stallSpeed = 0, stallAlpha = 0;
  Fly(id, 120.0f, [&] {
    // Once the stall is recorded the inputs stay as last written for the rest of the time, so
    // later stalls cannot overwrite the first.
    if (stallSpeed > 0) return;
    pilot.Fly(h, id);
    h.Inputs().throttle = 0.0f;
    const AircraftSample s = h.Sample(id);
    if (s.stall > 0.0f) {
      stallSpeed = s.airspeed;
      stallAlpha = s.alpha;
    }
  });
  const AircraftTypeClass* type = h.Aircraft(id)->Type();
  // Lift grows with the square of the speed, so the stall speed goes with the root of the mass:
  // four percent above the empty mass raises it by about two percent.
  const float data = type->flightControl.stallSpeed * std::sqrt(h.Sample(id).mass / type->emptyMass);
  std::printf("stall at %.1f m/s equivalent (the data's %.1f for this mass), angle of attack %.1f degrees\n",
              stallSpeed, data, stallAlpha * 180 / kPi);
  ASSERT_GT(stallSpeed, 0.0f) << "the pull reached the stall";
  EXPECT_NEAR(data, stallSpeed, 0.1f * data);
  // The bound is 95 percent of 15 degrees, so 14.25 degrees.
  EXPECT_GE(stallAlpha, 0.95f * 15.0f * kPi / 180) << "past AlphaStall";
}

TEST_P(FlightModelTest, TakesOffWithinFifteenHundredMetres) {
  Begin();
  // The heading of a quarter turn points along x, so distance is measured in x and the error from
  // the line in y.
  const double x0 = 22600, y0 = 20000;
  const int id = h.AddAircraft(x0, y0, 0, 0.5f * kPi, 0.0f, true, true);
  ASSERT_NE(-1, id);
  JetbodyClass* a = h.Aircraft(id);
  EXPECT_TRUE(a->Flight().flags & FLIGHT_WHEEL_BRAKES) << "a ground start holds its brakes";
  EXPECT_TRUE(a->Flight().flags & FLIGHT_FLAPS_1) << "and its take-off flaps";
  // Two seconds without input let the aircraft come to rest on its gear before it is judged
  // parked.
  Fly(id, 2.0f, [] {});
  const AircraftSample parked = h.Sample(id);
  EXPECT_LT(parked.speed(), 0.2f) << "it stands on its wheels";
  EXPECT_EQ(1, h.State(id, ACFT_STATE_WHEEL_ON_GROUND));
  a->Flight().flags &= ~FLIGHT_WHEEL_BRAKES;
  const float rotate = 1.2f * a->Control().GetStallSpeed();
  // A lift-off of -1 means not airborne. If the aircraft is still rolling when the time ends, that
  // value fails the lower bound below.
  double liftOff = -1, offTime = 0, lineError = 0;
  auto roll = [&] {
    const AircraftSample s = h.Sample(id);
    HarnessInputs& in = h.Inputs();
    in.throttle = 1.0f;
    // Steers back towards the runway heading: 0.1 rad too far right gives -0.4 rudder, and from
    // 0.25 rad on the rudder is full.
    in.yaw = std::clamp(-4.0f * mathWrapAnglePi(s.angles.y - 0.5f * kPi), -1.0f, 1.0f);
    in.roll = std::clamp(-2.0f * s.angles.z, -1.0f, 1.0f);
    // Below the rotation speed the stick stays neutral. Above it the loop aims for 0.17 rad, about
    // ten degrees nose up: at a level attitude 3 * -0.17 gives a pull of about half, which fades
    // as the nose rises, with the pitch rate as damping.
    in.pitch = s.airspeed >= rotate ? pilotStick(std::clamp(3.0f * (s.angles.x - 0.17f) + 0.5f * s.rates.x, -1.0f, 1.0f))
                                    : 0.0f;
    lineError = std::max(lineError, std::fabs(s.position.y - y0));
  };
  // Airborne: no wheel has touched for a second.
  FlyUntil(id, 60.0f, [&] {
    roll();
    const AircraftSample s = h.Sample(id);
    // Any wheel contact clears the lift-off, so a bounce does not count and the distance is that
    // of the last departure.
    if (h.State(id, ACFT_STATE_WHEEL_ON_GROUND)) {
      liftOff = -1;
    } else if (liftOff < 0) {
      liftOff = s.position.x - x0;
      offTime = h.Time();
    }
    return liftOff < 0 || h.Time() - offTime < 1.0;
  });
  std::printf("rotation at %.1f m/s, lift-off %.0f m from the start, %.2f m off the line at most\n", rotate, liftOff,
              lineError);
  EXPECT_GT(liftOff, 400.0);
  EXPECT_LT(liftOff, 1500.0);
  EXPECT_LT(lineError, 5.0) << "it held the runway's line";
}

TEST_P(FlightModelTest, ALevelTurnAtCornerSpeedTurnsAsItsLoadFactorSays) {
  Begin();
  const float corner = 190.0f;
  const int id = Settled(corner, 3000, 100, 20);
  // Set after the level settling, so the roll-in starts from steady flight. The 25 s that follow
  // are not measured and let bank, height and speed come to rest.
  pilot.bank = 65.0f * kPi / 180;
  Fly(id, 25.0f, [&] { pilot.Fly(h, id); });
  double n = 0, v = 0;
  int samples = 0;
  const float h0 = h.Sample(id).angles.y;
  float turned = 0, lastHeading = h0;
  Fly(id, 10.0f, [&] {
    pilot.Fly(h, id);
    const AircraftSample s = h.Sample(id);
    // Adding wrapped changes from step to step keeps the count right when the heading crosses the
    // seam, however far the turn goes.
    turned += mathWrapAnglePi(s.angles.y - lastHeading);
    lastHeading = s.angles.y;
    n += s.loadFactor;
    v += s.speed();
    ++samples;
  });
  n /= samples;
  v /= samples;
  const double rate = turned / 10.0;
  // In a level turn the sideways part of the lift, g * sqrt(n^2 - 1), bends the path. At 65
  // degrees n is 1 / cos 65 = 2.37, so at 190 m/s the rate is about 0.11 rad/s.
  const double expected = kGravity * std::sqrt(n * n - 1) / v;
  std::printf("turn at %.0f m/s and %.2f g: %.4f rad/s, g sqrt(n^2 - 1) / V gives %.4f\n", v, n, rate, expected);
  EXPECT_GT(n, 2.0);
  EXPECT_NEAR(expected, rate, 0.05 * expected);
}

// ---- the flight-model trace ------------------------------------------------------------------------------

TEST(FlightTraceTest, EveryLineHasTheTracesFormatAsPythonFormatsIt) {
  const std::string path = testTempPath("FM.out");
  setenv("KESH_FM_TRACE", path.c_str(), 1);
  {
    // The inner block destroys the harness before the file is read, so nothing still holds the
    // trace open or has lines to write.
    FlightHarness h;
    ASSERT_TRUE(h.Start()) << h.Error();
    const int id = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, 3000, 0.0f, 200.0f, false, true);
    ASSERT_NE(-1, id);
    h.Inputs().throttle = 0.7f;
    h.Inputs().roll = 0.3f;
    h.Step(120);
  }
  // The environment belongs to the whole process, so a variable left set would reach the tests
  // that run later.
  unsetenv("KESH_FM_TRACE");
  std::ifstream in(path);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(120, lines) << "a line for each of the player's steps";
  // The path is quoted for the shell in case the temporary folder has a space in its name.
  const std::string command = std::string(KESH_PYTHON " ") + KESH_TRACE_CHECK + " '" + path + "' 5";
  EXPECT_EQ(0, std::system(command.c_str())) << command;
}

TEST(FlightTraceTest, ATraceThatCannotBeOpenedIsToldAndTheFlightGoesOn) {
  setenv("KESH_FM_TRACE", testTempPath("no/such/folder/FM.out").c_str(), 1);
  FlightHarness h;
  ASSERT_TRUE(h.Start()) << h.Error();
  const int id = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, 3000, 0.0f, 200.0f, false, true);
  h.Step(60);
  unsetenv("KESH_FM_TRACE");
  EXPECT_NE("", h.Logged("unable to create the flight-model trace"));
  int told = 0;
  // Each comparison adds 0 or 1, so this counts the lines that mention the trace and shows the
  // message is not repeated at each step.
  for (const std::string& line : h.DebugLines()) told += line.find("flight-model trace") != std::string::npos;
  EXPECT_EQ(1, told) << "told once";
  EXPECT_GT(h.Sample(id).position.y, FlightHarness::kFieldY + 150) << "it flew on";
}

// Runs each FlightModelTest at levels 1 and 2. The function names them Level1 and Level2, so a
// failure shows its level and not just an index.
INSTANTIATE_TEST_SUITE_P(Levels, FlightModelTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

}  // namespace
