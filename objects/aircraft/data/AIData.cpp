// The AI sections: each exists in the list file (the module-wide defaults) and in each data
// file (the type's values over them).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "DataReaders.h"
#include "IniFile.h"

// The index is the skill level, 0 for Novice up to 4 for Ace. The same words are accepted for
// MinAIQuality and MaxAIQuality and also form the section names of the dogfight data, so changing
// one changes both.
const char* const kSkillWords[ACFT_SKILL_LEVELS] = {"Novice", "Green", "Regular", "Veteran", "Ace"};
// The position here is the index of the profile in the attack arrays, so the order must stay in
// step with the code that picks a profile by number.
const char* const kAttackProfileSections[ACFT_ATTACK_PROFILES] = {"LevelBombAI", "DiveBombAI", "RocketAttackAI",
                                                                  "StrafeAI"};

namespace {

constexpr const char* kAI = "AIData";

// A key read only when present: its value squared (ranges), else the value kept.
void readSquared(const AcftReadContext& c, const char* s, const char* k, float* value) {
  // The stored value is already a square. Leaving it untouched when the key is absent keeps a
  // default from being squared a second time.
  if (!c.ini->KeyExists(s, k)) return;
  float v = acftReadFloat(c, s, k, 0.0f);
  // A range of 1400 is stored as 1960000. The product can overflow a float even when the range
  // itself is valid, as with 1e20, so the square is checked and the earlier value kept if the
  // check fails.
  if (acftFiniteResult(c, s, k, v * v)) *value = v * v;
}

// A key read only when present: the cosine of its angle in degrees.
void readCosine(const AcftReadContext& c, const char* s, const char* k, float* value) {
  // The default is a cosine and not an angle, so it cannot be passed to the read as a fallback. A
  // key of 60 stores 0.5; a wider angle gives a smaller value.
  if (!c.ini->KeyExists(s, k)) return;
  *value = std::cos(acftReadFloat(c, s, k, 0.0f) * ACFT_DEGREE);
}

int16_t readShortOver(const AcftReadContext& c, const char* s, const char* k, int16_t def) {
  return acftReadShort(c, s, k, def);
}

}  // namespace

// The lowest layer of defaults, written in stored form and not as the file would give it: angles
// in radians, ranges squared. A null pointer skips its part. Fields not named here are 0, which
// for the cosine fields of the dogfight data corresponds to 90 degrees.
void acftSetBuiltInAIDefaults(AIDataClass* ai, DogfightDataClass* dogfight, AttackProfileDataClass* attack) {
  if (ai) {
    std::memset(ai, 0, sizeof *ai);
    // 15 degrees in radians; the roll and pitch limits below are 90, 60 and 90 degrees.
    ai->maxAlpha = 0.2617994f;
    ai->maxRollCombat = 1.5707964f;
    ai->maxRollFormation = 1.0471976f;
    ai->maxPitchCombat = 1.5707964f;
    ai->formationRollForPosition = 0.005f;
    ai->formationRollForVelocity = -0.03f;
    ai->rollForGunAttack = 1.0f;
    ai->takeOffRotationAngle = 0.2617994f;
    ai->maxAlphaAllHighLift = 0.2617994f;
    ai->landingPitchForSpeed = -0.05f;
    ai->landingThrottleForAltitude = 0.05f;
    ai->landingThrottleForVerticalSpeed = 0.08f;
    // The full span of skill words, Novice to Ace.
    ai->minSkill = 0;
    ai->maxSkill = 4;
  }
  for (int i = 0; dogfight && i < ACFT_SKILL_LEVELS; ++i) {
    DogfightDataClass& d = dogfight[i];
    std::memset(&d, 0, sizeof d);
    // Squares of 2000, 1400, 500 and 50, in the order of these four lines.
    d.maxRocketRangeSquared = 4000000.0f;
    d.maxCannonRangeSquared = 1960000.0f;
    d.optimalCannonRangeSquared = 250000.0f;
    d.minCannonRangeSquared = 2500.0f;
    d.maxPitchInput = 1.0f;
    d.maxRollForGunAttack = 3.1415927f;
    d.shortBurst = 0.25f;
    d.longBurst = 0.5f;
    // Rises with skill: 0 for Novice, 40 for Regular, 80 for Ace.
    d.missileDetectChance = static_cast<int16_t>(20 * i);
  }
  for (int i = 0; attack && i < ACFT_ATTACK_PROFILES; ++i) {
    std::memset(&attack[i], 0, sizeof attack[i]);
    attack[i].releaseCount = 4;
    attack[i].aimSpread = 1.0f;
  }
}

