// The WAV reader against files sox wrote, and against damaged copies of them.
#include <gtest/gtest.h>

#include <cstring>

#include "SoundTestSupport.h"
#include "WavFile.h"

using namespace sndtest;

namespace {

struct ValidCase {
  int bits, channels, rate;
};

// The values listed in INSTANTIATE_TEST_SUITE_P each become a test of their own, so one failing
// format does not hide the others.
class WavValidTest : public ::testing::TestWithParam<ValidCase> {};

// Every sample as sox itself decodes the same file.
TEST_P(WavValidTest, DecodesLikeSox) {
  const ValidCase& c = GetParam();
  TempDir dir;
  std::string wav = dir.File("tone.wav");
  // Stereo files carry a different tone on each side, so swapped or merged channels would not
  // match the reference.
  std::string tones = c.channels == 2 ? "sine 440 sine 660" : "sine 440";
  // In WAV files 8-bit samples are unsigned and 16-bit ones signed, so the encoding passed to sox
  // follows the sample size.
  ASSERT_TRUE(sox("-n -r " + std::to_string(c.rate) + " -b " + std::to_string(c.bits) + " -c " +
                  std::to_string(c.channels) + " -e " + (c.bits == 8 ? "unsigned" : "signed") + "-integer " + wav +
                  " synth 0.05 " + tones + " vol 0.7"));
  std::vector<uint8_t> file = readBytes(wav);
  WavDataClass data;
  char error[96] = {};
  ASSERT_EQ(1, wavParse(file.data(), uint32_t(file.size()), &data, error, sizeof error)) << error;
  EXPECT_EQ(c.bits, data.format.bits);
  EXPECT_EQ(c.channels, data.format.channels);
  EXPECT_EQ(c.rate, data.format.rate);
  std::vector<int16_t> reference = soxDecode(wav);
  ASSERT_FALSE(reference.empty());
  // The vectors must be equal in length and in each sample. For 8-bit files this also fixes how a
  // sample is widened to 16 bits.
  EXPECT_EQ(reference, data.samples);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavValidTest,
                         ::testing::Values(ValidCase{8, 1, 11025}, ValidCase{8, 2, 22050}, ValidCase{16, 1, 44100},
                                           ValidCase{16, 2, 48000}, ValidCase{16, 1, 7919}, ValidCase{8, 1, 8000},
                                           ValidCase{16, 2, 96000}));

// RIFF stores numbers with the low byte first; put32 below writes the same order.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// The scan starts at 12, behind RIFF, the size and WAVE, and each step adds the 8-byte header, the
// body and a pad byte after an odd body. The result is the offset of the chunk's header; 0 can
// mean "not found" because no chunk starts there.
size_t findChunk(const std::vector<uint8_t>& b, const char* id) {
  for (size_t at = 12; at + 8 <= b.size(); at += 8 + u32(b, at + 4) + (u32(b, at + 4) & 1))
    if (memcmp(&b[at], id, 4) == 0) return at;
  return 0;
}
// The size field holds the length without the pad byte: a body of 5 bytes gives a chunk of 14
// bytes that says 5.
std::vector<uint8_t> chunk(const char* id, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> c(8 + body.size() + (body.size() & 1), 0);
  memcpy(c.data(), id, 4);
  put32(c, 4, uint32_t(body.size()));
  std::copy(body.begin(), body.end(), c.begin() + 8);
  return c;
}

// The undamaged file has 441 mono frames, 882 bytes of samples. Each case changes a copy of it, so
// the base stays good for the next.
class WavDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wav = dir.File("base.wav");
    ASSERT_TRUE(sox("-n -r 22050 -b 16 -c 1 " + wav + " synth 0.02 sine 300"));
    base = readBytes(wav);
    ASSERT_GT(findChunk(base, "data"), 0u);
  }
  // 1 when it parses; the reason otherwise.
  std::string Parse(const std::vector<uint8_t>& file, WavDataClass* data = nullptr) {
    WavDataClass local;
    char error[96] = {};
    // The reader's result goes to a local object when the caller wants only the verdict.
    int ok = wavParse(file.data(), uint32_t(file.size()), data ? data : &local, error, sizeof error);
    return ok ? "ok" : error;
  }
  TempDir dir;
  std::string wav;
  std::vector<uint8_t> base;
};

TEST_F(WavDamageTest, UnknownChunksAnywhereAreSkippedWithTheirPadByte) {
  std::vector<uint8_t> file = base;
  size_t data = findChunk(file, "data");
  // An odd-sized chunk before the data (with its pad byte) and one in front of fmt.
  std::vector<uint8_t> list = chunk("LIST", {'I', 'N', 'F', 'O', 'x'});
  // The chunk before data goes in first: the offset was found in the unchanged file, and an
  // insertion near the front would shift it.
  file.insert(file.begin() + long(data), list.begin(), list.end());
  std::vector<uint8_t> junk = chunk("junk", std::vector<uint8_t>(10, 0xEE));
  file.insert(file.begin() + 12, junk.begin(), junk.end());
  // The RIFF size counts everything after its own first 8 bytes, so it is brought up to date to
  // keep the file well formed.
  put32(file, 4, uint32_t(file.size() - 8));
  WavDataClass a, b;
  ASSERT_EQ("ok", Parse(file, &a));
  ASSERT_EQ("ok", Parse(base, &b));
  EXPECT_EQ(b.samples, a.samples);
  EXPECT_EQ(soxDecode(wav), a.samples);
}

