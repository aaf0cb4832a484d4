#include "RecordPool.h"

#include "Shell.h"

namespace {

// Records of pointers and 32-bit numbers: 8 bytes, not the 16 of any type,
// keeps a list node and a key record of an INI file at 56 bytes together.
constexpr size_t kAlign = alignof(void*);
constexpr size_t kFirstBlock = 4096;
constexpr size_t kLargestBlock = size_t(1) << 20;

size_t roundUp(size_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }

}  // namespace

void* RecordPool::Take(size_t size) {
  size = roundUp(size ? size : 1);
  if (size > size_t(m_End - m_Next)) {
    // The blocks kept by a reset are used again before a new one is made.
    Block* next = m_Current ? m_Current->next : m_First;
    while (next && next->size < size) next = next->next;
    if (!next) {
      // Each block twice the last, so that a large file needs few of them.
      size_t want = m_Last ? m_Last->size * 2 : kFirstBlock;
      if (want > kLargestBlock) want = kLargestBlock;
      if (want < size) want = size;
      next = static_cast<Block*>(shellAlloc(roundUp(sizeof(Block)) + want));
      if (!next) return nullptr;
      next->next = nullptr;
      next->size = want;
      if (m_Last)
        m_Last->next = next;
      else
        m_First = next;
      m_Last = next;
    }
    m_Current = next;
    m_Next = reinterpret_cast<char*>(next) + roundUp(sizeof(Block));
    m_End = m_Next + next->size;
  }
  void* record = m_Next;
  m_Next += size;
  return record;
}

void RecordPool::Reset() {
  m_Current = nullptr;
  m_Next = m_End = nullptr;
}

void RecordPool::Free() {
  while (m_First) {
    Block* next = m_First->next;
    shellFree(m_First);
    m_First = next;
  }
  m_Last = nullptr;
  Reset();
}
