// The radar display's mapping of azimuth and range (B-scope or sector), the mode values it
// applies, and the ground-map image: returns of the ground objects and of the ordered target
// inside the sweeping beam, added to a 128 x 128 image.
#include <climits>
#include <cmath>
#include <cstring>

#include "Avionics.h"
#include "ObjectVectorMath.h"
#include "RadarCommon.h"
#include "SensorRoutines.h"
#include "interfaces/obj.h"
#include "interfaces/wld.h"

namespace {

// Nearest integer; INT_MIN (outside every display) for what no int holds.
int roundToPixel(float v) {
  // Written as a negated range test so that a NaN fails it too and never reaches lround.
  if (!(v > -1.0e9f && v < 1.0e9f)) return INT_MIN;
  return static_cast<int>(std::lround(v));
}

float clampUnit(float v) {
  if (!(v >= -1.0f)) return -1.0f;  // also a NaN
  return v > 1.0f ? 1.0f : v;
}

}  // namespace

// Copies the mode's values into the members that the mapping and the scan read. The pointer is
// kept as well and is read later, so the mode must outlive its use here. A null mode clears only
// m_Applied; the copied values stay as they were.
void AvionicsClass::ApplyMode(const RadarModeClass* r) {
  m_Applied = r;
  if (!r) return;
  m_Ppi = r->m_Ppi;
  m_MapPpiArc = r->m_MapPpiArc;
  m_BeamCosine = r->m_BeamCosine;
  m_ScanArc = r->m_ScanArc;
  std::memcpy(m_Limits, r->m_DisplayLimits, sizeof m_Limits);
}

// Divides by the scan arc and the display range, so a zero in either gives an infinity or a NaN.
// The two wrappers below catch that, one in roundToPixel and the other in clampUnit.
void AvionicsClass::RadarToPixelF(float a, float r, float* px, float* py) const {
  const float left = m_Limits[0], right = m_Limits[1], top = m_Limits[2], bottom = m_Limits[3];
  const float arc = m_ScanArc, range = m_DisplayRange;
  if (!m_Ppi) {
    *px = AzimuthToPixelX(a);
    *py = RangeToPixelY(r);
    return;
  }
  // The scan arc as a sector of half-angle MapPPIArc, range 0 at the bottom centre.
  float angle = (m_MapPpiArc / arc) * a;
  // With top 8 and bottom 120, half the display range gives d = 56, so azimuth 0 lands on the
  // centre column at row 64.
  float d = (r / range) * (bottom - top);
  *px = (left + right) * 0.5f + std::sin(angle) * d;
  *py = bottom - std::cos(angle) * d;
}

// With left 10, right 110 and an arc of 1, azimuths -1, 0 and 1 give 10, 60 and 110. Nothing is
// clamped here.
float AvionicsClass::AzimuthToPixelX(float a) const {
  const float left = m_Limits[0], right = m_Limits[1];
  return ((a / m_ScanArc) * 0.5f + 0.5f) * (right - left) + left;
}

// Range 0 lies on the bottom row and the full display range on the top one: with top 8 and bottom
// 120, a quarter of the range gives row 92.
float AvionicsClass::RangeToPixelY(float r) const {
  const float top = m_Limits[2], bottom = m_Limits[3];
  return (1.0f - r / m_DisplayRange) * (bottom - top) + top;
}

void AvionicsClass::RadarToPixel(float a, float r, int* px, int* py) const {
  float fx, fy;
  RadarToPixelF(a, r, &fx, &fy);
  *px = roundToPixel(fx);
  *py = roundToPixel(fy);
}

// On a texture of 128, pixel 96 becomes 0.5 across but -0.5 upward, because pixel rows count down
// and screen y counts up.
float AvionicsClass::RadarXToScreen(float px) const { return 2.0f * px / float(m_Data.textureSize) - 1.0f; }
float AvionicsClass::RadarYToScreen(float py) const { return 1.0f - 2.0f * py / float(m_Data.textureSize); }

// Clamped, so a point beyond the texture is held at its edge rather than lost.
void AvionicsClass::RadarToScreen(float a, float r, float* x, float* y) const {
  float px, py;
  RadarToPixelF(a, r, &px, &py);
  *x = clampUnit(RadarXToScreen(px));
  *y = clampUnit(RadarYToScreen(py));
}

void AvionicsClass::ClearGroundImage() {
  if (m_GroundImage) std::memset(m_GroundImage, 0, sizeof(float) * RADAR_IMAGE_SIZE * RADAR_IMAGE_SIZE);
}

// Needs the azimuth, direction and step that SweepAntenna has just set. The ground objects are
// visited through m_Beam; the ordered target is added apart.
void AvionicsClass::PaintGroundMap() {
  if (!m_Applied) return;
  // The middle of the sector swept since the last step.
  float behind = m_ScanDirection == 1 ? m_AntennaAzimuth - m_AzimuthStep : m_AntennaAzimuth + m_AzimuthStep;
  // Sweeping towards positive azimuth at 0.30 with a step of 0.10, the sector began at 0.20 and
  // its middle is 0.25.
  float middle = (m_AntennaAzimuth + behind) * 0.5f;
  float w = m_OwnHeading + middle, dx = std::sin(w), dy = std::cos(w);
  // The smaller cosine is the wider beam: a step of 0.05 gives cos(0.1) = 0.995, which wins over a
  // beam cosine of 0.999.
  float threshold = std::fmin(std::cos(2.0f * m_AzimuthStep), m_BeamCosine);
  m_Beam.SetGround(m_Owner.GetId(), m_DisplayRange, m_Applied->m_SearchPower, m_RadarPosition, dx, dy, m_OwnPitch,
                   threshold);
  m_BeamOwner = m_Owner.Get();
  radarEnumerate(this, g_Avn.groundGroup, 0, &AvionicsClass::PaintGroundUnit);
  m_BeamOwner = nullptr;
  if (m_Mode == RADAR_GM) PaintOrderedTarget(dx, dy, threshold);
}

