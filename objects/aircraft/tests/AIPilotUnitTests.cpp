// The AI pilot on a small fake aircraft: a rigid body, a flight state and a control block, a
// type record with its AI data, and (where a test needs one) a fake flight with route records
// and a mission stand-in. Each test checks an outcome a fault would change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AircraftType.h"
#include "FlightControl.h"
#include "FlightState.h"
#include "NullFakes.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "Position2Class.h"
#include "RigidBodyClass.h"
#include "AIFakeAircraft.h"
#include "NullOrdersObject.h"
#include "ai/AircraftAIClass.h"
#include "interfaces/groundunit.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "weapons/WeaponStation.h"
#include "interfaces/wld.h"

namespace {

constexpr float kDeg = 0.017453292f;

// The flight: route records and an order kind; everything else answers nothing.
class FakeFlight final : public NullOrdersObject {
 public:
  std::vector<MissionWaypointClass> route;
  int index = 0, order = 1;
  std::vector<int> messages;

  int GetOrder() override { return order; }
  int GiveOrder(int code, int, intptr_t) override {
    messages.push_back(code);
    return 0;
  }
  using ObjectOrdersClass::GiveOrder;
  int GetWaypointCount() override { return static_cast<int>(route.size()); }
  void SetCurrentWaypoint(int i) override { index = i; }
  int GetCurrentWaypoint() override { return index; }
  int GetWaypoint(int i, void** out) override {
    *out = i >= 0 && i < GetWaypointCount() ? &route[i] : nullptr;
    return *out ? route[i].m_Type : -1;
  }

  static MissionWaypointClass Point(int kind, double x, double y, double z, float speed = 150, float time = 0) {
    MissionWaypointClass w{};
    w.m_Type = static_cast<int16_t>(kind);
    w.m_Position = {x, y, z};
    w.m_Size = 500;
    w.m_Speed = speed;
    w.m_ArrivalTime = time;
    if (time > 0) w.m_Flags = WAYPOINT_TIMED;
    return w;
  }
};

class FakeMission final : public NullMSN {
 public:
  float time = 0, runway = -1;
  float msnGetMissionTime() override { return time; }
  float msnGetRunwayHeadingAt(const Position2Class*) override { return runway; }
};

// A carrier deck that answers its catapult orders as the ships' interface lays them out:
// catapult ids behind int pointers, the catapult record for ready and push. It writes every
// field of the record it is handed, as a ship does.
class FakeDeck final : public NullOrdersObject {
 public:
  int spot = 2, state = 0;
  float acceleration[3] = {0, 0, 0}, heading = 0;
  std::vector<int> codes, catapults, requests;

  int GiveOrder(int code, int, intptr_t data) override {
    codes.push_back(code);
    if (!data) return 0;
    switch (code) {
      case SHIP_CMD_RESERVE_CATAPULT: *reinterpret_cast<int*>(data) = spot; return 1;
      case SHIP_CMD_RELEASE_CATAPULT:
      case SHIP_CMD_CATAPULT_STATE:
        catapults.push_back(*reinterpret_cast<int*>(data));
        return code == SHIP_CMD_CATAPULT_STATE ? state : 1;
      case SHIP_CMD_READY_CATAPULT:
      case SHIP_CMD_CATAPULT_PUSH: {
        auto* r = reinterpret_cast<ShipCatapultRecord*>(data);
        catapults.push_back(r->catapultId);
        requests.push_back(r->request);
        for (int k = 0; k < 3; ++k) {
          r->shuttle[k] = 0.0;
          r->acceleration[k] = code == SHIP_CMD_CATAPULT_PUSH ? acceleration[k] : 0.0f;
        }
        r->launchHeading = heading;
        return 1;
      }
      default: return 0;
    }
  }
  using ObjectOrdersClass::GiveOrder;
};

// The world has the deck under every point.
class DeckWorld final : public NullWLD {
 public:
  explicit DeckWorld(FakeDeck* d) : deck(d) {}
  FakeDeck* deck;
  int wldIsOverHeightProvider(double, double) override { return 1; }
  int wldGetProviderObject(void** out) override {
    if (!out) return 0;
    *out = static_cast<BaseObjectClass*>(deck);
    return 1;
  }
};

using aitest::FakeAircraft;

}  // namespace

