// The engine's cameras behind the CameraClass interface of interfaces/gfx.h: the
// shared record and the operations that do not depend on the projection, and the
// perspective and orthographic kinds. Other modules see only the interface.
#pragma once
#include <cstdint>

#include "common/BoundingSphereClass.h"
#include "common/MatrixClass.h"
#include "common/PositionClass.h"
#include "common/VectorClass.h"
#include "interfaces/gfx.h"

struct CameraView;

class CameraBaseClass : public CameraClass {
 public:
  virtual void GetParams(CameraParams** out);
  virtual void SetPosition(const PositionClass* p);
  virtual void SetOrientation(const MatrixClass* m);
  virtual PositionClass* GetPosition(PositionClass* out);
  virtual void GetOrientation(MatrixClass* out);
  virtual VectorClass* GetViewDirection(VectorClass* out);
  // Size of the view at distance d: w = d x view-size factor, h = w x aspect factor.
  virtual void GetViewSizeAt(float d, float* w, float* h);
  virtual float ScaleByLodFactor(float d);
  virtual float GetAspect();
  virtual float GetLodFactor();
  // The distance at which a sphere of radius r shrinks to the minimum pixel radius.
  virtual float ScaleByPixelFactor(float r);
  virtual int GetOctant(double a, double b);
  virtual int GetViewOctant();
  // Eight flags, one per octant around the view direction: world sectors in the
  // flagged octants may be seen. Valid while the camera lives.
  virtual int* GetClipRecord();
  virtual VectorClass* GetRelativePosition(VectorClass* out, const PositionClass* w);
  virtual VectorClass* ProjectWorldPoint(VectorClass* out, const PositionClass* w) = 0;
  virtual VectorClass* ProjectPoint(VectorClass* out, const VectorClass* p) = 0;
  // screen: (x, unused, y).
  virtual VectorClass* UnprojectPoint(VectorClass* out, const float* screen, float depth) = 0;
  virtual float GetDepth(const VectorClass* p) = 0;
  virtual int IsOnScreenMargin(const VectorClass* s, int margin);
  virtual int IsOnScreen(const VectorClass* s);
  // s: a projected point (x, depth, y); 1 when it was moved.
  virtual int ClipToScreenMargin(float* s, int margin);
  virtual int ClipToScreen(float* s);
  virtual int IsSphereVisible(const BoundingSphereClass* s, const VectorClass* pos, const MatrixClass* m) = 0;
  virtual int IsSphereVisibleAt(const BoundingSphereClass* s, const VectorClass* pos) = 0;
  virtual int ClassifySphere(const BoundingSphereClass* s, const VectorClass* pos, const MatrixClass* m) = 0;
  virtual int IsInDepthRange(const BoundingSphereClass* s, const VectorClass* pos) = 0;
  // box: maximum and minimum corner as BoundingBoxClass holds them. 0 when all
  // eight corners lie beyond one common frustum plane.
  virtual int GetBoxOutcode(const VectorClass box[2], const VectorClass* pos, const MatrixClass* m) = 0;
  virtual int GetSegmentOutcode(const VectorClass box[2], const VectorClass* pos) = 0;
  virtual void Update() = 0;
  // Camera-relative segment clipped to the frustum widened by margin; 0 when nothing is left.
  virtual int ClipLine(VectorClass* a, VectorClass* b, float margin) = 0;
  // Moves b towards a into the widened frustum.
  virtual int ClipPolygon(VectorClass* a, VectorClass* b, float margin) = 0;
  // Bit 0 frees the object.
  virtual void Destroy(int flags);

  // The engine's own reads.
  const CameraParams& Params() const { return m_Params; }
  CameraParams& Params() { return m_Params; }
  const MatrixClass& Orientation() const { return m_Orientation; }
  const PositionClass& Position() const { return m_Position; }
  float ScaleX() const { return m_ScaleX; }
  float ScaleY() const { return m_ScaleY; }
  float CentreX() const { return m_CentreX; }
  float CentreY() const { return m_CentreY; }
  // What the rasterizer's SetCamera takes.
  void FillView(CameraView* out) const;

 protected:
  explicit CameraBaseClass(int kind);
  ~CameraBaseClass() override = default;

