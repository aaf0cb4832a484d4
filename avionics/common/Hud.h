// The head-up display of an avionics module: the symbol lists of the three HUD modes read from
// the avionics data file, the state every symbol reads (set by the load and by each frame), the
// frame pass that fades, offsets, clips and draws the list of the aircraft's HUD mode, and the
// drawing and formatting steps the symbols share. One HUD per module, for the attached aircraft.
//
// HUD units: a symbol position is an offset from the boresight; x x sx and y x sy make it a
// screen fraction, and times the screen width or height pixels (both also times the zoom).
// Sizes are fractions of the screen width. y grows downwards.
#pragma once
#include <cstdint>

#include "AvionicsServices.h"
#include "List.h"
#include "MatrixClass.h"
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/gfx.h"

class AVNInterface;
class GunroundTypeListClass;
class IniFileClass;
struct GunTypeRecord;
struct GunsightDataClass;

constexpr int HUD_SYMBOL_TYPE_COUNT = 42;
constexpr int HUD_TEXT_SIZE = 260;
constexpr int HUD_SHORT_TEXT_SIZE = 32;

enum HudSymbolType : int {
  HUD_IMAGE = 0,
  HUD_TEXT = 1,
  HUD_BORESIGHT_CROSS = 2,
  HUD_FLIGHTPATH_MARKER = 3,
  HUD_ATTITUDE_BARS = 4,
  HUD_HEADING_SCALE = 5,
  HUD_AIRSPEED_SCALE = 6,
  HUD_ALTITUDE_SCALE = 7,
  HUD_VERTICAL_VELOCITY_SCALE = 8,
  HUD_AIRSPEED_TEXT = 9,
  HUD_ALTITUDE_TEXT = 10,
  HUD_ALPHA_TEXT = 11,
  HUD_FLIGHT_PATH_TEXT = 12,
  HUD_CURRENT_G_TEXT = 13,
  HUD_MAX_G_TEXT = 14,
  HUD_MODE_TEXT = 15,
  HUD_MACH_TEXT = 16,
  HUD_RADAR_ALT_TEXT = 17,
  HUD_ALT_LOW_TEXT = 18,
  HUD_ROLL_INDICATOR = 19,
  HUD_STEERING_CUE = 20,       // no symbol is made
  HUD_STEERPOINT_SYMBOL = 21,  // no symbol is made
  HUD_LCOS = 22,
  HUD_CCIP = 23,
  HUD_TD_RADAR = 24,
  HUD_TD_HEAT = 25,
  HUD_TD_LASER = 26,
  HUD_TD_EO = 27,
  HUD_WAYPOINT_ID_TEXT = 28,
  HUD_WAYPOINT_RANGE_TEXT = 29,
  HUD_ASE_RADAR = 30,
  HUD_ASE_HEAT = 31,
  HUD_RADAR_RANGE_TEXT = 32,
  HUD_RADAR_TARGET_BEARING_TEXT = 33,
  HUD_RADAR_TARGET_TAS_TEXT = 34,
  HUD_RADAR_TARGET_ASPECT_TEXT = 35,
  HUD_RADAR_TARGET_HEADING_TEXT = 36,
  HUD_RADAR_TARGET_VC_TEXT = 37,
  HUD_RADAR_TARGET_ALT_TEXT = 38,
  HUD_RADAR_RANGE_SCALE = 39,
  HUD_SELECTED_WEAPON_TEXT = 40,
  HUD_MASTER_ARM_TEXT = 41,
};

// The aircraft's ObjectInfoClass ids the HUD reads (the selected store's object is
// ACFT_ITEM_SELECTED_STORE).
enum HudInfoId : int {
  HUD_VALUE_ALTITUDE = 0,
  HUD_VALUE_HEIGHT = 1,
  HUD_VALUE_MACH = 2,
  HUD_VALUE_AIRSPEED = 3,
  HUD_VALUE_ALPHA = 18,
  HUD_VALUE_SIDESLIP = 19,
  HUD_VALUE_LOAD_FACTOR = 20,
  HUD_STATE_GUIDANCE = 37,       // seeker kind of the selected store, -1 none
  HUD_STATE_HEAT_TARGET = 39,    // the heat seeker's target id, -1 none
  HUD_STATE_WEAPON_CLASS = 41,
  HUD_STATE_LASER_DESIGNATOR = 51,
  HUD_STATE_HUD_MODE = 54,       // 1 air-to-air, 2 air-to-ground, else navigation
  HUD_STATE_MASTER_ARM = 63,
  HUD_ITEM_GUNSIGHT = 64,        // GunsightDataClass
  HUD_ITEM_GUN = 65,             // GunTypeRecord of the aircraft's gun
};

