// The perspective camera (kind 0).
#include <algorithm>
#include <cmath>

#include "CameraClass.h"
#include "RendererClass.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Takes the full opening angle and answers half of it in radians, since the slopes are tangents of
// the half angle: 90 degrees give pi / 4, slope 1.
double degreesToHalfRadians(double degrees) { return degrees * kPi / 360.0; }

// Crossing parameter of the segment from a distance da to db (da and db of opposite sign).
float crossing(float da, float db) { return da / (da - db); }

}  // namespace

// Rebuilds all derived state in dependent steps: the drawing angle gives the slopes, and these
// give scales, bounds and clip planes. The level-of-detail angle is kept apart so that the 4:3
// correction does not change it.
void PerspectiveCameraClass::Update() {
  const CameraParams& p = m_Params;
  m_DepthScale = 1.0f / p.farDistance;
  float width, height;
  SetCentre(&width, &height);

  double angle = p.fov;  // the drawing angle, degrees
  // Scales the tangent, not the angle, to keep the vertical view of a 4:3 picture. At 90 degrees
  // and 16:9 the slope grows from 1 to 1.333 and the angle to about 106; v is then 1.333 / 1.778 =
  // 0.75, as it would be at 4:3.
  if (p.flags & CAMERA_KEEP_4_3_VERTICAL)
    angle = 2.0 * std::atan(std::tan(degreesToHalfRadians(p.fov)) * p.aspect * 0.75) * 180.0 / kPi;
  double lodFov = p.fov;
  if (p.flags & CAMERA_TRIPLE_WIDTH) {
    angle = std::min(angle, 60.0);
    lodFov = std::min(lodFov, 60.0);
  }

  // A narrower view gives a larger factor: reference 90 and 60 degrees in use make 1 / 0.577,
  // about 1.73.
  m_LodFactor = m_ViewSizeFactor =
      float(std::tan(degreesToHalfRadians(g_Renderer.referenceFov)) / std::tan(degreesToHalfRadians(lodFov)));
  m_AspectFactor = height / width * p.aspect;

  float h = float(std::tan(degreesToHalfRadians(angle)));
  // Has to be taken before h is tripled, or the picture would grow in height as well.
  float v = h / p.aspect;
  // Triple width draws three screens' worth of picture: projection and culling alike.
  if (p.flags & CAMERA_TRIPLE_WIDTH) h *= 3.0f;

  m_Params.inverseSlopeX = 1.0f / h;
  m_Params.inverseSlopeY = 1.0f / v;
  m_ScaleX = width / 2.0f / h;
  m_ScaleY = -height / 2.0f / v;
  m_Left = -h;
  m_Right = h;
  m_Bottom = -v;
  m_Top = v;

  // For a level view, a half angle below 42.5 degrees reaches no further than the next 45-degree
  // octant on either side, and one below 85 no further than the second.
  int k = (p.flags & CAMERA_TRIPLE_WIDTH) ? 3 : angle < 85.0 ? 1 : angle < 170.0 ? 2 : 3;
  SetOctants(k);

  // A radius r at distance d covers r * m_ScaleX / d pixels; solved for d at the minimum radius.
  // With scale 320, minimum 2 and r = 1 the distance is 160.
  m_Params.pixelFactor = m_ScaleX / p.minPixelRadius;

  // The left plane keeps x + h * y >= 0, which is x >= -h * y; the others follow the same pattern.
  // Unit length makes the dot products true distances, so the clip margin is in world units.
  m_Planes[0] = {1, h, 0};
  m_Planes[1] = {-1, h, 0};
  m_Planes[2] = {0, v, -1};
  m_Planes[3] = {0, v, 1};
  for (VectorClass& n : m_Planes)
    if (n.Length() > VECTOR_EPSILON) n.Normalize();
}

VectorClass* PerspectiveCameraClass::ProjectWorldPoint(VectorClass* out, const PositionClass* w) {
  VectorClass p;
  GetRelativePosition(&p, w);
  return ProjectPoint(out, &p);
}

VectorClass* PerspectiveCameraClass::ProjectPoint(VectorClass* out, const VectorClass* p) {
  VectorClass c = ToCamera(*p);
  // No division for points at or behind the eye: their negative depth marks them.
  float e = c.y > 0 ? 1.0f / c.y : 1.0f;
  *out = VectorClass{e * c.x * m_ScaleX + m_CentreX, c.y * m_DepthScale, e * c.z * m_ScaleY + m_CentreY};
  return out;
}

// Passing depth as the factor undoes the division by depth in ProjectPoint, for points in front of
// the eye.
VectorClass* PerspectiveCameraClass::UnprojectPoint(VectorClass* out, const float* screen, float depth) {
  *out = UnprojectLinear(screen, depth, depth);
  return out;
}

float PerspectiveCameraClass::GetDepth(const VectorClass* p) { return p->Dot(m_Orientation.row[1]); }

int PerspectiveCameraClass::SphereVisible(const VectorClass& centre, float r) const {
  VectorClass c = ToCamera(centre);
  // Touching the near plane from behind is not in view, as for the depth-range test.
  if (c.y - r > m_Params.farDistance || c.y + r <= m_Params.nearDistance) return 0;
  // A centre nearer than the near distance is measured against the frustum's width at the near
  // plane; behind the eye that width would turn negative.
  float g = std::max(c.y, m_Params.nearDistance);

  float t, slope;
  if (c.x > 0) {
    t = c.x - g * m_Right;
    slope = m_Right;
  } else {
    t = g * m_Left - c.x;
    slope = m_Left;
  }
  // t is the overshoot along x; the distance to the slanted plane is t / sqrt(1 + slope * slope).
  // Comparing squares saves the root. With slope 1 and r = 1, t = 1.3 stays visible (2 against
  // 1.69) and t = 1.5 is out (2 against 2.25).
  if (r < t && r * r + (r * slope) * (r * slope) < t * t) return 0;

  if (c.z > 0) {
    t = c.z - g * m_Top;
    slope = m_Top;
  } else {
    t = g * m_Bottom - c.z;
    slope = m_Bottom;
  }
  if (r >= t) return 1;
  return r * r + (r * slope) * (r * slope) < t * t ? 0 : 1;
}

