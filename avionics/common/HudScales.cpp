// The HUD's moving scales: heading, airspeed and altitude tapes, the vertical velocity scale,
// the roll pointer, the radar range caret and the pitch ladder.
#include <cmath>
#include <cstdio>

#include "HudSymbols.h"
#include "IniFile.h"
#include "IniValues.h"
#include "ObjectVectorMath.h"
#include "Shell.h"
#include "Text.h"
#include "TextAlignment.h"
#include "interfaces/avn.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"

namespace {

// The ini gives the bank limits in degrees while g_Hud.angles is in radians, so the roll pointer
// converts its limits once at load and its Draw can compare the two directly.
constexpr float kDegrees = 0.017453292f;
constexpr float kToDegrees = 57.29578f;
constexpr float kHalfPi = 1.5707964f;
// Rungs above the horizon at most: a finer interval than 0.05 degrees draws nothing more.
constexpr int kMaxHalfRungs = 1800;


// The section's key as a scale's pixel size: s x sx x width across, s x k x height x sx high.
void readScaleSize(IniFileClass* ini, const char* section, float* width, float* height) {
  const HudStateClass& h = g_Hud;
  float s = ini->GetFloat(section, "ScaleImageSize", 0.0f);
  *width = s * h.sx * h.screenWidth;
  *height = s * h.k * h.screenHeight * h.sx;
}

// Stores a pixel offset from the boresight, without the boresight itself or the zoom. scaleCentre
// adds both at draw time, so a moving boresight or a changing zoom shifts the scale without
// reading the ini again.
void readScalePosition(IniFileClass* ini, const char* section, float* out) {
  const HudStateClass& h = g_Hud;
  std::array<float, 2> p = iniGetVector2(ini, section, "ScaleImagePosition");
  out[0] = p[0] * h.sx * h.screenWidth;
  out[1] = p[1] * h.sy * h.screenHeight;
}

// A scale's centre this frame, pixels.
void scaleCentre(const float* position, float* out) {
  out[0] = g_Hud.boresightPixel[0] + g_Hud.zoom * position[0];
  out[1] = g_Hud.boresightPixel[1] + g_Hud.zoom * position[1];
}

// x and y are fractions of the screen, not the pixels that scaleCentre gives. The callers place
// this between gfxBeginText and gfxEndText.
void drawText(const char* text, float x, float y, int alignment) {
  if (!strIsEmpty(text)) g_Avn.gfx->gfxDrawText(text, x, y, 0, alignment);
}

}  // namespace

// ---- tapes -----------------------------------------------------------------------------------

