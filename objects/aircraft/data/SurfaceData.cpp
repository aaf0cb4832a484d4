// The records of the systems that move surfaces or carry equipment: control surfaces, high-lift
// devices, airbrakes, landing gear, arrester hooks, fuel tanks, lights and animations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "DataReaders.h"
#include "DamageData.h"
#include "IniFile.h"
#include "IniValues.h"
#include "ListSettings.h"

namespace {

// Builds one record for each system section of an aircraft and returns it to the caller as its
// base type, or null when memory runs out. Control surfaces and high-lift devices share one reader
// for deflection, forces and model node; the others read their own keys. Area, span, chord and
// empty mass in the context must be set beforehand, since forces and spring constants are
// multiplied out here. Many readers also add flags, maxima and totals to the aircraft type, when
// the context has one, so the type sums up its systems.
const char* const kMethodWords[7] = {"MANUAL",           "MANUAL_WITH_BLOWBACK", "AUTOMATIC_SPEED",
                                     "AUTOMATIC_MACH",   "AUTOMATIC_G_LOADING",  "AUTOMATIC_ANGLE_OF_ATTACK",
                                     "AUTOMATIC_AERODYNAMIC_LOAD"};

// The default of 1 and the ban on extrapolation are set before the read. The x axis is converted
// only after a successful read, since there is nothing to convert otherwise.
void readAlphaTable(const AcftReadContext& c, const char* s, const char* prefix, LookupTable1DClass* t) {
  t->m_Default = 1.0f;
  t->m_Extrapolate = 0;
  if (iniReadLookupTable1D(c.ini, s, prefix, t)) acftTableXToRadians(t);
}

// A pair of deflections normalised by the larger magnitude; 0 and 0 for a range of nothing.
float normalisedRange(const AcftReadContext& c, const char* s, const char* key, float a, float b, float* lo,
                      float* hi) {
  // Limits of -20 and 30 degrees give -0.667 and 1, and the 30 is returned as the scale. Taking
  // the smaller and larger value makes the order of the two keys irrelevant.
  float largest = std::max(std::fabs(a), std::fabs(b));
  if (largest > 0.0f) {
    *lo = std::min(a, b) / largest;
    *hi = std::max(a, b) / largest;
  } else {
    acftRefuse(c, s, key, "the deflection range is zero; the surface does not move");
    *lo = *hi = 0.0f;
  }
  return largest;
}

// Must run before anything that needs largestDeflection, such as the flap settings. With a
// deflection range of zero the scale is 0, and the force products below become 0 as well.
void readSurfacePart(AcftReadContext& c, const char* s, ControlSurfaceDataClass* d) {
  const float S = c.area, b = c.span, ch = c.chord;
  d->controlIndex = acftReadControlIndex(c, s, "InputName", "");
  const bool reverse = acftReadBool(c, s, "ReverseInput", 0);
  float a = acftReadDegrees(c, s, "MinDeflection", 0.0f), m = acftReadDegrees(c, s, "MaxDeflection", 0.0f);
  d->largestDeflection = normalisedRange(c, s, "MaxDeflection", a, m, &d->minDeflection, &d->maxDeflection);
  const float L = d->largestDeflection;
  d->controlRate = acftReadFloat(c, s, "ControlRate", 1.0f);
  // -1 means no limit; it also stays when the squared speed is too large for a float.
  d->maxControlPressure = -1.0f;
  if (c.ini->KeyExists(s, "MaxControlSpeed")) {
    float v = acftReadFloat(c, s, "MaxControlSpeed", 1.0f);
    // The speed limit is kept as a pressure growing with its square: 100 becomes 6125, and 200
    // becomes four times that.
    if (acftFiniteResult(c, s, "MaxControlSpeed", v * v * 0.6125f)) d->maxControlPressure = v * v * 0.6125f;
  }
  d->lockoutSpeed = c.ini->KeyExists(s, "LockoutSpeed") ? acftReadFloat(c, s, "LockoutSpeed", 1.0f) : -1.0f;
  if (acftReadBool(c, s, "HasGearDownSetting", 0)) {
    d->flags |= SURFACE_GEAR_DOWN_SETTING;
    float g = acftReadDegrees(c, s, "GearDownMinDeflection", 0.0f);
    float h = acftReadDegrees(c, s, "GearDownMaxDeflection", 0.0f);
    float gl = normalisedRange(c, s, "GearDownMaxDeflection", g, h, &d->gearDownMin, &d->gearDownMax);
    d->gearDownRate = d->controlRate;
    // The size of the gear-down range relative to the normal one: 10 degrees against 20 gives 0.5.
    // The check avoids dividing by a zero normal range.
    d->gearDownRatio = L > 0.0f ? gl / L : 0.0f;
  }
  // A moving surface gets no coefficients or alpha tables from this section; those keys are
  // ignored.
  if (acftReadBool(c, s, "MovingSurface", 0)) {
    d->flags |= SURFACE_MOVING;
  } else {
    // The coefficients are per unit of deflection, so multiplying by the largest deflection gives
    // the effect at a normalised deflection of 1. Pitch moments also take the chord, roll and yaw
    // moments the span. Drag and yaw are stored with the opposite sign to the file.
    d->sideForce = acftReadFloat(c, s, "Cydc", 0.0f) * L * S;
    d->drag = -(acftReadFloat(c, s, "CDdc", 0.0f) * L * S);
    d->lift = acftReadFloat(c, s, "CLiftdc", 0.0f) * L * S;
    d->pitchMoment = acftReadFloat(c, s, "Cmdc", 0.0f) * ch * S * L;
    d->rollMoment = acftReadFloat(c, s, "Cldc", 0.0f) * b * S * L;
    d->yawMoment = -(acftReadFloat(c, s, "Cndc", 0.0f) * b * S * L);
    readAlphaTable(c, s, "CmdcAlphaTable", &d->pitchTable);
    readAlphaTable(c, s, "CldcAlphaTable", &d->rollTable);
    readAlphaTable(c, s, "CndcAlphaTable", &d->yawTable);
    // A reversed input flips the six products together; the deflection limits stay as they are,
    // and so do the alpha tables.
    if (reverse)
      for (float* v : {&d->sideForce, &d->drag, &d->lift, &d->pitchMoment, &d->rollMoment, &d->yawMoment}) *v = -*v;
  }
  acftReadText(c, s, "ModelNodeName", "", d->nodeName, ACFT_NAME);
  // The file counts animations from 1 and the record from 0, so a missing key or 0 ends as -1.
  d->animationIndex = acftReadInt(c, s, "AnimationID", 0) - 1;
  if (acftReadBool(c, s, "ReverseModelOrientation", 0)) d->flags |= SURFACE_REVERSED_MODEL;
  d->rotationAxis = static_cast<int16_t>(iniReadAxis(*c.ini, s, "RotationAxis"));
  // Toggles instead of setting, so a reversed input and a reversed model cancel out. It has to
  // follow the read of the model orientation.
  if (reverse) d->flags ^= SURFACE_REVERSED_MODEL;
  d->secondaryControlIndex = acftReadControlIndex(c, s, "SecondaryInputName", "");
  if (d->secondaryControlIndex != -1) d->secondaryInputFactor = acftReadFloat(c, s, "SecondaryInputFactor", 1.0f);
}

// Degrees as written, negated when the model is turned the other way.
float readDeflection(const AcftReadContext& c, const char* s) {
  float v = acftReadDegrees(c, s, "MaxDeflection", 0.0f);
  return acftReadBool(c, s, "ReverseModelOrientation", 0) ? -v : v;
}

}  // namespace

