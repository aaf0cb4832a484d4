/*
 * Loads the module-wide player data and parses cockpit seat views and instrument items from INI
 * sections. The module data goes through three stages: load reads names, bind turns them into ids
 * once the world's interfaces exist, and free releases them. The death view's name is held here
 * between load and bind, while its id goes to a static of InputObjectClass. The cockpit readers
 * keep no state of their own and fill the struct the caller passes.
 */
#include "PlayerData.h"

#include <cstdio>
#include <cstring>

#include "DamageData.h"
#include "IniFile.h"
#include "IniValues.h"
#include "InputObjectClass.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PlayerControlList.h"
#include "Text.h"
#include "interfaces/vmg.h"

// Looked up by index, so the order must match InstrumentMovementType.
const char* const kInstrumentMovementNames[16] = {
    "NONE",        "ROTATION_X", "ROTATION_Y",  "ROTATION_Z",        "POSITION_X",     "POSITION_Y",
    "POSITION_Z",  "ANIMATION",  "TEXTURE_U",   "TEXTURE_V",         "ORIENTATION",    "ATTITUDE",
    "STICK_ORIENTATION", "ANALOG_COUNTER", "DIGITAL_DISPLAY", "LIGHT",
};

namespace {

char* g_DeathViewName = nullptr;
constexpr float kDegree = 0.017453292f;

float degrees(IniFileClass& ini, const char* section, const char* key) {
  return ini.GetFloat(section, key, 0.0f) * kDegree;
}

}  // namespace

void plyLoadInputObjectData(IniFileClass& ini) {
  dmgReadGameObjectData(ini);
  g_PlayerControls.Read(ini);
  // Releases the name of an earlier load before the pointer is overwritten.
  strFree(&g_DeathViewName);
  g_DeathViewName = iniGetStringDup(&ini, "InputObjectData", "DeathView", 0);
}

void plyFreeInputObjectData() {
  strFree(&g_DeathViewName);
  g_PlayerControls.Free();
  dmgFreeGameObjectData();
}

void plyBindInputObjectData() {
  dmgResolveDamageEffects();
  g_PlayerControls.Bind();
  // Without a view manager or a name the id is -1. The static is shared by all input objects, so a
  // new bind replaces it for each of them.
  InputObjectClass::s_DeathViewId =
      g_ObjWorld.vmg && g_DeathViewName ? g_ObjWorld.vmg->vmgFindView(g_DeathViewName) : -1;
}

const char* plyGetDeathViewName() { return g_DeathViewName; }

void ckpReadInstrumentItem(IniFileClass& ini, const char* s, InstrumentItemClass* item) {
  // Fields that the movement type does not use stay zero, such as nodeName for an animation or
  // pairCount for a counter.
  std::memset(item, 0, sizeof *item);
  char text[INI_VALUE_SIZE];
  ini.GetString(s, "MovementType", "", text, sizeof text);
  item->movementType = INSTRUMENT_NONE;
  // An empty type skips the search; an unknown one matches nothing. Both leave INSTRUMENT_NONE.
  for (int i = 0; i < 16 && text[0]; ++i)
    if (strEqual(text, kInstrumentMovementNames[i], 0)) item->movementType = i;
  int type = item->movementType;
  item->itemNumber = ini.GetInt(s, "ItemNumber", -1);
  // The file counts animations from 1 and the item from 0: AnimationID 3 gives sequence 2, and a
  // missing key gives -1.
  if (type == INSTRUMENT_ANIMATION)
    item->sequence = ini.GetInt(s, "AnimationID", 0) - 1;
  else
    ini.GetString(s, "NodeName", "", item->nodeName, sizeof item->nodeName);
  ini.GetString(s, "ValueUnit", "", text, sizeof text);
  item->valueFactor = unitGetFactor(text);
  // Types 0 to 9 and the light map a value to a position through pairs; types 10 to 14 read none.
  if (type < INSTRUMENT_ORIENTATION || type == INSTRUMENT_LIGHT) {
    float positionFactor =
        type >= INSTRUMENT_ROTATION_X && type <= INSTRUMENT_ROTATION_Z ? kDegree : 1.0f;
    // Only rotation positions are angles, turned from degrees into radians; the others are kept as
    // written.
    int n = ini.CountKeys(s, "Set[%02d].Position");
    // Limits the count to the arrays' size: 20 keys give 16 pairs, and a count below 1 gives none.
    item->pairCount = n > INSTRUMENT_MAX_PAIRS - 1 ? INSTRUMENT_MAX_PAIRS : (n > 0 ? n : 0);
    for (int i = 0; i < item->pairCount; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "Set[%02d].Position", i + 1);
      item->positions[i] = ini.GetFloat(s, key, 0.0f) * positionFactor;
      std::snprintf(key, sizeof key, "Set[%02d].Value", i + 1);
      item->values[i] = ini.GetFloat(s, key, 0.0f) * item->valueFactor;
    }
  }
  if (type == INSTRUMENT_ANALOG_COUNTER || type == INSTRUMENT_DIGITAL_DISPLAY) {
    ini.GetString(s, "CounterNodeFormat", "", item->counterNodeFormat, sizeof item->counterNodeFormat);
    float scale = ini.GetFloat(s, "Scale", 1.0f);
    // Folds the scale into the factor: a factor of 1 with Scale 100 becomes 0.01. A scale of 0 is
    // ignored to avoid the division.
    if (scale != 0.0f) item->valueFactor /= scale;
  }
}

