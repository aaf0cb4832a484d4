// WavFile: RIFF/WAVE PCM read field by field (little-endian): 8-bit unsigned or
// 16-bit signed, one or two channels, any rate. Unknown chunks are skipped.
#pragma once
#include <cstdint>
#include <vector>

struct WavFormat {
  int channels = 0;
  int bits = 0;
  int rate = 0;            // frames per second, as in the file
  uint32_t dataOffset = 0; // bytes from the file start to the first sample
  uint32_t dataBytes = 0;
  int blockAlign() const { return channels * bits / 8; }
  uint32_t frames() const { return blockAlign() ? dataBytes / uint32_t(blockAlign()) : 0; }
};

// Where the header is read from: a file through FMG or a block in memory.
class WavSourceClass {
 public:
  // Bytes read; fewer at the end.
  virtual int Read(void* buffer, int bytes) = 0;
  // 0 when the source ends first.
  virtual int Skip(uint32_t bytes) = 0;

 protected:
  ~WavSourceClass() = default;
};

// Longest sound kept whole in memory; a stream has no such limit.
constexpr uint32_t WAV_MAX_SOUND_BYTES = 64u << 20;

// Reads up to the first sample of the data chunk. fileSize is the whole file's
// size, so a data chunk that runs past the end is refused. 1, or 0 with the
// reason in error.
int wavReadHeader(WavSourceClass& source, uint32_t fileSize, WavFormat* format, char* error, int errorSize);

// Converts whole frames of the file's bytes to 16-bit signed, channels interleaved.
void wavDecode(const WavFormat& format, const uint8_t* bytes, uint32_t frames, int16_t* out);

// A parsed file held whole in memory.
struct WavDataClass {
  WavFormat format;
  std::vector<int16_t> samples;  // frames x channels
};

// Parses a whole file in memory. 1, or 0 with the reason.
int wavParse(const uint8_t* file, uint32_t size, WavDataClass* out, char* error, int errorSize);

// The 44-byte header of a 16-bit PCM file whose data chunk holds dataBytes.
constexpr int WAV_HEADER_BYTES = 44;
void wavWriteHeader(uint8_t out[WAV_HEADER_BYTES], int channels, int rate, uint32_t dataBytes);
