/*
 * Loads the settings that belong to the aircraft list as a whole, not to one type, into the single
 * g_ListSettings object. Read first calls Free, then goes through the file section by section; a
 * missing key gives the default written beside it. The AI sections are read over built-in values
 * that must be set first. The table helpers convert angle tables from degrees to radians in place,
 * so each must be applied only once to a table.
 */
#include "ListSettings.h"

#include <cstring>
#include <vector>

#include "DataReaders.h"
#include "IniFile.h"
#include "IniValues.h"
#include "Text.h"

JetbodyListSettings g_ListSettings;

// Read stores each name at the index of its key, so the order here must match the effect indices.
const char* const kEffectKeys[EFFECT_COUNT] = {"AircraftSmokeEffect", "FuelFireEffect",  "EngineDamageEffect",
                                               "EngineFireEffect",    "FuelLeakEmitter", "ContrailEmitter",
                                               "WaterSplashEffect"};

namespace {

// The key holds the name of another section, and the material is read from there. The output is
// cleared first, so a missing name or section leaves a zeroed material and a result of 0.
void readMaterial(const AcftReadContext& c, const char* section, const char* key, MaterialClass* out, int* read) {
  char name[INI_VALUE_SIZE];
  acftReadText(c, section, key, "", name, sizeof name);
  std::memset(out, 0, sizeof *out);
  // The name is tested first: without a file it is empty, and c.ini is then not touched.
  int ok = name[0] && c.ini->SectionExists(name) ? iniReadMaterial(out, c.ini, name, 0) : 0;
  if (read) *read = ok;
}

}  // namespace

// Scales only the spacing, start and inverse spacing; the entries stay as they are. A step of 5
// degrees starting at 10 becomes 0.0873 starting at 0.1745, with an inverse of about 11.46.
void acftTableXToRadians(LookupTable1DClass* t) {
  // Written as a negated test so that a NaN step is turned away along with zero and negative ones,
  // before the division below.
  if (!(t->m_DeltaX > 0.0f)) return;
  t->m_DeltaX *= ACFT_DEGREE;
  t->m_StartX *= ACFT_DEGREE;
  t->m_InvDeltaX = 1.0f / t->m_DeltaX;
}

// For tables whose entries are angles as well. The x axis is converted first, so Create is handed
// the spacing and start already in radians.
void acftTableToRadians(LookupTable1DClass* t) {
  acftTableXToRadians(t);
  if (t->GetCount() <= 0) return;
  // A copy, because Create refills the same table that these entries come from.
  std::vector<float> values(t->GetValues(), t->GetValues() + t->GetCount());
  for (float& v : values) v *= ACFT_DEGREE;
  int extrapolate = t->m_Extrapolate;
  float def = t->m_Default;
  t->Create(t->GetCount(), t->m_DeltaX, t->m_StartX, values.data());
  // Put back after Create so that they survive whatever it does to them. The default is not scaled
  // with the entries.
  t->m_Extrapolate = extrapolate;
  t->m_Default = def;
}

void acftReadStallTable(const AcftReadContext& c, const char* s, const char* prefix, float def,
                        LookupTable1DClass* t) {
  t->m_Default = def;
  t->m_Extrapolate = 0;
  // The axis is converted only after a successful read, so a table that was not read is not
  // scaled.
  if (iniReadLookupTable1D(c.ini, s, prefix, t)) acftTableXToRadians(t);
}

