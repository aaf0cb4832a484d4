// The run-length coder on its own examples, on random data, and on coded data that would not
// fit the queue's slot.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "NetPacket.h"
#include "NetRunCoder.h"

using namespace netlink;

namespace {

std::vector<uint8_t> encode(const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> out(codedBound(plain.size()) + 1);
  long n = netEncodeRuns(out.data(), out.size(), plain.data(), plain.size());
  EXPECT_GE(n, 0);
  out.resize(size_t(n < 0 ? 0 : n));
  return out;
}

TEST(NetRunCoder, TheExamplesCodeAndDecodeAsGiven) {
  struct Case {
    std::vector<uint8_t> plain, coded;
  } cases[] = {
      {{0x41, 0x00, 0x00, 0x00, 0xFF, 0x42}, {0x41, 0x00, 0x03, 0xFF, 0x01, 0x42}},
      {std::vector<uint8_t>(300, 0), {0x00, 0x7F, 0x00, 0x7F, 0x00, 0x2E}},
      {{}, {}},
      {{0xFF}, {0xFF, 0x01}},
      {{1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.coded, encode(c.plain));
    std::vector<uint8_t> back(c.plain.size() + 8);
    long n = netDecodeRuns(back.data(), back.size(), c.coded.data(), c.coded.size());
    ASSERT_EQ(long(c.plain.size()), n);
    back.resize(size_t(n));
    EXPECT_EQ(c.plain, back);
  }
}

TEST(NetRunCoder, RandomDataComesBackAsItWent) {
  std::mt19937 random(20);
  for (int round = 0; round < 500; ++round) {
    std::vector<uint8_t> plain(random() % 3000);
    // Long runs of the two coded bytes, and everything else.
    for (size_t i = 0; i < plain.size(); ++i) {
      int kind = int(random() % 4);
      plain[i] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
      if (kind < 2)
        for (int run = int(random() % 300); run > 0 && i + 1 < plain.size(); --run, ++i) plain[i + 1] = plain[i];
    }
    std::vector<uint8_t> coded = encode(plain);
    EXPECT_LE(coded.size(), codedBound(plain.size()));
    std::vector<uint8_t> back(plain.size());
    ASSERT_EQ(long(plain.size()), netDecodeRuns(back.data(), back.size(), coded.data(), coded.size()));
    EXPECT_EQ(plain, back);
  }
}

TEST(NetRunCoder, WhatWouldNotFitOrEndsInARunByteIsRefused) {
  // 8,172 coded bytes of full runs expand past half a million bytes.
  std::vector<uint8_t> bomb;
  while (bomb.size() < size_t(kSlotDataBytes)) bomb.insert(bomb.end(), {0x00, 0x7F});
  std::vector<uint8_t> slot(kSlotDataBytes);
  EXPECT_EQ(-1, netDecodeRuns(slot.data(), slot.size(), bomb.data(), bomb.size()));
  // One run more than the slot holds, and the same within it.
  std::vector<uint8_t> small(10);
  const uint8_t over[] = {0xFF, 11};
  const uint8_t fits[] = {0xFF, 10};
  EXPECT_EQ(-1, netDecodeRuns(small.data(), small.size(), over, 2));
  EXPECT_EQ(10, netDecodeRuns(small.data(), small.size(), fits, 2));
  // A final 0 or 255 without its count.
  const uint8_t cut[] = {0x41, 0x00};
  EXPECT_EQ(-1, netDecodeRuns(small.data(), small.size(), cut, 2));
  // A count of 0 writes nothing.
  const uint8_t empty[] = {0x00, 0x00, 0x41};
  EXPECT_EQ(1, netDecodeRuns(small.data(), small.size(), empty, 3));
  // Coding into too small a buffer.
  std::vector<uint8_t> isolated(100);
  for (size_t i = 0; i < isolated.size(); i += 2) isolated[i] = 0;
  for (size_t i = 1; i < isolated.size(); i += 2) isolated[i] = 7;
  std::vector<uint8_t> tight(120);
  EXPECT_EQ(-1, netEncodeRuns(tight.data(), tight.size(), isolated.data(), isolated.size()));
}

}  // namespace
