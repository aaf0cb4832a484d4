// Ground units of the sample types in a flight of the real object manager, world, terrain and
// environment with the real missile, bullet, wreck and debris modules: a missile site that sweeps,
// acquires, tracks, guides and hits (on its own radar and over a data link), guns that fire
// bursts at a crossing aircraft, gunners that engage by eye, air bursts, hits in the hit order,
// destruction with its wreck, and the network state record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "GroundWorld.h"
#include "Gunround.h"
#include "UnitObject.h"
#include "UnitSystems.h"

using namespace groundtest;

namespace {

constexpr float kDt = 0.02f;
// Level land of the sample terrain, east of the coast.
constexpr double kSiteX = 21000.0, kSiteY = 12000.0;

LandunitClass* unit(GroundWorld& w, int id) { return w.Object<LandunitClass>(id); }

template <class T>
std::vector<T*> systems(LandunitClass* u) {
  std::vector<T*> out;
  for (int i = 0; u && i < u->GetComponentCount(); ++i)
    for (int k = 0; k < u->GetComponent(i)->GetSystemCount(); ++k)
      if (auto* s = dynamic_cast<T*>(u->GetComponent(i)->GetSystem(k))) out.push_back(s);
  return out;
}

int command(GroundWorld& w, int id, int code, intptr_t data = 0) {
  auto* orders = w.Interface<ObjectOrdersClass>(id, OBJECT_KIND_ORDERS);
  return orders ? orders->GiveOrder(code, 0, data) : -1;
}

PositionClass above(GroundWorld& w, double x, double y, double height) { return {x, y, w.Ground(x, y) + height}; }

// What a missile engagement went through, step by step.
struct Engagement {
  float firstAcquiring = -1, firstTracking = -1, firstGuiding = -1, launched = -1, ended = -1;
  int missile = -1, peakInFlight = 0;
  float acquireSignal = 0;
};

// Flies the target and follows the site (the unit whose radar guides, which hears when its
// missiles leave and end) until two seconds after its first missile ended or the time runs out.
Engagement engage(GroundWorld& w, int site, StraightFlight& target, float seconds) {
  Engagement e;
  for (int i = 0; i < int(seconds / kDt); ++i) {
    float t = i * kDt;
    target.Step(w, kDt);
    w.Step(kDt);
    LandunitClass* s = unit(w, site);
    if (!s) break;
    int state = s->Detect().radarState;
    if (state >= RADAR_ACQUIRING && e.firstAcquiring < 0) e.firstAcquiring = t;
    if (state == RADAR_ACQUIRING) e.acquireSignal = s->Detect().signal;
    if (state >= RADAR_TRACKING && e.firstTracking < 0) e.firstTracking = t;
    if (state == RADAR_GUIDING && e.firstGuiding < 0) e.firstGuiding = t;
    e.peakInFlight = std::max(e.peakInFlight, command(w, site, UNIT_CMD_MISSILES_IN_FLIGHT));
    for (const MissionEventRecord& r : w.msn.events)
      if (r.kind == 6 && e.launched < 0) e.launched = t, e.missile = r.further[0];
    if (e.launched >= 0 && e.ended < 0 && !w.obj->objGetObject(e.missile)) e.ended = t;
    if (e.ended >= 0 && t > e.ended + 2.0f) break;
  }
  return e;
}

// Steps until the unit has no missile on its rails or in the air.
void flyOut(GroundWorld& w, int site, int launcher, StraightFlight& target, float seconds) {
  for (int i = 0; i < int(seconds / kDt); ++i) {
    target.Step(w, kDt);
    w.Step(kDt);
    if (command(w, site, UNIT_CMD_MISSILES_IN_FLIGHT) == 0 && command(w, launcher, UNIT_CMD_MISSILE_READY) == 0 &&
        w.CountGroup("MissileGroup") == 0)
      return;
  }
}

}  // namespace

