// The orthographic camera (kind 1): a view box as wide and high at the far
// distance as a perspective view of the same angle would be.
#include <algorithm>
#include <cmath>

#include "CameraClass.h"
#include "RendererClass.h"

// Rebuilds all derived state from the record, the orientation and the renderer's reference values.
// m_Planes stays unused in this kind, since the box bounds take its place.
void OrthographicCameraClass::Update() {
  const CameraParams& p = m_Params;
  m_DepthScale = 1.0f / p.farDistance;
  float width, height;
  SetCentre(&width, &height);

  float angle = p.fov;  // degrees; here the 4:3 correction is linear
  // The factor is 1 at an aspect of 4:3; at 16:9 it is 4/3, so 60 degrees become 80.
  if (p.flags & CAMERA_KEEP_4_3_VERTICAL) angle = p.fov * p.aspect * 0.75f;
  float lodFov = p.fov;
  if (p.flags & CAMERA_TRIPLE_WIDTH) {
    angle = std::min(angle, 60.0f);
    lodFov = std::min(lodFov, 60.0f);
  }

  m_LodFactor = g_Renderer.referenceFov / lodFov;
  // Comes to 1 when the angle and the width both equal the renderer's reference.
  m_ViewSizeFactor = g_Renderer.referenceFov / lodFov / g_Renderer.referenceWidth * width;
  m_AspectFactor = height / width * p.aspect;
  // Half the viewport in pixels, not inverse slopes as in the perspective kind; FillView therefore
  // works from m_Right and m_Top.
  m_Params.inverseSlopeX = width / 2.0f;
  m_Params.inverseSlopeY = height / 2.0f;

  float t = float(std::tan(double(angle) * 3.14159265358979323846 / 360.0));
  float h = (p.flags & CAMERA_TRIPLE_WIDTH) ? 3.0f * t : t;
  // Taken from t, not from h, so triple width widens the box without making it higher.
  float v = t / p.aspect;
  // Maps the edge of the box to the edge of the viewport: width 640, far distance 1000 and h = 1
  // give 0.32 pixels per unit, so x = 1000 lands 320 pixels from the centre.
  m_ScaleX = width / 2.0f / (p.farDistance * h);
  // Negative because screen rows grow downwards while camera z grows upwards.
  m_ScaleY = -height / 2.0f / (p.farDistance * v);
  m_Right = p.farDistance * h;
  m_Left = -m_Right;
  m_Top = p.farDistance * v;
  m_Bottom = -m_Top;

  // Five of the eight octants, whatever the angle.
  SetOctants(2);
  m_Params.pixelFactor = 1.0f / (h * p.minPixelRadius);
}

VectorClass* OrthographicCameraClass::ProjectWorldPoint(VectorClass* out, const PositionClass* w) {
  VectorClass p;
  GetRelativePosition(&p, w);
  return ProjectPoint(out, &p);
}

VectorClass* OrthographicCameraClass::ProjectPoint(VectorClass* out, const VectorClass* p) {
  VectorClass c = ToCamera(*p);
  *out = VectorClass{c.x * m_ScaleX + m_CentreX, c.y * m_DepthScale, c.z * m_ScaleY + m_CentreY};
  return out;
}

// The view box does not widen with depth, so the screen offset is not scaled by
// it: the point found projects back to the screen position at any depth.
VectorClass* OrthographicCameraClass::UnprojectPoint(VectorClass* out, const float* screen, float depth) {
  *out = UnprojectLinear(screen, 1.0f, depth);
  return out;
}

float OrthographicCameraClass::GetDepth(const VectorClass* p) { return p->Dot(m_Orientation.row[1]); }

// Tests each axis separately, so near a box edge it errs towards visible. With right and top at
// 10, radius 1 and a centre at x = z = 10.9, it answers 1 although the edge is 1.27 away.
int OrthographicCameraClass::SphereVisible(const VectorClass& centre, float r) const {
  VectorClass c = ToCamera(centre);
  if (c.y - r > m_Params.farDistance || c.y + r <= m_Params.nearDistance) return 0;
  if (c.x - r > m_Right || c.x + r < m_Left) return 0;
  if (c.z - r > m_Top || c.z + r < m_Bottom) return 0;
  return 1;
}

int OrthographicCameraClass::IsSphereVisible(const BoundingSphereClass* s, const VectorClass* pos,
                                             const MatrixClass* m) {
  return SphereVisible(PlacedCentre(s, pos, m), s->radius);
}
int OrthographicCameraClass::IsSphereVisibleAt(const BoundingSphereClass* s, const VectorClass* pos) {
  return SphereVisible(PlacedCentre(s, pos, nullptr), s->radius);
}
// Answers the depth test alone; the sides of the view box play no part.
int OrthographicCameraClass::ClassifySphere(const BoundingSphereClass* s, const VectorClass* pos,
                                            const MatrixClass* m) {
  return DepthRange(PlacedCentre(s, pos, m), s->radius);
}
int OrthographicCameraClass::IsInDepthRange(const BoundingSphereClass* s, const VectorClass* pos) {
  return DepthRange(PlacedCentre(s, pos, nullptr), s->radius);
}

// Each plane has its own bit, the same as in the perspective kind. A point exactly on a plane
// counts as inside.
int OrthographicCameraClass::Outcode(const VectorClass& c) const {
  int code = 0;
  if (c.y > m_Params.farDistance) code |= 0x10;
  if (c.y < m_Params.nearDistance) code |= 0x20;
  if (c.x < m_Left) code |= 0x08;
  if (c.x > m_Right) code |= 0x02;
  if (c.z < m_Bottom) code |= 0x04;
  if (c.z > m_Top) code |= 0x01;
  return code;
}

int OrthographicCameraClass::GetBoxOutcode(const VectorClass box[2], const VectorClass* pos, const MatrixClass* m) {
  VectorClass corners[8];
  BoxCorners(box, pos, m, corners);
  int codes[8];
  for (int i = 0; i < 8; ++i) codes[i] = Outcode(corners[i]);
  return AnyCornerMayBeVisible(codes);
}
// Treats the two ends as opposite box corners, so 1 can also come back for a segment whose
// surrounding box reaches into view while the segment itself does not.
int OrthographicCameraClass::GetSegmentOutcode(const VectorClass box[2], const VectorClass* pos) {
  return GetBoxOutcode(box, pos, nullptr);
}

// The shadow-volume tests that call these are only drawn through perspective views.
int OrthographicCameraClass::ClipLine(VectorClass*, VectorClass*, float) { return 0; }
// Leaves both points as they are.
int OrthographicCameraClass::ClipPolygon(VectorClass*, VectorClass*, float) { return 0; }
