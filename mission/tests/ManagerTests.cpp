// The mission manager's own rows of MSN and its lifecycle: sides and relations, status entries,
// the reference point, the next screen, the clean-up of pilots, preparing and destroying.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ManagerTestSupport.h"

namespace {

using missiontest::kEnemy;
using missiontest::kFriendly;
using missiontest::kNeutral;

// Sets the inherited flags directly, so a side can be checked on an object that belongs to no
// world or object manager.
class FlaggedObject : public BaseObjectClass {
 public:
  explicit FlaggedObject(int flags) { m_Flags = flags; }
};

// Starts the manager without a control file and loads no mission, so each test here sees the
// answers a manager gives straight after its init.
class SideTest : public missiontest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    Start();
  }
};

TEST_F(SideTest, SidesCompareOverAllThreeBits) {
  // A relation is 1 for equal sides, 0 for friendly against enemy and 2 for other pairs. Bits
  // outside the side bits are dropped before comparing: kEnemy | 0x1 still equals kEnemy. Sharing
  // one bit is not enough, so kFriendly against kFriendly | kNeutral gives 2, while two empty
  // masks are equal and give 1.
  struct Case {
    int a, b, relation;
  };
  for (Case c : {Case{kFriendly, kFriendly, 1}, Case{kFriendly, kFriendly | kNeutral, 2}, Case{kFriendly, kEnemy, 0},
                 Case{kEnemy | 0x1, kEnemy, 1}, Case{kNeutral, kEnemy, 2}, Case{0, 0, 1}})
    EXPECT_EQ(c.relation, manager->msnCompareSides(c.a, c.b)) << c.a << " " << c.b;
}

TEST_F(SideTest, ObjectSidesAndRelations) {
  // The enemy object carries both side bits on purpose, to fix the order of the tests: enemy
  // first, then friendly, and neutral when neither bit is set or the object is null.
  FlaggedObject friendly(kFriendly | 0x1), enemy(kEnemy | kFriendly), plain(0x2);
  EXPECT_EQ(kEnemy, manager->msnGetObjectSide(&enemy)) << "ENEMY wins over FRIENDLY";
  EXPECT_EQ(kFriendly, manager->msnGetObjectSide(&friendly));
  EXPECT_EQ(kNeutral, manager->msnGetObjectSide(&plain));
  EXPECT_EQ(kNeutral, manager->msnGetObjectSide(nullptr));
  // The mask, unlike the side, comes back with the neutral bit joined. Comparing kFriendly with it
  // therefore gives 2, not 1, so the two answers can't be swapped for each other.
  EXPECT_EQ(kFriendly | kNeutral, manager->msnGetObjectSideMask(&friendly));
  EXPECT_EQ(kFriendly, manager->msnGetObjectOpposingSide(&enemy));
  // The opposing side is friendly when the enemy bit is set and enemy otherwise. A null object
  // counts as neutral, so it falls in the second group, as does a side of 0.
  EXPECT_EQ(kEnemy, manager->msnGetObjectOpposingSide(nullptr));
  EXPECT_EQ(kFriendly, manager->msnGetOpposingSide(kEnemy | kNeutral));
  EXPECT_EQ(kEnemy, manager->msnGetOpposingSide(0));
  EXPECT_EQ(0, manager->msnGetRelation(&friendly, &enemy));
  EXPECT_EQ(2, manager->msnGetRelation(&friendly, nullptr)) << "a missing object";
  EXPECT_EQ(2, manager->msnGetRelationById(1, 2)) << "ids the object manager does not know";
  EXPECT_EQ(2, manager->msnGetRelationToPlayer(nullptr));
}

