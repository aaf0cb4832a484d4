/*
 * Keeps pointers in a growable block with one current index, which additions and successful
 * searches move. Add and InsertAtCursor make a first block of 8 on demand and call Grow when it is
 * full. Grow and SetFixedSize move the entries through Reallocate, which frees the old block only
 * once the new one exists, so a failure there leaves the array as it was.
 */
#include "PtrArray.h"

#include <cstring>

#include "Shell.h"
#include "Text.h"

namespace {

void** newBlock(int capacity) {
  size_t bytes = static_cast<size_t>(capacity) * sizeof(void*);
  void** block = static_cast<void**>(shellAlloc(bytes));
  if (block) std::memset(block, 0, bytes);
  return block;
}

}  // namespace

int PtrArrayClass::Create(int capacity) {
  // Checked before Free, so a bad capacity leaves the old block alone; a failed allocation leaves
  // the array empty.
  if (capacity <= 0 || capacity >= kCapacityLimit) return 0;
  Free();
  m_Block = newBlock(capacity);
  if (!m_Block) return 0;
  m_Capacity = capacity;
  return 1;
}

// A new zero-filled block of capacity entries holding the old entries.
int PtrArrayClass::Reallocate(int capacity) {
  void** block = newBlock(capacity);
  if (!block) return 0;
  if (m_Count) std::memcpy(block, m_Block, static_cast<size_t>(m_Count) * sizeof(void*));
  shellFree(m_Block);
  m_Block = block;
  m_Capacity = capacity;
  return 1;
}

int PtrArrayClass::Add(void* pointer) {
  if (!m_Block) {
    // Free keeps m_Fixed, so it is cleared here; otherwise the new block could not grow.
    m_Fixed = 0;
    if (!Create(8)) return 0;
  }
  if (m_Count >= m_Capacity && !Grow()) return 0;
  m_Block[m_Count] = pointer;
  m_Index = m_Count++;
  return 1;
}

int PtrArrayClass::InsertAtCursor(void* pointer) {
  if (!m_Block) {
    m_Fixed = 0;
    if (!Create(8)) return 0;
  }
  if (m_Count >= m_Capacity && !Grow()) return 0;
  int at = m_Index >= 0 && m_Index <= m_Count ? m_Index : 0;
  // With A, B, C and index 1, two pointers move up and the new one lands between A and B; memmove
  // because the ranges overlap.
  std::memmove(m_Block + at + 1, m_Block + at, static_cast<size_t>(m_Count - at) * sizeof(void*));
  m_Block[at] = pointer;
  ++m_Count;
  m_Index = at;
  return 1;
}

int PtrArrayClass::Grow() {
  if (m_Fixed || !m_Block) return 0;
  int capacity = m_Capacity * 2;
  if (capacity >= kCapacityLimit) return 0;
  return Reallocate(capacity);
}

int PtrArrayClass::SetFixedSize(int n) {
  if (n < m_Capacity || n >= kCapacityLimit) return 0;
  if (!m_Block) {
    if (!Create(n)) return 0;
  } else if (n > m_Capacity && !Reallocate(n)) {
    return 0;
  }
  m_Fixed = 1;
  return 1;
}

void PtrArrayClass::Free() {
  shellFree(m_Block);
  m_Block = nullptr;
  m_Capacity = 0;
  m_Count = 0;
  m_Index = -1;
}

void PtrArrayClass::Clear() {
  if (m_Block && m_Count) std::memset(m_Block, 0, static_cast<size_t>(m_Count) * sizeof(void*));
  m_Count = 0;
  m_Index = -1;
}

int PtrArrayClass::FindName(const char* name) {
  if (strIsEmpty(name) || !m_Count) return 0;
  int start = m_Index >= 0 && m_Index < m_Count ? m_Index : 0;
  for (int n = 0; n < m_Count; ++n) {
    // With 4 items and index 2 the order is 2, 3, 0, 1. The current item is tested first, so a
    // repeated call finds the same match; a miss leaves the index alone.
    int i = (start + n) % m_Count;
    const char* item = static_cast<const char*>(m_Block[i]);
    if (item && strCompareNoCase(item, name) == 0) {
      m_Index = i;
      return 1;
    }
  }
  return 0;
}