  // Camera coordinates of a camera-relative point, and back.
  VectorClass ToCamera(const VectorClass& p) const;
  VectorClass FromCamera(const VectorClass& c) const;
  // Sets the flag of the view octant and of k octants on each side.
  void SetOctants(int k);
  // Viewport centre from the inclusive edges; answers the width and height in pixels.
  void SetCentre(float* width, float* height);
  // Camera-relative point of a screen position: the offsets from the centre over
  // the scales, times xyFactor, at the given depth.
  VectorClass UnprojectLinear(const float* screen, float xyFactor, float depth) const;
  // Camera-relative centre of a sphere turned by m (null: unturned) and placed at pos.
  static VectorClass PlacedCentre(const BoundingSphereClass* s, const VectorClass* pos, const MatrixClass* m);
  // The eight corners, in camera coordinates, of the box spanned by the two corners
  // after both were turned by m (null: unturned) and placed at pos.
  void BoxCorners(const VectorClass box[2], const VectorClass* pos, const MatrixClass* m, VectorClass out[8]) const;
  // 1 unless every code shares one bit.
  static int AnyCornerMayBeVisible(const int codes[8]);
  // Both kinds: the sphere reaches between near and far.
  int DepthRange(const VectorClass& centre, float r) const;

  CameraParams m_Params;
  PositionClass m_Position;
  MatrixClass m_Orientation;
  VectorClass m_Planes[4];  // left, right, top, bottom normals in camera space; inside when p.n >= 0
  float m_ViewSizeFactor = 0;
  float m_LodFactor = 0;
  float m_AspectFactor = 0;
  float m_CentreX = 0, m_CentreY = 0;
  int m_ViewOctant = 0;
  int m_ClipRecord[8] = {};
  float m_ScaleX = 0, m_ScaleY = 0;
  float m_DepthScale = 0;  // 1 / far
  // Perspective: slopes; orthographic: bounds of the view box.
  float m_Left = 0, m_Right = 0, m_Bottom = 0, m_Top = 0;
};

// Kind 0.
class PerspectiveCameraClass final : public CameraBaseClass {
 public:
  PerspectiveCameraClass() : CameraBaseClass(CAMERA_PERSPECTIVE) {}
  VectorClass* ProjectWorldPoint(VectorClass* out, const PositionClass* w) override;
  VectorClass* ProjectPoint(VectorClass* out, const VectorClass* p) override;
  VectorClass* UnprojectPoint(VectorClass* out, const float* screen, float depth) override;
  float GetDepth(const VectorClass* p) override;
  int IsSphereVisible(const BoundingSphereClass* s, const VectorClass* pos, const MatrixClass* m) override;
  int IsSphereVisibleAt(const BoundingSphereClass* s, const VectorClass* pos) override;
  int ClassifySphere(const BoundingSphereClass* s, const VectorClass* pos, const MatrixClass* m) override;
  int IsInDepthRange(const BoundingSphereClass* s, const VectorClass* pos) override;
  int GetBoxOutcode(const VectorClass box[2], const VectorClass* pos, const MatrixClass* m) override;
  int GetSegmentOutcode(const VectorClass box[2], const VectorClass* pos) override;
  void Update() override;
  int ClipLine(VectorClass* a, VectorClass* b, float margin) override;
  int ClipPolygon(VectorClass* a, VectorClass* b, float margin) override;

 private:
  int SphereVisible(const VectorClass& centre, float r) const;
  int Outcode(const VectorClass& c) const;
  // Signed distances of a camera-space point to the two boundaries of pair i
  // (0 near/far, 1 top/bottom, 2 left/right), widened by margin; inside when >= 0.
  void PairDistances(int pair, const VectorClass& c, float margin, float* d) const;
};

// Kind 1: a fixed-size view box.
class OrthographicCameraClass final : public CameraBaseClass {
 public:
  OrthographicCameraClass() : CameraBaseClass(CAMERA_ORTHOGRAPHIC) {}
  VectorClass* ProjectWorldPoint(VectorClass* out, const PositionClass* w) override;
  VectorClass* ProjectPoint(VectorClass* out, const VectorClass* p) override;
  VectorClass* UnprojectPoint(VectorClass* out, const float* screen, float depth) override;
  float GetDepth(const VectorClass* p) override;
  int IsSphereVisible(const BoundingSphereClass* s, const VectorClass* pos, const MatrixClass* m) override;
  int IsSphereVisibleAt(const BoundingSphereClass* s, const VectorClass* pos) override;
  int ClassifySphere(const BoundingSphereClass* s, const VectorClass* pos, const MatrixClass* m) override;
  int IsInDepthRange(const BoundingSphereClass* s, const VectorClass* pos) override;
  int GetBoxOutcode(const VectorClass box[2], const VectorClass* pos, const MatrixClass* m) override;
  int GetSegmentOutcode(const VectorClass box[2], const VectorClass* pos) override;
  void Update() override;
  int ClipLine(VectorClass* a, VectorClass* b, float margin) override;
  int ClipPolygon(VectorClass* a, VectorClass* b, float margin) override;

 private:
  int SphereVisible(const VectorClass& centre, float r) const;
  int Outcode(const VectorClass& c) const;
};

// Kind 0 or 1; null for any other kind.
CameraBaseClass* cameraCreate(int kind);
