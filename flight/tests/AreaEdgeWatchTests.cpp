// The watch over the player's way to the world's edge, frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "AreaEdgeWatch.h"

namespace {

struct Frame {
  int moving, aheadInside, nearInside;
  int action;
};

// A run of frames of 0.5 s each and what each answers.
void expectRun(const std::vector<Frame>& frames, const char* what) {
  AreaEdgeWatchClass watch;
  watch.Reset();
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    AreaEdgeInput in;
    in.dt = 0.5f;
    in.moving = f.moving, in.aheadInside = f.aheadInside, in.nearInside = f.nearInside;
    EXPECT_EQ(f.action, watch.Step(in)) << what << ", frame " << i;
  }
}

TEST(AreaEdgeWatch, WarnsAtOnceThenEveryTenSecondsAndEndsOnceAtTheEdge) {
  std::vector<Frame> approach = {{1, 1, 1, AREA_EDGE_NONE}, {1, 0, 1, AREA_EDGE_WARN}};
  for (int i = 0; i < 19; ++i) approach.push_back({1, 0, 1, AREA_EDGE_NONE});
  approach.push_back({1, 0, 1, AREA_EDGE_WARN});  // 10 s on
  approach.push_back({1, 0, 0, AREA_EDGE_LEFT});
  approach.push_back({1, 0, 0, AREA_EDGE_NONE});
  approach.push_back({1, 1, 1, AREA_EDGE_NONE});
  expectRun(approach, "flying on into the edge");
  expectRun({{1, 0, 1, AREA_EDGE_WARN}, {1, 1, 1, AREA_EDGE_NONE}, {1, 0, 1, AREA_EDGE_WARN}},
            "turning back re-arms the warning");
  expectRun({{0, 0, 0, AREA_EDGE_NONE}, {0, 0, 1, AREA_EDGE_NONE}, {1, 0, 1, AREA_EDGE_WARN}},
            "standing still at the edge says nothing");
}

}  // namespace
