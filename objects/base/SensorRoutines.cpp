/*
 * Reads a camera's settings from an INI section and does the arithmetic that decides whether a
 * radar sees a target. A signal starts from a power constant and the squared range, then can be
 * cut by ground clutter and by jamming; the look-down and Doppler tests answer yes or no
 * separately. The functions keep no state of their own, and what they need to know about a target
 * they ask of its interfaces, each with its own answer for an object that lacks one.
 */
#include "SensorRoutines.h"

#include <cmath>
#include <cstring>

#include "IniFile.h"
#include "IniValues.h"
#include "ObjectWorld.h"
#include "interfaces/obj.h"

namespace {

constexpr int kHeightAboveGround = 1;  // ObjectInfoClass::GetValue id
constexpr float kLookDownHeight = 1000.0f;
constexpr float kSinSquared15 = 0.0669873f;  // lines of sight steeper than 15 degrees down

template <class T>
T* interfaceOf(BaseObjectClass* object, int kind) {
  // The cast from void* is unchecked, so T must be the interface class that belongs to kind.
  void* p = nullptr;
  if (!object || !object->GetInterface(kind, &p)) return nullptr;
  return static_cast<T*>(p);
}

}  // namespace

int snsReadCameraData(IniFileClass& ini, const char* section, CameraDataClass* out) {
  // The flags below are only ever or-ed in, and the search fields are filled only with DualFOV, so
  // both rely on this clearing.
  std::memset(out, 0, sizeof *out);
  out->fieldOfView = ini.GetFloat(section, "CameraFOV", 0.0f);
  out->position = iniGetVector3(&ini, section, "CameraPosition");
  out->angles = iniGetAngles(&ini, section, "CameraAngles");
  ini.GetString(section, "SightTexture", "", out->sightTexture, sizeof out->sightTexture);
  if (ini.GetBool(section, "DualFOV", 0)) {
    out->flags |= CAMERA_DUAL_FOV;
    out->searchFieldOfView = ini.GetFloat(section, "SearchFOV", 0.0f);
    ini.GetString(section, "SearchTexture", "", out->searchTexture, sizeof out->searchTexture);
  }
  if (ini.GetBool(section, "BypassFilter", 0)) out->flags |= CAMERA_BYPASS_FILTER;
  if (ini.GetBool(section, "IRImage", 0)) out->flags |= CAMERA_IR_IMAGE;
  out->seekerGimbalLimit = ini.GetFloat(section, "SeekerGimbleLimit", 0.0f);
  out->maxSeekerRange = ini.GetFloat(section, "MaxSeekerRange", 0.0f);
  out->seekerTrackRate = ini.GetFloat(section, "SeekerTrackRate", 0.0f);
  switch (ini.GetInt(section, "TrackingGateType", 0)) {
    case 1: out->flags |= CAMERA_GATE_TYPE_1; break;
    case 2: out->flags |= CAMERA_GATE_TYPE_2; break;
    case 3: out->flags |= CAMERA_GATE_TYPE_3; break;
    default: break;
  }
  switch (ini.GetInt(section, "GimbleAngleDisplayType", 0)) {
    case 1: out->flags |= CAMERA_GIMBAL_DISPLAY_1; break;
    case 2: out->flags |= CAMERA_GIMBAL_DISPLAY_2; break;
    default: break;
  }
  int showId = ini.GetBool(section, "ShowTargetID", 0);
  if (showId) out->flags |= CAMERA_SHOW_TARGET_ID;
  return showId;
}

float radarPowerFromRange(float range, float strength) {
  float r2 = range * range;
  // At strength 100 the factor is 0.25, so a cross-section of 4 at exactly this range gives a
  // return of 1: the fourth power here cancels the division in radarReturnSignal.
  return r2 * r2 * 0.25f * (0.5f + 0.005f * strength);
}

float radarReturnSignal(float squaredRange, float crossSection, float power) {
  float s = crossSection * power;
  if (squaredRange > 1.0f) s /= squaredRange * squaredRange;
  // Written as a negation so that NaN also ends up as 0.
  if (!(s > 0.0f)) return 0.0f;
  return s < 120.0f ? s : 120.0f;
}

float radarApplyGroundClutter(float signal, float h, BaseObjectClass* target) {
  if (!(signal > 0.0f) || !target) return signal;
  int air = g_ObjWorld.flags.air;
  if (!air || !(target->GetFlags() & air)) return signal;
  ObjectInfoClass* info = interfaceOf<ObjectInfoClass>(target, OBJECT_KIND_INFO);
  if (!info) return signal;
  float height = info->GetValue(kHeightAboveGround);
  if (height < h) return 0.0f;
  // The fade is continuous at both ends: 0 at h, half the signal at 2h and the full signal at 3h.
  if (height < 3.0f * h) return signal * 0.5f * (height - h) / h;
  return signal;
}

float radarApplyJamming(float signal, BaseObjectClass* observer, BaseObjectClass* target) {
  if (!(signal > 0.0f)) return signal;
  ObjectSignatureClass* sig = interfaceOf<ObjectSignatureClass>(target, OBJECT_KIND_SIGNATURE);
  if (!sig || !sig->IsJamming()) return signal;
  return signal - sig->GetJammingStrength(observer);
}

int radarIsLookDown(BaseObjectClass* target, const VectorClass* d, float squaredRange) {
  if (!target || !(d->z < 0.0f)) return 0;
  ObjectInfoClass* info = interfaceOf<ObjectInfoClass>(target, OBJECT_KIND_INFO);
  if (!info) return 0;
  // d->z over the range is the sine of the angle down; comparing squares avoids a root. At a range
  // of 1000 m the target must be more than about 259 m lower.
  if (d->z * d->z > kSinSquared15 * squaredRange) return 1;
  return info->GetValue(kHeightAboveGround) < kLookDownHeight ? 1 : 0;
}

int radarPassesDopplerGate(BaseObjectClass* target, const VectorClass* n, float notch) {
  ObjectMotionClass* motion = interfaceOf<ObjectMotionClass>(target, OBJECT_KIND_MOTION);
  if (!motion) return 0;
  VectorClass v{};
  motion->GetVelocity(&v);
  // Approaching and receding targets count alike, and only the target's own velocity is used, not
  // the observer's.
  return std::fabs(v.Dot(*n)) > notch ? 1 : 0;
}
