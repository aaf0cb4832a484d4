// The aircraft object through the real object manager: creation records it refuses, the
// interfaces it hands out, the fuel it is loaded with, steps without time, the player's options
// (fuel usage, forced AI pilot, the simplified model's load factor) and a rudder pulse damped out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "FlightHarness.h"
#include "FlightPilots.h"
#include "JetbodyClass.h"
#include "ObjectVectorMath.h"

namespace {

// Flies aircraft inside a FlightHarness and checks what the object manager and the aircraft's
// interfaces report. A test sets its HarnessOptions, calls Begin once, creates aircraft by record
// or through AddAircraft, then steps the harness and reads values back. Options must be complete
// before Begin, and pilot inputs are set before the step that is to use them. Steps are a sixtieth
// of a second, so 600 of them make ten seconds.
constexpr float kPi = 3.14159265f;

class AircraftObjectTest : public ::testing::Test {
 protected:
  void Begin(HarnessOptions options = {}) { ASSERT_TRUE(h.Start(options)) << h.Error(); }
  // Hands the pointer to the object manager unchecked, so that a test can pass null or a broken
  // record and see -1 come back.
  int Create(AircraftCreationRecord* r) {
    return h.Obj()->objCreateObject(h.Obj()->objGetClassID("Jetbody"), h.Obj()->objGetGroupID("AircraftGroup"), r);
  }
  // A valid air start chosen by name: typeIndex -1 leaves the choice to typeName, and everything
  // not set here is zero. snprintf always terminates the name, so a test that needs a broken one
  // has to overwrite it afterwards.
  static AircraftCreationRecord Record(const char* type) {
    AircraftCreationRecord r{};
    std::snprintf(r.typeName, sizeof r.typeName, "%s", type);
    r.typeIndex = -1;
    r.position[0] = FlightHarness::kFieldX;
    r.position[1] = FlightHarness::kFieldY;
    r.position[2] = 3000;
    r.forwardSpeed = 200;
    r.fuelPercent = 100;
    return r;
  }
  FlightHarness h;
};

TEST_F(AircraftObjectTest, RecordsWithoutAType) {
  Begin();
  EXPECT_EQ(-1, Create(nullptr));
  // Logged gives an empty string when no line matches, so unequal to "" means that the message was
  // found.
  EXPECT_NE("", h.Logged("Jetbody: no creation record"));
  AircraftCreationRecord unterminated = Record("Tiira");
  // Fills the whole array, including the terminator that Record wrote.
  std::memset(unterminated.typeName, 'T', sizeof unterminated.typeName);
  EXPECT_EQ(-1, Create(&unterminated));
  EXPECT_NE("", h.Logged("not terminated within its 128 bytes"));
  AircraftCreationRecord unknown = Record("NoSuchJet");
  EXPECT_EQ(-1, Create(&unknown));
  EXPECT_NE("", h.Logged("no aircraft type NoSuchJet"));
  // The reverse of the other records: the name is empty and the index alone selects the type.
  AircraftCreationRecord byIndex = Record("");
  byIndex.typeIndex = 0;
  EXPECT_NE(-1, Create(&byIndex)) << "an index needs no name";
}

TEST_F(AircraftObjectTest, InterfacesByKind) {
  Begin();
  AircraftCreationRecord r = Record("Tiira");
  const int id = Create(&r);
  ASSERT_NE(-1, id);
  struct Case {
    int kind;
    bool answered;
  } cases[] = {{OBJECT_KIND_OBJECT, true},  {OBJECT_KIND_FACTORY, true},   {OBJECT_KIND_BASE, true},
               {OBJECT_KIND_INFO, true},    {OBJECT_KIND_MOTION, true},    {OBJECT_KIND_MOUNT, false},
               {OBJECT_KIND_DYNAMICS, true}, {OBJECT_KIND_PLAYER, true},   {OBJECT_KIND_COMBAT, true},
               {OBJECT_KIND_DAMAGE, true},  {OBJECT_KIND_ORDERS, true},    {OBJECT_KIND_PLAYER_VIEW, true},
               {OBJECT_KIND_SIGNATURE, true}, {OBJECT_KIND_FORMATION, false}, {OBJECT_KIND_NET_SYNC, true},
               {OBJECT_KIND_HEIGHT, false}, {OBJECT_KIND_WEAPON, false},   {99, false}};
  for (const Case& c : cases) {
    // Starts as a non-null value, so a refused kind passes only if the call itself sets the
    // pointer to null.
    void* out = reinterpret_cast<void*>(1);
    const int answer = h.Obj()->objGetObjectInterface(id, c.kind, &out);
    EXPECT_EQ(c.answered, answer != 0) << c.kind;
    EXPECT_EQ(c.answered, out != nullptr) << c.kind;
  }
  void* info = nullptr;
  h.Obj()->objGetObjectInterface(id, OBJECT_KIND_INFO, &info);
  auto* values = static_cast<ObjectInfoClass*>(info);
  EXPECT_STREQ("Tiira light fighter", values->GetFullName());
  EXPECT_FLOAT_EQ(3000, values->GetValue(ACFT_VALUE_ALTITUDE));
  EXPECT_EQ(0, values->GetState(ACFT_STATE_GEAR_DOWN)) << "an air start flies with its gear up";
  void* back = nullptr;
  values->GetInterface(OBJECT_KIND_BASE, &back);
  EXPECT_EQ(h.Object(id), back) << "every interface leads back to the object";
}

// The fuel percent is drained from the highest tank group down; a group without tanks is passed.
TEST_F(AircraftObjectTest, FuelLoadsDrainTheHigherGroupFirst) {
  // The tanks form group 0 with 400 and group 2 with 100 + 100, from FuelTankID less one; no tank
  // has ID 2. At 75 % the 150 to drain all come from group 2, which keeps 50. At 50 % group 2
  // gives its 200 and group 0 another 100, leaving 300.
  HarnessOptions options;
  options.extraAircraft.push_back(
      {"Tanker",
       "[AircraftData]\r\nEmptyMass=1000\r\nComponent[001]=Body\r\n[Body]\r\nSystemName[001]=Low\r\n"
       "SystemName[002]=High\r\nSystemName[003]=HighToo\r\n"
       "[Low]\r\nSystemType=FUEL_TANK\r\nFuelTankID=1\r\nMaxFuelAmount=400\r\n"
       "[High]\r\nSystemType=FUEL_TANK\r\nFuelTankID=3\r\nMaxFuelAmount=100\r\n"
       "[HighToo]\r\nSystemType=FUEL_TANK\r\nFuelTankID=3\r\nMaxFuelAmount=100\r\n"});
  Begin(options);
  struct Case {
    int percent;
    float fuel;
  } cases[] = {{100, 600}, {150, 600}, {75, 450}, {50, 300}, {0, 1}, {-5, 1}};  // an AI aircraft never shows empty
  for (const Case& c : cases) {
    AircraftCreationRecord r = Record("Tanker");
    r.fuelPercent = int16_t(c.percent);
    const int id = Create(&r);
    ASSERT_NE(-1, id);
    h.Step(2);
    EXPECT_FLOAT_EQ(c.fuel, h.Value(id, ACFT_VALUE_FUEL)) << c.percent << " %";
    if (c.percent == 75) {
      EXPECT_EQ(2, h.Aircraft(id)->Flight().activeTankGroup) << "the high group still feeds";
    }
    if (c.percent == 50) {
      EXPECT_EQ(0, h.Aircraft(id)->Flight().activeTankGroup) << "the empty high group and the missing one are passed";
    }
    // Each case flies alone; the old tanker is removed and a step run before the next one is
    // created.
    h.Obj()->objRemoveObject(id);
    h.Step(1);
  }
}

TEST_F(AircraftObjectTest, AStepWithoutTimeMovesNothing) {
  Begin();
  AircraftCreationRecord r = Record("Tiira");
  const int id = Create(&r);
  h.Step(10);
  const AircraftSample before = h.Sample(id);
  // NaN needs its own case because every ordered comparison with it is false, so a plain test for
  // dt <= 0 would let it through.
  for (float dt : {0.0f, -0.1f, std::nanf("")}) {
    // Calls the aircraft directly, as the harness's own Step takes a number of steps and not a
    // time.
    h.Aircraft(id)->Update(dt);
    const AircraftSample after = h.Sample(id);
    EXPECT_DOUBLE_EQ(before.position.y, after.position.y) << dt;
    EXPECT_DOUBLE_EQ(before.position.z, after.position.z) << dt;
    EXPECT_TRUE(std::isfinite(h.Value(id, ACFT_VALUE_LOAD_FACTOR))) << dt;
  }
  h.Step(1);
  EXPECT_GT(h.Sample(id).position.y, before.position.y) << "and the next step flies on";
}

TEST_F(AircraftObjectTest, ThePlayersFuelStaysWithoutFuelUsageAnAIAircraftBurnsItsOwn) {
  HarnessOptions options;
  // Turns off fuel usage, which spares only the player's aircraft; the AI one beside it shows that
  // burning as such still works.
  options.fuelUsage = 0;
  Begin(options);
  const int player = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, 3000, 0, 200, false, true);
  const int ai = h.AddAircraft(FlightHarness::kFieldX + 500, FlightHarness::kFieldY, 3000, 0, 200, false, false);
  h.Inputs().throttle = 1.0f;
  h.Step(1);
  // Read after the first step and used as the starting level for both aircraft, which are set up
  // alike.
  const float full = h.Value(player, ACFT_VALUE_FUEL);
  h.Step(600);
  EXPECT_FLOAT_EQ(full, h.Value(player, ACFT_VALUE_FUEL));
  // The AI pilot holds its cruise throttle: a few kilograms in ten seconds.
  EXPECT_LT(h.Value(ai, ACFT_VALUE_FUEL), full - 2);
}