void JetbodyListSettings::Read(const AcftReadContext& c) {
  // Must come first: the effect names are overwritten below, and the old strings would otherwise
  // be lost without being freed.
  Free();
  const char* s = "AircraftData";
  acftReadText(c, s, "DataDirectory", "", dataDirectoryKey, sizeof dataDirectoryKey);
  acftReadText(c, s, "TextFile", "", textFile, sizeof textFile);
  acftReadText(c, s, "DecalDirectory", "Decals", decalDirectoryKey, sizeof decalDirectoryKey);
  acftReadText(c, s, "DecalAliasList", "Alias.lst", decalAliasList, sizeof decalAliasList);
  acftReadText(c, s, "PilotDirectory", "", pilotDirectoryKey, sizeof pilotDirectoryKey);

  allowUnjamAttempt = acftReadBool(c, "GunData", "AllowUnjamAttempt", 0);

  std::memset(&baseSound, 0, sizeof baseSound);
  acftReadSoundNames(c, &baseSound, "BaseSoundType");
  acftReadWindSound(c, &windOpen, "WindSoundOpen");
  acftReadWindSound(c, &windClosed, "WindSoundClosed");

  acftReadText(c, "DefaultPilot", "DefaultPilotModel", "", defaultPilotModel, sizeof defaultPilotModel);
  acftReadText(c, "DefaultPilot", "DefaultPilotHeadNode", "", defaultPilotHeadNode, sizeof defaultPilotHeadNode);

  s = "PilotHeadMovement";
  pilotPitchUpLimit = acftReadDegrees(c, s, "PilotPitchUpLimit", 0.0f);
  pilotPitchDownLimit = acftReadDegrees(c, s, "PilotPitchDownLimit", 0.0f);
  pilotYawLimit = acftReadDegrees(c, s, "PilotYawLimit", 0.0f);
  pilotPanYawRate = acftReadDegrees(c, s, "PilotPanYawRate", 0.0f);
  pilotPanPitchRate = acftReadDegrees(c, s, "PilotPanPitchRate", 0.0f);
  pilotCheckRate = acftReadFloat(c, s, "PilotCheckRate", 0.0f);
  pilotLookCameraChance = acftReadInt(c, s, "PilotLookCameraChance", 0);
  pilotLookTargetChance = acftReadInt(c, s, "PilotLookTargetChance", 0);
  pilotLookDownChance = acftReadInt(c, s, "PilotLookDownChance", 0);
  pilotLookScanChance = acftReadInt(c, s, "PilotLookScanChance", 0);
  pilotLookTurnMinG = acftReadFloat(c, s, "PilotLookTurnMinG", 0.0f);
  pilotLookTurnAngle = acftReadDegrees(c, s, "PilotLookTurnAngle", 0.0f);
  pilotLookTurnChance = acftReadInt(c, s, "PilotLookTurnChance", 0);
  pilotLookGroundMinAlt = acftReadFloat(c, s, "PilotLookGroundMinAlt", 0.0f);
  pilotLookGroundChance = acftReadInt(c, s, "PilotLookGroundChance", 0);

  // Each name is a separate allocation owned by this object and released in Free.
  for (int i = 0; i < EFFECT_COUNT; ++i) effectNames[i] = iniGetStringDup(c.ini, "Effects", kEffectKeys[i], 0);
  readMaterial(c, "Effects", "AfterburnerMaterial", &afterburnerMaterial, &afterburnerMaterialRead);

  s = "Views";
  acftReadText(c, s, "DefaultCockpit", "", defaultCockpit, sizeof defaultCockpit);
  cockpitOffsetDist = acftReadFloat(c, s, "CockpitOffsetDist", 0.0f);
  lookAroundHeight = acftReadFloat(c, s, "LookAroundHeight", 0.0f);
  headAccelFactor = acftReadFloat(c, s, "HeadAccelFactor", 0.0f);
  headRollFactor = acftReadFloat(c, s, "HeadRollFactor", 0.0f);
  headSpringFactor = acftReadFloat(c, s, "HeadSpringFactor", 0.0f);
  headDampingFactor = acftReadFloat(c, s, "HeadDampingFactor", 0.0f);
  headMoveLimit = acftReadFloat(c, s, "HeadMoveLimit", 0.0f);

  s = "Light";
  maxVertexCount = acftReadInt(c, s, "MaxVertexCount", 0);
  maxIndexCount = acftReadInt(c, s, "MaxIndexCount", 0);
  readMaterial(c, s, "LightMaterial", &lightMaterial, nullptr);
  lightDistFactor = acftReadFloat(c, s, "LightDistFactor", 0.0f);
  minLightFactor = acftReadFloat(c, s, "MinLightFactor", 0.0f);
  maxLightFactor = acftReadFloat(c, s, "MaxLightFactor", 0.0f);
  maxLightSrcDist = acftReadFloat(c, s, "MaxLightSrcDist", 0.0f);

  acftSetBuiltInAIDefaults(&ai, dogfight, attack);
  // Radians. The list belongs to no single type that could supply its own angles, so the same 15
  // degrees serves as both the clean and the full high-lift limit.
  const float fifteen = 0.2617994f;
  // The built-in values are copied out first, because the reader writes into the record that holds
  // them. The dogfight and attack arrays below are copied for the same reason.
  AIDataClass builtIn = ai;
  acftReadAIData(c, &ai, builtIn, fifteen, fifteen);
  DogfightDataClass dogfightDefaults[ACFT_SKILL_LEVELS];
  std::memcpy(dogfightDefaults, dogfight, sizeof dogfightDefaults);
  acftReadDogfightData(c, dogfight, dogfightDefaults);
  AttackProfileDataClass attackDefaults[ACFT_ATTACK_PROFILES];
  std::memcpy(attackDefaults, attack, sizeof attackDefaults);
  acftReadAttackProfiles(c, attack, attackDefaults);

  s = "CollisionData";
  float v = acftReadFloat(c, s, "SlowdownSpeed", 0.0f);
  // Only the square is stored: a speed of 3 in the file is kept as 9, so it must be compared with
  // a squared speed. The same goes for the stopped speed.
  slowdownSpeedSquared = v * v;
  v = acftReadFloat(c, s, "StoppedSpeed", 0.0f);
  stoppedSpeedSquared = v * v;
  stoppedRotation = acftReadFloat(c, s, "StoppedRotation", 0.0f);
  springFactor = acftReadFloat(c, s, "SpringFactor", 0.0f);
  friction = acftReadFloat(c, s, "Friction", 0.0f);
  maxDepth = acftReadFloat(c, s, "MaxDepth", 0.0f);
  rotationFactor = acftReadFloat(c, s, "RotationFactor", 0.0f);
  maxWheelRotation = acftReadFloat(c, s, "MaxWheelRotation", 0.0f);
  wheelRotationDecayRate = acftReadFloat(c, s, "WheelRotationDecayRate", 0.0f);
  // Stored at a tenth of the file's figure: 5 becomes 0.5.
  dampingFactor = acftReadFloat(c, s, "DampingFactor", 0.0f) * 0.1f;
  collisionDamageFactor = acftReadFloat(c, s, "CollisionDamageFactor", 1.0f);

  s = "PilotGLimits";
  blackoutStartG = acftReadFloat(c, s, "BlackoutStartG", 0.0f);
  blackoutAmount = acftReadFloat(c, s, "BlackoutAmount", 0.0f);
  redoutStartG = acftReadFloat(c, s, "RedoutStartG", 0.0f);
  redoutAmount = acftReadFloat(c, s, "RedoutAmount", 0.0f);
  restoreRate = acftReadFloat(c, s, "RestoreRate", 0.0f);

  s = "PlayerObjectLimits";
  weaponReleaseDelay = acftReadFloat(c, s, "WeaponReleaseDelay", 0.0f);
  noAutoPilotDisengage = acftReadInt(c, s, "NoAutoPilotDisengage", 0);
  easyModeMaxRollRate = acftReadFloat(c, s, "EasyModeMaxRollRate", 0.0f);

  acftReadText(c, "Gunsight", "GunsightMaterial", "", gunsightMaterial, sizeof gunsightMaterial);

  // The number passed is the table's default, and Free sets the same three values again, so a
  // change here must be made there as well.
  acftReadStallTable(c, "StallModel", "StallLiftTable", 0.5f, &stallLift);
  acftReadStallTable(c, "StallModel", "StallDragTable", 2.0f, &stallDrag);
  acftReadStallTable(c, "StallModel", "StallXacShiftTable", 0.0f, &stallXacShift);

  acftReadText(c, "Avionics", "SimpleAvionicsDLL", "", simpleAvionicsModule, sizeof simpleAvionicsModule);
  acftReadText(c, "Avionics", "SimpleAvionicsData", "", simpleAvionicsData, sizeof simpleAvionicsData);
}

void JetbodyListSettings::Free() {
  // Taken by reference so that strFree gets the address of the array slot itself and not that of a
  // copy.
  for (char*& name : effectNames) strFree(&name);
  stallLift.Free();
  stallDrag.Free();
  stallXacShift.Free();
  // A list read again starts from the tables' own defaults.
  stallLift.m_Default = 0.5f;
  stallDrag.m_Default = 2.0f;
  stallXacShift.m_Default = 0.0f;
}
