// Sensor routines of the object modules: the data of an electro-optical or infrared camera and
// seeker, and the radar detection arithmetic (power, return strength, ground clutter, jamming,
// look-down and the Doppler notch).
#pragma once
#include <cstddef>
#include <cstdint>

#include "VectorClass.h"

class IniFileClass;
class BaseObjectClass;

enum CameraDataFlags : uint32_t {
  CAMERA_GATE_TYPE_1 = 0x1,
  CAMERA_GATE_TYPE_2 = 0x2,
  CAMERA_GATE_TYPE_3 = 0x4,
  CAMERA_GIMBAL_DISPLAY_1 = 0x100,
  CAMERA_GIMBAL_DISPLAY_2 = 0x200,
  CAMERA_IR_IMAGE = 0x10000,
  CAMERA_BYPASS_FILTER = 0x20000,
  CAMERA_DUAL_FOV = 0x40000,
  CAMERA_SHOW_TARGET_ID = 0x80000,
};

// Handed between modules: the layout is fixed.
struct CameraDataClass {
  uint32_t flags;            // CameraDataFlags
  VectorClass position;      // body axes
  VectorClass angles;        // pitch, heading, roll (radians)
  float fieldOfView;         // as written in the file
  float searchFieldOfView;   // DualFOV only
  char sightTexture[64];
  char searchTexture[64];    // DualFOV only
  uint8_t reserved[68];
  float seekerGimbalLimit;
  float maxSeekerRange;
  float seekerTrackRate;
};
static_assert(sizeof(CameraDataClass) == 244);
static_assert(offsetof(CameraDataClass, sightTexture) == 36);
static_assert(offsetof(CameraDataClass, seekerGimbalLimit) == 232);

// Zero-fills out and reads the section; answers the ShowTargetID value.
int snsReadCameraData(IniFileClass& ini, const char* section, CameraDataClass* out);

// The power constant of a radar rated to see strength S at range R.
float radarPowerFromRange(float range, float strength);
// crossSection x power / squaredRange^2 (no division at 1 m^2 or less), within 0..120.
float radarReturnSignal(float squaredRange, float crossSection, float power);
// Air targets below clutterHeight above the ground are lost; up to 3 x clutterHeight they
// fade in.
float radarApplyGroundClutter(float signal, float clutterHeight, BaseObjectClass* target);
// Less the target's jamming against the observer; may fall below 0.
float radarApplyJamming(float signal, BaseObjectClass* observer, BaseObjectClass* target);
// 1 when the target below the radar is seen against the ground.
int radarIsLookDown(BaseObjectClass* target, const VectorClass* toTarget, float squaredRange);
// 1 when the target's radial speed along the unit line of sight is beyond the notch.
int radarPassesDopplerGate(BaseObjectClass* target, const VectorClass* lineOfSight, float notchSpeed);
