// The aircraft radar against Testbody aircraft of two sides in the real Entityhub and Globe, run
// in the test process with the module's world set up from the test's services and a scripted
// random-number source: modes and states, sweeps that keep the nearest, the acquisition chance
// and the lock build-up, tracks lost out of range, the sight search with disabled targets, the
// detection events, what the radar paints, and the hand-over from the avionics.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "AircraftModule.h"
#include "AircraftRadar.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "TwoSidedBodies.h"
#include "Shell.h"
#include "WeaponWorld.h"
#include "interfaces/aircraft.h"

namespace {

using weapontest::WeaponWorld;

constexpr float kDegree = 0.017453292f;

// An air-intercept radar: a target of cross-section 1 at 10 km returns 40.2 on the track radar;
// the search radar sees it at full strength (no chance drawn).
DetectSystemDataClass interceptRadar() {
  DetectSystemDataClass d{};
  d.flags = DETECT_AIR_INTERCEPT_RADAR;
  d.azimuthLimit = 60 * kDegree;
  d.elevationLimit = 40 * kDegree;
  d.searchTime = 1.0f;
  d.searchRange = 20000.0f;
  d.searchPower = 1e19f;
  d.trackTime = 0.5f;
  d.trackRange = 12000.0f;
  d.trackPower = 4.02e17f;
  d.maxVisibleDistance = 8000.0f;
  return d;
}

class AircraftRadarTest : public TwoSidedBodiesTest {
 protected:
  void SetUp() override {
    TwoSidedBodiesTest::SetUp();
    // The radar's aircraft: a friendly body heading north.
    ownerId = Body(base, w.Flag("AIR"), 0.0f, 0.0f);
    block.object = w.obj->objGetObject(ownerId);
    body.position = base;
    block.body = &body;
    block.frameTime = 0.1f;
    data = interceptRadar();
  }
  int Enemy(double north, float crossSection = 1.0f, double east = 0.0, float visible = 8000.0f) {
    return Body({base.x + east, base.y + north, base.z}, EnemyFlags(), visible, crossSection);
  }
  void Move(int id, double north) {
    w.Place(id, {base.x, base.y + north, base.z}, {0.0f, 0.0f, 0.0f});
  }
  int Has(int id, const char* flag) { return (w.obj->objGetObject(id)->GetFlags() & w.Flag(flag)) ? 1 : 0; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) radar.Update();
  }
  void StartRadar(int mode) {
    radar.Start(&block, &data);
    radar.SetMode(mode);
  }

  int ownerId = -1;
  ObjectStateBlock block{};
  RigidBodyClass body;
  DetectSystemDataClass data{};
  AircraftRadarClass radar;
};

TEST(AircraftRadarModes, ModesStatesAndTheRangeWithAndWithoutAnInterceptRadar) {
  DetectSystemDataClass ranging{};
  ranging.flags = DETECT_RANGING_RADAR;
  AircraftRadarClass r;
  r.Start(nullptr, &ranging);
  EXPECT_EQ(AIRCRAFT_RADAR_OFF, r.SetMode(AIRCRAFT_RADAR_TRACK_WHILE_SCAN)) << "no air-intercept radar";
  EXPECT_EQ(AIRCRAFT_RADAR_OFF, r.SetMode(AIRCRAFT_RADAR_SEARCH));
  EXPECT_EQ(AIRCRAFT_RADAR_GROUND, r.SetMode(AIRCRAFT_RADAR_GROUND));
  EXPECT_FLOAT_EQ(10000.0f, r.GetSearchRange());

  const DetectSystemDataClass intercept = interceptRadar();
  struct Case {
    int from, to, mode, state;
  } modes[] = {
      {0, 2, 2, 1}, {0, 3, 3, 1}, {0, 4, 4, 1}, {0, 5, 5, 0}, {2, 1, 1, 0},
      {2, 0, 0, 0}, {4, 9, 9, 0},  // outside 1..5: the target is dropped, nothing runs
  };
  for (const Case& c : modes) {
    AircraftRadarClass a;
    a.Start(nullptr, &intercept);
    a.SetMode(c.from);
    EXPECT_EQ(c.mode, a.SetMode(c.to)) << c.from << " -> " << c.to;
    EXPECT_EQ(c.state, a.GetState()) << c.from << " -> " << c.to;
  }
  EXPECT_FLOAT_EQ(20000.0f, [&] {
    AircraftRadarClass a;
    a.Start(nullptr, &intercept);
    return a.GetSearchRange();
  }());

  // A state set (by a network copy, say) picks its mode; all but tracking and locked drop the target.
  struct StateCase {
    int state, mode, searchFlag;
  } states[] = {{1, 2, 1}, {2, 3, 0}, {3, 4, 0}, {4, 4, 0}, {0, 1, 1}, {7, 1, 1}};
  for (const StateCase& c : states) {
    AircraftRadarClass a;
    a.Start(nullptr, &intercept);
    a.SetState(c.state);
    EXPECT_EQ(c.mode, a.GetMode()) << c.state;
    EXPECT_EQ(c.state, a.GetState()) << c.state;
    EXPECT_EQ(c.searchFlag, a.GetSearchFlag()) << c.state;
  }
}

