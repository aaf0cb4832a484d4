/*
 * Keeps packets and notices in a ring over one heap block, each entry a serialised header followed
 * by its data, with its source in a parallel array. Push writes behind the newest entry and Pop
 * takes the oldest; both work from the read index and count under the queue's lock. A coded queue
 * encodes in Push and copies in Pop, while an uncoded one copies in Push and decodes in Pop. Both
 * refuse until Activate has allocated the block, and again after Deactivate.
 */
#include "NetMessageQueue.h"

#include <cstring>

#include "NetRunCoder.h"

namespace netlink {

void NetMessageQueueClass::Activate() {
  os::CriticalLock lock(m_Lock);
  m_Buffer.reset(new uint8_t[size_t(kQueueSlots) * kSlotBytes]());
  m_Count = 0;
  m_ReadIndex = 0;
  m_Active = true;
}

void NetMessageQueueClass::Deactivate() {
  os::CriticalLock lock(m_Lock);
  m_Active = false;
  m_Count = 0;
  m_ReadIndex = 0;
  m_Buffer.reset();
}

bool NetMessageQueueClass::IsActive() {
  os::CriticalLock lock(m_Lock);
  return m_Active;
}

int NetMessageQueueClass::Count() {
  os::CriticalLock lock(m_Lock);
  return m_Count;
}

void NetMessageQueueClass::Clear() {
  os::CriticalLock lock(m_Lock);
  m_Count = 0;
  m_ReadIndex = 0;
}

bool NetMessageQueueClass::Push(const NetPacketHeader& header, const uint8_t* data, int length, NetEntrySource source) {
  os::CriticalLock lock(m_Lock);
  if (!m_Active || m_Count >= kQueueSlots || length < 0 || (length > 0 && !data)) return false;
  // The write position is derived, not stored: with read index 250 and 10 entries, (250 + 10) %
  // 256 gives slot 4.
  int index = (m_ReadIndex + m_Count) % kQueueSlots;
  uint8_t* slot = m_Buffer.get() + size_t(index) * kSlotBytes;
  long stored = length;
  if (m_Coded) {
    stored = netEncodeRuns(slot + kHeaderBytes, kSlotDataBytes, data, size_t(length));
    // The count has not moved yet, so a half-written slot stays free and the next Push overwrites
    // it.
    if (stored < 0) return false;
  } else {
    if (length > kSlotDataBytes) return false;
    if (length) std::memcpy(slot + kHeaderBytes, data, size_t(length));
  }
  NetPacketHeader h = header;
  h.dataLength = int32_t(stored);
  putHeader(slot, h);
  m_Sources[index] = source;
  ++m_Count;
  return true;
}

bool NetMessageQueueClass::Pop(NetPacketHeader* header, uint8_t* data, NetEntrySource* source, bool* dropped) {
  os::CriticalLock lock(m_Lock);
  if (!m_Active || m_Count == 0) return false;
  const uint8_t* slot = m_Buffer.get() + size_t(m_ReadIndex) * kSlotBytes;
  *header = getHeader(slot);
  *source = m_Sources[m_ReadIndex];
  *dropped = false;
  // Advanced before decoding, so an entry that fails to decode is still consumed and cannot block
  // those behind it.
  m_ReadIndex = (m_ReadIndex + 1) % kQueueSlots;
  --m_Count;
  // Push bounded the length; the slot's header is ours.
  size_t coded = size_t(header->dataLength);
  if (m_Coded) {
    std::memcpy(data, slot + kHeaderBytes, coded);
    return true;
  }
  long plain = netDecodeRuns(data, kSlotDataBytes, slot + kHeaderBytes, coded);
  if (plain < 0) {
    *dropped = true;
    plain = 0;
  }
  header->dataLength = int32_t(plain);
  return true;
}

void putHeader(uint8_t* out, const NetPacketHeader& h) {
  uint32_t words[5] = {uint32_t(h.playerId), h.messageId, uint32_t(h.type), h.sendFlags, uint32_t(h.dataLength)};
  for (int w = 0; w < 5; ++w)
    for (int b = 0; b < 4; ++b) out[w * 4 + b] = uint8_t(words[w] >> (8 * b));
}

NetPacketHeader getHeader(const uint8_t* in) {
  uint32_t words[5];
  for (int w = 0; w < 5; ++w)
    words[w] = uint32_t(in[w * 4]) | uint32_t(in[w * 4 + 1]) << 8 | uint32_t(in[w * 4 + 2]) << 16 |
               uint32_t(in[w * 4 + 3]) << 24;
  return {int32_t(words[0]), words[1], int32_t(words[2]), words[3], int32_t(words[4])};
}

}  // namespace netlink
