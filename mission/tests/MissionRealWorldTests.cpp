// The sample mission and Harjuranta's target files read with the real object manager
// (Entityhub with Jetbody and Landunit, their type lists read from the sample data) and the
// real terrain engine (Landscape) on a copy of the run tree's terrain folder, so writes land in
// the test's own folder. Mission manager folders, text and sound are fakes of this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

#include "CoreAccess.h"
#include "MissionControl.h"
#include "MissionTestSupport.h"
#include "MissionWords.h"
#include "Objectives.h"
#include "PilotRecord.h"
#include "SampleWorld.h"
#include "TestbodyProbe.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/pts.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"
#include "interfaces/weapons.h"

namespace {

namespace fs = std::filesystem;
using missiontest::FakeMMG;

// The particle system's effects by name, each one started recorded with where it starts.
class RecordingPTS final : public NullPTS {
 public:
  int ptsGetEffectId(const char* name) override {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    names.emplace_back(name);
    return static_cast<int>(names.size()) - 1;
  }
  void ptsCreateEffect(int* handle, int id, const ParticleEffectParams* p, float) override {
    started.push_back({id < 0 ? std::string() : names[static_cast<size_t>(id)], p->position[0], p->position[1]});
    if (handle) *handle = static_cast<int>(started.size());
  }
  struct Effect {
    std::string name;
    double x, y;
  };
  std::vector<std::string> names;
  std::vector<Effect> started;
};

class RealWorldTest : public ::testing::Test, protected SampleWorld {
 protected:
  RealWorldTest() : SampleWorld("missionworld") {}
  void SetUp() override { StartWorld({{"PTS", static_cast<PTSInterface*>(&pts)}}); }
  void TearDown() override {
    if (manager) manager->msnExit();
    manager.reset();
    StopWorld();
  }
  MissionControlClass& Start() {
    manager = std::make_unique<MissionControlClass>();
    manager->msnInit();
    return *manager;
  }
  JetbodyTypeListClass* AircraftTypes() {
    void* list = nullptr;
    obj->objGetTypeList(obj->objGetClassID("Jetbody"), &list);
    return static_cast<JetbodyTypeListClass*>(list);
  }
  LandunitTypeListClass* GroundTypes() {
    void* list = nullptr;
    obj->objGetTypeList(obj->objGetClassID("Landunit"), &list);
    return static_cast<LandunitTypeListClass*>(list);
  }
  std::string TargetFile() const { return dir.File("Terrain/Harjuranta/HarjurantaTargets.ini"); }

