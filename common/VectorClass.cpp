/*
 * Implements vector lengths, vector arithmetic and the turning of 3x3 orientations. The pointer
 * routines write through out and return it, so calls can be nested. Results are formed as values
 * before they are stored, which lets out be one of the inputs.
 */
#include "VectorClass.h"

#include <cmath>
#include <utility>

#include "VectorMath.h"

// Weighs the sorted absolute components instead of taking a root: (3, 0, -4) sorts to 4, 3, 0 and
// gives 0.96 * 4 + 0.4 * 3 = 5.04, where the exact length is 5.
float VectorClass::ApproxLength() const {
  float a = std::fabs(x), b = std::fabs(y), c = std::fabs(z);
  // Sort so that a >= b >= c.
  if (a < b) std::swap(a, b);
  if (b < c) std::swap(b, c);
  // The first two swaps put the smallest in c; this one settles a and b.
  if (a < b) std::swap(a, b);
  // A vector along one axis gets its exact length.
  if (b < VECTOR_EPSILON && c < VECTOR_EPSILON) return a;
  if (c < VECTOR_EPSILON) return 0.96f * a + 0.4f * b;
  return 0.94f * a + 0.39f * b + 0.298f * c;
}

float VectorClass::Length() const { return std::sqrt(x * x + y * y + z * z); }

void VectorClass::Normalize() {
  float length = Length();
  if (length > VECTOR_EPSILON) *this = *this * (1.0f / length);
}

void VectorClass::NormalizeApprox() {
  float length = ApproxLength();
  if (length > VECTOR_EPSILON) *this = *this * (1.0f / length);
}

VectorClass* fvecAdd(VectorClass* out, const VectorClass* a, const VectorClass* b) {
  *out = *a + *b;
  return out;
}

VectorClass* fvecSubtract(VectorClass* out, const VectorClass* a, const VectorClass* b) {
  *out = *a - *b;
  return out;
}

VectorClass* fvecScalarMul(VectorClass* out, float s, const VectorClass* v) {
  *out = *v * s;
  return out;
}

VectorClass* fvecMulScalar(VectorClass* out, const VectorClass* v, float s) {
  *out = *v * s;
  return out;
}

VectorClass* fvecAddInPlace(VectorClass* a, const VectorClass* b) {
  *a = *a + *b;
  return a;
}

VectorClass fvecCrossByValue(const VectorClass& a, const VectorClass& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

VectorClass* fvecCross(VectorClass* out, const VectorClass* a, const VectorClass* b) {
  *out = fvecCrossByValue(*a, *b);  // by value first: out may be a or b
  return out;
}

VectorClass* fvecNegate(VectorClass* out, const VectorClass* v) {
  *out = -*v;
  return out;
}

VectorClass* fmatMulVector(VectorClass* out, const MatrixClass* m, const VectorClass* v) {
  VectorClass r = m->row[0] * v->x + m->row[1] * v->y + m->row[2] * v->z;
  *out = r;
  return out;
}

VectorClass* fmatRowsDotVector(VectorClass* out, const VectorClass* v, const MatrixClass* m) {
  // With unit, perpendicular rows this undoes fmatMulVector.
  VectorClass r(m->row[0].Dot(*v), m->row[1].Dot(*v), m->row[2].Dot(*v));
  *out = r;
  return out;
}

MatrixClass* fmatRotateAboutX(const MatrixClass* m, MatrixClass* out, float a) {
  float c = std::cos(a), s = std::sin(a);
  MatrixClass r = *m;
  r.row[1] = m->row[1] * c + m->row[2] * s;
  // Reads m, not r, because r.row[1] has already been turned. A quarter turn (pi / 2 radians)
  // makes the old up the new forward and the old forward, negated, the new up.
  r.row[2] = m->row[2] * c - m->row[1] * s;
  *out = r;
  return out;
}

MatrixClass* fmatRotateAboutY(const MatrixClass* m, MatrixClass* out, float a) {
  float c = std::cos(a), s = std::sin(a);
  MatrixClass r = *m;
  // A quarter turn makes the old right the new up.
  r.row[0] = m->row[0] * c - m->row[2] * s;
  r.row[2] = m->row[0] * s + m->row[2] * c;
  *out = r;
  return out;
}

MatrixClass* fmatRotateAboutZ(const MatrixClass* m, MatrixClass* out, float a) {
  float c = std::cos(a), s = std::sin(a);
  MatrixClass r = *m;
  r.row[0] = m->row[0] * c - m->row[1] * s;
  // A quarter turn makes the old right the new forward.
  r.row[1] = m->row[0] * s + m->row[1] * c;
  *out = r;
  return out;
}

MatrixClass* fmatMultiply(MatrixClass* out, const MatrixClass* a, const MatrixClass* b) {
  MatrixClass r;
  // Each row of b is an axis in a's frame; it goes through a just as fmatMulVector would take it.
  for (int i = 0; i < 3; ++i)
    r.row[i] = a->row[0] * b->row[i].x + a->row[1] * b->row[i].y + a->row[2] * b->row[i].z;
  *out = r;
  return out;
}
