// MEM: the memory manager every module allocates from.
#pragma once
#include <cstddef>

class MEMInterface {
 public:
  // Null for size 0. Blocks are plain C heap blocks, so free() of one is safe.
  virtual void* memAlloc(size_t size, int a, int b, const char* moduleCode) = 0;
  // Null is ignored.
  virtual void memFree(void* block) = 0;
  virtual void memReleaseModule(const char* moduleCode) = 0;
  // Between phases only: compacts and pre-touches the heap.
  virtual void memCompact() = 0;
  virtual void memCheckpoint(const char* label) = 0;

 protected:
  ~MEMInterface() = default;
};
