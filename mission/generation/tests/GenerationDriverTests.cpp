// The generation routines composed as a generator will compose them (tests/support's
// GeneratedMission.h), on the sample terrain, its targets and the real type lists of Jetbody,
// Landunit and Rocketunit: every mission type
// over a few hundred seeds, each mission checked by the independent validator of
// tests/support; one seed gives one mission, two seeds two.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "CoreAccess.h"
#include "GeneratedMission.h"
#include "MissionControl.h"
#include "MissionTestSupport.h"
#include "MissionValidator.h"
#include "MissionWords.h"
#include "SampleWorld.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own manager, which loads the sample mission once and then composes over it as
// often as the test likes. Validate and Fingerprint read whatever the latest Compose left in that
// manager, so a result has to be taken before the next Compose.
class GenerationDriverTest : public ::testing::Test, protected SampleWorld {
 protected:
  GenerationDriverTest() : SampleWorld("generation") {}
  void SetUp() override {
    StartWorld();
    // A fatal assertion inside a helper returns only from that helper, so SetUp has to ask for
    // itself before it builds on a world that did not start.
    if (HasFatalFailure()) return;
    manager = std::make_unique<MissionControlClass>();
    manager->msnInit();
    // The sample mission brings the terrain's target areas, nations and theater.
    manager->msnLoadMission("Test");
    ASSERT_EQ(1, manager->HasValidMission()) << Log();
    lists.terrain = ter;
    lists.aircraft = g_Mission.aircraftTypes;
    lists.ground = g_Mission.groundTypes;
    lists.weapons = static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes);
    // Missions over empty lists would pass the validator for nothing.
    ASSERT_TRUE(lists.aircraft && lists.ground && lists.weapons);
    // The counts are read through the pointers, so the null check above has to come first.
    ASSERT_GE(lists.aircraft->GetCount(), 1);
    ASSERT_GE(lists.ground->GetCount(), 1);
    ASSERT_GE(lists.weapons->GetCount(), 1);
  }
  // gtest runs TearDown even after a fatal failure in SetUp, so the manager may still be null
  // here. It is ended and destroyed while the world it works on is still up.
  void TearDown() override {
    if (manager) manager->msnExit();
    manager.reset();
    StopWorld();
  }

  // The seed is set after the preparation, so random numbers drawn while preparing cannot shift
  // the sequence that compose starts from. Each call replaces the mission of the call before.
  void Compose(int missionType, int subType, uint32_t seed) {
    manager->msnPrepareMission(nullptr);
    g_Shell.rnd->rndSetSeed(seed);
    missiongen::compose(*manager, missionType, subType, -1);
  }
  // Flights and groups are walked by index until the manager answers null. An empty result means
  // no problem was found; the pointers stay the manager's and serve this one call only.
  std::vector<std::string> Validate() {
    std::vector<const AircraftMissionClass*> flights;
    std::vector<const GroundMissionClass*> groups;
    for (int n = 0; AircraftMissionClass* f = manager->GetAircraftMission(n); ++n) flights.push_back(f);
    for (int n = 0; GroundMissionClass* g = manager->GetGroundMission(n); ++n) groups.push_back(g);
    return missioncheck::MissionValidator(lists).Check(flights, groups);
  }
  // What a replay must give again: every flight's waypoints and aircraft, the groups, the weather.
  std::string Fingerprint() {
    std::ostringstream out;
    // Seventeen significant digits tell any two different doubles apart, so even a change in the
    // last bit of a position shows in the text.
    out.precision(17);
    for (int n = 0; AircraftMissionClass* f = manager->GetAircraftMission(n); ++n) {
      out << f->m_Name << ' ' << f->m_AircraftType << ' ' << f->m_Size << ' ' << f->m_AltitudeBand << ' '
          << f->m_StartTime << '\n';
      // The mission's own counts bound the loops over waypoints and aircraft, so leftovers in
      // slots past the count cannot make two equal missions look different.
      for (int i = 0; i < f->m_WaypointCount; ++i) {
        const MissionWaypointClass& w = f->m_Waypoints[i];
        out << w.m_Type << ' ' << w.m_Position.x << ' ' << w.m_Position.y << ' ' << w.m_Position.z << ' '
            << w.m_ArrivalTime << ' ' << w.m_Speed << '\n';
      }
      for (int a = 0; a < f->m_Size; ++a)
        out << f->m_Aircraft[a].position[0] << ' ' << f->m_Aircraft[a].position[1] << ' ' << f->m_Aircraft[a].position[2]
            << '\n';
    }
    for (int n = 0; GroundMissionClass* g = manager->GetGroundMission(n); ++n)
      out << g->m_GroundType << ' ' << g->m_Size << ' ' << g->m_Position.x << ' ' << g->m_Position.y << '\n';
    const MissionDataClass& d = manager->Data();
    out << d.m_WeatherType << ' ' << d.m_WeatherAlt << ' ' << d.m_StartWindDirection << ' ' << d.m_StartWindSpeed;
    return out.str();
  }

  // Reset in TearDown, since the fixture's destructor would release it only after the world has
  // stopped.
  std::unique_ptr<MissionControlClass> manager;
  // Borrowed pointers to the terrain and type lists, filled in SetUp and handed to the validator
  // with each check.
  missioncheck::Lists lists;
};

