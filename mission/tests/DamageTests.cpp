// Direct hits and blasts on the mission world's targets, with scripted draws, a recording event
// log and a recording particle system.
#include <gtest/gtest.h>

#include "MissionControl.h"
#include "MissionTestSupport.h"
#include "MissionWords.h"

namespace {

using missiontest::ScriptedRND;

// DamagePoint 1: N = 1 / 4.2e7, so a strength of 4.2e7 (after armour) is 100 percent.
const char* const kTypes =
    "[TargetType001]\nName=Runway\nTargetType=LARGE_RUNWAY\nDamagePoint=1\n"
    "[TargetType002]\nName=Shed\nTargetType=WAREHOUSE\nDamagePoint=1\nArmorType=0\n"
    "[TargetType003]\nName=Bunker\nTargetType=WAREHOUSE\nDamagePoint=1\nArmorType=2\n"
    "[TargetType004]\nName=Plate\nTargetType=WAREHOUSE\nDamagePoint=1\nArmorType=1\n"
    "[TargetType005]\nName=Gun\nTargetType=AAA\nUseLandunit=TRUE\nLandunitType=Gun\n";

// Area 0 holds a runway that lies east to west, and area 1 holds a group around 40000,20000: the
// bunker and the plate 30 m to either side of the first shed, the gun 40 m north of it and a
// second shed 900 m north. The tests count areas and targets from 0, so Target[002] of the site is
// Target(1, 1).
const char* const kTargets =
    "[TargetArea001]\nName=Base\nPosition=24000,20000\nAlignment=FRIENDLY\nAirfieldDataFile=Base.ini\n"
    "Target[001].Type=Runway\nTarget[001].Heading=90\n"
    "[TargetArea002]\nName=Site\nPosition=40000,20000\nAlignment=ENEMY\n"
    "Target[001].Type=Shed\nTarget[002].Type=Bunker\nTarget[002].Offset=30,0\n"
    "Target[003].Type=Plate\nTarget[003].Offset=-30,0\nTarget[004].Type=Gun\nTarget[004].Offset=0,40\n"
    "Target[005].Type=Shed\nTarget[005].Offset=0,900\n";

// Only the event log is replaced. The mission world the tests work on is the manager's own,
// reached through World().
class RecordingManager : public MissionControlClass {
 public:
  int msnAddEventLogEntry(const MissionEventRecord* r) override {
    // Stored by value, so the tests can read the events after the call that logged them. The
    // answer is the index of the new entry.
    events.push_back(*r);
    return static_cast<int>(events.size()) - 1;
  }
  std::vector<MissionEventRecord> events;
};

class RecordingPTS : public NullPTS {
 public:
  void ptsCreateEffect(int* handle, int id, const ParticleEffectParams* p, float) override {
    started.push_back(id);
    at.push_back(PositionClass(p->position[0], p->position[1], p->position[2]));
    // Handles count from 1, so a started effect never gets 0.
    if (handle) *handle = static_cast<int>(started.size());
  }
  std::vector<int> started;
  std::vector<PositionClass> at;
};

class DamageTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    groundTypes.names = {"Gun"};
    // The files have to exist and be set on the terrain before LoadTerrainTargets reads them, and
    // Base.ini is found through the area that names it.
    Write("Types.ini", kTypes);
    Write("Targets.ini", kTargets);
    Write("Base.ini", "[Runway001]\nHeading=0\nLength=2000\nWidth=60\n");
    ter.SetFiles(dir.Path(), "Targets.ini", "Types.ini", "");
    g_Mission.pts = &pts;
    // Events logged by the damage code reach the recorder through this pointer.
    g_Mission.manager = &events;
    world().LoadTerrainTargets("Test");
    world().SetMissionDate(DateClass{}.Set(1975, 1, 1));
    // The tests index both areas directly, so a failed load has to stop here.
    ASSERT_EQ(2, world().GetTargetAreaCount());
  }
  void TearDown() override {
    world().FreeTargetData();
    world().ReleaseSpareBlocks();
    MissionTest::TearDown();
  }
  MissionWorldClass& world() { return events.World(); }
  TargetClass* Target(int area, int n) { return world().GetTargetArea(area)->GetTarget(n); }
  int Id(int area, int n) { return MissionWorldClass::EncodeTarget(area, n); }

  RecordingPTS pts;
  RecordingManager events;
};

