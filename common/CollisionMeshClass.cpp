/*
 * Turns indexed meshes into a flat list of triangles with unit edges and normals worked out in
 * advance, then tests segments against that list. AddMesh replaces the array with a larger one on
 * each accepted mesh, and m_Count tells how many entries are valid. The rotated, packed and
 * yes-or-no queries all end in IntersectSegment, which finds where the segment meets a triangle's
 * plane and then compares angles at two corners.
 */
#include "CollisionMeshClass.h"

#include <cmath>
#include <cstring>

#include "MeshData.h"
#include "Shell.h"
#include "VectorMath.h"

int meshVertexSize(int format) {
  // Every size is at least 12, the three position floats that vertexPosition reads from the front
  // of a vertex.
  static const int sizes[10] = {12, 32, 40, 88, 36, 44, 92, 28, 12, 16};
  return format >= 0 && format <= 9 ? sizes[format] : 12;
}

namespace {

VectorClass unit(const VectorClass& v) {
  VectorClass u = v;
  u.Normalize();
  return u;
}

VectorClass vertexPosition(const MeshData* mesh, int stride, int index) {
  const uint8_t* p = static_cast<const uint8_t*>(mesh->vertices) + static_cast<size_t>(index) * stride;
  VectorClass v{};
  memcpy(&v.x, p, 4);
  memcpy(&v.y, p + 4, 4);
  memcpy(&v.z, p + 8, 4);
  return v;
}

CollisionTriangle makeTriangle(const VectorClass& v0, const VectorClass& v1, const VectorClass& v2) {
  CollisionTriangle tri{};
  tri.e1 = unit(v1 - v0);
  tri.e2 = unit(v2 - v0);
  tri.e3 = unit(v2 - v1);
  // The cross product of two unit edges is as long as the sine of their angle, so it has to be
  // normalised again.
  tri.normal = unit(fvecCrossByValue(tri.e1, tri.e2));
  tri.v0 = v0;
  tri.v1 = v1;
  return tri;
}

}  // namespace

CollisionMeshClass::CollisionMeshClass() { sphereClear(&m_Sphere); }

CollisionMeshClass::~CollisionMeshClass() {
  shellFree(m_pTriangles);
  m_pTriangles = nullptr;
  m_Count = 0;
}

void CollisionMeshClass::AddMesh(const MeshData* mesh) {
  if (!mesh || mesh->kind != MESH_KIND_INDEXED) return;
  if (mesh->vertexFormat < 1 || mesh->vertexFormat > 6) return;
  if (mesh->primitiveCount <= 0 || !mesh->vertices || !mesh->indices) return;
  int stride = meshVertexSize(mesh->vertexFormat);

  // Room for the worst case: triangles left out below leave zeroed entries behind m_Count, which
  // the queries never reach.
  size_t room = static_cast<size_t>(m_Count) + static_cast<size_t>(mesh->primitiveCount);
  auto* grown = static_cast<CollisionTriangle*>(shellAlloc(room * sizeof(CollisionTriangle)));
  if (!grown) {
    shellPrintf("Unable to allocate memory for %d collision triangles!", static_cast<int>(room));
    return;
  }
  for (size_t i = 0; i < room; ++i) grown[i] = CollisionTriangle{};
  if (m_Count) memcpy(grown, m_pTriangles, static_cast<size_t>(m_Count) * sizeof(CollisionTriangle));
  shellFree(m_pTriangles);
  m_pTriangles = grown;

  // A model file can carry a primitive count beyond its index list, or indices
  // beyond its vertices: such triangles are left out instead of read from
  // outside the arrays.
  int skipped = 0;
  for (int i = 0; i < mesh->primitiveCount; ++i) {
    // With 10 indices and 4 primitives, the triangle at i = 3 would need index 11, so it and any
    // after it are counted as skipped. An indexCount of 0 turns this check off.
    if (mesh->indexCount > 0 && 3 * i + 2 >= mesh->indexCount) {
      skipped += mesh->primitiveCount - i;
      break;
    }
    int i0 = mesh->indices[3 * i], i1 = mesh->indices[3 * i + 1], i2 = mesh->indices[3 * i + 2];
    if (mesh->vertexCount > 0 && (i0 >= mesh->vertexCount || i1 >= mesh->vertexCount || i2 >= mesh->vertexCount)) {
      ++skipped;
      continue;
    }
    m_pTriangles[m_Count++] = makeTriangle(vertexPosition(mesh, stride, i0), vertexPosition(mesh, stride, i1),
                                           vertexPosition(mesh, stride, i2));
  }
  if (skipped) shellPrintf("Collision mesh: %d triangles with indices out of range left out!", skipped);
}

// t is written only on a hit and may be null.
int CollisionMeshClass::IntersectSegment(const VectorClass* a, const VectorClass* b, float* t) const {
  VectorClass d = *a - *b;
  for (int i = 0; i < m_Count; ++i) {
    const CollisionTriangle& tri = m_pTriangles[i];
    VectorClass fromB = *b - tri.v0;
    float m = tri.normal.Dot(fromB);
    float h = tri.normal.Dot(*a - tri.v0);
    // Strictly opposite sides, so h - m cannot be 0 below.
    if (!(m * h < 0.0f)) continue;
    // m and h are the signed distances of b and a from the plane: with b 3 above and a 1 below, f
    // is 3 / 4.
    float f = std::fabs(m / (h - m));
    VectorClass p = fromB + d * f;

    VectorClass u = unit(p);
    // The cosine of the corner's own angle. A direction between the two edges is no further from
    // either than they are from each other, so a smaller cosine means outside: at a 60 degree
    // corner the limit is 0.5, and a direction 70 degrees from e1 gives 0.34.
    float atV0 = tri.e1.Dot(tri.e2);
    if (u.Dot(tri.e1) < atV0 || u.Dot(tri.e2) < atV0) continue;

    // p is measured from v0; this shifts it to v1. Passing at both corners also keeps the point
    // inside the third edge, so V2 needs no test.
    VectorClass w = unit(p + (tri.v0 - tri.v1));
    VectorClass back = -tri.e1;
    float atV1 = back.Dot(tri.e3);
    if (w.Dot(back) < atV1 || w.Dot(tri.e3) < atV1) continue;

    if (t) *t = f;
    return 1;
  }
  return 0;
}

int CollisionMeshClass::IntersectSegmentRotated(const MatrixClass* matrix, const VectorClass* a,
                                                const VectorClass* b, float* t) const {
  VectorClass ta{}, tb{};
  fmatMulVector(&ta, matrix, a);
  fmatMulVector(&tb, matrix, b);
  // The ends change places because IntersectSegment measures t from its second argument.
  return IntersectSegment(&tb, &ta, t);
}

int CollisionMeshClass::IntersectSegmentRotatedPacked(const CollisionSegmentBlock* block) const {
  float t;
  return IntersectSegmentRotated(block->matrix, block->a, block->b, &t);
}

int CollisionMeshClass::HitsSegment(const VectorClass* a, const VectorClass* b) const {
  float t;
  return IntersectSegment(a, b, &t);
}
