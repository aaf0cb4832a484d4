/*
 * Turns single keys of an aircraft data file into numbers, vectors, flags and list indices.
 * Without a file in the context, a reader works from its default or from zero. Floats pass through
 * finiteOr, which reports a bad value through acftRefuse and carries on, so one bad key does not
 * stop the reading. Angles are handed on in radians and body positions relative to c.cg, so the
 * caller must set c.cg before it reads a position.
 */
#include "DataReading.h"

#include <cmath>
#include <cstring>

#include "IniFile.h"
#include "IniValues.h"
#include "PlayerControlList.h"
#include "Shell.h"
#include "Text.h"

namespace {

const char* fileOf(const AcftReadContext& c) {
  const char* path = c.ini ? c.ini->GetPath() : nullptr;
  return path && *path ? path : "(no file)";
}

float finiteOr(const AcftReadContext& c, const char* s, const char* k, float v, float def) {
  if (std::isfinite(v)) return v;
  acftRefuse(c, s, k, "not a finite number, the default is used");
  return def;
}

}  // namespace

void acftRefuse(const AcftReadContext& c, const char* section, const char* key, const char* what) {
  shellPrintf("Jetbody: %s [%s] %s: %s", fileOf(c), section ? section : "", key ? key : "", what);
}

float acftReadFloat(const AcftReadContext& c, const char* s, const char* k, float def) {
  if (!c.ini) return def;
  return finiteOr(c, s, k, c.ini->GetFloat(s, k, def), def);
}

bool acftFiniteResult(const AcftReadContext& c, const char* s, const char* k, float result) {
  if (std::isfinite(result)) return true;
  acftRefuse(c, s, k, "too large for what is worked out from it, the default is used");
  return false;
}

// A missing key returns the default untouched, without the rounding of a trip to degrees and back.
// A key of 90 gives about 1.5708.
float acftReadDegrees(const AcftReadContext& c, const char* s, const char* k, float defRadians) {
  if (!c.ini || !c.ini->KeyExists(s, k)) return defRadians;
  return acftReadFloat(c, s, k, defRadians / ACFT_DEGREE) * ACFT_DEGREE;
}

VectorClass acftReadVector(const AcftReadContext& c, const char* s, const char* k) {
  if (!c.ini) return {0, 0, 0};
  VectorClass v = iniGetVector3(c.ini, s, k);
  // Each part is checked on its own, so (1, inf, 3) becomes (1, 0, 3).
  for (float* p : {&v.x, &v.y, &v.z}) *p = finiteOr(c, s, k, *p, 0.0f);
  return v;
}

// A position that reads as 0, 0, 0 comes back as -c.cg, not as zero.
VectorClass acftReadBodyPosition(const AcftReadContext& c, const char* s, const char* k) {
  return acftReadVector(c, s, k) - c.cg;
}

VectorClass acftReadAngles(const AcftReadContext& c, const char* s, const char* k) {
  // The file writes heading, pitch, roll.
  VectorClass hpr = acftReadVector(c, s, k);
  return {hpr.y * ACFT_DEGREE, hpr.x * ACFT_DEGREE, hpr.z * ACFT_DEGREE};
}

// Angles of zero give (0, 1, 0), so y is forward; a heading of 90 degrees gives (1, 0, 0) and a
// pitch of 90 degrees (0, 0, 1).
VectorClass acftDirectionOfAngles(const VectorClass& a) {
  float p = a.x, h = a.y;
  return {std::cos(p) * std::sin(h), std::cos(p) * std::cos(h), std::sin(p)};
}

int acftReadInt(const AcftReadContext& c, const char* s, const char* k, int def) {
  return c.ini ? c.ini->GetInt(s, k, def) : def;
}

int16_t acftReadShort(const AcftReadContext& c, const char* s, const char* k, int def) {
  int v = acftReadInt(c, s, k, def);
  // Checked before the cast, which would otherwise wrap: 40000 is stored as 32767. A default
  // outside the range is held the same way.
  if (v < -32768 || v > 32767) {
    acftRefuse(c, s, k, "outside the 16-bit range, held at its end");
    v = v < 0 ? -32768 : 32767;
  }
  return static_cast<int16_t>(v);
}

int acftReadBool(const AcftReadContext& c, const char* s, const char* k, int def) {
  return c.ini ? (c.ini->GetBool(s, k, def) != 0) : (def != 0);
}

void acftReadText(const AcftReadContext& c, const char* s, const char* k, const char* def, char* out, int size) {
  if (!c.ini) {
    strCopy(out, def, size);
    return;
  }
  c.ini->GetString(s, k, def ? def : "", out, size);
}

int acftReadWord(const AcftReadContext& c, const char* s, const char* k, const char* const* words, int count,
                 int def) {
  char text[INI_VALUE_SIZE];
  acftReadText(c, s, k, "", text, sizeof text);
  strTrim(text);
  if (!text[0]) return def;
  for (int i = 0; i < count; ++i)
    if (strEqual(text, words[i], 0)) return i;
  return def;
}

uint32_t acftReadWordMask(const AcftReadContext& c, const char* s, const char* k, const char* const* words,
                          int count) {
  char text[INI_VALUE_SIZE];
  acftReadText(c, s, k, "", text, sizeof text);
  // The text is cut in place at its commas. With the words A, B, C the value "c, a" sets bits 2
  // and 0, which gives 5.
  uint32_t mask = 0;
  char* piece = text;
  while (piece) {
    char* comma = std::strchr(piece, ',');
    if (comma) *comma = '\0';
    strTrim(piece);
    // The limit of 32 keeps the shift within the width of the mask.
    for (int i = 0; i < count && i < 32; ++i)
      if (piece[0] && strEqual(piece, words[i], 0)) {
        mask |= 1u << i;
        break;
      }
    piece = comma ? comma + 1 : nullptr;
  }
  return mask;
}

int acftReadControlIndex(const AcftReadContext& c, const char* s, const char* k, const char* def) {
  char text[INI_VALUE_SIZE];
  acftReadText(c, s, k, def, text, sizeof text);
  strTrim(text);
  return text[0] ? g_PlayerControls.FindByName(text) : -1;
}

// The default is returned without a check, so callers that divide by the result must pass one
// above 0.
float acftReadPositive(const AcftReadContext& c, const char* s, const char* k, float def) {
  float v = acftReadFloat(c, s, k, def);
  if (v > 0.0f) return v;
  acftRefuse(c, s, k, "must be above 0, the default is used");
  return def;
}
