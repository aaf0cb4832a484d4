// The mission manager against the real core services: the DLL manager loads the test mode
// modules by name and the interface manager holds what they register.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "IniFile.h"
#include "MissionManager.h"
#include "Os.h"
#include "TestModeInterface.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

// Runs the mission manager against real core services, with small test modules standing for the
// mission modes and the network layer. The main fixture registers its own manager as MMG and
// writes an Opsdesk.ini; Start then makes the calls in the host's order, where naming the pilot
// list is what sets off the default mode. Tests watch the outcome from outside, through the
// registered MSN or NET, the use counts, the mapped modules and the captured messages. The last
// fixture loads the real module by name instead.
class TempDir : public TestTempDir {
 public:
  TempDir() : TestTempDir("kesh-mmg") {}
  void Write(const std::string& name, const std::string& text) const { std::ofstream(File(name), std::ios::binary) << text; }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Covers each way an entry can turn out: Solosortie and NETDUEL load, the second in a spelling of
// its own; Quickfight names a module that cannot be loaded; the module of Campaign loads but
// registers no MSN; Dogfight is not an allowed mode and is dropped while the table is read.
const char* const kModes =
    "[Modes]\r\n"
    "Default=Solosortie\r\n"
    "Solosortie=OpsdeskTestModeAlpha.dll\r\n"
    "NETDUEL=OpsdeskTestModeBeta.dll\r\n"
    "Quickfight=NoSuchMode.dll\r\n"
    "Campaign=OpsdeskTestModeSilent.dll\r\n"
    "Dogfight=OpsdeskTestModeBeta.dll\r\n";

// The manager in this process, registered as MMG so the modes can read its folders.
class MissionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(OPSDESK_MODE_DIR);
    // The manager is part of the test program, so there is no module handle to give.
    ASSERT_EQ(1, core.interfaces.ifmRegisterInterface("MMG", static_cast<MMGInterface*>(&mmg), nullptr));
    dir.Write("Opsdesk.ini", kModes);
  }
  void TearDown() override {
    // Shutdown frees the mode while MMG and the core services are still there for it; only then
    // are they taken away.
    mmg.Shutdown();
    core.interfaces.ifmUnregisterInterface("MMG");
    coreShutdown(core);
  }
  // The host's order of calls at start.
  void Start() {
    mmg.mmgSetMissionControlDirectory("\\data\\Flight");
    mmg.mmgSetMissionsDirectory("\\data\\Missions");
    mmg.mmgSetCampaignsDirectory("\\data\\Campaigns");
    mmg.mmgSetPilotDataDirectory("\\data\\PilotData");
    mmg.mmgSetNetworkLayerName("Netlink.dll");
    // With no pilot list named yet, this only reads the mode table; the next call loads the
    // default mode.
    mmg.mmgLoad(dir.File("Opsdesk.ini").c_str());
    mmg.mmgSetPilotListFile(dir.File("PilotList.ini").c_str());
  }
  // The name of the mode whose MSN is registered; "" when none.
  std::string Msn() {
    auto* mode = coreGet<TestModeInterface>(core, "MSN");
    // The name is copied before the release, and MSN is not kept: a reference held here would make
    // the next change of mode fail.
    std::string name = mode ? mode->GetModeName() : "";
    if (mode) coreRelease(core, "MSN", &mode);
    return name;
  }

  CoreServices core;
  DebugCapture capture;
  TempDir dir;
  MissionManagerClass mmg;
};

TEST_F(MissionManagerTest, DefaultModeLoadsAfterThePilotListWithTheFoldersSet) {
  mmg.mmgSetMissionControlDirectory("\\data\\Flight");
  mmg.mmgLoad(dir.File("Opsdesk.ini").c_str());
  // mmgLoad has read the table, but the default mode is not tried until a pilot list path is set.
  EXPECT_EQ("", Msn()) << "the mode's init reads pilot data: it waits for the pilot list";
  mmg.mmgSetPilotListFile(dir.File("PilotList.ini").c_str());
  auto* mode = coreGet<TestModeInterface>(core, "MSN");
  ASSERT_NE(nullptr, mode);
  EXPECT_STREQ("Alpha", mode->GetModeName());
  // The mode has the folder the manager was given, which is why folders are set before the default
  // mode loads.
  EXPECT_STREQ("\\data\\Flight", mode->GetMissionControlDirectory());
  coreRelease(core, "MSN", &mode);
  EXPECT_STREQ("Solosortie", mmg.GetCurrentMode());
  EXPECT_TRUE(capture.Contains("...Opsdesk: " + dir.File("Opsdesk.ini") +
                               " names an unknown mission mode Dogfight; ignored."));
}

