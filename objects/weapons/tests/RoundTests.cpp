// Rounds as the object manager drives them: their flight against the closed form in vacuum and
// against a Runge-Kutta path with the ballistic table's drag (numpy), their hits, and their
// tracers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "Ballistics.h"
#include "Gunround.h"
#include "WeaponWorld.h"
#include "interfaces/env.h"

using namespace weapontest;

namespace {

// The round tests' guns, in TestGuns.txt order.
enum { VACUUM = 0, DRAGGED = 1, EXPLOSIVE = 2, DIVIDED = 3 };

// As with the weapon list, this has to be written before w.Start. The order of the guns in it must
// match the enum above, since the tests pass those values as type indices.
void useTestGuns(WeaponWorld& w) {
  w.Write("Weapons/Guns.lst", readText(WEAPON_REFERENCE_DIR "/TestGuns.lst"));
}

// Builds the record for one shot. Heading runs clockwise from north, so the default of 90 fires
// along +x. The default shooter 9999 is just an id, which the hit tests look for again in events
// and damage.
BulletCreationRecord round(int gun, PositionClass at, double elevationDegrees, int shooter = 9999, int tracer = 0,
                           double heading = 90) {
  BulletCreationRecord r{};
  r.gunTypeIndex = gun;
  r.position[0] = at.x;
  r.position[1] = at.y;
  r.position[2] = at.z;
  double e = elevationDegrees * M_PI / 180, h = heading * M_PI / 180;
  // Not a unit vector: the round makes it one.
  r.direction[0] = float(3 * std::cos(e) * std::sin(h));
  r.direction[1] = float(3 * std::cos(e) * std::cos(h));
  r.direction[2] = float(3 * std::sin(e));
  r.tracer = tracer;
  r.shooterId = shooter;
  return r;
}

// The largest distance of the round's path from the given one, stepping at dt for T seconds.
template <class Exact>
double pathError(WeaponWorld& w, int id, float dt, double seconds, Exact exact) {
  double worst = 0;
  // Rounded, not cut off: a float step may make the quotient a hair less than a whole number, and
  // that would lose the last step.
  int steps = int(std::lround(seconds / dt));
  for (int i = 1; i <= steps; ++i) {
    w.Step(dt);
    BulletClass* b = w.Object<BulletClass>(id);
    if (!b) return 1e9;
    PositionClass e = exact(i * double(dt));
    worst = std::max(worst, std::hypot(b->body.position.x - e.x, b->body.position.y - e.y, b->body.position.z - e.z));
  }
  return worst;
}

TEST(Rounds, InVacuumARoundFliesTheParabolaToFirstOrderInTheStep) {
  const PositionClass start{20000, 20000, 3000};
  const double v = 300, e = 30 * M_PI / 180, seconds = 20;
  double errors[2];
  float g = 0;
  // The same shot at two step sizes, each in a new world, so nothing of the first flight can
  // affect the second.
  for (int k = 0; k < 2; ++k) {
    WeaponWorld w;
    useTestGuns(w);
    w.Start({"Gunround.dll"});
    g = w.env->envGetGravity();
    BulletCreationRecord r = round(VACUUM, start, 30);
    int id = w.Create("Gunround", "BulletGroup", &r);
    ASSERT_NE(nullptr, w.Object<BulletClass>(id));
    float dt = k == 0 ? 0.02f : 0.01f;
    // The true height after 20 s is 3000 + 150 x 20 - 0.5 x 9.81 x 400, about 4038 m, so the round
    // stays clear of the ground for the whole comparison.
    errors[k] = pathError(w, id, dt, seconds, [&](double t) {
      return PositionClass{start.x + v * std::cos(e) * t, start.y, start.z + v * std::sin(e) * t - 0.5 * g * t * t};
    });
  }
  // A step's force moves the velocity a step later: the path lags by about g T dt.
  EXPECT_LT(errors[0], 2.5 * g * 0.02 * seconds);
  // g x 0.02 x 20 is about 3.9 m, so the error has to lie between about 2 and 9.8 m. The lower
  // limit matters too: a change of the integration order would show here.
  EXPECT_GT(errors[0], 0.5 * g * 0.02 * seconds) << "the lag is there";
  EXPECT_NEAR(0.5, errors[1] / errors[0], 0.05) << "half the step, half the error";
}

struct ReferencePath {
  double density = 0, sound = 0;
  std::vector<std::array<double, 3>> points;  // t, x along the ground, z
};

// Reads a label, the density and the speed of sound, then triples until one can't be read. If the
// file can't be opened the list stays empty, and the caller's count check stops the test.
ReferencePath readReference() {
  ReferencePath p;
  std::ifstream in(WEAPON_REFERENCE_DIR "/round_drag.txt");
  std::string word;
  in >> word >> p.density >> p.sound;
  for (double t, x, z; in >> t >> x >> z;) p.points.push_back({t, x, z});
  return p;
}

TEST(Rounds, WithDragARoundFollowsTheRungeKuttaPathOverTheBallisticTable) {
  ReferencePath ref = readReference();
  ASSERT_GT(ref.points.size(), 70u);
  const PositionClass start{20000, 20000, 1000};
  double errors[2];
  for (int k = 0; k < 2; ++k) {
    WeaponWorld w;
    useTestGuns(w);
    w.Start({"Gunround.dll"});
    // The air the round takes at its firing height is the standard atmosphere's.
    w.env->envSetAtmosphereAltitude(1000);
    EXPECT_NEAR(ref.density, w.env->envGetCurrentAirDensity(), ref.density * 1e-3);
    EXPECT_NEAR(ref.sound, w.env->envGetCurrentSpeedOfSound(), ref.sound * 1e-3);
    // Read while the altitude is still set to 1000 m; after the restore below, the environment may
    // answer for another height.
    float density = w.env->envGetCurrentAirDensity(), sound = w.env->envGetCurrentSpeedOfSound();
    w.env->envRestoreAtmosphereAltitude();

    BulletCreationRecord r = round(DRAGGED, start, 10);
    int id = w.Create("Gunround", "BulletGroup", &r);
    BulletClass* b = w.Object<BulletClass>(id);
    ASSERT_NE(nullptr, b);
    EXPECT_NEAR(density * sound * 0.00088f * 0.8f, b->dragFactor, 1e-6);
    // The second round is there for its drag factor alone. It flies along but isn't measured.
    BulletCreationRecord half = round(DIVIDED, start, 10);
    EXPECT_FLOAT_EQ(b->dragFactor / 2, w.Object<BulletClass>(w.Create("Gunround", "BulletGroup", &half))->dragFactor)
        << "a divisor of 2 halves the drag term";

    float dt = k == 0 ? 0.01f : 0.005f;
    double worst = 0;
    // The reference has a point each 0.1 s, so 10 steps of 0.01 s or 20 of 0.005 s lie between two
    // comparisons.
    int per = int(std::lround(0.1 / dt));
    for (size_t i = 1; i < ref.points.size(); ++i) {
      w.Step(dt, per);
      // Fetched anew after the steps, since the manager may have deleted the round and the old
      // pointer would then be stale.
      b = w.Object<BulletClass>(id);
      ASSERT_NE(nullptr, b) << ref.points[i][0];
      worst = std::max(worst, std::hypot(b->body.position.x - start.x - ref.points[i][1],
                                         b->body.position.z - start.z - ref.points[i][2]));
    }
    errors[k] = worst;
  }
  // The speed falls from 900 to about 240 m/s: the lag of a step's force is first order too.
  EXPECT_LT(errors[0], 3 * 0.01 * (660 + 9.81 * 8));
  // Halving the step must halve the error. A wrong drag term would leave a part that doesn't
  // shrink, and the ratio would move towards 1.
  EXPECT_NEAR(0.5, errors[1] / errors[0], 0.06) << errors[0] << " " << errors[1];
}

TestbodyRecord target(PositionClass at) {
  TestbodyRecord r{};
  r.kind = 0;
  r.components = 1;
  r.stopped = 1;
  r.position[0] = at.x;
  r.position[1] = at.y;
  r.position[2] = at.z;
  return r;
}

// relation 1 stands for a friend and 0 for a foe. byPlayer decides whether the shooter's id is
// also the player's, which lifts the exemption for friends.
TEST(Rounds, HitsByShooterSideAndRound) {
  struct Case {
    const char* what;
    int gun, tracer, relation, byPlayer;
    int event, damaged, blast;
  } cases[] = {
      {"an AI's round passes a friend", DRAGGED, 0, 1, 0, 0, 0, 0},
      {"an AI's round hits a foe", DRAGGED, 0, 0, 0, 1, 1, 0},
      {"the player's round hits a friend too", DRAGGED, 0, 1, 1, 1, 1, 0},
      {"an explosive tracer hits by its energy", EXPLOSIVE, 1, 0, 0, 1, 1, 0},
      {"an explosive round bursts", EXPLOSIVE, 0, 0, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    WeaponWorld w;
    useTestGuns(w);
    w.msn.relation = c.relation;
    w.msn.playerId = c.byPlayer ? 9999 : -1;
    w.SetOption("GameplayOptions", "WeaponEffectiveness", 1);
    w.Start({"Gunround.dll", "Testbody"});
    const PositionClass at{24000, 20000, 1000};
    TestbodyRecord t = target(at);
    int id = w.Create("Testbody", "TestbodyGroup", &t);
    // Fired level and east from 100 m west of the target, so it meets the body without needing to
    // be aimed.
    BulletCreationRecord r = round(c.gun, {at.x - 100, at.y, at.z}, 0, 9999, c.tracer);
    int shot = w.Create("Gunround", "BulletGroup", &r);
    w.Step(0.01f, 60);
    // This holds for the friend as well: that round also ends, but with no event, damage or
    // effect.
    EXPECT_EQ(nullptr, w.obj->objGetObject(shot)) << c.what << ": the round ends at the target";
    EXPECT_EQ(c.event, w.msn.Count(7)) << c.what;
    auto* damage = w.Interface<ObjectDamageClass>(id, OBJECT_KIND_DAMAGE);
    ASSERT_NE(nullptr, damage);
    EXPECT_EQ(c.damaged ? DAMAGE_LIGHT : DAMAGE_NONE, damage->GetDamageState()) << c.what;
    EXPECT_EQ(c.damaged ? 9999 : -1, damage->GetKillerID()) << c.what;
    EXPECT_EQ(c.event, w.pts.Started("Explosion")) << c.what << ": the object-hit effect";
    ASSERT_EQ(size_t(c.blast), w.msn.blasts.size()) << c.what;
    if (c.blast) {
      // 0.05 x 4.2e7 = 2.1e6, the PE in the log line below, and the squared radius of 9 is a
      // radius of 3 m.
      EXPECT_FLOAT_EQ(0.05f * 4.2e7f, w.msn.blasts[0].damage);
      EXPECT_FLOAT_EQ(9, w.msn.blasts[0].radiusSquared);
      // Guns share the number range of weapon ids with other weapons, so the gun's index is added
      // to a base; the hit event's value below is the bare index.
      EXPECT_EQ(GUN_WEAPON_ID_BASE + EXPLOSIVE, w.msn.blasts[0].weapon);
      EXPECT_TRUE(w.capture.Contains("_ApplyBlastDamage, PE=2100000, MD2=9.00")) << "the blast on the target";
    }
    if (c.event) {
      EXPECT_EQ(9999, w.msn.events[0].actorId);
      EXPECT_EQ(id, w.msn.events[0].objectId);
      EXPECT_EQ(c.gun, w.msn.events[0].value);
    }
  }
}

TEST(Rounds, TheGroundAndTheSeaShowTheirOwnHits) {
  WeaponWorld w;
  useTestGuns(w);
  w.Start({"Gunround.dll"});
  struct Case {
    PositionClass from;
    const char* effect;
  } cases[] = {{{24000, 20000, 300}, "Dust"}, {{3000, 32000, 300}, "Splash"}};
  for (const Case& c : cases) {
    // At 60 degrees down the way from 300 m to sea level is 300 / sin 60 = 346 m, well within the
    // 2 s that follow.
    BulletCreationRecord r = round(DRAGGED, c.from, -60);
    int id = w.Create("Gunround", "BulletGroup", &r);
    w.Step(0.01f, 200);
    EXPECT_EQ(nullptr, w.obj->objGetObject(id));
    EXPECT_EQ(1, w.pts.Started(c.effect)) << c.effect;
  }
  EXPECT_EQ(0, w.msn.Count(7));
}

TEST(Rounds, ATracerFacesTheEyeTrailsItsStreakAndAFullBatchDrawsNoMore) {
  WeaponWorld w;
  useTestGuns(w);
  // Room for 12 vertices and 18 indices, which is three quads of 4 and 6: the glow and the two
  // halves of the streak of one single tracer.
  w.Write("Gunround.ini", "[GunData]\nArmingTime=2\nGunTypeList=Weapons\\Guns.lst\nBallisticData=Weapons\\Ballistic.lst\n"
                          "[TracerData]\nMaxVertexCount=12\nMaxIndexCount=18\n");
  w.Start({"Gunround.dll"}, false, false, true);
  w.gfx.camera.position = {20000, 19000, 1000};  // looking north at the rounds
  BulletCreationRecord r = round(VACUUM, {20000, 20000, 1000}, 0, 9999, 1);
  int first = w.Create("Gunround", "BulletGroup", &r);
  ASSERT_EQ(1u, w.gfx.meshes.size()) << "one batch for the one tracer texture";
  FakeMesh& batch = *w.gfx.meshes[0];
  for (int frame = 0; frame < 3; ++frame) {
    w.Step(0.02f);
    w.obj->objDrawObjects(0.02f);
  }
  // Three frames were drawn but the batch was used in two, because the first came before the round
  // was armed.
  EXPECT_EQ(2, batch.scenes) << "nothing until the round is armed (ArmingTime 2)";
  // The glow: a square of twice the half width around the round, in the camera's plane.
  BulletClass* b = w.Object<BulletClass>(first);
  // The vertices are relative to the camera, so its position is taken off before comparing.
  VectorClass at{float(b->body.position.x - 20000), float(b->body.position.y - 19000), float(b->body.position.z - 1000)};
  auto* v = static_cast<ColorVertex*>(batch.data.vertices);
  const float hw = 0.25f;
  EXPECT_NEAR(at.x - hw, v[0].position[0], 1e-3);
  EXPECT_NEAR(at.z + hw, v[0].position[2], 1e-3);
  EXPECT_NEAR(at.x + hw, v[2].position[0], 1e-3);
  EXPECT_NEAR(at.z - hw, v[2].position[2], 1e-3);
  EXPECT_NEAR(at.y, v[1].position[1], 1e-3);
  // The streak: from the round back 0.03 s of its flight, split along its middle.
  VectorClass tail = at - b->body.velocity * 0.03f;
  EXPECT_NEAR(at.x, v[7].position[0], 1e-3);
  EXPECT_NEAR(tail.x, v[5].position[0], 1e-2);
  EXPECT_NEAR(tail.x, v[9].position[0], 1e-2);
  EXPECT_FLOAT_EQ(0.5f, v[6].uv[1]);
  EXPECT_EQ(12, batch.lastVertices);

  // Two more tracers: the batch holds one round's three quads, the others fly undrawn.
  int second = w.Create("Gunround", "BulletGroup", &r), third = w.Create("Gunround", "BulletGroup", &r);
  // Four frames, so the new rounds are armed as well and do ask for room in the full batch.
  for (int frame = 0; frame < 4; ++frame) {
    w.Step(0.02f);
    w.obj->objDrawObjects(0.02f);
    EXPECT_LE(batch.data.vertexCount, 12);
  }
  EXPECT_NE(nullptr, w.Object<BulletClass>(second));
  EXPECT_NE(nullptr, w.Object<BulletClass>(third));
  // Four steps carry the round 300 x 0.08 = 24 m; the limit of 21 m shows that a tracer left out
  // of the drawing still flies on.
  EXPECT_GT(w.Object<BulletClass>(third)->body.position.x, 20000 + 300 * 0.07);
}

}  // namespace
