// The 30 radar symbol kinds: their keys and their drawing.
#include "RadarSymbols.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Avionics.h"
#include "DisplayKit.h"
#include "IniFile.h"
#include "IniValues.h"
#include "IntConversions.h"
#include "ObjectVectorMath.h"
#include "Shell.h"
#include "Text.h"
#include "TextAlignment.h"
#include "interfaces/aircraft.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"

// The position in this table is the kind number that radarSymbolTypeFromName returns, so the order
// must match the SYMBOL_ constants. An entry moved here alone would make sections create the wrong
// symbol.
const char* const kRadarSymbolNames[RADAR_SYMBOL_KINDS] = {
    "HORIZON_LINE",        "ELEVATION_CARET",       "AZIMUTH_CARET",       "IMAGE",
    "TEXT",                "RANGE_SCALE_TEXT",      "TAS_TEXT",            "WAYPOINT_RANGE_TEXT",
    "WAYPOINT_BEARING_TEXT", "ACQUISITION_SYMBOL",  "TARGET_RANGE_CARET",  "TARGET_RANGE_TEXT",
    "TARGET_BEARING_TEXT", "TARGET_TAS_TEXT",       "TARGET_ASPECT_TEXT",  "TARGET_HEADING_TEXT",
    "TARGET_VC_TEXT",      "TARGET_ALT_TEXT",       "MISSILE_TOF_TEXT",    "MISSILE_SHOOT_CUE",
    "JAM_CONDITION_TEXT",  "TARGET_SYMBOL",         "LOCKED_TARGET_SYMBOL", "RMIN_CARET",
    "RMAX_CARET",          "AIM_DOT",               "ASE_CIRCLE",          "BREAK_X",
    "MIN_SCAN_ALT",        "MAX_SCAN_ALT",
};

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kToDegrees = 57.29578f;
constexpr float kEpsilon = 1.1920929e-7f;
constexpr int kNameSize = 260;
constexpr int kTextSize = 64;
constexpr int kAspectTextSize = 16;
// The conversions a radar format may hold: one, of a floating kind.
const char* const kFloatConversions = "fFeEgGaA";
const char* const kDefaultFormat = "%.0f";

// Returns -1 when there is no graphics interface, no name or no such texture; only a name that
// fails to load is reported. The drawing code takes -1 as "nothing to show".
int loadTexture(IniFileClass* ini, const char* section, const char* key) {
  char name[kNameSize];
  if (!g_Avn.gfx || strIsEmpty(ini->GetString(section, key, "", name, sizeof name))) return -1;
  int texture = g_Avn.gfx->gfxLoadTexture(name, 1, 1, 0);
  if (texture == -1) shellPrintf("Sensorpack70: radar symbol %s: texture %s not found.", section, name);
  return texture;
}

// 1 / (degrees per display unit in radians); a scale of 0 would put the symbol at infinity.
float elevationFactor(float scaleDegrees, const char* section) {
  // A scale of 30 degrees is 0.5236 radians and gives 1.91, so an elevation of 30 degrees lies one
  // display unit from the configured position.
  float radians = scaleDegrees * kDegrees;
  if (std::fabs(radians) > kEpsilon) return 1.0f / radians;
  shellPrintf("Sensorpack70: radar symbol %s: ElevationScale 0; the symbol stays at the centre.", section);
  return 0.0f;
}

// Rounded half away from zero, within the int range.
int roundToInt(double v) {
  // The bounds lie just inside the int range, and the negated test also sends a NaN to 0.
  if (!(v > -2147483520.0 && v < 2147483520.0)) return 0;
  return int(std::lround(v));
}

// Cuts towards zero, 12.9 to 12, which FormatValue needs to split off whole thousands without
// rounding up.
int truncToInt(double v) {
  if (!(v > -2147483520.0 && v < 2147483520.0)) return 0;
  return int(v);
}

// ---- images ------------------------------------------------------------------------------------

class RadarImageSymbolClass : public RadarSymbolClass {
 public:
  using RadarSymbolClass::RadarSymbolClass;
  // The symbol owns its texture and releases it here; derived classes release the further textures
  // they load.
  ~RadarImageSymbolClass() override { avnReleaseTexture(&m_Texture); }

  void Read(IniFileClass* ini, const char* section, RadarModeClass* mode) override {
    RadarSymbolClass::Read(ini, section, mode);
    m_ImageSize = ini->GetFloat(section, "ImageSize", 0.0f);
    // Without a positive size nothing is loaded and m_Texture stays -1, which makes Draw return at
    // once.
    if (m_ImageSize <= 0.0f) return;
    m_Texture = loadTexture(ini, section, "TextureName");
    m_RotationAngle = ini->GetFloat(section, "RotationAngle", 0.0f);
    // A zero angle leaves the flag off, so the plain image call is used instead of the rotated
    // one.
    if (ini->KeyExists(section, "RotationAngle") && std::fabs(m_RotationAngle) > kEpsilon) m_Flags |= SYMBOL_ROTATED;
    // Assigned, not added: this kind loses any rotation or other offset read before and follows
    // the range alone.
    if (m_Kind == SYMBOL_TARGET_RANGE_CARET) m_Flags = SYMBOL_Y_FROM_RANGE;
  }

