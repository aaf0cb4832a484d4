// The AI pilot's targeting and engagement decisions on the small fake aircraft, with Testbody
// aircraft of two sides in the real Entityhub and Globe and a scripted random-number source:
// the target search's scores and limits, the player's selection and its announcement, the
// engagement's range gate, validity, defensive choices and gun latch, the gun bursts' pauses and
// the missile launch rule.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "AIFakeAircraft.h"
#include "NullOrdersObject.h"
#include "AircraftModule.h"
#include "Commands.h"
#include "ObjectWorld.h"
#include "TwoSidedBodies.h"
#include "Shell.h"
#include "WeaponWorld.h"
#include "ai/AIShared.h"
#include "interfaces/msg.h"
#include "interfaces/txt.h"
#include "interfaces/weapons.h"

namespace {

using aitest::FakeAircraft;
using weapontest::WeaponWorld;

constexpr float kDeg = 0.017453292f;

class RecordingMSG final : public NullMSG {
 public:
  void msgAddMessage(const char* format, ...) override {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lines.push_back(text);
  }
  std::vector<std::string> lines;
};

class OneText final : public NullTXT {
 public:
  const char* txtGetTextByIndex(const char*, int index) override { return index == 0 ? text.c_str() : nullptr; }
  std::string text = "Target: %s";
};

class AIEngageTest : public TwoSidedBodiesTest {
 protected:
  void SetUp() override {
    TwoSidedBodiesTest::SetUp();
    ownId = Body(base, w.Flag("AIR"), 8000.0f);
    a.state.object = w.obj->objGetObject(ownId);
    a.body.position = base;
    a.body.SetAngles({0.0f, 0.0f, 0.0f});
    a.body.SetVelocity({0, 200, 0});
    a.flight.heightAboveGround = 3000.0f;
    a.type.ai.maxPitchCombat = 30 * kDeg;
    a.type.ai.maxRollCombat = 80 * kDeg;
    for (DogfightDataClass& d : a.type.dogfight) {
      d.lookoutCosine = std::cos(60 * kDeg);
      d.defensiveCosine = std::cos(45 * kDeg);
      d.maxCannonRangeSquared = 1000.0f * 1000.0f;
      d.optimalCannonRangeSquared = 400.0f * 400.0f;
      d.minCannonRangeSquared = 100.0f * 100.0f;
      d.cannonFireCosine = std::cos(5 * kDeg);
      d.maxRollForGunAttack = 60 * kDeg;
      d.shortBurst = 0.5f;
      d.longBurst = 2.0f;
      d.maxRudderForGunAttack = 1.0f;
    }
  }
  void TearDown() override {
    TwoSidedBodiesTest::TearDown();
    g_ObjWorld.targeting = 2;
  }

  // An enemy east and north of the own aircraft, at its height.
  int Enemy(double east, double north, float visible = 8000.0f) {
    return Body({base.x + east, base.y + north, base.z}, EnemyFlags(), visible);
  }
  void Damage(int id, int state) { w.Interface<ObjectDamageClass>(id, OBJECT_KIND_DAMAGE)->SetDamageState(state); }
  // The own aircraft's pilot, airborne with the given skill and weapons.
  void Init(int skill, uint32_t weapons) {
    a.data.skill = skill;
    a.Init();
    a.flight.weaponWord = weapons;
  }

