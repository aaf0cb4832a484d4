// The radar-only avionics' picture: a 128 x 128 phosphor image whose sweeps, blips, strobes and
// cursor are added each update and fade, shown as a green texture over the background picture,
// with the textured symbols (horizon, aim dot, steering, ASE and range-rate circles) on top.
#include <algorithm>
#include <cmath>

#include "DisplayKit.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "RadarCommon.h"
#include "RadarOnly.h"
#include "interfaces/aircraft.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"

namespace radaronly {

namespace {

// Keeps a persistent float image that is aged by DisplayUpdate and turned into a texture by
// avnDrawRadar. An update first fades the image, or in the ground modes replaces it with the map,
// and then walks the mode's symbol list to add light. The draw call walks the same list again for
// the symbols that are textures, so a symbol type is handled by one of two switches. The passes
// share the sweep's last column, the previous antenna azimuth and the weapon state. Image
// positions come from AzimuthToColumn and RangeToRow, and Pixel does no bounds check of its own.
constexpr float kBulletSpeedSquared = 1000000.0f;  // the lead of a 1000 m/s round

// Whole pixels of a float, clamped first so that no value is too large for an int.
int clampedPixel(float v, int lo, int hi) {
  if (!(v >= float(lo))) return lo;  // also a NaN
  if (v > float(hi)) return hi;
  return int(v);
}

// Rounded half away from zero.
int roundPixel(float v) {
  // Converting a float beyond the int range is undefined, so huge values are cut first. A NaN
  // fails both comparisons and comes out as -1000000.
  if (!(v > -1.0e6f && v < 1.0e6f)) return v > 0.0f ? 1000000 : -1000000;
  // 2.5 becomes floor(3.0) = 3 and -2.5 becomes ceil(-3.0) = -3, so strokes to the left and to the
  // right of a centre are symmetrical.
  return int(v < 0.0f ? std::ceil(v - 0.5f) : std::floor(v + 0.5f));
}

int isGroundMode(int mode) { return mode == MODE_GROUND_MAP || mode == MODE_TERRAIN_AVOIDANCE; }

}  // namespace

// ---- mappings -----------------------------------------------------------------------------------

float AvionicsClass::DisplayHalfWidth() const { return m_HalfWidth; }

// Linear over the arc: -a gives the left limit, 0 the middle, +a the right limit. With limits 4
// and 124, a = 0.5 and azimuth 0.25 the offset is 120 * 0.75 / 1.0 = 90, so column 94. The clamp
// is to the image, not to the limits: an azimuth beyond the arc can fall outside the limits, and
// callers test Inside or clip for themselves.
int AvionicsClass::AzimuthToColumn(float azimuth) const {
  const int left = m_Display.limits[0], right = m_Display.limits[1];
  const float a = DisplayHalfWidth();
  // Without an arc every azimuth is the middle.
  if (!(a > 0.0f)) return clampedPixel(float(left + right) * 0.5f, 1, kImageSize - 2);
  return clampedPixel(float(left) + std::trunc(float(right - left) * (azimuth + a) / (2.0f * a)), 1, kImageSize - 2);
}

// Range zero is the bottom limit and the current range the top one, so a larger row is nearer.
// With top 10, bottom 110 and a current range of 200, a range of 50 gives 100 / 200 * 50 = 25 rows
// up, row 85. Ranges beyond the scale stop at row 1.
int AvionicsClass::RangeToRow(float range) const {
  const int top = m_Display.limits[2], bottom = m_Display.limits[3];
  // Without a range everything is at the bottom.
  if (!(m_CurrentRange > 0.0f)) return clampedPixel(float(bottom), 1, kImageSize - 2);
  return clampedPixel(float(bottom) - std::trunc(float(bottom - top) / m_CurrentRange * range), 1, kImageSize - 2);
}

// Stretches the scan's half width onto the half angle of the PPI wedge; without a width the angle
// is straight ahead instead of a division by zero.
float AvionicsClass::PpiAngle(float azimuth) const {
  const float a = DisplayHalfWidth();
  return a > 0.0f ? azimuth * m_Display.ppiArc / a : 0.0f;
}

// Row-major and unchecked: a caller must have clamped the position or asked Inside first.
float* AvionicsClass::Pixel(int column, int row) const { return m_Image + row * kImageSize + column; }

// The limits are stored as left, right, top, bottom, and all four belong to the picture.
int AvionicsClass::Inside(int column, int row) const {
  const int* l = m_Display.limits;
  return column >= l[0] && column <= l[1] && row >= l[2] && row <= l[3];
}

float AvionicsClass::Noise() const {
  return m_Display.noiseLevel > 0.0f ? objRandomFloat(m_Display.noiseLevel) : 0.0f;
}

// Moves a pixel part of the way up to the level and never darkens it: 0.2 with level 0.8 and
// factor 0.5 becomes 0.5. Repeated calls close in on the level instead of piling up, which suits
// symbols redrawn on an image that persists.
void AvionicsClass::Brighten(int column, int row, float level, float factor) {
  if (!Inside(column, row)) return;
  float& p = *Pixel(column, row);
  if (p < level) p += (level - p) * factor;
}

// Steps one pixel at a time along the longer axis, both ends included, and rounds the other axis.
// For dx 4 and dy 2 the y offsets are 0, 1, 1, 2, 2. A line of no length has n = 0 and sets its
// single point without dividing. Points outside the limits are dropped one by one, and light is
// added, so crossing lines are brighter where they meet.
void AvionicsClass::AddLine(int x0, int y0, int x1, int y1, float intensity) {
  const int dx = x1 - x0, dy = y1 - y0;
  const int n = std::max(std::abs(dx), std::abs(dy));
  for (int k = 0; k <= n; ++k) {
    const int x = n ? x0 + roundPixel(float(dx) * k / n) : x0, y = n ? y0 + roundPixel(float(dy) * k / n) : y0;
    if (Inside(x, y)) *Pixel(x, y) += intensity;
  }
}

// ---- the update ---------------------------------------------------------------------------------

void AvionicsClass::ReadWeaponState() {
  // Reset first, so that an owner without the info interface leaves the default state and not the
  // previous weapon.
  m_Weapon = WeaponState{};
  ObjectInfoClass* info = avnInterfaceOf<ObjectInfoClass>(m_Owner.Get(), OBJECT_KIND_INFO);
  if (!info) return;
  m_Weapon.kind = info->GetState(ACFT_STATE_WEAPON_KIND);
  m_Weapon.minRange = info->GetValue(ACFT_VALUE_WEAPON_MIN_RANGE);
  m_Weapon.maxRange = info->GetValue(ACFT_VALUE_WEAPON_MAX_RANGE);
}

void AvionicsClass::DisplayUpdate(float dt) {
  if (!m_Image) return;
  ReadWeaponState();
  // Scaled by the time step, so the fade's speed does not depend on how often updates come.
  const float decay = dt * m_Display.fadeRate;
  // BuildMap ends by copying the map over the image, so in ground modes the strobes and sweeps
  // added below last for one update and need no fading.
  if (isGroundMode(m_Mode))
    BuildMap();
  else
    Fade(decay);
  // The mode indexes the symbol tables, so modes outside this span must not get here. The list's
  // order matters: TargetSymbols reads the column that BSweep stores, so a sweep listed earlier
  // lets the blips follow this update's position.
  if (m_Mode >= MODE_SEARCH && m_Mode <= MODE_TERRAIN_AVOIDANCE)
    for (int i = 0; i < m_Display.symbolCount[m_Mode]; ++i) DrawImageSymbol(m_Display.symbols[m_Mode][i], decay);
  // Must come last: the ground pictures paint the span between the previous and the current
  // azimuth, which would shrink to a single direction if this were stored earlier.
  m_PreviousAzimuth = m_AntennaAzimuth;
}

void AvionicsClass::Fade(float decay) {
  const float ceiling = m_Display.fadeImageIntensity;
  for (int row = 1; row < kImageSize - 1; ++row) {
    float* p = Pixel(0, row);
    for (int x = 0; x < kImageSize; ++x) {
      if (!(p[x] > 0.0f)) continue;
      p[x] = std::fmax(0.0f, std::fmin(p[x], ceiling + Noise()) - decay);
    }
  }
}

void AvionicsClass::DrawImageSymbol(int type, float decay) {
  switch (type) {
    case SYMBOL_ELEVATION_STROBE: ElevationStrobe(); break;
    case SYMBOL_B_SWEEP: BSweep(decay); break;
    case SYMBOL_PPI_SWEEP: PpiSweep(); break;
    case SYMBOL_DITHERED_B_SWEEP: DitheredSweep(); break;
    case SYMBOL_ACQUISITION_SYMBOL: AcquisitionSymbol(); break;
    case SYMBOL_TARGET_SYMBOL: TargetSymbols(); break;
    case SYMBOL_RANGE_GATE_STROBE: RangeGateStrobe(); break;
    case SYMBOL_RANGE_STROBE: RangeStrobe(); break;
    case SYMBOL_RMIN_STROBE: MissileStrobe(m_Weapon.minRange); break;
    case SYMBOL_RA_STROBE: MissileStrobe(m_Weapon.maxRange); break;
    case SYMBOL_BREAK_X: BreakX(); break;
    case SYMBOL_AZIMUTH_CURSOR: AzimuthCursor(); break;
    default: break;  // textured, or nothing in the image
  }
}

// A short bar of three rows at the right edge. An elevation of +e computes to row 0, zero to the
// middle row 64 and -e to row 128, before the clamp to the limits.
void AvionicsClass::ElevationStrobe() {
  const int* l = m_Display.limits;
  const float e = m_Display.elevationScale, s = m_Display.strobeIntensity;
  // Without a scale the strobe stays in the middle.
  const int row = e != 0.0f ? clampedPixel((e - m_AntennaElevation) * float(kImageSize) / (2.0f * e), l[2], l[3])
                            : (l[2] + l[3]) / 2;
  for (int c = std::max(l[0], l[1] - m_Display.elevationStrobeSize); c <= l[1] - 1; ++c) {
    for (int j = -1; j <= 1; ++j) {
      const float level = j == 0 ? s : 0.3f * s;
      // A ground picture was freshly copied, so light can simply be added. In the other modes the
      // image carries over, and adding at each update would let the bar grow without bound.
      if (isGroundMode(m_Mode)) {
        if (Inside(c, row + j)) *Pixel(c, row + j) += level;
      } else {
        Brighten(c, row + j, level, s);
      }
    }
  }
  // Keeps the clamped row, so it is the position actually drawn.
  m_ElevationRow = row;
}

// Draws the full-height line at the antenna's column. In ground modes it is added to the fresh
// map; otherwise the larger value is kept, because a slow sweep stays on one column for several
// updates and would saturate it.
void AvionicsClass::BSweep(float decay) {
  const int* l = m_Display.limits;
  const int column = AzimuthToColumn(m_AntennaAzimuth);
  if (isGroundMode(m_Mode)) {
    AddLine(column, l[2], column, l[3], m_Display.sweepIntensity);
  } else {
    for (int row = l[2]; row <= l[3]; ++row)
      if (Inside(column, row)) *Pixel(column, row) = std::fmax(*Pixel(column, row), m_Display.sweepIntensity);
    FillSweptColumns(column, decay);
  }
  // Stored only after FillSweptColumns has used the old value. TargetSymbols also reads it, to
  // hide blips the sweep has not reached.
  m_LastSweepColumn = column;
}

// The columns the sweep passed since the last update, the current one left out: a glow falling
// off away from the sweep and towards the near ranges, and in search the ground's clutter.
void AvionicsClass::FillSweptColumns(int column, float decay) {
  const int last = m_LastSweepColumn;
  // A negative column means that there was no sweep since the mode was entered, so there is no
  // span to fill.
  if (last < 0 || last == column) return;
  const int* l = m_Display.limits;
  // The loop walks back from the sweep: from last 40 to column 43 it visits 42, 41 and 40.
  const int n = std::abs(column - last), toward = last > column ? 1 : -1;
  float level = m_Display.fadeImageIntensity;
  for (int k = 1; k <= n; ++k) {
    const int c = column + toward * k;
    if (c >= l[0] && c <= l[1]) {
      for (int row = l[3]; row >= l[2]; --row) {
        // The fourth power makes the far rows glow much more than the near ones: q is 1 at row 0,
        // but 1.94 at row 120, where the glow is divided by about 14.
        const float q = float(row + kImageSize) / float(kImageSize);
        const float v = Noise() + level / (q * q * q * q);
        float& p = *Pixel(c, row);
        // Brighter light already there is kept, except in the last column: it still holds the
        // previous sweep line, which has to be overwritten or it would stay as a stripe.
        if (v > p || c == last) p = v;
      }
    }
    // Spreads roughly one update's fade over the span, so the glow joins the older, already faded
    // columns. With n = 3 and decay 0.4 the columns start at the ceiling, 0.1 below it and 0.2
    // below it.
    level -= decay / float(n + 1);
  }
  if (m_Mode == MODE_SEARCH) SearchClutter(column, last);
}

void AvionicsClass::PpiSweep() {
  const int* l = m_Display.limits;
  // The wedge's apex is the bottom centre. The radius is one less than the height, so a beam
  // straight up ends one row inside the top limit.
  const int cx = kImageSize / 2, cy = l[3], radius = l[3] - l[2] - 1;
  const float t = PpiAngle(m_AntennaAzimuth);
  AddLine(cx, cy, cx + roundPixel(float(radius) * std::sin(t)), cy - roundPixel(float(radius) * std::cos(t)),
          m_Display.sweepIntensity);
}

// Draws a band with a triangular profile about the antenna's column: with a half width of 3 the
// levels fall 1, 0.75, 0.5, 0.25 of the intensity on each side.
void AvionicsClass::DitheredSweep() {
  const int* l = m_Display.limits;
  const int column = AzimuthToColumn(m_AntennaAzimuth), half = m_Display.ditheredHalf;
  for (int o = -half; o <= half; ++o) {
    const int c = column + o;
    // Pixel is unchecked, so columns that leave the image have to be skipped here.
    if (c < 1 || c > kImageSize - 2) continue;
    const float level = (1.0f - float(std::abs(o)) / float(half + 1)) * m_Display.ditheredIntensity;
    for (int row = l[2]; row <= l[3]; ++row) *Pixel(c, row) = std::fmax(*Pixel(c, row), level - Noise());
  }
}

// Two vertical bars either side of the cursor, shown only on ranges from which a contact can be
// tracked. The cursor is a fraction of the picture, 0.5 being the middle, and the stored spacing
// and height are full sizes that are halved here.
void AvionicsClass::AcquisitionSymbol() {
  if (!m_TrackCapableRange) return;
  const int* l = m_Display.limits;
  const float s = m_Display.strobeIntensity;
  const int cx = clampedPixel(float(l[0]) + float(l[1] - l[0]) * m_CursorX, l[0], l[1]);
  const int cy = clampedPixel(float(l[2]) + float(l[3] - l[2]) * m_CursorY, l[2], l[3]);
  const int spacing = m_Display.acquisitionSpacing / 2, height = m_Display.acquisitionHeight / 2;
  for (int side : {-1, 1}) {
    const int c = std::clamp(cx + side * spacing, l[0], l[1]);
    for (int row = std::max(l[2], cy - height); row <= std::min(l[3], cy + height); ++row) Brighten(c, row, s, s);
  }
}

void AvionicsClass::TargetSymbols() {
  const int* l = m_Display.limits;
  const int half = m_Display.targetStrobeHalf;
  for (int k = 0; k < m_ContactCount; ++k) {
    // The contacts are a ring: from the last slot the next index wraps to 0.
    const Contact& c = m_Contacts[(m_ContactStart + k) % kMaxContacts];
    if (!(c.intensity > 0.0f)) continue;
    const int cc = AzimuthToColumn(c.bearing), row = RangeToRow(c.range);
    int from = std::max(cc - half, l[0]), to = std::min(cc + half, l[1]);
    // The sweep has not reached what lies ahead of it.
    if (m_Mode == MODE_SEARCH && m_LastSweepColumn >= 0) {
      // With a blip spanning columns 56 to 64 and a rightward sweep at 58, only 56 to 58 are
      // drawn. A blip wholly ahead of the sweep ends up with from > to and draws nothing.
      if (m_ScanDirection == 1)
        to = std::min(to, m_LastSweepColumn);
      else
        from = std::max(from, m_LastSweepColumn);
    }
    const float m = m_Display.strobeIntensity * c.intensity;
    for (int x = from; x <= to; ++x) {
      // The blip's own row accumulates light, while the rows above and below are only raised
      // towards the same level as a softer shadow.
      if (Inside(x, row)) *Pixel(x, row) += Noise() + m;
      for (int j : {-1, 1}) Brighten(x, row + j, m, Noise() + m * m_Display.targetShadowIntensity);
    }
  }
}

// The brightness is the product of two triangular profiles, strongest at the centre, and scales
// with the acquisition quality, so a poor acquisition shows a faint gate.
void AvionicsClass::RangeGateStrobe() {
  const int cx = AzimuthToColumn(m_AntennaAzimuth), cy = RangeToRow(m_TargetRange);
  const int hw = m_Display.rangeGateHalfWidth, hh = m_Display.rangeGateHalfHeight;
  for (int j = -hh; j <= hh; ++j) {
    const float r = (1.0f - float(std::abs(j)) / float(hh + 1)) * m_AcquisitionQuality * m_Display.strobeIntensity;
    for (int o = -hw; o <= hw; ++o)
      if (Inside(cx + o, cy + j))
        *Pixel(cx + o, cy + j) += (1.0f - float(std::abs(o)) / float(hw + 1)) * (1.0f - Noise()) * r;
  }
}

// Placed at the progress times the target's range, so it climbs from the bottom edge to the target
// as progress goes from 0 to 1; EnterTrack sets progress to 1, which holds it on the target.
void AvionicsClass::RangeStrobe() {
  const int cx = AzimuthToColumn(m_AntennaAzimuth), cy = RangeToRow(m_AcquisitionProgress * m_TargetRange);
  const int hw = m_Display.rangeStrobeHalfWidth, hh = m_Display.rangeStrobeHalfHeight;
  for (int j = -hh; j <= hh; ++j) {
    const float v = (1.0f - float(std::abs(j)) / float(hh + 1)) * m_Display.rangeGateIntensity;
    for (int o = -hw; o <= hw; ++o)
      if (Inside(cx + o, cy + j)) *Pixel(cx + o, cy + j) += v + Noise();
  }
}

// Draws a dash that ends at the antenna's column and trails to its left, for weapon kinds 2 and 3
// only.
void AvionicsClass::MissileStrobe(float range) {
  if (m_Weapon.kind != 2 && m_Weapon.kind != 3) return;
  const int* l = m_Display.limits;
  const int row = RangeToRow(range), column = AzimuthToColumn(m_AntennaAzimuth);
  for (int c = std::max(l[0], column - m_Display.missileStrobeWidth); c <= std::min(l[1], column); ++c)
    if (Inside(c, row)) *Pixel(c, row) += m_Display.strobeIntensity;
}

// Tells the circles to disappear inside minimum range. Unlike BreakX it needs no lock, and a range
// equal to the minimum already counts as inside.
int AvionicsClass::BreakXInside() const { return m_Weapon.kind == 3 && !(m_TargetRange > m_Weapon.minRange); }

void AvionicsClass::BreakX() {
  // A tracked target nearer than the radar missile's minimum range.
  if (m_Weapon.kind != 3 || avnGetLockedTargetID() == -1 || !(m_TargetRange < m_Weapon.minRange)) return;
  const int cx = kImageSize / 2, cy = kImageSize / 2, s = m_Display.breakXHalf;
  AddLine(cx - s, cy + s, cx + s, cy - s, m_Display.breakXIntensity);
  AddLine(cx - s, cy - s, cx + s, cy + s, m_Display.breakXIntensity);
}

// A fixed line at the image's centre. Taking the larger value keeps it at constant brightness
// however often it is redrawn.
void AvionicsClass::AzimuthCursor() {
  const int* l = m_Display.limits;
  const int c = kImageSize / 2;
  for (int row = l[2]; row <= l[3]; ++row)
    if (Inside(c, row)) *Pixel(c, row) = std::fmax(*Pixel(c, row), m_Display.azimuthCursorIntensity);
}

// ---- drawing ------------------------------------------------------------------------------------

int AvionicsClass::LeadPoint(VectorClass* out) const {
  BaseObjectClass* target = m_Target.Get();
  ObjectMotionClass* motion = avnInterfaceOf<ObjectMotionClass>(target, OBJECT_KIND_MOTION);
  if (!target || !target->IsActive() || !motion) return 0;
  PositionClass at{};
  VectorClass v{};
  motion->GetPosition(&at);
  motion->GetVelocity(&v);
  // Subtracted while still in double, so the narrowing to float costs little precision even far
  // from the world's origin.
  const VectorClass rel{float(at.x - m_OwnPosition.x), float(at.y - m_OwnPosition.y), float(at.z - m_OwnPosition.z)};
  VectorClass lead = rel;
  float t1 = 0.0f, t2 = 0.0f;
  // The flight time t satisfies |rel + v * t| = 1000 * t, which squares to this quadratic. The
  // floor of 1 keeps the leading term positive for a target as fast as the round.
  const float a = std::fmax(1.0f, kBulletSpeedSquared - v.Dot(v));
  if (mathSolveQuadratic(a, -2.0f * rel.Dot(v), -rel.Dot(rel), &t1, &t2)) {
    // The lead time is capped at the flight time to where the target is now. A target 2000 m away
    // receding at 200 m/s solves to 2.5 s and is cut to 2 s; one closing at that speed solves to
    // 1.67 s and is kept.
    const float cap = rel.Length() * 0.001f;
    const float lo = std::fmin(t1, t2), hi = std::fmax(t1, t2);
    // Takes the earliest positive solution, or the cap if neither is positive. When the quadratic
    // has no solution, the lead stays on the target's present position.
    float t = lo > 0.0f ? lo : hi > 0.0f ? hi : cap;
    t = std::fmin(t, cap);
    lead = rel + v * t;
  }
  // The dot products with the matrix rows turn the world direction into the aircraft's axes.
  // Normalized, its x and z serve the callers directly as screen offsets, whatever the distance.
  const MatrixClass& m = m_OwnOrientation;
  VectorClass body{m.row[0].Dot(lead), m.row[1].Dot(lead), m.row[2].Dot(lead)};
  body.Normalize();
  *out = body;
  return 1;
}

// The texture half of the symbol list; types that live in the phosphor image fall through to the
// default.
void AvionicsClass::DrawTexturedSymbol(int type) {
  const DisplayData& d = m_Display;
  const float s = d.offsetScale;
  VectorClass lead{};
  switch (type) {
    case SYMBOL_HORIZON_LINE: {
      // Uses the elevation strobe's scale, so pitch and antenna elevation read alike; without a
      // scale the line stays centred.
      const float y = d.elevationScale != 0.0f ? -std::sin(m_OwnPitch) / d.elevationScale : 0.0f;
      DrawDisplayRotatedImage(d.horizonTexture, 0.0f, y, d.horizonSize, d.horizonSize, -m_OwnRoll);
      break;
    }
    case SYMBOL_AIM_DOT:
      if (LeadPoint(&lead)) DrawDisplayImage(d.aimDotTexture, lead.x * s, lead.z * s, d.aimDotSize, d.aimDotSize);
      break;
    case SYMBOL_STEERING_CIRCLE:
      // The circle moves half as far as the aim dot for the same lead, and can be set to vanish
      // when the target is too near.
      if (d.breakXRemovesSteering && BreakXInside()) break;
      if (LeadPoint(&lead))
        DrawDisplayImage(d.steeringTexture, lead.x * s * 0.5f, lead.z * s * 0.5f, d.steeringSize, d.steeringSize);
      break;
    case SYMBOL_ASE_CIRCLE: {
      // This weapon kind shows a circle of fixed size that ignores the range.
      if (m_Weapon.kind == 2) {
        DrawDisplayImage(d.aseHeatTexture, 0.0f, 0.0f, d.aseHeatSize, d.aseHeatSize);
        break;
      }
      if (m_Weapon.kind != 3 || (d.breakXRemovesAse && BreakXInside())) break;
      const float r = m_TargetRange, rmin = m_Weapon.minRange, rmax = m_Weapon.maxRange;
      // Outside the minimum to maximum range the circle keeps its smallest size.
      float size = d.aseRadarMin;
      if (r > rmin && r < rmax) {
        // The circle is largest at g and shrinks linearly towards both ends. With rmin 1000, rmax
        // 10000 and a factor of 0.5, g is 5000: ranges of 3000 and 7500 both give f = 0.5, halfway
        // between the smallest and largest size.
        const float g = rmax * d.aseRadarMaxRange;
        // Spans of no length leave the circle at its smallest or largest.
        const float f = r > g ? (rmax - g > 0.0f ? 1.0f - (r - g) / (rmax - g) : 0.0f)
                              : (g - rmin > 0.0f ? (r - rmin) / (g - rmin) : 1.0f);
        size = d.aseRadarMin + f * (d.aseRadarMax - d.aseRadarMin);
      }
      if (size > 0.0f) DrawDisplayImage(d.aseRadarTexture, 0.0f, 0.0f, size, size);
      break;
    }
    case SYMBOL_RANGE_RATE_CIRCLE:
      if (d.breakXRemovesRangeRate && BreakXInside()) break;
      DrawDisplayRotatedImage(d.rangeRateTexture, 0.0f, 0.0f, d.rangeRateSize, d.rangeRateSize,
                              m_RangeRate * d.rangeRateFactor);
      break;
    default: break;
  }
}

void AvionicsClass::WriteImage() { avnWritePhosphorImage(m_ImageTexture, m_Image, kImageSize, kImageSize, 0); }

void AvionicsClass::avnDrawRadar() {
  BaseObjectClass* owner = m_Owner.Get();
  // Returns before BeginDisplayDraw, so the begin and end calls stay paired.
  if (!owner || !avnInterfaceOf<ObjectInfoClass>(owner, OBJECT_KIND_INFO)) return;
  GFXInterface* gfx = g_Avn.gfx;
  BeginDisplayDraw();
  // The radar gives way only when the camera view is on and the TV paints the same texture.
  const int radarPicture = (!m_CameraView || m_Tv.GetTexture() != m_DisplayTexture) && m_DisplayTexture != -1 && gfx;
  if (radarPicture && !m_DisplayIsRenderTarget) {
    // The picture itself is the scope: off, it was cleared.
    WriteImage();
  } else if (radarPicture) {
    SetDisplayViewport(0, 0, kImageSize - 2, kImageSize - 2);
    gfx->gfxSetRenderTarget(m_DisplayTexture);
    if (m_Mode == MODE_OFF) {
      gfx->gfxClearBackground();
    } else {
      WriteImage();
      // Clears for as many frames as the counter holds; it is counted down below on each draw,
      // also when the radar picture is not drawn.
      if (m_ClearCounter > 0) gfx->gfxClearBackground();
      gfx->gfxRestoreFpuControl();
      gfx->gfxBeginRender(1);
      gfx->gfxSetPrimitive3D(1);
      // Without a ground texture of its own, a ground mode uses the ordinary background.
      const int background = isGroundMode(m_Mode) && m_RadarAGTexture != -1 ? m_RadarAGTexture : m_RadarTexture;
      DrawDisplayImage(background, 0.0f, 0.0f, 1.0f, 1.0f);
      DrawDisplayImage(m_ImageTexture, 0.0f, 0.0f, 1.0f, 1.0f);
      // Read again because drawing is a separate call from the update, and the weapon may have
      // changed in between.
      ReadWeaponState();
      if (m_Mode >= MODE_SEARCH && m_Mode <= MODE_TERRAIN_AVOIDANCE)
        for (int i = 0; i < m_Display.symbolCount[m_Mode]; ++i) DrawTexturedSymbol(m_Display.symbols[m_Mode][i]);
      gfx->gfxEndRender();
      gfx->gfxClearSceneLists();
    }
  }
  if (m_Tv.BeginRender()) {
    m_Tv.DrawOverlay();
    m_Tv.EndRender();
  }
  m_Rwr.Draw();
  if (m_ClearCounter > 0) --m_ClearCounter;
  EndDisplayDraw();
  // The drawing only gathers the tone's threats: the aircraft's view pass plays it, once a frame.
}

}  // namespace radaronly
