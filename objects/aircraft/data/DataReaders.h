// The readers of the aircraft data file: the type as a whole, its components and every system
// type, the three whole-aircraft sections, the AI sections and the sounds. Each reads its
// section over the defaults its Part gives; numbers that are not finite take their defaults.
#pragma once
#include <cstdint>

#include "AircraftType.h"
#include "DataReading.h"

class IniFileClass;

// ---- the type and its components ------------------------------------------------------------
// 1 when the file names at least one component section; the record is then filled.
int acftReadAircraftData(IniFileClass& ini, AircraftTypeClass* type);
void acftReadComponent(AcftReadContext& c, const char* section, AircraftComponentDataClass* component);
// The type's combat rating from what the reader stored.
int16_t acftComputeRating(const AircraftTypeClass* type, float emptyMass, float referenceArea);

// ---- systems ---------------------------------------------------------------------------------
// A new record of the system type read from the section (its type field set, its damage data
// not yet read); null for a type that has no record or a system that is left out.
SystemDataClass* acftReadSystemRecord(AcftReadContext& c, const char* section, int systemType);
// The system's default armour before its own "HasArmor".
float acftSystemDefaultArmor(int systemType);

// ---- the whole aircraft -------------------------------------------------------------------------
void acftReadFlightControl(const AcftReadContext& c, FlightControlDataClass* out);
// Also sets type flags 2 ("CarrierBased") and 3 ("HasRadio").
void acftReadMissionData(const AcftReadContext& c, TypeMissionDataClass* out, uint32_t* typeFlags);
void acftReadDetectSystem(const AcftReadContext& c, DetectSystemDataClass* out);

// ---- AI data -------------------------------------------------------------------------------------
extern const char* const kSkillWords[ACFT_SKILL_LEVELS];
extern const char* const kAttackProfileSections[ACFT_ATTACK_PROFILES];
// Zeros and the built-in defaults.
void acftSetBuiltInAIDefaults(AIDataClass* ai, DogfightDataClass* dogfight, AttackProfileDataClass* attack);
// Each over the given defaults; "MaxAlpha" defaults to cleanMaxAlpha, the all-high-lift angle
// is fullMaxAlpha (radians).
void acftReadAIData(const AcftReadContext& c, AIDataClass* out, const AIDataClass& defaults, float cleanMaxAlpha,
                    float fullMaxAlpha);
void acftReadDogfightData(const AcftReadContext& c, DogfightDataClass* out, const DogfightDataClass* defaults);
void acftReadAttackProfiles(const AcftReadContext& c, AttackProfileDataClass* out,
                            const AttackProfileDataClass* defaults);
// 0..4, -1 for an empty or other word.
int acftReadSkillWord(const AcftReadContext& c, const char* section, const char* key);

// ---- sounds -------------------------------------------------------------------------------------
// The fifteen names and the engine sound position; ids -1, range 0.
void acftReadSoundNames(const AcftReadContext& c, AircraftSoundDataClass* out, const char* section);
void acftReadWindSound(const AcftReadContext& c, WindSoundDataClass* out, const char* section);
