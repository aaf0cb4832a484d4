// MeshRendererClass: every mesh drawn in 3-D goes through the engine's one mesh
// renderer. Immediate renders draw at once; queued renders file meshes in the
// solid list (material, vertex array, then front to back) and the alpha list
// (back to front), draw them at the end of the render, with the shadow volumes
// of the casters and the shadowed re-draw between them.
#pragma once
#include <cstdint>

#include "Rasterizer.h"
#include "common/MeshData.h"

class MeshRendererClass {
 public:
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
  int AddMesh(MeshData* mesh, const float* position, const MatrixClass* orientation, int centreFlag,
              int shadowKind, int shadowOnly);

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

 private:
  void DrawMesh(MeshData* mesh, const float* position, const MatrixClass* orientation);

  RasterizerInterface* m_Rasterizer = nullptr;
  int m_Immediate = 1;
  int m_PrimitiveTotal = 0;
  int m_LargestVertexCount = 0, m_LargestIndexCount = 0;
};

// The engine's one mesh renderer: made by gfxInitialize, null before and after.
MeshRendererClass* rendererMeshRenderer();
