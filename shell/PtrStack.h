// PtrStackClass: a growable stack of pointers. It owns its block, never the items.
#pragma once

class PtrStackClass {
 public:
  PtrStackClass() = default;
  ~PtrStackClass() { Free(); }
  PtrStackClass(const PtrStackClass&) = delete;
  PtrStackClass& operator=(const PtrStackClass&) = delete;

  // A stack without block gets 8 entries first, a full one grows; 0 when it cannot.
  int Push(void* pointer);
  // Doubles the capacity; 0 when fixed-size, at the limit or without memory.
  int Grow();
  // The entry at count - 1, with the count lowered; null when empty.
  void* Pop();
  // Frees the block (not the items).
  void Free();

  int GetCount() const { return m_Count; }
  int GetCapacity() const { return m_Capacity; }
  // Null outside 0..count - 1.
  void* GetAt(int index) const { return index >= 0 && index < m_Count ? m_Block[index] : nullptr; }
  void* GetTop() const { return GetAt(m_Count - 1); }

  static constexpr int kCapacityLimit = 0x7FFF;  // grown capacities stay below it

 private:
  int m_Count = 0;
  int m_Capacity = 0;
  int m_Fixed = 0;
  void** m_Block = nullptr;
};
