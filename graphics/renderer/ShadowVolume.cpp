/*
 * Builds stencil shadow volumes for meshes and hands them to the rasterizer. A record keeps its
 * own copy of a mesh's positions and indices, a normal per triangle and the neighbour across each
 * edge; its creator works these out once. For each caster, shadowDrawCaster marks the triangles
 * turned to the light, and each edge of theirs without a facing neighbour grows a side wall along
 * the light. The volume is written either into shared scratch buffers or, for meshes that follow
 * changes, into a cache in the record that is reused until the mesh, the form or the light
 * changes. shadowSetLimits must run before records are made, as its numbers choose their layout
 * and buffer sizes.
 */
#include "ShadowVolume.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "interfaces/gfx.h"

namespace {

// All zero until shadowSetLimits is called. Until then no record gets the effect layout, and the
// silhouette buffers of a following mesh get no room.
struct Limits {
  int maxVertexCount = 0, maxIndexCount = 0, effectLoaded = 0;
} g_Limits;

constexpr int16_t kUnset = -2;  // neighbour slot not looked at yet
// An earlier triangle matched this edge. Unless that triangle then links the slot, it becomes -1
// when its own turn comes. Once computeNeighbours is done both marks are gone, and a slot holds -1
// for an open edge or the index of the neighbouring triangle.
constexpr int16_t kOpenWhenReached = -3;

// Compares each axis on its own, so the weld region is a box and not a sphere. The relation does
// not chain: a may match b and b match c while a and c stay apart.
bool samePosition(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) < SHADOW_WELD_TOLERANCE && std::fabs(a[1] - b[1]) < SHADOW_WELD_TOLERANCE &&
         std::fabs(a[2] - b[2]) < SHADOW_WELD_TOLERANCE;
}

// Relies on the position being the first three floats of a vertex in whatever format the mesh
// uses; only the stride depends on the format.
const float* vertexPosition(const MeshData& m, int index) {
  return reinterpret_cast<const float*>(static_cast<const uint8_t*>(m.vertices) +
                                        size_t(index) * size_t(meshVertexSize(m.vertexFormat)));
}

// Welded id of every corner of the mesh; the welded positions go to positions.
std::vector<uint16_t> weldCorners(const MeshData& m, int corners, std::vector<float>* positions) {
  // Vertices at one place with different attributes would make a joined edge look open, so
  // adjacency is worked out on welded ids. Each corner takes the first stored position that
  // matches, or appends its own. Corners at P, Q, R, P, R, S give the ids 0, 1, 2, 0, 2, 3 and
  // four welded positions.
  std::vector<uint16_t> ids(static_cast<size_t>(corners));
  positions->clear();
  for (int c = 0; c < corners; ++c) {
    const float* p = vertexPosition(m, m.indices[c]);
    size_t found = positions->size() / 3;
    for (size_t w = 0; w < positions->size() / 3; ++w)
      if (samePosition(p, &(*positions)[w * 3])) {
        found = w;
        break;
      }
    if (found == positions->size() / 3) positions->insert(positions->end(), p, p + 3);
    ids[size_t(c)] = uint16_t(found);
  }
  return ids;
}

// Reads the record's own mesh, so its vertices and indices must be set first. The normal is the
// cross product of the edges from corner 0: (0,0,0), (1,0,0), (0,1,0) give (0,0,1). A triangle
// with two corners at one place gets a zero normal; its dot products are 0, so it neither faces a
// light nor becomes a neighbour.
void computeNormals(ShadowData& s) {
  const MeshData& m = s.mesh;
  for (int t = 0; t < s.triangles; ++t) {
    const float* c0 = vertexPosition(m, m.indices[t * 3]);
    const float* c1 = vertexPosition(m, m.indices[t * 3 + 1]);
    const float* c2 = vertexPosition(m, m.indices[t * 3 + 2]);
    VectorClass& n = s.normals[size_t(t)];
    if (samePosition(c0, c1) || samePosition(c1, c2) || samePosition(c2, c0)) {
      n = {0, 0, 0};
      continue;
    }
    VectorClass a(c1[0] - c0[0], c1[1] - c0[1], c1[2] - c0[2]), b(c2[0] - c0[0], c2[1] - c0[1], c2[2] - c0[2]);
    n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    n.Normalize();
  }
}

