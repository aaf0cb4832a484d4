// The single mission flown on the sample world: a generated sweep started by the real Entityhub
// with Jetbody and the formation modules. The start paints the pilot's career air kills (a .plt
// written by Python's struct); the skip rule refuses near an enemy, near the ground, at an open
// objective and on the way down to land; the hangar button of the debrief puts back the targets
// as they stood at the start.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "CareerFile.h"
#include "DebriefSolosortie.h"
#include "IniFile.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "MissionWorld.h"
#include "RecordingMnu.h"
#include "SampleWorldTest.h"
#include "SolosortieControl.h"
#include "TestTemp.h"
#include "interfaces/aircraft.h"
#include "interfaces/msg.h"
#include "interfaces/obj.h"

namespace {

// The message window's lines; the skip refusals give their text through "%s".
class SkipMessages final : public NullMSG {
 public:
  void msgAddMessage(const char* format, ...) override {
    va_list args;
    va_start(args, format);
    lines.emplace_back(std::string(format) == "%s" ? va_arg(args, const char*) : format);
    va_end(args);
  }
  std::vector<std::string> lines;
};

class RunSolosortie : public SolosortieControlClass {
 public:
  using SolosortieControlClass::GetEntry;
};

class SortieRunTest : public SampleWorldTest<RunSolosortie> {
 protected:
  void SetUp() override {
    StartWorld();
    if (HasFatalFailure()) return;
    // The formation modules before the manager: its init looks their classes up.
    missiontest::writeFile(dir.File("FormationList.ini"),
                           "[ObjectList]\r\nModule000=Echelon.dll\r\nModule001=Marchline.dll\r\n"
                           "Group000=EchelonGroup\r\nGroup001=MarchlineGroup\r\n");
    obj->objLoadObjectList(dir.File("FormationList.ini").c_str());
    manager = std::make_unique<RunSolosortie>();
    manager->msnInit();
    core.interfaces.ifmRegisterInterface("MSG", static_cast<MSGInterface*>(&msg), nullptr);
    core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(manager.get()), nullptr);
  }
  void TearDown() override {
    if (manager && started) End();
    core.interfaces.ifmUnregisterInterface("MSN");
    core.interfaces.ifmUnregisterInterface("MSG");
    SampleWorldTest::TearDown();
  }
  // A sweep of the sample jet from a fixed seed, started as the flight phase starts it. With a
  // height the player's flight starts in the air over kX,kY that high above the ground (as a
  // loaded mission's flight, not moved along its route), and the enemy flight that much east.
  void PrepareAndStart(unsigned seed, double height = -1, double enemyEast = 0) {
    if (started) End();
    ModeParameterBlock b{};
    b.m_Header.m_MissionType = MISSION_SWEEP;
    strCopy(b.m_Header.m_AircraftType, "Tiira", sizeof b.m_Header.m_AircraftType);
    strCopy(b.m_Header.m_MissionMap, "Harjuranta", sizeof b.m_Header.m_MissionMap);
    b.m_Header.m_StartDate.m_Year = 1972;
    b.m_Header.m_PlayerNationId = -1;
    setenv("KESH_RANDOM_SEED", std::to_string(seed).c_str(), 1);
    manager->msnPrepareMission(&b);
    unsetenv("KESH_RANDOM_SEED");
    ASSERT_EQ(1, manager->HasValidMission()) << Log();
    if (height >= 0) {
      MissionDataClass& d = manager->Data();
      d.m_Generated = d.m_AdjustStartPosition = 0;
      const PositionClass at{kX, kY, ter->terGetHeight(kX, kY) + height};
      for (int n = 0; AircraftMissionClass* f = manager->GetAircraftMission(n); ++n) {
        const bool hostile = manager->msnCompareSides(f->m_Alignment, manager->msnGetPlayerSide()) == 0;
        if (n != d.m_PlayerFlight && !hostile) continue;
        f->m_Flags &= ~(FLIGHT_START_ON_GROUND | FLIGHT_START_PARKED | FLIGHT_PARKED);
        f->m_RandomChance = 100;
        f->m_Position = n == d.m_PlayerFlight ? at : PositionClass{at.x + enemyEast, at.y, at.z + 1000};
      }
    }
    obj->objBeginFlight();
    ASSERT_EQ(1, manager->msnStartMission()) << Log();
    started = true;
    manager->msnBeginMission();
    // Every aircraft awake, as the enemy's are once the flight nears them.
    MissionStatusClass& s = manager->Status();
    for (int e = 0; e < s.m_EntryCount; ++e)
      for (int i = 0; i < s.m_Entries[e].m_StartMembers && i < MISSION_ENTRY_MEMBERS; ++i)
        if (BaseObjectClass* o = obj->objGetObject(s.m_Entries[e].m_MemberIds[i]))
          o->SetFlags((o->GetFlags() | g_Mission.flags.awake) & ~g_Mission.flags.asleep);
  }
  void End() {
    manager->msnEndMission();
    manager->msnCleanupMission();
    obj->objEndFlight();
    started = false;
  }
  MissionStatusEntry* PlayerEntry() { return manager->GetEntry(manager->Data().m_PlayerFlight); }
  int PlayerId() { return PlayerEntry()->m_MemberIds[manager->Data().m_PlayerPosition]; }
  // The skip rule's answer and the message it showed ("" for none).
  std::pair<int, std::string> Skip() {
    msg.lines.clear();
    const int answer = manager->msnCanSkipToNext();
    return {answer, msg.lines.empty() ? "" : msg.lines.back()};
  }