  RecordingPTS pts;
  std::unique_ptr<MissionControlClass> manager;
};

TEST_F(RealWorldTest, TheTestMissionLoadsWithTheModulesTypesAndTheTerrainsTargets) {
  MissionControlClass& m = Start();
  ASSERT_NE(nullptr, AircraftTypes());
  ASSERT_NE(nullptr, GroundTypes());
  const int tiira = AircraftTypes()->FindIndex("Tiira");
  const int gun = GroundTypes()->FindIndex("Konetykki");
  ASSERT_GE(tiira, 0);
  ASSERT_GE(gun, 0);

  m.msnLoadMission("Test");
  ASSERT_EQ(1, m.HasValidMission());
  MissionDataClass& data = m.Data();
  EXPECT_EQ(1, data.m_Header.m_Mode);
  EXPECT_STREQ("HARJURANTA", data.m_Header.m_MissionMap);
  EXPECT_EQ(tiira, data.m_AircraftType);
  ASSERT_EQ(2, data.m_Flights.GetCount());
  // The type's own INI names its loadout file; the sweep takes the section that is its default.
  const char* loadouts = AircraftTypes()->GetLoadoutFilePath(tiira);
  ASSERT_NE(nullptr, loadouts);
  EXPECT_NE(std::string::npos, std::string(loadouts).find("TiiraLoadout.ini")) << loadouts;
  // AirToAir, the file's first section, names the sweep among its DefaultFor types: a Dart on
  // each wing and the drop tank on the centre. BLUE has no Dart before 1975, so the load arms
  // both pairs with RED's Neula (exported from 1965, RED's own for the enemy pair) of the same
  // class; the tank stays.
  const AircraftMissionClass* sweep = m.GetAircraftMission(0);
  EXPECT_EQ(0, sweep->m_LoadoutSection);
  void* weapons = nullptr;
  obj->objGetTypeList(obj->objGetClassID("Rocketunit"), &weapons);
  ASSERT_NE(nullptr, weapons);
  auto* list = static_cast<RocketunitTypeListClass*>(weapons);
  const int neula = list->FindIndex("Neula"), tank = list->FindIndex("Lisatankki");
  ASSERT_GE(list->FindIndex("Dart"), 0);
  ASSERT_TRUE(neula >= 0 && tank >= 0);
  for (int f = 0; f < 2; ++f) {
    const AircraftMissionClass* flight = m.GetAircraftMission(f);
    for (int a = 0; a < 2; ++a) {
      const MissionAircraftEntry& e = flight->m_Aircraft[a];
      for (int s : {0, 2}) {
        EXPECT_EQ(neula, e.GetStation(s).m_WeaponType) << f << " " << a << " " << s;
        EXPECT_EQ(1, e.GetStation(s).m_Quantity) << f << " " << a << " " << s;
      }
      EXPECT_EQ(tank, e.GetStation(1).m_WeaponType) << f << " " << a;
    }
  }
  // The player's weapon list holds what the pair carries: four Neulas and its tanks.
  int neulas = 0;
  for (int more = data.m_PlayerWeapons.First(); more; more = data.m_PlayerWeapons.Next())
    if (auto* p = static_cast<PlayerWeaponStock*>(data.m_PlayerWeapons.GetCurrent()); p && p->m_WeaponType == neula)
      neulas += p->m_Quantity;
  EXPECT_EQ(4, neulas);
  for (int f = 0; f < 2; ++f) {
    AircraftMissionClass* flight = m.GetAircraftMission(f);
    EXPECT_EQ(tiira, flight->m_AircraftType) << f;
    EXPECT_EQ(2, flight->m_Size);
    // Each aircraft's creation record names the module's type.
    EXPECT_EQ(tiira, flight->m_Aircraft[0].typeIndex);
    EXPECT_EQ(tiira, flight->m_Aircraft[1].typeIndex);
  }
  ASSERT_EQ(1, data.m_GroundGroups.GetCount());
  GroundMissionClass* guns = m.GetGroundMission(0);
  EXPECT_EQ(gun, guns->m_GroundType);
  EXPECT_EQ(0, guns->m_Flags & GROUP_MOBILE);

  // The terrain's files, named by the real terrain engine's information.
  MissionWorldClass& w = m.World();
  EXPECT_EQ(15, w.GetTargetAreaCount());
  EXPECT_EQ(26, w.GetTargetCount());
  ASSERT_EQ(2, w.GetAirfieldCount()) << "Harjuranta Field and RED's Itaranta Field";
  EXPECT_NEAR(M_PI / 2, w.GetAirfield(0)->m_ReferenceHeading, 1e-4);
  // The anti-aircraft target stands for the ground module's gun.
  TargetTypeClass* aaa = w.FindTargetType("AAA");
  ASSERT_NE(nullptr, aaa);
  EXPECT_EQ(gun, aaa->m_GroundType);
  EXPECT_NE(0, aaa->m_Flags & TARGET_TYPE_GROUND_OBJECT);
  EXPECT_EQ(-1, w.FindTargetType("Hangar")->m_GroundType);
}

// The sample mission's summary from the sample layout and the built MissionSummary.str through
// the real text manager, and its briefing fields.
TEST_F(RealWorldTest, TheSampleMissionsSummaryAndBriefingFields) {
  core.interfaces.ifmUnregisterInterface("TXT");
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Wordbank.dll"));
  MissionControlClass& m = Start();
  m.msnLoadMission("Test");
  ASSERT_EQ(1, m.HasValidMission());
  EXPECT_EQ(1, m.msnBuildMissionSummary());
  const std::string summary = m.Data().m_Summary;
  const std::regex sweep("(Fly a fighter sweep along your route\\.|Sweep the sky ahead of our strike flights\\.)  "
                         "Engage every enemy aircraft you meet\\.  "
                         "(Return to base when the sky is clear\\.|Keep your wingman with you and come home together\\.)");
  EXPECT_TRUE(std::regex_match(summary, sweep)) << summary;
  BriefingFieldsRecord r;
  m.Summary().FillBriefingFields(m.SummaryInput(), &r);
  EXPECT_STREQ("Test", r.missionName);
  EXPECT_STREQ(AircraftTypes()->GetFullName(AircraftTypes()->FindIndex("Tiira")), r.aircraftName);
  EXPECT_STREQ("HARJURANTA", r.headerTexts[1]);
  EXPECT_EQ(summary.substr(0, 259), r.headerTexts[2]);
  // Every mission type a player may fly gets its objective (the briefing's "2. MISSION"
  // paragraph too) from the sample layout: sentences, no define's name and no empty line.
  AircraftMissionClass* player = m.GetAircraftMission(m.Data().m_PlayerFlight);
  ASSERT_NE(nullptr, player);
  for (int type = 0; type < MISSION_TYPE_WORDS; ++type) {
    if (type == MISSION_SCRIPTED) continue;
    SCOPED_TRACE(msnMissionTypeWord(type));
    player->m_MissionType = type;
    player->m_MissionSubType = 0;
    m.Summary().Reset();
    m.msnBuildMissionSummary();
    const std::string text = m.Data().m_Summary;
    EXPECT_TRUE(std::regex_match(text, std::regex("[A-Z][^%]*\\.(  [A-Z][^%]*\\.)+"))) << text;
    EXPECT_EQ(std::string::npos, text.find("MSN_OBJ")) << text;
  }
  manager->msnExit();
  manager.reset();
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Wordbank.dll"));
  core.interfaces.ifmRegisterInterface("TXT", txt, nullptr);
}

TEST_F(RealWorldTest, EditsOfTheTerrainsTargetsReloadEqualAndTheBackupHoldsTheOldFile) {
  const std::string original = missiontest::readFile(TargetFile());
  ASSERT_FALSE(original.empty());
  MissionControlClass& m = Start();
  m.msnLoadMission("Test");
  MissionWorldClass& w = m.World();
  ASSERT_EQ(15, w.GetTargetAreaCount());
  TargetClass* hangar = w.GetTargetArea(0)->GetTarget(1);
  hangar->m_OffsetX += 25.0f;
  hangar->m_Heading = static_cast<float>(30 * M_PI / 180);  // the file keeps whole degrees
  const float x = hangar->m_OffsetX, y = hangar->m_OffsetY;
  w.MarkChanged();
  ASSERT_EQ(1, w.SaveTargetAreas());
  EXPECT_EQ(original, missiontest::readFile(TargetFile() + ".BAK"));

  MissionWorldClass again;
  again.LoadTerrainTargets("Harjuranta");
  ASSERT_EQ(w.GetTargetCount(), again.GetTargetCount());
  TargetClass* back = again.GetTargetArea(0)->GetTarget(1);
  EXPECT_NEAR(x, back->m_OffsetX, 0.01);
  EXPECT_NEAR(y, back->m_OffsetY, 0.01);
  EXPECT_NEAR(30 * M_PI / 180, back->m_Heading, 1e-4);
  again.FreeTargetData();
  again.ReleaseSpareBlocks();
}

TEST_F(RealWorldTest, TheSampleListsGiveTheMissionItsNationsTheaterCallsignsAndRoster) {
  MissionControlClass& m = Start();
  m.msnLoadMission("Test");
  ASSERT_EQ(1, m.HasValidMission());
  NationListClass& nations = m.Nations();
  ASSERT_EQ(3, nations.GetCount());
  const int talvora = nations.FindNationID("TALVORA"), blue = nations.FindNationID("BLUE"),
            red = nations.FindNationID("RED");
  EXPECT_EQ(blue, nations.GetRootNationID(talvora)) << "BLUE continues TALVORA";
  EXPECT_EQ(talvora, nations.GetNationIDAtDate(blue, DateClass{}.Set(1960, 1, 1)));
  EXPECT_EQ(m.msnFindFormation("Finger Four"), nations.GetNation(blue)->m_Formations[NATION_ROLE_FIGHTER]);
  EXPECT_GE(m.msnFindFormation("Column"), 0);
  // Harjuranta's theater, through the real terrain engine's file names.
  char text[64];
  m.msnGetTheaterName(text, sizeof text);
  EXPECT_STREQ("Harjuranta Coast", text);
  EXPECT_EQ(1, nations.IsLimited());
  EXPECT_EQ(1, m.msnIsNationAvailable("TALVORA")) << "the chain of a listed nation";
  EXPECT_EQ(1, m.msnIsNationAvailable("RED"));
  EXPECT_EQ(1, m.msnCompareNationSide("RED", nations.GetNation(red)->m_Side));

  AircraftMissionClass* haukka = m.GetAircraftMission(0);
  AircraftMissionClass* korppi = m.GetAircraftMission(1);
  EXPECT_EQ(blue, haukka->m_Nation);
  EXPECT_EQ(red, korppi->m_Nation);
  EXPECT_EQ(0, haukka->m_CallsignNumber) << "HAUKKA: entry 0 of BLUE's default list";
  EXPECT_EQ(0, korppi->m_CallsignNumber);
  EXPECT_EQ(blue, m.Data().m_Header.m_PlayerNationId);
  // The player's wingman is a roster pilot of BLUE with a name from BLUE's list.
  ASSERT_NE(nullptr, haukka->m_Pilots[1]);
  auto* wingman = static_cast<PilotClass*>(haukka->m_Pilots[1]);
  EXPECT_STREQ("BLUE", wingman->m_Info.service);
  EXPECT_NE('\0', wingman->m_Info.lastName[0]);
  EXPECT_EQ(23, m.Roster().GetCount());
}

// The names of the player's flight: the player's from the pilot record with its nation's rank
// names (BLUE's rank 2 is Captain, Capt), the wingman's from the roster; nothing for another
// flight or without a pilot record.
TEST_F(RealWorldTest, ThePlayersFlightNamesItsPilotsFromTheRecordAndTheRoster) {
  MissionControlClass& m = Start();
  m.msnLoadMission("Test");
  ASSERT_EQ(1, m.HasValidMission());
  ASSERT_EQ(0, m.Data().m_PlayerFlight);
  ASSERT_EQ(0, m.Data().m_PlayerPosition);
  char name[64] = "unchanged";
  m.msnGetPilotFullName(0, 0, name, sizeof name);
  EXPECT_STREQ("unchanged", name) << "no pilot record";

  missiontest::writeFile(mmg.pilots + "/Pilots.ini", "[CurrentPilot]\nPilotID=7\n[Pilot001]\nPilotID=7\nFilename=aaro\n");
  mmg.pilotList = mmg.pilots + "/Pilots.ini";
  PilotRecordClass record;
  strCopy(record.m_FirstName, "Aaro", sizeof record.m_FirstName);
  strCopy(record.m_LastName, "Virtanen", sizeof record.m_LastName);
  strCopy(record.m_Service, "BLUE", sizeof record.m_Service);
  record.m_Rank = 2;
  ASSERT_EQ(1, pltSaveRecord(&record));
  struct Case {
    int flight, member;
    bool full;
    std::string name;
  } cases[] = {{0, 0, true, "Captain Aaro Virtanen"}, {0, 0, false, "Capt Virtanen"}, {1, 0, true, "unchanged"},
               {1, 1, false, "unchanged"}, {-1, 0, true, "unchanged"}};
  for (const Case& c : cases) {
    strCopy(name, "unchanged", sizeof name);
    if (c.full)
      m.msnGetPilotFullName(c.flight, c.member, name, sizeof name);
    else
      m.msnGetPilotShortName(c.flight, c.member, name, sizeof name);
    EXPECT_EQ(c.name, name) << c.flight << " " << c.member;
  }
  char roster[64] = "";
  m.Roster().GetPilotName(1, roster, sizeof roster);
  ASSERT_NE('\0', roster[0]);
  m.msnGetPilotShortName(0, 1, name, sizeof name);
  EXPECT_STREQ(roster, name) << "the wingman, as the roster names him";
  BriefingFieldsRecord fields;
  m.Summary().FillBriefingFields(m.SummaryInput(), &fields);
  EXPECT_STREQ("Captain Aaro Virtanen", fields.pilotName);
  mmg.list.reset();
}

}  // namespace