SystemDataClass* acftReadControlSurface(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) ControlSurfaceDataClass;
  if (d) readSurfacePart(c, s, d);
  return d;
}

SystemDataClass* acftReadHighLiftDevice(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) HighLiftDeviceDataClass;
  if (!d) return nullptr;
  // Runs first because the setting angles below are divided by the largest deflection it finds.
  readSurfacePart(c, s, d);
  d->method = static_cast<int16_t>(acftReadWord(c, s, "DeploymentMethod", kMethodWords, 7, HIGHLIFT_MANUAL));
  d->sign = 1.0f;
  const bool smooth = acftReadBool(c, s, "SmoothDeployment", 0);
  if (smooth) d->flags |= HIGHLIFT_SMOOTH;
  int n = c.ini->CountKeys(s, "Setting[%d].Angle");
  // Smooth deployment uses the first setting alone, however many are listed; otherwise five listed
  // settings are cut to three.
  d->settingCount = static_cast<int16_t>(smooth ? 1 : std::clamp(n, 0, 3));
  const bool alphaMethod = d->method == HIGHLIFT_AUTOMATIC_ALPHA;
  for (int i = 0; i < d->settingCount; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "Setting[%d].Angle", i + 1);
    float angle = acftReadDegrees(c, s, key, 0.0f);
    // Stored as a fraction of the full travel: 15 degrees on a 30 degree flap is 0.5.
    d->settingAngles[i] = d->largestDeflection > 0.0f ? angle / d->largestDeflection : 0.0f;
    std::snprintf(key, sizeof key, "Setting[%d].DeployValue", i + 1);
    // With the angle of attack method the thresholds are angles and go through the degree reader;
    // for the other methods they are plain numbers.
    d->deployValues[i] = alphaMethod ? acftReadDegrees(c, s, key, 0.0f) : acftReadFloat(c, s, key, 0.0f);
    std::snprintf(key, sizeof key, "Setting[%d].RetractValue", i + 1);
    d->retractValues[i] = alphaMethod ? acftReadDegrees(c, s, key, 0.0f) : acftReadFloat(c, s, key, 0.0f);
  }
  // Relies on the automatic methods following the manual ones in the enumeration, as in the word
  // list above.
  if (d->method >= HIGHLIFT_AUTOMATIC_SPEED) {
    if (acftReadBool(c, s, "UseLocalValue", 1)) d->flags |= HIGHLIFT_LOCAL_VALUE;
    // A negative sign marks a device that deploys as the value falls. Deploying at 200 and then
    // 150 is turned into -200 and -150, so the thresholds rise again from setting to setting.
    if (d->settingCount >= 2 && d->deployValues[1] < d->deployValues[0]) d->sign = -1.0f;
    // With one setting the retract value shows the direction: deploy at 150 and retract at 180
    // become -150 and -180, so deploying again lies above retracting.
    if (d->settingCount == 1 && d->deployValues[0] < d->retractValues[0]) d->sign = -1.0f;
    if (d->sign < 0.0f)
      for (int i = 0; i < 4; ++i) {
        d->deployValues[i] = -d->deployValues[i];
        d->retractValues[i] = -d->retractValues[i];
      }
    if (acftReadBool(c, s, "FullyDeployOnGround", 0)) d->flags |= HIGHLIFT_FULL_ON_GROUND;
  } else if (AircraftTypeClass* t = c.type) {
    t->typeFlags |= TYPE_MANUAL_FLAPS;
    // A maximum over the manual devices read so far, so the order of their sections does not
    // matter. This needs the deploy values, read above.
    t->maxFirstFlapDeploy = std::max(t->maxFirstFlapDeploy, d->deployValues[0]);
    t->maxSecondFlapDeploy = std::max(t->maxSecondFlapDeploy, d->deployValues[1]);
    t->flapSettingCount = std::max(t->flapSettingCount, d->settingCount);
  }
  d->deltaStallAlpha = acftReadDegrees(c, s, "DeltaStallAlpha", 0.0f);
  d->areaRatio = acftReadFloat(c, s, "AreaRatio", 1.0f);
  if (acftReadBool(c, s, "SetWingIncidence", 0)) d->flags |= HIGHLIFT_SET_INCIDENCE;
  return d;
}

