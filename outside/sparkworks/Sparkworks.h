// Sparkworks: the particle system (PTS). Effects and emitters by name from our particle
// file, one pool of particles moved by gravity, wind and drag, drawn as camera-facing
// textured quads in meshes queued into the graphics engine's current scene.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MaterialClass.h"
#include "MatrixClass.h"
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/pts.h"

class GFXInterface;
class MeshClass;

class SparkworksClass final : public PTSInterface {
 public:
  static constexpr int kPoolSize = 8192;
  static constexpr double kEmitterTimeout = 0.25;  // s of simulation without ptsUpdateEmitter
  static constexpr float kGravity = 9.81f;         // m/s^2 at Gravity = 1
  static constexpr int kMeshQuads = 2048;          // quads per queued mesh (16-bit counts)

  enum Kind { KIND_BURST, KIND_STREAM };

  // One entry of the particle file.
  struct Effect {
    std::string name;
    Kind kind = KIND_BURST;
    std::string texture;  // as the file gives it
    int textureSlot = -1;
    int count = 0;        // BURST: particles at the start, after detail scaling
    float rate = 0;       // STREAM: particles per second, after detail scaling
    float life = 1;       // s
    float size = 1;       // m, edge of the quad
    float growth = 0;     // m/s
    float speed = 0;      // m/s along the emission axis
    float spread = 0;     // radians, half angle of the emission cone
    float colour[3] = {1, 1, 1};
    float alpha = 1;
    float gravity = 0;     // times kGravity, downwards; negative rises
    float windFactor = 0;  // share of the wind that carries a particle
    float drag = 0;        // 1/s, slows a particle's own motion
    float duration = 0;    // s of emission after a start or refresh
  };

  struct Particle {
    double position[3];
    float velocity[3];  // own motion; the wind share is added when moving
    float age, life;
    float size, growth;
    float alpha;
    int effect;
    int handle;
  };

  void ptsLoadSparkworksData(const char* file, int detail) override;
  void ptsUnloadData() override;
  int ptsGetEffectId(const char* name) override;
  int ptsGetEmitterId(const char* name) override;
  void ptsCreateEffect(int* handle, int effectId, const ParticleEffectParams* params, float extra) override;
  void ptsUpdateEmitter(int* handle, int emitterId, const ParticleEffectParams* params, float extra) override;
  void ptsUpdate(float seconds) override;
  void ptsRender() override;
  void ptsSetViewPosition(const PositionClass* position) override;
  void ptsSetViewVelocity(const VectorClass* velocity) override;
  void ptsSetViewOrientation(const MatrixClass* orientation) override;
  void ptsSetWindVelocity(const VectorClass* velocity) override;
  void ptsSetLightLevel(float level) override;

  // Tests hand in their own engine; otherwise GFX is fetched at load and released at unload.
  void SetServices(GFXInterface* gfx);
  void Release();

  // For tests.
  bool IsLoaded() const { return m_Loaded; }
  int GetEffectCount() const { return int(m_Effects.size()); }
  const Effect* GetEffect(int id) const;
  int GetTextureId(int id) const;
  const std::deque<Particle>& GetParticles() const { return m_Pool; }
  int CountParticles(int handle) const;
  bool IsLive(int handle) const { return m_Instances.count(handle) != 0; }
  int GetInstanceCount() const { return int(m_Instances.size()); }
  double GetTime() const { return m_Time; }

  // Moves one particle over dt seconds in a constant wind: the exact solution of
  // x' = u + windFactor * wind, u' = g - drag * u, so step sizes do not matter.
  static void Advance(Particle& p, const Effect& e, const VectorClass& wind, float dt);

 private:
  // A mesh of quads relative to the eye with its material (a copy of the batch's blended
  // record for its texture); both live until the scene that queued them is drawn.
  struct DrawMesh {
    MeshClass* mesh = nullptr;
    MaterialClass material;
  };
  DrawMesh* MeshAt(size_t index);
  void ReleaseMeshes();
  std::vector<std::unique_ptr<DrawMesh>> m_Meshes;
  bool m_MeshShortTold = false;
  struct Instance {
    int effect = -1;
    bool emitter = false;
    double position[3] = {};
    double emitFrom[3] = {};  // where the last step's emission ended
    float velocity[3] = {};
    float direction[3] = {};
    float size = 1;
    float alphaScale = 1;
    double refreshed = 0;     // simulation time of the start or last refresh
    bool moved = false;       // refreshed since the last step
    float carry = 0;          // fraction of a particle owed to the next step
    int alive = 0;
  };
  struct TextureSlot {
    std::string name;
    int id = -1;
  };

  void ReadFile(const char* file, int detail);
  bool ReadEffect(class IniFileClass& ini, const char* file, const char* section, float scale, Effect* out);
  int FindTexture(const char* file, const std::string& name);
  int FindId(const char* name, const char* what);
  void Start(int* handle, int id, const ParticleEffectParams* params, float extra, bool emitter);
  void Place(Instance& in, const ParticleEffectParams* params, float extra);
  void Emit(int handle, Instance& in, int count, const double* from, const double* to, float stepSeconds);
  void Spawn(int handle, Instance& in, const double* at, float age);
  void Drop(size_t count);
  float Random();
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));

  GFXInterface* m_Gfx = nullptr;
  bool m_Fetched = false;
  bool m_Loaded = false;
  std::string m_File;
  std::vector<Effect> m_Effects;
  std::vector<TextureSlot> m_Textures;
  std::set<std::string> m_Reported;  // unknown names already told about
  std::map<int, Instance> m_Instances;
  std::deque<Particle> m_Pool;  // oldest first
  int m_NextHandle = 1;         // 0 and -1 never name an effect
  double m_Time = 0;
  unsigned m_Seed = 1;
  PositionClass m_Eye{0, 0, 0};
  MatrixClass m_EyeOrientation = MatrixClass::Identity();
  VectorClass m_Wind{0, 0, 0};
  float m_Light = 1;
  int m_Trace = -1;
};

extern SparkworksClass g_Sparkworks;