// The sample mission flown by the real object manager with the formation modules (Echelon and
// Marchline) making the real Jetbody and Landunit objects.
class RealMissionRunTest : public RealWorldTest {
 protected:
  void SetUp() override {
    RealWorldTest::SetUp();
    missiontest::writeFile(dir.File("FormationList.ini"),
                           "[ObjectList]\r\nModule000=Echelon.dll\r\nModule001=Marchline.dll\r\n"
                           "Group000=EchelonGroup\r\nGroup001=MarchlineGroup\r\n");
    obj->objLoadObjectList(dir.File("FormationList.ini").c_str());
    Start();
    core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(manager.get()), nullptr);
  }
  void TearDown() override {
    core.interfaces.ifmUnregisterInterface("MSN");
    RealWorldTest::TearDown();
  }
  // Loads, starts and flies the mission for the given seconds, then ends it.
  void Fly(float seconds) {
    manager->msnLoadMission("Test");
    ASSERT_EQ(1, manager->HasValidMission());
    obj->objBeginFlight();
    ASSERT_EQ(1, manager->msnStartMission());
    manager->msnBeginMission();
    const float dt = 0.1f;
    for (float t = 0; t < seconds; t += dt) {
      obj->objUpdateObjects(dt);
      manager->msnUpdate(dt);
    }
    manager->msnEndMission();
  }
  void Land() {
    manager->msnCleanupMission();
    obj->objEndFlight();
  }
};