TEST_F(WavDamageTest, DamagedFilesAreRefusedWithTheReason) {
  size_t data = findChunk(base, "data");
  size_t fmt = findChunk(base, "fmt ");
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"cut in the samples", std::vector<uint8_t>(base.begin(), base.end() - 10), "truncated data"});
  cases.push_back({"cut in the header", std::vector<uint8_t>(base.begin(), base.begin() + 30), "truncated fmt chunk"});
  cases.push_back({"cut before data", std::vector<uint8_t>(base.begin(), base.begin() + long(data)), "no data chunk"});
  cases.push_back({"only eight bytes", std::vector<uint8_t>(base.begin(), base.begin() + 8), "truncated header"});
  {
    std::vector<uint8_t> f = base;
    // The declared size and the file both shrink by one byte, so nothing is truncated. What is
    // left, 881 bytes, cannot be split into 2-byte frames, and that must be the reason given.
    put32(f, data + 4, u32(f, data + 4) - 1);
    f.pop_back();
    cases.push_back({"odd 16-bit data", f, "data size is not whole frames"});
  }
  {
    std::vector<uint8_t> f = base;
    // A size this close to the 32-bit limit would wrap if added to an offset in 32 bits: 44 +
    // 0xFFFFFFF0 becomes 28, which looks harmless.
    put32(f, data + 4, 0xFFFFFFF0u);
    cases.push_back({"huge data size", f, "truncated data"});
  }
  {
    std::vector<uint8_t> f = base;
    put32(f, fmt + 4, 0x7FFFFFF0u);
    cases.push_back({"huge fmt size", f, "fmt chunk too long"});
  }
  {
    std::vector<uint8_t> f = base;
    std::vector<uint8_t> big = chunk("junk", {});
    put32(big, 4, 0x40000000u);
    f.insert(f.begin() + long(data), big.begin(), big.end());
    cases.push_back({"huge unknown chunk", f, "truncated chunk"});
  }
  {
    // The data chunk moved in front of fmt.
    std::vector<uint8_t> f(base.begin(), base.begin() + 12);
    f.insert(f.end(), base.begin() + long(data), base.end());
    f.insert(f.end(), base.begin() + long(fmt), base.begin() + long(data));
    cases.push_back({"data before fmt", f, "data chunk before fmt chunk"});
  }
  {
    std::vector<uint8_t> f = base;
    f[fmt + 8 + 12] = 3;  // block align of 3 for 16-bit mono
    cases.push_back({"wrong block align", f, "block size does not match the format"});
  }
  {
    std::vector<uint8_t> f = base;
    // The sample rate lies 4 bytes into the fmt body, behind the format code and the channel
    // count; the block align changed above lies at 12.
    put32(f, fmt + 8 + 4, 0);
    cases.push_back({"rate zero", f, "sample rate out of range"});
  }
  cases.push_back({"text file", std::vector<uint8_t>(64, 'x'), "not a RIFF WAVE file"});
  cases.push_back({"empty file", {}, "truncated header"});
  for (const Case& c : cases) EXPECT_EQ(c.reason, Parse(c.file)) << c.what;
}

// sox writes these encodings; none of them is PCM of 8 or 16 bits.
TEST_F(WavDamageTest, OtherEncodingsAreRefused) {
  struct Case {
    const char* options;
    const char* reason;
  };
  const Case cases[] = {
      {"-e u-law -b 8", "not PCM (format 7)"},
      {"-e a-law -b 8", "not PCM (format 6)"},
      {"-e ms-adpcm", "not PCM (format 2)"},
      {"-e ima-adpcm", "not PCM (format 17)"},
      {"-e floating-point -b 32", nullptr},
      {"-e signed-integer -b 24", nullptr},
      {"-e signed-integer -b 16 -c 3", nullptr},
  };
  for (const Case& c : cases) {
    std::string file = dir.File("other.wav");
    ASSERT_TRUE(sox(std::string("-n -r 8000 ") + c.options + " " + file + " synth 0.02 sine 300")) << c.options;
    std::string reason = Parse(readBytes(file));
    // Where no reason is listed, the test only demands a refusal and leaves the wording open.
    if (c.reason)
      EXPECT_EQ(c.reason, reason) << c.options;
    else
      EXPECT_NE("ok", reason) << c.options;
  }
}

}  // namespace