  // Place sets the position by the configured flags, then the kind may replace a coordinate or
  // return without drawing. The cases that break go on to the common DrawImage at the end.
  void Draw(const AvionicsClass& radar, const RadarSymbolFrame& frame) override {
    if (m_Texture == -1) return;
    Place(radar, frame);
    switch (m_Kind) {
      case SYMBOL_HORIZON_LINE: {
        // The z component of the nose axis is the sine of the pitch. It is negated so that the
        // line sinks as the nose rises.
        m_Position[1] = -radar.m_OwnOrientation.row[1].z * m_ElevationFactor + m_Configured[1];
        // The line turns against the own roll. It goes through the rotated call even without a
        // RotationAngle, which only adds a fixed offset.
        float angle = -frame.ownRoll + ((m_Flags & SYMBOL_ROTATED) ? m_RotationAngle : 0.0f);
        DrawAt(m_Texture, angle, 1);
        return;
      }
      case SYMBOL_ELEVATION_CARET:
        m_Position[1] = radar.m_DisplayElevation * m_ElevationFactor + m_Configured[1];
        break;
      case SYMBOL_ACQUISITION_SYMBOL:
        if (!radar.m_AcquisitionEnabled) return;
        // The symbol's place comes entirely from UpdateAcquisitionSymbol; the configured position
        // is not added.
        m_Position[0] = radar.m_AcquisitionX;
        m_Position[1] = radar.m_AcquisitionY;
        break;
      case SYMBOL_TARGET_RANGE_CARET:
        // Place has used the frame's target range, which stands for a target only when there is
        // one.
        if (!frame.target) return;
        break;
      case SYMBOL_MISSILE_TOF_TEXT: return;
      case SYMBOL_RMIN_CARET:
      case SYMBOL_RMAX_CARET:
        if (!frame.RadarMissile()) return;
        m_Position[1] =
            radar.RangeToScreenY(m_Kind == SYMBOL_RMIN_CARET ? frame.minRange : frame.maxRange) + m_Configured[1];
        break;
      case SYMBOL_BREAK_X:
        // Shown only while the target is closer than the minimum range of a radar missile.
        if (!frame.target || !frame.RadarMissile() || !(frame.targetRange < frame.minRange)) return;
        break;
      default: break;
    }
    DrawImage(m_Texture);
  }

 protected:
  // At the current position, turned by RotationAngle when the symbol is rotated.
  void DrawImage(int texture) { DrawAt(texture, m_RotationAngle, (m_Flags & SYMBOL_ROTATED) != 0); }
  // The last gate before drawing: a missing texture or a position or angle that is not finite
  // draws nothing, so callers need not test for these.
  void DrawAt(int texture, float angle, int rotated) {
    const float x = m_Position[0], y = m_Position[1];
    // A display range of 0 puts range-placed symbols at infinity: they are not drawn.
    if (texture == -1 || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle)) return;
    if (rotated)
      DrawDisplayRotatedImage(texture, x, y, m_ImageSize, m_ImageSize, angle);
    else
      DrawDisplayImage(texture, x, y, m_ImageSize, m_ImageSize);
  }
  // The image texture of a seeker guidance kind: 10 infrared, 11 and 12 semi-active, 13 active.
  int SeekerTexture(int guidanceKind) const {
    // Any other guidance kind gives -1, and with it no picture.
    if (guidanceKind == 10) return m_SeekerTextures[0];
    if (guidanceKind == 11 || guidanceKind == 12) return m_SeekerTextures[1];
    if (guidanceKind == 13) return m_SeekerTextures[2];
    return -1;
  }
  // The order of the keys fixes the indices that SeekerTexture returns, so the two must change
  // together.
  void ReadSeekerTextures(IniFileClass* ini, const char* section) {
    static const char* const keys[3] = {"TextureIRM", "TextureSAHM", "TextureAHM"};
    for (int i = 0; i < 3; ++i) m_SeekerTextures[i] = loadTexture(ini, section, keys[i]);
  }
  // The base destructor does not do this; a class that calls ReadSeekerTextures must call this in
  // its own destructor.
  void ReleaseSeekerTextures() {
    for (int& t : m_SeekerTextures) avnReleaseTexture(&t);
  }

 public:
  int m_Texture = -1;
  float m_ImageSize = 0.0f;
  float m_RotationAngle = 0.0f;
  float m_ElevationFactor = 0.0f;  // horizon line and elevation caret: display units per radian
  int m_SeekerTextures[3] = {-1, -1, -1};
};

