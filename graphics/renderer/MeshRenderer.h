// MeshRendererClass: every mesh drawn in 3-D goes through the engine's one mesh
// renderer. Immediate renders draw at once; queued renders file meshes in the
// solid list (material, vertex array, then front to back) and the alpha list
// (back to front), draw them at the end of the render, with the shadow volumes
// of the casters and the shadowed re-draw between them.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Rasterizer.h"
#include "ShadowVolume.h"
#include "common/MaterialClass.h"
#include "common/MeshData.h"

// Solid entry flags.
constexpr int16_t SOLID_SHADOW_ONLY = 0x1;  // casts its volume, never drawn
constexpr int16_t SOLID_FIXED_ORDER = 0x2;

struct SolidMeshEntry {
  MeshData* mesh;
  const float* position;
  const MatrixClass* orientation;
  float centre[3];  // camera-relative sphere centre
  float distance2;
  int16_t shadowKind;
  int16_t flags;
};

struct AlphaMeshEntry {
  MeshData* mesh;
  const float* position;
  const MatrixClass* orientation;
  float centre[3];
  float distance2;
};

// The lights the mesh renderer keeps per render: directional and local lists, and
// the chosen local lights of the mesh being drawn. Fixed room; extras are dropped.
struct LightList {
  void Create(int room);
  void Clear() { items.clear(); }
  int Add(const LightData* light);
  int Count() const { return int(items.size()); }
  std::vector<const LightData*> items;
  int room = 0;
};

class MeshRendererClass {
 public:
  static constexpr int kStartCapacity = 4096;
  static constexpr int kCasterRoom = 4096;
  static constexpr int kLightsPerMesh = 8;
  static constexpr int kDirectionalLights = 8;

  MeshRendererClass();
  ~MeshRendererClass();
  MeshRendererClass(const MeshRendererClass&) = delete;
  MeshRendererClass& operator=(const MeshRendererClass&) = delete;

  // From gfxInitialize: lists, light lists and (when shadows are available) the
  // shadow scratch memory and the shadow effect, on the rasterizer r.
  int Setup(const GraphicsSettings& settings, const RendererOptions& options, RasterizerInterface* r);
  // From gfxShutdown.
  void Release();

  // From gfxBeginRender.
  void BeginRender(int immediate);
  // From gfxApplyLights (and gfxClearLights with count 0): the frame's lights
  // in submission order go to the directional and local lists.
  void RefreshLights(const LightData* lights, int count);

  // Hands in a mesh at a camera-relative position; centreFlag adds the sphere
  // centre turned by the orientation. 1 when taken, 0 when rejected.
  int AddMesh(MeshData* mesh, const float* position, const MatrixClass* orientation, int centreFlag, int shadowKind,
              int shadowOnly);

  // The body of gfxEndRender and the end of gfxRenderScene: draws the lists
  // and the shadow volumes and ends the render.
  void EndRender3D();
  int DrawSolidList();
  int DrawAlphaList();
  int DrawShadowVolumes();
  void EndRender();

  // gfxBeginScene resets it; gfxGetMeshCount reads it.
  void ResetPrimitiveTotal() { m_PrimitiveTotal = 0; }
  int GetPrimitiveTotal() const { return m_PrimitiveTotal; }
  int GetLargestVertexCount() const { return m_LargestVertexCount; }
  int GetLargestIndexCount() const { return m_LargestIndexCount; }

  // State the tests and the scene code read.
  int GetSolidCapacity() const { return m_Solid.capacity; }
  int GetAlphaCapacity() const { return m_Alpha.capacity; }
  int GetSolidCount() const { return m_SolidCount; }
  int GetAlphaCount() const { return m_AlphaCount; }
  int GetCasterCount() const { return int(m_EngineCasters.size() + m_EffectCasters.size()); }
  int ShadowsAvailable() const { return m_ShadowsAvailable; }
  const LightList& DirectionalLights() const { return m_Directional; }
  const LightList& LocalLights() const { return m_Local; }

 private:
  struct Node {
    Node* later;
    Node* earlier;
    Node* parent;
    void* entry;
  };
  // An ordered binary tree, never rebalanced, on a pool of nodes.
  struct Tree {
    int Create(int nodes);
    void Free();
    // Every node back to the pool.
    void Empty();
    Node* Take(void* entry);
    // The in-order walk into order; answers the node count.
    int Walk();
    Node* root = nullptr;
    Node* freeList = nullptr;
    int count = 0;
    std::unique_ptr<Node[]> pool;
    std::unique_ptr<Node*[]> order;
    int room = 0;
  };
  template <typename Entry>
  struct Block {
    int Create(int capacity);
    void Free();
    int capacity = 0;
    std::unique_ptr<Entry[]> records;
  };

  void DrawMesh(MeshData* mesh, const float* position, const MatrixClass* orientation, const float* centre);
  void ChooseLocalLights(const float* centre, float radius);
  void AddToSolidList(MeshData* mesh, const float* position, const MatrixClass* orientation, const float* centre,
                      float distance2, int kind, int shadowOnly);
  void AddToAlphaList(MeshData* mesh, const float* position, const MatrixClass* orientation, const float* centre,
                      float distance2);
  void InsertSolid(Node* node);
  void InsertAlpha(Node* node);
  int MakeSolid(int capacity);
  int MakeAlpha(int capacity);
  void InsertSentinel();
  void ShadowedPass(int (MeshRendererClass::*draw)());
  int DrawCasters(std::vector<SolidMeshEntry*>& list, int useEffect, const VectorClass& light);

  RasterizerInterface* m_Rasterizer = nullptr;
  Block<SolidMeshEntry> m_Solid;
  Tree m_SolidTree;
  int m_SolidCount = 1;
  Block<AlphaMeshEntry> m_Alpha;
  Tree m_AlphaTree;
  int m_AlphaCount = 0;
  LightList m_Directional, m_Local, m_MeshLights;
  std::vector<float> m_MeshLightStrength;
  int m_Immediate = 1;
  int m_ShadowsAvailable = 0;
  ShadowScratch m_Scratch;
  std::vector<SolidMeshEntry*> m_EngineCasters, m_EffectCasters;
  int m_PrimitiveTotal = 0;
  int m_LargestVertexCount = 0, m_LargestIndexCount = 0;
  int m_SilhouetteRefresh = 1;
  MaterialClass m_SentinelMaterial = {};
  MeshData m_SentinelMesh = {};
  SolidMeshEntry m_Sentinel = {};
};

// The engine's one mesh renderer: made by gfxInitialize, null before and after.
MeshRendererClass* rendererMeshRenderer();
// The shadow light: the first directional light at the start of the last render
// that had one; null until then.
const LightData* meshRendererShadowLight();
// Whether the camera looked along the shadow light at the start of the render.
int meshRendererLightFacing();
// Non-zero when "ShadowVolume.fx" loaded.
int meshRendererShadowEffect();