TEST_F(MissionManagerTest, SelectingAnotherModeFreesTheFirst) {
  Start();
  ASSERT_EQ("Alpha", Msn());
  // Mode names match without regard to case, so this finds the entry spelled NETDUEL.
  mmg.mmgSelectMissionMode("Netduel");
  EXPECT_EQ("Beta", Msn());
  // The old module is freed before the new one loads, as only one can have MSN registered.
  EXPECT_FALSE(os::osIsModuleMapped("OpsdeskTestModeAlpha.so"));
  EXPECT_TRUE(os::osIsModuleMapped("OpsdeskTestModeBeta.so"));
  // The mode loaded already is kept: no second load, its count stays 1.
  mmg.mmgSelectMissionMode("NETDUEL");
  EXPECT_EQ(1, core.dll.GetUseCount("OpsdeskTestModeBeta.dll"));
  mmg.mmgSelectMissionMode("Solosortie");
  EXPECT_EQ("Alpha", Msn());
  EXPECT_FALSE(os::osIsModuleMapped("OpsdeskTestModeBeta.so"));
}

TEST_F(MissionManagerTest, ASwapIsRefusedWhileMsnIsHeld) {
  Start();
  auto* held = coreGet<TestModeInterface>(core, "MSN");
  ASSERT_NE(nullptr, held);
  // The manager tries to free Alpha, learns that MSN is held, takes the module back and gives up
  // before Beta is loaded.
  mmg.mmgSelectMissionMode("Netduel");
  EXPECT_TRUE(capture.Contains("...Opsdesk: MSN of mission mode Solosortie is still held; the mode stays."));
  // What a set-up screen reads back after selecting: the mode in force, not the one asked for.
  char mode[260] = "stale";
  mmg.mmgGetMissionMode(mode, sizeof mode);
  EXPECT_STREQ("Solosortie", mode);
  EXPECT_STREQ("Alpha", held->GetModeName()) << "the holder still calls into a mapped module";
  EXPECT_FALSE(os::osIsModuleMapped("OpsdeskTestModeBeta.so"));
  coreRelease(core, "MSN", &held);
  // Taking the module back cancelled its delayed free: the release did not unmap it.
  EXPECT_TRUE(os::osIsModuleMapped("OpsdeskTestModeAlpha.so"));
  // The refused free and the load that took the module back cancel out, so the count is 1 again
  // and the next change can free it.
  EXPECT_EQ(1, core.dll.GetUseCount("OpsdeskTestModeAlpha.dll"));
  mmg.mmgSelectMissionMode("Netduel");
  EXPECT_EQ("Beta", Msn());
  // Spelled as Opsdesk.ini spells it, and cut to the buffer.
  mmg.mmgGetMissionMode(mode, sizeof mode);
  EXPECT_STREQ("NETDUEL", mode);
  // Four bytes leave room for three characters and the closing zero.
  char small[4] = "xyz";
  mmg.mmgGetMissionMode(small, sizeof small);
  EXPECT_STREQ("NET", small);
}

TEST_F(MissionManagerTest, NoModeInForceReadsBackEmpty) {
  char mode[260] = "stale";
  // The "stale" text shows that an empty name is really written and the buffer is not just left
  // alone.
  mmg.mmgGetMissionMode(mode, sizeof mode);
  EXPECT_STREQ("", mode) << "before the start-up file";
  Start();
  mmg.mmgUnload();
  std::strcpy(mode, "stale");
  mmg.mmgGetMissionMode(mode, sizeof mode);
  EXPECT_STREQ("", mode) << "after the unload";
}

// A mode name to select, and the message the manager must print for it.
struct BadMode {
  const char* name;
  const char* message;
};

// Adds the parameter to the fixture above, so each bad mode runs with a fresh manager and core.
class MissionManagerBadModeTest : public MissionManagerTest, public ::testing::WithParamInterface<BadMode> {};