TEST_F(AircraftRadarTest, ASweepKeepsTheNearestAcquiresAtTheTrackSignalsChanceAndLocksAfterTheTrackTime) {
  const int near = Enemy(10000.0);
  const int far = Enemy(15000.0);
  Body({base.x, base.y + 5000.0, base.z}, w.Flag("AIR") | w.Flag("TARGETABLE"), 8000.0f);  // a friend
  Enemy(-5000.0);                                                                                     // behind
  StartRadar(AIRCRAFT_RADAR_SINGLE_TARGET);
  ASSERT_EQ(AIRCRAFT_RADAR_SEARCHING, radar.GetState());
  AircraftRadarClass probe;
  probe.Start(&block, &data);
  EXPECT_NEAR(40.2f, probe.GetTrackStrength(w.obj->objGetObject(near)), 0.01f);
  EXPECT_FLOAT_EQ(0.0f, probe.GetTrackStrength(w.obj->objGetObject(far))) << "beyond the track range";

  // The timer starts at half the period; the first sweep comes after 1 s. A draw of 41 misses
  // the 40 percent chance, 40 takes it.
  rnd.queue = {41, 40};
  Frames(4);
  EXPECT_EQ(-1, radar.GetTargetID()) << "before the first sweep";
  EXPECT_EQ(0, rnd.draws);
  Frames(2);
  EXPECT_EQ(-1, radar.GetTargetID()) << "not acquired at 41: the next sweep tries again";
  EXPECT_EQ(AIRCRAFT_RADAR_SEARCHING, radar.GetState());
  EXPECT_FLOAT_EQ(0.0f, radar.GetLockTimer());
  EXPECT_EQ(1, rnd.draws) << "only the acquisition draws: the search signal is full";
  EXPECT_EQ(1, w.msn.Count(15));
  EXPECT_EQ(1, Has(near, "DETECTED"));
  EXPECT_EQ(0, Has(far, "DETECTED"));
  Frames(3);
  EXPECT_FLOAT_EQ(0.0f, radar.GetLockTimer()) << "no lock builds without a target";
  int frames = 0;
  while (radar.GetTargetID() == -1 && frames < 20) {
    radar.Update();
    ++frames;
  }
  EXPECT_GE(frames, 6) << "the next sweep a period later";
  EXPECT_EQ(near, radar.GetTargetID());
  EXPECT_EQ(AIRCRAFT_RADAR_TRACKING, radar.GetState()) << "acquired at 40";
  EXPECT_EQ(1, w.msn.Count(15)) << "a detected target is not reported again";
  const MissionEventRecord& e = w.msn.events.back();
  EXPECT_EQ(ownerId, e.actorId);
  EXPECT_EQ(near, e.objectId);
  EXPECT_EQ(1, e.count);
  EXPECT_EQ(-1, e.value);
  EXPECT_EQ(0, e.mergeFlag);
  EXPECT_FLOAT_EQ(0.0f, radar.GetLockTimer());

  // 0.402 x 0.1 s a frame: past the 0.5 s track time after 13 frames.
  Frames(1);
  EXPECT_NEAR(0.0402f, radar.GetLockTimer(), 1e-5f);
  Frames(11);
  EXPECT_EQ(AIRCRAFT_RADAR_TRACKING, radar.GetState());
  Frames(1);
  EXPECT_EQ(AIRCRAFT_RADAR_LOCKED, radar.GetState());
  EXPECT_NEAR(13 * 0.0402f, radar.GetLockTimer(), 1e-4f);
  EXPECT_EQ(0, radar.GetSearchFlag());

  // Out of the track range the track is lost.
  Move(near, 13000.0);
  Frames(1);
  EXPECT_EQ(-1, radar.GetTargetID());
  EXPECT_EQ(AIRCRAFT_RADAR_SEARCHING, radar.GetState());
  EXPECT_FLOAT_EQ(0.0f, radar.GetLockTimer());
}

