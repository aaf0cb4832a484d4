// A malloc-backed MEM for the shell's container and text tests. It is installed
// once and never removed: blocks that gtest allocates inside a test may be
// freed after it, and they must still reach free().
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "Shell.h"

class TestMemory final : public MEMInterface {
 public:
  void* memAlloc(size_t size, int, int, const char*) override {
    if (size == 0) return nullptr;
    if (failAfter == 0) return nullptr;
    if (failAfter > 0) --failAfter;
    ++allocs;
    return malloc(size);
  }
  void memFree(void* block) override {
    if (!block) return;
    ++frees;
    free(block);
  }
  void memReleaseModule(const char*) override {}
  void memCompact() override {}
  void memCheckpoint(const char*) override {}

  // Blocks handed out and not yet freed since the counters were read.
  long Live() const { return allocs - frees; }

  long allocs = 0;
  long frees = 0;
  // -1: never fail; n: the next n allocations succeed, then every one fails.
  int failAfter = -1;
};

inline TestMemory& testMemory() {
  static TestMemory* memory = new (malloc(sizeof(TestMemory))) TestMemory;
  return *memory;
}

class ShellMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testMemory().failAfter = -1;
    shellSetMemoryInterface(&testMemory());
  }
  void TearDown() override { testMemory().failAfter = -1; }
  TestMemory& Memory() { return testMemory(); }
};