  int ownId = -1;
  FakeAircraft a;
};

// With the real missile module: a missile to beam.
class AIBeamTest : public AIEngageTest {
 protected:
  std::vector<std::string> Modules() const override { return {"Testbody", "Rocketunit.dll"}; }
  // A sample Dart 2 km behind the own aircraft, off its rail and guiding on the own aircraft.
  int Missile(int launcher) {
    void* list = nullptr;
    w.obj->objGetTypeList(w.obj->objGetClassID("Rocketunit"), &list);
    MissileCreationRecord r{};
    r.typeIndex = list ? static_cast<RocketunitTypeListClass*>(list)->FindIndex("Dart") : -1;
    r.modelId = -1;
    r.launcherId = launcher;
    r.position[0] = base.x;
    r.position[1] = base.y - 2000.0;
    r.position[2] = base.z;
    r.bodyVelocity[1] = 300.0f;
    const int id = w.Create("Rocketunit", "MissileGroup", &r);
    if (id == -1) return id;
    auto* mount = w.Interface<ObjectMountClass>(id, OBJECT_KIND_MOUNT);
    mount->SetCarrier(w.obj->objGetObject(launcher));
    mount->SetMounted(1);
    Guidance(id)->SetTarget(ownId);
    mount->SetMounted(0);
    return id;
  }
  WeaponGuidanceClass* Guidance(int id) { return w.Interface<WeaponGuidanceClass>(id, OBJECT_KIND_WEAPON); }
};

// The player's selections, their announcements caught.
class AIAnnounceTest : public AIEngageTest {
 protected:
  void SetUp() override {
    AIEngageTest::SetUp();
    g_ObjWorld.msg = &msg;
    savedTxt = g_Jetbody.txt;
    g_Jetbody.txt = &txt;
  }
  void TearDown() override {
    g_ObjWorld.msg = nullptr;
    g_Jetbody.txt = savedTxt;
    AIEngageTest::TearDown();
  }
  RecordingMSG msg;
  OneText txt;
  TXTInterface* savedTxt = nullptr;
};

}  // namespace

// ---- the searches -------------------------------------------------------------------------------------

TEST_F(AIEngageTest, TheSearchPrefersTheEnemyAheadAndSkipsWhatItCannotSeeDisabledFriendsAndItself) {
  Init(2, 0x1);
  const int behind = Enemy(0, -2000);           // (-1 + 3) 25 + 75 = 125
  const int ahead = Enemy(0, 3000);             // (1 + 3) 25 + 43.75 = 143.75
  const int unseen = Enemy(0, 1000, 500.0f);    // beyond what it shows
  const int disabled = Enemy(100, 1500);
  Damage(disabled, 3);
  Body({base.x, base.y + 800, base.z}, w.Flag("AIR") | w.Flag("TARGETABLE"), 8000.0f);  // a friend
  a.ai.TargetSearch().FindTarget();
  EXPECT_EQ(ahead, a.ai.GetTargetID());
  (void)behind;
  (void)unseen;
  // Alone behind, the one behind is found; past its signature range nothing is.
  Damage(ahead, 3);
  a.ai.SetTarget(-1);
  a.ai.TargetSearch().FindTarget();
  EXPECT_EQ(behind, a.ai.GetTargetID());
  Damage(behind, 4);
  a.ai.SetTarget(-1);
  a.ai.TargetSearch().FindTarget();
  EXPECT_EQ(-1, a.ai.GetTargetID()) << "only the unseen and the disabled are left";
}

TEST_F(AIEngageTest, ALiveAirTargetIsAliveUndamagedEnoughAndInTheAir) {
  Init(2, 0x1);
  const int e = Enemy(0, 3000);
  BaseObjectClass* o = w.obj->objGetObject(e);
  EXPECT_EQ(1, a.ai.IsLiveAirTarget(o));
  Damage(e, 3);
  EXPECT_EQ(1, a.ai.IsLiveAirTarget(o)) << "disabled is still a target to escort or fight";
  Damage(e, 4);
  EXPECT_EQ(0, a.ai.IsLiveAirTarget(o));
  EXPECT_EQ(0, a.ai.IsLiveAirTarget(nullptr));
  const int ground = Body({base.x, base.y + 100, base.z}, w.Flag("GROUND"), 100.0f);
  EXPECT_EQ(0, a.ai.IsLiveAirTarget(w.obj->objGetObject(ground)));
}