HudTapeClass::HudTapeClass(IniFileClass* ini, const char* section, int type)
    : HudImageSymbolClass(ini, section), m_Type(type) {
  const HudStateClass& h = g_Hud;
  m_ScaleTexture = hudLoadTexture(ini, section, "ScaleImageFilename");
  readScalePosition(ini, section, m_ScalePosition);
  readScaleSize(ini, section, &m_ScaleWidth, &m_ScaleHeight);
  m_Scale = ini->GetFloat(section, "Scale", 0.0f);
  // A heading wraps round instead of stopping at a limit, so the heading tape reads no range and
  // no display unit; DrawHeading works in plain degrees.
  if (type != HUD_HEADING_SCALE) {
    m_MinValue = ini->GetFloat(section, "MinValue", 0.0f);
    m_MaxValue = ini->GetFloat(section, "MaxValue", 0.0f);
    char unit[HUD_TEXT_SIZE];
    ini->GetString(section, "DisplayUnit", "", unit, sizeof unit);
    // Draw divides the raw value by this factor. With DisplayDigit 10 and a unit factor of 1, a
    // value of 250 becomes 25.
    m_Factor = ini->GetFloat(section, "DisplayDigit", 1.0f) * unitGetFactor(unit);
  }
  // Text positions are scaled by sx and sy but not by the screen size, because the text calls take
  // fractions of the screen while the quads take pixels.
  std::array<float, 2> p = iniGetVector2(ini, section, "TextPosition");
  m_TextPosition[0] = p[0] * h.sx;
  m_TextPosition[1] = p[1] * h.sy;
  iniReadTextAlignment(&m_Alignment, ini, section);
  m_Format = hudReadFormat(ini, section, "TextFormat", HUD_FLOAT_CONVERSIONS);
  if (type == HUD_ALTITUDE_SCALE) {
    m_Thousands = ini->GetBool(section, "UseThousandsSeparator", 0);
    m_ZeroLSD = ini->GetBool(section, "ZeroLSD", 0);
  }
  p = iniGetVector2(ini, section, "ScaleTextPosition");
  m_LabelPosition[0] = p[0] * h.sx;
  m_LabelPosition[1] = p[1] * h.sy;
  // These formats are limited to float conversions because the labels are printed with snprintf
  // from a double; an integer conversion there would be undefined behaviour.
  m_LabelFormat = hudReadFormat(ini, section, "ScaleTextFormat", HUD_FLOAT_CONVERSIONS);
  m_LabelUnit = ini->GetFloat(section, "ScaleTextUnit", 1.0f);
  // The labels sit at whole multiples of this interval, and both drawing methods divide by it to
  // find the first and last one in view.
  m_LabelInterval = ini->GetFloat(section, "ScaleTextInterval", 1.0f);
  // The value box hides the labels that pass behind it: a band around the box (the image part)
  // on the tape's axis, in the labels' fractions from the boresight.
  if (ini->KeyExists(section, "BoxObscureSize")) {
    m_Band = 1;
    float c, s;
    if (type == HUD_HEADING_SCALE) {
      c = m_Position[0] * h.sx;
      s = ini->GetFloat(section, "BoxObscureSize", m_Width / h.screenWidth) * h.sx;
    } else {
      c = m_Position[1] * h.sy;
      s = ini->GetFloat(section, "BoxObscureSize", m_Height / h.screenHeight) * h.sy;
    }
    // Both ends are kept relative to the boresight, so the drawing methods can apply zoom and
    // boresight to them as they do to the labels. A box at 0.10 with size 0.04 hides labels from
    // 0.08 to 0.12.
    m_BandStart = c - s * 0.5f;
    m_BandEnd = c + s * 0.5f;
  }
  // A scale or interval of no size would divide by zero and never end the labels.
  m_Usable = m_Scale > 0.0f && m_LabelInterval > 0.0f;
}

// The tape owns its scale texture and both format strings. The box image belongs to the base
// class, whose destructor releases it afterwards.
HudTapeClass::~HudTapeClass() {
  hudReleaseTexture(&m_ScaleTexture);
  strFree(&m_Format);
  strFree(&m_LabelFormat);
}

void HudTapeClass::Draw() {
  HudImageSymbolClass::Draw();
  if (m_Type == HUD_HEADING_SCALE) {
    DrawHeading();
    return;
  }
  float v = g_Hud.info->GetValue(m_Type == HUD_AIRSPEED_SCALE ? HUD_VALUE_AIRSPEED : HUD_VALUE_ALTITUDE);
  // The conversion comes before the limits, so MinValue and MaxValue are in displayed units. If
  // both keys are missing they are 0 and the reading stays at 0.
  if (m_Factor > 0.0f) v /= m_Factor;
  if (v > m_MaxValue) v = m_MaxValue;
  if (v < m_MinValue) v = m_MinValue;
  DrawVertical(v);
}