TEST_F(RealMissionRunTest, TheTestMissionFliesItsScriptOnceAndScoresAsItsLogSays) {
  Fly(600);
  MissionStatusClass& s = manager->Status();
  ASSERT_EQ(3, s.m_EntryCount);
  for (int e = 0; e < 3; ++e) {
    MissionStatusEntry& entry = s.m_Entries[e];
    ASSERT_NE(-1, entry.m_GroupId) << e;
    EXPECT_EQ(2, entry.m_StartMembers) << e;
    ASSERT_NE(nullptr, entry.m_Objective) << e;
    // The aircraft are made and still there (the guns' units need the graphics engine).
    for (int i = 0; i < 2 && e < 2; ++i) EXPECT_NE(nullptr, obj->objGetObject(entry.m_MemberIds[i])) << e << " " << i;
  }
  EXPECT_EQ(2, s.m_Entries[0].m_Objective->GetKind()) << "the player's SWEEP";
  EXPECT_EQ(2, s.m_Entries[1].m_Objective->GetKind()) << "the enemy CAP";
  EXPECT_EQ(1, s.m_Entries[2].m_Objective->GetKind()) << "the depot's guns survive";
  // Every event of the script fired, once.
  const MissionScriptClass& script = manager->Script();
  ASSERT_EQ(5, script.GetEventCount());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(1, script.GetEvent(i)->done) << "event " << i;
  EXPECT_EQ(1, manager->msnGetMissionStatusCode());
  EXPECT_EQ(1, s.m_Entries[0].m_Status) << "the script's AirMission 1 SetMissionStatus 1";
  EXPECT_EQ(2, s.m_Entries[1].m_Status);

  // The test's own reckoning: the player's rating from the entry and the control file's
  // modifiers, the kills from the log, the script's 150.
  const MissionStatusEntry& player = s.m_Entries[0];
  int loss = 100 - player.m_LiveMembers * 100 / player.m_StartMembers;
  int base = s.m_OutstandingRating < player.m_Value && loss < s.m_OutstandingLossRate ? 3 : 2;
  int kills = s.m_PlayerAirKills;
  int rating = std::max(base, kills >= s.m_AirKillsForOutstanding ? 3 : kills > 0 ? 1 : 0);
  int sum = 0;
  for (int n = 0; n < s.m_EventCount; ++n)
    if (s.m_Events[n].kind == 1 && s.m_Events[n].actorId == player.m_MemberIds[0]) sum += 100;
  int score = (rating == 3 ? 2000 : 1000) + sum + 150;
  EXPECT_EQ(rating, s.m_Result);
  EXPECT_EQ(score, s.m_Score);
  // The formations reported their start.
  int started = 0;
  for (int n = 0; n < s.m_EventCount; ++n) started += s.m_Events[n].kind == 13;
  EXPECT_EQ(0, started) << "kind 13 is the radio's, not the log's";
  Land();
}