TEST(AIPilotTest, ASkillFromTheMissionIsMappedThenBoundedByTheType) {
  struct Case {
    int value, minSkill, maxSkill, expected;
  } cases[] = {{7, 0, 4, 4}, {7, 0, 3, 3}, {-2, 0, 4, 0}, {0, 2, 4, 2}, {3, 1, 4, 3}};
  for (const Case& c : cases) {
    FakeAircraft a;
    a.data.skill = c.value;
    a.type.ai.minSkill = static_cast<int16_t>(c.minSkill);
    a.type.ai.maxSkill = static_cast<int16_t>(c.maxSkill);
    a.Init();
    EXPECT_EQ(c.expected, a.ai.Skill()) << c.value << " within " << c.minSkill << ".." << c.maxSkill;
  }
}

TEST(AIPilotTest, OnTheGroundItStartsParkedOnItsSpotInTheAirStraight) {
  FakeAircraft ground(false, 0);
  ground.Init();
  EXPECT_EQ(STATE_PARKED, ground.ai.State());
  EXPECT_DOUBLE_EQ(1000, ground.ai.GoalPoint().x);
  EXPECT_DOUBLE_EQ(2000, ground.ai.GoalPoint().y);
  EXPECT_FLOAT_EQ(0.5f, ground.ai.GoalHeading());
  FakeAircraft air;
  air.Init();
  EXPECT_EQ(STATE_STRAIGHT, air.ai.State());
}

TEST(AIPilotTest, AStateWithoutAnEntryFallsBackToStraightWithResultZero) {
  FakeAircraft a;
  a.Init();
  a.ai.EnterState(STATE_WAYPOINT, nullptr, 1);  // no flight: refused, straight
  EXPECT_EQ(STATE_STRAIGHT, a.ai.State());
  a.controls[12] = a.controls[13] = 1;  // triggers pressed
  EXPECT_EQ(0, a.ai.EnterState(STATE_DOGFIGHT, nullptr, 1));
  EXPECT_EQ(STATE_STRAIGHT, a.ai.State());
  EXPECT_EQ(0, a.controls[12] + a.controls[13]) << "outside the gun states the triggers are let go";
  EXPECT_EQ(0, a.ai.EnterState(STATE_PURSUIT, nullptr, 0));
  EXPECT_EQ(STATE_STRAIGHT, a.ai.State()) << "without the fallback nothing changes";
}

TEST(AIPilotTest, OneThinkAFrameHoweverLongTheFrameTheTimerKeepsTheRest) {
  FakeAircraft a;
  a.Init();
  const float start = a.ai.ThinkTimer();
  a.state.frameTime = 9.0f;  // more than two periods
  a.ai.Update();
  EXPECT_NEAR(start + 9.0f - a.ai.ThinkPeriod(), a.ai.ThinkTimer(), 1e-4f);
}

// The set points and limits of the edge cases: one control value each.
TEST(AIPilotTest, SetPointsAndLimits) {
  FakeAircraft a;
  a.Init();
  a.body.angularVelocity = {0.5f, 0, 0};  // pitching up
  a.ai.SetPitch(0.0f);
  EXPECT_FLOAT_EQ(-0.5f, a.Elevator()) << "SetPitch(0) at 0.5 rad/s with a rate gain of 1";
  a.body.angularVelocity = {0, 0, 0};

  a.ai.SetLoadFactor(6.0f);
  EXPECT_FLOAT_EQ(-1.0f, a.Elevator());

  struct Clamp {
    float height, rollIn, rollOut, pitchIn, pitchOut;
  } clamps[] = {{120, 2.0f, 1.5707964f, -0.5f, -0.17453292f}, {200, 2.0f, 2.0f, -0.5f, -0.5f}};
  for (const Clamp& c : clamps) {
    a.flight.heightAboveGround = c.height;
    EXPECT_FLOAT_EQ(c.rollOut, a.ai.ClampRoll(c.rollIn)) << c.height;
    EXPECT_FLOAT_EQ(c.pitchOut, a.ai.ClampPitch(c.pitchIn)) << c.height;
  }

  // Ground at 200 m, 300 m safe, sinking at 20 m/s: six seconds of descent on top.
  a.body.position.z = 700;
  a.flight.heightAboveGround = 500;
  a.body.velocity = {0, 150, -20};
  EXPECT_FLOAT_EQ(620.0f, a.ai.SafeAltitudeFloor(100.0f));
  a.body.velocity = {0, 150, 5};
  EXPECT_FLOAT_EQ(500.0f, a.ai.SafeAltitudeFloor(100.0f));
  EXPECT_FLOAT_EQ(0.6f * 10, a.ai.SkillScaled(10) - 0.075f * 10 * a.ai.Skill());
}