// The weapon classes of HUD_STATE_WEAPON_CLASS.
enum HudWeaponClass : int {
  HUD_WEAPON_NONE = 0,
  HUD_WEAPON_GUN = 1,
  HUD_WEAPON_HEAT = 2,
  HUD_WEAPON_RADAR = 3,
  HUD_WEAPON_BOMB = 4,
  HUD_WEAPON_GUIDED = 5,
  HUD_WEAPON_ARM = 6,
  HUD_WEAPON_ROCKET = 7,
  HUD_WEAPON_LASER = 8,
};

// What every symbol reads. The screen and the factors come from the last load; the rest from
// the frame being drawn.
struct HudStateClass {
  AvionicsObjectRef owner;  // the attached aircraft
  // This frame's aircraft and its interfaces (null outside a frame).
  BaseObjectClass* aircraft;
  ObjectInfoClass* info;
  ObjectMotionClass* motion;
  ObjectOrdersClass* orders;
  const GunsightDataClass* gunsight;  // asked until the aircraft gives one
  const GunTypeRecord* gun;
  CameraClass* camera;   // the current camera at load time
  CameraParams* params;  // its record
  float screenWidth = 1.0f, screenHeight = 1.0f;  // pixels, right - left and bottom - top at load time
  float sx = 1.0f, sy = 1.0f, k = 1.0f;            // HUD units to fractions; the aspect factor
  float zoom = 1.0f;                               // the camera's level-of-detail factor this frame
  float xScale, yScale;             // pixels per HUD unit, zoomed
  float inverseXScale, inverseYScale;  // HUD units per pixel, not zoomed
  float boresightPixel[2];
  float boresightFraction[2];
  ColorRGBA baseColour, colour;  // as read; this frame's (alpha faded)
  ColorVertex quad[4];           // the one vertex block every quad is written into
  PositionClass position;
  MatrixClass orientation;  // rows right, forward, up
  VectorClass angles;       // pitch, heading, roll
  MatrixClass cameraOrientation;
  int guidanceKind, weaponClass;
  float alpha, sideslip;  // radians
  float gunBoresight, rocketBoresight;  // radians above the nose
  GunroundTypeListClass* bulletTypes;
  // The radar lock of this frame: -1 and nulls without one.
  int lockedTargetId = -1;
  BaseObjectClass* lockedTarget;
  ObjectMotionClass* targetMotion;
  ObjectInfoClass* targetInfo;
  PositionClass targetPosition;
  float maxG;  // largest load factor shown since the load
  int ccipPresent, solutionActive, impactValid;
  VectorClass impactDirection;  // unit world direction to the aim or impact point
  AVNInterface* avionics;       // the radar's queries; null while no data is loaded
  int avionicsOption;           // Options.ini GameplayOptions Avionics
};
extern HudStateClass g_Hud;

class HudSymbolClass {
 public:
  virtual ~HudSymbolClass() = default;
  virtual void Draw() = 0;
  // Runs instead of Draw while the HUD rectangle is out of view.
  virtual void Update() = 0;
  // 0 when the section's values cannot be drawn; the symbol is then not made.
  virtual int IsUsable() const { return 1; }
};

class HudClass {
 public:
  HudClass() = default;
  ~HudClass();
  HudClass(const HudClass&) = delete;
  HudClass& operator=(const HudClass&) = delete;

