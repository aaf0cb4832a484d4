/*
 * Works on vertex arrays as raw bytes, finding each field through the stride and offsets of the
 * mesh's format. Allocation, the format lookups and the vertex address helper carry the loops that
 * measure, convert, copy, shift and morph. These loops take the array, count and format from one
 * record, so the three must agree at every call. The private helpers check nothing; their callers
 * rule out null arrays and bad indices first.
 */
#include "VertexRoutines.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/MaterialClass.h"

namespace {

constexpr int kColourFormatOffset = 28;  // position and four colour floats
constexpr int kNormalFormatOffset = 24;  // position and normal

bool hasNormals(int format) { return format >= 1 && format <= 3; }
bool hasColours(int format) { return format >= 4 && format <= 6; }

uint8_t* vertexAt(const MeshData* mesh, int i) {
  return static_cast<uint8_t*>(mesh->vertices) + size_t(i) * size_t(meshVertexSize(mesh->vertexFormat));
}

VectorClass readPosition(const uint8_t* v) {
  VectorClass p;
  // Copying bytes avoids any demand on the alignment of the array. VectorClass must be exactly
  // three packed floats, or the copy would reach into the next field.
  memcpy(&p, v, sizeof p);
  return p;
}

void writePosition(uint8_t* v, const VectorClass& p) { memcpy(v, &p, sizeof p); }

}  // namespace

void* meshAllocVertices(int format, int count) {
  if (count <= 0) return nullptr;
  // The trailing parentheses zero the array; meshAdaptVertexFormat relies on this for pairs the
  // old format lacked.
  return new (std::nothrow) uint8_t[size_t(count) * size_t(meshVertexSize(format))]();
}

uint16_t* meshAllocIndices(int count) {
  if (count <= 0) return nullptr;
  return new (std::nothrow) uint16_t[size_t(count)]();
}

// Both kinds are plain arrays of trivial values; uint8_t[] frees either.
void meshFreeArray(void* array) { delete[] static_cast<uint8_t*>(array); }

int meshTexturePairCount(int format) {
  switch (format) {
    case 1: case 4: return 1;
    case 2: case 5: return 2;
    // Three stages already get room for eight pairs: in format 3 they take 64 bytes from byte 24
    // up to byte 88.
    case 3: case 6: return 8;
    default: return 0;
  }
}

int meshTexturePairOffset(int format) {
  // The 0 for other formats is no usable offset, so check the pair count before using it.
  return hasNormals(format) ? kNormalFormatOffset : hasColours(format) ? kColourFormatOffset : 0;
}

VectorClass meshGetVertexPosition(const MeshData* mesh, int i) {
  VectorClass zero{};
  if (!mesh || !mesh->vertices || i < 0 || i >= mesh->vertexCount) return zero;
  int f = mesh->vertexFormat;
  if (f < 0 || (f > 6 && f != 9)) return zero;
  return readPosition(vertexAt(mesh, i));
}

int meshGetBoundingBox(const MeshData* mesh, BoundingBoxClass* box) {
  boxClear(box);
  if (!mesh || !mesh->vertices || mesh->vertexCount <= 0) return 0;
  // From the first vertex, not from the origin: a mesh away from its own
  // origin gets its own box.
  VectorClass first = readPosition(vertexAt(mesh, 0));
  box->minimum = box->maximum = first;
  for (int i = 1; i < mesh->vertexCount; ++i) {
    VectorClass p = readPosition(vertexAt(mesh, i));
    boxAddPoint(box, &p);
  }
  return 1;
}

void meshUpdateBounds(MeshData* mesh) {
  if (!mesh) return;
  BoundingBoxClass box;
  meshGetBoundingBox(mesh, &box);
  mesh->sphere.centre = (box.maximum + box.minimum) * 0.5f;
  // The distance to a corner makes the sphere enclose the whole box, and the factor adds a margin.
  // A box from (0, 0, 0) to (2, 2, 2) has its centre at (1, 1, 1), a half diagonal of about 1.732
  // and so a radius of about 1.836.
  mesh->sphere.radius = (mesh->sphere.centre - box.minimum).Length() * 1.06f;
}