// The runway mission's pair starts on the ground at Harjuranta Field: the loader gives it the
// field as home and landing area, and the start stands the lead on the runway's take-off
// point and the wingman on the first taxi point, both facing the strip's heading of 90.
TEST_F(RealMissionRunTest, TheRunwayMissionsPairStandsOnTheRunwayPoints) {
  manager->msnLoadMission("Runway");
  ASSERT_EQ(1, manager->HasValidMission());
  const int field = manager->World().FindTargetAreaByName("Harjuranta Field");
  ASSERT_GE(field, 0);
  AircraftMissionClass* pair = manager->GetAircraftMission(0);
  EXPECT_EQ(field, pair->m_HomeArea);
  EXPECT_EQ(field, pair->m_LandingArea);
  obj->objBeginFlight();
  ASSERT_EQ(1, manager->msnStartMission());
  // The strip runs east from 24000,20000; the points are given along it (y) and to its right (x).
  struct { double x, y; } expected[] = {{24000 - 1900, 20000}, {24000 - 1850, 20000 - 40}};
  for (int i = 0; i < 2; ++i) {
    const MissionAircraftEntry& a = pair->m_Aircraft[i];
    EXPECT_NEAR(expected[i].x, a.position[0], 0.5) << i;
    EXPECT_NEAR(expected[i].y, a.position[1], 0.5) << i;
    EXPECT_NEAR(M_PI / 2, a.heading, 1e-3) << i;
    EXPECT_EQ(1, a.groundStart) << i;
  }
  manager->msnEndMission();
  Land();
}

