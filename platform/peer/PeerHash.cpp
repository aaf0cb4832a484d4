/*
 * Computes SHA-256 digests and the keyed hashes built on them. Update gathers input in a 64-byte
 * buffer and folds each full one into eight state words through Block; Final pads the rest and
 * writes the state out. An object serves one message, since Final does not reset it. The one-shot
 * functions use objects of their own and share no state.
 */
#include "PeerHash.h"

#include <cstring>

namespace peer {

namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay between 1 and 31, as shifting a 32-bit value by 32 is undefined; the calls here use
// 2 to 25.
inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256()
    : m_State{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab,
              0x5be0cd19} {}

// Words are read high byte first whatever the machine's own order: bytes 01 02 03 04 give
// 0x01020304.
void Sha256::Block(const uint8_t* p) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 |
           uint32_t(p[4 * i + 3]);
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = m_State[0], b = m_State[1], c = m_State[2], d = m_State[3];
  uint32_t e = m_State[4], f = m_State[5], g = m_State[6], h = m_State[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The order matters: each variable takes its neighbour's value before that neighbour is
    // overwritten.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  m_State[0] += a;
  m_State[1] += b;
  m_State[2] += c;
  m_State[3] += d;
  m_State[4] += e;
  m_State[5] += f;
  m_State[6] += g;
  m_State[7] += h;
}

// With 60 bytes held, 10 more split into 4 that complete a block and 6 that open the next. m_Used
// is below 64 on return.
void Sha256::Update(const void* data, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  m_Length += length;
  while (length > 0) {
    size_t take = 64 - m_Used < length ? 64 - m_Used : length;
    std::memcpy(m_Buffer + m_Used, p, take);
    m_Used += take;
    p += take;
    length -= take;
    if (m_Used == 64) {
      Block(m_Buffer);
      m_Used = 0;
    }
  }
}

void Sha256::Final(uint8_t out[kHashBytes]) {
  // Taken before padding, because Update adds the padding to m_Length as well.
  uint64_t bits = m_Length * 8;
  uint8_t pad = 0x80;
  // Zeros follow up to offset 56, so the 8 length bytes end a block exactly. A 3-byte message
  // takes 52 zeros; one that leaves 60 bytes in the buffer needs an extra block.
  Update(&pad, 1);
  uint8_t zero = 0;
  while (m_Used != 56) Update(&zero, 1);
  uint8_t tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = uint8_t(bits >> (56 - 8 * i));
  Update(tail, 8);
  for (int i = 0; i < 8; ++i) {
    out[4 * i] = uint8_t(m_State[i] >> 24);
    out[4 * i + 1] = uint8_t(m_State[i] >> 16);
    out[4 * i + 2] = uint8_t(m_State[i] >> 8);
    out[4 * i + 3] = uint8_t(m_State[i]);
  }
}

void sha256(const void* data, size_t length, uint8_t out[kHashBytes]) {
  Sha256 h;
  h.Update(data, length);
  h.Final(out);
}

void hmacSha256(const void* key, size_t keyLength, const void* message, size_t length,
                uint8_t out[kHashBytes]) {
  // A key over 64 bytes is replaced by its hash; a shorter one keeps the zeros behind it.
  uint8_t block[64] = {};
  if (keyLength > 64)
    sha256(key, keyLength, block);
  else
    std::memcpy(block, key, keyLength);
  uint8_t inner[64], outer[64];
  for (int i = 0; i < 64; ++i) {
    inner[i] = block[i] ^ 0x36;
    outer[i] = block[i] ^ 0x5c;
  }
  uint8_t innerHash[kHashBytes];
  Sha256 h;
  h.Update(inner, 64);
  h.Update(message, length);
  h.Final(innerHash);
  Sha256 o;
  o.Update(outer, 64);
  o.Update(innerHash, kHashBytes);
  o.Final(out);
}

// Both arrays must hold length bytes; a length of 0 compares equal.
bool sameBytes(const uint8_t* a, const uint8_t* b, size_t length) {
  uint8_t diff = 0;
  for (size_t i = 0; i < length; ++i) diff |= a[i] ^ b[i];
  return diff == 0;
}

}  // namespace peer
