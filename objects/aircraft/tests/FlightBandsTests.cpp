// The sample jet flies like a light supersonic fighter of its size and thrust (4.4 t empty,
// 17 m2 of wing, two 22 kN afterburning engines): each figure a pilot of such jets quotes,
// measured through the real modules at the full flight model, lies in its band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "FlightHarness.h"
#include "FlightPilots.h"
#include "JetbodyClass.h"
#include "ObjectVectorMath.h"
#include "interfaces/ter.h"

namespace {

constexpr float kGravity = 9.80665f;  // the sample environment's
constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.0f;

class FlightBandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HarnessOptions o;
    o.flightModel = 2;
    ASSERT_TRUE(h.Start(o)) << h.Error();
  }
  int Air(double altitude, float speed) {
    const int id = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, altitude, 0.0f, speed, false, true, 100);
    EXPECT_NE(-1, id);
    return id;
  }
  template <class Control>
  void Fly(float seconds, Control control) {
    const int steps = int(std::lround(seconds / h.StepTime()));
    for (int i = 0; i < steps; ++i) {
      control();
      h.Step(1);
    }
  }
  // A pilot holding the altitude (and the speed, when one is given) at the full flight model.
  static LevelPilot Level(double altitude, float speed = -1) {
    LevelPilot pilot;
    pilot.altitude = altitude;
    pilot.speed = speed;
    pilot.squared = true;
    return pilot;
  }
  // The figure, printed, inside its band.
  static void InBand(const char* what, float value, float low, float high) {
    std::printf("%s: %.2f (band %g to %g)\n", what, value, low, high);
    EXPECT_GE(value, low) << what;
    EXPECT_LE(value, high) << what;
  }
  // The speed of sound at the altitude, from the flight state.
  float SoundSpeed(int id) {
    const AircraftSample s = h.Sample(id);
    const float mach = h.Value(id, ACFT_VALUE_MACH);
    return mach > 0.01f ? s.speed() / mach : 340.0f;
  }
  // Full throttle (afterburner), level at the altitude in the bank, from the speed: the mean
  // specific excess power (m/s: the rate of the height plus the speed's height, V^2 / 2g, so
  // that a pilot losing height to hold his speed gains nothing) and the rate of turn (rad/s)
  // over the last half of the seconds.
  void LevelTurn(double altitude, float speed, float bank, float seconds, float* excess, float* rate) {
    const int id = Air(altitude, speed);
    LevelPilot pilot = Level(altitude);
    pilot.bank = bank;
    double e0 = 0, turned = 0;
    float last = 0;
    auto energy = [&]() {
      const AircraftSample s = h.Sample(id);
      return s.position.z + 0.5 * s.speed() * s.speed() / kGravity;
    };
    const int steps = int(std::lround(seconds / h.StepTime()));
    for (int i = 0; i < steps; ++i) {
      pilot.Fly(h, id);
      h.Inputs().throttle = 1.0f;
      h.Step(1);
      const AircraftSample s = h.Sample(id);
      if (i == steps / 2) e0 = energy(), last = s.angles.y;
      if (i > steps / 2) {
        turned += mathWrapAnglePi(s.angles.y - last);
        last = s.angles.y;
      }
    }
    const float half = (steps - steps / 2) * h.StepTime();
    *excess = float((energy() - e0) / half);
    *rate = float(std::fabs(turned) / half);
    h.Obj()->objRemoveObject(id);
  }
  FlightHarness h;
};

// Sustained turn at 15,000 ft and Mach 0.8 with the afterburner: the turn rate at which the
// excess power is 0, between level turns that gain and that lose energy, is 9 to 11 deg/s.
TEST_F(FlightBandsTest, SustainedTurnAtFifteenThousandFeetAndMachPointEight) {
  const double altitude = 4572;
  const int probe = Air(altitude, 250);
  h.Step(1);
  const float speed = 0.8f * SoundSpeed(probe);
  h.Obj()->objRemoveObject(probe);
  float lastAcc = 0, lastRate = 0, sustained = -1;
  for (float bank = 60; bank <= 87.5f; bank += 2.5f) {
    float acc = 0, rate = 0;
    LevelTurn(altitude, speed, bank * kDeg, 12.0f, &acc, &rate);
    std::printf("bank %.0f: excess power %.1f m/s, %.2f deg/s\n", bank, acc, rate / kDeg);
    if (bank > 60 && lastAcc >= 0 && acc < 0) {
      const float f = lastAcc / (lastAcc - acc);
      sustained = (lastRate + f * (rate - lastRate)) / kDeg;
      break;
    }
    lastAcc = acc, lastRate = rate;
  }
  InBand("sustained turn at Mach 0.8 and 15,000 ft, deg/s", sustained, 9.0f, 11.0f);
}