TEST_F(AircraftObjectTest, ForceAIPilotTakesThePlayerBitAgain) {
  HarnessOptions options;
  options.extraOptions = "[MiscOptions]\r\nForceAIPilot=TRUE\r\n";
  Begin(options);
  // Asks for a player's aircraft with the last argument, so the 0 below can only come from the
  // option.
  const int id = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, 3000, 0, 200, false, true);
  void* player = nullptr;
  h.Obj()->objGetObjectInterface(id, OBJECT_KIND_PLAYER, &player);
  ASSERT_TRUE(player);
  EXPECT_EQ(0, static_cast<ObjectPlayerClass*>(player)->IsPlayerControlled());
}

TEST_F(AircraftObjectTest, TheSimplifiedModelPullsAFightersLoadFactorAboveTheCornerSpeed) {
  HarnessOptions options;
  options.flightModel = 0;
  Begin(options);
  const int id = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, 1000, 0, 250, false, true);
  ASSERT_NE(-1, id);
  h.Inputs().throttle = 1.0f;
  // Negative pitch input pulls the nose up, as the positive angle further down confirms.
  h.Inputs().pitch = -1.0f;
  h.Step(2);
  // The tolerance is far smaller than the 0.03 between 7.3 and 7.33, so the unraised limit would
  // fail.
  EXPECT_NEAR(7.33f, h.Value(id, ACFT_VALUE_LOAD_FACTOR), 1e-4) << "MaxG 7.3, raised to 7.33 for a fighter";
  h.Step(120);
  const AircraftSample s = h.Sample(id);
  EXPECT_GT(s.angles.x, 0.2f) << "the nose comes up";
  EXPECT_TRUE(std::isfinite(s.position.z));
}

