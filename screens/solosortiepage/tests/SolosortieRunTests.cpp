// The single mission set-up screen and the hangar headless through the real Screenframe,
// Displaydriver, Stickreader and Wordbank, on the sample data.
//  - With the mission screens' stand-in manager: the saved page opens as the options say, Start
//    loads the picked mission and moves on to the base screen, the choices are written back.
//  - With the real Opsdesk and its sample modes: Start prepares a new mission in the real
//    Solosortie from the block [Solosortie] restored; a hangar whose definition names a mode
//    selects it through Opsdesk and prepares that mode's sortie before its summary.
#include <gtest/gtest.h>

#include "RealModeRun.h"
#include "ScreenRunSupport.h"

using namespace screentest;

namespace {

class SolosortieRunTest : public ScreenRunTest {};
using RealModeRunTest = RealModeRun;

// Start's text button (the definition's item 5) and a click on it after the screen settled.
const char* const kStart = "@20 mouse 530 452\n@26 click 530 452\n";

TEST_F(SolosortieRunTest, StartLoadsThePickedSavedMissionAndTheChoicesAreWrittenBack) {
  const std::string options = m_Dir + "/Options.ini";
  missiontest::writeFile(options, "[Solosortie]\r\nLoadMission=TRUE\r\nLoadMissionFilename=test.msn\r\n"
                                  "MissionWeather=INCLEMENT\r\n");
  std::string loaded;
  Hooks hooks;
  hooks.prepare = [&](TestManager& m) {
    core.options.optLoadOptionIniFile(options.c_str());
    m.Data().m_Name[0] = 0;  // so the start's load shows
  };
  hooks.after = [&](TestManager& m) { loaded = m.Data().m_Name; };
  Run("SingleMissionScreen", std::string(kStart) + "@120 quit\n", hooks);
  EXPECT_EQ("Test", loaded) << Log();
  EXPECT_TRUE(LoggedPart("Solosortiepage: the mode Solosortie was refused")) << "the stand-in manager swaps no mode";
  EXPECT_FALSE(LoggedPart("has no flight for the player")) << Log();
  EXPECT_TRUE(LoggedPart("Loading Menu Surface BaseScreen...")) << "the base screen follows\n" << Log();
  std::string written = missiontest::readFile(options);
  EXPECT_EQ("TRUE", iniValue(written, "LoadMission"));
  EXPECT_EQ("Test.MSN", iniValue(written, "LoadMissionFilename")) << "the listed spelling of the picked file";
  EXPECT_EQ("RANDOM", iniValue(written, "MissionWeather")) << "INCLEMENT is not this screen's word";
}

// The pilots replace the screen and keep it in the history; their Done comes back; Escape then
// walks back once more, and with nothing left to go back to the menus end.
TEST_F(SolosortieRunTest, EscapeWalksBackThroughTheHistory) {
  missiontest::writeFile(m_Dir + "/Options.ini", "");
  Hooks hooks;
  hooks.prepare = [&](TestManager&) { core.options.optLoadOptionIniFile((m_Dir + "/Options.ini").c_str()); };
  int result = Run("SingleMissionScreen",
                   "@20 mouse 320 452\n@24 click 320 452\n@60 mouse 530 452\n@64 click 530 452\n@100 tap KEY_ESCAPE\n"
                   "@200 quit\n",
                   hooks);
  std::vector<std::string> screens;
  for (const auto& l : capture.lines)
    if (l.rfind("Loading Menu Surface ", 0) == 0 && l.find("Page...") == std::string::npos) screens.push_back(l.substr(21));
  EXPECT_EQ((std::vector<std::string>{"SingleMissionScreen...", "PilotRecordScreen...", "SingleMissionScreen..."}), screens)
      << Log();
  EXPECT_TRUE(LoggedPart("...last menu name not specified! - Exiting out of menu system instead...")) << Log();
  EXPECT_EQ(1, result) << "the menus ended as a quit ends them";
}

TEST_F(SolosortieRunTest, WithoutAListableMissionTheSavedPageKeepsStartOff) {
  const std::string options = m_Dir + "/Options.ini";
  missiontest::writeFile(options, "[Solosortie]\r\nLoadMission=TRUE\r\n");
  Hooks hooks;
  hooks.prepare = [&](TestManager&) {
    core.options.optLoadOptionIniFile(options.c_str());
    // The manager has its mission; the folder keeps only one whose aircraft nobody knows.
    std::string text = missiontest::readFile(mmg.missions + "/Test.MSN");
    fs::remove(mmg.missions + "/Test.MSN");
    for (size_t at = text.find("Tiira"); at != std::string::npos; at = text.find("Tiira", at)) text.replace(at, 5, "Nojet");
    missiontest::writeFile(mmg.missions + "/Other.msn", text);
  };
  Run("SingleMissionScreen", std::string(kStart) + "@60 quit\n", hooks);
  EXPECT_FALSE(LoggedPart("Loading Menu Surface BaseScreen...")) << "a disabled start goes nowhere\n" << Log();
  std::vector<std::string> frames = Frames();
  ASSERT_FALSE(frames.empty());
  std::string shown = missiontest::readFile(frames.back().substr(0, frames.back().size() - 4) + ".txt");
  EXPECT_NE(std::string::npos, shown.find("TEXT \"Start\" 530,452 510,442,41,21 colour 110,110,110"))
      << "start in its disabled colour\n" << shown;
  EXPECT_EQ(std::string::npos, missiontest::readFile(options).find("LoadMissionFilename"))
      << "nothing was listed, nothing is kept";
}

TEST_F(RealModeRunTest, StartPreparesTheRestoredChoicesInTheSingleMissionModeAndWritesThemBack) {
  missiontest::writeFile(m_Dir + "/Options.ini",
                         "[Solosortie]\r\nLoadMission=FALSE\r\nAircraftType=tiira\r\nMissionMap=Harjuranta\r\n"
                         "MissionType=SWEEP\r\nMissionTime=NOON\r\nMissionWeather=INCREMENT\r\n"
                         "AirActivity=HEAVY\r\nAirDefenseActivity=LIGHT\r\n");
  setenv("KESH_SND_TRACE", (m_Dir + "/sounds.txt").c_str(), 1);
  Outcome o = Run("SingleMissionScreen", std::string(kStart) + "@150 quit\n");
  unsetenv("KESH_SND_TRACE");
  EXPECT_EQ("Solosortie", o.mode);
  EXPECT_FALSE(LoggedPart("was refused")) << Log();
  ASSERT_TRUE(o.playerFlight) << "the real mode made a mission with a flight for the player\n" << Log();
  EXPECT_EQ("TIIRA", o.aircraft) << "the restored type, upper-cased";
  EXPECT_EQ(4, o.weather) << "the screen's word INCREMENT travels as index 5, the mission's INCLEMENT";
  EXPECT_TRUE(LoggedPart("Loading Menu Surface BaseScreen...")) << Log();
  // The base screen's three key sounds, made at build time, from the menu data catalog.
  std::string sounds = missiontest::readFile(m_Dir + "/sounds.txt");
  for (const char* key : {" Typewriter1.wav ", " Typewriter2.wav ", " Typewriter3.wav "})
    EXPECT_NE(std::string::npos, sounds.find(key)) << key << "\n" << sounds << Log();
  EXPECT_FALSE(LoggedPart("Typewriter")) << Log();
  // What the page held, written back in the screen's words.
  EXPECT_EQ("FALSE", Option("LoadMission"));
  EXPECT_EQ("TIIRA", Option("AircraftType"));
  EXPECT_EQ("HARJURANTA", Option("MissionMap"));
  EXPECT_EQ("SWEEP", Option("MissionType"));
  EXPECT_EQ("NOON", Option("MissionTime"));
  EXPECT_EQ("INCREMENT", Option("MissionWeather"));
  EXPECT_EQ("HEAVY", Option("AirActivity"));
  EXPECT_EQ("LIGHT", Option("AirDefenseActivity"));
  // The first flight is recorded: the screen made the default pilot current.
  EXPECT_TRUE(fs::exists(m_Dir + "/PilotData/PilotList.ini"));
}

// The sample's instant-action hangar: a file of its own whose navigation names the mode.
TEST_F(RealModeRunTest, AHangarWhoseDefinitionNamesAModeSelectsItAndShowsItsSortie) {
  // The sample options: [Quickfight] names the sample jet and map.
  fs::copy_file(KESH_DATA_DIR "/Options.ini", m_Dir + "/Options.ini");
  Outcome o = Run("InstantActionScreen", "@30 quit\n");
  EXPECT_EQ("Quickfight", o.mode) << Log();
  EXPECT_TRUE(o.playerFlight) << "the mode's sortie was prepared before the summary\n" << Log();
  EXPECT_FALSE(LoggedPart("the mission has no player flight")) << Log();
  std::string shown = LastFrameText();
  // The flight's lines in two columns: the labels at 0, the values at the definition's 200.
  for (const char* line : {"PAINTED \"Objective:\" 0,0", "PAINTED \"Aircraft:\" 0,", "PAINTED \"HAUKKA\" 200,",
                           "PAINTED \"2 Tiira light fighter\" 200,"})
    EXPECT_NE(std::string::npos, shown.find(line)) << line << "\n" << shown;
}

}  // namespace