int PerspectiveCameraClass::IsSphereVisible(const BoundingSphereClass* s, const VectorClass* pos,
                                            const MatrixClass* m) {
  return SphereVisible(PlacedCentre(s, pos, m), s->radius);
}
int PerspectiveCameraClass::IsSphereVisibleAt(const BoundingSphereClass* s, const VectorClass* pos) {
  return SphereVisible(PlacedCentre(s, pos, nullptr), s->radius);
}
int PerspectiveCameraClass::ClassifySphere(const BoundingSphereClass* s, const VectorClass* pos,
                                           const MatrixClass* m) {
  return DepthRange(PlacedCentre(s, pos, m), s->radius);
}
int PerspectiveCameraClass::IsInDepthRange(const BoundingSphereClass* s, const VectorClass* pos) {
  return DepthRange(PlacedCentre(s, pos, nullptr), s->radius);
}

// The side bounds grow with depth. Behind the eye they change places, so a point there can carry
// both the left and the right bit; each bit still stands for one half-space, so a bit shared by
// all corners still rules out the box.
int PerspectiveCameraClass::Outcode(const VectorClass& c) const {
  int code = 0;
  if (c.y > m_Params.farDistance) code |= 0x10;
  if (c.y < m_Params.nearDistance) code |= 0x20;
  if (c.x < c.y * m_Left) code |= 0x08;
  if (c.x > c.y * m_Right) code |= 0x02;
  if (c.z < c.y * m_Bottom) code |= 0x04;
  if (c.z > c.y * m_Top) code |= 0x01;
  return code;
}

int PerspectiveCameraClass::GetBoxOutcode(const VectorClass box[2], const VectorClass* pos, const MatrixClass* m) {
  VectorClass corners[8];
  BoxCorners(box, pos, m, corners);
  int codes[8];
  for (int i = 0; i < 8; ++i) codes[i] = Outcode(corners[i]);
  return AnyCornerMayBeVisible(codes);
}
int PerspectiveCameraClass::GetSegmentOutcode(const VectorClass box[2], const VectorClass* pos) {
  return GetBoxOutcode(box, pos, nullptr);
}

void PerspectiveCameraClass::PairDistances(int pair, const VectorClass& c, float margin, float* d) const {
  if (pair == 0) {
    d[0] = c.y + margin - m_Params.nearDistance;
    d[1] = margin + m_Params.farDistance - c.y;
  } else {
    // Depends on the order of m_Planes: left and right first, then top and bottom.
    const VectorClass* n = pair == 1 ? &m_Planes[2] : &m_Planes[0];
    d[0] = margin + c.Dot(n[0]);
    d[1] = margin + c.Dot(n[1]);
  }
}

// Narrows the segment by one pair of boundaries after the other, each pair working on what the
// last one left.
int PerspectiveCameraClass::ClipLine(VectorClass* a, VectorClass* b, float margin) {
  VectorClass ca = ToCamera(*a), cb = ToCamera(*b);
  int clipped = 0;
  for (int pair = 0; pair < 3; ++pair) {
    float da[2], db[2];
    PairDistances(pair, ca, margin, da);
    PairDistances(pair, cb, margin, db);
    if ((da[0] < 0 && db[0] < 0) || (da[1] < 0 && db[1] < 0)) return 0;
    if (da[0] >= 0 && da[1] >= 0 && db[0] >= 0 && db[1] >= 0) continue;
    float entry = da[0] < 0 ? crossing(da[0], db[0]) : da[1] < 0 ? crossing(da[1], db[1]) : 0.0f;
    float exit = db[0] < 0 ? crossing(da[0], db[0]) : db[1] < 0 ? crossing(da[1], db[1]) : 1.0f;
    // The segment leaves through one boundary before it gets inside the other, so it misses the
    // space between them.
    if (entry > exit) return 0;
    // d and the new cb both need the old ca, so ca is moved last. Distances -1 at a and 3 at b
    // give entry 0.25, and a moves a quarter of the way to b.
    VectorClass d = cb - ca;
    cb = ca + d * exit;
    ca = ca + d * entry;
    clipped = 1;
  }
  // A segment already inside keeps its exact values instead of taking a rounding trip through
  // camera space.
  if (clipped) {
    *a = FromCamera(ca);
    *b = FromCamera(cb);
  }
  return 1;
}

// Only b is written. The distances are measured again for every side because an earlier side may
// have moved cb.
int PerspectiveCameraClass::ClipPolygon(VectorClass* a, VectorClass* b, float margin) {
  VectorClass ca = ToCamera(*a), cb = ToCamera(*b);
  int moved = 0;
  for (int pair = 0; pair < 3; ++pair) {
    for (int side = 0; side < 2; ++side) {
      float da[2], db[2];
      PairDistances(pair, ca, margin, da);
      PairDistances(pair, cb, margin, db);
      if (!(db[side] < 0)) continue;
      float f = db[side] / (db[side] - da[side]);  // from b towards a
      // Not positive when a lies as far or further outside this boundary than b: moving towards a
      // would not help, so b stays.
      if (!(f > 0)) continue;
      cb = cb + (ca - cb) * f;
      moved = 1;
    }
  }
  if (moved) *b = FromCamera(cb);
  return 1;
}
