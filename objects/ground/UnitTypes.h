// The ground object types as the unit code holds them: the system records behind the type
// record's components, the reader of one type's data file, the texture sets of a type folder,
// and the keyword tables.
#pragma once
#include <cstdint>

#include "DamageData.h"
#include "interfaces/groundunit.h"

class IniFileClass;

constexpr float UNIT_DEGREE = 0.017453292f;  // radians per degree

extern const char* const kUnitTargetTypeNames[4];   // "", "AIR", "GROUND", "AIR_AND_GROUND"
extern const char* const kLandunitRoleNames[LANDUNIT_ROLE_COUNT];
extern const char* const kUnitRadarTypeNames[UNIT_RADAR_TYPE_COUNT];
extern const char* const kUnitSystemTypeNames[UNIT_SYSTEM_TYPE_COUNT];

// A system record: the object base's damage head and the own part of its type.
template <class Own>
struct UnitSystemRecord : SystemDataClass {
  Own own{};
};
using EngineSystemRecord = UnitSystemRecord<UnitEngineData>;
using GunSystemRecord = UnitSystemRecord<UnitGunData>;
using MissileSystemRecord = UnitSystemRecord<UnitMissileData>;
using RadarSystemRecord = UnitSystemRecord<UnitRadarData>;
using GunnerSystemRecord = UnitSystemRecord<UnitGunnerData>;
using FlightDeckSystemRecord = UnitSystemRecord<UnitFlightDeckData>;
using CatapultSystemRecord = UnitSystemRecord<UnitCatapultData>;
using CableSystemRecord = UnitSystemRecord<UnitCableData>;
// SEARCH_LIGHT and LIGHT: the damage head only.
struct LightSystemRecord : SystemDataClass {};

// The own part of a system record; null when the record is of another type.
template <class Own>
Own* unitSystemOwn(SystemDataClass* record, int type) {
  return record && record->type == type ? &static_cast<UnitSystemRecord<Own>*>(record)->own : nullptr;
}

// What a reader needs for its messages: the type and the file.
struct UnitReadContext {
  IniFileClass* ini = nullptr;
  const char* typeName = "";
};

// "Landunit: <type> <file> [<section>] <key>: <what>".
void unitRefuse(const UnitReadContext& c, const char* section, const char* key, const char* what);
// A number that is not finite takes the default, with a message.
float unitReadFloat(const UnitReadContext& c, const char* section, const char* key, float def);
// Degrees in the file, radians back; the default is in degrees too.
float unitReadDegrees(const UnitReadContext& c, const char* section, const char* key, float defDegrees);
void unitReadVector(const UnitReadContext& c, const char* section, const char* key, float out[3]);
int16_t unitReadShort(const UnitReadContext& c, const char* section, const char* key, int def);
// The index of the word without regard to case; 0 for an empty or unknown word.
int unitReadWord(const UnitReadContext& c, const char* section, const char* key, const char* const* words,
                 int count);
void unitReadText(const UnitReadContext& c, const char* section, const char* key, char* out, int size);

// Reads the object data file into a zero-filled record (names, components and their systems,
// parents, the mission, detect, weapon and movement sections, sounds). 0 when the file names
// no component: the type is refused.
int unitReadTypeData(IniFileClass& data, LandunitTypeClass* type, const char* typeName);
// Frees the components and their system records; the record may then be read again.
void unitFreeTypeData(LandunitTypeClass* type);
void unitFreeSystemRecord(SystemDataClass* record);

// With the type folder current: keeps the folder file's "TextureSet%03d" sections and the
// sub-folders' TextureSet.ini in step, drops sets whose folder is gone and adds new folders
// that describe a set; saves the folder file when anything changed. Nonzero when it changed.
int unitSyncTextureSets(IniFileClass& folderIni, const char* folder, const char* typeName);