// Adds the elevation factor that the base class's Draw multiplies by. The base Read runs first,
// and the mode's scale serves when the section gives none.
class RadarElevationSymbolClass final : public RadarImageSymbolClass {
 public:
  using RadarImageSymbolClass::RadarImageSymbolClass;
  void Read(IniFileClass* ini, const char* section, RadarModeClass* mode) override {
    RadarImageSymbolClass::Read(ini, section, mode);
    m_ElevationFactor = elevationFactor(ini->GetFloat(section, "ElevationScale", mode->m_ElevationScale), section);
    // The caret's scale is the one the mode places its symbols by.
    if (m_Kind == SYMBOL_ELEVATION_CARET) mode->m_ElevationScale = m_ElevationFactor;
  }
};

// Chooses its picture anew at each draw from the guidance kind in the frame, so a change of
// missile changes the image without reading the section again.
class RadarShootCueSymbolClass final : public RadarImageSymbolClass {
 public:
  using RadarImageSymbolClass::RadarImageSymbolClass;
  ~RadarShootCueSymbolClass() override { ReleaseSeekerTextures(); }
  void Read(IniFileClass* ini, const char* section, RadarModeClass* mode) override {
    RadarImageSymbolClass::Read(ini, section, mode);
    if (m_ImageSize > 0.0f) ReadSeekerTextures(ini, section);
    if (m_Kind == SYMBOL_ASE_CIRCLE) m_RemoveOnBreakX = ini->GetInt(section, "RemoveOnBreakX", 0);
  }
  // The section's own image is never shown: only the seeker's picture.
  void Draw(const AvionicsClass& radar, const RadarSymbolFrame& frame) override {
    int texture = SeekerTexture(frame.guidanceKind);
    if (texture == -1) return;
    if (m_Kind == SYMBOL_MISSILE_SHOOT_CUE) {
      // Both limits are excluded: with a range of 2000 to 20000, a target at exactly 2000 shows no
      // cue.
      if (!frame.target || !(frame.targetRange > frame.minRange && frame.targetRange < frame.maxRange)) return;
    } else if (m_RemoveOnBreakX && frame.targetRange <= frame.minRange) {
      // The circle goes out at the minimum range itself, whereas the cross of SYMBOL_BREAK_X
      // appears only below it.
      return;
    }
    Place(radar, frame);
    DrawImage(texture);
  }
  int m_RemoveOnBreakX = 0;
};

// One symbol object draws all contacts by rewriting its own position for each in turn, so
// m_Position holds nothing lasting between draws.
class RadarTargetSymbolClass final : public RadarImageSymbolClass {
 public:
  using RadarImageSymbolClass::RadarImageSymbolClass;
  ~RadarTargetSymbolClass() override {
    avnReleaseTexture(&m_IffTexture);
    avnReleaseTexture(&m_HitTextures[0]);
    avnReleaseTexture(&m_HitTextures[1]);
  }
  void Read(IniFileClass* ini, const char* section, RadarModeClass* mode) override {
    RadarImageSymbolClass::Read(ini, section, mode);
    // Sets the same flag as a RotationAngle does, so either key turns the picture to the target's
    // heading.
    if (ini->GetBool(section, "RotateToHeading", 0)) m_Flags |= SYMBOL_ROTATED;
    if (m_Kind != SYMBOL_TARGET_SYMBOL || m_ImageSize <= 0.0f) return;
    m_IffTexture = loadTexture(ini, section, "IFFTarget");
    m_HitTextures[0] = loadTexture(ini, section, "Hit1Target");
    m_HitTextures[1] = loadTexture(ini, section, "Hit2Target");
  }
  void Draw(const AvionicsClass& radar, const RadarSymbolFrame& frame) override {
    // The search symbol goes through the whole contact ring; the locked symbol looks only at the
    // designated entry.
    if (m_Kind == SYMBOL_TARGET_SYMBOL)
      DrawContacts(radar, frame);
    else
      DrawLocked(radar, frame);
  }

