// Debris, shell cases, countermeasures and wrecks as the object manager drives them, in a world
// of the real terrain and environment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Artyround.h"
#include "DamageData.h"
#include "Decoyunit.h"
#include "Fragmentunit.h"
#include "Hulkunit.h"
#include "NullModel.h"
#include "WeaponWorld.h"

using namespace weapontest;

namespace {

// The airfield of the sample terrain: flat ground at 55 m.
constexpr double kX = 24000, kY = 20000;
// Fifty steps make one second, so the step counts expected below are a life divided by kDt: 5 s
// gives 250 steps.
constexpr float kDt = 0.02f;

// The braces zero the whole record, so a caller gives only kind, height and speed along x, and a
// decoy made with the default vx starts at rest.
DecoyCreationRecord decoy(int kind, double z, float vx = 0) {
  DecoyCreationRecord r{};
  r.kind = kind;
  r.position[0] = kX;
  r.position[1] = kY;
  r.position[2] = z;
  r.velocity[0] = vx;
  return r;
}

// Create returns an id even for kinds 2 and -1; what marks them as making nothing is that the
// object behind the id is not active. No step is run here, so a decoy still stands where it was
// created and its height can be compared exactly.
TEST(Countermeasures, FlaresAndChaffShowTheirOwnSignaturesAndOtherKindsMakeNothing) {
  WeaponWorld w;
  w.Start({"Decoyunit.dll"});
  struct Case {
    int kind;
    int active;
    float heat, radar;
  } cases[] = {{DECOY_FLARE, 1, 4, 0}, {DECOY_CHAFF, 1, 0, 20}, {2, 0, 0, 0}, {-1, 0, 0, 0}};
  for (const Case& c : cases) {
    DecoyCreationRecord r = decoy(c.kind, 3000);
    int id = w.Create("Decoyunit", "CounterMeasureGroup", &r);
    ASSERT_NE(-1, id);
    EXPECT_EQ(c.active, w.obj->objGetObject(id)->IsActive()) << c.kind;
    if (!c.active) continue;
    auto* sig = w.Interface<ObjectSignatureClass>(id, OBJECT_KIND_SIGNATURE);
    ASSERT_NE(nullptr, sig);
    // The eye is at the origin, some 31 km from the decoy, yet the full table values are expected:
    // the getters must not weaken a signature with distance.
    PositionClass eye{0, 0, 0}, p{};
    sig->GetApparentPosition(&p, &eye);
    EXPECT_DOUBLE_EQ(3000, p.z);
    EXPECT_FLOAT_EQ(c.heat, sig->GetHeatSignature(&eye));
    EXPECT_FLOAT_EQ(c.radar, sig->GetRadarCrossSection(&eye));
    EXPECT_EQ(0, sig->GetRadarState());
    EXPECT_EQ(0, sig->IsJamming());
    EXPECT_NE(nullptr, w.Interface<ObjectMotionClass>(id, OBJECT_KIND_MOTION));
    EXPECT_NE(nullptr, w.Interface<ObjectCombatClass>(id, OBJECT_KIND_COMBAT));
    // Interface starts from a null pointer, so null here means the object handed out no damage
    // interface.
    EXPECT_EQ(nullptr, w.Interface<ObjectDamageClass>(id, OBJECT_KIND_DAMAGE));
  }
}

TEST(Countermeasures, AFlareFallsItsLifeLongWithoutFading) {
  WeaponWorld w;
  w.Start({"Decoyunit.dll"});
  DecoyCreationRecord r = decoy(DECOY_FLARE, 3000, 120);
  int id = w.Create("Decoyunit", "CounterMeasureGroup", &r);
  auto* motion = w.Interface<ObjectMotionClass>(id, OBJECT_KIND_MOTION);
  auto* sig = w.Interface<ObjectSignatureClass>(id, OBJECT_KIND_SIGNATURE);
  float g = w.env->envGetGravity();
  PositionClass eye{kX, kY, 2000};
  int steps = 0;
  float heatAtEnd = 0, vxAfterOne = 0;
  PositionClass last{};
  // The flare may vanish or merely turn inactive, so either ends the loop, and the cached
  // interface pointers are used only while the id still gives an active object. The readings come
  // before the step, so last and heatAtEnd hold the state after steps - 1 steps. The limit of 1000
  // ends the loop if the flare outlives its time.
  while (w.obj->objGetObject(id) && w.obj->objGetObject(id)->IsActive() && steps < 1000) {
    motion->GetPosition(&last);
    heatAtEnd = sig->GetHeatSignature(&eye);
    w.Step(kDt);
    ++steps;
    if (steps == 50 && w.obj->objGetObject(id)) {
      VectorClass v{};
      motion->GetVelocity(&v);
      vxAfterOne = v.x;
    }
  }
  // The slack of 1.5 accepts 249 to 251 steps, since a sum of float steps can reach 5 s a step
  // early or late.
  EXPECT_NEAR(5.0f / kDt, steps, 1.5) << "the flare lives LifeTime seconds";
  EXPECT_FLOAT_EQ(4, heatAtEnd) << "its heat does not fade";
  // One step multiplies the speed by 1 - 0.6 x 0.02 = 0.988, and 120 x 0.988^50 is about 65.62. A
  // smooth decay, 120 x e^-0.6, would give about 65.86 and miss the tolerance of 0.01.
  EXPECT_NEAR(120 * std::pow(1 - 0.6 * kDt, 50), vxAfterOne, 0.01) << "the horizontal speed is braked per step";
  // Free fall from rest: the point mass feeds each step's force in one step late, an error
  // of first order in the step.
  double t = (steps - 1) * kDt, exact = 3000 - 0.5 * g * t * t;
  // With 250 steps t is 4.98 s, so the fall is about 12.4 g and the tolerance about 0.25 g.
  // Braking the fall like the horizontal speed would shorten it to about 5.7 g and fail.
  EXPECT_NEAR(exact, last.z, 2.5 * g * kDt * t);
  EXPECT_LT(last.z, 3000 - 0.4 * g * t * t);
  // This test draws no frames, so the effects must come from the updates, at nearly one a step
  // over about 250 steps.
  EXPECT_GT(w.pts.Started("Fire"), 200) << "the flare burns as it falls";
}

ShellCaseCreationRecord shellCase(double z) {
  ShellCaseCreationRecord r{};
  r.position[0] = kX;
  r.position[1] = kY;
  r.position[2] = z;
  r.direction[0] = 1;
  r.velocity[0] = 30;
  r.velocity[2] = 5;
  r.calibre = 0.03f;
  return r;
}

TEST(ShellCases, ACaseLivesItsLifeThroughTheGroundAndScattersOnlyWithADeviation) {
  for (float deviation : {0.0f, 1.5f}) {
    WeaponWorld w;
    // This replaces the sample settings, so it has to come before Start; the other deviation
    // therefore needs a world of its own.
    w.Write("Artyround.ini", "[ShellData]\nDragFactor=0.3\nLifeTime=3\nLengthFactor=3\nSizeFactor=500\n"
                             "VelocityDeviation=" + std::to_string(deviation) + "\n");
    w.Start({"Artyround.dll"});
    ShellCaseCreationRecord r = shellCase(w.Ground(kX, kY) + 2);
    // Both cases start from one unchanged record, so any distance between them must come from the
    // module's own scatter.
    int a = w.Create("Artyround", "ShellGroup", &r), b = w.Create("Artyround", "ShellGroup", &r);
    ASSERT_NE(-1, a);
    auto* first = w.Object<ShellCaseClass>(a);
    auto* second = w.Object<ShellCaseClass>(b);
    EXPECT_FLOAT_EQ(0.015f, first->size) << "calibre x SizeFactor / 1000";
    int steps = 0;
    double lowest = 1e9, apart = 0;
    while (w.obj->objGetObject(a) && steps < 1000) {
      lowest = std::min(lowest, w.Object<ShellCaseClass>(a)->body.position.z);
      // The loop follows a, and b could end first, so b is looked up again before the cached
      // second pointer is read.
      if (w.obj->objGetObject(b)) {
        const PositionClass &p = first->body.position, &q = second->body.position;
        apart = std::max(apart, std::hypot(p.x - q.x, p.y - q.y, p.z - q.z));
      }
      w.Step(kDt);
      ++steps;
    }
    EXPECT_NEAR(3 / kDt, steps, 1.5) << deviation;
    // The case starts 2 m up and rises at 5 m/s; with g near 9.8 and no drag it would end about 27
    // m below the ground, while one that landed would stay near it.
    EXPECT_LT(lowest, w.Ground(kX, kY) - 20) << "cases fall through the ground";
    if (deviation == 0)
      EXPECT_EQ(0, apart) << "without a deviation the cases of one gun follow one path";
    else
      EXPECT_GT(apart, 0.1);
  }
}

TEST(Wrecks, OnlyATypeWithVariantsOrAModelMakesAWreck) {
  WeaponWorld w;
  w.Write("Hulkunit.ini", "[WreckType001]\nRandomCount=2\nModelNameFormat=Weapons\\Kuoppa%d\n"
                          "[WreckType002]\nRandomCount=0\nModelNameFormat=Weapons\\Kuoppa%d\n"
                          "[WreckType003]\nRandomCount=2\nModelNameFormat=%s%d\n"
                          "[WreckType004]\nRandomCount=1\nModelNameFormat=..\\..\\Kuoppa%d\n");
  w.Start({"Hulkunit.dll"});
  // Type 1 has two variants, type 2 none, type 3 a refused format, and types 0 and 5 have no
  // section. Type 0 with model 7 is active all the same, because the record brings its own model.
  struct Case {
    int type, model, active;
  } cases[] = {{1, -1, 1}, {2, -1, 0}, {3, -1, 0}, {0, -1, 0}, {5, -1, 0}, {0, 7, 1}, {4, -1, 1}};
  for (const Case& c : cases) {
    WreckCreationRecord r{};
    r.wreckType = c.type;
    r.modelId = c.model;
    r.position[0] = kX;
    // A zeroed matrix is not a rotation, so the orientation has to be set even for an unturned
    // wreck.
    r.orientation = MatrixClass::Identity();
    int id = w.Create("Hulkunit", "WreckGroup", &r);
    ASSERT_NE(-1, id);
    EXPECT_EQ(c.active, w.obj->objGetObject(id)->IsActive()) << c.type << " " << c.model;
  }
  EXPECT_TRUE(w.capture.Contains(
      "Hulkunit: WreckType003: ModelNameFormat \"%s%d\" needs one integer field; the type makes no wrecks."));
  // A name that leaves the module folder loads nothing; the type keeps its (empty) variant.
  EXPECT_TRUE(w.capture.Contains("Hulkunit: WreckType004: model ..\\..\\Kuoppa1 not loaded."));
}

DebrisCreationRecord piece(ModelClass* part, double z, float vx, float vz, float life) {
  DebrisCreationRecord r{};
  r.part = part;
  r.position[0] = kX;
  r.position[1] = kY;
  r.position[2] = z;
  r.velocity[0] = vx;
  r.velocity[2] = vz;
  r.lifeTime = life;
  // Zero would not mean "none" here: FakePTS gives id 0 to the first name it is asked for, so
  // unused effects must be -1.
  r.trailEffectId = r.groundHitEffectId = r.groundHitSoundId = r.objectHitEffectId = r.objectHitSoundId = -1;
  r.sourceObjectId = -1;
  return r;
}

TEST(Debris, APieceWithoutAModelNeverCollidesAndEndsByItsLifeOrTheWorldsEdge) {
  WeaponWorld w;
  w.Start({"Fragmentunit.dll"});
  float ground = w.Ground(kX, kY);
  DebrisCreationRecord r = piece(nullptr, ground + 20, 0, 0, 4);
  int id = w.Create("Fragmentunit", "DebrisGroup", &r);
  int steps = 0;
  double lowest = 1e9;
  while (w.obj->objGetObject(id) && steps < 1000) {
    lowest = std::min(lowest, w.Object<DebrisClass>(id)->body.position.z);
    w.Step(kDt);
    ++steps;
  }
  EXPECT_NEAR(4 / kDt, steps, 1.5);
  EXPECT_LT(lowest, ground - 20);

  DebrisCreationRecord out = piece(nullptr, 3000, 0, 0, 10);
  out.position[0] = -50;  // beyond the west edge
  int gone = w.Create("Fragmentunit", "DebrisGroup", &out);
  // The piece has 10 s to live, so its end after a single step can only come from its place
  // outside the world.
  w.Step(kDt);
  EXPECT_EQ(nullptr, w.obj->objGetObject(gone));
}

TEST(Debris, APieceBouncesSlowerEachTimeAndStopsOrBurstsWhenItHitsHard) {
  WeaponWorld w;
  w.Start({"Fragmentunit.dll"});
  float ground = w.Ground(kX, kY);
  NullModel part;  // stands in for a detached model part: the piece collides
  DebrisCreationRecord r = piece(&part, ground + 5, 8, 0, 60);
  r.groundHitEffectId = 77;
  int id = w.Create("Fragmentunit", "DebrisGroup", &r);
  std::vector<float> bounceSpeeds;  // horizontal, at each bounce
  float lastVz = 0;
  int steps = 0;
  // 3000 steps are 60 s, the whole life of the piece, so ending sooner shows that it stopped and
  // did not just run out of time.
  for (; w.obj->objGetObject(id) && steps < 3000; ++steps) {
    DebrisClass* d = w.Object<DebrisClass>(id);
    float vz = d->body.velocity.z;
    // A bounce shows as the vertical speed turning from down to up between two steps. lastVz
    // starts at 0, so the first reading cannot count as one.
    if (lastVz < 0 && vz > 0) bounceSpeeds.push_back(d->body.velocity.x);
    EXPECT_GT(d->body.position.z, ground - 1.0) << "a bouncing piece stays on the ground";
    lastVz = vz;
    w.Step(kDt);
  }
  // The loop below compares neighbours and would pass without checking anything if there were
  // fewer than two bounces.
  ASSERT_GE(bounceSpeeds.size(), 2u);
  for (size_t i = 1; i < bounceSpeeds.size(); ++i) EXPECT_LT(bounceSpeeds[i], bounceSpeeds[i - 1]);
  EXPECT_LT(steps, 3000) << "it stops once slower than StoppedSpeed";
  EXPECT_EQ(0, w.pts.Started("never")) << "no burst";
  // The hard hit below plays a sound when it bursts, so an empty list shows that no bounce was
  // taken for a burst.
  EXPECT_TRUE(w.snd.played.empty());

  DebrisCreationRecord hard = piece(&part, ground + 5, 0, -60, 60);
  hard.groundHitEffectId = w.pts.Id("Burst");
  int fast = w.Create("Fragmentunit", "DebrisGroup", &hard);
  // At 60 m/s or more, ten steps cover at least 12 m, enough to reach the ground 5 m below.
  w.Step(kDt, 10);
  EXPECT_EQ(nullptr, w.obj->objGetObject(fast));
  EXPECT_EQ(1, w.pts.Started("Burst"));
  EXPECT_EQ(1u, w.snd.played.size()) << "SmallExplosion";
}

TEST(Debris, ABurningPieceThrowsItsShrapnelOneASecond) {
  WeaponWorld w;
  w.Start({"Fragmentunit.dll"});
  DebrisCreationRecord r = piece(nullptr, 3000, 0, 0, 10);
  r.shrapnelChance = 100;
  r.shrapnelCount = 3;
  int id = w.Create("Fragmentunit", "DebrisGroup", &r);
  // 3.5 s leaves room for three throws a second apart, with half a second to spare, and stays well
  // inside the piece's life of 10 s.
  for (int frame = 0; frame < 175; ++frame) {  // 3.5 s of drawn frames at 50 Hz
    w.Step(kDt);
    w.obj->objDrawObjects(kDt);
  }
  ASSERT_NE(nullptr, w.obj->objGetObject(id));
  // The piece counts down what it still has to throw, so 0 means that all three are out.
  EXPECT_EQ(0, w.Object<DebrisClass>(id)->shrapnelCount);
  EXPECT_EQ(4, w.CountGroup("DebrisGroup")) << "the piece and three of shrapnel";
}

}  // namespace
