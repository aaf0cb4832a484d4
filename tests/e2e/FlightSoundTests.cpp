// What a player hears in flight, measured in the sound manager's own mix (KESH_SND_VIRTUAL with
// KESH_SND_CAPTURE) by numpy (measure_sound.py): the engine from the flight's first frames on,
// and the cannon over it while the trigger is held.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "SavedMissionRun.h"
#include "shell/Switches.h"

namespace {

struct Window {
  double rms = 0, tone = 0, rate = 0, peak = 0;
};

class FlightSoundTest : public SavedMissionFlightTest {
 protected:
  // Each flight frame mixes 40 ms, the paced frames' own flight time: frame n of the flight lies
  // n x 0.04 s after the sound of the flight begins, however busy the machine. One seed: the
  // gun's jams are drawn at random, and one in the burst silences the rest of it.
  void Capture() {
    PaceFrames();
    m_Env += "KESH_RANDOM_SEED=5 KESH_SND_VIRTUAL=1 KESH_SND_FRAME_MS=40 KESH_SND_CAPTURE='" + m_Run + "/heard.wav' KESH_SND_TRACE='" + m_Run +
             "/sound.txt' ";
  }
  // The capture's onset (s) and one window a pair of times from it.
  double Measure(double toneHz, double rateHz, const std::vector<std::pair<double, double>>& spans,
                 std::vector<Window>* windows) {
    std::string command =
        std::string(KESH_PYTHON) + " '" + KESH_MEASURE_SOUND + "' '" + m_Run + "/heard.wav' " + std::to_string(toneHz) + " " +
        std::to_string(rateHz);
    for (auto [a, b] : spans) command += " " + std::to_string(a) + " " + std::to_string(b);
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    EXPECT_EQ(0, pclose(pipe)) << out;
    std::istringstream lines(out);
    std::string word;
    double onset = -1;
    lines >> word >> onset;
    EXPECT_EQ("onset", word) << out;
    for (size_t i = 0; i < spans.size(); ++i) {
      Window w;
      EXPECT_TRUE(lines >> w.rms >> w.tone >> w.rate >> w.peak) << out;
      windows->push_back(w);
    }
    m_Measured = out;
    return onset;
  }
  std::string m_Measured;
};

// The lone jet of Strikepass, air-started at 200 m/s, seen from the chase view: its engine is
// heard from the start (the engine's whine, 1150 Hz, stands out of the noise around it); the
// trigger held from frame 150 to 200 adds the cannon's 20 reports a second and raises the
// level; after the burst it falls back to the engine's.
TEST_F(FlightSoundTest, TheEngineIsHeardAndAGunBurstRaisesTheLevel) {
  PrepareSavedMission("Strikepass", "@5 tap KEY_F2\n@150 key KEY_SPACE down\n@200 key KEY_SPACE up\n@300 tap KEY_ESCAPE\n");
  Capture();
  RunResult r = Run();
  const std::string debug = Read("debug.txt");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/heard.wav", std::string(keep) + "/engine-and-guns.wav", fs::copy_options::overwrite_existing);
    fs::copy_file(m_Run + "/sound.txt", std::string(keep) + "/engine-and-guns-sound.txt", fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(0, r.exitCode) << r.output;
  ASSERT_EQ("", RoadFlown(debug)) << debug;
  // Every sound the menus and the flight load is on disk (the flight loads its whole list).
  EXPECT_EQ(std::string::npos, debug.find("Audiodriver: sound file")) << debug;
  // The engine alone (frames 40 to 140), the burst (frames 158 to 195), the engine again (frames
  // 215 to 290).
  std::vector<Window> w;
  const double onset = Measure(1150, 20, {{1.6, 5.6}, {6.3, 7.8}, {8.6, 11.6}}, &w);
  ASSERT_GE(onset, 0.0) << "a capture that is never loud for two seconds\n" << Read("sound.txt");
  ASSERT_EQ(3u, w.size());
  const Window &engine = w[0], &burst = w[1], &after = w[2];
  // -40 dBFS: plainly audible, far above the dither of an empty mix.
  EXPECT_GT(engine.rms, 330.0) << m_Measured;
  EXPECT_GT(engine.tone, 20.0) << "the engine's whine\n" << m_Measured;
  EXPECT_GT(burst.rms, 1.5 * engine.rms) << m_Measured;
  EXPECT_GT(burst.rate, 10.0) << "the cannon's rate of fire in the burst\n" << m_Measured;
  EXPECT_LT(engine.rate, burst.rate / 3) << m_Measured;
  EXPECT_LT(after.rms, 1.3 * engine.rms) << "the level falls back when the trigger is let go\n" << m_Measured;
  EXPECT_GT(after.rms, 0.7 * engine.rms) << "the engine goes on\n" << m_Measured;
}

// The engine's note follows its spool: the sample is the engine at idle (its whine at 1150 Hz),
// and the aircraft asks for it faster in proportion to the spool (its pitch, engine speed over
// idle). Strikepass's jet starts at
// its mission's throttle; PageDown held from frame 40 to 140 takes it to idle, PageUp from 240
// to 300 to full military power. The strongest line of the whine, measured by numpy in the
// mix, stands where the pitch the sound manager was told puts it, low at idle and about
// MaxRPM / IdleRPM (100 / 60) times that at full power.
TEST_F(FlightSoundTest, TheEnginesNoteFollowsItsSpool) {
  PrepareSavedMission("Strikepass", "@5 tap KEY_F2\n@40 key KEY_PAGEDOWN down\n@140 key KEY_PAGEDOWN up\n"
                                    "@240 key KEY_PAGEUP down\n@300 key KEY_PAGEUP up\n@420 tap KEY_ESCAPE\n");
  Capture();
  RunResult r = Run();
  const std::string debug = Read("debug.txt"), trace = Read("sound.txt");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    fs::copy_file(m_Run + "/heard.wav", std::string(keep) + "/engine-spool.wav", fs::copy_options::overwrite_existing);
    fs::copy_file(m_Run + "/sound.txt", std::string(keep) + "/engine-spool-sound.txt", fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(0, r.exitCode) << r.output;
  ASSERT_EQ("", RoadFlown(debug)) << debug;
  std::vector<Window> w;
  // Idle (frames 150 to 235), full power (frames 330 to 410).
  const double onset = Measure(1150, 20, {{6.0, 9.4}, {13.2, 16.4}}, &w);
  ASSERT_GE(onset, 0.0) << trace;
  ASSERT_EQ(2u, w.size());
  // Within the Doppler shift of the chase view, as in the burst's run.
  EXPECT_NEAR(1150, w[0].peak, 1150 * 0.15) << "the whine at idle\n" << m_Measured;
  EXPECT_NEAR(100.0 / 60.0, w[1].peak / w[0].peak, 0.12) << "full power over idle\n" << m_Measured;
}

}  // namespace
