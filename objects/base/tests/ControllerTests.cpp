// The controller base on stand-in objects behind a fake object manager, with the real RND.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include <limits>
#include <map>

#include "NullFakes.h"
#include "ObjectAIClass.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "TestTargets.h"
#include "core/CoreServices.h"

namespace {

class FakeOBJ final : public NullOBJ {
 public:
  BaseObjectClass* objGetObject(int id) override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
  }
  std::map<int, BaseObjectClass*> objects;
};

class CountingAI final : public ObjectAIClass {
 public:
  void Think() override { ++thinks; }
  void AfterUpdate() override { ++afters; }
  float Timer() const { return m_ThinkTimer; }
  float Period() const { return m_ThinkPeriod; }
  int thinks = 0, afters = 0;
};

class Creator final : public ObjectCreatorDataClass {
 public:
  float GetThinkPeriod() override { return 0.5f; }
  int GetDataValue() override { return 42; }
};

// An owner with a rigid body at the origin facing north.
struct Owner {
  Owner() {
    std::memset(&state, 0, sizeof state);
    state.body = &body;
    state.object = &self;
    state.frameTime = 0.1f;
  }
  RigidBodyClass body;
  FakeTargetObject self;
  ObjectStateBlock state;
};

constexpr int kAir = 0x1, kGround = 0x2, kDetected = 0x8;

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    g_ObjWorld = {};
    g_ObjWorld.obj = &obj;
    g_ObjWorld.gravity = 9.81f;
    g_ObjWorld.flags.air = kAir;
    g_ObjWorld.flags.ground = kGround;
    g_ObjWorld.flags.detected = kDetected;
  }
  void TearDown() override {
    g_ObjWorld = {};
    coreShutdown(core);
  }
  FakeTargetObject* Add(int id, int flags = kAir) {
    auto* o = new FakeTargetObject;
    o->SetID(id);
    o->SetFlags(flags);
    owned.emplace_back(o);
    obj.objects[id] = o;
    return o;
  }
  CoreServices core;
  FakeOBJ obj;
  std::vector<std::unique_ptr<FakeTargetObject>> owned;
};

TEST_F(ControllerTest, ThinksOncePerPeriodWithARandomPhase) {
  Owner a, b;
  CountingAI ai1, ai2;
  EXPECT_EQ(0, ai1.IsActive());
  ai1.Init(&a.state, nullptr);
  ai2.Init(&b.state, nullptr);
  EXPECT_EQ(1, ai1.IsActive());
  EXPECT_FLOAT_EQ(4.0f, ai1.Period());
  EXPECT_EQ(1, ai1.GetDataValue());
  EXPECT_NE(ai1.Timer(), ai2.Timer());
  int first1 = -1, first2 = -1;
  for (int step = 0; step < 200; ++step) {
    ai1.Update();
    ai2.Update();
    if (first1 < 0 && ai1.thinks) first1 = step;
    if (first2 < 0 && ai2.thinks) first2 = step;
  }
  EXPECT_NE(first1, first2) << "created together, they think at different steps";
  EXPECT_EQ(200, ai1.afters);
  EXPECT_NEAR(5, ai1.thinks, 1);  // 20 s at one think per 4 s

  // A step longer than the period thinks once and keeps the excess.
  float before = ai1.Timer();
  int thinks = ai1.thinks;
  a.state.frameTime = 10.0f;
  ai1.Update();
  EXPECT_EQ(thinks + 1, ai1.thinks);
  EXPECT_FLOAT_EQ(before + 6.0f, ai1.Timer());
  // Inactive: links are still checked, nothing else.
  a.state.frameTime = 0.1f;
  ai1.SetActive(0);
  int afters = ai1.afters;
  ai1.Update();
  EXPECT_EQ(afters, ai1.afters);
  ai1.SetActive(1);
  // ThinkNow: the next step thinks.
  ai1.Update();
  thinks = ai1.thinks;
  ai1.RequestThink();
  ai1.Update();
  EXPECT_EQ(thinks + 1, ai1.thinks);
}

TEST_F(ControllerTest, CreatorDataGivesPeriodAndValue) {
  Owner a;
  Creator creator;
  a.state.creatorData = &creator;
  CountingAI ai;
  ai.Init(&a.state, nullptr);
  EXPECT_FLOAT_EQ(0.5f, ai.Period());
  EXPECT_EQ(42, ai.GetDataValue());
  EXPECT_GE(ai.Timer(), 0.0f);
  EXPECT_LE(ai.Timer(), 0.5f);
}