TEST_F(AIAnnounceTest, ThePlayersSelectionTakesTheEnemyNearestTheNoseCyclesAndAnnouncesItWithText0) {
  Init(2, 0x1);
  a.state.status |= STATUS_PLAYER;
  const int offAxis = Enemy(3000 * std::tan(8 * kDeg), 3000);   // 8 degrees off, nearer
  const int onAxis = Enemy(6000 * std::tan(1 * kDeg), 6000);    // 1 degree off, farther
  Enemy(3000, 0);                                               // abeam: outside the 10 degree view
  a.ai.TargetSearch().SelectAirTarget(0, 0, 1);
  EXPECT_EQ(onAxis, a.ai.GetTargetID());
  ASSERT_EQ(1u, msg.lines.size());
  EXPECT_EQ("Target: ", msg.lines[0].substr(0, 8));
  // The next press steps on to the next enemy in the manager's order, and again round.
  std::vector<int> seen{a.ai.GetTargetID()};
  for (int i = 0; i < 3; ++i) {
    a.ai.TargetSearch().SelectAirTarget(0, 0, 1);
    seen.push_back(a.ai.GetTargetID());
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_EQ(seen[0], seen[3]) << "three enemies, then round again";
  EXPECT_NE(std::find(seen.begin(), seen.end(), offAxis), seen.end());
  EXPECT_EQ(4u, msg.lines.size()) << "each new target announced once";
  // A text whose conversions are not one string is shown as it stands, never formatted.
  txt.text = "%d%n targets";
  a.ai.SelectTarget(offAxis == a.ai.GetTargetID() ? onAxis : offAxis);
  EXPECT_EQ("%d%n targets", msg.lines.back());
}

namespace {

// A flight with a mission target that names an object by it for a member, and what the member
// looked like when it asked.
class ObjectiveFlight final : public NullOrdersObject {
 public:
  int OrdersReserved13() override { return objective; }
  int GiveOrder(int code, int member, intptr_t) override {
    if (code != 59) return 0;
    askedBy = member;
    if (BaseObjectClass* o = g_ObjWorld.obj->objGetObject(member)) memberFlags = o->GetFlags();
    return named;
  }
  using ObjectOrdersClass::GiveOrder;
  int objective = -1, named = -1, askedBy = -1, memberFlags = 0;
};

}  // namespace

// The player's ground-target keys with a mission target standing: the first press takes the
// mission target (announced), the next an object by it that the flight names, asked as if the
// player were one of its AI members, the next the mission target again.
TEST_F(AIAnnounceTest, ThePlayersGroundKeysGoBetweenTheMissionTargetAndAnObjectByIt) {
  const int ground = w.Flag("GROUND") | w.Flag("ENEMY") | w.Flag("TARGETABLE");
  const int hangar = Body({base.x, base.y + 3000, base.z - 2990}, ground, 8000.0f);
  const int truck = Body({base.x + 200, base.y + 3200, base.z - 2990}, ground, 8000.0f);
  ObjectiveFlight flight;
  flight.objective = 4;
  flight.named = truck;
  a.data.skill = 2;
  a.Init(&flight);
  a.state.status |= STATUS_PLAYER;
  BaseObjectClass* own = w.obj->objGetObject(ownId);
  own->SetFlags(own->GetFlags() | g_ObjWorld.flags.playerObject);
  a.ai.TargetSearch().SelectGroundTarget(0, 0, 1);
  EXPECT_EQ(4, a.ai.TargetReference());
  EXPECT_EQ(-1, a.ai.GetTargetID());
  EXPECT_EQ(1u, msg.lines.size()) << "the mission target is announced";
  a.ai.TargetSearch().SelectGroundTarget(0, 0, 1);
  EXPECT_EQ(truck, a.ai.GetTargetID());
  EXPECT_EQ(-1, a.ai.TargetReference());
  EXPECT_EQ(ownId, flight.askedBy);
  EXPECT_EQ(0, flight.memberFlags & g_ObjWorld.flags.playerObject) << "asked as an AI member";
  EXPECT_NE(0, own->GetFlags() & g_ObjWorld.flags.playerObject) << "and the player again after";
  a.ai.TargetSearch().SelectGroundTarget(0, 0, 1);
  EXPECT_EQ(4, a.ai.TargetReference()) << "round to the mission target";
  EXPECT_EQ(-1, a.ai.GetTargetID());
  // A flight that names nothing keeps the mission target.
  flight.named = -1;
  a.ai.TargetSearch().SelectGroundTarget(0, 0, 1);
  EXPECT_EQ(4, a.ai.TargetReference());
  EXPECT_EQ(-1, a.ai.GetTargetID());
  (void)hangar;
}

// ---- the engagement decision -----------------------------------------------------------------------------

TEST_F(AIEngageTest, TheRangeGateTheValidityAndTheWeaponsDecideTheState) {
  struct Case {
    const char* name;
    int skill;
    uint32_t weapons;
    double north;  // the enemy's distance ahead (it points the same way, away from this aircraft)
    int damage;
    int draw;      // every chance draw
    int expected;  // the state entered, -1: refused
  } cases[] = {
      // A Novice whose chance fails sees 5 km as beyond its 3.5 km gate and pursues.
      {"novice beyond the short gate", 0, 0x1, 5000, 0, 99, STATE_PURSUIT},
      // With the chances passing the gate is 8 km and the target exactly at 8 km is inside it.
      {"8 km counts as inside", 4, 0x1, 8000, 0, 0, STATE_DOGFIGHT},
      {"guns in cannon range", 4, 0x1, 800, 0, 0, STATE_GUN_ATTACK},
      {"infrared missiles beyond close range", 4, 0x11, 3000, 0, 0, STATE_ALL_ASPECT_IR_ATTACK},
      {"a rear-aspect missile behind the target", 4, 0x9, 3000, 0, 0, STATE_REAR_IR_ATTACK},
      {"a disabled target is dropped", 4, 0x1, 800, 3, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAircraft& f = a;
    f.ai.SetTarget(-1);
    Init(c.skill, c.weapons);
    const int id = Enemy(0, c.north);
    w.Place(id, {base.x, base.y + c.north, base.z}, {0.0f, 150.0f, 0.0f});
    if (c.damage) Damage(id, c.damage);
    rnd.queue.clear();
    rnd.fallback = c.draw;
    const int result = f.ai.EngageAirTarget(id, 0, 1, 0);
    if (c.expected == -1) {
      EXPECT_EQ(0, f.ai.Flags() & AI_ENGAGED);
      EXPECT_EQ(-1, f.ai.GetTargetID());
      EXPECT_NE(STATE_GUN_ATTACK, f.ai.State());
    } else {
      EXPECT_EQ(c.expected, f.ai.State()) << "result " << result;
      EXPECT_NE(0u, f.ai.Flags() & AI_ENGAGED);
    }
    w.obj->objRemoveObject(id);
  }
}

TEST_F(AIEngageTest, WithoutWeaponsAndFightWithoutAmmoItOnlyTurnsOrRuns) {
  for (int draw : {0, 30, 99}) {
    Init(4, 0);
    const int id = Enemy(0, 600);
    rnd.queue.clear();
    rnd.fallback = draw;
    a.ai.EngageAirTarget(id, 0, 1, 0);
    const int s = a.ai.State();
    EXPECT_TRUE(s == STATE_STRAIGHT || s == STATE_EXTEND || s == STATE_EVADE || s == STATE_CLIMB_AWAY ||
                (s >= STATE_DEFENSIVE_TURN && s <= STATE_HARD_TURN))
        << "draw " << draw << " state " << s;
    EXPECT_FALSE(s >= STATE_GUN_ATTACK && s <= STATE_DOGFIGHT) << "draw " << draw;
    w.obj->objRemoveObject(id);
  }
}

TEST_F(AIEngageTest, TheGunAttackIsNotLeftWhileTheTriggerIsHeld) {
  Init(0, 0x1);
  const int id = Enemy(0, 500);
  rnd.fallback = 0;
  a.ai.EngageAirTarget(id, 0, 1, 0);
  ASSERT_EQ(STATE_GUN_ATTACK, a.ai.State());
  // The enemy swings round behind; every chance fails; the trigger is still held.
  w.Place(id, {base.x, base.y - 500, base.z}, {0.0f, 150.0f, 0.0f});
  rnd.fallback = 99;
  a.controls[12] = 1.0f;
  EXPECT_EQ(1, a.ai.EngageAirTarget(id, 1, 1, 0));
  EXPECT_EQ(STATE_GUN_ATTACK, a.ai.State());
}

// The review of the target: a forced target gives way to a second air target (the threat) when
// the review's chances pass, but not in the gun attack, and an ordered engagement (message 39)
// never changes its target.
TEST_F(AIEngageTest, TheReviewTakesTheThreatUnlessInTheGunAttackOrOrderedToTheTarget) {
  const struct {
    bool ordered;
    double north;  // of the first target: 3 km (a pursuit) or 500 m (the gun attack)
    bool takesThreat;
  } cases[] = {{false, 3000, true}, {true, 3000, false}, {false, 500, false}};
  const int threat = Enemy(800, -1500);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ordered " << c.ordered << ", first target " << c.north << " m ahead");
    Init(0, 0x1);
    for (DogfightDataClass& d : a.type.dogfight) d.chanceCheckNewTarget = 100;
    int first = Enemy(0, c.north);
    rnd.fallback = 0;  // every chance above 0 passes
    if (c.ordered) {
      ASSERT_EQ(0, a.ai.HandleMessage(39, 0, reinterpret_cast<intptr_t>(&first)));
      EXPECT_TRUE(a.ai.Flags() & AI_ENGAGE_ORDERED);
    } else {
      a.ai.EngageAirTarget(first, 1, 1, 0);
    }
    ASSERT_EQ(first, a.ai.GetTargetID());
    EXPECT_EQ(c.north < 1000 ? STATE_GUN_ATTACK : a.ai.State(), a.ai.State());
    a.ai.SetThreat(threat);
    for (int n = 0; n < 3; ++n) a.ai.TargetSearch().ReviewTargets();
    EXPECT_EQ(c.takesThreat ? threat : first, a.ai.GetTargetID());
    Damage(first, 4);  // out of the next case's way
  }
}

// ---- the gun pass and the missile rule --------------------------------------------------------------------

TEST_F(AIEngageTest, AnAcePausesHalfAShortBurstANoviceAFullLongBurstAndOneBurstPerEntry) {
  struct Case {
    int skill;
    float pause;
  } cases[] = {{4, 0.25f}, {0, 2.0f}, {2, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    Init(c.skill, 0x1);
    const int id = Enemy(0, 300);
    rnd.fallback = 0;
    a.ai.SetTarget(id);
    ASSERT_EQ(1, a.ai.EnterState(STATE_GUN_ATTACK, nullptr, 0));
    int bursts = 0;
    float pause = -1.0f;
    float last = 0.0f;
    for (int i = 0; i < 600; ++i) {
      a.ai.StepState();
      const float trigger = a.controls[12];
      if (trigger >= 1.0f && last < 1.0f) ++bursts;
      if (trigger < 1.0f && last >= 1.0f && pause < 0.0f) pause = a.ai.WeaponTimer();
      last = trigger;
    }
    EXPECT_NEAR(c.pause, pause, 1e-4f);
    EXPECT_EQ(c.skill == 4 ? 2 : 1, std::min(bursts, 2)) << "only an Ace fires again in one entry";
    w.obj->objRemoveObject(id);
  }
}

TEST_F(AIEngageTest, TheMissileRuleNeedsALevelWingATimerRunOutAndFewerThanTwoInFlight) {
  Init(2, 0x10);
  WeaponTypeRecord missile{};
  missile.storeKind = STORE_MISSILE;
  missile.guidance.cosHalfFovGimbal = std::cos(20 * kDeg);
  missile.guidance.maneuverLimit = 20.0f;
  missile.guidance.maxRange = 8000.0f;
  AircraftCommandState commands;
  commands.selectedStore = &missile;
  a.flight.commands = &commands;
  const float fire = std::cos(10 * kDeg);
  EXPECT_EQ(1, a.ai.AirCombat().MissileRule(1.0f, fire, 3000.0f));
  EXPECT_EQ(0, a.ai.AirCombat().MissileRule(std::cos(11 * kDeg), fire, 3000.0f)) << "outside the fire cone";
  EXPECT_EQ(0, a.ai.AirCombat().MissileRule(1.0f, std::cos(25 * kDeg), 3000.0f)) << "a fire cone wider than the seeker's";
  EXPECT_EQ(0, a.ai.AirCombat().MissileRule(1.0f, fire, 8000.0f)) << "at the missile's range";
  a.flight.loadFactor = 29.0f;  // (0.2 x 2 + 1) x 20 = 28
  EXPECT_EQ(0, a.ai.AirCombat().MissileRule(1.0f, fire, 3000.0f));
  a.flight.loadFactor = 1.0f;
  a.body.SetAngles({0.0f, 0.0f, 10.5f * kDeg});
  EXPECT_EQ(0, a.ai.AirCombat().MissileRule(1.0f, fire, 3000.0f)) << "10 degrees of roll or more";
  a.body.SetAngles({0.0f, 0.0f, 9.5f * kDeg});
  EXPECT_EQ(1, a.ai.AirCombat().MissileRule(1.0f, fire, 3000.0f));
  a.ai.HandleMessage(36, 0, 0);
  EXPECT_EQ(1, a.ai.AirCombat().MissileRule(1.0f, fire, 3000.0f));
  a.ai.HandleMessage(36, 0, 0);
  EXPECT_EQ(0, a.ai.AirCombat().MissileRule(1.0f, fire, 3000.0f)) << "two in flight";
  a.ai.HandleMessage(37, 0, 0);
  EXPECT_EQ(1, a.ai.AirCombat().MissileRule(1.0f, fire, 3000.0f));
  missile.storeKind = STORE_UNGUIDED;
  EXPECT_EQ(0, a.ai.AirCombat().MissileRule(1.0f, fire, 3000.0f));
  a.flight.commands = nullptr;
}

// ---- the formulas the searches and the pursuits share, against hand-worked values ----------------------

TEST(AIFormulaTest, SearchScoresLeadFactorsAndTimesToGo) {
  const float r2 = 8000.0f * 8000.0f, inv = 1.0f / r2;
  const struct {
    float axisCos, d2, score;
  } scores[] = {
      {1.0f, 0.0f, 200.0f},                   // on the axis at the centre
      {-1.0f, 2000.0f * 2000.0f, 143.75f},    // behind, 2 km: 50 + (1 - 4/64) 100
      {0.0f, r2, 74.75f},                     // exactly at the range: the penalty, not the bonus
      {0.5f, 10000.0f * 10000.0f, 87.109375f} // beyond: 87.5 - (100/64) 0.25
  };
  for (const auto& c : scores) EXPECT_NEAR(c.score, aiSearchScore(c.axisCos, c.d2, r2, inv), 1e-3f) << c.d2;

  const struct {
    float distance, lead;
  } leads[] = {{0.0f, -2.0f}, {250.0f, 0.0f}, {300.0f, 0.88f}, {353.5534f, 2.0f}, {1000.0f, 2.0f}};
  for (const auto& c : leads) EXPECT_NEAR(c.lead, aiDogfightLead(c.distance * c.distance), 1e-4f) << c.distance;

  const struct {
    float distance, aimSpeed, cap, tgo;
  } tgos[] = {
      {1000, 250, 0, 4},  {2000, 250, 0, 5},  // a cap of 0 means 5 s
      {6000, 250, 12, 12}, {2000, 250, 12, 8},
      {1000, 0, 0, 5},    {1000, 0, 12, 12},  {1000, 0.5f, -1, 5},  // no aim speed: the cap, finite
  };
  for (const auto& c : tgos) {
    const float t = aiPursuitTimeToGo(c.distance, c.aimSpeed, c.cap);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_NEAR(c.tgo, t, 1e-4f) << c.distance << " m at " << c.aimSpeed << " m/s, cap " << c.cap;
  }
}

// A Regular (skill 2) in a type with MaxG 9, engaged with a full pitch input: full pull up to
// 6 g, fading to none at 10 g; the gun pass is held the same as the turns.
TEST_F(AIEngageTest, TheTurnsAndTheGunPassPullFullTo6gAndNoneFrom10g) {
  const struct {
    float loadFactor, lowest;
  } cases[] = {{5.0f, -1.0f}, {8.0f, -0.75f}, {10.5f, 0.0f}};
  for (int state : {STATE_BREAK_TURN, STATE_GUN_ATTACK}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "state " << state << " at " << c.loadFactor << " g");
      Init(2, 0x1);
      const int id = Enemy(0, 3000);
      a.ai.SetTarget(id);
      ASSERT_EQ(1, a.ai.EnterState(state, nullptr, 0));
      a.flight.loadFactor = c.loadFactor;
      a.flight.stallValue = 0.0f;
      a.body.SetAngles({-0.5f, 0.0f, 0.0f});  // the target far above the nose: full pull asked
      a.ai.StepState();
      if (state == STATE_BREAK_TURN && c.lowest <= -1.0f)
        EXPECT_GT(0.0f, a.Elevator()) << "the turn's own pull, unlimited";
      else
        EXPECT_NEAR(c.lowest, a.Elevator(), 1e-4f);
      w.obj->objRemoveObject(id);
    }
  }
}

