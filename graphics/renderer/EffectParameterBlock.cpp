/*
 * Keeps the engine values for effects in one global block, together with tables that map a binding
 * name to an offset, a size and a per-draw flag inside it. The setters copy matrices, time and
 * lights into the block, while effectFindValue searches the tables, which are built on first use.
 * Entries hold offsets, so the field order and packing of the block are part of the contract.
 * Lights add up through AddLight until one of the clearing methods sets their counts back.
 */
#include "EffectParameterBlock.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "RasterUtil.h"

EffectParameterBlock g_EffectParameters = {};

namespace {

using B = EffectParameterBlock;
#define AT(field) offsetof(B, field)

struct Tables {
  // The entries point into these strings. Moving the vector keeps its storage, and so the
  // pointers; copying a Tables would leave the copy's entries pointing into the original.
  std::vector<std::string> names;  // owns the texts of the entries
  std::vector<EffectValueEntry> standard, engine;
};

Tables build() {
  Tables t;
  t.names.reserve(256);
  auto add = [&](std::vector<EffectValueEntry>& list, const std::string& name, size_t offset, uint32_t bytes,
                 bool perDraw) {
    t.names.push_back(name);
    // The name stays null until all texts are stored, because a growing vector may move its
    // strings.
    list.push_back({nullptr, offset, bytes, perDraw});
  };
  auto& s = t.standard;
  add(s, "Sas.Time", AT(timeNow), 12, false);
  add(s, "Sas.Time.Now", AT(timeNow), 4, false);
  add(s, "Sas.Time.Last", AT(timeLast), 4, false);
  add(s, "Sas.Time.FrameNumber", AT(frameNumber), 4, false);
  // A composite entry hands over neighbouring fields in one piece: three matrices of 64 bytes, 8
  // for the clip distances and 12 for the position make 212.
  add(s, "Sas.Camera", AT(worldToView), 212, false);
  add(s, "Sas.Camera.WorldToView", AT(worldToView), 64, false);
  add(s, "Sas.Camera.Projection", AT(projection), 64, false);
  add(s, "Sas.Camera.WorldViewProj", AT(worldViewProj), 64, false);
  add(s, "Sas.Camera.NearFarClip", AT(nearFar), 8, false);
  add(s, "Sas.Camera.Position", AT(cameraPosition), 12, false);
  add(s, "Sas.AmbientLight[0]", AT(ambient), 12, false);
  add(s, "Sas.AmbientLight[0].Color", AT(ambient), 12, false);
  add(s, "Sas.NumAmbientLights", AT(numAmbientLights), 4, false);
  for (int i = 0; i < 2; ++i) {
    std::string n = "Sas.DirectionalLight[" + std::to_string(i) + "]";
    // The second light starts 24 bytes after the first, so its direction lies 36 bytes into the
    // array.
    size_t base = AT(directional) + size_t(i) * sizeof(B::Directional);
    add(s, n, base, 24, false);
    add(s, n + ".Color", base + offsetof(B::Directional, color), 12, false);
    add(s, n + ".Direction", base + offsetof(B::Directional, direction), 12, false);
  }
  add(s, "Sas.NumDirectionalLights", AT(numDirectionalLights), 4, false);
  for (int i = 0; i < 8; ++i) {
    std::string n = "Sas.PointLight[" + std::to_string(i) + "]";
    // For light 3 the base is 3 * 28 = 84 bytes into the array and its range, after six floats, is
    // at 108. Point and spot lights are marked per draw, directional ones per use.
    size_t base = AT(point) + size_t(i) * sizeof(B::Point);
    add(s, n, base, 28, true);
    add(s, n + ".Color", base + offsetof(B::Point, color), 12, true);
    add(s, n + ".Position", base + offsetof(B::Point, position), 12, true);
    add(s, n + ".Range", base + offsetof(B::Point, range), 4, true);
  }
  add(s, "Sas.NumPointLights", AT(numPointLights), 4, true);
  for (int i = 0; i < 2; ++i) {
    std::string n = "Sas.SpotLight[" + std::to_string(i) + "]";
    size_t base = AT(spot) + size_t(i) * sizeof(B::Spot);
    add(s, n, base, 48, true);
    add(s, n + ".Color", base + offsetof(B::Spot, color), 12, true);
    add(s, n + ".Position", base + offsetof(B::Spot, position), 12, true);
    add(s, n + ".Direction", base + offsetof(B::Spot, direction), 12, true);
    add(s, n + ".Range", base + offsetof(B::Spot, range), 4, true);
    add(s, n + ".Theta", base + offsetof(B::Spot, theta), 4, true);
    add(s, n + ".Phi", base + offsetof(B::Spot, phi), 4, true);
  }
  add(s, "Sas.NumSpotLights", AT(numSpotLights), 4, true);
  add(s, "Sas.Skeleton.MeshToJointToWorld[0]", AT(meshToWorld), 64, true);
  add(s, "Sas.Skeleton.NumJoints", AT(numJoints), 4, true);
  auto& e = t.engine;
  add(e, "CAMERA_GLOBAL_POSITION", AT(cameraGlobalPosition), 12, false);
  add(e, "SPECULAR_LIGHT_COLOR", AT(specularLightColor), 12, false);
  add(e, "WIND_VELOCITY", AT(windVelocity), 12, false);
  add(e, "FOG_DISTANCE", AT(fogDistance), 8, false);
  add(e, "SHADOW_VERT", AT(shadowVert), 4, true);
  add(e, "SHADOW_LENGTH", AT(shadowLength), 12, true);
  // One index runs over both lists, which works only because every standard name is added before
  // the first engine name. An entry added out of that order would shift the names after it.
  size_t k = 0;
  for (auto* list : {&t.standard, &t.engine})
    for (EffectValueEntry& entry : *list) entry.name = t.names[k++].c_str();
  return t;
}

// The composite entries cover their parts exactly; the block must not pad.
static_assert(offsetof(B, timeNow) + 12 == offsetof(B, worldToView));
static_assert(offsetof(B, worldToView) + 212 == offsetof(B, ambient));
static_assert(sizeof(B::Directional) == 24 && sizeof(B::Point) == 28 && sizeof(B::Spot) == 48);

const Tables& tables() {
  // Built on the first call and kept until the program ends, so entry pointers stay valid.
  static const Tables t = build();
  return t;
}

void copy3(float* out, const float* in) { memcpy(out, in, 12); }

}  // namespace

