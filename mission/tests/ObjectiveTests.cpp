// The objective evaluators on status entries of the test's own, with recording group, orders,
// motion and damage interfaces behind a fake object manager.
#include <gtest/gtest.h>

#include <map>

#include "ManagerTestSupport.h"
#include "MissionWords.h"
#include "Objectives.h"

namespace {

// Stands in for a group object. The live count is the one answer a test can set; the others are
// neutral, with -1 for "no member" and 0 for "nothing done".
class FakeGroup : public FormationGroupClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  int GetLiveCount() override { return live; }
  int GetMemberCount() override { return 0; }
  int CopyMemberIDs(int32_t*) override { return 0; }
  int GetMemberID(int) override { return -1; }
  int GetFirstMemberID(int) override { return -1; }
  int SetMemberID(int, int) override { return -1; }
  int GetFlightIndex() override { return -1; }
  int FindMember(int) override { return -1; }
  int GetMemberRank(int) override { return -1; }
  void Activate(int) override {}
  int IsAwake() override { return 1; }
  int live = 0;
};

// Holds one damage state that the test chooses; hits and blasts leave it as it is, so a state
// changes only when a test sets it.
class FakeDamage : public ObjectDamageClass {
 public:
  explicit FakeDamage(int s) : state(s) {}
  int GetInterface(int, void**) override { return 0; }
  int GetDamageState() override { return state; }
  void SetDamageState(int s) override { state = s; }
  void MarkRemoved() override {}
  int ApplyHitWorld(const PositionClass*, const PositionClass*, float, int, int) override { return 0; }
  int ApplyBlastWorld(const PositionClass*, float, float, int, int, int) override { return 0; }
  int IsInvulnerable() override { return 0; }
  void SetInvulnerable(int) override {}
  int GetKillerID() override { return -1; }
  int state;
};

// Group objects by id; member damage interfaces by id.
class ObjectiveOBJ : public missiontest::FakeOBJ {
 public:
  int objGetObjectInterface(int id, int kind, void** out) override {
    // The id is looked up with count first because groups[id] would create a group for an id the
    // test never set up. The cast to the interface comes before the void pointer is stored, since
    // the receiver can only turn it back into the type it was stored as.
    if (kind == OBJECT_KIND_FORMATION && groups.count(id)) {
      *out = static_cast<FormationGroupClass*>(&groups[id]);
      return 1;
    }
    // FakeDamage has no default constructor, so the map is read with at and filled with emplace;
    // operator[] would not compile.
    if (kind == OBJECT_KIND_DAMAGE && damage.count(id)) {
      *out = static_cast<ObjectDamageClass*>(&damage.at(id));
      return 1;
    }
    *out = nullptr;
    return 0;
  }
  std::map<int, FakeGroup> groups;
  std::map<int, FakeDamage> damage;
};

class ObjectiveTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    g_Mission.obj = &objects;
    // The size is fixed before data() is taken. The status and the objectives keep raw pointers
    // into this vector, so a test must not let it grow afterwards.
    entries.resize(4);
    for (MissionStatusEntry& e : entries) {
      e = MissionStatusEntry{};
      // -1 stands for "none" in group and member ids; a zeroed entry would name object 0 instead.
      // The threshold of 50 means that half of the target has to be gone.
      e.m_GroupId = -1;
      e.m_Threshold = 50;
      for (int32_t& id : e.m_MemberIds) id = -1;
    }
    status.m_Entries = entries.data();
    status.m_EntryCount = static_cast<int>(entries.size());
    status.m_OutstandingRating = 90;
    status.m_PartialRating = 30;
    status.m_OutstandingLossRate = 20;
    status.m_PartialLossRate = 60;
    status.m_AirKillsForSuccess = 2;
    status.m_AirKillsForOutstanding = 4;
  }
  // Entry n as a group of live members out of a start count.
  void Group(int n, int id, int live, int start) {
    entries[n].m_GroupId = id;
    entries[n].m_LiveMembers = static_cast<int16_t>(live);
    entries[n].m_StartMembers = static_cast<int16_t>(start);
    objects.groups[id].live = live;
  }
  // The target index is set before Attach, so the objective sees a complete entry; -1 means no
  // target. The result is null for a type that has no objective.
  std::unique_ptr<FlightObjectiveClass> Make(int type, int player, int entry, int target) {
    std::unique_ptr<FlightObjectiveClass> o(msnCreateFlightObjective(type, player));
    entries[entry].m_TargetIndex = target;
    if (o) o->Attach(&status, &entries[entry]);
    return o;
  }

  ObjectiveOBJ objects;
  MissionStatusClass status{};
  std::vector<MissionStatusEntry> entries;
};

