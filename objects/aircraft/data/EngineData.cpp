// The propulsion records: the engine part propeller and jet engines share, the propeller and
// jet engines, and the reaction-control thrusters. A rocket engine reads none of these keys.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "DataReaders.h"
#include "IniFile.h"
#include "ListSettings.h"
#include "VectorMath.h"

namespace {

constexpr float kRpm = 0.10471976f;             // rad/s per rpm
constexpr float kFuelUnit = 0.000028315777f;    // the data's consumption units to kg/s
// Indexed by jet setting, so the order must match the JET_ indices. Each word is a key prefix:
// "Idle" gives IdleThrottle, IdleRPM and IdleNozzle.
const char* const kPowerWords[JET_SETTING_COUNT] = {"Idle", "Cruise", "Mil", "Max", "FullAB"};

// The default and the extrapolation flag are set before the read, so they are in place even when
// the section holds no such table.
void readTable(const AcftReadContext& c, const char* s, const char* prefix, float def, LookupTable1DClass* t) {
  t->m_Default = def;
  t->m_Extrapolate = 0;
  iniReadLookupTable1D(c.ini, s, prefix, t);
}

// The two engine kinds split the value at different points: 0.5 is negative for a propeller but
// positive for a jet. A missing key reads 1, which is positive for both.
int rotationNegative(const AcftReadContext& c, const char* s, bool propeller) {
  float d = acftReadFloat(c, s, "PropRotationDirection", 1.0f);
  return propeller ? d < 1.0f : d <= 0.0f;
}

// Fills the fields that both engine kinds share and must run before the rest of either reader. The
// propeller reader later uses the exhaust position, and the jet reader divides the temperature and
// oil spans set here by its RPM range.
void readEnginePart(AcftReadContext& c, const char* s, EngineDataClass* e) {
  // The file counts engines from 1 and the record from 0. The animation IDs below are shifted the
  // same way, so their default of 0 becomes -1, meaning no animation.
  e->engineIndex = acftReadInt(c, s, "EngineID", 1) - 1;
  e->throttleControlIndex = acftReadControlIndex(c, s, "InputName", "THROTTLE_CONTROL");
  if (acftReadBool(c, s, "ThrustVectoring", 0)) e->engineFlags |= ENGINE_THRUST_VECTORING;
  e->throttleMin = 0.01f;
  e->throttleMax = 1.0f;
  e->throttleRate = acftReadFloat(c, s, "ThrottleRate", 1.0f);
  readTable(c, s, "AltitudeTable", 1.0f, &e->altitudeTable);

  e->thrustAngles = acftReadAngles(c, s, "ThrustAngles");
  e->thrustPosition = acftReadBodyPosition(c, s, "ThrustPosition");
  e->thrustDirection = acftDirectionOfAngles(e->thrustAngles);
  // The position is already relative to the centre of gravity and the direction has unit length,
  // so this product needs only scaling by the thrust to give the moment about that centre.
  fvecCross(&e->thrustMomentArm, &e->thrustPosition, &e->thrustDirection);

  // Taken from the flag set above, so the flag must be read first. Without vectoring, the vector
  // keys and ExhaustOnThrustVectorOnly are not looked at.
  const bool vectoring = e->engineFlags & ENGINE_THRUST_VECTORING;
  if (vectoring) {
    e->vectorControlIndex = acftReadControlIndex(c, s, "ThrustVectorInputName", "THRUST_VECTOR_CONTROL");
    e->maxVectoredPitch = acftReadDegrees(c, s, "MaxVectoredPitchAngle", 90.0f * ACFT_DEGREE);
    e->vectorControlRate = acftReadFloat(c, s, "ThrustVectorControlRate", 1.0f);
    e->vectorAnimationIndex = acftReadInt(c, s, "ThrustVectorAnimationID", 0) - 1;
  }
  e->vectorMin = 0.0f;
  e->vectorMax = 1.0f;

  acftReadText(c, s, "ExhaustEmitterName", "", e->exhaustEmitterName, ACFT_NAME);
  e->exhaustPosition = acftReadBodyPosition(c, s, "ExhaustPosition");
  e->exhaustEffectSize = acftReadFloat(c, s, "ExhaustEffectSize", 1.0f);
  if (vectoring && acftReadBool(c, s, "ExhaustOnThrustVectorOnly", 0)) {
    e->engineFlags |= ENGINE_EXHAUST_ON_VECTOR_ONLY;
    e->minVectorInput = acftReadFloat(c, s, "MinThrustVectorInput", 0.0f);
  }
  if (!acftReadBool(c, s, "ShowContrail", 1)) e->engineFlags |= ENGINE_NO_CONTRAIL;
  if (acftReadBool(c, s, "FireSuppression", 0)) e->engineFlags |= ENGINE_FIRE_SUPPRESSION;

  // The defaults are those of the spans: the maximum keys default to idle plus the span.
  e->gasTempIdle = acftReadFloat(c, s, "GasTempIdleRPM", 420.0f);
  // Kept in a local because the record stores only the span, while the overheat limit below needs
  // the maximum itself. With no keys it is 420 + 635 = 1055.
  float gasMax = acftReadFloat(c, s, "GasTempMaxRPM", e->gasTempIdle + 635.0f);
  e->gasTempSpan = gasMax - e->gasTempIdle;
  e->gasTempRate = acftReadFloat(c, s, "GasTempChangeRate", 5.0f);
  e->oilPressIdle = acftReadFloat(c, s, "OilPressIdleRPM", 50.0f);
  e->oilPressSpan = acftReadFloat(c, s, "OilPressMaxRPM", e->oilPressIdle + 30.0f) - e->oilPressIdle;
  e->oilPressRate = acftReadFloat(c, s, "OilPressChangeRate", 0.5f);
  // The overheat limit is never below the temperature at maximum RPM, or normal full power would
  // count as overheating. With no keys, 750 is raised to 1055.
  e->overheatTemp = std::max(acftReadFloat(c, s, "OverheatTemp", 750.0f), gasMax);
  e->damageTempDelta = acftReadFloat(c, s, "DamageTempDelta", 300.0f);
  e->lowOilPress = acftReadFloat(c, s, "LowOilPress", 12.0f);
  float rise = acftReadFloat(c, s, "LowOilPressTempDelta", 400.0f);
  // Guards the division. The defaults give 400 / 12, about 33.3 degrees for each unit of oil
  // pressure.
  if (e->lowOilPress > 0.0f) {
    e->tempRisePerOilPress = rise / e->lowOilPress;
  } else {
    acftRefuse(c, s, "LowOilPress", "must be above 0; no temperature rise from low oil pressure");
    e->tempRisePerOilPress = 0.0f;
  }
  e->oilQuantity = acftReadFloat(c, s, "OilQuantity", 1.0f);
  e->oilLossRate = acftReadFloat(c, s, "OilLossRate", 0.0f);
  e->minOilQuantity = acftReadFloat(c, s, "MinOilQuantity", 0.1f);

  int animation = acftReadInt(c, s, "AnimationID", 0);
  e->animationIndex = animation - 1;
  // The raw ID is tested, not the shifted index: 0 means no animation, and the two times then keep
  // what the record was created with.
  if (animation != 0) {
    e->maxPowerAnimationTime = acftReadFloat(c, s, "MaxPowerAnimationTime", 1.0f);
    e->minPowerAnimationTime = acftReadFloat(c, s, "MinPowerAnimationTime", 1.0f);
  }
}

}  // namespace