TEST(GroundUnitWorld, TheSampleTypesAreLoadedWithTheirModelsAndNodes) {
  GroundWorld w;
  w.StartGround();
  LandunitTypeListClass* types = w.Types();
  ASSERT_TRUE(types);
  EXPECT_EQ(13, types->GetCount());
  int id = w.Unit("Ohjusasema", kSiteX, kSiteY);
  ASSERT_NE(-1, id);
  LandunitClass* u = unit(w, id);
  ASSERT_TRUE(u && u->Type());
  EXPECT_NE(-1, u->Type()->modelId);
  EXPECT_NE(-1, u->Type()->destroyedModelId);
  EXPECT_NE(-1, u->Type()->weapon.yawNode);
  EXPECT_NE(-1, u->Type()->weapon.pitchNode);
  // On the ground, with its rails loaded from the missile list.
  PositionClass at{};
  w.Interface<ObjectMotionClass>(id, OBJECT_KIND_MOTION)->GetPosition(&at);
  EXPECT_NEAR(w.Ground(kSiteX, kSiteY), at.z, 0.01);
  auto rails = systems<MissileSystemClass>(u);
  ASSERT_EQ(2u, rails.size());
  EXPECT_EQ(2, w.CountGroup("MissileGroup"));
  // A record naming no type gives a unit that never steps.
  EXPECT_EQ(0, w.Interface<ObjectDamageClass>(w.Unit("NoSuchType", kSiteX + 50, kSiteY), OBJECT_KIND_DAMAGE)
                   ->GetDamageState());
}

TEST(GroundUnitWorld, AMissileSiteSweepsAcquiresTracksGuidesAndItsMissileHits) {
  GroundWorld w;
  w.StartGround();
  int site = w.Unit("Ohjusasema", kSiteX, kSiteY);
  ASSERT_NE(-1, site);
  // Straight and level at 4 km over the ground, passing 3 km west of the site from 12 km north.
  StraightFlight target = straightFlight(w, kSiteX - 3000, kSiteY + 12000, 4000, {0.0f, -220.0f, 0.0f}, 3000, 30.0f);
  ASSERT_NE(-1, target.id);
  Engagement e = engage(w, site, target, 90.0f);

  // Swept and reported once, then acquired, tracked and guided to.
  ASSERT_EQ(1, w.Events(15));
  for (const MissionEventRecord& r : w.msn.events)
    if (r.kind == 15) {
      EXPECT_EQ(site, r.actorId);
      EXPECT_EQ(target.id, r.objectId);
    }
  EXPECT_TRUE(w.HasFlag(target.id, "DETECTED"));
  EXPECT_TRUE(w.HasFlag(site, "DETECTED"));
  ASSERT_GE(e.firstAcquiring, 0);
  ASSERT_GT(e.firstTracking, e.firstAcquiring);
  const UnitDetectDataClass& radar = unit(w, site)->Type()->detect;
  float expected = radar.trackTime * 100.0f / std::min(100.0f, e.acquireSignal);
  EXPECT_NEAR(expected, e.firstTracking - e.firstAcquiring, 0.15f * expected + 2 * kDt);
  ASSERT_GE(e.firstGuiding, e.firstTracking);
  // One launch at a time, logged by the site against the target; the missile hits.
  ASSERT_GE(e.launched, e.firstGuiding);
  EXPECT_EQ(1, e.peakInFlight);
  for (const MissionEventRecord& r : w.msn.events)
    if (r.kind == 6) {
      EXPECT_EQ(site, r.actorId);
      EXPECT_EQ(target.id, r.objectId);
    }
  ASSERT_GT(e.ended, e.launched);
  EXPECT_EQ(1, w.Events(8)) << "the first missile hit its target";
  EXPECT_GE(w.DamageState(target.id), 1) << "the missile ended without hurting the target";
  // Both rails fired and their missiles ended: none in flight, the radar back from guiding.
  flyOut(w, site, site, target, 60.0f);
  EXPECT_EQ(0, command(w, site, UNIT_CMD_MISSILES_IN_FLIGHT));
  EXPECT_NE(RADAR_GUIDING, unit(w, site)->Detect().radarState);
}

