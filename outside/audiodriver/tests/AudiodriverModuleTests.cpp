// The real Audiodriver module, loaded by name through the DLL manager with the
// core services in this process, playing on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DebugCapture.h"
#include "Os.h"
#include "PositionClass.h"
#include "SoundTestSupport.h"
#include "core/CoreServices.h"
#include "interfaces/snd.h"

using namespace sndtest;

namespace {

uint32_t g_FakeMs = 0;
uint32_t fakeClock() { return g_FakeMs; }

class AudiodriverModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As CTest sets them, for runs of the binary by hand.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  }
  void TearDown() override { coreShutdown(core); }

  SNDInterface* Fetch() {
    void* p = nullptr;
    core.interfaces.ifmGetInterface("SND", &p);
    return static_cast<SNDInterface*>(p);
  }
  void Release(SNDInterface** snd) {
    void* p = *snd;
    core.interfaces.ifmReleaseInterface("SND", &p);
    *snd = static_cast<SNDInterface*>(p);
  }
  // Milliseconds until done() holds, calling sndUpdate as a frame loop would; -1 on timeout.
  template <class F>
  static int WaitMs(SNDInterface* snd, F done, int limitMs) {
    uint32_t start = os::osTimeMs();
    while (!done()) {
      int elapsed = int(os::osTimeDiff(os::osTimeMs(), start));
      if (elapsed > limitMs) return -1;
      snd->sndUpdate();
      os::osSleepMs(5);
    }
    return int(os::osTimeDiff(os::osTimeMs(), start));
  }

  CoreServices core;
  DebugCapture capture;
  TempDir dir;
};

TEST_F(AudiodriverModuleTest, LoadsByNameRegistersSndAndPlaysHeadless) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Audiodriver.dll"));
  SNDInterface* snd = Fetch();
  ASSERT_NE(nullptr, snd);
  EXPECT_TRUE(capture.Contains("...Audiodriver: audio device open (dummy), 44100 Hz stereo."));
  snd->sndSetDirectory(dir.Path().c_str());
  snd->sndSetSoundVolume(100);
  snd->sndSetStreamVolume(100);

  ASSERT_TRUE(sox("-n -r 22050 -b 16 -c 1 " + dir.File("shot.wav") + " synth 0.3 sine 400"));
  ASSERT_TRUE(sox("-n -r 44100 -b 16 -c 2 " + dir.File("speech.wav") + " synth 0.4 sine 300 sine 500"));
  int handle = -1;
  int shot = snd->sndLoadSound(&handle, "shot", 0);
  ASSERT_GE(shot, 0);
  int channel = -1;
  ASSERT_GE(snd->sndPlaySound(&channel, shot, 0), 0);
  EXPECT_EQ(1, snd->sndIsPlaying(channel));
  PositionClass at{-20.0, 0.0, 0.0};
  int positioned = -1;
  ASSERT_GE(snd->sndPlaySound3D(&positioned, shot, &at, 0), 0);
  // The dummy device consumes frames in real time: the sound ends on time.
  int ms = WaitMs(snd, [&] { return !snd->sndIsPlaying(channel) && !snd->sndIsPlaying(positioned); }, 3000);
  EXPECT_GE(ms, 150);
  EXPECT_GE(ms, 0) << "never ended";

  snd->sndPlayStream("speech", 0);
  EXPECT_EQ(1, snd->sndIsStreamPlaying());
  ms = WaitMs(snd, [&] { return !snd->sndIsStreamPlaying(); }, 3000);
  EXPECT_GE(ms, 250);
  EXPECT_GE(ms, 0) << "the stream never ended";
  snd->sndUnloadSound(&handle);
  snd->sndStopAllSounds();
  Release(&snd);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Audiodriver.dll"));
  EXPECT_FALSE(os::osIsModuleMapped("Audiodriver.so"));
  EXPECT_EQ(-1, core.interfaces.GetReferenceCount("SND")) << "ExitDLL unregistered SND";
}

TEST_F(AudiodriverModuleTest, VirtualOutputAdvancesByTheFrameClock) {
  setenv("KESH_SND_VIRTUAL", "1", 1);
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Audiodriver.dll"));
  unsetenv("KESH_SND_VIRTUAL");
  SNDInterface* snd = Fetch();
  ASSERT_NE(nullptr, snd);
  ASSERT_TRUE(sox("-n -r 44100 -b 16 -c 1 " + dir.File("beep.wav") + " synth 0.1 sine 400"));
  snd->sndSetDirectory(dir.Path().c_str());
  int handle = -1;
  int id = snd->sndLoadSound(&handle, "beep", 0);
  int channel = -1;
  snd->sndPlaySound(&channel, id, 0);
  snd->sndPlayStream("beep", 0);
  // The host's clock on a hand-driven time source: frames of exactly 40 ms.
  g_FakeMs = 500000;
  os::osSetTimeSource(&fakeClock);
  core.clock.clkTick();
  for (int i = 0; i < 2; ++i) {
    g_FakeMs += 40;
    core.clock.clkTick();
    snd->sndUpdate();
  }
  EXPECT_EQ(1, snd->sndIsPlaying(channel)) << "80 ms of 100";
  EXPECT_EQ(1, snd->sndIsStreamPlaying());
  g_FakeMs += 40;
  core.clock.clkTick();
  snd->sndUpdate();
  EXPECT_EQ(0, snd->sndIsPlaying(channel)) << "120 ms of 100";
  EXPECT_EQ(0, snd->sndIsStreamPlaying());
  os::osSetTimeSource(nullptr);
  Release(&snd);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Audiodriver.dll"));
}

// KESH_SND_FRAME_MS: each update mixes that step whatever the clock's frame took (frames of
// 500 ms here, as on a slow machine); a value that is not a step from 1 to 1000 ms is ignored.
TEST_F(AudiodriverModuleTest, AFixedVirtualStepOutlastsLongFrames) {
  ASSERT_TRUE(sox("-n -r 44100 -b 16 -c 1 " + dir.File("beep.wav") + " synth 0.1 sine 400"));
  struct Case {
    const char* step;
    int updatesPlaying;  // updates after which the 100 ms stream still plays; one more ends it
  };
  for (const Case& c : {Case{"40", 2}, Case{"0", 0}, Case{"40ms", 0}}) {
    SCOPED_TRACE(c.step);
    setenv("KESH_SND_VIRTUAL", "1", 1);
    setenv("KESH_SND_FRAME_MS", c.step, 1);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Audiodriver.dll"));
    unsetenv("KESH_SND_VIRTUAL");
    unsetenv("KESH_SND_FRAME_MS");
    SNDInterface* snd = Fetch();
    ASSERT_NE(nullptr, snd);
    snd->sndSetDirectory(dir.Path().c_str());
    snd->sndPlayStream("beep", 0);
    g_FakeMs = 500000;
    os::osSetTimeSource(&fakeClock);
    core.clock.clkTick();
    for (int i = 0; i <= c.updatesPlaying; ++i) {
      EXPECT_EQ(1, snd->sndIsStreamPlaying()) << "after " << i << " updates";
      g_FakeMs += 500;
      core.clock.clkTick();
      snd->sndUpdate();
    }
    EXPECT_EQ(0, snd->sndIsStreamPlaying());
    os::osSetTimeSource(nullptr);
    Release(&snd);
    EXPECT_EQ(1, core.dll.dllFreeLibrary("Audiodriver.dll"));
  }
}

}  // namespace