// Returns a new record that the caller owns, or null when memory runs out. The shared part is read
// first, then the power, the speeds and the values derived from them.
SystemDataClass* acftReadPropEngine(AcftReadContext& c, const char* s) {
  auto* p = new (std::nothrow) PropEngineDataClass;
  if (!p) return nullptr;
  readEnginePart(c, s, p);
  if (acftReadBool(c, s, "ConstantSpeed", 0)) p->engineFlags |= ENGINE_CONSTANT_SPEED;
  if (acftReadBool(c, s, "ReversePropOrientation", 0)) p->engineFlags |= ENGINE_REVERSE_PROP;
  // Exactly one of the two rotation flags is set.
  p->engineFlags |= rotationNegative(c, s, true) ? ENGINE_ROTATION_NEGATIVE : ENGINE_ROTATION_POSITIVE;
  p->seaLevelPower = acftReadFloat(c, s, "SLPowerDry", 0.0f);
  p->specificFuelConsumption = acftReadFloat(c, s, "BSFC", 0.00298f) * kFuelUnit;
  p->minFuelFlow = acftReadFloat(c, s, "MinFuelFlow", 0.0f);
  // The static thrust below grows with the diameter, so a zero or negative one is replaced by 2
  // instead of giving a propeller without thrust.
  p->propDiameter = acftReadPositive(c, s, "PropDiameter", 2.0f);
  const float d = p->propDiameter;
  // Power is held at 0 or more because pow with a negative base and a fractional exponent gives
  // NaN. A diameter of 2 and a power of 1000 give about 1.97 * 100 = 197.
  p->staticThrust = std::pow(d * d * 0.7853982f * 2.45f, 0.3333f) * std::pow(std::max(p->seaLevelPower, 0.0f), 0.6667f);
  p->momentOfInertia = acftReadFloat(c, s, "MomentOfInertia", 1.0f);
  readTable(c, s, "PropEfficiencyAdvanceRatioTable", 0.85f, &p->efficiencyTable);
  acftReadText(c, s, "SpinnerNodeName", "", p->spinnerNodeName, ACFT_NAME);
  acftReadText(c, s, "StaticPropNodeName", "", p->staticPropNodeName, ACFT_NAME);
  acftReadText(c, s, "SlowPropNodeName", "", p->slowPropNodeName, ACFT_NAME);
  acftReadText(c, s, "FastPropNodeName", "", p->fastPropNodeName, ACFT_NAME);
  acftReadText(c, s, "DamagedPropNodeName", "", p->damagedPropNodeName, ACFT_NAME);
  p->slowPropSpeed = acftReadFloat(c, s, "SlowPropRPM", 0.0f) * kRpm;
  p->fastPropSpeed = acftReadFloat(c, s, "FastPropRPM", 0.0f) * kRpm;
  p->maxManifoldPressure = acftReadFloat(c, s, "MaxManifoldPressure", 100.0f);
  p->minManifoldPressure = acftReadFloat(c, s, "MinManifoldPressure", 30.0f);
  // At least one blade, because the blade angle step divides by the count.
  p->bladeCount = std::max<int16_t>(acftReadShort(c, s, "NumBlades", 1), 1);
  // The floor of 1 rad/s keeps the inverse below finite, and also keeps the upper bound of the
  // next line's clamp from falling under its lower bound, which std::clamp does not allow. The
  // default of 200 rpm is about 20.9 rad/s.
  p->maxPropSpeed = std::max(acftReadFloat(c, s, "MaxPropRPM", 200.0f) * kRpm, 1.0f);
  p->idlePropSpeed = std::clamp(acftReadFloat(c, s, "IdlePropRPM", 100.0f) * kRpm, 1.0f, p->maxPropSpeed);
  p->inverseMaxPropSpeed = 1.0f / p->maxPropSpeed;
  // A share of the angle between blades, in radians: three blades give 120 * 0.39 = 46.8 degrees,
  // about 0.817.
  p->bladeAngleStep = 360.0f / p->bladeCount * 0.39f * ACFT_DEGREE;
  p->pFactor = acftReadFloat(c, s, "PropPFactorCoefficient", 1.0f);
  const LookupTable1DClass& t = p->efficiencyTable;
  // The highest entry of the table. With no entries the table's default of 0.85 stands in, and
  // max_element is not dereferenced on an empty range.
  p->bestEfficiency = t.GetCount() > 0 ? *std::max_element(t.GetValues(), t.GetValues() + t.GetCount()) : t.m_Default;
  p->torqueFactor = acftReadFloat(c, s, "PropTorqueFactor", 1.0f) * 0.1f;
  // The fallback is the exhaust position as stored, which already has the centre of gravity taken
  // off. A plain read of a missing key would not give that point.
  p->fireEffectPosition = c.ini->KeyExists(s, "FireEffectPosition") ? acftReadBodyPosition(c, s, "FireEffectPosition")
                                                                    : p->exhaustPosition;
  if (acftReadBool(c, s, "BlipSwitch", 0)) {
    p->engineFlags |= ENGINE_BLIP_SWITCH;
    // The flag goes to the whole aircraft type, so one engine with the switch is enough to set it.
    // The type may be null.
    if (c.type) c.type->typeFlags |= TYPE_PROP_BLIP_SWITCH;
    p->blipThreshold = acftReadFloat(c, s, "BlipThreshhold", 0.5f);  // the key is spelled so
  }
  return p;
}

