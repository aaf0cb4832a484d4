/*
 * Turns RIFF/WAVE bytes into a format description and 16-bit samples, and builds the header for
 * writing such a file. wavReadHeader walks the chunks of a source and stops with it standing at
 * the first sample, so a caller can read the data on from there. wavParse runs the same walk over
 * a memory block, then has wavDecode convert the whole data chunk. Each refusal on the way goes
 * through fail, which hands back the 0 that the callers return.
 */
#include "WavFile.h"

#include <cstdio>
#include <cstring>

namespace {

// Built from single bytes, so neither the alignment of p nor the host's byte order matters.
uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Accepts a null error or a size of 0 for callers who don't want the reason; longer text is cut to
// fit.
int fail(char* error, int size, const char* text) {
  if (error && size > 0) snprintf(error, size_t(size), "%s", text);
  return 0;
}

constexpr uint16_t kFormatPcm = 1;
// A fmt chunk is 16 bytes plus an optional extension; anything this long is not one.
constexpr uint32_t kMaxFmtBytes = 4096;
constexpr int kMinRate = 100;
constexpr int kMaxRate = 384000;

// The fields of a fmt chunk; 1 when they describe PCM we can play.
int readFormat(const uint8_t* body, uint32_t size, WavFormat* format, char* error, int errorSize) {
  if (size < 16) return fail(error, errorSize, "fmt chunk too short");
  uint16_t tag = readU16(body);
  if (tag != kFormatPcm) {
    char text[64];
    snprintf(text, sizeof text, "not PCM (format %u)", unsigned(tag));
    return fail(error, errorSize, text);
  }
  // Fields are stored before they are checked, so after a failure the format may hold refused
  // values.
  format->channels = readU16(body + 2);
  uint32_t rate = readU32(body + 4);
  uint16_t align = readU16(body + 12);
  format->bits = readU16(body + 14);
  if (format->channels != 1 && format->channels != 2) return fail(error, errorSize, "not mono or stereo");
  if (format->bits != 8 && format->bits != 16) return fail(error, errorSize, "not 8 or 16 bits per sample");
  // Compared while still unsigned, so a huge rate can't turn negative in the conversion to int
  // below.
  if (rate < uint32_t(kMinRate) || rate > uint32_t(kMaxRate)) return fail(error, errorSize, "sample rate out of range");
  format->rate = int(rate);
  // Channels and bits are known good here, so blockAlign() is 1, 2 or 4: stereo at 16 bits gives 2
  // * 16 / 8 = 4. wavReadHeader relies on it not being 0 when it divides by it.
  if (align != format->blockAlign()) return fail(error, errorSize, "block size does not match the format");
  return 1;
}

}  // namespace

int wavReadHeader(WavSourceClass& source, uint32_t fileSize, WavFormat* format, char* error, int errorSize) {
  *format = WavFormat{};
  uint8_t head[12];
  if (source.Read(head, 12) != 12) return fail(error, errorSize, "truncated header");
  if (memcmp(head, "RIFF", 4) != 0 || memcmp(head + 8, "WAVE", 4) != 0) return fail(error, errorSize, "not a RIFF WAVE file");
  // Counts the bytes taken from the source and becomes dataOffset, so it must move with each Read
  // and Skip.
  uint32_t at = 12;
  bool haveFormat = false;
  for (;;) {
    uint8_t chunk[8];
    if (source.Read(chunk, 8) != 8) return fail(error, errorSize, haveFormat ? "no data chunk" : "no fmt chunk");
    at += 8;
    uint32_t size = readU32(chunk + 4);
    // Gives 0 rather than wrapping around when the source delivers more than fileSize promised.
    uint32_t left = fileSize > at ? fileSize - at : 0;
    if (memcmp(chunk, "fmt ", 4) == 0) {
      if (haveFormat) return fail(error, errorSize, "two fmt chunks");
      if (size > kMaxFmtBytes) return fail(error, errorSize, "fmt chunk too long");
      if (size > left) return fail(error, errorSize, "truncated fmt chunk");
      uint8_t body[kMaxFmtBytes];
      // The size check against kMaxFmtBytes must come first: it keeps this read inside body.
      if (source.Read(body, int(size)) != int(size)) return fail(error, errorSize, "truncated fmt chunk");
      if (!readFormat(body, size, format, error, errorSize)) return 0;
      haveFormat = true;
      at += size;
      // Chunks start on even offsets.
      if (size & 1) {
        if (!source.Skip(1)) return fail(error, errorSize, "no data chunk");
        ++at;
      }
    } else if (memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return fail(error, errorSize, "data chunk before fmt chunk");
      if (size > left) return fail(error, errorSize, "truncated data");
      // An empty data chunk passes and yields a sound of 0 frames.
      if (size % uint32_t(format->blockAlign()) != 0) return fail(error, errorSize, "data size is not whole frames");
      format->dataOffset = at;
      format->dataBytes = size;
      return 1;
    } else {
      if (size > left) return fail(error, errorSize, "truncated chunk");
      // Since size is at most left here, adding the pad byte can't overflow.
      uint32_t skip = size + (size & 1);
      // A missing pad byte at the very end is tolerated: a chunk of 3 bytes with 3 left skips 3,
      // not 4.
      if (skip > left) skip = left;
      if (!source.Skip(skip)) return fail(error, errorSize, "truncated chunk");
      at += skip;
    }
  }
}

