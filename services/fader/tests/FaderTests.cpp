// The real Fader module, loaded through the DLL manager with the core services in
// this process, fading the recording renderer, display manager and sound manager:
// every level it sends is read back from the recording trace.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "TestTemp.h"
#include "core/CoreServices.h"
#include "interfaces/fad.h"

namespace {

using Lines = std::vector<std::string>;

// Gives each test its own core services, temporary directory and trace file. A test calls Start
// with the peers it wants, drives fad, and compares what Levels reads back from the trace; m_Seen
// marks how far the trace has been read, so each call answers only the news.
class FaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testTempPath("kesh-fader-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    m_Dir = pattern;
    m_Trace = m_Dir + "/trace.txt";
    setenv("KESH_RECORD_TRACE", m_Trace.c_str(), 1);
    // Keeps a script path inherited from the environment out of the test.
    unsetenv("KESH_RECORD_SCRIPT");
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
  }
  void TearDown() override {
    // The interface goes back before the library that implements it is freed.
    if (fad) Release();
    if (m_FaderLoaded) {
      EXPECT_EQ(1, core.dll.dllFreeLibrary("Fader.dll"));
    }
    // Peers go after Fader, which holds their interfaces until it is unloaded, and in reverse
    // order of loading.
    for (auto it = m_Peers.rbegin(); it != m_Peers.rend(); ++it) core.dll.dllFreeLibrary(it->c_str());
    coreShutdown(core);
    unsetenv("KESH_RECORD_TRACE");
    std::filesystem::remove_all(m_Dir);
  }

  // The recording peers first (the fader takes what is registered when it loads), then Fader.
  void Start(const std::vector<std::string>& peers) {
    // The peers and Fader come from different directories, so the peers must be loaded before the
    // directory is switched.
    core.dll.dllSetDirectory(KESH_RECORDING_DIR);
    for (const std::string& peer : peers) {
      ASSERT_EQ(1, core.dll.dllLoadLibrary((peer + ".dll").c_str())) << peer;
      m_Peers.push_back(peer + ".dll");
    }
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Fader.dll"));
    m_FaderLoaded = true;
    void* p = nullptr;
    core.interfaces.ifmGetInterface("FAD", &p);
    fad = static_cast<FADInterface*>(p);
    ASSERT_NE(nullptr, fad);
    // Drops anything recorded during loading, so the test's first Levels call shows only its own
    // fades.
    Levels();
  }
  void Release() {
    // The call works on a copy of the pointer, so fad is cleared by hand; TearDown then knows not
    // to release it a second time.
    void* p = fad;
    core.interfaces.ifmReleaseInterface("FAD", &p);
    fad = nullptr;
  }

  // The fade levels sent since the last call, as "GFX 50", "DSP 0", "SND 100".
  Lines Levels() {
    // Reads the whole trace again each time and skips the lines already seen. A trace that does
    // not exist yet simply reads as empty.
    Lines all;
    std::ifstream in(m_Trace, std::ios::binary);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    Lines levels;
    for (size_t i = m_Seen; i < all.size(); ++i) {
      const std::string& line = all[i];
      size_t at = line.find("SetFadeLevel(");
      if (at == std::string::npos) continue;
      // 13 is the length of "SetFadeLevel(". A line that starts with GFX and holds
      // SetFadeLevel(50) becomes "GFX 50".
      size_t open = at + 13;
      levels.push_back(line.substr(0, 3) + " " + line.substr(open, line.find(')', open) - open));
    }
    m_Seen = all.size();
    return levels;
  }

  CoreServices core;
  DebugCapture capture;
  FADInterface* fad = nullptr;
  std::string m_Dir, m_Trace;
  std::vector<std::string> m_Peers;
  size_t m_Seen = 0;
  bool m_FaderLoaded = false;
};

TEST_F(FaderTest, LoadsByNameRegistersFadAndReleasesItsPeersOnUnload) {
  Start({"Renderer", "Displaydriver", "Audiodriver"});
  EXPECT_TRUE(capture.Contains("Fader DLL Initialized..."));
  // The single reference on each tag is the one Fader took while loading.
  for (const char* tag : {"GFX", "DSP", "SND"}) EXPECT_EQ(1, core.interfaces.GetReferenceCount(tag)) << tag;
  Release();
  ASSERT_EQ(1, core.dll.dllFreeLibrary("Fader.dll"));
  // Tells TearDown that the library is already gone.
  m_FaderLoaded = false;
  EXPECT_TRUE(capture.Contains("Fader DLL Deinitialized..."));
  // -1 stands for a tag that is not registered, while 0 below means registered but held by nobody.
  EXPECT_EQ(-1, core.interfaces.GetReferenceCount("FAD"));
  for (const char* tag : {"GFX", "DSP", "SND"}) EXPECT_EQ(0, core.interfaces.GetReferenceCount(tag)) << tag;
}

