/*
 * Stacks pointers in a block that the first Push makes with 8 entries and later pushes double
 * through Grow; Pop only lowers the count and keeps the block.
 */
#include "PtrStack.h"

#include <cstring>

#include "Shell.h"

namespace {

void** newBlock(int capacity) {
  size_t bytes = static_cast<size_t>(capacity) * sizeof(void*);
  void** block = static_cast<void**>(shellAlloc(bytes));
  if (block) std::memset(block, 0, bytes);
  return block;
}

}  // namespace

int PtrStackClass::Push(void* pointer) {
  if (!m_Block) {
    m_Block = newBlock(8);
    if (!m_Block) return 0;
    m_Capacity = 8;
    m_Count = 0;
  }
  if (m_Count >= m_Capacity && !Grow()) return 0;
  m_Block[m_Count++] = pointer;
  return 1;
}

int PtrStackClass::Grow() {
  if (m_Fixed || !m_Block) return 0;
  int capacity = m_Capacity * 2;
  // Capacities run from 8 to 16384; 32768 would pass the limit, so a push onto 16384 entries
  // fails.
  if (capacity >= kCapacityLimit) return 0;
  void** block = newBlock(capacity);
  if (!block) return 0;
  std::memcpy(block, m_Block, static_cast<size_t>(m_Count) * sizeof(void*));
  shellFree(m_Block);
  m_Block = block;
  m_Capacity = capacity;
  return 1;
}

void* PtrStackClass::Pop() {
  // A stored null also pops as null; GetCount beforehand tells the two apart.
  if (m_Count <= 0) return nullptr;
  return m_Block[--m_Count];
}

void PtrStackClass::Free() {
  shellFree(m_Block);
  m_Block = nullptr;
  m_Capacity = 0;
  m_Count = 0;
}
