// Shadow records of casting meshes: face normals, edge neighbours and the shadow
// mesh of welded positions, built once; each render the casters' silhouettes are
// extruded away from the shadow light and counted into the stencil buffer.
#pragma once
#include <cstdint>
#include <memory>

#include "Rasterizer.h"
#include "common/MeshData.h"
#include "common/VectorClass.h"

class CameraClass;

// Corners closer than this in every coordinate are one position.
constexpr float SHADOW_WELD_TOLERANCE = 0.00005f;
// A changing caster keeps its silhouette while the light turns less than this (about 2 degrees).
constexpr float SHADOW_REUSE_DOT = 0.9994f;

struct ShadowData {
  std::unique_ptr<VectorClass[]> normals;  // one per triangle; zero for a degenerate one
  std::unique_ptr<int16_t[]> neighbours;   // three per triangle, -1 for an open edge
  MeshData mesh;                           // format 0, or 9 with doubled vertices
  int16_t extrudedCount;                   // n: the second n vertices are the far copies
  float length;                            // of the extrusion
  // Silhouette of the last build, for meshes whose shadow follows changes.
  std::unique_ptr<float[]> silhouettePositions;
  std::unique_ptr<int16_t[]> silhouetteIndices;
  int silhouetteTriangles;
  int silhouetteVertexCount, silhouetteIndexCount;
  VectorClass lightDirection;
  // The room of the silhouette buffers, the near caps kept after the main list,
  // and the volume form they were built for.
  int silhouetteVertexRoom, silhouetteIndexRoom;
  int silhouetteCapCount, silhouetteForm;
  // Storage behind mesh.vertices and mesh.indices.
  std::unique_ptr<float[]> meshPositions;
  std::unique_ptr<uint16_t[]> meshIndices;
  int triangles;
};

// What shadowCreateRecord may use: MaxVertexCount, MaxIndexCount, and whether
// the shadow effect loaded. The mesh renderer sets them at set-up.
void shadowSetLimits(int maxVertexCount, int maxIndexCount, int effectLoaded);

// Builds the shadow record of a mesh with indices (null for none): extrusion
// length, whether the shadow follows changes of the vertices, whether the shadow
// mesh mirrors the mesh's own arrays; effectExtrusion asks for the doubled
// vertices the shadow effect extrudes (granted only when the effect is loaded
// and the vertex budget allows). Sets the mesh's flags the record needs.
ShadowData* shadowCreateRecord(MeshData* mesh, float length, int followsChanges, int mirror, int effectExtrusion);
// The record of a model's separate shadow mesh: its positions (of any vertex
// format) become the record's own format 0 shadow mesh with the same indices,
// and normals and neighbours come from its triangles. Null without indices.
ShadowData* shadowCreateSeparateRecord(const MeshData* shadowMesh, float length);
// Frees the record and everything it holds; null is accepted.
void shadowFreeRecord(ShadowData* shadow);
// A deep copy, for an owner that changes its record while others share the original.
ShadowData* shadowCopyRecord(const ShadowData* shadow);
// Gives the mesh's record the silhouette buffers of a shadow that follows
// changes; doubled effect vertices become the welded positions once, since the
// engine extrudes such shadows. 0 when the buffers cannot be had.
int shadowFollowChanges(MeshData* mesh);

// The copies a mirrored shadow mesh takes when the mesh's flags ask, and for a
// mesh that follows changes new normals with every neighbour forgotten.
void shadowRefresh(MeshData* mesh);

// Volume forms.
enum ShadowForm : int { SHADOW_OPEN = 1, SHADOW_CAPPED = 2, SHADOW_CLOSED = 3 };

// Shadow kind for a model at camera-relative position p with bounding radius r
// under a light travelling along direction (null: no shadow light): 0 none,
// 2 capped (camera close or light from behind), 1 open.
int shadowModelKind(const VectorClass& p, float r, const VectorClass* direction);

// Per-render work space, sized by the settings.
struct ShadowScratch {
  int Allocate(int maxVertexCount, int maxIndexCount);
  void Free();
  std::unique_ptr<float[]> positions;  // maxVertexCount positions
  std::unique_ptr<int16_t[]> main, second;
  std::unique_ptr<uint8_t[]> facing;  // one per triangle
  int maxVertexCount = 0, maxIndexCount = 0, triangleRoom = 0;
};

struct ShadowCaster {
  MeshData* mesh;
  const float* position;           // camera-relative
  const MatrixClass* orientation;  // null: unturned
  int form;
};

struct ShadowDrawContext {
  RasterizerInterface* rasterizer;
  CameraClass* camera;  // null: no view test
  VectorClass light;    // unit direction the light travels
  ShadowScratch* scratch;
  int* refreshAllowed;  // one silhouette rebuild per render
};

// Draws one caster's volume; 1 when it was drawn, 0 when skipped (out of view,
// nothing faces the light, or beyond the budgets).
int shadowDrawCaster(ShadowDrawContext& context, const ShadowCaster& caster, int useEffect);