TEST_F(ObjectiveTest, EachMissionTypeGetsItsKindAndScriptedGetsNone) {
  const struct {
    int type, player, kind;
  } cases[] = {{MISSION_SWEEP, 0, 2},    {MISSION_CAP, 1, 2},       {MISSION_ARMED_RECON, 1, 2},
               {MISSION_ANTI_SHIP, 0, 2}, {MISSION_STRIKE, 0, 4},    {MISSION_SEAD, 0, 6},
               {MISSION_BALLOON_BUSTING, 0, 6}, {MISSION_ESCORT, 0, 5}, {MISSION_INTERCEPT, 0, 3},
               {MISSION_CAS, 1, 3},      {MISSION_FAC, 0, 3},       {MISSION_RECON, 0, 7},
               {MISSION_TRANSFER, 0, 7}, {MISSION_SPECIAL_ATTACK, 0, 7}, {99, 0, 7}};
  // Type 99 is no known mission, yet it gets kind 7 like a recon or a transfer. MISSION_SCRIPTED
  // is the case that gives null, so callers have to check for it.
  for (const auto& c : cases) {
    std::unique_ptr<FlightObjectiveClass> o(msnCreateFlightObjective(c.type, c.player));
    ASSERT_NE(nullptr, o) << c.type;
    EXPECT_EQ(c.kind, o->GetKind()) << c.type;
  }
  EXPECT_EQ(nullptr, msnCreateFlightObjective(MISSION_SCRIPTED, 0));
  EXPECT_EQ(7, std::unique_ptr<FlightObjectiveClass>(msnCreateGroundObjective(1))->GetKind());
  EXPECT_EQ(1, std::unique_ptr<FlightObjectiveClass>(msnCreateGroundObjective(0))->GetKind());
}

TEST_F(ObjectiveTest, DestroyingAFlightSucceedsOnceItIsReducedToTheThreshold) {
  Group(0, 100, 2, 2);
  Group(1, 101, 4, 4);
  auto o = Make(MISSION_SWEEP, 0, 0, 1);
  o->Evaluate();
  EXPECT_EQ(0, entries[0].m_Status);
  EXPECT_EQ(4, entries[0].m_TargetCount) << "the target's start count, taken once";
  objects.groups[101].live = 3;
  entries[1].m_LiveMembers = 3;
  o->Evaluate();
  EXPECT_EQ(0, entries[0].m_Status) << "3 of 4 left: not yet half";
  // Only the entry is lowered here while the group object still says 3, and the status changes all
  // the same: the evaluator goes by the entry's live count. With 2 of 4 left the threshold of 50
  // is reached.
  entries[1].m_LiveMembers = 2;
  o->Evaluate();
  EXPECT_EQ(1, entries[0].m_Status);
  EXPECT_EQ(1, entries[0].m_Decided);
  // The value is the share destroyed, 2 of 4, so 50. That lies between the partial rating of 30
  // and the outstanding one of 90, which makes the rating 2.
  o->Finalize();
  EXPECT_EQ(50, entries[0].m_Value);
  EXPECT_EQ(2, o->GetRating()) << "a success, but not above the outstanding rating";
  // Against a flight without a group object: succeeded, not decided.
  entries[2] = entries[0];
  // The copied entry brings its old result with it, so both fields are cleared or there would be
  // nothing left to evaluate. Entry 3 has members at the start but no group.
  entries[2].m_Status = entries[2].m_Decided = 0;
  entries[3].m_GroupId = -1;
  entries[3].m_StartMembers = 4;
  auto empty = Make(MISSION_CAP, 0, 2, 3);
  empty->Evaluate();
  EXPECT_EQ(1, entries[2].m_Status);
  EXPECT_EQ(0, entries[2].m_Decided);
}