// A result of -1 means no usable word. Zero could not serve for that, as it is the level of
// Novice.
int acftReadSkillWord(const AcftReadContext& c, const char* s, const char* k) {
  return acftReadWord(c, s, k, kSkillWords, ACFT_SKILL_LEVELS, -1);
}

// Lays the type's values over the default record d. The two alpha arguments are the type's own
// limits, already in radians like the stored angles. The result is built in a local copy and
// written at the end, so o may be the same record as d.
void acftReadAIData(const AcftReadContext& c, AIDataClass* o, const AIDataClass& d, float cleanMaxAlpha,
                    float fullMaxAlpha) {
  auto f = [&](const char* k, float def) { return acftReadFloat(c, kAI, k, def); };
  // The key is in degrees, but the default goes in as stored, in radians; do not convert it
  // beforehand.
  auto deg = [&](const char* k, float def) { return acftReadDegrees(c, kAI, k, def); };
  AIDataClass r = d;
  r.aileronDeltaRoll = f("AileronDeltaRoll", d.aileronDeltaRoll);
  r.aileronRollRate = f("AileronRollRate", d.aileronRollRate);
  r.elevatorDeltaPitch = f("ElevatorDeltaPitch", d.elevatorDeltaPitch);
  r.elevatorPitchRate = f("ElevatorPitchRate", d.elevatorPitchRate);
  r.throttleDeltaSpeed = f("ThrottleDeltaSpeed", d.throttleDeltaSpeed);
  r.throttleVelocity = f("ThrottleVelocity", d.throttleVelocity);
  r.deltaSpeedForAfterburner = f("DeltaSpeedForAfterburner", d.deltaSpeedForAfterburner);
  r.deltaSpeedForAirbrakes = f("DeltaSpeedForAirbrakes", d.deltaSpeedForAirbrakes);
  r.pitchForThrottle = f("PitchForThrottle", d.pitchForThrottle);
  r.maxPitchForAltitude = deg("MaxPitchForAltitude", d.maxPitchForAltitude);
  r.minPitchForAltitude = deg("MinPitchForAltitude", d.minPitchForAltitude);
  r.pitchForAltitude = f("PitchForAltitude", d.pitchForAltitude);
  r.pitchForVerticalVelocity = f("PitchForVerticalVelocity", d.pitchForVerticalVelocity);
  r.rollForHeading = f("RollForHeading", d.rollForHeading);
  r.rollForHeadingRate = f("RollForHeadingRate", d.rollForHeadingRate);
  r.minRollHeading = deg("MinRollHeading", d.minRollHeading);
  r.maxRollForHeading = deg("MaxRollForHeading", d.maxRollForHeading);
  r.pitchForRoll = f("PitchForRoll", d.pitchForRoll);
  // The type's own stall limit, not the default record's, is the default here.
  r.maxAlpha = deg("MaxAlpha", cleanMaxAlpha);
  r.maxRollCombat = deg("MaxRollCombat", d.maxRollCombat);
  r.maxRollFormation = deg("MaxRollFormation", d.maxRollFormation);
  r.maxPitchCombat = deg("MaxPitchCombat", d.maxPitchCombat);
  r.formationRollForPosition = f("FormationRollForPosition", d.formationRollForPosition);
  r.formationRollForVelocity = f("FormationRollForVelocity", d.formationRollForVelocity);
  r.rollForGunAttack = f("RollForGunAttack", d.rollForGunAttack);
  r.rollForGunAttackRate = f("RollForGunAttackRate", d.rollForGunAttackRate);
  r.rudderForGunAttack = f("RudderForGunAttack", d.rudderForGunAttack);
  r.rudderForHeading = f("RudderForHeading", d.rudderForHeading);
  r.rudderForYawRate = f("RudderForYawRate", d.rudderForYawRate);
  r.rudderForSideslip = f("RudderForSideslip", d.rudderForSideslip);
  r.takeOffRotationAngle = deg("TakeOffRotationAngle", d.takeOffRotationAngle);
  // Has no key of its own: the caller's limit is taken whatever the file or the default record
  // says.
  r.maxAlphaAllHighLift = fullMaxAlpha;
  r.landingPitchForSpeed = f("LandingPitchForSpeed", d.landingPitchForSpeed);
  r.landingThrottleForAltitude = f("LandingThrottleForAltitude", d.landingThrottleForAltitude);
  r.landingThrottleForVerticalSpeed = f("LandingThrottleForVerticalSpeed", d.landingThrottleForVerticalSpeed);
  int skill = acftReadSkillWord(c, kAI, "MinAIQuality");
  // A missing or unknown word keeps the default level. The two levels are read separately, and
  // their order is not compared here.
  r.minSkill = skill >= 0 ? static_cast<int16_t>(skill) : d.minSkill;
  skill = acftReadSkillWord(c, kAI, "MaxAIQuality");
  r.maxSkill = skill >= 0 ? static_cast<int16_t>(skill) : d.maxSkill;
  *o = r;
}