// Null when the power settings do not rise: the engine is left out.
SystemDataClass* acftReadJetEngine(AcftReadContext& c, const char* s) {
  // The caller owns the returned record. The order matters below: the settings are read, checked
  // and scaled before the afterburner inverses and the RPM spans are worked out from them.
  auto* j = new (std::nothrow) JetEngineDataClass;
  if (!j) return nullptr;
  readEnginePart(c, s, j);
  if (acftReadBool(c, s, "HasAfterburner", 0)) j->engineFlags |= ENGINE_AFTERBURNER;
  const bool afterburner = j->engineFlags & ENGINE_AFTERBURNER;
  j->engineFlags |= rotationNegative(c, s, false) ? ENGINE_ROTATION_NEGATIVE : ENGINE_ROTATION_POSITIVE;
  j->dryThrust = acftReadFloat(c, s, "SLThrustDry", 0.0f);
  if (afterburner) {
    j->wetThrust = acftReadFloat(c, s, "SLThrustWet", 0.0f);
    readTable(c, s, "WetMachTable", 1.0f, &j->wetMachTable);
  }
  readTable(c, s, "DryMachTable", 1.0f, &j->dryMachTable);
  j->nozzleAnimationIndex = acftReadInt(c, s, "NozzleAnimationID", 0) - 1;

  // Without an afterburner the list ends at Max, so the FullAB keys are not read and Max becomes
  // the top setting.
  j->settingCount = afterburner ? JET_SETTING_COUNT : JET_FULL_AB;
  for (int i = 0; i < j->settingCount; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "%sThrottle", kPowerWords[i]);
    j->settings[i].throttle = acftReadFloat(c, s, key, 0.0f);
    std::snprintf(key, sizeof key, "%sRPM", kPowerWords[i]);
    j->settings[i].rpm = acftReadFloat(c, s, key, 0.0f);
    std::snprintf(key, sizeof key, "%sNozzle", kPowerWords[i]);
    j->settings[i].nozzle = acftReadFloat(c, s, key, 0.0f);
  }
  // The throttle steps are divided by: settings must rise from a throttle of 0 or more.
  bool rising = j->settings[0].throttle >= 0.0f;
  // Equal neighbours fail too, since their step would be zero. Missing throttle keys read 0, so a
  // section without any of them is also refused.
  for (int i = 1; i < j->settingCount; ++i) rising = rising && j->settings[i].throttle > j->settings[i - 1].throttle;
  if (!rising) {
    acftRefuse(c, s, "IdleThrottle", "the power settings' throttles do not rise; the engine is left out");
    delete j;
    return nullptr;
  }
  // The top throttle becomes 1 and the others fractions of it. Throttles of 0, 50, 80, 100 and 125
  // give a scale of 125 and become 0, 0.4, 0.64, 0.8 and 1. The check above makes the scale
  // positive.
  j->throttleScale = j->settings[j->settingCount - 1].throttle;
  for (int i = 0; i < j->settingCount; ++i) j->settings[i].throttle /= j->throttleScale;
  // Starts at 1 because the first setting has none below it. In the example above Cruise gets 1 /
  // 0.4 = 2.5 and Max 1 / 0.16 = 6.25.
  for (int i = 1; i < j->settingCount; ++i)
    j->settings[i].inverseThrottleStep = 1.0f / (j->settings[i].throttle - j->settings[i - 1].throttle);

  if (afterburner) {
    j->afterburnerStages = acftReadShort(c, s, "NumAfterburnerStages", 1);
    if (j->afterburnerStages > 0) {
      // This is the scaled Max setting, the top of dry power. It lies above Idle and below FullAB,
      // hence between 0 and 1, so both inverses exist: 0.8 gives 1.25 and 5.
      const float mil = j->settings[JET_MAX].throttle;
      j->inverseMilitaryThrottle = 1.0f / mil;
      j->inverseAfterburnerSpan = 1.0f / (1.0f - mil);
      j->inverseStageCount = 1.0f / j->afterburnerStages;
      // Set only when there is at least one stage. An afterburner with no stages keeps its engine
      // flag but does not mark the type.
      if (c.type) c.type->typeFlags |= TYPE_AFTERBURNER;
    }
  }
  j->afterburnerEffectSize = acftReadFloat(c, s, "AfterburnerEffectSize", 1.0f);
  acftReadText(c, s, "AfterburnerNodeName", "", j->afterburnerNodeName, ACFT_NAME);
  acftReadText(c, s, "AfterburnerEmitterName", "", j->afterburnerEmitterName, ACFT_NAME);
  j->maxAfterburnerAltitude = acftReadFloat(c, s, "MaxAfterburnerAlt", 0.0f);
  float tsfc0 = acftReadFloat(c, s, "TSFCM0", 0.9f);
  // Consumption at Mach 1 is raised to that at Mach 0 if the file gives less, so it does not fall
  // with speed.
  float tsfc1 = std::max(acftReadFloat(c, s, "TSFCM1", 1.26f), tsfc0);
  j->fuelConsumptionMach0 = tsfc0 * kFuelUnit;
  j->fuelConsumptionMach1 = tsfc1 * kFuelUnit;
  if (afterburner) {
    float ratio = acftReadFloat(c, s, "AfterburnerTSFC", 2.5f);
    if (tsfc1 > 0.0f) {
      // Stored relative to the dry Mach 1 figure in the file's own units: the defaults give 2.5 /
      // 1.26, about 1.98.
      j->afterburnerConsumptionRatio = ratio / tsfc1;
    } else {
      acftRefuse(c, s, "TSFCM1", "must be above 0; no afterburner consumption ratio");
      j->afterburnerConsumptionRatio = 0.0f;
    }
  }
  // The jet's key is per unit of dry thrust, so the dry thrust must be read before this. The
  // propeller reader stores its MinFuelFlow as written.
  j->minFuelFlow = acftReadFloat(c, s, "MinFuelFlow", 0.0f) * j->dryThrust * kFuelUnit;
  j->maxInletTemperature = acftReadFloat(c, s, "MaxInletTemperature", 120.0f);
  j->turbineAngularMomentum =
      acftReadFloat(c, s, "MaxTurbineRPM", 0.0f) * kRpm * acftReadFloat(c, s, "MomentOfInertia", 0.0f);

  // The temperature and oil spans go per unit of the settings' RPM.
  const float rpmSpan = j->settings[JET_MAX].rpm - j->settings[JET_IDLE].rpm;
  // Turns the spans set by readEnginePart into rates per RPM, so this may run only once for a
  // record. With Idle at 60 and Max at 100, a span of 635 becomes 15.875.
  if (rpmSpan != 0.0f) {
    j->gasTempSpan /= rpmSpan;
    j->oilPressSpan /= rpmSpan;
  } else {
    acftRefuse(c, s, "MaxRPM", "equals IdleRPM; the gas temperature and oil pressure stay at idle");
    j->gasTempSpan = 0.0f;
    j->oilPressSpan = 0.0f;
  }
  return j;
}

