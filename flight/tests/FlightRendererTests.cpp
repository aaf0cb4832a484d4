// The flight over the real renderer (headless OpenGL), the other peers recording: a display
// the device cannot draw into refuses the flight with the mode asked for, a screenshot that
// cannot be written completely leaves no file and tells the player, and a flight refused at
// the terrain gives the renderer back what it took.
#include <dlfcn.h>
#include <link.h>
#include <sched.h>
#include <sys/mount.h>

#include <cstring>

#include "FakeMessages.h"
#include "FlightFixture.h"

namespace {

const char* kPeers =
    "TER terInitTerrainSystem = 1\nMSN msnStartMission = 1\nMSN msnGetPlayerObjectId = -1\nFAD fadUpdateMs = 1\n";

// What the renderer needs to start: a small display and room for a few meshes.
const char* kStartup =
    "[GraphicsSettings]\r\nZBufferDepth=24\r\nMaxVertexCount=256\r\nMaxIndexCount=768\r\nMaxTextureCount=32\r\n"
    "MaxModelType=8\r\nMaxMeshPerScene=16\r\nMaxModelPerScene=16\r\nMaxLightPerScene=8\r\n"
    "[ScreenShot]\r\nFilenameFormat=Shot%03d.bmp\r\nMaxScreenShot=999\r\n";

// Mesa's GL driver keeps its own blocks until the process ends; when SDL unloads it they would
// show as leaks of an unknown module and hide ours. Keeping the driver's libraries mapped
// leaves LeakSanitizer with what our modules alone did not give back.
void keepGlDriversMapped() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name ? info->dlpi_name : "";
        if (strstr(name, "/dri/") || strstr(name, "libEGL_mesa") || strstr(name, "libGLX_mesa") ||
            strstr(name, "libgallium"))
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

constexpr int kWidth = 64, kHeight = 48;
// A 24-bit BMP: the 54 bytes of its headers, then rows padded to four bytes.
constexpr size_t kShotBytes = 54 + kHeight * ((kWidth * 3 + 3) / 4 * 4);

class FlightRendererTest : public FlightTest {
 protected:
  void TearDown() override {
    if (!mounted.empty()) umount2(mounted.c_str(), MNT_DETACH);
    FlightTest::TearDown();
  }
  // The real renderer and the fake messages; the other peers recording.
  void StartWith(const std::string& script) {
    Replace("Radiotext", "MSG", static_cast<MSGInterface*>(&messages));
    Start(script, {"Renderer"});
  }
  // Loads a flight of that display size.
  int Load(int width, int height) {
    if (!flt) return -1;
    std::string options = Write("Options.ini", "[GraphicsOptions]\r\nDisplayWidth=" + std::to_string(width) +
                                                   "\r\nDisplayHeight=" + std::to_string(height) +
                                                   "\r\nDisplayDepth=32\r\n");
    core.options.optLoadOptionIniFile(options.c_str());
    int loaded = flt->fltLoadFlight(Write("Aerocore.ini", kStartup).c_str());
    keepGlDriversMapped();
    return loaded;
  }
  // A flight that loads and unloads, so that the GL driver is there and kept for a refused one.
  void FlyOnce() {
    ASSERT_EQ(1, Load(kWidth, kHeight));
    flt->fltUnloadFlight();
  }
  // A tmpfs of its own at `folder`, in a mount namespace of this process only, so nothing is
  // left mounted when the test process ends. False where this process may not mount.
  bool MountTmpfs(const std::string& folder, const char* size, unsigned long flags) {
    std::filesystem::create_directories(folder);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (mount("tmpfs", folder.c_str(), "tmpfs", flags, size) != 0) return false;
    mounted = folder;
    return true;
  }
  static std::string SystemPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }

  FakeMsg messages;
  std::string mounted;
};

struct DisplayCase {
  int width, height;
  const char* why;
};

// A side above what the system makes gives no window, before any GL is loaded (the first
// display of a run); sides of 0 or less give no back buffer.
TEST_F(FlightRendererTest, ADisplayTheDeviceCannotDrawIntoRefusesTheFlightWithTheModeAskedFor) {
  StartWith(kPeers);
  for (const DisplayCase& c : {DisplayCase{100000, kHeight, "no window"}, DisplayCase{-5, kHeight, "no back buffer"}}) {
    // The driver loaded and kept, so that LeakSanitizer does not count its blocks.
    if (c.width < 0) FlyOnce();
    capture.Clear();
    ASSERT_EQ(0, Load(c.width, c.height)) << c.why;
    char reason[512];
    EXPECT_EQ("Error Setting Graphics Display! (" + std::to_string(c.width) + " x " + std::to_string(c.height) +
                  " x 32 bits on display 0, from [GraphicsOptions])",
              flt->fltGetLoadFailure(reason, sizeof reason))
        << c.why;
    EXPECT_TRUE(capture.Contains("...flight engine: the load stopped at its graphics step; what it had loaded is unloaded."));
  }
  FlyOnce();
}

struct ShotCase {
  const char* name;
  const char* size;
  unsigned long flags;
  bool written;
};
void PrintTo(const ShotCase& c, std::ostream* out) { *out << c.name; }

class ScreenShotFolderTest : public FlightRendererTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ScreenShotFolderTest, AShotThatCannotBeWrittenLeavesNoFileAndTellsThePlayer) {
  const ShotCase& c = GetParam();
  // Before anything starts a thread: a process with threads may not take a mount namespace.
  std::string shots = dir + "/Shots";
  if (!MountTmpfs(shots, c.size, c.flags)) GTEST_SKIP() << "this process may not mount a tmpfs";
  StartWith(kPeers);
  ASSERT_EQ(1, Load(kWidth, kHeight));
  flt->fltSetScreenShotDirectory(shots.c_str());
  flt->fltFrameStep();
  flt->fltTakeScreenShot();

  std::string shot = shots + "/Shot001.bmp";
  std::string message = "Screenshot " + SystemPath(shot) + " could not be written.";
  if (c.written) {
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(kShotBytes, std::filesystem::file_size(shot));
    EXPECT_TRUE(messages.messages.empty());
  } else {
    EXPECT_FALSE(std::filesystem::exists(shot)) << "no cut or empty picture is left";
    EXPECT_EQ(std::vector<std::string>{message}, messages.messages);
    EXPECT_TRUE(capture.Contains("...Aerocore: screenshot " + SystemPath(shot) +
                                 " could not be written completely; it was removed."));
  }
  flt->fltUnloadFlight();
}

INSTANTIATE_TEST_SUITE_P(Folders, ScreenShotFolderTest,
                         ::testing::Values(ShotCase{"Full", "size=4k", 0, false},
                                           ShotCase{"ReadOnly", "size=1m", MS_RDONLY, false},
                                           ShotCase{"WithRoom", "size=1m", 0, true}),
                         [](const ::testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

// Under LeakSanitizer (the asan preset) this shows the refused flight gives back the device,
// the cameras and the loading screen with the modules unloaded as usual.
TEST_F(FlightRendererTest, AFlightRefusedAtTheTerrainShutsTheRendererDown) {
  StartWith(std::string(kPeers) + "TER terInitTerrainSystem = 1 0\n");
  FlyOnce();
  capture.Clear();
  ASSERT_EQ(0, Load(kWidth, kHeight));
  EXPECT_TRUE(std::any_of(capture.lines.begin(), capture.lines.end(),
                          [](const std::string& l) { return l.rfind("...max vertex per mesh", 0) == 0; }))
      << "the renderer's shutdown ran";
}

}  // namespace
