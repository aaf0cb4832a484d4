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
    std::string command = "cd '" + m_Run + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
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

}  // namespace
