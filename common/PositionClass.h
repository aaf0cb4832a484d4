// PositionClass: a world position in metres (x east, y north, z up).
#pragma once

// Trivial, like VectorClass: PositionClass p{} for zero.
struct PositionClass {
  double x;
  double y;
  double z;

  PositionClass() = default;
  PositionClass(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
};
static_assert(sizeof(PositionClass) == 24);
