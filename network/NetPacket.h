// The layer's packet: a 20-byte header and the data, coded by the run-length coder. The header
// also heads every entry of the message queues.
#pragma once
#include <cstdint>

#include "Peer.h"

namespace netlink {

struct NetPacketHeader {
  int32_t playerId;     // target when posted; the sender, as the transport proved it, when received
  uint32_t messageId;   // kReceivedPacket for packets; a notice's id for a queued notice
  int32_t type;         // NetMessageType
  uint32_t sendFlags;    // a queued destroy-player notice keeps its reason here; a received
                         // packet, when it came (os ms)
  int32_t dataLength;   // coded in packets and incoming queues; plain once the pump has decoded it
};
constexpr int kHeaderBytes = 20;
constexpr int kSlotBytes = 8192;
constexpr int kSlotDataBytes = kSlotBytes - kHeaderBytes;  // 8172
constexpr int kQueueSlots = 256;
static_assert(kSlotDataBytes == 8172);

// Payload words travel little-endian.
inline void putWord(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline int32_t getWord(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Header fields travel little-endian; these read and write one at an offset.
void putHeader(uint8_t* out, const NetPacketHeader& h);
NetPacketHeader getHeader(const uint8_t* in);

constexpr uint32_t kReceivedPacket = uint32_t(peer::PeerMessageId::Receive);
static_assert(kReceivedPacket == 0xFFFF0011u);

enum class NetMessageType : int32_t {
  PlayerData = 1,
  SessionState = 2,
  SessionData = 3,
  StartFlag = 4,
  ChatSystem = 5,
  ChatPlayer = 6,
  Ready = 7,
  HostReady = 8,
  FileCheck = 9,
  FileCheckReply = 10,
  FileRequest = 11,
  FileReply = 12,
  BlockRequest = 13,
  Block = 14,
  BlockMissing = 15,
  ClockRequest = 16,
  ClockReply = 17,
  ObjectCreate = 18,
  ObjectRemove = 19,
  InFlight = 20,
  PlayerObject = 21,
  ObjectState = 22,
  ObjectSmallBlock = 23,
  ObjectLargeBlock = 24,
  ObjectMessage = 25,
  GameMessage = 26,
  LargeBlockRequest = 27,
};
constexpr int32_t kFirstMessageType = 1;
constexpr int32_t kLastMessageType = 27;
static_assert(int32_t(NetMessageType::GameMessage) == 26 && int32_t(NetMessageType::LargeBlockRequest) == 27);

// The send flags the layer gives, as the transport takes them.
constexpr uint32_t kFlagsGuaranteedHigh = peer::kSendGuaranteed | peer::kSendPriorityHigh;  // 136
constexpr uint32_t kFlagsHigh = peer::kSendPriorityHigh;                                    // 128
constexpr uint32_t kFlagsGuaranteedHighNoLoopback =
    peer::kSendGuaranteed | peer::kSendNoLoopback | peer::kSendPriorityHigh;                // 168
constexpr uint32_t kFlagsStates = peer::kSendNonSequential | peer::kSendNoLoopback;       // 48
constexpr uint32_t kFlagsGuaranteedNoLoopback = peer::kSendGuaranteed | peer::kSendNoLoopback;  // 40
static_assert(kFlagsGuaranteedHigh == 136 && kFlagsHigh == 128 && kFlagsGuaranteedHighNoLoopback == 168 &&
              kFlagsStates == 48 && kFlagsGuaranteedNoLoopback == 40);

}  // namespace netlink
