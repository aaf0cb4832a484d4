// Little-endian field access for the binary records of the data files.
#pragma once
#include <cstdint>
#include <cstring>

// Shifts fix the byte order whatever the host: 0x1234 is stored as 34 12.
inline void putLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void putLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putLEFloat(uint8_t* p, float v) {
  uint32_t bits;
  // Copying the bits keeps the exact pattern without breaking the aliasing rules.
  memcpy(&bits, &v, 4);
  putLE32(p, bits);
}
inline uint16_t getLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t getLE32(const uint8_t* p) {
  // Each byte is widened to unsigned first, so a top byte of 0x80 or more does not shift into an
  // int's sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline float getLEFloat(const uint8_t* p) {
  uint32_t bits = getLE32(p);
  float v;
  memcpy(&v, &bits, 4);
  return v;
}