TEST(AIPilotTest, APushCorrectionFadesNearTheGround) {
  struct Case {
    float height, correction, change;
  } cases[] = {{100, -0.2f, 0.04f}, {600, -0.2f, 0.2f}, {100, 0.2f, -0.2f}};
  for (const Case& c : cases) {
    FakeAircraft a;
    a.Init();
    a.flight.heightAboveGround = c.height;
    a.Elevator() = 0.1f;
    AircraftAIClass& ai = a.ai;
    ai.AddPitchCorrection(c.correction);
    ai.ApplyPitchCorrection();
    EXPECT_NEAR(0.1f + c.change, a.Elevator(), 1e-6f) << c.height << " " << c.correction;
  }
}

TEST(AIPilotTest, TheHeadingSetPointNearTheGoalBanksGentlyAndSlowlyAboveTheStall) {
  struct Case {
    const char* what;
    float headingError, speed;
    bool flaps;
    float bank;  // the aileron input with roll 0, no rates and AileronDeltaRoll 1
  } cases[] = {
      {"3 degrees off: half the gain", 3 * kDeg, 150, false, 0.5f * 3 * kDeg * 2.0f},
      {"40 degrees off: at most twice the error", 40 * kDeg, 150, false, 70 * kDeg},
      {"5 m/s above the stall, flaps down", 60 * kDeg, 65, true, 15 * kDeg},
      {"below the stall", 60 * kDeg, 55, false, 10 * kDeg},
  };
  for (const Case& c : cases) {
    FakeAircraft a;
    a.Init();
    a.ai.EnterState(STATE_STRAIGHT, nullptr, 1);
    a.body.SetVelocity({0, c.speed, 0});
    if (c.flaps) a.flight.flags |= FLIGHT_FLAPS_1;
    // The rate term sees the same error as last time: none.
    a.ai.SetHeading(c.headingError);
    a.ai.SetHeading(c.headingError);
    EXPECT_NEAR(c.bank, a.Aileron(), 1e-4f) << c.what;
  }
}

TEST(AIPilotTest, ASpeedErrorInsideTheDeadBandHoldsTheCruiseThrottle) {
  FakeAircraft a;
  a.Init();
  a.ai.EnterState(STATE_STRAIGHT, nullptr, 1);
  a.body.bodyAcceleration = {0, 0.4f, 0};
  a.ai.SetSpeed(1.0f, 0);
  EXPECT_NEAR(0.6f + 2 * 0.4f * 0.05f, a.Throttle(), 1e-6f);
  a.ai.SetSpeed(10.0f, 0);
  EXPECT_NEAR(0.6f + 10 * 0.02f + 0.4f * 0.05f, a.Throttle(), 1e-6f) << "outside it the error counts";
}

TEST(AIPilotTest, InvertedLowTheGroundClearanceClimbsAtOnce) {
  FakeAircraft a(true, 700);
  a.type.dogfight[a.type.ai.maxSkill].safeAltitude = 400;
  for (DogfightDataClass& d : a.type.dogfight) d.safeAltitude = 400;
  a.Init();
  a.body.velocity = {0, 150, 0};
  EXPECT_EQ(0, a.ai.CheckGroundClearance()) << "upright, 700 m is clear of 400 m";
  a.body.SetAngles({0.0f, 0.5f, 3.1415926f});
  EXPECT_NE(0, a.ai.CheckGroundClearance()) << "inverted the safe height is doubled";
  EXPECT_EQ(STATE_CLIMB_OUT, a.ai.State());
}

