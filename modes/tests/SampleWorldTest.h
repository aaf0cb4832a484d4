// What the mode modules' tests share: the sample world of tests/support and a mode's manager
// initialised on it. Options are written per test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SampleWorld.h"

template <class Manager>
class SampleWorldTest : public ::testing::Test, protected SampleWorld {
 protected:
  SampleWorldTest() : SampleWorld("modes") {}
  void SetUp() override {
    StartWorld();
    if (HasFatalFailure()) return;
    manager = std::make_unique<Manager>();
    manager->msnInit();
  }
  void TearDown() override {
    if (manager) manager->msnExit();
    manager.reset();
    StopWorld();
  }
  void LoadOptions(const std::string& text) {
    missiontest::writeFile(dir.File("Options.ini"), text);
    core.options.optLoadOptionIniFile(dir.File("Options.ini").c_str());
  }

  std::unique_ptr<Manager> manager;
};
