// PositionClass: a world position in metres (x east, y north, z up).
#pragma once
#include <cmath>

// Trivial, like VectorClass: PositionClass p{} for zero.
struct PositionClass {
  double x;
  double y;
  double z;

  PositionClass() = default;
  PositionClass(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

  static PositionClass Add(const PositionClass& a, const PositionClass& b) {
    return PositionClass(a.x + b.x, a.y + b.y, a.z + b.z);
  }
  static PositionClass Subtract(const PositionClass& a, const PositionClass& b) {
    return PositionClass(a.x - b.x, a.y - b.y, a.z - b.z);
  }
  static PositionClass ScalarMul(double s, const PositionClass& v) { return PositionClass(s * v.x, s * v.y, s * v.z); }
  // Unit length when longer than the float epsilon, else unchanged.
  void Normalize() {
    double l = std::sqrt(x * x + y * y + z * z);
    if (l > 1.1920929e-7) {
      x /= l;
      y /= l;
      z /= l;
    }
  }
};
static_assert(sizeof(PositionClass) == 24);
