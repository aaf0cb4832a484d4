// The float-vector and orientation routines shared by the bounding volumes, the
// collision meshes and the object modules.
#pragma once
#include "MatrixClass.h"
#include "VectorClass.h"

VectorClass* fvecAdd(VectorClass* out, const VectorClass* a, const VectorClass* b);
VectorClass* fvecSubtract(VectorClass* out, const VectorClass* a, const VectorClass* b);
VectorClass* fvecScalarMul(VectorClass* out, float s, const VectorClass* v);
VectorClass* fvecMulScalar(VectorClass* out, const VectorClass* v, float s);
VectorClass* fvecAddInPlace(VectorClass* a, const VectorClass* b);
VectorClass* fvecCross(VectorClass* out, const VectorClass* a, const VectorClass* b);
VectorClass fvecCrossByValue(const VectorClass& a, const VectorClass& b);
VectorClass* fvecNegate(VectorClass* out, const VectorClass* v);
// Body axes to world axes: v.x * row 0 + v.y * row 1 + v.z * row 2.
VectorClass* fmatMulVector(VectorClass* out, const MatrixClass* m, const VectorClass* v);
// World axes to body axes: (row 0 . v, row 1 . v, row 2 . v).
VectorClass* fmatRowsDotVector(VectorClass* out, const VectorClass* v, const MatrixClass* m);
// Copies turned about the matrix's own right (pitch up), forward (roll right) and up (yaw
// right) axes.
MatrixClass* fmatRotateAboutX(const MatrixClass* m, MatrixClass* out, float angle);
MatrixClass* fmatRotateAboutY(const MatrixClass* m, MatrixClass* out, float angle);
MatrixClass* fmatRotateAboutZ(const MatrixClass* m, MatrixClass* out, float angle);
// out = B A: B given relative to a parent A, put into the parent's frame. out may be A or B.
MatrixClass* fmatMultiply(MatrixClass* out, const MatrixClass* a, const MatrixClass* b);
