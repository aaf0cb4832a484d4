// The radar-only avionics' pictures of the ground: the ground map and the terrain avoidance
// picture, cast along the beam the antenna swept since the last update (B-scope columns or PPI
// wedge), the returns of ground objects and of the mission target, and the search mode's clutter.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "Position2Class.h"
#include "RadarOnly.h"
#include "interfaces/msn.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

namespace radaronly {

namespace {

constexpr float kMapDepression = 0.08726646f;  // the map's beam looks 5 degrees below the antenna

int roundPixel(double v) {
  if (!(v > -1.0e6 && v < 1.0e6)) return v > 0.0 ? 1000000 : -1000000;
  return int(v < 0.0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

void clampToWorld(PositionClass* p) {
  if (!g_Avn.wld) return;
  Position2Class xy{p->x, p->y};
  g_Avn.wld->wldClampToBounds2D(&xy);
  p->x = xy.x;
  p->y = xy.y;
}

// 1 and the point when the segment from a towards b meets the ground.
int groundHit(const PositionClass& a, const PositionClass& b, PositionClass* hit) {
  TerrainHit h{};
  if (!g_Avn.ter || g_Avn.ter->terIntersectSegment(&a, &b, &h) != 0) return 0;
  *hit = {h.point[0], h.point[1], h.point[2]};
  return 1;
}

PositionClass along(const PositionClass& from, float elevation, float azimuth, double distance) {
  const double ce = std::cos(elevation);
  return {from.x + std::sin(azimuth) * ce * distance, from.y + std::cos(azimuth) * ce * distance,
          from.z + std::sin(elevation) * distance};
}

}  // namespace

void AvionicsClass::BuildMap() {
  if (!m_Map) return;
  const int ppi = m_Display.ppi[m_Mode];
  if (m_Mode == MODE_GROUND_MAP)
    GroundMapPicture(ppi);
  else
    TerrainAvoidancePicture(ppi);
}

void AvionicsClass::CopyMap() { std::memcpy(m_Image, m_Map, sizeof(float) * kImageSize * kImageSize); }

int AvionicsClass::PpiInsideCircle(int column, int row) const {
  const int* l = m_Display.limits;
  const long radius = long(l[3]) - l[2] - 1, x = long(column) - kImageSize / 2, y = long(l[3]) - row;
  return x * x + y * y < radius * radius;
}

int AvionicsClass::SweptSpan(int row, int ppi, int* from, int* to) const {
  const int* l = m_Display.limits;
  if (!ppi) {
    const int a = AzimuthToColumn(m_PreviousAzimuth), b = AzimuthToColumn(m_AntennaAzimuth);
    *from = std::max(std::min(a, b), l[0]);
    *to = std::min(std::max(a, b), l[1]);
    return *from <= *to;
  }
  const double y = double(l[3] - row);
  const double a = PpiAngle(m_PreviousAzimuth), b = PpiAngle(m_AntennaAzimuth);
  // A wedge edge near 90 degrees has a huge tangent: the columns are clamped to the picture.
  const int c = kImageSize / 2;
  *from = std::max(l[0], c + roundPixel(y * std::tan(std::min(a, b))));
  *to = std::min(l[1], c + roundPixel(y * std::tan(std::max(a, b))));
  return *from <= *to;
}

void AvionicsClass::SetSwept(int row, int ppi, float value, int noisy) {
  int from = 0, to = -1;
  if (row < 1 || row > kImageSize - 2 || !SweptSpan(row, ppi, &from, &to)) return;
  float* p = m_Map + row * kImageSize;
  for (int x = from; x <= to; ++x)
    if (!ppi || PpiInsideCircle(x, row)) p[x] = (noisy ? Noise() : 0.0f) + value;
}

float AvionicsClass::MapReturn(double x, double y, int ppi) const {
  TERInterface* ter = g_Avn.ter;
  if (!ter || ter->terIsWater(x, y)) return 0.0f;
  const float background = m_Display.mapBackground, highlight = m_Display.mapHighlight;
  Position2Class at{x, y};
  if (g_Avn.msn && g_Avn.msn->msnFindTargetNear(&at, 0) != -1) return ppi ? background + highlight : highlight;
  VectorClass normal{0.0f, 0.0f, 1.0f};
  ter->terGetHeightEx(x, y, &normal);
  return background + (normal.z < 0.9f ? highlight : (1.0f - normal.z) * highlight * 10.0f);
}

void AvionicsClass::GroundMapPicture(int ppi) {
  const int top = m_Display.limits[2], bottom = m_Display.limits[3];
  const float e = m_OwnPitch + m_AntennaElevation - kMapDepression;
  const float mean = (m_PreviousAzimuth + m_AntennaAzimuth) * 0.5f;
  PositionClass end = along(m_RadarPosition, e, m_OwnHeading + mean, m_CurrentRange);
  clampToWorld(&end);
  PositionClass hit{};
  // From the radar out: the terrain answers the first ground from a segment's start, and a beam
  // end below the ground would be its own hit.
  if (!groundHit(m_RadarPosition, end, &hit)) {
    // The beam does not reach the ground: nothing returns.
    for (int row = top; row <= bottom; ++row) SetSwept(row, ppi, 0.0f, 0);
  } else {
    const float distance = float(std::hypot(hit.x - m_RadarPosition.x, hit.y - m_RadarPosition.y));
    int hitRow = RangeToRow(distance);
    if (ppi) hitRow = bottom - roundPixel(std::cos(PpiAngle(mean)) * double(bottom - hitRow));
    hitRow = std::clamp(hitRow, top, bottom);
    // Nothing returns short of the ground.
    for (int row = bottom; row >= hitRow; --row) SetSwept(row, ppi, 0.0f, 0);
    const int rows = hitRow - top;
    if (rows > 0) {
      const double sx = (end.x - hit.x) / rows, sy = (end.y - hit.y) / rows;
      double x = hit.x, y = hit.y;
      for (int row = hitRow - 1; row >= top; --row) {
        SetSwept(row, ppi, MapReturn(x, y, ppi), 1);
        x += sx;
        y += sy;
      }
    }
  }
  PaintGroundReturns();
  CopyMap();
}

void AvionicsClass::TerrainAvoidancePicture(int ppi) {
  const int top = m_Display.limits[2], bottom = m_Display.limits[3];
  const float e = m_OwnPitch + m_AntennaElevation, a = m_OwnHeading + (m_PreviousAzimuth + m_AntennaAzimuth) * 0.5f;
  const float clearance = m_Data.clearanceDistance;
  const double nearDistance = clearance / std::fmax(std::tan(-m_Data.minElevation), 0.01f);
  PositionClass nearPoint = along(m_RadarPosition, e, a, nearDistance);
  PositionClass farPoint = along(m_RadarPosition, e, a, m_CurrentRange);
  nearPoint.z -= clearance;
  farPoint.z -= clearance;
  clampToWorld(&farPoint);
  PositionClass hit{};
  const int rows = bottom - top;
  if (!groundHit(nearPoint, farPoint, &hit) || rows <= 0) {
    // Clear of the ground all along: noise only.
    for (int row = top; row <= bottom; ++row) SetSwept(row, ppi, 0.0f, 1);
    CopyMap();
    return;
  }
  const double sx = (farPoint.x - nearPoint.x) / rows, sy = (farPoint.y - nearPoint.y) / rows,
               sz = (farPoint.z - nearPoint.z) / rows;
  const double step = std::sqrt(sx * sx + sy * sy + sz * sz);
  // The rows nearer than the clearance line's start show noise only.
  const double k = step > 0.0 ? std::ceil(nearDistance / step) : double(rows + 1);
  PositionClass p = nearPoint;
  for (int row = bottom; row >= top; --row) {
    float value = 0.0f;
    if (double(bottom - row) > k) {
      const float h = g_Avn.ter ? g_Avn.ter->terGetHeight(p.x, p.y) : 0.0f;
      if (h > p.z) value = m_Display.mapHighlight * std::fmin(1.0f, float(h - p.z) * 0.01f);
    }
    SetSwept(row, ppi, value, 1);
    p.x += sx;
    p.y += sy;
    p.z += sz;
    clampToWorld(&p);
  }
  CopyMap();
}

void AvionicsClass::PaintReturn(float dx, float dy, float distance, float signal) {
  if (m_Mode != MODE_GROUND_MAP || !m_Map) return;
  const int* l = m_Display.limits;
  const float arc = Pattern().arc;
  // Headings either side of north meet: the bearing is taken within half a turn.
  const float azimuth = mathWrapAnglePi(std::atan2(dx, dy) - m_OwnHeading);
  if (!(-arc < azimuth && azimuth < arc)) return;
  int row = RangeToRow(distance), column = AzimuthToColumn(azimuth);
  if (m_Display.ppi[m_Mode]) {
    const double r = double(l[3] - row), t = arc > 0.0f ? azimuth * m_Display.ppiArc / arc : 0.0f;
    row = l[3] - roundPixel(r * std::cos(t));
    column = kImageSize / 2 + roundPixel(r * std::sin(t));
  }
  if (!Inside(column, row) || !PpiInsideCircle(column, row)) return;
  const float m = std::fmin(1.0f, signal * 0.005f + 0.5f) * m_Display.strobeIntensity;
  float& pixel = m_Map[row * kImageSize + column];
  pixel += m;
  if (!(pixel > 1.0f)) return;
  // A strong return spills a tenth of its excess into its neighbours.
  const float spill = m * (pixel - 1.0f) * 0.1f;
  for (int y = row - 1; y <= row + 1; ++y)
    for (int x = column - 1; x <= column + 1; ++x)
      if ((x != column || y != row) && Inside(x, y)) m_Map[y * kImageSize + x] += spill;
}

void AvionicsClass::SearchClutter(int column, int last) {
  const float e = m_OwnPitch + m_AntennaElevation;
  const float a = DisplayHalfWidth() * (2.0f * float(column) / float(kImageSize) - 1.0f) + m_OwnHeading;
  PositionClass end = along(m_RadarPosition, e, a, 0.9 * m_CurrentRange);
  clampToWorld(&end);
  PositionClass hit{};
  if (!groundHit(m_RadarPosition, end, &hit)) return;
  const VectorClass d{float(hit.x - m_RadarPosition.x), float(hit.y - m_RadarPosition.y),
                      float(hit.z - m_RadarPosition.z)};
  const int first = RangeToRow(d.ApproxLength());
  if (first <= 0) return;
  const double sx = (end.x - hit.x) / first, sy = (end.y - hit.y) / first;
  double x = hit.x, y = hit.y;
  const int* l = m_Display.limits;
  const int toward = last > column ? 1 : -1, n = std::abs(last - column);
  for (int row = first - 1; row >= l[2]; --row) {
    x += sx;
    y += sy;
    float v = 0.0f;
    if (g_Avn.ter && !g_Avn.ter->terIsWater(x, y)) {
      VectorClass normal{0.0f, 0.0f, 1.0f};
      g_Avn.ter->terGetHeightEx(x, y, &normal);
      const float c = m_Display.groundClutter;
      v = (normal.z < 0.95f ? c : (1.0f - normal.z) * c * 20.0f) + 0.1f;
    }
    for (int k = 1; k <= n; ++k) {
      const int c = column + toward * k;
      if (Inside(c, row)) *Pixel(c, row) += v + Noise();
    }
  }
}

}  // namespace radaronly
