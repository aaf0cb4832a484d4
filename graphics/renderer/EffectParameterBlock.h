// The engine values that effects read: one block for the whole module, written
// by the rasterizer as it works and read by the effects' value bindings. The
// standard-annotation names (Sas...) and the engine's own semantics each name
// an address, a size and whether the value changes from draw to draw.
#pragma once
#include <cstddef>
#include <cstdint>

#include "RasterTypes.h"

struct EffectParameterBlock {
  // Sas.Time
  float timeNow, timeLast;
  int32_t frameNumber;
  // Sas.Camera
  float worldToView[16], projection[16], worldViewProj[16];
  float nearFar[2];
  float cameraPosition[3];  // always 0: the view space is camera-relative
  // Sas.AmbientLight[0]
  float ambient[3];
  int32_t numAmbientLights;
  struct Directional {
    float color[3], direction[3];
  } directional[2];
  int32_t numDirectionalLights;
  struct Point {
    float color[3], position[3], range;
  } point[8];
  int32_t numPointLights;
  struct Spot {
    float color[3], position[3], direction[3], range, theta, phi;
  } spot[2];
  int32_t numSpotLights;
  float meshToWorld[16];
  int32_t numJoints;
  // The engine's semantics; a reset leaves them.
  float cameraGlobalPosition[3];
  float specularLightColor[3];
  float windVelocity[3];
  float fogDistance[2];
  int32_t shadowVert;
  float shadowLength[3];

  // Zeroes Sas.Time to Sas.Skeleton.NumJoints; one ambient light, one joint.
  void Reset();
  void SetTime(float now, int frame);
  void SetCamera(const raster::Matrix& view, const raster::Matrix& projection, float nearDistance,
                 float farDistance, const float* worldPosition);
  void SetWorld(const raster::Matrix& world);
  void SetAmbient(const float* rgb);
  // A light as the device gets it; beyond the room of its kind it is not recorded.
  void AddLight(const raster::Light& light);
  void ClearLights();
  void ClearLocalLights();
};

struct EffectValueEntry {
  const char* name;
  size_t offset;
  uint32_t bytes;
  bool perDraw;
};

// The module's block.
extern EffectParameterBlock g_EffectParameters;

// The entry a binding string names, without regard to case: the standard
// names first, then the engine's; null when neither has it.
const EffectValueEntry* effectFindValue(const char* name);
inline const void* effectValueAddress(const EffectValueEntry& e) {
  return reinterpret_cast<const uint8_t*>(&g_EffectParameters) + e.offset;
}