  static constexpr double kX = 26000, kY = 26000;
  SkipMessages msg;
  bool started = false;
};

TEST_F(SortieRunTest, TheStartPaintsTheCareerAirKillsOfAPilotFileWrittenByPythonsStruct) {
  mmg.pilotList = dir.File("PilotData/PilotList.ini");
  missiontest::writeFile(mmg.pilotList,
                         "[CurrentPilot]\r\nPilotID=7\r\n[Pilot001]\r\nPilotID=7\r\nFilename=Ace.plt\r\n");
  ASSERT_EQ(0, writeCareerFileWithPython(KESH_PYTHON, dir.File("PilotData/Ace.plt"), "Aho", 12, 30, 17, 4));
  PrepareAndStart(5);
  AircraftMissionClass* player = manager->GetAircraftMission(manager->Data().m_PlayerFlight);
  ASSERT_TRUE(player);
  EXPECT_EQ(17, player->m_Aircraft[manager->Data().m_PlayerPosition].textureKey[3]);
  EXPECT_NE(-1, PlayerId()) << "the player's aircraft was made\n" << Log();
}

// The skip rule in its order: an enemy 11 km off (inside the default 12 km), then 152 m over
// the ground (below 500 ft), then the open objective, then the landing waypoints; a plain
// waypoint past them all may be skipped, and without the player's aircraft nothing may.
TEST_F(SortieRunTest, TheSkipIsRefusedNearTheEnemyNearTheGroundAtTheObjectiveAndOnFinal) {
  struct {
    double height, enemyEast;
    int answer;
    const char* text;
  } starts[] = {{3000, 11000, 0, "TXT_FLT_NS_ENEMY_NEAR"}, {3000, 12500, 1, ""},
                {152, 30000, 0, "TXT_FLT_NS_CLOSE_GROUND"}, {140, 30000, 0, "TXT_FLT_NS_CLOSE_GROUND"},
                {160, 30000, 1, ""}};
  for (const auto& c : starts) {
    PrepareAndStart(5, c.height, c.enemyEast);
    if (HasFatalFailure()) return;
    const std::string what = std::to_string(c.height) + " m up, enemy " + std::to_string(c.enemyEast) + " m east";
    ASSERT_NE(-1, PlayerId()) << what;
    auto* info = msnObjectInterface<ObjectInfoClass>(PlayerId(), OBJECT_KIND_INFO);
    ASSERT_TRUE(info);
    if (c.height < 500) {
      EXPECT_NEAR(c.height, info->GetValue(ACFT_VALUE_HEIGHT_ABOVE_GROUND), 0.01) << what;
    }
    // A plain leg of the route: no waypoint rule applies.
    AircraftMissionClass* flight = manager->GetAircraftMission(manager->Data().m_PlayerFlight);
    int plain = -1;
    for (int i = 0; i < flight->m_WaypointCount && plain < 0; ++i) {
      const MissionWaypointClass& w = flight->m_Waypoints[i];
      if (!(w.m_Flags & WAYPOINT_OBJECTIVE) && w.m_Type != WP_LAND_LINEUP && w.m_Type != WP_LAND_TOUCHDOWN) plain = i;
    }
    ASSERT_GE(plain, 0);
    auto* orders = msnObjectInterface<ObjectOrdersClass>(PlayerEntry()->m_GroupId, OBJECT_KIND_ORDERS);
    ASSERT_TRUE(orders);
    orders->SetCurrentWaypoint(plain);
    EXPECT_EQ((std::pair<int, std::string>{c.answer, c.text}), Skip()) << what;
  }

  // High and alone: the waypoints decide.
  PrepareAndStart(5, 3000, 40000);
  AircraftMissionClass* flight = manager->GetAircraftMission(manager->Data().m_PlayerFlight);
  auto* orders = msnObjectInterface<ObjectOrdersClass>(PlayerEntry()->m_GroupId, OBJECT_KIND_ORDERS);
  ASSERT_TRUE(orders);
  int objective = -1, lineup = -1, touchdown = -1;
  for (int i = 0; i < flight->m_WaypointCount; ++i) {
    const MissionWaypointClass& w = flight->m_Waypoints[i];
    if (objective < 0 && (w.m_Flags & WAYPOINT_OBJECTIVE)) objective = i;
    if (w.m_Type == WP_LAND_LINEUP) lineup = i;
    if (w.m_Type == WP_LAND_TOUCHDOWN) touchdown = i;
  }
  ASSERT_GE(objective, 0);
  ASSERT_GE(lineup, 0);
  ASSERT_GE(touchdown, 0);
  struct {
    int waypoint, status, answer;
    const char* text;
  } waypoints[] = {{objective, 0, 0, "TXT_FLT_NS_OBJECTIVE"}, {objective, 1, 1, ""},
                   {lineup, 0, 0, "TXT_FLT_NS_HOME"},         {touchdown, 2, 0, "TXT_FLT_NS_HOME"}};
  for (const auto& w : waypoints) {
    orders->SetCurrentWaypoint(w.waypoint);
    ASSERT_EQ(w.waypoint, orders->GetCurrentWaypoint());
    PlayerEntry()->m_Status = static_cast<int16_t>(w.status);
    EXPECT_EQ((std::pair<int, std::string>{w.answer, w.text}), Skip()) << "waypoint " << w.waypoint << " status "
                                                                         << w.status;
  }
  PlayerEntry()->m_Status = 0;

  // Without the player's aircraft: no skip, and nothing said.
  obj->objGetObject(PlayerId())->SetActive(0);
  EXPECT_EQ((std::pair<int, std::string>{0, ""}), Skip());
  obj->objGetObject(PlayerId())->SetActive(1);
}