SystemDataClass* acftReadRocketEngine(AcftReadContext&, const char*) { return new (std::nothrow) RocketEngineDataClass; }

SystemDataClass* acftReadReactionControl(AcftReadContext& c, const char* s) {
  auto* r = new (std::nothrow) ReactionControlDataClass;
  if (!r) return nullptr;
  // There is no default control name, so a thruster without InputName gets -1.
  r->controlIndex = acftReadControlIndex(c, s, "InputName", "");
  r->throttleMin = 0.0f;
  r->throttleMax = 1.0f;
  r->throttleRate = acftReadFloat(c, s, "ThrottleRate", 10.0f);
  r->thrustAngles = acftReadAngles(c, s, "ThrustAngles");
  // Holds the full force as a vector, direction times MaxThrust, so the moment below is also that
  // of full thrust and needs no further scaling by MaxThrust.
  r->thrust = acftDirectionOfAngles(r->thrustAngles) * acftReadFloat(c, s, "MaxThrust", 0.0f);
  r->thrustPosition = acftReadBodyPosition(c, s, "ThrustPosition");
  fvecCross(&r->moment, &r->thrustPosition, &r->thrust);
  r->reverseInput = acftReadBool(c, s, "ReverseInput", 0);
  acftReadText(c, s, "ExhaustEmitterName", "", r->exhaustEmitterName, ACFT_NAME);
  r->vectorControlIndex = acftReadControlIndex(c, s, "ThrustVectorInputName", "THRUST_VECTOR_CONTROL");
  // The threshold is read only when the module has the named control; an index of -1 leaves it as
  // the record was created.
  if (r->vectorControlIndex != -1) r->minVectorInput = acftReadFloat(c, s, "MinThrustVectorInput", 0.0f);
  return r;
}