void HudTapeClass::DrawVertical(float v) {
  const HudStateClass& h = g_Hud;
  if (m_ScaleTexture != -1) {
    // Scale is the span of values that one height of the image covers. With Scale 100 a value of
    // 250 gives t = 2.5; the two whole repeats are dropped and the image is shifted by the
    // remaining half.
    float t = v / m_Scale, c[2];
    scaleCentre(m_ScalePosition, c);
    hudDrawQuad(m_ScaleTexture, c, m_ScaleWidth, m_ScaleHeight, 1, 0.0f, -(t - std::trunc(t)));
  }
  GFXInterface* gfx = g_Avn.gfx;
  gfx->gfxBeginText();
  if (m_Format) {
    if (m_Type == HUD_AIRSPEED_SCALE)
      hudFormatValue(v, 0, 0, 1.0f, m_Format, m_Text, sizeof m_Text);
    else
      hudFormatValue(v, m_Thousands, m_ZeroLSD, 1.0f, m_Format, m_Text, sizeof m_Text);
    drawText(m_Text, h.boresightFraction[0] + h.zoom * m_TextPosition[0],
             h.boresightFraction[1] + h.zoom * m_TextPosition[1], m_Alignment);
  }
  float low = v - m_Scale * 0.5f;
  // Labels start at zero even when MinValue lets the value itself go below it. The negated test
  // also turns a NaN into 0.
  if (!(low > 0.0f)) low = 0.0f;
  // Converts one unit of value into a fraction of the screen, so that the labels move in step with
  // the image. An image 540 pixels high on a 1080 pixel screen with Scale 100 and zoom 1 gives
  // 0.005 per unit.
  float per = h.zoom * m_ScaleHeight / (h.screenHeight * m_Scale);
  // First and last are label numbers, not values. For v = 250, Scale 100 and interval 20 they are
  // 10 and 15, giving the labels 200 to 300.
  double first = std::ceil(double(low) / m_LabelInterval);
  double last = std::floor((double(v) + m_Scale * 0.5) / m_LabelInterval);
  float x = h.boresightFraction[0] + h.zoom * m_LabelPosition[0];
  float y0 = h.boresightFraction[1] + h.zoom * m_LabelPosition[1];
  float bandStart = h.boresightFraction[1] + h.zoom * m_BandStart;
  float bandEnd = h.boresightFraction[1] + h.zoom * m_BandEnd;
  int drawn = 0;
  // The counter is a double because a float stops growing by 1 at 16777216, which a tiny interval
  // could reach. kMaxLabels bounds the work per frame, and drawn also counts labels that are
  // skipped as empty or hidden.
  for (double i = first; i <= last && drawn < kMaxLabels; i += 1.0, ++drawn) {
    float value = float(i * m_LabelInterval);
    if (m_Type == HUD_AIRSPEED_SCALE) {
      // A label unit of 10 prints 250 as 25. The position below still uses the undivided value, so
      // the unit changes the text but not the spacing.
      float shown = m_LabelUnit > 0.0f ? value / m_LabelUnit : value;
      std::snprintf(m_Text, sizeof m_Text, m_LabelFormat ? m_LabelFormat : "%.0f", double(shown));
    } else {
      hudFormatValue(value, m_Thousands, 0, m_LabelUnit, m_LabelFormat, m_Text, sizeof m_Text);
    }
    if (strIsEmpty(m_Text)) continue;
    // Screen y grows downwards, so larger values get a smaller y and appear higher up. At 0.005
    // per unit, the label 260 stands 0.05 above the current value 250.
    float y = y0 - (value - v) * per;
    if (m_Band && !(y < bandStart || y > bandEnd)) continue;
    gfx->gfxDrawText(m_Text, x, y, 0, m_Alignment);
  }
  gfx->gfxEndText();
}