TEST_F(SideTest, StatusEntriesOutOfRangeAnswerTheirNoneValues) {
  EXPECT_EQ(2, manager->msnGetFlightStatus(0)) << "no entries before the mission starts";
  MissionStatusClass* status = nullptr;
  manager->msnGetMissionStatus(&status);
  ASSERT_EQ(&manager->Status(), status);
  // The entries live on this test's stack and are lent to the manager's status. They must be
  // detached again before the function returns, or the manager would keep a dangling pointer into
  // TearDown.
  MissionStatusEntry entries[2] = {};
  entries[1].m_StartMembers = 2;
  entries[1].m_MemberIds[1] = 77;
  status->m_Entries = entries;
  status->m_EntryCount = 2;
  // The arguments are the entry's index, its status and its value. Index 2 in the next call equals
  // the entry count, so it is one past the end and that write must be dropped.
  manager->msnSetFlightStatus(1, 1, 40);
  manager->msnSetFlightStatus(2, 2, 90);
  EXPECT_EQ(1, manager->msnGetFlightStatus(1));
  EXPECT_EQ(40, entries[1].m_Value);
  EXPECT_EQ(2, manager->msnGetFlightStatus(2));
  EXPECT_EQ(0, entries[0].m_Status);
  EXPECT_EQ(1, manager->msnIsFlightMember(77, 1));
  EXPECT_EQ(0, manager->msnIsFlightMember(77, 0));
  // An id of -1 means no object and is a member of no flight.
  EXPECT_EQ(0, manager->msnIsFlightMember(-1, 1));
  status->m_Entries = nullptr;
  status->m_EntryCount = 0;
}

TEST_F(SideTest, TheReferencePointGivesRangeAndBearingFromNorth) {
  float range = -1, bearing = -1;
  Position2Class p{10, 20};
  EXPECT_EQ(0, manager->msnGetReferencePointRangeBearing(&p, &range, &bearing)) << "no point set";
  EXPECT_EQ(0, manager->msnGetReferencePoint(&p));
  Position2Class origin{100, 100};
  // Until this call the range query answers 0 and there is no origin to measure from.
  manager->msnSetReferencePoint(&origin);
  struct Case {
    double x, y;
    float range, bearing;
  };
  // North is +y and east is +x, so the bearing grows clockwise. From (100, 100) the point (500,
  // 100) lies 400 m due east: range 400, bearing pi/2. The point (100, -200) lies 300 m due south,
  // which gives pi.
  for (Case c : {Case{100, 400, 300, 0}, Case{500, 100, 400, static_cast<float>(M_PI / 2)},
                 Case{100, -200, 300, static_cast<float>(M_PI)}}) {
    Position2Class at{c.x, c.y};
    ASSERT_EQ(1, manager->msnGetReferencePointRangeBearing(&at, &range, &bearing));
    EXPECT_FLOAT_EQ(c.range, range);
    EXPECT_NEAR(c.bearing, bearing, 1e-6);
  }
  Position2Class copy{};
  EXPECT_EQ(1, manager->msnGetReferencePoint(&copy));
  EXPECT_DOUBLE_EQ(100, copy.y);
  EXPECT_EQ(0, manager->msnGetReferencePoint(nullptr));
}

TEST_F(SideTest, TheNextScreenKeepsAtMost260Characters) {
  // The name is cut twice: to 259 characters and a terminator when it is stored, then to the
  // caller's buffer when it is read. A buffer of 4 gets three characters and its terminator.
  std::string longName(400, 'x');
  manager->msnSetNextScreen(longName.c_str());
  char buffer[512];
  manager->msnGetNextScreen(buffer, sizeof buffer);
  EXPECT_EQ(259u, std::string(buffer).size());
  char small[4];
  manager->msnGetNextScreen(small, sizeof small);
  EXPECT_STREQ("xxx", small);
}

