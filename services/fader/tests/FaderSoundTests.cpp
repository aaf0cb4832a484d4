// The real Fader module fading the real sound manager, both loaded by name through the DLL
// manager. The sound manager runs on its virtual output (KESH_SND_VIRTUAL), stepped by the
// host's clock, and keeps what it mixed (KESH_SND_CAPTURE): the fade is measured in the samples
// a player would hear. sox writes the tone and reads the capture back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "Os.h"
#include "TestTemp.h"
#include "core/CoreServices.h"
#include "interfaces/fad.h"
#include "interfaces/snd.h"

namespace {

constexpr int kFrameMs = 50;
constexpr int kFramesPerStep = 44100 * kFrameMs / 1000;  // the capture's rate

uint32_t g_NowMs = 0;
uint32_t testClock() { return g_NowMs; }

bool Sox(const std::string& arguments) {
  return std::system((std::string(KESH_SOX) + " " + arguments + " 2>/dev/null").c_str()) == 0;
}

double Rms(const std::vector<int16_t>& samples, size_t first, size_t count) {
  double sum = 0;
  for (size_t i = first; i < first + count && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
  return count ? std::sqrt(sum / double(count)) : 0.0;
}

class FaderSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testTempPath("kesh-fader-snd-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    m_Dir = pattern;
    ASSERT_TRUE(Sox("-n -r 44100 -b 16 -c 1 " + m_Dir + "/tone.wav synth 3 sine 441 vol 0.5"));
    ASSERT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    setenv("KESH_SND_VIRTUAL", "1", 1);
    setenv("KESH_SND_CAPTURE", (m_Dir + "/heard.wav").c_str(), 1);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Audiodriver.dll"));
    m_Sound = true;
    unsetenv("KESH_SND_VIRTUAL");
    unsetenv("KESH_SND_CAPTURE");
    snd = coreGet<SNDInterface>(core, "SND");
    ASSERT_NE(nullptr, snd);
    snd->sndSetDirectory(m_Dir.c_str());
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Fader.dll"));
    fad = coreGet<FADInterface>(core, "FAD");
    ASSERT_NE(nullptr, fad);
    // The host's clock on a hand-driven time source: every step lasts exactly kFrameMs.
    g_NowMs = 100000;
    os::osSetTimeSource(&testClock);
    core.clock.clkTick();
  }
  void TearDown() override {
    Unload();
    os::osSetTimeSource(nullptr);
    coreShutdown(core);
    if (!m_Dir.empty()) std::filesystem::remove_all(m_Dir);
  }
  // The fader first: the sound manager is freed, and closes its capture, once nobody holds SND.
  void Unload() {
    if (fad) {
      coreRelease(core, "FAD", &fad);
      EXPECT_EQ(1, core.dll.dllFreeLibrary("Fader.dll"));
      if (snd) {
        EXPECT_EQ(1, core.interfaces.GetReferenceCount("SND")) << "Fader released SND";
      }
    }
    if (snd) coreRelease(core, "SND", &snd);
    if (m_Sound) {
      EXPECT_EQ(1, core.dll.dllFreeLibrary("Audiodriver.dll"));
    }
    m_Sound = false;
  }
  // One flight frame of sound.
  void Step() {
    g_NowMs += kFrameMs;
    core.clock.clkTick();
    snd->sndUpdate();
  }
  // What the player heard, once the sound manager has closed its capture: sox's decoding of it.
  std::vector<int16_t> Heard() {
    Unload();
    std::string raw = m_Dir + "/heard.raw";
    if (!Sox(m_Dir + "/heard.wav -t raw -e signed-integer -b 16 -L -c 2 -r 44100 " + raw)) return {};
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    return samples;
  }

  CoreServices core;
  SNDInterface* snd = nullptr;
  FADInterface* fad = nullptr;
  bool m_Sound = false;
  std::string m_Dir;
};

TEST_F(FaderSoundTest, ThePlayingSoundFollowsTheFadeLevel) {
  int handle = -1;
  int id = snd->sndLoadSound(&handle, "tone", 0);
  ASSERT_GE(id, 0);
  int channel = -1;
  ASSERT_GE(snd->sndPlaySound(&channel, id, 0), 0);
  // The level of each step, as a share of the tone at full level.
  std::vector<double> expected;
  Step();
  expected.push_back(1.0);

  fad->fadSetSoundDefaultTime(1.0f);
  fad->fadFadeSoundOut(0.0f);
  Step();
  expected.push_back(1.0);
  for (double share : {0.75, 0.5, 0.25}) {
    EXPECT_EQ(0, fad->fadUpdate(0.25f));
    Step();
    expected.push_back(share);
  }
  EXPECT_EQ(1, fad->fadUpdate(0.25f));
  Step();
  expected.push_back(0.0);
  EXPECT_EQ(1, snd->sndIsPlaying(channel)) << "faded, not stopped";

  // Half the default: the fade in starts half-way up.
  fad->fadFadeSoundIn(0.5f);
  Step();
  expected.push_back(0.5);
  EXPECT_EQ(0, fad->fadUpdate(0.25f));
  Step();
  expected.push_back(0.75);
  EXPECT_EQ(1, fad->fadUpdate(0.25f));
  Step();
  expected.push_back(1.0);
  snd->sndStopAllSounds();
  snd->sndUnloadSound(&handle);

  std::vector<int16_t> heard = Heard();
  const size_t step = 2 * kFramesPerStep;  // stereo samples
  ASSERT_EQ(expected.size() * step, heard.size()) << "one step of sound per frame, as sox reads the capture";
  double full = Rms(heard, 0, step);
  ASSERT_GT(full, 5000.0);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(full * expected[i], Rms(heard, i * step, step), full * 0.01) << "step " << i;
}

}  // namespace
