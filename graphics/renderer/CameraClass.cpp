/*
 * Keeps the state and arithmetic that both projections share. World positions become
 * camera-relative floats, dot products with the orientation rows turn those into camera
 * coordinates (x right, y depth, z up), and projected points are tested or clipped against the
 * inclusive viewport. The Update of each kind derives scales, centre, bounds, factors and octant
 * flags from the parameter record and the orientation. After a change to either, Update has to run
 * before projection, culling and the record agree again; a new position needs no Update.
 */
#include "CameraClass.h"

#include <cstring>

#include "Rasterizer.h"
#include "common/VectorMath.h"

namespace {

// Truncation of a screen coordinate without undefined behaviour for points that
// projected far off screen (or to NaN, which counts as off screen).
int truncateScreen(float v) {
  // Negated so that NaN, for which every comparison is false, also leaves here; written as v <=
  // -1.0e9f it would let NaN through to the undefined cast.
  if (!(v > -1.0e9f)) return -1000000000;
  if (v > 1.0e9f) return 1000000000;
  return static_cast<int>(v);
}

}  // namespace

// Only the kind is set. Viewport, distances and angle have to be filled in and Update run before
// use; until then the scales are 0.
CameraBaseClass::CameraBaseClass(int kind) {
  memset(&m_Params, 0, sizeof m_Params);
  m_Params.kind = kind;
  m_Position = PositionClass{0, 0, 0};
  m_Orientation = MatrixClass::Identity();
  for (VectorClass& n : m_Planes) n = VectorClass{0, 0, 0};
}

// The caller owns the object and ends it with Destroy(1), as the base destructor is protected.
CameraBaseClass* cameraCreate(int kind) {
  if (kind == CAMERA_PERSPECTIVE) return new PerspectiveCameraClass;
  if (kind == CAMERA_ORTHOGRAPHIC) return new OrthographicCameraClass;
  return nullptr;
}

// A camera holds nothing but its fields, so without bit 0 there is nothing to undo.
void CameraBaseClass::Destroy(int flags) {
  if (flags & 1) delete this;
}

// Hands out the live record, not a copy: a new near or far distance reaches the culling tests at
// once, while scales and bounds wait for Update.
void CameraBaseClass::GetParams(CameraParams** out) {
  if (out) *out = &m_Params;
}
void CameraBaseClass::SetPosition(const PositionClass* p) { m_Position = *p; }
void CameraBaseClass::SetOrientation(const MatrixClass* m) { m_Orientation = *m; }
PositionClass* CameraBaseClass::GetPosition(PositionClass* out) {
  *out = m_Position;
  return out;
}
void CameraBaseClass::GetOrientation(MatrixClass* out) { *out = m_Orientation; }
VectorClass* CameraBaseClass::GetViewDirection(VectorClass* out) {
  *out = m_Orientation.row[1];
  return out;
}
void CameraBaseClass::GetViewSizeAt(float d, float* w, float* h) {
  *w = d * m_ViewSizeFactor;
  *h = *w * m_AspectFactor;
}
float CameraBaseClass::ScaleByLodFactor(float d) { return d * m_LodFactor; }
float CameraBaseClass::GetAspect() { return m_AspectFactor; }
float CameraBaseClass::GetLodFactor() { return m_LodFactor; }
float CameraBaseClass::ScaleByPixelFactor(float r) { return r * m_Params.pixelFactor; }

// Numbers the 45-degree sectors clockwise from the +b axis towards +a, so neighbouring sectors
// have neighbouring numbers, which SetOctants relies on. (1, 2) gives 0, (2, -1) gives 2, and (0,
// 0), as for a vertical view, gives 3.
int CameraBaseClass::GetOctant(double a, double b) {
  if (a >= 0) {
    if (b > 0) return a < b ? 0 : 1;
    return a > -b ? 2 : 3;
  }
  if (b < 0) return -a < -b ? 4 : 5;
  return b < -a ? 6 : 7;
}
int CameraBaseClass::GetViewOctant() { return m_ViewOctant; }
int* CameraBaseClass::GetClipRecord() { return m_ClipRecord; }

VectorClass* CameraBaseClass::GetRelativePosition(VectorClass* out, const PositionClass* w) {
  // Subtract first, narrow last: rounding two large coordinates to float beforehand would lose the
  // small difference between them.
  out->x = static_cast<float>(w->x - m_Position.x);
  out->y = static_cast<float>(w->y - m_Position.y);
  out->z = static_cast<float>(w->z - m_Position.z);
  return out;
}

int CameraBaseClass::IsOnScreenMargin(const VectorClass* s, int margin) {
  // Rejects negative depth, the mark of points behind the eye, and NaN as well.
  if (!(s->y >= 0)) return 0;
  int x = truncateScreen(s->x), y = truncateScreen(s->z);
  return x >= m_Params.left - margin && x <= m_Params.right + margin && y >= m_Params.top - margin &&
         y <= m_Params.bottom + margin;
}
int CameraBaseClass::IsOnScreen(const VectorClass* s) { return IsOnScreenMargin(s, 0); }