 private:
  void DrawContacts(const AvionicsClass& radar, const RadarSymbolFrame& frame) {
    for (int k = 0; k < radar.m_ContactCount; ++k) {
      const int i = (radar.m_ContactFirst + k) % RADAR_MAX_CONTACTS;
      const RadarContact& c = radar.m_Contacts[i];
      // With a target present the designated contact is left to the locked symbol, so that the two
      // are not drawn over each other.
      if (!c.active || (frame.target && i == radar.m_DesignatedContact)) continue;
      // RadarToScreen clamps, so without this test a contact beyond the display range could appear
      // at the edge as if it were there.
      if (!(c.range < radar.m_DisplayRange)) continue;
      // Every contact stands where the radar sees it, whatever its picture.
      radar.RadarToScreen(c.azimuth, c.range, &m_Position[0], &m_Position[1]);
      // The hit pictures come before the friend picture, and each is used only if it was loaded. A
      // contact with one hit and no Hit1Target texture is therefore tried as a friend next.
      int texture = m_Texture, plain = 1;
      if (c.hits == 1 && m_HitTextures[0] != -1) {
        texture = m_HitTextures[0];
        plain = 0;
      } else if (c.hits == 2 && m_HitTextures[1] != -1) {
        texture = m_HitTextures[1];
        plain = 0;
      } else if (c.friendly && m_IffTexture != -1) {
        texture = m_IffTexture;
      }
      // Pictures for the first two hits are never turned, so they give away no heading.
      if (!plain || !(m_Flags & SYMBOL_ROTATED)) {
        DrawAt(texture, 0.0f, 0);
        continue;
      }
      void* p = nullptr;
      // A turned picture needs the object's heading; without its info interface the contact is
      // left out of this draw.
      if (!g_Avn.obj || !g_Avn.obj->objGetObjectInterface(c.objectId, OBJECT_KIND_INFO, &p) || !p) continue;
      float heading = static_cast<ObjectInfoClass*>(p)->GetHeading();
      // The picture shows the heading relative to the own one: a target on 090 seen from 030 is
      // turned by 60 degrees, plus the fixed RotationAngle. The sum itself is in radians.
      DrawAt(texture, heading - radar.m_OwnHeading + m_RotationAngle, 1);
    }
  }
  void DrawLocked(const AvionicsClass& radar, const RadarSymbolFrame& frame) {
    // Having a target is not enough: its place comes from the contact ring, so the designated
    // entry must be active too.
    if (!frame.target || !radar.IsDesignatedContactActive()) return;
    const RadarContact& c = radar.m_Contacts[radar.m_DesignatedContact];
    if (!(c.range < radar.m_DisplayRange)) return;
    radar.RadarToScreen(c.azimuth, c.range, &m_Position[0], &m_Position[1]);
    if (!(m_Flags & SYMBOL_ROTATED)) {
      DrawAt(m_Texture, 0.0f, 0);
      return;
    }
    if (!frame.targetInfo) return;
    DrawAt(m_Texture, frame.targetInfo->GetHeading() - radar.m_OwnHeading + m_RotationAngle, 1);
  }

 public:
  int m_IffTexture = -1;
  int m_HitTextures[2] = {-1, -1};
};

// Where a shot at 1000 m/s from the own position meets the target, in own body axes.
class RadarAimDotSymbolClass final : public RadarImageSymbolClass {
 public:
  using RadarImageSymbolClass::RadarImageSymbolClass;
  void Read(IniFileClass* ini, const char* section, RadarModeClass* mode) override {
    RadarImageSymbolClass::Read(ini, section, mode);
    m_RemoveOnBreakX = ini->GetInt(section, "RemoveOnBreakX", 0);
    m_AngleScale = ini->GetFloat(section, "AngleScale", mode->m_ElevationScale) * kDegrees;
  }
  void Draw(const AvionicsClass& radar, const RadarSymbolFrame& frame) override {
    // The solution needs the target's position and velocity, so without its motion interface no
    // dot is drawn.
    if (m_Texture == -1 || !frame.target || !frame.targetMotion) return;
    if (m_RemoveOnBreakX && frame.targetRange <= frame.minRange) return;
    PositionClass p{};
    VectorClass vt{};
    frame.targetMotion->GetPosition(&p);
    frame.targetMotion->GetVelocity(&vt);
    const PositionClass& own = radar.m_OwnPosition;
    VectorClass r{float(p.x - own.x), float(p.y - own.y), float(p.z - own.z)};
    // This is the square of the shot speed less that of the target speed. The floor of 1 keeps the
    // leading coefficient positive for a target as fast as the shot or faster.
    float a = std::fmax(1000000.0f - vt.Dot(vt), 1.0f);
    float length = r.Length(), t1 = 0.0f, t2 = 0.0f;
    // Solves |r + vt * t| = 1000 * t for t. A target 10000 m ahead and closing at 250 m/s gives
    // 937500 t² + 5000000 t - 100000000 = 0, so t = 8: the shot flies 8000 m while the target
    // covers 2000 m.
    int roots = mathSolveQuadratic(a, -2.0f * r.Dot(vt), -r.Dot(r), &t1, &t2);
    VectorClass aim = r;
    if (roots) {
      // The time to the target's present place serves when neither root is positive, and below it
      // is also the upper limit of the lead time. In the example above it is 10 s, so the 8 s
      // stand.
      float t = length * 0.001f;
      if (t1 > 0.0f && t2 > 0.0f)
        t = std::fmin(t1, t2);
      else if (t1 > 0.0f)
        t = t1;
      else if (t2 > 0.0f)
        t = t2;
      t = std::fmin(t, length * 0.001f);
      aim = r + vt * t;
    }
    VectorClass body = radarToAircraftAxes(radar.m_OwnOrientation, aim);
    // Normalized so that the dot's offset depends on the direction of the aim point and not on its
    // distance.
    body.Normalize();
    Place(radar, frame);
    // Replaces both coordinates that Place has set; offsets from target or azimuth flags have no
    // effect on this symbol.
    m_Position[0] = body.x * m_AngleScale + m_Configured[0];
    m_Position[1] = body.z * m_AngleScale + m_Configured[1];
    DrawImage(m_Texture);
  }
  int m_RemoveOnBreakX = 0;
  float m_AngleScale = 0.0f;
};

// ---- texts ---------------------------------------------------------------------------------------