TEST(GroundUnitWorld, ALauncherOnADataLinkFiresOnItsRadarsTrackAndTheRadarGuides) {
  GroundWorld w;
  w.StartGround();
  int radar = w.Unit("Tulenjohto", kSiteX, kSiteY);
  int launcher = w.Unit("Ohjuslavetti", kSiteX + 60, kSiteY);
  ASSERT_NE(-1, radar);
  ASSERT_NE(-1, launcher);
  EXPECT_EQ(1, command(w, launcher, UNIT_CMD_DATA_LINK, reinterpret_cast<intptr_t>(w.obj->objGetObject(radar))));
  StraightFlight target = straightFlight(w, kSiteX - 3000, kSiteY + 12000, 4000, {0.0f, -220.0f, 0.0f}, 3000, 30.0f);
  Engagement e = engage(w, radar, target, 90.0f);
  ASSERT_GE(e.firstTracking, 0);
  ASSERT_GE(e.firstGuiding, e.firstTracking) << "the launcher never asked its radar to guide";
  ASSERT_GE(e.launched, 0);
  for (const MissionEventRecord& r : w.msn.events)
    if (r.kind == 6) {
      EXPECT_EQ(launcher, r.actorId);
    }
  EXPECT_EQ(0, w.Events(15) - 1) << "only the radar sweeps";
  ASSERT_GT(e.ended, e.launched);
  EXPECT_EQ(1, w.Events(8)) << "the first missile hit its target";
  EXPECT_GE(w.DamageState(target.id), 1);
  EXPECT_EQ(1, e.peakInFlight);
  flyOut(w, radar, launcher, target, 60.0f);
  EXPECT_EQ(0, command(w, radar, UNIT_CMD_MISSILES_IN_FLIGHT));
  EXPECT_NE(RADAR_GUIDING, unit(w, radar)->Detect().radarState);
}

// A hovering aircraft gives a steady return: the radar acquires it in RadarTrackTime at a return
// of 100 or more (near), and in proportionally longer at a weaker one (far).
TEST(GroundUnitWorld, AcquiringTakesTheTrackTimeStretchedByAWeakReturn) {
  for (double range : {8000.0, 14000.0}) {
    GroundWorld w;
    w.StartGround();
    int site = w.Unit("Ohjusasema", kSiteX, kSiteY);
    StraightFlight target = straightFlight(w, kSiteX, kSiteY + range, 3000, {0.0f, 0.0f, 0.0f}, 3000, 30.0f);
    float acquiring = -1, tracking = -1, signal = 0;
    for (int i = 0; i < int(120.0f / kDt) && tracking < 0; ++i) {
      target.Step(w, kDt);
      w.Step(kDt);
      const DetectSystemClass& d = unit(w, site)->Detect();
      if (d.radarState == RADAR_ACQUIRING && acquiring < 0) acquiring = i * kDt, signal = d.signal;
      // A launch may follow in the same step: guiding counts as tracked.
      if (d.radarState >= RADAR_TRACKING) tracking = i * kDt;
    }
    ASSERT_GE(acquiring, 0) << range;
    ASSERT_GT(tracking, acquiring) << range;
    ASSERT_GT(signal, 0.0f);
    float expected = unit(w, site)->Type()->detect.trackTime * 100.0f / std::min(100.0f, signal);
    EXPECT_NEAR(expected, tracking - acquiring, 2 * kDt) << "return " << signal;
    if (range > 10000.0) {
      EXPECT_LT(signal, 100.0f) << "the far case is weak";
    } else {
      EXPECT_GE(signal, 100.0f) << "the near case is strong";
    }
  }
}

namespace {

// The rounds of the flight in the order they appeared: who fired them, of which gun type, tracers
// or not.
struct RoundCensus {
  struct Round {
    int id, tracer, gun, shooter;
  };
  std::vector<Round> order;
  std::set<int> known;
  void Take(GroundWorld& w) {
    struct Walk {
      ObjectEnumerationRecord r;
      RoundCensus* census;
    } walk{};
    walk.census = this;
    walk.r.mode = 0;
    walk.r.groupId = w.obj->objGetGroupID("BulletGroup");
    walk.r.callback = [](BaseObjectClass* o, ObjectEnumerationRecord* r) {
      RoundCensus* c = reinterpret_cast<Walk*>(r)->census;
      if (c->known.insert(o->GetID()).second) {
        auto* b = static_cast<BulletClass*>(o);
        c->order.push_back({o->GetID(), b->tracer, b->gunIndex, b->shooterId});
      }
      return 0;
    };
    w.obj->objEnumerateObjects(0, 1, &walk.r);
  }
};

int gunIndex(GroundWorld& w, const char* name) {
  void* list = nullptr;
  w.obj->objGetTypeList(w.obj->objGetClassID("Gunround"), &list);
  return list ? static_cast<GunroundTypeListClass*>(list)->FindIndex(name) : -1;
}

}  // namespace

