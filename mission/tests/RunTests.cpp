// The running mission against test formations: start, the event log and status entries, the
// per-frame update and its triggers, the time skips, the results and the formation queries.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

#include "Dir.h"
#include "MissionWords.h"
#include "Objectives.h"
#include "PilotRecord.h"
#include "Os.h"
#include "RunTestSupport.h"

namespace {

using missiontest::kEnemy;
using missiontest::kFriendly;
using missiontest::kTargetable;

// One event with a count of 1. The value and further fields are -1, everything not named here, the
// time included, is 0, and merging stays off unless the caller asks for it.
MissionEventRecord event(int kind, int actor, int object, int merge = 0) {
  MissionEventRecord r{};
  r.kind = static_cast<int16_t>(kind);
  r.count = 1;
  r.mergeFlag = static_cast<int16_t>(merge);
  r.actorId = actor;
  r.objectId = object;
  r.value = r.further[0] = r.further[1] = -1;
  return r;
}

class MissionRunTest : public missiontest::RunTest {};

// ---- start ---------------------------------------------------------------------------------------

TEST_F(MissionRunTest, StartCreatesFormationsWithEntriesAndEvaluators) {
  // Entries follow the order of the lists, flights first and ground groups after them: the two
  // flights take entries 0 and 1, the group takes entry 2, which is why m_FirstGroundEntry is 2.
  AddFlight(2, kFriendly, 0);
  AddFlight(3, kEnemy, 1);
  AddGroup(2, kEnemy);
  Begin();
  ASSERT_EQ(3, manager->Status().m_EntryCount);
  EXPECT_EQ(2, manager->Status().m_FirstGroundEntry);
  for (int e = 0; e < 3; ++e) {
    // ASSERT rather than EXPECT, since the checks below call through the evaluator and look up
    // members of these entries.
    ASSERT_NE(-1, Entry(e).m_GroupId) << e;
    ASSERT_NE(nullptr, Entry(e).m_Objective) << e;
  }
  EXPECT_EQ(2, Entry(0).m_StartMembers);
  EXPECT_EQ(3, Entry(1).m_LiveMembers);
  EXPECT_EQ(2, Entry(2).m_StartMembers);
  EXPECT_EQ(2, Entry(0).m_Objective->GetKind()) << "the player's SWEEP: destroy with air kills";
  EXPECT_EQ(1, Entry(2).m_Objective->GetKind()) << "a ground group that does not move: survive";
  EXPECT_EQ(Entry(0).m_MemberIds[0], manager->msnGetPlayerObjectId());
  EXPECT_TRUE(world.objects[manager->msnGetPlayerObjectId()]->GetFlags() & missiontest::kAwake);
  // Each member went through msnCreateObject as a targetable Jetbody of the aircraft group.
  EXPECT_TRUE(Member(1, 2)->record.flags & kTargetable);
  // A flight of two fills slots 0 and 1; slots past its size hold -1, not 0.
  EXPECT_EQ(-1, Entry(0).m_MemberIds[2]);
}

TEST_F(MissionRunTest, FlightsNotDrawnOrParkedKeepTheirEntriesWithoutAGroup) {
  AddFlight(2, kFriendly);
  AddFlight(2, kEnemy)->m_RandomChance = 30;
  AddFlight(2, kEnemy)->m_Flags |= FLIGHT_PARKED;  // density 0, no force bit: never created
  AircraftMissionClass* intercepted = AddFlight(2, kEnemy);
  // AddFlight's result was not kept for the player, so the flight is fetched again through the
  // list. It needs the objective only now, after flight 3 exists.
  manager->Data().m_Flights.SeekIndex(0);
  auto* player = static_cast<AircraftMissionClass*>(manager->Data().m_Flights.GetCurrent());
  player->m_MissionType = 2;  // INTERCEPT of flight 3
  player->m_Objective = 3;
  intercepted->m_RandomChance = 0;  // the intercept target is drawn at 100 percent
  g_Mission.groundDensity = 0;
  // The scripted numbers must be in force before Begin, because the draws happen at the start.
  missiontest::ScriptedRND rnd({0.5f});  // 50: the 30 percent draw fails
  Begin();
  EXPECT_EQ(-1, Entry(1).m_GroupId);
  EXPECT_EQ(-1, Entry(2).m_GroupId);
  EXPECT_EQ(0, Entry(2).m_Parked) << "a parked flight never drawn gets no parked mark";
  ASSERT_NE(-1, Entry(3).m_GroupId);
  // Comparing the masked flags with the full mask requires both bits. A plain test for nonzero
  // would pass with only one of them set. The flight exists at all only because its own chance of
  // 0 is overridden.
  EXPECT_EQ(g_Mission.flags.detected | g_Mission.flags.identified,
            world.objects[Entry(3).m_GroupId]->GetFlags() & (g_Mission.flags.detected | g_Mission.flags.identified));
}

TEST_F(MissionRunTest, StartOffsetsByModeAndRoutePosition) {
  // Expected results for the four waypoints below: option 1 starts at the first airborne waypoint,
  // 100 s and index 1, unless the sub type is 1, which starts at 0. Option 0 starts at the
  // objective, 300 s and index 3, though index 2 has the same time. Option 2 starts at 0.
  struct Case {
    int option, subType;
    float offset;
    int startWaypoint;
  };
  // Waypoints: taxi at 0 s, airborne at 100 s, two of one time (300 s) with the second the
  // objective.
  for (Case c : {Case{1, 0, 100, 1}, Case{1, 1, 0, 0}, Case{0, 0, 300, 3}, Case{2, 0, 0, 0}}) {
    // Every case begins with an empty mission and an empty world, so the flight is number 0 each
    // time and no object of the previous case remains.
    manager->ResetMission();
    world.Clear();
    AircraftMissionClass* f = AddFlight(2, kFriendly, 0);
    f->m_MissionSubType = static_cast<int16_t>(c.subType);
    f->m_WaypointCount = 4;
    const float times[] = {0, 100, 300, 300};
    const int types[] = {4, 0, 0, 2};
    for (int i = 0; i < 4; ++i) {
      f->m_Waypoints[i].m_ArrivalTime = times[i];
      f->m_Waypoints[i].m_Type = static_cast<int16_t>(types[i]);
      f->m_Waypoints[i].m_Position = PositionClass(1000.0 * i, 0, 1000);
      f->m_Waypoints[i].m_Speed = 200;
    }
    f->m_Waypoints[3].m_Flags = WAYPOINT_OBJECTIVE;
    manager->Data().m_AdjustStartPosition = 1;
    missiontest::writeFile(dir.File("Options.ini"), "[GameplayOptions]\nMissionStart=" + std::to_string(c.option) + "\n");
    IniFileClass options(dir.File("Options.ini").c_str(), 0, 0, 0);
    g_Mission.options = &options;
    Begin();
    // The pointer is borrowed from a local of this loop pass. It is cleared before that local
    // ends, or the manager would be left with a dangling pointer.
    g_Mission.options = nullptr;
    EXPECT_FLOAT_EQ(c.offset, manager->GetStartOffset()) << c.option << " " << c.subType;
    EXPECT_FLOAT_EQ(c.offset, manager->msnGetMissionTime());
    EXPECT_EQ(c.startWaypoint, f->m_StartWaypoint) << c.option << " " << c.subType;
    manager->msnCleanupMission();
  }
}

TEST_F(MissionRunTest, CarrierRacetrackOnlyWithoutWaypointsAndAPositiveTurn) {
  groundTypes.names = {"Carrier"};
  LandunitTypeClass* type = nullptr;
  // GetType hands out the list's own record, so the speed and turn rate written here count for
  // every group of type 0, in both halves of the test.
  groundTypes.GetType(0, &type);
  type->movement.maxRoadSpeed = 10;
  type->movement.turnRate = 0;
  AddFlight(2, kFriendly);
  GroundMissionClass* noTurn = AddGroup(1, kFriendly);
  noTurn->m_Flags = GROUP_CARRIER;
  // This group has the same turn rate of 0 but already has a waypoint, so the two groups tell
  // apart the two reasons for getting no racetrack.
  GroundMissionClass* routed = AddGroup(1, kFriendly);
  routed->m_Flags = GROUP_CARRIER;
  routed->m_WaypointCount = 1;
  Begin();
  EXPECT_EQ(0, noTurn->m_WaypointCount);
  EXPECT_TRUE(Logged("...carrier group  has a turn value of 0; it gets no racetrack."));
  EXPECT_EQ(1, routed->m_WaypointCount) << "a carrier group with waypoints keeps them";
  // The first mission is closed before its groups and objects are dropped. The turn rate changes
  // only after that, so the second start is the first to see it.
  manager->msnCleanupMission();
  manager->ResetMission();
  world.Clear();
  type->movement.turnRate = 0.05f;
  AddFlight(2, kFriendly);
  GroundMissionClass* carrier = AddGroup(1, kFriendly);
  carrier->m_Flags = GROUP_CARRIER;
  Begin();
  ASSERT_EQ(4, carrier->m_WaypointCount);
  // The last waypoint leads back to the first, which closes the loop 0, 1, 2, 3, 0.
  EXPECT_EQ(0, carrier->m_Waypoints[3].m_Goto);
  // 600 s at 10 m/s each way from the start, into the wind (wind 0: heading pi, toward -y).
  EXPECT_NEAR(-6000.0, carrier->m_Waypoints[0].m_Position.y, 1e-6);
  // The expected size is the turn radius: a quarter turn at 0.05 rad/s takes 31.4 s, or 314 m at
  // 10 m/s; four of them make a circle of 1257 m, and divided by 2 pi that is 200 m, the same as
  // 10 / 0.05.
  EXPECT_NEAR(10 * (M_PI / 2 / 0.05) * 4 / (2 * M_PI), carrier->m_Waypoints[0].m_Size, 1e-3);
}

// ---- objective targets ---------------------------------------------------------------------------

// The answers of the objectives' targets come from each entry's evaluator: the player's sweep
// and the enemy CAP name each other's members; a scripted flight (no evaluator), a ground group
// that only survives, an entry out of range and the id -1 answer none.
TEST_F(MissionRunTest, ObjectiveTargetsAreTheMembersEachEntrysEvaluatorNames) {
  // The objective of a flight is the index of another flight here: 0 and 1 name each other, and
  // the scripted flight names the player but still has no targets. The ground group becomes entry
  // 3.
  AddFlight(2, kFriendly, MISSION_SWEEP)->m_Objective = 1;
  AddFlight(3, kEnemy, MISSION_CAP)->m_Objective = 0;
  AddFlight(2, kEnemy, MISSION_SCRIPTED)->m_Objective = 0;
  AddGroup(2, kEnemy);
  Begin();
  const int player = Entry(0).m_MemberIds[0], enemy = Entry(1).m_MemberIds[2];
  EXPECT_EQ(1, manager->msnIsObjectiveTarget(enemy, 0));
  EXPECT_EQ(0, manager->msnIsObjectiveTarget(player, 0)) << "the own flight is no target";
  EXPECT_EQ(1, manager->msnIsObjectiveTarget(player, 1)) << "the CAP fights the player's flight";
  // The counts are the sizes of the opposing flights: three CAP aircraft for the player, two
  // player aircraft for the CAP.
  EXPECT_EQ(3, manager->msnGetObjectiveTargetCount(0));
  EXPECT_EQ(2, manager->msnGetObjectiveTargetCount(1));
  for (int n = 0; n < 3; ++n) EXPECT_EQ(Entry(1).m_MemberIds[n], manager->msnGetObjectiveTarget(0, n)) << n;
  // The valid numbers are 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(-1, manager->msnGetObjectiveTarget(0, 3));
  EXPECT_EQ(-1, manager->msnGetObjectiveTarget(0, -1));
  struct None {
    int objectId, entry;
  };
  for (None c : {None{player, 2}, None{player, 3}, None{player, 4}, None{player, -1}, None{-1, 1}}) {
    EXPECT_EQ(0, manager->msnIsObjectiveTarget(c.objectId, c.entry)) << c.entry;
    // The last case asks about object -1 in entry 1. That entry does have two targets, so the
    // checks for an empty entry below would not hold for it.
    if (c.objectId == -1) continue;
    EXPECT_EQ(0, manager->msnGetObjectiveTargetCount(c.entry)) << c.entry;
    EXPECT_EQ(-1, manager->msnGetObjectiveTarget(c.entry, 0)) << c.entry;
  }
}

// ---- event log ----------------------------------------------------------------------------------

TEST_F(MissionRunTest, EventLogKeepsKindsOneToTenAndMergesRepeatsWithinAMinute) {
  AddFlight(2, kFriendly);
  AddFlight(2, kEnemy);
  Begin();
  int player = Entry(0).m_MemberIds[0], wingman = Entry(0).m_MemberIds[1];
  int enemy = Entry(1).m_MemberIds[0], enemy2 = Entry(1).m_MemberIds[1];
  struct Case {
    MissionEventRecord r;
    int logged;  // 1 when it gets an index
  };
  // A kind outside 1 to 10 is refused. Kind 7 between two enemies is refused as well, but the same
  // kind against the player's wingman is kept. Two of the six cases get an index, which gives the
  // count of 2 checked next.
  for (Case c : {Case{event(0, player, enemy), 0}, Case{event(11, -1, -1), 0}, Case{event(12, -1, -1), 0},
                 Case{event(7, enemy, enemy2), 0}, Case{event(7, enemy, wingman), 1}, Case{event(5, player, -1), 1}})
    EXPECT_EQ(c.logged, manager->msnAddEventLogEntry(&c.r) >= 0) << c.r.kind;
  EXPECT_EQ(2, manager->Status().m_EventCount) << "kinds 11 and 12 of begin and end are not logged either";
  MissionEventRecord kill = event(1, player, enemy, 1);
  int first = manager->msnAddEventLogEntry(&kill);
  // The kill was logged at 0 s and is repeated at 59 s, then again at 61 s. The third one comes
  // only 2 s after the merged repeat yet opens a new record, so the minute is counted from the
  // record's first time and a merge does not extend it.
  Run(59);
  EXPECT_EQ(first, manager->msnAddEventLogEntry(&kill)) << "the same kill within 60 s merges";
  EXPECT_EQ(2, manager->Status().m_Events[first].count);
  Run(2);
  EXPECT_EQ(first + 1, manager->msnAddEventLogEntry(&kill)) << "after 60 s it is a new record";
  EXPECT_EQ(3, manager->Status().m_PlayerAirKills) << "a merged repeat is a kill too (its count rose)";
  // Once the log takes a kind 4 event for the player's aircraft, the mission has no player object
  // and its id reads -1.
  MissionEventRecord lost = event(4, player, -1);
  manager->msnAddEventLogEntry(&lost);
  EXPECT_EQ(-1, manager->msnGetPlayerObjectId());
}

TEST_F(MissionRunTest, EventLogUpdatesOnlyRecordsItHolds) {
  AddFlight(2, kFriendly);
  Begin();
  MissionEventRecord r = event(1, 1, 2);
  int index = manager->msnAddEventLogEntry(&r);
  Run(5);
  MissionEventRecord update = event(1, 1, 3);
  update.count = 4;
  manager->msnUpdateEventLogEntry(index, &update);
  const MissionEventRecord& kept = manager->Status().m_Events[index];
  EXPECT_EQ(3, kept.objectId);
  // The count of the update is added to the stored one, 1 + 4 = 5, while the object id is
  // replaced. The record was logged at 0 s and the update comes at 5 s, so a time of 0 shows that
  // it was not stamped again.
  EXPECT_EQ(5, kept.count);
  EXPECT_FLOAT_EQ(0.0f, kept.time) << "the stored time stays";
  // Past the count (inside the capacity) and negative indices change nothing.
  MissionEventRecord before = manager->Status().m_Events[index + 1];
  manager->msnUpdateEventLogEntry(index + 1, &update);
  manager->msnUpdateEventLogEntry(-1, &update);
  EXPECT_EQ(0, std::memcmp(&before, &manager->Status().m_Events[index + 1], sizeof before));
  EXPECT_EQ(1, manager->Status().m_EventCount);
}

TEST_F(MissionRunTest, AFullLogRefusesAndSays) {
  // The capacity is read at msnInit, so the manager is shut down, the file rewritten and the
  // manager started again. With room for 0 records the very first event is already too many.
  manager->msnExit();
  missiontest::writeFile(mmg.control + "/MissionControl.ini", "[MissionControl]\nMaxEventLog=0\n");
  manager->msnInit();
  AddFlight(2, kFriendly);
  Begin();
  MissionEventRecord r = event(1, 1, 2);
  EXPECT_EQ(-1, manager->msnAddEventLogEntry(&r));
  EXPECT_TRUE(Logged("Mission Event Log is FULL!"));
}

// A group interface of 40 members.
class BigGroup final : public BaseObjectClass, public FormationGroupClass {
 public:
  // The class has two bases, so the cast picks the address of the FormationGroupClass part. The
  // caller casts the void pointer back to that type, and the address of the object as a whole
  // would be wrong.
  int GetInterface(int kind, void** out) override {
    *out = kind == OBJECT_KIND_FORMATION ? static_cast<FormationGroupClass*>(this) : nullptr;
    return *out != nullptr;
  }
  int GetLiveCount() override { return 40; }
  int GetMemberCount() override { return 40; }
  // Writes 40 ids from 500 to 539 and answers the size in bytes, 40 x 4 = 160, not the number of
  // ids. The buffer needs room for all 40, whatever the caller wants to keep.
  int CopyMemberIDs(int32_t* b) override {
    for (int i = 0; i < 40; ++i) b[i] = 500 + i;
    return 160;
  }
  int GetMemberID(int i) override { return i >= 0 && i < 40 ? 500 + i : -1; }
  int GetFirstMemberID(int) override { return 500; }
  int SetMemberID(int, int) override { return -1; }
  int GetFlightIndex() override { return -1; }
  int FindMember(int) override { return -1; }
  int GetMemberRank(int) override { return -1; }
  void Activate(int) override {}
  int IsAwake() override { return 1; }
};

TEST_F(MissionRunTest, MemberIdsStopAtTheEntrysThirtyTwoSlots) {
  AddFlight(2, kFriendly);
  Begin();
  // Two entries side by side: a write past the 32 slots of the first runs into the second, whose
  // group id of 77 would then change.
  MissionStatusEntry guard[2] = {};
  guard[1].m_GroupId = 77;
  // The group is placed in the world directly under an id far above those handed out so far; the
  // world owns it from here on.
  world.objects[900] = std::make_unique<BigGroup>();
  guard[0].m_GroupId = 900;
  manager->CopyMemberIds(guard[0]);
  // Slot 31 is the last one and gets 500 + 31; the remaining eight ids are dropped.
  EXPECT_EQ(531, guard[0].m_MemberIds[31]);
  EXPECT_EQ(77, guard[1].m_GroupId) << "nothing is written past the 32 slots";
}

// ---- update, triggers, skips ----------------------------------------------------------------------

TEST_F(MissionRunTest, ClocksRunOnlyWhileRunningAndForPositiveSteps) {
  AddFlight(2, kFriendly);
  // The start is written out instead of calling Begin, because the first update has to fall
  // between msnStartMission and msnBeginMission.
  manager->Data().m_PlayerFlight = 0;
  manager->Data().m_PlayerPosition = 0;
  ASSERT_EQ(1, manager->msnStartMission());
  // The condition holds at any mission time, so the variable simply counts how often the script
  // was stepped.
  Script("VAR steps\nIF MissionTime GE 0 THEN Inc steps");
  manager->msnUpdate(5);
  EXPECT_FLOAT_EQ(0.0f, manager->msnGetMissionTime()) << "before msnBeginMission";
  manager->msnBeginMission();
  manager->msnUpdate(0);
  EXPECT_FLOAT_EQ(0.0f, manager->msnGetMissionTime());
  auto& s = const_cast<MissionScriptClass&>(manager->Script());
  // A value of exactly 1 also shows that the update of 5 s before msnBeginMission did not step the
  // script.
  EXPECT_EQ(1.0f, s.GetVariable(0)->value) << "the script still steps on a zero update";
  manager->msnUpdate(0.5f);
  EXPECT_FLOAT_EQ(0.5f, manager->msnGetMissionTime());
}

TEST_F(MissionRunTest, CasTriggerFiresOnlyOnTheFirstUpdate) {
  struct Case {
    int current;  // the player's current waypoint at the first update
    bool moved;
  };
  // In the first case the player already heads for waypoint 2, the one marked as the objective, at
  // the first update; in the second case he does not.
  for (Case c : {Case{2, true}, Case{0, false}}) {
    manager->ResetMission();
    world.Clear();
    AircraftMissionClass* f = AddFlight(2, kFriendly, 5);  // CAS of ground group 1
    // The index counts within the ground groups, so 0 is the group added below, even though its
    // status entry is number 1.
    f->m_Objective = 0;
    f->m_WaypointCount = 3;
    f->m_Waypoints[1].m_ArrivalTime = 500;
    f->m_Waypoints[2].m_Flags = WAYPOINT_OBJECTIVE;
    AddGroup(2, kEnemy);
    manager->Data().m_Generated = 1;
    Begin();
    void* p = nullptr;
    world.objGetObjectInterface(Entry(0).m_GroupId, OBJECT_KIND_ORDERS, &p);
    // Set after Begin but before the first update, the only one at which the trigger is examined.
    static_cast<ObjectOrdersClass*>(p)->SetCurrentWaypoint(c.current);
    Run(1);
    const auto& orders = Formation(1)->OrdersGiven();
    ASSERT_EQ(c.moved ? 1u : 0u, orders.size()) << c.current;
    if (c.moved) {
      EXPECT_EQ(1, orders[0].code);
      // The mission time after one step is 1 s and waypoint 1 is due at 500 s, so the order
      // carries 1 - 500 = -499.
      EXPECT_FLOAT_EQ(1.0f - 500.0f, orders[0].value) << "the groups start 499 s earlier";
    }
    // Now the player heads for the objective in both cases. In the second the condition is met for
    // the first time, but no order follows because the first update is over; in the first the
    // order is not repeated.
    static_cast<ObjectOrdersClass*>(p)->SetCurrentWaypoint(2);
    Run(1);
    EXPECT_EQ(c.moved ? 1u : 0u, Formation(1)->OrdersGiven().size()) << "never later";
    manager->msnCleanupMission();
  }
}

// Allows the skip for as long as it is asked.
class EndlessSkip : public MissionControlClass {
 public:
  // With this answer the skip never finds a reason of its own to end, so only the limit of a day
  // can stop it.
  int msnCanSkipToNext() override { return 1; }
};

TEST_F(MissionRunTest, ASkipThatIsAlwaysAllowedStopsAfterADay) {
  // The old manager is shut down before it is replaced. The new one then needs its own msnInit,
  // and the world must be given the new pointer before a formation is created, or it would keep
  // the address of a deleted manager.
  manager->msnExit();
  manager = std::make_unique<EndlessSkip>();
  manager->msnInit();
  world.msn = manager.get();
  AddFlight(2, kFriendly);
  AddFlight(2, kEnemy, 1, PositionClass{90000, 20000, 3000});
  Begin();
  PositionClass before{};
  manager->msnSkipToNext();
  // A day is 86400 s. The clock stands exactly there, although nothing else would have ended the
  // skip.
  EXPECT_FLOAT_EQ(24 * 3600.0f, manager->msnGetMissionTime());
  EXPECT_TRUE(Logged("...the skip stopped after a day of mission time."));
  // The enemy flight is kept at MinEnemyStartDist (6000 m) from the player.
  void* m = nullptr;
  world.objGetObjectInterface(Entry(1).m_GroupId, OBJECT_KIND_MOTION, &m);
  static_cast<ObjectMotionClass*>(m)->GetPosition(&before);
  const double* p = g_Mission.playerPosition;
  // The flight began 70 km east of the player. The distance is measured in all three axes, since
  // the two may differ in height, and may be off by a metre.
  EXPECT_NEAR(6000.0, std::sqrt((before.x - p[0]) * (before.x - p[0]) + (before.y - p[1]) * (before.y - p[1]) +
                                (before.z - p[2]) * (before.z - p[2])),
              1.0);
}

TEST_F(MissionRunTest, ASkipWithNoHostileFlightMovesNobodyTowardThePlayer) {
  manager->msnExit();
  manager = std::make_unique<EndlessSkip>();
  manager->msnInit();
  world.msn = manager.get();
  AddFlight(2, kFriendly);
  // The same position as the enemy flight of the previous test, but on the player's side, so only
  // the alignment makes the difference.
  AddFlight(2, kFriendly, 1, PositionClass{90000, 20000, 3000});
  Begin();
  manager->msnSkipToNext();
  void* m = nullptr;
  world.objGetObjectInterface(Entry(1).m_GroupId, OBJECT_KIND_MOTION, &m);
  PositionClass at{};
  static_cast<ObjectMotionClass*>(m)->GetPosition(&at);
  EXPECT_DOUBLE_EQ(90000.0, at.x);
}

// ---- results ------------------------------------------------------------------------------------

struct ScoreCase {
  // The name becomes part of the test's name, so it may hold only letters and digits and must
  // differ from case to case.
  const char* name;
  int rating;       // the script's SetPlayerRating, -1 none (SCRIPTED: no evaluator, result 2)
  // Kills index the members of the flights made in the test: at most 3 in the air, and 2 each on
  // the ground and among friends.
  int airKills;     // by the player
  int groundKills;  // of a parked aircraft, by the player
  int friendlyByWingman;
  int friendlyByPlayer;
  int result, score;
};

class ScoreTable : public missiontest::RunTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoreTable, ResultAndScoreFollowTheLogAndTheScript) {
  const ScoreCase& c = GetParam();
  AddFlight(2, kFriendly, 16);
  AddFlight(3, kEnemy, 1);
  AircraftMissionClass* parked = AddFlight(2, kEnemy, 1);
  // The parked flag alone would leave creation to the ground density; the second flag makes sure
  // the aircraft exist to be shot.
  parked->m_Flags |= FLIGHT_PARKED | FLIGHT_ALWAYS_CREATED;
  AddFlight(2, kFriendly, 1);
  if (c.rating >= 0) Script("IF MissionTime GE 0 THEN SetPlayerRating " + std::to_string(c.rating));
  Begin();
  // One step lets the script set the rating before the mission ends.
  Run(1);
  int player = Entry(0).m_MemberIds[0], wingman = Entry(0).m_MemberIds[1];
  auto log = [&](int actor, int object) {
    // The events do not ask for merging, so every kill becomes a record of its own.
    MissionEventRecord r = event(1, actor, object);
    manager->msnAddEventLogEntry(&r);
  };
  for (int i = 0; i < c.airKills; ++i) log(player, Entry(1).m_MemberIds[i]);
  for (int i = 0; i < c.groundKills; ++i) log(player, Entry(2).m_MemberIds[i]);
  for (int i = 0; i < c.friendlyByWingman; ++i) log(wingman, Entry(3).m_MemberIds[i]);
  for (int i = 0; i < c.friendlyByPlayer; ++i) log(player, Entry(3).m_MemberIds[i]);
  manager->msnEndMission();
  const MissionStatusClass& s = manager->Status();
  EXPECT_EQ(c.result, s.m_Result);
  EXPECT_EQ(c.score, s.m_Score);
  EXPECT_EQ(c.airKills, s.m_PlayerMembers[0].m_AirKills);
  EXPECT_EQ(c.groundKills, s.m_PlayerMembers[0].m_GroundKills);
  EXPECT_EQ(c.friendlyByWingman, s.m_PlayerMembers[1].m_FriendlyKills) << "counted for the wingman";
  // Parked aircraft and friends are not part of this total, which equals the enemy aircraft shot
  // down in the air.
  EXPECT_EQ(c.airKills, s.m_PlayerAirKills);
}