// The gun-run missions the saved-mission page offers: the player's armed reconnaissance pair of
// the sample jet against the supply column of three trucks parked on the coast strip (its
// objective), RED's patrolling pair far off. Gunrun starts the pair in the air, level and east
// over the strip's west end, 150 m above the ground, the wingman 60 m to the right and 40 m back;
// GunrunRunway on Harjuranta Field's runway points. The column trails its lead 40 m a truck.
TEST_F(RealMissionRunTest, TheGunRunMissionsStandThePairAndTheColumnWhereTheirFilesSay) {
  struct Case {
    const char* mission;
    bool onRunway;
    double x[2], y[2], z;
    float speed;
  };
  const Case cases[] = {{"Gunrun", false, {16000, 16000 - 40}, {31000, 31000 - 60}, 150, 200},
                        {"GunrunRunway", true, {24000 - 1900, 24000 - 1850}, {20000, 20000 - 40}, 0, 0}};
  const int tiira = AircraftTypes()->FindIndex("Tiira"), truck = GroundTypes()->FindIndex("Kuormuri");
  ASSERT_TRUE(tiira >= 0 && truck >= 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    manager->msnLoadMission(c.mission);
    ASSERT_EQ(1, manager->HasValidMission());
    MissionDataClass& data = manager->Data();
    EXPECT_EQ(tiira, data.m_AircraftType);
    ASSERT_EQ(2, data.m_Flights.GetCount());
    ASSERT_EQ(1, data.m_GroundGroups.GetCount());
    EXPECT_EQ(0, data.m_PlayerFlight);
    AircraftMissionClass* pair = manager->GetAircraftMission(0);
    AircraftMissionClass* enemy = manager->GetAircraftMission(1);
    GroundMissionClass* column = manager->GetGroundMission(0);
    EXPECT_EQ(MISSION_ARMED_RECON, pair->m_MissionType);
    EXPECT_EQ(0, pair->m_Objective) << "the column, ground group 1";
    EXPECT_EQ(2, pair->m_Size);
    EXPECT_EQ(MISSION_CAP, enemy->m_MissionType);
    EXPECT_NE(manager->msnCompareSides(pair->m_Alignment, enemy->m_Alignment), 1);
    EXPECT_EQ(truck, column->m_GroundType);
    EXPECT_EQ(3, column->m_Size);
    EXPECT_EQ(0, column->m_Flags & GROUP_MOBILE) << "parked";
    obj->objBeginFlight();
    ASSERT_EQ(1, manager->msnStartMission());
    for (int i = 0; i < 2; ++i) {
      const MissionAircraftEntry& a = pair->m_Aircraft[i];
      EXPECT_NEAR(c.x[i], a.position[0], 0.5) << i;
      EXPECT_NEAR(c.y[i], a.position[1], 0.5) << i;
      if (!c.onRunway) {
        EXPECT_NEAR(c.z, a.position[2], 0.5) << i;
      }
      EXPECT_NEAR(M_PI / 2, a.heading, 1e-3) << i;
      EXPECT_NEAR(c.speed, a.forwardSpeed, 0.5) << i;
      EXPECT_EQ(c.onRunway ? 1 : 0, a.groundStart) << i;
    }
    // The column's trucks exist: the loaded group's entries name their type.
    const MissionStatusEntry& trucks = manager->Status().m_Entries[2];
    ASSERT_EQ(3, trucks.m_StartMembers);
    const double forward[2] = {std::sin(280 * M_PI / 180), std::cos(280 * M_PI / 180)};
    for (int i = 0; i < 3; ++i) {
      const MissionGroundEntry& e = column->m_Objects[i];
      EXPECT_EQ(truck, e.typeIndex) << i;
      EXPECT_NEAR(19620 - 40 * i * forward[0], e.position[0], 0.5) << i;
      EXPECT_NEAR(30998 - 40 * i * forward[1], e.position[1], 0.5) << i;
      EXPECT_NEAR(280 * M_PI / 180, e.heading, 1e-3) << i;
      EXPECT_NE(nullptr, obj->objGetObject(trucks.m_MemberIds[i])) << i;
    }
    EXPECT_EQ(-1, column->m_Objects[3].typeIndex) << "no fourth truck";
    manager->msnEndMission();
    Land();
  }
}

TEST_F(RealMissionRunTest, TwoMissionsAndTheExitLeaveNothingBehind) {
  Fly(5);
  Land();
  Fly(5);
  Land();
  manager->msnExit();
  manager.reset();
}

