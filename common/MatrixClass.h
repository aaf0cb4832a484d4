// MatrixClass: a 3x3 orientation whose rows are a body's right, forward and up
// axes in world coordinates. A body vector v turns into world axes as
// v.x * row 0 + v.y * row 1 + v.z * row 2.
#pragma once
#include "VectorClass.h"

// Trivial, like VectorClass: start from MatrixClass::Identity() or fill the rows.
struct MatrixClass {
  VectorClass row[3];

  static MatrixClass Identity() { return {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}}; }
  const VectorClass& Right() const { return row[0]; }
  const VectorClass& Forward() const { return row[1]; }
  const VectorClass& Up() const { return row[2]; }
  void SetIdentity() { *this = Identity(); }
};
static_assert(__is_trivial(MatrixClass));
static_assert(sizeof(MatrixClass) == 36);
