// The real Fader module fading the real sound manager: the sound manager runs in
// this process without a device and its output is mixed by hand, so the fade is
// measured in the samples a player would hear. sox writes the tone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "SoundManager.h"
#include "core/CoreServices.h"
#include "interfaces/fad.h"

namespace {

double Rms(const std::vector<int16_t>& stereo) {
  double sum = 0;
  for (int16_t s : stereo) sum += double(s) * s;
  return stereo.empty() ? 0.0 : std::sqrt(sum / double(stereo.size()));
}

class FaderSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kesh-fader-snd-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    m_Dir = pattern;
    std::string command = std::string(KESH_SOX) + " -n -r 44100 -b 16 -c 1 " + m_Dir +
                          "/tone.wav synth 3 sine 441 vol 0.5 2>/dev/null";
    ASSERT_EQ(0, std::system(command.c_str()));
    ASSERT_EQ(1, coreInit(core));
    snd.sndSetDirectory(m_Dir.c_str());
    ASSERT_EQ(1, core.interfaces.ifmRegisterInterface("SND", static_cast<SNDInterface*>(&snd), nullptr));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Fader.dll"));
    void* p = nullptr;
    core.interfaces.ifmGetInterface("FAD", &p);
    fad = static_cast<FADInterface*>(p);
    ASSERT_NE(nullptr, fad);
  }
  void TearDown() override {
    if (fad) {
      void* p = fad;
      core.interfaces.ifmReleaseInterface("FAD", &p);
      core.dll.dllFreeLibrary("Fader.dll");
    }
    if (core.started) {
      EXPECT_EQ(0, core.interfaces.GetReferenceCount("SND")) << "Fader released SND";
      core.interfaces.ifmUnregisterInterface("SND");
    }
    snd.Shutdown();
    coreShutdown(core);
    if (!m_Dir.empty()) std::filesystem::remove_all(m_Dir);
  }
  // A twentieth of a second of what the device would get.
  double Loudness() {
    std::vector<int16_t> out(2 * 2205);
    snd.Mix(out.data(), 2205);
    return Rms(out);
  }

  CoreServices core;
  SoundManagerClass snd;
  FADInterface* fad = nullptr;
  std::string m_Dir;
};

TEST_F(FaderSoundTest, ThePlayingSoundFollowsTheFadeLevel) {
  int handle = -1;
  int id = snd.sndLoadSound(&handle, "tone", 0);
  ASSERT_GE(id, 0);
  int channel = -1;
  ASSERT_GE(snd.sndPlaySound(&channel, id, 0), 0);
  double full = Loudness();
  ASSERT_GT(full, 5000.0);

  fad->fadSetSoundDefaultTime(1.0f);
  fad->fadFadeSoundOut(0.0f);
  EXPECT_NEAR(full, Loudness(), full * 0.01);
  const double expected[] = {0.75, 0.5, 0.25};
  for (double share : expected) {
    EXPECT_EQ(0, fad->fadUpdate(0.25f));
    EXPECT_NEAR(full * share, Loudness(), full * 0.01) << share;
  }
  EXPECT_EQ(1, fad->fadUpdate(0.25f));
  EXPECT_EQ(0.0, Loudness()) << "silent after the fade out";
  EXPECT_EQ(1, snd.sndIsPlaying(channel)) << "faded, not stopped";

  // Half the default: the fade in starts half-way up.
  fad->fadFadeSoundIn(0.5f);
  EXPECT_NEAR(full * 0.5, Loudness(), full * 0.01);
  EXPECT_EQ(0, fad->fadUpdate(0.25f));
  EXPECT_NEAR(full * 0.75, Loudness(), full * 0.01);
  EXPECT_EQ(1, fad->fadUpdate(0.25f));
  EXPECT_NEAR(full, Loudness(), full * 0.01);
  snd.sndStopAllSounds();
  snd.sndUnloadSound(&handle);
}

}  // namespace
