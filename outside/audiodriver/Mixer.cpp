/*
 * Adds the playing channels and the stream into a float accumulator, at most kChunkFrames frames
 * at a time, then rounds, clamps and writes the result as stereo. Read positions live in the
 * channel and stream states, so each chunk or call goes on where the last one stopped. Sources are
 * resampled by linear interpolation between neighbouring frames.
 */
#include "Mixer.h"

#include <cmath>

namespace {

constexpr int kChunkFrames = 256;

void mixChannel(MixChannel& c, float* acc, int frames) {
  if (c.frames == 0) {
    c.active = false;
    return;
  }
  const double length = double(c.frames);
  const int n = c.channels;
  for (int f = 0; f < frames; ++f) {
    if (c.position >= length) {
      if (!c.loop) {
        c.active = false;
        return;
      }
      // The overshoot is kept so a loop has no jitter: with 100 frames, position 100.5 becomes
      // 0.5.
      c.position = std::fmod(c.position, length);
    }
    uint32_t i = uint32_t(c.position);
    float t = float(c.position - double(i));
    // At the last frame a loop blends towards its first frame; a one-shot sound blends with
    // itself, so nothing past the block is read.
    uint32_t next = i + 1 < c.frames ? i + 1 : (c.loop ? 0 : i);
    const int16_t* a = c.samples + size_t(i) * n;
    const int16_t* b = c.samples + size_t(next) * n;
    float left = float(a[0]) + (float(b[0]) - float(a[0])) * t;
    float right = left;
    if (n == 2) {
      right = float(a[1]) + (float(b[1]) - float(a[1])) * t;
      if (c.mono) left = right = (left + right) * 0.5f;
    }
    acc[2 * f] += left * c.gainLeft;
    acc[2 * f + 1] += right * c.gainRight;
    c.position += c.step;
  }
  // Ends the channel in the mix that consumed its last frame, not in the next one.
  if (!c.loop && c.position >= length) c.active = false;
}

// Frame numbers grow without end; with a capacity of 8192, frame 8195 sits at ring index 3.
float streamSample(const MixStream& s, uint64_t frame, int channel) {
  return float(s.ring[size_t(frame % s.capacity) * s.channels + channel]);
}

void mixStream(MixStream& s, float* acc, int frames) {
  for (int f = 0; f < frames; ++f) {
    uint64_t available = s.writeFrame - s.readFrame;
    if (available == 0) {
      if (s.endOfData) s.active = false;
      return;
    }
    // Interpolation needs the next frame too, unless this is the last one.
    if (available == 1 && !s.endOfData) return;
    uint64_t next = available > 1 ? s.readFrame + 1 : s.readFrame;
    float t = float(s.fraction);
    float left0 = streamSample(s, s.readFrame, 0), left1 = streamSample(s, next, 0);
    float left = left0 + (left1 - left0) * t;
    float right = left;
    if (s.channels == 2) {
      float right0 = streamSample(s, s.readFrame, 1), right1 = streamSample(s, next, 1);
      right = right0 + (right1 - right0) * t;
    }
    acc[2 * f] += left * s.gain;
    acc[2 * f + 1] += right * s.gain;
    // A fraction of 0.75 and a step of 0.5 give 1.25: one frame is consumed and 0.25 stays.
    double position = s.fraction + s.step;
    uint64_t whole = uint64_t(position);
    // Keeps readFrame from passing writeFrame, which would wrap the unsigned difference above.
    if (whole > available) whole = available;
    s.readFrame += whole;
    s.fraction = position - std::floor(position);
  }
  if (s.endOfData && s.readFrame >= s.writeFrame) s.active = false;
}

int16_t toSample(float v) {
  long r = std::lrint(v);
  if (r > 32767) r = 32767;
  if (r < -32768) r = -32768;
  return int16_t(r);
}

}  // namespace

void mixFrames(MixChannel* channels, int count, MixStream* stream, int reverseStereo, int16_t* out, int frames) {
  float acc[2 * kChunkFrames];
  while (frames > 0) {
    int n = frames < kChunkFrames ? frames : kChunkFrames;
    for (int i = 0; i < 2 * n; ++i) acc[i] = 0.0f;
    for (int c = 0; c < count; ++c)
      if (channels[c].active) mixChannel(channels[c], acc, n);
    if (stream && stream->active && stream->capacity) mixStream(*stream, acc, n);
    for (int f = 0; f < n; ++f) {
      int16_t left = toSample(acc[2 * f]), right = toSample(acc[2 * f + 1]);
      out[2 * f] = reverseStereo ? right : left;
      out[2 * f + 1] = reverseStereo ? left : right;
    }
    out += 2 * n;
    frames -= n;
  }
}