TEST(AIPilotTest, OrdersAreTakenOnceAndOrderZeroAlways) {
  FakeAircraft a;
  a.Init();
  EXPECT_EQ(1, a.ai.BeginOrder(AI_ORDER_ROUTE, 0));
  EXPECT_EQ(0, a.ai.BeginOrder(AI_ORDER_ROUTE, 0));
  EXPECT_EQ(1, a.ai.BeginOrder(AI_ORDER_NONE, 0));
  EXPECT_EQ(1, a.ai.BeginOrder(AI_ORDER_NONE, 0));
  EXPECT_EQ(0, a.ai.BeginOrder(42, 0)) << "an unknown kind";
  EXPECT_EQ(0, a.ai.BeginOrder(AI_ORDER_APPROACH, 0)) << "no route records to approach";
  EXPECT_EQ(0, a.ai.BeginOrder(AI_ORDER_LAND, 0));
}

TEST(AIPilotTest, MessagesWithANullPointerAnswerZeroAndChangeNothing) {
  FakeAircraft a;
  a.Init();
  const PositionClass goal = a.ai.GoalPoint();
  const float heading = a.ai.GoalHeading(), altitude = a.ai.GoalAltitude(), speed = a.ai.GoalSpeed();
  const uint32_t flags = a.ai.Flags();
  for (int code : {3, 32, 33, 34, 35, 39, 58, 78}) {
    EXPECT_EQ(0, a.ai.HandleMessage(code, 0, 0)) << code;
  }
  EXPECT_EQ(goal.x, a.ai.GoalPoint().x);
  EXPECT_EQ(heading, a.ai.GoalHeading());
  EXPECT_EQ(altitude, a.ai.GoalAltitude());
  EXPECT_EQ(speed, a.ai.GoalSpeed());
  EXPECT_EQ(flags, a.ai.Flags());
  EXPECT_EQ(0, a.ai.HandleMessage(38, 0, 0)) << "not engaged, whatever the state";
  EXPECT_EQ(STATE_STRAIGHT, a.ai.HandleMessage(60, 0, 0));
  const float value = 123.0f;
  a.ai.HandleMessage(35, 0, reinterpret_cast<intptr_t>(&value));
  EXPECT_EQ(123.0f, a.ai.GoalSpeed());
}

TEST(AIPilotTest, ANoviceWithLightDamageTurnsForHomeAtItsNextThink) {
  FakeFlight flight;
  flight.route = {FakeFlight::Point(6, 0, 0, 1000), FakeFlight::Point(0, 0, 20000, 2000),
                  FakeFlight::Point(8, 0, 30000, 500), FakeFlight::Point(9, 0, 34000, 60)};
  FakeAircraft a;
  a.data.skill = 0;
  a.Init(&flight);
  a.state.damageState = 1;
  a.ai.ThinkNow();
  a.ai.Update();
  EXPECT_EQ(AI_ORDER_RETURN, a.ai.Order());
  EXPECT_EQ(STATE_RETURN, a.ai.State());
  EXPECT_EQ(1, flight.index) << "the last record that is no landing record";
}

// A timed point 301 s late is given up; 299 s late the pilot still flies to it.
TEST(AIPilotTest, ATimedPointFarTooLateIsSkipped) {
  FakeMission mission;
  g_ObjWorld.msn = &mission;
  struct Case {
    float late;
    int index;
  } cases[] = {{301, 2}, {299, 1}};
  for (const Case& c : cases) {
    FakeFlight flight;
    flight.route = {FakeFlight::Point(6, 0, 0, 1000), FakeFlight::Point(0, 0, 20000, 2000, 150, 10),
                    FakeFlight::Point(0, 0, 30000, 2000)};
    flight.index = 1;
    mission.time = 10 + c.late;
    FakeAircraft a;
    a.Init(&flight);
    a.ai.EnterState(STATE_WAYPOINT, nullptr, 1);
    EXPECT_EQ(c.index, flight.index) << c.late;
  }
  g_ObjWorld.msn = nullptr;
}

