// Shadow records of casting meshes: face normals, edge neighbours and the shadow
// mesh of welded positions, built once; each render the casters' silhouettes are
// extruded away from the shadow light and counted into the stencil buffer.
#pragma once
#include <cstdint>

#include "common/MeshData.h"
#include "common/VectorClass.h"

struct ShadowData;

// Builds the shadow record of a mesh with indices (null for none): extrusion
// length, whether the shadow follows changes of the vertices, whether the shadow
// mesh mirrors the mesh's own arrays; effectExtrusion asks for the doubled
// vertices the shadow effect extrudes (granted only when the effect is loaded
// and the vertex budget allows).
ShadowData* shadowCreateRecord(MeshData* mesh, float length, int followsChanges, int mirror, int effectExtrusion);
// Frees the record and everything it holds; null is accepted.
void shadowFreeRecord(ShadowData* shadow);
