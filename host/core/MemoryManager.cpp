/*
 * Serves allocations straight from the C heap, using m_Lock only for compaction and for making
 * this object the shell's allocation route or withdrawing it.
 */
#include "MemoryManager.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>

#include "Shell.h"

// Rounds odd sizes up to even: 5 becomes 6, while 6 stays 6. A size of 0 gives null.
void* MemoryManagerClass::memAlloc(size_t size, int, int, const char*) {
  if (size == 0) return nullptr;
  return malloc((size + 1) & ~static_cast<size_t>(1));
}

void MemoryManagerClass::memFree(void* block) { free(block); }

void MemoryManagerClass::memReleaseModule(const char*) {}

void MemoryManagerClass::memCompact() {
  os::CriticalLock lock(m_Lock);
  malloc_trim(0);
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) pageSize = 4096;
  size_t n = pages > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(pageSize) : CompactLimit;
  if (n > CompactLimit) n = CompactLimit;
  // Touch a fresh block so the heap's pages are present before a flight.
  while (n > 0) {
    // Halved before each try: a limit of 0x8000000 first asks for 0x4000000, and a failed malloc
    // halves it again.
    n /= 2;
    auto* block = static_cast<volatile unsigned char*>(malloc(n));
    if (!block) continue;
    for (size_t i = 0; i < n; i += static_cast<size_t>(pageSize)) block[i] = block[i] + 1;
    free(const_cast<unsigned char*>(block));
    break;
  }
}

void MemoryManagerClass::memCheckpoint(const char*) {}

void MemoryManagerClass::CreateHeap() {
  os::CriticalLock lock(m_Lock);
  shellSetMemoryInterface(this);
}

void MemoryManagerClass::DestroyHeap() {
  os::CriticalLock lock(m_Lock);
  shellClearMemoryInterface();
}