TEST(GroundUnitWorld, GunsFireBurstsAtACrossingAircraftWithTracersOutOfStepAndBetterAimEachBurst) {
  GroundWorld w;
  w.StartGround();
  int battery[2] = {w.Unit("Konetykki", kSiteX, kSiteY), w.Unit("Konetykki", kSiteX + 40, kSiteY)};
  ASSERT_NE(-1, battery[0]);
  ASSERT_NE(-1, battery[1]);
  // The guns of the battery start their tracer count where the module's count stood: the two
  // cannons of each unit, loading 3, show their tracers on different rounds.
  for (int id : battery) {
    std::set<int> phases;
    for (GunSystemClass* g : systems<GunSystemClass>(unit(w, id)))
      if (g->Data().tracerLoading == 3) phases.insert(g->TracerCounter());
    EXPECT_EQ(2u, phases.size()) << "unit " << id;
  }

  // Crossing from west to east 1.2 km north of the guns, 600 m up.
  StraightFlight target = straightFlight(w, kSiteX - 4000, kSiteY + 1200, 600, {120.0f, 0.0f, 0.0f}, 3000, 5.0f);
  RoundCensus rounds;
  int firstLevel = -1, lastLevel = -1;
  for (int i = 0; i < int(60.0f / kDt); ++i) {
    target.Step(w, kDt);
    w.Step(kDt);
    rounds.Take(w);
    WeaponSystemClass& turret = unit(w, battery[0])->Weapon();
    if (turret.target.IsSet() && firstLevel < 0) firstLevel = turret.accuracy;
    if (turret.target.IsSet()) lastLevel = turret.accuracy;
  }
  int cannon = gunIndex(w, "Kanuuna30"), machineGun = gunIndex(w, "Konekivaari");
  ASSERT_NE(-1, cannon);
  ASSERT_NE(-1, machineGun);

  // Bursts: each opened as an event of the unit and the gun type, closed with the burst's length.
  int bursts = 0;
  for (const MissionEventRecord& e : w.msn.events)
    if (e.kind == 5) {
      ++bursts;
      EXPECT_TRUE(e.actorId == battery[0] || e.actorId == battery[1]);
      EXPECT_TRUE(e.value == cannon || e.value == machineGun) << e.value;
    }
  EXPECT_GE(bursts, 4);
  int closedCannonBursts = 0;
  for (const auto& u : w.msn.updates)
    if (u.record.kind == 5 && u.record.value == cannon) {
      EXPECT_EQ(12 - 1, u.record.count) << "a cannon's burst is BurstAmount rounds";
      ++closedCannonBursts;
    }
  EXPECT_GE(closedCannonBursts, 2);
  EXPECT_GT(lastLevel, firstLevel) << "the aim gets better burst by burst";

  // Every third cannon round a tracer for each gun; the machine gun, on its gunner, every fourth.
  int cannonRounds = 0, cannonTracers = 0, gunnerRounds = 0, gunnerTracers = 0;
  for (const auto& r : rounds.order) {
    if (r.gun == cannon) cannonRounds++, cannonTracers += r.tracer != 0;
    if (r.gun == machineGun) gunnerRounds++, gunnerTracers += r.tracer != 0;
  }
  ASSERT_GE(cannonRounds, 48);
  EXPECT_NEAR(cannonRounds / 3.0, cannonTracers, 4.0);
  ASSERT_GT(gunnerRounds, 0) << "the gunners never engaged by eye";
  EXPECT_NEAR(gunnerRounds / 4.0, gunnerTracers, 3.0);
  // The unit fired, so it is seen from further.
  EXPECT_TRUE(w.HasFlag(battery[0], "DETECTED"));
  EXPECT_NEAR(4.0f * unit(w, battery[0])->Type()->detect.maxVisibleDistance,
              w.Interface<ObjectSignatureClass>(battery[0], OBJECT_KIND_SIGNATURE)->GetVisibleDistance(), 0.01f);
}

