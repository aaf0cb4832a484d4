// The millisecond clock and sleep.
#include <time.h>

#include <atomic>
#include <cerrno>

#include "os/Os.h"

namespace os {

namespace {
std::atomic<uint32_t (*)()> g_TimeSource{nullptr};
}

uint32_t osTimeMs() {
  if (uint32_t (*source)() = g_TimeSource.load()) return source();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The truncation is the wrap: callers take differences with osTimeDiff.
  return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

void osSetTimeSource(uint32_t (*source)()) { g_TimeSource.store(source); }

void osSleepMs(uint32_t ms) {
  timespec left{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace os
