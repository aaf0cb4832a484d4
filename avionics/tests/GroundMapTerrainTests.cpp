// The ground map over the real sample terrain: looking west from over the airfield, the beam
// meets the lowland, crosses the coast and runs on over the sea.
#include <gtest/gtest.h>

#include "TerrainFlight.h"

namespace {

// The sample terrain's coast (tools/terrain draws the height map from it): sea to the west.
double coastX(double y) { return 14000 + 2500 * std::sin(y / 7000) + 1200 * std::sin(y / 2300 + 1); }

TEST(GroundMapTerrain, LandReturnsAndOnlyNoiseOverTheSeaAndShortOfTheGround) {
  TerrainFlight flight(false);
  ASSERT_TRUE(flight.ok);
  AvionicsProbeState s;
  flight.probe->GetState(&s);
  ASSERT_FLOAT_EQ(10 * 1852.0f, s.displayRange);
  // Sweep the whole arc in 60 Hz steps; the last step's columns are straight ahead.
  const float step = 40.0f * 0.017453292f / 60.0f;
  float azimuth = -s.scanArc;
  while (azimuth + step < s.scanArc) {
    flight.probe->PaintGroundMapStep(azimuth, azimuth + step);
    azimuth += step;
  }
  flight.probe->PaintGroundMapStep(-step * 0.5f, step * 0.5f);
  const float* image = flight.probe->GetGroundImage();
  int16_t lim[4];
  flight.probe->GetImageLimits(lim);
  // Along the beam straight ahead, as the painter samples it: from its ground hit to its end.
  const PositionClass from = s.radarPosition;
  const double e = s.displayElevation + s.ownPitch - 0.0872664601, a = s.ownHeading, range = s.displayRange;
  PositionClass to{from.x + std::sin(a) * std::cos(e) * range, from.y + std::cos(a) * std::cos(e) * range,
                   from.z + std::sin(e) * range};
  TerrainHit hit{};
  ASSERT_EQ(0, flight.ter->terIntersectSegment(&from, &to, &hit)) << "the beam meets the ground";
  const double d = std::hypot(hit.point[0] - from.x, hit.point[1] - from.y);
  const int hitRow = int(std::lround((1 - d / range) * (lim[3] - lim[2]) + lim[2]));
  const int k = hitRow - lim[2];
  ASSERT_GT(k, 20);
  const int column = 64;
  int land = 0, sea = 0, short_ = 0;
  for (int row = lim[2]; row <= lim[3]; ++row) {
    const float v = image[row * 128 + column];
    if (row >= hitRow) {
      EXPECT_LE(v, 0.05f) << "row " << row << " short of the ground";
      ++short_;
      continue;
    }
    const double f = double(hitRow - 1 - row) / k;
    const double x = hit.point[0] + (to.x - hit.point[0]) * f, y = hit.point[1] + (to.y - hit.point[1]) * f;
    const double inland = x - coastX(y);
    if (inland > 400) {
      EXPECT_GE(v, 0.1f) << "row " << row << " over land at x " << x;
      ++land;
    } else if (inland < -400) {
      EXPECT_LE(v, 0.05f) << "row " << row << " over the sea at x " << x;
      ++sea;
    }
  }
  EXPECT_GT(land, 5);
  EXPECT_GT(sea, 5);
  EXPECT_GT(short_, 5);
}

}  // namespace