// Off a runway the mission answers -1: no heading. The rolls keep their own heading and the
// final flies its leg.
TEST(AIPilotTest, OffARunwayTheRollsKeepTheirHeadingAndTheFinalItsLeg) {
  FakeMission mission;
  g_ObjWorld.msn = &mission;
  FakeAircraft a(false, 0);
  a.Init();
  a.ai.EnterState(STATE_TAKEOFF_ROLL, nullptr, 1);
  EXPECT_EQ(STATE_TAKEOFF_ROLL, a.ai.State());
  EXPECT_FLOAT_EQ(0.5f, a.ai.GoalHeading()) << "the own heading";
  mission.runway = 0.5f + 3.1415927f;
  a.ai.EnterState(STATE_TAKEOFF_ROLL, nullptr, 1);
  EXPECT_NEAR(0.5f, a.ai.GoalHeading(), 1e-5f) << "a runway the other way round is turned";

  mission.runway = -1;
  FakeFlight flight;
  flight.route = {FakeFlight::Point(0, 0, 0, 2000), FakeFlight::Point(8, 10000, 0, 300),
                  FakeFlight::Point(9, 10000, 5000, 55)};
  FakeAircraft b(true, 300);
  b.Init(&flight);
  b.ai.BeginOrder(AI_ORDER_LAND, 0);
  b.ai.EnterState(STATE_FINAL, nullptr, 1);
  EXPECT_EQ(STATE_FINAL, b.ai.State());
  EXPECT_NEAR(0.0f, b.ai.GoalHeading(), 1e-5f) << "north, the line-up to touchdown leg";
  g_ObjWorld.msn = nullptr;
}

// The own aircraft's orders as the pilot gives them.
class OrdersLog final : public NullOrdersObject {
 public:
  std::vector<int> given;
  int GiveOrder(int code, int, intptr_t) override {
    given.push_back(code);
    return 1;
  }
};

// The landing roll asks for the wheel brakes at every touch: leaving the ground lets them off,
// so a bounce after the first touch must not leave the rest of the roll unbraked.
TEST(AIPilotTest, TheLandingRollSetsTheBrakesAgainAfterABounce) {
  struct OnAirfield final : NullMSN {
    int msnFindAirfieldAreaAt(const Position2Class*) override { return 0; }
  } mission;
  g_ObjWorld.msn = &mission;
  OrdersLog own;
  FakeAircraft a(false, 0);
  a.state.object = &own;
  a.type.gearContactCount = 3;
  a.Init();
  a.ai.EnterState(STATE_LANDING_ROLL, nullptr, 1);
  const auto brakesAsked = [&] { return std::count(own.given.begin(), own.given.end(), 25); };
  struct Frame {
    int wheels;
    int phase;  // after the step
    bool asked;
  } frames[] = {{2, 1, true}, {0, 1, false}, {2, 1, true}, {3, 2, true}, {0, 2, false}, {3, 2, true}};
  for (const Frame& f : frames) {
    own.given.clear();
    a.flight.wheelsOnGround = f.wheels;
    a.ai.TakeoffLanding().StepLandingRoll();
    EXPECT_EQ(f.phase, a.ai.Phase()) << f.wheels;
    EXPECT_EQ(f.asked, brakesAsked() > 0) << "wheels " << f.wheels << ", phase " << f.phase;
  }
  g_ObjWorld.msn = nullptr;
}

// Legs of no length and a standing aircraft: nothing that is not a number reaches the controls
// or the body.
TEST(AIPilotTest, TheApproachAndFinalOverLegsOfNoLengthStayFinite) {
  FakeFlight flight;
  flight.route = {FakeFlight::Point(0, 1000, 2000, 300), FakeFlight::Point(8, 1000, 2000, 300),
                  FakeFlight::Point(9, 1000, 2000, 300)};
  for (int state : {STATE_APPROACH, STATE_FINAL}) {
    FakeAircraft a(true, 300);
    a.body.position = {1000, 2000, 300};
    a.body.SetVelocity({0, 0, 0});
    a.Init(&flight);
    a.ai.BeginOrder(state == STATE_APPROACH ? AI_ORDER_APPROACH : AI_ORDER_LAND, 0);
    a.ai.EnterState(state, nullptr, 1);
    for (int i = 0; i < 30; ++i) a.ai.StepState();
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(a.controls[c])) << state << " control " << c;
    EXPECT_TRUE(std::isfinite(a.body.position.x) && std::isfinite(a.body.position.z)) << state;
    EXPECT_TRUE(std::isfinite(a.body.bodyVelocity.y)) << state;
    EXPECT_TRUE(std::isfinite(a.ai.GoalAltitude()) && std::isfinite(a.ai.GoalSpeed())) << state;
  }
}

