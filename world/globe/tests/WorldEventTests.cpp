// World events: delays, reach, the source, the once-per-event effects and events added
// while a step runs.
#include "WorldFixture.h"

namespace globe_test {
namespace {

// Feeds events to the world with wldAddEvent, runs them with wldUpdate, and reads the outcome from
// the blasts that the fake objects and peers record. An event without a lifetime waits for the
// next step, while one with a lifetime is held apart and counts down first. The tests start from a
// 16 x 8 grid, and one destroys it to show that events depend on it.
class WorldEventTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world.wldCreateGrid(16, 8, 4);
  }
};

TEST_F(WorldEventTest, AnEventActsInTheNextStepAndTheCallerSeesNoCell) {
  FakeObject* o = Add(1, {50000.0, 20000.0, 100.0}, 15.0f);
  WorldEvent e = MakeEvent(50000.0, 20000.0, 100.0, 50.0f);
  world.wldAddEvent(&e);
  // The cell the world files the event under is not written back to the caller's copy.
  EXPECT_EQ(-1, e.owningCell);
  EXPECT_TRUE(o->blasts.empty());
  world.wldUpdate(0.01f);
  ASSERT_EQ(1u, o->blasts.size());
  // The blast carries the squared radius: 50 * 50 = 2500.
  EXPECT_FLOAT_EQ(2500.0f, o->blasts[0].radiusSquared);
  EXPECT_EQ(99, o->blasts[0].attackerId);
  EXPECT_EQ(7, o->blasts[0].attackerWeapon);
  EXPECT_EQ(3, o->blasts[0].damageClass);
  ASSERT_EQ(1u, peers.msn.blasts.size());
  // The mission manager hears of the event once, with -1 as target, besides the hit on the object.
  EXPECT_EQ(-1, peers.msn.blasts[0].target);
  EXPECT_FLOAT_EQ(2500.0f, peers.msn.blasts[0].radiusSquared);
  // A second step adds nothing, because the first one used the event up.
  world.wldUpdate(0.01f);
  EXPECT_EQ(1u, o->blasts.size());
  EXPECT_EQ(1u, peers.msn.blasts.size());
}

struct ReachCase {
  double distance;
  int axis;  // 0 x, 1 y, 2 z
  bool reached;
};

TEST_F(WorldEventTest, ABlastReachesItsRadiusPlusTheObjectsRadius) {
  // Radius 50 and an object of radius 15: reached up to 65 m along any axis.
  const ReachCase cases[] = {{40.0, 0, true}, {70.0, 0, false}, {64.0, 1, true},
                             {66.0, 1, false}, {65.0, 2, true},  {40.0, 2, true}};
  for (const ReachCase& c : cases) {
    // Each case needs a fresh world. The reset comes before the objects are cleared, so the old
    // grid is gone before the objects it points to are destroyed.
    SetUp();
    objects.clear();
    handles.clear();
    PositionClass p{50000.0, 20000.0, 500.0};
    (c.axis == 0 ? p.x : c.axis == 1 ? p.y : p.z) += c.distance;
    FakeObject* o = Add(1, p, 15.0f);
    WorldEvent e = MakeEvent(50000.0, 20000.0, 500.0, 50.0f);
    world.wldAddEvent(&e);
    world.wldUpdate(0.01f);
    // The limit itself counts as reached: 50 + 15 = 65 m on z is a hit, while 66 m on y is not.
    EXPECT_EQ(c.reached, o->blasts.size() == 1u) << c.distance << " m on axis " << c.axis;
  }
}

TEST_F(WorldEventTest, TheSourceIsNeverDamagedByItsOwnEvent) {
  FakeObject* source = Add(5, {50000.0, 20000.0, 0.0}, 15.0f);
  FakeObject* other = Add(6, {50010.0, 20000.0, 0.0}, 15.0f);
  WorldEvent e = MakeEvent(50000.0, 20000.0, 0.0, 50.0f);
  e.sourceId = 5;
  world.wldAddEvent(&e);
  WorldEvent delayed = e;
  // Ten steps of 0.1 s run well past this 0.5 s, so both events fire. The other object, 10 m away,
  // takes two blasts, and the source at the very centre takes none.
  delayed.lifetime = 0.5f;
  world.wldAddEvent(&delayed);
  for (int i = 0; i < 10; ++i) world.wldUpdate(0.1f);
  EXPECT_TRUE(source->blasts.empty());
  EXPECT_EQ(2u, other->blasts.size());
}

