// MeshData: the record every drawable mesh carries. The graphics engine fills
// and draws it; the collision meshes read its positions and indices.
#pragma once
#include <cstdint>

#include "BoundingSphereClass.h"

class MaterialClass;
struct ShadowData;

// Kinds.
constexpr int16_t MESH_KIND_INDEXED = 3;  // drawn with the index list
constexpr int16_t MESH_KIND_STRIP = 4;    // vertices drawn without an index list

// Trivial: owners zero-fill it (MeshData m{}).
struct MeshData {
  int16_t kind;
  // 0 positions (12 bytes), 1..3 position, normal and 1, 2 or 8 texture pairs
  // (32, 40, 88), 4..6 position, a colour of four floats and 1, 2 or 8 pairs
  // (36, 44, 92), 7 line vertex (28), 9 position and a fourth float (16).
  int16_t vertexFormat;
  int16_t vertexCount;
  int16_t indexCount;
  void* vertices;
  uint16_t* indices;
  int16_t primitiveCount;  // triangles, or lines for format 7
  int16_t flags;
  int16_t shadowReserved;
  int16_t shadowRedrawMark;
  BoundingSphereClass sphere;  // in the mesh's own axes
  MaterialClass* material;
  ShadowData* shadow;  // null when the mesh casts no shadow
};

// Bytes of one vertex of a format; 12 for a format that is not listed.
int meshVertexSize(int format);