SystemDataClass* acftReadAirbrake(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) AirbrakeDataClass;
  if (!d) return nullptr;
  float deploy = acftReadPositive(c, s, "DeployTime", 1.0f);
  d->deployRate = 1.0f / deploy;
  // Without its own time the brake closes as fast as it opens: a DeployTime of 2 gives a rate of
  // 0.5 both ways.
  d->retractRate = 1.0f / acftReadPositive(c, s, "RetractTime", deploy);
  d->maxDeflection = readDeflection(c, s);
  d->dragArea = acftReadFloat(c, s, "DragArea", 0.0f);
  // The largest float stands for no speed limit when the key is missing.
  d->maxDeploySpeed = acftReadFloat(c, s, "MaxDeploySpeed", 3.4028235e38f);
  acftReadText(c, s, "ModelNodeName", "", d->nodeName, ACFT_NAME);
  acftReadText(c, s, "InsideNodeName", "", d->insideNodeName, ACFT_NAME);
  d->animationIndex = acftReadInt(c, s, "AnimationID", 0) - 1;
  if (acftReadBool(c, s, "CloseWhenFlapsDown", 0)) d->flags |= AIRBRAKE_CLOSE_WITH_FLAPS;
  if (acftReadBool(c, s, "CloseWhenGearsDown", 0)) d->flags |= AIRBRAKE_CLOSE_WITH_GEAR;
  if (acftReadBool(c, s, "DeployWhenOnGears", 0)) d->flags |= AIRBRAKE_DEPLOY_ON_GEAR;
  if (acftReadBool(c, s, "DeployWithFlaps", 0)) d->flags |= AIRBRAKE_DEPLOY_WITH_FLAPS;
  if (c.type) c.type->typeFlags |= TYPE_AIRBRAKE;
  return d;
}

