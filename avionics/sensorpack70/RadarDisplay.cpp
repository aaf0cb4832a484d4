// The radar display drawn into its texture once a frame (background, ground map, symbols, the
// TV overlay and the warning receiver), and the ground map's paint steps: one per update, over
// the part of the image the antenna swept since the last one, from the terrain under the beam.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Avionics.h"
#include "DisplayKit.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "Position2Class.h"
#include "RadarCommon.h"
#include "interfaces/gfx.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

namespace {

// The beam looks 5 degrees below the antenna elevation shown.
constexpr float kBeamDepression = 0.0872664601f;
// Owner info: the selected weapon's guidance kind, maximum and minimum range.
constexpr int kGuidanceKind = 37;
constexpr int kWeaponMaxRange = 42;
constexpr int kWeaponMinRange = 43;

// Pixel coordinates become ints only inside this band: far beyond every image edge, never
// beyond what an int holds.
int toPixel(double v) {
  if (!(v > -1.0e6)) return -1000000;  // also a NaN
  if (v > 1.0e6) return 1000000;
  return int(v);
}
int roundToPixel(double v) { return toPixel(v < 0.0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

// ---- drawing -----------------------------------------------------------------------------------

void AvionicsClass::avnDrawRadar() {
  BaseObjectClass* owner = m_Owner.Get();
  ObjectInfoClass* info = avnInterfaceOf<ObjectInfoClass>(owner, OBJECT_KIND_INFO);
  if (owner && info) {
    BeginDisplayDraw();
    DrawRadarPicture(info);
    // The TV overlay; off, the display's own texture is cleared once.
    if (m_Tv.BeginRender()) {
      m_Tv.DrawOverlay();
      m_Tv.EndRender();
    }
    m_Rwr.Draw();
    if (m_DisplayClearFrames > 0) --m_DisplayClearFrames;
    EndDisplayDraw();
  }
  // The drawing only gathers the tone's threats: the aircraft's view pass plays it, once a frame.
}

void AvionicsClass::DrawRadarPicture(ObjectInfoClass* info) {
  RadarSymbolFrame frame{};
  frame.guidanceKind = info->GetState(kGuidanceKind);
  frame.maxRange = info->GetValue(kWeaponMaxRange);
  frame.minRange = info->GetValue(kWeaponMinRange);
  GFXInterface* gfx = g_Avn.gfx;
  // The TV picture takes the texture it shares with the radar.
  if (m_TvActive && m_Tv.GetTexture() == m_DisplayTexture) return;
  if (!m_HasDisplayTexture || !gfx) return;
  const int side = m_Data.textureSize;
  SetDisplayViewport(0, 0, side - 2, side - 2);
  gfx->gfxSetRenderTarget(m_DisplayTexture);
  if (m_Mode == RADAR_OFF) {
    gfx->gfxClearBackground();
    return;
  }
  if (m_DisplayClearFrames > 0) gfx->gfxClearBackground();
  gfx->gfxRestoreFpuControl();
  gfx->gfxBeginRender(1);
  gfx->gfxSetPrimitive3D(1);
  const int background = m_RadarAGTexture != -1 && m_Mode >= RADAR_GM ? m_RadarAGTexture : m_RadarTexture;
  DrawDisplayImage(background, 0.0f, 0.0f, 1.0f, 1.0f);
  if (m_Mode == RADAR_GM) FillGroundMapTexture();
  SetDisplayFont(-1, nullptr);
  if (m_CurrentMode) {
    frame.mode = m_CurrentMode;
    BaseObjectClass* target = m_LockedTarget.Get();
    if (target && !target->IsActive()) target = nullptr;
    frame.target = target;
    frame.targetInfo = avnInterfaceOf<ObjectInfoClass>(target, OBJECT_KIND_INFO);
    frame.targetMotion = avnInterfaceOf<ObjectMotionClass>(target, OBJECT_KIND_MOTION);
    frame.targetRange = target ? m_TargetRange : 0.0f;
    VectorClass angles{};
    fvecSetAnglesFromMatrix(&angles, &m_OwnOrientation);
    frame.ownRoll = angles.z;
    m_CurrentMode->DrawSymbols(*this, frame);
  }
  gfx->gfxEndRender();
  gfx->gfxClearSceneLists();
}

void AvionicsClass::FillGroundMapTexture() {
  if (!m_GroundImage) return;
  // The image's edge pixels stay transparent.
  if (avnWritePhosphorImage(m_ImageTexture, m_GroundImage, m_Data.imageWidth, m_Data.imageHeight, 1))
    DrawDisplayImage(m_ImageTexture, 0.0f, 0.0f, 1.0f, 1.0f);
}

// ---- ground map --------------------------------------------------------------------------------

void AvionicsClass::UpdateGroundMap(float) {
  if (m_TvActive) return;
  BaseObjectClass* owner = m_Owner.Get();
  if (!owner || !avnInterfaceOf<ObjectInfoClass>(owner, OBJECT_KIND_INFO)) return;
  if (m_Mode == RADAR_GM && m_GroundImage) {
    if (m_Ppi)
      PaintGroundMapPpi();
    else
      PaintGroundMapBScope();
  }
  // The next step paints the sector swept from here.
  m_PreviousAzimuth = m_AntennaAzimuth;
}

void AvionicsClass::SetImageLimits() {
  std::memcpy(m_SavedLimits, m_Limits, sizeof m_Limits);
  const double sx = double(m_Data.imageWidth) / double(m_Data.textureSize);
  const double sy = double(m_Data.imageHeight) / double(m_Data.textureSize);
  m_Limits[0] = static_cast<int16_t>(std::ceil(m_SavedLimits[0] * sx));
  m_Limits[1] = static_cast<int16_t>(std::floor(m_SavedLimits[1] * sx));
  m_Limits[2] = static_cast<int16_t>(std::ceil(m_SavedLimits[2] * sy));
  m_Limits[3] = static_cast<int16_t>(std::floor(m_SavedLimits[3] * sy));
}

void AvionicsClass::RestoreLimits() { std::memcpy(m_Limits, m_SavedLimits, sizeof m_Limits); }

int AvionicsClass::PaintBeam(PositionClass* end, PositionClass* hit) const {
  const float e = m_DisplayElevation + m_OwnPitch - kBeamDepression;
  const float a = (m_AntennaAzimuth + m_PreviousAzimuth) * 0.5f + m_OwnHeading;
  const PositionClass& p = m_RadarPosition;
  const double ce = std::cos(e), range = m_DisplayRange;
  *end = {p.x + std::sin(a) * ce * range, p.y + std::cos(a) * ce * range, p.z + std::sin(e) * range};
  if (g_Avn.wld) {
    Position2Class xy{end->x, end->y};
    g_Avn.wld->wldClampToBounds2D(&xy);
    end->x = xy.x;
    end->y = xy.y;
  }
  TERInterface* ter = g_Avn.ter;
  TerrainHit h{};
  if (!ter || ter->terIntersectSegment(&p, end, &h) != 0) return 0;
  *hit = {h.point[0], h.point[1], h.point[2]};
  return 1;
}

float AvionicsClass::TerrainReturn(double x, double y, int ppi) const {
  TERInterface* ter = g_Avn.ter;
  const RadarModeClass* r = m_CurrentMode ? m_CurrentMode : m_Applied;
  if (!ter || !r || ter->terIsWater(x, y)) return 0.0f;
  const float b = r->m_MapBackgroundLevel, h = r->m_MapHighlightLevel;
  if (g_Avn.msn) {
    Position2Class q{x, y};
    if (g_Avn.msn->msnFindTargetNear(&q, 0) != -1) return ppi ? b + h : h;
  }
  VectorClass normal{0.0f, 0.0f, 1.0f};
  ter->terGetHeightEx(x, y, &normal);
  // Flat ground gives the background; slopes facing the radar or not, more.
  return normal.z < 0.9f ? b + h : b + h * (1.0f - normal.z) * 10.0f;
}

void AvionicsClass::PaintGroundMapBScope() {
  SetImageLimits();
  const int left = m_Limits[0], right = m_Limits[1], top = m_Limits[2], bottom = m_Limits[3];
  const int width = m_Data.imageWidth, height = m_Data.imageHeight;
  if (top > bottom || left > right) {
    RestoreLimits();
    return;
  }
  const float noise = m_CurrentMode ? m_CurrentMode->m_MapNoiseLevel : 0.0f;
  int x0 = roundToPixel(AzimuthToPixelX(m_PreviousAzimuth)), x1 = roundToPixel(AzimuthToPixelX(m_AntennaAzimuth));
  const int lo = std::max({std::min(x0, x1), left, 0}), hi = std::min({std::max(x0, x1), right, width - 1});
  const int rowTop = std::max(top, 0), rowBottom = std::min(bottom, height - 1);
  auto paintRow = [&](int row, float value) {
    if (row < rowTop || row > rowBottom) return;
    float* pixels = m_GroundImage + size_t(row) * size_t(width);
    for (int x = lo; x <= hi; ++x) pixels[x] = objRandomFloat(noise) + value;
  };
  PositionClass end{}, hit{};
  if (lo <= hi && PaintBeam(&end, &hit)) {
    const double d = std::hypot(hit.x - m_RadarPosition.x, hit.y - m_RadarPosition.y);
    const int hitRow = std::clamp(roundToPixel(RangeToPixelY(float(d))), top, bottom);
    // Short of the ground hit the beam sees nothing but noise.
    for (int row = bottom; row >= hitRow; --row) paintRow(row, 0.0f);
    const int k = hitRow - top;
    if (k > 0) {
      // Beyond it, one sample of the ground per row along the beam.
      const double sx = (end.x - hit.x) / k, sy = (end.y - hit.y) / k;
      double px = hit.x, py = hit.y;
      for (int row = hitRow - 1; row >= top; --row) {
        paintRow(row, TerrainReturn(px, py, 0));
        px += sx;
        py += sy;
      }
    }
  } else if (lo <= hi) {
    for (int row = top; row <= bottom; ++row) paintRow(row, 0.0f);
  }
  PaintGroundMap();
  RestoreLimits();
}

void AvionicsClass::PaintGroundMapPpi() {
  SetImageLimits();
  const int left = m_Limits[0], right = m_Limits[1], top = m_Limits[2], bottom = m_Limits[3];
  const int width = m_Data.imageWidth, height = m_Data.imageHeight;
  const int rows = bottom - top - 1;
  const RadarModeClass* mode = m_CurrentMode ? m_CurrentMode : m_Applied;
  if (rows <= 0 || !(m_DisplayRange > 0.0f) || !(std::fabs(m_ScanArc) > VECTOR_EPSILON) || !mode) {
    RestoreLimits();
    return;
  }
  const float noise = mode->m_MapNoiseLevel;
  const double metres = double(m_DisplayRange) / rows;  // per pixel
  const int c = width / 2;
  const double k = double(m_MapPpiArc) / double(m_ScanArc);
  const double a0 = k * m_PreviousAzimuth, a1 = k * m_AntennaAzimuth;
  // A sector edge near 90 degrees has a huge tangent: the columns are clamped to the image.
  const double tLo = std::tan(std::min(a0, a1)), tHi = std::tan(std::max(a0, a1));
  PositionClass end{}, hit{};
  const int met = PaintBeam(&end, &hit);
  double dh = 0.0;
  if (met) {
    double d = std::hypot(hit.x - m_RadarPosition.x, hit.y - m_RadarPosition.y) / metres;
    dh = std::trunc(std::min(d * d, 1.0e12));
  }
  const long limit = long(rows) * rows;
  for (int row = bottom; row >= top; --row) {
    if (row < 0 || row >= height) continue;
    const int dy = bottom - row;
    const int from = std::max({left, c + toPixel(std::trunc(dy * tLo + 0.5)), 0});
    const int to = std::min({right, c + toPixel(std::trunc(dy * tHi + 0.5)), width - 1});
    float* pixels = m_GroundImage + size_t(row) * size_t(width);
    for (int x = from; x <= to; ++x) {
      const int dx = x - c;
      const long d2 = long(dx) * dx + long(dy) * dy;
      if (d2 >= limit) continue;
      float v = objRandomFloat(noise);
      if (met && double(d2) >= dh) {
        const double distance = std::sqrt(double(d2)) * metres;
        const double azimuth = std::atan2(double(dx), double(dy)) / k + m_OwnHeading;
        v += TerrainReturn(m_RadarPosition.x + std::sin(azimuth) * distance,
                           m_RadarPosition.y + std::cos(azimuth) * distance, 1);
      }
      pixels[x] = v;
    }
  }
  PaintGroundMap();
  RestoreLimits();
}