TEST_F(SideTest, TheRowsOfLaterWorkAnswerNone) {
  // Filled beforehand so that the pilot name call below can be seen to leave the caller's buffer
  // untouched when there is no such pilot.
  char text[16] = "unchanged";
  // With no mission, an index or count comes back as -1, a formation counts as size 1, an unknown
  // nation is neutral and so compares as 2 with kFriendly.
  EXPECT_EQ(-1, manager->msnAddEventLogEntry(nullptr));
  EXPECT_EQ(-1, manager->msnGetObjectiveTarget(0, 0));
  EXPECT_EQ(-1, manager->msnFindTargetAt(nullptr, 0));
  EXPECT_EQ(-1, manager->msnCountTargetsOfType(0, 0xF));
  EXPECT_EQ(-1, manager->msnFindFormation("Pair"));
  EXPECT_EQ(1, manager->msnGetFormationSize(3, 1));
  EXPECT_EQ(kNeutral, manager->msnGetNationSide("BLUE"));
  EXPECT_EQ(2, manager->msnCompareNationSide("BLUE", kFriendly));
  EXPECT_FLOAT_EQ(-1.0f, manager->msnGetRunwayHeadingAt(nullptr));
  manager->msnGetPilotShortName(0, 0, text, sizeof text);
  EXPECT_STREQ("unchanged", text);
  // Without a mission the loadout screen finds no flight to fill, but is lent all the same.
  ScreenHandlerClass* handler = nullptr;
  EXPECT_EQ(0, manager->msnOpenLoadout(&handler));
  EXPECT_NE(nullptr, handler);
  manager->msnCloseLoadout();
  EXPECT_STREQ("", manager->msnGetPlayerLoadingScreenPath()) << "no mission, no aircraft type";
}

// A skill object that counts its deletions; a roster pilot answers 1 to IsPilot.
class CountedPilot : public PilotSkillClass {
 public:
  // The counter belongs to the test and is raised in the destructor, so it must outlive each pilot
  // built on it.
  CountedPilot(int* deleted, int isPilot) : m_Deleted(deleted), m_IsPilot(isPilot) {}
  ~CountedPilot() override { ++*m_Deleted; }
  int IsPilot() override { return m_IsPilot; }

 private:
  int* m_Deleted;
  int m_IsPilot;
};

TEST_F(SideTest, CleanUpAndResetDeleteOnlyTheFlightsOwnSkillObjectsAndOnlyOnce) {
  int deleted = 0;
  auto* flight = new AircraftMissionClass;
  manager->InitAircraftMission(flight);
  auto* roster = new CountedPilot(&deleted, 1);
  flight->m_Pilots[0] = new CountedPilot(&deleted, 0);
  flight->m_Pilots[1] = roster;
  // The flag says that the flight has created pilots, but it doesn't make each slot the flight's
  // own: the pilot that answers 1 to IsPilot must still be spared.
  flight->m_Flags |= FLIGHT_PILOTS_CREATED;
  // From here the manager owns the flight, so the test doesn't delete it.
  manager->Data().m_Flights.Append(flight);
  auto* group = new GroundMissionClass{};
  // Slot 3 is filled alone, so the clean-up has to look past empty slots instead of stopping at
  // the first one.
  group->m_Pilots[3] = new CountedPilot(&deleted, 0);
  group->m_Flags |= GROUP_PILOTS_CREATED;
  manager->Data().m_GroundGroups.Append(group);

  manager->msnCleanupMission();
  EXPECT_EQ(2, deleted) << "the two skill objects; the roster pilot stays the roster's";
  EXPECT_EQ(nullptr, flight->m_Pilots[0]);
  EXPECT_EQ(nullptr, flight->m_Pilots[1]) << "no pointer is kept to a pilot the flight does not own";
  EXPECT_FALSE(flight->m_Flags & FLIGHT_PILOTS_CREATED);
  // The clean-up also tells the object manager that there is no player any more, with the id -1.
  EXPECT_EQ(-1, obj.playerIds.back());
  EXPECT_EQ(1, aircraftTypes.released);

  // The reset meets the same flight and group again. The count stays at 2 because the clean-up has
  // already cleared their pilots.
  manager->ResetMission();
  EXPECT_EQ(2, deleted) << "nothing is deleted twice";
  EXPECT_EQ(0, manager->Data().m_Flights.GetCount());
  // The test made the roster pilot and remains its owner. It goes last, after the counts have been
  // checked.
  delete roster;
}