class RadarTextSymbolClass : public RadarSymbolClass {
 public:
  using RadarSymbolClass::RadarSymbolClass;
  // The kind test relies on the order of the constants: kinds numbered from
  // SYMBOL_RANGE_SCALE_TEXT upward show a number and need a unit, while those below keep the
  // factor 1.
  void Read(IniFileClass* ini, const char* section, RadarModeClass* mode) override {
    RadarSymbolClass::Read(ini, section, mode);
    ini->GetString(section, "Text", "", m_Text, sizeof m_Text);
    iniReadTextAlignment(&m_Alignment, ini, section);
    if (m_Kind >= SYMBOL_RANGE_SCALE_TEXT) {
      char unit[kNameSize];
      // The unit's factor is inverted once so that drawing only multiplies: a factor of 1000
      // becomes 0.001, and 20000 is shown as 20.
      m_UnitFactor = 1.0f / unitGetFactor(ini->GetString(section, "DisplayUnit", "", unit, sizeof unit));
    }
  }
  void Draw(const AvionicsClass& radar, const RadarSymbolFrame& frame) override {
    if (m_Kind == SYMBOL_TEXT) {
      Place(radar, frame);
      DrawText(m_Text);
    } else if (m_Kind == SYMBOL_RANGE_SCALE_TEXT) {
      char text[kTextSize];
      std::snprintf(text, sizeof text, "%d", roundToInt(double(radar.m_DisplayRange) * m_UnitFactor));
      Place(radar, frame);
      DrawText(text);
    }
    // TAS, waypoint range and waypoint bearing show nothing on this radar.
  }

 protected:
  void DrawText(const char* text) {
    // Empty text is skipped here, so callers can pass a buffer that nothing was written to after
    // it was cleared.
    if (strIsEmpty(text) || !std::isfinite(m_Position[0]) || !std::isfinite(m_Position[1])) return;
    DrawDisplayText(m_Position, text, m_Alignment);
  }

 public:
  char m_Text[kTextSize] = "";
  int m_Alignment = 0;
  float m_UnitFactor = 1.0f;  // metres to the display unit
};

// Draw handles the case without a target and then calls the virtual UpdateValueText, which has to
// leave its result in m_Value. A derived class replaces that step and inherits the units, the
// format and the placing.
class RadarValueTextSymbolClass : public RadarTextSymbolClass {
 public:
  using RadarTextSymbolClass::RadarTextSymbolClass;
  // The format string is a private copy and is freed with the symbol.
  ~RadarValueTextSymbolClass() override { strFree(&m_Format); }

  void Read(IniFileClass* ini, const char* section, RadarModeClass* mode) override {
    RadarTextSymbolClass::Read(ini, section, mode);
    ini->GetString(section, "NoTargetText", "", m_NoTargetText, sizeof m_NoTargetText);
    m_Format = iniGetStringDup(ini, section, "TextFormat", 0);
    // A format from the data goes to printf: one floating conversion and nothing else.
    if (m_Format && strCountConversions(m_Format, kFloatConversions) != 1) {
      shellPrintf("Sensorpack70: radar symbol %s: TextFormat \"%s\" does not take one number; using \"%s\".",
                  section, m_Format, kDefaultFormat);
      strFree(&m_Format);
    }
    static const struct {
      const char* key;
      uint32_t flag;
      float step;
    } kShow[3] = {{"ShowOnlyTens", SYMBOL_ONLY_TENS, 0.1f},
                  {"ShowOnlyHundreds", SYMBOL_ONLY_HUNDREDS, 0.01f},
                  {"ShowOnlyThousands", SYMBOL_ONLY_THOUSANDS, 0.001f}};
    // The first key that is set wins, in the order tens, hundreds, thousands, so at most one of
    // the flags is ever on. Its step scales the number: with ShowOnlyTens, 4560 is shown as 456.
    for (const auto& s : kShow) {
      if (!ini->GetBool(section, s.key, 0)) continue;
      m_Flags |= s.flag;
      m_Rounding = s.step;
      break;
    }
    // The presence of the key selects this form, even if its value is empty; the digits are then
    // split into groups with nothing between them.
    if (ini->KeyExists(section, "ThousandsSeparator")) {
      m_Flags |= SYMBOL_THOUSANDS_SEPARATOR;
      ini->GetString(section, "ThousandsSeparator", "", m_Separator, sizeof m_Separator);
    }
  }

  void Draw(const AvionicsClass& radar, const RadarSymbolFrame& frame) override {
    // The scan altitudes depend on the own aircraft and the mode alone, so they are shown without
    // a target.
    const int always = m_Kind == SYMBOL_MIN_SCAN_ALT || m_Kind == SYMBOL_MAX_SCAN_ALT;
    Place(radar, frame);
    if (!always && !frame.target) {
      char text[32];
      strCopy(text, m_NoTargetText, sizeof text);
      DrawText(text);
      return;
    }
    // Cleared first, so that a value that cannot be computed shows nothing instead of the text of
    // the last draw.
    m_Value[0] = '\0';
    UpdateValueText(radar, frame);
    DrawText(m_Value);
  }