TEST(AIPilotTest, RotationAimsAtTheAngleThenTwiceItFasterOn) {
  struct Case {
    float speed, goal;
  } cases[] = {{60, 9 * kDeg}, {60 + 9.0f / 0.4f, 18 * kDeg}, {150, 18 * kDeg}};
  for (const Case& c : cases) {
    FakeAircraft a(false, 0);
    a.Init();
    a.ai.EnterState(STATE_ROTATE, nullptr, 1);
    ASSERT_EQ(STATE_ROTATE, a.ai.State());
    a.body.SetVelocity({0, c.speed, 0});
    a.body.SetAngles({0, 0.5f, 0});
    a.ai.TakeoffLanding().StepRotate();
    EXPECT_NEAR(-c.goal * 1.5f, a.Elevator(), 1e-4f) << c.speed;
  }
}

TEST(AIPilotTest, TaxiSteersOnlyInItsSpeedBandAndLinesUpOrWaits) {
  struct Case {
    float speed, throttleBefore, throttle;
    bool steers;
  } cases[] = {{1.0f, 0.3f, 0.4f, false}, {3.0f, 0.3f, 0.3f, true}, {5.0f, 0.3f, 0.0f, true}};
  for (const Case& c : cases) {
    FakeAircraft a(false, 0);
    a.Init();
    const PositionClass goal{1500, 2500, 0};
    a.ai.HandleMessage(32, 0, reinterpret_cast<intptr_t>(&goal));
    a.body.SetBodyVelocity({0, c.speed, 0});
    a.Throttle() = c.throttleBefore;
    a.ai.TakeoffLanding().StepTaxi();
    EXPECT_FLOAT_EQ(c.throttle, a.Throttle()) << c.speed;
    EXPECT_EQ(c.steers, a.Rudder() != 0.0f) << c.speed;
  }
  FakeAircraft a(false, 0);
  a.Init();
  a.ai.EnterState(STATE_LINE_UP, nullptr, 1);
  a.body.SetAngles({0, 0.5f + 0.1f * kDeg, 0});
  a.ai.TakeoffLanding().StepLineUp();
  EXPECT_EQ(STATE_PARKED, a.ai.State()) << "aligned without clearance it waits";
}

// On a deck the pilot is launched by its catapult: ready with request 1 for its spot, the
// shuttle's push on the whole mass along the deck's world acceleration, the deck's heading,
// and once the catapult returns and the aircraft is clear of the deck, the spot given back.
TEST(AIPilotTest, OnADeckTheCatapultLaunchesItAndItsSpotIsGivenBack) {
  FakeDeck deck;
  DeckWorld world(&deck);
  g_ObjWorld.wld = &world;
  FakeFlight flight;
  flight.route = {FakeFlight::Point(0, 1000, 2000, 20), FakeFlight::Point(0, 1000, 30000, 3000)};
  FakeAircraft a(false, 20);
  a.state.massSum = 10000.0f;
  a.Init(&flight);
  ASSERT_EQ(STATE_PARKED, a.ai.State());
  a.ai.EnterState(STATE_TAKEOFF_ROLL, nullptr, 1);
  ASSERT_EQ(STATE_CATAPULT, a.ai.State()) << "a deck with a spot never rolls";
  ASSERT_EQ(SHIP_CMD_READY_CATAPULT, deck.codes.back());
  EXPECT_EQ(2, deck.catapults.back());
  EXPECT_EQ(1, deck.requests.back()) << "launch after the deck's wait";

  deck.state = 1;
  a.ai.TakeoffLanding().StepCatapult();
  EXPECT_EQ(SHIP_CMD_CATAPULT_STATE, deck.codes.back());
  EXPECT_EQ(2, deck.catapults.back());
  EXPECT_FLOAT_EQ(0.0f, a.body.bodyForce.y) << "no push while the catapult waits";
  // A think on the deck that falls back to parking keeps the catapult and asks for no spot.
  const size_t asked = deck.codes.size();
  a.ai.EnterState(STATE_PARKED, nullptr, 1);
  EXPECT_EQ(STATE_CATAPULT, a.ai.State());
  EXPECT_EQ(asked, deck.codes.size());

  deck.state = 2;
  deck.heading = 0.0f;  // north, the world's y axis
  deck.acceleration[1] = 22.4f;
  a.body.bodyForce = {0, 0, 0};
  a.ai.TakeoffLanding().StepCatapult();
  EXPECT_EQ(SHIP_CMD_CATAPULT_PUSH, deck.codes.back());
  EXPECT_NEAR(0.0f, a.body.angles.y, 1e-6f) << "the deck's launch heading";
  EXPECT_NEAR(1.1f * 10000.0f * 22.4f, a.body.bodyForce.y, 1.0f);
  EXPECT_NEAR(0.0f, a.body.bodyForce.x, 1.0f);

  deck.state = 3;
  a.flight.heightAboveGround = 25;  // off the deck's end, above the sea
  a.ai.TakeoffLanding().StepCatapult();
  EXPECT_EQ(STATE_WAYPOINT, a.ai.State());
  EXPECT_EQ(SHIP_CMD_RELEASE_CATAPULT, deck.codes.back());
  EXPECT_EQ(2, deck.catapults.back());
  g_ObjWorld.wld = nullptr;
}