struct TypeCase {
  int mission, subType;
};
// The order matters: the replay test picks entries by index, so a row put in before them changes
// which types it replays. With 15 rows, 300 seeds give each row 20 missions.
const TypeCase kMissionTypes[] = {
    {MISSION_SWEEP, SUBTYPE_NORMAL},      {MISSION_CAP, SUBTYPE_NORMAL},        {MISSION_INTERCEPT, SUBTYPE_NORMAL},
    {MISSION_INTERCEPT, SUBTYPE_SCRAMBLE}, {MISSION_ESCORT, SUBTYPE_NORMAL},    {MISSION_STRIKE, SUBTYPE_NORMAL},
    {MISSION_CAS, SUBTYPE_NORMAL},        {MISSION_SEAD, SUBTYPE_NORMAL},       {MISSION_ARMED_RECON, SUBTYPE_NORMAL},
    {MISSION_ANTI_SHIP, SUBTYPE_NORMAL},  {MISSION_FAC, SUBTYPE_NORMAL},        {MISSION_RECON, SUBTYPE_NORMAL},
    {MISSION_TRANSFER, SUBTYPE_NORMAL},   {MISSION_TRAINING, SUBTYPE_NORMAL},   {MISSION_SPECIAL_ATTACK, SUBTYPE_NORMAL},
};

TEST_F(GenerationDriverTest, EveryMissionTypeOverManySeedsPassesTheValidator) {
  int missions = 0, stores = 0, redFromField = 0;
  // Looked up by name because the index depends on the loaded data; a missing type stops the test
  // here instead of showing up as a wrong count at the end.
  const int kestrel = lists.aircraft->FindIndex("Kestrel");
  ASSERT_GE(kestrel, 0);
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const TypeCase& c = kMissionTypes[seed % std::size(kMissionTypes)];
    Compose(c.mission, c.subType, seed);
    std::vector<std::string> problems = Validate();
    // The message is built only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(problems.empty()) << "seed " << seed << " type " << c.mission << ": " << problems.front();
    ASSERT_GE(manager->GetAircraftMission(0)->m_WaypointCount, 5) << "seed " << seed;
    ++missions;
    // Both sides fly from their fields: RED's patrol from its own on its own type.
    const AircraftMissionClass* redPatrol = manager->GetAircraftMission(2);
    // Adds 1 only if the type and the ground start both hold, so the total reaches 300 only when
    // no mission misses. It relies on compose placing RED's patrol as the third flight.
    redFromField += redPatrol->m_AircraftType == kestrel && redPatrol->m_Aircraft[0].groundStart;
    for (int n = 0; AircraftMissionClass* f = manager->GetAircraftMission(n); ++n)
      for (int a = 0; a < f->m_Size; ++a)
        for (int s = 0; s < MISSION_STATIONS; ++s) stores += f->m_Aircraft[a].GetStation(s).m_Quantity > 0;
  }
  EXPECT_EQ(300, missions);
  // The station checks would pass unarmed flights for nothing.
  EXPECT_GT(stores, 300 * 3) << "loaded stations";
  EXPECT_EQ(300, redFromField);
}

TEST_F(GenerationDriverTest, OneSeedReplaysTheSameMissionAndAnotherSeedMakesAnother) {
  // Index 5 is the strike and index 12 the transfer.
  for (const TypeCase& c : {kMissionTypes[5], kMissionTypes[12]}) {
    Compose(c.mission, c.subType, 4242);
    std::string first = Fingerprint();
    // This run starts from a manager that already holds a composed mission, so an equal
    // fingerprint also shows that nothing of the earlier mission leaks into the next.
    Compose(c.mission, c.subType, 4242);
    EXPECT_EQ(first, Fingerprint()) << c.mission;
    Compose(c.mission, c.subType, 4243);
    EXPECT_NE(first, Fingerprint()) << c.mission;
  }
}