TEST_F(WorldEventTest, AnEventNearACellCornerReachesTheNeighbourCellsOnce) {
  // Cells 0, 1, 16 and 17 meet at (10000, 5000).
  FakeObject* o[4] = {Add(1, {9990.0, 4990.0, 0.0}, 5.0f), Add(2, {10010.0, 4990.0, 0.0}, 5.0f),
                      Add(3, {9990.0, 5010.0, 0.0}, 5.0f), Add(4, {10010.0, 5010.0, 0.0}, 5.0f)};
  // The event lies in cell 17, 1 m inside the corner. The farthest object is about 15.6 m away,
  // well within 30 + 5 m, so all four are hit although three are filed in other cells.
  WorldEvent e = MakeEvent(10001.0, 5001.0, 0.0, 30.0f);
  e.effectId = 11;
  e.soundId = 12;
  world.wldAddEvent(&e);
  world.wldUpdate(0.01f);
  for (FakeObject* x : o) EXPECT_EQ(1u, x->blasts.size()) << x->GetID();
  // Four cells are searched, yet the mission call, the effect and the sound come once per event,
  // not once per cell.
  EXPECT_EQ(1u, peers.msn.blasts.size());
  ASSERT_EQ(1u, peers.pts.effects.size());
  EXPECT_EQ(11, peers.pts.effects[0].first);
  EXPECT_DOUBLE_EQ(10001.0, peers.pts.effects[0].second.position[0]);
  EXPECT_FLOAT_EQ(1.0f, peers.pts.effects[0].second.size);
  EXPECT_FLOAT_EQ(0.0f, peers.pts.effects[0].second.velocity[2]);
  ASSERT_EQ(1u, peers.snd.played.size());
  EXPECT_EQ(12, peers.snd.played[0].first);
  EXPECT_DOUBLE_EQ(5001.0, peers.snd.played[0].second.y);
}

TEST_F(WorldEventTest, DelayedEventsFireOnceInTheStepTheirLifetimeEnds) {
  FakeObject* o = Add(1, {50000.0, 20000.0, 0.0}, 15.0f);
  WorldEvent first = MakeEvent(50000.0, 20000.0, 0.0, 50.0f, 2.0f);
  first.attackerId = 1001;
  WorldEvent second = first;
  second.attackerId = 1002;
  WorldEvent later = first;
  later.attackerId = 1003;
  later.lifetime = 3.0f;
  WorldEvent latest = first;
  latest.attackerId = 1004;
  latest.lifetime = 5.0f;
  // The 3 s event is added between the two 2 s ones, so the pair that expires together must still
  // fire in the order it was added.
  for (WorldEvent* e : {&first, &later, &second, &latest}) world.wldAddEvent(e);
  EXPECT_EQ(4, world.TimedEventCount());

  std::vector<std::vector<int>> fired;
  for (int step = 0; step < 12; ++step) {
    // Cleared before each step, so that ids holds only what this step fired.
    o->blasts.clear();
    world.wldUpdate(0.5f);
    std::vector<int> ids;
    for (const BlastHit& b : o->blasts) ids.push_back(b.attackerId);
    fired.push_back(ids);
  }
  // Lifetimes reach 0 after 4, 6 and 10 half-second steps.
  EXPECT_EQ((std::vector<int>{1001, 1002}), fired[3]);
  EXPECT_EQ(std::vector<int>{1003}, fired[5]);
  EXPECT_EQ(std::vector<int>{1004}, fired[9]);
  int total = 0;
  for (const auto& f : fired) total += static_cast<int>(f.size());
  // Four blasts in total rule out a repeat in the steps not checked one by one.
  EXPECT_EQ(4, total);
  EXPECT_EQ(0, world.TimedEventCount());
}

TEST_F(WorldEventTest, AnEventAddedDuringTheStepIsAppliedExactlyOnce) {
  // The first blast sets off a second one at the same place (a store cooking off), from
  // inside the step, in a cell processed before the others it reaches.
  FakeObject* trigger = Add(1, {10010.0, 5010.0, 0.0}, 5.0f);   // cell 17
  FakeObject* early = Add(2, {9990.0, 4990.0, 0.0}, 5.0f);      // cell 0
  FakeObject* late = Add(3, {10010.0, 5030.0, 0.0}, 5.0f);      // cell 17
  int chained = 0;
  trigger->onBlast = [&] {
    // Only the first blast on the trigger sets off more events, so the chain can't feed itself.
    if (chained++) return;
    WorldEvent again = MakeEvent(10000.0, 5000.0, 0.0, 60.0f);
    again.attackerId = 2002;
    // The trigger is the source of the chained event, and of the delayed copy made from it, so
    // neither may hit it.
    again.sourceId = 1;
    world.wldAddEvent(&again);
    // And one that would be overwritten by the next event once the step's array is emptied.
    WorldEvent delayed = again;
    delayed.attackerId = 2003;
    // As long as one step, so it runs out during the steps that follow.
    delayed.lifetime = 0.01f;
    world.wldAddEvent(&delayed);
  };
  WorldEvent e = MakeEvent(10010.0, 5010.0, 0.0, 40.0f);
  e.attackerId = 2001;
  world.wldAddEvent(&e);
  world.wldUpdate(0.01f);
  // An event added after the step must not take over the chained one's storage.
  WorldEvent unrelated = MakeEvent(140000.0, 35000.0, 0.0, 10.0f);
  unrelated.attackerId = 2004;
  // Far from all three objects: no object may record 2004, but the mission manager must still hear
  // of it once.
  world.wldAddEvent(&unrelated);
  // The extra steps let the delayed event fire and would show any event applied twice as a count
  // above 1.
  for (int i = 0; i < 5; ++i) world.wldUpdate(0.01f);

  // Counts by attacker id, which tells apart the events that hit the same object.
  auto count = [](FakeObject* o, int attacker) {
    int n = 0;
    for (const BlastHit& b : o->blasts) n += b.attackerId == attacker;
    return n;
  };
  for (FakeObject* o : {early, late}) {
    EXPECT_EQ(1, count(o, 2001)) << o->GetID();
    EXPECT_EQ(1, count(o, 2002)) << o->GetID();
    EXPECT_EQ(1, count(o, 2003)) << o->GetID();
    EXPECT_EQ(0, count(o, 2004)) << o->GetID();
  }
  EXPECT_EQ(0, count(trigger, 2002));
  int mission[5] = {};
  // Attacker ids 2001 to 2004 map to entries 1 to 4; entry 0 stays unused.
  for (const BlastCall& b : peers.msn.blasts) ++mission[b.attackerId - 2000];
  EXPECT_EQ(1, mission[1]);
  EXPECT_EQ(1, mission[2]);
  EXPECT_EQ(1, mission[3]);
  EXPECT_EQ(1, mission[4]);
}

