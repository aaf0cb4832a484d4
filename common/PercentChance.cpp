/*
 * Turns a percentage into yes or no from the shell's RND, and separately draws screen numbers from
 * a private atomic sequence.
 */
#include "PercentChance.h"

#include <atomic>
#include <cstdint>

#include "Shell.h"

int rndPercentChance(int percent) {
  if (percent >= 100) return 1;
  if (percent <= 0) return 0;
  if (!g_Shell.rnd) return 0;
  return g_Shell.rnd->rndGetInt(100) <= percent ? 1 : 0;
}

int rndScreenDraw(int n) {
  if (n <= 0) return 0;
  static std::atomic<uint32_t> state{0x2545F491u};
  uint32_t was = state.load(std::memory_order_relaxed), next;
  // A failed exchange reloads was, so next is worked out again from the current state.
  do {
    next = was * 214013u + 2531011u;
  } while (!state.compare_exchange_weak(was, next, std::memory_order_relaxed));
  // Scales 15 bits to 0..n-1: 0x4000 with n = 10 gives 5.
  const int r = static_cast<int>((static_cast<uint64_t>((next >> 16) & 0x7FFF) * static_cast<uint64_t>(n)) >> 15);
  return r < n ? r : n - 1;
}