TEST_F(SideTest, DestroyNeverFreesTheStaticManager) {
  // The fixture holds this manager in a unique_ptr, so a real free here would lead to a second one
  // in TearDown. The call hands back the same pointer instead.
  EXPECT_EQ(manager.get(), manager->msnDestroy(1));
  EXPECT_TRUE(Logged("...the mission manager is static; it is not freed."));
  EXPECT_EQ(1, manager->msnCanPause()) << "still a live object";
}

TEST_F(SideTest, PreparingResetsForAGeneratedMissionWithTheSeedOfTheEnvironment) {
  setenv("KESH_RANDOM_SEED", "1234", 1);
  // A null name asks for a generated mission. The random base is read at once, because the second
  // preparation below draws it again.
  manager->msnPrepareMission(nullptr);
  int first = manager->GetRandomBase();
  core.random.rndSetSeed(1234);
  // The base is ten times the whole part of a draw below 10: a draw of 7.3 would give 70. It is
  // therefore a multiple of ten.
  int expected = 10 * static_cast<int>(core.random.rndGetFloat(10.0f));
  // The generator has moved on since it was seeded, so an equal base this time shows that each
  // preparation applies the seed anew.
  manager->msnPrepareMission(nullptr);
  // The environment is shared by the whole test process, so the seed must not remain for later
  // tests.
  unsetenv("KESH_RANDOM_SEED");
  EXPECT_EQ(expected, first);
  EXPECT_EQ(first, manager->GetRandomBase());
  EXPECT_EQ(0, first % 10);
  EXPECT_EQ(1, manager->Data().m_Generated);
  EXPECT_EQ(1, manager->Data().m_AdjustBaseWaypoint);
  EXPECT_EQ(1, manager->Data().m_AdjustStartPosition);
  EXPECT_EQ(-1, manager->Data().m_FacFlight);
  EXPECT_EQ(0, manager->msnStartMission()) << "a prepared mission without flights has nothing to start";
}

TEST(PilotSkill, ValuesAndLevelsStayInTheirRanges) {
  PilotSkillClass skill;
  // Values are held within 0 to 100 and levels within 0 to 4. The levels here fit steps of 20
  // points: 50 is level 2, 70 is level 3, and 100 stays at 4.
  skill.SetSkillValue(130);
  EXPECT_EQ(100, skill.GetSkillValue());
  EXPECT_EQ(4, skill.GetSkillLevel());
  skill.ChangeSkillLevel(2);
  EXPECT_EQ(4, skill.GetSkillLevel()) << "already at the top";
  skill.SetSkillValue(-5);
  EXPECT_EQ(0, skill.GetSkillValue());
  EXPECT_EQ(0, skill.GetSkillLevel());
  skill.SetSkillValue(50);
  skill.SetMoraleA(85);
  skill.SetMoraleB(10);
  // Direction 2 goes up one level and adds 20 to the skill value and to both morales: 50 becomes
  // 70 and 10 becomes 30, while 85 is capped at 100. Direction 0 takes the 20 off again.
  skill.ChangeSkillLevel(2);
  EXPECT_EQ(3, skill.GetSkillLevel());
  EXPECT_EQ(70, skill.GetSkillValue());
  EXPECT_EQ(100, skill.GetMoraleA()) << "80 or more becomes 100";
  EXPECT_EQ(30, skill.GetMoraleB());
  skill.ChangeSkillLevel(0);
  EXPECT_EQ(50, skill.GetSkillValue());
  EXPECT_EQ(10, skill.GetMoraleB()) << "back down by 20";
  skill.ChangeSkillLevel(1);
  EXPECT_EQ(2, skill.GetSkillLevel()) << "other directions change nothing";
  // The controller reads the think period and the level through the creator data.
  ObjectCreatorDataClass* data = &skill;
  // Read through the base class pointer, level 2 gives a think period of 3 seconds.
  EXPECT_FLOAT_EQ(3.0f, data->GetThinkPeriod());
  EXPECT_EQ(2, data->GetDataValue());
}

}  // namespace