TEST_F(AircraftRadarTest, LookingDownADopplerRadarNeedsTheClosingSpeedAndAPlainOneLosesALowTarget) {
  const double x = base.x, y = base.y + 8000.0;
  const PositionClass low{x, y, w.Ground(x, y) + 500.0};
  const int target = Enemy(8000.0);
  struct Case {
    bool doppler;
    float closing;  // m/s toward the radar
    bool tracked;
  } cases[] = {{false, 0.0f, false}, {false, 100.0f, false}, {true, 0.0f, false}, {true, 30.0f, false},
               {true, 100.0f, true}};
  for (const Case& c : cases) {
    data.flags = DETECT_AIR_INTERCEPT_RADAR | (c.doppler ? DETECT_DOPPLER_LOOKDOWN : 0u);
    StartRadar(AIRCRAFT_RADAR_SEARCH);
    w.Place(target, low, {0.0f, -c.closing, 0.0f});
    const float s = radar.GetTrackStrength(w.obj->objGetObject(target));
    EXPECT_EQ(c.tracked, s > 0.0f) << c.doppler << " " << c.closing << ": " << s;
  }
  // Level with the radar neither test applies.
  data.flags = DETECT_AIR_INTERCEPT_RADAR;
  w.Place(target, {x, y, base.z}, {0.0f, 0.0f, 0.0f});
  EXPECT_GT(radar.GetTrackStrength(w.obj->objGetObject(target)), 0.0f);
}

TEST_F(AircraftRadarTest, InSearchModeATargetStaysOnlyUntilTheNextSweepAndIsNeverTracked) {
  const int target = Enemy(5000.0, 1.0f);
  StartRadar(AIRCRAFT_RADAR_SEARCH);
  Frames(6);
  EXPECT_EQ(target, radar.GetTargetID());
  Frames(40);
  EXPECT_EQ(AIRCRAFT_RADAR_SEARCHING, radar.GetState());
  EXPECT_EQ(target, radar.GetTargetID());
  Move(target, 25000.0);  // out of the search range
  Frames(10);
  EXPECT_EQ(-1, radar.GetTargetID()) << "the next sweep found nothing";
  EXPECT_EQ(1, w.msn.Count(15));
}

TEST_F(AircraftRadarTest, OffRemoteOrWithoutATargetNothingIsSwept) {
  Enemy(5000.0);
  StartRadar(AIRCRAFT_RADAR_OFF);
  Frames(30);
  EXPECT_EQ(-1, radar.GetTargetID());
  StartRadar(AIRCRAFT_RADAR_SEARCH);
  BaseObjectClass* self = block.object;
  self->SetFlags(self->GetFlags() | w.Flag("REMOTEOBJECT"));
  Frames(30);
  EXPECT_EQ(-1, radar.GetTargetID()) << "a copy follows its owner's records";
  EXPECT_EQ(0, w.msn.Count(15));
}

