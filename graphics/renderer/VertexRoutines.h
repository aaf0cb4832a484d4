// Vertex routines that user meshes and the model code share: vertex arrays,
// positions, bounding volumes, the vertex format a material needs, texture
// coordinate shifts and morph blending. Every vertex starts with its position
// (three floats); formats 1 to 3 follow it with a normal, 4 to 6 with a colour
// of four floats, and then the texture coordinate pairs.
#pragma once
#include <cstdint>

#include "common/BoundingBoxClass.h"
#include "common/BoundingSphereClass.h"
#include "common/MeshData.h"
#include "common/VectorClass.h"

// Zero-filled vertex and index arrays; null for a count of 0 or less or when
// memory runs out. Free them with meshFreeArray (AdaptVertexFormat does).
void* meshAllocVertices(int format, int count);
uint16_t* meshAllocIndices(int count);
void meshFreeArray(void* array);

// Texture coordinate pairs of a format (0 outside 1..6) and the byte offset of
// the first pair.
int meshTexturePairCount(int format);
int meshTexturePairOffset(int format);

// Position of vertex i of formats 0 to 6 and 9; the zero vector for any other
// format or an index outside the vertex array.
VectorClass meshGetVertexPosition(const MeshData* mesh, int i);

// The box of all vertex positions, each format read with its own vertex size;
// 0 and a cleared box when the mesh has no vertices.
int meshGetBoundingBox(const MeshData* mesh, BoundingBoxClass* box);

// Bounding sphere of the vertices: the middle of their box, and the distance
// from its minimum corner times 1.06.
void meshUpdateBounds(MeshData* mesh);

// The vertex format that a material with stages texture stages needs: formats
// with normals become 1, 2 or 3 (one, two, three or more stages), formats with
// colours 4, 5 or 6; any other format stays.
int meshFormatForStages(int format, int stages);
// Converts the vertex array to the format the mesh's material needs, keeping
// positions, normals, colours and the pairs both formats hold (new pairs are
// zero). 0 when memory runs out (the mesh is unchanged), else 1.
int meshAdaptVertexFormat(MeshData* mesh);

// Positions of a mesh of format 1 to 3 into out (one per vertex); other
// formats copy nothing. Answers the number copied.
int meshCopyPositions(const MeshData* mesh, VectorClass* out);

// Every texture coordinate pair of dst becomes src's pair plus (du, dv), for
// two meshes of the same format among 1 to 6; other pairs are left alone.
void meshShiftTexCoords(MeshData* dst, const MeshData* src, float du, float dv);

// Positions of a mesh of format 1 to 3 from two arrays of one position per
// vertex: a at x <= 0, b at x >= 1, (1 - x) a + x b between.
void meshMorphBlend(MeshData* mesh, const VectorClass* a, const VectorClass* b, float x);
