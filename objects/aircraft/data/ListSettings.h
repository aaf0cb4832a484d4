// The module-wide settings of the aircraft list file Jetbody.ini: folders and names, the base
// sounds, the pilot figure's head movement, effects, views, the light batch, ground collision,
// the pilot's g limits, the player aids, the gunsight, the global stall tables and the
// simplified avionics, with the module-wide AI defaults. Read while the type list is built,
// freed with it.
#pragma once
#include <cstdint>

#include "AircraftType.h"
#include "LookupTable1DClass.h"
#include "MaterialClass.h"
#include "interfaces/types.h"

struct AcftReadContext;

enum AircraftEffect : int {
  EFFECT_AIRCRAFT_SMOKE = 0,
  EFFECT_FUEL_FIRE,
  EFFECT_ENGINE_DAMAGE,
  EFFECT_ENGINE_FIRE,
  EMITTER_FUEL_LEAK,
  EMITTER_CONTRAIL,
  EFFECT_WATER_SPLASH,
  EFFECT_COUNT
};
extern const char* const kEffectKeys[EFFECT_COUNT];

struct JetbodyListSettings {
  JetbodyListSettings() { Free(); }
  JetbodyListSettings(const JetbodyListSettings&) = delete;
  JetbodyListSettings& operator=(const JetbodyListSettings&) = delete;
  ~JetbodyListSettings() { Free(); }

  // Reads every module-wide section of the list file; the AI defaults too.
  void Read(const AcftReadContext& c);
  // Frees the allocated names and the global stall tables.
  void Free();

  // "AircraftData"
  char dataDirectoryKey[KESH_MAX_PATH] = {};
  char textFile[KESH_MAX_PATH] = {};
  char decalDirectoryKey[KESH_MAX_PATH] = {};
  char decalAliasList[KESH_MAX_PATH] = {};
  char pilotDirectoryKey[KESH_MAX_PATH] = {};
  // "GunData"
  int allowUnjamAttempt = 0;
  // "BaseSoundType", "WindSoundOpen", "WindSoundClosed"
  AircraftSoundDataClass baseSound = {};
  WindSoundDataClass windOpen = {}, windClosed = {};
  // "DefaultPilot"
  char defaultPilotModel[KESH_MAX_PATH] = {};
  char defaultPilotHeadNode[ACFT_NAME] = {};
  // "PilotHeadMovement"
  float pilotPitchUpLimit = 0, pilotPitchDownLimit = 0, pilotYawLimit = 0;  // radians
  float pilotPanYawRate = 0, pilotPanPitchRate = 0;                          // radians per second
  float pilotCheckRate = 0;                                                  // s
  int pilotLookCameraChance = 0, pilotLookTargetChance = 0, pilotLookDownChance = 0, pilotLookScanChance = 0;
  float pilotLookTurnMinG = 0, pilotLookTurnAngle = 0;
  int pilotLookTurnChance = 0;
  float pilotLookGroundMinAlt = 0;
  int pilotLookGroundChance = 0;
  // "Effects": allocated copies, null when empty
  char* effectNames[EFFECT_COUNT] = {};
  MaterialClass afterburnerMaterial = {};
  int afterburnerMaterialRead = 0;
  // "Views"
  char defaultCockpit[KESH_MAX_PATH] = {};
  float cockpitOffsetDist = 0, lookAroundHeight = 0, headAccelFactor = 0, headRollFactor = 0,
        headSpringFactor = 0, headDampingFactor = 0, headMoveLimit = 0;
  // "Light"
  int maxVertexCount = 0, maxIndexCount = 0;
  MaterialClass lightMaterial = {};
  float lightDistFactor = 0, minLightFactor = 0, maxLightFactor = 0, maxLightSrcDist = 0;
  // "CollisionData"
  float slowdownSpeedSquared = 0, stoppedSpeedSquared = 0;
  float stoppedRotation = 0, springFactor = 0, friction = 0, maxDepth = 0, rotationFactor = 0,
        maxWheelRotation = 0, wheelRotationDecayRate = 0;
  float dampingFactor = 0;  // x 0.1
  float collisionDamageFactor = 1;
  // "PilotGLimits"
  float blackoutStartG = 0, blackoutAmount = 0, redoutStartG = 0, redoutAmount = 0, restoreRate = 0;
  // "PlayerObjectLimits"
  float weaponReleaseDelay = 0;
  int noAutoPilotDisengage = 0;
  float easyModeMaxRollRate = 0;
  // "Gunsight"
  char gunsightMaterial[ACFT_NAME] = {};
  // "StallModel": the tables a component without its own points at
  LookupTable1DClass stallLift, stallDrag, stallXacShift;
  // "Avionics"
  char simpleAvionicsModule[KESH_MAX_PATH] = {};
  char simpleAvionicsData[KESH_MAX_PATH] = {};
  // The AI defaults ("AIData", "Dogfight..." and the attack sections) over the built-in ones.
  AIDataClass ai = {};
  DogfightDataClass dogfight[ACFT_SKILL_LEVELS] = {};
  AttackProfileDataClass attack[ACFT_ATTACK_PROFILES] = {};
};

extern JetbodyListSettings g_ListSettings;

// The stall tables of "StallModel" (and of a component's own): x in degrees in the file.
void acftReadStallTable(const AcftReadContext& c, const char* section, const char* prefix, float defaultValue,
                        LookupTable1DClass* table);
// Turns a table's x axis from degrees into radians (when its step is positive).
void acftTableXToRadians(LookupTable1DClass* table);
// The same, and the values too.
void acftTableToRadians(LookupTable1DClass* table);
