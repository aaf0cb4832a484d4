// What every ground, naval and mobile unit of a module reads besides the object base's world:
// the aiming tables, the type lists of the flight, the ids of the classes and groups units
// create, the options and the light of the frame. One per module.
#pragma once
#include "interfaces/groundunit.h"

class GunroundTypeListClass;
class RocketunitTypeListClass;

struct UnitModuleState {
  // WeaponAI: what a turret adds to its lead and aim offset, by accuracy level.
  float leadAmount[LANDUNIT_AIM_TABLE_SIZE];
  float aimOffset[LANDUNIT_AIM_TABLE_SIZE];

  // The flight's, from BeginSession to EndSession.
  LandunitTypeListClass* types;  // "Landunit"'s list through the object manager
  GunroundTypeListClass* guns;
  RocketunitTypeListClass* missiles;
  int landunitClass, hulkClass, rocketClass;
  int wreckGroup;
  int friendlyMask, enemyMask, neutralMask;
  int shadow, effectsDetail;      // GraphicsOptions

  // The frame's, from BeginFrame.
  float lightLevel;               // 0 night .. 1 day
  float lightDim;                 // 1 - lightLevel / 2

  int destructionEffects;         // started since the module was loaded
  int tracerPhase;                // the next gun's first tracer, so a battery's tracers are out of step
};

extern UnitModuleState g_Unit;

// The flight's world of the unit code: the object base's, then the unit's own ids and options.
void unitBeginSession();
void unitEndSession();
void unitBeginFrame();
