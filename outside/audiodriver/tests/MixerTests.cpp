// The mixing function on its own: channel states in, frames out.
#include <gtest/gtest.h>

#include <vector>

#include "Mixer.h"

namespace {

// The channel only points into samples, so the vector must outlive it. Frames count all sides
// together: two samples with two channels make one frame.
MixChannel channelOf(const std::vector<int16_t>& samples, int channels = 1) {
  MixChannel c;
  c.samples = samples.data();
  c.frames = uint32_t(samples.size() / size_t(channels));
  c.channels = channels;
  c.active = true;
  return c;
}

// The buffer starts at 12345 so that a frame the mixer fails to write shows up, silence included.
// The caller's channels and stream are advanced in place, which lets tests check their state
// afterwards.
std::vector<int16_t> mix(MixChannel* channels, int count, MixStream* stream, int frames, int reverse = 0) {
  std::vector<int16_t> out(size_t(2 * frames), 12345);
  mixFrames(channels, count, stream, reverse, out.data(), frames);
  return out;
}

TEST(MixerTest, LoopingChannelWrapsToItsStart) {
  std::vector<int16_t> s = {100, 200, 300, 400, 500};
  MixChannel c = channelOf(s);
  c.loop = true;
  std::vector<int16_t> out = mix(&c, 1, nullptr, 12);
  // Twelve frames over five samples make two full rounds and two frames more; the mono sample
  // reaches both sides.
  for (int f = 0; f < 12; ++f) {
    EXPECT_EQ(s[size_t(f % 5)], out[size_t(2 * f)]) << f;
    EXPECT_EQ(s[size_t(f % 5)], out[size_t(2 * f + 1)]) << f;
  }
  EXPECT_TRUE(c.active);
}

TEST(MixerTest, OneShotEndsAndLeavesSilence) {
  std::vector<int16_t> s = {1000, -1000, 1000};
  MixChannel c = channelOf(s);
  std::vector<int16_t> out = mix(&c, 1, nullptr, 6);
  EXPECT_FALSE(c.active);
  EXPECT_EQ((std::vector<int16_t>{1000, 1000, -1000, -1000, 1000, 1000, 0, 0, 0, 0, 0, 0}), out);
}

TEST(MixerTest, HalfRateInterpolatesBetweenSamples) {
  std::vector<int16_t> s = {0, 1000, -1000, 0};
  MixChannel c = channelOf(s);
  c.step = 0.5;
  std::vector<int16_t> out = mix(&c, 1, nullptr, 8);
  // Positions go 0, 0.5, 1, 1.5 and so on: at 0.5 the mean of 0 and 1000 is 500, at 1.5 that of
  // 1000 and -1000 is 0.
  const int16_t expected[] = {0, 500, 1000, 0, -1000, -500, 0, 0};
  for (int f = 0; f < 8; ++f) EXPECT_EQ(expected[f], out[size_t(2 * f)]) << f;
}

TEST(MixerTest, StereoKeepsSidesAndPositionedFoldsToMono) {
  std::vector<int16_t> s = {1000, -400};
  MixChannel plain = channelOf(s, 2);
  MixChannel folded = channelOf(s, 2);
  folded.mono = true;
  folded.gainRight = 0.5f;
  EXPECT_EQ((std::vector<int16_t>{1000, -400}), mix(&plain, 1, nullptr, 1));
  // Folding averages the sides, (1000 - 400) / 2 = 300, and the right gain then halves it to 150.
  EXPECT_EQ((std::vector<int16_t>{300, 150}), mix(&folded, 1, nullptr, 1));
}

TEST(MixerTest, SumsClampAndReverseStereoSwapsSides) {
  std::vector<int16_t> s = {30000};
  MixChannel c[2] = {channelOf(s), channelOf(s)};
  c[0].gainRight = 0.0f;
  c[1].gainRight = -1.0f;
  // Left sums to 60000 and is clamped to 32767; right gets 0 from the first channel and -30000
  // from the second.
  EXPECT_EQ((std::vector<int16_t>{32767, -30000}), mix(c, 2, nullptr, 1));
  MixChannel d[2] = {channelOf(s), channelOf(s)};
  d[0].gainRight = d[1].gainRight = 0.0f;
  // With the right gains at 0 the clamped left sum comes out on the right.
  EXPECT_EQ((std::vector<int16_t>{0, 32767}), mix(d, 2, nullptr, 1, 1));
}

TEST(MixerTest, StreamWaitsForDataThenPlaysToItsLastFrame) {
  std::vector<int16_t> ring(8, 0);
  MixStream s;
  s.ring = ring.data();
  s.capacity = 8;
  s.channels = 1;
  s.active = true;
  ring[0] = 10, ring[1] = 20, ring[2] = 30;
  s.writeFrame = 3;
  // Two frames play; the third waits for the frame after it.
  std::vector<int16_t> out = mix(nullptr, 0, &s, 4);
  EXPECT_EQ((std::vector<int16_t>{10, 10, 20, 20, 0, 0, 0, 0}), out);
  // Running short of data must not end the stream while endOfData is unset.
  EXPECT_TRUE(s.active);
  ring[3] = 40;
  s.writeFrame = 4;
  // With no more data to come, the last frame no longer waits for a successor: the held 30 plays,
  // then 40, then silence.
  s.endOfData = true;
  out = mix(nullptr, 0, &s, 4);
  EXPECT_EQ((std::vector<int16_t>{30, 30, 40, 40, 0, 0, 0, 0}), out);
  EXPECT_FALSE(s.active);
}

}  // namespace