// Reads retraction first, then the wheels or skid, the shock absorber and steering. The later
// steps depend on the earlier ones: steering looks at the flags already set, and the maximum speed
// falls back to the deploy speed.
SystemDataClass* acftReadLandingGear(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) LandingGearDataClass;
  if (!d) return nullptr;
  AircraftTypeClass* t = c.type;
  // Fixed gear skips this block, so its retraction keys, including the model node name, have no
  // effect.
  if (acftReadBool(c, s, "Retractable", 0)) {
    d->flags |= GEAR_RETRACTABLE;
    if (t) t->typeFlags |= TYPE_RETRACTABLE_GEAR;
    d->deployRate = 1.0f / acftReadPositive(c, s, "DeployTime", 1.0f);
    d->maxDeflection = readDeflection(c, s);
    acftReadText(c, s, "ModelNodeName", "", d->nodeName, ACFT_NAME);
    acftReadText(c, s, "InsideNodeName", "", d->insideNodeName, ACFT_NAME);
    d->animationIndex = acftReadInt(c, s, "AnimationID", 0) - 1;
    // Hiding the whole gear takes precedence; the wheel-only key is read just when this one is
    // false.
    if (acftReadBool(c, s, "HideGearNode", 0))
      d->flags |= GEAR_HIDE_NODE;
    else if (acftReadBool(c, s, "HideWheelNodeOnly", 0))
      d->flags |= GEAR_HIDE_WHEEL_ONLY;
    if (acftReadBool(c, s, "CompressGearOnRetraction", 0)) d->flags |= GEAR_COMPRESS_ON_RETRACT;
    d->maxDeploySpeed = acftReadFloat(c, s, "MaxDeploySpeed", 0.0f);
    if (t) t->maxGearDeploySpeed = std::max(t->maxGearDeploySpeed, d->maxDeploySpeed);
  }
  d->dragArea = acftReadFloat(c, s, "DragArea", 0.0f);
  const bool reversed = acftReadBool(c, s, "ReverseModelOrientation", 0);
  // A skid touches at a given point instead of a wheel. Its inverse radius is set to 0 directly,
  // as 1 divided by a radius of 0 would not be finite.
  if (acftReadBool(c, s, "IsSkid", 0)) {
    d->flags |= GEAR_SKID;
    d->wheelCount = 0;
    d->contactPoint = acftReadBodyPosition(c, s, "ContactPoint");
    d->rollingRadius = 0.0f;
    d->inverseRollingRadius = 0.0f;
  } else {
    // Numbered names starting at WheelNodeName001 come first, up to the size of the array; without
    // them the single unnumbered key is tried.
    int n = c.ini->CountKeys(s, "WheelNodeName%03d");
    if (n > 0) {
      d->wheelCount = std::min(n, ACFT_MAX_WHEELS);
      for (int i = 0; i < d->wheelCount; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "WheelNodeName%03d", i + 1);
        acftReadText(c, s, key, "", d->wheelNodeNames[i], ACFT_NAME);
      }
    } else {
      acftReadText(c, s, "WheelNodeName", "", d->wheelNodeNames[0], ACFT_NAME);
      // An empty name means no wheel node, yet the radius and the brakes are still read.
      d->wheelCount = d->wheelNodeNames[0][0] ? 1 : 0;
    }
    d->rollingRadius = acftReadPositive(c, s, "RollingRadius", 0.1f);
    // The sign carries the direction of the model: a radius of 0.5 gives 2, or -2 when reversed.
    d->inverseRollingRadius = (reversed ? -1.0f : 1.0f) / d->rollingRadius;
    if (acftReadBool(c, s, "HasBrakes", 0)) {
      d->flags |= GEAR_BRAKES;
      if (t) t->typeFlags |= TYPE_GEAR_BRAKES;
    }
    if (acftReadBool(c, s, "DifferentialBrakes", 0)) d->flags |= GEAR_DIFFERENTIAL_BRAKES;
  }
  acftReadText(c, s, "ShockNodeName", "", d->shockNodeName, ACFT_NAME);
  d->shockAnimationIndex = acftReadInt(c, s, "ShockAnimationID", 0) - 1;
  // Must be positive, because the spring and damping constants use its inverse.
  d->shockStroke = acftReadPositive(c, s, "ShockStroke", 0.1f);
  d->inverseStroke = 1.0f / d->shockStroke;
  // Stiffness grows with the empty mass and shrinks with the stroke. The factor is at least 1, so
  // a missing key still gives a spring: a mass of 10000 and a stroke of 0.25 give about 233086.
  d->springConstant = d->inverseStroke * c.emptyMass * std::max(acftReadFloat(c, s, "SpringFactor", 0.0f), 1.0f) *
                      5.8271403f;
  // Here the lower bound is 0, so a missing DampingFactor means no damping at all, unlike the
  // spring.
  d->dampingConstant = std::max(acftReadFloat(c, s, "DampingFactor", 0.0f), 0.0f) * c.emptyMass * d->inverseStroke *
                       0.32373002f;
  d->brakingCoefficient = acftReadFloat(c, s, "BrakingCoefficient", 0.75f);
  d->rollingCoefficient = acftReadFloat(c, s, "RollingCoefficient", 0.05f);
  // Steerable wins over castoring; a leg never carries both flags.
  if (acftReadBool(c, s, "Steerable", 0))
    d->flags |= GEAR_STEERABLE;
  else if (acftReadBool(c, s, "CastoringWheel", 0))
    d->flags |= GEAR_CASTORING;
  if (d->flags & (GEAR_STEERABLE | GEAR_CASTORING)) {
    acftReadText(c, s, "CastoringNodeName", "", d->castoringNodeName, ACFT_NAME);
    if (acftReadBool(c, s, "Locking", 0)) d->flags |= GEAR_LOCKING;
  }
  if (d->flags & GEAR_STEERABLE) {
    // The magnitude only; the direction comes from the control input, which runs from -1 to 1.
    d->maxSteeringAngle = std::fabs(acftReadDegrees(c, s, "MaxSteeringAngle", 0.0f));
    d->steeringControlIndex = acftReadControlIndex(c, s, "InputName", "");
    d->steeringMin = -1.0f;
    d->steeringMax = 1.0f;
    d->steeringRate = acftReadFloat(c, s, "ControlRate", 1.0f);
    d->inverseSteeringSpeed = 1.0f / acftReadPositive(c, s, "MaxSteeringSpeed", 25.0f);
  }
  // The limit is half as much again as the load factor in the file: the fallback of 4 is stored as
  // 6.
  d->loadLimit = acftReadFloat(c, s, "MaxLoadFactor", 4.0f) * 1.5f;
  // Depends on the deploy speed read in the retractable block, so it cannot move above it.
  d->maxSpeed = acftReadFloat(c, s, "MaxSpeed", d->maxDeploySpeed);
  int shockAxis = iniReadAxis(*c.ini, s, "ShockTravelAxis");
  // Only axes 1 and 2 have a flag; with neither set, the shock travels along the remaining axis.
  // The wheel axis below is coded the same way.
  if (shockAxis == 1) d->flags |= GEAR_SHOCK_Y;
  if (shockAxis == 2) d->flags |= GEAR_SHOCK_Z;
  int wheelAxis = iniReadAxis(*c.ini, s, "RotationAxis");
  if (wheelAxis == 1) d->flags |= GEAR_WHEEL_AXIS_Y;
  if (wheelAxis == 2) d->flags |= GEAR_WHEEL_AXIS_Z;
  if (acftReadBool(c, s, "ReverseShockOrientation", 0)) d->flags |= GEAR_REVERSE_SHOCK;
  if (acftReadBool(c, s, "ReverseWheelRotation", 0)) d->flags |= GEAR_REVERSE_WHEEL;
  if (acftReadBool(c, s, "NoContactOnGround", 0))
    d->flags |= GEAR_NO_CONTACT;
  else if (t)
    ++t->gearContactCount;
  if (t) t->typeFlags |= TYPE_LANDING_GEAR;
  return d;
}