// Here margin shrinks the rectangle, whereas IsOnScreenMargin widens it. With centre (320, 240)
// and right edge 640, the point (960, 480) has its y offset halved from 240 to 120 and ends at
// (640, 360).
int CameraBaseClass::ClipToScreenMargin(float* s, int margin) {
  const float left = float(m_Params.left + margin), right = float(m_Params.right - margin);
  const float top = float(m_Params.top + margin), bottom = float(m_Params.bottom - margin);
  int moved = 0;
  // Along the line through the viewport centre, so the direction from the centre stays.
  if (s[0] < left || s[0] > right) {
    float border = s[0] < left ? left : right;
    // The test avoids a division by zero, possible once margin exceeds half the viewport.
    if (s[0] != m_CentreX) s[2] = m_CentreY + (s[2] - m_CentreY) * (border - m_CentreX) / (s[0] - m_CentreX);
    s[0] = border;
    moved = 1;
  }
  // Works on the result of the x step, so a point beyond a corner may be moved twice.
  if (s[2] < top || s[2] > bottom) {
    float border = s[2] < top ? top : bottom;
    if (s[2] != m_CentreY) s[0] = m_CentreX + (s[0] - m_CentreX) * (border - m_CentreY) / (s[2] - m_CentreY);
    s[2] = border;
    moved = 1;
  }
  return moved;
}
int CameraBaseClass::ClipToScreen(float* s) { return ClipToScreenMargin(s, 0); }

// Needs a finished Update: before it m_Right and m_Top are 0 and the scales would be infinite.
void CameraBaseClass::FillView(CameraView* out) const {
  out->orientation = m_Orientation;
  // The device's projection works in normalised coordinates, not pixels: one over
  // the slopes of a perspective view (the record's inverse slopes), over the
  // bounds of the orthographic view box, so both draw where ProjectPoint says.
  out->xScale = 1.0f / m_Right;
  out->yScale = 1.0f / m_Top;
  out->nearDistance = m_Params.nearDistance;
  out->farDistance = m_Params.farDistance;
  out->perspective = m_Params.kind == CAMERA_PERSPECTIVE;
  out->viewport[0] = m_Params.left;
  out->viewport[1] = m_Params.top;
  out->viewport[2] = m_Params.right;
  out->viewport[3] = m_Params.bottom;
  out->position = VectorClass{float(m_Position.x), float(m_Position.y), float(m_Position.z)};
}

VectorClass CameraBaseClass::ToCamera(const VectorClass& p) const {
  return {p.Dot(m_Orientation.row[0]), p.Dot(m_Orientation.row[1]), p.Dot(m_Orientation.row[2])};
}

// Multiplies by the same matrix instead of computing an inverse, which undoes ToCamera only while
// the rows are perpendicular and of unit length.
VectorClass CameraBaseClass::FromCamera(const VectorClass& c) const {
  VectorClass out;
  fmatMulVector(&out, &m_Orientation, &c);
  return out;
}

void CameraBaseClass::SetOctants(int k) {
  m_ViewOctant = GetOctant(m_Orientation.row[1].x, m_Orientation.row[1].y);
  for (int& f : m_ClipRecord) f = 0;
  m_ClipRecord[m_ViewOctant] = 1;
  for (int i = 1; i <= k; ++i) {
    // The mask wraps around the ring: from octant 0, one step back is -1 & 7 = 7. With k = 3 only
    // the octant opposite the view stays clear.
    m_ClipRecord[(m_ViewOctant + i) & 7] = 1;
    m_ClipRecord[(m_ViewOctant - i) & 7] = 1;
  }
}

// The edges are inclusive, hence the + 1: 0 to 639 is 640 pixels wide, with its centre at 319.5.
void CameraBaseClass::SetCentre(float* width, float* height) {
  *width = float(m_Params.right - m_Params.left + 1);
  *height = float(m_Params.bottom - m_Params.top + 1);
  m_CentreX = float(m_Params.left + m_Params.right) / 2.0f;
  m_CentreY = float(m_Params.top + m_Params.bottom) / 2.0f;
}

VectorClass CameraBaseClass::UnprojectLinear(const float* screen, float xyFactor, float depth) const {
  // depth is a distance along the view axis, not the fraction of the far distance that
  // ProjectPoint writes.
  VectorClass c = {(screen[0] - m_CentreX) / m_ScaleX * xyFactor, depth, (screen[2] - m_CentreY) / m_ScaleY * xyFactor};
  return FromCamera(c);
}

VectorClass CameraBaseClass::PlacedCentre(const BoundingSphereClass* s, const VectorClass* pos, const MatrixClass* m) {
  VectorClass c = s->centre;
  // Only the centre is turned; the radius is used as it is, so a scaling matrix would not enlarge
  // the sphere.
  if (m) fmatMulVector(&c, m, &s->centre);
  return c + *pos;
}

void CameraBaseClass::BoxCorners(const VectorClass box[2], const VectorClass* pos, const MatrixClass* m,
                             VectorClass out[8]) const {
  VectorClass c[2] = {box[0], box[1]};
  for (VectorClass& v : c) {
    if (m) {
      VectorClass turned;
      fmatMulVector(&turned, m, &v);
      v = turned;
    }
    v = v + *pos;
  }
  // Bits 0, 1 and 2 of i choose the corner that supplies x, y and z: i = 5 takes x and z from c[1]
  // and y from c[0].
  for (int i = 0; i < 8; ++i)
    out[i] = ToCamera(VectorClass{c[i & 1].x, c[(i >> 1) & 1].y, c[(i >> 2) & 1].z});
}

// mask keeps the planes that all codes so far lie beyond. Codes 2 and 3 leave 2, and a following 1
// clears it, so the answer is 1. That only means "not ruled out": a box passing outside a frustum
// edge can get it too.
int CameraBaseClass::AnyCornerMayBeVisible(const int codes[8]) {
  int mask = 255;
  for (int i = 0; i < 8; ++i) {
    if (codes[i] == 0 || (codes[i] & mask) == 0) return 1;
    mask &= codes[i];
  }
  return 0;
}

int CameraBaseClass::DepthRange(const VectorClass& centre, float r) const {
  float y = centre.Dot(m_Orientation.row[1]);
  // Strict on both sides, so a sphere that merely touches the near or far distance is out.
  return y - r < m_Params.farDistance && y + r > m_Params.nearDistance;
}
