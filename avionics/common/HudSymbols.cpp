// The symbol table, the image symbols and the text symbols of the HUD.
#include "HudSymbols.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "IniFile.h"
#include "IniValues.h"
#include "Shell.h"
#include "Text.h"
#include "TextAlignment.h"
#include "interfaces/avn.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"

namespace {

constexpr float kToDegrees = 57.29578f;

// The position in this table is the type number, which both lookups below and the message in
// hudCreateSymbol rely on, so the order must follow the HUD_ constants. Entries 20 and 21 have
// names but no class to create.
const char* const kTypeNames[HUD_SYMBOL_TYPE_COUNT] = {
    "IMAGE",
    "TEXT",
    "BORESIGHT_CROSS",
    "FLIGHTPATH_MARKER",
    "ATTITUDE_BARS",
    "HEADING_SCALE",
    "AIRSPEED_SCALE",
    "ALTITUDE_SCALE",
    "VERTICAL_VELOCITY_SCALE",
    "AIRSPEED_TEXT",
    "ALTITUDE_TEXT",
    "ALPHA_TEXT",
    "FLIGHT_PATH_TEXT",
    "CURRENT_G_TEXT",
    "MAX_G_TEXT",
    "HUD_MODE_TEXT",
    "MACH_TEXT",
    "RADAR_ALT_TEXT",
    "ALT_LOW_TEXT",
    "ROLL_INDICATOR",
    "STEERING_CUE",
    "STEERPOINT_SYMBOL",
    "LCOS",
    "CCIP",
    "TD_RADAR",
    "TD_HEAT",
    "TD_LASER",
    "TD_EO",
    "WAYPOINT_ID_TEXT",
    "WAYPOINT_RANGE_TEXT",
    "ASE_RADAR",
    "ASE_HEAT",
    "RADAR_RANGE_TEXT",
    "RADAR_TARGET_BEARING_TEXT",
    "RADAR_TARGET_TAS_TEXT",
    "RADAR_TARGET_ASPECT_TEXT",
    "RADAR_TARGET_HEADING_TEXT",
    "RADAR_TARGET_VC_TEXT",
    "RADAR_TARGET_ALT_TEXT",
    "RADAR_RANGE_SCALE",
    "SELECTED_WEAPON_TEXT",
    "MASTER_ARM_TEXT",
};


// The size is not passed in, so out must point to a buffer of at least HUD_SHORT_TEXT_SIZE
// characters.
void readShortText(IniFileClass* ini, const char* section, const char* key, const char* fallback, char* out) {
  ini->GetString(section, key, fallback, out, HUD_SHORT_TEXT_SIZE);
}

// The nothrow form returns null when memory runs out instead of throwing, and hudCreateSymbol
// passes that null on as "no symbol".
template <class T, class... Args>
HudSymbolClass* make(Args... args) {
  return new (std::nothrow) T(args...);
}

}  // namespace

// Returns null for a number outside the table, so callers have to test the result before printing
// it.
const char* hudSymbolTypeName(int type) {
  return type >= 0 && type < HUD_SYMBOL_TYPE_COUNT ? kTypeNames[type] : nullptr;
}

// A missing, empty or unknown SymbolType gives -1, which hudCreateSymbol in turn answers with
// null.
int hudSymbolTypeFromName(IniFileClass* ini, const char* section) {
  char text[HUD_TEXT_SIZE];
  ini->GetString(section, "SymbolType", "", text, sizeof text);
  if (strIsEmpty(text)) return -1;
  for (int i = 0; i < HUD_SYMBOL_TYPE_COUNT; ++i)
    if (strEqual(text, kTypeNames[i], 0)) return i;
  return -1;
}