TEST_P(MissionManagerBadModeTest, IsReportedAndTheOldModeStays) {
  Start();
  ASSERT_EQ("Alpha", Msn());
  // Dogfight and the empty name are not in the table, so Alpha is not touched. Quickfight and
  // Campaign are found there, so Alpha is freed first and has to be loaded again after the
  // failure.
  mmg.mmgSelectMissionMode(GetParam().name);
  EXPECT_TRUE(capture.Contains(GetParam().message)) << GetParam().message;
  EXPECT_EQ("Alpha", Msn());
  EXPECT_STREQ("Solosortie", mmg.GetCurrentMode());
  EXPECT_FALSE(os::osIsModuleMapped("OpsdeskTestModeSilent.so"));
  // One use on either path: a mode brought back must not be counted twice.
  EXPECT_EQ(1, core.dll.GetUseCount("OpsdeskTestModeAlpha.dll"));
}

INSTANTIATE_TEST_SUITE_P(
    Opsdesk, MissionManagerBadModeTest,
    ::testing::Values(BadMode{"Dogfight", "...Opsdesk: unknown mission mode Dogfight!"},
                      BadMode{"", "...Opsdesk: unknown mission mode !"},
                      BadMode{"Quickfight", "...Opsdesk: unable to load mission mode Quickfight (NoSuchMode.dll)!"},
                      BadMode{"Campaign",
                              "...Opsdesk: mission mode Campaign (OpsdeskTestModeSilent.dll) did not register MSN!"}),
    [](const ::testing::TestParamInfo<BadMode>& info) {
      // GoogleTest needs a name that is not empty for each case, so the empty mode name gets a
      // word.
      return std::string(info.param.name[0] ? info.param.name : "Empty");
    });

TEST_F(MissionManagerTest, ADefaultThatDoesNotLoadFailsCleanly) {
  // Replaces the table from SetUp, so it must be written before Start reads it.
  dir.Write("Opsdesk.ini", "[Modes]\r\nDefault=Quickfight\r\nQuickfight=NoSuchMode.dll\r\n");
  Start();
  EXPECT_TRUE(capture.Contains("...Opsdesk: unable to load mission mode Quickfight (NoSuchMode.dll)!"));
  // No mode was loaded before the default, so there is none to bring back.
  EXPECT_EQ("", Msn());
  EXPECT_STREQ("", mmg.GetCurrentMode());
  mmg.mmgUnload();
}

TEST_F(MissionManagerTest, AMissingStartupFileGivesNoModes) {
  mmg.mmgLoad(dir.File("Missing.ini").c_str());
  mmg.mmgSetPilotListFile(dir.File("PilotList.ini").c_str());
  EXPECT_TRUE(capture.Contains("...Opsdesk: unable to read " + dir.File("Missing.ini") + "; no mission modes!"));
  // The start-up counts as done even though the file is missing, so the selection gets as far as
  // the empty table and reports an unknown mode.
  mmg.mmgSelectMissionMode("Solosortie");
  EXPECT_TRUE(capture.Contains("...Opsdesk: unknown mission mode Solosortie!"));
  EXPECT_EQ("", Msn());
}

TEST_F(MissionManagerTest, UnloadFreesTheModeAndTheNetworkLayer) {
  Start();
  mmg.mmgSetNetworkLayerName("OpsdeskTestModeNet.dll");
  // Works only because Start left no network layer loaded: with one in place the call returns at
  // once, whatever name was set since.
  mmg.mmgLoadNetworkLayer();
  void* net = nullptr;
  ASSERT_EQ(1, core.interfaces.ifmGetInterface("NET", &net));
  // Given back at once, so that the unload below can free the module without delay.
  core.interfaces.ifmReleaseInterface("NET", &net);
  mmg.mmgLoadNetworkLayer();
  EXPECT_EQ(1, core.dll.GetUseCount("OpsdeskTestModeNet.dll")) << "loaded once";
  mmg.mmgUnload();
  EXPECT_EQ("", Msn());
  // -1 means the tag is not registered at all, unlike 0, which would be a registered interface
  // nobody holds.
  EXPECT_EQ(-1, core.interfaces.GetReferenceCount("NET"));
  EXPECT_FALSE(os::osIsModuleMapped("OpsdeskTestModeAlpha.so"));
  EXPECT_FALSE(os::osIsModuleMapped("OpsdeskTestModeNet.so"));
}

