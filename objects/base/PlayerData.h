// The data of objects a player can fly: the module's control list and death view (with the
// shared damage data, read from the module's INI file) and the cockpit data of a type: the
// seat views and the animated instrument items.
#pragma once
#include <cstdint>

#include "MatrixClass.h"
#include "VectorClass.h"

class IniFileClass;

// The module's own INI file: the damage data, the control list and the death view.
void plyLoadInputObjectData(IniFileClass& ini);
void plyFreeInputObjectData();
// At flight start: effect ids, control ids and the death view's id.
void plyBindInputObjectData();
// The view the player's dead object hands over to; null when none is named.
const char* plyGetDeathViewName();

enum InstrumentMovementType : int {
  INSTRUMENT_NONE = 0,
  INSTRUMENT_ROTATION_X = 1,
  INSTRUMENT_ROTATION_Y = 2,
  INSTRUMENT_ROTATION_Z = 3,
  INSTRUMENT_POSITION_X = 4,
  INSTRUMENT_POSITION_Y = 5,
  INSTRUMENT_POSITION_Z = 6,
  INSTRUMENT_ANIMATION = 7,
  INSTRUMENT_TEXTURE_U = 8,
  INSTRUMENT_TEXTURE_V = 9,
  INSTRUMENT_ORIENTATION = 10,
  INSTRUMENT_ATTITUDE = 11,
  INSTRUMENT_STICK_ORIENTATION = 12,
  INSTRUMENT_ANALOG_COUNTER = 13,
  INSTRUMENT_DIGITAL_DISPLAY = 14,
  INSTRUMENT_LIGHT = 15,
};
extern const char* const kInstrumentMovementNames[16];

constexpr int INSTRUMENT_MAX_PAIRS = 16;

struct InstrumentItemClass {
  int movementType;   // InstrumentMovementType
  int itemNumber;
  char nodeName[64];  // not for ANIMATION
  int sequence;       // ANIMATION: AnimationID - 1
  char counterNodeFormat[64];
  int pairCount;      // 0..16
  float valueFactor;
  float positions[INSTRUMENT_MAX_PAIRS];
  float values[INSTRUMENT_MAX_PAIRS];
};

struct CockpitSeatViewClass {
  VectorClass offset;
  VectorClass position;
  MatrixClass viewOrientation;
  VectorClass viewAngles;  // pitch, heading, roll
  char modelName[64];
  int modelId;             // -1 until loaded
  int16_t openCockpit;
  int16_t noExternalView;
  float externalNearClip;
  float internalNearClip;
  float internalFarClip;
  char hideExternalNodeName[64];
  int hideExternalNodeId;  // -1
  float maxYaw, minYaw, maxPitch, minPitchFront, minPitchRear;  // radians
  float minMovementX, maxMovementX, minMovementZ, maxMovementZ;
  InstrumentItemClass* instruments;  // owned, zeroed; filled by the module's cockpit reader
  int instrumentCount;
  float lightRange;
  float diffuseLightFactor;
  float nightLightOn;
  float nightLightColor[3];
  float lightOuterCone;
  float lightInnerCone;
  MatrixClass lightOrientation;
};

void ckpReadInstrumentItem(IniFileClass& ini, const char* section, InstrumentItemClass* item);
// Frees what an earlier read left in the view first.
void ckpReadCockpitView(IniFileClass& ini, const char* section, CockpitSeatViewClass* view);
void ckpFreeCockpitView(CockpitSeatViewClass* view);
