/*
 * Builds spheres around boxes and other spheres and tests points against them, stretching each
 * approximate length so that the radius errs on the large side.
 */
#include "BoundingSphereClass.h"

BoundingSphereClass* sphereClear(BoundingSphereClass* sphere) {
  *sphere = BoundingSphereClass{};
  return sphere;
}

int sphereContainsPoint(const BoundingSphereClass* sphere, const VectorClass* point) {
  VectorClass d = *point - sphere->centre;
  float r = sphere->radius;
  if (d.x < -r || d.x > r || d.y < -r || d.y > r || d.z < -r || d.z > r) return 0;
  return r * r >= d.Dot(d) ? 1 : 0;
}

void sphereFromBox(BoundingSphereClass* sphere, const BoundingBoxClass* box) {
  sphere->centre = (box->maximum + box->minimum) * 0.5f;
  sphere->radius = (box->maximum - sphere->centre).ApproxLength() * 1.06f;
}

void sphereAddSphere(BoundingSphereClass* sphere, const BoundingSphereClass* other, int radiusOnly) {
  VectorClass toOther = other->centre - sphere->centre;
  float needed = toOther.ApproxLength() * 1.06f + other->radius;
  if (needed <= sphere->radius) return;
  if (radiusOnly) {
    sphere->radius = needed;
    return;
  }
  // With radii of 2 and centres 10 apart, needed is 12.6 and the new radius 7.3; the centre moves
  // 5.3, so the old far side stays at -2.
  float newRadius = (sphere->radius + needed) * 0.5f;
  if (other->radius >= newRadius) {
    *sphere = *other;
    return;
  }
  sphere->radius = newRadius;
  toOther.NormalizeApprox();
  sphere->centre = sphere->centre + toOther * (needed - newRadius);
}
