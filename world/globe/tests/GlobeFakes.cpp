/*
 * Gives the fakes their geometry: a tilted plane for the terrain and a sphere or box for an
 * object, so expected hits can be worked out by hand. The object hands out its parts through
 * GetInterface, and its combat part forwards point and segment queries to Contains and Intersect.
 */
#include "GlobeFakes.h"

#include <algorithm>
#include <cmath>

#include "BoundingBoxClass.h"

namespace globe_test {

float FakeTerrain::terGetHeightEx(double x, double y, VectorClass* normal) {
  if (normal) {
    // The upward normal of z = base + slopeX * x + slopeY * y; slopeX = 1 alone gives about
    // (-0.707, 0, 0.707).
    VectorClass n{static_cast<float>(-slopeX), static_cast<float>(-slopeY), 1.0f};
    n.Normalize();
    *normal = n;
  }
  return static_cast<float>(HeightAt(x, y));
}

int FakeTerrain::terIntersectSegment(const PositionClass* a, const PositionClass* b, TerrainHit* hit) {
  // Height above the plane is linear along the segment.
  const double fa = a->z - HeightAt(a->x, a->y), fb = b->z - HeightAt(b->x, b->y);
  // 1 means clear and leaves hit unwritten; 0 means blocked.
  if (fa > 0.0 && fb > 0.0) return 1;
  // Starting 30 m above and ending 10 m below gives 30 / 40 = 0.75. A start on or under the plane
  // hits at once, at 0.
  const double t = fa <= 0.0 ? 0.0 : fa / (fa - fb);
  hit->point[0] = a->x + t * (b->x - a->x);
  hit->point[1] = a->y + t * (b->y - a->y);
  hit->point[2] = a->z + t * (b->z - a->z);
  hit->fraction = static_cast<float>(t);
  return 0;
}

FakeObject::FakeObject(int id, PositionClass p, float r) : position(p), radius(r) {
  SetID(id);
  SetActive(1);
}

int FakeObject::GetInterface(int kind, void** out) {
  if (!out) return 0;
  switch (kind) {
    case OBJECT_KIND_OBJECT:
    case OBJECT_KIND_BASE: *out = this; break;
    case OBJECT_KIND_MOTION: *out = hasMotion ? static_cast<ObjectMotionClass*>(&m_Motion) : nullptr; break;
    case OBJECT_KIND_COMBAT: *out = hasCombat ? static_cast<ObjectCombatClass*>(&m_Combat) : nullptr; break;
    case OBJECT_KIND_DAMAGE: *out = hasDamage ? static_cast<ObjectDamageClass*>(&m_Damage) : nullptr; break;
    case OBJECT_KIND_HEIGHT:
      *out = isProvider ? static_cast<ObjectHeightProviderClass*>(&m_Height) : nullptr;
      break;
    default: *out = nullptr;
  }
  // A part switched off by its flag answers 0 with a null pointer, just like an unknown kind.
  return *out != nullptr;
}

bool FakeObject::Contains(const PositionClass& p) const {
  const double dx = p.x - position.x, dy = p.y - position.y, dz = p.z - position.z;
  if (shape == SPHERE) return dx * dx + dy * dy + dz * dz <= double(radius) * radius;
  return std::abs(dx) <= halfExtent.x && std::abs(dy) <= halfExtent.y && std::abs(dz) <= halfExtent.z;
}

bool FakeObject::Intersect(const PositionClass& p0, const PositionClass& p1, PositionClass* hit) const {
  // Parameter t runs from p1 (0) toward p0 (1); the smallest t inside wins.
  const double d[3] = {p0.x - p1.x, p0.y - p1.y, p0.z - p1.z};
  const double m[3] = {p1.x - position.x, p1.y - position.y, p1.z - position.z};
  double t = -1.0;
  if (shape == SPHERE) {
    const double a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double bh = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
    const double c = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] - double(radius) * radius;
    // p1 is already inside, so the hit is p1 itself.
    if (c <= 0.0) {
      t = 0.0;
    } else if (a > 0.0) {
      const double disc = bh * bh - a * c;
      if (disc >= 0.0) {
        // The smaller root is the entry. For radius 10 at the origin, p1 at y = -20 and p0 at y =
        // 20: a = 1600, bh = -800, c = 300, so t0 = (800 - 400) / 1600 = 0.25 and the hit is at y
        // = -10.
        const double t0 = (-bh - std::sqrt(disc)) / a;
        if (t0 >= 0.0 && t0 <= 1.0) t = t0;
      }
    }
  } else {
    // The common library's box test, in the object's frame.
    BoundingBoxClass box{halfExtent, -halfExtent};
    const VectorClass a{float(p0.x - position.x), float(p0.y - position.y), float(p0.z - position.z)};
    const VectorClass b{float(m[0]), float(m[1]), float(m[2])};
    float f = 1.0f;
    if (boxSegmentHitFraction(&box, &a, &b, &f)) t = f;
  }
  // Still -1 after a miss, and hit stays unwritten.
  if (t < 0.0) return false;
  hit->x = p1.x + t * d[0];
  hit->y = p1.y + t * d[1];
  hit->z = p1.z + t * d[2];
  return true;
}

}  // namespace globe_test
