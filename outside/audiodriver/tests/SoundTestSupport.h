// Shared pieces of the sound tests: a temporary folder, sox as the maker and
// reference of every test sound, and raw sample files.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestTemp.h"

namespace sndtest {

// Runs sox with the arguments; true when it succeeded.
inline bool sox(const std::string& arguments) {
  std::string command = std::string(KESH_SOX) + " " + arguments + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

using TempDir = TestTempDir;

inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// sox's own decoding of a file: 16-bit signed, channels interleaved, same rate
// unless one is given.
inline std::vector<int16_t> soxDecode(const std::string& wav, int rate = 0) {
  std::string raw = wav + ".raw";
  std::string args = "-D " + wav + " -t raw -e signed-integer -b 16 -L " + raw;
  if (rate) args += " rate " + std::to_string(rate);
  if (!sox(args)) return {};
  std::vector<uint8_t> bytes = readBytes(raw);
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return samples;
}

inline double rms(const std::vector<int16_t>& stereo, int channel) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = size_t(channel); i < stereo.size(); i += 2, ++n) sum += double(stereo[i]) * stereo[i];
  return n ? std::sqrt(sum / double(n)) : 0.0;
}

}  // namespace sndtest
