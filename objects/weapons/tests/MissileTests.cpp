// Missiles and stores in a flight of the real object manager, world, terrain and environment:
// closed loops of guidance against moving targets (the miss distance from both recorded paths),
// flares, the warhead's blast and bomblets, craters, the network impact message and the type
// list's values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Hulkunit.h"
#include "Missile.h"
#include "MissileTypeList.h"
#include "WeaponWorld.h"

using namespace weapontest;

namespace {

// Flight step in seconds, 50 steps to the second. Tests that need a finer or coarser step pass
// their own number to w.Step.
constexpr float kDt = 0.02f;

// Replaces the weapon list with the tests' own. The callers do this before w.Start, so the units
// come up with these types; a test that skips it works on the sample data instead.
void useTestWeapons(WeaponWorld& w) {
  w.Write("Weapons/Weapons.lst", readText(WEAPON_REFERENCE_DIR "/TestWeapons.lst"));
}

// Finds the list through the class name, so the Rocketunit DLL has to be started first. The result
// stays owned by the object manager's side; callers here just read from it.
RocketunitTypeListClass* typeList(WeaponWorld& w) {
  void* list = nullptr;
  w.obj->objGetTypeList(w.obj->objGetClassID("Rocketunit"), &list);
  return static_cast<RocketunitTypeListClass*>(list);
}

// A body the test moves itself: stopped, so nothing but the test moves it.
int makeBody(WeaponWorld& w, PositionClass at, int flags) {
  TestbodyRecord r{};
  r.components = 1;
  r.stopped = 1;
  r.flags = flags;
  r.position[0] = at.x;
  r.position[1] = at.y;
  r.position[2] = at.z;
  return w.Create("Testbody", "TestbodyGroup", &r);
}

void place(WeaponWorld& w, int id, const PositionClass& at, const VectorClass& v) { w.Place(id, at, v); }

// A missile mounted on the carrier, pointing along v with that speed; launched at the target.
int launch(WeaponWorld& w, const char* type, int carrier, PositionClass at, VectorClass v, int target) {
  MissileCreationRecord r{};
  r.typeIndex = typeList(w)->FindIndex(type);
  r.modelId = -1;
  r.launcherId = carrier;
  r.position[0] = at.x;
  r.position[1] = at.y;
  r.position[2] = at.z;
  // Pitch is the climb angle over the horizontal speed and heading runs clockwise from north, the
  // y axis. With v = {250, 0, 0} that gives pitch 0 and heading 90 degrees; with {0, 0, -80} it
  // gives pitch -90 degrees and heading 0.
  r.angles[0] = std::atan2(v.z, std::hypot(v.x, v.y));
  r.angles[1] = std::atan2(v.x, v.y);
  // The angles already hold the direction, so the whole speed goes along the body's own y axis,
  // its nose.
  r.bodyVelocity[1] = v.Length();
  int id = w.Create("Rocketunit", "MissileGroup", &r);
  EXPECT_NE(-1, id) << type;
  auto* mount = w.Interface<ObjectMountClass>(id, OBJECT_KIND_MOUNT);
  // The order matters: the carrier is set before the missile is mounted, the target is given while
  // it still hangs there, and the change of mounted from 1 to 0 is the launch.
  mount->SetCarrier(w.obj->objGetObject(carrier));
  mount->SetMounted(1);
  w.Interface<WeaponGuidanceClass>(id, OBJECT_KIND_WEAPON)->SetTarget(target);
  mount->SetMounted(0);
  return id;
}

// A target flying a circle (or a line for a turn rate of 0), moved by the test each step.
struct Mover {
  int id;
  PositionClass at;
  VectorClass v;
  float turnRate;  // rad/s, positive to the left
  // Turns the velocity first and then moves with the turned one, so speed is kept and the path is
  // a polygon close to the circle. A step of 0 changes neither and just hands position and
  // velocity to the body.
  void Step(WeaponWorld& w, float dt) {
    float c = std::cos(turnRate * dt), s = std::sin(turnRate * dt);
    v = {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
    at = {at.x + v.x * dt, at.y + v.y * dt, at.z + v.z * dt};
    place(w, id, at, v);
  }
};

// The flight of a missile against a mover: both paths recorded step by step (the burst, when
// there is one, ends the missile's); the closest approach between them, each step's relative
// motion taken as straight.
struct Engagement {
  std::vector<PositionClass> missile, target;
  // Returns the least distance over the recorded steps. With fewer than two points on either path
  // no step can be measured and the result stays 1e18, which passes as a miss.
  double ClosestApproach() const {
    double best = 1e18;
    for (size_t i = 0; i + 1 < missile.size() && i + 1 < target.size(); ++i) {
      double r0[3] = {missile[i].x - target[i].x, missile[i].y - target[i].y, missile[i].z - target[i].z};
      double r1[3] = {missile[i + 1].x - target[i + 1].x, missile[i + 1].y - target[i + 1].y,
                      missile[i + 1].z - target[i + 1].z};
      double d[3] = {r1[0] - r0[0], r1[1] - r0[1], r1[2] - r0[2]};
      double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      // The point of the step where the relative path comes nearest to zero. From r0 = (-4, 3, 0)
      // to r1 = (4, 3, 0), d is (8, 0, 0), so s = 32 / 64 = 0.5 and the distance is 3, though both
      // ends are 5 away. Without relative motion s is 0, which avoids dividing by zero.
      double s = dd > 0 ? -(r0[0] * d[0] + r0[1] * d[1] + r0[2] * d[2]) / dd : 0;
      // Keeps the point inside the step; beyond its ends the straight line is not the path that
      // was flown.
      s = s < 0 ? 0 : (s > 1 ? 1 : s);
      best = std::min(best, std::hypot(r0[0] + d[0] * s, r0[1] + d[1] * s, r0[2] + d[2] * s));
    }
    return best;
  }
};

// Steps target and missile together until the time is up or the missile is gone. The optional
// callback runs after a step that the missile survived, and may act on the world, as the decoy
// test does.
Engagement fly(WeaponWorld& w, int missile, Mover& target, float seconds, void (*each)(WeaponWorld&, int, Mover&) = nullptr) {
  Engagement e;
  auto* motion = w.Interface<ObjectMotionClass>(missile, OBJECT_KIND_MOTION);
  for (int i = 0; i < int(seconds / kDt) && w.obj->objGetObject(missile); ++i) {
    PositionClass p{};
    motion->GetPosition(&p);
    // Both positions are taken before the step, so equal indices in the two paths belong to the
    // same moment; ClosestApproach relies on that.
    e.missile.push_back(p);
    e.target.push_back(target.at);
    // Blasts of earlier cases may still be in the list, so a burst in this step is told by the
    // list growing, not by its being filled.
    size_t blasts = w.msn.blasts.size();
    // The target moves before the world steps, so the missile's guidance and fuze see the target's
    // new position and velocity.
    target.Step(w, kDt);
    w.Step(kDt);
    if (each && w.obj->objGetObject(missile)) each(w, missile, target);
    if (!w.obj->objGetObject(missile) && w.msn.blasts.size() > blasts) {
      // The missile is gone and can't be asked for its position, so the blast's centre closes its
      // path. Without this point the last step, in which the fuze fired, would be left out of the
      // closest approach.
      e.missile.push_back(w.msn.blasts.back().centre);
      e.target.push_back(target.at);
    }
  }
  return e;
}

// Guidance tests in a world with decoys. googletest builds a new fixture for each test, so worlds
// aren't shared between tests, but the cases inside one test do share theirs.
struct Loop : ::testing::Test {
  void SetUp() override {
    useTestWeapons(w);
    // Set before Start, like the weapon list, so the units find the option when they come up.
    w.SetOption("GameplayOptions", "WeaponEffectiveness", 1);
    w.Start({"Rocketunit.dll", "Decoyunit.dll", "Testbody"});
  }
  WeaponWorld w;
};

TEST_F(Loop, ProportionalNavigationHitsWithinItsLimitAndMissesBeyondIt) {
  struct Case {
    const char* what;
    const char* missile;
    float turnG;
    bool hit;
  } cases[] = {
      {"a target at constant velocity", "Jagu", 0, true},
      {"a target turning at 5 g", "Jagu", 5, true},
      {"a 4 g missile against a target turning at 7 g", "Heikko", 7, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The counts below are per case, so what the case before recorded has to go first.
    w.msn.events.clear();
    w.msn.blasts.clear();
    // Each case gets its own strip 5 km further north, at y = 20000, 25000 and 30000, clear of
    // what the others left.
    double y0 = 20000 + 5000 * n++;
    int carrier = makeBody(w, {20000, y0, 3000}, w.Flag("PLAYEROBJECT"));
    w.msn.playerId = carrier;
    // The target starts 1.5 km east and 4 km north of the carrier and crosses to the west at 200
    // m/s, so the missile has to lead it rather than fly at it.
    Mover target{makeBody(w, {21500, y0 + 4000, 3000}, w.Flag("AIR")), {21500, y0 + 4000, 3000}, {-200, 0, 0}, 0};
    // Turn rate is acceleration over speed: 5 g at 200 m/s is 49.03 / 200 = 0.245 rad/s, 7 g is
    // 0.343.
    target.turnRate = c.turnG * 9.80665f / 200.0f;
    // A step of no time gives the body its velocity before the launch; makeBody created it at
    // rest.
    target.Step(w, 0);
    int m = launch(w, c.missile, carrier, {20000, y0 + 10, 3000}, {0, 300, 0}, target.id);
    Engagement e = fly(w, m, target, 35);
    double miss = e.ClosestApproach();
    // A limit of 8.43 m divides the cases: a hit must come at least this close, and a miss must
    // stay further away for the whole flight.
    const double fuze = 6 + 2.43;
    if (c.hit) {
      // An assertion that ends the test, because the next line reads the last event and an empty
      // list has none.
      ASSERT_EQ(1, w.msn.Count(8)) << c.what << ": the fuze fires; closest " << miss;
      const MissionEventRecord& hit = w.msn.events.back();
      EXPECT_EQ(carrier, hit.actorId);
      EXPECT_EQ(target.id, hit.objectId);
      // The event names the launcher as the actor and carries the missile itself in its further
      // values.
      EXPECT_EQ(m, hit.further[0]);
      EXPECT_LE(miss, fuze) << c.what;
      EXPECT_EQ(0, w.msn.Count(19)) << c.what;
      ASSERT_EQ(1u, w.msn.blasts.size());
      EXPECT_FLOAT_EQ(9 * 4.2e7f, w.msn.blasts[0].damage);
    } else {
      EXPECT_EQ(0, w.msn.Count(8)) << c.what;
      EXPECT_GT(miss, fuze) << c.what;
      ASSERT_EQ(1, w.msn.Count(19)) << c.what << ": the miss is logged";
      EXPECT_EQ(m, w.msn.events.back().further[0]);
    }
    // Removal takes effect in the next step, so one step follows before the next case creates its
    // own bodies.
    w.obj->objRemoveObject(carrier);
    w.obj->objRemoveObject(target.id);
    w.Step(kDt);
  }
}

TEST_F(Loop, AHeatSeekerFallsForAFlareByItsResistanceAndFollowsItPastTheAircraft) {
  // Two things are told apart: the same flare takes Jagu but not Sitkea, and Jagu, which the flare
  // takes, ignores chaff.
  struct Case {
    const char* missile;
    int kind;
    bool decoyed;
  } cases[] = {{"Jagu", DECOY_FLARE, true}, {"Sitkea", DECOY_FLARE, false}, {"Jagu", DECOY_CHAFF, false}};
  int n = 0;
  for (const Case& c : cases) {
    w.msn.events.clear();
    double y0 = 20000 + 6000 * n++;
    int carrier = makeBody(w, {20000, y0, 3000}, w.Flag("PLAYEROBJECT"));
    w.msn.playerId = carrier;
    // The target flies straight away from the launcher at 200 m/s, a tail chase without manoeuvre,
    // so that a miss can be put down to the decoy.
    Mover target{makeBody(w, {20000, y0 + 4000, 3000}, w.Flag("AIR")), {20000, y0 + 4000, 3000}, {0, 200, 0}, 0};
    target.Step(w, 0);
    int m = launch(w, c.missile, carrier, {20000, y0 + 10, 3000}, {0, 300, 0}, target.id);
    // The callback is a plain function pointer and its lambda may not capture, so the case's
    // values reach it through statics. They outlive the case and are therefore set anew in each.
    static int s_Kind, s_Decoy;
    s_Kind = c.kind;
    s_Decoy = -1;
    // At the first warning that the missile is near, one decoy leaves the aircraft and is
    // offered to the missile.
    Engagement e = fly(w, m, target, 30, [](WeaponWorld& world, int missile, Mover& t) {
      // An id other than -1 means the decoy is out, which limits it to one per flight. Before the
      // five second warning the missile is left alone.
      if (s_Decoy != -1 || !(world.Object<MissileClass>(missile)->state & MSF_WARNED_5S)) return;
      DecoyCreationRecord d{};
      d.kind = s_Kind;
      d.position[0] = t.at.x;
      d.position[1] = t.at.y - 5;
      d.position[2] = t.at.z;
      // The decoy starts 5 m behind the aircraft and is 140 m/s slower, so the two soon part and
      // the missile can't follow both.
      d.velocity[1] = 60;
      s_Decoy = world.Create("Decoyunit", "CounterMeasureGroup", &d);
      world.Interface<WeaponGuidanceClass>(missile, OBJECT_KIND_WEAPON)->Decoy(s_Kind, s_Decoy);
    });
    // Without a warning no decoy would have been released, and the cases that expect a hit would
    // pass without testing anything.
    ASSERT_NE(-1, s_Decoy) << c.missile << ": a warning was given";
    if (c.decoyed) {
      EXPECT_EQ(0, w.msn.Count(8)) << "the aircraft is not hit";
      EXPECT_GT(e.ClosestApproach(), 6 + 2.43) << "the missile follows the flare, not the aircraft";
      EXPECT_EQ(1, w.msn.Count(19));
      // After the decoy the missile's path bends down after the falling flare.
      EXPECT_LT(e.missile.back().z, 3000 - 100);
    } else {
      ASSERT_EQ(1, w.msn.Count(8)) << c.missile << " " << c.kind;
      EXPECT_EQ(target.id, w.msn.events.back().objectId);
    }
    w.obj->objRemoveObject(carrier);
    w.obj->objRemoveObject(target.id);
    w.Step(kDt);
  }
}

TEST_F(Loop, AProximityBurstDamagesItsTargetAsTheObjectBaseComputesTheWorldsBlast) {
  int carrier = makeBody(w, {24000, 17000, 2000}, w.Flag("PLAYEROBJECT"));
  w.msn.playerId = carrier;
  int target = makeBody(w, {24000, 20000, 2000}, w.Flag("AIR"));
  int m = launch(w, "Jagu", carrier, {24000, 17010, 2000}, {0, 300, 0}, target);
  auto* orders = w.Interface<ObjectOrdersClass>(target, OBJECT_KIND_ORDERS);
  // Ten seconds at most. The 2990 m to the target would take 9.97 s at the launch speed alone, so
  // the motor's push leaves some time over.
  for (int i = 0; i < 500 && w.obj->objGetObject(m); ++i) w.Step(kDt);
  EXPECT_EQ(m, orders->GetThreatID()) << "the target was warned";
  ASSERT_EQ(1, w.msn.Count(8));
  const MissionEventRecord& e = w.msn.events.back();
  EXPECT_EQ(carrier, e.actorId);
  EXPECT_EQ(target, e.objectId);
  EXPECT_NEAR(20000, e.y, 10);
  ASSERT_EQ(1u, w.msn.blasts.size());
  // The blast keeps its radius squared: 100 is a radius of 10 m, the same number as MD2 in the log
  // line below.
  EXPECT_FLOAT_EQ(100, w.msn.blasts[0].radiusSquared);
  EXPECT_EQ(3, w.msn.blasts[0].kind) << "the warhead type is the blast's damage kind";
  // The world handed the blast to the target, whose base took it with the same numbers.
  EXPECT_TRUE(w.capture.Contains("_ApplyBlastDamage, PE=378000000, MD2=100.00"));
  auto* damage = w.Interface<ObjectDamageClass>(target, OBJECT_KIND_DAMAGE);
  EXPECT_EQ(DAMAGE_LIGHT, damage->GetDamageState());
  // The kill is credited to the carrier that launched the missile, not to the missile.
  EXPECT_EQ(carrier, damage->GetKillerID());
}

TEST_F(Loop, APointHomingMissileBurstsAtItsMissionTarget) {
  // A reference to a mission target, 0x40020001, given to SetTarget in place of an object id. The
  // world finds its position under this key.
  const int reference = 0x40000000 | (2 << 16) | 1;
  // Along the flat airfield strip, east, to a target 40 m up (a mast): near the ground the
  // missile's air-burst fuze would fire first.
  double ground = w.Ground(25500, 20000) + 40;
  w.msn.targets[reference] = {25500, 20000, ground};
  // No PLAYEROBJECT flag and no playerId: the launcher counts as an AI, and that is why event 10
  // is expected below and not event 8.
  int carrier = makeBody(w, {22200, 20000, ground + 800}, 0);
  int m = launch(w, "Piste", carrier, {22210, 20000, ground + 800}, {250, 0, 0}, reference);
  // Kept for the failure message alone; no check depends on it. The distance is taken to a point 2
  // m above the target.
  double closest = 1e9;
  for (int i = 0; i < 3000 && w.obj->objGetObject(m); ++i) {
    const PositionClass& p = w.Object<MissileClass>(m)->body.position;
    closest = std::min(closest, std::hypot(p.x - 25500, p.y - 20000, p.z - ground - 2));
    w.Step(0.01f);
  }
  ASSERT_EQ(1, w.msn.Count(10)) << "an AI missile on a mission target; closest " << closest;
  EXPECT_EQ(reference, w.msn.events.back().objectId);
  EXPECT_NEAR(25500, w.msn.events.back().x, 15);
  EXPECT_EQ(0, w.msn.Count(19));
}

// Near rest and at a closed gimbal nothing divides by zero: a store released without speed
// falls, a glide bomb without speed turns as at 1 m/s, and a seeker whose field of view and
// gimbal are nothing takes the full gain when its target lies exactly on its axis.
TEST_F(Loop, NothingDividesByZeroAtRestOrAtAClosedGimbal) {
  const int reference = 0x40000000 | (3 << 16) | 1;
  // In the first two cases speed is 0, so launch gets a zero vector and atan2 gives 0 for both
  // angles: the store starts level and pointing north.
  struct Case {
    const char* what;
    const char* type;
    float speed;
    bool hits;
  } cases[] = {
      {"a bomb released at rest", "Pommi", 0, false},
      {"a glide bomb released at rest", "Liito", 0, false},
      {"a closed gimbal, the target dead ahead", "Lepo", 300, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    w.msn.events.clear();
    double x = 16000 + 3000 * n++, y = 20000;
    int carrier = makeBody(w, {x, y - 10, 3000}, w.Flag("PLAYEROBJECT"));
    w.msn.playerId = carrier;
    int target = makeBody(w, {x, y + 4000, 3000}, w.Flag("AIR"));
    // The glide bomb's aim point lies 100 m ahead and 1000 m below. The line to it has a downward
    // part of 1000 / 1005 = 0.995, so a nose that turned to it passes the -0.9 limit.
    w.msn.targets[reference] = {x, y + 100, 2000};
    // strcmp gives 0 for equal names, so Liito gets the mission point and the other two get the
    // aircraft.
    int m = launch(w, c.type, carrier, {x, y, 3000}, {0, c.speed, 0}, std::strcmp(c.type, "Liito") ? target : reference);
    // Two seconds are enough to see a store fall or turn. The guided case gets 20 s, since 4000 m
    // at 300 m/s takes about 13.
    for (int i = 0; i < (c.hits ? 1000 : 100) && w.obj->objGetObject(m); ++i) {
      w.Step(kDt);
      if (auto* missile = w.Object<MissileClass>(m)) {
        const RigidBodyClass& b = missile->body;
        // One NaN in the state spreads to everything computed from it, so the test stops at the
        // first and names the step.
        ASSERT_TRUE(std::isfinite(b.position.x) && std::isfinite(b.position.y) && std::isfinite(b.position.z))
            << c.what << " at step " << i;
        for (const VectorClass& row : b.orientation.row)
          ASSERT_TRUE(std::isfinite(row.x) && std::isfinite(row.y) && std::isfinite(row.z)) << c.what << " at step " << i;
      }
    }
    if (c.hits) {
      EXPECT_EQ(1, w.msn.Count(8)) << c.what;
    } else {
      const RigidBodyClass& b = w.Object<MissileClass>(m)->body;
      if (!std::strcmp(c.type, "Pommi")) {
        // Free fall for 100 steps, 2 s: 0.5 x 9.80665 x 4 = 19.6 m, so the bomb should be near
        // 2980.4 m.
        EXPECT_NEAR(3000 - 0.5 * 9.80665 * 2 * 2, b.position.z, 1.0) << c.what << ": it falls freely";
      } else {
        EXPECT_LT(b.orientation.row[1].z, -0.9f) << c.what << ": it turned its nose down to the point below";
      }
    }
    // A falling store is still in the air here and would go on flying through the next case.
    w.obj->objRemoveObject(m);
    w.obj->objRemoveObject(carrier);
    w.obj->objRemoveObject(target);
    w.Step(kDt);
  }
}

TEST_F(Loop, ADudCountsItsFlightTimeAndBurstsAtItsEnd) {
  int carrier = makeBody(w, {24000, 20000, 3000}, 0);
  int m = launch(w, "Suutari", carrier, {24000, 20010, 3000}, {0, 250, 0}, -1);
  int steps = 0;
  // The counter lives outside the loop because it is the result. The limit of 400 steps is far
  // above the 150 expected, so a dud that doesn't end shows up as 400.
  for (; steps < 400 && w.obj->objGetObject(m); ++steps) {
    auto* missile = w.Object<MissileClass>(m);
    EXPECT_FALSE(missile->state & (MSF_BOOSTING | MSF_SUSTAINING));
    w.Step(kDt);
  }
  // 3 s at 0.02 s are 150 steps; the margin of 1.5 covers the rounding of a summed float time.
  EXPECT_NEAR(3 / kDt, steps, 1.5) << "the maximum flight time ends it";
  EXPECT_EQ(1, w.pts.Started("Explosion")) << "an air burst (the set's object hit effect)";
}

// Free-fall tests. Hulkunit is started as well, because craters are counted as objects of its
// WreckGroup.
struct Drops : ::testing::Test {
  void SetUp() override {
    useTestWeapons(w);
    w.Start({"Rocketunit.dll", "Hulkunit.dll", "Testbody"});
  }
  WeaponWorld w;
};

TEST_F(Drops, AVerticalClusterBurstScattersItsBombletsWithinHeightTimesSpread) {
  double ground = w.Ground(24000, 20000);
  int carrier = makeBody(w, {24000, 20000, ground + 1500}, 0);
  int bomb = launch(w, "Rypale", carrier, {24000, 20000, ground + 1200}, {0, 0, -80}, -1);
  // Written before each step, so after the loop it holds the height just before the step in which
  // the bomb burst.
  double burst = 0;
  for (int i = 0; i < 1000 && w.obj->objGetObject(bomb); ++i) {
    burst = w.Object<MissileClass>(bomb)->body.position.z - ground;
    w.Step(kDt);
  }
  ASSERT_EQ(nullptr, w.obj->objGetObject(bomb));
  // 12 s of falling. Even from rest, 300 m take about 7.8 s.
  w.Step(kDt, 600);  // the bomblets fall
  ASSERT_EQ(40u, w.msn.blasts.size());
  double h = burst, widest = 0;
  for (const auto& b : w.msn.blasts) {
    double r = std::hypot(b.centre.x - 24000, b.centre.y - 20000);
    widest = std::max(widest, r);
    EXPECT_NEAR(ground, b.centre.z, 1.0) << "each on the ground";
    // The bomblets share the warhead evenly: 120 x 4.2e7 / 40 = 1.26e8 for each.
    EXPECT_FLOAT_EQ(120 * 4.2e7f / 40, b.damage);
  }
  // The burst belongs at 300 m, but the height was read up to a step earlier. At 80 m/s a step is
  // 1.6 m, and one and a half steps allow up to 302.4 m.
  EXPECT_LT(h, 300 + 80 * kDt * 1.5) << "the height before the step it burst in";
  EXPECT_GT(h, 250);
  // From 300 m the spread of 0.5 gives a circle of 150 m radius. The check after it wants a
  // bomblet beyond 90 m, so a tight cluster in the middle fails too.
  EXPECT_LE(widest, h * 0.5 + 1) << "within h x s of the point below";
  EXPECT_GT(widest, h * 0.5 * 0.6) << "spread over the circle";
  EXPECT_EQ(41, w.pts.Started("Explosion")) << "the air burst and each bomblet's";
}

TEST_F(Drops, ABombLeavesACraterOnLandAndNoneAtSea) {
  struct Case {
    double x, y;
    int craters;
    const char* effect;
  } cases[] = {{24000, 20000, 1, "Explosion"}, {3000, 32000, 1, "Splash"}};  // craters so far
  for (const Case& c : cases) {
    // Below sea level the surface is what counts, so heights are taken from 0 there and not from
    // the sea bed.
    double ground = std::max<double>(w.Ground(c.x, c.y), 0);
    int carrier = makeBody(w, {c.x, c.y, ground + 700}, 0);
    int bomb = launch(w, "Pommi", carrier, {c.x, c.y, ground + 600}, {120, 0, 0}, -1);
    // Both cases run in one world, so the effect is counted against what had started before this
    // drop.
    int before = w.pts.Started(c.effect);
    for (int i = 0; i < 1000 && w.obj->objGetObject(bomb); ++i) w.Step(kDt);
    EXPECT_EQ(nullptr, w.obj->objGetObject(bomb));
    EXPECT_EQ(before + 1, w.pts.Started(c.effect)) << c.effect;
    // The crater count runs on through the cases: it is 1 after the land drop and must still be 1
    // after the sea drop.
    EXPECT_EQ(c.craters, w.CountGroup("WreckGroup")) << c.effect;
  }
}

TEST_F(Drops, ALongStepBurstsAndLeavesItsCraterWhereItWentIntoTheGround) {
  // Steps of 0.2 s at 250 m/s: the step that meets the ground ends 40 m under it.
  double ground = w.Ground(24000, 20000);
  int carrier = makeBody(w, {24000, 20000, ground + 700}, 0);
  int bomb = launch(w, "Pommi", carrier, {24000, 20000, ground + 600}, {0, 150, -200}, -1);
  for (int i = 0; i < 100 && w.obj->objGetObject(bomb); ++i) w.Step(0.2f);
  ASSERT_EQ(nullptr, w.obj->objGetObject(bomb));
  // The record has to stay the first member: the callback gets a pointer to it and casts that back
  // to the whole Walk to store the crater it found.
  struct Walk {
    ObjectEnumerationRecord r;
    const WreckClass* crater;
  } walk{};
  walk.r.groupId = w.obj->objGetGroupID("WreckGroup");
  walk.r.callback = [](BaseObjectClass* o, ObjectEnumerationRecord* r) {
    reinterpret_cast<Walk*>(r)->crater = static_cast<const WreckClass*>(o);
    return 0;
  };
  w.obj->objEnumerateObjects(0, 1, &walk.r);
  ASSERT_NE(nullptr, walk.crater);
  const PositionClass& at = walk.crater->position;
  EXPECT_NEAR(w.Ground(at.x, at.y), at.z, 0.01);
  w.Step(kDt);
  ASSERT_EQ(1u, w.msn.blasts.size());
  EXPECT_NEAR(ground, w.msn.blasts[0].centre.z, 0.5) << "the blast where the bomb went in";
  // In a step the bomb moves 30 m north, so a crater and a blast that agree within 1 cm were both
  // placed at the point of entry and not one of them at the step's end.
  EXPECT_NEAR(at.y, w.msn.blasts[0].centre.y, 0.01);
}

TEST(Missiles, AnImpactMessageCountsOnlyOnARemoteCopyFromItsOwnerWhole) {
  WeaponWorld w;
  useTestWeapons(w);
  w.Start({"Rocketunit.dll", "Hulkunit.dll"}, true);
  // Each dropped case differs from the first in a single value, so a failure points at the one
  // check that let it through.
  struct Case {
    const char* what;
    int remote, sender, length, kind;
    bool played;
  } cases[] = {
      {"a copy from its owner", 1, 5, 48, IMPACT_OBJECT, true},
      {"not a remote copy", 0, 5, 48, IMPACT_OBJECT, false},
      {"another player", 1, 6, 48, IMPACT_OBJECT, false},
      {"a short message", 1, 5, 40, IMPACT_OBJECT, false},
      {"an unknown kind", 1, 5, 48, 7, false},
      {"a crater outside the world", 1, 5, 48, IMPACT_GROUND, true},
  };
  for (const Case& c : cases) {
    MissileCreationRecord r{};
    r.typeIndex = typeList(w)->FindIndex("Pommi");
    r.modelId = -1;
    r.position[0] = 24000;
    r.position[1] = 20000;
    r.position[2] = 3000;
    int id = w.Create("Rocketunit", "MissileGroup", &r);
    auto* net = w.Interface<ObjectNetSyncClass>(id, OBJECT_KIND_NET_SYNC);
    if (c.remote) net->MakeRemoteObject();
    // Player 5 owns the missile, so a message from sender 5 is accepted and one from 6 is not.
    w.net.owners[id] = {5, 77};
    MissileImpactRecord impact{};
    impact.kind = c.kind;
    // For a ground impact x is -500, west of the world's edge. The message still counts, but the
    // crater it asks for can't be placed.
    impact.position[0] = c.kind == IMPACT_GROUND ? -500 : 24000;
    impact.position[1] = 20000;
    impact.objectId = -1;
    uint8_t bytes[64] = {};
    std::memcpy(bytes, &impact, sizeof impact);
    // The length is passed apart from the bytes, so the short case hands over a whole record and
    // just claims 40 of them.
    net->HandleNetMessage(MISSILE_NETMSG_IMPACT, bytes, c.length, c.sender);
    // An accepted impact switches the copy off at once, before the next step; a dropped one leaves
    // it flying.
    EXPECT_EQ(c.played ? 0 : 1, w.obj->objGetObject(id)->IsActive()) << c.what;
    if (!c.played) {
      EXPECT_TRUE(w.capture.Contains("Rocketunit: impact message of missile " + std::to_string(id) + " dropped (length " +
                                     std::to_string(c.length) + ", sender " + std::to_string(c.sender) + ")."))
          << c.what;
    }
    w.Step(kDt);
  }
  EXPECT_EQ(0, w.CountGroup("WreckGroup")) << "no crater for an impact outside the world";
}

TEST(Missiles, InterfacesTargetsAndACarrierThatIsGone) {
  WeaponWorld w;
  useTestWeapons(w);
  w.Start({"Rocketunit.dll", "Testbody"});
  int carrier = makeBody(w, {24000, 20000, 3000}, 0);
  int dead = makeBody(w, {24000, 21000, 3000}, 0);
  MissileCreationRecord r{};
  // With no index the type is looked up by name. The name is given in lower case to show that the
  // search ignores case.
  r.typeIndex = -1;
  r.typeNameSet = 1;
  std::strcpy(r.typeName, "jagu");
  r.modelId = -1;
  int m = w.Create("Rocketunit", "MissileGroup", &r);
  ASSERT_NE(nullptr, w.Object<MissileClass>(m)) << "a type named in the record";
  EXPECT_EQ(0, r.typeIndex) << "its index is written into the record";
  // Starts as a valid pointer, so that the null found afterwards proves the failed request cleared
  // it.
  void* out = &w;
  EXPECT_EQ(0, w.obj->objGetObject(m)->GetInterface(13, &out));
  EXPECT_EQ(nullptr, out);
  auto* info = w.Interface<ObjectInfoClass>(m, OBJECT_KIND_INFO);
  void* block = nullptr;
  ASSERT_EQ(1, info->GetObjectValue(MISSILE_DATA_GUIDANCE, &block));
  EXPECT_FLOAT_EQ(10, static_cast<WeaponGuidanceData*>(block)->fieldOfView);
  EXPECT_EQ(GUIDANCE_HEAT, info->GetState(MISSILE_STATE_GUIDANCE_TYPE));

  w.obj->objGetObject(dead)->SetActive(0);
  auto* guidance = w.Interface<WeaponGuidanceClass>(m, OBJECT_KIND_WEAPON);
  guidance->SetTarget(dead);
  EXPECT_EQ(-1, guidance->GetTargetID()) << "an inactive object is no target";
  // The assignment is remembered even though the target was refused, so "had a target" and "has
  // one now" are separate facts.
  EXPECT_EQ(1, w.Object<MissileClass>(m)->targetAssigned);

  auto* mount = w.Interface<ObjectMountClass>(m, OBJECT_KIND_MOUNT);
  mount->SetCarrier(w.obj->objGetObject(carrier));
  mount->SetMounted(1);
  EXPECT_EQ(carrier, mount->GetCarrierID());
  w.obj->objRemoveObject(carrier);
  w.Step(kDt);  // the carrier is deleted
  ASSERT_EQ(nullptr, w.obj->objGetObject(carrier));
  // Draws the missile while it is still mounted on a carrier that no longer exists, before the
  // next step can end it.
  w.obj->objDrawObjects(kDt);
  w.Step(kDt);
  EXPECT_EQ(nullptr, w.obj->objGetObject(m)) << "a mounted missile without its carrier ends";
}

TEST(MissileTypes, APodWithoutItsRocketKeepsItsMassAndTheValueOfAnEmptyPod) {
  WeaponWorld w;
  useTestWeapons(w);
  w.Start({"Rocketunit.dll"});
  WeaponTypeRecord* pod = nullptr;
  ASSERT_EQ(1, typeList(w)->FindType("Tyhja", &pod));
  EXPECT_EQ(-1, pod->pod.rocketIndex);
  EXPECT_EQ(nullptr, pod->pod.rocket);
  EXPECT_FLOAT_EQ(10, pod->pointValue);
  // With no rocket to weigh, the pod's present mass stays at its full mass.
  EXPECT_FLOAT_EQ(pod->fullMass, pod->mass);
  EXPECT_TRUE(w.capture.Contains(
      "Rocketunit: the pod Tyhja names the rocket Puuttuu, which is not in the list; it fires nothing."));
}

TEST(MissileTypes, PointValuesSharedEffectsAndPods) {
  WeaponWorld w;
  w.Start({"Gunround.dll", "Rocketunit.dll"});
  RocketunitTypeListClass* list = typeList(w);
  // Ten types, with indices 0 to 9, which makes GetName(10) below the first index past the end.
  ASSERT_EQ(10, list->GetCount());
  // The values by hand from the sample data: 5 per n of the warhead's mass for bombs, the
  // guided types by range, manoeuvre and warhead.
  struct Case {
    const char* name;
    float value;
  } cases[] = {{"Pommi250", 60}, {"Rypale500", 85}, {"Raketti68", 2.7f}, {"Kennel19", 62},
               {"Dart", 70},     {"Neula", 15},     {"Lanssi", 90},      {"Keihas", 175}, {"Teline3", 0}};
  for (const Case& c : cases) {
    WeaponTypeRecord* t = nullptr;
    ASSERT_EQ(1, list->FindType(c.name, &t)) << c.name;
    EXPECT_FLOAT_EQ(c.value, t->pointValue) << c.name;
  }
  WeaponTypeRecord *bomb = nullptr, *cluster = nullptr, *pod = nullptr;
  list->FindType("Pommi250", &bomb);
  list->FindType("RYPALE500", &cluster);
  list->FindType("kennel19", &pod);
  ASSERT_NE(nullptr, bomb->effects);
  // Compares pointers, not contents: the two bombs must share one loaded set although their lists
  // spell its name differently.
  EXPECT_EQ(bomb->effects, cluster->effects) << "BombEffects and bombeffects are one set";
  EXPECT_EQ(1, bomb->effects->craterType);
  EXPECT_EQ(list->FindIndex("Raketti68"), pod->pod.rocketIndex);
  EXPECT_STREQ(nullptr, list->GetName(10));
  // The pointer still holds the bomb from above, so the null after the call shows that a bad index
  // clears the output.
  EXPECT_EQ(0, list->GetType(-1, &bomb));
  EXPECT_EQ(nullptr, bomb);
}

}  // namespace