  virtual void UpdateValueText(const AvionicsClass& radar, const RadarSymbolFrame& frame) {
    double v = 0.0;
    switch (m_Kind) {
      case SYMBOL_TARGET_RANGE_TEXT: v = frame.targetRange; break;
      case SYMBOL_TARGET_BEARING_TEXT: {
        PositionClass p{};
        if (frame.targetMotion) frame.targetMotion->GetPosition(&p);
        // With x before y the angle runs clockwise from the +y axis. A target due west gives -90,
        // which becomes 270 on the next line.
        double b = std::atan2(p.x - radar.m_OwnPosition.x, p.y - radar.m_OwnPosition.y) * 57.29577951308232;
        v = b < 0.0 ? b + 360.0 : b;
        break;
      }
      case SYMBOL_TARGET_TAS_TEXT: v = frame.targetInfo ? frame.targetInfo->GetSpeed() : 0.0f; break;
      // Headings come in radians and are shown in degrees; without the info interface the value is
      // 0.
      case SYMBOL_TARGET_HEADING_TEXT: v = frame.targetInfo ? frame.targetInfo->GetHeading() * kToDegrees : 0.0f; break;
      case SYMBOL_TARGET_VC_TEXT: v = radar.m_ClosureRate; break;
      case SYMBOL_TARGET_ALT_TEXT: v = frame.targetInfo ? frame.targetInfo->GetValue(ACFT_VALUE_ALTITUDE) : 0.0f; break;
      case SYMBOL_MIN_SCAN_ALT:
      case SYMBOL_MAX_SCAN_ALT: {
        const RadarModeClass* mode = frame.mode;
        float slope = !mode ? 0.0f : m_Kind == SYMBOL_MIN_SCAN_ALT ? mode->m_BottomScanSlope : mode->m_TopScanSlope;
        // The height of the scan edge at the display range, never below 0: from 5000 with a range
        // of 40000, a slope of -0.1 gives 1000, while -0.2 would give -3000 and shows 0.
        v = std::fmax(0.0, radar.m_OwnPosition.z + double(radar.m_DisplayRange) * slope);
        break;
      }
      default: return;
    }
    FormatValue(float(v));
  }

  void FormatValue(float value) {
    float v = value * m_UnitFactor;
    // This branch builds the text itself and does not use TextFormat.
    if (m_Flags & SYMBOL_THOUSANDS_SEPARATOR) {
      int thousands = truncToInt(v * 0.001f);
      // For 12345 the thousands are 12 and the rest is 345, giving 12 and 345 around the
      // separator. With ShowOnlyTens the rest is 34 and with ShowOnlyHundreds 3; digits are cut,
      // not rounded.
      int rest = truncToInt((v - float(thousands) * 1000.0f) * m_Rounding);
      char text[2 * kTextSize + 32];
      if (m_Flags & SYMBOL_ONLY_TENS)
        std::snprintf(text, sizeof text, "%d%s%02d", thousands, m_Separator, rest);
      else if (m_Flags & SYMBOL_ONLY_HUNDREDS)
        std::snprintf(text, sizeof text, "%d%s%01d", thousands, m_Separator, rest);
      else if (m_Flags & SYMBOL_ONLY_THOUSANDS)
        std::snprintf(text, sizeof text, "%d%s", thousands, m_Separator);
      else
        std::snprintf(text, sizeof text, "%d%s%03d", thousands, m_Separator, rest);
      strCopy(m_Value, text, sizeof m_Value);
      return;
    }
    FormatNumber(double(v * m_Rounding));
  }

 protected:
  // The checked format, or "%.0f", applied to x.
  void FormatNumber(double x) {
    // The format comes from the data but has passed the check in Read, so it takes exactly the one
    // double given here. Longer output is cut to the buffer.
    const char* format = m_Format ? m_Format : kDefaultFormat;
    std::snprintf(m_Value, sizeof m_Value, format, x);
  }

 public:
  float m_Rounding = 1.0f;
  char m_NoTargetText[kTextSize] = "";
  char m_Separator[kTextSize] = "";
  char* m_Format = nullptr;
  char m_Value[kTextSize] = "";
};