TEST_F(FaderTest, FadeOutOverTheDefaultTimeEndsAtZeroAndAnswersOne) {
  Start({"Renderer", "Audiodriver"});
  fad->fadSetDefaultTime(1.0f);
  EXPECT_EQ(0, fad->fadFadeOut(0.0f));
  // The picture comes first because fadUpdate steps it before the sound.
  EXPECT_EQ((Lines{"GFX 100", "SND 100"}), Levels()) << "the first level goes out at once";
  EXPECT_EQ(0, fad->fadUpdate(0.5f));
  EXPECT_EQ((Lines{"GFX 50", "SND 50"}), Levels());
  EXPECT_EQ(0, fad->fadUpdate(0.25f));
  EXPECT_EQ((Lines{"GFX 25", "SND 25"}), Levels());
  EXPECT_EQ(1, fad->fadUpdate(0.25f));
  EXPECT_EQ((Lines{"GFX 0", "SND 0"}), Levels());
  EXPECT_EQ(0, fad->fadUpdate(0.25f)) << "nothing runs any more";
  EXPECT_TRUE(Levels().empty()) << "and nothing is sent";
}

TEST_F(FaderTest, FadeInRisesFromZeroToFull) {
  Start({"Renderer", "Audiodriver"});
  fad->fadSetDefaultTime(2.0f);
  EXPECT_EQ(0, fad->fadFadeIn(0.0f));
  EXPECT_EQ((Lines{"GFX 0", "SND 0"}), Levels());
  // 1.5 of 2 seconds remain, a level of 0.75, which a fade in turns round to 0.25. The times used
  // here are exact in binary, so truncating to a percentage loses nothing.
  fad->fadUpdate(0.5f);
  EXPECT_EQ((Lines{"GFX 25", "SND 25"}), Levels());
  fad->fadUpdate(1.0f);
  EXPECT_EQ((Lines{"GFX 75", "SND 75"}), Levels());
  EXPECT_EQ(1, fad->fadUpdate(1.0f)) << "past the end: stops at full";
  EXPECT_EQ((Lines{"GFX 100", "SND 100"}), Levels());
}

// One channel at a time: each has its own default and its own answer.
TEST_F(FaderTest, ChannelsRunApartWithTheirOwnDefaults) {
  struct Case {
    const char* name;
    int (FADInterface::*fade)(float);
    Lines first, half, end;
  };
  // Each case runs to its end, so the next one on the same channel starts from idle. The expected
  // lists hold one line each, which also proves that the other channel sends nothing.
  const Case cases[] = {
      {"sound out", &FADInterface::fadFadeSoundOut, {"SND 100"}, {"SND 50"}, {"SND 0"}},
      {"sound in", &FADInterface::fadFadeSoundIn, {"SND 0"}, {"SND 50"}, {"SND 100"}},
      {"picture out", &FADInterface::fadFadePictureOut, {"GFX 100"}, {"GFX 50"}, {"GFX 0"}},
      {"picture in", &FADInterface::fadFadePictureIn, {"GFX 0"}, {"GFX 50"}, {"GFX 100"}},
  };
  Start({"Renderer", "Audiodriver"});
  fad->fadSetSoundDefaultTime(0.5f);
  fad->fadSetPictureDefaultTime(4.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool sound = c.first[0][0] == 'S';
    // Half of the default set for that channel: 0.25 of 0.5 seconds, or 2 of 4.
    float half = sound ? 0.25f : 2.0f;
    EXPECT_EQ(0, (fad->*c.fade)(0.0f));
    EXPECT_EQ(c.first, Levels());
    EXPECT_EQ(0, fad->fadUpdate(half));
    EXPECT_EQ(c.half, Levels());
    EXPECT_EQ(1, fad->fadUpdate(half));
    EXPECT_EQ(c.end, Levels());
  }
}

TEST_F(FaderTest, AnExplicitTimeHoldsOrStartsPartWayAgainstTheDefault) {
  Start({"Renderer"});
  fad->fadSetPictureDefaultTime(1.0f);
  // Twice the default: full for the first second, then the default's slope.
  fad->fadFadePictureOut(2.0f);
  // The remaining time goes 2, 1.5, 1, 0.5, 0.25, 0. At exactly 1 the level is still 100, because
  // the slope begins only below the default.
  fad->fadUpdate(0.5f);
  fad->fadUpdate(0.5f);
  fad->fadUpdate(0.5f);
  EXPECT_EQ(0, fad->fadUpdate(0.25f));
  EXPECT_EQ(1, fad->fadUpdate(0.25f));
  EXPECT_EQ((Lines{"GFX 100", "GFX 100", "GFX 100", "GFX 50", "GFX 25", "GFX 0"}), Levels());
  // Half the default: starts half-way down.
  fad->fadFadePictureOut(0.5f);
  EXPECT_EQ(1, fad->fadUpdate(0.5f));
  EXPECT_EQ((Lines{"GFX 50", "GFX 0"}), Levels());
}