TEST(GroundUnitWorld, ARadarGunBurstsItsShellsByTheAircraftAsWorldEventsAndDamagesIt) {
  GroundWorld w;
  w.StartGround();
  int gun = w.Unit("Tutkatykki", kSiteX, kSiteY);
  ASSERT_NE(-1, gun);
  // Slow and close, so that some of the scattered bursts find it.
  StraightFlight target = straightFlight(w, kSiteX - 600, kSiteY + 400, 400, {5.0f, 0.0f, 0.0f}, 3000, 5.0f);
  int flak = gunIndex(w, "Ilmatorjunta40");
  int bursts = 0;
  float levelWhileTracked = -1;
  for (int i = 0; i < int(150.0f / kDt) && w.DamageState(target.id) < 1; ++i) {
    target.Step(w, kDt);
    size_t blasts = w.msn.blasts.size();
    w.Step(kDt);
    for (size_t b = blasts; b < w.msn.blasts.size(); ++b) {
      const auto& blast = w.msn.blasts[b];
      if (blast.weapon != flak + 65535) continue;
      ++bursts;
      EXPECT_EQ(gun, blast.attacker);
      double d = std::hypot(blast.centre.x - target.at.x, blast.centre.y - target.at.y, blast.centre.z - target.at.z);
      EXPECT_LT(d, 250.0) << "an air burst far from its aircraft";
    }
    LandunitClass* u = unit(w, gun);
    if (u->Detect().radarState >= RADAR_TRACKING && u->Weapon().target.IsSet()) levelWhileTracked = u->Weapon().accuracy;
  }
  EXPECT_EQ(9, levelWhileTracked) << "a gun laid by its tracking radar aims at the best level";
  EXPECT_GT(bursts, 0);
  EXPECT_EQ(0, w.CountGroup("BulletGroup")) << "air bursts make no rounds";
  EXPECT_GE(w.DamageState(target.id), 1);
}

namespace {

// A component of the unit by its index in the type.
ComponentClass* component(LandunitClass* u, int index) {
  for (int i = 0; u && i < u->GetComponentCount(); ++i)
    if (u->GetComponent(i)->GetIndex() == index) return u->GetComponent(i);
  return nullptr;
}

// A shot straight down onto the unit's body point (x, y) from 20 m above it.
int shootDown(GroundWorld& w, int id, float x, float y, float energy) {
  PositionClass at{};
  w.Interface<ObjectMotionClass>(id, OBJECT_KIND_MOTION)->GetPosition(&at);
  PositionClass from{at.x + x, at.y + y, at.z + 20.0};
  PositionClass impact{at.x + x, at.y + y, at.z + 3.0};
  return w.Interface<ObjectDamageClass>(id, OBJECT_KIND_DAMAGE)->ApplyHitWorld(&impact, &from, energy, 77, 3);
}

}  // namespace

TEST(GroundUnitWorld, AHitGoesToTheHighestComponentItCrossesFirstAndALostComponentEndsTheUnitOnce) {
  GroundWorld w;
  w.StartGround();
  int id = w.Unit("Konetykki", kSiteX, kSiteY);
  ASSERT_NE(-1, id);
  w.Step(kDt);
  LandunitClass* u = unit(w, id);
  const LandunitTypeClass* t = u->Type();
  // The turret (over the emplacement's middle) is higher than the emplacement, which is the root.
  ASSERT_EQ(1, t->hitOrder[0]);
  ComponentClass* turret = component(u, 1);
  ComponentClass* emplacement = component(u, 0);
  float turretBefore = turret->GetStructure(), emplacementBefore = emplacement->GetStructure();
  // A small hit down through both is spent in the turret.
  EXPECT_EQ(1, shootDown(w, id, 0.0f, 0.0f, 0.02f * turretBefore));
  EXPECT_LT(turret->GetStructure(), turretBefore);
  EXPECT_EQ(emplacementBefore, emplacement->GetStructure());
  EXPECT_EQ(77, w.Interface<ObjectDamageClass>(id, OBJECT_KIND_DAMAGE)->GetKillerID());

  // A hit that tears the gunner's post away ends the unit; it leaves one wreck and one effect.
  int explosions = w.pts.Started("Explosion");
  int effects = int(w.pts.effects.size());
  for (int i = 0; i < 40 && component(u, 2) && component(u, 2)->IsActive(); ++i) shootDown(w, id, 2.0f, -1.8f, 1e7f);
  ASSERT_FALSE(component(u, 2)->IsActive());
  for (int i = 0; i < 100 && w.obj->objGetObject(id); ++i) w.Step(kDt);
  EXPECT_EQ(nullptr, w.obj->objGetObject(id)) << "the unit was never finished";
  // The destruction's explosion (the object base's) and the type's destroyed effect.
  EXPECT_EQ(explosions + 2, w.pts.Started("Explosion"));
  int after = int(w.pts.effects.size());
  w.Step(kDt, 20);
  EXPECT_EQ(1, w.CountGroup("WreckGroup"));
  EXPECT_EQ(explosions + 2, w.pts.Started("Explosion")) << "nothing more once finished";
  EXPECT_GE(after, effects);
  EXPECT_EQ(1, w.Events(1)) << "the loss is reported once";
}

