// The radio's concept table and the values its sentences speak, each a fragment variation
// counted from 0; -1 where there is nothing to say (the fragment is then left out).
#pragma once
#include <cstdint>

struct RadioConceptRecord {
  int32_t priority = 0;
  int32_t caller = -1, target = -1;   // fragment indices, -1 none
  int32_t bodyCount = 0;               // 0..8
  int32_t body[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

namespace radio {
// Clock position (0..11) of an angle in radians; -1 for an angle that is not finite.
int ClockOf(double angle);
// Clock position of (dx, dy) seen from a heading (radians).
int ClockFrom(double dx, double dy, double heading);
// Compass octant (0..7) of a direction in radians; -1 when not finite.
int OctantOf(double angle);
// The bearing between two points, as the octant reads it: pi / 2 - atan2(dy, dx).
double BearingOf(double dx, double dy);
int RangeClass(double metres);
int AltitudeClass(double metres);
int GroupSizeA(int live);
int GroupSizeB(int live);
// Wind speed class of v m/s in the spoken unit (speedFactor m/s to it).
int WindSpeedClass(double v, double speedFactor);
}  // namespace radio
