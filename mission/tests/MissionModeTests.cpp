// The single-mission mode (Solosortie) as the host gets it: the real Opsdesk loaded by the real
// DLL manager loads the mode, whose InitDLL initialises its mission manager; the
// object manager, terrain, text and sound managers are fakes of this process, so the interface
// manager's counts show what the manager holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "CoreAccess.h"
#include "MissionTestSupport.h"
#include "common/Position2Class.h"
#include "interfaces/missiondata.h"
#include "interfaces/mmg.h"
#include "interfaces/msn.h"

namespace {

using missiontest::FakeAircraftTypes;
using missiontest::FakeOBJ;
using missiontest::FakeTER;
using missiontest::kEnemy;
using missiontest::kFriendly;
using missiontest::kNeutral;

// Each use tells MMG apart from the other four, because the fixture itself holds MMG from SetUp
// on: its count is 1 before the mode loads and 2 after, where the others go from 0 to 1.
const char* const kInitTags[] = {"OBJ", "TER", "MMG", "TXT", "SND"};
const char* const kFlightTags[] = {"GFX", "PTS", "ENV", "MSG", "SPC", "OPT", "VMG", "CTL", "WLD"};

class FlaggedObject : public BaseObjectClass {
 public:
  explicit FlaggedObject(int flags) { m_Flags = flags; }
};

class MissionModeTest : public ::testing::Test {
 protected:
  // The fakes are registered before Opsdesk and the mode load, so they are there when the mode's
  // initialisation asks for them. A failed ASSERT here skips the test body but not TearDown.
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    aircraftTypes.Add("Tiira", "BLUE");
    obj.lists[0] = static_cast<JetbodyTypeListClass*>(&aircraftTypes);
    ter.SetFiles(KESH_DATA_DIR "/Terrain/Harjuranta", "HarjurantaTargets.ini", "HarjurantaTypes.ini",
                 "HarjurantaFront.ini");
    // Register takes a void*, which drops the type, so each fake is first cast to its interface;
    // the pointer stored is then the address of that interface part, even where the fake has other
    // bases.
    Register("OBJ", static_cast<OBJInterface*>(&obj));
    Register("TER", static_cast<TERInterface*>(&ter));
    Register("TXT", static_cast<TXTInterface*>(&txt));
    Register("SND", static_cast<SNDInterface*>(&snd));
    Register("GFX", static_cast<GFXInterface*>(&gfx));
    Register("PTS", static_cast<PTSInterface*>(&pts));
    Register("ENV", static_cast<ENVInterface*>(&env));
    Register("MSG", static_cast<MSGInterface*>(&msg));
    Register("SPC", static_cast<SPCInterface*>(&spc));
    Register("VMG", static_cast<VMGInterface*>(&vmg));
    Register("CTL", static_cast<CTLInterface*>(&ctl));
    Register("WLD", static_cast<WLDInterface*>(&wld));
    // Opsdesk.ini below names Solosortie.dll without a folder, so the directory has to be set
    // before the mode is loaded.
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    ASSERT_TRUE(core.dll.dllLoadLibrary(KESH_SYSTEM_DIR "/Opsdesk.dll"));
    mmg = coreGet<MMGInterface>(core, "MMG");
    ASSERT_NE(nullptr, mmg);
    missiontest::writeFile(dir.File("Opsdesk.ini"), "[Modes]\r\nDefault=Solosortie\r\nSolosortie=Solosortie.dll\r\n");
    mmg->mmgSetMissionControlDirectory(KESH_DATA_DIR "/Flight");
    mmg->mmgSetMissionsDirectory(KESH_DATA_DIR "/Missions");
    mmg->mmgSetPilotDataDirectory(dir.Path().c_str());
    // No network layer: its own OBJ and TXT are not the mode's.
    mmg->mmgSetNetworkLayerName("");
  }
  // The order matters: MMG is given back while the DLL that implements it is still loaded, and the
  // core goes last. The null check covers a SetUp that stopped before it got MMG.
  void TearDown() override {
    if (mmg) coreRelease(core, "MMG", &mmg);
    core.dll.dllFreeLibrary(KESH_SYSTEM_DIR "/Opsdesk.dll");
    coreShutdown(core);
  }
  void Register(const char* tag, void* p) { core.interfaces.ifmRegisterInterface(tag, p, nullptr); }
  // The host's start of the mission manager: the mode loads once the pilot list is named.
  void LoadMode() {
    mmg->mmgLoad(dir.File("Opsdesk.ini").c_str());
    mmg->mmgSetPilotListFile(dir.File("PilotList.ini").c_str());
  }
  // Gives 0 for an interface that is registered but held by nobody and -1 once it is no longer
  // registered; the tests rely on the difference for MSN.
  int Count(const char* tag) { return core.interfaces.GetReferenceCount(tag); }
  bool Logged(const std::string& part) const { return missiontest::loggedPart(capture, part); }

  CoreServices core;
  DebugCapture capture;
  TestTempDir dir{"mode"};
  FakeOBJ obj;
  FakeTER ter;
  FakeAircraftTypes aircraftTypes;
  NullTXT txt;
  NullSND snd;
  NullGFX gfx;
  NullPTS pts;
  NullENV env;
  NullMSG msg;
  NullSPC spc;
  NullVMG vmg;
  NullCTL ctl;
  NullWLD wld;
  MMGInterface* mmg = nullptr;
};