// The debrief's hangar button: the targets destroyed during the flight stand again.
TEST_F(SortieRunTest, TheHangarButtonPutsBackTheTargetsAsTheyStoodAtTheStart) {
  PrepareAndStart(5);
  MissionWorldClass& world = manager->World();
  const int field = world.FindTargetAreaByName("Harjuranta Field");
  ASSERT_GE(field, 0);
  TargetAreaClass* area = world.GetTargetArea(field);
  ASSERT_GE(area->GetTargetCount(), 2);
  const int16_t before = area->GetTarget(1)->m_Damage;
  area->GetTarget(1)->m_Damage = 100;
  manager->msnEndMission();
  screentest::RecordingMnu mnu;
  IniFileClass screen("", 0, 1, 4096);
  screen.SetString("Navigation", "Baypage", "Baypage");
  mnu.ini = &screen;
  mnu.AddControl(4);
  core.interfaces.ifmRegisterInterface("MNU", static_cast<MNUInterface*>(&mnu), nullptr);
  {
    DebriefSolosortieClass debrief(manager.get());
    ASSERT_EQ(1, debrief.InitMenuCode());
    mnu.activated = 4;
    const DeviceEventClass release{3, 1, 0, 0};
    EXPECT_EQ(1, debrief.InputEvent(&release));
    debrief.ExitMenuCode();
  }
  core.interfaces.ifmUnregisterInterface("MNU");
  EXPECT_EQ(before, world.GetTargetArea(field)->GetTarget(1)->m_Damage);
}

}  // namespace