// The untouched mission has to pass first; otherwise the rejections further down would prove
// nothing about the faults put in.
TEST_F(GenerationDriverTest, TheValidatorFindsWhatIsWrong) {
  Compose(MISSION_STRIKE, SUBTYPE_NORMAL, 7);
  ASSERT_TRUE(Validate().empty());
  AircraftMissionClass* f = manager->GetAircraftMission(0);
  struct Fault {
    const char* what;
    std::function<void()> apply, undo;
  };
  MissionWaypointClass saved = f->m_Waypoints[2];
  // The sample jet's hardpoints: 0 and 2 the wings (450 kg; no radar missile on the centre), 1
  // the centre (1200 kg), 3 the bay (two bombs, 600 kg).
  const int lance = lists.weapons->FindIndex("Lanssi"), bomb = lists.weapons->FindIndex("Pommi250");
  const int rack = lists.weapons->FindIndex("Teline3"), tank = lists.weapons->FindIndex("Lisatankki");
  const int cluster = lists.weapons->FindIndex("Rypale500");
  ASSERT_TRUE(lance >= 0 && bomb >= 0 && rack >= 0 && tank >= 0 && cluster >= 0);
  // Returns a closure to be run later. The inner one copies its values, because load's parameters
  // are gone by the time it runs.
  auto load = [&](int station, int weapon, int quantity, int rackType) {
    return [=] {
      for (MissionAircraftEntry& e : f->m_Aircraft) {
        LoadoutStationClass st[MISSION_STATIONS];
        // SetStations takes the whole set, so the present stations are read first and only the one
        // under test is replaced; the others keep the load the mission gave them.
        for (int s = 0; s < MISSION_STATIONS; ++s) st[s] = e.GetStation(s);
        st[station] = LoadoutStationClass{weapon, rackType, static_cast<int16_t>(quantity), 0};
        e.SetStations(st);
      }
    };
  };
  MissionAircraftEntry entries[MISSION_UNITS];
  std::copy(std::begin(f->m_Aircraft), std::end(f->m_Aircraft), entries);
  // Puts back every aircraft entry whole, not just the station that load changed.
  auto unload = [&] { std::copy(std::begin(entries), std::end(entries), f->m_Aircraft); };
  // What a sound loadout may hold: the bombs on the rack, the tank on the centre, two in the bay.
  for (auto sound : {load(1, bomb, 3, rack), load(1, tank, 1, -1), load(3, bomb, 2, -1), load(0, lance, 1, -1)}) {
    // These loads must pass, which keeps a validator that refuses every load from looking right in
    // the fault cases below.
    sound();
    EXPECT_TRUE(Validate().empty()) << Validate().front();
    unload();
  }
  MissionAircraftEntry a0 = f->m_Aircraft[0];
  int16_t size = f->m_Size;
  Fault faults[] = {
      {"underground", [&] { f->m_Waypoints[2].m_Position.z = -50; }, [&] { f->m_Waypoints[2] = saved; }},
      {"outside", [&] { f->m_Waypoints[2].m_Position.x = -10; }, [&] { f->m_Waypoints[2] = saved; }},
      {"size", [&] { f->m_Size = 32; }, [&] { f->m_Size = size; }},
      {"crowded", [&] {
         f->m_Aircraft[0].groundStart = f->m_Aircraft[1].groundStart = 1;
         f->m_Size = 2;
         std::memcpy(f->m_Aircraft[1].position, f->m_Aircraft[0].position, sizeof a0.position);
       },
       [&] { f->m_Size = size; }},
      {"over the wing's load", load(0, bomb, 2, -1), unload},
      {"rack over the centre's load", load(1, bomb, 5, rack), unload},
      {"radar missile on the centre", load(1, lance, 1, -1), unload},
      {"tank in the bay", load(3, tank, 1, -1), unload},
      {"dispenser too long for the bay", load(3, cluster, 1, -1), unload},
      {"a rack as the store", load(0, rack, 1, -1), unload},
  };
  // EXPECT rather than ASSERT, so one fault that goes unnoticed does not keep the rest from being
  // tried.
  for (const Fault& fault : faults) {
    fault.apply();
    EXPECT_FALSE(Validate().empty()) << fault.what;
    fault.undo();
  }
}

}  // namespace
