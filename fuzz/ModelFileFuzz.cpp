// Bytes as a model's files: a level-0 LOD file, a level-1 LOD file and a SHD
// file, each but the last behind a 32-bit little-endian length (input too
// short for a length is all level 0). Every read must end in a refusal or in
// records that write back to files which read again to the same records.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ModelFileFormat.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "ModelFileFuzz: %s\n", what);
  abort();
}

// The next part: its own copy, so the sanitizers see a read past its end.
std::vector<uint8_t> nextPart(const uint8_t*& data, size_t& size, bool last) {
  size_t length = size;
  if (!last && size >= 4) {
    uint32_t stated = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
    data += 4;
    size -= 4;
    length = stated < size ? stated : size;
  }
  std::vector<uint8_t> part(data, data + length);
  data += length;
  size -= length;
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace modelfile;
  std::vector<uint8_t> level0 = nextPart(data, size, false);
  std::vector<uint8_t> level1 = nextPart(data, size, false);
  std::vector<uint8_t> shadow = nextPart(data, size, true);

  ModelFileData model;
  if (!readLodFile(model, level0.data(), level0.size(), "fuzz.LOD", 0, 2)) return 0;
  readLodFile(model, level1.data(), level1.size(), "fuzz_2.LOD", 1, 2);
  readShdFile(model, shadow.data(), shadow.size(), "fuzz.SHD");

  // Whatever was accepted must survive its own files unchanged.
  std::vector<uint8_t> files[3] = {writeLodFile(model, 0), writeLodFile(model, 1), writeShdFile(model)};
  ModelFileData again;
  Check(readLodFile(again, files[0].data(), files[0].size(), "again.LOD", 0, 2) == 1,
        "level 0 written back is refused");
  Check(readLodFile(again, files[1].data(), files[1].size(), "again_2.LOD", 1, 2) == 1,
        "level 1 written back is refused");
  Check(readShdFile(again, files[2].data(), files[2].size(), "again.SHD") == 1, "shadows written back are refused");
  Check(writeLodFile(again, 0) == files[0], "level 0 reads back differently");
  Check(writeLodFile(again, 1) == files[1], "level 1 reads back differently");
  Check(writeShdFile(again) == files[2], "shadows read back differently");
  return 0;
}