// The directional stability of the data and its sign: a rudder pulse dies away.
TEST_F(AircraftObjectTest, ARudderPulseDiesAway) {
  Begin();
  const int id = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, 3000, 0, 200, false, true);
  LevelPilot pilot;
  pilot.altitude = 3000;
  pilot.speed = 200;
  pilot.squared = true;
  // Twenty seconds of piloted flight let the aircraft settle, so that the swing measured later
  // comes from the pulse and not from the start.
  for (int i = 0; i < 60 * 20; ++i) {
    pilot.Fly(h, id);
    h.Step(1);
  }
  // Hands off the roll: the aircraft's own stability, its dampers' and its data's.
  pilot.holdBank = false;
  // Clears the last roll command of the settling flight, which would otherwise stay in the inputs.
  h.Inputs().roll = 0.0f;
  // The late bounds start the wrong way round, beyond the yaw rates expected, so the first late
  // sample replaces both.
  float peak = 0, lateLow = 1, lateHigh = -1;
  for (int i = 0; i < 60 * 8; ++i) {
    pilot.Fly(h, id);
    // Set after Fly so that the pulse has the last word: 30 steps of rudder, half a second, then
    // none.
    h.Inputs().yaw = i < 30 ? 0.6f : 0.0f;
    h.Step(1);
    const float r = h.Sample(id).rates.z;
    peak = std::max(peak, std::fabs(r));
    if (i >= 60 * 6) {
      lateLow = std::min(lateLow, r);
      lateHigh = std::max(lateHigh, r);
    }
  }
  // The swing that is left; the slow turn of a wing left low is not the Dutch roll's.
  const float late = 0.5f * (lateHigh - lateLow);
  std::printf("yaw rate after a rudder pulse: peak %.4f rad/s, swinging %.5f from 6 s on\n", peak, late);
  // The pulse must have had a real effect, or the ratio below would prove nothing.
  EXPECT_GT(peak, 0.02f);
  EXPECT_LT(late, 0.1f * peak);
  EXPECT_LT(std::fabs(h.Value(id, ACFT_VALUE_SIDESLIP)), 0.005f);
}

}  // namespace

// Value 34 tells a wingman whether its leader flies on afterburner: only a throttle beyond the
// highest normal setting counts.
TEST_F(AircraftObjectTest, TheAfterburnerValueIsOneOnlyBeyondTheNormalThrottle) {
  Begin();
  const int id = h.AddAircraft(FlightHarness::kFieldX, FlightHarness::kFieldY, 3000, 0, 200, false, true);
  // Taken from the aircraft so that the cases follow its data; the two assertions below leave room
  // for a throttle on either side of the limit.
  const float normal = h.Aircraft(id)->Control().GetMaxNormalThrottle();
  ASSERT_GT(normal, 0.5f);
  ASSERT_LT(normal, 1.0f) << "the sample jet has an afterburner";
  const struct {
    // Just below and just above the limit are both tried; the upper one is capped at full throttle
    // for a limit above 0.95.
    float throttle, value;
  } cases[] = {{0.5f, 0}, {normal - 0.02f, 0}, {std::min(1.0f, normal + 0.05f), 1}, {1.0f, 1}};
  for (const auto& c : cases) {
    h.Inputs().throttle = c.throttle;
    h.Step(2);
    EXPECT_EQ(c.value, h.Value(id, ACFT_VALUE_AFTERBURNER)) << c.throttle;
  }
}
