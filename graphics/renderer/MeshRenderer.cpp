// The first form of the mesh renderer: every mesh is drawn at once. The solid
// and alpha lists, lights and shadows replace this.
#include "MeshRenderer.h"

#include "common/MaterialClass.h"

namespace {
MeshRendererClass* g_MeshRenderer = nullptr;
}

MeshRendererClass* rendererMeshRenderer() { return g_MeshRenderer; }

MeshRendererClass::MeshRendererClass() = default;
MeshRendererClass::~MeshRendererClass() { Release(); }

int MeshRendererClass::Setup(const GraphicsSettings&, const RendererOptions&, RasterizerInterface* r) {
  m_Rasterizer = r;
  g_MeshRenderer = this;
  return 1;
}

void MeshRendererClass::Release() {
  if (g_MeshRenderer == this) g_MeshRenderer = nullptr;
  m_Rasterizer = nullptr;
}

void MeshRendererClass::BeginRender(int immediate) { m_Immediate = immediate; }
void MeshRendererClass::RefreshLights(const LightData*, int) {}

int MeshRendererClass::AddMesh(MeshData* mesh, const float* position, const MatrixClass* orientation, int, int, int) {
  if (!mesh || mesh->primitiveCount <= 0 || mesh->vertexCount <= 0 || !m_Rasterizer) return 0;
  DrawMesh(mesh, position, orientation);
  if (mesh->vertexCount > m_LargestVertexCount) m_LargestVertexCount = mesh->vertexCount;
  if (mesh->indexCount > m_LargestIndexCount) m_LargestIndexCount = mesh->indexCount;
  m_PrimitiveTotal += mesh->primitiveCount;
  return 1;
}

void MeshRendererClass::DrawMesh(MeshData* mesh, const float* position, const MatrixClass* orientation) {
  VectorClass p(position[0], position[1], position[2]);
  m_Rasterizer->SetWorldTransform(&p, orientation);
  m_Rasterizer->SetMaterial(mesh->material);
  const bool indexed = mesh->kind != MESH_KIND_STRIP;
  m_Rasterizer->DrawIndexedPrimitives(mesh->vertexFormat, mesh->primitiveCount, mesh->vertices, mesh->vertexCount,
                                      indexed ? reinterpret_cast<const int16_t*>(mesh->indices) : nullptr,
                                      indexed ? mesh->indexCount : 0);
}

void MeshRendererClass::EndRender3D() {
  EndRender();
  if (m_Rasterizer) m_Rasterizer->SetMaterial(nullptr);
}
int MeshRendererClass::DrawSolidList() { return 0; }
int MeshRendererClass::DrawAlphaList() { return 0; }
int MeshRendererClass::DrawShadowVolumes() { return 0; }
void MeshRendererClass::EndRender() {}