TEST_F(FaderTest, TurningAFadeAroundRestartsItButRepeatingItChangesNothing) {
  Start({"Renderer", "Audiodriver"});
  fad->fadSetDefaultTime(1.0f);
  fad->fadFadeOut(0.0f);
  fad->fadUpdate(0.5f);
  Levels();
  // The same way again: the remaining half second stays.
  EXPECT_EQ(0, fad->fadFadeOut(0.0f));
  EXPECT_EQ((Lines{"GFX 50", "SND 50"}), Levels());
  fad->fadUpdate(0.25f);
  EXPECT_EQ((Lines{"GFX 25", "SND 25"}), Levels());
  // Turned round: a fresh full second of fading in.
  EXPECT_EQ(0, fad->fadFadeIn(0.0f));
  // The level jumps from 25 to 0: a turned fade starts from its own beginning, not from the level
  // reached.
  EXPECT_EQ((Lines{"GFX 0", "SND 0"}), Levels());
  fad->fadUpdate(0.75f);
  EXPECT_EQ((Lines{"GFX 75", "SND 75"}), Levels());
  EXPECT_EQ(1, fad->fadUpdate(0.25f));
}

TEST_F(FaderTest, BothChannelsMustStopBeforeTheAnswerIsOne) {
  Start({"Renderer", "Audiodriver"});
  fad->fadSetSoundDefaultTime(0.5f);
  fad->fadSetPictureDefaultTime(1.0f);
  fad->fadFadeOut(0.0f);
  Levels();
  // Two channels ran and one stopped, so the answer stays 0. In the next update only one runs and
  // stops, which is enough for 1.
  EXPECT_EQ(0, fad->fadUpdate(0.5f)) << "sound done, picture not";
  EXPECT_EQ((Lines{"GFX 50", "SND 0"}), Levels());
  EXPECT_EQ(1, fad->fadUpdate(0.5f)) << "only the picture ran, and it has stopped";
  EXPECT_EQ((Lines{"GFX 0"}), Levels());
}

TEST_F(FaderTest, WithDefaultsStillZeroAFadeIsImmediate) {
  Start({"Renderer", "Audiodriver"});
  // With no time given and a default of 0 nothing remains, so the starting call itself sends the
  // end level, stops both channels and answers 1.
  EXPECT_EQ(1, fad->fadFadeOut(0.0f));
  EXPECT_EQ((Lines{"GFX 0", "SND 0"}), Levels());
  EXPECT_EQ(1, fad->fadFadeIn(0.0f));
  EXPECT_EQ((Lines{"GFX 100", "SND 100"}), Levels());
  EXPECT_EQ(0, fad->fadUpdate(1.0f));
  EXPECT_TRUE(Levels().empty());
}

TEST_F(FaderTest, MillisecondUpdatesStepLikeSeconds) {
  Start({"Renderer", "Audiodriver"});
  fad->fadSetDefaultTime(1.0f);
  fad->fadFadeIn(0.0f);
  Levels();
  EXPECT_EQ(0, fad->fadUpdateMs(250));
  EXPECT_EQ((Lines{"GFX 25", "SND 25"}), Levels());
  EXPECT_EQ(0, fad->fadUpdateMs(500));
  EXPECT_EQ((Lines{"GFX 75", "SND 75"}), Levels());
  EXPECT_EQ(1, fad->fadUpdateMs(250));
  EXPECT_EQ((Lines{"GFX 100", "SND 100"}), Levels());
  // A menu frame loop of 40 ms frames over a 1 s fade: done on the 25th frame.
  fad->fadFadeOut(0.0f);
  // Starts at 1 because the call that ends the loop is not counted by the increment. The limit of
  // 100 keeps a fade that never ends from hanging the test.
  int frames = 1;
  while (fad->fadUpdateMs(40) == 0 && frames < 100) ++frames;
  // One frame of tolerance, since 0.04 is not exact in a float and the error adds up over the
  // subtractions.
  EXPECT_NEAR(25, frames, 1);
}

TEST_F(FaderTest, WithoutARendererThePictureGoesToTheDisplayManager) {
  Start({"Displaydriver", "Audiodriver"});
  fad->fadSetDefaultTime(1.0f);
  fad->fadFadeOut(0.0f);
  fad->fadUpdate(0.5f);
  // The sound is unaffected by the choice of picture output and keeps its place after it.
  EXPECT_EQ((Lines{"DSP 100", "SND 100", "DSP 50", "SND 50"}), Levels());
}

TEST_F(FaderTest, WithARendererTheDisplayManagerIsLeftAlone) {
  Start({"Renderer", "Displaydriver"});
  fad->fadSetDefaultTime(1.0f);
  fad->fadFadePictureIn(0.0f);
  // The list would also hold a DSP line if both outputs were served.
  EXPECT_EQ((Lines{"GFX 0"}), Levels());
}

TEST_F(FaderTest, WithNoPeersAtAllTheTimingStillRuns) {
  Start({});
  for (const char* tag : {"GFX", "DSP", "SND"}) EXPECT_EQ(-1, core.interfaces.GetReferenceCount(tag));
  fad->fadSetDefaultTime(1.0f);
  // The answers come from the channels' own countdown, so a caller waiting for 1 still gets it
  // when nobody receives the levels.
  EXPECT_EQ(0, fad->fadFadeOut(0.0f));
  EXPECT_EQ(0, fad->fadUpdate(0.5f));
  EXPECT_EQ(1, fad->fadUpdate(0.5f));
}

}  // namespace
