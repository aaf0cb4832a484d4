/*
 * Shrinks runs of 0 and 255 in a single pass and expands them again, checking the room before each
 * write, so a -1 can leave partial output in the destination.
 */
#include "NetRunCoder.h"

#include <cstring>

namespace netlink {

long netEncodeRuns(uint8_t* destination, size_t capacity, const uint8_t* source, size_t length) {
  size_t out = 0;
  int run = 0;  // 0: no run open
  uint8_t runByte = 0;
  auto put = [&](uint8_t b) {
    if (out >= capacity) return false;
    destination[out++] = b;
    return true;
  };
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = source[i];
    if (run) {
      // At 127 the run closes and the same byte opens a new one: 130 zeros become 0, 127, 0, 3.
      if (b == runByte && run < 127) {
        ++run;
        continue;
      }
      if (!put(uint8_t(run))) return -1;
      run = 0;
    }
    if (!put(b)) return -1;
    if (b == 0 || b == 255) {
      run = 1;
      runByte = b;
    }
  }
  if (run && !put(uint8_t(run))) return -1;
  return long(out);
}

long netDecodeRuns(uint8_t* destination, size_t capacity, const uint8_t* source, size_t codedLength) {
  size_t out = 0;
  for (size_t i = 0; i < codedLength; ++i) {
    uint8_t b = source[i];
    if (b != 0 && b != 255) {
      if (out >= capacity) return -1;
      destination[out++] = b;
      continue;
    }
    if (++i >= codedLength) return -1;  // a run byte without its count
    size_t count = source[i];
    // Subtracting from capacity cannot wrap, since out never exceeds it.
    if (count > capacity - out) return -1;
    std::memset(destination + out, b, count);
    out += count;
  }
  return long(out);
}

}  // namespace netlink