TEST_F(MissionManagerTest, TheNamedNetworkLayerStartsBeforeTheDefaultMode) {
  mmg.mmgSetNetworkLayerName("OpsdeskTestModeNet.dll");
  mmg.mmgLoad(dir.File("Opsdesk.ini").c_str());
  void* net = nullptr;
  // The network layer waits for the pilot list just as the default mode does.
  EXPECT_EQ(0, core.interfaces.ifmGetInterface("NET", &net)) << "nothing before the pilot list";
  mmg.mmgSetPilotListFile(dir.File("PilotList.ini").c_str());
  ASSERT_EQ(1, core.interfaces.ifmGetInterface("NET", &net));
  core.interfaces.ifmReleaseInterface("NET", &net);
  EXPECT_EQ("Alpha", Msn());
  // The host's command-line launch asks again: still one load.
  mmg.mmgLoadNetworkLayer();
  // The layer was loaded along with the default mode, so the repeated request leaves the count at
  // 1.
  EXPECT_EQ(1, core.dll.GetUseCount("OpsdeskTestModeNet.dll"));
}

TEST_F(MissionManagerTest, ANetworkLayerThatFailsIsReported) {
  Start();
  mmg.mmgSetNetworkLayerName("NoSuchLayer.dll");
  mmg.mmgLoadNetworkLayer();
  EXPECT_TRUE(capture.Contains("...Opsdesk: unable to load network layer NoSuchLayer.dll!"));
  mmg.mmgSetNetworkLayerName("OpsdeskTestModeSilent.dll");
  mmg.mmgLoadNetworkLayer();
  EXPECT_TRUE(capture.Contains("...Opsdesk: network layer OpsdeskTestModeSilent.dll did not register NET!"));
  // A module that registers no NET is freed again and does not stay mapped.
  EXPECT_FALSE(os::osIsModuleMapped("OpsdeskTestModeSilent.so"));
}

TEST_F(MissionManagerTest, FoldersComeBackZeroTerminatedAndCut) {
  Start();
  char buffer[KESH_MAX_PATH];
  mmg.mmgGetMissionsDirectory(buffer, sizeof buffer);
  EXPECT_STREQ("\\data\\Missions", buffer);
  mmg.mmgGetCampaignsDirectory(buffer, sizeof buffer);
  EXPECT_STREQ("\\data\\Campaigns", buffer);
  // Six bytes hold the five characters of "\data" and the closing zero.
  mmg.mmgGetPilotDataDirectory(buffer, 6);
  EXPECT_STREQ("\\data", buffer);
  MissionManagerClass fresh;
  fresh.mmgGetMissionControlDirectory(buffer, sizeof buffer);
  EXPECT_STREQ("", buffer);
  // A null buffer is ignored, whatever size comes with it.
  fresh.mmgGetMissionControlDirectory(nullptr, 10);
}

TEST_F(MissionManagerTest, ThePilotListIsCreatedLentAndSavedOnEveryRelease) {
  Start();
  ASSERT_FALSE(std::filesystem::exists(dir.File("PilotList.ini")));
  IniFileClass* first = nullptr;
  IniFileClass* second = nullptr;
  // The first request builds the list and, as the file is new, saves it at once.
  mmg.mmgGetPilotList(&first);
  ASSERT_NE(nullptr, first);
  EXPECT_TRUE(std::filesystem::exists(dir.File("PilotList.ini"))) << "created when missing";
  mmg.mmgGetPilotList(&second);
  EXPECT_EQ(first, second) << "one list, lent to both";
  EXPECT_EQ(2, mmg.GetPilotListLendCount());

  first->SetString("Pilot001", "Name", "Kaarna");
  // Each release writes the file, even while another holder remains, and clears the caller's
  // pointer.
  mmg.mmgReleasePilotList(&first);
  EXPECT_EQ(nullptr, first);
  EXPECT_NE(std::string::npos, dir.Read("PilotList.ini").find("Name=Kaarna")) << "saved at the first release";
  second->SetString("Pilot001", "CurrentPilot", "1");
  mmg.mmgReleasePilotList(&second);
  // With no lends left the list object is still kept, ready for the next request.
  EXPECT_EQ(0, mmg.GetPilotListLendCount());
  EXPECT_NE(std::string::npos, dir.Read("PilotList.ini").find("CurrentPilot=1"));

  // A list that was not lent is not saved, and the holder keeps its pointer.
  IniFileClass foreign(dir.File("Other.ini").c_str(), 0, 1, 0);
  IniFileClass* stray = &foreign;
  // The pointer is not the manager's own list, so the call returns before any save.
  mmg.mmgReleasePilotList(&stray);
  EXPECT_EQ(&foreign, stray);
  EXPECT_FALSE(std::filesystem::exists(dir.File("Other.ini")));
  mmg.mmgReleasePilotList(nullptr);
}