TEST_F(DamageTest, DirectHitsAddTheirPercentAndTheOneThatDestroysLogsAndStartsTheEffect) {
  // The effect belongs to the type, so it would serve the site's second shed as well. The first
  // hit does not start it, as the single entry in pts.started shows after both hits.
  world().FindTargetType("Shed")->m_DestroyedEffectId = 7;
  ScriptedRND rnd({0.5f});
  // Half of 2.562e7 is 1.281e7: 30.5 percent, 30 kept.
  world().DamageTarget(Id(1, 0), 2.562e7f, 11, 3);
  EXPECT_EQ(30, Target(1, 0)->m_Damage);
  EXPECT_EQ(30, Target(1, 0)->m_LastDamage);
  EXPECT_EQ(1, Target(1, 0)->m_ModelState) << "the damaged model";
  EXPECT_TRUE(events.events.empty());
  // Half of 2.0e8 is 1.0e8, about 238 percent on top of the 30 already there. The sum is held at
  // 100.
  world().DamageTarget(Id(1, 0), 2.0e8f, 11, 3);
  EXPECT_EQ(100, Target(1, 0)->m_Damage);
  EXPECT_EQ(2, Target(1, 0)->m_ModelState);
  ASSERT_EQ(1u, events.events.size());
  const MissionEventRecord& e = events.events[0];
  EXPECT_EQ(2, e.kind);
  EXPECT_EQ(1, e.value16);
  EXPECT_EQ(1, e.count);
  EXPECT_EQ(11, e.actorId);
  // The record carries the encoded area and target, the same number that DamageTarget was given.
  // The actor and the value are the call's last two arguments, 11 and 3.
  EXPECT_EQ(Id(1, 0), e.objectId);
  EXPECT_EQ(3, e.value);
  EXPECT_EQ(-1, e.further[0]);
  ASSERT_EQ(1u, pts.started.size());
  EXPECT_EQ(7, pts.started[0]);
  EXPECT_DOUBLE_EQ(40000.0, pts.at[0].x);
  // Destroyed targets, armour type 2, object-backed targets and bad ids take nothing.
  world().DamageTarget(Id(1, 0), 2.0e8f, 11, 3);
  world().DamageTarget(Id(1, 1), 2.0e8f, 11, 3);
  world().DamageTarget(Id(1, 3), 2.0e8f, 11, 3);
  world().DamageTarget(-1, 2.0e8f, 11, 3);
  world().DamageTarget(Id(5, 0), 2.0e8f, 11, 3);
  EXPECT_EQ(0, Target(1, 1)->m_Damage);
  EXPECT_EQ(0, Target(1, 3)->m_Damage);
  // Hitting the destroyed shed again adds no second event, so a target's destruction is logged
  // once.
  EXPECT_EQ(1u, events.events.size());
}

TEST_F(DamageTest, BlastsRateArmourByWeaponKind) {
  const PositionClass centre(40000, 20000, 0);
  struct Case {
    int kind;
    int shed, bunker, plate;  // damaged or not
  } cases[] = {
      {0, 1, 1, 1},   // every armour type up to 2
      {99, 1, 1, 1},  // a kind outside the table is kind 0
      {15, 1, 0, 0},  // armour type 0 only
      {8, 1, 0, 0},   // armour type 0 only
      {3, 1, 0, 1},   // up to armour type 1
  };
  for (const Case& c : cases) {
    // Damage left over from the row before would pass for a hit of this one.
    for (int n : {0, 1, 2}) Target(1, n)->m_Damage = 0;
    ScriptedRND rnd({0.5f});
    // The reach is passed as a square: 2500 stands for 50 m. Bunker and plate at 30 m and the gun
    // at 40 m are inside it, so a zero on them comes from their armour or kind and not from
    // distance. The bunker's armour type 2 stops direct hits entirely, yet a blast of kind 0
    // damages it.
    world().ApplyBlastDamage(-1, centre, 5.0e7f, 2500.0f, 11, 4, c.kind);
    EXPECT_EQ(c.shed, Target(1, 0)->m_Damage > 0) << c.kind;
    EXPECT_EQ(c.bunker, Target(1, 1)->m_Damage > 0) << c.kind;
    EXPECT_EQ(c.plate, Target(1, 2)->m_Damage > 0) << c.kind;
    EXPECT_EQ(0, Target(1, 3)->m_Damage) << "the gun's object takes its own damage";
    EXPECT_EQ(0, Target(1, 4)->m_Damage) << "900 m away, beyond the reach of 50 m";
  }
  // A blast with a target id is a direct hit's business: nothing here.
  Target(1, 0)->m_Damage = 0;
  world().ApplyBlastDamage(Id(1, 0), centre, 5.0e7f, 2500.0f, 11, 4, 0);
  EXPECT_EQ(0, Target(1, 0)->m_Damage);
}

TEST_F(DamageTest, ARunwayHitLogsEvenWhenTheRunwayIsDestroyed) {
  ScriptedRND rnd({0.5f});
  // With the runway heading 90, a point 500 m east of its middle is well within the 2000 m length.
  // The same 500 m to the north, used in the last blast, is far outside the 60 m width.
  const PositionClass onStrip(24000 + 500, 20000, 0);
  // Kind 7: runway factor 10. 1e7 x 1 x 10 x N x 100 is 238 percent: destroyed at once.
  world().ApplyBlastDamage(-1, onStrip, 1.0e7f, 100.0f, 12, 5, 7);
  TargetClass* runway = Target(0, 0);
  EXPECT_EQ(100, runway->m_Damage);
  EXPECT_EQ(0, runway->m_ModelState) << "runways change no model";
  ASSERT_EQ(2u, events.events.size());
  // The hit is logged before the destruction it causes. The second blast finds the runway already
  // at 100 percent and adds another hit event, but no further destruction.
  EXPECT_EQ(10, events.events[0].kind);
  EXPECT_EQ(Id(0, 0), events.events[0].objectId);
  EXPECT_EQ(2, events.events[1].kind);
  world().ApplyBlastDamage(-1, onStrip, 1.0e7f, 100.0f, 12, 5, 7);
  ASSERT_EQ(3u, events.events.size());
  EXPECT_EQ(10, events.events[2].kind);
  // Kind 3 has no runway factor; off the strip nothing is hit.
  world().ApplyBlastDamage(-1, onStrip, 1.0e7f, 100.0f, 12, 5, 3);
  world().ApplyBlastDamage(-1, PositionClass(24000, 20000 + 500, 0), 1.0e7f, 100.0f, 12, 5, 7);
  EXPECT_EQ(3u, events.events.size());
}

}  // namespace