// An air kill gives 100, a ground kill 50, and success adds 1000: two air kills make 1200, one
// parked aircraft 1050. Below success three quarters of the kills remain: 150 x 0.75 = 112.5 is
// cut to 112, and 300 x 0.75 = 225. The wingman's friendly kill leaves 1100 untouched.
INSTANTIATE_TEST_SUITE_P(
    Results, ScoreTable,
    ::testing::Values(ScoreCase{"SuccessWithKills", -1, 2, 0, 0, 0, 2, 1200},
                      // Failed: 75 percent of the kill sum, truncated, no bonus.
                      ScoreCase{"FailedKeepsThreeQuarters", 0, 1, 1, 0, 0, 0, 112},
                      ScoreCase{"ParkedKillIsAGroundKill", -1, 0, 1, 0, 0, 2, 1050},
                      ScoreCase{"WingmansFriendlyKillIsNotScored", -1, 1, 0, 1, 0, 2, 1100},
                      ScoreCase{"PlayersFriendlyKillCosts", 3, 1, 0, 0, 1, 3, 2000},
                      ScoreCase{"PartialNoBonus", 1, 3, 0, 0, 0, 1, 225}),
    [](const ::testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

TEST_F(MissionRunTest, BailOutOutcomesFollowTheScriptedRolls) {
  // No target areas: off the own side of the front line (no line), no area: 50 -> 3, else
  // 60 -> 2, else 1.
  AddFlight(2, kFriendly, 16);
  Begin();
  struct Case {
    std::vector<float> rolls;
    int state;
  };
  // The rolls count as percent: 20 is under 50 and gives 3 at once, so one number is enough. A 90
  // fails that draw and a second follows: 30 is under 60 and gives 2, another 90 gives 1.
  for (const Case& c : {Case{{0.2f}, 3}, Case{{0.9f, 0.3f}, 2}, Case{{0.9f, 0.9f}, 1}}) {
    missiontest::ScriptedRND rnd(c.rolls);
    EXPECT_EQ(c.state, manager->Results().BailOutOutcome(kFriendly, Position2Class{1000, 1000}));
  }
}

// ---- formation queries --------------------------------------------------------------------------

class FormationQueryTest : public missiontest::MissionTest {
 protected:
  // The list and the file are locals, so the first formation is returned as a copy that outlives
  // both.
  FormationClass Read(const std::string& text) {
    Write("f.ini", text);
    IniFileClass ini(Path("f.ini").c_str(), 0, 0, 0);
    FormationListClass list;
    list.Read(&ini);
    return *list.Get(0);
  }
};

TEST_F(FormationQueryTest, PositionTablesNumberTheObjectsLevelByLevel) {
  FormationClass pairs = Read(
      "[FormationType001]\nName=Four\nBaseLevel=1\nLevel[01].Name=E\nLevel[01].Size=2\nLevel[02].Name=P\n"
      "Level[02].Size=2\nLevel[01].Formation[01]=S1\nLevel[01].Formation[02]=S2\n"
      "[S1]\nPosition[01].Offset=0,0,0\nPosition[02].Offset=10,-20,0\nPosition[03].Offset=20,-40,5\n"
      "Position[04].Offset=30,-60,0\n[S2]\nPosition[01].Offset=1,1,1\n");
  // The size from a level downwards is the product of the level sizes: 2 x 2 = 4 from level 0, and
  // 2 from level 1. Object n of the table is therefore {n / 2, n % 2}.
  EXPECT_EQ(4, pairs.GetSize(0));
  EXPECT_EQ(2, pairs.GetSize(1));
  ASSERT_EQ(4, pairs.GetTableSize());
  const int expected[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(expected[n][0], pairs.GetPosition(n)[0]) << n;
    EXPECT_EQ(expected[n][1], pairs.GetPosition(n)[1]) << n;
  }
  // Base level 0 of two levels: element n takes position entry[0] x 2 + entry[1].
  float out[3] = {0, 0, 0};
  // Object 2 has the entry {1, 0}, so it takes place 1 x 2 + 0 = 2, the third offset of S1.
  pairs.GetPositionOffset(2, nullptr, out);
  EXPECT_FLOAT_EQ(20.0f, out[0]);
  EXPECT_FLOAT_EQ(-40.0f, out[1]);
  // A choice naming set 5 of a level with two sets takes the last.
  const int16_t choices[3] = {5, 0, 0};
  float last[3] = {0, 0, 0};
  pairs.GetPositionOffset(3, choices, last);
  // An x of 1 can only come from S2, because the places of S1 have 0, 10, 20 and 30.
  EXPECT_FLOAT_EQ(1.0f, last[0]);
  EXPECT_EQ(nullptr, pairs.GetPosition(4));
}

// A flight with more members than its formation has places gives each one a place of its own:
// the formation's last step goes on (a formation of one place trails them 50 m apart).
TEST_F(FormationQueryTest, MembersPastTheFormationsPlacesContinueItsLastStep) {
  FormationClass pair = Read("[FormationType001]\nName=Pair\nBaseLevel=1\nLevel[01].Name=Pair\nLevel[01].Size=2\n"
                             "Level[01].Formation[01]=PairRight\n"
                             "[PairRight]\nPosition[01].Offset=0,0,0\nPosition[02].Offset=60,-40,5\n");
  FormationClass one = Read("[FormationType001]\nName=One\nLevel[01].Name=One\nLevel[01].Size=1\n"
                            "Level[01].Formation[01]=Alone\n[Alone]\nPosition[01].Offset=0,0,0\n");
  // The step from the pair's first place to its second is (60, -40, 5), so member 2 stands at
  // twice that and member 3 at three times. A single place has no step to continue, and each
  // further member falls back another 50 m along y.
  const struct {
    const FormationClass* formation;
    int n;
    float x, y, z;
  } cases[] = {{&pair, 1, 60, -40, 5},  {&pair, 2, 120, -80, 10}, {&pair, 3, 180, -120, 15},
               {&one, 0, 0, 0, 0},      {&one, 1, 0, -50, 0},      {&one, 2, 0, -100, 0}};
  for (const auto& c : cases) {
    float out[3] = {0, 0, 0};
    c.formation->GetPositionOffset(c.n, nullptr, out);
    EXPECT_FLOAT_EQ(c.x, out[0]) << c.n;
    EXPECT_FLOAT_EQ(c.y, out[1]) << c.n;
    EXPECT_FLOAT_EQ(c.z, out[2]) << c.n;
  }
}

TEST_F(FormationQueryTest, SizesPastThirtyKeepThirtyOneAndEmptyLevelsCountNothing) {
  FormationClass big = Read("[FormationType001]\nName=Big\nLevel[01].Name=A\nLevel[01].Size=5\n"
                            "Level[02].Name=B\nLevel[02].Size=8\n");
  // 5 x 8 = 40 is still reported as the size; only the table of positions stops at 31. Callers
  // must not take the size as a limit for GetPosition.
  EXPECT_EQ(40, big.GetSize(0));
  EXPECT_EQ(31, big.GetTableSize()) << "a formation of 40 keeps a table of 31";
  FormationClass none = Read("[FormationType001]\nName=None\nLevel[01].Name=A\nLevel[01].Size=-3\n");
  // A negative size counts as no objects at all rather than entering the product, and the empty
  // table then asks for a block of size 0, which is what the log line reports.
  EXPECT_EQ(0, none.GetSize(0));
  EXPECT_EQ(0, none.GetTableSize());
  EXPECT_TRUE(Logged("Block memory of size 0 not allocated..."));
}

}  // namespace

// ---- the pilot record ----------------------------------------------------------------------------

namespace career {

// Reads a little-endian number of up to four bytes, starting from the highest: E8 03 gives 3 x 256
// + 232 = 1000. The cast to an unsigned byte keeps values from 80 hex up from turning negative,
// and at() throws past the end, so a file that is too short fails the test.
uint32_t le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
  return v;
}

// The pilot list of one current pilot whose career file is aaro.plt in the pilot folder.
class CareerMMG : public missiontest::FakeMMG {
 public:
  // The list is made at the first request and not in a constructor, because SetUp has yet to fill
  // in the path. Later requests get the same list.
  void mmgGetPilotList(IniFileClass** out) override {
    if (!list) list = std::make_unique<IniFileClass>(path.c_str(), 1, 0, 4096);
    *out = list.get();
  }
  // Only the caller's pointer is cleared; the list stays with this object and serves the next
  // request.
  void mmgReleasePilotList(IniFileClass** l) override { *l = nullptr; }
  std::string path;
  std::unique_ptr<IniFileClass> list;
};

}  // namespace career