// Reads one section for each skill level, falling back to the default record of the same level. An
// entry is written only after its defaults have been used, so out and defaults may be the same
// array.
void acftReadDogfightData(const AcftReadContext& c, DogfightDataClass* out, const DogfightDataClass* defaults) {
  for (int i = 0; i < ACFT_SKILL_LEVELS; ++i) {
    char s[32];
    // Level 4 gives "DogfightAce".
    std::snprintf(s, sizeof s, "Dogfight%s", kSkillWords[i]);
    const DogfightDataClass& d = defaults[i];
    // Starting from a copy matters for the squared and cosine keys, whose readers write nothing
    // when the key is absent.
    DogfightDataClass r = d;
    r.safeAltitude = acftReadFloat(c, s, "SafeAltitude", d.safeAltitude);
    readCosine(c, s, "LookoutAngle", &r.lookoutCosine);
    readCosine(c, s, "DefensiveAngle", &r.defensiveCosine);
    r.chanceDefensiveTurn = readShortOver(c, s, "ChanceDefensiveTurn", d.chanceDefensiveTurn);
    r.chanceBreakTurn = readShortOver(c, s, "ChanceBreakTurn", d.chanceBreakTurn);
    r.chanceHardTurn = readShortOver(c, s, "ChanceHardTurn", d.chanceHardTurn);
    r.chanceTurnDirection = readShortOver(c, s, "ChanceTurnDirection", d.chanceTurnDirection);
    r.chanceContinue = readShortOver(c, s, "ChanceContinue", d.chanceContinue);
    r.chanceUseVertical = readShortOver(c, s, "ChanceUseVertical", d.chanceUseVertical);
    r.fightWithoutAmmo = readShortOver(c, s, "FightWithoutAmmo", d.fightWithoutAmmo);
    r.chanceCheckNewTarget = readShortOver(c, s, "ChanceCheckNewTarget", d.chanceCheckNewTarget);
    readSquared(c, s, "MaxRocketange", &r.maxRocketRangeSquared);  // the key is spelled so
    readSquared(c, s, "MaxCannonRange", &r.maxCannonRangeSquared);
    readSquared(c, s, "OptimalCannonRange", &r.optimalCannonRangeSquared);
    readSquared(c, s, "MinCannonRange", &r.minCannonRangeSquared);
    readCosine(c, s, "CannonFireAngle", &r.cannonFireCosine);
    readCosine(c, s, "RQIRMFireAngle", &r.rearIrMissileFireCosine);
    readCosine(c, s, "ASIRMFireAngle", &r.allAspectIrMissileFireCosine);
    readCosine(c, s, "RHMFireAngle", &r.radarMissileFireCosine);
    r.maxPitchInput = acftReadFloat(c, s, "MaxPitchInput", d.maxPitchInput);
    r.maxRollForGunAttack = acftReadDegrees(c, s, "MaxRollForGunAttack", d.maxRollForGunAttack);
    r.shortBurst = acftReadFloat(c, s, "CannonBurstLengthShort", d.shortBurst);
    r.longBurst = acftReadFloat(c, s, "CannonBurstLengthLong", d.longBurst);
    r.maxRudderForGunAttack = acftReadFloat(c, s, "MaxRudderForGunAttack", d.maxRudderForGunAttack);
    r.maxRudderForManeuver = acftReadFloat(c, s, "MaxRudderForManeuver", d.maxRudderForManeuver);
    r.missileDetectChance = readShortOver(c, s, "MissileDetectChance", d.missileDetectChance);
    out[i] = r;
  }
}

