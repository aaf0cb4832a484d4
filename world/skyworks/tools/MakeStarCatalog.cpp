// Builds the binary star catalogue from its text source: one star a line,
// "right-ascension declination magnitude class" (degrees, degrees, magnitude,
// spectral class text); '#' starts a comment.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shifting out the low byte first fixes the file's byte order whatever the host's: 1 becomes 01 00
// 00 00.
void PutLE32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutFloat(std::string& out, float f) {
  uint32_t bits;
  // Copies the bit pattern, not the value, so 1.0f (0x3F800000) is stored as 00 00 80 3F.
  memcpy(&bits, &f, 4);
  PutLE32(out, bits);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: MakeStarCatalog source.txt catalogue.dat\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    fprintf(stderr, "MakeStarCatalog: cannot read %s\n", argv[1]);
    return 1;
  }
  // Held back because the count goes ahead of the records and is known only after the last line.
  std::string records;
  int count = 0, lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream fields(line);
    float ra, dec, mag;
    std::string cls;
    // Blank and comment-only lines stop here, already counted in lineNumber so that errors cite
    // the true source line.
    if (!(fields >> ra)) continue;
    if (!(fields >> dec >> mag >> cls)) {
      fprintf(stderr, "%s:%d: expected right ascension, declination, magnitude and class\n", argv[1], lineNumber);
      return 1;
    }
    PutFloat(records, ra);
    PutFloat(records, dec);
    PutFloat(records, mag);
    // Zero fill pads short classes, "G2V" gaining one zero byte; longer ones keep four characters
    // and no terminator.
    char text[4] = {};
    memcpy(text, cls.data(), cls.size() < 4 ? cls.size() : 4);
    records.append(text, 4);
    ++count;
  }
  std::string out;
  // Each record is 16 bytes, so two stars make a 36-byte file.
  PutLE32(out, static_cast<uint32_t>(count));
  out += records;
  std::ofstream file(argv[2], std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // A failed open also shows up here, as it leaves the stream in a failed state.
  if (!file) {
    fprintf(stderr, "MakeStarCatalog: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