void ckpFreeCockpitView(CockpitSeatViewClass* view) {
  delete[] view->instruments;
  view->instruments = nullptr;
  view->instrumentCount = 0;
}

void ckpReadCockpitView(IniFileClass& ini, const char* s, CockpitSeatViewClass* v) {
  // Must come before the memset, which would wipe the pointer and leak the array. The view's
  // instruments pointer must therefore be null or come from an earlier read, so a new view has to
  // be zeroed by its owner.
  ckpFreeCockpitView(v);
  std::memset(v, 0, sizeof *v);
  ini.GetString(s, "ModelName", "", v->modelName, sizeof v->modelName);
  v->modelId = -1;
  v->offset = iniGetVector3(&ini, s, "Offset");
  v->position = iniGetVector3(&ini, s, "Position");
  v->viewAngles = iniGetAngles(&ini, s, "ViewAngles");
  // The call takes heading, pitch, roll, while the vector holds pitch in x and heading in y.
  fmatSetHeadingPitchRoll(&v->viewOrientation, v->viewAngles.y, v->viewAngles.x, v->viewAngles.z);
  v->openCockpit = static_cast<int16_t>(ini.GetBool(s, "OpenCockpit", 0) != 0);
  v->noExternalView = static_cast<int16_t>(ini.GetBool(s, "NoExternalView", 0) != 0);
  v->externalNearClip = ini.GetFloat(s, "ExternalClipDistMin", 0.1f);
  v->internalNearClip = ini.GetFloat(s, "InternalClipDistMin", 0.01f);
  v->internalFarClip = ini.GetFloat(s, "InternalClipDistMax", 10.0f);
  ini.GetString(s, "HideExternalNodeName", "", v->hideExternalNodeName, sizeof v->hideExternalNodeName);
  v->hideExternalNodeId = -1;
  int n = ini.CountKeys(s, "Instrument[%03d]");
  if (n > 0) {
    // Only the array is made here, one zeroed item per key counted.
    v->instruments = new InstrumentItemClass[n]();
    v->instrumentCount = n;
  }
  v->maxYaw = degrees(ini, s, "MaxYaw");
  v->minYaw = degrees(ini, s, "MinYaw");
  v->maxPitch = degrees(ini, s, "MaxPitch");
  v->minPitchFront = degrees(ini, s, "MinPitchFront");
  v->minPitchRear = degrees(ini, s, "MinPitchRear");
  // The lower limits are stored with their sign turned: -0.03 in the file becomes 0.03, a
  // distance.
  v->minMovementX = -ini.GetFloat(s, "MinMovementX", -0.03f);
  v->maxMovementX = ini.GetFloat(s, "MaxMovementX", 0.03f);
  v->minMovementZ = -ini.GetFloat(s, "MinMovementZ", -0.03f);
  v->maxMovementZ = ini.GetFloat(s, "MaxMovementZ", 0.03f);
  v->lightRange = ini.GetFloat(s, "LightRange", 0.0f);
  v->lightOuterCone = ini.GetFloat(s, "LightOuterConeAngle", 0.0f);
  v->lightInnerCone = ini.GetFloat(s, "LightInnerConeAngle", 0.0f);
  VectorClass la = iniGetAngles(&ini, s, "LightAngles");
  MatrixClass light;
  fmatSetHeadingPitchRoll(&light, la.y, la.x, la.z);
  // The light's angles are relative to the seat's view.
  fmatMultiply(&v->lightOrientation, &v->viewOrientation, &light);
  v->diffuseLightFactor = ini.GetFloat(s, "DiffuseLightFactor", 0.0f);
  v->nightLightOn = ini.GetFloat(s, "NightLightOn", 0.0f);
  iniReadColor3(v->nightLightColor, &ini, s, "NightLightColor");
}
