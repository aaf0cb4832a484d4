/*
 * Builds a mesh record that owns its vertex and index arrays, and hands it on in three ways.
 * Queuing tests the bounding sphere against the view, if asked to, and leaves the mesh with the
 * current renderer; rendering tests the sphere against the depth range, drawing tests no sphere,
 * and both go straight to the mesh renderer. All three use the position and orientation stored in
 * the object, so a placement given to one call stays in force for the next. The sphere is not kept
 * up to date by itself: whoever edits vertices has to refresh it.
 */
#include "UserMesh.h"

#include <new>

#include "MeshRenderer.h"
#include "RendererClass.h"
#include "ShadowVolume.h"
#include "Shell.h"
#include "UserMeshCamera.h"
#include "VertexRoutines.h"

namespace {
constexpr int kMaxCount = 32767;  // the mesh record's counts are 16-bit
}

UserMeshClass::UserMeshClass() : m_Data{}, m_Position{}, m_Orientation(MatrixClass::Identity()) {}

UserMeshClass* UserMeshClass::Create(int vertexCount, int indexCount, int vertexFormat) {
  if (vertexCount > kMaxCount || indexCount > kMaxCount) {
    // A count cut to 16 bits would no longer describe the arrays.
    shellPrintf("gfxCreateMesh: %d vertices, %d indices: at most %d each!", vertexCount, indexCount, kMaxCount);
    return nullptr;
  }
  auto* mesh = new (std::nothrow) UserMeshClass;
  if (!mesh) return nullptr;
  MeshData& d = mesh->m_Data;
  d.kind = MESH_KIND_INDEXED;
  d.vertexFormat = int16_t(vertexFormat);
  // Culling is on from the start, so the sphere must be set through UpdateBounds or
  // SetBoundingSphere before AddToScene can judge the mesh rightly.
  d.flags = USERMESH_TEST_VISIBLE;
  if (vertexCount > 0) {
    d.vertices = meshAllocVertices(vertexFormat, vertexCount);
    d.vertexCount = int16_t(vertexCount);
  }
  if (indexCount > 0) {
    d.indices = meshAllocIndices(indexCount);
    d.indexCount = int16_t(indexCount);
    // Format 7 takes two indices for each primitive, the others three: 12 indices give 6
    // primitives there and 4 elsewhere. Integer division drops a remainder.
    d.primitiveCount = int16_t(vertexFormat == 7 ? indexCount / 2 : indexCount / 3);
  }
  // A null array counts as a failure only if its count was positive, since a mesh without vertices
  // or indices is allowed. Destroy also frees the one array that may have succeeded.
  if ((vertexCount > 0 && !d.vertices) || (indexCount > 0 && !d.indices)) {
    mesh->Destroy(1);
    return nullptr;
  }
  return mesh;
}

// Hands out the address of the live record, not a copy: writes through it take effect directly,
// and it is valid only as long as the object.
MeshData** UserMeshClass::GetData(MeshData** out) {
  if (out) *out = &m_Data;
  return out;
}

void UserMeshClass::AdaptVertexFormat() {
  if (!meshAdaptVertexFormat(&m_Data)) shellPrintf("AdaptVertexFormat: out of memory, the mesh keeps its format");
}

void UserMeshClass::UpdateBounds() { meshUpdateBounds(&m_Data); }

void UserMeshClass::CreateShadowVolume(float length, int followsChanges, int mirror) {
  if (m_Data.indexCount <= 0 || !m_Data.indices) return;
  // A second call replaces the record instead of losing the first.
  shadowFreeRecord(m_Data.shadow);
  m_Data.shadow = shadowCreateRecord(&m_Data, length, followsChanges, mirror, 1);
}

// Only sets marks on the record; the shadow is not rebuilt here, and the bounding sphere stays as
// it was.
void UserMeshClass::Invalidate() {
  if (!m_Data.shadow || !(m_Data.flags & USERMESH_SHADOW_FOLLOWS)) return;
  m_Data.flags |= USERMESH_CHANGED;
  if (m_Data.flags & USERMESH_SHADOW_MIRROR) m_Data.flags |= USERMESH_COPY_POSITIONS | USERMESH_COPY_INDICES;
}

