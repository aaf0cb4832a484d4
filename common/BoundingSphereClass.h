// BoundingSphereClass: centre and radius.
#pragma once
#include "BoundingBoxClass.h"
#include "VectorClass.h"

struct BoundingSphereClass {
  VectorClass centre;
  float radius;
};
static_assert(sizeof(BoundingSphereClass) == 16);

BoundingSphereClass* sphereClear(BoundingSphereClass* sphere);
// A cube test first, then the squared distance.
int sphereContainsPoint(const BoundingSphereClass* sphere, const VectorClass* point);
// Around the box, with the approximate length and 6 % to spare for its error.
void sphereFromBox(BoundingSphereClass* sphere, const BoundingBoxClass* box);
// Grows sphere to take in other; with radiusOnly the centre never moves.
void sphereAddSphere(BoundingSphereClass* sphere, const BoundingSphereClass* other, int radiusOnly);
