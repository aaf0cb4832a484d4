// PtrArrayClass: a growable array of pointers with a current index. The array
// owns its block, never the items.
#pragma once

class PtrArrayClass {
 public:
  PtrArrayClass() = default;
  ~PtrArrayClass() { Free(); }
  PtrArrayClass(const PtrArrayClass&) = delete;
  PtrArrayClass& operator=(const PtrArrayClass&) = delete;

  // A zero-filled block of capacity entries (any old block is freed); 0 when
  // capacity is not in 1..0xFFFE or without memory.
  int Create(int capacity);
  // Appends; the new entry becomes current. An array without block gets 8
  // entries first, a full one grows. 0 when it cannot grow.
  int Add(void* pointer);
  // Inserts at the current index (at 0 when there is none), moving that entry
  // and the later ones up; the new entry becomes current. 0 when it cannot grow.
  int InsertAtCursor(void* pointer);
  // Doubles the capacity; 0 when fixed-size, at the limit or without memory.
  int Grow();
  // Fixed size with room for n entries, old entries kept; 0 when n is below
  // the current capacity or no block can be had.
  int SetFixedSize(int n);
  // Frees the block (not the items).
  void Free();
  // Empties the array, keeping its block (zero-filled again), capacity and fixed size.
  void Clear();
  // 1 with the match current: the first item whose leading text equals name
  // without regard to case, from the current index on, then from 0 up to it.
  int FindName(const char* name);

  int GetCount() const { return m_Count; }
  int GetCapacity() const { return m_Capacity; }
  int IsFixedSize() const { return m_Fixed; }
  // -1 when no entry is current.
  int GetIndex() const { return m_Index; }
  // Null outside 0..count - 1.
  void* GetAt(int index) const { return index >= 0 && index < m_Count ? m_Block[index] : nullptr; }
  void* GetCurrent() const { return GetAt(m_Index); }
  void** GetBlock() const { return m_Block; }

  static constexpr int kCapacityLimit = 0xFFFF;  // capacities stay below it

 private:
  int Reallocate(int capacity);

  int m_Index = -1;
  int m_Count = 0;
  int m_Capacity = 0;
  int m_Fixed = 0;
  void** m_Block = nullptr;
};
