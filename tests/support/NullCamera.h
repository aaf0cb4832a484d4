// A camera for tests of the engine's callers: it keeps its record, position and
// orientation, finds every sphere and box visible and projects nothing. A test's
// camera derives from it and overrides only what it checks.
#pragma once
#include "interfaces/gfx.h"

// Stands in for a CameraClass without doing any view mathematics. SetPosition and SetOrientation
// store copies in public members, and the getters read them back, so a test may also set the
// members directly. Nothing here ties those members to params: moving the camera leaves the record
// as it was. The visibility and clipping answers are constants that ignore their arguments.
class NullCamera : public CameraClass {
 public:
  // Hands out the member's own address, not a copy: what a caller writes through it is still there
  // at the next call.
  void GetParams(CameraParams** out) override { *out = &params; }
  void SetPosition(const PositionClass* p) override { position = *p; }
  void SetOrientation(const MatrixClass* m) override { orientation = *m; }
  PositionClass* GetPosition(PositionClass* out) override { return &(*out = position); }
  void GetOrientation(MatrixClass* out) override { *out = orientation; }
  // The direction is row 1 of the matrix, so it follows SetOrientation; until that is called it is
  // row 1 of the identity.
  VectorClass* GetViewDirection(VectorClass* out) override { return &(*out = orientation.row[1]); }
  void GetViewSizeAt(float, float*, float*) override {}
  float ScaleByLodFactor(float d) override { return d; }
  float GetAspect() override { return 1.0f; }
  float GetLodFactor() override { return 1.0f; }
  float ScaleByPixelFactor(float r) override { return r; }
  int GetOctant(double, double) override { return 0; }
  int GetViewOctant() override { return 0; }
  int* GetClipRecord() override { return nullptr; }
  // This method and the three projecting ones below return out with its contents untouched, so a
  // caller that reads the result sees what it held before.
  VectorClass* GetRelativePosition(VectorClass* out, const PositionClass*) override { return out; }
  VectorClass* ProjectWorldPoint(VectorClass* out, const PositionClass*) override { return out; }
  VectorClass* ProjectPoint(VectorClass* out, const VectorClass*) override { return out; }
  VectorClass* UnprojectPoint(VectorClass* out, const float*, float) override { return out; }
  float GetDepth(const VectorClass*) override { return 0; }
  int IsOnScreenMargin(const VectorClass*, int) override { return 0; }
  int IsOnScreen(const VectorClass*) override { return 0; }
  int ClipToScreenMargin(float*, int) override { return 0; }
  int ClipToScreen(float*) override { return 0; }
  int IsSphereVisible(const BoundingSphereClass*, const VectorClass*, const MatrixClass*) override { return 1; }
  int IsSphereVisibleAt(const BoundingSphereClass*, const VectorClass*) override { return 1; }
  int ClassifySphere(const BoundingSphereClass*, const VectorClass*, const MatrixClass*) override { return 1; }
  int IsInDepthRange(const BoundingSphereClass*, const VectorClass*) override { return 1; }
  int GetBoxOutcode(const VectorClass[2], const VectorClass*, const MatrixClass*) override { return 1; }
  int GetSegmentOutcode(const VectorClass[2], const VectorClass*) override { return 1; }
  void Update() override {}
  int ClipLine(VectorClass*, VectorClass*, float) override { return 1; }
  int ClipPolygon(VectorClass*, VectorClass*, float) override { return 1; }
  void Destroy(int) override {}

  CameraParams params{};
  PositionClass position{};
  MatrixClass orientation = MatrixClass::Identity();
};