TEST(GroundUnitWorld, TheStateRecordIsBuiltOncePerChangeAndAppliedOnlyFromTheOwner) {
  GroundWorld w;
  w.StartGround(true);
  int owner = w.Unit("Ohjusasema", kSiteX, kSiteY);
  int copy = w.Unit("Ohjusasema", kSiteX + 200, kSiteY);
  int aircraft = w.Aircraft(above(w, kSiteX, kSiteY + 9000, 3000), 3000, 1.0f, 8.0f);
  auto* ownerSync = w.Interface<ObjectNetSyncClass>(owner, OBJECT_KIND_NET_SYNC);
  auto* copySync = w.Interface<ObjectNetSyncClass>(copy, OBJECT_KIND_NET_SYNC);
  ownerSync->MakeNetObject();
  copySync->MakeNetObject();
  copySync->MakeRemoteObject();
  // Player 2 owns the copy's original; the aircraft is player 2's object 41.
  w.net.owners[copy] = {2, 9};
  w.net.owners[aircraft] = {2, 41};
  ASSERT_EQ(40, ownerSync->GetSyncRecordLength());

  uint8_t record[40] = {};
  EXPECT_EQ(1, ownerSync->BuildSyncRecord(record));
  EXPECT_EQ(0, ownerSync->BuildSyncRecord(record)) << "nothing changed";
  // The owner's radar gets a track on the aircraft.
  LandunitClass* o = unit(w, owner);
  o->Detect().mode = DETECT_TRACK;
  o->Detect().radarState = RADAR_TRACKING;
  o->Detect().target.SetId(aircraft);
  EXPECT_EQ(1, ownerSync->BuildSyncRecord(record));
  int32_t words[10];
  std::memcpy(words, record, sizeof words);
  EXPECT_EQ(RADAR_TRACKING, words[4]);
  EXPECT_EQ(2, words[5]);
  EXPECT_EQ(41, words[6]);

  // A record from the copy's owner (player 2) moves the copy; one from anyone else does not.
  // The copy finds the aircraft as player 2's object 41.
  w.net.locals[{2, 41}] = aircraft;
  LandunitClass* c = unit(w, copy);
  copySync->ApplySyncRecord(record, 40, 3);
  EXPECT_EQ(RADAR_OFF, c->Detect().radarState);
  copySync->ApplySyncRecord(record, 39, 2);
  EXPECT_EQ(RADAR_OFF, c->Detect().radarState) << "a short record";
  copySync->ApplySyncRecord(record, 40, 2);
  EXPECT_EQ(RADAR_TRACKING, c->Detect().radarState);
  EXPECT_EQ(DETECT_TRACK, c->Detect().mode);
  EXPECT_EQ(aircraft, c->Detect().target.id);
  EXPECT_TRUE(c->GetFlags() & w.Flag("REMOTEOBJECT"));
  // A state out of range is refused whole.
  int32_t bad[10];
  std::memcpy(bad, record, sizeof bad);
  bad[1] = DAMAGE_HEAVY;
  bad[4] = 9;
  copySync->ApplySyncRecord(bad, 40, 2);
  EXPECT_EQ(0, w.DamageState(copy));

  // Word 6 of -1: no target.
  words[6] = -1;
  copySync->ApplySyncRecord(words, 40, 2);
  EXPECT_EQ(-1, c->Detect().target.id);
  // The fire order of the copy's owner lays its guns; the same order from another peer, or one too
  // short, does nothing.
  uint8_t fire[20] = {};
  int32_t head[4] = {-1, -1, 2, 41};
  std::memcpy(fire, head, sizeof head);
  copySync->HandleNetMessage(19, fire, 20, 3);
  EXPECT_EQ(0, c->Weapon().gunTrigger);
  copySync->HandleNetMessage(19, fire, 19, 2);
  EXPECT_EQ(0, c->Weapon().gunTrigger);
  copySync->HandleNetMessage(19, fire, 20, 2);
  EXPECT_EQ(1, c->Weapon().gunTrigger);
  EXPECT_EQ(aircraft, c->Weapon().target.id);
  // A peer's hit on the owner's unit credits only an attacker the peer owns.
  auto* ownerDamage = w.Interface<ObjectDamageClass>(owner, OBJECT_KIND_DAMAGE);
  for (int attackerOwner : {3, 2}) {
    uint8_t hit[40] = {};
    float numbers[7] = {0.01f, 0, 0, 1, 0, 0, 10};
    int32_t tail[3] = {2, attackerOwner, 41};
    std::memcpy(hit, numbers, sizeof numbers);
    std::memcpy(hit + 28, tail, sizeof tail);
    ownerSync->HandleNetMessage(6, hit, 40, 2);
    EXPECT_EQ(attackerOwner == 2 ? aircraft : -1, ownerDamage->GetKillerID()) << "attacker of player " << attackerOwner;
  }

  // The copy neither sweeps nor reports on its own; its owner's machine does.
  w.Step(kDt, 300);
  for (const MissionEventRecord& e : w.msn.events) EXPECT_NE(copy, e.actorId) << e.kind;
}