TEST_F(MissionManagerTest, APilotListKeptOnDiskIsReadAndKept) {
  dir.Write("PilotList.ini", "[Pilot001]\r\nName=Vesi\r\n");
  Start();
  IniFileClass* list = nullptr;
  mmg.mmgGetPilotList(&list);
  // The file exists, so the first request reads it and does not save over it.
  ASSERT_NE(nullptr, list);
  char name[64];
  EXPECT_STREQ("Vesi", list->GetString("Pilot001", "Name", "", name, sizeof name));
  mmg.mmgReleasePilotList(&list);
  EXPECT_NE(std::string::npos, dir.Read("PilotList.ini").find("Name=Vesi"));
}

// The real module, loaded by name from the run tree as the host loads it.
class OpsdeskModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  }
  void TearDown() override { coreShutdown(core); }
  CoreServices core;
  DebugCapture capture;
  TempDir dir;
};

TEST_F(OpsdeskModuleTest, LoadsByNameRegistersMmgAndTheSampleDefaultMode) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Opsdesk.dll"));
  auto* mmg = coreGet<MMGInterface>(core, "MMG");
  ASSERT_NE(nullptr, mmg);
  mmg->mmgSetMissionControlDirectory(KESH_SAMPLE_DATA_DIR "/Flight");
  // The module's manager keeps this path only for reading the table; the mode itself comes with
  // the next call.
  mmg->mmgLoad(KESH_SAMPLE_DATA_DIR "/Flight/Opsdesk.ini");
  mmg->mmgSetPilotListFile(dir.File("PilotList.ini").c_str());
  // The sample's default is the real single-mission mode, which registers MSN.
  EXPECT_TRUE(capture.Contains("Solosortie MissionControl DLL Initialized..."));
  void* msn = coreGet<void>(core, "MSN");
  EXPECT_NE(nullptr, msn);
  // MSN must be given back here, or the unload below could not free the mode at once.
  if (msn) core.interfaces.ifmReleaseInterface("MSN", &msn);
  char inForce[64] = "";
  mmg->mmgGetMissionMode(inForce, sizeof inForce);
  EXPECT_STREQ("Solosortie", inForce);
  mmg->mmgUnload();
  EXPECT_TRUE(capture.Contains("Solosortie MissionControl DLL Deinitialized..."));
  EXPECT_EQ(nullptr, coreGet<void>(core, "MSN"));

  // Modes from elsewhere load through the same DLL manager.
  core.dll.dllSetDirectory(OPSDESK_MODE_DIR);
  dir.Write("Opsdesk.ini", kModes);
  // Loads the default mode straight away: the pilot list path outlives mmgUnload, which also
  // allows the default to be tried anew.
  mmg->mmgLoad(dir.File("Opsdesk.ini").c_str());
  auto* mode = coreGet<TestModeInterface>(core, "MSN");
  ASSERT_NE(nullptr, mode);
  EXPECT_STREQ("Alpha", mode->GetModeName());
  coreRelease(core, "MSN", &mode);
  mmg->mmgUnload();
  EXPECT_EQ(nullptr, coreGet<void>(core, "MSN"));
  // MMG is released before the library is freed, so the module can be unmapped at once.
  coreRelease(core, "MMG", &mmg);
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Opsdesk.dll"));
  EXPECT_FALSE(os::osIsModuleMapped("Opsdesk.so"));
  EXPECT_EQ(-1, core.interfaces.GetReferenceCount("MMG"));
}

}  // namespace