SystemDataClass* acftReadArresterHook(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) ArresterHookDataClass;
  if (!d) return nullptr;
  d->deployRate = 1.0f / acftReadPositive(c, s, "DeployTime", 1.0f);
  d->maxDeflection = readDeflection(c, s);
  acftReadText(c, s, "ModelNodeName", "", d->nodeName, ACFT_NAME);
  d->animationIndex = acftReadInt(c, s, "AnimationID", 0) - 1;
  d->retractable = acftReadBool(c, s, "Retractable", 0);
  d->armLength = acftReadFloat(c, s, "HookArmLength", 1.0f);
  d->attachmentPosition = acftReadBodyPosition(c, s, "AttachmentPosition");
  // The type learns of the hook itself and, separately, of whether it can be retracted.
  if (c.type) c.type->typeFlags |= TYPE_ARRESTER_HOOK | (d->retractable ? TYPE_RETRACTABLE_HOOK : 0u);
  return d;
}

SystemDataClass* acftReadFuelTank(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) FuelTankDataClass;
  if (!d) return nullptr;
  d->damageFlags |= SYSTEM_EXTENTS_WANTED;
  d->capacity = acftReadFloat(c, s, "MaxFuelAmount", 0.0f);
  // Tank numbers start at 1 in the file and at 0 in the record, so a section without a number
  // describes the first tank.
  d->tankIndex = static_cast<int16_t>(acftReadShort(c, s, "FuelTankID", 1) - 1);
  d->internal = 1;
  d->selfHealing = static_cast<int16_t>(acftReadBool(c, s, "SelfHealing", 0));
  d->fireSuppression = static_cast<int16_t>(acftReadBool(c, s, "FireSuppression", 0));
  if (AircraftTypeClass* t = c.type) {
    // Holds the highest index counted from 0, so tanks numbered 1 to 3 in the file leave 2 here.
    t->highestFuelTankId = std::max(t->highestFuelTankId, d->tankIndex);
    // A running sum, so reading the same tank section twice would count its fuel twice.
    t->totalFuel += d->capacity;
  }
  return d;
}

