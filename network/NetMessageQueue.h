// One of the transport's three message queues: 256 slots of 8,192 bytes, each a packet header
// and up to 8,172 data bytes. The outgoing queue codes the data as it is written; the incoming
// ones keep the coded data and decode it as it is read.
#pragma once
#include <cstdint>
#include <memory>

#include "NetPacket.h"
#include "Os.h"

namespace netlink {

// Where a queued entry came from: what decides how the pump handles it, never a field of the
// packet itself.
enum class NetEntrySource : uint8_t { Notice, Packet };

class NetMessageQueueClass {
 public:
  explicit NetMessageQueueClass(bool coded) : m_Coded(coded) {}
  void Activate();
  void Deactivate();
  bool IsActive();
  int Count();

  // False when the queue is inactive or full, or the data does not fit a slot (coded, for the
  // outgoing queue; as it came, for the incoming ones).
  bool Push(const NetPacketHeader& header, const uint8_t* data, int length, NetEntrySource source);
  // The oldest entry; its data plain (incoming) or coded (outgoing) in data, at most
  // kSlotDataBytes. False when empty. An incoming entry whose data do not decode into a slot
  // comes out with *dropped set and no data.
  bool Pop(NetPacketHeader* header, uint8_t* data, NetEntrySource* source, bool* dropped);
  void Clear();

 private:
  os::CriticalSection m_Lock;
  bool m_Active = false;
  int m_Count = 0;
  int m_ReadIndex = 0;
  const bool m_Coded;
  std::unique_ptr<uint8_t[]> m_Buffer;
  NetEntrySource m_Sources[kQueueSlots] = {};
};

}  // namespace netlink
