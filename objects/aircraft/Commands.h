// The pilot's switches and selections of one aircraft: command ids, order codes, the texts of
// the aircraft text table, and the selection state the commands change (HUD mode, ripple,
// release timing, stations and gun groups).
#pragma once
#include <cstdint>

#include "interfaces/aircraft.h"

struct WeaponTypeRecord;

// Texts of the aircraft text table ("TextFile" of Jetbody.ini), by index.
enum AircraftText : int {
  TEXT_STORE_AWAY = 1,          // one %s: the store that left (a slot the table leaves free)
  TEXT_SELECTED = 3,            // one %s: the store type or the gun summary
  TEXT_AI_TAKES = 4,
  TEXT_AI_HANDS_BACK = 5,
  TEXT_DROP_TANKS = 6,
  TEXT_JETTISON = 7,
  TEXT_GEAR_DOWN = 8,
  TEXT_GEAR_UP = 9,
  TEXT_GEAR_TOO_FAST = 10,
  TEXT_GEAR_ON_GROUND = 11,
  TEXT_AIRBRAKE_OUT = 12,
  TEXT_AIRBRAKE_IN = 13,
  TEXT_BRAKES_IN_AIR = 14,
  TEXT_BRAKES_SET = 15,
  TEXT_BRAKES_RELEASED = 16,
  TEXT_LIGHTS_FLASHING = 17,
  TEXT_LIGHTS_STEADY = 18,
  TEXT_LIGHTS_OFF = 19,
  TEXT_DOORS_OPEN = 20,
  TEXT_DOORS_CLOSED = 21,
  TEXT_FLAPS_2 = 22,
  TEXT_FLAPS_1 = 23,
  TEXT_FLAPS_DOWN = 24,         // a type with one setting
  TEXT_FLAPS_UP = 25,
  TEXT_FLAPS_TOO_FAST = 26,
  TEXT_RIPPLE_INTERVAL = 27,    // one %d: milliseconds
  TEXT_RIPPLE_QUANTITY = 28,    // one %d
  TEXT_AUTOPILOT_ON = 31,
  TEXT_AUTOPILOT_OFF = 32,
  TEXT_HUD_MODE = 33,           // + the mode
  TEXT_HOOK_DOWN = 36,
  TEXT_HOOK_UP = 37,
  TEXT_HOOK_FIXED = 38,
  TEXT_CHAFF = 39,              // one %d: chaff left
  TEXT_FLARES = 40,             // one %d: flares left
  TEXT_ECM_ON = 41,
  TEXT_ECM_OFF = 42,
  TEXT_NO_ECM = 43,
  TEXT_GUN_UNJAMMED = 45,       // one %s: the gun type
  TEXT_GUN_RELOADING = 46,      // one %s: the gun type
};

// Command ids of InputObjectClass::HandleCommand the aircraft handles itself.
enum AircraftCommand : int {
  CMD_GUN_1 = 12, CMD_GUN_2 = 13, CMD_RELEASE = 14, CMD_FLAPS_UP = 16, CMD_FLAPS_DOWN = 17, CMD_AIRBRAKE = 18,
  CMD_NEXT_AA = 19, CMD_PREV_AA = 20, CMD_NEXT_AG = 21, CMD_PREV_AG = 22, CMD_GEAR = 23, CMD_HOOK = 24,
  CMD_HUD_UP = 49, CMD_HUD_DOWN = 50, CMD_RIPPLE_QTY_UP = 51, CMD_RIPPLE_QTY_DOWN = 52, CMD_RIPPLE_INT_UP = 53,
  CMD_RIPPLE_INT_DOWN = 54, CMD_LIGHTS = 55, CMD_AI_PILOT = 56, CMD_DROP_TANKS = 57, CMD_BRAKES = 58,
  CMD_NEXT_WAYPOINT = 59, CMD_PREV_WAYPOINT = 60, CMD_BOMB_BAY = 61, CMD_JETTISON = 62, CMD_NOTHING = 63,
  CMD_GUNS_UP = 64, CMD_GUNS_DOWN = 65, CMD_CHAFF = 66, CMD_FLARES = 67, CMD_ECM = 68, CMD_AUTOPILOT = 69,
  CMD_ANIMATION_FIRST = 70, CMD_ANIMATION_LAST = 79, CMD_UNJAM = 80, CMD_RELOAD = 81, CMD_ENGINES = 82,
  CMD_REARM = 83,
};

