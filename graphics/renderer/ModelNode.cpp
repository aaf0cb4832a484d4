/*
 * Lets the nodes of an instance start out sharing the arrays of the loaded model and take private
 * ones just before they are changed. CopyOf makes the sharing node and keeps a pointer to its
 * source; CopyVertices, BindForMorphing and PrepareShadowVolumes then swap in copies level by
 * level and note each in ownedCopies or ownedShadows. The destructor reads the same bits to decide
 * what to free, so a pointer and its bit must change together. The functions at the top are small
 * sphere and matrix helpers.
 */
#include "ModelNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ShadowVolume.h"
#include "VertexRoutines.h"
#include "common/MaterialClass.h"
#include "common/VectorMath.h"
#include "interfaces/gfx.h"

void modelMeshSphereAtOrigin(MeshData* mesh) {
  if (!mesh->vertices || mesh->vertexCount <= 0) {
    sphereClear(&mesh->sphere);
    return;
  }
  meshUpdateBounds(mesh);
  // The radius grows while the centre is still known: centre (3, 0, 4) with radius 2 gives 7 about
  // the origin, which still encloses the old sphere.
  mesh->sphere.radius += mesh->sphere.centre.Length();
  mesh->sphere.centre = {0, 0, 0};
}

// The bytes are compared, so -0.0 in place of 0, or a tiny rounding error, already counts as not
// identity.
bool modelIsIdentity(const MatrixClass& m) {
  const MatrixClass identity = MatrixClass::Identity();
  return memcmp(&m, &identity, sizeof m) == 0;
}

MatrixClass modelCompose(const MatrixClass& local, const MatrixClass& parent) {
  MatrixClass out;
  return *fmatMultiply(&out, &parent, &local);
}

MatrixClass modelRotateAboutX(const MatrixClass& m, float a) {
  MatrixClass r;
  return *fmatRotateAboutX(&m, &r, a);
}
MatrixClass modelRotateAboutY(const MatrixClass& m, float a) {
  MatrixClass r;
  return *fmatRotateAboutY(&m, &r, a);
}
MatrixClass modelRotateAboutZ(const MatrixClass& m, float a) {
  MatrixClass r;
  return *fmatRotateAboutZ(&m, &r, a);
}

// At least one level is made even for zero or negative counts, so meshes[0] exists from the start.
ModelNodeClass::ModelNodeClass(int levels) : meshes(size_t(std::max(levels, 1)), MeshData{}) {
  for (int i = 0; i < NODE_DECAL_SLOTS; ++i) decalStages[i] = -1, decalLevels[i] = -1;
}

ModelNodeClass::~ModelNodeClass() {
  for (size_t i = 0; i < meshes.size(); ++i) {
    MeshData& m = meshes[i];
    if ((flags & NODE_OWNS_VERTICES) || OwnsVertexCopy(int(i))) meshFreeArray(m.vertices);
    if (flags & NODE_OWNS_INDICES) delete[] m.indices;
    if (OwnsShadow(int(i))) shadowFreeRecord(m.shadow);
  }
  // These two own their record as well as its vertices. CopyOf leaves them null in an instance, so
  // they are freed once, by the source.
  for (MeshData* extra : {damageMesh, destroyedMesh}) {
    if (!extra) continue;
    meshFreeArray(extra->vertices);
    delete extra;
  }
  if (flags & NODE_OWNS_NAME) delete[] name;
}

ModelNodeClass* ModelNodeClass::CopyOf(ModelNodeClass* s) {
  auto* n = new ModelNodeClass(s->LevelCount());
  n->name = s->name;
  n->index = s->index;
  n->materialIndex = s->materialIndex;
  n->material = s->material;
  // The ownership and built bits lie above the low 16 and are dropped: 0x20005 becomes 0x5.
  // Otherwise the copy would free arrays that belong to the source.
  n->flags = s->flags & 0xFFFFu;
  n->position = s->position;
  n->orientation = s->orientation;
  n->worldPosition = s->worldPosition;
  n->worldOrientation = s->worldOrientation;
  n->sphere = s->sphere;
  n->decalLevelLimit = s->decalLevelLimit;
  n->shadowLevelLimit = s->shadowLevelLimit;
  n->damagedState = s->damagedState;
  n->destroyedState = s->destroyedState;
  memcpy(n->decalStages, s->decalStages, sizeof n->decalStages);
  memcpy(n->decalLevels, s->decalLevels, sizeof n->decalLevels);
  // Shared: the source keeps building and freeing them.
  n->damageMesh = nullptr;
  n->destroyedMesh = nullptr;
  // Copies the mesh records but not the arrays they point to, so the source must outlive the copy
  // until those are replaced. Child and sibling links stay null for the caller to set.
  n->meshes = s->meshes;
  n->source = s;
  return n;
}