TEST_F(MissionModeTest, InitAndExitTakeAndGiveBackExactlyTheManagersInterfaces) {
  // The std::string makes this a comparison of text; two const char* would be compared by address.
  for (const char* tag : kInitTags) ASSERT_EQ(tag == std::string("MMG") ? 1 : 0, Count(tag)) << tag;
  LoadMode();
  ASSERT_EQ(0, Count("MSN")) << "MSN is registered and held by nobody";
  for (const char* tag : kInitTags) EXPECT_EQ(tag == std::string("MMG") ? 2 : 1, Count(tag)) << tag;
  for (const char* tag : kFlightTags) EXPECT_EQ(0, Count(tag)) << tag << " belongs to the flight";
  mmg->mmgUnload();
  EXPECT_EQ(-1, Count("MSN"));
  for (const char* tag : kInitTags) EXPECT_EQ(tag == std::string("MMG") ? 1 : 0, Count(tag)) << tag;
}

TEST_F(MissionModeTest, TheManagersOwnRowsAnswerAsTheInterfaceSays) {
  LoadMode();
  auto* msn = coreGet<MSNInterface>(core, "MSN");
  ASSERT_NE(nullptr, msn);
  // The two masks share the friendly bit but are not equal, and the answer is 2, the same as for a
  // missing object below.
  EXPECT_EQ(2, msn->msnCompareSides(kFriendly, kFriendly | kNeutral)) << "all three side bits count";
  FlaggedObject friendly(kFriendly), enemy(kEnemy);
  EXPECT_EQ(2, msn->msnGetRelation(&friendly, nullptr));
  EXPECT_EQ(0, msn->msnGetRelation(&friendly, &enemy));
  // No mission is loaded, so flight 99 does not exist: reading it gives 2, and setting it must
  // change nothing.
  EXPECT_EQ(2, msn->msnGetFlightStatus(99));
  msn->msnSetFlightStatus(99, 1, 100);
  EXPECT_EQ(2, msn->msnGetFlightStatus(99));
  // x grows to the east and y to the north. The north point is 5000 - 1000 = 4000 away at bearing
  // 0; the east point differs only in x, which gives a quarter turn clockwise, in radians.
  Position2Class origin{1000, 1000}, north{1000, 5000}, east{4000, 1000};
  float range = 0, bearing = 0;
  msn->msnSetReferencePoint(&origin);
  ASSERT_EQ(1, msn->msnGetReferencePointRangeBearing(&north, &range, &bearing));
  EXPECT_FLOAT_EQ(4000.0f, range);
  EXPECT_NEAR(0.0, bearing, 1e-6);
  ASSERT_EQ(1, msn->msnGetReferencePointRangeBearing(&east, &range, &bearing));
  EXPECT_NEAR(M_PI / 2, bearing, 1e-6);
  EXPECT_STREQ("", msn->msnGetMissionMap()) << "no mission is loaded";
  EXPECT_STREQ("", msn->msnGetPlayerLoadingScreenPath());
  EXPECT_EQ(msn, msn->msnDestroy(1)) << "the static manager stays";
  // MSN is released before mmgUnload, which takes its registration away.
  coreRelease(core, "MSN", &msn);
  mmg->mmgUnload();
}

TEST_F(MissionModeTest, ASavedMissionLoadsAndAgainOnRequest) {
  LoadMode();
  auto* msn = coreGet<MSNInterface>(core, "MSN");
  ASSERT_NE(nullptr, msn);
  // Loaded twice on purpose: the file has two flights, so a second load that added to the first
  // would leave four.
  msn->msnLoadMission("Test");
  msn->msnLoadMission("Test");
  MissionDataClass* data = nullptr;
  msn->msnGetMissionData(&data);
  ASSERT_NE(nullptr, data);
  EXPECT_TRUE(Logged("mission mode Solosortie loaded")) << "the real mode, from the system folder";
  EXPECT_EQ(2, data->m_Flights.GetCount()) << "each load replaces the last";
  EXPECT_EQ(0, data->m_GroundGroups.GetCount()) << "the ground type list is not there: the convoy is left out";
  EXPECT_STREQ("HARJURANTA", msn->msnGetMissionMap());
  EXPECT_EQ(15, msn->msnGetTargetAreaCount());
  EXPECT_EQ(6, msn->msnGetTargetTypeCount());
  EXPECT_EQ(kFriendly, msn->msnGetPlayerSide());
  EXPECT_EQ(1, msn->msnStartMission());
  for (const char* tag : kFlightTags) EXPECT_EQ(1, Count(tag)) << "the start holds " << tag;
  EXPECT_EQ(1, msn->msnCleanupMission()) << "the last release's answer: PTS was held";
  for (const char* tag : kFlightTags) EXPECT_EQ(0, Count(tag)) << "the clean-up gave back " << tag;
  coreRelease(core, "MSN", &msn);
  mmg->mmgUnload();
  // Only the fixture's own hold on MMG is left, so a load, start and clean-up leak no reference.
  for (const char* tag : kInitTags) EXPECT_EQ(tag == std::string("MMG") ? 1 : 0, Count(tag)) << tag;
}

}  // namespace