// Edge e of triangle t as welded ids.
struct Edge {
  uint16_t a, b;
};
Edge edgeOf(const std::vector<uint16_t>& ids, int t, int e) {
  return {ids[size_t(t * 3 + e)], ids[size_t(t * 3 + (e + 1) % 3)]};
}

// Marks every edge of the triangles after t (but skip) that runs (a, b) either
// way and faces t's half-space; counts the reverse and same-direction matches.
void markLaterMatches(ShadowData& s, const std::vector<uint16_t>& ids, int t, Edge edge, int skip, int* reverse,
                      int* same, int* reverseTriangle, int* reverseEdge) {
  // Triangles before t have had their turn and are not searched again. The caller overwrites the
  // mark on a single good match; with several matches the marks stay, so that the other edges open
  // too.
  for (int i = t + 1; i < s.triangles; ++i) {
    if (i == skip || s.normals[size_t(i)].Dot(s.normals[size_t(t)]) <= 0) continue;
    for (int f = 0; f < 3; ++f) {
      Edge other = edgeOf(ids, i, f);
      bool rev = other.a == edge.b && other.b == edge.a, dir = other.a == edge.a && other.b == edge.b;
      if (!rev && !dir) continue;
      // Marks same-direction matches as well, since two triangles running an edge the same way
      // disagree in winding and must not be joined.
      s.neighbours[size_t(i * 3 + f)] = kOpenWhenReached;
      if (rev) {
        ++*reverse;
        *reverseTriangle = i, *reverseEdge = f;
      } else {
        ++*same;
      }
    }
  }
}

// An edge is shared only by exactly two triangles facing the same half-space
// that run it in opposite directions; every other edge is open.
void computeNeighbours(ShadowData& s, const std::vector<uint16_t>& ids) {
  // Needs the normals, as markLaterMatches compares them. Take a flat quad with ids (0,1,2) and
  // (0,2,3): edge 2 of the first runs (2,0) and edge 0 of the second runs (0,2), so they link and
  // the slots become -1, -1, 1, 0, -1, -1.
  std::fill(s.neighbours.get(), s.neighbours.get() + s.triangles * 3, kUnset);
  for (int t = 0; t < s.triangles; ++t) {
    for (int e = 0; e < 3; ++e) {
      int16_t& slot = s.neighbours[size_t(t * 3 + e)];
      Edge edge = edgeOf(ids, t, e);
      if (slot == kUnset) {
        int reverse = 0, same = 0, rt = -1, re = -1;
        markLaterMatches(s, ids, t, edge, -1, &reverse, &same, &rt, &re);
        if (reverse == 1 && same == 0) {
          slot = int16_t(rt);
          s.neighbours[size_t(rt * 3 + re)] = int16_t(t);
        } else {
          slot = -1;
        }
      } else if (slot == kOpenWhenReached) {
        slot = -1;
      } else if (slot >= 0) {
        // Triangle n, earlier in the list, linked this edge after counting only triangles that
        // face its own half-space. A later one may face t and yet not n, which makes a third user
        // of the edge, so the link is cut on both sides.
        int n = slot, reverse = 0, same = 0, rt = -1, re = -1;
        markLaterMatches(s, ids, t, edge, n, &reverse, &same, &rt, &re);
        if (reverse + same > 0) {
          slot = -1;
          for (int f = 0; f < 3; ++f)
            if (s.neighbours[size_t(n * 3 + f)] == t) s.neighbours[size_t(n * 3 + f)] = -1;
        }
      }
    }
  }
}

// Links were chosen from the old normals and do not hold once the mesh has moved. With all slots
// at -1 each facing triangle gets three side walls of its own, which costs more indices but needs
// no adjacency.
void forgetNeighbours(ShadowData& s) { std::fill(s.neighbours.get(), s.neighbours.get() + s.triangles * 3, -1); }

// Asks for at least one element, so a null result means only that memory ran out and not that n
// was 0. The elements start at zero.
template <typename T>
std::unique_ptr<T[]> allocate(size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[std::max<size_t>(n, 1)]());
}

}  // namespace

void shadowSetLimits(int maxVertexCount, int maxIndexCount, int effectLoaded) {
  g_Limits = {maxVertexCount, maxIndexCount, effectLoaded};
}

