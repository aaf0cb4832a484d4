// Position2Class: a map position in metres (x east, y north), two doubles as
// the interfaces pass it, with the map-vector arithmetic of mission generation.
#pragma once
#include <cmath>

struct Position2Class {
  double x;
  double y;

  static Position2Class Add(const Position2Class& a, const Position2Class& b) { return {a.x + b.x, a.y + b.y}; }
  static Position2Class Subtract(const Position2Class& a, const Position2Class& b) { return {a.x - b.x, a.y - b.y}; }
  static Position2Class ScalarMul(double s, const Position2Class& v) { return {s * v.x, s * v.y}; }
  double Length() const { return std::hypot(x, y); }
  // atan2(y, x); 0 for the zero vector.
  double Heading() const { return x == 0.0 && y == 0.0 ? 0.0 : std::atan2(y, x); }
  // Unit length when longer than the float epsilon, else unchanged.
  void Normalize() {
    double l = Length();
    if (l > 1.1920929e-7) {
      x /= l;
      y /= l;
    }
  }
  // The distance of p from the whole line through the origin along this direction; |p| when
  // the direction has no length to speak of.
  double LineDistance(const Position2Class& p) const {
    double l = Length();
    if (!(l > 1.1920929e-7)) return p.Length();
    return std::fabs(x * p.y - y * p.x) / l;
  }
};
static_assert(sizeof(Position2Class) == 16);
