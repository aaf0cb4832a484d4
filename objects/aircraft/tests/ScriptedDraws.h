// A scripted random-number source for the aircraft tests: rndGetInt answers the queued draws
// (0..n-1), then `fallback`, or n - 1 (every chance below 100 fails) while that is negative;
// rndGetFloat answers half its range.
#pragma once
#include <cstdint>
#include <deque>

#include "interfaces/rnd.h"

class ScriptedDraws final : public RNDInterface {
 public:
  void rndSetSeed(uint32_t) override {}
  uint32_t rndGetSeed() override { return 0; }
  float rndGetFloat(float x) override { return 0.5f * x; }
  int rndGetInt(int n) override {
    ++draws;
    if (queue.empty()) return fallback >= 0 ? fallback : n - 1;
    const int v = queue.front();
    queue.pop_front();
    return v;
  }
  int rndGetRand() override { return 0; }
  std::deque<int> queue;
  int fallback = -1;
  int draws = 0;
};