// A crew whose fire control reads 10 (the most the keys allow) aims with the tables' last entry:
// the level and both indices stay within the ten entries.
TEST(GroundUnitWorld, FireControlOfTenAimsWithTheLastTableEntry) {
  GroundWorld w;
  namespace fs = std::filesystem;
  std::string types = w.Folder() + "/Ground";
  fs::create_directories(types + "/Tarkka");
  std::string data = readText(types + "/Konetykki/KonetykkiData.ini");
  size_t at = data.find("RangeFinder=2");
  ASSERT_NE(std::string::npos, at);
  data.replace(at, 13, "RangeFinder=10");
  at = data.find("BallisticComputer=3");
  ASSERT_NE(std::string::npos, at);
  data.replace(at, 19, "BallisticComputer=10");
  w.Write("Ground/Tarkka/TarkkaData.ini", data);
  w.Write("Ground/Tarkka/Tarkka.ini", "[LandunitData]\r\nObjectDataFile=TarkkaData.ini\r\nObjectFullName=Tarkka\r\n");
  fs::copy_file(types + "/Konetykki/Konetykki.model", types + "/Tarkka/Tarkka.model");
  w.StartGround();
  int gun = w.Unit("Tarkka", kSiteX, kSiteY);
  ASSERT_NE(-1, gun);
  ASSERT_EQ(10, unit(w, gun)->Type()->weapon.ballisticComputer);
  StraightFlight target = straightFlight(w, kSiteX - 4000, kSiteY + 1200, 600, {120.0f, 0.0f, 0.0f}, 3000, 5.0f);
  PositionClass site{};
  w.Interface<ObjectMotionClass>(gun, OBJECT_KIND_MOTION)->GetPosition(&site);
  int highest = -1;
  std::vector<double> leads;
  for (int i = 0; i < int(40.0f / kDt); ++i) {
    target.Step(w, kDt);
    w.Step(kDt);
    const WeaponSystemClass& turret = unit(w, gun)->Weapon();
    highest = std::max(highest, int(turret.accuracy));
    if (!turret.gunTrigger) continue;
    // Fired along the barrel: how far ahead of the aircraft, as an angle from the line of sight.
    double los[3] = {target.at.x - site.x, target.at.y - site.y, target.at.z - site.z};
    double a[3] = {turret.aim.x, turret.aim.y, turret.aim.z};
    double dot = los[0] * a[0] + los[1] * a[1] + los[2] * a[2];
    leads.push_back(std::acos(dot / (std::hypot(los[0], los[1], los[2]) * std::hypot(a[0], a[1], a[2]))));
  }
  ASSERT_FALSE(leads.empty()) << "it never fired";
  EXPECT_EQ(9, highest) << "refined to the last entry and no further";
  // The last lead entry (1.0: the whole of the aircraft's motion over the shell's flight) at
  // 120 m/s across and 800 m/s of shell is about 0.15 rad; an entry past the table's end would
  // be the first aim offset and lead next to nothing.
  std::sort(leads.begin(), leads.end());
  EXPECT_GT(leads[leads.size() / 2], 0.08) << "the median lead of " << leads.size() << " shots";
}
