// The real program on the sample data, headless, as far as the modules built
// so far carry it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;
};

class KeshRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kesh-e2e-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    m_Run = pattern;
    // A copy of the run tree, so the player's files Kesh writes stay in the test's folder.
    fs::copy(KESH_RUN_DIR, m_Run, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::remove(m_Run + "/Options.ini");
  }
  void TearDown() override { fs::remove_all(m_Run); }

  RunResult Run() {
    std::string command = "cd '" + m_Run + "' && " + m_Env + "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          "KESH_NO_MESSAGEBOX=1 KESH_DEBUG_LOG='" + m_Run + "/debug.txt' timeout 60 ./Kesh 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(m_Run + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string m_Run;
  std::string m_Env;  // further variables, "NAME=value " each
};

TEST_F(KeshRunTest, StartsOnTheSampleDataAndReachesTheMenuPhase) {
  ASSERT_TRUE(fs::exists(m_Run + "/Kesh")) << "the run tree holds the program";
  RunResult r = Run();
  // The start-up modules load in their order; the first one not built yet ends
  // the run with its message and a non-zero exit, after a clean shut-down.
  // Every start-up module is built: the run gets as far as the menu phase,
  // whose menu framework is the first module still to come.
  EXPECT_NE(0, r.exitCode) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("Kesh: Unable to load Screenframe DLL Screenframe.dll!")) << r.output;
  std::string debug = Read("debug.txt");
  EXPECT_NE(std::string::npos, debug.find("Interface Manager deinitialized...")) << "a clean shut-down";
  EXPECT_NE(std::string::npos, debug.find("OpenGL Version")) << "the graphics check ran";
  EXPECT_NE(std::string::npos, debug.find("...Landscape: 1 terrains found")) << "the sample terrain is listed";
  // What the player keeps: the completed start-up file and the options with their defaults.
  std::string options = Read("Options.ini");
  EXPECT_NE(std::string::npos, options.find("[GraphicsOptions]\r\n")) << options;
  EXPECT_NE(std::string::npos, options.find("MusicVolume=75\r\n")) << options;
  EXPECT_NE(std::string::npos, Read("startup.ini").find("NetworkLayerDLL=Netlink.dll"));
  EXPECT_TRUE(fs::is_directory(m_Run + "/ScreenShots"));
}

// Until the menu framework exists, a recording Screenframe answers the host's menu phase: the
// first run leads to a flight, the second quits. The mission comes from a test mission mode.
// Recording modules stand in only for modules that are not built yet.
TEST_F(KeshRunTest, FliesAFlightFromTheMenuPhaseAndTakesAScreenshot) {
  for (const char* m : {"Screenframe.so", "Sparkworks.so", "Radiotext.so"})
    if (!fs::exists(m_Run + "/System/" + m)) fs::copy_file(std::string(KESH_RECORDING_DIR) + "/" + m, m_Run + "/System/" + m);
  fs::copy_file(std::string(KESH_E2E_MODULE_DIR) + "/Solosortie.so", m_Run + "/System/Solosortie.so");
  std::ofstream(m_Run + "/record.txt") << "MNU mnuVerifyHostStamp = 0\nMNU mnuRun = 0 1\nFAD fadUpdateMs = 1\n";
  // Times from the flight's first simulated frame: the screenshot once the fade-in is over.
  std::ofstream(m_Run + "/input.txt") << "@1000ms tap KEY_S\n@1500ms tap KEY_ESCAPE\n@20000ms quit\n";
  // The trace lets a reloaded Screenframe go on with its answers where it left off.
  m_Env = "KESH_RECORD_SCRIPT='" + m_Run + "/record.txt' KESH_RECORD_TRACE='" + m_Run + "/trace.txt' " +
          "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' ";
  RunResult r = Run();
  std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_NE(std::string::npos, debug.find("...|Start Flight Loop")) << debug;
  EXPECT_NE(std::string::npos, debug.find("End Flight Loop, ExitCode=1")) << "ESCAPE ends the flight";
  EXPECT_EQ(std::string::npos, debug.find("End Flight Loop, ExitCode=2")) << "one flight, then the menus quit";
  std::string trace = Read("trace.txt");
  EXPECT_NE(std::string::npos, trace.find("MNU mnuRun(")) << trace;
  EXPECT_NE(std::string::npos, debug.find("Interface Manager deinitialized...")) << "a clean shut-down";
  EXPECT_TRUE(fs::exists(m_Run + "/ScreenShots/Shot001.bmp")) << debug;
  EXPECT_FALSE(fs::exists(m_Run + "/ScreenShots/Shot002.bmp"));
  // A 24-bit BMP of the display mode (bottom-up rows of blue, green, red): the frame shows the
  // environment's daytime sky colour behind everything, not the black of a cleared screen.
  std::string shot = Read("ScreenShots/Shot001.bmp");
  ASSERT_GT(shot.size(), 54u);
  auto word = [&](size_t at) { return int(uint8_t(shot[at])) | int(uint8_t(shot[at + 1])) << 8; };
  EXPECT_EQ("BM", shot.substr(0, 2));
  EXPECT_EQ(24, word(28));
  int width = word(18), height = word(22);
  EXPECT_EQ(640, width);
  EXPECT_EQ(480, height);
  size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
  size_t centre = 54 + size_t(height / 2) * rowBytes + size_t(width / 2) * 3;
  ASSERT_LT(centre + 2, shot.size());
  int blue = uint8_t(shot[centre]), red = uint8_t(shot[centre + 2]);
  EXPECT_GT(blue, 100) << "daylight";
  EXPECT_GT(blue, red + 40) << "sky blue";
}

}  // namespace