// Harjuranta's areas placed at the mission's start by the real graphics engine, terrain engine
// and object manager (Landunit for the guns, a Testbody standing in for the player), with the
// particle system recorded.
class RealPlacementTest : public RealWorldTest {
 protected:
  class DayENV final : public NullENV {
   public:
    float envGetLightLevel() override { return light; }
    float light = 1.0f;
  };
  void SetUp() override {
    RealWorldTest::SetUp();
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Renderer.dll"));
    gfx = coreGet<GFXInterface>(core, "GFX");
    ASSERT_TRUE(gfx);
    GraphicsSettings s = {};
    s.width = 320, s.height = 240, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
    s.maxVertexCount = 8192, s.maxIndexCount = 12288, s.maxTextureCount = 128, s.maxModelType = 32;
    s.maxMeshPerScene = 256, s.maxModelPerScene = 64, s.maxLightPerScene = 8;
    RendererOptions options = {};
    ASSERT_EQ(1, gfx->gfxInitialize(&s, &options));
    camera = gfx->gfxCreateCamera(CAMERA_PERSPECTIVE);
    ASSERT_TRUE(camera);
    CameraParams* p = nullptr;
    camera->GetParams(&p);
    p->left = p->top = 0;
    p->right = 319;
    p->bottom = 239;
    p->fov = 90.0f;
    p->aspect = 320.0f / 240.0f;
    p->nearDistance = 1.0f;
    p->farDistance = 20000.0f;
    p->minPixelRadius = 1.0f;
    gfx->gfxSetCurrentCamera(camera);
    core.interfaces.ifmRegisterInterface("ENV", static_cast<ENVInterface*>(&env), nullptr);
    missiontest::writeFile(dir.File("BodyList.ini"), "[ObjectList]\r\nModule000=" KESH_TEST_MODULE_DIR
                                                     "/Testbody.so\r\nGroup000=TestbodyGroup\r\n");
    obj->objLoadObjectList(dir.File("BodyList.ini").c_str());
    // The objects take the graphics at the flight's start.
    obj->objBeginFlight();
    TestbodyRecord r{};
    r.kind = 0;
    r.components = 1;
    r.stopped = 1;
    r.position[0] = 90000;
    r.position[1] = 20000;
    r.position[2] = 500;
    player = obj->objCreateObject(obj->objGetClassID("Testbody"), obj->objGetGroupID("TestbodyGroup"), &r);
    ASSERT_NE(-1, player);
    Start();
    manager->msnLoadMission("Test");
    ASSERT_EQ(1, manager->HasValidMission());
    ASSERT_EQ(1, manager->msnStartMission());
    manager->msnBeginMission();
    field = manager->World().GetTargetArea(manager->World().FindTargetAreaByName("Harjuranta Field"));
    ASSERT_NE(nullptr, field);
  }
  void TearDown() override {
    if (manager) manager->msnCleanupMission();
    if (obj) obj->objEndFlight();
    core.interfaces.ifmUnregisterInterface("ENV");
    if (manager) manager->msnExit();
    manager.reset();
    if (gfx) {
      if (camera) gfx->gfxReleaseCamera(&camera);
      gfx->gfxShutdown();
      coreRelease(core, "GFX", &gfx);
    }
    core.dll.dllFreeLibrary("Renderer.dll");
    RealWorldTest::TearDown();
  }
  // The stand-in player moved; the mission's steps of dt seconds, the player's position given
  // to the mission world as the mission gives it its own player's.
  void FlyTo(double x, double y, float seconds, float dt = 0.1f) {
    void* motion = nullptr;
    obj->objGetObjectInterface(player, OBJECT_KIND_MOTION, &motion);
    ASSERT_TRUE(motion);
    PositionClass at{x, y, 500};
    static_cast<ObjectMotionClass*>(motion)->SetPosition(&at);
    for (float t = 0; t < seconds - 1e-4f; t += dt) {
      obj->objUpdateObjects(dt);
      g_Mission.playerPosition[0] = x;
      g_Mission.playerPosition[1] = y;
      g_Mission.playerPosition[2] = 500;
      manager->msnUpdate(dt);
    }
  }
  // One frame's meshes handed to the renderer, the camera over the field looking east along
  // the strip.
  int MeshesDrawn() {
    PositionClass eye{field->m_Position.x - 500, field->m_Position.y - 600, 120};
    camera->SetPosition(&eye);
    MatrixClass look{{{0, -1, 0}, {1, 0, -0.1f}, {0.1f, 0, 1}}};
    camera->SetOrientation(&look);
    camera->Update();
    gfx->gfxBeginScene();
    gfx->gfxSetCurrentCamera(camera);
    gfx->gfxClearBackground();
    manager->msnDrawTargetAreas();
    gfx->gfxRenderScene();
    int meshes = gfx->gfxGetMeshCount();
    gfx->gfxClearSceneLists();
    gfx->gfxEndScene();
    return meshes;
  }
  TargetClass* Target(int n) { return field->GetTarget(n); }

  GFXInterface* gfx = nullptr;
  CameraClass* camera = nullptr;
  DayENV env;
  int player = -1;
  TargetAreaClass* field = nullptr;
};