// Stall recovery (stall speed 60 m/s, recovery pitch -10 degrees): the nose is pushed hard while
// above the recovery pitch and eased up gently below it, at idle; the state is left only once the
// wing flies and the speed reaches 1.02 times the stall speed; after 30 s the pilot gives up.
TEST(AIPilotTest, AStallRecoveryPushesAtIdleUntilTheWingFliesAndGivesUpAfter30s) {
  struct Case {
    const char* name;
    float pitch, speed, stall;
    bool recovered;
    float elevator;  // after the step, before the limits (push is positive)
  } cases[] = {
      {"level, slow and stalled: full push", 0.0f, 55, 0.5f, false, 1.0f},
      {"below the recovery pitch: a gentle pull", -20 * kDeg, 55, 0.5f, false, -10 * kDeg * 1.5f},
      {"fast enough but the wing still stalled", -20 * kDeg, 70, 0.1f, false, -10 * kDeg * 1.5f},
      {"at the stall speed itself", -20 * kDeg, 60.5f, 0.0f, false, -10 * kDeg * 1.5f},
      {"1.02 times the stall speed, the wing flying", -20 * kDeg, 61.5f, 0.0f, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAircraft a;
    a.Init();
    a.body.SetAngles({c.pitch, 0.5f, 0.0f});
    a.body.SetVelocity({0, c.speed, 0});
    a.flight.stallValue = c.stall;
    a.Throttle() = 1.0f;
    ASSERT_EQ(1, a.ai.EnterState(STATE_STALL_RECOVERY, nullptr, 0));
    a.ai.StepState();
    EXPECT_EQ(c.recovered, a.ai.State() != STATE_STALL_RECOVERY);
    if (c.recovered) continue;
    EXPECT_NEAR(c.elevator, a.Elevator(), 1e-4f);
    EXPECT_FLOAT_EQ(0.0f, a.Throttle()) << "the recovery flies at idle";
  }
  FakeAircraft a;
  a.Init();
  a.body.SetVelocity({0, 55, 0});
  a.flight.stallValue = 0.5f;
  a.ai.EnterState(STATE_STALL_RECOVERY, nullptr, 0);
  a.state.frameTime = 1.0f;
  for (int s = 0; s < 30; ++s) a.ai.StepState();
  EXPECT_FALSE(a.flight.flags & FLIGHT_PILOT_KILLED) << "30 s are allowed";
  a.ai.StepState();
  EXPECT_TRUE(a.flight.flags & FLIGHT_PILOT_KILLED) << "the pilot gives up past 30 s";
}

namespace {

// A mission that hears the radio: the player's side for the relation, and a plain message
// refused when told to (a suppressed chatter line).
class RadioMission final : public NullMSN {
 public:
  int relation = 1, accept = 1;
  std::vector<std::string> radio;
  int msnGetRelationToPlayer(BaseObjectClass*) override { return relation; }
  int msnPlayRadioMessage(int sender, int receiver, int message, const MissionEventRecord*) override {
    radio.push_back("radio " + std::to_string(sender) + " " + std::to_string(receiver) + " " + std::to_string(message));
    return accept;
  }
  int msnPlayFriendlyRadioMessage(int sender, int receiver, int message) override {
    radio.push_back("friendly " + std::to_string(sender) + " " + std::to_string(receiver) + " " + std::to_string(message));
    return 1;
  }
};

// Puts the pilot in a state without its entry's conditions (a target to attack, a runway).
struct StateAccess : AircraftAIClass {
  static void Set(AircraftAIClass& ai, int state) { ai.*(&StateAccess::m_State) = state; }
};

// A radio-carrying fake with an object of its own (id 7), guns and missiles aboard.
struct RadioAircraft : FakeAircraft {
  NullOrdersObject self;
  RadioAircraft() {
    self.SetID(7);
    state.object = &self;
    type.typeFlags |= TYPE_HAS_RADIO;
    flight.flags |= FLIGHT_FIXED_GUNS;
    flight.weaponWord = CAPABILITY_GUNS | CAPABILITY_RADAR_MISSILES;
    Init();
  }
};

}  // namespace

// The last round or the last missile gone: one call, in the attack that used them up, the
// friendly form when the plain one is suppressed; outside that attack the call is dropped.
TEST(AIPilotTest, GunsEmptyAndMissilesGoneAreCalledOnceInTheirAttack) {
  RadioMission mission;
  g_ObjWorld.msn = &mission;
  const struct {
    const char* name;
    int state;
    uint32_t left;  // the weapon word once spent
    int accept;
    std::vector<std::string> heard;
  } cases[] = {
      {"guns in a gun attack", STATE_GUN_ATTACK, CAPABILITY_RADAR_MISSILES, 1, {"radio 7 -1 85"}},
      {"guns strafing, suppressed", STATE_STRAFE_RUN, CAPABILITY_RADAR_MISSILES, 0, {"radio 7 -1 85", "friendly 7 -1 60"}},
      {"missiles in a radar-missile attack", STATE_RADAR_MISSILE_ATTACK, CAPABILITY_GUNS, 1, {"radio 7 -1 84"}},
      {"both gone in a gun attack", STATE_GUN_ATTACK, 0, 1, {"radio 7 -1 85", "radio 7 -1 84"}},
      {"guns gone flying straight", STATE_STRAIGHT, CAPABILITY_RADAR_MISSILES, 1, {}},
  };
  for (const auto& c : cases) {
    RadioAircraft a;
    mission.radio.clear();
    mission.accept = c.accept;
    a.ai.Update();
    EXPECT_TRUE(mission.radio.empty()) << c.name << ": nothing spent yet";
    StateAccess::Set(a.ai, c.state);
    a.flight.weaponWord = c.left;
    a.ai.Update();
    a.ai.Update();
    EXPECT_EQ(c.heard, mission.radio) << c.name;
    // Dropped outside the attack: it does not come back in the next one.
    StateAccess::Set(a.ai, STATE_GUN_ATTACK);
    a.ai.Update();
    EXPECT_EQ(c.heard, mission.radio) << c.name << ", later";
  }
  g_ObjWorld.msn = nullptr;
}

// The reports the aircraft asks for: each once, only from the player's side, the low-fuel one
// not while on the ground or landing.
TEST(AIPilotTest, TheRadarWarningAndLowFuelReportsPlayOnceFromThePlayersSide) {
  RadioMission mission;
  g_ObjWorld.msn = &mission;
  const struct {
    const char* name;
    int message, state, relation;
    std::vector<std::string> heard;
  } cases[] = {
      {"radar warning", RADIO_RADAR_WARNING_REPORT, STATE_STRAIGHT, 1, {"friendly 7 -1 48"}},
      {"low fuel", RADIO_LOW_FUEL_REPORT, STATE_STRAIGHT, 1, {"friendly 7 -1 61"}},
      {"low fuel on final", RADIO_LOW_FUEL_REPORT, STATE_FINAL, 1, {}},
      {"the other side", RADIO_RADAR_WARNING_REPORT, STATE_STRAIGHT, 0, {}},
      {"no such report", 49, STATE_STRAIGHT, 1, {}},
  };
  for (const auto& c : cases) {
    RadioAircraft a;
    mission.radio.clear();
    mission.relation = c.relation;
    StateAccess::Set(a.ai, c.state);
    a.ai.PlayReport(c.message);
    a.ai.PlayReport(c.message);
    EXPECT_EQ(c.heard, mission.radio) << c.name;
  }
  g_ObjWorld.msn = nullptr;
}