// The caller owns the result, and null means an unsupported type, no memory or unusable settings.
// The constructors turn ini fractions into sizes with g_Hud's screen size and scale factors, so
// those must be set first; symbols already built keep the old sizes if they change.
HudSymbolClass* hudCreateSymbol(IniFileClass* ini, const char* section, int type) {
  HudSymbolClass* s = nullptr;
  switch (type) {
    case HUD_IMAGE:
    case HUD_BORESIGHT_CROSS: s = make<HudImageSymbolClass>(ini, section); break;
    case HUD_FLIGHTPATH_MARKER: s = make<HudFlightPathMarkerClass>(ini, section); break;
    case HUD_ATTITUDE_BARS: s = make<HudAttitudeBarsClass>(ini, section); break;
    case HUD_HEADING_SCALE:
    case HUD_AIRSPEED_SCALE:
    case HUD_ALTITUDE_SCALE: s = make<HudTapeClass>(ini, section, type); break;
    case HUD_VERTICAL_VELOCITY_SCALE: s = make<HudVerticalVelocityScaleClass>(ini, section); break;
    case HUD_TEXT:
    case HUD_MODE_TEXT:
    case HUD_ALT_LOW_TEXT: s = make<HudTextSymbolClass>(ini, section, HUD_FORMAT_NONE); break;
    case HUD_AIRSPEED_TEXT:
    case HUD_ALTITUDE_TEXT:
    case HUD_ALPHA_TEXT:
    case HUD_FLIGHT_PATH_TEXT:
    case HUD_CURRENT_G_TEXT:
    case HUD_MAX_G_TEXT:
    case HUD_MACH_TEXT:
    case HUD_RADAR_ALT_TEXT:
    case HUD_WAYPOINT_RANGE_TEXT: s = make<HudValueTextClass>(ini, section, type); break;
    case HUD_ROLL_INDICATOR: s = make<HudRollIndicatorClass>(ini, section); break;
    case HUD_LCOS: s = make<HudLcosClass>(ini, section); break;
    case HUD_CCIP: s = make<HudCcipClass>(ini, section); break;
    case HUD_TD_RADAR:
    case HUD_TD_HEAT:
    case HUD_TD_LASER:
    case HUD_TD_EO: s = make<HudDesignatorClass>(ini, section, type); break;
    case HUD_WAYPOINT_ID_TEXT: s = make<HudWaypointIdTextClass>(ini, section); break;
    case HUD_ASE_RADAR:
    case HUD_ASE_HEAT: s = make<HudAseClass>(ini, section, type); break;
    case HUD_RADAR_RANGE_TEXT:
    case HUD_RADAR_TARGET_BEARING_TEXT:
    case HUD_RADAR_TARGET_TAS_TEXT:
    case HUD_RADAR_TARGET_HEADING_TEXT:
    case HUD_RADAR_TARGET_VC_TEXT:
    case HUD_RADAR_TARGET_ALT_TEXT: s = make<HudRadarTargetTextClass>(ini, section, type); break;
    case HUD_RADAR_TARGET_ASPECT_TEXT: s = make<HudAspectTextClass>(ini, section); break;
    case HUD_RADAR_RANGE_SCALE: s = make<HudRadarRangeScaleClass>(ini, section); break;
    case HUD_SELECTED_WEAPON_TEXT: s = make<HudSelectedWeaponTextClass>(ini, section); break;
    case HUD_MASTER_ARM_TEXT: s = make<HudMasterArmTextClass>(ini, section); break;
    default: return nullptr;  // 20, 21 and anything out of range
  }
  // Unusable settings are caught here, before a Draw could divide by them. Indexing the name table
  // is in range because the default case has already returned for types without a class.
  if (s && !s->IsUsable()) {
    shellPrintf("HUD: symbol [%s] (%s) has a scale, interval or range of no size; not shown.", section,
                kTypeNames[type]);
    delete s;
    s = nullptr;
  }
  return s;
}

// -1 stands for "no texture", from a missing key as well as from a missing graphics interface. The
// drawing and release code tests for the same value.
int hudLoadTexture(IniFileClass* ini, const char* section, const char* key) {
  char name[HUD_TEXT_SIZE];
  ini->GetString(section, key, "", name, sizeof name);
  if (strIsEmpty(name) || !g_Avn.gfx) return -1;
  return g_Avn.gfx->gfxLoadTexture(name, 1, 1, 0);
}

// Takes a pointer so that the handle can be reset to -1, which makes a second release of the same
// variable do nothing.
void hudReleaseTexture(int* texture) {
  if (*texture != -1 && g_Avn.gfx) g_Avn.gfx->gfxReleaseTexture(*texture);
  *texture = -1;
}

// ---- images ----------------------------------------------------------------------------------

HudImageSymbolClass::HudImageSymbolClass(IniFileClass* ini, const char* section) {
  const HudStateClass& h = g_Hud;
  m_Texture = hudLoadTexture(ini, section, "ImageFilename");
  // The size is turned into pixels here, while the position below stays a fraction that
  // PixelPosition converts when drawing. ImageSize 0.1 with sx 1 on a 1920 by 1080 screen is 192
  // pixels wide; a k of 16/9 makes it 192 high as well.
  float s = ini->GetFloat(section, "ImageSize", 0.0f) * h.sx;
  m_Width = s * h.screenWidth;
  m_Height = s * h.k * h.screenHeight;
  std::array<float, 2> p = iniGetVector2(ini, section, "ImagePosition");
  m_Position[0] = p[0];
  m_Position[1] = p[1];
}