TEST_F(ControllerTest, TargetSlotsAndLinks) {
  Owner a;
  CountingAI ai;
  ai.Init(&a.state, nullptr);
  FakeTargetObject* t = Add(3);
  FakeTargetObject* gone = Add(4);
  gone->SetActive(0);
  EXPECT_EQ(0, ai.SetTarget(4));
  EXPECT_EQ(0, ai.SetTarget(99));
  EXPECT_EQ(1, ai.SetTarget(3));
  EXPECT_EQ(3, ai.GetTargetID());
  EXPECT_EQ(kAir | kDetected, t->GetFlags()) << "a chosen target is marked detected";
  EXPECT_EQ(0, ai.AssignTarget(3));
  EXPECT_EQ(0, ai.SetTarget(-1));
  EXPECT_EQ(-1, ai.GetTargetID());
  EXPECT_EQ(1, ai.AssignTarget(3));
  EXPECT_EQ(1, ai.SetThreat(3));
  EXPECT_EQ(kAir | kDetected, t->GetFlags());
  // Objects that go away are dropped at the next step.
  t->SetActive(0);
  ai.Update();
  EXPECT_EQ(-1, ai.GetTargetID());
  EXPECT_EQ(-1, ai.GetThreatID());

  // Links: a leader without orders is not kept; routes come from the leader or commander.
  FakeTargetObject* commander = Add(10);
  commander->waypointCount = 3;
  commander->waypoint = {100, 200, 300};
  FakeTargetObject* leader = Add(11);
  FakeTargetObject* mute = Add(12);
  mute->hasOrders = 0;
  CountingAI led;
  led.Init(&a.state, commander);
  EXPECT_EQ(3, led.GetWaypointCount());
  led.SetLinkedObject(12);
  EXPECT_EQ(-1, led.GetLinkedObjectID());
  led.SetCurrentWaypoint(2);
  EXPECT_EQ(2, led.GetCurrentWaypoint());
  PositionClass p{};
  EXPECT_EQ(1, led.GetCurrentWaypointPosition(&p));
  EXPECT_DOUBLE_EQ(102.0, p.x);
  led.SetLinkedObject(11);
  EXPECT_EQ(11, led.GetLinkedObjectID());
  led.SetCurrentWaypoint(1);
  EXPECT_EQ(1, leader->currentWaypoint) << "passed to the leader";
  EXPECT_EQ(1, led.GetCurrentWaypoint());
  commander->SetActive(0);
  leader->SetActive(0);
  led.Update();
  EXPECT_EQ(-1, led.GetLinkedObjectID());
  EXPECT_EQ(0, led.GetWaypointCount());
  EXPECT_EQ(-1, led.GetWaypoint(0, reinterpret_cast<void**>(&p)));
  EXPECT_EQ(0, led.GetCurrentWaypointPosition(&p));
  EXPECT_EQ(2, led.GetCurrentWaypoint()) << "the local index is back";
}