// The beam test is made in the horizontal plane and elevation is checked on its own. The terrain
// query comes last, after the arithmetic has rejected what it can.
void AvionicsClass::PaintGroundUnit(BaseObjectClass* object) {
  const RadarBeamClass& b = m_Beam;
  PositionClass p{};
  ObjectSignatureClass* sig = BeamCandidate(object, &p);
  if (!sig) return;
  float dx = float(p.x - b.antenna.x), dy = float(p.y - b.antenna.y);
  float h2 = dx * dx + dy * dy;
  if (!(h2 < b.squaredRange)) return;
  float s = 100.0f;
  if (g_AvionicsOption == 2) s = radarReturnSignal(h2, sig->GetRadarCrossSection(&b.antenna), b.power);
  if (s < m_Applied->m_MinReturn) return;
  float distance = std::sqrt(h2);
  float ux = dx, uy = dy;
  // Closer than one unit the vector stays unscaled, which avoids a division by zero; at distance 0
  // the dot product below is 0.
  if (distance > 1.0f) {
    ux /= distance;
    uy /= distance;
  }
  if (ux * b.direction.x + uy * b.direction.y < b.threshold) return;
  float e = std::atan2(float(p.z - b.antenna.z), distance) - m_OwnPitch;
  if (!(m_Data.minElevation < e && e < m_Data.maxElevation)) return;
  if (g_Avn.wld && !g_Avn.wld->wldIsLineOfSightClear(&p, &b.antenna, 0)) return;
  PaintGroundReturn(dx, dy, distance, s);
}

// Passes the same range, beam and elevation tests as a ground object, but neither a signal nor a
// line-of-sight test, and is painted at the full strength of 100.
void AvionicsClass::PaintOrderedTarget(float bx, float by, float threshold) {
  PositionClass p{};
  if (!avnOrderedTargetPosition(m_Owner.Get(), &p)) return;
  const PositionClass& a = m_RadarPosition;
  float dx = float(p.x - a.x), dy = float(p.y - a.y);
  float h2 = dx * dx + dy * dy;
  if (!(h2 < m_Beam.squaredRange)) return;
  float distance = std::sqrt(h2);
  float ux = dx, uy = dy;
  if (distance > 1.0f) {
    ux /= distance;
    uy /= distance;
  }
  if (ux * bx + uy * by < threshold) return;
  float e = std::atan2(float(p.z - a.z), distance) - m_OwnPitch;
  if (!(m_Data.minElevation < e && e < m_Data.maxElevation)) return;
  PaintGroundReturn(dx, dy, distance, 100.0f);
}

int AvionicsClass::InsideGroundCircle(int px, int py) const {
  // Radius: the display area's height less one, about its bottom centre.
  const int64_t radius = int64_t(m_Limits[3]) - m_Limits[2] - 1, cx = RADAR_IMAGE_SIZE / 2;
  // 64-bit arithmetic keeps the squares from overflowing for far-off pixels. With top 8 and bottom
  // 120 the radius is 111: row 10 on the centre column is inside, row 9 is not.
  const int64_t up = int64_t(m_Limits[3]) - py, across = int64_t(px) - cx;
  return up * up + across * across < radius * radius;
}

// Does not test m_GroundImage; PaintGroundReturn has done so before it calls.
void AvionicsClass::AddGroundValue(int px, int py, float value) {
  if (px < 0 || py < 0 || px >= RADAR_IMAGE_SIZE || py >= RADAR_IMAGE_SIZE) return;
  m_GroundImage[py * RADAR_IMAGE_SIZE + px] += value;
}

void AvionicsClass::PaintGroundReturn(float dx, float dy, float distance, float strength) {
  if (m_Mode != RADAR_GM || !m_GroundImage) return;
  // Headings either side of north meet: the bearing is taken within half a turn.
  float a = mathWrapAnglePi(std::atan2(dx, dy) - m_OwnHeading);
  if (!(-m_ScanArc < a && a < m_ScanArc)) return;
  int px, py;
  RadarToPixel(a, distance, &px, &py);
  const int left = m_Limits[0], right = m_Limits[1], top = m_Limits[2], bottom = m_Limits[3];
  if (px < left || px > right || py < top || py > bottom) return;
  if (!InsideGroundCircle(px, py)) return;
  // Only the image's own pixels are written.
  if (px >= RADAR_IMAGE_SIZE || py >= RADAR_IMAGE_SIZE || px < 0 || py < 0) return;
  // A strength of 40 gives 0.7; 100 or more gives the full 1.0.
  float v = std::fmin(1.0f, strength * 0.005f + 0.5f);
  float& pixel = m_GroundImage[py * RADAR_IMAGE_SIZE + px];
  pixel += v;
  if (!(pixel > 1.0f)) return;
  // Only the excess over 1 spreads: a pixel at 0.8 that receives 0.7 reaches 1.5 and gives each
  // neighbour 0.5 * 0.7 * 0.1 = 0.035. The pixel itself keeps its 1.5.
  float spill = (pixel - 1.0f) * v * 0.1f;
  int x0 = px - 1 < left ? left : px - 1, x1 = px + 1 > right ? right : px + 1;
  int y0 = py - 1 < top ? top : py - 1, y1 = py + 1 > bottom ? bottom : py + 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if ((x != px || y != py) && InsideGroundCircle(x, y)) AddGroundValue(x, y, spill);
}