HudImageSymbolClass::~HudImageSymbolClass() { hudReleaseTexture(&m_Texture); }

void HudImageSymbolClass::Draw() {
  if (m_Texture == -1) return;
  float c[2];
  PixelPosition(c);
  hudDrawQuad(m_Texture, c, m_Width, m_Height, 0, 0.0f, 0.0f);
}

void HudImageSymbolClass::DrawAtWorldPosition(const PositionClass& p) {
  const PositionClass& a = g_Hud.position;
  // Subtracts before narrowing to float. Near a coordinate of 1000000 a float moves in steps of
  // 0.0625, so narrowing both positions first would make a close target jitter.
  VectorClass r{float(p.x - a.x), float(p.y - a.y), float(p.z - a.z)};
  DrawAtBodyDirection(hudToBody(r));
}

// The direction alone decides where the image goes; the ImagePosition from the ini plays no part.
// World positions arrive here after being turned into the aircraft's axes.
void HudImageSymbolClass::DrawAtBodyDirection(const VectorClass& v) {
  float c[2];
  hudProjectBody(v, c);
  hudDrawQuad(m_Texture, c, m_Width, m_Height, 0, 0.0f, 0.0f);
}

void HudFlightPathMarkerClass::Draw() { DrawAtBodyDirection(hudFlightPathDirection()); }

// ---- texts -------------------------------------------------------------------------------------

HudTextSymbolClass::HudTextSymbolClass(IniFileClass* ini, const char* section, HudTextFormatKind kind) {
  std::array<float, 2> p = iniGetVector2(ini, section, "TextPosition");
  m_Position[0] = p[0];
  m_Position[1] = p[1];
  iniReadTextAlignment(&m_Alignment, ini, section);
  // This is the starting content of the buffer that is later drawn. Subclasses that print values
  // overwrite it, so one that needs the ini text afterwards has to copy it in its constructor.
  ini->GetString(section, "Text", "", m_Text, sizeof m_Text);
  // Only the types that print a value read its format.
  if (kind != HUD_FORMAT_NONE)
    m_Format = hudReadFormat(ini, section, "TextFormat", kind == HUD_FORMAT_INT ? HUD_INT_CONVERSIONS : HUD_FLOAT_CONVERSIONS);
  m_Thousands = ini->GetBool(section, "UseThousandsSeparator", 0);
  m_ZeroLSD = ini->GetBool(section, "ZeroLSD", 0);
  char unit[HUD_TEXT_SIZE];
  ini->GetString(section, "DisplayUnit", "", unit, sizeof unit);
  m_Factor = ini->GetFloat(section, "DisplayDigit", 1.0f) * unitGetFactor(unit);
}

HudTextSymbolClass::~HudTextSymbolClass() { strFree(&m_Format); }

// Leaves the result in m_Text, where DrawText picks it up, so a Draw must call this first and
// DrawText second.
void HudTextSymbolClass::FormatValue(float value) {
  hudFormatValue(value, m_Thousands, m_ZeroLSD, m_Factor, m_Format, m_Text, sizeof m_Text);
}

void HudTextSymbolClass::DrawText() {
  GFXInterface* gfx = g_Avn.gfx;
  // Returns before gfxBeginText, so the begin and end calls stay paired.
  if (strIsEmpty(m_Text) || !gfx) return;
  float at[2];
  hudPositionFraction(m_Position, at);
  gfx->gfxBeginText();
  gfx->gfxDrawText(m_Text, at[0], at[1], 0, m_Alignment);
  gfx->gfxEndText();
}

float HudValueTextClass::Value() const {
  const HudStateClass& s = g_Hud;
  switch (m_Type) {
    case HUD_AIRSPEED_TEXT: return s.info->GetValue(HUD_VALUE_AIRSPEED);
    case HUD_ALTITUDE_TEXT: return s.info->GetValue(HUD_VALUE_ALTITUDE);
    case HUD_ALPHA_TEXT: return s.alpha;
    // Pitch less alpha: a pitch of 10 degrees with an alpha of 4 gives a path of 6. Both angles
    // are returned as stored, and a change of unit is left to m_Factor in FormatValue.
    case HUD_FLIGHT_PATH_TEXT: return s.angles.x - s.alpha;
    case HUD_CURRENT_G_TEXT: return s.info->GetValue(HUD_VALUE_LOAD_FACTOR);
    case HUD_MAX_G_TEXT: return s.maxG;
    case HUD_MACH_TEXT: return s.info->GetValue(HUD_VALUE_MACH);
    case HUD_RADAR_ALT_TEXT: return s.info->GetValue(HUD_VALUE_HEIGHT);
    case HUD_WAYPOINT_RANGE_TEXT: {
      // Starts from the aircraft's own position, so the range reads 0 if the call leaves w as it
      // was.
      PositionClass w{s.position.x, s.position.y, s.position.z};
      s.orders->GetCurrentWaypointPosition(&w);
      // Horizontal distance, with the height difference left out: 3000 in x and 4000 in y gives
      // 5000.
      return float(std::hypot(w.x - s.position.x, w.y - s.position.y));
    }
    default: return 0.0f;
  }
}