TEST_F(ControllerTest, ScoresAndThreatChoice) {
  Owner a;
  CountingAI ai;
  ai.Init(&a.state, nullptr);
  ai.RaiseEngageRange(1e6f);
  // Ahead at 500 m flying away: 75 + 100 + 50.
  FakeTargetObject* ahead = Add(1);
  ahead->position = {0, 500, 0};
  EXPECT_EQ(225, ai.GetTargetScoreByID(1));
  // Abeam to the east flying toward us: 75 for range, 0 for our aspect, -50 for its own.
  FakeTargetObject* abeam = Add(2, kGround);
  abeam->position = {500, 0, 0};
  abeam->orientation.row[1] = {-1, 0, 0};
  EXPECT_EQ(75, ai.GetTargetScoreByID(2)) << "ground: range and own aspect only";
  abeam->SetFlags(kAir);
  EXPECT_EQ(25, ai.GetTargetScoreByID(2));
  abeam->SetFlags(0);
  EXPECT_EQ(0, ai.GetTargetScoreByID(2)) << "neither air nor ground";
  EXPECT_EQ(0, ai.GetTargetScoreByID(-1));

  // Threats by their own range: behind us at 1000 m, pointing at us, R^2 = 4e6.
  FakeTargetObject* behind = Add(5);
  behind->position = {0, -1000, 0};
  behind->engageRange = 4e6f;
  EXPECT_EQ(75 + 50 + 100, ai.GetThreatScoreByID(5));
  FakeTargetObject* twin = Add(6);
  twin->position = {0, -1000, 0};
  twin->engageRange = 4e6f;
  EXPECT_EQ(1, ai.ChangeThreat(5, 0));
  EXPECT_EQ(0, ai.ChangeThreat(6, 0)) << "an equal score does not switch";
  EXPECT_EQ(5, ai.GetThreatID());
  EXPECT_EQ(1, ai.ChangeThreat(6, 1));
  EXPECT_EQ(6, ai.GetThreatID());
  EXPECT_EQ(0, ai.ChangeThreat(6, 1));

  // No engagement range, or far beyond it: the lowest integer, with no wrap-around.
  FakeTargetObject* blind = Add(7);
  blind->position = {0, 1000, 0};
  blind->orientation.row[1] = {0, 1, 0};
  const int lowest = std::numeric_limits<int>::min();
  EXPECT_EQ(lowest, ai.GetThreatScoreByID(7));
  CountingAI shortRange;
  shortRange.Init(&a.state, nullptr);
  shortRange.RaiseEngageRange(4.0f);
  FakeTargetObject* far = Add(8);
  far->position = {0, -1e9, 0};
  EXPECT_EQ(lowest, shortRange.GetTargetScoreByID(8));
}

TEST_F(ControllerTest, EngageRangeKeepsTheLargerValue) {
  Owner a;
  CountingAI ai;
  ai.Init(&a.state, nullptr);
  FakeTargetObject* t = Add(1);
  t->position = {300, 400, 0};
  ai.RaiseEngageRange(0.5f);
  EXPECT_FLOAT_EQ(0.5f, ai.GetEngageRange());
  EXPECT_FLOAT_EQ(0.0f, ai.GetRangeFraction(t)) << "a range of 1 or less gives no fraction";
  ai.RaiseEngageRange(1e6f);
  ai.RaiseEngageRange(10.0f);
  EXPECT_FLOAT_EQ(1e6f, ai.GetEngageRange());
  EXPECT_FLOAT_EQ(0.25f, ai.GetRangeFraction(t));
  ai.RaiseSecondRange(3.0f);
  ai.RaiseSecondRange(2.0f);
  EXPECT_FLOAT_EQ(3.0f, ai.GetSecondRange());
}

