#include "RandomNumber.h"

#include <algorithm>

void RandomNumberClass::rndSetSeed(uint32_t seed) {
  m_Cursor = 0;
  m_Seed = seed;
  // The table is defined by this generator (stored sequences depend on it),
  // never by the C library's rand of the day.
  uint32_t state = seed;
  for (float& entry : m_Table) {
    state = state * 214013u + 2531011u;
    int r = static_cast<int>((state >> 16) & 0x7FFF);
    entry = std::clamp(static_cast<float>(r) / 32768.0f, 0.0f, 1.0f);
  }
}

uint32_t RandomNumberClass::rndGetSeed() { return m_Seed; }
float RandomNumberClass::rndGetFloat(float x) { return x * Next(); }
int RandomNumberClass::rndGetInt(int n) { return static_cast<int>(static_cast<float>(n) * Next()); }
int RandomNumberClass::rndGetRand() { return static_cast<int>(Next() * 32767.0f); }