void HudValueTextClass::Draw() {
  float v = Value();
  FormatValue(v);
  DrawText();
  // The largest G is that of the frames in which the G was shown.
  if (m_Type == HUD_CURRENT_G_TEXT && v > g_Hud.maxG) g_Hud.maxG = v;
}

void HudWaypointIdTextClass::Draw() {
  // The waypoint index counts from 0 but the pilot sees numbers from 1. The value is passed to
  // snprintf as an int, so the format needs an integer conversion.
  int n = g_Hud.orders->GetCurrentWaypoint() + 1;
  std::snprintf(m_Text, sizeof m_Text, !strIsEmpty(m_Format) ? m_Format : "%d", n);
  DrawText();
}

HudRadarTargetTextClass::HudRadarTargetTextClass(IniFileClass* ini, const char* section, int type)
    : HudTextSymbolClass(ini, section, HUD_FORMAT_FLOAT), m_Type(type) {
  readShortText(ini, section, "NoTargetText", "", m_NoTargetText);
}

void HudRadarTargetTextClass::Draw() {
  // The target pointers in g_Hud are used without a null test once this check passes, so
  // lockedTargetId has to be -1 whenever they are not set.
  if (g_Hud.lockedTargetId == -1) {
    if (strIsEmpty(m_NoTargetText)) return;
    strCopy(m_Text, m_NoTargetText, sizeof m_Text);
  } else {
    FormatTargetValue();
  }
  DrawText();
}

void HudRadarTargetTextClass::FormatTargetValue() {
  const HudStateClass& s = g_Hud;
  AVNInterface* avn = s.avionics;
  switch (m_Type) {
    // Without avionics the range prints as -1 and the closure rate below as 0, so a locked target
    // still gets a text.
    case HUD_RADAR_RANGE_TEXT: FormatValue(avn ? avn->avnGetTargetRange() : -1.0f); break;
    case HUD_RADAR_TARGET_BEARING_TEXT: {
      PositionClass t{};
      s.targetMotion->GetPosition(&t);
      // x comes first in atan2, so 0 lies along +y and the angle grows towards +x. A target at x
      // -100, y 0 gives -90, which wraps to 270. The own heading is not subtracted, so this is a
      // map bearing and not one relative to the nose.
      float bearing = float(std::atan2(t.x - s.position.x, t.y - s.position.y)) * kToDegrees;
      FormatValue(hudWrapDegrees(bearing));
      break;
    }
    case HUD_RADAR_TARGET_TAS_TEXT: FormatValue(s.targetInfo->GetSpeed()); break;
    case HUD_RADAR_TARGET_HEADING_TEXT: FormatValue(s.targetInfo->GetHeading() * kToDegrees); break;
    case HUD_RADAR_TARGET_VC_TEXT: FormatValue(avn ? avn->avnGetClosureRate() : 0.0f); break;
    case HUD_RADAR_TARGET_ALT_TEXT: FormatValue(s.targetInfo->GetValue(HUD_VALUE_ALTITUDE)); break;
    default: break;
  }
}

HudAspectTextClass::HudAspectTextClass(IniFileClass* ini, const char* section)
    : HudRadarTargetTextClass(ini, section, HUD_RADAR_TARGET_ASPECT_TEXT) {
  readShortText(ini, section, "HeadText", "", m_HeadText);
  readShortText(ini, section, "TailText", "", m_TailText);
  readShortText(ini, section, "LeftText", "", m_LeftText);
  readShortText(ini, section, "RightText", "", m_RightText);
}