// Null keeps the earlier position, and SetOrientation does the same, so the calls that take a
// placement accept null for either part.
void UserMeshClass::SetPosition(const VectorClass* position) {
  if (position) m_Position = *position;
}

void UserMeshClass::SetOrientation(const MatrixClass* orientation) {
  if (orientation) m_Orientation = *orientation;
}

void UserMeshClass::AddToSceneAt(const VectorClass* position, const MatrixClass* orientation) {
  SetPosition(position);
  SetOrientation(orientation);
  AddToScene();
}

void UserMeshClass::AddToSceneAtPosition(const VectorClass* position) {
  SetPosition(position);
  AddToScene();
}

void UserMeshClass::AddToScene() {
  RendererClass* renderer = g_Renderer.current;
  if (!renderer) return;
  if (m_Data.flags & USERMESH_TEST_VISIBLE) {
    const MatrixClass* turn = (m_Data.flags & USERMESH_TEST_UNTURNED) ? nullptr : &m_Orientation;
    if (!sceneSphereVisible(&m_Data.sphere, &m_Position, turn)) return;
  }
  renderer->QueueSceneMesh(this, m_Data.flags & USERMESH_SCENE_LIST_A, GetRadius());
}

int UserMeshClass::RenderAt(const VectorClass* position, const MatrixClass* orientation) {
  SetPosition(position);
  SetOrientation(orientation);
  return Render();
}

int UserMeshClass::RenderAtPosition(const VectorClass* position) {
  SetPosition(position);
  return Render();
}

// The depth test runs whether or not USERMESH_TEST_VISIBLE is set. A result of 0 can mean no
// material, a sphere out of range or no mesh renderer.
int UserMeshClass::Render() {
  if (!m_Data.material) return 0;
  const MatrixClass* turn = (m_Data.flags & USERMESH_TEST_UNTURNED) ? nullptr : &m_Orientation;
  if (!sceneSphereInDepthRange(&m_Data.sphere, &m_Position, turn)) return 0;
  return HandIn();
}

int UserMeshClass::DrawAt(const VectorClass* position, const MatrixClass* orientation) {
  SetPosition(position);
  SetOrientation(orientation);
  return Draw();
}

int UserMeshClass::DrawAtPosition(const VectorClass* position) {
  SetPosition(position);
  return Draw();
}

// Like Render, a mesh without a material is not handed in: the mesh renderer
// reads the material of everything it files.
int UserMeshClass::Draw() { return m_Data.material ? HandIn() : 0; }

int UserMeshClass::HandIn() {
  MeshRendererClass* meshRenderer = rendererMeshRenderer();
  if (!meshRenderer) return 0;
  // The position goes in as a pointer to its x, which relies on x, y and z lying next to each
  // other.
  return meshRenderer->AddMesh(&m_Data, &m_Position.x, &m_Orientation, 1, m_Data.shadow ? 1 : 0, 0);
}

void UserMeshClass::SetBoundingSphere(const float* sphere) {
  if (!sphere) return;
  m_Data.sphere.centre = {sphere[0], sphere[1], sphere[2]};
  m_Data.sphere.radius = sphere[3];
}

float UserMeshClass::GetRadius() { return m_Data.sphere.radius; }

float UserMeshClass::GetViewDepth() {
  VectorClass centre = m_Position + m_Data.sphere.centre;
  return sceneDepth(&centre);
}

// The pointers are cleared so that a call without bit 0, which keeps the object, can be followed
// by another. The destructor frees no arrays itself, so deletion has to come through here.
void UserMeshClass::Destroy(int flags) {
  meshFreeArray(m_Data.indices);
  m_Data.indices = nullptr;
  meshFreeArray(m_Data.vertices);
  m_Data.vertices = nullptr;
  shadowFreeRecord(m_Data.shadow);
  m_Data.shadow = nullptr;
  if (flags & 1) delete this;
}
