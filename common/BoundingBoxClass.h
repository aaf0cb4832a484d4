// BoundingBoxClass: an axis-aligned box, maximum corner first. A cleared box is
// all zeros: a box at the origin, which every point added afterwards stretches.
// Trivial, like VectorClass.
#pragma once
#include "MatrixClass.h"
#include "VectorClass.h"

struct BoundingBoxClass {
  VectorClass maximum;
  VectorClass minimum;
};
static_assert(sizeof(BoundingBoxClass) == 24);

BoundingBoxClass* boxClear(BoundingBoxClass* box);
void boxAddPoint(BoundingBoxClass* box, const VectorClass* point);
void boxAddBox(BoundingBoxClass* box, const BoundingBoxClass* other);
// Faces count as inside.
int boxContainsPoint(const BoundingBoxClass* box, const VectorClass* point);
void boxTranslate(BoundingBoxClass* box, const VectorClass* offset);
// Turns only the two stored corners, then sorts them per axis.
void boxTransform(BoundingBoxClass* box, const MatrixClass* matrix);
// The segment runs from b toward a. Touching a face from outside is a miss.
int boxIntersectsSegment(const BoundingBoxClass* box, const VectorClass* a, const VectorClass* b);
// t: fraction from b toward a of the entry point (0 when b is inside, 1 for a
// miss); t is untouched when the quick rejection already fails.
int boxSegmentHitFraction(const BoundingBoxClass* box, const VectorClass* a, const VectorClass* b,
                          float* t);
// The infinite line through a and b.
int boxIntersectsLine(const BoundingBoxClass* box, const VectorClass* a, const VectorClass* b);
