// StarCatalogClass: the stars of the environment, read from the binary catalogue
// (int32 count, then 16-byte records: right ascension and declination in degrees,
// magnitude, four bytes of spectral class text).
#pragma once
#include <vector>

namespace skyworks {

struct StarRecord {
  float rightAscension;  // degrees
  float declination;     // degrees
  float magnitude;
  int spectralClass;  // 0..6: O, B, A, F, G, K, M
};

class StarCatalogClass {
 public:
  // Through the file manager. 0 and an empty list when the file cannot be opened,
  // the count is not positive, or the file ends before its records.
  int Load(const char* path);
  // Gives the memory back: the module frees everything before its shell goes.
  void Free() { std::vector<StarRecord>().swap(m_Stars); }
  const std::vector<StarRecord>& GetStars() const { return m_Stars; }

  // The class letter's index; any other character counts as O.
  static int ClassIndex(char letter);

 private:
  std::vector<StarRecord> m_Stars;
};

}  // namespace skyworks