// The weapon word's bits the commands read.
enum WeaponWordBits : uint32_t {
  WEAPON_ECM_PRESENT = 0x10000,
  WEAPON_RELOADING = 0x100000,
};

// The step flag word's bits.
enum StepFlagBits : uint32_t {
  STEP_ECM_ON = 0x01,
  STEP_FLARE = 0x02,
  STEP_CHAFF = 0x04,
  STEP_NOISE_JAMMING = 0x10,
  STEP_DECEPTIVE_JAMMING = 0x20,
};

// Store release flags of a store type (its typeFlags): the selection classes, ripple, burst.
enum StoreReleaseFlags : uint32_t {
  STORE_CLASS_AIR = 0x1,
  STORE_CLASS_GROUND = 0x2,
  STORE_RIPPLE = 0x10,
  STORE_BURST = 0x1000,
};

constexpr int ACFT_MAX_STATIONS = 32;
constexpr int ACFT_RIPPLE_ENTRIES = 16;
constexpr int ACFT_GUN_GROUPS = 30;  // groups 0..29
constexpr int ACFT_GUN_NAMES = 16;
constexpr int ACFT_GUN_SUMMARY = 260;  // characters with the terminator

// One weapon station as the selections see it; the stations of the weapon systems keep it.
struct StationSelectionClass {
  int16_t state;                   // 0 empty, 1 loaded, 2 loaded and of the selected store type
  int16_t weaponClass;             // the station weapon class
  const WeaponTypeRecord* store;   // null when none
};

struct AircraftCommandState {
  int16_t hudMode = 0;              // 0 caged, 1 air-to-air, 2 air-to-ground
  int16_t rippleQuantityIndex = 0;
  int16_t rippleIntervalIndex = 0;
  int16_t rippleCount = 0;
  float rippleTimer = 0.0f;         // s
  int32_t gunMask = -1;             // bit n selects gun group n; -1 all
  const WeaponTypeRecord* selectedStore = nullptr;
  int32_t radioTarget = 0;          // the target came from the last radio message
  int32_t radarTarget = 0;          // the target came from the radar lock
  float heldAltitude = 0.0f;        // m, the autopilot's
  uint32_t netCommand = 0;          // bit 0x1: a copy releases once from its selected station
  StationSelectionClass stations[ACFT_MAX_STATIONS] = {};
};

// The order codes the aircraft answers (AircraftOrder) are in interfaces/aircraft.h.


// What a gun tells the selections: a fixed gun, or the gun pod of a weapon station. The gun
// systems implement it.
class SelectableGunClass {
 public:
  virtual int GetGunGroup() = 0;             // 0..29 selectable
  virtual const char* GetGunTypeName() = 0;  // empty when unnamed
  virtual int IsPod() = 0;                   // a station's gun pod
  virtual int GetStationId() = 0;            // a pod's station, else -1
  virtual int IsJammed() = 0;
  virtual int AllowsUnjam() = 0;
  virtual int TryUnjam() = 0;                // 1 when freed
  virtual int GetReloadsLeft() = 0;
  virtual int GetRoundsMissing() = 0;        // below its most
  virtual void Reload() = 0;

 protected:
  ~SelectableGunClass() = default;
};

// A weapon station as the rearm command sees it.
class RearmableStationClass {
 public:
  virtual int Rearm() = 0;  // 1 when something was loaded

 protected:
  ~RearmableStationClass() = default;
};

// Text of the aircraft table shown to the player: a pattern with one %s takes the name, any
// other text is shown as it stands.
void acftTellName(int text, const char* name);

// The steps of a gun-group selection: from the current mask to the next (up) or previous
// subset of the available groups, in counting order; the same mask when nothing else fits.
int32_t acftNextGunMask(int32_t current, uint32_t available, int up);
// The summary line "name, name (xN), ..." of up to ACFT_GUN_NAMES names within
// ACFT_GUN_SUMMARY - 1 characters; answers its length.
int acftGunSummary(const char* const* names, int count, char* out, int size);
