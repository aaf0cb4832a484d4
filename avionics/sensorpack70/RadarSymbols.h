// The radar display's scripted symbols: each mode section lists symbol sections, and each of
// those picks one of 30 kinds by its "SymbolType". A symbol reads its keys once and draws
// itself every frame from the radar state and the owner's selected weapon.
#pragma once
#include <cstdint>

class AvionicsClass;
class BaseObjectClass;
class IniFileClass;
class ObjectInfoClass;
class ObjectMotionClass;
class RadarModeClass;

enum RadarSymbolKind : int {
  SYMBOL_HORIZON_LINE = 0,
  SYMBOL_ELEVATION_CARET = 1,
  SYMBOL_AZIMUTH_CARET = 2,
  SYMBOL_IMAGE = 3,
  SYMBOL_TEXT = 4,
  SYMBOL_RANGE_SCALE_TEXT = 5,
  SYMBOL_TAS_TEXT = 6,
  SYMBOL_WAYPOINT_RANGE_TEXT = 7,
  SYMBOL_WAYPOINT_BEARING_TEXT = 8,
  SYMBOL_ACQUISITION_SYMBOL = 9,
  SYMBOL_TARGET_RANGE_CARET = 10,
  SYMBOL_TARGET_RANGE_TEXT = 11,
  SYMBOL_TARGET_BEARING_TEXT = 12,
  SYMBOL_TARGET_TAS_TEXT = 13,
  SYMBOL_TARGET_ASPECT_TEXT = 14,
  SYMBOL_TARGET_HEADING_TEXT = 15,
  SYMBOL_TARGET_VC_TEXT = 16,
  SYMBOL_TARGET_ALT_TEXT = 17,
  SYMBOL_MISSILE_TOF_TEXT = 18,
  SYMBOL_MISSILE_SHOOT_CUE = 19,
  SYMBOL_JAM_CONDITION_TEXT = 20,
  SYMBOL_TARGET_SYMBOL = 21,
  SYMBOL_LOCKED_TARGET_SYMBOL = 22,
  SYMBOL_RMIN_CARET = 23,
  SYMBOL_RMAX_CARET = 24,
  SYMBOL_AIM_DOT = 25,
  SYMBOL_ASE_CIRCLE = 26,
  SYMBOL_BREAK_X = 27,
  SYMBOL_MIN_SCAN_ALT = 28,
  SYMBOL_MAX_SCAN_ALT = 29,
  RADAR_SYMBOL_KINDS = 30,
};
constexpr int RADAR_MAX_SYMBOLS = 64;
extern const char* const kRadarSymbolNames[RADAR_SYMBOL_KINDS];

// RadarSymbolClass::m_Flags.
enum RadarSymbolFlags : uint32_t {
  SYMBOL_X_FROM_TARGET = 0x1,      // the designated contact's azimuth
  SYMBOL_X_FROM_AZIMUTH = 0x2,     // the antenna's azimuth
  SYMBOL_Y_FROM_TARGET = 0x4,      // the designated contact's range
  SYMBOL_Y_FROM_RANGE = 0x8,       // the target range
  SYMBOL_Y_FROM_ELEVATION = 0x10,  // the display elevation
  SYMBOL_ROTATED = 0x20,
  SYMBOL_ONLY_TENS = 0x40,
  SYMBOL_ONLY_HUNDREDS = 0x80,
  SYMBOL_ONLY_THOUSANDS = 0x100,
  SYMBOL_THOUSANDS_SEPARATOR = 0x200,
};

// What every symbol of one frame reads besides the radar: the owner's selected weapon (its
// guidance kind, 10 infrared to 13 active radar, and its ranges in metres), the locked target
// and the record whose symbols are drawn.
struct RadarSymbolFrame {
  const RadarModeClass* mode;
  int guidanceKind;
  float minRange, maxRange;
  BaseObjectClass* target;  // null without a locked target
  ObjectInfoClass* targetInfo;
  ObjectMotionClass* targetMotion;
  float targetRange;  // metres; 0 without a target
  float ownRoll;

  int RadarMissile() const { return guidanceKind >= 10 && guidanceKind <= 13; }
};

class RadarSymbolClass {
 public:
  explicit RadarSymbolClass(int kind) : m_Kind(kind) {}
  virtual ~RadarSymbolClass() = default;
  // The keys of the symbol's section; mode is the record being read.
  virtual void Read(IniFileClass* ini, const char* section, RadarModeClass* mode);
  virtual void Draw(const AvionicsClass& radar, const RadarSymbolFrame& frame) = 0;
  // The current position from the placement flags.
  void Place(const AvionicsClass& radar, const RadarSymbolFrame& frame);

  int m_Kind;
  uint32_t m_Flags = 0;
  float m_Position[2] = {0.0f, 0.0f};    // this frame
  float m_Configured[2] = {0.0f, 0.0f};  // "Position"
};

// The kind of a section's "SymbolType" (any case), -1 for an empty or unknown name.
int radarSymbolTypeFromName(IniFileClass* ini, const char* section);
// The symbol of the section, read; null for no kind, JAM_CONDITION_TEXT or no memory.
RadarSymbolClass* radarCreateSymbol(IniFileClass* ini, const char* section, RadarModeClass* mode);
// The symbols of a mode section: consecutive "Symbol[%02d]" keys, at most 64.
void radarReadSymbols(IniFileClass* ini, const char* section, RadarModeClass* mode);