void HudTapeClass::DrawHeading() {
  const HudStateClass& h = g_Hud;
  float heading = hudWrapDegrees(h.info->GetHeading() * kToDegrees);
  if (m_ScaleTexture != -1) {
    // The image passes north without a jump when 360 is a whole multiple of Scale. Scale 40 gives
    // exactly 9 repeats, while Scale 50 gives 7.2, so the shift would leap from 0.2 back to 0.
    float t = heading / m_Scale, c[2];
    scaleCentre(m_ScalePosition, c);
    hudDrawQuad(m_ScaleTexture, c, m_ScaleWidth, m_ScaleHeight, 1, t - std::trunc(t), 0.0f);
  }
  GFXInterface* gfx = g_Avn.gfx;
  gfx->gfxBeginText();
  if (m_Format) {
    hudFormatValue(heading, 0, 0, 1.0f, m_Format, m_Text, sizeof m_Text);
    drawText(m_Text, h.boresightFraction[0] + h.zoom * m_TextPosition[0],
             h.boresightFraction[1] + h.zoom * m_TextPosition[1], m_Alignment);
  }
  float per = h.zoom * m_ScaleWidth / (h.screenWidth * m_Scale);
  // Unlike the vertical tapes, the range may run below 0 or above 360. Heading 5 with Scale 40 and
  // interval 10 gives label numbers -1 to 2, that is -10, 0, 10 and 20 degrees.
  double first = std::ceil((double(heading) - m_Scale * 0.5) / m_LabelInterval);
  double last = std::floor((double(heading) + m_Scale * 0.5) / m_LabelInterval);
  float x0 = h.boresightFraction[0] + h.zoom * m_LabelPosition[0];
  float y = h.boresightFraction[1] + h.zoom * m_LabelPosition[1];
  float bandStart = h.boresightFraction[0] + h.zoom * m_BandStart;
  float bandEnd = h.boresightFraction[0] + h.zoom * m_BandEnd;
  int drawn = 0;
  for (double i = first; i <= last && drawn < kMaxLabels; i += 1.0, ++drawn) {
    float value = float(i * m_LabelInterval);
    // Only the printed text is wrapped: -10 reads 350. The x below needs the unwrapped value, or
    // that label would land 345 degrees to the right of heading 5 instead of 15 to the left.
    float shown = hudWrapDegrees(value);
    if (m_LabelUnit > 0.0f) shown /= m_LabelUnit;
    std::snprintf(m_Text, sizeof m_Text, m_LabelFormat ? m_LabelFormat : "%.0f", double(shown));
    if (strIsEmpty(m_Text)) continue;
    float x = (value - heading) * per + x0;
    if (m_Band && !(x < bandStart || x > bandEnd)) continue;
    gfx->gfxDrawText(m_Text, x, y, 0, m_Alignment);
  }
  gfx->gfxEndText();
}

// ---- the vertical velocity scale ---------------------------------------------------------------

HudVerticalVelocityScaleClass::HudVerticalVelocityScaleClass(IniFileClass* ini, const char* section)
    : HudImageSymbolClass(ini, section) {
  const HudStateClass& h = g_Hud;
  m_ScaleTexture = hudLoadTexture(ini, section, "ScaleImageFilename");
  std::array<float, 2> p = iniGetVector2(ini, section, "ScaleImagePosition");
  // The boresight is added here at load and so is fixed for the life of the symbol, whereas the
  // tapes add it again in each frame.
  m_ScalePosition[0] = (h.boresightFraction[0] + p[0]) * h.screenWidth;
  m_ScalePosition[1] = (h.boresightFraction[1] + p[1]) * h.screenHeight;
  readScaleSize(ini, section, &m_ScaleWidth, &m_ScaleHeight);
  m_MaxValue = ini->GetFloat(section, "MaxValue", 0.0f);
  m_MinValue = ini->GetFloat(section, "MinValue", 0.0f);
  m_Scale = ini->GetFloat(section, "Scale", 0.0f);
  // Spreads Scale over the value range to get the amount per unit: 0.4 over -20 to 20 becomes
  // 0.01. An empty or reversed range leaves Scale as read, which avoids dividing by zero.
  if (m_MaxValue - m_MinValue > 0.0f) m_Scale /= m_MaxValue - m_MinValue;
  m_ZeroPosition = (h.boresightFraction[1] + ini->GetFloat(section, "ZeroVelocityPosition", 0.0f)) * h.screenHeight;
}

HudVerticalVelocityScaleClass::~HudVerticalVelocityScaleClass() { hudReleaseTexture(&m_ScaleTexture); }

// ---- the roll pointer ---------------------------------------------------------------------------

HudRollIndicatorClass::HudRollIndicatorClass(IniFileClass* ini, const char* section)
    : HudImageSymbolClass(ini, section) {
  const HudStateClass& h = g_Hud;
  m_ScaleTexture = hudLoadTexture(ini, section, "ScaleImageFilename");
  readScaleSize(ini, section, &m_ScaleWidth, &m_ScaleHeight);
  m_MinBank = ini->GetFloat(section, "MinValue", 0.0f) * kDegrees;
  m_MaxBank = ini->GetFloat(section, "MaxValue", 0.0f) * kDegrees;
  std::array<float, 2> p = iniGetVector2(ini, section, "RefCirclePosition");
  m_Centre[0] = (h.boresightFraction[0] + p[0]) * h.screenWidth * h.sx;
  m_Centre[1] = (h.boresightFraction[1] + p[1]) * h.sy * h.screenHeight;
  m_Radius = ini->GetFloat(section, "RefCircleRadius", 0.0f);
}

