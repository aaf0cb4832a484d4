// BlockArrayClass: the fixed arrays of the mission core (targets, areas, types, routes,
// airfields, snapshot states): one block of count value-initialised records from MEM.
#pragma once
#include <new>
#include <utility>

#include "Shell.h"
#include "BlockAlloc.h"

template <class T>
class BlockArrayClass {
 public:
  BlockArrayClass() = default;
  ~BlockArrayClass() { Free(); }
  BlockArrayClass(const BlockArrayClass&) = delete;
  BlockArrayClass& operator=(const BlockArrayClass&) = delete;

  // Frees the old block, then count records (current index 0). A count of 0 or less, or no
  // memory, leaves the array empty with the shared block messages; 0 then.
  int Allocate(int count) {
    Free();
    // Value-initialisation zeroes each record (T's constructors are not user-provided), so the
    // block need not be cleared first.
    void* block = shellAllocBlockUncleared(count, sizeof(T));
    if (!block) return 0;
    m_Items = static_cast<T*>(block);
    for (int i = 0; i < count; ++i) new (m_Items + i) T();
    m_Count = count;
    m_Index = 0;
    return 1;
  }
  void Free() {
    if (!m_Items) return;
    for (int i = 0; i < m_Count; ++i) m_Items[i].~T();
    shellFree(m_Items);
    m_Items = nullptr;
    m_Count = 0;
    m_Index = -1;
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
  }

 private:
  T* m_Items = nullptr;
  int m_Count = 0;
  int m_Index = -1;
};