// Returns a record the caller owns and must give to shadowFreeRecord, or null for a strip, an
// empty mesh, an index out of range or failed memory. It does not set mesh->shadow. The layout is
// a mirror of the source vertices, a doubled welded set for the effect, or a plain welded set;
// mirror wins over the effect.
ShadowData* shadowCreateRecord(MeshData* mesh, float length, int followsChanges, int mirror, int effectExtrusion) {
  if (!mesh || !mesh->indices || !mesh->vertices || mesh->kind == MESH_KIND_STRIP || mesh->vertexCount <= 0)
    return nullptr;
  // The smaller count wins, so leftover indices are dropped: 14 indices hold 4 whole triangles
  // even if primitiveCount says 5.
  int triangles = std::min<int>(mesh->indexCount / 3, mesh->primitiveCount);
  if (triangles <= 0) return nullptr;
  const int corners = triangles * 3;
  // An index past the vertices would be read from outside the array.
  for (int c = 0; c < corners; ++c)
    if (mesh->indices[c] >= uint16_t(mesh->vertexCount)) return nullptr;

  std::unique_ptr<ShadowData> s(new (std::nothrow) ShadowData());
  if (!s) return nullptr;
  s->triangles = triangles;
  s->length = length;
  s->normals = allocate<VectorClass>(size_t(triangles));
  s->neighbours = allocate<int16_t>(size_t(corners));
  if (!s->normals || !s->neighbours) return nullptr;
  mesh->shadowReserved = 0;
  mesh->shadowRedrawMark = 0;

  std::vector<float> welded;
  std::vector<uint16_t> ids = weldCorners(*mesh, corners, &welded);
  int n = int(welded.size() / 3);
  MeshData& sm = s->mesh;
  sm.kind = MESH_KIND_INDEXED;
  sm.indexCount = int16_t(corners);
  sm.primitiveCount = int16_t(triangles);
  s->meshIndices = allocate<uint16_t>(size_t(corners));
  if (!s->meshIndices) return nullptr;
  sm.indices = s->meshIndices.get();

  // Keeps the source's vertex order and count, so that shadowRefresh can copy vertex v onto vertex
  // v later. Adjacency still comes from the welded ids.
  if (mirror) {
    sm.vertexFormat = 0;
    sm.vertexCount = mesh->vertexCount;
    s->meshPositions = allocate<float>(size_t(mesh->vertexCount) * 3);
    if (!s->meshPositions) return nullptr;
    for (int v = 0; v < mesh->vertexCount; ++v) memcpy(&s->meshPositions[size_t(v) * 3], vertexPosition(*mesh, v), 12);
    memcpy(s->meshIndices.get(), mesh->indices, size_t(corners) * 2);
    mesh->flags |= USERMESH_SHADOW_MIRROR;
  } else if (effectExtrusion && !followsChanges && g_Limits.effectLoaded && 2 * n < g_Limits.maxVertexCount) {
    // Each welded position is stored twice, as four floats: the place and the vertex number. With
    // n = 3, vertex 4 repeats position 1 and carries 4.0. The indices name only the first n;
    // buildEffectVolume adds n to reach the copy that is to be moved.
    sm.vertexFormat = 9;
    sm.vertexCount = int16_t(2 * n);
    s->extrudedCount = int16_t(n);
    s->meshPositions = allocate<float>(size_t(n) * 8);
    if (!s->meshPositions) return nullptr;
    for (int v = 0; v < 2 * n; ++v) {
      float* out = &s->meshPositions[size_t(v) * 4];
      memcpy(out, &welded[size_t(v % n) * 3], 12);
      out[3] = float(v);
    }
    memcpy(s->meshIndices.get(), ids.data(), size_t(corners) * 2);
  } else {
    sm.vertexFormat = 0;
    sm.vertexCount = int16_t(n);
    s->meshPositions = allocate<float>(size_t(n) * 3);
    if (!s->meshPositions) return nullptr;
    memcpy(s->meshPositions.get(), welded.data(), size_t(n) * 12);
    memcpy(s->meshIndices.get(), ids.data(), size_t(corners) * 2);
  }
  sm.vertices = s->meshPositions.get();
  sm.sphere = mesh->sphere;

  // The order matters: normals read the vertices and indices set above, and the neighbour search
  // reads the normals.
  computeNormals(*s);
  computeNeighbours(*s, ids);

  if (followsChanges) {
    // Room for six corners and the worst case of 24 indices a facing triangle.
    s->silhouetteVertexRoom = std::min(6 * triangles, std::max(g_Limits.maxVertexCount, 0));
    // The worst case is three edges of 6 indices and two caps of 3. Ten triangles ask for 60
    // vertices and 240 indices, cut to the limits if those are smaller; a volume that then does
    // not fit is not drawn.
    s->silhouetteIndexRoom = std::min(24 * triangles, std::max(g_Limits.maxIndexCount, 0));
    s->silhouettePositions = allocate<float>(size_t(s->silhouetteVertexRoom) * 3);
    s->silhouetteIndices = allocate<int16_t>(size_t(s->silhouetteIndexRoom));
    if (!s->silhouettePositions || !s->silhouetteIndices) return nullptr;
    s->lightDirection = {0, 0, 0};
    // The changed flag makes the first draw fill the empty cache.
    mesh->flags |= USERMESH_SHADOW_FOLLOWS | USERMESH_CHANGED;
  }
  return s.release();
}