// Works like the dogfight reader, with a fixed section name for each profile. Ranges are stored
// squared while heights stay as written, so the two cannot be compared or combined directly.
void acftReadAttackProfiles(const AcftReadContext& c, AttackProfileDataClass* out,
                            const AttackProfileDataClass* defaults) {
  for (int i = 0; i < ACFT_ATTACK_PROFILES; ++i) {
    const char* s = kAttackProfileSections[i];
    const AttackProfileDataClass& d = defaults[i];
    AttackProfileDataClass r = d;
    readSquared(c, s, "RollInRange", &r.rollInRangeSquared);
    r.rollInHeight = acftReadFloat(c, s, "RollInAlt", d.rollInHeight);
    readSquared(c, s, "PullOutRange", &r.pullOutRangeSquared);
    r.pullOutHeight = acftReadFloat(c, s, "PullOutAlt", d.pullOutHeight);
    readSquared(c, s, "ReleaseRange", &r.releaseRangeSquared);
    r.releaseHeight = acftReadFloat(c, s, "ReleaseAlt", d.releaseHeight);
    readSquared(c, s, "SecondPassRange", &r.secondPassRangeSquared);
    r.secondPassHeight = acftReadFloat(c, s, "SecondPassAlt", d.secondPassHeight);
    int count = acftReadShort(c, s, "ReleaseCount", d.releaseCount);
    // At least one release, whether the number came from the file or the defaults: 0 and -3 both
    // become 1.
    r.releaseCount = static_cast<int16_t>(count < 1 ? 1 : count);
    r.releaseInterval = acftReadFloat(c, s, "ReleaseInterval", d.releaseInterval);
    r.aimPitchOffset = acftReadDegrees(c, s, "AimPitchOffset", d.aimPitchOffset);
    r.aimSpread = acftReadFloat(c, s, "AimSpread", d.aimSpread);
    // The range as written in this section, 1 when it gives none.
    float range = c.ini->KeyExists(s, "RollInRange") ? acftReadFloat(c, s, "RollInRange", 1.0f) : 1.0f;
    // Worked out anew for each profile, so the angle in the default record is not carried over. It
    // needs the plain range, as the record holds just the square. A height of 1000 and a range of
    // 3000 give about 0.322 radians, or 18.4 degrees; without the key the same height gives nearly
    // 90 degrees.
    r.rollInAngle = std::atan2(r.rollInHeight, range);
    out[i] = r;
  }
}