// A current pilot whose career file is aaro.plt: a header of our own bytes, 4 missions, score
// 1000, 3 h 59 min 50 s, no entries.
class CareerRunTest : public MissionRunTest {
 protected:
  void SetUp() override {
    MissionRunTest::SetUp();
    pilots.control = mmg.control;
    pilots.missions = mmg.missions;
    pilots.pilots = dir.Path();
    pilots.path = dir.File("Pilots.ini");
    Write("Pilots.ini", "[CurrentPilot]\nPilotID=7\n[Pilot001]\nPilotID=7\nFilename=aaro\n");
    std::string header(544, '\0');
    // Writes the low byte first, the reverse of what career::le reads.
    auto put = [&](size_t at, uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) header[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    put(0, 3, 4);
    // The score is at offset 8, the number of missions at 340, and the hours, minutes and seconds
    // at 348, 350 and 352. The tests read the same offsets back, so the two must change together.
    put(8, 1000, 4);
    put(340, 4, 2);
    put(348, 3, 2);
    put(350, 59, 2);
    put(352, 50, 2);
    Write("aaro.plt", header);
    core.interfaces.ifmUnregisterInterface("MMG");
    Register("MMG", static_cast<MMGInterface*>(&pilots));
    // The manager was started with the other MMG, so it is stopped and started again to work with
    // this pilot list and its folders.
    manager->msnExit();
    manager->msnInit();
  }
  void TearDown() override {
    // The manager finishes with the pilot list while that is still registered. Then the usual MMG
    // goes back and the manager starts again, because the base class expects to take down a
    // running manager with that MMG in place.
    manager->msnCleanupMission();
    manager->msnExit();
    core.interfaces.ifmUnregisterInterface("MMG");
    Register("MMG", static_cast<MMGInterface*>(&mmg));
    manager->msnInit();
    MissionRunTest::TearDown();
  }
  career::CareerMMG pilots;
};

TEST_F(CareerRunTest, ThePilotRecordTakesTheMissionOnceWithItsTimeCarried) {
  // A medal for a successful mission: its citation, picture and the nation's background go
  // into the award entry the medal screens show.
  Write("Nations.ini", "[Nation001]\nName=BLUE\nAlignment=FRIENDLY\nMedals=Medals.ini\nMedalBackground=Case.bmp\n");
  Write("Medals.ini", "[Medal001]\nName=Cross\nMissionRating=2\nCitation=Cross.txt\nAwardImage=Cross.bmp\n");
  // The nations file is loaded by its bare name and names the medal file without a folder, so the
  // test folder is the current directory for the load. The pop restores the old one for whatever
  // runs later in the process.
  dirPush();
  dirChange(dir.Path().c_str());
  manager->Nations().Load("Nations.ini");
  dirPop();
  AircraftMissionClass* player = AddFlight(2, kFriendly, 16);
  // Marking 1 selects Nation001, whose name and medals are looked for in the record below.
  player->m_NationalMarking = 1;
  Script("IF MissionTime GE 0 THEN AddPlayerScore 40");
  Begin();
  Run(20);
  manager->msnEndMission();
  EXPECT_EQ(1040, manager->Status().m_Score) << "success without an evaluator, and the script's 40";
  manager->msnUpdatePilotRecords();
  manager->msnUpdatePilotRecords();
  EXPECT_TRUE(Logged("...the mission is already in the pilot record; not counted again."));
  std::string b = missiontest::readFile(dir.File("aaro.plt"));
  // The header of 544 bytes is followed by a length of 4, the name of 5 and at least 14 bytes of
  // figures. It is an ASSERT because the reads below go up to offset 562.
  ASSERT_GE(b.size(), 544u + 4 + 5 + 14);
  EXPECT_EQ(5u, career::le(b, 340, 2)) << "one mission more, once";
  EXPECT_EQ(1u, career::le(b, 342, 2));
  // The 1000 already in the file plus the 1040 of this mission, added once although the update was
  // called twice.
  EXPECT_EQ(2040u, career::le(b, 8, 4));
  EXPECT_EQ(4u, career::le(b, 348, 2)) << "59 min 50 s and 20 s carry into the hour";
  EXPECT_EQ(0u, career::le(b, 350, 2));
  EXPECT_EQ(10u, career::le(b, 352, 2));
  EXPECT_EQ(std::string("BLUE"), b.substr(144, 4));
  ASSERT_EQ(1u, career::le(b, 520, 4)) << "one service entry";
  EXPECT_EQ(1u, career::le(b, 524, 4)) << "one award";
  ASSERT_EQ(5u, career::le(b, 544, 4));
  // The length of 5 includes the closing zero byte, so the explicit count is needed; the plain
  // literal would compare only four characters.
  EXPECT_EQ(std::string("BLUE", 5), b.substr(548, 5));
  EXPECT_EQ(1040u, career::le(b, 553, 4));
  EXPECT_EQ(1u, career::le(b, 557, 2)) << "missions";
  EXPECT_EQ(1u, career::le(b, 561, 2)) << "successful missions, as kept on reading";
  PilotRecordClass record;
  // The file is read back through the game's own loader, which checks the award entry without
  // repeating its layout here.
  ASSERT_EQ(1, pltLoadRecord(&record));
  ASSERT_EQ(1u, record.m_Awards.size());
  EXPECT_STREQ("Cross", record.m_Awards[0].medalName);
  EXPECT_STREQ("Cross.txt", record.m_Awards[0].citation);
  EXPECT_STREQ("Cross.bmp", record.m_Awards[0].image);
  EXPECT_STREQ("Case.bmp", record.m_Awards[0].background);
  // The loaded lists must be released by the caller, and only after the last look at the awards.
  pltFreeRecordLists(&record);
}

// A save that fails leaves the file as it was and the mission uncounted: the debrief is told,
// and the next call counts it, once.
TEST_F(CareerRunTest, ARecordThatCannotBeSavedLeavesTheMissionToTheNextSave) {
  AddFlight(2, kFriendly, 16);
  Begin();
  Run(20);
  manager->msnEndMission();
  const std::string before = missiontest::readFile(dir.File("aaro.plt"));
  // Writes now fail as on a full disk. The setting is global, so it is taken back right after the
  // call, before the next save and any other test.
  os::osSetWriteFaults(0, ENOSPC);
  EXPECT_EQ(0, manager->msnUpdatePilotRecords());
  os::osSetWriteFaults(0, 0);
  EXPECT_EQ(before, missiontest::readFile(dir.File("aaro.plt")));
  EXPECT_TRUE(Logged("...the pilot record could not be saved; the mission is not counted yet."));
  EXPECT_EQ(1, manager->msnUpdatePilotRecords());
  // The second call answers 1 as well, since the mission is in the record, but adds nothing: the
  // file goes from 4 missions to 5, not 6.
  EXPECT_EQ(1, manager->msnUpdatePilotRecords());
  EXPECT_TRUE(Logged("...the mission is already in the pilot record; not counted again."));
  EXPECT_EQ(5u, career::le(missiontest::readFile(dir.File("aaro.plt")), 340, 2)) << "one mission more, once";
}