// ---- the missile beam ------------------------------------------------------------------------------------

// A missile that guides on the aircraft is beamed for as long as it does; one drawn off to another
// aircraft is still beamed for 6 - skill seconds (one frame's rounding), then the pilot flies on.
TEST_F(AIBeamTest, AMissileIsBeamedWhileItGuidesOnTheAircraftAndFor6LessSkillSecondsAtLeast) {
  rnd.fallback = 0;
  for (const bool drawnOff : {false, true}) {
    for (int skill = 0; skill <= 4; ++skill) {
      SCOPED_TRACE(std::string(drawnOff ? "drawn off, skill " : "guiding, skill ") + std::to_string(skill));
      Init(skill, 0x1);
      const int launcher = Enemy(0, -3000), decoy = Enemy(4000, 0);
      int missile = Missile(launcher);
      ASSERT_NE(-1, missile);
      ASSERT_EQ(1, a.ai.EnterState(STATE_MISSILE_EVASION, &missile, 0));
      ASSERT_EQ(missile, a.ai.GetTargetID());
      if (drawnOff) Guidance(missile)->SetTarget(decoy);
      int frames = 0;
      while (a.ai.State() == STATE_MISSILE_EVASION && frames < 600) {
        a.ai.StepState();
        ++frames;
      }
      const float seconds = frames / 60.0f;
      if (drawnOff) {
        EXPECT_NEAR(6.0f - skill, seconds, 1.5f / 60.0f);
        EXPECT_EQ(-1, a.ai.GetTargetID()) << "the missile dropped after the beam";
      } else {
        EXPECT_EQ(STATE_MISSILE_EVASION, a.ai.State()) << "still beaming after 10 s";
      }
      for (int id : {missile, launcher, decoy}) w.obj->objRemoveObject(id);
      a.ai.SetTarget(-1);
    }
  }
}
