// SHA-256 and HMAC-SHA-256 for the join proofs: a password or a pair token never travels, only
// a keyed hash of the other side's fresh challenge.
#pragma once
#include <cstddef>
#include <cstdint>

namespace peer {

constexpr size_t kHashBytes = 32;

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, size_t length);
  void Final(uint8_t out[kHashBytes]);

 private:
  void Block(const uint8_t* block);
  uint32_t m_State[8];
  uint64_t m_Length = 0;  // bytes so far
  uint8_t m_Buffer[64];
  size_t m_Used = 0;
};

void sha256(const void* data, size_t length, uint8_t out[kHashBytes]);
void hmacSha256(const void* key, size_t keyLength, const void* message, size_t length,
                uint8_t out[kHashBytes]);
// Compares without an early exit, so the time taken tells nothing about where a proof differs.
bool sameBytes(const uint8_t* a, const uint8_t* b, size_t length);

}  // namespace peer
