// RecordPool: small records carved one after the other from large blocks and
// all freed at once, for an owner that makes many records together and drops
// them together (an INI file's keys and list nodes).
#pragma once
#include <cstddef>

class RecordPool {
 public:
  RecordPool() = default;
  ~RecordPool() { Free(); }
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  // size bytes aligned for pointers and 64-bit numbers; null without memory.
  // Never given back one by one.
  void* Take(size_t size);
  // Every record taken so far is gone; the blocks stay for the next records.
  void Reset();
  // Gives every block back.
  void Free();

 private:
  struct Block {
    Block* next;
    size_t size;  // bytes after the header
  };
  Block* m_First = nullptr;    // in the order they were made
  Block* m_Last = nullptr;
  Block* m_Current = nullptr;  // where Take carves; null before the first record
  char* m_Next = nullptr;
  char* m_End = nullptr;
};