HudRollIndicatorClass::~HudRollIndicatorClass() { hudReleaseTexture(&m_ScaleTexture); }

void HudRollIndicatorClass::Draw() {
  HudImageSymbolClass::Draw();
  // Wrapping must come before the limits: an angle equal to 350 degrees has to count as -10, or it
  // would be pinned at the upper limit. With limits of -45 and 45, a bank of 60 holds the pointer
  // at 45.
  float a = mathWrapAnglePi(g_Hud.angles.z);
  if (a > m_MaxBank) a = m_MaxBank;
  if (a < m_MinBank) a = m_MinBank;
  if (m_ScaleTexture == -1) return;
  const HudStateClass& h = g_Hud;
  float r = m_ScaleHeight / h.screenWidth + m_Radius;
  // The angle is measured from straight down, since screen y grows downwards: bank 0 puts the
  // pointer below the centre and a positive bank moves it to the right. The quad is turned by -a
  // so that it stays aligned with the radius.
  float c[2] = {m_Centre[0] + std::sin(a) * h.screenWidth * r, m_Centre[1] + std::cos(a) * h.screenHeight * r};
  hudDrawRotatedQuad(m_ScaleTexture, c, m_ScaleWidth, m_ScaleHeight, -a, 0.0f, 1.0f);
}

// ---- the radar range caret ----------------------------------------------------------------------

HudRadarRangeScaleClass::HudRadarRangeScaleClass(IniFileClass* ini, const char* section)
    : HudImageSymbolClass(ini, section) {
  m_ScaleTexture = hudLoadTexture(ini, section, "ScaleImageFilename");
  readScalePosition(ini, section, m_ScalePosition);
  readScaleSize(ini, section, &m_ScaleWidth, &m_ScaleHeight);
  m_MinValue = ini->GetFloat(section, "MinValue", 0.0f);
  m_MaxValue = ini->GetFloat(section, "MaxValue", 0.0f);
}

HudRadarRangeScaleClass::~HudRadarRangeScaleClass() { hudReleaseTexture(&m_ScaleTexture); }

void HudRadarRangeScaleClass::Draw() {
  const HudStateClass& h = g_Hud;
  // Without a locked target or avionics, or with the range outside the limits, both the caret and
  // its scale image are left out. That is why the base Draw is not called here.
  if (h.lockedTargetId == -1 || !h.avionics) return;
  float r = h.avionics->avnGetTargetRange();
  if (r > m_MaxValue || r < m_MinValue) return;
  // The caret travels along 90 percent of the scale, upwards as the range grows.
  float f = (r - m_MinValue) / (m_MaxValue - m_MinValue) - 0.5f;
  float c[2];
  PixelPosition(c);
  // f runs from -0.5 to 0.5, so the position from the ini marks the middle of the range. With
  // limits 0 and 40, a range of 30 gives f = 0.25, and a scale 200 pixels high at zoom 1 lifts the
  // caret by 45 pixels.
  c[1] -= f * m_ScaleHeight * h.zoom * 0.9f;
  hudDrawQuad(m_Texture, c, m_Width, m_Height, 0, 0.0f, 0.0f);
  if (m_ScaleTexture != -1) {
    scaleCentre(m_ScalePosition, c);
    hudDrawQuad(m_ScaleTexture, c, m_ScaleWidth, m_ScaleHeight, 0, 0.0f, 0.0f);
  }
}

// ---- the pitch ladder ----------------------------------------------------------------------------

