// MEM: one heap for every module's allocations. Blocks are plain C heap blocks.
#pragma once
#include "Os.h"
#include "interfaces/mem.h"

class MemoryManagerClass final : public MEMInterface {
 public:
  void* memAlloc(size_t size, int a, int b, const char* moduleCode) override;
  void memFree(void* block) override;
  void memReleaseModule(const char* moduleCode) override;
  void memCompact() override;
  void memCheckpoint(const char* label) override;

  // Creating the heap also makes it the host's own allocation route.
  void CreateHeap();
  void DestroyHeap();

  // Largest block memCompact touches (half of min(physical memory, this)).
  static constexpr size_t CompactLimit = 0x8000000;

 private:
  os::CriticalSection m_Lock;
};