// Levels already owned or without vertices are skipped and count as success. After a failed
// allocation the remaining levels are still tried, and the failed one keeps its shared array.
bool ModelNodeClass::CopyVertices(int last) {
  bool all = true;
  for (int i = 0; i <= last && i < LevelCount(); ++i) {
    MeshData& m = meshes[size_t(i)];
    if (OwnsVertexCopy(i) || (flags & NODE_OWNS_VERTICES) || !m.vertices || m.vertexCount <= 0) continue;
    void* copy = meshAllocVertices(m.vertexFormat, m.vertexCount);
    if (!copy) {
      all = false;
      continue;
    }
    memcpy(copy, m.vertices, size_t(m.vertexCount) * size_t(meshVertexSize(m.vertexFormat)));
    m.vertices = copy;
    ownedCopies |= 1u << i;
    if (i == 0) flags |= NODE_OWNS_LEVEL0_COPY;
  }
  return all;
}

void ModelNodeClass::AssignMaterial(MaterialClass* m, int last) {
  material = m;
  // Out-of-range values are clamped: with three levels, both -1 and 7 end at level 2.
  int end = last < 0 ? LevelCount() - 1 : std::min(last, LevelCount() - 1);
  for (int i = 0; i <= end; ++i) {
    MeshData& mesh = meshes[size_t(i)];
    mesh.material = m;
    int want = m ? meshFormatForStages(mesh.vertexFormat, m->m_NumTextureStages) : mesh.vertexFormat;
    if (want == mesh.vertexFormat) continue;
    // Shared arrays are never converted in place: the copy is the instance's own.
    if (!(flags & NODE_OWNS_VERTICES) && !OwnsVertexCopy(i) && mesh.vertices && !CopyVertices(i)) continue;
    meshAdaptVertexFormat(&mesh);
  }
}

void ModelNodeClass::SetOrientation(const MatrixClass& m) {
  orientation = m;
  if (modelIsIdentity(m))
    flags |= NODE_IDENTITY;
  else
    flags &= ~NODE_IDENTITY;
}

// Goes through SetOrientation so that NODE_IDENTITY keeps matching the matrix.
void ModelNodeClass::SetAnimationOrientation(const MatrixClass* m) { SetOrientation(*m); }
void ModelNodeClass::SetAnimationPosition(const VectorClass* p) { position = *p; }

MeshData* ModelNodeClass::GetLevel0Mesh() { return meshes.empty() || !meshes[0].vertices ? nullptr : &meshes[0]; }

int ModelNodeClass::IsMorphable() { return (flags & NODE_VISIBLE) && GetLevel0Mesh() ? 1 : 0; }

void ModelNodeClass::MarkMeshChanged() {
  if (!meshes.empty()) meshes[0].flags = int16_t(meshes[0].flags | 0x4000);
}

void ModelNodeClass::BindForMorphing() {
  // A loaded model's own vertices may be posed; an instance poses its copy.
  if (source) CopyVertices(0);
  if (!(flags & (NODE_NO_SHADOW | NODE_HAS_SHADOW_MESH))) {
    const int end = std::min<int>(shadowLevelLimit, LevelCount());
    for (int i = 0; i < end; ++i) {
      MeshData& m = meshes[size_t(i)];
      if (!m.shadow) continue;
      // The shadow follows the posed vertices; a shared record stays the loaded model's.
      const int16_t reserved = m.shadowReserved, mark = m.shadowRedrawMark;
      // The new record is built before the old one is released, because its length is read from
      // the old one and a failure must leave the level with a usable shadow.
      ShadowData* mirrored = shadowCreateRecord(&m, m.shadow->length, 1, 1, 0);
      m.shadowReserved = reserved, m.shadowRedrawMark = mark;
      if (!mirrored) continue;
      if (OwnsShadow(i)) shadowFreeRecord(m.shadow);
      m.shadow = mirrored;
      m.flags = int16_t(m.flags | USERMESH_COPY_POSITIONS);
      ownedShadows |= 1u << i;
    }
  }
  flags |= NODE_BOUND_FOR_MORPHING;
}

void ModelNodeClass::PrepareShadowVolumes() {
  const int end = std::min<int>(shadowLevelLimit, LevelCount());
  for (int i = 0; i < end; ++i) {
    MeshData& m = meshes[size_t(i)];
    if (!m.shadow) continue;
    // The silhouette cache is per caster: other instances keep the shared record.
    if (!OwnsShadow(i)) {
      ShadowData* own = shadowCopyRecord(m.shadow);
      // Without a private record the level is skipped, so the shared one is not changed on behalf
      // of one instance.
      if (!own) continue;
      m.shadow = own;
      ownedShadows |= 1u << i;
    }
    shadowFollowChanges(&m);
  }
}
