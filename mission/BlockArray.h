// BlockArrayClass: the fixed arrays of the mission core (targets, areas, types, routes,
// airfields, snapshot states): one block of count value-initialised records from MEM.
#pragma once
#include <new>
#include <utility>

#include <sanitizer/asan_interface.h>

#include "Shell.h"
#include "BlockAlloc.h"

template <class T>
class BlockArrayClass {
 public:
  BlockArrayClass() = default;
  ~BlockArrayClass() { Free(); }
  BlockArrayClass(const BlockArrayClass&) = delete;
  BlockArrayClass& operator=(const BlockArrayClass&) = delete;

  // Ends the old records, then count records (current index 0). A block kept by Recycle is
  // used again when it holds count records and is not more than twice that, else freed. A
  // count of 0 or less, or no memory, leaves the array empty with the shared block messages;
  // 0 then.
  int Allocate(int count) {
    Recycle();
    T* block = nullptr;
    if (count > 0 && count <= m_SpareCount && m_SpareCount / 2 <= count) {
      block = m_Spare;
      ASAN_UNPOISON_MEMORY_REGION(block, sizeof(T) * static_cast<size_t>(m_SpareCount));
      m_Spare = nullptr;
      m_SpareCount = 0;
    } else {
      ReleaseSpare();
      // Value-initialisation zeroes each record (T's constructors are not user-provided), so
      // the block need not be cleared first.
      block = static_cast<T*>(shellAllocBlockUncleared(count, sizeof(T)));
      if (!block) return 0;
      m_BlockCount = count;
    }
    m_Items = block;
    for (int i = 0; i < count; ++i) new (m_Items + i) T();
    m_Count = count;
    m_Index = 0;
    return 1;
  }
  // The records ended and the block freed, with any kept one.
  void Free() {
    Recycle();
    ReleaseSpare();
  }
  // The records ended and the array empty, but the block kept for the next Allocate: a loader
  // that reads files of the same size again writes into pages it already has, instead of the
  // system's fresh ones. Under the address sanitizer the kept block reads as freed.
  void Recycle() {
    if (!m_Items) return;
    for (int i = 0; i < m_Count; ++i) m_Items[i].~T();
    ReleaseSpare();
    m_Spare = m_Items;
    m_SpareCount = m_BlockCount;
    ASAN_POISON_MEMORY_REGION(m_Spare, sizeof(T) * static_cast<size_t>(m_SpareCount));
    m_Items = nullptr;
    m_Count = 0;
    m_Index = -1;
  }
  // Frees the block Recycle kept.
  void ReleaseSpare() {
    if (!m_Spare) return;
    ASAN_UNPOISON_MEMORY_REGION(m_Spare, sizeof(T) * static_cast<size_t>(m_SpareCount));
    shellFree(m_Spare);
    m_Spare = nullptr;
    m_SpareCount = 0;
  }
  int GetCount() const { return m_Count; }
  // Null outside 0..count - 1.
  T* GetAt(int index) const { return index >= 0 && index < m_Count ? m_Items + index : nullptr; }
  T* GetItems() const { return m_Items; }
  // The readers take their records one after the other: the current record, then the cursor
  // moves on; null once the block is used up.
  T* TakeNext() {
    if (m_Index < 0 || m_Index >= m_Count) return nullptr;
    return m_Items + m_Index++;
  }
  int GetIndex() const { return m_Index; }
  void Swap(BlockArrayClass& other) {
    std::swap(m_Items, other.m_Items);
    std::swap(m_Count, other.m_Count);
    std::swap(m_Index, other.m_Index);
    std::swap(m_BlockCount, other.m_BlockCount);
    std::swap(m_Spare, other.m_Spare);
    std::swap(m_SpareCount, other.m_SpareCount);
  }

 private:
  T* m_Items = nullptr;
  int m_Count = 0;
  int m_Index = -1;
  int m_BlockCount = 0;  // records the block of m_Items holds (at least m_Count)
  T* m_Spare = nullptr;  // the block Recycle kept
  int m_SpareCount = 0;
};