int meshFormatForStages(int format, int stages) {
  // No stages count as one. Format 5 with one stage becomes 4, and format 1 with four stages
  // becomes 3.
  int step = stages <= 1 ? 0 : stages == 2 ? 1 : 2;
  if (hasNormals(format)) return 1 + step;
  if (hasColours(format)) return 4 + step;
  return format;
}

int meshAdaptVertexFormat(MeshData* mesh) {
  if (!mesh || !mesh->material) return 1;
  int from = mesh->vertexFormat;
  int to = meshFormatForStages(from, mesh->material->m_NumTextureStages);
  if (to == from) return 1;
  // With no vertices to convert, changing the format number is enough.
  if (mesh->vertexCount <= 0 || !mesh->vertices) {
    mesh->vertexFormat = int16_t(to);
    return 1;
  }
  // The new array is obtained before the record is touched, so a failure leaves the mesh usable in
  // its old format.
  auto* fresh = static_cast<uint8_t*>(meshAllocVertices(to, mesh->vertexCount));
  if (!fresh) return 0;
  const int fromSize = meshVertexSize(from), toSize = meshVertexSize(to);
  // Position with normal or colour, then the pairs both layouts have.
  const int kept = meshTexturePairOffset(from) + 8 * std::min(meshTexturePairCount(from), meshTexturePairCount(to));
  const auto* old = static_cast<const uint8_t*>(mesh->vertices);
  // From format 1 to 2 this keeps 24 + 8 = 32 bytes of each vertex and leaves the second pair
  // zero; from 3 to 1 it keeps the same 32 and drops seven pairs.
  for (int i = 0; i < mesh->vertexCount; ++i)
    memcpy(fresh + size_t(i) * size_t(toSize), old + size_t(i) * size_t(fromSize), size_t(kept));
  // Pointers into the old array that a caller still holds are stale from here on.
  meshFreeArray(mesh->vertices);
  mesh->vertices = fresh;
  mesh->vertexFormat = int16_t(to);
  return 1;
}

int meshCopyPositions(const MeshData* mesh, VectorClass* out) {
  if (!mesh || !out || !mesh->vertices || !hasNormals(mesh->vertexFormat)) return 0;
  for (int i = 0; i < mesh->vertexCount; ++i) out[i] = readPosition(vertexAt(mesh, i));
  // A negative count copies nothing in the loop and is reported as 0.
  return std::max<int>(mesh->vertexCount, 0);
}

void meshShiftTexCoords(MeshData* dst, const MeshData* src, float du, float dv) {
  if (!dst || !src || dst->vertexFormat != src->vertexFormat) return;
  const int format = dst->vertexFormat, pairs = meshTexturePairCount(format);
  if (pairs == 0 || !dst->vertices || !src->vertices) return;
  const int offset = meshTexturePairOffset(format);
  // The shorter array bounds the walk.
  const int count = std::min(dst->vertexCount, src->vertexCount);
  for (int i = 0; i < count; ++i) {
    const uint8_t* s = vertexAt(src, i) + offset;
    uint8_t* d = vertexAt(dst, i) + offset;
    for (int k = 0; k < pairs; ++k) {
      float uv[2];
      // Each pair is read in full before it is written, so dst and src may be the same mesh; the
      // shifts then add up from call to call.
      memcpy(uv, s + 8 * k, sizeof uv);
      uv[0] += du;
      uv[1] += dv;
      memcpy(d + 8 * k, uv, sizeof uv);
    }
  }
}

void meshMorphBlend(MeshData* mesh, const VectorClass* a, const VectorClass* b, float x) {
  if (!mesh || !a || !b || !mesh->vertices || !hasNormals(mesh->vertexFormat)) return;
  for (int i = 0; i < mesh->vertexCount; ++i) {
    // The ends are taken directly, so x outside 0 to 1 does not extrapolate. At x = 0.25 a vertex
    // gets three quarters of a and one quarter of b. Normals and texture coordinates stay as they
    // were.
    VectorClass p = x <= 0.0f ? a[i] : x >= 1.0f ? b[i] : a[i] * (1.0f - x) + b[i] * x;
    writePosition(vertexAt(mesh, i), p);
  }
}
