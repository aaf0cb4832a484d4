// The key readers every aircraft data reader shares: numbers that must be finite, body
// positions, angles, words and word lists, control names, and the one refusal message that
// names the file, the section and the key.
#pragma once
#include <cstdint>

#include "VectorClass.h"

constexpr float ACFT_DEGREE = 0.017453292f;  // radians per degree

class IniFileClass;
struct AircraftTypeClass;

// What a reader of one file needs: the file, the type being read (null for the list file) and
// the type's centre of gravity and reference dimensions.
struct AcftReadContext {
  IniFileClass* ini = nullptr;
  AircraftTypeClass* type = nullptr;
  VectorClass cg = {0, 0, 0};      // model axes
  float area = 0, span = 0, chord = 0;  // S, b, c
  float emptyMass = 1;
  float defaultArmor = 0;
};

// "Jetbody: <file> [<section>] <key>: <what>".
void acftRefuse(const AcftReadContext& c, const char* section, const char* key, const char* what);

// A value that is not finite takes the default (with a refusal).
float acftReadFloat(const AcftReadContext& c, const char* section, const char* key, float def);
// A value worked out from a key (its square, a power of it) that is not finite: refused by the
// key's name, and false so that the caller keeps its default.
bool acftFiniteResult(const AcftReadContext& c, const char* section, const char* key, float result);
// Degrees in the file, radians back; the default is in radians.
float acftReadDegrees(const AcftReadContext& c, const char* section, const char* key, float defRadians);
// x, y, z; a part that is not finite reads 0.
VectorClass acftReadVector(const AcftReadContext& c, const char* section, const char* key);
// A model position made relative to the centre of gravity.
VectorClass acftReadBodyPosition(const AcftReadContext& c, const char* section, const char* key);
// heading, pitch, roll in degrees; back as (pitch, heading, roll) in radians.
VectorClass acftReadAngles(const AcftReadContext& c, const char* section, const char* key);
// (cos p sin h, cos p cos h, sin p).
VectorClass acftDirectionOfAngles(const VectorClass& angles);
int acftReadInt(const AcftReadContext& c, const char* section, const char* key, int def);
int16_t acftReadShort(const AcftReadContext& c, const char* section, const char* key, int def);
int acftReadBool(const AcftReadContext& c, const char* section, const char* key, int def);
// The text cut to size - 1 characters.
void acftReadText(const AcftReadContext& c, const char* section, const char* key, const char* def, char* out,
                  int size);

// The index of the word among count words (without regard to case); def for an empty or
// unknown word.
int acftReadWord(const AcftReadContext& c, const char* section, const char* key, const char* const* words,
                 int count, int def);
// A comma list: each trimmed word sets the bit of its index; unknown words add nothing.
uint32_t acftReadWordMask(const AcftReadContext& c, const char* section, const char* key,
                          const char* const* words, int count);
// The position of the named control in the module's player control list, -1 when none.
int acftReadControlIndex(const AcftReadContext& c, const char* section, const char* key, const char* def);

// A positive time or length the readers divide by: at or below 0 (or not finite) it takes
// the default, with a refusal.
float acftReadPositive(const AcftReadContext& c, const char* section, const char* key, float def);
