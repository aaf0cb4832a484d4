// OPT against the real core services: Options.ini lives in a temporary base
// directory served by the real file manager.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DebugCapture.h"
#include "IniFile.h"
#include "Shell.h"
#include "TestTemp.h"
#include "core/CoreServices.h"
#include "os/Os.h"

namespace {

// Every option with its default and type, in table order, as the game writes
// them into an empty Options.ini.
const char kAllDefaults[] =
    "[Pilot]\r\nLastName=Pilot\r\nFirstName=Ace\r\nCallsign=Eagle\r\nService=BLUE\r\n\r\n"
    "[Options]\r\nSection=0\r\n\r\n"
    "[GameplayOptions]\r\nMissionStart=1\r\nCockpitView=1\r\nDisplayUnit=0\r\nEnemySkill=1\r\nSimulation=1\r\n"
    "FlightModel=1\r\nWeaponEffectiveness=1\r\nAvionics=1\r\nTargeting=1\r\nHUDDisplay=1\r\nLanding=1\r\n"
    "Collision=1\r\nBlackout=1\r\nAmmoUsage=1\r\nFuelUsage=1\r\n\r\n"
    "[GraphicsOptions]\r\nDisplayDeviceID=0\r\nDisplayWidth=640\r\nDisplayHeight=480\r\nDisplayDepth=16\r\n"
    "AspectRatio=1.333333\r\nAntiAliasing=0\r\nLensFlare=0\r\nDetailLevel=0\r\nObjectDetail=0\r\n"
    "ObjectTexture=0\r\nCockpitTexture=0\r\nCockpitMirrors=0\r\nCockpitReflection=0\r\nEffectsDetail=0\r\n"
    "TerrainDetail=0\r\nTerrainTexture=0\r\nHorizonDistance=0\r\nLandunitDensity=0\r\nWaterDetail=0\r\n"
    "CloudsDetail=0\r\nShadow=0\r\n\r\n"
    "[SoundOptions]\r\nSoundVolume=100\r\nSpeechVolume=100\r\nMusicVolume=75\r\nNumChannels=16\r\n"
    "ReverseStereo=0\r\nSpeechSubtitles=1\r\n\r\n"
    "[ControlOptions]\r\nInputbinds=Default.ini\r\nSensitivity=90\r\nDeadZone=10\r\nForceFeedback=1\r\n"
    "TrackIR=1\r\n\r\n"
    "[MultiplayerOptions]\r\nLobbyLaunched=FALSE\r\n\r\n"
    "[MiscOptions]\r\nHUDDisplay=1\r\nForceAIPilot=FALSE\r\n\r\n"
    "[Quickfight]\r\nAircraftType=Tiira\r\nMissionMap=Harjuranta\r\nStartTime=16:30:00\r\nStartDate=05/10/1979\r\n"
    "StartTimeDeviation=120\r\nTextureSet=0\r\nNationalMarking=0\r\nSquadronMarking=0\r\nAircraftNumber=0\r\n"
    "KillMarking=0\r\n\r\n"
    "[Solosortie]\r\nAircraftType=Tiira\r\nService=BLUE\r\nMissionMap=Harjuranta\r\nMissionType=SWEEP\r\n"
    "MissionTime=RANDOM\r\nMissionWeather=RANDOM\r\nAirActivity=RANDOM\r\nAirDefenseActivity=RANDOM\r\n"
    "LoadMission=FALSE\r\nLoadMissionFilename=Training Take-Off\r\nMissionYear=1972\r\nStartYear=0\r\n"
    "EndYear=0\r\n\r\n"
    "[Campaign]\r\nCampaignName=\r\nPlayerService=BLUE\r\nPlayerUnit=\r\nDifficulty=NORMAL\r\nLength=NORMAL\r\n"
    "AircraftSupply=NORMAL\r\nWeaponSupply=NORMAL\r\nLoadCampaign=FALSE\r\nCampaignSavename=DefaultCampaignSave\r\n"
    "\r\n"
    "[Multiplayer]\r\nConnection=0\r\nPlayerColor=0\r\nSessionType=0\r\nGameType=0\r\nPassword=LetMeJoin1\r\n"
    "MaxPlayers=8\r\nIPAddress=127.0.0.1\r\n\r\n"
    "[DogfightHost]\r\nMissionMap=Harjuranta\r\nMissionYear=1972\r\nLoadout=0\r\nStartTime=10:30:00\r\n"
    "StartTimeDeviation=240\r\nRespawnTime=60\r\nRespawnDistance=4000.000000\r\nMinHeight=5000.000000\r\n"
    "MaxHeight=15000.000000\r\nHeightDeviation=5000.000000\r\nContrailAlt=7000.000000\r\nScreenshotsDelay=60\r\n"
    "StartYear=0\r\nEndYear=0\r\nWeatherType=SCATTERED\r\n\r\n"
    "[DogfightPlayer]\r\nAircraftType=Tiira\r\nTextureSet=DefaultTextureSet\r\nPlayerService=BLUE\r\n"
    "Squadron=DefaultTextureSet\r\n\r\n"
    "[CoopMission]\r\nMissionMap=Harjuranta\r\nMissionYear=1972\r\nContrailAlt=7000.000000\r\nService1=BLUE\r\n"
    "Service2=RED\r\nMission1=SWEEP\r\nAircraftType1=Tiira\r\nAircraftType2=Tiira\r\nAircraftType3=Kestrel\r\n"
    "AircraftType4=Kestrel\r\nScreenshotsDelay=60\r\nStartYear=0\r\nEndYear=0\r\nWeatherType=SCATTERED\r\n\r\n";

// Runs a whole core on a private base directory, so the manager and the direct reads and writes
// below meet on the same Options.ini. The tests call the manager through the interface fetched
// from the registry and look at its inner state through core.options.
class OptionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(coreInit(core));
    capture.Attach(core.debug);
    std::string pattern = testTempPath("kesh-opt-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    core.files.fmgSetBaseDirectory((dir + "/").c_str());
    void* p = nullptr;
    ASSERT_TRUE(core.interfaces.ifmGetInterface("OPT", &p));
    opt = static_cast<OPTInterface*>(p);
  }
  // The interface goes back while the registry still runs. opt is null if SetUp stopped early, and
  // then nothing is released. The directory is removed last, after the core has shut down.
  void TearDown() override {
    void* p = opt;
    if (p) core.interfaces.ifmReleaseInterface("OPT", &p);
    coreShutdown(core);
    std::filesystem::remove_all(dir);
  }
  // Binary mode keeps the \r\n as written, and the temporary stream closes before the function
  // returns, so a load right after it sees all the bytes. An existing file is replaced.
  void WriteOptions(const std::string& bytes) {
    std::ofstream(dir + "/Options.ini", std::ios::binary) << bytes;
  }
  // Goes past the manager, so it shows what was saved and not what is in memory. A missing file
  // gives an empty string.
  std::string ReadOptions() {
    std::ifstream in(dir + "/Options.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string Text(IniFileClass& ini, const char* section, const char* key) {
    char buffer[260];
    return ini.GetString(section, key, "<missing>", buffer, sizeof buffer);
  }

  CoreServices core;
  DebugCapture capture;
  std::string dir;
  OPTInterface* opt = nullptr;
};

TEST_F(OptionManagerTest, AnEmptyOptionsFileGetsEveryKeyInTableOrderWithItsType) {
  WriteOptions("");
  IniFileClass* options = opt->optLoadOptionIniFile("Options.ini");
  ASSERT_NE(nullptr, options);
  EXPECT_EQ(1, optWriteDefaults(options));
  // Comparing the whole text also pins the order, the number format and the line ends. An option
  // added to the table needs its line at the same place in kAllDefaults.
  EXPECT_EQ(kAllDefaults, ReadOptions());

  // The aspect ratio comes back as the very float the table names.
  IniFileClass back("Options.ini", 0, 0, 0);
  // The bits are compared because six decimals do not carry the nearest float to 4/3. That one is
  // 0x3FAAAAAB; 1.333333 lies about 2.8 steps lower and reads back as 0x3FAAAAA8.
  EXPECT_EQ(0x3FAAAAA8u, std::bit_cast<uint32_t>(back.GetFloat("GraphicsOptions", "AspectRatio", 0)));
}

TEST_F(OptionManagerTest, MissingKeysAreAddedAndPresentOnesKeepValueAndSpelling) {
  WriteOptions(
      "[pilot]\r\ncallsign=Viper\r\nService=Green\r\n\r\n"
      "[SoundOptions]\r\nMUSICVOLUME=12\r\nCustom=kept\r\n\r\n"
      "[Campaign]\r\nCampaignName=Desert Storm\r\n\r\n"
      "[Mine]\r\nA=b\r\n");
  IniFileClass* options = opt->optLoadOptionIniFile("Options.ini");
  ASSERT_EQ(1, optWriteDefaults(options));
  std::string saved = ReadOptions();
  // Found at position 0: the section keeps its lower-case name and its two keys stay in front.
  // LastName and FirstName are appended behind them in table order, while Callsign and Service are
  // not added again.
  EXPECT_EQ(0u, saved.find("[pilot]\r\ncallsign=Viper\r\nService=Green\r\nLastName=Pilot\r\nFirstName=Ace\r\n"))
      << saved;
  EXPECT_NE(std::string::npos, saved.find("[SoundOptions]\r\nMUSICVOLUME=12\r\nCustom=kept\r\nSoundVolume=100\r\n"));
  EXPECT_NE(std::string::npos, saved.find("CampaignName=Desert Storm\r\n"));
  EXPECT_NE(std::string::npos, saved.find("[Mine]\r\nA=b\r\n"));
  // This find is case-sensitive, so it passes over callsign=Viper and would hit only a key added
  // in the table's spelling.
  EXPECT_EQ(std::string::npos, saved.find("Callsign=")) << "the other spelling counts as present";

  // Every key of the table is in the file now: a read-only pass adds nothing.
  IniFileClass again("Options.ini", 1, 0, 4096);
  size_t before = again.GetTextBuffer().GetUsed();
  EXPECT_EQ(1, optWriteDefaults(&again));
  // An added key would take room in the text buffer, so an equal size shows that nothing was added
  // in memory either.
  EXPECT_EQ(before, again.GetTextBuffer().GetUsed());
  EXPECT_EQ(saved, ReadOptions());
}

TEST_F(OptionManagerTest, LendingCountsAndTheLastSaveReloads) {
  WriteOptions("[SoundOptions]\r\nSoundVolume=50\r\n");
  ASSERT_NE(nullptr, opt->optLoadOptionIniFile("Options.ini"));
  IniFileClass* first = nullptr;
  IniFileClass* second = nullptr;
  ASSERT_EQ(1, opt->optGetOptionIniFile(&first));
  ASSERT_EQ(1, opt->optGetOptionIniFile(&second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(2, core.options.GetReferenceCount());

  first->SetInt("SoundOptions", "SoundVolume", 60);
  int freeAfterChange = first->GetTextBuffer().GetFree();
  first->SetString("Pilot", "Callsign", "Hawk");
  EXPECT_LT(first->GetTextBuffer().GetFree(), freeAfterChange);
  // This save writes the file, clears the caller's pointer and lowers the count from 2 to 1. The
  // object is not reloaded, since second still points at it.
  EXPECT_EQ(1, opt->optSaveOptionIniFile(&first));
  EXPECT_EQ(nullptr, first);
  EXPECT_EQ(second, core.options.GetHeld()) << "still lent: not reloaded";
  EXPECT_NE(std::string::npos, ReadOptions().find("SoundVolume=60\r\n"));

  EXPECT_LT(second->GetTextBuffer().GetFree(), OptionManagerClass::kExtraBytes);
  // The last holder's save brings the count to 0 and reads the file in again, which gives back the
  // room that edits used up. The file is written before that, so Hawk survives.
  EXPECT_EQ(1, opt->optSaveOptionIniFile(&second));
  EXPECT_EQ(0, core.options.GetReferenceCount());
  IniFileClass* fresh = nullptr;
  ASSERT_EQ(1, opt->optGetOptionIniFile(&fresh));
  EXPECT_GE(fresh->GetTextBuffer().GetFree(), OptionManagerClass::kExtraBytes) << "the reload gave the room back";
  EXPECT_EQ("Hawk", Text(*fresh, "Pilot", "Callsign"));
  // Release answers the number of references left, 0 here, whereas save answers 1 for success,
  // whether or not other holders remain.
  EXPECT_EQ(0, opt->optReleaseOptionIniFile(&fresh));
}

TEST_F(OptionManagerTest, GivingBackAPointerThatIsNotTheHeldObjectChangesNothing) {
  WriteOptions("[A]\r\nK=1\r\n");
  ASSERT_NE(nullptr, opt->optLoadOptionIniFile("Options.ini"));
  IniFileClass* lent = nullptr;
  ASSERT_EQ(1, opt->optGetOptionIniFile(&lent));

  IniFileClass other("Other", 1, 1, 100);
  IniFileClass* wrong = &other;
  // A foreign pointer is cleared like the right one, but the count stays at 1, which is the
  // answer.
  EXPECT_EQ(1, opt->optReleaseOptionIniFile(&wrong));
  EXPECT_EQ(nullptr, wrong);
  IniFileClass* none = nullptr;
  EXPECT_EQ(1, opt->optReleaseOptionIniFile(&none));
  wrong = &other;
  // Changed in memory first, so that a save carried out by mistake would show up as K=2 in the
  // file.
  lent->SetInt("A", "K", 2);
  EXPECT_EQ(0, opt->optSaveOptionIniFile(&wrong));
  EXPECT_EQ("[A]\r\nK=1\r\n", ReadOptions()) << "nothing saved for a foreign pointer";
  EXPECT_EQ(1, core.options.GetReferenceCount());
  EXPECT_EQ(3, capture.Count("Invalid pOptionsIniFile!!"));

  EXPECT_EQ(0, opt->optReleaseOptionIniFile(&lent));
  // GetHeld gives the right object without a reference, so the pointer is accepted and it is the
  // count of 0 that refuses it. It is fetched again for the save, and the two refusals make the
  // two messages.
  IniFileClass* stale = core.options.GetHeld();
  EXPECT_EQ(0, opt->optReleaseOptionIniFile(&stale));
  stale = core.options.GetHeld();
  EXPECT_EQ(0, opt->optSaveOptionIniFile(&stale));
  EXPECT_EQ(2, capture.Count("Unable to release OptionIniFile, reference count already at 0!"));
  EXPECT_EQ(0, core.options.GetReferenceCount());
}

TEST_F(OptionManagerTest, ReadOnlyStopsAddingMissingKeys) {
  WriteOptions("");
  IniFileClass* options = opt->optLoadOptionIniFile("Options.ini");
  // The answer is the previous setting: 0 here, 1 on the next call.
  EXPECT_EQ(0, opt->optSetReadOnly(1));
  // GetInt answers the default in both modes; with read-only off it also adds the missing key,
  // which KeyExists shows.
  EXPECT_EQ(42, options->GetInt("A", "Missing", 42));
  EXPECT_FALSE(options->KeyExists("A", "Missing"));
  EXPECT_EQ(1, opt->optSetReadOnly(0));
  options->GetInt("A", "Missing", 42);
  EXPECT_TRUE(options->KeyExists("A", "Missing"));

  // A file loaded while read-only is made without auto-create.
  opt->optSetReadOnly(1);
  options = opt->optLoadOptionIniFile("Options.ini");
  options->GetInt("A", "Missing", 42);
  EXPECT_FALSE(options->KeyExists("A", "Missing"));
}

TEST_F(OptionManagerTest, ReloadReadsTheFileAgainAndNoObjectLendsNothing) {
  IniFileClass* out = nullptr;
  EXPECT_EQ(0, opt->optGetOptionIniFile(&out));
  opt->optReloadOptionIniFile();
  WriteOptions("[A]\r\nK=1\r\n");
  IniFileClass* options = opt->optLoadOptionIniFile("Options");
  options->SetInt("A", "K", 5);
  // The 5 was never saved, so the reload drops it and K is 1 again as in the file.
  opt->optReloadOptionIniFile();
  EXPECT_EQ(1, options->GetInt("A", "K", 0));
}

TEST_F(OptionManagerTest, ThePasswordNeverReachesTheDebugOutput) {
  // All four passwords used here end in PasswordXyz, so one search covers them, while the bare key
  // name Password in a message does not match. That also holds for the value with the line break,
  // whose second half would be found even if a message were split there.
  WriteOptions("[Multiplayer]\r\nPassword=OldPasswordXyz\r\n");
  IniFileClass* options = opt->optLoadOptionIniFile("Options.ini");
  ASSERT_EQ(1, optWriteDefaults(options));
  IniFileClass* lent = nullptr;
  opt->optGetOptionIniFile(&lent);
  EXPECT_EQ(1, lent->SetString("Multiplayer", "Password", "NewPasswordXyz"));
  EXPECT_EQ(0, lent->SetString("Multiplayer", "Password", "Broken\nPasswordXyz"));
  // Use up the text room, then try again: the failure names only the key.
  while (lent->SetString("Filler", "Key", std::string(1000, 'f').c_str())) {
  }
  while (lent->SetString("Filler", "Key", "f")) {
  }
  EXPECT_EQ(0, lent->SetString("Multiplayer", "Password", "FullPasswordXyz"));
  opt->optSaveOptionIniFile(&lent);
  EXPECT_TRUE(capture.Contains("Unable to append string Password to the buffer!"));
  for (const auto& line : capture.lines) EXPECT_EQ(std::string::npos, line.find("PasswordXyz")) << line;
}

// A load while the object is lent must not free it under its holders: each
// keeps reading its own object until it gives it back.
TEST_F(OptionManagerTest, AnObjectReplacedWhileLentLivesUntilItsLastHolderIsDone) {
  WriteOptions("[Pilot]\r\nCallsign=First\r\n");
  ASSERT_NE(nullptr, opt->optLoadOptionIniFile("Options.ini"));
  IniFileClass* a = nullptr;
  IniFileClass* b = nullptr;
  ASSERT_EQ(1, opt->optGetOptionIniFile(&a));
  ASSERT_EQ(1, opt->optGetOptionIniFile(&b));
  IniFileClass* old = a;

  std::ofstream(dir + "/Other.ini", std::ios::binary) << "[Pilot]\r\nCallsign=Second\r\n";
  IniFileClass* fresh = opt->optLoadOptionIniFile("Other.ini");
  ASSERT_NE(nullptr, fresh);
  EXPECT_NE(old, fresh) << "the lent object still occupies its memory";
  // The new object starts with a count of 0; the two references to the old one stay with the old
  // one, which is now listed as replaced.
  EXPECT_EQ(0, core.options.GetReferenceCount());
  EXPECT_EQ(1, core.options.GetReplacedCount());
  EXPECT_EQ("First", Text(*a, "Pilot", "Callsign"));
  EXPECT_EQ("Second", Text(*fresh, "Pilot", "Callsign"));

  // Its holders give it back as usual; the last one's release deletes it.
  EXPECT_EQ(1, opt->optReleaseOptionIniFile(&a));
  EXPECT_EQ(nullptr, a);
  b->SetString("Pilot", "Callsign", "Changed");
  // b holds the last reference, so this save also deletes the replaced object. It goes to
  // Options.ini, from which that object was loaded, and not to Other.ini, which is held by now.
  EXPECT_EQ(1, opt->optSaveOptionIniFile(&b)) << "its holder's change is written to its own file";
  EXPECT_EQ(nullptr, b);
  EXPECT_EQ(0, core.options.GetReplacedCount());
  EXPECT_NE(std::string::npos, ReadOptions().find("Callsign=Changed\r\n"));
  EXPECT_EQ(fresh, core.options.GetHeld()) << "the held object is not replaced by that save";
  EXPECT_EQ("Second", Text(*fresh, "Pilot", "Callsign"));
  EXPECT_FALSE(capture.Contains("Invalid pOptionsIniFile!!"));

  // An object replaced while lent and never given back is freed at shut-down.
  IniFileClass* kept = nullptr;
  ASSERT_EQ(1, opt->optGetOptionIniFile(&kept));
  // This load moves the lent object to the replaced ones. The message with count 1 is about that
  // object, as the newly held one was never lent.
  opt->optLoadOptionIniFile("Options.ini");
  core.options.Shutdown();
  EXPECT_TRUE(capture.Contains("Reference count for OptionIniFile is 1!"));
  EXPECT_EQ(0, core.options.GetReplacedCount());
}

// A full disk: the options stay in memory (no reload from the old file), the
// file stays as it was, and the failure is told once however often it recurs.
TEST_F(OptionManagerTest, ASaveThatFailsKeepsTheChangesInMemoryAndIsToldOnce) {
  WriteOptions("[SoundOptions]\r\nSoundVolume=50\r\n");
  IniFileClass* held = opt->optLoadOptionIniFile("Options.ini");
  // Makes writes fail with ENOSPC until the second call with 0. The setting is not tied to this
  // fixture, so it has to be taken back before other tests write.
  os::osSetWriteFaults(0, ENOSPC);
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, optWriteDefaults(held));
  // With the defaults above that makes four failed saves, against one line expected on stderr. The
  // last pass sets 60 + 2 = 62, the value that has to remain in memory.
  for (int i = 0; i < 3; ++i) {
    IniFileClass* lent = nullptr;
    ASSERT_EQ(1, opt->optGetOptionIniFile(&lent));
    lent->SetInt("SoundOptions", "SoundVolume", 60 + i);
    EXPECT_EQ(0, opt->optSaveOptionIniFile(&lent));
  }
  std::string err = testing::internal::GetCapturedStderr();
  os::osSetWriteFaults(0, 0);
  // A successful save by the last holder reloads from the file; doing so here would bring back 50.
  EXPECT_EQ(held, core.options.GetHeld()) << "not replaced by the old file";
  EXPECT_EQ(62, held->GetInt("SoundOptions", "SoundVolume", 0));
  EXPECT_EQ("[SoundOptions]\r\nSoundVolume=50\r\n", ReadOptions());
  EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
  EXPECT_NE(std::string::npos, err.find("Options.ini (No space left on device); the file is left as it was.")) << err;
  EXPECT_TRUE(capture.Contains("...unable to save default option .ini file!"));
}

TEST_F(OptionManagerTest, ShutDownReportsReferencesStillLent) {
  WriteOptions("");
  opt->optLoadOptionIniFile("Options.ini");
  IniFileClass* lent = nullptr;
  opt->optGetOptionIniFile(&lent);
  opt->optGetOptionIniFile(&lent);
  core.options.Shutdown();
  EXPECT_TRUE(capture.Contains("Reference count for OptionIniFile is 2!"));
  EXPECT_EQ(nullptr, core.options.GetHeld());
  // Core shut-down does it again on the emptied service without a message.
  capture.Clear();
  core.options.Shutdown();
  EXPECT_FALSE(capture.Contains("Reference count for OptionIniFile is 0!"));
}

}  // namespace
