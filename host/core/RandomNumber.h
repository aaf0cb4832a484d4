// RND: a table of 4096 floats filled from a seed and read round-robin, so a
// seed reproduces a whole run.
#pragma once
#include <cstdint>

#include "interfaces/rnd.h"

class RandomNumberClass final : public RNDInterface {
 public:
  static constexpr int TableSize = 4096;

  void rndSetSeed(uint32_t seed) override;
  uint32_t rndGetSeed() override;
  float rndGetFloat(float x) override;
  int rndGetInt(int n) override;
  int rndGetRand() override;

 private:
  float Next() { return m_Table[m_Cursor++ & (TableSize - 1)]; }

  uint32_t m_Seed = 0;
  uint32_t m_Cursor = 0;
  float m_Table[TableSize] = {};
};