// The rate of climb at sea level is the best specific excess power of a level acceleration at
// full afterburner: V dV/dt / g, 140 to 180 m/s.
TEST_F(FlightBandsTest, SeaLevelClimbRate) {
  const int id = Air(h.Ter()->terGetHeight(FlightHarness::kFieldX, FlightHarness::kFieldY) + 300, 150);
  LevelPilot pilot = Level(h.Sample(id).position.z);
  float best = 0, last = h.Sample(id).speed();
  Fly(40.0f, [&] {
    pilot.Fly(h, id);
    h.Inputs().throttle = 1.0f;
    const float v = h.Sample(id).speed();
    const float ps = v * (v - last) / h.StepTime() / kGravity;
    best = std::max(best, ps);
    last = v;
  });
  InBand("sea-level climb (specific excess power), m/s", best, 140.0f, 180.0f);
}

// A full-stick roll at 200 m/s reaches 150 to 220 deg/s.
TEST_F(FlightBandsTest, FullStickRollRateAtTwoHundredMetresASecond) {
  const int id = Air(3000, 200);
  LevelPilot pilot = Level(3000, 200);
  Fly(5.0f, [&] { pilot.Fly(h, id); });
  float peak = 0;
  Fly(2.0f, [&] {
    h.Inputs().roll = 1.0f;
    peak = std::max(peak, std::fabs(h.Sample(id).rates.y));
  });
  InBand("full-stick roll at 200 m/s, deg/s", peak / kDeg, 150.0f, 220.0f);
}

// The take-off run at the take-off weight (full fuel and guns), rotating at 1.2 times the stall
// speed, is 550 to 750 m to the lift-off.
TEST_F(FlightBandsTest, TakeOffRun) {
  const double x0 = 22600, y0 = 20000;
  const int id = h.AddAircraft(x0, y0, 0, 0.5f * kPi, 0.0f, true, true, 100);
  ASSERT_NE(-1, id);
  JetbodyClass* a = h.Aircraft(id);
  Fly(2.0f, [] {});
  a->Flight().flags &= ~FLIGHT_WHEEL_BRAKES;
  const float rotate = 1.2f * a->Control().GetStallSpeed();
  double liftOff = -1;
  for (int i = 0; i < int(60 / h.StepTime()) && liftOff < 0; ++i) {
    const AircraftSample s = h.Sample(id);
    HarnessInputs& in = h.Inputs();
    in.throttle = 1.0f;
    in.yaw = std::clamp(-4.0f * mathWrapAnglePi(s.angles.y - 0.5f * kPi), -1.0f, 1.0f);
    in.roll = std::clamp(-2.0f * s.angles.z, -1.0f, 1.0f);
    const float stick = std::clamp(3.0f * (s.angles.x - 0.17f) + 0.5f * s.rates.x, -1.0f, 1.0f);
    in.pitch = s.airspeed >= rotate ? std::copysign(std::sqrt(std::fabs(stick)), stick) : 0.0f;
    h.Step(1);
    if (!h.State(id, ACFT_STATE_WHEEL_ON_GROUND) && h.Sample(id).heightAboveGround > 1.0f) liftOff = h.Sample(id).position.x - x0;
  }
  std::printf("take-off: rotation at %.0f m/s, %.0f kg\n", rotate, h.Sample(id).mass);
  InBand("take-off run to the lift-off, m", float(liftOff), 550.0f, 750.0f);
}

// Level at 11 km with the afterburner it accelerates to Mach 1.5 to 1.7 and no further.
TEST_F(FlightBandsTest, TopSpeedAtElevenKilometres) {
  const int id = Air(11000, 400);
  LevelPilot pilot = Level(11000);
  float top = 0;
  Fly(300.0f, [&] {
    pilot.Fly(h, id);
    h.Inputs().throttle = 1.0f;
    top = std::max(top, h.Value(id, ACFT_VALUE_MACH));
  });
  InBand("top speed at 11 km, Mach", top, 1.5f, 1.7f);
}

}  // namespace
