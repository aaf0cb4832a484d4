// A world over fake peers, and objects filed in its grid by the test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GlobeFakes.h"
#include "WorldClass.h"

namespace globe_test {

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Reset(peers.Services()); }

  // Filed at its position; the handle is kept beside it.
  FakeObject* Add(int id, PositionClass p, float radius) {
    objects.push_back(std::make_unique<FakeObject>(id, p, radius));
    handles.push_back(-1);
    FakeObject* o = objects.back().get();
    world.wldUpdateObjectCell(o, &o->position, &handles.back());
    return o;
  }

  FakePeers peers;
  globe::WorldClass world;
  std::vector<std::unique_ptr<FakeObject>> objects;
  std::vector<int> handles;
};

}  // namespace globe_test