HudAttitudeBarsClass::HudAttitudeBarsClass(IniFileClass* ini, const char* section) {
  const HudStateClass& h = g_Hud;
  // The slots must hold -1 before the early return below, because the destructor releases the
  // whole array whether or not anything was loaded.
  for (int& t : m_Textures) t = -1;
  float s = ini->GetFloat(section, "ImageSize", 0.0f);
  m_Width = s * h.sx * h.screenWidth;
  m_Height = s * h.k * h.screenHeight * h.sx;
  m_StepHeight = ini->GetFloat(section, "StepHeight", 1.0f);
  m_StepInterval = ini->GetFloat(section, "StepInterval", 1.0f);
  // StepHeight is the part of a texture's height that one rung takes: 0.25 gives 4 rungs per
  // texture, 0.3 gives 3. The cap on the next line keeps a tiny step from overflowing the
  // conversion to int.
  float perTexture = m_StepHeight > 0.0f ? std::trunc(1.0f / m_StepHeight) : 0.0f;
  m_RungsPerTexture = perTexture < 1.0e6f ? int(perTexture) : 1000000;
  if (!(m_StepInterval > 0.0f)) return;
  float half = std::floor(90.0f / m_StepInterval);
  m_HalfRungs = half < float(kMaxHalfRungs) ? int(half) : kMaxHalfRungs;
  char* pattern = hudReadFormat(ini, section, "ImageFilename", HUD_INT_CONVERSIONS);
  if (pattern && m_RungsPerTexture > 0 && g_Avn.gfx) {
    int rungs = 2 * m_HalfRungs + 1;
    // Rounds up so that a partly filled last texture is loaded too. An interval of 5 degrees gives
    // 18 rungs each side and 37 in all; at 4 per texture that needs 10 files, numbered from 1.
    int needed = (rungs + m_RungsPerTexture - 1) / m_RungsPerTexture;
    for (int i = 1; i <= needed && i <= kMaxTextures; ++i) {
      char name[HUD_TEXT_SIZE];
      std::snprintf(name, sizeof name, pattern, i);
      m_Textures[i - 1] = g_Avn.gfx->gfxLoadTexture(name, 1, 1, 0);
    }
  }
  strFree(&pattern);
}

HudAttitudeBarsClass::~HudAttitudeBarsClass() {
  for (int& t : m_Textures) hudReleaseTexture(&t);
}

void HudAttitudeBarsClass::Draw() {
  const HudStateClass& h = g_Hud;
  float roll = -mathWrapAnglePi(h.angles.z);
  float p = mathWrapAnglePi(h.angles.x);
  float pitch = p >= kHalfPi ? 1.5707964f - p : p <= -kHalfPi ? p - 1.5707964f : p;
  float sr = std::sin(roll), cr = std::cos(roll);
  float x = cr * h.sideslip + sr * h.alpha;
  // t is the current texture and w the rung's place in it, starting with the lowest rung. Running
  // out of texture slots ends the loop, which would cut the ladder off at the top.
  int t = 0, w = 0;
  float vPrev = 0.0f, vNext = m_StepHeight;
  for (int i = -m_HalfRungs; i <= m_HalfRungs && t < kMaxTextures; ++i) {
    // d is the rung's angle above the nose: with a pitch of 10 degrees, the 15 degree rung lies 5
    // above. Rungs more than 90 degrees away are skipped, since their direction would turn round
    // and point behind.
    float d = float(i) * m_StepInterval * 0.0174533f - pitch;
    if (d >= -1.5707964f && d <= 1.5707964f) {
      // Turns the pair of sideways offset x and height d by the roll, so the ladder stays level
      // with the horizon. With no roll, a1 is the sideslip and a2 is d.
      float a1 = d * sr + x * cr, a2 = d * cr - x * sr;
      VectorClass v{std::sin(a1) * std::cos(a2), std::cos(a1) * std::cos(a2), std::sin(a2)};
      float c[2];
      hudProjectBody(v, c);
      hudDrawRotatedQuad(m_Textures[t], c, m_Width, m_Height * m_StepHeight, roll, 1.0f - vNext, 1.0f - vPrev);
    }
    // The strip moves on for skipped rungs too, because a strip belongs to a rung and not to a
    // drawing order. With StepHeight 0.25 the rungs take 0.75 to 1, then 0.5 to 0.75, and so on up
    // the texture.
    vPrev = vNext;
    vNext += m_StepHeight;
    if (++w == m_RungsPerTexture) {
      ++t;
      w = 0;
      vPrev = 0.0f;
      vNext = m_StepHeight;
    }
  }
}