TEST_F(ObjectiveTest, AStrikeWithoutATargetAndAnAreaWithoutTargetsSucceedUndecided) {
  Group(0, 100, 2, 2);
  auto strike = Make(MISSION_STRIKE, 0, 0, -1);
  strike->Evaluate();
  EXPECT_EQ(1, entries[0].m_Status);
  EXPECT_EQ(0, entries[0].m_Decided);
  strike->Finalize();
  EXPECT_EQ(100, entries[0].m_Value) << "a missing target counts as destroyed";
  // One target is reported although its id is -1, so the id must be checked before it is used to
  // look up an object.
  EXPECT_EQ(1, strike->GetTargetCount());
  EXPECT_EQ(-1, strike->GetTargetID(0));

  Group(1, 101, 2, 2);
  entries[1].m_TargetCount = 0;
  entries[1].m_TargetTypeMask = TARGET_AIR_DEFENSES;
  auto area = Make(MISSION_SEAD, 0, 1, 0);
  area->Evaluate();
  EXPECT_EQ(1, entries[1].m_Status);
  area->Finalize();
  EXPECT_EQ(100, entries[1].m_Value);
}

TEST_F(ObjectiveTest, RatingsWeighLossesAndThePlayersKills) {
  // One of two aircraft lost is a loss rate of 50, above the 20 allowed for outstanding and below
  // the 60 allowed for partial.
  Group(0, 100, 1, 2);
  auto o = Make(MISSION_CAP, 1, 0, 1);  // the player's CAP: no target entry
  entries[0].m_Status = 2;
  entries[0].m_Value = 0;
  EXPECT_EQ(0, o->GetRating());
  // Status 2 is a failed flight. The player's own kills lift its rating: none gives 0, one gives
  // 1, and four, the number set for outstanding, give 3.
  status.m_PlayerAirKills = 1;
  EXPECT_EQ(1, o->GetRating());
  status.m_PlayerAirKills = 4;
  EXPECT_EQ(3, o->GetRating()) << "outstanding by kills even when the flight failed";
  // Two kills decide an undecided player CAP.
  entries[0].m_Status = 0;
  // The target flight is whole, 4 of 4, so the success below can only come from the two kills,
  // which meet m_AirKillsForSuccess.
  Group(1, 101, 4, 4);
  status.m_PlayerAirKills = 2;
  o->Evaluate();
  EXPECT_EQ(1, entries[0].m_Status);
  // No members at the start: all lost.
  Group(2, 102, 0, 0);
  entries[2].m_Status = 1;
  entries[2].m_Value = 100;
  auto none = Make(MISSION_RECON, 0, 2, 0);
  EXPECT_EQ(2, none->GetRating());
  entries[2].m_Status = 0;
  EXPECT_EQ(0, none->GetRating());
}

TEST_F(ObjectiveTest, TheEndCountTakesDamageStatesAndTheLossesOfTheEventLog) {
  Group(0, 100, 3, 3);
  entries[0].m_MemberIds[0] = 7;
  entries[0].m_MemberIds[1] = 8;
  entries[0].m_MemberIds[2] = 9;  // no damage interface: lost
  objects.damage.emplace(7, FakeDamage(1));
  objects.damage.emplace(8, FakeDamage(2));
  // Member 8 has damage state 2, but the event of kind 3 overrides it with 4. The event of kind 1
  // leaves member 7 with the state its damage interface gives.
  MissionEventRecord events[2] = {};
  events[0].kind = 3;
  events[0].objectId = 8;
  events[1].kind = 1;
  events[1].objectId = 7;
  status.m_Events = events;
  status.m_EventCount = 2;
  status.m_EventCapacity = 2;
  std::unique_ptr<FlightObjectiveClass> survive(msnCreateGroundObjective(0));
  survive->Attach(&status, &entries[0]);
  survive->Finalize();
  EXPECT_EQ(1, entries[0].m_MemberStates[0]);
  EXPECT_EQ(4, entries[0].m_MemberStates[1]) << "left the aircraft";
  EXPECT_EQ(4, entries[0].m_MemberStates[2]);
  // Two of the three states are 4 and yet two members count as live, so the live count is not
  // simply the number of states other than 4.
  EXPECT_EQ(2, entries[0].m_LiveMembers);
  EXPECT_EQ(1, entries[0].m_Status) << "survivors remain";
  // The array is local to this test, so the status must not keep pointing at it; the next part
  // runs without an event log.
  status.m_Events = nullptr;
  // No one alive: an undecided entry fails at the first evaluation.
  Group(1, 101, 0, 2);
  std::unique_ptr<FlightObjectiveClass> reach(msnCreateGroundObjective(1));
  reach->Attach(&status, &entries[1]);
  reach->Evaluate();
  EXPECT_EQ(2, entries[1].m_Status);
}

}  // namespace
