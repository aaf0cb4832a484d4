// The clouds: CloudSetClass, the 3D clouds of one cover (clusters of screen-facing
// particles scattered over a tile that repeats around the eye), and
// CloudLayerClass, the flat tiled deck of the overcast covers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DrawSettings.h"
#include "MaterialClass.h"
#include "PositionClass.h"
#include "SkyDraw.h"

class IniFileClass;
class RNDInterface;
struct WeatherParams;

namespace skyworks {

struct CloudDefinition {
  CloudSetSettings s;
  MaterialClass material{};
};

struct CloudParticle {
  VectorClass direction;  // unit, from the cloud origin
  float distance;
  float size;  // half-size
  int16_t type;     // 0 base, 1 body, 2 upper, 3 edge
  int16_t variant;  // quarter turns of the atlas cell
  float u, v;       // atlas cell
  float depth;      // along the view at the last sort
};

struct CloudClass {
  static constexpr int kMaxParticles = 1024;
  int active = 0;
  float boxMax[3] = {}, boxMin[3] = {};
  uint8_t occupancy[4][16][16] = {};
  double x = 0, y = 0, z = 0;
  const CloudDefinition* definition = nullptr;
  std::vector<CloudParticle> particles;
  std::vector<uint16_t> order;  // back to front
  VectorClass lastForward{};
  MeshClass* mesh = nullptr;
  int Count() const { return static_cast<int>(particles.size()); }
};

// Light the clouds are drawn in.
struct CloudLight {
  float level = 1.0f;            // moon light share + sun light level, clamped 0..1
  VectorClass sun{0, 0, 1};      // towards the sun
  float scene[3] = {1, 1, 1};    // scene light colour
};

class CloudSetClass {
 public:
  static constexpr float kNearRadius2 = 225000000.0f;  // 15 km squared

  // The five definitions, then one cloud (mesh and particles) per MaxClouds.
  void Allocate(GFXInterface* gfx, IniFileClass& ini, const DrawSettingsClass& d);
  void Release(GFXInterface* gfx);
  // Once per load; later calls keep the clouds where they are.
  void SetUp(const WeatherParams& w, int cover, float fogAmount, RNDInterface* rnd);
  void Generate(CloudClass& cloud, const CloudDefinition& d, float band, RNDInterface* rnd);
  void Drift(float dx, float dy);
  void NearPass(const SkyFrame& f, const CloudLight& light);
  void FarPass(const SkyFrame& f, const CloudLight& light);
  int LineOfSight(const PositionClass& a, const PositionClass& b) const;

  int IsBuilt() const { return m_Built; }
  float Bottom() const { return m_Bottom; }
  float Top() const { return m_Top; }
  float TileWidth() const { return m_TileWidth; }
  float HalfWidth() const { return m_Half; }
  std::vector<CloudClass>& Clouds() { return m_Clouds; }
  const std::vector<CloudClass>& Clouds() const { return m_Clouds; }
  int Allocated() const { return static_cast<int>(m_Clouds.size()); }
  // Eye-relative position of the nearest copy of a cloud; keeps the tile origin.
  VectorClass Relative(const CloudClass& c, const PositionClass& eye);
  void SetSkyDistance(float skyDistance);
  // The falloff of the particle density from a cloud's centre.
  static float Falloff(int j, int i);

 private:
  void Sort(CloudClass& c, const VectorClass& forward);
  void BuildQuads(CloudClass& c, const SkyFrame& f, const CloudLight& light, const VectorClass& rel, float alpha);
  bool EyeInside(const CloudClass& c, const VectorClass& rel) const;

  int m_Built = 0;
  float m_Bottom = 0, m_Top = 0;
  CloudDefinition m_Definitions[DrawSettingsClass::kCovers];
  const CloudDefinition* m_Current = nullptr;
  std::vector<CloudClass> m_Clouds;
  float m_Half = 32000.0f, m_TileWidth = 64000.0f, m_InvHalf2 = 1.0f / (32000.0f * 32000.0f);
  double m_OriginX = 0, m_OriginY = 0;  // tile origin of the last pass
};

class CloudLayerClass {
 public:
  void ReadMaterial(GFXInterface* gfx, IniFileClass& ini, const DrawSettingsClass& d, const std::string& workDir);
  void Release(GFXInterface* gfx);
  // Meshes and textures once per load; the deck altitude every time.
  void Build(GFXInterface* gfx, int cover, float deckAltitude);
  void Position(const SkyFrame& f);
  void Draw(const SkyFrame& f, float viewRange, float level);

  int IsBuilt() const { return m_Near != nullptr; }
  MeshClass* NearMesh() const { return m_Near; }
  MeshClass* FarMesh() const { return m_Far; }
  const MaterialClass& FromAbove() const { return m_Above; }
  const MaterialClass& FromBelow() const { return m_Below; }
  float SwitchDistance() const { return m_SwitchDistance; }
  int NearInPrepare() const { return m_NearInPrepare; }
  float AppliedLight() const { return m_AppliedLight; }
  VectorClass Offset(const PositionClass& eye) const;

 private:
  MeshClass* BuildMesh(GFXInterface* gfx, int grid, bool skipCentre);
  MaterialClass* Choose(const PositionClass& eye);

  std::string m_TopTexture, m_BottomTexture, m_WorkDir;
  MeshClass* m_Far = nullptr;
  MeshClass* m_Near = nullptr;
  MaterialClass m_Above{}, m_Below{};
  int m_TileCount = 0, m_NearTileCount = 6;
  float m_TileSize = 1.0f;
  float m_Deck = 0.0f;
  float m_AppliedLight = -1.0f;
  MaterialClass* m_AppliedMaterial = nullptr;
  float m_SwitchDistance = 0.0f;
  int m_NearInPrepare = 0;
};

}  // namespace skyworks
