// Mixer: the pure part of the sound manager. It mixes channel states into 16-bit
// stereo frames and advances them; it owns nothing and knows no device.
#pragma once
#include <cstdint>

// One playing sound. The sample block belongs to the sound manager and stays
// valid while the channel is active.
struct MixChannel {
  const int16_t* samples = nullptr;  // frames x channels, interleaved
  uint32_t frames = 0;
  int channels = 1;
  double position = 0.0;  // in source frames
  double step = 1.0;      // source frames per output frame (resampling rate)
  float gainLeft = 1.0f;
  float gainRight = 1.0f;
  // Positioned sounds are folded to mono before the pan.
  bool mono = false;
  bool loop = false;
  bool active = false;
};

// The stream: a ring of decoded frames that the host thread fills and the mixer
// drains. Frame numbers count from the stream's start and never wrap.
struct MixStream {
  const int16_t* ring = nullptr;  // capacity x channels
  uint32_t capacity = 0;          // frames
  int channels = 1;
  uint64_t readFrame = 0;
  double fraction = 0.0;
  uint64_t writeFrame = 0;
  // No frame will be written after writeFrame.
  bool endOfData = false;
  double step = 1.0;
  float gain = 1.0f;
  bool active = false;
};

// Mixes frames stereo frames into out (left, right), adding every active channel
// and the stream, rounding and clamping to 16 bits. A channel that runs off its
// end (not looping) becomes inactive; the stream becomes inactive once it has
// played its last frame. A stream waiting for data adds silence.
void mixFrames(MixChannel* channels, int count, MixStream* stream, int reverseStereo, int16_t* out, int frames);