// 0 straight behind the target, positive with the own aircraft on its left.
class RadarAspectSymbolClass final : public RadarValueTextSymbolClass {
 public:
  using RadarValueTextSymbolClass::RadarValueTextSymbolClass;
  void Read(IniFileClass* ini, const char* section, RadarModeClass* mode) override {
    RadarValueTextSymbolClass::Read(ini, section, mode);
    ini->GetString(section, "HeadText", "", m_Head, sizeof m_Head);
    ini->GetString(section, "TailText", "", m_Tail, sizeof m_Tail);
    ini->GetString(section, "LeftText", "", m_Left, sizeof m_Left);
    ini->GetString(section, "RightText", "", m_Right, sizeof m_Right);
  }
  // Without the motion interface m_Value stays empty, as Draw left it, and nothing is shown.
  void UpdateValueText(const AvionicsClass& radar, const RadarSymbolFrame& frame) override {
    if (!frame.targetMotion) return;
    PositionClass p{};
    MatrixClass m = MatrixClass::Identity();
    frame.targetMotion->GetPosition(&p);
    frame.targetMotion->GetOrientation(&m);
    const PositionClass& own = radar.m_OwnPosition;
    // The vector runs from the target to the own aircraft, the reverse of the other symbols,
    // because the aspect is seen from the target.
    VectorClass d{float(own.x - p.x), float(own.y - p.y), float(own.z - p.z)};
    VectorClass body = radarToAircraftAxes(m, d);
    float a = std::atan2(body.x, body.y) * kToDegrees;
    if (a < 0.0f) a += 360.0f;
    // Directly behind the target the angle is 180 and the aspect 0. On its left the angle is 270
    // and the aspect +90; on its right they are 90 and -90.
    const float aspect = a - 180.0f;
    SetAspectText(aspect);
  }
  // The tail text covers less than half a degree either side of 0, and the head text everything
  // beyond 175.5. If the matching text is empty, the number is shown there as well.
  void SetAspectText(float aspect) {
    if (aspect > -0.5f && aspect < 0.5f && !strIsEmpty(m_Tail)) {
      strCopy(m_Value, m_Tail, sizeof m_Value);
      return;
    }
    if ((aspect < -175.5f || aspect > 175.5f) && !strIsEmpty(m_Head)) {
      strCopy(m_Value, m_Head, sizeof m_Value);
      return;
    }
    // The number has no sign; the side is told by the text appended below. An aspect of -87 gives
    // 87 with the right text, or 9 with ShowOnlyTens, and exactly 0 takes the left text.
    int n = roundToInt(double(std::fabs(aspect)) * m_Rounding);
    if (m_Format)
      FormatNumber(double(n));
    else
      std::snprintf(m_Value, sizeof m_Value, "%d", n);
    strAppend(m_Value, aspect >= 0.0f ? m_Left : m_Right, sizeof m_Value);
  }
  char m_Head[kAspectTextSize] = "", m_Tail[kAspectTextSize] = "", m_Left[kAspectTextSize] = "",
       m_Right[kAspectTextSize] = "";
};

// Maps each kind to the class that draws it. A new kind needs a case here as well as a name in the
// table, since anything else, including the -1 of an unknown name, yields null.
RadarSymbolClass* newSymbol(int kind) {
  switch (kind) {
    case SYMBOL_HORIZON_LINE:
    case SYMBOL_ELEVATION_CARET: return new RadarElevationSymbolClass(kind);
    case SYMBOL_AZIMUTH_CARET:
    case SYMBOL_IMAGE:
    case SYMBOL_ACQUISITION_SYMBOL:
    case SYMBOL_TARGET_RANGE_CARET:
    case SYMBOL_MISSILE_TOF_TEXT:
    case SYMBOL_RMIN_CARET:
    case SYMBOL_RMAX_CARET:
    case SYMBOL_BREAK_X: return new RadarImageSymbolClass(kind);
    case SYMBOL_TEXT:
    case SYMBOL_RANGE_SCALE_TEXT:
    case SYMBOL_TAS_TEXT:
    case SYMBOL_WAYPOINT_RANGE_TEXT:
    case SYMBOL_WAYPOINT_BEARING_TEXT: return new RadarTextSymbolClass(kind);
    case SYMBOL_TARGET_ASPECT_TEXT: return new RadarAspectSymbolClass(kind);
    case SYMBOL_TARGET_RANGE_TEXT:
    case SYMBOL_TARGET_BEARING_TEXT:
    case SYMBOL_TARGET_TAS_TEXT:
    case SYMBOL_TARGET_HEADING_TEXT:
    case SYMBOL_TARGET_VC_TEXT:
    case SYMBOL_TARGET_ALT_TEXT:
    case SYMBOL_MIN_SCAN_ALT:
    case SYMBOL_MAX_SCAN_ALT: return new RadarValueTextSymbolClass(kind);
    case SYMBOL_MISSILE_SHOOT_CUE:
    case SYMBOL_ASE_CIRCLE: return new RadarShootCueSymbolClass(kind);
    case SYMBOL_TARGET_SYMBOL:
    case SYMBOL_LOCKED_TARGET_SYMBOL: return new RadarTargetSymbolClass(kind);
    case SYMBOL_AIM_DOT: return new RadarAimDotSymbolClass(kind);
    default: return nullptr;
  }
}

}  // namespace

