/*
 * Fills one shared mesh with copies of a fixed shape. Create lays down the indices and texture
 * coordinates of every unit that fits, which leaves only positions and normals to write per frame.
 * Begin zeroes the counts, AddUnit hands out the next unit's vertices and raises the counts, and
 * End submits the mesh. The factory base ties these calls to the frame and the release to the
 * session's end.
 */
#include "ShapeBatch.h"

#include <cstring>

#include "IniFile.h"
#include "MeshData.h"
#include "ObjectWorld.h"
#include "interfaces/gfx.h"

int ShapeBatchClass::Create(IniFileClass& ini, const char* section, int maxVertices, int maxIndices, int unitVertices,
                            const uint16_t* unitIndices, int unitIndexCount, const float (*unitUv)[2]) {
  Release();
  GFXInterface* gfx = g_ObjWorld.gfx;
  if (!gfx || unitVertices <= 0 || unitIndexCount <= 0) return 0;
  // The mesh counts are 16-bit.
  if (maxVertices > 32767) maxVertices = 32767;
  if (maxIndices > 32767) maxIndices = 32767;
  // The scarcer resource decides: with 24 vertices and 36 indices a unit, 32767 of each give
  // min(1365, 910) = 910 units.
  int units = maxVertices / unitVertices < maxIndices / unitIndexCount ? maxVertices / unitVertices
                                                                         : maxIndices / unitIndexCount;
  if (units <= 0) return 0;
  std::memset(&m_Material, 0, sizeof m_Material);
  gfx->gfxReadMaterial(&m_Material, &ini, section, 0);
  gfx->gfxPrepareMaterial(&m_Material);
  m_Mesh = gfx->gfxCreateMesh(maxVertices, maxIndices, 1);
  if (!m_Mesh) return 0;
  m_Mesh->GetData(&m_Data);
  if (!m_Data || !m_Data->vertices || !m_Data->indices) {
    Release();
    return 0;
  }
  m_Data->kind = MESH_KIND_INDEXED;
  // The mesh data points at this object's own material, so the batch must stay at its address
  // while the mesh lives.
  m_Data->material = &m_Material;
  m_UnitVertices = unitVertices;
  m_UnitIndices = unitIndexCount;
  m_MaxUnits = units;
  auto* v = static_cast<ShapeVertex*>(m_Data->vertices);
  for (int u = 0; u < units; ++u) {
    // Indices shift by the unit's first vertex: at 24 vertices a unit, pattern index 5 of unit 2
    // becomes 53.
    for (int k = 0; k < unitIndexCount; ++k)
      m_Data->indices[u * unitIndexCount + k] = static_cast<uint16_t>(u * unitVertices + unitIndices[k]);
    for (int k = 0; k < unitVertices; ++k) {
      v[u * unitVertices + k].uv[0] = unitUv ? unitUv[k][0] : 0.0f;
      v[u * unitVertices + k].uv[1] = unitUv ? unitUv[k][1] : 0.0f;
    }
  }
  Begin();
  return 1;
}

void ShapeBatchClass::Release() {
  if (m_Mesh && g_ObjWorld.gfx) g_ObjWorld.gfx->gfxReleaseMesh(&m_Mesh);
  m_Mesh = nullptr;
  m_Data = nullptr;
  m_MaxUnits = m_Units = 0;
}

void ShapeBatchClass::Begin() {
  m_Units = 0;
  if (m_Data) m_Data->vertexCount = m_Data->indexCount = m_Data->primitiveCount = 0;
}

ShapeVertex* ShapeBatchClass::AddUnit() {
  if (!m_Data || m_Units >= m_MaxUnits) return nullptr;
  ShapeVertex* v = static_cast<ShapeVertex*>(m_Data->vertices) + m_Units * m_UnitVertices;
  ++m_Units;
  m_Data->vertexCount = static_cast<int16_t>(m_Units * m_UnitVertices);
  m_Data->indexCount = static_cast<int16_t>(m_Units * m_UnitIndices);
  m_Data->primitiveCount = static_cast<int16_t>(m_Data->indexCount / 3);
  return v;
}

void ShapeBatchClass::End() {
  if (!m_Mesh || m_Units == 0) return;
  m_Mesh->UpdateBounds();
  m_Mesh->AddToScene();
}

void BatchedFactoryBase::EndSession() {
  // Release frees the mesh through g_ObjWorld.gfx, so it runs before the base ends the shared
  // world.
  batch.Release();
  WeaponFactoryBase::EndSession();
}

void BatchedFactoryBase::BeginFrame() {
  WeaponFactoryBase::BeginFrame();
  batch.Begin();
}

void BatchedFactoryBase::EndFrame() { batch.End(); }