// The record holds its own positions and indices, so nothing in it points at the local copy once
// this returns.
ShadowData* shadowCreateSeparateRecord(const MeshData* shadowMesh, float length) {
  if (!shadowMesh) return nullptr;
  // Mirrored, without marking anybody's mesh: the copy keeps its own flags.
  MeshData copy = *shadowMesh;
  copy.shadow = nullptr;
  return shadowCreateRecord(&copy, length, 0, 1, 0);
}

// Null is allowed. The arrays go with the record, but a mesh that still points at it is not told,
// so the caller must clear that pointer.
void shadowFreeRecord(ShadowData* shadow) { delete shadow; }

namespace {
// An absent source array is not a failure: a record that does not follow changes has no silhouette
// buffers.
template <typename T>
bool copyArray(std::unique_ptr<T[]>& to, const std::unique_ptr<T[]>& from, size_t n) {
  if (!from) return true;
  to = allocate<T>(n);
  if (!to) return false;
  std::copy(from.get(), from.get() + n, to.get());
  return true;
}

// Uses the limits in force at this call and drops any earlier buffers. The new ones hold no
// volume, so the caller must flag the mesh as changed.
bool allocateSilhouette(ShadowData& s) {
  // Room for six corners and the worst case of 24 indices a facing triangle.
  s.silhouetteVertexRoom = std::min(6 * s.triangles, std::max(g_Limits.maxVertexCount, 0));
  s.silhouetteIndexRoom = std::min(24 * s.triangles, std::max(g_Limits.maxIndexCount, 0));
  s.silhouettePositions = allocate<float>(size_t(s.silhouetteVertexRoom) * 3);
  s.silhouetteIndices = allocate<int16_t>(size_t(s.silhouetteIndexRoom));
  s.lightDirection = {0, 0, 0};
  return s.silhouettePositions && s.silhouetteIndices;
}
}  // namespace

ShadowData* shadowCopyRecord(const ShadowData* from) {
  if (!from) return nullptr;
  std::unique_ptr<ShadowData> s(new (std::nothrow) ShadowData());
  if (!s) return nullptr;
  // Copies the source's pointers too. They are turned to the new arrays at the end; otherwise the
  // copy would read memory that is freed with the source.
  s->mesh = from->mesh;
  s->extrudedCount = from->extrudedCount;
  s->length = from->length;
  s->silhouetteTriangles = from->silhouetteTriangles;
  s->silhouetteVertexCount = from->silhouetteVertexCount;
  s->silhouetteIndexCount = from->silhouetteIndexCount;
  // Light, form and counts travel with the cached volume, so the copy can draw it without building
  // it again.
  s->lightDirection = from->lightDirection;
  s->silhouetteVertexRoom = from->silhouetteVertexRoom;
  s->silhouetteIndexRoom = from->silhouetteIndexRoom;
  s->silhouetteCapCount = from->silhouetteCapCount;
  s->silhouetteForm = from->silhouetteForm;
  s->triangles = from->triangles;
  // Format 9 holds the extra vertex number. With 4 welded positions vertexCount is 8, and 8 * 4 =
  // 32 floats are copied.
  const int floatsPerVertex = from->mesh.vertexFormat == 9 ? 4 : 3;
  if (!copyArray(s->normals, from->normals, size_t(from->triangles)) ||
      !copyArray(s->neighbours, from->neighbours, size_t(from->triangles) * 3) ||
      !copyArray(s->meshPositions, from->meshPositions, size_t(from->mesh.vertexCount) * size_t(floatsPerVertex)) ||
      !copyArray(s->meshIndices, from->meshIndices, size_t(from->mesh.indexCount)) ||
      !copyArray(s->silhouettePositions, from->silhouettePositions, size_t(from->silhouetteVertexRoom) * 3) ||
      !copyArray(s->silhouetteIndices, from->silhouetteIndices, size_t(from->silhouetteIndexRoom)))
    return nullptr;
  s->mesh.vertices = s->meshPositions.get();
  s->mesh.indices = s->meshIndices.get();
  return s.release();
}

