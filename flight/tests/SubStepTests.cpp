// How a frame's simulation time is cut into sub-steps.
#include <gtest/gtest.h>

#include <vector>

#include "SubSteps.h"

namespace {

std::vector<float> steps(float s, float deltaT) {
  std::vector<float> out;
  int n = fltRunSubSteps(s, deltaT, [&](float h) { out.push_back(h); });
  EXPECT_EQ(static_cast<int>(out.size()), n);
  return out;
}

struct Case {
  float s, deltaT;
  std::vector<float> expected;
};

TEST(SubStepTest, RemainderGoesIntoTheLastStep) {
  const Case cases[] = {
      {0.25f, 0.1f, {0.1f, 0.15f}},
      {0.2f, 0.1f, {0.1f, 0.1f}},
      {0.05f, 0.1f, {0.05f}},
      {0.1f, 0.1f, {0.1f}},
      {0.19f, 0.1f, {0.19f}},
      {0.0f, 0.1f, {}},
      {-0.1f, 0.1f, {}},
      // 1.5 s at compression 4, clamped to 0.2 s first: eight steps, not seven and a long one.
      {0.2f * 4.0f, 0.1f, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}},
      // A sum of float steps falls just short of 0.3; the count still holds.
      {0.1f + 0.1f + 0.1f, 0.1f, {0.1f, 0.1f, 0.1f}},
      {0.6f, 0.2f, {0.2f, 0.2f, 0.2f}},
      // No DeltaT in the data: the frame is one step.
      {0.3f, 0.0f, {0.3f}},
  };
  for (const Case& c : cases) {
    std::vector<float> got = steps(c.s, c.deltaT);
    ASSERT_EQ(c.expected.size(), got.size()) << "s=" << c.s << " deltaT=" << c.deltaT;
    float sum = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(c.expected[i], got[i], 1e-6f) << "s=" << c.s << " step " << i;
      sum += got[i];
    }
    if (!got.empty()) {
      EXPECT_NEAR(c.s, sum, 1e-5f) << "the steps add up to the frame";
    }
  }
}

TEST(SubStepTest, LongFramesAtHighCompressionKeepEveryStepWithinOneToTwoDeltaT) {
  for (int factor = 1; factor <= 64; factor *= 2) {
    for (float k : {0.016f, 0.033f, 0.1f, 0.15f, 0.2f}) {
      float s = k * static_cast<float>(factor);
      std::vector<float> got = steps(s, 0.1f);
      if (s < 0.1f) {
        ASSERT_EQ(1u, got.size());
        continue;
      }
      for (float h : got) {
        EXPECT_GE(h, 0.1f - 1e-5f) << "s=" << s;
        EXPECT_LT(h, 0.2f + 1e-5f) << "s=" << s;
      }
    }
  }
}

}  // namespace