  // A second load without an unload adds to the lists.
  void Load(IniFileClass* ini);
  void Unload();
  // Null detaches.
  void Attach(BaseObjectClass* aircraft);
  void Update() {}
  // Once per rendered frame, inside the scene.
  void Draw();
  // The avionics whose radar the symbols ask (null none) and the Avionics option.
  void SetAvionics(AVNInterface* avionics, int option);

  int HasCcipSymbol() const { return g_Hud.ccipPresent; }
  int IsCcipValid() const { return g_Hud.solutionActive; }
  // 1 and the unit direction while the last draw found an impact point; else 0, out untouched.
  int GetCcipImpactPoint(VectorClass* out) const;

  // The list of a mode value (1 air-to-air, 2 air-to-ground, else navigation).
  ListClass* ListOfMode(int mode);

  ListClass m_NavSymbols, m_AGSymbols, m_AASymbols;
  int m_Font = -1;
  int32_t m_Viewport[4] = {0, 0, 0, 0};  // left, top, right, bottom pixels
  float m_BoresightOffset[2] = {0.0f, 0.0f};
  // Of the last draw: the camera viewport of the pass, 1 drawn, 0 updated only, -1 skipped.
  int32_t m_DrawnViewport[4] = {0, 0, 0, 0};
  int m_LastPass = -1;
  ListClass* m_LastList = nullptr;

 private:
  int BindFrame();
  void ReadLockedTarget();
  void LoadList(IniFileClass* ini, const char* section, ListClass* list);
  static void FreeList(ListClass* list);
};

// ---- what the symbols share ------------------------------------------------------------------

// 0..41, or -1 when SymbolType is empty or no type's name.
int hudSymbolTypeFromName(IniFileClass* ini, const char* section);
// Null for types 20 and 21, a type out of range, a section whose values cannot be drawn, or no
// memory.
HudSymbolClass* hudCreateSymbol(IniFileClass* ini, const char* section, int type);
// The type table's name, null out of range.
const char* hudSymbolTypeName(int type);

// A pattern from the data as printf gets it: exactly one conversion of the kinds (shell's
// strCountConversions), else a debug message naming the section and key and null. The copy is
// the caller's (strFree).
char* hudReadFormat(IniFileClass* ini, const char* section, const char* key, const char* kinds);
constexpr const char* HUD_FLOAT_CONVERSIONS = "feEgGF";
constexpr const char* HUD_INT_CONVERSIONS = "di";

// Pixel points: x, y. Each quad is its own batch through the one vertex block.
void hudDrawQuad(int texture, const float* centre, float width, float height, int emissive, float uOffset,
                 float vOffset);
void hudDrawRotatedQuad(int texture, const float* centre, float width, float height, float angle, float vTop,
                        float vBottom);
void hudDrawBand(int texture, const float* a, const float* b, float width, float vA, float vB);
// value / factor (undivided for a factor at or below 0), printed with the format or "%.0f";
// with thousands a value above 1000 prints as "12,345" (the last digit 0 with zeroLSD).
void hudFormatValue(float value, int thousands, int zeroLSD, float factor, const char* format, char* out, int size);
// A direction in the aircraft's axes onto the screen, pixels; one that does not point ahead
// is not divided by its depth.
void hudProjectBody(const VectorClass& v, float* out);
// A world direction into the aircraft's axes.
VectorClass hudToBody(const VectorClass& world);
// A symbol position in HUD units onto the screen, pixels and fractions.
void hudPositionPixel(const float* position, float* out);
void hudPositionFraction(const float* position, float* out);
// The gun line (or rocket line) of this frame: the nose raised by the boresight angle.
VectorClass hudBoresightLine(float angle);
// Where the velocity vector points, aircraft axes, from this frame's angle of attack and sideslip.
VectorClass hudFlightPathDirection();
// The own aircraft seen from the locked target, in the target's axes.
VectorClass hudOwnFromTarget();
// Degrees into [0, 360); 0 for a value that is not finite.
float hudWrapDegrees(float degrees);

struct HudPoint2 {
  float x, y;
  // To unit length when the length exceeds 1.1920929e-7.
  void Normalize();
  // x' = x cos a - y sin a, y' = x sin a + y cos a.
  void Rotate(float angle);
};