// Turns an existing record into one that follows its mesh. An effect layout is packed back to
// single positions, so the floats of vertex 2 move from 8..10 to 6..8. The indices stay valid
// because they name only the first n vertices. Returns 0 without a record or memory.
int shadowFollowChanges(MeshData* mesh) {
  if (!mesh || !mesh->shadow) return 0;
  ShadowData& s = *mesh->shadow;
  if (s.extrudedCount > 0) {
    const int n = s.extrudedCount;
    auto once = allocate<float>(size_t(n) * 3);
    if (!once) return 0;
    for (int v = 0; v < n; ++v) memcpy(&once[size_t(v) * 3], &s.meshPositions[size_t(v) * 4], 12);
    s.meshPositions = std::move(once);
    s.mesh.vertices = s.meshPositions.get();
    s.mesh.vertexFormat = 0;
    s.mesh.vertexCount = int16_t(n);
    // Zero here keeps shadowDrawCaster off the effect path, which needs the doubled vertices.
    s.extrudedCount = 0;
  }
  if (!allocateSilhouette(s)) return 0;
  mesh->flags |= USERMESH_SHADOW_FOLLOWS | USERMESH_CHANGED;
  return 1;
}

// Only a mirrored record takes new positions or indices, as welded vertices no longer match the
// source one to one. The copies come first because the normals are computed from them. The smaller
// count bounds each copy, so a source that has grown cannot overrun the record.
void shadowRefresh(MeshData* mesh) {
  if (!mesh || !mesh->shadow) return;
  ShadowData& s = *mesh->shadow;
  if (mesh->flags & USERMESH_SHADOW_MIRROR) {
    if ((mesh->flags & USERMESH_COPY_POSITIONS) && mesh->vertices) {
      int count = std::min(mesh->vertexCount, s.mesh.vertexCount);
      for (int v = 0; v < count; ++v) memcpy(&s.meshPositions[size_t(v) * 3], vertexPosition(*mesh, v), 12);
    }
    if ((mesh->flags & USERMESH_COPY_INDICES) && mesh->indices) {
      int count = std::min(mesh->indexCount, s.mesh.indexCount);
      // The new indices must stay inside the shadow mesh's positions.
      for (int c = 0; c < count; ++c)
        s.meshIndices[size_t(c)] = std::min<uint16_t>(mesh->indices[c], uint16_t(s.mesh.vertexCount - 1));
    }
  }
  if (mesh->flags & USERMESH_SHADOW_FOLLOWS) {
    computeNormals(s);
    forgetNeighbours(s);
  }
}

// Gives 0 without a direction, 2 when p lies within about 1.095 r of the origin or points against
// the direction, and 1 otherwise. With r = 10 the limit for the squared length is 120: a p of
// length 10.5 gives 110.25 and so 2, while length 20 along the direction gives 1.
int shadowModelKind(const VectorClass& p, float r, const VectorClass* direction) {
  if (!direction) return 0;
  if (p.Dot(p) < 1.2f * r * r || p.Dot(*direction) < 0) return 2;
  return 1;
}

// ---- scratch ------------------------------------------------------------------------------

int ShadowScratch::Allocate(int vertices, int indices) {
  maxVertexCount = std::max(vertices, 0);
  maxIndexCount = std::max(indices, 0);
  // One byte per triangle is written when facing is tested, so a caster with more triangles than
  // this is refused first. 1000 indices give room for 333.
  triangleRoom = maxIndexCount / 3;
  positions = allocate<float>(size_t(maxVertexCount) * 3);
  main = allocate<int16_t>(size_t(maxIndexCount));
  second = allocate<int16_t>(size_t(maxIndexCount));
  facing = allocate<uint8_t>(size_t(triangleRoom));
  // After a failure the arrays that did succeed stay until Free or the next Allocate.
  return positions && main && second && facing ? 1 : 0;
}

