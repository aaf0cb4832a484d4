/*
 * Builds, moves and tests axis-aligned boxes, reaching the coordinates by index so that one loop
 * body serves x, y and z. Adding points or boxes can only widen a box, so a fresh box has to be
 * cleared first. The segment tests drop segments that lie wholly beyond one face, then look for
 * ends that are already inside, and only then cut the segment with the six face planes. The line
 * test goes straight to the planes, as a line has no ends.
 */
#include "BoundingBoxClass.h"

#include <cmath>

#include "VectorMath.h"

namespace {

float axis(const VectorClass& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float& axis(VectorClass& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Both ends on the outer side of one slab: a miss, faces included.
bool quickReject(const BoundingBoxClass* box, const VectorClass* a, const VectorClass* b) {
  for (int i = 0; i < 3; ++i) {
    float hi = axis(box->maximum, i), lo = axis(box->minimum, i);
    if (axis(*a, i) >= hi && axis(*b, i) >= hi) return true;
    if (axis(*a, i) <= lo && axis(*b, i) <= lo) return true;
  }
  return false;
}

// The crossing point's own axis is skipped because rounding in t can leave it a hair off the very
// face it was computed for.
bool withinOtherAxes(const BoundingBoxClass* box, const VectorClass& p, int skip) {
  for (int i = 0; i < 3; ++i) {
    if (i == skip) continue;
    if (axis(p, i) < axis(box->minimum, i) || axis(p, i) > axis(box->maximum, i)) return false;
  }
  return true;
}

// Visits the six faces in the order x max, x min, y max, y min, z max, z min,
// skipping axes the direction barely moves along (no division by ~0). The
// visitor answers true to stop.
template <class Visit>
bool forEachFaceCrossing(const BoundingBoxClass* box, const VectorClass* b, const VectorClass& d,
                         Visit visit) {
  for (int i = 0; i < 3; ++i) {
    float di = axis(d, i);
    // The negated comparison also skips an axis whose direction is NaN.
    if (!(std::fabs(di) > VECTOR_EPSILON)) continue;
    const float faces[2] = {axis(box->maximum, i), axis(box->minimum, i)};
    for (float face : faces) {
      float t = (face - axis(*b, i)) / di;
      VectorClass p = *b + d * t;
      if (visit(t, withinOtherAxes(box, p, i))) return true;
    }
  }
  return false;
}

}  // namespace

BoundingBoxClass* boxClear(BoundingBoxClass* box) {
  *box = BoundingBoxClass{};
  return box;
}

void boxAddPoint(BoundingBoxClass* box, const VectorClass* point) {
  for (int i = 0; i < 3; ++i) {
    float v = axis(*point, i);
    // On a cleared box a first point at 5 gives 0 to 5 on that axis, not 5 to 5, because the
    // origin stays in.
    if (v > axis(box->maximum, i))
      axis(box->maximum, i) = v;
    else if (v < axis(box->minimum, i))
      axis(box->minimum, i) = v;
  }
}

void boxAddBox(BoundingBoxClass* box, const BoundingBoxClass* other) {
  for (int i = 0; i < 3; ++i) {
    if (axis(other->maximum, i) > axis(box->maximum, i)) axis(box->maximum, i) = axis(other->maximum, i);
    if (axis(other->minimum, i) < axis(box->minimum, i)) axis(box->minimum, i) = axis(other->minimum, i);
  }
}

int boxContainsPoint(const BoundingBoxClass* box, const VectorClass* point) {
  for (int i = 0; i < 3; ++i) {
    float v = axis(*point, i);
    // Written as a negation so that a NaN coordinate counts as outside.
    if (!(v >= axis(box->minimum, i) && v <= axis(box->maximum, i))) return 0;
  }
  return 1;
}

void boxTranslate(BoundingBoxClass* box, const VectorClass* offset) {
  fvecAddInPlace(&box->maximum, offset);
  fvecAddInPlace(&box->minimum, offset);
}

void boxTransform(BoundingBoxClass* box, const MatrixClass* matrix) {
  // Both corners are turned before the box is written, since the sort below overwrites them.
  VectorClass hi{}, lo{};
  fmatMulVector(&hi, matrix, &box->maximum);
  fmatMulVector(&lo, matrix, &box->minimum);
  for (int i = 0; i < 3; ++i) {
    float p = axis(hi, i), q = axis(lo, i);
    // A turn can swap the corners: half a turn about z takes x from 3 and -1 to -3 and 1, stored
    // again as 1 and -3.
    axis(box->maximum, i) = p > q ? p : q;
    axis(box->minimum, i) = p > q ? q : p;
  }
}

int boxIntersectsSegment(const BoundingBoxClass* box, const VectorClass* a, const VectorClass* b) {
  // This must come before the containment test: an end lying on a face, with the other end further
  // out, is a miss here although boxContainsPoint would accept it.
  if (quickReject(box, a, b)) return 0;
  if (boxContainsPoint(box, b) || boxContainsPoint(box, a)) return 1;
  VectorClass d = *a - *b;
  return forEachFaceCrossing(box, b, d, [](float t, bool within) { return t >= 0.0f && t <= 1.0f && within; })
             ? 1
             : 0;
}

int boxSegmentHitFraction(const BoundingBoxClass* box, const VectorClass* a, const VectorClass* b,
                          float* t) {
  if (quickReject(box, a, b)) return 0;
  // Only b is tested, as the fraction starts there; with just a inside, the entry face still has
  // to be found.
  if (boxContainsPoint(box, b)) {
    *t = 0.0f;
    return 1;
  }
  VectorClass d = *a - *b;
  float best = 1.0f;
  bool crossed = false;
  // The visitor answers false so that all faces are seen and the smallest fraction wins. With x
  // from 0 to 10, b at -10 and a at 30, the max face gives 0.5 and the min face then lowers it to
  // 0.25.
  forEachFaceCrossing(box, b, d, [&](float ft, bool within) {
    if (ft >= 0.0f && ft <= best && within) {
      best = ft;
      crossed = true;
    }
    return false;
  });
  *t = best;
  return crossed ? 1 : 0;
}

int boxIntersectsLine(const BoundingBoxClass* box, const VectorClass* a, const VectorClass* b) {
  VectorClass d = *a - *b;
  // The fraction is ignored, so crossings beyond a and b count. If a and b coincide, every axis is
  // skipped and the answer is 0.
  return forEachFaceCrossing(box, b, d, [](float, bool within) { return within; }) ? 1 : 0;
}