TEST_F(ControllerTest, AimPointsAndBearings) {
  Owner a;
  a.body.position = {1000, 2000, 100};
  CountingAI ai;
  ai.Init(&a.state, nullptr);
  FakeTargetObject* t = Add(1);
  t->position = {1600, 2800, 100};  // 1000 m away
  t->velocity = {10, 0, 5};
  t->orientation.row[2] = {0, 0.6f, 0.8f};
  const float k = 1.0f / 500.0f, g = 9.81f;  // t = 2 s
  VectorClass out{};
  ai.GetBallisticAimPointToObject(&out, t, k);
  EXPECT_FLOAT_EQ(600.0f, out.x);
  EXPECT_NEAR(0.5f * g * 4.0f, out.z, 1e-4f);
  ai.GetLeadAimPoint(&out, t, k, 0.5f, 0.01f);
  EXPECT_NEAR(600.0f + 10.0f * 0.5f * 2.0f, out.x, 1e-3f);
  EXPECT_NEAR(1000.0f * 0.01f + 0.5f * g * 4.0f + 5.0f * 0.5f * 2.0f, out.z, 1e-3f);
  ai.GetLeadAimPoint(&out, t, k, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(600.0f, out.x) << "no lead";
  ai.GetManeuverLeadAimPoint(&out, t, k, 3.0f);
  float fall = 0.5f * g * 4.0f;
  EXPECT_NEAR(620.0f, out.x, 1e-3f);
  EXPECT_NEAR(800.0f + 2.0f * fall * 0.6f, out.y, 1e-3f);
  EXPECT_NEAR(10.0f + fall + 2.0f * fall * 0.8f, out.z, 1e-3f);
  EXPECT_NEAR(std::atan2(600.0, 800.0), ai.GetBearingToObject(t), 1e-6);
  EXPECT_EQ(0.0f, ai.GetBearingToObject(nullptr));
  PositionClass east{2000, 2000, 0};
  EXPECT_NEAR(M_PI / 2, ai.GetBearingToPoint(&east), 1e-6);
  ai.GetRelativePositionOfObject(&out, t);
  EXPECT_FLOAT_EQ(800.0f, out.y);
}

// The intercept time from the quadratic solved here in double precision, capped as the
// controller caps it; the bearing then points at where the target will be.
TEST_F(ControllerTest, InterceptBearingAgainstAnIndependentSolution) {
  struct Case {
    double rx, ry, vx, vy, vz, speed;
  } cases[] = {
      {0, 5000, 200, 0, 0, 300},      // crossing ahead
      {3000, 4000, -100, -50, 10, 250},
      {-2000, 1000, 0, 150, 0, 400},  // running away north
      {1000, 0, 0, 0, 0, 200},        // standing still: straight at it
      {0, 2000, 300, 0, 0, 100},      // faster than us: a raised to 1, capped by tmax
      {500, 500, 80, -80, 0, 0.5},    // hardly moving: tmax is the plain length
  };
  Owner a;
  a.body.position = {10000, -3000, 500};
  CountingAI ai;
  ai.Init(&a.state, nullptr);
  FakeTargetObject* t = Add(1);
  for (const Case& c : cases) {
    t->position = {a.body.position.x + c.rx, a.body.position.y + c.ry, 900};
    t->velocity = {float(c.vx), float(c.vy), float(c.vz)};
    a.state.forwardSpeed = float(c.speed);
    double A = c.speed * c.speed - (c.vx * c.vx + c.vy * c.vy + c.vz * c.vz);
    if (A <= 1) A = 1;
    double B = c.rx * c.vx + c.ry * c.vy, r2 = c.rx * c.rx + c.ry * c.ry;
    double time = (B + std::sqrt(B * B + A * r2)) / A;  // the positive root
    double big = std::max(std::fabs(c.rx), std::fabs(c.ry)), small = std::min(std::fabs(c.rx), std::fabs(c.ry));
    double tmax = small < 1.1920929e-7 ? big : 0.96 * big + 0.4 * small;
    if (c.speed > 1) tmax /= c.speed;
    bool capped = time > tmax;
    time = std::min(time, tmax);
    double expected = std::atan2(c.rx + time * c.vx, c.ry + time * c.vy);
    EXPECT_NEAR(expected, ai.GetInterceptBearing(t), 1e-4) << c.rx << "," << c.ry;
    if (!capped) {
      // The owner flying that bearing for that time meets the target.
      double px = c.rx + time * c.vx, py = c.ry + time * c.vy;
      EXPECT_NEAR(c.speed * time, std::hypot(px, py), 1e-3 * c.speed * time + 1e-3);
    }
  }
  // The offset form aims at a point beside the target.
  t->position = {a.body.position.x, a.body.position.y + 1000, 0};
  t->velocity = {0, 0, 0};
  const float side[2] = {1000.0f, 0.0f};
  EXPECT_NEAR(M_PI / 4, ai.GetInterceptBearingWithOffset(t, side), 1e-5);
  // On top of the target there is no real root: the plain bearing (0).
  t->position = a.body.position;
  EXPECT_EQ(0.0f, ai.GetInterceptBearing(t));
  EXPECT_EQ(0.0f, ai.GetInterceptBearing(nullptr));
}

TEST_F(ControllerTest, StateFlagsAndChances) {
  Owner a;
  CountingAI ai;
  ai.Init(&a.state, nullptr);
  EXPECT_EQ(0x5, ai.AddStateFlags(0x5));
  EXPECT_EQ(~0x1, ai.ClearStateFlags(0x1));
  EXPECT_EQ(0x4, ai.GetStateFlags());
  EXPECT_EQ(-1, ai.GiveOrder(3, 4));
  EXPECT_EQ(-1, ai.SendMessage(1, 2, 3));
  EXPECT_EQ(1, ai.RollChance(100, 0));
  EXPECT_EQ(0, ai.RollSecondChance(0, 0));
  int hits = 0;
  for (int i = 0; i < 1000; ++i) hits += ai.RollChance(30, 0);
  EXPECT_NEAR(310, hits, 60);
}

}  // namespace
