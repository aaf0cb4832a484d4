// What a cockpit data file holds beyond its seat views: each instrument's type and model nodes,
// each seat's gunsight and the ids the weapon-type display shows; and the graphics of the
// player's type, loaded when it is bound and given back when it is unbound.
#pragma once
#include <cstdint>

#include "interfaces/aircraft.h"

class IniFileClass;
struct AircraftCockpitDataClass;
struct InstrumentItemClass;

constexpr int CKP_INSTRUMENT_TYPE_COUNT = 92;
extern const char* const kInstrumentTypeNames[CKP_INSTRUMENT_TYPE_COUNT];

// The instrument types the reader and the graphics load treat apart.
enum CockpitInstrumentType : int {
  CKP_PRESSURE_ALTIMETER_1 = 7,
  CKP_PRESSURE_ALTIMETER_2 = 8,
  CKP_PRESSURE_ALTIMETER_3 = 9,
  CKP_LOW_ALT_WARNING_LIGHT = 11,
  CKP_ANGLE_OF_ATTACK_INDEXER = 15,
  CKP_ATTITUDE_DIRECTOR_INDICATOR = 16,
  CKP_RADAR_SCOPE = 68,
  CKP_RWR = 69,
  CKP_TV_SCOPE = 70,
  CKP_MOVING_MAP = 71,
  CKP_HUD = 77,
  CKP_REFLECTION = 78,
  CKP_MIRROR = 79,
};
// A bound moving map is driven directly, not through the movement driver.
constexpr int CKP_MOVEMENT_MOVING_MAP = 16;

// Index among the type names without regard to case, -1 for none.
int ckpFindInstrumentType(const char* name);

constexpr int CKP_NODE_COUNT = 8;
struct CockpitInstrumentClass {
  int type;                   // -1: unknown, never driven
  int nodes[CKP_NODE_COUNT];  // -1 for none
  float scale;                // the value unit factor (over "Scale" for counters); the ADI: 1 or -1
  int madeTexture;            // a map texture or render target the graphics load made, -1
  int dataMovement;           // a bound moving map's movement as the file gave it
};

// Gunsight flags.
constexpr uint32_t GUNSIGHT_PRESENT = 0x1;
constexpr uint32_t GUNSIGHT_COMPUTED_IMAGE = 0x2;
constexpr uint32_t GUNSIGHT_FIXED = 0x4;
constexpr uint32_t GUNSIGHT_HIDE_ROLL_TABS_AG = 0x8;
constexpr uint32_t GUNSIGHT_LEAD_COMPUTING = 0x20;
constexpr uint32_t GUNSIGHT_RANGE_BAR_GUN = 0x40;
constexpr uint32_t GUNSIGHT_RANGE_BAR_WEAPON = 0x80;
constexpr uint32_t GUNSIGHT_WEAPON_RANGE_CENTRED = 0x100;
constexpr uint32_t GUNSIGHT_HEADING_SCALE = 0x200;
constexpr uint32_t GUNSIGHT_HEADING_SCALE_RANGE = 0x400;
constexpr uint32_t GUNSIGHT_SWITCH_RANGE = 0x800;

// The seven images of GunsightDataClass (interfaces/aircraft.h), in this order.
enum GunsightImage : int {
  GUNSIGHT_IMAGE_MAIN, GUNSIGHT_IMAGE_AG, GUNSIGHT_IMAGE_FIXED, GUNSIGHT_IMAGE_COMPUTED,
  GUNSIGHT_IMAGE_ROLL_TABS, GUNSIGHT_IMAGE_RANGE_BAR, GUNSIGHT_IMAGE_HEADING_SCALE
};

struct WeaponTypeIdClass {
  char name[64];
  int id;
};

struct CockpitSeatFileData {
  CockpitInstrumentClass* instruments;  // as many as the seat view's instrument items
  int instrumentCount;
  GunsightDataClass gunsight;
};

struct CockpitFileData {
  char* directory;  // made current before the graphics load; null for none
  CockpitSeatFileData* seats;  // as many as the cockpit data's seat views
  int seatCount;
  WeaponTypeIdClass* weaponTypeIds;
  int weaponTypeIdCount;
};

// The whole file: the seat views (each with its instruments), the gunsights and the weapon type
// ids. Nonzero when at least one seat was read. What an earlier read left is freed first.
int ckpReadCockpitData(IniFileClass& ini, AircraftCockpitDataClass* out);
void ckpFreeCockpitData(AircraftCockpitDataClass* cockpit);
// The part beyond the seat views alone (the seat reader frees it with the seats).
void ckpFreeCockpitFile(CockpitFileData** file);
// Steps of the reader.
void ckpReadInstrument(IniFileClass& ini, const char* section, InstrumentItemClass* item,
                       CockpitInstrumentClass* instrument);
void ckpReadGunsight(IniFileClass& ini, const char* seatSection, GunsightDataClass* out);

// The graphics of the bound type: models, nodes, instrument textures and gunsight images, from
// the folder named. The release gives back everything the load made, once.
void ckpLoadCockpitGraphics(AircraftCockpitDataClass* cockpit, const char* folder);
void ckpReleaseCockpitGraphics(AircraftCockpitDataClass* cockpit);
// 1 when the last load made the mirror's render target.
int ckpIsMirrorPresent();
