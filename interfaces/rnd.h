// RND: a seeded table of 4096 random floats, read round-robin.
#pragma once
#include <cstdint>

class RNDInterface {
 public:
  virtual void rndSetSeed(uint32_t seed) = 0;
  virtual uint32_t rndGetSeed() = 0;
  // x times the next table value in [0, 1].
  virtual float rndGetFloat(float x) = 0;
  // Truncated n times the next table value.
  virtual int rndGetInt(int n) = 0;
  // 0..32767.
  virtual int rndGetRand() = 0;

 protected:
  ~RNDInterface() = default;
};
