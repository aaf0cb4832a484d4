// CollisionMeshClass: a flat triangle list prepared once from drawable meshes,
// against which segments (a shell's path, a line of sight) are tested.
#pragma once
#include <cstdint>

#include "BoundingSphereClass.h"
#include "MatrixClass.h"
#include "VectorClass.h"

struct MeshData;

// V2 is not kept: e2 and e3 carry it.
struct CollisionTriangle {
  VectorClass normal;  // unit plane normal
  VectorClass v0;
  VectorClass v1;
  VectorClass e1;  // unit(V1 - V0)
  VectorClass e2;  // unit(V2 - V0)
  VectorClass e3;  // unit(V2 - V1)
};
static_assert(sizeof(CollisionTriangle) == 72);

// The arguments of IntersectSegmentRotated as one block.
struct CollisionSegmentBlock {
  const MatrixClass* matrix;
  const VectorClass* a;
  const VectorClass* b;
};

class CollisionMeshClass {
 public:
  CollisionMeshClass();
  ~CollisionMeshClass();
  CollisionMeshClass(const CollisionMeshClass&) = delete;
  CollisionMeshClass& operator=(const CollisionMeshClass&) = delete;

  // Appends the triangles of an indexed mesh of vertex format 1 to 6; other
  // meshes add nothing. Without memory the list stays as it was.
  void AddMesh(const MeshData* mesh);
  // The first triangle in list order that the segment crosses wins (not the
  // nearest); t is the fraction from b toward a.
  int IntersectSegment(const VectorClass* a, const VectorClass* b, float* t) const;
  // a and b in body axes, turned to world axes first; t runs from a toward b.
  int IntersectSegmentRotated(const MatrixClass* matrix, const VectorClass* a, const VectorClass* b,
                              float* t) const;
  int IntersectSegmentRotatedPacked(const CollisionSegmentBlock* block) const;
  int HitsSegment(const VectorClass* a, const VectorClass* b) const;

  int GetCount() const { return m_Count; }
  const CollisionTriangle* GetTriangles() const { return m_pTriangles; }

  BoundingSphereClass m_Sphere;  // cleared here; owners fill it

 private:
  int32_t m_Count = 0;
  CollisionTriangle* m_pTriangles = nullptr;
};
