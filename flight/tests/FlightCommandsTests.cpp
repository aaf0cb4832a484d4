// The flight commands driven by scripted input through the real input manager and the real
// control map (Stickreader and Inputbinds), the other peers recording.
#include <algorithm>
#include <cstdlib>

#include "FlightFixture.h"
#include "interfaces/ctl.h"
#include "interfaces/opt.h"

namespace {

const char* kControls =
    "[ControlSet001]\r\nPAUSE_FLIGHT=KEY_P\r\nTIME_COMPRESSION=KEY_T\r\nNORMAL_TIME=KEY_N\r\nCHANGE_TIME=KEY_C\r\n"
    "SCREEN_SHOT=KEY_S\r\nMAP=KEY_M\r\nEJECT=KEY_E\r\nEXIT_FLIGHT=KEY_ESCAPE\r\nSKIP_TO_NEXT=KEY_K\r\n";

const char* kStartup =
    "[Aerocore]\r\nMaxTimeCompression=8\r\nChangeTimeAmount=15\r\nEjectView=Outside\r\n"
    "[ScreenShot]\r\nFilenameFormat=Shot%03d.bmp\r\nMaxScreenShot=999\r\n"
    "[StartView]\r\nStartView000=Cockpit\r\n";

const char* kPeers =
    "GFX gfxInitialize = 1\nTER terInitTerrainSystem = 1\nMSN msnStartMission = 1\nFAD fadUpdateMs = 1\n"
    "MSN msnGetPlayerObjectId = 7\nMSN msnCanPause = 1\nMSN msnCanCompressTime = 1\nMSN msnCanChangeTime = 1\n"
    "MSN msnCanSkipToNext = 1\n"
    "VMG vmgFindView = 3\n";

class FlightCommandsTest : public FlightTest {
 protected:
  // Starts with the real input and control managers playing `input`; OBJ is the fake.
  void StartWithInput(const std::string& input, const std::string& startup = kStartup) {
    setenv("KESH_INPUT_SCRIPT", Write("input.txt", input).c_str(), 1);
    Write("Flight.ini", kControls);
    m_Startup = Write("Aerocore.ini", startup);
    std::string options = Write("Options.ini", "[ControlOptions]\r\nInputbinds=Flight.ini\r\n");
    Start(kPeers, {"Stickreader", "Inputbinds"}, &objects);
    core.options.optLoadOptionIniFile(options.c_str());
    CTLInterface* ctl = coreGet<CTLInterface>(core, "CTL");
    ASSERT_NE(nullptr, ctl);
    ctl->ctlSetDirectory(dir.c_str());
    coreRelease(core, "CTL", &ctl);
    // Every read of the clock is 100 ms later: one frame of 0.1 s per tick.
    g_TestStep = 100;
  }
  // The mission update's argument in each frame, in order.
  std::vector<std::string> MissionUpdates() const {
    std::vector<std::string> out;
    for (const std::string& l : Lines())
      if (l.rfind("MSN msnUpdate(", 0) == 0) out.push_back(l.substr(14, l.size() - 15));
    return out;
  }
  size_t IndexOf(const std::string& line) const {
    std::vector<std::string> lines = Lines();
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
  }
  size_t CountLine(const std::string& line) const {
    std::vector<std::string> lines = Lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }

  FakeObjects objects;
  std::string m_Startup;
};

TEST_F(FlightCommandsTest, ScriptedKeysPauseCompressTimeShootMapAndEject) {
  // @n is the n-th control update: frame n + 1, since frames 0 and 1 do not simulate.
  StartWithInput(
      "@1 tap KEY_P\n@4 tap KEY_P\n"
      "@6 tap KEY_T\n@8 tap KEY_T\n@10 tap KEY_T\n@12 tap KEY_T\n@14 tap KEY_N\n"
      "@16 tap KEY_C\n@18 tap KEY_S\n@20 tap KEY_S\n@22 tap KEY_M\n@24 tap KEY_M\n"
      "@26 tap KEY_E\n@28 tap KEY_E\n@300 quit\n");
  std::filesystem::create_directories(dir + "/Shots");
  for (const char* existing : {"Shot001.bmp", "Shot002.bmp", "Shot003.bmp"}) Write(std::string("Shots/") + existing, "x");
  flt->fltSetScreenShotDirectory((dir + "/Shots").c_str());

  // The flight ends by itself 5 s after the eject: back to the menus, not the end of the game.
  EXPECT_EQ(0, flt->fltRunFlight(dir.c_str(), m_Startup.c_str()));
  EXPECT_TRUE(capture.Contains("End Flight Loop, ExitCode=1"));

  std::vector<std::string> s = MissionUpdates();
  // Ejected in frame 27; 5 s of 0.1 s frames later the flight is over.
  ASSERT_GE(s.size(), 27u + 50u);
  EXPECT_LE(s.size(), 27u + 53u);
  // Frames 0 and 1 feed the mission with the frame's time, then P pauses (frames 2..4).
  EXPECT_EQ("0.1", s[0]);
  EXPECT_EQ("0.1", s[1]);
  for (size_t f : {2u, 3u, 4u}) EXPECT_EQ("0", s[f]) << "paused, frame " << f;
  EXPECT_EQ("0.1", s[5]) << "unpaused";
  // The factor cycles 1, 2, 4, 8, 1 with MaxTimeCompression 8; a frame's time is taken before
  // its commands, so each change shows one frame later.
  EXPECT_EQ("0.2", s[8]);
  EXPECT_EQ("0.4", s[10]);
  EXPECT_EQ("0.8", s[12]);
  EXPECT_EQ("0.1", s[14]);
  EXPECT_EQ("0.1", s[16]) << "NORMAL_TIME at factor 1 changes nothing";
  for (float update : objects.updates) EXPECT_LE(update, 0.2f) << "no sub-step above 2 DeltaT";

  // CHANGE_TIME moves the clock by ChangeTimeAmount 15 minutes.
  EXPECT_EQ(1u, CountLine("ENV envAddSeconds(900)"));
  // Shots 1 to 3 exist: the screenshots are numbers 4 and 5.
  EXPECT_EQ(1u, CountLine("GFX gfxTakeScreenShot(\"Shot004.bmp\")"));
  EXPECT_EQ(1u, CountLine("GFX gfxTakeScreenShot(\"Shot005.bmp\")"));
  // The map is drawn in the two frames it was open, with the view controls off meanwhile.
  EXPECT_EQ(2u, CountLine("TER terRenderAlternate()"));
  EXPECT_LT(IndexOf("VMG vmgSetEnabled(0)"), IndexOf("TER terRenderAlternate()"));
  // EJECT gives the eject order once, switches to the eject view and takes control away.
  EXPECT_EQ(std::vector<std::string>{"65,-1,0"}, objects.orders.orders);
  EXPECT_LT(IndexOf("GFX gfxTakeScreenShot(\"Shot005.bmp\")"), IndexOf("VMG vmgFindView(\"Outside\")"));
  EXPECT_EQ(0, objects.control.back());
}

TEST_F(FlightCommandsTest, SkipToNextRunsItsTimerThenAdvancesTheMission) {
  StartWithInput("@1 tap KEY_T\n@3 tap KEY_K\n@5 tap KEY_P\n@6 tap KEY_K\n@30 tap KEY_ESCAPE\n@100 quit\n",
                 std::string(kStartup) + "[SkipToNext]\r\nTimer=0.5\r\nSkipToNextView=Flyby\r\n");
  EXPECT_EQ(0, flt->fltRunFlight(dir.c_str(), m_Startup.c_str()));
  std::vector<std::string> s = MissionUpdates();
  ASSERT_GT(s.size(), 12u);
  EXPECT_EQ("0.2", s[4]) << "compressed before the skip";
  for (size_t f = 5; f <= 10; ++f) EXPECT_EQ("0.1", s[f]) << "the skip runs at real time, unpaused; frame " << f;
  // One skip only: the second SKIP_TO_NEXT comes while it runs. After 0.5 s the mission
  // advances, the environment takes its time and the start view comes back.
  EXPECT_EQ(1u, CountLine("MSN msnSkipToNext()"));
  EXPECT_LT(IndexOf("VMG vmgFindView(\"Flyby\")"), IndexOf("MSN msnSkipToNext()"));
  std::vector<std::string> lines = Lines();
  auto skipped = lines.begin() + long(IndexOf("MSN msnSkipToNext()"));
  EXPECT_NE(lines.end(), std::find(skipped, lines.end(), "ENV envSetTime(ptr)"));
  EXPECT_NE(lines.end(), std::find(skipped, lines.end(), "VMG vmgFindView(\"Cockpit\")")) << "the start view again";
}

TEST_F(FlightCommandsTest, QuitAndMapRefusedWithoutPlayerObject) {
  StartWithInput("@1 tap KEY_M\n@3 tap KEY_ESCAPE\n@50 quit\n",
                 std::string(kStartup) + "[MapSettings]\r\nMapInitSize=20000\r\n");
  objects.player.SetActive(0);
  EXPECT_EQ(0, flt->fltRunFlight(dir.c_str(), m_Startup.c_str())) << "EXIT_FLIGHT goes back to the menus";
  EXPECT_TRUE(capture.Contains("End Flight Loop, ExitCode=1"));
  EXPECT_EQ(0u, CountLine("TER terRenderAlternate()")) << "no map without a player object";
}

}  // namespace
