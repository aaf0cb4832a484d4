// SHA-256 against the examples of FIPS 180-2, HMAC-SHA-256 against the test cases of RFC 4231.
#include <gtest/gtest.h>

#include <string>

#include "PeerHash.h"

namespace {

// Checks the one-shot hash, the piecewise Sha256 object and the keyed hash of PeerHash.h against
// known answers. Raw output bytes go through hexOf, which writes two lowercase digits per byte,
// high half first, so results compare as text with the published strings: the byte 0xba becomes
// "ba". The last check of the first test has no published answer and compares two ways of hashing
// the same message instead.
std::string hexOf(const uint8_t* d, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += std::string{digits[d[i] >> 4], digits[d[i] & 15]};
  return s;
}

TEST(PeerHash, Sha256MatchesTheStandardsExamples) {
  struct Case {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    uint8_t out[peer::kHashBytes];
    peer::sha256(c.message.data(), c.message.size(), out);
    EXPECT_EQ(c.digest, hexOf(out, sizeof out)) << c.message.size() << " bytes";
  }
  // Fed in pieces that straddle the 64-byte blocks.
  std::string m(1000, 'q');
  // The one-shot digest serves as the reference, so what is tested here is the block buffering
  // between Update calls.
  uint8_t whole[peer::kHashBytes], pieces[peer::kHashBytes];
  peer::sha256(m.data(), m.size(), whole);
  peer::Sha256 h;
  // The pieces run 1, 14, 27, 40, 53, 66, 79, 92, 105, then 105 % 97 + 13 = 21. The fourth covers
  // bytes 42 to 81 and so crosses the first block's end at 64. The last is cut to what remains.
  for (size_t at = 0, step = 1; at < m.size(); at += step, step = step % 97 + 13)
    h.Update(m.data() + at, std::min(step, m.size() - at));
  h.Final(pieces);
  EXPECT_EQ(hexOf(whole, 32), hexOf(pieces, 32));
}

TEST(PeerHash, HmacMatchesRfc4231) {
  struct Case {
    std::string key, data;
    const char* mac;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      // A key longer than the block is hashed first.
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const Case& c : cases) {
    uint8_t out[peer::kHashBytes];
    peer::hmacSha256(c.key.data(), c.key.size(), c.data.data(), c.data.size(), out);
    EXPECT_EQ(c.mac, hexOf(out, sizeof out)) << c.data;
  }
}

}  // namespace