TEST_F(AircraftRadarTest, TheSightSearchCountsADisabledTargetAtTwiceItsDistance) {
  struct Case {
    double disabledAt, healthyAt;
    bool disabledWins;
  } cases[] = {{1000.0, 1500.0, false}, {1000.0, 2500.0, true}};
  for (const Case& c : cases) {
    const int disabled = Enemy(c.disabledAt, 1.0f, 100.0);
    const int healthy = Enemy(c.healthyAt, 1.0f, -100.0);
    w.Interface<ObjectDamageClass>(disabled, OBJECT_KIND_DAMAGE)->SetDamageState(DAMAGE_DISABLED);
    StartRadar(AIRCRAFT_RADAR_OFF);
    radar.SearchTarget();
    EXPECT_EQ(c.disabledWins ? disabled : healthy, radar.GetTargetID()) << c.healthyAt;
    EXPECT_EQ(1, radar.GetSearchFlag());
    EXPECT_EQ(1, Has(radar.GetTargetID(), "IDENTIFIED"));
    EXPECT_EQ(1, Has(radar.GetTargetID(), "DETECTED"));
    w.obj->objRemoveObject(disabled);
    w.obj->objRemoveObject(healthy);
    w.Step(0.01f);
  }
  // Every sighting of a new object is reported once; a destroyed one, one beyond its visible
  // distance and the skipped one are not seen.
  const int events = w.msn.Count(16);
  EXPECT_GE(events, 2);
  const int wreck = Enemy(800.0, 1.0f, 0.0);
  w.Interface<ObjectDamageClass>(wreck, OBJECT_KIND_DAMAGE)->SetDamageState(DAMAGE_DESTROYED);
  const int faint = Enemy(900.0, 1.0f, 0.0, 850.0f);
  const int skipped = Enemy(950.0);
  const int seen = Enemy(3000.0);
  StartRadar(AIRCRAFT_RADAR_OFF);
  radar.SetSkippedObject(skipped);
  radar.SearchTarget();
  EXPECT_EQ(seen, radar.GetTargetID());
  (void)faint;
  radar.SetTarget(-1);
  radar.SearchTarget();
  EXPECT_EQ(seen, radar.GetTargetID());
  EXPECT_EQ(events + 1, w.msn.Count(16)) << "an identified target is not reported again";
  EXPECT_EQ(ownerId, w.msn.events.back().actorId);
  // With a target of its own a searching radar keeps it.
  StartRadar(AIRCRAFT_RADAR_SEARCH);
  radar.SetTarget(skipped);
  radar.SearchTarget();
  EXPECT_EQ(skipped, radar.GetTargetID());
  // The radar's own target is detected while tracked unless the test is forced.
  radar.SetState(AIRCRAFT_RADAR_TRACKING);
  radar.SetTarget(wreck);
  EXPECT_EQ(1, radar.CanDetect(w.obj->objGetObject(wreck), 0));
  EXPECT_EQ(0, radar.CanDetect(w.obj->objGetObject(wreck), 1));
  EXPECT_EQ(1, radar.CanDetect(w.obj->objGetObject(skipped), 1));
}

TEST_F(AircraftRadarTest, WhatTheRadarPaintsFallsWithTheSquaredDistanceAndEndsOutsideTheScan) {
  StartRadar(AIRCRAFT_RADAR_OFF);
  const PositionClass ahead{base.x, base.y + 10000.0, base.z};
  EXPECT_FLOAT_EQ(0.0f, radar.GetTargetQuality(&ahead, 1)) << "an idle radar paints nothing";
  radar.SetMode(AIRCRAFT_RADAR_SEARCH);
  const double R = 20000.0;
  struct Case {
    double east, north, up;
    float expected;
  } cases[] = {
      {0, 10000, 0, float((1.0 - 1e8 / (2 * R * R)) * 100.0)},
      {0, 27000, 0, float((1.0 - 27000.0 * 27000.0 / (2 * R * R)) * 100.0)},
      {0, 29000, 0, 0.0f},      // beyond R x sqrt 2
      {0, -1000, 0, 0.0f},      // behind
      {10000, 5000, 0, 0.0f},   // 63 degrees off the nose
      {0, 5000, 5000, 0.0f},    // 45 degrees up
      {5000, 10000, 0, float((1.0 - 1.25e8 / (2 * R * R)) * 100.0)},
  };
  for (const Case& c : cases) {
    const PositionClass p{base.x + c.east, base.y + c.north, base.z + c.up};
    EXPECT_NEAR(c.expected, radar.GetTargetQuality(&p, 1), 1e-3f) << c.east << " " << c.north << " " << c.up;
  }
}

TEST_F(AircraftRadarTest, ThePlayersRadarFollowsTheAvionics) {
  const int target = Enemy(5000.0);
  StartRadar(AIRCRAFT_RADAR_SINGLE_TARGET);
  block.status |= STATUS_PLAYER;
  // The avionics the player's type holds.
  g_Jetbody.avn = &w.avn;
  struct Case {
    int avionics, mode, state, searchFlag;
  } cases[] = {{0, 1, 0, 1}, {6, 1, 0, 1}, {5, 5, 0, 1}, {1, 2, 1, 1}, {4, 2, 1, 1},
               {2, 2, 1, 1}};  // track while scan without a locked target
  for (const Case& c : cases) {
    w.avn.radarMode = c.avionics;
    radar.SetTarget(target);
    Frames(1);
    EXPECT_EQ(c.mode, radar.GetMode()) << c.avionics;
    EXPECT_EQ(c.state, radar.GetState()) << c.avionics;
    EXPECT_EQ(c.searchFlag, radar.GetSearchFlag()) << c.avionics;
    EXPECT_EQ(-1, radar.GetTargetID()) << c.avionics;
  }
  EXPECT_EQ(0, w.msn.Count(15)) << "the player's aircraft sweeps nothing of its own";
  g_Jetbody.avn = nullptr;
}

}  // namespace
