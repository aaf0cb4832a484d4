/*
 * Checks that unit values and angles are packed into 16-bit shorts with rounding and clamping, and
 * that an angle pair survives a trip through one word.
 */
#include <gtest/gtest.h>

#include "Quantize.h"

namespace {
constexpr float kPi = 3.14159265f;

TEST(Quantize, UnitValuesRoundAndClamp) {
  struct Case {
    float x;
    int16_t want;
  } cases[] = {{1.0f, 32767}, {-1.0f, -32767}, {2.0f, 32767}, {-2.0f, -32768}, {0.5f, 16384}, {-0.5f, -16384}, {0.0f, 0}};
  // With 32767 for one, a half is 16383.5 and rounds away from zero on both signs.
  for (const Case& c : cases) EXPECT_EQ(c.want, packUnitToShort(c.x)) << c.x;
  EXPECT_NEAR(-1.00003f, packShortToUnit(-32768), 1e-5f);
  EXPECT_LT(packShortToUnit(32767), 1.0f);
}

TEST(Quantize, AnglesAndPairs) {
  EXPECT_EQ(32767, packAngleToShort(kPi));
  EXPECT_EQ(-32767, packAngleToShort(-kPi));
  EXPECT_EQ(32767, packAngleToShort(4.0f));
  EXPECT_EQ(-32768, packAngleToShort(-4.0f));
  float in[2] = {0.5f, -0.25f}, out[2];
  packAnglePairFromWord(packAnglePairToWord(in), out);
  EXPECT_NEAR(0.5f, out[0], 1e-4f) << "a negative second angle leaves the first alone";
  EXPECT_NEAR(-0.25f, out[1], 1e-4f);
}

}  // namespace