void RadarSymbolClass::Read(IniFileClass* ini, const char* section, RadarModeClass*) {
  std::array<float, 2> p = iniGetVector2(ini, section, "Position");
  // The configured value is kept apart from the current one, because Place starts from it at each
  // draw and adds the offset afresh.
  m_Configured[0] = m_Position[0] = p[0];
  m_Configured[1] = m_Position[1] = p[1];
  // The keys exclude each other, with the target first: if both are set, XOffsetAzimuth is
  // ignored. The y keys below rank target, range, elevation.
  if (ini->GetBool(section, "XOffsetTarget", 0))
    m_Flags |= SYMBOL_X_FROM_TARGET;
  else if (ini->GetBool(section, "XOffsetAzimuth", 0))
    m_Flags |= SYMBOL_X_FROM_AZIMUTH;
  if (ini->GetBool(section, "YOffsetTarget", 0))
    m_Flags |= SYMBOL_Y_FROM_TARGET;
  else if (ini->GetBool(section, "YOffsetRange", 0))
    m_Flags |= SYMBOL_Y_FROM_RANGE;
  else if (ini->GetBool(section, "YOffsetElevation", 0))
    m_Flags |= SYMBOL_Y_FROM_ELEVATION;
  // This kind follows the antenna whatever the section says. The target flag must go, because
  // Place tests it before the azimuth flag.
  if (m_Kind == SYMBOL_AZIMUTH_CARET) m_Flags = (m_Flags & ~(SYMBOL_X_FROM_TARGET)) | SYMBOL_X_FROM_AZIMUTH;
  // All other flags are dropped, so x stays at the configured value.
  if (m_Kind == SYMBOL_TARGET_RANGE_CARET) m_Flags = SYMBOL_Y_FROM_RANGE;
}

// Recomputes both coordinates, each by the first flag that matches. Derived classes call it before
// they replace a coordinate of their own.
void RadarSymbolClass::Place(const AvionicsClass& radar, const RadarSymbolFrame& frame) {
  const int onContact = frame.target && radar.IsDesignatedContactActive();
  const RadarContact* c = onContact ? &radar.m_Contacts[radar.m_DesignatedContact] : nullptr;
  if (m_Flags & SYMBOL_X_FROM_TARGET) {
    // Without an active designated contact the coordinate is left alone, so the symbol keeps its
    // last place.
    if (c) m_Position[0] = radar.AzimuthToScreenX(c->azimuth) + m_Configured[0];
  } else if (m_Flags & SYMBOL_X_FROM_AZIMUTH) {
    m_Position[0] = radar.AzimuthToScreenX(radar.m_AntennaAzimuth) + m_Configured[0];
  } else {
    m_Position[0] = m_Configured[0];
  }
  if (m_Flags & SYMBOL_Y_FROM_TARGET) {
    if (c) m_Position[1] = radar.RangeToScreenY(c->range);
  } else if (m_Flags & SYMBOL_Y_FROM_RANGE) {
    m_Position[1] = radar.RangeToScreenY(frame.targetRange) + m_Configured[1];
  } else if (m_Flags & SYMBOL_Y_FROM_ELEVATION) {
    // Without a mode the factor is 0 and the symbol rests at its configured height.
    float scale = frame.mode ? frame.mode->m_ElevationScale : 0.0f;
    m_Position[1] = radar.m_DisplayElevation * scale + m_Configured[1];
  } else {
    m_Position[1] = m_Configured[1];
  }
}

// A missing and an unknown SymbolType both give -1, which newSymbol turns into null.
int radarSymbolTypeFromName(IniFileClass* ini, const char* section) {
  char name[kNameSize];
  ini->GetString(section, "SymbolType", "", name, sizeof name);
  if (strIsEmpty(name)) return -1;
  for (int kind = 0; kind < RADAR_SYMBOL_KINDS; ++kind)
    if (strEqual(name, kRadarSymbolNames[kind], 0)) return kind;
  return -1;
}

RadarSymbolClass* radarCreateSymbol(IniFileClass* ini, const char* section, RadarModeClass* mode) {
  RadarSymbolClass* symbol = newSymbol(radarSymbolTypeFromName(ini, section));
  // Read is virtual and so is called after construction is complete; the derived class's version
  // then runs and calls its base versions first.
  if (symbol) symbol->Read(ini, section, mode);
  return symbol;
}

void radarReadSymbols(IniFileClass* ini, const char* section, RadarModeClass* mode) {
  // The keys are numbered from 1 with two digits, Symbol[01], Symbol[02] and so on, and each names
  // the section of one symbol.
  int count = ini->CountKeys(section, "Symbol[%02d]");
  if (count > RADAR_MAX_SYMBOLS) count = RADAR_MAX_SYMBOLS;
  for (int i = 1; i <= count; ++i) {
    char key[32], name[kNameSize];
    std::snprintf(key, sizeof key, "Symbol[%02d]", i);
    ini->GetString(section, key, "", name, sizeof name);
    // A key without a name or an existing section is passed over, so a symbol's index in the mode
    // may be lower than its key number suggests.
    if (strIsEmpty(name) || !ini->SectionExists(name)) continue;
    // Symbols are appended in key order after those the mode already holds. The cap above limits
    // the keys of this call only, so m_SymbolCount has to start at 0.
    if (RadarSymbolClass* symbol = radarCreateSymbol(ini, name, mode)) mode->m_Symbols[mode->m_SymbolCount++] = symbol;
  }
}