void ShadowScratch::Free() {
  positions.reset();
  main.reset();
  second.reset();
  facing.reset();
  // With no triangle room left, a draw that would need the scratch arrays is refused before it
  // touches them.
  maxVertexCount = maxIndexCount = triangleRoom = 0;
}

// ---- drawing a caster ----------------------------------------------------------------------

namespace {

// The lists of one volume as they are written.
struct VolumeLists {
  // The buffers are borrowed, and adding does no bounds check. The caller must compare indexNeed
  // with the room before building.
  int16_t* main;
  int16_t* second;
  int mainCount = 0, secondCount = 0;
  void Add(int a, int b, int c) {
    main[mainCount++] = int16_t(a), main[mainCount++] = int16_t(b), main[mainCount++] = int16_t(c);
  }
  void AddSecond(int a, int b, int c) {
    second[secondCount++] = int16_t(a), second[secondCount++] = int16_t(b), second[secondCount++] = int16_t(c);
  }
};

// Indices a volume may need: six per silhouette edge (at most three a facing
// triangle) and three per cap. A closed volume holds both caps in its one list,
// drawn by the effect or not: 24 a triangle, or the list runs past its buffer.
int indexNeed(int form, int facing) {
  // Ten facing triangles need at most 180 indices open, 210 capped and 240 closed. The capped
  // form's second list takes 3 a triangle, so a scratch buffer of the same size that passes for
  // the main list holds it too.
  if (form == SHADOW_OPEN) return 18 * facing;
  if (form == SHADOW_CAPPED) return 21 * facing;  // the near caps go to the second list
  return 24 * facing;
}

// Whether edge e of facing triangle t lies on the silhouette.
bool silhouetteEdge(const ShadowData& s, const uint8_t* facing, int t, int e) {
  // The sign test must come first, since an open edge has no triangle to look up in facing.
  int n = s.neighbours[size_t(t * 3 + e)];
  return n < 0 || !facing[n];
}

// Vertex i is the near point and i + n its moved copy. With n = 100 the edge 4 to 7 gives
// (4,7,104) and (104,7,107).
void buildEffectVolume(const ShadowData& s, const uint8_t* facing, int form, VolumeLists& out) {
  const uint16_t* idx = s.mesh.indices;
  const int n = s.extrudedCount;
  for (int t = 0; t < s.triangles; ++t) {
    if (!facing[t]) continue;
    int c[3] = {idx[t * 3], idx[t * 3 + 1], idx[t * 3 + 2]};
    for (int e = 0; e < 3; ++e) {
      if (!silhouetteEdge(s, facing, t, e)) continue;
      int a = c[e], b = c[(e + 1) % 3];
      out.Add(a, b, a + n);
      out.Add(a + n, b, b + n);
    }
    // The far cap keeps the triangle's winding and the near cap reverses it. Together with the
    // side walls all faces then turn the same way, inward by the cross product of computeNormals.
    // Reversing just one of them would upset the stencil counts.
    if (form == SHADOW_CAPPED) {
      out.Add(c[0] + n, c[1] + n, c[2] + n);
      out.AddSecond(c[0], c[2], c[1]);
    } else if (form == SHADOW_CLOSED) {
      out.Add(c[0] + n, c[1] + n, c[2] + n);
      out.Add(c[0], c[2], c[1]);
    }
  }
}

// Six positions per written triangle: its corners, then the corners moved by e.
int buildEngineVolume(const ShadowData& s, const uint8_t* facing, int form, const VectorClass& e, float* positions,
                      VolumeLists& out) {
  // Triangles share no positions here, even along a common edge, so the room needed is six per
  // facing triangle. Returns the number of positions written.
  const MeshData& m = s.mesh;
  int k = 0;
  for (int t = 0; t < s.triangles; ++t) {
    if (!facing[t]) continue;
    bool edges[3];
    for (int i = 0; i < 3; ++i) edges[i] = silhouetteEdge(s, facing, t, i);
    // An open volume has no caps, so a triangle inside the silhouette would only add positions
    // that no index uses.
    if (form == SHADOW_OPEN && !edges[0] && !edges[1] && !edges[2]) continue;
    for (int i = 0; i < 3; ++i) {
      const float* p = vertexPosition(m, m.indices[t * 3 + i]);
      float* near = positions + (k + i) * 3;
      float* far = positions + (k + 3 + i) * 3;
      near[0] = p[0], near[1] = p[1], near[2] = p[2];
      far[0] = p[0] + e.x, far[1] = p[1] + e.y, far[2] = p[2] + e.z;
    }
    if (edges[0]) out.Add(k, k + 1, k + 3), out.Add(k + 3, k + 1, k + 4);
    if (edges[1]) out.Add(k + 1, k + 2, k + 4), out.Add(k + 4, k + 2, k + 5);
    if (edges[2]) out.Add(k + 2, k, k + 5), out.Add(k + 5, k, k + 3);
    if (form == SHADOW_CAPPED) {
      out.Add(k + 3, k + 4, k + 5);
      out.AddSecond(k, k + 2, k + 1);
    } else if (form == SHADOW_CLOSED) {
      out.Add(k + 3, k + 4, k + 5);
      out.Add(k, k + 2, k + 1);
    }
    k += 6;
  }
  return k;
}

// The count draw gets no positions, only their number, and directly follows the draw that passed
// them.
void drawEngineVolume(RasterizerInterface* r, int form, const float* positions, int vertices, const VolumeLists& l) {
  if (form == SHADOW_OPEN) {
    r->DrawShadowVolume(positions, vertices, l.main, l.mainCount);
  } else {
    r->DrawShadowVolumeZFail(positions, vertices, l.main, l.mainCount);
    if (form == SHADOW_CAPPED) r->DrawShadowCount(vertices, l.second, l.secondCount);
  }
}

// Facing test in the mesh's axes; the number of triangles facing the light.
int markFacing(const ShadowData& s, const VectorClass& light, uint8_t* facing) {
  // A triangle faces the light when its normal points against the direction the light travels. The
  // light must be in the mesh's axes, as the normals are.
  int f = 0;
  for (int t = 0; t < s.triangles; ++t) {
    facing[t] = s.normals[size_t(t)].Dot(light) < 0 ? 1 : 0;
    f += facing[t];
  }
  return f;
}

}  // namespace

