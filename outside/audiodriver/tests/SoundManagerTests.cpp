// The sound manager against the real core services, with sounds sox wrote, mixed
// without a device through Mix.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "DebugCapture.h"
#include "Os.h"
#include "SoundManager.h"
#include "SoundTestSupport.h"
#include "core/CoreServices.h"

using namespace sndtest;

namespace {

// GoogleTest builds a new fixture for each test, so core, message capture, folder and manager
// start afresh. The members are destroyed in reverse order of declaration: the manager goes first,
// then the folder holding its files, then the capture and the core.
class SoundManagerTest : public ::testing::Test {
 protected:
  // The capture is attached before coreInit, so it is already in place while the core starts. The
  // sound folder is named last, once the core is up.
  void SetUp() override {
    // As CTest sets them, for runs of the binary by hand.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The final 0 keeps a value that the environment already holds, so a choice made by CTest or
    // on the command line wins over these defaults.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    snd.sndSetDirectory(dir.Path().c_str());
  }
  // The manager is shut down while the core it works with is still running. GoogleTest also comes
  // here when the ASSERT in SetUp has failed.
  void TearDown() override {
    snd.Shutdown();
    coreShutdown(core);
  }
  // A sound sox makes in the sound folder: format options, then effects.
  std::string Make(const std::string& name, const std::string& format, const std::string& effects) {
    // The option -n gives sox no input file, so the effects must create the signal themselves with
    // synth. The strings go to the shell unquoted; names and options must not contain spaces of
    // their own. A failing sox is noted with EXPECT, and the test goes on to its own checks.
    std::string path = dir.File(name);
    EXPECT_TRUE(sox("-n " + format + " " + path + " " + effects)) << name;
    return path;
  }
  // The sound has seconds times rate frames: 0.2 s at 44100 Hz gives 8820. The volume is the peak
  // as a share of full scale, so 0.3 peaks near 9830.
  std::string Tone(const std::string& name, double seconds, int hz, double volume = 0.3, int rate = 44100) {
    return Make(name, "-r " + std::to_string(rate) + " -b 16 -c 1",
                "synth " + std::to_string(seconds) + " sine " + std::to_string(hz) + " vol " + std::to_string(volume));
  }
  // How the manager names a file it found in the sound folder.
  std::string SoundPath(const std::string& name) const { return dir.Path() + "\\" + name; }
  // Mixing is what moves playback time on in these tests: 4410 frames are 0.1 s at 44100 Hz. The
  // buffer holds two samples for each frame, left then right, and starts as zeros.
  std::vector<int16_t> Mix(int frames) {
    std::vector<int16_t> out(size_t(2 * frames));
    snd.Mix(out.data(), frames);
    return out;
  }
  // Returns one sample per frame, so the result can be compared index by index with a mono
  // reference. Side 0 is left and 1 is right.
  static std::vector<int16_t> Side(const std::vector<int16_t>& stereo, int side) {
    std::vector<int16_t> out;
    for (size_t i = size_t(side); i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
  }
  // The handle starts at -2, which is neither an id nor the failure value -1. The comparison
  // therefore also proves that the manager wrote the handle when loading failed.
  int Load(const char* name) {
    int handle = -2;
    int id = snd.sndLoadSound(&handle, name, 0);
    EXPECT_EQ(id, handle);
    return id;
  }
  // Frames until the channel stops, mixing in small pieces.
  int FramesUntilStopped(int channel, int limit) {
    // The count grows in steps of 10, so a sound of 4405 frames is reported as 4410; the callers'
    // tolerances allow for that. The limit ends the loop for a channel that would not stop by
    // itself.
    int frames = 0;
    while (snd.sndIsPlaying(channel) && frames < limit) {
      Mix(10);
      frames += 10;
    }
    return frames;
  }

  CoreServices core;
  DebugCapture capture;
  TempDir dir;
  SoundManagerClass snd;
};

TEST_F(SoundManagerTest, TwoSoundsPlayedAtOnceMixToTheirSum) {
  // The peaks of 0.3 and 0.25 add up to at most 0.55 of full scale, so neither mix can clip and
  // the test compares plain sums. The second sound ends after 6615 of the 8820 frames, which also
  // covers a channel that drops out in the middle of a mix.
  std::string a = Tone("a.wav", 0.2, 440, 0.3);
  std::string b = Tone("b.wav", 0.15, 660, 0.25);
  // sox's own mix, without its automatic scaling.
  std::string sum = dir.File("sum.wav");
  // The option -D switches off dither, whose random noise would make the reference differ from an
  // exact sum.
  ASSERT_TRUE(sox("-m -v 1 " + a + " -v 1 " + b + " -D " + sum));
  std::vector<int16_t> reference = soxDecode(sum);
  ASSERT_EQ(8820u, reference.size());

  // One name comes without its extension and one with it; both must lead to a file in the sound
  // folder.
  int ida = Load("a"), idb = Load("b.wav");
  ASSERT_GE(ida, 0);
  ASSERT_GE(idb, 0);
  int ca = -1, cb = -1;
  ASSERT_GE(snd.sndPlaySound(&ca, ida, 0), 0);
  ASSERT_GE(snd.sndPlaySound(&cb, idb, 0), 0);
  EXPECT_NE(ca, cb);
  // This is exactly the length of the longer sound, so both channels must already count as stopped
  // when the call returns.
  std::vector<int16_t> out = Mix(8820);
  int worst = 0;
  // Both sides are held against the same mono reference, because a sound without a position plays
  // at full level left and right. One step of difference is allowed for rounding.
  for (size_t f = 0; f < reference.size(); ++f)
    for (int side = 0; side < 2; ++side) worst = std::max(worst, std::abs(out[2 * f + size_t(side)] - reference[f]));
  EXPECT_LE(worst, 1);
  EXPECT_GT(rms(out, 0), 3000.0) << "the mix is not silence";
  EXPECT_EQ(0, snd.sndIsPlaying(ca));
  EXPECT_EQ(0, snd.sndIsPlaying(cb));
}

// The offset is added to the listener's position to place the source. The louder side is also the
// channel index for rms, so 1 - louder names the other side.
struct PlaceCase {
  const char* what;
  MatrixClass orientation;
  PositionClass offset;  // source minus listener
  int louder;            // 0 left, 1 right
};

TEST_F(SoundManagerTest, PositionedSoundsPanFromTheListenersRightAxis) {
  Tone("hum.wav", 1.0, 300, 0.5);
  int id = Load("hum");
  ASSERT_GE(id, 0);
  const MatrixClass north = MatrixClass::Identity();
  // Facing east: right is south.
  const MatrixClass east = {{{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  // The side follows from the sign of the offset along the listener's right row. Facing east, that
  // row is (0, -1, 0): an offset of (0, 100, 0) gives -100, which is left, and (0, -100, 0) gives
  // 100, which is right. The last case gives -60 and must stay left although the source is behind.
  const PlaceCase cases[] = {
      {"west, facing north", north, {-100, 0, 0}, 0},
      {"east, facing north", north, {100, 0, 0}, 1},
      {"north, facing east", east, {0, 100, 0}, 0},
      {"south, facing east", east, {0, -100, 0}, 1},
      {"behind and left", north, {-60, -80, 0}, 0},
  };
  // The listener stands far from the origin, so a pan worked out from the source's absolute
  // position instead of the difference would fail.
  const PositionClass listener{5000.0, -3000.0, 200.0};
  for (const PlaceCase& c : cases) {
    snd.sndSetListenerPosition(&listener);
    snd.sndSetListenerOrientation(&c.orientation);
    PositionClass at{listener.x + c.offset.x, listener.y + c.offset.y, listener.z + c.offset.z};
    int channel = -1;
    ASSERT_GE(snd.sndPlaySound3D(&channel, id, &at, 0), 0) << c.what;
    // A tenth of a second holds 30 whole periods of the 300 Hz tone, so the rms is steady and the
    // sides can be compared.
    std::vector<int16_t> out = Mix(4410);
    double louder = rms(out, c.louder), quieter = rms(out, 1 - c.louder);
    EXPECT_GT(louder, 1000.0) << c.what;
    EXPECT_GT(louder, 1.5 * quieter) << c.what;
    // Stopping also resets the caller's handle to -1. Without the stop, this sound would run on
    // into the next case's mix.
    snd.sndStopSound(&channel);
    EXPECT_EQ(-1, channel);
  }
}

TEST_F(SoundManagerTest, PositionedSoundsFadeWithDistanceToTheirRange) {
  Tone("hum.wav", 1.0, 300, 0.5);
  int id = Load("hum");
  float range = snd.sndGetSoundRange(id);
  ASSERT_GT(range, 0.0f);
  double level[3];
  // The distances are fractions of the sound's own range, so the test holds whatever the default
  // range is. No listener is set here: the manager's initial one must sit at the origin and face
  // along positive y for the source to be centred.
  const double distances[3] = {0.1 * range, 0.6 * range, 1.2 * range};
  for (int i = 0; i < 3; ++i) {
    PositionClass at{0.0, distances[i], 0.0};  // straight ahead
    int channel = -1;
    snd.sndPlaySound3D(&channel, id, &at, 0);
    std::vector<int16_t> out = Mix(4410);
    level[i] = rms(out, 0);
    EXPECT_NEAR(rms(out, 0), rms(out, 1), 1.0) << "ahead is centred";
    snd.sndStopSound(&channel);
  }
  // A straight-line fade would give 0.9 and 0.4 of full level here, a ratio of 2.25, so it passes.
  // Beyond the range the samples must be exactly zero, not merely quiet.
  EXPECT_GT(level[0], 2.0 * level[1]);
  EXPECT_EQ(0.0, level[2]) << "beyond the range nothing is heard";
}

TEST_F(SoundManagerTest, ApproachingSourceIsRaisedByTheDopplerShift) {
  Tone("beep.wav", 0.1, 500);
  int id = Load("beep");
  PositionClass at{0.0, 100.0, 0.0};
  int still = -1;
  snd.sndPlaySound3D(&still, id, &at, 0);
  // The unmoving source is measured first and serves as the yardstick for the moving one; its 0.1
  // s is 4410 frames.
  int stillFrames = FramesUntilStopped(still, 100000);
  int moving = -1;
  snd.sndPlaySound3D(&moving, id, &at, 0);
  // The source is at positive y, so a negative y velocity approaches the listener. With sound at
  // 340, the pitch factor is 340 / (340 - 170) = 2, and the sound is over in half the frames,
  // about 2205.
  VectorClass towards{0.0f, -170.0f, 0.0f};  // half the speed of sound
  snd.sndSetSoundVelocity(moving, &towards);
  int movingFrames = FramesUntilStopped(moving, 100000);
  EXPECT_NEAR(4410, stillFrames, 10);
  EXPECT_NEAR(stillFrames / 2, movingFrames, 20);
}

TEST_F(SoundManagerTest, VolumesMultiplyAndZeroIsSilent) {
  Tone("hum.wav", 1.0, 300, 0.5);
  int id = Load("hum");
  int channel = -1;
  snd.sndPlaySound(&channel, id, 0);
  // Each block of 2205 frames holds 15 whole periods of 300 Hz, so equal settings give an equal
  // rms wherever a block begins. The seven blocks of this test take 15435 frames, well inside the
  // one-second sound, so the channel is still playing at the end.
  double full = rms(Mix(2205), 0);
  ASSERT_GT(full, 5000.0);
  snd.sndSetVolume(channel, 50);
  EXPECT_NEAR(full / 2, rms(Mix(2205), 0), full * 0.01);
  snd.sndSetFadeLevel(50);
  EXPECT_NEAR(full / 4, rms(Mix(2205), 0), full * 0.01);
  // One setting goes back to 100 before the next is set to 0, so each silence below has a single
  // cause.
  snd.sndSetFadeLevel(100);
  snd.sndSetVolume(channel, 0);
  EXPECT_EQ(0.0, rms(Mix(2205), 0) + rms(Mix(2205), 1));
  snd.sndSetVolume(channel, 100);
  snd.sndSetSoundVolume(0);
  EXPECT_EQ(0.0, rms(Mix(2205), 0));
  snd.sndSetSoundVolume(100);
  snd.sndSetFadeLevel(0);
  EXPECT_EQ(0.0, rms(Mix(2205), 0));
  EXPECT_EQ(1, snd.sndIsPlaying(channel)) << "silent is not stopped";
}

TEST_F(SoundManagerTest, LowRateSoundsAreResampledLikeSox) {
  std::string path = Tone("low.wav", 0.5, 100, 0.5, 11025);
  // At 11025 Hz half a second is about 5512 frames, and four output frames for each make about
  // 22050. The ASSERT leaves a few frames for the way sox rounds the length.
  std::vector<int16_t> reference = soxDecode(path, 44100);
  ASSERT_NEAR(22050.0, double(reference.size()), 4.0);
  int id = Load("low");
  int channel = -1;
  snd.sndPlaySound(&channel, id, 0);
  std::vector<int16_t> left = Side(Mix(22050), 0);
  // sox's band-limited resampler against our straight lines: close for a slow tone,
  // away from the edges where sox's filter rings.
  int worst = 0;
  // The bound is written as f + 1000 < size because size - 1000 would wrap to a huge unsigned
  // value for a short reference. For a 100 Hz tone with a peak near 16384, straight lines between
  // samples at 11025 Hz stray by only about 7 steps, far below the limit.
  for (size_t f = 1000; f + 1000 < reference.size(); ++f) worst = std::max(worst, std::abs(left[f] - reference[f]));
  EXPECT_LT(worst, 330) << "within 1% of full scale";
}

TEST_F(SoundManagerTest, FrequencyIsAPercentOfTheSoundsOwnRate) {
  // 0.1 s recorded at 44100 and at 22050 Hz: a pitch percentage scales both alike.
  Tone("beep.wav", 0.1, 500);
  Tone("low.wav", 0.1, 500, 0.5, 22050);
  for (const char* name : {"beep", "low"}) {
    int id = Load(name);
    int channel = -1;
    snd.sndPlaySound(&channel, id, 0);
    // The percentage is set before anything is mixed, so it holds for the whole sound: 4410 frames
    // become 8820 at 50 and 2205 at 200. The file at 22050 Hz has half as many frames but lasts
    // equally long, so the same numbers apply.
    snd.sndSetFrequency(channel, 50);
    EXPECT_NEAR(8820, FramesUntilStopped(channel, 100000), 10) << name;
    snd.sndPlaySound(&channel, id, 0);
    snd.sndSetFrequency(channel, 200);
    EXPECT_NEAR(2205, FramesUntilStopped(channel, 100000), 10) << name;
    // Nonsense plays at the recorded rate.
    snd.sndPlaySound(&channel, id, 0);
    snd.sndSetFrequency(channel, 100000);
    EXPECT_NEAR(4410, FramesUntilStopped(channel, 100000), 10) << name;
  }
}

TEST_F(SoundManagerTest, StreamVolumeScalesTheStreamAndItEndsOnTime) {
  // Longer than the stream's read-ahead, so it is refilled while it plays.
  std::string path = Make("music.wav", "-r 44100 -b 16 -c 2", "synth 3 sine 220 sine 330 vol 0.6");
  std::vector<int16_t> reference = soxDecode(path);
  ASSERT_EQ(size_t(2 * 132300), reference.size());
  snd.sndSetStreamVolume(50);
  snd.sndPlayStream("music", 0);
  ASSERT_EQ(1, snd.sndIsStreamPlaying());
  int worst = 0;
  for (size_t at = 0; at < 132300; at += 1000) {
    // 132300 frames make 132 blocks of 1000 and a last one of 300. The final mix thus ends exactly
    // on the last frame, and the stream can be required to have stopped right there.
    int n = int(std::min<size_t>(1000, 132300 - at));
    std::vector<int16_t> out = Mix(n);
    for (size_t i = 0; i < out.size(); ++i)
      worst = std::max(worst, std::abs(out[i] - int(std::lrint(reference[2 * at + i] * 0.5))));
    if (at + size_t(n) < 132300) {
      ASSERT_EQ(1, snd.sndIsStreamPlaying()) << "still playing at frame " << at + size_t(n);
    }
    // The update comes after the playing check, so that check sees the state that Mix alone left
    // behind.
    snd.sndUpdate();
  }
  EXPECT_LE(worst, 1);
  EXPECT_EQ(0, snd.sndIsStreamPlaying()) << "a stream ends with its last frame";
}

TEST_F(SoundManagerTest, LoopingStreamWrapsAndANewStreamReplacesIt) {
  Make("loop.wav", "-r 44100 -b 16 -c 1", "synth 0.05 sine 441 vol 0.5");  // 2205 frames
  snd.sndPlayStream("loop.wav", 1);
  // The tone has a period of 100 frames and the file holds 22.05 periods. A tone that simply ran
  // on would not match itself 2205 frames later; only a wrap to the first sample, with no frame
  // lost or repeated, does.
  std::vector<int16_t> left = Side(Mix(2205 * 3), 0);
  EXPECT_EQ(1, snd.sndIsStreamPlaying());
  for (size_t f = 0; f < 2205 * 2; ++f) ASSERT_EQ(left[f], left[f + 2205]) << f;
  EXPECT_GT(rms(left, 0), 1000.0);
  Tone("short.wav", 0.01, 300);
  snd.sndPlayStream("short", 0);
  // The short file has 441 frames, so this mix plays it to its end. Had the looping stream
  // survived, something would still be playing.
  Mix(441);
  EXPECT_EQ(0, snd.sndIsStreamPlaying()) << "the looping stream was replaced";
  snd.sndPlayStream("loop", 1);
  snd.sndStopStream();
  EXPECT_EQ(0, snd.sndIsStreamPlaying());
  EXPECT_EQ(0.0, rms(Mix(100), 0));
}

// The menus' and flights' sounds come from catalogs, where a file's positions are the
// catalog's: a looping stream rewinds to its first sample all the same.
TEST_F(SoundManagerTest, ASoundAndALoopingStreamPlayFromACatalog) {
  // Something before them, so that neither starts at the catalog's first byte.
  std::string filler = Tone("filler.wav", 0.1, 200);
  std::string loop = Make("catloop.wav", "-r 44100 -b 16 -c 1", "synth 0.05 sine 441 vol 0.5");  // 2205 frames
  std::string tone = Tone("cattone.wav", 0.1, 660, 0.4);
  // The reference is decoded now because the loose file is deleted once the catalog has been
  // built.
  std::vector<int16_t> reference = soxDecode(tone);
  ASSERT_EQ(4410u, reference.size());
  std::string catalog = dir.File("sounds.cat");
  ASSERT_EQ(0, std::system((std::string(KESH_KCAT) + " " + catalog + " " + filler + " " + loop + " " + tone).c_str()));
  // With the loose files gone, the loads below can only be served from the catalog.
  for (const std::string& f : {filler, loop, tone}) std::filesystem::remove(f);
  snd.sndSetDirectory("");
  ASSERT_EQ(1, core.files.fmgAppendCatalog(catalog.c_str()));

  int id = Load("cattone");
  ASSERT_GE(id, 0);
  int channel = -1;
  ASSERT_GE(snd.sndPlaySound(&channel, id, 0), 0);
  std::vector<int16_t> out = Mix(4410);
  int worst = 0;
  for (size_t f = 0; f < reference.size(); ++f) worst = std::max(worst, std::abs(out[2 * f] - reference[f]));
  EXPECT_LE(worst, 1) << "the sound as sox reads it";

  // Earlier messages are dropped, so the search for a failed rewind looks at this stream's lines
  // alone.
  capture.Clear();
  snd.sndPlayStream("catloop", 1);
  std::vector<int16_t> left = Side(Mix(2205 * 4), 0);
  EXPECT_EQ(1, snd.sndIsStreamPlaying()) << "still looping after four rounds";
  for (size_t f = 0; f < 2205 * 3; ++f) ASSERT_EQ(left[f], left[f + 2205]) << f;
  EXPECT_GT(rms(left, 0), 1000.0);
  for (const std::string& line : capture.lines) EXPECT_EQ(std::string::npos, line.find("unable to rewind")) << line;
  snd.sndStopStream();
  // The stream is stopped first, because it plays out of the catalog that is removed here.
  core.files.fmgRemoveCatalog(catalog.c_str());
}

TEST_F(SoundManagerTest, BadFilesGiveMinusOneSilenceAndAMessage) {
  std::string good = Tone("good.wav", 0.05, 300);
  std::vector<uint8_t> bytes = readBytes(good);
  // The header still declares the full data size while the last 100 bytes are gone, which is the
  // truncation the messages below must name.
  writeBytes(dir.File("cut.wav"), std::vector<uint8_t>(bytes.begin(), bytes.end() - 100));
  Make("ulaw.wav", "-r 8000 -e u-law -b 8 -c 1", "synth 0.05 sine 300");
  capture.Clear();
  // The handle starts as a plausible id, so the check shows that a failed load overwrites it with
  // -1.
  int handle = 7;
  EXPECT_EQ(-1, snd.sndLoadSound(&handle, "missing", 0));
  EXPECT_EQ(-1, handle);
  EXPECT_TRUE(capture.Contains("...Audiodriver: sound file missing not found."));
  EXPECT_EQ(-1, Load("cut"));
  EXPECT_TRUE(capture.Contains("...Audiodriver: unable to load sound " + SoundPath("cut.wav") + ": truncated data."));
  EXPECT_EQ(-1, Load("ulaw.wav"));
  EXPECT_TRUE(capture.Contains("...Audiodriver: unable to load sound " + SoundPath("ulaw.wav") + ": not PCM (format 7)."));
  snd.sndPlayStream("cut", 0);
  EXPECT_EQ(0, snd.sndIsStreamPlaying());
  EXPECT_TRUE(capture.Contains("...Audiodriver: unable to play stream " + SoundPath("cut.wav") + ": truncated data."));
  int channel = -1;
  EXPECT_EQ(-1, snd.sndPlaySound(&channel, -1, 0));
  EXPECT_EQ(-1, channel);
  EXPECT_EQ(0.0, rms(Mix(100), 0));
}

TEST_F(SoundManagerTest, LoadedNamesAndFoundIdsAreOneNameSpace) {
  Tone("boom.wav", 0.05, 200);
  int id = Load("boom");
  ASSERT_GE(id, 0);
  // The comparison of names ignores case. The second load adds a holder to the same sound instead
  // of a second copy, so two unloads are needed below before the name disappears.
  EXPECT_EQ(id, Load("BOOM")) << "a name already loaded answers that sound";
  EXPECT_EQ(id, snd.sndFindSound("Boom"));
  EXPECT_EQ(-1, snd.sndFindSound("boom.wav")) << "the name is the text the caller gave";
  int handle = id;
  snd.sndUnloadSound(&handle);
  EXPECT_EQ(-1, handle);
  EXPECT_EQ(id, snd.sndFindSound("boom")) << "the second holder keeps it";
  // Unloading sets the caller's handle to -1, so the id has to be put back for the second holder.
  handle = id;
  snd.sndUnloadSound(&handle);
  EXPECT_EQ(-1, snd.sndFindSound("boom"));
  int channel = -1;
  EXPECT_EQ(-1, snd.sndPlaySound(&channel, id, 0)) << "an unloaded id plays nothing";
}

TEST_F(SoundManagerTest, ChannelHandlesAreNeverReusedAndStaleOnesAreRewritten) {
  Tone("beep.wav", 0.05, 500);
  int id = Load("beep");
  int channel = -1;
  int first = snd.sndPlaySound(&channel, id, 0);
  ASSERT_GE(first, 0);
  EXPECT_EQ(first, channel);
  // After 1000 of the 2205 frames, 1205 remain. Playing again through a live handle keeps the
  // channel and its place; a restart would make the count below 2205.
  Mix(1000);
  EXPECT_EQ(first, snd.sndPlaySound(&channel, id, 0)) << "playing on: kept";
  EXPECT_NEAR(1205, FramesUntilStopped(channel, 100000), 10) << "it was not restarted";
  EXPECT_EQ(0, snd.sndIsPlaying(first));
  int second = snd.sndPlaySound(&channel, id, 0);
  EXPECT_NE(first, second) << "a finished channel's handle is stale";
  EXPECT_EQ(second, channel);
  EXPECT_EQ(0, snd.sndIsPlaying(first));
  // This copy still names the finished channel. Playing through it starts a new channel and
  // rewrites the variable, while the second one plays on undisturbed.
  int stale = first;
  int third = snd.sndPlaySound(&stale, id, 0);
  EXPECT_NE(first, third);
  EXPECT_EQ(third, stale);
  EXPECT_EQ(1, snd.sndIsPlaying(second));
  EXPECT_EQ(1, snd.sndIsPlaying(third));
  snd.sndStopAllSounds();
  EXPECT_EQ(0, snd.sndIsPlaying(second) + snd.sndIsPlaying(third));
  EXPECT_EQ(0, snd.sndIsPlaying(-1));
}

TEST_F(SoundManagerTest, SoundListGivesNamesSettingsAndLoops) {
  Tone("engine.wav", 0.05, 120);  // 2205 frames
  Tone("gun.wav", 0.02, 900);
  // Name is the key for sndFindSound and File is the sound to load. The first section sets all its
  // values, the second leaves them to the defaults, and the third points to a missing file, which
  // must not keep the other two from loading.
  writeText(dir.File("Flight.ini"),
            "[Sound000]\r\nName=Engine\r\nFile=engine\r\nVolume=50\r\nRange=500\r\nLoop=1\r\nPriority=3\r\n"
            "[Sound001]\r\nName=Gun\r\nFile=gun.wav\r\n"
            "[Sound002]\r\nName=Broken\r\nFile=nothing.wav\r\n");
  capture.Clear();
  snd.sndLoadSoundList("Flight");
  snd.sndFinishLoading();
  EXPECT_TRUE(capture.Contains("...Audiodriver: sound file nothing.wav not found."));
  int engine = snd.sndFindSound("engine");
  int gun = snd.sndFindSound("Gun");
  ASSERT_GE(engine, 0);
  ASSERT_GE(gun, 0);
  EXPECT_EQ(-1, snd.sndFindSound("Broken"));
  EXPECT_EQ(500.0f, snd.sndGetSoundRange(engine));
  EXPECT_EQ(3, snd.sndGetSoundValue(engine));
  EXPECT_EQ(SoundManagerClass::kDefaultRange, snd.sndGetSoundRange(gun));

  int channel = -1;
  snd.sndPlaySound(&channel, engine, 0);
  // The mix runs 100 frames past the second round, so a sound that did not loop would have stopped
  // by now.
  std::vector<int16_t> left = Side(Mix(2205 * 2 + 100), 0);
  EXPECT_EQ(1, snd.sndIsPlaying(channel)) << "a list sound with Loop=1 loops";
  for (size_t f = 0; f < 2205; ++f) ASSERT_EQ(left[f], left[f + 2205]) << f;

  // A template lends its settings to another file.
  Tone("idle.wav", 0.05, 80);
  int idle = -1;
  ASSERT_GE(snd.sndLoadSoundLike(&idle, "idle", engine), 0);
  EXPECT_EQ(500.0f, snd.sndGetSoundRange(idle));
  EXPECT_EQ(3, snd.sndGetSoundValue(idle));

  // The list holds the engine sound and this load adds a second holder. Unloading the list
  // therefore frees the gun but not the engine, and the last unload frees the engine and ends its
  // channel.
  int held = Load("Engine");
  EXPECT_EQ(engine, held);
  snd.sndUnloadSoundList();
  EXPECT_EQ(-1, snd.sndFindSound("Gun"));
  EXPECT_EQ(engine, snd.sndFindSound("Engine")) << "still held by its loader";
  snd.sndUnloadSound(&held);
  EXPECT_EQ(-1, snd.sndFindSound("Engine"));
  EXPECT_EQ(0, snd.sndIsPlaying(channel)) << "a freed sound stops its channels";
}

TEST_F(SoundManagerTest, DataFileSectionsDescribeSounds) {
  Tone("tone.wav", 0.05, 1000);
  writeText(dir.File("Rwr.ini"), "[LockTone]\r\nFile=tone\r\nRange=20\r\nPriority=9\r\n");
  int handle = -1;
  int lock = snd.sndLoadSoundFromData(&handle, "LockTone", "Rwr", 0);
  ASSERT_GE(lock, 0);
  EXPECT_EQ(lock, handle);
  EXPECT_EQ(20.0f, snd.sndGetSoundRange(lock));
  EXPECT_EQ(9, snd.sndGetSoundValue(lock));
  // Both ids play the same tone.wav, yet they differ: the first was loaded under its section name
  // with that section's settings, the second under the file name.
  int plain = snd.sndLoadSoundFromData(&handle, "tone.wav", "Rwr", 0);
  ASSERT_GE(plain, 0) << "a name without a section is a file";
  EXPECT_NE(lock, plain);
}

TEST_F(SoundManagerTest, FullChannelsGiveWayOnlyToTheLeastImportant) {
  Tone("a.wav", 1.0, 200);
  writeText(dir.File("List.ini"),
            "[Sound001]\r\nName=Low\r\nFile=a\r\nPriority=1\r\n[Sound002]\r\nName=High\r\nFile=a\r\nPriority=5\r\n");
  snd.sndLoadSoundList("List.ini");
  // With two channels, the third start already has to displace something. The high sound takes the
  // low one's channel, then a low one is refused, and a further high one ends c2, which started
  // before c3.
  snd.SetChannelCount(2);
  int low = snd.sndFindSound("Low"), high = snd.sndFindSound("High");
  int c1 = -1, c2 = -1, c3 = -1, c4 = -1;
  snd.sndPlaySound(&c1, low, 0);
  snd.sndPlaySound(&c2, high, 0);
  ASSERT_GE(snd.sndPlaySound(&c3, high, 0), 0) << "takes the low one's channel";
  EXPECT_EQ(0, snd.sndIsPlaying(c1));
  EXPECT_EQ(-1, snd.sndPlaySound(&c4, low, 0)) << "never displaces a more important sound";
  EXPECT_EQ(-1, c4);
  ASSERT_GE(snd.sndPlaySound(&c4, high, 0), 0);
  EXPECT_EQ(0, snd.sndIsPlaying(c2)) << "the oldest of equals goes";
  EXPECT_EQ(1, snd.sndIsPlaying(c3));
}

// The test moves this millisecond clock by hand, so the two-second limit passes without real
// waiting.
uint32_t g_FakeMs = 0;
uint32_t fakeClock() { return g_FakeMs; }

TEST_F(SoundManagerTest, UnrefreshedLoopingPositionedSoundStopsAfterTwoSeconds) {
  Tone("loop.wav", 0.05, 200);
  writeText(dir.File("List.ini"), "[Sound000]\r\nName=Hum\r\nFile=loop\r\nLoop=1\r\n");
  snd.sndLoadSoundList("List");
  int hum = snd.sndFindSound("Hum");
  g_FakeMs = 100000;
  os::osSetTimeSource(&fakeClock);
  PositionClass at{0.0, 10.0, 0.0};
  int channel = -1;
  snd.sndPlaySound3D(&channel, hum, &at, 0);
  int held = channel;
  // The first update comes 1500 ms after the start. Playing again restarts the count, so the next,
  // 1900 ms later, still finds the sound alive although 3400 ms have passed since the start. The
  // last comes 4000 ms after that refresh and must stop it.
  g_FakeMs += 1500;
  snd.sndUpdate();
  EXPECT_EQ(1, snd.sndIsPlaying(channel));
  EXPECT_EQ(held, snd.sndPlaySound3D(&channel, hum, &at, 0)) << "refreshed, same channel";
  g_FakeMs += 1900;
  snd.sndUpdate();
  EXPECT_EQ(1, snd.sndIsPlaying(channel));
  g_FakeMs += 2100;
  snd.sndUpdate();
  EXPECT_EQ(0, snd.sndIsPlaying(channel));
  // The time source outlives this test, so it has to be put back. Only EXPECTs stand between the
  // two calls, so a failed check does not skip this line.
  os::osSetTimeSource(nullptr);
}

}  // namespace