SystemDataClass* acftReadLight(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) LightDataClass;
  if (!d) return nullptr;
  d->centre = acftReadBodyPosition(c, s, "Position");
  iniReadColor3(d->colour, c.ini, s, "Color");
  d->sourceOffset = acftReadVector(c, s, "LightSrcOffset");
  d->brightness = acftReadFloat(c, s, "Brightness", 0.0f);
  d->sourceRange = acftReadFloat(c, s, "LightSrcRange", 0.0f);
  if (acftReadBool(c, s, "CanFlash", 0)) {
    d->flags |= LIGHT_CAN_FLASH;
    d->flashTime = acftReadFloat(c, s, "FlashTime", 0.0f);
  }
  if (acftReadBool(c, s, "IsLandingLight", 0)) d->flags |= LIGHT_LANDING;
  if (acftReadBool(c, s, "MovingLight", 0)) d->flags |= LIGHT_MOVING;
  // The key for the node depends on the moving flag, which must be set before this line.
  acftReadText(c, s, d->flags & LIGHT_MOVING ? "AttachedNodeName" : "LightNodeName", "", d->nodeName, ACFT_NAME);
  if (c.type) c.type->typeFlags |= TYPE_LIGHT | (d->flags & LIGHT_CAN_FLASH ? TYPE_FLASHING_LIGHT : 0u);
  return d;
}

SystemDataClass* acftReadAnimation(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) AnimationDataClass;
  if (!d) return nullptr;
  d->animationIndex = acftReadInt(c, s, "AnimationID", 0) - 1;
  d->controlIndex = acftReadControlIndex(c, s, "InputName", "");
  d->rate = 1.0f / acftReadPositive(c, s, "AnimationTime", 1.0f);
  // Turns a starting time into a fraction of the animation: 3 out of 10 gives 0.3, and 12 out of
  // 10 is held at 1.
  d->initialPosition = std::clamp(acftReadFloat(c, s, "InitialTime", 0.0f) * d->rate, 0.0f, 1.0f);
  return d;
}