const EffectValueEntry* effectFindValue(const char* name) {
  if (!name || !*name) return nullptr;
  for (const auto* list : {&tables().standard, &tables().engine})
    for (const EffectValueEntry& e : *list)
      if (strcasecmp(e.name, name) == 0) return &e;
  return nullptr;
}

void EffectParameterBlock::Reset() {
  // Clears by position: a field placed before numJoints is zeroed by a reset, one placed after it
  // keeps its value.
  memset(this, 0, offsetof(B, numJoints) + sizeof numJoints);
  numAmbientLights = 1;
  numJoints = 1;
}

void EffectParameterBlock::SetTime(float now, int frame) {
  // The old time moves to timeLast first. Calls with 1.0 and then 1.5 leave 1.0 and 1.5; a second
  // call with the same time makes both equal.
  timeLast = timeNow;
  timeNow = now;
  frameNumber = frame;
}

void EffectParameterBlock::SetCamera(const raster::Matrix& view, const raster::Matrix& proj, float n, float f,
                                     const float* worldPosition) {
  memcpy(worldToView, &view, 64);
  memcpy(projection, &proj, 64);
  // View times projection only; the world matrix stays apart in meshToWorld.
  raster::Matrix product = raster::multiply(view, proj);
  memcpy(worldViewProj, &product, 64);
  nearFar[0] = n, nearFar[1] = f;
  // Without a position the global camera position keeps its former value.
  if (worldPosition) copy3(cameraGlobalPosition, worldPosition);
}

void EffectParameterBlock::SetWorld(const raster::Matrix& world) { memcpy(meshToWorld, &world, 64); }

void EffectParameterBlock::SetAmbient(const float* rgb) { copy3(ambient, rgb); }

void EffectParameterBlock::AddLight(const raster::Light& l) {
  const float diffuse[3] = {l.diffuse.r, l.diffuse.g, l.diffuse.b};
  if (l.type == raster::LightType::Directional) {
    if (numDirectionalLights >= 2) return;
    Directional& d = directional[numDirectionalLights];
    copy3(d.color, diffuse);
    copy3(d.direction, l.direction);
    // Only the first directional light since the last clearing supplies the specular colour.
    if (numDirectionalLights == 0) {
      const float specular[3] = {l.specular.r, l.specular.g, l.specular.b};
      copy3(specularLightColor, specular);
    }
    ++numDirectionalLights;
  } else if (l.type == raster::LightType::Point) {
    if (numPointLights >= 8) return;
    Point& p = point[numPointLights++];
    copy3(p.color, diffuse);
    copy3(p.position, l.position);
    p.range = l.range;
  } else {
    if (numSpotLights >= 2) return;
    Spot& s = spot[numSpotLights++];
    copy3(s.color, diffuse);
    copy3(s.position, l.position);
    copy3(s.direction, l.direction);
    s.range = l.range, s.theta = l.theta, s.phi = l.phi;
  }
}

void EffectParameterBlock::ClearLights() {
  numDirectionalLights = 0;
  // The first colour goes black as well, so an effect that reads light 0 without looking at the
  // count gets no light from it.
  memset(directional[0].color, 0, 12);
  memset(specularLightColor, 0, 12);
}

void EffectParameterBlock::ClearLocalLights() {
  numPointLights = numSpotLights = 0;
  memset(point[0].color, 0, 12);
  memset(spot[0].color, 0, 12);
  // The range becomes 1, not 0, so an effect that divides by it still gets a finite result.
  point[0].range = spot[0].range = 1.0f;
}