void wavDecode(const WavFormat& format, const uint8_t* bytes, uint32_t frames, int16_t* out) {
  size_t count = size_t(frames) * size_t(format.channels);
  if (format.bits == 8) {
    // Unsigned 8-bit samples have their silence at 128: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    for (size_t i = 0; i < count; ++i) out[i] = int16_t((int(bytes[i]) - 128) * 256);
  } else {
    for (size_t i = 0; i < count; ++i) out[i] = int16_t(readU16(bytes + 2 * i));
  }
}

namespace {

class MemorySource final : public WavSourceClass {
 public:
  MemorySource(const uint8_t* data, uint32_t size) : m_Data(data), m_Size(size) {}
  int Read(void* buffer, int bytes) override {
    uint32_t n = bytes < 0 ? 0 : uint32_t(bytes);
    // m_At never passes m_Size, so the subtraction can't wrap.
    if (n > m_Size - m_At) n = m_Size - m_At;
    if (n == 0) return 0;
    memcpy(buffer, m_Data + m_At, n);
    m_At += n;
    return int(n);
  }
  int Skip(uint32_t bytes) override {
    if (bytes > m_Size - m_At) {
      m_At = m_Size;
      return 0;
    }
    m_At += bytes;
    return 1;
  }

 private:
  const uint8_t* m_Data;
  uint32_t m_Size;
  uint32_t m_At = 0;
};

}  // namespace

int wavParse(const uint8_t* file, uint32_t size, WavDataClass* out, char* error, int errorSize) {
  MemorySource source(file, size);
  if (!wavReadHeader(source, size, &out->format, error, errorSize)) return 0;
  // Checked before the samples are allocated, so an oversized file costs no memory.
  if (out->format.dataBytes > WAV_MAX_SOUND_BYTES) return fail(error, errorSize, "data too large for a sound");
  uint32_t frames = out->format.frames();
  out->samples.assign(size_t(frames) * size_t(out->format.channels), 0);
  // The header walk has already checked that the data chunk lies inside size, so decoding stays
  // within file.
  wavDecode(out->format, file + out->format.dataOffset, frames, out->samples.data());
  return 1;
}

void wavWriteHeader(uint8_t out[WAV_HEADER_BYTES], int channels, int rate, uint32_t dataBytes) {
  auto put16 = [&](int at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
  };
  auto put32 = [&](int at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  std::memcpy(out, "RIFF", 4);
  // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36, plus the data.
  put32(4, 36 + dataBytes);
  std::memcpy(out + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, uint32_t(channels));
  put32(24, uint32_t(rate));
  // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400.
  put32(28, uint32_t(rate * channels * 2));
  put16(32, uint32_t(channels * 2));
  put16(34, 16);
  std::memcpy(out + 36, "data", 4);
  put32(40, dataBytes);
}