TEST_F(RealPlacementTest, TheFieldStandsTurnedByItsRunwayLightsUpAtDuskAndItsGunSleepsTillThePlayerNears) {
  ASSERT_EQ(1, field->m_InPlay) << "the player's base";
  ASSERT_NE(nullptr, field->m_Airfield);
  // The hangars' offsets are in the runway's frame (heading 90: x to the south, y to the east):
  // (160, -700) lies 700 m west and 160 m south of the area's position; each hangar faces 180
  // degrees from the runway, west.
  const double offsets[][2] = {{160, -700}, {160, -500}, {160, -300}};
  for (int n = 1; n <= 3; ++n) {
    TargetClass* hangar = Target(n);
    const double rx = offsets[n - 1][0], ry = offsets[n - 1][1];
    EXPECT_NEAR(ry, hangar->m_OffsetX, 0.01) << n;  // along the runway: east
    EXPECT_NEAR(-rx, hangar->m_OffsetY, 0.01) << n;  // to its right: south
    EXPECT_NEAR(1.5 * M_PI, hangar->m_Heading, 1e-3) << n;
    ASSERT_NE(nullptr, hangar->m_Instance) << n;
    MatrixClass m{};
    hangar->m_Instance->GetOrientation(&m);
    EXPECT_NEAR(-1.0, m.row[1].x, 0.02) << "the instance looks west; " << n;
    EXPECT_NEAR(0.0, m.row[1].y, 0.02) << n;
    const float ground = ter->terGetHeight(field->m_Position.x + hangar->m_OffsetX, field->m_Position.y + hangar->m_OffsetY);
    EXPECT_NEAR(ground, hangar->m_Height, 0.5) << n;
  }

  // Light sets hand their quads to the renderer below their LightOn level only (the hangars
  // are models, which the mesh count leaves out).
  ASSERT_GT(field->m_Airfield->m_LightSets.GetCount(), 0);
  env.light = 1.0f;
  EXPECT_EQ(0, MeshesDrawn()) << "by day";
  env.light = 0.2f;
  EXPECT_GT(MeshesDrawn(), 0) << "at dusk";
  env.light = 1.0f;
  EXPECT_EQ(0, MeshesDrawn()) << "by day again";

  // The gun: an object of the ground module, targetable and asleep until the player is within
  // ActivationDist (20 km), asleep again 2 s after he is beyond DeactivationDist (25 km).
  TargetClass* gun = Target(4);
  ASSERT_NE(-1, gun->m_ObjectId);
  BaseObjectClass* unit = obj->objGetObject(gun->m_ObjectId);
  ASSERT_NE(nullptr, unit);
  const int asleep = obj->objGetNamedValue("ASLEEP"), targetable = obj->objGetNamedValue("TARGETABLE");
  ASSERT_TRUE(asleep && targetable);
  EXPECT_NE(0, unit->GetFlags() & targetable);
  EXPECT_NE(0, unit->GetFlags() & asleep);
  FlyTo(field->m_Position.x + 30000, field->m_Position.y, 1.0f);
  EXPECT_NE(0, unit->GetFlags() & asleep) << "30 km out";
  FlyTo(field->m_Position.x + 15000, field->m_Position.y, 0.2f);
  EXPECT_EQ(1, field->m_Awake);
  EXPECT_EQ(0, unit->GetFlags() & asleep) << "woken 15 km out";
  FlyTo(field->m_Position.x + 30000, field->m_Position.y, 1.9f);
  EXPECT_EQ(0, unit->GetFlags() & asleep) << "not yet 2 s beyond";
  FlyTo(field->m_Position.x + 30000, field->m_Position.y, 0.3f);
  EXPECT_NE(0, unit->GetFlags() & asleep) << "asleep 2 s after leaving";
  EXPECT_EQ(0, field->m_Awake);
}

TEST_F(RealPlacementTest, ABlastOnAHangarLogsItDestroyedSwapsItsModelAndStartsItsEffect) {
  TargetClass* hangar = Target(2);
  ModelClass* intact = hangar->m_Instance;
  ASSERT_NE(nullptr, intact);
  ASSERT_GE(hangar->m_Type->m_DestroyedModelId, 0) << "HangarRuin loads from the terrain folder";
  const PositionClass at = manager->World().GetTargetWorldPosition(0, hangar);
  pts.started.clear();
  const PositionClass blast{at.x, at.y, at.z + 2};
  // A 250 kg bomb's energy, in joules.
  manager->msnApplyBlastDamage(-1, &blast, 1.0e9f, 400.0f, player, 0, 0);
  EXPECT_GE(hangar->m_Damage, 100);
  EXPECT_EQ(2, hangar->m_ModelState);
  EXPECT_NE(intact, hangar->m_Instance) << "the ruin's instance";
  const MissionStatusClass& s = manager->Status();
  int destroyed = 0;
  for (int n = 0; n < s.m_EventCount; ++n)
    destroyed += s.m_Events[n].kind == 2 && s.m_Events[n].objectId == MissionWorldClass::EncodeTarget(0, 2);
  EXPECT_EQ(1, destroyed);
  bool effect = false;
  for (const auto& e : pts.started)
    effect |= e.name == "Explosion" && std::hypot(e.x - at.x, e.y - at.y) < 1.0;
  EXPECT_TRUE(effect) << pts.started.size() << " effects";
  EXPECT_EQ(4, manager->World().GetTargetDamageState(MissionWorldClass::EncodeTarget(0, 2)));
}