TEST_F(WorldEventTest, EventsBeyondTheCapacitiesAreDropped) {
  FakeObject* o = Add(1, {50000.0, 20000.0, 0.0}, 15.0f);
  for (int i = 0; i < 70; ++i) {
    WorldEvent e = MakeEvent(50000.0, 20000.0, 0.0, 10.0f);
    world.wldAddEvent(&e);
  }
  // The last 6 of the 70 are dropped without an error.
  EXPECT_EQ(64, world.StepEventCount());
  // Timed events have their own store, so they are accepted while the step's array is full; 2 of
  // the 2050 are dropped. Their 100 s lifetime keeps them out of the 0.01 s step below, which
  // therefore gives exactly 64 blasts.
  for (int i = 0; i < 2050; ++i) {
    WorldEvent e = MakeEvent(50000.0, 20000.0, 0.0, 10.0f, 100.0f);
    world.wldAddEvent(&e);
  }
  EXPECT_EQ(2048, world.TimedEventCount());
  world.wldUpdate(0.01f);
  EXPECT_EQ(64u, o->blasts.size());
  EXPECT_EQ(0, world.StepEventCount());
}

TEST_F(WorldEventTest, WithoutAGridEventsDoNothing) {
  // With no grid, not even the mission manager is told of the event.
  world.wldDestroyGrid();
  WorldEvent e = MakeEvent(50000.0, 20000.0, 0.0, 10.0f);
  world.wldAddEvent(&e);
  world.wldUpdate(0.01f);
  EXPECT_TRUE(peers.msn.blasts.empty());
}

// A world run without the mission manager, sound and particles (a test bench, a tool): the
// objects still collide and take blasts, segments and points fall through to the ground.
TEST_F(WorldEventTest, WithoutTheMissionSoundAndParticlesObjectsAndGroundStillAnswer) {
  globe::WorldServices alone = peers.Services();
  alone.msn = nullptr;
  alone.snd = nullptr;
  alone.pts = nullptr;
  // Replaces the services given in SetUp; the grid is then created again on the reset world.
  world.Reset(alone);
  world.wldCreateGrid(16, 8, 4);
  FakeObject* o = Add(1, {50000.0, 20000.0, 100.0}, 15.0f);
  WorldEvent e = MakeEvent(50000.0, 20000.0, 100.0, 50.0f);
  // The event asks for an effect and a sound, so the step has to cope with both peers being null.
  e.effectId = 3;
  e.soundId = 4;
  world.wldAddEvent(&e);
  world.wldUpdate(0.01f);
  EXPECT_EQ(1u, o->blasts.size());

  CollisionResult out{};
  // The first two points are 50 m up and the third is at -50 m, so only the segment to the third
  // crosses the ground, which answers as kind 3.
  PositionClass a{1000.0, 1000.0, 50.0}, b{1000.0, 1100.0, 50.0}, down{1000.0, 1100.0, -50.0};
  EXPECT_EQ(0, world.wldCheckSegmentCollision(&a, &b, &out, -1));
  EXPECT_EQ(1, world.wldCheckSegmentCollision(&a, &down, &out, -1));
  EXPECT_EQ(3, out.kind);
  EXPECT_EQ(0, world.wldCheckPointCollision(&a, &out, -1));
  EXPECT_EQ(1, world.wldCheckPointCollision(&down, &out, -1));
  EXPECT_EQ(3, out.kind);
  // This segment runs along y through the centre of the object, which answers as kind 1 with its
  // id.
  PositionClass through{50000.0, 19900.0, 100.0}, past{50000.0, 20100.0, 100.0};
  EXPECT_EQ(1, world.wldCheckSegmentCollision(&past, &through, &out, -1));
  EXPECT_EQ(1, out.kind);
  EXPECT_EQ(1, out.id);
}

}  // namespace
}  // namespace globe_test