// Returns 1 if a volume was drawn, and 0 if there was nothing to draw, it was out of view or it
// did not fit.
int shadowDrawCaster(ShadowDrawContext& c, const ShadowCaster& caster, int useEffect) {
  MeshData* mesh = caster.mesh;
  if (!mesh || !mesh->shadow || !caster.position || !c.scratch || !c.rasterizer) return 0;
  ShadowData& s = *mesh->shadow;
  ShadowScratch& scratch = *c.scratch;
  const MatrixClass m = caster.orientation ? *caster.orientation : MatrixClass::Identity();
  const VectorClass p(caster.position[0], caster.position[1], caster.position[2]);
  // In world axes, for the view test and the effect. Positions built here take the extrusion in
  // the mesh's axes instead.
  const VectorClass e = c.light * s.length;
  const bool follows = !useEffect && (mesh->flags & USERMESH_SHADOW_FOLLOWS) && s.silhouetteIndices;

  if (c.camera && !follows) {
    // Tests the caster's sphere swept from p to the end of its shadow, since a caster out of view
    // can still throw a shadow into it. The ends are copies because the clip calls take them by
    // pointer.
    VectorClass a = p, b = p + e;
    int inView = caster.form == SHADOW_CLOSED ? c.camera->ClipLine(&a, &b, mesh->sphere.radius)
                                              : c.camera->ClipPolygon(&a, &b, mesh->sphere.radius);
    if (!inView) return 0;
  }
  // Into the mesh's axes: the rows are its axes in the world.
  const VectorClass light(c.light.Dot(m.row[0]), c.light.Dot(m.row[1]), c.light.Dot(m.row[2]));
  const VectorClass extrusion = light * s.length;

  if (follows) {
    // A changed mesh or form forces a rebuild. A turned light does so only while refreshAllowed is
    // set, and any rebuild clears it, so further casters keep a slightly old volume until it is
    // set again. The pointer must not be null for a following mesh.
    bool rebuild = (mesh->flags & USERMESH_CHANGED) || s.silhouetteForm != caster.form ||
                   (*c.refreshAllowed && s.lightDirection.Dot(c.light) < SHADOW_REUSE_DOT);
    if (rebuild) {
      // Must precede markFacing, which needs the new normals.
      shadowRefresh(mesh);
      s.lightDirection = c.light;
      *c.refreshAllowed = 0;
      mesh->flags &= int16_t(~USERMESH_CHANGED);
      s.silhouetteForm = caster.form;
      // Emptied before the checks below, so a volume that does not fit leaves an empty cache and
      // not the old one; later draws then stop at the index count test.
      s.silhouetteVertexCount = s.silhouetteIndexCount = s.silhouetteCapCount = s.silhouetteTriangles = 0;
      if (s.triangles > scratch.triangleRoom) return 0;
      int f = markFacing(s, light, scratch.facing.get());
      int need = indexNeed(caster.form, f);
      // The cache keeps a capped volume's near caps after its main list.
      int kept = need + (caster.form == SHADOW_CAPPED ? 3 * f : 0);
      // For a capped volume with f = 10, need is 210 and kept is 240, which just fills the room of
      // a ten-triangle mesh.
      if (f == 0 || need >= scratch.maxIndexCount || 6 * f >= scratch.maxVertexCount || kept > s.silhouetteIndexRoom ||
          6 * f > s.silhouetteVertexRoom)
        return 0;
      // The near caps follow the main list in the one buffer.
      VolumeLists lists{s.silhouetteIndices.get(), scratch.second.get()};
      int vertices =
          buildEngineVolume(s, scratch.facing.get(), caster.form, extrusion, s.silhouettePositions.get(), lists);
      // The near caps go through scratch first because the length of the main list, and so their
      // place, is known only after the last triangle.
      memcpy(s.silhouetteIndices.get() + lists.mainCount, lists.second, size_t(lists.secondCount) * 2);
      s.silhouetteVertexCount = vertices;
      s.silhouetteIndexCount = lists.mainCount;
      s.silhouetteCapCount = lists.secondCount;
      s.silhouetteTriangles = f;
    }
    if (s.silhouetteIndexCount <= 0) return 0;
    VolumeLists cached{s.silhouetteIndices.get(), s.silhouetteIndices.get() + s.silhouetteIndexCount,
                       s.silhouetteIndexCount, s.silhouetteCapCount};
    c.rasterizer->SetWorldTransform(&p, &m);
    drawEngineVolume(c.rasterizer, caster.form, s.silhouettePositions.get(), s.silhouetteVertexCount, cached);
    return 1;
  }

  if (s.triangles > scratch.triangleRoom) return 0;
  int f = markFacing(s, light, scratch.facing.get());
  // A record without doubled vertices falls back to the volume built here even when the effect is
  // asked for. The reverse also works, as the indices of an effect record reach only the unmoved
  // half.
  const bool effect = useEffect && s.extrudedCount > 0;
  int need = indexNeed(caster.form, f);
  if (f == 0 || need >= scratch.maxIndexCount) return 0;
  // Every triangle the engine writes takes six positions of the buffer.
  if (!effect && 6 * f >= scratch.maxVertexCount) return 0;

  VolumeLists lists{scratch.main.get(), scratch.second.get()};
  if (effect) {
    buildEffectVolume(s, scratch.facing.get(), caster.form, lists);
    // An open volume adds nothing when each edge of the facing triangles has a facing neighbour.
    if (lists.mainCount == 0) return 0;
    c.rasterizer->SetWorldTransform(&p, &m);
    // The effect gets the world extrusion, and the count that parts near vertices from moved ones.
    c.rasterizer->SetShadowVolumeParams(s.extrudedCount, &e);
    const void* v = s.mesh.vertices;
    int count = s.mesh.vertexCount;
    if (caster.form == SHADOW_OPEN) {
      c.rasterizer->DrawShadowVolumeEffect(v, count, lists.main, lists.mainCount);
    } else {
      c.rasterizer->DrawShadowVolumeEffectZFail(v, count, lists.main, lists.mainCount);
      if (caster.form == SHADOW_CAPPED) c.rasterizer->DrawShadowCountEffect(count, lists.second, lists.secondCount);
    }
    return 1;
  }
  // The world transform turns these positions with the caster, so the extrusion must be in the
  // mesh's axes; the world one would be turned a second time.
  int vertices = buildEngineVolume(s, scratch.facing.get(), caster.form, extrusion, scratch.positions.get(), lists);
  if (lists.mainCount == 0) return 0;
  c.rasterizer->SetWorldTransform(&p, &m);
  drawEngineVolume(c.rasterizer, caster.form, scratch.positions.get(), vertices, lists);
  return 1;
}
