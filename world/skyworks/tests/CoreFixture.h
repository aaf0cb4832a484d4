// The core services in this process: the tables and INI objects allocate through MEM.
#pragma once
#include <gtest/gtest.h>

#include "core/CoreServices.h"

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(1, coreInit(core)); }
  void TearDown() override { coreShutdown(core); }
  CoreServices core;
};