// 0 straight behind the target, near -180 or 180 ahead of it; positive on its left.
void HudAspectTextClass::FormatTargetValue() {
  VectorClass b = hudOwnFromTarget();
  // Own position seen from the target, turned by 180 so that 0 means behind it. At x -1, y -1 the
  // angle is -135, wraps to 225 and leaves 45, printed as 45 followed by LeftText.
  float a = hudWrapDegrees(std::atan2(b.x, b.y) * kToDegrees) - 180.0f;
  if (a > -0.5f && a < 0.5f && !strIsEmpty(m_TailText)) {
    strCopy(m_Text, m_TailText, sizeof m_Text);
    return;
  }
  // The head zone is 4.5 degrees each side, much wider than the half degree for the tail. If the
  // matching text is empty, both cases fall through to the number.
  if ((a < -175.5f || a > 175.5f) && !strIsEmpty(m_HeadText)) {
    strCopy(m_Text, m_HeadText, sizeof m_Text);
    return;
  }
  // Rounded before formatting, so 45.6 prints as 46 whatever precision the format asks for. It is
  // then passed as a double because the format was read for float conversions.
  int n = int(std::lround(std::fabs(a)));
  if (m_Format)
    std::snprintf(m_Text, sizeof m_Text, m_Format, double(n));
  else
    std::snprintf(m_Text, sizeof m_Text, "%d", n);
  // The side comes from the unrounded angle: with no TailText, -0.4 prints as 0 followed by
  // RightText.
  strAppend(m_Text, a >= 0.0f ? m_LeftText : m_RightText, sizeof m_Text);
}

HudSelectedWeaponTextClass::HudSelectedWeaponTextClass(IniFileClass* ini, const char* section)
    : HudTextSymbolClass(ini, section, HUD_FORMAT_NONE) {
  // Saves the ini's Text before Draw starts to overwrite m_Text with the chosen weapon's text.
  strCopy(m_Fallback, m_Text, sizeof m_Fallback);
  // keys[i] fills m_Texts[i], so this order must match the index constants that Draw uses; a
  // swapped pair would show the wrong weapon's text.
  static const char* const keys[COUNT] = {"NoWeaponText", "HeatText", "RadarText", "GunText", "BombText",
                                          "RocketText",   "LaserText", "EOText",  "ARMText"};
  for (int i = 0; i < COUNT; ++i) readShortText(ini, section, keys[i], "", m_Texts[i]);
}

void HudSelectedWeaponTextClass::Draw() {
  const char* chosen = m_Fallback;
  switch (g_Hud.weaponClass) {
    case HUD_WEAPON_NONE: chosen = m_Texts[NONE]; break;
    case HUD_WEAPON_GUN: chosen = m_Texts[GUN]; break;
    case HUD_WEAPON_HEAT: chosen = m_Texts[HEAT]; break;
    case HUD_WEAPON_RADAR: chosen = m_Texts[RADAR]; break;
    case HUD_WEAPON_BOMB: chosen = m_Texts[BOMB]; break;
    case HUD_WEAPON_GUIDED: {
      int g = g_Hud.guidanceKind;
      // Guidance kinds other than 4, 5 and 6 have no text of their own and show the general Text.
      chosen = g == 5 || g == 6 ? m_Texts[EO] : g == 4 ? m_Texts[LASER] : m_Fallback;
      break;
    }
    case HUD_WEAPON_ARM: chosen = m_Texts[ARM]; break;
    case HUD_WEAPON_ROCKET: chosen = m_Texts[ROCKET]; break;
    case HUD_WEAPON_LASER: chosen = m_Texts[LASER]; break;
    default: break;
  }
  // A weapon whose key is missing from the ini also shows the general Text, "no weapon" included.
  // If that is empty too, nothing is drawn.
  if (strIsEmpty(chosen)) chosen = m_Fallback;
  if (strIsEmpty(chosen)) return;
  strCopy(m_Text, chosen, HUD_SHORT_TEXT_SIZE);
  DrawText();
}

HudMasterArmTextClass::HudMasterArmTextClass(IniFileClass* ini, const char* section)
    : HudTextSymbolClass(ini, section, HUD_FORMAT_NONE) {
  // The base constructor has already read Text into m_Text, so an ini without OnText shows Text
  // while the arm switch is on.
  readShortText(ini, section, "OnText", m_Text, m_OnText);
  readShortText(ini, section, "OffText", "", m_OffText);
}

void HudMasterArmTextClass::Draw() {
  if (g_Hud.info->GetState(HUD_STATE_MASTER_ARM) != 0) {
    strCopy(m_Text, m_OnText, sizeof m_Text);
  } else {
    // An empty OffText means the symbol disappears when the switch is off. Returning here matters,
    // because m_Text may still hold OnText from an earlier frame.
    if (strIsEmpty(m_OffText)) return;
    strCopy(m_Text, m_OffText, sizeof m_Text);
  }
  DrawText();
}
